// The spreadsheet layer: addresses, number formats, references inside formulas, and a workbook
// read, changed and written again (the built template "Excel雛型.xlsx" and small packages made
// here).

#include <gtest/gtest.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "office/docx_package.h"
#include "office/xlsx/cell_ref.h"
#include "office/xlsx/formula_refs.h"
#include "office/xlsx/number_format.h"
#include "office/xlsx/workbook.h"
#include "support/temp_dir.h"
#include "support/xlsx_package.h"
#include "support/build_paths.h"

namespace ryvale::xlsx {
namespace {

namespace fs = std::filesystem;
using test::Package;
using test::TempDir;

fs::path TemplateBook() { return fs::path(RYVALE_BUILD_DIR) / "Excel雛型.xlsx"; }

// The parts of a package as name -> bytes.
std::vector<std::pair<std::string, std::string>> Parts(const std::string& zip_bytes) {
  std::vector<std::pair<std::string, std::string>> out;
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(zip_bytes.data(), zip_bytes.size(), 0, &err);
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
  if (!za) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
    std::string bytes(st.size, '\0');
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    out.emplace_back(st.name, bytes);
  }
  zip_discard(za);
  return out;
}

std::string Part(const std::string& zip_bytes, const std::string& name) {
  for (auto& [n, b] : Parts(zip_bytes)) {
    if (n == name) return b;
  }
  return {};
}


// ---- addresses, formats, formula references -----------------------------------------------------

TEST(XlsxAddress, ColumnsAndRanges) {
  const struct {
    int col;
    const char* name;
  } cols[] = {{1, "A"}, {26, "Z"}, {27, "AA"}, {31, "AE"}, {38, "AL"}, {42, "AP"}, {16384, "XFD"}};
  for (const auto& c : cols) {
    EXPECT_EQ(ColumnName(c.col), c.name);
    EXPECT_EQ(ColumnNumber(c.name), c.col);
  }
  EXPECT_EQ(ColumnName(0), "");
  EXPECT_EQ(ColumnNumber("XFE"), 0);
  EXPECT_EQ(ColumnNumber("A1"), 0);
  EXPECT_EQ(ParseRange("$D$5:$D$44"), (Range{5, 4, 44, 4}));
  EXPECT_EQ(ParseRange("C9:A1"), (Range{1, 1, 9, 3}));
  EXPECT_EQ(ParseRange("N:AK"), (Range{1, 14, kMaxRow, 37}));
  EXPECT_EQ(ParseRange("9:33"), (Range{9, 1, 33, kMaxCol}));
  for (const char* bad : {"", "A0", "A01", "1A", "A1:", "A1048577", "$", "A$"}) {
    EXPECT_FALSE(ParseRange(bad)) << bad;
  }
  EXPECT_EQ(RangeName({5, 4, 44, 4}, true), "$D$5:$D$44");
  EXPECT_EQ(RangeName({1, 1, 1, 1}), "A1");
}

TEST(XlsxNumberFormat, TheTemplatesFormatsAndTheOrdinaryOnes) {
  const struct {
    double value;
    const char* code;
    const char* shown;
  } cases[] = {
      {745, "0\\.00", "7.45"},  // whole centimetres shown as metres
      {5, "0\\.00", "0.05"},
      {12345, "0\\.00", "123.45"},
      {7.2, "0\\.00",
       "0.07"},  // a mark typed in metres shows wrongly; the read-back reads it right
      {15, "+0\\.0;-0\\.0;0\\.0", "+1.5"},
      {-3, "+0\\.0;-0\\.0;0\\.0", "-0.3"},
      {0, "+0\\.0;-0\\.0;0\\.0", "0.0"},
      {21, "+0\\.0;-0\\.0;0\\.0", "+2.1"},
      {185, "0\"m\"00", "1m85"},
      {1234.5, "#,##0.00", "1,234.50"},
      {1234567, "#,##0", "1,234,567"},
      {0.5, "0%", "50%"},
      {3.14159, "0.00", "3.14"},
      {-3.14159, "0.00", "-3.14"},
      {0.5, "#.##", ".5"},
      {7.2, "General", "7.2"},
      {745, "General", "745"},
      {1e12, "General", "1E+12"},
      {12, "[Red]0;[Blue]-0", "12"},
      {-12, "[Red]0;[Blue]-0", "-12"},
      {5, "\"No.\"0", "No.5"},
      {45000, "yyyy/m/d", "45000"},  // dates are not the templates' business
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumber(c.value, c.code), c.shown) << c.value << " " << c.code;
  }
  EXPECT_EQ(FormatTextValue("DNS", "0\\.00"), "DNS");
  EXPECT_EQ(FormatTextValue("DNS", "@"), "DNS");
  EXPECT_EQ(FormatTextValue("x", "0;-0;0;\"[\"@\"]\""), "[x]");
  EXPECT_EQ(BuiltinNumberFormat(49), "@");
  EXPECT_EQ(BuiltinNumberFormat(0), "General");
}

TEST(XlsxFormulaRefs, CopiesInsertsDeletesAndRenames) {
  // A row copied 40 rows down: relative parts move, absolute ones stay, text and names do not.
  EXPECT_EQ(MoveRelativeRefs("IF(COUNT(I5,K5)=0,\"I5\",MAX(I5:K5)+$D$5+D$5+$D5)", 40, 0),
            "IF(COUNT(I45,K45)=0,\"I5\",MAX(I45:K45)+$D$5+D$5+$D45)");
  EXPECT_EQ(MoveRelativeRefs("LOG10(A1)+記録1+TRUE", 1, 1), "LOG10(B2)+記録1+TRUE");
  EXPECT_EQ(MoveRelativeRefs("A1", -1, 0), "#REF!");
  EXPECT_EQ(MoveRelativeRefs("'一覧 表'!B2", 1, 0), "'一覧 表'!B3");

  const struct {
    const char* formula;
    const char* after_insert;  // 5 rows above row 10
    const char* after_delete;  // rows 10 to 14 deleted
  } rows[] = {
      {"A9", "A9", "A9"},
      {"A10", "A15", "#REF!"},
      {"A20", "A25", "A15"},
      {"SUM(A5:A12)", "SUM(A5:A17)", "SUM(A5:A9)"},
      {"SUM(A10:A12)", "SUM(A15:A17)", "SUM(#REF!)"},
      {"SUM(A12:A30)", "SUM(A17:A35)", "SUM(A10:A25)"},
      {"Other!A20", "Other!A20", "Other!A20"},
      {"A:A", "A:A", "A:A"},
  };
  for (const auto& c : rows) {
    EXPECT_EQ(RefsAfterRowInsert(c.formula, "S", true, 10, 5), c.after_insert) << c.formula;
    EXPECT_EQ(RefsAfterRowDelete(c.formula, "S", true, 10, 14), c.after_delete) << c.formula;
  }
  // A name's qualified reference follows; an unqualified one of another sheet does not.
  EXPECT_EQ(RefsAfterRowInsert("'S'!$D$5:$D$44", "s", false, 45, 40), "'S'!$D$5:$D$44");
  EXPECT_EQ(RefsAfterRowInsert("'S'!$D$5:$D$44", "s", false, 20, 40), "'S'!$D$5:$D$84");
  EXPECT_EQ(RefsAfterRowInsert("D30", "S", false, 20, 40), "D30");
  // Columns A and B deleted: the visible columns move to the left.
  EXPECT_EQ(RefsAfterColumnDelete("'一覧表'!$C$1", "一覧表", false, 1, 2), "'一覧表'!$A$1");
  EXPECT_EQ(RefsAfterColumnDelete("'一覧表'!$A$8:$B$20", "一覧表", false, 1, 2), "#REF!");
  EXPECT_EQ(RefsAfterColumnDelete("'一覧表'!$A$1:$AE$2", "一覧表", false, 1, 2),
            "'一覧表'!$A$1:$AC$2");
  EXPECT_EQ(RefsAfterColumnDelete("SUM(N1:AP1)", "W", true, 14, 37), "SUM(N1:R1)");
  // Whole rows, as the print titles name them.
  EXPECT_EQ(RefsAfterSheetRename("'記録用紙2'!$1:$8", "記録用紙2", "一般男子 走幅跳"),
            "'一般男子 走幅跳'!$1:$8");
  EXPECT_EQ(RefsAfterRowInsert("'S'!$1:$8", "S", false, 5, 2), "'S'!$1:$10");
  EXPECT_EQ(RefsAfterColumnDelete("'S'!$1:$8", "S", false, 1, 2), "'S'!$1:$8");
  EXPECT_EQ(RefsAfterSheetDelete("'S'!$1:$8", "S"), "#REF!");
  EXPECT_EQ(MoveRelativeRefs("SUM(1:3)", 2, 0), "SUM(3:5)");
  EXPECT_EQ(MoveRelativeRefs("1+3", 2, 0), "1+3");
  EXPECT_EQ(RefsAfterSheetRename("'一覧表'!$C$1+一覧表!A1+Other!A1", "一覧表", "決勝"),
            "'決勝'!$C$1+'決勝'!A1+Other!A1");
  EXPECT_EQ(RefsAfterSheetDelete("'S'!A1+T!A1", "s"), "#REF!+T!A1");
  ASSERT_TRUE(SingleRef("'Sheet ''1'''!$D$5:$D$44"));
  EXPECT_EQ(*SingleRef("'Sheet ''1'''!$D$5:$D$44")->sheet, "Sheet '1'");
  EXPECT_FALSE(SingleRef("'S'!$A$1,'S'!$B$1"));
  EXPECT_FALSE(SingleRef("#REF!"));
  EXPECT_FALSE(SingleRef("10"));
}

TEST(XlsxEscapes, ControlCharactersAndLiteralEscapesRoundTrip) {
  const std::string texts[] = {
      "a\x01"
      "b",
      "x\ry", "_x0041_", "tab\tand\nline", "\xEF\xBF\xBE"};
  for (const std::string& t : texts) EXPECT_EQ(DecodeEscapes(EncodeEscapes(t)), t) << t;
  EXPECT_EQ(EncodeEscapes("a\x01"), "a_x0001_");
  EXPECT_EQ(EncodeEscapes("\xFF"), "\xEF\xBF\xBD");  // a byte that is no UTF-8
  EXPECT_EQ(DecodeEscapes("_x000D_"), "\r");
}

// ---- the workbook
// ----------------------------------------------------------------------------------

TEST(XlsxWorkbook, TemplateSheetsLocalNamesAndValuesSurviveASave) {
  Workbook wb = Workbook::Open(TemplateBook());
  ASSERT_GE(wb.SheetIndex("一覧表"), 0);
  const int list = wb.SheetIndex("一覧表");
  const int list8 = wb.SheetIndex("一覧表8列");
  // The same name on two sheets: each resolves on its own sheet.
  Workbook::NameTarget a = *wb.FindName(list, "タイトル");
  Workbook::NameTarget b = *wb.FindName(list8, "タイトル");
  EXPECT_EQ(a.sheet, list);
  EXPECT_EQ(b.sheet, list8);
  EXPECT_EQ(a.range, (Range{1, 3, 1, 3}));
  EXPECT_FALSE(wb.FindName(wb.SheetIndex("dummy"), "タイトル"));

  Sheet& s = wb.sheet(list);
  s.SetNamedText("タイトル", "決勝・記録表");
  s.SetTextWithReading(9, 10, "山田 太郎", "ヤマダ タロウ");
  s.SetNumber(9, 11, 7.25);
  s.SetText(10, 3, " 05/03");  // a leading blank stays
  s.SetText(11, 3, "<&\">");
  const std::string bytes = wb.ToBytes();
  Workbook back = Workbook::FromBytes(bytes);
  const Sheet& t = back.sheet(back.SheetIndex("一覧表"));
  EXPECT_EQ(t.Value(1, 3), "決勝・記録表");
  EXPECT_EQ(t.Value(9, 10), "山田 太郎");
  EXPECT_EQ(t.Reading(9, 10), "ヤマダ タロウ");
  EXPECT_EQ(t.Value(9, 11), "7.25");
  EXPECT_EQ(t.Value(10, 3), " 05/03");
  EXPECT_EQ(t.Value(11, 3), "<&\">");
  EXPECT_EQ(back.SheetCount(), wb.SheetCount());
  // The workbook asks for a full calculation on load.
  EXPECT_NE(Part(bytes, "xl/workbook.xml").find("fullCalcOnLoad=\"1\""), std::string::npos);
}

TEST(XlsxWorkbook, CopiedSheetCarriesItsNamesAndPageSetUp) {
  Workbook wb = Workbook::Open(TemplateBook());
  const int list = wb.SheetIndex("一覧表");
  const int copy = wb.CopySheet(list, list);
  EXPECT_EQ(copy, list);
  EXPECT_EQ(wb.sheet(copy).Name(), "一覧表 (2)");
  EXPECT_EQ(wb.SheetIndex("一覧表"), list + 1);
  wb.RenameSheet(copy, "決勝");
  wb.sheet(copy).SetNamedText("タイトル", "copy");
  EXPECT_EQ(wb.sheet(wb.SheetIndex("一覧表")).Value(1, 3), "記録一覧表");  // the original
  const std::string bytes = wb.ToBytes();
  const std::string xml = Part(bytes, "xl/workbook.xml");
  EXPECT_NE(xml.find("<definedName name=\"タイトル\" localSheetId=\"" + std::to_string(copy) +
                     "\">'決勝'!$C$1</definedName>"),
            std::string::npos);
  EXPECT_NE(xml.find("name=\"_xlnm.Print_Titles\" localSheetId=\"" + std::to_string(copy) + "\""),
            std::string::npos);
  Workbook back = Workbook::FromBytes(bytes);
  const int c = back.SheetIndex("決勝");
  EXPECT_EQ(back.sheet(c).Value(1, 3), "copy");
  EXPECT_EQ(back.FindName(c, "競技会名")->sheet, c);
  // The page set-up travelled with the copy: one more sheet printed landscape and fitted to
  // the width of a page.
  auto landscape_sheets = [](const std::string& package) {
    int n = 0;
    for (auto& [name, part] : Parts(package)) {
      n += name.rfind("xl/worksheets/", 0) == 0 &&
           part.find("orientation=\"landscape\"") != std::string::npos &&
           part.find("fitToWidth=\"1\"") != std::string::npos;
    }
    return n;
  };
  EXPECT_EQ(landscape_sheets(bytes), landscape_sheets(Mod6001::ReadFileBytes(TemplateBook())) + 1);
}

TEST(XlsxWorkbook, SheetNamesAreMadeValidAndUnique) {
  const struct {
    const char* wanted;
    const char* valid;
  } cases[] = {
      {"一般男子 砲丸投(7.260kg)", "一般男子 砲丸投(7.260kg)"},
      {"a/b\\c:d*e?f[g]", "a／b＼c：d＊e？f［g］"},
      {"'quoted'", "’quoted’"},
      {"", "Sheet"},
      {"1234567890123456789012345678901234567890", "1234567890123456789012345678901"},
      {"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみ",
       "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほま"},
  };
  for (const auto& c : cases) EXPECT_EQ(Workbook::ValidSheetName(c.wanted), c.valid) << c.wanted;
  Workbook wb = Workbook::Open(TemplateBook());
  EXPECT_EQ(wb.UniqueSheetName("dummy"), "dummy (2)");
  EXPECT_EQ(wb.UniqueSheetName("DUMMY"), "DUMMY (2)");
  EXPECT_EQ(wb.UniqueSheetName("新しい"), "新しい");
  const std::string long_name(31, 'x');
  wb.RenameSheet(wb.SheetIndex("dummy"), long_name);
  EXPECT_EQ(wb.UniqueSheetName(long_name), std::string(27, 'x') + " (2)");
  EXPECT_THROW(wb.RenameSheet(0, "a/b"), XlsxError);
  EXPECT_THROW(wb.RenameSheet(0, "書式"), XlsxError);
}

TEST(XlsxWorkbook, InsertedRowCopiesBringMergesStylesFormulasAndMoveWhatIsBelow) {
  Workbook wb = Workbook::Open(fs::path(RYVALE_BUILD_DIR) / "フィールド入力2.xlsx");
  Sheet& s = wb.sheet(wb.ActiveSheet());
  s.SetText(45, 1, "below");
  s.AddRowBreak(46);
  const int style = s.Style(5, 9);
  s.InsertRowCopies(5, 44, 45, 40);
  EXPECT_EQ(s.Value(85, 1), "below");
  EXPECT_EQ(s.RowBreaks(), std::vector<int>{86});
  EXPECT_EQ(s.Style(45, 9), style);
  EXPECT_EQ(s.Style(84, 9), style);
  EXPECT_EQ(s.CellAt(45, 21)->formula.find("MAX(I45,K45,M45,O45,Q45,S45)") != std::string::npos,
            true);
  EXPECT_NE(s.CellAt(84, 21)->formula.find("I84"), std::string::npos);
  // The name of the block stays on the block; the caller widens it.
  EXPECT_EQ(*s.FindNamedRange("試技順"), (Range{5, 4, 44, 4}));
  wb.SetName("試技順", -1, wb.ActiveSheet(), {5, 4, 84, 4});
  Workbook back = Workbook::FromBytes(wb.ToBytes());
  EXPECT_EQ(*back.sheet(back.ActiveSheet()).FindNamedRange("試技順"), (Range{5, 4, 84, 4}));

  // A block with merges (the record sheet's name cells) repeated over two more pages.
  Workbook book = Workbook::Open(TemplateBook());
  Sheet& r = book.SheetNamed("記録用紙2");
  r.InsertRowCopies(9, 33, 34, 50);
  int merged_names = 0;
  for (const Range& m : r.Merges()) {
    if (m.col1 == 3 && m.col2 == 4 && m.row1 == m.row2 && m.row1 >= 9) ++merged_names;
  }
  EXPECT_EQ(merged_names, 75);
}

TEST(XlsxWorkbook, DeletedColumnsAndRowsTakeNamesMergesAndWidthsAlong) {
  Workbook wb = Workbook::Open(TemplateBook());
  Sheet& s = wb.SheetNamed("一覧表");
  const double width_c = s.ColumnWidth(3);
  s.SetText(9, 1, "{relay}");
  s.SetText(9, 3, "kept");
  s.DeleteColumns(1, 2);
  EXPECT_EQ(s.Value(9, 1), "kept");
  EXPECT_EQ(s.ColumnWidth(1), width_c);
  EXPECT_EQ(*s.FindNamedRange("タイトル"), (Range{1, 1, 1, 1}));
  EXPECT_EQ(*s.FindNamedRange("署名3"), (Range{7, 23, 7, 23}));
  bool title_merge = false;
  for (const Range& m : s.Merges()) title_merge |= m == Range{1, 1, 1, 29};
  EXPECT_TRUE(title_merge);

  Sheet& tt = wb.SheetNamed("タイムテーブル1");
  tt.DeleteRows(3, 6);
  EXPECT_EQ(tt.Value(3, 1), "<フィールド>");
  EXPECT_EQ(tt.Find("<D1>", false).size(), 0u);
  Workbook back = Workbook::FromBytes(wb.ToBytes());
  EXPECT_EQ(back.SheetNamed("タイムテーブル1").Value(5, 1), "<D2><順序番号>");
}

TEST(XlsxWorkbook, DeletingAndMovingSheetsKeepsEveryLocalNameOnItsSheet) {
  Workbook wb = Workbook::Open(TemplateBook());
  const int before = wb.SheetCount();
  wb.DeleteSheet(wb.SheetIndex("一覧表"));
  wb.MoveSheet(wb.SheetIndex("dummy"), 0);
  EXPECT_EQ(wb.SheetCount(), before - 1);
  Workbook back = Workbook::FromBytes(wb.ToBytes());
  const int list8 = back.SheetIndex("一覧表8列");
  EXPECT_EQ(back.FindName(list8, "タイトル")->sheet, list8);
  EXPECT_EQ(back.FindName(back.SheetIndex("記録用紙3"), "種目名")->sheet,
            back.SheetIndex("記録用紙3"));
  EXPECT_EQ(back.sheet(0).Name(), "dummy");
  for (const DefinedName& n : back.Names()) EXPECT_GE(back.ScopeIndex(n), 0) << n.name;
}

TEST(XlsxWorkbook, FindReplaceAndPastedStyles) {
  Workbook wb = Workbook::Open(TemplateBook());
  Sheet& tt = wb.SheetNamed("タイムテーブル1");
  ASSERT_EQ(tt.Find("<D1>", false).size(), 1u);
  EXPECT_EQ(tt.Find("<d1>", false)[0], (CellRef{5, 1}));
  EXPECT_TRUE(tt.Find("<D1>", true).empty());  // the cell holds more than the marker
  EXPECT_EQ(tt.Replace("<部門>", "一般男子"), 2);
  EXPECT_EQ(tt.Value(5, 2), "一般男子");
  EXPECT_EQ(tt.Replace("<D1><順序番号>", "", Range{5, 1, 5, 9}), 1);
  EXPECT_EQ(tt.Value(5, 1), "");

  Sheet& list = wb.SheetNamed("一覧表");
  const Sheet& format = wb.SheetNamed("書式");
  const Range pattern = format.NamedRange("個人種目");
  list.PasteStyles({9, 1, 14, 31}, format, pattern);
  EXPECT_EQ(list.Style(9, 10), format.Style(1, 10));
  EXPECT_EQ(list.Style(10, 10), format.Style(2, 10));
  EXPECT_EQ(list.Style(13, 10), format.Style(1, 10));
  EXPECT_EQ(wb.LeftBorder(list.Style(11, 3)), "thin");
}

TEST(XlsxWorkbook, DerivedFormatsLeaveTheirBaseAlone) {
  Workbook wb = Workbook::Open(TemplateBook());
  Sheet& s = wb.SheetNamed("書式");
  const int base = s.Style(2, 10);
  const int bottom = wb.StyleWithBottomBorder(base, "medium");
  EXPECT_NE(bottom, base);
  EXPECT_EQ(wb.StyleWithBottomBorder(base, "medium"), bottom);  // made once
  EXPECT_EQ(wb.BottomBorder(bottom), "medium");
  EXPECT_EQ(wb.BottomBorder(base), "hair");
  EXPECT_EQ(wb.NumberFormat(bottom), wb.NumberFormat(base));
  EXPECT_EQ(wb.BottomBorder(wb.StyleWithBottomBorder(bottom, "")), "");
  const int red = wb.StyleWithFont(base, std::nullopt, std::nullopt, 3);
  const int mincho = wb.StyleWithFont(base, "ＭＳ 明朝", 9, std::nullopt);
  EXPECT_EQ(wb.Font(red).color_index, 3);
  EXPECT_EQ(wb.Font(red).name, wb.Font(base).name);
  EXPECT_EQ(wb.Font(mincho).name, "ＭＳ 明朝");
  EXPECT_EQ(wb.Font(mincho).size, 9);
  EXPECT_FALSE(wb.Font(base).color_index);
  s.SetStyle(2, 10, bottom);
  Workbook back = Workbook::FromBytes(wb.ToBytes());
  EXPECT_EQ(back.BottomBorder(back.SheetNamed("書式").Style(2, 10)), "medium");
}

TEST(XlsxWorkbook, ReadsWhatOtherProgramsWrite) {
  // Inline strings, shared formulas, booleans, errors, formula text results, rows and cells
  // without their numbers, and a part the layer does not know, which is kept as it was.
  const std::string data =
      "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>inline</t></is></c>"
      "<c r=\"B2\"><f t=\"shared\" ref=\"B2:B4\" si=\"0\">A2&amp;\"x\"</f><v>1</v></c>"
      "<c t=\"b\"><v>1</v></c><c r=\"E2\" t=\"e\"><v>#N/A</v></c>"
      "<c r=\"F2\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c></row>"
      "<row><c r=\"B3\"><f t=\"shared\" si=\"0\"/></c><c r=\"D3\"><v> 12.5 </v></c></row>";
  const std::string bytes = Package(
      data, "<definedNames><definedName name=\"g\">'データ'!$B$3</definedName></definedNames>",
      {{"customXml/item1.xml", "<x>kept</x>"}});
  Workbook wb = Workbook::FromBytes(bytes);
  const Sheet& s = wb.sheet(0);
  EXPECT_EQ(s.Value(2, 1), "inline");
  EXPECT_EQ(s.CellAt(3, 2)->formula, "A3&\"x\"");
  EXPECT_EQ(s.Value(2, 3), "TRUE");
  EXPECT_EQ(s.Value(2, 5), "#N/A");
  EXPECT_EQ(s.Value(2, 6), "ab");
  EXPECT_EQ(s.Value(3, 4), "12.5");
  EXPECT_EQ(s.DisplayText(3, 4), "12.5");
  EXPECT_EQ(*s.FindNamedRange("G"), (Range{3, 2, 3, 2}));
  const std::string again = wb.ToBytes();
  EXPECT_EQ(Part(again, "customXml/item1.xml"), "<x>kept</x>");
  Workbook back = Workbook::FromBytes(again);
  EXPECT_EQ(back.sheet(0).Value(2, 1), "inline");
  EXPECT_EQ(back.sheet(0).Value(2, 6), "ab");
}

TEST(XlsxWorkbook, DamagedFilesAreRefusedWithAReason) {
  const struct {
    std::string bytes;
    const char* says;
  } cases[] = {
      {"not a zip at all", "zip形式ではありません"},
      {Package("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>").substr(0, 200), "zip"},
      {Package("<row r=\"1\"><c r=\"A1\"><v>1</v></c>"), "壊れています"},  // unclosed row
  };
  for (const auto& c : cases) {
    try {
      Workbook::FromBytes(c.bytes);
      ADD_FAILURE() << "read: " << c.says;
    } catch (const XlsxError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
  // A package without a workbook part.
  TempDir dir;
  Mod6001::ZipEntries(dir.path() / "x.xlsx", {{"a.txt", "b"}});
  EXPECT_THROW(Workbook::Open(dir.path() / "x.xlsx"), XlsxError);
  EXPECT_THROW(Workbook::Open(dir.path() / "missing.xlsx"), XlsxError);
}

// A sheet longer or a part bigger than any sheet the program reads is refused at once, before it
// is read into memory: a million rows of inline strings packed into a few megabytes among them.
TEST(XlsxWorkbook, OversizedSheetsAreRefusedAtOnce) {
  auto rows = [](int n) {
    std::string s;
    s.reserve(static_cast<size_t>(n) * 64);
    for (int r = 1; r <= n; ++r) {
      const std::string at = std::to_string(r);
      s += "<row r=\"" + at + "\"><c r=\"A" + at + "\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
    }
    return s;
  };
  auto empty_cells = [](int rows, int per_row) {
    std::string row, s;
    for (int c = 0; c < per_row; ++c) row += "<c/>";
    for (int r = 0; r < rows; ++r) s += "<row>" + row + "</row>";
    return s;
  };
  auto elements = [](size_t n) {
    std::string s = "<row r=\"1\">";
    for (size_t k = 0; k < n; ++k) s += "<x/>";
    return s + "</row>";
  };
  const Workbook longest = Workbook::FromBytes(Package(rows(kMaxSheetRows)));
  EXPECT_EQ(longest.sheet(0).LastRow(), kMaxSheetRows);
  const struct {
    const char* what;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"one row too many", Package(rows(kMaxSheetRows + 1)), "行が多すぎます"},
      {"a million rows", Package(rows(1000000)), "大きすぎます"},
      {"a part too big inflated",
       Package("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
               std::string(kMaxPartBytes, 'x') + "</t></is></c></row>"),
       "大きすぎます"},
      {"too many cells", Package(empty_cells(1000, 1100)), "セルが多すぎます"},
      {"too many elements", Package(elements(kMaxElements)), "要素"},
  };
  for (const auto& c : cases) {
    EXPECT_LT(c.bytes.size(), size_t{8} << 20) << c.what;
    try {
      Workbook::FromBytes(c.bytes);
      ADD_FAILURE() << "read: " << c.what;
    } catch (const XlsxError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// A part nested deeper than any workbook nests is refused before its tree is built: freeing a
// tree of 180,000 nested elements once ended the program. Comments, character data and
// attribute values that look like tags do not count.
TEST(XlsxWorkbook, PartsNestedTooDeeplyAreRefusedBeforeTheyAreRead) {
  auto nested = [](int depth, const std::string& inner = "") {
    std::string s;
    for (int k = 0; k < depth; ++k) s += "<x>";
    s += inner;
    for (int k = 0; k < depth; ++k) s += "</x>";
    return s;
  };
  // A cell whose inline string sits `depth` elements below the worksheet element.
  auto cell = [&](int depth) {
    return "<row r=\"1\"><c r=\"I5\" t=\"inlineStr\"><is><t>7.45</t>" + nested(depth - 5) +
           "</is></c></row>";
  };
  const std::string sst_rel =
      "<Relationship Id=\"rId9\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
      "sharedStrings\" Target=\"sharedStrings.xml\"/>";
  auto with_strings = [&](const std::string& si) {
    std::string bytes = Package("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>", "",
                                {{"xl/sharedStrings.xml",
                                  "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/"
                                  "2006/main\"><si>" +
                                      si + "</si></sst>"}});
    // The workbook's relationships name the strings.
    std::vector<Mod6001::ZipEntry> parts;
    for (auto& [name, part] : Parts(bytes)) {
      if (name == "xl/_rels/workbook.xml.rels") {
        part.insert(part.find("</Relationships>"), sst_rel);
      }
      parts.push_back({name, part});
    }
    TempDir dir;
    Mod6001::ZipEntries(dir.path() / "s.xlsx", parts);
    return Mod6001::ReadFileBytes(dir.path() / "s.xlsx");
  };
  const struct {
    const char* what;
    std::string bytes;
    bool refused;
  } cases[] = {
      {"180,000 elements in a cell", Package(cell(180000)), true},
      {"one level too deep", Package(cell(kMaxXmlDepth + 1)), true},
      {"as deep as allowed", Package(cell(kMaxXmlDepth)), false},
      {"a shared string", with_strings("<t>a</t>" + nested(50000)), true},
      {"the workbook part", Package("", nested(50000)), true},
      {"tags in comments, character data and attributes",
       Package(cell(kMaxXmlDepth - 2) + "<!-- " + nested(200) + " --><![CDATA[" + nested(200) +
               "]]>"),
       false},
      {"an attribute holding > and />, a level too deep",
       Package("<row r=\"1\" x=\"/>\" y='>'><c r=\"A1\" t=\"inlineStr\"><is><t>a</t>" +
               nested(kMaxXmlDepth - 4) + "</is></c></row>"),
       true},
      {"start tags left open",
       Package(std::string("<row r=\"1\">") + nested(60000).substr(0, 180000)), true},
  };
  for (const auto& c : cases) {
    try {
      const Workbook wb = Workbook::FromBytes(c.bytes);
      EXPECT_FALSE(c.refused) << c.what;
    } catch (const XlsxError& e) {
      EXPECT_TRUE(c.refused) << c.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("入れ子が深すぎます。(XMLの要素の入れ子は100段まで)"),
                std::string::npos)
          << c.what << ": " << e.what();
    }
  }
}

// A sheet of little but '<' is refused as quickly as any other broken sheet: the count of its
// rows that comes before the parse once read the rest of the part again at every '<'.
TEST(XlsxWorkbook, ASheetOfManyOpenBracketsIsReadOnce) {
  const std::string bytes = Package("<row r=\"1\">" + std::string(300000, '<') + "</row>");
  EXPECT_THROW(Workbook::FromBytes(bytes), XlsxError);
}

// A workbook moved elsewhere (into a member, an optional, a container) still answers through
// its sheets.
TEST(XlsxWorkbook, SheetsFollowTheirWorkbookWhenItMoves) {
  std::optional<Workbook> held;
  {
    Workbook wb = Workbook::Open(TemplateBook());
    wb.SheetNamed("一覧表").SetText(20, 3, "moved");
    held.emplace(std::move(wb));
  }
  std::vector<Workbook> list;
  list.push_back(std::move(*held));
  held.reset();
  const Sheet& s = list[0].SheetNamed("一覧表");
  EXPECT_EQ(s.Value(20, 3), "moved");
  EXPECT_EQ(*s.FindNamedRange("タイトル"), (Range{1, 3, 1, 3}));
  Workbook other = Workbook::Open(TemplateBook());
  other = std::move(list[0]);
  EXPECT_EQ(other.SheetNamed("一覧表").Value(20, 3), "moved");
}

TEST(XlsxWorkbook, SaveReplacesTheFileWholeOrNotAtAll) {
  TempDir dir;
  Workbook wb = Workbook::Open(TemplateBook());
  const fs::path target = dir.path() / "out.xlsx";
  Mod6001::WriteFileBytes(target, "old");
  wb.Save(target);
  EXPECT_EQ(Workbook::Open(target).SheetCount(), wb.SheetCount());
  EXPECT_THROW(wb.Save(dir.path() / "no-such-folder" / "x.xlsx"), XlsxError);
  for (const auto& e : fs::directory_iterator(dir.path())) {
    const std::string name = e.path().filename().string();
    EXPECT_TRUE(name.rfind("TEMP", 0) != 0 && name.rfind(".", 0) != 0) << name;
  }
}

}  // namespace
}  // namespace ryvale::xlsx
