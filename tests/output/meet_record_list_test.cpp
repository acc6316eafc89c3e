// The list of meet records set at the meet: the title, one table of twelve columns with a row per
// hit, a new page with the heading row again when the page is estimated full, the texts of marks,
// winds, runners and remarks.

#include <gtest/gtest.h>

#include "output/affiliation_fixture.h"

namespace ryvale::test {
namespace {

using output::MeetRecordHit;

std::string P(const std::string& style, const std::string& text) {
  const bool padded = !text.empty() && (text.front() == ' ' || text.back() == ' ');
  return "<w:p><w:pPr><w:pStyle w:val=\"" + style + "\"/></w:pPr><w:r>" +
         (padded ? "<w:t xml:space=\"preserve\">" : "<w:t>") + text + "</w:t></w:r></w:p>";
}

std::string C(const std::string& content) {
  return "<w:tc><w:tcPr><w:noWrap/></w:tcPr>" + content + "</w:tc>";
}

MeetRecordHit TrackHit(int64_t mark) {
  MeetRecordHit h;
  h.kind = 0;
  h.date = "05/03";
  h.division = "一般男子";
  h.event = "100m";
  h.round = "決勝";
  h.mark = mark;
  h.wind = 15;
  h.name = "山田　太郎";
  h.grade = "3";
  h.team = "東高";
  h.ken = "東京";
  h.record = 1050;
  h.remark = "大会新";
  return h;
}

MeetRecordHit RelayHit() {
  MeetRecordHit h = TrackHit(4012);
  h.kind = 1;
  h.wind.reset();
  h.team = "東高";
  h.runners = {{"一走", "", "1"}, {"二走", "", "2"}, {"四走", "", "3"}};
  return h;
}

// The rows of each table, in order.
std::vector<int> RowsPerTable(const std::string& body) {
  std::vector<int> rows;
  size_t at = 0;
  while ((at = body.find("<w:tbl>", at)) != std::string::npos) {
    const size_t end = body.find("</w:tbl>", at);
    int n = 0;
    for (size_t r = body.find("<w:tr>", at); r != std::string::npos && r < end;
         r = body.find("<w:tr>", r + 1)) {
      ++n;
    }
    rows.push_back(n - 1);  // the heading row
    at = end;
  }
  return rows;
}

class MeetRecordListTest : public AffiliationTest {};

// The page fill: 35.5 with the title and heading row, 14.5 a row (58 a relay), 775 a page, 30 (or
// 73.5) on a new page: 51 rows on the first page and 52 on the next; relays 12 and 13.
TEST_F(MeetRecordListTest, PagesOfTheList) {
  struct Case {
    bool relay;
    int hits;
    std::vector<int> perPage;
  } cases[] = {
      {false, 51, {51}}, {false, 52, {51, 1}}, {false, 104, {51, 52, 1}},
      {true, 12, {12}},  {true, 13, {12, 1}},  {true, 26, {12, 13, 1}},
  };
  for (const Case& c : cases) {
    std::string out;
    Frm9480::ListWriter list(out);
    list.Open();
    for (int i = 0; i < c.hits; ++i) list.Hit(c.relay ? RelayHit() : TrackHit(1000 + i));
    list.Close();
    EXPECT_EQ(RowsPerTable(out), c.perPage) << c.relay << " " << c.hits;
    EXPECT_EQ(Count(out, "大会で樹立された記録"), 1);
    EXPECT_TRUE(WellFormed("<r xmlns:w=\"w\">" + out + "</r>"));
  }
  // The break: the table closed, a page-break paragraph, the heading row again, then the row.
  std::string out;
  Frm9480::ListWriter list(out);
  list.Open();
  for (int i = 0; i < 52; ++i) list.Hit(TrackHit(1000 + i));
  const size_t brk = out.find("</w:tbl>\r\n");
  ASSERT_NE(brk, std::string::npos);
  EXPECT_EQ(out.find("</w:tbl>\r\n<w:p><w:pPr><w:spacing w:line=\"20\" w:lineRule=\"exact\"/>"
                     "</w:pPr><w:r><w:br w:type=\"page\"/></w:r></w:p>\r\n"
                     "<w:tbl><w:tblPr><w:tblStyle w:val=\"T04\"/>"),
            brk);
  EXPECT_NE(out.find("<w:t>10秒51</w:t>", brk), std::string::npos);
  EXPECT_EQ(list.msngPageFill, 30);
}

// A row, cell by cell: texts fitted to their columns, the name spaced by NormalizeWidth, the wind
// with its sign, the record in the master's unit.
TEST_F(MeetRecordListTest, ARowOfTwelveCells) {
  std::string out;
  Frm9480::ListWriter list(out);
  list.Open();
  const size_t start = out.size();
  MeetRecordHit h = TrackHit(1034);
  h.mark_unit = 0;
  list.Hit(h);
  // A text that fills its column to the last character is condensed a little: the table's
  // border takes its room in the converted page ("05/03" would wrap onto a second line).
  auto Condensed = [](const std::string& style, int pct, const std::string& text) {
    return "<w:p><w:pPr><w:pStyle w:val=\"" + style + "\"/></w:pPr><w:r><w:rPr><w:w w:val=\"" +
           std::to_string(pct) + "\"/></w:rPr><w:t>" + text + "</w:t></w:r></w:p>";
  };
  const std::string expected =
      "<w:tr>" + C(Condensed("P06", 96, "05/03")) + C(P("P06", "一般男子")) + C(P("P06", "100m")) +
      C(P("P06", "決勝")) + C(P("P0A_C", "10秒34")) + C(Condensed("P0A_C", 95, "+1.5")) +
      C(P("P05", "山田 太郎")) + C(P("P06", "3")) + C(P("P05", "東高")) + C(P("P05", "東京")) +
      C(P("P06", "10秒50")) + C(P("P06", "大会新")) + "</w:tr>\r\n";
  EXPECT_EQ(out.substr(start), expected);
}

// Marks and winds as the list writes them.
TEST_F(MeetRecordListTest, MarksAndWinds) {
  struct Case {
    int kind, timeDisplay, markUnit, recordUnit;
    int64_t mark, record;
    std::optional<int64_t> wind;
    const char *markText, *windText, *recordText;
  } cases[] = {
      {0, 0, 1, 0, 103, 1034, 15, "10秒3", "+1.5", "10秒34"},
      {0, 1, 0, 1, 10234, 1024, -3, "1分02秒34", "-0.3", "1分02秒4"},
      {0, 3, 0, 0, 13512, 13600, std::nullopt, "1時間35分12秒", "", "1時間36分00秒"},
      {2, 0, 0, 0, 745, 740, 0, "7m45", " 0.0", "7m40"},
      {2, 2, 0, 0, 5432, 5400, std::nullopt, "5432点", "", "5400点"},
      {2, 0, 0, 0, 0, 0, std::nullopt, "記録なし", "", "記録なし"},
  };
  for (const Case& c : cases) {
    std::string out;
    Frm9480::ListWriter list(out);
    list.Open();
    MeetRecordHit h = TrackHit(c.mark);
    h.kind = c.kind;
    h.time_display = c.timeDisplay;
    h.mark_unit = c.markUnit;
    h.record_unit = c.recordUnit;
    h.record = c.record;
    h.wind = c.wind;
    list.Hit(h);
    // Texts wider than their column are condensed, so only the texts themselves are looked for.
    EXPECT_NE(out.find("<w:t>" + std::string(c.markText) + "</w:t></w:r></w:p></w:tc>"),
              std::string::npos)
        << c.markText;
    EXPECT_NE(out.find(">" + std::string(c.windText) + "</w:t></w:r></w:p></w:tc>"),
              std::string::npos)
        << c.windText;
    EXPECT_NE(out.find("<w:t>" + std::string(c.recordText) + "</w:t></w:r></w:p></w:tc>" +
                       C(P("P06", "大会新"))),
              std::string::npos)
        << c.recordText;
  }
}

// A relay team with runners for legs 1, 2 and 4: one paragraph per runner in the name and grade
// cells, the team in the affiliation cell; no runner at all: an empty paragraph.
TEST_F(MeetRecordListTest, RelayRunnersFromTheSearch) {
  OutEvent relay;
  relay.kind = 1;
  relay.name = "4×100mR";
  const int32_t r = AddEvent(relay);
  Relay(r, 0, 1, 1, "東高", "東高", {{"四走", "1", 4}, {"一走", "3", 1}, {"二走", "2", 2}}, 4012);
  Relay(r, 0, 1, 2, "西高", "西高", {}, 4020, 2);
  const int32_t m = RecordMaster(1, 0);
  MeetRecord(m, "一般男子", "4×100mR", 4100);
  const std::string body = RecordBody({m});
  EXPECT_NE(body.find(C(P("P05", "一走") + P("P05", "二走") + P("P05", "四走")) +
                      C(P("P06", "3") + P("P06", "2") + P("P06", "1")) + C(P("P05", "東高"))),
            std::string::npos);
  EXPECT_NE(body.find(C("<w:p/>") + C("<w:p/>") + C(P("P05", "西高"))), std::string::npos);
  EXPECT_TRUE(WellFormed(body));
}

// Without a master, or without a hit, the list is the title and the heading row.
TEST_F(MeetRecordListTest, NoHitGivesTheHeadingRowOnly) {
  OutEvent e;
  const int32_t ev = AddEvent(e);
  Track(ev, 0, 1, 1, "遅い人", "東高", 1200);
  const int32_t m = RecordMaster(1, 0);
  MeetRecord(m, "一般男子", "100m", 1100);
  for (const std::vector<int32_t>& masters : {std::vector<int32_t>{}, std::vector<int32_t>{m}}) {
    const std::string body = RecordBody(masters);
    EXPECT_EQ(RowsPerTable(body), std::vector<int>{0});
    EXPECT_EQ(Count(body, "<w:tr>"), 1);
    EXPECT_TRUE(WellFormed(body));
  }
}

}  // namespace
}  // namespace ryvale::test
