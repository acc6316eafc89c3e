#include "workbook_author.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "office/docx_package.h"

namespace author {

namespace {

std::string Esc(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Num(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::pair<std::pair<int, int>, std::pair<int, int>> Span(const std::string& range) {
  const size_t colon = range.find(':');
  if (colon == std::string::npos) return {Cell(range), Cell(range)};
  return {Cell(range.substr(0, colon)), Cell(range.substr(colon + 1))};
}

constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

}  // namespace

int Col(const std::string& letters) {
  int n = 0;
  for (char c : letters) n = n * 26 + (c - 'A' + 1);
  return n;
}

std::string ColName(int col) {
  std::string s;
  while (col > 0) {
    s.insert(s.begin(), static_cast<char>('A' + (col - 1) % 26));
    col = (col - 1) / 26;
  }
  return s;
}

std::pair<int, int> Cell(const std::string& ref) {
  size_t i = 0;
  while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z') ++i;
  if (i == 0 || i == ref.size()) throw std::runtime_error("bad cell " + ref);
  return {std::stoi(ref.substr(i)), Col(ref.substr(0, i))};
}

std::string Style::Key() const {
  return font.name + "|" + Num(font.size) + "|" + (font.bold ? "b" : "") +
         (font.underline ? "u" : "") + "|" + border.left + "," + border.right + "," + border.top +
         "," + border.bottom + "|" + fill + "|" + h_align + "|" + v_align + "|" +
         (wrap ? "w" : "") + (shrink ? "s" : "") + "|" + number_format;
}

SheetAuthor::CellData& SheetAuthor::At(const std::string& ref) { return cells_[Cell(ref)]; }

void SheetAuthor::Text(const std::string& ref, const std::string& text, const Style& style) {
  CellData& c = At(ref);
  c.kind = text.empty() ? 0 : 1;
  c.text = text;
  formats_[Cell(ref)] = style;
}

void SheetAuthor::Number(const std::string& ref, double value, const Style& style) {
  CellData& c = At(ref);
  c.kind = 2;
  c.number = value;
  formats_[Cell(ref)] = style;
}

void SheetAuthor::Formula(const std::string& ref, const std::string& formula, const Style& style) {
  CellData& c = At(ref);
  c.kind = 3;
  c.text = formula;
  formats_[Cell(ref)] = style;
}

void SheetAuthor::Format(const std::string& range, const Style& style) {
  auto [a, b] = Span(range);
  for (int r = a.first; r <= b.first; ++r) {
    for (int c = a.second; c <= b.second; ++c) {
      cells_[{r, c}];
      formats_[{r, c}] = style;
    }
  }
}

void SheetAuthor::Merge(const std::string& range, const Style& style) {
  Format(range, style);
  merges_.push_back(range);
}

void SheetAuthor::Width(int col1, int col2, double width) { widths_[col1] = {col2, width}; }

void SheetAuthor::Height(int row1, int row2, double points) {
  for (int r = row1; r <= row2; ++r) heights_[r] = points;
}

std::string SheetAuthor::Xml(Book& book) const {
  std::string x = kDecl;
  x += std::string("<worksheet xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel + "\">";
  x += std::string("<sheetPr><pageSetUpPr fitToPage=\"") + (fit_width ? "1" : "0") +
       "\"/></sheetPr>";
  x += std::string("<sheetViews><sheetView workbookViewId=\"0\" showGridLines=\"") +
       (grid_lines ? "1" : "0") + "\" zoomScale=\"" + std::to_string(zoom) + "\"/></sheetViews>";
  x += "<sheetFormatPr defaultRowHeight=\"" + Num(default_height_) + "\"/>";
  if (!widths_.empty()) {
    x += "<cols>";
    for (const auto& [first, w] : widths_) {
      x += "<col min=\"" + std::to_string(first) + "\" max=\"" + std::to_string(w.first) +
           "\" width=\"" + Num(w.second) + "\" customWidth=\"1\"/>";
    }
    x += "</cols>";
  }
  x += "<sheetData>";
  int current = 0;
  auto close_row = [&] {
    if (current) x += "</row>";
  };
  std::map<int, bool> rows;
  for (const auto& [rc, c] : cells_) rows[rc.first] = true;
  for (const auto& [r, h] : heights_) rows[r] = true;
  for (const auto& [r, unused] : rows) {
    close_row();
    current = r;
    x += "<row r=\"" + std::to_string(r) + "\"";
    if (auto h = heights_.find(r); h != heights_.end()) {
      x += " ht=\"" + Num(h->second) + "\" customHeight=\"1\"";
    }
    x += ">";
    for (auto it = cells_.lower_bound({r, 0}); it != cells_.end() && it->first.first == r; ++it) {
      const auto& [rc, c] = *it;
      const auto f = formats_.find(rc);
      const int s = f == formats_.end() ? 0 : book.StyleIndex(f->second);
      x += "<c r=\"" + ColName(rc.second) + std::to_string(r) + "\"";
      if (s) x += " s=\"" + std::to_string(s) + "\"";
      switch (c.kind) {
        case 1:
          x += " t=\"s\"><v>" + std::to_string(book.StringIndex(c.text)) + "</v></c>";
          break;
        case 2:
          x += "><v>" + Num(c.number) + "</v></c>";
          break;
        case 3:
          x += "><f>" + Esc(c.text) + "</f></c>";
          break;
        default:
          x += "/>";
      }
    }
  }
  close_row();
  x += "</sheetData>";
  if (!merges_.empty()) {
    x += "<mergeCells count=\"" + std::to_string(merges_.size()) + "\">";
    for (const std::string& m : merges_) x += "<mergeCell ref=\"" + m + "\"/>";
    x += "</mergeCells>";
  }
  x += "<phoneticPr fontId=\"1\"/>";
  x += "<printOptions horizontalCentered=\"1\"/>";
  x += "<pageMargins left=\"" + Num(margin_lr) + "\" right=\"" + Num(margin_lr) + "\" top=\"" +
       Num(margin_tb) + "\" bottom=\"" + Num(margin_tb) + "\" header=\"0.2\" footer=\"0.2\"/>";
  x += "<pageSetup paperSize=\"" + std::to_string(paper) + "\" orientation=\"" +
       (landscape ? "landscape" : "portrait") + "\"";
  if (print_scale) x += " scale=\"" + std::to_string(print_scale) + "\"";
  if (fit_width) {
    x += " fitToWidth=\"1\" fitToHeight=\"" + std::to_string(fit_height) + "\"";
  }
  x += "/>";
  x += "</worksheet>";
  return x;
}

SheetAuthor& Book::AddSheet(const std::string& name) {
  sheets_.emplace_back(name);
  return sheets_.back();
}

void Book::Name(const std::string& name, int scope, int target, const std::string& ref) {
  names_.push_back(
      {name, scope, "'" + sheets_.at(static_cast<size_t>(target)).Name() + "'!" + ref});
}

int Book::StyleIndex(const Style& style) {
  const std::string key = style.Key();
  auto it = style_index_.find(key);
  if (it != style_index_.end()) return it->second;
  styles_.push_back(style);
  const int i = static_cast<int>(styles_.size()) - 1;
  style_index_[key] = i;
  return i;
}

int Book::StringIndex(const std::string& text) {
  auto it = string_index_.find(text);
  if (it != string_index_.end()) return it->second;
  strings_.push_back(text);
  const int i = static_cast<int>(strings_.size()) - 1;
  string_index_[text] = i;
  return i;
}

std::string Book::StylesXml() const {
  std::vector<std::string> fonts{
      "<font><sz val=\"11\"/><name val=\"ＭＳ Ｐゴシック\"/><charset val=\"128\"/></font>",
      "<font><sz val=\"6\"/><name val=\"ＭＳ Ｐゴシック\"/><charset val=\"128\"/></font>"};
  std::vector<std::string> fills{"<fill><patternFill patternType=\"none\"/></fill>",
                                 "<fill><patternFill patternType=\"gray125\"/></fill>"};
  std::vector<std::string> borders{"<border><left/><right/><top/><bottom/><diagonal/></border>"};
  std::vector<std::string> numfmts;
  std::string xfs;
  auto index_of = [](std::vector<std::string>& list, const std::string& item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) return static_cast<int>(it - list.begin());
    list.push_back(item);
    return static_cast<int>(list.size()) - 1;
  };
  auto edge = [](const char* name, const std::string& style) {
    if (style.empty()) return std::string("<") + name + "/>";
    return std::string("<") + name + " style=\"" + style + "\"><color indexed=\"64\"/></" + name +
           ">";
  };
  for (const Style& s : styles_) {
    std::string font = "<font>";
    if (s.font.bold) font += "<b/>";
    if (s.font.underline) font += "<u/>";
    font += "<sz val=\"" + Num(s.font.size) + "\"/><name val=\"" + Esc(s.font.name) +
            "\"/><charset val=\"128\"/></font>";
    const int font_id = index_of(fonts, font);
    int fill_id = 0;
    if (!s.fill.empty()) {
      fill_id = index_of(fills, "<fill><patternFill patternType=\"solid\"><fgColor rgb=\"" +
                                    s.fill + "\"/><bgColor indexed=\"64\"/></patternFill></fill>");
    }
    const int border_id =
        index_of(borders, "<border>" + edge("left", s.border.left) + edge("right", s.border.right) +
                              edge("top", s.border.top) + edge("bottom", s.border.bottom) +
                              "<diagonal/></border>");
    int numfmt = 0;
    if (s.number_format == "@") {
      numfmt = 49;
    } else if (!s.number_format.empty()) {
      numfmt = 164 + index_of(numfmts, s.number_format);
    }
    xfs += "<xf numFmtId=\"" + std::to_string(numfmt) + "\" fontId=\"" + std::to_string(font_id) +
           "\" fillId=\"" + std::to_string(fill_id) + "\" borderId=\"" + std::to_string(border_id) +
           "\" xfId=\"0\"";
    if (numfmt) xfs += " applyNumberFormat=\"1\"";
    xfs += " applyFont=\"1\" applyBorder=\"1\" applyAlignment=\"1\"";
    if (fill_id) xfs += " applyFill=\"1\"";
    xfs += "><alignment";
    if (!s.h_align.empty()) xfs += " horizontal=\"" + s.h_align + "\"";
    if (!s.v_align.empty()) xfs += " vertical=\"" + s.v_align + "\"";
    if (s.wrap) xfs += " wrapText=\"1\"";
    if (s.shrink) xfs += " shrinkToFit=\"1\"";
    xfs += "/></xf>";
  }
  std::string x = kDecl;
  x += std::string("<styleSheet xmlns=\"") + kMain + "\">";
  if (!numfmts.empty()) {
    x += "<numFmts count=\"" + std::to_string(numfmts.size()) + "\">";
    for (size_t i = 0; i < numfmts.size(); ++i) {
      x += "<numFmt numFmtId=\"" + std::to_string(164 + i) + "\" formatCode=\"" + Esc(numfmts[i]) +
           "\"/>";
    }
    x += "</numFmts>";
  }
  x += "<fonts count=\"" + std::to_string(fonts.size()) + "\">";
  for (const std::string& f : fonts) x += f;
  x += "</fonts><fills count=\"" + std::to_string(fills.size()) + "\">";
  for (const std::string& f : fills) x += f;
  x += "</fills><borders count=\"" + std::to_string(borders.size()) + "\">";
  for (const std::string& b : borders) x += b;
  x += "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
       "borderId=\"0\"><alignment vertical=\"center\"/></xf></cellStyleXfs>";
  x += "<cellXfs count=\"" + std::to_string(styles_.size()) + "\">" + xfs + "</cellXfs>";
  x += "<cellStyles count=\"1\"><cellStyle name=\"標準\" xfId=\"0\" builtinId=\"0\"/></cellStyles>";
  x += "</styleSheet>";
  return x;
}

void Book::Write(const std::filesystem::path& file) {
  std::vector<std::pair<std::string, std::string>> parts;
  std::vector<std::string> sheet_xml;
  for (const SheetAuthor& s : sheets_) sheet_xml.push_back(s.Xml(*this));

  std::string types = kDecl;
  types +=
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
      "<Override PartName=\"/xl/sharedStrings.xml\" "
      "ContentType=\"application/"
      "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
  for (size_t i = 0; i < sheets_.size(); ++i) {
    types += "<Override PartName=\"/xl/worksheets/sheet" + std::to_string(i + 1) +
             ".xml\" "
             "ContentType=\"application/"
             "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
  }
  types += "</Types>";
  parts.emplace_back("[Content_Types].xml", types);
  parts.emplace_back(
      "_rels/.rels",
      std::string(kDecl) +
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
          "officeDocument\" Target=\"xl/workbook.xml\"/>"
          "</Relationships>");
  std::string wb = kDecl;
  wb += std::string("<workbook xmlns=\"") + kMain + "\" xmlns:r=\"" + kRel + "\">";
  wb += "<bookViews><workbookView activeTab=\"0\"/></bookViews><sheets>";
  for (size_t i = 0; i < sheets_.size(); ++i) {
    wb += "<sheet name=\"" + Esc(sheets_[i].Name()) + "\" sheetId=\"" + std::to_string(i + 1) +
          "\" r:id=\"rId" + std::to_string(i + 3) + "\"/>";
  }
  wb += "</sheets>";
  std::vector<NameData> names = names_;
  for (size_t i = 0; i < sheets_.size(); ++i) {
    if (!sheets_[i].print_titles.empty()) {
      names.push_back({"_xlnm.Print_Titles", static_cast<int>(i),
                       "'" + sheets_[i].Name() + "'!" + sheets_[i].print_titles});
    }
  }
  if (!names.empty()) {
    wb += "<definedNames>";
    for (const NameData& n : names) {
      wb += "<definedName name=\"" + Esc(n.name) + "\"";
      if (n.scope >= 0) wb += " localSheetId=\"" + std::to_string(n.scope) + "\"";
      wb += ">" + Esc(n.formula) + "</definedName>";
    }
    wb += "</definedNames>";
  }
  wb += "<calcPr fullCalcOnLoad=\"1\"/></workbook>";
  parts.emplace_back("xl/workbook.xml", wb);
  std::string rels = kDecl;
  rels +=
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
      "Target=\"styles.xml\"/>"
      "<Relationship Id=\"rId2\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
      "Target=\"sharedStrings.xml\"/>";
  for (size_t i = 0; i < sheets_.size(); ++i) {
    rels +=
        "<Relationship Id=\"rId" + std::to_string(i + 3) +
        "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet" +
        std::to_string(i + 1) + ".xml\"/>";
  }
  rels += "</Relationships>";
  parts.emplace_back("xl/_rels/workbook.xml.rels", rels);
  parts.emplace_back("xl/styles.xml", StylesXml());
  std::string sst = kDecl;
  sst += std::string("<sst xmlns=\"") + kMain + "\" count=\"" + std::to_string(strings_.size()) +
         "\" uniqueCount=\"" + std::to_string(strings_.size()) + "\">";
  for (const std::string& s : strings_) {
    const bool keep = !s.empty() && (s.front() == ' ' || s.back() == ' ');
    sst += std::string("<si><t") + (keep ? " xml:space=\"preserve\"" : "") + ">" + Esc(s) +
           "</t></si>";
  }
  sst += "</sst>";
  parts.emplace_back("xl/sharedStrings.xml", sst);
  for (size_t i = 0; i < sheet_xml.size(); ++i) {
    parts.emplace_back("xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", sheet_xml[i]);
  }
  Mod6001::ZipEntries(file, parts);
}

}  // namespace author
