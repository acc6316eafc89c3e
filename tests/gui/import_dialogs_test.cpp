#include "gui/exchange/import_dialogs.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "exchange/federation_format.h"
#include "explorer/explorer_tree.h"
#include "gui/app/main_window.h"
#include "gui/core/progress_widget.h"
#include "gui/core/qt_prompter.h"
#include "gui/explorer/explorer_tree_view.h"
#include "gui/ranking/check_dialogs.h"
#include "gui/window_test_support.h"
#include "ranking/result_checks.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;

std::string Sjis(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += ryvale::cp932::Encode(l) + "\r\n";
  return out;
}

std::string FedLine(int kind, std::map<std::string, std::string> v) {
  const std::vector<std::string> cols = ryvale::exchange::FederationStagingColumns(kind);
  v.emplace("競技会名", "県記録会");
  v.emplace("競技会コード", "24330123");
  v.emplace("クラス", "一般男子");
  std::string line;
  for (size_t i = 0; i < cols.size(); ++i) {
    if (i) line += ",";
    auto it = v.find(cols[i]);
    if (it != v.end()) line += it->second;
  }
  return line;
}

// Records the data-check boxes instead of showing them.
struct RecordedChecks : ryvale::CheckDialogs {
  RecordedChecks() { previous = ryvale::SetCheckDialogs(this); }
  ~RecordedChecks() override { ryvale::SetCheckDialogs(previous); }
  int16_t Warning(const std::string&) override { return 0; }
  void DataCheck(const std::string& message, int32_t type) override {
    shown.push_back({message, type});
  }
  std::vector<std::pair<std::string, int32_t>> shown;
  ryvale::CheckDialogs* previous = nullptr;
};

using ryvale::test::Shot;

class ImportDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    ryvale::WorkFolder = dir_.path();
    ryvale::SchemaVersion = ryvale::schema::kCurrentSchemaDate;
    db_ = Database(dir_.path() / "meet.qrl", Database::Mode::kCreate);
    ryvale::schema::CreateTables(db_);
    ryvale::schema::FillTemplateRows(db_);
    fs::create_directory(dir_.path() / "in");
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_.path() / "in" / name, std::ios::binary) << bytes;
  }
  int64_t Events() { return db_.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]").value_or(-1); }

  ryvale::test::TempDir dir_;
  Database db_;
  ryvale::test::ScriptedPrompter prompter_;
  RecordedChecks checks_;
};

TEST_F(ImportDialogsTest, FederationDialogScansListsAndImportsTheTickedFiles) {
  Write("24330123_01TRK.csv", Sjis({ryvale::exchange::FederationHeaderLine(1),
                                    FedLine(1, {{"種目", "100m"},
                                                {"ラウンド", "決勝"},
                                                {"組", "1"},
                                                {"レーン／試技順", "4"},
                                                {"順位", "1"},
                                                {"選手名／チーム名", "山田 太郎"},
                                                {"記録", "10.50"}}),
                                    FedLine(1, {{"種目", "100m"},
                                                {"ラウンド", "決勝"},
                                                {"組", ""},
                                                {"レーン／試技順", "5"},
                                                {"順位", "2"},
                                                {"選手名／チーム名", "鈴木 一郎"},
                                                {"記録", "10.60"}})}));
  Write("24330123_02REL.csv",
        Sjis({ryvale::exchange::FederationHeaderLine(2), FedLine(2, {{"種目", "4×100mR"},
                                                                     {"ラウンド", "決勝"},
                                                                     {"組", "1"},
                                                                     {"レーン／試技順", "3"},
                                                                     {"選手名／チーム名", "ABC"},
                                                                     {"記録", "40.12"}})}));
  Frm9450 w(db_);
  w.txtImpFolder->setText(QString::fromStdString((dir_.path() / "in").string()));
  w.txtImpFolder_Validate();
  ASSERT_EQ(w.cboKyogikai->count(), 1);
  EXPECT_EQ(w.cboKyogikai->itemText(0), "[24330123]県記録会");
  EXPECT_EQ(w.lvwFiles->topLevelItemCount(), 0);  // nothing until a meet is chosen
  w.cboKyogikai->setCurrentIndex(0);
  w.cboKyogikai_Click(0);
  ASSERT_EQ(w.lvwFiles->topLevelItemCount(), 2);
  EXPECT_EQ(w.lvwFiles->topLevelItem(0)->text(0), "トラック");
  EXPECT_EQ(w.lvwFiles->topLevelItem(1)->text(1), "24330123_02REL.csv");
  w.lvwFiles->topLevelItem(1)->setCheckState(0, Qt::Unchecked);

  prompter_.message_answers = {ryvale::MsgAnswer::kNo};
  w.cmdExecute_Click();
  EXPECT_EQ(Events(), 0);

  prompter_.message_answers = {ryvale::MsgAnswer::kYes};
  w.cmdExecute_Click();
  EXPECT_EQ(Events(), 1);  // only the ticked track file
  EXPECT_EQ(w.ctlProgress1->lblMsg->text(), "陸連申請データ取込が完了しました");
  EXPECT_TRUE(w.cmdCancel->isDefault());
  ASSERT_EQ(checks_.shown.size(), 1u);
  EXPECT_EQ(checks_.shown[0].first, "●行2 組またはレーンの値が不正です\r\n");
  EXPECT_EQ(checks_.shown[0].second, 1);
  Shot(w, "Frm9450.png");

  Frm4070 box(QString::fromStdString(checks_.shown[0].first), 1);
  Shot(box, "Frm4070_import.png");

  // Nothing ticked.
  for (int i = 0; i < 2; ++i) w.lvwFiles->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
  w.cmdExecute_Click();
  EXPECT_EQ(prompter_.messages.back().text, "処理対象がありません");
  // A folder that does not exist.
  w.txtImpFolder->setText("/nonexistent/folder");
  w.txtImpFolder_Validate();
  EXPECT_EQ(w.cboKyogikai->count(), 0);
  w.cmdExecute_Click();
  EXPECT_EQ(checks_.shown.back().second, 0);
}

// A file of the folder that the scan cannot read (a track file saved as UTF-8 with a byte order
// mark) is named in the data-check box with the reason, beside the meet the other file gives.
TEST_F(ImportDialogsTest, FederationDialogNamesAFileTheScanCannotRead) {
  const std::string header = ryvale::exchange::FederationHeaderLine(1);
  const std::string row = FedLine(1, {{"種目", "100m"},
                                      {"ラウンド", "決勝"},
                                      {"組", "1"},
                                      {"レーン／試技順", "4"},
                                      {"選手名／チーム名", "山田 太郎"},
                                      {"記録", "10.50"}});
  Write("24330123_01TRK.csv", Sjis({header, row}));
  Write("bom_01TRK.csv", "\xEF\xBB\xBF" + header + "\r\n" + row + "\r\n");
  Frm9450 w(db_);
  w.txtImpFolder->setText(QString::fromStdString((dir_.path() / "in").string()));
  w.txtImpFolder_Validate();
  ASSERT_EQ(w.cboKyogikai->count(), 1);
  ASSERT_EQ(checks_.shown.size(), 1u);
  EXPECT_EQ(checks_.shown[0].first,
            "●bom_01TRK.csv UTF-8で保存されたファイルです。Shift-JISで保存したファイルを指定して"
            "ください。\r\n");
  EXPECT_EQ(checks_.shown[0].second, 1);
  // Choosing the meet lists the file read, and no box comes up again.
  w.cboKyogikai->setCurrentIndex(0);
  w.cboKyogikai_Click(0);
  ASSERT_EQ(w.lvwFiles->topLevelItemCount(), 1);
  EXPECT_EQ(w.lvwFiles->topLevelItem(0)->text(1), "24330123_01TRK.csv");
  EXPECT_EQ(checks_.shown.size(), 1u);
}

// A ticked file with no row to take does not throw the others away: their rows are taken, the
// refused row is listed after the run, and only a run that takes nothing at all says so and
// changes nothing.
TEST_F(ImportDialogsTest, FederationDialogTakesTheRowsItCanAndListsTheRest) {
  const std::string track = Sjis({ryvale::exchange::FederationHeaderLine(1),
                                  FedLine(1, {{"種目", "100m"},
                                              {"ラウンド", "決勝"},
                                              {"組", "1"},
                                              {"レーン／試技順", "4"},
                                              {"順位", "1"},
                                              {"選手名／チーム名", "山田 太郎"},
                                              {"記録", "10.50"}}),
                                  FedLine(1, {{"種目", "100m"},
                                              {"ラウンド", "決勝"},
                                              {"組", "1"},
                                              {"レーン／試技順", "5"},
                                              {"順位", "2"},
                                              {"選手名／チーム名", "鈴木 一郎"},
                                              {"記録", "10.60"}})});
  const auto relay = [](const char* heat, const char* bib) {
    return Sjis({ryvale::exchange::FederationHeaderLine(2), FedLine(2, {{"種目", "4×100mR"},
                                                                        {"ラウンド", "決勝"},
                                                                        {"組", heat},
                                                                        {"レーン／試技順", "3"},
                                                                        {"選手名／チーム名", "ABC"},
                                                                        {"１走：ナンバー", bib},
                                                                        {"１走：選手名", "走者"},
                                                                        {"記録", "40.12"}})});
  };
  const struct Case {
    const char* name;
    std::string relay;
    const char* error;
  } cases[] = {{"heat 100", relay("100", "11"), "●行1 組またはレーンの値が不正です\r\n"},
               {"bib A12", relay("1", "A12"), "●行1 ナンバーの値が不正です\r\n"}};
  const auto results = [&] {
    return db_
        .QueryText(
            "SELECT GROUP_CONCAT([記録], ',') FROM (SELECT [記録] FROM [マスタ_トラック記録]"
            " WHERE [記録] IS NOT NULL ORDER BY [記録])")
        .value_or("");
  };
  // A dialog opened on the folder, the meet chosen, every file ticked, the run confirmed: the
  // number of files listed and the progress message at the end.
  const auto run = [&] {
    Frm9450 w(db_);
    w.txtImpFolder->setText(QString::fromStdString((dir_.path() / "in").string()));
    w.txtImpFolder_Validate();
    w.cboKyogikai->setCurrentIndex(0);
    w.cboKyogikai_Click(0);
    checks_.shown.clear();
    prompter_.messages.clear();
    prompter_.message_answers = {ryvale::MsgAnswer::kYes};
    w.cmdExecute_Click();
    return std::to_string(w.lvwFiles->topLevelItemCount()) + ":" +
           w.ctlProgress1->lblMsg->text().toStdString();
  };
  const auto code = [&] {
    return db_.QueryText("SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = '大会コード'")
        .value_or("<none>");
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_.path() / "in");
    fs::create_directory(dir_.path() / "in");
    db_.ExecScript(
        "DELETE FROM [マスタ_トラック記録]; DELETE FROM [マスタ_プロパティ]"
        " WHERE [プロパティ名] = '大会コード'");
    const int64_t events = Events();

    // The refused file alone: nothing is taken, the row is listed, nothing changes.
    Write("24330123_02REL.csv", c.relay);
    EXPECT_EQ(run(), "1:取込を中止しました。データは取り込まれていません。") << c.name;
    ASSERT_EQ(checks_.shown.size(), 1u) << c.name;
    EXPECT_EQ(checks_.shown[0].first, c.error) << c.name;
    ASSERT_EQ(prompter_.messages.size(), 2u) << c.name;
    EXPECT_EQ(prompter_.messages[1].text,
              "取り込める行がありません。\r\nデータは取り込まれていません。")
        << c.name;
    EXPECT_EQ(Events(), events) << c.name;
    EXPECT_EQ(code(), "<none>") << c.name;

    // With a track file that is taken: its rows go in, the relay row is listed after the run.
    Write("24330123_01TRK.csv", track);
    EXPECT_EQ(run(), "2:陸連申請データ取込が完了しました") << c.name;
    EXPECT_EQ(results(), "1050,1060") << c.name;
    EXPECT_EQ(code(), "24330123") << c.name;
    ASSERT_EQ(checks_.shown.size(), 1u) << c.name;
    EXPECT_EQ(checks_.shown[0].first, c.error) << c.name;
    EXPECT_EQ(checks_.shown[0].second, 1) << c.name;
    EXPECT_EQ(prompter_.messages.size(), 1u) << c.name;  // the question alone
  }
}

// The window run twice, first on a relay file, then, another folder chosen, on a track file
// holding two rows for heat 1 lane 3: the second run refuses the later row and lists it, as a
// first run does, and 甲 keeps his lane and his result.
TEST_F(ImportDialogsTest, FederationDialogRunTwiceRefusesTheSecondRunsRowsAsAFirstRun) {
  Frm9450 w(db_);
  const auto run = [&](const std::string& folder, const std::string& file,
                       const std::string& bytes) {
    fs::create_directory(dir_.path() / folder);
    std::ofstream(dir_.path() / folder / file, std::ios::binary) << bytes;
    w.txtImpFolder->setText(QString::fromStdString((dir_.path() / folder).string()));
    w.txtImpFolder_Validate();
    w.cboKyogikai->setCurrentIndex(0);
    w.cboKyogikai_Click(0);
    checks_.shown.clear();
    prompter_.message_answers = {ryvale::MsgAnswer::kYes};
    w.cmdExecute_Click();
    return w.ctlProgress1->lblMsg->text().toStdString();
  };
  ASSERT_EQ(
      run("relay", "24330123_02REL.csv",
          Sjis({ryvale::exchange::FederationHeaderLine(2), FedLine(2, {{"種目", "4×100mR"},
                                                                       {"ラウンド", "決勝"},
                                                                       {"組", "1"},
                                                                       {"レーン／試技順", "3"},
                                                                       {"選手名／チーム名", "ABC"},
                                                                       {"記録", "40.12"}})})),
      "陸連申請データ取込が完了しました");
  const auto track = [](const char* place, const char* bib, const char* name, const char* time) {
    return FedLine(1, {{"種目", "100m"},
                       {"ラウンド", "予選"},
                       {"組", "1"},
                       {"レーン／試技順", "3"},
                       {"順位", place},
                       {"ナンバー", bib},
                       {"選手名／チーム名", name},
                       {"記録", time}});
  };
  EXPECT_EQ(run("track", "24330123_01TRK.csv",
                Sjis({ryvale::exchange::FederationHeaderLine(1), track("1", "101", "甲", "10.85"),
                      track("2", "102", "乙", "10.95")})),
            "陸連申請データ取込が完了しました");
  ASSERT_EQ(checks_.shown.size(), 1u);
  EXPECT_EQ(checks_.shown[0].first, "●行2 組1レーン3が行1と重複しています\r\n");
  EXPECT_EQ(db_.QueryText("SELECT GROUP_CONCAT(r) FROM (SELECT t.[レーン] || ':' || t.[記録] || ':'"
                          " || e.[ナンバー] AS r FROM [マスタ_トラック記録] AS t JOIN"
                          " [マスタ_エントリー] AS e USING ([種目ID], [ラウンド], [組], [レーン])"
                          " WHERE t.[記録] IS NOT NULL AND e.[ナンバー] IS NOT NULL)")
                .value_or(""),
            "3:1085:101");
}

TEST_F(ImportDialogsTest, CsvDialogImportsTheChosenFile) {
  Write("entry.csv", Sjis({"一般男子,男,100m,1,1,0,101,山田 太郎,,3,ABC高,,岡山,",
                           "一般男子,男,100m,1,2,0,102,鈴木 一郎,,2,,,広島,"}));
  Frm9010 w(db_);
  w.choose_file = [&] { return std::optional<fs::path>(dir_.path() / "in" / "entry.csv"); };
  w.Timer1_Timer();
  EXPECT_EQ(Events(), 1);
  EXPECT_EQ(w.ctlProgress1->lblMsg->text(), "インポートが完了しました");
  EXPECT_TRUE(w.cmdCancel->isEnabled());
  EXPECT_TRUE(checks_.shown.empty());
  Shot(w, "Frm9010.png");
}

// An entry file over a round that holds results: the question comes up over the dialog as a
// message box naming what the file would write over. Escape and Enter answer No (いいえ is its
// default) and nothing is imported; Y answers Yes and the file is taken, the results of the round
// going with its entries. A
// file that spells the event in other letters (200M) fills the meet's 200m as it stands: the
// same question, and no time left in a lane nobody holds.
TEST_F(ImportDialogsTest, CsvDialogAsksBeforeAnEntryFileWritesOverResults) {
  std::vector<std::string> lines;
  for (int lane = 1; lane <= 8; ++lane) {
    lines.push_back("一般男子,男,200m,1," + std::to_string(lane) + ",0," +
                    std::to_string(100 + lane) + ",選手" + std::to_string(lane) + ",,,,,,");
  }
  Write("entry.csv", Sjis(lines));
  Write("late.csv", Sjis({"一般男子,男,200m,1,3,0,301,遅延 登録,,,,,,"}));
  Write("late_upper.csv", Sjis({"一般男子,男,200M,1,3,0,301,遅延 登録,,,,,,"}));
  ryvale::gui::QtPrompter boxes;
  const struct {
    const char* file;
    int key;
    const char* panel;
    const char* stored;
  } cases[] = {
      {"late.csv", Qt::Key_Escape, "取込を中止しました。データは取り込まれていません。",
       "101,102,103,104,105,106,107,108/8/0/1"},
      {"late.csv", Qt::Key_Return, "取込を中止しました。データは取り込まれていません。",
       "101,102,103,104,105,106,107,108/8/0/1"},
      {"late.csv", Qt::Key_Y, "インポートが完了しました", "301/0/0/1"},
      {"late_upper.csv", Qt::Key_Escape, "取込を中止しました。データは取り込まれていません。",
       "101,102,103,104,105,106,107,108/8/0/1"},
      {"late_upper.csv", Qt::Key_Y, "インポートが完了しました", "301/0/0/1"},
  };
  int meet = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.key));
    db_ =
        Database(dir_.path() / ("meet" + std::to_string(++meet) + ".qrl"), Database::Mode::kCreate);
    ryvale::schema::CreateTables(db_);
    ryvale::schema::FillTemplateRows(db_);
    {
      Frm9010 w(db_);
      w.choose_file = [&] { return std::optional<fs::path>(dir_.path() / "in" / "entry.csv"); };
      w.Timer1_Timer();
    }
    db_.Execute("UPDATE [マスタ_実施競技] SET [ラウンド呼称2] = '決勝'");
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [記録] = 2000 + [画面表示順],"
        " [着順] = [画面表示順]");
    // The entrants, the times, the event's kind and wind flag.
    const auto stored = [&] {
      return db_
          .QueryText(
              "SELECT GROUP_CONCAT([ナンバー]) || '/' || (SELECT COUNT(*) FROM"
              " [マスタ_トラック記録] WHERE [記録] IS NOT NULL) || '/' || (SELECT"
              " GROUP_CONCAT([種目種類] || '/' || [風計測]) FROM [マスタ_実施競技])"
              " FROM [マスタ_エントリー] WHERE [ナンバー] IS NOT NULL")
          .value_or("");
    };
    ASSERT_EQ(stored(), "101,102,103,104,105,106,107,108/8/0/1");
    ryvale::Prompter* previous = ryvale::SetPrompter(&boxes);
    Frm9010 w(db_);
    w.show();
    w.choose_file = [&] { return std::optional<fs::path>(dir_.path() / "in" / c.file); };
    QString question;
    ryvale::test::WhenAnyModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      question = box->text();
      QApplication::setActiveWindow(box);
      ryvale::test::Settle();
      ryvale::test::SendKey(QApplication::focusWidget(), c.key,
                            c.key == Qt::Key_Y ? QStringLiteral("y") : QString());
    });
    w.Timer1_Timer();
    ryvale::SetPrompter(previous);
    EXPECT_EQ(
        question.toStdString(),
        "すでにエントリーと記録（8件）が入力されていますが、エントリーを上書きし、記録を消去し"
        "ますか？\n一般男子 200m 決勝：エントリーと記録（8件）");
    EXPECT_EQ(w.ctlProgress1->lblMsg->text().toStdString(), c.panel);
    EXPECT_EQ(stored(), c.stored);
    EXPECT_TRUE(w.cmdCancel->isEnabled());
  }
  EXPECT_TRUE(checks_.shown.empty());
}

TEST_F(ImportDialogsTest, CsvDialogSaysNothingWasImportedWhenTheRunIsLeft) {
  Write("entry.csv", Sjis({"一般男子,男,100m,1,1,0,101,山田 太郎,,3,ABC高,,岡山,"}));
  db_.ExecScript(
      "CREATE TEMP TRIGGER fail BEFORE UPDATE OF [競技者名] ON [マスタ_エントリー]"
      " WHEN NEW.[競技者名] IS NOT NULL BEGIN SELECT RAISE(ABORT, 'injected'); END;");
  // Leave, and continue too: a run that met an error box keeps nothing.
  for (int answer : {2, 1}) {
    prompter_.error_box_answers = {answer};
    Frm9010 w(db_);
    w.choose_file = [&] { return std::optional<fs::path>(dir_.path() / "in" / "entry.csv"); };
    w.Timer1_Timer();
    EXPECT_EQ(Events(), 0) << answer;
    EXPECT_EQ(w.ctlProgress1->lblMsg->text(), "取込を中止しました。データは取り込まれていません。")
        << answer;
    EXPECT_TRUE(checks_.shown.empty()) << answer;
  }
}

// A file that gives nothing to take, and one that is no Shift-JIS text, are told in a plain
// message (no error box), the refused lines listed, and the panel says nothing was imported.
TEST_F(ImportDialogsTest, CsvDialogSaysWhenAFileGivesNothing) {
  const struct {
    const char* what;
    std::string bytes;
    const char* message;  // the start of the one message
    size_t checks;        // data-check boxes shown
  } cases[] = {
      {"empty", "", "取り込める行がありません。", 0},
      {"every line refused", Sjis({"一般男子,男,100m,100,1,0,101,山田,,,,,,"}),
       "取り込める行がありません。", 1},
      {"a byte order mark", "\xEF\xBB\xBF" + Sjis({"一般男子,男,100m,1,1,0,101,山田,,,,,,"}),
       "UTF-8で保存されたファイルです。", 0},
  };
  for (const auto& c : cases) {
    prompter_.messages.clear();
    checks_.shown.clear();
    Write("in.csv", c.bytes);
    Frm9010 w(db_);
    w.choose_file = [&] { return std::optional<fs::path>(dir_.path() / "in" / "in.csv"); };
    w.Timer1_Timer();
    EXPECT_EQ(Events(), 0) << c.what;
    EXPECT_EQ(w.ctlProgress1->lblMsg->text(), "取込を中止しました。データは取り込まれていません。")
        << c.what;
    ASSERT_EQ(prompter_.messages.size(), 1u) << c.what;
    EXPECT_EQ(prompter_.messages[0].text.rfind(c.message, 0), 0u) << prompter_.messages[0].text;
    EXPECT_EQ(checks_.shown.size(), c.checks) << c.what;
    EXPECT_TRUE(w.cmdCancel->isEnabled()) << c.what;
  }
}

TEST_F(ImportDialogsTest, CsvDialogRefusesAMissingFileAndCloses) {
  Frm9010 w(db_);
  w.choose_file = [&] { return std::optional<fs::path>(dir_.path() / "in" / "missing.csv"); };
  w.Timer1_Timer();
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text,
            "不正なファイル名が入力されました。\r\n恐れ入りますが、ファイル名を変更して再実行してく"
            "ださい。\r\n" +
                (dir_.path() / "in" / "missing.csv").string());
  EXPECT_EQ(w.result(), QDialog::Rejected);
  EXPECT_EQ(Events(), 0);
}

// The Special menu's imports from the main window: whether the dialog imported or was cancelled,
// the tree is built again with the branches open as before, and the view on screen is drawn
// again under its title, on the tab it showed.
class ImportCommandsTest : public ryvale::test::MeetWindowTest {
 protected:
  void SetUp() override {
    Database db = Prepare(2400);
    ryvale::test::AddHighSchoolMaster(db);
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
        " [タイム表示], [風計測], [使用マスタID]) VALUES (21, 1, '男子', '走幅跳', 2, 0, 1, 3)");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (21)");
    db.Execute(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名])"
        " VALUES (3, 101, '山田太郎')");
    db.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [記録])"
        " VALUES (21, 1, 101, '山田太郎', 712)");
  }
  // What a look at the window shows of the view and the tree.
  struct Seen {
    std::string title, node;
    int tab = -1, rows = 0, cols = 0;
    bool grid = false, r2_open = false, r5_open = false;
    bool operator==(const Seen&) const = default;
    friend void PrintTo(const Seen& s, std::ostream* os) {
      *os << s.title << " / " << s.node << " tab " << s.tab << " rows " << s.rows << " cols "
          << s.cols << " grid " << s.grid << " R2 " << s.r2_open << " R5 " << s.r5_open;
    }
  };
  static Seen Look(Frm0000& w) {
    auto& tree = *w.treExplorer;
    return {w.lblTitle->text().toStdString(),
            tree.SelectedKey(),
            w.tabRound->currentIndex(),
            w.Editor().vsgGrid(0).Rows(),
            w.Editor().vsgGrid(0).Cols(),
            w.fraGrid0->isVisible(),
            tree.Expanded("R2"),
            tree.Expanded("R5")};
  }
};

TEST_F(ImportCommandsTest, TheViewOnScreenIsDrawnAgainAfterTheDialog) {
  RecordedChecks checks;
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  w->treExplorer->SetExpanded("R2", false);
  w->treExplorer->Select("C5000021");
  Select(*w, "C5000021");
  w->tabRound->setCurrentIndex(1);
  ryvale::test::Settle();
  const Seen before = Look(*w);
  ASSERT_EQ(before.title, "フィールド･混成 : 男子 走幅跳");
  ASSERT_TRUE(before.grid);
  ASSERT_FALSE(before.r2_open);

  // Cancelled.
  ryvale::test::WhenModal<Frm9450>([](Frm9450& d) { d.reject(); });
  w->Commands().Item("mnuSpecialImportRikuren")->trigger();
  ryvale::test::Settle();
  EXPECT_EQ(Look(*w), before);

  // An entry file that brings a new event: it shows in the tree, the view stays.
  const fs::path csv = dir_.path() / "entry.csv";
  std::ofstream(csv, std::ios::binary)
      << Sjis({"一般男子,男,100m,1,1,0,101,山田 太郎,,3,ABC高,,岡山,"});
  bool chosen = false;
  std::function<void(QWidget*)> answer = [&](QWidget* modal) {
    if (auto* files = qobject_cast<QFileDialog*>(modal)) {
      chosen = true;
      files->setDirectory(QString::fromStdString(csv.parent_path().string()));
      if (auto* name = files->findChild<QLineEdit*>("fileNameEdit")) {
        name->setText(QString::fromStdString(csv.filename().string()));
      }
      QMetaObject::invokeMethod(files, "accept");
    } else if (auto* d = qobject_cast<Frm9010*>(modal); d && chosen && d->cmdCancel->isEnabled()) {
      d->cmdCancel->click();
      return;
    }
    QTimer::singleShot(10, [&] { ryvale::test::WhenAnyModal(answer); });
  };
  ryvale::test::WhenAnyModal(answer);
  w->Commands().Item("mnuSpecialImportData")->trigger();
  ryvale::test::Settle();
  EXPECT_EQ(Look(*w), before);
  const int64_t added =
      Database(file_).QueryInt("SELECT MAX([ID]) FROM [マスタ_実施競技]").value_or(0);
  for (const auto& m : prompter.messages) ADD_FAILURE() << m.text;
  ASSERT_GT(added, 21);
  EXPECT_TRUE(w->treExplorer->Exists(ryvale::explorer::ViewKey(2, added)));
  Shot(*w, "Frm0000_after_import.png");
}

TEST_F(ImportCommandsTest, TheEntryViewComesBackOnItsRound) {
  ryvale::test::ScriptedPrompter prompter;
  {
    Database db(file_);
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
        " [タイム表示], [使用マスタID], [組数0], [レーン数0], [ラウンド呼称0], [組数2],"
        " [レーン数2], [ラウンド呼称2]) VALUES (15, 2, '男子', '100m', 0, 1, 3, 2, 8, '予選',"
        " 1, 8, '決勝')");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (15)");
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 15, 0, 0, 2, 8));
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 15, 2, 0, 1, 8));
  }
  auto w = Open();
  Select(*w, "C2000015");
  ASSERT_GE(w->tabRound->count(), 2);
  w->tabRound->setCurrentIndex(1);
  ryvale::test::Settle();
  const std::string tab = w->tabRound->tabData(1).toString().toStdString();
  const int rows = w->Editor().vsgGrid(0).Rows();
  ryvale::test::WhenModal<Frm9450>([](Frm9450& d) { d.reject(); });
  w->Commands().Item("mnuSpecialImportRikuren")->trigger();
  ryvale::test::Settle();
  EXPECT_EQ(w->tabRound->currentIndex(), 1);
  EXPECT_EQ(w->Nav().CurrentNodeKey(), "C2000015");
  EXPECT_EQ(w->Editor().view.RoundTabKey, tab);
  EXPECT_EQ(w->Editor().vsgGrid(0).Rows(), rows);
  EXPECT_TRUE(w->tabRound->isVisible());
}

}  // namespace
