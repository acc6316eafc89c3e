// One operator of the soak at the keyboard: the views he clicks, the cells he types, his pastes
// and undo, all through the grid editor and the views' savers as the main window drives them.

#include "soak/soak_operator.h"

#include <cstdio>

#include "views/relay_entry_grid.h"

namespace ryvale::soak {

std::string NodeKey(char view_digit, int32_t event) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "C%c%06d", view_digit, event);
  return buf;
}

Operator::Operator(const std::filesystem::path& file) : db_(file) {
  editor_ = std::make_unique<editing::GridEditor>(db_, lock_, host_);
  views_ = std::make_unique<views::MainViews>(db_, *editor_, lock_, window_);
  views_->Register(dispatch_, editor_->savers());
  host_.redraw = [this] { Draw(); };
}

void Operator::ShowTrack(int32_t event, const std::string& tab) {
  node_ = soak::NodeKey('4', event);
  window_.selected = tab;
  editor_->view.CurrentNodeKey = node_;
  views_->track().Redraw_TrackRec(node_, false, true);
}

void Operator::ShowEntries(int32_t event, const std::string& tab) {
  node_ = soak::NodeKey('2', event);
  window_.selected = tab;
  editor_->view.CurrentNodeKey = node_;
  views_->entries().Redraw_Entry(node_, false, true);
}

void Operator::ShowField(int32_t event) {
  node_ = soak::NodeKey('5', event);
  window_.selected = "F0";
  editor_->view.CurrentNodeKey = node_;
  views_->field().Redraw_Field(node_, 0, false, true);
}

void Operator::ShowMeetRecords(int64_t master) {
  node_ = soak::NodeKey('7', static_cast<int32_t>(master));
  window_.selected.clear();
  editor_->view.CurrentNodeKey = node_;
  views_->meet_records().Redraw_GameRec(node_, false);
}

void Operator::ShowCompetitors(int64_t master) {
  node_ = soak::NodeKey('1', static_cast<int32_t>(master));
  window_.selected.clear();
  editor_->view.CurrentNodeKey = node_;
  views_->competitors().Redraw_Competitor(node_, false);
}

void Operator::ChooseTeam(int row) {
  Grid(0).Select(row, views::relay_col::kTeam, row, views::relay_col::kTeam);
  views_->relay().Disp_Order();
}

void Operator::Redraw() { Draw(); }

void Operator::Draw() {
  if (node_.size() < 2) return;
  switch (node_[1]) {
    case '2':
      views_->entries().Redraw_Entry(node_, true, true);
      break;
    case '4':
      views_->track().Redraw_TrackRec(node_, true, true);
      break;
    case '5':
      views_->field().Redraw_Field(node_, 0, true, true);
      break;
    case '7':
      views_->meet_records().Redraw_GameRec(node_, true);
      break;
    case '1':
      views_->competitors().Redraw_Competitor(node_, true);
      break;
    default:
      break;
  }
}

int Operator::RowOfId(int64_t id, int grid) {
  editing::GridModel& g = Grid(grid);
  const std::string key = std::to_string(id);
  for (int r = g.FixedRows(); r < g.Rows(); ++r) {
    if (g.TextMatrix(r, 0) == key) return r;
  }
  return -1;
}

bool Operator::Type(int row, int col, const std::string& text, int grid) {
  host_.active_grid = grid;
  editing::GridModel& g = Grid(grid);
  g.Select(row, col, row, col);
  editor_->EditBlock[grid] = {row, col, row, col};
  return editor_->CommitEdit(grid, row, col, text);
}

void Operator::Paste(int row, int col, const std::string& text, int grid) {
  host_.active_grid = grid;
  host_.clipboard = text;
  Grid(grid).Select(row, col, row, col);
  editor_->mnuEditPaste_Click();
}

void Operator::Undo() { editor_->mnuEditUndo_Click(); }

void Operator::Clear(int row, int col, int row_sel, int col_sel, int grid) {
  host_.active_grid = grid;
  Grid(grid).Select(row, col, row_sel, col_sel);
  editor_->CellClear(grid);
}

}  // namespace ryvale::soak
