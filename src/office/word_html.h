#pragma once
// Pieces of the Word-HTML work file (module Mod6000): the width fitting of a cell's text, the
// spaces a fitted text keeps, and the form in which a text from the database, the properties or
// a caller enters the file. The file is Shift-JIS; a text that holds "<" or "&" must never
// change the markup, and a character Shift-JIS cannot hold must never make the file unwritable.

#include <filesystem>
#include <string>
#include <string_view>

namespace Mod6000 {

// The empty paragraph content of the Word-HTML markup.
inline constexpr const char* kEmptyPara = "<o:p></o:p>";
// The opening of a width-scaling span (28 characters).
inline constexpr const char* kFontWidthSpan = "<span style='mso-font-width:";

// Fits text into a cell of widthMm millimetres at fontPt points. The width needed is
// fontPt x (Shift-JIS bytes, a reference from "&" to the next ";" counting as one full-width
// character) x 0.35277778 / 2 mm, plus the room of its script changes (office/cell_fit.h); the scale is fontPt / refPt (refPt > 0), else 1, times
// widthMm / needed when the text is too wide. A text that fits at a scale of 1 or less comes back
// as it is ("<o:p></o:p>" when empty); otherwise it is wrapped in a span of the whole per cent.
std::string FitWidthSpan(std::string_view text, double fontPt, double widthMm, double refPt);

// A text from the database escaped (HtmlText) and fitted (FitWidthSpan), appended to out.
void AppendFitted(std::string& out, std::string_view raw, double fontPt, double widthMm,
                  double refPt = 0);

// Every half-width space as "&nbsp;"; in a text that holds a width-scaling span, only the spaces
// after the span's opening.
std::string SpacesToNbsp(std::string_view html);

// A text as the work file holds it: "&", "<", ">" and the double quote as references, a line
// break or tab as a space, a character XML cannot hold dropped, and a character Shift-JIS cannot
// hold as a numeric reference (which the reader of the file turns back into the character).
std::string HtmlText(std::string_view text);

// The text's Shift-JIS bytes appended to out (long runs of ASCII markup copied as they are);
// throws ryvale::cp932::EncodingError for a character Shift-JIS cannot hold.
void AppendShiftJis(std::string& out, std::string_view utf8);

// The head template "HEAD.TXT" beside the executable (the build writes it there).
std::filesystem::path HeadTemplatePath();
// Tests point the template elsewhere ("" restores the default).
void SetHeadTemplateForTesting(const std::filesystem::path& path);

}  // namespace Mod6000
