#pragma once
// Frm7030: the scoreboard files, one per event, round and heat, which the scoreboard reads from
// the folders of section Denko (FolderStLst / ExtStLst for start lists, FolderReslut / ExtReslut
// for results). Until the scoreboard's own record layout is known, the files use this layout:
//
// File name: <event ID, 6 digits>_<round, 1 digit>_<heat, 2 digits>.<extension of the kind>,
//   e.g. "000012_0_03.re" (event 12, round 0, heat 3). Only numbers go into the name. A field
//   event is round 2, heat 1.
// Text: CP932, every line ends with CR LF, fields are separated by TAB. A value holding a
//   control character (a byte below 0x20, TAB, CR and LF among them, or 0x7F) is refused, as a
//   character CP932 cannot hold is: the run writes nothing. The file is written whole (a
//   temporary file in the same folder renamed over it), so a reader never sees half a file.
// Line 1, the race:
//   <kind>\t<event>\t<round name>\t<heat>組\t<wind>
//   kind "競技結果" or "スタートリスト"; event "部門名 種目名[規格]" as the event lists show it;
//   wind of the heat as the wind grid shows it ("+1.2"), for the results of an individual track
//   event with wind measured, else empty.
// Then one line per entrant. Results:
//   <place>\t<lane>\t<bib>\t<name>\t<team>\t<time or mark>\t<status>
//   a row with a status has an empty place, whatever its place column holds;
//   in the order of the result lists: placed rows by place, then rows with a status ("失格" ...),
//   then the rest, each by screen order (a field event: trial order; its rows without a place by
//   mark, best first; its places, not the ranks within ranking groups, give the order of the
//   placed). Time as the result view shows it ("10.34", "1:02.34");
//   a field event gives its trial order in the lane field and its mark as the field view shows
//   it ("7m25"; with wind measured the official mark where one is set, else the mark); the
//   layout has no field for a mark's wind. Rows without a lane (track) or without mark and
//   status (field) are left out.
// Start lists:
//   <lane>\t<bib>\t<name>\t<team>
//   by lane (field: trial order); slots without an entrant are left out.
// A relay gives no bib, the team name as name and the prefecture as team.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "devices/scoreboard_settings.h"

namespace ryvale::devices {

// The two kinds, numbered as the options of Frm7020 (optSelect0, optSelect1).
enum class ScoreboardKind { kResult = 0, kStartList = 1 };

struct ScoreboardRace {
  int32_t event_id = 0;
  int round = 0;
  int heat = 0;
  bool operator==(const ScoreboardRace&) const = default;
};

// The device files refuse a value holding a control character: a byte below 0x20, or 0x7F.
bool HasControlCharacter(std::string_view value);
// The value with each control character written <XX> (hexadecimal), for the operator.
std::string ShowControlCharacters(std::string_view value);
// Raised by the text builders of the device files for such a value; `shown` is the value
// through ShowControlCharacters.
struct ControlCharacterInText : std::runtime_error {
  explicit ControlCharacterInText(std::string_view value)
      : std::runtime_error("control character"), shown(ShowControlCharacters(value)) {}
  std::string shown;
};
// The message of a run refused for such a value.
std::string ControlCharacterMessage(const ControlCharacterInText& e);

namespace Frm7030 {

// "000012_0_03.re"; "" when a number is out of range or the extension is not letters and digits.
std::string FileName(const ScoreboardRace& race, std::string_view ext);

// The heats of an event round: 1 .. [組数] of the round for a track or relay event, {1} for a
// field event, none for an event or round that does not exist.
std::vector<int> RaceHeats(Database& db, int32_t event_id, int round);

// The entrants of a race as a start list shows them: by lane (field: trial order), empty slots
// left out; none for an event or round that does not exist. One query.
struct StartListLine {
  std::string lane, bib, name, team;
};
std::vector<StartListLine> StartListLines(Database& db, const ScoreboardRace& race);

// The text of one file in UTF-8 (the layout above), read with one query for the rows. Raises
// ControlCharacterInText for a value holding a control character.
std::string RaceText(Database& db, ScoreboardKind kind, const ScoreboardRace& race);

struct Outcome {
  bool ok = false;
  std::vector<std::filesystem::path> written;
  std::string message;  // for the operator: what was written, or why not
};

// Frm7030.ExecOutput: the files of the races into the folder of the kind. Results pass the
// result checks first (the operator may stop there); the slots get the competitors' current
// data. Every text is read and encoded first, then each file is written whole; a folder that is
// missing or cannot be written, a setting that is refused or a text CP932 cannot hold stops the
// run with its reason.
Outcome ExecOutput(Database& db, const ScoreboardSettings& settings, ScoreboardKind kind,
                   const std::vector<ScoreboardRace>& races);

}  // namespace Frm7030

// What Frm0000.mnuDenkoDenko_Click presets in Frm7020.
struct ScoreboardPreset {
  int32_t event_id = 0;
  ScoreboardKind kind = ScoreboardKind::kStartList;
  int32_t round = 0;
  int32_t kumi = 0;
  bool operator==(const ScoreboardPreset&) const = default;
};

// From the node key, the selected round tab key, the heat cell of the result grid's current row
// and the number of the field event's rows holding a mark (read only for view digit 5). A node
// without an ID gives event 0, a heat cell without digits heat 0.
ScoreboardPreset DenkoPreset(std::string_view node_key, std::string_view tab_key,
                             std::string_view heat_cell, int64_t field_marks);

// The field rows of the event that hold a mark.
int64_t FieldMarkCount(Database& db, int32_t event_id);

}  // namespace ryvale::devices
