// The check runs: which checks run in which order (seen in the order of the message blocks), the
// warning box's continue and abort, and the data-check box's type.

#include <string>

#include "ranking/checks_fixture.h"

namespace ryvale::test {
namespace {

// One block per check for a meet in which every check finds something.
const std::string k019 =
    "●019 着順と記録の不整合が見つかりました\r\n 一般男子 100m 予選(1組1着1100,1組2着1050)\r\n";
const std::string k020 =
    "●020 順位と記録の不整合が見つかりました\r\n 一般男子 走幅跳 "
    "決勝(1位640試技順1,2位650試技順2)\r\n";
const std::string k021 =
    "●021 着順の抜けがあります\r\n 一般男子 100m 予選 2組(1着)\r\n"
    "●024 記録があるのにレーンがありません\r\n 一般男子 100m 予選 2組(3着)\r\n";
const std::string k022 = "●022 順位の抜けがあります\r\n 一般男子 走幅跳(3位)\r\n";
const std::string k013 =
    "●013 オーダーが正しく入力されていません\r\n 一般男子 4x100mR 予選(1組1レーン チーム)\r\n";
const std::string k015 =
    "●015 トラック競技の風速が入力されていません\r\n 一般男子 100m 予選(1組)\r\n";
const std::string k016 =
    "●016 フィールド競技の風速が入力されていません\r\n 一般男子 走幅跳 決勝(試技順:2)\r\n";
const std::string k010t =
    "●010 氏名が入力されていない、または不正です\r\n 一般男子 100m 予選(2組3レーン)\r\n";
const std::string k010f =
    "●010 氏名が入力されていない、または不正です\r\n 一般男子 走幅跳 決勝(試技順:4)\r\n";
const std::string k009 = "●009 ラウンドの日付が開催期間外です\r\n 一般男子 100m 予選(03/05)\r\n";
const std::string k018 =
    "●018 出場となっている競技者の記録がありません\r\n 一般男子 100m 予選 2組 4レーン\r\n";
const std::string k014 =
    "●014 記録が未入力です\r\n 一般男子 100m 予選2組着5レーン\r\n 一般男子 走幅跳 試技順5\r\n";
const std::string k023 = "●023 公認記録が入力されていません\r\n 一般男子 走幅跳 決勝(試技順:3)\r\n";
const std::string k001 = "●001 競技会名が未設定です\r\n";
const std::string k504 =
    "△504 競技会コードの頭2桁が間違っている可能性があります.確認してください\r\n";
const std::string k502 = "△502 投てきの規格が設定されていません\r\n 一般男子 やり投\r\n";
const std::string k503 = "△503 競技開始時刻が未設定です\r\n 一般男子 やり投 決勝\r\n";

class ResultCheckRuns : public ResultChecks {
 protected:
  // Every check finds exactly one thing (the two field checks of ●010 and ●014 one each).
  void BuildFaultyMeet() {
    CompleteMeet();
    SetProperty("競技会名", "");
    SetProperty("大会コード", "24123456");  // a year behind a meet in March: △504
    SetProperty("期日1", "2025/03/01");
    SetProperty("期日2", "2025/03/02");

    sprint_ = AddEvent({.wind = true,
                        .heats = {2, 0, 0},
                        .dates = {"03/05", {}, {}},
                        .starts = {"10:00", {}, {}}});
    AddSlot(sprint_, 0, 1, 1);
    AddTrack(sprint_, {.heat = 1, .place = 1, .lane = 1, .time = 1100});
    AddSlot(sprint_, 0, 1, 2);
    AddTrack(sprint_, {.heat = 1, .place = 2, .lane = 2, .time = 1050});
    AddSlot(sprint_, 0, 2, 3, "?");
    AddTrack(sprint_, {.heat = 2, .place = 2, .lane = 3, .time = 1200});
    AddTrack(sprint_, {.heat = 2, .place = 3, .time = 1300});
    AddSlot(sprint_, 0, 2, 4, "選手", "出場");
    AddTrack(sprint_, {.heat = 2, .lane = 5});
    AddWind(sprint_, 0, 1, std::nullopt);
    AddWind(sprint_, 0, 2, 5);

    relay_ = AddEvent({.name = "4x100mR", .kind = 1, .starts = {"11:00", {}, {}}});
    AddRelaySlot(relay_, {.lane = 1, .members = {{1, "A"}, {2, "B"}, {3, "C"}}});
    AddTrack(relay_, {.heat = 1, .place = 1, .lane = 1, .time = 4800});

    jump_ = AddEvent({.name = "走幅跳",
                      .kind = 2,
                      .wind = true,
                      .heats = {0, 0, 1},
                      .lanes = {0, 0, 0},
                      .starts = {std::nullopt, std::nullopt, "12:00"}});
    AddField(jump_, {.trial = 1, .rank = 1, .mark = 640, .wind = 10});
    AddField(jump_, {.trial = 2, .rank = 2, .mark = 650});
    AddField(jump_, {.trial = 3, .rank = 4, .mark = 600, .wind = 25});
    AddField(jump_, {.trial = 4, .status = "棄権", .name = ""});
    AddField(jump_, {.trial = 5});

    AddEvent({.name = "やり投", .kind = 2, .heats = {0, 0, 1}, .lanes = {0, 0, 0}});
  }

 public:
  // One finding each, in an otherwise tidy meet.
  EventDef FieldEvent(const char* name, bool wind) {
    return {.name = name,
            .kind = 2,
            .wind = wind,
            .heats = {0, 0, 1},
            .lanes = {0, 0, 0},
            .starts = {std::nullopt, std::nullopt, "12:00"}};
  }
  void AddThrowWithoutStandard() { AddEvent(FieldEvent("円盤投", false)); }
  void AddWindAidedJump() {
    AddField(AddEvent(FieldEvent("走幅跳", true)),
             {.trial = 1, .rank = 1, .mark = 700, .wind = 30});
  }
  void AddUnnamedJumper() {
    AddField(AddEvent(FieldEvent("走幅跳", true)),
             {.trial = 1, .rank = 1, .mark = 700, .wind = 10, .name = ""});
  }

  int32_t sprint_ = 0, relay_ = 0, jump_ = 0;
};

TEST_F(ResultCheckRuns, RankCheckRunsEveryCheckInOrderAndAsksOnce) {
  BuildFaultyMeet();
  const std::string all =
      k019 + k020 + k021 + k022 + k013 + k015 + k016 + k010t + k010f + k009 + k018 + k014 + k023;
  struct Case {
    int16_t answer;
    bool result;
  };
  for (const Case c : {Case{0, true}, Case{1, false}}) {
    dialogs_.answers = {c.answer};
    dialogs_.warnings.clear();
    CheckMessages = "前回の実行\r\n";
    EXPECT_EQ(Mod4060::RankCheck(db_, {}, {}, {}), c.result);
    EXPECT_EQ(WarningAnswer, c.answer);
    EXPECT_EQ(CheckMessages, all);
    ASSERT_EQ(dialogs_.warnings.size(), 1u);
    EXPECT_EQ(dialogs_.warnings[0], all);
  }
}

TEST_F(ResultCheckRuns, RankCheck2RunsTheShortList) {
  BuildFaultyMeet();
  dialogs_.answers = {0};
  EXPECT_TRUE(Mod4060::RankCheck2(db_, {}, {}, {}));
  EXPECT_EQ(CheckMessages, k019 + k020 + k021 + k022 + k018 + k014 + k023);
}

TEST_F(ResultCheckRuns, RankCheckShinseiAddsItsWarningsFirst) {
  BuildFaultyMeet();
  dialogs_.answers = {1};
  // ●001 is not part of this run; △504 and △502 are, before the result checks.
  EXPECT_FALSE(Mod4060::RankCheckShinsei(db_, {}));
  EXPECT_EQ(CheckMessages, k504 + k502 + k019 + k020 + k021 + k022 + k013 + k015 + k016 + k010t +
                               k010f + k009 + k018 + k014 + k023);
}

TEST_F(ResultCheckRuns, RankCheckShinseiAsksForAWarningAlone) {
  CompleteMeet();
  SetProperty("大会コード", "24123456");
  SetProperty("期日1", "2025/03/15");
  SetProperty("期日2", "");
  dialogs_.answers = {0};
  EXPECT_TRUE(Mod4060::RankCheckShinsei(db_, {}));
  EXPECT_EQ(dialogs_.warnings, std::vector<std::string>{k504});
}

TEST_F(ResultCheckRuns, AllDataChkShowsErrorsThenWarnings) {
  BuildFaultyMeet();
  Mod4060::AllDataChk(db_);
  ASSERT_EQ(dialogs_.data_checks.size(), 1u);
  EXPECT_EQ(dialogs_.data_checks[0].first, k001 + k019 + k020 + k021 + k022 + k013 + k015 + k016 +
                                               k010t + k010f + k009 + k018 + k014 + k504 + k023 +
                                               k502 + k503);
  EXPECT_EQ(dialogs_.data_checks[0].second, data_check_type::kCorrect);
  EXPECT_TRUE(dialogs_.warnings.empty());
}

TEST_F(ResultCheckRuns, AllDataChkTypeFollowsTheWorstFinding) {
  struct Case {
    const char* label;
    void (ResultCheckRuns::*build)();
    std::string message;
    int32_t type;
  };
  const Case cases[] = {
      {"nothing", nullptr, "○000 チェックOK", data_check_type::kOk},
      {"implement weight missing", &ResultCheckRuns::AddThrowWithoutStandard,
       "△502 投てきの規格が設定されていません\r\n 一般男子 円盤投\r\n", data_check_type::kWarning},
      {"official mark missing", &ResultCheckRuns::AddWindAidedJump,
       "●023 公認記録が入力されていません\r\n 一般男子 走幅跳 決勝(試技順:1)\r\n",
       data_check_type::kWarning},
      {"an error", &ResultCheckRuns::AddUnnamedJumper,
       "●010 氏名が入力されていない、または不正です\r\n 一般男子 走幅跳 決勝(試技順:1)\r\n",
       data_check_type::kCorrect},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    db_.Execute("DELETE FROM [マスタ_実施競技]");
    CompleteMeet();
    if (c.build) (this->*c.build)();
    dialogs_.data_checks.clear();
    Mod4060::AllDataChk(db_);
    ASSERT_EQ(dialogs_.data_checks.size(), 1u);
    EXPECT_EQ(dialogs_.data_checks[0].first, c.message);
    EXPECT_EQ(dialogs_.data_checks[0].second, c.type);
  }
}

TEST_F(ResultCheckRuns, CleanDataShowsNoBoxAndClearsTheMessages) {
  CompleteMeet();
  const int32_t ev = AddEvent({.dates = {"06/01", {}, {}}, .starts = {"10:00", {}, {}}});
  AddSlot(ev, 0, 1, 1);
  AddTrack(ev, {.heat = 1, .place = 1, .lane = 1, .time = 1100});
  CheckMessages = "前回の実行\r\n";
  EXPECT_TRUE(Mod4060::RankCheck(db_, {}, {}, {}));
  EXPECT_TRUE(Mod4060::RankCheck2(db_, {ev}, {0}, {1}));
  EXPECT_TRUE(Mod4060::RankCheckShinsei(db_, {ev}));
  EXPECT_EQ(CheckMessages, "");
  EXPECT_TRUE(dialogs_.warnings.empty());
}

TEST_F(ResultCheckRuns, HeatFilterLeavesTheRelayOrderCheckOut) {
  // Round 1 heat 2 is chosen: the per-heat checks look only there, the relay order everywhere
  // in round 1.
  const int32_t sprint = AddEvent({.heats = {2, 2, 0}, .lanes = {8, 8, 0}});
  const int32_t relay =
      AddEvent({.name = "4x100mR", .kind = 1, .heats = {2, 2, 0}, .lanes = {8, 8, 0}});
  for (int round : {0, 1}) {
    for (int heat : {1, 2}) {
      AddSlot(sprint, round, heat, 1);
      AddTrack(sprint, {.round = round, .heat = heat, .place = 2, .lane = 1, .time = 1100});
      AddRelaySlot(relay, {.round = round, .heat = heat, .lane = 1, .members = {{1, "A"}}});
      AddTrack(relay, {.round = round, .heat = heat, .place = 1, .lane = 1, .time = 4800});
    }
  }
  dialogs_.answers = {0};
  EXPECT_TRUE(Mod4060::RankCheck(db_, {sprint, relay}, {1}, {2}));
  EXPECT_EQ(
      CheckMessages,
      "●021 着順の抜けがあります\r\n 一般男子 100m 準決勝 2組(1着)\r\n"
      "●013 オーダーが正しく入力されていません\r\n 一般男子 4x100mR 準決勝(1組1レーン チーム)\r\n"
      "●013 オーダーが正しく入力されていません\r\n 一般男子 4x100mR 準決勝(2組1レーン チーム)\r\n");
}

}  // namespace
}  // namespace ryvale::test
