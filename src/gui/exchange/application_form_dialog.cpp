#include "gui/exchange/application_form_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/error_handling.h"
#include "core/globals.h"
#include "gui/core/progress_widget.h"
#include "gui/core/twips.h"
#include "gui/exchange/import_window.h"
#include "gui/output/output_common.h"
#include "gui/output/output_dialog.h"
#include "gui/setup/byte_limit_validator.h"
#include "gui/setup/competition_settings_dialog.h"
#include "gui/setup/dialog_style.h"
#include "output/output_dialog_frame.h"
#include "ranking/result_checks.h"

namespace fs = std::filesystem;
using ryvale::gui::U;
namespace form = ryvale::exchange::Frm4090;
using ryvale::gui::Px;
using ryvale::gui::TwipsRect;

namespace {

std::string S(const QString& s) { return s.toStdString(); }

}  // namespace

Frm4090::Frm4090(ryvale::Database& db, QWidget* owner)
    : QDialog(owner, ryvale::gui::kFixedDialogFlags), db_(db) {
  ryvale::gui::SetUpFixedDialog(this, "Frm4090", U(ryvale::exchange::kApplicationFormCaption), 9,
                                6240, 4620);

  auto label = [this](const char* text, int top) {
    auto* l = new QLabel(U(text), this);
    l->setGeometry(TwipsRect(120, top, 1380, 300));
    return l;
  };
  auto box = [this](const char* name, int left, int top, int width, int bytes) {
    auto* b = new QLineEdit(this);
    b->setObjectName(name);
    b->setGeometry(TwipsRect(left, top, width, 330));
    new ryvale::gui::ByteLimitValidator(bytes, b);
    return b;
  };
  label("陸連会長名", 210)->setObjectName("lblKaicho");
  txtKaicho = box("txtKaicho", 1500, 180, 2880, ryvale::exchange::kKaichoBytes);
  label("申請日", 630)->setObjectName("lblDate");
  txtDate = box("txtDate", 1500, 600, 1500, ryvale::exchange::kDateBytes);
  auto* lblRef1 = new QLabel(U("※デフォルトは今日の日付"), this);
  lblRef1->setObjectName("lblRef1");
  lblRef1->setGeometry(TwipsRect(3120, 630, 3000, 300));
  label("申請者", 1050)->setObjectName("lblShinseisha");
  txtShinseisha = box("txtShinseisha", 1500, 1020, 2880, ryvale::exchange::kShinseishaBytes);
  label("申請者住所", 1470)->setObjectName("lblAddress");
  txtAddress1 = box("txtAddress1", 1500, 1440, 4620, ryvale::exchange::kAddressBytes);
  txtAddress2 = box("txtAddress2", 1500, 1830, 4620, ryvale::exchange::kAddressBytes);
  auto* lblRef2 = new QLabel(U("※全角14文字まで、それを超えると縮小表示となります"), this);
  lblRef2->setObjectName("lblRef2");
  lblRef2->setGeometry(TwipsRect(1500, 2220, 4620, 300));
  chkSave = new QCheckBox(U("PCに上記設定を保存する"), this);
  chkSave->setObjectName("chkSave");
  chkSave->setGeometry(TwipsRect(120, 2670, 3300, 300));
  cmdSetting = new QPushButton(U("競技会の設定(&I)"), this);
  cmdSetting->setObjectName("cmdSetting");
  cmdSetting->setGeometry(TwipsRect(4200, 2640, 1920, 360));

  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setGeometry(TwipsRect(120, 3120, 6000, 735));
  cmdOpen = new QPushButton(U("ファイルを開く(&O)"), this);
  cmdOpen->setObjectName("cmdOpen");
  cmdOpen->setGeometry(TwipsRect(120, 4020, 1920, 360));
  cmdExecute = new QPushButton(U("出力(&E)"), this);
  cmdExecute->setObjectName("cmdExecute");
  cmdExecute->setGeometry(TwipsRect(3180, 4020, 1440, 360));
  cmdExecute->setDefault(true);
  cmdCancel = new QPushButton(U("閉じる(&C)"), this);
  cmdCancel->setObjectName("cmdCancel");
  cmdCancel->setGeometry(TwipsRect(4680, 4020, 1440, 360));

  choose_file = [this](const SaveRequest& r) -> std::optional<fs::path> {
    QFileDialog dlg(this, U(r.title), U(r.folder.string()), ryvale::gui::QtFileFilter(r.filter));
    dlg.setObjectName("dlgCommonDialog");
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix("xlsx");
    dlg.selectFile(U(r.file_name));
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dlg.selectedFiles();
    return files.isEmpty() ? fs::path() : fs::path(S(files.first()));
  };
  // The workbook written, in the desktop's spreadsheet program; why not, and where it is, told.
  open_path = [this](const fs::path& path) {
    ryvale::gui::OpenWrittenWorkbook(this, path.string());
  };
  show_settings = [this] { ryvale::gui::ShowCompetitionSettings(this, db_); };

  connect(txtDate, &QLineEdit::editingFinished, this, [this] { txtDate_LostFocus(); });
  connect(chkSave, &QCheckBox::clicked, this, [this] { ResetProgress(); });
  connect(cmdSetting, &QPushButton::clicked, this, [this] {
    show_settings();
    ResetProgress();
  });
  connect(cmdOpen, &QPushButton::clicked, this, [this] {
    if (!last_path_.empty()) open_path(last_path_);
  });
  connect(cmdExecute, &QPushButton::clicked, this, [this] { cmdExecute_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Form_Load
  ResetProgress();
  cmdOpen->setEnabled(false);
  SetData();
}

void Frm4090::ResetProgress() {
  ctlProgress1->progress().Reset();
  ctlProgress1->progress().Refresh();
}

void Frm4090::SetData() {
  chkSave->setChecked(true);
  ShowTexts(form::SetData());
}

void Frm4090::ShowTexts(const ryvale::exchange::ApplicationFormTexts& t) {
  ryvale::gui::ByteLimitValidator::SetText(txtKaicho, U(t.Kaicho));
  ryvale::gui::ByteLimitValidator::SetText(txtDate, U(t.Date));
  ryvale::gui::ByteLimitValidator::SetText(txtShinseisha, U(t.Shinseisha));
  ryvale::gui::ByteLimitValidator::SetText(txtAddress1, U(t.Address1));
  ryvale::gui::ByteLimitValidator::SetText(txtAddress2, U(t.Address2));
}

ryvale::exchange::ApplicationFormTexts Frm4090::Texts() const {
  return {S(txtKaicho->text()), S(txtDate->text()), S(txtShinseisha->text()),
          S(txtAddress1->text()), S(txtAddress2->text())};
}

void Frm4090::txtDate_LostFocus() {
  const std::string after = form::txtDate_LostFocus(S(txtDate->text()));
  if (after != S(txtDate->text())) ryvale::gui::ByteLimitValidator::SetText(txtDate, U(after));
}

void Frm4090::cmdExecute_Click() {
  ryvale::TracedVoid("Frm4090.cmdExecute_Click", [&] {
    meet_ = form::GetMstProperty(db_);
    if (!meet_.Messages.empty()) {
      ryvale::CurrentCheckDialogs().DataCheck(meet_.Messages, ryvale::data_check_type::kStop);
      return;
    }
    ryvale::CheckMessages.clear();
    if (!Mod4060::Kikaku_Check(db_)) {
      ryvale::ShowWarningBox();
      if (ryvale::WarningAnswer == 1) return;
    }
    ryvale::ProgressPanel& p = ctlProgress1->progress();
    p.SetProgressValue(0);
    p.SetMsg("");
    p.SetFileName("");
    p.Refresh();
    for (QPushButton* b : {cmdCancel, cmdExecute, cmdOpen, cmdSetting}) b->setEnabled(false);
    struct Enable {
      Frm4090* d;
      ~Enable() {
        for (QPushButton* b : {d->cmdSetting, d->cmdCancel, d->cmdExecute}) b->setEnabled(true);
      }
    } enable{this};
    SaveRequest request{ryvale::exchange::kApplicationFormCaption,
                        ryvale::output::FilterText(ryvale::output::FilterKind::kExcel),
                        ryvale::DefaultFolder, meet_.MeetCode + "_記録公認申請書"};
    const std::optional<fs::path> chosen = choose_file(request);
    if (!chosen) {
      p.SetProgressValue(0);
      p.SetMsg(ryvale::output::kCancelled);
      p.Refresh();
      return;
    }
    if (chosen->empty()) return;
    const fs::path file =
        ryvale::output::WithDefaultExtension(*chosen, ryvale::output::FilterKind::kExcel);
    ryvale::exchange::ApplicationFormResult result;
    {
      ryvale::gui::WaitCursor wait;
      repaint();
      if (parentWidget()) parentWidget()->repaint();
      ryvale::exchange::ApplicationFormTexts texts = Texts();
      result = form::ExecExcel(db_, &p, texts, meet_, file, chkSave->isChecked());
      ShowTexts(texts);
    }
    if (!result.Written) return;
    p.SetMsg(ryvale::exchange::kApplicationFormDone);
    p.Refresh();
    last_path_ = file;
    cmdOpen->setEnabled(true);
  });
}

namespace ryvale::gui {

void ShowApplicationForm(QWidget* owner) { ExecOverCompetition<Frm4090>(owner); }

}  // namespace ryvale::gui
