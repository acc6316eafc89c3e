#include "gui/devices/photo_finish_gui.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/globals.h"
#include "core/ini_file.h"
#include "core/prompter.h"
#include "core/settings_keys.h"
#include "devices/scoreboard_settings.h"
#include "gui/core/boxes_shown.h"
#include "gui/core/typed_ahead.h"

namespace ryvale::gui {
namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QLabel* PlainLabel(const char* text, QWidget* parent) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  l->setTextFormat(Qt::PlainText);
  return l;
}

QFont ListFont() {
  QFont f(QString::fromUtf8("IPAGothic"));
  f.setStyleHint(QFont::Monospace);
  f.setPointSizeF(14.25);
  return f;
}

QTabBar* StraightTabs(QWidget* parent) {
  auto* tabs = new QTabBar(parent);
  tabs->addTab(QString::fromUtf8("ホーム"));
  tabs->addTab(QString::fromUtf8("バック"));
  return tabs;
}

// The heat list of the status and marking dialogs with its buttons "set", "済を解除する" and
// "閉じる" under it; the list fills the layout's stretch.
struct HeatListParts {
  QListWidget* list = nullptr;
  QPushButton* set = nullptr;
  QPushButton* reset = nullptr;
  QPushButton* close = nullptr;
};
HeatListParts AddHeatList(QDialog* dialog, QVBoxLayout* v, const char* set_caption, int width) {
  HeatListParts p;
  p.list = new QListWidget(dialog);
  p.list->setFont(ListFont());
  p.list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  p.list->setMinimumSize(width, 300);
  p.set = new QPushButton(QString::fromUtf8(set_caption), dialog);
  p.reset = new QPushButton(QString::fromUtf8("済を解除する"), dialog);
  p.close = new QPushButton(QString::fromUtf8("閉じる"), dialog);
  p.close->setDefault(true);
  v->addWidget(p.list, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(p.set);
  bottom->addWidget(p.reset);
  bottom->addStretch();
  bottom->addWidget(p.close);
  v->addLayout(bottom);
  QObject::connect(p.close, &QPushButton::clicked, dialog, &QDialog::accept);
  return p;
}

std::vector<int> SelectedRows(const QListWidget* list) {
  std::vector<int> selected;
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) selected.push_back(i);
  return selected;
}

}  // namespace

Frm5010::Frm5010(Database& db, QWidget* parent) : QDialog(parent), model_(db) {
  setObjectName("Frm5010");
  setWindowTitle(QString::fromUtf8("判定機競技順序設定"));
  auto* v = new QVBoxLayout(this);
  SSTab1 = StraightTabs(this);
  List1 = new QListWidget(this);
  List1->setFont(ListFont());
  List1->setMinimumSize(560, 300);
  cmdUp = new QPushButton(QString::fromUtf8("↑"), this);
  cmdDown = new QPushButton(QString::fromUtf8("↓"), this);
  auto* cmdAutoSort = new QPushButton(QString::fromUtf8("時刻順ソート(&S)"), this);
  auto* cmdOK = new QPushButton("OK", this);
  auto* cmdCancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
  auto* cmdApply = new QPushButton(QString::fromUtf8("適用(&A)"), this);
  cmdOK->setDefault(true);
  v->addWidget(SSTab1);
  auto* middle = new QHBoxLayout;
  middle->addWidget(List1, 1);
  auto* moves = new QVBoxLayout;
  moves->addWidget(cmdUp);
  moves->addWidget(cmdDown);
  moves->addStretch();
  moves->addWidget(cmdAutoSort);
  middle->addLayout(moves);
  v->addLayout(middle);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch();
  bottom->addWidget(cmdOK);
  bottom->addWidget(cmdCancel);
  bottom->addWidget(cmdApply);
  v->addLayout(bottom);

  connect(SSTab1, &QTabBar::currentChanged, this, [this] { ListRefresh(); });
  connect(List1, &QListWidget::currentRowChanged, this, [this](int k) {
    const auto b = model_.ButtonsFor(k);
    cmdUp->setEnabled(b.up);
    cmdDown->setEnabled(b.down);
  });
  connect(cmdUp, &QPushButton::clicked, this, [this] { Show(model_.MoveUp(List1->currentRow())); });
  connect(cmdDown, &QPushButton::clicked, this,
          [this] { Show(model_.MoveDown(List1->currentRow())); });
  connect(cmdAutoSort, &QPushButton::clicked, this, [this] {
    if (MsgBox("時刻順にソートしますか？", MsgButtons::kYesNo, MsgIcon::kInformation,
               windowTitle().toStdString()) != MsgAnswer::kYes)
      return;
    const int keep = List1->currentRow();
    model_.AutoSort();
    Show(keep);
  });
  connect(cmdApply, &QPushButton::clicked, this, [this] { model_.Apply(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    model_.Apply();
    accept();
  });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  ListRefresh();
}

void Frm5010::ListRefresh() {
  model_.ListRefresh(SSTab1->currentIndex());
  Show(-1);
}

void Frm5010::Show(int select) {
  List1->blockSignals(true);
  List1->clear();
  for (const auto& item : model_.items()) List1->addItem(Q(item.text));
  List1->setCurrentRow(select);
  List1->blockSignals(false);
  const auto b = model_.ButtonsFor(select);
  cmdUp->setEnabled(b.up);
  cmdDown->setEnabled(b.down);
}

Frm5020::Frm5020(Database& db, QWidget* parent) : QDialog(parent), model_(db) {
  setObjectName("Frm5020");
  setWindowTitle(QString::fromUtf8("判定機受信状況"));
  auto* v = new QVBoxLayout(this);
  SSTab1 = StraightTabs(this);
  v->addWidget(SSTab1);
  const HeatListParts parts = AddHeatList(this, v, "受信済にする", 520);
  List1 = parts.list;
  connect(SSTab1, &QTabBar::currentChanged, this, [this] { RefreshScreen(); });
  connect(parts.set, &QPushButton::clicked, this, [this] { JokyoSet(1); });
  connect(parts.reset, &QPushButton::clicked, this, [this] { JokyoSet(0); });
  RefreshScreen();
}

void Frm5020::RefreshScreen() {
  model_.RefreshScreen(SSTab1->currentIndex());
  List1->clear();
  for (const auto& line : model_.lines()) List1->addItem(Q(line.text));
}

void Frm5020::JokyoSet(int flag) {
  const std::vector<int> selected = SelectedRows(List1);
  model_.JokyoSet(selected, flag);
  for (const int i : selected) List1->item(i)->setText(Q(model_.lines()[i].text));
}

Frm5040::Frm5040(Database& db, int flag, QWidget* parent)
    : QDialog(parent), pmintFlag(flag), model_(db, flag) {
  setObjectName("Frm5040");
  setWindowTitle(QString::fromUtf8(model_.Caption()));
  auto* v = new QVBoxLayout(this);
  cboShumoku = new QComboBox(this);
  cboShumoku->setMaxVisibleItems(20);
  v->addWidget(cboShumoku);
  const HeatListParts parts = AddHeatList(this, v, model_.SetCaption(), 420);
  List1 = parts.list;
  cmdSet = parts.set;
  cmdReset = parts.reset;
  cmdClose = parts.close;
  connect(cboShumoku, &QComboBox::currentIndexChanged, this, [this] { RefreshHeats(); });
  connect(cmdSet, &QPushButton::clicked, this, [this] { JokyoSet(true); });
  connect(cmdReset, &QPushButton::clicked, this, [this] { JokyoSet(false); });
}

void Frm5040::showEvent(QShowEvent* event) {
  if (!loaded_) Load();
  QDialog::showEvent(event);
}

void Frm5040::Load() {
  loaded_ = true;
  const ItemList rounds = model_.Rounds(pmlngEventID, pmlngRound);
  cboShumoku->blockSignals(true);
  cboShumoku->clear();
  for (const ListItem& item : rounds.items) cboShumoku->addItem(Q(item.text), item.code);
  cboShumoku->setCurrentIndex(rounds.selected);
  cboShumoku->blockSignals(false);
  RefreshHeats();
}

void Frm5040::RefreshHeats() {
  List1->clear();
  if (cboShumoku->currentIndex() < 0) return;
  model_.RefreshHeats(cboShumoku->currentData().toInt());
  for (const auto& line : model_.lines()) List1->addItem(Q(line.text));
}

void Frm5040::JokyoSet(bool on) {
  const std::vector<int> selected = SelectedRows(List1);
  model_.Mark(selected, on);
  for (const int i : selected) List1->item(i)->setText(Q(model_.lines()[i].text));
}

Frm5030::Frm5030(QWidget* parent) : QDialog(parent) {
  setObjectName("Frm5030");
  setWindowTitle(QString::fromUtf8("判定機設定"));
  auto* v = new QVBoxLayout(this);
  auto* row1 = new QHBoxLayout;
  row1->addWidget(PlainLabel("COMポート", this));
  txtComPort = new QLineEdit(Q(SettingsFile.GetIni(settings::kSlitVideo, "ComPort", "1")), this);
  row1->addWidget(txtComPort, 1);
  v->addLayout(row1);
  auto* row2 = new QHBoxLayout;
  row2->addWidget(PlainLabel("機種", this));
  cboModel = new QComboBox(this);
  for (int m = 0; m <= 10; ++m) {
    const auto s = *devices::SerialSettingsOfModel(m);
    cboModel->addItem(QString::fromUtf8("機種 %1 (%2,%3,%4,%5)")
                          .arg(m)
                          .arg(s.baud)
                          .arg(QChar(s.parity))
                          .arg(s.data_bits)
                          .arg(s.stop_bits));
  }
  bool ok = false;
  const int model = Q(SettingsFile.GetIni(settings::kSlitVideo, "SlitVideo", "0")).toInt(&ok);
  cboModel->setCurrentIndex(ok && model >= 0 && model <= 10 ? model : 0);
  row2->addWidget(cboModel, 1);
  v->addLayout(row2);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  v->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    const QString typed = txtComPort->text().trimmed();
    const std::string port = typed.isEmpty() || typed == "0" ? "1" : typed.toStdString();
    if (devices::PortDevicePath(port).empty()) {
      MsgBox("ポートは番号か /dev/ のデバイスで指定してください", MsgButtons::kOk,
             MsgIcon::kCritical, windowTitle().toStdString());
      return;
    }
    if (!SettingsFile.SaveIni(settings::kSlitVideo, "ComPort", port) ||
        !SettingsFile.SaveIni(settings::kSlitVideo, "SlitVideo",
                              std::to_string(cboModel->currentIndex()))) {
      MsgBox("設定ファイルに書き込めません", MsgButtons::kOk, MsgIcon::kCritical,
             windowTitle().toStdString());
      return;
    }
    accept();
  });
}

Frm7010::Frm7010(QWidget* parent) : QDialog(parent) {
  setObjectName("Frm7010");
  setWindowTitle(QString::fromUtf8("電光掲示ファイル出力設定"));
  const devices::ScoreboardSettings s = devices::LoadScoreboardSettings(SettingsFile);
  auto* v = new QVBoxLayout(this);
  auto row = [&](const char* caption, const std::string& value) {
    auto* h = new QHBoxLayout;
    auto* label = PlainLabel(caption, this);
    label->setMinimumWidth(170);
    h->addWidget(label);
    auto* edit = new QLineEdit(Q(value), this);
    edit->setMinimumWidth(300);
    h->addWidget(edit, 1);
    v->addLayout(h);
    return edit;
  };
  txtFolderStLst = row("スタートリスト出力フォルダ", s.FolderStLst);
  txtExtStLst = row("スタートリスト拡張子", s.ExtStLst);
  txtFolderReslut = row("競技結果出力フォルダ", s.FolderReslut);
  txtExtReslut = row("競技結果拡張子", s.ExtReslut);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  v->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    const devices::ScoreboardSettings n{txtFolderStLst->text().trimmed().toStdString(),
                                        txtFolderReslut->text().trimmed().toStdString(),
                                        txtExtStLst->text().trimmed().toStdString(),
                                        txtExtReslut->text().trimmed().toStdString()};
    const std::string why = devices::CheckScoreboardSettings(n);
    if (!why.empty()) {
      MsgBox(why, MsgButtons::kOk, MsgIcon::kCritical, windowTitle().toStdString());
      return;
    }
    if (!devices::SaveScoreboardSettings(SettingsFile, n)) {
      MsgBox("設定ファイルに書き込めません", MsgButtons::kOk, MsgIcon::kCritical,
             windowTitle().toStdString());
      return;
    }
    accept();
  });
}

PhotoFinishStrip::PhotoFinishStrip(QFrame* strip, QWidget* owner, PhotoFinishHooks hooks)
    : QObject(owner), strip_(strip), owner_(owner), hooks_(std::move(hooks)) {
  link_ = std::make_unique<devices::PhotoFinishLink>(CompetitionDb);
  cmds_ = std::make_unique<devices::PhotoFinishCommands>(rx_, *link_, *this);
  auto* h = new QHBoxLayout(strip_);
  h->setContentsMargins(4, 2, 4, 2);
  lblState = new QLabel(strip_);
  lblState->setTextFormat(Qt::PlainText);
  lblState->setObjectName("ctlSlitVideo1");
  auto* title = new QLabel(QString::fromUtf8("次の種目は"), strip_);
  title->setObjectName("lblNextEventTitle");
  title->setTextFormat(Qt::PlainText);
  lblNextEventName = new QLabel(strip_);
  lblNextEventName->setObjectName("lblNextEventName");
  lblNextEventName->setTextFormat(Qt::PlainText);
  optHome = new QRadioButton(QString::fromUtf8("ホーム"), strip_);
  optBack = new QRadioButton(QString::fromUtf8("バック"), strip_);
  optHome->setChecked(true);
  h->addWidget(lblState);
  h->addWidget(title);
  h->addWidget(lblNextEventName, 1);
  h->addWidget(optHome);
  h->addWidget(optBack);
  connect(optHome, &QRadioButton::clicked, this, [this] {
    link_->optHome_Click();
    Refresh();
  });
  connect(optBack, &QRadioButton::clicked, this, [this] {
    link_->optBack_Click();
    Refresh();
  });
  link_->ResultsStored = [this](int32_t ev) {
    if (hooks_.results_stored) hooks_.results_stored(ev);
  };
  link_->RedrawWind = [this] {
    if (hooks_.redraw_wind) hooks_.redraw_wind();
  };
  rx_.DataGet = [this] {
    {
      // A box the block brings up (a damaged block, the reception's own) holds the operator: what
      // the device sends meanwhile is stored as it closes, and counts as received under it.
      BoxesShown boxes;
      link_->ctlSlitVideo1_DataGet(rx_.Block());
      if (boxes.shown > 0) rx_.HeldUp();
    }
    Refresh();
  };
  rx_.ReportError = [this](const std::string& text) {
    MsgBox(text, MsgButtons::kOk, MsgIcon::kCritical);
    Refresh();
  };
  timer_ = new QTimer(this);
  timer_->setInterval(devices::kPollIntervalMs);
  connect(timer_, &QTimer::timeout, this, [this] {
    // What the device sends comes while the operator types: a box it brings up holds the keys.
    HoldingKeysPrompter boxes;
    rx_.Poll();
    if (!rx_.Enabled()) {
      timer_->stop();
      return;
    }
    // Another user may delete the race shown or move the running order: the strip follows.
    if (++ticks_since_follow_ >= kFollowTicks) {
      ticks_since_follow_ = 0;
      if (link_->FollowNextRace()) Refresh();
    }
  });
  Refresh();
}

void PhotoFinishStrip::SetSlitVideo() { cmds_->SetSlitVideo(); }

PhotoFinishStrip::~PhotoFinishStrip() = default;

void PhotoFinishStrip::Refresh() {
  lblNextEventName->setText(Q(link_->label));
  lblState->setText(rx_.StatusText().empty() ? QString::fromUtf8(rx_.Enabled() ? "受信中" : "停止")
                                             : Q(rx_.StatusText()));
  if (rx_.Enabled() && !timer_->isActive()) timer_->start();
  if (!rx_.Enabled()) timer_->stop();
}

void PhotoFinishStrip::mnuHanteiOnline_Click() {
  cmds_->mnuHanteiOnline_Click();
  Refresh();
}
void PhotoFinishStrip::mnuHanteiOffline_Click() {
  cmds_->mnuHanteiOffline_Click();
  Refresh();
}
void PhotoFinishStrip::mnuHanteiTime_Click() {
  cmds_->mnuHanteiTime_Click([this] {
    Frm5010 dlg(CompetitionDb, owner_);
    dlg.exec();
  });
  Refresh();
}
void PhotoFinishStrip::mnuHanteiJokyo_Click() {
  cmds_->mnuHanteiJokyo_Click([this] {
    Refresh();
    Frm5020 dlg(CompetitionDb, owner_);
    dlg.exec();
  });
  Refresh();
}
void PhotoFinishStrip::mnuHanteiSetting_Click() {
  cmds_->mnuHanteiSetting_Click([this] {
    Frm5030 dlg(owner_);
    dlg.exec();
  });
  Refresh();
}

void PhotoFinishStrip::mnuHanteiChecked_Click(int flag, const std::string& node_key,
                                              const std::string& tab_key) {
  cmds_->mnuHanteiChecked_Click(flag, node_key, tab_key, [this](const devices::MarkingPreset& p) {
    Frm5040 dlg(CompetitionDb, p.pmintFlag, owner_);
    dlg.pmlngEventID = p.pmlngEventID;
    dlg.pmlngRound = p.pmlngRound;
    dlg.exec();
  });
}

void PhotoFinishStrip::ShowStrip(bool visible) { strip_->setVisible(visible); }
void PhotoFinishStrip::SetCommandEnabled(std::string_view item, bool on) {
  if (hooks_.set_enabled) hooks_.set_enabled(item, on);
}
void PhotoFinishStrip::SizeControls() {
  if (hooks_.size_controls) hooks_.size_controls();
}
void PhotoFinishStrip::RecolourHeatStatus() {
  if (hooks_.recolour) hooks_.recolour();
}

}  // namespace ryvale::gui
