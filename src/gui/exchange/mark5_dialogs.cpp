#include "gui/exchange/mark5_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "exchange/mark5_output.h"
#include "gui/core/folder_dialog.h"
#include "gui/core/progress_widget.h"
#include "gui/core/twips.h"
#include "gui/exchange/import_window.h"
#include "gui/setup/dialog_style.h"
#include "office/office_service.h"

namespace fs = std::filesystem;
using ryvale::gui::NamedButton;
using ryvale::gui::Px;
using ryvale::gui::TwipsRect;
using ryvale::gui::U;
using ryvale::gui::WaitCursor;

// ---- Frm9250 ------------------------------------------------------------------------------------

Frm9250::Frm9250(ryvale::Database& db, QWidget* owner)
    : QDialog(owner, ryvale::gui::kFixedDialogFlags), db_(db) {
  ryvale::gui::SetUpFixedDialog(this, "Frm9250", U(ryvale::exchange::kMark5OutputCaption), 9, 5880,
                                3300);

  Frame2 = new QGroupBox(U("出力するデータ"), this);
  Frame2->setObjectName("Frame2");
  Frame2->setGeometry(TwipsRect(120, 60, 5655, 1860));
  picShurui = new QWidget(Frame2);
  picShurui->setObjectName("picShurui");
  picShurui->setGeometry(TwipsRect(240, 300, 5175, 1440));
  static const char* const kCaptions[] = {"Mark5データ(クラス)", "Mark5データ(種目)",
                                          "Mark5データ(スケジュール)", "Mark5データ(エントリー)"};
  for (int i = 0; i < 4; ++i) {
    optSelect[i] = new QRadioButton(U(kCaptions[i]), picShurui);
    optSelect[i]->setObjectName(QString("optSelect%1").arg(i));
    optSelect[i]->setGeometry(TwipsRect(0, i * 360, 5175, 330));
    ryvale::gui::ApplyDialogFont(optSelect[i], 12);
    connect(optSelect[i], &QRadioButton::clicked, this, [this, i] { optSelect_Click(i); });
  }
  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setGeometry(TwipsRect(120, 2010, 5655, 735));
  cmdOpen = NamedButton(this, "cmdOpen", U("ファイルを開く(&O)"), TwipsRect(120, 2820, 1800, 360));
  cmdOutput1 = NamedButton(this, "cmdOutput1", U("出力(&E)"), TwipsRect(2820, 2820, 1440, 360));
  cmdOutput1->setDefault(true);
  cmdCancel = NamedButton(this, "cmdCancel", U("閉じる(&C)"), TwipsRect(4335, 2820, 1440, 360));
  connect(cmdOpen, &QPushButton::clicked, this, [this] { cmdOpen_Click(); });
  connect(cmdOutput1, &QPushButton::clicked, this, [this] { cmdOutput1_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  choose_file = [this](const fs::path& suggested) -> std::optional<fs::path> {
    QFileDialog dlg(this, U(ryvale::exchange::kMark5OutputCaption),
                    U(suggested.parent_path().string()),
                    U("テキストファイル(*.txt);;すべてのファイル(*)"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.selectFile(U(suggested.filename().string()));
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, false);
    return ryvale::gui::ExecFileBox(dlg);
  };

  // Form_Load. Nothing can be written until a kind is chosen, and the status line says nothing
  // before a run: the panel's own first words would tell of a save that is not happening.
  ryvale::TracedVoid("Frm9250.Form_Load", [&] {
    ctlProgress1->progress().Reset();
    ctlProgress1->progress().Refresh();
    cmdOpen->setEnabled(false);
    cmdOutput1->setEnabled(false);
  });
}

void Frm9250::optSelect_Click(int index) {
  Tag = std::to_string(index);
  cmdOutput1->setEnabled(true);
  ctlProgress1->progress().Refresh();
}

void Frm9250::cmdOutput1_Click() {
  if (Tag.empty()) return;
  ryvale::TracedVoid("Frm9250.cmdOutput1_Click", [&] {
    cmdCancel->setEnabled(false);
    cmdOutput1->setEnabled(false);
    cmdOpen->setEnabled(false);
    const int kind = std::stoi(Tag);
    ryvale::ProgressPanel& p = ctlProgress1->progress();
    const std::string name =
        ryvale::exchange::Mark5DefaultFileName(kind, Mod0140::Get_Property(db_, "期日1"));
    const std::optional<fs::path> chosen = choose_file(ryvale::DefaultFolder / name);
    if (!chosen || chosen->empty()) {
      p.Refresh();
      cmdCancel->setEnabled(true);
      cmdOutput1->setEnabled(true);
      return;
    }
    p.SetMsg("保存しています");
    p.SetFileName(chosen->string());
    p.Refresh();
    bool written = false;
    {
      WaitCursor wait;
      ryvale::exchange::Mark5Output writer(db_, &p);
      written = writer.Output(kind, *chosen);
    }
    if (written) {
      p.SetMsg("データ出力が完了しました");
      LastOutputFile = chosen->string();
    } else {
      // Nothing was written: the lines say nothing of a file.
      p.Reset();
    }
    p.Refresh();
    cmdCancel->setEnabled(true);
    cmdOutput1->setEnabled(true);
    cmdOpen->setEnabled(written);
  });
}

void Frm9250::cmdOpen_Click() {
  if (LastOutputFile.empty()) return;
  const ryvale::office::ActionResult r =
      ryvale::office::Open(LastOutputFile, [] { QApplication::processEvents(); });
  if (!r.ok) {
    ryvale::MsgBox(r.message, ryvale::MsgButtons::kOk, ryvale::MsgIcon::kExclamation,
                   ryvale::exchange::kMark5OutputCaption);
  }
}

// ---- Frm9260 ------------------------------------------------------------------------------------

Frm9260::Frm9260(ryvale::Database& db, QWidget* owner)
    : ImportRunWindow(owner), db_(db), import_(db) {
  ryvale::gui::SetUpFixedDialog(this, "Frm9260", U(ryvale::exchange::kMark5ImportCaption), 12, 5880,
                                1440);
  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setGeometry(TwipsRect(120, 120, 5655, 735));
  // The panel keeps its own face, so that the longest message fits the window.
  ryvale::gui::ApplyDialogFont(ctlProgress1, 9);
  cmdCancel = NamedButton(this, "cmdCancel", U("閉じる(&C)"), TwipsRect(4320, 960, 1440, 360));
  ryvale::gui::ApplyProportionalFont(cmdCancel, 9);
  cmdCancel->setDefault(true);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  choose_folder = [this](const fs::path& start) {
    return Mod0000::SelectFolder(this, start, "フォルダを指定してください。");
  };
  // Form_Load
  ctlProgress1->progress().Refresh();
}

void Frm9260::Timer1_Timer() {
  BeginStart();
  const std::optional<fs::path> folder = choose_folder(ryvale::DefaultFolder);
  if (!folder || folder->empty()) {
    reject();
    return;
  }
  ryvale::ProgressPanel& p = ctlProgress1->progress();
  // The folder being read, so that the operator sees what goes in.
  p.SetFileName(folder->string());
  p.Refresh();
  EndRun(RunImport(
      [&](ryvale::exchange::ImportHooks& hooks) { return import_.Data_Import(*folder, hooks); }));
}

namespace ryvale::gui {

void ShowMark5Output(QWidget* owner) { ExecOverCompetition<Frm9250>(owner); }

void ShowMark5Import(QWidget* owner) { ExecOverCompetition<Frm9260>(owner); }

}  // namespace ryvale::gui
