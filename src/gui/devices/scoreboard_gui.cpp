#include "gui/devices/scoreboard_gui.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/prompter.h"
#include "core/selection_helpers.h"
#include "devices/scoreboard_files.h"
#include "devices/scoreboard_settings.h"
#include "gui/core/selection_combos.h"

namespace ryvale::gui {
namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

}  // namespace

Frm7020::Frm7020(Database& db, QWidget* parent) : QDialog(parent), db_(db) {
  setObjectName("Frm7020");
  setWindowTitle(U("電光掲示用ファイル出力"));
  auto* v = new QVBoxLayout(this);

  auto* fraSelect = new QGroupBox(U("出力内容"), this);
  auto* hs = new QHBoxLayout(fraSelect);
  optSelect0 = new QRadioButton(U("競技結果"), fraSelect);
  optSelect0->setObjectName("optSelect0");
  optSelect1 = new QRadioButton(U("スタートリスト"), fraSelect);
  optSelect1->setObjectName("optSelect1");
  auto* group = new QButtonGroup(this);
  group->addButton(optSelect0);
  group->addButton(optSelect1);
  optSelect1->setChecked(true);
  hs->addWidget(optSelect0);
  hs->addWidget(optSelect1);
  hs->addStretch(1);
  v->addWidget(fraSelect);

  auto* lblShumoku = new QLabel(U("種目"), this);
  v->addWidget(lblShumoku);
  cboShumoku = new QComboBox(this);
  cboShumoku->setObjectName("cboShumoku");
  cboShumoku->setMinimumWidth(360);
  v->addWidget(cboShumoku);

  auto* hk = new QHBoxLayout;
  chkKumi = new QCheckBox(U("組を指定する→"), this);
  chkKumi->setObjectName("chkKumi");
  cboKumi = new QComboBox(this);
  cboKumi->setObjectName("cboKumi");
  cboKumi->setMinimumWidth(90);
  cboKumi->setEnabled(false);
  hk->addWidget(chkKumi);
  hk->addWidget(cboKumi);
  hk->addStretch(1);
  v->addLayout(hk);

  lblMessage = new QLabel(this);
  lblMessage->setObjectName("lblMessage");
  lblMessage->setTextFormat(Qt::PlainText);
  lblMessage->setWordWrap(true);
  lblMessage->setMinimumHeight(48);
  v->addWidget(lblMessage);

  auto* hb = new QHBoxLayout;
  hb->addStretch(1);
  cmdOutput = new QPushButton(U("出力(&O)"), this);
  cmdOutput->setObjectName("cmdOutput");
  cmdOutput->setDefault(true);
  cmdClose = new QPushButton(U("閉じる(&C)"), this);
  cmdClose->setObjectName("cmdClose");
  hb->addWidget(cmdOutput);
  hb->addWidget(cmdClose);
  v->addLayout(hb);

  connect(chkKumi, &QCheckBox::toggled, cboKumi, &QWidget::setEnabled);
  connect(cboShumoku, &QComboBox::currentIndexChanged, this, [this] { Refresh_cboKumi(); });
  connect(cmdOutput, &QPushButton::clicked, this, [this] { cmdOutput_Click(); });
  connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
}

void Frm7020::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Form_Activate();
}

void Frm7020::Form_Activate() {
  if (activated_) return;
  activated_ = true;
  TracedVoid("Frm7020.Form_Activate", [&] {
    {
      const QSignalBlocker block(cboShumoku);
      cboShumoku->clear();
      Mod3000::Refresh_cboShmkRound(*cboShumoku, db_, EventRoundCode(pmlngEventID, pmlngRound));
    }
    Refresh_cboKumi();
    if (pmlngKumi >= 1) {
      const int k = cboKumi->findData(pmlngKumi);
      if (k >= 0) {
        chkKumi->setChecked(true);
        cboKumi->setCurrentIndex(k);
      }
    }
  });
}

void Frm7020::Refresh_cboKumi() {
  cboKumi->clear();
  const int32_t code = cboShumoku->currentData().toInt();
  if (cboShumoku->currentIndex() < 0) return;
  for (const int h : devices::Frm7030::RaceHeats(db_, EventOfCode(code), RoundOfCode(code))) {
    cboKumi->addItem(QString::number(h) + U("組"), h);
  }
}

void Frm7020::cmdOutput_Click() {
  TracedVoid("Frm7020.cmdOutput_Click", [&] {
    std::vector<devices::ScoreboardRace> races;
    if (cboShumoku->currentIndex() >= 0) {
      const int32_t code = cboShumoku->currentData().toInt();
      const int32_t event_id = EventOfCode(code);
      const int round = RoundOfCode(code);
      if (chkKumi->isChecked()) {
        if (cboKumi->currentIndex() >= 0) {
          races.push_back({event_id, round, cboKumi->currentData().toInt()});
        }
      } else {
        for (const int h : devices::Frm7030::RaceHeats(db_, event_id, round)) {
          races.push_back({event_id, round, h});
        }
      }
    }
    if (races.empty()) {
      lblMessage->setText(U("出力する種目と組を選んでください"));
      MsgBox("出力する種目と組を選んでください", MsgButtons::kOk, MsgIcon::kExclamation,
             windowTitle().toStdString());
      return;
    }
    const auto kind = optSelect0->isChecked() ? devices::ScoreboardKind::kResult
                                              : devices::ScoreboardKind::kStartList;
    setCursor(Qt::WaitCursor);
    const devices::Frm7030::Outcome out = devices::Frm7030::ExecOutput(
        db_, devices::LoadScoreboardSettings(SettingsFile), kind, races);
    unsetCursor();
    lblMessage->setText(QString::fromStdString(out.message));
    MsgBox(out.message, MsgButtons::kOk, out.ok ? MsgIcon::kInformation : MsgIcon::kCritical,
           windowTitle().toStdString());
  });
}

void PresetFrm7020(Frm7020& dialog, Database& db, const editing::MainViewState& view,
                   const editing::GridModel& grid) {
  TracedVoid("Frm0000.mnuDenkoDenko_Click", [&] {
    constexpr int kHeatColumn = 3;
    const int row = grid.Row();
    const bool in_grid = row >= grid.FixedRows() && row < grid.Rows() && kHeatColumn < grid.Cols();
    const std::string heat_cell = in_grid ? grid.TextMatrix(row, kHeatColumn) : std::string();
    const devices::ScoreboardPreset first =
        devices::DenkoPreset(view.CurrentNodeKey, view.RoundTabKey, heat_cell, 0);
    // The marks are counted only where they decide the option.
    const int64_t marks = view.ViewKind() == "5" && first.event_id > 0
                              ? devices::FieldMarkCount(db, first.event_id)
                              : 0;
    const devices::ScoreboardPreset p =
        devices::DenkoPreset(view.CurrentNodeKey, view.RoundTabKey, heat_cell, marks);
    dialog.pmlngEventID = p.event_id;
    (p.kind == devices::ScoreboardKind::kResult ? dialog.optSelect0 : dialog.optSelect1)
        ->setChecked(true);
    dialog.pmlngRound = p.round;
    dialog.pmlngKumi = p.kumi;
  });
}

void mnuDenkoDenko_Click(QWidget* owner, Database& db, const editing::MainViewState& view,
                         const editing::GridModel& grid) {
  Frm7020 dialog(db, owner);
  PresetFrm7020(dialog, db, view, grid);
  dialog.exec();
}

}  // namespace ryvale::gui
