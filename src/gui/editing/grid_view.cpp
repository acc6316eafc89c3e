#include "gui/editing/grid_view.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "core/fault_plant.h"
#include "gui/core/twips.h"
#include "gui/core/typed_ahead.h"

namespace ryvale::gui {
namespace {

// The grid control's width for a column no layout has sized.
constexpr int kDefaultColWidthTwips = 960;

int ColPixels(const editing::GridModel& g, int col) {
  const int twips = g.ColWidth(col);
  return Px(twips < 0 ? kDefaultColWidthTwips : twips);
}

QStringList ComboItems(const std::string& list) {
  QString text = QString::fromStdString(list);
  if (text.startsWith('|')) text.remove(0, 1);
  return text.split('|');
}

// Whether an event to an open cell editor is the operator taking its typing up again: a key that
// types or edits (not a modifier alone, nor a shortcut such as Ctrl+PgDn), text from an input
// method, or a click into the cell.
bool TakesUpTheCell(const QEvent& event) {
  switch (event.type()) {
    case QEvent::KeyPress: {
      const auto& key = static_cast<const QKeyEvent&>(event);
      switch (key.key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
          return false;
        default:
          return !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
      }
    }
    case QEvent::InputMethod: {
      const auto& im = static_cast<const QInputMethodEvent&>(event);
      return !im.commitString().isEmpty() || !im.preeditString().isEmpty();
    }
    case QEvent::MouseButtonPress:
      return true;
    default:
      return false;
  }
}

// Whether an event types text into a cell: a key with a character of its own (no shortcut), or
// text an input method commits. Such an event begins an entry; Enter, Tab, Escape, the arrows and
// the editing keys only finish, leave or change the one open.
bool TypesText(const QEvent& event) {
  if (event.type() == QEvent::InputMethod)
    return !static_cast<const QInputMethodEvent&>(event).commitString().isEmpty();
  if (event.type() != QEvent::KeyPress) return false;
  const auto& key = static_cast<const QKeyEvent&>(event);
  if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = key.text();
  return !text.isEmpty() && text.at(0).isPrint();
}

// A copy of a key or of an input method's text, to be given again once the cell it reached is
// closed.
std::unique_ptr<QEvent> CopyOfTyping(const QEvent& event) {
  if (event.type() == QEvent::InputMethod) {
    auto copy = std::make_unique<QInputMethodEvent>();
    copy->setCommitString(static_cast<const QInputMethodEvent&>(event).commitString());
    return copy;
  }
  const auto& key = static_cast<const QKeyEvent&>(event);
  return std::make_unique<QKeyEvent>(key.type(), key.key(), key.modifiers(), key.text(),
                                     key.isAutoRepeat(), key.count());
}

// The list of a cell with a drop-down list. Qt takes an arrow or a page key on the closed list as
// a choice made, as it takes a click or Enter in the open list; here they only move through its
// items, and the cell stores what they chose only as it is left (Enter, Tab, a click elsewhere),
// never at Escape. Nor is the text typed, matched to an item as the list loses
// the keyboard, a choice: a menu opened over the cell (Alt and its letter) leaves it open.
class CellList final : public QComboBox {
 public:
  using QComboBox::QComboBox;
  // The item shown changes by a key on the closed list, or by the text matched as it loses the
  // keyboard, not by a choice.
  bool Moving() const { return moving_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    const QScopedValueRollback moving(moving_, true);
    QComboBox::keyPressEvent(event);
  }
  // The wheel over the cell changes nothing: a turn meant for the grid would replace the status
  // typed (its short form included) with a word of the list.
  void wheelEvent(QWheelEvent* event) override { event->accept(); }
  void focusOutEvent(QFocusEvent* event) override {
    const QScopedValueRollback moving(moving_, true);
    QComboBox::focusOutEvent(event);
  }

 private:
  bool moving_ = false;
};

}  // namespace

// ---- delegate -------------------------------------------------------------------------------

GridItemDelegate::GridItemDelegate(GridView& view) : QStyledItemDelegate(&view), view_(view) {}

QWidget* GridItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
  const int row = view_.model_->GridRow(index.row());
  const int col = index.column();
  if (!view_.editor_.vsgGrid_BeforeEdit(view_.index_, row, col)) return nullptr;
  QWidget* editor = nullptr;
  const std::string& list = view_.grid().ColComboList(col);
  if (!list.empty()) {
    auto* combo = new CellList(parent);
    combo->addItems(ComboItems(list));
    combo->setEditable(list.front() == '|');
    auto* self = const_cast<GridItemDelegate*>(this);
    connect(combo, &QComboBox::activated, self, [self, combo] {
      // A choice made in the list, not its text matched as the keyboard leaves it for another
      // cell: that leaving saves the cell once, as it does any cell.
      QWidget* focus = QApplication::focusWidget();
      if (combo->Moving() || (focus != combo && !combo->isAncestorOf(focus))) return;
      emit self->commitData(combo);
      emit self->closeEditor(combo);
    });
    connect(combo, &QComboBox::currentTextChanged, self, [this, combo](const QString& text) {
      // A key on a closed list chooses its word as typing would.
      if (combo->Moving() && combo->hasFocus()) view_.grid().NoteEditTyped();
      view_.grid().SetEditText(text.toStdString());
    });
    if (combo->lineEdit()) {
      connect(combo->lineEdit(), &QLineEdit::textEdited, self,
              [this] { view_.grid().NoteEditTyped(); });
    }
    editor = combo;
  } else {
    auto* line = new QLineEdit(parent);
    line->setFrame(false);
    connect(line, &QLineEdit::textChanged, this,
            [this](const QString& text) { view_.grid().SetEditText(text.toStdString()); });
    connect(line, &QLineEdit::textEdited, this, [this] { view_.grid().NoteEditTyped(); });
    editor = line;
  }
  editor->setFont(option.font);
  view_.open_editor_ = editor;
  view_.cut_short_ = false;
  view_.left_for_menu_ = false;
  view_.ForgetEntryFinished();
  view_.editing_index_ = index;
  view_.grid().SetEditorOpen(true);
  return editor;
}

void GridItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const QString text = index.data(Qt::EditRole).toString();
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    const int i = combo->findText(text);
    if (combo->isEditable()) {
      combo->setCurrentText(text);
      // As in a plain cell, the key that opened the editor replaces the text.
      if (combo->lineEdit()) combo->lineEdit()->selectAll();
    } else {
      combo->setCurrentIndex(i);
    }
  } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
    line->setText(text);
  }
  view_.grid().SetEditText(EditorText(editor).toStdString());
}

void GridItemDelegate::setModelData(QWidget*, QAbstractItemModel*, const QModelIndex&) const {
  // The edit reaches the grid through the editor's commit, never through the item model.
}

void GridItemDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  if (view_.open_editor_ == editor) {
    view_.open_editor_ = nullptr;
    view_.grid().SetEditorOpen(false);
  }
  QStyledItemDelegate::destroyEditor(editor, index);
}

QString GridItemDelegate::EditorText(QWidget* editor) {
  if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->currentText();
  if (auto* line = qobject_cast<QLineEdit*>(editor)) return line->text();
  return {};
}

bool GridItemDelegate::eventFilter(QObject* object, QEvent* event) {
  if (event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason &&
      !QApplication::activeWindow()) {
    // Another program took the keyboard (a viewer opening, a window raised, the program
    // minimised): the operator is in the middle of typing, so the text stays open in the cell
    // for the keys typed once the keyboard is back, never stored as typed so far; nor when the
    // operator comes back by a click elsewhere, which finishes nothing.
    if (object == view_.open_editor_) view_.cut_short_ = true;
    return false;
  }
  if (event->type() == QEvent::FocusOut &&
      static_cast<QFocusEvent*>(event)->reason() == Qt::MenuBarFocusReason) {
    // Alt, or Alt and a menu's letter: the menu bar gives the keyboard back to this editor when
    // it is left, with what was typed still in it; a command chosen there passes the view gate.
    // (Put back: the editor kept open as it was, the next keys joined to its text.)
    if (object == view_.open_editor_ && !::ryvale::fault_plant::Planted(12))
      view_.left_for_menu_ = true;
    return false;
  }
  auto* editor = qobject_cast<QWidget*>(object);
  if (editor && editor == view_.open_editor_ && TypesText(*event) &&
      (view_.cut_short_ || view_.left_for_menu_)) {
    // Typing resumed in a cell another window took the keyboard from is never joined to what the
    // cell holds. Typing cut short by another program is a part: it is named, not saved, with what
    // is typed now. An entry left open by a menu is finished as Enter finishes it, and what is
    // typed now begins the next entry (or is named, with the keys after it, by a box the save
    // brings).
    NameInTheNextBox(*event);
    if (!view_.cut_short_) view_.editor_.vsgGrid_KeyPressEdit(view_.index_, 13);
    view_.left_for_menu_ = false;
    QPointer<GridView> view(&view_);
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
    // No box came to name it: it types into the cell the cursor stands on now.
    if (!NamedByABox() && view) {
      const std::unique_ptr<QEvent> again = CopyOfTyping(*event);
      QApplication::sendEvent(view, again.get());
    }
    return true;
  }
  if (TakesUpTheCell(*event)) {
    view_.cut_short_ = false;
    view_.left_for_menu_ = false;
  }
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && editor) {
      view_.editor_.vsgGrid_KeyPressEdit(view_.index_, 13);
      // Closed at once, not after the queued close Qt would post: keys typed ahead of the save
      // must reach the next cell, not this editor. Kept from the editor too, so that a list that
      // takes typed text does not commit it a second time through its activation.
      emit commitData(editor);
      emit closeEditor(editor, QAbstractItemDelegate::NoHint);
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

// ---- view -----------------------------------------------------------------------------------

GridView::GridView(editing::GridEditor& editor, int grid_index, QWidget* parent)
    : QTableView(parent), editor_(editor), index_(grid_index) {
  model_ = new GridTableModel(editor_.vsgGrid(index_), this);
  setModel(model_);
  delegate_ = new GridItemDelegate(*this);
  setItemDelegate(delegate_);
  setSelectionMode(QAbstractItemView::ContiguousSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setWordWrap(false);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  // A column can be widened by dragging the edge of its caption.
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setSectionsClickable(true);
  SetEditByMouse(false);
  click_open_ = new QTimer(this);
  click_open_->setSingleShot(true);
  connect(click_open_, &QTimer::timeout, this, [this] {
    const QModelIndex clicked = std::exchange(clicked_, QPersistentModelIndex());
    if (!clicked.isValid() || clicked != currentIndex() || state() == EditingState) return;
    // Opened at once: a click Qt waited on again would drop the keys typed meanwhile. Qt selects
    // the text, so that the keys typed next replace it as they do in any cell.
    QTableView::edit(clicked, AllEditTriggers, nullptr);
  });

  frozen_ = new QTableView(this);
  frozen_->setModel(model_);
  frozen_->setSelectionModel(selectionModel());
  frozen_->setFocusPolicy(Qt::NoFocus);
  frozen_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  frozen_->verticalHeader()->hide();
  frozen_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  frozen_->horizontalHeader()->setHighlightSections(false);
  frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  frozen_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  frozen_->setWordWrap(false);
  frozen_->setFrameShape(QFrame::NoFrame);
  frozen_->viewport()->installEventFilter(this);
  viewport()->stackUnder(frozen_);

  connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(),
          &QScrollBar::setValue);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (companion_ && companion_->verticalScrollBar()->value() != value) {
      companion_->verticalScrollBar()->setValue(value);
    }
    if (syncing_) return;
    editing::GridModel& g = grid();
    const int top = g.FixedRows() + value;
    if (top >= g.Rows()) return;
    syncing_ = true;
    g.SetTopRow(top);
    syncing_ = false;
    editor_.vsgGrid_AfterScroll(index_, top);
  });
  connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &GridView::OnHeaderClicked);
  connect(horizontalHeader(), &QHeaderView::sectionResized, this, &GridView::OnSectionResized);

  connect(model_, &GridTableModel::layoutRebuilt, this, &GridView::Rebuild);
  // A redraw that takes the open cell away (a heat the device sent drawn over it) leaves the
  // keyboard on the grid, not on whatever follows the cell in the window; after Qt's own reset,
  // which hides the editor.
  connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
    const QWidget* focus = window()->focusWidget();
    keyboard_in_editor_ =
        open_editor_ && focus && (focus == open_editor_ || open_editor_->isAncestorOf(focus));
    resetting_ = true;
  });
  connect(model_, &QAbstractItemModel::modelReset, this, [this] {
    resetting_ = false;
    if (!std::exchange(keyboard_in_editor_, false) || open_editor_) return;
    const QWidget* focus = window()->focusWidget();
    if (!focus || !focus->isVisible() || (focus != this && !isAncestorOf(focus)))
      setFocus(Qt::OtherFocusReason);
  });
  connect(model_, &GridTableModel::cellsChanged, this, [this](int r1, int c1, int r2, int c2) {
    editing::GridModel& g = grid();
    WidenToValues(r1, c1, r2, c2);
    for (int c = std::max(0, c1); c <= std::min(c2, g.Cols() - 1); ++c) {
      if (g.MergeCol(c)) {
        ApplySpans();
        return;
      }
    }
  });
  connect(model_, &GridTableModel::cursorChanged, this, [this] {
    if (!syncing_) ApplyCursor();
  });
  connect(model_, &GridTableModel::topRowChanged, this, [this] {
    if (!syncing_) ApplyTopRow();
  });
  connect(model_, &GridTableModel::showCellRequested, this, [this](int row, int col) {
    const QModelIndex i = IndexOf(row, col);
    if (i.isValid()) scrollTo(i);
  });
  connect(model_, &GridTableModel::editTextChanged, this, [this] {
    const QString text = QString::fromStdString(grid().EditText());
    if (auto* line = qobject_cast<QLineEdit*>(open_editor_.data())) {
      if (line->text() != text) line->setText(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(open_editor_.data())) {
      if (combo->isEditable() && combo->currentText() != text) combo->setCurrentText(text);
    }
  });
  Rebuild();
}

GridView::~GridView() {
  // The model goes with this view; the grid must not call it afterwards.
  editor_.vsgGrid(index_).SetListener(nullptr);
}

QModelIndex GridView::IndexOf(int grid_row, int col) const {
  return model_->index(model_->QtRow(grid_row), col);
}

void GridView::SetGridFontSize(int points) {
  QFont f = font();
  f.setPointSize(points);
  setFont(f);
  frozen_->setFont(f);
  horizontalHeader()->setFont(f);
  frozen_->horizontalHeader()->setFont(f);
  Rebuild();
}

void GridView::SetEditByMouse(bool on) {
  EditTriggers t = QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed;
  if (on) t |= QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked;
  setEditTriggers(t);
}

void GridView::SetScrollCompanion(QAbstractItemView* companion) {
  companion_ = companion;
  if (!companion) return;
  connect(companion->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (verticalScrollBar()->value() != value) verticalScrollBar()->setValue(value);
  });
}

void GridView::Rebuild() {
  ++rebuilds_;
  ForgetEntryFinished();
  editing::GridModel& g = grid();
  const bool was = syncing_;
  syncing_ = true;
  const int row_px = Px(g.RowHeightTwips());
  for (QTableView* v : {static_cast<QTableView*>(this), frozen_}) {
    v->verticalHeader()->setMinimumSectionSize(1);
    v->verticalHeader()->setDefaultSectionSize(row_px);
    v->horizontalHeader()->setMinimumSectionSize(0);
    v->horizontalHeader()->setFixedHeight(row_px + 2);
    v->horizontalHeader()->setVisible(g.FixedRows() > 0);
  }
  std::vector<int> widths;
  for (int c = 0; c < g.Cols(); ++c) {
    const int px = ShownColumnWidth(c);
    widths.push_back(px);
    setColumnWidth(c, px);
    setColumnHidden(c, px == 0);
    frozen_->setColumnWidth(c, px);
    frozen_->setColumnHidden(c, c >= g.FixedCols() || px == 0);
  }
  for (int r = g.FixedRows(); r < g.Rows(); ++r) {
    const int qr = model_->QtRow(r);
    setRowHidden(qr, g.RowHidden(r));
    frozen_->setRowHidden(qr, g.RowHidden(r));
  }
  ApplySpans();
  syncing_ = was;
  ApplyCursor();
  ApplyTopRow();
  UpdateFrozenGeometry();
  if (widths != shown_widths_) {
    shown_widths_ = std::move(widths);
    emit columnsSized();
  }
}

namespace {

int TextsWidth(const QTableView& view, const std::vector<std::string>& texts) {
  // The item's text margin on both sides and the grid line, as the cells are painted.
  const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
  // Text is laid out at fractional widths and cut short by the least excess: one pixel spare.
  const QFontMetricsF fm(view.font());
  int need = 0;
  for (const std::string& text : texts) {
    const int advance =
        static_cast<int>(std::ceil(fm.horizontalAdvance(QString::fromStdString(text))));
    need = std::max(need, advance + 1 + 2 * margin + (view.showGrid() ? 1 : 0));
  }
  return need;
}

}  // namespace

int UsualTextsWidth(const QTableView& view, const editing::GridModel& g, int col) {
  return TextsWidth(view, editing::UsualWidestTexts(g, col));
}

void GridView::WidenToValues(int r1, int c1, int r2, int c2) {
  const editing::GridModel& g = grid();
  const int last = std::min(c2, g.Cols() - 1);
  if (static_cast<int>(shown_widths_.size()) <= last) return;
  bool wider = false;
  for (int c = std::max(0, c1); c <= last; ++c) {
    int& shown = shown_widths_[static_cast<size_t>(c)];
    if (shown == 0) continue;
    // A value typed or received longer than the column (a time past the hour) widens it.
    const int px = TextsWidth(*this, editing::LongerValues(g, c, r1, r2));
    if (px <= shown) continue;
    const bool was = syncing_;
    syncing_ = true;
    setColumnWidth(c, px);
    frozen_->setColumnWidth(c, px);
    syncing_ = was;
    shown = px;
    wider = true;
  }
  if (wider) {
    UpdateFrozenGeometry();
    emit columnsSized();
  }
}

int GridView::NeededWidth(int col) const {
  auto& g = const_cast<GridView*>(this)->grid();
  int need = 0;
  if (g.FixedRows() > 0) need = horizontalHeader()->sectionSizeHint(col);
  return std::max(need, UsualTextsWidth(*this, g, col));
}

int GridView::ShownColumnWidth(int col) const {
  const editing::GridModel& g = const_cast<GridView*>(this)->grid();
  const int px = ColPixels(g, col);
  if (px == 0) return 0;
  return std::max(px, NeededWidth(col));
}

int GridView::ShownWidth() const {
  const editing::GridModel& g = const_cast<GridView*>(this)->grid();
  int width = 2 * frameWidth();
  for (int c = 0; c < g.Cols(); ++c) width += ShownColumnWidth(c);
  return width;
}

void GridView::OnSectionResized(int section, int, int new_size) {
  if (syncing_) return;
  editing::GridModel& g = grid();
  if (section < 0 || section >= g.Cols() || new_size <= 0) return;
  // Kept in the grid, so that the next rebuild of the view keeps it too.
  syncing_ = true;
  frozen_->setColumnWidth(section, new_size);
  syncing_ = false;
  g.SetColWidth(section, new_size * kTwipsPerPixel);
}

void GridView::ApplySpans() {
  editing::GridModel& g = grid();
  clearSpans();
  frozen_->clearSpans();
  for (int c = 0; c < g.Cols(); ++c) {
    if (!g.MergeCol(c)) continue;
    for (int r = g.FixedRows(); r < g.Rows();) {
      const auto [first, last] = g.MergedRange(r, c);
      if (last > first) {
        setSpan(model_->QtRow(first), c, last - first + 1, 1);
        frozen_->setSpan(model_->QtRow(first), c, last - first + 1, 1);
      }
      r = last + 1;
    }
  }
}

void GridView::ApplyCursor() {
  editing::GridModel& g = grid();
  const QModelIndex current = IndexOf(g.Row(), g.Col());
  const QModelIndex other = IndexOf(g.RowSel(), g.ColSel());
  const bool was = syncing_;
  syncing_ = true;
  if (current.isValid() && other.isValid()) {
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(current, other), QItemSelectionModel::ClearAndSelect);
  } else {
    selectionModel()->clearSelection();
  }
  syncing_ = was;
}

void GridView::ApplyTopRow() {
  editing::GridModel& g = grid();
  const bool was = syncing_;
  syncing_ = true;
  verticalScrollBar()->setValue(std::max(0, g.TopRow() - g.FixedRows()));
  syncing_ = was;
}

void GridView::ReadCursor() {
  if (syncing_) return;
  editing::GridModel& g = grid();
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return;
  int row = model_->GridRow(current.row());
  int col = current.column();
  int row_sel = row, col_sel = col;
  // The selection's other corner: the corner of its range opposite the cursor.
  for (const QItemSelectionRange& range : selectionModel()->selection()) {
    if (!range.contains(current)) continue;
    row_sel = model_->GridRow(current.row() == range.top() ? range.bottom() : range.top());
    col_sel = current.column() == range.left() ? range.right() : range.left();
    break;
  }
  if (row >= g.Rows() || col >= g.Cols() || row_sel >= g.Rows() || col_sel >= g.Cols()) return;
  const bool moved = row != g.Row() || col != g.Col();
  syncing_ = true;
  g.Select(row, col, row_sel, col_sel);
  syncing_ = false;
  if (moved) editor_.vsgGrid_RowColChange(index_);
}

void GridView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QTableView::currentChanged(current, previous);
  ReadCursor();
}

void GridView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  QTableView::selectionChanged(selected, deselected);
  ReadCursor();
}

int GridView::FrozenWidth() const {
  const editing::GridModel& g = const_cast<GridView*>(this)->grid();
  int width = 0;
  for (int c = 0; c < g.FixedCols() && c < g.Cols(); ++c) width += ShownColumnWidth(c);
  return width;
}

void GridView::UpdateFrozenGeometry() {
  if (!frozen_) return;
  const int width = FrozenWidth();
  frozen_->setVisible(width > 0);
  if (width <= 0) return;
  frozen_->setGeometry(frameWidth(), frameWidth(), width + 1,
                       viewport()->height() + horizontalHeader()->height() *
                                                  (horizontalHeader()->isVisible() ? 1 : 0));
}

void GridView::updateGeometries() {
  QTableView::updateGeometries();
  UpdateFrozenGeometry();
}

void GridView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  UpdateFrozenGeometry();
}

void GridView::scrollTo(const QModelIndex& index, ScrollHint hint) {
  QTableView::scrollTo(index, hint);
  // Nothing may stay hidden under the fixed columns.
  if (!index.isValid() || index.column() < grid().FixedCols()) return;
  const int left = visualRect(index).left();
  const int frozen = FrozenWidth();
  if (left < frozen) {
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (frozen - left));
  }
}

void GridView::ForgetEntryFinished() {
  finished_ = QPersistentModelIndex();
  finished_away_ = false;
  finished_armed_ = false;
}

bool GridView::HoldsKeyboard() const {
  const QWidget* focus = QApplication::focusWidget();
  return focus && (focus == this || isAncestorOf(focus));
}

void GridView::TypedAfterAWayOut(const QEvent& event) {
  if (state() == QAbstractItemView::EditingState || !finished_.isValid()) return;
  const bool next = finished_armed_ && finished_ == currentIndex() && TypesText(event);
  ForgetEntryFinished();
  if (!next) return;
  // The entry saved here is finished: what is typed now goes to the next, as after Enter.
  int enter = 13;
  editor_.vsgGrid_KeyPress(index_, enter);
}

void GridView::keyPressEvent(QKeyEvent* event) {
  TypedAfterAWayOut(*event);
  if (state() != QAbstractItemView::EditingState) {
    if (event->matches(QKeySequence::Copy)) return editor_.mnuEditCopy_Click();
    if (event->matches(QKeySequence::Cut)) return editor_.mnuEditCut_Click();
    if (event->matches(QKeySequence::Paste)) return editor_.mnuEditPaste_Click();
    if (event->matches(QKeySequence::Undo)) return editor_.mnuEditUndo_Click();
    int key = 0;
    switch (event->key()) {
      case Qt::Key_Delete:
        key = 46;
        editor_.vsgGrid_KeyDown(index_, key, static_cast<int>(event->modifiers()));
        return;
      case Qt::Key_Backspace:
        key = 8;
        editor_.vsgGrid_KeyPress(index_, key);
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        key = 13;
        editor_.vsgGrid_KeyPress(index_, key);
        return;
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
        // Tab walks the cells; at the grid's last cell it stays there rather than leave the grid.
        editor_.vsgGrid_Tab(
            index_, event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
      default:
        break;
    }
  }
  QTableView::keyPressEvent(event);
}

QModelIndex GridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
  const QModelIndex to = QTableView::moveCursor(action, modifiers);
  const editing::GridModel& g = grid();
  if (!to.isValid() || (action != MoveHome && to.column() >= g.FixedCols())) return to;
  // Qt walks onto the row selector under the fixed columns, where typing is dropped; on the grid
  // control they are never the cursor's. Home goes to the first column that takes typing, any
  // other key that would reach them keeps the cursor's column.
  const QModelIndex from = currentIndex();
  const int col = action != MoveHome && from.isValid() && from.column() >= g.FixedCols()
                      ? from.column()
                      : editing::FirstTypingCol(g);
  return col < 0 ? to : model_->index(to.row(), col);
}

bool GridView::CommitOpenEditor() {
  click_open_->stop();
  clicked_ = QPersistentModelIndex();
  QWidget* editor = open_editor_;
  if (!editor) return true;
  const QPersistentModelIndex at = editing_index_;
  const bool away = !HoldsKeyboard();
  const int rebuilds = rebuilds_;
  emit delegate_->commitData(editor);
  emit delegate_->closeEditor(editor, QAbstractItemDelegate::NoHint);
  const bool stood = editor_.LastEditStood();
  if (stood && at.isValid() && at == currentIndex() && rebuilds == rebuilds_) {
    finished_ = at;
    finished_away_ = away;
    finished_armed_ = false;
  }
  return stood;
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  const EditTrigger last = std::exchange(last_trigger_, trigger);
  if (trigger != SelectedClicked || !(editTriggers() & SelectedClicked) || !index.isValid()) {
    click_open_->stop();
    clicked_ = QPersistentModelIndex();
    return QTableView::edit(index, trigger, event);
  }
  // Qt would wait out a double click itself, and until then take the keys typed for a search of
  // the column, losing the first of them or moving the cursor: the cell waits here instead, and
  // a key typed meanwhile opens it as on any cell. The release of a double click opens nothing.
  if (last == DoubleClicked || state() == EditingState) return false;
  clicked_ = index;
  click_open_->start(QApplication::doubleClickInterval());
  return true;
}

void GridView::RightButton(const QPoint& viewport_pos, QTableView& source) {
  const QModelIndex i = source.indexAt(viewport_pos);
  if (!i.isValid()) return;
  setFocus(Qt::MouseFocusReason);
  editor_.vsgGrid_MouseDown(index_, 2, model_->GridRow(i.row()), i.column());
}

void GridView::mousePressEvent(QMouseEvent* event) {
  ForgetEntryFinished();
  if (event->button() == Qt::RightButton) {
    RightButton(event->position().toPoint(), *this);
    return;
  }
  QTableView::mousePressEvent(event);
}

bool GridView::eventFilter(QObject* object, QEvent* event) {
  if (object == frozen_->viewport() && event->type() == QEvent::MouseButtonPress) {
    auto* e = static_cast<QMouseEvent*>(event);
    if (e->button() == Qt::RightButton) {
      RightButton(e->position().toPoint(), *frozen_);
      return true;
    }
  }
  return QTableView::eventFilter(object, event);
}

bool GridView::focusNextPrevChild(bool next) {
  // An editor hidden by a reset hands the keyboard on as a Tab would, which would move the cursor
  // off the cell: the reset gives the keyboard back to the grid itself.
  if (resetting_) return true;
  return QTableView::focusNextPrevChild(next);
}

void GridView::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  if (finished_.isValid() && finished_away_) finished_armed_ = true;
  editor_.vsgGrid_GotFocus(index_);
}

void GridView::focusOutEvent(QFocusEvent* event) {
  QTableView::focusOutEvent(event);
  switch (event->reason()) {
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason:
      // A dialog, a box or a menu: the keyboard comes back here from it.
      if (finished_.isValid()) finished_away_ = true;
      break;
    default:
      // The operator took the keyboard elsewhere in the window.
      if (!HoldsKeyboard()) ForgetEntryFinished();
      break;
  }
}

void GridView::inputMethodEvent(QInputMethodEvent* event) {
  TypedAfterAWayOut(*event);
  QTableView::inputMethodEvent(event);
}

void GridView::OnHeaderClicked(int section) {
  if (index_ != 0 || !grid().SortOnCaptionClick()) return;
  sort_ascending_ = section == sort_column_ ? !sort_ascending_ : true;
  sort_column_ = section;
  editor_.SortByCaption(section, sort_ascending_);
}

void GridView::commitData(QWidget* editor) {
  // Held until the editor is closed: the commit may redraw the whole grid.
  pending_text_ = GridItemDelegate::EditorText(editor);
  has_pending_text_ = true;
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  const QModelIndex index = editing_index_;
  const bool cut_short = editor == open_editor_ && std::exchange(cut_short_, false);
  // A click elsewhere (the other grid, the explorer) that closed the editor took the keyboard
  // there: the keys typed next are for the cell clicked, not this one.
  QWidget* focus = QApplication::focusWidget();
  const bool keyboard_here = !focus || focus == this || isAncestorOf(focus);
  // Escape stores nothing. A list whose text loses the keyboard as Qt closes it takes that as a
  // choice made: its signals are held, so that Escape does not store the item its text matched.
  if (hint == QAbstractItemDelegate::RevertModelCache) has_pending_text_ = false;
  {
    const QSignalBlocker hold(editor);
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
  }
  grid().SetEditorOpen(false);
  open_editor_ = nullptr;
  if (keyboard_here) setFocus(Qt::OtherFocusReason);
  if (!has_pending_text_ || !index.isValid()) {
    editor_.EditEnterPressed = false;
    return;
  }
  has_pending_text_ = false;
  if (cut_short) {
    editor_.NameCutShortEdit(index_, model_->GridRow(index.row()), index.column(),
                             pending_text_.toStdString());
    return;
  }
  if (hint == QAbstractItemDelegate::EditNextItem ||
      hint == QAbstractItemDelegate::EditPreviousItem) {
    editor_.vsgGrid_TabPressEdit(index_, hint == QAbstractItemDelegate::EditPreviousItem);
  }
  editor_.CommitEdit(index_, model_->GridRow(index.row()), index.column(),
                     pending_text_.toStdString());
}

}  // namespace ryvale::gui
