#include "gui/exchange/nans_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <filesystem>
#include <fstream>

#include "core/cp932.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/selection_helpers.h"
#include "gui/core/progress_widget.h"
#include "gui/window_test_support.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;
using ryvale::test::Shot;

class NansDialogsTest : public ryvale::test::MeetDialogTest {
 protected:
  void SetUp() override {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], [組数0], "
        "[レーン数0], [組数1], [レーン数1], [組数2], [レーン数2], [ラウンド呼称0], "
        "[ラウンド呼称1], "
        "[ラウンド呼称2]) VALUES (3, 1, '一般男子', '100m', 0, 1, 8, 1, 8, 0, 0, '予選', '準決勝', "
        "'決勝')");
    db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (3)");
    for (int lane = 1; lane <= 8; ++lane) {
      db_.Execute(
          "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順]) VALUES "
          "(3, 1, 1, ?)",
          lane);
    }
  }
};

TEST_F(NansDialogsTest, ImportWindowRunsTheChosenRoundAndThenClosesOnEnter) {
  const fs::path csv = dir_.path() / "r.csv";
  std::ofstream(csv, std::ios::binary)
      << ryvale::cp932::Encode("見出し\r\n,,,,1,4,,,,,,,,,,,,,,,,,10.50,,1,0,\r\n");
  Frm9500 w(db_);
  w.pmlngEventID = 3;
  w.pmlngRound = 1;
  w.show();
  EXPECT_EQ(w.windowTitle(), "NANS出力データCSVインポート");
  EXPECT_EQ(w.cboShumoku->currentData().toInt(), 31);
  for (QCheckBox* c : {w.chkEntry, w.chkOrder, w.chkKiroku, w.chkKonsei, w.chkNumber, w.chkFuken})
    EXPECT_FALSE(c->isChecked());
  EXPECT_TRUE(w.cmdExecute->isDefault());
  Shot(w, "Frm9500_open.png");

  std::vector<std::string> offered;
  std::optional<fs::path> answer = csv;
  w.choose_file = [&](const fs::path& folder, const std::string& previous) {
    EXPECT_EQ(folder, dir_.path());
    offered.push_back(previous);
    return answer;
  };
  w.chkKiroku->setChecked(true);
  w.cmdExecute_Click();
  EXPECT_EQ(db_.QueryText("SELECT [記録] FROM [マスタ_トラック記録] WHERE [ラウンド] = 1 AND "
                          "[画面表示順] = 1"),
            "1050");
  EXPECT_EQ(w.ctlProgress1->progress().Msg(), "インポートが完了しました");
  EXPECT_TRUE(w.cmdCancel->isDefault());
  EXPECT_FALSE(w.cmdExecute->isDefault());
  Shot(w, "Frm9500_done.png");
  // A cancelled second run offers the earlier name and leaves both texts empty.
  answer.reset();
  w.cmdExecute_Click();
  EXPECT_EQ(offered, (std::vector<std::string>{"", csv.string()}));
  EXPECT_EQ(w.ctlProgress1->progress().Msg(), "");
  EXPECT_TRUE(w.cmdExecute->isEnabled());
  EXPECT_TRUE(w.cmdCancel->isEnabled());
}

// An import that took nothing (a refused line, a file without a line to take) says so after its
// box, not that it was done; Enter still runs the import.
TEST_F(NansDialogsTest, ImportWindowTellsCompletionOnlyAfterAnImport) {
  const fs::path empty = dir_.path() / "empty.csv";
  std::ofstream(empty, std::ios::binary) << "header\r\n,,,\r\n";
  const fs::path refused = dir_.path() / "refused.csv";
  std::ofstream(refused, std::ios::binary)
      << ryvale::cp932::Encode("見出し\r\n,,,,1,4,,,,,,,,,,,,,,,,,十秒,,1,0,\r\n");
  Frm9500 w(db_);
  w.pmlngEventID = 3;
  w.pmlngRound = 1;
  w.show();
  w.chkKiroku->setChecked(true);
  for (const fs::path& file : {empty, refused}) {
    SCOPED_TRACE(file.string());
    w.choose_file = [&](const fs::path&, const std::string&) { return std::optional(file); };
    prompter_.messages.clear();
    w.cmdExecute_Click();
    EXPECT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(w.ctlProgress1->progress().Msg(),
              "取込を中止しました。データは取り込まれていません。");
    EXPECT_TRUE(w.cmdExecute->isDefault());
    EXPECT_TRUE(w.cmdExecute->isEnabled());
  }
}

// "エントリー" alone over a round that holds results: the file swaps the runners of lanes 1 and 2
// and puts a new runner in lane 6, whose runner leaves the heat; in the long jump it swaps the
// jumpers of trial orders 1 and 2 and puts a new jumper in trial order 4. A result goes with its
// athlete to his new lane or trial order; the new athletes hold none, the one who left takes his
// with him, and the places close up behind him.
TEST_F(NansDialogsTest, ImportWindowWithEntriesAloneLeavesEveryResultWithItsAthlete) {
  // Lanes 1-6: bibs 101-106, times and places typed.
  const int times[] = {1060, 1030, 1080, 1050, 1090, 1070};
  for (int lane = 1; lane <= 8; ++lane) {
    db_.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
        " [競技者名]) VALUES (3, 1, 1, ?, ?, ?)",
        lane, lane <= 6 ? std::optional<int>(100 + lane) : std::nullopt,
        lane <= 6 ? std::optional<std::string>("選手" + std::to_string(100 + lane)) : std::nullopt);
    if (lane > 6) continue;
    int place = 1;
    for (int t : times) place += t < times[lane - 1] ? 1 : 0;
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = ?, [記録] = ?, [着順] = ? WHERE [種目ID] = 3"
        " AND [ラウンド] = 1 AND [組] = 1 AND [画面表示順] = ?",
        lane, times[lane - 1], place, lane);
  }
  db_.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], [風計測],"
      " [組数0], [レーン数0], [組数1], [レーン数1], [組数2], [レーン数2], [ラウンド呼称0],"
      " [ラウンド呼称1], [ラウンド呼称2]) VALUES (4, 2, '一般男子', '走幅跳', 2, 0, 0, 0, 0, 0, 1,"
      " 4, '予選', '準決勝', '決勝')");
  db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (4)");
  const int marks[] = {720, 760, 700, 740};
  for (int order = 1; order <= 4; ++order) {
    int place = 1;
    for (int m : marks) place += m > marks[order - 1] ? 1 : 0;
    db_.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [記録],"
        " [順位]) VALUES (4, ?, ?, ?, ?, ?)",
        order, 300 + order, "跳" + std::to_string(300 + order), marks[order - 1], place);
  }
  const auto line = [](int order_or_lane, int bib) {
    std::vector<std::string> f(27);
    f[4] = "1";
    f[5] = std::to_string(order_or_lane);
    f[9] = std::to_string(bib);
    f[10] = "選手" + std::to_string(bib);
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) out += (i ? "," : "") + f[i];
    return out + "\r\n";
  };
  const fs::path track = dir_.path() / "track.csv";
  std::ofstream(track, std::ios::binary)
      << ryvale::cp932::Encode("見出し\r\n" + line(1, 102) + line(2, 101) + line(3, 103) +
                               line(4, 104) + line(5, 105) + line(6, 201));
  const fs::path field = dir_.path() / "field.csv";
  std::ofstream(field, std::ios::binary)
      << ryvale::cp932::Encode("見出し\r\n" + line(1, 302) + line(2, 301) + line(4, 305));
  Frm9500 w(db_);
  w.pmlngEventID = 3;
  w.pmlngRound = 1;
  w.show();
  w.chkEntry->setChecked(true);
  const struct {
    int event, round;
    fs::path file;
  } runs[] = {{3, 1, track}, {4, 2, field}};
  for (const auto& r : runs) {
    // The operator walks the list down to the event's round.
    for (int tries = 0; tries < 5 && w.cboShumoku->currentData().toInt() != r.event * 10 + r.round;
         ++tries) {
      ryvale::test::SendKey(w.cboShumoku, Qt::Key_Down);
    }
    ASSERT_EQ(w.pmlngEventID * 10 + w.pmlngRound, r.event * 10 + r.round);
    w.choose_file = [&](const fs::path&, const std::string&) { return std::optional(r.file); };
    w.cmdExecute_Click();
    EXPECT_EQ(w.ctlProgress1->progress().Msg(), "インポートが完了しました");
  }
  // Lane: bib, time, place.
  EXPECT_EQ(
      db_.QueryText(
             "SELECT GROUP_CONCAT(x, ' ') FROM (SELECT e.[レーン] || ':' || e.[ナンバー] ||"
             " ':' || IFNULL(r.[記録], '-') || ':' || IFNULL(r.[着順], '-') AS x FROM"
             " [マスタ_エントリー] AS e LEFT JOIN [マスタ_トラック記録] AS r ON"
             " r.[種目ID] = e.[種目ID] AND r.[ラウンド] = e.[ラウンド] AND r.[組] = e.[組]"
             " AND r.[レーン] = e.[レーン] WHERE e.[ナンバー] IS NOT NULL ORDER BY e.[レーン])")
          .value_or(""),
      "1:102:1030:1 2:101:1060:3 3:103:1080:4 4:104:1050:2 5:105:1090:5 6:201:-:-");
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [記録] = 1070"), 0);
  // Trial order: bib, mark, place.
  EXPECT_EQ(db_.QueryText("SELECT GROUP_CONCAT(x, ' ') FROM (SELECT [試技順] || ':' || [ナンバー]"
                          " || ':' || IFNULL([記録], '-') || ':' || IFNULL([順位], '-') AS x FROM"
                          " [マスタ_フィールド] ORDER BY [試技順])")
                .value_or(""),
            "1:302:760:1 2:301:720:2 3:303:700:3 4:305:-:-");
  EXPECT_TRUE(prompter_.messages.empty());
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

TEST_F(NansDialogsTest, ImportWindowForARoundNoItemCarries) {
  Frm9500 w(db_);
  w.pmlngEventID = 3;
  w.pmlngRound = 9;
  w.show();
  EXPECT_EQ(w.cboShumoku->currentIndex(), -1);
  EXPECT_EQ(w.pmlngRound, 9);
}

TEST_F(NansDialogsTest, ExportDialogOpensWhatItMadeAndForgetsAnEarlierChoice) {
  ryvale::SelectedEvents = {3, 0};
  Frm9520 w(db_);
  EXPECT_EQ(ryvale::SelectedEvents, std::vector<int32_t>{0});
  EXPECT_EQ(w.windowTitle(), "NANS簡易データエクスポート");
  EXPECT_FALSE(w.chkAdjust->isEnabled());
  EXPECT_FALSE(w.cmdOpen->isEnabled());
  EXPECT_TRUE(w.cmdOutput1->isDefault());
  w.show();
  Shot(w, "Frm9520_open.png");
  std::vector<fs::path> suggested;
  std::optional<fs::path> answer = dir_.path() / "book.xls";
  w.choose_file = [&](const fs::path& s) {
    suggested.push_back(s);
    return answer;
  };
  bool made = true;
  w.run = [&](const fs::path& book, fs::path* filled) {
    EXPECT_EQ(book, dir_.path() / "book.xls");
    *filled = dir_.path() / "book_記入済み.xlsx";
    return made;
  };
  w.cmdOutput1_Click();
  EXPECT_EQ(suggested.at(0), dir_.path() / "簡易ﾃﾞｰﾀ入力用ファイル.xls");
  EXPECT_EQ(w.ctlProgress1->progress().Msg(), "データ出力が完了しました");
  EXPECT_EQ(w.ctlProgress1->progress().FileName(), (dir_.path() / "book_記入済み.xlsx").string());
  EXPECT_EQ(w.mstrOutputFile, (dir_.path() / "book_記入済み.xlsx").string());
  EXPECT_TRUE(w.cmdOpen->isEnabled());
  Shot(w, "Frm9520_done.png");
  // Cancelled: the open button stays off, the earlier copy is kept.
  answer.reset();
  w.cmdOutput1_Click();
  EXPECT_FALSE(w.cmdOpen->isEnabled());
  EXPECT_EQ(w.mstrOutputFile, (dir_.path() / "book_記入済み.xlsx").string());
  // A run that made nothing shows no completion text.
  answer = dir_.path() / "book.xls";
  made = false;
  w.cmdOutput1_Click();
  EXPECT_EQ(w.ctlProgress1->progress().Msg(), "");
  EXPECT_FALSE(w.cmdOpen->isEnabled());
}

}  // namespace
