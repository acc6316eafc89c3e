// The rules of the text listings and CSV exports case by case: what each results option adds,
// the sex words of the start list, readings of relay runners in older files, the road lines, the
// record page's widths and place limit, the units, winds and ties of the meet-record breakers,
// values that would move the columns, and targets that cannot be written.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>

#include "core/error_handling.h"
#include "core/text_export.h"
#include "output/meet_record_breakers.h"
#include "output/newspaper_text.h"
#include "output/record_page_text.h"
#include "output/results_csv.h"
#include "output/road_relay_export.h"
#include "output/start_list_csv.h"
#include "output/text_export_fixture.h"
#include "output/text_listing_values.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& cp932Bytes) {
  const std::string text = cp932::Decode(cp932Bytes);
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", from)) {
    out.push_back(text.substr(from, at - from));
    from = at + 2;
  }
  return out;
}

std::vector<std::string> Fields(const std::string& line, char sep) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t at = line.find(sep); at != std::string::npos; at = line.find(sep, from)) {
    out.push_back(line.substr(from, at - from));
    from = at + 1;
  }
  out.push_back(line.substr(from));
  return out;
}

class TextExportCases : public TextExportTest {
 protected:
  const fs::path file_ = dir_.path() / "out.txt";
  std::vector<std::string> Written() { return Lines(ReadBytes(file_)); }
};

// Each option of the results kind adds or changes only its own lines.
TEST_F(TextExportCases, EachResultsOptionChangesOnlyItsLines) {
  BuildMeet();
  ASSERT_TRUE(Frm9170::ResultWriter(db_, nullptr).OutputResultMain(file_, 0, -1, {}));
  const std::vector<std::string> plain = Written();
  struct Case {
    const char* what;
    Frm9170::ResultOptions options;
    int added;  // lines the option adds
    std::function<bool(const std::vector<std::string>&)> holds;
  };
  auto opt = [](bool sogo, bool ken, bool adjust, bool kikaku) {
    Frm9170::ResultOptions o;
    o.sogo = sogo;
    o.ken = ken;
    o.adjust = adjust;
    o.kikaku = kikaku;
    return o;
  };
  auto count = [](const std::vector<std::string>& lines, const std::string& piece) {
    int n = 0;
    for (const std::string& l : lines) n += l.find(piece) != std::string::npos;
    return n;
  };
  const Case cases[] = {
      // The relay's overall block (8 lines: limit 入賞順位 2) and the 1500m's (4: both groups
      // within 2, the open group tied); the 100m's last round has one heat.
      {"総合", opt(true, false, false, false), 12,
       [&](const auto& l) { return count(l, ",総合,") == 6 && count(l, "100m,総合") == 0; }},
      // The 100m's list of two and the relay's of one; none for field events.
      {"県出場", opt(false, true, false, false), 3,
       [&](const auto& l) { return count(l, ",県出場,") == 3 && count(l, "走幅跳,県出場") == 0; }},
      {"氏名", opt(false, false, true, false), 0,
       [&](const auto& l) { return count(l, "甲野  一郎") == 3 && count(l, "甲野　一郎") == 0; }},
      {"規格", opt(false, false, false, true), 0,
       [&](const auto& l) { return count(l, ",砲丸投(5.000kg),") == 1 && count(l, "()") == 0; }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Frm9170::ResultWriter(db_, nullptr).OutputResultMain(file_, 0, -1, c.options));
    const std::vector<std::string> lines = Written();
    EXPECT_EQ(lines.size(), plain.size() + c.added) << c.what;
    EXPECT_TRUE(c.holds(lines)) << c.what;
    for (const std::string& l : lines) {
      EXPECT_EQ(Fields(l, ',').size(), 18u) << c.what << ": " << l;
    }
  }
}

// One event or round alone; a round that is not held writes nothing.
TEST_F(TextExportCases, ResultsOfOneEventAndRound) {
  BuildMeet();
  ASSERT_TRUE(Frm9170::ResultWriter(db_, nullptr).OutputResultMain(file_, m100, 0, {}));
  const std::vector<std::string> heats = Written();
  EXPECT_EQ(heats.size(), 6u);
  for (const std::string& l : heats) EXPECT_EQ(l.rfind("中学男子,100m,予選,", 0), 0u) << l;
  EXPECT_EQ(SelectedEvents, (std::vector<int32_t>{m100, 0}));
  ASSERT_TRUE(Frm9170::ResultWriter(db_, nullptr).OutputResultMain(file_, m100, 1, {}));
  EXPECT_EQ(ReadBytes(file_), "");
}

TEST(StartListWords, SexOfADivision) {
  struct Case {
    const char* division;
    const char* word;
    const char* code;
  } cases[] = {
      {"男子", "男", "0"},     {"一般女子", "女", "1"},
      {"男女混合", "男", "0"}, {"女子男子", "男", "0"},
      {"Ｍ５０", "男", "0"},   {"W40", "女", "1"},
      {"MW", "男", "0"},       {"m40", "", ""},
      {"オープン", "", ""},    {"", "", ""},
  };
  for (const Case& c : cases) {
    const Frm9170::SexWord s = Frm9170::SexOf(c.division);
    EXPECT_EQ(s.word, c.word) << c.division;
    EXPECT_EQ(s.code, c.code) << c.division;
  }
}

// Before schema 2008/01/01 a relay runner's reading is looked up by bib in the event's master
// (valid rows only), none for a runner outside the master; a bib that is no number is empty.
TEST_F(TextExportCases, RelayReadingsOfOlderFilesAndBibsThatAreNoNumber) {
  db_.Execute("INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称]) VALUES (5, '中学')");
  db_.Execute(
      "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [競技者名カナ], [無効])"
      " VALUES (5, 201, '甲野　一郎', 'こうの いちろう', 0), (5, 202, '乙川　二郎', 'おつかわ', 1),"
      " (6, 203, '丙田　三郎', 'へいだ', 0)");
  TxEvent e;
  e.kind = 1;
  e.name = "4×100mR";
  e.heats[2] = 1;
  e.lanes[2] = 1;
  const int32_t relay = Event(e);
  db_.Execute("UPDATE [マスタ_実施競技] SET [使用マスタID] = 5 WHERE [ID] = ?", relay);
  Team(relay, 2, 1, 1, "ABC中", "", "",
       {{201, "甲野　一郎", "stored", "3", 1},
        {202, "乙川　二郎", "stored", "2", 2},
        {203, "丙田　三郎", "stored", "3", 3},
        {201, "甲野　一郎", "stored", "3", 4}});
  db_.Execute(
      "UPDATE [マスタ_Rエントリー] SET [マスタ外4] = 1, [ナンバー5] = 'A12', [競技者名5] = '丁'");
  Result(relay, 2, 1, 1, 1, 4800);
  SchemaVersion = "2007/01/02";
  ASSERT_TRUE(Frm9170::EntryWriter(db_, nullptr).OutputEntryMain(file_, relay, false));
  std::vector<std::string> kana;
  for (const std::string& l : Written()) kana.push_back(Fields(l, ',')[8]);
  EXPECT_EQ(kana, (std::vector<std::string>{"ｺｳﾉ ｲﾁﾛｳ", "", "", "", "", "", "", ""}));
  EXPECT_EQ(Fields(Written()[4], ',')[6], "");  // the bib A12
  ASSERT_TRUE(Frm9170::ResultWriter(db_, nullptr).OutputResultMain(file_, relay, -1, {}));
  kana.clear();
  for (const std::string& l : Written()) kana.push_back(Fields(l, ',')[8]);
  EXPECT_EQ(kana, (std::vector<std::string>{"ｺｳﾉ ｲﾁﾛｳ", "", "", ""}));
  // From 2008/01/01 the stored reading (of a runner the refresh leaves alone: outside the master).
  SchemaVersion = schema::kCurrentSchemaDate;
  ASSERT_TRUE(Frm9170::EntryWriter(db_, nullptr).OutputEntryMain(file_, relay, false));
  EXPECT_EQ(Fields(Written()[3], ',')[8], "stored");
}

TEST_F(TextExportCases, RoadLines) {
  TxEvent e;
  e.time_display = 3;
  e.heats[2] = 1;
  e.lanes[2] = 6;
  const int32_t road = Event(e);
  struct Row {
    std::optional<int> bib, place, time;
    const char* line;  // nullptr: not written
  } rows[] = {
      {57, 3, 12345, "000300570001234500012345"},              // 24 digits
      {12345, 1, 3012, "0001123450000301200003012"},           // a bib of five digits: 25
      {88, {}, {}, "0088"},                                    // a status: the bib alone
      {9, {}, 5000, "00090000500000005000"},                   // no place: 20
      {{}, 2, 4000, nullptr},                                  // no bib: not written
      {7, 123456, 123456789, "1234560007123456789123456789"},  // longer numbers whole
  };
  int lane = 0;
  std::vector<std::string> expected;
  for (const Row& r : rows) {
    ++lane;
    Slot(road, 2, 1, lane, {r.bib, "走者", "", "", "", "", "", {}});
    Result(road, 2, 1, lane, r.place, r.time, r.place || r.time ? "" : "途棄");
    if (r.line) expected.push_back(r.line);
  }
  ASSERT_TRUE(Frm9440::OutputResult(db_, nullptr, file_, road, 2));
  std::vector<std::string> found = Written();
  std::sort(found.begin(), found.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(found, expected);
  // A round without results, or a relay, gives an empty file.
  ASSERT_TRUE(Frm9440::OutputResult(db_, nullptr, file_, road, 9));
  EXPECT_EQ(ReadBytes(file_), "");
}

TEST(RecordPageWidth, FixWidthKeepsTheWidthWhereADoubleByteCharacterIsCut) {
  struct Case {
    const char* text;
    int width;
    const char* field;
  } cases[] = {
      {"中学男子", 18, "中学男子          "},
      {"中学男子", 7, "中学男 "},
      {"中学男子", 8, "中学男子"},
      {"ab中", 3, "ab "},
      {"", 2, "  "},
      {"123", 2, "12"},
      {"ｶﾀｶﾅ", 3, "ｶﾀｶ"},
      {"1時間05分12秒", 10, "1時間05分1"},
  };
  for (const Case& c : cases) {
    const std::string f = Frm9280::FixWidth(c.text, c.width);
    EXPECT_EQ(f, c.field) << c.text;
    EXPECT_EQ(cp932::ByteLength(f), static_cast<size_t>(c.width)) << c.text;
  }
}

// Every kind of line has its width, and N limits the places: every row within N, ties included.
TEST_F(TextExportCases, RecordPageLineWidthsAndPlaceLimit) {
  BuildMeet();
  ASSERT_TRUE(Frm9280::Writer(db_, nullptr).OutputResultMain(file_, 6));
  std::map<size_t, int> widths;
  for (const std::string& l : Written()) {
    if (!l.empty()) ++widths[cp932::ByteLength(l)];
  }
  // 101: individual lines; 72: 66 spaces and a remark of 6 bytes; 76: relay teams; 74 and 66:
  // second runners with and without the team's remark; 48: runners 3 and 4.
  EXPECT_EQ(widths,
            (std::map<size_t, int>{{48, 6}, {66, 2}, {72, 2}, {74, 1}, {76, 3}, {101, 14}}));
  // N = 1: each event's first places (both tied firsts of the 1500m); N = 2 adds the tie for
  // second of the 100m, the second relay team and the seconds; N = 999 adds the third team.
  struct Case {
    int n;
    size_t lines;
  } cases[] = {{1, 21}, {2, 32}, {999, 36}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Frm9280::Writer(db_, nullptr).OutputResultMain(file_, c.n));
    EXPECT_EQ(Written().size(), c.lines) << c.n;
  }
}

// The tab list of the breakers by the rules of the meet-record search: the units of record and
// round, the wind, the tie; then the line of each.
TEST_F(TextExportCases, BreakerLinesByUnitWindAndTie) {
  Property("期日1", "2025/08/03");
  struct Case {
    const char* what;
    int masterUnit;
    bool ignoreWind;
    int record;
    int roundUnit;
    std::optional<int> wind;
    int time;
    const char* mark;
    const char* windText;
    const char* previous;
    const char* remark;  // nullptr: not listed
  } cases[] = {
      {"electronic record, hand round, equal", 0, false, 1030, 1, 20, 103, "10秒3", "+2.0m",
       "10秒30", "タイ"},
      {"electronic record, hand round, slower", 0, false, 1034, 1, 5, 104, "", "", "", nullptr},
      {"hand record, electronic round, tie", 1, false, 103, 0, 0, 1030, "10秒30", " 0.0m", "10秒3",
       "タイ"},
      {"hand record, electronic round, better", 1, false, 103, 0, -12, 1029, "10秒29", "-1.2m",
       "10秒3", "新"},
      {"wind over the limit", 0, false, 1050, 0, 21, 1000, "", "", "", nullptr},
      {"no wind value", 0, false, 1050, 0, {}, 1000, "", "", "", nullptr},
      {"wind ignored", 0, true, 1050, 0, 21, 1000, "10秒00", "", "10秒50", "新"},
  };
  for (const Case& c : cases) {
    db_.ExecScript(
        "DELETE FROM [マスタ_実施競技]; DELETE FROM [マスタ_エントリー];"
        " DELETE FROM [マスタ_トラック記録]; DELETE FROM [マスタ_トラック風];"
        " DELETE FROM [マスタ_大会記録ヘッダ]; DELETE FROM [マスタ_大会記録本体];");
    TxEvent e;
    e.wind = true;
    e.heats[2] = 1;
    e.lanes[2] = 1;
    e.units[2] = c.roundUnit;
    const int32_t ev = Event(e);
    Slot(ev, 2, 1, 1, {1, "甲", "コウ", "3", "東中", "ﾄｳ", "県", {}});
    Result(ev, 2, 1, 1, 1, c.time);
    Wind(ev, 2, 1, c.wind);
    const int32_t m = Master("記録", 1, c.masterUnit, "新", "タイ");
    db_.Execute("UPDATE [マスタ_大会記録ヘッダ] SET [風力考慮なし] = ?", c.ignoreWind ? 1 : 0);
    Record(m, "100m", "中学男子", c.record);
    ASSERT_TRUE(Frm9360::OutputWorkFile(db_, nullptr, file_, {m})) << c.what;
    const std::vector<std::string> lines = Written();
    if (!c.remark) {
      EXPECT_TRUE(lines.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(lines.size(), 1u) << c.what;
    EXPECT_EQ(lines[0], std::string("08/03\t中学男子\t100m\t\t決勝\t") + c.mark + "\t" +
                            c.windText + "\t甲\tコウ\t3\t東中\tﾄｳ\t県\t" + c.previous + "\t" +
                            c.remark)
        << c.what;
  }
}

// A value holding the separator, a TAB, a line break or another control character keeps every
// later field in its column and writes no control character: the results and start lists read
// back by position, the breakers list by TAB, and the import refuses a control character.
TEST_F(TextExportCases, ValuesWithSeparatorsAndLineBreaksKeepTheColumns) {
  Property("期日1", "2025/04/12");
  TxEvent e;
  e.division = "中学,男子";
  e.heats[2] = 1;
  e.lanes[2] = 1;
  const int32_t ev = Event(e);
  Slot(ev, 2, 1, 1,
       {1, "山田,\t太\x01郎", "やま\r\nだ", "3", "東中\t東", "ﾄｳ,ﾁｭｳ\x7f", "県\n", {}});
  Result(ev, 2, 1, 1, 1, 1000, "", "向い風,\t強\xc2\x85");
  const int32_t m = Master("記録", 1, 0, "大会\t新", "タイ");
  Record(m, "100m", "中学%", 1100);
  ASSERT_TRUE(Frm9170::ResultWriter(db_, nullptr).OutputResultMain(file_, 0, -1, {}));
  ASSERT_EQ(Written().size(), 1u);
  EXPECT_EQ(Fields(Written()[0], ','),
            (std::vector<std::string>{"中学，男子", "100m", "決勝", "1", "1", "1", "1",
                                      "山田， 太郎", "ﾔﾏﾀﾞ", "3", "東中 東", "ﾄｳ，ﾁｭｳ", "県",
                                      "10秒00", "", "", "", "向い風， 強"}));
  ASSERT_TRUE(Frm9170::EntryWriter(db_, nullptr).OutputEntryMain(file_, 0, false));
  ASSERT_EQ(Written().size(), 1u);
  EXPECT_EQ(Fields(Written()[0], ',').size(), 13u);
  EXPECT_EQ(Fields(Written()[0], ',')[7], "山田， 太郎");
  ASSERT_TRUE(Frm9360::OutputWorkFile(db_, nullptr, file_, {m}));
  ASSERT_EQ(Written().size(), 1u);
  EXPECT_EQ(Fields(Written()[0], '\t'),
            (std::vector<std::string>{"04/12", "中学,男子", "100m", "", "決勝", "10秒00", "",
                                      "山田, 太郎", "やまだ", "3", "東中 東", "ﾄｳ,ﾁｭｳ", "県",
                                      "11秒00", "大会 新"}));
}

// Every writer: a target that cannot be created is told as that, with what to do, and the earlier
// state stays; a value CP932 cannot hold is named and nothing is written.
TEST_F(TextExportCases, EveryWriterRefusesAnUncreatableTargetAndAnUnencodableValue) {
  BuildMeet();
  struct Writer {
    const char* name;
    std::function<bool(const fs::path&)> run;
  };
  const Writer writers[] = {
      {"newspaper",
       [&](const fs::path& f) {
         return Frm9020::Writer(db_, nullptr).OutputBest3(f) == Frm9020::Outcome::kWritten;
       }},
      {"results",
       [&](const fs::path& f) {
         return Frm9170::ResultWriter(db_, nullptr).OutputResultMain(f, 0, -1, {});
       }},
      {"start list",
       [&](const fs::path& f) {
         return Frm9170::EntryWriter(db_, nullptr).OutputEntryMain(f, 0, false);
       }},
      {"record page",
       [&](const fs::path& f) { return Frm9280::Writer(db_, nullptr).OutputResultMain(f, 6); }},
      {"breakers",
       [&](const fs::path& f) {
         return Frm9360::OutputWorkFile(db_, nullptr, f, {electronic, hand});
       }},
  };
  for (const Writer& w : writers) {
    prompter_.messages.clear();
    EXPECT_FALSE(w.run("/sys/ryvale-export.txt")) << w.name;
    ASSERT_EQ(prompter_.messages.size(), 1u) << w.name;
    EXPECT_EQ(prompter_.messages[0].text,
              Mod0070::TargetFailureText("/sys/ryvale-export.txt", EACCES))
        << w.name;
  }
  prompter_.messages.clear();
  EXPECT_FALSE(Frm9440::OutputResult(db_, nullptr, "/sys/ryvale-export.txt", road, 2));
  EXPECT_EQ(prompter_.messages.size(), 1u);

  // 甲野 is everywhere: the newspaper, the results, the start list, the record page, the list.
  db_.Execute("UPDATE [マスタ_エントリー] SET [所属] = '𠮷野中' WHERE [ナンバー] = 101");
  db_.Execute("UPDATE [マスタ_Rエントリー] SET [チーム名] = '𠮷野中' WHERE [チーム名] = 'ABC中'");
  for (const Writer& w : writers) {
    std::ofstream(file_, std::ios::binary) << "earlier";
    prompter_.messages.clear();
    EXPECT_FALSE(w.run(file_)) << w.name;
    ASSERT_EQ(prompter_.messages.size(), 1u) << w.name;
    const std::string& text = prompter_.messages[0].text;
    EXPECT_EQ(text.rfind("Shift-JIS で書けない文字「𠮷」があるため、出力しませんでした。\n", 0), 0u)
        << w.name;
    EXPECT_NE(text.find("𠮷野中"), std::string::npos) << w.name << ": " << text;
    EXPECT_EQ(ReadBytes(file_), "earlier") << w.name;
  }
}

TEST(TextListingNames, TheSaveDialogsNameByTheFirstMeetDay) {
  struct Case {
    const char* day;
    const char* name;
  } cases[] = {
      {"2025/04/12", "250412CSVファイル"},
      {"2009/12/28", "091228CSVファイル"},
      {"", "CSVファイル"},
      {"未定", "CSVファイル"},
      {"2025/13/40", "CSVファイル"},
      {"../x/", "CSVファイル"},
  };
  for (const Case& c : cases) EXPECT_EQ(output::DayFileName(c.day, "CSVファイル"), c.name) << c.day;
}

// The bar of the results export: a third of an event's share per round, held or not, and the
// lines of a block between; two events give 50 once the first one's three rounds are done.
TEST_F(TextExportCases, ResultsProgressByRoundsOfTheChosenEvents) {
  BuildMeet();
  struct Bar : ProgressDisplay {
    ProgressPanel panel;
    std::vector<int> values;
    Bar() { panel.SetDisplay(this); }
    void ProgressChanged() override {
      if (values.empty() || values.back() != panel.ProgressValue()) {
        values.push_back(panel.ProgressValue());
      }
    }
    void PaintNow() override {}
  } bar;
  SelectedEvents = {road, women, 0};
  ASSERT_TRUE(Frm9170::ResultWriter(db_, &bar.panel).OutputResultMain(file_, 0, -1, {}));
  EXPECT_EQ(bar.panel.Max(), 100);
  ASSERT_FALSE(bar.values.empty());
  EXPECT_EQ(bar.values.back(), 100);
  EXPECT_NE(std::find(bar.values.begin(), bar.values.end(), 50), bar.values.end());
  EXPECT_TRUE(std::is_sorted(bar.values.begin(), bar.values.end()));
}

}  // namespace
}  // namespace ryvale::test
