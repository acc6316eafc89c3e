// The entry confirmation list in the older .doc form: the Word-HTML work file byte for byte, what
// it lists and how, the head template and the Word step.

#include "output/entry_confirmation_doc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <set>

#include "office/office_service.h"
#include "office/word_html.h"
#include "output/read_back.h"
#include "output/text_export_fixture.h"
#include "output/word_programme.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

// clang-format off
const std::vector<std::string> kWorkFile = {
    "<html>",
    "<head></head>",
    "<body lang=JA style='tab-interval:42.0pt;text-justify-trim:punctuation'>",
    "",
    "<div class=Header3New>",
    "<p class=clsRecord>市民大会&lt;A&amp;B&gt;[2025/05/03 - 2025/05/04 県営]</p>",
    "<p class=clsShmk>西中</p>",
    "<p class=clsRecord>個人種目:2 リレー種目:0</p>",
    "</div>",
    "<br clear=all style='page-break-before:auto;mso-break-type:section-break'>",
    "<div class=DetailR3New>",
    "<p class=clsMiniLine><o:p></o:p></p>",
    "<table border=0 cellspacing=0 cellpadding=0 style='border-collapse:collapse; mso-padding-alt:0mm 0mm 0mm 0mm'>",
    "<tr><td nowrap style='width:8.0mm'><p class=clsNumber>11</p></td><td nowrap style='width:20.0mm'><p class=clsNameRuby><o:p></o:p></p><p class=clsName10pt><span style='font-family:\"ＭＳ ゴシック\"'>山田  太郎</span></p></td><td nowrap style='width:4.0mm'><p class=clsGrade><span style='font-family:\"ＭＳ ゴシック\"'>3</span></p></td><td nowrap style='width:8.0mm'><p class=clsName><o:p></o:p></p></td><tr><td nowrap style='width:8.0mm'><p class=clsName><o:p></o:p></p></td><td nowrap colspan=3 style='width:32.0mm'><p class=MsoNormal><span style='color:blue'>中学男子 100m</span></p></td></tr>",
    "</table>",
    "<br clear=all style='mso-column-break-before:always'>",
    "</table>",
    "</div>",
    "<br clear=all style='page-break-before:auto;mso-break-type:section-break'>",
    "<div class=Header3New>",
    "<p class=clsShmk>東中</p>",
    "<p class=clsRecord>個人種目:3 リレー種目:1</p>",
    "</div>",
    "<br clear=all style='page-break-before:auto;mso-break-type:section-break'>",
    "<div class=DetailR3New>",
    "<p class=clsMiniLine><o:p></o:p></p>",
    "<table border=0 cellspacing=0 cellpadding=0 style='border-collapse:collapse; mso-padding-alt:0mm 0mm 0mm 0mm'>",
    "<tr><td nowrap style='width:8.0mm'><p class=clsNumber>12</p></td><td nowrap style='width:20.0mm'><p class=clsNameRuby>コ＆バヤシ</p><p class=clsName10pt><span style='font-family:\"ＭＳ ゴシック\"'>小林＜ｂ＞</span></p></td><td nowrap style='width:4.0mm'><p class=clsGrade><span style='font-family:\"ＭＳ ゴシック\"'><span style='mso-font-width:41%'>&lt;1&gt;</span></span></p></td><td nowrap style='width:8.0mm'><p class=clsName><o:p></o:p></p></td><tr><td nowrap style='width:8.0mm'><p class=clsName><o:p></o:p></p></td><td nowrap colspan=3 style='width:32.0mm'><p class=MsoNormal><span style='color:blue'>中学男子 100m</span></p></td></tr>",
    "<tr><td nowrap><p class=clsNumber>13</p></td><td nowrap><p class=clsNameRuby>サトウ ハジメ</p><p class=clsName10pt><span style='font-family:\"ＭＳ ゴシック\"'>佐藤    一</span></p></td><td nowrap><p class=clsGrade><span style='font-family:\"ＭＳ ゴシック\"'>1</span></p></td><td nowrap><p class=clsName><o:p></o:p></p></td><tr><td nowrap><p class=clsName><o:p></o:p></p></td><td nowrap colspan=3><p class=MsoNormal><span style='color:green'>共通 4×100mR</span></p></td></tr>",
    "<tr><td nowrap><p class=clsNumber>10</p></td><td nowrap><p class=clsNameRuby>ヤマダ タロウ</p><p class=clsName10pt><span style='font-family:\"ＭＳ ゴシック\"'>山田  太郎</span></p></td><td nowrap><p class=clsGrade><span style='font-family:\"ＭＳ ゴシック\"'>2</span></p></td><td nowrap><p class=clsName><o:p></o:p></p></td><tr><td nowrap><p class=clsName><o:p></o:p></p></td><td nowrap colspan=3><p class=MsoNormal><span style='color:blue'>中学男子 100m</span></p></td></tr><tr><td nowrap><p class=clsName><o:p></o:p></p></td><td nowrap colspan=3><p class=MsoNormal><span style='color:red'>中学女子 走幅跳</span></p></td></tr>",
    "</table>",
    "</div>",
    "</body>",
};
// clang-format on

class EntryConfirmationDoc : public TextExportTest {
 protected:
  void SetUp() override {
    TextExportTest::SetUp();
    head_ = dir_.path() / "HEAD.TXT";
    std::ofstream(head_, std::ios::binary) << "<html>\r\n<head></head>\r\n";
  }

  // A run whose Word step keeps a copy of the work file and records what it was asked.
  Frm9330::RunOutcome Run(Frm9330::Params p) {
    p.head_file = head_;
    p.word_step = [this](const Frm9330::WordStepCall& call) {
      calls_.push_back(call);
      work_ = ReadBytes(call.work_file);
      Frm9330::RunOutcome o;
      o.written = true;
      o.file = call.file_name;
      return o;
    };
    return Frm9330::Writer(db_, p).Timer1_Timer();
  }

  // Two affiliations: one competitor in two events, a relay runner under the team's
  // affiliation, one name in two affiliations, texts to escape, competitors of two masters (the
  // first master's come first), and an entry that matches no competitor master (counted, not
  // listed).
  void SmallMeet() {
    Property("競技会名", "市民大会<A&B>");
    Property("期日1", "2025/05/03");
    Property("期日2", "2025/05/04");
    Property("競技場名", "県営");
    db_.Execute(
        "INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称]) VALUES (1, '中学'), (2, '一般')");
    db_.Execute(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [所属])"
        " VALUES (2, 10, '山田 太郎', '東中'), (1, 11, '山田 太郎', '西中'),"
        " (1, 12, '小林 <b>', '東中'), (1, 13, '佐藤 一', '東中')");
    TxEvent e;
    e.heats[0] = 1;
    e.lanes[0] = 4;
    m100_ = Event(e);
    e = TxEvent();
    e.order = 2;
    e.division = "中学女子";
    e.name = "走幅跳";
    e.kind = 2;
    const int32_t jump = Event(e);
    e = TxEvent();
    e.order = 3;
    e.division = "共通";
    e.name = "4×100mR";
    e.kind = 1;
    e.heats[0] = 1;
    e.lanes[0] = 1;
    const int32_t relay = Event(e);
    Slot(m100_, 0, 1, 1, {10, "山田 太郎", "やまだ たろう", "2", "東中", "", "", {}});
    Slot(m100_, 0, 1, 2, {11, "山田 太郎", "", "3", "西中", "", "", {}});
    Slot(m100_, 0, 1, 3, {12, "小林 <b>", "こ&ばやし", "<1>", "東中", "", "", {}});
    FieldRow(jump, 1, {10, "山田 太郎", "やまだ たろう", "2", "東中", "", "", {}}, {}, {}, {}, {},
             {});
    FieldRow(jump, 2, {15, "田中 花", "", "1", "西中", "", "", {}}, {}, {}, {}, {}, {});
    Team(relay, 0, 1, 1, "東中", "", "", {{13, "佐藤 一", "さとう はじめ", "1", 1}});
  }

  // Every named entrant into the competitor master 1, as registered before the meet.
  void InMaster() {
    db_.Execute(
        "INSERT OR IGNORE INTO [マスタ_競技者M名称] ([ID], [マスタ名称]) VALUES (1, '中学')");
    db_.Execute(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [所属])"
        " SELECT DISTINCT 1, [ナンバー], [競技者名], [所属] FROM [マスタ_エントリー]"
        " WHERE [競技者名] IS NOT NULL");
  }

  // The bibs of the competitor rows of the work file, in order.
  std::vector<std::string> Bibs() const {
    std::vector<std::string> out;
    const std::string text = cp932::Decode(work_);
    const std::string tag = "<p class=clsNumber>";
    for (size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at + 1)) {
      const size_t from = at + tag.size();
      out.push_back(text.substr(from, text.find('<', from) - from));
    }
    return out;
  }

  int32_t m100_ = 0;
  fs::path head_;
  std::vector<Frm9330::WordStepCall> calls_;
  std::string work_;
};

TEST_F(EntryConfirmationDoc, TheWorkFileByteForByteAndTheWordStep) {
  SmallMeet();
  Frm9330::Params p;
  p.pmstrFileName = (dir_.path() / "a.doc").string();
  p.pmintAfterAction = 0;
  p.pmintBusu = 1;
  p.printer = "lp1";
  ryvale::ProgressPanel owner;
  p.pmOwnerProgress = &owner;
  const Frm9330::RunOutcome r = Run(p);
  EXPECT_TRUE(r.written);
  EXPECT_EQ(work_, Sjis(kWorkFile));
  ASSERT_EQ(calls_.size(), 1u);
  const Frm9330::WordStepCall& c = calls_[0];
  EXPECT_EQ(c.owner, &owner);
  EXPECT_EQ(c.file_name, p.pmstrFileName);
  EXPECT_EQ(c.after_action, 0);
  EXPECT_EQ(c.copies, 1);
  EXPECT_EQ(c.title, "所属別エントリー");
  EXPECT_EQ(c.page_start, -1);
  EXPECT_EQ(c.printer, "lp1");
  EXPECT_EQ(c.work_file.parent_path(), WorkFolder);
  EXPECT_EQ(c.work_file.extension(), ".HTM");
  // The work file is gone afterwards, and the owner's panel shows the end.
  EXPECT_FALSE(fs::exists(c.work_file));
  EXPECT_EQ(owner.Msg(), "処理が終了しました");
  EXPECT_EQ(owner.FileName(), p.pmstrFileName);
}

// The affiliations listed: every one when none were ever chosen, those of SelectedTeams, or the
// one the entry confirmation dialog names; names go to the database as values. Entrants found in
// no competitor master (15) and entries without an affiliation (16) are listed under none.
TEST_F(EntryConfirmationDoc, WhichAffiliationsAreListed) {
  SmallMeet();
  Slot(m100_, 0, 1, 4, {14, "大野 健", "", "1", "O'Hara高", "", "", {}});
  Slot(m100_, 0, 2, 1, {16, "木村 三郎", "", "2", "", "", "", {}});
  db_.Execute(
      "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [所属])"
      " VALUES (1, 14, '大野 健', 'O''Hara高'), (1, 16, '木村 三郎', NULL)");
  struct Case {
    std::vector<std::string> teams;
    std::vector<std::string> bibs;
  } cases[] = {
      {{}, {"14", "11", "12", "13", "10"}},     {{""}, {"14", "11", "12", "13", "10"}},
      {{"東中", ""}, {"12", "13", "10"}},       {{"", "東中"}, {"14", "11", "12", "13", "10"}},
      {{"O'Hara高", "西中", ""}, {"14", "11"}}, {{"北中", ""}, {}},
  };
  for (const Case& c : cases) {
    Frm9330::Params p;
    p.pmstrSelTeam = c.teams;
    Run(p);
    EXPECT_EQ(Bibs(), c.bibs) << c.teams.size();
  }
  SelectedTeams = {"東中", ""};
  Run(Frm9320::ParamsFor("西中", "", nullptr));
  EXPECT_EQ(Bibs(), (std::vector<std::string>{"11"}));
  Run(Frm9320::ParamsFor("", "", nullptr));
  EXPECT_EQ(Bibs(), (std::vector<std::string>{"12", "13", "10"}));
  EXPECT_EQ(Frm9320::DefaultFileName("西中"), "エントリー確認-西中");
  EXPECT_EQ(Frm9320::Combo_Set(db_), (std::vector<std::string>{"O'Hara高", "西中", "東中"}));
}

// A competitor is one bib, name and affiliation: two people of one name are two competitors.
TEST_F(EntryConfirmationDoc, TwoPeopleOfOneNameAreTwoCompetitors) {
  TxEvent e;
  e.heats[0] = 1;
  e.lanes[0] = 3;
  const int32_t m100 = Event(e);
  e.order = 2;
  e.name = "200m";
  const int32_t m200 = Event(e);
  Slot(m100, 0, 1, 1, {21, "鈴木 一郎", "", "1", "東中", "", "", {}});
  Slot(m100, 0, 1, 2, {22, "鈴木 一郎", "", "3", "東中", "", "", {}});
  Slot(m200, 0, 1, 1, {21, "鈴木 一郎", "", "1", "東中", "", "", {}});
  InMaster();
  Run({});
  EXPECT_EQ(Bibs(), (std::vector<std::string>{"21", "22"}));
  EXPECT_EQ(TextExportTest::OutputTest::Count(cp932::Decode(work_), "colspan=3"), 3);
}

// A missing head template stops the run before the Word step, with the message of the copy.
TEST_F(EntryConfirmationDoc, AMissingHeadTemplateStopsBeforeTheWordStep) {
  SmallMeet();
  fs::remove(head_);
  Frm9330::Params p;
  p.pmstrFileName = (dir_.path() / "a.doc").string();
  const Frm9330::RunOutcome r = Run(p);
  EXPECT_FALSE(r.written);
  EXPECT_TRUE(calls_.empty());
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text,
            "次のファイルが存在しないため処理できません。\r\n" + head_.string());
  for (const auto& f : fs::directory_iterator(WorkFolder)) {
    EXPECT_NE(f.path().extension(), ".HTM") << f.path();
  }
}

// The program's own Word step makes the .doc from the work file.
TEST_F(EntryConfirmationDoc, TheProgramsWordStepWritesTheDoc) {
  SmallMeet();
  Frm9330::Params p;
  p.head_file = Mod6000::HeadTemplatePath();
  p.pmstrFileName = (dir_.path() / "a.doc").string();
  const Frm9330::RunOutcome r = Frm9330::Writer(db_, p).Timer1_Timer();
  EXPECT_TRUE(r.written) << r.message;
  EXPECT_TRUE(r.after_action_ok);
  EXPECT_EQ(r.file, fs::path(p.pmstrFileName));
  EXPECT_GT(fs::file_size(p.pmstrFileName), 0u);
}

// The pixels of a PDF's pages rendered small, as a reader sees them: how many are clearly blue,
// red and green.
struct Inks {
  int blue = 0, red = 0, green = 0;
};

Inks PageInks(const fs::path& pdf, const fs::path& work) {
  const fs::path stem = work / "inks";
  const ProgramRun run =
      RunProgram({"pdftoppm", "-r", "100", pdf.string(), stem.string()}, std::chrono::seconds(60));
  EXPECT_TRUE(run.started && run.exit_code == 0) << run.error_output;
  Inks inks;
  for (const auto& f : fs::directory_iterator(work)) {
    if (f.path().extension() != ".ppm") continue;
    std::ifstream in(f.path(), std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    in.get();
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(max, 255);
    std::string px(static_cast<size_t>(w) * h * 3, '\0');
    in.read(px.data(), static_cast<std::streamsize>(px.size()));
    for (size_t i = 0; i + 2 < px.size(); i += 3) {
      const int r = static_cast<unsigned char>(px[i]), g = static_cast<unsigned char>(px[i + 1]),
                b = static_cast<unsigned char>(px[i + 2]);
      inks.blue += b > r + 60 && b > g + 60;
      inks.red += r > g + 60 && r > b + 60;
      inks.green += g > r + 40 && g > b + 40;
    }
  }
  return inks;
}

// The events keep their colours in the saved .doc and on its pages: men's blue, women's red,
// the rest green.
TEST_F(EntryConfirmationDoc, TheSavedDocColoursItsEvents) {
  SmallMeet();
  Frm9330::Params p;
  p.head_file = Mod6000::HeadTemplatePath();
  p.pmstrFileName = (dir_.path() / "colours.doc").string();
  ASSERT_TRUE(Frm9330::Writer(db_, p).Timer1_Timer().after_action_ok);
  const fs::path back = ReadBackAsDocx(p.pmstrFileName, dir_.path() / "back", dir_.path());
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(ZipPart(back, "word/document.xml").c_str()));
  std::map<std::string, std::set<std::string>> colours;
  for (const pugi::xpath_node& r : doc.select_nodes("//w:r[w:t]")) {
    const std::string text = r.node().child("w:t").text().get();
    for (const char* event : {"100m", "走幅跳", "4×100mR"}) {
      if (text.size() >= std::strlen(event) &&
          text.compare(text.size() - std::strlen(event), std::string::npos, event) == 0 &&
          (text.size() == std::strlen(event) ||
           text[text.size() - std::strlen(event) - 1] == ' ')) {
        colours[event].insert(
            r.node().child("w:rPr").child("w:color").attribute("w:val").as_string());
      }
    }
  }
  EXPECT_EQ(colours["100m"], (std::set<std::string>{"0000FF"}));
  EXPECT_EQ(colours["走幅跳"], (std::set<std::string>{"FF0000"}));
  EXPECT_EQ(colours["4×100mR"], (std::set<std::string>{"008000"}));
  fs::path pdf;
  ASSERT_TRUE(office::ConvertToPdf(p.pmstrFileName, dir_.path(), &pdf).ok);
  KeepPages(pdf, "saved_entry_colours");
  const Inks inks = PageInks(pdf, dir_.path());
  EXPECT_GT(inks.blue, 20);
  EXPECT_GT(inks.red, 5);
  EXPECT_GT(inks.green, 5);
}

// The saved .doc read back by LibreOffice, as a team receives it: blocks of few entries share a
// page as the layout plans, each block's heading stands in one column across the page (the
// competition line whole, on the pages that begin with it), the competitors stand in the four
// columns under it, every table row is still a table row, and a grade fitted to its cell keeps
// to one line.
TEST_F(EntryConfirmationDoc, TheSavedDocKeepsItsBlocksAndTables) {
  Property("競技会名", "県中学校総合体育大会");
  Property("期日1", "2025/05/03");
  Property("期日2", "2025/05/04");
  Property("競技場名", "県営");
  db_.Execute("INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称]) VALUES (1, '中学')");
  TxEvent e;
  e.heats[0] = 20;
  e.lanes[0] = 8;
  const int32_t m100 = Event(e);
  e = TxEvent();
  e.order = 2;
  e.division = "中学女子";
  e.name = "走幅跳";
  e.kind = 2;
  const int32_t jump = Event(e);
  // Affiliations of 1, 2, 3, 4, 6 and 70 entry rows; in the small ones every third competitor
  // is also in the long jump.
  const std::vector<std::pair<std::string, int>> teams = {{"一中", 1}, {"二中", 2}, {"三中", 3},
                                                          {"四中", 4}, {"六中", 6}, {"大中", 70}};
  int bib = 100, slot = 0, order = 0, firstLarge = 0;
  for (const auto& [team, entries] : teams) {
    if (team == "大中") firstLarge = bib + 1;
    for (int i = 0; i < entries; ++i) {
      ++bib;
      const TxPerson person{
          bib, "選手 " + std::to_string(bib), "せんしゅ", bib == 101 ? "3男" : "2", team, "", "",
          {}};
      db_.Execute(
          "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [学年], [所属])"
          " VALUES (1, ?, ?, ?, ?)",
          bib, person.name, person.grade, team);
      if (i % 3 == 1 && i + 2 <= entries && team != "大中") {
        FieldRow(jump, ++order, person, {}, {}, {}, {}, {});
        ++i;
      }
      Slot(m100, 0, 1 + slot / 8, 1 + slot % 8, person);
      ++slot;
    }
  }
  std::string body;
  ASSERT_TRUE(Frm9330::Writer(db_, {}).MakeBody({}, body));
  Frm9330::Params p;
  p.head_file = Mod6000::HeadTemplatePath();
  p.pmstrFileName = (dir_.path() / "entries.doc").string();
  ASSERT_TRUE(Frm9330::Writer(db_, p).Timer1_Timer().after_action_ok);
  const fs::path back = ReadBackAsDocx(p.pmstrFileName, dir_.path() / "back", dir_.path());
  EXPECT_EQ(DocxTableRows(ZipPart(back, "word/document.xml")),
            TextExportTest::OutputTest::Count(body, "<tr>"));
  fs::path pdf;
  ASSERT_TRUE(office::ConvertToPdf(p.pmstrFileName, dir_.path(), &pdf).ok);
  KeepPages(pdf, "saved_entry_confirmation");
  const std::vector<Word> words = PdfWords(pdf, dir_.path());
  // The page of each block's heading as the writer planned it: small blocks share pages.
  std::vector<int> planned;
  for (const auto& [team, entries] : teams) {
    const size_t at = body.find("<p class=clsShmk>" + team + "</p>");
    ASSERT_NE(at, std::string::npos);
    planned.push_back(1 +
                      TextExportTest::OutputTest::Count(body.substr(0, at), Frm6100::kPageBreak));
  }
  EXPECT_EQ(planned, (std::vector<int>{1, 1, 1, 2, 2, 3}));
  EXPECT_EQ(PdfPages(pdf), 1 + TextExportTest::OutputTest::Count(body, Frm6100::kPageBreak));
  const double margin = 14.0 / 25.4 * 72;
  const double column = (210.0 - 28.0 + 5.0) / 4 / 25.4 * 72;  // a column and its gap
  for (size_t t = 0; t < teams.size(); ++t) {
    const std::string& team = teams[t].first;
    const Word* title = nullptr;
    for (const Word& w : words) {
      if (w.text == team && !title) title = &w;
    }
    ASSERT_TRUE(title) << team;
    EXPECT_EQ(title->page, planned[t]) << team;
    EXPECT_NEAR(title->x, margin, 3) << team;
    // The counts line under the title, and on a page of its own the competition line whole
    // over it, both at the margin.
    bool counts = false, competition = false;
    for (const Word& w : words) {
      if (w.page != title->page || std::abs(w.x - margin) > 3) continue;
      if (w.text.rfind("個人種目:", 0) == 0 && w.y > title->y && w.y < title->y + 30) counts = true;
      if (w.text.rfind("県中学校総合体育大会[2025/05/03", 0) == 0 && w.y < title->y &&
          w.y > title->y - 30) {
        for (const Word& end : words) {
          if (end.page == w.page && end.text == "県営]" && std::abs(end.y - w.y) < 1) {
            competition = true;
          }
        }
      }
    }
    EXPECT_TRUE(counts) << team;
    const bool opensPage = t == 0 || planned[t] != planned[t - 1];
    EXPECT_EQ(competition, opensPage) << team;
  }
  // The competitors under the headings, in the four columns: the large block fills three of
  // them, its bibs level in each.
  std::set<int> columns;
  for (int b = firstLarge; b <= bib; ++b) {
    const Word* w = nullptr;
    for (const Word& x : words) {
      if (x.text.rfind(std::to_string(b), 0) == 0) w = &x;
    }
    ASSERT_TRUE(w) << b;
    const double k = (w->x - margin) / column;
    EXPECT_LT(std::abs(k - std::round(k)), 0.1) << b << " at " << w->x;
    columns.insert(static_cast<int>(std::round(k)));
  }
  EXPECT_EQ(columns, (std::set<int>{0, 1, 2}));
  // "3男" narrowed into its cell, on one line: "男" level with the "3" and right beside it.
  bool grade = false;
  for (const Word& m : words) {
    if (m.text.find("男") == std::string::npos || m.text.find("男子") != std::string::npos)
      continue;
    for (const Word& w : words) {
      const size_t at = w.text.find('3');
      grade = grade ||
              (w.text == m.text && at != std::string::npos && w.text.find("男") == at + 1) ||
              (w.page == m.page && !w.text.empty() && w.text.back() == '3' &&
               std::abs(w.y - m.y) < 3 && m.x >= w.x1 - 1 && m.x < w.x1 + 4);
    }
  }
  EXPECT_TRUE(grade);
}

// One affiliation of 110 competitors: 25 to a column (51 + 25 x 28 points of 768), four columns
// to a page, then a new page under the heading again with the competition line.
TEST_F(EntryConfirmationDoc, ColumnsAndPagesOfALargeAffiliation) {
  TxEvent e;
  e.heats[0] = 14;
  e.lanes[0] = 8;
  const int32_t m100 = Event(e);
  for (int i = 0; i < 110; ++i) {
    Slot(m100, 0, 1 + i / 8, 1 + i % 8,
         {1000 + i, "選手 " + std::to_string(i), "", "1", "東中", "", "", {}});
  }
  InMaster();
  Run({});
  const std::string text = cp932::Decode(work_);
  using T = TextExportTest::OutputTest;
  EXPECT_EQ(T::Count(text, "mso-column-break-before:always"), 3);
  EXPECT_EQ(T::Count(text, "page-break-before:always"), 1);
  EXPECT_EQ(T::Count(text, "<p class=clsShmk>東中</p>"), 2);
  EXPECT_EQ(T::Count(text, "<p class=clsRecord>[ ]</p>"), 2);
  EXPECT_EQ(Bibs().size(), 110u);
  // The first row of every column and page is written with its widths.
  EXPECT_EQ(T::Count(text, "<td nowrap style='width:8.0mm'><p class=clsNumber>"), 5);
}

// A competitor who no longer fits the column moves to the next one whole and at its size: the table
// there has its widths, even when the next affiliation's heading follows at once, and the last
// competitor of the list moves too instead of running off the page.
TEST_F(EntryConfirmationDoc, ACompetitorMovedToTheNextColumnKeepsItsWidthsAndPage) {
  TxEvent e;
  e.heats[0] = 8;
  e.lanes[0] = 8;
  const int32_t m100 = Event(e);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> teams;
    int pages;
  } cases[] = {
      {"entry_pushed_by_next_team", {{"東中", 26}, {"西中", 30}}, 2},
      {"entry_last_overflowing", {{"東中", 26}}, 1},
  };
  for (const Case& c : cases) {
    db_.Execute("DELETE FROM [マスタ_エントリー]");
    int slot = 0;
    for (size_t t = 0; t < c.teams.size(); ++t) {
      for (int i = 0; i < c.teams[t].second; ++i, ++slot) {
        const int bib = 100 * static_cast<int>(t + 1) + i;
        Slot(m100, 0, 1 + slot / 8, 1 + slot % 8,
             {bib, "選手 " + std::to_string(bib), "せんしゅ", "1", c.teams[t].first, "", "", {}});
      }
    }
    db_.Execute("DELETE FROM [マスタ_競技者詳細]");
    InMaster();
    std::string body;
    ASSERT_TRUE(Frm9330::Writer(db_, {}).MakeBody({}, body));
    // Every table begins with a row that carries the widths of its columns.
    int tables = 0;
    for (size_t at = body.find("<table"); at != std::string::npos;
         at = body.find("<table", at + 1)) {
      const size_t end = body.find("</table>", at);
      const size_t row = body.find("<tr>", at);
      if (row == std::string::npos || row > end) continue;
      ++tables;
      EXPECT_EQ(body.compare(row, 35, "<tr><td nowrap style='width:8.0mm'>"), 0)
          << c.name << ": " << body.substr(row, 80);
    }
    EXPECT_EQ(tables, 2 * static_cast<int>(c.teams.size())) << c.name;
    EXPECT_EQ(1 + TextExportTest::OutputTest::Count(body, Frm6100::kPageBreak), c.pages) << c.name;
    Frm9330::Params p;
    p.head_file = Mod6000::HeadTemplatePath();
    p.pmstrFileName = (dir_.path() / (std::string(c.name) + ".doc")).string();
    ASSERT_TRUE(Frm9330::Writer(db_, p).Timer1_Timer().after_action_ok);
    fs::path pdf;
    ASSERT_TRUE(office::ConvertToPdf(p.pmstrFileName, dir_.path(), &pdf).ok);
    KeepPages(pdf, c.name);
    EXPECT_EQ(PdfPages(pdf), c.pages) << c.name;
    // The first affiliation's 26th competitor heads its second column on page 1, as far from
    // the column's edge as the 25 over it, and its name is as wide as theirs.
    const std::vector<Word> words = PdfWords(pdf, dir_.path());
    auto find = [&](const std::string& text) -> const Word* {
      for (const Word& w : words) {
        if (w.text == text) return &w;
      }
      return nullptr;
    };
    const double margin = 14.0 / 25.4 * 72;
    const double column = (210.0 - 28.0 + 5.0) / 4 / 25.4 * 72;
    const Word* first = find("100");
    const Word* moved = find("125");
    const Word* firstName = find("100");
    const Word* movedName = find("125");
    ASSERT_TRUE(first && moved) << c.name;
    for (const Word& w : words) {
      if (w.page == first->page && std::abs(w.y - first->y) < 2 && w.x > first->x1 &&
          w.text == "選手")
        firstName = &w;
      if (w.page == moved->page && std::abs(w.y - moved->y) < 2 && w.x > moved->x1 &&
          w.text == "選手")
        movedName = &w;
    }
    EXPECT_EQ(moved->page, 1) << c.name;
    EXPECT_NEAR(moved->x - first->x, column, 2) << c.name;
    EXPECT_LT(moved->y, first->y + 5) << c.name;
    EXPECT_NEAR(movedName->x1 - movedName->x, firstName->x1 - firstName->x, 0.5) << c.name;
    EXPECT_NEAR(first->x, margin, column / 4) << c.name;
  }
}

}  // namespace
}  // namespace ryvale::test
