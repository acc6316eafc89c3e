#include "gui/exchange/ranking_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "exchange/ranking_matching.h"
#include "gui/core/combo_keys.h"
#include "gui/core/progress_widget.h"
#include "gui/core/selection_combos.h"
#include "gui/exchange/import_window.h"
#include "gui/output/event_choice_dialog.h"
#include "gui/output/output_common.h"
#include "gui/setup/dialog_style.h"

namespace fs = std::filesystem;
using ryvale::gui::U;
using ryvale::gui::WaitCursor;

namespace {

std::string S(const QString& s) { return s.toStdString(); }

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  // Left auto-default: Enter on a focused button presses it, as the operator expects; the
  // default button takes Enter from the other controls.
  b->setObjectName(name);
  return b;
}

QLabel* Label(QWidget* parent, const char* caption, QWidget* buddy) {
  auto* l = new QLabel(QString::fromUtf8(caption), parent);
  l->setBuddy(buddy);
  return l;
}

}  // namespace

// ---- Frm9350 ------------------------------------------------------------------------------------

Frm9350::Frm9350(ryvale::Database& db, QWidget* owner)
    : QDialog(owner, ryvale::gui::kFixedDialogFlags), db_(db) {
  setObjectName("Frm9350");
  setWindowTitle(U(ryvale::exchange::kRankingOutputCaption));
  setModal(true);
  ryvale::gui::ApplyDialogFont(this, 10);

  txtKyogikai = new QLineEdit(this);
  txtKyogikai->setObjectName("txtKyogikai");
  txtKyogikai->setMinimumWidth(360);
  txtKyogijo = new QLineEdit(this);
  txtKyogijo->setObjectName("txtKyogijo");
  cboDate = new QComboBox(this);
  cboDate->setObjectName("cboDate");
  cboDate->setEditable(true);
  ryvale::gui::PassEnterToDialog(cboDate);
  cboDate->setInsertPolicy(QComboBox::NoInsert);
  cmdSelEvents = Button(this, "cmdSelEvents", "種目選択");
  cboCategory = new QComboBox(this);
  cboCategory->setObjectName("cboCategory");
  cboCategory->setEditable(true);
  ryvale::gui::PassEnterToDialog(cboCategory);
  cboCategory->setInsertPolicy(QComboBox::NoInsert);
  chkKoko = new QCheckBox(QString::fromUtf8("4ケタナンバーは高校生"), this);
  chkKoko->setObjectName("chkKoko");
  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setMinimumHeight(48);
  cmdOpen = Button(this, "cmdOpen", "ファイルを開く(&O)");
  cmdOutput1 = Button(this, "cmdOutput1", "出力(&E)");
  cmdOutput1->setDefault(true);
  cmdCancel = Button(this, "cmdCancel", "閉じる(&C)");

  auto* grid = new QGridLayout;
  grid->addWidget(Label(this, "競技会名", txtKyogikai), 0, 0);
  grid->addWidget(txtKyogikai, 0, 1, 1, 2);
  grid->addWidget(Label(this, "競技場名", txtKyogijo), 1, 0);
  grid->addWidget(txtKyogijo, 1, 1, 1, 2);
  grid->addWidget(Label(this, "日付", cboDate), 2, 0);
  grid->addWidget(cboDate, 2, 1);
  grid->addWidget(cmdSelEvents, 2, 2);
  grid->addWidget(Label(this, "カテゴリー", cboCategory), 3, 0);
  grid->addWidget(cboCategory, 3, 1);
  grid->addWidget(chkKoko, 3, 2);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdOpen);
  buttons->addStretch();
  buttons->addWidget(cmdOutput1);
  buttons->addWidget(cmdCancel);
  auto* box = new QVBoxLayout(this);
  box->addLayout(grid);
  box->addWidget(ctlProgress1);
  box->addLayout(buttons);
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  connect(cmdSelEvents, &QPushButton::clicked, this, [this] { cmdSelEvents_Click(); });
  connect(cmdOutput1, &QPushButton::clicked, this, [this] { cmdOutput1_Click(); });
  connect(cmdOpen, &QPushButton::clicked, this, [this] { cmdOpen_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  choose_file = [this](const fs::path& proposed) -> std::optional<fs::path> {
    QFileDialog dlg(this, U(ryvale::exchange::kRankingOutputCaption),
                    U(proposed.parent_path().string()),
                    ryvale::gui::QtFilter(ryvale::exchange::kRankingFilter));
    dlg.setObjectName("dlgCommonDialog");
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // The name need not exist: a file that is no database is told after the choice.
    dlg.setFileMode(QFileDialog::AnyFile);
    // The proposed "RANK" taken as it stands means RANK.mdb, as the filter shows.
    dlg.setDefaultSuffix("mdb");
    dlg.selectFile(U(proposed.filename().string()));
    return ryvale::gui::ExecFileBox(dlg);
  };

  // Form_Load
  ryvale::exchange::RankingOutput output(db_, &ctlProgress1->progress());
  const ryvale::exchange::RankingOutputForm form = output.Form_Load();
  cmdOpen->setEnabled(false);
  txtKyogikai->setText(U(form.meet_name));
  txtKyogijo->setText(U(form.venue_name));
  for (const std::string& day : form.meet_days) cboDate->addItem(U(day));
  cboDate->setCurrentIndex(-1);
  cboDate->clearEditText();
  for (const std::string& c : ryvale::exchange::RankingCategories()) cboCategory->addItem(U(c));
  cboCategory->setCurrentIndex(0);
}

void Frm9350::cmdSelEvents_Click() {
  ryvale::TracedVoid("Frm9350.cmdSelEvents_Click", [&] {
    ryvale::gui::SelectEvents(this, db_);
    ctlProgress1->progress().Reset();
  });
}

void Frm9350::cmdOutput1_Click() {
  ryvale::TracedVoid("Frm9350.cmdOutput1_Click", [&] {
    cmdCancel->setEnabled(false);
    cmdOutput1->setEnabled(false);
    cmdOpen->setEnabled(false);
    ryvale::ProgressPanel& p = ctlProgress1->progress();
    p.Reset();
    const std::optional<fs::path> chosen =
        choose_file(ryvale::DefaultFolder / ryvale::exchange::kRankingDefaultName);
    if (!chosen || chosen->empty()) {
      cmdCancel->setEnabled(true);
      cmdOutput1->setEnabled(true);
      return;
    }
    p.SetMsg(ryvale::exchange::kRankingOutputRunning);
    p.SetFileName(chosen->string());
    p.Refresh();
    ryvale::exchange::RankingOutputResult result;
    {
      WaitCursor wait;
      ryvale::exchange::RankingOutput output(db_, &p);
      output.date_filter = S(cboDate->currentText());
      output.meet_name = S(txtKyogikai->text());
      output.venue_name = S(txtKyogijo->text());
      output.category_text = S(cboCategory->currentText());
      output.koko = chkKoko->isChecked();
      result = output.OutputRanking(*chosen);
    }
    if (result.written) {
      // The file the ranking system imports, where the operator looks for it.
      p.SetMsg(ryvale::exchange::kRankingOutputDone);
      p.SetFileName(result.csv.string());
      LastOutputFile = result.csv.string();
    } else {
      p.Reset();
    }
    p.Refresh();
    cmdCancel->setEnabled(true);
    cmdOutput1->setEnabled(true);
    cmdOpen->setEnabled(result.written);
  });
}

void Frm9350::cmdOpen_Click() { ryvale::gui::OpenWrittenFile(this, LastOutputFile); }

// ---- Frm9380 ------------------------------------------------------------------------------------

Frm9380::Frm9380(ryvale::Database& db, QWidget* owner)
    : QDialog(owner, ryvale::gui::kFixedDialogFlags), db_(db) {
  setObjectName("Frm9380");
  setWindowTitle(U(ryvale::exchange::kMatchingCaption));
  setModal(true);
  ryvale::gui::ApplyDialogFont(this, 10);

  cboShumoku = new QComboBox(this);
  cboShumoku->setObjectName("cboShumoku");
  cboShumoku->setMinimumWidth(360);
  txtRankFile = new QLineEdit(this);
  txtRankFile->setObjectName("txtRankFile");
  cmdSansho = Button(this, "cmdSansho", "参照");
  cboGetShumoku = new QComboBox(this);
  cboGetShumoku->setObjectName("cboGetShumoku");
  cboGetCategory = new QComboBox(this);
  cboGetCategory->setObjectName("cboGetCategory");
  cmdOK = Button(this, "cmdOK", "実行(&E)");
  cmdOK->setDefault(true);
  cmdCancel = Button(this, "cmdCancel", "閉じる(&C)");

  auto* grid = new QGridLayout;
  grid->addWidget(Label(this, "種目", cboShumoku), 0, 0);
  grid->addWidget(cboShumoku, 0, 1, 1, 2);
  grid->addWidget(Label(this, "ランキングデータファイル", txtRankFile), 1, 0);
  grid->addWidget(txtRankFile, 1, 1);
  grid->addWidget(cmdSansho, 1, 2);
  grid->addWidget(Label(this, "マッチング種目", cboGetShumoku), 2, 0);
  grid->addWidget(cboGetShumoku, 2, 1, 1, 2);
  grid->addWidget(Label(this, "部門絞り", cboGetCategory), 3, 0);
  grid->addWidget(cboGetCategory, 3, 1, 1, 2);
  grid->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* box = new QVBoxLayout(this);
  box->addLayout(grid);
  box->addSpacing(8);
  box->addLayout(buttons);
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  connect(cboShumoku, &QComboBox::currentIndexChanged, this,
          [this](int index) { cboShumoku_Click(index); });
  connect(cmdSansho, &QPushButton::clicked, this, [this] { cmdSansho_Click(); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  choose_file = [this](const fs::path& start) -> std::optional<fs::path> {
    QFileDialog dlg(this, QString::fromUtf8("開く"), U(start.parent_path().string()),
                    ryvale::gui::QtFilter(ryvale::exchange::kRankingFilter));
    dlg.setObjectName("dlgCommonDialog");
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setDefaultSuffix("mdb");
    dlg.selectFile(U(start.filename().string()));
    return ryvale::gui::ExecFileBox(dlg);
  };

  // Form_Load
  ryvale::TracedVoid("Frm9380.Form_Load", [&] {
    activated_ = false;
    const fs::path database = ryvale::exchange::DefaultRankingDatabase();
    txtRankFile->setText(U(database.string()));
    Redraw_cboGetShumoku(database);
    for (const std::string& c : ryvale::exchange::MatchingCategories()) {
      cboGetCategory->addItem(U(c));
    }
    cboGetCategory->setCurrentIndex(-1);
  });
}

void Frm9380::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Form_Activate();
}

void Frm9380::Form_Activate() {
  if (activated_) return;
  activated_ = true;
  ryvale::TracedVoid("Frm9380.Form_Activate", [&] {
    {
      // The combo would select its first item by itself; only the caller's round is chosen.
      const QSignalBlocker block(cboShumoku);
      Mod3000::Refresh_cboShmkRound(*cboShumoku, db_,
                                    ryvale::EventRoundCode(pmlngEventID, pmlngRound));
    }
    if (cboShumoku->currentIndex() >= 0) cboShumoku_Click(cboShumoku->currentIndex());
  });
}

void Frm9380::cboShumoku_Click(int index) {
  if (index < 0) return;
  const int32_t code = cboShumoku->itemData(index).toInt();
  pmlngEventID = ryvale::EventOfCode(code);
  pmlngRound = ryvale::RoundOfCode(code);
}

void Frm9380::Redraw_cboGetShumoku(const fs::path& database) {
  cboGetShumoku->clear();
  for (const std::string& event : ryvale::exchange::RankingEvents(database)) {
    cboGetShumoku->addItem(U(event));
  }
  cboGetShumoku->setCurrentIndex(-1);
}

void Frm9380::cmdSansho_Click() {
  ryvale::TracedVoid("Frm9380.cmdSansho_Click", [&] {
    const std::optional<fs::path> chosen = choose_file(fs::path(S(txtRankFile->text())));
    if (!chosen || chosen->empty()) return;
    txtRankFile->setText(U(chosen->string()));
    Redraw_cboGetShumoku(*chosen);
  });
}

void Frm9380::cmdOK_Click() {
  ryvale::TracedVoid("Frm9380.cmdOK_Click", [&] {
    ryvale::exchange::MatchingOutcome outcome;
    {
      WaitCursor wait;
      outcome = ryvale::exchange::Matching(db_, fs::path(S(txtRankFile->text())), pmlngEventID,
                                           pmlngRound, S(cboGetShumoku->currentText()),
                                           S(cboGetCategory->currentText()));
    }
    if (outcome == ryvale::exchange::MatchingOutcome::kDone) {
      ryvale::MsgBox(ryvale::exchange::kMatchingDone, ryvale::MsgButtons::kOk);
    }
  });
}

namespace ryvale::gui {

void ShowRankingOutput(QWidget* owner) {
  if (!CompetitionDb.IsOpen()) return;
  Frm9350 dlg(CompetitionDb, owner);
  dlg.exec();
}

void ShowRankingMatching(QWidget* owner, const std::string& node_key, const std::string& tab_key) {
  if (!CompetitionDb.IsOpen()) return;
  const exchange::MatchingStart start = exchange::MatchingStartFor(node_key, tab_key);
  if (start.round == 9) {
    MsgBox("印刷できません", MsgButtons::kOk, MsgIcon::kCritical);
    return;
  }
  Frm9380 dlg(CompetitionDb, owner);
  dlg.pmlngEventID = start.event_id;
  dlg.pmlngRound = start.round;
  dlg.exec();
}

}  // namespace ryvale::gui
