#pragma once
// Banhen: builds the next round's heats and lanes of a track event (module Mod4000).
//
// The round just run is ranked again; its qualifiers, in seeding order, are spread over the next
// round's heats in serpentine order and given lanes by a lane group text (a rule of the dialog or
// a seed order typed by the operator) or, without one, by the traditional draw. The
// prefecture-meet list is rebuilt and the entry counters of the rebuilt rounds are raised. The
// whole build is one transaction, and a seed order is checked before anything is cleared.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/database.h"
#include "programme/entry_clear.h"

namespace Mod4000 {

// A round's name as the boxes and the dialog show it: the stored name without its spaces, or
// "①ラウンド" .. "③ラウンド" when it has none.
std::string ShownRoundName(const std::string& stored, int round);

// Heat (1..heats) of seed n (from 0): 1, 2 .. H, then H .. 1, then 1 .. H again.
int32_t SerpentineHeat(int32_t n, int32_t heats);

// The t-th lane (t from 0) of the centre-out order of a round of fewer than 10 lanes
// (8 lanes: 5, 4, 6, 3, 7, 2, 8, 1).
int32_t CentreOutLane(int32_t t, int32_t lanes);

// A seed's place in the next round; lane 0 when its heat had no planned lane left.
struct Seat {
  int32_t heat;
  int32_t lane;
};

// The traditional draw (no lane text) of seeds 0 .. count - 1 into heats x lanes, the plan made
// for `listed` qualifiers. Below 10 lanes the four best of every heat take the centre lanes, the
// next ones the planned outer lanes above them, the rest what is left; 10 to 16 lanes: even lanes
// for the first half of the rows, odd lanes after; 17 and more: the first two thirds of the rows
// among the inner two thirds of the lanes. `forced` counts the seeds whose group had no lane
// left and who took any planned lane of their heat instead.
std::vector<Seat> TraditionalSeats(int32_t heats, int32_t lanes, int32_t listed, int32_t count,
                                   int32_t& forced);

// The qualifiers a build from sourceRound would place, the round ranked afresh: 0 when the
// rounds built would stay empty (athletes tied at a cut wait for the draw and are not placed).
int32_t PlacedQualifiers(ryvale::Database& db, int32_t eventId, int16_t sourceRound);

// Whether a build from sourceRound would place nobody, which would only empty the rounds it
// fills: the operator is then told why (the event's 番組編成対象部門 leaves every ranked runner
// out, or nobody goes on) and nothing is to be built.
bool TellsNobodyPlaced(ryvale::Database& db, int32_t eventId, int16_t sourceRound);

// What keeps the seed order laneText from seating every qualifier in the rounds a build from
// sourceRound fills (lane_draw's SeedOrderFault against each of them); nothing when it can.
std::optional<std::string> SeedOrderFault(ryvale::Database& db, int32_t eventId,
                                          int16_t sourceRound, const std::string& laneText);

// Builds from sourceRound (0 or 1) and returns the round built: 1 or 2; 2 when a final and a
// B final were built from round 0; 9 when only the prefecture-meet list was rebuilt from a B
// final; -1 when there is nothing to build or the seed order cannot be used (then nothing is
// changed but the ranking of the source round, or nothing at all for a bad seed order).
// laneText: "" for the traditional draw, a rule caption or key, or a seed order.
// agreed: what the operator agreed to have written over (nullptr: not asked); when the rounds it
// names hold more under the build's write lock, nothing is done and kBuildMoreTyped returned.
// going_ahead runs, inside the build's transaction, once that check has passed.
inline constexpr int16_t kBuildMoreTyped = -2;
int16_t Banhen(ryvale::Database& db, int32_t eventId, int16_t sourceRound,
               const std::string& laneText, const Overwritten* agreed = nullptr,
               const std::function<void()>& going_ahead = {});

// The rounds a build from sourceRound writes over (none when it builds nothing but the
// prefecture-meet list, or nothing at all).
std::vector<int16_t> RoundsBuilt(ryvale::Database& db, int32_t eventId, int16_t sourceRound);

// The athletes and teams marked absent (欠場 at the roll call, or as their result) in the
// rounds, for the question asked before they are written over: a line for each round holding
// any, CR before each; "" for none.
std::string AbsentNamed(ryvale::Database& db, int32_t eventId, const std::vector<int16_t>& rounds);

// The round the prefecture-meet list as built was made from: the last round a build filled its
// next round from (a B final's list, built from the B final alone, once round 9 holds anyone);
// nothing when no build has made one.
struct ListSource {
  int16_t round = 0;
  bool b_final = false;
};
std::optional<ListSource> PrefectureListSource(ryvale::Database& db, int32_t eventId);

// Round 9 rebuilt from its source round as the results give it now, in a transaction of its own,
// its entry counter raised: what the notice's yes runs where the list alone changed. False when
// no list is built (or the rebuild failed, told by the central handler).
bool RebuildPrefectureList(ryvale::Database& db, int32_t eventId);

// Who goes on from sourceRound into the rounds a build from it fills, as the round stands (its
// stored codes: the round settled), and who the prefecture-meet list built from it holds, taken
// before a write while one of those rounds holds an entrant (the list: while PrefectureListSource
// names sourceRound); it only reads. Changed says whether the round as it stands now sends others
// on, or puts others or other places on the list. Tell, once the save is committed, names to the
// operator who the qualifiers add to and take from each round as it is built, and who draws for
// its lanes where the save began a draw the round as built gives no open lane to (one it holds is
// among them, or it has no lane left empty), and who comes onto, leaves and changes place on the
// list as built (round 9, which the operator may have typed into); and offers the rebuild (of the
// rounds, BanhenAsked, which asks before writing over them and rebuilds the list with them,
// unless nobody would be placed (TellsNobodyPlaced); of the list alone, RebuildPrefectureList);
// nothing when the rounds and the list as built match.
// The notice says what the save changed, in the round it changed it. While a heat of the round
// shows one athlete on two rows (a swap typed bib by bib), or its entries hold one bib in two slots
// (an exchange typed slot by slot), it tells nothing and returns false: the judgement waits for
// the save that completes it.
class BuiltRoundWatch {
 public:
  struct Goer {
    int going = 0;     // in, drawing, in the B final, drawing for it
    std::string name;  // as the boxes name him
  };
  // By the athlete's bib (his name without one), a team's name.
  using GoingMap = std::map<std::string, Goer>;
  // On the prefecture-meet list, by the same keys: his place and name.
  struct OnList {
    int64_t place = 0;
    std::string name;
  };
  using ListMap = std::map<std::string, OnList>;

  BuiltRoundWatch(ryvale::Database& db, int32_t eventId, int16_t sourceRound);
  bool Watching() const { return before_.has_value(); }
  bool Changed() const;
  bool Tell();

 private:
  // What decides who goes on, as the notice names what the save changed of it: the round's
  // results (each row's heat, lane, place, times and status), who holds each row, the ranking
  // group of each athlete, the event's 通過着 and 通過プラス of the round, its 番組編成対象部門,
  // the heats and lanes of the round and of the rounds built, the meet's 集計除外部門, and the
  // event's 県出場人数.
  struct Facts {
    std::map<int64_t, std::string> rows, holders;
    std::map<std::string, std::string> groups;
    std::string qualifying, target_group, source_counts, excluded, quota;
    std::vector<std::string> target_counts;  // of rounds_, in order
  };
  Facts ReadFacts() const;
  // "予選の記録", "決勝の組数・レーン数" ...: what differs between the facts before the save and
  // now, with the round it belongs to.
  std::string ChangedWords() const;
  // The list as the results give it now, and as round 9 holds it.
  ListMap ListNow() const;
  ListMap ListAsBuilt() const;

  ryvale::Database& db_;
  int32_t event_;
  int16_t source_;
  bool relay_ = false;
  std::vector<std::pair<int16_t, bool>> rounds_;  // built, and whether it takes the B final's
  std::optional<ListSource> list_;                // the list watched, built from source_
  std::optional<GoingMap> before_;
  ListMap list_before_;
  Facts facts_;  // as the round stood before the save
};

// Banhen with the traditional draw, asked first as the heat-building dialog asks when the rounds
// built hold entries or results (and again when more is typed into them meanwhile). The round
// built, as Banhen returns it; nullopt when the operator kept the rounds as they were.
std::optional<int16_t> BanhenAsked(ryvale::Database& db, int32_t eventId, int16_t sourceRound);

}  // namespace Mod4000
