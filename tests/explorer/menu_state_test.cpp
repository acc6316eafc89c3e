#include "explorer/menu_state.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "explorer/main_menu_table.h"

namespace ryvale::explorer {
namespace {

using P = StateProperty;
using T = StateTarget;

bool On(const MenuState& s, T t, const std::string& name, P p) {
  std::optional<bool> v = s.Value(t, name, p);
  EXPECT_TRUE(v.has_value()) << name << " is not written";
  return v.value_or(false);
}
bool ItemOn(const MenuState& s, const std::string& name, P p = P::kEnabled) {
  return On(s, T::kMenuItem, name, p);
}
bool ButtonOn(const MenuState& s, const std::string& key, P p = P::kEnabled) {
  return On(s, T::kButton, key, p);
}

std::vector<MenuState> AllStates() {
  std::vector<MenuState> all = {MenuSet00(),
                                MenuSet01("2010/01/01", ""),
                                MenuSetGround(),
                                TabClickMenuState("K9"),
                                TreeFocusMenuState(),
                                ViewMenuDropDownState(2),
                                HistoryMenuState(true, false)};
  for (int digit : {1, 2, 4, 5, 6, 7, 8}) all.push_back(MenuSetView(digit, "K9"));
  return all;
}

TEST(MenuState, EveryNameIsAnItemButtonOrControlOfTheWindow) {
  const std::set<std::string> controls = {"treExplorer", "tabRound",   "fraGrid0",
                                          "lblTitle",    "vsgChecker", "chkKana"};
  for (const MenuState& s : AllStates()) {
    for (const StateWrite& w : s.writes) {
      switch (w.target) {
        case T::kMenuItem:
          EXPECT_NE(FindMenuEntry(w.name), nullptr) << w.name;
          break;
        case T::kButton:
          EXPECT_NE(FindToolButton(w.name), nullptr) << w.name;
          EXPECT_NE(w.property, P::kVisible) << w.name;
          break;
        case T::kControl:
          EXPECT_TRUE(controls.count(w.name)) << w.name;
          EXPECT_EQ(w.property, P::kVisible) << w.name;
          break;
      }
      if (w.property == P::kPressed) {
        EXPECT_TRUE(w.name == "エントリ" || w.name == "記録入力") << w.name;
      }
    }
  }
}

TEST(MenuState, NoCompetitionLeavesOnlyTheFileSettingsAndHelpCommands) {
  const MenuState s = MenuSet00();
  for (const char* menu : {"mnuEdit", "mnuInsert", "mnuSpecial", "mnuDenko", "mnuTool", "mnuHantei",
                           "mnuShinsei", "mnuViewRedraw", "mnuViewSort"}) {
    EXPECT_FALSE(ItemOn(s, menu, P::kVisible)) << menu;
  }
  for (const char* item :
       {"mnuViewCpt", "mnuViewBack", "mnuViewForward", "mnuSettingProperties",
        "mnuSettingOrderCmpt", "mnuSettingOrderEvent", "mnuSettingOrderGameRec",
        "mnuSettingPrpCmpt", "mnuSettingCmptName", "mnuSettingPrpEvent", "mnuSettingPrpGameRec"}) {
    EXPECT_FALSE(ItemOn(s, item)) << item;
  }
  for (const ToolButtonEntry& b : MainToolbarEntries()) {
    if (b.key.empty()) continue;
    const std::string key(b.key);
    const bool offered = key == "新規作成" || key == "開く";
    EXPECT_EQ(s.Value(T::kButton, key, P::kEnabled), offered ? std::nullopt : std::optional(false))
        << key;
  }
  // What stays offered is never written.
  for (const char* item : {"mnuFile", "mnuFileOpen", "mnuViewToolbar", "mnuViewStatusBar",
                           "mnuViewExplBar", "mnuSettingOptions", "mnuSettingPageSetup",
                           "mnuSettingEnter", "mnuSettingComplete", "mnuHelp", "mnuHelpAbout"}) {
    for (P p : {P::kVisible, P::kEnabled}) {
      EXPECT_FALSE(s.Value(T::kMenuItem, item, p).has_value()) << item;
    }
  }
  EXPECT_TRUE(On(s, T::kControl, "treExplorer", P::kVisible));
  EXPECT_FALSE(On(s, T::kControl, "tabRound", P::kVisible));
  EXPECT_FALSE(On(s, T::kControl, "vsgChecker", P::kVisible));
  EXPECT_TRUE(s.clear_title);
  EXPECT_TRUE(s.empty_main_grid);
}

TEST(MenuState, CompetitionStateGatesByPropertyAndSchema) {
  const struct {
    const char* schema;
    const char* uncertified;
    bool photo_finish, application_form, federation_data;
  } cases[] = {
      {"2010/01/01", "", true, true, true},
      {"2010/01/01", "1", true, false, false},
      {"2009/01/01", "1", true, false, false},
      {"2008/01/01", "0", true, true, true},
      {"2010/01/01", "01", true, true, true},
      {"2010/01/01", " 1", true, true, true},
      // Later than the newest known schema: the data export ignores the property.
      {"2010/01/02", "1", true, false, true},
      {"2007/01/02", "", true, true, false},
      {"2006/01/26", "", false, true, false},
      {"2006/01/26", "1", false, false, false},
      {"2005/04/01", "", false, true, false},
  };
  const char* gated[] = {"mnuHanteiOnline",     "mnuHanteiTime",        "mnuHanteiJokyo",
                         "mnuSpecialBest3",     "mnuSpecialHanteiFile", "mnuSpecialImportData",
                         "mnuSpecialExportSTL", "mnuSpecialMark5",      "mnuSpecialImportMark5",
                         "mnuSpecialAutoPG"};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.schema) + " / " + c.uncertified);
    const MenuState s = MenuSet01(c.schema, c.uncertified);
    for (const char* item : gated) EXPECT_EQ(ItemOn(s, item), c.photo_finish) << item;
    EXPECT_EQ(ItemOn(s, "mnuShinseiHeader"), c.application_form);
    EXPECT_EQ(ItemOn(s, "mnuShinseiData"), c.federation_data);
    // The same in every case.
    EXPECT_TRUE(ItemOn(s, "mnuShinsei", P::kVisible));
    EXPECT_FALSE(s.Value(T::kMenuItem, "mnuShinseiDataChk", P::kEnabled).has_value());
    EXPECT_TRUE(ItemOn(s, "mnuDenko", P::kVisible));
    EXPECT_FALSE(ItemOn(s, "mnuHanteiChecked0"));
    EXPECT_TRUE(ItemOn(s, "mnuSettingOrderGameRec"));
    EXPECT_FALSE(ItemOn(s, "mnuViewBack"));
    EXPECT_TRUE(ButtonOn(s, "チェック"));
    EXPECT_FALSE(ButtonOn(s, "一括処理"));
    EXPECT_FALSE(ButtonOn(s, "エントリ", P::kPressed));
    EXPECT_FALSE(On(s, T::kControl, "chkKana", P::kVisible));
    EXPECT_TRUE(s.clear_title);
  }
}

// The commands each view offers, from the point of view of an operator: what is enabled (or
// shown) in it. Items of the list not named for a view are off there.
TEST(MenuState, EachViewOffersItsOwnCommands) {
  const std::vector<std::pair<std::string, P>> items = {
      {"mnuEditDelRow", P::kEnabled},        {"mnuEditDelMst", P::kVisible},
      {"mnuEditDelEvent", P::kVisible},      {"mnuEditDelGameRec", P::kVisible},
      {"mnuViewSort", P::kEnabled},          {"mnuSettingPrpCmpt", P::kEnabled},
      {"mnuSettingCmptName", P::kEnabled},   {"mnuSettingPrpEvent", P::kEnabled},
      {"mnuSettingPrpGameRec", P::kEnabled}, {"mnuToolPrint", P::kEnabled},
      {"mnuToolBanhen", P::kEnabled},        {"mnuToolRankField", P::kEnabled},
      {"mnuToolShoshu", P::kEnabled},        {"mnuHanteiChecked1", P::kEnabled},
      {"mnuPup1DelCpt", P::kVisible},        {"mnuPup1MstAdd", P::kVisible},
      {"mnuPup1Kirokusho", P::kVisible},     {"mnuPup1Kirokusho4", P::kVisible},
      {"mnuPup1Kirokuzumi", P::kVisible},    {"mnuPup1Entryzumi", P::kVisible},
      {"mnuPup1RCall", P::kVisible},         {"mnuPup1Ent", P::kVisible},
      {"mnuPup2PrpCpt", P::kVisible},        {"mnuPup2PrpEvnt", P::kVisible},
      {"mnuPup2PrpGameRec", P::kVisible},    {"mnuPup2Bar0", P::kVisible},
      {"mnuPup2DelEntM", P::kVisible},
  };
  const std::vector<std::string> buttons = {"印刷",     "自動番編", "削除",    "設定",
                                            "エントリ", "記録入力", "一括処理"};
  const struct {
    int digit;
    const char* tab;
    bool tabs;
    std::set<std::string> on;
  } cases[] = {
      {1,
       "",
       false,
       {"mnuEditDelRow", "mnuEditDelMst", "mnuSettingPrpCmpt", "mnuPup1DelCpt", "mnuPup2PrpCpt",
        "mnuPup2Bar0", "削除", "設定"}},
      {2, "K0", true, {"mnuEditDelEvent",   "mnuSettingPrpEvent",
                       "mnuToolPrint",      "mnuToolBanhen",
                       "mnuHanteiChecked1", "mnuPup1MstAdd",
                       "mnuPup1Kirokusho",  "mnuPup1Kirokusho4",
                       "mnuPup1Entryzumi",  "mnuPup1RCall",
                       "mnuPup2PrpEvnt",    "mnuPup2Bar0",
                       "mnuPup2DelEntM",    "印刷",
                       "自動番編",          "設定",
                       "エントリ",          "記録入力",
                       "一括処理",          "pressed エントリ"}},
      {2,
       "K9",
       true,
       {"mnuEditDelRow",
        "mnuEditDelEvent",
        "mnuSettingPrpEvent",
        "mnuToolBanhen",
        "mnuHanteiChecked1",
        "mnuPup1MstAdd",
        "mnuPup1Kirokusho",
        "mnuPup1Kirokusho4",
        "mnuPup1Entryzumi",
        "mnuPup1RCall",
        "mnuPup2PrpEvnt",
        "mnuPup2Bar0",
        "mnuPup2DelEntM",
        "自動番編",
        "削除",
        "設定",
        "エントリ",
        "記録入力",
        "一括処理",
        "pressed エントリ"}},
      {4,
       "K9",
       true,
       {"mnuEditDelEvent", "mnuSettingPrpEvent", "mnuToolPrint", "mnuToolBanhen",
        "mnuHanteiChecked1", "mnuPup1Kirokusho", "mnuPup1Kirokusho4", "mnuPup1Kirokuzumi",
        "mnuPup2PrpEvnt", "mnuPup2Bar0", "mnuPup2DelEntM", "印刷", "自動番編", "設定", "エントリ",
        "記録入力", "一括処理", "pressed 記録入力"}},
      {5,
       "F1",
       true,
       {"mnuEditDelRow", "mnuEditDelEvent", "mnuViewSort", "mnuSettingPrpEvent", "mnuToolPrint",
        "mnuToolRankField", "mnuHanteiChecked1", "mnuPup1DelCpt", "mnuPup1MstAdd",
        "mnuPup1Kirokusho", "mnuPup1Kirokuzumi", "mnuPup2PrpEvnt", "mnuPup2Bar0", "mnuPup2DelEntM",
        "印刷", "削除", "設定", "一括処理"}},
      {6, "", false, {"mnuToolShoshu", "mnuHanteiChecked1", "mnuPup1Ent", "設定"}},
      {7,
       "",
       false,
       {"mnuEditDelGameRec", "mnuSettingPrpGameRec", "mnuToolShoshu", "mnuHanteiChecked1",
        "mnuPup1DelCpt", "mnuPup2PrpGameRec", "mnuPup2Bar0", "削除", "設定"}},
      {8, "", false, {"mnuHanteiChecked1", "mnuPup1DelCpt", "削除"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("view " + std::to_string(c.digit) + " tab " + c.tab);
    const MenuState s = MenuSetView(c.digit, c.tab);
    EXPECT_EQ(On(s, T::kControl, "tabRound", P::kVisible), c.tabs);
    for (const auto& [name, p] : items) EXPECT_EQ(ItemOn(s, name, p), c.on.count(name) > 0) << name;
    for (const std::string& key : buttons) {
      EXPECT_EQ(ButtonOn(s, key), c.on.count(key) > 0) << key;
    }
    for (const char* key : {"エントリ", "記録入力"}) {
      EXPECT_EQ(ButtonOn(s, key, P::kPressed), c.on.count(std::string("pressed ") + key) > 0)
          << key;
    }
    // Shown in every view.
    for (const char* menu : {"mnuEdit", "mnuInsert", "mnuSetting", "mnuTool"}) {
      EXPECT_TRUE(ItemOn(s, menu, P::kVisible)) << menu;
    }
    EXPECT_TRUE(ButtonOn(s, "最新情報"));
  }
}

TEST(MenuState, ViewsWriteTheSameItemsInTheSameOrderAndLeaveOthersAlone) {
  auto names = [](const MenuState& s) {
    std::vector<std::string> n;
    for (const StateWrite& w : s.writes) n.push_back(w.name);
    return n;
  };
  const std::vector<std::string> first = names(MenuSetView(1, ""));
  EXPECT_EQ(first.front(), "tabRound");
  for (int digit : {2, 4, 5, 6, 7, 8}) EXPECT_EQ(names(MenuSetView(digit, "K0")), first);
  for (const char* untouched : {"戻る", "進む", "切り取り", "コピー", "貼り付け", "元に戻す",
                                "チェック", "mnuPup1Cut", "mnuPup2AddCpt", "mnuViewBack"}) {
    EXPECT_EQ(std::count(first.begin(), first.end(), untouched), 0) << untouched;
  }
  // Only the entry view reads the tab.
  for (int digit : {1, 4, 5, 6, 7, 8}) {
    EXPECT_EQ(MenuSetView(digit, "K9").writes, MenuSetView(digit, "K0").writes) << digit;
  }
  for (int digit : {0, 3, 9}) EXPECT_TRUE(MenuSetView(digit, "").writes.empty()) << digit;
}

TEST(MenuState, TheLastWriteToAnItemCounts) {
  MenuState s = MenuSet01("2010/01/01", "1");
  EXPECT_EQ(s.Value(T::kMenuItem, "mnuShinseiData", P::kEnabled), false);
  s.Append(HistoryMenuState(true, false));
  EXPECT_EQ(s.Value(T::kMenuItem, "mnuViewBack", P::kEnabled), true);
  EXPECT_EQ(s.Value(T::kButton, "進む", P::kEnabled), false);
}

}  // namespace
}  // namespace ryvale::explorer
