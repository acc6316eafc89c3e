// The field results of the .doc writer (Frm6100.OutRec4): by aggregation division in ranking
// order, or in trial order.

#include <cstdlib>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/named_queries.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "office/word_html.h"
#include "output/word_programme.h"
#include "ranking/field_ranking.h"

using ryvale::Statement;

namespace Frm6100 {

namespace {

std::string Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

std::string RTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A wind in tenths behind one blank and its sign, 0 behind two; nothing for none.
std::string SpacedWind(const std::optional<int64_t>& v) {
  if (!v) return "";
  const std::string digits =
      std::to_string(std::llabs(*v) / 10) + "." + std::to_string(std::llabs(*v) % 10);
  return *v > 0 ? " +" + digits : *v < 0 ? " -" + digits : "  0.0";
}

}  // namespace

void Writer::OutRec4(bool trialOrder) {
  ryvale::TracedVoid("Frm6100.OutRec4", [&] {
    Mod0110::RankField(db_, mlngEventID);
    const std::string query = "(" + Mod0200::QuerySql("フィールド記録") + ")";
    int64_t total = 0;
    {
      Statement& c = Sql("SELECT COUNT(*) FROM " + query + " WHERE [種目ID] = ?");
      c.BindAll(mlngEventID);
      total = c.Step() ? c.Int64(0) : 0;
      c.Reset();
    }
    std::string sql;
    if (trialOrder) {
      sql = "SELECT *, '' AS [集計部門0] FROM " + query + " WHERE [種目ID] = ? ORDER BY [試技順]";
    } else if (ryvale::SchemaVersion >= "2007/01/02") {
      sql = "SELECT *, IFNULL([集計部門], '') AS [集計部門0] FROM " + query +
            " WHERE [種目ID] = ? ORDER BY " + Mod0200::GroupKey() +
            ", [順位補正], [記録] DESC, [試技順]";
    } else {
      sql = "SELECT *, '' AS [集計部門0] FROM " + query +
            " WHERE [種目ID] = ? ORDER BY [順位補正], [記録] DESC, [試技順]";
    }
    Statement& rows = Sql(sql);
    rows.BindAll(mlngEventID);
    const bool ken = p_.pmblnKenDisp;
    const bool rubyName = p_.pmbytRubyName != 0;
    const bool rubyTeam = p_.pmbytRubyTeam != 0;
    const std::string tableStart =
        "<table border=0 cellspacing=0 cellpadding=0 "
        "style='width:178.0mm;border-collapse:collapse; "
        "mso-padding-alt:0mm 0mm 0mm 0mm'>";
    const int cGroup = rows.ColumnIndex("集計部門0"), cOrder = rows.ColumnIndex("試技順"),
              cMark = rows.ColumnIndex("記録"), cWind = rows.ColumnIndex("風"),
              cCert = rows.ColumnIndex("公認記録"), cCertWind = rows.ColumnIndex("公認風"),
              cStatus = rows.ColumnIndex("失格棄権"), cRemark = rows.ColumnIndex("備考"),
              cPlace = rows.ColumnIndex("順位"), cBib = rows.ColumnIndex("ナンバー"),
              cName = rows.ColumnIndex("競技者名"), cKana = rows.ColumnIndex("競技者名カナ"),
              cGrade = rows.ColumnIndex("学年"), cTeam = rows.ColumnIndex("所属"),
              cTeamKana = rows.ColumnIndex("所属カナ"), cPref = rows.ColumnIndex("都道府県");
    std::string prevGroup(21, 'x');
    bool open = false;
    int64_t done = 0;
    while (rows.Step()) {
      const std::string group = rows.Text(cGroup);
      if (!open || group != prevGroup) {
        const int amount = !open ? (group.empty() ? 20 : 34) : (group.empty() ? 0 : 14);
        if (open) {
          Line("</table>");
          Line("</div>");
          Line(kSectionBreak);
        }
        msngPageFill += amount;
        if (msngPageFill + 14 > kPageCapacity) {
          Line(kPageBreak);
          msngPageFill = amount;
        }
        if (!open) {
          Line(mstrDivHeader);
          Line("<p class=clsShmk>" + mstrHeading + "</p>");
          Line("</div>");
          Line(kSectionBreak);
        }
        Line(mstrDivHeader);
        if (!group.empty()) Line("<p class=clsKumi>【" + Mod6000::HtmlText(group) + "】</p>");
        Line(tableStart);
        prevGroup = group;
        open = true;
      }
      msngPageFill += 14;
      if (msngPageFill > kPageCapacity) {
        Line("</table>");
        Line("</div>");
        Line(kPageBreak);
        msngPageFill = 15;
        Line(mstrDivHeader);
        Line("<p class=clsOnePt><o:p></o:p></p>");
        Line(tableStart);
      }

      std::string mark, cert;
      if (mblnWind) {
        mark = RTrim(Mod0000::FormatFieldMark(rows.OptInt64(cMark), mintTimeDisplay) +
                     SpacedWind(rows.OptInt64(cWind)));
        if (!rows.IsNull(cCert)) {
          cert = "公認" + Mod0000::FormatFieldMark(rows.OptInt64(cCert), mintTimeDisplay) +
                 SpacedWind(rows.OptInt64(cCertWind));
        }
      } else {
        mark = RTrim(Mod0000::FormatFieldMark(rows.OptInt64(cMark), mintTimeDisplay));
      }
      mark += Mod0000::StatusDisplayText(rows.Text(cStatus));
      const std::string remark = Trim(rows.Text(cRemark));
      if (!mark.empty()) {
        cert += remark;
      } else {
        mark = remark;
      }
      const std::string markCell =
          Mod6000::SpacesToNbsp(Mod6000::FitWidthSpan(Mod6000::HtmlText(mark), 11, 20.0, 0));
      const std::string certCell =
          Mod6000::SpacesToNbsp(Mod6000::FitWidthSpan(Mod6000::HtmlText(cert), 11, 90.0, 0));
      const std::string place =
          rows.IsNull(cPlace) || rows.IsNull(cMark) || !Trim(rows.Text(cStatus)).empty()
              ? std::string(kEmpty)
              : rows.Text(cPlace);
      std::string order = rows.Text(cOrder);
      order = order.size() < 3 ? "[" + std::string(2 - order.size(), ' ') + order + "]"
                               : "[" + order + "]";
      const std::string bib =
          rows.IsNull(cBib) ? std::string() : std::to_string(std::llabs(rows.Int64(cBib)));
      std::string name, kana;
      if (rubyName) {
        name = FitText(Mod0000::AlignName(rows.Text(cName), 11), 10, 20.0);
        kana = FitText(Mod0000::KanaNameNormalize(rows.Text(cKana)), 5, 20.0);
      } else {
        name = FitText(Mod0000::AlignName(rows.Text(cName), 10), 11, 20.0);
      }
      const std::string team = rows.Text(cTeam), pref = rows.Text(cPref);
      std::string teamText = team;
      if (!ken && !Trim(pref).empty()) teamText = team.empty() ? pref : team + "･" + pref;
      const double teamMm = ken ? 18.0 : 20.0;
      const std::string teamFit = FitText(teamText, rubyTeam ? 10 : 11, teamMm);
      const std::string teamKana =
          rubyTeam ? FitText(Mod0000::KanaNameNormalize(rows.Text(cTeamKana)), 5, teamMm) : "";
      const bool none = name == kEmpty;

      std::string row = "<tr>";
      row += "<td nowrap style='width:4.0mm'><p class=clsNumber>" + place + "</p></td>";
      row += "<td nowrap style='width:8.0mm'><p class=clsLane>" +
             Mod6000::FitWidthSpan(order, 11, 8.0, 0) + "</p></td>";
      row += "<td nowrap style='width:8.0mm'><p class=clsNumber>" + FitText(bib, 11, 8.0) +
             "</p></td>";
      row += "<td><p class=clsNameRuby>&nbsp</p></td>";
      row += "<td nowrap style='width:20.0mm'>" + KanaPair(rubyName, kana, name) + "</p></td>";
      row += "<td nowrap style='width:4.0mm'><p class=clsGrade>" +
             FitText(rows.Text(cGrade), 11, 4.0) + "</p></td>";
      row += std::string("<td><p class=MsoNormal>") + (none ? kEmpty : "(") + "</p></td>";
      if (ken) {
        row += "<td nowrap style='width:18.0mm'>" + KanaPair(rubyTeam, teamKana, teamFit) +
               "</p></td>";
        row += std::string("<td style='width:2.0mm'><p class=MsoNormal>") + (none ? kEmpty : "･") +
               "</p></td>";
        row += "<td nowrap style='width:6.0mm'><p class=clsName>" + FitText(pref, 11, 6.0) +
               "</p></td>";
      } else {
        row += "<td nowrap style='width:20.0mm'>" + KanaPair(rubyTeam, teamKana, teamFit) +
               "</p></td>";
      }
      row += std::string("<td><p class=MsoNormal>") + (none ? kEmpty : ")") + "</p></td>";
      row += "<td nowrap style='width:20.0mm'><p class=clsRecord>" + markCell + "</p></td>";
      row += "<td nowrap style='width:86.0mm'><p class=clsRecord>" + certCell + "</p></td>";
      row += "</tr>";
      Line(row);
      ++done;
      RowProgress(done, total);
    }
    rows.Reset();
    if (open) {
      Line("</table>");
      Line("</div>");
      Line(mstrDivHeader);
      Line("<p class=clsMiniLine><o:p></o:p></p>");
      Line("</div>");
      Line(kSectionBreak);
      msngPageFill += 3;
    }
  });
}

}  // namespace Frm6100
