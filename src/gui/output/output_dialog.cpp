#include "gui/output/output_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include "core/error_handling.h"
#include "gui/core/folder_dialog.h"
#include "gui/core/progress_widget.h"
#include "gui/core/twips.h"
#include "gui/output/output_common.h"
#include "gui/setup/dialog_style.h"

namespace ryvale::gui {

namespace fs = std::filesystem;

namespace {

QString Q(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<int>(s.size())); }

}  // namespace

QString QtFileFilter(const std::string& filter) {
  QStringList parts = Q(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString pattern = QString(parts[i + 1]).replace(';', ' ');
    out << (parts[i].endsWith(")") ? parts[i] : parts[i] + " (" + pattern + ")");
  }
  return out.join(";;");
}

OutputDialog::OutputDialog(const char* dialog, Database& db, int width, int height, QWidget* owner)
    : QDialog(owner, kFixedDialogFlags), db_(db), width_(width) {
  const output::OutputDialogRow* row = output::FindOutputDialogRow(dialog);
  setObjectName(dialog);
  setWindowTitle(Q(row->caption));
  setModal(true);
  ApplyDialogFont(this, 9);
  setFixedSize(Px(width), Px(height));
  if (!row->message.empty()) {
    lblMsg = new QLabel(Q(row->message), this);
    lblMsg->setObjectName("lblMsg");
    lblMsg->setTextFormat(Qt::PlainText);
    lblMsg->setWordWrap(true);
    lblMsg->setGeometry(TwipsRect(120, 120, width - 240, 480));
  }
  ctlProgress1 = new ctlProgress(this);
  cmdOpen = new QPushButton(
      row->open == output::OpenAfter::kFolder ? Q("フォルダを開く(&O)") : Q("ファイルを開く(&O)"),
      this);
  cmdOpen->setObjectName("cmdOpen");
  cmdOutput1 = new QPushButton(
      row->target == output::TargetKind::kOpenFile ? Q("実行(&E)") : Q("出力(&E)"), this);
  cmdOutput1->setObjectName(row->target == output::TargetKind::kOpenFile ? "cmdExecute"
                                                                         : "cmdOutput1");
  cmdOutput1->setDefault(true);
  cmdOutput1->setAutoDefault(true);
  cmdCancel = new QPushButton(Q("閉じる(&C)"), this);
  cmdCancel->setObjectName("cmdCancel");
  if (row->open == output::OpenAfter::kNever) cmdOpen->hide();
  frame_ = std::make_unique<output::OutputDialogFrame>(*row, db_, ctlProgress1->progress(), *this);

  choose_target = [this](const output::TargetRequest& r) -> std::optional<fs::path> {
    if (r.kind == output::TargetKind::kFolder) {
      return Mod0000::SelectFolder(this, r.folder, r.title);
    }
    QFileDialog dlg(this, Q(r.title), Q(r.folder.string()), QtFileFilter(r.filter));
    dlg.setObjectName("dlgCommonDialog");
    const bool save = r.kind == output::TargetKind::kSaveFile;
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !r.confirm_overwrite);
    if (save) dlg.setDefaultSuffix(Q(output::DefaultExtension(frame_->Row().filter).substr(1)));
    if (!r.file_name.empty()) dlg.selectFile(Q(r.file_name));
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dlg.selectedFiles();
    return files.isEmpty() ? fs::path() : fs::path(files.first().toStdString());
  };
  // The workbook written, in the desktop's spreadsheet program; why not, and where it is, told.
  open_path = [this](const fs::path& path) { OpenWrittenWorkbook(this, path.string()); };
  connect(cmdOutput1, &QPushButton::clicked, this, [this] { cmdOutput1_Click(); });
  connect(cmdOpen, &QPushButton::clicked, this, [this] { cmdOpen_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  frame_->Load();
}

OutputDialog::~OutputDialog() {
  if (busy_) QApplication::restoreOverrideCursor();
}

void OutputDialog::PlaceFrame(int top) {
  ctlProgress1->setGeometry(TwipsRect(120, top, width_ - 240, 735));
  const int buttons = top + 840;
  cmdOpen->setGeometry(TwipsRect(120, buttons, 1700, 360));
  cmdOutput1->setGeometry(TwipsRect(width_ - 3240, buttons, 1440, 360));
  cmdCancel->setGeometry(TwipsRect(width_ - 1680, buttons, 1440, 360));
}

void OutputDialog::cmdOutput1_Click() {
  TracedVoid(objectName().toStdString() + ".cmdOutput1_Click", [&] {
    frame_->Output([this] { return PreCheck(); },
                   [this](const fs::path& path) { return Job(path); });
  });
  // An error left in the click puts the buttons back as the frame left them.
  SetButtons(frame_->OutputEnabled(), frame_->CancelEnabled(), frame_->OpenEnabled());
}

void OutputDialog::cmdOpen_Click() {
  if (frame_->LastPath().empty()) return;
  try {
    open_path(frame_->LastPath());
  } catch (...) {
  }
}

void OutputDialog::SetButtons(bool output, bool cancel, bool open) {
  cmdOutput1->setEnabled(output);
  cmdCancel->setEnabled(cancel);
  cmdOpen->setEnabled(open);
}

std::optional<fs::path> OutputDialog::ChooseTarget(const output::TargetRequest& request) {
  return choose_target(request);
}

void OutputDialog::SetBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void OutputDialog::Repaint() {
  repaint();
  if (parentWidget()) parentWidget()->repaint();
  // The area the closed file dialog leaves is painted now, not when the job has ended.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace ryvale::gui
