#include "devices/race_event_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/cp932.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "support/meet_file_test.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::devices {
namespace {

namespace fs = std::filesystem;

class RaceEventFileTest : public test::MeetFileTest {
 protected:
  void SetUp() override {
    MeetFileTest::SetUp();
    fs::create_directories(out_);
    // Home straight: 女子 100m first, then 男子 100m (two heats, the second still empty);
    // the back straight holds 少年 110mH.
    Event(1, "男子", "100m", 2, 2, 0, 1);
    Event(2, "女子", "100m", 1, 1, 0, 0);
    Event(3, "少年", "110mH", 1, 2, 1, 0);
    Slot(1, 1, 1, "山田, 太郎", "\"北\"高");
    Slot(1, 1, 2, "佐藤", "東高");
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = NULL WHERE [種目ID] = 1 AND [組] = 2");
    Slot(2, 1, 1, "鈴木", "西高");
    Slot(3, 1, 1, "高橋", "南高");
  }
  void Event(int id, const char* division, const char* name, int heats, int lanes, int back,
             int order) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], [タイム表示],"
        " [組数0], [レーン数0], [ラウンド呼称0], [バック0]) VALUES (?, ?, ?, ?, 0, 0, ?, ?, '予選', ?)",
        id, id, division, name, heats, lanes, back);
    ASSERT_TRUE(Mod0120::Entry_Add0(db_, id, 0, 0, static_cast<int16_t>(heats),
                                    static_cast<int16_t>(lanes)));
    db_.Execute("UPDATE [マスタ_エントリー] SET [ナンバー] = 100 * [組] + [レーン] WHERE [種目ID] = ?",
                id);
    db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = ?, [順序] = ? WHERE [種目ID] = ?",
                std::string(static_cast<size_t>(heats), '0'), order, id);
  }
  void Slot(int id, int heat, int lane, const std::string& name, const std::string& team) {
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [競技者名] = ?, [所属] = ?"
        " WHERE [種目ID] = ? AND [ラウンド] = 0 AND [組] = ? AND [レーン] = ?",
        name, team, id, heat, lane);
  }
  static std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path out_ = dir_.path() / "device";
};

TEST_F(RaceEventFileTest, HomeStraightInRunningOrderIsExactCp932) {
  std::vector<std::pair<size_t, size_t>> steps;
  const Frm5050::Outcome out = Frm5050::Output(
      db_, out_, 0, [&](size_t done, size_t total) { steps.emplace_back(done, total); });
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.written, out_ / "RaceEvent_Home.csv");
  // A comma or quote in a name is quoted; a race without entrants keeps its line.
  EXPECT_EQ(Bytes(out.written), cp932::Encode("1,2,0,1,女子 100m 予選 1組,1,101,鈴木,西高\r\n"
                                              "2,1,0,1,男子 100m 予選 1組,1,101,\"山田, 太郎\","
                                              "\"\"\"北\"\"高\"\r\n"
                                              "2,1,0,1,男子 100m 予選 1組,2,102,佐藤,東高\r\n"
                                              "3,1,0,2,男子 100m 予選 2組,,,,\r\n"));
  EXPECT_EQ(steps, (std::vector<std::pair<size_t, size_t>>{{1, 3}, {2, 3}, {3, 3}}));

  // The back straight has its own file; a second output replaces the first whole.
  ASSERT_TRUE(Frm5050::Output(db_, out_, 1).ok);
  EXPECT_EQ(Bytes(out_ / "RaceEvent_Back.csv"),
            cp932::Encode("1,3,0,1,少年 110mH 予選 1組,1,101,高橋,南高\r\n"
                          "1,3,0,1,少年 110mH 予選 1組,2,102,,\r\n"));
  db_.Execute("UPDATE [マスタ_写真判定状況] SET [順序] = 5 WHERE [種目ID] = 2");
  ASSERT_TRUE(Frm5050::Output(db_, out_, 0).ok);
  EXPECT_EQ(Bytes(out_ / "RaceEvent_Home.csv").substr(0, 8), cp932::Encode("1,1,0,1,"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"RaceEvent_Back.csv", "RaceEvent_Home.csv"}));
}

TEST_F(RaceEventFileTest, WhatCannotBeWrittenWritesNothing) {
  struct Case {
    const char* what;
    fs::path folder;
    int straight;
    std::function<void()> prepare;
    const char* message;  // a part of the message
  } cases[] = {
      {"missing folder", dir_.path() / "none", 0, [] {}, "フォルダがありません"},
      {"relative folder", "device", 0, [] {}, "フォルダがありません"},
      {"a file, not a folder", dir_.path() / "meet.qrl", 0, [] {}, "フォルダがありません"},
      {"no race on the straight", out_, 1,
       [&] { db_.Execute("UPDATE [マスタ_実施競技] SET [バック0] = 0"); }, "競技がありません"},
      {"a name CP932 cannot hold", out_, 0, [&] { Slot(2, 1, 1, "😀", "西高"); }, "Shift-JIS"},
      {"NUL in a name", out_, 0, [&] { Slot(2, 1, 1, std::string("鈴\0木", 7), "西高"); },
       "制御文字を含むため、出力しませんでした: 鈴<00>木"},
      {"a line end in a team", out_, 0, [&] { Slot(2, 1, 1, "鈴木", "西\r\n高"); }, "西<0D><0A>高"},
      {"a control character in an event name", out_, 0,
       [&] {
         db_.Execute("UPDATE [マスタ_実施競技] SET [種目名] = '100m' || CHAR(1) WHERE [ID] = 1");
       },
       "男子 100m<01> 予選 1組"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_.Execute("SAVEPOINT c");
    c.prepare();
    const Frm5050::Outcome out = Frm5050::Output(db_, c.folder, c.straight);
    db_.ExecScript("ROLLBACK TO c; RELEASE c");
    EXPECT_FALSE(out.ok);
    EXPECT_NE(out.message.find(c.message), std::string::npos) << out.message;
    EXPECT_TRUE(Names().empty());
  }
}

}  // namespace
}  // namespace ryvale::devices
