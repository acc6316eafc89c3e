#pragma once
// What the six federation record-application files share: the meet values of their first
// columns (read and checked once per run), the class text and its sex word, the grade, the
// reading, the split of a remark into new-record words and the rest, starred values, wind texts
// and the qualification text of a round.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"

namespace ryvale::exchange {

// The meet values of columns 1 to 7 and what the rows need of the properties.
struct FederationMeetValues {
  std::string MeetName;         // 競技会名
  std::string MeetCode;         // 大会コード, digits only
  std::string VenueName;        // 競技場名
  std::string VenueCode;        // 競技場コード, digits only
  std::string MeetAssociation;  // 陸協名
  std::string MeetYear;         // 期日1's first four characters
  std::string MeetFirstDay;     // 期日1 from its sixth character on ("MM/DD")
  std::string MeetPeriod;       // MeetFirstDay, "-" and 期日2's MM/DD when set
  std::string ExcludedDivision;
  std::string FirstDay;  // 期日1 as stored
};

// Reads the meet values (Frm4080.GetMstProperty).
FederationMeetValues ReadFederationMeet(Database& db);

// The property checks ●001 to ●008, each line followed by CR LF: meet name, code (missing or
// not 8 digits), venue name and code, association, dates (`dates_text` empty) and the year
// rule (a code starting with the first day's two-digit year, or the year before for a meet
// from January to March).
std::string FederationPropertyMessages(const FederationMeetValues& meet,
                                       std::string_view dates_text);

// The class text of a row: its trimmed ranking division; the event's division when empty, or
// the event's division followed by it when it is the excluded division.
std::string ClassText(std::string_view row_division, std::string_view event_division,
                      std::string_view excluded_division);

namespace Frm4080 {
// "女子" when the text shows a female sign (女, W) and no male sign (男, M); "男子" where it shows
// a male sign. A text with neither (一般, 高校: a ranking group) takes the sex of `division`, the
// event's division, the same way.
std::string GetSeibetsu(std::string_view text, std::string_view division = {});
// Every 男 and 女 removed.
std::string CutSeibetsu(std::string_view text);
// The words of `words` found in the remark (array order, each once, removed from the rest).
struct SplitRemark {
  std::string new_record;
  std::string rest;
};
SplitRemark SeparateBiko(std::string_view remark, const std::vector<std::string>& words);
// The meet-record remark words in the masters' display order, new-record word first; one
// empty word when there is none.
std::vector<std::string> GetNewRecString(Database& db);
}  // namespace Frm4080

// The reading in half-width katakana (やまだ and ヤマダ give ﾔﾏﾀﾞ).
std::string HalfReading(std::string_view reading);
// The 備考 field: the status word, a space and the rest of the remark, trimmed.
std::string RemarkField(std::string_view status_code, std::string_view rest);
// "*" appended to a value that is not empty.
std::string Star(std::string value);
// A wind in tenths of m/s with sign and one decimal ("+1.2", "-0.3", "0.0"); "" for none.
std::string WindText(std::optional<int64_t> tenths);
// The heats and the qualification of a round: "3組2着+2", "2組0着+8"; round 2 the heats only;
// "" without heats.
std::string QualifyText(int round, int64_t heats, int64_t by_place, int64_t by_time);
// Whether the final round gets its overall-result rows: option 0 never, 1 unless one heat with
// at most one ranking division, 2 as 1 but only when the final round has a name.
bool OverallFlag(int option, int64_t final_heats, int64_t divisions,
                 std::string_view final_round_name);

}  // namespace ryvale::exchange
