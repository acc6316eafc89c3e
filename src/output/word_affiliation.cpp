#include "output/word_affiliation.h"

#include <cstdlib>
#include <fstream>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/globals.h"
#include "core/master_propagation.h"
#include "core/named_queries.h"
#include "core/properties.h"
#include "core/relay_order.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "core/width_kana.h"
#include "office/word_exec.h"
#include "office/word_html.h"
#include "output/word_programme.h"

namespace fs = std::filesystem;
using ryvale::Database;
using ryvale::Statement;

namespace Frm6110 {

namespace {

using Frm6100::kColumnBreak;
using Frm6100::kEmpty;
using Frm6100::kPageBreak;
using Frm6100::kSectionBreak;

constexpr int64_t kCapacity = 768;
constexpr int64_t kAfterHead = 65;

std::string Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

std::string Fit(std::string_view raw, double pt, double mm) {
  return Mod6000::FitWidthSpan(Mod6000::HtmlText(raw), pt, mm, 0);
}

// The text right-aligned in n characters (longer texts whole), as "@@" formats it.
std::string RightIn(const std::string& text, size_t n) {
  const size_t len = ryvale::cp932::ToU32(text).size();
  return len >= n ? text : std::string(n - len, ' ') + text;
}

// The last n characters of text.
std::string RightChars(const std::string& text, size_t n) {
  std::u32string u = ryvale::cp932::ToU32(text);
  if (u.size() > n) u = u.substr(u.size() - n);
  return ryvale::cp932::ToUtf8(u);
}

// A wind in tenths with its unit: " +1.5m", " -0.3m", "  0.0m"; nothing for none.
std::string WindM(const std::optional<int64_t>& v) {
  if (!v) return "";
  const std::string digits =
      std::to_string(std::llabs(*v) / 10) + "." + std::to_string(std::llabs(*v) % 10) + "m";
  return *v > 0 ? " +" + digits : *v < 0 ? " -" + digits : "  " + digits;
}

std::string ByRound(const char* stem, const char* as) {
  return std::string("IIF([記録].[ラウンド] = 0, [実施競技].[") + stem +
         "0], IIF([記録].[ラウンド] = 1, [実施競技].[" + stem + "1], [実施競技].[" + stem +
         "2])) AS [" + as + "]";
}

std::string Members(const char* stem, bool nulls) {
  std::string s;
  for (int m = 1; m <= 8; ++m) {
    const std::string d = std::to_string(m);
    s += ", " + std::string(nulls ? "NULL" : "[エントリー].[" + std::string(stem) + d + "]") +
         " AS [" + stem + d + "]";
  }
  return s;
}

std::string ZeroOrders() {
  std::string s;
  for (int m = 1; m <= 8; ++m) s += ", 0 AS [走順" + std::to_string(m) + "]";
  return s;
}

std::string EventColumns() {
  return "SELECT [実施競技].[表示順] AS [表示順], [実施競技].[部門名] AS [部門名],"
         " [実施競技].[種目名] AS [種目名]";
}

// " WHERE [所属] IN (?,..)" for the names, " WHERE [所属] IS NOT NULL" for all.
std::string TeamCondition(const std::vector<std::string>& filter, const char* column,
                          const char* all) {
  if (filter.empty()) return all;
  std::string s = std::string(" WHERE [") + column + "] IN (";
  for (size_t i = 0; i < filter.size(); ++i) s += i ? ",?" : "?";
  return s + ")";
}

}  // namespace

std::vector<std::string> TeamFilter(const std::vector<std::string>& selectedTeams) {
  std::vector<std::string> names;
  if (selectedTeams.empty() || selectedTeams[0].empty()) return names;
  for (const std::string& t : selectedTeams) {
    if (!t.empty()) names.push_back(t);
  }
  return names;
}

std::string GetResultSQL() {
  const bool fieldGroups = ryvale::SchemaVersion > "2006/01/26";
  const std::string track =
      EventColumns() + ", [記録].[ラウンド] AS [ラウンド], " +
      ByRound("ラウンド呼称", "ラウンド呼称") + ", " + ByRound("日付", "日付") +
      ", [記録].[組] AS [組], [記録].[着順] AS [着順], [記録].[レーン] AS [レーン]";
  const std::string tail = ", [記録].[失格棄権] AS [失格棄権], [記録].[備考] AS [備考]";
  const std::string status =
      " LEFT JOIN [マスタ_失格棄権] AS [失棄] ON [記録].[失格棄権] = [失棄].[失格棄権コード]";
  const std::string slotJoin =
      " ON [記録].[レーン] = [エントリー].[レーン] AND [記録].[組] = [エントリー].[組]"
      " AND [記録].[ラウンド] = [エントリー].[ラウンド] AND [記録].[種目ID] = "
      "[エントリー].[種目ID]";
  const std::string individual =
      track +
      ", [エントリー].[ナンバー] AS [ナンバー], [エントリー].[競技者名] AS [競技者名],"
      " [エントリー].[学年] AS [学年], [エントリー].[所属] AS [所属],"
      " [エントリー].[都道府県] AS [都道府県], [記録].[記録] AS [記録],"
      " IIF([記録].[記録] IS NULL, NULL, [風].[風]) AS [風速]" +
      tail +
      ", [記録].[総合順位] AS [総合順位], [エントリー].[集計部門] AS [集計部門],"
      " NULL AS [リレーチーム]" +
      Members("ナンバー", true) + Members("競技者名", true) + Members("学年", true) + ZeroOrders() +
      ", 0 AS [リレー], 0 AS [フィールド], [実施競技].[タイム表示] AS [タイム表示], " +
      ByRound("計測単位", "計測単位") +
      ", [失棄].[失棄表示順] AS [失棄表示順]"
      " FROM [マスタ_実施競技] AS [実施競技]"
      " INNER JOIN [マスタ_トラック記録] AS [記録] ON [実施競技].[ID] = [記録].[種目ID]"
      " LEFT JOIN [マスタ_エントリー] AS [エントリー]" +
      slotJoin +
      " LEFT JOIN [マスタ_トラック風] AS [風] ON [記録].[組] = [風].[組]"
      " AND [記録].[ラウンド] = [風].[ラウンド] AND [記録].[種目ID] = [風].[種目ID]" +
      status + " WHERE [実施競技].[種目種類] = 0 AND [記録].[レーン] IS NOT NULL";
  const std::string field =
      EventColumns() +
      ", 2 AS [ラウンド], [実施競技].[ラウンド呼称2] AS [ラウンド呼称], [実施競技].[日付2] AS "
      "[日付],"
      " NULL AS [組], [記録].[順位] AS [着順], NULL AS [レーン], [記録].[ナンバー] AS [ナンバー],"
      " [記録].[競技者名] AS [競技者名], [記録].[学年] AS [学年], [記録].[所属] AS [所属],"
      " [記録].[都道府県] AS [都道府県], [記録].[記録] AS [記録],"
      " IIF([記録].[記録] IS NULL, NULL, [記録].[風]) AS [風速]" +
      tail + ", [記録].[推定順位] AS [総合順位], " + (fieldGroups ? "[記録].[集計部門]" : "NULL") +
      " AS [集計部門], NULL AS [リレーチーム]" + Members("ナンバー", true) +
      Members("競技者名", true) + Members("学年", true) + ZeroOrders() +
      ", 0 AS [リレー], 1 AS [フィールド], [実施競技].[タイム表示] AS [タイム表示],"
      " NULL AS [計測単位], [失棄].[失棄表示順] AS [失棄表示順]"
      " FROM [マスタ_実施競技] AS [実施競技]"
      " INNER JOIN [マスタ_フィールド] AS [記録] ON [実施競技].[ID] = [記録].[種目ID]" +
      status +
      " WHERE [実施競技].[種目種類] = 2"
      " AND ([記録].[記録] IS NOT NULL OR [記録].[失格棄権] IS NOT NULL)";
  std::string orders;
  for (int m = 1; m <= 8; ++m) {
    const std::string d = std::to_string(m);
    orders += ", [エントリー].[走順" + d + "] AS [走順" + d + "]";
  }
  const std::string relay =
      track +
      ", NULL AS [ナンバー], NULL AS [競技者名], NULL AS [学年],"
      " [エントリー].[集計所属名] AS [所属], [エントリー].[都道府県] AS [都道府県],"
      " [記録].[記録] AS [記録], NULL AS [風速]" +
      tail +
      ", [記録].[総合順位] AS [総合順位], [エントリー].[集計部門] AS [集計部門],"
      " [エントリー].[チーム名] AS [リレーチーム]" +
      Members("ナンバー", false) + Members("競技者名", false) + Members("学年", false) + orders +
      ", 1 AS [リレー], 0 AS [フィールド], [実施競技].[タイム表示] AS [タイム表示], " +
      ByRound("計測単位", "計測単位") +
      ", [失棄].[失棄表示順] AS [失棄表示順]"
      " FROM [マスタ_実施競技] AS [実施競技]"
      " INNER JOIN [マスタ_トラック記録] AS [記録] ON [実施競技].[ID] = [記録].[種目ID]"
      " LEFT JOIN [マスタ_Rエントリー] AS [エントリー]" +
      slotJoin + status + " WHERE [実施競技].[種目種類] = 1 AND [記録].[レーン] IS NOT NULL";
  return individual + " UNION ALL " + field + " UNION ALL " + relay;
}

std::string GetEntrySQL() {
  const bool later = ryvale::SchemaVersion > "2006/01/26";
  auto byRound = [](const char* stem, const char* as) {
    return std::string("IIF([ラウンド] = 0, [") + stem + "0], IIF([ラウンド] = 1, [" + stem +
           "1], [" + stem + "2])) AS [" + as + "]";
  };
  const std::string eventRound = "SELECT [表示順], [部門名], [種目名], [ラウンド], " +
                                 byRound("ラウンド呼称", "ラウンド呼称") + ", " +
                                 byRound("日付", "日付");
  const std::string times =
      later ? ", " + byRound("開始時刻", "開始時刻") + ", " + byRound("招集時刻", "招集時刻")
            : ", NULL AS [開始時刻], NULL AS [招集時刻]";
  std::string noRelay = ", NULL AS [リレーチーム]";
  for (const char* stem : {"ナンバー", "競技者名", "学年"}) {
    for (int m = 1; m <= 8; ++m) {
      noRelay += std::string(", NULL AS [") + stem + std::to_string(m) + "]";
    }
  }
  const std::string individual =
      eventRound + times +
      ", [組], [レーン], [ナンバー], [競技者名], [学年], [所属], [都道府県], [集計部門]" + noRelay +
      ", 0 AS [リレー], 0 AS [フィールド]"
      " FROM [マスタ_実施競技] AS [実施競技]"
      " INNER JOIN [マスタ_エントリー] AS [エントリー] ON [実施競技].[ID] = [エントリー].[種目ID]"
      " WHERE [種目種類] = 0 AND [ラウンド] <= 2 AND [競技者名] IS NOT NULL";
  const std::string field =
      std::string(
          "SELECT [表示順], [部門名], [種目名], 2 AS [ラウンド],"
          " [ラウンド呼称2] AS [ラウンド呼称], [日付2] AS [日付]") +
      (later ? ", [開始時刻2] AS [開始時刻], [招集時刻2] AS [招集時刻]"
             : ", NULL AS [開始時刻], NULL AS [招集時刻]") +
      ", NULL AS [組], [試技順] AS [レーン], [ナンバー], [競技者名], [学年], [所属], [都道府県]" +
      (later ? ", [集計部門]" : ", NULL AS [集計部門]") + noRelay +
      ", 0 AS [リレー], 1 AS [フィールド]"
      " FROM [マスタ_実施競技] AS [実施競技]"
      " INNER JOIN [マスタ_フィールド] AS [記録] ON [実施競技].[ID] = [記録].[種目ID]"
      " WHERE [種目種類] = 2 AND [競技者名] IS NOT NULL";
  std::string members;
  for (const char* stem : {"ナンバー", "競技者名", "学年"}) {
    for (int m = 1; m <= 8; ++m) members += std::string(", [") + stem + std::to_string(m) + "]";
  }
  const std::string relay =
      eventRound + times +
      ", [組], [レーン], NULL AS [ナンバー], NULL AS [競技者名], NULL AS [学年],"
      " [集計所属名] AS [所属], [都道府県], [集計部門], [チーム名] AS [リレーチーム]" +
      members +
      ", 1 AS [リレー], 0 AS [フィールド]"
      " FROM [マスタ_実施競技] AS [実施競技]"
      " INNER JOIN [マスタ_Rエントリー] AS [エントリー] ON [実施競技].[ID] = [エントリー].[種目ID]"
      " WHERE [種目種類] = 1 AND [ラウンド] <= 2 AND [チーム名] IS NOT NULL";
  return individual + " UNION ALL " + field + " UNION ALL " + relay;
}

Writer::Writer(Database& db, Params params) : db_(db), p_(std::move(params)) {}

void Writer::Line(std::string_view text) {
  out_->append(text);
  out_->append("\r\n");
}

void Writer::SyncOwnerProgress() { ryvale::SyncOwnerProgress(own_progress_, p_.pmOwnerProgress); }

void Writer::CloseTable() {
  // A table is closed once: a column break before a page break must not close it twice.
  if (table_open_) Line("</table>");
  table_open_ = false;
}

void Writer::KaiPage(const std::string& title, int64_t column) {
  ryvale::TracedVoid("Frm6110.KaiPage", [&] {
    if (column % 2 == 1) {
      CloseTable();
      Line(kColumnBreak);
    } else {
      if (page_open_) {
        CloseTable();
        Line("</div>");
        Line(kSectionBreak);
        Line(kPageBreak);
      }
      Line("<div class=Header3New>");
      Line("<p class=clsShmk>" + Mod6000::HtmlText(title) + "</p>");
      Line("<p class=clsRecord>競技会名：" + Mod6000::HtmlText(meet_) + "</p>");
      Line("<p class=clsRecord>期　　日：" + Mod6000::HtmlText(date_) + "</p>");
      Line("<p class=clsRecord>競技場名：" + Mod6000::HtmlText(stadium_) + "</p>");
      Line("</div>");
      Line(kSectionBreak);
      Line("<div class=Detail3New>");
    }
    Line("<p class=clsMiniLine><o:p></o:p></p>");
    Line(
        "<table border=0 cellspacing=0 cellpadding=0 style='border-collapse:collapse; "
        "mso-padding-alt:0mm 0mm 0mm 0mm'>");
    table_open_ = true;
  });
}

void Writer::AffiliationChange(const std::string& rawTeam) {
  const std::string team = ryvale::widthkana::ToWide(Trim(rawTeam));
  if (team == prev_team_) return;
  if (column_ % 2 == 1) {
    CloseTable();
    Line(kColumnBreak);
  }
  KaiPage(team, 0);
  vertical_ = kAfterHead;
  column_ = 1;
  prev_team_ = team;
  team_ = team;
  page_open_ = true;
  prev_heading_.clear();
}

bool Writer::BreakCheck(int h) {
  if (vertical_ + h <= kCapacity) return false;
  KaiPage(team_, column_);
  vertical_ = kAfterHead;
  ++column_;
  first_row_ = true;
  return true;
}

void Writer::EndRow() {
  first_row_ = false;
  ++progress_;
  own_progress_.SetProgressValue(static_cast<int>(std::min<int64_t>(progress_, INT32_MAX)));
  SyncOwnerProgress();
}

void Writer::Frame() {
  date_ = Mod0140::Get_Property(db_, "期日2").empty()
              ? Mod0140::Get_Property(db_, "期日1")
              : Mod0140::Get_Property(db_, "期日1") + " - " + Mod0140::Get_Property(db_, "期日2");
  meet_ = Mod0140::Get_Property(db_, "競技会名");
  stadium_ = Mod0140::Get_Property(db_, "競技場名");
  progress_ = vertical_ = column_ = 0;
  page_open_ = table_open_ = first_row_ = false;
  prev_team_ = " ";
  prev_heading_.clear();
  Line(Frm6100::kBodyLine);
}

bool Writer::OutResult(const std::vector<std::string>& filter, std::string& body) {
  out_ = &body;
  return ryvale::Traced("Frm6110.OutResult", false, [&] {
    Mod0190::ReNewEntryRank(db_);
    const std::string condition = TeamCondition(filter, "所属", " WHERE [所属] IS NOT NULL");
    auto bindFilter = [&](Statement& st) {
      for (size_t i = 0; i < filter.size(); ++i) st.Bind(static_cast<int>(i) + 1, filter[i]);
    };
    {
      Statement c = db_.Prepare("SELECT COUNT(*) FROM (" + GetResultSQL() + ")" + condition);
      bindFilter(c);
      const int64_t n = c.Step() ? c.Int64(0) : 0;
      if (n > 0) own_progress_.SetMax(static_cast<int>(std::min<int64_t>(n, INT32_MAX)));
    }
    Statement rows =
        db_.Prepare("SELECT * FROM (" + GetResultSQL() + ")" + condition +
                    (p_.pmbytNoDNS == 1 ? " AND ([失棄表示順] IS NULL OR [失棄表示順] < 4)" : "") +
                    " ORDER BY [所属] COLLATE JET, [表示順], " + Mod0200::GroupKey() +
                    ", [ラウンド],"
                    " [失棄表示順], [総合順位], [着順], [リレーチーム] COLLATE JET");
    bindFilter(rows);
    Frame();
    const int cTeam = rows.ColumnIndex("所属"), cDivision = rows.ColumnIndex("部門名"),
              cEvent = rows.ColumnIndex("種目名"), cGroup = rows.ColumnIndex("集計部門"),
              cRound = rows.ColumnIndex("ラウンド呼称"), cDate = rows.ColumnIndex("日付"),
              cName = rows.ColumnIndex("競技者名"), cHeat = rows.ColumnIndex("組"),
              cPlace = rows.ColumnIndex("着順"), cRank = rows.ColumnIndex("総合順位"),
              cField = rows.ColumnIndex("フィールド"), cMark = rows.ColumnIndex("記録"),
              cDisplay = rows.ColumnIndex("タイム表示"), cUnit = rows.ColumnIndex("計測単位"),
              cWind = rows.ColumnIndex("風速"), cStatus = rows.ColumnIndex("失格棄権"),
              cRemark = rows.ColumnIndex("備考"), cGrade = rows.ColumnIndex("学年"),
              cRelayTeam = rows.ColumnIndex("リレーチーム");
    while (rows.Step()) {
      AffiliationChange(rows.Text(cTeam));
      std::string heading = rows.Text(cDivision) + " " + rows.Text(cEvent);
      if (const std::string group = rows.Text(cGroup); !group.empty()) heading += "(" + group + ")";
      heading += " " + rows.Text(cRound) + " " + rows.Text(cDate);
      heading = Fit(Trim(heading), 11, 84);
      const std::string name = rows.Text(cName);
      if (heading != prev_heading_) {
        BreakCheck(name.empty() ? 50 : 28);
        vertical_ += 14;
        Line("<tr><td colspan=10 style='width:72.0mm'><p class=clsKumi>" + heading +
             "</p></td></tr>");
        prev_heading_ = heading;
        first_row_ = true;
      }
      const int display = static_cast<int>(rows.OptInt64(cDisplay).value_or(0));
      // Road events show no heat; field rows have none.
      const std::string heatLabel =
          display == 3 ? std::string()
                       : Mod6000::FitWidthSpan(rows.IsNull(cHeat) ? "" : rows.Text(cHeat) + "組-",
                                               11, 12, 0);
      // A row with a status has no place, whatever its place columns hold.
      const std::string place =
          Fit(ryvale::ShownPlace(rows.Text(cPlace), rows.Text(cStatus)), 11, 4);
      const std::string rank =
          Fit("(" + ryvale::ShownPlace(rows.Text(cRank), rows.Text(cStatus)) + ")", 11, 8);
      std::string record =
          rows.OptInt64(cField).value_or(0) != 0
              ? Mod0000::FormatFieldMark(rows.OptInt64(cMark), display)
              : Mod0000::FormatTimeJp(rows.OptInt64(cMark), display,
                                      static_cast<int>(rows.OptInt64(cUnit).value_or(0)));
      record += WindM(rows.OptInt64(cWind)) + Mod0000::StatusDisplayText(rows.Text(cStatus)) +
                Trim(rows.Text(cRemark));
      const bool individual = !name.empty();
      const std::string recordText = Mod6000::SpacesToNbsp(Fit(record, 11, 32));
      const int height = individual ? 14 : 36;
      BreakCheck(height);
      vertical_ += height;
      const bool w = first_row_;
      Line(std::string("<tr>") +
           (w ? "<td nowrap style='width:4.0mm'><p class=clsName><o:p></o:p></p></td>"
              : "<td nowrap><p class=clsName><o:p></o:p></p></td>"));
      const std::string heatCell =
          std::string(w ? "<td nowrap colspan=2 style='width:12.0mm'>" : "<td nowrap colspan=2>") +
          "<p class=clsLane>" + heatLabel + "</p></td>";
      const std::string placeCell =
          std::string(w ? "<td nowrap style='width:4.0mm'>" : "<td nowrap>") + "<p class=clsLane>" +
          place + "</p></td>";
      const std::string rankCell =
          std::string(w ? "<td nowrap colspan=2 style='width:8.0mm'>" : "<td nowrap colspan=2>") +
          "<p class=clsName>" + rank + "</p></td>";
      if (individual) {
        Line(std::string(w ? "<td nowrap colspan=2 style='width:20.0mm'>"
                           : "<td nowrap colspan=2>") +
             "<p class=clsName>" + Fit(Mod0000::AlignName(name, 10), 11, 20) + "</p></td>" +
             (w ? "<td nowrap style='width:4.0mm'>" : "<td nowrap>") + "<p class=clsGrade>" +
             Fit(rows.Text(cGrade), 11, 4) + "</p></td>" + heatCell + placeCell + rankCell +
             (w ? "<td nowrap style='width:32.0mm'>" : "<td nowrap>") + "<p class=clsRecord>" +
             recordText + "</p></td></tr>");
      } else {
        Mod0160::Set_OrderTbl(rows);
        Line(std::string(w ? "<td nowrap colspan=3 style='width:24.0mm'>"
                           : "<td nowrap colspan=3>") +
             "<p class=clsName>" + Fit(Mod0000::AlignName(rows.Text(cRelayTeam), 10), 11, 24) +
             "</p></td>" + heatCell + placeCell + rankCell +
             (w ? "<td nowrap style='width:24.0mm'>" : "<td nowrap>") + "<p class=clsRecord>" +
             recordText + "</p></td></tr>");
        auto runner = [&](int order, std::string& runnerName, std::string& runnerGrade) {
          const int m = Mod0160::Get_MemberIdx(order);
          runnerName = runnerGrade = kEmpty;
          if (m >= 1) {
            runnerName =
                Fit(Mod0000::AlignName(rows.Text("競技者名" + std::to_string(m)), 10), 9, 16);
            runnerGrade = Fit(rows.Text("学年" + std::to_string(m)), 9, 4);
          }
        };
        for (int pair = 0; pair < 2; ++pair) {
          const bool wide = w && pair == 0;
          std::string n1, g1, n2, g2;
          runner(pair * 2 + 1, n1, g1);
          Line(std::string("<tr>") +
               (wide ? "<td nowrap colspan=2 style='width:8.0mm'>" : "<td nowrap colspan=2>") +
               "<p class=clsOrderName><o:p></o:p></p></td>" +
               (wide ? "<td nowrap style='width:16.0mm'>" : "<td nowrap>") +
               "<p class=clsOrderName>" + n1 + "</p></td>" +
               (wide ? "<td nowrap style='width:4.0mm'>" : "<td nowrap>") +
               "<p class=clsOrderGrade>" + g1 + "</p></td>" +
               (wide ? "<td nowrap style='width:4.0mm'>" : "<td nowrap>") +
               "<p class=clsOrderName>-</p></td>");
          runner(pair * 2 + 2, n2, g2);
          Line(std::string(wide ? "<td nowrap colspan=3 style='width:16.0mm'>"
                                : "<td nowrap colspan=3>") +
               "<p class=clsOrderName>" + n2 + "</p></td>" +
               (wide ? "<td nowrap style='width:4.0mm'>" : "<td nowrap>") +
               "<p class=clsOrderGrade>" + g2 +
               "</p></td><td nowrap><p class=clsOrderGrade><o:p></o:p></p></td></tr>");
        }
      }
      EndRow();
    }
    if (column_ != 0) {
      CloseTable();
      Line("</div>");
    }
    Line("</body>");
    return true;
  });
}

bool Writer::OutEntry(const std::vector<std::string>& filter, std::string& body) {
  out_ = &body;
  return ryvale::Traced("Frm6110.OutEntry", false, [&] {
    Mod0190::ReNewEntryRank(db_);
    auto bindFilter = [&](Statement& st) {
      for (size_t i = 0; i < filter.size(); ++i) st.Bind(static_cast<int>(i) + 1, filter[i]);
    };
    {
      int64_t n = 0;
      const std::string individualCount =
          "SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [ラウンド] <= 2 AND [競技者名] IS NOT "
          "NULL";
      const std::string fieldCount =
          "SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [競技者名] IS NOT NULL";
      const std::string relayCount =
          "SELECT COUNT(*) FROM [マスタ_Rエントリー] WHERE [ラウンド] <= 2 AND [チーム名] IS NOT "
          "NULL";
      std::string in;
      if (!filter.empty()) {
        for (size_t i = 0; i < filter.size(); ++i) in += i ? ",?" : "?";
      }
      for (const auto& [sql, column] :
           {std::pair{individualCount, "所属"}, {fieldCount, "所属"}, {relayCount, "集計所属名"}}) {
        Statement c = db_.Prepare(
            sql + (filter.empty() ? "" : std::string(" AND [") + column + "] IN (" + in + ")"));
        bindFilter(c);
        if (c.Step()) n += c.Int64(0);
      }
      if (n > 0) own_progress_.SetMax(static_cast<int>(std::min<int64_t>(n, INT32_MAX)));
    }
    Statement rows =
        db_.Prepare("SELECT * FROM (" + GetEntrySQL() + ")" + TeamCondition(filter, "所属", "") +
                    " ORDER BY [所属] COLLATE JET, [表示順], [ラウンド], [組], [レーン]");
    bindFilter(rows);
    Frame();
    const std::string writeIn = Mod6000::SpacesToNbsp("(   )         ");
    while (rows.Step()) {
      AffiliationChange(rows.Text("所属"));
      const std::string heading = Trim(rows.Text("部門名") + " " + rows.Text("種目名") + " " +
                                       rows.Text("ラウンド呼称") + " " + rows.Text("日付"));
      const std::string name = rows.Text("競技者名");
      const bool individual = !name.empty();
      std::vector<int> runners;
      if (!individual) {
        for (int m = 1; m <= 8; ++m) {
          if (!rows.Text("競技者名" + std::to_string(m)).empty()) runners.push_back(m);
        }
      }
      const int count = static_cast<int>(runners.size());
      if (heading != prev_heading_) {
        BreakCheck(individual ? 42 : 14 * (count + 3));
        vertical_ += 28;
        Line("<tr><td colspan=9 style='width:84.0mm'><p class=clsKumi>" + Fit(heading, 11, 84) +
             "</p></td></tr>");
        const std::string times = "招集完了:" + RightChars("     " + rows.Text("招集時刻"), 5) +
                                  "、競技開始:" + RightChars("     " + rows.Text("開始時刻"), 5);
        Line(
            "<tr><td nowrap style='width:4.0mm'><p class=clsName><o:p></o:p></p></td>"
            "<td colspan=8 style='width:80.0mm'><p class=clsKumi>" +
            Mod6000::SpacesToNbsp(Mod6000::HtmlText(times)) + "</p></td></tr>");
        prev_heading_ = heading;
        first_row_ = true;
      }
      const bool field = rows.Int64("フィールド") != 0;
      const std::string heat = rows.IsNull("組") ? "" : RightIn(rows.Text("組"), 2) + "組-";
      const std::string lane = field ? "試技順" + RightIn(rows.Text("レーン"), 2)
                                     : RightIn(rows.Text("レーン"), 2) + "ﾚｰﾝ";
      const int height = individual ? 14 : 14 * (count + 1);
      BreakCheck(height);
      vertical_ += height;
      const bool w = first_row_;
      const std::string heatLane =
          std::string(w ? "<td nowrap colspan=2 style='width:20.0mm'>" : "<td nowrap colspan=2>") +
          "<p class=clsLane>" + Fit(heat + lane, 11, 20) + "</p></td>";
      const std::string writeInCell =
          std::string(w ? "<td nowrap style='width:28.0mm'>" : "<td nowrap>") +
          "<p class=clsKinyu>" + writeIn + "</p></td>";
      const std::string gradeOpen = w ? "<td nowrap style='width:4.0mm'>" : "<td nowrap>";
      auto bibCell = [&](const std::string& column) {
        const std::optional<int64_t> bib = rows.OptInt64(column);
        return std::string(w ? "<td nowrap colspan=2 style='width:8.0mm'>"
                             : "<td nowrap colspan=2>") +
               "<p class=clsNumber>" +
               Fit(bib ? std::to_string(std::llabs(*bib)) : std::string(), 11, 8) + "</p></td>";
      };
      auto nameCell = [&](const std::string& text) {
        return std::string(w ? "<td nowrap colspan=2 style='width:20.0mm'>"
                             : "<td nowrap colspan=2>") +
               "<p class=clsName>" + Fit(Mod0000::AlignName(text, 10), 11, 20) + "</p></td>";
      };
      Line(std::string("<tr>") +
           (w ? "<td nowrap style='width:4.0mm'><p class=clsName><o:p></o:p></p></td>"
              : "<td nowrap><p class=clsName><o:p></o:p></p></td>"));
      if (individual) {
        Line(bibCell("ナンバー") + nameCell(name) + gradeOpen + "<p class=clsGrade>" +
             Fit(rows.Text("学年"), 11, 4) + "</p></td>" + heatLane + writeInCell + "</tr>");
      } else {
        Line(std::string(w ? "<td nowrap colspan=4 style='width:28.0mm'>"
                           : "<td nowrap colspan=4>") +
             "<p class=clsName>" + Fit(Mod0000::AlignName(rows.Text("リレーチーム"), 10), 11, 28) +
             "</p></td>" + gradeOpen + "<p class=clsGrade><o:p></o:p></p></td>" + heatLane +
             writeInCell + "</tr>");
        for (int m : runners) {
          const std::string d = std::to_string(m);
          Line(std::string("<tr>") +
               (w ? "<td nowrap colspan=2 style='width:8.0mm'>" : "<td nowrap colspan=2>") +
               "<p class=clsLane><o:p></o:p></p></td>" + bibCell("ナンバー" + d) +
               nameCell(rows.Text("競技者名" + d)) + gradeOpen + "<p class=clsGrade>" +
               Fit(rows.Text("学年" + d), 11, 4) + "</p></td></tr>");
        }
      }
      EndRow();
    }
    if (column_ != 0) {
      CloseTable();
      Line("</div>");
    }
    Line("</body>");
    return true;
  });
}

RunOutcome Writer::Timer1_Timer() {
  RunOutcome outcome;
  ryvale::TraceScope trace("Frm6110.Timer1_Timer");
  own_progress_.SetMsg("出力しています...");
  own_progress_.SetFileName(p_.pmstrFileName);
  own_progress_.Refresh();
  SyncOwnerProgress();
  const std::vector<std::string> filter = TeamFilter(p_.selectedTeams);
  if (p_.pmintKbn != kResults && p_.pmintKbn != kEntries) return outcome;
  fs::path work;
  std::error_code ec;
  try {
    ryvale::Step([&] { work = Mod0000::NewTempFileName("HTM"); });
  } catch (const ryvale::LeaveProcedure&) {
  }
  if (work.empty()) return outcome;
  // A head that cannot be copied ends the job: nothing is written and nothing converted.
  if (Mod0000::CopyFileChecked(Mod6000::HeadTemplatePath(), work) != 0) {
    fs::remove(work, ec);
    return outcome;
  }
  std::string body;
  const bool written = p_.pmintKbn == kResults ? OutResult(filter, body) : OutEntry(filter, body);
  bool appended = false;
  if (written) {
    try {
      appended = ryvale::Step([&] {
        std::string bytes;
        bytes.reserve(body.size());
        Mod6000::AppendShiftJis(bytes, body);
        std::ofstream file(work, std::ios::binary | std::ios::app);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        if (!file) {
          throw ryvale::Error(ryvale::errnum::kPathNotFound,
                              "作業用ファイルを書けません: " + work.string());
        }
      });
    } catch (const ryvale::LeaveProcedure&) {
    }
  }
  if (!appended) {
    fs::remove(work, ec);
    return outcome;
  }
  Mod6000::WordJob job;
  job.workFile = work;
  job.fileName = p_.pmstrFileName;
  job.afterAction = p_.pmintAfterAction;
  job.copies = p_.pmintBusu;
  job.title = "所属別競技結果";
  job.pageStart = -1;
  job.printer = p_.printer;
  job.waiting = p_.waiting;
  const ryvale::office::ActionResult act =
      Mod6000::ExecWord(p_.pmOwnerProgress ? p_.pmOwnerProgress : &own_progress_, job);
  // A No to the replace question: the status line alone tells it (see Frm6100).
  outcome.converted = !act.stopped;
  outcome.after_action_ok = act.ok || act.stopped;
  if (!act.stopped) outcome.message = act.message;
  fs::remove(work, ec);
  own_progress_.SetMsg(act.ok ? std::string("処理が終了しました")
                              : act.message.substr(0, act.message.find('\n')));
  own_progress_.Refresh();
  SyncOwnerProgress();
  return outcome;
}

}  // namespace Frm6110
