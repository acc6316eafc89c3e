// The ranking windows: the output dialog Frm9350 and the matching dialog Frm9380 over a small
// meet and ranking databases made by the Jet fixture writer, and the two hidden Special-menu
// commands of the main window.

#include "gui/exchange/ranking_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/cp932.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/selection_helpers.h"
#include "exchange/ranking_fixture.h"
#include "gui/core/progress_widget.h"
#include "gui/output/event_choice_dialog.h"
#include "gui/setup/about_dialog.h"
#include "gui/window_test_support.h"
#include "office/office_service.h"
#include "support/jet_writer.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;
using ryvale::test::Settle;
using ryvale::test::Shot;

QString U(const char* s) { return QString::fromUtf8(s); }

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class RankingDialogsTest : public ryvale::test::MeetDialogTest {
 protected:
  void SetUp() override {
    ryvale::SelectedEvents = {0};
    ryvale::test::SetProperty(db_, "競技会名", "県選手権");
    ryvale::test::SetProperty(db_, "競技場名", "県営陸上競技場");
    ryvale::test::SetProperty(db_, "期日1", "2024/05/03");
    ryvale::test::SetProperty(db_, "期日2", "2024/05/04");
    m100_ = ryvale::test::AddEvent(db_, 1, "一般男子", "100m", nullptr, 0, false, 0,
                                   {"予選", "05/03", "10:00"}, {}, {"決勝", "05/04"});
    db_.Execute(
        "UPDATE [マスタ_実施競技] SET [組数0] = 1, [レーン数0] = 8, [組数2] = 1, [レーン数2] = 8"
        " WHERE [ID] = ?",
        m100_);
    ryvale::test::AddRunner(
        db_, m100_, 0,
        {1, 1, 101, "山田 太郎", nullptr, "3", "第一高", "岡山", 1052, nullptr, 1, 1});
    ryvale::test::AddRunner(
        db_, m100_, 0,
        {1, 2, 102, "佐藤 次郎", nullptr, "2", "第二高", "岡山", 1075, nullptr, 2, 2});
  }
  void TearDown() override { ryvale::office::SetProgramsForTesting("", "", ""); }

  fs::path Ranking(const std::vector<ryvale::test::JetTable>& tables,
                   const char* name = "RANK.mdb") {
    const fs::path p = dir_.path() / name;
    ryvale::test::WriteJetFile(p, tables);
    return p;
  }

  std::vector<ryvale::test::JetTable> MatchingTables() {
    using ryvale::test::JetValue;
    return {ryvale::test::RankingEventTable({{"200m", 2}, {"100m", 1}}),
            ryvale::test::MarkTable("Tbl_記録",
                                    {{"100m", "一般", "山田太郎", JetValue(int64_t{1034})}}),
            ryvale::test::MarkTable("Tbl_記録_過去",
                                    {{"100m", "一般", "佐藤次郎", JetValue(int64_t{10234})}}),
            ryvale::test::SubstitutionTable({})};
  }

  int64_t m100_ = 0;
};

TEST_F(RankingDialogsTest, OutputDialogWritesTheFileBesideTheDatabaseAndOpensIt) {
  Frm9350 w(db_);
  EXPECT_EQ(w.windowTitle(), U("ランキングデータ出力"));
  EXPECT_EQ(w.txtKyogikai->text(), U("県選手権"));
  EXPECT_EQ(w.txtKyogijo->text(), U("県営陸上競技場"));
  ASSERT_EQ(w.cboDate->count(), 2);
  EXPECT_EQ(w.cboDate->itemText(1), U("05/04"));
  EXPECT_TRUE(w.cboDate->currentText().isEmpty());
  EXPECT_TRUE(w.cboDate->isEditable());
  EXPECT_EQ(w.cboCategory->count(), 5);
  EXPECT_EQ(w.cboCategory->currentText(), U("(自動)"));
  EXPECT_EQ(w.chkKoko->text(), U("4ケタナンバーは高校生"));
  EXPECT_FALSE(w.chkKoko->isChecked());
  EXPECT_FALSE(w.cmdOpen->isEnabled());
  EXPECT_TRUE(w.cmdOutput1->isDefault());
  EXPECT_EQ(w.cmdOutput1->text(), U("出力(&E)"));
  EXPECT_EQ(w.cmdCancel->text(), U("閉じる(&C)"));
  EXPECT_TRUE(w.ctlProgress1->lblMsg->text().isEmpty());
  w.show();
  Settle();
  Shot(w, "Frm9350_open.png");

  // Cancelled: nothing runs.
  std::vector<fs::path> proposed;
  std::optional<fs::path> answer;
  w.choose_file = [&](const fs::path& p) {
    proposed.push_back(p);
    return answer;
  };
  w.cmdOutput1->click();
  ASSERT_EQ(proposed.size(), 1u);
  EXPECT_EQ(proposed[0], dir_.path() / "RANK");
  EXPECT_FALSE(w.cmdOpen->isEnabled());
  EXPECT_TRUE(w.cmdOutput1->isEnabled());
  EXPECT_TRUE(w.cmdCancel->isEnabled());
  EXPECT_TRUE(w.ctlProgress1->lblMsg->text().isEmpty());

  answer =
      Ranking({ryvale::test::ImportTable({"種目", "ラウンド", "氏名1", "記録", "カテゴリー"})});
  w.cboDate->setEditText(U("05/03"));
  w.cboCategory->setEditText(U("一般"));
  w.cmdOutput1->click();
  const fs::path csv = dir_.path() / "RANK_インポート.csv";
  EXPECT_EQ(Bytes(csv), ryvale::cp932::Encode("種目,ラウンド,氏名1,記録,カテゴリー\r\n"
                                              "100m,予選,山田 太郎,1052,一般\r\n"
                                              "100m,予選,佐藤 次郎,1075,一般\r\n"));
  EXPECT_EQ(w.ctlProgress1->lblMsg->text(), U("データ出力が完了しました"));
  EXPECT_EQ(w.ctlProgress1->lblFileName->text().toStdString(), csv.string());
  EXPECT_EQ(w.ctlProgress1->ProgressBar1->value(), 100);
  EXPECT_TRUE(w.cmdOpen->isEnabled());
  Shot(w, "Frm9350_done.png");

  const fs::path opener = dir_.path() / "opener.sh";
  std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > \"" << (dir_.path() / "opened").string()
                        << "\"\n";
  fs::permissions(opener, fs::perms::owner_all);
  ryvale::office::SetProgramsForTesting("", "", opener.string());
  w.cmdOpen->click();
  EXPECT_EQ(Bytes(dir_.path() / "opened"), csv.string());
  EXPECT_TRUE(prompter_.messages.empty());

  // A file that is no database: told, no completion, nothing to open, the file of before kept.
  answer = dir_.path() / "RANK";
  w.cmdOutput1->click();
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, "ファイルが見つかりません");
  EXPECT_TRUE(w.ctlProgress1->lblMsg->text().isEmpty());
  EXPECT_FALSE(w.cmdOpen->isEnabled());
  EXPECT_NE(Bytes(csv).find(ryvale::cp932::Encode("山田 太郎")), std::string::npos);
}

// The open box proposes "RANK": taken as it stands, it is the RANK.mdb beside it, as the filter
// shows, not a file "RANK" that is not there.
TEST_F(RankingDialogsTest, TheOpenBoxesTakeABareNameAsADatabaseFile) {
  const fs::path database = Ranking({ryvale::test::ImportTable({"種目", "氏名1"}),
                                     ryvale::test::RankingEventTable({{"走幅跳", 1}})});
  Frm9350 output(db_);
  ryvale::test::WhenModal<QFileDialog>([](QFileDialog& d) {
    auto* name = d.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), U("RANK"));
    static_cast<QDialog&>(d).accept();
  });
  output.cmdOutput1->click();
  EXPECT_EQ(output.ctlProgress1->lblMsg->text(), U("データ出力が完了しました"));
  EXPECT_TRUE(fs::exists(dir_.path() / "RANK_インポート.csv"));
  EXPECT_TRUE(prompter_.messages.empty());

  Frm9380 matching(db_);
  matching.txtRankFile->setText(QString::fromStdString((dir_.path() / "none.mdb").string()));
  ryvale::test::WhenModal<QFileDialog>([](QFileDialog& d) {
    auto* name = d.findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(U("RANK"));
    static_cast<QDialog&>(d).accept();
  });
  matching.cmdSansho->click();
  EXPECT_EQ(matching.txtRankFile->text().toStdString(), database.string());
  ASSERT_EQ(matching.cboGetShumoku->count(), 1);
  EXPECT_EQ(matching.cboGetShumoku->itemText(0), U("走幅跳"));
}

// Enter on a focused button presses that button, as on any dialog: an operator who tabs to
// 閉じる and presses Enter closes the window instead of starting a run. From the other controls
// Enter presses the default button.
TEST_F(RankingDialogsTest, EnterPressesTheFocusedButton) {
  Ranking(MatchingTables());
  std::ofstream(dir_.path() / "QUARLE.ini", std::ios::binary)
      << "[Settings]\r\nDefFolder=" << dir_.path().string() << "\r\n";
  Frm9380 matching(db_);
  matching.pmlngEventID = static_cast<int32_t>(m100_);
  matching.show();
  Settle();
  matching.cboGetShumoku->setCurrentIndex(0);
  matching.cmdCancel->setFocus();
  ryvale::test::SendKey(matching.cmdCancel, Qt::Key_Return);
  Settle();
  EXPECT_FALSE(matching.isVisible());
  EXPECT_TRUE(prompter_.messages.empty());
  EXPECT_EQ(db_.QueryText("SELECT count([参考記録]) FROM [マスタ_エントリー]"), "0");

  int asked = 0;
  auto count = [&](const fs::path&) {
    ++asked;
    return std::optional<fs::path>();
  };
  Frm9350 output(db_);
  output.choose_file = count;
  output.show();
  Settle();
  output.cmdCancel->setFocus();
  ryvale::test::SendKey(output.cmdCancel, Qt::Key_Return);
  Settle();
  EXPECT_FALSE(output.isVisible());
  EXPECT_EQ(asked, 0);

  Frm9350 again(db_);
  again.choose_file = count;
  again.show();
  Settle();
  again.txtKyogikai->setFocus();
  ryvale::test::SendKey(again.txtKyogikai, Qt::Key_Return);
  Settle();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(again.isVisible());
}

TEST_F(RankingDialogsTest, OutputDialogChoosesItsEvents) {
  const int64_t jump = ryvale::test::AddEvent(db_, 2, "一般女子", "走幅跳", nullptr, 2, false, 0);
  Frm9350 w(db_);
  w.ctlProgress1->progress().SetMsg("前の出力");
  bool seen = false;
  ryvale::test::WhenModal<ryvale::gui::Frm3031>([&](ryvale::gui::Frm3031& d) {
    seen = true;
    EXPECT_EQ(d.lstUnselected->count(), 2);
    d.lstUnselected->setCurrentRow(1);
    d.cmdAdd->click();
    d.cmdOK->click();
  });
  w.cmdSelEvents->click();
  EXPECT_TRUE(seen);
  EXPECT_EQ(ryvale::SelectedEvents, (std::vector<int32_t>{static_cast<int32_t>(jump), 0}));
  EXPECT_TRUE(w.ctlProgress1->lblMsg->text().isEmpty());
}

TEST_F(RankingDialogsTest, MatchingDialogFillsTheRoundsReferenceMarks) {
  const fs::path database = Ranking(MatchingTables());
  std::ofstream(dir_.path() / "QUARLE.ini", std::ios::binary)
      << "[Settings]\r\nDefFolder=" << dir_.path().string() << "\r\n";
  Frm9380 w(db_);
  w.pmlngEventID = static_cast<int32_t>(m100_);
  w.pmlngRound = 0;
  EXPECT_EQ(w.windowTitle(), U("ランキング記録マッチング"));
  EXPECT_EQ(w.txtRankFile->text().toStdString(), database.string());
  ASSERT_EQ(w.cboGetShumoku->count(), 2);
  EXPECT_EQ(w.cboGetShumoku->itemText(0), U("100m"));
  EXPECT_EQ(w.cboGetShumoku->currentIndex(), -1);
  ASSERT_EQ(w.cboGetCategory->count(), 4);
  EXPECT_EQ(w.cboGetCategory->currentIndex(), -1);
  EXPECT_TRUE(w.cmdOK->isDefault());
  EXPECT_EQ(w.cmdOK->text(), U("実行(&E)"));
  w.show();
  Settle();
  ASSERT_EQ(w.cboShumoku->count(), 2);  // 100m 予選 and 決勝
  EXPECT_EQ(w.cboShumoku->currentText(), U("一般男子 100m 予選"));
  Shot(w, "Frm9380.png");

  // The round chosen in the list is the one filled; a later activation keeps it.
  w.cboShumoku->setCurrentIndex(1);
  EXPECT_EQ(w.pmlngRound, 2);
  w.hide();
  w.show();
  Settle();
  EXPECT_EQ(w.cboShumoku->currentIndex(), 1);
  w.cboShumoku->setCurrentIndex(0);
  EXPECT_EQ(w.pmlngRound, 0);

  w.cboGetShumoku->setCurrentIndex(0);
  w.cmdOK->click();
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, "処理が終了しました");
  EXPECT_EQ(db_.QueryText("SELECT group_concat([参考記録], '/') FROM (SELECT [参考記録] FROM"
                          " [マスタ_エントリー] WHERE [ラウンド] = 0 ORDER BY [レーン])"),
            "10.34/1:02.34");

  // 参照 fills the events of the chosen file; an unreadable one is told and nothing follows.
  const fs::path other = Ranking({ryvale::test::RankingEventTable({{"走幅跳", 1}})}, "other.mdb");
  w.choose_file = [&](const fs::path& start) {
    EXPECT_EQ(start, database);
    return std::optional<fs::path>(other);
  };
  w.cmdSansho->click();
  EXPECT_EQ(w.txtRankFile->text().toStdString(), other.string());
  ASSERT_EQ(w.cboGetShumoku->count(), 1);
  EXPECT_EQ(w.cboGetShumoku->itemText(0), U("走幅跳"));
  w.txtRankFile->setText(QString::fromStdString((dir_.path() / "none.mdb").string()));
  prompter_.messages.clear();
  w.cmdOK->click();
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, "ファイルが見つかりません");
}

// The Special menu's two commands, hidden until the about box's icon shows them.
class RankingMenuTest : public ryvale::test::MeetWindowTest {};

TEST_F(RankingMenuTest, TheHiddenCommandsOpenTheirDialogs) {
  {
    Database db = Prepare(3000);
    ryvale::test::AddEvent(db, 1, "一般男子", "100m", nullptr, 0, false, 0, {"予選"}, {}, {"決勝"});
    db.Execute(
        "UPDATE [マスタ_実施競技] SET [組数0] = 1, [レーン数0] = 8, [組数2] = 1,"
        " [レーン数2] = 8 WHERE [ID] = 1");
  }
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  QAction* output = w->Commands().Item("mnuSpecialRanking");
  QAction* matching = w->Commands().Item("mnuSpecialRankMatch");
  EXPECT_FALSE(output->isVisible());
  EXPECT_FALSE(matching->isVisible());
  EXPECT_EQ(output->actionGroup(), nullptr);
  EXPECT_EQ(matching->actionGroup(), nullptr);
  ryvale::gui::RevealHiddenSpecialItems(w->Commands());
  EXPECT_TRUE(output->isVisible());
  EXPECT_TRUE(matching->isVisible());
  EXPECT_TRUE(output->isEnabled());
  EXPECT_TRUE(matching->isEnabled());

  bool seen = false;
  ryvale::test::WhenModal<Frm9350>([&](Frm9350& d) {
    seen = true;
    EXPECT_EQ(d.parentWidget(), w.get());
    d.cmdCancel->click();
  });
  output->trigger();
  EXPECT_TRUE(seen);

  // From the entries of round 0 the dialog opens on that round.
  Select(*w, "C2000001");
  seen = false;
  ryvale::test::WhenModal<Frm9380>([&](Frm9380& d) {
    seen = true;
    EXPECT_EQ(d.pmlngEventID, 1);
    EXPECT_EQ(d.pmlngRound, 0);
    EXPECT_EQ(d.cboShumoku->currentText(), U("一般男子 100m 予選"));
    ryvale::test::SendKey(&d, Qt::Key_Escape);
  });
  matching->trigger();
  EXPECT_TRUE(seen);

  // The prefecture-meet list is refused.
  for (int i = 0; i < w->tabRound->count(); ++i) {
    if (w->tabRound->tabData(i).toString() == "K9") w->tabRound->setCurrentIndex(i);
  }
  Settle();
  ASSERT_EQ(w->tabRound->tabData(w->tabRound->currentIndex()).toString(), QString("K9"));
  matching->trigger();
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, "印刷できません");
  EXPECT_EQ(prompter.messages[0].icon, ryvale::MsgIcon::kCritical);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(prompter.error_boxes.empty());
}

}  // namespace
