#pragma once
// Text of Word-HTML documents (the older .doc form): HTML escaping and the width fitting of a
// text into a table cell. The work file is CP932; a character it cannot hold travels as a
// numeric character reference, which the converter reads back as that character.

#include <string>
#include <string_view>

namespace Mod6000 {

// The text as HTML can carry it: "&", "<", ">", the double quote and the apostrophe as
// references, a character CP932 cannot hold as "&#N;", control characters (other than TAB, CR
// and LF) and malformed UTF-8 dropped. A text from the database may hold anything; none of it may
// change the markup around it.
std::string HtmlText(std::string_view text);

// FitWidthSpan: the text (already escaped) squeezed to widthMm at `points`: the width it needs is
// points x its CP932 bytes x 0.35277778 / 2 mm, a character reference counting as one full-width
// character; the scale is points / refPoints (1 when refPoints <= 0), times widthMm / needed
// when it needs more. A text that fits with a scale of 1 or less comes back unchanged, any other
// in "<span style='mso-font-width:N%'>" ... "</span>" (N the whole percent); an empty text is
// "<o:p></o:p>".
std::string FitWidthSpan(std::string_view text, double points, double widthMm, double refPoints);

}  // namespace Mod6000
