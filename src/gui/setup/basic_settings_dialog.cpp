#include "gui/setup/basic_settings_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTabWidget>

#include "core/settings_keys.h"
#include "gui/core/folder_dialog.h"
#include "gui/core/twips.h"
#include "gui/setup/dialog_style.h"
#include "gui/setup/up_down.h"

using ryvale::gui::Px;
using ryvale::gui::TwipsRect;

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }
QString Q(const std::string& s) { return QString::fromStdString(s); }

QLabel* Label(const char* text, QWidget* parent, int left, int top, int width) {
  auto* label = new QLabel(U(text), parent);
  label->setTextFormat(Qt::PlainText);
  label->setGeometry(TwipsRect(left, top, width, 255));
  return label;
}

QCheckBox* Check(const char* name, const char* caption, QWidget* parent, int left, int top,
                 int width) {
  auto* check = new QCheckBox(U(caption), parent);
  check->setObjectName(name);
  check->setGeometry(TwipsRect(left, top, width, 300));
  return check;
}

QLineEdit* Box(const char* name, QWidget* parent, int left, int top, int width) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setGeometry(TwipsRect(left, top, width, 330));
  return box;
}

// A right-aligned number box with its spinner on its right.
QLineEdit* NumberBox(const char* name, const char* spinner_name, QWidget* parent, int left, int top,
                     int width, int max_length, int min, int max, ryvale::gui::UpDown*& spinner) {
  QLineEdit* box = Box(name, parent, left, top, width);
  box->setAlignment(Qt::AlignRight);
  if (max_length > 0) box->setMaxLength(max_length);
  spinner = new ryvale::gui::UpDown(box, min, max, parent);
  spinner->setObjectName(spinner_name);
  spinner->setGeometry(TwipsRect(left + width, top, 255, 330));
  return box;
}

QPushButton* Browse(const char* name, QWidget* parent, int left, int top) {
  auto* button = new QPushButton(U("参照"), parent);
  button->setObjectName(name);
  button->setGeometry(TwipsRect(left, top, 900, 360));
  return button;
}

// "説明|パターン|説明|パターン" as Qt's "説明 (パターン);;..." filter.
QString QtFilter(const char* filter) {
  const QStringList parts = U(filter).split('|');
  QStringList out;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString& text = parts[i];
    out << (text.contains('(') ? text : text + " (" + parts[i + 1] + ")");
  }
  return out.join(";;");
}

}  // namespace

Frm0030::Frm0030(int16_t pmintTab, QWidget* owner)
    : QDialog(owner, ryvale::gui::kFixedDialogFlags) {
  setObjectName("Frm0030");
  setWindowTitle(U(ryvale::setup::kBasicSettingsCaption));
  setModal(true);
  ryvale::gui::ApplyDialogFont(this, 9);
  setFixedSize(Px(6840), Px(5580));

  BrowseFolder = [this](const std::filesystem::path& start, const std::string& title) {
    return Mod0000::SelectFolder(this, start, title);
  };
  ChooseFile = [this](const QString& preset, const QString& filter, bool must_exist) {
    QFileDialog dialog(this, U(ryvale::setup::kFileChooserTitle), preset, filter);
    dialog.setFileMode(must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!preset.isEmpty()) dialog.selectFile(preset);
    std::optional<QString> chosen;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
      chosen = dialog.selectedFiles().first();
    }
    return chosen;
  };

  SSTab1 = new QTabWidget(this);
  SSTab1->setObjectName("SSTab1");
  SSTab1->setGeometry(TwipsRect(120, 120, 6600, 4800));
  QWidget* pages[4];
  for (int i = 0; i < 4; ++i) {
    pages[i] = new QWidget;
    SSTab1->addTab(pages[i], U(ryvale::setup::kBasicSettingsTabs[i]));
  }
  BuildStartupTab(pages[0]);
  BuildFolderTab(pages[1]);
  BuildEnterTab(pages[2]);
  BuildBatchTab(pages[3]);

  cmdOK = new QPushButton("OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setGeometry(TwipsRect(3900, 5040, 1320, 390));
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton(U("キャンセル"), this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->setGeometry(TwipsRect(5400, 5040, 1320, 390));

  connect(cmdOK, &QPushButton::clicked, this, &Frm0030::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &Frm0030::reject);
  connect(chkBanhen, &QCheckBox::toggled, chkBhnRep, &QWidget::setEnabled);
  connect(chkRecPrt, &QCheckBox::toggled, chkRecPrtBhn, &QWidget::setEnabled);
  connect(cmdSansho, &QPushButton::clicked, this, [this] {
    if (auto chosen =
            ryvale::setup::ChooseDefaultFolder(txtDefFolder->text().toStdString(), BrowseFolder)) {
      txtDefFolder->setText(Q(*chosen));
    }
  });
  connect(cmdSansho2, &QPushButton::clicked, this,
          [this] { ChooseFileInto(txtKirokusho, ryvale::setup::kCertificateDbFilter, true); });
  connect(cmdSansho22, &QPushButton::clicked, this,
          [this] { ChooseFileInto(txtKirokusho2, ryvale::setup::kCertificateDbFilter, true); });
  connect(cmdSansho23, &QPushButton::clicked, this,
          [this] { ChooseFileInto(txtKirokusho3, ryvale::setup::kCertificateDbFilter, true); });
  connect(cmdSanshoHTM, &QPushButton::clicked, this,
          [this] { ChooseFileInto(txtSokuhoFile, ryvale::setup::kQuickResultsFilter, false); });

  SSTab1->setCurrentIndex(pmintTab >= 0 && pmintTab < 4 ? pmintTab : 0);
  ShowValues(ryvale::setup::LoadBasicSettings(ryvale::SettingsFile));
}

void Frm0030::BuildStartupTab(QWidget* page) {
  chkBtnNameErase =
      Check("chkBtnNameErase", "ボタン名非表示(次回起動時から有効)", page, 240, 300, 6000);
  chkBtnFlat =
      Check("chkBtnFlat", "ボタンをフラット表示(次回起動時から有効)", page, 240, 720, 6000);
  chkTempClear =
      Check("chkTempClear", "起動時にテンポラリファイルを削除する", page, 240, 1140, 6000);
  fraFontSize = new QGroupBox(U("フォントサイズ(次回起動時から有効)"), page);
  fraFontSize->setObjectName("fraFontSize");
  fraFontSize->setGeometry(TwipsRect(240, 1680, 4200, 1380));
  Label("エクスプローラバー", fraFontSize, 240, 465, 1800);
  txtFontSizeExplorer = NumberBox("txtFontSizeExplorer", "udnFontSizeExplorer", fraFontSize, 2100,
                                  420, 540, 2, 9, 99, udnFontSizeExplorer);
  Label("グリッド", fraFontSize, 240, 885, 1800);
  txtFontSizeGrid = NumberBox("txtFontSizeGrid", "udnFontSizeGrid", fraFontSize, 2100, 840, 540, 2,
                              9, 99, udnFontSizeGrid);
}

void Frm0030::BuildFolderTab(QWidget* page) {
  struct Row {
    const char* caption;
    const char* box;
    const char* button;
    QLineEdit** box_out;
    QPushButton** button_out;
  };
  const Row rows[] = {
      {"デフォルトフォルダ", "txtDefFolder", "cmdSansho", &txtDefFolder, &cmdSansho},
      {"記録証・賞状ファイル", "txtKirokusho", "cmdSansho2", &txtKirokusho, &cmdSansho2},
      {"記録証・賞状ファイル2", "txtKirokusho2", "cmdSansho22", &txtKirokusho2, &cmdSansho22},
      {"記録証・賞状ファイル3", "txtKirokusho3", "cmdSansho23", &txtKirokusho3, &cmdSansho23},
  };
  int top = 240;
  for (const Row& r : rows) {
    Label(r.caption, page, 240, top, 4000);
    *r.box_out = Box(r.box, page, 240, top + 300, 5040);
    *r.button_out = Browse(r.button, page, 5400, top + 285);
    top += 1020;
  }
}

void Frm0030::BuildEnterTab(QWidget* page) {
  fraEnterKey = new QGroupBox(U("Enterキーの動作"), page);
  fraEnterKey->setObjectName("fraEnterKey");
  fraEnterKey->setGeometry(TwipsRect(240, 240, 6000, 3240));
  for (int r = 0; r < 5; ++r) {
    const ryvale::setup::EnterRow& row = ryvale::setup::kEnterRows[r];
    Label(row.caption, fraEnterKey, 240, 465 + r * 540, 2100);
    auto* frame = new QWidget(fraEnterKey);
    frame->setObjectName(QString("fraEnter%1").arg(r));
    frame->setGeometry(TwipsRect(2400, 420 + r * 540, 3480, 360));
    fraEnter[static_cast<size_t>(r)] = frame;
    auto* group = new QButtonGroup(frame);
    for (int o = 0; o < row.options; ++o) {
      auto* option = new QRadioButton(U(ryvale::setup::kEnterOptionCaptions[o]), frame);
      option->setObjectName(QString("optEnter%1%2").arg(r + 1).arg(o));
      option->setGeometry(TwipsRect(o * 1080, 30, o == 2 ? 1320 : 1020, 300));
      group->addButton(option, o);
      optEnter[static_cast<size_t>(r)][static_cast<size_t>(o)] = option;
    }
    connect(group, &QButtonGroup::idClicked, this, [this, r](int value) {
      enter_[static_cast<size_t>(r + 1)] = static_cast<int16_t>(value);
    });
  }
}

void Frm0030::BuildBatchTab(QWidget* page) {
  chkFlag = Check("chkFlag", "すべての組を記録済にする", page, 240, 180, 6000);
  chkBanhen = Check("chkBanhen", "次ラウンド自動番組編成を行う", page, 240, 540, 6000);
  chkBhnRep = Check("chkBhnRep", "番組編成資料印刷", page, 600, 900, 5000);
  chkRecPrt = Check("chkRecPrt", "記録印刷　　　部数", page, 240, 1260, 2100);
  txtBusu = NumberBox("txtBusu", "UpDown1", page, 2400, 1245, 540, 4, 1, 10, UpDown1);
  chkRecPrtBhn = Check("chkRecPrtBhn", "次ラウンドスタートリストを同時印刷", page, 600, 1620, 5000);
  chkStLstPrt =
      Check("chkStLstPrt", "次ラウンドスタートリスト印刷　　　部数", page, 240, 1980, 3900);
  txtBusuStLst = NumberBox("txtBusuStLst", "UpDown2", page, 4200, 1965, 540, 4, 1, 10, UpDown2);
  chkKirokusho = Check("chkKirokusho", "記録証出力", page, 240, 2340, 2000);
  Label("個人種目", page, 600, 2745, 960);
  txtBusuKojin =
      NumberBox("txtBusuKojin", "udnBusuKojin", page, 1560, 2700, 480, 2, 1, 99, udnBusuKojin);
  Label("部", page, 2340, 2745, 300);
  Label("リレー", page, 2880, 2745, 720);
  txtBusuRelay =
      NumberBox("txtBusuRelay", "udnBusuRelay", page, 3600, 2700, 480, 2, 1, 99, udnBusuRelay);
  Label("部", page, 4380, 2745, 300);
  chkSokuho = Check("chkSokuho", "速報HTML出力 ※種目の絞り込みはできません", page, 240, 3120, 6000);
  txtSokuhoFile = Box("txtSokuhoFile", page, 600, 3480, 4740);
  cmdSanshoHTM = Browse("cmdSanshoHTM", page, 5400, 3465);
}

void Frm0030::ShowValues(const ryvale::setup::BasicSettingsValues& v) {
  txtDefFolder->setText(Q(v.def_folder));
  txtKirokusho->setText(Q(v.certificate_db[0]));
  txtKirokusho2->setText(Q(v.certificate_db[1]));
  txtKirokusho3->setText(Q(v.certificate_db[2]));
  enter_ = v.enter;
  for (int r = 1; r <= 5; ++r) {
    const int16_t value = v.enter[static_cast<size_t>(r)];
    if (ryvale::setup::EnterOptionOffered(r, value)) {
      optEnter[static_cast<size_t>(r - 1)][static_cast<size_t>(value)]->setChecked(true);
    }
  }
  chkBtnNameErase->setChecked(v.btn_name_erase);
  chkBtnFlat->setChecked(v.btn_flat);
  chkTempClear->setChecked(v.temp_clear);
  txtFontSizeExplorer->setText(Q(v.font_size_explorer));
  txtFontSizeGrid->setText(Q(v.font_size_grid));
  chkBanhen->setChecked(v.banhen);
  chkBhnRep->setChecked(v.bhn_rep);
  chkRecPrt->setChecked(v.rec_prt);
  chkRecPrtBhn->setChecked(v.rec_prt_bhn);
  chkStLstPrt->setChecked(v.st_lst_prt);
  chkKirokusho->setChecked(v.kirokusho);
  chkFlag->setChecked(v.flag);
  chkSokuho->setChecked(v.sokuho);
  txtBusu->setText(Q(v.busu));
  txtBusuStLst->setText(Q(v.busu_st_lst));
  txtBusuKojin->setText(Q(v.busu_kojin));
  txtBusuRelay->setText(Q(v.busu_relay));
  txtSokuhoFile->setText(Q(v.sokuho_file));
  // The enabling follows the two switches also when they were loaded unchecked.
  chkBhnRep->setEnabled(chkBanhen->isChecked());
  chkRecPrtBhn->setEnabled(chkRecPrt->isChecked());
}

ryvale::setup::BasicSettingsValues Frm0030::TakeValues() const {
  ryvale::setup::BasicSettingsValues v;
  v.def_folder = txtDefFolder->text().toStdString();
  v.certificate_db = {txtKirokusho->text().toStdString(), txtKirokusho2->text().toStdString(),
                      txtKirokusho3->text().toStdString()};
  v.enter = enter_;
  v.btn_name_erase = chkBtnNameErase->isChecked();
  v.btn_flat = chkBtnFlat->isChecked();
  v.temp_clear = chkTempClear->isChecked();
  v.font_size_explorer = txtFontSizeExplorer->text().toStdString();
  v.font_size_grid = txtFontSizeGrid->text().toStdString();
  v.flag = chkFlag->isChecked();
  v.banhen = chkBanhen->isChecked();
  v.bhn_rep = chkBhnRep->isChecked();
  v.rec_prt = chkRecPrt->isChecked();
  v.busu = txtBusu->text().toStdString();
  v.rec_prt_bhn = chkRecPrtBhn->isChecked();
  v.st_lst_prt = chkStLstPrt->isChecked();
  v.busu_st_lst = txtBusuStLst->text().toStdString();
  v.kirokusho = chkKirokusho->isChecked();
  v.busu_kojin = txtBusuKojin->text().toStdString();
  v.busu_relay = txtBusuRelay->text().toStdString();
  v.sokuho = chkSokuho->isChecked();
  v.sokuho_file = txtSokuhoFile->text().toStdString();
  return v;
}

void Frm0030::ChooseFileInto(QLineEdit* box, const char* filter, bool must_exist) {
  if (!ChooseFile) return;
  const std::optional<QString> chosen = ChooseFile(box->text(), QtFilter(filter), must_exist);
  if (chosen && !chosen->isEmpty()) box->setText(*chosen);
}

void Frm0030::cmdOK_Click() {
  ryvale::setup::SaveBasicSettings(ryvale::SettingsFile, TakeValues());
  accept();
}

namespace ryvale::gui {

bool ShowBasicSettings(QWidget* owner, int16_t pmintTab) {
  Frm0030 dialog(pmintTab, owner);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace ryvale::gui
