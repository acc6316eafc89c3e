#include "views/entry_view.h"

#include "core/error_handling.h"
#include "core/result_values.h"
#include "core/round_counts.h"
#include "views/grid_layout.h"

namespace ryvale::views {
namespace {

std::string Trimmed(const std::optional<std::string>& text) {
  std::string_view s = text ? std::string_view(*text) : std::string_view();
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

std::string CountText(std::optional<int64_t> n) { return n ? std::to_string(*n) : std::string(); }

}  // namespace

std::string RoundTabCaption(int round, const std::optional<std::string>& name,
                            std::optional<int64_t> by_place, std::optional<int64_t> by_time) {
  std::string base = Trimmed(name);
  if (base.empty()) {
    static const char* const kCircled[] = {"①", "②", "③"};
    base = std::string("ラウンド") + kCircled[std::clamp(round, 0, 2)];
  }
  if (round <= 1 && !Mod0000::IsBFinal(base) &&
      (by_place.value_or(0) > 0 || by_time.value_or(0) > 0)) {
    base += "[" + CountText(by_place) + "着+" + CountText(by_time) + "]";
  }
  return base;
}

RoundTabs EntryRoundTabs(const EntryEventRow& ev) {
  RoundTabs tabs;
  AddRoundTabs(tabs, ev);
  if (ev.time_display != 3) tabs.emplace_back("K9", "県出場＋");
  return tabs;
}

void EntryView::Redraw_Entry(const std::string& node_key, bool keep, bool keep_tab) {
  TracedVoid("Frm0000.Redraw_Entry", [&] {
    ViewWindow& w = ctx_.window;
    const std::string shown_tab = w.SelectedTabKey();
    editing::GridEditor& e = ctx_.editor;
    e.view.CurrentNodeKey = node_key;
    w.MenuSetView(2);
    e.UndoStackClear();
    w.SetTitleBackColor(ViewColor::kTitleGrey);
    Statement st = ctx_.db.Prepare(
        "SELECT [種目種類], [使用マスタID], [組数0], [組数1], [組数2], [レーン数0], [レーン数1],"
        " [レーン数2], [タイム表示], [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2],"
        " [通過着0], [通過着1], [通過プラス0], [通過プラス1]"
        "  FROM [マスタ_実施競技] WHERE [ID] = ?");
    st.BindAll(NodeRecordId(node_key));
    if (!st.Step()) throw Error(errnum::kDbGeneral, "カレント レコードがありません。");
    w.ShowControl("fraGrid0", false);
    EntryEventRow ev;
    ev.kind = static_cast<int16_t>(st.OptInt64(0).value_or(0));
    ev.master_id = static_cast<int32_t>(st.OptInt64(1).value_or(0));
    for (int r = 0; r < 3; ++r) {
      ev.heats[r] = ryvale::rounds::HeatCount(st.OptInt64(2 + r));
      ev.lanes[r] = ryvale::rounds::LaneCount(st.OptInt64(5 + r), r);
      ev.round_names[r] = st.OptText(9 + r);
    }
    ev.time_display = static_cast<int32_t>(st.OptInt64(8).value_or(0));
    for (int r = 0; r < 2; ++r) {
      ev.by_place[r] = st.OptInt64(12 + r);
      ev.by_time[r] = st.OptInt64(14 + r);
    }
    st.Reset();
    ViewGlobals& g = ctx_.globals;
    g.CurrentEventKind = ev.kind;
    g.CurrentMasterId = ev.master_id;
    g.RoundHeats = ev.heats;
    g.RoundLanes = ev.lanes;
    g.CurrentTimeDisplay = ev.time_display;
    w.SetCurrentEventKind(ev.kind);
    e.view.CurrentEventKind = ev.kind;

    const RoundTabs tabs = EntryRoundTabs(ev);
    const std::string selected =
        TabToSelect(tabs, tabs.empty() ? std::string() : tabs.front().first, shown_tab, keep_tab);
    w.SetRoundTabs(tabs, selected);
    e.view.RoundTabKey = w.SelectedTabKey();
    if (!tabs.empty()) {
      // The menus follow the tab now selected (K9 deletes rows, the round tabs print).
      w.MenuSetView(2);
      w.ShowControl("fraGrid0", true);
      const bool pool = selected == "K9";
      DrawGrid(pool ? (ev.kind == 1 ? 3 : 2) : (ev.kind == 1 ? 1 : 0), keep);
    }
    w.ShowControl("vsgChecker", false);
    w.SizeControls();
  });
}

void EntryView::DrawGrid(int routine, bool keep) {
  ctx_.editor.view.RoundTabKey = ctx_.window.SelectedTabKey();
  switch (routine) {
    case 0:
      individual_.Redraw_EntryGrid0(keep);
      break;
    case 2:
      individual_.Redraw_EntryGrid2(keep);
      break;
    case 1:
      relay_.Redraw_EntryGrid1(keep);
      break;
    case 3:
      relay_.Redraw_EntryGrid3(keep);
      break;
    default:
      break;
  }
}

}  // namespace ryvale::views
