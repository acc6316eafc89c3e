#include "programme/heat_building.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/error_handling.h"
#include "core/fault_plant.h"
#include "core/globals.h"
#include "core/named_queries.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/result_values.h"
#include "core/round_counts.h"
#include "core/text_utils.h"
#include "programme/entry_clear.h"
#include "programme/lane_draw.h"
#include "programme/prefecture_list.h"
#include "programme/random_source.h"
#include "ranking/overall_ranking.h"
#include "ranking/qualification.h"

namespace Mod4000 {

using ryvale::Database;
using ryvale::DbValue;
using ryvale::Statement;
using ryvale::Transaction;

std::string ShownRoundName(const std::string& stored, int round) {
  static const char* const kCircled[] = {"①", "②", "③"};
  const std::string name = Mod0000::TrimSpaces(stored);
  if (!name.empty() || round < 0 || round > 2) return name;
  return std::string(kCircled[round]) + "ラウンド";
}

int32_t SerpentineHeat(int32_t n, int32_t heats) {
  const int32_t q = n / heats;
  return q % 2 == 0 ? n % heats + 1 : heats - n % heats;
}

int32_t CentreOutLane(int32_t t, int32_t lanes) {
  const int32_t c = lanes / 2 + 1;
  if (lanes % 2 == 0) return t % 2 == 0 ? c + t / 2 : c - (t + 1) / 2;
  return t % 2 == 0 ? c - t / 2 : c + (t + 1) / 2;
}

namespace {

namespace Code = Mod0110::NextRoundCode;

constexpr const char* kIndividualColumns[] = {"ナンバー", "競技者名", "競技者名カナ",
                                              "学年",     "所属",     "所属カナ",
                                              "都道府県", "マスタ外", "集計部門"};
constexpr const char* kTeamColumns[] = {"チーム名", "チーム名カナ", "都道府県", "集計部門"};
constexpr const char* kMemberStems[] = {"ナンバー", "競技者名", "学年", "マスタ外", "競技者名カナ"};

// One qualifier of the list, with what its new slot takes.
struct Qualifier {
  std::optional<int64_t> code;  // [次ラウンド進出]
  std::vector<DbValue> values;  // kIndividualColumns or kTeamColumns
  // A team's members 1 to 8 as it holds them, kMemberStems each.
  std::array<std::array<DbValue, std::size(kMemberStems)>, 8> members;
};

struct Pass {
  int16_t target = 0;
  int32_t heats = 0;
  int32_t lanes = 0;
  bool b_pass = false;
  std::vector<Qualifier> list;
  std::vector<Seat> kept;  // slots left for those who lose the final's draw
};

struct Placement {
  int32_t heat;
  int32_t lane;
  const Qualifier* who;
};

struct EventRow {
  int32_t kind = 0;
  int32_t quota = 0;
  std::array<int32_t, 3> heats{};
  std::array<int32_t, 3> lanes{};
  std::string round1_name;
  bool Exists(int r) const { return heats[r] * lanes[r] > 0; }
};

std::optional<EventRow> ReadEvent(Database& db, int32_t event_id) {
  Statement st = db.Prepare(
      "SELECT [種目種類], [県出場人数], [組数0], [組数1], [組数2], [レーン数0], [レーン数1],"
      " [レーン数2], [ラウンド呼称1] FROM [マスタ_実施競技] WHERE [ID] = ?");
  st.BindAll(event_id);
  if (!st.Step()) return std::nullopt;
  EventRow e;
  e.kind = static_cast<int32_t>(st.OptInt64(0).value_or(0));
  e.quota = static_cast<int32_t>(st.OptInt64(1).value_or(0));
  for (int r = 0; r < 3; ++r) {
    e.heats[r] = ryvale::rounds::HeatCount(st.OptInt64(2 + r));
    e.lanes[r] = ryvale::rounds::LaneCount(st.OptInt64(5 + r), r);
  }
  e.round1_name = st.Text(8);
  return e;
}

// The rounds a build from sourceRound fills, with whether each takes the B-final qualifiers;
// nullopt when there is nothing to build.
struct Targets {
  bool b_mode = false;
  std::vector<std::pair<int16_t, bool>> passes;
};
std::optional<Targets> TargetsOf(const EventRow& event, int16_t sourceRound) {
  Targets t;
  if (sourceRound < 0 || sourceRound >= 2) return std::nullopt;
  if (Mod0000::IsBFinal(event.round1_name)) {
    if (sourceRound == 1) {
      t.b_mode = true;
    } else if (!event.Exists(2)) {
      return std::nullopt;
    } else if (event.Exists(1)) {
      t.b_mode = true;
      t.passes = {{int16_t{2}, false}, {int16_t{1}, true}};
    }
  }
  if (!t.b_mode) {
    if (event.Exists(sourceRound + 1)) {
      t.passes = {{static_cast<int16_t>(sourceRound + 1), false}};
    } else if (sourceRound == 0 && event.Exists(2)) {
      t.passes = {{int16_t{2}, false}};
    } else {
      return std::nullopt;
    }
  }
  return t;
}

// The athletes or teams of the round whose codes lie in [from, to), in the order the build
// places them.
std::vector<Qualifier> ReadQualifiers(Database& db, int32_t event_id, int16_t round, bool relay,
                                      int64_t from, int64_t to, bool readings) {
  // Most reads find nobody (those tied at a cut, who goes on from a round just built): the
  // result rows alone tell so, without the joined query.
  if (!db.QueryInt("SELECT 1 FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ?"
                   " AND [次ラウンド進出] >= ? AND [次ラウンド進出] < ? LIMIT 1",
                   event_id, round, from, to)) {
    return {};
  }
  // The text made once: it is the statement cache's key.
  static const auto sql_of = [](const char* query) {
    return "SELECT * FROM (" + Mod0200::QuerySql(query) +
           ") WHERE [種目ID] = ? AND [ラウンド] = ?"
           " AND [次ラウンド進出] >= ? AND [次ラウンド進出] < ?"
           " ORDER BY [次ラウンド進出], [番組編成着順], [記録], [記録詳細], [組], [画面表示順]";
  };
  static const std::string kSql[2] = {sql_of("トラック記録抽出個人"),
                                      sql_of("トラック記録抽出リレー走者カナ付")};
  Statement st = db.Prepare(kSql[relay ? 1 : 0]);
  st.BindAll(event_id, round, from, to);
  // The columns found by name once: a relay's row has some fifty of them.
  const auto column = [&](const std::string& name) {
    const int i = st.ColumnIndex(name);
    if (i < 0) throw ryvale::DbError(SQLITE_ERROR, "no such column in result: " + name);
    return i;
  };
  const int code = column("次ラウンド進出");
  std::vector<int> value_at;
  if (!relay) {
    for (const char* c : kIndividualColumns) value_at.push_back(column(c));
  } else {
    for (const char* c : kTeamColumns) value_at.push_back(column(c));
  }
  std::vector<std::array<int, std::size(kMemberStems)>> member_at;
  if (relay) {
    member_at.resize(Qualifier{}.members.size());
    for (size_t m = 0; m < member_at.size(); ++m) {
      for (size_t s = 0; s < std::size(kMemberStems); ++s) {
        member_at[m][s] =
            s == 4 && !readings ? -1 : column(std::string(kMemberStems[s]) + std::to_string(m + 1));
      }
    }
  }
  std::vector<Qualifier> list;
  while (st.Step()) {
    Qualifier q;
    q.code = st.OptInt64(code);
    for (const int at : value_at) q.values.push_back(st.Value(at));
    // Every member goes on in his place; the legs are the new round's to set, as teams change
    // runners between rounds.
    for (size_t m = 0; m < member_at.size(); ++m) {
      for (size_t s = 0; s < std::size(kMemberStems); ++s) {
        if (member_at[m][s] >= 0) q.members[m][s] = st.Value(member_at[m][s]);
      }
    }
    list.push_back(std::move(q));
  }
  return list;
}

std::string Shown(const DbValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (const auto* t = std::get_if<std::string>(&v)) return *t;
  return {};
}

// An athlete as the boxes name him: bib, name and affiliation; a team (no name) by its name
// and prefecture.
std::string Named(const DbValue& bib_or_team, const DbValue& name, const DbValue& affiliation) {
  std::string named = Mod0000::TrimSpaces(Shown(bib_or_team) + " " + Shown(name));
  if (const std::string more = Shown(affiliation); !more.empty()) named += "（" + more + "）";
  return named;
}

std::string NameOf(const Qualifier& q, bool relay) {
  return relay ? Named(q.values[0], ryvale::kNull, q.values[2])
               : Named(q.values[0], q.values[1], q.values[4]);
}

// The round's name as the event gives it, or its place among the rounds.
std::string RoundNameOf(Database& db, int32_t event_id, int16_t round) {
  if (round < 0 || round > 2) return {};
  const std::string column = "[ラウンド呼称" + std::to_string(round) + "]";
  return ShownRoundName(
      db.QueryText("SELECT " + column + " FROM [マスタ_実施競技] WHERE [ID] = ?", event_id)
          .value_or(""),
      round);
}

// Names in a line, as "104 選手104（陸上部）、105 選手105（陸上部）".
std::string Joined(const std::vector<std::string>& names) {
  std::string line;
  for (const std::string& n : names) line += (line.empty() ? "" : "、") + n;
  return line;
}

std::string LaneList(const std::vector<Seat>& seats) {
  std::vector<std::string> lanes;
  for (const Seat& s : seats) {
    lanes.push_back(std::to_string(s.heat) + "組" + std::to_string(s.lane) + "レーン");
  }
  return Joined(lanes);
}

// The slots of the round nobody holds, as "1組1レーン、1組8レーン".
std::string EmptyLanes(Database& db, int32_t event_id, int16_t round, bool relay) {
  Statement st = db.Prepare(
      relay
          ? "SELECT [組], [レーン] FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ?"
            " AND [チーム名] IS NULL ORDER BY [組], [レーン]"
          : "SELECT [組], [レーン] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = ?"
            " AND [ナンバー] IS NULL AND [競技者名] IS NULL ORDER BY [組], [レーン]");
  st.BindAll(event_id, round);
  std::vector<Seat> seats;
  while (st.Step()) seats.push_back({st.Int(0), st.Int(1)});
  return LaneList(seats);
}

// The traditional draw's slot plan and its choice of lanes.
class TraditionalDraw {
 public:
  TraditionalDraw(int32_t heats, int32_t lanes, size_t listed)
      : heats_(heats),
        lanes_(lanes),
        yes_(static_cast<size_t>(heats) + 1, std::vector<bool>(static_cast<size_t>(lanes) + 1)) {
    lo_ = (lanes - 1) / 2;
    hi_ = lo_ + 3;
    const int64_t capacity = static_cast<int64_t>(heats) * lanes;
    if (lanes < 10) {
      const int64_t walk = std::min<int64_t>(capacity, static_cast<int64_t>(listed));
      for (int32_t n = 0; n < walk; ++n) {
        Mark(SerpentineHeat(n, heats), CentreOutLane(n / heats, lanes));
      }
      for (int32_t h = 1; h <= heats; ++h) {
        for (int32_t lane = hi_ + 1; lane <= lanes && yes_[h][lane]; ++lane) ++m_;
      }
    } else if (lanes >= 17) {
      hi_ = (2 * lanes) / 3;
      for (size_t n = 0; n < listed; ++n) {
        const auto i = static_cast<int32_t>(n);
        Mark(SerpentineHeat(i, heats), i / heats + 1);
      }
    } else {
      for (int32_t h = 1; h <= heats; ++h) {
        for (int32_t lane = 1; lane <= lanes; ++lane) yes_[h][lane] = true;
      }
    }
  }

  // The lane of seed n (0 when the heat has no planned slot left). `forced` is set when the
  // seed's group had no acceptable lane left and any planned lane of the heat was taken.
  int32_t Draw(int32_t n, bool& forced) {
    const int32_t heat = SerpentineHeat(n, heats_);
    const int32_t q = n / heats_;
    int32_t from = 1, to = lanes_, parity = -1;
    if (lanes_ < 10) {
      if (n < 4 * heats_) {
        from = lo_;
        to = hi_;
      } else if (n < 4 * heats_ + m_) {
        from = hi_ + 1;
      }
    } else if (lanes_ <= 16) {
      parity = q < lanes_ / 2 ? 0 : 1;
    } else if (n < hi_ * heats_) {
      to = hi_;
    }
    std::vector<int32_t> acceptable = Open(heat, from, to, parity);
    forced = false;
    if (acceptable.empty()) {
      // The plan gave this heat fewer lanes in the group than it has seeds of the group (13
      // qualifiers in two heats of 8 lanes): the draw could never succeed.
      forced = true;
      acceptable = Open(heat, 1, lanes_, -1);
      if (acceptable.empty()) return 0;
    }
    const int32_t lane =
        acceptable[static_cast<size_t>(RandomIndex(static_cast<int32_t>(acceptable.size())))];
    yes_[heat][lane] = false;
    return lane;
  }

 private:
  void Mark(int32_t heat, int32_t lane) {
    if (lane >= 1 && lane <= lanes_) yes_[heat][lane] = true;
  }
  std::vector<int32_t> Open(int32_t heat, int32_t from, int32_t to, int32_t parity) const {
    std::vector<int32_t> lanes;
    for (int32_t lane = std::max(from, 1); lane <= std::min(to, lanes_); ++lane) {
      if (parity >= 0 && lane % 2 != parity) continue;
      if (yes_[heat][lane]) lanes.push_back(lane);
    }
    return lanes;
  }

  int32_t heats_, lanes_;
  int32_t lo_ = 0, hi_ = 0, m_ = 0;
  std::vector<std::vector<bool>> yes_;
};

}  // namespace

std::vector<Seat> TraditionalSeats(int32_t heats, int32_t lanes, int32_t listed, int32_t count,
                                   int32_t& forced) {
  std::vector<Seat> seats;
  if (heats < 1 || lanes < 1) return seats;
  TraditionalDraw draw(heats, lanes, static_cast<size_t>(std::max(listed, 0)));
  for (int32_t n = 0; n < count; ++n) {
    bool was_forced = false;
    const int32_t lane = draw.Draw(n, was_forced);
    if (was_forced) ++forced;
    seats.push_back({SerpentineHeat(n, heats), lane});
  }
  return seats;
}

namespace {

// Places the qualifiers of one pass. False when the seed order gives a seed no usable lane.
bool PlanPass(const Pass& pass, const std::string& lane_text, int64_t leftover,
              std::vector<Placement>& out, std::vector<Seat>& kept, int64_t& placed,
              int32_t& forced) {
  const int32_t H = pass.heats, L = pass.lanes;
  const int64_t capacity = static_cast<int64_t>(H) * L;
  size_t first = 0;
  // The athletes tied at the final's cut who are presumed to take its free places.
  if (pass.b_pass) {
    for (int64_t i = 0; i < leftover && first < pass.list.size() &&
                        pass.list[first].code == Mod0110::NextRoundCode::DrawAtCut;
         ++i) {
      ++first;
    }
  }
  const auto count = static_cast<int32_t>(
      std::min<int64_t>(capacity, static_cast<int64_t>(pass.list.size() - first)));
  std::vector<Seat> seats;
  if (lane_text.empty()) {
    seats = TraditionalSeats(H, L, static_cast<int32_t>(pass.list.size()), count, forced);
  } else {
    std::vector<int32_t> counts(static_cast<size_t>(H) + 1);
    for (size_t n = 0; n < pass.list.size(); ++n) {
      ++counts[SerpentineHeat(static_cast<int32_t>(n), H)];
    }
    std::vector<std::vector<std::string>> heat_lanes(static_cast<size_t>(H) + 1);
    for (int32_t h = 1; h <= H; ++h) {
      const auto athletes = static_cast<int16_t>(std::min<int32_t>(counts[h], 32767));
      heat_lanes[h] =
          SplitKeepingEmpty(SeedLaneShuffle(lane_text, athletes, static_cast<int16_t>(L)), ',');
    }
    for (int32_t n = 0; n < count; ++n) {
      const int32_t heat = SerpentineHeat(n, H);
      const auto q = static_cast<size_t>(n / H);
      const std::vector<std::string>& lanes = heat_lanes[heat];
      const std::optional<int16_t> read =
          q < lanes.size() ? ReadLaneNumber(lanes[q]) : std::optional<int16_t>(0);
      if (!read || *read == 0) return false;
      seats.push_back({heat, *read});
    }
  }
  for (int32_t n = 0; n < count; ++n) {
    const Qualifier& who = pass.list[first + static_cast<size_t>(n)];
    if (seats[n].lane == 0) continue;
    // A tied athlete's slot stays empty for the one who loses the final's draw.
    if (who.code == Code::DrawAtCut) {
      kept.push_back(seats[n]);
      continue;
    }
    out.push_back({seats[n].heat, seats[n].lane, &who});
  }
  placed = count;
  return true;
}

void WritePass(Database& db, int32_t event_id, const Pass& pass,
               const std::vector<Placement>& placements, bool relay, bool readings) {
  // Each slot of the round written once, with the qualifier placed in it or emptied.
  SlotsPlaced slots;
  slots.relay = relay;
  if (!relay) {
    slots.columns.assign(std::begin(kIndividualColumns), std::end(kIndividualColumns));
  } else {
    slots.columns.assign(std::begin(kTeamColumns), std::end(kTeamColumns));
    for (int m = 1; m <= 8; ++m) {
      for (size_t s = 0; s < std::size(kMemberStems); ++s) {
        if (s == 4 && !readings) continue;
        slots.columns.push_back(kMemberStems[s] + std::to_string(m));
      }
    }
  }
  for (const Placement& p : placements) {
    PlacedSlot& slot = slots.placed.emplace_back();
    slot.heat = p.heat;
    slot.lane = p.lane;
    slot.values = p.who->values;
    if (!relay) continue;
    for (const auto& member : p.who->members) {
      for (size_t s = 0; s < std::size(kMemberStems); ++s) {
        if (s == 4 && !readings) continue;
        // [マスタ外n] is never NULL
        slot.values.push_back(s == 3 && std::holds_alternative<std::monostate>(member[s])
                                  ? DbValue(int64_t{0})
                                  : member[s]);
      }
    }
  }
  EntryRecordClear(db, true, true, {event_id}, pass.target, relay);
  WritePlacedSlots(db, event_id, pass.target, slots);
}

// What the operator is told after a build that left lanes for athletes tied at a cut: each
// round with its empty lanes and who draws for them; "" when nobody is tied.
std::string DrawNotice(Database& db, int32_t event_id, int16_t source, bool relay,
                       const std::vector<Pass>& passes) {
  const std::vector<Qualifier> tied =
      ReadQualifiers(db, event_id, source, relay, Code::DrawAtCut, Code::DrawAtCut + 1, false);
  std::string text;
  for (const Pass& p : passes) {
    std::vector<std::string> who;
    bool kept_only = false;  // the lanes for the draw are the slots kept, not every empty one
    if (!p.b_pass) {
      for (const Qualifier& q : tied) who.push_back(NameOf(q, relay));
    } else {
      for (const Qualifier& q : ReadQualifiers(db, event_id, source, relay, Code::BDrawAtCut,
                                               Code::BDrawAtCut + 1, false)) {
        who.push_back(NameOf(q, relay));
      }
      // Those who lose the final's draw take the slots the B final kept for them; without a
      // draw of its own the B final's other empty lanes stay empty.
      if (!p.kept.empty()) {
        kept_only = who.empty();
        who.insert(who.begin(),
                   RoundNameOf(db, event_id, passes.front().target) + "の抽選に外れた競技者");
      }
    }
    if (who.empty()) continue;
    text += "\n" + RoundNameOf(db, event_id, p.target) + "　空きレーン：" +
            (kept_only ? LaneList(p.kept) : EmptyLanes(db, event_id, p.target, relay));
    for (const std::string& w : who) text += "\n　" + w;
  }
  if (text.empty()) return text;
  return "記録が同じため、次のラウンドに進む競技者が決まらないところがあります。"
         "抽選で決めて、空けておいたレーンに入れてください。" +
         text;
}

}  // namespace

int32_t PlacedQualifiers(Database& db, int32_t eventId, int16_t sourceRound) {
  Mod0110::RankAll(db, eventId, sourceRound);
  return static_cast<int32_t>(
      db.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録]"
                  " WHERE [種目ID] = ? AND [ラウンド] = ? AND [レーン] IS NOT NULL"
                  "   AND ([次ラウンド進出] < 999"
                  "     OR ([次ラウンド進出] >= 1000 AND [次ラウンド進出] < 1999))",
                  eventId, sourceRound)
          .value_or(0));
}

std::vector<int16_t> RoundsBuilt(Database& db, int32_t eventId, int16_t sourceRound) {
  std::vector<int16_t> rounds;
  const std::optional<EventRow> event = ReadEvent(db, eventId);
  if (!event) return rounds;
  if (const std::optional<Targets> t = TargetsOf(*event, sourceRound)) {
    for (const auto& pass : t->passes) rounds.push_back(pass.first);
  }
  return rounds;
}

std::optional<std::string> SeedOrderFault(Database& db, int32_t eventId, int16_t sourceRound,
                                          const std::string& laneText) {
  if (laneText.empty()) return std::nullopt;
  const std::optional<EventRow> event = ReadEvent(db, eventId);
  if (!event) return std::nullopt;
  const std::optional<Targets> t = TargetsOf(*event, sourceRound);
  if (!t) return std::nullopt;
  for (const auto& pass : t->passes) {
    if (auto fault = SeedOrderFault(laneText, event->lanes[pass.first])) return fault;
  }
  return std::nullopt;
}

std::string AbsentNamed(Database& db, int32_t eventId, const std::vector<int16_t>& rounds) {
  // Called at the roll call (the entry's 参加 column) or typed as the result.
  const std::string absent_result =
      "(E.[参考記録] = ? OR EXISTS (SELECT 1 FROM [マスタ_トラック記録] AS R"
      " WHERE R.[種目ID] = E.[種目ID] AND R.[ラウンド] = E.[ラウンド] AND R.[組] = E.[組]"
      " AND R.[レーン] = E.[レーン] AND R.[失格棄権] = ?))";
  std::string lines;
  for (const int16_t round : rounds) {
    std::vector<std::string> names;
    for (const bool relay : {false, true}) {
      Statement st = db.Prepare(
          std::string(
              relay ? "SELECT E.[チーム名], NULL, E.[都道府県] FROM [マスタ_Rエントリー] AS E"
                      " WHERE E.[チーム名] IS NOT NULL"
                    : "SELECT E.[ナンバー], E.[競技者名], E.[所属] FROM [マスタ_エントリー] AS E"
                      " WHERE (E.[ナンバー] IS NOT NULL OR E.[競技者名] IS NOT NULL)") +
          " AND E.[種目ID] = ? AND E.[ラウンド] = ? AND " + absent_result +
          " ORDER BY E.[組], E.[レーン]");
      st.BindAll(eventId, round, std::string(ryvale::attendance::kAbsent),
                 std::string(ryvale::result_status::kAbsent));
      while (st.Step()) names.push_back(Named(st.Value(0), st.Value(1), st.Value(2)));
    }
    if (!names.empty()) {
      lines += "\r" + RoundNameOf(db, eventId, round) + "の欠場の入力も消えます：" + Joined(names);
    }
  }
  return lines;
}

namespace {

// What each athlete or team of the source round gets of the rounds a build fills.
namespace Going {
constexpr int kIn = 0, kDraw = 1, kBIn = 2, kBDraw = 3;
}

// An athlete as the notice tells him apart from the others: his bib, or his name without one; a
// team by its name. The name shown beside it may change (his affiliation corrected) and he is
// still the one a build placed.
std::string KeyOf(const DbValue& bib_or_team, const DbValue& name) {
  const std::string first = Shown(bib_or_team);
  return !first.empty() ? first : "\t" + Shown(name);
}

std::string KeyOf(const Qualifier& q, bool relay) {
  return KeyOf(q.values[0], relay ? ryvale::kNull : q.values[1]);
}

// Who goes on from the round as its stored codes say (the round settled): what each one gets,
// and his name.
BuiltRoundWatch::GoingMap GoingOn(Database& db, int32_t event_id, int16_t source, bool relay) {
  BuiltRoundWatch::GoingMap going;
  for (const Qualifier& q :
       ReadQualifiers(db, event_id, source, relay, 0, Code::BDrawAtCut + 1, false)) {
    const int64_t c = q.code.value_or(Code::Out);
    going[KeyOf(q, relay)] = {c < Code::DrawAtCut    ? Going::kIn
                              : c == Code::DrawAtCut ? Going::kDraw
                              : c < Code::BDrawAtCut ? Going::kBIn
                                                     : Going::kBDraw,
                              NameOf(q, relay)};
  }
  return going;
}

bool HoldsEntrant(Database& db, int32_t event_id, int16_t round) {
  constexpr const char* kSql =
      "SELECT EXISTS (SELECT 1 FROM [マスタ_エントリー] WHERE [種目ID] = ?1 AND [ラウンド] = ?2"
      "   AND ([ナンバー] IS NOT NULL OR [競技者名] IS NOT NULL))"
      "    OR EXISTS (SELECT 1 FROM [マスタ_Rエントリー] WHERE [種目ID] = ?1 AND [ラウンド] = ?2"
      "   AND [チーム名] IS NOT NULL)";
  return db.QueryInt(kSql, event_id, round).value_or(0) != 0;
}

// A round as built: who its slots hold, by KeyOf with their names, and how many hold nobody.
struct Built {
  std::map<std::string, std::string> held;
  int empty = 0;
};

Built BuiltRound(Database& db, int32_t event_id, int16_t round, bool relay) {
  Statement st =
      db.Prepare(relay ? "SELECT [チーム名], NULL, [都道府県] FROM [マスタ_Rエントリー]"
                         " WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY [組], [レーン]"
                       : "SELECT [ナンバー], [競技者名], [所属] FROM [マスタ_エントリー]"
                         " WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY [組], [レーン]");
  st.BindAll(event_id, round);
  Built built;
  while (st.Step()) {
    if (st.IsNull(0) && st.IsNull(1)) {
      ++built.empty;
      continue;
    }
    built.held.emplace(KeyOf(st.Value(0), st.Value(1)),
                       Named(st.Value(0), st.Value(1), st.Value(2)));
  }
  return built;
}

// Whether the round shows one athlete on two rows: a bib or lane typed onto a row of a heat
// while the row he came from still shows him, or a bib typed into another slot in the entries
// while his own slot still holds him (an exchange typed slot by slot), the correction under way.
bool CorrectionUnderWay(Database& db, int32_t event_id, int16_t round) {
  return db.QueryInt(
               "SELECT 1 FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ?"
               " AND [レーン] IS NOT NULL GROUP BY [組], [レーン] HAVING COUNT(*) > 1 LIMIT 1",
               event_id, round)
             .has_value() ||
         (!ryvale::fault_plant::Planted(7) &&
          db.QueryInt("SELECT 1 FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = ?"
                      " AND [ナンバー] IS NOT NULL GROUP BY [ナンバー] HAVING COUNT(*) > 1 LIMIT 1",
                      event_id, round)
              .has_value());
}

std::string Sorted(std::set<std::string> names) {
  return Joined(std::vector<std::string>(names.begin(), names.end()));
}

bool HoldsListRows(Database& db, int32_t event_id, bool relay) {
  return db
      .QueryInt(std::string("SELECT 1 FROM ") +
                    (relay ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]") +
                    " WHERE [種目ID] = ? AND [ラウンド] = 9 LIMIT 1",
                event_id)
      .has_value();
}

std::optional<ListSource> ListSourceOf(Database& db, int32_t event_id, const EventRow& event) {
  const bool relay = event.kind == 1;
  if (Mod0000::IsBFinal(event.round1_name) && event.Exists(1)) {
    // Built from the final's heats, the list stays empty; from the B final it lists its athletes.
    if (HoldsListRows(db, event_id, relay)) return ListSource{1, true};
    if (event.Exists(2)) return std::nullopt;
  }
  for (const int16_t source : {int16_t{1}, int16_t{0}}) {
    if (source == 1 && !event.Exists(1)) continue;
    const std::optional<Targets> t = TargetsOf(event, source);
    if (!t || t->b_mode) continue;
    for (const auto& pass : t->passes) {
      if (HoldsEntrant(db, event_id, pass.first)) return ListSource{source, false};
    }
  }
  return std::nullopt;
}

// The list as built or as the results give it, by KeyOf: each one's place and name.
void AddListed(BuiltRoundWatch::ListMap& list, const DbValue& bib_or_team, const DbValue& name,
               const DbValue& affiliation, int64_t place) {
  if (std::holds_alternative<std::monostate>(bib_or_team) &&
      std::holds_alternative<std::monostate>(name)) {
    return;
  }
  list.emplace(KeyOf(bib_or_team, name),
               BuiltRoundWatch::OnList{place, Named(bib_or_team, name, affiliation)});
}

constexpr const char* kListName = "県出場＋";

}  // namespace

std::optional<ListSource> PrefectureListSource(Database& db, int32_t eventId) {
  const std::optional<EventRow> event = ReadEvent(db, eventId);
  if (!event || event->kind > 1) return std::nullopt;
  return ListSourceOf(db, eventId, *event);
}

bool RebuildPrefectureList(Database& db, int32_t eventId) {
  return ryvale::Traced("Mod4000.RebuildPrefectureList", false, [&] {
    Transaction tx(db);
    const std::optional<EventRow> event = ReadEvent(db, eventId);
    const std::optional<ListSource> source =
        event && event->kind <= 1 ? ListSourceOf(db, eventId, *event) : std::nullopt;
    if (!source) {
      tx.Rollback();
      return false;
    }
    Execute2(db, eventId, source->round, event->kind, event->quota, source->b_final);
    // Views of the list refuse their next save.
    db.Execute(
        "UPDATE [マスタ_実施競技_更新回数] SET [エントリー更新回数9] = [エントリー更新回数9] + 1"
        " WHERE [ID] = ?",
        eventId);
    tx.Commit();
    return true;
  });
}

BuiltRoundWatch::BuiltRoundWatch(Database& db, int32_t eventId, int16_t sourceRound)
    : db_(db), event_(eventId), source_(sourceRound) {
  const std::optional<EventRow> event = ReadEvent(db, eventId);
  if (!event || event->kind > 1) return;
  relay_ = event->kind == 1;
  if (const std::optional<Targets> targets = TargetsOf(*event, sourceRound)) {
    for (const auto& [round, b_pass] : targets->passes) rounds_.push_back({round, b_pass});
  }
  if (std::none_of(rounds_.begin(), rounds_.end(),
                   [&](const auto& r) { return HoldsEntrant(db, eventId, r.first); })) {
    rounds_.clear();
  }
  if (const std::optional<ListSource> list = ListSourceOf(db, eventId, *event);
      list && list->round == sourceRound && !ryvale::fault_plant::Planted(2)) {
    list_ = list;
  }
  if (rounds_.empty() && !list_) return;
  before_ = GoingOn(db, eventId, sourceRound, relay_);
  if (list_) list_before_ = ListNow();
  facts_ = ReadFacts();
}

BuiltRoundWatch::ListMap BuiltRoundWatch::ListNow() const {
  ListMap list;
  if (!list_) return list;
  const std::optional<EventRow> event = ReadEvent(db_, event_);
  if (!event) return list;
  for (const Mod4000::Listed& l :
       PrefectureList(db_, event_, list_->round, event->kind, event->quota, list_->b_final)) {
    if (relay_) {
      AddListed(list, l.values[0], ryvale::kNull, l.values[2], l.place);
    } else {
      AddListed(list, l.values[0], l.values[1], l.values[4], l.place);
    }
  }
  return list;
}

BuiltRoundWatch::ListMap BuiltRoundWatch::ListAsBuilt() const {
  Statement st = db_.Prepare(
      relay_ ? "SELECT [チーム名], NULL, [都道府県], [順位] FROM [マスタ_Rエントリー]"
               " WHERE [種目ID] = ? AND [ラウンド] = 9 ORDER BY [順位], [レーン], [ID]"
             : "SELECT [ナンバー], [競技者名], [所属], [順位] FROM [マスタ_エントリー]"
               " WHERE [種目ID] = ? AND [ラウンド] = 9 ORDER BY [順位], [レーン], [ID]");
  st.BindAll(event_);
  ListMap list;
  while (st.Step()) {
    AddListed(list, st.Value(0), st.Value(1), st.Value(2), st.OptInt64(3).value_or(0));
  }
  return list;
}

BuiltRoundWatch::Facts BuiltRoundWatch::ReadFacts() const {
  Facts f;
  Statement st = db_.Prepare(
      relay_ ? "SELECT e.[チーム名], NULL, e.[集計部門], r.[ID], r.[組], r.[レーン], r.[着順],"
               " r.[記録], r.[記録詳細], r.[失格棄権] FROM [マスタ_トラック記録] AS r"
               " LEFT JOIN [マスタ_Rエントリー] AS e ON e.[種目ID] = r.[種目ID]"
               " AND e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組] AND e.[レーン] = r.[レーン]"
               " WHERE r.[種目ID] = ? AND r.[ラウンド] = ?"
             : "SELECT e.[ナンバー], e.[競技者名], e.[集計部門], r.[ID], r.[組], r.[レーン],"
               " r.[着順], r.[記録], r.[記録詳細], r.[失格棄権] FROM [マスタ_トラック記録] AS r"
               " LEFT JOIN [マスタ_エントリー] AS e ON e.[種目ID] = r.[種目ID]"
               " AND e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組] AND e.[レーン] = r.[レーン]"
               " WHERE r.[種目ID] = ? AND r.[ラウンド] = ?");
  st.BindAll(event_, source_);
  while (st.Step()) {
    const int64_t id = st.Int64(3);
    const std::string key = KeyOf(st.Value(0), st.Value(1));
    std::string& row = f.rows[id];
    for (int c = 4; c < 10; ++c) row += Shown(st.Value(c)) + "\t";
    f.holders[id] = key;
    if (key != "\t") f.groups[key] = st.Text(2);
  }
  const std::string r = std::to_string(source_);
  Statement ev = db_.Prepare("SELECT [通過着" + r + "], [通過プラス" + r +
                             "], [番編対象部門], [組数" + r + "], [レーン数" + r +
                             "], [県出場人数], [組数1], [レーン数1], [組数2], [レーン数2]"
                             " FROM [マスタ_実施競技] WHERE [ID] = ?");
  ev.BindAll(event_);
  if (ev.Step()) {
    f.qualifying = Shown(ev.Value(0)) + "\t" + Shown(ev.Value(1));
    f.target_group = ev.Text(2);
    f.source_counts = Shown(ev.Value(3)) + "x" + Shown(ev.Value(4));
    f.quota = Shown(ev.Value(5));
    for (const auto& [round, b_pass] : rounds_) {
      const int at = round == 1 ? 6 : 8;
      f.target_counts.push_back(Shown(ev.Value(at)) + "x" + Shown(ev.Value(at + 1)));
    }
  }
  f.excluded = Mod0140::Get_Property(db_, "集計除外部門");
  return f;
}

std::string BuiltRoundWatch::ChangedWords() const {
  const Facts now = ReadFacts();
  std::string words;
  const auto add = [](std::string& to, bool differs, const std::string& word) {
    if (differs) to += (to.empty() ? "" : "と") + word;
  };
  // The round's own heats and lanes changed: its rows and who holds them follow from that.
  const bool recounted = now.source_counts != facts_.source_counts;
  std::string of_source;
  add(of_source, !recounted && now.rows != facts_.rows, "記録");
  // Who holds the rows, where the results stand as they were (an entrant corrected in the entries).
  add(of_source, !recounted && now.rows == facts_.rows && now.holders != facts_.holders, "競技者");
  // The groups of the athletes the round holds before and after.
  bool regrouped = false;
  for (const auto& [key, group] : now.groups) {
    const auto was = facts_.groups.find(key);
    regrouped = regrouped || (was != facts_.groups.end() && was->second != group);
  }
  add(of_source, regrouped, "集計部門");
  add(of_source, now.qualifying != facts_.qualifying, "通過着・通過プラス");
  add(of_source, now.target_group != facts_.target_group, "番組編成対象部門");
  add(of_source, recounted, "組数・レーン数");
  add(of_source, now.excluded != facts_.excluded, "集計除外部門");
  const std::string source_name = RoundNameOf(db_, event_, source_);
  if (!of_source.empty()) add(words, true, source_name + "の" + of_source);
  for (size_t i = 0;
       i < rounds_.size() && i < now.target_counts.size() && i < facts_.target_counts.size(); ++i) {
    add(words, now.target_counts[i] != facts_.target_counts[i],
        RoundNameOf(db_, event_, rounds_[i].first) + "の組数・レーン数");
  }
  add(words, now.quota != facts_.quota, "県出場人数");
  return words.empty() ? source_name + "の記録" : words;
}

bool BuiltRoundWatch::Changed() const {
  if (!before_) return false;
  if (list_) {
    const ListMap now = ListNow();
    if (now.size() != list_before_.size()) return true;
    for (const auto& [key, on] : now) {
      const auto was = list_before_.find(key);
      if (was == list_before_.end() || was->second.place != on.place) return true;
    }
  }
  if (rounds_.empty()) return false;
  const GoingMap now = GoingOn(db_, event_, source_, relay_);
  if (now.size() != before_->size()) return true;
  for (const auto& [key, goer] : now) {
    const auto was = before_->find(key);
    if (was == before_->end() || was->second.going != goer.going) return true;
  }
  return false;
}

bool BuiltRoundWatch::Tell() {
  // Never asked while a caller's transaction holds the meet.
  if (!before_ || db_.InTransaction()) return true;
  if (CorrectionUnderWay(db_, event_, source_)) return false;
  const GoingMap after = GoingOn(db_, event_, source_, relay_);
  const auto gets = [](const GoingMap& m, const std::string& key, int g) {
    const auto it = m.find(key);
    return it != m.end() && it->second.going == g;
  };
  std::string built, lines;
  for (const auto& [round, b_pass] : rounds_) {
    const std::string name = RoundNameOf(db_, event_, round);
    built += (built.empty() ? "" : "と") + name;
    const int in = b_pass ? Going::kBIn : Going::kIn;
    const int draw = b_pass ? Going::kBDraw : Going::kDraw;
    const Built as_built = BuiltRound(db_, event_, round, relay_);
    std::set<std::string> came, went, drawn;
    bool draw_begun = false;  // a draw the round as built gives no open lane to
    for (const auto& [key, goer] : after) {
      const bool holds = as_built.held.count(key) > 0;
      if (goer.going == in && !holds) came.insert(goer.name);
      if (goer.going != draw) continue;
      drawn.insert(goer.name);
      if (!gets(*before_, key, draw) && (holds || as_built.empty == 0)) draw_begun = true;
    }
    for (const auto& [key, shown] : as_built.held) {
      if (!gets(after, key, in) && !gets(after, key, draw)) went.insert(shown);
    }
    if (!came.empty()) lines += "\n" + name + "に加わる：" + Sorted(came);
    if (!went.empty()) lines += "\n" + name + "から外れる：" + Sorted(went);
    if (draw_begun) lines += "\n" + name + "の抽選になる：" + Sorted(drawn);
  }
  const bool rounds_differ = !lines.empty();
  if (!rounds_differ) built.clear();
  if (list_) {
    const ListMap now = ListNow();
    const ListMap as_built = ListAsBuilt();
    std::set<std::string> came, went;
    std::vector<std::pair<int64_t, std::string>> moved;
    for (const auto& [key, on] : now) {
      const auto was = as_built.find(key);
      if (was == as_built.end()) {
        came.insert(on.name);
      } else if (was->second.place != on.place) {
        // A name ending in its affiliation's bracket needs no space before the places; a bib
        // alone would run into them (10213位).
        const bool bracketed =
            on.name.size() >= 3 && on.name.compare(on.name.size() - 3, 3, "）") == 0;
        moved.push_back({on.place, on.name + (bracketed ? "" : " ") +
                                       std::to_string(was->second.place) + "位→" +
                                       std::to_string(on.place) + "位"});
      }
    }
    for (const auto& [key, on] : as_built) {
      if (!now.count(key)) went.insert(on.name);
    }
    std::sort(moved.begin(), moved.end());
    std::vector<std::string> places;
    for (const auto& m : moved) places.push_back(m.second);
    const std::string name = kListName;
    std::string list_lines;
    if (!came.empty()) list_lines += "\n" + name + "に加わる：" + Sorted(came);
    if (!went.empty()) list_lines += "\n" + name + "から外れる：" + Sorted(went);
    if (!places.empty()) list_lines += "\n" + name + "の順位が変わる：" + Joined(places);
    if (!list_lines.empty()) {
      lines += list_lines;
      built += (built.empty() ? "" : "と") + name;
    }
  }
  if (lines.empty()) return true;
  const std::string text = ChangedWords() + "が変わり、" + built + "に進む競技者が変わりました。" +
                           lines + "\n" + built + "はすでに編成されています。編成し直しますか？";
  if (ryvale::MsgBox(text, ryvale::MsgButtons::kYesNoDefaultNo, ryvale::MsgIcon::kExclamation) ==
      ryvale::MsgAnswer::kYes) {
    // A rebuild of the rounds rebuilds the list with them; one that would place nobody keeps
    // them as built rather than empty them, told why as the dialog tells it.
    if (rounds_differ) {
      if (ryvale::fault_plant::Planted(6) || !TellsNobodyPlaced(db_, event_, source_)) {
        BanhenAsked(db_, event_, source_);
      }
    } else {
      RebuildPrefectureList(db_, event_);
    }
  }
  return true;
}

bool TellsNobodyPlaced(Database& db, int32_t eventId, int16_t sourceRound) {
  if (PlacedQualifiers(db, eventId, sourceRound) > 0) return false;
  ryvale::MsgBox(ryvale::ranking::TargetGroupNotice(db, eventId, sourceRound)
                     .value_or("次のラウンドに進む競技者がいないため、自動番組編成を行いません"
                               "でした。\n種目設定の通過人数（着・プラス）と、このラウンドの"
                               "記録と着順を確かめてください。"),
                 ryvale::MsgButtons::kOk, ryvale::MsgIcon::kExclamation, "自動番組編成");
  return true;
}

std::optional<int16_t> BanhenAsked(Database& db, int32_t eventId, int16_t sourceRound) {
  int16_t built = -1;
  // Asked among the batch's steps, the question names the event and the rounds it writes over.
  if (!AskAndWriteOver(
          db, eventId, RoundsBuilt(db, eventId, sourceRound),
          [&](const Overwritten& held) {
            return "上書きしますか？" + HeldRounds(db, eventId, held.rounds) +
                   AbsentNamed(db, eventId, held.rounds);
          },
          [&](const Overwritten& agreed) {
            built = Banhen(db, eventId, sourceRound, "", &agreed);
            return built != kBuildMoreTyped;
          })) {
    return std::nullopt;
  }
  return built;
}

int16_t Banhen(Database& db, int32_t eventId, int16_t sourceRound, const std::string& laneText,
               const Overwritten* agreed, const std::function<void()>& going_ahead) {
  return ryvale::Traced("Mod4000.Banhen", int16_t{-1}, [&]() -> int16_t {
    if (sourceRound >= 2 || sourceRound < 0) return -1;
    Transaction tx(db);
    // Read again under the write lock: another user may have typed into the rounds while the
    // operator was asked.
    if (agreed && ReadOverwritten(db, eventId, agreed->rounds).HoldsMoreThan(*agreed)) {
      return kBuildMoreTyped;
    }
    if (going_ahead) going_ahead();
    Mod0110::RankAll(db, eventId, sourceRound);
    const std::optional<EventRow> event = ReadEvent(db, eventId);
    if (!event) {
      tx.Commit();
      return -1;
    }
    const bool relay = event->kind == 1;
    const bool readings = ryvale::SchemaVersion >= "2008/01/01";

    const std::optional<Targets> targets = TargetsOf(*event, sourceRound);
    if (!targets) {
      tx.Commit();
      return -1;
    }
    const bool b_mode = targets->b_mode;
    std::vector<Pass> passes;
    for (const auto& [target, b_pass] : targets->passes) {
      Pass p;
      p.target = target;
      p.heats = event->heats[target];
      p.lanes = event->lanes[target];
      p.b_pass = b_pass;
      passes.push_back(std::move(p));
    }

    // Every lane is chosen before anything is cleared, so an unusable seed order changes nothing;
    // one that names a lane twice or one the round lacks would leave a qualifier out.
    for (const Pass& p : passes) {
      if (!laneText.empty() && SeedOrderFault(laneText, p.lanes)) {
        tx.Rollback();
        return -1;
      }
    }
    std::vector<std::vector<Placement>> plans(passes.size());
    int64_t leftover = 0;
    int32_t forced = 0;
    for (size_t i = 0; i < passes.size(); ++i) {
      Pass& p = passes[i];
      p.list = p.b_pass
                   ? ReadQualifiers(db, eventId, sourceRound, relay, Code::DrawAtCut,
                                    Code::BDrawAtCut, readings)
                   : ReadQualifiers(db, eventId, sourceRound, relay, 0, Code::DrawAtCut, readings);
      int64_t placed = 0;
      if (!PlanPass(p, laneText, leftover, plans[i], p.kept, placed, forced)) {
        tx.Rollback();
        return -1;
      }
      leftover = static_cast<int64_t>(p.heats) * p.lanes - placed;
    }
    for (size_t i = 0; i < passes.size(); ++i) {
      WritePass(db, eventId, passes[i], plans[i], relay, readings);
    }

    const std::string draws = DrawNotice(db, eventId, sourceRound, relay, passes);
    Execute2(db, eventId, sourceRound, event->kind, event->quota, b_mode);

    // The rounds built lost their entries and results: views of either refuse their next save.
    std::string counters;
    for (const Pass& p : passes) {
      for (const char* kind : {"[エントリー更新回数", "[記録更新回数"}) {
        const std::string c = kind + std::to_string(p.target) + "]";
        counters += c + " = " + c + " + 1, ";
      }
    }
    db.Execute("UPDATE [マスタ_実施競技_更新回数] SET " + counters +
                   "[エントリー更新回数9] = [エントリー更新回数9] + 1 WHERE [ID] = ?",
               eventId);
    tx.Commit();

    if (forced > 0) {
      ryvale::MsgBox(
          "レーンの抽選で、決まったレーンの区分に空きがなかったため、組の空いている"
          "レーンに入れた選手が " +
              std::to_string(forced) + " 人います。レーンを確認してください。",
          ryvale::MsgButtons::kOk, ryvale::MsgIcon::kExclamation, "自動番組編成");
    }
    if (!draws.empty()) {
      ryvale::MsgBox(draws, ryvale::MsgButtons::kOk, ryvale::MsgIcon::kExclamation, "自動番組編成");
    }
    if (b_mode) return static_cast<int16_t>(sourceRound == 0 ? 2 : 9);
    return passes.front().target;
  });
}

}  // namespace Mod4000
