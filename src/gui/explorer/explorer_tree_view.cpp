#include "gui/explorer/explorer_tree_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <utility>

#include "core/error.h"
#include "core/fault_plant.h"
#include "gui/core/boxes_shown.h"
#include "gui/explorer/node_images.h"

namespace ryvale::gui {

namespace {

constexpr int kKeyRole = Qt::UserRole + 1;

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

std::string KeyOf(const QStandardItem* item) {
  return item ? item->data(kKeyRole).toString().toStdString() : std::string();
}

int ButtonCode(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::MiddleButton:
      return 4;
    default:
      return 0;
  }
}

}  // namespace

ExplorerTreeView::ExplorerTreeView(QWidget* parent)
    : QTreeView(parent), model_(new QStandardItemModel(this)) {
  setObjectName("treExplorer");
  setModel(model_);
  setHeaderHidden(true);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // A click on a grouping node opens and closes it already; a double click must not undo that.
  setExpandsOnDoubleClick(false);
  setUniformRowHeights(true);
  setIconSize(QSize(kNodeImageSize, kNodeImageSize));
  // A click takes the keyboard only once the press has passed the gate (mousePressEvent).
  setFocusPolicy(Qt::TabFocus);
  connect(this, &QTreeView::clicked, this, [this](const QModelIndex& index) {
    // Not a second time for a view's node chosen as the button went down.
    const QString key = index.data(kKeyRole).toString();
    if (index.isValid() && key != std::exchange(chosen_at_press_, {})) emit NodeClicked(key);
  });
}

QStandardItem* ExplorerTreeView::Item(std::string_view key) const {
  auto it = items_.find(key);
  if (it == items_.end()) {
    throw Error(explorer::treeerr::kElementNotFound, "Element not found: " + std::string(key));
  }
  return it->second;
}

void ExplorerTreeView::Forget(QStandardItem* item) {
  for (int r = 0; r < item->rowCount(); ++r) Forget(item->child(r));
  items_.erase(KeyOf(item));
}

void ExplorerTreeView::Clear() {
  model_->removeRows(0, model_->rowCount());
  items_.clear();
}

bool ExplorerTreeView::Exists(std::string_view key) const { return items_.count(key) != 0; }

void ExplorerTreeView::Add(const explorer::TreeNode& node) {
  if (Exists(node.key)) {
    throw Error(explorer::treeerr::kKeyNotUnique, "Key is not unique: " + node.key);
  }
  QStandardItem* parent = node.parent.empty() ? model_->invisibleRootItem() : Item(node.parent);
  auto* item = new QStandardItem(NodeIcon(node.image), Q(node.caption));
  item->setData(Q(node.key), kKeyRole);
  item->setEditable(false);
  parent->appendRow(item);
  items_.emplace(node.key, item);
}

void ExplorerTreeView::Remove(std::string_view key) {
  QStandardItem* item = Item(key);
  Forget(item);
  QStandardItem* parent = item->parent() ? item->parent() : model_->invisibleRootItem();
  parent->removeRow(item->row());
}

std::vector<std::string> ExplorerTreeView::Children(std::string_view key) const {
  const QStandardItem* item = Item(key);
  std::vector<std::string> keys;
  for (int r = 0; r < item->rowCount(); ++r) keys.push_back(KeyOf(item->child(r)));
  return keys;
}

std::string ExplorerTreeView::Parent(std::string_view key) const {
  return KeyOf(Item(key)->parent());
}

std::string ExplorerTreeView::Caption(std::string_view key) const {
  return Item(key)->text().toStdString();
}

void ExplorerTreeView::SetCaption(std::string_view key, const std::string& caption) {
  Item(key)->setText(Q(caption));
}

void ExplorerTreeView::Select(std::string_view key) {
  const QModelIndex index = Item(key)->index();
  setCurrentIndex(index);
  scrollTo(index);
}

bool ExplorerTreeView::Expanded(std::string_view key) const {
  return isExpanded(Item(key)->index());
}

void ExplorerTreeView::SetExpanded(std::string_view key, bool expanded) {
  setExpanded(Item(key)->index(), expanded);
}

std::string ExplorerTreeView::KeyAt(const QPoint& viewport_pos) const {
  return indexAt(viewport_pos).data(kKeyRole).toString().toStdString();
}

std::string ExplorerTreeView::SelectedKey() const {
  return currentIndex().data(kKeyRole).toString().toStdString();
}

QRect ExplorerTreeView::NodeRect(std::string_view key) const {
  return visualRect(Item(key)->index());
}

void ExplorerTreeView::mousePressEvent(QMouseEvent* e) {
  const QString key = indexAt(e->position().toPoint()).data(kKeyRole).toString();
  chosen_at_press_.clear();
  // An open cell is saved (or named) before the explorer takes the keyboard or marks a node, so
  // that a box the save brings comes first; the button then comes up over the box, and a view's
  // node is chosen here, not at a release that never comes.
  if (::ryvale::fault_plant::Planted(11)) {
    // The view left where it was after a box the save brought, the node marked all the same.
    BoxesShown boxes;
    if (press_gate_ && !press_gate_()) return;
    if (boxes.shown > 0 && e->button() == Qt::LeftButton) {
      QTreeView::mousePressEvent(e);
      return;
    }
  } else if (press_gate_ && !press_gate_()) {
    return;
  }
  setFocus(Qt::MouseFocusReason);
  // The right button selects through the navigation, not through the view.
  if (e->button() != Qt::RightButton) QTreeView::mousePressEvent(e);
  emit MouseDown(ButtonCode(e->button()), key);
  if (e->button() == Qt::LeftButton && key.startsWith('C')) ChooseAtPress(key);
}

void ExplorerTreeView::ChooseAtPress(const QString& key) {
  chosen_at_press_ = key;
  emit NodeClicked(key);
}

void ExplorerTreeView::keyPressEvent(QKeyEvent* e) {
  if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid()) {
    emit NodeEntered(currentIndex().data(kKeyRole).toString());
    return;
  }
  keyboard_move_ = true;
  QTreeView::keyPressEvent(e);
  keyboard_move_ = false;
}

void ExplorerTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTreeView::currentChanged(current, previous);
  // Grouping nodes open and close with the arrow keys themselves; reaching one changes nothing.
  const QString key = current.data(kKeyRole).toString();
  if (keyboard_move_ && key.startsWith('C')) emit NodeClicked(key);
}

void ExplorerTreeView::focusInEvent(QFocusEvent* e) {
  QTreeView::focusInEvent(e);
  emit GotFocus();
}

}  // namespace ryvale::gui
