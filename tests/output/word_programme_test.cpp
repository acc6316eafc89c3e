// The .doc writers' work files: golden bodies of every section family, the page and column
// figures the page model gives, the escaping of outside text, the bound filters, and the job
// around them (the head template, the rounds it takes, the progress).

#include <gtest/gtest.h>

#include "output/word_fixture.h"

namespace ryvale::test {
namespace {

using Frm6100::kColumnBreak;
using Frm6100::kPageBreak;

// ---- golden work files ---------------------------------------------------------------------

TEST_F(WordWriterTest, KindSevenIsHeadBodyLineDivAndBodyEnd) {
  OutEvent e;
  AddEvent(e);
  Frm6100::Params p;
  p.pmintKbn = 7;
  p.pmlngRound = -1;
  const std::string work =
      cp932::Decode(Mod6001::ReadFileBytes(Mod6000::HeadTemplatePath())) + Body(p);
  const std::string head = cp932::Decode(Mod6001::ReadFileBytes(Mod6000::HeadTemplatePath()));
  EXPECT_EQ(work.substr(head.size()),
            "<body lang=JA style='tab-interval:42.0pt;text-justify-trim:punctuation'>\r\n"
            "</div>\r\n"
            "</body>\r\n");
}

TEST_F(WordWriterTest, StartListThreeHeatsOfEight) {
  OutEvent e;
  e.heats0 = 3;
  e.wind = true;
  const int32_t ev = AddEvent(e);
  for (int h = 1; h <= 3; ++h) {
    for (int l = 1; l <= 8; ++l) {
      if (h == 3 && l == 8) {
        AddEntry(ev, 0, {h, l, std::nullopt, "", "", "", "", "", "", ""});
        continue;
      }
      AddEntry(ev, 0,
               {h, l, h == 2 && l == 2 ? -(200 + l) : h * 100 + l,
                l == 3 ? "勅使河原 健太郎左衛門" : "山田 太郎", "やまだ たろう", "2",
                l == 5 ? "東京都立大学附属高等学校" : "東高", "", l == 6 ? "" : "東京", ""});
    }
  }
  Frm6100::Params p;
  p.pmintKbn = Frm6100::kStartList;
  p.pmlngEventID = ev;
  p.pmstrTitle = "スタートリスト";
  p.pmbytRubyName = 1;
  ExpectGolden("start_list_3x8.htm", Body(p));
}

TEST_F(WordWriterTest, RelayStartListEightLanesInTwoHeats) {
  OutEvent e;
  e.kind = 1;
  e.name = "4x100mR";
  e.heats0 = 2;
  const int32_t ev = AddEvent(e);
  for (int h = 1; h <= 2; ++h) {
    for (int l = 1; l <= 8; ++l) {
      AddRelay(ev, 0, h, l, l == 7 && h == 2 ? "" : "チーム" + std::to_string(l), h * 1000 + l * 10,
               h == 1 && l == 4 ? "欠場" : "");
    }
  }
  Frm6100::Params p;
  p.pmintKbn = Frm6100::kStartList;
  p.pmlngEventID = ev;
  p.pmbytTeamChk = 3;
  ExpectGolden("relay_start_list.htm", Body(p));
}

TEST_F(WordWriterTest, ResultsWithWind) {
  SetProperty("ラウンド通過表示", "1");
  OutEvent e;
  e.heats0 = 2;
  e.lanes0 = 4;
  e.wind = true;
  e.heats2 = 1;
  e.lanes2 = 8;
  const int32_t ev = AddEvent(e);
  db_.Execute("UPDATE [マスタ_実施競技] SET [通過着0] = 1, [通過プラス0] = 1 WHERE [ID] = ?", ev);
  AddResult(ev, 0, 1, 1, 2, 1065);
  AddResult(ev, 0, 1, 2, 1, 1052, "", "大会新");
  AddResult(ev, 0, 1, 3, std::nullopt, std::nullopt, "失格");
  AddResult(ev, 0, 1, 4, std::nullopt, std::nullopt, "", "転倒");
  AddResult(ev, 0, 2, 1, 1, 1049);
  AddResult(ev, 0, 2, 2, 2, 1070);
  AddResult(ev, 0, 2, 3, 3, 1101);
  AddResult(ev, 0, 2, 4, std::nullopt, std::nullopt, "欠場");
  AddWind(ev, 0, 1, 12);  // heat 2 has no wind row: the write-in shows
  Frm6100::Params p;
  p.pmintKbn = Frm6100::kResult;
  p.pmlngEventID = ev;
  p.pmstrTitle = "競技結果";
  ExpectGolden("results_wind.htm", Body(p));
}

TEST_F(WordWriterTest, OverallRankingOfThreeDivisions) {
  OutEvent e;
  e.heats0 = 2;
  e.lanes0 = 3;
  e.wind = true;
  const int32_t ev = AddEvent(e);
  int time = 1050;
  for (int h = 1; h <= 2; ++h) {
    for (int l = 1; l <= 3; ++l) AddResult(ev, 0, h, l, l, time += 7, "", "", "選手", "A高");
    AddWind(ev, 0, h, h == 1 ? 12 : -3);
  }
  db_.Execute(
      "UPDATE [マスタ_エントリー] SET [集計部門] = CASE WHEN [レーン] = 1 THEN '中学'"
      " WHEN [レーン] = 2 THEN '高校' END, [都道府県] = '東京' WHERE [種目ID] = ?",
      ev);
  ExpectGolden("overall_3_divisions.htm", Section("OutRec3", ev, 0, 0, {}, nullptr, "部門別"));
}

TEST_F(WordWriterTest, FieldResults) {
  OutEvent e;
  e.kind = 2;
  e.name = "走幅跳";
  e.heats0 = e.lanes0 = 0;
  e.wind = true;
  const int32_t ev = AddEvent(e);
  auto field = [&](int order, const char* name, std::optional<int> mark, std::optional<int> wind,
                   const char* group, const char* status, const char* remark,
                   std::optional<int> cert = std::nullopt) {
    db_.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [所属],"
        " [都道府県], [記録], [風], [集計部門], [失格棄権], [備考], [公認記録], [公認風])"
        " VALUES (?, ?, ?, ?, 'B高', '大阪', ?, ?, ?, ?, ?, ?, ?)",
        ev, order, -(300 + order), name, mark, wind,
        *group ? std::optional<std::string>(group) : std::nullopt,
        *status ? std::optional<std::string>(status) : std::nullopt, remark, cert,
        cert ? std::optional<int>(15) : std::nullopt);
  };
  field(1, "甲 一", 712, 21, "高校", "", "", 705);
  field(2, "乙 二", 698, -4, "高校", "", "自己新");
  field(3, "丙 三", std::nullopt, std::nullopt, "高校", "欠場", "");
  field(12, "丁 四", 650, 0, "中学", "", "");
  db_.Execute(
      "UPDATE [マスタ_フィールド] SET [順位] = [試技順] WHERE [種目ID] = ? AND [記録] IS NOT NULL",
      ev);
  Frm6100::Params p;
  p.pmintKbn = Frm6100::kResult;
  p.pmlngEventID = ev;
  p.pmlngRound = 2;
  ExpectGolden("field_results.htm", Body(p));
}

TEST_F(WordWriterTest, WriteInTables) {
  OutEvent e;
  e.heats0 = 1;
  e.lanes0 = 3;
  e.heats1 = 2;
  e.lanes1 = 3;
  e.wind = true;
  e.list_places = 3;
  const int32_t ev = AddEvent(e);
  Frm6100::Params p;
  p.pmintKbn = Frm6100::kProgram;
  p.pmblnKenDisp = true;
  ExpectGolden("write_in_tables.htm",
               Section("OutPrg3", ev, 1, 0, p) + Section("OutPrg5_Kojin", ev, 1, 0, p));
}

TEST_F(WordWriterTest, RelayOrderList) {
  OutEvent e;
  e.kind = 1;
  e.name = "4x400mR";
  e.heats0 = 2;
  e.lanes0 = 3;
  const int32_t ev = AddEvent(e);
  AddRelay(ev, 0, 1, 1, "A高", 100);
  AddRelay(ev, 0, 1, 2, "", 0);
  AddRelay(ev, 0, 1, 3, "B高", 200);
  AddRelay(ev, 0, 2, 1, "C高", 300, "欠場");
  AddRelay(ev, 0, 2, 2, "D高", 400);
  AddRelay(ev, 0, 2, 3, "E高", 500);
  // C高 has no first runner: "欠場" in its place.
  db_.Execute("UPDATE [マスタ_Rエントリー] SET [走順1] = 0 WHERE [チーム名] = 'C高'");
  // E高's second runner runs nowhere: nothing for leg 2... the reserve with leg 5 never shows.
  db_.Execute("UPDATE [マスタ_Rエントリー] SET [走順2] = 5 WHERE [チーム名] = 'E高'");
  Frm6100::Params p;
  p.pmintKbn = Frm6100::kOrder;
  p.pmlngEventID = ev;
  p.pmstrTitle = "オーダー用紙";
  ExpectGolden("relay_order.htm", Body(p));
}

TEST_F(WordWriterTest, HeatBuildingMaterial) {
  OutEvent e;
  e.division = "男子";
  e.heats0 = 2;
  e.lanes0 = 3;
  e.heats2 = 1;
  e.lanes2 = 8;
  e.round0 = "予選";
  e.round2 = "決勝";
  const int32_t ev = AddEvent(e);
  db_.Execute("UPDATE [マスタ_実施競技] SET [通過着0] = 2, [通過プラス0] = 2 WHERE [ID] = ?", ev);
  const int times[2][3] = {{1034, 1040, 1061}, {1030, 1045, 1050}};
  for (int h = 1; h <= 2; ++h) {
    for (int l = 1; l <= 3; ++l)
      AddResult(ev, 0, h, l, l, times[h - 1][l - 1], "", "", "選手 " + std::to_string(h * 10 + l),
                "C高");
  }
  db_.Execute("UPDATE [マスタ_トラック記録] SET [記録詳細] = [記録] * 10 + 3 WHERE [種目ID] = ?",
              ev);
  Frm6100::Params p;
  p.pmintKbn = Frm6100::kShiryo;
  p.pmlngEventID = ev;
  p.pmlngRound = 0;
  p.pmstrTitle = "番組編成資料";
  ExpectGolden("heat_material.htm", Body(p));
}

// ---- figures of the page model ---------------------------------------------------------------

// Every column of a relay band holds one block of the band's rows, the lane's team or a blank
// one, so that a reader balancing the columns has nothing to move: with columns of unequal height
// a team's last runners went to the next column. At every lane count from 1 to 12 each lane's
// team and runners stand in its own column.
TEST_F(WordWriterTest, EveryColumnOfARelayBandHoldsOneBlock) {
  for (int lanes = 1; lanes <= 12; ++lanes) {
    SCOPED_TRACE(std::to_string(lanes) + " lanes");
    OutEvent e;
    e.kind = 1;
    e.lanes0 = lanes;
    const int32_t ev = AddEvent(e);
    for (int l = 1; l <= lanes; ++l) AddRelay(ev, 0, 1, l, "T" + std::to_string(l), 1000 * l + 1);
    const std::string out = Section("OutPrg2", ev, 0, 0);
    // The bands: from a list section's opener to its end.
    std::vector<std::string> bands;
    for (size_t at = out.find("<div class=Detail"); at != std::string::npos;
         at = out.find("<div class=Detail", at + 1)) {
      bands.push_back(out.substr(at, out.find("</div>", at) - at));
    }
    ASSERT_EQ(bands.size(), static_cast<size_t>((lanes + 3) / 4));
    for (size_t b = 0; b < bands.size(); ++b) {
      std::vector<std::string> columns;
      size_t from = 0;
      const std::string_view brk = kColumnBreak;
      for (size_t to = bands[b].find(brk); to != std::string::npos;
           to = bands[b].find(brk, from)) {
        columns.push_back(bands[b].substr(from, to - from));
        from = to + brk.size();
      }
      columns.push_back(bands[b].substr(from));
      ASSERT_EQ(columns.size(), 4u) << "band " << b;
      for (int c = 0; c < 4; ++c) {
        const int lane = static_cast<int>(b) * 4 + c + 1;
        const std::string& column = columns[static_cast<size_t>(c)];
        EXPECT_EQ(RowsPerTable(column), std::vector<int>{7}) << "lane " << lane;
        for (int l = 1; l <= 12; ++l) {
          // The team and its four runners (bibs 1000 x lane + 1 to 4) in this column only.
          const bool here = l == lane && l <= lanes;
          EXPECT_EQ(column.find(">T" + std::to_string(l) + "･") != std::string::npos, here)
              << "lane " << lane << " team " << l;
          for (int k = 1; k <= 4; ++k) {
            EXPECT_EQ(column.find(">" + std::to_string(1000 * l + k) + "<") != std::string::npos,
                      here)
                << "lane " << lane << " runner " << 1000 * l + k;
          }
        }
      }
    }
  }
}

TEST_F(WordWriterTest, PageModelFigures) {
  auto fieldEvent = [&](int rows) {
    OutEvent e;
    e.kind = 2;
    e.heats0 = e.lanes0 = 0;
    const int32_t ev = AddEvent(e);
    Transaction t(db_);
    for (int o = 1; o <= rows; ++o) AddFieldRow(ev, o, "選手");
    t.Commit();
    return ev;
  };
  struct Case {
    const char* what;
    std::string routine;
    int32_t event;
    int round;
    double fill;
    bool best8;
    std::vector<int> rows;  // per table
    double fillAfter;
    int pageBreaks;
    bool breakFirst;  // the page break comes before the heading
  };
  OutEvent relay8;
  relay8.kind = 1;
  relay8.heats0 = 2;
  const int32_t r8 = AddEvent(relay8);
  for (int h = 1; h <= 2; ++h) {
    for (int l = 1; l <= 8; ++l) AddRelay(r8, 0, h, l, "T", 100 * h + l);
  }
  OutEvent relay6;
  relay6.kind = 1;
  relay6.lanes0 = 6;
  const int32_t r6 = AddEvent(relay6);
  for (int l = 1; l <= 6; ++l) AddRelay(r6, 0, 1, l, "T", l);
  OutEvent later;
  later.heats1 = 2;
  later.lanes1 = 9;
  const int32_t l9 = AddEvent(later);
  OutEvent overall;
  overall.heats0 = 2;
  overall.lanes0 = 4;
  const int32_t ov = AddEvent(overall);
  for (int h = 1; h <= 2; ++h) {
    for (int l = 1; l <= 4; ++l) AddResult(ov, 0, h, l, l, 1000 + h + l * 10);
  }
  db_.Execute(
      "UPDATE [マスタ_エントリー] SET [集計部門] = IIF([組] = 1, '甲', '乙') WHERE [種目ID] = ?",
      ov);
  const Case cases[] = {
      // 120 rows: 53 and 53, a page turn, 7 and 7; 99 on the new page (+ the spacer's 3).
      {"field list of 120",
       "OutPrg1",
       fieldEvent(120),
       2,
       0,
       false,
       {53, 53, 7, 7},
       99 + 3,
       1,
       false},
      {"field list of 120, top places follow",
       "OutPrg1",
       fieldEvent(120),
       2,
       0,
       true,
       {53, 53, 7, 7},
       99,
       1,
       false},
      // 300 rows: columns end at 53, 106, 160, 214, 257 and 300.
      {"field list of 300",
       "OutPrg1",
       fieldEvent(300),
       2,
       0,
       true,
       {53, 53, 54, 54, 43, 43},
       (43 * 14 + 1),
       2,
       false},
      // Relay heats: 14 + 2 x ((6 + 2) x 14 + 3) = 244 each, 20 for the heading, 3 at the end.
      {"relay 8 lanes in 2 heats", "OutPrg2", r8, 0, 0, false, std::vector<int>(4 * 2 * 2, 7),
       20 + 244 + 244 + 3, 0, false},
      // One heat of 6 lanes: 3 + 2 x 115 = 233; the second band's last two columns hold blank
      // blocks of the same rows.
      {"relay 6 lanes in 1 heat", "OutPrg2", r6, 0, 0, false, std::vector<int>(8, 7), 20 + 233 + 3,
       0, false},
      // 700 + 186 passes the page: the break first, then 186 and the second heat's 166.
      {"later round of 9 lanes from 700",
       "OutPrg3",
       l9,
       1,
       700,
       false,
       {10, 10},
       186 + 166 + 3,
       1,
       true},
      // A field event's later round without field rows: the caption row alone, no row 0.
      {"later round of a field event without rows",
       "OutPrg3",
       fieldEvent(0),
       2,
       0,
       false,
       {1},
       34 + 3 + 3,
       0,
       false},
      // 700 + 20 + 70 passes the page: the break precedes the title, the page restarts at 90.
      {"overall ranking from 700", "OutRec3", ov, 0, 700, false, {4, 4}, 90 + 3, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frm6100::Params p;
    p.pmintKbn = Frm6100::kProgram;
    p.pmblnBest8 = c.best8;
    double fill = 0;
    const std::string out = Section(c.routine, c.event, c.round, c.fill, p, &fill);
    EXPECT_EQ(RowsPerTable(out), c.rows);
    EXPECT_DOUBLE_EQ(fill, c.fillAfter);
    EXPECT_EQ(Count(out, kPageBreak), c.pageBreaks);
    EXPECT_EQ(out.find(kPageBreak) < out.find("<p class=clsShmk>"), c.breakFirst);
  }
}

TEST_F(WordWriterTest, CellTexts) {
  OutEvent e;
  e.lanes0 = 101;
  e.heats0 = 1;
  const int32_t ev = AddEvent(e);
  AddResult(ev, 0, 1, 101, 1, 1234, "", "", "選手", "A&B<高>");
  AddResult(ev, 0, 1, 3, 2, 1250, "", "", "選手", "C高");
  const std::string out = Section("OutRec1", ev, 0, 0);
  // Lane 101: 5 bytes at 11 pt need 9.70 mm of 7.8 mm.
  EXPECT_NE(out.find("<p class=clsLane><span style='mso-font-width:80%'>[101]</span></p>"),
            std::string::npos);
  EXPECT_NE(out.find("<p class=clsLane>[ 3]</p>"), std::string::npos);
  // The affiliation escaped before it was fitted (three references count as full width).
  EXPECT_NE(out.find("<p class=clsName>A&amp;B&lt;高&gt;</p>"), std::string::npos) << out;
  EXPECT_EQ(out.find("A&B"), std::string::npos);

  Frm6100::Params p;
  p.pmstrTitle = "<script>&";
  p.pmintKbn = Frm6100::kResult;
  p.pmlngEventID = ev;
  const std::string body = Body(p);
  EXPECT_NE(body.find("&lt;script&gt;&amp;"), std::string::npos);
  EXPECT_EQ(body.find("<script>"), std::string::npos);
}

TEST_F(WordWriterTest, HeatMaterialHeadingExample) {
  OutEvent e;
  e.division = "男子";
  e.heats0 = 3;
  e.heats2 = 1;
  e.lanes2 = 8;
  e.round0 = "予選";
  e.round2 = "決勝";
  const int32_t ev = AddEvent(e);
  db_.Execute("UPDATE [マスタ_実施競技] SET [通過着0] = 2, [通過プラス0] = 2 WHERE [ID] = ?", ev);
  OutEvent unnamed;
  unnamed.kikaku = "0.914m";
  unnamed.heats0 = 2;
  unnamed.heats1 = 2;
  unnamed.lanes1 = 8;
  unnamed.round0 = "";
  unnamed.round1 = "";
  const int32_t ev2 = AddEvent(unnamed);
  EXPECT_EQ(Section("OutShiryo_Head", ev, 0, 0),
            "男子 100m 予選→決勝(3組 2着＋2 → 1組)番組編成資料");
  EXPECT_EQ(Section("OutShiryo_Head", ev2, 0, 0),
            "一般男子 100m[0.914m] ラウンド①→ラウンド②(2組 0着＋0 → 2組)番組編成資料");
  // Round 2 has no qualification counts: they read 0.
  EXPECT_EQ(Section("OutShiryo_Head", ev, 2, 0), "男子 100m 決勝(1組 0着＋0)番組編成資料");
}

TEST_F(WordWriterTest, SameAffiliationCheck) {
  OutEvent e;
  e.heats0 = 2;
  e.lanes0 = 3;
  const int32_t ev = AddEvent(e);
  AddEntry(ev, 0, {1, 1, 1, "甲", "", "", "O'Brien高", "", "", ""});
  AddEntry(ev, 0, {1, 2, 2, "乙", "", "", "o'brien高", "", "", ""});  // ASCII letters: no case
  AddEntry(ev, 0, {1, 3, 3, "丙", "", "", "東高", "", "", ""});
  AddEntry(ev, 0, {2, 1, 4, "丁", "", "", "東高", "", "", ""});
  AddEntry(ev, 0, {2, 2, 5, "戊", "", "", "", "", "", ""});
  AddEntry(ev, 0, {2, 3, std::nullopt, "", "", "", "", "", "", ""});
  struct Case {
    int heat;
    const char* team;
    const char* expected;
  } cases[] = {
      {1, "O'Brien高", "所属重複"},
      {1, "東高", "<o:p></o:p>"},
      {2, "東高", "<o:p></o:p>"},
      // A competitor without affiliation is compared with the empty text; Null slots never count.
      {2, "", "<o:p></o:p>"},
      {3, "東高", "<o:p></o:p>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Frm6100::TeamNameChk(db_, ev, 0, c.heat, c.team), c.expected) << c.team;
  }
  // In the start list: the two of heat 1 are marked, nobody else.
  Frm6100::Params p;
  p.pmbytTeamChk = 1;
  const std::string out = Section("OutPrg1", ev, 0, 0, p);
  EXPECT_EQ(Count(out, "<p class=clsKinyu>所属重複</p>"), 2);
  EXPECT_EQ(Count(out, "<p class=clsKinyu><o:p></o:p></p>"), 4);
}

TEST_F(WordWriterTest, HeatFilterIsBound) {
  OutEvent e;
  e.heats0 = 3;
  e.lanes0 = 2;
  const int32_t ev = AddEvent(e);
  for (int h = 1; h <= 3; ++h) {
    for (int l = 1; l <= 2; ++l)
      AddEntry(ev, 0, {h, l, h * 10 + l, "選手", "", "", "A", "", "", ""});
  }
  struct Case {
    const char* filter;
    std::vector<int> tables;
  } cases[] = {
      {"", {2, 2, 2}},
      {"0,1,3", {2, 2}},
      {"0", {}},
      // Whatever a filter holds, it reaches the SQL only as numbers.
      {"0,2) OR 1=1 --", {}},
      {"0, 2 ,x", {2}},
  };
  for (const Case& c : cases) {
    Frm6100::Params p;
    p.pmstrFilter = c.filter;
    EXPECT_EQ(RowsPerTable(Section("OutPrg1", ev, 0, 0, p)), c.tables) << c.filter;
  }
}

// ---- the job's rounds and pages ----------------------------------------------------------------

TEST_F(WordWriterTest, RoundSelection) {
  OutEvent e;
  e.heats0 = 2;
  e.lanes0 = 2;
  e.heats1 = 1;
  e.lanes1 = 2;
  e.heats2 = 1;
  e.lanes2 = 2;
  const int32_t three = AddEvent(e);
  OutEvent noSemi = e;
  noSemi.heats1 = noSemi.lanes1 = 0;
  const int32_t two = AddEvent(noSemi);
  for (int32_t ev : {three, two}) {
    for (int r = 0; r <= 2; ++r) {
      for (int l = 1; l <= 2; ++l)
        AddEntry(ev, r, {1, l, r * 10 + l, "選手", "", "", "A", "", "", ""});
    }
  }
  struct Case {
    int32_t event;
    int kind;
    int round;
    bool next;
    std::vector<std::string> headings;  // the clsShmk lines in order
  } cases[] = {
      {three, Frm6100::kStartList, -1, false, {"一般男子 １００ｍ 予選(2組)", "準決勝", "決勝"}},
      {three, Frm6100::kStartList, 1, true, {"一般男子 １００ｍ 準決勝", "決勝"}},
      {two, Frm6100::kStartList, 0, true, {"一般男子 １００ｍ 予選(2組)", "決勝"}},
      // Results of round 0 and the next round as a start list.
      {two, Frm6100::kResult, 0, true, {"一般男子 １００ｍ 決勝 スタートリスト"}},
  };
  for (const Case& c : cases) {
    Frm6100::Params p;
    p.pmintKbn = c.kind;
    p.pmlngEventID = c.event;
    p.pmlngRound = c.round;
    p.pmblnNextDisp = c.next;
    const std::string body = Body(p);
    std::vector<std::string> headings;
    for (size_t pos = 0; (pos = body.find("<p class=clsShmk>", pos)) != std::string::npos;) {
      pos += 17;
      std::string h = body.substr(pos, body.find("</p>", pos) - pos);
      const size_t span = h.find("<span class=clsWind>");
      headings.push_back(span == std::string::npos ? h : h.substr(0, span));
    }
    EXPECT_EQ(headings, c.headings) << c.kind << " " << c.round;
  }
}

TEST_F(WordWriterTest, PageBreaksBetweenEventsAndTopPlaceTables) {
  std::vector<int32_t> events;
  for (int i = 0; i < 3; ++i) {
    OutEvent e;
    e.heats0 = i == 0 ? 3 : 1;
    e.lanes0 = 2;
    e.kind = i == 2 ? 2 : 0;
    if (e.kind == 2) e.heats0 = e.lanes0 = 0;
    events.push_back(AddEvent(e));
    if (e.kind == 2) {
      AddFieldRow(events.back(), 1, "跳 一");
    } else {
      for (int h = 1; h <= e.heats0; ++h)
        AddEntry(events.back(), 0, {h, 1, h, "選手", "", "", "A", "", "", ""});
    }
  }
  Frm6100::Params p;
  p.pmintKbn = Frm6100::kProgram;
  p.pmlngRound = -1;
  p.pmblnKaiPage = true;
  p.pmblnBest8 = true;
  Frm6100::Writer w(db_, p);
  std::string body;
  ASSERT_TRUE(w.WriteBody(body));
  // Three events: two page breaks, none after the last.
  EXPECT_EQ(Count(body, kPageBreak), 2);
  EXPECT_NE(body.rfind("</body>"), std::string::npos);
  // A final in 3 heats and a field event get top-place tables; a final in one heat does not.
  EXPECT_EQ(Count(body, "<p class=clsTableFontNew>順位</p>"), 2);
  EXPECT_EQ(w.Progress().ProgressValue(), 100);
  EXPECT_EQ(SelectedEvents, std::vector<int32_t>({events[0], events[1], events[2], 0}));
}

}  // namespace
}  // namespace ryvale::test
