#include "explorer/navigation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "explorer/explorer_fixture.h"
#include "support/hot_journal.h"
#include "support/scripted_prompter.h"

namespace ryvale::explorer {
namespace {

// The window as the navigation sees it: records what it is told and keeps the menu state.
class RecordingWindow : public NavigationPort {
 public:
  void SetTitle(const std::string& text) override { title = text; }
  void SetGridHighlightFocusOnly(bool focus_only) override { highlight_focus_only = focus_only; }
  std::string SelectedTabKey() const override { return tab; }
  bool KanaChecked() const override { return kana; }
  void ApplyMenuState(const MenuState& state) override {
    for (const StateWrite& w : state.writes) items[{w.target, w.name, w.property}] = w.value;
  }
  void ShowEmptyView() override { ++empty_views; }
  void FocusMainGrid() override { ++grid_focus; }
  void FocusTree() override { ++tree_focus; }
  void ShowTreePopup() override { ++popups; }
  void UndoStackClear() override { ++undo_clears; }
  void ResetGridArea() override { ++grid_resets; }

  // The value last written; a test asking for an item nothing wrote fails.
  bool Item(const char* name, StateProperty p = StateProperty::kEnabled) const {
    return Get(StateTarget::kMenuItem, name, p);
  }
  bool Button(const char* key, StateProperty p = StateProperty::kEnabled) const {
    return Get(StateTarget::kButton, key, p);
  }
  bool Get(StateTarget t, const char* name, StateProperty p) const {
    auto it = items.find({t, name, p});
    if (it != items.end()) return it->second;
    ADD_FAILURE() << "never written: " << name;
    return false;
  }

  std::string title;
  bool highlight_focus_only = false;
  std::string tab;
  bool kana = true;
  std::map<std::tuple<StateTarget, std::string, StateProperty>, bool> items;
  int empty_views = 0, grid_focus = 0, tree_focus = 0, popups = 0, undo_clears = 0, grid_resets = 0;
};

// One call of a registered draw routine.
struct Drawn {
  int digit;
  DrawRequest request;
  std::optional<GridRequest> grid;  // set for a tab's grid routine
  bool operator==(const Drawn&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Drawn& d) {
  os << "view " << d.digit << " " << d.request.node_key << " keep=" << d.request.keep_position
     << " sort=" << d.request.sort << " kana=" << d.request.kana
     << " keep_tab=" << d.request.keep_tab;
  if (d.grid) os << " grid " << d.grid->routine << " keep=" << d.grid->keep_position;
  return os;
}

class Navigation : public test::ExplorerCompetition {
 protected:
  void SetUp() override {
    ExplorerCompetition::SetUp();
    nav_.Redraw_Tree();
    nav_.ResetForOpenedFile();
    for (int digit : {1, 2, 4, 5, 6, 7, 8}) Register(digit);
  }
  void Register(int digit) {
    ViewDrawer d;
    d.draw = [this, digit](const DrawRequest& r) { drawn_.push_back({digit, r, std::nullopt}); };
    if (digit == 2 || digit == 4) {
      d.draw_grid = [this, digit](const GridRequest& g) {
        drawn_.push_back({digit, DrawRequest{nav_.CurrentNodeKey()}, g});
      };
    }
    nav_.views().Register(digit, d);
  }
  // Clicks and returns what was drawn by it.
  std::vector<Drawn> Click(const char* key) {
    drawn_.clear();
    nav_.treExplorer_NodeClick(key);
    return drawn_;
  }
  static Drawn View(int digit, const char* key, bool keep = false, int sort = 0, bool kana = true) {
    return {digit, DrawRequest{key, keep, sort, kana}, std::nullopt};
  }

  MemoryTree tree_;
  RecordingWindow window_;
  Navigator nav_{tree_, window_, db_};
  std::vector<Drawn> drawn_;
};

TEST_F(Navigation, AClickDrawsTheViewOnceAndEntersTheHistoryOnce) {
  EXPECT_EQ(Click("C2000015"), (std::vector<Drawn>{View(2, "C2000015")}));
  EXPECT_EQ(nav_.CurrentNodeKey(), "C2000015");
  EXPECT_EQ(window_.title, "トラックエントリー : 男子 100m");
  EXPECT_EQ(Click("C2000015"), std::vector<Drawn>{});
  EXPECT_EQ(Click("C4000015"), (std::vector<Drawn>{View(4, "C4000015")}));
  EXPECT_EQ(Click("C4000015"), std::vector<Drawn>{});
  // Two entries, not four.
  nav_.mnuViewBack_Click();
  EXPECT_EQ(nav_.CurrentNodeKey(), "C2000015");
  EXPECT_FALSE(window_.Item("mnuViewBack"));
  EXPECT_TRUE(window_.Item("mnuViewForward"));
}

TEST_F(Navigation, AGroupNodeOnlyOpensAndCloses) {
  Click("C1000008");
  EXPECT_EQ(Click("R2"), std::vector<Drawn>{});
  EXPECT_TRUE(tree_.Expanded("R2"));
  Click("R2");
  EXPECT_FALSE(tree_.Expanded("R2"));
  EXPECT_EQ(nav_.CurrentNodeKey(), "C1000008");
  EXPECT_FALSE(nav_.ViewHistory().BakEnabled());
  // No node under the click.
  EXPECT_EQ(Click(""), std::vector<Drawn>{});
}

TEST_F(Navigation, EachViewKindIsDrawnWithItsTitleAndHighlight) {
  window_.tab = "F1";  // a field event still starts in trial order
  window_.kana = false;
  const struct {
    const char* key;
    Drawn drawn;
    const char* title;
    bool focus_only;
  } cases[] = {
      {"C1000008", View(1, "C1000008"), "競技者マスタ : 一般", false},
      {"C2000021", View(2, "C2000021"), "トラックエントリー : 女子 4x100mR", false},
      {"C4000040", View(4, "C4000040"), "トラック記録 : 女子 100mH[ 0.838m ]", true},
      {"C5000030", View(5, "C5000030", false, 0, false), "フィールド･混成 : 男子 砲丸投[7.260kg]",
       false},
      {"C6000002", View(6, "C6000002"), "タイムテーブル : トラック(バック)", false},
      {"C7000002", View(7, "C7000002"), "大会記録マスタ : 大会記録", false},
      {"C8000000", View(8, "C8000000"), "グラウンドコンディション", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Click(c.key), std::vector<Drawn>{c.drawn});
    EXPECT_EQ(window_.title, c.title);
    EXPECT_EQ(window_.highlight_focus_only, c.focus_only);
  }
}

TEST_F(Navigation, TheTitleFollowsARenameOfTheNodeOnScreen) {
  Click("C1000003");
  ASSERT_EQ(window_.title, "競技者マスタ : 高校");
  // Another node's rename leaves the title alone.
  nav_.SetNodeCaption("C1000008", "社会人");
  EXPECT_EQ(window_.title, "競技者マスタ : 高校");
  nav_.SetNodeCaption("C1000003", "大学");
  EXPECT_EQ(window_.title, "競技者マスタ : 大学");
  EXPECT_EQ(tree_.Caption("C1000003"), "大学");

  // A branch rebuilt from the file after a rename titles the view again.
  struct Case {
    const char* key;
    const char* sql;
    void (Navigator::*rebuild)();
    const char* title;
  };
  const Case cases[] = {
      {"C1000008", "UPDATE [マスタ_競技者M名称] SET [マスタ名称] = '実業団' WHERE [ID] = 8",
       &Navigator::Redraw_Tree_Cmpt, "競技者マスタ : 実業団"},
      {"C2000015", "UPDATE [マスタ_実施競技] SET [種目名] = '200m' WHERE [ID] = 15",
       &Navigator::Redraw_Tree_Shmk, "トラックエントリー : 男子 200m"},
      {"C7000002", "UPDATE [マスタ_大会記録ヘッダ] SET [マスタ名称] = '県記録' WHERE [ID] = 2",
       &Navigator::Redraw_Tree_GameRec, "大会記録マスタ : 県記録"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    tree_.Select(c.key);  // as the mouse selects it
    Click(c.key);
    db_.Execute(c.sql);
    (nav_.*c.rebuild)();
    EXPECT_EQ(window_.title, c.title);
    // The node of the view on screen stays selected.
    EXPECT_EQ(tree_.SelectedKey(), c.key);
  }
  // A view whose node is gone keeps its title.
  db_.Execute("DELETE FROM [マスタ_大会記録ヘッダ] WHERE [ID] = 2");
  nav_.Redraw_Tree_GameRec();
  EXPECT_EQ(window_.title, "大会記録マスタ : 県記録");
}

TEST(NavigationKeep, OnlyBetweenEntriesAndResultsOfOneEventAtARoundTab) {
  const struct {
    const char *previous, *tab, *next;
    bool keep;
  } cases[] = {
      {"C2000015", "K1", "C4000015", true},
      {"C4000015", "K0", "C2000015", true},
      {"C2000015", "K2", "C2000015", true},
      {"C2000015", "K9", "C4000015", false},  // the entry pool
      {"C4000015", "S0", "C2000015", false},  // an overall ranking
      {"C2000015", "K1", "C4000021", false},  // another event
      {"C5000030", "F0", "C5000030", false},
      {"C1000015", "K1", "C2000015", false},  // from the competitor masters
      {"", "K0", "C2000015", false},
      {"C2000015", "", "C4000015", false},
      {"C21234567", "K0", "C41234567", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeepPosition(c.previous, c.next, c.tab), c.keep)
        << c.previous << " " << c.tab << " " << c.next;
  }
}

TEST_F(Navigation, SwitchingViewsOfOneEventKeepsTheGridPosition) {
  Click("C2000015");
  window_.tab = "K1";
  EXPECT_EQ(Click("C4000015"), (std::vector<Drawn>{View(4, "C4000015", true)}));
  window_.tab = "S1";
  EXPECT_EQ(Click("C2000015"), (std::vector<Drawn>{View(2, "C2000015", false)}));
  window_.tab = "K0";
  EXPECT_EQ(Click("C4000021"), (std::vector<Drawn>{View(4, "C4000021", false)}));
}

TEST_F(Navigation, ATabClickDrawsTheGridOfTheTab) {
  const struct {
    const char* key;
    const char* tab;
    int16_t event_kind;
    std::vector<Drawn> drawn;
  } cases[] = {
      {"C2000015", "K0", 0, {{2, DrawRequest{"C2000015"}, GridRequest{0, false}}}},
      {"C2000021", "K1", 1, {{2, DrawRequest{"C2000021"}, GridRequest{1, false}}}},
      {"C2000015", "K9", 0, {{2, DrawRequest{"C2000015"}, GridRequest{2, false}}}},
      {"C2000021", "K9", 1, {{2, DrawRequest{"C2000021"}, GridRequest{3, false}}}},
      {"C2000015", "K9", 2, {}},
      {"C4000015", "S0", 0, {{4, DrawRequest{"C4000015"}, GridRequest{0, false}}}},
      {"C4000021", "K2", 1, {{4, DrawRequest{"C4000021"}, GridRequest{1, false}}}},
      {"C5000030", "F1", 2, {View(5, "C5000030", false, 1, true)}},
      {"C5000030", "F0", 0, {View(5, "C5000030", false, 0, true)}},
      {"C1000008", "K0", 0, {}},
      {"C6000001", "K0", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.tab);
    Click(c.key);
    nav_.SetCurrentEventKind(c.event_kind);
    window_.tab = c.tab;
    drawn_.clear();
    nav_.tabRound_Click();
    EXPECT_EQ(drawn_, c.drawn);
    const bool pool = std::string(c.tab) == "K9";
    EXPECT_EQ(window_.Button("印刷"), !pool);
    EXPECT_EQ(window_.Item("mnuToolPrint"), !pool);
    EXPECT_EQ(window_.Button("削除"), pool);
    EXPECT_EQ(window_.Item("mnuEditDelRow"), pool);
    EXPECT_EQ(window_.Item("mnuEditCopy"), false);
    EXPECT_EQ(window_.Button("貼り付け"), false);
  }
}

TEST_F(Navigation, TabClicksFromCodeDrawNothingWhileDisabled) {
  Click("C2000015");
  window_.tab = "K9";
  window_.items.clear();
  nav_.SetTabClickEnabled(false);
  drawn_.clear();
  nav_.tabRound_Click();
  EXPECT_TRUE(drawn_.empty());
  EXPECT_TRUE(window_.items.empty());
}

TEST_F(Navigation, TheKanaBoxRedrawsTheFieldInTheOrderOfItsTab) {
  Click("C5000030");
  window_.tab = "F1";
  window_.kana = false;
  drawn_.clear();
  nav_.chkKana_Click();
  EXPECT_EQ(drawn_, (std::vector<Drawn>{View(5, "C5000030", false, 1, false)}));
}

TEST_F(Navigation, RefreshRedrawsTheCurrentViewAndIgnoresItsErrors) {
  Click("C5000031");
  window_.tab = "F1";
  drawn_.clear();
  nav_.mnuViewRedraw_Click();
  EXPECT_EQ(drawn_, (std::vector<Drawn>{View(5, "C5000031", true, 1, true)}));
  EXPECT_EQ(window_.grid_focus, 1);

  Click("C7000002");
  nav_.views().Register(7, {[](const DrawRequest&) { throw std::runtime_error("broken"); }, {}});
  nav_.Redraw_Data(false);
  EXPECT_EQ(window_.grid_focus, 2);  // reached all the same, and no error box
}

// Another user's additions, renames and deletions reach the tree with the refresh; the node on
// screen stays selected and its view is drawn again where it was.
TEST_F(Navigation, RefreshShowsTheMastersAndEventsAnotherUserChanged) {
  tree_.SetExpanded("R7", true);
  tree_.Select("C2000015");
  Click("C2000015");
  Database other(path_);
  other.Execute(
      "INSERT INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [表示順]) VALUES (5, '県記録', 2)");
  other.Execute(
      "INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (9, '中学', 3)");
  other.Execute("UPDATE [マスタ_実施競技] SET [種目名] = '200m' WHERE [ID] = 15");
  other.Execute("DELETE FROM [マスタ_実施競技] WHERE [ID] = 21");
  drawn_.clear();
  nav_.mnuViewRedraw_Click();
  EXPECT_TRUE(tree_.Exists("C7000005"));
  EXPECT_EQ(tree_.Caption("C7000005"), "県記録");
  EXPECT_TRUE(tree_.Exists("C1000009"));
  EXPECT_FALSE(tree_.Exists("C2000021"));
  EXPECT_TRUE(tree_.Expanded("R7"));
  EXPECT_EQ(tree_.SelectedKey(), "C2000015");
  EXPECT_EQ(window_.title, "トラックエントリー : 男子 200m");
  // On the round tab it was on.
  Drawn again = View(2, "C2000015", true);
  again.request.keep_tab = true;
  EXPECT_EQ(drawn_, std::vector<Drawn>{again});
}

// A journal put beside the meet that the open would refuse stops the refresh's reads, each with
// the error box naming it; the master on screen is not taken for one another user deleted: the
// view stays, and once the journal is gone the refresh draws it again.
TEST_F(Navigation, ARefreshStoppedByAJournalBesideTheMeetTellsNoDeletion) {
  namespace fs = std::filesystem;
  tree_.Select("C1000008");
  Click("C1000008");
  const auto bytes = [](const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const fs::path other = path_.parent_path() / "other.qrl";
  fs::copy_file(path_, other);
  Database(other).Execute("UPDATE [マスタ_競技者M名称] SET [マスタ名称] = '別' WHERE [ID] = 8");
  const fs::path journal = path_.string() + "-journal";
  std::ofstream(journal, std::ios::binary) << test::JournalTurning(bytes(path_), bytes(other));
  const int resets = window_.grid_resets;
  {
    test::ScriptedPrompter prompter;
    prompter.ExpectErrorBoxes();
    nav_.mnuViewRedraw_Click();
    for (const auto& m : prompter.messages) ADD_FAILURE() << "told: " << m.text;
    EXPECT_FALSE(prompter.error_boxes.empty());
    for (const std::string& box : prompter.error_boxes) {
      EXPECT_NE(box.find("「meet.qrl-journal」"), std::string::npos) << box;
    }
  }
  EXPECT_EQ(nav_.CurrentNodeKey(), "C1000008");
  EXPECT_EQ(window_.grid_resets, resets) << "the view was left";
  fs::remove(journal);
  drawn_.clear();
  nav_.mnuViewRedraw_Click();
  EXPECT_TRUE(tree_.Exists("C1000008"));
  Drawn again = View(1, "C1000008", true);
  again.request.keep_tab = true;
  EXPECT_EQ(drawn_, std::vector<Drawn>{again});
}

TEST_F(Navigation, TheSwitchBetweenEntriesAndResultsEntersTheHistory) {
  // The other view opens on the round shown.
  const auto on_the_round = [&](int digit, const char* key) {
    Drawn d = View(digit, key);
    d.request.keep_tab = true;
    return std::vector<Drawn>{d};
  };
  Click("C2000021");
  drawn_.clear();
  nav_.mnuViewChange_Click();
  EXPECT_EQ(drawn_, on_the_round(4, "C4000021"));
  EXPECT_EQ(tree_.SelectedKey(), "C4000021");
  EXPECT_EQ(window_.title, "トラック記録 : 女子 4x100mR");
  drawn_.clear();
  nav_.mnuViewChange_Click();
  EXPECT_EQ(drawn_, on_the_round(2, "C2000021"));
  nav_.mnuViewBack_Click();
  EXPECT_EQ(nav_.CurrentNodeKey(), "C4000021");
  // Nothing to switch from elsewhere.
  Click("C5000030");
  drawn_.clear();
  nav_.mnuViewChange_Click();
  EXPECT_TRUE(drawn_.empty());
}

TEST_F(Navigation, BackAndForwardDrawThroughNodeSelection) {
  Click("C2000015");
  Click("C2000021");
  Click("C2000040");
  drawn_.clear();
  nav_.mnuViewBack_Click();
  EXPECT_EQ(drawn_, (std::vector<Drawn>{View(2, "C2000021")}));
  EXPECT_EQ(tree_.SelectedKey(), "C2000021");
  EXPECT_EQ(window_.title, "トラックエントリー : 女子 4x100mR");
  EXPECT_TRUE(window_.Button("戻る"));
  EXPECT_TRUE(window_.Button("進む"));
  nav_.mnuViewBack_Click();
  EXPECT_FALSE(window_.Button("戻る"));
  EXPECT_FALSE(window_.Item("mnuViewBack"));
  nav_.mnuViewForward_Click();
  EXPECT_EQ(nav_.CurrentNodeKey(), "C2000021");
  // The node back has just shown is the one on screen: clicking it does nothing.
  EXPECT_EQ(Click("C2000021"), std::vector<Drawn>{});
  Click("C5000030");
  EXPECT_FALSE(window_.Button("進む"));
  EXPECT_FALSE(window_.Item("mnuViewForward"));
  EXPECT_TRUE(window_.Button("戻る"));
}

TEST_F(Navigation, BackAndForwardPassOverDeletedNodes) {
  Click("C1000008");
  Click("C2000015");
  Click("C5000030");
  Click("C7000002");
  tree_.Remove("C5000030");
  tree_.Remove("C2000015");
  drawn_.clear();
  nav_.mnuViewBack_Click();
  EXPECT_EQ(drawn_, (std::vector<Drawn>{View(1, "C1000008")}));
  EXPECT_FALSE(window_.Button("戻る"));
  nav_.mnuViewForward_Click();
  EXPECT_EQ(nav_.CurrentNodeKey(), "C7000002");
  EXPECT_FALSE(window_.Button("進む"));

  // Nothing left to go back to: the view stays, back is disabled.
  tree_.Remove("C1000008");
  drawn_.clear();
  nav_.mnuViewBack_Click();
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(nav_.CurrentNodeKey(), "C7000002");
  EXPECT_FALSE(window_.Button("戻る"));
}

TEST_F(Navigation, AfterAFullRebuildTheLastNodeIsDrawnAgain) {
  Click("C2000015");
  nav_.Redraw_Tree();  // as after an import
  EXPECT_EQ(window_.undo_clears, 2);
  EXPECT_EQ(window_.grid_resets, 2);
  EXPECT_EQ(nav_.CurrentNodeKey(), "C2000015");
  EXPECT_EQ(Click("C2000015"), (std::vector<Drawn>{View(2, "C2000015")}));
  EXPECT_EQ(Click("C2000015"), std::vector<Drawn>{});

  // The same for a command that wants the view drawn again through a click.
  nav_.ForceRedrawOnNextClick();
  EXPECT_EQ(Click("C2000015"), (std::vector<Drawn>{View(2, "C2000015")}));
}

// After an import the tree is built anew: the view on screen is drawn again under its node and
// title with the branches open as they were; a view whose event went meanwhile loses its title.
TEST_F(Navigation, RebuildingTheTreeKeepsTheViewOnScreen) {
  tree_.SetExpanded("R2", true);
  tree_.Select("C2000015");
  Click("C2000015");
  const std::string title = window_.title;
  drawn_.clear();
  nav_.Redraw_Tree_KeepView();
  EXPECT_EQ(drawn_, (std::vector<Drawn>{View(2, "C2000015")}));
  EXPECT_EQ(tree_.SelectedKey(), "C2000015");
  EXPECT_TRUE(tree_.Expanded("R2"));
  EXPECT_FALSE(tree_.Expanded("R4"));
  EXPECT_EQ(window_.title, title);
  EXPECT_EQ(Click("C2000015"), std::vector<Drawn>{}) << "drawn already";

  db_.Execute("DELETE FROM [マスタ_実施競技] WHERE [ID] = 15");
  drawn_.clear();
  nav_.Redraw_Tree_KeepView();
  EXPECT_EQ(drawn_, std::vector<Drawn>{});
  EXPECT_EQ(window_.title, "");
  EXPECT_EQ(window_.grid_resets, 3);
}

TEST_F(Navigation, OpeningACompetitionForgetsTheViewAndTheHistory) {
  Click("C2000015");
  Click("C4000015");
  nav_.ResetForOpenedFile();
  EXPECT_EQ(nav_.CurrentNodeKey(), "");
  EXPECT_EQ(nav_.LastNodeKey(), "");
  EXPECT_FALSE(nav_.ViewHistory().BakEnabled());
  EXPECT_EQ(Click("C4000015"), (std::vector<Drawn>{View(4, "C4000015")}));
  EXPECT_FALSE(nav_.ViewHistory().BakEnabled());
}

TEST_F(Navigation, AViewNobodyDrawsYetLeavesTheAreaEmpty) {
  nav_.views().Unregister(6);
  EXPECT_EQ(Click("C6000001"), std::vector<Drawn>{});
  EXPECT_EQ(window_.empty_views, 1);
  EXPECT_EQ(window_.title, "タイムテーブル : トラック(ホーム)");
  // Its commands are those of the view.
  EXPECT_EQ(window_.Item("mnuToolShoshu"), true);
  EXPECT_EQ(window_.Button("印刷"), false);
  EXPECT_TRUE(nav_.ViewHistory().BakEnabled() == false);
  Click("C1000008");
  EXPECT_TRUE(nav_.ViewHistory().BakEnabled());
}

TEST_F(Navigation, TheRightButtonSelectsDrawsAndOpensThePopup) {
  nav_.treExplorer_MouseDown(MouseButton::kRight, "C5000030");
  EXPECT_EQ(drawn_, (std::vector<Drawn>{View(5, "C5000030")}));
  EXPECT_EQ(tree_.SelectedKey(), "C5000030");
  EXPECT_EQ(window_.popups, 1);

  drawn_.clear();
  nav_.treExplorer_MouseDown(MouseButton::kRight, "R4");
  EXPECT_EQ(tree_.SelectedKey(), "R4");
  EXPECT_FALSE(tree_.Expanded("R4"));
  nav_.treExplorer_MouseDown(MouseButton::kRight, "");
  nav_.treExplorer_MouseDown(MouseButton::kLeft, "C1000008");
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(window_.popups, 1);
  EXPECT_EQ(window_.tree_focus, 4);
}

TEST_F(Navigation, TheViewMenuOffersTheSwitchAndTheRefreshByView) {
  const struct {
    const char* key;
    bool change, redraw;
  } cases[] = {
      {"C1000008", false, true},  {"C2000015", true, true},   {"C4000015", true, true},
      {"C5000030", false, true},  {"C6000003", false, false}, {"C7000002", false, false},
      {"C8000000", false, false},
  };
  nav_.mnuView_Click();
  EXPECT_EQ(window_.Item("mnuViewChange"), false);
  EXPECT_EQ(window_.Item("mnuViewRedraw"), false);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Click(c.key);
    nav_.mnuView_Click();
    EXPECT_EQ(window_.Item("mnuViewChange"), c.change);
    EXPECT_EQ(window_.Item("mnuViewRedraw"), c.redraw);
  }
}

TEST_F(Navigation, TheTreeTakingTheFocusDisablesCutCopyAndPaste) {
  window_.items.clear();
  nav_.treExplorer_GotFocus();
  for (const char* item : {"mnuEditCut", "mnuEditCopy", "mnuEditPaste"}) {
    EXPECT_EQ(window_.Item(item), false) << item;
  }
  for (const char* button : {"切り取り", "コピー", "貼り付け"}) {
    EXPECT_EQ(window_.Button(button), false) << button;
  }
  EXPECT_EQ(window_.items.size(), 6u);
}

TEST_F(Navigation, TheCompetitionStateReadsTheUncertifiedProperty) {
  nav_.MenuSet01();
  EXPECT_EQ(window_.Item("mnuShinseiHeader"), true);
  db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)",
              "非公認競技会", "1");
  nav_.MenuSet01();
  EXPECT_EQ(window_.Item("mnuShinseiHeader"), false);
  EXPECT_EQ(window_.Item("mnuShinseiData"), false);
  UseSchema("2010/01/02");
  nav_.MenuSet01();
  EXPECT_EQ(window_.Item("mnuShinseiHeader"), false);
  EXPECT_EQ(window_.Item("mnuShinseiData"), true);
}

TEST_F(Navigation, TheTreeRebuildFollowsTheSchemaOfTheOpenFile) {
  UseSchema("2007/01/02");
  nav_.Redraw_Tree();
  EXPECT_EQ(tree_.TopLevel(), (std::vector<std::string>{"R1", "R2", "R4", "R5"}));
  // A dialog of the meet records rebuilding its branch in such a file changes nothing.
  nav_.Redraw_Tree_GameRec();
  EXPECT_FALSE(tree_.Exists("R7"));
}

TEST_F(Navigation, ALookupOfAMissingNodeGoesToTheErrorHandler) {
  prompter_.ExpectErrorBoxes();
  Click("C2000015");
  tree_.Remove("C4000015");
  drawn_.clear();
  nav_.ViewChange("C4");
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(nav_.CurrentNodeKey(), "C2000015");
  ASSERT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_NE(prompter_.error_boxes[0].find("35601"), std::string::npos);
}

}  // namespace
}  // namespace ryvale::explorer
