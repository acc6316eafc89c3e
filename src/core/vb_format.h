#pragma once
// The number and date patterns of the program's texts, written as the patterns of the record
// office's documents have always been written ("0\:00\.00", "0\秒00", "+0\.0;-0\.0;0\.0",
// "yyyy/mm/dd hh:mm:ss").
//
// Number patterns: "0" is a digit position, zero-filled; the value's last digits take the
// rightmost positions and the leftmost "0" takes every remaining digit, so nothing is ever cut.
// A character after "\" is a literal; a space, "+", "-", "(", ")" and any non-ASCII character
// ("秒", "点") are literals as they stand. Up to three sections separated by ";" serve positive,
// negative (written without its sign) and zero values; with one section a negative value gets a
// leading "-".
//
// Date patterns: yyyy, mm, dd, hh, ss, with "/", ":", " " and "\"-escaped literals between them;
// mm means minutes right after hh or right before ss, the month otherwise.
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
std::string VbFormat(const std::tm& time, std::string_view pattern);
// The time point in local time.
std::string VbFormat(std::chrono::system_clock::time_point time, std::string_view pattern);

}  // namespace ryvale
