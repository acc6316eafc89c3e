// The steps of files and the meet as a whole: every output (which must change nothing), the
// program's own results CSV and federation files read back into the meet (which must change no
// athlete) and into a fresh competition (which must give the same results), the overall
// ranking checked against the times, and the file reopened through the program's own open.

#include <algorithm>
#include <fstream>
#include <ios>
#include <map>
#include <set>
#include <sstream>

#include "app/competition_file.h"
#include "app/fake_main_window.h"
#include "core/cp932.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/schema.h"
#include "core/selection_helpers.h"
#include "core/width_kana.h"
#include "exchange/csv_import.h"
#include "exchange/federation_format.h"
#include "exchange/federation_import.h"
#include "exchange/federation_output.h"
#include "exchange/import_fixture.h"
#include "output/results_csv.h"
#include "setup/competition_settings.h"
#include "soak/soak_checks.h"
#include "soak/soak_outputs.h"
#include "soak/soak_step_support.h"
#include "support/results_lines.h"

namespace ryvale::soak {
namespace fs = std::filesystem;
namespace {

const std::vector<std::string> kFileKinds = {"csv",   "federation", "mark5",    "nans",
                                             "sheet", "output",     "readback", "reopen",
                                             "rank",  "badfile",    "move"};

std::string ReadFile(const fs::path& p) { return test::ReadBytes(p); }

// Whether an entrant holds a time, mark or status: a file of the meet without has no line to
// take (a heat the device sent to empty slots holds nobody's result).
bool AnyResult(const MeetState& m) {
  for (const ResultRow& r : m.results) {
    const Slot* s = r.lane ? m.SlotOf(r.event, r.round, r.heat, *r.lane) : nullptr;
    if (s && (s->bib || !s->team.empty()) && (r.time || !r.status.empty())) return true;
  }
  for (const FieldRow& r : m.field) {
    if (r.bib && (r.mark || !r.status.empty())) return true;
  }
  return false;
}

// The six federation files of the meet, as their bytes by kind.
std::vector<exchange::FederationImport::Input> FederationFiles(Database& db, const fs::path& folder,
                                                               int overall) {
  WriteOutput(db, "federation", folder, overall);
  std::vector<exchange::FederationImport::Input> out;
  for (int kind = 1; kind <= 6; ++kind) {
    out.push_back({kind, ReadFile(folder / ("24330123" + exchange::FederationFileSuffix(kind)))});
  }
  return out;
}

// The class each line of the meet's federation files writes, by "event|round|heat|lane" (a
// track or relay line) and "event|bib" (a field or road line): a grouped athlete's group stands
// there in place of his event's division, which no line then names.
std::map<std::string, std::string> FederationClasses(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const int kind : {1, 2, 3, 4, 6}) {
    const std::vector<std::string> lines =
        test::CrLfLines(ReadFile(folder / ("24330123" + exchange::FederationFileSuffix(kind))));
    if (lines.empty()) continue;
    const std::vector<std::string> head = test::CommaFields(lines[0]);
    auto column = [&](const char* name) {
      return static_cast<size_t>(std::find(head.begin(), head.end(), name) - head.begin());
    };
    const size_t cls = column("クラス（○○の部）"), event = column("種目"),
                 round = column("ラウンド（予選など）"), heat = column("組"),
                 lane = column("レーン／試技順"), bib = column("ナンバー");
    for (size_t i = 1; i < lines.size(); ++i) {
      const std::vector<std::string> f = test::CommaFields(lines[i]);
      if (f.size() < head.size()) continue;
      if (kind <= 2) {
        out[f[event] + "|" + f[round] + "|" + (f[heat].empty() ? "1" : f[heat]) + "|" + f[lane]] =
            f[cls];
      } else {
        out[f[event] + "|" + f[bib]] = f[cls];
      }
    }
  }
  return out;
}

// Printed lines as far as the federation files carry them: with `classes`, the class the files
// write for each line in place of the division, where the division is not in `fresh` (a heat
// whose lines name its division beside the groups tells a fresh meet the division); a heat's
// wind only beside a time, as the
// files write it (a heat whose timed runners are of another group shows it only beside theirs);
// and no result of nobody (the device's heat sent to empty lanes), as they write athletes only.
std::vector<std::string> AsTheFilesCarry(std::vector<std::string> printed,
                                         const std::map<std::string, std::string>& classes = {},
                                         const std::vector<std::string>& fresh = {}) {
  const auto join = [](const std::vector<std::string>& f) {
    std::string line;
    for (size_t i = 0; i < f.size(); ++i) line += (i ? "," : "") + f[i];
    return line;
  };
  std::erase_if(printed, [](const std::string& line) {
    const std::vector<std::string> f = test::CommaFields(line);
    return f[6].empty() && f[7].empty();
  });
  for (std::string& line : printed) {
    std::vector<std::string> f = test::CommaFields(line);
    if (f[13].find_first_not_of(' ') == std::string::npos) f[14].clear();
    auto at = classes.find(f[1] + "|" + f[2] + "|" + f[3] + "|" + f[5]);
    if (at == classes.end()) at = classes.find(f[1] + "|" + f[6]);
    if (at != classes.end() && !std::binary_search(fresh.begin(), fresh.end(), join(f))) {
      f[0] = at->second;
    }
    line = join(f);
  }
  std::sort(printed.begin(), printed.end());
  return printed;
}

// "1,3": the federation kinds of a step.
std::set<int> KindsOf(const std::string& text) {
  std::set<int> out;
  std::stringstream in(text);
  for (std::string k; std::getline(in, k, ',');) {
    if (!k.empty() && std::isdigit(static_cast<unsigned char>(k[0]))) out.insert(std::stoi(k));
  }
  return out;
}

}  // namespace

bool IsFileStep(const std::string& kind) {
  return std::find(kFileKinds.begin(), kFileKinds.end(), kind) != kFileKinds.end();
}

std::optional<Step> DrawFileStep(Rng& rng, const World& w, const MeetState& m,
                                 const std::string& kind) {
  if (kind == "nans" || kind == "mark5" || kind == "sheet" || kind == "move") {
    return DrawImportStep(rng, w, m, kind);
  }
  if (kind == "output") {
    return Step{kind, 1, {rng.Pick(OutputNames()), std::to_string(rng.Below(16))}};
  }
  if (kind == "csv") return Step{kind, 1, {std::to_string(rng.Below(16))}};
  if (kind == "federation") {
    // One file alone, or the track, relay and field files read together.
    const std::vector<std::string> sets = {"1", "2", "3", "1,2,3,4", "1,2,3,4,5,6"};
    return Step{kind, 1, {rng.Pick(sets), std::to_string(rng.Below(3))}};
  }
  if (kind == "readback" || kind == "badfile") {
    return Step{kind, 1, {rng.Chance(50) ? "csv" : "federation"}};
  }
  if (kind == "reopen") return Step{kind, 1, {}};
  if (kind == "rank") {
    std::vector<std::pair<int32_t, int>> rounds;
    for (int32_t ev : TrackEvents(m, w)) {
      for (const auto& [round, heat] : HeatsOf(m, ev)) {
        if (heat == 1) rounds.push_back({ev, round});
      }
    }
    if (rounds.empty()) return std::nullopt;
    const auto& [ev, round] = rng.Pick(rounds);
    return Step{kind, 1, {EventName(w, ev), std::to_string(round)}};
  }
  return std::nullopt;
}

void RunFileStep(StepRun& run) {
  const std::string& kind = run.step.kind;
  if (kind == "nans" || kind == "mark5" || kind == "sheet" || kind == "move") {
    return RunImportStep(run);
  }
  Database& db = run.op().db();
  const fs::path folder = run.world.Scratch(kind);
  if (kind == "output") {
    run.expect.writes_nothing = true;
    // A writer whose checks find something to say may say it.
    run.expect.messages_allowed = true;
    const std::string wrong = WriteOutput(db, run.arg(0), folder, run.num(1));
    if (!wrong.empty()) run.expect.failure = "output " + run.arg(0) + ": " + wrong;
    return;
  }
  if (kind == "csv" || kind == "federation") {
    // The program's own file of the meet as it stands, read back into it: no athlete changes.
    run.expect.values_kept = true;
    run.expect.messages_allowed = true;
    for (const auto& [event, info] : run.before.events) {
      for (int r = 0; r < 3; ++r) {
        run.expect.writes.insert(std::to_string(event) + "/" + std::to_string(r) + "/R");
        run.expect.writes.insert(std::to_string(event) + "/" + std::to_string(r) + "/E");
      }
      run.expect.writes.insert(std::to_string(event) + "/F");
    }
    bool committed = false;
    std::string told;
    if (kind == "csv") {
      const fs::path file = folder / "results.csv";
      if (const std::string w = WriteOutput(db, "resultscsv", folder, run.num(0)); !w.empty()) {
        run.expect.failure = "results CSV: " + w;
        return;
      }
      exchange::CsvImport imp(db);
      committed = imp.Data_ImportFile(file);
      told = imp.ImportErrorText();
    } else {
      auto files = FederationFiles(db, folder, run.num(1));
      const std::set<int> kinds = KindsOf(run.arg(0));
      std::erase_if(files, [&](const auto& f) { return !kinds.count(f.kind); });
      exchange::FederationImport imp(db);
      committed = imp.RunBytes(files);
      told = imp.ImportErrorText();
    }
    ++run.expect.own_checks;
    // A file holding no line to take is told so and taken as nothing.
    bool nothing_to_take = false;
    for (const auto& m : run.world.prompter.messages) {
      if (m.text.find(exchange::kFederationNoRows) != std::string::npos ||
          m.text.find("取り込める行がありません") != std::string::npos) {
        nothing_to_take = true;
      }
    }
    if ((!committed && !nothing_to_take) || (committed && !told.empty())) {
      run.expect.failure = "the meet's own " + kind + " file read back " +
                           (committed ? "told: " + told : std::string("was not taken"));
    }
    // A file not taken writes nothing.
    if (!committed) run.expect.writes_nothing = true;
    // Taken, it wrote its rows again (the same values, counted as a change of the events): the
    // other operator's save of a view of them may be refused.
    if (committed) MarkOtherViews(run.model, run.step.op, run.expect.writes, {});
    WroteOutsideTheGrid(run);
    return;
  }
  if (kind == "badfile") {
    // The meet's own results CSV or track file, saved again as UTF-8 by another program: refused
    // whole and told (the federation files' folder lists it as unread and offers it to nobody),
    // and nothing written.
    run.expect.messages_allowed = true;
    const bool csv = run.arg(0) == "csv";
    const fs::path file = folder / (csv ? "results.csv" : "24330123_01TRK.csv");
    if (csv) {
      WriteOutput(db, "resultscsv", folder, 0);
    } else {
      FederationFiles(db, folder, 0);
    }
    const std::string utf8 = "\xEF\xBB\xBF" + cp932::Decode(ReadFile(file));
    std::ofstream(file, std::ios::binary | std::ios::trunc) << utf8;
    const auto written = ReadTables(db);
    run.world.prompter.Clear();
    ++run.expect.own_checks;
    if (csv) {
      exchange::CsvImport imp(db);
      if (imp.Data_ImportFile(file)) run.expect.failure = "a results CSV in UTF-8 was taken";
      if (run.world.prompter.messages.empty()) run.expect.failure += " refused without a word";
    } else {
      exchange::FederationImport imp(db);
      bool offered = false;
      for (const auto& meet : imp.SetCombo(folder)) {
        for (const auto& f : imp.SetListbox(meet.min_id)) offered |= f.kind_code == "01";
      }
      if (offered) run.expect.failure = "a federation file in UTF-8 was offered";
      if (imp.UnreadFilesText().find(file.filename().string()) == std::string::npos) {
        run.expect.failure += " the file in UTF-8 is not named unread";
      }
    }
    if (ReadTables(db) != written) run.expect.failure += " a file refused wrote";
    return;
  }
  if (kind == "readback") {
    // Into a fresh competition: the results it gives print as the meet's.
    run.expect.writes_nothing = true;
    run.expect.messages_allowed = true;
    const fs::path fresh_file = folder / "fresh.qrl";
    fs::create_directories(folder);
    schema::CreateTemplateFile(fresh_file);
    Database fresh(fresh_file);
    // The office's 集計除外部門, which no file carries, set in the fresh meet's settings too.
    if (!run.before.excluded_group.empty()) {
      setup::CompetitionSettingsForm settings(fresh);
      if (settings.Form_Load()) {
        settings.SetValue("集計除外部門", run.before.excluded_group);
        settings.cmdOK_Click();
      }
    }
    bool committed = false;
    std::string told;
    const bool federation = run.arg(0) == "federation";
    if (federation) {
      exchange::FederationImport imp(fresh);
      committed = imp.RunBytes(FederationFiles(db, folder / "files", 0));
      told = imp.ImportErrorText();
    } else {
      WriteOutput(db, "resultscsv", folder / "files", 0);
      exchange::CsvImport imp(fresh);
      committed = imp.Data_ImportFile(folder / "files" / "results.csv");
      told = imp.ImportErrorText();
    }
    ++run.expect.own_checks;
    if (!committed && !AnyResult(run.before)) return;
    if (!committed || !told.empty()) {
      run.expect.failure = "the meet's own " + run.arg(0) + " files read into a fresh meet " +
                           (committed ? "told: " + told : std::string("were not taken"));
      return;
    }
    WriteOutput(db, "resultscsv", folder / "meet", 0);
    WriteOutput(fresh, "resultscsv", folder / "fresh", 0);
    // The road file carries no runner positions.
    std::vector<std::string> roads;
    Statement road = db.Prepare("SELECT [種目名] FROM [マスタ_実施競技] WHERE [タイム表示] = 3");
    while (road.Step()) roads.push_back(road.Text(0));
    std::vector<std::string> printed =
        test::PrintedResults(ReadFile(folder / "meet" / "results.csv"), federation, roads);
    std::vector<std::string> fresh_printed =
        test::PrintedResults(ReadFile(folder / "fresh" / "results.csv"), federation, roads);
    if (federation) {
      fresh_printed = AsTheFilesCarry(fresh_printed);
      printed = AsTheFilesCarry(printed, FederationClasses(folder / "files"), fresh_printed);
    }
    const std::string diff = test::LinesMissing(printed, fresh_printed, 8);
    if (!diff.empty()) {
      run.expect.failure = "the meet's own " + run.arg(0) +
                           " files read into a fresh meet print other results:\n" + diff;
    }
    return;
  }
  if (kind == "reopen") {
    // Both operators close the file; it is opened through the program's own open and closed,
    // then they open it again. Every table is as it was.
    const bool opened = ReopenThroughTheProgram(run);
    run.expect.same_file = true;
    ++run.expect.own_checks;
    if (!opened) run.expect.failure = "the meet did not open again";
    return;
  }
  if (kind == "rank") {
    const int32_t event = EventByName(run.world, run.arg(0));
    const int round = run.num(1);
    const int k = EventKind(run.before, event);
    if (k != 0 && k != 1) {
      run.expect.applied = false;
      return;
    }
    // The overall tab ranks the round afresh as it is drawn.
    run.op().ShowTrack(event, "S" + std::to_string(round));
    run.view().node = NodeKey('4', event);
    run.view().tab = "S" + std::to_string(round);
    run.view().Drawn();
    run.expect.messages_allowed = true;
    ++run.expect.own_checks;
    const MeetState after = ReadState(db);
    if (const std::string wrong = CheckOverall(after, event, round); !wrong.empty()) {
      run.expect.failure = "overall ranks not by time:" + wrong;
    }
    return;
  }
  run.expect.applied = false;
}

bool ReopenThroughTheProgram(StepRun& run) {
  run.world.CloseOperators();
  run.model.ops[0] = OperatorModel{};
  run.model.ops[1] = OperatorModel{};
  run.expect.reopened = true;
  SettingsFile.SetFileName(WorkFolder / "QUARLE.ini");
  test::FakeMainWindow window;
  const bool opened =
      app::FileOpen(window, run.world.file().string(), {WorkFolder.string(), "", ""});
  app::DBDisConnect();
  CompetitionDbPath.clear();
  run.world.OpenOperators();
  return opened;
}

}  // namespace ryvale::soak
