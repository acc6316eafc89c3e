#pragma once
// The room a text needs in a table cell, shared by the two document writers: the .docx runs
// (MakeRun) and the Word-HTML spans of the older .doc form (FitWidthSpan). Both measure a text by
// its Shift-JIS bytes, half the font size each. Where a Japanese character meets a Latin letter
// or digit, the layout puts a narrow space between them (LibreOffice does so even in a paragraph
// that turns it off), so a text such as " 1組- 3ﾚｰﾝ" or "選手10太郎" that only just fills its
// cell by its bytes would wrap; counted with these spaces, it is narrowed and stays on one line.
// A run of one script is fitted exactly as before.

#include <string_view>

namespace ryvale::office {

// The places where a Japanese character (kana, kanji, full- and half-width forms) and an ASCII
// letter or digit stand side by side. A reference from "&" to the next ";" is neither.
int ScriptChanges(std::string_view text);

// The width, in points, of the spaces at the script changes of text set at `points`. The spaces
// keep their width when the characters are narrowed.
double ScriptChangeRoom(std::string_view text, double points);

// What of a cell's width the characters of a run may fill beside the room of its script
// changes (in the same unit): never less than half the cell.
double UsableWidth(double width, double room);

}  // namespace ryvale::office
