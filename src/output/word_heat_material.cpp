// The heat-building material of the .doc writer: its heading (Frm6100.OutShiryo_Head) and the
// ranked results of a round in the order qualification was decided (Frm6100.OutShiryo).

#include <cstdlib>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "core/named_queries.h"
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

// "ラウンド" and the circled number of the round (① for round 0).
std::string UnnamedRound(int r) {
  std::string s = "ラウンド";
  ryvale::cp932::AppendUtf8(s, static_cast<char32_t>(0x2460 + r));
  return s;
}

}  // namespace

std::string Writer::OutShiryo_Head() {
  return ryvale::Traced("Frm6100.OutShiryo_Head", std::string(), [&] {
    const int r = mintRound;
    std::string event = Trim(division_ + " " + event_name_);
    const std::string kikaku = Trim(kikaku_);
    if (!kikaku.empty()) event += "[" + kikaku + "]";
    std::string roundText = Trim(round_name_[r]);
    if (roundText.empty()) roundText = UnnamedRound(r);
    // Round 2 has no qualification counts: they read 0.
    std::string heatText = std::to_string(mintHeatCount[r]) + "組 " +
                           std::to_string(r < 2 ? by_place_[r] : 0) + "着＋" +
                           std::to_string(r < 2 ? by_time_[r] : 0);
    for (int i = r + 1; i <= 2; ++i) {
      if (mintHeatCount[i] * mintLaneCount[i] <= 0) continue;
      const std::string name = Trim(round_name_[i]);
      roundText += "→" + (name.empty() ? UnnamedRound(i) : name);
      heatText += " → " + std::to_string(mintHeatCount[i]) + "組";
    }
    return Mod6000::HtmlText(event + " " + roundText + "(" + heatText + ")番組編成資料");
  });
}

void Writer::OutShiryo() {
  ryvale::TracedVoid("Frm6100.OutShiryo", [&] {
    const int r = mintRound;
    Mod0110::RankAll(db_, mlngEventID, r);
    const bool relay = mintEventKind != 0;
    Statement& rows =
        Sql("SELECT * FROM (" +
            Mod0200::QuerySql(relay ? "トラック記録抽出リレー" : "トラック記録抽出個人") +
            ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [総合順位] <= 999"
            " ORDER BY [次ラウンド進出], IIF([次ラウンド進出] = 0, [番組編成着順], 1), [総合順位], "
            "[組]");
    rows.BindAll(mlngEventID, r);
    int64_t count = 0;
    {
      Statement& c =
          Sql("SELECT COUNT(*) FROM (" +
              Mod0200::QuerySql(relay ? "トラック記録抽出リレー" : "トラック記録抽出個人") +
              ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [総合順位] <= 999");
      c.BindAll(mlngEventID, r);
      count = c.Step() ? c.Int64(0) : 0;
      c.Reset();
    }
    const int cRank = rows.ColumnIndex("総合順位"), cNext = rows.ColumnIndex("次ラウンド進出"),
              cHeatPlace = rows.ColumnIndex("番組編成着順"), cHeat = rows.ColumnIndex("組"),
              cTime = rows.ColumnIndex("記録"), cFine = rows.ColumnIndex("記録詳細"),
              cBib = rows.ColumnIndex("ナンバー"), cName = rows.ColumnIndex("競技者名"),
              cGrade = rows.ColumnIndex("学年"),
              cTeam = rows.ColumnIndex(relay ? "チーム名" : "所属"),
              cPref = rows.ColumnIndex("都道府県");
    int64_t done = 0;
    bool open = false;
    while (rows.Step()) {
      if (!open) {
        Line(mstrDivHeader);
        Line("<p class=clsShmk>" + mstrHeading + "</p>");
        Line("</div>");
        Line(kSectionBreak);
        Line(mstrDivHeader);
        Line(
            "<table border=0 cellspacing=0 cellpadding=0 style='border-collapse:collapse; "
            "mso-padding-alt:0mm 0mm 0mm 0mm'>");
        open = true;
      }
      std::string time = Mod0000::FormatTime(rows.OptInt64(cTime), mintTimeDisplay, mintTimingUnit);
      if (const std::optional<int64_t> code = rows.OptInt64(cNext)) {
        if (*code == 0) {
          time += " Q";
        } else if (*code == 999) {
          time += " 抽選";
        } else if (*code < 999) {
          time += " q";
        }
      }
      time = Mod6000::SpacesToNbsp(Mod6000::FitWidthSpan(time, 11, 20, 0));
      const std::string fine = Mod6000::SpacesToNbsp(Mod6000::FitWidthSpan(
          Mod0000::FormatTime(rows.OptInt64(cFine), mintTimeDisplay,
                              Mod0000::DetailPrecision(mintTimeDisplay, mintTimingUnit)),
          11, 20, 0));
      const std::string rank = rows.Text(cRank);
      const std::string heat = rows.Text(cHeat) + "組";
      const std::string place = rows.Text(cHeatPlace) + "着";

      std::string row = "<tr>";
      row += "<td nowrap style='width:4.0mm'><p class=clsNumber>" + rank + "</p></td>";
      if (!relay) {
        const std::string bib =
            rows.IsNull(cBib) ? std::string() : std::to_string(std::llabs(rows.Int64(cBib)));
        const std::string name = FitText(Mod0000::AlignName(rows.Text(cName), 11), 11, 21.4);
        const bool none = name == kEmpty;
        row += "<td nowrap style='width:12.0mm'><p class=clsNumber>" + bib + "</p></td>";
        row += "<td style='width:2.0mm'><p class=clsLane><o:p></o:p></p></td>";
        row += "<td nowrap style='width:21.4mm'><p class=clsName>" + name + "</p></td>";
        row += "<td nowrap style='width:4.0mm'><p class=clsGrade>" +
               FitText(rows.Text(cGrade), 11, 4) + "</p></td>";
        row += std::string("<td><p class=MsoNormal>") + (none ? kEmpty : "(") + "</p></td>";
        row += "<td nowrap style='width:20.0mm'><p class=clsName>" +
               FitText(rows.Text(cTeam), 11, 20) + "</p></td>";
        row += "<td><p class=MsoNormal>･</p></td>";
        row += "<td nowrap style='width:8.0mm'><p class=clsName>" +
               FitText(rows.Text(cPref), 11, 8) + "</p></td>";
        row += std::string("<td><p class=MsoNormal>") + (none ? kEmpty : ")") + "</p></td>";
        row += "<td nowrap style='width:2.0mm'><p class=clsLane><o:p></o:p></p></td>";
      } else {
        const std::string pref = Trim(rows.Text(cPref));
        row += "<td style='width:2.0mm'><p class=clsLane><o:p></o:p></p></td>";
        row += "<td nowrap style='width:28.0mm'><p class=clsName>" +
               FitText(rows.Text(cTeam), 11, 28) + "</p></td>";
        row += std::string("<td><p class=MsoNormal>") + (pref.empty() ? kEmpty : "･") + "</p></td>";
        row += "<td nowrap style='width:8.0mm'><p class=clsName>" +
               (pref.empty() ? std::string(kEmpty) : FitText(pref, 11, 8)) + "</p></td>";
        row += "<td style='width:2.0mm'><p class=clsLane><o:p></o:p></p></td>";
      }
      row += "<td nowrap style='width:20.0mm'><p class=clsRecord>" + time + "</p></td>";
      row += "<td nowrap style='width:12.0mm'><p class=clsLane>" + heat + "</p></td>";
      row += "<td nowrap style='width:12.0mm'><p class=clsLane>" + place + "</p></td>";
      row += "<td style='width:4.0mm'><p class=clsLane><o:p></o:p></p></td>";
      row += "<td nowrap style='width:20.0mm'><p class=clsRecord>" + fine + "</p></td>";
      row += "</tr>";
      Line(row);
      ++done;
      if (count > 0 && mlngProgressMax > 0) {
        own_progress_.SetProgressValue(static_cast<int>(
            (static_cast<double>(done) / count + mlngProgressCount) / mlngProgressMax * 100));
      }
      SyncOwnerProgress();
      if (p_.pmbln1Page && done == 52) break;
    }
    rows.Reset();
    // The table's division is closed here, so that the next event's or the job's closing
    // division never opens inside it.
    if (open) {
      Line("</table>");
      Line("</div>");
      Line(kSectionBreak);
    }
  });
}

}  // namespace Frm6100
