#include "editing/grid_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ryvale::editing {
namespace {

using Strings = std::vector<std::string>;

// What a column must show whole, read from its metadata rows as the views lay them out.
TEST(UsualWidestTexts, FollowTheFormatTheTypeAndTheField) {
  const struct {
    const char *type, *bytes, *format, *field;
    Strings texts;
  } cases[] = {
      {"N", "6", "#0m00", "記録", {"88m88"}},                            // field mark
      {"N", "3", "+0\\.0;-0\\.0;0\\.0", "風", {"+8.8", "-8.8", "8.8"}},  // wind
      {"N", "6", "###0", "記録", {"8888"}},                              // points
      {"N", "2", "#組", "組", {"8組"}},
      {"N", "4", "0\\.0", "気温", {"88.8"}},
      // Times: two digits of minutes, or of seconds without minutes; a road time's one hour.
      {"N", "6", "0\\:00\\.00", "記録", {"88:88.88"}},
      {"N", "7", "0\\:00\\.000", "記録詳細", {"88:88.888"}},
      {"N", "6", "0\\.00", "記録", {"88.88"}},
      {"N", "6", "0\\:00\\:00", "記録", {"8:88:88"}},
      {"N", "6", "", "ナンバー", {"8888"}},  // a bib: four digits
      {"N", "2", "", "着順", {"88"}},
      {"N", "1", "", "走順", {"8"}},
      {"S", "30", "", "競技者名カナ", {"タカハシ　イチロウ"}},
      {"S", "20", "", "所属カナ", {"ケンリツチュウオウコウ"}},
      {"S", "30", "", "チーム名カナ", {"ケンリツチュウオウコウ"}},
      {"S", "30", "", "競技者名", {"長谷川　翔太"}},
      {"X", "20", "", "所属", {"県立中央高校"}},
      {"S", "12", "", "都道府県", {"神奈川県"}},
      {"S", "20", "", "チーム名", {}},
      {"X", "", "", "", {}},
  };
  GridModel g;
  g.SetCols(1);
  g.SetRows(GridMetaRow::Count + 1);
  g.SetFixedRows(GridMetaRow::Count);
  for (const auto& c : cases) {
    g.SetColumnMeta(0, c.field, c.type, c.bytes, c.format, "見出し");
    EXPECT_EQ(UsualWidestTexts(g, 0), c.texts) << c.field << " " << c.format;
  }
  // The overall ranking names no fields: its captions say what it shows.
  g.SetColumnMeta(0, "", "X", "", "", "府県");
  EXPECT_EQ(UsualWidestTexts(g, 0), Strings{"神奈川県"});
  // A grid without the metadata rows has nothing to say.
  GridModel plain;
  plain.SetCols(1);
  plain.SetRows(3);
  EXPECT_EQ(UsualWidestTexts(plain, 0), Strings{});
}

// A value longer than its column's pattern, a time past the hour in the minutes form, is shown
// whole: its shape is named beside the pattern's, and so is a changed row's alone. A text column
// keeps its usual width.
TEST(UsualWidestTexts, NameTheShapesOfLongerValues) {
  GridModel g;
  g.SetCols(2);
  g.SetRows(GridMetaRow::Count + 3);
  g.SetFixedRows(GridMetaRow::Count);
  g.SetColumnMeta(0, "記録", "N", "7", "0\\:00\\.00", "記録");
  g.SetColumnMeta(1, "競技者名", "X", "20", "", "競技者名");
  const int first = GridMetaRow::Count;
  g.SetTextMatrix(first, 0, "14:05.23");
  g.SetTextMatrix(first + 1, 0, "1:02:30.05");
  g.SetTextMatrix(first + 2, 0, "1:25:03.12");
  g.SetTextMatrix(first, 1, "勅使河原　翔太郎之助");
  EXPECT_EQ(UsualWidestTexts(g, 0), (Strings{"88:88.88", "8:88:88.88"}));
  EXPECT_EQ(LongerValues(g, 0, first, first), Strings{});
  EXPECT_EQ(LongerValues(g, 0, first + 2, first + 2), Strings{"8:88:88.88"});
  EXPECT_EQ(UsualWidestTexts(g, 1), Strings{"長谷川　翔太"});
  EXPECT_EQ(LongerValues(g, 1, first, first), Strings{});
}

}  // namespace
}  // namespace ryvale::editing
