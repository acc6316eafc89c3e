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

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/office_probes.h"
#include "core/prompter.h"
#include "core/selection_helpers.h"
#include "gui/core/combo_keys.h"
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
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setGeometry(TwipsRect(left, top, width, 360));
  return b;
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

}  // namespace

std::optional<std::string> AskTextFile(QWidget* owner, const std::string& title, const char* filter,
                                       const std::string& preset) {
  QFileDialog dialog(owner, U(title), U((DefaultFolder / preset).string()), QtFilter(filter));
  dialog.setObjectName("dlgCommonDialog");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first().toStdString();
}

// ---- Frm9020 ------------------------------------------------------------------------------------

Frm9020::Frm9020(Database& db, QWidget* owner) : QDialog(owner, kFixedDialogFlags), db_(db) {
  const output::OutputDialogRow& row = RowOf("Frm9020");
  setObjectName(U(Text(row.dialog)));
  setWindowTitle(U(Text(row.caption)));
  setModal(true);
  ApplyDialogFont(this, 9);
  setFixedSize(Px(5880), Px(1440));
  ctlProgress1 = Progress(this, 120, 120, 5655);
  cmdOpen = Button(this, "cmdOpen", "ファイルを開く(&O)", 2640, 960, 1560);
  cmdCancel = Button(this, "cmdCancel", "閉じる(&C)", 4335, 960, 1440);
  cmdCancel->setDefault(true);
  connect(cmdOpen, &QPushButton::clicked, this, [this] { OpenWrittenFile(this, LastOutputFile); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  Timer1->setInterval(1);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
  // Form_Load: the panel keeps its first texts until the job starts.
  ctlProgress1->progress().Refresh();
  cmdOpen->setEnabled(false);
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
    cmdCancel->setEnabled(false);
    const std::optional<std::string> file =
        choose_file(this, Text(row.target_title), Filter(row.filter),
                    output::DayFileName(db_, row.default_word));
    if (!file || file->empty()) {
      cmdCancel->setEnabled(true);
      reject();
      return;
    }
    ProgressPanel& p = ctlProgress1->progress();
    p.SetMsg(Text(row.running_text));
    p.SetFileName(*file);
    Repaint(this);
    output::TextJobResult result;
    {
      BusyGuard busy(this);
      result = output::RunFrm9020Job(db_, &p, *file);
    }
    switch (result) {
      case output::TextJobResult::kWritten:
        p.SetMsg(Text(row.completion_text));
        LastOutputFile = *file;
        break;
      case output::TextJobResult::kNoData:
        p.SetMsg(output::kNoData);
        break;
      case output::TextJobResult::kNotWritten:
        p.SetMsg(kAborted);
        break;
    }
    p.Refresh();
    cmdOpen->setEnabled(result == output::TextJobResult::kWritten);
    cmdCancel->setEnabled(true);
  });
}

// ---- Frm9170 ------------------------------------------------------------------------------------

Frm9170::Frm9170(Database& db, QWidget* owner) : QDialog(owner, kFixedDialogFlags), db_(db) {
  const output::OutputDialogRow& row = RowOf("Frm9170");
  setObjectName(U(Text(row.dialog)));
  setWindowTitle(U(Text(row.caption)));
  setModal(true);
  ApplyDialogFont(this, 9);
  setFixedSize(Px(6360), Px(4320));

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
  connect(cmdOpen, &QPushButton::clicked, this, [this] { OpenWrittenFile(this, LastOutputFile); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Form_Load. The dialog opens on the results, so that Output never runs without a kind.
  ctlProgress1->progress().Reset();
  cmdOpen->setEnabled(false);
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
    cmdCancel->setEnabled(false);
    cmdOutput1->setEnabled(false);
    cmdOpen->setEnabled(false);
    ProgressPanel& p = ctlProgress1->progress();
    p.Reset();
    const std::optional<std::string> file =
        choose_file(this, Text(row.target_title), Filter(row.filter),
                    output::DayFileName(db_, row.default_word));
    if (!file || file->empty()) {
      cmdCancel->setEnabled(true);
      cmdOutput1->setEnabled(true);
      return;
    }
    p.SetMsg(Text(row.running_text));
    p.SetFileName(*file);
    Repaint(this);
    ::Frm9170::ResultOptions options;
    options.sogo = chkSogo->isChecked();
    options.ken = chkKen->isChecked();
    options.adjust = chkAdjust->isChecked();
    options.kikaku = chkKikaku->isChecked();
    output::TextJobResult result;
    {
      BusyGuard busy(this);
      result = output::RunFrm9170Job(db_, &p, *file, Tag, options);
    }
    const bool written = result == output::TextJobResult::kWritten;
    p.SetMsg(written ? Text(row.completion_text) : kAborted);
    p.Refresh();
    if (written) LastOutputFile = *file;
    cmdCancel->setEnabled(true);
    cmdOutput1->setEnabled(true);
    cmdOpen->setEnabled(written);
  });
}

// ---- Frm9440 ------------------------------------------------------------------------------------

Frm9440::Frm9440(Database& db, QWidget* owner) : QDialog(owner, kFixedDialogFlags), db_(db) {
  setObjectName("Frm9440");
  setWindowTitle(QString::fromUtf8("駅伝データエクスポート"));
  setModal(true);
  ApplyDialogFont(this, 9);
  setFixedSize(Px(6360), Px(2040));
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
  connect(cmdOpen, &QPushButton::clicked, this, [this] { OpenWrittenFile(this, LastOutputFile); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Form_Load
  ctlProgress1->progress().Reset();
  cmdOpen->setEnabled(false);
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
    cmdCancel->setEnabled(false);
    cmdOutput1->setEnabled(false);
    cmdOpen->setEnabled(false);
    ProgressPanel& p = ctlProgress1->progress();
    p.Reset();
    const std::optional<std::string> file =
        choose_file(this, "駅伝データエクスポート", Filter(output::FilterKind::kText),
                    cboShumoku->currentIndex() < 0 ? "" : cboShumoku->currentText().toStdString());
    if (!file || file->empty()) {
      cmdCancel->setEnabled(true);
      cmdOutput1->setEnabled(true);
      return;
    }
    p.SetMsg(kRunning);
    p.SetFileName(*file);
    Repaint(this);
    bool written = false;
    {
      BusyGuard busy(this);
      written = ::Frm9440::OutputResult(db_, &p, *file, pmlngEventID, pmlngRound);
    }
    p.SetMsg(written ? kDone : kAborted);
    p.Refresh();
    if (written) LastOutputFile = *file;
    cmdCancel->setEnabled(true);
    cmdOutput1->setEnabled(true);
    cmdOpen->setEnabled(written);
  });
}

// ---- Frm9280 ------------------------------------------------------------------------------------

Frm9280::Frm9280(Database& db, QWidget* owner) : QDialog(owner, kFixedDialogFlags), db_(db) {
  setObjectName("Frm9280");
  setWindowTitle(QString::fromUtf8("記録ページ用データ出力"));
  setModal(true);
  ApplyDialogFont(this, 9);
  setFixedSize(Px(6360), Px(2520));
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
  connect(cmdOpen, &QPushButton::clicked, this, [this] { OpenWrittenFile(this, LastOutputFile); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Form_Load
  ctlProgress1->progress().Reset();
  cmdOpen->setEnabled(false);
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
    cmdCancel->setEnabled(false);
    cmdOutput1->setEnabled(false);
    cmdOpen->setEnabled(false);
    ProgressPanel& p = ctlProgress1->progress();
    const std::optional<std::string> file =
        choose_file(this, "記録ページ用データ出力", Filter(output::FilterKind::kText),
                    output::DayFileName(db_, "記録データ"));
    if (!file || file->empty()) {
      p.Reset();
      cmdCancel->setEnabled(true);
      cmdOutput1->setEnabled(true);
      return;
    }
    p.SetMsg(kRunning);
    p.SetFileName(*file);
    Repaint(this);
    bool written = false;
    {
      BusyGuard busy(this);
      written = ::Frm9280::Writer(db_, &p).OutputResultMain(*file, n);
    }
    p.SetMsg(written ? kDone : kAborted);
    p.Refresh();
    if (written) LastOutputFile = *file;
    cmdCancel->setEnabled(true);
    cmdOutput1->setEnabled(true);
    cmdOpen->setEnabled(written);
  });
}

// ---- Frm9320 ------------------------------------------------------------------------------------

Frm9320::Frm9320(Database& db, QWidget* owner, output::AffiliationWriters* writers)
    : QDialog(owner, kFixedDialogFlags), db_(db) {
  if (!writers) {
    own_writers_ = std::make_unique<ProgramAffiliationWriters>();
    writers = own_writers_.get();
  }
  writers_ = writers;
  setObjectName("Frm9320");
  setWindowTitle(QString::fromUtf8(::Frm9320::kCaption));
  setModal(true);
  ApplyDialogFont(this, 12);
  setFixedSize(Px(6360), Px(1920));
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
  connect(cmdOpen, &QPushButton::clicked, this, [this] { OpenWrittenFile(this, LastOutputFile); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Form_Load
  ctlProgress1->progress().Reset();
  cmdOpen->setEnabled(false);
  for (const std::string& team : ::Frm9320::Combo_Set(db_)) cboTeam->addItem(U(team));
  cboTeam->setCurrentIndex(-1);
  cboTeam->setEditText(QString());
}

Frm9320::~Frm9320() = default;

void Frm9320::cmdOK_Click() {
  TracedVoid("Frm9320.cmdOK_Click", [&] {
    // Mod0200.CheckWord: the converter behind the Word step.
    if (!Mod0200::CheckWord()) return;
    cmdCancel->setEnabled(false);
    cmdOK->setEnabled(false);
    cmdOpen->setEnabled(false);
    ProgressPanel& p = ctlProgress1->progress();
    const std::string team = cboTeam->currentText().trimmed().toStdString();
    const std::optional<std::string> file = choose_file(
        this, ::Frm9320::kCaption, ::Frm9320::kFilter, ::Frm9320::DefaultFileName(team));
    if (!file) {
      p.SetProgressValue(0);
      p.SetMsg(kAborted);
      cmdCancel->setEnabled(true);
      cmdOK->setEnabled(true);
      return;
    }
    if (file->empty()) {
      cmdCancel->setEnabled(true);
      cmdOK->setEnabled(true);
      return;
    }
    if (parentWidget()) parentWidget()->repaint();
    output::AffiliationParams params = ::Frm9320::ParamsFor(team, *file, &p);
    params.waiting = [] { QApplication::processEvents(); };
    output::WriterOutcome outcome;
    {
      BusyGuard busy(this);
      outcome = writers_->Frm9330(params);
    }
    TellOutcome(outcome);
    if (outcome.written && !outcome.file.empty()) {
      LastOutputFile = outcome.file.string();
      cmdOpen->setEnabled(true);
    }
    cmdCancel->setEnabled(true);
    cmdOK->setEnabled(true);
  });
}

// ---- Frm9360 ------------------------------------------------------------------------------------

Frm9360::Frm9360(Database& db, QWidget* owner) : QDialog(owner, kFixedDialogFlags), db_(db) {
  setObjectName("Frm9360");
  setWindowTitle(QString::fromUtf8(::Frm9360::kCaption));
  setModal(true);
  ApplyDialogFont(this, 12);
  setFixedSize(Px(6360), Px(3840));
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
  connect(cmdOpen, &QPushButton::clicked, this, [this] { OpenWrittenFile(this, LastOutputFile); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Form_Load
  ctlProgress1->progress().Reset();
  cmdOpen->setEnabled(false);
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
    const int index = cboPrinter->currentIndex();
    PrinterName = index <= 0 ? std::string() : cboPrinter->currentText().toStdString();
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
