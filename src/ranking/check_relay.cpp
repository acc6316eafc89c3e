// Who a track result belongs to: relay teams, legs and runners (●011, ●013, ●012) and the
// names of individual entrants (●010).

#include <string>

#include "core/error_handling.h"
#include "core/named_queries.h"
#include "ranking/check_support.h"
#include "ranking/result_checks.h"

namespace {

using ryvale::Database;
using ryvale::Statement;
using ryvale::checks::Block;
using ryvale::checks::EventNames;
using ryvale::checks::Num;
using ryvale::checks::Query;
using ryvale::checks::ReadEvent;
using ryvale::checks::Small;

// Legs 1 to 4 each exactly once, read in member order from the legs the members run.
bool LegsComplete(const std::string& legs) {
  if (legs.size() != 4) return false;
  size_t sum = 0;
  for (char leg : std::string("1234")) {
    size_t at = legs.find(leg);
    sum += at == std::string::npos ? 0 : at + 1;
  }
  return sum == 10;
}

}  // namespace

namespace Mod4060 {

bool OrderCheck(Database& db, const IdList& events, const IdList& rounds, const IdList& heats) {
  return ryvale::Traced("Mod4060.OrderCheck", false, [&] {
    Query q;
    q << "SELECT [種目ID], [ラウンド], [組], [レーン], [チーム名]"
         "     , [走順1],[走順2],[走順3],[走順4],[走順5],[走順6],[走順7],[走順8]"
         "     , [競技者名1], [競技者名2], [競技者名3], [競技者名4]"
         "     , [競技者名5], [競技者名6], [競技者名7], [競技者名8]"
         "     , [記録]"
         "  FROM ("
      << Mod0200::QuerySql("トラック記録抽出リレー")
      << ")"
         " WHERE [記録] IS NOT NULL"
         "   AND [失格棄権] IS NULL"
         "   AND [種目ID] IN (SELECT [ID] FROM [マスタ_実施競技] WHERE [種目種類] = 1)";
    q.Filters(events, rounds, heats);
    q << " ORDER BY [種目ID], [ラウンド], [組], [レーン], [ID]";
    Statement st = q.Prepare(db);

    bool found = false;
    while (st.Step()) {
      const std::string team = st.Text(4);
      std::string legs;
      bool unnamed_runner = false;
      for (int k = 0; k < 8; ++k) {
        const std::string leg = st.Text(5 + k);
        if (leg != "1" && leg != "2" && leg != "3" && leg != "4") continue;
        legs += leg;
        if (st.Text(13 + k).empty()) unnamed_runner = true;
      }
      const bool no_team = team.empty();
      const bool wrong_order = !LegsComplete(legs);
      if (!no_team && !wrong_order && !unnamed_runner) continue;

      found = true;
      const int64_t round = Small(st, 1, 0);
      const int64_t heat = Small(st, 2, 0);
      const std::string lane = st.IsNull(3) ? std::string() : Num(Small(st, 3, 0));
      const EventNames ev = ReadEvent(db, st.Int64(0));
      const std::string at = ev.Lead() + " " + ev.RoundName(round) + "(" + Num(heat) + "組" + lane;
      if (no_team) {
        Block("●011 チーム名が入力されていません").AddWithHeader(at + "レーン)");
      }
      if (wrong_order) {
        Block("●013 オーダーが正しく入力されていません").AddWithHeader(at + "レーン " + team + ")");
      }
      if (unnamed_runner) {
        Block("●012 走者氏名が入力されていません").AddWithHeader(at + "レーン " + team + ")");
      }
    }
    return !found;
  });
}

bool NameCheck(Database& db, const IdList& events, const IdList& rounds, const IdList& heats) {
  return ryvale::Traced("Mod4060.NameCheck", false, [&] {
    // Only results with an individual slot at their lane: relays and rows without a lane drop out.
    Query q;
    q << "SELECT [種目ID], [ラウンド], [組], [レーン], [競技者名]"
         "  FROM ("
      << Mod0200::QuerySql("トラック記録抽出個人")
      << "        WHERE [エントリー].[レーン] IS NOT NULL)"
         " WHERE [記録] IS NOT NULL"
         "   AND [失格棄権] IS NULL";
    q.Filters(events, rounds, heats);
    q << " ORDER BY [種目ID], [ラウンド], [組], [レーン], [ID]";
    Statement st = q.Prepare(db);

    Block block("●010 氏名が入力されていない、または不正です");
    while (st.Step()) {
      if (!ryvale::checks::BadName(st.Text(4))) continue;
      const EventNames ev = ReadEvent(db, st.Int64(0));
      block.Add(ev.Lead() + " " + ev.RoundName(Small(st, 1, 0)) + "(" + Num(Small(st, 2, 0)) +
                "組" + (st.IsNull(3) ? std::string() : Num(Small(st, 3, 0))) + "レーン)");
    }
    return !block.found();
  });
}

}  // namespace Mod4060
