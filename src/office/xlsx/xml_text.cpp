// The XML and text helpers every piece of the workbook uses (names of elements and attributes,
// UTF-8, XML text, numbers, attribute lists), and the _xHHHH_ escapes of cell text.

#include "office/xlsx/workbook_internal.h"

namespace ryvale::xlsx {

namespace internal {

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
  // Counted before the tree is built: a tree too deep could not even be freed.
  if (NestingDepth(bytes, kMaxXmlDepth) > kMaxXmlDepth) {
    throw XlsxError("ブックの「" + part + "」は入れ子が深すぎます。(XMLの要素の入れ子は" +
                    std::to_string(kMaxXmlDepth) + "段まで)");
  }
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

int NestingDepth(std::string_view xml, int limit) {
  int depth = 0, deepest = 0;
  size_t at = xml.find('<');
  while (at != std::string_view::npos && deepest <= limit) {
    const std::string_view rest = xml.substr(at);
    size_t end = std::string_view::npos;
    auto after = [&](std::string_view close, size_t from) {
      const size_t e = xml.find(close, from);
      return e == std::string_view::npos ? e : e + close.size();
    };
    if (rest.starts_with("<!--")) {
      end = after("-->", at + 4);
    } else if (rest.starts_with("<![CDATA[")) {
      end = after("]]>", at + 9);
    } else if (rest.starts_with("<?")) {
      end = after("?>", at + 2);
    } else if (rest.starts_with("<!")) {
      end = after(">", at + 2);
    } else if (rest.starts_with("</")) {
      depth = std::max(0, depth - 1);
      end = after(">", at + 2);
    } else {
      // A start tag: its attribute values may hold '>' and "/>".
      char quote = 0;
      size_t i = at + 1;
      for (; i < xml.size(); ++i) {
        const char c = xml[i];
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          break;
        }
      }
      if (i >= xml.size()) break;
      if (xml[i - 1] != '/') deepest = std::max(deepest, ++depth);
      end = i + 1;
    }
    if (end == std::string_view::npos) break;
    at = xml.find('<', end);
  }
  return deepest;
}

SheetSize CountRowsAndCells(std::string_view xml) {
  SheetSize n;
  for (size_t at = xml.find('<'); at != std::string_view::npos; at = xml.find('<', at + 1)) {
    size_t end = at + 1;
    // A name ends at the next '<' too, so that text of many '<' is read once, not once per '<'.
    while (end < xml.size() && xml[end] != '>' && xml[end] != '/' && xml[end] != ' ' &&
           xml[end] != '\t' && xml[end] != '\r' && xml[end] != '\n' && xml[end] != '<') {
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

}  // namespace internal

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

}  // namespace ryvale::xlsx
