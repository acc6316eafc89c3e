#pragma once
// Frm3100, the relay order sheets ("リレーオーダー用紙出力"), without its window: one order form
// per relay team of the chosen events and rounds, four forms to a printed page of 33 rows.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/database.h"
#include "core/progress.h"

namespace Frm3100 {

struct Options {
  bool first_round = true;  // chkFirstRound "最初のラウンドのみ出力"
  std::array<std::string, 4> remarks{"走順を記入してください。",
                                     "この用紙は競技開始1時間前に招集所に提出してください。", "",
                                     "監督署名"};
};

inline constexpr int kPageRows = 33;

// The font colour index of an event's forms from "部門 種目": 10 for 男女, 1 for 男, 3 for 女,
// else 10.
int ColourIndex(const std::string& title);

// The rounds the writer prints of an event: the first round with heats and lanes when
// first_round is set (round 2 when it has none), else 0, 1 and 2.
// The number of forms the writer lays out: named slots of those rounds.
int32_t CountTeams(ryvale::Database& db, int32_t event_id, bool first_round);

// Where form `index` (counted from 0 over the whole run) stands: the row above its first line
// (33 × page + 0 or 17) and its columns of bib, name, grade and heat and lane.
struct FormPlace {
  int base = 0;
  int bib = 0, name = 0, grade = 0, heat = 0;
};
FormPlace FormAt(int index);

// Writes and saves the workbook; event_id 0 means every relay event. True when it was saved.
bool OutputField(ryvale::Database& db, ryvale::ProgressPanel& progress,
                 const std::filesystem::path& file, int32_t event_id, const Options& options);

}  // namespace Frm3100
