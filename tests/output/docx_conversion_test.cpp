// A produced start list through the tools a reader of it uses: every part passes xmllint, and
// LibreOffice converts the package to a PDF that holds the names. Slow (one conversion), so kept
// to one document.

#include <gtest/gtest.h>
#include <zip.h>

#include "core/office_probes.h"
#include "office/docx_package.h"
#include "office/office_service.h"
#include "output/output_fixture.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

class DocxConversionTest : public OutputTest {};

TEST_F(DocxConversionTest, StartListPassesXmllintAndConvertsToPdf) {
  OutEvent e;
  e.heats0 = 3;
  e.wind = true;
  e.heats2 = 1;
  e.lanes2 = 8;
  int32_t ev = AddEvent(e);
  for (int h = 1; h <= 3; ++h) {
    for (int l = 1; l <= 8; ++l) {
      AddEntry(ev, 0, {h, l, h * 100 + l, l == 3 ? "長谷川 健太郎" : "山田 太郎", "やまだ たろう",
                       "2", l == 5 ? "TOKYO UNIV" : "東高", "ひがしこう", "東京", ""});
    }
  }
  Frm9460::Params p;
  p.pmintKbn = Frm9460::kProgram;
  p.pmlngEventID = ev;
  p.pmblnBest8 = true;
  p.pmblnPage = true;
  p.pmintPageStart = 1;
  p.pmbytRubyName = 1;
  p.pmstrFileName = (dir_.path() / "start.docx").string();
  ASSERT_TRUE(Frm9460::Writer(db_, p).Timer1_Timer().written);

  // Each part on its own through xmllint.
  int err = 0;
  zip_t* za = zip_open(p.pmstrFileName.c_str(), ZIP_RDONLY, &err);
  ASSERT_NE(za, nullptr);
  const zip_int64_t n = zip_get_num_entries(za, 0);
  EXPECT_EQ(n, 7);
  for (zip_int64_t i = 0; i < n; ++i) {
    zip_stat_t st;
    zip_stat_index(za, i, 0, &st);
    std::string bytes(st.size, '\0');
    zip_file_t* f = zip_fopen_index(za, i, 0);
    ASSERT_EQ(zip_fread(f, bytes.data(), st.size), static_cast<zip_int64_t>(st.size));
    zip_fclose(f);
    const fs::path part = dir_.path() / ("part" + std::to_string(i) + ".xml");
    Mod6001::WriteFileBytes(part, bytes);
    ProgramRun run = RunProgram({"xmllint", "--noout", part.string()}, std::chrono::seconds(30));
    ASSERT_TRUE(run.started) << "xmllint is missing (scripts/install-deps installs it)";
    EXPECT_EQ(run.exit_code, 0) << st.name;
  }
  zip_close(za);

  fs::path pdf;
  office::ActionResult r = office::ConvertToPdf(p.pmstrFileName, dir_.path(), &pdf);
  ASSERT_TRUE(r.ok) << r.message;
  ProgramRun text = RunProgram({"pdftotext", "-layout", pdf.string(), "-"}, std::chrono::seconds(30));
  ASSERT_TRUE(text.started) << "pdftotext is missing (poppler-utils)";
  // Distributed cells space their letters out; these two fill their cells.
  EXPECT_NE(text.output.find("長谷川 健太郎"), std::string::npos);
  EXPECT_NE(text.output.find("ヤマダ タロウ"), std::string::npos);
  EXPECT_NE(text.output.find("ナンバー"), std::string::npos);
  if (const char* keep = std::getenv("RYVALE_KEEP_PDF")) fs::copy_file(pdf, keep, fs::copy_options::overwrite_existing);
  if (const char* shots = std::getenv("RYVALE_SCREENSHOTS")) {
    RunProgram({"pdftoppm", "-png", "-r", "80", pdf.string(), (fs::path(shots) / "start_list").string()},
               std::chrono::seconds(60));
  }
}

TEST_F(DocxConversionTest, ResultListConvertsToPdf) {
  OutEvent e;
  e.heats0 = 2;
  e.wind = true;
  int32_t ev = AddEvent(e);
  for (int h = 1; h <= 2; ++h) {
    for (int l = 1; l <= 8; ++l) {
      AddResult(ev, 0, h, l, l, 1000 + h * 10 + l, "", l == 1 ? "大会新" : "",
                l == 2 ? "長谷川 健太郎" : "鈴木 一郎", "西高");
    }
  }
  db_.Execute("INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組], [風]) VALUES (?, 0, 1, 12)", ev);
  Frm9460::Params p;
  p.pmintKbn = Frm9460::kResult;
  p.pmlngEventID = ev;
  p.pmlngRound = 0;
  p.pmstrTitle = "競技結果";
  p.pmblnSogo = true;
  p.pmstrFileName = (dir_.path() / "results.docx").string();
  ASSERT_TRUE(Frm9460::Writer(db_, p).Timer1_Timer().written);
  fs::path pdf;
  office::ActionResult r = office::ConvertToPdf(p.pmstrFileName, dir_.path(), &pdf);
  ASSERT_TRUE(r.ok) << r.message;
  ProgramRun text = RunProgram({"pdftotext", "-layout", pdf.string(), "-"}, std::chrono::seconds(30));
  EXPECT_NE(text.output.find("競技結果"), std::string::npos);
  EXPECT_NE(text.output.find("10.11"), std::string::npos);
  EXPECT_NE(text.output.find("+1.2"), std::string::npos);
  if (const char* shots = std::getenv("RYVALE_SCREENSHOTS")) {
    RunProgram({"pdftoppm", "-png", "-r", "80", pdf.string(), (fs::path(shots) / "result_list").string()},
               std::chrono::seconds(60));
  }
}

}  // namespace
}  // namespace ryvale::test
