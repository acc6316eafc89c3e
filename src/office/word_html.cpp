#include "office/word_html.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "core/cp932.h"
#include "core/error.h"
#include "office/cell_fit.h"
#include "office/docx_text.h"

namespace fs = std::filesystem;

namespace Mod6000 {

namespace {

// The well-formed UTF-8 character at text[i] (no overlong form, surrogate or cut sequence) and
// its length; 0 when there is none.
size_t Utf8Char(std::string_view text, size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  size_t len;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (i + len > text.size()) return 0;
  cp = b0 & (0xFF >> (len + 1));
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if (k == 1 ? (b < lo || b > hi) : (b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  return len;
}

fs::path& HeadOverride() {
  static fs::path p;
  return p;
}

// Shift-JIS bytes of a text, every reference from "&" to the next ";" counted as one
// full-width character (2 bytes).
int32_t MeasuredBytes(std::string_view text) {
  int32_t n = 0;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b == '&') {
      const size_t semi = text.find(';', i + 1);
      if (semi != std::string_view::npos) {
        n += 2;
        i = semi + 1;
        continue;
      }
    }
    if (b < 0x80) {
      ++n;
      ++i;
      continue;
    }
    // One character: its Shift-JIS width.
    size_t end = i + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    n += static_cast<int32_t>(ryvale::cp932::ByteLength(text.substr(i, end - i)));
    i = end;
  }
  return n;
}

// The per cent of the width-scaling span a text needs, or 0 when it stands as it is.
int FitPercent(std::string_view text, double fontPt, double widthMm, double refPt) {
  // Single precision, as the scale was always worked out.
  const float bytes = static_cast<float>(MeasuredBytes(text));
  const float needed = static_cast<float>(fontPt) * bytes * 0.35277778f / 2.0f;
  const float room =
      static_cast<float>(ryvale::office::ScriptChangeRoom(text, fontPt)) * 0.35277778f;
  float scale = refPt > 0 ? static_cast<float>(fontPt) / static_cast<float>(refPt) : 1.0f;
  const bool tooWide = needed + room > static_cast<float>(widthMm);
  if (tooWide) {
    scale *= static_cast<float>(ryvale::office::UsableWidth(widthMm, room)) / needed;
  }
  if (!tooWide && scale <= 1.0f) return 0;
  // A hair above the float product, so that 0.8 x 100 reads 80 and not 79.
  return static_cast<int>(std::floor(static_cast<double>(scale) * 100.0 + 1e-4));
}

void AppendFit(std::string& out, std::string_view text, double fontPt, double widthMm,
               double refPt) {
  const int percent = FitPercent(text, fontPt, widthMm, refPt);
  if (percent == 0) {
    out += text.empty() ? std::string_view(kEmptyPara) : text;
    return;
  }
  out += kFontWidthSpan;
  out += std::to_string(percent);
  out += "%'>";
  out += text;
  out += "</span>";
}

// Whether a text stands in the work file as it is (see HtmlText).
bool PlainText(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (b < 0x20 || b == 0x7F || b == '&' || b == '<' || b == '>' || b == '"') return false;
      ++i;
      continue;
    }
    char32_t cp = 0;
    const size_t len = Utf8Char(text, i, cp);
    if (len == 0 || ryvale::cp932::CodeOf(cp) < 0) return false;
    i += len;
  }
  return true;
}

}  // namespace

std::string FitWidthSpan(std::string_view text, double fontPt, double widthMm, double refPt) {
  std::string out;
  AppendFit(out, text, fontPt, widthMm, refPt);
  return out;
}

void AppendFitted(std::string& out, std::string_view raw, double fontPt, double widthMm,
                  double refPt) {
  if (PlainText(raw)) {
    AppendFit(out, raw, fontPt, widthMm, refPt);
  } else {
    AppendFit(out, HtmlText(raw), fontPt, widthMm, refPt);
  }
}

std::string SpacesToNbsp(std::string_view html) {
  size_t from = 0;
  const size_t span = html.find(kFontWidthSpan);
  if (span != std::string_view::npos) from = span + std::string_view(kFontWidthSpan).size();
  std::string out(html.substr(0, from));
  out.reserve(html.size() + 16);
  for (size_t i = from; i < html.size(); ++i) {
    if (html[i] == ' ') {
      out += "&nbsp;";
    } else {
      out += html[i];
    }
  }
  return out;
}

std::string HtmlText(std::string_view text) {
  // Most texts need nothing: printable ASCII without markup, and characters Shift-JIS holds.
  if (PlainText(text)) return std::string(text);
  const std::string clean = Mod6001::XmlText(text);
  std::string out;
  out.reserve(clean.size() + 8);
  const std::u32string chars = ryvale::cp932::ToU32(clean);
  for (char32_t c : chars) {
    switch (c) {
      case '&':
        out += "&amp;";
        continue;
      case '<':
        out += "&lt;";
        continue;
      case '>':
        out += "&gt;";
        continue;
      case '"':
        out += "&quot;";
        continue;
      case '\t':
      case '\r':
      case '\n':
        out += ' ';
        continue;
      default:
        break;
    }
    if (ryvale::cp932::CodeOf(c) < 0) {
      char ref[16];
      std::snprintf(ref, sizeof ref, "&#x%X;", static_cast<unsigned>(c));
      out += ref;
    } else {
      ryvale::cp932::AppendUtf8(out, c);
    }
  }
  return out;
}

void AppendShiftJis(std::string& out, std::string_view utf8) {
  const char* data = utf8.data();
  const size_t n = utf8.size();
  for (size_t i = 0; i < n;) {
    size_t j = i;
    // Eight bytes at a time through the ASCII markup that makes most of a work file.
    while (j + 8 <= n) {
      uint64_t word;
      std::memcpy(&word, data + j, 8);
      if (word & 0x8080808080808080ULL) break;
      j += 8;
    }
    while (j < n && static_cast<unsigned char>(data[j]) < 0x80) ++j;
    out.append(data + i, j - i);
    i = j;
    // The characters after it, each straight into its Shift-JIS code.
    while (i < n && static_cast<unsigned char>(data[i]) >= 0x80) {
      char32_t cp = 0;
      const size_t len = Utf8Char(utf8, i, cp);
      const int code = len ? ryvale::cp932::CodeOf(cp) : -1;
      if (code < 0) {
        // The full encoder names the character that cannot be held, and raises.
        ryvale::cp932::Encode(utf8.substr(i));
        throw ryvale::EncodingError("Shift-JIS で扱えない文字があります。");
      }
      if (code >= 0x100) out += static_cast<char>(code >> 8);
      out += static_cast<char>(code & 0xFF);
      i += len;
    }
  }
}

fs::path HeadTemplatePath() {
  if (!HeadOverride().empty()) return HeadOverride();
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return (ec ? fs::current_path(ec) : exe.parent_path()) / "HEAD.TXT";
}

void SetHeadTemplateForTesting(const fs::path& path) { HeadOverride() = path; }

}  // namespace Mod6000
