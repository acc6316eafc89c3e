#include "core/master_propagation.h"

#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/ranking_hooks.h"
#include "core/schema_limits.h"
#include "core/text_utils.h"

namespace Mod0190 {
namespace {

using ryvale::Database;
using ryvale::Statement;
using ryvale::Transaction;

constexpr int16_t kIndividual = 0;
constexpr int16_t kRelay = 1;
constexpr int16_t kField = 2;

// The three counters of a round in [マスタ_実施競技_更新回数].
struct RoundCounters {
  const char* master_at_refresh;  // the master's [更新回数] the copies reflect
  const char* entries_now;        // raised by every saved change of the round's entries
  const char* entries_at_refresh;
};

const RoundCounters& CountersOf(int16_t round) {
  static const RoundCounters k0{"[競技者マスタ更新回数0]", "[エントリー更新回数0]",
                                "[エントリー競技者更新回数0]"};
  static const RoundCounters k1{"[競技者マスタ更新回数1]", "[エントリー更新回数1]",
                                "[エントリー競技者更新回数1]"};
  static const RoundCounters k2{"[競技者マスタ更新回数2]", "[エントリー更新回数2]",
                                "[エントリー競技者更新回数2]"};
  static const RoundCounters k9{"[競技者マスタ更新回数9]", "[エントリー更新回数9]",
                                "[エントリー競技者更新回数9]"};
  switch (round) {
    case 0:
      return k0;
    case 1:
      return k1;
    case 2:
      return k2;
    case 9:
      return k9;
    default:
      throw ryvale::Error(ryvale::errnum::kInvalidArgument,
                          "ラウンド " + std::to_string(round) + " には更新回数がありません。");
  }
}

// The master's change counter; nullopt when the master row is gone.
std::optional<std::optional<int64_t>> MasterCounter(Database& db, int32_t master_id) {
  Statement st = db.Prepare("SELECT [更新回数] FROM [マスタ_競技者M名称] WHERE [ID] = ?");
  st.BindAll(master_id);
  if (!st.Step()) return std::nullopt;
  return st.OptInt64(0);
}

// The copies reflect master counter n and the round's current entries. A NULL anywhere counts as
// not current.
bool IsCurrent(Database& db, int32_t event_id, const RoundCounters& c,
               const std::optional<int64_t>& n) {
  Statement st =
      db.Prepare(std::string("SELECT ") + c.master_at_refresh + ", " + c.entries_now + ", " +
                 c.entries_at_refresh + " FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?");
  st.BindAll(event_id);
  if (!st.Step()) throw ryvale::Error(3021, "現在のレコードがありません。");
  auto master = st.OptInt64(0);
  auto now = st.OptInt64(1);
  auto at_refresh = st.OptInt64(2);
  return n && master && now && at_refresh && *master == *n && *at_refresh == *now;
}

// Texts compare with NULL equal to "" and byte for byte, so that after the refresh a copy holds
// exactly what the master holds (a change of letter case reaches the copies too).
std::string Differs(const std::string& a, const std::string& b) {
  return "IFNULL(" + a + ", '') <> IFNULL(" + b + ", '') COLLATE BINARY";
}

// The event's master, for the statements below (event bound as ?1).
constexpr const char* kEventMaster =
    "(SELECT [使用マスタID] FROM [マスタ_実施競技] WHERE [ID] = ?1)";

// Copies of one competitor per row: individual slots, field rows, or relay member n. `bib`,
// `out_of_master` and the copied columns are the row's; `from` the master's columns they take.
// Only rows of event ?1 (and round ?2 when `by_round`) that an enabled master row joins are
// written: an entrant whose master row is gone or disabled keeps what the entry holds, since the
// outputs that refresh before they read must not empty it.
// The [ID]s of those rows whose copy the master `master` (an SQL expression) holds otherwise.
std::string ChangedCopies(const std::string& table, bool by_round, const std::string& bib,
                          const std::string& out_of_master, const std::vector<std::string>& to,
                          const std::vector<std::string>& from, const std::string& master) {
  std::string differs;
  for (size_t i = 0; i < to.size(); ++i) {
    if (i) differs += " OR ";
    differs += Differs("ent." + to[i], "m." + from[i]);
  }
  return "SELECT ent.[ID]"
         "    FROM [マスタ_実施競技] AS ev"
         "    JOIN " +
         table +
         " AS ent ON ent.[種目ID] = ev.[ID]"
         "    JOIN [マスタ_競技者詳細] AS m"
         "           ON m.[ナンバー] = ent." +
         bib + "          AND m.[マスタID] = " + master +
         " AND m.[無効] = 0"
         "   WHERE ev.[ID] = ?1" +
         (by_round ? " AND ent.[ラウンド] = ?2" : "") + "     AND ent." + out_of_master +
         " = 0"
         "     AND (" +
         differs + ")";
}

std::string CopyStatement(const std::string& table, bool by_round, const std::string& bib,
                          const std::string& out_of_master, const std::vector<std::string>& to,
                          const std::vector<std::string>& from) {
  std::string targets, values;
  for (size_t i = 0; i < to.size(); ++i) {
    if (i) {
      targets += ", ";
      values += ", ";
    }
    targets += to[i];
    values += "m." + from[i];
  }
  return "UPDATE " + table + " SET (" + targets + ") =" + " (SELECT " + values +
         "    FROM [マスタ_競技者詳細] AS m"
         "   WHERE m.[マスタID] = " +
         kEventMaster + "     AND m.[ナンバー] = " + table + "." + bib +
         " AND m.[無効] = 0"
         "   ORDER BY m.[ID] LIMIT 1)"
         " WHERE [ID] IN (" +
         ChangedCopies(table, by_round, bib, out_of_master, to, from, "ev.[使用マスタID]") + ")";
}

const std::vector<std::string>& CompetitorColumns() {
  static const std::vector<std::string> k{"[競技者名]", "[競技者名カナ]", "[学年]",
                                          "[所属]",     "[所属カナ]",     "[都道府県]"};
  return k;
}

std::string Member(const char* stem, int n) {
  return std::string("[") + stem + std::to_string(n) + "]";
}

void RunForRound(Database& db, const std::string& sql, int32_t event_id, int16_t round) {
  db.Execute(sql, event_id, round);
}

// --- the procedures, returning whether they completed -----------------------------------

bool TeamNames(Database& db, int32_t event_id, int16_t round) {
  return ryvale::Traced("Mod0190.EntryTeamUpdate", false, [&] {
    const int limit = ryvale::schema::TextByteLimit("マスタ_Rエントリー", "集計所属名");
    struct Change {
      int64_t id;
      std::optional<std::string> team;
      std::optional<std::string> name;
    };
    std::vector<Change> changes;
    Statement st = db.Prepare(
        "SELECT [ID], [チーム名], [集計所属名] FROM [マスタ_Rエントリー]"
        " WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY [ID]");
    st.BindAll(event_id, round);
    while (st.Step()) {
      std::optional<std::string> team = st.OptText(1);
      std::optional<std::string> name;
      if (team) {
        std::string part = Mod0000::FamilyNamePart(*team);
        if (limit > 0) part = Mod0000::LeftAnsi(part, limit);
        if (!part.empty()) name = part;
      }
      if (name != st.OptText(2)) changes.push_back({st.Int64(0), team, name});
    }
    if (changes.empty()) return true;  // the common case takes no write lock

    Transaction tx(db);
    // A team renamed by another user since the read above keeps what that user's pass wrote.
    Statement up = db.Prepare(
        "UPDATE [マスタ_Rエントリー] SET [集計所属名] = ?"
        " WHERE [ID] = ? AND [チーム名] IS ? COLLATE BINARY");
    for (const Change& c : changes) {
      up.BindAll(c.name, c.id, c.team).Run();
      up.Reset();
    }
    tx.Commit();
    return true;
  });
}

bool CompetitorCopies(Database& db, int32_t event_id, int16_t round, int16_t kind) {
  return ryvale::Traced("Mod0190.EntryCmptUpdate0", false, [&] {
    const std::vector<std::string>& kColumns = CompetitorColumns();
    Transaction tx(db);
    if (kind == kIndividual) {
      RunForRound(db,
                  CopyStatement("[マスタ_エントリー]", true, "[ナンバー]", "[マスタ外]", kColumns,
                                kColumns),
                  event_id, round);
    } else {
      // Field rows belong to the event's only round.
      db.Execute(CopyStatement("[マスタ_フィールド]", false, "[ナンバー]", "[マスタ外]", kColumns,
                               kColumns),
                 event_id);
    }
    tx.Commit();
    return true;
  });
}

bool RelayCopies(Database& db, int32_t event_id, int16_t round) {
  return ryvale::Traced("Mod0190.EntryCmptUpdate1", false, [&] {
    Transaction tx(db);
    // The team reading follows a same-named affiliation row of the master (any [無効]), except
    // that a reading of the slot's own is not replaced by an empty one. No such row: unchanged.
    const std::string reading =
        "IIF(IFNULL([マスタ_Rエントリー].[チーム名カナ], '') <> ''"
        " AND IFNULL(m.[所属カナ], '') = '', [マスタ_Rエントリー].[チーム名カナ], m.[所属カナ])";
    const std::string reading_of_ent =
        "IIF(IFNULL(ent.[チーム名カナ], '') <> ''"
        " AND IFNULL(m.[所属カナ], '') = '', ent.[チーム名カナ], m.[所属カナ])";
    RunForRound(db,
                "UPDATE [マスタ_Rエントリー] SET [チーム名カナ] ="
                " (SELECT " +
                    reading +
                    "    FROM [マスタ_競技者詳細] AS m"
                    "   WHERE m.[競技者名] IS NULL AND m.[マスタID] = " +
                    kEventMaster +
                    "     AND m.[所属] = [マスタ_Rエントリー].[チーム名]"
                    "   ORDER BY m.[ID] LIMIT 1)"
                    " WHERE [ID] IN (SELECT ent.[ID]"
                    "    FROM [マスタ_実施競技] AS ev"
                    "    JOIN [マスタ_Rエントリー] AS ent ON ent.[種目ID] = ev.[ID]"
                    "    JOIN [マスタ_競技者詳細] AS m"
                    "      ON m.[所属] = ent.[チーム名] AND m.[マスタID] = ev.[使用マスタID]"
                    "     AND m.[競技者名] IS NULL"
                    "   WHERE ev.[ID] = ?1 AND ent.[ラウンド] = ?2"
                    "     AND " +
                    Differs("ent.[チーム名カナ]", reading_of_ent) + ")",
                event_id, round);

    for (int n = 1; n <= 8; ++n) {
      RunForRound(
          db,
          CopyStatement("[マスタ_Rエントリー]", true, Member("ナンバー", n), Member("マスタ外", n),
                        {Member("競技者名", n), Member("学年", n)}, {"[競技者名]", "[学年]"}),
          event_id, round);
    }
    if (!TeamNames(db, event_id, round)) return false;
    tx.Commit();
    return true;
  });
}

bool RelayReadings(Database& db, int32_t event_id, int16_t round) {
  return ryvale::Traced("Mod0190.EntryCmptUpdate2", false, [&] {
    // Files of schemas before 2008/01/01 keep no member readings: nothing to do.
    if (!db.ColumnExists("マスタ_Rエントリー", "競技者名カナ1")) return true;
    Transaction tx(db);
    for (int n = 1; n <= 8; ++n) {
      RunForRound(
          db,
          CopyStatement("[マスタ_Rエントリー]", true, Member("ナンバー", n), Member("マスタ外", n),
                        {Member("競技者名カナ", n)}, {"[競技者名カナ]"}),
          event_id, round);
    }
    tx.Commit();
    return true;
  });
}

}  // namespace

std::vector<CopiesOfMaster> CopiesAMasterChanges() {
  const std::vector<std::string>& columns = CompetitorColumns();
  std::vector<CopiesOfMaster> out;
  out.push_back(
      {"[マスタ_エントリー]", "[ID] IN (" +
                                  ChangedCopies("[マスタ_エントリー]", false, "[ナンバー]",
                                                "[マスタ外]", columns, columns, "?2") +
                                  ")"});
  out.push_back(
      {"[マスタ_フィールド]", "[ID] IN (" +
                                  ChangedCopies("[マスタ_フィールド]", false, "[ナンバー]",
                                                "[マスタ外]", columns, columns, "?2") +
                                  ")"});
  for (int n = 1; n <= 8; ++n) {
    out.push_back(
        {"[マスタ_Rエントリー]",
         "[ID] IN (" +
             ChangedCopies("[マスタ_Rエントリー]", false, Member("ナンバー", n),
                           Member("マスタ外", n), {Member("競技者名", n), Member("学年", n)},
                           {"[競技者名]", "[学年]"}, "?2") +
             ")"});
  }
  return out;
}

void EntryCmptUpdate(Database& db, int32_t event_id, int16_t round, int32_t master_id,
                     int16_t kind) {
  ryvale::TracedVoid("Mod0190.EntryCmptUpdate", [&] {
    const RoundCounters& counters = CountersOf(round);
    if (kind == kRelay) TeamNames(db, event_id, round);
    if (master_id == 0) return;  // nothing to copy from

    auto n = MasterCounter(db, master_id);
    if (!n) return;  // the master was deleted
    // Views call this on every redraw: the common case is these two reads and nothing else.
    if (IsCurrent(db, event_id, counters, *n)) return;

    Transaction tx(db);
    n = MasterCounter(db, master_id);  // again, under the write lock
    if (!n) return;
    bool refreshed = true;
    switch (kind) {
      case kIndividual:
      case kField:
        refreshed = CompetitorCopies(db, event_id, round, kind);
        break;
      case kRelay:
        refreshed = RelayCopies(db, event_id, round) && RelayReadings(db, event_id, round);
        break;
      default:
        break;
    }
    // A refresh that did not complete leaves the round due, so the next call tries again.
    if (!refreshed) return;
    // The entry counter itself stays: the refresh is no entry change and must not invalidate
    // another user's entry lock.
    db.Execute(std::string("UPDATE [マスタ_実施競技_更新回数] SET ") + counters.master_at_refresh +
                   " = ?1, " + counters.entries_at_refresh + " = " + counters.entries_now +
                   " WHERE [ID] = ?2",
               *n, event_id);
    tx.Commit();
  });
}

void EntryCmptUpdate0(Database& db, int32_t event_id, int16_t round, int16_t kind) {
  CompetitorCopies(db, event_id, round, kind);
}

void EntryCmptUpdate1(Database& db, int32_t event_id, int16_t round) {
  RelayCopies(db, event_id, round);
}

void EntryCmptUpdate2(Database& db, int32_t event_id, int16_t round) {
  RelayReadings(db, event_id, round);
}

void EntryTeamUpdate(Database& db, int32_t event_id, int16_t round) {
  TeamNames(db, event_id, round);
}

void ReNewEntryRank(Database& db) {
  ryvale::TracedVoid("Mod0190.ReNewEntryRank", [&] {
    struct Event {
      int32_t id;
      std::optional<int64_t> kind;
      int32_t master_id;
    };
    std::vector<Event> events;
    Statement st =
        db.Prepare("SELECT [ID], [種目種類], [使用マスタID] FROM [マスタ_実施競技] ORDER BY [ID]");
    while (st.Step()) {
      events.push_back({static_cast<int32_t>(st.Int64(0)), st.OptInt64(1),
                        static_cast<int32_t>(st.OptInt64(2).value_or(0))});
    }
    for (const Event& e : events) {
      if (!e.kind) continue;
      const auto kind = static_cast<int16_t>(*e.kind);
      if (kind == kIndividual || kind == kRelay) {
        // Rounds not held have no rows, so refreshing and ranking them changes nothing.
        for (int16_t r = 0; r <= 2; ++r) {
          EntryCmptUpdate(db, e.id, r, e.master_id, kind);
          ryvale::Step([&] { ryvale::ranking_hooks::RankAll(db, e.id, r); });
        }
      } else if (kind == kField) {
        EntryCmptUpdate(db, e.id, 2, e.master_id, kField);
        ryvale::Step([&] { ryvale::ranking_hooks::RankField(db, e.id); });
      }
    }
  });
}

}  // namespace Mod0190
