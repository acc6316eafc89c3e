// Entrants of no ranking group are one group wherever results are listed by group, whether their
// [集計部門] is Null or an empty text: a final of two heats, one heat's slots Null and the other's
// empty, ranked alternately across the heats, and a long jump whose rows alternate the same way,
// print as one band in rank order on the rendered results document, the web page and the Excel
// result list's cells (and the record page text, the newspaper text and the federation file).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "core/cp932.h"
#include "office/docx_package.h"
#include "office/office_service.h"
#include "office/xlsx/workbook.h"
#include "output/affiliation_lists.h"
#include "output/excel/excel_templates.h"
#include "output/excel/result_list.h"
#include "output/newspaper_text.h"
#include "output/programme_docx.h"
#include "output/read_back.h"
#include "output/record_page_text.h"
#include "output/web_fixture.h"
#include "output/word_programme.h"
#include "output/writer_ports.h"
#include "ranking/ranking_wiring.h"
#include "support/build_paths.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

// Rank r is bib 100 + r, named by r's kanji; heat 1 runs ranks 1, 3, 5, heat 2 ranks 2, 4, 6.
const std::vector<std::string> kNames = {"一", "二", "三", "四", "五", "六"};
std::string NameOf(int rank) { return "選手" + kNames[static_cast<size_t>(rank - 1)]; }
std::string TeamOf(int rank) { return "チーム" + kNames[static_cast<size_t>(rank - 1)]; }

class NoGroupBands : public WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    InstallRankingHooks();
    excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
    Prop("競技会名", "県記録会");
    Prop("期日1", "2024/05/03");
    Prop("入賞順位", "8");
    WebEvent sprint;
    sprint.heats = {2, 0, 0};
    sprint.rounds = {"決勝", "", ""};
    m100_ = AddEvent(sprint);
    WebEvent relay = sprint;
    relay.kind = 1;
    relay.name = "4×100mR";
    relay_ = AddEvent(relay);
    WebEvent jump;
    jump.kind = 2;
    jump.name = "走幅跳";
    jump.heats = {0, 0, 0};
    jump.lanes = {0, 0, 0};
    jump_ = AddEvent(jump);
    for (int heat = 1; heat <= 2; ++heat) {
      for (int lane = 1; lane <= 3; ++lane) {
        const int rank = 2 * lane - 2 + heat;
        WebEntry e;
        e.heat = heat;
        e.lane = lane;
        e.bib = 100 + rank;
        e.name = NameOf(rank);
        e.team = "岡山ＡＣ";
        AddEntry(m100_, 0, e);
        WebResult r;
        r.heat = heat;
        r.lane = lane;
        r.place = lane;
        r.time = 1000 + 10 * rank;
        AddResult(m100_, 0, r);
        WebRelay t;
        t.heat = heat;
        t.lane = lane;
        t.team = TeamOf(rank);
        AddRelay(relay_, 0, t);
        r.time = 4000 + 10 * rank;
        AddResult(relay_, 0, r);
      }
    }
    for (int rank = 1; rank <= 6; ++rank) {
      WebField f;
      f.order = rank % 2 ? (rank + 1) / 2 : 3 + rank / 2;
      f.bib = 100 + rank;
      f.name = NameOf(rank);
      f.team = "岡山ＡＣ";
      f.mark = 700 - 10 * rank;
      f.rank = rank;
      AddField(jump_, f);
    }
    // Heat 1 and the odd ranks of the jump hold Null, the others an empty text.
    db_.Execute("UPDATE [マスタ_エントリー] SET [集計部門] = NULL WHERE [組] = 1");
    db_.Execute("UPDATE [マスタ_Rエントリー] SET [集計部門] = NULL WHERE [組] = 1");
    db_.Execute("UPDATE [マスタ_フィールド] SET [集計部門] = NULL WHERE [ナンバー] % 2 = 1");
  }
  void TearDown() override {
    excel::SetTemplateFolderForTesting({});
    WebTest::TearDown();
  }

  // The ranks whose tokens `text` holds, in the order it holds them.
  static std::vector<int> Order(const std::string& text, const std::vector<std::string>& tokens) {
    std::vector<std::pair<size_t, int>> at;
    for (size_t r = 0; r < tokens.size(); ++r) {
      for (size_t p = text.find(tokens[r]); p != std::string::npos; p = text.find(tokens[r], p + 1))
        at.emplace_back(p, static_cast<int>(r) + 1);
    }
    std::sort(at.begin(), at.end());
    std::vector<int> ranks;
    for (const auto& [p, rank] : at) ranks.push_back(rank);
    return ranks;
  }

  int32_t m100_ = 0, relay_ = 0, jump_ = 0;
};

const std::vector<int> kInRankOrder = {1, 2, 3, 4, 5, 6};
// The times and marks of ranks 1 to 6.
const std::vector<std::string> kSprint = {"10.10", "10.20", "10.30", "10.40", "10.50", "10.60"};
const std::vector<std::string> kRelay = {"40.10", "40.20", "40.30", "40.40", "40.50", "40.60"};
const std::vector<std::string> kJump = {"6m90", "6m80", "6m70", "6m60", "6m50", "6m40"};
const std::vector<std::string> kBibs = {"101", "102", "103", "104", "105", "106"};
const std::vector<std::string> kAthletes = {"選手一", "選手二", "選手三",
                                            "選手四", "選手五", "選手六"};
const std::vector<std::string> kTeams = {"チーム一", "チーム二", "チーム三",
                                         "チーム四", "チーム五", "チーム六"};
// The 100m's athletes, then the long jump's.
const std::vector<int> kTwiceInRankOrder = {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6};

// The results document as a reader prints it, the .docx and the old-form .doc alike: after the
// heats, the overall section lists the six in rank order in one table (read by the bibs or the
// times: the names are spaced out); the long jump lists its six marks in rank order.
TEST_F(NoGroupBands, TheRenderedResultsDocumentPrintsOneBand) {
  struct Case {
    const char* what;
    bool doc;
    int32_t event;
    const char* after;
    const std::vector<std::string>& tokens;
  } cases[] = {{"100m", false, m100_, "総合", kBibs},
               {"relay", false, relay_, "総合", kRelay},
               {"long jump", false, jump_, "競技結果", kJump},
               {"100m doc", true, m100_, "総合", kSprint},
               {"relay doc", true, relay_, "総合", kRelay},
               {"long jump doc", true, jump_, "競技結果", kJump}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = dir_.path() / (std::string(c.what) + (c.doc ? ".doc" : ".docx"));
    if (c.doc) {
      Frm6100::Params p;
      p.pmintKbn = Frm6100::kResult;
      p.pmlngEventID = c.event;
      p.pmlngRound = -1;
      p.pmstrTitle = "競技結果";
      p.pmblnSogo = true;
      p.pmstrFileName = file.string();
      const Frm6100::RunOutcome out = Frm6100::Writer(db_, p).Timer1_Timer();
      ASSERT_TRUE(out.converted && out.after_action_ok) << out.message;
    } else {
      Frm9460::Params p;
      p.pmintKbn = Frm9460::kResult;
      p.pmlngEventID = c.event;
      p.pmlngRound = c.event == jump_ ? 2 : 0;
      p.pmstrTitle = "競技結果";
      p.pmblnSogo = true;
      p.pmstrFileName = file.string();
      ASSERT_TRUE(Frm9460::Writer(db_, p).Timer1_Timer().written);
    }
    fs::path pdf;
    const office::ActionResult r = office::ConvertToPdf(file, dir_.path(), &pdf);
    ASSERT_TRUE(r.ok) << r.message;
    KeepPages(pdf, std::string("no_group_") + c.what);
    // The words below the heading as the page sets them, line by line; a word may hold the
    // bracket or the name before a time.
    std::vector<Word> words = PdfWords(pdf, dir_.path());
    const auto head =
        std::find_if(words.begin(), words.end(), [&](const Word& w) { return w.text == c.after; });
    ASSERT_NE(head, words.end());
    const Word at = *head;
    std::erase_if(words, [&](const Word& w) {
      return w.page < at.page || (w.page == at.page && w.y <= at.y + 1);
    });
    std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
      return std::tie(a.page, a.y, a.x) < std::tie(b.page, b.y, b.x);
    });
    std::vector<int> ranks;
    for (const Word& w : words) {
      for (size_t t = 0; t < c.tokens.size(); ++t) {
        if (w.text.find(c.tokens[t]) != std::string::npos) ranks.push_back(static_cast<int>(t) + 1);
      }
    }
    EXPECT_EQ(ranks, kInRankOrder);
  }
}

// The results web page: the overall section (and the long jump's list) is one table in rank
// order, with no group caption.
TEST_F(NoGroupBands, TheWebPageListsOneTableInRankOrder) {
  struct Case {
    const char* what;
    int32_t event;
    const std::vector<std::string>& tokens;
  } cases[] = {{"100m", m100_, kSprint}, {"relay", relay_, kRelay}, {"long jump", jump_, kJump}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string page = Page(Kind(Frm6120::kResult, c.event));
    const size_t overall = c.event == jump_ ? page.find("<table") : page.find("<H2>総合</H2>");
    ASSERT_NE(overall, std::string::npos) << page;
    const std::string section = page.substr(overall);
    EXPECT_EQ(Count(section, "<table"), 1) << section;
    EXPECT_EQ(section.find("【"), std::string::npos) << section;
    EXPECT_EQ(Order(section, c.tokens), kInRankOrder) << section;
  }
}

// The Excel result lists: the final list (kind 0) of the 100m and the relay, and the long jump in
// both kinds, have their six side by side in rank order in the workbook's cells.
TEST_F(NoGroupBands, TheExcelResultListsHoldOneBandInRankOrder) {
  ProgressPanel panel;
  for (const char* kind : {"0", "1"}) {
    SCOPED_TRACE(kind);
    Frm3030::ResultList list(db_, panel);
    list.options.kind = kind;
    const fs::path out = dir_.path() / (std::string("list") + kind + ".xlsx");
    ASSERT_TRUE(list.Run(out));
    const xlsx::Workbook wb = xlsx::Workbook::Open(out);
    std::string cells;
    for (int s = 0; s < wb.SheetCount(); ++s) {
      const xlsx::Sheet& sheet = wb.sheet(s);
      for (int row = 1; row <= sheet.LastRow(); ++row) {
        for (int col = 1; col <= sheet.LastColumn(); ++col) cells += sheet.Value(row, col) + "|";
        cells += "\n";
      }
    }
    // Kind 1 lists the track rounds heat by heat; its long jump is the list by rank.
    EXPECT_EQ(Order(cells, kJump), kInRankOrder) << cells;
    if (kind[0] == '0') {
      EXPECT_EQ(Order(cells, kSprint), kInRankOrder) << cells;
      EXPECT_EQ(Order(cells, kRelay), kInRankOrder) << cells;
    }
  }
}

// The texts for the record page and the newspaper, and the results by affiliation: each event's
// rows follow one another in rank order, and the newspaper has one line for each event with its
// best three.
TEST_F(NoGroupBands, TheTextsAndTheListByAffiliationKeepOneGroup) {
  const fs::path page = dir_.path() / "page.txt", paper = dir_.path() / "paper.txt";
  ASSERT_TRUE(Frm9280::Writer(db_, nullptr).OutputResultMain(page, 8));
  const std::string page_text = cp932::Decode(Mod6001::ReadFileBytes(page));
  EXPECT_EQ(Order(page_text, kAthletes), kTwiceInRankOrder) << page_text;
  EXPECT_EQ(Order(page_text, kTeams), kInRankOrder) << page_text;
  ASSERT_EQ(Frm9020::Writer(db_, nullptr).OutputBest3(paper), Frm9020::Outcome::kWritten);
  const std::string paper_text = cp932::Decode(Mod6001::ReadFileBytes(paper));
  EXPECT_EQ(Count(paper_text, "▽百㍍"), 1) << paper_text;
  EXPECT_EQ(Count(paper_text, "▽走り幅跳び"), 1) << paper_text;
  for (const char* best : {"①選手一", "②選手二", "③選手三"}) {
    EXPECT_EQ(Count(paper_text, best), 2) << best << "\n" << paper_text;
  }
  Frm9470::Params p;
  p.pmintKbn = output::kTeamResults;
  std::string body;
  ASSERT_TRUE(Frm9470::Writer(db_, p).MakeXML_document(body));
  EXPECT_EQ(Order(body, kAthletes), kTwiceInRankOrder) << body;
}

}  // namespace
}  // namespace ryvale::test
