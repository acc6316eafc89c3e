#include "views/time_table_view.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "core/error_handling.h"
#include "core/named_queries.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/round_counts.h"
#include "core/text_utils.h"
#include "views/grid_layout.h"
#include "views/master_view_support.h"
#include "views/table_record.h"

namespace ryvale::views {

namespace {

using editing::GridModel;
using editing::GridAlign::kCenterCenter;
using editing::GridAlign::kLeftCenter;
using editing::GridAlign::kRightCenter;
namespace tc = timetable_col;

constexpr const char* kHome = "C6000001";
constexpr const char* kBack = "C6000002";
constexpr const char* kField = "C6000003";

// The per-round columns the saver may write: a grid field name plus a round digit selects one
// of these, and nothing else reaches the statement.
const TableLayout& RoundTimesTable() {
  static const TableLayout layout{"マスタ_実施競技",
                              {{"日付0", false},
                               {"日付1", false},
                               {"日付2", false},
                               {"開始時刻0", false},
                               {"開始時刻1", false},
                               {"開始時刻2", false},
                               {"招集時刻0", false},
                               {"招集時刻1", false},
                               {"招集時刻2", false}}};
  return layout;
}

std::optional<std::chrono::year_month_day> ReadDay(std::string_view text) {
  const std::string t = Mod0000::TrimSpaces(text);
  int y = 0, m = 0, d = 0;
  char tail = 0;
  if (std::sscanf(t.c_str(), "%d/%d/%d%c", &y, &m, &d, &tail) != 3) return std::nullopt;
  const std::chrono::year_month_day day{std::chrono::year{y}, std::chrono::month{unsigned(m)},
                                        std::chrono::day{unsigned(d)}};
  if (m < 1 || d < 1 || !day.ok()) return std::nullopt;
  return day;
}

std::string MonthDay(const std::chrono::year_month_day& d) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02u/%02u", unsigned(d.month()), unsigned(d.day()));
  return buf;
}

}  // namespace

std::optional<uint32_t> TrackMarker(std::string_view status) {
  if (status.empty()) return std::nullopt;
  bool all_zero = true, all_two = true, all_four = true;
  for (const char ch : status) {
    int digit = ch - '0';
    if (ch != '4') all_four = false;
    // Recorded when bit 2 is set, else received when bit 1 is set, else not started.
    if (digit == 3 || digit == 6 || digit == 7) digit = 2;
    if (digit == 4) digit = 0;
    if (digit == 5) digit = 1;
    if (digit != 0) all_zero = false;
    if (digit != 2) all_two = false;
  }
  if (all_zero) return all_four ? TimeTableColor::kLightBlue : TimeTableColor::kGrey;
  if (all_two) return TimeTableColor::kLightGreen;
  return TimeTableColor::kLightYellow;
}

std::optional<uint32_t> FieldMarker(std::optional<int64_t> recorded) {
  if (!recorded) return std::nullopt;
  if (*recorded == 0 || *recorded == 4) return TimeTableColor::kGrey;
  if (*recorded == 2 || *recorded == 6) return TimeTableColor::kLightGreen;
  return std::nullopt;
}

std::vector<std::string> MeetDays(std::string_view first_text, std::string_view second_text) {
  const auto first = ReadDay(first_text);
  const auto second = ReadDay(second_text);
  std::vector<std::string> days;
  if (!first && !second) return days;
  if (!first || !second) {
    days.push_back(MonthDay(first ? *first : *second));
    return days;
  }
  const std::chrono::sys_days a{*first}, b{*second};
  const auto step = a <= b ? std::chrono::days{1} : std::chrono::days{-1};
  for (std::chrono::sys_days d = a; days.size() < 10; d += step) {
    days.push_back(MonthDay(std::chrono::year_month_day{d}));
    if (d == b) break;
  }
  return days;
}

std::string DateChoiceList(std::string_view first, std::string_view second) {
  std::string list = " |";
  for (const std::string& d : MeetDays(first, second)) list += "|" + d;
  return list;
}

std::string TimeTableSql(const Database& db, std::string_view node_key) {
  std::string sql = "SELECT * FROM (" + Mod0200::TimeTableQuery(db) + ")";
  if (node_key == kHome || node_key == kBack) {
    sql += " WHERE [種目種類] <> 2 AND [レーン数] > 0 AND [組数] > 0";
    sql += node_key == kHome ? " AND [バック] = 0" : " AND [バック] = 1";
  } else if (node_key == kField) {
    sql += " WHERE [種目種類] = 2 AND [ラウンド] = 2";
  }
  // [順序] is -1 without a start time, so descending puts the timed rounds first.
  return sql +
         " ORDER BY [順序] DESC, [日付], [開始時刻], [判定順序], [招集時刻], [表示順], [ラウンド]";
}

void TimeTableView::Redraw_TimeTable_SetGrid() {
  TracedVoid("Frm0000.Redraw_TimeTable_SetGrid", [&] {
    const std::vector<GridColumn> columns = {
        {"", "", "X", "0", "", "", 0, std::nullopt},
        {"", "", "X", "0", "", "", 0, std::nullopt},
        {"", "", "X", "0", "", "", 300, std::nullopt},
        {"BUMON", "", "X", "0", "", "部門", 1872, kLeftCenter},
        {"SHUMOKU", "", "X", "0", "", "種目", 1350, kLeftCenter},
        {"ROUNDDISP", "", "X", "0", "", "ラウンド", 972, kLeftCenter},
        {"KUMISU", "", "X", "0", "", "組数", 450, kRightCenter},
        {"", "", "X", "0", "", "通過基準", 800, kCenterCenter},
        {"HIZUKE", "日付", "S", "5", "", "日付", 800, kLeftCenter},
        {"TIMESTAT", "開始時刻", "S", "5", "", "開始時刻", 800, kLeftCenter},
        {"TIMEMEET", "招集時刻", "S", "5", "", "招集時刻", 800, kLeftCenter},
    };
    LayOutMasterGrid(
        ctx_, GridShape{editing::GridMetaRow::Count, 3, editing::GridMetaRow::Count + 1}, columns,
        [&](GridModel& g) {
          // Editable ("|" first): a typed date reaches the saver, which refuses a day the list
          // does not offer instead of the editor dropping or blanking it.
          g.SetColComboList(tc::kDate,
                            "|" + DateChoiceList(Mod0140::Get_Property(ctx_.db, "期日1"),
                                                 Mod0140::Get_Property(ctx_.db, "期日2")));
        });
  });
}

void TimeTableView::Redraw_TimeTable(const std::string& node_key, bool keep) {
  TracedVoid("Frm0000.Redraw_TimeTable", [&] {
    node_key_ = node_key;
    if (!BeginMasterDraw(ctx_, node_key, 6, Mod0130::kTimeTableCounterTable)) return;
    GridModel& g = ctx_.editor.vsgGrid(0);
    const GridPosition pos = ShowFreshGrid(ctx_, [&] { Redraw_TimeTable_SetGrid(); });
    const DrawingHold hold(ctx_.window, g);

    const bool field = node_key == kField;
    Statement st = ctx_.db.Prepare(TimeTableSql(ctx_.db, node_key));
    g.SetRows(g.FixedRows());
    while (st.Step()) {
      const int r = g.Rows();
      g.SetRows(r + 1);
      const int64_t round = st.OptInt64("ラウンド").value_or(0);
      g.SetTextMatrix(r, tc::kId, st.Text("ID"));
      g.SetTextMatrix(r, tc::kRound, std::to_string(round));
      g.SetTextMatrix(r, tc::kDivision, st.Text("部門名"));
      g.SetTextMatrix(r, tc::kEvent, st.Text("種目名"));
      g.SetTextMatrix(r, 5, st.Text("ラウンド呼称"));
      if (!field) {
        g.SetTextMatrix(r, tc::kHeats,
                        std::to_string(ryvale::rounds::HeatCount(st.OptInt64("組数"))) + "組");
      }
      g.SetTextMatrix(r, tc::kDate, st.Text("日付"));
      g.SetTextMatrix(r, tc::kStart, st.Text("開始時刻"));
      g.SetTextMatrix(r, tc::kCall, st.Text("招集時刻"));
      const int64_t places = st.OptInt64("通過着").value_or(0);
      const int64_t plus = st.OptInt64("通過プラス").value_or(0);
      if (round < 2 && (places > 0 || plus > 0)) {
        g.SetTextMatrix(r, tc::kQualify, std::to_string(places) + "着+" + std::to_string(plus));
      }
      const std::optional<uint32_t> marker =
          field ? FieldMarker(st.OptInt64("記録済状況")) : TrackMarker(st.Text("状況"));
      g.SetCellBackColor(r, tc::kMarker, r, tc::kMarker, marker);
    }
    if (keep) {
      RestorePosition(g, pos, true);
    } else {
      g.SetCol(tc::kDivision);
      if (g.Rows() > g.FixedRows()) g.SetRow(g.FixedRows());
    }
    EndMasterDraw(ctx_.window);
  });
}

std::optional<TimeTableView::RowEvent> TimeTableView::EventOfRow(int row) const {
  const GridModel& g = ctx_.editor.vsgGrid(0);
  if (row < g.FixedRows() || row >= g.Rows()) return std::nullopt;
  const std::string& id = g.TextMatrix(row, tc::kId);
  const std::string& round = g.TextMatrix(row, tc::kRound);
  if (id.empty() || round.empty()) return std::nullopt;
  return RowEvent{std::stoll(id), std::stoi(round)};
}

bool TimeTableView::Update_TimeTable(editing::GridEditor& e, const editing::SaveBlock& b) {
  return Traced("Frm0000.Update_TimeTable", false, [&] {
    GridModel& g = e.vsgGrid(b.grid);
    if (b.row_from > b.row_to || b.col_from > b.col_to) return true;
    Database& db = e.db();
    Transaction tx(db);
    RecordStatements rs(db, RoundTimesTable());
    TableRecord rec(rs);
    RefusedCells refused;
    // The days the date column offers now (another user may have moved the meet).
    const std::vector<std::string> days =
        MeetDays(Mod0140::Get_Property(db, "期日1"), Mod0140::Get_Property(db, "期日2"));
    for (int r = b.row_from; r <= b.row_to; ++r) {
      const std::string id = g.TextMatrix(r, tc::kId);
      const std::string round = g.TextMatrix(r, tc::kRound);
      if (id.empty()) continue;
      if (!rec.Load(std::stoll(id))) {
        // Deleting an event leaves the time table's counter alone: the block is refused as a
        // whole, as if the counter had moved, and nothing of it is written.
        e.RefuseStaleSave(BlockText(g, b));
        return false;
      }
      bool changed = false;
      for (int c = b.col_from; c <= b.col_to; ++c) {
        const std::string& base = g.FieldName(c);
        if (base.empty() || g.IsDisplayOnly(c)) continue;
        const std::string name = base + round;
        const std::string typed = Mod0000::TrimSpaces(g.TextMatrix(r, c));
        const bool is_date = name.find("日付") != std::string::npos;
        const std::string masked = is_date ? Mod0000::MaskDate(typed) : Mod0000::MaskTime(typed);
        const DbValue& held = rec.Get(name);
        const auto* stored = std::get_if<std::string>(&held);
        // A date must be one of the meet days the column offers; the one stored may stay.
        const bool no_meet_day = is_date && !masked.empty() &&
                                 std::find(days.begin(), days.end(), masked) == days.end() &&
                                 !(stored && *stored == masked);
        if ((!typed.empty() && masked.empty()) || no_meet_day) {
          // What is no date or time is refused; the stored value stays and is shown again.
          refused.Add(r, c, stored ? *stored : std::string(), typed);
          continue;
        }
        g.SetTextMatrix(r, c, masked);
        rec.SetText(name, e.GetCellValue(b.grid, r, c));
        changed = true;
      }
      if (changed) rec.Store();
      e.StepSaveProgress();
    }
    tx.Commit();
    refused.ShowHeld(g);
    if (!refused.empty()) {
      MsgBox("日付は月/日、時刻は時:分の正しい値で入力してください。\n保存しなかった入力: " +
                 refused.Said(", "),
             MsgButtons::kOk, MsgIcon::kExclamation);
    }
    return true;
  });
}

}  // namespace ryvale::views
