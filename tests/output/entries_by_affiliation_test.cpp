// The entries by affiliation: event headings with the round's call and start times, one line per
// entry with heat and lane (trial order in field events) and a write-in box, relay teams with a
// line per named runner, in the two-column page frame of the results list.

#include <gtest/gtest.h>

#include "output/affiliation_fixture.h"

namespace ryvale::test {
namespace {

std::string P(const std::string& style, const std::string& text, int percent = 0) {
  const bool padded = !text.empty() && (text.front() == ' ' || text.back() == ' ');
  return "<w:p><w:pPr><w:pStyle w:val=\"" + style + "\"/></w:pPr><w:r>" +
         (percent ? "<w:rPr><w:w w:val=\"" + std::to_string(percent) + "\"/></w:rPr>" : "") +
         (padded ? "<w:t xml:space=\"preserve\">" : "<w:t>") + text + "</w:t></w:r></w:p>";
}

std::string C(int span, const std::string& content) {
  return std::string("<w:tc><w:tcPr>") +
         (span ? "<w:gridSpan w:val=\"" + std::to_string(span) + "\"/>" : "") +
         "<w:noWrap/></w:tcPr>" + content + "</w:tc>";
}

constexpr const char* kEmpty = "<w:tc><w:p><w:pPr><w:pStyle w:val=\"P05\"/></w:pPr></w:p></w:tc>";
constexpr const char* kWriteIn =
    "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p><w:pPr><w:pStyle w:val=\"P09\"/>"
    "<w:wordWrap w:val=\"0\"/></w:pPr><w:r><w:t xml:space=\"preserve\">(   )         </w:t></w:r>"
    "</w:p></w:tc>";

std::string Heading(const std::string& text, const std::string& times) {
  return "<w:tr>" + C(9, P("P02", text)) + "</w:tr>\r\n<w:tr><w:tc><w:p/></w:tc>" +
         C(8, P("P02", times)) + "</w:tr>\r\n";
}

class EntriesByAffiliationTest : public AffiliationTest {
 protected:
  void Times(int32_t event, const std::string& call0, const std::string& start0) {
    db_.Execute(
        "UPDATE [マスタ_実施競技] SET [招集時刻0] = ?, [開始時刻0] = ?, [招集時刻2] = ?,"
        " [開始時刻2] = ? WHERE [ID] = ?",
        call0, start0, call0, start0, event);
  }
};

// The lines of a track entry, a relay team with its named runners and a field entry, each under
// its heading and times line. A relay team stands under its aggregation affiliation (the team
// name up to its first space). A heat and lane fills its cell by its bytes and has two changes
// between kanji or kana and digits: narrowed to 92 %, so that it stays on one line.
TEST_F(EntriesByAffiliationTest, LinesOfEachKind) {
  OutEvent e;
  e.date0 = "05/03";
  const int32_t ev = AddEvent(e);
  Times(ev, "9:30", "10:00");
  AddEntry(ev, 0, {2, 3, 123, "山田　太郎", "", "2", "東高", "", "", ""});
  OutEvent relay;
  relay.kind = 1;
  relay.name = "4×100mR";
  const int32_t r = AddEvent(relay);
  Relay(r, 0, 1, 12, "東高 Ａ", "東高",
        {{"一走", "3", 1}, {"", "", std::nullopt}, {"三走", "1", 3}}, std::nullopt);
  OutEvent f;
  f.kind = 2;
  f.name = "走幅跳";
  const int32_t fe = AddEvent(f);
  Field(fe, 7, "跳人", "東高", std::nullopt);
  const std::string body = AffiliationBody(Frm9470::kEntry);
  const std::string expected =
      Heading("一般男子 100m 予選 05/03", "招集完了: 9:30、競技開始:10:00") + "<w:tr>" + kEmpty +
      C(2, P("P04", "123")) + C(2, P("P05", "山田 太郎")) + C(0, P("P05", "2")) +
      C(2, P("P03", " 2組- 3ﾚｰﾝ", 92)) + kWriteIn + "</w:tr>\r\n" +
      Heading("一般男子 4×100mR 予選", "招集完了:     、競技開始:     ") + "<w:tr>" + kEmpty +
      C(4, P("P05", "東高 Ａ")) + C(0, P("P05", "")) + C(2, P("P03", " 1組-12ﾚｰﾝ", 92)) + kWriteIn +
      "</w:tr>\r\n" + "<w:tr>" + kEmpty + kEmpty + C(2, P("P04", "200")) + C(2, P("P05", "一走")) +
      C(0, P("P05", "3")) + kEmpty + kEmpty + "</w:tr>\r\n" + "<w:tr>" + kEmpty + kEmpty +
      C(2, P("P04", "202")) + C(2, P("P05", "三走")) + C(0, P("P05", "1")) + kEmpty + kEmpty +
      "</w:tr>\r\n" + Heading("一般男子 走幅跳 決勝", "招集完了:     、競技開始:     ") + "<w:tr>" +
      kEmpty + C(2, P("P04", "307")) + C(2, P("P05", "跳人")) + C(0, P("P05", "")) +
      C(2, P("P03", "試技順 7")) + kWriteIn + "</w:tr>\r\n";
  EXPECT_NE(body.find(expected), std::string::npos) << Inner(body);
  EXPECT_TRUE(WellFormed(body));
}

// Files of the 2006 schema keep no call and start times: five spaces each.
TEST_F(EntriesByAffiliationTest, OldFilesShowNoTimes) {
  OutEvent e;
  const int32_t ev = AddEvent(e);
  Times(ev, "09:30", "10:00");
  AddEntry(ev, 0, {1, 1, 1, "走人", "", "", "東高", "", "", ""});
  for (const char* schema : {"2010/01/01", "2006/01/26"}) {
    SchemaVersion = schema;
    const bool old = std::string(schema) == "2006/01/26";
    const std::string body = AffiliationBody(Frm9470::kEntry);
    EXPECT_NE(body.find(P("P02", old ? "招集完了:     、競技開始:     "
                                     : "招集完了:09:30、競技開始:10:00")),
              std::string::npos)
        << schema;
  }
}

// A heading comes with its first block: 42 points with an entry, 14 per runner + 42 with a relay
// (a relay without runners takes one line). Heights run 65 + 28 + 14 n here.
TEST_F(EntriesByAffiliationTest, AHeadingMovesOnWithItsFirstBlock) {
  struct Case {
    int entries;  // lines before the relay's heading
    int runners;
    bool moves;
  } cases[] = {
      {41, 4, false},  // 667 + 98 = 765
      {42, 4, true},   // 681 + 98 = 779
      {45, 0, false},  // 723 + 42 = 765
      {46, 0, true},   // 737 + 42 = 779
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    Transaction tx(db_);
    db_.ExecScript(
        "DELETE FROM [マスタ_実施競技]; DELETE FROM [マスタ_エントリー];"
        " DELETE FROM [マスタ_Rエントリー];");
    OutEvent e;
    e.heats0 = 6;
    const int32_t ev = AddEvent(e);
    for (int i = 0; i < c.entries; ++i) {
      AddEntry(ev, 0, {i / 8 + 1, i % 8 + 1, i + 1, "選手", "", "", "東高", "", "", ""});
    }
    OutEvent relay;
    relay.kind = 1;
    relay.name = "リレー";
    const int32_t r = AddEvent(relay);
    std::vector<Runner> runners;
    for (int k = 0; k < c.runners; ++k) runners.push_back({"走者", "1", k + 1});
    Relay(r, 0, 1, 1, "東高", "東高", runners, std::nullopt);
    tx.Commit();
    const std::string body = AffiliationBody(Frm9470::kEntry);
    const std::string heading = "<w:tr>" + C(9, P("P02", "一般男子 リレー 予選")) + "</w:tr>";
    const size_t at = body.find(heading);
    ASSERT_NE(at, std::string::npos);
    const std::string before = body.substr(0, at);
    EXPECT_EQ(before.size() >= 9 && before.substr(before.size() - 9) == "</w:tr>\r\n", !c.moves);
    EXPECT_EQ(Count(body, "<w:tc><w:tcPr><w:noWrap/></w:tcPr><w:p/></w:tc>"), c.moves ? 1 : 2);
    EXPECT_TRUE(WellFormed(body));
  }
}

// Entries without an affiliation and those stored as "" are one group, named "", first.
TEST_F(EntriesByAffiliationTest, NoAffiliationIsOneGroupFirst) {
  OutEvent e;
  const int32_t ev = AddEvent(e);
  AddEntry(ev, 0, {1, 1, 1, "所属あり", "", "", "A高", "", "", ""});
  AddEntry(ev, 0, {1, 2, 2, "空所属", "", "", "", "", "", ""});
  db_.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
      " [競技者名]) VALUES (?, 0, 1, 3, 3, '無所属')",
      ev);
  const std::string body = AffiliationBody(Frm9470::kEntry);
  EXPECT_EQ(Count(body, "<w:pStyle w:val=\"P01\"/>"), 2);
  EXPECT_NE(body.find("<w:pStyle w:val=\"P01\"/></w:pPr><w:r><w:t></w:t>"), std::string::npos);
  EXPECT_LT(body.find("無所属"), body.find("所属あり"));
  EXPECT_LT(body.find("空所属"), body.find("所属あり"));
  // One heading for the two of the group "".
  EXPECT_EQ(Count(body, "一般男子 100m 予選"), 2);
  EXPECT_TRUE(WellFormed(body));
}

}  // namespace
}  // namespace ryvale::test
