#include "exchange/mark5_codes.h"

#include <array>

#include "core/text_utils.h"
#include "core/width_kana.h"

namespace ryvale::exchange {
namespace {

// Sexes a row of the table applies to, as bits of the sex code.
constexpr unsigned kNeither = 1u << 0;
constexpr unsigned kMen = 1u << 1;
constexpr unsigned kWomen = 1u << 2;
constexpr unsigned kBoth = 1u << 3;
constexpr unsigned kAnySex = kNeither | kMen | kWomen | kBoth;

// One row of the standard table: the first row whose key, sex and 規格 match gives the code. An
// empty 規格 matches any; an empty code means the table gives none.
struct StandardRow {
  std::string_view key;
  unsigned sexes;
  std::string_view standard;
  std::string_view code;
};

// clang-format off
constexpr StandardRow kStandardCodes[] = {
    {"60m", kAnySex, "", "001"},       {"100m", kAnySex, "", "002"},
    {"200m", kAnySex, "", "003"},      {"300m", kAnySex, "", "004"},
    {"400m", kAnySex, "", "005"},      {"800m", kAnySex, "", "006"},
    {"1000m", kAnySex, "", "007"},     {"1500m", kAnySex, "", "008"},
    {"2000m", kAnySex, "", "009"},     {"3000m", kAnySex, "", "010"},
    {"5000m", kAnySex, "", "011"},     {"10000m", kAnySex, "", "012"},
    {"15000m", kAnySex, "", "013"},    {"20000m", kAnySex, "", "014"},
    {"25000m", kAnySex, "", "015"},    {"30000m", kAnySex, "", "016"},
    {"1時間走", kAnySex, "", "017"},   {"1ﾏｲﾙ", kAnySex, "", "018"},
    {"2ﾏｲﾙ", kAnySex, "", "019"},      {"200mh", kAnySex, "", "035"},
    {"3000msc", kAnySex, "", "053"},   {"3000mw", kAnySex, "", "060"},
    {"5000mw", kAnySex, "", "061"},    {"10000mw", kAnySex, "", "062"},
    {"20000mw", kAnySex, "", "063"},   {"30000mw", kAnySex, "", "064"},
    {"50000mw", kAnySex, "", "065"},   {"走高跳", kAnySex, "", "071"},
    {"棒高跳", kAnySex, "", "072"},    {"走幅跳", kAnySex, "", "073"},
    {"三段跳", kAnySex, "", "074"},    {"4x100mr", kAnySex, "", "601"},
    {"4x200mr", kAnySex, "", "602"},   {"4x400mr", kAnySex, "", "603"},
    {"ｽｳｪｰﾃﾞﾝr", kAnySex, "", "604"},  {"10種競技", kAnySex, "", "201"},
    {"7種競技", kAnySex, "", "202"},   {"5種競技", kAnySex, "", "203"},
    {"8種競技", kAnySex, "", "205"},

    {"110mh", kAnySex, "0.914m", "032"},
    {"110mh", kAnySex, "0.991m", "033"},
    {"110mh", kAnySex, "1.067m", "034"},
    {"110mjh", kAnySex, "0.914m", "032"},
    {"110mjh", kAnySex, "0.991m", "033"},
    {"110mjh", kAnySex, "1.067m", "034"},
    {"400mh", kMen, "0.762m", "036"},
    {"400mh", kMen, "", "037"},
    {"400mh", kWomen, "", "046"},
    {"400mh", kNeither | kBoth, "", "037"},
    {"80mh", kAnySex, "0.762m", "043"},
    {"100mh", kAnySex, "0.762m", "042"},
    {"100mh", kAnySex, "", "044"},
    {"砲丸投", kMen, "7.260kg", "081"},
    {"砲丸投", kMen, "5.443kg", "082"},
    {"砲丸投", kMen, "4.0kg", "083"},
    {"砲丸投", kWomen, "4.0kg", "084"},
    {"砲丸投", kWomen, "2.721kg", "085"},
    {"砲丸投", kAnySex, "", "080"},
    {"円盤投", kMen, "2.0kg", "086"},
    {"円盤投", kMen, "1.5kg", "087"},
    {"円盤投", kMen, "1.0kg", "088"},
    {"円盤投", kWomen, "", "088"},
    {"円盤投", kAnySex, "", "086"},
    {"ﾊﾝﾏｰ投", kAnySex, "7.260kg", "089"},
    {"ﾊﾝﾏｰ投", kAnySex, "6.351kg", "090"},
    {"ﾊﾝﾏｰ投", kAnySex, "5.443kg", "091"},
    {"ﾊﾝﾏｰ投", kAnySex, "", "089"},
    {"やり投", kWomen, "", "093"},
    {"やり投", kAnySex, "", "092"},
    {"4種競技", kMen, "", "210"},
    {"4種競技", kWomen, "", "211"},
};
// clang-format on

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

int SexCode(std::string_view division) {
  return (Contains(division, "男") ? 1 : 0) + (Contains(division, "女") ? 2 : 0);
}

std::string Mark5Key(std::string_view text) {
  const std::string narrow = widthkana::ToNarrow(text);
  std::string key;
  key.reserve(narrow.size());
  // The relays are typed with "×" or a Latin x alike ("4x100mR").
  constexpr std::string_view kTimes = "×";
  for (size_t i = 0; i < narrow.size(); ++i) {
    if (narrow.compare(i, kTimes.size(), kTimes) == 0) {
      key += 'x';
      i += kTimes.size() - 1;
      continue;
    }
    const char c = narrow[i];
    key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return key;
}

std::string StandardEventCode(std::string_view event_name, std::string_view standard, int sex) {
  const std::string key = Mark5Key(event_name);
  const std::string standard_key = Mark5Key(standard);
  const unsigned sex_bit = 1u << (sex & 3);
  for (const StandardRow& row : kStandardCodes) {
    if (row.key != key || (row.sexes & sex_bit) == 0) continue;
    if (!row.standard.empty() && row.standard != standard_key) continue;
    return std::string(row.code);
  }
  return {};
}

Mark5TypeCodes EventTypeCodes(std::optional<int64_t> kind, bool wind,
                              std::optional<int64_t> time_display, std::string_view name) {
  const bool seconds = time_display == 0;
  switch (kind.value_or(-1)) {
    case 0:
      if (wind) return {"1", "1"};
      return seconds ? Mark5TypeCodes{"2", "1"} : Mark5TypeCodes{"3", "2"};
    case 1:
      return {seconds ? "6" : "7", "1"};
    case 2:
      if (Contains(name, "高")) return {"8", "0"};
      if (Contains(name, "跳")) return {"9", "0"};
      if (time_display == 2) return {"11", "0"};
      return {"10", "0"};
    default:
      return {};
  }
}

std::string NarrowLongText(std::string_view text) {
  if (Mod0000::LenAnsi(text) <= 10) return std::string(text);
  return widthkana::ToNarrow(text);
}

std::optional<Mark5Kind> KindOfMark5(std::optional<int64_t> mark5_kind,
                                     std::string_view record_max) {
  const int minutes_when_colon = Contains(record_max, ":") ? 1 : 0;
  switch (mark5_kind.value_or(-1)) {
    case 1:
      return Mark5Kind{0, 0, true};
    case 2:
      return Mark5Kind{0, minutes_when_colon, false};
    case 3:
      return Mark5Kind{0, 1, false};
    case 6:
      return Mark5Kind{1, minutes_when_colon, false};
    case 7:
      return Mark5Kind{1, 1, false};
    case 8:
    case 10:
      return Mark5Kind{2, 0, false};
    case 9:
      return Mark5Kind{2, 0, true};
    case 11:
      return Mark5Kind{2, 2, false};
    default:
      return std::nullopt;
  }
}

}  // namespace ryvale::exchange
