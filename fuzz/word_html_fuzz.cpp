// Work files through the Word-HTML converter, read from disk as the after-action reads them:
// whatever the file holds, the converter either refuses it with a short, readable reason and no
// parts, or makes a package whose every part a strict XML reader takes (WordprocessingML
// properties in the standard's order, no table without rows). The first input byte chooses
// whether the rest follows the real head template or stands alone, and the page numbering.

#include <string>
#include <vector>

#include "core/cp932.h"
#include "fuzz_support.h"
#include "office/docx_package.h"
#include "office/word_html_converter.h"
#include "office/word_html_styles.h"
#include "support/xml_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ryvale;
  if (size == 0 || size > 64 * 1024) return 0;
  static const std::string head = cp932::Encode(office::wordhtml::HeadTemplateText());
  const uint8_t flags = data[0];
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::filesystem::path file = fuzz::TempFolder() / "TEMP0000.HTM";
  fuzz::WriteFile(file, (flags & 1) ? rest : head + rest);
  const std::string work = fuzz::ReadFile(file);

  std::vector<Mod6001::ZipEntry> parts;
  std::string why;
  const bool made =
      office::WordHtmlToDocxParts(work, "題名<&>", (flags & 2) ? 5 : -1, &parts, &why);
  if (!made) {
    FUZZ_CHECK(parts.empty(), "a refused file left parts behind");
    FUZZ_CHECK(!why.empty(), "a refusal without a reason");
    FUZZ_CHECK(fuzz::IsValidUtf8(why), "a reason the message box cannot show");
    FUZZ_CHECK(why.size() < 400, "a reason too long for a message box");
    return 0;
  }
  bool document = false;
  for (const auto& [name, xml] : parts) {
    document = document || name == "word/document.xml";
    const std::string problem = test::XmlProblem(xml);
    if (!problem.empty()) std::fprintf(stderr, "%s: %s\n", name.c_str(), problem.c_str());
    FUZZ_CHECK(problem.empty(), "a part a strict XML reader refuses");
    const std::string order = test::OoxmlProblem(xml);
    if (!order.empty()) std::fprintf(stderr, "%s: %s\n", name.c_str(), order.c_str());
    FUZZ_CHECK(order.empty(), "properties out of order or a table without rows");
  }
  FUZZ_CHECK(document, "a package without its document part");
  return 0;
}
