#pragma once
// The record-page text (Frm9280.OutputResultMain): for every event in display order the leading
// results of its last round with heats and lanes (a field event's one list), up to place N, as
// lines of fixed-width fields counted in CP932 bytes, CR LF after each:
//
//   individual (101 bytes): division 18, event 12 (a group's first line; else 30 spaces),
//                           place 2, name 14, grade 2, affiliation 18, mark 10, wind 8,
//                           official mark 17 (field events: 公認 7m45(+1.2m))
//   remarks:                66 spaces, then 備考 whole
//   relay team (76 bytes):  prefix 30, place 2, first runner 14, grade 2, team 18, time 10
//   runner 2:               prefix 30, 2 spaces, name 14, grade 2, 18 spaces, the team's 備考
//   runners 3 and 4 (48):   prefix 30, 2 spaces, name 14, grade 2
//
// Every group of lines of one ranking group opens with a blank line. A text longer than its field
// loses its end; a cut through a double-byte character drops that character and pads a space, so
// every field keeps its width. Ties all come, in heat and screen order or trial order, then [ID].

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/database.h"
#include "core/progress.h"
#include "core/text_export.h"

namespace Frm9280 {

// The text left-aligned in exactly `width` CP932 bytes.
std::string FixWidth(std::string_view text, int width);

class Writer {
 public:
  Writer(ryvale::Database& db, ryvale::ProgressPanel* progress);

  // The whole file with the places 1 to n (1 to 999). True when written; false when the operator
  // was told why not (or left after an error), the file as it was.
  bool OutputResultMain(const std::filesystem::path& file, int n);

  const std::string& Text() const { return out_.text(); }

 private:
  void OutputResult1(int round);
  void OutputResult2(int round);
  // The 30-byte head of a line: the division and event when the division changes (after a blank
  // line), else spaces.
  std::string Prefix(const std::string& shown);
  void Progress(int64_t done, int64_t rows);

  ryvale::Database& db_;
  ryvale::ProgressPanel* progress_;
  ryvale::text_export::TextFile out_{ryvale::text_export::Layout::kFixed};
  int n_ = 6;
  int64_t events_ = 0, events_done_ = 0;
  int32_t event_id_ = 0;
  int kind_ = 0;
  bool wind_ = false;
  int time_display_ = 0;
  int timing_unit_ = 0;
  std::string division_, event_name_;
  std::string last_shown_;
};

}  // namespace Frm9280
