// The field input workbooks: the writer (layout, blocks, names, file names, an existing file),
// the cell conversions, the read-back of a filled workbook (best and official marks, status,
// rank, the meet-record remark, the event found by its title), its refusals, a second user's
// view, and a workbook filled and saved by LibreOffice Calc.

#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <variant>

#include "core/update_counters.h"
#include "office/docx_package.h"
#include "office/office_service.h"
#include "office/xlsx/workbook.h"
#include "output/excel/excel_templates.h"
#include "output/excel/field_input.h"
#include "output/output_fixture.h"
#include "ranking/checks_fixture.h"
#include "support/build_paths.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;
using Frm9430::CellContent;
using xlsx::Workbook;

CellContent Num(double v) {
  Workbook probe = Workbook::FromBytes(
      Mod6001::ReadFileBytes(fs::path(RYVALE_BUILD_DIR) / "フィールド入力2.xlsx"));
  probe.sheet(0).SetNumber(5, 9, v);
  return Frm9430::ContentOf(probe.sheet(0), 5, 9);
}
CellContent Text(const std::string& t) { return {false, 0, t}; }

// Marks are metres and winds m/s, typed as numbers (a typed 7.00 kept as 7) or as text.
TEST(FieldInputCells, MarksAreMetresAndWindsMetresPerSecond) {
  const std::optional<int32_t> no;
  const struct {
    CellContent cell;
    std::optional<int32_t> mark, wind;
  } cases[] = {
      {Num(7), 700, 70},        {Num(7.45), 745, no},        {Num(15), 1500, 150},
      {Num(7.5), 750, 75},      {Num(1.2), 120, 12},         {Num(-0.3), no, -3},
      {Num(0), 0, 0},           {Num(7.455), no, no},        {Text("7m45"), 745, no},
      {Text("7.45"), 745, no},  {Text("７．４５"), 745, no}, {Text("7.4"), 740, 74},
      {Text("7.450"), 745, no}, {Text("7m"), 700, no},       {Text("x"), 0, 0},
      {Text(""), 0, 0},         {Text("ＮＭ"), 0, 0},        {Text("+1.2"), no, 12},
      {Text("-0.3"), no, -3},   {Text("7m5"), no, no},       {Text("1.2.3"), no, no},
  };
  for (const auto& c : cases) {
    const std::string what = c.cell.number ? std::to_string(c.cell.value) : c.cell.text;
    EXPECT_EQ(Frm9430::MarkOf(c.cell), c.mark) << what;
    EXPECT_EQ(Frm9430::WindOf(c.cell), c.wind) << what;
  }
  // Beyond every column: the largest number, which no event takes.
  for (const CellContent& c : {Text("99999999999"), Num(99999999999.0)}) {
    EXPECT_GT(Frm9430::MarkOf(c).value_or(0), Frm9430::PlausibleMarkLimit("やり投")) << c.text;
  }
  const struct {
    CellContent cell;
    int32_t whole;
  } ranks[] = {
      {Num(3), 3}, {Text("１２"), 12}, {Text("x"), 0}, {Text("99999999999999"), 2147483647}};
  for (const auto& r : ranks) EXPECT_EQ(Frm9430::WholeOf(r.cell), r.whole) << r.cell.text;
  const struct {
    const char* event;
    int32_t limit;
  } limits[] = {{"棒高跳", 700},  {"走高跳", 300},   {"三段跳", 2000},
                {"走幅跳", 1000}, {"砲丸投", 2500},  {"円盤投", 8000},
                {"ﾊﾝﾏｰ投", 9000}, {"やり投", 10000}, {"ソフトボール投", 10000}};
  for (const auto& l : limits) EXPECT_EQ(Frm9430::PlausibleMarkLimit(l.event), l.limit) << l.event;
}

TEST(FieldInputCells, BestAndOfficialMarks) {
  const struct {
    std::vector<std::pair<int32_t, int32_t>> trials;
    int32_t mark, wind, official, official_wind;
  } cases[] = {
      {{{745, 23}, {730, 12}, {0, 0}}, 745, 23, 730, 12},
      {{{745, 23}, {730, 25}}, 745, 23, 0, 0},
      {{{0, 0}, {745, 23}, {0, 0}, {0, 0}, {745, 10}}, 745, 23, 745, 10},
      {{{0, 0}, {745, 10}, {0, 0}, {745, 5}}, 745, 10, 745, 5},
      {{{700, 20}, {700, 21}}, 700, 20, 700, 20},
  };
  for (const auto& c : cases) {
    const Frm9430::RowReading r = Frm9430::BestOfTrials(c.trials);
    EXPECT_EQ(r.mark, c.mark);
    EXPECT_EQ(r.wind, c.wind);
    EXPECT_EQ(r.official, c.official);
    EXPECT_EQ(r.official_wind, c.official_wind);
  }
}

TEST(FieldInputLayout, TemplatesNamesAndBlocks) {
  EXPECT_STREQ(Frm9290::LayoutFor(0, "走高跳").file, "フィールド入力1.xlsx");
  EXPECT_STREQ(Frm9290::LayoutFor(0, "三段跳").file, "フィールド入力2.xlsx");
  EXPECT_FALSE(Frm9290::LayoutFor(0, "三段跳").hide_wind);
  EXPECT_TRUE(Frm9290::LayoutFor(0, "やり投").hide_wind);
  EXPECT_STREQ(Frm9290::LayoutFor(1, "砲丸投").file, "フィールド入力1.xlsx");
  EXPECT_TRUE(Frm9290::LayoutFor(3, "走幅跳").hide_wind);
  EXPECT_EQ(Frm9290::InputFileName("22440001", "一般男子 砲丸投(7.260kg)"),
            "22440001_一般男子 砲丸投(7．260kg).xlsx");
  EXPECT_EQ(Frm9290::InputFileName("", "中学/男子 砲丸投"), "中学／男子 砲丸投.xlsx");
  const struct { int largest, blocks; } blocks[] = {{0, 1}, {40, 1}, {41, 2}, {80, 2}, {81, 3}};
  for (const auto& b : blocks) EXPECT_EQ(Frm9290::Blocks(b.largest), b.blocks) << b.largest;
}

class FieldInputTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
    Property("大会コード", "22440001");
    Property("期日1", "2022/05/03");
  }
  void TearDown() override {
    excel::SetTemplateFolderForTesting({});
    office::SetProgramsForTesting("", "", "");
    OutputTest::TearDown();
  }
  void Property(const std::string& name, const std::string& value) {
    db_.Execute("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", name);
    db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", name,
                value);
  }
  int32_t Event(const std::string& name, bool wind, const std::string& kikaku = "", int slots = 3) {
    OutEvent e;
    e.kind = 2;
    e.name = name;
    e.wind = wind;
    e.kikaku = kikaku;
    e.heats0 = e.lanes0 = 0;
    const int32_t id = AddEvent(e);
    db_.Execute("UPDATE [マスタ_実施競技] SET [ラウンド呼称2] = '決勝' WHERE [ID] = ?", id);
    db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
    for (int n = 1; n <= slots; ++n) {
      db_.Execute(
          "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], "
          "[競技者名カナ],"
          " [所属], [都道府県]) VALUES (?, ?, ?, '山田 太郎', 'ヤマダ タロウ', 'A高', 'B県')",
          id, n, 100 + n);
    }
    return id;
  }
  // The workbook the writer makes for the event, in the test folder.
  fs::path Written(int32_t event) {
    EXPECT_EQ(Frm9290::OutputField(db_, panel_, dir_.path(), event, 0, true), 1);
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      if (e.path().extension() == ".xlsx") return e.path();
    }
    return {};
  }
  using Value = std::variant<double, std::string>;
  // Typed into the input sheet: cell -> value.
  void Fill(const fs::path& file, const std::vector<std::pair<std::string, Value>>& cells) {
    Workbook wb = Workbook::Open(file);
    xlsx::Sheet& s = wb.sheet(wb.ActiveSheet());
    for (const auto& [ref, v] : cells) {
      const xlsx::CellRef c = *xlsx::ParseCell(ref);
      if (const double* d = std::get_if<double>(&v)) {
        s.SetNumber(c.row, c.col, *d);
      } else {
        s.SetText(c.row, c.col, std::get<std::string>(v));
      }
    }
    wb.Save(file);
  }
  // The part of the package holding `from` rewritten with `to` in its place.
  static void Rewrite(const fs::path& file, const std::string& from, const std::string& to) {
    int err = 0;
    zip_t* za = zip_open(file.c_str(), 0, &err);
    ASSERT_NE(za, nullptr);
    bool done = false;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0) && !done; ++i) {
      zip_stat_t st;
      zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
      std::string bytes(st.size, '\0');
      zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
      zip_fread(f, bytes.data(), st.size);
      zip_fclose(f);
      const size_t at = bytes.find(from);
      if (at == std::string::npos) continue;
      bytes.replace(at, from.size(), to);
      char* kept = static_cast<char*>(std::malloc(bytes.size()));
      std::memcpy(kept, bytes.data(), bytes.size());
      zip_source_t* src = zip_source_buffer(za, kept, bytes.size(), 1);
      ASSERT_EQ(zip_file_replace(za, static_cast<zip_uint64_t>(i), src, 0), 0);
      done = true;
    }
    ASSERT_EQ(zip_close(za), 0);
    ASSERT_TRUE(done) << from;
  }
  struct Stored {
    std::optional<int64_t> mark, wind, official, official_wind, rank;
    std::optional<std::string> status, remark;
  };
  Stored Row(int32_t event, int order) {
    Statement st = db_.Prepare(
        "SELECT [記録], [風], [公認記録], [公認風], [順位], [失格棄権], [備考] FROM "
        "[マスタ_フィールド]"
        " WHERE [種目ID] = ? AND [試技順] = ?");
    st.BindAll(event, order);
    EXPECT_TRUE(st.Step());
    return {st.OptInt64(0), st.OptInt64(1), st.OptInt64(2), st.OptInt64(3),
            st.OptInt64(4), st.OptText(5),  st.OptText(6)};
  }
  int32_t Import(const fs::path& file) {
    Frm9430::ImportHooks hooks;
    hooks.progress = &panel_;
    return Frm9430::ImportExcelSheet(db_, file, hooks);
  }
  ProgressPanel panel_;
};

TEST_F(FieldInputTest, WriterLaysOutBlocksNamesAndHiddenWindColumns) {
  const int32_t ev = Event("砲丸投", false, "7.260kg", 41);
  const fs::path file = Written(ev);
  EXPECT_EQ(file.filename(), "22440001_一般男子 砲丸投(7．260kg).xlsx");
  Workbook wb = Workbook::Open(file);
  const xlsx::Sheet& s = wb.sheet(wb.ActiveSheet());
  EXPECT_EQ(s.Name(), "一般男子 砲丸投(7.260kg)");
  EXPECT_EQ(s.Value(1, 4), "一般男子 砲丸投(7.260kg) 決勝");
  EXPECT_EQ(s.Value(45, 4), "41");  // the 41st competitor: first row of the second block
  EXPECT_EQ(s.Value(45, 6), "山田  太郎");
  EXPECT_EQ(s.Reading(45, 6), "ヤマダ タロウ");
  EXPECT_TRUE(s.CellAt(84, 6)->phonetic_shown);
  EXPECT_EQ(s.Value(45, 8), "A高\nB県");
  EXPECT_EQ(s.NamedRange("試技順"), (xlsx::Range{5, 4, 84, 4}));
  EXPECT_NE(s.CellAt(84, 21)->formula.find("I84"), std::string::npos);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_TRUE(s.ColumnHidden(8 + 2 * k)) << k;
    EXPECT_EQ(s.ColumnWidth(7 + 2 * k), 9) << k;
  }
  EXPECT_EQ(panel_.Msg(), "フィールド入力Excelシート出力が完了しました");
}

// Division and event names may hold what a file name on a shared folder cannot carry, and control
// characters: the workbook's name writes each such character in its full-width form, a control
// character as "_", as the sheet names write them.
TEST_F(FieldInputTest, AWorkbookNameHoldsNoCharacterAFileNameCannotCarry) {
  const struct {
    const char* division;
    const char* event;
    const char* file;
  } cases[] = {
      {"ctl\x01\x1B", "円盤投", "22440001_ctl__ 円盤投.xlsx"},
      {"<中学>", "砲丸投\\'A'", "22440001_＜中学＞ 砲丸投＼’A’.xlsx"},
      {"一般|男子", "走幅跳:\"*?", "22440001_一般｜男子 走幅跳：＂＊？.xlsx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      if (e.path().extension() == ".xlsx") fs::remove(e.path());
    }
    const int32_t ev = Event(c.event, false);
    db_.Execute("UPDATE [マスタ_実施競技] SET [部門名] = ? WHERE [ID] = ?", c.division, ev);
    const fs::path file = Written(ev);
    EXPECT_EQ(file.filename().string(), c.file);
  }
}

TEST_F(FieldInputTest, ExistingWorkbookIsReplacedOnlyAfterYes) {
  const int32_t ev = Event("走幅跳", true);
  const fs::path file = Written(ev);
  Mod6001::WriteFileBytes(file, "typed by the judges");
  prompter_.message_answers = {MsgAnswer::kNo};
  EXPECT_EQ(Frm9290::OutputField(db_, panel_, dir_.path(), ev, 0, false), 0);
  EXPECT_EQ(Mod6001::ReadFileBytes(file), "typed by the judges");
  prompter_.message_answers = {MsgAnswer::kYes};
  EXPECT_EQ(Frm9290::OutputField(db_, panel_, dir_.path(), ev, 0, false), 1);
  EXPECT_NO_THROW(Workbook::Open(file));
}

TEST_F(FieldInputTest, MeetCodeOfAnotherYearStopsTheWriter) {
  Event("走幅跳", true);
  Property("大会コード", "23440001");
  EXPECT_EQ(Frm9290::OutputField(db_, panel_, dir_.path(), 0, 0, false), 0);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].title, "エラー");
  EXPECT_EQ(panel_.Msg(), "処理を中止しました");
  Property("大会コード", "");
  EXPECT_EQ(Frm9290::OutputField(db_, panel_, dir_.path(), 0, 0, false), 1);
  EXPECT_TRUE(fs::exists(dir_.path() / "一般男子 走幅跳.xlsx"));
  db_.Execute("DELETE FROM [マスタ_実施競技]");
  EXPECT_EQ(Frm9290::OutputField(db_, panel_, dir_.path(), 0, 0, false), 0);
  EXPECT_EQ(prompter_.messages.back().text, "出力するデータがありませんでした。");
}

// The read-back's cases, one competitor each: trials, status and rank.
TEST_F(FieldInputTest, ReadBackOfTrialsStatusAndRank) {
  using V = Value;
  const struct {
    const char* what;
    bool wind_event;
    std::vector<std::pair<std::string, V>> cells;  // row 5
    Stored stored;
  } cases[] = {
      {"745/23 and 730/12",
       true,
       {{"I5", 7.45}, {"J5", 2.3}, {"K5", 7.30}, {"L5", 1.2}, {"M5", V("x")}, {"W5", 1.0}},
       {745, 23, 730, 12, 1, std::nullopt, std::nullopt}},
      {"every wind over 2.0",
       true,
       {{"I5", 7.45}, {"J5", 2.3}, {"K5", 7.30}, {"L5", 2.5}},
       {745, 23, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {"a tie: the legal later trial is the official one",
       true,
       {{"K5", 7.45}, {"L5", 2.3}, {"Q5", 7.45}, {"R5", 1.0}},
       {745, 10, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {"a tie of legal trials: the earlier wind",
       true,
       {{"K5", 7.45}, {"L5", 1.0}, {"O5", 7.45}, {"P5", 0.5}},
       {745, 10, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {"a throw",
       false,
       {{"I5", 15.2}, {"J5", 30.0}, {"K5", 14.8}},
       {1520, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {"fouls and 0 shown",
       true,
       {{"I5", V("x")}, {"K5", V("x")}, {"U5", V("0")}},
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "記ﾅｼ",
        std::nullopt}},
      {"DNS",
       true,
       {{"U5", V("DNS")}, {"W5", 0.0}},
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "欠場",
        std::nullopt}},
      {"a mark typed in metres",
       true,
       {{"I5", 7.2}, {"J5", 1.5}},
       {720, 15, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {"text marks and winds",
       true,
       {{"I5", V("7.20")}, {"J5", V("2.1")}},
       {720, 21, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      // Calc and Excel keep a typed 7.00 as 7 and +3.0 as 3: still metres and m/s.
      {"whole metres and a whole wind",
       true,
       {{"I5", 7.0}, {"J5", 3.0}, {"K5", V("6m95")}, {"L5", V("+1.5")}},
       {700, 30, 695, 15, std::nullopt, std::nullopt, std::nullopt}},
      {"a throw of 15 m typed 15",
       false,
       {{"I5", 15.0}},
       {1500, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    db_.Execute("DELETE FROM [マスタ_実施競技]");
    db_.Execute("DELETE FROM [マスタ_フィールド]");
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      if (e.path().extension() == ".xlsx") fs::remove(e.path());
    }
    const int32_t ev = Event(c.wind_event ? "走幅跳" : "砲丸投", c.wind_event, "", 1);
    const fs::path file = Written(ev);
    Fill(file, c.cells);
    prompter_.message_answers = {MsgAnswer::kYes};
    EXPECT_EQ(Import(file), ev) << c.what;
    const Stored s = Row(ev, 1);
    EXPECT_EQ(s.mark, c.stored.mark) << c.what;
    EXPECT_EQ(s.wind, c.stored.wind) << c.what;
    EXPECT_EQ(s.official, c.stored.official) << c.what;
    EXPECT_EQ(s.official_wind, c.stored.official_wind) << c.what;
    EXPECT_EQ(s.rank, c.stored.rank) << c.what;
    EXPECT_EQ(s.status, c.stored.status) << c.what;
    EXPECT_EQ(panel_.Msg(), "フィールド入力シート読込が完了しました") << c.what;
  }
}

// The judges leave a competitor's row empty when the roll call already made them 欠場, and the
// place column empty as they usually do: the empty row is not read (its status, remark and place
// stay), and a read-back that clears places set before says which in its closing message.
TEST_F(FieldInputTest, AnEmptyRowKeepsItsValuesAndClearedPlacesAreTold) {
  using V = Value;
  const struct {
    const char* event;
    std::vector<std::pair<std::string, V>> cells;  // rows 5 and 7: trial orders 1 and 3
  } cases[] = {
      {"走幅跳", {{"I5", 7.45}, {"J5", 1.0}, {"I7", 7.50}, {"J7", 0.5}, {"W7", 1.0}}},
      {"走高跳", {{"AM5", 1.80}, {"AM7", 1.85}, {"AN7", 1.0}}},
  };
  for (const auto& c : cases) {
    db_.Execute("DELETE FROM [マスタ_実施競技]");
    db_.Execute("DELETE FROM [マスタ_フィールド]");
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      if (e.path().extension() == ".xlsx") fs::remove(e.path());
    }
    const int32_t ev = Event(c.event, std::string(c.event) == "走幅跳", "", 3);
    // Places from an earlier ranking; trial order 2 absent at the roll call.
    db_.Execute("UPDATE [マスタ_フィールド] SET [順位] = 4 - [試技順] WHERE [種目ID] = ?", ev);
    db_.Execute(
        "UPDATE [マスタ_フィールド] SET [失格棄権] = '欠場', [備考] = '腰痛' WHERE [試技順] = 2");
    const fs::path file = Written(ev);
    Fill(file, c.cells);
    prompter_.messages.clear();
    prompter_.message_answers = {MsgAnswer::kYes};
    ASSERT_EQ(Import(file), ev) << c.event;
    const Stored absent = Row(ev, 2);
    EXPECT_EQ(absent.status, "欠場") << c.event;
    EXPECT_EQ(absent.remark, "腰痛") << c.event;
    EXPECT_EQ(absent.rank, 2) << c.event;
    EXPECT_FALSE(absent.mark) << c.event;
    EXPECT_TRUE(Row(ev, 1).mark) << c.event;
    EXPECT_FALSE(Row(ev, 1).rank) << c.event;  // as the sheet has it
    EXPECT_EQ(Row(ev, 3).rank, 1) << c.event;
    EXPECT_EQ(panel_.Msg(), "フィールド入力シート読込が完了しました") << c.event;
    ASSERT_EQ(prompter_.messages.size(), 2u) << c.event;
    EXPECT_EQ(prompter_.messages[1].text,
              "フィールド入力シート読込が完了しました。\r\nシートの順位が空欄のため、次の試技順の"
              "順位を消しました: 1\r\n順位は「フィールド順位付け」で付け直せます。")
        << c.event;
    EXPECT_EQ(prompter_.messages[1].icon, MsgIcon::kInformation) << c.event;

    // Read again, nothing is cleared any more and nothing is said.
    prompter_.messages.clear();
    prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kYes};
    ASSERT_EQ(Import(file), ev) << c.event;
    EXPECT_EQ(prompter_.messages.size(), 2u) << c.event;  // the two questions
    EXPECT_EQ(Row(ev, 2).status, "欠場") << c.event;
  }
}

// What a read-back clears of what the meet held is named in its closing message: a status the
// sheet does not write (marks typed, no status word), a mark it does not give (fouls only) and a
// place it leaves empty. A row of fouls or passes only keeps the status the meet gave it, or is
// 記録なし. A row holding only a place keeps its mark and its status.
TEST_F(FieldInputTest, ClearedStatusesAndMarksAreToldAndAPlaceAloneKeepsTheMark) {
  using V = Value;
  const int32_t ev = Event("走幅跳", true, "", 5);
  const struct {
    int order;
    std::optional<int> mark, rank;
    std::optional<std::string> status;
    std::vector<std::pair<std::string, V>> cells;  // row 4 + order
    Stored after;
  } rows[] = {
      {1,
       std::nullopt,
       std::nullopt,
       "失格",
       {{"I5", 7.0}, {"J5", 1.0}},
       {700, 10, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
      {2,
       std::nullopt,
       std::nullopt,
       "棄権",
       {{"I6", V("-")}, {"K6", V("-")}},
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "棄権",
        std::nullopt}},
      {3,
       720,
       1,
       std::nullopt,
       {{"W7", 1.0}},
       {720, std::nullopt, std::nullopt, std::nullopt, 1, std::nullopt, std::nullopt}},
      {4,
       650,
       2,
       std::nullopt,
       {{"I8", V("x")}, {"K8", V("x")}, {"M8", V("x")}},
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "記ﾅｼ",
        std::nullopt}},
      {5,
       std::nullopt,
       std::nullopt,
       "欠場",
       {{"W9", 3.0}},
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt, 3, "欠場", std::nullopt}},
  };
  std::vector<std::pair<std::string, V>> cells;
  for (const auto& r : rows) {
    db_.Execute(
        "UPDATE [マスタ_フィールド] SET [記録] = ?, [順位] = ?, [失格棄権] = ?"
        " WHERE [種目ID] = ? AND [試技順] = ?",
        r.mark, r.rank, r.status, ev, r.order);
    cells.insert(cells.end(), r.cells.begin(), r.cells.end());
  }
  const fs::path file = Written(ev);
  Fill(file, cells);
  prompter_.messages.clear();
  prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kYes};
  ASSERT_EQ(Import(file), ev);
  for (const auto& r : rows) {
    const Stored s = Row(ev, r.order);
    EXPECT_EQ(s.mark, r.after.mark) << r.order;
    EXPECT_EQ(s.wind, r.after.wind) << r.order;
    EXPECT_EQ(s.rank, r.after.rank) << r.order;
    EXPECT_EQ(s.status, r.after.status) << r.order;
  }
  ASSERT_EQ(prompter_.messages.size(), 3u);
  EXPECT_EQ(prompter_.messages[2].text,
            "フィールド入力シート読込が完了しました。\r\n"
            "シートに記載がないため、次の試技順の失格・棄権などを消しました: 1 (失格)\r\n"
            "シートに記録がないため、次の試技順の記録を消しました: 4 (6m50)\r\n"
            "シートの順位が空欄のため、次の試技順の順位を消しました: 4\r\n"
            "順位は「フィールド順位付け」で付け直せます。");
  EXPECT_EQ(prompter_.messages[2].icon, MsgIcon::kExclamation);
}

TEST_F(FieldInputTest, TheEventIsFoundByItsTitleAndTheOperatorConfirms) {
  const int32_t ev = Event("砲丸投", false, "7.260kg", 2);
  const fs::path file = Written(ev);
  Fill(file, {{"I5", 15.2}});
  // No to the question: nothing written.
  prompter_.message_answers = {MsgAnswer::kNo};
  EXPECT_EQ(Import(file), -1);
  EXPECT_EQ(prompter_.messages.back().text, "「一般男子 砲丸投」を取り込みます\r\n実行しますか？");
  EXPECT_FALSE(Row(ev, 1).mark);
  prompter_.message_answers = {MsgAnswer::kYes};
  EXPECT_EQ(Import(file), ev);
  EXPECT_EQ(Row(ev, 1).mark, 1520);
  // Marks already there: a second question.
  prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kNo};
  db_.Execute("UPDATE [マスタ_フィールド] SET [備考] = 'kept', [記録] = 100 WHERE [試技順] = 2");
  EXPECT_EQ(Import(file), -1);
  EXPECT_NE(prompter_.messages.back().text.find("には既に記録が入力されています"),
            std::string::npos);
  // A row whose trial order is not on the sheet keeps everything.
  db_.Execute("UPDATE [マスタ_フィールド] SET [試技順] = 99 WHERE [試技順] = 2");
  prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kYes};
  EXPECT_EQ(Import(file), ev);
  EXPECT_EQ(Row(ev, 99).remark, "kept");
  EXPECT_EQ(Row(ev, 99).mark, 100);
  // The event renamed: the title no longer names one.
  db_.Execute("UPDATE [マスタ_実施競技] SET [種目名] = '円盤投'");
  EXPECT_EQ(Import(file), -1);
  EXPECT_EQ(prompter_.messages.back().text,
            "Excelシートの種目「一般男子 "
            "砲丸投」\r\nは登録されていない種目のため、取り込むことができません");
  EXPECT_EQ(panel_.Msg(), "処理を中止しました");
}

TEST_F(FieldInputTest, WorkbooksThatAreNoInputSheetsAreRefused) {
  const int32_t ev = Event("走幅跳", true);
  const struct {
    std::string bytes;
    const char* says;
  } cases[] = {
      {"not a workbook", "zip形式ではありません"},
      {Mod6001::ReadFileBytes(fs::path(RYVALE_BUILD_DIR) / "Excel雛型.xlsx"),
       "フィールド入力シートではありません"},
  };
  for (const auto& c : cases) {
    const fs::path file = dir_.path() / "bad.xlsx";
    Mod6001::WriteFileBytes(file, c.bytes);
    EXPECT_EQ(Import(file), -1);
    EXPECT_NE(prompter_.messages.back().text.find(c.says), std::string::npos)
        << prompter_.messages.back().text;
  }
  // A .xls needs LibreOffice.
  office::SetProgramsForTesting("/nonexistent/soffice", "", "");
  const fs::path xls = dir_.path() / "old.xls";
  Mod6001::WriteFileBytes(xls, "old");
  EXPECT_EQ(Import(xls), -1);
  EXPECT_NE(prompter_.messages.back().text.find("LibreOfficeがインストールされていない"),
            std::string::npos);
  EXPECT_FALSE(Row(ev, 1).mark);
}

// A mark or wind that cannot be one of the event (a mark typed in centimetres, a wind in tenths,
// a fraction of a centimetre, a number no column holds) is listed with its row and cell, and
// nothing of the workbook is written.
TEST_F(FieldInputTest, MarksAndWindsThatCannotBeTheEventsAreListedAndNothingIsWritten) {
  test::ScriptedCheckDialogs checks;
  using V = Value;
  const struct {
    const char* what;
    const char* event;
    bool wind;
    std::pair<std::string, V> cell;  // in row 6, trial order 2
  } cases[] = {
      {"centimetres", "走幅跳", true, {"K6", 745.0}},
      {"tenths", "走幅跳", true, {"L6", 12.0}},
      {"a fraction of a centimetre", "走幅跳", true, {"I6", 7.455}},
      {"no column holds it", "走幅跳", true, {"I6", 99999999999.0}},
      {"text in another form", "三段跳", true, {"I6", V("14m5")}},
      {"a shot put of 30 m", "砲丸投", false, {"I6", 30.0}},
      {"a high jump in centimetres", "走高跳", false, {"AM6", 185.0}},
  };
  for (const auto& c : cases) {
    db_.Execute("DELETE FROM [マスタ_実施競技]");
    db_.Execute("DELETE FROM [マスタ_フィールド]");
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      if (e.path().extension() == ".xlsx") fs::remove(e.path());
    }
    const int32_t ev = Event(c.event, c.wind, "", 2);
    const fs::path file = Written(ev);
    const bool vertical = c.cell.first == "AM6";
    Fill(file, {{vertical ? "AM5" : "I5", vertical ? 1.80 : 7.0}, c.cell});
    checks.data_checks.clear();
    prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kYes};
    EXPECT_EQ(Import(file), -1) << c.what;
    EXPECT_FALSE(Row(ev, 1).mark) << c.what;
    EXPECT_FALSE(Row(ev, 2).mark) << c.what;
    ASSERT_EQ(checks.data_checks.size(), 1u) << c.what;
    EXPECT_EQ(checks.data_checks[0].second, data_check_type::kStop) << c.what;
    EXPECT_NE(checks.data_checks[0].first.find(" 試技順2 (セル" + c.cell.first + ")"),
              std::string::npos)
        << c.what << ": " << checks.data_checks[0].first;
    EXPECT_EQ(checks.data_checks[0].first.find("試技順1"), std::string::npos) << c.what;
    EXPECT_EQ(panel_.Msg(), "処理を中止しました") << c.what;
  }
}

// 7m45 (+2.3) in trial 2 and 7m45 (+1.0) in trial 5 store the mark with +1.0, and the meet record
// of 7m20 is broken with that wind.
TEST_F(FieldInputTest, TheMeetRecordRemarkTakesTheWindStoredForTheMark) {
  db_.Execute(
      "INSERT INTO [マスタ_大会記録ヘッダ] ([マスタ名称], [新記録備考表示], [タイ記録備考表示],"
      " [風力考慮なし]) VALUES ('大会', '大会新', '大会タイ', 0)");
  db_.Execute(
      "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録])"
      " VALUES (?, '一般男子', '走幅跳', 720)",
      db_.LastInsertId());
  const int32_t ev = Event("走幅跳", true, "", 1);
  const fs::path file = Written(ev);
  Fill(file, {{"K5", 7.45}, {"L5", 2.3}, {"Q5", 7.45}, {"R5", 1.0}});
  prompter_.message_answers = {MsgAnswer::kYes};
  ASSERT_EQ(Import(file), ev);
  const Stored s = Row(ev, 1);
  EXPECT_EQ(s.mark, 745);
  EXPECT_EQ(s.wind, 10);
  EXPECT_EQ(s.remark, "大会新");
}

// A workbook printed before another user swapped two trial orders: its bibs name the athletes of
// the old order, so the read-back is refused and lists the rows that disagree.
TEST_F(FieldInputTest, AWorkbookWhoseBibsAreNotTheAthletesOfItsOrdersIsRefused) {
  test::ScriptedCheckDialogs checks;
  const int32_t ev = Event("走幅跳", true, "", 3);
  const fs::path file = Written(ev);
  Fill(file, {{"I5", 7.45}, {"I6", 6.10}, {"I7", 5.90}});
  db_.Execute("UPDATE [マスタ_フィールド] SET [試技順] = 3 - [試技順] WHERE [試技順] IN (1, 2)");
  prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kYes};
  EXPECT_EQ(Import(file), -1);
  ASSERT_EQ(checks.data_checks.size(), 1u);
  const std::string& list = checks.data_checks[0].first;
  EXPECT_NE(list.find(" 試技順1 (セルE5): ナンバー「101」"), std::string::npos) << list;
  EXPECT_NE(list.find(" 試技順2 (セルE6): ナンバー「102」"), std::string::npos) << list;
  EXPECT_EQ(list.find("試技順3"), std::string::npos) << list;
  for (int order = 1; order <= 3; ++order) EXPECT_FALSE(Row(ev, order).mark) << order;
  // Swapped back, the same workbook reads.
  db_.Execute("UPDATE [マスタ_フィールド] SET [試技順] = 3 - [試技順] WHERE [試技順] IN (1, 2)");
  prompter_.message_answers = {MsgAnswer::kYes};
  EXPECT_EQ(Import(file), ev);
  EXPECT_EQ(Row(ev, 1).mark, 745);
  EXPECT_EQ(Row(ev, 3).mark, 590);
}

// A filled workbook whose cell I5 nests 180,000 elements (12 KB packed) once ended the program;
// it is refused with the reason and nothing is written.
TEST_F(FieldInputTest, AWorkbookNestedTooDeeplyIsRefusedWithItsReason) {
  const int32_t ev = Event("走幅跳", true, "", 2);
  const fs::path file = Written(ev);
  Fill(file, {{"I5", 7.77}, {"I6", 6.5}});
  std::string deep;
  for (int k = 0; k < 180000; ++k) deep += "<x>";
  for (int k = 0; k < 180000; ++k) deep += "</x>";
  Rewrite(file, "<v>7.77</v>", "<v>7.77</v>" + deep);
  EXPECT_LT(fs::file_size(file), size_t{64} << 10);
  prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kYes};
  EXPECT_EQ(Import(file), -1);
  ASSERT_FALSE(prompter_.messages.empty());
  const std::string& said = prompter_.messages.back().text;
  EXPECT_EQ(said.rfind("Excelファイルを読み込めません。", 0), 0u) << said;
  EXPECT_NE(said.find("入れ子が深すぎます"), std::string::npos) << said;
  EXPECT_FALSE(Row(ev, 1).mark);
  EXPECT_FALSE(Row(ev, 2).mark);
  EXPECT_EQ(panel_.Msg(), "処理を中止しました");
}

// A name 試技順 widened to the whole sheet, with a value in its last row, is walked only where the
// sheet holds cells: the read-back takes as long as for the workbook as written.
TEST_F(FieldInputTest, ATrialOrderNameOverTheWholeSheetIsReadAtOnce) {
  const int32_t ev = Event("走幅跳", true, "", 2);
  const fs::path file = Written(ev);
  Fill(file, {{"I5", 7.45}, {"I6", 6.5}, {"A65536", Value("x")}});
  {
    Workbook wb = Workbook::Open(file);
    const int index = wb.ActiveSheet();
    for (const xlsx::DefinedName& n : wb.Names()) {
      if (n.name != "試技順") continue;
      wb.SetName(n.name, wb.ScopeIndex(n), index, {1, 1, xlsx::kMaxRow, xlsx::kMaxCol});
    }
    ASSERT_EQ(wb.sheet(index).FindNamedRange("試技順")->col2, xlsx::kMaxCol);
    wb.Save(file);
  }
  prompter_.message_answers = {MsgAnswer::kYes};
  EXPECT_EQ(Import(file), ev);
  EXPECT_EQ(Row(ev, 1).mark, 745);
  EXPECT_EQ(Row(ev, 2).mark, 650);
}

// A cell text far longer than any mark (30 MB) is neither trimmed nor parsed: the refusal comes
// at once and quotes the cell's first characters only.
TEST_F(FieldInputTest, AHugeCellTextIsRefusedAtOnceAndQuotedShort) {
  test::ScriptedCheckDialogs checks;
  const int32_t ev = Event("走幅跳", true, "", 2);
  const fs::path file = Written(ev);
  Fill(file, {{"I5", 7.45}, {"I6", Value(std::string(30u << 20, '7'))}});
  prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kYes};
  EXPECT_EQ(Import(file), -1);
  EXPECT_FALSE(Row(ev, 1).mark);
  ASSERT_EQ(checks.data_checks.size(), 1u);
  const std::string& list = checks.data_checks[0].first;
  EXPECT_LT(list.size(), 400u);
  EXPECT_NE(list.find(" 試技順2 (セルI6): 記録「" + std::string(24, '7') + "…」は走幅跳の記録"),
            std::string::npos)
      << list.substr(0, 400);
}

// An empty file name (or a file that is not there) is refused at once, not handed to LibreOffice.
TEST_F(FieldInputTest, NoFileIsRefusedAtOnce) {
  const fs::path marker = dir_.path() / "soffice-ran";
  const fs::path fake = dir_.path() / "soffice";
  Mod6001::WriteFileBytes(fake, "#!/bin/sh\ntouch '" + marker.string() + "'\nsleep 30\n");
  fs::permissions(fake, fs::perms::owner_all);
  office::SetProgramsForTesting(fake.string(), "", "");
  for (const fs::path& file : {fs::path(), dir_.path() / "missing.xls"}) {
    EXPECT_EQ(Import(file), -1) << file;
    EXPECT_FALSE(fs::exists(marker)) << file;
    ASSERT_FALSE(prompter_.messages.empty()) << file;
    EXPECT_EQ(prompter_.messages.back().title, "エラー") << file;
    EXPECT_EQ(panel_.Msg(), "処理を中止しました") << file;
  }
}

// The meet-record remark the read-back stores in each of its cases, judged as every result's
// is: each record on the mark its master compares (the best one where the master ignores the wind
// or the best's wind is legal, else the best legal one); and stored cut to the column's 30 bytes.
TEST_F(FieldInputTest, MeetRecordRemarks) {
  auto master = [&](const std::string& name, const std::string& new_text, const std::string& tie,
                    int no_wind) {
    db_.Execute(
        "INSERT INTO [マスタ_大会記録ヘッダ] ([マスタ名称], [新記録備考表示], [タイ記録備考表示],"
        " [風力考慮なし]) VALUES (?, ?, ?, ?)",
        name, new_text, tie, no_wind);
    return db_.LastInsertId();
  };
  auto record = [&](int64_t m, std::optional<int> mark) {
    db_.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録])"
        " VALUES (?, '一般男子', '走幅跳', ?)",
        m, mark);
  };
  const int64_t meet = master("大会", "大会新", "大会タイ", 0);
  const int64_t ken = master("県", "県新", "県タイ", 1);
  const int64_t copy = master("大会2", "大会新", "大会タイ", 0);
  record(meet, 745);
  record(ken, 720);
  record(copy, 745);
  record(ken, std::nullopt);
  const int32_t ev = Event("走幅跳", true, "", 1);
  const fs::path file = Written(ev);
  const struct {
    double mark, wind;  // trial 1
    double legal, legal_wind;  // trial 2 (0: none)
    const char* group;
    const char* remark;
  } cases[] = {
      {7.45, 1.0, 0, 0, "", "大会タイ 県新"},
      {7.60, 1.0, 0, 0, "", "大会新 県新"},
      {7.30, 1.0, 0, 0, "", "県新"},
      {7.00, 1.0, 0, 0, "", ""},
      {7.60, 2.1, 0, 0, "", "県新"},
      {7.60, 2.0, 0, 0, "", "大会新 県新"},
      {7.60, 0, 0, 0, "一般女子", ""},
      // Wind-aided: the meet's masters judge the legal 7m50, the prefecture's the 7m60.
      {7.60, 2.5, 7.50, 1.0, "", "大会新 県新"},
      {7.60, 2.5, 7.30, 1.0, "", "県新"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mark) + " " + std::to_string(c.wind) + " " +
                 std::to_string(c.legal));
    db_.Execute("UPDATE [マスタ_フィールド] SET [集計部門] = ? WHERE [種目ID] = ?",
                *c.group ? DbValue(std::string(c.group)) : DbValue(kNull), ev);
    Fill(file, {{"I5", c.mark}, {"J5", c.wind}, {"K5", c.legal ? Value(c.legal) : Value("")},
                {"L5", c.legal ? Value(c.legal_wind) : Value("")}});
    prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kYes};
    ASSERT_EQ(Import(file), ev);
    EXPECT_EQ(Row(ev, 1).remark.value_or(""), c.remark);
  }
  db_.Execute("UPDATE [マスタ_フィールド] SET [集計部門] = NULL WHERE [種目ID] = ?", ev);
  db_.Execute("UPDATE [マスタ_大会記録ヘッダ] SET [新記録備考表示] = ? WHERE [ID] = ?",
              std::string(60, 'N'), ken);
  Fill(file, {{"I5", 7.60}, {"J5", 1.0}, {"K5", Value("")}, {"L5", Value("")}});
  prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kYes};
  ASSERT_EQ(Import(file), ev);
  EXPECT_EQ(Row(ev, 1).remark, "大会新 " + std::string(23, 'N'));
}

// The read-back raises the counter the field-results view locks on: another user's view of the
// event refuses its next edit instead of writing over what was read.
TEST_F(FieldInputTest, ASecondUsersFieldViewIsRefusedAfterTheReadBack) {
  const int32_t ev = Event("走幅跳", true);
  const fs::path file = Written(ev);
  Fill(file, {{"I5", 7.0}, {"J5", 0.5}});
  Database other(dir_.path() / "meet.qrl");
  Mod0130::Lock view;
  ASSERT_TRUE(Mod0130::Lock_Set(
      other, "C5" + std::string(6 - std::to_string(ev).size(), '0') + std::to_string(ev),
      Mod0130::kEventCounterTable, Mod0130::EntryCounterColumn(2), view));
  prompter_.message_answers = {MsgAnswer::kYes};
  ASSERT_EQ(Import(file), ev);
  EXPECT_EQ(Mod0130::Lock_Check(other, view), Mod0130::kLockChanged);
}

// A workbook filled here and then opened and saved by LibreOffice Calc (its own way of writing
// strings, styles, names and formula results), and one saved as .xls, read back alike.
TEST_F(FieldInputTest, WorkbookSavedByLibreOfficeCalcReadsBack) {
  if (ProgramRun r = RunProgram({"soffice", "--version"}, std::chrono::seconds(30)); !r.finished) {
    GTEST_SKIP() << "LibreOffice is not installed";
  }
  const int32_t ev = Event("走幅跳", true, "", 2);
  const fs::path file = Written(ev);
  Fill(file, {{"I5", 7.45},
              {"J5", 2.3},
              {"K5", 7.30},
              {"L5", 1.2},
              {"M5", Value("x")},
              {"W5", 1.0},
              {"I6", 7.1},
              {"J6", Value("-0.3")},
              {"U6", Value("DNS")},
              {"W6", 2.0}});
  for (const char* format : {"xlsx", "xls"}) {
    const fs::path out = dir_.path() / ("calc-" + std::string(format));
    fs::create_directories(out);
    const ProgramRun run =
        RunProgram({"soffice", "-env:UserInstallation=file://" + (dir_.path() / "profile").string(),
                    "--headless", "--convert-to", format, "--outdir", out.string(), file.string()},
                   std::chrono::seconds(120));
    ASSERT_TRUE(run.finished && run.exit_code == 0) << run.error_output;
    const fs::path saved = out / (file.stem().string() + "." + format);
    ASSERT_TRUE(fs::exists(saved)) << format;
    if (std::string(format) == "xlsx") {
      // Calc computed the best mark's text.
      Workbook wb = Workbook::Open(saved);
      EXPECT_EQ(wb.sheet(wb.ActiveSheet()).DisplayText(5, 21), "7m45");
    }
    db_.Execute("UPDATE [マスタ_フィールド] SET [記録] = NULL, [風] = NULL, [公認記録] = NULL");
    prompter_.message_answers = {MsgAnswer::kYes};
    ASSERT_EQ(Import(saved), ev) << format;
    const Stored a = Row(ev, 1), b = Row(ev, 2);
    EXPECT_EQ(a.mark, 745) << format;
    EXPECT_EQ(a.official, 730) << format;
    EXPECT_EQ(a.official_wind, 12) << format;
    EXPECT_EQ(a.rank, 1) << format;
    EXPECT_EQ(b.mark, 710) << format;
    EXPECT_EQ(b.wind, -3) << format;
    EXPECT_EQ(b.status, "欠場") << format;
    EXPECT_EQ(b.rank, 2) << format;
  }
}

}  // namespace
}  // namespace ryvale::test
