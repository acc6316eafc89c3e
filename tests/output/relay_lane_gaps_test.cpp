// Relay rounds whose heats lack the slot rows of some lanes: the .docx documents are packages a
// strict XML reader takes, and on the printed pages of both forms (.docx, and .doc as saved)
// every heat stands under its caption with every team it holds, on the pages the writer planned.
// Slow (conversions through LibreOffice). RYVALE_SCREENSHOTS=folder keeps the pages as PNG.

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "core/office_probes.h"
#include "office/docx_package.h"
#include "office/office_service.h"
#include "output/output_fixture.h"
#include "output/read_back.h"
#include "output/word_programme.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

struct GapCase {
  const char* name;
  int lanes;
  int heats;
  std::vector<std::pair<int, int>> slots;  // heat, lane
};

std::vector<std::pair<int, int>> Full(int heat, int from, int to) {
  std::vector<std::pair<int, int>> s;
  for (int l = from; l <= to; ++l) s.emplace_back(heat, l);
  return s;
}

std::vector<std::pair<int, int>> Join(std::vector<std::pair<int, int>> a,
                                      const std::vector<std::pair<int, int>>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<GapCase>& Cases() {
  static const std::vector<GapCase> cases = {
      {"relay_heat1_without_lane1", 8, 2, Join(Full(1, 2, 8), Full(2, 1, 8))},
      {"relay_heat2_without_lane5", 8, 2, Join(Full(1, 1, 8), Join(Full(2, 1, 4), Full(2, 6, 8)))},
      {"relay_only_lane8", 8, 2, {{1, 8}, {2, 8}}},
      {"relay_heat2_only_lane9", 9, 2, Join(Full(1, 1, 8), {{2, 9}})},
  };
  return cases;
}

class RelayLaneGapsTest : public OutputTest {
 protected:
  // The bib of a team's first runner.
  static int Bib(int heat, int lane) { return 4000 + heat * 100 + lane * 10 + 1; }

  int32_t AddRelay(const GapCase& c) {
    OutEvent e;
    e.kind = 1;
    e.name = "4x100mR";
    e.heats0 = c.heats;
    e.lanes0 = c.lanes;
    const int32_t ev = AddEvent(e);
    for (const auto& [h, l] : c.slots) {
      const int team = Bib(h, l) - 1;
      db_.Execute(
          "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名],"
          " [都道府県], [ナンバー1], [競技者名1], [ナンバー2], [競技者名2], [ナンバー3],"
          " [競技者名3], [ナンバー4], [競技者名4]) VALUES (?, 0, ?, ?, '東高', '東京', ?,"
          " '走者 一', ?, '走者 二', ?, '走者 三', ?, '走者 四')",
          ev, h, l, team + 1, team + 2, team + 3, team + 4);
    }
    return ev;
  }

  fs::path Pdf(const fs::path& document, const std::string& name) {
    fs::path pdf;
    const office::ActionResult r = office::ConvertToPdf(document, dir_.path(), &pdf);
    EXPECT_TRUE(r.ok) << name << ": " << r.message;
    if (!r.ok) return {};
    KeepPages(pdf, name);
    return pdf;
  }

  // Every heat's caption once, and every team's first bib, on the printed pages.
  void ExpectEveryHeatAndTeam(const GapCase& c, const fs::path& pdf, const std::string& name) {
    // The words run together: a caption may be read as two words ("【1" "組】").
    std::string text;
    for (const Word& w : PdfWords(pdf, dir_.path())) text += w.text;
    for (int h = 1; h <= c.heats; ++h) {
      const std::string caption = "【" + std::to_string(h) + "組】";
      EXPECT_EQ(Count(text, caption), 1) << name << " " << caption;
    }
    for (const auto& [h, l] : c.slots) {
      EXPECT_EQ(Count(text, std::to_string(Bib(h, l))), 1) << name << " heat " << h << " lane " << l;
    }
  }
};

// The new form: each part of the package through pugixml and xmllint, then on paper.
TEST_F(RelayLaneGapsTest, DocxProgrammeAndStartListOpenWithEveryHeatCaptioned) {
  for (const GapCase& c : Cases()) {
    const int32_t ev = AddRelay(c);
    for (int kind : {Frm9460::kProgram, Frm9460::kStartList}) {
      const std::string name = std::string(c.name) + (kind == Frm9460::kProgram ? "" : "_start");
      Frm9460::Params p;
      p.pmintKbn = kind;
      p.pmlngEventID = ev;
      p.pmlngRound = 0;
      p.pmstrTitle = "プログラム";
      p.pmstrFileName = (dir_.path() / (name + ".docx")).string();
      std::string body;
      {
        Frm9460::Writer w(db_, p);
        ASSERT_TRUE(w.MakeXML_document(body));
      }
      ASSERT_TRUE(Frm9460::Writer(db_, p).Timer1_Timer().written) << name;
      int err = 0;
      zip_t* za = zip_open(p.pmstrFileName.c_str(), ZIP_RDONLY, &err);
      ASSERT_NE(za, nullptr) << name;
      const zip_int64_t n = zip_get_num_entries(za, 0);
      for (zip_int64_t i = 0; i < n; ++i) {
        const std::string part = zip_get_name(za, i, 0);
        const std::string xml = ZipPart(p.pmstrFileName, part.c_str());
        EXPECT_EQ(XmlProblem(xml), "") << name << " " << part;
        const fs::path file = dir_.path() / "part.xml";
        Mod6001::WriteFileBytes(file, xml);
        const ProgramRun run =
            RunProgram({"xmllint", "--noout", file.string()}, std::chrono::seconds(30));
        ASSERT_TRUE(run.started) << "xmllint is missing (scripts/install-deps installs it)";
        EXPECT_EQ(run.exit_code, 0) << name << " " << part << ": " << run.error_output;
      }
      zip_close(za);
      const fs::path pdf = Pdf(p.pmstrFileName, name);
      if (pdf.empty()) continue;
      ExpectEveryHeatAndTeam(c, pdf, name);
      EXPECT_EQ(PdfPages(pdf), 1 + Count(body, "<w:br w:type=\"page\"/>")) << name;
    }
  }
}

// The older form saved as .doc and read back: every heat captioned, the pages planned (and
// printed) and no blank page after them.
TEST_F(RelayLaneGapsTest, SavedDocHasEveryHeatCaptionedOnThePlannedPages) {
  for (const GapCase& c : Cases()) {
    const int32_t ev = AddRelay(c);
    const std::string name = std::string(c.name) + "_saved";
    Frm6100::Params p;
    p.pmintKbn = Frm6100::kProgram;
    p.pmlngEventID = ev;
    p.pmlngRound = 0;
    p.pmstrTitle = "プログラム";
    p.pmstrFileName = (dir_.path() / (name + ".doc")).string();
    std::string body;
    {
      Frm6100::Writer w(db_, p);
      ASSERT_TRUE(w.WriteBody(body));
    }
    const Frm6100::RunOutcome out = Frm6100::Writer(db_, p).Timer1_Timer();
    ASSERT_TRUE(out.after_action_ok) << name << ": " << out.message;
    const fs::path pdf = Pdf(p.pmstrFileName, name);
    if (pdf.empty()) continue;
    ExpectEveryHeatAndTeam(c, pdf, name);
    EXPECT_EQ(PdfPages(pdf), 1 + Count(body, Frm6100::kPageBreak)) << name;
    // No page without a word but its number.
    const std::vector<Word> words = PdfWords(pdf, dir_.path());
    for (int page = 1; page <= PdfPages(pdf); ++page) {
      int n = 0;
      for (const Word& w : words) n += w.page == page;
      EXPECT_GT(n, 1) << name << " page " << page;
    }
  }
}

}  // namespace
}  // namespace ryvale::test
