// The NANS simple-data export: the work file's bytes for the three kinds of line, and the
// workbook filled from row 6 of its entrant sheet.

#include "exchange/nans_export.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>

#include "app/temp_cleanup.h"
#include "core/cp932.h"
#include "core/selection_helpers.h"
#include "exchange/nans_fixture.h"
#include "office/office_service.h"
#include "office/xlsx/workbook.h"
#include "support/build_paths.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;

class NansExportTest : public test::NansTest {
 protected:
  void SetUp() override {
    NansTest::SetUp();
    SelectedEvents = {0};
  }
  // An event without competitor master, so that the refresh before the export leaves the copies.
  int64_t Event(int kind, const std::string& division, const std::string& name,
                const std::string& kikaku = "") {
    const int64_t id = AddEvent(kind, false, division, name, kikaku);
    db_.Execute("UPDATE [マスタ_実施競技] SET [使用マスタID] = 0 WHERE [ID] = ?", id);
    return id;
  }
  std::string WorkFile() {
    const NansEntryLines lines = NansEntryExport(db_, nullptr).Lines();
    const fs::path p = dir_.path() / "TEMP0000.TXT";
    EXPECT_TRUE(NansEntryExport::WriteWorkFile(lines, p));
    return cp932::Decode(test::ReadBytes(p));
  }
};

TEST_F(NansExportTest, TheThreeKindsOfLine) {
  const int64_t track = Event(0, "中学男子", "110mH", "0.914m");
  db_.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー], "
      "[競技者名], "
      "[競技者名カナ], [学年], [所属], [所属カナ], [都道府県]) VALUES (?, 0, 1, 3, 12, '山田 "
      "太郎', "
      "'ﾔﾏﾀﾞ ﾀﾛｳ', '2', '一中', 'ｲｯﾁｭｳ', '東京'), (?, 0, 1, 4, 13, NULL, 'x', '', '', '', ''), (?, "
      "1, 1, 1, 14, '次ラウンド', '', '', '', '', '')",
      track, track, track);
  const int64_t field = Event(2, "WOMEN", "走高跳");
  db_.Execute(
      "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [所属]) VALUES "
      "(?, 2, 5, '佐藤花子', 'A,B'), (?, 1, 6, '一番手', '')",
      field, field);
  const int64_t relay = Event(1, "女子", "4x100mR");
  db_.Execute(
      "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名], "
      "[チーム名カナ], [都道府県], [ナンバー1], [競技者名1], [学年1], [競技者名カナ1], "
      "[ナンバー3], "
      "[競技者名3], [マスタ外3], [競技者名カナ3]) VALUES (?, 0, 2, 5, 'Ａ高', 'ｴｰｺｳ', '大阪', 31, "
      "'鈴木 一', '3', 'ｽｽﾞｷ ﾊｼﾞﾒ', 33, '田中', 1, 'ﾀﾅｶ')",
      relay);
  const std::string expected =
      "12,山田  太郎,ﾔﾏﾀﾞ ﾀﾛｳ,,男,2,,,,,東京,,一中,一中,ｲｯﾁｭｳ,,東京,,,,,,中学男子110mH(0.914m),K,1,"
      "3\r\n"
      "6,一番手,,,男,,,,,,,,,,,,,,,,,,WOMEN走高跳,K,1,1\r\n"
      "5,佐藤花子,,,男,,,,,,,,A，B,A，B,,,,,,,,,WOMEN走高跳,K,1,2\r\n"
      ",Ａ高,ｴｰｺｳ,,女,,,,,,大阪,,Ａ高,Ａ高,ｴｰｺｳ,,大阪,Ａ高,Ａ高,ｴｰｺｳ,,,女子4x100mR,K,2,5\r\n"
      "31,鈴木    一,ｽｽﾞｷ ﾊｼﾞﾒ,,女,3,,,,,大阪,,Ａ高,Ａ高,ｴｰｺｳ,,大阪,,,,,,女子4x100mR,K,2,5\r\n"
      "33,田中,ﾀﾅｶ,,女,,,,,,大阪,,Ａ高,Ａ高,ｴｰｺｳ,,大阪,,,,,,女子4x100mR,K,2,5\r\n";
  EXPECT_EQ(WorkFile(), expected);
  // Every event was exported, and the choice stays all events.
  EXPECT_EQ(SelectedEvents,
            (std::vector<int32_t>{static_cast<int32_t>(track), static_cast<int32_t>(field),
                                  static_cast<int32_t>(relay), 0}));
}

// Texts follow the rule of every comma-separated export: a TAB becomes a space, other control
// characters are dropped and a comma becomes "，", so every line keeps its 26 fields, and the
// workbook holds what the work file holds.
TEST_F(NansExportTest, TextsAreCleanedAsInEveryExport) {
  const int64_t track = Event(0, "一般男子", "100m");
  db_.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
      " [競技者名], [競技者名カナ], [学年], [所属], [所属カナ], [都道府県])"
      " VALUES (?, 0, 1, 3, 12, ?, 'ﾔﾏﾀﾞ ﾀﾛｳ', '2', '倉敷ＡＣ,第二', 'ｸﾗｼｷ', '岡山')",
      track, std::string("山田\t太\x01郎"));
  const int64_t relay = Event(1, "一般女子", "4x100mR");
  db_.Execute(
      "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名],"
      " [チーム名カナ], [都道府県], [ナンバー1], [競技者名1], [学年1], [競技者名カナ1])"
      " VALUES (?, 0, 2, 5, 'Ａ,高', ?, '大阪', 31, ?, '3', 'ｽｽﾞｷ')",
      relay, std::string("ｴｰ\tｺｳ"), std::string("鈴木\x7f一\r\n"));
  const NansEntryLines lines = NansEntryExport(db_, nullptr).Lines();
  const fs::path work = dir_.path() / "TEMP0000.TXT";
  ASSERT_TRUE(NansEntryExport::WriteWorkFile(lines, work));
  EXPECT_EQ(
      test::ReadBytes(work),
      test::Sjis({"12,山田 太郎,ﾔﾏﾀﾞ ﾀﾛｳ,,男,2,,,,,岡山,,倉敷ＡＣ，第二,倉敷ＡＣ，第二,ｸﾗｼｷ,,"
                  "岡山,,,,,,一般男子100m,K,1,3",
                  ",Ａ，高,ｴｰ ｺｳ,,女,,,,,,大阪,,Ａ，高,Ａ，高,ｴｰ ｺｳ,,大阪,Ａ，高,Ａ，高,ｴｰ ｺｳ,,,"
                  "一般女子4x100mR,K,2,5",
                  "31,鈴木一,ｽｽﾞｷ,,女,3,,,,,大阪,,Ａ，高,Ａ，高,ｴｰ ｺｳ,,大阪,,,,,,"
                  "一般女子4x100mR,K,2,5"}));
  const fs::path filled = dir_.path() / "filled.xlsx";
  FillNansWorkbook(fs::path(RYVALE_BUILD_DIR) / "NANS入力見本.xlsx", lines, filled);
  xlsx::Workbook wb = xlsx::Workbook::Open(filled);
  const xlsx::Sheet& sheet = wb.SheetNamed(kNansSheet);
  EXPECT_EQ(sheet.Value(6, 2), "山田 太郎");
  EXPECT_EQ(sheet.Value(6, 13), "倉敷ＡＣ，第二");
  EXPECT_EQ(sheet.Value(6, 23), "一般男子100m");
  EXPECT_EQ(sheet.Value(7, 3), "ｴｰ ｺｳ");
  EXPECT_EQ(sheet.Value(8, 2), "鈴木一");
  EXPECT_EQ(sheet.Number(8, 26), 5.0);
}

TEST_F(NansExportTest, OldFilesTakeRunnerReadingsFromTheMaster) {
  const int64_t relay = AddEvent(1, false, "男女", "4x400mR");
  AddCompetitor(31, "鈴木一", "すずき はじめ");
  AddCompetitor(32, "無効者", "むこう", "", "", "", true);
  db_.Execute(
      "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名], "
      "[ナンバー1], [競技者名1], [マスタ外1], [競技者名カナ1], [ナンバー2], [競技者名2], "
      "[マスタ外2], [ナンバー3], [競技者名3], [マスタ外3]) VALUES (?, 0, 1, 1, 'T', 31, '鈴木一', "
      "0, "
      "'読まない', 32, '無効者', 0, 31, '手入力', 1)",
      relay);
  SchemaVersion = "2007/04/01";
  const std::string out = WorkFile();
  const std::vector<std::string> readings = [&] {
    std::vector<std::string> r;
    size_t at = 0;
    while (at < out.size()) {
      const size_t end = out.find("\r\n", at);
      const std::string line = out.substr(at, end - at);
      const size_t a = line.find(',', line.find(',') + 1);
      r.push_back(line.substr(a + 1, line.find(',', a + 1) - a - 1));
      at = end + 2;
    }
    return r;
  }();
  EXPECT_EQ(readings, (std::vector<std::string>{"", "ｽｽﾞｷ ﾊｼﾞﾒ", "", ""}));
  EXPECT_EQ(out.rfind(",T,,,男,", 0), 0u) << out;
}

TEST_F(NansExportTest, SexWordAndLabelOfTheDivision) {
  struct Case {
    std::string division, kikaku, sex, label;
  };
  const Case cases[] = {
      {"男女", "", "男", "男女100m"}, {"M", "", "男", "M100m"},
      {"Ｗ", "", "女", "Ｗ100m"},     {"WOMEN", "", "男", "WOMEN100m"},
      {"men", "", "", "men100m"},     {"一般", "7.260kg", "", "一般100m(7.260kg)"},
  };
  for (const Case& c : cases) {
    db_.Execute("DELETE FROM [マスタ_実施競技]");
    db_.Execute("DELETE FROM [マスタ_エントリー]");
    const int64_t ev = Event(0, c.division, "100m", c.kikaku);
    db_.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [競技者名]) VALUES "
        "(?, 0, 1, 1, '名')",
        ev);
    SelectedEvents = {0};
    const NansEntryLines lines = NansEntryExport(db_, nullptr).Lines();
    ASSERT_EQ(lines.size(), 1u) << c.division;
    EXPECT_EQ(lines[0][4], c.sex) << c.division;
    EXPECT_EQ(lines[0][22], c.label);
  }
}

TEST_F(NansExportTest, TheWorkbookIsFilledFromRowSix) {
  const fs::path sample = fs::path(RYVALE_BUILD_DIR) / "NANS入力見本.xlsx";
  NansEntryLines lines(2, std::vector<std::string>(kNansFields));
  lines[0][0] = "007";
  lines[0][1] = "山田,太郎";
  lines[0][2] = "a\tb";
  lines[0][3] = "\"引用\"";
  lines[0][24] = "01";
  lines[0][25] = "3";
  lines[1][0] = "12";
  lines[1][25] = "x1";
  const fs::path out = dir_.path() / "filled.xlsx";
  FillNansWorkbook(sample, lines, out);
  xlsx::Workbook wb = xlsx::Workbook::Open(out);
  const xlsx::Sheet& s = wb.SheetNamed(kNansSheet);
  EXPECT_EQ(wb.ActiveSheet(), wb.SheetIndex(kNansSheet));
  struct Cell {
    int row, col;
    std::string value;
    bool number;
  };
  const Cell cells[] = {{6, 1, "007", false},      {6, 2, "山田,太郎", false},
                        {6, 3, "a\tb", false},     {6, 4, "\"引用\"", false},
                        {6, 25, "01", false},      {6, 26, "3", true},
                        {7, 1, "12", false},       {7, 26, "x1", false},
                        {5, 1, "ナンバー", false}, {6, 5, "", false}};
  for (const Cell& c : cells) {
    EXPECT_EQ(s.Value(c.row, c.col), c.value) << c.row << "/" << c.col;
    EXPECT_EQ(s.Number(c.row, c.col).has_value(), c.number) << c.row << "/" << c.col;
  }
  for (int col = 1; col <= 26; ++col) EXPECT_FALSE(wb.Bold(s.Style(6, col))) << col;
  EXPECT_TRUE(wb.Bold(s.Style(5, 1)));
}

TEST_F(NansExportTest, AWorkbookWithoutTheSheetIsRefusedWhole) {
  const fs::path plain = fs::path(RYVALE_BUILD_DIR) / "フィールド入力1.xlsx";
  const fs::path out = dir_.path() / "filled.xlsx";
  try {
    FillNansWorkbook(plain, {}, out);
    ADD_FAILURE() << "filled a workbook without the sheet";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find(kNansSheet), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(out));
  // A folder that cannot take the copy leaves nothing behind either.
  EXPECT_ANY_THROW(FillNansWorkbook(fs::path(RYVALE_BUILD_DIR) / "NANS入力見本.xlsx", {},
                                    dir_.path() / "missing" / "filled.xlsx"));
  EXPECT_FALSE(fs::exists(dir_.path() / "missing"));
}

// The filled workbook is a file of its own beside the operator's, which the start-up clean-up of
// temporary files leaves, shown in the desktop's spreadsheet program. A program that fails at
// once, or later (after the export returned), is told with why and where the workbook is kept;
// one that stays open is left open without a word.
TEST_F(NansExportTest, TheFilledWorkbookIsShownOrToldWhereItIsKept) {
  const int64_t track = Event(0, "男子", "100m");
  db_.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
      " [競技者名]) VALUES (?, 0, 1, 3, 12, '山田太郎')",
      track);
  const fs::path nans = dir_.path() / "nans";
  fs::create_directory(nans);
  const fs::path workbook = nans / "簡易ﾃﾞｰﾀ入力用ファイル.xlsx";
  fs::copy_file(fs::path(RYVALE_BUILD_DIR) / "NANS入力見本.xlsx", workbook);
  const std::string before = test::ReadBytes(workbook);
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::string> late;
  office::SetLateFailureHandler([&](const std::string& message) {
    std::lock_guard lock(mutex);
    late.push_back(message);
    arrived.notify_all();
  });
  const fs::path args = dir_.path() / "shown.args";
  const fs::path pid = dir_.path() / "shown.pid";
  const auto opener = [&](const std::string& name, const std::string& body) {
    const fs::path p = dir_.path() / name;
    std::ofstream(p) << "#!/bin/sh\necho \"$1\" >> '" << args.string() << "'\n" << body << "\n";
    ::chmod(p.c_str(), 0755);
    return p.string();
  };
  const std::string fails = "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 1";
  const struct {
    const char* what;
    std::string opener;
    bool told_at_once, told_later;
  } cases[] = {
      {"exits 1 at once", opener("fails", fails), true, false},
      {"exits 1 after 3 s", opener("fails_late", "sleep 3\n" + fails), false, true},
      {"keeps running", opener("stays", "echo $$ > '" + pid.string() + "'\nexec sleep 300"), false,
       false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    office::SetProgramsForTesting("", "", c.opener);
    prompter_.messages.clear();
    fs::remove(args);
    fs::path filled;
    EXPECT_TRUE(ExecNansWorkbook(db_, nullptr, workbook, &filled));
    const fs::path expected =
        nans / (++n == 1 ? std::string("簡易ﾃﾞｰﾀ入力用ファイル_記入済み.xlsx")
                         : "簡易ﾃﾞｰﾀ入力用ファイル_記入済み(" + std::to_string(n) + ").xlsx");
    EXPECT_EQ(filled, expected);
    std::string shown;
    std::getline(std::ifstream(args), shown);
    EXPECT_EQ(shown, expected.string());
    const std::string head =
        "ブックを表示できませんでした。\nブックを表示する表計算ソフトがエラーで終わりました（終了コ"
        "ード "
        "1）。\n表計算ソフト（Gnumeric など）がインストールされているか確かめてください。\n"
        "ブックの場所: " +
        expected.string() + "\nxdg-open の応答: xdg-open: no method available";
    ASSERT_EQ(prompter_.messages.size(), c.told_at_once ? 1u : 0u);
    if (c.told_at_once) {
      EXPECT_EQ(prompter_.messages[0].text.rfind(head, 0), 0u) << prompter_.messages[0].text;
    }
    std::unique_lock lock(mutex);
    if (c.told_later) {
      arrived.wait_for(lock, std::chrono::seconds(120), [&] { return !late.empty(); });
      ASSERT_EQ(late.size(), 1u);
      EXPECT_EQ(late[0].rfind(head, 0), 0u) << late[0];
      late.clear();
    }
    EXPECT_TRUE(late.empty());
  }
  pid_t stays = 0;
  std::ifstream(pid) >> stays;
  ASSERT_GT(stays, 0);
  EXPECT_EQ(::kill(stays, 0), 0) << "the program showing the workbook was not left open";
  ::kill(stays, SIGTERM);
  office::SetLateFailureHandler({});
  office::SetProgramsForTesting("", "", "");

  // The copies last; the operator's workbook is as it was; the work file is a temporary one.
  app::DeleteTempFiles(dir_.path());
  EXPECT_TRUE(fs::exists(nans / "簡易ﾃﾞｰﾀ入力用ファイル_記入済み.xlsx"));
  EXPECT_TRUE(test::ReadBytes(workbook) == before);
  xlsx::Workbook wb = xlsx::Workbook::Open(nans / "簡易ﾃﾞｰﾀ入力用ファイル_記入済み.xlsx");
  EXPECT_EQ(wb.SheetNamed(kNansSheet).Value(kNansFirstRow, 1), "12");
  // Where the workbook's folder takes no file, the copy goes to the work folder.
  EXPECT_EQ(FilledWorkbookName(dir_.path() / "gone" / "book.xls", dir_.path() / "work"),
            dir_.path() / "work" / "book_記入済み.xlsx");
}

}  // namespace
}  // namespace ryvale::exchange
