// The start lists of the .doc writer: individual track and field lists (Frm6100.OutPrg1) and
// relay lists (Frm6100.OutPrg2).

#include <cmath>
#include <cstdlib>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "core/globals.h"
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

// Integer division after rounding to a whole number, halves to even.
int RoundDiv(double a, int b) {
  const double r = std::nearbyint(a);
  return static_cast<int>(static_cast<long>(r) / b);
}

std::string AbsBib(const std::optional<int64_t>& bib) {
  return bib ? std::to_string(std::llabs(*bib)) : std::string();
}

// The last n characters of text.
std::string RightChars(const std::string& text, size_t n) {
  std::u32string u = ryvale::cp932::ToU32(text);
  if (u.size() > n) u = u.substr(u.size() - n);
  return ryvale::cp932::ToUtf8(u);
}

}  // namespace

void Writer::OutPrg1() {
  ryvale::TracedVoid("Frm6100.OutPrg1", [&] {
    const int r = mintRound;
    const bool field = mintEventKind == 2;
    const bool ken = p_.pmblnKenDisp;
    const bool rubyName = p_.pmbytRubyName != 0;
    const bool rubyTeam = p_.pmbytRubyTeam != 0;
    int64_t rowCount = 0;
    int listLength = 0;
    std::string listSql;
    if (!field) {
      const std::string where = " WHERE [種目ID] = ? AND [ラウンド] = ?" + HeatFilter();
      Statement& c = Sql("SELECT COUNT(*) FROM [マスタ_エントリー]" + where);
      c.BindAll(mlngEventID, r);
      BindHeatFilter(c, 3);
      rowCount = c.Step() ? c.Int64(0) : 0;
      c.Reset();
      listLength = mintLaneCount[r];
      listSql =
          "SELECT [レーン], [組], [ナンバー], [競技者名], [競技者名カナ], [学年], [所属], "
          "[所属カナ], [都道府県], [参考記録] FROM [マスタ_エントリー]" +
          where + " ORDER BY [組], [レーン]";
    } else {
      Statement& c = Sql("SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [種目ID] = ?");
      c.BindAll(mlngEventID);
      rowCount = c.Step() ? c.Int64(0) : 0;
      c.Reset();
      listLength = static_cast<int>(rowCount);
      mintLaneCount[r] = listLength;
      listSql =
          "SELECT [試技順], 1, [ナンバー], [競技者名], [競技者名カナ], [学年], [所属], "
          "[所属カナ], [都道府県], NULL FROM [マスタ_フィールド] WHERE [種目ID] = ?"
          " ORDER BY [試技順]";
    }
    const bool wide = listLength >= 10 || field;
    const bool manyHeats = !field && mintHeatCount[r] >= 2;

    std::string writeIn;
    if (field) {
      writeIn = "(  )   m   ";
    } else if (mintTimeDisplay == 0) {
      writeIn = "(  )   ″  ";
    } else {
      writeIn = "(  ) ′ ″ ";
    }
    writeIn = Mod6000::SpacesToNbsp(writeIn);
    const std::string tableStart =
        std::string("<table border=0 cellspacing=0 cellpadding=0 style='") +
        (ken ? "width:86.1mm" : "width:83.4mm") +
        ";border-collapse:collapse; mso-padding-alt:0mm 0mm 0mm 0mm'>";
    const std::string tableMore =
        std::string("<table border=0 cellspacing=0 cellpadding=0 style='") +
        (ken ? "width:85.9mm" : "width:83.2mm") +
        ";border-collapse:collapse; mso-padding-alt:0mm 0mm 0mm 0mm'>";

    Statement& rows = Sql(listSql);
    if (!field) {
      rows.BindAll(mlngEventID, r);
      BindHeatFilter(rows, 3);
    } else {
      rows.BindAll(mlngEventID);
    }
    int E[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int k = 0;
    int64_t prevHeat = 0;
    int blocks = 0;
    int64_t written = 0;
    while (rows.Step()) {
      const int64_t rowNo = rows.OptInt64(0).value_or(0);
      const int64_t heat = rows.OptInt64(1).value_or(0);
      if (blocks == 0 || heat != prevHeat) {
        // A new block: a heat, or the whole field list.
        std::string caption;
        if (!field && mintHeatCount[r] >= 2) caption = "【" + std::to_string(heat) + "組】";
        if (!field && mblnWind) caption += "(＋・－　　　　ｍ)";
        const int reserve = blocks == 0 ? (caption.empty() ? 20 : 34) : (caption.empty() ? 3 : 17);
        for (int i = 3; i < 8; ++i) E[i] = listLength;
        k = 0;
        if (!wide) {
          E[0] = E[1] = E[2] = listLength;
        } else {
          E[0] = (listLength + 1) / 2;
          if (msngPageFill + E[0] * 14 + reserve >= kPageCapacity && listLength > 50) {
            const int room = RoundDiv(kPageCapacity - (msngPageFill + reserve), 14);
            if (room >= 1) {
              E[0] = room;
            } else if (E[0] * 14 + reserve >= kPageCapacity) {
              E[0] = (static_cast<int>(kPageCapacity) - reserve) / 14;
            }
            E[1] = 2 * E[0];
            E[2] = E[1] + (E[3] - E[1] + 1) / 2;
            if ((E[2] - E[1]) * 14 + 1 >= kPageCapacity) {
              E[2] = E[1] + 54;
              E[3] = E[2] + 54;
              E[4] = E[3] + (E[5] - E[3] + 1) / 2;
              if ((E[4] - E[3]) * 14 + 1 >= kPageCapacity) {
                E[4] = E[3] + 54;
                E[5] = E[4] + 54;
                E[6] = E[5] + (E[7] - E[5] + 1) / 2;
              }
            }
          } else {
            E[1] = E[2] = listLength;
          }
        }
        const bool partner = !wide && blocks % 2 == 1;
        if (blocks > 0) {
          Line("</table>");
          if (!partner) {
            Line("</div>");
            Line(kSectionBreak);
            if (msngPageFill + 3 < kPageCapacity) SpacerBlock();
          }
        }
        if (partner) {
          Line(kColumnBreak);
        } else {
          const double height = E[0] * 14 + reserve;
          msngPageFill += height;
          if (msngPageFill > kPageCapacity) {
            Line(kPageBreak);
            msngPageFill = height;
          }
          if (blocks == 0) {
            Line(mstrDivHeader);
            Line("<p class=clsShmk>" + mstrHeading + "</p>");
            Line("</div>");
            Line(kSectionBreak);
          }
          Line(mstrDivDetail);
        }
        if (!caption.empty()) Line("<p class=clsKumi>" + caption + "</p>");
        Line(tableStart);
        prevHeat = heat;
        ++blocks;
      }
      // The eighth column takes whatever is left.
      if (k < 7 && rowNo > E[k]) {
        Line("</table>");
        Line("</div>");
        if (k % 2 == 1) {
          Line(kPageBreak);
          msngPageFill = (E[k + 1] - E[k]) * 14 + 1;
        } else {
          Line(kColumnBreak);
        }
        Line(mstrDivDetail);
        if (k >= 1) {
          Line("<p class=clsOnePt><o:p></o:p></p>");
        } else if (manyHeats) {
          Line("<p class=MsoNormal><o:p></o:p></p>");
        }
        Line(tableMore);
        ++k;
      }

      // The cells.
      const std::string_view team = TextOf(rows, 6);
      const std::string_view pref = TextOf(rows, 8);
      const std::string_view reference = TextOf(rows, 9);
      std::string cellWriteIn = writeIn;
      if (p_.pmbytTeamChk == 1) {
        if (mintHeatCount[r] >= 2) {
          cellWriteIn = TeamNameChk(db_, mlngEventID, r, static_cast<int32_t>(prevHeat), team);
        }
      } else if (p_.pmbytTeamChk == 2) {
        cellWriteIn = "(" +
                      Mod6000::SpacesToNbsp(
                          Mod6000::HtmlText(RightChars("         " + std::string(reference), 9))) +
                      ")";
      } else if (p_.pmbytTeamChk == 3 && reference == "欠場") {
        cellWriteIn = "欠場";
      }
      const double nameMm = ken ? 19.5 : 20.5;
      const double teamMm = ken ? 17.5 : 20.8;
      const std::string name = Mod0000::AlignName(
          TextOf(rows, 3), static_cast<int16_t>((ken ? 9 : 10) + (rubyName ? 1 : 0)));
      const bool none = name.empty();
      std::string teamText(team);
      if (!ken && !Trim(pref).empty()) {
        teamText = team.empty() ? std::string(pref) : teamText + "･" + std::string(pref);
      }
      // The row straight into one buffer: the lists are the longest part of a programme.
      using Mod6000::AppendFitted;
      std::string& row = row_;
      row.clear();
      // Both right-aligned and filling their cells at their widest, lane 1 and bib 2101 would
      // read "12101": 0.4 mm of the lane and 0.2 mm of the bib go to the gap between them.
      row += "<tr><td nowrap style='width:3.5mm'><p class=clsLane>";
      AppendFitted(row, rows.IsNull(0) ? std::string() : std::to_string(rowNo), 11, 3.5);
      row +=
          "</p></td><td style='width:1.0mm'><p class=clsNumber><o:p></o:p></p></td>"
          "<td nowrap style='width:7.6mm'><p class=clsNumber>";
      AppendFitted(row, AbsBib(rows.OptInt64(2)), 11, 7.6);
      Add(row,
          "</p></td><td style='width:0.4mm'><p class=clsNumber><o:p></o:p></p></td>"
          "<td nowrap style='width:",
          ken ? "19.5" : "20.5", "mm'>");
      if (rubyName) {
        row += "<p class=clsNameRuby>";
        AppendFitted(row, Mod0000::KanaNameNormalize(TextOf(rows, 4)), 5, nameMm);
        row += "</p><p class=clsName10pt>";
        AppendFitted(row, name, 10, nameMm);
      } else {
        row += "<p class=clsName>";
        AppendFitted(row, name, 11, nameMm);
      }
      Add(row, "</p></td><td nowrap style='width:", ken ? "3.4" : "4.0", "mm'><p class=clsGrade>");
      AppendFitted(row, TextOf(rows, 5), 11, ken ? 3.4 : 4.0);
      Add(row, "</p></td><td style='width:2.0mm'><p class=MsoNormal>", none ? kEmpty : "(",
          "</p></td><td nowrap style='width:", ken ? "17.5" : "20.8", "mm'>");
      if (rubyTeam) {
        row += "<p class=clsNameRuby>";
        AppendFitted(row, Mod0000::KanaNameNormalize(TextOf(rows, 7)), 5, teamMm);
        row += "</p><p class=clsName10pt>";
        AppendFitted(row, teamText, 10, teamMm);
      } else {
        row += "<p class=clsName>";
        AppendFitted(row, teamText, 11, teamMm);
      }
      row += "</p></td>";
      if (ken) {
        Add(row, "<td style='width:1.6mm'><p class=clsName09pt>", none ? kEmpty : "･",
            "</p></td><td nowrap style='width:6.0mm'><p class=clsName>");
        AppendFitted(row, pref, 11, 6.0);
        row += "</p></td>";
      }
      Add(row, "<td style='width:2.0mm'><p class=MsoNormal>", none ? kEmpty : ")",
          "</p></td><td nowrap style='width:21.4mm'><p class=clsKinyu>", cellWriteIn,
          "</p></td></tr>");
      Line(row);
      ++written;
      RowProgress(written, rowCount);
    }
    rows.Reset();
    if (blocks > 0) {
      Line("</table>");
      if ((!wide && blocks % 2 == 1) || k == 2) Line(kColumnBreak);
      Line("</div>");
      Line(kSectionBreak);
      if (!(field && p_.pmblnBest8)) {
        SpacerBlock();
        msngPageFill += 3;
      }
    }
  });
}

void Writer::OutPrg2() {
  ryvale::TracedVoid("Frm6100.OutPrg2", [&] {
    const int r = mintRound;
    const int heats = mintHeatCount[r];
    const int lanes = mintLaneCount[r];
    const bool rubyTeam = p_.pmbytRubyTeam != 0;
    const bool runnerKana = p_.pmbytRubyName != 0 && ryvale::SchemaVersion > "2007/01/02";
    const std::string where = " WHERE [種目ID] = ? AND [ラウンド] = ?";
    const std::string filter = HeatFilter();

    // The last lane that holds a relay team, per heat (a heat without one counts 0).
    std::map<int64_t, int64_t> lastTeamLane;
    {
      Statement& q = Sql("SELECT [組], MAX([レーン]) FROM [マスタ_Rエントリー]" + where +
                         " AND [チーム名] IS NOT NULL" + filter + " GROUP BY [組]");
      q.BindAll(mlngEventID, r);
      BindHeatFilter(q, 3);
      while (q.Step()) lastTeamLane[q.OptInt64(0).value_or(0)] = q.OptInt64(1).value_or(0);
      q.Reset();
    }
    int64_t rowCount = 0;
    {
      Statement& c = Sql("SELECT COUNT(*) FROM [マスタ_Rエントリー]" + where + filter);
      c.BindAll(mlngEventID, r);
      BindHeatFilter(c, 3);
      rowCount = c.Step() ? c.Int64(0) : 0;
      c.Reset();
    }
    std::string writeIn = mintTimeDisplay == 0 ? "(    )      ″      " : "(    )   ′   ″    ";
    writeIn = Mod6000::SpacesToNbsp(writeIn);

    std::string cols = "SELECT [組], [レーン], [チーム名], [チーム名カナ], [都道府県], [参考記録]";
    for (int m = 1; m <= 8; ++m) {
      const std::string d = std::to_string(m);
      cols +=
          ", [ナンバー" + d + "], [競技者名" + d + "], [競技者名カナ" + d + "], [学年" + d + "]";
    }
    Statement& rows =
        Sql(cols + " FROM [マスタ_Rエントリー]" + where + filter + " ORDER BY [組], [レーン]");
    rows.BindAll(mlngEventID, r);
    BindHeatFilter(rows, 3);

    int64_t prevHeat = 0;
    bool started = false;
    bool pageBreakMark = false;
    int64_t printed = 0;              // lanes printed for the current heat
    std::map<int64_t, int> bandRows;  // runner rows per band
    int64_t written = 0;
    // The band open in the work file and the column of its last lane block; a band opens at its
    // first printed lane and closes after its last one, so a lane without its slot row leaves its
    // column empty instead of a band closed that was never opened.
    int64_t openBand = -1;
    int64_t lastColumn = 0;
    // The heat's caption stands over the first column of its first printed band, whichever lanes
    // that band holds; -1 until the heat has one.
    int64_t captionBand = -1;
    auto caption = [&](int64_t heat, int64_t lane) -> std::string {
      if (heats < 2) return "<p class=clsMiniLine>&nbsp</p>";
      if ((lane - 1) / 4 != captionBand) return "<p class=clsMiniLine>&nbsp</p>";
      return (lane - 1) % 4 == 0 ? "<p class=clsKumi>【" + std::to_string(heat) + "組】</p>"
                                 : "<p class=clsKumi>&nbsp</p>";
    };
    // A lane block: the caption, the team and its runner rows, the write-in line. A blank one
    // (a column without a team) has the same rows empty: the reader balances a band's columns,
    // and over columns of unequal height it moved a team's last runners into the next column.
    auto laneBlock = [&](int64_t heat, int64_t lane, bool blank) {
      const int64_t band = (lane - 1) / 4;
      // The blank write-in line holds a space: a section that ends in a paragraph with nothing
      // in it loses its last column break on the way to the saved document.
      std::string team = kEmpty, teamKana = kEmpty, lineWriteIn = "&nbsp;";
      if (!blank) {
        const std::string pref = Trim(rows.Text(4));
        std::string teamText = rows.Text(2);
        if (!pref.empty()) teamText += "･" + pref;
        team = FitText(teamText, rubyTeam ? 10 : 11, 32.0);
        teamKana = rubyTeam ? FitText(Mod0000::KanaNameNormalize(rows.Text(3)), 5, 32.0) : "";
        lineWriteIn = writeIn;
        if (p_.pmbytTeamChk == 3 && rows.Text(5) == "欠場") lineWriteIn = "欠場";
      }
      std::string block = caption(heat, lane);
      block +=
          "<table border=0 cellspacing=0 cellpadding=0 style='width:40.0mm;border-collapse:"
          "collapse; mso-padding-alt:0mm 0mm 0mm 0mm'>";
      block += "<tr><td nowrap style='width:7.8mm'><p class=clsRLane>" +
               (blank ? kEmpty : std::to_string(lane)) +
               "</p></td><td nowrap colspan=4 style='width:32.2mm'>" +
               KanaPair(rubyTeam, teamKana, team, "clsRTeam", "clsRTeam10pt") + "</p></td></tr>";
      const auto it = bandRows.find(band);
      const int runners = it == bandRows.end() ? 6 : it->second;
      for (int m = 1; m <= runners; ++m) {
        std::string bib = kEmpty, name = kEmpty, kana = kEmpty, grade = kEmpty;
        if (!blank) {
          const int base = 6 + (m - 1) * 4;
          bib = FitText(AbsBib(rows.OptInt64(base)), 11, 7.8);
          const std::string_view rawName = TextOf(rows, base + 1);
          if (runnerKana) {
            name = FitText(Mod0000::AlignName(rawName, 11), 10, 20.0);
            kana = FitText(Mod0000::KanaNameNormalize(TextOf(rows, base + 2)), 5, 20.0);
          } else {
            name = FitText(Mod0000::AlignName(rawName, 10), 11, 20.0);
          }
          grade = FitText(TextOf(rows, base + 3), 11, 4.0);
        }
        const bool none = name == kEmpty;
        const std::string order = std::string(none ? "" : "(") + "　" + (none ? "" : ")");
        if (m == 1) {
          block += "<tr><td nowrap style='width:7.8mm'><p class=MsoNormal>" + order +
                   "</p></td><td nowrap style='width:7.8mm'><p class=clsNumber>" + bib +
                   "</p></td><td style='width:0.4mm'><p class=clsNumber><o:p></o:p></p></td>"
                   "<td nowrap style='width:20.0mm'>" +
                   KanaPair(runnerKana, kana, name) +
                   "</p></td><td nowrap style='width:4.0mm'><p class=clsGrade>" + grade +
                   "</p></td></tr>";
        } else {
          block += "<tr><td nowrap><p class=MsoNormal>" + order +
                   "</p></td><td nowrap><p class=clsNumber>" + bib +
                   "</p></td><td><p class=clsNumber><o:p></o:p></p></td><td nowrap>" +
                   KanaPair(runnerKana, kana, name) + "</p></td><td nowrap><p class=clsGrade>" +
                   grade + "</p></td></tr>";
        }
      }
      block += "</table><p class=clsKinyu>" + lineWriteIn + "</p>";
      return block;
    };
    auto closeBand = [&] {
      for (int64_t f = lastColumn + 1; f <= 3; ++f) {
        Line(kColumnBreak);
        Line(laneBlock(prevHeat, openBand * 4 + f + 1, true));
      }
      Line("</div>");
      openBand = -1;
    };
    while (rows.Step()) {
      const int64_t heat = rows.OptInt64(0).value_or(0);
      const int64_t lane = rows.OptInt64(1).value_or(0);
      if (!started || heat != prevHeat) {
        if (openBand >= 0) closeBand();
        captionBand = -1;
        const auto last = lastTeamLane.find(heat);
        const int64_t lastLane = last == lastTeamLane.end() ? 0 : last->second;
        printed = lanes <= 8 ? lanes : (lastLane <= 8 ? 8 : lanes);
        bandRows.clear();
        const int64_t bands = printed > 0 ? (printed - 1) / 4 + 1 : 0;
        for (int64_t b = 0; b < bands; ++b) bandRows[b] = 6;
        {
          Statement& q =
              Sql("SELECT ([レーン] - 1) / 4, MAX([競技者名7]), MAX([競技者名8])"
                  " FROM [マスタ_Rエントリー]" +
                  where + " AND [組] = ? GROUP BY ([レーン] - 1) / 4");
          q.BindAll(mlngEventID, r, heat);
          while (q.Step()) {
            const int64_t band = q.OptInt64(0).value_or(0);
            if (!q.Text(2).empty()) {
              bandRows[band] = 8;
            } else if (!q.Text(1).empty()) {
              bandRows[band] = 7;
            }
          }
          q.Reset();
        }
        double height = heats >= 2 ? 14 : 3;
        for (int64_t b = 0; b < bands; ++b) {
          const auto it = bandRows.find(b);
          height += ((it == bandRows.end() ? 6 : it->second) + 2) * 14 + 3;
        }
        if (!started) {
          msngPageFill += height + 20;
          if (msngPageFill > kPageCapacity) {
            Line(kPageBreak);
            msngPageFill = height + 20;
          }
          Line(mstrDivHeader);
          Line("<p class=clsShmk>" + mstrHeading + "</p>");
          Line("</div>");
        } else {
          msngPageFill += height;
          if (msngPageFill > kPageCapacity) {
            Line(kPageBreak);
            msngPageFill = height;
            pageBreakMark = true;
          }
        }
        prevHeat = heat;
        started = true;
      }
      if (lane <= printed && lane > 0) {
        const int64_t band = (lane - 1) / 4;
        const int64_t column = (lane - 1) % 4;
        if (openBand != band) {
          if (openBand >= 0) closeBand();
          if (!pageBreakMark) Line(kSectionBreak);
          pageBreakMark = false;
          Line(mstrDivDetailR);
          openBand = band;
          if (captionBand < 0) captionBand = band;
          // The columns of the lanes before it that have no slot row stay empty.
          for (int64_t c = 0; c < column; ++c) {
            if (c > 0) Line(kColumnBreak);
            Line(laneBlock(heat, band * 4 + c + 1, true));
          }
          if (column > 0) Line(kColumnBreak);
        } else {
          for (int64_t c = lastColumn + 1; c < column; ++c) {
            Line(kColumnBreak);
            Line(laneBlock(heat, band * 4 + c + 1, true));
          }
          Line(kColumnBreak);
        }
        lastColumn = column;
        Line(laneBlock(heat, lane, false));
        // The end of a band.
        if (lane == printed || column == 3) closeBand();
      }
      ++written;
      RowProgress(written, rowCount);
    }
    rows.Reset();
    if (openBand >= 0) closeBand();
    if (started) {
      Line(kSectionBreak);
      SpacerBlock();
      msngPageFill += 3;
    }
  });
}

}  // namespace Frm6100
