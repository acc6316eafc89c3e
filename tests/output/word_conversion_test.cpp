// The .doc writers' work files through the tools a reader of the documents uses: the converter's
// parts pass xmllint, LibreOffice makes a PDF, and on paper the document is the one the page model
// planned: two columns side by side, column breaks honoured, long names narrowed not cut, every
// number on one line, pages numbered from the first number asked. Slow (a conversion each), so
// kept to a few documents. RYVALE_SCREENSHOTS=folder keeps the pages as PNG.

#include <gtest/gtest.h>
#include <zip.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "core/cp932.h"
#include "core/office_probes.h"
#include "core/width_kana.h"
#include "office/docx_package.h"
#include "office/office_service.h"
#include "office/word_html.h"
#include "office/word_html_converter.h"
#include "output/output_fixture.h"
#include "output/read_back.h"
#include "output/word_affiliation.h"
#include "output/word_programme.h"
#include "ranking/ranking_wiring.h"
#include "support/build_paths.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

class WordConversionTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    InstallRankingHooks();
    OutEvent sprint;
    sprint.heats0 = 3;
    sprint.wind = true;
    sprint.heats2 = 1;
    sprint.lanes2 = 8;
    sprint_ = AddEvent(sprint);
    for (int h = 1; h <= 3; ++h) {
      for (int l = 1; l <= 8; ++l) {
        AddEntry(sprint_, 0,
                 {h, l, 1000 + h * 100 + l, l == 3 ? "長谷川原 健太郎左衛門" : "山田 太郎",
                  "やまだ たろう", "2", l == 5 ? "東京都立大学附属高等学校" : "東高", "ひがしこう",
                  "東京", ""});
      }
    }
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
            " [競技者名3], [ナンバー4], [競技者名4], [走順1], [走順2], [走順3], [走順4])"
            " VALUES (?, 0, ?, ?, '東高', '東京', ?, '走者 一', ?, '走者 二', ?, '走者 三', ?,"
            " '走者 四', 1, 2, 3, 4)",
            relay_, h, l, team + 1, team + 2, team + 3, team + 4);
      }
    }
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

  struct Printed {
    std::string body;
    std::vector<std::string> lines;
    std::vector<Word> words;
    int pages = 0;
  };

  // The work file of a run, its parts through xmllint and the strict checks, the package through
  // LibreOffice; the PDF's lines, words and pages.
  Printed Print(const Frm6100::Params& p, const std::string& name) {
    Printed out;
    {
      Frm6100::Writer w(db_, p);
      EXPECT_TRUE(w.WriteBody(out.body));
    }
    const std::string work =
        Mod6001::ReadFileBytes(Mod6000::HeadTemplatePath()) + cp932::Encode(out.body);
    std::vector<Mod6001::ZipEntry> parts;
    std::string why;
    EXPECT_TRUE(office::WordHtmlToDocxParts(work, p.pmstrTitle, p.pmblnPage ? p.pmintPageStart : -1,
                                            &parts, &why))
        << why;
    for (const auto& [part, xml] : parts) {
      const fs::path file = dir_.path() / "part.xml";
      Mod6001::WriteFileBytes(file, xml);
      ProgramRun run = RunProgram({"xmllint", "--noout", file.string()}, std::chrono::seconds(30));
      EXPECT_TRUE(run.started) << "xmllint is missing (scripts/install-deps installs it)";
      EXPECT_EQ(run.exit_code, 0) << part << ": " << run.error_output;
      EXPECT_EQ(OoxmlProblem(xml), "") << part;
    }
    const fs::path docx = dir_.path() / (name + ".docx");
    Mod6001::ZipEntries(docx, parts);
    fs::path pdf;
    const office::ActionResult r = office::ConvertToPdf(docx, dir_.path(), &pdf);
    EXPECT_TRUE(r.ok) << r.message;
    if (!r.ok) return out;
    out.lines = PdfLines(pdf, dir_.path());
    out.words = PdfWords(pdf, dir_.path());
    out.pages = PdfPages(pdf);
    if (const char* shots = std::getenv("RYVALE_SCREENSHOTS")) {
      Mod6001::WriteFileBytes(fs::path(shots) / (name + ".htm"), work);
      fs::copy_file(docx, fs::path(shots) / (name + ".docx"), fs::copy_options::overwrite_existing);
      RunProgram({"pdftoppm", "-png", "-r", "80", pdf.string(), (fs::path(shots) / name).string()},
                 std::chrono::seconds(60));
    }
    return out;
  }

  static int PlannedPages(const std::string& body) { return 1 + Count(body, Frm6100::kPageBreak); }

  // The first word that ends with text.
  static const Word* Find(const std::vector<Word>& words, const std::string& text) {
    for (const Word& w : words) {
      if (w.text.size() >= text.size() &&
          w.text.compare(w.text.size() - text.size(), text.size(), text) == 0) {
        return &w;
      }
    }
    return nullptr;
  }

  // Whether the page's lowest word (the footer) is the number.
  static bool PageNumbered(const std::vector<Word>& words, int page, const std::string& number) {
    const Word* lowest = nullptr;
    for (const Word& w : words) {
      if (w.page == page && (!lowest || w.y > lowest->y)) lowest = &w;
    }
    return lowest && lowest->text == number && lowest->y > 800;
  }

  static bool OnOneLine(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines) {
      if ((" " + l + " ").find(" " + text + " ") != std::string::npos) return true;
    }
    return false;
  }

  // Results of the sprint's round 0 (three divisions, heat 3 without a wind row) and of the
  // relay's round 0.
  void AddResults() {
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [集計部門] = CASE [レーン] % 3 WHEN 0 THEN '一般'"
        " WHEN 1 THEN '高校' ELSE '中学' END WHERE [種目ID] = ?",
        sprint_);
    for (int h = 1; h <= 3; ++h) {
      for (int l = 1; l <= 8; ++l) {
        db_.Execute(
            "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
            " [着順], [記録], [備考]) VALUES (?, 0, ?, ?, ?, ?, ?, ?)",
            sprint_, h, l, l, l, 1040 + h * 7 + l * 3, l == 2 ? "大会新" : "");
      }
      if (h < 3) {
        db_.Execute(
            "INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組], [風]) VALUES (?, 0, ?, "
            "?)",
            sprint_, h, h == 1 ? 12 : -5);
      }
    }
    for (int h = 1; h <= 2; ++h) {
      for (int l = 1; l <= 8; ++l) {
        db_.Execute(
            "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
            " [着順], [記録]) VALUES (?, 0, ?, ?, ?, ?, ?)",
            relay_, h, l, l, l, 4000 + h * 11 + l * 13);
      }
    }
  }

  int32_t sprint_ = 0, distance_ = 0, relay_ = 0, jump_ = 0;
};

// What decided the converter: LibreOffice's own HTML import of a two-column work file loses the
// column break, the narrowing of a text too wide for its cell and each section's page set-up.
// Should a LibreOffice keep all three one day, this test says so, and the work file could go to
// it as it is. The same file through the converter keeps them.
TEST_F(WordConversionTest, LibreOfficeImportsTheWorkFileWithoutItsLayout) {
  const std::string body =
      "<body lang=JA>\r\n<div class=Detail1New>\r\n<p class=MsoNormal>LEFTCOLUMN</p>\r\n"
      "<table border=0 cellspacing=0 cellpadding=0 style='width:60.0mm'>\r\n"
      "<tr><td nowrap style='width:60.0mm'><p class=clsName><span style='mso-font-width:50%'>"
      "NARROWTEXT</span></p></td></tr>\r\n<tr><td nowrap><p class=clsName>PLAINTEXTS</p></td>"
      "</tr>\r\n</table>\r\n<br clear=all style='mso-column-break-before:always'>\r\n"
      "<p class=MsoNormal>RIGHTCOLUMN</p>\r\n</div>\r\n"
      "<br clear=all style='page-break-before:auto;mso-break-type:section-break'>\r\n"
      "<div class=Header1New></div>\r\n</body>\r\n";
  const std::string work =
      Mod6001::ReadFileBytes(Mod6000::HeadTemplatePath()) + cp932::Encode(body);
  struct Layout {
    bool sideBySide, narrowed, margins;
  };
  auto layoutOf = [&](const fs::path& pdf) {
    const std::vector<Word> words = PdfWords(pdf, dir_.path());
    const Word *left = Find(words, "LEFTCOLUMN"), *right = Find(words, "RIGHTCOLUMN"),
               *narrow = Find(words, "NARROWTEXT"), *plain = Find(words, "PLAINTEXTS");
    EXPECT_TRUE(left && right && narrow && plain);
    if (!(left && right && narrow && plain)) return Layout{};
    return Layout{
        right->page == left->page && std::abs(right->y - left->y) < 2 && right->x > left->x + 100,
        narrow->x1 - narrow->x < 0.7 * (plain->x1 - plain->x),
        std::abs(left->x - 14.0 / 25.4 * 72) < 3};
  };
  // LibreOffice alone, with its Writer HTML import.
  const fs::path htm = dir_.path() / "direct.htm";
  Mod6001::WriteFileBytes(htm, work);
  const ProgramRun run = RunProgram(
      {"soffice", "-env:UserInstallation=file://" + (dir_.path() / "profile").string(),
       "--headless", "--norestore", "--infilter=HTML (StarWriter)", "--convert-to",
       "pdf:writer_pdf_Export", "--outdir", dir_.path().string(), htm.string()},
      std::chrono::seconds(180),
      {"FONTCONFIG_FILE=" + (fs::path(RYVALE_BUILD_DIR) / "ryvale-fonts.conf").string()});
  ASSERT_TRUE(run.started && run.exit_code == 0) << run.error_output;
  const Layout direct = layoutOf(dir_.path() / "direct.pdf");
  EXPECT_FALSE(direct.sideBySide) << "LibreOffice now keeps the column break";
  EXPECT_FALSE(direct.narrowed) << "LibreOffice now narrows by mso-font-width";
  EXPECT_FALSE(direct.margins) << "LibreOffice now keeps the section's page set-up";
  // Through the converter.
  std::vector<Mod6001::ZipEntry> parts;
  std::string why;
  ASSERT_TRUE(office::WordHtmlToDocxParts(work, "", -1, &parts, &why)) << why;
  const fs::path docx = dir_.path() / "converted.docx";
  Mod6001::ZipEntries(docx, parts);
  fs::path pdf;
  ASSERT_TRUE(office::ConvertToPdf(docx, dir_.path(), &pdf).ok);
  const Layout converted = layoutOf(pdf);
  EXPECT_TRUE(converted.sideBySide);
  EXPECT_TRUE(converted.narrowed);
  EXPECT_TRUE(converted.margins);
}

TEST_F(WordConversionTest, Programme) {
  Frm6100::Params p;
  p.pmintKbn = Frm6100::kProgram;
  p.pmlngRound = -1;
  p.pmblnBest8 = true;
  p.pmbytRubyName = 1;
  p.pmblnPage = true;
  p.pmintPageStart = 5;
  p.pmstrTitle = "プログラム";
  const Printed doc = Print(p, "doc_programme");
  EXPECT_EQ(doc.pages, PlannedPages(doc.body));
  // Heats 1 and 2 side by side, heat 3 under heat 1: the column breaks are honoured.
  const Word* h1 = Find(doc.words, "1101");
  const Word* h2 = Find(doc.words, "1201");
  const Word* h3 = Find(doc.words, "1301");
  ASSERT_TRUE(h1 && h2 && h3);
  EXPECT_EQ(h1->page, h2->page);
  EXPECT_NEAR(h1->y, h2->y, 1.0);
  EXPECT_GT(h2->x, h1->x + 200);
  EXPECT_NEAR(h3->x, h1->x, 1.0);
  EXPECT_GT(h3->y, h1->y);
  // The 30 lanes of one heat: 1 to 15 in the left column, 16 to 30 beside them.
  const Word* l15 = Find(doc.words, "2115");
  const Word* l16 = Find(doc.words, "2116");
  ASSERT_TRUE(l15 && l16);
  EXPECT_GT(l16->x, l15->x + 200);
  EXPECT_LT(l16->y, l15->y);
  // Long names and affiliations narrowed, never cut or wrapped.
  EXPECT_TRUE(OnOneLine(doc.lines, "長谷川原健太郎左衛門")) << "name";
  EXPECT_TRUE(OnOneLine(doc.lines, "(東京都立大学附属高等学校･東京"));
  // Pages numbered from 5, the first page included.
  for (int page = 1; page <= doc.pages; ++page) {
    EXPECT_TRUE(PageNumbered(doc.words, page, std::to_string(4 + page))) << page;
  }
}

// The start list with the prefecture column: a name mixing digits with kanji that fills its
// 19.5 mm cell ("選手10太郎") is narrowed enough to stay on one line.
TEST_F(WordConversionTest, StartListWithPrefectureKeepsAMixedNameOnOneLine) {
  db_.Execute(
      "UPDATE [マスタ_エントリー] SET [競技者名] = '選手10太郎' WHERE [種目ID] = ? AND [組] = 1"
      " AND [レーン] = 4",
      sprint_);
  Frm6100::Params p;
  p.pmintKbn = Frm6100::kStartList;
  p.pmlngEventID = sprint_;
  p.pmlngRound = 0;
  p.pmblnKenDisp = true;
  p.pmstrTitle = "スタートリスト";
  const Printed doc = Print(p, "doc_start_list_prefecture");
  int names = 0;
  for (const std::string& l : doc.lines) {
    if (l.find("選手") == std::string::npos) continue;
    ++names;
    EXPECT_NE(l.find("太郎"), std::string::npos) << l;
  }
  EXPECT_EQ(names, 1);
  EXPECT_EQ(doc.pages, PlannedPages(doc.body));
}

TEST_F(WordConversionTest, Results) {
  AddResults();
  Frm6100::Params p;
  p.pmintKbn = Frm6100::kResult;
  p.pmlngRound = -1;
  p.pmblnSogo = true;
  p.pmstrTitle = "競技結果";
  p.pmbytRubyTeam = 1;
  const Printed doc = Print(p, "doc_results");
  EXPECT_EQ(doc.pages, PlannedPages(doc.body));
}

TEST_F(WordConversionTest, RelayOrderAndHeatMaterial) {
  AddResults();
  Frm6100::Params p;
  p.pmintKbn = Frm6100::kOrder;
  p.pmlngEventID = relay_;
  p.pmlngRound = 0;
  p.pmstrTitle = "オーダー用紙";
  Printed doc = Print(p, "doc_order");
  EXPECT_EQ(doc.pages, PlannedPages(doc.body));
  p = {};
  p.pmintKbn = Frm6100::kShiryo;
  p.pmlngEventID = sprint_;
  p.pmlngRound = 0;
  p.pmstrTitle = "番組編成資料";
  doc = Print(p, "doc_material");
  EXPECT_EQ(doc.pages, 1);
}

TEST_F(WordConversionTest, ListsByAffiliation) {
  AddResults();
  for (int kind : {Frm6110::kResults, Frm6110::kEntries}) {
    std::string body;
    Frm6110::Params p;
    p.pmintKbn = kind;
    Frm6110::Writer w(db_, p);
    ASSERT_TRUE(kind == 0 ? w.OutResult({}, body) : w.OutEntry({}, body));
    const std::string work =
        Mod6001::ReadFileBytes(Mod6000::HeadTemplatePath()) + cp932::Encode(body);
    std::vector<Mod6001::ZipEntry> parts;
    std::string why;
    ASSERT_TRUE(office::WordHtmlToDocxParts(work, "所属別競技結果", -1, &parts, &why)) << why;
    for (const auto& [part, xml] : parts) {
      const fs::path file = dir_.path() / "part.xml";
      Mod6001::WriteFileBytes(file, xml);
      ProgramRun run = RunProgram({"xmllint", "--noout", file.string()}, std::chrono::seconds(30));
      EXPECT_EQ(run.exit_code, 0) << part << ": " << run.error_output;
      EXPECT_EQ(OoxmlProblem(xml), "") << part;
    }
    const std::string name = kind == 0 ? "doc_team_results" : "doc_team_entries";
    const fs::path docx = dir_.path() / (name + ".docx");
    Mod6001::ZipEntries(docx, parts);
    fs::path pdf;
    const office::ActionResult r = office::ConvertToPdf(docx, dir_.path(), &pdf);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(PdfPages(pdf), PlannedPages(body)) << name;
    KeepPages(pdf, name);
  }
}

// The lists by affiliation as the operator saves them: the Word 97 file read back by LibreOffice
// keeps every table row as a table row (bib and name side by side, also in the tables that start
// in a right-hand column and in one long table), and every affiliation begins a page of its own
// under its whole page head.
TEST_F(WordConversionTest, ListsByAffiliationSavedAsDoc) {
  AddResults();
  for (const auto& [name, value] :
       {std::pair{"競技会名", "県選手権"}, {"期日1", "2025/05/03"}, {"競技場名", "県営競技場"}}) {
    db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", name,
                value);
  }
  // 80 field rows of one affiliation: two columns and more; 45 rows of another: one long table.
  OutEvent shot;
  shot.kind = 2;
  shot.name = "砲丸投";
  shot.heats0 = shot.lanes0 = 0;
  const int32_t shotEvent = AddEvent(shot);
  for (int o = 1; o <= 125; ++o) {
    db_.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [所属],"
        " [記録]) VALUES (?, ?, ?, '投擲 花子', ?, ?)",
        shotEvent, o <= 80 ? o : o - 80, 5000 + o, o <= 80 ? "投擲クラブ" : "四五高", 1500 - o);
  }
  const std::vector<std::string> resultHeads = {"東京都立大学附属高等学校", "東高", "四五高",
                                                "投擲クラブ"};
  std::vector<std::string> heads = resultHeads;
  heads.push_back("北高");
  for (int kind : {Frm6110::kResults, Frm6110::kEntries}) {
    const std::string name = kind == 0 ? "saved_team_results" : "saved_team_entries";
    std::string body;
    {
      Frm6110::Params p;
      p.pmintKbn = kind;
      Frm6110::Writer w(db_, p);
      ASSERT_TRUE(kind == 0 ? w.OutResult({}, body) : w.OutEntry({}, body));
    }
    Frm6110::Params p;
    p.pmintKbn = kind;
    p.pmstrFileName = (dir_.path() / (name + ".doc")).string();
    const Frm6110::RunOutcome out = Frm6110::Writer(db_, p).Timer1_Timer();
    ASSERT_TRUE(out.after_action_ok) << out.message;
    // Read back: the rows are table rows.
    const fs::path back = ReadBackAsDocx(p.pmstrFileName, dir_.path() / "back", dir_.path());
    EXPECT_EQ(DocxTableRows(ZipPart(back, "word/document.xml")), Count(body, "<tr>")) << name;
    fs::path pdf;
    ASSERT_TRUE(office::ConvertToPdf(p.pmstrFileName, dir_.path(), &pdf).ok);
    const std::vector<Word> words = PdfWords(pdf, dir_.path());
    EXPECT_EQ(PdfPages(pdf), PlannedPages(body)) << name;
    KeepPages(pdf, name);
    // Every field row is one line: its name level with its bib (entries) or its rank (results),
    // always the same distance apart, as the columns of a table place them.
    std::optional<double> offset;
    int rows = 0;
    for (int o = 1; o <= 125; ++o) {
      const std::string key = kind == 0 ? "(" + std::to_string(o) + ")" : std::to_string(5000 + o);
      bool found = false;
      for (const Word& k : words) {
        if (found || k.text.rfind(key, 0) != 0) continue;
        for (const Word& w : words) {
          if (w.page == k.page && w.text == "花子" && std::abs(w.y - k.y) < 2 &&
              std::abs(w.x - k.x) < 150 && (!offset || std::abs(w.x - k.x - *offset) < 2)) {
            if (!offset) offset = w.x - k.x;
            found = true;
            break;
          }
        }
      }
      rows += found;
    }
    EXPECT_EQ(rows, 125) << name;
    // Each affiliation's head opens a page: its title is the page's first word, at the left
    // margin, with the three lines of the head under it.
    for (const std::string& team : kind == 0 ? resultHeads : heads) {
      const std::string wide = widthkana::ToWide(team);
      const Word* title = nullptr;
      for (const Word& w : words) {
        if (w.text == wide) {
          title = &w;
          break;
        }
      }
      ASSERT_TRUE(title) << name << " " << team;
      double top = 1e9;
      for (const Word& w : words) {
        if (w.page == title->page) top = std::min(top, w.y);
      }
      EXPECT_NEAR(title->y, top, 1.0) << name << " " << team;
      EXPECT_NEAR(title->x, 14.0 / 25.4 * 72, 3.0) << name << " " << team;
      int headLines = 0;
      for (const Word& w : words) {
        if (w.page == title->page && w.y > title->y && w.y < title->y + 80 &&
            std::abs(w.x - title->x) < 3 &&
            (w.text.rfind("競技会名", 0) == 0 || w.text.rfind("期", 0) == 0 ||
             w.text.rfind("競技場名", 0) == 0)) {
          ++headLines;
        }
      }
      EXPECT_EQ(headLines, 3) << name << " " << team;
    }
  }
}

// A relay round whose heat lacks the slot row of a band's first lane (and one whose band lacks its
// last): the start list is still made, saved as .doc, and every lane stands in its own column
// under the heat's caption.
TEST_F(WordConversionTest, RelayStartListWithoutTheSlotRowOfALane) {
  db_.Execute("DELETE FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [組] = 2 AND [レーン] = 1",
              relay_);
  db_.Execute("DELETE FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [組] = 1 AND [レーン] = 4",
              relay_);
  Frm6100::Params p;
  p.pmintKbn = Frm6100::kProgram;
  p.pmlngEventID = relay_;
  p.pmlngRound = 0;
  p.pmstrTitle = "プログラム";
  p.pmstrFileName = (dir_.path() / "relay.doc").string();
  const Frm6100::RunOutcome out = Frm6100::Writer(db_, p).Timer1_Timer();
  ASSERT_TRUE(out.after_action_ok) << out.message;
  fs::path pdf;
  ASSERT_TRUE(office::ConvertToPdf(p.pmstrFileName, dir_.path(), &pdf).ok);
  KeepPages(pdf, "saved_relay_start_list");
  const std::vector<Word> words = PdfWords(pdf, dir_.path());
  // The word that holds a bib (the bracket and the name may run into it).
  auto bib = [&](int number) -> const Word* {
    for (const Word& w : words) {
      if (w.text.find(std::to_string(number)) != std::string::npos) return &w;
    }
    return nullptr;
  };
  // The first runner's bib of each lane: heat 2's lanes in the columns of heat 1's.
  for (int lane : {2, 3, 5, 8}) {
    const Word* one = bib(4000 + 100 + lane * 10 + 1);
    const Word* two = bib(4000 + 200 + lane * 10 + 1);
    ASSERT_TRUE(one && two) << lane;
    EXPECT_NEAR(one->x, two->x, 1.0) << lane;
    EXPECT_GT(two->y, one->y) << lane;
  }
  EXPECT_EQ(bib(4141), nullptr);
  EXPECT_EQ(bib(4211), nullptr);
  // Lane 5 of heat 1 stands under lane 1, and heat 2's lane 2 beside the empty column of lane 1.
  const Word* l1 = bib(4111);
  const Word* l5 = bib(4151);
  const Word* l2 = bib(4121);
  ASSERT_TRUE(l1 && l5 && l2);
  EXPECT_NEAR(l1->x, l5->x, 1.0);
  EXPECT_GT(l2->x, l1->x + 100);
  // Both heats under their captions.
  int captions = 0;
  for (const Word& w : words) captions += w.text.find("組】") != std::string::npos;
  EXPECT_EQ(captions, 2);
}

// A relay team stands whole in its lane's column at every lane count from 1 to 12, in the saved
// programme and start list alike: the lane number, the team and its four runners one above the
// other, lanes 1 to 4 side by side, lanes 5 to 8 and 9 to 12 under them in the same columns,
// whatever the last band holds.
TEST_F(WordConversionTest, EveryRelayTeamStandsWholeInItsLanesColumn) {
  std::vector<int32_t> events;
  // Team T(100 x lanes + lane); its runner k has the bib 10 x that + k.
  const auto team_of = [](int lanes, int lane) { return 100 * lanes + lane; };
  for (int lanes = 1; lanes <= 12; ++lanes) {
    OutEvent e;
    e.kind = 1;
    e.name = "4x100mR";
    e.division = "男子" + std::to_string(lanes);
    e.lanes0 = lanes;
    const int32_t ev = AddEvent(e);
    events.push_back(ev);
    for (int l = 1; l <= lanes; ++l) {
      const int team = team_of(lanes, l);
      db_.Execute(
          "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名],"
          " [都道府県], [ナンバー1], [競技者名1], [ナンバー2], [競技者名2], [ナンバー3],"
          " [競技者名3], [ナンバー4], [競技者名4]) VALUES (?, 0, 1, ?, ?, '東京', ?,"
          " '走者 一', ?, '走者 二', ?, '走者 三', ?, '走者 四')",
          ev, l, "T" + std::to_string(team), 10 * team + 1, 10 * team + 2, 10 * team + 3,
          10 * team + 4);
    }
  }
  events.push_back(0);
  for (const int kind : {Frm6100::kProgram, Frm6100::kStartList}) {
    SCOPED_TRACE(kind == Frm6100::kProgram ? "programme" : "start list");
    SelectedEvents = events;
    Frm6100::Params p;
    p.pmintKbn = kind;
    p.pmlngRound = kind == Frm6100::kProgram ? -1 : 0;
    p.pmstrTitle = kind == Frm6100::kProgram ? "プログラム" : "スタートリスト";
    p.pmstrFileName = (dir_.path() / ("relay_lanes_" + std::to_string(kind) + ".doc")).string();
    const Frm6100::RunOutcome out = Frm6100::Writer(db_, p).Timer1_Timer();
    ASSERT_TRUE(out.after_action_ok) << out.message;
    fs::path pdf;
    ASSERT_TRUE(office::ConvertToPdf(p.pmstrFileName, dir_.path(), &pdf).ok);
    KeepPages(pdf, "saved_relay_lanes_" + std::to_string(kind));
    const std::vector<Word> words = PdfWords(pdf, dir_.path());
    // The team's word begins with its name; a bib is a run of digits in its word (the bracket
    // and the name may run into it).
    const auto team_word = [&](int team) -> const Word* {
      const std::string t = "T" + std::to_string(team);
      for (const Word& w : words) {
        if (w.text.rfind(t, 0) == 0 && (w.text.size() == t.size() || !std::isdigit(
                                            static_cast<unsigned char>(w.text[t.size()])))) {
          return &w;
        }
      }
      return nullptr;
    };
    const auto bib_word = [&](int bib) -> const Word* {
      const std::string b = std::to_string(bib);
      const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
      for (const Word& w : words) {
        for (size_t at = w.text.find(b); at != std::string::npos; at = w.text.find(b, at + 1)) {
          const size_t end = at + b.size();
          if ((at == 0 || !digit(w.text[at - 1])) && (end == w.text.size() || !digit(w.text[end])))
            return &w;
        }
      }
      return nullptr;
    };
    // The columns of lanes 1 to 4: the twelve lanes' first band.
    double column[4];
    for (int c = 0; c < 4; ++c) {
      const Word* w = team_word(team_of(12, c + 1));
      ASSERT_TRUE(w) << c;
      column[c] = w->x;
    }
    for (int lanes = 1; lanes <= 12; ++lanes) {
      for (int l = 1; l <= lanes; ++l) {
        SCOPED_TRACE(std::to_string(lanes) + " lanes, lane " + std::to_string(l));
        const int team = team_of(lanes, l);
        const Word* name = team_word(team);
        ASSERT_TRUE(name);
        EXPECT_NEAR(name->x, column[(l - 1) % 4], 2.0);
        const Word* above = name;
        for (int k = 1; k <= 4; ++k) {
          const Word* bib = bib_word(10 * team + k);
          ASSERT_TRUE(bib) << k;
          EXPECT_EQ(bib->page, name->page) << k;
          // In the team's column (40 mm wide, 45 mm from the next), not a column away.
          EXPECT_GT(bib->x, name->x - 30) << k;
          EXPECT_LT(bib->x, name->x + 60) << k;
          EXPECT_GT(bib->y, above->y) << k;
          above = bib;
        }
        // Lanes 5 to 12 under the lane four before them.
        if (l > 4) {
          const Word* up = team_word(team - 4);
          ASSERT_TRUE(up);
          if (up->page == name->page) {
            EXPECT_GT(name->y, above->y - 200);
            EXPECT_GT(name->y, up->y + 60);
          }
        }
      }
    }
  }
}

// A name with a character the IPA faces lack (𠮷, outside Shift-JIS too) prints in a face that
// holds it, in both forms, instead of as the missing-glyph box of whatever face came first.
TEST_F(WordConversionTest, ANameOutsideTheIpaFacesPrintsInAFaceThatHoldsIt) {
  db_.Execute("UPDATE [マスタ_エントリー] SET [競技者名] = '𠮷田 太郎' WHERE [種目ID] = ?"
              " AND [組] = 1 AND [レーン] = 1",
              sprint_);
  std::vector<fs::path> pdfs;
  {
    Frm9460::Params p;
    p.pmintKbn = Frm9460::kProgram;
    p.pmlngEventID = sprint_;
    p.pmlngRound = 0;
    p.pmstrFileName = (dir_.path() / "name.docx").string();
    ASSERT_TRUE(Frm9460::Writer(db_, p).Timer1_Timer().written);
    fs::path pdf;
    ASSERT_TRUE(office::ConvertToPdf(p.pmstrFileName, dir_.path(), &pdf).ok);
    pdfs.push_back(pdf);
  }
  {
    Frm6100::Params p;
    p.pmintKbn = Frm6100::kProgram;
    p.pmlngEventID = sprint_;
    p.pmlngRound = 0;
    p.pmstrFileName = (dir_.path() / "name_saved.doc").string();
    const Frm6100::RunOutcome out = Frm6100::Writer(db_, p).Timer1_Timer();
    ASSERT_TRUE(out.after_action_ok) << out.message;
    fs::path pdf;
    ASSERT_TRUE(office::ConvertToPdf(p.pmstrFileName, dir_.path(), &pdf).ok);
    pdfs.push_back(pdf);
  }
  for (const fs::path& pdf : pdfs) {
    KeepPages(pdf, pdf.stem().string() + "_font");
    const ProgramRun fonts = RunProgram({"pdffonts", pdf.string()}, std::chrono::seconds(30));
    ASSERT_TRUE(fonts.started && fonts.exit_code == 0) << "pdffonts is missing (poppler-utils)";
    EXPECT_NE(fonts.output.find("IPAmjMincho"), std::string::npos) << pdf << "\n" << fonts.output;
    // A distributed name stands as one word per character.
    std::string text;
    for (const Word& w : PdfWords(pdf, dir_.path())) text += w.text;
    EXPECT_NE(text.find("𠮷田"), std::string::npos) << pdf;
  }
}

// The saved .doc pages as planned and printed: an event whose last heat stands alone in its left
// column (the sprint's three heats) is followed on the same page by what comes next.
TEST_F(WordConversionTest, SavedDocPagesAsPlanned) {
  AddResults();
  OutEvent two;
  two.name = "200m";
  two.heats0 = 1;
  const int32_t m200 = AddEvent(two);
  for (int l = 1; l <= 8; ++l) {
    AddEntry(
        m200, 0,
        {1, l, 3000 + l, "鈴木 三郎", "すずき さぶろう", "2", "南高", "みなみこう", "東京", ""});
    db_.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
        " [着順], [記録]) VALUES (?, 0, 1, ?, ?, ?, ?)",
        m200, l, l, l, 2200 + l * 5);
  }
  struct Case {
    const char* name;
    int kind;
    std::vector<int32_t> events;
  } cases[] = {
      {"saved_results_sprints", Frm6100::kResult, {sprint_, m200, 0}},
      {"saved_results_meet", Frm6100::kResult, {sprint_, distance_, relay_, jump_, m200, 0}},
      {"saved_programme_meet", Frm6100::kProgram, {sprint_, distance_, relay_, jump_, m200, 0}},
  };
  for (const Case& c : cases) {
    SelectedEvents = c.events;
    Frm6100::Params p;
    p.pmintKbn = c.kind;
    p.pmlngRound = -1;
    p.pmstrTitle = "競技結果";
    p.pmbytRubyTeam = 1;
    std::string body;
    {
      Frm6100::Writer w(db_, p);
      ASSERT_TRUE(w.WriteBody(body));
    }
    const Printed printed = Print(p, std::string(c.name) + "_printed");
    p.pmstrFileName = (dir_.path() / (std::string(c.name) + ".doc")).string();
    const Frm6100::RunOutcome out = Frm6100::Writer(db_, p).Timer1_Timer();
    ASSERT_TRUE(out.after_action_ok) << out.message;
    fs::path pdf;
    ASSERT_TRUE(office::ConvertToPdf(p.pmstrFileName, dir_.path(), &pdf).ok);
    KeepPages(pdf, c.name);
    EXPECT_EQ(printed.pages, PlannedPages(body)) << c.name;
    EXPECT_EQ(PdfPages(pdf), PlannedPages(body)) << c.name;
  }
}

// A long field list under nine small ones, planned to fill the page to its foot: printed and
// saved, it stands on that page as planned, 1-28 in the left column and 29-56 in the right.
TEST_F(WordConversionTest, ALongFieldListUnderSmallOnesFillsThePageAsPlanned) {
  std::vector<int32_t> events;
  for (int i = 0; i < 10; ++i) {
    OutEvent field;
    field.kind = 2;
    field.name = i < 9 ? "跳" + std::to_string(i) : "砲丸投";
    field.heats0 = field.lanes0 = 0;
    events.push_back(AddEvent(field));
    for (int o = 1; o <= (i == 0 ? 3 : i < 9 ? 2 : 56); ++o) {
      db_.Execute(
          "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [所属])"
          " VALUES (?, ?, ?, '投擲 花子', '投擲クラブ')",
          events.back(), o, i < 9 ? 6000 + i * 10 + o : 5000 + o);
    }
  }
  SelectedEvents = events;
  SelectedEvents.push_back(0);
  Frm6100::Params p;
  p.pmintKbn = Frm6100::kProgram;
  p.pmlngRound = -1;
  p.pmstrTitle = "プログラム";
  std::string body;
  {
    Frm6100::Writer w(db_, p);
    ASSERT_TRUE(w.WriteBody(body));
  }
  ASSERT_EQ(PlannedPages(body), 1);
  const Printed printed = Print(p, "programme_long_field_printed");
  p.pmstrFileName = (dir_.path() / "programme_long_field.doc").string();
  const Frm6100::RunOutcome out = Frm6100::Writer(db_, p).Timer1_Timer();
  ASSERT_TRUE(out.after_action_ok) << out.message;
  fs::path pdf;
  ASSERT_TRUE(office::ConvertToPdf(p.pmstrFileName, dir_.path(), &pdf).ok);
  KeepPages(pdf, "programme_long_field");
  for (const auto& [name, words, pages] :
       {std::tuple{"printed", printed.words, printed.pages},
        std::tuple{"saved", PdfWords(pdf, dir_.path()), PdfPages(pdf)}}) {
    EXPECT_EQ(pages, 1) << name;
    // The word that holds a bib (the order number and the name may run into it).
    auto bib = [&words](int number) -> const Word* {
      for (const Word& w : words) {
        if (w.text.find(std::to_string(number)) != std::string::npos) return &w;
      }
      return nullptr;
    };
    const Word* first = bib(5001);
    const Word* last = bib(5028);
    const Word* right = bib(5029);
    ASSERT_TRUE(first && last && right) << name;
    EXPECT_NEAR(last->x, first->x, 2) << name;
    EXPECT_GT(last->y, first->y) << name;
    EXPECT_EQ(right->page, first->page) << name;
    EXPECT_NEAR(right->y, first->y, 2) << name;
    EXPECT_GT(right->x, first->x + 100) << name;
  }
}

// On the saved programme's pages a lane, or a field event's trial order, stands apart from a
// four-digit bib that fills its cell: lane 1 with bib 2101 reads "1 2101", never "12101", and lane
// 10 with 2110 "10 2110", with a clear gap between them.
TEST_F(WordConversionTest, TheSavedProgrammeSetsEachLaneApartFromItsBib) {
  SelectedEvents = {distance_, jump_, 0};
  Frm6100::Params p;
  p.pmintKbn = Frm6100::kProgram;
  p.pmlngRound = -1;
  p.pmstrTitle = "プログラム";
  p.pmstrFileName = (dir_.path() / "programme_lanes.doc").string();
  const Frm6100::RunOutcome out = Frm6100::Writer(db_, p).Timer1_Timer();
  ASSERT_TRUE(out.after_action_ok) << out.message;
  fs::path pdf;
  ASSERT_TRUE(office::ConvertToPdf(p.pmstrFileName, dir_.path(), &pdf).ok);
  KeepPages(pdf, "saved_programme_lanes");
  const std::vector<Word> words = PdfWords(pdf, dir_.path());
  const double gap = 0.8 / 25.4 * 72;
  const struct {
    int lane, bib;
  } rows[] = {{1, 2101}, {9, 2109}, {10, 2110}, {30, 2130}, {1, 3101}, {10, 3110}, {16, 3116}};
  for (const auto& r : rows) {
    const std::string lane = std::to_string(r.lane), bib = std::to_string(r.bib);
    const Word* b = nullptr;
    for (const Word& w : words) {
      if (w.text == bib) b = &w;
    }
    ASSERT_TRUE(b) << bib << " does not stand alone";
    // The lane: the nearest word left of the bib on its line.
    const Word* l = nullptr;
    for (const Word& w : words) {
      if (w.page == b->page && std::abs(w.y - b->y) < 2 && w.x1 <= b->x + 0.5 &&
          (!l || w.x1 > l->x1)) {
        l = &w;
      }
    }
    ASSERT_TRUE(l) << bib;
    EXPECT_EQ(l->text, lane) << bib;
    EXPECT_GE(b->x - l->x1, gap) << lane << " " << bib;
  }
}

// On the saved results' pages a bib stands apart from what is beside it: a relay runner's grade
// never runs into the next runner's bib ("1 4112", never "14112"), nor a bib into the name after
// it, with a clear gap between them.
TEST_F(WordConversionTest, TheSavedResultsSetEachBibApartFromItsNeighbours) {
  AddResults();
  db_.Execute(
      "UPDATE [マスタ_Rエントリー] SET [学年1] = '1', [学年2] = '一', [学年3] = '3',"
      " [学年4] = '2' WHERE [種目ID] = ?",
      relay_);
  std::vector<Word> words;
  for (const int32_t event : {sprint_, relay_}) {
    Frm6100::Params p;
    p.pmintKbn = Frm6100::kResult;
    p.pmlngEventID = event;
    p.pmstrTitle = "競技結果";
    p.pmstrFileName = (dir_.path() / ("results_" + std::to_string(event) + ".doc")).string();
    const Frm6100::RunOutcome out = Frm6100::Writer(db_, p).Timer1_Timer();
    ASSERT_TRUE(out.after_action_ok) << out.message;
    fs::path pdf;
    ASSERT_TRUE(office::ConvertToPdf(p.pmstrFileName, dir_.path(), &pdf).ok);
    KeepPages(pdf, "saved_results_" + std::to_string(event));
    for (Word w : PdfWords(pdf, dir_.path())) {
      w.page += event * 100;  // the pages of each document apart
      words.push_back(w);
    }
  }
  const double gap = 0.8 / 25.4 * 72;
  // The nearest word on the bib's line, to its left or to its right.
  const auto beside = [&](const Word& b, bool left) -> const Word* {
    const Word* n = nullptr;
    for (const Word& w : words) {
      if (&w == &b || w.page != b.page || std::abs(w.y - b.y) >= 2) continue;
      if (left ? w.x1 <= b.x + 0.5 && (!n || w.x1 > n->x1)
               : w.x >= b.x1 - 0.5 && (!n || w.x < n->x)) {
        n = &w;
      }
    }
    return n;
  };
  const struct {
    int bib;
    bool left;  // the neighbour looked at: left of the bib, else right
    const char* neighbour;
  } cases[] = {
      {4112, true, "1"},      // relay: runner 1's grade, then runner 2's bib
      {4113, true, "一"},     // a full-width grade
      {4114, true, "3"},      {4282, true, "1"},     {4112, false, "走者"},
      {4284, false, "走者"},  {1101, false, "山田"}, {1308, false, "山田"},
  };
  for (const auto& c : cases) {
    const std::string bib = std::to_string(c.bib);
    // A relay bib stands alone; an individual's closes the word its bracketed lane opens.
    const Word* b = nullptr;
    for (const Word& w : words) {
      if (c.bib > 4000 ? w.text == bib
                       : w.text.size() > bib.size() &&
                             w.text.compare(w.text.size() - bib.size(), bib.size(), bib) == 0 &&
                             w.text[w.text.size() - bib.size() - 1] == ']') {
        b = &w;
      }
    }
    ASSERT_TRUE(b) << bib << " does not stand apart";
    const Word* n = beside(*b, c.left);
    ASSERT_TRUE(n) << bib;
    EXPECT_EQ(n->text, c.neighbour) << bib;
    EXPECT_GE(c.left ? b->x - n->x1 : n->x - b->x1, gap) << bib << " " << n->text;
  }
}

// The whole job with the real LibreOffice: a Word 97 document at the name asked for.
TEST_F(WordConversionTest, TheJobSavesAWord97Document) {
  AddResults();
  Frm6100::Params p;
  p.pmintKbn = Frm6100::kResult;
  p.pmlngEventID = sprint_;
  p.pmstrTitle = "競技結果";
  p.pmstrFileName = (dir_.path() / "結果.doc").string();
  const Frm6100::RunOutcome out = Frm6100::Writer(db_, p).Timer1_Timer();
  ASSERT_TRUE(out.after_action_ok) << out.message;
  const std::string bytes = Mod6001::ReadFileBytes(p.pmstrFileName);
  EXPECT_EQ(bytes.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  // LibreOffice reads it back with the results in it.
  fs::path pdf;
  ASSERT_TRUE(office::ConvertToPdf(p.pmstrFileName, dir_.path(), &pdf).ok);
  EXPECT_TRUE(OnOneLine(PdfLines(pdf, dir_.path()), "10.50"));
}

}  // namespace
}  // namespace ryvale::test
