#pragma once
// treExplorer: the explorer tree of the main window, a tree view whose nodes are found by key.
// The headless builders and the navigation work on it through explorer::TreeControl; the view
// reports clicks, right presses and its focus by node key.

#include <QTreeView>
#include <functional>
#include <map>
#include <string>

#include "explorer/explorer_tree.h"

class QStandardItem;
class QStandardItemModel;

namespace ryvale::gui {

class ExplorerTreeView : public QTreeView, public explorer::TreeControl {
  Q_OBJECT
 public:
  explicit ExplorerTreeView(QWidget* parent = nullptr);

  // TreeControl
  void Clear() override;
  bool Exists(std::string_view key) const override;
  void Add(const explorer::TreeNode& node) override;
  void Remove(std::string_view key) override;
  std::vector<std::string> Children(std::string_view key) const override;
  std::string Parent(std::string_view key) const override;
  std::string Caption(std::string_view key) const override;
  void SetCaption(std::string_view key, const std::string& caption) override;
  // Selects the node and makes it visible, expanding its parents.
  void Select(std::string_view key) override;
  bool Expanded(std::string_view key) const override;
  void SetExpanded(std::string_view key, bool expanded) override;

  // Key of the node at a point of the viewport; "" for none.
  std::string KeyAt(const QPoint& viewport_pos) const;
  // Key of the selected node; "" for none.
  std::string SelectedKey() const override;
  // Where the node is drawn, in viewport coordinates (empty when it is hidden).
  QRect NodeRect(std::string_view key) const;
  QStandardItemModel* Model() const { return model_; }
  // While a key moves the selection: a node reached so is drawn, but what asks the operator
  // (a modal dialog) waits for Enter on it.
  bool MovingByKeyboard() const { return keyboard_move_; }
  // The gate a press of the mouse passes before the explorer takes the keyboard or marks another
  // node: false when what it saved did not stand, and the press then does nothing.
  void SetPressGate(std::function<bool()> gate) { press_gate_ = std::move(gate); }

 signals:
  // A node was clicked with the left button (a view's node as the button goes down, a grouping
  // node as it comes up), or a view node was reached with the keyboard.
  void NodeClicked(const QString& key);
  // A mouse button went down over key ("" over no node). button: 1 left, 2 right, 4 middle.
  void MouseDown(int button, const QString& key);
  // Enter (Return) was pressed on the selected node.
  void NodeEntered(const QString& key);
  void GotFocus();

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

 private:
  // A view's node chosen as the mouse button goes down: its release may never come (a box the
  // gate brings takes it), and it chooses nothing a second time.
  void ChooseAtPress(const QString& key);
  QStandardItem* Item(std::string_view key) const;
  void Forget(QStandardItem* item);

  QStandardItemModel* model_;
  std::map<std::string, QStandardItem*, std::less<>> items_;
  bool keyboard_move_ = false;
  std::function<bool()> press_gate_;
  QString chosen_at_press_;  // the view's node the last press chose
};

}  // namespace ryvale::gui
