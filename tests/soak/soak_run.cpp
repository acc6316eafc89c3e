// Playing and shrinking soak runs.

#include "soak/soak_run.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <iostream>

#include "core/error.h"
#include "programme/random_source.h"
#include "soak/soak_checks.h"

namespace ryvale::soak {
namespace fs = std::filesystem;
namespace {

// What broke without its numbers and quoted values: two failures of one fault read alike, a
// time on the wrong athlete and a status on the wrong athlete do not.
std::string SignatureOf(const Step& step, const std::vector<std::string>& broken) {
  std::string first = broken.empty() ? "" : broken.front();
  const size_t line_end = first.find('\n');
  if (line_end != std::string::npos) first.resize(line_end);
  std::string out;
  bool quoted = false;
  for (char c : first) {
    if (c == '\'') {
      quoted = !quoted;
      continue;
    }
    if (quoted || std::isdigit(static_cast<unsigned char>(c)) || c == '-') continue;
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return step.kind + ": " + out;
}

// What another operator's view shows that the step changed, in the keys of Expect::writes:
// "event/round/R" where an athlete's value changed, "event/round/E" where an entrant did,
// "event/F" for a jumper.
std::set<std::string> ValuesChanged(const MeetState& a, const MeetState& b) {
  std::set<std::string> out;
  const auto view_of = [](const AthleteKey& key) {
    const size_t first = key.find('/');
    const size_t second = key.find('/', first + 1);
    const std::string round = key.substr(first + 1, second - first - 1);
    return round == "F" ? key.substr(0, second) : key.substr(0, second) + "/R";
  };
  for (const auto& [key, v] : a.athletes) {
    const auto it = b.athletes.find(key);
    if (it == b.athletes.end() || !(it->second == v)) out.insert(view_of(key));
  }
  for (const auto& [key, v] : b.athletes) {
    if (!a.athletes.count(key)) out.insert(view_of(key));
  }
  std::map<int64_t, const Slot*> before;
  for (const Slot& s : a.slots) before[s.id * 2 + s.relay] = &s;
  for (const Slot& s : b.slots) {
    const auto it = before.find(s.id * 2 + s.relay);
    const bool same = it != before.end() && it->second->bib == s.bib &&
                      it->second->team == s.team && it->second->group == s.group;
    if (!same) out.insert(std::to_string(s.event) + "/" + std::to_string(s.round) + "/E");
    if (it != before.end()) before.erase(it);
  }
  for (const auto& [id, s] : before) {
    out.insert(std::to_string(s->event) + "/" + std::to_string(s->round) + "/E");
  }
  return out;
}

class Player {
 public:
  explicit Player(const RunOptions& o) : options_(o) {
    static int folders = 0;
    folder_ = o.folder / ("run" + std::to_string(++folders));
    std::error_code ec;
    fs::remove_all(folder_, ec);
    world_ = std::make_unique<World>(o.base, folder_);
    state_ = ReadState(world_->op(1).db());
    // Heats and lanes drawn from the same start on every play, so that a run replays as it ran.
    program_draws_ = Mod4000::SetRandom(&draws_);
  }
  ~Player() {
    Mod4000::SetRandom(program_draws_);
    world_.reset();
    if (!options_.keep.empty()) {
      std::error_code ec;
      fs::remove_all(options_.keep, ec);
      fs::copy(folder_, options_.keep, fs::copy_options::recursive, ec);
    }
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }

  World& world() { return *world_; }
  const MeetState& state() const { return state_; }

  // Plays one step and checks it; false when an invariant broke.
  bool Play(const Step& step, RunResult& result) {
    result.steps.push_back(step);
    KindCounts& counts = result.kinds[step.kind];
    ++counts.drawn;
    world_->prompter.Clear();
    Expect expect;
    try {
      expect = RunStep(*world_, model_, state_, step);
    } catch (const std::exception& e) {
      expect.failure = std::string("the step threw: ") + e.what();
    }
    MeetState after;
    try {
      after = ReadState(world_->op(1).db());
    } catch (const std::exception& e) {
      expect.failure += std::string(" the meet could not be read: ") + e.what();
      after = state_;
    }
    // What the program keeps current by itself when it draws a view is no write of the step's.
    const bool wrote = after.data != state_.data;
    AfterStep(model_, step, expect, wrote, ValuesChanged(state_, after),
              !wrote && !world_->prompter.messages.empty());
    NoteAside(model_, step, expect, state_, after);
    if (expect.applied) ++counts.applied;
    if (expect.refused) ++counts.refused;
    CheckReport report;
    CheckStep(state_, after, expect, world_->prompter, report);
    CheckMeet(after, report);
    // An undo puts back the places as they were, whatever the times say now.
    if (step.kind != "undo") CheckPlacesPerAthlete(state_, after, report);
    if (expect.failure.empty()) CheckSettled(world_->op(1).db(), after, report);
    result.checks += report.checks;
    if (options_.verbose) {
      std::cout << "  " << result.steps.size() << " " << StepText(step)
                << (expect.applied ? "" : "  (nothing to do)")
                << (expect.refused ? "  (refused)" : "") << "\n";
      for (const auto& m : world_->prompter.messages) std::cout << "      box: " << m.text << "\n";
      for (const auto& n : world_->prompter.next_round_notices) {
        std::cout << "      notice: " << n << "\n";
      }
    }
    state_ = std::move(after);
    if (!report.ok()) {
      result.ok = false;
      result.broken = report.broken;
      result.signature = SignatureOf(step, report.broken);
      return false;
    }
    return true;
  }

 private:
  const RunOptions& options_;
  fs::path folder_;
  std::unique_ptr<World> world_;
  RunModel model_;
  MeetState state_;
  Mod4000::UniformRandom draws_{1};
  Mod4000::RandomSource* program_draws_ = nullptr;
};

}  // namespace

RunResult PlayDrawn(uint64_t run, const RunOptions& options) {
  RunResult result;
  Player player(options);
  Rng rng(run);
  for (int i = 0; i < options.steps; ++i) {
    if (options.stop && options.stop()) break;
    const Step step = DrawStep(rng, player.world(), player.state(), options.skipped);
    if (!player.Play(step, result)) break;
  }
  return result;
}

RunResult PlayGiven(const std::vector<Step>& steps, const RunOptions& options) {
  RunResult result;
  Player player(options);
  for (const Step& step : steps) {
    if (!player.Play(step, result)) break;
  }
  return result;
}

std::vector<Step> ShrinkWith(const std::vector<Step>& failing,
                             const std::function<bool(const std::vector<Step>&)>& still_fails,
                             int budget) {
  const auto fails = [&](const std::vector<Step>& steps) {
    return budget-- > 0 && still_fails(steps);
  };
  std::vector<Step> current = failing;
  size_t chunks = 2;
  while (current.size() >= 2 && budget > 0) {
    const size_t size = (current.size() + chunks - 1) / chunks;
    bool dropped = false;
    for (size_t start = 0; start < current.size() && budget > 0; start += size) {
      std::vector<Step> without(current.begin(), current.begin() + static_cast<long>(start));
      const size_t end = std::min(current.size(), start + size);
      without.insert(without.end(), current.begin() + static_cast<long>(end), current.end());
      if (!without.empty() && fails(without)) {
        current = std::move(without);
        chunks = std::max<size_t>(chunks - 1, 2);
        dropped = true;
        break;
      }
    }
    if (!dropped) {
      if (size == 1) break;
      chunks = std::min(current.size(), chunks * 2);
    }
  }
  return current;
}

std::vector<Step> Shrink(const std::vector<Step>& failing, const std::string& signature,
                         const RunOptions& options, int budget, double seconds) {
  const auto started = std::chrono::steady_clock::now();
  RunOptions quiet = options;
  quiet.verbose = false;
  quiet.keep.clear();
  quiet.stop = nullptr;
  return ShrinkWith(
      failing,
      [&](const std::vector<Step>& steps) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >
            seconds) {
          return false;
        }
        const RunResult r = PlayGiven(steps, quiet);
        return !r.ok && r.signature == signature;
      },
      budget);
}

std::string ReplayArgument(const std::vector<Step>& steps) {
  std::string out;
  for (const Step& s : steps) out += (out.empty() ? "" : "; ") + StepText(s);
  return out;
}

}  // namespace ryvale::soak
