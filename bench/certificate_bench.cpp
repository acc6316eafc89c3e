// Certificates of the largest round of a large meet: filling the certificate table (no ranking:
// the round is ranked already) and merging its rows into the sample template as a package, against
// zipping the merged parts with libzip in the same run. The filler and the merge must stay within
// 2x of packing what they produce.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "core/database.h"
#include "core/file_utils.h"
#include "core/globals.h"
#include "office/certificate_template.h"
#include "office/certificates.h"
#include "office/docx_package.h"
#include "support/large_meet.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;

// The sample template packed beside the benchmark programs.
fs::path SampleTemplate() {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path() / "Kirokusho.docx";
}

struct Meet {
  ryvale::test::TempDir dir;
  Database db;
  int32_t event = 0;
  int32_t round = 0;
  int64_t rows = 0;
  std::optional<ryvale::office::CertificateTemplate> tpl;
  std::vector<Mod6001::ZipEntry> parts;  // the merged package of one run

  Meet() {
    db = ryvale::bench::NewMeetFile(dir.path() / "large.qrl");
    ryvale::test::BuildLargeMeet(db);
    ryvale::Statement st = db.Prepare(
        "SELECT [種目ID], [ラウンド], COUNT(*) FROM [マスタ_トラック記録] WHERE [記録] IS NOT NULL"
        " GROUP BY [種目ID], [ラウンド] ORDER BY COUNT(*) DESC, [種目ID], [ラウンド] LIMIT 1");
    if (st.Step()) {
      event = static_cast<int32_t>(st.Int64(0));
      round = static_cast<int32_t>(st.Int64(1));
      rows = st.Int64(2);
    }
    std::string why;
    tpl = ryvale::office::CertificateTemplate::Load(SampleTemplate(), &why);
    if (!tpl) std::fprintf(stderr, "%s\n", why.c_str());
    parts = Certificates(false);
  }

  // Filler and merge of the round, one copy each; with write the package is zipped too.
  std::vector<Mod6001::ZipEntry> Certificates(bool write) {
    const fs::path scratch = Mod0000::NewTempFileName("db");
    Mod6090::TableClear(scratch);
    Mod6090::OutputKirokusho(nullptr, db, scratch, event, round, "", 0, 1, false);
    std::vector<Mod6001::ZipEntry> merged = tpl->MergePackage(Mod6090::ReadRows(scratch));
    if (write) Mod6001::ZipEntries(dir.path() / "certificates.docx", merged);
    std::error_code ec;
    fs::remove(scratch, ec);
    return merged;
  }
};

Meet& TheMeet() {
  static Meet meet;
  return meet;
}

void BM_CertificatesOfTheLargestRound(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) m.Certificates(true);
  state.counters["certificates"] = static_cast<double>(m.rows);
}

// The filler and the merge alone, without packing.
void BM_FillAndMergeOnly(benchmark::State& state) {
  Meet& m = TheMeet();
  for (auto _ : state) benchmark::DoNotOptimize(m.Certificates(false).size());
}

void BM_ZipMergedParts(benchmark::State& state) {
  Meet& m = TheMeet();
  const fs::path zip = m.dir.path() / "parts.zip";
  for (auto _ : state) Mod6001::ZipEntries(zip, m.parts);
  state.counters["body_bytes"] =
      static_cast<double>(m.parts.empty() ? 0 : m.parts[3].second.size());
}

BENCHMARK(BM_CertificatesOfTheLargestRound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillAndMergeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZipMergedParts)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!ryvale::bench::InputThere("certificate_bench", SampleTemplate())) return 0;
  if (!TheMeet().tpl || TheMeet().rows == 0) {
    std::fprintf(stderr, "no template or no round with results\n");
    return 1;
  }
  const std::optional<ryvale::bench::Medians> medians = ryvale::bench::RunForMedians(argc, argv, 5);
  if (!medians) return 1;
  const double certificates = ryvale::bench::Median(*medians, "BM_CertificatesOfTheLargestRound");
  const double fillMerge = ryvale::bench::Median(*medians, "BM_FillAndMergeOnly");
  const double zip = ryvale::bench::Median(*medians, "BM_ZipMergedParts");
  if (fillMerge > 0 && zip > 0) {
    ryvale::bench::RatioTarget target{2.0};
    const double ratio = fillMerge / zip;
    std::printf(
        "certificates of the largest round (%lld): filler and merge %.2fx zipping the merged parts"
        " (target: at most 2x, %s); with the packing %.2fx\n",
        static_cast<long long>(TheMeet().rows), ratio, target.Judge(ratio), certificates / zip);
  }
  return 0;
}
