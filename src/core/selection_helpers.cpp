#include "core/selection_helpers.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/round_counts.h"

namespace {

constexpr int32_t kInvalidUseOfNull = 94;

// Heats x lanes of a round; a NULL count cannot be converted.
int32_t SlotCount(const std::optional<int64_t>& heats, const std::optional<int64_t>& lanes,
                  int round) {
  if (!heats || !lanes) throw ryvale::Error(kInvalidUseOfNull, "Null の使い方が不正です。");
  return ryvale::rounds::HeatCount(heats) * ryvale::rounds::LaneCount(lanes, round);
}

bool Between(int v, int a, int b) { return v >= std::min(a, b) && v <= std::max(a, b); }

}  // namespace

namespace ryvale {

std::vector<int32_t> SelectedEvents{0};
std::vector<std::string> SelectedTeams{""};
std::string PrinterName;

namespace {

// Half-width spaces only, as the event dialog stores names.
std::string_view TrimSpace(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

}  // namespace

std::string EventTitle(std::string_view division, std::string_view event_name,
                       std::string_view kikaku) {
  std::string title(division);
  title += ' ';
  title += event_name;
  title = std::string(TrimSpace(title));
  std::string_view trimmed = TrimSpace(kikaku);
  if (!trimmed.empty()) title += "[" + std::string(trimmed) + "]";
  return title;
}

}  // namespace ryvale

namespace Mod3000 {

using ryvale::ItemList;

ItemList EventRoundItems(ryvale::Database& db, int32_t select) {
  ItemList list;
  ryvale::TraceScope scope("Mod3000.Refresh_cboShmkRound");
  try {
    ryvale::Step([&] {
      list = ItemList{};
      ryvale::Statement st = db.Prepare(
          "SELECT [ID], [部門名], [種目名], [規格], [種目種類]"
          ", [組数0], [レーン数0], [ラウンド呼称0]"
          ", [組数1], [レーン数1], [ラウンド呼称1]"
          ", [組数2], [レーン数2], [ラウンド呼称2]"
          "  FROM [マスタ_実施競技] ORDER BY [表示順], [ID]");
      while (st.Step()) {
        const auto id = static_cast<int32_t>(st.Int64(0));
        const std::string title = ryvale::EventTitle(st.Text(1), st.Text(2), st.Text(3));
        const bool field = st.OptInt64(4) == 2;
        for (int r = 0; r <= 2; ++r) {
          const int c = 5 + 3 * r;
          ryvale::Step([&] {
            // A field event is held in round 2 only, whatever its counts say.
            bool used = (field && r == 2) || SlotCount(st.OptInt64(c), st.OptInt64(c + 1), r) > 0;
            if (!used) return;
            const int32_t code = ryvale::EventRoundCode(id, r);
            if (code == select) list.selected = static_cast<int>(list.items.size());
            list.items.push_back({title + " " + st.Text(c + 2), code});
          });
        }
      }
    });
  } catch (const ryvale::LeaveProcedure&) {
    // Left by the operator: the items found so far stay.
  }
  return list;
}

ItemList EventItems(ryvale::Database& db, ryvale::EventFilter filter, const std::string& first_item,
                    int32_t select) {
  ItemList list;
  ryvale::TraceScope scope("Mod3000.Refresh_cboShmkOnly");
  const char* where = "";
  switch (filter) {
    case ryvale::EventFilter::kAll:
      break;
    case ryvale::EventFilter::kFieldMarks:
      where = " WHERE [種目種類] = 2 AND [タイム表示] <> 2";
      break;
    case ryvale::EventFilter::kRelays:
      where = " WHERE [種目種類] = 1";
      break;
    case ryvale::EventFilter::kNotField:
      where = " WHERE [種目種類] <> 2";
      break;
  }
  try {
    ryvale::Step([&] {
      list = ItemList{};
      if (!first_item.empty()) list.items.push_back({first_item, 0});
      ryvale::Statement st =
          db.Prepare(std::string("SELECT [ID], [部門名], [種目名], [規格] FROM [マスタ_実施競技]") +
                     where + " ORDER BY [表示順], [ID]");
      while (st.Step()) {
        const auto id = static_cast<int32_t>(st.Int64(0));
        if (id == select) list.selected = static_cast<int>(list.items.size());
        list.items.push_back({ryvale::EventTitle(st.Text(1), st.Text(2), st.Text(3)), id});
      }
    });
  } catch (const ryvale::LeaveProcedure&) {
  }
  return list;
}

}  // namespace Mod3000

namespace Mod3030 {

void SelectAllEvents(ryvale::Database& db) {
  ryvale::TracedVoid("Mod3030.SelectAllEvents", [&] {
    std::vector<int32_t> events;
    ryvale::Statement st = db.Prepare("SELECT [ID] FROM [マスタ_実施競技] ORDER BY [表示順], [ID]");
    while (st.Step()) events.push_back(static_cast<int32_t>(st.Int64(0)));
    events.push_back(0);
    ryvale::SelectedEvents = std::move(events);
  });
}

}  // namespace Mod3030

namespace Mod0180 {

ryvale::ItemList PrinterItems(const std::vector<std::string>& installed,
                              const std::string& printer_name, bool answered) {
  ryvale::ItemList list;
  list.items.push_back({ryvale::kDefaultPrinterItem, 0});
  list.selected = 0;
  for (const std::string& name : installed) {
    if (name == printer_name) list.selected = static_cast<int>(list.items.size());
    list.items.push_back({name, 0});
  }
  if (!printer_name.empty() && list.selected == 0) {
    list.selected = static_cast<int>(list.items.size());
    list.items.push_back(
        {printer_name + (answered ? ryvale::kPrinterNotFound : ryvale::kPrintServiceSilent),
         kUnlistedPrinterCode});
  }
  return list;
}

}  // namespace Mod0180

namespace Mod0080 {

void RightButtonSelect(ryvale::GridSelection& g) {
  ryvale::TracedVoid("Mod0080.RightButtonSelect", [&] {
    const int last_row = g.rows - 1;
    const int last_col = g.cols - 1;
    const bool row_header = g.mouse_col < g.fixed_cols;
    const bool col_header = g.mouse_row < g.fixed_rows;
    if (row_header && col_header) {
      g.row = g.fixed_rows;
      g.col = g.fixed_cols;
      g.row_sel = last_row;
      g.col_sel = last_col;
    } else if (row_header) {
      const bool whole_rows =
          std::min(g.col, g.col_sel) == g.fixed_cols && std::max(g.col, g.col_sel) == last_col;
      if (!(whole_rows && Between(g.mouse_row, g.row, g.row_sel))) {
        g.row = g.mouse_row;
        g.row_sel = g.mouse_row;
      }
      g.col = g.fixed_cols;
      g.col_sel = last_col;
    } else if (col_header) {
      const bool whole_cols =
          std::min(g.row, g.row_sel) == g.fixed_rows && std::max(g.row, g.row_sel) == last_row;
      if (!(whole_cols && Between(g.mouse_col, g.col, g.col_sel))) {
        g.col = g.mouse_col;
        g.col_sel = g.mouse_col;
      }
      g.row = g.fixed_rows;
      g.row_sel = last_row;
    } else if (!(Between(g.mouse_col, g.col, g.col_sel) &&
                 Between(g.mouse_row, g.row, g.row_sel))) {
      g.row = g.row_sel = g.mouse_row;
      g.col = g.col_sel = g.mouse_col;
    }
  });
}

}  // namespace Mod0080
