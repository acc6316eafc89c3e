#include "ranking/heat_places.h"

#include <algorithm>
#include <tuple>

#include "core/error_handling.h"

namespace ryvale::ranking {
namespace {

std::string TrimSpaces(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

struct Placed {
  size_t row;
  std::string group;
  std::optional<int64_t> heat;
  int64_t place;
  int64_t id;
};

}  // namespace

void ComputeHeatPlaces(std::vector<TrackResultRow>& rows, const std::string& excluded_group) {
  const std::string excluded = TrimSpaces(excluded_group);
  std::vector<Placed> items;
  for (size_t i = 0; i < rows.size(); ++i) {
    TrackResultRow& r = rows[i];
    std::string group = GroupKey(r.rank_group);
    if (!r.place || !r.time || r.has_status ||
        (!excluded.empty() && SameGroupText(group, excluded))) {
      r.heat_place.reset();
      continue;
    }
    items.push_back({i, std::move(group), r.heat, *r.place, r.id});
  }
  std::sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) {
    return std::tie(a.group, a.heat, a.place, a.id) < std::tie(b.group, b.heat, b.place, b.id);
  });
  int64_t counter = 0;
  int64_t rank = 0;
  for (size_t j = 0; j < items.size(); ++j) {
    const Placed& it = items[j];
    bool new_heat = j == 0 || it.group != items[j - 1].group || it.heat != items[j - 1].heat;
    if (new_heat) counter = 0;
    ++counter;
    // A place typed twice in one heat is a tie: 1, 2, 2, 4.
    if (new_heat || it.place != items[j - 1].place) rank = counter;
    rows[it.row].heat_place = rank;
  }
}

void RankBanhenRows(std::vector<TrackResultRow>& rows, const std::string& excluded_group) {
  TracedVoid("Mod0110.RankBanhen", [&] { ComputeHeatPlaces(rows, excluded_group); });
}

}  // namespace ryvale::ranking

namespace Mod0110 {

void RankBanhen(ryvale::Database& db, int32_t eventId, int32_t round,
                const std::string& excludedGroup) {
  ryvale::TracedVoid("Mod0110.RankBanhen", [&] {
    ryvale::Transaction tx(db);
    ryvale::ranking::StatementCache sql(db);
    const auto stored = ryvale::ranking::LoadTrackRound(sql, eventId, round, false);
    auto rows = stored;
    ryvale::ranking::ComputeHeatPlaces(rows, excludedGroup);
    ryvale::ranking::WriteChanges(sql, stored, rows);
    tx.Commit();
  });
}

}  // namespace Mod0110
