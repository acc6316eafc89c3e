#pragma once
// Building blocks of WordprocessingML text (modules Mod6000 and Mod6001): runs fitted to a column
// width, paragraphs, cells, table starts, XML escaping and the width normalisation of names.
// Every text that comes from the database or the properties reaches a part through MakeRun or
// XmlEscape, so that a name holding "<" or "&" can never change the markup and a control
// character never makes the part unreadable.

#include <string>
#include <string_view>
#include <vector>

namespace Mod6000 {

// From every "&" that has a later ";", the text up to and including that ";" becomes "・"; for
// measuring widths only.
std::string EntitiesToDots(std::string_view text);

}  // namespace Mod6000

namespace Mod6001 {

// The text as a part can hold it: characters XML 1.0 cannot hold (C0 controls other than tab,
// line feed and carriage return; U+FFFE, U+FFFF) dropped, each byte of malformed UTF-8 replaced
// by U+FFFD. A text from the database may hold anything; a part that is no XML is unreadable.
std::string XmlText(std::string_view text);

// XmlText with "&" first, then "<", ">", the double quote and the apostrophe escaped.
std::string XmlEscape(std::string_view text);

// True when every character of the half-width form has a code below 128 ("" gives true).
bool IsAsciiText(std::string_view text);

// asciiMode 1 and an ASCII text: its half-width form; otherwise its full-width form with the
// punctuation ・．＿－＋／。、゜゛ kept half-width; then split at full-width spaces, the non-empty
// parts joined by single half-width spaces, trimmed.
std::string NormalizeWidth(std::string_view text, int asciiMode);
// NormalizeWidth in mode 0, and full-width round and square brackets made half-width.
std::string NormalizeWidthBrackets(std::string_view text);

// One run fitted to widthTwips: a text wider than widthTwips - 20 at `points` (with the room of
// its script changes, office/cell_fit.h) is condensed by a character-width percentage (w:w),
// never wrapped; refPoints > 0 scales by points / refPoints.
// An empty text in a width below 20 twips throws (division by zero), as callers never pass one.
std::string MakeRun(std::string_view text, double points, double widthTwips, double refPoints);

std::string MakeParagraph(std::string_view style, std::string_view content,
                          std::string_view properties);

// "<w:tc><w:tcPr>", a gridSpan for span != 0, "<w:noWrap/></w:tcPr>", content, "</w:tc>" (the
// span first, as the standard orders a cell's properties).
std::string MakeCell(std::string_view content, int span);
// MakeCell(c, 0) of every non-empty content, in order.
std::string MakeCells(const std::vector<std::string>& contents);
void AppendCells(std::string& out, std::initializer_list<std::string_view> contents);

// "<w:tbl><w:tblPr>...</w:tblPr>" CR LF "<w:tblGrid>...</w:tblGrid>"; the caller writes the rows
// and "</w:tbl>".
std::string MakeTableStart(std::string_view tableStyle, std::string_view widths);

// The comma list as integers, in order; an entry that is no number reads as 0.
std::vector<int> SplitWidths(std::string_view widths);

}  // namespace Mod6001
