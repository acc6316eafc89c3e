#pragma once
// The text a cell shows: a number under its format code, as the spreadsheet program shows it for
// the ordinary formats and for those of our templates ("0\.00" shows 745 as 7.45, "+0\.0;-0\.0;
// 0\.0" shows 15 as +1.5, 0"m"00 shows 185 as 1m85): General; sections for positive, negative,
// zero and text; digit placeholders 0 # ?, a decimal point, thousands separators, percent;
// literals quoted, escaped with a backslash or plain; "@" for the text; colours and conditions in
// brackets ignored. Date, time and scientific formats show the number as General does.

#include <string>
#include <string_view>

namespace ryvale::xlsx {

std::string FormatNumber(double value, std::string_view code);
// A text under the format's text section ("@" stands for the text); the text itself otherwise.
std::string FormatTextValue(std::string_view text, std::string_view code);
// The General form: whole numbers in full up to 11 digits, others with at most 10 significant
// digits.
std::string GeneralNumberText(double value);
// The code of a built-in format number (0 "General", 1 "0", 2 "0.00" ... 49 "@"); "General" for
// a number that has none.
std::string BuiltinNumberFormat(int id);

}  // namespace ryvale::xlsx
