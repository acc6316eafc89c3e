#include "gui/setup/display_order_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "gui/core/twips.h"
#include "gui/setup/dialog_style.h"

using ryvale::gui::Px;
using ryvale::gui::TwipsRect;
using ryvale::setup::OrderItem;

namespace {

template <typename W>
W* Place(W* w, const char* name, int left, int top, int width, int height) {
  w->setObjectName(name);
  w->setGeometry(TwipsRect(left, top, width, height));
  return w;
}

QListWidget* OrderList(QWidget* parent, const char* name, int top) {
  auto* list = Place(new QListWidget(parent), name, 1560, top, 4500, 2640);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  QFont f = list->font();
  f.setPointSizeF(14.25);
  list->setFont(f);
  return list;
}

void Fill(QListWidget* list, const std::vector<OrderItem>& items) {
  list->clear();
  for (const OrderItem& item : items) {
    auto* row = new QListWidgetItem(QString::fromStdString(item.text), list);
    row->setSelected(item.selected);
  }
}

void ReadSelection(const QListWidget* list, std::vector<OrderItem>& items) {
  for (size_t i = 0; i < items.size() && static_cast<int>(i) < list->count(); ++i) {
    items[i].selected = list->item(static_cast<int>(i))->isSelected();
  }
}

}  // namespace

Frm1050::Frm1050(ryvale::Database& db, ryvale::setup::MasterWindow* window, int16_t pmintSelect,
                 QWidget* owner)
    : QDialog(owner, ryvale::gui::kFixedDialogFlags), form_(db, window, pmintSelect) {
  setObjectName("Frm1050");
  setWindowTitle(QString::fromUtf8(ryvale::setup::kDisplayOrderDesignCaption));
  setModal(true);
  ryvale::gui::ApplyDialogFont(this, 12);
  setFixedSize(Px(6900), Px(6540));

  const QString current = QString::fromUtf8(ryvale::setup::kCurrentOrderLabel);
  const QString fresh = QString::fromUtf8(ryvale::setup::kNewOrderLabel);
  lblList1 = Place(new QLabel(current, this), "lblList1", 120, 180, 1380, 330);
  List1 = OrderList(this, "List1", 120);
  lblList2 = Place(new QLabel(fresh, this), "lblList2", 120, 3060, 1380, 330);
  for (QLabel* l : {lblList1, lblList2}) l->setTextFormat(Qt::PlainText);
  List2 = OrderList(this, "List2", 3000);
  // Both move buttons sit by the gap between the lists.
  cmdDown = Place(new QPushButton(QString::fromUtf8("↑"), this), "cmdDown", 6180, 2160, 600, 600);
  cmdUp = Place(new QPushButton(QString::fromUtf8("↓"), this), "cmdUp", 6180, 3000, 600, 600);

  cmdOK = Place(new QPushButton("OK", this), "cmdOK", 2520, 5940, 1335, 420);
  cmdCancel = Place(new QPushButton(QString::fromUtf8("キャンセル"), this), "cmdCancel", 3960, 5940,
                    1335, 420);
  cmdApply = Place(new QPushButton(QString::fromUtf8("適用(&A)"), this), "cmdApply", 5400, 5940,
                   1335, 420);
  cmdOK->setDefault(true);

  connect(cmdUp, &QPushButton::clicked, this, [this] {
    TakeSelection();
    form_.cmdUp_Click();
    ShowLists();
    List2->setFocus();
  });
  connect(cmdDown, &QPushButton::clicked, this, [this] {
    TakeSelection();
    form_.cmdDown_Click();
    ShowLists();
    List1->setFocus();
  });
  connect(cmdApply, &QPushButton::clicked, this, [this] {
    form_.cmdApply_Click();
    ShowLists();
  });
  connect(cmdOK, &QPushButton::clicked, this, [this] {
    form_.cmdApply_Click();
    // Refused for rows another user deleted: the operator sees the lists drawn again.
    if (form_.RowsGone()) {
      ShowLists();
      return;
    }
    accept();
  });
  connect(cmdCancel, &QPushButton::clicked, this, &Frm1050::reject);

  form_.Form_Load();
  setWindowTitle(
      QString::fromUtf8(form_.Caption().data(), static_cast<qsizetype>(form_.Caption().size())));
  ShowLists();
}

void Frm1050::TakeSelection() {
  ReadSelection(List1, form_.List1);
  ReadSelection(List2, form_.List2);
}

void Frm1050::ShowLists() {
  Fill(List1, form_.List1);
  Fill(List2, form_.List2);
}

namespace ryvale::gui {

bool ShowDisplayOrders(QWidget* owner, Database& db, setup::MasterWindow& window,
                       int16_t pmintSelect) {
  Frm1050 dialog(db, &window, pmintSelect, owner);
  dialog.exec();
  return dialog.Form().Saved();
}

}  // namespace ryvale::gui
