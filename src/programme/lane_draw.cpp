#include "programme/lane_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/error_handling.h"
#include "programme/random_source.h"

namespace Mod4000 {
namespace {

struct RuleRows {
  const char* key;
  const char* rows[10];  // lanes 1 to 10
};

constexpr RuleRows kRules[] = {
    {"TR20.4.3",
     {"1", "2:1", "2,3:1", "2:3,4:1", "3,2:4,5:1", "3:4,2:5,6:1", "4:3:5,6:2,7:1",
      "4:5:3:6,7:2,8:1", "5:6:4:7,8:3,9:2,1", "5:6:4:7,8:3,9:2,1,10"}},
    {"TR20.4.4",
     {"1", "2:1", "2,3,1", "3,2:4,1", "3:4,5:2,1", "5:4,6:3,2:1", "5:6:4,7:3,2:1",
      "6:7:5,8:4:3,2:1", "7:8:6,9:5:4,3:2,1", "7:8:6,9:5:4,3:2,1,10"}},
    {"TR20.4.5",
     {"1", "2:1", "2,3,1", "3,2:1,4", "4:3,5:2,1", "5:4,6:3,2:1", "5:6:4,7:3,2:1",
      "5:6:7:4,8:3,2:1", "6:7:8:5,9:4,3:2,1", "6:7:8:5,9:4,3:2,1,10"}},
};

// The first eight characters (not bytes) of a UTF-8 text.
std::string_view FirstCharacters(std::string_view text, int count) {
  size_t i = 0;
  for (int n = 0; n < count && i < text.size(); ++n) {
    const auto c = static_cast<unsigned char>(text[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
  }
  return text.substr(0, std::min(i, text.size()));
}

}  // namespace

std::vector<std::string> SplitKeepingEmpty(std::string_view text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(sep, start);
    if (end == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string LaneRuleTable(std::string_view ruleText, int32_t lanes) {
  const std::string_view key = FirstCharacters(ruleText, 8);
  if (lanes < 1) return "";
  for (const RuleRows& rule : kRules) {
    if (key != rule.key) continue;
    if (lanes <= 10) return rule.rows[lanes - 1];
    std::string row = rule.rows[9];
    for (int32_t lane = 11; lane <= lanes; ++lane) row += ":" + std::to_string(lane);
    return row;
  }
  return "";
}

std::string SeedLaneShuffle_Sub(std::string_view group, int16_t remaining) {
  return ryvale::Traced("Mod4000.SeedLaneShuffle_Sub", std::string(), [&] {
    std::vector<std::string> lanes = SplitKeepingEmpty(group, ':');
    if (group.empty()) return std::string();
    size_t k = lanes.size();
    if (remaining > 0 && static_cast<size_t>(remaining) < k) k = static_cast<size_t>(remaining);
    // Drawn lanes are taken out of the pool rather than marked, so that no lane text, "*"
    // included, can keep the draw from ending.
    std::vector<std::string> pool(lanes.begin(), lanes.begin() + static_cast<std::ptrdiff_t>(k));
    std::string out;
    while (!pool.empty()) {
      const int32_t i = RandomIndex(static_cast<int32_t>(pool.size()));
      out += pool[static_cast<size_t>(i)] + ",";
      pool.erase(pool.begin() + i);
    }
    return out;
  });
}

std::string SeedLaneShuffle(std::string_view seedText, int16_t entrants, int16_t lanes) {
  return ryvale::Traced("Mod4000.SeedLaneShuffle", std::string(), [&] {
    const int32_t row = lanes <= 10 ? lanes : (entrants < 10 ? 9 : entrants);
    std::string groups_text = LaneRuleTable(seedText, row);
    if (groups_text.empty()) groups_text = std::string(seedText);
    int32_t remaining = entrants;
    std::string out;
    for (const std::string& group : SplitKeepingEmpty(groups_text, ',')) {
      const auto left = static_cast<int16_t>(std::clamp<int32_t>(remaining, -32768, 32767));
      out += SeedLaneShuffle_Sub(group, left);
      // An empty group has no lanes; "4::5" has three (one of them empty).
      if (entrants > 0 && !group.empty()) {
        remaining -= static_cast<int32_t>(SplitKeepingEmpty(group, ':').size());
      }
    }
    if (!out.empty() && out.back() == ',') out.pop_back();
    return out;
  });
}

std::optional<int16_t> ReadLaneNumber(std::string_view text) {
  std::string s;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') s += c;
  }
  // The longest start of s that reads as a decimal number.
  size_t i = 0;
  std::string number;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
  bool digits = false;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
    number += s[i++];
    digits = true;
  }
  if (i < s.size() && s[i] == '.') {
    number += s[i++];
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
      number += s[i++];
      digits = true;
    }
  }
  if (!digits) return int16_t{0};
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    std::string exponent = "e";
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
    const size_t first_digit = j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') exponent += s[j++];
    if (j > first_digit) number += exponent;
  }
  const double value = std::strtod(number.c_str(), nullptr);
  const double rounded = std::nearbyint(value);  // the default rounding: half to even
  if (!std::isfinite(rounded) || rounded < -32768.0 || rounded > 32767.0) return std::nullopt;
  return static_cast<int16_t>(rounded);
}

std::optional<std::string> SeedOrderFault(std::string_view seedText, int32_t lanes) {
  if (!LaneRuleTable(seedText, std::max(lanes, 1)).empty()) return std::nullopt;
  std::vector<int16_t> named;
  for (const std::string& group : SplitKeepingEmpty(seedText, ',')) {
    for (const std::string& part : SplitKeepingEmpty(group, ':')) {
      const std::optional<int16_t> lane = ReadLaneNumber(part);
      if (lane && *lane == 0) continue;
      if (!lane || *lane < 0 || *lane > lanes) {
        std::string shown;
        for (char c : part) {
          if (c != ' ' && c != '\t' && c != '\r' && c != '\n') shown += c;
        }
        return "レーン" + (lane ? std::to_string(*lane) : shown) +
               "はこのラウンドにありません（レーン数" + std::to_string(lanes) + "）";
      }
      if (std::find(named.begin(), named.end(), *lane) != named.end()) {
        return "レーン" + std::to_string(*lane) + "が2回指定されています";
      }
      named.push_back(*lane);
    }
  }
  return std::nullopt;
}

}  // namespace Mod4000
