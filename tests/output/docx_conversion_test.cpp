// Produced documents through the tools a reader of them uses: every part passes xmllint,
// LibreOffice converts the package to a PDF that holds the names, and on paper every number
// stays on one line of its cell and the pages are the ones the page model planned. Slow (one
// conversion per document), so kept to a few documents.

#include <gtest/gtest.h>
#include <zip.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/office_probes.h"
#include "office/docx_package.h"
#include "office/office_service.h"
#include "output/output_fixture.h"
#include "output/read_back.h"
#include "output/word_programme.h"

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
      AddEntry(ev, 0,
               {h, l, h * 100 + l, l == 3 ? "長谷川 健太郎" : "山田 太郎", "やまだ たろう", "2",
                l == 5 ? "TOKYO UNIV" : "東高", "ひがしこう", "東京", ""});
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
    EXPECT_EQ(OoxmlProblem(bytes), "") << st.name;
  }
  zip_close(za);

  fs::path pdf;
  office::ActionResult r = office::ConvertToPdf(p.pmstrFileName, dir_.path(), &pdf);
  ASSERT_TRUE(r.ok) << r.message;
  ProgramRun text =
      RunProgram({"pdftotext", "-layout", pdf.string(), "-"}, std::chrono::seconds(30));
  ASSERT_TRUE(text.started) << "pdftotext is missing (poppler-utils)";
  // Distributed cells space their letters out; these two fill their cells.
  EXPECT_NE(text.output.find("長谷川 健太郎"), std::string::npos);
  EXPECT_NE(text.output.find("ヤマダ タロウ"), std::string::npos);
  EXPECT_NE(text.output.find("ナンバー"), std::string::npos);
  if (const char* keep = std::getenv("RYVALE_KEEP_PDF"))
    fs::copy_file(pdf, keep, fs::copy_options::overwrite_existing);
  KeepPages(pdf, "start_list");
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
  db_.Execute(
      "INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組], [風]) VALUES (?, 0, 1, 12)",
      ev);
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
  ProgramRun text =
      RunProgram({"pdftotext", "-layout", pdf.string(), "-"}, std::chrono::seconds(30));
  EXPECT_NE(text.output.find("競技結果"), std::string::npos);
  EXPECT_NE(text.output.find("10.11"), std::string::npos);
  EXPECT_NE(text.output.find("+1.2"), std::string::npos);
  KeepPages(pdf, "result_list");
}

// A saved programme opened in a LibreOffice without the program's font mapping (the desktop's,
// as "ファイルを開く" starts it) sets its digits in the faces the documents ask for, as the
// writers' fit rule counts them: lanes 10-12 of a 5000m's heats of 12 stay on one line with
// their bibs, in the new form (.docx) and the older one (.doc).
TEST_F(DocxConversionTest, SavedProgrammeKeepsTwoDigitLanesOnOneLineInAnyLibreOffice) {
  if (std::getenv("FONTCONFIG_FILE")) GTEST_SKIP() << "needs the system's own fontconfig";
  OutEvent e;
  e.name = "5000m";
  e.time_display = 1;
  e.heats0 = 2;
  e.lanes0 = 12;
  e.heats2 = 1;
  e.lanes2 = 12;
  const int32_t ev = AddEvent(e);
  for (int h = 1; h <= 2; ++h) {
    for (int l = 1; l <= 12; ++l) {
      AddEntry(ev, 0, {h, l, h * 100 + l, "山田 太郎", "やまだ たろう", "2", "東高", "ひがしこう",
                       "東京", ""});
    }
  }
  struct Case {
    const char* form;
    fs::path file;
  };
  const Case cases[] = {{"docx", dir_.path() / "プログラム.docx"},
                        {"doc", dir_.path() / "プログラム.doc"}};
  {
    Frm9460::Params p;
    p.pmintKbn = Frm9460::kProgram;
    p.pmlngEventID = ev;
    p.pmstrFileName = cases[0].file.string();
    ASSERT_TRUE(Frm9460::Writer(db_, p).Timer1_Timer().written);
  }
  {
    Frm6100::Params p;
    p.pmintKbn = Frm6100::kProgram;
    p.pmlngEventID = ev;
    p.pmlngRound = -1;
    p.pmstrFileName = cases[1].file.string();
    const Frm6100::RunOutcome out = Frm6100::Writer(db_, p).Timer1_Timer();
    ASSERT_TRUE(out.after_action_ok) << out.message;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    const fs::path pdf = PdfWithoutFontMapping(c.file, dir_.path() / c.form, dir_.path());
    // Each lane a whole word on its bib's line, just left of it (the bib may run into the
    // name, which stands close by in the .doc).
    const std::vector<Word> words = PdfWords(pdf, dir_.path());
    auto leadingDigits = [](const std::string& t) {
      return t.substr(0, t.find_first_not_of("0123456789"));
    };
    for (int h = 1; h <= 2; ++h) {
      for (int l = 1; l <= 12; ++l) {
        const std::string lane = std::to_string(l), bib = std::to_string(h * 100 + l);
        bool found = false;
        for (const Word& a : words) {
          for (const Word& b : words) {
            if (a.text == lane && leadingDigits(b.text) == bib && a.page == b.page &&
                std::abs(a.y - b.y) < 1 && b.x > a.x1 && b.x - a.x1 < 20) {
              found = true;
            }
          }
        }
        EXPECT_TRUE(found) << lane << " " << bib;
      }
    }
    EXPECT_EQ(PdfPages(pdf), 1);
    if (const char* shots = std::getenv("RYVALE_SCREENSHOTS")) {
      fs::copy_file(pdf, fs::path(shots) / (std::string("lanes_") + c.form + ".pdf"),
                    fs::copy_options::overwrite_existing);
      RunProgram({"pdftoppm", "-png", "-r", "80", pdf.string(),
                  (fs::path(shots) / (std::string("lanes_") + c.form)).string()},
                 std::chrono::seconds(60));
    }
  }
}

// A package LibreOffice cannot load (a table row never opened, as a relay heat without its
// first lane once gave) fails every time: the operator is not told to try again.
TEST_F(DocxConversionTest, AnUnreadablePackageIsNotToldToBeTriedAgain) {
  OutEvent e;
  const int32_t ev = AddEvent(e);
  AddEntry(ev, 0, {1, 1, 101, "山田 太郎", "", "", "東高", "", "", ""});
  Frm9460::Params p;
  p.pmintKbn = Frm9460::kProgram;
  p.pmlngEventID = ev;
  p.pmstrFileName = (dir_.path() / "good.docx").string();
  ASSERT_TRUE(Frm9460::Writer(db_, p).Timer1_Timer().written);
  std::vector<Mod6001::ZipEntry> parts;
  for (const char* name : {"[Content_Types].xml", "_rels/.rels", "word/_rels/document.xml.rels",
                           "word/styles.xml"}) {
    parts.emplace_back(name, ZipPart(p.pmstrFileName, name));
  }
  std::string document = ZipPart(p.pmstrFileName, "word/document.xml");
  const size_t row = document.find("<w:tr>");
  ASSERT_NE(row, std::string::npos);
  document.erase(row, 6);
  parts.emplace_back("word/document.xml", document);
  const fs::path bad = dir_.path() / "bad.docx";
  Mod6001::ZipEntries(bad, parts);
  fs::path pdf;
  const office::ActionResult r = office::ConvertToPdf(bad, dir_.path(), &pdf);
  ASSERT_FALSE(r.ok);
  EXPECT_EQ(r.message.rfind("PDFに変換できませんでした。", 0), 0u) << r.message;
  EXPECT_EQ(r.message.find("もう一度"), std::string::npos) << r.message;
}

// A meet whose printed documents hold every kind of number that needs its column's width.
class PrintedDocumentTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    OutEvent sprint;
    sprint.heats0 = 3;
    sprint.wind = true;
    sprint.heats2 = 1;
    sprint.lanes2 = 8;
    sprint.time0 = "10:00";
    sprint.time2 = "15:30";
    sprint_ = AddEvent(sprint);
    for (int h = 1; h <= 3; ++h) {
      for (int l = 1; l <= 8; ++l) {
        AddEntry(sprint_, 0,
                 {h, l, 1000 + h * 100 + l, "山田 太郎", "やまだ たろう", "2", "東高", "ひがしこう",
                  "東京", ""});
      }
    }
    db_.Execute(
        "INSERT INTO [マスタ_大会記録ヘッダ] ([マスタ名称], [表示順], [計測単位]) VALUES "
        "('大会記録', 1, 0)");
    db_.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録], [樹立日],"
        " [競技者名], [所属], [都道府県]) VALUES (?, '一般男子', '100m', 1034, '2018/09/01',"
        " '鈴木 一郎', '西高', '東京')",
        db_.LastInsertId());

    OutEvent distance;
    distance.name = "5000m";
    distance.lanes0 = 30;
    distance.time_display = 1;
    distance_ = AddEvent(distance);
    for (int l = 1; l <= 30; ++l) {
      AddEntry(distance_, 0,
               {1, l, 2100 + l, "佐藤 次郎", "さとう じろう", "3", "北高", "きたこう", "東京", ""});
    }

    OutEvent relay;
    relay.kind = 1;
    relay.name = "4x100mR";
    relay.heats0 = 2;
    relay_ = AddEvent(relay);
    for (int h = 1; h <= 2; ++h) {
      for (int l = 1; l <= 8; ++l) {
        const int team = 4000 + h * 100 + l * 10;
        db_.Execute(
            "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名],"
            " [都道府県], [ナンバー1], [競技者名1], [ナンバー2], [競技者名2], [ナンバー3],"
            " [競技者名3], [ナンバー4], [競技者名4]) VALUES (?, 0, ?, ?, '東高', '東京', ?,"
            " '走者 一', ?, '走者 二', ?, '走者 三', ?, '走者 四')",
            relay_, h, l, team + 1, team + 2, team + 3, team + 4);
      }
    }

    OutEvent mile;
    mile.name = "1500m";
    mile.lanes0 = 16;
    mile.time_display = 1;
    mile_ = AddEvent(mile);
    for (int l = 1; l <= 16; ++l)
      AddResult(mile_, 0, 1, l, l, 40000 + l * 37, "", "", "高橋 三郎", "南高");

    OutEvent jump;
    jump.kind = 2;
    jump.name = "走幅跳";
    jump.heats0 = jump.lanes0 = 0;
    jump.wind = true;
    jump_ = AddEvent(jump);
    for (int o = 1; o <= 16; ++o) {
      db_.Execute(
          "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [所属],"
          " [記録], [風]) VALUES (?, ?, ?, '伊藤 四郎', '東高', ?, ?)",
          jump_, o, 3100 + o, 720 - o * 2, o % 2 ? -3 - o : o);
    }
  }

  // The document written, converted to PDF, and the PDF's lines and pages.
  struct Printed {
    std::string body;
    std::vector<std::string> lines;
    int pages = 0;
  };
  Printed Print(Frm9460::Params p, const std::string& name) {
    Printed out;
    p.pmstrFileName = (dir_.path() / (name + ".docx")).string();
    {
      Frm9460::Writer w(db_, p);
      EXPECT_TRUE(w.MakeXML_document(out.body));
    }
    EXPECT_TRUE(Frm9460::Writer(db_, p).Timer1_Timer().written);
    fs::path pdf;
    office::ActionResult r = office::ConvertToPdf(p.pmstrFileName, dir_.path(), &pdf);
    EXPECT_TRUE(r.ok) << r.message;
    if (!r.ok) return out;
    out.lines = PdfLines(pdf, dir_.path());
    out.pages = PdfPages(pdf);
    if (const char* shots = std::getenv("RYVALE_SCREENSHOTS")) {
      fs::copy_file(p.pmstrFileName, fs::path(shots) / (name + ".docx"),
                    fs::copy_options::overwrite_existing);
      RunProgram({"pdftoppm", "-png", "-r", "80", pdf.string(), (fs::path(shots) / name).string()},
                 std::chrono::seconds(60));
    }
    return out;
  }
  // The pages the writer's page model asked for.
  static int PlannedPages(const std::string& body) {
    return 1 + Count(body, "<w:br w:type=\"page\"/>");
  }
  static std::string Pair(int a, int b) { return std::to_string(a) + " " + std::to_string(b); }
  // Whether some line holds the text as whole words.
  static bool OnOneLine(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines) {
      const std::string padded = " " + l + " ";
      if (padded.find(" " + text + " ") != std::string::npos) return true;
    }
    return false;
  }

  int32_t sprint_ = 0, distance_ = 0, relay_ = 0, mile_ = 0, jump_ = 0;
};

TEST_F(PrintedDocumentTest, ProgrammeKeepsEveryNumberOnOneLineAndThePlannedPages) {
  Frm9460::Params p;
  p.pmintKbn = Frm9460::kProgram;
  p.pmblnPrtGR = true;
  p.pmblnDspTime = true;
  p.pmblnField = true;
  p.pmbytRubyName = 1;
  const Printed doc = Print(p, "programme");
  // Lane (or trial order) and bib read as two whole numbers side by side.
  std::vector<std::string> wanted = {"2018/09/01"};
  for (int h = 1; h <= 3; ++h) {
    for (int l = 1; l <= 8; ++l) wanted.push_back(Pair(l, 1000 + h * 100 + l));
  }
  for (int l = 1; l <= 30; ++l) wanted.push_back(Pair(l, 2100 + l));
  for (int h = 1; h <= 2; ++h) {
    for (int l = 1; l <= 8; ++l) {
      for (int r = 1; r <= 4; ++r) wanted.push_back(std::to_string(4000 + h * 100 + l * 10 + r));
    }
  }
  for (int o = 1; o <= 16; ++o) wanted.push_back(Pair(o, 3100 + o));
  for (const std::string& w : wanted) EXPECT_TRUE(OnOneLine(doc.lines, w)) << w;
  EXPECT_EQ(doc.pages, PlannedPages(doc.body));
}

TEST_F(PrintedDocumentTest, ResultsKeepPlacesAndWindsOnOneLineAndThePlannedPages) {
  Frm9460::Params p;
  p.pmintKbn = Frm9460::kResult;
  p.pmstrTitle = "競技結果";
  p.pmblnSogo = true;
  const Printed doc = Print(p, "results");
  for (int place = 1; place <= 16; ++place) {
    char row[32];  // place, lane, bib
    std::snprintf(row, sizeof row, "%d [%2d] %d", place, place, 100 + place);
    EXPECT_TRUE(OnOneLine(doc.lines, row)) << row;
  }
  for (int o = 1; o <= 16; ++o) {
    const int wind = o % 2 ? -3 - o : o;
    char mark[32];
    std::snprintf(mark, sizeof mark, "%dm%02d %c%d.%d", (720 - o * 2) / 100, (720 - o * 2) % 100,
                  wind < 0 ? '-' : '+', std::abs(wind) / 10, std::abs(wind) % 10);
    EXPECT_TRUE(OnOneLine(doc.lines, mark)) << mark;
  }
  EXPECT_EQ(doc.pages, PlannedPages(doc.body));
}

TEST_F(PrintedDocumentTest, HeatBuildingMaterialHeadingStaysOnOneLine) {
  for (int h = 1; h <= 3; ++h) {
    for (int l = 1; l <= 8; ++l) {
      db_.Execute(
          "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
          " [着順], [記録]) VALUES (?, 0, ?, ?, ?, ?, ?)",
          sprint_, h, l, l, l, 1050 + h * 3 + l * 7);
    }
  }
  Frm9460::Params p;
  p.pmintKbn = Frm9460::kShiryo;
  p.pmlngEventID = sprint_;
  p.pmlngRound = 0;
  p.pmstrTitle = "番組編成資料";
  const Printed doc = Print(p, "material");
  bool heading = false;
  for (const std::string& l : doc.lines) heading |= l.find("番組編成資料") != std::string::npos;
  EXPECT_TRUE(heading);
  EXPECT_EQ(doc.pages, PlannedPages(doc.body));
}

}  // namespace
}  // namespace ryvale::test
