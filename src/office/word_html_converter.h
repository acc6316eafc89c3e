#pragma once
// The Word-HTML work file as a .docx package. LibreOffice's HTML import loses what the work file
// relies on (the narrowing span that fits a long name into its cell, the column breaks, each
// section's own page set-up and columns), so the work file's closed vocabulary is mapped here
// onto WordprocessingML instead:
//   div of a section class      -> a continuous section with that class's columns; a div of
//                                  the same class with no section break before it continues
//                                  the section (in its next column, or on the next page)
//   section / page / column br  -> section end / page break before what follows / column break
//   table, tr, td               -> a fixed table: mm widths as twips, colspan, nowrap, borders
//   p of a class                -> a paragraph of the style of that name
//   span mso-font-width:N%      -> runs of character width N; span of a class -> character style
//   span color:C                -> runs of that colour (a basic CSS name, #rgb or #rrggbb)
//   &nbsp; (with or without ";") -> U+00A0; <o:p></o:p> -> nothing; other references decoded
// The head (everything up to "</head>") is not read: the styles and sections come from the same
// table that wrote it. Anything outside the vocabulary is refused with a reason, never guessed at.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "office/docx_package.h"

namespace ryvale::office {

// The parts of the .docx for the work file's bytes (Shift-JIS), with title as the document's
// title and, for pageStart >= 0, centred page numbers from pageStart on every page. False, with
// the reason in why, when the file is refused; parts are then untouched.
bool WordHtmlToDocxParts(std::string_view workFileBytes, std::string_view title, int pageStart,
                         std::vector<Mod6001::ZipEntry>* parts, std::string* why);

}  // namespace ryvale::office
