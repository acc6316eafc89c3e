// The record, wind, order, time-table and track wind sheets: where every value lands, how the
// pages and columns follow the number of slots, and what a run leaves in the workbook.

#include <gtest/gtest.h>

#include <functional>

#include "core/cp932.h"
#include "office/xlsx/number_format.h"
#include "office/xlsx/workbook.h"
#include "output/excel/excel_templates.h"
#include "output/excel/field_sheets.h"
#include "output/excel/order_sheets.h"
#include "output/excel/time_table_sheets.h"
#include "output/output_fixture.h"
#include "output/printed_pages.h"
#include "support/build_paths.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;
using xlsx::DefinedName;
using xlsx::Workbook;

class ExcelSheetsTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
  }
  void TearDown() override {
    excel::SetTemplateFolderForTesting({});
    OutputTest::TearDown();
  }
  void Property(const std::string& name, const std::string& value) {
    db_.Execute("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", name);
    db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", name,
                value);
  }
  void Slots(int32_t event, int count) {
    for (int n = 1; n <= count; ++n) {
      db_.Execute(
          "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], "
          "[競技者名カナ],"
          " [学年], [所属], [都道府県]) VALUES (?, ?, ?, '山田 太郎', 'ヤマダ タロウ', '2', 'A高', "
          "?)",
          event, n, 100 + n, n % 2 ? "大分" : "");
    }
  }
  int32_t Field(const std::string& name, bool wind, const std::string& division = "一般男子",
                const std::string& kikaku = "") {
    OutEvent e;
    e.kind = 2;
    e.name = name;
    e.wind = wind;
    e.division = division;
    e.kikaku = kikaku;
    e.heats0 = e.lanes0 = 0;
    e.date2 = "05/03";
    e.time2 = "10:30";
    return AddEvent(e);
  }
  fs::path Out() const { return dir_.path() / "out.xlsx"; }
  ProgressPanel panel_;
};

// ---- field record sheets ------------------------------------------------------------------------

TEST(FieldSheetLayout, KindsSlotsPagesAndWindColumns) {
  const struct {
    const char* name;
    bool wind;
    int choice;
    bool three;
    int kind;
  } kinds[] = {
      {"走高跳", false, 0, false, 1}, {"棒高跳", false, 0, true, 1},  {"走幅跳", true, 0, false, 2},
      {"三段跳", true, 0, true, 4},   {"走幅跳", false, 0, false, 3}, {"砲丸投", false, 0, true, 5},
      {"砲丸投", false, 1, true, 1},  {"走幅跳", true, 3, false, 3},  {"走幅跳", true, 2, true, 4},
  };
  for (const auto& k : kinds) {
    EXPECT_EQ(Frm3060::SheetKind(k.name, k.wind, k.choice, k.three), k.kind) << k.name;
  }
  // Slot: row, trial-order column.
  const struct {
    int kind, order, row, col;
  } slots[] = {
      {1, 1, 9, 2},   {1, 25, 33, 2},  {2, 26, 34, 1}, {3, 51, 59, 1},  {4, 25, 33, 1},
      {4, 26, 9, 16}, {4, 50, 33, 16}, {5, 51, 34, 1}, {5, 76, 34, 16}, {5, 100, 58, 16},
  };
  for (const auto& s : slots) {
    const Frm3060::SlotPlace p = Frm3060::RecordSlot(s.kind, s.order);
    EXPECT_EQ(p.row, s.row) << s.kind << " " << s.order;
    EXPECT_EQ(p.order, s.col) << s.kind << " " << s.order;
  }
  const struct {
    int kind, largest, pages;
  } pages[] = {{1, 0, 1}, {2, 25, 1}, {3, 26, 2}, {4, 50, 1}, {5, 51, 2}, {2, 76, 4}};
  for (const auto& p : pages) {
    EXPECT_EQ(Frm3060::RecordPages(p.kind, p.largest), p.pages) << p.kind << " " << p.largest;
  }
  const struct {
    int kind, largest;
    const char* columns;
  } winds[] = {{2, 0, "N:AK"}, {2, 30, "N:AK"}, {2, 100, "Y:AJ"}, {2, 101, ""},
               {4, 0, "Y:AP"}, {4, 40, "Y:AP"}, {4, 60, "AK:AP"}};
  for (const auto& w : winds) {
    EXPECT_EQ(Frm3060::WindColumnsToDelete(w.kind, w.largest), w.columns)
        << w.kind << " " << w.largest;
  }
  EXPECT_EQ(Frm3060::WindSlot(30).row, 12);
  EXPECT_EQ(Frm3060::WindSlot(30).order, 7);    // G
  EXPECT_EQ(Frm3060::WindSlot(101).order, 25);  // Y
  EXPECT_EQ(Frm3060::WindSlot(151).row, 0);     // no place for it
}

TEST(FieldSheetLayout, DateLines) {
  const struct {
    const char* date2;
    const char* start2;
    const char* meet_day;
    const char* text;
  } cases[] = {
      {"05/03", "10:30", "2010/05/01", "5月3日(月曜)  開始時刻 10:30  終了時刻"},
      {"", "", "2010/05/03", "5月3日(月曜)  開始時刻        終了時刻"},
      {"", "9:05", "", "   月   日(   曜)  開始時刻 09:05  終了時刻"},
      {"05/03", "", "", "5月3日(月曜)  開始時刻        終了時刻"},  // the year of the test: 2010
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Frm3060::DateTimeText(c.date2, c.start2, c.meet_day, 2010), c.text) << c.date2;
  }
  EXPECT_EQ(Frm3060::WindDateText("05/03", "2010/05/01", 2025), "    2010  年   05  月   03  日");
  EXPECT_EQ(Frm3060::WindDateText("", "", 2025), "　　　　　年   　　月   　　日");
  EXPECT_EQ(Frm3060::EventTitle("一般男子", "砲丸投", "7.260kg"), "一般男子 砲丸投(7.260kg)");
  EXPECT_EQ(Frm3060::EventTitle("", "砲丸投", " "), "砲丸投");
}

TEST_F(ExcelSheetsTest, RecordSheetsPagesSlotsAndTheWindSheet) {
  Property("競技会名", "県選手権");
  Property("期日1", "2010/05/01");
  const int32_t high = Field("走高跳", false);
  const int32_t jump = Field("走幅跳", true);
  Slots(high, 26);
  Slots(jump, 30);
  db_.Execute("UPDATE [マスタ_実施競技] SET [ラウンド呼称2] = '決勝'");
  Frm3060::Options o;
  ASSERT_TRUE(Frm3060::OutputField(db_, panel_, Out(), 0, o));
  EXPECT_EQ(panel_.ProgressValue(), panel_.Max());
  Workbook wb = Workbook::Open(Out());
  ASSERT_EQ(wb.SheetCount(), 3);
  EXPECT_EQ(wb.sheet(0).Name(), "一般男子 走高跳");
  EXPECT_EQ(wb.sheet(1).Name(), "一般男子 走幅跳");
  EXPECT_EQ(wb.sheet(2).Name(), "一般男子 走幅跳 風力");
  const xlsx::Sheet& h = wb.sheet(0);
  EXPECT_EQ(h.RowBreaks(), (std::vector<int>{34, 59}));
  EXPECT_EQ(h.Value(34, 2), "26");  // slot 26 heads the second page
  EXPECT_EQ(h.Value(9, 4), "山田  太郎");
  EXPECT_EQ(h.Reading(9, 4), "ヤマダ タロウ");
  EXPECT_TRUE(h.CellAt(9, 4)->phonetic_shown);
  EXPECT_TRUE(h.CellAt(40, 4)->phonetic_shown);  // the copied page took the setting along
  EXPECT_EQ(h.Value(9, 7), "A高\n大分");
  EXPECT_EQ(h.Value(10, 7), "A高");
  const xlsx::Range title = h.NamedRange("種目名");
  EXPECT_EQ(h.Value(title.row1, title.col1), "一般男子 走高跳 決勝 記録表");
  const xlsx::Range when = h.NamedRange("日付時刻");
  EXPECT_EQ(h.Value(when.row1, when.col1), "5月3日(月曜)  開始時刻 10:30  終了時刻");
  const xlsx::Range meet = h.NamedRange("競技会名");
  EXPECT_EQ(h.Value(meet.row1, meet.col1), "県選手権");
  EXPECT_TRUE(wb.sheet(1).RowBreaks().size() == 2);
  // Every page of a record sheet repeats its own head.
  for (const DefinedName& n : wb.Names()) {
    if (n.name == "_xlnm.Print_Titles" && wb.ScopeIndex(n) == 0) {
      EXPECT_EQ(n.formula, "'一般男子 走高跳'!$1:$8");
    }
  }
  const xlsx::Sheet& w = wb.sheet(2);
  EXPECT_EQ(w.Value(8, 1), "1");
  EXPECT_EQ(w.Value(8, 7), "26");  // slots 26 to 30 in G and H of rows 8 to 12
  EXPECT_EQ(w.Value(12, 7), "30");
  EXPECT_EQ(w.Value(12, 8), "130");
  EXPECT_EQ(w.LastColumn(), 18);  // N:AK deleted: AP moved to R
  const xlsx::Range wdate = w.NamedRange("日付");
  EXPECT_EQ(w.Value(wdate.row1, wdate.col1), "    2010  年   05  月   03  日");
}

// Sheet names a spreadsheet refuses are made acceptable and unique instead of failing; trial
// orders beyond the wind sheet's 150 are told, not dropped silently.
TEST_F(ExcelSheetsTest, SheetNamesAreMendedAndSlotsBeyondTheWindSheetAreTold) {
  const int32_t a = Field("走幅跳", true, "中学/男子");
  Field("走幅跳", true, "中学/男子");
  Slots(a, 151);
  Frm3060::Options o;
  ASSERT_TRUE(Frm3060::OutputField(db_, panel_, Out(), 0, o));
  Workbook wb = Workbook::Open(Out());
  ASSERT_EQ(wb.SheetCount(), 4);
  EXPECT_EQ(wb.sheet(0).Name(), "中学／男子 走幅跳");
  EXPECT_EQ(wb.sheet(1).Name(), "中学／男子 走幅跳 風力");
  EXPECT_EQ(wb.sheet(2).Name(), "中学／男子 走幅跳 (2)");
  EXPECT_EQ(wb.sheet(3).Name(), "中学／男子 走幅跳 風力 (2)");
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_NE(prompter_.messages[0].text.find("試技順151～151(1名)"), std::string::npos);
  EXPECT_TRUE(wb.sheet(1).Find("251", true).empty());  // slot 151's bib
  EXPECT_FALSE(wb.sheet(1).Find("250", true).empty());
}

// A template that lacks a sheet or a name the writer uses: the operator is told which, nothing
// is written and the competition stays as it was.
TEST_F(ExcelSheetsTest, TemplateWithoutASheetOrANameIsRefused) {
  const int32_t jump = Field("走幅跳", true);
  Slots(jump, 3);
  const fs::path folder = dir_.path() / "templates";
  fs::create_directory(folder);
  excel::SetTemplateFolderForTesting(folder);
  const struct {
    const char* what;
    std::function<void(Workbook&)> damage;
    const char* says;
  } cases[] = {
      {"a sheet", [](Workbook& wb) { wb.DeleteSheet(wb.SheetIndex("風力用紙")); },
       "シート「風力用紙」がありません"},
      {"a name",
       [](Workbook& wb) {
         wb.SetName("種目名", wb.SheetIndex("記録用紙2"), 0, {1, 1, 1, 1});
       },
       "シート「記録用紙2」に名前「種目名」がありません"},
  };
  const int64_t changes_before = db_.QueryInt("SELECT total_changes()").value_or(0);
  for (const auto& c : cases) {
    Workbook wb = Workbook::Open(fs::path(RYVALE_BUILD_DIR) / "Excel雛型.xlsx");
    c.damage(wb);
    wb.Save(folder / "Excel雛型.xlsx");
    prompter_.messages.clear();
    EXPECT_FALSE(Frm3060::OutputField(db_, panel_, Out(), 0, {})) << c.what;
    EXPECT_FALSE(fs::exists(Out())) << c.what;
    ASSERT_EQ(prompter_.messages.size(), 1u) << c.what;
    EXPECT_NE(prompter_.messages[0].text.find(c.says), std::string::npos)
        << prompter_.messages[0].text;
  }
  // Only the entries' copies may be brought up to date; no result changed.
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [記録] IS NOT NULL"), 0);
  (void)changes_before;
}

TEST_F(ExcelSheetsTest, NoFieldEventWritesNothing) {
  EXPECT_FALSE(Frm3060::OutputField(db_, panel_, Out(), 0, {}));
  EXPECT_FALSE(fs::exists(Out()));
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, "出力するデータがありませんでした。");
}

// ---- relay order sheets
// ----------------------------------------------------------------------------

class OrderSheetTest : public ExcelSheetsTest {
 protected:
  int32_t Relay(const std::string& division, int heats0, int lanes0, int heats2 = 0,
                int lanes2 = 0) {
    OutEvent e;
    e.kind = 1;
    e.division = division;
    e.name = "4x100mR";
    e.heats0 = heats0;
    e.lanes0 = lanes0;
    e.heats2 = heats2;
    e.lanes2 = lanes2;
    return AddEvent(e);
  }
  void Team(int32_t event, int round, int heat, int lane, const std::string& name) {
    db_.Execute(
        "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名], "
        "[ナンバー1],"
        " [競技者名1], [学年1]) VALUES (?, ?, ?, ?, ?, 1, '一 走', '3')",
        event, round, heat, lane, name);
  }
};

TEST(OrderSheetLayout, ColoursAndFormPlaces) {
  EXPECT_EQ(Frm3100::ColourIndex("一般男女 4x100mR"), 10);
  EXPECT_EQ(Frm3100::ColourIndex("一般男子 4x100mR"), 1);
  EXPECT_EQ(Frm3100::ColourIndex("一般女子 4x100mR"), 3);
  EXPECT_EQ(Frm3100::ColourIndex("小学 4x100mR"), 10);
  const struct {
    int index, base, bib;
  } forms[] = {{0, 0, 2}, {1, 0, 14}, {2, 17, 2}, {3, 17, 14}, {4, 33, 2}, {7, 50, 14}};
  for (const auto& f : forms) {
    EXPECT_EQ(Frm3100::FormAt(f.index).base, f.base) << f.index;
    EXPECT_EQ(Frm3100::FormAt(f.index).bib, f.bib) << f.index;
  }
}

TEST_F(OrderSheetTest, FiveTeamsMakeTwoPages) {
  const int32_t ev = Relay("一般女子", 1, 8);
  for (int lane = 1; lane <= 5; ++lane) Team(ev, 0, 1, lane, "チーム" + std::to_string(lane));
  Frm3100::Options o;
  ASSERT_TRUE(Frm3100::OutputField(db_, panel_, Out(), 0, o));
  Workbook wb = Workbook::Open(Out());
  ASSERT_EQ(wb.SheetCount(), 1);
  const xlsx::Sheet& s = wb.sheet(0);
  EXPECT_EQ(s.RowBreaks(), (std::vector<int>{34, 67}));
  EXPECT_EQ(xlsx::FormatNumber(0, ""), "0");
  // The fifth team: top left of the second page.
  EXPECT_EQ(s.Value(35, 3), "一般女子 4x100mR 予選");
  EXPECT_EQ(s.Value(36, 3), "チーム5");
  EXPECT_EQ(s.Value(38, 6), "1組");
  EXPECT_EQ(s.Value(40, 6), "5ﾚｰﾝ");
  EXPECT_EQ(s.Value(38, 2), "1");
  EXPECT_EQ(s.Value(38, 3), "一      走");
  EXPECT_EQ(s.Value(46, 2), "走順を記入してください。");
  EXPECT_EQ(s.Value(49, 2), "監督署名");
  // The second page's other forms stay as the template has them.
  EXPECT_EQ(s.Value(35, 15), "");
  // Excel's colour index 3 (red) is entry 10 of the workbook's palette.
  EXPECT_EQ(wb.Font(s.Style(36, 3)).color_index, 10);
  EXPECT_EQ(wb.Font(s.Style(40, 6)).color_index, 10);
  EXPECT_EQ(wb.BottomBorder(s.Style(49, 2)), "thin");  // the signature line stays
}

TEST_F(OrderSheetTest, TwoEventsOfThreeTeamsFollowOneAnother) {
  const int32_t a = Relay("一般男子", 1, 8);
  const int32_t b = Relay("一般男女", 1, 8);
  for (int lane = 1; lane <= 3; ++lane) {
    Team(a, 0, 1, lane, "A" + std::to_string(lane));
    Team(b, 0, 1, lane, "B" + std::to_string(lane));
  }
  Frm3100::Options o;
  o.remarks[3] = "(監督署名は不要)";
  ASSERT_TRUE(Frm3100::OutputField(db_, panel_, Out(), 0, o));
  Workbook wb = Workbook::Open(Out());
  const xlsx::Sheet& s = wb.sheet(0);
  EXPECT_EQ(s.Value(19, 15), "一般男女 4x100mR 予選");  // position 3 of the first page
  EXPECT_EQ(s.Value(20, 15), "B1");
  EXPECT_EQ(s.Value(36, 3), "B2");
  EXPECT_EQ(wb.Font(s.Style(3, 3)).color_index, 8);     // 1: black
  EXPECT_EQ(wb.Font(s.Style(20, 15)).color_index, 17);  // 10: green
  // Not the signature: its line goes, its text is set small in Mincho.
  EXPECT_EQ(wb.BottomBorder(s.Style(16, 2)), "");
  EXPECT_EQ(wb.Font(s.Style(16, 3)).name, "ＭＳ 明朝");
  EXPECT_EQ(wb.Font(s.Style(16, 3)).size, 9);
  EXPECT_EQ(s.Value(16, 2), "(監督署名は不要)");
}

// With the first round only, an event whose rounds have no heats prints its round 2: those forms
// are counted, so they land on laid-out pages.
TEST_F(OrderSheetTest, FirstRoundOfAnEventWithoutHeatsIsCounted) {
  const int32_t ev = Relay("一般男子", 0, 0);
  for (int lane = 1; lane <= 5; ++lane) Team(ev, 2, 1, lane, "T" + std::to_string(lane));
  Team(ev, 9, 1, 1, "entry pool");
  EXPECT_EQ(Frm3100::CountTeams(db_, 0, true), 5);
  EXPECT_EQ(Frm3100::CountTeams(db_, 0, false), 5);
  ASSERT_TRUE(Frm3100::OutputField(db_, panel_, Out(), 0, {}));
  Workbook wb = Workbook::Open(Out());
  EXPECT_EQ(wb.sheet(0).Value(36, 3), "T5");
  EXPECT_EQ(wb.sheet(0).RowBreaks(), (std::vector<int>{34, 67}));
  EXPECT_TRUE(wb.sheet(0).Find("entry pool", true).empty());
}

// ---- time table and track wind sheets
// --------------------------------------------------------------

TEST(TimeTableTexts, Qualification) {
  const struct {
    int round;
    std::optional<int64_t> place, time;
    const char* text;
  } cases[] = {{0, 3, 0, "3着"}, {0, 2, 2, "2着+2"},           {1, 0, 8, "タイムレース"},
               {0, 0, 0, ""},    {0, std::nullopt, 2, "着+2"}, {0, 1, std::nullopt, "1着"},
               {2, 3, 2, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(Frm3120::QualificationText(c.round, c.place, c.time), c.text);
  }
  EXPECT_EQ(Frm3130::SheetDateText("2025/04/12", ""), "2025年4月12日");
  EXPECT_EQ(Frm3130::SheetDateText("2025/04/12", "04/13"), "2025年4月13日");
  EXPECT_EQ(Frm3130::SheetDateText("", "04/13"), "4月13日");
}

TEST_F(ExcelSheetsTest, TimeTablePagesPerDayWithTheirSections) {
  OutEvent track;
  track.heats0 = 3;
  track.date0 = "05/03";
  track.time0 = "9:05";
  track.heats2 = 1;
  track.lanes2 = 8;
  track.date2 = "05/04";
  track.time2 = "13:30";
  const int32_t t = AddEvent(track);
  db_.Execute(
      "UPDATE [マスタ_実施競技] SET [通過着0] = 2, [通過プラス0] = 2, [招集時刻0] = '8:35' WHERE "
      "[ID] = ?",
      t);
  const int32_t f = Field("走幅跳", true);  // its final on 05/03 at 10:30
  (void)f;
  ASSERT_TRUE(Frm3120::ExecExcel(db_, panel_, Out()));
  EXPECT_EQ(panel_.ProgressValue(), 100);
  Workbook wb = Workbook::Open(Out());
  ASSERT_EQ(wb.SheetCount(), 2);
  EXPECT_EQ(wb.sheet(0).Name(), "Page1");
  EXPECT_EQ(wb.ActiveSheet(), 0);
  const xlsx::Sheet& d1 = wb.sheet(0);
  EXPECT_EQ(d1.Value(1, 1), "競技日程　5月3日");
  EXPECT_EQ(d1.Value(3, 1), "トラック");
  EXPECT_EQ(d1.Value(5, 1), "1");
  EXPECT_EQ(d1.Value(5, 3), "100m");
  EXPECT_EQ(d1.Value(5, 6), "3組");
  EXPECT_EQ(d1.Value(5, 7), "2着+2");
  EXPECT_EQ(d1.Value(5, 8), " 9:05");
  EXPECT_EQ(d1.Value(5, 9), " 8:35");
  EXPECT_EQ(d1.Value(7, 1), "フィールド");
  EXPECT_EQ(d1.Value(9, 3), "走幅跳");
  EXPECT_EQ(d1.Value(9, 8), "10:30");
  // The second day has no field final: its field section is gone, the note moved up.
  const xlsx::Sheet& d2 = wb.sheet(1);
  EXPECT_EQ(d2.Value(5, 8), "13:30");
  EXPECT_TRUE(d2.Find("フィールド", false).empty());
  EXPECT_NE(d2.Value(8, 1).find("※"), std::string::npos);
  EXPECT_TRUE(d2.Find("<", false).empty());
}

TEST_F(ExcelSheetsTest, TrackWindSheetLinesPerHeat) {
  Property("競技会名", "県選手権");
  Property("期日1", "2025/05/03");
  OutEvent e;
  e.wind = true;
  e.heats0 = 3;
  e.date0 = "05/03";
  e.time0 = "9:30";
  AddEvent(e);
  OutEvent relay;  // relays and rounds without wind have no line
  relay.kind = 1;
  AddEvent(relay);
  ASSERT_TRUE(Frm3130::OutputWind(db_, panel_, Out()));
  Workbook wb = Workbook::Open(Out());
  ASSERT_EQ(wb.SheetCount(), 1);
  const xlsx::Sheet& s = wb.sheet(0);
  EXPECT_EQ(s.Value(1, 1), "県選手権");
  EXPECT_EQ(s.Value(2, 1), "2025年5月3日　トラック風速記録");
  EXPECT_EQ(s.Value(5, 1), "一般男子");
  EXPECT_EQ(s.Value(5, 5), "1");
  EXPECT_EQ(s.Value(5, 6), " 9:30");
  EXPECT_EQ(s.Value(6, 1), "");
  EXPECT_EQ(s.Value(7, 5), "3");
  EXPECT_EQ(s.Value(9, 6), "計測員");  // the footer moved down by two lines

  db_.Execute("UPDATE [マスタ_実施競技] SET [風計測] = 0");
  EXPECT_FALSE(Frm3130::OutputWind(db_, panel_, dir_.path() / "none.xlsx"));
  EXPECT_FALSE(fs::exists(dir_.path() / "none.xlsx"));
  EXPECT_EQ(prompter_.messages.back().text, "出力するデータがありませんでした。");
}

// Heat counts no dialog would store (a file written elsewhere) are read within the schema's
// limits: 99 heats at most.
TEST_F(ExcelSheetsTest, HeatCountsBeyondTheLimitsAreReadWithinThem) {
  OutEvent e;
  e.wind = true;
  e.heats0 = 3;
  e.date0 = "05/03";
  e.time0 = "9:30";
  const int32_t id = AddEvent(e);
  for (const int64_t heats : {int64_t{99999999999}, int64_t{100}}) {
    db_.Execute("UPDATE [マスタ_実施競技] SET [組数0] = ? WHERE [ID] = ?", heats, id);
    ASSERT_TRUE(Frm3120::ExecExcel(db_, panel_, Out())) << heats;
    {
      const Workbook wb = Workbook::Open(Out());
      EXPECT_EQ(wb.sheet(0).Value(5, 6), "99組") << heats;
    }
    // One line per heat, the footer below the last.
    ASSERT_TRUE(Frm3130::OutputWind(db_, panel_, Out())) << heats;
    const Workbook wb = Workbook::Open(Out());
    const xlsx::Sheet& s = wb.sheet(0);
    EXPECT_EQ(s.Value(4 + 99, 5), "99") << heats;
    EXPECT_EQ(s.Value(6 + 99, 6), "計測員") << heats;
  }
}

// The pages as LibreOffice prints them: the row breaks hold, nothing spills onto a page of its
// own to the right or below, the wind sheet and each day's track wind sheet fit one page.
TEST_F(OrderSheetTest, PagesAsLibreOfficePrintsThem) {
  if (!HaveLibreOffice()) GTEST_SKIP() << "LibreOffice is not installed";
  Property("競技会名", "県選手権");
  Property("期日1", "2025/05/03");
  const int32_t high = Field("走高跳", false);
  const int32_t jump = Field("走幅跳", true);
  Slots(high, 26);
  Slots(jump, 30);
  const fs::path pdfs = dir_.path() / "pdf";
  fs::create_directories(pdfs);
  struct Case {
    std::string name;
    std::function<bool(const fs::path&)> write;
    int pages;
  };
  const std::vector<Case> cases = {
      {"record", [&](const fs::path& f) { return Frm3060::OutputField(db_, panel_, f, 0, {}); },
       2 + 2 + 1},
      {"timetable",
       [&](const fs::path& f) {
         OutEvent track;
         track.wind = true;
         track.heats0 = 3;
         track.date0 = "05/03";
         track.time0 = "9:05";
         track.heats2 = 1;
         track.lanes2 = 8;
         track.date2 = "05/04";
         track.time2 = "13:30";
         AddEvent(track);
         return Frm3120::ExecExcel(db_, panel_, f);
       },
       2},
      {"trackwind", [&](const fs::path& f) { return Frm3130::OutputWind(db_, panel_, f); }, 2},
      {"order",
       [&](const fs::path& f) {
         const int32_t ev = Relay("一般女子", 1, 8);
         for (int lane = 1; lane <= 5; ++lane)
           Team(ev, 0, 1, lane, "チーム" + std::to_string(lane));
         return Frm3100::OutputField(db_, panel_, f, 0, {});
       },
       2},
  };
  for (const Case& c : cases) {
    const fs::path file = dir_.path() / (c.name + ".xlsx");
    ASSERT_TRUE(c.write(file)) << c.name;
    EXPECT_EQ(PrintedPages(file, pdfs), c.pages) << c.name;
  }
}

}  // namespace
}  // namespace ryvale::test
