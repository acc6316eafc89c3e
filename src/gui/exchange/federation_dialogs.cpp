#include "gui/exchange/federation_dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/selection_helpers.h"
#include "core/text_utils.h"
#include "exchange/federation_output.h"
#include "gui/core/folder_dialog.h"
#include "gui/core/progress_widget.h"
#include "gui/core/twips.h"
#include "gui/exchange/import_window.h"
#include "gui/output/event_choice_dialog.h"
#include "gui/output/output_common.h"
#include "gui/setup/dialog_style.h"
#include "office/office_service.h"
#include "ranking/result_checks.h"

namespace fs = std::filesystem;
using ryvale::gui::IsFolder;
using ryvale::gui::NamedButton;
using ryvale::gui::Px;
using ryvale::gui::TwipsRect;
using ryvale::gui::U;
using ryvale::gui::WaitCursor;

namespace {

std::string S(const QString& s) { return s.toStdString(); }

}  // namespace

Frm4080::Frm4080(ryvale::Database& db, QWidget* owner)
    : QDialog(owner, ryvale::gui::kFixedDialogFlags), db_(db) {
  ryvale::gui::SetUpFixedDialog(this, "Frm4080", U(ryvale::exchange::kFederationOutputCaption), 9,
                                6600, 6240);

  auto* frame1 = new QGroupBox(U("出力するデータ"), this);
  frame1->setGeometry(TwipsRect(120, 60, 6360, 1800));
  static const char* const kCaptions[] = {
      "",      "トラック個人", "リレー", "フィールド幅投", "フィールド高跳", "混成競技(得点のみ)",
      "ロード"};
  for (int k = 1; k <= 6; ++k) {
    chk[k] = new QCheckBox(U(kCaptions[k]), frame1);
    chk[k]->setObjectName(QString("chk0%1").arg(k));
    chk[k]->setGeometry(
        TwipsRect(240 + ((k - 1) % 3) * 2040, 300 + ((k - 1) / 3) * 360, 2000, 300));
    connect(chk[k], &QCheckBox::clicked, this, [this] { ClearProgress(); });
  }
  auto* lblOutput = new QLabel(U("出力先"), frame1);
  lblOutput->setGeometry(TwipsRect(240, 1140, 720, 300));
  txtOutFolder = new QLineEdit(frame1);
  txtOutFolder->setObjectName("txtOutFolder");
  txtOutFolder->setGeometry(TwipsRect(960, 1110, 4380, 330));
  cmdRef1 = NamedButton(frame1, "cmdRef1", U("参照"), TwipsRect(5400, 1095, 840, 360));

  auto* frame2 = new QGroupBox(U("オプション"), this);
  frame2->setGeometry(TwipsRect(120, 1920, 6360, 2580));
  chkSelShumoku = new QCheckBox(U("出力する対象の種目を絞る"), frame2);
  chkSelShumoku->setObjectName("chkSelShumoku");
  chkSelShumoku->setGeometry(TwipsRect(240, 300, 4200, 300));
  cmdSelEvents =
      NamedButton(frame2, "cmdSelEvents", U("種目選択"), TwipsRect(4800, 270, 1440, 360));
  chkFieldDtl = new QCheckBox(U("フィールド入力シートから試技内容を取り込む"), frame2);
  chkFieldDtl->setObjectName("chkFieldDtl");
  chkFieldDtl->setGeometry(TwipsRect(240, 720, 5800, 300));
  auto* lblImport = new QLabel(U("取込元"), frame2);
  lblImport->setGeometry(TwipsRect(480, 1110, 720, 300));
  txtImpFolder = new QLineEdit(frame2);
  txtImpFolder->setObjectName("txtImpFolder");
  txtImpFolder->setGeometry(TwipsRect(1200, 1080, 4140, 330));
  cmdRef2 = NamedButton(frame2, "cmdRef2", U("参照"), TwipsRect(5400, 1065, 840, 360));
  auto* label1 = new QLabel(U("総合結果出力"), frame2);
  label1->setGeometry(TwipsRect(240, 1560, 1320, 300));
  auto* picSogo = new QWidget(frame2);
  picSogo->setObjectName("picSogo");
  picSogo->setGeometry(TwipsRect(1560, 1530, 4700, 360));
  static const char* const kOptions[] = {"する", "しない", "ラウンド名称がある場合出力"};
  static const int kX[] = {0, 840, 1800};
  static const int kW[] = {780, 900, 2880};
  for (int i = 0; i < 3; ++i) {
    optSelect[i] = new QRadioButton(U(kOptions[i]), picSogo);
    optSelect[i]->setObjectName(QString("optSelect%1").arg(i));
    optSelect[i]->setGeometry(TwipsRect(kX[i], 30, kW[i], 300));
  }
  optSelect[2]->setChecked(true);
  chkKen = new QCheckBox(U("都道府県省略時設定"), frame2);
  chkKen->setObjectName("chkKen");
  chkKen->setGeometry(TwipsRect(240, 2040, 2400, 300));
  txtKen = new QLineEdit(frame2);
  txtKen->setObjectName("txtKen");
  txtKen->setGeometry(TwipsRect(2700, 2010, 1800, 330));

  ctlProgress1 = new ctlProgress(this);
  ctlProgress1->setGeometry(TwipsRect(120, 4620, 6360, 735));
  cmdOpen = NamedButton(this, "cmdOpen", U("フォルダを開く(&O)"), TwipsRect(120, 5520, 1920, 360));
  cmdExecute = NamedButton(this, "cmdExecute", U("実行(&E)"), TwipsRect(3540, 5520, 1440, 360));
  cmdExecute->setDefault(true);
  cmdCancel = NamedButton(this, "cmdCancel", U("閉じる(&C)"), TwipsRect(5040, 5520, 1440, 360));

  auto choose = [this](QLineEdit* box) {
    const std::string start = Mod0000::TrimSpaces(S(box->text()));
    const std::optional<fs::path> f =
        Mod0000::SelectFolder(this, start.empty() ? ryvale::DefaultFolder : fs::path(start),
                              "フォルダを指定してください。");
    if (f && !f->empty()) box->setText(U(f->string()));
  };
  connect(cmdRef1, &QPushButton::clicked, this, [this, choose] { choose(txtOutFolder); });
  connect(cmdRef2, &QPushButton::clicked, this, [this, choose] { choose(txtImpFolder); });
  connect(chkFieldDtl, &QCheckBox::clicked, this, [this] {
    ClearProgress();
    txtImpFolder->setEnabled(chkFieldDtl->isChecked());
    cmdRef2->setEnabled(txtImpFolder->isEnabled());
  });
  connect(chkSelShumoku, &QCheckBox::clicked, this, [this] {
    ClearProgress();
    cmdSelEvents->setEnabled(chkSelShumoku->isChecked());
  });
  connect(chkKen, &QCheckBox::clicked, this, [this] {
    ClearProgress();
    if (txtKen->text().isEmpty()) txtKen->setText(U(Mod0140::Get_Property(db_, "陸協名")));
    txtKen->setEnabled(chkKen->isChecked());
  });
  connect(cmdSelEvents, &QPushButton::clicked, this, [this] {
    ryvale::gui::SelectEvents(this, db_);
    ClearProgress();
  });
  connect(cmdOpen, &QPushButton::clicked, this, [this] {
    if (!LastOutputFolder.empty()) {
      ryvale::office::Open(LastOutputFolder, [] { QApplication::processEvents(); });
    }
  });
  connect(cmdExecute, &QPushButton::clicked, this, [this] { cmdExecute_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  // Form_Load
  ryvale::TracedVoid("Frm4080.Form_Load", [&] {
    ctlProgress1->progress().Reset();
    ctlProgress1->progress().Refresh();
    cmdOpen->setEnabled(false);
    ryvale::SelectedEvents = {0};
    const std::vector<bool> ticked = ryvale::exchange::DefaultFederationKinds(db_);
    for (int k = 1; k <= 6; ++k) chk[k]->setChecked(ticked[k]);
    txtOutFolder->setText(U(ryvale::DefaultFolder.string()));
    txtImpFolder->setText(U(ryvale::DefaultFolder.string()));
    txtImpFolder->setEnabled(chkFieldDtl->isChecked());
    cmdRef2->setEnabled(txtImpFolder->isEnabled());
    cmdSelEvents->setEnabled(chkSelShumoku->isChecked());
    txtKen->setEnabled(chkKen->isChecked());
  });
}

void Frm4080::ClearProgress() {
  ryvale::ProgressPanel& p = ctlProgress1->progress();
  p.SetMsg("");
  p.SetFileName("");
  p.SetProgressValue(0);
  p.Refresh();
}

int Frm4080::OverallOption() const {
  if (optSelect[0]->isChecked()) return 1;
  if (optSelect[1]->isChecked()) return 0;
  return 2;
}

void Frm4080::cmdExecute_Click() {
  using ryvale::exchange::FederationOutput;
  ryvale::TracedVoid("Frm4080.cmdExecute_Click", [&] {
    cmdCancel->setEnabled(false);
    cmdExecute->setEnabled(false);
    cmdOpen->setEnabled(false);
    struct Enable {
      Frm4080* d;
      ~Enable() {
        d->cmdCancel->setEnabled(true);
        d->cmdExecute->setEnabled(true);
      }
    } enable{this};
    ryvale::ProgressPanel& p = ctlProgress1->progress();
    FederationOutput run(db_, &p);
    run.GetNewRecString();
    run.GetMstProperty();
    const std::string out = S(txtOutFolder->text());
    if (!IsFolder(out)) {
      run.RunMessages += "出力先フォルダが存在しません。フォルダを正しく指定してください。\r\n";
    }
    const std::string imp = txtImpFolder->isEnabled() ? S(txtImpFolder->text()) : "";
    if (txtImpFolder->isEnabled() && !IsFolder(imp)) {
      run.RunMessages += "取込元フォルダが存在しません。フォルダを正しく指定してください。\r\n";
    }
    if (!run.RunMessages.empty()) {
      ryvale::CurrentCheckDialogs().DataCheck(run.RunMessages, 0);
      return;
    }
    Mod4060::IdList chosen;
    for (int32_t id : ryvale::SelectedEvents) {
      if (id > 0) chosen.push_back(id);
    }
    if (!Mod4060::RankCheckShinsei(db_, chosen)) return;
    if (ryvale::MsgBox("データ出力を開始しますか？", ryvale::MsgButtons::kYesNo,
                       ryvale::MsgIcon::kQuestion) != ryvale::MsgAnswer::kYes) {
      return;
    }
    p.SetMsg("陸連申請データ出力準備中...");
    p.SetFileName(out);
    p.Refresh();
    {
      WaitCursor wait;
      if (!chkSelShumoku->isChecked()) Mod3030::SelectAllEvents(db_);
      run.ExcelStarted = chkFieldDtl->isChecked();
      if (chkKen->isChecked()) run.PrefectureDefault = S(txtKen->text());
      const int option = OverallOption();
      for (int kind = 1; kind <= 6; ++kind) {
        if (!chk[kind]->isChecked()) continue;
        p.SetMsg(ryvale::exchange::FederationOutputMessage(kind));
        p.Refresh();
        run.OutputCSV_00Main(
            kind, out, run.Meet.MeetCode + ryvale::exchange::FederationFileSuffix(kind),
            kind <= 2 ? option : 0, kind == 3 || kind == 4 ? fs::path(imp) : fs::path());
      }
    }
    if (!run.RunMessages.empty()) ryvale::CurrentCheckDialogs().DataCheck(run.RunMessages, 1);
    LastOutputFolder = out;
    cmdOpen->setEnabled(true);
    p.SetMsg("陸連申請データ出力が完了しました");
    p.SetFileName("");
    p.Refresh();
  });
  // Only a completed run enables the open button.
  if (cmdOpen->isEnabled()) ryvale::gui::KeyboardBackAfterJob(this, cmdCancel);
}

namespace ryvale::gui {

void ShowFederationOutput(QWidget* owner) { ExecOverCompetition<Frm4080>(owner); }

}  // namespace ryvale::gui
