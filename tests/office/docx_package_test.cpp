// The fixed parts of the package and the packing: every part is well-formed, the relationship
// IDs the body refers to are there exactly when asked, and the archive holds the parts.

#include "office/docx_package.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <pugixml.hpp>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/globals.h"
#include "support/temp_dir.h"
#include "support/xml_check.h"

namespace {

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
       {"P0",   "P01",    "P02",     "P03",    "P04",     "P05",     "P05_10",  "P05_10G", "P05_09",
        "P05R", "P05_GR", "P05_GR2", "P05_TM", "P05_BLU", "P05_RED", "P05_GRE", "P06",     "P07",
        "P08",  "P08_10", "P09",     "P0A",    "P0A_09",  "P0A_07",  "P0A_C",   "P0B",     "P0E",
        "C1",   "T0",     "T01",     "T02",    "T03",     "T04"}) {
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

// An entry of an archive as it is stored: method, sizes, CRC and the deflated bytes.
struct Stored {
  std::string name;
  zip_uint16_t method = 0;
  zip_uint64_t size = 0, comp_size = 0;
  zip_uint32_t crc = 0;
  std::string raw, text;
  bool operator==(const Stored&) const = default;
};

std::vector<Stored> ReadStored(const std::filesystem::path& zipPath) {
  std::vector<Stored> out;
  int err = 0;
  zip_t* za = zip_open(zipPath.c_str(), ZIP_RDONLY, &err);
  if (!za) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
    Stored e{st.name, st.comp_method, st.size, st.comp_size, st.crc, {}, {}};
    for (zip_flags_t how : {zip_flags_t{ZIP_FL_COMPRESSED}, zip_flags_t{0}}) {
      std::string& to = how ? e.raw : e.text;
      to.resize(how ? st.comp_size : st.size);
      zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), how);
      if (f) {
        if (zip_fread(f, to.data(), to.size()) != static_cast<zip_int64_t>(to.size())) to.clear();
        zip_fclose(f);
      }
    }
    out.push_back(std::move(e));
  }
  zip_close(za);
  return out;
}

// A body of rows that deflate well but not trivially, several hand-on chunks long.
std::string Row(std::mt19937& rng) {
  return "<w:tr><w:tc><w:p><w:r><w:t>" + std::to_string(rng() % 100000) + " 選手" +
         std::to_string(rng() % 977) + "</w:t></w:r></w:p></w:tc></w:tr>\r\n";
}

// A document deflated while it is written, offered after every row and begun again from a cut
// where a step is retried, packs into exactly the archive libzip makes of the whole text.
TEST(DocxPackage, PartDeflatedWhileWrittenPacksAsTheWholeText) {
  ryvale::test::TempDir dir;
  const std::vector<Mod6001::ZipEntry> rest = {{"word/styles.xml", Mod6001::StylesXml()},
                                               {"_rels/.rels", Mod6001::RelsXml()}};
  struct Case {
    const char* what;
    size_t rows;
    size_t cut_at_row;  // 0: no retry
    size_t cut_to_row;
  } cases[] = {
      {"empty", 0, 0, 0},
      {"shorter than a chunk", 100, 0, 0},
      {"several chunks", 90000, 0, 0},
      {"retried after two chunks", 90000, 50000, 20000},
      {"retried inside the first chunk", 40000, 30000, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::mt19937 rng(7);
    std::string text = "<?xml version=\"1.0\"?>\r\n";
    std::vector<size_t> ends;
    Mod6001::PartDeflater deflater;
    bool retried = false;
    for (size_t r = 0; r < c.rows; ++r) {
      if (!retried && c.cut_at_row != 0 && r == c.cut_at_row) {
        retried = true;
        text.resize(ends[c.cut_to_row]);
        deflater.Rewind(text.size());
        rng.seed(11);  // the step writes other rows the second time
        r = c.cut_to_row;
      }
      text += Row(rng);
      if (ends.size() <= r) ends.resize(r + 1);
      ends[r] = text.size();
      deflater.Offer(text);
    }
    const Mod6001::DeflatedPart& part = deflater.Finish("word/document.xml", text);
    EXPECT_EQ(&deflater.Finish("word/document.xml", text), &part);  // a retried packing
    Mod6001::ZipEntries(dir.path() / "streamed.zip", part, rest);
    std::vector<Mod6001::ZipEntry> whole = {{"word/document.xml", text}};
    whole.insert(whole.end(), rest.begin(), rest.end());
    Mod6001::ZipEntries(dir.path() / "whole.zip", whole);

    const std::vector<Stored> streamed = ReadStored(dir.path() / "streamed.zip");
    const std::vector<Stored> expected = ReadStored(dir.path() / "whole.zip");
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(expected[0].text, text);
    EXPECT_EQ(expected[0].method, ZIP_CM_DEFLATE);
    EXPECT_TRUE(streamed == expected);
    EXPECT_EQ(std::filesystem::file_size(dir.path() / "streamed.zip"),
              std::filesystem::file_size(dir.path() / "whole.zip"));
  }
}

}  // namespace
