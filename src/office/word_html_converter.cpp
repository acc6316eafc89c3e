#include "office/word_html_converter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <variant>

#include "core/cp932.h"
#include "office/docx_text.h"
#include "office/word_html_styles.h"

namespace ryvale::office {

namespace {

namespace wh = wordhtml;

// What a refusal says; the position is the byte offset in the body text.
struct Refusal {
  std::string why;
};

// ---- reading ---------------------------------------------------------------------------------

struct Tag {
  std::string name;  // lower case; "/p" for a closing tag
  std::vector<std::pair<std::string, std::string>> attrs;

  const std::string* Attr(std::string_view n) const {
    for (const auto& a : attrs) {
      if (a.first == n) return &a.second;
    }
    return nullptr;
  }
};

struct Token {
  bool is_tag = false;
  Tag tag;
  std::string text;  // decoded text of a text token
};

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return IsSpace(c); });
}

// A name from the file as a refusal quotes it: at most 40 characters.
std::string Shown(std::string_view name) {
  std::u32string u = cp932::ToU32(name);
  if (u.size() <= 40) return std::string(name);
  u.resize(40);
  return cp932::ToUtf8(u) + "…";
}

// Appends the character a reference stands for; characters XML cannot hold are dropped.
void AppendChar(std::string& out, long cp) {
  if (cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
      (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF)) {
    cp932::AppendUtf8(out, static_cast<char32_t>(cp));
  }
}

// The text with its references decoded; "&nbsp" may stand without its ";", as in the writers'
// spacer cells. An "&" that starts no reference stays itself.
std::string DecodeText(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    if (s[i] != '&') {
      out += s[i++];
      continue;
    }
    size_t j = i + 1;
    if (j < s.size() && s[j] == '#') {
      ++j;
      const bool hex = j < s.size() && (s[j] == 'x' || s[j] == 'X');
      if (hex) ++j;
      const size_t start = j;
      long cp = 0;
      while (j < s.size() && j - start < 8 &&
             (hex ? std::isxdigit(static_cast<unsigned char>(s[j]))
                  : std::isdigit(static_cast<unsigned char>(s[j])))) {
        cp = cp * (hex ? 16 : 10) + std::strtol(std::string(1, s[j]).c_str(), nullptr, 16);
        ++j;
      }
      if (j > start && j < s.size() && s[j] == ';') {
        AppendChar(out, cp);
        i = j + 1;
        continue;
      }
      out += s[i++];
      continue;
    }
    while (j < s.size() && j - i <= 8 && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
    std::string name(s.substr(i + 1, j - i - 1));
    for (char& c : name) c = Lower(c);
    const bool semi = j < s.size() && s[j] == ';';
    const char* value = nullptr;
    if (name == "nbsp") value = "\u00A0";
    if (semi) {
      if (name == "amp") value = "&";
      if (name == "lt") value = "<";
      if (name == "gt") value = ">";
      if (name == "quot") value = "\"";
      if (name == "apos") value = "'";
    }
    if (value) {
      out += value;
      i = semi ? j + 1 : j;
    } else {
      out += s[i++];
    }
  }
  return out;
}

class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}

  // The next token; false at the end.
  bool Next(Token& t) {
    while (pos_ < s_.size()) {
      if (s_.compare(pos_, 4, "<!--") == 0) {
        const size_t end = s_.find("-->", pos_ + 4);
        if (end == std::string_view::npos) throw Refusal{"閉じていない注釈があります。"};
        pos_ = end + 3;
        continue;
      }
      if (s_[pos_] == '<') {
        t.is_tag = true;
        t.text.clear();
        ReadTag(t.tag);
        return true;
      }
      const size_t end = std::min(s_.find('<', pos_), s_.size());
      t.is_tag = false;
      t.tag = Tag{};
      t.text = DecodeText(s_.substr(pos_, end - pos_));
      pos_ = end;
      return true;
    }
    return false;
  }

 private:
  void ReadTag(Tag& tag) {
    tag = Tag{};
    size_t i = pos_ + 1;
    const size_t close = s_.find('>', i);
    if (close == std::string_view::npos) throw Refusal{"閉じていないタグがあります。"};
    if (i < close && s_[i] == '/') {
      tag.name = "/";
      ++i;
    }
    while (i < close && !IsSpace(s_[i]) && s_[i] != '/') tag.name += Lower(s_[i++]);
    if (tag.name.empty() || tag.name == "/") throw Refusal{"名前のないタグがあります。"};
    // Attributes: name, name=value, name='value' or name="value"; a quoted value may hold ">".
    while (true) {
      while (i < s_.size() && (IsSpace(s_[i]) || s_[i] == '/')) ++i;
      if (i >= s_.size()) throw Refusal{"閉じていないタグがあります。"};
      if (s_[i] == '>') break;
      std::string name;
      while (i < s_.size() && !IsSpace(s_[i]) && s_[i] != '=' && s_[i] != '>' && s_[i] != '/')
        name += Lower(s_[i++]);
      std::string value;
      if (i < s_.size() && s_[i] == '=') {
        ++i;
        if (i < s_.size() && (s_[i] == '\'' || s_[i] == '"')) {
          const char q = s_[i++];
          const size_t end = s_.find(q, i);
          if (end == std::string_view::npos) throw Refusal{"閉じていない属性値があります。"};
          value = DecodeText(s_.substr(i, end - i));
          i = end + 1;
        } else {
          const size_t start = i;
          while (i < s_.size() && !IsSpace(s_[i]) && s_[i] != '>') ++i;
          value = DecodeText(s_.substr(start, i - start));
        }
      }
      if (name.empty()) {
        ++i;  // a stray "=" or quote
        continue;
      }
      tag.attrs.emplace_back(std::move(name), std::move(value));
    }
    pos_ = i + 1;
  }

  std::string_view s_;
  size_t pos_ = 0;
};

// The value of one property of a style attribute ("width:86.1mm;border-collapse:..."), lower
// case, without spaces; "" when the style does not name it.
std::string StyleValue(const std::string* style, std::string_view property) {
  if (!style) return "";
  std::string s;
  for (char c : *style) {
    if (!IsSpace(c)) s += Lower(c);
  }
  size_t pos = 0;
  while (pos < s.size()) {
    size_t end = s.find(';', pos);
    if (end == std::string::npos) end = s.size();
    const std::string_view decl = std::string_view(s).substr(pos, end - pos);
    const size_t colon = decl.find(':');
    if (colon != std::string_view::npos && decl.substr(0, colon) == property) {
      return std::string(decl.substr(colon + 1));
    }
    pos = end + 1;
  }
  return "";
}

// A length ("86.1mm", "504.5pt", "12") in twips; nullopt when it is none or not positive.
std::optional<double> Length(std::string_view v) {
  if (v.empty()) return std::nullopt;
  const std::string text(v);
  char* end = nullptr;
  const double n = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || !(n > 0) || n > 10000) return std::nullopt;
  const std::string_view unit(end);
  if (unit == "mm") return n * 1440.0 / 25.4;
  if (unit == "pt") return n * 20.0;
  if (unit == "cm") return n * 14400.0 / 25.4;
  if (unit == "in") return n * 1440.0;
  if (unit.empty() || unit == "px") return n * 15.0;
  return std::nullopt;
}

// A CSS colour (a basic name, #rgb or #rrggbb) as RRGGBB; "auto" for the text colour; "" when it
// is none of these.
std::string ColorOf(const std::string& v) {
  static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
      {"black", "000000"},    {"silver", "C0C0C0"}, {"gray", "808080"},   {"white", "FFFFFF"},
      {"maroon", "800000"},   {"red", "FF0000"},    {"purple", "800080"}, {"fuchsia", "FF00FF"},
      {"green", "008000"},    {"lime", "00FF00"},   {"olive", "808000"},  {"yellow", "FFFF00"},
      {"navy", "000080"},     {"blue", "0000FF"},   {"teal", "008080"},   {"aqua", "00FFFF"},
      {"windowtext", "auto"}, {"auto", "auto"}};
  for (const auto& [name, rgb] : kNamed) {
    if (v == name) return std::string(rgb);
  }
  const bool hex = v.size() > 1 && v[0] == '#' && std::all_of(v.begin() + 1, v.end(), [](char c) {
                     return std::isxdigit(static_cast<unsigned char>(c));
                   });
  if (!hex || (v.size() != 4 && v.size() != 7)) return "";
  std::string out;
  for (size_t i = 1; i < v.size(); ++i) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(v[i])));
    out += c;
    if (v.size() == 4) out += c;
  }
  return out;
}

// ---- the document model ------------------------------------------------------------------------

struct Run {
  std::string text;
  int width = 100;    // character width in per cent
  std::string style;  // character style
  std::string color;  // RRGGBB; "" for the style's own
};

struct Para {
  const wh::TextClass* cls = nullptr;  // nullptr: the small break-carrying paragraph
  std::vector<Run> runs;
  bool page_break_before = false;
  bool column_break = false;
};

struct Border {
  int eighths = 0;  // 0: none
};

struct Cell {
  std::optional<double> width;    // twips
  std::optional<double> percent;  // of the table
  int span = 1;
  bool nowrap = false;
  bool bordered = false;
  Border top, left, bottom, right;
  std::vector<Para> paras;
};

struct Table {
  std::optional<double> width;  // twips
  std::vector<std::vector<Cell>> rows;
};

using Block = std::variant<Para, Table>;

struct Section {
  const wh::SectionClass* cls = nullptr;
  std::vector<Block> blocks;
  bool new_page = false;  // starts on a new page (else it continues the page)
};

constexpr size_t kMaxSpan = 64;

class Reader {
 public:
  explicit Reader(std::string_view body) : lex_(body) {}

  std::vector<Section> Read() {
    Token t;
    // The body element first.
    while (true) {
      if (!lex_.Next(t)) throw Refusal{"本文（body）がありません。"};
      if (!t.is_tag && IsBlank(t.text)) continue;
      if (t.is_tag && t.tag.name == "body") break;
      throw Refusal{"本文（body）の前に読めない内容があります。"};
    }
    bool ended = false;
    while (!ended && lex_.Next(t)) {
      if (!t.is_tag) {
        if (!IsBlank(t.text)) throw Refusal{"段落の外に文字があります。"};
        continue;
      }
      const std::string& n = t.tag.name;
      if (n == "div") {
        if (open_) throw Refusal{"セクションの中にセクションがあります。"};
        const std::string* cls = t.tag.Attr("class");
        const wh::SectionClass* sc = cls ? wh::FindSectionClass(*cls) : nullptr;
        if (!sc)
          throw Refusal{"知らないセクション（div class=" + Shown(cls ? *cls : "") +
                        "）があります。"};
        // A div of the open section's class without a section break between continues that
        // section (in its next column or on the next page, as the breaks between them say).
        if (sections_.empty() || break_pending_ || sections_.back().cls != sc) {
          // A page break before a new section is that section's start on a new page: the Word 97
          // export merges a continuous section into the one before it, columns and all, and
          // keeps only a next-page start apart.
          const bool newPage = page_break_ && orphans_.empty();
          if (newPage) page_break_ = false;
          sections_.push_back(Section{sc, {}, newPage});
        }
        for (Block& b : orphans_) sections_.back().blocks.push_back(std::move(b));
        orphans_.clear();
        open_ = true;
        break_pending_ = false;
      } else if (n == "/div") {
        if (!open_) throw Refusal{"開いていないセクションを閉じています。"};
        open_ = false;
      } else if (n == "br") {
        Break(t.tag);
      } else if (n == "p") {
        AddPara(ReadPara(t.tag));
      } else if (n == "table") {
        AddTable(ReadTable(t.tag));
      } else if (n == "/table") {
        // An end of table that closes nothing: HTML passes it over.
      } else if (n == "/body") {
        ended = true;
      } else {
        throw Refusal{"知らないタグ <" + Shown(n) + "> があります。"};
      }
    }
    if (!ended) throw Refusal{"本文が終わっていません（</body> がありません）。"};
    if (open_) throw Refusal{"閉じていないセクションがあります。"};
    while (lex_.Next(t)) {
      if (t.is_tag ? t.tag.name != "/html" : !IsBlank(t.text)) {
        throw Refusal{"本文の後に読めない内容があります。"};
      }
    }
    if (column_break_) AddBreakPara();
    if (!orphans_.empty()) {
      sections_.push_back(Section{&wh::SectionClasses().front(), {}});
      for (Block& b : orphans_) sections_.back().blocks.push_back(std::move(b));
    }
    if (sections_.empty()) sections_.push_back(Section{&wh::SectionClasses().front(), {}});
    for (Section& s : sections_) DropTrailingColumnBreaks(s);
    return std::move(sections_);
  }

 private:
  // Where content goes: the open section, or the last one until a section break ends it; after
  // a section break, the section the next div opens.
  std::vector<Block>& Target() {
    if (open_ || (!break_pending_ && !sections_.empty())) return sections_.back().blocks;
    return orphans_;
  }

  // Empty paragraphs that only move to the next column, at the end of a section, show nothing:
  // the columns after the last filled one stay empty all the same. They go, because the Word 97
  // export keeps their column breaks but not the paragraphs, and LibreOffice then reads the saved
  // .doc with a break right before the section's end, which starts a blank page.
  static void DropTrailingColumnBreaks(Section& s) {
    while (!s.blocks.empty()) {
      const Para* p = std::get_if<Para>(&s.blocks.back());
      if (!p || !p->column_break || p->page_break_before || !p->runs.empty()) break;
      s.blocks.pop_back();
    }
  }

  void Break(const Tag& tag) {
    const std::string* style = tag.Attr("style");
    if (StyleValue(style, "mso-break-type") == "section-break") {
      // A column break right before the end of a section ends nothing: what follows starts under
      // the section anyway (a column break left at a section's end moves the next section to the
      // next column or page).
      column_break_ = false;
      break_pending_ = true;
      return;
    }
    if (StyleValue(style, "mso-column-break-before") == "always") {
      column_break_ = true;
      return;
    }
    if (StyleValue(style, "page-break-before") == "always") {
      page_break_ = true;
      return;
    }
    throw Refusal{"知らない改行（br）があります。"};
  }

  void TakeBreaks(Para& p) {
    p.page_break_before = page_break_;
    p.column_break = column_break_;
    page_break_ = column_break_ = false;
  }

  void AddBreakPara() {
    Para p;
    TakeBreaks(p);
    Target().push_back(std::move(p));
  }

  void AddPara(Para p) {
    TakeBreaks(p);
    Target().push_back(std::move(p));
  }

  void AddTable(Table t) {
    // A table without rows is none: Word does not open a w:tbl without one. A break before it
    // stays for what follows.
    if (t.rows.empty()) return;
    std::vector<Block>& to = Target();
    // Two tables one after the other would run into one; a break needs a paragraph to sit in.
    if (page_break_ || column_break_ || (!to.empty() && std::holds_alternative<Table>(to.back()))) {
      AddBreakPara();
    }
    Target().push_back(std::move(t));
  }

  static const wh::TextClass* ParaClass(const Tag& tag) {
    const std::string* cls = tag.Attr("class");
    const wh::TextClass* tc = cls ? wh::FindTextClass(*cls) : nullptr;
    if (!tc || tc->span)
      throw Refusal{"知らない段落（p class=" + Shown(cls ? *cls : "") + "）があります。"};
    return tc;
  }

  Para ReadPara(const Tag& open) {
    Para p;
    p.cls = ParaClass(open);
    // The spans open around the text: width and character style of each.
    struct Span {
      int width;
      std::string style;
      std::string color;
    };
    std::vector<Span> spans;
    Token t;
    while (lex_.Next(t)) {
      if (!t.is_tag) {
        std::string text;
        for (char c : t.text) {
          if (c != '\r' && c != '\n') text += c;
        }
        if (text.empty()) continue;
        Run r;
        r.text = std::move(text);
        for (const Span& s : spans) {
          if (s.width) r.width = s.width;
          if (!s.style.empty()) r.style = s.style;
          if (!s.color.empty()) r.color = s.color;
        }
        p.runs.push_back(std::move(r));
        continue;
      }
      const std::string& n = t.tag.name;
      if (n == "/p") {
        if (!spans.empty()) throw Refusal{"閉じていない span があります。"};
        return p;
      }
      if (n == "o:p" || n == "/o:p") continue;
      if (n == "span") {
        if (spans.size() >= 16) throw Refusal{"span が深すぎます。"};
        Span s{0, "", ""};
        if (const std::string c = StyleValue(t.tag.Attr("style"), "color"); !c.empty()) {
          s.color = ColorOf(c);
          if (s.color.empty()) throw Refusal{"知らない色（color:" + Shown(c) + "）があります。"};
        }
        const std::string w = StyleValue(t.tag.Attr("style"), "mso-font-width");
        if (!w.empty()) {
          const long v = std::strtol(w.c_str(), nullptr, 10);
          s.width = static_cast<int>(std::clamp(v, 1L, 600L));
        }
        if (const std::string* cls = t.tag.Attr("class")) {
          const wh::TextClass* tc = wh::FindTextClass(*cls);
          if (!tc || !tc->span)
            throw Refusal{"知らない span（class=" + Shown(*cls) + "）があります。"};
          s.style = tc->name;
        }
        spans.push_back(s);
        continue;
      }
      if (n == "/span") {
        if (spans.empty()) throw Refusal{"開いていない span を閉じています。"};
        spans.pop_back();
        continue;
      }
      throw Refusal{"段落の中に知らないタグ <" + Shown(n) + "> があります。"};
    }
    throw Refusal{"閉じていない段落があります。"};
  }

  static Border BorderOf(const std::string* style, std::string_view side) {
    const std::optional<double> tw = Length(StyleValue(style, side));
    if (!tw) return {};
    // Twips to eighths of a point, within what a border can be.
    return {static_cast<int>(std::clamp(std::lround(*tw / 20.0 * 8.0), 2L, 96L))};
  }

  Cell ReadCell(const Tag& open) {
    Cell c;
    const std::string* style = open.Attr("style");
    c.width = Length(StyleValue(style, "width"));
    if (const std::string* w = open.Attr("width")) {
      if (!w->empty() && w->back() == '%') {
        const double v = std::strtod(w->c_str(), nullptr);
        if (v > 0 && v <= 100) c.percent = v;
      } else if (!c.width) {
        c.width = Length(*w);
      }
    }
    if (const std::string* span = open.Attr("colspan")) {
      const long v = std::strtol(span->c_str(), nullptr, 10);
      c.span = static_cast<int>(std::clamp(v, 1L, static_cast<long>(kMaxSpan)));
    }
    c.nowrap = open.Attr("nowrap") != nullptr;
    if (!StyleValue(style, "border-style").empty() || !StyleValue(style, "border-top").empty()) {
      c.bordered = true;
      c.top = BorderOf(style, "border-top");
      c.left = BorderOf(style, "border-left");
      c.bottom = BorderOf(style, "border-bottom");
      c.right = BorderOf(style, "border-right");
    }
    Token t;
    while (lex_.Next(t)) {
      if (!t.is_tag) {
        if (!IsBlank(t.text)) throw Refusal{"表のセルの中で段落の外に文字があります。"};
        continue;
      }
      if (t.tag.name == "/td") return c;
      if (t.tag.name == "p") {
        c.paras.push_back(ReadPara(t.tag));
        continue;
      }
      throw Refusal{"表のセルの中に知らないタグ <" + Shown(t.tag.name) + "> があります。"};
    }
    throw Refusal{"閉じていない表のセルがあります。"};
  }

  Table ReadTable(const Tag& open) {
    Table tbl;
    tbl.width = Length(StyleValue(open.Attr("style"), "width"));
    Token t;
    bool inRow = false;
    while (lex_.Next(t)) {
      if (!t.is_tag) {
        if (!IsBlank(t.text)) throw Refusal{"表の中で段落の外に文字があります。"};
        continue;
      }
      const std::string& n = t.tag.name;
      if (n == "tr") {
        // As in HTML, a new row ends the one before it.
        tbl.rows.emplace_back();
        inRow = true;
      } else if (n == "/tr") {
        if (!inRow) throw Refusal{"開いていない表の行を閉じています。"};
        inRow = false;
      } else if (n == "td") {
        if (!inRow) throw Refusal{"行の外に表のセルがあります。"};
        if (tbl.rows.back().size() >= kMaxSpan) throw Refusal{"表の列が多すぎます。"};
        tbl.rows.back().push_back(ReadCell(t.tag));
      } else if (n == "/table") {
        // A row without cells has nothing to show; a table without rows is no table.
        std::erase_if(tbl.rows, [](const std::vector<Cell>& r) { return r.empty(); });
        return tbl;
      } else {
        throw Refusal{"表の中に知らないタグ <" + Shown(n) + "> があります。"};
      }
    }
    throw Refusal{"閉じていない表があります。"};
  }

  Lexer lex_;
  std::vector<Section> sections_;
  std::vector<Block> orphans_;  // read after a section break, before the next div
  bool open_ = false;
  bool break_pending_ = true;
  bool page_break_ = false;
  bool column_break_ = false;
};

// ---- writing
// -------------------------------------------------------------------------------------

constexpr const char* kCrLf = "\r\n";
constexpr int kDefaultColumn = 113;  // 2 mm: a bracket at 11 pt

std::string Num(long v) { return std::to_string(v); }

std::string SectionProps(int columns, bool first, bool newPage, int pageStart) {
  const wh::PageSetup& pg = wh::Page();
  std::string s = "<w:sectPr>";
  if (pageStart >= 0) s += "<w:footerReference w:type=\"default\" r:id=\"rId9\"/>";
  // The first section as a new page: LibreOffice takes the first page number from it only then.
  s += first || newPage ? "<w:type w:val=\"nextPage\"/>" : "<w:type w:val=\"continuous\"/>";
  s += "<w:pgSz w:w=\"" + Num(wh::MmToTwips(pg.width_mm)) + "\" w:h=\"" +
       Num(wh::MmToTwips(pg.height_mm)) + "\" w:code=\"9\"/>";
  s += "<w:pgMar w:top=\"" + Num(wh::MmToTwips(pg.top_mm)) + "\" w:right=\"" +
       Num(wh::MmToTwips(pg.right_mm)) + "\" w:bottom=\"" + Num(wh::MmToTwips(pg.bottom_mm)) +
       "\" w:left=\"" + Num(wh::MmToTwips(pg.left_mm)) + "\" w:header=\"" +
       Num(wh::MmToTwips(pg.footer_mm)) + "\" w:footer=\"" + Num(wh::MmToTwips(pg.footer_mm)) +
       "\" w:gutter=\"0\"/>";
  if (first && pageStart >= 0) s += "<w:pgNumType w:start=\"" + Num(pageStart) + "\"/>";
  s += "<w:cols w:num=\"" + Num(columns) + "\" w:space=\"" + Num(wh::MmToTwips(pg.column_gap_mm)) +
       "\"/>";
  s += "</w:sectPr>";
  return s;
}

// Whether LibreOffice sets a character apart from its neighbours of the other script: Japanese
// (ideographs, kana, full-width forms, half-width kana) against Latin letters and digits; 0 for
// the characters that take their neighbour's side (spaces, punctuation).
int ScriptOf(char32_t c) {
  if (c >= 0x2E80 || (c >= 0xFF61 && c <= 0xFF9F)) return 1;
  if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return 2;
  return 0;
}

// The width in twips LibreOffice gives a paragraph's text on one line: a half-width character
// half its font size, any other the whole, each at its run's character width, and a fifth of
// the font size wherever Japanese and Latin text meet (LibreOffice spaces them apart whatever
// the document asks). Those gaps, which narrowing leaves as they are, go to gaps as well.
double LaidOutWidth(const Para& p, double* gaps = nullptr) {
  const double size = (p.cls ? p.cls->size_pt : 1) * 20.0;
  double width = 0, between = 0;
  int previous = 0;
  for (const Run& r : p.runs) {
    for (char32_t c : cp932::ToU32(r.text)) {
      width += (cp932::ByteWidth(c) == 1 ? 0.5 : 1.0) * size * r.width / 100.0;
      const int script = ScriptOf(c);
      if (script && previous && script != previous) between += size / 5.0;
      if (script) previous = script;
    }
  }
  if (gaps) *gaps = between;
  return width + between;
}

// A text the writer fitted to its width can still be too wide on LibreOffice's line (see
// LaidOutWidth): narrowed further, it stays on its one line instead of wrapping.
Para FittedTo(Para p, double width) {
  double gaps = 0;
  const double laid = LaidOutWidth(p, &gaps);
  if (width <= 0 || laid <= width) return p;
  const double scale = width > gaps ? (width - gaps) / (laid - gaps) : 0;
  for (Run& r : p.runs) r.width = std::max(1, static_cast<int>(std::floor(r.width * scale)));
  return p;
}

void WritePara(std::string& out, const Para& p, const std::string& sectPr) {
  out += "<w:p><w:pPr><w:pStyle w:val=\"";
  out += p.cls ? p.cls->name : "clsOnePt";
  out += "\"/>";
  if (p.page_break_before) out += "<w:pageBreakBefore/>";
  // A paragraph only the converter needs (to end a section, hold a break or keep two tables
  // apart) takes no room the writers' page model does not count: at a point each, a page of
  // small blocks ran over into a column or page of its own.
  if (!p.cls) out += "<w:spacing w:line=\"2\" w:lineRule=\"exact\"/>";
  out += sectPr;
  out += "</w:pPr>";
  if (p.column_break) out += "<w:r><w:br w:type=\"column\"/></w:r>";
  for (const Run& r : p.runs) {
    std::string text = Mod6001::XmlEscape(r.text);
    if (text.empty()) continue;
    out += "<w:r>";
    if (!r.style.empty() || r.width != 100 || !r.color.empty()) {
      out += "<w:rPr>";
      if (!r.style.empty()) out += "<w:rStyle w:val=\"" + r.style + "\"/>";
      if (!r.color.empty()) out += "<w:color w:val=\"" + r.color + "\"/>";
      if (r.width != 100) out += "<w:w w:val=\"" + Num(r.width) + "\"/>";
      out += "</w:rPr>";
    }
    out += "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
  }
  out += "</w:p>";
}

// The grid of a table: the widths of its columns in twips, worked out from the rows' cell widths.
std::vector<long> Grid(const Table& t) {
  size_t n = 0;
  for (const auto& row : t.rows) {
    size_t cols = 0;
    for (const Cell& c : row) cols += static_cast<size_t>(c.span);
    n = std::max(n, cols);
  }
  std::vector<std::optional<double>> w(n);
  const double tableWidth = t.width.value_or(wh::MmToTwips(180.0));
  auto widthOf = [&](const Cell& c) -> std::optional<double> {
    if (c.width) return c.width;
    if (c.percent) return tableWidth * *c.percent / 100.0;
    return std::nullopt;
  };
  // Single-column widths first, then what a span leaves for its one open column, until no more
  // is learnt.
  for (bool learnt = true; learnt;) {
    learnt = false;
    for (const auto& row : t.rows) {
      size_t col = 0;
      for (const Cell& c : row) {
        const std::optional<double> cw = widthOf(c);
        const size_t end = col + static_cast<size_t>(c.span);
        if (cw) {
          double known = 0;
          size_t open = 0, openAt = 0;
          for (size_t k = col; k < end; ++k) {
            if (w[k]) {
              known += *w[k];
            } else {
              ++open;
              openAt = k;
            }
          }
          if (open == 1) {
            w[openAt] = std::max(*cw - known, 20.0);
            learnt = true;
          }
        }
        col = end;
      }
    }
  }
  // A span whose columns are all open shares its width among them.
  for (const auto& row : t.rows) {
    size_t col = 0;
    for (const Cell& c : row) {
      const std::optional<double> cw = widthOf(c);
      const size_t end = col + static_cast<size_t>(c.span);
      if (cw &&
          std::none_of(w.begin() + col, w.begin() + end, [](auto& v) { return v.has_value(); }))
        for (size_t k = col; k < end; ++k) w[k] = *cw / c.span;
      col = end;
    }
  }
  double known = 0;
  size_t open = 0;
  for (const auto& v : w) {
    if (v) {
      known += *v;
    } else {
      ++open;
    }
  }
  double rest = kDefaultColumn;
  if (open && t.width && *t.width - known > open * kDefaultColumn) rest = (*t.width - known) / open;
  std::vector<long> grid;
  for (const auto& v : w) grid.push_back(std::max(1L, std::lround(v ? *v : rest)));
  return grid;
}

std::string BorderXml(const char* side, const Border& b) {
  if (!b.eighths) return std::string("<w:") + side + " w:val=\"nil\"/>";
  return std::string("<w:") + side + " w:val=\"single\" w:sz=\"" + Num(b.eighths) +
         "\" w:space=\"0\" w:color=\"000000\"/>";
}

void WriteTable(std::string& out, const Table& t) {
  const std::vector<long> grid = Grid(t);
  long total = 0;
  for (long g : grid) total += g;
  out += "<w:tbl><w:tblPr><w:tblW w:w=\"" + Num(total) +
         "\" w:type=\"dxa\"/><w:tblInd w:w=\"0\" w:type=\"dxa\"/><w:tblLayout w:type=\"fixed\"/>"
         "<w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:left w:w=\"0\" w:type=\"dxa\"/>"
         "<w:bottom w:w=\"0\" w:type=\"dxa\"/><w:right w:w=\"0\" w:type=\"dxa\"/></w:tblCellMar>"
         "</w:tblPr><w:tblGrid>";
  for (long g : grid) out += "<w:gridCol w:w=\"" + Num(g) + "\"/>";
  out += "</w:tblGrid>";
  out += kCrLf;
  for (const auto& row : t.rows) {
    size_t cols = 0;
    for (const Cell& c : row) cols += static_cast<size_t>(c.span);
    out += "<w:tr>";
    if (cols < grid.size())
      out += "<w:trPr><w:gridAfter w:val=\"" + Num(grid.size() - cols) + "\"/></w:trPr>";
    size_t col = 0;
    for (const Cell& c : row) {
      long width = 0;
      for (size_t k = col; k < col + static_cast<size_t>(c.span); ++k) width += grid[k];
      col += static_cast<size_t>(c.span);
      out += "<w:tc><w:tcPr><w:tcW w:w=\"" + Num(width) + "\" w:type=\"dxa\"/>";
      if (c.span > 1) out += "<w:gridSpan w:val=\"" + Num(c.span) + "\"/>";
      if (c.bordered) {
        out += "<w:tcBorders>" + BorderXml("top", c.top) + BorderXml("left", c.left) +
               BorderXml("bottom", c.bottom) + BorderXml("right", c.right) + "</w:tcBorders>";
      }
      if (c.nowrap) out += "<w:noWrap/>";
      out += "</w:tcPr>";
      if (c.paras.empty()) {
        out += "<w:p><w:pPr><w:pStyle w:val=\"MsoNormal\"/></w:pPr></w:p>";
      }
      for (const Para& p : c.paras) WritePara(out, FittedTo(p, static_cast<double>(width)), "");
      out += "</w:tc>";
    }
    out += "</w:tr>";
    out += kCrLf;
  }
  out += "</w:tbl>";
  out += kCrLf;
}

// The width of one column of a section of that class, in twips.
double ColumnWidth(const wh::SectionClass& sc) {
  const wh::PageSetup& pg = wh::Page();
  const double text = pg.width_mm - pg.left_mm - pg.right_mm;
  return (text - (sc.columns - 1) * pg.column_gap_mm) / sc.columns * 1440.0 / 25.4;
}

std::string DocumentXml(const std::vector<Section>& sections, int pageStart) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">\r\n"
      "<w:body>\r\n";
  // A section whose text never breaks to a next column is laid out in one: its text stands
  // where the first column would hold it, and LibreOffice neither spreads a short table over
  // the columns to balance them nor sends a section of unbalanced columns to the next page.
  std::vector<int> columns;
  for (const Section& sec : sections) {
    const bool breaks = std::any_of(sec.blocks.begin(), sec.blocks.end(), [](const Block& b) {
      const Para* p = std::get_if<Para>(&b);
      return p && p->column_break;
    });
    columns.push_back(breaks ? sec.cls->columns : 1);
  }
  for (size_t i = 0; i < sections.size(); ++i) {
    const Section& sec = sections[i];
    const bool last = i + 1 == sections.size();
    // One-column sections that follow each other on the page are one section: a break between
    // them changes nothing on the page, but the Word 97 export makes some of them a new page.
    const bool flowsOn = !last && i > 0 && !sec.new_page && columns[i] == 1 &&
                         !sections[i + 1].new_page && columns[i + 1] == 1;
    const std::string sectPr =
        flowsOn ? "" : SectionProps(columns[i], i == 0, sec.new_page, pageStart);
    // A section ends in a paragraph that holds its properties; the last one in the body's.
    const bool needsPara =
        !last && (sec.blocks.empty() || !std::holds_alternative<Para>(sec.blocks.back()));
    for (size_t b = 0; b < sec.blocks.size(); ++b) {
      const bool carries = !last && !needsPara && b + 1 == sec.blocks.size();
      if (const Para* p = std::get_if<Para>(&sec.blocks[b])) {
        WritePara(out, FittedTo(*p, ColumnWidth(*sec.cls)), carries ? sectPr : "");
        out += kCrLf;
      } else {
        WriteTable(out, std::get<Table>(sec.blocks[b]));
      }
    }
    if (needsPara) {
      // LibreOffice drops an empty paragraph that only ends a section after a table, and then
      // lays that table out as though it stood before the section's last column break.
      if (!sec.blocks.empty()) {
        WritePara(out, Para{}, "");
        out += kCrLf;
      }
      WritePara(out, Para{}, sectPr);
      out += kCrLf;
    }
    if (last) {
      // The Word 97 export loses a table that ends the document; a paragraph after it keeps it.
      if (!sec.blocks.empty() && std::holds_alternative<Table>(sec.blocks.back())) {
        WritePara(out, Para{}, "");
        out += kCrLf;
      }
      out += sectPr + kCrLf;
    }
  }
  out += "</w:body>\r\n</w:document>\r\n";
  return out;
}

size_t FindHeadEnd(std::string_view text) {
  static constexpr std::string_view kEnd = "</head>";
  for (size_t i = 0; i + kEnd.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < kEnd.size() && Lower(text[i + k]) == kEnd[k]) ++k;
    if (k == kEnd.size()) return i + kEnd.size();
  }
  return std::string_view::npos;
}

}  // namespace

bool WordHtmlToDocxParts(std::string_view workFileBytes, std::string_view title, int pageStart,
                         std::vector<Mod6001::ZipEntry>* parts, std::string* why) {
  try {
    std::string text;
    try {
      text = cp932::Decode(workFileBytes);
    } catch (const std::exception&) {
      throw Refusal{"Shift-JISとして読めない文字があります。"};
    }
    const size_t bodyAt = FindHeadEnd(text);
    if (bodyAt == std::string::npos) throw Refusal{"ヘッダ（</head>）がありません。"};
    const std::vector<Section> sections = Reader(std::string_view(text).substr(bodyAt)).Read();
    const bool footer = pageStart >= 0;
    std::vector<Mod6001::ZipEntry> out;
    out.emplace_back("[Content_Types].xml", Mod6001::ContentTypesXml(footer, true));
    out.emplace_back("_rels/.rels", Mod6001::RelsXml(true));
    out.emplace_back("docProps/core.xml", Mod6001::CorePropsXml(title));
    out.emplace_back("word/document.xml", DocumentXml(sections, pageStart));
    out.emplace_back("word/styles.xml", wh::DocxStylesXml());
    out.emplace_back("word/fontTable.xml", Mod6001::FontTableXml());
    if (footer) out.emplace_back("word/footer.xml", Mod6001::FooterXml());
    out.emplace_back("word/_rels/document.xml.rels", Mod6001::DocumentRelsXml(footer));
    *parts = std::move(out);
    return true;
  } catch (const Refusal& r) {
    if (why) *why = r.why;
    return false;
  }
}

}  // namespace ryvale::office
