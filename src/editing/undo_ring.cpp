#include "editing/undo_ring.h"

namespace ryvale::editing {

void clsUndo::StackAdd(int32_t grid, const std::string& clip, int32_t row, int32_t col,
                       int32_t col_sel, int32_t g0_row, int32_t new_from) {
  bak_enabled_ = true;
  slots_[p_] = UndoEntry{grid, clip, row, col, col_sel, g0_row, new_from, {}};
  current_ = slots_[p_];
  p_ = (p_ + 1) % kMaxCount;
  // The slot after the newest stays empty; on a full ring this drops the oldest entry.
  UndoEntry& next = slots_[p_];
  next.Clip.clear();
  next.Row = 0;
  next.Col = 0;
  next.ColSel = 0;
  next.G0Row = 0;
  next.NewFrom = 0;
  next.Places.clear();
}

void clsUndo::AddPlaces(const std::vector<std::pair<int64_t, int64_t>>& places) {
  if (!bak_enabled_) return;
  UndoEntry& newest = slots_[(p_ + kMaxCount - 1) % kMaxCount];
  newest.Places.insert(newest.Places.end(), places.begin(), places.end());
  current_.Places = newest.Places;
}

void clsUndo::StackBack() {
  p_ = (p_ + kMaxCount - 2) % kMaxCount;
  current_ = slots_[p_];
  bak_enabled_ = current_.Row != 0;
  p_ = (p_ + 1) % kMaxCount;
}

void clsUndo::StackClear() {
  slots_ = {};
  p_ = 0;
  bak_enabled_ = false;
}

}  // namespace ryvale::editing
