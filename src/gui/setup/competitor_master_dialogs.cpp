#include "gui/setup/competitor_master_dialogs.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "explorer/explorer_tree.h"
#include "gui/core/folder_dialog.h"
#include "gui/core/twips.h"
#include "gui/setup/byte_limit_validator.h"
#include "gui/setup/dialog_style.h"

using ryvale::gui::ByteLimitValidator;
using ryvale::gui::Px;
using ryvale::gui::TwipsRect;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QPushButton* Button(const char* name, const char* caption, QRect twips, QWidget* parent) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  b->setObjectName(name);
  b->setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
  return b;
}

QLabel* Label(const char* name, const char* caption, QRect twips, QWidget* parent) {
  auto* l = new QLabel(QString::fromUtf8(caption), parent);
  l->setTextFormat(Qt::PlainText);
  l->setObjectName(name);
  l->setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
  return l;
}

QLineEdit* NameBox(QRect twips, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName("txtCmptName");
  box->setGeometry(TwipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
  new ByteLimitValidator(ryvale::setup::kMasterNameBytes, box);
  return box;
}

// The main window's dialogs act only on a competitor master on screen.
std::optional<int64_t> CurrentCompetitorMaster(const ryvale::setup::MasterWindow& window) {
  const std::string key = window.CurrentNodeKey();
  if (ryvale::explorer::ViewDigit(key) !=
      static_cast<int>(ryvale::explorer::ViewKind::CompetitorMaster)) {
    return std::nullopt;
  }
  return ryvale::explorer::RecordId(key);
}

}  // namespace

// ---- Frm1010 ------------------------------------------------------------------------------------

Frm1010::Frm1010(ryvale::Database& db, int64_t pmSelID, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::MSWindowsFixedSizeDialogHint),
      form_(db, pmSelID) {
  setObjectName("Frm1010");
  setWindowTitle(QString::fromUtf8(ryvale::setup::kCompetitorMasterNameCaption));
  setModal(true);
  ryvale::gui::ApplyDialogFont(this, 9);
  setFixedSize(Px(4695), Px(1140));

  txtCmptName = NameBox(QRect(120, 150, 4455, 330), this);
  txtCmptName->installEventFilter(this);
  cmdOK = Button("cmdOK", "OK", QRect(1920, 630, 1215, 375), this);
  cmdOK->setDefault(true);
  cmdCancel = Button("cmdCancel", "キャンセル", QRect(3360, 630, 1215, 375), this);
  connect(cmdOK, &QPushButton::clicked, this, &Frm1010::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &Frm1010::reject);

  ByteLimitValidator::SetText(txtCmptName, Q(form_.txtCmptName));
}

void Frm1010::SetCmptName(const QString& name) {
  form_.SetCmptName(name.toStdString());
  ByteLimitValidator::SetText(txtCmptName, name);
}

QString Frm1010::CmptName() const {
  return Q(ryvale::setup::TrimMasterName(txtCmptName->text().toStdString()));
}

void Frm1010::cmdOK_Click() {
  form_.txtCmptName = txtCmptName->text().toStdString();
  form_.cmdOK_Click();
  ByteLimitValidator::SetText(txtCmptName, Q(form_.txtCmptName));
  QDialog::accept();
}

void Frm1010::reject() {
  form_.cmdCancel_Click();
  QDialog::reject();
}

void Frm1010::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  txtCmptName->setFocus();
}

bool Frm1010::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtCmptName && event->type() == QEvent::FocusIn)
    Mod0000::SelectAllText(txtCmptName);
  return QDialog::eventFilter(watched, event);
}

// ---- Frm1020 ------------------------------------------------------------------------------------

Frm1020::Frm1020(ryvale::Database& db, ryvale::setup::MasterWindow* window, int64_t pmlngSelID,
                 QWidget* owner)
    : QDialog(owner, ryvale::gui::kFixedDialogFlags), form_(db, window, pmlngSelID) {
  setObjectName("Frm1020");
  setWindowTitle(QString::fromUtf8(ryvale::setup::kCompetitorMasterSettingsCaption));
  setModal(true);
  ryvale::gui::ApplyDialogFont(this, 9);
  setFixedSize(Px(5400), Px(1800));

  Label1 = Label("Label1", "名称:", QRect(120, 195, 1080, 255), this);
  txtCmptName = NameBox(QRect(1260, 150, 4020, 330), this);
  txtCmptName->installEventFilter(this);
  Label2 = Label("Label2", "レコード数:", QRect(120, 690, 1080, 255), this);
  lblRecCnt = Label("lblRecCnt", "", QRect(1260, 690, 900, 255), this);
  lblRecCnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  Label3 = Label("Label3", "無効件数:", QRect(2700, 690, 1080, 255), this);
  lblMukoCnt = Label("lblMukoCnt", "", QRect(3780, 690, 900, 255), this);
  lblMukoCnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  cmdOK = Button("cmdOK", "OK", QRect(1245, 1275, 1275, 375), this);
  cmdOK->setDefault(true);
  cmdCancel = Button("cmdCancel", "キャンセル", QRect(2625, 1275, 1275, 375), this);
  cmdApply = Button("cmdApply", "適用(&A)", QRect(4005, 1275, 1275, 375), this);
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    if (Apply()) accept();
  });
  connect(cmdApply, &QPushButton::clicked, this, [this] { Apply(); });
  connect(cmdCancel, &QPushButton::clicked, this, &Frm1020::reject);

  form_.Form_Load();
  ByteLimitValidator::SetText(txtCmptName, Q(form_.txtCmptName));
  lblRecCnt->setText(Q(form_.lblRecCnt));
  lblMukoCnt->setText(Q(form_.lblMukoCnt));
}

bool Frm1020::Apply() {
  form_.txtCmptName = txtCmptName->text().toStdString();
  const bool saved = form_.Apply();
  ByteLimitValidator::SetText(txtCmptName, Q(form_.txtCmptName));
  if (form_.ChangedByOther()) {
    // Read again: the operator starts from what is stored.
    lblRecCnt->setText(Q(form_.lblRecCnt));
    lblMukoCnt->setText(Q(form_.lblMukoCnt));
    txtCmptName->setFocus();
  }
  if (form_.NameRefused()) txtCmptName->setFocus();
  return saved;
}

bool Frm1020::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtCmptName && event->type() == QEvent::FocusIn)
    Mod0000::SelectAllText(txtCmptName);
  return QDialog::eventFilter(watched, event);
}

// ---- the main window's commands
// ----------------------------------------------------------------------

namespace ryvale::gui {

std::string ShowCompetitorMasterSettings(QWidget* owner, Database& db, setup::MasterWindow& window,
                                         int64_t pmlngSelID) {
  Frm1020 dialog(db, &window, pmlngSelID, owner);
  dialog.exec();
  if (!dialog.SavedId()) return {};
  return explorer::ViewKey(explorer::ViewKind::CompetitorMaster, *dialog.SavedId());
}

std::string InsertCompetitorMaster(QWidget* owner, Database& db, setup::MasterWindow& window) {
  return ShowCompetitorMasterSettings(owner, db, window, 0);
}

std::string EditCompetitorMaster(QWidget* owner, Database& db, setup::MasterWindow& window) {
  const std::optional<int64_t> id = CurrentCompetitorMaster(window);
  if (!id) return {};
  return ShowCompetitorMasterSettings(owner, db, window, *id);
}

std::string ShowCompetitorMasterName(QWidget* owner, Database& db, setup::MasterWindow& window) {
  const std::optional<int64_t> id = CurrentCompetitorMaster(window);
  if (!id) return {};
  const std::string key = window.CurrentNodeKey();
  Frm1010 dialog(db, *id, owner);
  dialog.SetCmptName(QString::fromStdString(window.NodeCaption(key)));
  dialog.exec();
  if (dialog.ChangedByOther()) {
    // The tree and the view show the name the other user gave.
    window.SetNodeCaption(
        key, setup::StoredCompetitorMasterName(db, *id).value_or(window.NodeCaption(key)));
    window.Redraw_Competitor();
    return {};
  }
  if (dialog.Action() != 1) return {};
  window.SetNodeCaption(key, dialog.CmptName().toStdString());
  window.Redraw_Competitor();
  return key;
}

}  // namespace ryvale::gui
