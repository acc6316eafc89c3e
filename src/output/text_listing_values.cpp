#include "output/text_listing_values.h"

#include "core/properties.h"
#include "core/text_utils.h"
#include "core/vb_format.h"
#include "core/width_kana.h"

namespace ryvale::output {

std::string WindText(std::optional<int64_t> wind, bool blank_zero) {
  if (!wind) return {};
  return VbFormat(*wind,
                  blank_zero ? "+0\\.0\\m;-0\\.0\\m; 0\\.0\\m" : "+0\\.0\\m;-0\\.0\\m;0\\.0\\m");
}

std::string DayFileName(std::string_view first_day, std::string_view word) {
  std::string day;
  if (!first_day.empty()) {
    const std::string digits = Mod0000::FormatDateText(first_day, "yymmdd", 0);
    // A text that is no date comes back as it was.
    if (digits.size() == 6 && digits.find_first_not_of("0123456789") == std::string::npos &&
        digits != first_day) {
      day = digits;
    }
  }
  return day + std::string(word);
}

std::string DayFileName(Database& db, std::string_view word) {
  return DayFileName(Mod0140::Get_Property(db, "期日1"), word);
}

int64_t LeadingNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t n = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (n > 100000000000LL) break;
    n = n * 10 + (text[i] - '0');
  }
  return negative ? -n : n;
}

std::string HalfKana(std::string_view reading) {
  return widthkana::ToNarrow(widthkana::ToKatakana(reading));
}

std::string EventText(std::string_view name, std::string_view kikaku, bool withKikaku) {
  std::string t(name);
  if (withKikaku && !kikaku.empty()) t += "(" + std::string(kikaku) + ")";
  return t;
}

}  // namespace ryvale::output
