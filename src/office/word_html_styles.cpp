#include "office/word_html_styles.h"

#include <cmath>
#include <cstdio>

namespace ryvale::office::wordhtml {

namespace {

constexpr const char* kMincho = "ＭＳ 明朝";
constexpr const char* kGothic = "ＭＳ ゴシック";
constexpr const char* kCrLf = "\r\n";

// The list paragraphs are exactly 14 pt, the line the writers count per row; a name or team
// under its kana line shares those 14 pt (5 + 9), a time over its remark too (8 + 6), and the
// relay runner lines of the lists by affiliation are 11 pt.
const std::vector<TextClass> kTextClasses = {
    {"MsoNormal", Face::kMincho, 11, 14, Align::kLeft},
    {"clsShmk", Face::kGothic, 18, 20, Align::kLeft},
    {"clsKumi", Face::kGothic, 11, 14, Align::kLeft},
    {"clsMiniLine", Face::kMincho, 3, 3, Align::kLeft},
    {"clsOnePt", Face::kMincho, 1, 1, Align::kLeft},
    {"clsTableFontNew", Face::kMincho, 10.5, 13, Align::kCenter},
    {"clsNumber", Face::kMincho, 11, 14, Align::kRight},
    {"clsLane", Face::kMincho, 11, 14, Align::kRight},
    {"clsGrade", Face::kMincho, 11, 14, Align::kCenter},
    {"clsName", Face::kMincho, 11, 14, Align::kLeft},
    {"clsName09pt", Face::kMincho, 9, 14, Align::kCenter},
    {"clsName10pt", Face::kMincho, 10, 9, Align::kLeft},
    {"clsNameRuby", Face::kMincho, 5, 5, Align::kLeft},
    {"clsRecord", Face::kGothic, 11, 14, Align::kLeft},
    {"clsRecord2", Face::kGothic, 9, 8, Align::kLeft},
    {"clsRecord3", Face::kMincho, 7, 6, Align::kLeft},
    {"clsKinyu", Face::kMincho, 11, 14, Align::kLeft},
    {"clsRLane", Face::kGothic, 11, 14, Align::kCenter},
    {"clsRTeam", Face::kGothic, 11, 14, Align::kLeft},
    {"clsRTeam10pt", Face::kGothic, 10, 9, Align::kLeft},
    {"clsOrderName", Face::kMincho, 9, 11, Align::kLeft},
    {"clsOrderGrade", Face::kMincho, 9, 11, Align::kCenter},
    {"clsWind", Face::kGothic, 11, 0, Align::kLeft, true},
};

// Heading and write-in sections one column, individual lists two, relay lists four.
const std::vector<SectionClass> kSectionClasses = {
    {"Header1New", 1},  {"Header3New", 1}, {"Header4New", 1},  {"Detail1New", 2},
    {"Detail3New", 2},  {"Detail4New", 2}, {"DetailR1New", 4}, {"DetailR3New", 4},
    {"DetailR4New", 4}, {"Table1New", 1},  {"Table3New", 1},   {"Table4New", 1},
};

const PageSetup kPage;

std::string Num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

const char* CssAlign(Align a) {
  switch (a) {
    case Align::kRight:
      return "right";
    case Align::kCenter:
      return "center";
    case Align::kDistribute:
      return "justify;\r\n\ttext-justify:distribute-all-lines";
    default:
      return "left";
  }
}

const char* DocxAlign(Align a) {
  switch (a) {
    case Align::kRight:
      return "right";
    case Align::kCenter:
      return "center";
    case Align::kDistribute:
      return "distribute";
    default:
      return "left";
  }
}

std::string Fonts(const char* face) {
  return std::string("<w:rFonts w:ascii=\"") + face + "\" w:eastAsia=\"" + face + "\" w:hAnsi=\"" +
         face + "\" w:cs=\"" + face + "\"/>";
}

std::string HalfPoints(double pt) {
  const std::string v = std::to_string(static_cast<int>(std::lround(pt * 2)));
  return "<w:sz w:val=\"" + v + "\"/><w:szCs w:val=\"" + v + "\"/>";
}

}  // namespace

const std::vector<TextClass>& TextClasses() { return kTextClasses; }
const std::vector<SectionClass>& SectionClasses() { return kSectionClasses; }
const PageSetup& Page() { return kPage; }

const TextClass* FindTextClass(std::string_view name) {
  for (const TextClass& c : kTextClasses) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

const SectionClass* FindSectionClass(std::string_view name) {
  for (const SectionClass& c : kSectionClasses) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

const char* FaceName(Face face) { return face == Face::kGothic ? kGothic : kMincho; }

int MmToTwips(double mm) { return static_cast<int>(std::lround(mm * 1440.0 / 25.4)); }
int PtToTwips(double pt) { return static_cast<int>(std::lround(pt * 20.0)); }

std::string HeadTemplateText() {
  std::string s;
  auto line = [&s](const std::string& text) {
    s += text;
    s += kCrLf;
  };
  line("<html xmlns:v=\"urn:schemas-microsoft-com:vml\"");
  line("xmlns:o=\"urn:schemas-microsoft-com:office:office\"");
  line("xmlns:w=\"urn:schemas-microsoft-com:office:word\"");
  line("xmlns=\"http://www.w3.org/TR/REC-html40\">");
  line("");
  line("<head>");
  line("<meta http-equiv=Content-Type content=\"text/html; charset=shift_jis\">");
  line("<meta name=ProgId content=Word.Document>");
  line("<meta name=Generator content=\"Ryvale\">");
  line("<!--[if gte mso 9]><xml>");
  line(" <w:WordDocument>");
  line("  <w:View>Print</w:View>");
  line("  <w:Zoom>100</w:Zoom>");
  line("  <w:PunctuationKerning/>");
  line("  <w:DisplayHorizontalDrawingGridEvery>0</w:DisplayHorizontalDrawingGridEvery>");
  line("  <w:DisplayVerticalDrawingGridEvery>2</w:DisplayVerticalDrawingGridEvery>");
  line("  <w:Compatibility>");
  line("   <w:SpaceForUL/>");
  line("   <w:BalanceSingleByteDoubleByteWidth/>");
  line("   <w:DoNotLeaveBackslashAlone/>");
  line("   <w:ULTrailSpace/>");
  line("   <w:DoNotExpandShiftReturn/>");
  line("   <w:AdjustLineHeightInTable/>");
  line("  </w:Compatibility>");
  line(" </w:WordDocument>");
  line("</xml><![endif]-->");
  line("<style>");
  line("<!--");
  line(" /* Font Definitions */");
  for (const char* face : {kMincho, kGothic}) {
    line("@font-face");
    line(std::string("\t{font-family:\"") + face + "\";");
    line("\tmso-font-charset:128;");
    line(std::string("\tmso-generic-font-family:") + (face == kMincho ? "roman" : "modern") + ";");
    line("\tmso-font-pitch:fixed;}");
  }
  line(" /* Style Definitions */");
  for (const TextClass& c : kTextClasses) {
    const std::string face = FaceName(c.face);
    if (c.span) {
      line(std::string("span.") + c.name);
      line(std::string("\t{mso-style-name:") + c.name + ";");
    } else if (std::string_view(c.name) == "MsoNormal") {
      line("p.MsoNormal, li.MsoNormal, div.MsoNormal");
      line("\t{mso-style-parent:\"\";");
    } else {
      line(std::string("p.") + c.name + ", li." + c.name + ", div." + c.name);
      line(std::string("\t{mso-style-name:") + c.name + ";");
      line("\tmso-style-parent:\"\";");
    }
    if (!c.span) {
      line("\tmargin:0mm;");
      line("\tmargin-bottom:.0001pt;");
      line(std::string("\ttext-align:") + CssAlign(c.align) + ";");
      line("\tline-height:" + Num(c.line_pt) + "pt;");
      line("\tmso-line-height-rule:exactly;");
      line("\tmso-pagination:none;");
      line("\ttext-autospace:none;");
    }
    line("\tfont-size:" + Num(c.size_pt) + "pt;");
    line("\tfont-family:\"" + face + "\";");
    line("\tmso-ascii-font-family:\"" + face + "\";");
    line("\tmso-hansi-font-family:\"" + face + "\";}");
  }
  line(" /* Page Definitions */");
  for (const SectionClass& c : kSectionClasses) {
    line(std::string("@page ") + c.name);
    line("\t{size:" + Num(kPage.width_mm) + "mm " + Num(kPage.height_mm) + "mm;");
    line("\tmargin:" + Num(kPage.top_mm) + "mm " + Num(kPage.right_mm) + "mm " +
         Num(kPage.bottom_mm) + "mm " + Num(kPage.left_mm) + "mm;");
    line("\tmso-header-margin:" + Num(kPage.footer_mm) + "mm;");
    line("\tmso-footer-margin:" + Num(kPage.footer_mm) + "mm;");
    if (c.columns > 1) {
      line("\tmso-columns:" + std::to_string(c.columns) + " even " + Num(kPage.column_gap_mm) +
           "mm;");
    }
    line("\tmso-paper-source:0;}");
    line(std::string("div.") + c.name);
    line(std::string("\t{page:") + c.name + ";}");
  }
  line("-->");
  line("</style>");
  line("</head>");
  return s;
}

std::string DocxStylesXml() {
  std::string s =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";
  // Latin text in Japanese too, so that any LibreOffice sets digits in a half-width Japanese face
  // (see docx_package.cpp).
  s += "<w:docDefaults><w:rPrDefault><w:rPr>" + Fonts(kMincho) + HalfPoints(11) +
       "<w:lang w:val=\"ja-JP\" w:eastAsia=\"ja-JP\"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr>"
       "<w:spacing w:after=\"0\" w:line=\"280\" w:lineRule=\"exact\"/></w:pPr></w:pPrDefault>"
       "</w:docDefaults>";
  for (const TextClass& c : kTextClasses) {
    const bool normal = std::string_view(c.name) == "MsoNormal";
    if (c.span) {
      s += std::string("<w:style w:type=\"character\" w:customStyle=\"1\" w:styleId=\"") + c.name +
           "\"><w:name w:val=\"" + c.name + "\"/><w:rPr>" + Fonts(FaceName(c.face)) +
           HalfPoints(c.size_pt) + "</w:rPr></w:style>";
      continue;
    }
    s += std::string("<w:style w:type=\"paragraph\"") +
         (normal ? " w:default=\"1\"" : " w:customStyle=\"1\"") + " w:styleId=\"" + c.name +
         "\"><w:name w:val=\"" + (normal ? "Normal" : c.name) + "\"/>";
    if (!normal) s += "<w:basedOn w:val=\"MsoNormal\"/>";
    // No widow control and no automatic spacing between Japanese and Latin text: a line holds
    // exactly what its width was fitted for.
    s += "<w:pPr><w:widowControl w:val=\"0\"/><w:autoSpaceDE w:val=\"0\"/>"
         "<w:autoSpaceDN w:val=\"0\"/><w:spacing w:before=\"0\" w:after=\"0\" w:line=\"" +
         std::to_string(PtToTwips(c.line_pt)) + "\" w:lineRule=\"exact\"/><w:jc w:val=\"" +
         DocxAlign(c.align) + "\"/></w:pPr><w:rPr>" + Fonts(FaceName(c.face)) +
         HalfPoints(c.size_pt) + "</w:rPr></w:style>";
  }
  s += "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"DefaultParagraphFont\">"
       "<w:name w:val=\"Default Paragraph Font\"/></w:style>";
  s += "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\"><w:name "
       "w:val=\"Normal Table\"/><w:tblPr><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblCellMar>"
       "<w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"0\" w:type=\"dxa\"/><w:bottom w:w=\"0\" "
       "w:type=\"dxa\"/><w:right w:w=\"0\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:style>";
  s += "</w:styles>";
  return s;
}

}  // namespace ryvale::office::wordhtml
