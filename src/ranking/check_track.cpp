// Checks of the stored track results, heat by heat (●019, ●021, ●024, ●015, ●017, ●018).

#include <cstdint>
#include <string>

#include "core/error_handling.h"
#include "core/properties.h"
#include "core/result_values.h"
#include "ranking/check_support.h"
#include "ranking/result_checks.h"
#include "ranking/track_results.h"

namespace {

using ryvale::Database;
using ryvale::Statement;
using ryvale::checks::Block;
using ryvale::checks::EventNames;
using ryvale::checks::Num;
using ryvale::checks::Query;
using ryvale::checks::ReadEvent;
using ryvale::checks::Small;

// An empty place counts as 999: after every placed row.
constexpr int64_t kNoPlace = 999;

struct HeatKey {
  int64_t event = -1, round = -1, heat = -1;
  bool operator==(const HeatKey&) const = default;
};

HeatKey KeyOf(const Statement& st) { return {st.Int64(0), Small(st, 1, 0), Small(st, 2, 0)}; }

// "2組3着1234", or "2組着順なし1234" for a row without a place.
std::string PlacePart(int64_t heat, int64_t place, int64_t record) {
  if (place >= kNoPlace) return Num(heat) + "組着順なし" + Num(record);
  return Num(heat) + "組" + Num(place) + "着" + Num(record);
}

}  // namespace

namespace Mod4060 {

bool RankCheck_Track(Database& db, const IdList& events, const IdList& rounds,
                     const IdList& heats) {
  return ryvale::Traced("Mod4060.RankCheck_Track", false, [&] {
    const std::string excluded = Mod0140::Get_Property(db, "集計除外部門");
    Query q;
    q << "SELECT [種目ID], [ラウンド], [組], [着順], [記録], [記録詳細], [順位集計部門]"
         "  FROM [マスタ_トラック記録]"
         " WHERE [記録] IS NOT NULL"
         "   AND [失格棄権] IS NULL";
    q.Filters(events, rounds, heats);
    q << " ORDER BY [種目ID], [ラウンド], [組], IFNULL([着順], 999), [記録], [記録詳細], [ID]";
    Statement st = q.Prepare(db);

    Block block("●019 着順と記録の不整合が見つかりました");
    HeatKey heat;
    int64_t n = 0, P = 0, R = 0, D = 0;
    while (st.Step()) {
      const HeatKey key = KeyOf(st);
      if (!(key == heat)) {
        heat = key;
        n = 0;
        P = R = D = 0;
      }
      const int64_t p = Small(st, 3, kNoPlace);
      const int64_t r = st.Int64(4);
      const int64_t d = st.IsNull(5) ? -1 : st.Int64(5);
      const std::string g = st.Text(6);
      ++n;
      bool finding = false;
      if (p == P) {
        // Finer times one unit apart are a tie, whatever the two records say.
        finding = !((d - D == 1 && d >= 0) || (r == R && d == D));
      } else if (n > 1 && (r < R || (r == R && d < D))) {
        // The excluded group runs alongside without places of its own. Without an excluded
        // group every faster row is out of order.
        if (!excluded.empty() && ryvale::ranking::SameGroupText(g, excluded)) continue;
        finding = true;
      }
      if (finding) {
        const EventNames ev = ReadEvent(db, key.event);
        block.Add(ev.Lead() + " " + ev.RoundName(key.round) + "(" + PlacePart(key.heat, P, R) +
                  "," + PlacePart(key.heat, p, r) + ")");
      }
      P = p;
      R = r;
      D = d;
    }
    return !block.found();
  });
}

bool IllegalRankCheck_Track(Database& db, const IdList& events, const IdList& rounds,
                            const IdList& heats) {
  return ryvale::Traced("Mod4060.IllegalRankCheck_Track", false, [&] {
    Query q;
    q << "SELECT [種目ID], [ラウンド], [組], [着順], [レーン], [記録], [失格棄権]"
         "  FROM [マスタ_トラック記録]"
         " WHERE [記録] IS NOT NULL"
         "   AND [失格棄権] IS NULL";
    q.Filters(events, rounds, heats);
    // Rows without a place first in their heat.
    q << " ORDER BY [種目ID], [ラウンド], [組], [着順], [ID]";
    Statement st = q.Prepare(db);

    Block gap("●021 着順の抜けがあります");
    Block no_lane("●024 記録があるのにレーンがありません");
    HeatKey heat;
    int64_t n = 0, P = 0;
    while (st.Step()) {
      const HeatKey key = KeyOf(st);
      if (!(key == heat)) {
        heat = key;
        n = 0;
        P = 0;
      }
      const int64_t p = Small(st, 3, kNoPlace);
      ++n;
      // A row without a place only advances the count; the placed row after it is not tested.
      if (P < p && p < kNoPlace) {
        if (n < p) {
          const EventNames ev = ReadEvent(db, key.event);
          std::string where = ev.Lead() + " " + ev.RoundName(key.round) + " " + Num(key.heat) +
                              "組(" + Num(n) + "着";
          if (n != p - 1) where += "-" + Num(p - 1) + "着";
          gap.AddWithHeader(where + ")");
          n = p;
        } else if (p < n) {
          n = p;
        }
      }
      if (st.Text(4).empty() && !(st.Text(5) + st.Text(6)).empty()) {
        const EventNames ev = ReadEvent(db, key.event);
        no_lane.AddWithHeader(ev.Lead() + " " + ev.RoundName(key.round) + " " + Num(key.heat) +
                              "組(" + Num(p) + "着)");
      }
      P = p;
    }
    return !gap.found() && !no_lane.found();
  });
}

bool WindCheck_Track(Database& db, const IdList& events, const IdList& rounds,
                     const IdList& heats) {
  return ryvale::Traced("Mod4060.WindCheck_Track", false, [&] {
    Query q;
    q << "SELECT [WIND].[種目ID], [WIND].[ラウンド], [WIND].[組], [WIND].[風]"
         "     , [EV].[風計測]"
         "  FROM [マスタ_トラック風] WIND, [マスタ_実施競技] EV"
         " WHERE [WIND].[種目ID] = [EV].[ID]";
    if (!events.empty()) {
      q.InList("[WIND].[種目ID]", events);
    } else {
      // Without a choice of events only rounds already under way count.
      q << "   AND [WIND].[種目ID] IN"
           "      (SELECT [種目ID] FROM [マスタ_トラック記録]"
           "        WHERE [種目ID]   = WIND.[種目ID]"
           "          AND [ラウンド] = WIND.[ラウンド]"
           "          AND [記録]    IS NOT NULL)";
    }
    q.InList("[WIND].[ラウンド]", rounds).InList("[WIND].[組]", heats);
    q << " ORDER BY [WIND].[種目ID], [WIND].[ラウンド], [WIND].[組], [WIND].[ID]";
    Statement st = q.Prepare(db);

    Block block("●015 トラック競技の風速が入力されていません");
    while (st.Step()) {
      const bool measured = !st.IsNull(4) && st.Int64(4) != 0;
      if (!measured || !st.Text(3).empty()) continue;
      const HeatKey key = KeyOf(st);
      const EventNames ev = ReadEvent(db, key.event);
      block.Add(ev.Lead() + " " + ev.RoundName(key.round) + "(" + Num(key.heat) + "組)");
    }
    return !block.found();
  });
}

bool RCallCheck_Track(Database& db, const IdList& events, const IdList& rounds,
                      const IdList& heats) {
  return ryvale::Traced("Mod4060.RCallCheck_Track", false, [&] {
    const std::string present(ryvale::attendance::kPresent);
    const std::string absent(ryvale::result_status::kAbsent);
    Query q;
    q << "SELECT E.[種目ID], E.[ラウンド], E.[組], E.[レーン]"
         "  FROM (SELECT [種目ID], [ラウンド], [組], [レーン]"
         "          FROM [マスタ_エントリー]"
         "         WHERE [参考記録] = ";
    q.Bind(present).Filters(events, rounds, heats);
    q << " UNION ALL "
         "SELECT [種目ID], [ラウンド], [組], [レーン]"
         "  FROM [マスタ_Rエントリー]"
         " WHERE [参考記録] = ";
    q.Bind(present).Filters(events, rounds, heats);
    // A result counts when it has a lane and a time or a status other than absent.
    q << ") E"
         "  LEFT JOIN (SELECT [種目ID], [ラウンド], [組], [レーン]"
         "               FROM [マスタ_トラック記録]"
         "              WHERE [レーン] IS NOT NULL"
         "                AND IFNULL([失格棄権], '') <> ";
    q.Bind(absent);
    q << "                AND IFNULL([記録], '') || IFNULL([失格棄権], '') <> ''";
    q.Filters(events, rounds, heats);
    q << ") R"
         "         ON E.[種目ID]   = R.[種目ID]"
         "        AND E.[ラウンド] = R.[ラウンド]"
         "        AND E.[組]       = R.[組]"
         "        AND E.[レーン]   = R.[レーン]"
         " WHERE R.[種目ID] IS NULL"
         " ORDER BY E.[種目ID], E.[ラウンド], E.[組], E.[レーン]";
    Statement st = q.Prepare(db);

    bool found = false;
    while (st.Step()) {
      const HeatKey key = KeyOf(st);
      const std::string lane = st.IsNull(3) ? std::string() : Num(Small(st, 3, 0));
      const EventNames ev = ReadEvent(db, key.event);
      Block block(ev.kind == 1 ? "●017 出場となっているチームの記録がありません"
                               : "●018 出場となっている競技者の記録がありません");
      block.AddWithHeader(ev.Lead() + " " + ev.RoundName(key.round) + " " + Num(key.heat) + "組 " +
                          lane + "レーン");
      found = true;
    }
    return !found;
  });
}

}  // namespace Mod4060
