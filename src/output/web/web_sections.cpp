// The results, overall ranking, start-list and prefecture-meet sections of the web pages.

#include <optional>
#include <string>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/named_queries.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "output/web/html_text.h"
#include "output/web/web_support.h"
#include "output/web/web_writer.h"
#include "ranking/field_ranking.h"
#include "ranking/overall_ranking.h"

using ryvale::Statement;
using ryvale::web::Cell;
using ryvale::web::HtmlText;
using ryvale::web::kBackLink;
using ryvale::web::kNoDivision;
using ryvale::web::OrNbsp;
using ryvale::web::TeamCell;
using ryvale::web::TrackCols;
using ryvale::web::TrackPlaceCell;
using ryvale::web::TrackResultCell;
using ryvale::web::Trim;

namespace Frm6120 {

namespace {

// The columns of a competitor in a row of results or entries.
struct PersonCols {
  explicit PersonCols(const Statement& st)
      : name(st.ColumnIndex("競技者名")),
        grade(st.ColumnIndex("学年")),
        team(st.ColumnIndex("所属")),
        ken(st.ColumnIndex("都道府県")) {}
  int name, grade, team, ken;
  std::string Name(const Statement& st) const { return ryvale::web::NameCell(st, name); }
  std::string Grade(const Statement& st) const { return Cell(st, grade); }
  std::string Team(const Statement& st) const { return TeamCell(st, team, ken); }
};

std::string Row(std::initializer_list<std::string> cells, const char* open = "<tr>") {
  std::string line = open;
  for (const std::string& c : cells) line += "<td>" + c + "</td>";
  return line + "</tr>";
}

}  // namespace

void Writer::OutRec1() {
  ryvale::TracedVoid("Frm6120.OutRec1", [&] {
    const bool track = mintEventKind == 0;
    const bool byDivision = ryvale::SchemaVersion >= "2007/01/02";
    std::optional<Statement> rows;
    std::map<int64_t, std::optional<int64_t>> winds;
    double expected = 0;
    if (track) {
      RankRound(mlngEventID, mintRound);
      rows.emplace(db_.Prepare(
          ryvale::web::IndividualResultColumns() + Mod0200::QuerySql("トラック記録抽出個人") +
          ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [マスタ外] IS NOT NULL" +
          (p_.pmbytDistOpen == 0 ? " ORDER BY [組],[着順補正],[総合順補正],[画面表示順]"
                                 : " ORDER BY [組],[総合順補正],[画面表示順]")));
      rows->BindAll(mlngEventID, mintRound);
      expected = static_cast<double>(mintHeats[mintRound]) * mintLanes[mintRound];
      winds = HeatWinds(mlngEventID, mintRound);
    } else {
      RankFieldEvent(mlngEventID);
      const std::string records = "SELECT * FROM (" + Mod0200::QuerySql("フィールド記録") + ")";
      {
        Statement last = db_.Prepare(records + " WHERE [種目ID] = ? ORDER BY [試技順] DESC");
        last.BindAll(mlngEventID);
        if (last.Step()) expected = static_cast<double>(last.OptInt64("試技順").value_or(0));
      }
      rows.emplace(db_.Prepare(
          records + " WHERE [種目ID] = ?" +
          (byDivision ? " ORDER BY " + Mod0200::GroupKey() + ", [順位補正], [記録] DESC, [試技順]"
                      : " ORDER BY [順位補正], [記録] DESC, [試技順]")));
      rows->BindAll(mlngEventID);
    }
    Statement& st = *rows;
    const PersonCols person(st);
    const TrackCols tc = TrackCols::Of(st);
    const ryvale::web::FieldCols fc = ryvale::web::FieldCols::Of(st);
    const int divisionCol = st.ColumnIndex("集計部門");

    bool opened = false;
    int64_t openHeat = 0;
    std::string openDivision = kNoDivision;
    int64_t read = 0;
    while (st.Step()) {
      const int64_t heat = track ? st.OptInt64(tc.heat).value_or(0) : 1;
      const std::string division = !track && byDivision ? st.Text(divisionCol) : std::string();
      if (!opened || heat != openHeat || division != openDivision) {
        Line(opened ? "</table>" : "<H2>" + mstrCaption + "</H2>");
        opened = true;
        std::string label;
        if (track && mintHeats[mintRound] > 1) label += "【" + std::to_string(heat) + "組】";
        if (!division.empty()) label += "【" + HtmlText(division) + "】";
        if (track && mblnWind) {
          // A heat without a wind row shows no wind.
          auto w = winds.find(heat);
          if (w != winds.end() && w->second) {
            label += "(" + ryvale::web::WindText(*w->second) + "ｍ)";
          }
        }
        if (!label.empty()) Line(label + "<br>");
        Line("<table border=1>");
        Line(ryvale::web::kResultCols);
        openHeat = heat;
        openDivision = division;
      }
      std::string result, place;
      if (track) {
        result = TrackResultCell(st, tc, mintTimeDisplay, mintUnit, mblnPassDisp);
        place = TrackPlaceCell(st, tc, p_.pmbytDistOpen);
      } else {
        result = ryvale::web::FieldResultCell(st, fc, mblnWind, mintTimeDisplay);
        place = ryvale::web::FieldPlaceCell(st, fc);
      }
      const std::string name = person.Name(st);
      if (!name.empty()) {
        Line(Row({OrNbsp(place), OrNbsp(result), name, OrNbsp(person.Grade(st)),
                  OrNbsp(person.Team(st))}));
      }
      ++read;
      RowProgress(expected > 0 ? read / expected : 0);
    }
    if (opened) {
      Line("</table>");
      Line(kBackLink);
    }
  });
}

void Writer::OutRec2() {
  ryvale::TracedVoid("Frm6120.OutRec2", [&] {
    RankRound(mlngEventID, mintRound);
    Statement st = db_.Prepare(
        ryvale::web::RelayResultColumns() + Mod0200::QuerySql("トラック記録抽出リレー") +
        ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [チーム名] IS NOT NULL" +
        (p_.pmbytDistOpen == 0 ? " ORDER BY [組],[着順補正],[総合順補正],[画面表示順]"
                               : " ORDER BY [組],[総合順補正],[画面表示順]"));
    st.BindAll(mlngEventID, mintRound);
    const double expected = static_cast<double>(mintHeats[mintRound]) * mintLanes[mintRound];
    const TrackCols tc = TrackCols::Of(st);
    const int teamCol = st.ColumnIndex("チーム名");
    const int kenCol = st.ColumnIndex("都道府県");
    const int name1 = st.ColumnIndex("競技者名1");
    const int grade1 = st.ColumnIndex("学年1");
    bool opened = false;
    int64_t openHeat = 0;
    int64_t read = 0;
    while (st.Step()) {
      const int64_t heat = st.OptInt64(tc.heat).value_or(0);
      if (!opened || heat != openHeat) {
        Line(opened ? "</table>" : "<H2>" + mstrCaption + "</H2>");
        opened = true;
        if (mintHeats[mintRound] > 1) Line("【" + std::to_string(heat) + "組】<br>");
        Line("<table border=1>");
        Line(
            "<col align=center width=30><col width=80><col width=150><col width=120>"
            "<col width=120><col width=120><col width=120>");
        openHeat = heat;
      }
      const std::string result = TrackResultCell(st, tc, mintTimeDisplay, mintUnit, mblnPassDisp);
      const std::string place = TrackPlaceCell(st, tc, p_.pmbytDistOpen);
      Line("<tr><td>" + OrNbsp(place) + "</td><td>" + OrNbsp(result) + "</td><td>" +
           OrNbsp(TeamCell(st, teamCol, kenCol)) + "</td>" +
           ryvale::web::LegCells(st, name1, grade1) + "</tr>");
      ++read;
      RowProgress(expected > 0 ? read / expected : 0);
    }
    if (opened) {
      Line("</table>");
      Line(kBackLink);
    }
  });
}

void Writer::OutRec3() {
  ryvale::TracedVoid("Frm6120.OutRec3", [&] {
    const bool individual = mintEventKind == 0;
    RankRound(mlngEventID, mintRound);
    const std::string from =
        Mod0200::QuerySql(individual ? "トラック記録抽出個人" : "トラック記録抽出リレー") +
        ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [総合順位] <= ?"
        // A row with a status has no place, whatever its rank column holds.
        " AND IFNULL([失格棄権], '') = ''";
    int64_t count = 0;
    {
      Statement c = db_.Prepare("SELECT COUNT(*) FROM (" + from);
      c.BindAll(mlngEventID, mintRound, mintKenCount);
      if (c.Step()) count = c.Int64(0);
    }
    Statement st = db_.Prepare(
        (individual ? ryvale::web::IndividualResultColumns() : ryvale::web::RelayResultColumns()) +
        from + " ORDER BY " + Mod0200::GroupKey() + ",[総合順位]");
    st.BindAll(mlngEventID, mintRound, mintKenCount);
    const std::map<int64_t, std::optional<int64_t>> winds =
        individual && mblnWind ? HeatWinds(mlngEventID, mintRound)
                               : std::map<int64_t, std::optional<int64_t>>();
    const TrackCols tc = TrackCols::Of(st);
    const PersonCols person(st);
    const int divisionCol = st.ColumnIndex("集計部門");
    const int rankCol = st.ColumnIndex("総合順位");
    const int teamCol = st.ColumnIndex("チーム名");
    int group = 1;
    int openGroup = 0;
    std::string previous;
    int64_t read = 0;
    while (st.Step()) {
      const std::string division = st.Text(divisionCol);
      if (division != previous) {
        ++group;
        previous = division;
      }
      if (openGroup != group) {
        Line(openGroup == 0 ? "<H2>" + mstrCaption + "</H2>" : "</table>");
        openGroup = group;
        if (!division.empty()) Line("【" + HtmlText(division) + "】<br>");
        Line("<table border=1>");
        Line(individual ? ryvale::web::kResultCols
                        : "<col align=center width=30><col width=80><col width=150>");
      }
      std::string result = Mod0000::FormatTime(st.OptInt64(tc.time), mintTimeDisplay, mintUnit);
      if (individual && mblnWind) {
        auto w = winds.find(st.OptInt64(tc.heat).value_or(0));
        if (w != winds.end() && w->second) result += "(" + ryvale::web::WindText(*w->second) + ")";
      }
      result = Trim(HtmlText(result));
      ryvale::web::AppendStatusRemark(result, st, tc.status, tc.remark);
      const std::string rank = Cell(st, rankCol);
      if (individual) {
        Line(Row({OrNbsp(rank), OrNbsp(result), OrNbsp(person.Name(st)), OrNbsp(person.Grade(st)),
                  OrNbsp(person.Team(st))}));
      } else {
        // The prefecture as stored, after "･", when it is more than blanks.
        std::string team = Trim(st.Text(teamCol));
        const std::string ken = st.Text(person.ken);
        if (!Trim(ken).empty()) team += "･" + ken;
        Line(Row({OrNbsp(rank), OrNbsp(result), OrNbsp(HtmlText(team))}));
      }
      ++read;
      RowProgress(count > 0 ? static_cast<double>(read) / count : 0);
    }
    if (openGroup != 0) {
      Line("</table>");
      Line(kBackLink);
    }
  });
}

void Writer::OutPrg1() {
  ryvale::TracedVoid("Frm6120.OutPrg1", [&] {
    const bool track = mintEventKind == 0;
    double total = 0;
    std::optional<Statement> rows;
    if (track) {
      rows.emplace(
          db_.Prepare("SELECT * FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = ?"
                      " ORDER BY [組],[レーン]"));
      rows->BindAll(mlngEventID, mintRound);
      total = static_cast<double>(mintLanes[mintRound]) * mintHeats[mintRound];
    } else {
      {
        Statement last = db_.Prepare(
            "SELECT [試技順] FROM [マスタ_フィールド] WHERE [種目ID] = ? ORDER BY [試技順] DESC");
        last.BindAll(mlngEventID);
        if (last.Step()) total = static_cast<double>(last.OptInt64(0).value_or(0));
      }
      rows.emplace(
          db_.Prepare("SELECT * FROM [マスタ_フィールド] WHERE [種目ID] = ? ORDER BY [試技順]"));
      rows->BindAll(mlngEventID);
    }
    Statement& st = *rows;
    const PersonCols person(st);
    const int heatCol = st.ColumnIndex("組");
    const int posCol = st.ColumnIndex(track ? "レーン" : "試技順");
    const int bibCol = st.ColumnIndex("ナンバー");
    bool opened = false;
    int64_t current = 0;
    int64_t done = 0;
    while (st.Step()) {
      const int64_t heat = track ? st.OptInt64(heatCol).value_or(0) : 1;
      if (!opened || heat != current) {
        Line(opened ? "</table>" : "<H2>" + mstrCaption + "</H2>");
        opened = true;
        if (mintHeats[mintRound] > 1 && track) Line("【" + std::to_string(heat) + "組】<br>");
        Line("<table border=1>");
        Line(ryvale::web::kEntryCols);
        current = heat;
      }
      Line(Row({OrNbsp(Cell(st, posCol)), OrNbsp(Cell(st, bibCol)), OrNbsp(person.Name(st)),
                OrNbsp(person.Grade(st)), OrNbsp(person.Team(st))}));
      ++done;
      RowProgress(total > 0 ? done / total : 0);
    }
    if (opened) {
      Line("</table>");
      Line(kBackLink);
    }
  });
}

void Writer::OutPrg2() {
  ryvale::TracedVoid("Frm6120.OutPrg2", [&] {
    int runners = 6;
    {
      Statement any = db_.Prepare(
          "SELECT 1 FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ?"
          " AND ([競技者名7] IS NOT NULL OR [競技者名8] IS NOT NULL)");
      any.BindAll(mlngEventID, mintRound);
      if (any.Step()) runners = 8;
    }
    Statement st = db_.Prepare(
        "SELECT * FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ?"
        " ORDER BY [組],[レーン]");
    st.BindAll(mlngEventID, mintRound);
    const double total = static_cast<double>(mintLanes[mintRound]) * mintHeats[mintRound];
    const int heatCol = st.ColumnIndex("組");
    const int laneCol = st.ColumnIndex("レーン");
    const int teamCol = st.ColumnIndex("チーム名");
    const int kenCol = st.ColumnIndex("都道府県");
    std::string cols = "<col align=center width=30><col width=150>";
    for (int n = 0; n < runners; ++n) cols += "<col width=100>";
    bool opened = false;
    int64_t current = 0;
    int64_t done = 0;
    while (st.Step()) {
      const int64_t heat = st.OptInt64(heatCol).value_or(0);
      if (!opened || heat != current) {
        Line(opened ? "</table>" : "<H2>" + mstrCaption + "</H2>");
        opened = true;
        if (mintHeats[mintRound] > 1) Line("【" + std::to_string(heat) + "組】<br>");
        Line("<table border=1>");
        Line(cols);
        current = heat;
      }
      std::string line = "<tr><td>" + OrNbsp(Cell(st, laneCol)) + "</td><td>" +
                         OrNbsp(TeamCell(st, teamCol, kenCol)) + "</td>";
      for (int n = 1; n <= runners; ++n) {
        const std::string d = std::to_string(n);
        line += "<td>" +
                OrNbsp(HtmlText(Mod0000::SqueezeSpaces(st.Text("競技者名" + d)) +
                                st.Text("学年" + d))) +
                "</td>";
      }
      Line(line + "</tr>");
      ++done;
      RowProgress(total > 0 ? done / total : 0);
    }
    if (opened) {
      Line("</table>");
      Line(kBackLink);
    }
  });
}

void Writer::OutPrg6() {
  ryvale::TracedVoid("Frm6120.OutPrg6", [&] {
    const bool individual = mintEventKind == 0;
    const std::string where = individual
                                  ? " FROM [マスタ_エントリー] WHERE [競技者名] IS NOT NULL"
                                  : " FROM [マスタ_Rエントリー] WHERE [チーム名] IS NOT NULL";
    const std::string tail = " AND [種目ID] = ? AND [ラウンド] = 9";
    int64_t count = 0;
    {
      Statement c = db_.Prepare("SELECT COUNT(*)" + where + tail);
      c.BindAll(mlngEventID);
      if (c.Step()) count = c.Int64(0);
    }
    if (count == 0) return;
    // Ranked rows first, by rank; the unranked after them; each by lane.
    Statement st =
        db_.Prepare("SELECT *" + where + tail + " ORDER BY ([順位] IS NULL), [順位], [レーン]");
    st.BindAll(mlngEventID);
    if (!mstrTitleLine.empty()) Line(mstrTitleLine);
    Line("【" + HtmlText(mstrKenWord) + "】<br>");
    Line("<table border=1>");
    Line(individual ? "<col align=center width=30><col width=150><col align=center width=30>"
                      "<col width=150>"
                    : "<col align=center width=30><col width=150>");
    const PersonCols person(st);
    const int rankCol = st.ColumnIndex("順位");
    const int teamCol = st.ColumnIndex("チーム名");
    int64_t done = 0;
    while (st.Step()) {
      if (individual) {
        Line(Row({OrNbsp(Cell(st, rankCol)), OrNbsp(person.Name(st)), OrNbsp(person.Grade(st)),
                  OrNbsp(person.Team(st))}));
      } else {
        Line(Row({OrNbsp(Cell(st, rankCol)), OrNbsp(TeamCell(st, teamCol, person.ken))}));
      }
      ++done;
      RowProgress(static_cast<double>(done) / count);
    }
    Line("</table>");
  });
}

}  // namespace Frm6120
