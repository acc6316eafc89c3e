#include "programme/heat_building.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/named_queries.h"
#include "core/prompter.h"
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
  Statement st = db.Prepare(
      "SELECT * FROM (" +
      Mod0200::QuerySql(relay ? "トラック記録抽出リレー走者カナ付" : "トラック記録抽出個人") +
      ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [次ラウンド進出] >= ? AND [次ラウンド進出] < ?"
      " ORDER BY [次ラウンド進出], [番組編成着順], [記録], [記録詳細], [組], [画面表示順]");
  st.BindAll(event_id, round, from, to);
  std::vector<Qualifier> list;
  while (st.Step()) {
    Qualifier q;
    q.code = st.OptInt64("次ラウンド進出");
    if (!relay) {
      for (const char* c : kIndividualColumns) q.values.push_back(st.Value(c));
    } else {
      for (const char* c : kTeamColumns) q.values.push_back(st.Value(c));
      // Every member goes on in his place; the legs are the new round's to set, as teams change
      // runners between rounds.
      for (size_t m = 0; m < q.members.size(); ++m) {
        for (size_t s = 0; s < std::size(kMemberStems); ++s) {
          if (s == 4 && !readings) continue;
          q.members[m][s] = st.Value(std::string(kMemberStems[s]) + std::to_string(m + 1));
        }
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
  EntryRecordClear(db, true, true, {event_id}, pass.target);
  std::string sql;
  if (!relay) {
    sql = "UPDATE [マスタ_エントリー] SET ";
    for (size_t i = 0; i < std::size(kIndividualColumns); ++i) {
      sql += std::string(i ? ", [" : "[") + kIndividualColumns[i] + "] = ?";
    }
  } else {
    sql = "UPDATE [マスタ_Rエントリー] SET ";
    for (size_t i = 0; i < std::size(kTeamColumns); ++i) {
      sql += std::string(i ? ", [" : "[") + kTeamColumns[i] + "] = ?";
    }
    for (int m = 1; m <= 8; ++m) {
      const std::string d = std::to_string(m);
      sql += ", [走順" + d + "] = NULL";
      for (size_t s = 0; s < std::size(kMemberStems); ++s) {
        if (s == 4 && !readings) continue;
        sql += ", [" + std::string(kMemberStems[s]) + d + "] = ?";
      }
    }
  }
  sql += " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [レーン] = ?";
  Statement st = db.Prepare(sql);
  for (const Placement& p : placements) {
    st.Reset();
    int i = 0;
    for (const DbValue& v : p.who->values) st.Bind(++i, v);
    if (relay) {
      for (const auto& member : p.who->members) {
        for (size_t s = 0; s < std::size(kMemberStems); ++s) {
          if (s == 4 && !readings) continue;
          if (s == 3 && std::holds_alternative<std::monostate>(member[s])) {
            st.Bind(++i, 0);  // [マスタ外n] is never NULL
          } else {
            st.Bind(++i, member[s]);
          }
        }
      }
    }
    st.Bind(i + 1, event_id).Bind(i + 2, static_cast<int>(pass.target));
    st.Bind(i + 3, p.heat).Bind(i + 4, p.lane);
    st.Run();
  }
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

std::map<std::string, int> GoingOn(Database& db, int32_t event_id, int16_t source, bool relay) {
  Mod0110::RankAll(db, event_id, source);
  std::map<std::string, int> going;
  for (const Qualifier& q :
       ReadQualifiers(db, event_id, source, relay, 0, Code::BDrawAtCut + 1, false)) {
    const int64_t c = q.code.value_or(Code::Out);
    going[NameOf(q, relay)] = c < Code::DrawAtCut    ? Going::kIn
                              : c == Code::DrawAtCut ? Going::kDraw
                              : c < Code::BDrawAtCut ? Going::kBIn
                                                     : Going::kBDraw;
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

// Whether a heat of the round shows one athlete on two rows: a bib or lane typed onto a row while
// the row he came from still shows him, the correction under way.
bool CorrectionUnderWay(Database& db, int32_t event_id, int16_t round) {
  return db.QueryInt(
             "SELECT 1 FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ?"
             " AND [レーン] IS NOT NULL GROUP BY [組], [レーン] HAVING COUNT(*) > 1 LIMIT 1",
             event_id, round)
      .has_value();
}

// Who went on before a correction got under way, by meet file, event and round: the saves that
// complete it are judged against that, so a swap of two runners typed bib by bib tells nothing
// of the moment one of them stood nowhere.
using HeldKey = std::tuple<std::string, int32_t, int16_t>;
std::map<HeldKey, std::map<std::string, int>>& HeldBefore() {
  static std::map<HeldKey, std::map<std::string, int>> held;
  return held;
}

}  // namespace

BuiltRoundWatch::BuiltRoundWatch(Database& db, int32_t eventId, int16_t sourceRound)
    : db_(db), event_(eventId), source_(sourceRound) {
  const std::optional<EventRow> event = ReadEvent(db, eventId);
  if (!event || event->kind > 1) return;
  const std::optional<Targets> targets = TargetsOf(*event, sourceRound);
  if (!targets) return;
  for (const auto& [round, b_pass] : targets->passes) {
    rounds_.push_back({round, b_pass});
  }
  if (std::none_of(rounds_.begin(), rounds_.end(),
                   [&](const auto& r) { return HoldsEntrant(db, eventId, r.first); })) {
    rounds_.clear();
    return;
  }
  relay_ = event->kind == 1;
  const auto held = HeldBefore().find({db.path().string(), eventId, sourceRound});
  before_ = held != HeldBefore().end() ? held->second : GoingOn(db, eventId, sourceRound, relay_);
}

void BuiltRoundWatch::Tell() {
  // Never asked while a caller's transaction holds the meet.
  if (!before_ || db_.InTransaction()) return;
  const HeldKey key{db_.path().string(), event_, source_};
  if (CorrectionUnderWay(db_, event_, source_)) {
    HeldBefore().emplace(key, *before_);
    return;
  }
  HeldBefore().erase(key);
  const std::map<std::string, int> after = GoingOn(db_, event_, source_, relay_);
  if (after == *before_) return;
  const auto had = [](const std::map<std::string, int>& m, const std::string& who, int g) {
    const auto it = m.find(who);
    return it != m.end() && it->second == g;
  };
  std::string built, lines;
  for (const auto& [round, b_pass] : rounds_) {
    const std::string name = RoundNameOf(db_, event_, round);
    built += (built.empty() ? "" : "と") + name;
    const int in = b_pass ? Going::kBIn : Going::kIn;
    const int draw = b_pass ? Going::kBDraw : Going::kDraw;
    std::vector<std::string> came, went, drawn;
    std::set<std::string> everyone;
    for (const auto& entry : *before_) everyone.insert(entry.first);
    for (const auto& entry : after) everyone.insert(entry.first);
    for (const std::string& who : everyone) {
      const bool was = had(*before_, who, in) || had(*before_, who, draw);
      const bool is = had(after, who, in) || had(after, who, draw);
      if (had(after, who, in) && !had(*before_, who, in)) came.push_back(who);
      if (was && !is) went.push_back(who);
      if (had(after, who, draw) && !had(*before_, who, draw)) drawn.push_back(who);
    }
    if (!came.empty()) lines += "\n" + name + "に加わる：" + Joined(came);
    if (!went.empty()) lines += "\n" + name + "から外れる：" + Joined(went);
    if (!drawn.empty()) lines += "\n" + name + "の抽選になる：" + Joined(drawn);
  }
  if (lines.empty()) return;
  const std::string text = RoundNameOf(db_, event_, source_) + "の記録が変わり、" + built +
                           "に進む競技者が変わりました。" + lines + "\n" + built +
                           "はすでに編成されています。編成し直しますか？";
  if (ryvale::MsgBox(text, ryvale::MsgButtons::kYesNoDefaultNo, ryvale::MsgIcon::kExclamation) ==
      ryvale::MsgAnswer::kYes) {
    BanhenAsked(db_, event_, source_);
  }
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
