#pragma once
// What a strict XML reader (libxml2, Word, LibreOffice) refuses in a part, checked without one:
// malformed UTF-8, characters outside XML 1.0's Char production (raw or as character
// references), a bare "&", and markup that does not parse. pugixml alone lets the first three
// through. Header-only: the fuzz harnesses use it too.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "support/utf8_check.h"

namespace ryvale::test {

// XML 1.0 Char: #x9 | #xA | #xD | [#x20-#xD7FF] | [#xE000-#xFFFD] | [#x10000-#x10FFFF].
inline bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// "" when xml is a document a strict reader takes; otherwise what is wrong and where.
inline std::string XmlProblem(std::string_view xml) {
  for (size_t i = 0; i < xml.size();) {
    const size_t at = i;
    const long c = NextUtf8(xml, i);
    if (c < 0) return "malformed UTF-8 at byte " + std::to_string(at);
    if (!IsXmlChar(static_cast<char32_t>(c))) {
      char hex[20];  // "U+" and the hex digits of any long
      std::snprintf(hex, sizeof hex, "U+%04lX", c);
      return std::string("character ") + hex + " at byte " + std::to_string(at);
    }
  }
  // Every "&" opens one of the predefined entities or a character reference to a character;
  // the parts declare no entities of their own.
  for (size_t at = xml.find('&'); at != std::string_view::npos; at = xml.find('&', at + 1)) {
    const std::string_view rest = xml.substr(at);
    bool ok = false;
    for (std::string_view e : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
      ok = ok || rest.substr(0, e.size()) == e;
    }
    if (!ok && rest.substr(0, 2) == "&#") {
      const bool hex = rest.size() > 2 && rest[2] == 'x';
      const std::string digits(rest.substr(hex ? 3 : 2, 12));
      char* end = nullptr;
      const long c = std::strtol(digits.c_str(), &end, hex ? 16 : 10);
      ok = end != digits.c_str() && *end == ';' && IsXmlChar(static_cast<char32_t>(c));
    }
    if (!ok) return "a bare \"&\" or a reference to no character at byte " + std::to_string(at);
  }
  if (xml.find("]]>") != std::string_view::npos) return "\"]]>\" outside a CDATA section";
  pugi::xml_document doc;
  const pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size());
  if (!r) return std::string(r.description()) + " at byte " + std::to_string(r.offset);
  return "";
}

// The order Office Open XML (ECMA-376-1) gives the children of the property elements the writers
// make (annex A.1, wml.xsd): CT_SectPr (EG_HdrFtrReferences, EG_SectPrContents, sectPrChange),
// CT_TcPr (CT_TcPrBase and what follows it), CT_RPr and CT_ParaRPr (the elements of EG_RPrBase in
// the order the standard lists them, which Word writes and expects), CT_PPr (CT_PPrBase, then rPr,
// sectPr, pPrChange) and CT_TblPr. Names that share an entry ("a|b") may come in either order.
inline const std::map<std::string, std::vector<std::string>>& ChildOrder() {
  // clang-format off
  static const std::map<std::string, std::vector<std::string>> order = {
      {"sectPr",
       {"headerReference|footerReference", "footnotePr", "endnotePr", "type", "pgSz", "pgMar",
        "paperSrc", "pgBorders", "lnNumType", "pgNumType", "cols", "formProt", "vAlign",
        "noEndnote", "titlePg", "textDirection", "bidi", "rtlGutter", "docGrid", "printerSettings",
        "sectPrChange"}},
      {"tcPr",
       {"cnfStyle", "tcW", "gridSpan", "hMerge", "vMerge", "tcBorders", "shd", "noWrap", "tcMar",
        "textDirection", "tcFitText", "vAlign", "hideMark", "headers", "cellIns|cellDel|cellMerge",
        "tcPrChange"}},
      {"rPr",
       {"ins", "del", "moveFrom", "moveTo", "rStyle", "rFonts", "b", "bCs", "i", "iCs", "caps",
        "smallCaps", "strike", "dstrike", "outline", "shadow", "emboss", "imprint", "noProof",
        "snapToGrid", "vanish", "webHidden", "color", "spacing", "w", "kern", "position", "sz",
        "szCs", "highlight", "u", "effect", "bdr", "shd", "fitText", "vertAlign", "rtl", "cs", "em",
        "lang", "eastAsianLayout", "specVanish", "oMath", "rPrChange"}},
      {"pPr",
       {"pStyle", "keepNext", "keepLines", "pageBreakBefore", "framePr", "widowControl", "numPr",
        "suppressLineNumbers", "pBdr", "shd", "tabs", "suppressAutoHyphens", "kinsoku", "wordWrap",
        "overflowPunct", "topLinePunct", "autoSpaceDE", "autoSpaceDN", "bidi", "adjustRightInd",
        "snapToGrid", "spacing", "ind", "contextualSpacing", "mirrorIndents", "suppressOverlap",
        "jc", "textDirection", "textAlignment", "textboxTightWrap", "outlineLvl", "divId",
        "cnfStyle", "rPr", "sectPr", "pPrChange"}},
      {"tblPr",
       {"tblStyle", "tblpPr", "tblOverlap", "bidiVisual", "tblStyleRowBandSize",
        "tblStyleColBandSize", "tblW", "jc", "tblCellSpacing", "tblInd", "tblBorders", "shd",
        "tblLayout", "tblCellMar", "tblLook", "tblCaption", "tblDescription", "tblPrChange"}},
  };
  // clang-format on
  return order;
}

// The position of a child's name in its parent's order; -1 when the parent has no such child.
inline int OrderRank(const std::vector<std::string>& order, std::string_view name) {
  for (size_t rank = 0; rank < order.size(); ++rank) {
    std::string_view names = order[rank];
    while (!names.empty()) {
      const size_t bar = names.find('|');
      if (names.substr(0, bar) == name) return static_cast<int>(rank);
      names = bar == std::string_view::npos ? std::string_view() : names.substr(bar + 1);
    }
  }
  return -1;
}

// "" when every w:sectPr, w:tcPr, w:rPr, w:pPr and w:tblPr of the WordprocessingML text holds its
// children in the standard's order, and every w:tbl has a row; otherwise the first fault.
inline std::string OoxmlProblem(std::string_view xml) {
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size())) return "not XML";
  std::string problem;
  struct Walker : pugi::xml_tree_walker {
    std::string* problem;
    bool for_each(pugi::xml_node& node) override {
      const std::string_view name = node.name();
      if (name.substr(0, 2) != "w:") return true;
      const std::string local(name.substr(2));
      if (local == "tbl" && !node.child("w:tr")) {
        *problem = "a table without rows";
        return false;
      }
      const auto it = ChildOrder().find(local);
      if (it == ChildOrder().end()) return true;
      int last = -1;
      std::string lastName;
      for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element) continue;
        const std::string_view childName = child.name();
        const int rank = OrderRank(it->second, childName.substr(childName.find(':') + 1));
        if (rank < 0) {
          *problem = std::string(childName) + " is no child of " + std::string(name);
          return false;
        }
        if (rank < last) {
          *problem = std::string(childName) + " after " + lastName + " in " + std::string(name);
          return false;
        }
        last = rank;
        lastName = childName;
      }
      return true;
    }
  } walker;
  walker.problem = &problem;
  doc.traverse(walker);
  return problem;
}

}  // namespace ryvale::test
