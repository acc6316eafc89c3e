// The steps that write a fact a round's settle reads by ways the other families do not play: a
// ranking group corrected in the entries, a relay's running order, a wind the photo-finish
// device sends alone, 種目設定's qualification, 番組編成対象部門 and final lanes (saved, held up
// by the other operator past the wait, killed mid-way, or with one write failing) and its 県大会出場
// places, the bulk clear of an event's results, and a competitor corrected in the competitor
// master. None of them calls the settle: each is held to what the checks hold every step to, the
// rounds settled above all.

#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/competition_file.h"
#include "app/fake_main_window.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/prompter.h"
#include "devices/frame_parser.h"
#include "maintenance/bulk_clear.h"
#include "setup/event_dialog_model.h"
#include "soak/soak_meet.h"
#include "soak/soak_step_support.h"
#include "support/agreeing_prompter.h"
#include "views/competitor_master_view.h"
#include "views/individual_entry_grid.h"
#include "views/relay_entry_grid.h"

namespace ryvale::soak {
namespace {

const std::vector<std::string> kWriterKinds = {"group", "order",  "windblock", "dialog",
                                               "clear", "master", "prefecture"};

std::string RoundKeyOf(int32_t event, int round, const char* what) {
  return std::to_string(event) + "/" + std::to_string(round) + "/" + what;
}
std::string HeatKeyOf(int32_t event, int round, int heat) {
  return std::to_string(event) + "/" + std::to_string(round) + "/H" + std::to_string(heat);
}

// Every round of the event written, and its results the checks' to take as they now stand.
void WritesTheEvent(StepRun& run, int32_t event) {
  for (int r = 0; r < 3; ++r) {
    run.expect.writes.insert(RoundKeyOf(event, r, "R"));
    run.expect.writes.insert(RoundKeyOf(event, r, "E"));
  }
}

// A slot of a track event's heat holding somebody, drawn.
const Slot* DrawSlot(Rng& rng, const World& w, const MeetState& m, bool relay_only) {
  std::vector<const Slot*> slots;
  for (int32_t ev : TrackEvents(m, w)) {
    if (relay_only && !IsRelay(m, ev)) continue;
    for (const Slot& s : m.slots) {
      if (s.event == ev && s.round <= 2 && (s.bib || !s.team.empty())) slots.push_back(&s);
    }
  }
  return slots.empty() ? nullptr : slots[static_cast<size_t>(rng.Below(int(slots.size())))];
}

// Runs `work` in a child process that kills itself as the `statements`th statement its
// connection runs from `count_from_here` on begins: a kill that replays at the same point of the
// same saves, whatever the machine's load. True when it was killed so.
bool KilledAtStatement(int statements,
                       const std::function<void(const std::function<void(Database&)>&)>& work) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    static int left = 0;
    left = std::max(statements, 1);
    work([](Database& db) {
      sqlite3_trace_v2(
          db.handle(), SQLITE_TRACE_STMT,
          [](unsigned, void*, void*, void*) {
            if (--left <= 0) ::kill(::getpid(), SIGKILL);
            return 0;
          },
          nullptr);
    });
    ::_exit(2);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// ---- the entries -------------------------------------------------------------------------------

// group@op EVENT ROUND HEAT LANE GROUP: the group typed into the entrant's 集計部門 cell.
void TypeGroup(StepRun& run) {
  const int32_t event = EventByName(run.world, run.arg(0));
  const int round = run.num(1), heat = run.num(2), lane = run.num(3);
  const Slot* slot = run.before.SlotOf(event, round, heat, lane);
  if (!slot || !slot->bib || slot->relay) {
    run.expect.applied = false;
    return;
  }
  ShowEntries(run, event, round);
  if (SaveExpected(run, RoundKeyOf(event, round, "E"))) {
    run.expect.writes.insert(HeatKeyOf(event, round, heat));
    UndoEntry e;
    e.heat = HeatKeyOf(event, round, heat);
    e.slot_bibs[slot->id] = slot->bib;
    run.expect.slot_bibs[slot->id] = slot->bib;
    run.expect.undo = std::move(e);
  }
  const int row = run.op().RowOfId(slot->id);
  if (row < 0) {
    run.expect.failure = "the entry grid shows no row of slot " + std::to_string(slot->id);
    return;
  }
  run.op().Type(row, views::entry_col::kSumSec, run.arg(4));
}

// order@op relay ROUND HEAT LANE LEGS: the team's running order typed in its runner grid, the
// legs of its first four runners in turn ("4213": the first runs the fourth leg ...).
void TypeOrder(StepRun& run) {
  const int32_t event = EventByName(run.world, run.arg(0));
  const int round = run.num(1), heat = run.num(2), lane = run.num(3);
  const std::string& legs = run.arg(4);
  const Slot* slot = run.before.SlotOf(event, round, heat, lane);
  if (!slot || !slot->relay || slot->team.empty() || legs.size() != 4) {
    run.expect.applied = false;
    return;
  }
  ShowEntries(run, event, round);
  // A running order is four saves: a view another operator wrote under is drawn again first, as
  // the first save's refusal would draw it, so that the four go in.
  if (run.view().stale != OperatorModel::kFresh) {
    run.op().Redraw();
    run.view().Drawn();
  }
  if (SaveExpected(run, RoundKeyOf(event, round, "E"))) {
    run.expect.writes.insert(HeatKeyOf(event, round, heat));
  }
  const int row = run.op().RowOfId(slot->id);
  if (row < 0) {
    run.expect.failure = "the relay grid shows no row of slot " + std::to_string(slot->id);
    return;
  }
  run.op().ChooseTeam(row);
  for (int member = 0; member < 4; ++member) {
    run.op().Type(views::member_col::kFirstRunnerRow + member, views::member_col::kOrder,
                  legs.substr(static_cast<size_t>(member), 1), 1);
  }
  // Drawn again (a team's runners are no heat the soak's undo follows): the ring starts anew.
  run.op().Redraw();
  run.view().Drawn();
}

// ---- the device --------------------------------------------------------------------------------

// windblock@op EVENT ROUND HEAT WIND: the device sends the heat's wind and no result.
void SendWindAlone(StepRun& run) {
  const int32_t event = EventByName(run.world, run.arg(0));
  const int round = run.num(1), heat = run.num(2);
  const auto info = run.before.events.find(event);
  if (info == run.before.events.end() || info->second.kind != 0 || !info->second.wind ||
      !RowAt(run.before, event, round, heat, 1) || !MakeNextRace(run, event, round, heat)) {
    run.expect.applied = false;
    return;
  }
  devices::LineFrameParser parser;
  parser.Feed("S\nW," + run.arg(3) + "\nE,0\n");
  devices::ReceivedBlock block;
  if (!parser.TakeBlock(block)) {
    run.expect.failure = "the wind's block does not parse";
    return;
  }
  run.expect.writes.insert(RoundKeyOf(event, round, "R"));
  run.expect.writes.insert(HeatKeyOf(event, round, heat));
  SendToDevice(run, event, round, heat, block);
}

// ---- the event dialog --------------------------------------------------------------------------

// What a field of the dialog holds for the step: 通過着, 通過プラス, 番組編成対象部門, the final's
// lanes.
std::string& Field(setup::EventForm& f, const std::string& what) {
  if (what == "chaku") return f.txtChaku[0];
  if (what == "plus") return f.txtPlus[0];
  if (what == "banhen") return f.txtBanhen;
  if (what == "quota") return f.txtOver;
  return f.txtLanes[2];
}

// The event dialog opened on `event`, `what` set to `value` and OK pressed; whether it saved.
bool SaveInDialog(Database& db, int32_t event, const std::string& what, const std::string& value) {
  setup::EventDialogModel dialog(db, event, SchemaVersion, std::chrono::year{2024});
  if (!dialog.Form_Load()) return false;
  Field(dialog.form(), what) = value;
  return dialog.cmdOK_Click().close && dialog.Result().outcome == setup::EventDialogOutcome::kSaved;
}

std::string Stored(Database& db, int32_t event, const std::string& what) {
  const std::string column = what == "chaku"    ? "[通過着0]"
                             : what == "plus"   ? "[通過プラス0]"
                             : what == "banhen" ? "[番編対象部門]"
                             : what == "quota"  ? "[県出場人数]"
                                                : "[レーン数2]";
  return db
      .QueryText("SELECT IFNULL(" + column + ", '') FROM [マスタ_実施競技] WHERE [ID] = ?", event)
      .value_or("");
}

// dialog@op m100 WHAT VALUE HOW: 種目設定's WHAT set to VALUE and OK pressed (the final's lanes
// are only ever added to: fewer lanes take results, which places close up over as the rules give
// them is none of this step's); HOW: "save", "held"
// (the other operator holds the meet past the wait: the save fails, told, and writes nothing), or
// "killed:N" (a process of its own saves it again and again, toggling, and is killed as the Nth
// statement it runs begins: the meet opens through the program's own open as one of the two
// saves left it), or
// "full:N:ANSWER" / "io:N:ANSWER" (the save's Nth write fails once, the disk full or not taking
// it, and the error box comes once: 中止 leaves the meet as it was, 再試行 saves it whole; a save
// of fewer writes is saved).
void EventDialog(StepRun& run) {
  const int32_t event = EventByName(run.world, run.arg(0));
  if (EventKind(run.before, event) != 0) {
    run.expect.applied = false;
    return;
  }
  const std::string& what = run.arg(1);
  const std::string& value = run.arg(2);
  const std::string& how = run.arg(3);
  Database& db = run.op().db();
  const std::string was = Stored(db, event, what);
  // Drawn without a look at the meet: a count below the lanes the final has now would take some.
  if (what == "lanes" && std::atoi(value.c_str()) < std::atoi(was.c_str())) {
    run.expect.applied = false;
    return;
  }
  WritesTheEvent(run, event);
  run.expect.messages_allowed = true;
  run.world.prompter.yes = true;
  // More lanes in the final: its slots, its results where they were.
  ++run.expect.own_checks;
  if (how == "held") {
    Database& other = run.world.op(run.step.op == 2 ? 1 : 2).db();
    other.ExecScript("BEGIN IMMEDIATE");
    db.SetBusyTimeout(10);
    const bool saved = SaveInDialog(db, event, what, value);
    db.SetBusyTimeout(Database::kDefaultBusyTimeoutMs);
    other.ExecScript("ROLLBACK");
    run.expect.refused = true;
    run.expect.error_box_expected = true;
    if (saved) run.expect.failure = "種目設定 saved while the meet was held";
    return;
  }
  if (how.rfind("killed:", 0) == 0) {
    const std::filesystem::path file = run.world.file();
    const auto work = [&](const std::function<void(Database&)>& count_from_here) {
      test::AgreeingPrompter agreeing;
      SetPrompter(&agreeing);
      Database own(file);
      count_from_here(own);
      for (int turn = 0;; ++turn) SaveInDialog(own, event, what, turn % 2 == 0 ? value : was);
    };
    if (!KilledAtStatement(std::atoi(how.c_str() + 7), work)) {
      run.expect.failure = "the writer of 種目設定 was not killed mid-way";
    }
    // Back to the meet through the program's own open, as after a crash.
    const bool opened = ReopenThroughTheProgram(run);
    for (int r = 0; r < 3; ++r)
      run.expect.rebuilt.insert(std::to_string(event) + "/" + std::to_string(r));
    const std::string now = Stored(run.world.op(1).db(), event, what);
    if (!opened) run.expect.failure = "the meet did not open after the kill";
    if (now != was && now != value) run.expect.failure += " 種目設定 neither before nor after";
    return;
  }
  const bool full = how.rfind("full:", 0) == 0;
  if (full || how.rfind("io:", 0) == 0) {
    const bool retry = how.find(":再試行") != std::string::npos;
    run.world.prompter.error_box_answers = {retry ? Mod0070::kRetry : Mod0070::kLeave};
    run.world.failing.Arm(std::atoi(how.c_str() + how.find(':') + 1),
                          full ? test::WriteFault::kDiskFull : test::WriteFault::kIoError);
    const bool saved = SaveInDialog(db, event, what, value);
    run.world.failing.Disarm();
    if (run.world.failing.failed()) {
      run.expect.error_box_expected = true;
      ++run.expect.own_checks;
      if (run.world.prompter.error_boxes.size() != 1) {
        run.expect.failure = "the error box came " +
                             std::to_string(run.world.prompter.error_boxes.size()) + " times";
      }
      if (!retry) {
        run.expect.refused = true;
        if (saved) run.expect.failure += " 種目設定 saved though a write of it failed";
        return;
      }
      // 再試行 runs the whole save again: stored whole, and settled as any save.
      if (!saved || Stored(db, event, what) != value) {
        run.expect.failure += " 種目設定 not saved by 再試行";
        return;
      }
    } else if (!saved) {
      run.expect.failure = "種目設定 did not save";
      return;
    }
  } else if (!SaveInDialog(db, event, what, value)) {
    run.expect.failure = "種目設定 did not save";
    return;
  }
  WroteOutsideTheGrid(run);
}

// prefecture@op QUOTA ANSWER: 県大会出場 QUOTA位まで in the 100m's 種目設定 (QUOTA "-": none) and
// OK; from now on the operator answers ANSWER (yes or no) to the next-round notice that names
// the 県出場＋ list alone, this save's included. The list the final is built with, and the
// notices, are held to the rules by CheckNotices and CheckPrefectureList.
void SetPrefectureQuota(StepRun& run) {
  const int32_t event = run.world.ids.m100;
  const bool yes = run.arg(1) == "yes";
  run.model.list_yes_of(run.step.op) = yes;
  run.world.prompter.list_yes = yes;
  if (EventKind(run.before, event) != 0) {
    run.expect.applied = false;
    return;
  }
  WritesTheEvent(run, event);
  run.expect.writes.insert(RoundKeyOf(event, 9, "E"));
  run.expect.messages_allowed = true;
  ++run.expect.own_checks;
  const std::string quota = run.arg(0) == "-" ? "" : run.arg(0);
  if (!SaveInDialog(run.op().db(), event, "quota", quota)) {
    run.expect.failure = "種目設定 did not save";
    return;
  }
  if (Stored(run.op().db(), event, "quota") != quota) {
    run.expect.failure = "県出場人数 stored as '" + Stored(run.op().db(), event, "quota") + "'";
  }
  WroteOutsideTheGrid(run);
}

// clear@op EVENT: データ一括クリア of the event's results and heat marks.
void BulkClear(StepRun& run) {
  const int32_t event = EventByName(run.world, run.arg(0));
  const int kind = EventKind(run.before, event);
  if (kind != 0 && kind != 1) {
    run.expect.applied = false;
    return;
  }
  maintenance::BulkClearOptions o;
  o.chkRecord = true;
  o.chkFlag = true;
  ++run.expect.own_checks;
  if (maintenance::RunBulkClear(run.op().db(), o, {event, 0}, SchemaVersion) !=
      maintenance::BulkClearResult::kDone) {
    run.expect.failure = "データ一括クリア did not clear";
  }
  WritesTheEvent(run, event);
  for (int r = 0; r < 3; ++r)
    run.expect.rebuilt.insert(std::to_string(event) + "/" + std::to_string(r));
  // Nobody is left to come back with what was kept aside for him.
  const std::string prefix = std::to_string(event) + "/";
  std::erase_if(run.model.aside, [&](const auto& held) {
    return held.first.compare(0, prefix.size(), prefix) == 0;
  });
  WroteOutsideTheGrid(run);
}

// master@op BIB COLUMN TEXT: the competitor of BIB corrected in the competitor master's view
// (COLUMN "name" or "team"), then the entries of every track round and the 県出場＋ list looked at,
// which copy him.
void CorrectCompetitor(StepRun& run) {
  Operator& op = run.op();
  const std::optional<int64_t> id = op.db().QueryInt(
      "SELECT [ID] FROM [マスタ_競技者詳細] WHERE [マスタID] = ? AND [ナンバー] = ?", kMaster,
      run.num(0));
  if (!id) {
    run.expect.applied = false;
    return;
  }
  op.ShowCompetitors(kMaster);
  const int row = op.RowOfId(*id);
  const int col = op.Grid().ColIndex(run.arg(1) == "name" ? "NAME" : "TEAM");
  if (row < 0 || col < 0) {
    run.expect.failure = "the competitor master shows no row or column for " + run.arg(0);
    return;
  }
  op.Type(row, col, run.arg(2));
  for (int32_t event : TrackEvents(run.before, run.world)) {
    WritesTheEvent(run, event);
    for (int r = 0; r < 3; ++r) {
      if (run.before.events.at(event).heats[r] > 0) op.ShowEntries(event, "K" + std::to_string(r));
    }
    // The 県出場＋ list copies him too, once it is built.
    if (op.db().QueryInt("SELECT 1 FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = 9"
                         " AND [ナンバー] IS NOT NULL LIMIT 1",
                         event)) {
      op.ShowEntries(event, "K9");
    }
  }
  run.view() = OperatorModel{};
  WroteOutsideTheGrid(run);
}

}  // namespace

bool IsWriterStep(const std::string& kind) {
  return std::find(kWriterKinds.begin(), kWriterKinds.end(), kind) != kWriterKinds.end();
}

std::optional<Step> DrawWriterStep(Rng& rng, const World& w, const MeetState& m,
                                   const std::string& kind) {
  if (kind == "group" || kind == "order") {
    // A team's group is the writers' table's (an undo of it is none of the soak's model).
    const Slot* s = DrawSlot(rng, w, m, kind == "order");
    if (s && kind == "group" && s->relay) return std::nullopt;
    if (!s) return std::nullopt;
    std::vector<std::string> args = {EventName(w, s->event), std::to_string(s->round),
                                     std::to_string(s->heat), std::to_string(s->lane)};
    if (kind == "group") {
      args.push_back(s->group == "一般" ? "高校" : "一般");
    } else {
      std::string legs = "1234";
      for (int i = 3; i > 0; --i) std::swap(legs[size_t(i)], legs[size_t(rng.Below(i + 1))]);
      args.push_back(legs);
    }
    return Step{kind, 1, args};
  }
  if (kind == "windblock") {
    const Slot* s = DrawSlot(rng, w, m, false);
    if (!s || s->relay) return std::nullopt;
    char wind[16];
    std::snprintf(wind, sizeof wind, "%+.1f", (rng.Below(36) - 5) / 10.0);
    return Step{
        kind, 1, {EventName(w, s->event), std::to_string(s->round), std::to_string(s->heat), wind}};
  }
  if (kind == "dialog") {
    const std::string what = rng.Pick(std::vector<std::string>{"chaku", "plus", "banhen", "lanes"});
    const std::string value = what == "chaku"  ? std::to_string(1 + rng.Below(3))
                              : what == "plus" ? std::to_string(rng.Below(4))
                              : what == "banhen"
                                  ? rng.Pick(std::vector<std::string>{"一般", "高校"})
                                  : std::to_string(8 + rng.Below(3));
    const int how = rng.Below(10);
    if (how == 6) {
      const std::string fault = rng.Chance(50) ? "full:" : "io:";
      // One draw gives the write and the answer, so the draws after it stay where they were.
      const int write = rng.Below(80);
      return Step{kind,
                  1,
                  {"m100", what, value,
                   fault + std::to_string(1 + write / 2) + (write % 2 ? ":再試行" : ":中止")}};
    }
    return Step{kind,
                1,
                {"m100", what, value,
                 how < 7   ? "save"
                 : how < 9 ? "held"
                           : "killed:" + std::to_string(1 + rng.Below(400))}};
  }
  if (kind == "clear") return Step{kind, 1, {rng.Chance(80) ? "m100" : "relay"}};
  if (kind == "prefecture") {
    // About as many places as the final holds, or a few more: the list holds none to six.
    return Step{
        kind,
        1,
        {rng.Chance(12) ? "-" : std::to_string(6 + rng.Below(9)), rng.Chance(50) ? "yes" : "no"}};
  }
  if (kind == "master") {
    const int bib = 101 + rng.Below(24);
    const bool name = rng.Chance(50);
    return Step{kind,
                1,
                {std::to_string(bib), name ? "name" : "team",
                 name ? "選手" + std::to_string(bib) + "改" : "岡山ＡＣ"}};
  }
  return std::nullopt;
}

void RunWriterStep(StepRun& run) {
  const std::string& kind = run.step.kind;
  if (kind == "group") return TypeGroup(run);
  if (kind == "order") return TypeOrder(run);
  if (kind == "windblock") return SendWindAlone(run);
  if (kind == "dialog") return EventDialog(run);
  if (kind == "clear") return BulkClear(run);
  if (kind == "master") return CorrectCompetitor(run);
  if (kind == "prefecture") return SetPrefectureQuota(run);
  run.expect.applied = false;
}

}  // namespace ryvale::soak
