// The track results of the .doc writer: individual results by heat (Frm6100.OutRec1), relay
// results (Frm6100.OutRec2) and the overall ranking across heats (Frm6100.OutRec3).

#include <cmath>
#include <cstdlib>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/named_queries.h"
#include "core/relay_order.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "office/word_html.h"
#include "output/word_programme.h"
#include "ranking/overall_ranking.h"

using ryvale::Statement;

namespace Frm6100 {

namespace {

std::string Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

int RoundDiv(double a, int b) { return static_cast<int>(static_cast<long>(std::nearbyint(a)) / b); }

std::string AbsBib(const std::optional<int64_t>& bib) {
  return bib ? std::to_string(std::llabs(*bib)) : std::string();
}

// Tenths of m/s with one decimal: "+1.2", "-0.5", "0.0".
std::string Wind(int64_t v) {
  const std::string digits =
      std::to_string(std::llabs(v) / 10) + "." + std::to_string(std::llabs(v) % 10);
  return v > 0 ? "+" + digits : v < 0 ? "-" + digits : "0.0";
}

// The same behind one blank and its sign, 0 behind two: " +1.2", " -0.3", "  0.0".
std::string SpacedWind(int64_t v) { return v == 0 ? "  0.0" : " " + Wind(v); }

// The winds of the round's heats.
std::map<int64_t, std::optional<int64_t>> HeatWinds(ryvale::Database& db, int32_t event,
                                                    int round) {
  std::map<int64_t, std::optional<int64_t>> winds;
  Statement q = db.Prepare(
      "SELECT [組], [風] FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = ?"
      " ORDER BY [組]");
  q.BindAll(event, round);
  while (q.Step()) winds.emplace(q.OptInt64(0).value_or(0), q.OptInt64(1));
  return winds;
}

// The time text with its status word, and the remark (which takes the time's place when the
// time text is empty); both escaped.
void RecordAndRemark(const Statement& rows, int time, int status, int remark, int display, int unit,
                     std::string& record, std::string& note) {
  record = Mod0000::FormatTime(rows.OptInt64(time), display, unit) +
           Mod0000::StatusDisplayText(rows.Text(status));
  note = Trim(rows.Text(remark));
  if (record.empty()) {
    record = note;
    note.clear();
  }
  record = Mod6000::HtmlText(record);
  note = Mod6000::HtmlText(note);
}

// The record cell's paragraphs: the record alone, or the record at 9 pt over the remark.
std::string RecordBlock(const std::string& record, const std::string& note, double mm) {
  if (note.empty()) {
    return "<p class=clsRecord>" + Mod6000::SpacesToNbsp(Mod6000::FitWidthSpan(record, 11, mm, 0)) +
           "</p></td>";
  }
  return "<p class=clsRecord2>" + Mod6000::SpacesToNbsp(Mod6000::FitWidthSpan(record, 11, mm, 9)) +
         "</p><p class=clsRecord3>" + Mod6000::SpacesToNbsp(Mod6000::FitWidthSpan(note, 7, mm, 0)) +
         "</p></td>";
}

// The place of a row: nothing without place or time; the place within the ranking group (or
// "OP" outside it) when open competitors get no place.
// A row with a status has no place, whatever its place column holds.
std::string PlaceText(const Statement& rows, int place, int time, int status, int heatPlace,
                      int distOpen) {
  if (rows.IsNull(place) || rows.IsNull(time) || !Trim(rows.Text(status)).empty()) return "";
  if (distOpen == 1) return rows.IsNull(heatPlace) ? "OP" : rows.Text(heatPlace);
  return rows.Text(place);
}

const std::string kTableOpen =
    "<table border=0 cellspacing=0 cellpadding=0 style='border-collapse:collapse; "
    "mso-padding-alt:0mm 0mm 0mm 0mm'>";

}  // namespace

void Writer::OutRec1() {
  ryvale::TracedVoid("Frm6100.OutRec1", [&] {
    const int r = mintRound;
    Mod0110::RankAll(db_, mlngEventID, r);
    const std::string where =
        " WHERE [種目ID] = ? AND [ラウンド] = ? AND [レーン] IS NOT NULL" + HeatFilter();
    std::map<int64_t, int64_t> heatRows;
    int64_t total = 0;
    {
      Statement& c =
          Sql("SELECT COUNT(*), [組] FROM [マスタ_トラック記録]" + where + " GROUP BY [組]");
      c.BindAll(mlngEventID, r);
      BindHeatFilter(c, 3);
      while (c.Step()) {
        heatRows[c.OptInt64(1).value_or(0)] = c.Int64(0);
        total += c.Int64(0);
      }
      c.Reset();
    }
    Statement& rows =
        Sql("SELECT * FROM (" + Mod0200::QuerySql("トラック記録抽出個人") + ")" + where +
            (p_.pmbytDistOpen == 0 ? " ORDER BY [組], [着順補正], [総合順補正], [画面表示順]"
                                   : " ORDER BY [組], [総合順補正], [画面表示順]"));
    rows.BindAll(mlngEventID, r);
    BindHeatFilter(rows, 3);
    const std::map<int64_t, std::optional<int64_t>> winds = HeatWinds(db_, mlngEventID, r);
    const bool longHeats = mintLaneCount[r] > 25 || (mintTimeDisplay == 3 && mintLaneCount[r] > 3);
    const bool ken = p_.pmblnKenDisp;
    const bool rubyName = p_.pmbytRubyName != 0;
    const bool rubyTeam = p_.pmbytRubyTeam != 0;
    const std::string tableOpen =
        "<table border=0 cellspacing=0 cellpadding=0 style='width:87.4mm;border-collapse:collapse; "
        "mso-padding-alt:0mm 0mm 0mm 0mm'>";

    const int cHeat = rows.ColumnIndex("組"), cLane = rows.ColumnIndex("レーン"),
              cPlace = rows.ColumnIndex("着順"), cTime = rows.ColumnIndex("記録"),
              cStatus = rows.ColumnIndex("失格棄権"), cRemark = rows.ColumnIndex("備考"),
              cNext = rows.ColumnIndex("次ラウンド進出"),
              cHeatPlace = rows.ColumnIndex("番組編成着順"), cBib = rows.ColumnIndex("ナンバー"),
              cName = rows.ColumnIndex("競技者名"), cKana = rows.ColumnIndex("競技者名カナ"),
              cGrade = rows.ColumnIndex("学年"), cTeam = rows.ColumnIndex("所属"),
              cTeamKana = rows.ColumnIndex("所属カナ"), cPref = rows.ColumnIndex("都道府県");

    int64_t done = 0, prevHeat = 0, rowInHeat = 0;
    int heatIndex = 0, breakIndex = 0;
    int B[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    while (rows.Step()) {
      // A race without lanes (a road race) prints nothing where a lane would stand.
      std::string lane = mintTimeDisplay == 3 ? "" : rows.Text(cLane);
      if (!lane.empty()) {
        lane = lane.size() < 3 ? "[" + std::string(2 - lane.size(), ' ') + lane + "]"
                               : "[" + lane + "]";
      }
      lane = Mod6000::FitWidthSpan(lane, 11, 7.8, 0);
      const int64_t h = rows.OptInt64(cHeat).value_or(0);
      if (heatIndex == 0 || h != prevHeat) {
        rowInHeat = 1;
        const auto found = heatRows.find(h);
        const int n = found == heatRows.end() ? 0 : static_cast<int>(found->second);
        std::string heading = mintHeatCount[r] > 1 ? "【" + std::to_string(h) + "組】" : "";
        if (mblnWind) {
          const auto w = winds.find(h);
          if (w == winds.end() || !w->second) {
            heading += "(＋・－　　　　ｍ)";
          } else {
            heading += Mod6000::SpacesToNbsp("(    " + Wind(*w->second) + "   ｍ)");
          }
        }
        const int H = heatIndex == 0 ? (heading.empty() ? 20 : 34) : (heading.empty() ? 3 : 17);
        for (int i = 3; i < 8; ++i) B[i] = n;
        breakIndex = 0;
        const int half = (n + 1) / 2;
        if (!longHeats) {
          B[0] = B[1] = B[2] = n;
        } else if (msngPageFill + half * 14 + H < kPageCapacity) {
          B[0] = half;
          B[1] = B[2] = n;
        } else {
          const int room = RoundDiv(kPageCapacity - (msngPageFill + H), 14);
          if (room <= 0) {
            B[0] = half;
            if (half * 14 + H >= kPageCapacity) B[0] = (static_cast<int>(kPageCapacity) - H) / 14;
          } else {
            B[0] = room;
          }
          B[1] = 2 * B[0];
          B[2] = B[1] + (n - B[1] + 1) / 2;
        }
        if ((B[2] - B[1]) * 14 + 1 >= kPageCapacity) {
          B[2] = B[1] + 54;
          B[3] = B[2] + 54;
          B[4] = B[3] + (n - B[3] + 1) / 2;
          if ((B[4] - B[3]) * 14 + 1 >= kPageCapacity) {
            B[4] = B[3] + 54;
            B[5] = B[4] + 54;
            B[6] = B[5] + (n - B[5] + 1) / 2;
          }
        }
        const bool newSection = heatIndex % 2 == 0 || longHeats;
        if (heatIndex > 0) {
          Line("</table>");
          if (newSection) {
            Line("</div>");
            Line(kSectionBreak);
            if (msngPageFill + 3 < kPageCapacity) SpacerBlock();
          }
        }
        if (newSection) {
          int64_t pair = n;
          if (!longHeats) {
            const auto next = heatRows.find(h + 1);
            pair = std::max<int64_t>(n, next == heatRows.end() ? 0 : next->second);
          }
          const double height = (longHeats ? B[0] : pair) * 14.0 + H;
          msngPageFill += height;
          if (msngPageFill > kPageCapacity) {
            Line(kPageBreak);
            msngPageFill = height;
          }
          if (heatIndex == 0) {
            Line(mstrDivHeader);
            Line("<p class=clsShmk>" + mstrHeading + "</p>");
            Line("</div>");
            Line(kSectionBreak);
          }
          Line(mstrDivDetail);
        } else {
          Line(kColumnBreak);
        }
        prevHeat = h;
        ++heatIndex;
        if (!heading.empty()) Line("<p class=clsKumi>" + heading + "</p>");
        Line(tableOpen);
      }
      if (breakIndex < 7 && rowInHeat > B[breakIndex]) {
        Line("</table>");
        Line("</div>");
        if (breakIndex % 2 == 1) {
          Line(kPageBreak);
          msngPageFill = (B[breakIndex + 1] - B[breakIndex]) * 14 + 1;
        } else {
          Line(kColumnBreak);
        }
        Line(mstrDivDetail);
        if (mintHeatCount[r] > 1 || breakIndex >= 1) {
          Line(breakIndex == 0 ? "<p class=MsoNormal><o:p></o:p></p>"
                               : "<p class=clsOnePt><o:p></o:p></p>");
        }
        Line(tableOpen);
        ++breakIndex;
      }

      std::string record, note;
      RecordAndRemark(rows, cTime, cStatus, cRemark, mintTimeDisplay, mintTimingUnit, record, note);
      record += QualificationMark(rows.OptInt64(cNext));
      const std::string place = Mod6000::FitWidthSpan(
          PlaceText(rows, cPlace, cTime, cStatus, cHeatPlace, p_.pmbytDistOpen), 11, 3.9, 0);
      // A bib filling its cell stood 0.4 mm from the name: 0.2 mm of the bib and 0.4 mm of the
      // name go to the gap between them.
      const std::string bib = FitText(AbsBib(rows.OptInt64(cBib)), 11, 7.6);
      const double nameMm = ken ? 17.5 : 20.1;
      std::string name, kana;
      if (ken) {
        name = FitText(Mod0000::AlignName(rows.Text(cName), 9), rubyName ? 10 : 11, nameMm);
      } else {
        name = FitText(Mod0000::AlignName(rows.Text(cName), rubyName ? 11 : 10), rubyName ? 10 : 11,
                       nameMm);
      }
      if (rubyName) kana = FitText(Mod0000::KanaNameNormalize(rows.Text(cKana)), 5, nameMm);
      const std::string grade = FitText(rows.Text(cGrade), 11, ken ? 3.0 : 4.0);
      const std::string team = rows.Text(cTeam), pref = rows.Text(cPref);
      std::string teamText = team;
      if (!ken && !Trim(pref).empty()) teamText = team.empty() ? pref : team + "･" + pref;
      const double teamMm = ken ? 17.5 : 20.8;
      const std::string teamFit = FitText(teamText, rubyTeam ? 10 : 11, teamMm);
      const std::string teamKana =
          rubyTeam ? FitText(Mod0000::KanaNameNormalize(rows.Text(cTeamKana)), 5, teamMm) : "";
      const bool none = name == kEmpty;

      std::string row = "<tr>";
      row += "<td nowrap style='width:3.9mm'><p class=clsNumber>" + place + "</p></td>";
      row += "<td nowrap style='width:7.8mm'><p class=clsLane>" + lane + "</p></td>";
      row += "<td nowrap style='width:7.6mm'><p class=clsNumber>" + bib + "</p></td>";
      row += "<td style='width:1.0mm'><p class=clsNumber><o:p></o:p></p></td>";
      row += std::string("<td nowrap style='width:") + (ken ? "17.5" : "20.1") + "mm'>" +
             KanaPair(rubyName, kana, name) + "</p></td>";
      row += std::string("<td nowrap style='width:") + (ken ? "3.0" : "4.0") +
             "mm'><p class=clsGrade>" + grade + "</p></td>";
      row += std::string("<td><p class=MsoNormal>") + (none ? kEmpty : "(") + "</p></td>";
      row += std::string("<td nowrap style='width:") + (ken ? "17.5" : "20.8") + "mm'>" +
             KanaPair(rubyTeam, teamKana, teamFit) + "</p></td>";
      if (ken) {
        row += std::string("<td style='width:1.6mm'><p class=clsName09pt>") +
               (none ? kEmpty : "･") + "</p></td>";
        row += "<td nowrap style='width:6.0mm'><p class=clsName>" + FitText(pref, 11, 6.0) +
               "</p></td>";
      }
      row += std::string("<td><p class=MsoNormal>") + (none ? kEmpty : ")") + "</p></td>";
      row += "<td nowrap style='width:17.5mm'>" + RecordBlock(record, note, 17.5);
      row += "</tr>";
      Line(row);
      ++rowInHeat;
      ++done;
      RowProgress(done, total);
    }
    rows.Reset();
    if (heatIndex > 0) {
      Line("</table>");
      if (heatIndex % 2 == 1 && !longHeats) Line(kColumnBreak);
      Line("</div>");
      Line(kSectionBreak);
      SpacerBlock();
      msngPageFill += 3;
    }
  });
}

void Writer::OutRec2() {
  ryvale::TracedVoid("Frm6100.OutRec2", [&] {
    const int r = mintRound;
    Mod0110::RankAll(db_, mlngEventID, r);
    const std::string where =
        " WHERE [種目ID] = ? AND [ラウンド] = ? AND [レーン] IS NOT NULL" + HeatFilter();
    std::map<int64_t, int64_t> heatRows;
    int64_t total = 0;
    {
      Statement& c =
          Sql("SELECT COUNT(*), [組] FROM [マスタ_トラック記録]" + where + " GROUP BY [組]");
      c.BindAll(mlngEventID, r);
      BindHeatFilter(c, 3);
      while (c.Step()) {
        heatRows[c.OptInt64(1).value_or(0)] = c.Int64(0);
        total += c.Int64(0);
      }
      c.Reset();
    }
    const bool runnerKana = ryvale::SchemaVersion > "2007/01/02";
    const std::string query = Mod0200::QuerySql(runnerKana ? "トラック記録抽出リレー走者カナ付"
                                                           : "トラック記録抽出リレー");
    Statement& rows =
        Sql("SELECT * FROM (" + query + ")" + where +
            (p_.pmbytDistOpen == 0 ? " ORDER BY [組], [着順補正], [総合順補正], [画面表示順]"
                                   : " ORDER BY [組], [総合順補正], [画面表示順]"));
    rows.BindAll(mlngEventID, r);
    BindHeatFilter(rows, 3);
    const bool ken = p_.pmblnKenDisp;
    const bool rubyName = p_.pmbytRubyName != 0 && runnerKana;
    const bool rubyTeam = p_.pmbytRubyTeam != 0;
    const int cHeat = rows.ColumnIndex("組"), cLane = rows.ColumnIndex("レーン"),
              cPlace = rows.ColumnIndex("着順"), cTime = rows.ColumnIndex("記録"),
              cStatus = rows.ColumnIndex("失格棄権"), cRemark = rows.ColumnIndex("備考"),
              cNext = rows.ColumnIndex("次ラウンド進出"),
              cHeatPlace = rows.ColumnIndex("番組編成着順"), cTeam = rows.ColumnIndex("チーム名"),
              cTeamKana = rows.ColumnIndex("チーム名カナ"), cPref = rows.ColumnIndex("都道府県");
    int cBib[9], cName[9], cKana[9], cGrade[9];
    for (int m = 1; m <= 8; ++m) {
      const std::string d = std::to_string(m);
      cBib[m] = rows.ColumnIndex("ナンバー" + d);
      cName[m] = rows.ColumnIndex("競技者名" + d);
      cKana[m] = rows.ColumnIndex("競技者名カナ" + d);
      cGrade[m] = rows.ColumnIndex("学年" + d);
    }
    int64_t done = 0, prevHeat = 0;
    bool open = false;
    while (rows.Step()) {
      const std::string lane =
          rows.Text(cLane).empty()
              ? std::string()
              : Mod6000::FitWidthSpan("[" + rows.Text(cLane) + "]", 11, 6.0, 0);
      const int64_t h = rows.OptInt64(cHeat).value_or(0);
      if (!open || h != prevHeat) {
        const std::string heading = mintHeatCount[r] > 1 ? "【" + std::to_string(h) + "組】" : "";
        const int reserved = !open ? (heading.empty() ? 20 : 34) : (heading.empty() ? 3 : 17);
        if (open) {
          Line("</table>");
          Line("</div>");
          Line(kSectionBreak);
          if (msngPageFill + 3 <= kPageCapacity) SpacerBlock();
        }
        const auto found = heatRows.find(h);
        const double height = (found == heatRows.end() ? 0 : found->second) * 14.0 + reserved;
        msngPageFill += height;
        if (msngPageFill > kPageCapacity) {
          Line(kPageBreak);
          msngPageFill = height;
        }
        if (!open) {
          Line(mstrDivHeader);
          Line("<p class=clsShmk>" + mstrHeading + "</p>");
          Line("</div>");
          Line(kSectionBreak);
        }
        Line(mstrDivHeader);
        prevHeat = h;
        open = true;
        if (!heading.empty()) Line("<p class=clsKumi>" + heading + "</p>");
        Line(
            "<table border=0 cellspacing=0 cellpadding=0 style='width:178.0mm;border-collapse:"
            "collapse; mso-padding-alt:0mm 0mm 0mm 0mm'>");
      }
      std::string record, note;
      RecordAndRemark(rows, cTime, cStatus, cRemark, mintTimeDisplay, mintTimingUnit, record, note);
      record += QualificationMark(rows.OptInt64(cNext));
      const std::string place = Mod6000::FitWidthSpan(
          PlaceText(rows, cPlace, cTime, cStatus, cHeatPlace, p_.pmbytDistOpen), 11, 2.0, 0);
      const std::string pref = Trim(rows.Text(cPref));
      std::string teamText = rows.Text(cTeam);
      if (!ken && !pref.empty()) teamText += "･" + pref;
      const double teamMm = ken ? 20.4 : 28.0;
      const std::string team = FitText(teamText, rubyTeam ? 10 : 11, teamMm);
      const std::string teamKana =
          rubyTeam ? FitText(Mod0000::KanaNameNormalize(rows.Text(cTeamKana)), 5, teamMm) : "";
      const bool none = team == kEmpty;

      std::string row = "<tr>";
      row += "<td style='width:2.0mm'><p class=clsNumber>" + place + "</p></td>";
      row += "<td nowrap style='width:6.0mm'><p class=clsLane>" + lane + "</p></td>";
      if (ken) {
        row +=
            "<td nowrap style='width:20.4mm'>" + KanaPair(rubyTeam, teamKana, team) + "</p></td>";
        row += "<td style='width:1.6mm'><p class=clsName09pt>･</p></td>";
        row += "<td nowrap style='width:6.0mm'><p class=clsName>" + FitText(pref, 11, 6.0) +
               "</p></td>";
      } else {
        row +=
            "<td nowrap style='width:28.0mm'>" + KanaPair(rubyTeam, teamKana, team) + "</p></td>";
      }
      row += std::string("<td><p class=MsoNormal>") + (none ? kEmpty : "(") + "</p></td>";
      Mod0160::Set_OrderTbl(rows);
      for (int leg = 1; leg <= 4; ++leg) {
        const int m = Mod0160::Get_MemberIdx(leg);
        std::string bib = kEmpty, name = kEmpty, kana = kEmpty, grade = kEmpty;
        if (m > 0) {
          name = FitText(Mod0000::AlignName(rows.Text(cName[m]), 9), rubyName ? 10 : 11, 18.5);
          if (rubyName && cKana[m] >= 0) {
            kana = FitText(Mod0000::KanaNameNormalize(rows.Text(cKana[m])), 5, 18.5);
          }
          grade = FitText(rows.Text(cGrade[m]), 11, 3.0);
          bib = FitText(AbsBib(rows.OptInt64(cBib[m])), 11, 6.0);
        }
        // A bib filling its cell ran into the grade before it ("1 3022" read 13022) and the
        // name after it: 1.0 mm of the bib and 1.0 mm of the name give each side a gap of 1.0 mm;
        // the name keeps room for its nine bytes and a gap before a full-width grade.
        row += "<td style='width:1.0mm'><p class=clsNumber><o:p></o:p></p></td>";
        row += "<td nowrap style='width:6.0mm'><p class=clsNumber>" + bib + "</p></td>";
        row += "<td style='width:1.0mm'><p class=clsNumber><o:p></o:p></p></td>";
        row += "<td nowrap style='width:18.5mm'>" + KanaPair(rubyName, kana, name) + "</p></td>";
        row += "<td nowrap style='width:3.0mm'><p class=clsGrade>" + grade + "</p></td>";
      }
      row += std::string("<td><p class=MsoNormal>") + (none ? kEmpty : ")") + "</p></td>";
      row += "<td nowrap style='width:17.5mm'>" + RecordBlock(record, note, 17.5);
      row += "</tr>";
      Line(row);
      ++done;
      RowProgress(done, total);
    }
    rows.Reset();
    if (open) {
      Line("</table>");
      Line("</div>");
      Line(kSectionBreak);
      SpacerBlock();
      msngPageFill += 3;
    }
  });
}

void Writer::OutRec3() {
  ryvale::TracedVoid("Frm6100.OutRec3", [&] {
    const int r = mintRound;
    Mod0110::RankAll(db_, mlngEventID, r);
    const bool relay = mintEventKind != 0;
    const std::string query =
        Mod0200::QuerySql(relay ? "トラック記録抽出リレー" : "トラック記録抽出個人");
    std::string where = " WHERE [種目ID] = ? AND [ラウンド] = ? AND [総合順位] <= ?";
    if (!mstrExcludedGroup.empty()) where += " AND ([集計部門] <> ? OR [集計部門] IS NULL)";
    auto bind = [&](Statement& st) {
      st.BindAll(mlngEventID, r, mintKenCount);
      if (!mstrExcludedGroup.empty()) st.Bind(4, mstrExcludedGroup);
    };
    // Reserved lines per division, divisions numbered from 1 in the order the rows come.
    std::vector<int64_t> lines{0};
    int64_t total = 0;
    {
      Statement& c = Sql("SELECT COUNT(*), IFNULL([集計部門], '') FROM (" + query + ")" + where +
                         " GROUP BY IFNULL([集計部門], '') COLLATE JET"
                         " ORDER BY IFNULL([集計部門], '') COLLATE JET");
      bind(c);
      while (c.Step()) {
        lines.push_back(c.Int64(0) + (c.Text(1).empty() ? 0 : 1));
        total += c.Int64(0);
      }
      c.Reset();
    }
    const int64_t divisions = static_cast<int64_t>(lines.size()) - 1;
    auto linesOf = [&](int64_t d) { return d >= 1 && d <= divisions ? lines[d] : 0; };
    std::vector<int64_t> pair(lines.size() + 1, 0);
    for (int64_t d = 1; d <= divisions; d += 2) {
      pair[d] = std::max(linesOf(d), linesOf(d + 1));
      if (d + 1 < static_cast<int64_t>(pair.size())) pair[d + 1] = pair[d];
    }
    Statement& rows =
        Sql("SELECT * FROM (" + query + ")" + where +
            " ORDER BY IFNULL([集計部門], '') COLLATE JET, [総合順位], [組], [レーン]");
    bind(rows);
    const std::map<int64_t, std::optional<int64_t>> winds = HeatWinds(db_, mlngEventID, r);
    const bool ken = p_.pmblnKenDisp;
    const bool rubyName = p_.pmbytRubyName != 0;
    const bool rubyTeam = p_.pmbytRubyTeam != 0;
    const int cGroup = rows.ColumnIndex("集計部門"), cRank = rows.ColumnIndex("総合順位"),
              cHeat = rows.ColumnIndex("組"), cTime = rows.ColumnIndex("記録"),
              cStatus = rows.ColumnIndex("失格棄権"), cRemark = rows.ColumnIndex("備考"),
              cPref = rows.ColumnIndex("都道府県");
    const int cBib = rows.ColumnIndex("ナンバー"), cName = rows.ColumnIndex("競技者名"),
              cKana = rows.ColumnIndex("競技者名カナ"), cGrade = rows.ColumnIndex("学年"),
              cTeam = rows.ColumnIndex(relay ? "チーム名" : "所属"),
              cTeamKana = rows.ColumnIndex(relay ? "チーム名カナ" : "所属カナ");

    std::string prevDivision(21, 'x');
    int64_t d = 0, done = 0;
    while (rows.Step()) {
      const std::string division = rows.Text(cGroup);
      if (d == 0 || division != prevDivision) {
        const std::string heading =
            division.empty() ? "" : "【" + Mod6000::HtmlText(division) + "】";
        ++d;
        if (d == 1) {
          msngPageFill += 20;
        } else {
          Line("</table>");
          if (d % 2 == 1) {
            Line("</div>");
            Line(kSectionBreak);
          }
        }
        if (d % 2 == 1) {
          // A division the count did not see (written by another user since) reserves nothing.
          const double height = 14.0 * (d < static_cast<int64_t>(pair.size()) ? pair[d] : 0);
          msngPageFill += height;
          if (msngPageFill > kPageCapacity) {
            Line(kPageBreak);
            msngPageFill = height + (d == 1 ? 20 : 0);
          }
          if (d == 1) {
            Line(mstrDivHeader);
            Line("<p class=clsShmk>" + mstrHeading + "</p>");
            Line("</div>");
            Line(kSectionBreak);
          }
          Line(mstrDivDetail);
        } else {
          Line(kColumnBreak);
        }
        if (!heading.empty()) Line("<p class=clsKumi>" + heading + "</p>");
        Line(kTableOpen);
        prevDivision = division;
      }
      std::string record =
          Mod0000::FormatTime(rows.OptInt64(cTime), mintTimeDisplay, mintTimingUnit);
      if (!relay && mblnWind) {
        const auto w = winds.find(rows.OptInt64(cHeat).value_or(0));
        if (w != winds.end() && w->second) record += SpacedWind(*w->second);
      }
      record += Mod0000::StatusDisplayText(rows.Text(cStatus));
      std::string note = Trim(rows.Text(cRemark));
      if (record.empty()) {
        record = note;
        note.clear();
      }
      record = Mod6000::HtmlText(record);
      note = Mod6000::HtmlText(note);
      const std::string place = Trim(rows.Text(cStatus)).empty() ? rows.Text(cRank) : "";
      const std::string pref = rows.Text(cPref);

      std::string row = "<tr>";
      row += "<td nowrap style='width:3.9mm'><p class=clsNumber>" + place + "</p></td>";
      row += "<td><p class=clsRecord3>&nbsp</p></td>";
      if (relay) {
        std::string teamText = rows.Text(cTeam);
        if (!Trim(pref).empty()) teamText += "･" + pref;
        const std::string team = FitText(teamText, rubyTeam ? 10 : 11, 28.0);
        const std::string teamKana =
            rubyTeam ? FitText(Mod0000::KanaNameNormalize(rows.Text(cTeamKana)), 5, 28.0) : "";
        row +=
            "<td nowrap style='width:28.0mm'>" + KanaPair(rubyTeam, teamKana, team) + "</p></td>";
        row += std::string("<td nowrap style='width:") + (ken ? "22.5" : "19.5") +
               "mm'><p class=clsName><o:p></o:p></p></td>";
      } else {
        const double nameMm = ken ? 19.5 : 20.0;
        const std::string name =
            FitText(Mod0000::AlignName(rows.Text(cName), ken ? 9 : (rubyName ? 11 : 10)),
                    rubyName ? 10 : 11, nameMm);
        const std::string kana =
            rubyName ? FitText(Mod0000::KanaNameNormalize(rows.Text(cKana)), 5, nameMm) : "";
        const std::string team = rows.Text(cTeam);
        std::string teamText = team;
        if (!ken && !Trim(pref).empty()) teamText = team.empty() ? pref : team + "･" + pref;
        const double teamMm = ken ? 17.5 : 20.0;
        const std::string teamFit = FitText(teamText, rubyTeam ? 10 : 11, teamMm);
        const std::string teamKana =
            rubyTeam ? FitText(Mod0000::KanaNameNormalize(rows.Text(cTeamKana)), 5, teamMm) : "";
        const bool none = name == kEmpty;
        row += "<td nowrap style='width:7.8mm'><p class=clsNumber>" +
               FitText(AbsBib(rows.OptInt64(cBib)), 11, 7.8) + "</p></td>";
        row += "<td><p class=clsNameRuby>&nbsp</p></td>";
        row += std::string("<td nowrap style='width:") + (ken ? "19.5" : "20.0") + "mm'>" +
               KanaPair(rubyName, kana, name) + "</p></td>";
        row += "<td nowrap style='width:4.0mm'><p class=clsGrade>" +
               FitText(rows.Text(cGrade), 11, 4.0) + "</p></td>";
        row += std::string("<td><p class=MsoNormal>") + (none ? kEmpty : "(") + "</p></td>";
        if (ken) {
          row += "<td nowrap style='width:17.5mm'>" + KanaPair(rubyTeam, teamKana, teamFit) +
                 "</p></td>";
          row += "<td><p class=clsName09pt>･</p></td>";
          row += "<td nowrap style='width:6.0mm'><p class=clsName>" + FitText(pref, 11, 6.0) +
                 "</p></td>";
        } else {
          row += "<td nowrap style='width:20.0mm'>" + KanaPair(rubyTeam, teamKana, teamFit) +
                 "</p></td>";
        }
        row += std::string("<td><p class=MsoNormal>") + (none ? kEmpty : ")") + "</p></td>";
      }
      row += "<td nowrap style='width:21.4mm'>" + RecordBlock(record, note, 21.4);
      row += "</tr>";
      Line(row);
      ++done;
      RowProgress(done, total);
    }
    rows.Reset();
    if (d > 0) {
      Line("</table>");
      if (d % 2 == 1) Line(kColumnBreak);
      Line("</div>");
      Line(kSectionBreak);
      SpacerBlock();
      msngPageFill += 3;
    }
  });
}

}  // namespace Frm6100
