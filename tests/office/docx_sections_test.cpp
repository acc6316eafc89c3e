// A long document cut into sections for offices side by side: cut only before a heading that
// begins a page of its own, each section but the last ending with the next one's heading (the
// page the conversion leaves out), the whole body there exactly once besides; and a document
// whose pages a cut would change is not cut.

#include "office/docx_sections.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <vector>

#include "office/docx_package.h"
#include "support/temp_dir.h"
#include "support/xml_check.h"

namespace {

namespace fs = std::filesystem;
using ryvale::office::CutDocumentXml;

constexpr const char* kBreak = "<w:r><w:br w:type=\"page\"/></w:r>";

std::string Prolog() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:document "
         "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">\r\n"
         "<w:body>\r\n";
}

std::string Tail(const std::string& section = "<w:pgNumType w:start=\"3\"/>") {
  return "<w:p><w:pPr><w:spacing w:line=\"60\" w:lineRule=\"exact\"/></w:pPr></w:p>\r\n"
         "<w:sectPr>\r\n<w:footerReference w:type=\"default\" r:id=\"rId9\"/>" +
         section + "</w:sectPr>\r\n</w:body>\r\n</w:document>\r\n";
}

std::string Para(const std::string& text) {
  return "<w:p><w:pPr><w:pStyle w:val=\"P05\"/></w:pPr><w:r><w:t>" + text +
         "</w:t></w:r></w:p>\r\n";
}

// A heading on a page of its own, as the writers begin a page.
std::string Heading(const std::string& text) {
  return "<w:p><w:pPr><w:pStyle w:val=\"P01\"/></w:pPr>" + std::string(kBreak) + "<w:r><w:t>" +
         text + "</w:t></w:r></w:p>\r\n";
}

std::string Table(const std::string& cell) {
  return "<w:tbl><w:tblPr><w:tblStyle w:val=\"T01\"/></w:tblPr><w:tr><w:tc>" + cell +
         "</w:tc></w:tr></w:tbl>\r\n";
}

// The body between the prolog (with the line end after <w:body>, where there is one) and the
// section properties.
std::string Body(const std::string& document) {
  size_t from = document.find("<w:body>") + 8;
  if (document.compare(from, 2, "\r\n") == 0) from += 2;
  return document.substr(from, document.find("<w:sectPr>") - from);
}

TEST(DocxSections, CutOnlyBeforeHeadingsOnAPageOfTheirOwn) {
  // Not a place to cut: a paragraph of text, a break alone (the table after it begins the
  // page), a heading inside a table, a break after text.
  const std::string blocks[] = {
      Para("一般男子 100m") + Table(Para("1組")),
      Heading("【2組】") + Table(Para("2組")) + "<w:p>" + kBreak + "</w:p>\r\n" +
          Table(Heading("表の中")),
      Heading("一般女子 100m") + "<w:p><w:r><w:t>前</w:t></w:r>" + kBreak + "</w:p>\r\n" +
          Table(Para("1組")),
  };
  std::string document = Prolog();
  for (const std::string& b : blocks) document += b;
  document += Tail();
  int first = -1;
  const auto sections = CutDocumentXml(document, 8, 1, true, &first);
  ASSERT_TRUE(sections);
  ASSERT_EQ(sections->size(), 3u);
  EXPECT_EQ(first, 3);
  for (size_t k = 0; k < 3; ++k) {
    const std::string& s = (*sections)[k];
    EXPECT_EQ(ryvale::test::XmlProblem(s), "") << k;
    EXPECT_EQ(s.substr(0, Prolog().size()), Prolog()) << k;
    // Its own block first, the heading without its break.
    std::string own = blocks[k];
    if (k > 0) own.erase(own.find(kBreak), std::string(kBreak).size());
    EXPECT_EQ(Body(s).substr(0, own.size()), own) << k;
    // Then the next one's heading, break and all, and the section properties; the last ends as
    // the whole does.
    const std::string end = k < 2 ? blocks[k + 1].substr(0, blocks[k + 1].find("\r\n") + 2) +
                                        Tail().substr(Tail().find("<w:sectPr>"))
                                  : Tail();
    EXPECT_EQ(s.substr(s.size() - end.size()), end) << k;
  }
}

// Nine pages of equal length, one heading each: three sections of three pages.
TEST(DocxSections, SectionsShareTheBodyEvenly) {
  std::string document = Prolog();
  for (int page = 1; page <= 9; ++page) {
    const std::string number = std::to_string(page);
    document += (page == 1 ? Para("頁" + number) : Heading("頁" + number)) + Table(Para("行"));
  }
  document += Tail();
  int first = -1;
  const auto sections = CutDocumentXml(document, 3, 1, false, &first);
  ASSERT_TRUE(sections);
  ASSERT_EQ(sections->size(), 3u);
  EXPECT_EQ(first, 0);
  const char* starts[] = {"頁1", "頁4", "頁7"};
  for (size_t k = 0; k < 3; ++k) {
    const std::string body = Body((*sections)[k]);
    EXPECT_EQ(body.find(starts[k]), body.find("<w:t>") + 5) << k;
  }
  // No more sections than a share of the bytes allows, nor than the places to cut.
  EXPECT_EQ(CutDocumentXml(document, 3, Body(document).size() / 2, false, &first)->size(), 2u);
  EXPECT_EQ(CutDocumentXml(document, 20, 1, false, &first)->size(), 9u);
}

// The sections' bodies joined again without their overlaps: each but the last ends with the
// next one's heading, break and all, which the next begins with without its break.
std::string Joined(const std::vector<std::string>& sections) {
  std::string joined;
  for (const std::string& s : sections) {
    std::string body = Body(s);
    if (!joined.empty()) {
      const size_t heading = joined.rfind("<w:p>", joined.rfind(kBreak));
      std::string unbroken = joined.substr(heading);
      unbroken.erase(unbroken.find(kBreak), std::string(kBreak).size());
      if (body.rfind(unbroken, 0) != 0) return "section begins otherwise: " + body;
      body.erase(0, unbroken.size());
    }
    joined += body;
  }
  return joined;
}

// Text and CDATA beside the places a body is cut, as the fuzzer found them in a programme: each
// section is still well-formed, and the body is there exactly once.
TEST(DocxSections, TextBesideACutKeepsEverySectionWellFormed) {
  const struct {
    const char* what;
    std::string pages;
  } cases[] = {
      // As the fuzzer left a programme: the start tag of a table after a heading cut to text.
      {"text after a heading",
       Para("1") + Table(Para("x")) + Heading("【4組】") + "\rw:tbl>\r\n" + Table(Para("y")) +
           Heading("3") + Para("z")},
      {"text first in the body", "前" + Para("1") + Heading("2") + Para("x") + Heading("3")},
      {"text in a heading after its break",
       Para("1") + "<w:p>" + kBreak + "後<w:r><w:t>二</w:t></w:r></w:p>" + Para("x") +
           Heading("3")},
      {"CDATA after a heading",
       Para("1") + Heading("2") + "<![CDATA[<w:p>]]>" + Para("x") + Heading("3")},
      {"CDATA in a heading after its break",
       Para("1") + "<w:p>" + kBreak + "<![CDATA[</w:p>]]><w:r><w:t>二</w:t></w:r></w:p>" +
           Para("x") + Heading("3")},
  };
  // Well-formed as an XML reader takes it (the writers' own checks know no CDATA).
  const auto problem = [](const std::string& xml) {
    pugi::xml_document doc;
    return std::string(doc.load_buffer(xml.data(), xml.size()).description());
  };
  const std::string none = problem("<a/>");
  for (const auto& c : cases) {
    const std::string document = Prolog() + c.pages + Tail();
    ASSERT_EQ(problem(document), none) << c.what;
    int first = -1;
    const auto sections = CutDocumentXml(document, 4, 1, true, &first);
    ASSERT_TRUE(sections) << c.what;
    EXPECT_GE(sections->size(), 2u) << c.what;
    for (const std::string& s : *sections) EXPECT_EQ(problem(s), none) << c.what;
    EXPECT_EQ(Joined(*sections), Body(document)) << c.what;
  }
}

TEST(DocxSections, ADocumentWhosePagesACutWouldChangeIsNotCut) {
  const std::string pages = Para("1") + Heading("2") + Para("x") + Heading("3") + Para("y");
  const struct {
    const char* what;
    std::string document;
    bool numbered;
    int most;
    size_t bytes_each;
  } cases[] = {
      {"a field in the body",
       Prolog() + pages + "<w:p><w:fldSimple w:instr=\" NUMPAGES \"/></w:p>" + Tail(), false, 4, 1},
      {"a field's code in the body",
       Prolog() + pages + "<w:p><w:r><w:instrText> REF a </w:instrText></w:r></w:p>" + Tail(),
       false, 4, 1},
      {"a section of its own inside the body",
       Prolog() + Para("1") + "<w:p><w:pPr><w:sectPr/></w:pPr></w:p>" + pages + Tail(), false, 4,
       1},
      {"a first page of its own", Prolog() + pages + Tail("<w:titlePg/>"), false, 4, 1},
      {"a numbered list",
       Prolog() + pages + "<w:p><w:pPr><w:numPr><w:numId w:val=\"1\"/></w:numPr></w:pPr></w:p>" +
           Tail(),
       false, 4, 1},
      {"a footnote", Prolog() + pages + "<w:p><w:r><w:footnoteReference w:id=\"1\"/></w:r></w:p>" +
                         Tail(),
       false, 4, 1},
      {"numbered pages without their start", Prolog() + pages + Tail(""), true, 4, 1},
      {"no heading on a page of its own", Prolog() + Para("1") + Para("2") + Tail(), false, 4, 1},
      {"too short for two sections", Prolog() + pages + Tail(), false, 4, 100000},
      {"one office", Prolog() + pages + Tail(), false, 1, 1},
      {"not well-formed", Prolog() + pages + "<w:p>" + Tail(), false, 4, 1},
      {"the bytes of another encoding (a UTF-16 byte order mark)",
       "\xFE\xFF\xFF\xFF" + Prolog().substr(5) + pages + Tail(), false, 4, 1},
      {"another vocabulary",
       "<?xml version=\"1.0\"?><w:document xmlns:w=\"urn:other\"><w:body>" + pages +
           "<w:sectPr/></w:body></w:document>",
       false, 4, 1},
  };
  for (const auto& c : cases) {
    int first = -1;
    EXPECT_FALSE(CutDocumentXml(c.document, c.most, c.bytes_each, c.numbered, &first)) << c.what;
  }
  int first = -1;
  EXPECT_TRUE(CutDocumentXml(Prolog() + pages + Tail(), 4, 1, true, &first)) << "as it stands";
}

// A package: its other parts go into every section as they are; a header or footer with any
// field but the page number, or numbered lists, keep it whole.
class DocxSectionsPackage : public ::testing::Test {
 protected:
  fs::path Package(const std::string& name, const std::string& footer,
                   std::vector<Mod6001::ZipEntry> more = {}) {
    std::string document = Prolog();
    for (int page = 1; page <= 4; ++page) {
      document += (page == 1 ? Para("1") : Heading(std::to_string(page))) + Table(Para("行"));
    }
    document += Tail();
    std::vector<Mod6001::ZipEntry> parts = Mod6001::PackageEntries(document, true);
    for (auto& [name, bytes] : parts) {
      if (name == "word/footer.xml") bytes = footer;
    }
    parts.insert(parts.end(), more.begin(), more.end());
    const fs::path file = dir_.path() / name;
    Mod6001::ZipEntries(file, parts);
    return file;
  }
  static std::vector<Mod6001::ZipEntry> Parts(const fs::path& file) {
    std::vector<Mod6001::ZipEntry> parts;
    int error = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &error);
    if (!za) return parts;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
      zip_stat_t st;
      zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
      zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
      std::string data(static_cast<size_t>(st.size), '\0');
      zip_fread(f, data.data(), data.size());
      zip_fclose(f);
      parts.emplace_back(st.name, data);
    }
    zip_discard(za);
    return parts;
  }
  ryvale::test::TempDir dir_;
};

TEST_F(DocxSectionsPackage, EverySectionIsTheWholePackageWithItsOwnBody) {
  const fs::path whole = Package("programme.docx", Mod6001::FooterXml());
  const fs::path folder = dir_.path() / "sections";
  fs::create_directories(folder);
  const auto sections = ryvale::office::CutDocx(whole, 2, 1, [&] { return folder; });
  ASSERT_TRUE(sections);
  EXPECT_EQ(sections->first_page, 3);
  ASSERT_EQ(sections->files.size(), 2u);
  const std::vector<Mod6001::ZipEntry> original = Parts(whole);
  for (const fs::path& file : sections->files) {
    EXPECT_EQ(file.parent_path(), folder);
    const std::vector<Mod6001::ZipEntry> parts = Parts(file);
    ASSERT_EQ(parts.size(), original.size()) << file;
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].first, original[i].first);
      if (parts[i].first != "word/document.xml") {
        EXPECT_EQ(parts[i].second, original[i].second) << parts[i].first;
      }
    }
  }
}

TEST_F(DocxSectionsPackage, AFieldOtherThanThePageNumberOrNumberedListsKeepTheDocumentWhole) {
  const std::string total =
      "<?xml version=\"1.0\"?><w:ftr "
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:p><w:r>"
      "<w:instrText> NUMPAGES </w:instrText></w:r></w:p></w:ftr>";
  const struct {
    const char* what;
    fs::path file;
  } cases[] = {
      {"page count in the footer", Package("total.docx", total)},
      {"numbered lists", Package("lists.docx", Mod6001::FooterXml(),
                                 {{"word/numbering.xml", "<w:numbering/>"}})},
      {"no package", dir_.path() / "missing.docx"},
  };
  for (const auto& c : cases) {
    bool asked = false;
    EXPECT_FALSE(ryvale::office::CutDocx(c.file, 4, 1, [&] {
      asked = true;
      return dir_.path();
    })) << c.what;
    EXPECT_FALSE(asked) << c.what << ": no folder made";
  }
}

}  // namespace
