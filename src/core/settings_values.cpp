#include "core/settings_values.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/error.h"

namespace ryvale {

BatchSettingsData BatchSettings;
std::filesystem::path CertificateDbPath1;
std::filesystem::path CertificateDbPath2;
std::filesystem::path CertificateDbPath3;
std::array<int16_t, 6> EnterDirection{};
int32_t GridFontSize = 9;
int32_t ScrollBarHeightTwips = 0;

namespace {

double RoundHalfEven(double v) { return std::nearbyint(v); }  // default rounding mode: to even

int64_t RoundedInRange(std::string_view text, int64_t lo, int64_t hi) {
  double v = RoundHalfEven(SettingNumber(text));
  if (v < static_cast<double>(lo) || v > static_cast<double>(hi)) {
    throw Error(errnum::kOverflow, "オーバーフローしました。");
  }
  return static_cast<int64_t>(v);
}

}  // namespace

double SettingNumber(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  std::string s(text.substr(b, e - b));
  if (!s.empty()) {
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // strtod also takes hexadecimal floats, "inf" and "nan": none of them is a settings number.
    bool plain = s.find_first_of("xXnN") == std::string::npos;
    if (plain && end == s.c_str() + s.size() && errno != ERANGE && std::isfinite(v)) return v;
  }
  throw Error(errnum::kTypeMismatch, "型が一致しません。");
}

int16_t SettingInt16(std::string_view text) {
  return static_cast<int16_t>(RoundedInRange(text, std::numeric_limits<int16_t>::min(),
                                             std::numeric_limits<int16_t>::max()));
}

int32_t SettingInt32(std::string_view text) {
  return static_cast<int32_t>(RoundedInRange(text, std::numeric_limits<int32_t>::min(),
                                             std::numeric_limits<int32_t>::max()));
}

std::string SettingText(double value) {
  if (std::nearbyint(value) == value && std::fabs(value) < 1e15) {
    return std::to_string(static_cast<long long>(value));
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7g", value);
  return buf;
}

}  // namespace ryvale
