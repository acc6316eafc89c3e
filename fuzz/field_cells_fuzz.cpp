// The read-back's cell conversions: whatever a judge typed into a mark, wind or rank cell (a
// number or any text), the conversion gives a whole number or says it is none without failing;
// marks are metres and winds m/s whether typed as numbers or as text, what the template's display
// formats show of a number reads as the number does, the one form the federation file writes a
// trial in reads as the trial did, the best and official marks of six trials keep their rules, and
// a row's status is the best cell's, or one for a row of trials without a mark; a high jump's
// verdict clears by its O, and a best that reads a height shows one.

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <limits>

#include "core/result_values.h"
#include "exchange/federation_columns.h"
#include "fuzz_support.h"
#include "office/xlsx/number_format.h"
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
    const std::optional<int32_t> m = Frm9430::MarkOf(mark), w = Frm9430::WindOf(wind);
    (void)Frm9430::WholeOf(mark);
    if (mark.number && std::isfinite(mark.value) && std::fabs(mark.value) < 1e6) {
      const double cm = mark.value * 100;
      if (mark.value < 0) {
        FUZZ_CHECK(!m, "a negative mark was read");
      } else if (std::fabs(cm - std::nearbyint(cm)) < 1e-9) {
        FUZZ_CHECK(m == static_cast<int32_t>(std::nearbyint(cm)), "a mark is not read as metres");
        // The template shows it as it reads.
        const CellContent shown{false, 0, ryvale::xlsx::FormatNumber(mark.value, "0.00")};
        FUZZ_CHECK(Frm9430::MarkOf(shown) == m, "a mark shows otherwise than it reads");
      }
    }
    if (wind.number && std::isfinite(wind.value) && std::fabs(wind.value) < 1e6) {
      const double tenths = wind.value * 10;
      if (std::fabs(tenths - std::nearbyint(tenths)) < 1e-9) {
        FUZZ_CHECK(w == static_cast<int32_t>(std::nearbyint(tenths)), "a wind is not read as m/s");
        const CellContent shown{false, 0, ryvale::xlsx::FormatNumber(wind.value, "+0.0;-0.0;0.0")};
        FUZZ_CHECK(Frm9430::WindOf(shown) == w, "a wind shows otherwise than it reads");
      }
    }
    // A short unsigned text that reads both ways is one number: metres as a mark, m/s as a wind.
    if (!mark.number && mark.text.size() < 8 &&
        mark.text.find_first_of("+-") == std::string::npos) {
      const std::optional<int32_t> as_mark = Frm9430::MarkOf(mark), as_wind = Frm9430::WindOf(mark);
      if (as_mark && as_wind) {
        FUZZ_CHECK(*as_mark == *as_wind * 10,
                   "a typed text reads otherwise as a mark than as a wind");
      }
    }
    bool only_digits = !mark.text.empty() && mark.text.size() < 7 && !mark.number;
    for (char ch : mark.text) only_digits &= ch >= '0' && ch <= '9';
    if (only_digits) {
      FUZZ_CHECK(m == std::stoi(mark.text) * 100, "typed digits are not whole metres");
    }
    // The federation file writes a trial's mark and wind in one form, whatever was typed (a row
    // it takes holds marks of an event and winds of a gauge only).
    if (m && *m > 0 && *m <= Frm9430::PlausibleMarkLimit("")) {
      const CellContent written{false, 0, Frm9430::MetresText(*m)};
      FUZZ_CHECK(Frm9430::MarkOf(written) == m, "a trial is written otherwise than it reads");
    }
    if (w && Frm9430::HoldsDigits(wind) && *w <= Frm9430::kPlausibleWind &&
        *w >= -Frm9430::kPlausibleWind) {
      const CellContent written{false, 0, ryvale::exchange::WindText(*w)};
      FUZZ_CHECK(Frm9430::WindOf(written) == w, "a wind is written otherwise than it reads");
    }
    trials.emplace_back(m.value_or(0), w.value_or(0));
  }
  const Frm9430::RowReading r = Frm9430::BestOfTrials(trials);
  int32_t best = 0;
  for (const auto& [m, w] : trials) best = std::max(best, m);
  FUZZ_CHECK(r.mark == best, "the best mark is not the largest trial");
  FUZZ_CHECK(r.official <= best, "the official mark beats the best");
  FUZZ_CHECK(r.official == 0 || r.official_wind < 21, "an official mark with an illegal wind");
  // A row's status: the best cell's when it shows one; a row of trials without a mark is never
  // without one; a row with a mark has none the best cell does not show.
  const std::string shown = in.ConsumeRandomLengthString(16);
  const std::string held = in.ConsumeRandomLengthString(8);
  const bool written = in.ConsumeBool();
  const std::string status = Frm9430::HorizontalRowStatus(shown, written, r.mark, held);
  const std::string named = Mod0000::ParseStatus(shown);
  if (!named.empty()) FUZZ_CHECK(status == named, "the best cell's status is not the row's");
  if (named.empty() && r.mark > 0) FUZZ_CHECK(status.empty(), "a row with a mark has a status");
  if (written && r.mark <= 0) FUZZ_CHECK(!status.empty(), "a row of fouls has no status");
  // A vertical jump's verdict clears the height exactly when an O is among its failures and
  // passes; a best cell that reads a height never shows none.
  std::string failures = in.ConsumeRandomLengthString(8);
  for (char& ch : failures) ch = "Xx- "[static_cast<unsigned char>(ch) % 4];
  FUZZ_CHECK(!Frm9430::VerdictClears(failures), "failures clear the height");
  FUZZ_CHECK(Frm9430::VerdictClears(failures + "O"), "an O does not clear the height");
  (void)Frm9430::VerdictClears(in.ConsumeRandomLengthString(16));
  CellContent best_cell;
  best_cell.number = in.ConsumeBool();
  if (best_cell.number) {
    best_cell.value = in.ConsumeFloatingPoint<double>();
  } else {
    best_cell.text = in.ConsumeRandomLengthString(16);
  }
  if (Frm9430::MarkOf(best_cell).value_or(0) > 0) {
    FUZZ_CHECK(!Frm9430::ShowsNoHeight(best_cell), "a best height shows none");
  }
  return 0;
}
