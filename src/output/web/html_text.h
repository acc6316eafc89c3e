#pragma once
// Text of the web pages: every text taken from the competition goes through HtmlText, and every
// finished line through EncodeLine, so that a name or a remark shows as text and never as markup,
// and so that no character is lost on the Shift-JIS page.

#include <string>
#include <string_view>

namespace ryvale::web {

// The text with "&", "<", ">", '"' and "'" as character references. Control characters (C0,
// DEL and C1, line breaks and tabs included) are dropped: they have no place in a cell and some
// would break the page's lines. A name with "<b>" in it shows "<b>" on the page.
std::string HtmlText(std::string_view utf8);

// One page line as CP932 bytes, CR LF not included. A character is written as its CP932 bytes
// only when those bytes read back as the same character; any other (outside CP932, or one CP932
// maps to another character, such as U+00A5) is written as a decimal character reference, so a
// browser shows it as it was typed.
std::string EncodeLine(std::string_view utf8);

// The text back from HtmlText's references and EncodeLine's numeric references (for checks):
// "&amp;", "&lt;", "&gt;", "&quot;", "&#39;", "&nbsp;" (U+00A0) and "&#N;".
std::string UnescapeHtml(std::string_view utf8);

// True for the characters HtmlText drops.
bool IsControl(char32_t cp);

}  // namespace ryvale::web
