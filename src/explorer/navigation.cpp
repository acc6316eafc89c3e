#include "explorer/navigation.h"

#include <algorithm>
#include <charconv>
#include <iterator>

#include "core/error_handling.h"
#include "core/file_open_mark.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/text_utils.h"
#include "core/update_counters.h"

namespace ryvale::explorer {

// ---- dispatch table
// --------------------------------------------------------------------------------

void ViewDispatch::Register(int view_digit, ViewDrawer drawer) {
  drawers_[view_digit] = std::move(drawer);
}

void ViewDispatch::Unregister(int view_digit) { drawers_.erase(view_digit); }

const ViewDrawer* ViewDispatch::Find(int view_digit) const {
  auto it = drawers_.find(view_digit);
  return it == drawers_.end() ? nullptr : &it->second;
}

// ---- rules
// ------------------------------------------------------------------------------------------

bool KeepPosition(std::string_view previous_key, std::string_view new_key,
                  std::string_view selected_tab) {
  const std::string previous_kind = Mod0000::KeyKind(previous_key);
  if (previous_kind != "2" && previous_kind != "4") return false;
  if (selected_tab != "K0" && selected_tab != "K1" && selected_tab != "K2") return false;
  return Mod0000::KeyId(new_key) == Mod0000::KeyId(previous_key);
}

std::string ViewTitle(int view_digit, std::string_view parent_caption, std::string_view caption) {
  if (view_digit == static_cast<int>(ViewKind::Condition)) return std::string(caption);
  std::string title(parent_caption);
  title += " : ";
  title += caption;
  return title;
}

std::optional<int> TabGridRoutine(int view_digit, std::string_view tab_key, int event_kind) {
  if (tab_key == "K9") {
    if (event_kind == 0) return 2;
    if (event_kind == 1) return 3;
    return std::nullopt;
  }
  if (view_digit != 2 && view_digit != 4) return std::nullopt;
  if (event_kind == 0) return 0;
  if (event_kind == 1) return 1;
  return std::nullopt;
}

int FieldSort(std::string_view tab_key) {
  if (tab_key.size() < 2) return 0;
  const std::string_view digits = tab_key.substr(1);
  int value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc()) return 0;
  return value;
}

// ---- navigator
// ---------------------------------------------------------------------------------------

Navigator::Navigator(TreeControl& tree, NavigationPort& window, Database& db)
    : tree_(tree), window_(window), db_(db) {}

void Navigator::ResetForOpenedFile() {
  current_node_key_.clear();
  last_node_key_.clear();
  history_.SetMaxCount(clsHistry::kDefaultCount);
}

void Navigator::Redraw_Tree() {
  TracedVoid("Frm0000.Redraw_Tree", [&] {
    Step([&] { window_.UndoStackClear(); });
    BuildTree(tree_, db_, SchemaVersion);
    // The grid area is cleared below; a click on the node it showed must draw it again.
    if (!last_node_key_.empty()) last_node_key_ = kNoNodeKey;
    Step([&] { window_.ResetGridArea(); });
  });
}

void Navigator::Redraw_Tree_KeepView() {
  std::vector<std::pair<std::string, bool>> open;
  for (const TreeNode& top : TopLevelNodes(SchemaVersion)) {
    if (tree_.Exists(top.key)) open.emplace_back(top.key, tree_.Expanded(top.key));
  }
  Redraw_Tree();
  TracedVoid("Frm0000.Redraw_Tree", [&] {
    for (const auto& [key, expanded] : open) {
      if (tree_.Exists(key)) tree_.SetExpanded(key, expanded);
    }
    if (current_node_key_.empty()) return;
    if (!tree_.Exists(current_node_key_)) {
      window_.SetTitle("");
      return;
    }
    tree_.Select(current_node_key_);
    RetitleCurrentView();
    last_node_key_ = current_node_key_;
    // The tab strip kept its tabs; the view draws the one selected.
    Redraw_Data(false);
  });
}

// A branch built again drops its nodes and with them the selection (the tree then selects the
// parent); the node selected before is selected again when it is still there.
void Navigator::RebuildBranch(const std::function<void()>& rebuild) {
  const std::string selected = tree_.SelectedKey();
  rebuild();
  if (!selected.empty() && tree_.Exists(selected) && tree_.SelectedKey() != selected) {
    tree_.Select(selected);
  }
  RetitleCurrentView();
}

bool Navigator::CurrentRecordGone() {
  return !current_node_key_.empty() && !ViewRecordExists(db_, current_node_key_);
}

std::vector<std::string> Navigator::NodesAfter(std::string_view key) const {
  std::vector<std::string> nodes;
  if (!tree_.Exists(key)) return nodes;
  const std::string parent = tree_.Parent(key);
  const std::vector<std::string> siblings =
      parent.empty() ? std::vector<std::string>() : tree_.Children(parent);
  const auto it = std::find(siblings.begin(), siblings.end(), key);
  if (it != siblings.end()) {
    nodes.insert(nodes.end(), it + 1, siblings.end());
    nodes.insert(nodes.end(), std::make_reverse_iterator(it), siblings.rend());
  }
  if (!parent.empty()) nodes.push_back(parent);
  return nodes;
}

void Navigator::LeaveView(const std::vector<std::string>& candidates) {
  TracedVoid("Frm0000.LeaveView", [&] {
    current_node_key_.clear();
    last_node_key_.clear();
    window_.UndoStackClear();
    window_.ResetGridArea();
    window_.ApplyMenuState(NoViewMenuState());
    for (const std::string& key : candidates) {
      if (!tree_.Exists(key)) continue;
      tree_.Select(key);
      if (!IsGroupKey(key)) treExplorer_NodeClick(key);
      return;
    }
  });
}

void Navigator::ViewDeletedByOtherUser(bool told) {
  TracedVoid("Frm0000.ViewDeletedByOtherUser", [&] {
    const std::string gone = current_node_key_;
    if (gone.empty()) return;
    const int digit = ViewDigit(gone);
    if (!told) {
      MsgBox(Mod0130::RefusalText(digit, Mod0130::kLockDeleted), MsgButtons::kOk,
             MsgIcon::kExclamation);
    }
    const std::vector<std::string> after = NodesAfter(gone);
    if (digit == static_cast<int>(ViewKind::CompetitorMaster)) {
      Redraw_Tree_Cmpt();
    } else if (digit == static_cast<int>(ViewKind::MeetRecordMaster)) {
      Redraw_Tree_GameRec();
    } else {
      Redraw_Tree_Shmk();
    }
    LeaveView(after);
  });
}

void Navigator::Redraw_Tree_Cmpt() {
  RebuildBranch([&] { explorer::Redraw_Tree_Cmpt(tree_, db_); });
}
void Navigator::Redraw_Tree_Shmk() {
  RebuildBranch([&] { explorer::Redraw_Tree_Shmk(tree_, db_); });
}
void Navigator::Redraw_Tree_TimeTable() { explorer::Redraw_Tree_TimeTable(tree_); }
void Navigator::Redraw_Tree_GameRec() {
  RebuildBranch([&] { explorer::Redraw_Tree_GameRec(tree_, db_); });
}

void Navigator::SetNodeCaption(std::string_view key, const std::string& caption) {
  if (key.empty() || !tree_.Exists(key)) return;
  tree_.SetCaption(key, caption);
  RetitleCurrentView();
}

void Navigator::RetitleCurrentView() {
  // A view whose node went away keeps its title until another node is chosen.
  if (current_node_key_.empty() || !tree_.Exists(current_node_key_)) return;
  const std::string parent = tree_.Parent(current_node_key_);
  const std::string parent_caption = parent.empty() ? std::string() : tree_.Caption(parent);
  window_.SetTitle(
      ViewTitle(ViewDigit(current_node_key_), parent_caption, tree_.Caption(current_node_key_)));
}

void Navigator::treExplorer_NodeClick(std::string_view key) {
  // No node under the click: nothing to do, and nothing to report.
  if (key.empty()) return;
  TracedVoid("Frm0000.treExplorer_NodeClick", [&] {
    if (IsGroupKey(key)) {
      tree_.SetExpanded(key, !tree_.Expanded(key));
      return;
    }
    if (key == last_node_key_) return;
    NodeSelect(key);
    // A node found deleted has moved the view on, and that move went into the history.
    if (current_node_key_ != key) return;
    history_.StackAdd(current_node_key_);
    SetHistryEnabled();
  });
}

void Navigator::Draw(int view_digit, const DrawRequest& request) {
  const ViewDrawer* drawer = views_.Find(view_digit);
  if (drawer && drawer->draw) {
    drawer->draw(request);
    return;
  }
  MenuSetView(view_digit);
  window_.ShowEmptyView();
}

void Navigator::DrawField(int sort, bool keep_position) {
  Draw(static_cast<int>(ViewKind::Field),
       DrawRequest{current_node_key_, keep_position, sort, window_.KanaChecked()});
}

void Navigator::NodeSelect(std::string_view key) {
  TracedVoid("Frm0000.NodeSelect", [&] {
    const bool keep = KeepPosition(current_node_key_, key, window_.SelectedTabKey());
    const std::string node_key(key);
    // Both captions first: a key with no node changes nothing.
    const std::string caption = tree_.Caption(node_key);
    const std::string parent = tree_.Parent(node_key);
    const std::string parent_caption = parent.empty() ? std::string() : tree_.Caption(parent);
    current_node_key_ = node_key;
    // The tree still shows a record another user has deleted since it was built.
    if (CurrentRecordGone()) {
      ViewDeletedByOtherUser();
      return;
    }
    last_node_key_ = node_key;
    const int digit = ViewDigit(node_key);
    window_.SetTitle(ViewTitle(digit, parent_caption, caption));
    window_.SetGridHighlightFocusOnly(digit == static_cast<int>(ViewKind::TrackResult));
    switch (digit) {
      case 1:
      case 6:
      case 7:
      case 8:
        Draw(digit, DrawRequest{node_key, false});
        break;
      case 2:
      case 4: {
        DrawRequest request{node_key, keep};
        request.keep_tab = switching_view_;
        Draw(digit, request);
        break;
      }
      case 5:
        // A field event always starts in trial order.
        DrawField(0, false);
        break;
      default:
        break;
    }
  });
}

void Navigator::ViewChange(std::string_view prefix) {
  TracedVoid("Frm0000.ViewChange", [&] {
    const std::string key = std::string(prefix) + Mod0000::KeyId(current_node_key_);
    tree_.Select(key);
    struct Switching {
      bool& flag;
      ~Switching() { flag = false; }
    } switching{switching_view_};
    switching_view_ = true;
    treExplorer_NodeClick(key);
  });
}

void Navigator::Redraw_Data(bool keep_position, bool keep_tab) {
  TraceScope trace("Frm0000.Redraw_Data");
  bool gone = false;
  try {
    gone = CurrentRecordGone();
  } catch (...) {
  }
  if (gone) {
    ViewDeletedByOtherUser();
    return;
  }
  // A failing statement is passed over.
  try {
    const int digit = ViewDigit(current_node_key_);
    if (digit == static_cast<int>(ViewKind::Field)) {
      DrawField(FieldSort(window_.SelectedTabKey()), keep_position);
    } else if (digit == 1 || digit == 2 || digit == 4 || digit == 6 || digit == 7 || digit == 8) {
      const ViewDrawer* drawer = views_.Find(digit);
      if (drawer && drawer->draw) {
        DrawRequest request{current_node_key_, keep_position};
        request.keep_tab = keep_tab;
        drawer->draw(request);
      }
    }
  } catch (...) {
  }
  try {
    window_.FocusMainGrid();
  } catch (...) {
  }
}

void Navigator::tabRound_Click() {
  TracedVoid("Frm0000.tabRound_Click", [&] {
    if (!tab_click_enabled_) return;
    if (CurrentRecordGone()) {
      ViewDeletedByOtherUser();
      return;
    }
    const std::string tab = window_.SelectedTabKey();
    window_.ApplyMenuState(TabClickMenuState(tab));
    const int digit = ViewDigit(current_node_key_);
    if (tab != "K9" && digit == static_cast<int>(ViewKind::Field)) {
      DrawField(FieldSort(tab), false);
      return;
    }
    const std::optional<int> routine = TabGridRoutine(digit, tab, current_event_kind_);
    if (!routine) return;
    // The pool tab belongs to the entry view whatever the key says.
    const int owner = tab == "K9" ? static_cast<int>(ViewKind::TrackEntry) : digit;
    const ViewDrawer* drawer = views_.Find(owner);
    if (drawer && drawer->draw_grid) drawer->draw_grid(GridRequest{*routine, false});
  });
}

void Navigator::chkKana_Click() {
  TracedVoid("Frm0000.chkKana_Click", [&] { tabRound_Click(); });
}

void Navigator::treExplorer_MouseDown(MouseButton button, std::string_view key_at_point) {
  TracedVoid("Frm0000.treExplorer_MouseDown", [&] {
    window_.FocusTree();
    if (button != MouseButton::kRight || key_at_point.empty()) return;
    tree_.Select(key_at_point);
    if (Mod0000::KeyHead(key_at_point) != "C") return;
    treExplorer_NodeClick(key_at_point);
    window_.ShowTreePopup();
  });
}

void Navigator::treExplorer_GotFocus() {
  try {
    window_.ApplyMenuState(TreeFocusMenuState());
  } catch (...) {
  }
}

void Navigator::mnuView_Click() {
  TracedVoid("Frm0000.mnuView_Click",
             [&] { window_.ApplyMenuState(ViewMenuDropDownState(ViewDigit(current_node_key_))); });
}

void Navigator::mnuViewBack_Click() {
  TracedVoid("Frm0000.mnuViewBack_Click", [&] {
    // Entries whose node has gone since (a deleted master or event) are passed over.
    if (history_.StepBack([&](const std::string& k) { return tree_.Exists(k); })) {
      tree_.Select(history_.CurrentKey());
      NodeSelect(history_.CurrentKey());
    }
    SetHistryEnabled();
  });
}

void Navigator::mnuViewForward_Click() {
  TracedVoid("Frm0000.mnuViewForward_Click", [&] {
    if (history_.StepForward([&](const std::string& k) { return tree_.Exists(k); })) {
      tree_.Select(history_.CurrentKey());
      NodeSelect(history_.CurrentKey());
    }
    SetHistryEnabled();
  });
}

void Navigator::SetHistryEnabled() {
  TracedVoid("Frm0000.SetHistryEnabled", [&] {
    window_.ApplyMenuState(HistoryMenuState(history_.BakEnabled(), history_.FwdEnabled()));
  });
}

void Navigator::mnuViewChange_Click() {
  TracedVoid("Frm0000.mnuViewChange_Click", [&] {
    const std::string_view head = std::string_view(current_node_key_).substr(0, 2);
    if (head == "C2") {
      ViewChange("C4");
    } else if (head == "C4") {
      ViewChange("C2");
    }
  });
}

void Navigator::mnuViewSortShigi_Click() {
  TracedVoid("Frm0000.mnuViewSortShigi_Click", [&] {
    if (CurrentRecordGone()) return ViewDeletedByOtherUser();
    DrawField(0, false);
  });
}

void Navigator::mnuViewSortKiroku_Click() {
  TracedVoid("Frm0000.mnuViewSortKiroku_Click", [&] {
    if (CurrentRecordGone()) return ViewDeletedByOtherUser();
    DrawField(1, false);
  });
}

void Navigator::mnuViewRedraw_Click() {
  TracedVoid("Frm0000.mnuViewRedraw_Click", [&] {
    // The connection still reads the file it opened: drawn again, it would show what the file
    // now at the name does not hold.
    if (&db_ == &CompetitionDb && !CompetitionDbMark.StillAt(CompetitionDbPath)) {
      MsgBox(Mod0070::MeetMovedText(CompetitionDbPath), MsgButtons::kOk, MsgIcon::kExclamation);
      return;
    }
    // The masters and events another user may have added, renamed or deleted since the tree
    // was built; the selected node stays selected.
    const std::vector<std::string> after = NodesAfter(current_node_key_);
    Redraw_Tree_Cmpt();
    Redraw_Tree_Shmk();
    Redraw_Tree_GameRec();
    // The record is read first: a branch whose read failed (a journal refused beside the meet)
    // was emptied without the record being gone, and the failed read has told the operator.
    if (!current_node_key_.empty() && (CurrentRecordGone() || !tree_.Exists(current_node_key_))) {
      MsgBox(Mod0130::RefusalText(ViewDigit(current_node_key_), Mod0130::kLockDeleted),
             MsgButtons::kOk, MsgIcon::kExclamation);
      LeaveView(after);
      return;
    }
    // The operator goes on where they were: the same round tab, record and column.
    window_.MarkPlace();
    Redraw_Data(true, true);
    window_.ReturnToPlace();
  });
}

void Navigator::MenuSet00() {
  TracedVoid("Frm0000.MenuSet00", [&] { window_.ApplyMenuState(explorer::MenuSet00()); });
}

void Navigator::MenuSet01() {
  TracedVoid("Frm0000.MenuSet01",
             [&] { window_.ApplyMenuState(explorer::MenuSet01(db_, SchemaVersion)); });
}

void Navigator::MenuSetGround() {
  TracedVoid("Frm0000.MenuSetGround", [&] { window_.ApplyMenuState(explorer::MenuSetGround()); });
}

void Navigator::MenuSetView(int view_digit) {
  TracedVoid("Frm0000.MenuSet" + std::to_string(view_digit), [&] {
    window_.ApplyMenuState(explorer::MenuSetView(view_digit, window_.SelectedTabKey()));
  });
}

}  // namespace ryvale::explorer
