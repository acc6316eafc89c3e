#include "editing/grid_editor.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "core/cp932.h"
#include "core/error.h"
#include "core/error_handling.h"
#include "core/prompter.h"
#include "core/selection_helpers.h"
#include "core/text_utils.h"
#include "editing/cell_values.h"
#include "editing/paste_plan.h"

namespace ryvale::editing {
namespace {

constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;
constexpr int kKeyDelete = 46;
constexpr int kRightButton = 2;

// The view kind digit read as a number, as the routines index by it; 0 for none.
int ViewKindNumber(const MainViewState& view) {
  const std::string kind = view.ViewKind();
  return kind.size() == 1 && kind[0] >= '0' && kind[0] <= '9' ? kind[0] - '0' : 0;
}

std::string WithoutCrLfPairs(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

std::string Without(std::string text, char c) {
  text.erase(std::remove(text.begin(), text.end(), c), text.end());
  return text;
}

// Grid text must survive the trip to the CP932 files and byte limits; refuse what cannot.
bool RefuseUnencodable(std::string_view text) {
  if (cp932::IsEncodable(text)) return false;
  MsgBox("使用できない文字が含まれています: 「" + cp932::FirstUnencodable(text) + "」",
         MsgButtons::kOk, MsgIcon::kExclamation);
  return true;
}

// Whether the cursor stands on a cell of the grid's rows: a grid that shows no view has none.
bool OnACell(const GridModel& g) {
  return g.Row() >= g.FixedRows() && g.Row() < g.Rows() && g.Col() >= 0 && g.Col() < g.Cols();
}

// The last column of a grid's rows as the undo entries hold them (from column 1).
int LastCol(const GridModel& g) { return g.Cols() - 1; }

// What a view drawn again for a photo-finish block tells of what it could not store.
constexpr const char* kReceivedRefusal = "この種目のデータは判定機から受信した記録で更新されました";

// What a refusal adds when the row typed into went meanwhile.
constexpr const char* kRowGone =
    "入力した行はほかのユーザによって削除されました。カーソルは近くの行にあります。";

}  // namespace

// While an edit typed at the keyboard is checked and saved, a box it brings up is answered only by
// keys pressed after the box appeared: those typed ahead of it were meant for the cells, so they
// are taken away from the box and the grid alike and named in the box.
class GridEditor::TypeAheadGuard final : public Prompter {
 public:
  explicit TypeAheadGuard(GridEditor& editor)
      : editor_(editor), inner_(CurrentPrompter()), previous_(SetPrompter(this)) {
    editor_.box_shown_ = false;
  }
  ~TypeAheadGuard() override { SetPrompter(previous_); }
  TypeAheadGuard(const TypeAheadGuard&) = delete;
  TypeAheadGuard& operator=(const TypeAheadGuard&) = delete;

  MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                    const std::string& title) override {
    editor_.box_shown_ = true;
    const BoxUp up(editor_);
    return editor_.host_.MessageHoldingKeys(inner_, text, buttons, icon, title);
  }
  int ErrorBox(const std::string& message_text) override {
    const bool shown = std::exchange(editor_.box_shown_, true);
    const BoxUp up(editor_);
    const int answer = editor_.host_.ErrorBoxHoldingKeys(inner_, message_text);
    // 再試行 runs the step again: a save it completes goes on as if no box had come; one it
    // cannot run again is given up, which the save's caller sees.
    if (answer == Mod0070::kRetry) editor_.box_shown_ = shown;
    return answer;
  }
  void RestoreCursor() override { inner_.RestoreCursor(); }

 private:
  struct BoxUp {
    explicit BoxUp(GridEditor& e) : editor(e) { ++editor.boxes_up_; }
    ~BoxUp() { --editor.boxes_up_; }
    BoxUp(const BoxUp&) = delete;
    BoxUp& operator=(const BoxUp&) = delete;
    GridEditor& editor;
  };
  GridEditor& editor_;
  Prompter& inner_;
  Prompter* previous_;
};

std::string MainViewState::ViewKind() const { return Mod0000::KeyKind(CurrentNodeKey); }

bool MoveAfterEnter(GridModel& g, int16_t direction) {
  if (!OnACell(g)) return false;
  const int row = g.Row();
  const int col = g.Col();
  const int last_row = g.Rows() - 1;
  const int last_col = g.Cols() - 1;
  auto go = [&](int r, int c, bool show) {
    g.Select(r, c, r, c);
    if (show) g.ShowCell(r, c);
    return true;
  };
  auto is_mark = [&](int c) { return g.FieldName(c).find("記録") != std::string::npos; };
  auto is_wind = [&](int c) { return g.FieldName(c).find("風") != std::string::npos; };

  switch (direction) {
    case EnterMove::kDown:
      return row != last_row && go(row + 1, col, true);
    case EnterMove::kRight:
      if (col != last_col) return go(row, col + 1, false);
      return row != last_row && go(row + 1, g.FixedCols(), true);
    case EnterMove::kMarkThenWind:
      if (is_mark(col)) {
        if (col != last_col) {
          if (is_wind(col + 1)) return go(row, col + 1, false);
          return row != last_row && go(row + 1, col, true);
        }
        return row != last_row && go(row + 1, g.FixedCols(), true);
      }
      if (is_wind(col)) return go(row != last_row ? row + 1 : row, col - 1, false);
      return row != last_row && go(row + 1, col, false);
    default:
      return false;
  }
}

bool TakesTyping(const GridModel& g, int col) {
  // A column of width 0 is not shown, and a display-only one would swallow what is typed next.
  return col >= g.FixedCols() && col < g.Cols() && g.ColWidth(col) != 0 && !g.IsDisplayOnly(col);
}

int FirstTypingCol(const GridModel& g) {
  for (int c = g.FixedCols(); c < g.Cols(); ++c) {
    if (TakesTyping(g, c)) return c;
  }
  return -1;
}

bool MoveToFirstTypingCell(GridModel& g) {
  const int col = FirstTypingCol(g);
  int row = g.FixedRows();
  while (row < g.Rows() && g.RowHidden(row)) ++row;
  if (col < 0 || row >= g.Rows() || (row == g.Row() && col == g.Col())) return false;
  g.Select(row, col, row, col);
  g.ShowCell(row, col);
  return true;
}

bool MoveAfterTab(GridModel& g, bool back) {
  const int first_col = g.FixedCols();
  const int last_col = g.Cols() - 1;
  if (first_col > last_col) return false;
  auto takes = [&](int c) { return TakesTyping(g, c); };
  int row = g.Row();
  int col = g.Col();
  for (;;) {
    col += back ? -1 : 1;
    if (col > last_col || col < first_col) {
      do {
        row += back ? -1 : 1;
      } while (row >= g.FixedRows() && row < g.Rows() && g.RowHidden(row));
      if (row < g.FixedRows() || row >= g.Rows()) return false;
      col = back ? last_col : first_col;
    }
    if (takes(col)) break;
  }
  g.Select(row, col, row, col);
  g.ShowCell(row, col);
  return true;
}

GridEditor::GridEditor(Database& db, Mod0130::Lock& lock, GridEditorHost& host)
    : db_(db), lock_(lock), host_(host) {}

GridModel& GridEditor::vsgGrid(int index) {
  if (index < 0 || index > 1)
    throw Error(errnum::kInvalidArgument, "インデックスが有効範囲にありません。");
  return grids_[index];
}

// ---- cell values --------------------------------------------------------------------------

std::optional<std::string> GridEditor::GetCellValue(int grid, int row, int col) {
  return editing::GetCellValue(vsgGrid(grid), row, col);
}

std::string GridEditor::GetFormat(int grid, int col, std::string_view value) {
  return editing::GetFormat(vsgGrid(grid), col, value);
}

// ---- write-back -------------------------------------------------------------------------------

bool GridEditor::Update_Row(int grid, int16_t undo_mode, int row_from, int row_to, int col_from,
                            int col_to) {
  return Traced("Frm0000.Update_Row", false, [&] {
    const int count = std::abs(row_to - row_from) + 1;
    if (count > INT16_MAX) throw Error(errnum::kOverflow, "オーバーフローしました。");
    save_progress_shown_ = count > 50;
    struct PopupGuard {
      GridEditor& e;
      ~PopupGuard() {
        if (e.save_progress_shown_) e.host_.HideSaveProgress();
      }
    } guard{*this};
    if (save_progress_shown_) {
      save_progress_value_ = 0;
      save_progress_max_ = count;
      host_.ShowSaveProgress(count);
    }
    const auto route = RouteSave(grid, view.ViewKind(), view.RoundTabKey, view.CurrentEventKind);
    if (!route) return true;
    const Saver* saver = savers_.Find(route->name);
    if (!saver) return true;
    const SaveBlock block{
        grid, route->takes_undo_mode ? undo_mode : int16_t{0}, row_from, row_to, col_from, col_to};
    stale_save_ = false;
    struct NoteGuard {
      bool& note;
      ~NoteGuard() { note = false; }
    } note{note_places_};
    const bool fresh = undo_fresh_;
    note_places_ = std::exchange(undo_fresh_, false) && !undoing_;
    // A typed cell raises the counter only with what its save writes: one the saver refuses
    // writes nothing, and the other operator's next entry is still his to make.
    const std::optional<TypedEntry> entry = std::exchange(typed_entry_, std::nullopt);
    struct CommitCheckGuard {
      Database& db;
      ~CommitCheckGuard() { db.ClearBeforeCommit(); }
    } commit_check{db_};
    bool checked = false;
    if (entry && !db_.InTransaction()) {
      // Run again only where the save's transaction was lost after it had raised the counter:
      // the save runs again from the counter it began with.
      const int32_t counter_at_start = lock_.LockCounterValue;
      db_.SetBeforeCommit([this, &entry, &checked, counter_at_start] {
        checked = true;
        lock_.LockCounterValue = counter_at_start;
        return RaiseForTypedEntry(*entry);
      });
    }
    const bool saved = (*saver)(*this, block);
    // A save that wrote outside a transaction of its own raises the counter after it, as before.
    if (entry && !checked && saved && !stale_save_ && RowsChanged(*entry)) Lock_Check();
    // Text that stores what was there (dns over 欠場) changed nothing: undo is for the change
    // before it.
    if (entry && fresh && saved && !undoing_ && !stale_save_ && !RowsChanged(*entry)) {
      UndoStackBack();
    }
    if (stale_save_) {
      stale_save_ = false;
      save_refused_ = true;
      Lock_Check_Refresh(Mod0130::kLockChanged, std::exchange(stale_unsaved_text_, {}));
      return false;
    }
    // The failed block was rolled back, but the rows before the failure still show what the
    // saver put into them (looked-up names, marks). Drawn again, they show what is stored. A
    // caller that holds a transaction of its own settles its rows itself.
    if (!saved && !db_.InTransaction()) {
      // What the block showed before the change, should the redraw fail as well (a meet no read
      // reaches): nothing unsaved stays on screen.
      if (fresh && !undoing_) ShowBefore(undo_.Current());
      RedrawKeepingPlace();
      UndoStackClear();
    }
    return saved;
  });
}

bool GridEditor::RowsChanged(const TypedEntry& entry) {
  const GridModel& g = vsgGrid(entry.grid);
  return entry.bottom >= g.Rows() || LastCol(g) < 1 ||
         g.Clip(entry.top, 1, entry.bottom, LastCol(g)) != entry.rows_before;
}

bool GridEditor::RaiseForTypedEntry(const TypedEntry& entry) {
  // The saver put back what was stored: the entry was refused, and what it wrote over with
  // itself is rolled back with the counter.
  if (!RowsChanged(entry)) return false;
  const int16_t status = Lock_Check();
  if (status == Mod0130::kLockSaved) return true;
  // Another operator wrote the round between the check of the entry and its save; a check that
  // failed itself was told in its error box.
  if (status != Mod0130::kLockFailed) RefuseStaleSave(entry.text);
  return false;
}

void GridEditor::ShowBefore(const UndoEntry& before) {
  if (before.Grid < 0 || before.Grid > 1) return;
  GridModel& g = vsgGrid(before.Grid);
  const int rows = 1 + static_cast<int>(std::count(before.Clip.begin(), before.Clip.end(), '\r'));
  if (before.Row < g.FixedRows() || before.Row + rows > g.Rows() || LastCol(g) < 1) return;
  g.SetClip(before.Row, 1, before.Row + rows - 1, LastCol(g), before.Clip);
}

bool GridEditor::Update_Data(int grid) {
  return Traced("Frm0000.Update_Data", false, [&] {
    const EditBlockCells& b = EditBlock.at(grid);
    return Update_Row(grid, 0, std::min(b.Row, b.RowSel), std::max(b.Row, b.RowSel),
                      std::min(b.Col, b.ColSel), std::max(b.Col, b.ColSel));
  });
}

bool GridEditor::ReceivedUnseen() {
  // The redraw under the box took the new counter, but the operator has not seen it yet.
  return std::exchange(received_under_box_, false) && lock_.held &&
         lock_.table == received_lock_.table && lock_.counter == received_lock_.counter &&
         lock_.id == received_lock_.id;
}

int16_t GridEditor::Lock_Check(bool raise, bool as_writer) {
  refused_for_reception_ = false;
  int16_t status = Mod0130::kLockChanged;
  if (!ReceivedUnseen()) {
    status = raise ? Mod0130::Lock_Check(db_, lock_) : Mod0130::Lock_Peek(db_, lock_, as_writer);
    // The check's own error box (the meet held by another program, answered 再試行) is a window
    // too: a heat drawn under it has not been seen either.
    if (!ReceivedUnseen()) {
      refused_for_reception_ =
          status == Mod0130::kLockChanged && Mod0130::ReceivedSince(db_, lock_);
      return status;
    }
  }
  refused_for_reception_ = true;
  return Mod0130::kLockChanged;
}

void GridEditor::RedrawForReception(const std::function<void()>& redraw, bool sent_behind_a_box) {
  // A box or dialog up over the view hides the redraw, and so does one the block was sent behind,
  // drawn as it closes: whatever is typed then was meant for the grid the operator saw before the
  // block, so the next save of this view is refused.
  const bool unseen = sent_behind_a_box || boxes_up_ > 0 || host_.WindowOverView();
  std::array<std::string, 2> typed;
  for (int grid = 0; grid < 2; ++grid) {
    const GridModel& g = grids_[grid];
    const EditBlockCells& b = EditBlock.at(grid);
    if (g.EditorOpen() && b.Row < g.Rows() && b.Col < g.Cols() &&
        (g.EditTyped() || g.EditText() != g.TextMatrix(b.Row, b.Col))) {
      typed[grid] = g.EditText();
    }
  }
  const Mod0130::Lock before = lock_;
  redraw();
  const bool changed = !before.held || !lock_.held || lock_.table != before.table ||
                       lock_.counter != before.counter || lock_.id != before.id ||
                       lock_.LockCounterValue != before.LockCounterValue;
  if (unseen && changed) {
    // The view as drawn for the block, with whatever counter the drawing took.
    received_under_box_ = true;
    received_lock_ = lock_;
  }
  std::string dropped;
  for (int grid = 0; grid < 2; ++grid) {
    if (!typed[grid].empty() && !grids_[grid].EditorOpen()) dropped = typed[grid];
  }
  if (dropped.empty()) return;
  MsgBox(std::string(kReceivedRefusal) + "\n\n保存されなかった入力: " + dropped, MsgButtons::kOk,
         MsgIcon::kExclamation);
}

void GridEditor::NotePlacesMoved(const std::vector<std::pair<int64_t, int64_t>>& before) {
  if (note_places_) undo_.AddPlaces(before);
}

void GridEditor::RefuseStaleSave(std::string unsaved_text) {
  stale_save_ = true;
  stale_unsaved_text_ = std::move(unsaved_text);
}

void GridEditor::TellAfterSave(const std::function<void()>& tell) {
  const bool shown = box_shown_;
  tell();
  box_shown_ = shown;
}

bool GridEditor::Lock_Check_Refresh(int16_t status, const std::string& unsaved_text) {
  return Traced("Frm0000.Lock_Check_Refresh", false, [&] {
    if (status == Mod0130::kLockSaved) return true;
    if (status != Mod0130::kLockChanged && status != Mod0130::kLockDeleted) return false;
    const int kind = ViewKindNumber(view);
    std::string text =
        std::exchange(refused_for_reception_, false) && status == Mod0130::kLockChanged
            ? std::string(kReceivedRefusal)
            : Mod0130::RefusalText(kind, status);
    // The screen changes below drop what was typed; the operator can still read it here.
    if (!unsaved_text.empty()) text += "\n\n保存されなかった入力: " + unsaved_text;
    if (status == Mod0130::kLockDeleted) {
      MsgBox(text, MsgButtons::kOk, MsgIcon::kExclamation);
      view.CurrentNodeKey.clear();
      host_.CloseView();
      return false;
    }
    if (kind == 1) {
      host_.Redraw_Tree_Cmpt();
    } else {
      host_.Redraw_Tree_Shmk();
    }
    // Drawn before the box, so that the box can say when the row typed into has gone.
    if (!RedrawKeepingPlace()) text += std::string("\n") + kRowGone;
    MsgBox(text, MsgButtons::kOk, MsgIcon::kExclamation);
    return false;
  });
}

// ---- the operator's place ---------------------------------------------------------------------

std::string GridEditor::RecordKey(int grid, int row) const {
  const GridModel& g = grids_.at(grid);
  if (g.Cols() < 1 || row < 0 || row >= g.Rows()) return {};
  std::string key = g.TextMatrix(row, 0);
  // A time-table row is one round of its event.
  if (grid == 0 && view.ViewKind() == "6" && !key.empty() && g.Cols() > 1) {
    key += "/" + g.TextMatrix(row, 1);
  }
  return key;
}

ViewPlace::Mark GridEditor::MarkOf(int grid) const {
  ViewPlace::Mark m;
  const GridModel& g = grids_.at(grid);
  if (g.Row() < g.FixedRows() || g.Row() >= g.Rows() || g.Col() < 0 || g.Col() >= g.Cols()) {
    return m;
  }
  m.set = true;
  m.row = g.Row();
  m.col = g.Col();
  m.top_row = g.TopRow();
  m.record = RecordKey(grid, m.row);
  m.new_row = m.record.empty() && m.row == g.Rows() - 1;
  m.column = g.ColKey(m.col);
  return m;
}

ViewPlace GridEditor::MarkPlace() {
  ViewPlace place;
  place.node_key = view.CurrentNodeKey;
  int active = 0;
  try {
    active = host_.ActiveGrid();
  } catch (...) {
  }
  place.grid = active == 1 ? 1 : 0;
  for (int grid = 0; grid <= place.grid; ++grid) place.marks[grid] = MarkOf(grid);
  return place;
}

bool GridEditor::ReturnTo(int grid, const ViewPlace::Mark& mark) {
  GridModel& g = vsgGrid(grid);
  const int first = g.FixedRows();
  const int last = g.Rows() - 1;
  if (last < first || g.Cols() < 1) return false;
  int row = -1;
  if (mark.new_row) {
    if (RecordKey(grid, last).empty()) row = last;
  } else if (!mark.record.empty()) {
    for (int r = first; r <= last && row < 0; ++r) {
      if (RecordKey(grid, r) == mark.record) row = r;
    }
  } else {
    row = std::clamp(mark.row, first, last);  // a row of no record is kept by its place
  }
  const bool found = row >= 0;
  if (!found) row = std::clamp(mark.row, first, last);
  int col = mark.column.empty() ? -1 : g.ColIndex(mark.column);
  if (col < 0) col = std::min(mark.col, g.Cols() - 1);
  const bool moved = row != g.Row() || col != g.Col();
  g.Select(row, col, row, col);
  g.SetTopRow(std::clamp(row - (mark.row - mark.top_row), first, row));
  g.ShowCell(row, col);
  if (moved) vsgGrid_RowColChange(grid);
  return found;
}

bool GridEditor::ReturnToPlace(const ViewPlace& place) {
  // A view that moved on (its record went) has no place of the old one to go back to.
  if (place.node_key.empty() || view.CurrentNodeKey != place.node_key) return true;
  bool found = true;
  for (int grid = 0; grid <= place.grid; ++grid) {
    if (!place.marks[grid].set) continue;
    const bool here = ReturnTo(grid, place.marks[grid]);
    if (grid == place.grid) found = here;
  }
  host_.FocusGrid(place.grid);
  return found;
}

bool GridEditor::RedrawKeepingPlace() {
  const ViewPlace place = MarkPlace();
  {
    const bool outer = std::exchange(drawing_after_refusal_, true);
    struct Restore {
      bool& flag;
      bool value;
      ~Restore() { flag = value; }
    } restore{drawing_after_refusal_, outer};
    host_.Redraw_DataAfterRefusal();
  }
  return ReturnToPlace(place);
}

void GridEditor::StepSaveProgress() {
  if (!save_progress_shown_ || save_progress_value_ >= save_progress_max_) return;
  ++save_progress_value_;
  host_.SaveProgressChanged(save_progress_value_);
}

GridEditor::ProgressScope GridEditor::ShowProgressFor(int rows) {
  save_progress_shown_ = rows > 50;
  if (!save_progress_shown_) return ProgressScope(nullptr);
  save_progress_value_ = 0;
  save_progress_max_ = rows;
  host_.ShowSaveProgress(rows);
  return ProgressScope(this);
}

GridEditor::ProgressScope::~ProgressScope() {
  if (!editor_) return;
  editor_->host_.HideSaveProgress();
  editor_->save_progress_shown_ = false;
}

// ---- round tabs -------------------------------------------------------------------------------

void GridEditor::LeaveRoundTab() {
  if (view.CurrentNodeKey.empty() || view.RoundTabKey.empty()) return;
  if (tab_places_node_ != view.CurrentNodeKey) {
    tab_places_.clear();
    tab_places_node_ = view.CurrentNodeKey;
  }
  ViewPlace& place = tab_places_[view.RoundTabKey];
  place.node_key = view.CurrentNodeKey;
  for (int grid = 0; grid < 2; ++grid) place.marks[grid] = MarkOf(grid);
}

void GridEditor::BackOnRoundTab() {
  if (view.CurrentNodeKey != tab_places_node_) return;
  const auto it = tab_places_.find(view.RoundTabKey);
  if (it == tab_places_.end()) return;
  // The keyboard stays where it is: only the cursor of each grid goes back.
  for (int grid = 0; grid < 2; ++grid) {
    if (it->second.marks[grid].set) ReturnTo(grid, it->second.marks[grid]);
  }
}

// ---- undo ring --------------------------------------------------------------------------------

void GridEditor::SetCommands(const EditCommandState& state) {
  if (state == commands_) return;
  commands_ = state;
  host_.EditCommandsChanged();
}

void GridEditor::UndoStackAdd(int grid, const std::string& clip, int row, int col, int col_sel,
                              int g0_row) {
  // The rows at the end of the block that hold no record yet (column 0 is the record's ID): an
  // undo takes away what the change creates there.
  int new_from = 0;
  if (grid == 0 && row > 0) {
    const GridModel& g = vsgGrid(0);
    const int bottom =
        std::min(g.Rows() - 1, row + static_cast<int>(std::count(clip.begin(), clip.end(), '\r')));
    for (int r = bottom; r >= row && g.TextMatrix(r, 0).empty(); --r) new_from = r;
  }
  undo_.StackAdd(grid, clip, row, col, col_sel, g0_row, new_from);
  undo_fresh_ = true;
  EditCommandState s = commands_;
  s.undo = undo_.BakEnabled();
  SetCommands(s);
}

void GridEditor::UndoStackBack() {
  undo_.StackBack();
  undo_fresh_ = false;
  EditCommandState s = commands_;
  s.undo = undo_.BakEnabled();
  SetCommands(s);
}

void GridEditor::UndoStackClear() {
  undo_.StackClear();
  undo_fresh_ = false;
  EditCommandState s = commands_;
  s.undo = undo_.BakEnabled();
  SetCommands(s);
}

// ---- Enter ----------------------------------------------------------------------------------

void GridEditor::Enter_AfterRoutine(int grid) {
  TracedVoid("Frm0000.Enter_AfterRoutine", [&] {
    const int kind = ViewKindNumber(view);
    if (MoveAfterEnter(vsgGrid(grid), view.EnterDirection[kind])) vsgGrid_RowColChange(grid);
  });
}

// ---- the edit cycle ---------------------------------------------------------------------------

bool GridEditor::vsgGrid_BeforeEdit(int grid, int row, int col) {
  bool open = false;
  TracedVoid("Frm0000.vsgGrid_BeforeEdit", [&] {
    GridModel& g = vsgGrid(grid);
    if (g.IsDisplayOnly(col)) return;
    EditBlock.at(grid) = {g.Row(), g.Col(), g.RowSel(), g.ColSel()};
    open = true;
  });
  return open;
}

void GridEditor::vsgGrid_KeyPressEdit(int grid, int key_ascii) {
  if (key_ascii == kKeyEnter) EditEnterPressed = true;
}

void GridEditor::vsgGrid_TabPressEdit(int grid, bool back) { EditTabPressed = back ? -1 : 1; }

void GridEditor::vsgGrid_Tab(int grid, bool back) {
  if (MoveAfterTab(vsgGrid(grid), back)) vsgGrid_RowColChange(grid);
}

bool GridEditor::vsgGrid_ValidateEdit(int grid, int row, int col, const std::string& editor_text) {
  bool cancel = false;
  const int64_t given_up = Mod0070::AbandonedStepCount();
  typed_entry_.reset();
  const auto check = [&] {
    if (RefuseUnencodable(editor_text)) {
      cancel = true;
      return;
    }
    GridModel& g = vsgGrid(grid);
    // Unchanged text writes nothing, so it must not raise the counter either: a raised counter
    // tells every other user that this view changed. But what the cell shows may no longer be
    // what is stored: on a view drawn before another user's or the device's change the entry is
    // refused as a save would be, and the view drawn again.
    const auto route = RouteSave(grid, view.ViewKind(), view.RoundTabKey, view.CurrentEventKind);
    const bool looked_up = route && !route->looked_up_col.empty() && !editor_text.empty() &&
                           g.ColKey(col) == route->looked_up_col;
    if (editor_text == g.TextMatrix(row, col) && !looked_up) {
      EditTextChanged = false;
      EditLockStatus = lock_.held ? Lock_Check(false) : Mod0130::kLockSaved;
      edit_unsaved_text_ = EditLockStatus == Mod0130::kLockSaved ? std::string() : editor_text;
      return;
    }
    // Checked here, raised by the save itself (RaiseForTypedEntry).
    EditLockStatus = Lock_Check(false, true);
    if (EditLockStatus != Mod0130::kLockSaved) {
      EditTextChanged = false;
      edit_unsaved_text_ = editor_text;
      return;
    }
    edit_unsaved_text_.clear();
    EditTextChanged = true;
    const EditBlockCells& b = EditBlock.at(grid);
    const int top = std::min(b.Row, b.RowSel);
    const int bottom = std::max(b.Row, b.RowSel);
    const std::string clip = LastCol(g) >= 1 ? g.Clip(top, 1, bottom, LastCol(g)) : std::string();
    UndoStackAdd(grid, clip, top, std::min(b.Col, b.ColSel), std::max(b.Col, b.ColSel),
                 vsgGrid(0).Row());
    typed_entry_ = TypedEntry{grid, top, bottom, clip, editor_text};
  };
  TracedVoid("Frm0000.vsgGrid_ValidateEdit", check);
  // A check an error box stopped (the counter could not be read) saves nothing: the cell keeps
  // what it showed, and the text typed goes with the editor.
  if (Mod0070::AbandonedStepCount() != given_up) {
    typed_entry_.reset();
    EditTextChanged = false;
    edit_unsaved_text_.clear();
    cancel = true;
  }
  return cancel;
}

void GridEditor::vsgGrid_AfterEdit(int grid, int row, int col) {
  TracedVoid("Frm0000.vsgGrid_AfterEdit", [&] {
    GridModel& g = vsgGrid(grid);
    g.SetTextMatrix(row, col, Without(g.TextMatrix(row, col), '\n'));
    g.SetTextMatrix(row, col, Without(g.TextMatrix(row, col), '\r'));
    save_refused_ = false;
    const int64_t given_up = Mod0070::AbandonedStepCount();
    if (EditTextChanged) Update_Data(grid);
    // A step given up (再試行 answered where the save cannot run again) stored nothing of its part.
    if (Mod0070::AbandonedStepCount() != given_up) save_refused_ = true;
    typed_entry_.reset();
    const std::string unsaved = std::move(edit_unsaved_text_);
    edit_unsaved_text_.clear();
    const int tab = std::exchange(EditTabPressed, 0);
    // A box during the save refused some of it: the cursor stays for it to be typed again. The
    // error box of the check itself refuses nothing: a heat received while it was up still is.
    if (save_refused_ || (box_shown_ && !refused_for_reception_) ||
        !Lock_Check_Refresh(EditLockStatus, unsaved)) {
      // A refused commit does not move the cursor, now or with the next commit.
      EditEnterPressed = false;
      last_edit_stood_ = false;
      return;
    }
    const std::string kind = view.ViewKind();
    if (grid == 0 && row >= g.Rows() - 1 && (kind == "1" || kind == "5") &&
        !g.TextMatrix(row, col).empty()) {
      g.SetRows(g.Rows() + 1);
    }
    if (EditEnterPressed) {
      EditEnterPressed = false;
      Enter_AfterRoutine(grid);
    } else if (tab != 0) {
      vsgGrid_Tab(grid, tab < 0);
    }
  });
}

bool GridEditor::CommitEdit(int grid, int row, int col, const std::string& editor_text) {
  TypeAheadGuard guard(*this);
  last_edit_stood_ = true;
  if (vsgGrid_ValidateEdit(grid, row, col, editor_text)) {
    EditEnterPressed = false;
    EditTabPressed = 0;
    last_edit_stood_ = false;
    return false;
  }
  vsgGrid(grid).SetTextMatrix(row, col, editor_text);
  vsgGrid_AfterEdit(grid, row, col);
  return true;
}

void GridEditor::NameCutShortEdit(int grid, int row, int col, const std::string& editor_text) {
  last_edit_stood_ = true;
  EditEnterPressed = false;
  EditTabPressed = 0;
  const GridModel& g = vsgGrid(grid);
  if (row < g.FixedRows() || row >= g.Rows() || col < 0 || col >= g.Cols() ||
      editor_text == g.TextMatrix(row, col)) {
    return;
  }
  last_edit_stood_ = false;
  const std::string caption =
      g.Rows() > GridMetaRow::Caption ? g.TextMatrix(GridMetaRow::Caption, col) : std::string();
  TypeAheadGuard guard(*this);
  MsgBox(caption + "「" + editor_text +
             "」は入力の途中でほかのウィンドウに切り替わったため、保存しませんでした。",
         MsgButtons::kOk, MsgIcon::kExclamation);
}

void GridEditor::vsgGrid_KeyPress(int grid, int& key_ascii) {
  if (key_ascii == kKeyBackspace) {
    CellClear(grid);
    key_ascii = 0;
  } else if (key_ascii == kKeyEnter) {
    Enter_AfterRoutine(grid);
    key_ascii = 0;
  }
}

void GridEditor::vsgGrid_KeyDown(int grid, int& key_code, int shift) {
  if (key_code == kKeyDelete) {
    CellClear(grid);
    key_code = 0;
  }
}

void GridEditor::vsgGrid_RowColChange(int grid) {
  TracedVoid("Frm0000.vsgGrid_RowColChange", [&] {
    GridModel& g0 = vsgGrid(0);
    if (view.Grid0Enabled && view.CurrentEventKind == 1 && g0.Row() >= g0.FixedRows() &&
        grid == 0 && ViewKindNumber(view) == 2 && view.RoundTabKey != "K9") {
      host_.Disp_Order();
    }
  });
}

void GridEditor::vsgGrid_GotFocus(int grid) {
  TracedVoid("Frm0000.vsgGrid_GotFocus", [&] {
    if (vsgGrid(grid).Rows() <= 0) return;
    EditCommandState s = commands_;
    s.cut = true;
    s.copy = true;
    s.paste = !host_.ClipboardText().empty();
    SetCommands(s);
  });
}

void GridEditor::treExplorer_GotFocus() {
  EditCommandState s = commands_;
  s.cut = s.copy = s.paste = false;
  SetCommands(s);
}

void GridEditor::vsgGrid_AfterScroll(int grid, int new_top_row) {
  if (grid == 0 && view.CheckerVisible) host_.SetCheckerTopRow(new_top_row);
}

void GridEditor::vsgGrid_MouseDown(int grid, int button, int row, int col) {
  TracedVoid("Frm0000.vsgGrid_MouseDown", [&] {
    const std::string kind = view.ViewKind();
    if (kind.size() != 1 || kind[0] < '1' || kind[0] > '8' || button != kRightButton) return;
    GridModel& g = vsgGrid(grid);
    GridSelection s{g.Rows(), g.Cols(),   g.FixedRows(), g.FixedCols(), g.Row(),
                    g.Col(),  g.RowSel(), g.ColSel(),    row,           col};
    Mod0080::RightButtonSelect(s);
    const bool moved = s.row != g.Row() || s.col != g.Col();
    g.Select(s.row, s.col, s.row_sel, s.col_sel);
    if (moved) vsgGrid_RowColChange(grid);
    host_.ShowGridPopup(grid);
  });
}

void GridEditor::SortByCaption(int col, bool ascending) {
  TracedVoid("Frm0000.vsgGrid_AfterSort", [&] {
    GridModel& g = vsgGrid(0);
    if (g.Rows() > g.FixedRows()) {
      // The row that was last (the spare input row where a view has one) goes back to the end.
      const int last = g.Rows() - 1;
      const std::vector<int> order = g.Sort(col, ascending);
      const auto it = std::find(order.begin(), order.end(), last);
      if (it != order.end()) g.MoveRow(g.FixedRows() + static_cast<int>(it - order.begin()), last);
    }
    // Undo entries point at row numbers, which the sort has changed.
    UndoStackClear();
  });
}

// ---- clearing
// ------------------------------------------------------------------------------------

void GridEditor::CellClear(int grid) {
  TypeAheadGuard guard(*this);
  TracedVoid("Frm0000.CellClear", [&] {
    GridModel& g = vsgGrid(grid);
    if (!OnACell(g)) return;
    if (!Lock_Check_Refresh(Lock_Check())) return;
    EditBlock.at(grid) = {g.Row(), g.Col(), g.RowSel(), g.ColSel()};
    const int left = std::min(g.Col(), g.ColSel());
    const int right = std::max(g.Col(), g.ColSel());
    // Never the fixed rows: they describe the columns.
    const int top = std::max(std::min(g.Row(), g.RowSel()), g.FixedRows());
    const int bottom = std::max(g.Row(), g.RowSel());
    if (top > bottom) return;
    const std::string clip = LastCol(g) >= 1 ? g.Clip(top, 1, bottom, LastCol(g)) : std::string();
    UndoStackAdd(grid, clip, top, left, right, vsgGrid(0).Row());
    for (int c = left; c <= right; ++c) {
      if (g.IsDisplayOnly(c)) continue;
      for (int r = top; r <= bottom; ++r) g.SetTextMatrix(r, c, "");
    }
    Update_Data(grid);
  });
}

// ---- clipboard and undo ----------------------------------------------------------------------

void GridEditor::mnuEditCut_Click() {
  TracedVoid("Frm0000.mnuEditCut_Click", [&] { CutCopy(true); });
}

void GridEditor::mnuEditCopy_Click() {
  TracedVoid("Frm0000.mnuEditCopy_Click", [&] { CutCopy(false); });
}

void GridEditor::mnuEditPaste_Click() {
  TracedVoid("Frm0000.mnuEditPaste_Click", [&] {
    if (host_.ClipboardText().empty()) return;
    Paste(0);
  });
}

void GridEditor::mnuEditUndo_Click() {
  TracedVoid("Frm0000.mnuEditUndo_Click", [&] {
    if (undo_.BakEnabled()) Paste(-1);
  });
}

void GridEditor::CutCopy(bool cut) {
  // Every step runs with its errors skipped, without log or message.
  auto quiet = [](auto&& step) {
    try {
      step();
    } catch (...) {
    }
  };
  int grid = -1;
  quiet([&] { grid = host_.ActiveGrid(); });
  if (grid < 0 || grid > 1) return;
  GridModel& g = vsgGrid(grid);
  if (g.EditorOpen()) {
    quiet([&] { host_.SetClipboardText(WithoutCrLfPairs(g.EditText())); });
    return;
  }
  quiet([&] {
    host_.SetClipboardText(WithoutCrLfPairs(g.Clip(g.Row(), g.Col(), g.RowSel(), g.ColSel())) +
                           "\r");
  });
  quiet([&] {
    EditCommandState s = commands_;
    s.paste = true;
    SetCommands(s);
  });
  if (cut) quiet([&] { CellClear(grid); });
}

void GridEditor::Paste(int16_t undo_mode) {
  TypeAheadGuard guard(*this);
  // The steps skip their errors as the clipboard commands always have, but the first one is
  // kept: a paste that stopped half-way must not pass for a complete one.
  std::string failure;
  auto quiet = [&](auto&& step) {
    try {
      step();
      return true;
    } catch (const std::exception& e) {
      if (failure.empty()) failure = e.what();
    } catch (...) {
      if (failure.empty()) failure = "?";
    }
    return false;
  };
  const bool undo = undo_mode != 0;

  int grid = -1;
  UndoEntry entry;
  if (undo) {
    if (!undo_.BakEnabled()) return;
    entry = undo_.Current();
    grid = entry.Grid;
  } else {
    quiet([&] { grid = host_.ActiveGrid(); });
  }
  if (grid < 0 || grid > 1) return;
  GridModel& g = vsgGrid(grid);

  if (!undo && g.EditorOpen()) {
    // Into the open editor only; the commit of the edit does the rest.
    quiet([&] { g.SetEditText(host_.ClipboardText()); });
    return;
  }

  std::string text;
  if (undo) {
    text = entry.Clip + "\r";
  } else {
    quiet([&] { text = Mod0000::UnifyLineBreaks(host_.ClipboardText()); });
    if (text.empty()) return;
    if (RefuseUnencodable(text)) return;
  }

  // Where the block goes is settled before the update counter is touched, so a paste that has
  // nowhere to write raises no counter.
  const std::string kind = view.ViewKind();
  const bool grows =
      view.RoundTabKey == "K9" || kind == "1" || kind == "5" || kind == "7" || kind == "8";
  PastePlan plan;
  if (undo) {
    plan = PlanPaste(g, text, grows, entry.Row, 1, entry.Row, 1);
  } else {
    plan = PlanPaste(g, text, grows, g.Row(), g.Col(), g.RowSel(), g.ColSel());
    if (!plan.HasWritableColumn(g)) return;
  }

  if (!Lock_Check_Refresh(Lock_Check())) return;

  if (undo && grid == 1 && entry.G0Row != vsgGrid(0).Row()) {
    quiet([&] {
      GridModel& g0 = vsgGrid(0);
      g0.Select(entry.G0Row, g0.Col(), entry.G0Row, g0.Col());
      vsgGrid_RowColChange(0);
    });
  }

  const int top_row = g.TopRow();
  g.SetRedraw(false);
  if (plan.grow_to_rows > g.Rows()) quiet([&] { g.SetRows(plan.grow_to_rows); });

  bool changed = false;
  if (!undo) {
    const bool pushed = quiet([&] {
      UndoStackAdd(grid, g.Clip(plan.top, 1, plan.bottom, LastCol(g)), plan.top, plan.left,
                   plan.right, vsgGrid(0).Row());
    });
    // Nothing is written that undo could not take back.
    if (pushed) {
      changed = true;
      std::vector<std::string> columns;
      quiet([&] { columns = Mod0000::SplitPasteText(plan.text); });
      for (int c = plan.left; c <= plan.right; ++c) {
        quiet([&] {
          if (g.IsDisplayOnly(c)) return;  // the block column is used up all the same
          const size_t index = static_cast<size_t>(c - plan.left);
          if (index >= columns.size()) return;
          const std::string_view cells = columns[index];
          size_t start = 0;
          for (int r = plan.top; r <= plan.bottom; ++r) {
            const size_t cr = cells.find('\r', start);
            g.SetTextMatrix(
                r, c,
                cells.substr(start,
                             cr == std::string_view::npos ? std::string_view::npos : cr - start));
            if (cr == std::string_view::npos) break;
            start = cr + 1;
          }
        });
      }
      quiet([&] {
        const bool moved = g.Row() != plan.top || g.Col() != plan.left;
        g.Select(plan.top, plan.left, plan.bottom, plan.right);
        if (moved) vsgGrid_RowColChange(grid);
      });
    }
  } else {
    changed = quiet([&] { g.SetClip(plan.top, plan.left, plan.bottom, plan.right, plan.text); });
    quiet([&] {
      const bool moved = g.Row() != plan.top || g.Col() != entry.Col;
      g.Select(plan.top, entry.Col, plan.bottom, entry.ColSel);
      if (moved) vsgGrid_RowColChange(grid);
    });
    quiet([&] { UndoStackBack(); });
  }

  // The rows where the undone change created records: those go again, rows and all.
  const RowRemover* remover = nullptr;
  int new_from = 0;
  if (undo && grid == 0 && entry.NewFrom > 0 && entry.NewFrom <= plan.bottom) {
    const auto route = RouteSave(grid, kind, view.RoundTabKey, view.CurrentEventKind);
    if (route) remover = savers_.FindRemover(route->name);
    if (remover) new_from = std::max(entry.NewFrom, plan.top);
  }
  bool saved = true;
  if (changed) {
    const int save_to = remover ? new_from - 1 : plan.bottom;
    if (save_to >= plan.top) {
      struct UndoingGuard {
        GridEditor& e;
        ~UndoingGuard() {
          e.undoing_ = false;
          e.places_to_restore_.clear();
        }
      } undoing{*this};
      undoing_ = undo;
      if (undo) places_to_restore_ = entry.Places;
      saved = Update_Row(grid, undo_mode, plan.top, save_to, plan.left, plan.right);
    }
    if (saved && remover) {
      saved = (*remover)(*this, new_from, plan.bottom);
      // The block ends where the removed rows were.
      quiet([&] {
        const int last = g.Rows() - 1;
        const int top = std::min(plan.top, last);
        g.Select(top, entry.Col, std::clamp(new_from - 1, top, last), entry.ColSel);
      });
    }
  }

  g.SetRedraw(true);
  if (undo) {
    quiet([&] { g.ShowCell(plan.top, plan.left); });
  } else {
    quiet([&] { g.SetTopRow(top_row); });
  }

  if (!failure.empty() || !saved) {
    std::string text_shown = undo ? "元に戻す処理の途中でエラーが発生しました。"
                                  : "貼り付けの途中でエラーが発生しました。";
    // A failed save was rolled back and the view drawn again: nothing is left to take back.
    if (changed && !undo && saved) text_shown += "\n貼り付けた分は「元に戻す」で取り消せます。";
    if (!failure.empty()) text_shown += "\n\n" + failure;
    MsgBox(text_shown, MsgButtons::kOk, MsgIcon::kExclamation);
  }
}

MenuStates GridEditor::mnuEdit_Click() {
  MenuStates states;
  TracedVoid("Frm0000.mnuEdit_Click",
             [&] { states = EditMenuOpenState(view.ViewKind(), !host_.ClipboardText().empty()); });
  return states;
}

MenuStates GridEditor::mnuPup1_Click() {
  MenuStates states;
  TracedVoid("Frm0000.mnuPup1_Click",
             [&] { states = PopupMenuOpenState(!host_.ClipboardText().empty()); });
  return states;
}

}  // namespace ryvale::editing
