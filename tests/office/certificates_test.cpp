// Certificates: the filler of the certificate table, the merge of its rows into a template
// (goldens), the job of the certificate window with what it tells the operator, and the sample
// template through LibreOffice.

#include "office/certificates.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <fstream>
#include <pugixml.hpp>

#include "app/startup.h"
#include "core/office_probes.h"
#include "office/certificate_template.h"
#include "office/docx_package.h"
#include "office/office_service.h"
#include "output/output_fixture.h"
#include "output/read_back.h"
#include "support/build_paths.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;
using office::CertificateRow;
using office::CertificateTemplate;

constexpr const char* kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/"
    "vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
constexpr const char* kRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>";
constexpr const char* kDocOpen =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:body>";
constexpr const char* kSect =
    "<w:sectPr><w:type w:val=\"continuous\"/><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
constexpr const char* kDocClose = "</w:body></w:document>";

// A template package whose body is `body` (section properties appended).
std::string Package(const fs::path& file, const std::string& body) {
  Mod6001::ZipEntries(file, {{"[Content_Types].xml", kContentTypes},
                             {"_rels/.rels", kRels},
                             {"word/document.xml", kDocOpen + body + kSect + kDocClose}});
  return file.string();
}

class CertificatesTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    saved_certificate_ = CertificateDbPath1;
    db_.Execute(
        "INSERT INTO [マスタ_プロパティ] VALUES ('競技会名', '県選手権'), ('期日1',"
        " '2025/05/03'), ('競技場名', '県営競技場')");
  }
  void TearDown() override {
    office::SetProgramsForTesting("", "", "");
    CertificateDbPath1 = saved_certificate_;
    OutputTest::TearDown();
  }
  fs::path scratch() const { return dir_.path() / "scratch.db"; }

  // The rows the filler writes for these arguments, each as the listed columns joined by "|".
  std::vector<std::string> Fill(int32_t event, int32_t round, const std::string& heats,
                                int32_t lane, int32_t copies,
                                const std::vector<std::string>& columns) {
    Mod6090::TableClear(scratch());
    const int32_t n =
        Mod6090::OutputKirokusho(nullptr, db_, scratch(), event, round, heats, lane, copies);
    std::vector<std::string> out;
    for (const CertificateRow& r : Mod6090::ReadRows(scratch())) {
      std::string line;
      for (const std::string& c : columns) line += (line.empty() ? "" : "|") + r.values.at(c);
      out.push_back(line);
    }
    EXPECT_EQ(n, static_cast<int32_t>(out.size()));
    return out;
  }

  std::string Script(const std::string& name, const std::string& body) {
    const fs::path p = dir_.path() / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    ::chmod(p.c_str(), 0755);
    return p.string();
  }

  // Files the job may leave in the work folder: none but the test's own.
  std::vector<std::string> TempFiles() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      const std::string name = e.path().filename().string();
      if (name.rfind("TEMP", 0) == 0) out.push_back(name);
    }
    return out;
  }

  fs::path saved_certificate_;
};

TEST_F(CertificatesTest, FillerWritesTheResultsAskedFor) {
  OutEvent e;
  e.heats0 = 2;
  e.heats2 = 1;
  e.lanes2 = 8;
  e.wind = true;
  e.round2 = "決勝";
  e.date2 = "2025/05/04";
  const int32_t track = AddEvent(e);
  AddResult(track, 0, 1, 3, 1, 1034, "", "", "青木 一郎", "東高");
  AddResult(track, 0, 1, 5, 2, 1050, "", "", "井上 二郎", "西高");
  AddResult(track, 0, 1, 7, std::nullopt, std::nullopt, "欠場", "", "上田 三郎", "南高");
  AddResult(track, 0, 2, 4, 1, 1040, "", "", "江藤 四郎", "北高");
  AddResult(track, 2, 1, 4, 1, 1030, "", "", "青木 一郎", "東高");
  db_.Execute(
      "INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組], [風]) VALUES"
      " (?, 0, 1, 12), (?, 0, 2, -3), (?, 2, 1, 0)",
      track, track, track);
  const std::vector<std::string> cols{"ラウンド呼称", "期日",     "組",        "レーン",
                                      "着順",         "総合順位", "記録",      "風",
                                      "競技者名",     "所属",     "記録証枚数"};
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    int32_t round;
    const char* heats;
    int32_t lane;
    V rows;
  } cases[] = {
      {"a round: rows with a time, by heat and place",
       0,
       "",
       0,
       {"予選|2025年5月3日|1|3|1|1|10秒34|+1.2|青木 一郎|東高|2",
        "予選|2025年5月3日|1|5|2|3|10秒50|+1.2|井上 二郎|西高|2",
        "予選|2025年5月3日|2|4|1|2|10秒40|-0.3|江藤 四郎|北高|2"}},
      {"one heat", 0, "2", 0, {"予選|2025年5月3日|2|4|1|2|10秒40|-0.3|江藤 四郎|北高|2"}},
      {"one lane of every heat",
       0,
       "",
       5,
       {"予選|2025年5月3日|1|5|2|3|10秒50|+1.2|井上 二郎|西高|2"}},
      {"a lane of listed heats",
       0,
       " 1 , 2",
       3,
       {"予選|2025年5月3日|1|3|1|1|10秒34|+1.2|青木 一郎|東高|2"}},
      {"a lane without a time", 0, "", 7, {}},
      {"every round, the round's own date",
       -1,
       "",
       4,
       {"予選|2025年5月3日|2|4|1|2|10秒40|-0.3|江藤 四郎|北高|2",
        "決勝|2025年5月4日|1|4|1|1|10秒30|0.0|青木 一郎|東高|2"}},
      {"the pool is no round", 9, "", 0, {}},
      {"a heat list without a number", 0, "x", 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Fill(track, c.round, c.heats, c.lane, 2, cols), c.rows) << c.what;
  }
  // Copies travel in the rows; the meet's name, venue, division and event in every row.
  EXPECT_EQ(Fill(track, 2, "", 0, 4, {"競技会名", "競技場名", "部門名", "種目名", "記録証枚数"}),
            V{"県選手権|県営競技場|一般男子|100m|4"});
}

// A certificate carries its date written out with the year, as an official signs it: the
// round's day ("MM/DD" as stored) takes the year of the meet day it falls on.
TEST_F(CertificatesTest, FillerWritesTheDateOutWithItsYear) {
  struct Case {
    const char* first;  // 期日1
    const char* last;   // 期日2
    const char* round;  // [日付0] as stored
    const char* date;   // «期日»
  } cases[] = {
      {"2026/06/13", "", "06/13", "2026年6月13日"},
      {"2026/06/13", "2026/06/14", "06/14", "2026年6月14日"},
      {"2026/12/31", "2027/01/01", "01/01", "2027年1月1日"},
      {"2026/12/31", "2027/01/01", "12/31", "2026年12月31日"},
      {"2026/06/13", "", "", "2026年6月13日"},
      {"2026/06/13", "", "2025/10/02", "2025年10月2日"},
      {"", "", "06/13", "6月13日"},
      {"2026/06/13", "", "雨天順延", "雨天順延"},
  };
  for (const Case& c : cases) {
    db_.Execute("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] IN ('期日1', '期日2')");
    db_.Execute("INSERT INTO [マスタ_プロパティ] VALUES ('期日1', ?), ('期日2', ?)",
                std::string(c.first), std::string(c.last));
    OutEvent e;
    e.date0 = c.round;
    const int32_t track = AddEvent(e);
    AddResult(track, 0, 1, 3, 1, 1034, "", "", "青木 一郎", "東高");
    EXPECT_EQ(Fill(track, 0, "", 0, 1, {"期日"}), std::vector<std::string>{c.date})
        << c.first << " " << c.last << " " << c.round;
  }
}

TEST_F(CertificatesTest, FillerWritesRelayRunnersInRunningOrderAndFieldMarks) {
  OutEvent relay;
  relay.kind = 1;
  relay.name = "4x100mR";
  relay.kikaku = "";
  const int32_t r = AddEvent(relay);
  db_.Execute(
      "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名], "
      "[都道府県],"
      " [集計所属名], [競技者名1], [競技者名2], [競技者名3], [競技者名4], [競技者名5], [走順1],"
      " [走順2], [走順3], [走順4], [走順5]) VALUES (?, 0, 1, 2, '東高 A', '東京', '東高', '一',"
      " '二', '三', '四', '五', 3, 1, 0, 2, 4)",
      r);
  db_.Execute(
      "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [着順], [記録])"
      " VALUES (?, 0, 1, 2, 1, 4123)",
      r);
  EXPECT_EQ(Fill(r, 0, "", 0, 1,
                 {"チーム名", "所属", "都道府県", "走者1", "走者2", "走者3", "走者4", "記録",
                  "競技者名"}),
            std::vector<std::string>{"東高 A|東高|東京|二|四|一|五|41秒23|"});

  OutEvent field;
  field.kind = 2;
  field.name = "走高跳";
  field.kikaku = "";
  field.heats0 = 0;
  field.heats2 = 1;
  field.lanes2 = 8;
  const int32_t f = AddEvent(field);
  AddFieldRow(f, 1, "有馬");
  AddFieldRow(f, 2, "伊藤");
  AddFieldRow(f, 3, "宇野");
  AddFieldRow(f, 4, "江口");
  db_.Execute("UPDATE [マスタ_フィールド] SET [記録] = 185 WHERE [試技順] = 1 AND [種目ID] = ?", f);
  db_.Execute("UPDATE [マスタ_フィールド] SET [記録] = 0 WHERE [試技順] = 3 AND [種目ID] = ?", f);
  db_.Execute("UPDATE [マスタ_フィールド] SET [記録] = 190 WHERE [試技順] = 4 AND [種目ID] = ?", f);
  const std::vector<std::string> cols{"ラウンド呼称", "組", "レーン", "着順", "記録", "競技者名"};
  using V = std::vector<std::string>;
  // Only rows with a mark, by rank; the trial order stands in the lane.
  EXPECT_EQ(Fill(f, -1, "", 0, 1, cols), (V{"決勝||4|1|1m90|江口", "決勝||1|2|1m85|有馬"}));
  EXPECT_EQ(Fill(f, 2, "", 1, 1, cols), V{"決勝||1|2|1m85|有馬"});
  EXPECT_EQ(Fill(f, 2, "", 2, 1, cols), V{});
  EXPECT_EQ(Fill(f, 0, "", 0, 1, cols), V{});
}

// The template's body with a marker split over two runs, "&<>" in a value, and a last paragraph
// that ends every page but the last.
TEST_F(CertificatesTest, MergeGolden) {
  const std::string body =
      "<w:p><w:r><w:t>氏名：«競技</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>者名» 様</w:t></w:r>"
      "</w:p><w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:t xml:space=\"preserve\">«記録» "
      "«風»</w:t></w:r></w:p>";
  std::string why;
  std::optional<CertificateTemplate> t =
      CertificateTemplate::Load(Package(dir_.path() / "t.docx", body), &why);
  ASSERT_TRUE(t) << why;
  EXPECT_EQ(t->Markers(), (std::vector<std::string>{"競技者名", "記録", "風"}));
  const std::vector<CertificateRow> rows{
      {{{"競技者名", "A&<B>"}, {"記録", "10秒34"}, {"風", "+1.2"}}, 2},
      {{{"競技者名", "山田\x01\xff"}, {"記録", "7m25"}}, 1}};
  const std::string sect = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
  auto page = [&](const std::string& name, const std::string& rec, bool ends) {
    return "<w:p><w:r><w:t xml:space=\"preserve\">氏名：" + name +
           "</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\"> 様</w:t></w:r>"
           "</w:p><w:p><w:pPr><w:jc w:val=\"right\"/>" +
           (ends ? sect : "") + "</w:pPr><w:r><w:t xml:space=\"preserve\">" + rec +
           "</w:t></w:r></w:p>";
  };
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
      "<w:body>" +
      page("A&amp;&lt;B&gt;", "10秒34 +1.2", true) + page("A&amp;&lt;B&gt;", "10秒34 +1.2", true) +
      page("山田 ?", "7m25 ", false) + sect + "</w:body></w:document>";
  EXPECT_EQ(t->MergeDocument(rows), expected);
  // No rows: the document without a page, still well-formed.
  EXPECT_EQ(t->MergeDocument({}), std::string(kDocOpen).substr(0, 55) +
                                      expected.substr(55, expected.find("<w:body>") + 8 - 55) +
                                      sect + "</w:body></w:document>");
}

TEST_F(CertificatesTest, TemplateShapesWordMakes) {
  const std::string kPageEnd = "<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
  struct Case {
    const char* what;
    std::string body;
    std::string merged;  // the first of two pages for 競技者名 = 山田
  } cases[] = {
      {"a marker over three runs",
       "<w:p><w:r><w:t>«</w:t></w:r><w:r><w:t>競技者</w:t></w:r><w:r><w:t>名»</w:t></w:r></w:p>",
       "<w:p><w:pPr>" + kPageEnd +
           "</w:pPr><w:r><w:t xml:space=\"preserve\">山田</w:t></w:r>"
           "<w:r><w:t xml:space=\"preserve\"></w:t></w:r><w:r><w:t xml:space=\"preserve\"></w:t>"
           "</w:r></w:p>"},
      {"Word's merge field keeps its shown text",
       "<w:p><w:fldSimple w:instr=\" MERGEFIELD 競技者名 \"><w:r><w:t>«競技者名»</w:t></w:r>"
       "</w:fldSimple></w:p>",
       "<w:p><w:pPr>" + kPageEnd +
           "</w:pPr><w:r><w:t xml:space=\"preserve\">山田</w:t></w:r></w:p>"},
      {"a complex merge field",
       "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> MERGEFIELD 競技者名"
       " </w:instrText></w:r><w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>«競技者名»"
       "</w:t></w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>",
       "<w:p><w:pPr>" + kPageEnd +
           "</w:pPr><w:r><w:t xml:space=\"preserve\">山田</w:t></w:r></w:p>"},
      {"a table last: a paragraph of its own ends the page",
       "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>«競技者名»</w:t></w:r></w:p></w:tc></w:tr></w:tbl>",
       "<w:tbl><w:tr><w:tc><w:p><w:r><w:t "
       "xml:space=\"preserve\">山田</w:t></w:r></w:p></w:tc></w:tr>"
       "</w:tbl><w:p><w:pPr>" +
           kPageEnd + "</w:pPr></w:p><w:tbl>"},
  };
  for (const Case& c : cases) {
    std::string why;
    std::optional<CertificateTemplate> t =
        CertificateTemplate::Load(Package(dir_.path() / "t.docx", c.body), &why);
    ASSERT_TRUE(t) << c.what << ": " << why;
    const std::string merged = t->MergeDocument({{{{"競技者名", "山田"}}, 2}});
    EXPECT_NE(merged.find("<w:body>" + c.merged), std::string::npos) << c.what << "\n" << merged;
    EXPECT_TRUE(OutputTest::WellFormed(merged)) << c.what;
  }
}

TEST_F(CertificatesTest, TemplatesThatCannotBeUsedAreToldAndNothingIsPrinted) {
  OutEvent e;
  const int32_t track = AddEvent(e);
  AddResult(track, 0, 1, 3, 1, 1034);
  const fs::path printed = dir_.path() / "printed";
  office::SetProgramsForTesting(Script("soffice", "touch '" + printed.string() + "'"),
                                Script("lp", "touch '" + printed.string() + "'"), "");
  const fs::path mdb = dir_.path() / "Kirokusho.mdb";
  std::ofstream(mdb) << "Standard Jet DB";
  const fs::path text = dir_.path() / "not.docx";
  std::ofstream(text) << "plain text";
  const fs::path noMarker = dir_.path() / "plain.docx";
  Package(noMarker, "<w:p><w:r><w:t>記録証</w:t></w:r></w:p>");
  const fs::path unknown = dir_.path() / "unknown.docx";
  Package(unknown, "<w:p><w:r><w:t>«名前»</w:t></w:r></w:p>");
  // Bytes that are no UTF-8, and a character XML forbids, would reach the printed document.
  const fs::path badBytes = dir_.path() / "bytes.docx";
  Package(badBytes, "<w:p><w:r><w:t>\xff«競技者名»</w:t></w:r></w:p>");
  const fs::path control = dir_.path() / "control.docx";
  Package(control, "<w:p><w:r><w:t>&#1;«競技者名»</w:t></w:r></w:p>");
  const fs::path brokenBody = dir_.path() / "broken.docx";
  Mod6001::ZipEntries(brokenBody, {{"_rels/.rels", kRels}, {"word/document.xml", "<w:document"}});
  struct Case {
    fs::path file;
    std::string first_line;
  } cases[] = {
      {dir_.path() / "missing.docx", "次のファイルが存在しないため処理できません。"},
      {mdb, "Accessのデータベースは記録証のひな形に使えません。"},
      {text, "記録証のひな形をWord文書（.docx）として読めません。"},
      {brokenBody, "記録証のひな形の本文（word/document.xml）が読めません。"},
      {badBytes, "記録証のひな形の本文（word/document.xml）が読めません。"},
      {control, "記録証のひな形の本文（word/document.xml）が読めません。"},
      {noMarker, "記録証のひな形に差し込み項目（«競技者名» など）がありません。"},
      {unknown, "記録証のひな形に使えない差し込み項目があります: «名前»"},
  };
  for (const Case& c : cases) {
    prompter_.messages.clear();
    Frm6090::Params p;
    p.pmstrKirokushoFile = c.file.string();
    p.pmlngSelID = track;
    p.pmlngSelRound = 0;
    const Frm6090::Outcome o = Frm6090::Run(db_, p);
    EXPECT_FALSE(o.printed);
    ASSERT_EQ(prompter_.messages.size(), 1u) << c.file;
    const std::string& told = prompter_.messages[0].text;
    EXPECT_EQ(told.substr(0, told.find('\n')), c.first_line) << c.file;
    EXPECT_NE(told.find(c.file.string()), std::string::npos) << told;
    EXPECT_FALSE(fs::exists(printed)) << c.file;
    EXPECT_EQ(TempFiles(), std::vector<std::string>{}) << c.file;
  }
  // "" names the first template of the settings.
  CertificateDbPath1 = mdb;
  prompter_.messages.clear();
  Frm6090::Run(db_, Frm6090::Params{});
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_NE(prompter_.messages[0].text.find("Kirokusho.mdb"), std::string::npos);
}

TEST_F(CertificatesTest, TheJobPrintsEveryCopyAsOneJobOrSaysThereIsNothing) {
  OutEvent e;
  e.heats0 = 1;
  const int32_t track = AddEvent(e);
  AddResult(track, 0, 1, 3, 1, 1034, "", "", "青木");
  AddResult(track, 0, 1, 4, 2, 1050, "", "", "井上");
  AddResult(track, 0, 1, 5, std::nullopt, std::nullopt, "欠場", "", "上田");
  const fs::path kept = dir_.path() / "kept.docx";
  const fs::path lpArgs = dir_.path() / "lp.args";
  office::SetProgramsForTesting(
      Script("soffice",
             "for a; do last2=$last1; last1=$a; done\n"
             "cp \"$last1\" '" +
                 kept.string() +
                 "'\n"
                 "n=$(basename \"$last1\" .docx); echo pdf > \"$last2/$n.pdf\""),
      Script("lp", "echo \"$@\" > '" + lpArgs.string() + "'"), "");
  const fs::path tpl = dir_.path() / "tpl.docx";
  Package(tpl, "<w:p><w:r><w:t>«競技者名» «記録»</w:t></w:r></w:p>");

  Frm6090::Params p;
  p.pmstrKirokushoFile = tpl.string();
  p.pmlngSelID = track;
  p.pmlngSelRound = 0;
  p.pmintBusu = "3";
  p.printer = "Office";
  ProgressPanel panel;
  p.pmOwnerProgress = &panel;
  const Frm6090::Outcome o = Frm6090::Run(db_, p);
  EXPECT_TRUE(o.printed);
  EXPECT_EQ(o.rows, 2);
  EXPECT_TRUE(prompter_.messages.empty());
  EXPECT_EQ(panel.Msg(), "処理が終了しました");
  // One job of one copy on the chosen printer; the copies are pages of the document.
  std::ifstream args(lpArgs);
  std::string line;
  std::getline(args, line);
  EXPECT_EQ(line.substr(0, 18), "-d Office -n 1 -- ");
  // Two certificates of three copies: six pages, five of them ended by a section break.
  const std::string body = ZipPart(kept, "word/document.xml");
  EXPECT_EQ(OutputTest::Count(body, "<w:sectPr>"), 6);
  EXPECT_EQ(OutputTest::Count(body, "青木 10秒34"), 3);
  EXPECT_EQ(OutputTest::Count(body, "井上 10秒50"), 3);
  EXPECT_EQ(TempFiles(), std::vector<std::string>{});

  // Nothing with a time in that lane: told, nothing printed, nothing left.
  fs::remove(lpArgs);
  p.pmlngSelLane = 5;
  const Frm6090::Outcome none = Frm6090::Run(db_, p);
  EXPECT_EQ(none.rows, 0);
  EXPECT_FALSE(none.printed);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, "印刷できるものがありませんでした");
  EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kExclamation);
  EXPECT_FALSE(fs::exists(lpArgs));
  EXPECT_EQ(TempFiles(), std::vector<std::string>{});
}

// The sample template beside the program through LibreOffice: three certificates of two copies
// each are six pages of one PDF, each with its own competitor.
TEST_F(CertificatesTest, SampleTemplateGivesAPagePerCopyInOnePdf) {
  std::string why;
  std::optional<CertificateTemplate> t =
      CertificateTemplate::Load(fs::path(RYVALE_BUILD_DIR) / "Kirokusho.docx", &why);
  ASSERT_TRUE(t) << why;
  std::vector<CertificateRow> rows;
  const char* names[] = {"青木 一郎", "井上 二郎", "江藤 四郎"};
  for (int i = 0; i < 3; ++i) {
    CertificateRow r;
    r.values = {{"競技会名", "第70回 県陸上競技選手権大会"},
                {"期日", "2025年5月3日"},
                {"競技場名", "県営陸上競技場"},
                {"部門名", "一般男子"},
                {"種目名", "100m"},
                {"ラウンド呼称", "決勝"},
                {"記録", "10秒3" + std::to_string(i)},
                {"風", "+1.2"},
                {"総合順位", std::to_string(i + 1)},
                {"競技者名", names[i]},
                {"競技者名カナ", "アオキ イチロウ"},
                {"所属", "R&D <陸上部>"},
                {"都道府県", "東京"}};
    r.copies = 2;
    rows.push_back(r);
  }
  const fs::path docx = dir_.path() / "certificates.docx";
  Mod6001::ZipEntries(docx, t->MergePackage(rows));
  EXPECT_TRUE(OutputTest::WellFormed(ZipPart(docx, "word/document.xml")));
  fs::path pdf;
  const office::ActionResult r = office::ConvertToPdf(docx, dir_.path(), &pdf);
  ASSERT_TRUE(r.ok) << r.message;
  ProgramRun info = RunProgram({"pdfinfo", pdf.string()}, std::chrono::seconds(30));
  ASSERT_TRUE(info.started) << "pdfinfo is missing (poppler-utils)";
  EXPECT_NE(info.output.find("Pages:           6"), std::string::npos) << info.output;
  for (int page = 1; page <= 6; ++page) {
    ProgramRun text = RunProgram(
        {"pdftotext", "-f", std::to_string(page), "-l", std::to_string(page), pdf.string(), "-"},
        std::chrono::seconds(30));
    EXPECT_NE(text.output.find(names[(page - 1) / 2]), std::string::npos) << page;
    EXPECT_NE(text.output.find("R&D <陸上部>"), std::string::npos) << page;
  }
  if (const char* shots = std::getenv("RYVALE_SCREENSHOTS")) {
    RunProgram({"pdftoppm", "-png", "-r", "60", "-f", "1", "-l", "2", pdf.string(),
                (fs::path(shots) / "certificate").string()},
               std::chrono::seconds(60));
  }
}

// A certificate's rank says what it is a rank of. A meet with ranking groups: the relay final's
// second team is 高校's first, the long jump's second jumper 高校's first, and a heat's winner is
// third across the heats. Each certificate names the group beside a group's rank, the division
// beside the division's, the heat beside a qualifying heat's place; the race keeps one first of
// each. A final run in two heats ranks across them as a final of one heat does: its winner, who
// ran in heat 2, is the one first, and the winner of heat 1 is third. A jumper's place and his
// group's rank come from one source, the places given, even when a mark changed since. The
// rows, then the sample template's pages through LibreOffice.
TEST_F(CertificatesTest, ARankStandsBesideWhatItIsARankOf) {
  OutEvent relay;
  relay.kind = 1;
  relay.name = "4×100mR";
  relay.heats0 = 0;
  relay.heats2 = 1;
  relay.lanes2 = 3;
  const int32_t r = AddEvent(relay);
  const struct {
    int lane;
    const char* team;
    const char* group;
    int place, time;
  } teams[] = {{1, "東京ＡＣ", nullptr, 1, 4100},
               {2, "岡山東高", "高校", 2, 4150},
               {3, "西高", "高校", 3, 4200}};
  for (const auto& t : teams) {
    db_.Execute(
        "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名],"
        " [集計部門]) VALUES (?, 2, 1, ?, ?, ?)",
        r, t.lane, t.team, t.group ? std::optional<std::string>(t.group) : std::nullopt);
    db_.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
        " [着順], [記録]) VALUES (?, 2, 1, ?, ?, ?, ?)",
        r, t.lane, t.place, t.place, t.time);
  }
  OutEvent jump;
  jump.kind = 2;
  jump.division = "一般女子";
  jump.name = "走幅跳";
  jump.heats0 = 0;
  jump.heats2 = 1;
  jump.lanes2 = 3;
  const int32_t f = AddEvent(jump);
  const struct {
    int order;
    const char* name;
    const char* group;
    int mark, place;
  } jumpers[] = {
      {1, "佐々木", "高校", 640, 2}, {2, "山﨑", nullptr, 652, 1}, {3, "井上", "高校", 610, 3}};
  for (const auto& j : jumpers) {
    db_.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [所属],"
        " [集計部門], [記録], [順位]) VALUES (?, ?, ?, ?, '岡山', ?, ?, ?)",
        f, j.order, 300 + j.order, j.name,
        j.group ? std::optional<std::string>(j.group) : std::nullopt, j.mark, j.place);
  }
  OutEvent sprint;
  sprint.heats0 = 2;
  sprint.lanes0 = 2;
  const int32_t s100 = AddEvent(sprint);
  AddResult(s100, 0, 1, 1, 1, 1050, "", "", "青木");
  AddResult(s100, 0, 1, 2, 2, 1060, "", "", "井上");
  AddResult(s100, 0, 2, 1, 1, 1040, "", "", "上田");
  AddResult(s100, 0, 2, 2, 2, 1070, "", "", "江藤");
  OutEvent timed_final;
  timed_final.division = "一般女子";
  timed_final.name = "800m";
  timed_final.time_display = 1;
  timed_final.heats0 = 0;
  timed_final.heats2 = 2;
  timed_final.lanes2 = 2;
  const int32_t m800 = AddEvent(timed_final);
  AddResult(m800, 2, 1, 1, 1, 21600, "", "", "橋本");
  AddResult(m800, 2, 1, 2, 2, 21700, "", "", "田中");
  AddResult(m800, 2, 2, 1, 1, 21230, "", "", "山崎");
  AddResult(m800, 2, 2, 2, 2, 21300, "", "", "小林");

  const std::vector<std::string> cols{"部門名", "チーム名", "競技者名", "順位名", "順位"};
  using V = std::vector<std::string>;
  EXPECT_EQ(Fill(r, -1, "", 0, 1, cols),
            (V{"一般男子|東京ＡＣ||一般男子|1位", "一般男子|岡山東高||高校|1位",
               "一般男子|西高||高校|2位"}));
  EXPECT_EQ(
      Fill(f, -1, "", 0, 1, cols),
      (V{"一般女子||山﨑|一般女子|1位", "一般女子||佐々木|高校|1位", "一般女子||井上|高校|2位"}));
  EXPECT_EQ(Fill(s100, 0, "", 0, 1, cols), (V{"一般男子||青木|1組|1着", "一般男子||井上|1組|2着",
                                              "一般男子||上田|2組|1着", "一般男子||江藤|2組|2着"}));
  EXPECT_EQ(Fill(m800, -1, "", 0, 1, cols),
            (V{"一般女子||橋本|一般女子|3位", "一般女子||田中|一般女子|4位",
               "一般女子||山崎|一般女子|1位", "一般女子||小林|一般女子|2位"}));
  // 井上's mark is corrected to 6m60 after the places were given: until they are given again the
  // certificate, as the results, holds the places given, its group's rank counted from them.
  db_.Execute("UPDATE [マスタ_フィールド] SET [記録] = 660 WHERE [種目ID] = ? AND [試技順] = 3", f);
  EXPECT_EQ(Fill(f, -1, "", 0, 1, {"競技者名", "順位名", "順位", "着順", "総合順位"}),
            (V{"山﨑|一般女子|1位|1|1", "佐々木|高校|1位|2|2", "井上|高校|2位|3|3"}));
  db_.Execute("UPDATE [マスタ_フィールド] SET [記録] = 610 WHERE [種目ID] = ? AND [試技順] = 3", f);

  // The sample template's pages as printed.
  std::string why;
  std::optional<CertificateTemplate> t =
      CertificateTemplate::Load(fs::path(RYVALE_BUILD_DIR) / "Kirokusho.docx", &why);
  ASSERT_TRUE(t) << why;
  Mod6090::TableClear(scratch());
  Mod6090::OutputKirokusho(nullptr, db_, scratch(), r, -1, "", 2, 1);
  Mod6090::OutputKirokusho(nullptr, db_, scratch(), f, -1, "", 1, 1);
  Mod6090::OutputKirokusho(nullptr, db_, scratch(), s100, 0, "1", 1, 1);
  Mod6090::OutputKirokusho(nullptr, db_, scratch(), m800, 2, "2", 1, 1);
  Mod6090::OutputKirokusho(nullptr, db_, scratch(), m800, 2, "1", 1, 1);
  const std::vector<CertificateRow> rows = Mod6090::ReadRows(scratch());
  ASSERT_EQ(rows.size(), 5u);
  const fs::path docx = dir_.path() / "ranks.docx";
  Mod6001::ZipEntries(docx, t->MergePackage(rows));
  fs::path pdf;
  const office::ActionResult converted = office::ConvertToPdf(docx, dir_.path(), &pdf);
  ASSERT_TRUE(converted.ok) << converted.message;
  // Each line of a page as printed, its blanks left out.
  const char* pages[][3] = {{"種目一般男子4×100mR決勝", "順位高校1位", "岡山東高殿"},
                            {"種目一般女子走幅跳決勝", "順位高校1位", "佐々木殿"},
                            {"種目一般男子100m予選", "順位1組1着", "青木殿"},
                            {"種目一般女子800m決勝", "順位一般女子1位", "山崎殿"},
                            {"種目一般女子800m決勝", "順位一般女子3位", "橋本殿"}};
  for (int page = 1; page <= 5; ++page) {
    ProgramRun text = RunProgram({"pdftotext", "-layout", "-f", std::to_string(page), "-l",
                                  std::to_string(page), pdf.string(), "-"},
                                 std::chrono::seconds(30));
    std::string lines;
    for (size_t i = 0; i < text.output.size();) {
      if (text.output[i] == ' ') {
        ++i;
      } else if (text.output.compare(i, 3, "　") == 0) {
        i += 3;
      } else {
        lines += text.output[i++];
      }
    }
    for (const char* shown : pages[page - 1]) {
      EXPECT_NE(lines.find(std::string(shown) + "\n"), std::string::npos)
          << page << " " << shown << "\n"
          << lines;
    }
  }
  if (const char* shots = std::getenv("RYVALE_SCREENSHOTS")) {
    RunProgram({"pdftoppm", "-png", "-r", "60", pdf.string(),
                (fs::path(shots) / "certificate_ranks").string()},
               std::chrono::seconds(60));
  }
}

TEST(CertificateCopies, TheCopiesTextReadsAsAWholeNumberFrom1To99) {
  struct Case {
    const char* text;
    int copies;
  } cases[] = {{"4", 4}, {" 2 ", 2}, {"", 1}, {"0", 1}, {"abc", 1}, {"3部", 3}, {"150", 99}};
  for (const Case& c : cases) EXPECT_EQ(Frm6090::CopiesOf(c.text), c.copies) << c.text;
}

}  // namespace
}  // namespace ryvale::test
