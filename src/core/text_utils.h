#pragma once
// Small text routines the whole program shares (module Mod0000): byte-wise cuts for Shift-JIS
// field widths, numeric input, explorer node keys, pasted clipboard text, names, spaces and kana,
// typed dates and times. Byte counts are CP932 bytes; text in and out is UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Mod0000 {

// Bytes startByte (1-based) on of the CP932 form of text, lengthBytes of them (0 = to the end).
// A double-byte character cut by either end is dropped whole. startByte < 1 or a negative
// length throws ryvale::Error 5.
std::string MidAnsi(std::string_view text, int32_t startByte, int32_t lengthBytes = 0);
// The first nBytes bytes of the CP932 form; a cut double-byte character is dropped.
std::string LeftAnsi(std::string_view text, int32_t nBytes);
// Length in CP932 bytes.
int32_t LenAnsi(std::string_view text);

// Removes leading and trailing half-width and full-width spaces.
std::string TrimSpaces(std::string_view text);

// The digits of typed numeric input (full-width digits count), with a minus sign only when it is
// the first character; "" when that leaves no number. "１２３" -> "123", "4-5" -> "45".
std::string DigitsOnly(std::string_view text);

// Pieces of an explorer node key such as "C4000123": head "C", view kind "4", record ID "000123".
std::string KeyHead(std::string_view key);
std::string KeyKind(std::string_view key);
std::string KeyId(std::string_view key);

// 1 + the TABs before the first CR (in the whole text when it has none).
int32_t CountColumns(std::string_view text);
// The CR count, a final line without CR counted too; "" counts 1.
int32_t CountLines(std::string_view text);
// CR LF, vertical tab and any other LF each become one CR.
std::string UnifyLineBreaks(std::string_view text);
// Every CR and LF removed.
std::string StripLineBreaks(std::string_view text);

// Cells of the last pasted text by column: PasteColumns[i] holds column i+1, its cells joined by
// CR. The first line fixes the column count; a shorter line gives empty cells, a longer one loses
// its extra cells.
extern std::vector<std::string> PasteColumns;
// Splits clipboard text (TAB between cells, any line break between lines) into PasteColumns.
const std::vector<std::string>& SplitPasteText(std::string_view text);

int32_t MaxLong(int32_t a, int32_t b);
int32_t MinLong(int32_t a, int32_t b);
void SwapLong(int32_t& a, int32_t& b);
void SwapString(std::string& a, std::string& b);

// A person's name laid into a fixed-width field: family and given name padded apart to exactly
// widthBytes bytes when they fit, otherwise joined with or without one space.
std::string AlignName(std::string_view name, int16_t widthBytes);
// The trimmed name up to its first half- or full-width space.
std::string FamilyNamePart(std::string_view name);
// Trimmed, full-width spaces made half-width, words joined by single spaces.
std::string SqueezeSpaces(std::string_view text);
// A kana reading as full-width katakana words joined by single half-width spaces.
std::string KanaNameNormalize(std::string_view reading);
// Trimmed; made full-width when at most 5 characters long.
std::string WidenShortText(std::string_view text);

// The runs of ASCII digits of a date or time and the single separators between them
// ("2010/5/1": 2010, 5, 1 of 4, 1 and 1 digits, separators "//"). False on any other character, a
// number of more than four digits, two separators in a row, or no number at all.
bool SplitDateNumbers(std::u32string_view s, std::vector<int>& numbers,
                      std::vector<int>& digit_counts, std::u32string& separators);

// Typed date digits as "MM/DD" of the current year ("325" -> "03/25"), typed time digits as
// "HH:MM" ("930" -> "09:30"); "" when they are no date or time. Never throw.
std::string MaskDate(std::string_view text);
std::string MaskTime(std::string_view text);
// MaskDate with the month and day read in `year` (the meet's year: 02/29 of a leap-year meet).
std::string MaskDateIn(std::string_view text, int year);
// text read as a date and/or time ("2025/04/12", "05/03", "9:30", "2025年4月12日"), formatted with
// format and, for width > 0, right-aligned in width characters (a longer result keeps its last
// width characters). Text that is no date, or a format VbFormat does not know, comes back
// unchanged. Format tokens, upper or lower case: yyyy yy m mm (minutes right after h or before
// s) d dd aaa aaaa (Japanese weekday) h hh n nn s ss; "quoted" and \-escaped text is literal.
// A width above kMaxDateTextWidth is refused the same way: the text comes back unchanged.
// Never throws.
inline constexpr int32_t kMaxDateTextWidth = 255;
std::string FormatDateText(std::string_view text, std::string_view format, int32_t width);

// Kept for callers that take the address of a callback through it; the value is returned as is.
template <typename T>
T AddressValue(T value) {
  return value;
}

}  // namespace Mod0000
