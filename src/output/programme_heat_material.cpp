// The programme writer's heat-building material: the heading and the list of one round.

#include "core/round_counts.h"
#include "output/programme_docx_internal.h"

namespace Frm9460 {

std::string Writer::OutShiryoHeadForTesting(int32_t eventId, int round) {
  std::string out;
  out_ = &out;
  if (!LoadEvent(eventId)) return out;
  mintRound = round;
  return OutShiryo_Head();
}

std::string Writer::OutShiryoForTesting(int32_t eventId, int round) {
  std::string out;
  out_ = &out;
  if (!LoadEvent(eventId)) return out;
  mintRound = round;
  mintUnit = unit_[round];
  mstrHeading = Run18(OutShiryo_Head());
  OutShiryo();
  return out;
}

std::string Writer::OutShiryo_Head() {
  return ryvale::Traced("Frm9460.OutShiryo_Head", std::string(), [&] {
    const int r = mintRound;
    Statement& ev = Sql(
        "SELECT [部門名], [種目名], [規格], [組数0], [組数1], [組数2], [レーン数0], [レーン数1],"
        " [レーン数2], [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2], [通過着0], [通過着1],"
        " [通過プラス0], [通過プラス1] FROM [マスタ_実施競技] WHERE [ID] = ?");
    EndRead end{ev};
    ev.BindAll(mlngEventID);
    if (!ev.Step()) throw ryvale::Error(ryvale::errnum::kInvalidArgument, "no event row");
    auto text = [&](int col) { return ev.IsNull(col) ? std::string() : ev.Text(col); };
    auto number = [&](int col) { return ev.OptInt64(col).value_or(0); };
    auto heats = [&](int i) { return ryvale::rounds::HeatCount(ev.OptInt64(3 + i)); };
    auto lanes = [&](int i) { return ryvale::rounds::LaneCount(ev.OptInt64(6 + i), i); };
    auto heats_text = [&](int i) {
      return ev.IsNull(3 + i) ? std::string() : std::to_string(heats(i));
    };
    auto roundName = [&](int i) {
      std::string name = Mod0000::TrimSpaces(text(9 + i));
      if (name.empty()) name = "ラウンド" + ryvale::cp932::ToUtf8(std::u32string(1, U'\u2460' + i));
      return name;
    };
    std::string eventPart = Trim(text(0) + " " + text(1));
    const std::string kikaku = Trim(text(2));
    if (!kikaku.empty()) eventPart += "[" + kikaku + "]";
    std::string chain = roundName(r);
    // The qualification columns exist for rounds 0 and 1; round 2 has none to show.
    std::string plan = heats_text(r) + "組 " + (r < 2 ? text(12 + r) : std::string()) + "着+" +
                       (r < 2 ? text(14 + r) : std::string());
    if (heats(1) * lanes(1) * heats(2) * lanes(2) > 0 && Mod0000::IsBFinal(text(10))) {
      chain += "→" + Mod0000::TrimSpaces(text(11)) + "+" + Mod0000::TrimSpaces(text(10));
      if (number(13) > 0) plan += "+" + text(13) + "着";
      plan += "+" + text(15);
    } else {
      for (int i = r + 1; i <= 2; ++i) {
        if (heats(i) * lanes(i) > 0) {
          chain += "→" + roundName(i);
          plan += " → " + heats_text(i) + "組";
          break;
        }
      }
    }
    return eventPart + " " + chain + "(" + plan + ")番組編成資料";
  });
}

void Writer::OutShiryo() {
  ryvale::TracedVoid("Frm9460.OutShiryo", [&] {
    const bool relay = mintEventKind == 1;
    const char* layout = relay ? "230,220,1560,60,460,105,1230,570,570,570,110,1230"
                               : "230,660,220,1230,240,105,1340,60,350,105,1230,570,570,570,110,1230";
    const std::vector<int> w = Mod6001::SplitWidths(layout);
    Mod0110::RankAll(db_, mlngEventID, mintRound);
    ReadScope read(db_);
    const std::string query =
        Mod0200::QuerySql(relay ? "トラック記録抽出リレー" : "トラック記録抽出個人");
    const std::string where = ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [総合順位] <= 999";
    int64_t total = 0;
    {
      Statement& c = Sql("SELECT COUNT(*) FROM (" + query + where);
      EndRead end{c};
      c.BindAll(mlngEventID, mintRound);
      if (c.Step()) total = c.Int64(0);
    }
    if (total == 0) return;
    Statement& rows = Sql("SELECT * FROM (" + query + where +
                          " ORDER BY [次ラウンド進出], IIF([次ラウンド進出] = 0, [番組編成着順], 1),"
                          " [総合順位], [組]");
    EndRead endRows{rows};
    rows.BindAll(mlngEventID, mintRound);
    const int cRecord = rows.ColumnIndex("記録");
    const int cFiner = rows.ColumnIndex("記録詳細");
    const int cNext = rows.ColumnIndex("次ラウンド進出");
    const int cRank = rows.ColumnIndex("総合順位");
    const int cHeat = rows.ColumnIndex("組");
    const int cPlace = rows.ColumnIndex("番組編成着順");
    const int cBib = relay ? -1 : rows.ColumnIndex("ナンバー");
    const int cName = rows.ColumnIndex(relay ? "チーム名" : "競技者名");
    const int cGrade = relay ? -1 : rows.ColumnIndex("学年");
    const int cTeam = relay ? -1 : rows.ColumnIndex("所属");
    const int cKen = rows.ColumnIndex("都道府県");
    const std::string filler = parts::Para("P04", "", 11, 105);
    Line("<w:p><w:pPr><w:pStyle w:val=\"P01\"/></w:pPr>" + mstrHeading + "</w:p>");
    Line(Mod6001::MakeTableStart("T01", layout));
    int64_t done = 0;
    std::string row;
    while (rows.Step()) {
      const size_t n = w.size();
      const std::string time = parts::Para("P0A", Mod0000::FormatTime(rows.OptInt64(cRecord), mintTimeDisp, mintUnit),
                                    11, w[n - 6]);
      std::string mark;
      if (const auto code = rows.OptInt64(cNext)) {
        if (*code == 0) mark = "Q";
        else if (*code == 999) mark = "抽選";
        else if (*code < 999) mark = "q";
        else if (*code == 1000) mark = "Q B";
        else if (*code == 1999) mark = "抽選B";
        else if (*code >= 1001 && *code <= 1998) mark = "q B";
      }
      const std::string markCell = parts::Para("P0A", mark, 11, w[n - 5]);
      const std::string finer =
          parts::Para("P0A",
                      Mod0000::FormatTime(rows.OptInt64(cFiner), mintTimeDisp,
                                          Mod0000::DetailPrecision(mintTimeDisp, mintUnit)),
                      11, w[n - 1]);
      const std::string rank = parts::Para("P04", rows.Text(cRank), 10.5, w[0]);
      const std::string heat = parts::Para("P03", rows.Text(cHeat) + "組", 11, w[n - 4]);
      const std::string place = parts::Para("P03", rows.Text(cPlace) + "着", 11, w[n - 3]);
      const std::string dot = parts::Para("P05", "･", 9, 80);
      row = "<w:tr>" + Mod6001::MakeCell(rank, 0);
      if (relay) {
        Mod6001::AppendCells(row, {filler, parts::Para("P05", Mod6001::NormalizeWidth(rows.Text(cName), 0), 11, w[2]),
                                   dot, parts::Para("P05", rows.Text(cKen), 11, w[4]), filler});
      } else {
        Mod6001::AppendCells(
            row, {parts::BibPara(rows.OptInt64(cBib), w[1]), filler,
                  parts::Para("P05", Mod6001::NormalizeWidth(rows.Text(cName), 0), 11, w[3]),
                  parts::Para("P06", rows.Text(cGrade), 11, w[4]), parts::Para("", "(", 10.5, 125),
                  parts::Para("P05", Mod6001::NormalizeWidth(rows.Text(cTeam), 0), 11, w[6]), dot,
                  parts::Para("P05", rows.Text(cKen), 11, w[8]), parts::Para("", ")", 10.5, 125)});
      }
      Mod6001::AppendCells(row, {time, markCell, heat, place, filler, finer});
      row += "</w:tr>";
      Line(row);
      ++done;
      RowProgress(done, total);
      if (p_.pmbln1Page && done >= 53) break;
    }
    Line("</w:tbl>");
  });
}

}  // namespace Frm9460
