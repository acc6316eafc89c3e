#include "editing/edit_menus.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace ryvale::editing {
namespace {

std::map<std::string, std::optional<bool>> AsMap(const MenuStates& s) {
  std::map<std::string, std::optional<bool>> m;
  for (const auto& [item, state] : s) m[std::string(item)] = state;
  return m;
}

struct ViewCase {
  const char* kind;
  std::optional<bool> del_row, mst_add, mst_edit, del_mst, del_event;
};

class GridEditMenuByView : public ::testing::TestWithParam<ViewCase> {};

TEST_P(GridEditMenuByView, SetsTheFiveCommandItems) {
  const ViewCase& c = GetParam();
  auto m = AsMap(EditMenuOpenState(c.kind, false));
  EXPECT_EQ(m.at("mnuEditDelRow"), c.del_row) << c.kind;
  EXPECT_EQ(m.at("mnuEditMstAdd"), c.mst_add) << c.kind;
  EXPECT_EQ(m.at("mnuEditMstEdit"), c.mst_edit) << c.kind;
  EXPECT_EQ(m.at("mnuEditDelMst"), c.del_mst) << c.kind;
  EXPECT_EQ(m.at("mnuEditDelEvent"), c.del_event) << c.kind;
  EXPECT_EQ(m.at("mnuEditPaste"), false);
}

constexpr std::optional<bool> On = true, Off = false, Keep = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Views, GridEditMenuByView,
    ::testing::Values(ViewCase{"1", On, Off, Off, On, Off}, ViewCase{"2", Keep, On, On, Off, On},
                      ViewCase{"4", Off, Off, Off, Off, On}, ViewCase{"5", On, On, On, Off, On},
                      ViewCase{"6", Off, On, On, Off, Off}, ViewCase{"7", On, On, On, Off, Off},
                      ViewCase{"8", Off, Off, Off, Off, Off},
                      ViewCase{"", Off, Off, Off, Off, Off}));

TEST(GridPopupMenu, PasteFollowsTheClipboardAndRepeatsOnlyBuiltCommands) {
  EXPECT_EQ(AsMap(PopupMenuOpenState(true)).at("mnuPup1Paste"), true);
  EXPECT_EQ(AsMap(PopupMenuOpenState(false)).at("mnuPup1Paste"), false);
  EXPECT_EQ(AsMap(EditMenuOpenState("1", true)).at("mnuEditPaste"), true);
  for (const char* item : {"mnuPup1Cut", "mnuPup1Copy", "mnuPup1Paste"}) {
    EXPECT_TRUE(EditCommandBuilt(PopupRepeats(item))) << item;
  }
  for (const char* item : {"mnuPup1DelCpt", "mnuPup1MstAdd", "mnuPup1MstEdit"}) {
    EXPECT_FALSE(PopupRepeats(item).empty()) << item;
    EXPECT_FALSE(EditCommandBuilt(PopupRepeats(item))) << item;
  }
  EXPECT_TRUE(PopupRepeats("mnuPup1RCall").empty());
}

}  // namespace
}  // namespace ryvale::editing
