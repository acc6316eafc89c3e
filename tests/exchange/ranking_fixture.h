#pragma once
// Small meets and ranking databases for the ranking exchange tests: events with their rounds,
// entry slots with results, field rows, relay teams with runners, and Jet files (made by the
// fixture writer) with an import table or the matching's four tables.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/database.h"
#include "support/jet_writer.h"

namespace ryvale::test {

using OptText = std::optional<std::string>;
using OptInt = std::optional<int64_t>;

inline OptText T(const char* s) { return s ? OptText(s) : std::nullopt; }

struct RoundSpec {
  const char* name = nullptr;
  const char* date = nullptr;
  const char* start = nullptr;
  int unit = 0;  // TimingUnit
};

// An event with rounds 0 to 2 as given; returns its ID.
inline int64_t AddEvent(Database& db, int order, const char* division, const char* name,
                        const char* kikaku, int kind, bool wind, int display, RoundSpec r0 = {},
                        RoundSpec r1 = {}, RoundSpec r2 = {}, int64_t master = 0) {
  db.Execute(
      "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [規格], [種目種類], [風計測],"
      " [タイム表示], [使用マスタID]) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      order, division, name, T(kikaku), kind, wind, display, master);
  const int64_t id = db.LastInsertId();
  db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
  const RoundSpec rounds[3] = {r0, r1, r2};
  for (int r = 0; r < 3; ++r) {
    const std::string d = std::to_string(r);
    // No heats and lanes, as a new event has; tests that list rounds set them.
    db.Execute("UPDATE [マスタ_実施競技] SET [ラウンド呼称" + d + "] = ?, [日付" + d +
                   "] = ?, [開始時刻" + d + "] = ?, [計測単位" + d + "] = ?, [組数" + d +
                   "] = 0, [レーン数" + d + "] = 0 WHERE [ID] = ?",
               T(rounds[r].name), T(rounds[r].date), T(rounds[r].start), rounds[r].unit, id);
  }
  return id;
}

// One entrant of a track round: the slot and its result row.
struct Runner {
  int heat = 1, lane = 1;
  OptInt bib{};
  const char* name = nullptr;
  const char* reading = nullptr;
  const char* grade = nullptr;
  const char* affiliation = nullptr;
  const char* prefecture = nullptr;
  OptInt time{};
  const char* status = nullptr;
  OptInt place{};
  OptInt overall{};
};

inline void AddRunner(Database& db, int64_t event, int round, const Runner& r) {
  db.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
      " [競技者名], [競技者名カナ], [学年], [所属], [都道府県]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "?)",
      event, round, r.heat, r.lane, r.bib, T(r.name), T(r.reading), T(r.grade), T(r.affiliation),
      T(r.prefecture));
  db.Execute(
      "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順], [着順],"
      " [レーン], [記録], [失格棄権], [総合順位]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      event, round, r.heat, r.lane, r.place, r.lane, r.time, T(r.status), r.overall);
}

inline void AddWind(Database& db, int64_t event, int round, int heat, OptInt wind) {
  db.Execute(
      "INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組], [風]) VALUES (?, ?, ?, ?)",
      event, round, heat, wind);
}

struct Jumper {
  int order = 1;
  OptInt bib{};
  const char* name = nullptr;
  const char* reading = nullptr;
  const char* grade = nullptr;
  const char* affiliation = nullptr;
  const char* prefecture = nullptr;
  OptInt mark{}, wind{}, official{}, official_wind{}, rank{};
  const char* status = nullptr;
};

inline void AddJumper(Database& db, int64_t event, const Jumper& j) {
  db.Execute(
      "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [競技者名カナ],"
      " [学年], [所属], [都道府県], [記録], [風], [公認記録], [公認風], [順位], [失格棄権])"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      event, j.order, j.bib, T(j.name), T(j.reading), T(j.grade), T(j.affiliation), T(j.prefecture),
      j.mark, j.wind, j.official, j.official_wind, j.rank, T(j.status));
}

// A relay member: bib, name, grade and leg (nothing: no leg).
struct Member {
  OptInt bib{};
  const char* name = nullptr;
  const char* grade = nullptr;
  OptInt leg{};
};

struct Team {
  int heat = 1, lane = 1;
  const char* team = nullptr;
  const char* prefecture = nullptr;
  std::vector<Member> members{};
  OptInt time{};
  const char* status = nullptr;
  OptInt place{};
  OptInt overall{};
};

inline void AddTeam(Database& db, int64_t event, int round, const Team& t) {
  db.Execute(
      "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名],"
      " [都道府県]) VALUES (?, ?, ?, ?, ?, ?)",
      event, round, t.heat, t.lane, T(t.team), T(t.prefecture));
  const int64_t id = db.LastInsertId();
  for (size_t n = 0; n < t.members.size(); ++n) {
    const std::string k = std::to_string(n + 1);
    const Member& m = t.members[n];
    db.Execute("UPDATE [マスタ_Rエントリー] SET [ナンバー" + k + "] = ?, [競技者名" + k +
                   "] = ?, [学年" + k + "] = ?, [走順" + k + "] = ? WHERE [ID] = ?",
               m.bib, T(m.name), T(m.grade), m.leg, id);
  }
  db.Execute(
      "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順], [着順],"
      " [レーン], [記録], [失格棄権], [総合順位]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      event, round, t.heat, t.lane, t.place, t.lane, t.time, T(t.status), t.overall);
}

inline void SetProperty(Database& db, const char* name, const char* value) {
  db.Execute("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", name);
  db.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", name, value);
}

// ---- ranking databases ------------------------------------------------------------------------

// Tbl_インポート with the given columns (text unless named otherwise below) and no rows.
inline JetTable ImportTable(const std::vector<std::string>& names) {
  JetTable t{"Tbl_インポート", {}, {}};
  for (const std::string& n : names) {
    JetType type = JetType::kText;
    if (n == "ID") type = JetType::kLong;
    if (n == "組" || n == "着順" || n == "学年1") type = JetType::kInteger;
    if (n == "記録") type = JetType::kLong;
    t.columns.push_back({n, type, 50});
  }
  return t;
}

// A mark row of Tbl_記録 or Tbl_記録_過去: event, category, corrected name, mark, hand-timed.
struct MarkRow {
  const char* event;
  const char* division;
  const char* name;
  JetValue mark;
  bool hand = false;
};

inline JetTable MarkTable(const char* table, const std::vector<MarkRow>& rows) {
  JetTable t{table,
             {{"ID", JetType::kLong},
              {"種目", JetType::kText, 50},
              {"部門", JetType::kText, 50},
              {"氏名", JetType::kText, 50},
              {"補正氏名", JetType::kText, 50},
              {"記録", JetType::kLong},
              {"手動計時", JetType::kBoolean}},
             {}};
  int64_t id = 0;
  for (const MarkRow& r : rows) {
    t.rows.push_back({JetValue(++id), JetValue(std::string(r.event)),
                      r.division ? JetValue(std::string(r.division)) : JetValue(),
                      JetValue(std::string(r.name)), JetValue(std::string(r.name)), r.mark,
                      JetValue(r.hand)});
  }
  return t;
}

inline JetTable SubstitutionTable(const std::vector<std::pair<const char*, const char*>>& pairs) {
  JetTable t{"Tbl_文字変換",
             {{"ID", JetType::kLong},
              {"変換前文字", JetType::kText, 20},
              {"変換後文字", JetType::kText, 20}},
             {}};
  int64_t id = 0;
  for (const auto& [from, to] : pairs) {
    t.rows.push_back({JetValue(++id), from ? JetValue(std::string(from)) : JetValue(),
                      to ? JetValue(std::string(to)) : JetValue()});
  }
  return t;
}

inline JetTable RankingEventTable(const std::vector<std::pair<const char*, int64_t>>& events) {
  JetTable t{"Tbl_種目", {{"種目", JetType::kText, 50}, {"表示順", JetType::kLong}}, {}};
  for (const auto& [name, order] : events) {
    t.rows.push_back({JetValue(std::string(name)), JetValue(order)});
  }
  return t;
}

}  // namespace ryvale::test
