// The time table of the web pages: every round with a start time by day and area, with links to
// the start lists or the bulletins and, on the quick-results page, a status cell per round.

#include <string>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "core/properties.h"
#include "core/result_values.h"
#include "core/round_counts.h"
#include "core/schema.h"
#include "output/web/html_text.h"
#include "output/web/web_support.h"
#include "output/web/web_writer.h"

using ryvale::Statement;
using ryvale::web::HtmlText;

namespace Frm6120 {

namespace {

std::string Branch(int round, const std::string& events) {
  const std::string r = std::to_string(round);
  std::string sql =
      "SELECT [ID],[部門名],[種目名],[規格],[表示順] "
      "      ,IIF([種目種類]=2,2,[バック" +
      r +
      "]) AS [種類] "
      "      ," +
      r +
      " AS [ラウンド] "
      "      ,[ラウンド呼称" +
      r +
      "] AS [ラウンド呼称] "
      "      ,[組数" +
      r + "] AS [組数] ";
  if (round < 2) {
    sql += "      ,[通過着" + r +
           "] AS [通過着] "
           "      ,[通過プラス" +
           r + "] AS [通過プラス] ";
  } else {
    sql +=
        "      ,0 AS [通過着] "
        "      ,0 AS [通過プラス] ";
  }
  sql += "      ,[日付" + r +
         "] AS [日付] "
         "      ,[開始時刻" +
         r +
         "] AS [開始時刻] "
         "      ,[招集時刻" +
         r +
         "] AS [招集時刻] "
         "      ,[記録済状況] "
         "  FROM " +
         events +
         " "
         " WHERE [開始時刻" +
         r + "] IS NOT NULL ";
  if (round < 2) {
    sql += "   AND [組数" + r + "] > 0 AND [レーン数" + r + "] > 0 ";
  } else {
    sql += "   AND ([組数2] > 0 AND [レーン数2] > 0 OR [種目種類] = 2)";
  }
  return sql;
}

// Undated rounds first (NULL sorts first), then by day, area, start and call time, event order.
// A file of an older schema lacks the marks of field events, or the start times, and so the rounds.
std::string TimeTableSql(const ryvale::Database& db) {
  const std::string events = ryvale::schema::KeptSource(db, "マスタ_実施競技");
  return "SELECT * FROM ( " + Branch(0, events) + "UNION ALL " + Branch(1, events) + "UNION ALL " +
         Branch(2, events) + " ) ORDER BY [日付],[種類],[開始時刻],[招集時刻],[表示順] ";
}

// The status cell of a track round from its [状況]: every heat recorded (3, 6, 7 count as 2),
// none begun (4 counts as 0), or under way.
std::string TrackStatusCell(const std::string& flags) {
  std::string reduced = flags;
  for (char& c : reduced) {
    switch (c) {
      case '3':
      case '6':
      case '7':
        c = '2';
        break;
      case '4':
        c = '0';
        break;
      case '5':
        c = '1';
        break;
      default:
        break;
    }
  }
  if (reduced == std::string(reduced.size(), '0')) return "<td bgcolor='silver'>未入力</td>";
  if (reduced == std::string(reduced.size(), '2')) return "<td bgcolor='lightpink'>完了</td>";
  return "<td bgcolor='lightyellow'>競技中</td>";
}

}  // namespace

void Writer::OutputTimeTable(int kind) {
  ryvale::TracedVoid("Frm6120.OutputTimeTable", [&] {
    std::string defaultDay = Mod0140::Get_Property(db_, "期日1");
    {
      std::u32string u = ryvale::cp932::ToU32(defaultDay);
      if (u.size() > 5) defaultDay = ryvale::cp932::ToUtf8(u.substr(u.size() - 5));
    }
    Statement st = db_.Prepare(TimeTableSql(db_));
    std::string previousDay = "X";
    int previousArea = 0;
    bool dayOpen = false;
    while (st.Step()) {
      std::string day = st.Text("日付");
      if (day.empty()) day = defaultDay;
      const int area = static_cast<int>(st.OptInt64("種類").value_or(0));
      if (day != previousDay || area != previousArea) {
        if (day != previousDay) {
          if (dayOpen) Line("</table>");
          dayOpen = true;
          Line("<H3>" + HtmlText(day) + "</H3>");
          Line("<table border=1>");
        }
        Line(kind == kTimeTableResult ? "<tr><td colspan=3><B>" : "<tr><td colspan=2><B>");
        if (area == 0) Line("トラック");
        if (area == 1) Line("バックストレッチ");
        if (area == 2) Line("フィールド");
        Line("</B></td></tr>");
        previousDay = day;
        previousArea = area;
      }
      const std::string id = st.Text("ID");
      const std::string round = st.Text("ラウンド");
      std::string line = "<tr><td>" + HtmlText(st.Text("開始時刻")) + "</td><td>";
      // A round the page holds nothing of is listed without a link.
      const bool linked_list = kind == kTimeTableStartList && Holds(id);
      const bool linked_round = kind == kTimeTableResult && Holds(id + "-" + round);
      if (linked_list) line += "<A Href='#" + id + "'>";
      if (linked_round) line += "<A Href='#" + id + "-" + round + "'>";
      line += TitleText(st.Text("部門名"), st.Text("種目名"), st.Text("規格"));
      if (linked_list) line += "</A>";
      line += HtmlText(Mod0000::RoundCaption(
          st.Text("ラウンド呼称"), ryvale::rounds::HeatCount(st.OptInt64("組数")),
          static_cast<int>(st.OptInt64("通過着").value_or(0)),
          static_cast<int>(st.OptInt64("通過プラス").value_or(0))));
      if (kind == kTimeTableResult) {
        line += linked_round ? "</A></td>" : "</td>";
        if (area == 2) {
          // The event's own status; a field event has no photo-finish row.
          const std::string flags = st.Text("記録済状況");
          if (!flags.empty()) {
            const int64_t v = ryvale::web::LeadingNumber(flags);
            if (v == 0 || v == 4) line += "<td bgcolor='silver'>未入力</td>";
            if (v == 2 || v == 6) line += "<td bgcolor='lightpink'>完了</td>";
          }
        } else {
          Statement status = db_.Prepare(
              "SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = ? AND [ラウンド] = ?");
          status.BindAll(st.Int64("ID"), st.Int64("ラウンド"));
          // A Null [状況] reads as no heat begun.
          if (status.Step()) line += TrackStatusCell(status.Text(0));
        }
      }
      Line(line + "</tr>");
    }
    Line("</table>");
    Line("<br>");
  });
}

}  // namespace Frm6120
