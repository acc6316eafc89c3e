#include "office/docx_sections.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>

#include "office/docx_package.h"

namespace fs = std::filesystem;

namespace ryvale::office {

namespace {

constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kDocumentPart = "word/document.xml";
constexpr size_t kMostPackageBytes = size_t{512} << 20;

bool Is(const pugi::xml_node& n, const char* name) { return std::strcmp(n.name(), name) == 0; }

// Where a node begins in the bytes it was read from: an element at its "<", a CDATA section at
// its "<![CDATA[", text at its first character (a body may hold text between its paragraphs).
size_t StartOf(const pugi::xml_node& n) {
  const auto at = static_cast<size_t>(n.offset_debug());
  switch (n.type()) {
    case pugi::node_element:
      return at - 1;
    case pugi::node_cdata:
      return at - std::strlen("<![CDATA[");
    default:
      return at;
  }
}

// What would number or lay out the pages of a cut document otherwise than the whole's: fields
// (a page count, a reference), notes numbered on, list numbers, section properties of a section
// inside the body (any but the body's last element), a first page of its own.
bool Cuttable(pugi::xml_node body) {
  struct Walker : pugi::xml_tree_walker {
    const pugi::xml_node* last = nullptr;
    bool ok = true;
    bool for_each(pugi::xml_node& n) override {
      for (const char* name : {"w:instrText", "w:fldSimple", "w:fldChar", "w:footnoteReference",
                               "w:endnoteReference", "w:numPr", "w:titlePg", "w:lnNumType"}) {
        if (Is(n, name)) ok = false;
      }
      if (Is(n, "w:sectPr") && n.parent() != last->parent()) ok = false;
      return ok;
    }
  } walker;
  const pugi::xml_node last = body.last_child();
  if (!Is(last, "w:sectPr")) return false;
  walker.last = &last;
  // The walk starts below the body: its own section properties are checked as its children.
  for (pugi::xml_node child : body.children()) {
    if (child == last) break;
    if (Is(child, "w:sectPr")) return false;
  }
  body.traverse(walker);
  return walker.ok;
}

// The run of a heading's page break: a paragraph whose first run (after its properties) holds
// the break alone, and a later run text. The run, or an empty handle when the paragraph is none.
pugi::xml_node BreakOfHeading(const pugi::xml_node& p) {
  if (!Is(p, "w:p")) return {};
  pugi::xml_node run = p.first_child();
  if (Is(run, "w:pPr")) run = run.next_sibling();
  if (!Is(run, "w:r")) return {};
  int breaks = 0;
  for (pugi::xml_node c : run.children()) {
    if (Is(c, "w:rPr")) continue;
    if (!Is(c, "w:br") || std::strcmp(c.attribute("w:type").value(), "page") != 0) return {};
    ++breaks;
  }
  if (breaks != 1) return {};
  for (pugi::xml_node r = run.next_sibling(); r; r = r.next_sibling()) {
    if (!Is(r, "w:r")) continue;
    for (pugi::xml_node t : r.children("w:t")) {
      if (*t.child_value()) return run;
    }
  }
  return {};
}

}  // namespace

std::optional<std::vector<std::string>> CutDocumentXml(std::string_view xml, int most,
                                                       size_t bytes_each, bool numbered,
                                                       int* first_page) {
  *first_page = 0;
  if (most < 2 || bytes_each == 0 || xml.size() / bytes_each < 2) return std::nullopt;
  // Cut by its bytes, so read as they are: a part whose bytes say another encoding (a byte order
  // mark, a first character of UTF-16) is converted whole, as LibreOffice reads it.
  pugi::xml_document doc;
  const pugi::xml_parse_result read = doc.load_buffer(xml.data(), xml.size());
  if (!read || read.encoding != pugi::encoding_utf8) return std::nullopt;
  const pugi::xml_node root = doc.document_element();
  const pugi::xml_node body = root.child("w:body");
  if (!Is(root, "w:document") || std::strcmp(root.attribute("xmlns:w").value(), kW) != 0 ||
      !body || !Cuttable(body)) {
    return std::nullopt;
  }
  std::vector<pugi::xml_node> elements(body.children().begin(), body.children().end());
  const pugi::xml_node sect = elements.back();
  if (numbered) {
    const char* start = sect.child("w:pgNumType").attribute("w:start").value();
    char* end = nullptr;
    const long n = std::strtol(start, &end, 10);
    if (!*start || *end || n < 0 || n > 100000) return std::nullopt;
    *first_page = static_cast<int>(n);
  }
  // The places a section may begin, by the element that begins it.
  const size_t body_start = StartOf(elements.front());
  const size_t body_end = StartOf(sect);
  std::vector<size_t> heads;
  for (size_t i = 1; i + 1 < elements.size(); ++i) {
    if (BreakOfHeading(elements[i])) heads.push_back(i);
  }
  const size_t by_size = (body_end - body_start) / bytes_each;
  const size_t count = std::min({static_cast<size_t>(most), by_size, heads.size() + 1});
  if (count < 2) return std::nullopt;
  // The heads nearest to even shares of the body's bytes.
  std::vector<size_t> cuts;
  auto next = heads.begin();
  for (size_t k = 1; k < count && next != heads.end(); ++k) {
    const size_t aim = body_start + (body_end - body_start) * k / count;
    auto best = next;
    for (auto h = next; h != heads.end(); ++h) {
      const size_t at = StartOf(elements[*h]);
      const size_t best_at = StartOf(elements[*best]);
      if ((at > aim ? at - aim : aim - at) < (best_at > aim ? best_at - aim : aim - best_at)) {
        best = h;
      }
      if (at > aim) break;
    }
    cuts.push_back(*best);
    next = best + 1;
  }
  if (cuts.empty()) return std::nullopt;

  const std::string_view prolog = xml.substr(0, body_start);
  const std::string_view tail = xml.substr(body_end);
  auto span = [&](size_t from, size_t to) {  // elements [from, to)
    const size_t a = StartOf(elements[from]);
    return xml.substr(a, StartOf(elements[to]) - a);
  };
  std::vector<std::string> sections;
  for (size_t k = 0; k <= cuts.size(); ++k) {
    const size_t from = k == 0 ? 0 : cuts[k - 1];
    const bool last = k == cuts.size();
    const size_t to = last ? elements.size() - 1 : cuts[k];
    std::string s(prolog);
    size_t rest = from;
    if (k > 0) {
      // The heading without its break: the section's first page is a page of its own anyway.
      // Only blanks lie between the break's run and the markup before it; they go with the run,
      // or text after it would take them up.
      const pugi::xml_node run = BreakOfHeading(elements[from]);
      const size_t p = StartOf(elements[from]);
      const std::string_view before = xml.substr(p, StartOf(run) - p);
      s.append(before.substr(0, before.find_last_not_of(" \t\r\n") + 1));
      const size_t after = StartOf(run.next_sibling());
      s.append(xml.substr(after, StartOf(elements[from + 1]) - after));
      rest = from + 1;
    }
    if (rest < to) s.append(span(rest, to));
    // The next section's heading, break and all, on a page the conversion leaves out.
    if (!last) s.append(span(to, to + 1));
    s.append(tail);
    sections.push_back(std::move(s));
  }
  return sections;
}

namespace {

// The parts of a zip package, in order; false when it is none this can read, or when its body
// is shorter than `least` bytes (the rest is then not read).
bool ReadParts(const fs::path& file, size_t least, std::vector<Mod6001::ZipEntry>* parts) {
  int error = 0;
  zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &error);
  if (!za) return false;
  zip_stat_t body;
  zip_stat_init(&body);
  bool ok = zip_stat(za, kDocumentPart, 0, &body) == 0 && (body.valid & ZIP_STAT_SIZE) &&
            body.size >= least;
  size_t total = 0;
  const zip_int64_t n = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; ok && i < n; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    const auto index = static_cast<zip_uint64_t>(i);
    if (zip_stat_index(za, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || !st.name ||
        st.size > kMostPackageBytes - total) {
      ok = false;
      break;
    }
    total += static_cast<size_t>(st.size);
    zip_file_t* f = zip_fopen_index(za, index, 0);
    if (!f) {
      ok = false;
      break;
    }
    std::string data(static_cast<size_t>(st.size), '\0');
    const zip_int64_t got = data.empty() ? 0 : zip_fread(f, data.data(), data.size());
    zip_fclose(f);
    ok = got == static_cast<zip_int64_t>(data.size());
    if (ok) parts->emplace_back(st.name, std::move(data));
  }
  zip_discard(za);
  return ok;
}

// Whether a header or footer shows the page number (a PAGE field); nullopt when it holds any
// other field, which a cut document would show otherwise than the whole.
std::optional<bool> ShowsPageNumber(std::string_view part) {
  pugi::xml_document doc;
  if (!doc.load_buffer(part.data(), part.size(), pugi::parse_default, pugi::encoding_utf8)) {
    return std::nullopt;
  }
  bool page = false;
  bool other = false;
  auto judge = [&](std::string_view instr) {
    const size_t a = instr.find_first_not_of(' ');
    const std::string_view word =
        a == std::string_view::npos ? std::string_view() : instr.substr(a, instr.find(' ', a) - a);
    (word == "PAGE" ? page : other) = true;
  };
  for (pugi::xpath_node n : doc.select_nodes("//*[local-name()='instrText']")) {
    judge(n.node().child_value());
  }
  for (pugi::xpath_node n : doc.select_nodes("//*[local-name()='fldSimple']")) {
    judge(n.node().attribute("w:instr").value());
  }
  if (other) return std::nullopt;
  return page;
}

}  // namespace

std::optional<DocxSections> CutDocx(const fs::path& docx, int most, size_t bytes_each,
                                    const std::function<fs::path()>& folder) {
  std::vector<Mod6001::ZipEntry> parts;
  if (most < 2 || bytes_each == 0) return std::nullopt;
  const size_t least = bytes_each > SIZE_MAX / 2 ? SIZE_MAX : 2 * bytes_each;
  if (!ReadParts(docx, least, &parts)) return std::nullopt;
  size_t document = parts.size();
  bool numbered = false;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& name = parts[i].first;
    if (name == kDocumentPart) document = i;
    // Lists numbered on and pages told apart by their side cannot be cut.
    if (name == "word/numbering.xml" || name == "word/settings.xml") return std::nullopt;
    if (name == "word/styles.xml" && parts[i].second.find("w:numPr") != std::string::npos) {
      return std::nullopt;
    }
    const bool margin = name.rfind("word/header", 0) == 0 || name.rfind("word/footer", 0) == 0;
    if (margin) {
      const std::optional<bool> page = ShowsPageNumber(parts[i].second);
      if (!page) return std::nullopt;
      numbered = numbered || *page;
    }
  }
  if (document == parts.size()) return std::nullopt;
  DocxSections sections;
  const std::optional<std::vector<std::string>> bodies =
      CutDocumentXml(parts[document].second, most, bytes_each, numbered, &sections.first_page);
  if (!bodies) return std::nullopt;
  try {
    const fs::path into = folder();
    for (size_t k = 0; k < bodies->size(); ++k) {
      parts[document].second = (*bodies)[k];
      const fs::path file = into / ("section" + std::to_string(k + 1) + ".docx");
      Mod6001::ZipEntries(file, parts);
      sections.files.push_back(file);
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return sections;
}

}  // namespace ryvale::office
