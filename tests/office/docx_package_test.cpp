// The fixed parts of the package and the packing: every part is well-formed, the relationship
// IDs the body refers to are there exactly when asked, and the archive holds the parts.

#include <gtest/gtest.h>
#include <zip.h>

#include <pugixml.hpp>
#include <set>
#include <string>

#include "core/globals.h"
#include "office/docx_package.h"
#include "support/temp_dir.h"
#include "support/xml_check.h"

namespace {

bool WellFormed(const std::string& xml) {
  pugi::xml_document doc;
  return doc.load_string(xml.c_str());
}

// Well-formed for a strict reader, and the styles' run, paragraph, table and cell properties in
// the standard's order.
TEST(DocxPackage, FixedPartsAreWellFormed) {
  for (const std::string& part :
       {Mod6001::FontTableXml(), Mod6001::StylesXml(), Mod6001::FooterXml(),
        Mod6001::DocumentRelsXml(true), Mod6001::DocumentRelsXml(false), Mod6001::RelsXml(),
        Mod6001::ContentTypesXml(true), Mod6001::ContentTypesXml(false)}) {
    EXPECT_EQ(ryvale::test::XmlProblem(part), "") << part.substr(0, 200);
    EXPECT_EQ(ryvale::test::OoxmlProblem(part), "") << part.substr(0, 200);
  }
}

TEST(DocxPackage, FooterOnlyWithPageNumbers) {
  EXPECT_NE(Mod6001::DocumentRelsXml(true).find("Id=\"rId9\""), std::string::npos);
  EXPECT_EQ(Mod6001::DocumentRelsXml(false).find("rId9"), std::string::npos);
  EXPECT_NE(Mod6001::DocumentRelsXml(false).find("Id=\"rId1\""), std::string::npos);
  EXPECT_NE(Mod6001::DocumentRelsXml(false).find("Id=\"rId6\""), std::string::npos);
  EXPECT_NE(Mod6001::ContentTypesXml(true).find("/word/footer.xml"), std::string::npos);
  EXPECT_EQ(Mod6001::ContentTypesXml(false).find("footer"), std::string::npos);
  EXPECT_NE(Mod6001::RelsXml().find("Target=\"word/document.xml\""), std::string::npos);
}

TEST(DocxPackage, StylesDefineEveryStyleTheWritersName) {
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(Mod6001::StylesXml().c_str()));
  std::set<std::string> ids;
  for (pugi::xml_node s : doc.child("w:styles").children("w:style")) {
    ids.insert(s.attribute("w:styleId").value());
  }
  for (const char* id :
       {"P0", "P01", "P02", "P03", "P04", "P05", "P05_10", "P05_10G", "P05_09", "P05R", "P05_GR",
        "P05_GR2", "P05_TM", "P05_BLU", "P05_RED", "P05_GRE", "P06", "P07", "P08", "P08_10", "P09",
        "P0A", "P0A_09", "P0A_07", "P0A_C", "P0B", "P0E", "C1", "T0", "T01", "T02", "T03", "T04"}) {
    EXPECT_TRUE(ids.count(id)) << id;
  }
}

TEST(DocxPackage, NewTempFolderTakesTheFirstFreeName) {
  ryvale::test::TempDir dir;
  auto saved = ryvale::WorkFolder;
  ryvale::WorkFolder = dir.path();
  std::filesystem::create_directory(dir.path() / "TEMP0000");
  Mod6001::WriteFileBytes(dir.path() / "TEMP0001", "x");
  auto w = Mod6001::NewTempFolder();
  EXPECT_EQ(w.filename(), "TEMP0002");
  EXPECT_TRUE(std::filesystem::is_directory(w));
  EXPECT_EQ(Mod6001::NewTempFolder().filename(), "TEMP0003");
  ryvale::WorkFolder = saved;
}

TEST(DocxPackage, PackFolderHoldsThePartsUnderTheirNames) {
  ryvale::test::TempDir dir;
  const auto& w = dir.path();
  std::filesystem::create_directories(w / "word" / "_rels");
  std::filesystem::create_directories(w / "_rels");
  Mod6001::WriteFileBytes(w / "word" / "document.xml", "<d/>");
  Mod6001::MakeXML_styles(w / "word" / "styles.xml");
  Mod6001::MakeXML_document_xml_rels(w / "word" / "_rels" / "document.xml.rels", false);
  Mod6001::MakeXML_rels(w / "_rels" / ".rels");
  Mod6001::MakeXML_Content_Types(w / "[Content_Types].xml", false);
  Mod6001::PackFolder(w / "docx.zip", w);

  int err = 0;
  zip_t* za = zip_open((w / "docx.zip").c_str(), ZIP_RDONLY, &err);
  ASSERT_NE(za, nullptr);
  std::set<std::string> names;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) names.insert(zip_get_name(za, i, 0));
  zip_close(za);
  EXPECT_EQ(names, (std::set<std::string>{"word/document.xml", "word/styles.xml",
                                          "word/_rels/document.xml.rels", "_rels/.rels",
                                          "[Content_Types].xml"}));
}

}  // namespace
