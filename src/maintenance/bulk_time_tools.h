#pragma once
// Two bulk tools of the time-table and ground-condition views: the call time of every round
// shown under a time-table node set to its start time less some minutes (Frm4030), and the
// ground-condition log replaced by one empty row per day and whole hour (Frm4050).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"

namespace ryvale::maintenance {

// ---- Frm4030: bulk call times --------------------------------------------------------------

// The minutes box read as a number: the decimal number at its start, leading blanks skipped; 0
// when there is none ("45" -> 45, "-10" -> -10, "" -> 0).
int64_t LeadingMinutes(std::string_view text);
// The call time "HH:MM" that lies `minutes` before a start time ("10:00", 30 -> "09:30";
// "0:10", 30 -> "23:40"); nullopt when the start time reads as no time of day.
std::optional<std::string> CallTimeBefore(std::string_view start, int64_t minutes);

struct CallTimeResult {
  int rounds_written = 0;
  // "部門 種目 ラウンドn: text" of each start time that could not be read; its call time is kept.
  std::vector<std::string> unreadable;
};
// Frm4030.cmdOK_Click's update of rounds 0 to 2 of the events under node_key, in one
// transaction that raises the node's time-table counter. A round without a start time loses its
// call time.
CallTimeResult SetCallTimes(Database& db, std::string_view node_key, int64_t minutes);

// ---- Frm4050: bulk ground-condition rows ------------------------------------------------------

struct MonthDayValue {
  int month = 0, day = 0;
  bool operator==(const MonthDayValue&) const = default;
};

// The days from `from` to `to` ("MM/DD" or typed digits), both included, in date order. Where
// `to` reads earlier in the year, the shorter of the two readings wins: 05/19 to 05/18 is those
// two days, 12/30 to 01/02 runs over the new year. year places the first day (February 29).
// Empty when neither is given; nullopt when a given text is no date.
std::optional<std::vector<MonthDayValue>> ConditionDays(std::string_view from, std::string_view to,
                                                        int year);
// The whole hours from `from` to `to` ("H:MM" or typed digits), swapped when reversed: 9:30 to
// 12:00 gives 9, 10, 11. Empty when neither is given; nullopt when a given text is no time.
std::optional<std::vector<int>> ConditionHours(std::string_view from, std::string_view to);

// The year of the meet: that of its first day (期日1), else of its last (期日2), else this year.
int MeetYear(Database& db);

enum class ConditionGenerate { kDone, kNoDate, kNoTime, kBadDate, kBadTime, kNotEmpty };
// Frm4050.cmdOK_Click: writes one row per day and hour into the empty log and raises the
// ground-condition view's counter, in one transaction. A log that is no longer empty (another
// user generated or typed rows since the question) is left alone: kNotEmpty. Nothing is written
// unless it returns kDone.
ConditionGenerate GenerateConditionRows(Database& db, std::string_view date_from,
                                        std::string_view date_to, std::string_view time_from,
                                        std::string_view time_to, int year);
// The message of a refusal ("日付を設定してください" ...).
std::string ConditionGenerateMessage(ConditionGenerate result);

}  // namespace ryvale::maintenance
