#pragma once
// The number and date patterns of the program's texts, written as the patterns of the record
// office's documents have always been written ("0\:00\.00", "#0m00", "+0\.0;-0\.0;0\.0", "#組",
// "yyyy/mm/dd hh:mm:ss", "YYYY年M月D日(aaa)").
//
// Literals, in both kinds of pattern: a character after "\", text between double quotes, and any
// non-ASCII character ("秒", "組", "年") as it stands.
//
// Number patterns: "0" is a digit position that shows a digit or 0, "#" one that shows a digit or
// nothing. The value's last digits take the rightmost positions and the leftmost position takes
// every remaining digit, so nothing is ever cut. A space, "+", "-", "(", ")" and "m" (metres) are
// literals as they stand; "." is not, since it would mean a decimal point. Up to three sections
// separated by ";" serve positive, negative (written without its sign) and zero values; with one
// section a negative value gets "-" before its first digit.
//
// Date patterns, letters in either case: yyyy yy, m mm (the month, or minutes right after h/hh or
// right before s/ss), d dd, h hh, n nn, s ss (the doubled forms zero-filled to two digits), aaa
// (日..土) and aaaa (日曜日..土曜日); "/", ":", " ", "(" and ")" are literals as they stand.
//
// Anything else in a pattern throws ryvale::Error (invalid argument): a pattern this formatter
// does not know is a programming error, never silently guessed at.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace ryvale {

std::string VbFormat(std::int64_t value, std::string_view pattern);
// A whole number written as text of any length: an optional "-" then ASCII digits ("0012345",
// "-5"); leading zeros add nothing. Other text throws ryvale::Error (invalid argument).
std::string VbFormat(std::string_view number, std::string_view pattern);
// The weekday comes from the date fields; tm_wday and tm_yday are not read. A date outside the
// years 100 to 9999, or a field outside its range (month 0-11, day 1-31, hour 0-23, minute 0-59,
// second 0-60), throws ryvale::Error (invalid argument).
std::string VbFormat(const std::tm& time, std::string_view pattern);
// The time point in local time.
std::string VbFormat(std::chrono::system_clock::time_point time, std::string_view pattern);

}  // namespace ryvale
