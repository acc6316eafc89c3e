#pragma once
// Width and kana conversion of text (the narrow/wide and hiragana/katakana conversions), from one
// table of this program's own; never Unicode normalisation, so "記ﾅｼ" stays as it is unless asked.

#include <string>
#include <string_view>

namespace ryvale::widthkana {

// Full-width -> half-width where a half-width form exists (Latin, digits, symbols, space,
// katakana; "ガ" -> "ｶﾞ"). Kanji and hiragana are unchanged.
std::string ToNarrow(std::string_view text);
// Half-width -> full-width ("ｶﾞ" -> "ガ", "A" -> "Ａ").
std::string ToWide(std::string_view text);
// Hiragana -> katakana (full-width).
std::string ToKatakana(std::string_view text);
// Katakana -> hiragana (full-width; characters without a hiragana form are unchanged).
std::string ToHiragana(std::string_view text);

}  // namespace ryvale::widthkana
