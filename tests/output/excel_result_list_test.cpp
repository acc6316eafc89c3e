// The result lists: the work files byte for byte (4 and 8 results side by side, pairs, relay
// blocks, the bottom mark, the prefecture-meet list), which rounds go to which file, the titles,
// and the workbook made from the work files (formats, paging, bottom lines, head, columns A and B
// gone).

#include <gtest/gtest.h>

#include <fstream>

#include "core/globals.h"
#include "core/selection_helpers.h"
#include "office/docx_package.h"
#include "office/xlsx/workbook.h"
#include "output/excel/excel_templates.h"
#include "output/excel/result_list.h"
#include "output/output_fixture.h"
#include "output/printed_pages.h"
#include "support/build_paths.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;
using Frm3030::ResultList;

class ResultListTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    for (int i = 0; i < 4; ++i) {
      list_.mstrWorkFile[static_cast<size_t>(i)] =
          dir_.path() / ("work" + std::to_string(i) + ".txt");
    }
  }

  void Property(const std::string& name, const std::string& value) {
    db_.Execute("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", name);
    db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", name,
                value);
  }

  // A runner of a track round: slot and result row.
  void Runner(int32_t event, int round, int heat, int lane, std::optional<int> place,
              std::optional<int> time, const std::string& name, const std::string& team,
              const std::string& ken = "", const std::string& status = "",
              const std::string& remark = "") {
    db_.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー], "
        "[競技者名],"
        " [学年], [所属], [都道府県]) VALUES (?, ?, ?, ?, ?, ?, '2', ?, ?)",
        event, round, heat, lane, 100 * heat + lane, name, team, ken);
    db_.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
        " [着順], [記録], [失格棄権], [備考]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        event, round, heat, lane, lane, place, time,
        status.empty() ? std::optional<std::string>() : std::optional<std::string>(status), remark);
  }

  void Wind(int32_t event, int round, int heat, int wind) {
    db_.Execute(
        "INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組], [風]) VALUES (?, ?, ?, ?)",
        event, round, heat, wind);
  }

  std::string Work(int i) {
    return Mod6001::ReadFileBytes(list_.mstrWorkFile[static_cast<size_t>(i)]);
  }

  // The lines of a work file, each as its fields joined by "|", so a TAB shows.
  static std::string Bars(std::string text) {
    for (char& c : text) {
      if (c == '\t') c = '|';
    }
    return text;
  }

  ProgressPanel panel_;
  ResultList list_{db_, panel_};
};

// The final list with 4 results side by side: a pair of four, a pair of one that ends the group,
// then the round-9 list under its heading word. The wind of the only heat stands in the heading.
TEST_F(ResultListTest, FinalListWorkFileWithFourColumnsIsByteExact) {
  OutEvent e;
  e.wind = true;
  e.round0 = "決勝";
  e.date0 = "05/03";
  e.list_places = 8;
  const int32_t ev = AddEvent(e);
  const char* names[] = {"山田 太郎", "佐藤 一", "鈴木 次郎", "高橋 三郎", "田中 四郎"};
  for (int i = 0; i < 5; ++i) {
    Runner(ev, 0, 1, i + 1, i + 1, 1050 + i * 10, names[i], "A高", i == 0 ? "大分" : "");
  }
  Wind(ev, 0, 1, 12);
  db_.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー], "
      "[競技者名],"
      " [学年], [所属], [都道府県], [順位]) VALUES (?, 9, 1, 1, 101, '山田 太郎', '2', 'A高', "
      "'大分', 1),"
      " (?, 9, 1, 2, 102, '佐藤 一', '2', 'A高', '', NULL)",
      ev, ev);
  list_.options.kind = "0";
  ASSERT_TRUE(list_.OutputWorkFile(0, -1, 4));
  const std::string expected =
      "|| 05/03|一般男子|決勝||+1.2|1|101|山田  太郎|2|A高|10.50|2|102|佐藤    一|2|A高|10.60"
      "|3|103|鈴木  次郎|2|A高|10.70|4|104|高橋  三郎|2|A高|10.80\r\n"
      "|||100m||||||||大分|||||||||||||||||||\r\n"
      "|||||||5|105|田中  四郎|2|A高|10.90\r\n"
      "|{bottom}|||||||||||\r\n"
      "||||県出場|||1|101|山田  太郎|2|A高|||102|佐藤    一|2|A高|\r\n"
      "|{bottom}||||||||||大分|||||||\r\n";
  EXPECT_EQ(Bars(Work(2)), expected);
  EXPECT_EQ(list_.mlngRowCount[2], 5);
  EXPECT_EQ(Work(0), "");
}

// 8 relays side by side: a block of five lines per group; the first line of every block carries
// the relay mark, the group's last line the bottom mark; the heat is written with 組.
TEST_F(ResultListTest, RelayBlocksWithEightColumnsAreByteExact) {
  OutEvent e;
  e.kind = 1;
  e.name = "4x100mR";
  e.heats0 = 2;
  e.round0 = "予選";
  e.date0 = "05/04";
  const int32_t ev = AddEvent(e);
  auto team = [&](int heat, int lane, int place, int time, const std::string& name,
                  const std::string& ken, const std::string& status) {
    db_.Execute(
        "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名], "
        "[都道府県],"
        " [ナンバー1], [競技者名1], [学年1], [走順1], [ナンバー2], [競技者名2], [学年2], [走順2],"
        " [ナンバー6], [競技者名6], [学年6], [走順6])"
        " VALUES (?, 0, ?, ?, ?, ?, 1, '一 走', '3', 2, 2, '二 走', '2', NULL, 6, '六 走', '1', 1)",
        ev, heat, lane, name, ken);
    db_.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順], "
        "[着順],"
        " [記録], [失格棄権]) VALUES (?, 0, ?, ?, ?, ?, ?, ?)",
        ev, heat, lane, lane, place, time,
        status.empty() ? std::optional<std::string>() : std::optional<std::string>(status));
  };
  team(1, 3, 1, 4210, "A高", "大分", "");
  team(1, 4, 2, 4250, "B高", "", "");
  team(2, 5, 1, 4300, "C高", "熊本", "失格");
  list_.options.kind = "3";
  ASSERT_TRUE(list_.OutputWorkFile(1, -1, 8));
  // Leg 1 is member 6, leg 2 member 1; legs 3 and 4 are nobody's. The disqualified team has no
  // place.
  const std::string expected =
      "{relay}|| 05/04|一般男子|予選|1組|1|大分･A高||42.10|2|B高||42.50\r\n"
      "|||4x100mR||||六      走|1|||六      走|1|\r\n"
      "|||||||一      走|3|||一      走|3|\r\n"
      "|||||||||||||\r\n"
      "|{bottom}||||||||||||\r\n"
      "{relay}|| 05/04|一般男子|予選|2組||熊本･C高||43.00\r\n"
      "|||4x100mR||||六      走|1|失格\r\n"
      "|||||||一      走|3|\r\n"
      "|||||||||\r\n"
      "|{bottom}||||||||\r\n";
  EXPECT_EQ(Bars(Work(2)), expected);
  EXPECT_EQ(list_.mlngRowCount[2], 3);
}

// A TAB, CR or LF inside a value would shift the columns of the import: it becomes a blank.
TEST_F(ResultListTest, LineBreaksAndTabsInsideValuesBecomeBlanks) {
  EXPECT_EQ(Frm3030::FieldText("a\tb\r\nc\rd\ne"), "a b c d e");
  OutEvent e;
  const int32_t ev = AddEvent(e);
  Runner(ev, 0, 1, 1, std::nullopt, std::nullopt, "山田\t太郎", "A\r\n高", "", "欠場",
         "腹痛\tのため");
  list_.options.kind = "1";
  ASSERT_TRUE(list_.OutputWorkFile(1, -1, 4));
  const std::string work = Work(2);
  EXPECT_EQ(std::count(work.begin(), work.end(), '\t'), 2 * 12);  // two lines of 13 fields
  EXPECT_NE(work.find("欠場腹痛 のため"), std::string::npos);
  EXPECT_NE(work.find("A 高"), std::string::npos);
}

// The cells of one result (each record cell with its wind cell), field events with wind.
TEST_F(ResultListTest, RecordAndWindCellsOfFieldResults) {
  OutEvent e;
  e.kind = 2;
  e.name = "走幅跳";
  e.wind = true;
  e.heats0 = 0;
  e.lanes0 = 0;
  const int32_t ev = AddEvent(e);
  struct Row {
    int order;
    std::optional<int> mark, wind, official, official_wind;
    const char* status;
    const char* remark;
    const char* record_cell;
    const char* wind_cell;
  } rows[] = {
      {1, 745, 23, 730, 12, "", "", "7m45(+2.3)", "公7m30(+1.2)"},
      {2, 700, 5, std::nullopt, std::nullopt, "", "", "7m00", "+0.5"},
      {3, 690, 25, 0, std::nullopt, "", "", "6m90", "+2.5 公なし"},
      {4, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "欠場", "", "欠場", ""},
      {5, 650, 10, std::nullopt, std::nullopt, "失格", "", "6m50(+1.0)", "失格"},
      {6, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "記ﾅｼ", "x x x", "記録なしx x x",
       ""},
  };
  for (const Row& r : rows) {
    db_.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [所属], "
        "[記録],"
        " [風], [公認記録], [公認風], [失格棄権], [備考]) VALUES (?, ?, ?, '選手', '所属', ?, ?, "
        "?, ?, ?, ?)",
        ev, r.order, r.order, r.mark, r.wind, r.official, r.official_wind,
        *r.status ? std::optional<std::string>(r.status) : std::nullopt, r.remark);
  }
  list_.options.kind = "1";
  ASSERT_TRUE(list_.OutputWorkFile(1, -1, 4));
  const std::string work = Work(2);
  // A cell is a whole field: a TAB before it, a TAB or the line end after it.
  auto has_field = [&](const std::string& cell) {
    return work.find("\t" + cell + "\t") != std::string::npos ||
           work.find("\t" + cell + "\r\n") != std::string::npos;
  };
  for (const Row& r : rows) {
    EXPECT_TRUE(has_field(r.record_cell)) << r.order;
    if (*r.wind_cell) {
      EXPECT_TRUE(has_field(r.wind_cell)) << r.order;
    }
  }
}

// A jumper with a status is listed after every placed jumper, however far his marks went, in the
// final list and in the all-results list.
TEST_F(ResultListTest, FieldRowsWithAStatusFollowThePlacedRows) {
  OutEvent e;
  e.kind = 2;
  e.name = "走幅跳";
  e.heats0 = 0;
  e.lanes0 = 0;
  const int32_t ev = AddEvent(e);
  const struct {
    const char* name;
    int mark;
    const char* status;
  } rows[] = {{"甲", 730, "棄権"}, {"乙", 720, "失格"}, {"丙", 710, ""}, {"丁", 700, ""}};
  int order = 0;
  for (const auto& r : rows) {
    AddFieldRow(ev, ++order, r.name);
    db_.Execute("UPDATE [マスタ_フィールド] SET [記録] = ?, [失格棄権] = ? WHERE [試技順] = ?",
                r.mark, *r.status ? std::optional<std::string>(r.status) : std::nullopt, order);
  }
  for (const char* kind : {"0", "1"}) {
    SCOPED_TRACE(kind);
    list_.options.kind = kind;
    SelectedEvents = {0};
    ASSERT_TRUE(list_.OutputWorkFile(kind[0] - '0', -1, 4));
    // Rows are found by their bibs: 101 棄権, 102 失格, 103 first, 104 second.
    const std::string work = Work(2);
    const size_t first = work.find("\t103\t"), second = work.find("\t104\t");
    ASSERT_NE(first, std::string::npos) << work;
    EXPECT_LT(first, second) << work;
    for (const char* status : {"\t101\t", "\t102\t"}) {
      const size_t at = work.find(status);
      ASSERT_NE(at, std::string::npos) << status << "\n" << work;
      EXPECT_LT(second, at) << status << "\n" << work;
    }
  }
}

// Which file each written round goes to, by the list kind and the two separating options.
TEST_F(ResultListTest, RoundsGoToTheirFiles) {
  struct Case {
    const char* what;
    int kind;  // 0 track, 2 field
    int heats0, heats2;
    int list_kind;
    bool sep_round, sep_tf;
    std::array<int32_t, 4> counts;
  } cases[] = {
      {"track rounds 0 and 2, all results, by round", 0, 1, 1, 1, true, false, {1, 0, 1, 0}},
      {"track rounds 0 and 2, all results", 0, 1, 1, 1, false, false, {0, 0, 2, 0}},
      {"track rounds 0 and 2, final list", 0, 1, 1, 0, false, false, {0, 0, 1, 0}},
      {"field without heats, final list, separated", 2, 0, 0, 0, true, true, {0, 0, 0, 1}},
      {"field without heats, all results", 2, 0, 0, 1, false, false, {0, 0, 1, 0}},
      {"field with round 0 heats, all results, by round", 2, 1, 0, 1, true, false, {0, 1, 1, 0}},
      {"field with round 0 heats, separated, by round", 2, 1, 0, 1, true, true, {0, 1, 0, 1}},
  };
  for (const Case& c : cases) {
    db_.Execute("DELETE FROM [マスタ_実施競技]");
    db_.Execute("DELETE FROM [マスタ_エントリー]");
    db_.Execute("DELETE FROM [マスタ_トラック記録]");
    db_.Execute("DELETE FROM [マスタ_フィールド]");
    SelectedEvents = {0};
    OutEvent e;
    e.kind = c.kind;
    e.heats0 = c.heats0;
    e.lanes0 = c.heats0 ? 8 : 0;
    e.heats2 = c.heats2;
    e.lanes2 = c.heats2 ? 8 : 0;
    const int32_t ev = AddEvent(e);
    if (c.kind == 0) {
      for (int r : {0, 2}) Runner(ev, r, 1, 1, 1, 1100, "山田 太郎", "A高");
    } else {
      AddFieldRow(ev, 1, "山田 太郎");
      db_.Execute("UPDATE [マスタ_フィールド] SET [記録] = 700, [順位] = 1");
    }
    list_.options = {};
    list_.options.kind = c.list_kind == 0 ? "0" : "1";
    list_.options.sep_round = c.sep_round;
    list_.options.sep_tf = c.sep_tf;
    ASSERT_TRUE(list_.OutputWorkFile(c.list_kind, -1, 4)) << c.what;
    EXPECT_EQ(list_.mlngRowCount, c.counts) << c.what;
  }
}

// Ranked entries of the round-9 list come first by rank, then those without one.
TEST_F(ResultListTest, PrefectureListPutsUnrankedRowsLast) {
  OutEvent e;
  const int32_t ev = AddEvent(e);
  Runner(ev, 0, 1, 1, 1, 1100, "山田 太郎", "A高");
  db_.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [競技者名], [順位])"
      " VALUES (?, 9, 1, 1, '二位', 2), (?, 9, 1, 2, '順位なし', NULL), (?, 9, 1, 3, '一位', 1)",
      ev, ev, ev);
  list_.options.kind = "0";
  ASSERT_TRUE(list_.OutputWorkFile(0, -1, 4));
  const std::string work = Work(2);
  const size_t one = work.find("一位"), two = work.find("二位"), none = work.find("順位なし");
  EXPECT_LT(one, two);
  EXPECT_LT(two, none);
}

// A heat of a wind-measured round without a wind row: an empty wind, no error box.
TEST_F(ResultListTest, HeatWithoutAWindRowHasAnEmptyWind) {
  OutEvent e;
  e.wind = true;
  e.heats0 = 2;
  const int32_t ev = AddEvent(e);
  Runner(ev, 0, 1, 1, 1, 1100, "山田 太郎", "A高");
  Runner(ev, 0, 2, 1, 1, 1110, "佐藤 一", "B高");
  Wind(ev, 0, 2, -5);
  list_.options.kind = "1";
  ASSERT_TRUE(list_.OutputWorkFile(1, -1, 4));
  const std::string work = Bars(Work(2));
  EXPECT_NE(work.find("|一般男子|予選|1||"), std::string::npos);
  EXPECT_NE(work.find("|一般男子|予選|2|-0.5|"), std::string::npos);
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

TEST_F(ResultListTest, TitlesOfTheSheets) {
  struct Case {
    const char* kind;
    int file;
    bool sep_tf, sep_round;
    const char* title;
  } cases[] = {
      {"0", 2, false, false, "トラック・フィールド種目・決勝・記録表(8位まで)"},
      {"2", 3, true, false, "フィールド種目・決勝・記録表(8位まで)"},
      {"1", 2, true, false, "トラック種目・予選・準決勝・決勝・記録表"},
      {"3", 2, false, true, "トラック・フィールド種目・決勝・記録表"},
      {"1", 0, false, true, "トラック・フィールド種目・予選・記録表"},
      {"1", 1, true, true, "トラック種目・準決勝・記録表"},
      {"3", 3, true, true, "フィールド種目・決勝・記録表"},
  };
  list_.mlngPrizePlaces = 8;
  for (const Case& c : cases) {
    list_.options.kind = c.kind;
    list_.options.sep_tf = c.sep_tf;
    list_.options.sep_round = c.sep_round;
    EXPECT_EQ(list_.GetTitle(c.file), c.title) << c.kind << " " << c.file;
  }
}

// ---- the workbook ----------------------------------------------------------------------------

class ResultWorkbookTest : public ResultListTest {
 protected:
  void SetUp() override {
    ResultListTest::SetUp();
    excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
  }
  void TearDown() override {
    excel::SetTemplateFolderForTesting({});
    ResultListTest::TearDown();
  }
  // Work file `i` from lines given as fields joined by "|".
  void WorkLines(int i, const std::vector<std::string>& lines) {
    std::string text;
    for (std::string l : lines) {
      for (char& c : l) {
        if (c == '|') c = '\t';
      }
      text += l + "\r\n";
    }
    Mod6001::WriteFileBytes(list_.mstrWorkFile[static_cast<size_t>(i)], text);
    list_.mlngRowCount[static_cast<size_t>(i)] = static_cast<int32_t>(lines.size());
  }
  fs::path Out() const { return dir_.path() / "list.xlsx"; }
};

// A unit of two lines per result; "{bottom}" lines where the test says.
std::vector<std::string> Units(int lines, const std::vector<int>& bottoms) {
  std::vector<std::string> out;
  for (int i = 1; i <= lines; ++i) {
    bool bottom = false;
    for (int b : bottoms) bottom |= b == i;
    out.push_back(std::string("|") + (bottom ? "{bottom}" : "") + "| 05/03|部門|R|1|+1.0|" +
                  std::to_string(i) + "|101|名前|2|所属|10.50");
  }
  return out;
}

// Pages of 50 rows end at the last bottom mark that fits; without one, at the page's end, which
// then gets the mark and the line.
TEST_F(ResultWorkbookTest, PagingBreaksAfterTheLastUnitThatFits) {
  struct Case {
    const char* what;
    std::vector<int> bottoms;  // lines (row = line + 8) that end a unit
    int lines;
    std::vector<int> breaks;  // rows with a break above them
    std::vector<int> marked;  // rows that end with the medium line
  } cases[] = {
      {"unit ends at row 55", {47, 60}, 60, {56}, {55, 68}},
      {"no mark in rows 9 to 58", {60}, 60, {59}, {58, 68}},
      {"all on one page", {50}, 50, {}, {58}},
      {"two breaks", {40, 80, 110}, 110, {49, 89}, {48, 88, 118}},
  };
  for (const Case& c : cases) {
    list_.options.kind = "1";
    list_.mlngRowCount = {};
    WorkLines(2, Units(c.lines, c.bottoms));
    ASSERT_TRUE(list_.ExecExcel(Out(), 4)) << c.what;
    xlsx::Workbook wb = xlsx::Workbook::Open(Out());
    const xlsx::Sheet& s = wb.SheetNamed("決勝");
    EXPECT_EQ(s.RowBreaks(), c.breaks) << c.what;
    std::vector<int> marked;
    for (int row = 9; row <= 8 + c.lines; ++row) {
      if (wb.BottomBorder(s.Style(row, 1)) == "medium") marked.push_back(row);
    }
    EXPECT_EQ(marked, c.marked) << c.what;
  }
}

// As LibreOffice prints them, the pages of a list are the ones its breaks make: four or eight
// results side by side fit the paper's width.
TEST_F(ResultWorkbookTest, PagesAsLibreOfficePrintsThem) {
  if (!HaveLibreOffice()) GTEST_SKIP() << "LibreOffice is not installed";
  const fs::path pdfs = dir_.path() / "pdf";
  fs::create_directories(pdfs);
  for (int columns : {4, 8}) {
    list_.options.kind = "1";
    list_.mlngRowCount = {};
    std::vector<std::string> lines = Units(110, {40, 80, 110});
    if (columns == 8) {
      for (std::string& l : lines) {
        // The head's round and heat/wind cells, then eight results of four cells.
        const size_t results = l.find("|1|+1.0|");
        l = l.substr(0, results) + "|1組 +1.0";
        for (int r = 1; r <= 8; ++r)
          l += "|" + std::to_string(r) + "|名前／所属|2|10.5" + std::to_string(r);
      }
    }
    WorkLines(2, lines);
    ASSERT_TRUE(list_.ExecExcel(Out(), columns)) << columns;
    EXPECT_EQ(PrintedPages(Out(), pdfs), 3) << columns;
  }
}

// The workbook holds only the sheets that got rows, in their order, with the head filled and the
// marker columns gone; relay blocks and individual lines keep their own formats.
TEST_F(ResultWorkbookTest, SheetsHeadFormatsAndMarkerColumns) {
  Property("競技会名", "県選手権");
  Property("大会コード", "25440001");
  Property("審判長", "審判 長");
  Property("記録主任", "記録 主任");
  Property("入賞順位", "6");
  list_.options.kind = "0";
  list_.mlngPrizePlaces = 6;
  WorkLines(2, {"|| 05/03|一般男子|決勝||+1.2|1|101|山田  太郎|2|A高|10.50",
                "|{bottom}||100m||||||||大分|", "{relay}|| 05/03|一般男子|決勝||||1|一  走|3||",
                "|||||||2|2|二  走|2|A高|42.10", "||||||||3|三  走|1|大分|",
                "|{bottom}||||||||4|四  走|1||", "||||県出場|||1|101|山田  太郎|2|A高|"});
  WorkLines(
      3, {"|| 05/03|一般男子|決勝|||1|101|走 幅|2|A高|7m25", "|{bottom}||走幅跳||||||||大分|+1.2"});
  ASSERT_TRUE(list_.ExecExcel(Out(), 4));
  EXPECT_EQ(panel_.ProgressValue(), 100);
  xlsx::Workbook wb = xlsx::Workbook::Open(Out());
  ASSERT_EQ(wb.SheetCount(), 2);
  EXPECT_EQ(wb.sheet(0).Name(), "決勝");
  EXPECT_EQ(wb.sheet(1).Name(), "フィールド");
  const xlsx::Sheet& s = wb.sheet(0);
  EXPECT_EQ(s.Value(1, 1), "トラック・フィールド種目・決勝・記録表(6位まで)");
  EXPECT_EQ(s.Value(s.NamedRange("競技会名").row1, s.NamedRange("競技会名").col1), "県選手権");
  EXPECT_EQ(s.Value(s.NamedRange("競技会コード").row1, s.NamedRange("競技会コード").col1),
            "25440001");
  const xlsx::Range sig2 = s.NamedRange("署名2"), sig_name2 = s.NamedRange("署名名称2");
  EXPECT_EQ(s.Value(sig2.row1, sig2.col1), "審判 長");
  EXPECT_EQ(s.Value(sig_name2.row1, sig_name2.col1), "審判長");
  // The marker columns are gone: the date is in column A.
  EXPECT_EQ(s.Value(9, 1), " 05/03");
  EXPECT_EQ(s.Value(9, 11), "10.50");
  EXPECT_TRUE(s.Find("{relay}", true).empty());
  // The unit above the prefecture label lost its bottom mark: no line under the relay block.
  EXPECT_EQ(wb.BottomBorder(s.Style(10, 1)), "medium");
  EXPECT_NE(wb.BottomBorder(s.Style(14, 1)), "medium");
  EXPECT_EQ(wb.BottomBorder(s.Style(15, 1)), "");  // the label's line ends nothing
  // Relay lines carry the relay format: line 2's team cell is larger than an affiliation.
  EXPECT_EQ(s.Value(12, 10), "A高");
  EXPECT_GT(wb.Font(s.Style(12, 10)).size, wb.Font(s.Style(9, 10)).size);
}

TEST_F(ResultWorkbookTest, NothingToListWritesNothing) {
  list_.options.kind = "0";
  list_.mlngRowCount = {};
  EXPECT_FALSE(list_.ExecExcel(Out(), 8));
  EXPECT_FALSE(fs::exists(Out()));
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, "出力するデータがありませんでした。");
  EXPECT_EQ(panel_.ProgressValue(), 100);
}

TEST_F(ResultWorkbookTest, MissingTemplateIsToldAndNothingIsWritten) {
  excel::SetTemplateFolderForTesting(dir_.path() / "nowhere");
  WorkLines(2, Units(2, {2}));
  EXPECT_FALSE(list_.ExecExcel(Out(), 4));
  EXPECT_FALSE(fs::exists(Out()));
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_NE(prompter_.messages[0].text.find("雛型ファイルが見つかりません"), std::string::npos);
  EXPECT_NE(prompter_.messages[0].text.find("Excel雛型.xlsx"), std::string::npos);
}

// A work file that cannot be written ends the output: the operator is told and no workbook is
// made from what was written so far.
TEST_F(ResultWorkbookTest, AWorkFileThatFailsEndsTheOutput) {
  OutEvent e;
  const int32_t ev = AddEvent(e);
  Runner(ev, 0, 1, 1, 1, 1100, "山田 太郎", "A高");
  list_.options.kind = "1";
  list_.mstrWorkFile[2] = dir_.path() / "no-such-folder" / "work2.txt";
  EXPECT_FALSE(list_.OutputWorkFile(1, -1, 4));
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text,
            "指定したファイルは使用中の可能性があります。処理を中断しました。");
}

// The whole output after the save dialog: the work files are made and removed again.
TEST_F(ResultWorkbookTest, RunLeavesTheWorkbookAndNoWorkFiles) {
  OutEvent e;
  const int32_t ev = AddEvent(e);
  Runner(ev, 0, 1, 1, 1, 1100, "山田 太郎", "A高");
  list_.options.kind = "2";
  ASSERT_TRUE(list_.Run(Out()));
  xlsx::Workbook wb = xlsx::Workbook::Open(Out());
  EXPECT_EQ(wb.sheet(0).Name(), "決勝");
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    EXPECT_NE(entry.path().extension(), ".TXT") << entry.path();
  }
  list_.options.kind = "";  // no kind chosen: nothing at all
  EXPECT_FALSE(list_.Run(dir_.path() / "none.xlsx"));
  EXPECT_FALSE(fs::exists(dir_.path() / "none.xlsx"));
}

// A name Shift-JIS cannot hold reaches every list as it is stored: individual rows, the relay
// team with its runners and the prefecture-meet list (the field sheets keep it too).
TEST_F(ResultWorkbookTest, NamesOutsideShiftJisReachTheSheetAsStored) {
  OutEvent e;
  const int32_t ev = AddEvent(e);
  Runner(ev, 0, 1, 1, 1, 1100, "𠮷田 一郎", "髙橋𠮷高", "𠮷県");
  db_.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー], "
      "[競技者名], [学年], [所属], [都道府県], [順位]) VALUES (?, 9, 1, 1, 101, '𠮷田 二郎', '2',"
      " '𠮷高', '', 1)",
      ev);
  OutEvent r;
  r.kind = 1;
  r.name = "4x100mR";
  const int32_t relay = AddEvent(r);
  db_.Execute(
      "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名],"
      " [ナンバー1], [競技者名1], [学年1], [走順1]) VALUES (?, 0, 1, 1, '𠮷田クラブ', 1,"
      " '𠮷野 走', '3', 1)",
      relay);
  db_.Execute(
      "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
      " [着順], [記録]) VALUES (?, 0, 1, 1, 1, 1, 4210)",
      relay);
  for (const char* kind : {"0", "3"}) {
    list_.options.kind = kind;
    const fs::path out = dir_.path() / (std::string("list") + kind + ".xlsx");
    ASSERT_TRUE(list_.Run(out)) << kind;
    const xlsx::Workbook wb = xlsx::Workbook::Open(out);
    const xlsx::Sheet& s = wb.sheet(0);
    for (const char* name : {"𠮷田", "一郎", "髙橋𠮷高", "𠮷県", "𠮷田クラブ", "𠮷野"}) {
      EXPECT_FALSE(s.Find(name, false).empty()) << kind << " " << name;
    }
    // The prefecture-meet list follows the final in kind "0"; kind "3" lists every round.
    EXPECT_EQ(s.Find("二郎", false).empty(), std::string(kind) != "0") << kind;
    EXPECT_TRUE(s.Find("?", false).empty()) << kind;
  }
}

}  // namespace
}  // namespace ryvale::test
