// The escaper and encoder of the web pages on any UTF-8 text from the competition: no markup
// character of the text survives, the bytes are CP932 a browser reads, and decoding them and
// resolving the references gives the text back, less its control characters.

#include <string>

#include "core/cp932.h"
#include "core/error.h"
#include "fuzz_support.h"
#include "output/web/html_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryvale;
  using namespace ryvale::fuzz;
  const std::string text(reinterpret_cast<const char*>(data), size);

  // Any bytes at all (a damaged file's text) give a page line of CP932 without raw markup.
  const std::string anyLine = web::EncodeLine(web::HtmlText(text));
  for (char c : anyLine) {
    FUZZ_CHECK(c != '<' && c != '>' && c != '"' && c != '\'', "markup from data on the page");
    FUZZ_CHECK(c != '\r' && c != '\n', "a line break from data on the page");
  }
  std::string decoded;
  try {
    decoded = cp932::Decode(anyLine);
  } catch (const EncodingError&) {
    FUZZ_CHECK(false, "the page line is not CP932");
  }
  if (!IsValidUtf8(text)) return 0;

  // Well-formed text comes back whole, control characters dropped.
  std::string expected;
  for (char32_t cp : cp932::ToU32(text)) {
    if (!web::IsControl(cp)) cp932::AppendUtf8(expected, cp);
  }
  FUZZ_CHECK(web::UnescapeHtml(decoded) == expected, "decode and unescape did not give the text");
  // A line of the page: markup around the text keeps its place.
  const std::string cell = "<td>" + web::HtmlText(text) + "</td>";
  const std::string back = cp932::Decode(web::EncodeLine(cell));
  FUZZ_CHECK(back.rfind("<td>", 0) == 0 && back.size() >= 9 &&
                 back.compare(back.size() - 5, 5, "</td>") == 0 &&
                 back.find('<', 1) == back.size() - 5,
             "the text changed the markup around it");
  return 0;
}
