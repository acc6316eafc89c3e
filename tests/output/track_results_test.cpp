// Individual track results: rows per heat with places, records, remarks and qualification marks,
// wind headings, and long heats flowing through two columns over pages.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>

#include "core/cp932.h"
#include "exchange/federation_output.h"
#include "exchange/federation_output_fixture.h"
#include "exchange/import_fixture.h"
#include "output/output_fixture.h"
#include "output/word_programme.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

// Rows of each heat table (style T03), in document order.
std::vector<int> RowsPerBlock(const std::string& out) {
  std::vector<int> counts;
  const std::string mark = "<w:tblStyle w:val=\"T03\"/>";
  for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
    const size_t end = out.find("</w:tbl>", at);
    counts.push_back(OutputTest::Count(out.substr(at, end - at), "<w:tr>"));
  }
  return counts;
}

class TrackResultsTest : public OutputTest {};

TEST_F(TrackResultsTest, LongHeatsFlowOverPages) {
  struct Case {
    int rows;
    std::vector<int> blocks;
  } cases[] = {{300, {52, 52, 55, 55, 43, 43}}, {200, {52, 52, 48, 48}}, {30, {15, 15}}};
  for (const Case& c : cases) {
    OutEvent e;
    e.heats0 = 1;
    e.lanes0 = c.rows;
    e.wind = true;  // the wind text makes a heat heading: heading height 34
    int32_t ev = AddEvent(e);
    {
      Transaction t(db_);
      for (int i = 1; i <= c.rows; ++i) AddResult(ev, 0, 1, i, i, 1000 + i);
      t.Commit();
    }
    Frm9460::Params p;
    p.pmintKbn = Frm9460::kResult;
    Frm9460::Writer w(db_, p);
    const std::string out = w.OutResult1ForTesting(ev, 0, true, 0);
    EXPECT_TRUE(WellFormed("<r xmlns:w=\"w\">" + out + "</r>")) << c.rows;
    EXPECT_EQ(RowsPerBlock(out), c.blocks) << c.rows;
    EXPECT_EQ(Count(out, "<w:br w:type=\"page\"/>"), static_cast<int>(c.blocks.size()) / 2 - 1)
        << c.rows;
  }
}

TEST_F(TrackResultsTest, RecordsPlacesAndMarks) {
  OutEvent e;
  e.heats0 = 3;
  e.wind = true;
  int32_t ev = AddEvent(e);
  AddResult(ev, 0, 1, 4, 1, 1034, "", "大会新");
  AddResult(ev, 0, 1, 5, 2, 1050);
  AddResult(ev, 0, 1, 6, std::nullopt, std::nullopt, "失格", "", "A&B");
  AddResult(ev, 0, 1, 7, 3, std::nullopt, "", "R168-7");
  AddResult(ev, 0, 2, 3, 1, 1100, "", "", "選手", "");
  AddResult(ev, 0, 3, 3, 1, 1200);
  db_.Execute(
      "INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組], [風]) VALUES (?, 0, 1, 12),"
      " (?, 0, 2, -3)",
      ev, ev);
  Frm9460::Params p;
  p.pmintKbn = Frm9460::kResult;
  p.pmblnPassDisp = true;
  Frm9460::Writer w(db_, p);
  const std::string out = w.OutResult1ForTesting(ev, 0, true, 0);
  ASSERT_TRUE(WellFormed("<r xmlns:w=\"w\">" + out + "</r>"));
  EXPECT_NE(out.find("<w:t>【1組】(    +1.2   ｍ)</w:t>"), std::string::npos);
  EXPECT_NE(out.find("<w:t>【2組】(    -0.3   ｍ)</w:t>"), std::string::npos);
  EXPECT_NE(out.find("<w:t>【3組】(＋・－　　　　ｍ)</w:t>"), std::string::npos);
  // A record with a remark: record over the remark.
  EXPECT_NE(out.find("<w:pStyle w:val=\"P0A_09\"/></w:pPr><w:r><w:rPr><w:w w:val=\"122\"/></w:rPr>"
                     "<w:t>10.34</w:t></w:r></w:p><w:p><w:pPr><w:pStyle w:val=\"P0A_07\"/></w:pPr>"
                     "<w:r><w:t>大会新</w:t></w:r></w:p>"),
            std::string::npos);
  // A status word without a place; a remark alone stands in the record style; names escaped.
  EXPECT_NE(out.find("<w:t>失格</w:t>"), std::string::npos);
  EXPECT_NE(out.find("<w:pStyle w:val=\"P0A\"/></w:pPr><w:r><w:t>R168-7</w:t>"), std::string::npos);
  EXPECT_NE(out.find("A&amp;B"), std::string::npos);
  // The lane in brackets; the place of a row without a record stays empty.
  EXPECT_NE(out.find("<w:t>[ 4]</w:t>"), std::string::npos);
  EXPECT_EQ(Count(out, "<w:pStyle w:val=\"P04\"/></w:pPr><w:r><w:t>3</w:t>"), 0);
  // An empty affiliation: empty parenthesis cells.
  const size_t heat2 = out.find("【2組】");
  const std::string h2 = out.substr(heat2, out.find("</w:tbl>", heat2) - heat2);
  EXPECT_EQ(Count(h2, "<w:t>(</w:t>"), 0);
  // Three short heats: heat 3 on the left with a free right block beside it.
  EXPECT_EQ(Count(out, "<w:tblStyle w:val=\"T01\"/>"), 1);
  const std::string flat = std::regex_replace(out, std::regex("\r\n"), "");
  EXPECT_NE(flat.find("</w:tbl><w:p/></w:tc><w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc><w:tc>"
                      "<w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc></w:tr>"),
            std::string::npos);
}

// A disqualified runner keeps his time and the place preset for his row: the time shows with
// the status, the place does not.
TEST_F(TrackResultsTest, ADisqualifiedTimeHasNoPlace) {
  OutEvent e;
  int32_t ev = AddEvent(e);
  AddResult(ev, 0, 1, 1, 1, 1034, "失格");
  AddResult(ev, 0, 1, 2, 2, 1050);
  Frm9460::Params p;
  p.pmintKbn = Frm9460::kResult;
  Frm9460::Writer w(db_, p);
  const std::string out = w.OutResult1ForTesting(ev, 0, true, 0);
  ASSERT_TRUE(WellFormed("<r xmlns:w=\"w\">" + out + "</r>"));
  EXPECT_NE(out.find("<w:t>10.34失格</w:t>"), std::string::npos) << out;
  EXPECT_EQ(Count(out, "<w:pStyle w:val=\"P04\"/></w:pPr><w:r><w:t>1</w:t>"), 0) << out;
  EXPECT_EQ(Count(out, "<w:pStyle w:val=\"P04\"/></w:pPr><w:r><w:t>2</w:t>"), 1) << out;
}

// A road race whose final kept a hand-timing tick from another kind of event: its times are
// whole seconds all the same, and every output writes them.
TEST_F(TrackResultsTest, AHandTimedRoadRaceKeepsItsTimesInEveryOutput) {
  const test::FederationMeetIds ids = test::BuildFederationMeet(db_);
  db_.Execute("UPDATE [マスタ_実施競技] SET [計測単位2] = 1 WHERE [ID] = ?", ids.marathon);
  Mod3030::SelectAllEvents(db_);
  const fs::path folder = dir_.path() / "fed";
  fs::create_directories(folder);
  const struct {
    const char* output;
    std::function<std::string()> write;
    const char* time;
  } outputs[] = {
      {"results .docx",
       [&] {
         Frm9460::Params p;
         p.pmintKbn = Frm9460::kResult;
         p.pmlngEventID = static_cast<int32_t>(ids.marathon);
         p.pmlngRound = 2;
         std::string body;
         EXPECT_TRUE(Frm9460::Writer(db_, p).MakeXML_document(body));
         return body;
       },
       "<w:t>2:15:30</w:t>"},
      {"results .doc",
       [&] {
         Frm6100::Params p;
         p.pmintKbn = Frm6100::kResult;
         p.pmlngEventID = static_cast<int32_t>(ids.marathon);
         p.pmlngRound = 2;
         std::string body;
         EXPECT_TRUE(Frm6100::Writer(db_, p).WriteBody(body));
         return body;
       },
       ">2:15:30<"},
      {"federation file 06",
       [&] {
         exchange::FederationOutput w(db_, nullptr);
         w.GetMstProperty();
         w.GetNewRecString();
         const std::string name = "24330123" + exchange::FederationFileSuffix(6);
         EXPECT_TRUE(w.OutputCSV_00Main(6, folder, name, 2, dir_.path() / "in"));
         return cp932::Decode(ReadBytes(folder / name));
       },
       ",2:15:30*,"},
  };
  for (const auto& o : outputs) {
    const std::string out = o.write();
    EXPECT_NE(out.find(o.time), std::string::npos) << o.output << "\n" << out;
  }
}

// A road race has no lanes: its results, .docx and .doc alike, print nothing in the lane column
// where a track race prints "[ 4]", not an empty "[  ]" for every runner.
TEST_F(TrackResultsTest, ARoadRacePrintsNoEmptyLaneBrackets) {
  const test::FederationMeetIds ids = test::BuildFederationMeet(db_);
  Frm9460::Params docx;
  docx.pmintKbn = Frm9460::kResult;
  docx.pmlngEventID = static_cast<int32_t>(ids.marathon);
  docx.pmlngRound = 2;
  std::string body;
  ASSERT_TRUE(Frm9460::Writer(db_, docx).MakeXML_document(body));
  ASSERT_NE(body.find("<w:t>2:15:30</w:t>"), std::string::npos);
  EXPECT_FALSE(std::regex_search(body, std::regex(R"(\[(\s|&nbsp;|　)*\])"))) << body;
  Frm6100::Params doc;
  doc.pmintKbn = Frm6100::kResult;
  doc.pmlngEventID = static_cast<int32_t>(ids.marathon);
  doc.pmlngRound = 2;
  body.clear();
  ASSERT_TRUE(Frm6100::Writer(db_, doc).WriteBody(body));
  ASSERT_NE(body.find(">2:15:30<"), std::string::npos);
  EXPECT_FALSE(std::regex_search(body, std::regex(R"(\[(\s|&nbsp;|　)*\])"))) << body;
}

TEST_F(TrackResultsTest, QualificationMarksAndOpenCompetitors) {
  OutEvent e;
  e.heats0 = 1;
  int32_t ev = AddEvent(e);
  for (int lane = 1; lane <= 3; ++lane) AddResult(ev, 0, 1, lane, lane, 1000 + lane);
  Frm9460::Params p;
  p.pmintKbn = Frm9460::kResult;
  p.pmblnPassDisp = true;
  Frm9460::Writer w(db_, p);
  std::string out = w.OutResult1ForTesting(ev, 0, true, 0);
  // RankAll ran: no qualification set up, so no marks; every row ranked.
  EXPECT_EQ(Count(out, " Q<"), 0);
  db_.Execute(
      "UPDATE [マスタ_実施競技] SET [通過着0] = 1, [通過プラス0] = 0, [組数1] = 1, [レーン数1] = 8 "
      "WHERE [ID] = ?",
      ev);
  out = Frm9460::Writer(db_, p).OutResult1ForTesting(ev, 0, true, 0);
  EXPECT_NE(out.find("<w:t>10.01 Q</w:t>"), std::string::npos);
  db_.Execute(
      "INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('集計除外部門', 'OPN')");
  db_.Execute("UPDATE [マスタ_エントリー] SET [集計部門] = 'OPN' WHERE [レーン] = 1");
  p.pmbytDistOpen = 1;
  out = Frm9460::Writer(db_, p).OutResult1ForTesting(ev, 0, true, 0);
  EXPECT_NE(out.find("<w:t>OP</w:t>"), std::string::npos);
}

// A split heading (event title, then the round caption on a line of its own) of results and
// order lists names the event and holds the caption as a run, as the programme's does: a bare
// caption in the paragraph would be no text to a reader, and a control character in the round's
// name would reach the part.
TEST_F(TrackResultsTest, SplitHeadingsOfResultsAndOrderListsHoldRuns) {
  OutEvent track;
  track.round0 = "予選\x1A";
  const int32_t trackEvent = AddEvent(track);
  AddResult(trackEvent, 0, 1, 1, 1, 1001);
  OutEvent relay = track;
  relay.kind = 1;
  relay.name = "4x100mR";
  const int32_t relayEvent = AddEvent(relay);
  db_.Execute(
      "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名])"
      " VALUES (?, 0, 1, 1, '東高')",
      relayEvent);
  const struct {
    int kind;
    int32_t event;
    const char* title;
  } cases[] = {{Frm9460::kResult, trackEvent, "一般男子 １００ｍ"},
               {Frm9460::kOrder, relayEvent, "一般男子 ４ｘ１００ｍＲ"}};
  for (const auto& c : cases) {
    Frm9460::Params p;
    p.pmintKbn = c.kind;
    p.pmlngEventID = c.event;
    p.pmlngRound = 0;
    p.pmblnSepRound = true;
    p.pmblnPrtGR = true;  // the order list's event head comes with the meet records
    const std::string body = Body(p);
    ASSERT_TRUE(WellFormed(body)) << c.kind;
    EXPECT_NE(
        body.find(std::string("<w:pStyle w:val=\"P01\"/></w:pPr><w:r><w:t>") + c.title + "</w:t>"),
        std::string::npos)
        << c.kind;
    EXPECT_NE(body.find("<w:pStyle w:val=\"P0E\"/></w:pPr><w:r><w:t>予選</w:t></w:r></w:p>"),
              std::string::npos)
        << c.kind;
  }
}

}  // namespace
}  // namespace ryvale::test
