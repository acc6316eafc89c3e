#include "views/track_result_view.h"

#include <algorithm>
#include <limits>

#include "core/error_handling.h"
#include "core/named_queries.h"
#include "core/properties.h"
#include "core/result_values.h"
#include "core/round_counts.h"
#include "editing/cell_values.h"
#include "views/entry_view.h"
#include "views/grid_support.h"

namespace ryvale::views {
namespace {

using editing::GridAlign::kCenterCenter;
using editing::GridAlign::kLeftCenter;
using editing::GridAlign::kRightCenter;

// Distinct ranking groups of a round's slots besides the excluded one.
int RankingGroups(Database& db, int16_t kind, int32_t event_id, int round,
                  const std::string& excluded) {
  Statement st = db.Prepare(Mod0200::NamedGroupCountSql(kind == 1));
  st.BindAll(event_id, round, excluded);
  return st.Step() ? st.Int(0) : 0;
}

}  // namespace

TimeFormats TrackTimeFormats(bool relay, int time_display, int unit) {
  if (time_display == 3 && !relay) return {"0\\:00\\:00", "0\\:00\\:00\\.0"};
  if (unit != 0 && unit != 1) return {};
  if (time_display == 0) {
    return unit == 0 ? TimeFormats{"0\\.00", "0\\.000"} : TimeFormats{"0\\.0", "0\\.00"};
  }
  return unit == 0 ? TimeFormats{"0\\:00\\.00", "0\\:00\\.000"}
                   : TimeFormats{"0\\:00\\.0", "0\\:00\\.00"};
}

std::string ShownTime(std::optional<int64_t> stored, int time_display, int digits,
                      const std::string& format) {
  if (!stored) return {};
  int64_t v = *stored;
  if (time_display == time_display::kSeconds && !format.empty() && digits >= 0 && digits <= 3 &&
      v >= 0 && v <= std::numeric_limits<int32_t>::max()) {
    v = Mod0000::MinutesToSecondsForm(static_cast<int32_t>(v), digits);
  }
  return editing::FormatDigits(std::to_string(v), format);
}

TimeDigits TrackTimeDigits(bool relay, int time_display) {
  const bool minutes =
      time_display != time_display::kSeconds && (relay || time_display != time_display::kRoad);
  return minutes ? TimeDigits{7, 8} : TimeDigits{6, 7};
}

std::vector<GridColumn> TrackResultColumns(bool relay, bool road) {
  if (relay) {
    return {
        {"", "", "", "", "", "", 0, std::nullopt},
        {"", "", "", "", "", "", 0, std::nullopt},
        {"SELECT", "", "", "", "", "", 300, kCenterCenter},
        {"KUMI", "組", "N", "2", "#組", "組", 600, kCenterCenter, true},
        {"CHAKU", "着順", "N", "2", "", "着", 300, kCenterCenter},
        {"LANE", "レーン", "N", "2", "", "ﾚｰﾝ", 400, kCenterCenter},
        {"REC", "記録", "N", "6", "", "記録", 900, kRightCenter},
        {"SK", "失格棄権", "S", "8", "", "失棄", 600, kLeftCenter},
        {"BIKO", "備考", "S", "30", "", "備考", 1500, kLeftCenter},
        {"REC2", "記録詳細", "N", "7", "", "記録詳細", 900, kRightCenter},
        {"TEAM", "チーム名", "X", "20", "", "チーム名", 2000, kLeftCenter},
        {"COUNTRY", "都道府県", "X", "6", "", "府県", 600, kLeftCenter},
    };
  }
  return {
      {"", "", "", "", "", "", 0, std::nullopt},
      {"", "", "", "", "", "", 0, std::nullopt},
      {"SELECT", "", "", "", "", "", 300, kCenterCenter},
      {"KUMI", "組", "N", "2", "#組", "組", road ? 0 : 600, kCenterCenter, true},
      {"CHAKU", "着順", "N", road ? "3" : "2", "", "着", road ? 400 : 300, kCenterCenter},
      {"NUMBER", "ナンバー", "N", "6", "", "№", 600, kCenterCenter},
      {"LANE", "レーン", road ? "X" : "N", road ? "3" : "2", "", road ? "行" : "ﾚｰﾝ", 400,
       kCenterCenter},
      {"REC", "記録", "N", "6", "", "記録", 900, kRightCenter},
      {"SK", "失格棄権", "S", "8", "", "失棄", 600, kLeftCenter},
      {"BIKO", "備考", "S", "30", "", "備考", 1200, kLeftCenter},
      {"REC2", "記録詳細", "N", "7", "", "記録詳細", road ? 1000 : 900, kRightCenter},
      {"NAME", "競技者名", "X", "20", "", "競技者名", 1200, kLeftCenter},
      {"GRADE", "学年", "X", "4", "", "学", 300, kCenterCenter},
      {"TEAM", "所属", "X", "20", "", "所属", 1200, kLeftCenter},
      {"COUNTRY", "都道府県", "X", "6", "", "府県", 600, kLeftCenter},
  };
}

std::vector<GridColumn> OverallRankingColumns(bool relay) {
  const auto shown = [](const char* caption, int width, int align, const char* format = "") {
    return GridColumn{"", "", "X", "", format, caption, width, align};
  };
  std::vector<GridColumn> cols = {
      {"", "", "", "", "", "", 0, std::nullopt},
      {"", "", "", "", "", "", 0, std::nullopt},
      shown("", 300, kCenterCenter),
      shown("集計部門", 1320, kLeftCenter),
      shown("順", 400, kCenterCenter),
  };
  if (relay) {
    cols.push_back(shown("チーム名", 2000, kLeftCenter));
  } else {
    cols.push_back(shown("№", 600, kCenterCenter));
    cols.push_back(shown("競技者名", 1200, kLeftCenter));
    cols.push_back(shown("学", 300, kCenterCenter));
    cols.push_back(shown("所属", 1200, kLeftCenter));
  }
  cols.push_back(shown("府県", 600, kLeftCenter));
  cols.push_back(shown("記録", 900, kRightCenter));
  cols.push_back(shown("記録詳細", 900, kRightCenter));
  cols.push_back(shown("組", 600, kRightCenter, "#組"));
  cols.push_back(shown("着", 600, kRightCenter));
  cols.push_back(shown("失棄", 600, kLeftCenter));
  cols.push_back(shown("備考", 900, kLeftCenter));
  return cols;
}

std::string OverallTabSuffix(int32_t time_display, int ranking_groups) {
  return time_display == 3 || ranking_groups >= 2 ? "(部門別)" : "(TR総合)";
}

RoundTabs TrackRoundTabs(const TrackEventRow& ev, const std::array<int, 3>& groups) {
  RoundTabs tabs;
  AddRoundTabs(tabs, ev);
  for (int r = 0; r < 3; ++r) {
    if (ev.heats[r] * ev.lanes[r] <= 0) continue;
    tabs.emplace_back("S" + std::to_string(r),
                      RoundTabCaption(r, ev.round_names[r], std::nullopt, std::nullopt) +
                          OverallTabSuffix(ev.time_display, groups[r]));
  }
  return tabs;
}

void TrackResultView::Redraw_TrackRec(const std::string& node_key, bool keep, bool keep_tab) {
  TracedVoid("Frm0000.Redraw_TrackRec", [&] {
    ViewWindow& w = ctx_.window;
    const std::string shown_tab = w.SelectedTabKey();
    editing::GridEditor& e = ctx_.editor;
    e.view.CurrentNodeKey = node_key;
    w.MenuSetView(4);
    e.UndoStackClear();
    away_.clear();
    const int32_t event_id = NodeRecordId(node_key);
    Statement st = ctx_.db.Prepare(
        "SELECT [種目種類], [使用マスタID], [風計測], [タイム表示], [組数0], [組数1], [組数2],"
        " [レーン数0], [レーン数1], [レーン数2], [計測単位0], [計測単位1], [計測単位2],"
        " [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2], [通過着0], [通過着1],"
        " [通過プラス0], [通過プラス1]"
        "  FROM [マスタ_実施競技] WHERE [ID] = ?");
    st.BindAll(event_id);
    if (!st.Step()) throw Error(errnum::kDbGeneral, "カレント レコードがありません。");
    TrackEventRow ev;
    ev.kind = static_cast<int16_t>(st.OptInt64(0).value_or(0));
    ev.master_id = static_cast<int32_t>(st.OptInt64(1).value_or(0));
    ev.wind = st.OptInt64(2).value_or(0) != 0;
    ev.time_display = static_cast<int32_t>(st.OptInt64(3).value_or(0));
    for (int r = 0; r < 3; ++r) {
      ev.heats[r] = ryvale::rounds::HeatCount(st.OptInt64(4 + r));
      ev.lanes[r] = ryvale::rounds::LaneCount(st.OptInt64(7 + r), r);
      ev.units[r] = static_cast<int32_t>(st.OptInt64(10 + r).value_or(0));
      ev.round_names[r] = st.OptText(13 + r);
    }
    for (int r = 0; r < 2; ++r) {
      ev.by_place[r] = st.OptInt64(16 + r);
      ev.by_time[r] = st.OptInt64(18 + r);
    }
    ViewGlobals& g = ctx_.globals;
    g.CurrentMasterId = ev.master_id;
    g.CurrentEventKind = ev.kind;
    g.CurrentTimeDisplay = ev.time_display;
    g.RoundHeats = ev.heats;
    g.RoundLanes = ev.lanes;
    wind_ = ev.wind;
    units_ = ev.units;
    g.NewRecs.GetNewRecs(ctx_.db, event_id, ev.kind, Schema());
    w.SetCurrentEventKind(ev.kind);
    e.view.CurrentEventKind = ev.kind;
    w.ShowControl("fraGrid0", false);
    w.ShowControl("fraGrid1", false);

    const bool from_pool_tab = w.SelectedTabKey() == "K9";
    std::array<int, 3> groups{};
    if (ev.time_display != 3) {
      const std::string excluded = Mod0140::Get_Property(ctx_.db, "集計除外部門");
      for (int r = 0; r < 3; ++r) {
        if (ev.heats[r] * ev.lanes[r] > 0) {
          groups[r] = RankingGroups(ctx_.db, ev.kind, event_id, r, excluded);
        }
      }
    }
    const RoundTabs tabs = TrackRoundTabs(ev, groups);
    std::string selected;
    if (!tabs.empty()) {
      selected = tabs.front().first;
      if (from_pool_tab) {
        // Coming from the prefecture list: the last round's results.
        for (const auto& [key, caption] : tabs) {
          if (key[0] == 'K') selected = key;
        }
      }
    }
    w.SetRoundTabs(tabs, TabToSelect(tabs, selected, shown_tab, keep_tab));
    e.view.RoundTabKey = w.SelectedTabKey();
    if (!tabs.empty()) {
      if (ev.kind == 0 || ev.kind == 1) DrawGrid(ev.kind, keep);
      // Automatic rounding-up marks the hidden key column; the savers then follow the detail.
      const std::string round_up = Mod0140::Get_Property(ctx_.db, "自動切り上げ");
      if (LeadingNumber(round_up) != 0 && e.vsgGrid(0).Cols() > 0) {
        e.vsgGrid(0).SetTextMatrix(editing::GridMetaRow::InputType, 0, "X");
      }
      w.ShowControl("fraGrid0", true);
    } else {
      w.ShowControl("vsgChecker", false);
      e.view.CheckerVisible = false;
    }
    w.SizeControls();
  });
}

void TrackResultView::DrawGrid(int routine, bool keep) {
  ctx_.editor.view.RoundTabKey = ctx_.window.SelectedTabKey();
  if (routine == 1) {
    Redraw_TRecGrid1(keep);
  } else {
    Redraw_TRecGrid0(keep);
  }
}

int TrackResultView::TabRoundNumber() const { return SelectedRound(ctx_.window); }

}  // namespace ryvale::views
