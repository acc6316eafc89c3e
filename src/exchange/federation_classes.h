#pragma once
// The event a line of a federation file came from. The files write a line's ranking group
// (集計部門) in its class column (クラス) in place of the event's division: the event's division
// when the athlete has none, the division followed by the group when the group is the meet's
// excluded division (一般男子オープン), else the group alone (高校). Read back, a class that names
// no event of the meet is taken apart again:
//
// - a class that names an event of the meet (division and event name) is its division;
// - the division of an event followed by the excluded division is that event's, its group the
//   excluded division, when the event is the meet's, another line of the file names it or the
//   division shows a sex (a meet whose every other group is written alone names it nowhere);
// - a class whose athlete (bib, or a relay's team) stands in the slot the line names (round by
//   name, heat and lane; a field or road event by bib) of exactly one event of that name is that
//   event's division, the class its group;
// - in a stretch of the file's lines of one heat (the same event name, round, day, start time,
//   qualification and heat, no lane twice) that shows one division (resolved above, or the only
//   class with a sex sign, 男 女 M W), a class without a sex sign is a group of that division,
//   and so is every other line of that class in a round of the same event name, day, start time
//   and qualification (a heat of group athletes alone);
// - anything else is its own division, without a group, as before.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/database.h"
#include "exchange/import_support.h"

namespace ryvale::exchange {

// A line as its file wrote it, in file order.
struct FederationLine {
  std::string cls, event, round, date, time, qualify;
  std::optional<int64_t> heat, lane, bib;
  std::string team;  // the relay file's team
};

// The event division and ranking group of a line.
struct FederationLineEvent {
  std::string division;
  std::optional<std::string> group;
};

// The division and group of each line of one file of the kind (1 to 6), in the order given.
// `excluded` is the meet's excluded division (集計除外部門).
std::vector<FederationLineEvent> FederationLineEvents(Database& db, const EventIndex& events,
                                                      int kind, const std::string& excluded,
                                                      const std::vector<FederationLine>& lines);

}  // namespace ryvale::exchange
