// The lists of the .doc writer: the prefectural-meet qualifiers of an event (Frm6100.OutPrg6) and
// the relay order list of a round (Frm6100.OutPrg7).

#include <cstdlib>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/relay_order.h"
#include "core/text_utils.h"
#include "office/word_html.h"
#include "output/word_programme.h"

using ryvale::Statement;

namespace Frm6100 {

namespace {

std::string Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

std::string AbsBib(const std::optional<int64_t>& bib) {
  return bib ? std::to_string(std::llabs(*bib)) : std::string();
}

}  // namespace

void Writer::OutPrg6() {
  ryvale::TracedVoid("Frm6100.OutPrg6", [&] {
    const bool relay = mintEventKind != 0;
    const bool ken = p_.pmblnKenDisp;
    const bool rubyName = p_.pmbytRubyName != 0;
    const bool rubyTeam = p_.pmbytRubyTeam != 0;
    const std::string order =
        " AND [種目ID] = ? AND [ラウンド] = 9 ORDER BY ([順位] IS NULL), [順位], [レーン]";
    int64_t n = 0;
    {
      Statement& c =
          Sql(relay ? "SELECT COUNT(*) FROM [マスタ_Rエントリー] WHERE [チーム名] IS NOT NULL"
                      " AND [種目ID] = ? AND [ラウンド] = 9"
                    : "SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [競技者名] IS NOT NULL"
                      " AND [種目ID] = ? AND [ラウンド] = 9");
      c.BindAll(mlngEventID);
      n = c.Step() ? c.Int64(0) : 0;
      c.Reset();
    }
    if (n == 0) return;
    Statement& rows = Sql(
        relay ? "SELECT [順位], [チーム名], [チーム名カナ], [都道府県] FROM [マスタ_Rエントリー]"
                " WHERE [チーム名] IS NOT NULL" +
                    order
              : "SELECT [順位], [ナンバー], [競技者名], [競技者名カナ], [学年], [所属], [所属カナ],"
                " [都道府県] FROM [マスタ_エントリー] WHERE [競技者名] IS NOT NULL" +
                    order);
    rows.BindAll(mlngEventID);
    const double height = (n + 1) * 14.0;
    msngPageFill += height;
    if (msngPageFill > kPageCapacity) {
      Line(kPageBreak);
      msngPageFill = height;
    }
    Line(mstrDivDetail);
    Line("<p class=clsKumi>【県大会出場】</p>");
    Line(
        "<table border=0 cellspacing=0 cellpadding=0 style='border-collapse:collapse; "
        "mso-padding-alt:0mm 0mm 0mm 0mm'>");
    int64_t done = 0;
    while (rows.Step()) {
      const std::string place = FitText(rows.Text(0), 11, 3.9);
      std::string row = "<tr>";
      row += "<td nowrap style='width:3.9mm'><p class=clsNumber>" + place + "</p></td>";
      row += "<td><p class=clsRecord3>&nbsp</p></td>";
      if (relay) {
        const std::string team = FitText(rows.Text(1), rubyTeam ? 10 : 11, 32.0);
        const std::string kana =
            rubyTeam ? FitText(Mod0000::KanaNameNormalize(rows.Text(2)), 5, 32.0) : "";
        const std::string pref = FitText(rows.Text(3), 11, 12.0);
        row += "<td nowrap style='width:32.0mm'>" + KanaPair(rubyTeam, kana, team) + "</p></td>";
        row +=
            std::string("<td><p class=MsoNormal>") + (pref == kEmpty ? kEmpty : "･") + "</p></td>";
        row += "<td nowrap style='width:12.0mm'><p class=clsName>" + pref + "</p></td>";
      } else {
        std::string name, kana;
        if (rubyName) {
          name = FitText(Mod0000::AlignName(rows.Text(2), 11), 10, 20.5);
          kana = FitText(Mod0000::KanaNameNormalize(rows.Text(3)), 5, 20.5);
        } else {
          name = FitText(Mod0000::AlignName(rows.Text(2), 10), 11, 20.5);
        }
        const std::string team = rows.Text(5), pref = rows.Text(7);
        std::string teamText = team;
        if (!ken && !Trim(pref).empty()) teamText = team.empty() ? pref : team + "･" + pref;
        const double teamMm = ken ? 18.0 : 20.8;
        const std::string teamFit = FitText(teamText, rubyTeam ? 10 : 11, teamMm);
        const std::string teamKana =
            rubyTeam ? FitText(Mod0000::KanaNameNormalize(rows.Text(6)), 5, teamMm) : "";
        const bool none = name == kEmpty;
        row += "<td nowrap style='width:7.8mm'><p class=clsNumber>" +
               FitText(AbsBib(rows.OptInt64(1)), 11, 7.8) + "</p></td>";
        row += "<td><p class=clsNameRuby>&nbsp</p></td>";
        row += "<td nowrap style='width:20.5mm'>" + KanaPair(rubyName, kana, name) + "</p></td>";
        row += "<td nowrap style='width:4.0mm'><p class=clsGrade>" +
               FitText(rows.Text(4), 11, 4.0) + "</p></td>";
        row += std::string("<td><p class=MsoNormal>") + (none ? kEmpty : "(") + "</p></td>";
        if (ken) {
          row += "<td nowrap style='width:18.0mm'>" + KanaPair(rubyTeam, teamKana, teamFit) +
                 "</p></td>";
          row += std::string("<td><p class=clsName09pt>") + (none ? kEmpty : "･") + "</p></td>";
          row += "<td nowrap style='width:6.0mm'><p class=clsName>" + FitText(pref, 11, 6.0) +
                 "</p></td>";
        } else {
          row += "<td nowrap style='width:20.8mm'>" + KanaPair(rubyTeam, teamKana, teamFit) +
                 "</p></td>";
        }
        row += std::string("<td><p class=MsoNormal>") + (none ? kEmpty : ")") + "</p></td>";
      }
      row += "</tr>";
      Line(row);
      ++done;
      RowProgress(done, n);
    }
    rows.Reset();
    Line("</table>");
    Line(kColumnBreak);
    Line("</div>");
    Line(kSectionBreak);
    SpacerBlock();
    msngPageFill += 3;
  });
}

void Writer::OutPrg7() {
  ryvale::TracedVoid("Frm6100.OutPrg7", [&] {
    const int r = mintRound;
    const int heats = mintHeatCount[r], lanes = mintLaneCount[r];
    const bool rubyTeam = p_.pmbytRubyTeam != 0;
    const bool runnerKana = p_.pmbytRubyName != 0 && ryvale::SchemaVersion > "2007/01/02";
    Statement& rows =
        Sql("SELECT * FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ?" +
            HeatFilter() + " ORDER BY [組], [レーン]");
    rows.BindAll(mlngEventID, r);
    BindHeatFilter(rows, 3);
    const int cHeat = rows.ColumnIndex("組"), cLane = rows.ColumnIndex("レーン"),
              cTeam = rows.ColumnIndex("チーム名"), cTeamKana = rows.ColumnIndex("チーム名カナ"),
              cPref = rows.ColumnIndex("都道府県"), cReference = rows.ColumnIndex("参考記録");
    int cBib[9], cName[9], cKana[9], cGrade[9];
    for (int m = 1; m <= 8; ++m) {
      const std::string d = std::to_string(m);
      cBib[m] = rows.ColumnIndex("ナンバー" + d);
      cName[m] = rows.ColumnIndex("競技者名" + d);
      cKana[m] = rows.ColumnIndex("競技者名カナ" + d);
      cGrade[m] = rows.ColumnIndex("学年" + d);
    }
    const int64_t total = static_cast<int64_t>(heats) * lanes;
    int64_t prevHeat = 0, done = 0;
    bool open = false;
    while (rows.Step()) {
      const std::string lane = Mod6000::FitWidthSpan(rows.Text(cLane), 11, 4.0, 0);
      const int64_t h = rows.OptInt64(cHeat).value_or(0);
      if (!open || h != prevHeat) {
        const std::string heading = heats >= 2 ? "【" + std::to_string(h) + "組】" : "";
        const int amount = !open ? (heading.empty() ? 20 : 34) : (heading.empty() ? 3 : 17);
        if (open) {
          Line("</table>");
          Line("</div>");
          Line(kSectionBreak);
          if (msngPageFill < kPageCapacity) SpacerBlock();
        }
        const double height = lanes * 14.0 + amount;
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
        if (!heading.empty()) Line("<p class=clsKumi>" + heading + "</p>");
        Line(
            "<table border=0 cellspacing=0 cellpadding=0 style='width:180.0mm;border-collapse:"
            "collapse; mso-padding-alt:0mm 0mm 0mm 0mm'>");
        prevHeat = h;
        open = true;
      }
      const std::string team = FitText(rows.Text(cTeam), rubyTeam ? 10 : 11, 28.0);
      const std::string teamKana =
          rubyTeam ? FitText(Mod0000::KanaNameNormalize(rows.Text(cTeamKana)), 5, 28.0) : "";
      const bool none = team == kEmpty;
      const std::string open_ = none ? kEmpty : "(", close = none ? kEmpty : ")",
                        runnerSep = none ? kEmpty : "･";
      const std::string prefText = Trim(rows.Text(cPref));
      const std::string prefSep = prefText.empty() ? kEmpty : "･";
      const std::string pref = prefText.empty() ? kEmpty : FitText(prefText, 11, 6.0);

      std::string row = "<tr>";
      row += "<td nowrap style='width:4.0mm'><p class=clsLane>" + lane + "</p></td>";
      row += "<td style='width:1.0mm'><p class=clsLane><o:p></o:p></p></td>";
      row += "<td nowrap style='width:28.0mm'>" + KanaPair(rubyTeam, teamKana, team) + "</p></td>";
      row += "<td style='width:1.6mm'><p class=clsName09pt>" + prefSep + "</p></td>";
      row += "<td nowrap style='width:6.0mm'><p class=clsName>" + pref + "</p></td>";
      row += "<td><p class=MsoNormal>" + open_ + "</p></td>";
      Mod0160::Set_OrderTbl(rows);
      for (int leg = 1; leg <= 4; ++leg) {
        const int m = Mod0160::Get_MemberIdx(leg);
        std::string bib = kEmpty, name = kEmpty, kana = kEmpty, grade = kEmpty;
        if (m > 0) {
          bib = FitText(AbsBib(rows.OptInt64(cBib[m])), 11, 7.8);
          grade = FitText(rows.Text(cGrade[m]), 11, 4.0);
          if (runnerKana) {
            name = FitText(Mod0000::AlignName(rows.Text(cName[m]), 11), 10, 19.5);
            kana = FitText(Mod0000::KanaNameNormalize(rows.Text(cKana[m])), 5, 19.5);
          } else {
            name = FitText(Mod0000::AlignName(rows.Text(cName[m]), 10), 11, 19.5);
          }
        }
        if (leg > 1)
          row += "<td style='width:1.6mm'><p class=clsName09pt>" + runnerSep + "</p></td>";
        if (leg == 1 && m == 0 && rows.Text(cReference) == "欠場") bib = "欠場";
        row += "<td nowrap style='width:7.8mm'><p class=clsNumber>" + bib + "</p></td>";
        row += "<td style='width:0.5mm'><p class=clsLane><o:p></o:p></p></td>";
        row += "<td nowrap style='width:19.5mm'>" + KanaPair(runnerKana && m > 0, kana, name) +
               "</p></td>";
        row += "<td nowrap style='width:4.0mm'><p class=clsGrade>" + grade + "</p></td>";
      }
      row += "<td><p class=MsoNormal>" + close + "</p></td>";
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

}  // namespace Frm6100
