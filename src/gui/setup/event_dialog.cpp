#include "gui/setup/event_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QVariant>

#include "gui/core/combo_keys.h"
#include "gui/core/folder_dialog.h"
#include "gui/core/twips.h"
#include "gui/setup/byte_limit_validator.h"
#include "gui/setup/dialog_style.h"
#include "gui/setup/up_down.h"
#include "setup/date_shift.h"

using ryvale::gui::ByteLimitValidator;
using ryvale::gui::Px;
using ryvale::gui::TwipsRect;
using ryvale::gui::UpDown;
using ryvale::setup::EventClass;
using ryvale::setup::EventField;

namespace {

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
std::string S(const QString& s) { return s.toStdString(); }

// Disabled round boxes are a fixed light grey whatever the system colours are; their values stay
// readable on it.
const QColor kDisabledGrey(0xC0, 0xC0, 0xC0);
const QColor kDisabledText(0x6D, 0x6D, 0x6D);

constexpr int kBoxHeight = 300;
constexpr int kSpinWidth = 240;

// Columns of the round grid, left edges in twips inside fraRound.
constexpr int kColRow = 120;
constexpr int kColName = 390;
constexpr int kColLanes = 1470;
constexpr int kColHeats = 2220;
constexpr int kColHeatsLabel = 2940;
constexpr int kColPlaces = 3240;
constexpr int kColPlus = 4380;
constexpr int kColHand = 5220;
constexpr int kColDate = 5580;
constexpr int kColStart = 6600;
constexpr int kColCall = 7380;
constexpr int kColBS = 8190;
constexpr int kHeadingTop = 240;
constexpr int kRowTop[3] = {540, 900, 1260};

QLabel* Label(QWidget* parent, const char* text, QRect twips, Qt::Alignment align = Qt::AlignLeft) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setTextFormat(Qt::PlainText);
  l->setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
  l->setAlignment(align | Qt::AlignVCenter);
  return l;
}

QLineEdit* Box(QWidget* parent, const QString& name, int left, int top, int width) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setGeometry(TwipsRect(left, top, width, kBoxHeight));
  return box;
}

// A right-aligned number box with its spinner on the right.
QLineEdit* NumberBox(QWidget* parent, const QString& name, int left, int top, int chars,
                     UpDown*& spinner, const QString& spinner_name, int min, int max) {
  QLineEdit* box = Box(parent, name, left, top, 450);
  box->setAlignment(Qt::AlignRight);
  box->setMaxLength(chars);
  spinner = new UpDown(box, min, max, parent);
  spinner->setObjectName(spinner_name);
  spinner->setGeometry(TwipsRect(left + 450, top, kSpinWidth, kBoxHeight));
  return box;
}

QComboBox* FreeTextCombo(QWidget* parent, const QString& name, QRect twips, int limit_bytes) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->setEditable(true);
  ryvale::gui::PassEnterToDialog(combo);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setCompleter(nullptr);
  combo->setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
  new ByteLimitValidator(limit_bytes, combo->lineEdit());
  return combo;
}

void SetComboText(QComboBox* combo, const std::string& text) {
  ByteLimitValidator::SetText(combo->lineEdit(), Q(text));
}

void SetItems(QComboBox* combo, const std::vector<std::string>& items) {
  const QString text = combo->currentText();
  combo->clear();
  for (const std::string& item : items) combo->addItem(Q(item));
  combo->setCurrentIndex(-1);
  ByteLimitValidator::SetText(combo->lineEdit(), text);
}

void Paint(QWidget* box, bool enabled) {
  QPalette p = box->palette();
  p.setBrush(QPalette::Base, enabled
                                 ? QApplication::palette().brush(QPalette::Active, QPalette::Base)
                                 : QBrush(kDisabledGrey));
  p.setColor(QPalette::Disabled, QPalette::Text, kDisabledText);
  box->setPalette(p);
  if (auto* combo = qobject_cast<QComboBox*>(box); combo && combo->lineEdit()) {
    combo->lineEdit()->setPalette(p);
  }
}

void Enable(QWidget* box, bool enabled, UpDown* spinner = nullptr) {
  box->setEnabled(enabled);
  if (spinner) spinner->setEnabled(enabled);
  Paint(box, enabled);
}

}  // namespace

Frm2010::Frm2010(ryvale::Database& db, int32_t pmlngSelID, QWidget* owner,
                 std::string schema_version)
    : QDialog(owner, ryvale::gui::kFixedDialogFlags),
      model_(db, pmlngSelID, std::move(schema_version), ryvale::setup::CurrentYear()) {
  setObjectName("Frm2010");
  setWindowTitle(Q(ryvale::setup::kEventDialogCaption));
  setModal(true);
  ryvale::gui::ApplyDialogFont(this, 9);
  setFixedSize(Px(8760), Px(5040));
  BuildControls();
  loaded_ = model_.Form_Load();
  ShowValues();
  ApplyControlStates();
}

void Frm2010::BuildControls() {
  Label(this, "部門", QRect(120, 135, 1140, 300));
  cboBumon = FreeTextCombo(this, "cboBumon", QRect(1320, 120, 2880, 330), 20);
  Label(this, "種目", QRect(4440, 135, 600, 300));
  cboShumoku = FreeTextCombo(this, "cboShumoku", QRect(5100, 120, 2880, 330), 20);
  Label(this, "競技者マスタ", QRect(120, 555, 1140, 300));
  cboCmpt = new QComboBox(this);
  cboCmpt->setObjectName("cboCmpt");
  cboCmpt->setGeometry(TwipsRect(1320, 540, 2880, 330));
  Label(this, "規格", QRect(4440, 555, 600, 300));
  cboKikaku = FreeTextCombo(this, "cboKikaku", QRect(5100, 540, 2880, 330), 20);

  fraTorF = new QGroupBox(QString::fromUtf8("トラック/フィールド"), this);
  fraTorF->setObjectName("fraTorF");
  fraTorF->setGeometry(TwipsRect(120, 1020, 5040, 1020));
  const QRect torf_places[5] = {QRect(150, 300, 1680, 300), QRect(1860, 300, 1860, 300),
                                QRect(3780, 300, 1200, 300), QRect(150, 630, 1680, 300),
                                QRect(1860, 630, 1200, 300)};
  for (int i = 0; i < 5; ++i) {
    optTorF[i] = new QRadioButton(Q(ryvale::setup::kEventClassCaptions[i]), fraTorF);
    optTorF[i]->setObjectName(QString("optTorF%1").arg(i));
    const QRect& r = torf_places[i];
    optTorF[i]->setGeometry(TwipsRect(r.x(), r.y(), r.width(), r.height()));
  }
  fraWind = new QGroupBox(QString::fromUtf8("風力計測"), this);
  fraWind->setObjectName("fraWind");
  fraWind->setGeometry(TwipsRect(5280, 1020, 1200, 1020));
  const char* winds[2] = {"する", "しない"};
  const char* formats[2] = {"xx秒xx", "xx分xx秒xx"};
  for (int i = 0; i < 2; ++i) {
    optWind[i] = new QRadioButton(QString::fromUtf8(winds[i]), fraWind);
    optWind[i]->setObjectName(QString("optWind%1").arg(i));
    optWind[i]->setGeometry(TwipsRect(150, 300 + 330 * i, 960, 300));
  }
  fraFormat = new QGroupBox(QString::fromUtf8("タイムの表示"), this);
  fraFormat->setObjectName("fraFormat");
  fraFormat->setGeometry(TwipsRect(6600, 1020, 2040, 1020));
  for (int i = 0; i < 2; ++i) {
    optFormat[i] = new QRadioButton(QString::fromUtf8(formats[i]), fraFormat);
    optFormat[i]->setObjectName(QString("optFormat%1").arg(i));
    optFormat[i]->setGeometry(TwipsRect(150, 300 + 330 * i, 1800, 300));
  }

  fraRound = new QGroupBox(QString::fromUtf8("ラウンド設定"), this);
  fraRound->setObjectName("fraRound");
  fraRound->setGeometry(TwipsRect(120, 2160, 8520, 1680));
  const ryvale::setup::EventControlStates rules = model_.ControlStates();
  QWidget* f = fraRound;
  const int h = kBoxHeight;
  Label(f, "呼称", QRect(kColName, kHeadingTop, 1020, h), Qt::AlignHCenter);
  Label(f, "ﾚｰﾝ数", QRect(kColLanes, kHeadingTop, 690, h), Qt::AlignHCenter);
  Label(f, "組数", QRect(kColHeats, kHeadingTop, 690, h), Qt::AlignHCenter);
  Label(f, "通過基準", QRect(kColPlaces, kHeadingTop, 1830, h), Qt::AlignHCenter);
  Label(f, "手動", QRect(kColHand - 90, kHeadingTop, 420, h), Qt::AlignHCenter);
  Label(f, "日付", QRect(kColDate, kHeadingTop, 960, h), Qt::AlignHCenter);
  Label(f, "開始時刻", QRect(kColStart, kHeadingTop, 720, h), Qt::AlignHCenter);
  Label(f, "招集時刻", QRect(kColCall, kHeadingTop, 720, h), Qt::AlignHCenter);
  lblBS = Label(f, "BS", QRect(kColBS - 60, kHeadingTop, 300, h), Qt::AlignHCenter);
  lblBS->setToolTip(Q(ryvale::setup::kEventBsTooltip));
  const char* marks[3] = {"①", "②", "③"};
  for (int r = 0; r < 3; ++r) {
    const int top = kRowTop[r];
    Label(f, marks[r], QRect(kColRow, top, 270, h));
    txtKosho[r] = Box(f, QString("txtKosho%1").arg(r), kColName, top, 1020);
    new ByteLimitValidator(10, txtKosho[r]);
    const bool final_round = r == 2;
    txtLanes[r] = NumberBox(f, QString("txtLanes%1").arg(r), kColLanes, top,
                            final_round ? rules.lanes2_chars : 2, udnLane[r],
                            QString("udnLane%1").arg(r), 1, final_round ? rules.lanes2_max : 99);
    txtKumi[r] = NumberBox(f, QString("txtKumi%1").arg(r), kColHeats, top, 2, udnKumi[r],
                           QString("udnKumi%1").arg(r), 0, 99);
    Label(f, "組", QRect(kColHeatsLabel, top, 240, h));
    if (r < 2) {
      txtChaku[r] = NumberBox(f, QString("txtChaku%1").arg(r), kColPlaces, top, 2, udnChaku[r],
                              QString("udnChaku%1").arg(r), 0, 99);
      Label(f, "着＋", QRect(kColPlaces + 720, top, 420, h), Qt::AlignHCenter);
      txtPlus[r] = NumberBox(f, QString("txtPlus%1").arg(r), kColPlus, top, 2, udnPlus[r],
                             QString("udnPlus%1").arg(r), 0, 99);
    }
    chkHand[r] = new QCheckBox(f);
    chkHand[r]->setObjectName(QString("chkHand%1").arg(r));
    chkHand[r]->setGeometry(TwipsRect(kColHand, top, 300, h));
    cboDate[r] = FreeTextCombo(f, QString("cboDate%1").arg(r), QRect(kColDate, top, 960, h), 5);
    txtTimeStat[r] = Box(f, QString("txtTimeStat%1").arg(r), kColStart, top, 720);
    txtTimeStat[r]->setMaxLength(5);
    txtTimeMeet[r] = Box(f, QString("txtTimeMeet%1").arg(r), kColCall, top, 720);
    txtTimeMeet[r]->setMaxLength(5);
    chkBS[r] = new QCheckBox(f);
    chkBS[r]->setObjectName(QString("chkBS%1").arg(r));
    chkBS[r]->setGeometry(TwipsRect(kColBS, top, 300, h));
  }

  Label(this, "番組編成対象部門", QRect(120, 3960, 1620, kBoxHeight));
  txtBanhen = Box(this, "txtBanhen", 1800, 3960, 2160);
  new ByteLimitValidator(20, txtBanhen);
  Label(this, "県大会出場", QRect(4200, 3960, 960, kBoxHeight));
  txtOver = NumberBox(this, "txtOver", 5160, 3960, 2, udnOver, "udnOver", 0, 99);
  Label(this, "位まで", QRect(5910, 3960, 720, kBoxHeight));

  cmdOK = new QPushButton("OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setGeometry(TwipsRect(5880, 4500, 1320, 390));
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->setGeometry(TwipsRect(7320, 4500, 1320, 390));

  // The text boxes select their text on entry; the date and time boxes normalise on leaving.
  for (QLineEdit* box : findChildren<QLineEdit*>()) {
    if (qobject_cast<QComboBox*>(box->parentWidget())) continue;
    box->installEventFilter(this);
  }
  for (QComboBox* combo : findChildren<QComboBox*>()) {
    if (combo->lineEdit()) combo->lineEdit()->installEventFilter(this);
  }
  // An editable combo hands its own focus events to its box directly, past the box's filters:
  // leaving a date box by Tab is seen on the combo.
  for (QComboBox* date : cboDate) date->installEventFilter(this);

  for (int i = 0; i < 5; ++i) {
    connect(optTorF[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (!on || updating_) return;
      TakeValues();
      model_.optTorF_Click(static_cast<EventClass>(i));
      ShowOptions();
      ApplyControlStates();
    });
  }
  for (int i = 0; i < 2; ++i) {
    connect(optWind[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on && !updating_) model_.optWind_Click(i == 0);
    });
    connect(optFormat[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on && !updating_) model_.optFormat_Click(i);
    });
  }
  connect(cboShumoku, &QComboBox::activated, this, [this](int) { cboShumoku_Click(); });
  connect(cmdOK, &QPushButton::clicked, this, &Frm2010::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &Frm2010::reject);
}

QWidget* Frm2010::ControlOf(EventField field) const {
  switch (field) {
    case EventField::cboBumon:
      return cboBumon;
    case EventField::cboShumoku:
      return cboShumoku;
    case EventField::txtLanes2:
      return txtLanes[2];
    case EventField::kNone:
      break;
  }
  return nullptr;
}

void Frm2010::ShowOptions() {
  const ryvale::setup::EventForm& v = model_.form();
  updating_ = true;
  optTorF[static_cast<int>(v.fraTorF)]->setChecked(true);
  optWind[v.fraWind ? 0 : 1]->setChecked(true);
  optFormat[v.fraFormat == ryvale::setup::kFormatMinutes ? 1 : 0]->setChecked(true);
  // The road class takes the hand-timing ticks away.
  for (size_t r = 0; r < 3; ++r) chkHand[r]->setChecked(v.chkHand[r]);
  updating_ = false;
}

void Frm2010::ShowValues() {
  const ryvale::setup::EventForm& v = model_.form();
  updating_ = true;
  SetItems(cboBumon, model_.cboBumonItems());
  SetItems(cboShumoku, model_.cboShumokuItems());
  SetItems(cboKikaku, model_.cboKikakuItems());
  for (QComboBox* date : cboDate) SetItems(date, model_.cboDateItems());
  cboCmpt->clear();
  for (const ryvale::setup::MasterChoice& m : model_.cboCmptItems()) {
    cboCmpt->addItem(Q(m.name), QVariant::fromValue<qlonglong>(m.id));
  }
  const int master = cboCmpt->findData(QVariant::fromValue<qlonglong>(v.cboCmpt));
  cboCmpt->setCurrentIndex(master < 0 ? 0 : master);

  SetComboText(cboBumon, v.cboBumon);
  SetComboText(cboShumoku, v.cboShumoku);
  SetComboText(cboKikaku, v.cboKikaku);
  for (size_t r = 0; r < 3; ++r) {
    ByteLimitValidator::SetText(txtKosho[r], Q(v.txtKosho[r]));
    txtLanes[r]->setText(Q(v.txtLanes[r]));
    txtKumi[r]->setText(Q(v.txtKumi[r]));
    chkHand[r]->setChecked(v.chkHand[r]);
    SetComboText(cboDate[r], v.cboDate[r]);
    txtTimeStat[r]->setText(Q(v.txtTimeStat[r]));
    txtTimeMeet[r]->setText(Q(v.txtTimeMeet[r]));
    chkBS[r]->setChecked(v.chkBS[r]);
  }
  for (size_t r = 0; r < 2; ++r) {
    txtChaku[r]->setText(Q(v.txtChaku[r]));
    txtPlus[r]->setText(Q(v.txtPlus[r]));
  }
  ByteLimitValidator::SetText(txtBanhen, Q(v.txtBanhen));
  txtOver->setText(Q(v.txtOver));
  updating_ = false;
  ShowOptions();
}

void Frm2010::TakeValues() {
  ryvale::setup::EventForm& v = model_.form();
  v.cboBumon = S(cboBumon->currentText());
  v.cboShumoku = S(cboShumoku->currentText());
  v.cboKikaku = S(cboKikaku->currentText());
  v.cboCmpt = cboCmpt->currentIndex() < 0 ? 0 : cboCmpt->currentData().toLongLong();
  for (size_t r = 0; r < 3; ++r) {
    v.txtKosho[r] = S(txtKosho[r]->text());
    v.txtLanes[r] = S(txtLanes[r]->text());
    v.txtKumi[r] = S(txtKumi[r]->text());
    v.chkHand[r] = chkHand[r]->isChecked();
    v.cboDate[r] = S(cboDate[r]->currentText());
    v.txtTimeStat[r] = S(txtTimeStat[r]->text());
    v.txtTimeMeet[r] = S(txtTimeMeet[r]->text());
    v.chkBS[r] = chkBS[r]->isChecked();
  }
  for (size_t r = 0; r < 2; ++r) {
    v.txtChaku[r] = S(txtChaku[r]->text());
    v.txtPlus[r] = S(txtPlus[r]->text());
  }
  v.txtBanhen = S(txtBanhen->text());
  v.txtOver = S(txtOver->text());
}

void Frm2010::ApplyControlStates() {
  const ryvale::setup::EventControlStates s = model_.ControlStates();
  fraWind->setEnabled(s.wind);
  fraFormat->setEnabled(s.format);
  for (size_t r = 0; r < 3; ++r) {
    chkHand[r]->setEnabled(s.hand);
    chkBS[r]->setEnabled(s.back_straight);
    Enable(txtTimeStat[r], s.times[r]);
    Enable(txtTimeMeet[r], s.times[r]);
  }
  for (size_t r = 0; r < 2; ++r) {
    const bool on = s.rounds[r];
    Enable(txtKosho[r], on);
    Enable(txtLanes[r], on, udnLane[r]);
    Enable(txtKumi[r], on, udnKumi[r]);
    Enable(txtChaku[r], on, udnChaku[r]);
    Enable(txtPlus[r], on, udnPlus[r]);
    Enable(cboDate[r], on);
  }
  Enable(txtLanes[2], s.lanes2, udnLane[2]);
  Enable(txtKumi[2], s.heats2, udnKumi[2]);
  Enable(txtBanhen, s.banhen);
  optTorF[4]->setEnabled(s.road_option);
}

void Frm2010::cboShumoku_Click() {
  TakeValues();
  model_.cboShumoku_Click();
  updating_ = true;
  SetItems(cboKikaku, model_.cboKikakuItems());
  SetComboText(cboKikaku, model_.form().cboKikaku);
  updating_ = false;
  ShowOptions();
  ApplyControlStates();
}

void Frm2010::cmdOK_Click() {
  TakeValues();
  const ryvale::setup::EventDialogModel::OkOutcome ok = model_.cmdOK_Click();
  if (ok.close) {
    accept();
    return;
  }
  // The normalised dates and times, and a road final's one heat, show in the open dialog.
  ShowValues();
  ApplyControlStates();
  if (model_.form().fraTorF == EventClass::Road) Enable(txtKumi[2], true, udnKumi[2]);
  if (QWidget* w = ControlOf(ok.focus)) w->setFocus();
}

bool Frm2010::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QLineEdit*>(watched);
  if (auto* combo = qobject_cast<QComboBox*>(watched)) {
    if (event->type() != QEvent::FocusOut) return QDialog::eventFilter(watched, event);
    box = combo->lineEdit();
  }
  if (!box) return QDialog::eventFilter(watched, event);
  const bool in_combo = qobject_cast<QComboBox*>(box->parentWidget()) != nullptr;
  switch (event->type()) {
    case QEvent::FocusIn:
      if (!in_combo) Mod0000::SelectAllText(box);
      break;
    case QEvent::FocusOut: {
      // Opening a date list is no leaving of the box.
      if (static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) break;
      for (size_t r = 0; r < 3; ++r) {
        const int round = static_cast<int>(r);
        if (box == cboDate[r]->lineEdit()) {
          model_.form().cboDate[r] = S(box->text());
          model_.cboDate_LostFocus(round);
          ByteLimitValidator::SetText(box, Q(model_.form().cboDate[r]));
        } else if (box == txtTimeStat[r]) {
          model_.form().txtTimeStat[r] = S(box->text());
          model_.txtTimeStat_LostFocus(round);
          box->setText(Q(model_.form().txtTimeStat[r]));
        } else if (box == txtTimeMeet[r]) {
          model_.form().txtTimeMeet[r] = S(box->text());
          model_.txtTimeMeet_LostFocus(round);
          box->setText(Q(model_.form().txtTimeMeet[r]));
        }
      }
      break;
    }
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

namespace ryvale::gui {

setup::EventDialogResult ShowEventDialog(QWidget* owner, Database& db, int32_t sel_id) {
  Frm2010 dialog(db, sel_id, owner);
  if (dialog.Loaded()) dialog.exec();
  return dialog.Result();
}

}  // namespace ryvale::gui
