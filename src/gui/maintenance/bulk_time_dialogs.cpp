#include "gui/maintenance/bulk_time_dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

#include "core/prompter.h"
#include "core/properties.h"
#include "core/text_utils.h"
#include "gui/core/combo_keys.h"
#include "gui/setup/dialog_style.h"
#include "maintenance/bulk_time_tools.h"
#include "views/time_table_view.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

QHBoxLayout* Buttons(QPushButton* ok, QPushButton* cancel) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);
  row->addWidget(cancel);
  ok->setDefault(true);
  return row;
}

// A combo box with free text whose text is masked when it loses the focus.
QComboBox* MaskedCombo(QWidget* parent, std::function<std::string(std::string_view)> mask) {
  auto* box = new QComboBox(parent);
  box->setEditable(true);
  ryvale::gui::PassEnterToDialog(box);
  box->setInsertPolicy(QComboBox::NoInsert);
  QObject::connect(box->lineEdit(), &QLineEdit::editingFinished, box,
                   [box, mask] { box->setEditText(Q(mask(S(box->currentText())))); });
  return box;
}

}  // namespace

Frm4030::Frm4030(ryvale::Database& db, std::string node_key, std::function<void()> redraw,
                 QWidget* owner)
    : QDialog(owner, ryvale::gui::kFixedDialogFlags),
      db_(db),
      node_key_(std::move(node_key)),
      redraw_(std::move(redraw)) {
  setObjectName("Frm4030");
  setWindowTitle(Q("招集時刻一括設定"));
  ryvale::gui::ApplyDialogFont(this, 9);
  lblMsg = new QLabel(Q("招集時刻を一括で設定します"), this);
  txtMinute = new QLineEdit("30", this);
  txtMinute->setObjectName("txtMinute");
  txtMinute->setMaxLength(3);
  txtMinute->setAlignment(Qt::AlignRight);
  txtMinute->setFixedWidth(48);
  udnUp = new QToolButton(this);
  udnUp->setArrowType(Qt::UpArrow);
  udnDown = new QToolButton(this);
  udnDown->setArrowType(Qt::DownArrow);
  cmdOK = new QPushButton("OK", this);
  cmdCancel = new QPushButton(Q("キャンセル(&C)"), this);

  auto* minutes = new QHBoxLayout;
  minutes->addWidget(new QLabel(Q("競技開始時刻の"), this));
  minutes->addWidget(txtMinute);
  auto* spin = new QVBoxLayout;
  spin->setSpacing(0);
  spin->addWidget(udnUp);
  spin->addWidget(udnDown);
  minutes->addLayout(spin);
  minutes->addWidget(new QLabel(Q("分前"), this));
  minutes->addStretch();
  auto* page = new QVBoxLayout(this);
  page->addWidget(lblMsg);
  page->addLayout(minutes);
  page->addLayout(Buttons(cmdOK, cmdCancel));

  connect(udnUp, &QToolButton::clicked, this, [this] { StepMinutes(1); });
  connect(udnDown, &QToolButton::clicked, this, [this] { StepMinutes(-1); });
  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void Frm4030::StepMinutes(int direction) {
  const int64_t now = ryvale::maintenance::LeadingMinutes(S(txtMinute->text()));
  const int64_t next = std::clamp<int64_t>(now + 5 * direction, 0, 120);
  txtMinute->setText(QString::number(next));
}

void Frm4030::cmdOK_Click() {
  using namespace ryvale;
  const int64_t minutes = maintenance::LeadingMinutes(S(txtMinute->text()));
  const maintenance::CallTimeResult r = maintenance::SetCallTimes(db_, node_key_, minutes);
  if (redraw_) redraw_();
  std::string text = "処理が終了しました";
  if (!r.unreadable.empty()) {
    text += "\n\n開始時刻が読めないため招集時刻を変えなかったラウンド:";
    for (const std::string& line : r.unreadable) text += "\n" + line;
  }
  MsgBox(text, MsgButtons::kOk,
         r.unreadable.empty() ? MsgIcon::kInformation : MsgIcon::kExclamation, S(windowTitle()));
  accept();
}

Frm4050::Frm4050(ryvale::Database& db, std::function<void()> redraw, QWidget* owner)
    : QDialog(owner, ryvale::gui::kFixedDialogFlags), db_(db), redraw_(std::move(redraw)) {
  setObjectName("Frm4050");
  setWindowTitle(Q("グラウンドコンディション一括生成"));
  ryvale::gui::ApplyDialogFont(this, 9);
  lblMsg = new QLabel(Q("グラウンドコンディションのデータを一括生成します"), this);
  // Typed days are days of the meet's year (02/29 of a leap-year meet).
  const int year = ryvale::maintenance::MeetYear(db_);
  const auto mask_date = [year](std::string_view t) { return Mod0000::MaskDateIn(t, year); };
  cboDateFrom = MaskedCombo(this, mask_date);
  cboDateTo = MaskedCombo(this, mask_date);
  cboTimeFrom = MaskedCombo(this, &Mod0000::MaskTime);
  cboTimeTo = MaskedCombo(this, &Mod0000::MaskTime);
  for (QComboBox* box : {cboTimeFrom, cboTimeTo}) {
    for (int h = 9; h <= 18; ++h) box->addItem(QString("%1:00").arg(h));
  }
  cboTimeFrom->setEditText("9:00");
  cboTimeTo->setEditText("16:00");
  cmdOK = new QPushButton("OK", this);
  cmdCancel = new QPushButton(Q("キャンセル(&C)"), this);

  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(Q("日付"), this), 0, 0);
  grid->addWidget(cboDateFrom, 0, 1);
  grid->addWidget(new QLabel(Q("～"), this), 0, 2);
  grid->addWidget(cboDateTo, 0, 3);
  grid->addWidget(new QLabel(Q("時刻"), this), 1, 0);
  grid->addWidget(cboTimeFrom, 1, 1);
  grid->addWidget(new QLabel(Q("～"), this), 1, 2);
  grid->addWidget(cboTimeTo, 1, 3);
  auto* page = new QVBoxLayout(this);
  page->addWidget(lblMsg);
  page->addLayout(grid);
  page->addLayout(Buttons(cmdOK, cmdCancel));

  connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  Redraw_cboDate();
}

void Frm4050::Redraw_cboDate() {
  const std::string a = Mod0000::TrimSpaces(Mod0140::Get_Property(db_, "期日1"));
  const std::string b = Mod0000::TrimSpaces(Mod0140::Get_Property(db_, "期日2"));
  const std::vector<std::string> days = ryvale::views::MeetDays(a, b);
  for (QComboBox* box : {cboDateFrom, cboDateTo}) {
    box->clear();
    for (const std::string& d : days) box->addItem(Q(d));
  }
  if (days.empty()) return;
  // The To box shows the last meet day even past the ten days listed.
  const std::vector<std::string> ends = ryvale::views::MeetDays(b.empty() ? a : b, "");
  cboDateFrom->setEditText(Q(days.front()));
  cboDateTo->setEditText(Q(ends.empty() ? days.back() : ends.front()));
}

void Frm4050::cmdOK_Click() {
  using namespace ryvale;
  // The meet's own year places the days (February 29 of a leap-year meet).
  const maintenance::ConditionGenerate r = maintenance::GenerateConditionRows(
      db_, S(cboDateFrom->currentText()), S(cboDateTo->currentText()),
      S(cboTimeFrom->currentText()), S(cboTimeTo->currentText()), maintenance::MeetYear(db_));
  if (r == maintenance::ConditionGenerate::kDone) {
    if (redraw_) redraw_();
    accept();
    return;
  }
  const bool taken = r == maintenance::ConditionGenerate::kNotEmpty;
  MsgBox(maintenance::ConditionGenerateMessage(r), MsgButtons::kOk,
         taken ? MsgIcon::kExclamation : MsgIcon::kCritical);
  // Nothing set or another user's rows: the dialog closes; something unreadable: the operator
  // corrects it.
  if (taken || r == maintenance::ConditionGenerate::kNoDate ||
      r == maintenance::ConditionGenerate::kNoTime) {
    reject();
  }
}
