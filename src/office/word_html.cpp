#include "office/word_html.h"

#include <cmath>
#include <cstdio>

#include "core/cp932.h"
#include "core/text_utils.h"
#include "office/docx_text.h"

namespace fs = std::filesystem;

namespace Mod6000 {

namespace {

fs::path& HeadOverride() {
  static fs::path p;
  return p;
}

}  // namespace

std::string FitWidthSpan(std::string_view text, double fontPt, double widthMm, double refPt) {
  // Single precision, as the scale was always worked out.
  const float bytes = static_cast<float>(Mod0000::LenAnsi(EntitiesToDots(text)));
  const float needed = static_cast<float>(fontPt) * bytes * 0.35277778f / 2.0f;
  float scale = refPt > 0 ? static_cast<float>(fontPt) / static_cast<float>(refPt) : 1.0f;
  const bool tooWide = needed > static_cast<float>(widthMm);
  if (tooWide) scale *= static_cast<float>(widthMm) / needed;
  if (!tooWide && scale <= 1.0f) return text.empty() ? kEmptyPara : std::string(text);
  // A hair above the float product, so that 0.8 x 100 reads 80 and not 79.
  const int percent = static_cast<int>(std::floor(static_cast<double>(scale) * 100.0 + 1e-4));
  return std::string(kFontWidthSpan) + std::to_string(percent) + "%'>" + std::string(text) +
         "</span>";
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

fs::path HeadTemplatePath() {
  if (!HeadOverride().empty()) return HeadOverride();
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return (ec ? fs::current_path(ec) : exe.parent_path()) / "HEAD.TXT";
}

void SetHeadTemplateForTesting(const fs::path& path) { HeadOverride() = path; }

}  // namespace Mod6000
