// Event settings and completeness: round dates (●009), missing results (●014), missing
// hurdle heights and implement weights (△501, △502) and start times (△503).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/named_queries.h"
#include "core/properties.h"
#include "core/round_counts.h"
#include "core/schema.h"
#include "core/text_utils.h"
#include "ranking/check_support.h"
#include "ranking/result_checks.h"

namespace {

using ryvale::Database;
using ryvale::Statement;
using ryvale::checks::Block;
using ryvale::checks::EventNames;
using ryvale::checks::Query;
namespace chr = std::chrono;

[[noreturn]] void NotADate() {
  throw ryvale::Error(ryvale::errnum::kTypeMismatch, "型が一致しません。");
}

// Up to `max` digits as a number; nullopt when there is none.
std::optional<int> TakeNumber(std::string_view& text, size_t max) {
  size_t n = 0;
  int v = 0;
  while (n < text.size() && n < max && text[n] >= '0' && text[n] <= '9')
    v = v * 10 + (text[n++] - '0');
  if (n == 0) return std::nullopt;
  text.remove_prefix(n);
  return v;
}

bool TakeSeparator(std::string_view& text) {
  if (text.empty() || (text.front() != '/' && text.front() != '-')) return false;
  text.remove_prefix(1);
  return true;
}

// "MM/DD" (one or two digits each): month and day, checked against a leap year.
chr::month_day ReadMonthDay(std::string_view text) {
  auto m = TakeNumber(text, 2);
  if (!m || !TakeSeparator(text)) NotADate();
  auto d = TakeNumber(text, 2);
  if (!d || !text.empty()) NotADate();
  chr::month_day md{chr::month(static_cast<unsigned>(*m)), chr::day(static_cast<unsigned>(*d))};
  if (!(chr::year(2000) / md).ok()) NotADate();
  return md;
}

// "YYYY/MM/DD" as a calendar day.
chr::year_month_day ReadDay(std::string_view text) {
  auto y = TakeNumber(text, 4);
  if (!y || !TakeSeparator(text)) NotADate();
  chr::month_day md = ReadMonthDay(text);
  chr::year_month_day day = chr::year(*y) / md;
  if (!day.ok()) NotADate();
  return day;
}

struct MeetPeriod {
  bool set = false;  // without meet days every dated round lies outside
  // The zero date of the old date type until meet days are read.
  chr::year_month_day lo{chr::year(1899) / 12 / 30};
  chr::year_month_day hi{lo};

  // A round day "MM/DD" falls in the year of the first meet day, or, for a meet over the new
  // year, in the year of the last day when it comes before the first day in the calendar.
  bool Outside(std::string_view round_day) const {
    const chr::month_day md = ReadMonthDay(round_day);
    if (!set) return true;
    chr::year year = lo.year();
    if (hi.year() != lo.year() && md < chr::month_day(lo.month(), lo.day())) year = hi.year();
    const chr::year_month_day day = year / md;
    if (!day.ok()) NotADate();
    return chr::sys_days(day) < chr::sys_days(lo) || chr::sys_days(day) > chr::sys_days(hi);
  }
};

MeetPeriod ReadPeriod(Database& db) {
  std::string d1 = Mod0000::TrimSpaces(Mod0140::Get_Property(db, "期日1"));
  std::string d2 = Mod0000::TrimSpaces(Mod0140::Get_Property(db, "期日2"));
  if (d1.empty()) d1 = d2;
  if (d2.empty()) d2 = d1;
  MeetPeriod p;
  if (d1.empty()) return p;
  p.set = true;
  p.lo = ReadDay(d1);
  p.hi = ReadDay(d2);
  return p;
}

}  // namespace

namespace Mod4060 {

bool DateCheck(Database& db, const IdList& events) {
  return ryvale::Traced("Mod4060.DateCheck", false, [&] {
    const MeetPeriod period = ReadPeriod(db);
    Query q;
    q << "SELECT [ID], [部門名], [種目名], [種目種類]"
         "     , [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2]"
         "     , [日付0], [日付1], [日付2]"
         "     , [レーン数0], [レーン数1], [レーン数2]"
         "     , [組数0], [組数1], [組数2]"
         "  FROM [マスタ_実施競技]"
         " WHERE 1 = 1";
    q.InList("[ID]", events);
    q << " ORDER BY [ID]";
    Statement st = q.Prepare(db);

    Block block("●009 ラウンドの日付が開催期間外です");
    while (st.Step()) {
      const bool field = !st.IsNull(3) && st.Int64(3) == 2;
      for (int r = 0; r < 3; ++r) {
        bool held;
        if (field) {
          held = r == 2;
        } else {
          held = ryvale::rounds::LaneCount(st.OptInt64(10 + r), r) *
                     ryvale::rounds::HeatCount(st.OptInt64(13 + r)) >
                 0;
        }
        if (!held) continue;
        const std::string s = st.Text(7 + r);
        if (s.empty()) continue;
        // A date that is no date goes to the handler; skipped, the next round follows.
        bool outside = false;
        ryvale::Step([&] { outside = period.Outside(s); });
        if (outside) {
          block.Add(" " + st.Text(1) + " " + st.Text(2) + " " + st.Text(4 + r) + "(" + s + ")");
        }
      }
    }
    return !block.found();
  });
}

bool NoRec_Check(Database& db, const IdList& events) {
  return ryvale::Traced("Mod4060.NoRec_Check", false, [&] {
    Block block("●014 記録が未入力です");
    {
      // A result row of a lane with neither time nor status.
      Query q;
      q << "SELECT [部門名], [種目名], [ラウンド], [ラウンド呼称0], [ラウンド呼称1], "
           "[ラウンド呼称2]"
           "     , [組], [着順], [レーン]"
           "  FROM [マスタ_トラック記録] R"
           " INNER JOIN [マスタ_実施競技] E"
           "    ON R.[種目ID] = E.[ID]"
           " WHERE [レーン]   IS NOT NULL"
           "   AND [記録]     IS NULL"
           "   AND [失格棄権] IS NULL";
      q.InList("R.[種目ID]", events);
      q << " ORDER BY R.[種目ID], R.[ラウンド], R.[組], R.[画面表示順], R.[ID]";
      Statement st = q.Prepare(db);
      while (st.Step()) {
        const int64_t round = ryvale::checks::Small(st, 2, -1);
        const std::string round_name = round >= 0 && round <= 2 ? st.Text(3 + round) : "";
        block.Add(" " + st.Text(0) + " " + st.Text(1) + " " + round_name + st.Text(6) + "組" +
                  st.Text(7) + "着" + st.Text(8) + "レーン");
      }
    }
    {
      // In an event already under way, a named row with neither mark nor status.
      Query q;
      q << "SELECT [部門名], [種目名], [試技順]"
           "  FROM [マスタ_フィールド] R"
           " INNER JOIN [マスタ_実施競技] E"
           "    ON R.[種目ID] = E.[ID]"
           " WHERE R.[種目ID] IN (SELECT [種目ID] FROM [マスタ_フィールド] WHERE [記録] IS NOT "
           "NULL)"
           "   AND R.[記録]     IS NULL"
           "   AND R.[失格棄権] IS NULL"
           "   AND (R.[ナンバー] IS NOT NULL OR R.[競技者名] IS NOT NULL)";
      q.InList("R.[種目ID]", events);
      q << " ORDER BY R.[種目ID], R.[試技順], R.[ID]";
      Statement st = q.Prepare(db);
      while (st.Step()) {
        block.Add(" " + st.Text(0) + " " + st.Text(1) + " 試技順" + st.Text(2));
      }
    }
    return !block.found();
  });
}

bool Kikaku_Check(Database& db) {
  return ryvale::Traced("Mod4060.Kikaku_Check", false, [&] {
    bool found = false;
    auto run = [&](const char* header, Query& q) {
      q << "   AND IFNULL([規格], '') = ''"
           " ORDER BY [ID]";
      Statement st = q.Prepare(db);
      Block block(header);
      while (st.Step()) block.Add(" " + st.Text(0) + " " + st.Text(1));
      found = found || block.found();
    };
    Query hurdles;
    hurdles << "SELECT [部門名], [種目名] FROM [マスタ_実施競技]"
               " WHERE ([種目名] LIKE ";
    hurdles.Bind(std::string("%H")) << " OR [種目名] LIKE ";
    hurdles.Bind(std::string("%SC")) << ")";
    run("△501 ハードル･障害の高さが設定されていません", hurdles);
    Query throws;
    throws << "SELECT [部門名], [種目名] FROM [マスタ_実施競技]"
              " WHERE [種目名] LIKE ";
    throws.Bind(std::string("%投"));
    run("△502 投てきの規格が設定されていません", throws);
    return !found;
  });
}

bool NoTime_Check(Database& db) {
  return ryvale::Traced("Mod4060.NoTime_Check", false, [&] {
    // A file of the 2006 schema keeps no start times: none is missing.
    if (!ryvale::schema::Keeps(db, ryvale::schema::LaterPart::kRoundTimes)) return true;
    const std::string rounds = "SELECT * FROM (" + Mod0200::TimeTableQuery(db) + ")";
    Block block("△503 競技開始時刻が未設定です");
    auto run = [&](const char* condition) {
      Query q;
      q << rounds << condition
        << "   AND IFNULL([開始時刻], '') = ''"
           " ORDER BY [ID], [ラウンド]";
      Statement st = q.Prepare(db);
      while (st.Step()) {
        block.Add(" " + st.Text("部門名") + " " + st.Text("種目名") + " " +
                  st.Text("ラウンド呼称"));
      }
    };
    // Track and relay rounds that are held.
    run(" WHERE [種目種類] IN (0,1,3)"
        "   AND [レーン数]  > 0"
        "   AND [組数]      > 0");
    // Field events, held as round 2, except combined-events points.
    run(" WHERE [種目種類]   = 2"
        "   AND [ラウンド]   = 2"
        "   AND [タイム表示]<> 2");
    return !block.found();
  });
}

}  // namespace Mod4060
