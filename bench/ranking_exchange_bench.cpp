// The ranking database exchange on the generated large meet (150 events of three rounds, 5 heats
// of 8 lanes, every slot filled):
// - the ranking data output of every event (the entry copies brought up to date, the rows of every
//   round, the file for the import table written whole), against reading the same result rows
//   round by round with the named queries the rows come from. Target: at most 2x.
// - the ranking record matching of one round against a generated ranking database of 100,000
//   current marks (and 1,000 past ones), against one libmdb read of its Tbl_記録. The matching
//   also refreshes every entry copy and ranks every round of the meet, as the run must before it
//   compares names. Target: at most 1.5x.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/database.h"
#include "core/named_queries.h"
#include "core/selection_helpers.h"
#include "core/table_source.h"
#include "exchange/ranking_matching.h"
#include "exchange/ranking_output.h"
#include "exchange/ranking_rows.h"
#include "ranking/ranking_wiring.h"
#include "support/jet_writer.h"
#include "support/large_meet.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;
using ryvale::Statement;
using ryvale::test::JetTable;
using ryvale::test::JetType;
using ryvale::test::JetValue;

constexpr int kCurrentMarks = 100000;
constexpr int kPastMarks = 1000;

struct Meet {
  ryvale::test::TempDir dir;
  Database db;
  std::vector<int32_t> events;  // in display order
  std::vector<int> kinds;       // per event
  fs::path output_database;
  fs::path marks_database;
  int32_t matched_event = 0;
  int64_t lines = 0;

  Meet() {
    db = ryvale::bench::NewMeetFile(dir.path() / "large.qrl");
    const std::vector<ryvale::test::MeetRound> rounds = ryvale::test::BuildLargeMeet(db);
    ryvale::InstallRankingHooks();
    Statement st = db.Prepare("SELECT [ID], [種目種類] FROM [マスタ_実施競技] ORDER BY [表示順]");
    while (st.Step()) {
      events.push_back(static_cast<int32_t>(st.Int64(0)));
      kinds.push_back(static_cast<int>(st.OptInt64(1).value_or(0)));
    }
    st = Statement();

    std::vector<std::string> columns;
    for (int c = 0; c < ryvale::exchange::kImportColumnCount; ++c) {
      columns.push_back(ryvale::exchange::ImportColumnName(c));
    }
    JetTable import{ryvale::exchange::kRankingImportTable, {{"ID", JetType::kLong}}, {}};
    for (const std::string& c : columns) import.columns.push_back({c, JetType::kText, 100});
    output_database = dir.path() / "RANK.mdb";
    ryvale::test::WriteJetFile(output_database, {import});

    // The marks: the matched round's entrants among many others, in several events and
    // categories, some hand-timed.
    matched_event = rounds.front().event_id;
    std::vector<std::string> entrants;
    Statement names = db.Prepare(
        "SELECT [競技者名] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = 0");
    names.BindAll(matched_event);
    while (names.Step()) entrants.push_back(ryvale::exchange::CorrectedName(names.Text(0), {}));
    names = Statement();
    std::mt19937 rng(20250301);
    const char* const kEvents[] = {"100m", "200m", "400m", "110mH", "走幅跳"};
    const char* const kDivisions[] = {"一般男子", "高校生男子", "中学生男子"};
    auto marks = [&](const char* table, int count) {
      JetTable t{table,
                 {{"ID", JetType::kLong},
                  {"種目", JetType::kText, 20},
                  {"部門", JetType::kText, 20},
                  {"氏名", JetType::kText, 30},
                  {"補正氏名", JetType::kText, 30},
                  {"記録", JetType::kLong},
                  {"手動計時", JetType::kBoolean}},
                 {}};
      t.rows.reserve(count);
      for (int i = 0; i < count; ++i) {
        const std::string name = i % 50 == 0 && !entrants.empty()
                                     ? entrants[(i / 50) % entrants.size()]
                                     : "選手" + std::to_string(i % 30000);
        t.rows.push_back({JetValue(int64_t{i + 1}), JetValue(std::string(kEvents[i % 5])),
                          JetValue(std::string(kDivisions[i % 3])), JetValue(name), JetValue(name),
                          JetValue(int64_t{1000 + static_cast<int>(rng() % 800)}),
                          JetValue(i % 17 == 0)});
      }
      return t;
    };
    JetTable pairs{"Tbl_文字変換",
                   {{"変換前文字", JetType::kText, 10}, {"変換後文字", JetType::kText, 10}},
                   {{JetValue(std::string("髙")), JetValue(std::string("高"))},
                    {JetValue(std::string("﨑")), JetValue(std::string("崎"))}}};
    marks_database = dir.path() / "MARKS.mdb";
    ryvale::test::WriteJetFile(marks_database, {pairs, marks("Tbl_記録", kCurrentMarks),
                                                marks("Tbl_記録_過去", kPastMarks)});
  }
};

Meet& TheMeet() {
  static Meet meet;
  return meet;
}

void BM_RankingOutput(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    ryvale::SelectedEvents = {0};
    ryvale::exchange::RankingOutput out(m.db, nullptr);
    out.meet_name = "大会";
    out.venue_name = "競技場";
    if (!out.OutputRanking(m.output_database).written) state.SkipWithError("not written");
  }
}

// The result rows of every event's rounds by the named queries the row writers read.
void BM_ReadResultRows(benchmark::State& state) {
  Meet& m = TheMeet();
  const std::string order = " ORDER BY [組], [総合順補正], [着順補正], [画面表示順]";
  const std::string individual = "SELECT * FROM (" + Mod0200::QuerySql("トラック記録抽出個人") +
                                 ") WHERE [種目ID] = ? AND [ラウンド] = ?" + order;
  const std::string relay = "SELECT * FROM (" + Mod0200::QuerySql("トラック記録抽出リレー") +
                            ") WHERE [種目ID] = ? AND [ラウンド] = ?" + order;
  for (auto _ : state) {
    int64_t bytes = 0, lines = 0;
    for (size_t i = 0; i < m.events.size(); ++i) {
      for (int r = 0; r < 3; ++r) {
        Statement st = m.db.Prepare(m.kinds[i] == 1 ? relay : individual);
        st.BindAll(m.events[i], r);
        while (st.Step()) {
          for (int c = 0; c < st.ColumnCount(); ++c) {
            bytes += static_cast<int64_t>(st.Text(c).size());
          }
          ++lines;
        }
      }
    }
    m.lines = lines;
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["rows"] = static_cast<double>(m.lines);
}

void BM_Matching(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    // Every run writes the round's marks anew.
    state.PauseTiming();
    m.db.Execute(
        "UPDATE [マスタ_エントリー] SET [参考記録] = '出場' WHERE [種目ID] = ? AND [ラウンド] = 0",
        m.matched_event);
    state.ResumeTiming();
    if (ryvale::exchange::Matching(m.db, m.marks_database, m.matched_event, 0, "100m", "") !=
        ryvale::exchange::MatchingOutcome::kDone) {
      state.SkipWithError("not done");
    }
  }
}

void BM_ReadMarkTable(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    std::unique_ptr<ryvale::TableSource> source = ryvale::OpenJetTableSource(m.marks_database);
    int64_t rows = 0, bytes = 0;
    source->ReadRows("Tbl_記録", [&](const std::vector<ryvale::TableValue>& row) {
      ++rows;
      for (const ryvale::TableValue& v : row) {
        if (const auto* s = std::get_if<std::string>(&v)) bytes += static_cast<int64_t>(s->size());
      }
      return true;
    });
    if (rows != kCurrentMarks) state.SkipWithError("rows missing");
    benchmark::DoNotOptimize(bytes);
  }
}

BENCHMARK(BM_RankingOutput)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadResultRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Matching)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMarkTable)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::optional<ryvale::bench::Medians> medians = ryvale::bench::RunForMedians(argc, argv, 7);
  if (!medians) return 1;
  const double output = ryvale::bench::Median(*medians, "BM_RankingOutput");
  const double read = ryvale::bench::Median(*medians, "BM_ReadResultRows");
  const double matching = ryvale::bench::Median(*medians, "BM_Matching");
  const double marks = ryvale::bench::Median(*medians, "BM_ReadMarkTable");
  if (output > 0 && read > 0) {
    ryvale::bench::RatioTarget target{2.0};
    std::printf(
        "\nRanking data output of the large meet: %.1f ms; reading the same result rows with the"
        " named queries: %.1f ms\nRatio %.2fx, target (at most 2x): %s\n",
        output, read, output / read, target.Judge(output / read));
  }
  if (matching > 0 && marks > 0) {
    ryvale::bench::RatioTarget target{1.5};
    std::printf(
        "\nRanking record matching of one round against %d marks: %.1f ms; one read of Tbl_記録:"
        " %.1f ms\nRatio %.2fx, target (at most 1.5x): %s\n",
        kCurrentMarks, matching, marks, matching / marks, target.Judge(matching / marks));
  }
  return 0;
}
