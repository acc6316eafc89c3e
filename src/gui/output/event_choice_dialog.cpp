#include "gui/output/event_choice_dialog.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "core/selection_helpers.h"
#include "gui/output/output_common.h"
#include "gui/setup/dialog_style.h"

namespace ryvale::gui {

namespace {

std::vector<int> MarkedRows(QListWidget* list) {
  std::vector<int> rows;
  for (QListWidgetItem* item : list->selectedItems()) rows.push_back(list->row(item));
  std::sort(rows.begin(), rows.end());
  return rows;
}

QListWidget* EventList(QWidget* parent, const char* name) {
  auto* list = new QListWidget(parent);
  list->setObjectName(name);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setMinimumSize(360, 180);
  return list;
}

}  // namespace

Frm3031::Frm3031(Database& db, QWidget* owner) : QDialog(owner, kFixedDialogFlags) {
  setObjectName("Frm3031");
  setWindowTitle(QString::fromUtf8("出力種目選択"));
  ApplyDialogFont(this, 10);
  auto* top = new QLabel(QString::fromUtf8("未選択種目(&U)"), this);
  lstUnselected = EventList(this, "lstUnselected");
  top->setBuddy(lstUnselected);
  auto* bottom = new QLabel(QString::fromUtf8("選択済種目(&S)"), this);
  lstSelected = EventList(this, "lstSelected");
  bottom->setBuddy(lstSelected);
  cmdAdd = new QPushButton(QString::fromUtf8("選択 ↓(&A)"), this);
  cmdAdd->setObjectName("cmdAdd");
  cmdRemove = new QPushButton(QString::fromUtf8("↑ 解除(&R)"), this);
  cmdRemove->setObjectName("cmdRemove");
  cmdOK = new QPushButton("OK", this);
  cmdOK->setObjectName("cmdOK");
  cmdOK->setDefault(true);
  cmdCancel = new QPushButton(QString::fromUtf8("キャンセル"), this);
  cmdCancel->setObjectName("cmdCancel");

  auto* moves = new QHBoxLayout;
  moves->addStretch();
  moves->addWidget(cmdAdd);
  moves->addWidget(cmdRemove);
  moves->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdOK);
  buttons->addWidget(cmdCancel);
  auto* grid = new QGridLayout(this);
  grid->addWidget(top, 0, 0);
  grid->addWidget(lstUnselected, 1, 0);
  grid->addLayout(moves, 2, 0);
  grid->addWidget(bottom, 3, 0);
  grid->addWidget(lstSelected, 4, 0);
  grid->addLayout(buttons, 5, 0);

  connect(cmdAdd, &QPushButton::clicked, this, [this] { Move(true); });
  connect(cmdRemove, &QPushButton::clicked, this, [this] { Move(false); });
  connect(lstUnselected, &QListWidget::itemDoubleClicked, this, [this] { Move(true); });
  connect(lstSelected, &QListWidget::itemDoubleClicked, this, [this] { Move(false); });
  connect(cmdOK, &QPushButton::clicked, this, &Frm3031::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

  choice_ = ::Frm3031::Choice::Load(db, SelectedEvents);
  Refill();
  for (QListWidget* list : {lstUnselected, lstSelected}) list->installEventFilter(this);
}

bool Frm3031::eventFilter(QObject* watched, QEvent* event) {
  // A list reached by the keyboard (it has the focus as the box opens) highlights a row; that
  // row is marked too, so that 選択 and 解除 move what the operator sees. A click marks its own.
  auto* list = qobject_cast<QListWidget*>(watched);
  if (list && event->type() == QEvent::FocusIn &&
      static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason && list->count() > 0 &&
      list->selectedItems().isEmpty()) {
    list->setCurrentRow(std::max(list->currentRow(), 0), QItemSelectionModel::ClearAndSelect);
  }
  return QDialog::eventFilter(watched, event);
}

void Frm3031::Refill() {
  lstUnselected->clear();
  for (const auto& e : choice_.Unchosen()) lstUnselected->addItem(U(e.text));
  lstSelected->clear();
  for (const auto& e : choice_.Chosen()) lstSelected->addItem(U(e.text));
}

void Frm3031::Move(bool choose) {
  QListWidget* from = choose ? lstUnselected : lstSelected;
  const std::vector<int> rows = MarkedRows(from);
  if (rows.empty()) return;
  const int next = rows.front();
  if (choose) {
    choice_.Choose(rows);
  } else {
    choice_.Unchoose(rows);
  }
  Refill();
  // The mark stays at its row, so that the next event can be moved at once.
  if (from->count() > 0) from->setCurrentRow(std::min(next, from->count() - 1));
  // The focus leaves the button just pressed, so that Enter presses OK, not the move again.
  QListWidget* to = choose ? lstSelected : lstUnselected;
  (from->count() > 0 ? from : to)->setFocus(Qt::OtherFocusReason);
}

void Frm3031::cmdOK_Click() {
  SelectedEvents = choice_.Result();
  accept();
}

bool SelectEvents(QWidget* owner, Database& db) {
  Frm3031 dialog(db, owner);
  return dialog.exec() == QDialog::Accepted;
}

std::vector<int32_t> ChooseEvents(QWidget* owner, Database& db,
                                  const std::vector<int32_t>& selected) {
  const std::vector<int32_t> kept = SelectedEvents;
  SelectedEvents = selected;
  std::vector<int32_t> chosen = SelectEvents(owner, db) ? SelectedEvents : selected;
  SelectedEvents = kept;
  return chosen;
}

}  // namespace ryvale::gui
