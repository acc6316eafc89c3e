#pragma once
// What the step families of the soak share: the step being run with its world, the meet before
// it and what it is meant to do, the events by their short names, and the operator's view.

#include <cstdint>
#include <string>
#include <vector>

#include "soak/soak_steps.h"

namespace ryvale::devices {
struct ReceivedBlock;
}  // namespace ryvale::devices

namespace ryvale::soak {

struct StepRun {
  World& world;
  RunModel& model;
  const MeetState& before;
  const Step& step;
  Expect& expect;

  Operator& op() { return world.op(step.op); }
  OperatorModel& view() { return model.of(step.op); }
  OperatorModel& other_view() { return model.of(step.op == 2 ? 1 : 2); }
  const std::string& arg(size_t i) const {
    static const std::string kNone;
    return i < step.args.size() ? step.args[i] : kNone;
  }
  int num(size_t i) const;
};

// "m100", "relay", "jump", "m200" and back; 0 and "" for any other.
int32_t EventByName(const World& world, const std::string& name);
std::string EventName(const World& world, int32_t id);
// The events with results in heats: the 100m, the relay, and the 200m while it is one.
std::vector<int32_t> TrackEvents(const MeetState& m, const World& world);
// [種目種類] of the event (0 track, 1 relay, 2 field), -1 when it is gone.
int EventKind(const MeetState& m, int32_t event);
inline bool IsRelay(const MeetState& m, int32_t event) { return EventKind(m, event) == 1; }

// The result row at `position` of a heat, or of the athlete in `lane`; nullptr for none.
const ResultRow* RowAt(const MeetState& m, int32_t event, int round, int heat, int position);
const ResultRow* RowOfLane(const MeetState& m, int32_t event, int round, int heat, int64_t lane);
// The rows of a heat in screen order.
std::vector<const ResultRow*> HeatRows(const MeetState& m, int32_t event, int round, int heat);
// The slots of a heat holding somebody (a bib, or a relay team's name).
std::vector<const Slot*> EnteredSlots(const MeetState& m, int32_t event, int round, int heat);
// The athletes of a heat and their values, as the meet holds them.
std::map<AthleteKey, AthleteValues> HeatAthletes(const MeetState& m, int32_t event, int round,
                                                 int heat);
// Heats with their round: every (round, heat) of an event holding result rows.
std::vector<std::pair<int, int>> HeatsOf(const MeetState& m, int32_t event);

// The operator's view of the event's results (tab "K" + round) shown, unless it is on screen
// already: a view kept keeps its undo and may have gone stale.
void ShowResults(StepRun& run, int32_t event, int round);
void ShowField(StepRun& run, int32_t event);
void ShowEntries(StepRun& run, int32_t event, int round);
// The photo-finish device's next race made the heat, as the operator does in its dialogs: the
// round first in the running order, the heats before it marked received and this one not. False
// when the round is none of the device's.
bool MakeNextRace(StepRun& run, int32_t event, int round, int heat);
// The device sends `block` for the heat made next, the operator's view drawn again as the main
// window does on a reception.
void SendToDevice(StepRun& run, int32_t event, int round, int heat,
                  const devices::ReceivedBlock& block);

// A save from a stale view is refused: expected so, or else the writes the save makes marked
// for the other operator's view.
bool SaveExpected(StepRun& run, const std::string& writes);
// After a write the step made outside the grids: every other view of what it wrote is stale,
// and this operator's view is drawn again, as the main window does after a dialog.
void WroteOutsideTheGrid(StepRun& run);
// Marks the other operator's view stale when it shows what `writes` names: kStale where the
// step changed a value it shows (`changed`), kTouched where it wrote nothing it shows.
void MarkOtherViews(RunModel& model, int writer, const std::set<std::string>& writes,
                    const std::set<std::string>& changed);
// After a view of a master (the meet records): the operator back on the view he had, drawn anew.
void BackOnHisView(StepRun& run);
// The heats the step wrote raised in generation.
void RaiseGenerations(RunModel& model, const std::set<std::string>& keys);
// Both operators closed and the meet opened again through the program's own open, as after a
// crash; their views start anew. False when the open failed.
bool ReopenThroughTheProgram(StepRun& run);

// The value the meet stores for a time in a round: hundredths; tenths rounded up in a
// hand-timed round; whole seconds rounded up in a road race, as h mm ss. A time received from the
// device is "s.hh"; a typed one is "s.hh" or its digits in a round timed electronically, "s.t"
// in a hand-timed one, and the digits of h mm ss in a road race, or any of them written with
// their marks (10″52, 0分10秒52, 23分37秒5). Nothing for a status word.
Opt StoredTime(const MeetState& m, int32_t event, int round, const std::string& text,
               bool received = false);
// What the operator types for a time of `hundredths` in the round (see StoredTime); `marks` picks
// a way of writing it that the one reader of a typed time reads: 0 the point (or a road race's
// digits), else with ″ 秒 " as the point and ′ 分 時間 before the minutes' seconds, and in a road
// race tenths after 秒, which the race rounds up.
std::string TypedTime(const MeetState& m, int32_t event, int round, int hundredths, bool digits,
                      int marks = 0);
// Whether the event is a road race (its typed times h mm ss, a point parting minutes from seconds).
bool RoadRace(const MeetState& m, int32_t event);
// Whether a time may be typed as its digits alone in the round (electronic, seconds form).
bool DigitsTyped(const MeetState& m, int32_t event, int round);

// A meet record as the operator types it: s.hh, or m:ss.hh from a minute on; tenths, rounded
// up, for a master of hand-timed records.
std::string RecordText(int64_t hundredths, bool tenths = false);

// The pieces of a step's argument between the separators, empty ones kept; and back.
std::vector<std::string> Split(const std::string& text, char sep);
std::string Join(const std::vector<std::string>& parts, char sep);

// The status word a typed text stands for (dq -> 失格 ...), "" for a blank.
std::string StatusOf(const std::string& typed);

// What the step gives an athlete (filled in by the caller).
Expect::Given& Give(StepRun& run, const AthleteKey& key);
// The same, his status and remark given as his own before the step: they go with him.
Expect::Given& GiveKeepingHisOwn(StepRun& run, const AthleteKey& key);
// Every athlete of `before` given what he held then (an undo).
void GiveBack(StepRun& run, const std::map<AthleteKey, AthleteValues>& before);

// Step families.
void RunWriterStep(StepRun& run);
bool IsWriterStep(const std::string& kind);
std::optional<Step> DrawWriterStep(Rng& rng, const World& world, const MeetState& m,
                                   const std::string& kind);
void RunOfficeStep(StepRun& run);
// entrycsv (soak_entry_steps.cpp).
void ReadEntriesAgain(StepRun& run);
bool IsOfficeStep(const std::string& kind);
std::optional<Step> DrawOfficeStep(Rng& rng, const World& world, const MeetState& m,
                                   const std::string& kind);
void RunGridStep(StepRun& run);
void RunFieldStep(StepRun& run);
void RunFileStep(StepRun& run);
void RunSettingStep(StepRun& run);
bool IsGridStep(const std::string& kind);
bool IsFieldStep(const std::string& kind);
bool IsFileStep(const std::string& kind);

// Drawing: a step of each family for the meet as it stands; nullopt when the family has nothing
// to act on now.
std::optional<Step> DrawGridStep(Rng& rng, const World& world, const MeetState& m,
                                 const std::string& kind);
std::optional<Step> DrawFieldStep(Rng& rng, const World& world, const MeetState& m,
                                  const std::string& kind);
std::optional<Step> DrawFileStep(Rng& rng, const World& world, const MeetState& m,
                                 const std::string& kind);
std::optional<Step> DrawImportStep(Rng& rng, const World& world, const MeetState& m,
                                   const std::string& kind);
void RunImportStep(StepRun& run);
std::optional<Step> DrawSettingStep(Rng& rng, const World& world, const MeetState& m,
                                    const std::string& kind);

}  // namespace ryvale::soak
