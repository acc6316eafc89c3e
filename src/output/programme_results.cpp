// The programme writer's track results: an individual round's results, the relay results (or
// order list) and the overall ranking or prefectural-meet list of a round.

#include "output/programme_docx_internal.h"

namespace Frm9460 {

std::string Writer::OutResult1ForTesting(int32_t eventId, int round, bool head, double pageFill) {
  std::string out;
  if (!StartForTesting(out, eventId, round, pageFill)) return out;
  OutResult1(head, false, true);
  return out;
}

void Writer::OutResult1(bool ablnEventHead, bool ablnSogo, bool ablnLastRound) {
  ryvale::TracedVoid("Frm9460.OutResult1", [&] {
    const char* layout = !p_.pmblnKenDisp ? "230,460,440,10,1230,240,105,1120,105,1060"
                         : p_.pmbytKenMae == 1
                             ? "230,460,440,10,1120,130,105,350,60,1010,105,980"
                             : "230,460,440,10,1120,130,105,1010,60,350,105,980";
    const int nameW = p_.pmblnKenDisp ? 1120 : 1230;
    const int gradeW = p_.pmblnKenDisp ? 130 : 240;
    const int recordW = p_.pmblnKenDisp ? 980 : 1060;
    const int teamW = p_.pmblnKenDisp ? 1010 : 1120;
    const int kenW = p_.pmblnKenDisp ? 350 : 9999;
    const int round = mintRound;
    const bool road = mintTimeDisp == 3;

    Mod0110::RankAll(db_, mlngEventID, round);
    bool none = false;
    std::vector<int64_t> heats = FilterHeats(&none);
    if (none) return;
    ReadScope read(db_);
    const std::string where = " WHERE [種目ID] = ? AND [ラウンド] = ? AND [レーン] IS NOT NULL" +
                              parts::HeatFilterSql(heats);
    std::array<int64_t, 101> heatRows{};
    Statement& c = Sql("SELECT COUNT(*), [組] FROM [マスタ_トラック記録]" + where + " GROUP BY [組]");
    BindRoundHeats(c, heats);
    const int64_t total = ReadHeatCounts(c, heatRows);
    Statement& rows = Sql("SELECT * FROM (" + Mod0200::QuerySql("トラック記録抽出個人") + ")" +
                                 where +
                                 (p_.pmbytDistOpen == 0
                                      ? " ORDER BY [組], [着順補正], [総合順補正], [画面表示順]"
                                      : " ORDER BY [組], [総合順補正], [画面表示順]"));
    EndRead endRows{rows};
    BindRoundHeats(rows, heats);
    const std::map<int64_t, std::optional<int64_t>> wind = HeatWinds();
    const bool longHeats = (p_.pmintKbn == kResult ? mintLane[round] > 25 : mintLane[round] > 14) ||
                           (road && mintLane[round] > 3);
    int64_t rowsWritten = 0;
    int heatsWritten = 0;
    int64_t heatNo = 0;
    std::string headText;
    int E[8] = {0};
    int seg = 0;
    int rowInHeat = 1;
    const int cGroup = rows.ColumnIndex("組");
    const int cLane = rows.ColumnIndex("レーン");
    const int cPlace = rows.ColumnIndex("着順");
    const int cRecord = rows.ColumnIndex("記録");
    const int cStatus = rows.ColumnIndex("失格棄権");
    const int cRemark = rows.ColumnIndex("備考");
    const int cNext = rows.ColumnIndex("次ラウンド進出");
    const int cHeatPlace = rows.ColumnIndex("番組編成着順");
    const PersonColumns person(rows);
    std::string row;
    while (rows.Step()) {
      // A race without lanes (a road race) prints nothing where a lane would stand.
      const std::string lane = road ? std::string() : rows.Text(cLane);
      const std::string laneCell =
          parts::Para("P03", lane.empty() ? lane : parts::Bracketed(lane), 11, 460);
      const int64_t heat = rows.OptInt64(cGroup).value_or(0);
      if (heat != heatNo) {
        rowInHeat = 1;
        headText = mintKumi[round] >= 2 ? "【" + std::to_string(heat) + "組】" : std::string();
        if (mblnWind) {
          auto it = wind.find(heat);
          if (it == wind.end() || !it->second) {
            headText += kWindWriteIn;
          } else {
            const int64_t v = *it->second;
            char buf[32];
            std::snprintf(buf, sizeof buf, "%s%lld.%lld", v > 0 ? "+" : v < 0 ? "-" : "",
                          static_cast<long long>(std::llabs(v) / 10),
                          static_cast<long long>(std::llabs(v) % 10));
            headText += std::string("(    ") + buf + "   ｍ)";
          }
        }
        int H;
        if (heatsWritten == 0) {
          if (ablnEventHead || !p_.pmblnSepRound) {
            H = headText.empty() ? 20 : 34;
          } else {
            H = headText.empty() ? 0 : 14;
          }
          if (ablnEventHead) H += HeadHeight();
          if (p_.pmblnSepRound) H += 14;
        } else {
          H = headText.empty() ? 3 : 17;
        }
        const int R = static_cast<int>(heat >= 0 && heat <= 99 ? heatRows[heat] : 0);
        seg = 0;
        parts::StartColumns(E, R, longHeats);
        if (longHeats) {
          if (msngPageFill + 14 * E[0] + H >= kPageCapacity) {
            const int rest = IDiv(kPageCapacity - (msngPageFill + H), 14);
            if (rest > 0 && mintLane[round] >= 50) {
              E[0] = rest;
            } else if (14 * E[0] + H >= kPageCapacity) {
              E[0] = IDiv(kPageCapacity - H, 14);
            }
            parts::SpreadColumns(E, kPageCapacity);
          } else {
            E[1] = E[2] = R;
          }
        }
        // A heat that has the block to itself is as high as its first column; a heat of a pair
        // as high as the longer of the two.
        const int64_t next = heat + 1 >= 0 && heat + 1 <= 99 ? heatRows[heat + 1] : 0;
        const double height =
            longHeats ? 14.0 * E[0] + H : 14.0 * std::max<int64_t>(R, next) + H;
        OpenHeatCell(heatsWritten, !longHeats && heatsWritten % 2 == 1, height,
                     p_.pmblnKaiPage && heatsWritten == 0 && mlngEventIdx > 0 &&
                         mlngRoundsDone == 0,
                     ablnEventHead, headText, layout);
        heatNo = heat;
        ++heatsWritten;
      }
      if (seg < 7 && rowInHeat > E[seg]) {
        SwitchColumn(seg, E, !headText.empty(), layout);
        ++seg;
      }
      // Cells.
      const std::optional<int64_t> record = rows.OptInt64(cRecord);
      std::string recordText = Mod0000::FormatTime(record, mintTimeDisp, mintUnit) +
                               Mod0000::StatusDisplayText(rows.Text(cStatus));
      std::string remark = Mod0000::TrimSpaces(rows.Text(cRemark));
      parts::RemarkForEmptyRecord(recordText, remark);
      if (p_.pmblnPassDisp) {
        if (const auto code = rows.OptInt64(cNext)) {
          if (*code == 0) {
            recordText += " Q";
          } else if (*code >= 1 && *code <= 998) {
            recordText += " q";
          } else if (*code == 999) {
            recordText += " 抽選";
          }
        }
      }
      const std::string place = PlaceText(rows, cPlace, cHeatPlace,
                                          record.has_value() && Trim(rows.Text(cStatus)).empty());
      const std::string team = rows.Text(person.team);
      const bool noTeam = team.empty();
      row.clear();
      row += "<w:tr>";
      Mod6001::AppendCells(
          row, {parts::Para("P04", place, 10.5, 230), laneCell, parts::BibPara(rows.OptInt64(person.bib), 440),
                "<w:p/>", MakeNameCell(p_.pmbytRubyName, rows.Text(person.name), rows.Text(person.kana), nameW),
                parts::Para("P06", rows.Text(person.grade), 11, gradeW), parts::BracketPara(noTeam, "(", 125)});
      row += MakeTeamCell(p_.pmblnKenDisp, p_.pmbytKenMae, p_.pmbytRubyTeam, team,
                          rows.Text(person.teamKana), rows.Text(person.ken), teamW, kenW);
      Mod6001::AppendCells(row, {parts::BracketPara(noTeam, ")", 125),
                                 parts::RecordParas(recordText, remark, recordW)});
      row += "</w:tr>";
      Line(row);
      ++rowInHeat;
      ++rowsWritten;
      RowProgress(rowsWritten, total);
    }
    if (heatsWritten > 0) {
      CloseCell();
      if ((!longHeats && heatsWritten % 2 == 1) || seg == 2) {
        // The free right block takes the overall ranking (or the prefectural-meet list) when it
        // fits there.
        Line(Mod6001::MakeCell("<w:p/>", 0));
        Line(kCellOpen);
        const double used = 14.0 * (E[0] + (headText.empty() ? 0 : 1));
        if (ablnSogo) {
          mstrHeading = Mod6001::MakeRun("総合", 18, 5000, 0);
          OutResult3(false, true, used, mblnListDone);
        } else if (ablnLastRound) {
          mstrHeading.clear();
          OutResult3(true, true, used, mblnListDone);
        }
        Line("<w:p/></w:tc>");
      }
      CloseOuterTable(kSpacerRow, true);
    }
  });
}

std::string Writer::OutResult2ForTesting(int32_t eventId, int round, bool order, double pageFill) {
  std::string out;
  if (!StartForTesting(out, eventId, round, pageFill)) return out;
  OutResult2(true, order);
  return out;
}

void Writer::OutResult2(bool ablnEventHead, bool ablnOrder) {
  ryvale::TracedVoid("Frm9460.OutResult2", [&] {
    const bool kenCol = p_.pmblnKenDisp;
    const bool kenFirst = p_.pmbytKenMae == 1;
    const char* layout =
        !kenCol ? "125,350,1230,105,440,1140,167,60,440,1140,167,60,440,1140,167,60,440,1140,167,105,1010"
        : kenFirst
            ? "125,350,350,60,1120,105,410,1130,132,60,410,1130,132,60,410,1130,132,60,410,1130,132,105,1010"
            : "125,350,1120,60,350,105,410,1130,132,60,410,1130,132,60,410,1130,132,60,410,1130,132,105,1010";
    const std::vector<int> w = Mod6001::SplitWidths(layout);
    const size_t n = w.size();
    const int round = mintRound;
    Mod0110::RankAll(db_, mlngEventID, round);
    bool none = false;
    std::vector<int64_t> heats = FilterHeats(&none);
    if (none) return;
    ReadScope read(db_);
    const std::string where = " WHERE [種目ID] = ? AND [ラウンド] = ? AND [レーン] IS NOT NULL" +
                              parts::HeatFilterSql(heats);
    std::array<int64_t, 101> heatRows{};
    Statement& c = Sql(std::string("SELECT COUNT(*), [組] FROM ") +
                       (ablnOrder ? "[マスタ_Rエントリー]" : "[マスタ_トラック記録]") + where +
                       " GROUP BY [組]");
    BindRoundHeats(c, heats);
    const int64_t total = ReadHeatCounts(c, heatRows);
    const bool withReadings = ryvale::SchemaVersion > "2007/01/02";
    std::string sql;
    if (ablnOrder) {
      sql = "SELECT * FROM [マスタ_Rエントリー]" + where + " ORDER BY [組], [レーン]";
    } else {
      sql = "SELECT * FROM (" +
            Mod0200::QuerySql(withReadings ? "トラック記録抽出リレー走者カナ付" : "トラック記録抽出リレー") +
            ")" + where +
            (p_.pmbytDistOpen != 0 ? " ORDER BY [組], [総合順補正], [画面表示順]"
                                   : " ORDER BY [組], [着順補正], [総合順補正], [画面表示順]");
    }
    Statement& rows = Sql(sql);
    EndRead endRows{rows};
    BindRoundHeats(rows, heats);
    const int cHeat = rows.ColumnIndex("組");
    const int cLane = rows.ColumnIndex("レーン");
    const int cPlace = rows.ColumnIndex("着順");
    const int cRecord = rows.ColumnIndex("記録");
    const int cStatus = rows.ColumnIndex("失格棄権");
    const int cRemark = rows.ColumnIndex("備考");
    const int cNext = rows.ColumnIndex("次ラウンド進出");
    const int cHeatPlace = rows.ColumnIndex("番組編成着順");
    const int cRef = rows.ColumnIndex("参考記録");
    const int cTeam = rows.ColumnIndex("チーム名");
    const int cTeamKana = rows.ColumnIndex("チーム名カナ");
    const int cKen = rows.ColumnIndex("都道府県");
    const RunnerColumns runner(rows);
    int64_t current = 0;
    int64_t written = 0;
    bool first = true;
    std::string row;
    while (rows.Step()) {
      const std::string lane = rows.Text(cLane);
      const std::string laneCell =
          parts::Para("P03", lane.empty() ? lane : "[" + lane + "]", 11, w[1]);
      const int64_t heat = rows.OptInt64(cHeat).value_or(0);
      if (heat != current) {
        const std::string headText =
            mintKumi[round] >= 2 ? "【" + std::to_string(heat) + "組】" : std::string();
        int h;
        if (first) {
          h = (ablnEventHead || !p_.pmblnSepRound) ? 34 : 14;
          if (headText.empty()) h -= 14;
          if (ablnEventHead) h += HeadHeight();
          if (p_.pmblnSepRound) h += 14;
        } else {
          h = headText.empty() ? 3 : 17;
          CloseCell();
          Line("</w:tr>");
          Line(kSpacerRow1);
        }
        const int64_t rowsOfHeat = heat >= 0 && heat <= 99 ? heatRows[heat] : 0;
        msngPageFill += rowsOfHeat * 14.0 + h;
        std::string pb;
        if (msngPageFill > kPageCapacity ||
            (first && p_.pmblnKaiPage && mlngEventIdx > 0 && mlngRoundsDone == 0)) {
          pb = kPageBreakRun;
          msngPageFill = rowsOfHeat * 14.0 + h;
        }
        OpenRow(first, pb, ablnEventHead, kSingleWidth);
        OpenInnerTable(headText, layout);
        current = heat;
        first = false;
      }
      // Record and place.
      std::string place, recordCell;
      if (!ablnOrder) {
        const std::optional<int64_t> record = rows.OptInt64(cRecord);
        std::string text = Mod0000::FormatTime(record, mintTimeDisp, mintUnit) +
                           Mod0000::StatusDisplayText(rows.Text(cStatus));
        std::string remark = Mod0000::TrimSpaces(rows.Text(cRemark));
        parts::RemarkForEmptyRecord(text, remark);
        if (p_.pmblnPassDisp) {
          if (const auto code = rows.OptInt64(cNext)) {
            if (*code == 0) {
              text += " Q";
            } else if (*code < 999) {
              text += " q";
            } else if (*code == 999) {
              text += " 抽選";
            }
          }
        }
        recordCell = parts::RecordParas(text, remark, w[n - 1]);
        // A row with a status has no place, whatever its place column holds.
        place = PlaceText(rows, cPlace, cHeatPlace,
                          record.has_value() && Trim(rows.Text(cStatus)).empty());
      } else {
        recordCell = parts::Para("P0A", rows.Text(cRef), 11, w[n - 1]);
      }
      // Team.
      std::string team = Mod6001::NormalizeWidth(rows.Text(cTeam), 0);
      const std::string ken = Trim(rows.Text(cKen));
      const bool noTeam = rows.Text(cTeam).empty();
      if (!kenCol && !ken.empty()) team += "･" + ken;
      const int teamW = !kenCol ? w[2] : kenFirst ? w[4] : w[2];
      const std::string teamPara =
          parts::RubyParas(p_.pmbytRubyTeam, team, rows.Text(cTeamKana), teamW);
      row = "<w:tr>";
      Mod6001::AppendCells(row, {parts::Para("P04", place, 10.5, w[0]), laneCell});
      const int parenIdx = kenCol ? 5 : 3;
      if (kenCol) {
        row += parts::KenTeamCells(kenFirst, parts::Para("P05", ken, 11, kenFirst ? w[2] : w[4]),
                                   parts::Para("P05R", "･", 9, w[3]), teamPara);
      } else {
        row += Mod6001::MakeCell(teamPara, 0);
      }
      row += Mod6001::MakeCell(parts::BracketPara(noTeam, "(", w[parenIdx]), 0);
      // Runners 1 to 4 in running order.
      for (int i = 1; i <= 4; ++i) {
        const size_t base = kenCol ? 4 * i + 2 : 4 * i;
        int member = -1;
        for (int m = 0; m < 8; ++m) {
          if (runner.order[m] >= 0 && rows.OptInt64(runner.order[m]).value_or(0) == i) {
            member = m;
            break;
          }
        }
        if (member < 0) {
          row += Mod6001::MakeCell("<w:p/>", 0) + Mod6001::MakeCell("<w:p/>", 0) + Mod6001::MakeCell("<w:p/>", 0);
          if (i < 4) row += Mod6001::MakeCell("<w:p/>", 0);
          continue;
        }
        const std::optional<int64_t> bib = rows.OptInt64(runner.bib[member]);
        const std::string name = Mod6001::NormalizeWidth(rows.Text(runner.name[member]), 0);
        // A runner without a reading column is shown without ruby.
        const std::string namePara =
            parts::RubyParas(runner.kana[member] < 0 ? 0 : p_.pmbytRubyName, name,
                             rows.Text(runner.kana[member]), w[base + 1]);
        Mod6001::AppendCells(row, {parts::BibPara(bib, w[base]), namePara,
                                   parts::Para("P06", rows.Text(runner.grade[member]), 11, w[base + 2])});
        if (i < 4) row += Mod6001::MakeCell(parts::Para("P05R", "･", 9, w[base + 3]), 0);
      }
      Mod6001::AppendCells(row, {parts::BracketPara(noTeam, ")", w[n - 2]), recordCell});
      row += "</w:tr>";
      Line(row);
      ++written;
      RowProgress(written, total);
    }
    if (!first) {
      CloseCell();
      CloseOuterTable(kSpacerRow1, true);
    }
  });
}

std::string Writer::OutResult3ForTesting(int32_t eventId, int round, bool prefList, bool inCell,
                                         double usedHeight, double pageFill,
                                         const std::string& heading, bool* done) {
  std::string out;
  out_ = &out;
  mstrExcludedDiv = Mod0140::Get_Property(db_, "集計除外部門");
  mstrPrefLabel = Mod0140::Get_Property(db_, "県大会出場表記変更");
  if (mstrPrefLabel.empty()) mstrPrefLabel = "県大会出場";
  if (!LoadEvent(eventId)) return out;
  mintRound = round;
  mintUnit = unit_[round];
  msngPageFill = pageFill;
  mstrHeading = heading.empty() ? std::string() : Run18(heading);
  bool d = false;
  OutResult3(prefList, inCell, usedHeight, d);
  *done = d;
  return out;
}

void Writer::OutResult3(bool ablnPrefList, bool ablnInCell, double asngUsedHeight, bool& ablnDone) {
  ryvale::TracedVoid("Frm9460.OutResult3", [&] {
    const bool relay = mintEventKind == 1;
    const bool kenCol = p_.pmblnKenDisp;
    const bool kenFirst = p_.pmbytKenMae == 1;
    const char* layout = relay ? (kenFirst ? "230,105,680,130,1560,105,1230"
                                           : "230,105,1560,130,680,105,1230")
                         : !kenCol ? "230,495,25,1230,240,105,1340,105,1230"
                         : kenFirst ? "230,485,10,1120,185,105,350,60,1120,105,1230"
                                    : "230,485,10,1120,185,105,1120,60,350,105,1230";
    const int bibW = kenCol ? 485 : 495;
    const int nameW = kenCol ? 1120 : 1230;
    const int gradeW = kenCol ? 185 : 240;
    const int teamW = kenCol ? 1120 : 1340;
    const int recordW = 1230;
    ablnDone = false;
    Mod0110::RankAll(db_, mlngEventID, mintRound);
    ReadScope read(db_);
    const std::string query =
        Mod0200::QuerySql(relay ? "トラック記録抽出リレー" : "トラック記録抽出個人");
    std::string filter = " WHERE [種目ID] = ? AND [ラウンド] = ? AND [総合順位] <= ?";
    if (!mstrExcludedDiv.empty()) filter += " AND ([集計部門] <> ? OR [集計部門] IS NULL)";
    auto bindFilter = [&](Statement& st) {
      st.BindAll(mlngEventID, mintRound, mintListPlaces);
      if (!mstrExcludedDiv.empty()) st.Bind(4, mstrExcludedDiv);
    };
    const char* slots = relay ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]";
    const char* named = relay ? "[チーム名]" : "[競技者名]";
    std::vector<int64_t> lines(1, 0);
    {
      Statement& c = ablnPrefList ? Sql(std::string("SELECT COUNT(*) FROM ") + slots + " WHERE " +
                                        named + " IS NOT NULL AND [種目ID] = ? AND [ラウンド] = 9")
                                  : Sql("SELECT COUNT(*), " + Mod0200::GroupKey() + " FROM (" +
                                        query + ")" + filter + " GROUP BY 2 ORDER BY 2");
      EndRead end{c};
      if (ablnPrefList) {
        c.BindAll(mlngEventID);
      } else {
        bindFilter(c);
      }
      while (c.Step()) {
        lines.push_back(ablnPrefList ? c.Int64(0) + 1 : c.Int64(0) + (c.Text(1).empty() ? 0 : 1));
      }
    }
    const int divisions = static_cast<int>(lines.size()) - 1;
    if (ablnInCell && divisions != 1) return;
    lines.push_back(0);
    for (int k = 1; k <= divisions; k += 2) {
      const int64_t m = std::max(lines[k], lines[k + 1]);
      lines[k] = lines[k + 1] = m;
    }
    Statement& rows =
        ablnPrefList
            ? Sql(std::string("SELECT *, ? AS [集計部門0] FROM ") + slots + " WHERE " + named +
                  " IS NOT NULL AND [種目ID] = ? AND [ラウンド] = 9"
                  " ORDER BY ([順位] IS NULL), [順位], [レーン]")
            : Sql("SELECT *, IFNULL([集計部門], '') AS [集計部門0] FROM (" + query + ")" + filter +
                  " ORDER BY " + Mod0200::GroupKey() + ", [総合順位]");
    EndRead endRows{rows};
    if (ablnPrefList) {
      rows.BindAll(mstrPrefLabel, mlngEventID);
    } else {
      bindFilter(rows);
    }
    int64_t total = 0;
    for (int k = 1; k <= divisions; ++k) total += lines[k];
    std::map<int64_t, std::optional<int64_t>> wind;
    if (!relay && mblnWind && !ablnPrefList) wind = HeatWinds();
    const int cDiv = rows.ColumnIndex("集計部門0");
    const int cRank = rows.ColumnIndex(ablnPrefList ? "順位" : "総合順位");
    const int cHeat = rows.ColumnIndex("組");
    const int cRecord = ablnPrefList ? -1 : rows.ColumnIndex("記録");
    const int cStatus = ablnPrefList ? -1 : rows.ColumnIndex("失格棄権");
    const int cRemark = ablnPrefList ? -1 : rows.ColumnIndex("備考");
    const int cBib = relay ? -1 : rows.ColumnIndex("ナンバー");
    const int cName = relay ? -1 : rows.ColumnIndex("競技者名");
    const int cKana = relay ? -1 : rows.ColumnIndex("競技者名カナ");
    const int cGrade = relay ? -1 : rows.ColumnIndex("学年");
    const int cTeam = rows.ColumnIndex(relay ? "チーム名" : "所属");
    const int cTeamKana = rows.ColumnIndex(relay ? "チーム名カナ" : "所属カナ");
    const int cKen = rows.ColumnIndex("都道府県");
    int k = 0;
    int64_t done = 0;
    std::string prev(21, 'x');
    std::string row;
    while (rows.Step()) {
      const std::string div = rows.Text(cDiv);
      if (div != prev) {
        ++k;
        double block = 0;
        if (k == 1) {
          block = mstrHeading.empty() ? 0 : 20;
        } else {
          CloseCell();
          if (k % 2 == 1) {
            Line("</w:tr>");
            Line(kSpacerRow);
          }
        }
        if (k % 2 == 1) {
          block += std::max(lines[k], lines[std::min<size_t>(k + 1, lines.size() - 1)]) * 14.0;
          if (ablnInCell) {
            if (msngPageFill - asngUsedHeight + block > kPageCapacity) return;
            if (asngUsedHeight < block) msngPageFill = msngPageFill - asngUsedHeight + block;
          } else {
            msngPageFill += block;
          }
          std::string pb;
          if (msngPageFill > kPageCapacity) {
            pb = kPageBreakRun;
            msngPageFill = block;
          }
          if (k == 1) {
            if (!mstrHeading.empty()) {
              Line("<w:p><w:pPr><w:pStyle w:val=\"P01\"/></w:pPr>" + pb + mstrHeading + "</w:p>");
            } else if (!pb.empty()) {
              Line(kPageBreakPara);
            }
            if (!ablnInCell) Line(Mod6001::MakeTableStart("T01", kOuterWidths));
          } else if (!pb.empty()) {
            BreakPage(kOuterWidths);
          }
          if (!ablnInCell) Line("<w:tr>");
        } else {
          Line(Mod6001::MakeCell("<w:p/>", 0));
        }
        if (!ablnInCell) Line(kCellOpen);
        if (!div.empty()) Line(parts::CaptionPara("【" + div + "】"));
        Line(Mod6001::MakeTableStart("T03", layout));
        prev = div;
      }
      // Cells.
      const std::string rank = parts::Para("P04", rows.Text(cRank), 10.5, 230);
      std::string record = "<w:p/>";
      if (!ablnPrefList) {
        std::string text = Mod0000::FormatTime(rows.OptInt64(cRecord), mintTimeDisp, mintUnit);
        if (!relay && mblnWind) {
          auto it = wind.find(rows.OptInt64(cHeat).value_or(0));
          if (it != wind.end()) text += FieldWind(it->second);
        }
        text += Mod0000::StatusDisplayText(rows.Text(cStatus));
        std::string remark = Mod0000::TrimSpaces(rows.Text(cRemark));
        parts::RemarkForEmptyRecord(text, remark);
        record = parts::RecordParas(text, remark, recordW);
      }
      row = "<w:tr>";
      if (relay) {
        const std::string team = Mod6001::NormalizeWidth(rows.Text(cTeam), 0);
        const std::string teamPara =
            parts::RubyParas(p_.pmbytRubyTeam, team, rows.Text(cTeamKana), 1560);
        const std::string kenPara = parts::Para("P05", Trim(rows.Text(cKen)), 11, 680);
        const std::string sep = parts::Para("P05R", "･", 9, 125);
        row += Mod6001::MakeCell(rank, 0) + Mod6001::MakeCell("<w:p/>", 0);
        if (kenCol) {
          row += parts::KenTeamCells(kenFirst, kenPara, sep, teamPara);
        } else {
          row += Mod6001::MakeCell(teamPara, 0) + Mod6001::MakeCell("<w:p/>", 0) +
                 Mod6001::MakeCell("<w:p/>", 0);
        }
        row += Mod6001::MakeCell("<w:p/>", 0) + Mod6001::MakeCell(record, 0);
      } else {
        const std::optional<int64_t> bib = rows.OptInt64(cBib);
        const std::string name = Mod6001::NormalizeWidth(rows.Text(cName), 0);
        const std::string namePara = parts::RubyParas(p_.pmbytRubyName, name, rows.Text(cKana), nameW);
        const std::string rawTeam = rows.Text(cTeam);
        std::string team = Mod6001::NormalizeWidth(rawTeam, 0);
        const std::string ken = rows.Text(cKen);
        if (!kenCol) team = parts::JoinKenTeam(team, ken, false);
        const std::string teamPara =
            parts::RubyParas(p_.pmbytRubyTeam, team, rows.Text(cTeamKana), teamW);
        const bool noTeam = rawTeam.empty();
        Mod6001::AppendCells(row, {rank, parts::BibPara(bib, bibW), "<w:p/>", namePara,
                                   parts::Para("P06", rows.Text(cGrade), 11, gradeW),
                                   parts::BracketPara(noTeam, "(", 125)});
        if (kenCol) {
          row += parts::KenTeamCells(kenFirst, parts::Para("P05", ken, 11, 350),
                                     parts::Para("P05R", "･", 9, kenFirst ? 1120 : 350), teamPara);
        } else {
          row += Mod6001::MakeCell(teamPara, 0);
        }
        Mod6001::AppendCells(row, {parts::BracketPara(noTeam, ")", 125), record});
      }
      row += "</w:tr>";
      Line(row);
      ++done;
      RowProgress(done, total);
    }
    if (k > 0) {
      if (ablnInCell) {
        Line("</w:tbl>");
      } else {
        CloseCell();
        if (k % 2 == 1) {
          Line(Mod6001::MakeCell("<w:p/>", 0));
          Line(Mod6001::MakeCell("<w:p/>", 0));
        }
        CloseOuterTable(kSpacerRow, true);
      }
    }
    ablnDone = true;
  });
}

}  // namespace Frm9460
