#pragma once
// The heat/lane checker (vsgChecker) shown over its headless grid: the same row height and
// header as the result grid beside it, so row r of both stand side by side, and its columns
// widened as the result grid's are to show their usual widest lanes and bibs whole.

#include "editing/grid_model.h"

class QTableView;

namespace ryvale::gui {

void BindCheckerGrid(QTableView* view, editing::GridModel& checker);

}  // namespace ryvale::gui
