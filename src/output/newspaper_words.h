#pragma once
// The words of the newspaper results text (Frm9020): the newspaper's name of an event, the split
// of a division into the word that heads its group and the rest written before the event, the
// circled place and the short form of a name. Pure text functions; the writer encodes in CP932.

#include <cstdint>
#include <string>
#include <string_view>

namespace Frm9020 {

// The newspaper's name of an event: the eight field events by name ("走高跳" -> "走り高跳び"),
// the usual distances by the digits of the name ("100m" -> "百㍍", "4×100mR" -> "四百㍍リレー"),
// any other name unchanged; then "障害" for a name holding "H" or "SC" (each) and "競歩" for one
// holding "W" (half-width, case-sensitive): "3000mSC" -> "三千㍍障害", "300mH" -> "300mH障害".
std::string Get_ShinbunShumoku(std::string_view eventName);

// A division split into the word heading its group (the school levels and sexes it names, in
// the order of the word list, not of the text) and the rest, trimmed:
// "中学1年男子" -> {"中学男子", "1年"}, "女子中学" -> {"中学女子", ""}, "オープン" -> {"",
// "オープン"}.
struct DivisionWords {
  std::string header;
  std::string remainder;
};
DivisionWords SplitDivision(std::string_view division);

// The circled number of a place: 1 -> "①" ... 20 -> "⑳"; "" outside 1 to 20.
std::string Get_PlaceMark(int64_t place);

// The name trimmed; split at its first half- or full-width space, place 1 gives family and given
// name joined ("甲野　一郎" -> "甲野一郎") and any other place the family name ("甲野"). A name
// without a space is returned whole.
std::string Get_ShinbunName(std::string_view name, int64_t place);

}  // namespace Frm9020
