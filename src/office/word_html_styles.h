#pragma once
// The look of the Word-HTML documents, kept in one table: the paragraph and span classes the
// bodies use and the section classes with their page and columns. The head template "HEAD.TXT"
// (written at build time) and the styles and sections of the .docx the converter makes are both
// generated from it, so the two can never disagree.

#include <string>
#include <string_view>
#include <vector>

namespace ryvale::office::wordhtml {

enum class Face { kMincho, kGothic };
enum class Align { kLeft, kRight, kCenter, kDistribute };

// A paragraph class (or, with span, a character class).
struct TextClass {
  const char* name;
  Face face;
  double size_pt;
  double line_pt;  // exact line height; 0 for a span class
  Align align;
  bool span = false;
};

// A section class: one Word section with its own page set-up and columns.
struct SectionClass {
  const char* name;
  int columns;
};

// Every page: A4 portrait; margins and the gap between columns in millimetres. The text is
// 182 mm wide (the widest table is 180 mm) and 274 mm high: 776 pt, a little more than the 768 pt
// the writers fill, for the small paragraphs that end sections and carry breaks.
struct PageSetup {
  double width_mm = 210.0;
  double height_mm = 297.0;
  double top_mm = 10.0;
  double bottom_mm = 13.0;
  double left_mm = 14.0;
  double right_mm = 14.0;
  double footer_mm = 5.0;
  double column_gap_mm = 5.0;
};

const std::vector<TextClass>& TextClasses();
const std::vector<SectionClass>& SectionClasses();
const PageSetup& Page();

// The class of that name; nullptr when the table has none (names compare exactly).
const TextClass* FindTextClass(std::string_view name);
const SectionClass* FindSectionClass(std::string_view name);

// The face's name as the documents write it ("ＭＳ 明朝", "ＭＳ ゴシック").
const char* FaceName(Face face);

// The head template: a Word HTML document up to and including "</head>", UTF-8 here, lines
// ended by CR LF; the build writes it in Shift-JIS as HEAD.TXT.
std::string HeadTemplateText();

// The .docx styles part that matches the table (paragraph style and character style IDs are the
// class names).
std::string DocxStylesXml();

// Millimetres and points as twentieths of a point, rounded.
int MmToTwips(double mm);
int PtToTwips(double pt);

}  // namespace ryvale::office::wordhtml
