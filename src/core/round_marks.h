#pragma once
// Rounds marked unsettled, in the database itself. What follows from the facts of a track round
// (record remarks, places and ranks, who goes on) is worked out by the round's settle, a layer
// above this one. No writer has to remember it: every write of a fact the settle reads marks the
// rounds it touches, through TEMP triggers a connection to a meet creates when it opens (the file
// keeps none, and runs none of its own), in a TEMP table of the connection. The one commit path
// (Transaction::Commit, and the reads that end their own transaction) settles every round marked
// before COMMIT, inside the same transaction, through the settler installed at start.
//
// The facts: a round's result rows and winds, its entries' slots, athletes, ranking groups and
// roll calls, the event's settings the settle reads, the meet records and their masters, and the
// meet's excluded ranking group. A round touched for the first time in a transaction is shown to
// the settler before the write, so that the settler can tell afterwards what the settle changed.

#include <any>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace ryvale {

class Database;

namespace round_marks {

// What a write changed, kept with each mark (a change of the meet records alone tells the views
// of the round that its remarks changed).
enum What : int {
  kResults = 1,     // result rows, winds, the event's timing and time form
  kGroup = 2,       // an entrant's ranking group (集計部門)
  kRollCall = 3,    // an entrant's roll call (参考記録)
  kEntrant = 4,     // who holds a slot, the slots themselves
  kQualifying = 5,  // 通過着, 通過プラス
  kSettings = 6,    // the event's other settings the settle (or the 県出場 list's watch) reads
  kRecords = 7,     // the meet records and their masters
  kExcluded = 8,    // the meet's excluded ranking group (集計除外部門)
};

using RoundKey = std::pair<int32_t, int16_t>;  // event, round (0 to 2)

namespace detail {
// The marking of one connection; Database holds it.
struct Connection;
}  // namespace detail

struct Mark {
  int32_t event_id = 0;
  int16_t round = 0;
  std::vector<What> what;
};

// The settle of the rounds marked, installed once at start by the layer that settles.
class Settler {
 public:
  virtual ~Settler() = default;
  // The round as it stands before the first write of a transaction to it (called from inside
  // that write: reads only).
  virtual std::any Before(Database& db, const RoundKey& round) = 0;
  // Inside the outermost transaction, before COMMIT: settles every round marked (Marked) and
  // takes the marks. `before` holds what Before gave for every round the transaction touched.
  // What it returns is handed to Committed once COMMIT has succeeded.
  virtual std::any Settle(Database& db, std::map<RoundKey, std::any> before) = 0;
  virtual void Committed(Database& db, std::any settled) = 0;
};

// The settler every connection uses; nullptr: marks are kept and nothing settles them.
void SetSettler(Settler* settler);
Settler* GetSettler();

// Creates the TEMP table and triggers on a connection to a meet that may write; a connection to
// any other file (a scratch database, a ranking database, one that lacks a column the triggers
// read) gets none. False when the file holds no table of a meet yet: asked again later.
// Database does it before each transaction until it is decided.
bool Install(Database& db);

// The rounds marked on the connection and not settled since, in event and round order, with
// what marked them since.
std::vector<Mark> Marked(Database& db);
// The remark words a change of the meet records took away (a record or master deleted, its
// words changed, an event renamed away from its records), which rows may still carry.
std::vector<std::string> FormerWords(Database& db);
// One round settled: it is marked again by the next write to it. All marks taken, with the former
// words (the commit path, once every round is settled).
void Unmark(Database& db, const RoundKey& round);
void UnmarkAll(Database& db);

// How many commits left a round marked: a write of a fact outside the commit path (a statement
// run outside any transaction, or a transaction ended by its own COMMIT). A writer of the program
// writes in a transaction; the soak checks that nothing else does. Such marks are dropped before
// the connection's next transaction, which settles only what it writes itself.
int64_t CommitsLeftUnsettled();

// COMMIT of a transaction begun by its own BEGIN (a read scope): what a write inside it marked is
// settled first, as Transaction::Commit settles.
void CommitBegun(Database& db);

// Before a change of the schema of a table the triggers read on this connection (a test making
// a file of an older version: ALTER TABLE checks every trigger that reads the table): the
// triggers go, and are made again before the connection's next transaction.
void Remove(Database& db);

// While it lives, the ranking writes what it works out of a round's facts (its ranks, heat places
// and codes): those writes mark nothing, as the settle would only work out the same again. A
// writer that clears them otherwise (データ一括クリア) marks the round.
class Deriving {
 public:
  explicit Deriving(Database& db);
  ~Deriving();
  Deriving(const Deriving&) = delete;
  Deriving& operator=(const Deriving&) = delete;

 private:
  detail::Connection* c_ = nullptr;
  bool was_ = false;
};

// A scratch connection that copies a meet's rows as they are, half a meet while it copies (the
// rebuild's work database): it marks nothing, and its commits settle nothing.
void Never(Database& db);

// What the settler keeps with a connection between its commits and its notices; nullptr on a
// connection that marks nothing.
std::any* Notes(Database& db);

namespace detail {
// Made by Install; the connection's owner follows a move of its Database.
void Moved(Connection& c, Database* owner);
// A statement failed or a savepoint was rolled back, on any connection: a mark may have gone
// with it, and no connection trusts what it knew of its marks.
void Forget();
// The connection closing: its hooks go, and a statement SQLite still finishes runs no settler.
void Detach(Connection& c, sqlite3* handle);
// An outermost transaction begun: marks a commit outside the path left are dropped.
void Began(Database& db);
// The commit path of an outermost transaction, in three steps: the rounds marked settled inside
// it (nothing on a connection that marks none or had nothing marked), COMMIT, and what the settle
// gave handed to the settler once COMMIT has succeeded.
std::optional<std::any> SettleBeforeCommit(Database& db);
void RunCommit(Database& db);
void AfterCommit(Database& db, std::optional<std::any> settled);
}  // namespace detail

}  // namespace round_marks
}  // namespace ryvale
