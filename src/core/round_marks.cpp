// Rounds marked unsettled by TEMP triggers of the connection; see round_marks.h.

#include "core/round_marks.h"

#include <sqlite3.h>

#include <array>
#include <atomic>
#include <set>
#include <string_view>
#include <tuple>

#include "core/database.h"

namespace ryvale::round_marks {

namespace detail {

struct Connection {
  Database* owner = nullptr;
  // A trigger ran since the marks were last taken: the next commit looks for marks.
  bool maybe_marked = false;
  // Counts the connection's transactions ended: a mark of an earlier one (a statement that
  // committed by itself leaves its marks until the next transaction drops them) is no mark of
  // this one, and does not spare a trigger its work.
  int64_t generation = 1;
  // The settler is settling: what it writes is no first write of the transaction.
  bool settling = false;
  // The ranking writes what it works out (Deriving).
  bool deriving = false;
  // A commit outside the commit path left marks: they are dropped before the next transaction.
  bool drop_marks = false;
  // The COMMIT running is the commit path's own.
  bool path_commit = false;
  // An outermost transaction is open (Began), and what stood in the TEMP table when it began: a
  // rollback of it takes its marks away, so whatever it marked is no longer there to leave.
  bool open = false;
  bool maybe_marked_at_begin = false;
  bool drop_marks_at_begin = false;
  // What the settler saw of each round before the transaction's first write to it.
  std::map<RoundKey, std::any> before;
  std::any notes;
  // Marks of this transaction known to stand in the TEMP table, unsettled: a row trigger asks
  // here whether its round is marked, rather than looking it up in the table for every row. Known
  // only while nothing may have taken a mark without a word: forgotten at each end of a
  // transaction, a round settled, a statement failed or a savepoint rolled back (Forget).
  std::set<std::tuple<int64_t, int64_t, int64_t>> known;
  uint64_t known_since = 0;
  // The statement that writes a mark, kept: preparing it costs more than writing the mark, and a
  // build writes a round's marks for every round it fills. Finalized by Detach.
  sqlite3_stmt* mark_insert = nullptr;
};

}  // namespace detail

namespace {

std::atomic<Settler*> g_settler{nullptr};
std::atomic<int64_t> g_left_unsettled{0};
// Counts the failed statements and savepoints rolled back of every connection (Forget).
std::atomic<uint64_t> g_forgotten{0};

using detail::Connection;

// The TEMP objects. A mark is a round (0 to 2) with what marked it; the rounds of an event
// touched as a whole are its three.
constexpr const char* kTables =
    "CREATE TEMP TABLE IF NOT EXISTS [確定待ちラウンド] ("
    "  [種目ID] INTEGER NOT NULL, [ラウンド] INTEGER NOT NULL, [変更] INTEGER NOT NULL,"
    "  [確定済] INTEGER NOT NULL, [世代] INTEGER NOT NULL,"
    "  PRIMARY KEY ([種目ID], [ラウンド], [変更])) WITHOUT ROWID;"
    "CREATE TEMP TABLE IF NOT EXISTS [確定待ち備考語] ([語] TEXT PRIMARY KEY) WITHOUT ROWID;";

// The columns each trigger reads; a file lacking one of them gets no trigger at all.
constexpr std::array<std::pair<const char*, std::string_view>, 8> kColumnsRead = {{
    // What the settle works out too: a writer that clears it leaves the round to settle again.
    {"マスタ_トラック記録",
     "種目ID ラウンド 組 着順 レーン 記録 記録詳細 失格棄権 備考 総合順位 順位集計部門 "
     "番組編成着順 "
     "次ラウンド進出"},
    {"マスタ_トラック風", "種目ID ラウンド 組 風"},
    {"マスタ_エントリー", "種目ID ラウンド 組 レーン ナンバー 競技者名 集計部門 参考記録"},
    {"マスタ_Rエントリー", "種目ID ラウンド 組 レーン チーム名 集計部門 参考記録"},
    {"マスタ_実施競技",
     "ID 種目種類 タイム表示 風計測 計測単位0 計測単位1 計測単位2 通過着0 通過着1 通過プラス0 "
     "通過プラス1 組数0 組数1 組数2 レーン数0 レーン数1 レーン数2 ラウンド呼称1 番編対象部門 "
     "部門名 種目名 県出場人数"},
    {"マスタ_大会記録ヘッダ", "ID 新記録備考表示 タイ記録備考表示 風力考慮なし 計測単位"},
    {"マスタ_大会記録本体", "マスタID 適用部門 種目名 記録"},
    {"マスタ_プロパティ", "プロパティ名 値"},
}};

// The columns of a result row the ranking works out, and the rest the triggers read.
constexpr std::string_view kRankedColumns = "総合順位 順位集計部門 番組編成着順 次ラウンド進出";
constexpr std::string_view kResultFacts =
    "種目ID ラウンド 組 着順 レーン 記録 記録詳細 失格棄権 備考";

void DerivingNow(sqlite3_context* ctx, int, sqlite3_value**) {
  const Connection* c = static_cast<std::shared_ptr<Connection>*>(sqlite3_user_data(ctx))->get();
  sqlite3_result_int(ctx, c->deriving ? 1 : 0);
}

// The marks known of the connection, emptied when something may have taken one since.
std::set<std::tuple<int64_t, int64_t, int64_t>>& Known(Connection* c) {
  const uint64_t now = g_forgotten.load(std::memory_order_relaxed);
  if (c->known_since != now) {
    c->known.clear();
    c->known_since = now;
  }
  return c->known;
}

// ryvale_round_unmarked(event, round, what): 1 unless the round is known marked `what`, or is
// none a mark can name (no event, no round, a round outside 0 to 2: the 県出場 list's rows), which
// the trigger's body would only pass over.
void UnmarkedNow(sqlite3_context* ctx, int, sqlite3_value** v) {
  const int round_type = sqlite3_value_type(v[1]);
  if (sqlite3_value_type(v[0]) == SQLITE_NULL || round_type == SQLITE_NULL ||
      (round_type == SQLITE_INTEGER &&
       (sqlite3_value_int64(v[1]) < 0 || sqlite3_value_int64(v[1]) > 2))) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  Connection* c = static_cast<std::shared_ptr<Connection>*>(sqlite3_user_data(ctx))->get();
  const bool known = Known(c).count({sqlite3_value_int64(v[0]), sqlite3_value_int64(v[1]),
                                     sqlite3_value_int64(v[2])}) > 0;
  sqlite3_result_int(ctx, known && sqlite3_value_type(v[0]) == SQLITE_INTEGER &&
                                  sqlite3_value_type(v[1]) == SQLITE_INTEGER
                              ? 0
                              : 1);
}

void GenerationNow(sqlite3_context* ctx, int, sqlite3_value**) {
  const Connection* c = static_cast<std::shared_ptr<Connection>*>(sqlite3_user_data(ctx))->get();
  sqlite3_result_int64(ctx, c->generation);
}

// The round holds no mark `what` waiting for the settle. A trigger's body runs only then: a round
// is marked once per transaction, not once per row, and a row write of a marked round costs one
// call that finds the mark known (Connection::known).
std::string Unmarked(const std::string& e, const std::string& r, What what) {
  return "ryvale_round_unmarked(" + e + ", " + r + ", " + std::to_string(what) + ")";
}

// Every round of the events `events` selects (from main.[マスタ_実施競技] AS e).
std::string TouchEvents(const std::string& events, What what) {
  const std::string from =
      " FROM main.[マスタ_実施競技] AS e,"
      " (SELECT 0 AS n UNION ALL SELECT 1 UNION ALL SELECT 2) AS k WHERE " +
      events;
  return "SELECT ryvale_round_touched(e.[ID], k.n)" + from +
         ";INSERT OR REPLACE INTO [確定待ちラウンド] SELECT e.[ID], k.n, " + std::to_string(what) +
         ", 0, ryvale_round_generation()" + from + ";";
}

// `a IS NOT b` for each column, byte for byte (a JET comparison would miss a change of case).
std::string AnyChanged(std::string_view columns) {
  std::string sql;
  size_t at = 0;
  while (at < columns.size()) {
    size_t end = columns.find(' ', at);
    if (end == std::string_view::npos) end = columns.size();
    const std::string c(columns.substr(at, end - at));
    sql += (sql.empty() ? "" : " OR ") + ("old.[" + c + "] IS NOT new.[" + c + "] COLLATE BINARY");
    at = end + 1;
  }
  return "(" + sql + ")";
}

std::string UpdateOf(std::string_view columns) {
  std::string list;
  size_t at = 0;
  while (at < columns.size()) {
    size_t end = columns.find(' ', at);
    if (end == std::string_view::npos) end = columns.size();
    list += (list.empty() ? "[" : ", [") + std::string(columns.substr(at, end - at)) + "]";
    at = end + 1;
  }
  return list;
}

// The remark words of the masters `masters` selects (from main.[マスタ_大会記録ヘッダ] AS h),
// kept as words rows may still carry once the records change.
std::string KeepWords(const std::string& masters) {
  return "INSERT OR IGNORE INTO [確定待ち備考語] SELECT w FROM ("
         " SELECT h.[新記録備考表示] AS w FROM main.[マスタ_大会記録ヘッダ] AS h WHERE " +
         masters +
         " UNION ALL SELECT h.[タイ記録備考表示] FROM main.[マスタ_大会記録ヘッダ] AS h WHERE " +
         masters + ") WHERE IFNULL(w, '') <> '';";
}

std::string Triggers() {
  std::string sql;
  const auto trigger = [&](const std::string& name, const std::string& when_on,
                           const std::string& condition, const std::string& body) {
    sql += "CREATE TEMP TRIGGER IF NOT EXISTS [確定_" + name + "] " + when_on +
           (condition.empty() ? "" : " WHEN " + condition) + " BEGIN " + body + " END;";
  };
  // Either round of a row changed (old and new) not yet marked `what`.
  const auto either_unmarked = [](What what) {
    return "(" + Unmarked("old.[種目ID]", "old.[ラウンド]", what) + " OR " +
           Unmarked("new.[種目ID]", "new.[ラウンド]", what) + ")";
  };
  // A row trigger runs for every row its statement writes, and SQLite gives each run a frame as
  // large as the trigger's whole program, cleared, whether its body runs or not: a row trigger
  // hands its rounds to ryvale_round_mark, which marks them (RoundMark).
  const auto request = [](const std::string& rounds, const std::string& bits) {
    return "SELECT ryvale_round_mark(" + rounds + ", " + bits + ");";
  };
  // A table of a round's rows: a row added or deleted, or a column read changed (`changed`: the
  // condition on a changed row, which holds only where a round is still to be marked;
  // `changed_bits`: 1 << What for each kind of change it made).
  const auto row_table = [&](const std::string& name, const std::string& table,
                             std::string_view columns, What added, const std::string& changed,
                             const std::string& changed_bits) {
    const std::string added_bit = std::to_string(1 << added);
    trigger(name + "_追加", "BEFORE INSERT ON main.[" + table + "]",
            Unmarked("new.[種目ID]", "new.[ラウンド]", added),
            request("new.[種目ID], new.[ラウンド], NULL, NULL", added_bit));
    trigger(name + "_削除", "BEFORE DELETE ON main.[" + table + "]",
            Unmarked("old.[種目ID]", "old.[ラウンド]", added),
            request("old.[種目ID], old.[ラウンド], NULL, NULL", added_bit));
    trigger(name + "_変更", "BEFORE UPDATE OF " + UpdateOf(columns) + " ON main.[" + table + "]",
            changed,
            request("old.[種目ID], old.[ラウンド], new.[種目ID], new.[ラウンド]", changed_bits));
  };
  // Results and winds: whatever changes in them is the round's results; what the ranking works
  // out of them, written by the ranking, changes nothing the settle reads. The ranking writes
  // those columns alone, row by row, and no trigger runs for it at all (one that runs only to
  // find nothing to do costs a sub-program and a statement journal a row); a writer that clears
  // them clears facts with them, and a whole row written changing only them still marks.
  row_table("記録", "マスタ_トラック記録", kResultFacts, kResults,
            "(" + AnyChanged(kResultFacts) + " OR (" + AnyChanged(kRankedColumns) +
                " AND NOT ryvale_round_deriving())) AND " + either_unmarked(kResults),
            std::to_string(1 << kResults));
  row_table("風", "マスタ_トラック風", kColumnsRead[1].second, kResults,
            AnyChanged(kColumnsRead[1].second) + " AND " + either_unmarked(kResults),
            std::to_string(1 << kResults));
  // Entries: the group and the roll call each say so; a slot or its athlete, who holds it.
  const auto entry_changed = [&](const std::string& who) {
    const std::string group = "old.[集計部門] IS NOT new.[集計部門] COLLATE BINARY";
    const std::string roll_call = "old.[参考記録] IS NOT new.[参考記録] COLLATE BINARY";
    const std::string slot = AnyChanged("種目ID ラウンド 組 レーン " + who);
    return std::pair{"(" + group + " AND " + either_unmarked(kGroup) + ") OR (" + roll_call +
                         " AND " + either_unmarked(kRollCall) + ") OR (" + slot + " AND " +
                         either_unmarked(kEntrant) + ")",
                     "(" + group + ") * " + std::to_string(1 << kGroup) + " + (" + roll_call +
                         ") * " + std::to_string(1 << kRollCall) + " + " + slot + " * " +
                         std::to_string(1 << kEntrant)};
  };
  const auto [single_changed, single_whats] = entry_changed("ナンバー 競技者名");
  row_table("個人", "マスタ_エントリー", kColumnsRead[2].second, kEntrant, single_changed,
            single_whats);
  const auto [relay_changed, relay_whats] = entry_changed("チーム名");
  row_table("リレー", "マスタ_Rエントリー", kColumnsRead[3].second, kEntrant, relay_changed,
            relay_whats);

  // The event's settings: every round of it.
  const std::string timing = "タイム表示 計測単位0 計測単位1 計測単位2";
  const std::string qualifying = "通過着0 通過着1 通過プラス0 通過プラス1";
  const std::string others =
      "種目種類 風計測 組数0 組数1 組数2 レーン数0 レーン数1 レーン数2 ラウンド呼称1 番編対象部門 "
      "部門名 種目名 県出場人数";
  const std::string all = timing + " " + qualifying + " " + others;
  trigger("種目_変更", "BEFORE UPDATE OF " + UpdateOf(all) + " ON main.[マスタ_実施競技]",
          AnyChanged(all),
          TouchEvents("e.[ID] = new.[ID] AND " + AnyChanged(timing), kResults) +
              TouchEvents("e.[ID] = new.[ID] AND " + AnyChanged(qualifying), kQualifying) +
              TouchEvents("e.[ID] = new.[ID] AND " + AnyChanged(others), kSettings) +
              // Renamed away from its records: their words may stay on its rows.
              KeepWords("old.[種目名] IS NOT new.[種目名] AND h.[ID] IN (SELECT b.[マスタID] FROM"
                        " main.[マスタ_大会記録本体] AS b WHERE b.[種目名] = old.[種目名])"));

  // The meet records: every round of the events of the record's name, and the words of its
  // master kept, as a record deleted or moved takes its words off rows.
  const std::string body_columns(kColumnsRead[6].second);
  trigger(
      "大会記録_追加", "BEFORE INSERT ON main.[マスタ_大会記録本体]", "",
      TouchEvents("e.[種目名] = new.[種目名]", kRecords) + KeepWords("h.[ID] = new.[マスタID]"));
  trigger(
      "大会記録_削除", "BEFORE DELETE ON main.[マスタ_大会記録本体]", "",
      TouchEvents("e.[種目名] = old.[種目名]", kRecords) + KeepWords("h.[ID] = old.[マスタID]"));
  trigger("大会記録_変更",
          "BEFORE UPDATE OF " + UpdateOf(body_columns) + " ON main.[マスタ_大会記録本体]",
          AnyChanged(body_columns),
          TouchEvents("e.[種目名] IN (old.[種目名], new.[種目名])", kRecords) +
              KeepWords("h.[ID] IN (old.[マスタID], new.[マスタID])"));
  const std::string header_columns = "新記録備考表示 タイ記録備考表示 風力考慮なし 計測単位";
  const std::string of_master =
      "e.[種目名] IN (SELECT b.[種目名] FROM main.[マスタ_大会記録本体] AS b"
      " WHERE b.[マスタID] = old.[ID])";
  trigger("記録マスタ_削除", "BEFORE DELETE ON main.[マスタ_大会記録ヘッダ]", "",
          TouchEvents(of_master, kRecords) + KeepWords("h.[ID] = old.[ID]"));
  trigger("記録マスタ_変更",
          "BEFORE UPDATE OF " + UpdateOf(header_columns) + " ON main.[マスタ_大会記録ヘッダ]",
          AnyChanged(header_columns),
          TouchEvents(of_master, kRecords) + KeepWords("h.[ID] = old.[ID]"));

  // The excluded ranking group: every track round of the meet.
  const std::string track = "e.[種目種類] IN (0, 1)";
  trigger("除外部門_追加", "BEFORE INSERT ON main.[マスタ_プロパティ]",
          "new.[プロパティ名] = '集計除外部門'", TouchEvents(track, kExcluded));
  trigger("除外部門_削除", "BEFORE DELETE ON main.[マスタ_プロパティ]",
          "old.[プロパティ名] = '集計除外部門'", TouchEvents(track, kExcluded));
  trigger("除外部門_変更", "BEFORE UPDATE OF [プロパティ名], [値] ON main.[マスタ_プロパティ]",
          "(old.[プロパティ名] = '集計除外部門' OR new.[プロパティ名] = '集計除外部門') AND " +
              AnyChanged("プロパティ名 値"),
          TouchEvents(track, kExcluded));
  return sql;
}

// Whether the file is a meet the triggers can read: not yet (no result table: a file whose
// tables are still to be made), never (a table or column lacking), or yes. Asked of SQLite's
// schema itself (no table-valued pragma), as it may be asked before anything else of the file was
// read.
enum class Meet { kNotYet, kNever, kYes };
Meet MeetOf(Database& db) {
  bool first = true;
  for (const auto& [table, columns] : kColumnsRead) {
    size_t at = 0;
    while (at < columns.size()) {
      size_t end = columns.find(' ', at);
      if (end == std::string_view::npos) end = columns.size();
      const std::string column(columns.substr(at, end - at));
      const int rc = sqlite3_table_column_metadata(db.handle(), "main", table, column.c_str(),
                                                   nullptr, nullptr, nullptr, nullptr, nullptr);
      if (rc == SQLITE_ERROR) return first ? Meet::kNotYet : Meet::kNever;
      if (rc != SQLITE_OK) throw DbError(rc, sqlite3_errmsg(db.handle()));
      first = false;
      at = end + 1;
    }
  }
  return Meet::kYes;
}

// The round (event, round) touched: shown to the settler before the transaction's first write
// to it. False when the settler failed, with the function's error set.
bool Touched(sqlite3_context* ctx, Connection* c, sqlite3_value* event,
             sqlite3_value* round_value) {
  if (sqlite3_value_type(event) != SQLITE_INTEGER ||
      sqlite3_value_type(round_value) != SQLITE_INTEGER) {
    return true;
  }
  const int64_t round = sqlite3_value_int64(round_value);
  if (round < 0 || round > 2) return true;
  c->maybe_marked = true;
  // A statement run outside any transaction commits by itself: nothing to tell after it.
  if (c->owner && sqlite3_get_autocommit(c->owner->handle())) return true;
  const RoundKey key{static_cast<int32_t>(sqlite3_value_int64(event)), static_cast<int16_t>(round)};
  Settler* settler = g_settler.load();
  if (!settler || !c->owner || c->settling || c->before.count(key)) return true;
  try {
    c->before.emplace(key, settler->Before(*c->owner, key));
  } catch (const std::exception& e) {
    sqlite3_result_error(ctx, e.what(), -1);
    return false;
  }
  return true;
}

void RoundTouched(sqlite3_context* ctx, int, sqlite3_value** v) {
  sqlite3_result_null(ctx);
  Touched(ctx, static_cast<std::shared_ptr<Connection>*>(sqlite3_user_data(ctx))->get(), v[0],
          v[1]);
}

// ryvale_round_mark(event, round, new event, new round, bits): a row trigger's rounds (the row as
// it was and as it is; Null where there is none) marked with each What whose bit (1 << What) is
// set, each round shown to the settler first. The marks are written by a
// statement of its own inside the row's: a mark its statement's failure leaves standing costs a
// settle that changes nothing.
void RoundMark(sqlite3_context* ctx, int, sqlite3_value** v) {
  sqlite3_result_null(ctx);
  Connection* c = static_cast<std::shared_ptr<Connection>*>(sqlite3_user_data(ctx))->get();
  sqlite3* h = sqlite3_context_db_handle(ctx);
  const int64_t bits = sqlite3_value_int64(v[4]);
  for (int i = 0; i < 4; i += 2) {
    if (!Touched(ctx, c, v[i], v[i + 1])) return;
    if (sqlite3_value_type(v[i]) == SQLITE_NULL) continue;
    // The kept statement, unless it is running (a mark written from inside its own write).
    const bool kept = c->mark_insert && !sqlite3_stmt_busy(c->mark_insert);
    sqlite3_stmt* st = kept ? c->mark_insert : nullptr;
    int rc = kept ? SQLITE_OK
                  : sqlite3_prepare_v2(h,
                                       "INSERT OR REPLACE INTO temp.[確定待ちラウンド]"
                                       " SELECT ?1, ?2, ?3, 0, ?4 WHERE ?2 BETWEEN 0 AND 2",
                                       -1, &st, nullptr);
    for (int what = kResults; rc == SQLITE_OK && what <= kExcluded; ++what) {
      if (!((bits >> what) & 1)) continue;
      sqlite3_bind_value(st, 1, v[i]);
      sqlite3_bind_value(st, 2, v[i + 1]);
      sqlite3_bind_int(st, 3, what);
      sqlite3_bind_int64(st, 4, c->generation);
      rc = sqlite3_step(st);
      if (rc == SQLITE_DONE) rc = sqlite3_reset(st);
      if (rc == SQLITE_OK && sqlite3_value_type(v[i]) == SQLITE_INTEGER &&
          sqlite3_value_type(v[i + 1]) == SQLITE_INTEGER) {
        const int64_t round = sqlite3_value_int64(v[i + 1]);
        if (round >= 0 && round <= 2) Known(c).insert({sqlite3_value_int64(v[i]), round, what});
      }
    }
    if (rc != SQLITE_OK) {
      sqlite3_result_error(ctx, sqlite3_errmsg(h), -1);
      sqlite3_result_error_code(ctx, rc);
      if (st && st == c->mark_insert) {
        sqlite3_reset(st);
      } else {
        sqlite3_finalize(st);
      }
      return;
    }
    if (st == c->mark_insert) continue;
    if (!c->mark_insert && c->owner && h == c->owner->handle()) {
      c->mark_insert = st;
    } else {
      sqlite3_finalize(st);
    }
  }
}

int OnCommit(void* data) {
  auto* c = static_cast<Connection*>(data);
  if (c->maybe_marked && !c->path_commit && g_settler.load()) {
    ++g_left_unsettled;
    c->drop_marks = true;
  }
  c->open = false;
  c->before.clear();
  c->known.clear();
  ++c->generation;
  return 0;
}

void OnRollback(void* data) {
  auto* c = static_cast<Connection*>(data);
  if (std::exchange(c->open, false)) {
    c->maybe_marked = c->maybe_marked_at_begin;
    c->drop_marks = c->drop_marks_at_begin;
  }
  c->before.clear();
  c->known.clear();
  ++c->generation;
}

}  // namespace

void SetSettler(Settler* settler) { g_settler = settler; }
Settler* GetSettler() { return g_settler.load(); }

int64_t CommitsLeftUnsettled() { return g_left_unsettled.load(); }

bool Install(Database& db) {
  if (db.marks()) return true;
  if (!g_settler.load() || db.ReadOnly()) return false;
  switch (MeetOf(db)) {
    case Meet::kNotYet:
      return false;
    case Meet::kNever:
      db.set_marks(nullptr);  // nothing to mark on this connection
      return true;
    case Meet::kYes:
      break;
  }
  auto c = std::make_shared<Connection>();
  c->owner = &db;
  sqlite3* h = db.handle();
  // The function keeps the marking alive as long as SQLite keeps the function.
  auto* kept = new std::shared_ptr<Connection>(c);
  const int rc = sqlite3_create_function_v2(
      h, "ryvale_round_touched", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, kept, RoundTouched, nullptr,
      nullptr, [](void* p) { delete static_cast<std::shared_ptr<Connection>*>(p); });
  if (rc != SQLITE_OK) throw DbError(rc, sqlite3_errmsg(h));
  auto* kept_too = new std::shared_ptr<Connection>(c);
  const int rc2 = sqlite3_create_function_v2(
      h, "ryvale_round_deriving", 0, SQLITE_UTF8 | SQLITE_DIRECTONLY, kept_too, DerivingNow,
      nullptr, nullptr, [](void* p) { delete static_cast<std::shared_ptr<Connection>*>(p); });
  if (rc2 != SQLITE_OK) throw DbError(rc2, sqlite3_errmsg(h));
  for (const auto& [name, args, function] : {std::tuple{"ryvale_round_unmarked", 3, &UnmarkedNow},
                                             std::tuple{"ryvale_round_mark", 5, &RoundMark}}) {
    auto* kept_also = new std::shared_ptr<Connection>(c);
    const int rc4 = sqlite3_create_function_v2(
        h, name, args, SQLITE_UTF8 | SQLITE_DIRECTONLY, kept_also, function, nullptr, nullptr,
        [](void* p) { delete static_cast<std::shared_ptr<Connection>*>(p); });
    if (rc4 != SQLITE_OK) throw DbError(rc4, sqlite3_errmsg(h));
  }
  auto* kept_as_well = new std::shared_ptr<Connection>(c);
  const int rc3 = sqlite3_create_function_v2(
      h, "ryvale_round_generation", 0, SQLITE_UTF8 | SQLITE_DIRECTONLY, kept_as_well, GenerationNow,
      nullptr, nullptr, [](void* p) { delete static_cast<std::shared_ptr<Connection>*>(p); });
  if (rc3 != SQLITE_OK) throw DbError(rc3, sqlite3_errmsg(h));
  // Every write that runs a trigger keeps a statement journal, and SQLite puts one that outgrows
  // 64 KiB in a file: kept in memory, with the marks, a large import writes no temporary file.
  // Set while the connection holds no TEMP object, which a change of it would drop.
  if (!db.QueryInt("SELECT 1 FROM sqlite_temp_master LIMIT 1")) {
    db.ExecScript("PRAGMA temp_store=MEMORY");
  }
  db.ExecScript(std::string(kTables) + Triggers());
  sqlite3_commit_hook(h, OnCommit, c.get());
  sqlite3_rollback_hook(h, OnRollback, c.get());
  db.set_marks(std::move(c));
  return true;
}

std::vector<Mark> Marked(Database& db) {
  std::vector<Mark> marks;
  if (!db.marks()) return marks;
  Statement st = db.Prepare(
      "SELECT [種目ID], [ラウンド], [変更] FROM temp.[確定待ちラウンド] WHERE [確定済] = 0"
      " ORDER BY 1, 2, 3");
  while (st.Step()) {
    const RoundKey key{static_cast<int32_t>(st.Int64(0)), static_cast<int16_t>(st.Int64(1))};
    if (marks.empty() || marks.back().event_id != key.first || marks.back().round != key.second) {
      marks.push_back({key.first, key.second, {}});
    }
    marks.back().what.push_back(static_cast<What>(st.Int64(2)));
  }
  return marks;
}

std::vector<std::string> FormerWords(Database& db) {
  std::vector<std::string> words;
  if (!db.marks()) return words;
  Statement st = db.Prepare("SELECT [語] FROM temp.[確定待ち備考語] ORDER BY 1");
  while (st.Step()) words.push_back(st.Text(0));
  return words;
}

void Unmark(Database& db, const RoundKey& round) {
  if (!db.marks()) return;
  db.Execute(
      "UPDATE temp.[確定待ちラウンド] SET [確定済] = 1 WHERE [種目ID] = ? AND [ラウンド] = ?",
      round.first, round.second);
  auto& known = db.marks()->known;
  known.erase(known.lower_bound({round.first, round.second, 0}),
              known.upper_bound({round.first, round.second, kExcluded}));
}

void UnmarkAll(Database& db) {
  if (!db.marks()) return;
  db.Execute("DELETE FROM temp.[確定待ちラウンド]");
  db.Execute("DELETE FROM temp.[確定待ち備考語]");
  db.marks()->known.clear();
  db.marks()->maybe_marked = false;
}

std::any* Notes(Database& db) { return db.marks() ? &db.marks()->notes : nullptr; }

void CommitBegun(Database& db) {
  std::optional<std::any> settled = detail::SettleBeforeCommit(db);
  detail::RunCommit(db);
  detail::AfterCommit(db, std::move(settled));
}

void Remove(Database& db) {
  detail::Connection* c = db.marks();
  if (!c) return;
  std::vector<std::string> names;
  {
    Statement st = db.Prepare(
        "SELECT [name] FROM sqlite_temp_master WHERE [type] = 'trigger' AND [name] LIKE '確定\\_%'"
        " ESCAPE '\\'");
    while (st.Step()) names.push_back(st.Text(0));
  }
  for (const std::string& name : names) db.ExecScript("DROP TRIGGER temp.[" + name + "]");
  detail::Detach(*c, db.handle());
  db.set_marks(nullptr);
  db.MarkAgainLater();
}

Deriving::Deriving(Database& db) {
  c_ = db.marks();
  if (!c_) return;
  was_ = std::exchange(c_->deriving, true);
}

Deriving::~Deriving() {
  if (c_) c_->deriving = was_;
}

void Never(Database& db) {
  if (db.marks()) Remove(db);
  db.set_marks(nullptr);
}

namespace detail {

void Moved(Connection& c, Database* owner) { c.owner = owner; }

void Forget() { g_forgotten.fetch_add(1, std::memory_order_relaxed); }

void Began(Database& db) {
  Connection* c = db.marks();
  if (!c) return;
  c->open = true;
  c->maybe_marked_at_begin = c->maybe_marked;
  c->drop_marks_at_begin = c->drop_marks;
  if (!c->drop_marks) return;
  c->drop_marks = false;
  UnmarkAll(db);
}

void Detach(Connection& c, sqlite3* handle) {
  c.owner = nullptr;
  sqlite3_finalize(c.mark_insert);
  c.mark_insert = nullptr;
  if (!handle) return;
  sqlite3_commit_hook(handle, nullptr, nullptr);
  sqlite3_rollback_hook(handle, nullptr, nullptr);
}

std::optional<std::any> SettleBeforeCommit(Database& db) {
  Connection* c = db.marks();
  Settler* settler = g_settler.load();
  if (!c || !settler || !c->maybe_marked) return std::nullopt;
  std::map<RoundKey, std::any> before = std::exchange(c->before, {});
  c->settling = true;
  try {
    std::any settled = settler->Settle(db, std::move(before));
    c->settling = false;
    return settled;
  } catch (...) {
    c->settling = false;
    throw;
  }
}

void RunCommit(Database& db) {
  Connection* c = db.marks();
  if (c) c->path_commit = true;
  try {
    db.ExecScript("COMMIT");
  } catch (...) {
    if (c) c->path_commit = false;
    throw;
  }
  if (c) {
    c->path_commit = false;
    c->open = false;  // a COMMIT that wrote nothing runs no commit hook
  }
}

void AfterCommit(Database& db, std::optional<std::any> settled) {
  Settler* settler = g_settler.load();
  if (settled && settler) settler->Committed(db, std::move(*settled));
}

}  // namespace detail

}  // namespace ryvale::round_marks
