// Meet-record lines under event headings: one line per record of the event's name and division,
// masters in display order, records by the date set, in the layout of the event kind.

#include <gtest/gtest.h>

#include "output/output_fixture.h"

namespace ryvale::test {
namespace {

class MeetRecordLinesTest : public OutputTest {
 protected:
  int32_t Master(const std::string& name, int order, int unit) {
    db_.Execute("INSERT INTO [マスタ_大会記録ヘッダ] ([マスタ名称], [表示順], [計測単位]) VALUES (?, ?, ?)",
                name, order, unit);
    return static_cast<int32_t>(db_.LastInsertId());
  }
  void Record(int32_t master, const std::string& division, const std::string& event, int64_t mark,
              const std::string& date, const std::string& holder, const std::string& team,
              const std::string& ken) {
    db_.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録], [樹立日],"
        " [競技者名], [所属], [都道府県], [リレーオーダー1], [リレーオーダー2], [リレーオーダー3],"
        " [リレーオーダー4]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '一', '二', '三', '四')",
        master, division, event, mark, date, holder, team, ken);
  }
};

TEST_F(MeetRecordLinesTest, TrackLinesInMasterOrder) {
  OutEvent e;
  int32_t ev = AddEvent(e);
  const int32_t meet = Master("大会記録", 2, 0);
  const int32_t hand = Master("県記録", 1, 1);
  Record(meet, "一般男子", "100m", 1034, "2019/05/03", "山田 太郎", "ABCDEFGHI", "");
  Record(hand, "一般男子", "100m", 104, "2001/05/03", "鈴木", "", "");
  Record(meet, "一般男子 ", "100m", 999, "2020/01/01", "別部門", "", "");  // not the division
  Frm9460::Params p;
  Frm9460::Writer w(db_, p);
  int32_t height = 0;
  const std::string out = w.OutGRForTesting(ev, &height);
  ASSERT_TRUE(WellFormed("<r xmlns:w=\"w\">" + out + "</r>"));
  EXPECT_EQ(height, 22);
  EXPECT_EQ(Count(out, "<w:tr>"), 2);
  EXPECT_LT(out.find("県記録"), out.find("大会記録"));
  EXPECT_NE(out.find("<w:pStyle w:val=\"P0A_C\"/></w:pPr><w:r><w:t>10.34</w:t>"), std::string::npos);
  EXPECT_NE(out.find("<w:t>10.4</w:t>"), std::string::npos);  // hand timing: tenths
  // A Latin affiliation of nine letters is written half-width (fit 75 > 68).
  EXPECT_NE(out.find("<w:t>ABCDEFGHI</w:t>"), std::string::npos);
  // Brackets always at scale 80; empty ones for a record without affiliation or prefecture.
  EXPECT_NE(out.find("<w:r><w:rPr><w:w w:val=\"80\"/></w:rPr><w:t>(</w:t></w:r>"), std::string::npos);
  EXPECT_EQ(Count(out, "<w:t>(</w:t>"), 1);
  EXPECT_EQ(out.find("別部門"), std::string::npos);
}

TEST_F(MeetRecordLinesTest, FieldAndRelayLayouts) {
  OutEvent field;
  field.kind = 2;
  field.name = "走幅跳";
  int32_t fe = AddEvent(field);
  OutEvent relay;
  relay.kind = 1;
  relay.name = "4x100mR";
  int32_t re = AddEvent(relay);
  const int32_t m = Master("大会記録", 1, 0);
  Record(m, "一般男子", "走幅跳", 755, "2010/01/01", "跳人", "", "大阪");
  Record(m, "一般男子", "走幅跳", 0, "2011/01/01", "跳人", "", "");
  Record(m, "一般男子", "4x100mR", 4012, "2012/01/01", "", "東高", "");
  Frm9460::Params p;
  int32_t h = 0;
  std::string out = Frm9460::Writer(db_, p).OutGRForTesting(fe, &h);
  EXPECT_NE(out.find("<w:t xml:space=\"preserve\"> 7m55</w:t>"), std::string::npos);
  EXPECT_NE(out.find("<w:t>記録なし</w:t>"), std::string::npos);
  EXPECT_NE(out.find("<w:t>大阪</w:t>"), std::string::npos);  // the prefecture alone, in brackets
  out = Frm9460::Writer(db_, p).OutGRForTesting(re, &h);
  ASSERT_TRUE(WellFormed("<r xmlns:w=\"w\">" + out + "</r>"));
  EXPECT_EQ(Count(out, "<w:gridCol "), 16);
  EXPECT_EQ(Count(out, "<w:t>･</w:t>"), 3);
  EXPECT_NE(out.find("<w:t>40.12</w:t>"), std::string::npos);
}

TEST_F(MeetRecordLinesTest, UnderTheStartListHeading) {
  OutEvent e;
  int32_t ev = AddEvent(e);
  AddEntry(ev, 0, {1, 1, 1, "選手", "", "", "", "", "", ""});
  Record(Master("大会記録", 1, 0), "一般男子", "100m", 1034, "2019/05/03", "記録者", "", "");
  Frm9460::Params p;
  p.pmlngEventID = ev;
  p.pmblnPrtGR = true;
  const std::string body = Body(p);
  ASSERT_TRUE(WellFormed(body));
  const size_t heading = body.find("<w:pStyle w:val=\"P01\"/>");
  const size_t record = body.find("記録者");
  const size_t list = body.find("<w:tblStyle w:val=\"T01\"/>");
  EXPECT_LT(heading, record);
  EXPECT_LT(record, list);
}

// An event without meet records gets no lines and no table: a table without rows is one that Word
// may refuse.
TEST_F(MeetRecordLinesTest, NoRecordsNoTable) {
  OutEvent e;
  int32_t ev = AddEvent(e);
  AddEntry(ev, 0, {1, 1, 1, "選手", "", "", "", "", "", ""});
  Record(Master("大会記録", 1, 0), "一般女子", "100m", 1134, "2019/05/03", "別部門", "", "");
  Frm9460::Params p;
  int32_t height = -1;
  EXPECT_EQ(Frm9460::Writer(db_, p).OutGRForTesting(ev, &height), "");
  EXPECT_EQ(height, 0);
  for (int kind : {Frm9460::kProgram, Frm9460::kResult}) {
    p.pmintKbn = kind;
    p.pmlngEventID = ev;
    p.pmblnPrtGR = true;
    const std::string body = Body(p);
    EXPECT_TRUE(WellFormed(body)) << kind;
    EXPECT_EQ(body.find("大会記録"), std::string::npos) << kind;
  }
}

}  // namespace
}  // namespace ryvale::test
