#include "views/heat_checker.h"

#include <cstdio>

#include "core/error_handling.h"
#include "views/grid_layout.h"
#include "views/grid_support.h"

namespace ryvale::views {
namespace {

using editing::GridModel;

constexpr uint32_t kEnteredColor = 0xC0FFC0;    // #C0FFC0
constexpr uint32_t kDuplicateColor = 0xC0C0FF;  // #FFC0C0
constexpr uint32_t kAbsentText = 0x0000FF;      // red
constexpr uint32_t kPresentText = 0xFF0000;     // blue

std::string Two(int64_t n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(n));
  return buf;
}

void Paint(GridModel& checker, int row, CheckerMark mark, int heat) {
  checker.SetCellBackColor(row, checker.FixedCols(), row, checker.Cols() - 1,
                           CheckerMarkColor(mark, heat));
}

CheckerMark RowMark(const GridModel& checker, int row) {
  return CheckerMarkOf(checker.CellBackColor(row, checker.FixedCols()));
}

template <typename F>
void ForMatchingRows(GridModel& checker, std::string_view heat, std::string_view lane, F&& f) {
  for (int r = checker.FixedRows(); r < checker.Rows(); ++r) {
    if (checker.TextMatrix(r, checker_col::kGroup) == heat &&
        checker.TextMatrix(r, checker_col::kLane) == lane) {
      f(r);
    }
  }
}

}  // namespace

uint32_t CheckerMarkColor(CheckerMark mark, int heat) {
  switch (mark) {
    case CheckerMark::kEntered:
      return kEnteredColor;
    case CheckerMark::kDuplicate:
      return kDuplicateColor;
    case CheckerMark::kOpen:
      break;
  }
  return HeatBandColor(heat);
}

CheckerMark CheckerMarkOf(std::optional<uint32_t> back_color) {
  if (back_color == kEnteredColor) return CheckerMark::kEntered;
  if (back_color == kDuplicateColor) return CheckerMark::kDuplicate;
  return CheckerMark::kOpen;
}

std::string CheckerLaneItem(std::optional<int64_t> heat, std::optional<int64_t> lane) {
  return (heat ? Two(*heat) : std::string()) + "." + (lane ? Two(*lane) : std::string()) + ",";
}

CheckerMark MarkInList(std::string_view list, int heat, int lane) {
  const std::string key = CheckerLaneItem(heat, lane);
  const size_t first = list.find(key);
  if (first == std::string_view::npos) return CheckerMark::kOpen;
  // Items are whole "hh.ll," runs, so the second search may start right after the first match.
  return list.find(key, first + 1) == std::string_view::npos ? CheckerMark::kEntered
                                                             : CheckerMark::kDuplicate;
}

void Redraw_Checker(ViewContext& ctx, GridModel& checker, int kind, int round,
                    const std::string& lane_list) {
  TracedVoid("Frm0000.Redraw_Checker", [&] {
    const GridModel& results = ctx.editor.vsgGrid(0);
    checker.SetRedraw(false);
    const RedrawOn on{checker};
    const bool road = ctx.globals.CurrentTimeDisplay == 3;
    const bool relay = kind == 1;
    // The lane and the bib are typed as the result grid's are, so the view widens them to the
    // same usual widest values (lanes 10-12, four-digit bibs).
    const std::vector<GridColumn> columns = {
        {"GROUP", "", "", "", "", "", 0, std::nullopt},
        {"LANE", "", "N", road && !relay ? "3" : "2", "", "", road && !relay ? 400 : 300,
         editing::GridAlign::kCenterCenter},
        {"NUMBER", "", relay ? "" : "N", relay ? "" : "6", "", "", relay ? 1320 : 540,
         relay ? editing::GridAlign::kLeftCenter : editing::GridAlign::kCenterCenter},
    };
    LayOutGrid(checker, GridShape{results.FixedRows(), 0, results.FixedRows(), false}, columns,
               GridFont());
    checker.SetRows(results.Rows());
    const int32_t event_id = NodeRecordId(ctx.editor.view.CurrentNodeKey);
    Statement st = ctx.db.Prepare(
        relay ? "SELECT [組], [レーン], [参考記録], [チーム名] FROM [マスタ_Rエントリー]"
                " WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY [組], [レーン]"
              : "SELECT [組], [レーン], [参考記録], [ナンバー] FROM [マスタ_エントリー]"
                " WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY [組], [レーン]");
    st.BindAll(event_id, round);
    for (int r = checker.FixedRows(); r < checker.Rows() && st.Step(); ++r) {
      const int heat = static_cast<int>(st.OptInt64(0).value_or(0));
      const int lane = static_cast<int>(st.OptInt64(1).value_or(0));
      const std::string call = st.Text(2);
      const bool absent = call == "欠場";
      checker.SetRowText(r, checker_col::kGroup,
                         std::to_string(heat) + "組\t" + std::to_string(lane) + "\t" +
                             (absent ? std::string("欠場") : st.Text(3)));
      const uint32_t text = absent           ? kAbsentText
                            : call == "出場" ? kPresentText
                                             : ViewColor::kBlack;
      checker.SetCellForeColor(r, checker.FixedCols(), r, checker.Cols() - 1, text);
      Paint(checker, r, MarkInList(lane_list, heat, lane), heat);
    }
    if (results.TopRow() < checker.Rows()) checker.SetTopRow(results.TopRow());
  });
}

void CheckerOn(GridModel& checker, std::string_view heat, std::string_view lane) {
  ForMatchingRows(checker, heat, lane, [&](int r) {
    switch (RowMark(checker, r)) {
      case CheckerMark::kEntered:
        Paint(checker, r, CheckerMark::kDuplicate, 0);
        break;
      case CheckerMark::kDuplicate:
        break;
      case CheckerMark::kOpen:
        Paint(checker, r, CheckerMark::kEntered, 0);
        break;
    }
  });
}

void CheckerOff(GridModel& checker, const GridModel& results, std::string_view heat,
                std::string_view lane) {
  const int heat_number = LeadingNumber(heat);
  ForMatchingRows(checker, heat, lane, [&](int r) {
    switch (RowMark(checker, r)) {
      case CheckerMark::kEntered:
        Paint(checker, r, CheckerMark::kOpen, heat_number);
        break;
      case CheckerMark::kDuplicate: {
        const std::string found = CheckerSearch(results, heat, lane);
        if (found.empty()) {
          Paint(checker, r, CheckerMark::kOpen, heat_number);
        } else if (found != "NG") {
          Paint(checker, r, CheckerMark::kEntered, heat_number);
        }
        break;
      }
      case CheckerMark::kOpen:
        break;
    }
  });
}

std::string CheckerSearch(const GridModel& results, std::string_view heat, std::string_view lane) {
  const int kumi = results.ColIndex("KUMI");
  const int lane_col = results.ColIndex("LANE");
  std::string answer;
  if (kumi < 0 || lane_col < 0) return answer;
  for (int r = results.FixedRows(); r < results.Rows(); ++r) {
    if (results.TextMatrix(r, kumi) == heat && results.TextMatrix(r, lane_col) == lane) {
      if (!answer.empty()) return "NG";
      answer = std::to_string(r);
    }
  }
  return answer;
}

}  // namespace ryvale::views
