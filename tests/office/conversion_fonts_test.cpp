// The fonts of the conversions: the converter sees the shipped fontconfig file, under which the
// names the documents ask for are the IPA faces; the system's configuration stays in force for
// every other name.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "core/globals.h"
#include "office/docx_package.h"
#include "office/office_instance.h"
#include "office/office_service.h"
#include "support/temp_dir.h"
#include "support/build_paths.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

class ConversionFontsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_folder_ = WorkFolder;
    WorkFolder = dir_.path();
  }
  void TearDown() override {
    office::SetProgramsForTesting("", "", "");
    WorkFolder = saved_folder_;
  }
  TempDir dir_;
  fs::path saved_folder_;
};

TEST_F(ConversionFontsTest, TheConverterGetsTheDocumentsFacesAsIpaFaces) {
  ASSERT_TRUE(fs::exists(fs::path(RYVALE_BUILD_DIR) / office::kFontMappingFileName))
      << "the build places the font mapping beside the executables";
  const struct {
    const char* asked;
    const char* face;
  } cases[] = {
      {"ＭＳ 明朝", "IPAMincho"},
      {"MS Mincho", "IPAMincho"},
      {"ＭＳ Ｐ明朝", "IPAPMincho"},
      {"MS PMincho", "IPAPMincho"},
      {"ＭＳ ゴシック", "IPAGothic"},
      {"MS Gothic", "IPAGothic"},
      {"ＭＳ Ｐゴシック", "IPAPGothic"},
      {"MS PGothic", "IPAPGothic"},
      // Names the documents do not use keep the system's answer.
      {"DejaVu Sans", "DejaVu Sans"},
  };
  // A stand-in converter that asks fontconfig what each name gives, then writes the PDF.
  const fs::path log = dir_.path() / "faces.log";
  std::ostringstream script;
  script << "#!/bin/sh\n: > '" << log.string() << "'\n";
  for (const auto& c : cases) {
    script << "fc-match -f '%{family[0]}\\n' '" << c.asked << "' >> '" << log.string() << "'\n";
  }
  script << "for a; do last2=$last1; last1=$a; done\n"
            "n=$(basename \"$last1\" .docx); echo pdf > \"$last2/$n.pdf\"\n";
  const fs::path soffice = dir_.path() / "soffice";
  std::ofstream(soffice) << script.str();
  ::chmod(soffice.c_str(), 0755);
  office::SetProgramsForTesting(soffice.string(), "", "");
  Mod6001::WriteFileBytes(dir_.path() / "doc.docx", "docx");

  fs::path pdf;
  const office::ActionResult r = office::ConvertToPdf(dir_.path() / "doc.docx", dir_.path(), &pdf);
  ASSERT_TRUE(r.ok) << r.message;
  std::istringstream faces(Mod6001::ReadFileBytes(log));
  std::string face;
  for (const auto& c : cases) {
    ASSERT_TRUE(std::getline(faces, face)) << c.asked;
    EXPECT_EQ(face, c.face) << c.asked;
  }
}

}  // namespace
}  // namespace ryvale::test
