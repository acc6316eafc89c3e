#pragma once
// clsUndo: the ring of the last grid changes that "元に戻す" takes back one by one. Ten slots, one
// of them always empty, so nine changes can be taken back in a row.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ryvale::editing {

// One saved block: the old text of whole rows from column 1 (TAB between cells, CR between
// rows), where it came from, and the main grid's row at the time. Row 0 marks an empty slot.
struct UndoEntry {
  int32_t Grid = 0;
  std::string Clip;
  int32_t Row = 0;
  int32_t Col = 0;
  int32_t ColSel = 0;
  int32_t G0Row = 0;
  // The first row of the block from which on no row held a record when the entry was made (the
  // empty input row and rows a paste added); 0 for none. Undo takes away what the change
  // created there.
  int32_t NewFrom = 0;
  // Records outside the block whose places the change moved, and rows of the block whose place
  // hidden beside a status it changed, with their places before it ([ID], place): undo puts them
  // back with the block.
  std::vector<std::pair<int64_t, int64_t>> Places;
};

class clsUndo {
 public:
  static constexpr int32_t kMaxCount = 10;

  int32_t MaxCount() const { return kMaxCount; }
  bool BakEnabled() const { return bak_enabled_; }
  // The entry the next undo restores.
  const UndoEntry& Current() const { return current_; }
  const std::string& UndoClip() const { return current_.Clip; }
  int32_t UndoColSel() const { return current_.ColSel; }
  std::string UndoCol() const { return std::to_string(current_.Col); }
  std::string UndoRow() const { return std::to_string(current_.Row); }
  std::string UndoGrid() const { return std::to_string(current_.Grid); }
  std::string UndoG0Row() const { return std::to_string(current_.G0Row); }

  void StackAdd(int32_t grid, const std::string& clip, int32_t row, int32_t col, int32_t col_sel,
                int32_t g0_row = 0, int32_t new_from = 0);
  // Places the newest entry's change moved outside its block.
  void AddPlaces(const std::vector<std::pair<int64_t, int64_t>>& places);
  // After the current entry was restored: the one before it becomes current.
  void StackBack();
  void StackClear();

  // For tests: the slot the next entry fills.
  int WritePosition() const { return p_; }

 private:
  std::array<UndoEntry, kMaxCount> slots_{};
  int p_ = 0;
  UndoEntry current_;
  bool bak_enabled_ = false;
};

}  // namespace ryvale::editing
