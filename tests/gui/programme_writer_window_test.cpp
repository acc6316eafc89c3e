// Frm9460, the writer's "出力中" window: one run per show, the file written, an after-action
// failure told to the operator; and the bar of プログラム原稿出力 following a long programme's
// conversion in sections.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/database.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/selection_helpers.h"
#include "gui/core/late_failures.h"
#include "gui/core/progress_widget.h"
#include "gui/core/typed_ahead.h"
#include "gui/output/frm9460.h"
#include "gui/output/print_dialog.h"
#include "gui/output/programme_dialog.h"
#include "gui/setup/printer_dialog.h"
#include "gui/window_test_support.h"
#include "office/office_service.h"
#include "support/large_meet.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class ProgrammeWriterWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_folder_ = ryvale::WorkFolder;
    ryvale::WorkFolder = dir_.path();
    ryvale::SchemaVersion = ryvale::schema::kCurrentSchemaDate;
    ryvale::CompetitionDb =
        ryvale::Database(dir_.path() / "meet.qrl", ryvale::Database::Mode::kCreate);
    ryvale::schema::CreateTables(ryvale::CompetitionDb);
    ryvale::schema::FillTemplateRows(ryvale::CompetitionDb);
    ryvale::CompetitionDb.Execute(
        "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [種目種類], [組数0], "
        "[レーン数0],"
        " [ラウンド呼称0]) VALUES (1, '一般男子', '100m', 0, 1, 8, '決勝')");
    event_ = static_cast<int32_t>(ryvale::CompetitionDb.LastInsertId());
    ryvale::CompetitionDb.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー], "
        "[競技者名])"
        " VALUES (?, 0, 1, 1, 10, '山田 太郎')",
        event_);
  }
  void TearDown() override {
    ryvale::office::SetProgramsForTesting("", "", "");
    ryvale::CompetitionDb.Close();
    ryvale::WorkFolder = saved_folder_;
  }
  // The print dialog on the start list of the event's first round, shown.
  std::unique_ptr<ryvale::gui::Frm3070> StartListDialog() {
    auto dialog = std::make_unique<ryvale::gui::Frm3070>(ryvale::CompetitionDb, "2");
    dialog->pmlngEventID = event_;
    dialog->pmlngRound = 0;
    dialog->optSelect1->setChecked(true);
    dialog->show();
    return dialog;
  }
  Frm9460::Params Params() {
    Frm9460::Params p;
    p.pmintKbn = Frm9460::kStartList;
    p.pmlngEventID = event_;
    p.pmstrTitle = "スタートリスト";
    return p;
  }
  ryvale::test::TempDir dir_;
  ryvale::test::ScriptedPrompter prompter_;
  fs::path saved_folder_;
  int32_t event_ = 0;
};

TEST_F(ProgrammeWriterWindowTest, WritesTheFileAndCloses) {
  Frm9460::Params p = Params();
  p.pmstrFileName = (dir_.path() / "list.docx").string();
  {
    ryvale::gui::Frm9460 window(nullptr, p);
    window.show();
    QApplication::processEvents();
    const QImage img = window.grab().toImage();
    EXPECT_FALSE(img.isNull());
    if (const char* keep = std::getenv("RYVALE_SCREENSHOTS"))
      img.save(QString(keep) + "/Frm9460.png");
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("出力中"));
  }
  Frm9460::RunOutcome r = ryvale::gui::RunProgrammeWriter(nullptr, p);
  EXPECT_TRUE(r.written);
  EXPECT_TRUE(fs::exists(p.pmstrFileName));
  EXPECT_TRUE(prompter_.messages.empty());
}

TEST_F(ProgrammeWriterWindowTest, AfterActionFailureIsShown) {
  ryvale::office::SetProgramsForTesting((dir_.path() / "missing-soffice").string(), "", "");
  Frm9460::Params p = Params();
  p.pmintAfterAction = ryvale::office::kPreview;
  Frm9460::RunOutcome r = ryvale::gui::RunProgrammeWriter(nullptr, p);
  EXPECT_TRUE(r.written);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, ryvale::office::kLibreOfficeMissing);
}

// What the dialog's panel showed, change by change, passed on to the panel's widget.
class SeenProgress : public ryvale::ProgressDisplay {
 public:
  SeenProgress(ryvale::ProgressPanel& panel, ryvale::ProgressDisplay* shown)
      : panel_(panel), shown_(shown) {
    panel_.SetDisplay(this);
  }
  ~SeenProgress() override { panel_.SetDisplay(shown_); }
  void ProgressChanged() override {
    const std::pair<int, int> now{panel_.ProgressValue(), panel_.Max()};
    if (seen.empty() || seen.back() != now) seen.push_back(now);
    messages.push_back(panel_.Msg());
    shown_->ProgressChanged();
  }
  void PaintNow() override { shown_->PaintNow(); }
  std::vector<std::pair<int, int>> seen;  // value and maximum
  std::vector<std::string> messages;

 private:
  ryvale::ProgressPanel& panel_;
  ryvale::ProgressDisplay* shown_;
};

// プログラム原稿出力's preview of a programme long enough to go to the offices in sections: the
// dialog's bar starts again once the document is written and follows the sections as they are
// laid out and stored, up to the end, and the viewer gets the joined PDF. Runs the real
// LibreOffice.
TEST_F(ProgrammeWriterWindowTest, TheBarFollowsTheSectionsOfALongProgrammeToTheViewer) {
  ryvale::test::LargeMeetShape shape;
  shape.events = 4;
  ryvale::test::BuildLargeMeet(ryvale::CompetitionDb, shape);
  struct Reset {
    ~Reset() {
      ryvale::office::SetSideBySideForTesting(0, 0);
      ryvale::office::EndOffice();
    }
  } reset;
  const fs::path shown = dir_.path() / "shown";
  const fs::path viewer = dir_.path() / "viewer";
  std::ofstream(viewer) << "#!/bin/sh\necho \"$1\" >> '" << shown.string() << "'\n";
  fs::permissions(viewer, fs::perms::owner_all);
  ryvale::office::SetProgramsForTesting("", "", viewer.string());
  ryvale::office::SetSideBySideForTesting(2, 1);

  ryvale::gui::Frm3010 d(ryvale::CompetitionDb);
  d.show();
  ryvale::ProgressPanel& panel = d.ctlProgress1->progress();
  SeenProgress progress(panel, d.ctlProgress1);
  d.cmdPreview->click();

  std::ifstream in(shown);
  std::string pdf;
  std::getline(in, pdf);
  ASSERT_FALSE(pdf.empty()) << "nothing reached the viewer";
  EXPECT_EQ(fs::path(pdf).extension(), ".pdf");
  EXPECT_EQ(panel.Msg(), "処理が終了しました");
  EXPECT_TRUE(prompter_.messages.empty()) << prompter_.messages[0].text;
  // After the document: from nothing up to the sections' stages (four sections, two for each
  // office, each laid out and stored), one by one, never a full bar standing still meanwhile.
  const auto start = std::find(progress.seen.begin(), progress.seen.end(), std::make_pair(0, 8));
  ASSERT_NE(start, progress.seen.end());
  std::vector<std::pair<int, int>> stages(start, progress.seen.end());
  std::vector<std::pair<int, int>> expected;
  for (int done = 0; done <= 8; ++done) expected.emplace_back(done, 8);
  EXPECT_EQ(stages, expected);
  // The document was written first, under the writer's own message.
  EXPECT_GT(start - progress.seen.begin(), 1);
  EXPECT_EQ(progress.messages.front(), "データ出力中...");
}

}  // namespace

namespace {

// Frm3070: the chosen document goes to the writer with the copies, then the dialog closes.
TEST_F(ProgrammeWriterWindowTest, ThePrintDialogRunsTheWriterForTheChosenDocument) {
  ryvale::office::SetProgramsForTesting((dir_.path() / "missing-soffice").string(), "", "");
  ryvale::gui::Frm3070 dialog(ryvale::CompetitionDb, "2");
  dialog.pmlngEventID = event_;
  dialog.pmlngRound = 0;
  dialog.optSelect1->setChecked(true);
  dialog.show();
  QApplication::processEvents();
  if (const char* keep = std::getenv("RYVALE_SCREENSHOTS")) {
    dialog.grab().toImage().save(QString(keep) + "/Frm3070.png");
  }
  dialog.cmdPreview->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The list was built; only the missing LibreOffice stopped the preview, and the operator was
  // told.
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_NE(prompter_.messages[0].text.find("LibreOffice"), std::string::npos);
}

// Without a PDF viewer xdg-open tries browsers for about 20 s and then fails. The preview of the
// print dialog returns while the viewer still runs (the stand-in waits for the test's word, so it
// is late however fast the machine is), and its failure is then told in the box a quick failure
// gets.
TEST_F(ProgrammeWriterWindowTest, APreviewWhoseViewerFailsLateIsToldLikeAQuickFailure) {
  ryvale::gui::ShowLateOfficeFailures();
  struct Hide {
    ~Hide() { ryvale::gui::ShowLateOfficeFailures(false); }
  } hide;
  auto script = [&](const std::string& name, const std::string& body) {
    return ryvale::test::StandIn(dir_.path(), name, body);
  };
  const std::string soffice = ryvale::test::QuickSoffice(dir_.path());
  const std::string fails = "echo \"xdg-open: no method available for opening '$1'\" >&2; exit 3";
  const fs::path go = dir_.path() / "go";
  std::vector<std::string> told;
  for (const bool late : {false, true}) {
    SCOPED_TRACE(late ? "late" : "at once");
    ryvale::office::SetProgramsForTesting(
        soffice, "",
        script(
            late ? "late-viewer" : "viewer",
            late ? "while [ ! -e '" + go.string() + "' ]; do sleep 0.05; done\n" + fails : fails));
    prompter_.messages.clear();
    auto dialog = StartListDialog();
    QApplication::processEvents();
    dialog->cmdPreview->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    if (late) {
      ryvale::test::Settle();
      EXPECT_TRUE(prompter_.messages.empty()) << prompter_.messages[0].text;
      std::ofstream(go) << "go";
    }
    QElapsedTimer waited;
    waited.start();
    while (prompter_.messages.empty() && waited.elapsed() < 120000) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_EQ(prompter_.messages.size(), 1u);
    const std::string& text = prompter_.messages[0].text;
    told.push_back(text.substr(0, text.find("\nPDFの場所")));
  }
  EXPECT_EQ(told[0],
            "印刷プレビューを表示できませんでした。\n"
            "PDFを表示するプログラムがエラーで終わりました（終了コード 3）。\n"
            "PDFビューアがインストールされているか確かめてください。");
  EXPECT_EQ(told[1], told[0]);
}

}  // namespace

namespace {

// Stand-in programs found on PATH, as the real ones are, for one test.
class StandInPath {
 public:
  explicit StandInPath(const fs::path& folder) : folder_(folder) {
    fs::create_directories(folder_);
    const char* old = std::getenv("PATH");
    saved_ = old ? old : "";
    ::setenv("PATH", (folder_.string() + ":" + saved_).c_str(), 1);
  }
  ~StandInPath() { ::setenv("PATH", saved_.c_str(), 1); }
  void Add(const std::string& name, const std::string& body) {
    const fs::path p = folder_ / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
  }

 private:
  fs::path folder_;
  std::string saved_;
};

// A slow conversion must not freeze the program: while it runs the event loop turns (timers
// fire, the progress window paints), and the progress window cannot be closed by the operator:
// the Escape typed at it is named once the job is done.
TEST_F(ProgrammeWriterWindowTest, TheEventLoopTurnsWhileASlowConversionRuns) {
  const fs::path busy = dir_.path() / "converting";
  StandInPath path(dir_.path() / "bin");
  // The conversion lasts until the test has seen what it looks for, however busy the machine.
  const fs::path go = dir_.path() / "seen";
  path.Add("soffice", "touch '" + busy.string() + "'\nwhile [ ! -e '" + go.string() +
                          "' ]; do sleep 0.02; done\n"
                          "for a; do last2=$last1; last1=$a; done\n"
                          "n=$(basename \"$last1\" .docx); echo pdf > \"$last2/$n.pdf\"\n"
                          "rm '" +
                          busy.string() + "'");
  path.Add("lp", "exit 0");

  int ticks = 0;
  bool closeTried = false, stayedOpen = true;
  QImage shot;
  QString shownMsg;
  QPointer<QWidget> window;
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (!fs::exists(busy)) return;
    ++ticks;
    if (!window) window = QApplication::activeModalWidget();
    QWidget* w = window;
    if (!w) return;
    if (ticks == 3) {
      shot = w->grab().toImage();
      if (auto* msg = w->findChild<QLabel*>("lblMsg")) shownMsg = msg->text();
    } else if (ticks == 5) {
      closeTried = true;
      ryvale::test::SendKey(w, Qt::Key_Escape);
      w->close();
    } else if (closeTried) {
      stayedOpen = stayedOpen && w->isVisible();
      if (ticks >= 12) std::ofstream(go) << "seen";
    }
  });
  timer.start();
  Frm9460::Params p = Params();
  p.pmintAfterAction = ryvale::office::kPrint;
  Frm9460::RunOutcome r = ryvale::gui::RunProgrammeWriter(nullptr, p);
  timer.stop();
  EXPECT_TRUE(r.after_action_ok) << r.message;
  EXPECT_GE(ticks, 10);
  ASSERT_FALSE(shot.isNull());
  if (const char* keep = std::getenv("RYVALE_SCREENSHOTS")) {
    shot.save(QString(keep) + "/Frm9460_converting.png");
  }
  EXPECT_EQ(shownMsg, QString::fromUtf8("データ出力中..."));
  EXPECT_GT(ryvale::test::DarkPixels(shot, QRect(8, 8, 150, 16)), 30);  // the message is painted
  EXPECT_TRUE(closeTried);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, std::string(ryvale::gui::kKeysWhileBusy) + "\n\n" +
                                            ryvale::editing::kKeysNotEnteredLine + "Esc");
}

}  // namespace

namespace {

// The lists by affiliation and the meet-record list run in the same window, under their own
// names: the file written, a failed after-action told once, a target that cannot be written told
// once (by the job) and not again by the window.
TEST_F(ProgrammeWriterWindowTest, TheOtherWritersRunInTheSameWindow) {
  ryvale::CompetitionDb.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー], "
      "[競技者名],"
      " [所属]) VALUES (?, 0, 1, 2, 11, '鈴木 一郎', '東高')",
      event_);
  {
    Frm9470::Params p;
    p.pmintKbn = Frm9470::kEntry;
    ryvale::gui::Frm9470 window(nullptr, p);
    EXPECT_EQ(window.objectName(), QString("Frm9470"));
  }
  Frm9470::Params p;
  p.pmintKbn = Frm9470::kEntry;
  p.pmstrFileName = (dir_.path() / "entries.docx").string();
  ryvale::output::DocxRunOutcome r = ryvale::gui::RunAffiliationWriter(nullptr, p);
  EXPECT_TRUE(r.written);
  EXPECT_TRUE(fs::exists(p.pmstrFileName));
  EXPECT_TRUE(prompter_.messages.empty());

  ryvale::office::SetProgramsForTesting((dir_.path() / "missing-soffice").string(), "", "");
  Frm9480::Params m;
  m.pmintAfterAction = ryvale::office::kPrint;
  r = ryvale::gui::RunMeetRecordWriter(nullptr, m);
  EXPECT_TRUE(r.written);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, ryvale::office::kLibreOfficeMissing);

  prompter_.messages.clear();
  m = {};
  m.pmstrFileName = (dir_.path() / "no folder" / "records.docx").string();
  r = ryvale::gui::RunMeetRecordWriter(nullptr, m);
  EXPECT_FALSE(r.written);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].buttons, ryvale::MsgButtons::kRetryCancel);
}

}  // namespace

namespace {

// A printer setting changes only by the operator's hand. The chosen printer missing from the
// print service's list, because the service does not answer or because the printer is gone, is
// shown as such and kept; a print then goes to no other printer, and a service that does not
// answer is told as such. Once the service answers again, the chosen printer prints.
TEST_F(ProgrammeWriterWindowTest, TheChosenPrinterIsKeptWhileThePrintServiceIsAway) {
  const std::string saved = ryvale::PrinterName;
  ryvale::PrinterName = "";
  StandInPath path(dir_.path() / "bin");
  const fs::path up = dir_.path() / "cups-up";
  const fs::path queues = dir_.path() / "queues";
  const fs::path sent = dir_.path() / "lp.log";
  const std::string q = "'" + queues.string() + "'";
  const std::string running = "[ -e '" + up.string() + "' ]";
  path.Add("lpstat", running +
                         " || { [ \"$1\" = -r ] && echo 'scheduler is not running'; exit 0; }\n"
                         "case $1 in -r) echo 'scheduler is running';; -e) cat " +
                         q + ";; esac");
  // Without its service lp finds no printer; with it, only the queues listed.
  path.Add("lp", "echo \"$@\" >> '" + sent.string() + "'\n" + running +
                     " && { [ \"$1\" != -d ] || grep -qx \"$2\" " + q +
                     "; } && exit 0\n"
                     "echo 'lp: Error - The printer or class does not exist.' >&2; exit 1");
  ryvale::office::SetProgramsForTesting(ryvale::test::QuickSoffice(dir_.path()), "", "");
  auto print = [&] {
    prompter_.messages.clear();
    auto dialog = StartListDialog();
    const QString shown = dialog->cboPrinter->currentText();
    dialog->cmdPrint->click();
    return shown;
  };
  auto lines = [&] {
    std::vector<std::string> out;
    std::ifstream in(sent);
    for (std::string line; std::getline(in, line);) out.push_back(line.substr(0, 14));
    return out;
  };

  std::ofstream(up) << "up";
  std::ofstream(queues) << "Canon_LBP\nEPSON_PX\n";
  {
    Frm1060 settings;
    ASSERT_EQ(settings.cboPrinter->count(), 3);
    settings.cboPrinter->setCurrentIndex(1);
    settings.cmdOK->click();
  }
  EXPECT_EQ(ryvale::PrinterName, "Canon_LBP");

  // The service stops: the choice is shown and kept, and a print is refused with its cause.
  fs::remove(up);
  {
    Frm1060 settings;
    ASSERT_EQ(settings.cboPrinter->count(), 2);
    EXPECT_EQ(settings.cboPrinter->currentText(),
              QString::fromUtf8("Canon_LBP（印刷サービスが応答しません）"));
    settings.cmdOK->click();
  }
  EXPECT_EQ(ryvale::PrinterName, "Canon_LBP");
  EXPECT_EQ(print(), QString::fromUtf8("Canon_LBP（印刷サービスが応答しません）"));
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_NE(prompter_.messages[0].text.find("印刷サービス（CUPS）が応答しません。"),
            std::string::npos)
      << prompter_.messages[0].text;
  EXPECT_EQ(ryvale::PrinterName, "Canon_LBP");

  // It answers again: the chosen printer prints.
  std::ofstream(up) << "up";
  EXPECT_EQ(print(), QString::fromUtf8("Canon_LBP"));
  EXPECT_TRUE(prompter_.messages.empty()) << prompter_.messages[0].text;

  // The printer is gone: shown as not found, told so at the print.
  std::ofstream(queues) << "EPSON_PX\n";
  EXPECT_EQ(print(), QString::fromUtf8("Canon_LBP（見つかりません）"));
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_NE(prompter_.messages[0].text.find("プリンタ「Canon_LBP」が見つかりません。"),
            std::string::npos)
      << prompter_.messages[0].text;
  // Every job went to the chosen printer, none to the default one.
  EXPECT_EQ(lines(), std::vector<std::string>(3, "-d Canon_LBP -"));
  EXPECT_EQ(ryvale::PrinterName, "Canon_LBP");
  ryvale::PrinterName = saved;
}

}  // namespace
