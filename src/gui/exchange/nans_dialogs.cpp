#include "gui/exchange/nans_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/selection_helpers.h"
#include "core/text_utils.h"
#include "exchange/nans_export.h"
#include "gui/core/progress_widget.h"
#include "gui/core/selection_combos.h"
#include "gui/core/twips.h"
#include "gui/exchange/import_window.h"
#include "gui/output/event_choice_dialog.h"
#include "gui/output/output_common.h"
#include "gui/setup/dialog_style.h"

namespace fs = std::filesystem;
using ryvale::gui::NamedButton;
using ryvale::gui::Px;
using ryvale::gui::TwipsRect;
using ryvale::gui::U;
using ryvale::gui::WaitCursor;

// ---- Frm9500 ------------------------------------------------------------------------------------

Frm9500::Frm9500(ryvale::Database& db, QWidget* owner)
    : QDialog(owner, ryvale::gui::kFixedDialogFlags), db_(db) {
  ryvale::gui::SetUpFixedDialog(this, "Frm9500", U(ryvale::exchange::kNansImportCaption), 12, 6360,
                                2880);
  lblShumoku = new QLabel(U("種目"), this);
  lblShumoku->setGeometry(TwipsRect(120, 180, 495, 255));
  cboShumoku = new QComboBox(this);
  cboShumoku->setObjectName("cboShumoku");
  cboShumoku->setGeometry(TwipsRect(720, 120, 5535, 360));
  struct Box {
    QCheckBox** box;
    const char* name;
    const char* caption;
    int left, top, width;
  };
  const Box boxes[] = {{&chkEntry, "chkEntry", "エントリー", 720, 600, 1320},
                       {&chkOrder, "chkOrder", "リレーオーダー", 2400, 600, 2040},
                       {&chkKiroku, "chkKiroku", "記録", 4680, 600, 1320},
                       {&chkKonsei, "chkKonsei", "混成得点", 720, 960, 1320},
                       {&chkNumber, "chkNumber", "ナンバーをキー", 3480, 960, 2280},
                       {&chkFuken, "chkFuken", "都道府県を照合しない", 720, 1320, 2760}};
  for (const Box& b : boxes) {
    *b.box = new QCheckBox(U(b.caption), this);
    (*b.box)->setObjectName(b.name);
    (*b.box)->setGeometry(TwipsRect(b.left, b.top, b.width, 240));
    ryvale::gui::ApplyProportionalFont(*b.box, 12);
  }
  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setGeometry(TwipsRect(120, 1560, 6135, 735));
  ryvale::gui::ApplyDialogFont(ctlProgress1, 9);
  cmdExecute = NamedButton(this, "cmdExecute", U("実行(&E)"), TwipsRect(3240, 2400, 1440, 360));
  ryvale::gui::ApplyProportionalFont(cmdExecute, 9);
  cmdExecute->setDefault(true);
  cmdCancel = NamedButton(this, "cmdCancel", U("閉じる(&C)"), TwipsRect(4800, 2400, 1440, 360));
  ryvale::gui::ApplyProportionalFont(cmdCancel, 9);
  connect(cmdExecute, &QPushButton::clicked, this, [this] { cmdExecute_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  choose_file = [this](const fs::path& folder,
                       const std::string& previous) -> std::optional<fs::path> {
    QFileDialog dlg(this, U(ryvale::exchange::kNansFileDialogTitle), U(folder.string()),
                    U("ＣＳＶファイル(*.csv);;すべてのファイル(*)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (!previous.empty()) dlg.selectFile(U(previous));
    return ryvale::gui::ExecFileBox(dlg);
  };
  // Form_Load
  ctlProgress1->progress().Reset();
  ryvale::SelectedEvents = {0};
}

void Frm9500::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  Form_Activate();
}

void Frm9500::Form_Activate() {
  if (mblnActivated) return;
  mblnActivated = true;
  ryvale::TracedVoid("Frm9500.Form_Activate", [&] {
    Mod3000::Refresh_cboShmkRound(*cboShumoku, db_, pmlngEventID * 10 + pmlngRound);
    if (cboShumoku->currentIndex() >= 0) cboShumoku_Click();
  });
  connect(cboShumoku, &QComboBox::activated, this, [this] { cboShumoku_Click(); });
}

void Frm9500::cboShumoku_Click() {
  if (cboShumoku->currentIndex() < 0) return;
  const int32_t d = cboShumoku->currentData().toInt();
  pmlngEventID = d / 10;
  pmlngRound = d - 10 * pmlngEventID;
}

ryvale::exchange::NansOptions Frm9500::Options() const {
  ryvale::exchange::NansOptions o;
  o.entry = chkEntry->isChecked();
  o.order = chkOrder->isChecked();
  o.kiroku = chkKiroku->isChecked();
  o.konsei = chkKonsei->isChecked();
  o.number = chkNumber->isChecked();
  o.fuken = chkFuken->isChecked();
  return o;
}

void Frm9500::cmdExecute_Click() {
  ryvale::TracedVoid("Frm9500.cmdExecute_Click", [&] {
    cmdCancel->setEnabled(false);
    cmdExecute->setEnabled(false);
    ryvale::ProgressPanel& p = ctlProgress1->progress();
    p.SetMsg("");
    p.SetFileName("");
    p.SetProgressValue(0);
    const std::optional<fs::path> chosen = choose_file(ryvale::DefaultFolder, previous_name_);
    if (!chosen || chosen->empty()) {
      cmdCancel->setEnabled(true);
      cmdExecute->setEnabled(true);
      return;
    }
    previous_name_ = chosen->string();
    p.SetMsg("インポートしています");
    p.SetFileName(chosen->string());
    p.Refresh();
    repaint();
    if (const auto ev = ryvale::exchange::ReadNansEvent(db_, pmlngEventID)) {
      mlngMasterID = ev->master_id;
      mintEventKind = ev->kind;
      mblnWindMeasured = ev->wind_measured;
    }
    ryvale::exchange::NansEvent ev;
    ev.master_id = mlngMasterID;
    ev.kind = mintEventKind;
    ev.wind_measured = mblnWindMeasured;
    bool committed = false;
    {
      WaitCursor wait;
      committed =
          ryvale::exchange::ImportNans(db_, *chosen, pmlngEventID, pmlngRound, ev, Options());
    }
    // Completion only after an import that took its lines, as the other exchange windows do.
    p.SetMsg(committed ? "インポートが完了しました" : ryvale::gui::kNothingImported);
    p.SetFileName("");
    p.Refresh();
    cmdCancel->setEnabled(true);
    cmdExecute->setEnabled(true);
    if (committed) {
      cmdExecute->setDefault(false);
      cmdCancel->setDefault(true);
    }
  });
}

// ---- Frm9520 ------------------------------------------------------------------------------------

Frm9520::Frm9520(ryvale::Database& db, QWidget* owner)
    : QDialog(owner, ryvale::gui::kFixedDialogFlags), db_(db) {
  ryvale::gui::SetUpFixedDialog(this, "Frm9520", U(ryvale::exchange::kNansExportCaption), 9, 5880,
                                2880);
  Frame1 = new QGroupBox(U("オプション"), this);
  Frame1->setGeometry(TwipsRect(120, 60, 4140, 735));
  chkAdjust = new QCheckBox(U("氏名の姓名間のスペース調整を行う"), Frame1);
  chkAdjust->setObjectName("chkAdjust");
  chkAdjust->setGeometry(TwipsRect(180, 300, 3840, 300));
  chkAdjust->setEnabled(false);
  cmdSelEvents = NamedButton(this, "cmdSelEvents", U("種目選択"), TwipsRect(4380, 180, 1380, 480));
  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setGeometry(TwipsRect(120, 900, 5640, 735));
  cmdOpen = NamedButton(this, "cmdOpen", U("ファイルを開く(&O)"), TwipsRect(120, 2400, 1800, 360));
  cmdOutput1 = NamedButton(this, "cmdOutput1", U("出力(&E)"), TwipsRect(2760, 2400, 1440, 360));
  cmdOutput1->setDefault(true);
  cmdCancel = NamedButton(this, "cmdCancel", U("閉じる(&C)"), TwipsRect(4320, 2400, 1440, 360));
  connect(cmdSelEvents, &QPushButton::clicked, this, [this] { cmdSelEvents_Click(); });
  connect(cmdOpen, &QPushButton::clicked, this, [this] { cmdOpen_Click(); });
  connect(cmdOutput1, &QPushButton::clicked, this, [this] { cmdOutput1_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  choose_file = [this](const fs::path& suggested) -> std::optional<fs::path> {
    QFileDialog dlg(this, U(ryvale::exchange::kNansExportDialogTitle),
                    U(suggested.parent_path().string()),
                    U("Microsoft Excelファイル(*.xls *.xlsx);;すべてのファイル(*)"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.selectFile(U(suggested.filename().string()));
    return ryvale::gui::ExecFileBox(dlg);
  };
  run = [this](const fs::path& workbook, fs::path* filled) {
    return ryvale::exchange::ExecNansWorkbook(db_, &ctlProgress1->progress(), workbook, filled);
  };
  // Form_Load
  ctlProgress1->progress().Reset();
  cmdOpen->setEnabled(false);
  ryvale::SelectedEvents = {0};
}

void Frm9520::cmdSelEvents_Click() {
  ryvale::gui::SelectEvents(this, db_);
  ryvale::ProgressPanel& p = ctlProgress1->progress();
  p.Reset();
  p.Refresh();
}

void Frm9520::cmdOutput1_Click() {
  ryvale::TracedVoid("Frm9520.cmdOutput1_Click", [&] {
    cmdCancel->setEnabled(false);
    cmdOutput1->setEnabled(false);
    cmdOpen->setEnabled(false);
    ryvale::ProgressPanel& p = ctlProgress1->progress();
    p.SetMsg("");
    p.SetFileName("");
    p.SetProgressValue(0);
    const std::optional<fs::path> chosen =
        choose_file(ryvale::DefaultFolder / ryvale::exchange::kNansDefaultWorkbook);
    if (!chosen || chosen->empty()) {
      cmdCancel->setEnabled(true);
      cmdOutput1->setEnabled(true);
      return;
    }
    p.SetMsg("出力しています");
    p.SetFileName(chosen->string());
    p.Refresh();
    repaint();
    fs::path filled;
    bool made = false;
    {
      WaitCursor wait;
      made = run(*chosen, &filled);
    }
    if (made) {
      p.SetMsg("データ出力が完了しました");
      // The filled workbook is a file of its own beside the one chosen: the label says where.
      p.SetFileName(filled.string());
      mstrOutputFile = filled.string();
    } else {
      // Nothing was made: no completion text.
      p.Reset();
    }
    p.Refresh();
    cmdCancel->setEnabled(true);
    cmdOutput1->setEnabled(true);
    cmdOpen->setEnabled(made);
    // The workbook's window is in front: an Enter meant for it never exports again.
    if (made) ryvale::gui::KeyboardBackAfterJob(this, cmdCancel);
  });
}

void Frm9520::cmdOpen_Click() { ryvale::gui::OpenWrittenWorkbook(this, mstrOutputFile); }

namespace ryvale::gui {

void ShowNansImport(QWidget* owner, const std::string& node_key, const std::string& tab) {
  if (!CompetitionDb.IsOpen()) return;
  Frm9500 w(CompetitionDb, owner);
  const std::string id = Mod0000::KeyId(node_key);
  const bool number =
      !id.empty() && id.size() <= 9 && id.find_first_not_of("0123456789") == std::string::npos;
  w.pmlngEventID = number ? static_cast<int32_t>(std::stol(id)) : 0;
  const std::string kind = Mod0000::KeyKind(node_key);
  if (kind == "2" || kind == "4") {
    if (tab == "K0" || tab == "K1" || tab == "K2" || tab == "K9") w.pmlngRound = tab[1] - '0';
  } else if (kind == "5" || kind == "9") {
    w.pmlngRound = 2;
  }
  w.exec();
}

void ShowNansExport(QWidget* owner) { ExecOverCompetition<Frm9520>(owner); }

}  // namespace ryvale::gui
