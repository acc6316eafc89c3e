// The soak's meet: events through the event dialog's model, competitors and entrants as rows.

#include "soak/soak_meet.h"

#include <chrono>
#include <stdexcept>

#include "core/globals.h"
#include "core/schema.h"
#include "exchange/own_files_fixture.h"
#include "setup/event_dialog_model.h"
#include "views/round_settle.h"

namespace ryvale::soak {
namespace {

using setup::EventClass;

struct RoundShape {
  int heats = 0;
  int lanes = 0;
};

// 種目設定 filled in and OK pressed, as the operator adds an event.
int32_t AddEvent(Database& db, const char* division, const char* name, EventClass kind, bool wind,
                 const RoundShape (&rounds)[3], const char* qualify_place = "",
                 const char* qualify_time = "") {
  setup::EventDialogModel dialog(db, 0, SchemaVersion, std::chrono::year{2024});
  if (!dialog.Form_Load()) throw std::runtime_error("種目設定 did not open");
  setup::EventForm& f = dialog.form();
  f.cboBumon = division;
  f.cboShumoku = name;
  dialog.optTorF_Click(kind);
  dialog.optWind_Click(wind);
  dialog.optFormat_Click(setup::kFormatSeconds);
  f.cboCmpt = kMaster;
  f.txtKosho = {"予選", "準決勝", "決勝"};
  for (size_t r = 0; r < 3; ++r) {
    f.txtKumi[r] = rounds[r].heats ? std::to_string(rounds[r].heats) : "";
    f.txtLanes[r] = rounds[r].lanes ? std::to_string(rounds[r].lanes) : "";
    f.cboDate[r] = r == 2 ? "05/04" : "05/03";
    f.txtTimeStat[r] = "10:00";
  }
  f.txtChaku[0] = qualify_place;
  f.txtPlus[0] = qualify_time;
  f.txtBanhen = "一般";
  if (!dialog.cmdOK_Click().close || dialog.Result().outcome != setup::EventDialogOutcome::kSaved) {
    throw std::runtime_error(std::string("種目設定 did not save ") + name);
  }
  return dialog.Result().event_id;
}

const char* const kTeams[] = {"岡山ＡＣ", "倉敷大学", "津山高校", "広島大学"};
const char* const kTeamKana[] = {"ｵｶﾔﾏｴｰｼｰ", "ｸﾗｼｷﾀﾞｲｶﾞｸ", "ﾂﾔﾏｺｳｺｳ", "ﾋﾛｼﾏﾀﾞｲｶﾞｸ"};

void AddCompetitor(Database& db, int bib) {
  db.Execute(
      "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [競技者名カナ], [学年],"
      " [所属], [所属カナ], [都道府県], [無効]) VALUES (?, ?, ?, ?, ?, ?, ?, '岡山', 0)",
      kMaster, bib, "選手" + std::to_string(bib), "ｾﾝｼｭ" + std::to_string(bib),
      std::to_string(1 + bib % 3), kTeams[bib % 4], kTeamKana[bib % 4]);
}

// The competitor of `bib` copied into an individual slot, as a typed bib copies him.
void Enter(Database& db, int32_t event, int round, int heat, int lane, int bib, const char* group) {
  db.Execute(
      "UPDATE [マスタ_エントリー] SET ([ナンバー], [競技者名], [競技者名カナ], [学年], [所属],"
      " [所属カナ], [都道府県], [マスタ外], [集計部門]) = (SELECT [ナンバー], [競技者名],"
      " [競技者名カナ], [学年], [所属], [所属カナ], [都道府県], 0, ? FROM [マスタ_競技者詳細]"
      " WHERE [マスタID] = ? AND [ナンバー] = ?)"
      " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [レーン] = ?",
      group, kMaster, bib, event, round, heat, lane);
}

}  // namespace

std::string TeamName(int lane) {
  static const char* const kNames[] = {"岡山東高", "岡山西高", "倉敷南高", "倉敷北高",
                                       "津山東高", "津山西高", "玉野高校", "総社高校"};
  return kNames[(lane - 1) % 8];
}

MeetIds BuildMeet(const std::filesystem::path& file) {
  schema::CreateTemplateFile(file);
  Database db(file);
  test::SetMeetProperties(db);
  db.Execute(
      "INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (?, '選手', 1)",
      kMaster);
  for (int bib = 101; bib <= 124; ++bib) AddCompetitor(db, bib);
  for (int bib = 201; bib <= 232; ++bib) AddCompetitor(db, bib);
  for (int bib = 301; bib < 301 + kJumpers; ++bib) AddCompetitor(db, bib);
  for (int bib = 401; bib <= 408; ++bib) AddCompetitor(db, bib);

  MeetIds ids;
  ids.m100 = AddEvent(db, "一般男子", "100m", EventClass::TrackIndividual, true,
                      {{kHeats100, kLanes}, {0, 0}, {1, kLanes}}, "3", "2");
  ids.relay =
      AddEvent(db, "一般男子", "4x100mR", EventClass::Relay, false, {{0, 0}, {0, 0}, {1, kLanes}});
  ids.jump = AddEvent(db, "一般男子", "走幅跳", EventClass::Field, true, {{0, 0}, {0, 0}, {0, 0}});
  ids.m200 = AddEvent(db, "一般男子", "200m", EventClass::TrackIndividual, false,
                      {{0, 0}, {0, 0}, {1, kLanes}});

  db.Execute(
      "INSERT INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [表示順], [新記録備考表示],"
      " [タイ記録備考表示], [風力考慮なし], [計測単位]) VALUES (?, '大会記録', 1, '大会新',"
      " '大会タイ', 0, 0)",
      kRecordMaster);
  for (const char* name : {"100m", "4x100mR", "200m", "走幅跳"}) {
    db.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名]) VALUES (?, ?, ?)",
        kRecordMaster, kRecordGroup, name);
  }

  for (int heat = 1; heat <= kHeats100; ++heat) {
    for (int lane = 1; lane <= kLanes; ++lane) {
      const int bib = Bib100(heat, lane);
      Enter(db, ids.m100, 0, heat, lane, bib, GroupOfBib(bib));
    }
  }
  for (int lane = 1; lane <= kLanes; ++lane) Enter(db, ids.m200, 2, 1, lane, 400 + lane, "一般");
  // The call room has called some entrants present (参加 +): a roll call is the athlete's own.
  db.Execute(
      "UPDATE [マスタ_エントリー] SET [参考記録] = '出場'"
      " WHERE [種目ID] = ? AND [ナンバー] % 3 = 0",
      ids.m100);
  for (int lane = 1; lane <= kLanes; ++lane) {
    db.Execute(
        "UPDATE [マスタ_Rエントリー] SET [チーム名] = ?, [集計所属名] = ?, [都道府県] = '岡山',"
        " [集計部門] = ?"
        " WHERE [種目ID] = ? AND [ラウンド] = 2 AND [組] = 1 AND [レーン] = ?",
        TeamName(lane), TeamName(lane), lane % 2 ? "一般" : "高校", ids.relay, lane);
    if (lane % 3 == 0) {
      db.Execute(
          "UPDATE [マスタ_Rエントリー] SET [参考記録] = '出場'"
          " WHERE [種目ID] = ? AND [ラウンド] = 2 AND [レーン] = ?",
          ids.relay, lane);
    }
    for (int leg = 1; leg <= 4; ++leg) {
      const int bib = 200 + 4 * (lane - 1) + leg;
      const std::string n = std::to_string(leg);
      db.Execute("UPDATE [マスタ_Rエントリー] SET ([ナンバー" + n + "], [競技者名" + n +
                     "], [競技者名カナ" + n + "], [学年" + n + "], [マスタ外" + n + "], [走順" + n +
                     "]) = (SELECT [ナンバー], [競技者名], [競技者名カナ], [学年], 0, ? FROM"
                     " [マスタ_競技者詳細] WHERE [マスタID] = ? AND [ナンバー] = ?)"
                     " WHERE [種目ID] = ? AND [ラウンド] = 2 AND [組] = 1 AND [レーン] = ?",
                 leg, kMaster, bib, ids.relay, lane);
    }
  }
  for (int order = 1; order <= kJumpers; ++order) {
    const int bib = 300 + order;
    db.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名],"
        " [競技者名カナ], [学年], [所属], [所属カナ], [都道府県], [マスタ外], [集計部門])"
        " SELECT ?, ?, [ナンバー], [競技者名], [競技者名カナ], [学年], [所属], [所属カナ],"
        " [都道府県], 0, ? FROM [マスタ_競技者詳細] WHERE [マスタID] = ? AND [ナンバー] = ?",
        ids.jump, order, GroupOfBib(bib), kMaster, bib);
  }
  // Entrants put into their slots as a fixture does: their rounds settled as the program's
  // writers leave them.
  for (const int32_t event : {ids.m100, ids.relay, ids.m200})
    for (const int16_t round : {int16_t{0}, int16_t{1}, int16_t{2}})
      views::SettleRound(db, event, round);
  return ids;
}

MeetIds ReadMeetIds(Database& db) {
  const auto id = [&](const char* name) {
    return static_cast<int32_t>(
        db.QueryInt("SELECT [ID] FROM [マスタ_実施競技] WHERE [種目名] = ?", name).value_or(0));
  };
  MeetIds ids;
  ids.m100 = id("100m");
  ids.relay = id("4x100mR");
  ids.jump = id("走幅跳");
  ids.m200 = id("200m");
  return ids;
}

}  // namespace ryvale::soak
