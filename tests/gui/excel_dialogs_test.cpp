// The Excel output dialogs as the operator uses them: the list kinds and options of the result
// lists, the file dialog's default name and filter, completion texts and the open button only
// after something was written, a cancel, the folder choice, one read-back per opening, and the
// menu items of the main window that open them.

#include "gui/output/excel_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <fstream>

#include "core/globals.h"
#include "core/schema.h"
#include "core/selection_helpers.h"
#include "gui/app/main_window.h"
#include "gui/core/progress_widget.h"
#include "gui/output/event_choice_dialog.h"
#include "office/office_service.h"
#include "office/xlsx/workbook.h"
#include "output/excel/excel_templates.h"
#include "output/excel/field_input.h"
#include "ranking/result_checks.h"
#include "support/build_paths.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "window_test_support.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;
using ryvale::output::TargetRequest;

// The result checks answer without a window.
class QuietChecks : public ryvale::CheckDialogs {
 public:
  QuietChecks() { previous_ = ryvale::SetCheckDialogs(this); }
  ~QuietChecks() override { ryvale::SetCheckDialogs(previous_); }
  int16_t Warning(const std::string& messages) override {
    warnings.push_back(messages);
    return answer;
  }
  void DataCheck(const std::string& message, int32_t) override { checks.push_back(message); }
  int16_t answer = 0;
  std::vector<std::string> warnings, checks;

 private:
  ryvale::CheckDialogs* previous_ = nullptr;
};

class ExcelDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ryvale::excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
    ryvale::DefaultFolder = dir_.path();
    db_ = Database(dir_.path() / "meet.qrl", Database::Mode::kCreate);
    ryvale::schema::CreateTables(db_);
    ryvale::schema::FillTemplateRows(db_);
    db_.Execute("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] = '期日1'");
    db_.Execute(
        "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('期日1', '2025/04/12')");
  }
  void TearDown() override {
    ryvale::excel::SetTemplateFolderForTesting({});
    ryvale::DefaultFolder.clear();
  }
  int32_t Track(bool wind) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [種目種類], [タイム表示], "
        "[風計測],"
        " [組数0], [レーン数0], [ラウンド呼称0], [日付0], [開始時刻0]) VALUES (1, '一般男子', "
        "'100m', 0, 0,"
        " ?, 2, 8, '予選', '04/12', '10:00')",
        wind ? 1 : 0);
    const auto id = static_cast<int32_t>(db_.LastInsertId());
    db_.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー], "
        "[競技者名])"
        " VALUES (?, 0, 1, 1, 101, '山田 太郎')",
        id);
    db_.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [着順], [記録])"
        " VALUES (?, 0, 1, 1, 1, 1050)",
        id);
    return id;
  }
  // The file dialog answered with `answer`; the request kept.
  template <typename D>
  void Answer(D& d, std::optional<fs::path> answer) {
    d.choose_target = [this, answer](const TargetRequest& r) {
      asked_.push_back(r);
      return answer;
    };
  }

  ryvale::test::TempDir dir_;
  ryvale::test::WorkFolderScope work_{dir_.path()};
  Database db_;
  ryvale::test::ScriptedPrompter prompter_;
  QuietChecks checks_;
  std::vector<TargetRequest> asked_;
};

TEST_F(ExcelDialogsTest, ResultListKindsAndOptions) {
  ryvale::gui::Frm3030 d(db_);
  ryvale::test::Shot(d, "Frm3030.png");
  EXPECT_EQ(d.windowTitle().toStdString(), "記録一覧表出力");
  EXPECT_TRUE(d.optSelect[0]->isChecked());
  EXPECT_EQ(d.Kind(), "0");
  EXPECT_FALSE(d.chkJoui->isEnabled());
  EXPECT_FALSE(d.cmdOpen->isEnabled());
  d.optSelect[1]->click();
  EXPECT_TRUE(d.chkJoui->isEnabled());
  d.chkJoui->click();
  d.chkSepRound->click();
  d.optSelect[0]->click();
  EXPECT_FALSE(d.chkJoui->isChecked());
  EXPECT_FALSE(d.chkSepRound->isEnabled());
  d.optSelect[3]->click();
  EXPECT_TRUE(d.chkSepRound->isEnabled());
  EXPECT_FALSE(d.chkSepRound->isChecked());
  EXPECT_EQ(d.Kind(), "3");
}

TEST_F(ExcelDialogsTest, ResultListWritesTheWorkbookAndOffersToOpenIt) {
  Track(true);
  ryvale::gui::Frm3030 d(db_);
  Answer(d, dir_.path() / "一覧表");
  std::vector<fs::path> opened;
  d.open_path = [&](const fs::path& p) { opened.push_back(p); };
  d.cmdOutput1->click();
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].title, "一覧表データ出力");
  EXPECT_EQ(asked_[0].file_name, "一覧表250412");
  EXPECT_EQ(asked_[0].filter, "Microsoft Excelファイル(*.xlsx)|*.xlsx|すべてのファイル(*.*)|*.*");
  // A name without an extension gets ".xlsx".
  const fs::path written = dir_.path() / "一覧表.xlsx";
  ASSERT_TRUE(fs::exists(written));
  EXPECT_EQ(d.ctlProgress1->progress().Msg(), "一覧表出力が完了しました");
  EXPECT_TRUE(d.cmdOpen->isEnabled());
  EXPECT_TRUE(d.cmdOutput1->isEnabled());
  d.cmdOpen->click();
  EXPECT_EQ(opened, std::vector<fs::path>{written});
  ryvale::xlsx::Workbook wb = ryvale::xlsx::Workbook::Open(written);
  EXPECT_EQ(wb.sheet(0).Name(), "決勝");

  // A cancel afterwards: the open button goes, the text says so.
  Answer(d, std::nullopt);
  d.cmdOutput1->click();
  EXPECT_EQ(d.ctlProgress1->progress().Msg(), "処理を中断しました");
  EXPECT_EQ(d.ctlProgress1->progress().ProgressValue(), 0);
  EXPECT_FALSE(d.cmdOpen->isEnabled());
  EXPECT_TRUE(d.cmdOutput1->isEnabled());
  EXPECT_TRUE(d.cmdCancel->isEnabled());
}

// "ファイルを開く" shows the workbook in the desktop's spreadsheet program; one that cannot show it
// is told, with why and where the workbook is.
TEST_F(ExcelDialogsTest, AWorkbookTheDesktopCannotShowIsToldWithWhereItIs) {
  Track(true);
  ryvale::gui::Frm3030 d(db_);
  Answer(d, dir_.path() / "一覧表");
  d.cmdOutput1->click();
  const fs::path written = dir_.path() / "一覧表.xlsx";
  ASSERT_TRUE(fs::exists(written));
  const fs::path opener = dir_.path() / "opener";
  std::ofstream(opener) << "#!/bin/sh\necho 'no method available' >&2; exit 1\n";
  fs::permissions(opener, fs::perms::owner_all);
  ryvale::office::SetProgramsForTesting("", "", opener.string());
  d.cmdOpen->click();
  ryvale::office::SetProgramsForTesting("", "", "");
  ASSERT_EQ(prompter_.messages.size(), 1u);
  const std::string& told = prompter_.messages[0].text;
  EXPECT_EQ(told.rfind("ブックを表示できませんでした。\n", 0), 0u) << told;
  EXPECT_NE(told.find("ブックの場所: " + written.string()), std::string::npos) << told;
}

// Nothing to list: the operator is told, and neither the completion text nor the open button
// claims a workbook.
TEST_F(ExcelDialogsTest, NoCompletionTextWithoutAWorkbook) {
  ryvale::gui::Frm3030 d(db_);
  Answer(d, dir_.path() / "x.xlsx");
  d.cmdOutput1->click();
  ASSERT_FALSE(prompter_.messages.empty());
  EXPECT_EQ(prompter_.messages.back().text, "出力するデータがありませんでした。");
  EXPECT_NE(d.ctlProgress1->progress().Msg(), "一覧表出力が完了しました");
  EXPECT_FALSE(d.cmdOpen->isEnabled());
  EXPECT_FALSE(fs::exists(dir_.path() / "x.xlsx"));

  ryvale::gui::Frm3060 f(db_);
  Answer(f, dir_.path() / "f.xlsx");
  f.cmdOutput1->click();
  EXPECT_EQ(f.ctlProgress1->progress().Msg(), "");
  EXPECT_FALSE(f.cmdOpen->isEnabled());
}

// The result checks found something and the operator stopped: no file asked for.
TEST_F(ExcelDialogsTest, StoppedChecksAskForNoFile) {
  Track(true);
  db_.Execute("UPDATE [マスタ_トラック記録] SET [着順] = 2");  // a heat without its first place
  checks_.answer = 1;
  ryvale::gui::Frm3030 d(db_);
  Answer(d, dir_.path() / "x.xlsx");
  d.cmdOutput1->click();
  ASSERT_EQ(checks_.warnings.size(), 1u) << ryvale::CheckMessages << asked_.size();
  EXPECT_NE(checks_.warnings[0].find("●021"), std::string::npos);
  EXPECT_TRUE(asked_.empty());
  EXPECT_TRUE(d.cmdOutput1->isEnabled());
  EXPECT_TRUE(d.cmdCancel->isEnabled());
  EXPECT_FALSE(d.cmdOpen->isEnabled());
}

TEST_F(ExcelDialogsTest, DialogsOfTheToolMenuTheirTextsAndDefaultNames) {
  Track(true);
  const struct {
    std::unique_ptr<ryvale::gui::OutputDialog> dialog;
    const char* caption;
    const char* default_name;
    const char* png;
  } dialogs[] = {
      {std::make_unique<ryvale::gui::Frm3060>(db_), "フィールド記録用紙出力",
       "250412フィールド記録用紙", "Frm3060.png"},
      {std::make_unique<ryvale::gui::Frm3100>(db_), "リレーオーダー用紙出力", "250412オーダー用紙",
       "Frm3100.png"},
      {std::make_unique<ryvale::gui::Frm3120>(db_), "タイムテーブル原稿出力",
       "250412タイムテーブル", "Frm3120.png"},
      {std::make_unique<ryvale::gui::Frm3130>(db_), "トラック風速記録用紙出力",
       "250412トラック風速", "Frm3130.png"},
  };
  for (const auto& entry : dialogs) {
    ryvale::gui::OutputDialog& d = *entry.dialog;
    ryvale::test::Shot(d, entry.png);
    EXPECT_EQ(d.windowTitle().toStdString(), entry.caption);
    asked_.clear();
    Answer(d, std::nullopt);
    d.cmdOutput1->click();
    ASSERT_EQ(asked_.size(), 1u) << entry.caption;
    EXPECT_EQ(asked_[0].file_name, entry.default_name);
    EXPECT_EQ(asked_[0].folder, dir_.path());
  }
  // The track wind sheets: written, completed, open offered.
  ryvale::gui::Frm3130 w(db_);
  ASSERT_NE(w.lblMsg, nullptr);
  EXPECT_EQ(w.lblMsg->text().toStdString(), "トラック風速用紙を出力します。");
  Answer(w, dir_.path() / "wind.xlsx");
  w.cmdOutput1->click();
  EXPECT_TRUE(fs::exists(dir_.path() / "wind.xlsx"));
  EXPECT_EQ(w.ctlProgress1->progress().Msg(), "トラック風速記録用紙出力が完了しました");
  EXPECT_EQ(w.ctlProgress1->progress().ProgressValue(), 100);
  EXPECT_TRUE(w.cmdOpen->isEnabled());
}

// Every control lies inside its window and shows its whole caption: a button cut off at the
// window's bottom edge or a check box whose text ends half-way is what an operator trips on.
TEST_F(ExcelDialogsTest, EveryControlFitsItsWindowAndShowsItsWholeCaption) {
  std::unique_ptr<ryvale::gui::OutputDialog> dialogs[] = {
      std::make_unique<ryvale::gui::Frm3030>(db_), std::make_unique<ryvale::gui::Frm3060>(db_),
      std::make_unique<ryvale::gui::Frm3100>(db_), std::make_unique<ryvale::gui::Frm3120>(db_),
      std::make_unique<ryvale::gui::Frm3130>(db_), std::make_unique<ryvale::gui::Frm9290>(db_),
      std::make_unique<ryvale::gui::Frm9430>(db_),
  };
  for (const auto& d : dialogs) {
    const std::string name = d->objectName().toStdString();
    d->show();
    for (QWidget* w : d->findChildren<QWidget*>()) {
      if (!w->isVisible() || w->parentWidget() == nullptr) continue;
      const QRect box(w->mapTo(d.get(), QPoint(0, 0)), w->size());
      EXPECT_TRUE(d->rect().contains(box)) << name << " " << w->objectName().toStdString();
      // A check box or option needs its box and the text; a push button its text in its frame.
      auto* b = qobject_cast<QAbstractButton*>(w);
      if (b == nullptr) continue;
      const QString text = QString(b->text()).remove('&');
      const int needed = qobject_cast<QPushButton*>(b) != nullptr
                             ? b->fontMetrics().horizontalAdvance(text) + 8
                             : b->sizeHint().width();
      EXPECT_LE(needed, b->width()) << name << " " << text.toStdString();
    }
    d->hide();
  }
}

// The screen is brought up to date before the job holds the interface: what closing the file
// dialog left to repaint is done, not shown as a ghost of the file dialog until the job ends.
TEST_F(ExcelDialogsTest, PendingScreenWorkIsDoneBeforeTheJobRuns) {
  Track(true);
  ryvale::gui::Frm3130 w(db_);
  bool done = false;
  w.choose_target = [&](const TargetRequest&) -> std::optional<fs::path> {
    QTimer::singleShot(0, [&] { done = true; });
    return dir_.path() / "wind.xlsx";
  };
  w.cmdOutput1->click();
  EXPECT_TRUE(fs::exists(dir_.path() / "wind.xlsx"));
  EXPECT_TRUE(done);
}

// The folder of the field input workbooks: a cancelled choice ends silently; a folder whose path
// holds "ERR" is a folder like any other.
TEST_F(ExcelDialogsTest, FieldInputWorkbooksGoToTheChosenFolder) {
  db_.Execute(
      "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [種目種類], [タイム表示], "
      "[風計測])"
      " VALUES (1, '一般男子', '走幅跳', 2, 0, 1)");
  db_.Execute(
      "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [競技者名]) VALUES (1, 1, '山田 "
      "太郎')");
  ryvale::gui::Frm9290 d(db_);
  ryvale::test::Shot(d, "Frm9290.png");
  EXPECT_EQ(d.cmdOpen->text().toStdString(), "フォルダを開く(&O)");
  Answer(d, std::nullopt);
  d.cmdOutput1->click();
  EXPECT_EQ(asked_[0].kind, ryvale::output::TargetKind::kFolder);
  EXPECT_EQ(asked_[0].title, "出力先フォルダを指定してください。");
  EXPECT_EQ(d.ctlProgress1->progress().Msg(), "");
  EXPECT_FALSE(d.cmdOpen->isEnabled());
  const fs::path folder = dir_.path() / "ERRORS";
  fs::create_directory(folder);
  Answer(d, folder);
  d.cmdOutput1->click();
  EXPECT_TRUE(fs::exists(folder / "一般男子 走幅跳.xlsx"));
  EXPECT_EQ(d.ctlProgress1->progress().Msg(), "フィールド入力Excelシート出力が完了しました");
  EXPECT_TRUE(d.cmdOpen->isEnabled());
  EXPECT_EQ(d.Frame().LastPath(), folder);
}

// One read-back per opening, whatever came of it.
TEST_F(ExcelDialogsTest, ReadBackRunsOncePerOpening) {
  ryvale::gui::Frm9430 d(db_);
  ryvale::test::Shot(d, "Frm9430.png");
  EXPECT_EQ(d.cmdOutput1->text().toStdString(), "実行(&E)");
  EXPECT_FALSE(d.cmdOpen->isVisible());
  Answer(d, std::nullopt);
  d.cmdOutput1->click();
  EXPECT_EQ(asked_[0].kind, ryvale::output::TargetKind::kOpenFile);
  EXPECT_EQ(asked_[0].file_name, "");
  EXPECT_EQ(d.ctlProgress1->progress().Msg(), "処理を中断しました");
  EXPECT_FALSE(d.cmdOutput1->isEnabled());
  EXPECT_TRUE(d.cmdCancel->isEnabled());
  EXPECT_EQ(d.pmlngEventID, -1);
}

// "種目選択" opens the event selection; what it leaves in SelectedEvents is what is listed.
TEST_F(ExcelDialogsTest, EventChoiceNarrowsTheList) {
  Track(false);
  const int32_t second = Track(false);
  db_.Execute("UPDATE [マスタ_実施競技] SET [種目名] = '200m' WHERE [ID] = ?", second);
  ryvale::gui::Frm3030 d(db_);
  ryvale::test::WhenModal<ryvale::gui::Frm3031>([](ryvale::gui::Frm3031& c) {
    c.lstUnselected->setCurrentRow(1);
    c.lstUnselected->item(1)->setSelected(true);
    c.cmdAdd->click();
    c.cmdOK->click();
  });
  d.cmdSelEvents->click();
  EXPECT_EQ(ryvale::SelectedEvents, (std::vector<int32_t>{second, 0}));
  Answer(d, dir_.path() / "two.xlsx");
  d.cmdOutput1->click();
  ryvale::xlsx::Workbook wb = ryvale::xlsx::Workbook::Open(dir_.path() / "two.xlsx");
  EXPECT_FALSE(wb.sheet(0).Find("200m", true).empty());
  EXPECT_TRUE(wb.sheet(0).Find("100m", true).empty());
}

// ---- the main window
// -----------------------------------------------------------------------------

class ExcelCommandsTest : public ryvale::test::MeetWindowTest {};

TEST_F(ExcelCommandsTest, MenuItemsOpenTheDialogsAndTheReadBackShowsTheEvent) {
  ryvale::test::ScriptedPrompter prompter;
  QuietChecks checks;
  ryvale::excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
  Database db = Prepare(2400);
  db.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], [タイム表示],"
      " [風計測], [ラウンド呼称2]) VALUES (7, 1, '一般男子', '走幅跳', 2, 0, 1, '決勝')");
  db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (7)");
  db.Execute(
      "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [競技者名]) VALUES (7, 1, '山田 "
      "太郎')");
  auto w = Open();
  for (const char* item : {"mnuToolList", "mnuToolField", "mnuToolOrder", "mnuToolTimeTable",
                           "mnuToolTrackWind", "mnuSpecialFieldExcel", "mnuSpecialImpExcel"}) {
    EXPECT_TRUE(w->Commands().Item(item)->isEnabled()) << item;
  }
  ryvale::test::WhenModal<ryvale::gui::Frm3130>([](ryvale::gui::Frm3130& d) { d.reject(); });
  w->Commands().Item("mnuToolTrackWind")->trigger();

  // A workbook for the event, filled and read back through the menu.
  ryvale::ProgressPanel panel;
  const fs::path folder = dir_.path() / "input";
  fs::create_directory(folder);
  ASSERT_EQ(Frm9290::OutputField(ryvale::CompetitionDb, panel, folder, 7, 0, false), 1);
  const fs::path book = folder / "一般男子 走幅跳.xlsx";
  {
    ryvale::xlsx::Workbook wb = ryvale::xlsx::Workbook::Open(book);
    wb.sheet(wb.ActiveSheet()).SetNumber(5, 9, 7.12);
    wb.Save(book);
  }
  prompter.message_answers = {ryvale::MsgAnswer::kYes};
  ryvale::test::WhenModal<ryvale::gui::Frm9430>([book](ryvale::gui::Frm9430& d) {
    d.choose_target = [book](const TargetRequest&) { return std::optional<fs::path>(book); };
    d.cmdOutput1->click();
    d.accept();
  });
  w->Commands().Item("mnuSpecialImpExcel")->trigger();
  ryvale::test::Settle();
  EXPECT_EQ(w->treExplorer->SelectedKey(), "C5000007");
  EXPECT_EQ(w->Nav().CurrentNodeKey(), "C5000007");
  EXPECT_EQ(db.QueryInt("SELECT [記録] FROM [マスタ_フィールド] WHERE [種目ID] = 7"), 712);
  ryvale::excel::SetTemplateFolderForTesting({});
}

}  // namespace
