#include "office/docx_text.h"

#include <cmath>
#include <utility>

#include "core/error.h"
#include "core/text_utils.h"
#include "core/utf8.h"
#include "core/width_kana.h"
#include "office/cell_fit.h"

namespace Mod6000 {

std::string EntitiesToDots(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '&') {
      size_t semi = text.find(';', i + 1);
      if (semi != std::string_view::npos) {
        out += "・";
        i = semi + 1;
        continue;
      }
    }
    out += text[i];
    ++i;
  }
  return out;
}

}  // namespace Mod6000

namespace Mod6001 {

namespace {

void ReplaceAll(std::string& s, std::string_view from, std::string_view to) {
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    pos += to.size();
  }
}

std::string TrimHalf(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// Split at full-width spaces, empty parts dropped, joined by single half-width spaces, trimmed.
std::string JoinParts(const std::string& s) {
  static const std::string kWideSpace = "\u3000";
  std::string out;
  size_t pos = 0;
  while (pos <= s.size()) {
    size_t next = s.find(kWideSpace, pos);
    std::string_view part =
        std::string_view(s).substr(pos, next == std::string::npos ? std::string::npos : next - pos);
    if (!part.empty()) {
      if (!out.empty()) out += ' ';
      out += part;
    }
    if (next == std::string::npos) break;
    pos = next + kWideSpace.size();
  }
  return TrimHalf(out);
}

// Characters XML 1.0 cannot hold at all (in text or as references): C0 controls other than tab,
// line feed and carriage return, and the non-characters U+FFFE and U+FFFF.
bool NotXmlChar(char32_t cp) {
  return (cp < 0x20 && cp != 0x09 && cp != 0x0A && cp != 0x0D) || cp == 0xFFFE || cp == 0xFFFF;
}

bool IsMarkup(char c) { return c == '&' || c == '<' || c == '>' || c == '"' || c == '\''; }

// True when the text goes into a part as it is: well-formed UTF-8 of XML characters, no markup.
bool PlainXmlText(std::string_view text, bool markupCounts) {
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b < 0x80) {
      if (markupCounts && IsMarkup(text[i])) return false;
      ++i;
      continue;
    }
    char32_t cp = 0;
    const size_t len = ryvale::utf8::Sequence(text, i, cp);
    if (len == 0 || NotXmlChar(cp)) return false;
    i += len;
  }
  return true;
}

// The text with what XML cannot hold taken out: those characters dropped, each byte of malformed
// UTF-8 replaced by U+FFFD (as the Shift-JIS conversion reads it); markup escaped when asked.
std::string CleanXmlText(std::string_view text, bool escape) {
  std::string out;
  out.reserve(text.size() + 16);
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    const size_t len = ryvale::utf8::Sequence(text, i, cp);
    if (len == 0) {
      out += "\uFFFD";
      ++i;
      continue;
    }
    if (!NotXmlChar(cp)) {
      switch (escape ? cp : 0) {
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
        case '\'':
          out += "&apos;";
          break;
        default:
          out.append(text.data() + i, len);
      }
    }
    i += len;
  }
  return out;
}

}  // namespace

std::string XmlText(std::string_view text) {
  if (PlainXmlText(text, false)) return std::string(text);
  return CleanXmlText(text, false);
}

std::string XmlEscape(std::string_view text) {
  if (PlainXmlText(text, true)) return std::string(text);
  return CleanXmlText(text, true);
}

bool IsAsciiText(std::string_view text) {
  // Kana, kanji and the other characters from U+3040 to U+FEFF have no ASCII form: most names
  // are decided at their first character without converting the text.
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    if (b >= 0xE3 && b <= 0xEF && i + 2 < text.size()) {
      const char32_t cp =
          (static_cast<char32_t>(b & 0x0F) << 12) |
          (static_cast<char32_t>(static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
          (static_cast<unsigned char>(text[i + 2]) & 0x3F);
      if (cp >= 0x3040 && cp <= 0xFEFF) return false;
    }
    break;
  }
  for (unsigned char c : ryvale::widthkana::ToNarrow(text)) {
    if (c >= 128) return false;
  }
  return true;
}

std::string NormalizeWidth(std::string_view text, int asciiMode) {
  if (asciiMode == 1 && IsAsciiText(text)) {
    return JoinParts(ryvale::widthkana::ToNarrow(text));
  }
  std::string wide = ryvale::widthkana::ToWide(text);
  // The punctuation kept half-width, in one pass (all are three-byte UTF-8 characters).
  static const std::pair<std::string_view, std::string_view> kKeptNarrow[] = {
      {"・", "･"}, {"．", "."}, {"＿", "_"}, {"－", "-"}, {"＋", "+"},
      {"／", "/"}, {"。", "｡"}, {"、", "､"}, {"゜", "ﾟ"}, {"゛", "ﾞ"}};
  std::string kept;
  kept.reserve(wide.size());
  for (size_t i = 0; i < wide.size();) {
    if (i + 3 <= wide.size() && static_cast<unsigned char>(wide[i]) >= 0xE0) {
      std::string_view ch(wide.data() + i, 3);
      bool replaced = false;
      for (const auto& [from, to] : kKeptNarrow) {
        if (ch == from) {
          kept += to;
          replaced = true;
          break;
        }
      }
      if (!replaced) kept += ch;
      i += 3;
    } else {
      kept += wide[i];
      ++i;
    }
  }
  return JoinParts(kept);
}

std::string NormalizeWidthBrackets(std::string_view text) {
  std::string s = NormalizeWidth(text, 0);
  ReplaceAll(s, "（", "(");
  ReplaceAll(s, "）", ")");
  ReplaceAll(s, "［", "[");
  ReplaceAll(s, "］", "]");
  return s;
}

std::string MakeRun(std::string_view rawText, double points, double widthTwips, double refPoints) {
  // Measured and written as the part will hold it.
  std::string cleaned;
  std::string_view text = rawText;
  if (!PlainXmlText(rawText, false)) text = cleaned = CleanXmlText(rawText, false);
  const int n = Mod0000::LenAnsi(Mod6000::EntitiesToDots(text));
  const double needed = points * n * 20.0 / 2.0;
  const double room = 20.0 * ryvale::office::ScriptChangeRoom(text, points);
  double available = widthTwips - 20.0;
  const double ratio = refPoints > 0 ? points / refPoints : 1.0;
  std::string out = "<w:r>";
  if (available < needed + room) {
    available = ryvale::office::UsableWidth(available, room);
    if (needed == 0) throw ryvale::Error(11, "Division by zero");
    // Single precision, as the condensing percentage was always worked out.
    float pct = static_cast<float>(available) / static_cast<float>(needed) *
                static_cast<float>(ratio) * 100.0f;
    out +=
        "<w:rPr><w:w w:val=\"" + std::to_string(static_cast<int>(std::floor(pct))) + "\"/></w:rPr>";
  } else if (ratio > 1) {
    float pct = static_cast<float>(ratio) * 100.0f;
    out +=
        "<w:rPr><w:w w:val=\"" + std::to_string(static_cast<int>(std::floor(pct))) + "\"/></w:rPr>";
  }
  const bool padded = !text.empty() && (text.front() == ' ' || text.back() == ' ');
  out += padded ? "<w:t xml:space=\"preserve\">" : "<w:t>";
  out += XmlEscape(text);
  out += "</w:t></w:r>";
  return out;
}

std::string MakeParagraph(std::string_view style, std::string_view content,
                          std::string_view properties) {
  std::string out;
  out.reserve(content.size() + properties.size() + 64);
  if (!style.empty()) {
    out += "<w:p><w:pPr><w:pStyle w:val=\"";
    out += style;
    out += "\"/>";
    out += properties;
    out += "</w:pPr>";
  } else if (!properties.empty()) {
    out += "<w:p><w:pPr>";
    out += properties;
    out += "</w:pPr>";
  } else {
    out += "<w:p>";
  }
  out += content;
  out += "</w:p>";
  return out;
}

std::string MakeCell(std::string_view content, int span) {
  std::string out;
  out.reserve(content.size() + 64);
  if (span != 0) {
    out += "<w:tc><w:tcPr><w:gridSpan w:val=\"" + std::to_string(span) + "\"/><w:noWrap/></w:tcPr>";
  } else {
    out += "<w:tc><w:tcPr><w:noWrap/></w:tcPr>";
  }
  out += content;
  out += "</w:tc>";
  return out;
}

void AppendCells(std::string& out, std::initializer_list<std::string_view> contents) {
  for (std::string_view c : contents) {
    if (c.empty()) continue;
    out += "<w:tc><w:tcPr><w:noWrap/></w:tcPr>";
    out += c;
    out += "</w:tc>";
  }
}

std::string MakeCells(const std::vector<std::string>& contents) {
  std::string out;
  for (const std::string& c : contents) {
    if (!c.empty()) out += MakeCell(c, 0);
  }
  return out;
}

std::string MakeTableStart(std::string_view tableStyle, std::string_view widths) {
  std::string out = "<w:tbl><w:tblPr><w:tblStyle w:val=\"";
  out += tableStyle;
  out += "\"/><w:tblW w:w=\"0\" w:type=\"auto\"/><w:tblLayout w:type=\"fixed\"/></w:tblPr>\r\n";
  out += "<w:tblGrid>";
  size_t pos = 0;
  while (pos <= widths.size()) {
    size_t comma = widths.find(',', pos);
    std::string_view w = widths.substr(pos, comma == std::string_view::npos ? comma : comma - pos);
    out += "<w:gridCol w:w=\"";
    out += w;
    out += "\"/>";
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  out += "</w:tblGrid>";
  return out;
}

std::vector<int> SplitWidths(std::string_view widths) {
  std::vector<int> out;
  size_t pos = 0;
  while (pos <= widths.size()) {
    size_t comma = widths.find(',', pos);
    std::string_view w = widths.substr(pos, comma == std::string_view::npos ? comma : comma - pos);
    int v = 0;
    bool neg = false;
    for (char c : w) {
      if (c == '-') neg = true;
      if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
    }
    out.push_back(neg ? -v : v);
    if (comma == std::string_view::npos) break;
    pos = comma + 1;
  }
  return out;
}

}  // namespace Mod6001
