#pragma once
// What every benchmark program shares: several repetitions of each benchmark (nine by default), interleaved in random
// order unless the command line asks otherwise, and the median time of each by function name, so
// that the ratios a program prints compare medians taken over the same stretch of time (the load
// of the machine drifts). Also the empty meet file the large meet is built in, the silent host
// and window the views draw for, and the tally of ratios against a target.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/database.h"
#include "core/globals.h"
#include "core/schema.h"
#include "editing/grid_editor.h"
#include "views/main_views.h"
#include "views/round_settle.h"

namespace ryvale::bench {

// The meets of the benchmarks settle what they write, as the program's do.
inline const bool kRoundSettleInstalled = (views::InstallRoundSettle(), true);

// True when a file a benchmark program reads (one the build writes beside it) is there; else it
// says which and why, and the program ends without running, so that the benchmarks after it
// still run.
inline bool InputThere(const char* program, const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(file, ec)) return true;
  std::printf("%s: not run, its input is missing: %s\n", program, file.string().c_str());
  return false;
}

// Median real time of each benchmark, in the unit it reports in.
using Medians = std::map<std::string, double>;

class MedianRecorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string& name = run.run_name.function_name;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        medians[name] = run.GetAdjustedRealTime();
      } else if (run.run_type == Run::RT_Iteration && !medians.count(name)) {
        medians[name] = run.GetAdjustedRealTime();
      }
    }
  }
  Medians medians;
};

// Runs the registered benchmarks; nullopt when the command line holds an unknown argument.
inline std::optional<Medians> RunForMedians(int argc, char** argv, int repetitions_wanted = 9) {
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=" + std::to_string(repetitions_wanted);
  std::string aggregates = "--benchmark_report_aggregates_only=true";
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  auto asked = [&](const char* flag) {
    for (int i = 1; i < argc; ++i) {
      if (std::string(argv[i]).rfind(flag, 0) == 0) return true;
    }
    return false;
  };
  if (!asked("--benchmark_repetitions")) {
    args.push_back(repetitions.data());
    args.push_back(aggregates.data());
  }
  if (!asked("--benchmark_enable_random_interleaving")) args.push_back(interleaving.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return std::nullopt;
  MedianRecorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  benchmark::Shutdown();
  return std::move(recorder.medians);
}

// The median of one benchmark; 0 when a filter left it out.
inline double Median(const Medians& medians, const std::string& name) {
  auto it = medians.find(name);
  return it == medians.end() ? 0.0 : it->second;
}

// Ratios judged against one target (at most `most` times): the verdict counts every ratio judged.
struct RatioTarget {
  double most = 3.0;
  bool judged = false;
  bool met = true;

  // "met" or "NOT met" for one ratio.
  const char* Judge(double ratio) {
    judged = true;
    met = met && ratio <= most;
    return ratio <= most ? "met" : "NOT met";
  }
  const char* Verdict() const { return met ? "MET" : "NOT MET"; }
};

// The bytes of every text of every row `st` steps through, so that a read is not optimised away.
inline int64_t ReadTexts(Statement& st) {
  int64_t sum = 0;
  while (st.Step()) {
    for (int c = 0; c < st.ColumnCount(); ++c) sum += static_cast<int64_t>(st.Text(c).size());
  }
  return sum;
}

// A new competition `file` with the tables and template rows of the current schema, its folder
// made the work folder; for BuildLargeMeet to fill.
inline Database NewMeetFile(const std::filesystem::path& file) {
  WorkFolder = file.parent_path();
  SchemaVersion = schema::kCurrentSchemaDate;
  Database db(file, Database::Mode::kCreate);
  schema::CreateTables(db);
  schema::FillTemplateRows(db);
  return db;
}

// The track round with the most results (event and round): the one whose heat is previewed.
inline std::pair<int32_t, int32_t> FullestTrackRound(Database& db) {
  Statement st = db.Prepare(
      "SELECT [種目ID], [ラウンド] FROM [マスタ_トラック記録] WHERE [記録] IS NOT NULL"
      " GROUP BY [種目ID], [ラウンド] ORDER BY COUNT(*) DESC, [種目ID], [ラウンド] LIMIT 1");
  if (!st.Step()) return {0, 0};
  return {static_cast<int32_t>(st.Int64(0)), static_cast<int32_t>(st.Int64(1))};
}

// The grid editor's host without a screen: grid 0 active, no clipboard.
class QuietHost : public editing::GridEditorHost {
 public:
  int ActiveGrid() override { return 0; }
  std::string ClipboardText() override { return {}; }
  void SetClipboardText(const std::string&) override {}
};

// The views' window without a screen: it keeps only the round tab selected.
class QuietWindow : public views::ViewWindow {
 public:
  std::string tab;
  void MenuSetView(int) override {}
  std::string SelectedTabKey() const override { return tab; }
  void SetRoundTabs(const views::RoundTabs&, const std::string& selected) override {
    tab = selected;
  }
  void SetCurrentEventKind(int16_t) override {}
  void ShowControl(std::string_view, bool) override {}
  void SetTitleText(const std::string&) override {}
  void SetTitleBackColor(uint32_t) override {}
  void SizeControls() override {}
  void SetCommandEnabled(std::string_view, bool) override {}
};

}  // namespace ryvale::bench
