#pragma once
// Frm5050: the photo-finish event-setting file, which tells the device the races of a straight in
// the order they will be run and who runs in which lane. Until a device's own layout is known,
// the file uses this layout:
//
// File name: "RaceEvent_Home.csv" for the home straight (ホーム), "RaceEvent_Back.csv" for the
//   back straight (バック), in the chosen folder; written whole (a temporary file beside it,
//   renamed over it), so the device never reads half a file.
// Text: CP932, every line ends with CR LF, comma-separated; a field holding a comma or a double
//   quote is put in double quotes with its quotes doubled. A value holding a control character
//   (a byte below 0x20, CR and LF among them, or 0x7F) is refused: nothing is written.
// One line per entrant, races in the running order of the straight (順序設定), every heat of
// each track and relay round run there, entrants by lane:
//   <race number>,<event ID>,<round>,<heat>,<race>,<lane>,<bib>,<name>,<team>
//   race number counts from 1 in running order; race is "部門名 種目名 ラウンド呼称 N組"; a relay
//   has no bib, the team name as name and the prefecture as team. A race without entrants
//   still has one line, its lane, bib, name and team empty.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/database.h"

namespace ryvale::devices::Frm5050 {

struct Race {
  int32_t event_id = 0;
  int round = 0;
  int heat = 0;
  std::string caption;
};

// The races of straight 0 (home) or 1 (back) in running order.
std::vector<Race> StraightRaces(Database& db, int straight);

std::string FileName(int straight);

// The file's text in UTF-8, read in one snapshot with one query per race. progress(done, total)
// is told after each race. Raises ControlCharacterInText (devices/scoreboard_files.h) for a
// value holding a control character.
std::string FileText(Database& db, int straight,
                     const std::function<void(size_t, size_t)>& progress = {});

struct Outcome {
  bool ok = false;
  std::filesystem::path written;
  std::string message;  // for the operator: what was written, or why not
};

// Writes the file of the straight into folder. A folder that is missing or cannot be written, a
// straight without races, a name CP932 cannot hold and a control character write nothing and
// say why.
Outcome Output(Database& db, const std::filesystem::path& folder, int straight,
               const std::function<void(size_t, size_t)>& progress = {});

}  // namespace ryvale::devices::Frm5050
