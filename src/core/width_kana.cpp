#include "core/width_kana.h"

#include <unordered_map>
#include <utility>

#include "core/cp932.h"

namespace ryvale::widthkana {
namespace {

constexpr char32_t kVoicedMark = U'\uFF9E';      // ﾞ
constexpr char32_t kSemiVoicedMark = U'\uFF9F';  // ﾟ

// Full-width form -> half-width form. Only pairs whose both sides CP932 can hold: ヮ, ヰ, ヱ, ヵ
// and ヶ have no half-width form there and stay full width.
struct WidthPair {
  const char* wide;
  const char* narrow;
};
// clang-format off
constexpr WidthPair kKanaTable[] = {
    {"ァ", "ｧ"}, {"ア", "ｱ"}, {"ィ", "ｨ"}, {"イ", "ｲ"}, {"ゥ", "ｩ"}, {"ウ", "ｳ"}, {"ェ", "ｪ"}, {"エ", "ｴ"},
    {"ォ", "ｫ"}, {"オ", "ｵ"},
    {"カ", "ｶ"}, {"ガ", "ｶﾞ"}, {"キ", "ｷ"}, {"ギ", "ｷﾞ"}, {"ク", "ｸ"}, {"グ", "ｸﾞ"}, {"ケ", "ｹ"},
    {"ゲ", "ｹﾞ"}, {"コ", "ｺ"}, {"ゴ", "ｺﾞ"},
    {"サ", "ｻ"}, {"ザ", "ｻﾞ"}, {"シ", "ｼ"}, {"ジ", "ｼﾞ"}, {"ス", "ｽ"}, {"ズ", "ｽﾞ"}, {"セ", "ｾ"},
    {"ゼ", "ｾﾞ"}, {"ソ", "ｿ"}, {"ゾ", "ｿﾞ"},
    {"タ", "ﾀ"}, {"ダ", "ﾀﾞ"}, {"チ", "ﾁ"}, {"ヂ", "ﾁﾞ"}, {"ッ", "ｯ"}, {"ツ", "ﾂ"}, {"ヅ", "ﾂﾞ"},
    {"テ", "ﾃ"}, {"デ", "ﾃﾞ"}, {"ト", "ﾄ"}, {"ド", "ﾄﾞ"},
    {"ナ", "ﾅ"}, {"ニ", "ﾆ"}, {"ヌ", "ﾇ"}, {"ネ", "ﾈ"}, {"ノ", "ﾉ"},
    {"ハ", "ﾊ"}, {"バ", "ﾊﾞ"}, {"パ", "ﾊﾟ"}, {"ヒ", "ﾋ"}, {"ビ", "ﾋﾞ"}, {"ピ", "ﾋﾟ"},
    {"フ", "ﾌ"}, {"ブ", "ﾌﾞ"}, {"プ", "ﾌﾟ"}, {"ヘ", "ﾍ"}, {"ベ", "ﾍﾞ"}, {"ペ", "ﾍﾟ"},
    {"ホ", "ﾎ"}, {"ボ", "ﾎﾞ"}, {"ポ", "ﾎﾟ"},
    {"マ", "ﾏ"}, {"ミ", "ﾐ"}, {"ム", "ﾑ"}, {"メ", "ﾒ"}, {"モ", "ﾓ"},
    {"ャ", "ｬ"}, {"ヤ", "ﾔ"}, {"ュ", "ｭ"}, {"ユ", "ﾕ"}, {"ョ", "ｮ"}, {"ヨ", "ﾖ"},
    {"ラ", "ﾗ"}, {"リ", "ﾘ"}, {"ル", "ﾙ"}, {"レ", "ﾚ"}, {"ロ", "ﾛ"},
    {"ワ", "ﾜ"}, {"ヲ", "ｦ"}, {"ン", "ﾝ"}, {"ヴ", "ｳﾞ"},
    {"ー", "ｰ"}, {"・", "･"}, {"。", "｡"}, {"「", "｢"}, {"」", "｣"}, {"、", "､"}, {"゛", "ﾞ"}, {"゜", "ﾟ"},
    {"　", " "},
    // The full-width forms CP932 gives these three; ＂, ＇ and ＼ still narrow to them.
    {"”", "\""}, {"’", "'"}, {"￥", "\\"},
};
// clang-format on

struct Tables {
  std::unordered_map<char32_t, std::u32string> narrow;  // full -> one or two half-width
  std::unordered_map<char32_t, char32_t> wide;          // single half-width -> full
  std::unordered_map<char32_t, char32_t> voiced;        // half-width base + ﾞ -> full
  std::unordered_map<char32_t, char32_t> semi_voiced;   // half-width base + ﾟ -> full
};

char32_t Single(const char* utf8) { return cp932::ToU32(utf8).at(0); }

const Tables& GetTables() {
  static const Tables t = [] {
    Tables t;
    for (char32_t c = U'!'; c <= U'~'; ++c) {
      t.narrow[c - U'!' + U'\uFF01'] = std::u32string(1, c);
      t.wide[c] = c - U'!' + U'\uFF01';
    }
    for (const auto& p : kKanaTable) {
      char32_t w = Single(p.wide);
      std::u32string n = cp932::ToU32(p.narrow);
      t.narrow[w] = n;
      if (n.size() == 1) {
        t.wide[n[0]] = w;
      } else if (n[1] == kVoicedMark) {
        t.voiced[n[0]] = w;
      } else {
        t.semi_voiced[n[0]] = w;
      }
    }
    return t;
  }();
  return t;
}

template <typename F>
std::string MapEach(std::string_view text, F&& map_one) {
  std::u32string in = cp932::ToU32(text);
  std::string out;
  out.reserve(text.size());
  for (char32_t c : in) cp932::AppendUtf8(out, map_one(c));
  return out;
}

}  // namespace

std::string ToNarrow(std::string_view text) {
  const Tables& t = GetTables();
  std::string out;
  out.reserve(text.size());
  for (char32_t c : cp932::ToU32(text)) {
    auto it = t.narrow.find(c);
    if (it == t.narrow.end()) {
      cp932::AppendUtf8(out, c);
    } else {
      for (char32_t n : it->second) cp932::AppendUtf8(out, n);
    }
  }
  return out;
}

std::string ToWide(std::string_view text) {
  const Tables& t = GetTables();
  std::u32string in = cp932::ToU32(text);
  std::string out;
  out.reserve(text.size() * 2);
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    // A base followed by its mark is one character ("ｶﾞ" -> "ガ"); a mark it cannot take stays a
    // mark of its own ("ｱﾞ" -> "ア゛").
    if (i + 1 < in.size() && (in[i + 1] == kVoicedMark || in[i + 1] == kSemiVoicedMark)) {
      const auto& combined = in[i + 1] == kVoicedMark ? t.voiced : t.semi_voiced;
      auto it = combined.find(c);
      if (it != combined.end()) {
        cp932::AppendUtf8(out, it->second);
        ++i;
        continue;
      }
    }
    auto it = t.wide.find(c);
    cp932::AppendUtf8(out, it == t.wide.end() ? c : it->second);
  }
  return out;
}

std::string ToKatakana(std::string_view text) {
  return MapEach(text, [](char32_t c) -> char32_t {
    if (c >= U'\u3041' && c <= U'\u3096') return c + 0x60;  // ぁ..ゖ -> ァ..ヶ
    if (c == U'\u309D' || c == U'\u309E') return c + 0x60;  // ゝゞ -> ヽヾ
    return c;
  });
}

std::string ToHiragana(std::string_view text) {
  return MapEach(text, [](char32_t c) -> char32_t {
    // ヴ, ヵ and ヶ have no hiragana that CP932 can hold.
    if (c >= U'\u30A1' && c <= U'\u30F3') return c - 0x60;
    if (c == U'\u30FD' || c == U'\u30FE') return c - 0x60;
    return c;
  });
}

}  // namespace ryvale::widthkana
