#include "office/word_html_text.h"

#include <cmath>

#include "core/cp932.h"
#include "office/docx_text.h"

namespace Mod6000 {

std::string HtmlText(std::string_view text) {
  // Markup escaped and what XML cannot hold taken out first; then the references.
  const std::string clean = Mod6001::XmlEscape(text);
  std::string out;
  out.reserve(clean.size() + 8);
  for (size_t i = 0; i < clean.size();) {
    const auto b = static_cast<unsigned char>(clean[i]);
    if (b < 0x80) {
      if (clean.compare(i, 6, "&apos;") == 0) {
        // HTML 4 has no &apos;.
        out += "&#39;";
        i += 6;
        continue;
      }
      out += clean[i++];
      continue;
    }
    size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    if (i + len > clean.size()) len = clean.size() - i;
    const std::string_view ch(clean.data() + i, len);
    if (ryvale::cp932::IsEncodable(ch)) {
      out += ch;
    } else {
      const std::u32string cp = ryvale::cp932::ToU32(ch);
      out += "&#" + std::to_string(cp.empty() ? 0xFFFD : static_cast<uint32_t>(cp[0])) + ";";
    }
    i += len;
  }
  return out;
}

std::string FitWidthSpan(std::string_view text, double points, double widthMm, double refPoints) {
  if (text.empty()) return "<o:p></o:p>";
  const double needed = points *
                        static_cast<double>(ryvale::cp932::ByteLength(EntitiesToDots(text))) *
                        0.35277778 / 2.0;
  float scale = refPoints > 0 ? static_cast<float>(points / refPoints) : 1.0f;
  const bool squeezed = needed > widthMm;
  if (squeezed) scale = scale * static_cast<float>(widthMm) / static_cast<float>(needed);
  if (!squeezed && scale <= 1.0f) return std::string(text);
  const int percent = static_cast<int>(std::floor(scale * 100.0f));
  return "<span style='mso-font-width:" + std::to_string(percent) + "%'>" + std::string(text) +
         "</span>";
}

}  // namespace Mod6000
