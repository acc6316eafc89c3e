#pragma once
// A soak run: the meet built once, then for a run number a sequence of drawn steps played on a
// fresh copy of it with the invariants checked after every step; a failing sequence shrunk to the
// fewest steps that still break the same invariant, so that it replays as one command.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "soak/soak_steps.h"

namespace ryvale::soak {

struct RunOptions {
  std::filesystem::path base;    // the meet BuildMeet made, copied for every run
  std::filesystem::path folder;  // where runs keep their files
  int steps = 200;
  std::set<std::string> skipped;  // kinds never drawn
  bool verbose = false;
  // Where a replay leaves a copy of its folder (the meet as the last step left it, the files the
  // steps wrote); "" for nowhere.
  std::filesystem::path keep;
  // Ends the run early (the time given is up).
  std::function<bool()> stop;
};

// Counts of one kind of step.
struct KindCounts {
  int drawn = 0, applied = 0, refused = 0;
};

struct RunResult {
  bool ok = true;
  std::vector<Step> steps;  // those played, the failing one last
  std::vector<std::string> broken;
  std::string signature;  // what broke, without its numbers: the shrinker keeps to it
  int checks = 0;
  std::map<std::string, KindCounts> kinds;
  // The next-round notices told, those naming a round built answered はい, and of these the ones
  // built again, kept by いいえ to the rebuild's question, and stopped (nobody goes on).
  struct Notices {
    int told = 0, yes = 0, rebuilt = 0, kept = 0, stopped = 0;
  } notices;
  // The run stopped because the disk of its folder is full: nothing of the program was judged.
  bool disk_full = false;
};

// Whether what a failure says, or the space left in `folder`, tells a full disk (the program's
// own judgement of an error's text, as its error box gives it).
bool DiskFull(const std::filesystem::path& folder, const std::vector<std::string>& said);
// What the soak prints when the disk is full: what happened, where, and what to do.
std::string DiskFullText(const std::filesystem::path& folder);

// What broke without its numbers and quoted values: two failures of one fault read alike, a
// time on the wrong athlete and a status on the wrong athlete do not, nor a difference of tables
// that begins in another table.
std::string SignatureOf(const Step& step, const std::vector<std::string>& broken);

// Plays `count` steps drawn from run number `run` (SOAK_SEED).
RunResult PlayDrawn(uint64_t run, const RunOptions& options);
// Plays the steps given, in order, up to the first that breaks an invariant.
RunResult PlayGiven(const std::vector<Step>& steps, const RunOptions& options);
// The fewest steps of `failing` that still break what `signature` names; at most `budget` plays
// and about `seconds` seconds (the fewest found by then).
std::vector<Step> Shrink(const std::vector<Step>& failing, const std::string& signature,
                         const RunOptions& options, int budget = 400, double seconds = 300);
// Delta debugging over a list of steps: first the steps of each event the last step does not
// name, then the steps that only read the meet, each dropped at once where `still_fails` still
// holds; then chunks dropped while it holds of what is left, halving them while none can go, down
// to single steps. At most `budget` calls.
std::vector<Step> ShrinkWith(const std::vector<Step>& failing,
                             const std::function<bool(const std::vector<Step>&)>& still_fails,
                             int budget);

// The steps as one argument of --replay.
std::string ReplayArgument(const std::vector<Step>& steps);

}  // namespace ryvale::soak
