// Playing and shrinking soak runs.

#include "soak/soak_run.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/round_marks.h"
#include "programme/random_source.h"
#include "soak/soak_checks.h"
#include "soak/soak_notices.h"

namespace ryvale::soak {
namespace fs = std::filesystem;

namespace {

// The words of a fault, a list of names read once: without their numbers, the athletes
// "1/0/1/2, 1/0/1/3" are "///" twice and the notice's "選手（陸上部）、選手（陸上部）" one name
// twice, so that a fault that names two athletes is the fault that names one. The marks between
// words tell no fault from another.
std::string OneOfEachName(const std::string& text) {
  static const std::string kComma = "、";
  std::string out, last;
  for (size_t at = 0; at < text.size();) {
    size_t end = at;
    while (end < text.size() && !std::strchr(" ,;:", text[end]) &&
           text.compare(end, kComma.size(), kComma) != 0) {
      ++end;
    }
    const std::string word = text.substr(at, end - at);
    if (!word.empty() && word != last) {
      out += (out.empty() ? "" : " ") + word;
      last = word;
    }
    at = end +
         (end < text.size() && text.compare(end, kComma.size(), kComma) == 0 ? kComma.size() : 1);
  }
  return out;
}

}  // namespace

std::string SignatureOf(const Step& step, const std::vector<std::string>& broken) {
  std::string first = broken.empty() ? "" : broken.front();
  const size_t line_end = first.find('\n');
  // A difference of tables names its first table: a read-back that changes the entries and one
  // that moves result rows are two faults, which a shrink must not trade for each other.
  if (line_end != std::string::npos) {
    const size_t table = first.find_first_of("-+~", line_end + 1);
    const size_t colon = table == std::string::npos ? table : first.find(':', table);
    const std::string named =
        table == line_end + 1 && colon != std::string::npos && first.find('\n', table) > colon
            ? " " + first.substr(table + 2, colon - table - 2)
            : "";
    first.resize(line_end);
    first += named;
  }
  std::string out;
  bool quoted = false;
  for (size_t i = 0; i < first.size(); ++i) {
    const char c = first[i];
    // A quote opens after a blank or a bracket and closes at the next: the apostrophe of
    // "meet's" is a letter of the text, else all after it would be dropped as quoted.
    const bool opens = i == 0 || first[i - 1] == ' ' || first[i - 1] == '(';
    if (c == '\'' && (quoted || opens)) {
      quoted = !quoted;
      continue;
    }
    if (quoted || std::isdigit(static_cast<unsigned char>(c)) || c == '-') continue;
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return step.kind + ": " + OneOfEachName(out);
}

namespace {

// --verbose with SOAK_SHOW="event round heat": that heat's rows after every step, to read a
// replay by.
void ShowHeat(const MeetState& state) {
  const char* show = std::getenv("SOAK_SHOW");
  if (!show) return;
  int event = 0, round = 0, heat = 0;
  if (std::sscanf(show, "%d %d %d", &event, &round, &heat) != 3) return;
  const auto text = [](const Opt& v) { return v ? std::to_string(*v) : std::string("-"); };
  for (const ResultRow& r : state.results) {
    if (r.event != event || r.round != round || r.heat != heat) continue;
    std::cout << "        #" << r.position << " lane " << text(r.lane) << " place " << text(r.place)
              << " time " << text(r.time) << " detail " << text(r.detail) << " " << r.status << " "
              << r.remark << "\n";
  }
  for (const Slot& e : state.slots) {
    if (e.event != event || e.round != round || e.heat != heat) continue;
    std::cout << "        entry lane " << e.lane << " " << text(e.bib) << e.team << "\n";
  }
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

void CountNotices(const SoakPrompter& p, RunResult::Notices& n) {
  for (size_t i = 0; i < p.next_round_notices.size(); ++i) {
    ++n.told;
    if (NamesTheListAlone(p.next_round_notices[i]) || i >= p.notice_yes.size() ||
        !p.notice_yes[i]) {
      continue;
    }
    ++n.yes;
    if (i < p.rebuild_stopped.size() && p.rebuild_stopped[i]) {
      ++n.stopped;
    } else if (p.Rebuilt(i)) {
      ++n.rebuilt;
    } else {
      ++n.kept;
    }
  }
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
    world_->prompter.read_meet = [this] { return ReadState(world_->op(1).db()); };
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
    world_->prompter.list_yes = model_.list_yes_of(step.op);
    world_->prompter.round_answer = model_.round_answer_of(step.op);
    const int64_t left_unsettled = round_marks::CommitsLeftUnsettled();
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
    const std::set<std::string> rebuilt = NoteNoticeRebuilds(world_->prompter, expect);
    AfterStep(model_, step, expect, wrote, ValuesChanged(state_, after),
              !wrote && !world_->prompter.messages.empty());
    NoteAside(model_, step, expect, state_, after);
    // A round built again keeps nothing aside of the athletes of the one it replaced, whom no
    // save took off their rows.
    for (const std::string& round : rebuilt) {
      std::erase_if(model_.aside, [&](const auto& held) {
        return held.first.compare(0, round.size() + 1, round + "/") == 0;
      });
    }
    if (expect.applied) ++counts.applied;
    if (expect.refused) ++counts.refused;
    CheckReport report;
    CheckStep(state_, after, expect, world_->prompter, report);
    // Every write of the program goes through the commit path, which settles what it marked.
    ++report.checks;
    if (round_marks::CommitsLeftUnsettled() != left_unsettled) {
      report.broken.push_back("a write committed outside a transaction left a round marked");
    }
    if (expect.reopened) {
      // A connection closed takes what it had not told with it.
      model_.owed[0].clear();
      model_.owed[1].clear();
    } else {
      const bool tells = TellsNotices(step.kind) && expect.applied && !expect.refused && wrote;
      CheckNotices(state_, after, tells, model_.owed_of(step.op), world_->prompter, report);
    }
    CheckPrefectureList(state_, after, world_->prompter, report);
    CheckNoticeRebuilds(after, world_->prompter, report);
    CountNotices(world_->prompter, result.notices);
    CheckTargetGroupNotices(world_->op(1).db(), after, world_->prompter, report);
    CheckMeet(after, report);
    // An undo puts back the places as they were, whatever the times say now; a block pasted over
    // the place column gives them (in a road race of one time for all, nothing else tells).
    const bool places_pasted =
        step.kind == "paste" && step.args.size() > 4 && step.args[4] == "CHAKU";
    if (step.kind != "undo" && !places_pasted) CheckPlacesPerAthlete(state_, after, report);
    if (expect.failure.empty()) CheckSettled(world_->op(1).db(), after, report);
    result.checks += report.checks;
    if (options_.verbose) {
      std::cout << "  " << result.steps.size() << " " << StepText(step)
                << (expect.applied ? "" : "  (nothing to do)")
                << (expect.refused ? "  (refused)" : "") << "\n";
      for (const auto& m : world_->prompter.messages) std::cout << "      box: " << m.text << "\n";
      const SoakPrompter& p = world_->prompter;
      for (size_t i = 0; i < p.next_round_notices.size(); ++i) {
        const bool yes = i < p.notice_yes.size() && p.notice_yes[i];
        std::cout << "      notice" << (yes ? " (yes)" : "") << ": " << p.next_round_notices[i]
                  << "\n";
        if (i < p.rebuild_questions.size() && !p.rebuild_questions[i].empty()) {
          std::cout << "      question (" << (p.Rebuilt(i) ? "yes" : "no")
                    << "): " << p.rebuild_questions[i] << "\n";
        }
      }
      for (const auto& text : p.rebuild_boxes) std::cout << "      rebuild box: " << text << "\n";
      ShowHeat(after);
    }
    state_ = std::move(after);
    if (!report.ok()) {
      result.ok = false;
      result.broken = report.broken;
      result.signature = SignatureOf(step, report.broken);
      std::vector<std::string> said = report.broken;
      for (const auto& m : world_->prompter.messages) said.push_back(m.text);
      result.disk_full = DiskFull(folder_, said);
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

namespace {

// A run that could not go on (its copy of the meet not made, a step's files not written): a
// failure of the run, told by what stopped it; a full disk told as such.
void Stopped(RunResult& result, const RunOptions& options, const std::string& what) {
  result.ok = false;
  result.broken.push_back("the run stopped: " + what);
  result.signature = "run stopped";
  result.disk_full = DiskFull(options.folder, {what});
}

}  // namespace

bool DiskFull(const fs::path& folder, const std::vector<std::string>& said) {
  for (const std::string& text : said) {
    if (Mod0070::MachineFailureOf(0, text) == Mod0070::MachineFailure::kDiskFull) return true;
  }
  // A run's meet and files take a few hundred kilobytes: less room than a few of them is full.
  constexpr std::uintmax_t kRoomForARun = 8u << 20;
  std::error_code ec;
  const fs::space_info space = fs::space(folder, ec);
  return !ec && space.available < kRoomForARun;
}

std::string DiskFullText(const fs::path& folder) {
  std::error_code ec;
  const fs::space_info space = fs::space(folder, ec);
  return "SOAK STOPPED: the disk holding " + folder.string() + " is full" +
         (ec ? std::string() : " (" + std::to_string(space.available / 1024) + " KiB free)") +
         ": nothing of the program was judged by the run that met it.\n"
         "  Free some space there (or set TMPDIR to a folder on another disk) and run again.\n";
}

RunResult PlayDrawn(uint64_t run, const RunOptions& options) {
  RunResult result;
  try {
    Player player(options);
    Rng rng(run);
    for (int i = 0; i < options.steps; ++i) {
      if (options.stop && options.stop()) break;
      const Step step = DrawStep(rng, player.world(), player.state(), options.skipped);
      if (!player.Play(step, result)) break;
    }
  } catch (const std::exception& e) {
    Stopped(result, options, e.what());
  }
  return result;
}

RunResult PlayGiven(const std::vector<Step>& steps, const RunOptions& options) {
  RunResult result;
  try {
    Player player(options);
    for (const Step& step : steps) {
      if (!player.Play(step, result)) break;
    }
  } catch (const std::exception& e) {
    Stopped(result, options, e.what());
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
  // Cheap cuts first, each one play: the steps of each event the failing step does not name, and
  // the steps that only read the meet. A fault lies mostly in one event, and each cut can take
  // half a run at once where halving chunks of a long run spends a play on every half.
  if (!current.empty()) {
    const auto event_of = [](const Step& s) {
      static const std::set<std::string> kEvents = {"m100", "relay", "jump", "m200"};
      return !s.args.empty() && kEvents.count(s.args[0]) ? s.args[0] : std::string();
    };
    static const std::set<std::string> kReaders = {"output", "rank", "readback", "badfile"};
    std::vector<std::function<bool(const Step&)>> cuts;
    std::set<std::string> others;
    for (const Step& s : current) others.insert(event_of(s));
    others.erase("");
    others.erase(event_of(current.back()));
    for (const std::string& e : others) {
      cuts.push_back([e, event_of](const Step& s) { return event_of(s) == e; });
    }
    cuts.push_back([](const Step& s) { return kReaders.count(s.kind) > 0; });
    for (const auto& cut : cuts) {
      std::vector<Step> without(current.begin(), current.end() - 1);
      std::erase_if(without, cut);
      without.push_back(current.back());
      if (without.size() < current.size() && fails(without)) current = std::move(without);
    }
  }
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
