#include "ranking/qualification.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>

#include "core/cp932.h"
#include "core/error.h"
#include "core/error_handling.h"
#include "core/result_values.h"
#include "core/round_counts.h"

namespace ryvale::ranking {
namespace {

namespace Code = Mod0110::NextRoundCode;

// The number the error log shows for this fault elsewhere in the program.
constexpr int32_t kNoCurrentRecord = 3021;

struct EventSettings {
  std::optional<int64_t> by_place[2];  // [通過着0], [通過着1]
  std::optional<int64_t> by_time[2];   // [通過プラス0], [通過プラス1]
  int64_t heats[3] = {0, 0, 0};
  int64_t lanes[3] = {0, 0, 0};
  std::string round1_name;
  std::string target_group;  // [番編対象部門]; "" = the entrants without group
};

constexpr const char* kEventSettings =
    "SELECT [通過着0], [通過着1], [通過プラス0], [通過プラス1],"
    "       [組数0], [組数1], [組数2], [レーン数0], [レーン数1], [レーン数2],"
    "       [ラウンド呼称1], [番編対象部門]"
    "  FROM [マスタ_実施競技] WHERE [ID] = ?";

EventSettings ReadEvent(StatementCache& sql, int32_t event_id) {
  Statement& st = sql.Get(kEventSettings);
  st.BindAll(event_id);
  if (!st.Step()) {
    throw Error(kNoCurrentRecord, "種目が見つかりません (ID " + std::to_string(event_id) + ")");
  }
  EventSettings ev;
  for (int r = 0; r < 2; ++r) {
    ev.by_place[r] = st.OptInt64(r);
    ev.by_time[r] = st.OptInt64(2 + r);
  }
  // A round that is not held may have no heat or lane count at all.
  for (int r = 0; r < 3; ++r) {
    ev.heats[r] = ryvale::rounds::HeatCount(st.OptInt64(4 + r));
    ev.lanes[r] = ryvale::rounds::LaneCount(st.OptInt64(7 + r), r);
  }
  ev.round1_name = st.Text(10);
  ev.target_group = st.Text(11);
  st.Reset();  // ends the read of a statement kept for the next round
  return ev;
}

// An unset qualification count is none: events made before the default of 0 carry Null there.
int64_t CountOf(const std::optional<int64_t>& v) { return v.value_or(0); }

bool HasCodeIn(const TrackResultRow& r, int64_t lo, int64_t hi) {
  return r.next_round && *r.next_round >= lo && *r.next_round < hi;
}

// The code all qualifiers by place of a band share, and the places of a heat that qualify.
struct PlaceBand {
  int64_t code;
  int64_t places;
};

// The rows of a place band at the cut, every row of the band holding its code. First those of a
// heat where more runners share the qualifying places than it has (a dead heat for its last one):
// they are tied at the cut while the others of their heat are sure, as long as the band fits
// the capacity with each such heat counted at its places. Otherwise, or without such a heat, the
// worst heat place of the band, a dead heat's rows with the others of that place.
template <typename Candidate>
std::vector<size_t> AtThePlaceCut(const std::vector<TrackResultRow>& rows, const PlaceBand& band,
                                  int64_t capacity, Candidate candidate) {
  struct Heat {
    int64_t placed = 0;  // candidates placed within the band's places
    int64_t last = 0;    // the last of those places
  };
  std::map<int64_t, Heat> heats;
  for (const TrackResultRow& r : rows) {
    if (!candidate(r) || *r.heat_place > band.places) continue;
    Heat& h = heats[r.heat.value_or(-1)];
    ++h.placed;
    h.last = std::max(h.last, *r.heat_place);
  }
  std::vector<size_t> cut;
  int64_t worst = 0, in_band = 0;
  std::map<int64_t, int64_t> over;  // by heat: runners beyond its places, at the cut
  for (size_t i = 0; i < rows.size(); ++i) {
    const TrackResultRow& r = rows[i];
    if (r.next_round != band.code) continue;
    ++in_band;
    const int64_t place = r.heat_place.value_or(0);
    worst = std::max(worst, place);
    const auto h = heats.find(r.heat.value_or(-1));
    if (h != heats.end() && h->second.placed > band.places && place == h->second.last) {
      cut.push_back(i);
      over[h->first] = h->second.placed - band.places;
    }
  }
  int64_t beyond = 0;
  for (const auto& [heat, n] : over) beyond += n;
  if (!cut.empty() && in_band - beyond <= capacity) return cut;
  cut.clear();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].next_round == band.code && rows[i].heat_place.value_or(0) == worst) {
      cut.push_back(i);
    }
  }
  return cut;
}

// Removes the codes of [lo, hi) from the largest while they outnumber the capacity: the rows at
// the cut are out when the others fill it, a draw (draw_code) when they leave room. A time code
// is cut whole (equal ranks share it); the place band, which every qualifier by place shares, only
// by its rows at the cut, so that a tie at the last place of one heat never takes the heat
// winners into the draw.
template <typename Candidate>
void CutAtCapacity(std::vector<TrackResultRow>& rows, int64_t capacity, int64_t lo, int64_t hi,
                   int64_t draw_code, const PlaceBand& band, Candidate candidate) {
  for (;;) {
    int64_t n = 0;
    int64_t last = lo;
    for (const TrackResultRow& r : rows) {
      if (!HasCodeIn(r, lo, hi)) continue;
      ++n;
      last = std::max(last, *r.next_round);
    }
    if (n == 0 || capacity >= n) break;
    std::vector<size_t> cut;
    if (last == band.code) {
      cut = AtThePlaceCut(rows, band, capacity, candidate);
    } else {
      for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].next_round == last) cut.push_back(i);
      }
    }
    const auto k = static_cast<int64_t>(cut.size());
    const int64_t to = n - k >= capacity ? Code::Out : draw_code;
    for (size_t i : cut) rows[i].next_round = to;
  }
}

// The rows of `pick`, in overall-rank order.
template <typename Pick>
std::vector<size_t> ByRank(const std::vector<TrackResultRow>& rows, Pick pick) {
  std::vector<size_t> idx;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (pick(rows[i])) idx.push_back(i);
  }
  std::sort(idx.begin(), idx.end(), [&](size_t a, size_t b) {
    return std::tie(*rows[a].rank, rows[a].id) < std::tie(*rows[b].rank, rows[b].id);
  });
  return idx;
}

void Compute(StatementCache& sql, int32_t event_id, int32_t round,
             std::vector<TrackResultRow>& rows) {
  if (round < 0 || round > 1) return;  // the final has no next round

  for (TrackResultRow& r : rows) {
    if (!r.heat_place) r.next_round = Code::Out;
  }

  const EventSettings ev = ReadEvent(sql, event_id);
  const int64_t P = CountOf(ev.by_place[round]);
  const int64_t T = CountOf(ev.by_time[round]);
  const bool b_final = Mod0000::IsBFinal(ev.round1_name);

  int64_t C = 0, CB = 0, PB = 0, TB = 0, NA = 0, NAB = 0;
  if (b_final) {
    if (round == 1) return;  // the B final itself feeds nothing
    C = ev.heats[2] * ev.lanes[2];
    CB = ev.heats[1] * ev.lanes[1];
    PB = CountOf(ev.by_place[1]);
    if (PB == 0) PB = P;
    TB = CountOf(ev.by_time[1]);
    NA = ev.heats[0] * P + T;
    NAB = ev.heats[0] * PB + T + TB;
  } else {
    C = round == 0 ? ev.heats[1] * ev.lanes[1] : ev.heats[2] * ev.lanes[2];
    if (C == 0) {
      if (round == 1) return;
      C = ev.heats[2] * ev.lanes[2];  // round 0 feeds the final directly
    }
  }

  auto candidate = [&](const TrackResultRow& r) {
    return r.heat_place && r.rank && SameGroupText(GroupKey(r.rank_group), ev.target_group);
  };
  // Rows that cannot qualify lose any code of an earlier computation: it would take a lane.
  for (TrackResultRow& r : rows) {
    if (r.heat_place && !candidate(r)) r.next_round = Code::Out;
  }

  for (TrackResultRow& r : rows) {
    if (candidate(r) && *r.heat_place <= P) r.next_round = Code::ByPlace;
  }

  {
    int64_t previous_rank = 0, code = Code::FirstByTime, position = 0;
    for (size_t i :
         ByRank(rows, [&](const TrackResultRow& r) { return candidate(r) && *r.heat_place > P; })) {
      ++position;
      // Equal overall ranks share the position of the first of them.
      if (*rows[i].rank != previous_rank) code = position;
      if (code > T) code = Code::Out;
      rows[i].next_round = code;
      previous_rank = *rows[i].rank;
    }
  }

  CutAtCapacity(rows, C, 0, Code::DrawAtCut, Code::DrawAtCut, {Code::ByPlace, P}, candidate);
  if (!b_final) return;

  for (TrackResultRow& r : rows) {
    if (candidate(r) && *r.heat_place <= PB && r.next_round == Code::Out) {
      r.next_round = Code::BByPlace;
    }
  }

  // Lanes the B place band left free go to the B time band.
  const int64_t TBfree = NAB - std::count_if(rows.begin(), rows.end(), [](const TrackResultRow& r) {
                           return r.next_round && *r.next_round <= Code::BByPlace;
                         });
  {
    int64_t previous_rank = 0, code = Code::BFirstByTime, position = Code::BByPlace;
    for (size_t i : ByRank(rows, [&](const TrackResultRow& r) {
           return candidate(r) && *r.heat_place > PB && r.next_round == Code::Out;
         })) {
      ++position;
      if (*rows[i].rank != previous_rank) code = position;
      if (code > Code::BByPlace + TBfree) break;
      rows[i].next_round = code;
      previous_rank = *rows[i].rank;
    }
  }

  // Athletes who lose the draw for the final take B-final lanes.
  const int64_t into_final = std::count_if(rows.begin(), rows.end(), [](const TrackResultRow& r) {
    return r.next_round && *r.next_round <= Code::DrawAtCut;
  });
  if (into_final > NA) CB -= into_final - NA;

  CutAtCapacity(rows, CB, Code::BByPlace, Code::BDrawAtCut, Code::BDrawAtCut, {Code::BByPlace, PB},
                candidate);
}

// Changes `rows` only when the computation runs to its end.
void Apply(StatementCache& sql, int32_t event_id, int32_t round,
           std::vector<TrackResultRow>& rows) {
  auto coded = rows;
  Compute(sql, event_id, round, coded);
  rows = std::move(coded);
}

// The lanes the round's qualifiers go into (the final and the B final in B-final mode); 0 when
// the round feeds no later round or its counts qualify nobody.
int64_t QualifyingCapacity(const EventSettings& ev, int32_t round) {
  if (round < 0 || round > 1) return 0;
  const int64_t P = CountOf(ev.by_place[round]);
  const int64_t T = CountOf(ev.by_time[round]);
  if (Mod0000::IsBFinal(ev.round1_name)) {
    if (round == 1) return 0;
    const int64_t places = P + T + CountOf(ev.by_place[1]) + CountOf(ev.by_time[1]);
    return places > 0 ? ev.heats[2] * ev.lanes[2] + ev.heats[1] * ev.lanes[1] : 0;
  }
  int64_t C = round == 0 ? ev.heats[1] * ev.lanes[1] : ev.heats[2] * ev.lanes[2];
  if (C == 0 && round == 0) C = ev.heats[2] * ev.lanes[2];
  return P + T > 0 ? C : 0;
}

}  // namespace

std::optional<std::string> TargetGroupNotice(Database& db, int32_t event_id, int32_t round) {
  if (!db.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技] WHERE [ID] = ?", event_id).value_or(0)) {
    return std::nullopt;
  }
  StatementCache sql(db);
  const EventSettings ev = ReadEvent(sql, event_id);
  if (QualifyingCapacity(ev, round) <= 0) return std::nullopt;
  std::vector<std::string> groups;  // those of the ranked rows
  for (const TrackResultRow& r : LoadTrackRound(sql, event_id, round, false)) {
    if (!r.heat_place || !r.rank) continue;
    const std::string group = GroupKey(r.rank_group);
    if (SameGroupText(group, ev.target_group)) return std::nullopt;
    if (std::none_of(groups.begin(), groups.end(),
                     [&](const std::string& g) { return SameGroupText(g, group); })) {
      groups.push_back(group);
    }
  }
  if (groups.empty()) return std::nullopt;
  std::sort(groups.begin(), groups.end(),
            [](const std::string& a, const std::string& b) { return cp932::CompareJet(a, b) < 0; });
  std::string list;
  for (size_t i = 0; i < groups.size() && i < 5; ++i) {
    list += (i ? "、" : "") + (groups[i].empty() ? std::string("なし") : groups[i]);
  }
  if (groups.size() > 5) list += " ほか";
  std::string text = "次のラウンドに進む競技者がいません。\n";
  if (ev.target_group.empty()) {
    text +=
        "種目設定の「番組編成対象部門」が空欄のため、集計部門のない競技者だけが進出の対象"
        "ですが、このラウンドの競技者にはみな集計部門（" +
        list +
        "）があります。\n進出を決める集計部門を、種目設定の「番組編成対象部門」に入力して"
        "ください。";
  } else {
    text += "種目設定の「番組編成対象部門」は「" + ev.target_group +
            "」ですが、このラウンドに集計部門が「" + ev.target_group +
            "」の競技者はいません（このラウンドの集計部門: " + list +
            "）。\n種目設定の「番組編成対象部門」を確かめてください。";
  }
  return text;
}

bool QualifyRows(StatementCache& sql, int32_t event_id, int32_t round,
                 std::vector<TrackResultRow>& rows) {
  return Traced("Mod0110.Qualify", false, [&] {
    Apply(sql, event_id, round, rows);
    return true;
  });
}

}  // namespace ryvale::ranking

namespace Mod0110 {

bool Qualify(ryvale::Database& db, int32_t eventId, int32_t round) {
  return ryvale::Traced("Mod0110.Qualify", false, [&] {
    ryvale::Transaction tx(db);
    ryvale::ranking::StatementCache sql(db);
    const auto stored = ryvale::ranking::LoadTrackRound(sql, eventId, round, false);
    auto rows = stored;
    ryvale::ranking::Apply(sql, eventId, round, rows);
    ryvale::ranking::WriteChanges(sql, stored, rows);
    tx.Commit();
    return true;
  });
}

}  // namespace Mod0110
