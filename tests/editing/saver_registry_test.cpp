#include "editing/saver_registry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace ryvale::editing {
namespace {

struct RouteCase {
  int grid;
  const char* view_kind;
  const char* tab;
  int event_kind;
  const char* saver;  // "" for none
  bool takes_undo;
};

class GridSaverRoutes : public ::testing::TestWithParam<RouteCase> {};

TEST_P(GridSaverRoutes, PicksTheSaverOfTheViewOnScreen) {
  const RouteCase& c = GetParam();
  const auto route = RouteSave(c.grid, c.view_kind, c.tab, c.event_kind);
  if (std::string(c.saver).empty()) {
    EXPECT_FALSE(route.has_value()) << route->name;
    return;
  }
  ASSERT_TRUE(route.has_value());
  EXPECT_EQ(route->name, c.saver);
  EXPECT_EQ(route->takes_undo_mode, c.takes_undo);
}

INSTANTIATE_TEST_SUITE_P(
    Dispatch, GridSaverRoutes,
    ::testing::Values(RouteCase{0, "1", "", 0, "Frm0000.Update_Competitor", false},
                      RouteCase{0, "2", "K9", 0, "Frm0000.Update_Entry3", true},
                      RouteCase{0, "2", "K9", 1, "Frm0000.Update_Entry4", false},
                      RouteCase{0, "2", "K0", 0, "Frm0000.Update_Entry0", true},
                      RouteCase{0, "2", "K2", 1, "Frm0000.Update_Entry1", false},
                      RouteCase{0, "4", "K1", 0, "Frm0000.Update_TRec0", true},
                      RouteCase{0, "4", "S1", 1, "Frm0000.Update_TRec1", false},
                      RouteCase{0, "5", "F0", 2, "Frm0000.Update_Field", true},
                      RouteCase{0, "6", "", 0, "Frm0000.Update_TimeTable", false},
                      RouteCase{0, "7", "", 0, "Frm0000.Update_GameRec", false},
                      RouteCase{0, "8", "", 0, "Frm0000.Update_Condition", false},
                      RouteCase{1, "2", "K9", 1, "Frm0000.Update_Entry2", true},
                      RouteCase{1, "4", "K0", 0, "Frm0000.Update_TRecW", false},
                      // nothing is written
                      RouteCase{0, "3", "", 0, "", false}, RouteCase{0, "", "", 0, "", false},
                      RouteCase{0, "2", "K0", 2, "", false}, RouteCase{0, "4", "K0", 2, "", false},
                      RouteCase{1, "1", "", 0, "", false}, RouteCase{1, "5", "", 2, "", false},
                      RouteCase{2, "2", "K0", 0, "", false}));

TEST(GridSaverRegistry, OnlyRoutedSaversCanRegister) {
  SaverRegistry r;
  EXPECT_THROW(
      r.Register("Frm0000.Update_Nothing", [](GridEditor&, const SaveBlock&) { return true; }),
      std::invalid_argument);
  r.Register("Frm0000.Update_Field", [](GridEditor&, const SaveBlock&) { return true; });
  EXPECT_NE(r.Find("Frm0000.Update_Field"), nullptr);
  r.Unregister("Frm0000.Update_Field");
  EXPECT_EQ(r.Find("Frm0000.Update_Field"), nullptr);
}

}  // namespace
}  // namespace ryvale::editing
