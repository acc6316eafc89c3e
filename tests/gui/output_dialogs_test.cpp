// The output dialogs as the operator uses them: the event selection, the print, programme, web
// page and by-affiliation dialogs with the affiliation pick (their writers replaced by recorders),
// and the certificate dialog with its window. Each is rendered (kept in $RYVALE_SCREENSHOTS).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPaintEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "app/startup.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/selection_helpers.h"
#include "gui/core/progress_widget.h"
#include "gui/key_queue.h"
#include "gui/output/affiliation_dialog.h"
#include "gui/output/certificate_dialogs.h"
#include "gui/output/event_choice_dialog.h"
#include "gui/output/html_dialog.h"
#include "gui/output/print_dialog.h"
#include "gui/output/programme_dialog.h"
#include "gui/window_test_support.h"
#include "office/office_service.h"
#include "office/target_format.h"
#include "output/print_commands.h"
#include "output/programme_dialog_model.h"
#include "output/read_back.h"
#include "support/build_paths.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ryvale::test::Shot;

QString U(const char* s) { return QString::fromUtf8(s); }

QStringList Texts(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

class RecordingProgrammeWriters : public ryvale::output::ProgrammeWriters {
 public:
  ryvale::output::WriterOutcome Frm9460(const ::Frm9460::Params& p) override {
    calls.emplace_back("Frm9460", p);
    events.push_back(ryvale::SelectedEvents);
    ryvale::output::WriterOutcome o;
    o.written = true;
    o.file = p.pmstrFileName;
    return o;
  }
  ryvale::output::WriterOutcome Frm6100(const ::Frm9460::Params& p) override {
    calls.emplace_back("Frm6100", p);
    events.push_back(ryvale::SelectedEvents);
    ryvale::output::WriterOutcome o;
    o.written = !p.pmstrFileName.empty();
    o.file = p.pmstrFileName;
    return o;
  }
  bool Frm6100Built() const override { return built; }
  bool built = false;
  std::vector<std::pair<std::string, ::Frm9460::Params>> calls;
  // The shared event list as each writer found it.
  std::vector<std::vector<int32_t>> events;
};

class RecordingAffiliationWriters : public ryvale::output::AffiliationWriters {
 public:
  ryvale::output::WriterOutcome Frm9470(const ryvale::output::AffiliationParams& p) override {
    return Record("Frm9470", p);
  }
  ryvale::output::WriterOutcome Frm6110(const ryvale::output::AffiliationParams& p) override {
    return Record("Frm6110", p);
  }
  ryvale::output::WriterOutcome Frm9330(const ryvale::output::AffiliationParams& p) override {
    return Record("Frm9330", p);
  }
  bool OldFormBuilt() const override { return built; }
  bool built = false;
  std::vector<std::pair<std::string, ryvale::output::AffiliationParams>> calls;

 private:
  ryvale::output::WriterOutcome Record(const char* name,
                                       const ryvale::output::AffiliationParams& p) {
    calls.emplace_back(name, p);
    // A writer reports into the dialog's progress panel.
    if (p.pmOwnerProgress) p.pmOwnerProgress->SetMsg("処理が終了しました");
    ryvale::output::WriterOutcome o;
    o.written = true;
    o.file = p.pmstrFileName;
    return o;
  }
};

class RecordingHtmlWriters : public ryvale::output::HtmlWriters {
 public:
  ryvale::output::WriterOutcome Frm6120(const ryvale::output::HtmlParams& p) override {
    calls.push_back(p);
    ryvale::output::WriterOutcome o;
    o.written = true;
    o.file = p.pmstrFileName;
    return o;
  }
  std::vector<ryvale::output::HtmlParams> calls;
};

class OutputDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    ryvale::CompetitionDb =
        ryvale::Database(dir_.path() / "meet.qrl", ryvale::Database::Mode::kCreate);
    ryvale::schema::CreateTables(ryvale::CompetitionDb);
    ryvale::schema::FillTemplateRows(ryvale::CompetitionDb);
    saved_events_ = ryvale::SelectedEvents;
    saved_teams_ = ryvale::SelectedTeams;
    saved_printer_ = ryvale::PrinterName;
    saved_certificates_ = {ryvale::CertificateDbPath1, ryvale::CertificateDbPath2,
                           ryvale::CertificateDbPath3};
    ryvale::SelectedEvents = {0};
    ryvale::SelectedTeams = {""};
    ryvale::PrinterName = "";
    track_ = Add("男子", "100m", 0, 3);
    relay_ = Add("女子", "4x100mR", 1, 2);
    field_ = Add("男子", "走幅跳", 2, 0);
  }
  void TearDown() override {
    ryvale::office::SetProgramsForTesting("", "", "");
    ryvale::CompetitionDb.Close();
    ryvale::SelectedEvents = saved_events_;
    ryvale::SelectedTeams = saved_teams_;
    ryvale::PrinterName = saved_printer_;
    ryvale::CertificateDbPath1 = saved_certificates_[0];
    ryvale::CertificateDbPath2 = saved_certificates_[1];
    ryvale::CertificateDbPath3 = saved_certificates_[2];
  }
  int32_t Add(const char* division, const char* name, int kind, int heats) {
    ryvale::CompetitionDb.Execute(
        "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [種目種類], [組数0],"
        " [レーン数0], [組数1], [レーン数1], [組数2], [レーン数2], [ラウンド呼称0],"
        " [ラウンド呼称2]) VALUES (?, ?, ?, ?, ?, 8, 0, 0, 1, 8, '予選', '決勝')",
        ++order_, division, name, kind, heats);
    return static_cast<int32_t>(ryvale::CompetitionDb.LastInsertId());
  }
  void SetProperty(const char* key, const char* value) {
    ryvale::CompetitionDb.Execute(
        "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", key, value);
  }
  std::string Script(const std::string& name, const std::string& body) {
    const fs::path p = dir_.path() / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    ::chmod(p.c_str(), 0755);
    return p.string();
  }
  // 男子 200m: a first round of two heats of eight, every time taken, whose first three of each
  // heat and the two fastest of the rest go to a final of eight not yet run. Bibs 101-108 and
  // 201-208 run heats 1 and 2; heat 1 is the faster.
  int32_t QualifyingRound() {
    auto& db = ryvale::CompetitionDb;
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [種目種類], [組数0],"
        " [レーン数0], [組数2], [レーン数2], [ラウンド呼称0], [ラウンド呼称2], [通過着0],"
        " [通過プラス0]) VALUES (?, '男子', '200m', 0, 2, 8, 1, 8, '予選', '決勝', 3, 2)",
        ++order_);
    const auto event = static_cast<int32_t>(db.LastInsertId());
    for (int heat = 1; heat <= 2; ++heat) {
      for (int lane = 1; lane <= 8; ++lane) {
        const int bib = heat * 100 + lane;
        db.Execute(
            "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
            " [競技者名], [所属]) VALUES (?, 0, ?, ?, ?, '山田 太郎', '東高')",
            event, heat, lane, bib);
        db.Execute(
            "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
            " [着順], [記録]) VALUES (?, 0, ?, ?, ?, ?, ?)",
            event, heat, lane, lane, lane, 2100 + heat * 5 + lane * 10);
      }
    }
    return event;
  }
  // 山田 太郎 of 東高 in lane `lane` of heat 1 of the 100m's first round, with a time: the results
  // lists have a result to list.
  void TimedEntrant(int lane) {
    auto& db = ryvale::CompetitionDb;
    db.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
        " [競技者名], [所属]) VALUES (?, 0, 1, ?, 10, '山田 太郎', '東高')",
        track_, lane);
    TimeInLane(lane);
  }
  void TimeInLane(int lane) {
    ryvale::CompetitionDb.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
        " [着順], [記録]) VALUES (?, 0, 1, ?, ?, 1, 1050)",
        track_, lane, lane);
  }
  // Stand-ins that count what reaches the printer and the viewer, behind a converter that writes
  // the file asked for at once.
  struct Jobs {
    fs::path printed, shown;
  };
  Jobs CountJobs() {
    const Jobs j{dir_.path() / "lp.jobs", dir_.path() / "viewer.jobs"};
    ryvale::office::SetProgramsForTesting(
        Script("soffice",
               "for a; do case \"$prev\" in --convert-to) f=$a;; --outdir) o=$a;; esac;"
               " prev=$a; x=$a; done\nn=$(basename \"$x\"); echo out > \"$o/${n%.*}.${f%%:*}\""),
        Script("lp", "echo job >> '" + j.printed.string() + "'"),
        Script("viewer", "echo shown >> '" + j.shown.string() + "'"));
    return j;
  }
  static int Lines(const fs::path& log) { return ryvale::test::LinesIn(log); }
  std::vector<std::string> Told() {
    std::vector<std::string> told;
    for (const auto& m : prompter_.messages) told.push_back(m.text);
    prompter_.messages.clear();
    return told;
  }
  // Printing goes through LibreOffice to a stand-in lp that keeps the PDF it was given.
  fs::path PrintToFile() {
    const fs::path pdf = dir_.path() / "printed.pdf";
    ryvale::office::SetProgramsForTesting(
        "", Script("lp", "for a; do last=$a; done\ncp \"$last\" '" + pdf.string() + "'"), "");
    return pdf;
  }
  // The words of the printed pages, each counted.
  std::map<std::string, int> PrintedWords(const fs::path& pdf, const std::string& name) {
    std::map<std::string, int> counts;
    EXPECT_TRUE(fs::exists(pdf)) << name;
    if (!fs::exists(pdf)) return counts;
    ryvale::test::KeepPages(pdf, name);
    for (const ryvale::test::Word& w : ryvale::test::PdfWords(pdf, dir_.path())) ++counts[w.text];
    fs::remove(pdf);
    return counts;
  }

  ryvale::test::TempDir dir_;
  ryvale::test::WorkFolderScope scope_{dir_.path()};
  ryvale::test::ScriptedPrompter prompter_;
  std::vector<int32_t> saved_events_;
  std::vector<std::string> saved_teams_;
  std::string saved_printer_;
  std::array<fs::path, 3> saved_certificates_;
  int order_ = 0;
  int32_t track_ = 0, relay_ = 0, field_ = 0;
};

TEST_F(OutputDialogs, EventSelectionStartsFromTheChoiceAndOkOrCancelDecide) {
  ryvale::SelectedEvents = {field_, 0};
  {
    ryvale::gui::Frm3031 d(ryvale::CompetitionDb);
    d.show();
    EXPECT_EQ(Texts(d.lstUnselected), (QStringList{U("男子 100m"), U("女子 4x100mR")}));
    EXPECT_EQ(Texts(d.lstSelected), QStringList{U("男子 走幅跳")});
    d.lstUnselected->item(1)->setSelected(true);
    d.cmdAdd->click();
    EXPECT_EQ(Texts(d.lstSelected), (QStringList{U("男子 走幅跳"), U("女子 4x100mR")}));
    Shot(d, "Frm3031.png");
    // Cancel: SelectedEvents as it was.
    d.cmdCancel->click();
    EXPECT_EQ(ryvale::SelectedEvents, (std::vector<int32_t>{field_, 0}));
  }
  {
    ryvale::gui::Frm3031 d(ryvale::CompetitionDb);
    d.lstUnselected->item(1)->setSelected(true);
    d.cmdAdd->click();
    d.cmdOK->click();
    EXPECT_EQ(ryvale::SelectedEvents, (std::vector<int32_t>{field_, relay_, 0}));
  }
  {
    // Everything taken back, by double-clicks and the button: OK gives all events.
    ryvale::gui::Frm3031 d(ryvale::CompetitionDb);
    for (int i = 0; i < d.lstSelected->count(); ++i) d.lstSelected->item(i)->setSelected(true);
    d.cmdRemove->click();
    EXPECT_EQ(d.lstSelected->count(), 0);
    d.cmdOK->click();
    EXPECT_EQ(ryvale::SelectedEvents, std::vector<int32_t>{0});
  }
}

// Keys alone: an event marked, 選択 pressed with Enter, then Enter again closes the dialog with
// that choice instead of moving the next event too.
TEST_F(OutputDialogs, EnterAfterTheMoveButtonPressesOk) {
  ryvale::gui::Frm3031 d(ryvale::CompetitionDb);
  d.show();
  d.activateWindow();
  ryvale::test::Settle();
  d.lstUnselected->setFocus(Qt::TabFocusReason);
  d.lstUnselected->setCurrentRow(0);
  d.cmdAdd->setFocus(Qt::TabFocusReason);
  ryvale::test::SendKey(d.cmdAdd, Qt::Key_Return);
  ryvale::test::Settle();
  EXPECT_EQ(Texts(d.lstSelected), QStringList{U("男子 100m")});
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_NE(QApplication::focusWidget(), d.cmdAdd);
  ryvale::test::SendKey(QApplication::focusWidget(), Qt::Key_Return);
  ryvale::test::Settle();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(Texts(d.lstSelected), QStringList{U("男子 100m")});
  EXPECT_EQ(ryvale::SelectedEvents, (std::vector<int32_t>{track_, 0}));
}

// 出力種目選択 from the programme dialog, by the keyboard: the event highlighted when the list
// opens is the one 選択(&A) moves, and Enter then closes the box with it.
TEST_F(OutputDialogs, TheEventHighlightedWhenTheListOpensIsTheOneChosen) {
  RecordingProgrammeWriters writers;
  ryvale::gui::Frm3010 d(ryvale::CompetitionDb, nullptr, &writers);
  d.show();
  QStringList chosen;
  ryvale::test::WhenModal<ryvale::gui::Frm3031>([&](ryvale::gui::Frm3031& c) {
    ryvale::test::Settle();
    ASSERT_EQ(QApplication::focusWidget(), c.lstUnselected);
    QKeyEvent alt_a(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier);
    QApplication::sendEvent(c.lstUnselected, &alt_a);
    // The button's shortcut clicks it a moment later, as a click one sees.
    for (int i = 0; i < 300 && c.lstSelected->count() == 0; ++i) {
      QThread::msleep(10);
      ryvale::test::Settle();
    }
    chosen = Texts(c.lstSelected);
    ryvale::test::SendKey(QApplication::focusWidget(), Qt::Key_Return);
  });
  d.cmdSelEvents->click();
  EXPECT_EQ(chosen, QStringList{U("男子 100m")});
  EXPECT_EQ(d.lblEvents->text(), U("1種目を選択"));
  EXPECT_TRUE(prompter_.messages.empty());
}

// Saving the lists by affiliation over a file that is there asks once: the program names the
// other form of a file it would replace, the save box asks about one of the same form.
TEST_F(OutputDialogs, SavingOverAFileThatIsThereAsksOnce) {
  TimedEntrant(1);
  // The head of a Word 97 file: the compound file's signature and its WordDocument stream.
  std::string word97("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  word97.append(504, '\0');
  for (char ch : std::string("WordDocument")) word97 += std::string{ch, '\0'};
  const fs::path doc = dir_.path() / "所属別競技結果.doc";
  std::ofstream(doc, std::ios::binary) << word97;
  const fs::path docx = dir_.path() / "所属別競技結果.docx";
  const struct {
    fs::path file;
    std::vector<std::string> box_questions, own_questions;
  } cases[] = {
      {doc,
       {},
       {"「所属別競技結果.doc」はWord "
        "97-2003文書(.doc)です。\r\nWord文書(.docx)で置き換えますか？"}},
      {docx, {}, {}},  // nothing there yet
      {docx, {"所属別競技結果.docx"}, {}},
  };
  ryvale::gui::Frm3090 d(ryvale::CompetitionDb);
  d.show();
  for (const auto& c : cases) {
    std::vector<std::string> box_questions;
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      const QString name = QString::fromStdString(c.file.filename().string());
      box_questions.push_back((box->text().contains(name) ? name : box->text()).toStdString());
      box->button(QMessageBox::Yes)->click();
    });
    boxes.start(10);
    ryvale::test::WhenModal<QFileDialog>(
        [&](QFileDialog& f) { ryvale::test::ChooseInFileBox(f, c.file); });
    prompter_.messages.clear();
    prompter_.message_answers = {ryvale::MsgAnswer::kYes};
    d.cmdSave->click();
    boxes.stop();
    std::vector<std::string> own_questions;
    for (const auto& m : prompter_.messages) own_questions.push_back(m.text);
    EXPECT_EQ(box_questions, c.box_questions) << c.file;
    EXPECT_EQ(own_questions, c.own_questions) << c.file;
    EXPECT_EQ(ryvale::office::FormatOfFile(c.file), ryvale::office::FileFormat::kWordPackage)
        << c.file;
  }
}

// The programme dialog starts from its own choice, whatever the print dialog's one-event run or
// another dialog left in the shared list, and keeps its choice from one opening to the next.
TEST_F(OutputDialogs, TheProgrammeDialogKeepsItsOwnEventChoice) {
  RecordingProgrammeWriters writers;
  ryvale::gui::Frm3010 d(ryvale::CompetitionDb, nullptr, &writers);
  ryvale::SelectedEvents = {track_, 0};  // as a preview of one event leaves it
  d.show();
  EXPECT_EQ(d.lblEvents->text(), U("全種目"));
  d.cmdPreview->click();
  ASSERT_EQ(writers.events.size(), 1u);
  EXPECT_EQ(writers.events[0], std::vector<int32_t>{0});

  ryvale::test::WhenModal<ryvale::gui::Frm3031>([](ryvale::gui::Frm3031& c) {
    // The mark moved to the third event, as a click or the arrow keys move it.
    c.lstUnselected->setCurrentRow(2);
    c.cmdAdd->click();
    c.cmdOK->click();
  });
  d.cmdSelEvents->click();
  EXPECT_EQ(d.lblEvents->text(), U("1種目を選択"));
  d.hide();
  ryvale::SelectedEvents = {relay_, track_, 0};
  d.show();
  EXPECT_EQ(d.lblEvents->text(), U("1種目を選択"));
  d.cmdPreview->click();
  ASSERT_EQ(writers.events.size(), 2u);
  EXPECT_EQ(writers.events[1], (std::vector<int32_t>{field_, 0}));
}

// A button's mnemonic that starts a job starts it with the key, without the moment Qt shows a
// button pressed first: the writer has run when the key has been taken.
TEST_F(OutputDialogs, AJobsMnemonicStartsItWithTheKey) {
  ryvale::CompetitionDb.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
      " [競技者名], [所属]) VALUES (?, 0, 1, 1, 10, '山田 太郎', '東高')",
      track_);
  const struct {
    const char* what;
    bool programme;
    Qt::Key key;
    int after_action;
  } cases[] = {
      {"印刷 プレビュー(&V)", false, Qt::Key_V, ryvale::office::kPreview},
      {"印刷 印刷(&P)", false, Qt::Key_P, ryvale::office::kPrint},
      {"プログラム原稿出力 プレビュー(&V)", true, Qt::Key_V, ryvale::office::kPreview},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingProgrammeWriters writers;
    std::unique_ptr<QDialog> d;
    if (c.programme) {
      d = std::make_unique<ryvale::gui::Frm3010>(ryvale::CompetitionDb, nullptr, &writers);
    } else {
      auto print = std::make_unique<ryvale::gui::Frm3070>(ryvale::CompetitionDb, "2", nullptr,
                                                         &writers);
      print->pmlngEventID = track_;
      print->pmlngRound = 0;
      print->optSelect1->setChecked(true);
      d = std::move(print);
    }
    d->show();
    d->activateWindow();
    ryvale::test::Settle();
    QKeyEvent key(QEvent::KeyPress, c.key, Qt::AltModifier);
    QApplication::sendEvent(d->focusWidget() ? d->focusWidget() : d.get(), &key);
    ASSERT_EQ(writers.calls.size(), 1u);
    EXPECT_EQ(writers.calls[0].second.pmintAfterAction, c.after_action);
  }
  EXPECT_TRUE(prompter_.messages.empty());
}

TEST_F(OutputDialogs, PrintDialogOffersTheRoundsHeatsAndRunsTheChosenDocument) {
  SetProperty("氏名カナ", "1");
  SetProperty("リレー5列", "1");
  // Someone in each round, and a result: a document that would print nothing is not sent.
  auto& db = ryvale::CompetitionDb;
  db.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
      " [競技者名]) VALUES (?, 0, 1, 1, 101, '山田 太郎')",
      track_);
  db.Execute(
      "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順], [着順],"
      " [レーン], [記録]) VALUES (?, 0, 1, 1, 1, 1, 1100)",
      track_);
  db.Execute(
      "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名])"
      " VALUES (?, 0, 1, 1, '東高')",
      relay_);
  db.Execute(
      "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [記録])"
      " VALUES (?, 1, 301, '伊藤 四郎', 650)",
      field_);
  struct Case {
    int32_t event;
    int round;
    const char* view;
    QStringList heats;
    bool order, trial;
  } cases[] = {
      {track_, 0, "4", {U("1組"), U("2組"), U("3組"), U("総合")}, false, false},
      {relay_, 0, "2", {U("1組"), U("2組"), U("総合")}, true, false},
      {field_, 2, "5", {}, false, true},
  };
  for (const Case& c : cases) {
    RecordingProgrammeWriters writers;
    ryvale::gui::Frm3070 d(ryvale::CompetitionDb, c.view, nullptr, &writers);
    d.pmlngEventID = c.event;
    d.pmlngRound = c.round;
    (std::string(c.view) == "2" ? d.optSelect1 : d.optSelect0)->setChecked(true);
    d.show();
    EXPECT_EQ(Texts(d.lstKumi), c.heats) << c.view;
    EXPECT_EQ(d.chkOrder->isEnabled(), c.order) << c.view;
    EXPECT_EQ(d.chkShigijun->isEnabled(), c.trial) << c.view;
    EXPECT_FALSE(d.chkDoc->isEnabled());
    EXPECT_TRUE(d.chkOption.at(ryvale::output::Option::kRubyName)->isChecked());
    EXPECT_FALSE(d.chkOption.at(ryvale::output::Option::kRubyTeam)->isChecked());
    EXPECT_EQ(d.cboPrinter->itemText(0), U("(通常使うプリンタ)"));
    Shot(d, (std::string("Frm3070_") + c.view + ".png").c_str());
    if (std::string(c.view) == "4") {
      d.lstKumi->item(1)->setSelected(true);
      d.lstKumi->item(3)->setSelected(true);
    }
    if (std::string(c.view) == "2") d.chkOrder->setChecked(true);
    d.txtBusu->setValue(3);
    d.cmdPreview->click();
    ASSERT_EQ(writers.calls.size(), 1u) << c.view;
    const ::Frm9460::Params& p = writers.calls[0].second;
    EXPECT_EQ(p.pmlngEventID, c.event);
    EXPECT_EQ(p.pmintBusu, 3);
    EXPECT_EQ(p.pmbytRubyName, 1);
    EXPECT_EQ(p.pmintRetsu, 5);
    EXPECT_EQ(p.pmintAfterAction, ryvale::office::kPreview);
    if (std::string(c.view) == "4") {
      EXPECT_EQ(p.pmstrFilter, "2,0");
      EXPECT_TRUE(p.pmblnSogo);
      EXPECT_EQ(p.pmintKbn, Frm9460::kResult);
    } else if (std::string(c.view) == "2") {
      EXPECT_EQ(p.pmintKbn, Frm9460::kOrder);
      EXPECT_EQ(p.pmstrTitle, "オーダー");
    } else {
      EXPECT_EQ(p.pmlngRound, 2);
    }
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  EXPECT_TRUE(prompter_.messages.empty());
}

// The box ラウンド通過表示 the operator leaves ticked or not decides the marks Q and q of the
// printed results, in the older .doc form as in the .docx; the competition property only ticks it
// first.
TEST_F(OutputDialogs, ThePassMarksBoxReachesBothFormsOfThePrintedResults) {
  const int32_t event = QualifyingRound();
  const fs::path pdf = PrintToFile();
  struct Case {
    bool doc;
    const char* property;
    bool ticked;
  } cases[] = {{true, "0", true}, {true, "1", false}, {false, "0", true}, {false, "1", false}};
  for (const Case& c : cases) {
    const std::string name = std::string(c.doc ? "doc" : "docx") + "_property" + c.property +
                             (c.ticked ? "_ticked" : "_unticked");
    SCOPED_TRACE(name);
    ryvale::CompetitionDb.Execute("DELETE FROM [マスタ_プロパティ]");
    SetProperty("ラウンド通過表示", c.property);
    ryvale::gui::Frm3070 d(ryvale::CompetitionDb, "4");
    d.pmlngEventID = event;
    d.pmlngRound = 0;
    d.show();
    QCheckBox* box = d.chkOption.at(ryvale::output::Option::kPassDisp);
    EXPECT_EQ(box->isChecked(), std::string(c.property) == "1");
    ASSERT_TRUE(d.chkDoc->isEnabled());
    d.chkDoc->setChecked(c.doc);
    box->setChecked(c.ticked);
    d.cmdPrint->click();
    std::map<std::string, int> words = PrintedWords(pdf, "pass_marks_" + name);
    EXPECT_GT(words["101"], 0);
    EXPECT_EQ(words["Q"], c.ticked ? 6 : 0);
    EXPECT_EQ(words["q"], c.ticked ? 2 : 0);
  }
  EXPECT_TRUE(prompter_.messages.empty()) << prompter_.messages[0].text;
}

// 総合 chosen in the heat list of the results prints the overall ranking of the round, in either
// form, also for a round that is not the last and without 最終ラウンドでなくても総合順位を出力;
// with a heat chosen beside it, after that heat. The overall ranking lists eight places.
TEST_F(OutputDialogs, TheOverallEntryChosenPrintsTheOverallRanking) {
  const int32_t event = QualifyingRound();
  const fs::path pdf = PrintToFile();
  struct Case {
    bool doc;
    std::vector<int> rows;  // the heat list's rows chosen: 0 1組, 1 2組, 2 総合
    // How often each bib is printed: heat 1's winner, heat 2's winner, the ninth overall.
    int first1, first2, ninth;
  } cases[] = {
      {true, {2}, 1, 1, 0},
      {true, {0, 2}, 2, 1, 1},
      {false, {2}, 1, 1, 0},
      {false, {0, 2}, 2, 1, 1},
  };
  for (const Case& c : cases) {
    const std::string name =
        std::string(c.doc ? "doc" : "docx") + (c.rows.size() == 1 ? "_overall" : "_heat1_overall");
    SCOPED_TRACE(name);
    ryvale::gui::Frm3070 d(ryvale::CompetitionDb, "4");
    d.pmlngEventID = event;
    d.pmlngRound = 0;
    d.show();
    ASSERT_EQ(Texts(d.lstKumi), (QStringList{U("1組"), U("2組"), U("総合")}));
    for (int row : c.rows) d.lstKumi->item(row)->setSelected(true);
    d.chkDoc->setChecked(c.doc);
    d.cmdPrint->click();
    std::map<std::string, int> words = PrintedWords(pdf, "overall_" + name);
    EXPECT_GT(words[U("総合").toStdString()], 0);
    EXPECT_EQ(words["101"], c.first1);
    EXPECT_EQ(words["201"], c.first2);
    // 105 (21.55) is ninth overall: in its heat's results only.
    EXPECT_EQ(words["105"], c.ninth);
  }
  EXPECT_TRUE(prompter_.messages.empty()) << prompter_.messages[0].text;
}

// A long .doc job keeps its windows painted: while the list is written the other windows are
// painted (a window behind records the dialog's message at each paint), and while LibreOffice
// converts, which tells nothing of its progress, the bar moves and the message counts the
// seconds. The stand-in converter works until the test has seen the count go on.
TEST_F(OutputDialogs, ALongDocJobKeepsItsWindowsPaintedAndShowsItIsWorking) {
  for (int lane = 1; lane <= 8; ++lane) {
    ryvale::CompetitionDb.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
        " [競技者名], [所属]) VALUES (?, 0, 1, ?, ?, '山田 太郎', '東高')",
        track_, lane, 100 + lane);
    ryvale::CompetitionDb.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
        " [着順], [記録]) VALUES (?, 0, 1, ?, ?, ?, ?)",
        track_, lane, lane, lane, 1100 + lane);
  }
  const fs::path go = dir_.path() / "go";
  ryvale::office::SetProgramsForTesting(
      Script("soffice", "while [ ! -e '" + go.string() +
                            "' ]; do sleep 0.02; done\n"
                            "for a; do last2=$last1; last1=$a; done\n"
                            "n=$(basename \"$last1\" .docx); cp \"$last1\" \"$last2/$n.doc\""),
      "", "");
  ryvale::gui::Frm3090 d(ryvale::CompetitionDb);
  const fs::path file = dir_.path() / "所属別競技結果.doc";
  d.ask_file = [&](QWidget*, const char*, const std::string&) {
    return std::optional<std::string>(file.string());
  };
  d.show();
  d.chkDoc->setChecked(true);

  // A window behind the dialog, always wanting to be painted again.
  struct Behind : QWidget {
    std::function<QString()> msg;
    std::vector<QString> seen;
    void paintEvent(QPaintEvent*) override {
      seen.push_back(msg());
      update();
    }
  } behind;
  behind.msg = [&] { return d.ctlProgress1->lblMsg->text(); };
  behind.resize(50, 50);
  behind.show();
  ryvale::test::Settle();

  QStringList counted;
  bool moving = false;
  int looks = 0;
  QTimer look;
  QObject::connect(&look, &QTimer::timeout, [&] {
    const QString msg = d.ctlProgress1->lblMsg->text();
    if (!msg.startsWith(U("Word処理中..."))) return;
    moving = moving || d.ctlProgress1->ProgressBar1->maximum() == 0;
    if (!counted.contains(msg)) counted << msg;
    // Seen counting on; or, when it does not, given up on after many more looks than a second
    // takes.
    if (counted.size() >= 2 || ++looks > 500) std::ofstream(go) << "go";
  });
  look.start(20);
  d.cmdSave->click();
  look.stop();

  EXPECT_TRUE(fs::exists(file));
  EXPECT_NE(std::find(behind.seen.begin(), behind.seen.end(), U("出力しています...")),
            behind.seen.end())
      << "nothing was painted while the list was written";
  ASSERT_GE(counted.size(), 2);
  EXPECT_EQ(counted[0], U("Word処理中...（0秒）"));
  EXPECT_EQ(counted[1], U("Word処理中...（1秒）"));
  EXPECT_TRUE(moving) << "the bar stood still";
  EXPECT_EQ(d.ctlProgress1->lblMsg->text(), U("処理が終了しました"));
  EXPECT_NE(d.ctlProgress1->ProgressBar1->maximum(), 0);
  EXPECT_TRUE(prompter_.messages.empty()) << prompter_.messages[0].text;
}

TEST_F(OutputDialogs, ProgrammeDialogChecksThePageStartAndSavesThroughTheWriter) {
  // The 100m gets a semifinal with a competitor in it, whose start lists the code -2 asks for.
  ryvale::CompetitionDb.Execute(
      "UPDATE [マスタ_実施競技] SET [組数1] = 1, [レーン数1] = 8, [ラウンド呼称1] = '準決勝'"
      " WHERE [ID] = ?",
      track_);
  ryvale::CompetitionDb.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
      " [競技者名]) VALUES (?, 1, 1, 4, 10, '山田 太郎')",
      track_);
  SetProperty("種目改ページ", "1");
  SetProperty("所属カナ", "1");
  RecordingProgrammeWriters writers;
  ryvale::gui::Frm3010 d(ryvale::CompetitionDb, nullptr, &writers);
  std::vector<std::string> asked;
  d.ask_file = [&](QWidget*, const char* filter, const std::string& preset) {
    asked.push_back(std::string(filter) + "|" + preset);
    return std::optional<std::string>((dir_.path() / "prog.docx").string());
  };
  d.pmintOldKbn = 0;
  d.show();
  EXPECT_EQ(d.windowTitle(), U("プログラム原稿出力"));
  EXPECT_TRUE(d.chkOption.at(ryvale::output::Option::kKaiPage)->isChecked());
  EXPECT_TRUE(d.chkOption.at(ryvale::output::Option::kRubyTeam)->isEnabled());
  EXPECT_TRUE(d.chkOption.at(ryvale::output::Option::kRubyTeam)->isChecked());
  EXPECT_EQ(d.lblEvents->text(), U("全種目"));
  Shot(d, "Frm3010.png");

  // A page start that is neither a page nor a code: told, nothing written.
  d.chkPage->setChecked(true);
  d.txtPageStart->setText("-5");
  d.cmdOutput->click();
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, Frm3010::kPageStartMessage);
  EXPECT_TRUE(writers.calls.empty());

  // The start lists of round 1 from page 1; the empty save box asks for the file first.
  d.txtPageStart->setText("-2");
  d.cmdOutput->click();
  ASSERT_EQ(writers.calls.size(), 1u);
  EXPECT_EQ(asked,
            std::vector<std::string>{std::string(Frm3010::kDocxFilter) + "|プログラム.docx"});
  const ::Frm9460::Params& p = writers.calls[0].second;
  EXPECT_EQ(p.pmintKbn, Frm9460::kStartList);
  EXPECT_EQ(p.pmlngRound, 1);
  EXPECT_EQ(p.pmintPageStart, 1);
  EXPECT_EQ(p.pmstrFileName, (dir_.path() / "prog.docx").string());
  EXPECT_EQ(p.pmOwnerProgress, &d.ctlProgress1->progress());
  EXPECT_TRUE(d.cmdOpen->isEnabled());

  // The old-style dialog: its caption, no readings.
  d.hide();
  d.pmintOldKbn = 1;
  d.show();
  EXPECT_EQ(d.windowTitle(), U("プログラム原稿出力(旧式)"));
  EXPECT_FALSE(d.chkOption.at(ryvale::output::Option::kRubyTeam)->isEnabled());
  EXPECT_FALSE(d.chkOption.at(ryvale::output::Option::kRubyTeam)->isChecked());
  Shot(d, "Frm3010_old.png");
  d.cmdPreview->click();
  ASSERT_EQ(writers.calls.size(), 2u);
  EXPECT_EQ(writers.calls[1].first, "Frm9460");
  EXPECT_EQ(writers.calls[1].second.pmbytRubyTeam, 0);
  EXPECT_EQ(writers.calls[1].second.pmstrFileName, "");
}

// The programme and the old-style programme share one window but not their target: each keeps
// its own file with its own extension, and "ファイルを開く" opens only what that form wrote.
TEST_F(OutputDialogs, OldAndNewProgrammeKeepTheirOwnTargets) {
  RecordingProgrammeWriters writers;
  writers.built = true;
  ryvale::gui::Frm3010 d(ryvale::CompetitionDb, nullptr, &writers);
  std::vector<std::string> asked;
  d.ask_file = [&](QWidget*, const char* filter, const std::string& preset) {
    asked.push_back(std::string(filter) + "|" + preset);
    return std::optional<std::string>();
  };
  const std::string docx = (dir_.path() / "h.docx").string();
  const std::string doc = (dir_.path() / "h.doc").string();
  d.pmintOldKbn = 0;
  d.show();
  d.txtFileName->setText(U(docx.c_str()));
  d.cmdOutput->click();
  d.hide();

  d.pmintOldKbn = 1;
  d.show();
  EXPECT_EQ(d.txtFileName->text(), QString());
  EXPECT_FALSE(d.cmdOpen->isEnabled());
  d.cmdRef->click();
  EXPECT_EQ(asked.back(), std::string(Frm3010::kDocFilter) + "|プログラム.doc");
  d.txtFileName->setText(U(doc.c_str()));
  d.cmdOutput->click();
  EXPECT_TRUE(d.cmdOpen->isEnabled());
  d.hide();

  d.pmintOldKbn = 0;
  d.show();
  EXPECT_EQ(d.txtFileName->text().toStdString(), docx);
  EXPECT_TRUE(d.cmdOpen->isEnabled());
  d.txtFileName->clear();
  d.cmdRef->click();
  EXPECT_EQ(asked.back(), std::string(Frm3010::kDocxFilter) + "|プログラム.docx");
  d.hide();
  d.pmintOldKbn = 1;
  d.show();
  EXPECT_EQ(d.txtFileName->text().toStdString(), doc);

  ASSERT_EQ(writers.calls.size(), 2u);
  EXPECT_EQ(writers.calls[0].first, "Frm9460");
  EXPECT_EQ(writers.calls[0].second.pmstrFileName, docx);
  EXPECT_EQ(writers.calls[1].first, "Frm6100");
  EXPECT_EQ(writers.calls[1].second.pmstrFileName, doc);
  EXPECT_TRUE(prompter_.messages.empty());
}

TEST_F(OutputDialogs, ProgrammeDialogWritesTheFileWithTheProgramsWriter) {
  ryvale::CompetitionDb.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー], "
      "[競技者名])"
      " VALUES (?, 0, 1, 1, 10, '山田 太郎')",
      track_);
  ryvale::gui::Frm3010 d(ryvale::CompetitionDb);
  d.show();
  const fs::path file = dir_.path() / "プログラム.docx";
  d.txtFileName->setText(QString::fromStdString(file.string()));
  d.cmdOutput->click();
  EXPECT_TRUE(fs::exists(file));
  EXPECT_EQ(d.ctlProgress1->progress().Msg(), "処理が終了しました");
  EXPECT_TRUE(d.cmdOpen->isEnabled());
  EXPECT_TRUE(d.isEnabled());
  EXPECT_TRUE(prompter_.messages.empty());
}

// The old-style programme goes through the .doc writer: a Word 97 file (an OLE compound file).
TEST_F(OutputDialogs, OldStyleProgrammeDialogWritesADocWithTheProgramsWriter) {
  ryvale::CompetitionDb.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー], "
      "[競技者名]) VALUES (?, 0, 1, 1, 10, '山田 太郎')",
      track_);
  ryvale::gui::Frm3010 d(ryvale::CompetitionDb);
  d.pmintOldKbn = 1;
  d.show();
  const fs::path file = dir_.path() / "プログラム.doc";
  d.txtFileName->setText(QString::fromStdString(file.string()));
  d.cmdOutput->click();
  ASSERT_TRUE(fs::exists(file));
  std::ifstream in(file, std::ios::binary);
  char magic[8] = {};
  in.read(magic, sizeof magic);
  EXPECT_EQ(std::string(magic, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  EXPECT_TRUE(d.cmdOpen->isEnabled());
  EXPECT_TRUE(prompter_.messages.empty());
}

TEST_F(OutputDialogs, ByAffiliationDialogPicksAffiliationsAndRoutesItsButtons) {
  ryvale::CompetitionDb.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [所属]) VALUES"
      " (?, 0, 1, 1, '東高'), (?, 0, 1, 2, '西高'), (?, 0, 1, 3, '南高')",
      track_, track_, track_);
  TimeInLane(1);
  SetProperty("所属別選択2", "東高");
  RecordingAffiliationWriters writers;
  ryvale::gui::Frm3090 d(ryvale::CompetitionDb, nullptr, &writers);
  d.show();
  // The saved choice is the choice at load.
  EXPECT_EQ(ryvale::SelectedTeams, (std::vector<std::string>{"東高", ""}));
  EXPECT_EQ(d.lblTeam->text(), U("東高"));
  EXPECT_FALSE(d.chkDoc->isEnabled());
  EXPECT_TRUE(d.chkNoDNS->isEnabled());
  d.optKind[1]->setChecked(true);
  EXPECT_FALSE(d.chkNoDNS->isEnabled());
  d.optKind[0]->setChecked(true);
  Shot(d, "Frm3090.png");

  ryvale::test::WhenModal<ryvale::gui::Frm3091>([&](ryvale::gui::Frm3091& pick) {
    EXPECT_EQ(Texts(pick.lstTeam), (QStringList{U("西高"), U("東高"), U("南高")}));
    EXPECT_EQ(pick.lstTeam->item(1)->checkState(), Qt::Checked);
    pick.lstTeam->item(2)->setCheckState(Qt::Checked);
    Shot(pick, "Frm3091.png");
    pick.cmdSave->click();
    pick.cmdOK->click();
  });
  d.cmdTeam->click();
  EXPECT_EQ(ryvale::SelectedTeams, (std::vector<std::string>{"東高", "南高", ""}));
  EXPECT_EQ(d.lblTeam->text(), U("東高 ほか1所属"));
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, "現在の選択を保存しました。");

  d.chkNoDNS->setChecked(true);
  d.txtBusu->setText("2");
  d.ask_file = [&](QWidget*, const char* filter, const std::string& preset) {
    EXPECT_STREQ(filter, Frm3090::kDocxFilter);
    EXPECT_EQ(preset, "所属別競技結果.docx");
    return std::optional<std::string>((dir_.path() / "teams.docx").string());
  };
  EXPECT_FALSE(d.cmdOpen->isEnabled());
  d.cmdSave->click();
  d.cboPrinter->setCurrentIndex(0);
  d.cmdPrint->click();
  ASSERT_EQ(writers.calls.size(), 2u);
  const auto& [saveWriter, save] = writers.calls[0];
  EXPECT_EQ(saveWriter, "Frm9470");
  EXPECT_EQ(save.pmintKbn, 0);
  EXPECT_EQ(save.pmstrFileName, (dir_.path() / "teams.docx").string());
  EXPECT_EQ(save.pmintAfterAction, ryvale::office::kSaveOnly);
  EXPECT_EQ(save.pmbytNoDNS, 1);
  EXPECT_EQ(save.pmstrSelTeam, (std::vector<std::string>{"東高", "南高", ""}));
  EXPECT_EQ(save.pmOwnerProgress, &d.ctlProgress1->progress());
  EXPECT_TRUE(static_cast<bool>(save.waiting));
  const auto& print = writers.calls[1].second;
  EXPECT_EQ(print.pmintAfterAction, ryvale::office::kPrint);
  EXPECT_EQ(print.pmintBusu, 2);
  EXPECT_EQ(print.pmstrFileName, "");
  EXPECT_TRUE(d.cmdOpen->isEnabled());
  EXPECT_EQ(d.ctlProgress1->lblMsg->text(), U("処理が終了しました"));

  // With the older form's writers there, the entry check list goes to its own writer.
  RecordingAffiliationWriters old;
  old.built = true;
  ryvale::gui::Frm3090 d2(ryvale::CompetitionDb, nullptr, &old);
  EXPECT_TRUE(d2.chkDoc->isEnabled());
  d2.chkDoc->setChecked(true);
  d2.optKind[2]->setChecked(true);
  d2.txtBusu->setText("5");
  d2.cmdPrint->click();
  ASSERT_EQ(old.calls.size(), 1u);
  EXPECT_EQ(old.calls[0].first, "Frm9330");
  EXPECT_EQ(old.calls[0].second.pmintBusu, 1);
}

// The dialog is off while its writer runs; once it has written, the keyboard is back on the
// button the operator pressed, so that the keys typed next reach the dialog.
TEST_F(OutputDialogs, ByAffiliationDialogKeepsTheFocusOnThePressedButton) {
  TimedEntrant(1);
  RecordingAffiliationWriters writers;
  ryvale::gui::Frm3090 d(ryvale::CompetitionDb, nullptr, &writers);
  d.ask_file = [&](QWidget*, const char*, const std::string&) {
    return std::optional<std::string>((dir_.path() / "teams.docx").string());
  };
  d.show();
  d.activateWindow();
  ryvale::test::Settle();
  for (QPushButton* button : {d.cmdSave, d.cmdPrint}) {
    button->setFocus(Qt::TabFocusReason);
    ryvale::test::Settle();
    for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent space(t, Qt::Key_Space, Qt::NoModifier, " ");
      QApplication::sendEvent(button, &space);
    }
    ryvale::test::Settle();
    EXPECT_EQ(QApplication::focusWidget(), button) << button->objectName().toStdString();
  }
  EXPECT_EQ(writers.calls.size(), 2u);
}

// A preview from 所属別出力 or 記録証・賞状出力, started with its key (Alt+V): once the viewer is
// done the dialog has the keyboard again, on its close button. An Enter meant for the main window
// then closes the dialog; it never sends a print job.
TEST_F(OutputDialogs, AnEnterAfterAPreviewSendsNoPrintJob) {
  TimedEntrant(1);
  ryvale::CertificateDbPath1 = fs::path(RYVALE_BUILD_DIR) / "Kirokusho.docx";
  ryvale::CertificateDbPath2 = "";
  ryvale::CertificateDbPath3 = "";
  const fs::path jobs = dir_.path() / "lp.jobs";
  const fs::path shown = dir_.path() / "viewer.args";
  // The programme dialog's default button writes its file again rather than printing.
  const fs::path programme = dir_.path() / "プログラム.docx";
  const struct {
    const char* name;
    std::string converter;  // "" for LibreOffice
    std::function<std::unique_ptr<QDialog>(QWidget*)> make;
  } cases[] = {
      {"プログラム原稿出力", ryvale::test::QuickSoffice(dir_.path()),
       [&](QWidget* main) {
         auto d = std::make_unique<ryvale::gui::Frm3010>(ryvale::CompetitionDb, main);
         d->txtFileName->setText(QString::fromStdString(programme.string()));
         return d;
       }},
      {"所属別出力", "",
       [](QWidget* main) {
         return std::make_unique<ryvale::gui::Frm3090>(ryvale::CompetitionDb, main);
       }},
      {"記録証・賞状出力", ryvale::test::QuickSoffice(dir_.path()),
       [this](QWidget* main) {
         auto d = std::make_unique<ryvale::gui::Frm9110>(ryvale::CompetitionDb, main);
         d->pmlngSelID = track_;
         d->pmlngSelRound = 0;
         return d;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(jobs);
    fs::remove(shown);
    ryvale::office::SetProgramsForTesting(
        c.converter, Script("lp", "echo \"$@\" >> '" + jobs.string() + "'"),
        Script("viewer", "echo \"$1\" >> '" + shown.string() + "'"));
    QWidget main;
    main.show();
    const std::unique_ptr<QDialog> d = c.make(&main);
    d->setWindowModality(Qt::ApplicationModal);
    d->show();
    d->activateWindow();
    ryvale::test::Settle();
    ryvale::test::KeyQueue keys;
    keys.Press(Qt::Key_V, Qt::AltModifier);
    for (int i = 0; i < 3000 && !fs::exists(shown); ++i) {
      QThread::msleep(10);
      ryvale::test::KeyQueue::Drain();
    }
    ASSERT_TRUE(fs::exists(shown)) << "no preview";
    ryvale::test::Settle();
    // Where the window system gives the keys: to the dialog up, the main window below it.
    QWidget* up = QApplication::activeModalWidget();
    ASSERT_EQ(up, d.get());
    ryvale::test::SendKey(up->focusWidget() ? up->focusWidget() : up, Qt::Key_Return);
    ryvale::test::Settle();
    EXPECT_FALSE(fs::exists(jobs)) << "a print job was sent";
    EXPECT_FALSE(fs::exists(programme)) << "the programme was written";
    EXPECT_FALSE(d->isVisible());
    EXPECT_TRUE(prompter_.messages.empty()) << prompter_.messages[0].text;
  }
  ryvale::office::SetProgramsForTesting("", "", "");
}

TEST_F(OutputDialogs, ByAffiliationDialogWritesTheFileWithTheProgramsWriter) {
  ryvale::CompetitionDb.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
      " [競技者名], [所属]) VALUES (?, 0, 1, 1, 10, '山田 太郎', '東高')",
      track_);
  ryvale::gui::Frm3090 d(ryvale::CompetitionDb);
  d.show();
  d.optKind[1]->setChecked(true);
  const fs::path file = dir_.path() / "所属別エントリー.docx";
  d.ask_file = [&](QWidget*, const char*, const std::string&) {
    return std::optional<std::string>(file.string());
  };
  d.cmdSave->click();
  EXPECT_TRUE(fs::exists(file));
  EXPECT_TRUE(prompter_.messages.empty());
  EXPECT_EQ(d.ctlProgress1->lblMsg->text(), U("処理が終了しました"));
  EXPECT_TRUE(d.cmdOpen->isEnabled());
}

// プログラム原稿出力 and its old style: a daily programme of events none of whose rounds holds a
// result, and the start lists of a round nobody is in (or no chosen event holds), are neither
// saved nor previewed, and the dialog says why. Once a round holds something it is written.
TEST_F(OutputDialogs, AProgrammeDocumentOfNothingIsNeitherSavedNorPreviewed) {
  auto& db = ryvale::CompetitionDb;
  db.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
      " [競技者名], [所属]) VALUES (?, 0, 1, 1, 10, '山田 太郎', '東高')",
      track_);
  db.Execute(
      "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順])"
      " VALUES (?, 0, 1, 1)",
      track_);
  const Jobs jobs = CountJobs();
  struct Case {
    const char* what;
    const char* page_start;  // "" for the daily programme
    bool preview;
    const char* told;
  };
  const Case refused[] = {
      {"daily, saved", "", false, Frm0000Print::kNoResultsToWrite},
      {"daily, previewed", "", true, Frm0000Print::kNoResultsToPrint},
      {"round 1, held by no event", "-2", false, Frm0000Print::kNothingToWrite},
      {"finals, nobody in", "-3", true, Frm0000Print::kNothingToPrint},
  };
  auto run = [&](ryvale::gui::Frm3010& d, const Case& c, const fs::path& file) {
    d.optKind1->setChecked(c.page_start[0] == 0);
    d.optKind0->setChecked(c.page_start[0] != 0);
    d.chkPage->setChecked(c.page_start[0] != 0);
    d.txtPageStart->setText(U(c.page_start[0] ? c.page_start : "1"));
    d.txtFileName->setText(QString::fromStdString(file.string()));
    (c.preview ? d.cmdPreview : d.cmdOutput)->click();
  };
  for (const int old : {0, 1}) {
    ryvale::gui::Frm3010 d(db);
    d.pmintOldKbn = old;
    d.ask_file = [](QWidget*, const char*, const std::string&) {
      ADD_FAILURE() << "asked for a file";
      return std::optional<std::string>();
    };
    d.show();
    const fs::path file = dir_.path() / (old ? "プログラム.doc" : "プログラム.docx");
    const int shown = Lines(jobs.shown);
    for (const Case& c : refused) {
      SCOPED_TRACE(std::string(c.what) + (old ? " .doc" : " .docx"));
      run(d, c, file);
      EXPECT_EQ(Told(), std::vector<std::string>{c.told});
      EXPECT_FALSE(fs::exists(file));
      EXPECT_FALSE(d.cmdOpen->isEnabled());
      EXPECT_EQ(Lines(jobs.shown), shown);
    }
    // The first round holds a competitor: its start lists are written and shown.
    run(d, {"round 0", "-1", false, ""}, file);
    run(d, {"round 0", "-1", true, ""}, file);
    EXPECT_TRUE(fs::exists(file)) << old;
    fs::remove(file);
  }
  EXPECT_EQ(Lines(jobs.shown), 2);
  // A time in one heat: the daily programme is written and shown.
  db.Execute("UPDATE [マスタ_トラック記録] SET [レーン] = 1, [着順] = 1, [記録] = 1050");
  for (const int old : {0, 1}) {
    ryvale::gui::Frm3010 d(db);
    d.pmintOldKbn = old;
    d.show();
    const fs::path file = dir_.path() / (old ? "デイリー.doc" : "デイリー.docx");
    run(d, {"daily", "", false, ""}, file);
    run(d, {"daily", "", true, ""}, file);
    EXPECT_TRUE(fs::exists(file)) << old;
  }
  EXPECT_EQ(Lines(jobs.shown), 4);
  EXPECT_EQ(Lines(jobs.printed), 0);
  EXPECT_TRUE(Told().empty());
}

// 所属別出力's results list, in both forms, saved, printed or previewed: without a result of the
// chosen affiliations (none at all; only another affiliation's; with 棄権･欠場は出力しない, only an
// absence) nothing is written or sent and the dialog says why. With a time it goes.
TEST_F(OutputDialogs, AResultsListByAffiliationWithoutAResultIsNeitherSavedPrintedNorPreviewed) {
  auto& db = ryvale::CompetitionDb;
  for (const auto& [lane, team] : {std::pair{1, "東高"}, std::pair{2, "西高"}}) {
    db.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
        " [競技者名], [所属]) VALUES (?, 0, 1, ?, ?, '山田 太郎', ?)",
        track_, lane, 10 + lane, team);
    db.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順])"
        " VALUES (?, 0, 1, ?)",
        track_, lane);
  }
  const Jobs jobs = CountJobs();
  const struct {
    const char* what;
    const char* sql;  // what the rounds hold
    std::vector<std::string> teams;
    bool no_dns;
  } cases[] = {
      {"no result", "UPDATE [マスタ_トラック記録] SET [レーン] = NULL", {""}, false},
      {"another's result",
       "UPDATE [マスタ_トラック記録] SET [レーン] = 2, [着順] = 1, [記録] = 1050"
       " WHERE [画面表示順] = 2",
       {"東高", ""},
       false},
      {"an absence left out",
       "UPDATE [マスタ_トラック記録] SET [レーン] = 1, [失格棄権] = '欠場' WHERE [画面表示順] = 1",
       {"東高", ""},
       true},
  };
  fs::path file;
  ryvale::gui::Frm3090 d(db);
  d.ask_file = [&](QWidget*, const char*, const std::string&) {
    return std::optional<std::string>(file.string());
  };
  d.show();
  using Button = ::Frm3090::Button;
  for (const auto& c : cases) {
    db.Execute(c.sql);
    ryvale::SelectedTeams = c.teams;
    d.chkNoDNS->setChecked(c.no_dns);
    for (const bool doc : {false, true}) {
      d.chkDoc->setChecked(doc);
      file = dir_.path() / (doc ? "所属別競技結果.doc" : "所属別競技結果.docx");
      for (const Button b : {Button::kSave, Button::kPrint, Button::kPreview}) {
        SCOPED_TRACE(std::string(c.what) + (doc ? " .doc " : " .docx ") +
                     std::to_string(static_cast<int>(b)));
        (b == Button::kSave ? d.cmdSave : b == Button::kPrint ? d.cmdPrint : d.cmdPreview)->click();
        EXPECT_EQ(Told(),
                  std::vector<std::string>{b == Button::kSave ? Frm0000Print::kNoResultsToWrite
                                                              : Frm0000Print::kNoResultsToPrint});
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(Lines(jobs.printed), 0);
        EXPECT_EQ(Lines(jobs.shown), 0);
      }
    }
  }
  // 東高's time: every button of both forms does its work.
  db.Execute(
      "UPDATE [マスタ_トラック記録] SET [失格棄権] = NULL, [着順] = 2, [記録] = 1062"
      " WHERE [画面表示順] = 1");
  for (const bool doc : {false, true}) {
    d.chkDoc->setChecked(doc);
    file = dir_.path() / (doc ? "所属別競技結果.doc" : "所属別競技結果.docx");
    for (QPushButton* b : {d.cmdSave, d.cmdPrint, d.cmdPreview}) b->click();
    EXPECT_TRUE(fs::exists(file)) << doc;
    fs::remove(file);
  }
  EXPECT_EQ(Lines(jobs.printed), 2);
  EXPECT_EQ(Lines(jobs.shown), 2);
  EXPECT_TRUE(Told().empty());
}

TEST_F(OutputDialogs, WebPageDialogWritesThePageWithTheProgramsWriter) {
  ryvale::gui::Frm3050 d(ryvale::CompetitionDb);
  d.show();
  d.optKind[2]->setChecked(true);  // the time table
  const fs::path file = dir_.path() / "timetable.htm";
  d.ask_file = [&](QWidget*, const char*, const std::string&) {
    return std::optional<std::string>(file.string());
  };
  d.cmdOutput->click();
  ASSERT_TRUE(fs::exists(file));
  std::ifstream in(file, std::ios::binary);
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(page.find("charset=shift_jis"), std::string::npos);
  EXPECT_NE(page.rfind("</HTML>"), std::string::npos);
  EXPECT_TRUE(d.cmdOpen->isEnabled());
  EXPECT_TRUE(prompter_.messages.empty());
}

TEST_F(OutputDialogs, WebPageDialogStartsFromAllEventsAndRunsTheWebWriter) {
  ryvale::SelectedEvents = {track_, 0};
  RecordingHtmlWriters writers;
  ryvale::gui::Frm3050 d(ryvale::CompetitionDb, nullptr, &writers);
  d.show();
  EXPECT_EQ(ryvale::SelectedEvents, std::vector<int32_t>{0});
  EXPECT_EQ(d.lblEvents->text(), U("全種目"));
  EXPECT_TRUE(d.chkIndex->isEnabled());
  d.optKind[3]->setChecked(true);
  EXPECT_FALSE(d.chkIndex->isEnabled());
  d.optKind[1]->setChecked(true);
  d.chkIndex->setChecked(true);
  Shot(d, "Frm3050.png");
  d.ask_file = [&](QWidget*, const char* filter, const std::string&) {
    EXPECT_STREQ(filter, "HTMLファイル(*.htm)|*.htm|すべてのファイル(*.*)|*.*");
    return std::optional<std::string>("/w/start.htm");
  };
  d.cmdOutput->click();
  ASSERT_EQ(writers.calls.size(), 1u);
  EXPECT_EQ(writers.calls[0].pmintKbn, 1);
  EXPECT_TRUE(writers.calls[0].pmblnIndex);
  EXPECT_EQ(writers.calls[0].pmstrFileName, "/w/start.htm");
  EXPECT_EQ(writers.calls[0].pmOwnerProgress, &d.ctlProgress1->progress());
  EXPECT_TRUE(d.cmdOpen->isEnabled());
}

TEST_F(OutputDialogs, CertificateDialogPreselectsTheRoundAndPrintsThroughItsWindow) {
  ryvale::CompetitionDb.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [競技者名]) VALUES"
      " (?, 2, 1, 4, '青木')",
      track_);
  ryvale::CompetitionDb.Execute(
      "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [着順], [記録])"
      " VALUES (?, 2, 1, 4, 1, 1034)",
      track_);
  ryvale::CertificateDbPath1 = fs::path(RYVALE_BUILD_DIR) / "Kirokusho.docx";
  ryvale::CertificateDbPath2 = dir_.path() / "second.docx";
  ryvale::CertificateDbPath3 = "";
  ryvale::gui::Frm9110 d(ryvale::CompetitionDb);
  d.pmlngSelID = track_;
  d.pmlngSelRound = 2;
  d.show();
  EXPECT_EQ(d.cboShmk->currentText(), U("男子 100m 決勝"));
  EXPECT_FALSE(d.optFile[2]->isEnabled());
  Shot(d, "Frm9110.png");
  d.txtBusu->setText("2");
  d.optFile[1]->setChecked(true);
  ::Frm6090::Params p = d.ParamsFor(true);
  EXPECT_EQ(p.pmlngSelID, track_);
  EXPECT_EQ(p.pmlngSelRound, 2);
  EXPECT_EQ(p.pmstrKirokushoFile, (dir_.path() / "second.docx").string());
  EXPECT_EQ(p.pmintBusu, "2");
  EXPECT_TRUE(p.pmbolPreview);

  // Printed on the first template through stand-ins of LibreOffice and lp.
  const fs::path lpArgs = dir_.path() / "lp.args";
  ryvale::office::SetProgramsForTesting(
      Script("soffice",
             "for a; do last2=$last1; last1=$a; done\n"
             "n=$(basename \"$last1\" .docx); echo pdf > \"$last2/$n.pdf\""),
      Script("lp", "echo \"$@\" > '" + lpArgs.string() + "'"), "");
  d.optFile[0]->setChecked(true);
  ryvale::PrinterName = "Office";
  {
    ryvale::gui::Frm6090 window(nullptr, d.ParamsFor(false));
    window.show();
    QApplication::processEvents();
    Shot(window, "Frm6090.png");
    EXPECT_EQ(window.windowTitle(), U("記録証・賞状出力"));
  }
  d.cmdPrint->click();
  EXPECT_TRUE(fs::exists(lpArgs));
  EXPECT_TRUE(prompter_.messages.empty());
  std::string args;
  std::getline(std::ifstream(lpArgs), args);
  EXPECT_EQ(args.substr(0, 18), "-d Office -n 1 -- ");
  // The template of option 2 does not exist: told, nothing printed.
  fs::remove(lpArgs);
  d.optFile[1]->setChecked(true);
  d.cmdPrint->click();
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_NE(prompter_.messages[0].text.find("second.docx"), std::string::npos);
  EXPECT_FALSE(fs::exists(lpArgs));
}

}  // namespace
