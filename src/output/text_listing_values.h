#pragma once
// Values the text listings and CSV exports write alike: the wind, the default file name of their
// save dialogs, the leading number of a property and the readings in half-width katakana.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database.h"

namespace ryvale::output {

// The stored wind (tenths of m/s) as "+1.5m", "-0.3m" and "0.0m"; with blank_zero a calm is
// " 0.0m". Nothing for no wind.
std::string WindText(std::optional<int64_t> wind, bool blank_zero = false);

// The first meet day (期日1, "YYYY/MM/DD") as YYMMDD followed by word; the word alone when the
// day is empty or no date (a day that is no date never becomes part of a path).
std::string DayFileName(std::string_view first_day, std::string_view word);
std::string DayFileName(Database& db, std::string_view word);

// The number a text begins with, as the properties are read ("6位" -> 6, "" -> 0, "x" -> 0).
int64_t LeadingNumber(std::string_view text);

// A reading as half-width katakana (hiragana and full-width katakana made half-width).
std::string HalfKana(std::string_view reading);

// The event's name followed by "(" 規格 ")" when asked for and the event has one.
std::string EventText(std::string_view name, std::string_view kikaku, bool withKikaku);

}  // namespace ryvale::output
