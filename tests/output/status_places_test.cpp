// A row with a status has no place in any output that writes places, whatever its place column
// holds: the results CSV (which carries the status word in the place field instead), the record
// page and newspaper texts, the web pages, the road-relay file and the Excel result lists, each
// written from one final with every status word and a disqualified winner who keeps his time; and
// such a row gets no certificate.

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "office/certificates.h"
#include "office/docx_package.h"
#include "output/excel/result_list.h"
#include "output/newspaper_text.h"
#include "output/programme_docx.h"
#include "output/record_page_text.h"
#include "output/results_csv.h"
#include "output/road_relay_export.h"
#include "output/status_meet_fixture.h"
#include "output/web_fixture.h"
#include "ranking/ranking_wiring.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

// The family names of the rows with a status, as every output shows them.
const std::vector<std::string> kStatusNames = {"甲野",   "丙田", "丁村", "己山", "庚田", "ＡＢＣ",
                                               "ＧＨＩ", "高橋", "小林", "山本", "中村"};
const std::vector<std::string> kStatusBibs = {"101", "103", "104", "106", "107",
                                              "301", "303", "304", "305"};

bool IsStatusName(const std::string& text) {
  for (const std::string& n : kStatusNames) {
    if (text.find(n) != std::string::npos) return true;
  }
  return false;
}

bool HasDigit(const std::string& s) {
  for (char c : s) {
    if (std::isdigit(static_cast<unsigned char>(c))) return true;
  }
  return false;
}

std::vector<std::string> Split(const std::string& text, const std::string& by) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t at = text.find(by); at != std::string::npos; at = text.find(by, from)) {
    out.push_back(text.substr(from, at - from));
    from = at + by.size();
  }
  out.push_back(text.substr(from));
  return out;
}

std::string ReadText(const fs::path& p) { return cp932::Decode(Mod6001::ReadFileBytes(p)); }

class StatusPlaces : public WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    InstallRankingHooks();
    ids_ = BuildStatusMeet(db_);
  }

  StatusMeetIds ids_;
};

TEST_F(StatusPlaces, TheResultsCsvCarriesTheStatusWordInThePlaceField) {
  const fs::path file = dir_.path() / "results.csv";
  Frm9170::ResultOptions all;
  all.sogo = true;
  ASSERT_TRUE(Frm9170::ResultWriter(db_, nullptr).OutputResultMain(file, 0, -1, all));
  const std::string text = ReadText(file);
  int status_lines = 0;
  std::vector<std::string> overall;
  for (const std::string& line : Split(text, "\r\n")) {
    const std::vector<std::string> f = Split(line, ",");
    if (f.size() < 18) continue;
    if (f[2] == "総合") overall.push_back(f[6] + "|" + f[4]);
    if (!IsStatusName(f[7]) && !IsStatusName(f[10])) continue;
    ++status_lines;
    EXPECT_FALSE(HasDigit(f[4])) << line;
    EXPECT_FALSE(Mod0000::ParseStatus(f[4]).empty()) << line;
  }
  // 5 runners, 2 teams and 4 jumpers, each line of its round.
  EXPECT_EQ(status_lines, 11);
  EXPECT_NE(text.find(",決勝,1,失格,1,101,甲野 一郎,"), std::string::npos) << text;
  EXPECT_NE(text.find(",10秒40,"), std::string::npos) << "the disqualified time is shown";
  EXPECT_NE(text.find(",決勝,2,1,1,105,"), std::string::npos) << text;
  // The overall block of the 100m lists its placed runners only (the relay and the jump, of one
  // heat, have none).
  EXPECT_EQ(overall, (std::vector<std::string>{"105|1", "102|2", "108|3"})) << text;
}

TEST_F(StatusPlaces, TheRecordPageAndTheNewspaperListThePlacedOnly) {
  const fs::path page = dir_.path() / "page.txt", paper = dir_.path() / "paper.txt";
  ASSERT_TRUE(Frm9280::Writer(db_, nullptr).OutputResultMain(page, 8));
  ASSERT_EQ(Frm9020::Writer(db_, nullptr).OutputBest3(paper), Frm9020::Outcome::kWritten);
  for (const fs::path& p : {page, paper}) {
    const std::string text = ReadText(p);
    SCOPED_TRACE(text);
    for (const std::string& name : kStatusNames) EXPECT_EQ(text.find(name), std::string::npos);
  }
  const std::string text = ReadText(paper);
  EXPECT_NE(text.find("▽百㍍①戊井"), std::string::npos) << text;
  EXPECT_NE(text.find("②乙川"), std::string::npos) << text;
  EXPECT_NE(text.find("▽四百㍍リレー①ＤＥＦ"), std::string::npos) << text;
}

TEST_F(StatusPlaces, TheResultPagesShowNoPlaceForAStatus) {
  for (int64_t id : {ids_.m100, ids_.relay, ids_.jump}) {
    const std::string page = Page(Kind(Frm6120::kResult, static_cast<int32_t>(id)));
    int rows = 0;
    for (const std::string& line : Split(page, "\r\n")) {
      if (line.rfind("<tr><td>", 0) != 0 || !IsStatusName(line)) continue;
      ++rows;
      const std::string first = line.substr(8, line.find("</td>") - 8);
      EXPECT_FALSE(HasDigit(first)) << line;
    }
    EXPECT_GT(rows, 0) << page;
  }
  // The winner of the 100m is the fastest runner who is not disqualified.
  const std::string page = Page(Kind(Frm6120::kResult, static_cast<int32_t>(ids_.m100)));
  EXPECT_NE(page.find("<tr><td>1</td><td>10.60<br>"), std::string::npos) << page;
  EXPECT_NE(page.find("<tr><td>1</td><td>10.60(-0.5)<br>"), std::string::npos) << page;
  EXPECT_EQ(page.find("<tr><td>4"), std::string::npos) << page;
}

// The results document of the long jump, as the print and programme dialogs make it (with and
// without the overall lists, by rank and in trial order): the disqualified jumper keeps the
// place typed before the status, but no place is printed for her.
TEST_F(StatusPlaces, TheResultsDocumentPrintsNoPlaceForAJumperWithAStatus) {
  // The first cell of the result row that names `who`.
  const auto place_cell = [](const std::string& doc, const std::string& who) {
    const size_t at = doc.find(who);
    if (at == std::string::npos) return std::string("(no row)");
    const size_t row = doc.rfind("<w:tr>", at);
    return doc.substr(row, doc.find("</w:tc>", row) - row);
  };
  for (const bool overall : {false, true}) {
    for (const bool trial_order : {false, true}) {
      SCOPED_TRACE(std::string(overall ? "総合" : "") + (trial_order ? " 試技順" : ""));
      Frm9460::Params p;
      p.pmintKbn = Frm9460::kResult;
      p.pmlngEventID = static_cast<int32_t>(ids_.jump);
      p.pmlngRound = 2;
      p.pmstrTitle = "競技結果";
      p.pmblnSogo = overall;
      p.pmintShigijun = trial_order;
      std::string doc;
      ASSERT_TRUE(Frm9460::Writer(db_, p).MakeXML_document(doc));
      EXPECT_EQ(place_cell(doc, "高橋").find("</w:t>"), std::string::npos)
          << place_cell(doc, "高橋");
      EXPECT_NE(place_cell(doc, "伊藤").find(">2</w:t>"), std::string::npos)
          << place_cell(doc, "伊藤");
    }
  }
}

// A disqualified runner, team or jumper keeps the time or mark, but no certificate is made of it:
// not for the whole event, nor for the one lane (field: trial order) the pop-up menu asks for.
TEST_F(StatusPlaces, CertificatesAreMadeForRowsWithoutAStatusOnly) {
  const fs::path scratch = dir_.path() / "scratch.db";
  auto certificates = [&](int64_t id, const std::string& heats, int32_t lane) {
    Mod6090::TableClear(scratch);
    const int32_t n = Mod6090::OutputKirokusho(nullptr, db_, scratch, static_cast<int32_t>(id), -1,
                                               heats, lane, 1);
    std::vector<std::string> rows;
    for (const office::CertificateRow& r : Mod6090::ReadRows(scratch)) {
      rows.push_back(r.values.at("競技者名") + r.values.at("チーム名") + "|" + r.values.at("記録") +
                     "|" + r.values.at("総合順位"));
    }
    EXPECT_EQ(n, static_cast<int32_t>(rows.size()));
    return rows;
  };
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    int64_t id;
    const char* heats;
    int32_t lane;
    V rows;
  } cases[] = {
      {"the 100m, by heat and place",
       ids_.m100,
       "",
       0,
       {"乙川\t二郎|10秒70|2", "戊井\x01五郎|10秒60|1", "辛島 八郎|10秒90|3"}},
      {"the disqualified winner of heat 1", ids_.m100, "1", 1, {}},
      {"the runner beside him", ids_.m100, "1", 2, {"乙川\t二郎|10秒70|2"}},
      {"the relay final", ids_.relay, "", 0, {"ＤＥＦ|42秒50|1"}},
      {"the disqualified team", ids_.relay, "1", 1, {}},
      {"the long jump", ids_.jump, "", 0, {"伊藤 恵|5m50|2"}},
      {"the disqualified jumper", ids_.jump, "", 1, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(certificates(c.id, c.heats, c.lane), c.rows) << c.what;
  }
}

TEST_F(StatusPlaces, TheRoadRelayFileGivesNoPlaceDigitsForAStatus) {
  const fs::path file = dir_.path() / "road.txt";
  ASSERT_TRUE(Frm9440::OutputResult(db_, nullptr, file, static_cast<int32_t>(ids_.m100), 2));
  // By heat, then place; rows with a status by the order of their words, each with its bib and
  // any time it keeps, but no place.
  EXPECT_EQ(Mod6001::ReadFileBytes(file),
            "000201020000107000001070\r\n"
            "01010000104000001040\r\n"
            "0104\r\n"
            "0103\r\n"
            "000101050000106000001060\r\n"
            "000201080000109000001090\r\n"
            "0107\r\n"
            "0106\r\n");
}

TEST_F(StatusPlaces, TheExcelListsShowNoPlaceForAStatus) {
  ProgressPanel panel;
  for (const char* kind : {"0", "1"}) {
    SCOPED_TRACE(kind);
    Frm3030::ResultList list(db_, panel);
    for (int i = 0; i < 4; ++i) {
      list.mstrWorkFile[static_cast<size_t>(i)] =
          dir_.path() / ("work" + std::to_string(i) + ".txt");
    }
    list.options.kind = kind;
    SelectedEvents = {0};
    ASSERT_TRUE(list.OutputWorkFile(kind[0] - '0', -1, 4));
    std::string text;
    for (const fs::path& p : list.mstrWorkFile)
      text += Mod6001::ReadFileBytes(p);  // the work files are UTF-8
    for (const std::string& bib : kStatusBibs) {
      // The field before the bib is the place.
      for (size_t at = text.find("\t" + bib + "\t"); at != std::string::npos;
           at = text.find("\t" + bib + "\t", at + 1)) {
        const size_t before = text.rfind('\t', at - 1);
        EXPECT_EQ(text.substr(before + 1, at - before - 1), "") << bib << "\n" << text;
      }
    }
    EXPECT_NE(text.find("\t1\t105\t"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace ryvale::test
