#include "setup/date_shift.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "core/text_utils.h"
#include "core/update_counters.h"
#include "core/width_kana.h"

namespace ryvale::setup {

namespace {

using namespace std::chrono;

std::u32string Trimmed(std::string_view text) {
  std::u32string s = cp932::ToU32(widthkana::ToNarrow(text));
  auto blank = [](char32_t c) { return c == U' ' || c == U'\t' || c == U'\u3000'; };
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::optional<year_month_day> Make(int y, int m, int d) {
  if (m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  year_month_day day{year(y), month(static_cast<unsigned>(m)),
                     std::chrono::day(static_cast<unsigned>(d))};
  if (!day.ok()) return std::nullopt;
  return day;
}

// Month and day of "M/D" with one or two digits each.
bool ReadMonthDay(std::string_view text, int& m, int& d) {
  std::vector<int> numbers, digits;
  std::u32string separators;
  if (!Mod0000::SplitDateNumbers(Trimmed(text), numbers, digits, separators)) return false;
  if (separators != U"/" || numbers.size() != 2 || digits[0] > 2 || digits[1] > 2) return false;
  m = numbers[0];
  d = numbers[1];
  return true;
}

}  // namespace

std::optional<year_month_day> ReadDate(std::string_view text, year current_year) {
  std::vector<int> numbers, digits;
  std::u32string separators;
  if (!Mod0000::SplitDateNumbers(Trimmed(text), numbers, digits, separators)) return std::nullopt;
  if (separators == U"//" || separators == U"--" || separators == U"年月日" ||
      separators == U"年月") {
    if (numbers.size() != 3 || digits[0] == 3 || digits[1] > 2 || digits[2] > 2) {
      return std::nullopt;
    }
    int y = numbers[0];
    if (digits[0] <= 2) y += y < 30 ? 2000 : 1900;
    return Make(y, numbers[1], numbers[2]);
  }
  if (separators == U"/" || separators == U"月日" || separators == U"月") {
    if (numbers.size() != 2 || digits[0] > 2 || digits[1] > 2) return std::nullopt;
    return Make(static_cast<int>(current_year), numbers[0], numbers[1]);
  }
  return std::nullopt;
}

year CurrentYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return year(local.tm_year + 1900);
}

std::string FormatDate(year_month_day day) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d/%02u/%02u", static_cast<int>(day.year()),
                static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
  return buf;
}

std::optional<year_month_day> ReadRoundDate(std::string_view text, year_month_day first_day) {
  int m = 0, d = 0;
  if (!ReadMonthDay(text, m, d)) return std::nullopt;
  const sys_days anchor{first_day};
  const int y = static_cast<int>(first_day.year());
  for (int candidate : {y, y + 1, y - 1}) {
    auto day = Make(candidate, m, d);
    if (!day) continue;
    const int distance = (sys_days{*day} - anchor).count();
    if (distance >= -183 && distance <= 183) return day;
  }
  return std::nullopt;
}

std::optional<std::string> ShiftRoundDate(std::string_view text, year_month_day old_first_day,
                                          int days) {
  auto day = ReadRoundDate(text, old_first_day);
  if (!day) return std::nullopt;
  const year_month_day moved{sys_days{*day} + std::chrono::days(days)};
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02u/%02u", static_cast<unsigned>(moved.month()),
                static_cast<unsigned>(moved.day()));
  return std::string(buf);
}

std::optional<DateShiftOutcome> ShiftEventDates(Database& db, std::string_view old_first_day,
                                                std::string_view new_first_day, year current_year) {
  const auto old_day = ReadDate(old_first_day, current_year);
  const auto new_day = ReadDate(new_first_day, current_year);
  if (!old_day || !new_day) return std::nullopt;

  DateShiftOutcome outcome;
  outcome.days = (sys_days{*new_day} - sys_days{*old_day}).count();

  struct Row {
    int64_t id;
    std::optional<std::string> dates[3];
  };
  Transaction tx(db);
  std::vector<Row> rows;
  {
    Statement st =
        db.Prepare("SELECT [ID], [日付0], [日付1], [日付2] FROM [マスタ_実施競技] ORDER BY [ID]");
    while (st.Step()) {
      rows.push_back({st.Int64(0), {st.OptText(1), st.OptText(2), st.OptText(3)}});
    }
  }
  Statement update = db.Prepare(
      "UPDATE [マスタ_実施競技] SET [日付0] = ?, [日付1] = ?, [日付2] = ? WHERE [ID] = ?");
  for (Row& row : rows) {
    bool changed = false;
    for (auto& date : row.dates) {
      if (!date || date->empty()) continue;
      auto moved = ShiftRoundDate(*date, *old_day, outcome.days);
      if (!moved) {
        ++outcome.dates_skipped;
        continue;
      }
      if (*moved != *date) {
        *date = *moved;
        changed = true;
      }
    }
    if (!changed) continue;
    update.Reset();
    update.BindAll(row.dates[0], row.dates[1], row.dates[2], row.id);
    update.Run();
    ++outcome.rows_changed;
  }
  if (outcome.rows_changed > 0) Mod0130::RaiseTimeTableCounters(db);
  tx.Commit();
  return outcome;
}

bool RoundDateAutoUpdate(Database& db, std::string_view old_first_day,
                         std::string_view new_first_day, year current_year) {
  return Traced("Frm0020.RoundDateAutoUpdate", false, [&] {
    return ShiftEventDates(db, old_first_day, new_first_day, current_year).has_value();
  });
}

}  // namespace ryvale::setup
