#include "gui/programme/heat_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "core/error_handling.h"
#include "core/prompter.h"
#include "core/selection_helpers.h"
#include "gui/core/selection_combos.h"
#include "gui/core/twips.h"
#include "gui/output/frm6100.h"
#include "gui/output/frm9460.h"
#include "gui/setup/dialog_style.h"
#include "gui/setup/up_down.h"
#include "output/print_commands.h"
#include "programme/lane_draw.h"

using ryvale::gui::TwipsRect;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

void SetFace(QWidget* w, const char* family, double points) {
  QFont f = w->font();
  f.setFamilies({family, family == std::string("IPAPGothic") ? "IPA Pゴシック" : "IPAゴシック"});
  f.setPointSizeF(points);
  w->setFont(f);
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int left, int width) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  SetFace(b, "IPAPGothic", 9);
  b->setGeometry(TwipsRect(left, 4560, width, 420));
  return b;
}

// Enabled controls take the window colour, disabled ones light grey (192, 192, 192).
void SetBack(QWidget* w, bool enabled) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base,
             enabled ? w->style()->standardPalette().color(QPalette::Base) : QColor(192, 192, 192));
  w->setPalette(p);
  w->setAutoFillBackground(true);
}

}  // namespace

Frm4010::Frm4010(ryvale::Database& db, QWidget* owner)
    : QDialog(owner, ryvale::gui::kFixedDialogFlags), db_(db) {
  setObjectName("Frm4010");
  setWindowTitle(QString::fromUtf8("自動番組編成"));
  setModal(true);
  ryvale::gui::ApplyDialogFont(this, 12);
  setFixedSize(ryvale::gui::Px(7200), ryvale::gui::Px(5160));

  lblShumoku = new QLabel(QString::fromUtf8("種目"), this);
  lblShumoku->setObjectName("lblShumoku");
  lblShumoku->setGeometry(TwipsRect(240, 180, 720, 300));
  cboShumoku = new QComboBox(this);
  cboShumoku->setObjectName("cboShumoku");
  cboShumoku->setGeometry(TwipsRect(960, 120, 6000, 390));

  auto* group = new QButtonGroup(this);
  for (int i = 0; i < 2; ++i) {
    optRound[i] = new QRadioButton(QString::fromUtf8("XXXXXXXXXXXX→XXXXXXXXXXXX"), this);
    optRound[i]->setObjectName(QString("optRound(%1)").arg(i));
    SetFace(optRound[i], "IPAGothic", 15.75);
    optRound[i]->setGeometry(TwipsRect(240, 660 + i * 960, 6720, 450));
    group->addButton(optRound[i], i);
    lblQualify[i] =
        new QLabel(QString::fromUtf8(i == 0 ? "XX組 XX着＋XX → XX組" : "通過基準"), this);
    lblQualify[i]->setObjectName(QString("lblQualify(%1)").arg(i));
    SetFace(lblQualify[i], "IPAPGothic", 11.25);
    QPalette p = lblQualify[i]->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lblQualify[i]->setPalette(p);
    lblQualify[i]->setGeometry(TwipsRect(720, 1110 + i * 960, 6240, 330));
  }

  lblRule = new QLabel(QString::fromUtf8("適用ルール"), this);
  lblRule->setObjectName("lblRule");
  lblRule->setGeometry(TwipsRect(240, 2700, 1320, 300));
  cboRule = new QComboBox(this);
  cboRule->setObjectName("cboRule");
  cboRule->setGeometry(TwipsRect(1560, 2640, 5400, 390));

  chkSeed = new QCheckBox(QString::fromUtf8("レーンシード順"), this);
  chkSeed->setObjectName("chkSeed");
  chkSeed->setGeometry(TwipsRect(240, 3180, 2100, 330));
  txtLaneSeed = new QLineEdit(this);
  txtLaneSeed->setObjectName("txtLaneSeed");
  txtLaneSeed->setGeometry(TwipsRect(2400, 3150, 4560, 390));

  chaShiryo1page = new QCheckBox(QString::fromUtf8("資料は1ページ目のみ出力"), this);
  chaShiryo1page->setObjectName("chaShiryo1page");
  chaShiryo1page->setChecked(true);
  chaShiryo1page->setGeometry(TwipsRect(240, 3720, 3600, 330));
  chkDoc = new QCheckBox(QString::fromUtf8("旧形式(.doc)"), this);
  chkDoc->setObjectName("chkDoc");
  chkDoc->setGeometry(TwipsRect(4200, 3720, 2200, 330));

  lblBusu = new QLabel(QString::fromUtf8("部数"), this);
  lblBusu->setObjectName("lblBusu");
  lblBusu->setGeometry(TwipsRect(240, 4170, 720, 300));
  txtBusu = new QLineEdit(QStringLiteral("1"), this);
  txtBusu->setObjectName("txtBusu");
  txtBusu->setAlignment(Qt::AlignRight);
  txtBusu->setGeometry(TwipsRect(960, 4110, 720, 390));
  updBusu = new ryvale::gui::UpDown(txtBusu, 1, 99, this);
  updBusu->setObjectName("updBusu");
  updBusu->setGeometry(TwipsRect(1680, 4110, 255, 390));

  cmdShiryo = Button(this, "cmdShiryo", "資料出力(&R)", 240, 1800);
  cmdOK = Button(this, "cmdOK", "番編実行(&E)", 3480, 1680);
  cmdOK->setDefault(true);
  cmdCancel = Button(this, "cmdCancel", "キャンセル(&C)", 5280, 1680);

  connect(cboShumoku, &QComboBox::currentIndexChanged, this, [this] {
    if (!loading_) cboShumoku_Click();
  });
  connect(chkSeed, &QCheckBox::toggled, this, [this] { chkSeed_Click(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdShiryo, &QPushButton::clicked, this, [this] { cmdShiryo_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Frm4010::Form_Load() {
  ryvale::TracedVoid("Frm4010.Form_Load", [&] {
    next_round_ = -1;
    cboRule->clear();
    for (const char* caption : Mod4000::kLaneRuleCaptions)
      cboRule->addItem(QString::fromUtf8(caption));
    cboRule->setCurrentIndex(Mod4000::kTraditionalRuleIndex);
    loading_ = true;
    cboShumoku->clear();
    Mod3000::Refresh_cboShmkOnly(*cboShumoku, db_, ryvale::EventFilter::kNotField, "", pmlngSelID);
    loading_ = false;
    int found = -1;
    for (int i = 0; i < cboShumoku->count(); ++i) {
      if (cboShumoku->itemData(i).toInt() == pmlngSelID) found = i;
    }
    cboShumoku->setCurrentIndex(found);
    if (found >= 0) cboShumoku_Click();
    chkSeed->setChecked(false);
    txtLaneSeed->clear();
    chkSeed_Click();
  });
}

int Frm4010::Run() {
  Form_Load();
  return exec();
}

void Frm4010::cboShumoku_Click() {
  if (cboShumoku->currentIndex() < 0) return;
  pmlngSelID = cboShumoku->currentData().toInt();
  event_ = Mod4000::LoadHeatDialogEvent(db_, pmlngSelID);
  if (!event_) return;
  for (int i = 0; i < 2; ++i) {
    const Mod4000::HeatStep& s = event_->steps[i];
    optRound[i]->setVisible(s.visible);
    lblQualify[i]->setVisible(s.qualify_visible);
    if (s.visible) optRound[i]->setText(Q(s.caption));
    if (s.qualify_visible) lblQualify[i]->setText(Q(s.qualify));
  }
  cboRule->setCurrentIndex(event_->proposed_rule);
  if (pmlngSelRound == 0 || pmlngSelRound == 1) optRound[pmlngSelRound]->setChecked(true);
}

void Frm4010::chkSeed_Click() {
  const bool seed = chkSeed->isChecked();
  txtLaneSeed->setEnabled(seed);
  SetBack(txtLaneSeed, seed);
  cboRule->setEnabled(!seed);
  SetBack(cboRule, !seed);
}

void Frm4010::cmdOK_Click() {
  Mod4000::HeatBuildChoice choice;
  choice.step = optRound[0]->isChecked() ? 0 : optRound[1]->isChecked() ? 1 : -1;
  choice.seed_checked = chkSeed->isChecked();
  choice.seed_text = txtLaneSeed->text().toStdString();
  choice.rule_index = cboRule->currentIndex();
  const Mod4000::HeatBuildOutcome out =
      Mod4000::BuildNextRound(db_, event_ ? &*event_ : nullptr, choice, [this] { hide(); });
  if (!out.close) return;
  next_round_ = out.next_round;
  accept();
}

void Frm4010::cmdShiryo_Click() {
  ryvale::TracedVoid("Frm4010.cmdShiryo_Click", [&] {
    const bool b_final = event_ && event_->b_final;
    const bool first = optRound[0]->isChecked(), second = optRound[1]->isChecked();
    const bool onePage = chaShiryo1page->isChecked();
    const std::string copies = txtBusu->text().toStdString();
    const std::optional<Frm9460::Params> material =
        Frm0000Print::MaterialPrintParams(pmlngSelID, b_final, first, second, onePage, copies);
    if (!material) {
      ryvale::MsgBox("ラウンドを選択してください", ryvale::MsgButtons::kOk,
                     ryvale::MsgIcon::kCritical, "自動番組編成");
      return;
    }
    // Material of a round without results would be a blank page: neither form is sent, and the
    // dialog stays for another step.
    if (const std::optional<std::string> why = Frm0000Print::NothingToPrint(db_, *material)) {
      ryvale::MsgBox(*why, ryvale::MsgButtons::kOk, ryvale::MsgIcon::kInformation, "自動番組編成");
      return;
    }
    if (chkDoc->isChecked()) {
      ryvale::gui::RunWordProgrammeWriter(
          this,
          *Frm0000Print::MaterialDocParams(pmlngSelID, b_final, first, second, onePage, copies));
    } else {
      ryvale::gui::RunProgrammeWriter(this, *material);
    }
  });
}
