// Checks of the stored field results (●020, ●022, ●016, ●023, ●010).

#include <cstdint>
#include <string>
#include <utility>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/properties.h"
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

constexpr int64_t kNoRank = 999;
// Marks with more tail wind than this (tenths of m/s) need an official mark.
constexpr int64_t kWindLimit = 20;

// Field rows carry ranking groups only from this schema date on.
bool GroupedSchema() { return ryvale::SchemaVersion >= "2007/01/02"; }

// The group column, and the sort key that keeps one group together: Null and "" are one group.
const char* GroupColumn() { return GroupedSchema() ? ", [集計部門]" : ", '' AS [集計部門]"; }
const char* GroupOrder() { return GroupedSchema() ? ", IFNULL([集計部門], '')" : ""; }

using GroupKey = std::pair<int64_t, std::string>;

// " 部門名 種目名 ラウンド呼称2(試技順:n)"
std::string TrialLine(const EventNames& ev, const std::string& trial) {
  return ev.Lead() + " " + ev.round_names[2] + "(試技順:" + trial + ")";
}

}  // namespace

namespace Mod4060 {

bool RankCheck_Field(Database& db, const IdList& events) {
  return ryvale::Traced("Mod4060.RankCheck_Field", false, [&] {
    Query q;
    q << "SELECT [種目ID], [順位], [記録], [試技順]" << GroupColumn()
      << "  FROM [マスタ_フィールド]"
         " WHERE [記録] IS NOT NULL"
         "   AND [失格棄権] IS NULL";
    q.InList("[種目ID]", events);
    // Per group the ranked rows by rank, then the unranked ones; within a rank the best mark first.
    q << " ORDER BY [種目ID]" << GroupOrder()
      << ", ([順位] IS NULL), [順位], [記録] DESC, [試技順], [ID]";
    Statement st = q.Prepare(db);

    Block block("●020 順位と記録の不整合が見つかりました");
    bool first = true;
    GroupKey group;
    int64_t counter = 0, R = 0, M = 0, T = 0;
    while (st.Step()) {
      GroupKey key{st.Int64(0), st.Text(4)};
      if (first || key != group) {
        counter = 0;
        R = 0;
        M = 0;
      }
      first = false;
      ++counter;
      const int64_t r = st.IsNull(1) ? kNoRank : st.Int64(1);
      const int64_t m = st.Int64(2);
      const int64_t t = st.Int64(3);
      bool finding;
      if (r == R && R < kNoRank) {
        finding = m != M;
      } else {
        // Equal marks may carry different ranks; a better mark may not come after.
        finding = counter > 1 && M < m && R < kNoRank;
      }
      if (finding) {
        const EventNames ev = ReadEvent(db, key.first);
        block.Add(ev.Lead() + " " + ev.round_names[2] + "(" + Num(R) + "位" + Num(M) + "試技順" +
                  Num(T) + (r == kNoRank ? ",順位なし" : "," + Num(r) + "位") + Num(m) + "試技順" +
                  Num(t) + ")");
      }
      group = std::move(key);
      R = r;
      M = m;
      T = t;
    }
    return !block.found();
  });
}

bool IllegalRankCheck_Field(Database& db, const IdList& events) {
  return ryvale::Traced("Mod4060.IllegalRankCheck_Field", false, [&] {
    Query q;
    q << "SELECT [種目ID], [順位]" << GroupColumn()
      << "  FROM [マスタ_フィールド]"
         " WHERE [記録] IS NOT NULL"
         "   AND [順位] IS NOT NULL"
         "   AND [失格棄権] IS NULL";
    q.InList("[種目ID]", events);
    q << " ORDER BY [種目ID]" << GroupOrder() << ", [順位], [ID]";
    Statement st = q.Prepare(db);

    Block block("●022 順位の抜けがあります");
    bool first = true;
    GroupKey group;
    int64_t n = 0, R = 0;
    while (st.Step()) {
      GroupKey key{st.Int64(0), st.Text(2)};
      if (first || key != group) {
        n = 0;
        R = 0;
      }
      first = false;
      ++n;
      const int64_t r = st.IsNull(1) ? kNoRank : st.Int64(1);
      // A tie uses up the ranks after it: 1, 1, 3 is complete, and so is 1, 1, 2.
      if (R < r) {
        if (n < r) {
          const EventNames ev = ReadEvent(db, key.first);
          std::string where = ev.Lead() + "(" + Num(n) + "位";
          if (n != r - 1) where += "-" + Num(r - 1) + "位";
          block.AddWithHeader(where + ")");
          n = r;
        } else if (n > r) {
          n = r;
        }
      }
      R = r;
      group = std::move(key);
    }
    return !block.found();
  });
}

bool WindCheck_Field(Database& db, const IdList& events) {
  return ryvale::Traced("Mod4060.WindCheck_Field", false, [&] {
    Query q;
    q << "SELECT [FLD].[種目ID], [EV].[風計測], [FLD].[試技順]"
         "     , [FLD].[記録], [FLD].[風]"
         "     , [FLD].[公認記録], [FLD].[公認風]"
         "  FROM [マスタ_フィールド] FLD, [マスタ_実施競技] EV"
         " WHERE [FLD].[種目ID] = [EV].[ID]"
         "   AND [EV].[風計測] <> 0";
    q.InList("[FLD].[種目ID]", events);
    q << " ORDER BY [FLD].[種目ID], [FLD].[試技順], [FLD].[ID]";
    Statement st = q.Prepare(db);

    Block block("●016 フィールド競技の風速が入力されていません");
    while (st.Step()) {
      const bool mark_without_wind = !st.Text(3).empty() && st.Text(4).empty();
      const int64_t official = st.IsNull(5) ? 0 : st.Int64(5);
      const bool official_without_wind = official > 0 && st.Text(6).empty();
      if (!mark_without_wind && !official_without_wind) continue;
      block.Add(TrialLine(ReadEvent(db, st.Int64(0)), st.Text(2)));
    }
    return !block.found();
  });
}

bool OfficialMarkCheck_Field(Database& db, const IdList& events) {
  ryvale::TraceScope trace("Mod4060.OfficialMarkCheck_Field");
  Block block("●023 公認記録が入力されていません");
  // Left through the error handler, the check fails only when it has reported something.
  try {
    bool certified = true;
    ryvale::Step([&] {
      if (Mod0140::Get_Property(db, "非公認競技会") == "1") {
        certified = false;
        return;
      }
      Query q;
      q << "SELECT [部門名], [種目名], [ラウンド呼称2], [試技順]"
           "  FROM [マスタ_フィールド] FLD, [マスタ_実施競技] EV"
           " WHERE [FLD].[種目ID] = [EV].[ID]"
           "   AND [EV].[風計測] <> 0"
           "   AND [FLD].[風] > ";
      q.Bind(kWindLimit);
      q << "   AND [FLD].[公認記録] IS NULL";
      q.InList("[FLD].[種目ID]", events);
      q << " ORDER BY [FLD].[種目ID], [FLD].[試技順], [FLD].[ID]";
      Statement st = q.Prepare(db);
      while (st.Step()) {
        block.Add(" " + st.Text(0) + " " + st.Text(1) + " " + st.Text(2) + "(試技順:" + st.Text(3) +
                  ")");
      }
    });
    if (!certified) return true;
  } catch (const ryvale::LeaveProcedure&) {
  }
  return !block.found();
}

bool NameCheck_Field(Database& db, const IdList& events) {
  return ryvale::Traced("Mod4060.NameCheck_Field", false, [&] {
    Query q;
    q << "SELECT [種目ID], [試技順], [競技者名]"
         "  FROM [マスタ_フィールド]"
         " WHERE ([記録] IS NOT NULL"
         "    OR [失格棄権] IS NOT NULL)";
    q.InList("[種目ID]", events);
    q << " ORDER BY [種目ID], [試技順], [ID]";
    Statement st = q.Prepare(db);

    Block block("●010 氏名が入力されていない、または不正です");
    while (st.Step()) {
      if (!ryvale::checks::BadName(st.Text(2))) continue;
      block.Add(TrialLine(ReadEvent(db, st.Int64(0)), st.Text(1)));
    }
    return !block.found();
  });
}

}  // namespace Mod4060
