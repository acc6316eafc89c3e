#include "office/xlsx/workbook.h"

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

namespace ryvale::xlsx {

namespace fs = std::filesystem;

namespace {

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

// ---- names and XML helpers --------------------------------------------------------------------

std::string_view LocalName(const char* qname) {
  std::string_view n(qname);
  const size_t colon = n.find(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

pugi::xml_node Child(pugi::xml_node node, std::string_view local) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && LocalName(c.name()) == local) return c;
  }
  return {};
}

std::vector<pugi::xml_node> Children(pugi::xml_node node, std::string_view local) {
  std::vector<pugi::xml_node> out;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && LocalName(c.name()) == local) out.push_back(c);
  }
  return out;
}

// The attribute whose name is `name` or ends with ":" + name (r:id).
pugi::xml_attribute Attr(pugi::xml_node node, std::string_view name) {
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    if (LocalName(a.name()) == name) return a;
  }
  return {};
}

std::string Prefix(pugi::xml_node node) {
  std::string_view n(node.name());
  const size_t colon = n.find(':');
  return colon == std::string_view::npos ? std::string() : std::string(n.substr(0, colon + 1));
}

pugi::xml_node Root(const pugi::xml_document& doc) { return doc.document_element(); }

std::string Serialize(const pugi::xml_document& doc) {
  std::ostringstream os;
  doc.save(os, "", pugi::format_raw | pugi::format_no_declaration);
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") + os.str();
}

void Load(pugi::xml_document& doc, std::string_view bytes, const std::string& part) {
  const pugi::xml_parse_result r = doc.load_buffer(bytes.data(), bytes.size(), kParseOptions);
  if (!r || !doc.document_element()) {
    throw XlsxError("ブックの「" + part + "」が壊れています。(" + r.description() + ")");
  }
}

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// The start tags of an XML text (not its end tags, declarations or comments), counted on the text.
size_t CountElements(std::string_view xml) {
  size_t n = 0;
  for (size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
    if (at + 1 < xml.size() && xml[at + 1] != '/' && xml[at + 1] != '?' && xml[at + 1] != '!') ++n;
  }
  return n;
}

// The rows and cells of a sheet's XML, counted on the text itself: the elements whose local name
// is "row" or "c".
struct SheetSize {
  size_t rows = 0, cells = 0;
};
SheetSize CountRowsAndCells(std::string_view xml) {
  SheetSize n;
  for (size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
    size_t end = at + 1;
    while (end < xml.size() && xml[end] != '>' && xml[end] != '/' && xml[end] != ' ' &&
           xml[end] != '\t' && xml[end] != '\r' && xml[end] != '\n') {
      ++end;
    }
    std::string_view name = xml.substr(at + 1, end - at - 1);
    if (const size_t colon = name.rfind(':'); colon != std::string_view::npos) {
      name.remove_prefix(colon + 1);
    }
    if (name == "row") ++n.rows;
    if (name == "c") ++n.cells;
  }
  return n;
}

size_t Utf8Length(std::string_view s, size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  const size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return 0;
  }
  return len;
}

uint32_t CodePoint(std::string_view s, size_t i, size_t len) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (len == 1) return c;
  uint32_t cp = c & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool IsHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsEscapeAt(std::string_view s, size_t i) {
  return i + 7 <= s.size() && s[i] == '_' && s[i + 1] == 'x' && IsHex(s[i + 2]) &&
         IsHex(s[i + 3]) && IsHex(s[i + 4]) && IsHex(s[i + 5]) && s[i + 6] == '_';
}

// Text for an element's content or an attribute value: markup characters as entities.
void AppendXml(std::string& out, std::string_view text, bool attribute) {
  // Runs without markup are copied whole: most texts have none at all.
  const char* special = attribute ? "&<>\"\n\t" : "&<>";
  for (size_t start = 0;;) {
    const size_t at = text.find_first_of(special, start);
    out.append(text.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) return;
    const char c = text[at];
    start = at + 1;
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
        if (attribute) {
          out += "&quot;";
          break;
        }
        out += c;
        break;
      case '\n':
      case '\t':
        if (attribute) {
          out += c == '\n' ? "&#10;" : "&#9;";
          break;
        }
        out += c;
        break;
      default:
        out += c;
    }
  }
}

// Whether EncodeEscapes would change the text: a byte that is no UTF-8, a character XML cannot
// hold, or a literal escape.
bool NeedsEscapes(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      if ((c < 0x20 && c != '\t' && c != '\n') || (c == '_' && IsEscapeAt(s, i))) return true;
      ++i;
      continue;
    }
    const size_t len = Utf8Length(s, i);
    if (len == 0) return true;
    if (len == 3 && c == 0xEF && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE) {
      return true;  // U+FFFE, U+FFFF
    }
    i += len;
  }
  return false;
}

// AppendXml of EncodeEscapes(text), without a copy for the texts that need no escape.
void AppendEncodedXml(std::string& out, std::string_view text, bool attribute) {
  if (NeedsEscapes(text)) {
    AppendXml(out, EncodeEscapes(text), attribute);
  } else {
    AppendXml(out, text, attribute);
  }
}

std::string XmlAttr(std::string_view text) {
  std::string out;
  AppendEncodedXml(out, text, true);
  return out;
}

// A <t> element holding text, with xml:space when spaces at either end must survive.
void AppendTElement(std::string& out, std::string_view text) {
  // The escapes never start or end with a blank: the ends of the text decide.
  const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t'; };
  out += "<t";
  if (!text.empty() && (blank(text.front()) || blank(text.back()))) {
    out += " xml:space=\"preserve\"";
  }
  out += '>';
  AppendEncodedXml(out, text, false);
  out += "</t>";
}

std::string TElement(std::string_view text) {
  std::string out;
  AppendTElement(out, text);
  return out;
}

size_t Utf16Length(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    size_t len = Utf8Length(s, i);
    if (len == 0) len = 1;
    n += len == 4 ? 2 : 1;
    i += len;
  }
  return n;
}

std::string NumberText(double v) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::optional<double> ParseNumber(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\t'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\t'))
    s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

int ParseInt(std::string_view s, int fallback) {
  int v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : fallback;
}

bool LowerEquals(std::string_view a, std::string_view b) { return SameSheetName(a, b); }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// ---- package paths ----------------------------------------------------------------------------

std::string FolderOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

std::string RelsPartOf(const std::string& part) {
  const size_t slash = part.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : part.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? part : part.substr(slash + 1);
  return folder + "_rels/" + file + ".rels";
}

std::string ResolveTarget(const std::string& source_part, std::string_view target) {
  std::string path = !target.empty() && target[0] == '/'
                         ? std::string(target.substr(1))
                         : FolderOf(source_part) + std::string(target);
  std::vector<std::string> pieces;
  size_t start = 0;
  while (start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string piece =
        path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (piece == "..") {
      if (!pieces.empty()) pieces.pop_back();
    } else if (!piece.empty() && piece != ".") {
      pieces.push_back(piece);
    }
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::string out;
  for (const std::string& p : pieces) out += (out.empty() ? "" : "/") + p;
  return out;
}

std::string RelativeTarget(const std::string& source_part, const std::string& target_part) {
  const std::string folder = FolderOf(source_part);
  if (!folder.empty() && target_part.rfind(folder, 0) == 0)
    return target_part.substr(folder.size());
  return "/" + target_part;
}

// ---- zip ---------------------------------------------------------------------------------------

struct Part {
  std::string name;
  std::string bytes;
};

std::vector<Part> ReadZip(std::string_view bytes) {
  if (bytes.size() > kMaxPackageBytes) throw XlsxError("ファイルが大きすぎます。");
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (!src) throw XlsxError("Excelファイル(.xlsx)として読み込めません。");
  zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &error);
  if (!za) {
    zip_source_free(src);
    zip_error_fini(&error);
    throw XlsxError("Excelファイル(.xlsx)ではありません。(zip形式ではありません)");
  }
  std::vector<Part> parts;
  size_t total = 0;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  try {
    if (n < 0 || static_cast<size_t>(n) > kMaxParts) throw XlsxError("ブックの部品が多すぎます。");
    for (zip_int64_t i = 0; i < n; ++i) {
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !st.name) {
        throw XlsxError("Excelファイルの中身が壊れています。");
      }
      std::string name = st.name;
      if (!name.empty() && name.back() == '/') continue;
      if (!(st.valid & ZIP_STAT_SIZE) || st.size > kMaxPartBytes ||
          total + st.size > kMaxPackageBytes) {
        throw XlsxError("ブックの部品「" + name + "」が大きすぎます。(展開後の大きさは部品ごとに" +
                        std::to_string(kMaxPartBytes >> 20) + "MB、全体で" +
                        std::to_string(kMaxPackageBytes >> 20) + "MBまで)");
      }
      total += st.size;
      std::string data(static_cast<size_t>(st.size), '\0');
      zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
      if (!f) throw XlsxError("Excelファイルの中身を読めません: " + name);
      zip_int64_t got = 0;
      while (got < static_cast<zip_int64_t>(st.size)) {
        const zip_int64_t r =
            zip_fread(f, data.data() + got, st.size - static_cast<zip_uint64_t>(got));
        if (r <= 0) break;
        got += r;
      }
      zip_fclose(f);
      if (got != static_cast<zip_int64_t>(st.size)) {
        throw XlsxError("Excelファイルの中身が壊れています: " + name);
      }
      // A name held twice: the first one counts.
      bool seen = false;
      for (const Part& p : parts) seen |= p.name == name;
      if (!seen) parts.push_back({std::move(name), std::move(data)});
    }
  } catch (...) {
    zip_discard(za);
    throw;
  }
  zip_discard(za);
  return parts;
}

std::string WriteZip(const std::vector<const Part*>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!src) throw XlsxError("ブックを書き出せません。");
  zip_source_keep(src);
  zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &error);
  if (!za) {
    zip_source_free(src);
    throw XlsxError("ブックを書き出せません。");
  }
  for (const Part* p : parts) {
    zip_source_t* s = zip_source_buffer(za, p->bytes.data(), p->bytes.size(), 0);
    const zip_int64_t idx = s ? zip_file_add(za, p->name.c_str(), s, ZIP_FL_ENC_UTF_8) : -1;
    if (idx < 0) {
      if (s) zip_source_free(s);
      zip_discard(za);
      zip_source_free(src);
      throw XlsxError("ブックを書き出せません: " + p->name);
    }
    // Fast deflate: the parts are plain XML, level 1 keeps most of the gain.
    zip_set_file_compression(za, static_cast<zip_uint64_t>(idx), ZIP_CM_DEFLATE, 1);
  }
  if (zip_close(za) != 0) {
    zip_discard(za);
    zip_source_free(src);
    throw XlsxError("ブックを書き出せません。");
  }
  std::string out;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_source_open(src) == 0) {
    if (zip_source_stat(src, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
      out.resize(static_cast<size_t>(st.size));
      zip_int64_t got = 0;
      while (got < static_cast<zip_int64_t>(st.size)) {
        const zip_int64_t r =
            zip_source_read(src, out.data() + got, st.size - static_cast<zip_uint64_t>(got));
        if (r <= 0) break;
        got += r;
      }
      out.resize(static_cast<size_t>(got));
    }
    zip_source_close(src);
  }
  zip_source_free(src);
  if (out.empty()) throw XlsxError("ブックを書き出せません。");
  return out;
}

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

Attributes AttributesOf(pugi::xml_node node, std::initializer_list<std::string_view> skip) {
  Attributes out;
  for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
    bool skipped = false;
    for (std::string_view s : skip) skipped |= LocalName(a.name()) == s;
    if (!skipped) out.emplace_back(a.name(), a.value());
  }
  return out;
}

const std::string* FindAttr(const Attributes& attrs, std::string_view name) {
  for (const auto& [k, v] : attrs) {
    if (LocalName(k.c_str()) == name) return &v;
  }
  return nullptr;
}

void SetAttr(Attributes& attrs, const std::string& name, const std::string& value) {
  for (auto& [k, v] : attrs) {
    if (k == name) {
      v = value;
      return;
    }
  }
  attrs.emplace_back(name, value);
}

void RemoveAttr(Attributes& attrs, std::string_view name) {
  attrs.erase(std::remove_if(attrs.begin(), attrs.end(),
                             [&](const auto& kv) { return LocalName(kv.first.c_str()) == name; }),
              attrs.end());
}

struct SharedString {
  std::string text;
  std::string xml;  // the content of <si>; made from `text` when saved for a plain new string
  std::string reading;
  bool plain_new = false;
};

// The text and reading of an <si> or <is>.
SharedString ReadRichText(pugi::xml_node node) {
  SharedString s;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    const std::string_view local = LocalName(c.name());
    if (local == "t") {
      s.text += DecodeEscapes(c.text().get());
    } else if (local == "r") {
      for (pugi::xml_node t : Children(c, "t")) s.text += DecodeEscapes(t.text().get());
    } else if (local == "rPh") {
      for (pugi::xml_node t : Children(c, "t")) s.reading += DecodeEscapes(t.text().get());
    }
  }
  std::ostringstream os;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    c.print(os, "", pugi::format_raw);
  }
  s.xml = os.str();
  return s;
}

const std::string kEmpty;

}  // namespace

// ---- escapes -----------------------------------------------------------------------------------

std::string DecodeEscapes(std::string_view s) {
  if (s.find("_x") == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (IsEscapeAt(s, i)) {
      uint32_t cp = 0;
      std::from_chars(s.data() + i + 2, s.data() + i + 6, cp, 16);
      AppendUtf8(out, cp);
      i += 7;
    } else {
      out += s[i++];
    }
  }
  return out;
}

std::string EncodeEscapes(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  char buf[8];
  for (size_t i = 0; i < s.size();) {
    const size_t len = Utf8Length(s, i);
    if (len == 0) {
      out += "\xEF\xBF\xBD";  // a byte that is no UTF-8
      ++i;
      continue;
    }
    const uint32_t cp = CodePoint(s, i, len);
    if ((cp < 0x20 && cp != '\t' && cp != '\n') || cp == 0xFFFE || cp == 0xFFFF) {
      std::snprintf(buf, sizeof buf, "_x%04X_", cp);
      out += buf;
    } else if (IsEscapeAt(s, i)) {
      out += "_x005F_";  // a literal "_xHHHH_" keeps its underscore
      ++i;
      continue;
    } else {
      out.append(s.substr(i, len));
    }
    i += len;
  }
  return out;
}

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

Workbook::Workbook() : impl_(std::make_unique<Impl>()) {}
// The sheets answer through their workbook: a move points them at the new one.
Workbook::Workbook(Workbook&& o) noexcept
    : impl_(std::move(o.impl_)),
      sheets_(std::move(o.sheets_)),
      names_(std::move(o.names_)),
      active_(o.active_),
      next_uid_(o.next_uid_) {
  for (auto& s : sheets_) s->wb_ = this;
}

Workbook& Workbook::operator=(Workbook&& o) noexcept {
  if (this == &o) return *this;
  impl_ = std::move(o.impl_);
  sheets_ = std::move(o.sheets_);
  names_ = std::move(o.names_);
  active_ = o.active_;
  next_uid_ = o.next_uid_;
  for (auto& s : sheets_) s->wb_ = this;
  return *this;
}
Workbook::~Workbook() = default;

Workbook Workbook::Open(const fs::path& file) {
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) throw XlsxError("ファイルを開けません: " + file.string());
  if (size > kMaxPackageBytes) throw XlsxError("ファイルが大きすぎます: " + file.string());
  std::ifstream in(file, std::ios::binary);
  if (!in) throw XlsxError("ファイルを開けません: " + file.string());
  std::string bytes(static_cast<size_t>(size), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(size));
  if (in.gcount() != static_cast<std::streamsize>(size)) {
    throw XlsxError("ファイルを読めません: " + file.string());
  }
  return FromBytes(bytes);
}

Workbook Workbook::FromBytes(std::string_view bytes) {
  Workbook wb;
  Impl& im = *wb.impl_;
  im.parts = ReadZip(bytes);
  // The trees of the parts take far more memory than their text: counted before any is built.
  size_t elements = 0;
  for (const Part& p : im.parts) {
    if (!EndsWith(p.name, ".xml") && !EndsWith(p.name, ".rels")) continue;
    elements += CountElements(p.bytes);
    if (elements > kMaxElements) {
      throw XlsxError("ブックの中身が多すぎます。(XMLの要素は全体で" +
                      std::to_string(kMaxElements) + "個まで)");
    }
  }

  Part* types = im.FindPart("[Content_Types].xml");
  if (!types)
    throw XlsxError("Excelファイル(.xlsx)ではありません。([Content_Types].xml がありません)");
  Load(im.types, types->bytes, types->name);

  // The workbook part, from the package's relationships.
  Part* root_rels = im.FindPart("_rels/.rels");
  if (!root_rels) throw XlsxError("Excelファイル(.xlsx)ではありません。(_rels/.rels がありません)");
  {
    pugi::xml_document doc;
    Load(doc, root_rels->bytes, root_rels->name);
    for (pugi::xml_node r : Children(Root(doc), "Relationship")) {
      std::string_view type = Attr(r, "Type").value();
      if (type.size() >= 15 && type.substr(type.size() - 15) == "/officeDocument") {
        im.workbook_part = ResolveTarget("", Attr(r, "Target").value());
        break;
      }
    }
  }
  Part* wbpart = im.workbook_part.empty() ? nullptr : im.FindPart(im.workbook_part);
  if (!wbpart) throw XlsxError("Excelファイル(.xlsx)ではありません。(ブックの本体がありません)");
  Load(im.workbook, wbpart->bytes, wbpart->name);
  if (LocalName(Root(im.workbook).name()) != "workbook") {
    throw XlsxError("Excelファイル(.xlsx)ではありません。(ワークブックではありません)");
  }
  im.wb_prefix = Prefix(Root(im.workbook));
  im.workbook_rels_part = RelsPartOf(im.workbook_part);
  Part* relpart = im.FindPart(im.workbook_rels_part);
  if (!relpart) throw XlsxError("ブックの関連付け(" + im.workbook_rels_part + ")がありません。");
  Load(im.rels, relpart->bytes, relpart->name);

  std::map<std::string, std::pair<std::string, std::string>> rel_of;  // id -> type, part
  for (pugi::xml_node r : Children(Root(im.rels), "Relationship")) {
    if (std::string_view(Attr(r, "TargetMode").value()) == "External") continue;
    const std::string part = ResolveTarget(im.workbook_part, Attr(r, "Target").value());
    const std::string type = Attr(r, "Type").value();
    rel_of[Attr(r, "Id").value()] = {type, part};
    if (type == kSharedStringsType) im.sst_part = part;
    if (type == kStylesType) im.styles_part = part;
  }

  // Styles first: the cells' display needs them.
  if (Part* p = im.styles_part.empty() ? nullptr : im.FindPart(im.styles_part)) {
    Load(im.styles, p->bytes, p->name);
  } else {
    im.MakeMinimalStyles();
  }
  im.IndexStyles();
  if (im.xfs.empty()) throw XlsxError("ブックの書式(styles)が壊れています。");

  if (Part* p = im.sst_part.empty() ? nullptr : im.FindPart(im.sst_part)) {
    pugi::xml_document doc;
    Load(doc, p->bytes, p->name);
    for (pugi::xml_node si : Children(Root(doc), "si")) {
      SharedString s = ReadRichText(si);
      const bool plain = s.reading.empty() && Children(si, "r").empty();
      if (plain) im.plain.emplace(s.text, static_cast<int>(im.strings.size()));
      im.strings.push_back(std::move(s));
    }
  }

  // Sheets in the order of the workbook.
  pugi::xml_node sheets = Child(Root(im.workbook), "sheets");
  for (pugi::xml_node s : Children(sheets, "sheet")) {
    const std::string id = Attr(s, "id").value();
    auto it = rel_of.find(id);
    if (it == rel_of.end())
      throw XlsxError("シート「" + std::string(Attr(s, "name").value()) + "」の本体がありません。");
    if (it->second.first != kWorksheetType) {
      throw XlsxError("グラフシートなど、表ではないシートを含むブックは扱えません。");
    }
    Part* part = im.FindPart(it->second.second);
    if (!part)
      throw XlsxError("シート「" + std::string(Attr(s, "name").value()) + "」の本体がありません。");
    Sheet& sheet = wb.AddSheetObject();
    sheet.name_ = Attr(s, "name").value();
    sheet.part_ = part->name;
    sheet.rel_id_ = id;
    sheet.sheet_attrs_ = AttributesOf(s, {"name", "id"});
    wb.ParseSheet(sheet, part->bytes);
  }
  if (wb.sheets_.empty()) throw XlsxError("ブックにシートがありません。");

  if (pugi::xml_node view = Child(Child(Root(im.workbook), "bookViews"), "workbookView")) {
    wb.active_ = std::clamp(Attr(view, "activeTab").as_int(0), 0, wb.SheetCount() - 1);
  }

  // Names: each with its scope.
  for (pugi::xml_node n : Children(Child(Root(im.workbook), "definedNames"), "definedName")) {
    DefinedName d;
    d.name = Attr(n, "name").value();
    d.formula = n.text().get();
    if (pugi::xml_attribute local = Attr(n, "localSheetId")) {
      const int i = local.as_int(-1);
      if (i < 0 || i >= wb.SheetCount()) continue;  // a name of no sheet
      d.scope = wb.sheets_[static_cast<size_t>(i)]->uid_;
    }
    d.other = AttributesOf(n, {"name", "localSheetId"});
    if (!d.name.empty()) wb.names_.push_back(std::move(d));
  }

  // The calculation chain goes stale with any change: the program rebuilds it.
  for (auto& [id, rel] : rel_of) {
    if (rel.first.size() >= 11 && rel.first.substr(rel.first.size() - 11) == "/calcChain") {
      im.removed.insert(rel.second);
      im.RemoveOverride(rel.second);
      im.RemoveRelationship(id);
    }
  }
  return wb;
}

Sheet& Workbook::AddSheetObject() {
  auto s = std::unique_ptr<Sheet>(new Sheet());
  s->wb_ = this;
  s->uid_ = next_uid_++;
  sheets_.push_back(std::move(s));
  return *sheets_.back();
}

void Workbook::ParseSheet(Sheet& s, std::string_view xml) {
  // Counted on the text, before the tree of a sheet too big to hold is built.
  const SheetSize size = CountRowsAndCells(xml);
  if (size.rows > static_cast<size_t>(kMaxSheetRows)) {
    throw XlsxError("シート「" + s.name_ + "」の行が多すぎます。(" + std::to_string(kMaxSheetRows) +
                    "行まで)");
  }
  if (size.cells > static_cast<size_t>(kMaxSheetCells)) {
    throw XlsxError("シート「" + s.name_ + "」のセルが多すぎます。(" +
                    std::to_string(kMaxSheetCells) + "個まで)");
  }
  s.doc_ = std::make_shared<pugi::xml_document>();
  Load(*s.doc_, xml, s.part_);
  pugi::xml_node root = Root(*s.doc_);
  if (LocalName(root.name()) != "worksheet")
    throw XlsxError("シート「" + s.name_ + "」が壊れています。");
  s.prefix_ = Prefix(root);
  if (pugi::xml_node fmt = Child(root, "sheetFormatPr")) {
    if (pugi::xml_attribute w = Attr(fmt, "defaultColWidth")) s.default_width_ = w.as_double(9);
  }
  if (pugi::xml_node dim = Child(root, "dimension")) root.remove_child(dim);
  if (pugi::xml_node cols = Child(root, "cols")) {
    for (pugi::xml_node c : Children(cols, "col")) {
      const int lo = std::clamp(Attr(c, "min").as_int(0), 0, kMaxCol);
      const int hi = std::clamp(Attr(c, "max").as_int(0), 0, kMaxCol);
      if (lo < 1 || hi < lo) continue;
      s.cols_.push_back({lo, hi, AttributesOf(c, {"min", "max"})});
    }
    root.remove_child(cols);
  }
  if (pugi::xml_node merges = Child(root, "mergeCells")) {
    for (pugi::xml_node m : Children(merges, "mergeCell")) {
      if (std::optional<Range> r = ParseRange(Attr(m, "ref").value())) s.merges_.push_back(*r);
    }
    root.remove_child(merges);
  }
  if (pugi::xml_node breaks = Child(root, "rowBreaks")) {
    for (pugi::xml_node b : Children(breaks, "brk")) {
      const int id = Attr(b, "id").as_int(-1);
      if (id >= 1 && id < kMaxRow) s.breaks_.insert(id + 1);
    }
    root.remove_child(breaks);
  }
  pugi::xml_node data = Child(root, "sheetData");
  if (!data) data = InsertOrdered(root, kWorksheetOrder, s.prefix_, "sheetData");

  struct Master {
    std::string formula;
    int row, col;
  };
  std::map<std::string, Master> shared;
  int last_row = 0;
  for (pugi::xml_node rn = data.first_child(); rn; rn = rn.next_sibling()) {
    if (rn.type() != pugi::node_element || LocalName(rn.name()) != "row") continue;
    int r = Attr(rn, "r").as_int(last_row + 1);
    if (r < 1 || r > kMaxRow) continue;
    last_row = r;
    Row& row = s.rows_[r];
    Attributes attrs = AttributesOf(rn, {"r", "spans"});
    if (!attrs.empty()) row.attrs = std::move(attrs);
    int last_col = 0;
    for (pugi::xml_node cn = rn.first_child(); cn; cn = cn.next_sibling()) {
      if (cn.type() != pugi::node_element || LocalName(cn.name()) != "c") continue;
      int col = last_col + 1;
      if (pugi::xml_attribute ra = Attr(cn, "r")) {
        std::optional<CellRef> ref = ParseCell(ra.value());
        if (!ref) continue;
        col = ref->col;
      }
      if (col < 1 || col > kMaxCol) continue;
      last_col = col;
      Cell cell;
      cell.style = std::max(0, Attr(cn, "s").as_int(0));
      cell.phonetic_shown = Attr(cn, "ph").as_bool(false);
      const std::string_view type = Attr(cn, "t").value();
      pugi::xml_node v = Child(cn, "v");
      const std::string vtext = v ? v.text().get() : "";
      if (pugi::xml_node f = Child(cn, "f")) {
        const std::string_view ft = Attr(f, "t").value();
        cell.formula = f.text().get();
        s.may_have_formulas_ = true;
        if (ft == "shared") {
          const std::string si = Attr(f, "si").value();
          if (!cell.formula.empty()) {
            shared[si] = {cell.formula, r, col};
          } else if (auto m = shared.find(si); m != shared.end()) {
            cell.formula =
                MoveRelativeRefs(m->second.formula, r - m->second.row, col - m->second.col);
          }
        } else if (!ft.empty() && ft != "normal") {
          std::ostringstream os;
          for (pugi::xml_attribute a = f.first_attribute(); a; a = a.next_attribute()) {
            os << ' ' << a.name() << "=\"" << XmlAttr(a.value()) << '"';
          }
          cell.formula_attrs = os.str();
        }
      }
      if (type == "s") {
        const int idx = ParseInt(vtext, -1);
        if (v && idx >= 0 && idx < static_cast<int>(impl_->strings.size())) {
          cell.kind = CellKind::kText;
          cell.string_index = idx;
        } else if (v) {
          cell.kind = CellKind::kText;
          cell.string_index = AddString("", "", 0);
        }
      } else if (type == "inlineStr") {
        if (pugi::xml_node is = Child(cn, "is")) {
          SharedString ss = ReadRichText(is);
          cell.kind = CellKind::kText;
          cell.string_index = static_cast<int>(impl_->strings.size());
          impl_->strings.push_back(std::move(ss));
        }
      } else if (type == "str" || type == "d") {
        if (v) {
          cell.kind = CellKind::kText;
          if (cell.formula.empty()) {
            cell.string_index = AddString(DecodeEscapes(vtext), "", 0);
          } else {
            cell.text = DecodeEscapes(vtext);
          }
        }
      } else if (type == "b") {
        if (v) {
          cell.kind = CellKind::kBool;
          cell.number = ParseInt(vtext, 0) != 0 ? 1 : 0;
        }
      } else if (type == "e") {
        if (v) {
          cell.kind = CellKind::kError;
          cell.text = vtext;
        }
      } else if (v) {
        if (std::optional<double> num = ParseNumber(vtext)) {
          cell.kind = CellKind::kNumber;
          cell.number = *num;
        }
      }
      row.cells[col] = std::move(cell);
    }
  }
  while (data.first_child()) data.remove_child(data.first_child());
}

int Workbook::AddString(std::string_view text, std::string_view reading, int font) {
  Impl& im = *impl_;
  if (reading.empty()) {
    auto it = im.plain.find(text);
    if (it != im.plain.end()) return it->second;
  }
  SharedString s;
  s.text = std::string(text);
  s.reading = std::string(reading);
  s.plain_new = reading.empty();
  if (!reading.empty()) {
    s.xml = TElement(text);
    s.xml += "<rPh sb=\"0\" eb=\"" + std::to_string(Utf16Length(text)) + "\">" + TElement(reading) +
             "</rPh><phoneticPr fontId=\"" + std::to_string(std::max(font, 0)) + "\"/>";
  }
  const int idx = static_cast<int>(im.strings.size());
  if (reading.empty()) im.plain.emplace(s.text, idx);
  im.strings.push_back(std::move(s));
  return idx;
}

const std::string& Workbook::SharedText(int index) const {
  if (index < 0 || index >= static_cast<int>(impl_->strings.size())) return kEmpty;
  return impl_->strings[static_cast<size_t>(index)].text;
}

// ---- sheets ------------------------------------------------------------------------------------

Sheet& Workbook::sheet(int index) {
  if (index < 0 || index >= SheetCount()) throw XlsxError("シートの番号が範囲外です。");
  return *sheets_[static_cast<size_t>(index)];
}

const Sheet& Workbook::sheet(int index) const {
  if (index < 0 || index >= SheetCount()) throw XlsxError("シートの番号が範囲外です。");
  return *sheets_[static_cast<size_t>(index)];
}

int Workbook::SheetIndex(std::string_view name) const {
  for (int i = 0; i < SheetCount(); ++i) {
    if (SameSheetName(sheets_[static_cast<size_t>(i)]->name_, name)) return i;
  }
  return -1;
}

Sheet& Workbook::SheetNamed(std::string_view name) {
  const int i = SheetIndex(name);
  if (i < 0) throw XlsxError("シート「" + std::string(name) + "」がありません。");
  return sheet(i);
}

int Workbook::SheetIndexOfUid(uint32_t uid) const {
  for (int i = 0; i < SheetCount(); ++i) {
    if (sheets_[static_cast<size_t>(i)]->uid_ == uid) return i;
  }
  return -1;
}

void Workbook::SelectSheet(int index) {
  sheet(index);
  active_ = index;
}

std::string Workbook::ValidSheetName(std::string_view wanted) {
  std::string out;
  for (size_t i = 0; i < wanted.size();) {
    size_t len = Utf8Length(wanted, i);
    if (len == 0) {
      ++i;
      continue;
    }
    const char c = wanted[i];
    if (len == 1 && static_cast<unsigned char>(c) < 0x20) {
      out += '_';
    } else if (len == 1 && c == '[') {
      out += "［";
    } else if (len == 1 && c == ']') {
      out += "］";
    } else if (len == 1 && c == ':') {
      out += "：";
    } else if (len == 1 && c == '*') {
      out += "＊";
    } else if (len == 1 && c == '?') {
      out += "？";
    } else if (len == 1 && c == '/') {
      out += "／";
    } else if (len == 1 && c == '\\') {
      out += "＼";
    } else {
      out.append(wanted.substr(i, len));
    }
    i += len;
  }
  if (!out.empty() && out.front() == '\'') out.replace(0, 1, "’");
  // At most 31 characters (UTF-16 units), never half a character.
  std::string cut;
  size_t units = 0;
  for (size_t i = 0; i < out.size();) {
    size_t len = Utf8Length(out, i);
    if (len == 0) len = 1;
    const size_t u = len == 4 ? 2 : 1;
    if (units + u > 31) break;
    cut.append(out.substr(i, len));
    units += u;
    i += len;
  }
  if (!cut.empty() && cut.back() == '\'') cut.replace(cut.size() - 1, 1, "’");
  return cut.empty() ? "Sheet" : cut;
}

std::string Workbook::UniqueSheetName(std::string_view wanted) const {
  const std::string base = ValidSheetName(wanted);
  if (SheetIndex(base) < 0) return base;
  for (int n = 2;; ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    std::string stem = base;
    // Cut the stem until stem + suffix fits in 31 characters.
    while (Utf16Length(stem) + suffix.size() > 31 && !stem.empty()) {
      size_t i = stem.size() - 1;
      while (i > 0 && (static_cast<unsigned char>(stem[i]) >> 6) == 2) --i;
      stem.erase(i);
    }
    const std::string candidate = ValidSheetName(stem + suffix);
    if (SheetIndex(candidate) < 0) return candidate;
  }
}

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

int Workbook::CopySheet(int source, int before) {
  Sheet& src = sheet(source);
  before = std::clamp(before, 0, SheetCount());
  auto copy = std::unique_ptr<Sheet>(new Sheet());
  copy->wb_ = this;
  copy->uid_ = next_uid_++;
  copy->name_ = UniqueSheetName(src.name_);
  copy->doc_ = std::make_shared<pugi::xml_document>();
  copy->doc_->reset(*src.doc_);
  copy->prefix_ = src.prefix_;
  copy->rows_ = src.rows_;
  copy->merges_ = src.merges_;
  copy->breaks_ = src.breaks_;
  copy->cols_ = src.cols_;
  copy->default_width_ = src.default_width_;
  copy->may_have_formulas_ = src.may_have_formulas_;
  copy->sheet_attrs_ = src.sheet_attrs_;
  RemoveAttr(copy->sheet_attrs_, "sheetId");
  // The copy gets no relationships of its own: what needs one (printer settings, drawings) stays
  // with the source.
  {
    pugi::xml_node root = Root(*copy->doc_);
    for (const char* local : {"drawing", "legacyDrawing", "legacyDrawingHF", "drawingHF", "picture",
                              "oleObjects", "controls", "tableParts", "hyperlinks"}) {
      while (pugi::xml_node n = Child(root, local)) root.remove_child(n);
    }
    if (pugi::xml_node ps = Child(root, "pageSetup")) {
      if (pugi::xml_attribute id = Attr(ps, "id")) ps.remove_attribute(id);
    }
  }
  // A new part name and relationship.
  int n = 1;
  auto taken = [&](const std::string& part) {
    if (impl_->FindPart(part)) return true;
    for (const auto& s : sheets_) {
      if (s->part_ == part) return true;
    }
    return false;
  };
  std::string part;
  do {
    part = FolderOf(impl_->workbook_part) + "worksheets/sheet" + std::to_string(n++) + ".xml";
  } while (taken(part));
  copy->part_ = part;
  copy->rel_id_ = impl_->AddRelationship(kWorksheetType, part);
  impl_->AddOverride(part, kWorksheetContent);

  // Names: the source's own, and the workbook's that stand for a range of the source, become the
  // copy's own.
  const std::string src_name = src.name_;
  std::vector<DefinedName> added;
  for (const DefinedName& d : names_) {
    bool take = d.scope == src.uid_;
    if (d.scope == 0) {
      std::optional<FormulaRef> ref = SingleRef(d.formula);
      bool local_exists = false;
      for (const DefinedName& o : names_) {
        local_exists |= o.scope == src.uid_ && LowerEquals(o.name, d.name);
      }
      take = ref && ref->sheet && SameSheetName(*ref->sheet, src_name) && !local_exists;
    }
    if (!take) continue;
    DefinedName c = d;
    c.scope = copy->uid_;
    c.formula = RefsAfterSheetRename(d.formula, src_name, copy->name_);
    added.push_back(std::move(c));
  }
  names_.insert(names_.end(), added.begin(), added.end());
  // Formulas of the copy that name the source sheet itself now name the copy.
  for (auto& [r, row] : copy->rows_) {
    for (auto& [c, cell] : row.cells) {
      if (!cell.formula.empty())
        cell.formula = RefsAfterSheetRename(cell.formula, src_name, copy->name_);
    }
  }
  sheets_.insert(sheets_.begin() + before, std::move(copy));
  active_ = before;
  return before;
}

void Workbook::RenameSheet(int index, std::string_view name) {
  Sheet& s = sheet(index);
  if (ValidSheetName(name) != name) {
    throw XlsxError("シート名「" + std::string(name) + "」は使えません。");
  }
  const int other = SheetIndex(name);
  if (other >= 0 && other != index) {
    throw XlsxError("シート名「" + std::string(name) + "」は他のシートで使われています。");
  }
  const std::string old = s.name_;
  s.name_ = std::string(name);
  for (DefinedName& n : names_) n.formula = RefsAfterSheetRename(n.formula, old, s.name_);
  for (auto& sh : sheets_) {
    if (!sh->may_have_formulas_) continue;
    for (auto& [r, row] : sh->rows_) {
      for (auto& [c, cell] : row.cells) {
        if (!cell.formula.empty()) cell.formula = RefsAfterSheetRename(cell.formula, old, s.name_);
      }
    }
  }
}

void Workbook::DeleteSheet(int index) {
  Sheet& s = sheet(index);
  if (SheetCount() == 1) throw XlsxError("ブックの最後のシートは削除できません。");
  const uint32_t uid = s.uid_;
  const std::string name = s.name_;
  impl_->RemoveRelationship(s.rel_id_);
  impl_->RemoveOverride(s.part_);
  impl_->removed.insert(s.part_);
  impl_->removed.insert(RelsPartOf(s.part_));
  names_.erase(std::remove_if(names_.begin(), names_.end(),
                              [&](const DefinedName& d) { return d.scope == uid; }),
               names_.end());
  sheets_.erase(sheets_.begin() + index);
  for (DefinedName& n : names_) n.formula = RefsAfterSheetDelete(n.formula, name);
  for (auto& sh : sheets_) {
    if (!sh->may_have_formulas_) continue;
    for (auto& [r, row] : sh->rows_) {
      for (auto& [c, cell] : row.cells) {
        if (!cell.formula.empty()) cell.formula = RefsAfterSheetDelete(cell.formula, name);
      }
    }
  }
  if (active_ > index || active_ >= SheetCount()) active_ = std::max(0, active_ - 1);
}

void Workbook::MoveSheet(int from, int to) {
  sheet(from);
  to = std::clamp(to, 0, SheetCount() - 1);
  if (from == to) return;
  const uint32_t active_uid = sheets_[static_cast<size_t>(active_)]->uid_;
  auto moving = std::move(sheets_[static_cast<size_t>(from)]);
  sheets_.erase(sheets_.begin() + from);
  sheets_.insert(sheets_.begin() + to, std::move(moving));
  active_ = SheetIndexOfUid(active_uid);
}

// ---- names -------------------------------------------------------------------------------------

std::optional<Workbook::NameTarget> Workbook::FindName(int sheet_index,
                                                       std::string_view name) const {
  const uint32_t scope = sheet_index >= 0 && sheet_index < SheetCount()
                             ? sheets_[static_cast<size_t>(sheet_index)]->uid_
                             : 0;
  auto resolve = [&](const DefinedName& d) -> std::optional<NameTarget> {
    std::optional<FormulaRef> ref = SingleRef(d.formula);
    if (!ref) return std::nullopt;
    int target = -1;
    if (ref->sheet) {
      target = SheetIndex(*ref->sheet);
    } else {
      target = d.scope ? SheetIndexOfUid(d.scope) : sheet_index;
    }
    if (target < 0) return std::nullopt;
    return NameTarget{target, ref->range};
  };
  if (scope) {
    for (const DefinedName& d : names_) {
      if (d.scope == scope && LowerEquals(d.name, name)) return resolve(d);
    }
  }
  for (const DefinedName& d : names_) {
    if (d.scope == 0 && LowerEquals(d.name, name)) return resolve(d);
  }
  return std::nullopt;
}

void Workbook::SetName(std::string_view name, int scope_sheet, int target_sheet,
                       const Range& range) {
  const uint32_t scope = scope_sheet >= 0 ? sheet(scope_sheet).uid_ : 0;
  const std::string formula =
      QuotedSheetName(sheet(target_sheet).name_) + "!" + RangeName(range, true);
  for (DefinedName& d : names_) {
    if (d.scope == scope && LowerEquals(d.name, name)) {
      d.formula = formula;
      return;
    }
  }
  names_.push_back({std::string(name), scope, formula, {}});
}

int Workbook::ScopeIndex(const DefinedName& name) const {
  return name.scope ? SheetIndexOfUid(name.scope) : -1;
}

// ---- styles ------------------------------------------------------------------------------------

int Workbook::StyleCount() const { return static_cast<int>(impl_->xfs.size()); }

namespace {

void SetCount(pugi::xml_node list, std::string_view child) {
  const size_t n = Children(list, child).size();
  if (pugi::xml_attribute a = Attr(list, "count")) {
    a.set_value(static_cast<unsigned>(n));
  } else {
    list.append_attribute("count") = static_cast<unsigned>(n);
  }
}

void SetAttribute(pugi::xml_node node, const char* name, const std::string& value) {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) a = node.append_attribute(name);
  a.set_value(value.c_str());
}

}  // namespace

int Workbook::Impl::AddDerivedXf(pugi::xml_node xf, pugi::xml_node list, std::string_view child,
                                 const char* id_attr, const char* apply_attr,
                                 const std::string& key) {
  SetCount(list, child);
  pugi::xml_node cell_xfs = Child(Root(styles), "cellXfs");
  pugi::xml_node nx = cell_xfs.append_copy(xf);
  SetAttribute(nx, id_attr, std::to_string(Children(list, child).size() - 1));
  SetAttribute(nx, apply_attr, "1");
  SetCount(cell_xfs, "xf");
  IndexStyles();
  const int index = static_cast<int>(xfs.size()) - 1;
  derived[key] = index;
  return index;
}

int Workbook::StyleWithBottomBorder(int style, std::string_view border) {
  Impl& im = *impl_;
  const std::string key = "b" + std::to_string(style) + ":" + std::string(border);
  if (auto it = im.derived.find(key); it != im.derived.end()) return it->second;
  pugi::xml_node xf = im.Xf(style);
  pugi::xml_node root = Root(im.styles);
  pugi::xml_node borders = Child(root, "borders");
  if (!borders) throw XlsxError("ブックの書式に罫線の一覧がありません。");
  const int border_id = Attr(xf, "borderId").as_int(0);
  pugi::xml_node base = border_id >= 0 && border_id < static_cast<int>(im.borders.size())
                            ? im.borders[static_cast<size_t>(border_id)]
                            : pugi::xml_node();
  pugi::xml_node nb =
      base ? borders.append_copy(base) : borders.append_child((Prefix(borders) + "border").c_str());
  const std::string p = Prefix(nb);
  pugi::xml_node bottom = Child(nb, "bottom");
  if (!bottom) {
    pugi::xml_node after;
    for (const char* prev : {"top", "end", "right", "start", "left"}) {
      if ((after = Child(nb, prev))) break;
    }
    bottom = after ? nb.insert_child_after((p + "bottom").c_str(), after)
                   : nb.prepend_child((p + "bottom").c_str());
  }
  while (bottom.first_child()) bottom.remove_child(bottom.first_child());
  bottom.remove_attribute("style");
  if (!border.empty()) {
    bottom.append_attribute("style") = std::string(border).c_str();
    bottom.append_child((p + "color").c_str()).append_attribute("indexed") = 64;
  }
  return im.AddDerivedXf(xf, borders, "border", "borderId", "applyBorder", key);
}

int Workbook::StyleWithFont(int style, std::optional<std::string> name, std::optional<double> size,
                            std::optional<int> color_index) {
  Impl& im = *impl_;
  const std::string key = "f" + std::to_string(style) + ":" + (name ? *name : "-") + ":" +
                          (size ? NumberText(*size) : "-") + ":" +
                          (color_index ? std::to_string(*color_index) : "-");
  if (auto it = im.derived.find(key); it != im.derived.end()) return it->second;
  pugi::xml_node xf = im.Xf(style);
  pugi::xml_node root = Root(im.styles);
  pugi::xml_node fonts = Child(root, "fonts");
  if (!fonts) throw XlsxError("ブックの書式にフォントの一覧がありません。");
  const int font_id = Attr(xf, "fontId").as_int(0);
  pugi::xml_node base = font_id >= 0 && font_id < static_cast<int>(im.fonts.size())
                            ? im.fonts[static_cast<size_t>(font_id)]
                            : pugi::xml_node();
  pugi::xml_node nf =
      base ? fonts.append_copy(base) : fonts.append_child((Prefix(fonts) + "font").c_str());
  const std::string p = Prefix(nf);
  auto set_val = [&](const char* local, const std::string& value) {
    pugi::xml_node n = Child(nf, local);
    if (!n) n = nf.append_child((p + local).c_str());
    while (n.first_attribute()) n.remove_attribute(n.first_attribute());
    n.append_attribute("val") = value.c_str();
  };
  if (size) set_val("sz", NumberText(*size));
  if (name) {
    set_val("name", *name);
    // A theme font scheme would override the name.
    if (pugi::xml_node scheme = Child(nf, "scheme")) nf.remove_child(scheme);
    if (!name->empty() && static_cast<unsigned char>((*name)[0]) >= 0x80) set_val("charset", "128");
  }
  if (color_index) {
    pugi::xml_node c = Child(nf, "color");
    if (!c) c = nf.append_child((p + "color").c_str());
    while (c.first_attribute()) c.remove_attribute(c.first_attribute());
    c.append_attribute("indexed") = *color_index;
  }
  return im.AddDerivedXf(xf, fonts, "font", "fontId", "applyFont", key);
}

bool Workbook::Bold(int style) const {
  const int font_id = Attr(impl_->Xf(style), "fontId").as_int(0);
  if (font_id < 0 || font_id >= static_cast<int>(impl_->fonts.size())) return false;
  pugi::xml_node b = Child(impl_->fonts[static_cast<size_t>(font_id)], "b");
  return b && std::string_view(Attr(b, "val").as_string("1")) != "0" &&
         std::string_view(Attr(b, "val").as_string("1")) != "false";
}

int Workbook::StyleWithoutBold(int style) {
  if (!Bold(style)) return style;
  Impl& im = *impl_;
  const std::string key = "nb" + std::to_string(style);
  if (auto it = im.derived.find(key); it != im.derived.end()) return it->second;
  pugi::xml_node xf = im.Xf(style);
  pugi::xml_node root = Root(im.styles);
  pugi::xml_node fonts = Child(root, "fonts");
  const int font_id = Attr(xf, "fontId").as_int(0);
  pugi::xml_node nf = fonts.append_copy(im.fonts[static_cast<size_t>(font_id)]);
  while (pugi::xml_node b = Child(nf, "b")) nf.remove_child(b);
  return im.AddDerivedXf(xf, fonts, "font", "fontId", "applyFont", key);
}

std::string Workbook::NumberFormat(int style) const {
  pugi::xml_node xf = impl_->Xf(style);
  const int id = Attr(xf, "numFmtId").as_int(0);
  auto it = impl_->numfmts.find(id);
  return it != impl_->numfmts.end() ? it->second : BuiltinNumberFormat(id);
}

std::string Workbook::EdgeStyle(int style, std::string_view edge) const {
  pugi::xml_node xf = impl_->Xf(style);
  const int id = Attr(xf, "borderId").as_int(0);
  if (id < 0 || id >= static_cast<int>(impl_->borders.size())) return {};
  pugi::xml_node b = impl_->borders[static_cast<size_t>(id)];
  pugi::xml_node e = Child(b, edge);
  if (!e && edge == "left") e = Child(b, "start");
  std::string s = e ? Attr(e, "style").value() : "";
  return s == "none" ? std::string() : s;
}

std::string Workbook::LeftBorder(int style) const { return EdgeStyle(style, "left"); }
std::string Workbook::BottomBorder(int style) const { return EdgeStyle(style, "bottom"); }

Workbook::FontInfo Workbook::Font(int style) const {
  FontInfo info;
  pugi::xml_node xf = impl_->Xf(style);
  const int id = Attr(xf, "fontId").as_int(0);
  if (id < 0 || id >= static_cast<int>(impl_->fonts.size())) return info;
  pugi::xml_node f = impl_->fonts[static_cast<size_t>(id)];
  info.name = Attr(Child(f, "name"), "val").value();
  info.size = Attr(Child(f, "sz"), "val").as_double(0);
  if (pugi::xml_node c = Child(f, "color")) {
    if (pugi::xml_attribute a = Attr(c, "indexed")) info.color_index = a.as_int();
  }
  return info;
}

// ---- saving ------------------------------------------------------------------------------------

std::string Workbook::SheetXml(const Sheet& s, const std::vector<int32_t>& string_map) const {
  pugi::xml_document doc;
  doc.reset(*s.doc_);
  pugi::xml_node root = Root(doc);
  const std::string& p = s.prefix_;
  const int index = s.Index();

  // The used range.
  int r1 = 0, r2 = 0, c1 = 0, c2 = 0;
  for (const auto& [r, row] : s.rows_) {
    for (const auto& [c, cell] : row.cells) {
      if (!r1) r1 = r;
      r2 = r;
      c1 = c1 ? std::min(c1, c) : c;
      c2 = std::max(c2, c);
    }
  }
  pugi::xml_node dim = InsertOrdered(root, kWorksheetOrder, p, "dimension");
  dim.append_attribute("ref") = r1 ? RangeName({r1, c1, r2, c2}).c_str() : "A1";

  if (pugi::xml_node views = Child(root, "sheetViews")) {
    for (pugi::xml_node v : Children(views, "sheetView")) {
      v.remove_attribute("tabSelected");
      if (index == active_) v.append_attribute("tabSelected") = "1";
    }
  }
  if (!s.cols_.empty()) {
    std::vector<Sheet::ColSpan> spans = s.cols_;
    std::sort(spans.begin(), spans.end(),
              [](const auto& a, const auto& b) { return a.min < b.min; });
    pugi::xml_node cols = InsertOrdered(root, kWorksheetOrder, p, "cols");
    for (size_t i = 0; i < spans.size(); ++i) {
      // Neighbours alike are written as one.
      int hi = spans[i].max;
      while (i + 1 < spans.size() && spans[i + 1].min == hi + 1 &&
             spans[i + 1].attrs == spans[i].attrs) {
        hi = spans[++i].max;
      }
      pugi::xml_node col = cols.append_child((p + "col").c_str());
      col.append_attribute("min") = 0;  // set below, so min and max come first
      col.append_attribute("max") = hi;
      int lo = spans[i].min;
      for (size_t k = i;
           k > 0 && spans[k - 1].max + 1 == lo && spans[k - 1].attrs == spans[i].attrs; --k) {
        lo = spans[k - 1].min;
      }
      col.attribute("min").set_value(lo);
      for (const auto& [k, v] : spans[i].attrs) col.append_attribute(k.c_str()) = v.c_str();
    }
  }
  if (!s.merges_.empty()) {
    pugi::xml_node m = InsertOrdered(root, kWorksheetOrder, p, "mergeCells");
    m.append_attribute("count") = static_cast<unsigned>(s.merges_.size());
    for (const Range& r : s.merges_) {
      m.append_child((p + "mergeCell").c_str()).append_attribute("ref") = RangeName(r).c_str();
    }
  }
  if (!s.breaks_.empty()) {
    pugi::xml_node b = InsertOrdered(root, kWorksheetOrder, p, "rowBreaks");
    b.append_attribute("count") = static_cast<unsigned>(s.breaks_.size());
    b.append_attribute("manualBreakCount") = static_cast<unsigned>(s.breaks_.size());
    for (int row : s.breaks_) {
      pugi::xml_node brk = b.append_child((p + "brk").c_str());
      brk.append_attribute("id") = row - 1;
      brk.append_attribute("max") = kMaxCol - 1;
      brk.append_attribute("man") = 1;
    }
  }
  pugi::xml_node data = Child(root, "sheetData");
  data.text().set(kSheetDataMark);
  const std::string xml = Serialize(doc);
  const size_t at = xml.find(kSheetDataMark);

  // The rows go straight in where the mark stood.
  std::string rows;
  size_t cells = 0;
  for (const auto& [r, row] : s.rows_) cells += row.cells.size();
  rows.reserve(xml.size() + s.rows_.size() * 32 + cells * 40);
  rows.append(xml, 0, at);
  // Column names and numbers written without a string of their own each time.
  static const std::vector<std::string> column_names = [] {
    std::vector<std::string> names(kMaxCol + 1);
    for (int c = 1; c <= kMaxCol; ++c) names[static_cast<size_t>(c)] = ColumnName(c);
    return names;
  }();
  auto append_int = [&rows](long long v) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    rows.append(buf, res.ptr);
  };
  for (const auto& [r, row] : s.rows_) {
    if (row.cells.empty() && row.attrs.empty()) continue;
    char row_number[16];
    const size_t row_len = static_cast<size_t>(
        std::to_chars(row_number, row_number + sizeof row_number, r).ptr - row_number);
    rows += '<';
    rows += p;
    rows += "row r=\"";
    rows.append(row_number, row_len);
    rows += '"';
    for (const auto& [k, v] : row.attrs) {
      rows += ' ';
      rows += k;
      rows += "=\"";
      AppendXml(rows, v, true);
      rows += '"';
    }
    if (row.cells.empty()) {
      rows += "/>";
      continue;
    }
    rows += '>';
    for (const auto& [c, cell] : row.cells) {
      rows += '<';
      rows += p;
      rows += "c r=\"";
      rows += column_names[static_cast<size_t>(c)];
      rows.append(row_number, row_len);
      rows += '"';
      if (cell.style > 0) {
        rows += " s=\"";
        append_int(cell.style);
        rows += '"';
      }
      const bool shared =
          cell.kind == CellKind::kText && cell.string_index >= 0 && cell.formula.empty();
      const char* type = nullptr;
      switch (cell.kind) {
        case CellKind::kText:
          type = shared ? "s" : "str";
          break;
        case CellKind::kBool:
          type = "b";
          break;
        case CellKind::kError:
          type = "e";
          break;
        case CellKind::kNumber:
        case CellKind::kBlank:
          break;
      }
      if (type) {
        rows += " t=\"";
        rows += type;
        rows += '"';
      }
      if (cell.phonetic_shown) rows += " ph=\"1\"";
      if (cell.formula.empty() && cell.kind == CellKind::kBlank) {
        rows += "/>";
        continue;
      }
      rows += '>';
      if (!cell.formula.empty()) {
        rows += '<';
        rows += p;
        rows += 'f';
        rows += cell.formula_attrs;
        rows += '>';
        AppendXml(rows, cell.formula, false);
        rows += "</";
        rows += p;
        rows += "f>";
      }
      if (cell.kind != CellKind::kBlank) {
        rows += '<';
        rows += p;
        rows += "v>";
        switch (cell.kind) {
          case CellKind::kNumber: {
            char buf[40];
            const auto res = std::to_chars(buf, buf + sizeof buf, cell.number);
            rows.append(buf, res.ptr);
            break;
          }
          case CellKind::kText:
            if (shared) {
              const int32_t mapped = cell.string_index < static_cast<int32_t>(string_map.size())
                                         ? string_map[static_cast<size_t>(cell.string_index)]
                                         : -1;
              append_int(std::max(mapped, 0));
            } else {
              AppendEncodedXml(
                  rows, cell.string_index >= 0 ? SharedText(cell.string_index) : cell.text, false);
            }
            break;
          case CellKind::kBool:
            rows += cell.number != 0 ? '1' : '0';
            break;
          case CellKind::kError:
            AppendXml(rows, cell.text, false);
            break;
          case CellKind::kBlank:
            break;
        }
        rows += "</";
        rows += p;
        rows += "v>";
      }
      rows += "</";
      rows += p;
      rows += "c>";
    }
    rows += "</";
    rows += p;
    rows += "row>";
  }
  rows.append(xml, at + std::strlen(kSheetDataMark), std::string::npos);
  return rows;
}

std::string Workbook::ToBytes() const {
  Impl& im = *impl_;
  // Shared strings that are still used, renumbered.
  std::vector<int32_t> string_map(im.strings.size(), -1);
  std::vector<int32_t> used;
  size_t references = 0;
  for (const auto& s : sheets_) {
    for (const auto& [r, row] : s->rows_) {
      for (const auto& [c, cell] : row.cells) {
        if (cell.kind != CellKind::kText || cell.string_index < 0 || !cell.formula.empty())
          continue;
        if (cell.string_index >= static_cast<int32_t>(string_map.size())) continue;
        ++references;
        int32_t& m = string_map[static_cast<size_t>(cell.string_index)];
        if (m < 0) {
          m = static_cast<int32_t>(used.size());
          used.push_back(cell.string_index);
        }
      }
    }
  }
  // Sorted by first use keeps the part stable; the map assigned them in that order already.

  pugi::xml_document wbdoc;
  wbdoc.reset(im.workbook);
  pugi::xml_node wroot = Root(wbdoc);
  const std::string& wp = im.wb_prefix;
  // The relationship namespace's prefix for r:id.
  std::string rprefix;
  for (pugi::xml_attribute a = wroot.first_attribute(); a; a = a.next_attribute()) {
    std::string_view n = a.name();
    if (n.rfind("xmlns:", 0) == 0 && std::string_view(a.value()) == kRelNs)
      rprefix = std::string(n.substr(6));
  }
  if (rprefix.empty()) {
    rprefix = "r";
    while (wroot.attribute(("xmlns:" + rprefix).c_str())) rprefix += "r";
    wroot.append_attribute(("xmlns:" + rprefix).c_str()) = kRelNs;
  }
  {
    pugi::xml_node sheets = EnsureChild(wroot, kWorkbookOrder, wp, "sheets");
    std::map<std::string, std::string> old_ids;  // rel id -> sheetId
    int max_id = 0;
    for (pugi::xml_node s : Children(sheets, "sheet")) {
      old_ids[Attr(s, "id").value()] = Attr(s, "sheetId").value();
      max_id = std::max(max_id, Attr(s, "sheetId").as_int(0));
    }
    while (sheets.first_child()) sheets.remove_child(sheets.first_child());
    for (const auto& s : sheets_) {
      pugi::xml_node n = sheets.append_child((wp + "sheet").c_str());
      n.append_attribute("name") = s->name_.c_str();
      std::string id;
      if (auto it = old_ids.find(s->rel_id_); it != old_ids.end() && !it->second.empty()) {
        id = it->second;
      } else {
        id = std::to_string(++max_id);
      }
      n.append_attribute("sheetId") = id.c_str();
      for (const auto& [k, v] : s->sheet_attrs_) {
        if (LocalName(k.c_str()) == "sheetId") continue;
        n.append_attribute(k.c_str()) = v.c_str();
      }
      n.append_attribute((rprefix + ":id").c_str()) = s->rel_id_.c_str();
    }
  }
  if (pugi::xml_node old = Child(wroot, "definedNames")) wroot.remove_child(old);
  if (!names_.empty()) {
    pugi::xml_node dn = InsertOrdered(wroot, kWorkbookOrder, wp, "definedNames");
    for (const DefinedName& d : names_) {
      pugi::xml_node n = dn.append_child((wp + "definedName").c_str());
      n.append_attribute("name") = d.name.c_str();
      if (d.scope) n.append_attribute("localSheetId") = SheetIndexOfUid(d.scope);
      for (const auto& [k, v] : d.other) n.append_attribute(k.c_str()) = v.c_str();
      n.text().set(d.formula.c_str());
    }
  }
  {
    pugi::xml_node views = EnsureChild(wroot, kWorkbookOrder, wp, "bookViews");
    pugi::xml_node view = Child(views, "workbookView");
    if (!view) view = views.append_child((wp + "workbookView").c_str());
    view.remove_attribute("activeTab");
    view.remove_attribute("firstSheet");
    view.append_attribute("activeTab") = active_;
    pugi::xml_node calc = EnsureChild(wroot, kWorkbookOrder, wp, "calcPr");
    calc.remove_attribute("fullCalcOnLoad");
    calc.append_attribute("fullCalcOnLoad") = "1";
  }

  // Shared strings part, added when the workbook had none.
  std::string sst_part = im.sst_part;
  pugi::xml_document types;
  types.reset(im.types);
  pugi::xml_document rels;
  rels.reset(im.rels);
  if (sst_part.empty() && !used.empty()) {
    sst_part = FolderOf(im.workbook_part) + "sharedStrings.xml";
    pugi::xml_node troot = Root(types);
    pugi::xml_node o = troot.append_child((Prefix(troot) + "Override").c_str());
    o.append_attribute("PartName") = ("/" + sst_part).c_str();
    o.append_attribute("ContentType") = kSharedStringsContent;
    pugi::xml_node rroot = Root(rels);
    std::set<std::string> ids;
    for (pugi::xml_node r : Children(rroot, "Relationship")) ids.insert(Attr(r, "Id").value());
    int n = 1;
    while (ids.count("rId" + std::to_string(n))) ++n;
    pugi::xml_node r = rroot.append_child((Prefix(rroot) + "Relationship").c_str());
    r.append_attribute("Id") = ("rId" + std::to_string(n)).c_str();
    r.append_attribute("Type") = kSharedStringsType;
    r.append_attribute("Target") = RelativeTarget(im.workbook_part, sst_part).c_str();
  }
  std::string sst;
  if (!sst_part.empty()) {
    sst =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"" +
        std::to_string(references) + "\" uniqueCount=\"" + std::to_string(used.size()) + "\">";
    size_t size = sst.size() + 6;
    for (int32_t i : used) size += im.strings[static_cast<size_t>(i)].text.size() + 20;
    sst.reserve(size + size / 8);
    for (int32_t i : used) {
      const SharedString& str = im.strings[static_cast<size_t>(i)];
      sst += "<si>";
      if (str.plain_new) {
        AppendTElement(sst, str.text);
      } else {
        sst += str.xml;
      }
      sst += "</si>";
    }
    sst += "</sst>";
  }

  std::vector<Part> generated;
  generated.reserve(sheets_.size() + 6);
  generated.push_back({"[Content_Types].xml", Serialize(types)});
  generated.push_back({im.workbook_part, Serialize(wbdoc)});
  generated.push_back({im.workbook_rels_part, Serialize(rels)});
  generated.push_back({im.styles_part, Serialize(im.styles)});
  if (!sst_part.empty()) generated.push_back({sst_part, sst});
  for (const auto& s : sheets_) generated.push_back({s->part_, SheetXml(*s, string_map)});

  std::vector<const Part*> order;
  std::set<std::string> placed;
  auto place = [&](const std::string& name) {
    for (const Part& g : generated) {
      if (g.name == name && placed.insert(name).second) order.push_back(&g);
    }
  };
  place("[Content_Types].xml");
  for (const Part& p : im.parts) {
    if (im.removed.count(p.name) || placed.count(p.name)) continue;
    bool is_generated = false;
    for (const Part& g : generated) is_generated |= g.name == p.name;
    if (is_generated) {
      place(p.name);
    } else {
      // Rels of a sheet no longer there, or of a copied sheet (none), stay only with their part.
      order.push_back(&p);
      placed.insert(p.name);
    }
  }
  for (const Part& g : generated) place(g.name);
  return WriteZip(order);
}

void Workbook::Save(const fs::path& file) const {
  const std::string bytes = ToBytes();
  const int err = ReplaceFileWhole(file, bytes);
  if (err != 0) {
    throw XlsxError("ファイルを保存できません: " + file.string() + " (" + std::strerror(err) + ")");
  }
}

// ---- CellRow -----------------------------------------------------------------------------------

CellRow::iterator CellRow::find(int col) {
  auto it = std::lower_bound(cells_.begin(), cells_.end(), col,
                             [](const value_type& v, int c) { return v.first < c; });
  return it != cells_.end() && it->first == col ? it : cells_.end();
}

CellRow::const_iterator CellRow::find(int col) const {
  auto it = std::lower_bound(cells_.begin(), cells_.end(), col,
                             [](const value_type& v, int c) { return v.first < c; });
  return it != cells_.end() && it->first == col ? it : cells_.end();
}

Cell& CellRow::operator[](int col) {
  auto it = std::lower_bound(cells_.begin(), cells_.end(), col,
                             [](const value_type& v, int c) { return v.first < c; });
  if (it != cells_.end() && it->first == col) return it->second;
  return cells_.insert(it, value_type(col, Cell{}))->second;
}

Cell& CellRow::Append(int col) {
  if (!cells_.empty() && cells_.back().first >= col) return (*this)[col];
  return cells_.emplace_back(col, Cell{}).second;
}

// ---- Sheet -------------------------------------------------------------------------------------

int Sheet::Index() const { return wb_->SheetIndexOfUid(uid_); }

const Row* Sheet::RowAt(int row) const {
  auto it = rows_.find(row);
  return it == rows_.end() ? nullptr : &it->second;
}

const Cell* Sheet::CellAt(int row, int col) const {
  const Row* r = RowAt(row);
  if (!r) return nullptr;
  auto it = r->cells.find(col);
  return it == r->cells.end() ? nullptr : &it->second;
}

Cell& Sheet::Touch(int row, int col) {
  if (row < 1 || row > kMaxRow || col < 1 || col > kMaxCol) {
    throw XlsxError("セルの位置が範囲外です: 行" + std::to_string(row) + " 列" +
                    std::to_string(col));
  }
  // A sheet filled row after row, left to right, appends without searching.
  const bool new_row = rows_.empty() || rows_.rbegin()->first < row;
  const auto rit =
      new_row ? rows_.emplace_hint(rows_.end(), row, Row{}) : rows_.try_emplace(row).first;
  Row& r = rit->second;
  if (!r.cells.empty() && r.cells.rbegin()->first >= col) {
    auto it = r.cells.find(col);
    if (it != r.cells.end()) return it->second;
  } else if (r.cells.empty() && rit != rows_.begin()) {
    r.cells.reserve(std::prev(rit)->second.cells.size());  // as wide as the row above, likely
  }
  return r.cells.Append(col);
}

void Sheet::SetText(int row, int col, std::string_view text) {
  SetTextWithReading(row, col, text, {});
}

void Sheet::SetCell(int row, int col, std::string_view text, int style) {
  Cell* c = &Touch(row, col);
  c->formula.clear();
  c->formula_attrs.clear();
  c->text.clear();
  c->style = std::max(0, style);
  if (text.empty()) {
    c->kind = CellKind::kBlank;
    c->string_index = -1;
    return;
  }
  c->kind = CellKind::kText;
  c->string_index = wb_->AddString(text, {}, 0);
}

void Sheet::SetTextWithReading(int row, int col, std::string_view text, std::string_view reading) {
  if (text.empty() && reading.empty()) {
    ClearValue(row, col);
    return;
  }
  Cell& c = Touch(row, col);
  c.kind = CellKind::kText;
  c.formula.clear();
  c.formula_attrs.clear();
  c.text.clear();
  // The reading's font is the cell's.
  const int font = reading.empty() ? 0 : Attr(wb_->impl_->Xf(c.style), "fontId").as_int(0);
  c.string_index = wb_->AddString(text, reading, font);
}

void Sheet::SetNumber(int row, int col, double value) {
  if (!std::isfinite(value)) throw XlsxError("数値として書けない値です。");
  Cell& c = Touch(row, col);
  c.kind = CellKind::kNumber;
  c.number = value;
  c.string_index = -1;
  c.text.clear();
  c.formula.clear();
  c.formula_attrs.clear();
}

void Sheet::ClearValue(int row, int col) {
  if (!CellAt(row, col)) return;
  Cell& c = Touch(row, col);
  c.kind = CellKind::kBlank;
  c.string_index = -1;
  c.text.clear();
  c.formula.clear();
  c.formula_attrs.clear();
}

std::string Sheet::ValueOf(const Cell& c) const {
  switch (c.kind) {
    case CellKind::kNumber:
      return NumberText(c.number);
    case CellKind::kText:
      return c.string_index >= 0 ? wb_->SharedText(c.string_index) : c.text;
    case CellKind::kBool:
      return c.number != 0 ? "TRUE" : "FALSE";
    case CellKind::kError:
      return c.text;
    case CellKind::kBlank:
      break;
  }
  return {};
}

std::string Sheet::Value(int row, int col) const {
  const Cell* c = CellAt(row, col);
  return c ? ValueOf(*c) : std::string();
}

std::optional<double> Sheet::Number(int row, int col) const {
  const Cell* c = CellAt(row, col);
  if (!c || c->kind != CellKind::kNumber) return std::nullopt;
  return c->number;
}

std::string Sheet::DisplayText(int row, int col) const {
  const Cell* c = CellAt(row, col);
  if (!c) return {};
  const std::string format = wb_->NumberFormat(c->style);
  switch (c->kind) {
    case CellKind::kNumber:
      return FormatNumber(c->number, format);
    case CellKind::kText:
      return FormatTextValue(ValueOf(*c), format);
    default:
      return ValueOf(*c);
  }
}

std::string Sheet::Reading(int row, int col) const {
  const Cell* c = CellAt(row, col);
  if (!c || c->kind != CellKind::kText || c->string_index < 0) return {};
  const auto& strings = wb_->impl_->strings;
  if (c->string_index >= static_cast<int>(strings.size())) return {};
  return strings[static_cast<size_t>(c->string_index)].reading;
}

int Sheet::ColumnStyle(int col) const {
  for (const ColSpan& span : cols_) {
    if (col >= span.min && col <= span.max) {
      if (const std::string* s = FindAttr(span.attrs, "style")) return std::max(0, ParseInt(*s, 0));
    }
  }
  return 0;
}

int Sheet::Style(int row, int col) const {
  if (const Cell* c = CellAt(row, col)) return c->style;
  if (const Row* r = RowAt(row)) {
    const std::string* custom = FindAttr(r->attrs, "customFormat");
    const std::string* s = FindAttr(r->attrs, "s");
    if (s && custom && (*custom == "1" || *custom == "true")) return std::max(0, ParseInt(*s, 0));
  }
  return ColumnStyle(col);
}

void Sheet::SetStyle(int row, int col, int style) { Touch(row, col).style = std::max(0, style); }

int Sheet::LastRow() const {
  for (auto it = rows_.rbegin(); it != rows_.rend(); ++it) {
    for (const auto& [c, cell] : it->second.cells) {
      if (cell.kind != CellKind::kBlank || !cell.formula.empty()) return it->first;
    }
  }
  return 0;
}

int Sheet::LastColumn() const {
  int last = 0;
  for (const auto& [r, row] : rows_) {
    for (auto it = row.cells.rbegin(); it != row.cells.rend(); ++it) {
      if (it->second.kind != CellKind::kBlank || !it->second.formula.empty()) {
        last = std::max(last, it->first);
        break;
      }
    }
  }
  return last;
}

void Sheet::InsertRowCopies(int first, int last, int at, int count) {
  if (first < 1 || last < first || last > kMaxRow || at < 1 || count < 1) {
    throw XlsxError("行のコピー範囲が正しくありません。");
  }
  if (LastRow() + count > kMaxRow || at + count - 1 > kMaxRow) throw XlsxError("行が多すぎます。");
  const int n = last - first + 1;
  std::vector<std::pair<int, Row>> source;
  for (auto it = rows_.lower_bound(first); it != rows_.end() && it->first <= last; ++it) {
    source.emplace_back(it->first, it->second);
  }
  std::vector<Range> source_merges;
  for (const Range& m : merges_) {
    if (m.row1 >= first && m.row2 <= last) source_merges.push_back(m);
  }
  // Rows from `at` down move by `count`.
  std::map<int, Row> moved;
  for (auto it = rows_.lower_bound(at); it != rows_.end();) {
    auto node = rows_.extract(it++);
    node.key() += count;
    moved.insert(std::move(node));
  }
  rows_.merge(moved);
  for (Range& m : merges_) {
    if (m.row1 >= at) {
      m.row1 += count;
      m.row2 += count;
    } else if (m.row2 >= at) {
      m.row2 += count;
    }
  }
  std::set<int> breaks;
  for (int b : breaks_) breaks.insert(b >= at ? b + count : b);
  breaks_ = std::move(breaks);
  const std::string name = name_;
  wb_->EditFormulas(*this, [&](const std::string& f, bool self) {
    return RefsAfterRowInsert(f, name, self, at, count);
  });
  // The copies.
  for (int k = 0; k < count; ++k) {
    const int src_row = first + k % n;
    const int dst_row = at + k;
    Row copy;
    for (const auto& [r, row] : source) {
      if (r == src_row) copy = row;
    }
    for (auto& [c, cell] : copy.cells) {
      if (!cell.formula.empty())
        cell.formula = MoveRelativeRefs(cell.formula, dst_row - src_row, 0);
    }
    if (copy.cells.empty() && copy.attrs.empty()) {
      rows_.erase(dst_row);
    } else {
      rows_[dst_row] = std::move(copy);
    }
  }
  for (int block = 0; block * n < count; ++block) {
    for (const Range& m : source_merges) {
      Range c = m;
      c.row1 += at + block * n - first;
      c.row2 += at + block * n - first;
      if (c.row2 < at + count) merges_.push_back(c);
    }
  }
}

namespace {

// The merged ranges once lines first..last of one axis are gone; `lo` and `hi` name that axis's
// ends (rows or columns). A merge cut down to a single cell is dropped.
std::vector<Range> MergesAfterDelete(const std::vector<Range>& merges, int Range::*lo,
                                     int Range::*hi, int first, int last) {
  const int n = last - first + 1;
  std::vector<Range> out;
  for (Range m : merges) {
    if (m.*hi < first) {
      out.push_back(m);
    } else if (m.*lo > last) {
      m.*lo -= n;
      m.*hi -= n;
      out.push_back(m);
    } else if (m.*lo < first || m.*hi > last) {
      const int before = std::max(0, std::min(m.*hi, first - 1) - m.*lo + 1);
      const int after = std::max(0, m.*hi - std::max(m.*lo, last + 1) + 1);
      m.*lo = std::min(m.*lo, first);
      m.*hi = m.*lo + before + after - 1;
      if (m.row2 > m.row1 || m.col2 > m.col1) out.push_back(m);
    }
  }
  return out;
}

}  // namespace

void Sheet::DeleteRows(int first, int last) {
  if (first < 1 || last < first || last > kMaxRow)
    throw XlsxError("削除する行が正しくありません。");
  const int n = last - first + 1;
  rows_.erase(rows_.lower_bound(first), rows_.upper_bound(last));
  std::map<int, Row> moved;
  for (auto it = rows_.upper_bound(last); it != rows_.end();) {
    auto node = rows_.extract(it++);
    node.key() -= n;
    moved.insert(std::move(node));
  }
  rows_.merge(moved);
  merges_ = MergesAfterDelete(merges_, &Range::row1, &Range::row2, first, last);
  std::set<int> breaks;
  for (int b : breaks_) {
    if (b < first) {
      breaks.insert(b);
    } else if (b > last) {
      breaks.insert(b - n);
    }
  }
  breaks_ = std::move(breaks);
  const std::string name = name_;
  wb_->EditFormulas(*this, [&](const std::string& f, bool self) {
    return RefsAfterRowDelete(f, name, self, first, last);
  });
}

void Sheet::DeleteColumns(int first, int last) {
  if (first < 1 || last < first || last > kMaxCol)
    throw XlsxError("削除する列が正しくありません。");
  const int n = last - first + 1;
  for (auto& [r, row] : rows_) {
    CellRow cells;
    cells.reserve(row.cells.size());
    for (auto& [c, cell] : row.cells) {
      if (c < first) {
        cells.Append(c) = std::move(cell);
      } else if (c > last) {
        cells.Append(c - n) = std::move(cell);
      }
    }
    row.cells = std::move(cells);
  }
  merges_ = MergesAfterDelete(merges_, &Range::col1, &Range::col2, first, last);
  std::vector<ColSpan> cols;
  for (ColSpan span : cols_) {
    int lo = span.min, hi = span.max;
    if (hi < first) {
      cols.push_back(span);
      continue;
    }
    if (lo > last) {
      span.min -= n;
      span.max -= n;
      cols.push_back(span);
      continue;
    }
    const int before = std::max(0, std::min(hi, first - 1) - lo + 1);
    const int after = std::max(0, hi - std::max(lo, last + 1) + 1);
    if (before + after == 0) continue;
    span.min = std::min(lo, first);
    span.max = span.min + before + after - 1;
    cols.push_back(span);
  }
  cols_ = std::move(cols);
  const std::string name = name_;
  wb_->EditFormulas(*this, [&](const std::string& f, bool self) {
    return RefsAfterColumnDelete(f, name, self, first, last);
  });
}

void Sheet::AddRowBreak(int row) {
  if (row < 2 || row > kMaxRow) throw XlsxError("改ページの位置が正しくありません。");
  breaks_.insert(row);
}

std::vector<int> Sheet::RowBreaks() const { return {breaks_.begin(), breaks_.end()}; }

void Sheet::SetColumnHidden(int col, bool hidden) {
  if (col < 1 || col > kMaxCol) throw XlsxError("列の位置が範囲外です。");
  ColSpan* own = nullptr;
  for (size_t i = 0; i < cols_.size(); ++i) {
    ColSpan s = cols_[i];
    if (col < s.min || col > s.max) continue;
    cols_.erase(cols_.begin() + static_cast<long>(i));
    if (s.min < col) cols_.push_back({s.min, col - 1, s.attrs});
    if (s.max > col) cols_.push_back({col + 1, s.max, s.attrs});
    cols_.push_back({col, col, s.attrs});
    own = &cols_.back();
    break;
  }
  if (!own) {
    cols_.push_back({col, col, {{"width", NumberText(default_width_)}}});
    own = &cols_.back();
  }
  if (hidden) {
    SetAttr(own->attrs, "hidden", "1");
  } else {
    RemoveAttr(own->attrs, "hidden");
  }
}

bool Sheet::ColumnHidden(int col) const {
  for (const ColSpan& s : cols_) {
    if (col >= s.min && col <= s.max) {
      const std::string* h = FindAttr(s.attrs, "hidden");
      return h && (*h == "1" || *h == "true");
    }
  }
  return false;
}

void Sheet::SetColumnWidth(int col, double width) {
  const bool hidden = ColumnHidden(col);
  SetColumnHidden(col, hidden);  // gives the column a span of its own
  for (ColSpan& s : cols_) {
    if (s.min == col && s.max == col) {
      SetAttr(s.attrs, "width", NumberText(width));
      SetAttr(s.attrs, "customWidth", "1");
    }
  }
}

double Sheet::ColumnWidth(int col) const {
  for (const ColSpan& s : cols_) {
    if (col >= s.min && col <= s.max) {
      if (const std::string* w = FindAttr(s.attrs, "width")) {
        if (std::optional<double> v = ParseNumber(*w)) return *v;
      }
    }
  }
  return default_width_;
}

void Sheet::SetPhoneticVisible(const Range& range, bool visible) {
  for (int r = range.row1; r <= range.row2; ++r) {
    for (int c = range.col1; c <= range.col2; ++c) Touch(r, c).phonetic_shown = visible;
  }
}

std::vector<CellRef> Sheet::Find(std::string_view what, bool whole, bool by_columns) const {
  const std::string want = Lower(what);
  std::vector<CellRef> found;
  for (const auto& [r, row] : rows_) {
    for (const auto& [c, cell] : row.cells) {
      if (cell.kind == CellKind::kBlank) continue;
      const std::string v = Lower(ValueOf(cell));
      if (whole ? v == want : v.find(want) != std::string::npos) found.push_back({r, c});
    }
  }
  if (by_columns) {
    std::stable_sort(found.begin(), found.end(), [](const CellRef& a, const CellRef& b) {
      return a.col != b.col ? a.col < b.col : a.row < b.row;
    });
  }
  return found;
}

int Sheet::Replace(std::string_view what, std::string_view with,
                   const std::optional<Range>& within) {
  if (what.empty()) return 0;
  const std::string want = Lower(what);
  std::vector<std::tuple<int, int, std::string>> changes;
  for (const auto& [r, row] : rows_) {
    for (const auto& [c, cell] : row.cells) {
      if (cell.kind != CellKind::kText || !cell.formula.empty()) continue;
      if (within && !within->Contains(r, c)) continue;
      const std::string v = ValueOf(cell);
      const std::string low = Lower(v);
      if (low.find(want) == std::string::npos) continue;
      std::string out;
      size_t i = 0;
      for (size_t pos = low.find(want); pos != std::string::npos; pos = low.find(want, i)) {
        out.append(v, i, pos - i);
        out.append(with);
        i = pos + want.size();
      }
      out.append(v, i, std::string::npos);
      changes.emplace_back(r, c, std::move(out));
    }
  }
  for (auto& [r, c, text] : changes) {
    if (text.empty()) {
      ClearValue(r, c);
    } else {
      SetText(r, c, text);
    }
  }
  return static_cast<int>(changes.size());
}

void Sheet::PasteStyles(const Range& target, const Sheet& source, const Range& pattern) {
  if (pattern.Rows() < 1 || pattern.Cols() < 1) return;
  std::vector<int> styles(static_cast<size_t>(pattern.Rows()) *
                          static_cast<size_t>(pattern.Cols()));
  for (int r = 0; r < pattern.Rows(); ++r) {
    for (int c = 0; c < pattern.Cols(); ++c) {
      styles[static_cast<size_t>(r * pattern.Cols() + c)] =
          source.Style(pattern.row1 + r, pattern.col1 + c);
    }
  }
  for (int r = target.row1; r <= target.row2; ++r) {
    const int pr = (r - target.row1) % pattern.Rows();
    for (int c = target.col1; c <= target.col2; ++c) {
      const int pc = (c - target.col1) % pattern.Cols();
      Touch(r, c).style = styles[static_cast<size_t>(pr * pattern.Cols() + pc)];
    }
  }
}

std::optional<Range> Sheet::FindNamedRange(std::string_view name) const {
  std::optional<Workbook::NameTarget> t = wb_->FindName(Index(), name);
  if (!t || t->sheet != Index()) return std::nullopt;
  return t->range;
}

Range Sheet::NamedRange(std::string_view name) const {
  std::optional<Range> r = FindNamedRange(name);
  if (!r)
    throw XlsxError("シート「" + name_ + "」に名前「" + std::string(name) + "」がありません。");
  return *r;
}

void Sheet::SetNamedText(std::string_view name, std::string_view text) {
  const Range r = NamedRange(name);
  SetText(r.row1, r.col1, text);
}

}  // namespace ryvale::xlsx
