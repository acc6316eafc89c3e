// The read-back's cell conversions: whatever a judge typed into a mark, wind or rank cell (a
// number or any text), the conversion gives a whole number without failing; numbers with a
// fraction are metres or m/s, digits keep their value, and the best and official marks of six
// trials keep their rules.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <limits>

#include "fuzz_support.h"
#include "output/excel/field_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Frm9430::CellContent;
  FuzzedDataProvider in(data, size);
  std::vector<std::pair<int32_t, int32_t>> trials;
  for (int k = 0; k < 6 && in.remaining_bytes() > 0; ++k) {
    CellContent mark, wind;
    for (CellContent* c : {&mark, &wind}) {
      if (in.ConsumeBool()) {
        c->number = true;
        c->value = in.ConsumeFloatingPoint<double>();
        c->text = std::to_string(c->value);
      } else {
        c->text = in.ConsumeRandomLengthString(24);
      }
    }
    const int32_t m = Frm9430::MarkOf(mark), w = Frm9430::WindOf(wind);
    (void)Frm9430::WholeOf(mark);
    if (mark.number && std::isfinite(mark.value) && mark.value != std::floor(mark.value) &&
        std::fabs(mark.value) < 1e6) {
      FUZZ_CHECK(m == static_cast<int32_t>(std::nearbyint(mark.value * 100)),
                 "a mark with a fraction is not read as metres");
    }
    if (!mark.number) {
      FUZZ_CHECK(Frm9430::MarkOf(mark) == Frm9430::WindOf(mark),
                 "a typed text reads otherwise as a mark than as a wind");
    }
    bool only_digits = !mark.text.empty() && mark.text.size() < 9 && !mark.number;
    for (char ch : mark.text) only_digits &= ch >= '0' && ch <= '9';
    if (only_digits) {
      FUZZ_CHECK(m == std::stoi(mark.text), "typed digits lost their value");
    }
    trials.emplace_back(m, w);
  }
  const Frm9430::RowReading r = Frm9430::BestOfTrials(trials);
  int32_t best = 0;
  for (const auto& [m, w] : trials) best = std::max(best, m);
  FUZZ_CHECK(r.mark == best, "the best mark is not the largest trial");
  FUZZ_CHECK(r.official <= best, "the official mark beats the best");
  FUZZ_CHECK(r.official == 0 || r.official_wind < 21, "an official mark with an illegal wind");
  return 0;
}
