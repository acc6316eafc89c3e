// The steps of the record office's own settings that change what a result earns: the
// meet-record master's words, 風力考慮なし and 計測単位, a record row added and deleted, an event
// renamed (its records are those of its name), 集計除外部門, a relay team's 集計部門, and the
// entry file read again (soak_entry_steps.cpp). Each goes through the program's own dialog
// or grid; none calls the settle. The checks judge what the rows then say from the rules.

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "core/globals.h"
#include "setup/competition_settings.h"
#include "setup/event_dialog_model.h"
#include "setup/meet_record_master.h"
#include "soak/soak_meet.h"
#include "soak/soak_step_support.h"
#include "views/meet_record_view.h"
#include "views/relay_entry_grid.h"
#include "views/row_commands.h"

namespace ryvale::soak {
namespace {

const std::vector<std::string> kOfficeKinds = {"recmaster", "rename",   "exclude",
                                               "teamgroup", "entrycsv", "recrow"};

// The pairs of words a master may say (new record / tie), none a part of another or of a remark
// the soak types.
const std::vector<std::string> kWordPairs = {"大会新/大会タイ", "新記録/タイ記録", "GR/GT",
                                             "大会新/~"};

// Every round of every event written: what a result earns may change anywhere.
void WritesEveryEvent(StepRun& run) {
  for (const auto& [event, info] : run.before.events) {
    for (int r = 0; r < 3; ++r) {
      run.expect.writes.insert(std::to_string(event) + "/" + std::to_string(r) + "/R");
      run.expect.writes.insert(std::to_string(event) + "/" + std::to_string(r) + "/E");
    }
    run.expect.writes.insert(std::to_string(event) + "/F");
  }
}

// recmaster@op WHAT VALUE: the meet-record master's settings dialog, WHAT ("words": VALUE the new
// record's and the tie's words parted by '/', "~" for none; "nowind" or "hand": VALUE 1 or 0)
// set and OK pressed. A change of unit rounds the records up or deletes them, after its question.
void MeetRecordSettings(StepRun& run) {
  Database& db = run.op().db();
  setup::MeetRecordMasterForm form(db, nullptr, kRecordMaster);
  form.Form_Load();
  const std::string& what = run.arg(0);
  const std::string& value = run.arg(1);
  if (what == "words") {
    const std::vector<std::string> words = Split(value, '/');
    if (words.size() != 2) {
      run.expect.applied = false;
      return;
    }
    form.txtBikoNew = words[0] == "~" ? "" : words[0];
    form.txtBikoTie = words[1] == "~" ? "" : words[1];
  } else if (what == "nowind") {
    form.chkNoWind = value == "1";
  } else if (what == "hand") {
    form.chkHand = value == "1";
  } else {
    run.expect.applied = false;
    return;
  }
  WritesEveryEvent(run);
  run.expect.messages_allowed = true;
  run.world.prompter.yes = true;
  ++run.expect.own_checks;
  if (!form.Apply()) run.expect.failure = "大会記録マスタの設定 did not save";
  WroteOutsideTheGrid(run);
}

// rename@op EVENT NAME: the event's name changed in 種目設定 (its meet records are those of the
// name it now has).
void RenameEvent(StepRun& run) {
  const int32_t event = EventByName(run.world, run.arg(0));
  const int kind = EventKind(run.before, event);
  if (kind != 0 && kind != 1) {
    run.expect.applied = false;
    return;
  }
  Database& db = run.op().db();
  setup::EventDialogModel dialog(db, event, SchemaVersion, std::chrono::year{2024});
  if (!dialog.Form_Load()) {
    run.expect.failure = "種目設定 did not open";
    return;
  }
  if (dialog.form().cboShumoku == run.arg(1)) {
    run.expect.applied = false;
    return;
  }
  dialog.form().cboShumoku = run.arg(1);
  WritesEveryEvent(run);
  run.expect.messages_allowed = true;
  run.world.prompter.yes = true;
  ++run.expect.own_checks;
  const auto out = dialog.cmdOK_Click();
  if (!out.close || dialog.Result().outcome != setup::EventDialogOutcome::kSaved) {
    run.expect.failure = "種目設定 did not save the name";
  }
  WroteOutsideTheGrid(run);
}

// exclude@op GROUP: 集計除外部門 in the competition's settings ("~" for none).
void ExcludeGroup(StepRun& run) {
  setup::CompetitionSettingsForm form(run.op().db());
  if (!form.Form_Load()) {
    run.expect.failure = "the competition's settings did not open";
    return;
  }
  const std::string group = run.arg(0) == "~" ? "" : run.arg(0);
  if (form.Value("集計除外部門") == group) {
    run.expect.applied = false;
    return;
  }
  form.SetValue("集計除外部門", group);
  WritesEveryEvent(run);
  run.expect.messages_allowed = true;
  ++run.expect.own_checks;
  if (!form.cmdOK_Click()) run.expect.failure = "the competition's settings did not save";
  WroteOutsideTheGrid(run);
}

// teamgroup@op relay ROUND HEAT LANE GROUP: the group typed into the team's 集計部門 in the relay
// entry grid.
void TypeTeamGroup(StepRun& run) {
  const int32_t event = EventByName(run.world, run.arg(0));
  const int round = run.num(1), heat = run.num(2), lane = run.num(3);
  const Slot* slot = run.before.SlotOf(event, round, heat, lane);
  if (!slot || !slot->relay || slot->team.empty()) {
    run.expect.applied = false;
    return;
  }
  ShowEntries(run, event, round);
  if (SaveExpected(run, std::to_string(event) + "/" + std::to_string(round) + "/E")) {
    run.expect.writes.insert(std::to_string(event) + "/" + std::to_string(round) + "/H" +
                             std::to_string(heat));
  }
  const int row = run.op().RowOfId(slot->id);
  if (row < 0) {
    run.expect.failure = "the relay grid shows no row of slot " + std::to_string(slot->id);
    return;
  }
  run.op().Type(row, views::relay_col::kSumSec, run.arg(4));
  // A team's group is none of the soak's undo: the view drawn again starts the ring anew.
  run.op().Redraw();
  run.view().Drawn();
}

// The [ID] of the soak master's record of `event_name` for `group`, 0 for none.
int64_t RecordOf(Database& db, const std::string& event_name, const std::string& group) {
  return db
      .QueryInt(
          "SELECT [ID] FROM [マスタ_大会記録本体] WHERE [マスタID] = ? AND [種目名] = ?"
          " AND [適用部門] = ? ORDER BY [ID]",
          kRecordMaster, event_name, group)
      .value_or(0);
}

// recrow@op add EVENT GROUP RECORD / recrow@op del EVENT GROUP: a record row of the event's name
// for another group typed into the meet-record master's input row (division, event, record), or
// the row selected and deleted (選択した行の削除, はい); the operator then back on his own view.
void RecordRow(StepRun& run) {
  const int32_t event = EventByName(run.world, run.arg(1));
  const auto info = run.before.events.find(event);
  if (info == run.before.events.end() || info->second.kind < 0 || info->second.kind > 1 ||
      info->second.time_display > 1) {
    run.expect.applied = false;
    return;
  }
  Operator& op = run.op();
  const std::string& group = run.arg(2);
  const int64_t held = RecordOf(op.db(), info->second.name, group);
  const bool add = run.arg(0) == "add";
  if (add == (held != 0)) {
    run.expect.applied = false;
    return;
  }
  WritesEveryEvent(run);
  run.expect.messages_allowed = true;
  run.world.prompter.yes = true;
  op.ShowMeetRecords(kRecordMaster);
  ++run.expect.own_checks;
  if (add) {
    const int row = op.Grid().Rows() - 1;
    op.Type(row, views::gamerec_col::kDivision, group);
    op.Type(row, views::gamerec_col::kEvent, info->second.name);
    op.Type(row, views::gamerec_col::kRecord, run.arg(3));
    if (RecordOf(op.db(), info->second.name, group) == 0) {
      run.expect.failure = "the record row typed was not stored";
    }
  } else {
    const int row = op.RowOfId(held);
    if (row < 0) {
      run.expect.failure = "the master's view shows no row of record " + std::to_string(held);
    } else {
      op.Grid().Select(row, views::gamerec_col::kRecord, row, views::gamerec_col::kRecord);
      views::mnuEditDelRow_Click(op.views().context());
      if (RecordOf(op.db(), info->second.name, group) != 0) {
        run.expect.failure = "the record row selected was not deleted";
      }
    }
  }
  BackOnHisView(run);
}

}  // namespace

bool IsOfficeStep(const std::string& kind) {
  return std::find(kOfficeKinds.begin(), kOfficeKinds.end(), kind) != kOfficeKinds.end();
}

std::optional<Step> DrawOfficeStep(Rng& rng, const World& w, const MeetState& m,
                                   const std::string& kind) {
  if (kind == "recmaster") {
    const int what = rng.Below(4);
    if (what < 2) return Step{kind, 1, {"words", rng.Pick(kWordPairs)}};
    const bool on = m.records.empty() ? false
                    : what == 2       ? !m.records.front().ignore_wind
                                      : m.records.front().unit == 0;
    return Step{kind, 1, {what == 2 ? "nowind" : "hand", on ? "1" : "0"}};
  }
  if (kind == "rename") {
    const bool relay = rng.Chance(30);
    const int32_t event = relay ? w.ids.relay : w.ids.m100;
    const auto e = m.events.find(event);
    if (e == m.events.end()) return std::nullopt;
    // Names that read as the same kind of event wherever a file carries them.
    const std::string a = relay ? "4x100mR" : "100m", b = relay ? "4×100mR" : "一般100m";
    return Step{kind, 1, {relay ? "relay" : "m100", e->second.name == a ? b : a}};
  }
  if (kind == "exclude") {
    return Step{kind, 1, {rng.Pick(std::vector<std::string>{"高校", "一般", "オープン", "~"})}};
  }
  if (kind == "teamgroup") {
    std::vector<const Slot*> teams;
    for (const Slot& s : m.slots) {
      if (s.relay && !s.team.empty() && s.event == w.ids.relay) teams.push_back(&s);
    }
    if (teams.empty()) return std::nullopt;
    const Slot* s = rng.Pick(teams);
    return Step{kind,
                1,
                {"relay", std::to_string(s->round), std::to_string(s->heat),
                 std::to_string(s->lane), s->group == "一般" ? "高校" : "一般"}};
  }
  if (kind == "recrow") {
    // A record of the 100m or the relay for 高校, near a time the event holds.
    const int32_t event = rng.Chance(70) ? w.ids.m100 : w.ids.relay;
    const auto e = m.events.find(event);
    if (e == m.events.end()) return std::nullopt;
    bool held = false;
    for (const MeetRecord& r : m.records) {
      held = held || (r.event_name == e->second.name && r.pattern == "高校");
    }
    const std::string name = event == w.ids.m100 ? "m100" : "relay";
    if (held) return Step{kind, 1, {"del", name, "高校"}};
    std::vector<int64_t> times;
    for (const ResultRow& r : m.results) {
      if (r.event == event && r.time && r.status.empty() && e->second.units[r.round] == 0 &&
          e->second.time_display == 0) {
        times.push_back(*r.time);
      }
    }
    const int64_t near = !times.empty() ? rng.Pick(times) + rng.Pick(std::vector<int64_t>{-1, 0, 1})
                         : event == w.ids.m100 ? 1030 + rng.Below(80)
                                               : 4150 + rng.Below(100);
    const bool tenths = !m.records.empty() && m.records.front().unit == 1;
    return Step{kind, 1, {"add", name, "高校", RecordText(near, tenths)}};
  }
  if (kind == "entrycsv") {
    const int which = rng.Below(10);
    const std::string event = which < 5 ? "m100" : which < 8 ? "jump" : "relay";
    const int heats = event == "m100" ? 2 : 1;
    const int last = event == "jump" ? 10 : 8;
    const std::string heat = std::to_string(1 + rng.Below(heats));
    const int a = 1 + rng.Below(last), b = 1 + rng.Below(last);
    const int edit = rng.Below(10);
    if (edit < 5 && a != b) {
      return Step{
          kind, 1, {event, "swap:" + heat + ":" + std::to_string(a) + ":" + std::to_string(b)}};
    }
    if (edit < 8) return Step{kind, 1, {event, "drop:" + heat + ":" + std::to_string(a)}};
    return Step{kind, 1, {event, "same"}};
  }
  return std::nullopt;
}

void RunOfficeStep(StepRun& run) {
  const std::string& kind = run.step.kind;
  if (kind == "recmaster") return MeetRecordSettings(run);
  if (kind == "rename") return RenameEvent(run);
  if (kind == "exclude") return ExcludeGroup(run);
  if (kind == "teamgroup") return TypeTeamGroup(run);
  if (kind == "entrycsv") return ReadEntriesAgain(run);
  if (kind == "recrow") return RecordRow(run);
  run.expect.applied = false;
}

}  // namespace ryvale::soak
