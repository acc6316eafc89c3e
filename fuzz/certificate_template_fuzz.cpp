// A user's certificate template: any bytes as a whole package (a zip archive), or as the body
// part of a package. Reading never crashes; a template it takes has markers of known columns
// only, and merging rows with hostile values always gives well-formed XML with the template's
// root element, holding every value as text.

#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "office/certificate_template.h"
#include "office/docx_package.h"

namespace {

constexpr const char* kRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
    "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"word/document.xml\"/></Relationships>";

// The text of every text node, in order.
std::string AllText(pugi::xml_document& doc) {
  struct Walker : pugi::xml_tree_walker {
    std::string out;
    bool for_each(pugi::xml_node& node) override {
      if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) out += node.value();
      return true;
    }
  } walker;
  doc.traverse(walker);
  return walker.out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string package;
  if (size >= 2 && in[0] == 'P' && in[1] == 'K') {
    package = std::string(in);
  } else {
    const auto file = ryvale::fuzz::TempFolder() / "template.docx";
    Mod6001::ZipEntries(file, {{"_rels/.rels", kRels}, {"word/document.xml", std::string(in)}});
    package = ryvale::fuzz::ReadFile(file);
  }
  std::string why;
  const auto tpl = ryvale::office::CertificateTemplate::FromBytes(package, "template.docx", &why);
  if (!tpl) {
    FUZZ_CHECK(!why.empty(), "a refused template says why");
    FUZZ_CHECK(ryvale::fuzz::IsValidUtf8(why), "the reason is well-formed UTF-8");
    return 0;
  }
  const std::vector<std::string>& columns = ryvale::office::CertificateColumns();
  FUZZ_CHECK(!tpl->Markers().empty(), "a template it takes has a marker");
  for (const std::string& m : tpl->Markers()) {
    bool known = false;
    for (const std::string& c : columns) known = known || c == m;
    FUZZ_CHECK(known, "markers are columns of the certificate table");
  }

  // Values no XML may carry as they are; one value per marker, two copies of two rows.
  const std::string hostile = "A&B<C>\"D'\x01\x1f\xff\xc0\x80]]>\xef\xbf\xbe";
  std::vector<ryvale::office::CertificateRow> rows(2);
  for (auto& r : rows) {
    for (const std::string& m : tpl->Markers()) r.values[m] = hostile + m;
    r.copies = 2;
  }
  const std::string merged = tpl->MergeDocument(rows);
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(merged.data(), merged.size());
  FUZZ_CHECK(parsed, "the merged body is well-formed XML");
  FUZZ_CHECK(ryvale::fuzz::IsValidUtf8(merged), "the merged body is well-formed UTF-8");
  for (size_t at = merged.find("&#"); at != std::string::npos; at = merged.find("&#", at + 2)) {
    const std::string ref = merged.substr(at, 6);
    FUZZ_CHECK(ref.rfind("&#9;", 0) == 0 || ref.rfind("&#10;", 0) == 0 ||
                   ref.rfind("&#13;", 0) == 0 || ref.rfind("&#x9;", 0) == 0 ||
                   ref.rfind("&#xA;", 0) == 0 || ref.rfind("&#xD;", 0) == 0,
               "no character reference XML forbids");
  }
  for (unsigned char c : merged) {
    FUZZ_CHECK(c >= 0x20 || c == '\t' || c == '\n' || c == '\r', "no control characters");
  }
  FUZZ_CHECK(merged.find("\xEF\xBF\xBE") == std::string::npos &&
                 merged.find("\xEF\xBF\xBF") == std::string::npos,
             "no noncharacters XML forbids");
  const std::string text = AllText(doc);
  // Each value reaches the text as characters, what XML cannot carry made plain.
  for (const std::string& m : tpl->Markers()) {
    FUZZ_CHECK(text.find("A&B<C>\"D'  ???]]>?" + m) != std::string::npos,
               "values reach the text as characters");
  }
  const auto parts = tpl->MergePackage({});
  FUZZ_CHECK(!parts.empty(), "the merged package keeps its parts");
  return 0;
}
