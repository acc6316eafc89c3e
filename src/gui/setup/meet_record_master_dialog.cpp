#include "gui/setup/meet_record_master_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "explorer/explorer_tree.h"
#include "gui/core/folder_dialog.h"
#include "gui/core/twips.h"
#include "gui/setup/byte_limit_validator.h"
#include "gui/setup/dialog_style.h"
#include "setup/competitor_master.h"

using ryvale::gui::ByteLimitValidator;
using ryvale::gui::Px;
using ryvale::gui::TwipsRect;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

template <typename W>
W* Place(W* w, const char* name, int left, int top, int width, int height) {
  w->setObjectName(name);
  w->setGeometry(TwipsRect(left, top, width, height));
  return w;
}

QLineEdit* Box(QWidget* parent, const char* name, int limit, int left, int top, int width) {
  auto* box = Place(new QLineEdit(parent), name, left, top, width, 330);
  new ByteLimitValidator(limit, box);
  return box;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int left, int top) {
  auto* b = Place(new QPushButton(QString::fromUtf8(caption), parent), name, left, top, 1275, 375);
  return b;
}

}  // namespace

Frm1070::Frm1070(ryvale::Database& db, ryvale::setup::MasterWindow* window, int64_t pmlngSelID,
                 QWidget* owner)
    : QDialog(owner, ryvale::gui::kFixedDialogFlags), form_(db, window, pmlngSelID) {
  setObjectName("Frm1070");
  setWindowTitle(QString::fromUtf8(ryvale::setup::kMeetRecordSettingsCaption));
  setModal(true);
  ryvale::gui::ApplyDialogFont(this, 9);
  setFixedSize(Px(5400), Px(2880));

  auto label = [this](const char* name, const char* caption, int top) {
    auto* l = new QLabel(QString::fromUtf8(caption), this);
    l->setTextFormat(Qt::PlainText);
    return Place(l, name, 120, top, 1500, 255);
  };
  lblMstName = label("lblMstName", "名称", 195);
  txtMstName = Box(this, "txtMstName", ryvale::setup::kMasterNameBytes, 1680, 150, 3600);
  lblBikoNew = label("lblBikoNew", "新記録備考表示", 615);
  txtBikoNew = Box(this, "txtBikoNew", ryvale::setup::kRecordRemarkBytes, 1680, 570, 1500);
  lblBikoTie = label("lblBikoTie", "タイ記録備考表示", 1035);
  txtBikoTie = Box(this, "txtBikoTie", ryvale::setup::kRecordRemarkBytes, 1680, 990, 1500);
  for (QLineEdit* box : {txtMstName, txtBikoNew, txtBikoTie}) box->installEventFilter(this);
  chkHand =
      Place(new QCheckBox(QString::fromUtf8("手動計時"), this), "chkHand", 1680, 1440, 3000, 300);
  chkNoWind = Place(new QCheckBox(QString::fromUtf8("追い風参考でも表示する"), this), "chkNoWind",
                    1680, 1800, 3600, 300);

  cmdOK = Button(this, "cmdOK", "OK", 1245, 2355);
  cmdOK->setDefault(true);
  cmdCancel = Button(this, "cmdCancel", "キャンセル", 2625, 2355);
  cmdApply = Button(this, "cmdApply", "適用(&A)", 4005, 2355);
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    if (Apply()) accept();
  });
  connect(cmdApply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(cmdCancel, &QPushButton::clicked, this, &Frm1070::reject);

  form_.hourglass = [](bool on) {
    if (on) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
  };
  form_.Form_Load();
  ShowValues();
}

void Frm1070::ShowValues() {
  ByteLimitValidator::SetText(txtMstName, Q(form_.txtMstName));
  ByteLimitValidator::SetText(txtBikoNew, Q(form_.txtBikoNew));
  ByteLimitValidator::SetText(txtBikoTie, Q(form_.txtBikoTie));
  chkHand->setChecked(form_.chkHand);
  chkNoWind->setChecked(form_.chkNoWind);
}

bool Frm1070::Apply() {
  form_.txtMstName = txtMstName->text().toStdString();
  form_.txtBikoNew = txtBikoNew->text().toStdString();
  form_.txtBikoTie = txtBikoTie->text().toStdString();
  form_.chkHand = chkHand->isChecked();
  form_.chkNoWind = chkNoWind->isChecked();
  const bool saved = form_.Apply();
  if (form_.ChangedByOther()) {
    // Read again: the operator starts from what is stored.
    ShowValues();
    txtMstName->setFocus();
    return false;
  }
  ByteLimitValidator::SetText(txtMstName, Q(form_.txtMstName));
  if (form_.NameRefused()) txtMstName->setFocus();
  return saved;
}

bool Frm1070::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QLineEdit*>(watched);
  if (box && event->type() == QEvent::FocusIn) Mod0000::SelectAllText(box);
  return QDialog::eventFilter(watched, event);
}

namespace ryvale::gui {

std::string ShowMeetRecordMasterSettings(QWidget* owner, Database& db, setup::MasterWindow& window,
                                         int64_t pmlngSelID) {
  Frm1070 dialog(db, &window, pmlngSelID, owner);
  dialog.exec();
  if (!dialog.SavedId()) return {};
  return explorer::ViewKey(explorer::ViewKind::MeetRecordMaster, *dialog.SavedId());
}

std::string InsertMeetRecordMaster(QWidget* owner, Database& db, setup::MasterWindow& window) {
  return ShowMeetRecordMasterSettings(owner, db, window, 0);
}

std::string EditMeetRecordMaster(QWidget* owner, Database& db, setup::MasterWindow& window) {
  const std::string key = window.CurrentNodeKey();
  if (explorer::ViewDigit(key) != static_cast<int>(explorer::ViewKind::MeetRecordMaster)) return {};
  const std::optional<int64_t> id = explorer::RecordId(key);
  if (!id) return {};
  return ShowMeetRecordMasterSettings(owner, db, window, *id);
}

}  // namespace ryvale::gui
