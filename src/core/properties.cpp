#include "core/properties.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

#include "core/error_handling.h"
#include "core/globals.h"

namespace {

using ryvale::Database;

// The log exists only from the schema after this date on.
bool SchemaHasCheckLog(std::string_view schema_version) { return schema_version > "2007/01/02"; }
bool SchemaHasCheckLog() { return SchemaHasCheckLog(ryvale::SchemaVersion); }

std::string Now() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, ryvale::kCheckDateFormat, &tm);
  return buf;
}

bool ReadNumber(std::string_view& text, size_t max_digits, unsigned& out) {
  size_t n = 0;
  while (n < text.size() && n < max_digits && text[n] >= '0' && text[n] <= '9') ++n;
  if (n == 0) return false;
  std::from_chars(text.data(), text.data() + n, out);
  text.remove_prefix(n);
  return true;
}

// "YYYY/MM/DD" (month and day may have one digit, "-" may separate) as a calendar day; nullopt
// for anything that is not a real date.
std::optional<std::chrono::year_month_day> ParseDay(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  unsigned y = 0, m = 0, d = 0;
  if (!ReadNumber(text, 4, y) || text.empty() || (text[0] != '/' && text[0] != '-')) {
    return std::nullopt;
  }
  const char sep = text[0];
  text.remove_prefix(1);
  if (!ReadNumber(text, 2, m) || text.empty() || text[0] != sep) return std::nullopt;
  text.remove_prefix(1);
  if (!ReadNumber(text, 2, d) || !text.empty()) return std::nullopt;
  std::chrono::year_month_day day{std::chrono::year(static_cast<int>(y)), std::chrono::month(m),
                                  std::chrono::day(d)};
  if (!day.ok()) return std::nullopt;
  return day;
}

// First instant of a day in the form of the log's stamps.
std::string StartOf(std::chrono::year_month_day day) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02u 00:00:00", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return buf;
}

}  // namespace

namespace ryvale {

std::optional<int> ChangeHeatStatusBit(std::string& flags, int heat, int bit, bool on) {
  if (heat < 1 || static_cast<size_t>(heat) > flags.size()) return std::nullopt;
  char& c = flags[static_cast<size_t>(heat) - 1];
  const int digit = c >= '0' && c <= '9' ? c - '0' : 0;
  c = static_cast<char>('0' + ((digit & 7 & ~bit) | (on ? bit : 0)));
  return digit;
}

}  // namespace ryvale

namespace Mod0140 {

std::string Get_Property(Database& db, std::string_view name) {
  return ryvale::Traced("Mod0140.Get_Property", std::string(), [&] {
    // A number stored in the value column reads as its text.
    return db
        .QueryText("SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?",
                   std::string(name))
        .value_or(std::string());
  });
}

}  // namespace Mod0140

namespace Mod5000 {

void CheckDateInsert(Database& db, int32_t event_id, int32_t round, int32_t heat,
                     ryvale::CheckKind kind) {
  ryvale::TracedVoid("Mod5000.CheckDateInsert", [&] {
    if (!SchemaHasCheckLog()) return;
    db.Execute(
        "INSERT INTO [ログ_チェック日時] ([種目ID], [ラウンド], [組], [チェック種類], "
        "[チェック日時])"
        " VALUES (?, ?, ?, ?, ?)",
        event_id, round, heat, static_cast<int>(kind), Now());
  });
}

void CheckDateDelete(Database& db, std::string_view from_date, std::string_view to_date) {
  CheckDateDelete(db, from_date, to_date, ryvale::SchemaVersion);
}

void CheckDateDelete(Database& db, std::string_view from_date, std::string_view to_date,
                     std::string_view schema_version) {
  ryvale::TracedVoid("Mod5000.CheckDateDelete", [&] {
    if (!SchemaHasCheckLog(schema_version)) return;
    std::optional<std::chrono::year_month_day> from, to;
    if (!from_date.empty() && !(from = ParseDay(from_date))) return;
    if (!to_date.empty() && !(to = ParseDay(to_date))) return;

    // Every line of the to date stays: the cut is the first instant of the following day.
    std::string sql = "DELETE FROM [ログ_チェック日時]";
    if (from && to) {
      sql += " WHERE [チェック日時] < ?1 OR [チェック日時] >= ?2";
    } else if (from) {
      sql += " WHERE [チェック日時] < ?1";
    } else if (to) {
      sql += " WHERE [チェック日時] >= ?2";
    }
    ryvale::Statement st = db.Prepare(sql);
    if (from) st.Bind(1, StartOf(*from));
    if (to) st.Bind(2, StartOf(std::chrono::sys_days(*to) + std::chrono::days(1)));
    st.Run();
  });
}

}  // namespace Mod5000
