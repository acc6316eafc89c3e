#pragma once
// What the pieces of the workbook (workbook.cpp, package_parts.cpp, xml_text.cpp,
// shared_strings.cpp, styles.cpp, sheets.cpp, sheet_xml.cpp, sheet_cells.cpp, names.cpp,
// row_column_edits.cpp) share and nothing else includes: the XML and text helpers, the package's
// parts, the schema's element order and the workbook's private state (Workbook::Impl).

#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <pugixml.hpp>
#include <sstream>
#include <unordered_map>

#include "core/file_utils.h"
#include "office/xlsx/formula_refs.h"
#include "office/xlsx/number_format.h"
#include "office/xlsx/workbook.h"

namespace ryvale::xlsx {

namespace fs = std::filesystem;

namespace internal {

constexpr const char* kRelNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kWorksheetType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
constexpr const char* kSharedStringsType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
constexpr const char* kStylesType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
constexpr const char* kWorksheetContent =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml";
constexpr const char* kSharedStringsContent =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml";
constexpr const char* kStylesContent =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml";
constexpr const char* kSheetDataMark = "@@ryvale-sheet-data@@";

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

std::string_view LocalName(const char* qname);
pugi::xml_node Child(pugi::xml_node node, std::string_view local);
std::vector<pugi::xml_node> Children(pugi::xml_node node, std::string_view local);
// The attribute whose name is `name` or ends with ":" + name (r:id).
pugi::xml_attribute Attr(pugi::xml_node node, std::string_view name);
std::string Prefix(pugi::xml_node node);
pugi::xml_node Root(const pugi::xml_document& doc);
std::string Serialize(const pugi::xml_document& doc);
void Load(pugi::xml_document& doc, std::string_view bytes, const std::string& part);
bool EndsWith(std::string_view s, std::string_view end);
// The start tags of an XML text (not its end tags, declarations or comments), counted on the text.
size_t CountElements(std::string_view xml);

// How deep the elements of an XML text nest, counted on the text; stops counting above `limit`.
int NestingDepth(std::string_view xml, int limit);

// The rows and cells of a sheet's XML, counted on the text itself: the elements whose local name
// is "row" or "c".
struct SheetSize {
  size_t rows = 0, cells = 0;
};
SheetSize CountRowsAndCells(std::string_view xml);
size_t Utf8Length(std::string_view s, size_t i);
uint32_t CodePoint(std::string_view s, size_t i, size_t len);
void AppendUtf8(std::string& out, uint32_t cp);
bool IsHex(char c);
bool IsEscapeAt(std::string_view s, size_t i);
// Text for an element's content or an attribute value: markup characters as entities.
void AppendXml(std::string& out, std::string_view text, bool attribute);
// Whether EncodeEscapes would change the text.
bool NeedsEscapes(std::string_view s);
// AppendXml of EncodeEscapes(text), without a copy for the texts that need no escape.
void AppendEncodedXml(std::string& out, std::string_view text, bool attribute);
std::string XmlAttr(std::string_view text);
// A <t> element holding text, with xml:space when spaces at either end must survive.
void AppendTElement(std::string& out, std::string_view text);
std::string TElement(std::string_view text);
size_t Utf16Length(std::string_view s);
std::string NumberText(double v);
std::optional<double> ParseNumber(std::string_view s);
int ParseInt(std::string_view s, int fallback);
bool LowerEquals(std::string_view a, std::string_view b);
std::string Lower(std::string_view s);

// ---- package paths and zip ---------------------------------------------------------------------

std::string FolderOf(const std::string& part);
std::string RelsPartOf(const std::string& part);
std::string ResolveTarget(const std::string& source_part, std::string_view target);
std::string RelativeTarget(const std::string& source_part, const std::string& target_part);

struct Part {
  std::string name;
  std::string bytes;
};

std::vector<Part> ReadZip(std::string_view bytes);
std::string WriteZip(const std::vector<const Part*>& parts);

// ---- worksheet element order --------------------------------------------------------------------

constexpr const char* kWorksheetOrder[] = {"sheetPr",
                                           "dimension",
                                           "sheetViews",
                                           "sheetFormatPr",
                                           "cols",
                                           "sheetData",
                                           "sheetCalcPr",
                                           "sheetProtection",
                                           "protectedRanges",
                                           "scenarios",
                                           "autoFilter",
                                           "sortState",
                                           "dataConsolidate",
                                           "customSheetViews",
                                           "mergeCells",
                                           "phoneticPr",
                                           "conditionalFormatting",
                                           "dataValidations",
                                           "hyperlinks",
                                           "printOptions",
                                           "pageMargins",
                                           "pageSetup",
                                           "headerFooter",
                                           "rowBreaks",
                                           "colBreaks",
                                           "customProperties",
                                           "cellWatches",
                                           "ignoredErrors",
                                           "smartTags",
                                           "drawing",
                                           "legacyDrawing",
                                           "legacyDrawingHF",
                                           "drawingHF",
                                           "picture",
                                           "oleObjects",
                                           "controls",
                                           "webPublishItems",
                                           "tableParts",
                                           "extLst"};

constexpr const char* kWorkbookOrder[] = {"fileVersion",    "fileSharing",
                                          "workbookPr",     "workbookProtection",
                                          "bookViews",      "sheets",
                                          "functionGroups", "externalReferences",
                                          "definedNames",   "calcPr",
                                          "oleSize",        "customWorkbookViews",
                                          "pivotCaches",    "smartTagPr",
                                          "smartTagTypes",  "webPublishing",
                                          "fileRecoveryPr", "webPublishObjects",
                                          "extLst"};

template <size_t N>
int OrderOf(const char* const (&order)[N], std::string_view local) {
  for (size_t i = 0; i < N; ++i) {
    if (local == order[i]) return static_cast<int>(i);
  }
  return static_cast<int>(N);
}

// A new child of `parent` named prefix + local, placed where the schema's order wants it.
template <size_t N>
pugi::xml_node InsertOrdered(pugi::xml_node parent, const char* const (&order)[N],
                             const std::string& prefix, std::string_view local) {
  const int mine = OrderOf(order, local);
  const std::string name = prefix + std::string(local);
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (OrderOf(order, LocalName(c.name())) > mine)
      return parent.insert_child_before(name.c_str(), c);
  }
  return parent.append_child(name.c_str());
}

template <size_t N>
pugi::xml_node EnsureChild(pugi::xml_node parent, const char* const (&order)[N],
                           const std::string& prefix, std::string_view local) {
  pugi::xml_node c = Child(parent, local);
  return c ? c : InsertOrdered(parent, order, prefix, local);
}

Attributes AttributesOf(pugi::xml_node node, std::initializer_list<std::string_view> skip);
const std::string* FindAttr(const Attributes& attrs, std::string_view name);
void SetAttr(Attributes& attrs, const std::string& name, const std::string& value);
void RemoveAttr(Attributes& attrs, std::string_view name);

struct SharedString {
  std::string text;
  std::string xml;  // the content of <si>; made from `text` when saved for a plain new string
  std::string reading;
  bool plain_new = false;
};

// The text and reading of an <si> or <is>.
SharedString ReadRichText(pugi::xml_node node);

}  // namespace internal

using namespace internal;

// ---- Workbook::Impl ----------------------------------------------------------------------------

struct Workbook::Impl {
  std::vector<Part> parts;
  std::set<std::string> removed;
  std::string workbook_part;
  std::string workbook_rels_part;
  std::string styles_part;
  std::string sst_part;
  pugi::xml_document types;
  pugi::xml_document workbook;
  pugi::xml_document rels;
  pugi::xml_document styles;
  std::vector<SharedString> strings;
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  std::unordered_map<std::string, int, TextHash, std::equal_to<>> plain;
  std::vector<pugi::xml_node> xfs, fonts, borders;
  std::map<int, std::string> numfmts;
  std::map<std::string, int> derived;
  std::string wb_prefix;

  Part* FindPart(const std::string& name) {
    for (Part& p : parts) {
      if (p.name == name && !removed.count(name)) return &p;
    }
    return nullptr;
  }

  void IndexStyles() {
    xfs.clear();
    fonts.clear();
    borders.clear();
    numfmts.clear();
    pugi::xml_node root = Root(styles);
    xfs = Children(Child(root, "cellXfs"), "xf");
    fonts = Children(Child(root, "fonts"), "font");
    borders = Children(Child(root, "borders"), "border");
    for (pugi::xml_node f : Children(Child(root, "numFmts"), "numFmt")) {
      numfmts[Attr(f, "numFmtId").as_int(-1)] = Attr(f, "formatCode").value();
    }
  }

  pugi::xml_node Xf(int i) const {
    if (i < 0 || i >= static_cast<int>(xfs.size())) return xfs.empty() ? pugi::xml_node() : xfs[0];
    return xfs[static_cast<size_t>(i)];
  }

  // Appends a copy of `xf` that uses the last `child` of `list` (just added) and caches its index
  // under `key`.
  int AddDerivedXf(pugi::xml_node xf, pugi::xml_node list, std::string_view child,
                   const char* id_attr, const char* apply_attr, const std::string& key);

  void AddOverride(const std::string& part, const char* content) {
    pugi::xml_node root = Root(types);
    const std::string name = "/" + part;
    for (pugi::xml_node o : Children(root, "Override")) {
      if (Attr(o, "PartName").value() == name) return;
    }
    pugi::xml_node o = root.append_child((Prefix(root) + "Override").c_str());
    o.append_attribute("PartName") = name.c_str();
    o.append_attribute("ContentType") = content;
  }

  void RemoveOverride(const std::string& part) {
    pugi::xml_node root = Root(types);
    const std::string name = "/" + part;
    for (pugi::xml_node o : Children(root, "Override")) {
      if (Attr(o, "PartName").value() == name) root.remove_child(o);
    }
  }

  std::string AddRelationship(const char* type, const std::string& target_part) {
    pugi::xml_node root = Root(rels);
    std::set<std::string> ids;
    for (pugi::xml_node r : Children(root, "Relationship")) ids.insert(Attr(r, "Id").value());
    int n = 1;
    while (ids.count("rId" + std::to_string(n))) ++n;
    const std::string id = "rId" + std::to_string(n);
    pugi::xml_node r = root.append_child((Prefix(root) + "Relationship").c_str());
    r.append_attribute("Id") = id.c_str();
    r.append_attribute("Type") = type;
    r.append_attribute("Target") = RelativeTarget(workbook_part, target_part).c_str();
    return id;
  }

  void RemoveRelationship(const std::string& id) {
    pugi::xml_node root = Root(rels);
    for (pugi::xml_node r : Children(root, "Relationship")) {
      if (Attr(r, "Id").value() == id) root.remove_child(r);
    }
  }

  void MakeMinimalStyles() {
    static const char kMinimal[] =
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
        "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
        "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" "
        "fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs><cellStyles count=\"1\"><cellStyle "
        "name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles></styleSheet>";
    styles.load_string(kMinimal, kParseOptions);
    styles_part = ResolveTarget(workbook_part, "styles.xml");
    while (FindPart(styles_part)) styles_part = FolderOf(workbook_part) + "styles2.xml";
    parts.push_back({styles_part, {}});
    AddOverride(styles_part, kStylesContent);
    AddRelationship(kStylesType, styles_part);
  }
};

template <typename Edit>
void Workbook::EditFormulas(const Sheet& target, Edit edit) {
  for (DefinedName& n : names_) n.formula = edit(n.formula, false);
  for (auto& s : sheets_) {
    if (!s->may_have_formulas_) continue;
    const bool self = s.get() == &target;
    for (auto& [r, row] : s->rows_) {
      for (auto& [c, cell] : row.cells) {
        if (!cell.formula.empty()) cell.formula = edit(cell.formula, self);
      }
    }
  }
}

}  // namespace ryvale::xlsx
