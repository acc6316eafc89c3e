// The entry CSV read again over a meet with results: the program's own start list of one event,
// with its ranking groups, edited as an entry system sends a correction (two entrants exchanged,
// one withdrawn, or nothing changed) and read through the CSV import after its question. What an
// athlete owns goes with him; a slot left empty keeps nothing of who held it.

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "exchange/csv_import.h"
#include "output/start_list_csv.h"
#include "soak/soak_step_support.h"

namespace ryvale::soak {
namespace fs = std::filesystem;
namespace {

// The fields of an entry line: 組 and レーン (a field event's trial order), and the bib.
constexpr size_t kHeat = 3, kLane = 4, kBib = 6, kTeam = 10;

std::vector<std::vector<std::string>> ReadLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::vector<std::string>> out;
  for (const std::string& line : Split(cp932::Decode(bytes), '\n')) {
    std::string l = line;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (!l.empty()) out.push_back(Split(l, ','));
  }
  return out;
}

void WriteLines(const fs::path& file, const std::vector<std::vector<std::string>>& lines) {
  std::string bytes;
  for (const auto& l : lines) bytes += cp932::Encode(Join(l, ',')) + "\r\n";
  std::ofstream(file, std::ios::binary) << bytes;
}

// Who an entry line or slot names: the bib, or the relay team.
std::string WhoOf(const Slot& s) { return s.relay ? s.team : s.bib ? std::to_string(*s.bib) : ""; }

}  // namespace

// entrycsv@op EVENT EDIT: the start list of EVENT (m100's heats, the relay's final, the long
// jump) with each entrant's 集計部門 after it, EDIT made ("swap:H:A:B" lanes or trial orders A and
// B of heat H exchanged, "drop:H:A" the entrant of lane A withdrawn, "same"), read again.
void ReadEntriesAgain(StepRun& run) {
  const int32_t event = EventByName(run.world, run.arg(0));
  const int kind = EventKind(run.before, event);
  if (kind < 0 || kind > 2) {
    run.expect.applied = false;
    return;
  }
  Database& db = run.op().db();
  const fs::path folder = run.world.Scratch("entries");
  const fs::path file = folder / "entries.csv";
  if (!Frm9170::EntryWriter(db, nullptr).OutputEntryMain(file, event, false)) {
    run.expect.failure = "the start list was not written";
    return;
  }
  std::vector<std::vector<std::string>> lines = ReadLines(file);
  // The round the start list holds: the first with heats.
  int round = 0;
  if (kind != 2) {
    while (round < 2 && run.before.events.at(event).heats[round] == 0) ++round;
  }
  // Each entrant's group after his line, as the entry system keeps it.
  std::map<std::string, std::string> group_of;
  for (const Slot& s : run.before.slots) {
    if (s.event == event && s.round == round && !WhoOf(s).empty()) group_of[WhoOf(s)] = s.group;
  }
  for (const FieldRow& r : run.before.field) {
    if (r.event == event && r.bib) group_of[std::to_string(*r.bib)] = r.group;
  }
  for (auto& l : lines) {
    if (l.size() <= kTeam) continue;
    const std::string who = kind == 1 ? l[kTeam] : l[kBib];
    l.resize(14);
    const auto g = group_of.find(who);
    l[13] = g == group_of.end() ? "" : g->second;
  }
  const std::vector<std::string> edit = Split(run.arg(1), ':');
  if (edit[0] == "swap" && edit.size() == 4) {
    for (auto& l : lines) {
      if (l.size() <= kLane || l[kHeat] != edit[1]) continue;
      if (l[kLane] == edit[2]) {
        l[kLane] = edit[3];
      } else if (l[kLane] == edit[3]) {
        l[kLane] = edit[2];
      }
    }
  } else if (edit[0] == "drop" && edit.size() == 3) {
    std::erase_if(lines, [&](const auto& l) {
      return l.size() > kLane && l[kHeat] == edit[1] && l[kLane] == edit[2];
    });
  } else if (edit[0] != "same") {
    run.expect.applied = false;
    return;
  }
  // Who the file puts where ("heat/lane" -> who), and what each entrant held before.
  std::map<std::string, std::string> placed;
  for (const auto& l : lines) {
    if (l.size() <= kTeam) continue;
    const std::string who = kind == 1 ? l[kTeam] : l[kBib];
    if (!who.empty()) placed[l[kHeat] + "/" + l[kLane]] = who;
  }
  WriteLines(file, lines);

  for (int r = 0; r < 3; ++r) {
    run.expect.writes.insert(std::to_string(event) + "/" + std::to_string(r) + "/R");
    run.expect.writes.insert(std::to_string(event) + "/" + std::to_string(r) + "/E");
  }
  run.expect.writes.insert(std::to_string(event) + "/F");
  // The round read again is the file's: its results go after the question.
  run.expect.rebuilt.insert(std::to_string(event) + "/" +
                            (kind == 2 ? "F" : std::to_string(round)));
  run.expect.messages_allowed = true;
  run.world.prompter.yes = true;
  const std::string prefix = std::to_string(event) + "/" + std::to_string(round) + "/";
  std::erase_if(run.model.aside, [&](const auto& held) {
    return held.first.compare(0, prefix.size(), prefix) == 0;
  });
  exchange::CsvImport imp(db);
  const bool committed = imp.Data_ImportFile(file);
  WroteOutsideTheGrid(run);
  ++run.expect.own_checks;
  if (!committed) {
    run.expect.failure = "the start list read again was not taken: " + imp.ImportErrorText();
    return;
  }
  if (kind == 2) return;
  // Every entrant in the slot the file gives him, with the roll call he had; a slot the file
  // leaves empty holds nobody and no roll call.
  const MeetState after = ReadState(db);
  std::map<std::string, std::string> roll_call_of;
  for (const Slot& s : run.before.slots) {
    if (s.event == event && s.round == round && !WhoOf(s).empty()) {
      roll_call_of[WhoOf(s)] = s.roll_call;
    }
  }
  std::string wrong;
  for (const Slot& s : after.slots) {
    if (s.event != event || s.round != round) continue;
    const std::string at = std::to_string(s.heat) + "/" + std::to_string(s.lane);
    const auto p = placed.find(at);
    const std::string who = WhoOf(s);
    if (p == placed.end()) {
      if (!who.empty() || !s.roll_call.empty()) {
        wrong += " slot " + at + " the file leaves empty holds '" + who + "' " + s.roll_call + ";";
      }
      continue;
    }
    if (who != p->second) {
      wrong += " slot " + at + " holds '" + who + "' for '" + p->second + "';";
      continue;
    }
    const auto was = roll_call_of.find(who);
    if (was != roll_call_of.end() && was->second != s.roll_call) {
      wrong += " '" + who + "' in slot " + at + " has roll call '" + s.roll_call + "' for '" +
               was->second + "';";
    }
  }
  if (!wrong.empty()) run.expect.failure = "the entry file read again:" + wrong;
}

}  // namespace ryvale::soak
