// A document's body cut into sections for offices side by side: any bytes. Cutting never
// crashes; a body that is cut comes out as two to four well-formed documents that, taken without
// their overlaps (the heading each section but the last ends with, which the next begins with
// without its page break), hold the body exactly once, in order, and the section properties at
// the end of each.

#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "office/docx_sections.h"

namespace {

std::string Raw(const pugi::xml_node& n) {
  std::ostringstream out;
  n.print(out, "", pugi::format_raw);
  return out.str();
}

std::vector<pugi::xml_node> BodyOf(const pugi::xml_document& doc) {
  const pugi::xml_node body = doc.document_element().child("w:body");
  return {body.children().begin(), body.children().end()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool numbered = data[0] & 1;
  const std::string_view xml(reinterpret_cast<const char*>(data) + 1, size - 1);
  int first = -1;
  const auto sections = ryvale::office::CutDocumentXml(xml, 4, 1, numbered, &first);
  if (!sections) return 0;
  FUZZ_CHECK(sections->size() >= 2 && sections->size() <= 4, "two to four sections");
  FUZZ_CHECK(numbered ? first >= 0 : first == 0, "a first page number only when numbered");
  pugi::xml_document whole;
  FUZZ_CHECK(whole.load_buffer(xml.data(), xml.size()), "only a well-formed body is cut");
  const std::vector<pugi::xml_node> expected = BodyOf(whole);
  std::vector<std::string> joined;
  std::string overlap;  // the heading the section before ended with
  for (size_t k = 0; k < sections->size(); ++k) {
    pugi::xml_document doc;
    const std::string& s = (*sections)[k];
    FUZZ_CHECK(doc.load_buffer(s.data(), s.size()), "every section is well-formed");
    const std::vector<pugi::xml_node> body = BodyOf(doc);
    const bool last = k + 1 == sections->size();
    FUZZ_CHECK(body.size() >= (last ? 2u : 3u), "a section holds something and its properties");
    FUZZ_CHECK(Raw(body.back()) == Raw(expected.back()), "every section ends as the whole");
    size_t from = 0;
    if (k > 0) {
      // The heading without its break: the overlap with its first run taken out.
      pugi::xml_document heading;
      heading.load_string(overlap.c_str());
      pugi::xml_node p = heading.first_child();
      pugi::xml_node run = p.child("w:r");
      FUZZ_CHECK(run && run.child("w:br"), "a section begins after a page break");
      p.remove_child(run);
      FUZZ_CHECK(Raw(body.front()) == Raw(p), "a section begins with the heading, unbroken");
      joined.push_back(overlap);
      from = 1;
    }
    const size_t to = body.size() - (last ? 1 : 2);
    for (size_t i = from; i < to; ++i) joined.push_back(Raw(body[i]));
    if (!last) overlap = Raw(body[body.size() - 2]);
  }
  joined.push_back(Raw(expected.back()));
  FUZZ_CHECK(joined.size() == expected.size(), "the body is there exactly once");
  for (size_t i = 0; i < joined.size(); ++i) {
    FUZZ_CHECK(joined[i] == Raw(expected[i]), "the body is there in order");
  }
  return 0;
}
