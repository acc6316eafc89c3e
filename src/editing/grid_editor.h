#pragma once
// The editing engine of the main window's two grids (vsgGrid(0), the main grid, and vsgGrid(1),
// the sub-grid beside it): the edit cycle of one typed cell, clearing, cut/copy/paste and undo,
// the write-back through the saver of the view on screen and the reaction to another user's
// change. Every write goes: update counter checked (and raised), old rows onto the undo ring,
// grid changed, block handed to the saver.
//
// The window owns one GridEditor, tells it the view on screen (view) and forwards the grids'
// events to it; what only the window can do (redraw a view, the clipboard, the progress pop-up,
// which control has the focus) it answers through GridEditorHost.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/database.h"
#include "core/prompter.h"
#include "core/update_counters.h"
#include "editing/edit_menus.h"
#include "editing/grid_model.h"
#include "editing/saver_registry.h"
#include "editing/undo_ring.h"

namespace ryvale::editing {

// The view on screen, as the window keeps it.
struct MainViewState {
  std::string CurrentNodeKey;  // "" when no view is shown
  std::string RoundTabKey;     // key of the selected round tab ("K0", "K9", "S1", "F0" ...)
  int16_t CurrentEventKind = 0;
  // Enter-key direction by view kind (indexes 1..5 from the settings Enter1..Enter5).
  std::array<int16_t, 9> EnterDirection{};
  bool Grid0Enabled = true;
  bool CheckerVisible = false;

  std::string ViewKind() const;  // second character of the node key
};

// Enter-key directions.
namespace EnterMove {
inline constexpr int16_t kDown = 0;
inline constexpr int16_t kRight = 1;
inline constexpr int16_t kMarkThenWind = 2;
}  // namespace EnterMove

// Moves the grid's cursor one step after Enter. Returns whether it moved.
bool MoveAfterEnter(GridModel& grid, int16_t direction);

// Whether column col takes typing: shown, not fixed and not display-only.
bool TakesTyping(const GridModel& grid, int col);
// The grid's first column that takes typing, -1 when none does.
int FirstTypingCol(const GridModel& grid);
// The cursor to the grid's first shown row in its first column that takes typing. Returns
// whether it moved.
bool MoveToFirstTypingCell(GridModel& grid);

// Tab (Shift+Tab: back): the cursor to the next cell to the right (left) that takes typing,
// wrapping to the next (previous) shown row. Returns whether it moved.
bool MoveAfterTab(GridModel& grid, bool back);

// The last line of a box about a refused input: the keys typed after it and not entered.
inline constexpr const char* kKeysNotEnteredLine = "入力しなかった後続のキー: ";

class GridEditorHost {
 public:
  virtual ~GridEditorHost() = default;
  // The window's index of the grid that has the focus (0, 1), -1 for any other control.
  virtual int ActiveGrid() = 0;
  virtual std::string ClipboardText() = 0;
  virtual void SetClipboardText(const std::string& text) = 0;
  // Frm0000.Redraw_Tree_Cmpt / Redraw_Tree_Shmk / Redraw_Data.
  virtual void Redraw_Tree_Cmpt() {}
  virtual void Redraw_Tree_Shmk() {}
  virtual void Redraw_Data(bool keep_position) {}
  // Redraw_Data after a refused or failed save, on the round tab shown; the editor then puts the
  // cursor back on the record it was on, so that the operator's next entry goes where the last
  // one was meant to.
  virtual void Redraw_DataAfterRefusal() { Redraw_Data(true); }
  // The record of the view is gone (the operator has been told): its branch built again without
  // it, nothing of it left on screen, and the view moved on to the node after it.
  virtual void CloseView() {}
  // The grid takes the focus (0 the main grid, 1 the sub-grid).
  virtual void FocusGrid(int grid) {}
  // Shows a box that came up while an edit typed at the keyboard was saved, through `shows`: the
  // keys typed ahead of it and those the operator goes on typing blind, before he has paused to
  // read it, reach neither the box nor a cell, and the box names them.
  virtual MsgAnswer MessageHoldingKeys(Prompter& shows, const std::string& text, MsgButtons buttons,
                                       MsgIcon icon, const std::string& title) {
    return shows.Message(text, buttons, icon, title);
  }
  virtual int ErrorBoxHoldingKeys(Prompter& shows, const std::string& message_text) {
    return shows.ErrorBox(message_text);
  }
  // Whether a box or dialog of the program is up over the view, or the view's window does not
  // have the keyboard: the operator reads that window, not the view drawn again under it.
  virtual bool WindowOverView() { return false; }
  // Frm0050 with the hourglass, shown before a write of more than 50 rows, and hidden after.
  virtual void ShowSaveProgress(int max) {}
  virtual void SaveProgressChanged(int value) {}
  virtual void HideSaveProgress() {}
  // The undo/clipboard command state changed (EditCommands()).
  virtual void EditCommandsChanged() {}
  // Frm0000.Disp_Order: the relay members of the current team row.
  virtual void Disp_Order() {}
  // The grid pop-up menu mnuPup1 at the mouse.
  virtual void ShowGridPopup(int grid) {}
  // The heat/lane checker follows the main grid.
  virtual void SetCheckerTopRow(int row) {}
};

struct EditBlockCells {
  int Row = 0, Col = 0, RowSel = 0, ColSel = 0;
};

// Where the operator's cursor stands in a view, by record: a redraw moves rows, not records.
struct ViewPlace {
  struct Mark {
    bool set = false;
    std::string record;    // the row's record key; "" for a row holding none
    bool new_row = false;  // the empty last row that takes a new record
    std::string column;    // the column's key, "" when it has none
    int row = 0, col = 0, top_row = 0;
  };
  std::string node_key;
  int grid = 0;  // the grid the operator was in
  std::array<Mark, 2> marks;
};

class GridEditor {
 public:
  // Two users in one test are two editors on two connections with two locks.
  GridEditor(Database& db, Mod0130::Lock& lock, GridEditorHost& host);
  GridEditor(const GridEditor&) = delete;
  GridEditor& operator=(const GridEditor&) = delete;

  MainViewState view;

  GridModel& vsgGrid(int index);
  Database& db() { return db_; }
  SaverRegistry& savers() { return savers_; }
  const clsUndo& GridUndo() const { return undo_; }
  const EditCommandState& EditCommands() const { return commands_; }

  // ---- cell values ---------------------------------------------------------------------------
  std::optional<std::string> GetCellValue(int grid, int row, int col);
  std::string GetFormat(int grid, int col, std::string_view value);

  // ---- write-back ------------------------------------------------------------------------------
  // Hands rows row_from..row_to (either order) and columns col_from..col_to to the saver of the
  // view. False when the saver stopped on an error; true also where no saver writes. After an
  // error outside a caller's transaction the view is drawn again from the database.
  bool Update_Row(int grid, int16_t undo_mode, int row_from, int row_to, int col_from, int col_to);
  // The EditBlock of the grid, written back with UndoMode 0.
  bool Update_Data(int grid);
  // True for status 0. Otherwise tells the operator (quoting unsaved_text, what they typed and
  // could not store), and redraws (1) or closes (2) the view; false.
  bool Lock_Check_Refresh(int16_t status, const std::string& unsaved_text = "");
  // Mod0130.Lock_Check on this editor's connection and lock (with raise false Mod0130.Lock_Peek,
  // which raises nothing, as a writer when as_writer). A refusal for a heat the device sent since
  // the view was drawn is told as such.
  int16_t Lock_Check(bool raise = true, bool as_writer = false);
  // Runs `redraw`, which draws the view again for what the photo-finish device sent and closes
  // an open cell editor. What was typed there and not stored is named to the operator, as a
  // refused save names it, so that it can be typed again where it belongs now. Drawn while a box
  // or dialog is up over the view, or for a block sent while one was (sent_behind_a_box), the
  // view refuses its next save with the reception's message.
  // A block of another round, which leaves the view's counter as it was, refuses nothing.
  void RedrawForReception(const std::function<void()>& redraw, bool sent_behind_a_box = false);
  // The operator has looked at the view (F5, a round tab chosen, its node chosen in the
  // explorer): a heat drawn under a window before is seen, and his next save is taken.
  void ViewSeen() { received_under_box_ = false; }
  // Called by a saver that finds a record of its block gone (deleted by another user without
  // raising this view's counter) and so writes nothing: once the saver returns, the operator is
  // refused as for a changed counter (quoting unsaved_text) and the view is drawn again.
  void RefuseStaleSave(std::string unsaved_text);
  // Runs `tell`, which may bring up boxes about a save that stood (a notice, a question leading
  // elsewhere): they refuse nothing of it, so the cursor still moves on as the key that saved it
  // asked, and what is typed next goes where it would have gone without them.
  void TellAfterSave(const std::function<void()>& tell);
  // For a saver that moves rows outside its block ([ID], place before): the change's undo entry
  // keeps them, so that undo puts them back with the block. Ignored when no entry was made for
  // the running save (an undo, a save without one).
  void NotePlacesMoved(const std::vector<std::pair<int64_t, int64_t>>& before);
  // While the view is drawn again after a refused or failed save: the drawing writes nothing
  // (no copies from the competitor master, no ranks), so that the refused save leaves the file
  // as it found it.
  bool DrawingAfterRefusal() const { return drawing_after_refusal_; }
  // While an undo is saved: true, and the places its change moved outside the block.
  bool Undoing() const { return undoing_; }
  const std::vector<std::pair<int64_t, int64_t>>& PlacesToRestore() const {
    return places_to_restore_;
  }

  // The operator's place before a redraw, and back to it after: the same record and column of
  // each grid on the same view and tab, the grid they were in taking the focus. False when the
  // record is gone: the cursor then stands on the nearest row.
  ViewPlace MarkPlace();
  bool ReturnToPlace(const ViewPlace& place);

  // The operator's place on the round tab shown, kept as they choose another tab of the view
  // (before its grid is drawn), and the cursor back on it when they come back to the tab (after).
  // The places of one view are kept while it is the view the tabs are chosen on.
  void LeaveRoundTab();
  void BackOnRoundTab();

  // Frm0050's state while a large write runs; savers call StepSaveProgress once per row stored.
  bool SaveProgressShown() const { return save_progress_shown_; }
  int SaveProgressValue() const { return save_progress_value_; }
  int SaveProgressMax() const { return save_progress_max_; }
  void StepSaveProgress();
  // Frm0050 for a command that works through `rows` rows itself (row deletion): shown when they
  // are more than 50; hidden again when the returned guard goes.
  class ProgressScope {
   public:
    ~ProgressScope();
    ProgressScope(ProgressScope&& o) noexcept : editor_(o.editor_) { o.editor_ = nullptr; }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

   private:
    friend class GridEditor;
    explicit ProgressScope(GridEditor* editor) : editor_(editor) {}
    GridEditor* editor_;
  };
  ProgressScope ShowProgressFor(int rows);

  // ---- undo ring
  // ----------------------------------------------------------------------------------
  void UndoStackAdd(int grid, const std::string& clip, int row, int col, int col_sel, int g0_row);
  void UndoStackBack();
  void UndoStackClear();

  // ---- Enter ------------------------------------------------------------------------------------
  void Enter_AfterRoutine(int grid);

  // ---- the edit cycle ------------------------------------------------------------------------
  // False: the cell is display-only and the editor stays closed.
  bool vsgGrid_BeforeEdit(int grid, int row, int col);
  void vsgGrid_KeyPressEdit(int grid, int key_ascii);
  // True cancels the edit: the text cannot be stored in CP932 (the operator has been told).
  bool vsgGrid_ValidateEdit(int grid, int row, int col, const std::string& editor_text);
  void vsgGrid_AfterEdit(int grid, int row, int col);
  // What closing the editor with a new text does: ValidateEdit, the text into the cell,
  // AfterEdit. False when the edit was cancelled.
  bool CommitEdit(int grid, int row, int col, const std::string& editor_text);
  // Whether the last commit's entry stood: false when it was cancelled, refused or named unsaved.
  bool LastEditStood() const { return last_edit_stood_; }

  // The editor closed by a way out that finishes nothing (a click, the wheel, a tab or pane
  // changed) after another program's window cut its typing short: nothing of it is stored, and
  // what was typed so far, when it differs from the cell, is named to be typed again.
  void NameCutShortEdit(int grid, int row, int col, const std::string& editor_text);

  // Tab or Shift+Tab closing the editor: the commit about to run moves on once it is saved.
  void vsgGrid_TabPressEdit(int grid, bool back);
  // Tab or Shift+Tab outside the editor.
  void vsgGrid_Tab(int grid, bool back);
  // Keys outside the editor; the key is set to 0 when handled here.
  void vsgGrid_KeyPress(int grid, int& key_ascii);
  void vsgGrid_KeyDown(int grid, int& key_code, int shift);
  void vsgGrid_RowColChange(int grid);
  void vsgGrid_GotFocus(int grid);
  void treExplorer_GotFocus();
  void vsgGrid_AfterScroll(int grid, int new_top_row);
  // A mouse button went down on (row, col); button 2 is the right one.
  void vsgGrid_MouseDown(int grid, int button, int row, int col);
  // A click on a column caption: the main grid sorted, its last row kept last, undo emptied.
  void SortByCaption(int col, bool ascending);

  // ---- clearing, clipboard, undo ---------------------------------------------------------------
  void CellClear(int grid);
  void mnuEditCut_Click();
  void mnuEditCopy_Click();
  void mnuEditPaste_Click();
  void mnuEditUndo_Click();
  void CutCopy(bool cut);
  void Paste(int16_t undo_mode);
  // The menus' opening refreshes.
  MenuStates mnuEdit_Click();
  MenuStates mnuPup1_Click();

  // ---- edit-cycle state ----------------------------------------------------------------------
  std::array<EditBlockCells, 2> EditBlock{};
  bool EditEnterPressed = false;
  // 1: Tab closed the editor, -1: Shift+Tab, 0: neither.
  int EditTabPressed = 0;
  bool EditTextChanged = false;
  int16_t EditLockStatus = 0;

 private:
  void SetCommands(const EditCommandState& state);
  bool PasteBlock(int grid, int16_t undo_mode);
  // The text of a row's record key in a grid of the view on screen.
  std::string RecordKey(int grid, int row) const;
  ViewPlace::Mark MarkOf(int grid) const;
  bool ReturnTo(int grid, const ViewPlace::Mark& mark);
  // Takes the mark of a photo-finish block drawn under a window: true when it was drawn on the view
  // whose counter the editor holds now.
  bool ReceivedUnseen();
  // Redraw_DataAfterRefusal with the operator's place kept; false when their record is gone.
  bool RedrawKeepingPlace();
  // The block of an undo entry shown as the entry keeps it, saving nothing.
  void ShowBefore(const UndoEntry& before);
  class TypeAheadGuard;

  Database& db_;
  Mod0130::Lock& lock_;
  GridEditorHost& host_;
  std::array<GridModel, 2> grids_;
  SaverRegistry savers_;
  clsUndo undo_;
  EditCommandState commands_;
  bool save_progress_shown_ = false;
  int save_progress_value_ = 0;
  int save_progress_max_ = 0;
  std::string edit_unsaved_text_;  // typed text a refused commit could not store
  // A typed cell checked against the counter but not yet saved: its rows as they showed before
  // it. The counter is raised in the saver's transaction, and only when the rows changed.
  struct TypedEntry {
    int grid = 0;
    int top = 0, bottom = 0;
    std::string rows_before;
    std::string text;
  };
  std::optional<TypedEntry> typed_entry_;
  // Run as the saver's transaction commits: raises the counter when the entry changed its rows.
  bool RaiseForTypedEntry(const TypedEntry& entry);
  // The entry's rows show other than before it: the save took something.
  bool RowsChanged(const TypedEntry& entry);
  bool stale_save_ = false;  // the running saver found its record gone
  std::string stale_unsaved_text_;
  bool save_refused_ = false;    // the last write-back was refused that way
  bool last_edit_stood_ = true;  // the last commit left what was typed stored
  bool box_shown_ = false;       // a box came up while a keyboard edit was saved
  int boxes_up_ = 0;             // boxes of a keyboard edit now on screen
  // A photo-finish block redrew the view under such a box, or under any window over the view: its
  // next save is refused once.
  bool received_under_box_ = false;
  Mod0130::Lock received_lock_;         // the view it redrew
  bool refused_for_reception_ = false;  // the last Lock_Check refused for that
  bool undo_fresh_ = false;             // an undo entry was made and its change not saved yet
  bool note_places_ = false;            // the running save is the change of the newest undo entry
  bool undoing_ = false;
  bool drawing_after_refusal_ = false;
  std::vector<std::pair<int64_t, int64_t>> places_to_restore_;
  std::string tab_places_node_;                  // the view whose round-tab places are kept
  std::map<std::string, ViewPlace> tab_places_;  // by round tab key
};

}  // namespace ryvale::editing
