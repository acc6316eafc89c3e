// The workbook reader's refusals of crafted packages (a row of 300,000 '<', parts nested 50,000
// deep, more elements or cells than any workbook holds, a million rows) against reading the
// longest sheet it takes (65,536 rows of inline strings). Each refusal comes before a tree is
// built or a part is read twice, so it must stay within 1x of that reading; the tests only check
// that these packages are refused, with what.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "office/xlsx/workbook.h"
#include "support/xlsx_package.h"

namespace {

using ryvale::test::Package;
using ryvale::xlsx::Workbook;

std::string Rows(int n) {
  std::string s;
  for (int r = 1; r <= n; ++r) {
    const std::string at = std::to_string(r);
    s += "<row r=\"" + at + "\"><c r=\"A" + at + "\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
  }
  return s;
}

std::string Nested(int depth) {
  std::string s;
  for (int k = 0; k < depth; ++k) s += "<x>";
  for (int k = 0; k < depth; ++k) s += "</x>";
  return s;
}

std::string Repeated(const std::string& piece, size_t n) {
  std::string s;
  s.reserve(piece.size() * n);
  for (size_t k = 0; k < n; ++k) s += piece;
  return s;
}

struct Inputs {
  std::string longest = Package(Rows(ryvale::xlsx::kMaxSheetRows));
  std::vector<std::pair<std::string, std::string>> crafted{
      {"BM_ManyOpenBrackets", Package("<row r=\"1\">" + std::string(300000, '<') + "</row>")},
      {"BM_NestedSheet", Package("<row r=\"1\">" + Nested(50000) + "</row>")},
      {"BM_NestedWorkbook", Package("", Nested(50000))},
      {"BM_TooManyElements",
       Package("<row r=\"1\">" + Repeated("<x/>", ryvale::xlsx::kMaxElements) + "</row>")},
      {"BM_TooManyCells", Package(Repeated("<row>" + Repeated("<c/>", 1100) + "</row>", 1000))},
      {"BM_MillionRows", Package(Rows(1000000))},
  };
};

Inputs& TheInputs() {
  static Inputs inputs;
  return inputs;
}

void BM_LongestSheetRead(benchmark::State& state) {
  const std::string& bytes = TheInputs().longest;
  for (auto _ : state) benchmark::DoNotOptimize(Workbook::FromBytes(bytes).sheet(0).LastRow());
}

void Refused(benchmark::State& state, const std::string& bytes) {
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(Workbook::FromBytes(bytes).sheet(0).LastRow());
      state.SkipWithError("read, not refused");
      break;
    } catch (const ryvale::xlsx::XlsxError&) {
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("BM_LongestSheetRead", BM_LongestSheetRead)
      ->Unit(benchmark::kMillisecond);
  for (const auto& [name, bytes] : TheInputs().crafted) {
    benchmark::RegisterBenchmark(name.c_str(), [&bytes = bytes](benchmark::State& state) {
      Refused(state, bytes);
    })->Unit(benchmark::kMillisecond);
  }
  const std::optional<ryvale::bench::Medians> medians = ryvale::bench::RunForMedians(argc, argv, 5);
  if (!medians) return 1;
  const double read = ryvale::bench::Median(*medians, "BM_LongestSheetRead");
  ryvale::bench::RatioTarget target{1.0};
  for (const auto& [name, bytes] : TheInputs().crafted) {
    const double refused = ryvale::bench::Median(*medians, name);
    if (refused <= 0 || read <= 0) continue;
    const double ratio = refused / read;
    std::printf(
        "workbook reader: %s (%zu bytes) refused in %.2fx reading the longest sheet "
        "(target: at most 1x) %s\n",
        name.c_str() + 3, bytes.size(), ratio, target.Judge(ratio));
  }
  return 0;
}
