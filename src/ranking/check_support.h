#pragma once
// What the result checks share: SQL text with its bound values, the filter clauses, the names
// of an event for location lines, and message blocks appended to CheckMessages.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "ranking/result_checks.h"

namespace ryvale::checks {

inline constexpr const char* kCrLf = "\r\n";

// SQL text built from fixed fragments; every value travels as a bound parameter.
class Query {
 public:
  Query& operator<<(std::string_view fragment) {
    sql_ += fragment;
    return *this;
  }
  // Appends one placeholder for the value.
  Query& Bind(DbValue value);
  // "   AND <column> IN (?, ...)" with the IDs bound; nothing for an empty list.
  Query& InList(std::string_view column, const Mod4060::IdList& ids);
  // The events, rounds and heats clauses, in that order.
  Query& Filters(const Mod4060::IdList& events, const Mod4060::IdList& rounds,
                 const Mod4060::IdList& heats);
  Statement Prepare(Database& db) const;
  const std::string& sql() const { return sql_; }

 private:
  std::string sql_;
  std::vector<DbValue> values_;
};

// The names a location line takes from an event's row of [マスタ_実施競技].
struct EventNames {
  std::string division;        // [部門名]
  std::string name;            // [種目名]
  std::string round_names[3];  // [ラウンド呼称0] .. [ラウンド呼称2]
  int64_t kind = 0;            // [種目種類], Null read as 0
  // The name of round r; rounds outside 0..2 have none.
  std::string RoundName(int64_t round) const;
  // " 部門名 種目名": how every location line begins.
  std::string Lead() const { return " " + division + " " + name; }
};

// Reads the event's row; throws when it is gone (the handler then decides).
EventNames ReadEvent(Database& db, int64_t event_id);

// An integer column that must fit 16 bits (round, heat, lane, place); Null gives null_value.
int64_t Small(const Statement& st, int col, int64_t null_value);

// A message block of one check: the header goes in before the first line only (or before every
// line with AddWithHeader). Lines are appended to CheckMessages at once, so a check left through
// the error handler keeps what it already reported.
class Block {
 public:
  explicit Block(std::string header) : header_(std::move(header)) {}
  // location begins with its blank; CR LF is added.
  void Add(const std::string& location);
  void AddWithHeader(const std::string& location);
  bool found() const { return found_; }

 private:
  std::string header_;
  bool found_ = false;
};

// An empty name, or one holding a question mark of either width (a character the entry could
// not take over from its source).
bool BadName(const std::string& name);

// Text forms of numbers in messages: plain decimal digits.
inline std::string Num(int64_t v) { return std::to_string(v); }

}  // namespace ryvale::checks
