#include "gui/output/event_choice.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

#include "core/selection_helpers.h"
#include "gui/setup/dialog_style.h"

namespace ryvale::gui {

EventChoice& EventChoicePort() {
  static EventChoice choice = PlainEventChoice;
  return choice;
}

void PlainEventChoice(QWidget* owner, Database& db) {
  QDialog dlg(owner, kFixedDialogFlags);
  dlg.setObjectName("EventChoice");
  dlg.setWindowTitle(QString::fromUtf8("出力種目選択"));
  ApplyDialogFont(&dlg, 9);
  auto* list = new QListWidget(&dlg);
  list->setObjectName("lstEvents");
  const ItemList items = Mod3000::EventItems(db, EventFilter::kAll, "", 0);
  const bool all = SelectedEvents.empty() || SelectedEvents[0] == 0;
  for (const ListItem& i : items.items) {
    auto* row = new QListWidgetItem(QString::fromStdString(i.text), list);
    row->setData(Qt::UserRole, i.code);
    bool chosen = false;
    for (int32_t id : SelectedEvents) chosen |= !all && id == i.code;
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dlg);
  layout->addWidget(list);
  layout->addWidget(buttons);
  dlg.resize(420, 480);
  if (dlg.exec() != QDialog::Accepted) return;
  std::vector<int32_t> chosen;
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->checkState() == Qt::Checked) {
      chosen.push_back(list->item(i)->data(Qt::UserRole).toInt());
    }
  }
  chosen.push_back(0);
  SelectedEvents = chosen;
}

}  // namespace ryvale::gui
