// What a failed program said, as the operator sees it in a message box: whatever bytes lp or
// LibreOffice write, the excerpt is short, one line, free of control characters and well-formed
// UTF-8, and a short clean line comes through as it was.

#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "office/office_service.h"
#include "support/utf8_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string said(reinterpret_cast<const char*>(data), size);
  const std::string shown = ryvale::office::ProgramAnswer(said);
  FUZZ_CHECK(shown.size() <= 200 + 4, "the excerpt stays short");
  FUZZ_CHECK(ryvale::test::HasUtf8Shape(shown), "the excerpt is well-formed UTF-8");
  for (unsigned char c : shown) FUZZ_CHECK(c >= 0x20 && c != 0x7f, "no control characters");

  // One short printable ASCII line that names no Java comes back trimmed, unchanged otherwise.
  bool plain = size > 0 && size <= 100;
  for (unsigned char c : said) plain = plain && c >= 0x21 && c < 0x7f && c != '?';
  std::string lower = said;
  for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (plain && lower.find("javaldx") == std::string::npos) {
    FUZZ_CHECK(shown == said, "a plain line is shown as it was");
  }
  return 0;
}
