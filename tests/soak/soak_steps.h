#pragma once
// The steps of a soak: what an office does to a meet, each a line of text that replays it
// ("status@2 m100 0 1 3 失格": operator 2 types 失格 on the athlete of 100m 予選 heat 1 lane 3),
// drawn at random for the meet as it stands, and run through the entries the main window calls.
// Running a step says what the step was meant to do (Expect), which the checks hold it to.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "soak/soak_state.h"
#include "soak/soak_world.h"

namespace ryvale::soak {

struct Step {
  std::string kind;
  int op = 1;  // the operator, 1 or 2
  std::vector<std::string> args;
  bool operator==(const Step&) const = default;
};
// "kind@op arg arg ..."; an empty argument is "~".
std::string StepText(const Step& step);
std::optional<Step> ParseStep(std::string_view text);
// Steps separated by ";" or line ends; nullopt names the first that does not parse in `bad`.
std::optional<std::vector<Step>> ParseSteps(std::string_view text, std::string* bad = nullptr);

// A small generator of its own, so that a run number draws the same steps on every machine.
class Rng {
 public:
  explicit Rng(uint64_t state) : state_(state) {}
  uint64_t Next();
  // 0 .. n - 1 (0 when n is 0).
  int Below(int n);
  bool Chance(int percent) { return Below(100) < percent; }
  template <typename T>
  const T& Pick(const std::vector<T>& v) {
    return v[static_cast<size_t>(Below(static_cast<int>(v.size())))];
  }

 private:
  uint64_t state_;
};

// One change an operator's undo takes back: the heat's athletes (or the slots' bibs) before it,
// and the heat's generation right after it, so that a later write by anyone shows.
struct UndoEntry {
  std::map<AthleteKey, AthleteValues> before;
  std::map<int64_t, Opt> slot_bibs;  // entry slot [ID] -> bib, for a change of entries
  // The entries' saves an undo makes, in turn: lane and the bib it puts back.
  std::vector<std::pair<int, Opt>> entries_undone;
  std::string heat;  // "event/round/Hheat"
  int64_t generation = 0;
  int presses = 1;  // Ctrl+Z the change takes (one per cell typed)
};

// What a step was meant to do; the checks hold the meet to it.
struct Expect {
  // False when the step found nothing to act on (its athlete gone after earlier steps were
  // shrunk away): nothing is checked of it but that nothing changed.
  bool applied = true;
  // The program must refuse the step: tell the operator, and write nothing.
  bool refused = false;
  // The program may refuse the step (a view whose counter another operator's drawing raised).
  bool refusal_allowed = false;
  // Boxes the step may show while doing what it does (a refused line of a file listed).
  bool messages_allowed = false;
  // The step must leave every table as it was, but for what the program derives by itself
  // (MeetState::data): an output.
  bool writes_nothing = false;
  // The step must leave every table as it was, row by row (the file reopened).
  bool same_file = false;
  // The step must leave every table as it was but for the update counters and the check log
  // (the meet's own files read back into it).
  bool values_kept = false;
  // The values the step gives athletes; a field not set is kept as it was.
  struct Given {
    std::optional<Opt> time, mark, wind;
    std::optional<std::string> status, remark;
    // The remark may stay his or go, but goes to nobody else (a file that carries none).
    bool remark_or_none = false;
  };
  std::map<AthleteKey, Given> given;
  // Athletes who held no result and whom a file's status line gives no place: they hold none.
  std::set<AthleteKey> placeless;
  // Athletes the step may take off their rows (a bib typed over theirs).
  std::set<AthleteKey> displaced;
  // Rounds ("event/round") and field events ("event/F") the step rebuilds or takes results
  // from as a whole: their athletes are not held to their values.
  std::set<std::string> rebuilt;
  // What the step writes, for the other operator's views: "event/round/E" entries, ".../R"
  // results.
  std::set<std::string> writes;
  // The bibs entry slots must hold afterwards, by the slot's [ID].
  std::map<int64_t, Opt> slot_bibs;
  // What the file holds aside in one heat once the step's entries are saved ("event/round/heat/"
  // and the holds by "#bib"), for NoteAside; empty when the step changed no entry.
  std::pair<std::string, std::map<AthleteKey, AthleteValues>> heat_aside;
  // The change the operator's undo takes back, once the step has written it.
  std::optional<UndoEntry> undo;
  // Checks the step made itself and their failure ("" when they held).
  int own_checks = 0;
  std::string failure;
  // The step provokes the error box (a write held up by the other operator past the wait).
  bool error_box_expected = false;
  // The step closed both operators' connections and opened them again: what they had not told
  // went with them.
  bool reopened = false;
};

// Every kind of step, in the order the totals print them.
const std::vector<std::string>& StepKinds();

// What a run keeps beside the meet: each operator's view, whether another's write made it
// stale, and what his undo would take back.
struct OperatorModel {
  std::string node, tab;
  // Another operator's write since the view was drawn: kStale changed what it shows (its next
  // save must be refused), kTouched raised its counter without changing a value (the save may be
  // refused, or taken).
  enum Staleness { kFresh, kTouched, kStale };
  Staleness stale = kFresh;
  std::vector<UndoEntry> undo;
  // The view drawn anew from the file: nothing it held stays.
  void Drawn() {
    stale = kFresh;
    undo.clear();
  }
};
// Who went on from each round before a change an operator's saves made and have not told yet,
// by event and round: bib -> 0 going on, 1 drawing for the last lanes; and, under round
// kListRound, the 県出場＋ list the rules gave before it: bib -> place (soak_notices.h).
using OwedNotices = std::map<std::pair<int32_t, int>, std::map<int64_t, int>>;

struct RunModel {
  OperatorModel ops[2];
  // Each operator's connection keeps the changes it has not told yet, until it is closed.
  OwedNotices owed[2];
  // The athletes a save of a result view took off every row of their heat: the file keeps their
  // status and remark aside, for every view and operator, and a later save that puts them on a
  // row again gives them back; one on a row again by any way keeps nothing aside.
  std::map<AthleteKey, AthleteValues> aside;
  // Raised by every step that writes a heat, field event or round (keys as Expect::writes).
  std::map<std::string, int64_t> generation;
  // How each operator answers a next-round notice that names the 県出場＋ list alone: Yes builds
  // the list again (a `prefecture` step sets it).
  bool list_yes[2] = {false, false};
  // How each operator answers a notice that names the final built (a `build` step sets it).
  SoakPrompter::RoundAnswer round_answer[2] = {SoakPrompter::RoundAnswer::kNo,
                                               SoakPrompter::RoundAnswer::kNo};
  OperatorModel& of(int op) { return ops[op == 2 ? 1 : 0]; }
  bool& list_yes_of(int op) { return list_yes[op == 2 ? 1 : 0]; }
  SoakPrompter::RoundAnswer& round_answer_of(int op) { return round_answer[op == 2 ? 1 : 0]; }
  OwedNotices& owed_of(int op) { return owed[op == 2 ? 1 : 0]; }
};

// A step of a kind not in `skipped`, drawn for the meet as it stands.
Step DrawStep(Rng& rng, const World& world, const MeetState& state,
              const std::set<std::string>& skipped);
// After the step, once the meet is read again: what it wrote (`wrote`: any table changed) makes
// the other operator's view stale, and its change goes onto its operator's undo.
// `changed`: the views whose values the step changed (keys of Expect::writes); `refused_seen`: a
// box came up and nothing was written.
void AfterStep(RunModel& model, const Step& step, Expect& expect, bool wrote,
               const std::set<std::string>& changed, bool refused_seen);
// After the step: the athletes a save of its operator's result view took off every row of their
// heat are kept aside in the file, and those on a row again after any step leave it.
void NoteAside(RunModel& model, const Step& step, const Expect& expect, const MeetState& before,
               const MeetState& after);
// Runs the step on the world and says what it was meant to do. `before` is the meet as the
// step found it.
Expect RunStep(World& world, RunModel& model, const MeetState& before, const Step& step);

}  // namespace ryvale::soak
