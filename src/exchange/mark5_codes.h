#pragma once
// The codes MARK5 knows events and classes by, in both directions: the sex of a division, the
// standard three-digit event codes, the type and format codes of the events the standard table
// does not know, and the MARK5 event kinds an import maps back to event kind, time display and
// wind.

#include <optional>
#include <string>
#include <string_view>

namespace ryvale::exchange {

// SexCode of a division: 1 when its name holds "男", 2 when it holds "女", 3 both, 0 neither.
int SexCode(std::string_view division);

// The key an event name or a 規格 is compared by: half-width, ASCII in lower case, "×" as "x"
// ("１１０ｍＨ" -> "110mh", "ハンマー投" -> "ﾊﾝﾏｰ投", "4×100mR" and "４Ｘ１００ｍＲ" -> "4x100mr").
std::string Mark5Key(std::string_view text);

// The standard code of an event ("002", "081"...), by its name, 規格 (hurdle height or implement
// weight) and the sex code of its division; empty when the table gives none (an unknown name, or a
// known name whose 規格 or sex the table does not list).
std::string StandardEventCode(std::string_view event_name, std::string_view standard, int sex);

// Type and format code ("1".."11", "0".."2") of an event written to the event file, from its
// [種目種類], [風計測] and [タイム表示] (Null as nullopt) and its name. Both empty for a kind
// other than 0, 1 and 2.
struct Mark5TypeCodes {
  std::string type_code;
  std::string format_code;
};
Mark5TypeCodes EventTypeCodes(std::optional<int64_t> kind, bool wind,
                              std::optional<int64_t> time_display, std::string_view name);

// Frm9250.NarrowLongText: the text as it is when it takes at most 10 CP932 bytes, else in
// half-width characters (never cut, so it may stay longer).
std::string NarrowLongText(std::string_view text);

// What a MARK5 event kind (the 種目種類 of the event file) sets on an event: [種目種類],
// [タイム表示] and [風計測]. Nothing for a kind MARK5 has but this program does not map (4, 5...).
struct Mark5Kind {
  int event_kind = 0;
  int time_display = 0;
  bool wind = false;
};
std::optional<Mark5Kind> KindOfMark5(std::optional<int64_t> mark5_kind,
                                     std::string_view record_max);

}  // namespace ryvale::exchange
