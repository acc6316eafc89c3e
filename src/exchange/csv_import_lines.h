#pragma once
// What the entry and result halves of the CSV data import share: the staged columns, the counts a
// group of lines asks for and the lines that name one athlete twice.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/competitor_matching.h"
#include "exchange/csv_import.h"
#include "exchange/import_staging.h"

namespace ryvale::exchange::csv_lines {

using OptText = std::optional<std::string>;
using OptInt = std::optional<int64_t>;

inline std::string Str(const OptText& v) { return v.value_or(""); }

inline int16_t Count16(int64_t n) { return static_cast<int16_t>(std::clamp<int64_t>(n, 0, 899)); }

// The competitor a line names (entry and result lines alike).
template <class Line>
CompetitorData LineCompetitor(const Line& l, const OptInt& bib) {
  return {bib,
          Str(l.name),
          Str(l.reading),
          Str(l.grade),
          Str(l.affiliation),
          Str(l.affiliation_reading),
          Str(l.prefecture)};
}

// Staged columns by position (StagingColumns order).
namespace entry_col {
constexpr int kDivision = 0, kEvent = 2, kHeat = 3, kLane = 4, kBib = 6, kName = 7, kReading = 8,
              kGrade = 9, kAffiliation = 10, kAffiliationReading = 11, kPrefecture = 12,
              kGroup = 13;
}
namespace result_col {
constexpr int kDivision = 0, kEvent = 1, kRound = 2, kHeat = 3, kPlace = 4, kLane = 5, kBib = 6,
              kName = 7, kReading = 8, kGrade = 9, kAffiliation = 10, kAffiliationReading = 11,
              kPrefecture = 12, kRecord = 13, kWind = 14, kOfficial = 15, kOfficialWind = 16,
              kRemark = 17;
}

inline OptText Opt(std::string_view v) { return v.empty() ? OptText() : OptText(std::string(v)); }

// Whether a results line names its athlete: by his name, or by his bib alone (an entrant of an
// event without a competitor master may have nothing else); a line of neither is an empty lane.
inline bool NamesAthlete(std::string_view bib, std::string_view name) {
  return !name.empty() || !bib.empty();
}

bool BibRefused(std::string_view bib);

// The highest heat an event holds, and the highest lane or trial order of its class.
constexpr int64_t kMostHeats = 99;
inline int64_t MostLanes(const EventClass& cls) {
  return cls.category == EventClass::kRelay || cls.category == EventClass::kTrack ? 99 : 899;
}

// Per group of staged rows: the heats and lanes they ask for (クエリ_種目設定, クエリ_2種目設定).
struct GroupSize {
  int64_t first_id = 0;
  std::optional<int64_t> max_heat, max_lane;
  int64_t count = 0;
  WrittenTiming timing;  // of the group's times
  // A line that reaches a lane of the round: the round is one the file fills.
  bool fills = false;
  void Take(int64_t id, const OptInt& heat, const OptInt& lane) {
    if (count++ == 0) first_id = id;
    fills = fills || (heat && lane);
    if (heat && (!max_heat || *heat > *max_heat)) max_heat = heat;
    if (lane && (!max_lane || *lane > *max_lane)) max_lane = lane;
  }
  int64_t Heats() const { return max_heat.value_or(0); }
  int64_t Lanes() const { return max_lane ? *max_lane : count; }
};

// The columns of a staged line that name its athlete and his slot; `round` -1 where the file
// has none (an entry file).
struct AthleteColumns {
  int division, event, round, heat, lane, bib, name;
};

// The lines, of those no check refused, that name an athlete another line of their round or
// field event names, with their row errors (AthleteLines): a line names him by bib or name (a
// track results line without a name is a result of nobody; a relay's lines name the runners of
// one team). The field rows the file does not name stay as they are: of two lines, the one
// naming him in the trial order he holds is kept.
std::map<int64_t, std::string> NamedTwice(Database& db, const StagedRows& rows,
                                          const std::vector<const char*>& refusals,
                                          const AthleteColumns& col,
                                          const std::function<int(size_t row)>& kind_of);

}  // namespace ryvale::exchange::csv_lines
