#pragma once
// The meet's dates: reading a typed date, and moving every event round date with the first meet
// day (RoundDateAutoUpdate of the competition settings dialog).

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/database.h"

namespace ryvale::setup {

// A typed date: "2010/5/3", "2010-05-03", "2010年5月3日", or a month and day ("5/3", "5月3日")
// in current_year; a two-digit year means 1930..2029. Full-width digits and separators count as
// their half-width forms, surrounding blanks are ignored. nullopt when it is no calendar date.
std::optional<std::chrono::year_month_day> ReadDate(std::string_view text,
                                                    std::chrono::year current_year);
// The year of today's local date.
std::chrono::year CurrentYear();
// "YYYY/MM/DD".
std::string FormatDate(std::chrono::year_month_day day);

// A round date ("MM/DD", one-digit month or day accepted) as a day near the first meet day: in
// the year that puts it within half a year of first_day, so that a meet over a year end (and a
// 29 February of the following year) reads right. nullopt when it is no month and day, or a
// 29 February with no leap year that near.
std::optional<std::chrono::year_month_day> ReadRoundDate(std::string_view text,
                                                         std::chrono::year_month_day first_day);

// The round date moved by `days`, as "MM/DD"; nullopt when it does not read (it then stays as
// stored).
std::optional<std::string> ShiftRoundDate(std::string_view text,
                                          std::chrono::year_month_day old_first_day, int days);

// What a shift did.
struct DateShiftOutcome {
  int days = 0;           // new first day minus old first day
  int rows_changed = 0;   // event rows whose dates were rewritten
  int dates_skipped = 0;  // round dates left alone because they did not read
};

// Moves [日付0], [日付1] and [日付2] of every event by the days between the two first days, in one
// transaction on db that also raises the time-table counters when a date moved. nullopt, with
// nothing changed, when either first day does not read as a date. Throws DbError (nothing
// written) when the write fails.
std::optional<DateShiftOutcome> ShiftEventDates(Database& db, std::string_view old_first_day,
                                                std::string_view new_first_day,
                                                std::chrono::year current_year = CurrentYear());

// Frm0020.RoundDateAutoUpdate: ShiftEventDates, traced, its errors going to the central handler.
// True when the dates were shifted.
bool RoundDateAutoUpdate(Database& db, std::string_view old_first_day,
                         std::string_view new_first_day,
                         std::chrono::year current_year = CurrentYear());

}  // namespace ryvale::setup
