// What a failed program said, as the operator sees it in a message box: whatever bytes lp or
// LibreOffice write, the excerpt is short, one line, free of control characters and well-formed
// UTF-8, and a short clean line comes through as it was. The same bytes read as lpstat's list of
// printers give names of one line each, every one found in the bytes in their order.

#include <string>
#include <string_view>
#include <vector>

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

  // The names are whole lines of what lpstat said (less their line ends), in their order.
  std::vector<std::string> lines;
  for (size_t start = 0; start <= said.size();) {
    size_t end = said.find('\n', start);
    if (end == std::string::npos) end = said.size();
    lines.push_back(said.substr(start, end - start));
    start = end + 1;
  }
  size_t line = 0;
  for (const std::string& name : ryvale::office::PrinterNames(said)) {
    FUZZ_CHECK(!name.empty(), "no empty printer name");
    for (unsigned char c : name) FUZZ_CHECK(c >= 0x20 && c != 0x7f, "a name is one clean line");
    FUZZ_CHECK(name.back() != ' ', "no trailing blank");
    auto is_name = [&](const std::string& l) {
      return l.compare(0, name.size(), name) == 0 &&
             l.find_first_not_of("\r ", name.size()) == std::string::npos;
    };
    while (line < lines.size() && !is_name(lines[line])) ++line;
    FUZZ_CHECK(line < lines.size(), "each name is a line of what lpstat said, in order");
    ++line;
  }
  if (plain) {
    FUZZ_CHECK(ryvale::office::PrinterNames(said + "\r\n" + said + "\n") ==
                   std::vector<std::string>(2, said),
               "plain lines come back as they were");
  }
  return 0;
}
