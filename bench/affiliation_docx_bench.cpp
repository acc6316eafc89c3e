// Writing the lists by affiliation (results, entries, entry confirmation) and the list of meet
// records set at the meet for a large meet as .docx files, each against reading the rows of its
// query once with one prepared statement in the same run. The entries and ranks are refreshed
// once before (the ranking benchmark measures the refresh), so a run is the list's own work:
// its reads, its text, the package and the file. Target: at most 2x the read.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>

#include "bench_support.h"
#include "core/database.h"
#include "core/globals.h"
#include "core/master_propagation.h"
#include "core/selection_helpers.h"
#include "output/affiliation_lists.h"
#include "output/meet_record_list.h"
#include "ranking/ranking_wiring.h"
#include "support/large_meet.h"
#include "support/temp_dir.h"

namespace {

using ryvale::Database;
using ryvale::Statement;

struct Meet {
  ryvale::test::TempDir dir;
  Database db;
  std::vector<int32_t> masters;
  int64_t result_rows = 0, entry_rows = 0, check_rows = 0, compared_rows = 0;

  Meet() {
    db = ryvale::bench::NewMeetFile(dir.path() / "large.qrl");
    ryvale::test::BuildLargeMeet(db);
    ryvale::InstallRankingHooks();
    Mod0190::ReNewEntryRank(db);
    masters.push_back(static_cast<int32_t>(
        db.QueryInt("SELECT MIN([ID]) FROM [マスタ_大会記録ヘッダ]").value_or(0)));
    ryvale::SelectedTeams = {""};
  }

  std::string Target(const char* name) const { return (dir.path() / name).string(); }
};

Meet& TheMeet() {
  static Meet meet;
  return meet;
}

// The rows of a query, read once with one prepared statement.
int64_t Read(Database& db, const std::string& sql) {
  Statement st = db.Prepare(sql);
  int64_t rows = 0;
  while (st.Step()) {
    for (int c = 0; c < st.ColumnCount(); ++c) benchmark::DoNotOptimize(st.Text(c));
    ++rows;
  }
  return rows;
}

void WriteList(benchmark::State& state, int kind, const char* file) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    Frm9470::Params p;
    p.pmintKbn = kind;
    p.pmstrFileName = m.Target(file);
    Frm9470::Writer w(m.db, p);
    w.SkipRefresh();
    if (!w.Timer1_Timer().written) state.SkipWithError("the list was not written");
  }
}

// The body alone (reading, the text of the list), without the package and the file.
void BodyOfList(benchmark::State& state, int kind) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    Frm9470::Params p;
    p.pmintKbn = kind;
    Frm9470::Writer w(m.db, p);
    w.SkipRefresh();
    std::string body;
    body.reserve(std::size_t{1} << 24);
    if (!w.MakeXML_document(body)) state.SkipWithError("the list was not made");
    benchmark::DoNotOptimize(body.data());
  }
}

void BM_BodyResults(benchmark::State& state) { BodyOfList(state, Frm9470::kResult); }
void BM_BodyEntries(benchmark::State& state) { BodyOfList(state, Frm9470::kEntry); }
void BM_BodyCheckList(benchmark::State& state) { BodyOfList(state, Frm9470::kCheck); }

void BM_BodyRecords(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    Frm9480::Params p;
    p.pmstrFilter = m.masters;
    Frm9480::Writer w(m.db, p);
    w.SkipRefresh();
    std::string body;
    if (!w.MakeXML_document(body)) state.SkipWithError("the list was not made");
    benchmark::DoNotOptimize(body.data());
  }
}

void BM_WriteResults(benchmark::State& state) { WriteList(state, Frm9470::kResult, "r.docx"); }
void BM_WriteEntries(benchmark::State& state) { WriteList(state, Frm9470::kEntry, "e.docx"); }
void BM_WriteCheckList(benchmark::State& state) { WriteList(state, Frm9470::kCheck, "c.docx"); }

void BM_WriteRecords(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    Frm9480::Params p;
    p.pmstrFilter = m.masters;
    p.pmstrFileName = m.Target("m.docx");
    Frm9480::Writer w(m.db, p);
    w.SkipRefresh();
    if (!w.Timer1_Timer().written) state.SkipWithError("the list was not written");
  }
}

void BM_ReadResults(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    m.result_rows =
        Read(m.db, "SELECT * FROM (" + Frm9470::Writer::GetResultSQL() +
                       ") WHERE [所属] IS NOT NULL ORDER BY [所属] COLLATE JET,"
                       " [表示順], [集計部門] COLLATE JET, [ラウンド], [失棄表示順],"
                       " [総合順位], [着順], [リレーチーム] COLLATE JET, [組], [レーン],"
                       " [ナンバー]");
  }
  state.counters["rows"] = static_cast<double>(m.result_rows);
}

void BM_ReadEntries(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    m.entry_rows = Read(m.db, "SELECT * FROM (" + Frm9470::Writer::GetEntrySQL() +
                                  ") ORDER BY [所属] COLLATE JET, [表示順], [ラウンド], [組],"
                                  " [レーン], [ナンバー]");
  }
  state.counters["rows"] = static_cast<double>(m.entry_rows);
}

void BM_ReadCheckList(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    m.check_rows = Read(m.db, "SELECT * FROM (" + Frm9470::Writer::GetCheckSQL() +
                                  ") ORDER BY [件数], [所属] COLLATE JET, [部門ID], [ナンバー],"
                                  " [学年] COLLATE JET, [競技者名] COLLATE JET, [表示順]");
  }
  state.counters["rows"] = static_cast<double>(m.check_rows);
}

// The rows the search compares with the records: every track and relay result with its slot and
// the heat's wind, every field row.
void BM_ReadCompared(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) {
    m.compared_rows =
        Read(m.db,
             "SELECT R.[記録], R.[順位集計部門], R.[失格棄権], E.[競技者名], E.[学年], E.[所属],"
             " E.[都道府県], W.[風], T.[チーム名], T.[競技者名1], T.[競技者名2], T.[競技者名3],"
             " T.[競技者名4], T.[走順1], T.[走順2], T.[走順3], T.[走順4]"
             " FROM [マスタ_トラック記録] AS R"
             " LEFT JOIN [マスタ_エントリー] AS E ON R.[種目ID] = E.[種目ID]"
             " AND R.[ラウンド] = E.[ラウンド] AND R.[組] = E.[組] AND R.[レーン] = E.[レーン]"
             " LEFT JOIN [マスタ_Rエントリー] AS T ON R.[種目ID] = T.[種目ID]"
             " AND R.[ラウンド] = T.[ラウンド] AND R.[組] = T.[組] AND R.[レーン] = T.[レーン]"
             " LEFT JOIN [マスタ_トラック風] AS W ON R.[種目ID] = W.[種目ID]"
             " AND R.[ラウンド] = W.[ラウンド] AND R.[組] = W.[組]"
             " ORDER BY R.[種目ID], R.[ラウンド], R.[組], R.[レーン]") +
        Read(m.db, "SELECT * FROM [マスタ_フィールド] ORDER BY [種目ID], [ID]");
  }
  state.counters["rows"] = static_cast<double>(m.compared_rows);
}

BENCHMARK(BM_BodyResults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodyEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodyCheckList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BodyRecords)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadResults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteResults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCheckList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCheckList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCompared)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRecords)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const std::optional<ryvale::bench::Medians> medians = ryvale::bench::RunForMedians(argc, argv, 5);
  if (!medians) return 1;
  auto median = [&](const char* name) { return ryvale::bench::Median(*medians, name); };
  const struct {
    const char* what;
    const char* write;
    const char* body;
    const char* read;
  } lines[] = {
      {"results by affiliation", "BM_WriteResults", "BM_BodyResults", "BM_ReadResults"},
      {"entries by affiliation", "BM_WriteEntries", "BM_BodyEntries", "BM_ReadEntries"},
      {"entry confirmation list", "BM_WriteCheckList", "BM_BodyCheckList", "BM_ReadCheckList"},
      {"meet records set at the meet", "BM_WriteRecords", "BM_BodyRecords", "BM_ReadCompared"},
  };
  std::printf(
      "\nLists of the large meet as .docx, against reading the list's rows once (read):\n"
      "the whole run (write: body, package, file) and the body alone (its reads and text)\n");
  ryvale::bench::RatioTarget target{2.0};
  for (const auto& line : lines) {
    const double w = median(line.write), b = median(line.body), r = median(line.read);
    if (w <= 0 || r <= 0) continue;
    std::printf(
        "  %-30s read %6.1f ms  write %6.1f ms = %5.2fx  body %6.1f ms = %5.2fx"
        "  target <= 2x: %s\n",
        line.what, r, w, w / r, b, b / r, target.Judge(w / r));
  }
  if (target.judged) {
    std::printf("Target (a list costs at most 2x reading its rows): %s\n", target.Verdict());
  }
  return 0;
}
