// The programme writer's field and combined events: the sheet of an event (its entries with the
// trial columns) and its results.

#include "output/programme_docx_internal.h"

namespace Frm9460 {

std::string Writer::OutEntry4ForTesting(int32_t eventId, double pageFill) {
  std::string out;
  if (!StartForTesting(out, eventId, 2, pageFill)) return out;
  OutEntry4(true);
  return out;
}

void Writer::OutEntry4(bool ablnEventHead) {
  (void)ablnEventHead;
  ryvale::TracedVoid("Frm9460.OutEntry4", [&] {
    struct Sheet {
      const char* kind;
      const char* widths;
      const char* captions;
    };
    static const Sheet kSheets[] = {
        {"2A", "240,495,1230,255,1340,2205,2205,900,240,983",
         ",ナンバー,競技者名,,所属,80mH(風)[得点],走高跳[得点],合計得点,順位,備考"},
        {"2B", "240,495,1230,255,1340,2205,2205,900,240,983",
         ",ナンバー,競技者名,,所属,走幅跳(風)[得点],ジャベリックボール投[得点],合計得点,順位,備考"},
        {"4M", "240,495,1230,255,1340,1102,1102,1102,1102,900,240,985",
         ",ナンバー,競技者名,,所属,110mH,砲丸投,走高跳,400m,合計得点,順位,備考"},
        {"4W", "240,495,1230,255,1340,1102,1102,1102,1102,900,240,985",
         ",ナンバー,競技者名,,所属,100mH,走高跳,砲丸投,200m,合計得点,順位,備考"},
        {"7", "240,495,1230,255,1340,770,770,770,770,770,770,770,770,373",
         ",ナンバー,競技者名,,所属,100mH,走高跳,砲丸投,200m,走幅跳,やり投,800m,合計得点,順位"},
        {"8", "240,495,1230,255,1340,674,674,674,674,674,674,674,674,770,370",
         ",ナンバー,競技者名,,所属,100m,走幅跳,砲丸投,400m,110mH,やり投,走高跳,1500m,合計得点,順位"},
        {"10M", "240,495,1230,255,1340,539,539,539,539,539,539,539,539,539,539,770,373",
         ",ナンバー,競技者名,,所属,100m,走幅跳,砲丸投,走高跳,400m,110mH,円盤投,棒高跳,やり投,1500m,"
         "合計得点,順位"},
        {"10W", "240,495,1230,255,1340,539,539,539,539,539,539,539,539,539,539,770,373",
         ",ナンバー,競技者名,,所属,100m,円盤投,棒高跳,やり投,400m,110mH,走幅跳,砲丸投,走高跳,1500m,"
         "合計得点,順位"},
        {"H", "240,495,1230,255,1340,612,612,612,612,612,612,612,612,900,240,497",
         "試順,ナンバー,競技者名,,所属,1,2,3,3回ベスト,トップ8試順,4,5,6,最高記録,順位,備考"},
        {"V", "240,495,1230,255,1340,500,500,500,500,500,500,500,500,500,700,340,993",
         "試順,ナンバー,競技者名,,所属,m,m,m,m,m,m,m,m,m,最高記録,順位,備考"},
        // A points event that names none of the known combinations: one write-in column.
        {"P", "240,495,1230,255,1340,5293,900,340", ",ナンバー,競技者名,,所属,記録,合計得点,順位"},
    };
    std::string kind;
    if (mintTimeDisp == 2) {
      const std::string narrow = ryvale::widthkana::ToNarrow(mstrEvent);
      auto has = [](const std::string& s, const char* piece) { return s.find(piece) != std::string::npos; };
      const bool men = has(mstrDivision, "男");
      if (has(narrow, "A")) kind = "2A";
      else if (has(narrow, "B")) kind = "2B";
      else if (has(narrow, "4") || has(mstrEvent, "四")) kind = men ? "4M" : "4W";
      else if (has(narrow, "7") || has(mstrEvent, "七")) kind = "7";
      else if (has(narrow, "8") || has(mstrEvent, "八")) kind = "8";
      else if (has(narrow, "10") || has(mstrEvent, "十")) kind = men ? "10M" : "10W";
      else kind = "P";
    } else {
      kind = mstrEvent.find("高") != std::string::npos ? "V" : "H";
    }
    const Sheet* sheet = &kSheets[0];
    for (const Sheet& sh : kSheets) {
      if (kind == sh.kind) sheet = &sh;
    }
    const std::vector<int> w = Mod6001::SplitWidths(sheet->widths);
    const std::vector<std::string> caps = parts::SplitList(sheet->captions);
    ReadScope read(db_);
    const int64_t N = db_.QueryInt("SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [種目ID] = ?", mlngEventID)
                          .value_or(0);
    mintLane[mintRound] = static_cast<int>(N);
    Statement& rows = Sql("SELECT * FROM [マスタ_フィールド] WHERE [種目ID] = ? ORDER BY [試技順]");
    EndRead endRows{rows};
    rows.BindAll(mlngEventID);
    int H = 37 + HeadHeight();
    if (p_.pmblnSepRound) H += 14;
    msngPageFill += H;
    std::string pb;
    if (msngPageFill + 120 > kPageCapacity || (p_.pmblnKaiPage && mlngEventIdx >= 1)) {
      pb = kPageBreakRun;
      msngPageFill = H;
    }
    // A field sheet always carries its event's heading.
    OutRoundHead(pb, true);
    std::string captionRow = "<w:tr>";
    for (size_t i = 0; i < caps.size(); ++i) {
      captionRow += Mod6001::MakeCell(parts::Para("P06", caps[i], 11, i < w.size() ? w[i] : 500), 0);
    }
    captionRow += "</w:tr>";
    Line(Mod6001::MakeTableStart("T04", sheet->widths));
    Line(captionRow);
    const int cOrder = rows.ColumnIndex("試技順");
    const PersonColumns person(rows);
    const std::string blank = Mod6001::MakeCell("<w:p/>", 0);
    auto mCell = [&](int col) {
      std::string content = parts::Para("P05_09", "m", 9, w[col]);
      if (kind == "H" && mblnWind) {
        content += Mod6001::MakeParagraph("P05R", Mod6001::MakeRun("＋・－        ｍ", 5, w[col], 0),
                                          "<w:wordWrap w:val=\"0\"/>");
      }
      return Mod6001::MakeCell(content, 0);
    };
    int64_t done = 0;
    std::string row;
    while (rows.Step()) {
      if (msngPageFill > 790) {
        Line("</w:tbl>");
        Line(kPageBreakPara);
        Line(Mod6001::MakeTableStart("T04", sheet->widths));
        Line(captionRow);
        msngPageFill = 31;
      } else {
        msngPageFill += 15;
      }
      row = "<w:tr>";
      Mod6001::AppendCells(
          row, {parts::Para("P03", rows.Text(cOrder), 11, w[0]), parts::BibPara(rows.OptInt64(person.bib), w[1]),
                MakeNameCell(p_.pmbytRubyName, rows.Text(person.name), rows.Text(person.kana), w[2]),
                parts::Para("P06", rows.Text(person.grade), 11, w[3])});
      row += MakeTeamCell(false, p_.pmbytKenMae, p_.pmbytRubyTeam, rows.Text(person.team), rows.Text(person.teamKana),
                          rows.Text(person.ken), w[4], w[4]);
      const int cols = static_cast<int>(caps.size());
      for (int col = 5; col < cols; ++col) {
        if (kind == "2A" && col == 5) {
          row += Mod6001::MakeCell(parts::Para("P05", "   .  (    m)[    ]", 11, w[col]), 0);
        } else if ((kind == "2A" || kind == "2B") && col == 6) {
          row += Mod6001::MakeCell(parts::Para("P05", "      m      [    ]", 11, w[col]), 0);
        } else if (kind == "2B" && col == 5) {
          row += Mod6001::MakeCell(parts::Para("P05", "   m  (    m)[    ]", 11, w[col]), 0);
        } else if (kind == "V" && col == 14) {
          row += mCell(col);
        } else if (kind == "H" && col >= 5 && col <= 13 && col != 9) {
          row += mCell(col);
        } else {
          row += blank;
        }
      }
      row += "</w:tr>";
      Line(row);
      ++done;
      RowProgress(done, N);
    }
    Line("</w:tbl>");
    OutSpacerTable();
  });
}

std::string Writer::OutResult4ForTesting(int32_t eventId, bool trialOrder, double pageFill) {
  std::string out;
  if (!StartForTesting(out, eventId, 2, pageFill)) return out;
  OutResult4(true, trialOrder);
  return out;
}


void Writer::OutResult4(bool ablnEventHead, bool trialOrder) {
  (void)ablnEventHead;
  ryvale::TracedVoid("Frm9460.OutResult4", [&] {
    Mod0110::RankField(db_, mlngEventID);
    ReadScope read(db_);
    const std::string query = Mod0200::QuerySql("フィールド記録");
    int64_t count = 0;
    {
      Statement& c = Sql("SELECT COUNT(*) FROM (" + query + ") WHERE [種目ID] = ?");
      EndRead end{c};
      c.BindAll(mlngEventID);
      if (c.Step()) count = c.Int64(0);
    }
    std::string sql;
    if (trialOrder) {
      sql = "SELECT *, '' AS [集計部門0] FROM (" + query + ") WHERE [種目ID] = ? ORDER BY [試技順]";
    } else if (ryvale::SchemaVersion >= "2007/01/02") {
      sql = "SELECT *, IFNULL([集計部門], '') AS [集計部門0] FROM (" + query +
            ") WHERE [種目ID] = ? ORDER BY " + Mod0200::GroupKey() +
            ", [順位補正], [記録] DESC, [試技順]";
    } else {
      sql = "SELECT *, '' AS [集計部門0] FROM (" + query +
            ") WHERE [種目ID] = ? ORDER BY [順位補正], [記録] DESC, [試技順]";
    }
    Statement& rows = Sql(sql);
    EndRead endRows{rows};
    rows.BindAll(mlngEventID);
    const bool kenCol = p_.pmblnKenDisp;
    const bool kenFirst = kenCol && p_.pmbytKenMae == 1;
    const char* layout = !kenCol ? "230,460,440,10,1230,240,105,1120,105,1120,5033"
                         : kenFirst ? "230,460,440,10,1120,130,105,350,60,1010,105,1120,4953"
                                    : "230,460,440,10,1120,130,105,1010,60,350,105,1120,4953";
    const int nameW = kenCol ? 1120 : 1230;
    const int gradeW = kenCol ? 130 : 240;
    const int teamW = kenCol ? 1010 : 1120;
    const int kenW = 350;
    const int markW = 1120;
    const int officialW = kenCol ? 4953 : 5033;
    const int bracketW = kenCol ? 105 : 125;
    const int cOrder = rows.ColumnIndex("試技順");
    const int cGroup = rows.ColumnIndex("集計部門0");
    const int cRank = rows.ColumnIndex("順位");
    const int cMark = rows.ColumnIndex("記録");
    const int cWind = rows.ColumnIndex("風");
    const int cOfficial = rows.ColumnIndex("公認記録");
    const int cOfficialWind = rows.ColumnIndex("公認風");
    const int cStatus = rows.ColumnIndex("失格棄権");
    const int cRemark = rows.ColumnIndex("備考");
    const PersonColumns person(rows);
    std::string group(21, 'x');
    bool firstGroup = true;
    int64_t rowsDone = 0;
    std::string row;
    while (rows.Step()) {
      const std::string g = rows.Text(cGroup);
      if (g != group) {
        int height;
        if (firstGroup) {
          height = 20 + (g.empty() ? 0 : 14) + HeadHeight();
          if (p_.pmblnSepRound) height += 14;
        } else {
          height = g.empty() ? 0 : 14;
          CloseCell();
          Line("</w:tr>");
        }
        msngPageFill += height;
        std::string pb;
        if (msngPageFill + 14 > kPageCapacity || (p_.pmblnKaiPage && firstGroup && mlngEventIdx >= 1)) {
          pb = kPageBreakRun;
          msngPageFill = height;
        }
        // Field results always carry their event's heading.
        OpenRow(firstGroup, pb, true, kSingleWidth);
        OpenInnerTable(g.empty() ? std::string() : "【" + g + "】", layout);
        group = g;
        firstGroup = false;
      }
      msngPageFill += 14;
      if (msngPageFill > kPageCapacity) {
        CloseCell();
        Line("</w:tr>");
        BreakPage(kSingleWidth);
        Line("<w:tr>");
        Line(kCellOpen);
        msngPageFill = 15;
        Line(Mod6001::MakeTableStart("T03", layout));
      }
      // Cells.
      const std::optional<int64_t> mark = rows.OptInt64(cMark);
      std::string markText, officialText;
      if (mblnWind) {
        markText = RTrim((mark ? Mod0000::FormatFieldMark(mark, mintTimeDisp) : std::string()) +
                         FieldWind(rows.OptInt64(cWind)));
        if (const auto official = rows.OptInt64(cOfficial)) {
          officialText = "公認" + Mod0000::FormatFieldMark(official, mintTimeDisp) +
                         FieldWind(rows.OptInt64(cOfficialWind));
        }
      } else {
        markText = RTrim(mark ? Mod0000::FormatFieldMark(mark, mintTimeDisp) : std::string());
      }
      markText += Mod0000::StatusDisplayText(rows.Text(cStatus));
      const std::string remark = Mod0000::TrimSpaces(rows.Text(cRemark));
      if (!markText.empty()) {
        officialText += remark;
      } else {
        markText = remark;
      }
      // A place typed before a status is kept in the row, but no status is placed.
      const std::string place =
          rows.IsNull(cRank) || !mark || ryvale::HasStatus(rows.Text(cStatus))
              ? std::string("<w:p><w:pPr><w:pStyle w:val=\"P04\"/></w:pPr></w:p>")
              : parts::Para("P04", rows.Text(cRank), 10.5, 230);
      const std::string name = Mod6001::NormalizeWidth(rows.Text(person.name), 0);
      const std::string namePara = parts::RubyParas(p_.pmbytRubyName, name, rows.Text(person.kana), nameW);
      std::string team = Mod6001::NormalizeWidth(rows.Text(person.team), 0);
      const std::string ken = rows.Text(person.ken);
      if (!kenCol) team = parts::JoinKenTeam(team, ken, false);
      const std::string teamPara =
          parts::RubyParas(p_.pmbytRubyTeam, team, rows.Text(person.teamKana), teamW);
      const bool noTeam = team.empty();
      row.clear();
      row += "<w:tr>";
      Mod6001::AppendCells(
          row, {place, parts::Para("P03", parts::Bracketed(rows.Text(cOrder)), 11, 460),
                parts::BibPara(rows.OptInt64(person.bib), 440),
                "<w:p><w:pPr><w:pStyle w:val=\"P04\"/></w:pPr></w:p>", namePara,
                parts::Para("P06", rows.Text(person.grade), 11, gradeW),
                parts::BracketPara(noTeam, "(", bracketW)});
      if (kenCol) {
        row += parts::KenTeamCells(kenFirst, parts::Para("P05", ken, 11, kenW),
                                   parts::Para("P05R", "･", 9, 80), teamPara);
      } else {
        row += Mod6001::MakeCell(teamPara, 0);
      }
      Mod6001::AppendCells(row, {parts::BracketPara(noTeam, ")", bracketW),
                                 parts::Para("P0A", markText, 11, markW),
                                 parts::Para("P0A", officialText, 11, officialW)});
      row += "</w:tr>";
      Line(row);
      ++rowsDone;
      RowProgress(rowsDone, count);
    }
    if (rowsDone > 0) {
      CloseCell();
      CloseOuterTable(kSpacerRow1, !p_.pmblnBest8);
    }
  });
}

}  // namespace Frm9460
