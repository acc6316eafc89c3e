#include "gui/output/text_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <initializer_list>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/office_probes.h"
#include "core/prompter.h"
#include "core/selection_helpers.h"
#include "gui/core/combo_keys.h"
#include "gui/core/dialog_parts.h"
#include "gui/core/progress_widget.h"
#include "gui/core/selection_combos.h"
#include "gui/core/twips.h"
#include "gui/output/event_choice_dialog.h"
#include "gui/output/output_common.h"
#include "gui/setup/dialog_style.h"
#include "gui/setup/up_down.h"
#include "output/entry_confirmation_doc.h"
#include "output/meet_record_breakers.h"
#include "output/record_page_text.h"
#include "output/road_relay_export.h"
#include "output/text_dialog_jobs.h"
#include "output/text_listing_values.h"

namespace ryvale::gui {

namespace {

constexpr const char* kRunning = "保存しています";
constexpr const char* kDone = "データ出力が完了しました";
constexpr const char* kAborted = "処理を中断しました";

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int left, int top,
                    int width) {
  return NamedButton(parent, name, QString::fromUtf8(caption), TwipsRect(left, top, width, 360));
}

ctlProgress* Progress(QWidget* parent, int left, int top, int width) {
  auto* p = new ctlProgress(parent);
  p->setObjectName("ctlProgress1");
  p->setGeometry(TwipsRect(left, top, width, 735));
  ApplyDialogFont(p, 9);
  return p;
}

void Repaint(QWidget* dialog) {
  dialog->repaint();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The rows of the output dialog frame hold these dialogs' texts.
const output::OutputDialogRow& RowOf(std::string_view dialog) {
  return *output::FindOutputDialogRow(dialog);
}

// A filter text as the save dialog takes it, alive as long as the program.
const char* Filter(output::FilterKind kind) {
  static const std::string text = output::FilterText(output::FilterKind::kText);
  static const std::string csv = output::FilterText(output::FilterKind::kCsv);
  static const std::string excel = output::FilterText(output::FilterKind::kExcel);
  switch (kind) {
    case output::FilterKind::kText:
      return text.c_str();
    case output::FilterKind::kCsv:
      return csv.c_str();
    case output::FilterKind::kExcel:
      break;
  }
  return excel.c_str();
}

std::string Text(std::string_view text) { return std::string(text); }

// "ファイルを開く" opens the file last written, off until there is one, and "閉じる" closes.
void OpenAndClose(QDialog* dialog, QPushButton* open, QPushButton* close,
                  const std::string& written) {
  QObject::connect(open, &QPushButton::clicked, dialog,
                   [dialog, &written] { OpenWrittenFile(dialog, written); });
  QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
  open->setEnabled(false);
}

// The file box of a run, with the run's buttons and "ファイルを開く" off while it shows. The answer
// as given; when no file is chosen the run's buttons come back (nothing is open to offer).
std::optional<std::string> AskRunFile(QWidget* dialog, const TextFileAsker& ask,
                                      std::initializer_list<QPushButton*> buttons,
                                      QPushButton* open, const std::string& title,
                                      const char* filter, const std::string& preset) {
  for (QPushButton* b : buttons) b->setEnabled(false);
  if (open) open->setEnabled(false);
  std::optional<std::string> file = ask(dialog, title, filter, preset);
  if (!file || file->empty()) {
    for (QPushButton* b : buttons) b->setEnabled(true);
  }
  return file;
}

// The panel names the run and its file, painted before the writer holds the dialog.
void BeginRun(QWidget* dialog, ProgressPanel& p, const std::string& message,
              const std::string& file) {
  p.SetMsg(message);
  p.SetFileName(file);
  Repaint(dialog);
}

// The writer, with the dialog held still while it runs.
template <typename Run>
auto RunHeld(QWidget* dialog, Run&& run) {
  BusyGuard busy(dialog);
  return run();
}

// The closing message and the run's buttons back; a written file becomes the one
// "ファイルを開く" opens.
void EndRun(ProgressPanel& p, const std::string& message, bool written, const std::string& file,
            std::string& last, std::initializer_list<QPushButton*> buttons, QPushButton* open) {
  p.SetMsg(message);
  p.Refresh();
  if (written) last = file;
  for (QPushButton* b : buttons) b->setEnabled(true);
  open->setEnabled(written);
}

}  // namespace

std::optional<std::string> AskTextFile(QWidget* owner, const std::string& title, const char* filter,
                                       const std::string& preset) {
  QFileDialog dialog(owner, U(title), U((DefaultFolder / preset).string()), QtFilter(filter));
  dialog.setObjectName("dlgCommonDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  const std::optional<std::filesystem::path> file = ExecFileBox(dialog);
  if (!file) return std::nullopt;
  return file->string();
}

TextListingDialog::TextListingDialog(Database& db, QWidget* owner)
    : QDialog(owner, kFixedDialogFlags), db_(db) {}

// ---- Frm9020 ------------------------------------------------------------------------------------

Frm9020::Frm9020(Database& db, QWidget* owner) : TextListingDialog(db, owner) {
  const output::OutputDialogRow& row = RowOf("Frm9020");
  SetUpFixedDialog(this, Text(row.dialog).c_str(), U(Text(row.caption)), 9, 5880, 1440);
  ctlProgress1 = Progress(this, 120, 120, 5655);
  cmdOpen = Button(this, "cmdOpen", "ファイルを開く(&O)", 2640, 960, 1560);
  cmdCancel = Button(this, "cmdCancel", "閉じる(&C)", 4335, 960, 1440);
  cmdCancel->setDefault(true);
  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  Timer1->setInterval(1);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
  // Form_Load: the panel keeps its first texts until the job starts.
  ctlProgress1->progress().Refresh();
  OpenAndClose(this, cmdOpen, cmdCancel, LastOutputFile);
}

void Frm9020::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!ran_ && !Timer1->isActive()) Timer1->start();
}

void Frm9020::Timer1_Timer() {
  if (ran_) return;
  ran_ = true;
  TracedVoid("Frm9020.Timer1_Timer", [&] {
    const output::OutputDialogRow& row = RowOf("Frm9020");
    const std::optional<std::string> file =
        AskRunFile(this, choose_file, {cmdCancel}, nullptr, Text(row.target_title),
                   Filter(row.filter), output::DayFileName(db_, row.default_word));
    if (!file || file->empty()) {
      reject();
      return;
    }
    ProgressPanel& p = ctlProgress1->progress();
    BeginRun(this, p, Text(row.running_text), *file);
    const output::TextJobResult result =
        RunHeld(this, [&] { return output::RunFrm9020Job(db_, &p, *file); });
    std::string message = kAborted;
    if (result == output::TextJobResult::kWritten) message = Text(row.completion_text);
    if (result == output::TextJobResult::kNoData) message = output::kNoData;
    EndRun(p, message, result == output::TextJobResult::kWritten, *file, LastOutputFile,
           {cmdCancel}, cmdOpen);
  });
}

// ---- Frm9170 ------------------------------------------------------------------------------------

Frm9170::Frm9170(Database& db, QWidget* owner) : TextListingDialog(db, owner) {
  const output::OutputDialogRow& row = RowOf("Frm9170");
  SetUpFixedDialog(this, Text(row.dialog).c_str(), U(Text(row.caption)), 9, 6360, 4320);

  Frame2 = new QGroupBox(QString::fromUtf8("出力するデータ"), this);
  Frame2->setObjectName("Frame2");
  Frame2->setGeometry(TwipsRect(120, 60, 3000, 1140));
  optSelect0 = new QRadioButton(QString::fromUtf8("競技結果"), Frame2);
  optSelect0->setObjectName("optSelect0");
  optSelect0->setGeometry(TwipsRect(240, 360, 2640, 300));
  optSelect1 = new QRadioButton(QString::fromUtf8("スタートリスト"), Frame2);
  optSelect1->setObjectName("optSelect1");
  optSelect1->setGeometry(TwipsRect(240, 720, 2640, 300));
  cmdSelEvents = Button(this, "cmdSelEvents", "種目選択", 4800, 180, 1440);

  Frame1 = new QGroupBox(QString::fromUtf8("オプション"), this);
  Frame1->setObjectName("Frame1");
  Frame1->setGeometry(TwipsRect(120, 1320, 6120, 1560));
  const char* captions[] = {"総合結果を出力する", "県大会出場を出力する",
                            "氏名の姓名間のスペース調整を行う", "種目名に規格を添える"};
  const char* names[] = {"chkSogo", "chkKen", "chkAdjust", "chkKikaku"};
  QCheckBox** boxes[] = {&chkSogo, &chkKen, &chkAdjust, &chkKikaku};
  for (int i = 0; i < 4; ++i) {
    *boxes[i] = new QCheckBox(QString::fromUtf8(captions[i]), Frame1);
    (*boxes[i])->setObjectName(names[i]);
    (*boxes[i])->setGeometry(TwipsRect(240, 300 + i * 300, 5640, 300));
    (*boxes[i])->setEnabled(false);
    connect(*boxes[i], &QCheckBox::clicked, this, [this] { ctlProgress1->progress().Reset(); });
  }
  ctlProgress1 = Progress(this, 120, 3000, 6120);
  cmdOpen = Button(this, "cmdOpen", "ファイルを開く(&O)", 120, 3840, 1800);
  cmdOutput1 = Button(this, "cmdOutput1", "出力(&E)", 3240, 3840, 1440);
  cmdOutput1->setDefault(true);
  cmdCancel = Button(this, "cmdCancel", "閉じる(&C)", 4800, 3840, 1440);

  select_events = [this] { SelectEvents(this, db_); };
  connect(optSelect0, &QRadioButton::clicked, this, [this] { optSelect_Click(0); });
  connect(optSelect1, &QRadioButton::clicked, this, [this] { optSelect_Click(1); });
  connect(cmdSelEvents, &QPushButton::clicked, this, [this] {
    select_events();
    ctlProgress1->progress().Reset();
  });
  connect(cmdOutput1, &QPushButton::clicked, this, [this] { cmdOutput1_Click(); });

  // Form_Load. The dialog opens on the results, so that Output never runs without a kind.
  ctlProgress1->progress().Reset();
  OpenAndClose(this, cmdOpen, cmdCancel, LastOutputFile);
  SelectedEvents = {0};
  optSelect0->setChecked(true);
  optSelect_Click(0);
}

void Frm9170::optSelect_Click(int index) {
  Tag = std::to_string(index);
  const bool results = index == 0;
  chkSogo->setEnabled(results);
  chkKen->setEnabled(results);
  chkAdjust->setEnabled(results);
  chkKikaku->setEnabled(true);
  ctlProgress1->progress().Reset();
}

void Frm9170::cmdOutput1_Click() {
  TracedVoid("Frm9170.cmdOutput1_Click", [&] {
    const output::OutputDialogRow& row = RowOf("Frm9170");
    ProgressPanel& p = ctlProgress1->progress();
    p.Reset();
    const std::optional<std::string> file =
        AskRunFile(this, choose_file, {cmdCancel, cmdOutput1}, cmdOpen, Text(row.target_title),
                   Filter(row.filter), output::DayFileName(db_, row.default_word));
    if (!file || file->empty()) return;
    BeginRun(this, p, Text(row.running_text), *file);
    ::Frm9170::ResultOptions options;
    options.sogo = chkSogo->isChecked();
    options.ken = chkKen->isChecked();
    options.adjust = chkAdjust->isChecked();
    options.kikaku = chkKikaku->isChecked();
    const bool written = RunHeld(this, [&] {
                           return output::RunFrm9170Job(db_, &p, *file, Tag, options);
                         }) == output::TextJobResult::kWritten;
    EndRun(p, written ? Text(row.completion_text) : kAborted, written, *file, LastOutputFile,
           {cmdCancel, cmdOutput1}, cmdOpen);
  });
}

// ---- Frm9440 ------------------------------------------------------------------------------------

Frm9440::Frm9440(Database& db, QWidget* owner) : TextListingDialog(db, owner) {
  SetUpFixedDialog(this, "Frm9440", QString::fromUtf8("駅伝データエクスポート"), 9, 6360, 2040);
  lblShumoku = new QLabel(QString::fromUtf8("種目(&S)"), this);
  lblShumoku->setObjectName("lblShumoku");
  lblShumoku->setGeometry(TwipsRect(120, 180, 720, 255));
  cboShumoku = new QComboBox(this);
  cboShumoku->setObjectName("cboShumoku");
  cboShumoku->setGeometry(TwipsRect(840, 120, 5400, 330));
  lblShumoku->setBuddy(cboShumoku);
  ctlProgress1 = Progress(this, 120, 600, 6120);
  cmdOpen = Button(this, "cmdOpen", "ファイルを開く(&O)", 120, 1500, 1800);
  cmdOutput1 = Button(this, "cmdOutput1", "出力(&E)", 3240, 1500, 1440);
  cmdOutput1->setDefault(true);
  cmdCancel = Button(this, "cmdCancel", "閉じる(&C)", 4800, 1500, 1440);
  connect(cboShumoku, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    const int32_t code = cboShumoku->itemData(index).toInt();
    pmlngEventID = EventOfCode(code);
    pmlngRound = RoundOfCode(code);
  });
  connect(cmdOutput1, &QPushButton::clicked, this, [this] { cmdOutput1_Click(); });
  // Form_Load
  ctlProgress1->progress().Reset();
  OpenAndClose(this, cmdOpen, cmdCancel, LastOutputFile);
  SelectedEvents = {0};
}

void Frm9440::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Form_Activate();
}

void Frm9440::Form_Activate() {
  if (filled_) return;
  filled_ = true;
  TracedVoid("Frm9440.Form_Activate", [&] {
    {
      // Filling an empty combo selects its first item by itself: that is no choice of the
      // operator's and must not replace the event and round the main window gave.
      const QSignalBlocker quiet(cboShumoku);
      Mod3000::Refresh_cboShmkRound(*cboShumoku, db_, EventRoundCode(pmlngEventID, pmlngRound));
    }
    const int index = cboShumoku->currentIndex();
    if (index >= 0) {
      const int32_t code = cboShumoku->itemData(index).toInt();
      pmlngEventID = EventOfCode(code);
      pmlngRound = RoundOfCode(code);
    }
  });
}

void Frm9440::cmdOutput1_Click() {
  TracedVoid("Frm9440.cmdOutput1_Click", [&] {
    ProgressPanel& p = ctlProgress1->progress();
    p.Reset();
    const std::optional<std::string> file =
        AskRunFile(this, choose_file, {cmdCancel, cmdOutput1}, cmdOpen, "駅伝データエクスポート",
                   Filter(output::FilterKind::kText),
                   cboShumoku->currentIndex() < 0 ? "" : cboShumoku->currentText().toStdString());
    if (!file || file->empty()) return;
    BeginRun(this, p, kRunning, *file);
    const bool written = RunHeld(
        this, [&] { return ::Frm9440::OutputResult(db_, &p, *file, pmlngEventID, pmlngRound); });
    EndRun(p, written ? kDone : kAborted, written, *file, LastOutputFile, {cmdCancel, cmdOutput1},
           cmdOpen);
  });
}

// ---- Frm9280 ------------------------------------------------------------------------------------

Frm9280::Frm9280(Database& db, QWidget* owner) : TextListingDialog(db, owner) {
  SetUpFixedDialog(this, "Frm9280", QString::fromUtf8("記録ページ用データ出力"), 9, 6360, 2520);
  Frame3 = new QGroupBox(QString::fromUtf8("オプション"), this);
  Frame3->setObjectName("Frame3");
  Frame3->setGeometry(TwipsRect(120, 60, 6120, 840));
  txtJun = new QLineEdit(QStringLiteral("6"), Frame3);
  txtJun->setObjectName("txtJun");
  txtJun->setAlignment(Qt::AlignRight);
  txtJun->setMaxLength(3);
  // 1 to 999 only: digits, and the run refuses what is not a place.
  txtJun->setValidator(new QIntValidator(1, 999, txtJun));
  txtJun->setGeometry(TwipsRect(240, 360, 600, 330));
  udnOver = new UpDown(txtJun, 1, 999, Frame3);
  udnOver->setObjectName("udnOver");
  udnOver->setGeometry(TwipsRect(840, 360, 270, 330));
  auto* lblOver2 = new QLabel(QString::fromUtf8("位まで"), Frame3);
  lblOver2->setObjectName("lblOver2");
  lblOver2->setGeometry(TwipsRect(1200, 400, 1200, 255));
  ctlProgress1 = Progress(this, 120, 1020, 6120);
  cmdOpen = Button(this, "cmdOpen", "ファイルを開く(&O)", 120, 1980, 1800);
  cmdOutput1 = Button(this, "cmdOutput1", "出力(&E)", 3240, 1980, 1440);
  cmdOutput1->setDefault(true);
  cmdCancel = Button(this, "cmdCancel", "閉じる(&C)", 4800, 1980, 1440);
  connect(cmdOutput1, &QPushButton::clicked, this, [this] { cmdOutput1_Click(); });
  // Form_Load
  ctlProgress1->progress().Reset();
  OpenAndClose(this, cmdOpen, cmdCancel, LastOutputFile);
}

void Frm9280::cmdOutput1_Click() {
  TracedVoid("Frm9280.cmdOutput1_Click", [&] {
    bool number = false;
    const int n = txtJun->text().trimmed().toInt(&number);
    if (!number || n < 1 || n > 999) {
      MsgBox("何位まで出力するかを 1 から 999 の数で入力してください。", MsgButtons::kOk,
             MsgIcon::kExclamation, "記録ページ用データ出力");
      txtJun->setFocus();
      txtJun->selectAll();
      return;
    }
    ProgressPanel& p = ctlProgress1->progress();
    const std::optional<std::string> file =
        AskRunFile(this, choose_file, {cmdCancel, cmdOutput1}, cmdOpen, "記録ページ用データ出力",
                   Filter(output::FilterKind::kText), output::DayFileName(db_, "記録データ"));
    if (!file || file->empty()) {
      p.Reset();
      return;
    }
    BeginRun(this, p, kRunning, *file);
    const bool written =
        RunHeld(this, [&] { return ::Frm9280::Writer(db_, &p).OutputResultMain(*file, n); });
    EndRun(p, written ? kDone : kAborted, written, *file, LastOutputFile, {cmdCancel, cmdOutput1},
           cmdOpen);
  });
}

// ---- Frm9320 ------------------------------------------------------------------------------------

Frm9320::Frm9320(Database& db, QWidget* owner, output::AffiliationWriters* writers)
    : TextListingDialog(db, owner) {
  if (!writers) {
    own_writers_ = std::make_unique<ProgramAffiliationWriters>();
    writers = own_writers_.get();
  }
  writers_ = writers;
  SetUpFixedDialog(this, "Frm9320", QString::fromUtf8(::Frm9320::kCaption), 12, 6360, 1920);
  lblShozoku = new QLabel(QString::fromUtf8("所属(&T)"), this);
  lblShozoku->setObjectName("lblShozoku");
  lblShozoku->setGeometry(TwipsRect(240, 180, 900, 255));
  cboTeam = new QComboBox(this);
  cboTeam->setObjectName("cboTeam");
  cboTeam->setEditable(true);
  PassEnterToDialog(cboTeam);
  cboTeam->setInsertPolicy(QComboBox::NoInsert);
  cboTeam->setGeometry(TwipsRect(1200, 120, 3615, 360));
  lblShozoku->setBuddy(cboTeam);
  ctlProgress1 = Progress(this, 120, 600, 6135);
  cmdOpen = Button(this, "cmdOpen", "ファイルを開く(&O)", 120, 1440, 1440);
  cmdOK = Button(this, "cmdOK", "ファイル出力(&E)", 3240, 1440, 1440);
  cmdOK->setDefault(true);
  cmdCancel = Button(this, "cmdCancel", "閉じる(&C)", 4800, 1440, 1440);
  for (QPushButton* b : {cmdOpen, cmdOK, cmdCancel}) ryvale::gui::ApplyProportionalFont(b, 9);
  connect(cboTeam, &QComboBox::editTextChanged, this, [this] { ctlProgress1->progress().Reset(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  // Form_Load
  ctlProgress1->progress().Reset();
  OpenAndClose(this, cmdOpen, cmdCancel, LastOutputFile);
  for (const std::string& team : ::Frm9320::Combo_Set(db_)) cboTeam->addItem(U(team));
  cboTeam->setCurrentIndex(-1);
  cboTeam->setEditText(QString());
}

Frm9320::~Frm9320() = default;

void Frm9320::cmdOK_Click() {
  TracedVoid("Frm9320.cmdOK_Click", [&] {
    // Mod0200.CheckWord: the converter behind the Word step.
    if (!Mod0200::CheckWord()) return;
    ProgressPanel& p = ctlProgress1->progress();
    const std::string team = cboTeam->currentText().trimmed().toStdString();
    const std::optional<std::string> file =
        AskRunFile(this, choose_file, {cmdCancel, cmdOK}, cmdOpen, ::Frm9320::kCaption,
                   ::Frm9320::kFilter, ::Frm9320::DefaultFileName(team));
    if (!file) {
      p.SetProgressValue(0);
      p.SetMsg(kAborted);
      return;
    }
    if (file->empty()) return;
    if (parentWidget()) parentWidget()->repaint();
    output::AffiliationParams params = ::Frm9320::ParamsFor(team, *file, &p);
    params.waiting = [] { QApplication::processEvents(); };
    const output::WriterOutcome outcome =
        RunWriter(this, [&] { return writers_->Frm9330(params); });
    KeepWrittenFile(outcome, LastOutputFile, cmdOpen);
    cmdCancel->setEnabled(true);
    cmdOK->setEnabled(true);
  });
}

// ---- Frm9360 ------------------------------------------------------------------------------------

Frm9360::Frm9360(Database& db, QWidget* owner) : TextListingDialog(db, owner) {
  SetUpFixedDialog(this, "Frm9360", QString::fromUtf8(::Frm9360::kCaption), 12, 6360, 3840);
  fraShurui = new QGroupBox(QString::fromUtf8("出力内容"), this);
  fraShurui->setObjectName("fraShurui");
  fraShurui->setGeometry(TwipsRect(120, 60, 6120, 660));
  optSelect0 = new QRadioButton(QString::fromUtf8("Word形式(.docx)"), fraShurui);
  optSelect0->setObjectName("optSelect0");
  optSelect0->setGeometry(TwipsRect(240, 300, 2760, 300));
  optSelect1 = new QRadioButton(QString::fromUtf8("タブ区切りファイル"), fraShurui);
  optSelect1->setObjectName("optSelect1");
  optSelect1->setGeometry(TwipsRect(3120, 300, 2880, 300));
  lstCheck = new QListWidget(this);
  lstCheck->setObjectName("lstCheck");
  lstCheck->setGeometry(TwipsRect(120, 840, 6120, 1140));
  lblPrinter = new QLabel(QString::fromUtf8("プリンタ(&R)"), this);
  lblPrinter->setObjectName("lblPrinter");
  lblPrinter->setGeometry(TwipsRect(120, 2130, 1560, 255));
  cboPrinter = new QComboBox(this);
  cboPrinter->setObjectName("cboPrinter");
  cboPrinter->setGeometry(TwipsRect(1680, 2070, 4560, 360));
  lblPrinter->setBuddy(cboPrinter);
  ctlProgress1 = Progress(this, 120, 2520, 6120);
  cmdOpen = Button(this, "cmdOpen", "ファイルを開く(&O)", 120, 3360, 1440);
  cmdPrint = Button(this, "cmdPrint", "プリンタ印刷(&P)", 1680, 3360, 1440);
  cmdOutput1 = Button(this, "cmdOutput1", "ファイル出力(&E)", 3240, 3360, 1440);
  cmdOutput1->setDefault(true);
  cmdCancel = Button(this, "cmdCancel", "閉じる(&C)", 4800, 3360, 1440);
  for (QPushButton* b : {cmdOpen, cmdPrint, cmdOutput1, cmdCancel})
    ryvale::gui::ApplyProportionalFont(b, 9);
  ApplyDialogFont(ctlProgress1, 9);

  run_docx = [this](const ::Frm9480::Params& p) {
    ::Frm9480::Params run = p;
    run.waiting = [] { QApplication::processEvents(); };
    ::Frm9480::Writer writer(db_, std::move(run));
    return writer.Timer1_Timer();
  };
  auto reset = [this] { ctlProgress1->progress().Reset(); };
  connect(optSelect0, &QRadioButton::toggled, this, [this, reset](bool on) {
    if (!on) return;
    cmdPrint->setEnabled(true);
    reset();
  });
  connect(optSelect1, &QRadioButton::toggled, this, [this, reset](bool on) {
    if (!on) return;
    cmdPrint->setEnabled(false);
    reset();
  });
  connect(lstCheck, &QListWidget::itemChanged, this, reset);
  connect(lstCheck, &QListWidget::itemClicked, this, reset);
  connect(cboPrinter, &QComboBox::activated, this, reset);
  connect(cmdOutput1, &QPushButton::clicked, this, [this] { cmdOutput1_Click(); });
  connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });

  // Form_Load
  ctlProgress1->progress().Reset();
  OpenAndClose(this, cmdOpen, cmdCancel, LastOutputFile);
  optSelect0->setChecked(true);
  cmdPrint->setEnabled(true);
  for (const ::Frm9360::MasterItem& m : ::Frm9360::Refresh_lstCheck(db_)) {
    auto* item = new QListWidgetItem(U(m.name), lstCheck);
    item->setData(Qt::UserRole, m.id);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  if (lstCheck->count() > 0) lstCheck->setCurrentRow(0);
  Mod0180::SetcboPrinter(*cboPrinter);
}

std::vector<int32_t> Frm9360::MasterList() const {
  std::vector<int32_t> ids;
  for (int i = 0; i < lstCheck->count(); ++i) {
    if (lstCheck->item(i)->checkState() == Qt::Checked) {
      ids.push_back(lstCheck->item(i)->data(Qt::UserRole).toInt());
    }
  }
  return ids;
}

void Frm9360::WayOut() {
  cmdCancel->setEnabled(true);
  cmdOutput1->setEnabled(true);
  cmdPrint->setEnabled(optSelect0->isChecked());
}

void Frm9360::cmdOutput1_Click() {
  TracedVoid("Frm9360.cmdOutput1_Click", [&] {
    ProgressPanel& p = ctlProgress1->progress();
    p.Reset();
    for (QPushButton* b : {cmdCancel, cmdOutput1, cmdPrint, cmdOpen}) b->setEnabled(false);
    const std::vector<int32_t> masters = MasterList();
    if (masters.empty()) {
      MsgBox(::Frm9360::kNoTarget, MsgButtons::kOk, MsgIcon::kCritical);
      WayOut();
      return;
    }
    const bool word = optSelect0->isChecked();
    const std::optional<std::string> file = choose_file(
        this, ::Frm9360::kCaption, word ? ::Frm9360::kWordFilter : ::Frm9360::kTextFilter,
        output::DayFileName(db_, ::Frm9360::kDefaultWord));
    if (!file || file->empty()) {
      p.SetProgressValue(0);
      if (!file) p.SetMsg(kAborted);
      WayOut();
      return;
    }
    bool written = false;
    std::string target = *file;
    {
      BusyGuard busy(this);
      if (parentWidget()) parentWidget()->repaint();
      if (word) {
        const output::WriterOutcome o =
            run_docx(::Frm9360::WordParams(*file, masters, &p, PrinterName));
        TellOutcome(o);
        written = o.written;
        if (!o.file.empty()) target = o.file.string();
      } else {
        written = ::Frm9360::OutputWorkFile(db_, &p, *file, masters);
      }
    }
    if (written) {
      LastOutputFile = target;
      p.SetMsg(::Frm9360::kDone);
      p.SetProgressValue(p.Max());
      cmdOpen->setEnabled(true);
    } else {
      p.SetMsg(kAborted);
    }
    WayOut();
  });
}

void Frm9360::cmdPrint_Click() {
  TracedVoid("Frm9360.cmdPrint_Click", [&] {
    ProgressPanel& p = ctlProgress1->progress();
    p.Reset();
    for (QPushButton* b : {cmdCancel, cmdOutput1, cmdPrint, cmdOpen}) b->setEnabled(false);
    Mod0180::TakePrinter(*cboPrinter);
    const std::vector<int32_t> masters = MasterList();
    if (masters.empty()) {
      MsgBox(::Frm9360::kNoTarget, MsgButtons::kOk, MsgIcon::kCritical);
      WayOut();
      return;
    }
    {
      BusyGuard busy(this);
      if (parentWidget()) parentWidget()->repaint();
      TellOutcome(run_docx(::Frm9360::WordParams("", masters, &p, PrinterName)));
    }
    p.SetProgressValue(p.Max());
    WayOut();
  });
}

// ---- the menu's commands ------------------------------------------------------------------------

void ShowNewspaperText(QWidget* owner) {
  Frm9020 dialog(CompetitionDb, owner);
  dialog.exec();
}

void ShowCsvExport(QWidget* owner) {
  Frm9170 dialog(CompetitionDb, owner);
  dialog.exec();
}

void ShowRoadRelayExport(QWidget* owner, int32_t eventId, int32_t round) {
  Frm9440 dialog(CompetitionDb, owner);
  dialog.pmlngEventID = eventId;
  dialog.pmlngRound = round;
  dialog.exec();
}

void ShowRecordPage(QWidget* owner) {
  Frm9280 dialog(CompetitionDb, owner);
  dialog.exec();
}

void ShowEntryConfirmation(QWidget* owner) {
  Frm9320 dialog(CompetitionDb, owner);
  dialog.exec();
}

void ShowMeetRecordBreakers(QWidget* owner) {
  Frm9360 dialog(CompetitionDb, owner);
  dialog.exec();
}

}  // namespace ryvale::gui
