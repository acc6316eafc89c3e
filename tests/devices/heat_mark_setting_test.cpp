// The recorded / entries-done marking dialog without a window, and the menu command around it.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <tuple>
#include <vector>

#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "devices/photo_finish_commands.h"
#include "devices/photo_finish_dialogs.h"
#include "support/meet_file_test.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::devices {
namespace {

class HeatMarkSettingTest : public test::MeetFileTest {
 protected:
  // Event `id` of kind 0 (round 0 with `heats` heats) or 2 (field).
  void AddEvent(int id, int kind, int heats, const char* division = "男子") {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
        "[タイム表示],"
        " [組数0], [レーン数0], [組数1], [レーン数1], [組数2], [レーン数2], [ラウンド呼称0],"
        " [ラウンド呼称2]) VALUES (?, ?, ?, ?, ?, 0, ?, 4, 0, 0, 0, 0, '予選', '決勝')",
        id, id, division, kind == 2 ? "走幅跳" : "100m", kind, heats);
    if (kind != 2) {
      ASSERT_TRUE(Mod0120::Entry_Add0(db_, id, 0, 0, static_cast<int16_t>(heats), 4));
    }
  }
  std::string Status(Database& db, int id) {
    return db.QueryText("SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = ?", id)
        .value_or("?");
  }
  std::optional<std::string> FieldStatus(int id) {
    return db_.QueryText("SELECT [記録済状況] FROM [マスタ_実施競技] WHERE [ID] = ?", id);
  }
  // (event, round, heat, kind) of every check-date line, in order.
  using LogLine = std::tuple<int64_t, int64_t, int64_t, int64_t>;
  std::vector<LogLine> Log(Database& db) {
    std::vector<LogLine> out;
    Statement st = db.Prepare(
        "SELECT [種目ID], [ラウンド], [組], [チェック種類] FROM [ログ_チェック日時] ORDER BY [ID]");
    while (st.Step()) out.emplace_back(st.Int64(0), st.Int64(1), st.Int64(2), st.Int64(3));
    return out;
  }
  static std::vector<std::string> LineTexts(const HeatMarkSetting& dlg) {
    std::vector<std::string> out;
    for (const auto& line : dlg.lines()) out.push_back(line.text);
    return out;
  }
};

using Texts = std::vector<std::string>;

TEST_F(HeatMarkSettingTest, EachFlagSetsAndClearsItsOwnBitAndLogsOnlyNewMarks) {
  AddEvent(1, 0, 3);
  AddEvent(2, 0, 2, "女子");
  struct Case {
    int flag;
    Texts before;
    std::string set;  // after setting heats 1 and 3 of "105"
    std::vector<LogLine> log;
    std::string reset;  // after clearing all three
    Texts after;
  } cases[] = {
      {0,
       {"　　　 1組", "　　　 2組", "　　　 3組"},
       "307",
       {{1, 0, 1, 0}, {1, 0, 3, 0}},
       "105",
       {"　　　 1組", "　　　 2組", "　　　 3組"}},
      {1,
       {"　　　 1組", "　　　 2組", "ｴﾝﾄﾘ済 3組"},
       "505",  // heat 3 had the mark already: no second line for it
       {{1, 0, 1, 1}},
       "101",
       {"　　　 1組", "　　　 2組", "　　　 3組"}},
  };
  for (const Case& c : cases) {
    db_.Execute(
        "UPDATE [マスタ_写真判定状況] SET [状況] = CASE [種目ID] WHEN 1 THEN '105' ELSE '00' END");
    db_.Execute("DELETE FROM [ログ_チェック日時]");
    HeatMarkSetting dlg(db_, c.flag);
    const ItemList rounds = dlg.Rounds(1, 0);
    ASSERT_GE(rounds.selected, 0);
    EXPECT_EQ(rounds.items[rounds.selected].text, "男子 100m 予選");
    dlg.RefreshHeats(rounds.items[rounds.selected].code);
    EXPECT_EQ(LineTexts(dlg), c.before) << c.flag;
    dlg.Mark({0, 2}, true);
    EXPECT_EQ(Status(db_, 1), c.set) << c.flag;
    EXPECT_EQ(Log(db_), c.log) << c.flag;
    dlg.Mark({0, 1, 2}, false);
    EXPECT_EQ(Status(db_, 1), c.reset) << c.flag;
    EXPECT_EQ(Log(db_).size(), c.log.size()) << "clearing logs nothing";
    EXPECT_EQ(LineTexts(dlg), c.after) << c.flag;
    EXPECT_EQ(Status(db_, 2), "00") << "another event's round stays";
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());

  // A round that is not listed (the pool of round 9) selects nothing.
  HeatMarkSetting dlg(db_, 0);
  EXPECT_EQ(dlg.Rounds(1, 9).selected, -1);
}

TEST_F(HeatMarkSettingTest, FieldEventIsOneLineMarkedInItsEventRow) {
  AddEvent(1, 0, 2);
  AddEvent(3, 2, 0, "少年");
  HeatMarkSetting recorded(db_, 0);
  const ItemList rounds = recorded.Rounds(3, 2);
  ASSERT_GE(rounds.selected, 0);
  EXPECT_EQ(rounds.items[rounds.selected].code, EventRoundCode(3, 2));
  recorded.RefreshHeats(EventRoundCode(3, 2));
  EXPECT_EQ(LineTexts(recorded), Texts{"　　　 1組"});  // no mark yet: NULL
  recorded.Mark({0}, true);
  EXPECT_EQ(FieldStatus(3), "2");
  EXPECT_EQ(LineTexts(recorded), Texts{"記録済 1組"});
  recorded.Mark({0}, true);
  EXPECT_EQ(Log(db_), (std::vector<LogLine>{{3, 2, 1, 0}}));  // logged once, as round 2 heat 1

  HeatMarkSetting entries(db_, 1);
  entries.RefreshHeats(EventRoundCode(3, 2));
  EXPECT_EQ(LineTexts(entries), Texts{"　　　 1組"});
  entries.Mark({0}, true);
  EXPECT_EQ(FieldStatus(3), "6");
  recorded.Mark({0}, false);
  EXPECT_EQ(FieldStatus(3), "4");
  EXPECT_EQ(Log(db_), (std::vector<LogLine>{{3, 2, 1, 0}, {3, 2, 1, 1}}));
  EXPECT_EQ(Status(db_, 1), "00");  // the track rounds' digits are not touched
}

// Another user of the file sees a button's marks all at once, or not at all.
TEST_F(HeatMarkSettingTest, OneButtonIsOneChangeForAnotherConnection) {
  prompter_.ExpectErrorBoxes();  // the refused button below
  AddEvent(1, 0, 3);
  Database other(file());
  HeatMarkSetting dlg(db_, 0);
  dlg.RefreshHeats(EventRoundCode(1, 0));
  dlg.Mark({0, 1}, true);
  EXPECT_EQ(Status(other, 1), "220");
  EXPECT_EQ(Log(other).size(), 2u);

  // The second heat's write fails: the first heat's mark and its log line go with it.
  db_.Execute(
      "CREATE TEMP TRIGGER refuse_heat3 BEFORE UPDATE ON [マスタ_写真判定状況]"
      " WHEN substr(NEW.[状況], 3, 1) <> '0' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  dlg.Mark({1, 2}, false);  // clearing is not refused
  EXPECT_EQ(Status(other, 1), "200");
  dlg.Mark({1, 2}, true);
  ASSERT_EQ(prompter_.error_boxes.size(), 1u);  // the operator left the procedure
  EXPECT_EQ(Status(other, 1), "200");
  EXPECT_EQ(Log(other).size(), 2u);
  EXPECT_EQ(LineTexts(dlg), (Texts{"記録済 1組", "　　　 2組", "　　　 3組"}));
}

class FakeWindow : public PhotoFinishWindow {
 public:
  int recolours = 0;
  void ShowStrip(bool) override {}
  void SetCommandEnabled(std::string_view, bool) override {}
  void SizeControls() override {}
  void RecolourHeatStatus() override { ++recolours; }
};

TEST_F(HeatMarkSettingTest, MenuCommandPresetsTheRoundByTheView) {
  struct Case {
    const char* node;
    const char* tab;
    int32_t event, round;
  } cases[] = {
      {"C2000015", "K1", 15, 1},                             // track entries: the tab's round
      {"C2000015", "K9", 15, 9}, {"C4000021", "S0", 21, 0},  // track results, overall tab
      {"C4000021", "K2", 21, 2}, {"C5000030", "F1", 30, 2},  // field: its round 2 whatever the tab
      {"C6000001", "", 1, 0},                                // other views: round 0
      {"C7000003", "K1", 3, 0},  {"", "", 0, 0},
  };
  ctlSlitVideo rx;
  PhotoFinishLink link(db_);
  FakeWindow window;
  PhotoFinishCommands cmds(rx, link, window);
  for (const Case& c : cases) {
    for (int flag : {0, 1}) {
      MarkingPreset got{-1, -1, -1};
      cmds.mnuHanteiChecked_Click(flag, c.node, c.tab, [&](const MarkingPreset& p) { got = p; });
      EXPECT_EQ(got.pmlngEventID, c.event) << c.node << " " << c.tab;
      EXPECT_EQ(got.pmlngRound, c.round) << c.node << " " << c.tab;
      EXPECT_EQ(got.pmintFlag, flag);
    }
  }
  EXPECT_EQ(window.recolours, 16);
  // The receiver, the next race and the log are not touched.
  EXPECT_FALSE(rx.Enabled());
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "HANTEI.log"));
}

}  // namespace
}  // namespace ryvale::devices
