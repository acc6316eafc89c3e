// Field and combined-events write-in sheets: the sheet kind chosen from the event, its columns
// and write-in cells, and the condensing figures of its captions.

#include <gtest/gtest.h>

#include "output/output_fixture.h"

namespace ryvale::test {
namespace {

class FieldSheetsTest : public OutputTest {
 protected:
  int32_t Event(const std::string& division, const std::string& name, int timeDisplay, bool wind) {
    OutEvent e;
    e.kind = 2;
    e.division = division;
    e.name = name;
    e.time_display = timeDisplay;
    e.wind = wind;
    e.heats0 = e.lanes0 = 0;
    return AddEvent(e);
  }
};

TEST_F(FieldSheetsTest, SheetKinds) {
  struct Case {
    const char* division;
    const char* name;
    int time_display;
    int columns;
    const char* caption;  // a caption only that kind has
  } cases[] = {
      {"中学女子", "Ａ四種競技", 2, 10, "80mH(風)[得点]"},
      {"中学男子", "B4種", 2, 10, "ジャベリックボール投[得点]"},   // "B" is tested before "4"
      {"一般男子", "４種競技", 2, 12, "110mH"},
      {"一般女子", "四種競技", 2, 12, "100mH"},
      {"一般女子", "七種競技", 2, 14, "800m"},
      {"高校男子", "八種競技", 2, 15, "1500m"},
      {"一般男子", "十種競技", 2, 17, "棒高跳"},
      {"", "10種競技", 2, 17, "円盤投"},
      {"一般男子", "走高跳", 0, 17, "最高記録"},
      {"一般男子", "走幅跳", 0, 16, "3回ベスト"},
  };
  for (const Case& c : cases) {
    int32_t ev = Event(c.division, c.name, c.time_display, false);
    AddFieldRow(ev, 1, "選手");
    Frm9460::Params p;
    const std::string out = Frm9460::Writer(db_, p).OutEntry4ForTesting(ev, 0);
    ASSERT_TRUE(WellFormed("<r xmlns:w=\"w\">" + out + "</r>")) << c.name;
    const size_t grid = out.find("<w:tblStyle w:val=\"T04\"/>");
    const std::string tableGrid = out.substr(grid, out.find("</w:tblGrid>", grid) - grid);
    EXPECT_EQ(Count(tableGrid, "<w:gridCol "), c.columns) << c.name;
    EXPECT_NE(out.find(c.caption), std::string::npos) << c.name;
  }
}

TEST_F(FieldSheetsTest, HorizontalSheetWithWindAndCaptionFigures) {
  int32_t ev = Event("一般男子", "走幅跳", 0, true);
  AddFieldRow(ev, 1, "選手");
  Frm9460::Params p;
  Frm9460::Writer w(db_, p);
  const std::string out = w.OutEntry4ForTesting(ev, 0);
  // トップ8試順: 11 bytes at 11 pt in 612 twips, less the room of its two script changes (88):
  // (592 - 88) / 1210 -> 41.
  EXPECT_NE(out.find("<w:rPr><w:w w:val=\"41\"/></w:rPr><w:t>トップ8試順</w:t>"), std::string::npos);
  // Eight "m" cells, each with the wind line: 16 bytes at 5 pt in 612 twips -> 74 in the seven
  // trial columns; the best-mark column (900) holds it unscaled.
  EXPECT_EQ(Count(out, "<w:pStyle w:val=\"P05_09\"/></w:pPr><w:r><w:t>m</w:t>"), 8);
  EXPECT_EQ(Count(out, "<w:rPr><w:w w:val=\"74\"/></w:rPr><w:t>＋・－        ｍ</w:t>"), 7);
  EXPECT_EQ(Count(out, "<w:r><w:t>＋・－        ｍ</w:t>"), 1);
  EXPECT_DOUBLE_EQ(w.msngPageFill, 37 + 15 + 3);
  int32_t b = Event("中学男子", "Ｂ２種", 2, false);
  AddFieldRow(b, 1, "選手");
  const std::string sheet = Frm9460::Writer(db_, p).OutEntry4ForTesting(b, 0);
  // ジャベリックボール投[得点]: 26 bytes in 2205 twips -> 76; the write-in pattern fits.
  EXPECT_NE(sheet.find("<w:rPr><w:w w:val=\"76\"/></w:rPr><w:t>ジャベリックボール投[得点]</w:t>"),
            std::string::npos);
  EXPECT_NE(sheet.find("<w:t xml:space=\"preserve\">   m  (    m)[    ]</w:t>"), std::string::npos);
}

TEST_F(FieldSheetsTest, PageBreaksRepeatTheCaptions) {
  int32_t ev = Event("一般男子", "砲丸投", 0, false);
  for (int i = 1; i <= 60; ++i) AddFieldRow(ev, i, "選手" + std::to_string(i));
  Frm9460::Params p;
  Frm9460::Writer w(db_, p);
  // 650 + 37 + 120 > 775: the heading opens a new page at 37; the row that finds more than 790
  // (the 52nd) turns the page, the caption row repeated.
  const std::string out = w.OutEntry4ForTesting(ev, 650);
  ASSERT_TRUE(WellFormed("<r xmlns:w=\"w\">" + out + "</r>"));
  EXPECT_NE(out.find("<w:pStyle w:val=\"P01\"/></w:pPr><w:r><w:br w:type=\"page\"/></w:r>"),
            std::string::npos);
  EXPECT_EQ(Count(out, "<w:t>3回ベスト</w:t>"), 2);
  EXPECT_EQ(Count(out, "<w:tblStyle w:val=\"T04\"/>"), 2);
  EXPECT_LT(out.find("選手５１"), out.find("<w:spacing w:line=\"20\""));
  EXPECT_LT(out.find("<w:spacing w:line=\"20\""), out.find("選手５２"));
  EXPECT_DOUBLE_EQ(w.msngPageFill, 31 + 8 * 15 + 3);
}

}  // namespace
}  // namespace ryvale::test
