#include "gui/exchange/import_dialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "exchange/federation_format.h"
#include "exchange/import_staging.h"
#include "gui/core/folder_dialog.h"
#include "gui/core/progress_widget.h"
#include "gui/core/twips.h"
#include "gui/exchange/import_window.h"
#include "gui/setup/dialog_style.h"
#include "ranking/result_checks.h"

namespace fs = std::filesystem;
using ryvale::gui::IsFolder;
using ryvale::gui::kNothingImported;
using ryvale::gui::Px;
using ryvale::gui::TwipsRect;
using ryvale::gui::U;
using ryvale::gui::WaitCursor;

namespace {

std::string S(const QString& s) { return s.toStdString(); }

std::string Trimmed(const QString& s) { return S(s.trimmed()); }

}  // namespace

// ---- Frm9450
// -------------------------------------------------------------------------------------

Frm9450::Frm9450(ryvale::Database& db, QWidget* owner)
    : QDialog(owner, ryvale::gui::kFixedDialogFlags), db_(db), import_(db) {
  ryvale::gui::SetUpFixedDialog(this, "Frm9450", U("陸連申請データ取込"), 9, 7800, 4785);

  lblOutput = new QLabel(U("取込元フォルダ"), this);
  lblOutput->setGeometry(TwipsRect(120, 180, 2400, 255));
  cmdRef = new QPushButton(U("参照"), this);
  cmdRef->setGeometry(TwipsRect(6600, 90, 1080, 330));
  txtImpFolder = new QLineEdit(this);
  txtImpFolder->setGeometry(TwipsRect(120, 480, 7560, 330));
  lblShumoku = new QLabel(U("取込対象競技会"), this);
  lblShumoku->setGeometry(TwipsRect(120, 900, 2400, 255));
  cboKyogikai = new QComboBox(this);
  cboKyogikai->setGeometry(TwipsRect(120, 1170, 7560, 330));
  lblFiles = new QLabel(U("取込対象ファイル(チェックのついたファイルが対象です)"), this);
  lblFiles->setGeometry(TwipsRect(120, 1590, 7560, 255));
  lvwFiles = new QTreeWidget(this);
  lvwFiles->setGeometry(TwipsRect(120, 1860, 7560, 1500));
  lvwFiles->setRootIsDecorated(false);
  lvwFiles->setHeaderLabels({U("種類"), U("ファイル名")});
  lvwFiles->setColumnWidth(0, Px(1800));
  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setGeometry(TwipsRect(120, 3420, 7560, 735));
  cmdExecute = new QPushButton(U("実行(&E)"), this);
  cmdExecute->setGeometry(TwipsRect(4800, 4260, 1380, 390));
  cmdExecute->setDefault(true);
  cmdCancel = new QPushButton(U("閉じる(&C)"), this);
  cmdCancel->setGeometry(TwipsRect(6300, 4260, 1380, 390));

  choose_folder = [this](const fs::path& start) {
    return Mod0000::SelectFolder(this, start, "フォルダを指定してください。");
  };
  connect(cmdRef, &QPushButton::clicked, this, [this] { cmdRef_Click(); });
  connect(txtImpFolder, &QLineEdit::editingFinished, this, [this] { txtImpFolder_Validate(); });
  connect(cboKyogikai, qOverload<int>(&QComboBox::activated), this,
          [this](int i) { cboKyogikai_Click(i); });
  connect(cmdExecute, &QPushButton::clicked, this, [this] { cmdExecute_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Form_Load
  ctlProgress1->progress().Reset();
}

void Frm9450::SetCombo(const std::string& folder) {
  ryvale::TracedVoid("Frm9450.SetCombo", [&] {
    cboKyogikai->clear();
    lvwFiles->clear();
    files_.clear();
    for (const ryvale::exchange::FederationMeet& m : import_.SetCombo(fs::path(folder))) {
      cboKyogikai->addItem(U(m.Caption()), QVariant::fromValue<qlonglong>(m.min_id));
    }
    cboKyogikai->setCurrentIndex(-1);
    // A file the scan could not read is named, so that its rows are not missed unsaid.
    if (const std::string unread = import_.UnreadFilesText(); !unread.empty()) {
      ryvale::ShowDataCheckBox(unread, 1);
    }
  });
}

void Frm9450::cmdRef_Click() {
  const std::string text = Trimmed(txtImpFolder->text());
  const fs::path start = IsFolder(text) ? fs::path(text) : ryvale::DefaultFolder;
  std::optional<fs::path> chosen = choose_folder(start);
  if (!chosen) return;
  txtImpFolder->setText(U(chosen->string()));
  SetCombo(chosen->string());
}

void Frm9450::txtImpFolder_Validate() {
  const std::string text = Trimmed(txtImpFolder->text());
  if (text == validated_folder_) return;
  validated_folder_ = text;
  if (!IsFolder(text)) {
    cboKyogikai->clear();
    lvwFiles->clear();
    files_.clear();
    return;
  }
  txtImpFolder->setText(U(text));
  SetCombo(text);
}

void Frm9450::cboKyogikai_Click(int index) {
  if (index < 0) return;
  ryvale::TracedVoid("Frm9450.cboKyogikai_Click", [&] {
    lvwFiles->clear();
    files_ = import_.SetListbox(cboKyogikai->itemData(index).toLongLong());
    for (const ryvale::exchange::FederationFile& f : files_) {
      auto* item = new QTreeWidgetItem(lvwFiles);
      item->setText(0, U(ryvale::exchange::Get_KindName(f.kind_code)));
      item->setText(1, U(f.file_name));
      item->setData(0, Qt::UserRole, U(f.kind_code));
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(0, Qt::Checked);
    }
  });
}

void Frm9450::cmdExecute_Click() {
  cmdCancel->setEnabled(false);
  cmdExecute->setEnabled(false);
  struct Enable {
    Frm9450* w;
    ~Enable() {
      w->cmdCancel->setEnabled(true);
      w->cmdExecute->setEnabled(true);
    }
  } enable{this};

  const std::string folder = S(txtImpFolder->text());
  std::error_code ec;
  if (folder.empty() || !fs::exists(fs::path(folder), ec)) {
    ryvale::ShowDataCheckBox("取込元フォルダが存在しません。フォルダを正しく指定してください。\r\n",
                             0);
    return;
  }
  std::vector<ryvale::exchange::FederationFile> ticked;
  for (int i = 0; i < lvwFiles->topLevelItemCount() && i < static_cast<int>(files_.size()); ++i) {
    if (lvwFiles->topLevelItem(i)->checkState(0) == Qt::Checked) ticked.push_back(files_[i]);
  }
  if (ticked.empty()) {
    ryvale::MsgBox("処理対象がありません", ryvale::MsgButtons::kOk, ryvale::MsgIcon::kCritical,
                   S(windowTitle()));
    return;
  }
  if (ryvale::MsgBox("データ取込を開始しますか？", ryvale::MsgButtons::kYesNo,
                     ryvale::MsgIcon::kQuestion, S(windowTitle())) != ryvale::MsgAnswer::kYes) {
    return;
  }
  ryvale::ProgressPanel& p = ctlProgress1->progress();
  p.SetMsg("陸連申請データ取込準備中...");
  p.SetFileName("");
  p.Refresh();
  bool committed = false;
  {
    WaitCursor wait;
    ryvale::exchange::ImportHooks hooks;
    hooks.progress = &p;
    committed = import_.Run(fs::path(folder), ticked, hooks);
  }
  if (!import_.ImportErrorText().empty() && committed) {
    ryvale::ShowDataCheckBox(import_.ImportErrorText(), 1);
  }
  p.SetMsg(committed ? "陸連申請データ取込が完了しました" : kNothingImported);
  p.SetFileName("");
  p.Refresh();
  if (committed) {
    cmdExecute->setDefault(false);
    cmdCancel->setDefault(true);
  }
}

// ---- Frm9010
// -------------------------------------------------------------------------------------

Frm9010::Frm9010(ryvale::Database& db, QWidget* owner)
    : ImportRunWindow(owner), db_(db), import_(db) {
  ryvale::gui::SetUpFixedDialog(this, "Frm9010", U("ＣＳＶデータインポート"), 9, 5880, 1440);
  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setGeometry(TwipsRect(120, 120, 5655, 735));
  cmdCancel = new QPushButton(U("閉じる(&C)"), this);
  cmdCancel->setGeometry(TwipsRect(4320, 960, 1440, 360));
  cmdCancel->setDefault(true);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  choose_file = [this]() -> std::optional<fs::path> {
    QFileDialog dlg(this, U("ＣＳＶデータインポート"), U(ryvale::DefaultFolder.string()),
                    U("ＣＳＶファイル(*.csv);;すべてのファイル(*)"));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    return ryvale::gui::ExecFileBox(dlg);
  };
  // Form_Load
  ctlProgress1->progress().Refresh();
}

void Frm9010::Timer1_Timer() {
  BeginStart();
  std::optional<fs::path> file = choose_file();
  if (!file || file->empty()) {
    reject();
    return;
  }
  std::error_code ec;
  const bool hidden = file->filename().string().rfind('.', 0) == 0;
  if (hidden || !fs::is_regular_file(*file, ec)) {
    ryvale::MsgBox(
        "不正なファイル名が入力されました。\r\n恐れ入りますが、ファイル名を変更して再実行してくださ"
        "い。\r\n" +
            file->string(),
        ryvale::MsgButtons::kOk, ryvale::MsgIcon::kCritical, S(windowTitle()));
    reject();
    return;
  }
  ryvale::ProgressPanel& p = ctlProgress1->progress();
  p.SetMsg("インポートしています");
  p.SetFileName(file->string());
  p.SetMax(100);
  p.Refresh();
  const bool committed = RunImport([&](ryvale::exchange::ImportHooks& hooks) {
    bool done = false;
    ryvale::TracedVoid("Frm9010.Timer1_Timer", [&] {
      // Read line by line: a large file is never held whole.
      done = import_.Data_ImportFile(*file, hooks);
    });
    return done;
  });
  if (committed && !import_.ImportErrorText().empty()) {
    ryvale::ShowDataCheckBox(import_.ImportErrorText(), 1);
  }
  EndRun(committed);
}

namespace ryvale::gui {

void ShowFederationImport(QWidget* owner) { ExecOverCompetition<Frm9450>(owner); }

void ShowCsvImport(QWidget* owner) { ExecOverCompetition<Frm9010>(owner); }

}  // namespace ryvale::gui
