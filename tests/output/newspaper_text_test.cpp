// The newspaper results text: its words (event names, the division split, places, short names),
// the worked example of the newspaper's layout byte for byte, and a meet with nothing to list.

#include "output/newspaper_text.h"

#include <gtest/gtest.h>

#include "output/newspaper_words.h"
#include "output/text_export_fixture.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

TEST(NewspaperWords, EventNames) {
  struct Case {
    const char* name;
    const char* paper;
  } cases[] = {
      {"走高跳", "走り高跳び"},
      {"棒高跳", "棒高跳び"},
      {"走幅跳", "走り幅跳び"},
      {"三段跳", "三段跳び"},
      {"砲丸投", "砲丸投げ"},
      {"円盤投", "円盤投げ"},
      {"ハンマー投", "ハンマー投げ"},
      {"やり投", "やり投げ"},
      {"100m", "百㍍"},
      {"50m", "50㍍"},
      {"110mH", "百十㍍障害"},
      {"3000mSC", "三千㍍障害"},
      {"5000mW", "五千㍍競歩"},
      {"4×100mR", "四百㍍リレー"},
      {"4×200mR", "八百㍍リレー"},
      {"4×400mR", "千六百㍍リレー"},
      {"1500m", "千五百㍍"},
      {"10000m", "10000m"},
      {"300mH", "300mH障害"},
      // Full-width digits count for the distance, full-width letters not for the suffixes.
      {"１００ｍＨ", "百㍍"},
      {"走高跳(予備)", "走高跳(予備)"},
      // Each suffix test on its own: a name with "H" and "SC" gets both.
      {"2000mSCH", "二千㍍障害障害"},
      {"Walk", "Walk競歩"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Frm9020::Get_ShinbunShumoku(c.name), c.paper) << c.name;
}

TEST(NewspaperWords, DivisionSplit) {
  struct Case {
    const char* division;
    const char* header;
    const char* remainder;
  } cases[] = {
      {"中学男子", "中学男子", ""},
      {"中学1年男子", "中学男子", "1年"},
      {"女子中学", "中学女子", ""},
      {"男子共通", "男子", "共通"},
      {"オープン", "", "オープン"},
      {"男女混合", "", "男女混合"},
      {"小学生男子", "小学生男子", ""},
      {"高校生女子", "高校生女子", ""},
      {"一般 男子 ", "一般男子", ""},
      {"中学男子男子", "中学男子", "男子"},
      {"マスターズ女子", "女子", "マスターズ"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const Frm9020::DivisionWords w = Frm9020::SplitDivision(c.division);
    EXPECT_EQ(w.header, c.header) << c.division;
    EXPECT_EQ(w.remainder, c.remainder) << c.division;
  }
}

TEST(NewspaperWords, PlacesAndNames) {
  EXPECT_EQ(Frm9020::Get_PlaceMark(1), "①");
  EXPECT_EQ(Frm9020::Get_PlaceMark(3), "③");
  EXPECT_EQ(Frm9020::Get_PlaceMark(20), "⑳");
  EXPECT_EQ(Frm9020::Get_PlaceMark(0), "");
  EXPECT_EQ(Frm9020::Get_PlaceMark(21), "");
  struct Case {
    const char* name;
    int place;
    const char* paper;
  } cases[] = {
      {"甲野　一郎", 1, "甲野一郎"},
      {"甲野　一郎", 2, "甲野"},
      {"甲野　一郎", 0, "甲野"},
      {"甲野 一郎", 1, "甲野一郎"},
      {"甲野 一郎", 3, "甲野"},
      {"甲野一郎", 1, "甲野一郎"},
      {"甲野一郎", 2, "甲野一郎"},
      {"　甲野　一郎 ", 1, "甲野一郎"},
      {"甲野 一郎 二世", 1, "甲野一郎 二世"},
      {"  ", 1, ""},
      {"ｶﾞｸ ﾀﾛｳ", 1, "ｶﾞｸﾀﾛｳ"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Frm9020::Get_ShinbunName(c.name, c.place), c.paper) << c.name << " " << c.place;
  }
}

class NewspaperText : public TextExportTest {};

// The newspaper's own example of the layout.
TEST_F(NewspaperText, TheWorkedExampleByteForByte) {
  Property("競技会名", "第１回市民陸上競技大会");
  Property("競技場名", "中央公園陸上競技場");
  TxEvent e;
  e.name = "100m";
  e.heats[2] = 1;
  e.lanes[2] = 3;
  const int32_t m100 = Event(e);
  Slot(m100, 2, 1, 1, {1, "甲野　一郎", "", "", "ＡＢＣ中", "", "甲県", {}});
  Slot(m100, 2, 1, 2, {2, "乙川　二郎", "", "", "ＤＥＦ中", "", "", {}});
  Slot(m100, 2, 1, 3, {3, "丙田　三郎", "", "", "ＧＨＩ中", "", "乙県", {}});
  Result(m100, 2, 1, 1, 1, 1125, "", "大会新");
  Result(m100, 2, 1, 2, 2, 1150);
  Result(m100, 2, 1, 3, 3, 1160);
  e = TxEvent();
  e.order = 2;
  e.name = "走高跳";
  e.kind = 2;
  const int32_t high = Event(e);
  FieldRow(high, 1, {4, "丁村　四郎", "", "", "ＪＫＬ中", "", "", {}}, 175, {}, {}, {}, 1);
  FieldRow(high, 2, {5, "戊井　五郎", "", "", "ＭＮＯ中", "", "", {}}, 170, {}, {}, {}, 2);
  FieldRow(high, 3, {6, "己山　六郎", "", "", "ＰＱＲ中", "", "", {}}, 170, {}, {}, {}, 2);
  e = TxEvent();
  e.order = 3;
  e.name = "4×100mR";
  e.kind = 1;
  e.heats[2] = 1;
  e.lanes[2] = 3;
  const int32_t relay = Event(e);
  Team(relay, 2, 1, 1, "ABC中", "", "甲県",
       {{11, "甲野　一郎", "", "", 1},
        {12, "乙川　二郎", "", "", 2},
        {13, "丙田　三郎", "", "", 3},
        {14, "丁村　四郎", "", "", 4}});
  Team(relay, 2, 1, 2, "DEF中", "", "", {});
  Team(relay, 2, 1, 3, "GHI中", "", "乙県", {});
  Result(relay, 2, 1, 1, 1, 4510);
  Result(relay, 2, 1, 2, 2, 4600);
  Result(relay, 2, 1, 3, 3, 4700);
  e = TxEvent();
  e.order = 4;
  e.division = "一般女子";
  e.name = "1500m";
  e.time_display = 1;
  e.heats[2] = 1;
  e.lanes[2] = 1;
  const int32_t w1500 = Event(e);
  Slot(w1500, 2, 1, 1, {7, "庚田　花子", "", "", "ＳＴＵクラブ", "", "", {}});
  Result(w1500, 2, 1, 1, 1, 43210);

  const fs::path file = dir_.path() / "newspaper.txt";
  ASSERT_EQ(Frm9020::Writer(db_, nullptr).OutputBest3(file), Frm9020::Outcome::kWritten);
  const std::string expected = cp932::Encode(
      "◇第１回市民陸上競技大会\r\n"
      "（中央公園陸上競技場）\r\n"
      "【中学男子】▽百㍍①甲野一郎（ＡＢＣ中･甲県）11秒25=大会新②乙川（ＤＥＦ中）"
      "③丙田（ＧＨＩ中･乙県）\r\r\n"
      "▽走り高跳び①丁村四郎（ＪＫＬ中）1㍍75②戊井（ＭＮＯ中）②己山（ＰＱＲ中）\r\r\n"
      "▽四百㍍リレー①ＡＢＣ中･甲県（甲野・乙川・丙田・丁村）45秒10②ＤＥＦ中③ＧＨＩ中･乙県\r\r\n"
      "\r\n"
      "【一般女子】▽千五百㍍①庚田花子（ＳＴＵクラブ）4分32秒10\r\r\n");
  EXPECT_EQ(ReadBytes(file), expected);
}

// A relay winner without a leg-4 runner, a first place in points, a group header that changes to
// the empty word, and an event whose places are empty: its line end is still written.
TEST_F(NewspaperText, EdgesOfTheLines) {
  Property("競技会名", "大会");
  Property("競技場名", "場");
  TxEvent e;
  e.name = "4×100mR";
  e.kind = 1;
  e.heats[2] = 1;
  e.lanes[2] = 1;
  const int32_t relay = Event(e);
  Team(relay, 2, 1, 1, "A B 中", "", " ",
       {{1, "甲 一", "", "", 1}, {2, "乙 二", "", "", 2}, {3, "丙 三", "", "", 3}});
  Result(relay, 2, 1, 1, 1, 4800);
  e = TxEvent();
  e.order = 2;
  e.name = "十種競技";
  e.kind = 2;
  e.time_display = 2;
  const int32_t dec = Event(e);
  // Control characters of a name: a TAB is a space, the others are dropped.
  FieldRow(dec, 1, {1, "丁\t野\x01", "", "", "", "", "", {}}, 0, {}, {}, {}, 1);
  e = TxEvent();
  e.order = 3;
  e.division = "オープン";
  e.name = "200m";
  e.heats[2] = 1;
  e.lanes[2] = 1;
  const int32_t open = Event(e);
  Slot(open, 2, 1, 1, {9, "戊田", "", "", "", "", "", {}});
  Result(open, 2, 1, 1, {}, {}, "欠場");

  const fs::path file = dir_.path() / "newspaper.txt";
  ASSERT_EQ(Frm9020::Writer(db_, nullptr).OutputBest3(file), Frm9020::Outcome::kWritten);
  EXPECT_EQ(ReadBytes(file),
            Sjis({"◇大会", "（場）", "【中学男子】▽四百㍍リレー①ＡＢ中（甲・乙・丙・）48秒00\r",
                  "▽十種競技①丁 野点\r", "", "【】\r"}));
}

TEST_F(NewspaperText, NothingToListWritesNoFile) {
  const fs::path file = dir_.path() / "newspaper.txt";
  std::ofstream(file, std::ios::binary) << "earlier";
  EXPECT_EQ(Frm9020::Writer(db_, nullptr).OutputBest3(file), Frm9020::Outcome::kNoData);
  TxEvent e;
  e.heats[2] = 1;
  e.lanes[2] = 1;
  const int32_t m100 = Event(e);
  // Only the entry pool and the excluded group: still nothing.
  Slot(m100, 9, 1, 1, {1, "甲", "", "", "", "", "", {}});
  EXPECT_EQ(Frm9020::Writer(db_, nullptr).OutputBest3(file), Frm9020::Outcome::kNoData);
  EXPECT_EQ(ReadBytes(file), "earlier");
  EXPECT_TRUE(prompter_.messages.empty());
}

}  // namespace
}  // namespace ryvale::test
