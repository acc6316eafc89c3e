#pragma once
// vsgGrid(n) on screen: a table view over one grid of a GridEditor. Fixed columns stay in view
// when the grid scrolls sideways, merged column cells are drawn as one, a column with a drop-down
// list edits through it, a click on a caption sorts where the grid allows it, and the keys and
// the edit cycle go to the editor. Sizes come in twips and become pixels through twips.h.

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <vector>

#include "editing/grid_editor.h"
#include "gui/editing/grid_table_model.h"

namespace ryvale::gui {

class GridView;

// The width column col of a table view over grid g needs to show the grid's usual widest texts
// of that column whole at the view's font; 0 when the grid names none.
int UsualTextsWidth(const QTableView& view, const editing::GridModel& g, int col);

// Opens a line editor, or a combo box for a column with a drop-down list, after the editor's
// BeforeEdit lets it; notes Enter typed in it, and another program taking the keyboard while it
// is being typed into.
class GridItemDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit GridItemDelegate(GridView& view);
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
  static QString EditorText(QWidget* editor);

 protected:
  bool eventFilter(QObject* object, QEvent* event) override;

 private:
  GridView& view_;
};

class GridView : public QTableView {
  Q_OBJECT
 public:
  GridView(editing::GridEditor& editor, int grid_index, QWidget* parent = nullptr);
  ~GridView() override;

  using QTableView::edit;
  int GridIndex() const { return index_; }
  editing::GridEditor& editor() { return editor_; }
  editing::GridModel& grid() { return editor_.vsgGrid(index_); }
  GridTableModel* gridModel() { return model_; }
  // The view over the fixed columns, drawn over this one's left edge.
  QTableView* FrozenView() { return frozen_; }
  // The open cell editor, nullptr when none.
  QWidget* OpenEditor() const { return open_editor_; }
  // The grid cell a Qt index stands for.
  QModelIndex IndexOf(int grid_row, int col) const;

  // Font of the grid in points (GridFontSize).
  void SetGridFontSize(int points);
  // Editing starts by keyboard only, or by keyboard and mouse (the track-result view).
  void SetEditByMouse(bool on);
  // Another view (the heat/lane checker) whose first visible row follows this one's, both ways.
  void SetScrollCompanion(QAbstractItemView* companion);
  // Shape, widths, hidden rows, spans, cursor and first row taken afresh from the grid.
  void Rebuild();
  // The width a column is shown at: its width in the grid, widened where that cannot show its
  // caption or its usual widest value whole at the grid's font; 0 for a hidden column.
  int ShownColumnWidth(int col) const;
  // Every shown column with the frame: what the grid needs to show without scrolling sideways.
  int ShownWidth() const;
  // An open cell editor's text committed as leaving the cell commits it, the cursor staying;
  // nothing when no editor is open. False when what was typed did not stand (refused, or named
  // as cut short by another program's window).
  bool CommitOpenEditor();

 signals:
  // The columns' widths on screen changed (a layout, a font, the operator's drag).
  void columnsSized();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void updateGeometries() override;
  void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  bool eventFilter(QObject* object, QEvent* event) override;

 protected slots:
  void commitData(QWidget* editor) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  friend class GridItemDelegate;
  void ApplySpans();
  void ApplyCursor();
  void ApplyTopRow();
  void ReadCursor();
  void UpdateFrozenGeometry();
  int FrozenWidth() const;
  void RightButton(const QPoint& viewport_pos, QTableView& source);
  void OnHeaderClicked(int section);
  // The operator dragged the edge of a caption: the grid keeps the width.
  void OnSectionResized(int section, int old_size, int new_size);
  // The room the texts of a column need, the caption's included.
  int NeededWidth(int col) const;
  // Widens the columns c1 to c2 where a value of rows r1 to r2 set since the last layout needs
  // more room.
  void WidenToValues(int r1, int c1, int r2, int c2);

  editing::GridEditor& editor_;
  int index_;
  GridTableModel* model_ = nullptr;
  GridItemDelegate* delegate_ = nullptr;
  QTableView* frozen_ = nullptr;
  QPointer<QAbstractItemView> companion_;
  QPointer<QWidget> open_editor_;
  QModelIndex editing_index_;
  // Another program took the keyboard while the open editor was being typed into, and nothing
  // has been typed into it since: what it holds is a part, never to be saved by leaving it.
  bool cut_short_ = false;
  // A menu took the keyboard from the open editor (Alt, Alt and a letter), and nothing has taken
  // the cell up since: text typed into it begins the next entry.
  bool left_for_menu_ = false;
  // The open editor had the keyboard as the model began a reset.
  bool keyboard_in_editor_ = false;
  bool resetting_ = false;
  // The cell a way out saved while the cursor stayed on it (a command that passed the view gate):
  // once the keyboard has been in another window (a dialog, a menu) and is back, text typed begins
  // the next entry, as after Enter, and never replaces what was saved there unseen.
  QPersistentModelIndex finished_;
  bool finished_away_ = false;
  bool finished_armed_ = false;
  int rebuilds_ = 0;
  void ForgetEntryFinished();
  // A key or an input method's text reaching the grid with no cell open: text typed on the cell
  // a way out finished moves on first, as Enter would.
  void TypedAfterAWayOut(const QEvent& event);
  // Whether the grid or its open editor has the keyboard.
  bool HoldsKeyboard() const;
  // A click on the cell the cursor stands on opens it once no double click has come; keys typed
  // meanwhile open it themselves.
  QTimer* click_open_ = nullptr;
  QPersistentModelIndex clicked_;
  EditTrigger last_trigger_ = NoEditTriggers;
  bool has_pending_text_ = false;
  QString pending_text_;
  bool syncing_ = false;
  int sort_column_ = -1;
  bool sort_ascending_ = true;
  std::vector<int> shown_widths_;  // as last told by columnsSized
};

}  // namespace ryvale::gui
