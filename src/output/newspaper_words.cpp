#include "output/newspaper_words.h"

#include <array>
#include <utility>

#include "core/cp932.h"
#include "core/text_utils.h"

namespace Frm9020 {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kFieldNames = {{
    {"走高跳", "走り高跳び"},
    {"棒高跳", "棒高跳び"},
    {"走幅跳", "走り幅跳び"},
    {"三段跳", "三段跳び"},
    {"砲丸投", "砲丸投げ"},
    {"円盤投", "円盤投げ"},
    {"ハンマー投", "ハンマー投げ"},
    {"やり投", "やり投げ"},
}};

constexpr std::array<std::pair<std::string_view, std::string_view>, 15> kDistances = {{
    {"4100", "四百㍍リレー"},
    {"4200", "八百㍍リレー"},
    {"4400", "千六百㍍リレー"},
    {"50", "50㍍"},
    {"100", "百㍍"},
    {"110", "百十㍍"},
    {"200", "二百㍍"},
    {"400", "四百㍍"},
    {"600", "六百㍍"},
    {"800", "八百㍍"},
    {"1000", "千㍍"},
    {"1500", "千五百㍍"},
    {"2000", "二千㍍"},
    {"3000", "三千㍍"},
    {"5000", "五千㍍"},
}};

// Longer words come before the shorter ones they hold.
constexpr std::array<std::string_view, 11> kDivisionWords = {"小学生", "小学校", "小学",   "中学生",
                                                             "中学校", "中学",   "高校生", "高校",
                                                             "一般",   "男子",   "女子"};

bool IsSpace(char32_t c) { return c == U' ' || c == U'\u3000'; }

}  // namespace

std::string Get_ShinbunShumoku(std::string_view eventName) {
  std::string out(eventName);
  bool found = false;
  for (const auto& [name, paper] : kFieldNames) {
    if (eventName == name) {
      out = paper;
      found = true;
      break;
    }
  }
  if (!found) {
    const std::string code = Mod0000::DigitsOnly(eventName);
    for (const auto& [digits, paper] : kDistances) {
      if (code == digits) {
        out = paper;
        break;
      }
    }
  }
  if (eventName.find('H') != std::string_view::npos) out += "障害";
  if (eventName.find("SC") != std::string_view::npos) out += "障害";
  if (eventName.find('W') != std::string_view::npos) out += "競歩";
  return out;
}

DivisionWords SplitDivision(std::string_view division) {
  DivisionWords w;
  w.remainder = std::string(division);
  for (std::string_view word : kDivisionWords) {
    const size_t at = w.remainder.find(word);
    if (at == std::string::npos) continue;
    w.remainder.erase(at, word.size());
    w.header += word;
  }
  w.remainder = Mod0000::TrimSpaces(w.remainder);
  return w;
}

std::string Get_PlaceMark(int64_t place) {
  if (place < 1 || place > 20) return {};
  std::string out;
  ryvale::cp932::AppendUtf8(out, static_cast<char32_t>(U'\u2460' + (place - 1)));
  return out;
}

std::string Get_ShinbunName(std::string_view name, int64_t place) {
  const std::u32string s = ryvale::cp932::ToU32(Mod0000::TrimSpaces(name));
  if (s.empty()) return {};
  size_t p = 0;
  while (p < s.size() && !IsSpace(s[p])) ++p;
  if (p == s.size()) return ryvale::cp932::ToUtf8(s);
  const std::string family = Mod0000::TrimSpaces(ryvale::cp932::ToUtf8(s.substr(0, p)));
  if (place != 1) return family;
  return family + Mod0000::TrimSpaces(ryvale::cp932::ToUtf8(s.substr(p)));
}

}  // namespace Frm9020
