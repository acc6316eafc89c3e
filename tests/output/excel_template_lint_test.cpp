// The Excel templates the build writes beside the executable hold every sheet, name, marker and
// cell the writers and the read-back use, where they use them.

#include <gtest/gtest.h>

#include "office/xlsx/number_format.h"
#include "office/xlsx/workbook.h"
#include "output/excel/excel_templates.h"
#include "output/excel/field_input.h"
#include "output/excel/field_sheets.h"
#include "output/excel/order_sheets.h"
#include "support/build_paths.h"

namespace ryvale::excel {
namespace {

namespace fs = std::filesystem;
using xlsx::Range;
using xlsx::Sheet;
using xlsx::Workbook;

Workbook Book(const char* file) { return Workbook::Open(fs::path(RYVALE_BUILD_DIR) / file); }

TEST(ExcelTemplateLint, EveryNeededSheetNameAndMarkerIsThere) {
  for (const SheetNeeds& n : TemplateNeeds()) {
    Workbook wb = Book(n.book.c_str());
    EXPECT_EQ(MissingFrom(wb, n), "") << n.book << " " << n.sheet;
  }
}

TEST(ExcelTemplateLint, ResultListSheets) {
  Workbook wb = Book(kTemplateBook);
  for (const char* name : {"一覧表", "一覧表8列"}) {
    const Sheet& s = wb.SheetNamed(name);
    for (const std::string& n : NeedsOf(kTemplateBook, name).names) {
      const Range r = s.NamedRange(n);
      // The head: rows 1 to 7, from column C on (columns A and B are deleted at the end).
      EXPECT_LE(r.row2, 7) << name << " " << n;
      EXPECT_GE(r.col1, 3) << name << " " << n;
    }
    EXPECT_FALSE(s.Value(8, 1).empty()) << name;
    EXPECT_FALSE(s.Value(8, 2).empty()) << name;
    EXPECT_EQ(s.LastRow(), 8) << name << ": the list starts at row 9";
  }
  for (const auto& [name, last, relay_rows] :
       {std::tuple{"書式", 31, 4}, std::tuple{"書式8列", 38, 5}}) {
    const Sheet& s = wb.SheetNamed(name);
    const Range single = s.NamedRange("個人種目");
    const Range relay = s.NamedRange("リレー種目");
    EXPECT_EQ(single, (Range{1, 1, 2, last})) << name;
    EXPECT_EQ(relay.Rows(), relay_rows) << name;
    EXPECT_EQ(relay.col1, 1) << name;
    EXPECT_EQ(relay.col2, last) << name;
    for (const Range& r : {single, relay}) {
      for (int row = r.row1; row <= r.row2; ++row) {
        EXPECT_EQ(wb.LeftBorder(s.Style(row, 3)), "thin") << name << " row " << row;
      }
    }
  }
}

TEST(ExcelTemplateLint, RecordAndWindSheets) {
  Workbook wb = Book(kTemplateBook);
  for (int kind = 1; kind <= 5; ++kind) {
    const std::string name = "記録用紙" + std::to_string(kind);
    const Sheet& s = wb.SheetNamed(name);
    for (const std::string& n : NeedsOf(kTemplateBook, name).names) {
      EXPECT_LE(s.NamedRange(n).row2, 8) << name << " " << n;
    }
    // Slots 1 and 25 (and 26 and 50 of the two-block kinds) land on bordered cells of rows 9
    // and 33, and nothing stands below row 33.
    for (int order : kind <= 3 ? std::vector<int>{1, 25} : std::vector<int>{1, 25, 26, 50}) {
      const Frm3060::SlotPlace p = Frm3060::RecordSlot(kind, order);
      EXPECT_TRUE(p.row == 9 || p.row == 33) << name << " " << order;
      for (int col : {p.order, p.bib, p.name, p.grade, p.team}) {
        EXPECT_EQ(wb.LeftBorder(s.Style(p.row, col)), "thin") << name << " " << order << " " << col;
      }
    }
    int last_row = 0;
    for (const Range& m : s.Merges()) last_row = std::max(last_row, m.row2);
    EXPECT_LE(std::max(last_row, s.LastRow()), 33) << name;
  }
  const Sheet& w = wb.SheetNamed("風力用紙");
  for (const std::string& n : NeedsOf(kTemplateBook, "風力用紙").names) {
    // Left of column N, so every column deletion keeps them.
    EXPECT_LT(w.NamedRange(n).col2, 14) << n;
  }
  for (int order : {1, 25, 26, 51, 76, 101, 126, 150}) {
    const Frm3060::SlotPlace p = Frm3060::WindSlot(order);
    EXPECT_EQ(wb.LeftBorder(w.Style(p.row, p.order)), "thin") << order;
    EXPECT_EQ(wb.LeftBorder(w.Style(p.row, p.bib)), "thin") << order;
  }
  EXPECT_EQ(w.LastColumn(), 42);  // AP
}

TEST(ExcelTemplateLint, OrderSheet) {
  Workbook wb = Book(kTemplateBook);
  const Sheet& s = wb.SheetNamed("オーダー用紙");
  EXPECT_LE(s.LastRow(), Frm3100::kPageRows);
  for (int index = 0; index < 4; ++index) {
    const Frm3100::FormPlace f = Frm3100::FormAt(index);
    // The signature line of the fourth remark, and the member rows.
    EXPECT_EQ(wb.BottomBorder(s.Style(f.base + 16, f.bib)), "thin") << index;
    EXPECT_EQ(wb.BottomBorder(s.Style(f.base + 16, f.name)), "thin") << index;
    for (int n = 1; n <= 8; ++n) {
      for (int col : {f.bib, f.name, f.grade}) {
        EXPECT_EQ(wb.LeftBorder(s.Style(f.base + 4 + n, col)), "thin") << index << " " << n;
      }
    }
    EXPECT_EQ(s.Value(f.base + 6, f.heat), "レーン") << index;
  }
}

TEST(ExcelTemplateLint, TimeTableAndTrackWindMarkers) {
  Workbook wb = Book(kTemplateBook);
  const Sheet& t = wb.SheetNamed("タイムテーブル1");
  auto row_of = [&](const Sheet& s, const char* marker) {
    const std::vector<xlsx::CellRef> found = s.Find(marker, false);
    EXPECT_EQ(found.size(), 1u) << marker;
    return found.empty() ? 0 : found[0].row;
  };
  const int track = row_of(t, "<トラック>"), d1 = row_of(t, "<D1>");
  const int field = row_of(t, "<フィールド>"), d2 = row_of(t, "<D2>");
  row_of(t, "<日付>");
  EXPECT_LT(track, d1);
  EXPECT_LT(d1, field);
  EXPECT_LE(field, d2);
  auto row_has = [](const Sheet& s, int row, const char* marker) {
    for (const xlsx::CellRef& c : s.Find(marker, false)) {
      if (c.row == row) return true;
    }
    return false;
  };
  for (const char* m : {"<順序番号>", "<部門>", "<種目>", "<規格>", "<ラウンド>", "<組数>",
                        "<進出条件>", "<開始時刻>", "<招集時刻>"}) {
    EXPECT_TRUE(row_has(t, d1, m)) << m;
  }
  for (const char* m :
       {"<順序番号>", "<部門>", "<種目>", "<規格>", "<ラウンド>", "<開始時刻>", "<招集時刻>"}) {
    EXPECT_TRUE(row_has(t, d2, m)) << m;
  }
  // A field row fills neither heats nor qualification: its pattern has no such marker to show.
  EXPECT_FALSE(row_has(t, d2, "<組数>"));
  EXPECT_FALSE(row_has(t, d2, "<進出条件>"));

  const Sheet& w = wb.SheetNamed("トラック風速");
  const int detail = row_of(w, "<D1>");
  for (const char* m : {"<部門>", "<種目>", "<規格>", "<ラウンド>", "<組>", "<開始時刻>"}) {
    EXPECT_TRUE(row_has(w, detail, m)) << m;
  }
  EXPECT_LT(row_of(w, "<競技会名>"), detail);
}

TEST(ExcelTemplateLint, FieldInputWorkbooks) {
  {
    Workbook wb = Book(kFieldInputHorizontal);
    const Sheet& s = wb.sheet(wb.ActiveSheet());
    EXPECT_EQ(s.NamedRange("試技順"), (Range{5, 4, 44, 4}));
    for (int k = 1; k <= 6; ++k) {
      const Range mark = s.NamedRange("記録" + std::to_string(k));
      const Range wind = s.NamedRange("風" + std::to_string(k));
      EXPECT_EQ(mark.col1, 7 + 2 * k) << k;  // the read-back's fixed columns
      EXPECT_EQ(wind.col1, 8 + 2 * k) << k;
      // A typed number shows what the read-back takes from it: 7 is 7.00, 3 is +3.0.
      const std::string mark_format = wb.NumberFormat(s.Style(5, mark.col1));
      const std::string wind_format = wb.NumberFormat(s.Style(44, wind.col1));
      EXPECT_EQ(xlsx::FormatNumber(7, mark_format), "7.00");
      EXPECT_EQ(xlsx::FormatNumber(3, wind_format), "+3.0");
      for (double v : {7.0, 7.5, 7.45, 15.0, 0.5, 86.74}) {
        const std::string shown = xlsx::FormatNumber(v, mark_format);
        EXPECT_EQ(Frm9430::MarkOf({false, 0, shown}), Frm9430::MarkOf({true, v, ""}))
            << v << " shows " << shown;
      }
      for (double v : {3.0, -0.3, 1.2, 0.0, 2.1, -2.0}) {
        const std::string shown = xlsx::FormatNumber(v, wind_format);
        EXPECT_EQ(Frm9430::WindOf({false, 0, shown}), Frm9430::WindOf({true, v, ""}))
            << v << " shows " << shown;
      }
    }
    // The instruction asks for what the cells show.
    EXPECT_NE(s.Value(1, 13).find("メートルで(7m45は7.45)"), std::string::npos) << s.Value(1, 13);
    EXPECT_NE(s.Value(1, 13).find("m/sで(+1.2は1.2"), std::string::npos) << s.Value(1, 13);
    const Range best = s.NamedRange("記録最高");
    EXPECT_GT(best.col1, 20);
    EXPECT_NE(s.CellAt(5, best.col1)->formula.find("\"m\""), std::string::npos);
    EXPECT_EQ(s.NamedRange("順位").Cols(), 1);
    EXPECT_EQ(s.NamedRange("種目名").row1, 1);
  }
  {
    Workbook wb = Book(kFieldInputVertical);
    const Sheet& s = wb.sheet(wb.ActiveSheet());
    EXPECT_EQ(s.NamedRange("試技順"), (Range{5, 4, 44, 4}));
    const Range best = s.NamedRange("最高記録");
    // Heights in metres too; a best of 0 shows "0" (記ﾅｼ).
    const std::string best_format = wb.NumberFormat(s.Style(5, best.col1));
    EXPECT_EQ(xlsx::FormatNumber(1.85, best_format), "1.85");
    EXPECT_EQ(xlsx::FormatNumber(2, best_format), "2.00");
    EXPECT_EQ(xlsx::FormatNumber(0, best_format), "0");
    EXPECT_NE(s.Value(1, 13).find("メートルで(1m85は1.85)"), std::string::npos) << s.Value(1, 13);
    EXPECT_EQ(s.Value(1, 13).find("センチ"), std::string::npos) << s.Value(1, 13);
    const Range heights = s.NamedRange("高さ");
    EXPECT_EQ(xlsx::FormatNumber(1.85, wb.NumberFormat(s.Style(4, heights.col1))), "1.85");
    EXPECT_EQ(heights.row1, 4);
    EXPECT_EQ(s.NamedRange("試技内容").col1, heights.col1);
    EXPECT_EQ(best.col1 - heights.col1, 30);     // thirty heights, then the best
    EXPECT_FALSE(s.FindNamedRange("記録最高"));  // read as the vertical layout
  }
}

// Every cell the record application form writes is empty and is the first cell of its merge (a
// value in another cell of a merge would not show); the event places are rows 27 to 46 of B/D
// and G/I, and the template has nothing below them but its note.
TEST(ExcelTemplateLint, ApplicationFormCells) {
  Workbook wb = Book(kTemplateBook);
  const Sheet& s = wb.SheetNamed("公認申請書");
  std::vector<std::string> cells = {"C5",  "I3",  "H6",  "H7",  "H8", "D18",
                                    "J18", "D20", "D22", "J22", "D24"};
  for (int row = 27; row <= 46; ++row) {
    for (const char* col : {"B", "D", "G", "I"}) cells.push_back(col + std::to_string(row));
  }
  for (const std::string& ref : cells) {
    const xlsx::CellRef c = *xlsx::ParseCell(ref);
    EXPECT_EQ(s.Value(c.row, c.col), "") << ref;
    for (const Range& m : s.Merges()) {
      if (m.Contains(c.row, c.col)) {
        EXPECT_TRUE(m.row1 == c.row && m.col1 == c.col) << ref << " inside a merge";
      }
    }
  }
  // The event cells of one row are not merged into each other.
  for (const Range& m : s.Merges()) {
    if (m.row1 >= 27 && m.row2 <= 46) {
      EXPECT_EQ(m.row1, m.row2);
      EXPECT_FALSE(m.Contains(m.row1, 4) && m.Contains(m.row1, 2));
      EXPECT_FALSE(m.Contains(m.row1, 9) && m.Contains(m.row1, 7));
    }
  }
}

}  // namespace
}  // namespace ryvale::excel
