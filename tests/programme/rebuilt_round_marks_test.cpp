// A round built or drawn again over its results loses the marks of those results: the batch's
// build (一括処理), the heat-building dialog's (自動番組編成) and the first draw, each answered Yes
// over a final that was received and recorded, leave it neither, so the quick-results page lists
// it as not begun instead of complete with an empty list. The operator's entries-done mark stays.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/cp932.h"
#include "output/web/web_writer.h"
#include "programme/entry_clear.h"
#include "programme/first_draw.h"
#include "programme/heat_building.h"
#include "programme/heat_dialog_model.h"
#include "programme_fixture.h"
#include "ranking/checks_fixture.h"

namespace ryvale::test {
namespace {

class RebuiltRoundMarks : public ProgrammeTest {
 protected:
  void SetUp() override {
    ProgrammeTest::SetUp();
    checks_.answers = {0, 0, 0, 0};
  }

  // Heats of one heat with five qualified by place, and a final of one heat that was run,
  // received, recorded and its entries marked done.
  int32_t RunFinal() {
    EventSetup e;
    e.place0 = 5;
    e.heats2 = 1;
    e.lanes2 = 8;
    const int32_t id = MakeEvent(e);
    db_.Execute(
        "UPDATE [マスタ_実施競技] SET [ラウンド呼称0] = '予選', [ラウンド呼称2] = '決勝',"
        " [開始時刻0] = '10:00', [開始時刻2] = '15:00' WHERE [ID] = ?",
        id);
    for (int lane = 1; lane <= 8; ++lane) Run(id, 0, 1, lane, 100 + lane, 1000 + lane, lane);
    EXPECT_EQ(Mod4000::Banhen(db_, id, 0, ""), 2);
    int place = 0;
    for (const Seated& s : Seats(id, 2)) SetResult(id, 2, 1, s.lane, 1050 + s.lane, ++place);
    db_.Execute(
        "UPDATE [マスタ_写真判定状況] SET [状況] = '7' WHERE [種目ID] = ? AND [ラウンド] = 2", id);
    return id;
  }

  std::string FinalFlags(int32_t id) {
    return db_
        .QueryText("SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = ? AND [ラウンド] = 2",
                   id)
        .value_or("(none)");
  }

  // The quick-results page's line of the final in its time table.
  std::string FinalOnThePage() {
    Frm6120::Writer w(db_, Frm6120::QuickResultsParams("", nullptr));
    std::string bytes;
    EXPECT_TRUE(w.WritePage(bytes));
    const std::string page = cp932::Decode(bytes);
    const size_t at = page.find("決勝</A>");
    if (at == std::string::npos) return page;
    return page.substr(at, page.find("</tr>", at) - at);
  }

  ScriptedCheckDialogs checks_;
};

TEST_F(RebuiltRoundMarks, ARoundBuiltAgainOverItsResultsIsNeitherReceivedNorRecorded) {
  struct Case {
    const char* what;
    std::function<bool(int32_t)> rebuild;
  } cases[] = {
      {"一括処理", [&](int32_t id) { return Mod4000::BanhenAsked(db_, id, 0) == int16_t{2}; }},
      {"自動番組編成",
       [&](int32_t id) {
         const std::optional<Mod4000::HeatDialogEvent> ev = Mod4000::LoadHeatDialogEvent(db_, id);
         Mod4000::HeatBuildChoice choice;
         choice.step = 0;
         return ev && Mod4000::BuildNextRound(db_, &*ev, choice, [] {}).next_round == 2;
       }},
      {"the first draw", [&](int32_t id) { return Mod4000::FirstDrawCommand(db_, id, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t id = RunFinal();
    ASSERT_NE(FinalOnThePage().find("完了"), std::string::npos) << FinalOnThePage();
    prompter_.messages.clear();
    prompter_.message_answers = {MsgAnswer::kYes};
    ASSERT_TRUE(c.rebuild(id));
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_NE(prompter_.messages[0].text.find("記録（5件）"), std::string::npos)
        << prompter_.messages[0].text;
    // The batch asks among its other steps: it names the event and round as the entry file does.
    if (c.what == std::string("一括処理")) {
      EXPECT_EQ(prompter_.messages[0].text,
                "すでにエントリーと記録（5件）が入力されていますが、上書きしますか？\r一般男子 "
                "100m 決勝：エントリーと記録（5件）");
    }
    EXPECT_EQ(Seats(id, 2).size(), 5u);
    EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND"
                           " [ラウンド] = 2 AND [記録] IS NOT NULL",
                           id),
              0);
    EXPECT_EQ(FinalFlags(id), "4");
    EXPECT_NE(FinalOnThePage().find("未入力"), std::string::npos) << FinalOnThePage();
    db_.Execute("DELETE FROM [マスタ_実施競技] WHERE [ID] = ?", id);
  }
}

}  // namespace
}  // namespace ryvale::test
