// The dialogs of the text listings and CSV exports: their controls as they open, the file each
// writes with the name it proposes, what cancelling and failing leave, and each rendered.

#include "gui/output/text_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <fstream>

#include "core/error_handling.h"
#include "gui/core/progress_widget.h"
#include "gui/output/affiliation_dialog.h"
#include "gui/output/output_common.h"
#include "gui/window_test_support.h"
#include "output/entry_confirmation_doc.h"
#include "output/text_export_fixture.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

QString Q(const char* s) { return QString::fromUtf8(s); }

// Lets the event loop run until `done` holds (a bound only a hang reaches, at any load).
template <typename F>
void Until(F done) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < 120000) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
}

// The save box answered from the test: what it was asked, and the answer.
struct Asker {
  std::vector<std::string> titles, presets;
  std::vector<std::string> filters;
  std::optional<std::string> answer;
  gui::TextFileAsker Fn() {
    return
        [this](QWidget*, const std::string& title, const char* filter, const std::string& preset) {
          titles.push_back(title);
          filters.push_back(filter);
          presets.push_back(preset);
          return answer;
        };
  }
};

class TextDialogs : public TextExportTest {
 protected:
  void SetUp() override {
    TextExportTest::SetUp();
    saved_default_ = DefaultFolder;
    DefaultFolder = dir_.path();
    BuildMeet();
  }
  void TearDown() override {
    DefaultFolder = saved_default_;
    TextExportTest::TearDown();
  }
  // The lines of a written file.
  static size_t Lines(const std::string& file) {
    return static_cast<size_t>(OutputTest::Count(ReadBytes(file), "\r\n"));
  }

  fs::path saved_default_;
  Asker ask_;
};

TEST_F(TextDialogs, NewspaperTextAsksAtOnceWritesOnceAndOffersTheFile) {
  gui::Frm9020 d(db_);
  EXPECT_EQ(d.windowTitle(), Q("Ardena新聞市民スポーツ欄用結果出力(テキスト)"));
  EXPECT_TRUE(d.cmdCancel->isDefault());
  EXPECT_FALSE(d.cmdOpen->isEnabled());
  EXPECT_EQ(d.ctlProgress1->lblMsg->text(), Q("保存しています"));
  ask_.answer = (dir_.path() / "paper.txt").string();
  d.choose_file = ask_.Fn();
  d.show();
  Until([&] { return !ask_.presets.empty(); });
  ASSERT_EQ(ask_.presets.size(), 1u);
  EXPECT_EQ(ask_.titles[0], "新聞社送信用データ出力");
  EXPECT_EQ(ask_.presets[0], "250412新聞社送信用");
  EXPECT_EQ(std::string(ask_.filters[0]),
            "テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*");
  EXPECT_TRUE(fs::exists(*ask_.answer));
  EXPECT_EQ(d.ctlProgress1->lblMsg->text(), Q("保存しました"));
  EXPECT_EQ(d.ctlProgress1->lblFileName->text().toStdString(), *ask_.answer);
  EXPECT_TRUE(d.cmdOpen->isEnabled());
  EXPECT_TRUE(d.cmdCancel->isEnabled());
  EXPECT_EQ(d.LastOutputFile, *ask_.answer);
  Shot(d, "Frm9020.png");
  // It runs once.
  d.Timer1_Timer();
  EXPECT_EQ(ask_.presets.size(), 1u);
}

TEST_F(TextDialogs, NewspaperTextClosesOnACancelAndSaysWhenThereIsNothing) {
  {
    gui::Frm9020 d(db_);
    d.choose_file = ask_.Fn();
    d.show();
    Until([&] { return !d.isVisible(); });
    EXPECT_EQ(ask_.presets.size(), 1u);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(d.isVisible());
  }
  db_.ExecScript("DELETE FROM [マスタ_実施競技];");
  gui::Frm9020 d(db_);
  ask_.answer = (dir_.path() / "paper.txt").string();
  d.choose_file = ask_.Fn();
  d.show();
  Until([&] { return d.cmdCancel->isEnabled() && ask_.presets.size() == 2; });
  EXPECT_EQ(d.ctlProgress1->lblMsg->text(), Q("出力するデータがありませんでした。"));
  EXPECT_FALSE(d.cmdOpen->isEnabled());
  EXPECT_FALSE(fs::exists(*ask_.answer));
}

TEST_F(TextDialogs, CsvExportOpensOnTheResultsAndWritesTheChosenKind) {
  gui::Frm9170 d(db_);
  EXPECT_EQ(d.windowTitle(), Q("ＣＳＶデータエクスポート"));
  EXPECT_EQ(d.Frame2->title(), Q("出力するデータ"));
  EXPECT_TRUE(d.optSelect0->isChecked());
  EXPECT_EQ(d.Tag, "0");
  for (QCheckBox* b : {d.chkSogo, d.chkKen, d.chkAdjust, d.chkKikaku}) {
    EXPECT_TRUE(b->isEnabled());
    EXPECT_FALSE(b->isChecked());
  }
  EXPECT_FALSE(d.cmdOpen->isEnabled());
  EXPECT_TRUE(d.cmdOutput1->isDefault());
  EXPECT_EQ(SelectedEvents, (std::vector<int32_t>{0}));
  Shot(d, "Frm9170.png");

  d.choose_file = ask_.Fn();
  ask_.answer = (dir_.path() / "results.csv").string();
  d.chkKikaku->setChecked(true);
  d.cmdOutput1->click();
  ASSERT_EQ(ask_.presets.size(), 1u);
  EXPECT_EQ(ask_.presets[0], "250412CSVファイル");
  EXPECT_EQ(ask_.titles[0], "ＣＳＶデータエクスポート");
  EXPECT_NE(ReadBytes(*ask_.answer).find(cp932::Encode(",砲丸投(5.000kg),決勝,")),
            std::string::npos);
  EXPECT_EQ(d.ctlProgress1->lblMsg->text(), Q("データ出力が完了しました"));
  EXPECT_EQ(d.ctlProgress1->ProgressBar1->value(), 100);
  EXPECT_TRUE(d.cmdOpen->isEnabled());

  // The start lists: the result options off, the 規格 choice still offered.
  d.chkSogo->setChecked(true);
  d.optSelect1->click();
  EXPECT_EQ(d.Tag, "1");
  EXPECT_FALSE(d.chkSogo->isEnabled());
  EXPECT_TRUE(d.chkSogo->isChecked());
  EXPECT_FALSE(d.chkKen->isEnabled());
  EXPECT_FALSE(d.chkAdjust->isEnabled());
  EXPECT_TRUE(d.chkKikaku->isEnabled());
  EXPECT_EQ(d.ctlProgress1->lblMsg->text(), "");
  ask_.answer = (dir_.path() / "start.csv").string();
  d.cmdOutput1->click();
  EXPECT_EQ(cp932::Decode(ReadBytes(*ask_.answer)).rfind("中学男子,男,100m,1,1,0,101,", 0), 0u);

  // A cancel leaves nothing to open; a target that cannot be made is told and not offered.
  ask_.answer.reset();
  d.cmdOutput1->click();
  EXPECT_FALSE(d.cmdOpen->isEnabled());
  EXPECT_TRUE(d.cmdOutput1->isEnabled());
  EXPECT_TRUE(d.cmdCancel->isEnabled());
  ask_.answer = "/sys/ryvale.csv";
  d.cmdOutput1->click();
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, Mod0070::TargetFailureText("/sys/ryvale.csv", EACCES));
  EXPECT_EQ(d.ctlProgress1->lblMsg->text(), Q("処理を中断しました"));
  EXPECT_FALSE(d.cmdOpen->isEnabled());
  EXPECT_EQ(d.LastOutputFile, (dir_.path() / "start.csv").string());

  // The event choice, then only the chosen event.
  d.select_events = [&] { SelectedEvents = {road, 0}; };
  d.cmdSelEvents->click();
  ask_.answer = (dir_.path() / "road.csv").string();
  d.cmdOutput1->click();
  EXPECT_EQ(Lines(*ask_.answer), 3u);
}

TEST_F(TextDialogs, RoadRelayExportStartsOnTheEventRoundOfTheView) {
  {
    gui::Frm9440 d(db_);
    d.pmlngEventID = road;
    d.pmlngRound = 2;
    d.show();
    Settle();
    EXPECT_EQ(d.windowTitle(), Q("駅伝データエクスポート"));
    EXPECT_EQ(d.cboShumoku->currentText(), Q("一般男子 10km 決勝"));
    EXPECT_FALSE(d.cmdOpen->isEnabled());
    Shot(d, "Frm9440.png");
    d.choose_file = ask_.Fn();
    ask_.answer = (dir_.path() / "ekiden.txt").string();
    d.cmdOutput1->click();
    EXPECT_EQ(ask_.presets.back(), "一般男子 10km 決勝");
    EXPECT_EQ(ReadBytes(*ask_.answer),
              "000100570000301200003012\r\n0002123450001051200010512\r\n0088\r\n");
    EXPECT_EQ(d.ctlProgress1->lblMsg->text(), Q("データ出力が完了しました"));
    EXPECT_TRUE(d.cmdOpen->isEnabled());
    // Another item of the combo is another event and round.
    d.cboShumoku->setCurrentIndex(0);
    EXPECT_EQ(d.pmlngEventID, m100);
    EXPECT_EQ(d.pmlngRound, 0);
  }
  // The entry pool of the view matches no item: nothing chosen, no name proposed, the inputs
  // kept; the file is written empty.
  gui::Frm9440 d(db_);
  d.pmlngEventID = m100;
  d.pmlngRound = 9;
  d.show();
  Settle();
  EXPECT_EQ(d.cboShumoku->currentIndex(), -1);
  d.choose_file = ask_.Fn();
  ask_.answer = (dir_.path() / "pool.txt").string();
  d.cmdOutput1->click();
  EXPECT_EQ(ask_.presets.back(), "");
  EXPECT_EQ(d.pmlngRound, 9);
  EXPECT_EQ(ReadBytes(*ask_.answer), "");
}

TEST_F(TextDialogs, RecordPageTakesPlacesOneTo999) {
  gui::Frm9280 d(db_);
  EXPECT_EQ(d.windowTitle(), Q("記録ページ用データ出力"));
  EXPECT_EQ(d.Frame3->title(), Q("オプション"));
  EXPECT_EQ(d.txtJun->text(), "6");
  EXPECT_EQ(d.txtJun->maxLength(), 3);
  Shot(d, "Frm9280.png");
  d.choose_file = ask_.Fn();
  ask_.answer = (dir_.path() / "kiroku.txt").string();
  for (const char* refused : {"0", "", "abc"}) {
    d.txtJun->setText(refused);
    d.cmdOutput1->click();
  }
  EXPECT_TRUE(ask_.presets.empty());
  EXPECT_EQ(prompter_.messages.size(), 3u);
  d.txtJun->setText("1");
  d.cmdOutput1->click();
  ASSERT_EQ(ask_.presets.size(), 1u);
  EXPECT_EQ(ask_.presets[0], "250412記録データ");
  EXPECT_EQ(Lines(*ask_.answer), 21u);
  EXPECT_EQ(d.ctlProgress1->lblMsg->text(), Q("データ出力が完了しました"));
  EXPECT_TRUE(d.cmdOpen->isEnabled());
  // A cancel clears the panel and leaves nothing to open.
  ask_.answer.reset();
  d.cmdOutput1->click();
  EXPECT_EQ(d.ctlProgress1->lblMsg->text(), "");
  EXPECT_FALSE(d.cmdOpen->isEnabled());
}

class RecordingCheckList : public output::AffiliationWriters {
 public:
  output::WriterOutcome Frm9470(const output::AffiliationParams&) override { return {}; }
  output::WriterOutcome Frm6110(const output::AffiliationParams&) override { return {}; }
  output::WriterOutcome Frm9330(const output::AffiliationParams& p) override {
    calls.push_back(p);
    output::WriterOutcome o;
    o.written = true;
    o.file = p.pmstrFileName;
    if (p.pmOwnerProgress) p.pmOwnerProgress->SetMsg("処理が終了しました");
    return o;
  }
  bool OldFormBuilt() const override { return true; }
  std::vector<output::AffiliationParams> calls;
};

TEST_F(TextDialogs, EntryConfirmationListOfTheAffiliationTypedOrPicked) {
  // The converter probe answers as LibreOffice would.
  const fs::path soffice = dir_.path() / "soffice";
  std::ofstream(soffice) << "#!/bin/sh\necho 'LibreOffice 7.4.7.2 40(Build:2)'\n";
  fs::permissions(soffice, fs::perms::owner_all);
  probes::SetSofficeForTesting(soffice.string());
  RecordingCheckList writers;
  gui::Frm9320 d(db_, nullptr, &writers);
  EXPECT_EQ(d.windowTitle(), Q("エントリー確認表出力"));
  EXPECT_EQ(d.cboTeam->currentText(), "");
  EXPECT_EQ(d.cboTeam->itemText(0), Q("ABC中"));
  EXPECT_TRUE(d.cmdOK->isDefault());
  EXPECT_FALSE(d.cmdOpen->isEnabled());
  Shot(d, "Frm9320.png");
  d.choose_file = ask_.Fn();
  ask_.answer = (dir_.path() / "check.doc").string();
  d.cboTeam->setEditText(Q("ＡＢＣ中"));
  d.cmdOK->click();
  ASSERT_EQ(writers.calls.size(), 1u);
  EXPECT_EQ(ask_.presets[0], "エントリー確認-ＡＢＣ中");
  EXPECT_EQ(std::string(ask_.filters[0]), "Wordファイル(*.doc)|*.doc|すべてのファイル(*.*)|*.*");
  const output::AffiliationParams& p = writers.calls[0];
  EXPECT_EQ(p.pmstrSelTeam, (std::vector<std::string>{"ＡＢＣ中", ""}));
  EXPECT_EQ(p.pmstrFileName, *ask_.answer);
  EXPECT_EQ(p.pmintAfterAction, 0);
  EXPECT_EQ(p.pmOwnerProgress, &d.ctlProgress1->progress());
  EXPECT_TRUE(d.cmdOpen->isEnabled());
  EXPECT_EQ(d.ctlProgress1->lblMsg->text(), Q("処理が終了しました"));
  // Typing clears the panel; a cancel says so and leaves nothing to open.
  d.cboTeam->setEditText(QString());
  EXPECT_EQ(d.ctlProgress1->lblMsg->text(), "");
  ask_.answer.reset();
  d.cmdOK->click();
  EXPECT_EQ(d.ctlProgress1->lblMsg->text(), Q("処理を中断しました"));
  EXPECT_FALSE(d.cmdOpen->isEnabled());
  EXPECT_EQ(ask_.presets.back(), "エントリー確認-");
  probes::SetSofficeForTesting("");
}

TEST_F(TextDialogs, MeetRecordBreakersAsDocxOrTabListOrPrinted) {
  gui::Frm9360 d(db_);
  EXPECT_EQ(d.windowTitle(), Q("大会記録更新者抽出"));
  EXPECT_TRUE(d.optSelect0->isChecked());
  EXPECT_TRUE(d.cmdPrint->isEnabled());
  EXPECT_FALSE(d.cmdOpen->isEnabled());
  ASSERT_EQ(d.lstCheck->count(), 2);
  EXPECT_EQ(d.lstCheck->item(0)->text(), Q("大会記録"));
  EXPECT_EQ(d.MasterList(), (std::vector<int32_t>{electronic, hand}));
  EXPECT_EQ(d.cboPrinter->itemText(0), Q("(通常使うプリンタ)"));
  Shot(d, "Frm9360.png");
  std::vector<::Frm9480::Params> docx;
  d.run_docx = [&](const ::Frm9480::Params& p) {
    docx.push_back(p);
    output::WriterOutcome o;
    o.written = !p.pmstrFileName.empty();
    o.file = p.pmstrFileName;
    return o;
  };
  d.choose_file = ask_.Fn();

  ask_.answer = (dir_.path() / "records.docx").string();
  d.cmdOutput1->click();
  ASSERT_EQ(docx.size(), 1u);
  EXPECT_EQ(ask_.presets[0], "250412大会で樹立された記録");
  EXPECT_EQ(std::string(ask_.filters[0]),
            "Wordファイル(*.docx)|*.docx|Wordファイル(*.doc)|*.doc|すべてのファイル(*.*)|*.*");
  EXPECT_EQ(docx[0].pmstrFileName, *ask_.answer);
  EXPECT_EQ(docx[0].pmintAfterAction, 0);
  EXPECT_EQ(docx[0].pmstrFilter, (std::vector<int32_t>{electronic, hand}));
  EXPECT_TRUE(d.cmdOpen->isEnabled());
  EXPECT_TRUE(d.cmdPrint->isEnabled());
  EXPECT_EQ(d.ctlProgress1->lblMsg->text(), Q("大会記録更新者抽出が完了しました"));

  // The tab list of the second master only; printing is off for it.
  d.optSelect1->click();
  EXPECT_FALSE(d.cmdPrint->isEnabled());
  EXPECT_EQ(d.ctlProgress1->lblMsg->text(), "");
  d.lstCheck->item(0)->setCheckState(Qt::Unchecked);
  ask_.answer = (dir_.path() / "records.txt").string();
  d.cmdOutput1->click();
  EXPECT_EQ(std::string(ask_.filters[1]),
            "テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*");
  EXPECT_EQ(Lines(*ask_.answer), 4u);
  EXPECT_FALSE(d.cmdPrint->isEnabled());
  EXPECT_TRUE(d.cmdOpen->isEnabled());
  EXPECT_EQ(d.LastOutputFile, *ask_.answer);

  // Printing: the default printer, one copy, no file.
  d.optSelect0->click();
  PrinterName = "earlier";
  d.cboPrinter->setCurrentIndex(0);
  d.cmdPrint->click();
  ASSERT_EQ(docx.size(), 2u);
  EXPECT_EQ(docx[1].pmstrFileName, "");
  EXPECT_EQ(docx[1].pmintAfterAction, 2);
  EXPECT_EQ(docx[1].pmintBusu, 1);
  EXPECT_EQ(docx[1].pmstrFilter, (std::vector<int32_t>{hand}));
  EXPECT_EQ(PrinterName, "");
  EXPECT_FALSE(d.cmdOpen->isEnabled());

  // Nothing ticked: told, nothing asked.
  d.lstCheck->item(1)->setCheckState(Qt::Unchecked);
  d.cmdOutput1->click();
  d.cmdPrint->click();
  EXPECT_EQ(ask_.presets.size(), 2u);
  ASSERT_EQ(prompter_.messages.size(), 2u);
  EXPECT_EQ(prompter_.messages[0].text,
            "対象が指定されていないため、実行することができませんでした");
  EXPECT_TRUE(d.cmdOutput1->isEnabled());
  EXPECT_TRUE(d.cmdPrint->isEnabled());

  // A cancelled save box says so.
  d.lstCheck->item(1)->setCheckState(Qt::Checked);
  ask_.answer.reset();
  d.cmdOutput1->click();
  EXPECT_EQ(d.ctlProgress1->lblMsg->text(), Q("処理を中断しました"));
  EXPECT_FALSE(d.cmdOpen->isEnabled());
}

// 所属別出力 as the program binds it offers the older .doc form for every kind.
TEST_F(TextDialogs, TheOlderFormIsOfferedForEveryKind) {
  gui::ProgramAffiliationWriters program;
  EXPECT_TRUE(program.OldFormBuilt());
  gui::Frm3090 d(db_, nullptr, &program);
  for (int kind : {2, 1, 0}) {
    d.optKind[kind]->setChecked(true);
    EXPECT_TRUE(d.chkDoc->isEnabled()) << kind;
  }
}

// The program's binding runs the writer through the Word step: a Word 97 file (an OLE compound
// file) under the chosen name.
TEST_F(TextDialogs, TheProgramsCheckListWriterWritesADoc) {
  const fs::path saved = CompetitionDbPath;
  CompetitionDb = Database(dir_.path() / "meet.qrl");
  gui::ProgramAffiliationWriters program;
  output::AffiliationParams p;
  p.pmintKbn = output::kTeamCheckList;
  p.pmstrFileName = (dir_.path() / "check.doc").string();
  p.pmstrSelTeam = {""};
  const output::WriterOutcome o = program.Frm9330(p);
  CompetitionDb.Close();
  EXPECT_TRUE(o.written) << o.message;
  ASSERT_TRUE(fs::exists(p.pmstrFileName));
  std::ifstream in(p.pmstrFileName, std::ios::binary);
  char magic[8] = {};
  in.read(magic, sizeof magic);
  EXPECT_EQ(std::string(magic, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  EXPECT_TRUE(prompter_.messages.empty());
}

}  // namespace
}  // namespace ryvale::test
