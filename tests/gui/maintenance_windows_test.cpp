// The maintenance windows: Frm4040 with its list, Frm9100, Frm4020 by keyboard, and the main
// window handing Jet files and damaged files to them.

#include "gui/maintenance/maintenance_windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <fstream>

#include "app/competition_file.h"
#include "app/program_open.h"
#include "core/entry_slots.h"
#include "gui/app/main_window.h"
#include "gui/core/progress_widget.h"
#include "gui/output/event_choice_dialog.h"
#include "gui/window_test_support.h"
#include "maintenance/file_hand_offs.h"
#include "support/hot_journal.h"
#include "support/old_meet.h"
#include "support/old_system_meet.h"
#include "support/scripted_prompter.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

// Gives the file dialog that comes up the path `path`.
void AnswerFileDialog(const fs::path& path) {
  WhenModal<QFileDialog>([path](QFileDialog& d) {
    auto* name = d.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(path.string()));
    static_cast<QDialog&>(d).accept();
  });
}

// Presses 閉じる of the rebuild window once its job has ended (the job paints while it works, so
// the looks go on during it: two minutes of them, for a busy machine); `said`, when given,
// receives the window's last message. With `asked`, a target box that comes up is cancelled and
// noted there.
void CloseRebuildWhenDone(std::string* said = nullptr, bool* asked = nullptr, int tries = 12000) {
  QTimer::singleShot(10, [said, asked, tries] {
    auto* w = dynamic_cast<gui::Frm4040*>(QApplication::activeModalWidget());
    if (w && w->cmdCancel->isEnabled() && w->Progress().Msg() != ProgressPanel::kInitialMsg) {
      if (said) *said = w->Progress().Msg();
      SendKey(w->cmdCancel, Qt::Key_Space);
      return;
    }
    if (auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); box && asked) {
      *asked = true;
      box->reject();
    }
    if (tries > 0) {
      CloseRebuildWhenDone(said, asked, tries - 1);
    } else {
      ADD_FAILURE() << "the rebuild window did not end";
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->done(0);
    }
  });
}

class MaintenanceWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(meets_);
    fs::create_directories(dir_.path() / "work");
    fs::create_directories(program_);
    schema::CreateTemplateFile(program_ / "Shell.qrl");
  }
  void TearDown() override { app::DBDisConnect(); }

  TempDir dir_;
  fs::path meets_ = dir_.path() / "meets";
  fs::path program_ = dir_.path() / "prog";
};

TEST_F(MaintenanceWindowsTest, TheRebuildWindowListsItsRepairsAndClosesOnlyOnceDone) {
  WorkFolderScope scope(dir_.path() / "work");
  ScriptedPrompter prompter;
  const fs::path source = meets_ / "meet.qrl";
  WriteSqliteTables(source, OldMeetTables());
  std::vector<std::string> opened;
  maintenance::RebuildSetup setup;
  setup.source = source;
  setup.program_folder = program_;
  setup.open_result = [&](const std::string& p) { opened.push_back(p); };
  gui::Frm4040 w(nullptr, setup);
  w.pstrFileName = (meets_ / "再構築-meet.qrl").string();
  w.show();
  Settle();
  EXPECT_FALSE(w.txtMsg->isEnabled());
  w.Timer1_Timer();
  Settle();
  const QStringList lines = w.txtMsg->toPlainText().split('\n');
  ASSERT_EQ(lines.size(), 8);
  EXPECT_EQ(lines[4], QString::fromUtf8("エントリーデータ破損 一般男子100m予選2組5レーン"));
  EXPECT_EQ(lines[7], QString::fromUtf8("フィールドデータ破損 一般女子走幅跳決勝試技順3"));
  EXPECT_TRUE(w.txtMsg->isEnabled());
  EXPECT_TRUE(w.cmdCancel->isEnabled());
  EXPECT_EQ(w.ctlProgress1->lblMsg->text(), QString::fromUtf8("完了しました"));
  EXPECT_EQ(w.ctlProgress1->ProgressBar1->value(), 100);
  EXPECT_EQ(opened, std::vector<std::string>{(meets_ / "再構築-meet.qrl").string()});
  // Long lines wrap: nothing of them lies beyond the right edge; the rest is a scroll away.
  EXPECT_EQ(w.txtMsg->horizontalScrollBar()->maximum(), 0);
  EXPECT_GT(w.txtMsg->verticalScrollBar()->maximum(), 0);
  Shot(w, "frm4040.png");
  // The list is reached by the keyboard and scrolled by it.
  w.cmdCancel->setFocus();
  SendKey(&w, Qt::Key_Backtab);
  ASSERT_TRUE(w.txtMsg->hasFocus());
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
  QApplication::sendEvent(w.txtMsg, &end);
  EXPECT_EQ(w.txtMsg->verticalScrollBar()->value(), w.txtMsg->verticalScrollBar()->maximum());
  EXPECT_GT(w.txtMsg->verticalScrollBar()->value(), 0);
  w.cmdCancel->setFocus();
  // Enter presses 閉じる.
  SendKey(&w, Qt::Key_Return);
  Settle();
  EXPECT_FALSE(w.isVisible());
}

TEST_F(MaintenanceWindowsTest, TheConversionWindowConvertsIntoTheChosenFileAndCloses) {
  WorkFolderScope scope(dir_.path() / "work");
  ScriptedPrompter prompter;  // the rows left out are told
  const fs::path old = meets_ / "old.mdb";
  WriteJetFile(old, OldSystemTables(true));
  AnswerFileDialog(meets_ / "変換-old.qrl");
  const std::string written = gui::RunConversionWindow(nullptr, program_, old.string());
  EXPECT_EQ(written, (meets_ / "変換-old.qrl").string());
  ASSERT_EQ(prompter.messages.size(), 1u);
  Database db(written, Database::Mode::kReadOnly);
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]"), 3);
}

TEST_F(MaintenanceWindowsTest, TheBulkClearByKeyboard) {
  WorkFolderScope scope(dir_.path() / "work");
  const fs::path file = meets_ / "meet.qrl";
  fs::copy_file(program_ / "Shell.qrl", file);
  Database db(file);
  for (int id : {12, 30}) {
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], [組数0],"
        " [レーン数0], [組数1], [レーン数1], [組数2], [レーン数2]) VALUES (?, ?, '一般男子', ?,"
        " 0, 1, 8, 0, 0, 0, 0)",
        id, id, id == 12 ? "100m" : "200m");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
    Mod0120::Entry_Add0(db, id, 0, 0, 1, 8);
  }
  int redraws = 0;
  std::vector<int32_t> offered;
  gui::Frm4020 w(
      nullptr, db,
      [&](QWidget* owner, const std::vector<int32_t>& selected) {
        offered = selected;
        return gui::ChooseEvents(owner, db, selected);
      },
      [&] { ++redraws; });
  w.show();
  w.activateWindow();
  Settle();
  Shot(w, "frm4020.png");

  // 種目ごと削除 disables the three options under it.
  w.chkDelete->setFocus();
  SendKey(w.chkDelete, Qt::Key_Space);
  EXPECT_TRUE(w.chkDelete->isChecked());
  EXPECT_FALSE(w.chkEntry->isEnabled());
  EXPECT_FALSE(w.chkFlag->isEnabled());

  {
    ScriptedPrompter prompter;
    SendKey(&w, Qt::Key_Return);  // 実行 is the default button: no event chosen yet
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, maintenance::kMsgChooseEvents);
    EXPECT_EQ(prompter.messages[0].title, maintenance::kBulkClearTitle);
  }

  // The event choice: the first event moved to the chosen ones, then Enter.
  WhenModal<gui::Frm3031>([](gui::Frm3031& d) {
    ASSERT_EQ(d.lstUnselected->count(), 2);
    EXPECT_EQ(d.lstUnselected->item(0)->text(), QString::fromUtf8("一般男子 100m"));
    Shot(d, "event_choice.png");
    d.lstUnselected->setCurrentRow(0);
    d.cmdAdd->click();
    EXPECT_EQ(d.lstSelected->count(), 1);
    SendKey(&d, Qt::Key_Return);
  });
  SendKey(w.cmdSelEvents, Qt::Key_Space);
  EXPECT_EQ(offered, std::vector<int32_t>{0});  // every opening starts without events
  EXPECT_EQ(w.SelectedEvents, (std::vector<int32_t>{12, 0}));

  {
    ScriptedPrompter prompter;
    SendKey(w.cmdOK, Qt::Key_Space);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, maintenance::kMsgBulkClearDone);
  }
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]"), 1);
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [種目ID] = 12"), 0);
  // The choice stays for another run; Escape closes.
  EXPECT_EQ(w.SelectedEvents, (std::vector<int32_t>{12, 0}));
  SendKey(&w, Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(w.isVisible());
}

class HandOffTest : public MeetWindowTest {};

TEST_F(HandOffTest, JetFilesAndDamagedFilesReachTheMaintenanceWindows) {
  Prepare(3600);
  const fs::path meets_ = dir_.path() / "meets";
  fs::create_directories(meets_);
  const fs::path old_system = meets_ / "旧大会.mdb";
  WriteJetFile(old_system, OldSystemTables(false));
  const fs::path windows_program = meets_ / "県大会.mdb";
  WriteJetFile(windows_program, OldMeetTables());
  const fs::path damaged = meets_ / "壊れた大会.qrl";
  WriteSqliteTables(damaged, OldMeetTables("2010/01/01"));
  {
    std::fstream f(damaged, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(3 * 4096);
    const std::string junk(4096, '\xA5');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  const std::string damaged_before = [&] {
    std::ifstream in(damaged, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  auto w = Open();
  ASSERT_TRUE(CompetitionDb.IsOpen());

  // The old system: the question, Frm9100, and the converted file opens.
  {
    ScriptedPrompter prompter;
    prompter.message_answers = {MsgAnswer::kYes, MsgAnswer::kOk};
    AnswerFileDialog(meets_ / "変換-旧大会.qrl");
    // The hand-off opens the converted file itself.
    EXPECT_FALSE(w->Logic().FileOpen(old_system.string()));
    ASSERT_GE(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, maintenance::kMsgOldSystem);
    EXPECT_EQ(CompetitionDbPath, meets_ / "変換-旧大会.qrl");
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("旧県大会 - Ryvale"));
  }
  // A Jet competition file: the question, Frm4040 on it, the rebuilt file opens.
  {
    ScriptedPrompter prompter;
    prompter.message_answers = {MsgAnswer::kYes};
    AnswerFileDialog(meets_ / "再構築-県大会.qrl");
    CloseRebuildWhenDone();
    EXPECT_FALSE(w->Logic().FileOpen(windows_program.string()));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, maintenance::kMsgJetCompetitionFile);
    EXPECT_EQ(CompetitionDbPath, meets_ / "再構築-県大会.qrl");
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("県選手権 - Ryvale"));
  }
  // A damaged competition: the repair question, then what can be read into a new file.
  {
    ScriptedPrompter prompter;
    prompter.message_answers = {MsgAnswer::kYes};
    AnswerFileDialog(meets_ / "再構築-壊れた大会.qrl");
    CloseRebuildWhenDone();
    EXPECT_FALSE(w->Logic().FileOpen(damaged.string()));
    ASSERT_GE(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, maintenance::kMsgRepairQuestion);
    EXPECT_EQ(CompetitionDbPath, meets_ / "再構築-壊れた大会.qrl");
    Database rebuilt(CompetitionDbPath, Database::Mode::kReadOnly);
    EXPECT_EQ(rebuilt.QueryText("PRAGMA integrity_check"), "ok");
    std::ifstream in(damaged, std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == damaged_before);
  }
  // A competition lacking one of its tables is damaged too: the same question before anything is
  // drawn, and the rebuilt file holds the table, empty.
  {
    const fs::path lacking = meets_ / "欠けた大会.qrl";
    schema::CreateTemplateFile(lacking);
    Database(lacking).ExecScript("DROP TABLE [マスタ_大会記録本体]");
    ScriptedPrompter prompter;
    prompter.message_answers = {MsgAnswer::kYes};
    AnswerFileDialog(meets_ / "再構築-欠けた大会.qrl");
    CloseRebuildWhenDone();
    EXPECT_FALSE(w->Logic().FileOpen(lacking.string()));
    ASSERT_GE(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, maintenance::kMsgRepairQuestion);
    EXPECT_TRUE(prompter.error_boxes.empty());
    EXPECT_EQ(CompetitionDbPath, meets_ / "再構築-欠けた大会.qrl");
    EXPECT_TRUE(CompetitionDb.TableExists("マスタ_大会記録本体"));
    EXPECT_EQ(CompetitionDb.QueryInt("SELECT COUNT(*) FROM [マスタ_大会記録本体]"), 0);
  }
  w->close();
}

// Another, larger meet's killed writer left its journal, and it is copied beside the meet the
// program has open. データベース再構築 from the Tool menu meets it through the open's judgement
// before it asks for a target: it refuses, naming the journal, and writes nothing, so the meet and
// the journal stay byte for byte, every competitor kept.
TEST_F(HandOffTest, TheMenuRebuildJudgesAJournalPutBesideTheOpenMeet) {
  Prepare(3600);
  const fs::path meets = dir_.path() / "meets";
  fs::create_directories(meets);
  const fs::path meet = meets / "meet.qrl";
  MeetOf2000(meet);
  const fs::path other = dir_.path() / "other.qrl";
  MeetOf2000(other, "市民大会");
  Database(other).ExecScript(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000)"
      " INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名])"
      " SELECT 1, 2000 + i, '選手' || (2000 + i) FROM n");
  ASSERT_TRUE(LeaveHotJournal(other, "UPDATE [マスタ_競技者詳細] SET [競技者名] = '書きかけ'"));
  auto w = OpenExpanded(env_, meet);
  ASSERT_TRUE(CompetitionDb.IsOpen());
  fs::copy_file(other.string() + "-journal", meet.string() + "-journal");
  const auto before = FolderBytes(meets);

  ScriptedPrompter prompter;
  std::string said;
  bool asked = false;
  CloseRebuildWhenDone(&said, &asked);
  w->Commands().Item("mnuToolDBChange")->trigger();
  Settle();
  EXPECT_FALSE(asked) << "a target was asked for";
  EXPECT_EQ(said, maintenance::kMsgRebuildStopped);
  EXPECT_EQ(prompter.messages.size(), 1u);
  const std::string told = prompter.messages.empty() ? "" : prompter.messages[0].text;
  EXPECT_EQ(told.rfind(maintenance::kMsgSourceUnreadable, 0), 0u) << told;
  EXPECT_NE(told.find("「meet.qrl-journal」"), std::string::npos) << told;
  EXPECT_TRUE(prompter.error_boxes.empty());
  EXPECT_TRUE(FolderBytes(meets) == before) << "the rebuild wrote beside its source";
  const Competitors kept = CompetitorsOf(before.at("meet.qrl"));
  EXPECT_EQ(kept.rows, 2000);
  EXPECT_EQ(kept.integrity, "ok");
  fs::remove(meet.string() + "-journal");
  w->close();
}

}  // namespace
}  // namespace ryvale::test
