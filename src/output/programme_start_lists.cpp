// The programme writer's start lists of track events: the heats of an individual round, the
// write-in blocks of blank heats or ranking rows, and the relay start list with its runners.

#include "output/programme_docx_internal.h"

namespace Frm9460 {

void Writer::OutEntry1(bool ablnEventHead) {
  ryvale::TracedVoid("Frm9460.OutEntry1", [&] {
    const char* widthList = !p_.pmblnKenDisp      ? "240,495,55,1230,255,105,1340,105,1175"
                            : p_.pmbytKenMae != 1 ? "240,465,20,1120,240,105,1120,60,350,105,1175"
                                                  : "240,465,20,1120,240,105,350,60,1120,105,1175";
    const std::vector<int> w = Mod6001::SplitWidths(widthList);
    const int teamWidth = p_.pmblnKenDisp ? 1120 : 1340;
    const int kenWidth = 350;
    const int closeIdx = p_.pmblnKenDisp ? 9 : 7;
    const int lastIdx = p_.pmblnKenDisp ? 10 : 8;
    const bool field = mintEventKind != 0;
    const int round = mintRound;

    bool none = false;
    std::vector<int64_t> heats = FilterHeats(&none);
    if (none) return;
    ReadScope read(db_);
    const std::string f = parts::HeatFilterSql(heats);
    int64_t count = 0;
    Statement* rowsp = nullptr;
    if (!field) {
      Statement& c = Sql("SELECT COUNT(*) FROM [マスタ_エントリー]"
                         " WHERE [種目ID] = ? AND [ラウンド] = ?" + f);
      EndRead end{c};
      BindRoundHeats(c, heats);
      if (c.Step()) count = c.Int64(0);
      rowsp = &Sql("SELECT * FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = ?" + f +
                   " ORDER BY [組], [レーン]");
      BindRoundHeats(*rowsp, heats);
    } else {
      count = db_.QueryInt("SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [種目ID] = ?",
                           mlngEventID)
                  .value_or(0);
      mintLane[round] = static_cast<int>(count);
      rowsp = &Sql("SELECT * FROM [マスタ_フィールド] WHERE [種目ID] = ? ORDER BY [試技順]");
      rowsp->BindAll(mlngEventID);
    }
    Statement& rows = *rowsp;
    EndRead endRows{rows};
    const int N = mintLane[round];
    const bool split = N >= 10 || field;
    int heatsWritten = 0;
    int64_t prevHeat = 0;
    int64_t rowsWritten = 0;
    int b[8] = {0};
    int k = 0;
    std::string caption;
    const std::string writeIn = field ? "(  )   m   "
                                : mintTimeDisp == 0 ? "(  )   ″  "
                                                    : "(  ) ′ ″ ";
    const int colNo = rows.ColumnIndex(field ? "試技順" : "レーン");
    const int colHeat = field ? -1 : rows.ColumnIndex("組");
    const PersonColumns person(rows);
    const int colAbsent = rows.ColumnIndex(field ? "失格棄権" : "参考記録");
    std::string row;
    while (rows.Step()) {
      const int no = ToInt(rows.OptInt64(colNo));
      const int64_t heat = field ? 1 : rows.OptInt64(colHeat).value_or(0);
      if (heat != prevHeat) {
        // Heat block.
        caption.clear();
        if (!field) {
          if (mintKumi[round] >= 2) caption = "【" + std::to_string(heat) + "組】";
          if (mblnWind) caption += kWindWriteIn;
        }
        int H;
        if (heatsWritten == 0) {
          if (ablnEventHead) {
            H = (caption.empty() ? 20 : 34) + HeadHeight();
          } else {
            H = caption.empty() ? 0 : 14;
          }
          if (p_.pmblnSepRound) H += 14;
        } else {
          H = caption.empty() ? 3 : 17;
        }
        k = 0;
        parts::StartColumns(b, N, split);
        if (split) {
          if (msngPageFill + b[0] * 14 + H < kPageCapacity || N <= 50) {
            b[1] = b[2] = N;
          } else {
            int R = IDiv(kPageCapacity - (msngPageFill + H), 14);
            if (R >= 1) {
              b[0] = R;
            } else if (b[0] * 14 + H >= kPageCapacity) {
              b[0] = IDiv(kPageCapacity - H, 14);
            }
            parts::SpreadColumns(b, kPageCapacity);
          }
        }
        OpenHeatCell(heatsWritten, heatsWritten % 2 == 1 && !split, b[0] * 14 + H,
                     p_.pmblnKaiPage && heatsWritten == 0 && mlngEventIdx > 0, ablnEventHead,
                     caption, widthList);
        prevHeat = heat;
        ++heatsWritten;
      }
      // Column switch.
      if (k < 7 && no > b[k]) {
        SwitchColumn(k, b, !caption.empty(), widthList);
        ++k;
      }
      // The row.
      const std::string team = rows.Text(person.team);
      const std::string ken = rows.Text(person.ken);
      const bool noTeam = team.empty() && ken.empty();
      const std::optional<int64_t> bib = rows.OptInt64(person.bib);
      std::string last = writeIn;
      switch (p_.pmbytTeamChk) {
        case 1:
          if (mintKumi[round] >= 2) {
            last = TeamNameChk(db_, mlngEventID, round, static_cast<int32_t>(heat), team);
          }
          break;
        case 2:
          last = "(" + RightChars("         " + rows.Text(colAbsent), 9) + ")";
          break;
        case 3:
          if (rows.Text(colAbsent) == "欠場") last = "欠場";
          break;
        default:
          break;
      }
      row.clear();
      row += "<w:tr>";
      Mod6001::AppendCells(
          row, {parts::Para("P03", std::to_string(no), 11, w[0]), parts::BibPara(bib, w[1]), "<w:p/>",
                MakeNameCell(p_.pmbytRubyName, rows.Text(person.name), rows.Text(person.kana), w[3]),
                parts::Para("P06", rows.Text(person.grade), 11, w[4]),
                parts::BracketPara(noTeam, "(", w[5] + 20)});
      row += MakeTeamCell(p_.pmblnKenDisp, p_.pmbytKenMae, p_.pmbytRubyTeam, team,
                          rows.Text(person.teamKana), ken, teamWidth, kenWidth);
      Mod6001::AppendCells(
          row, {parts::BracketPara(noTeam, ")", w[closeIdx] + 20),
                last == "欠場" ? parts::Para("P0A", last, 11, w[lastIdx])
                               : Mod6001::MakeParagraph(
                                     "P09", Mod6001::MakeRun(last, 10.5, w[lastIdx], 0),
                                     "<w:wordWrap w:val=\"0\"/>")});
      row += "</w:tr>";
      Line(row);
      ++rowsWritten;
      RowProgress(rowsWritten, count);
    }
    if (heatsWritten > 0) {
      CloseCell();
      if ((heatsWritten % 2 == 1 && !split) || k == 2) {
        Line(Mod6001::MakeCell("<w:p/>", 0));
        Line(Mod6001::MakeCell("<w:p/>", 0));
      }
      // This list's spacer row spans its three columns with the cell's no-wrap mark.
      CloseOuterTable("<w:tr><w:trPr><w:trHeight w:hRule=\"exact\" w:val=\"60\"/></w:trPr>" +
                          Mod6001::MakeCell("<w:p/>", 3) + "</w:tr>",
                      !(field && p_.pmblnBest8));
    }
  });
}

void Writer::OutEntry3(const std::string& caption, int heats, int rows, bool wind,
                       const std::string& captions, const std::string& widths) {
  ryvale::TracedVoid("Frm9460.OutEntry3", [&] {
    const std::vector<std::string> caps = parts::SplitList(captions);
    const int total = rows * heats;
    for (int h = 1; h <= heats; ++h) {
      std::string heatText = heats > 1 ? "【" + std::to_string(h) + "組】" : std::string();
      if (wind) heatText += kWindWriteIn;
      std::string captionLine;
      int D;
      if (h == 1 && !caption.empty()) {
        if (heats == 1) {
          captionLine = caption + "<w:r><w:rPr><w:rStyle w:val=\"C1\"/></w:rPr><w:t>" +
                        Mod6001::XmlEscape(heatText) + "</w:t></w:r>";
          heatText.clear();
        } else {
          captionLine = caption;
        }
        D = heatText.empty() ? 34 : 48;
      } else if (h == 1) {
        D = 14;
      } else {
        D = heatText.empty() ? 14 : 28;
      }
      msngPageFill += rows * 15 + D + 3;
      std::string pb;
      if (msngPageFill > kPageCapacity) {
        pb = kPageBreakRun;
        msngPageFill = rows * 15 + D + 3;
      }
      if (h == 1 && !caption.empty()) {
        Line(Mod6001::MakeParagraph("P0E", pb + captionLine, ""));
        pb.clear();
      }
      if (!heatText.empty()) {
        Line(Mod6001::MakeParagraph(
            "P02", pb + "<w:r><w:t>" + Mod6001::XmlEscape(heatText) + "</w:t></w:r>", ""));
        pb.clear();
      }
      if (!pb.empty()) Line(kPageBreakPara);
      Line(Mod6001::MakeTableStart("T02", widths));
      std::string line = "<w:tr>";
      for (const std::string& c : caps) {
        line += Mod6001::MakeCell("<w:p><w:r><w:t>" + Mod6001::XmlEscape(c) + "</w:t></w:r></w:p>", 0);
      }
      line += "</w:tr>";
      Line(line);
      for (int r = 1; r <= rows; ++r) {
        line = "<w:tr>";
        line += Mod6001::MakeCell("<w:p><w:r><w:t>" + std::to_string(r) + "</w:t></w:r></w:p>", 0);
        for (size_t c = 1; c < caps.size(); ++c) line += Mod6001::MakeCell("<w:p/>", 0);
        line += "</w:tr>";
        Line(line);
      }
      Line("</w:tbl>");
      RowProgress(h, total);
    }
    if (heats > 0) OutSpacerTable();
  });
}

std::string Writer::OutEntry2ForTesting(int32_t eventId, int round, bool head, int columns,
                                        double pageFill) {
  std::string out;
  if (!StartForTesting(out, eventId, round, pageFill)) return out;
  OutEntry2(head, columns);
  return out;
}

void Writer::OutEntry2(bool ablnEventHead, int avarRetsu) {
  ryvale::TracedVoid("Frm9460.OutEntry2", [&] {
    const int C = avarRetsu == 0 ? 4 : avarRetsu;
    const bool four = C == 4;
    const int teamW = four ? 1928 : 1675;
    const int bibW = four ? 440 : 335;
    const int nameW = four ? 1230 : 1120;
    const int gradeW = four ? 240 : 220;
    const char* gridWidths = four ? "2368,207,2368,207,2368,207,2368"
                                  : "1981,47,1981,47,1981,47,1981,47,1981";
    const char* teamWidths = four ? "420,440,18,1230,240" : "286,335,1120,220";
    const int span = 2 * C - 1;
    const int round = mintRound;
    const int N = mintLane[round];
    const std::string writeIn = mintTimeDisp == 0 ? (four ? "(    )      ″      " : "(   )      ″     ")
                                                  : (four ? "(    )   ′   ″    " : "(   )   ′   ″   ");
    const std::string spacerRow =
        "<w:tr><w:trPr><w:trHeight w:hRule=\"exact\" w:val=\"60\"/></w:trPr><w:tc><w:tcPr>"
        "<w:gridSpan w:val=\"" + std::to_string(span) + "\"/></w:tcPr><w:p/></w:tc></w:tr>";
    const std::string gapCell = "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc>";

    bool none = false;
    std::vector<int64_t> heats = FilterHeats(&none);
    if (none) return;
    ReadScope read(db_);
    const std::string f = parts::HeatFilterSql(heats);
    std::map<int64_t, int64_t> maxLane;
    {
      Statement& m = Sql("SELECT [組], MAX([レーン]) FROM [マスタ_Rエントリー]"
                         " WHERE [種目ID] = ? AND [ラウンド] = ? AND [チーム名] IS NOT NULL" + f +
                         " GROUP BY [組]");
      EndRead end{m};
      BindRoundHeats(m, heats);
      while (m.Step()) maxLane[m.Int64(0)] = m.OptInt64(1).value_or(0);
    }
    int64_t count = 0;
    {
      Statement& c = Sql("SELECT COUNT(*) FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ?" + f);
      EndRead end{c};
      BindRoundHeats(c, heats);
      if (c.Step()) count = c.Int64(0);
    }
    Statement& rows = Sql("SELECT * FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ?" + f +
                          " ORDER BY [組], [レーン]");
    EndRead endRows{rows};
    BindRoundHeats(rows, heats);
    const int cHeat = rows.ColumnIndex("組");
    const int cLane = rows.ColumnIndex("レーン");
    const int cTeam = rows.ColumnIndex("チーム名");
    const int cTeamKana = rows.ColumnIndex("チーム名カナ");
    const int cKen = rows.ColumnIndex("都道府県");
    const int cRef = rows.ColumnIndex("参考記録");
    const RunnerColumns runner(rows);
    int64_t prevHeat = 0;
    int64_t rowsDone = 0;
    int U = 0;
    std::array<int, 25> tierRows{};
    auto tierHeight = [&](int t) { return (tierRows[t] + 2) * 14 + 3; };
    std::string line;
    // The tier row open in the table and the column of its last team block; a tier opens at
    // its first printed lane and closes after its last one, so a lane without its slot row
    // leaves its column empty instead of a row closed that was never opened. The heat's caption
    // stands above its first tier, whichever lanes that tier holds.
    int openTier = -1;
    int lastColumn = 0;
    bool heatCaptioned = false;
    auto closeTier = [&] {
      for (int c = lastColumn + 1; c < C; ++c) Line(gapCell + gapCell);
      Line("</w:tr>");
      openTier = -1;
    };
    while (rows.Step()) {
      const int64_t heat = rows.OptInt64(cHeat).value_or(0);
      const int L = ToInt(rows.OptInt64(cLane));
      if (heat != prevHeat) {
        if (openTier >= 0) closeTier();
        heatCaptioned = false;
        if (N <= 8) {
          U = N;
        } else {
          auto it = maxLane.find(heat);
          U = it != maxLane.end() && it->second > 8 ? N : 8;
        }
        tierRows.fill(6);
        {
          Statement& t = Sql("SELECT ([レーン] - 1) / ?, MAX([競技者名7]), MAX([競技者名8])"
                             " FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?"
                             " GROUP BY ([レーン] - 1) / ?");
          EndRead end{t};
          t.BindAll(C, mlngEventID, round, heat, C);
          while (t.Step()) {
            const int64_t tier = t.OptInt64(0).value_or(-1);
            if (tier < 0 || tier > 24) continue;
            if (!t.Text(2).empty()) {
              tierRows[tier] = 8;
            } else if (!t.Text(1).empty()) {
              tierRows[tier] = 7;
            }
          }
        }
        int H = mintKumi[round] > 1 ? 14 : 3;
        int T = 0;
        for (int t = 0; t <= (U > 0 ? (U - 1) / C : -1) && t < 25; ++t) T += tierHeight(t);
        auto overflow = [&] {
          return N < 10 ? msngPageFill + H + T > kPageCapacity
                        : msngPageFill + (tierRows[0] + 2) * 14 + 3 > kPageCapacity;
        };
        if (prevHeat == 0) {
          if (ablnEventHead) H += HeadHeight();
          if (p_.pmblnSepRound) H += 14;
          msngPageFill += H + 20;
          std::string pb;
          if (overflow() || (p_.pmblnKaiPage && mlngEventIdx > 0)) {
            pb = kPageBreakRun;
            msngPageFill = H + 20;
          }
          OutRoundHead(pb, ablnEventHead);
          Line(Mod6001::MakeTableStart("T01", gridWidths));
        } else {
          msngPageFill += H;
          if (overflow()) {
            BreakPage(gridWidths);
            msngPageFill = H;
          }
        }
        prevHeat = heat;
      }
      if (L >= 1 && L <= U) {
        const int tier = std::min((L - 1) / C, 24);
        const int column = (L - 1) % C;
        if (openTier != tier) {
          if (openTier >= 0) closeTier();
          msngPageFill += tierHeight(tier);
          if (msngPageFill > kPageCapacity) {
            BreakPage(gridWidths);
            msngPageFill = tierHeight(tier);
          }
          if (!heatCaptioned) {
            if (mintKumi[round] > 1) {
              Line("<w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"" + std::to_string(span) +
                   "\"/></w:tcPr><w:p><w:pPr><w:pStyle w:val=\"P02\"/></w:pPr><w:r><w:t>【" +
                   std::to_string(heat) + "組】</w:t></w:r></w:p></w:tc></w:tr>");
            }
            heatCaptioned = true;
          } else {
            Line(spacerRow);
          }
          Line("<w:tr>");
          openTier = tier;
          // The columns of the lanes before it that have no slot row stay empty.
          for (int c = 0; c < column; ++c) Line(c > 0 ? gapCell + gapCell : gapCell);
          if (column > 0) Line(gapCell);
        } else {
          for (int c = lastColumn + 1; c < column; ++c) Line(gapCell + gapCell);
          Line(gapCell);
        }
        lastColumn = column;
        // The team block.
        std::string team = Mod6001::NormalizeWidth(rows.Text(cTeam), 0);
        const std::string ken = Mod6001::NormalizeWidth(rows.Text(cKen), 0);
        if (!ken.empty()) team = p_.pmbytKenMae == 1 ? ken + "･" + team : team + "･" + ken;
        const std::string teamLine = parts::RubyParas(p_.pmbytRubyTeam, team, rows.Text(cTeamKana),
                                                      teamW, "P08", "P08_10");
        Line(kCellOpen);
        Line(Mod6001::MakeTableStart("T03", teamWidths) + "<w:tr>" +
             Mod6001::MakeCell(Mod6001::MakeParagraph(
                                   "P07", "<w:r><w:t>" + std::to_string(L) + "</w:t></w:r>", ""),
                               0) +
             "<w:tc><w:tcPr><w:gridSpan w:val=\"" + (four ? "4" : "3") + "\"/><w:noWrap/></w:tcPr>" +
             teamLine + "</w:tc></w:tr>");
        for (int n = 0; n < tierRows[tier]; ++n) {
          const std::string name = Mod6001::NormalizeWidth(rows.Text(runner.name[n]), 0);
          line = "<w:tr>";
          line += Mod6001::MakeCell(
              Mod6001::MakeParagraph("P05", std::string("<w:r><w:t>") + (name.empty() ? "" : "()") +
                                                "</w:t></w:r>",
                                     ""),
              0);
          line += Mod6001::MakeCell(parts::BibPara(rows.OptInt64(runner.bib[n]), bibW), 0);
          if (four) line += Mod6001::MakeCell("<w:p/>", 0);
          Mod6001::AppendCells(
              line, {parts::RubyParas(p_.pmbytRubyName, name, rows.Text(runner.kana[n]), nameW),
                     parts::Para("P06", rows.Text(runner.grade[n]), 11, gradeW)});
          line += "</w:tr>";
          Line(line);
        }
        Line("</w:tbl>");
        const std::string w =
            p_.pmbytTeamChk == 3 && rows.Text(cRef) == "欠場" ? std::string("欠場") : writeIn;
        Line(Mod6001::MakeParagraph("P09", Mod6001::MakeRun(w, 11, 2308, 0),
                                    "<w:wordWrap w:val=\"0\"/>") +
             "</w:tc>");
        if (L == U || column == C - 1) closeTier();
      }
      ++rowsDone;
      RowProgress(rowsDone, count);
    }
    if (openTier >= 0) closeTier();
    if (prevHeat != 0) {
      if (msngPageFill + 3 <= kPageCapacity) {
        Line(spacerRow);
        msngPageFill += 3;
      }
      Line("</w:tbl>");
    }
  });
}

}  // namespace Frm9460
