#pragma once
// The start-list CSV (Frm9170.OutputEntryMain): for every chosen event the entry slots of its
// first round with heats and lanes, no header, 13 comma-separated fields a line in CP932 with
// CR LF:
//
//   部門名, sex word (男/女/""), 種目名 [(規格)], 組 (field: 1), レーン (field: 試技順),
//   sex code (0/1/""), ナンバー, 氏名 (laid out to 10 bytes), 氏名カナ, 学年, 所属, 所属カナ,
//   都道府県
//
// Individual events heat by heat and lane by lane (empty slots too), field events in trial order,
// relay slots one line per runner 1 to 8 with the team's name, reading and prefecture. A bib that
// is no number is written empty. These are the first 13 fields of the CSV import's entry lines, so
// the file reads back.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/database.h"
#include "core/progress.h"
#include "core/text_export.h"

namespace Frm9170 {

// The sex word and code of a division: "男"/"0" when it holds 男, else "女"/"1" for 女, else the
// half-width form's capital M or W; empty for none.
struct SexWord {
  std::string word;
  std::string code;
};
SexWord SexOf(std::string_view division);

// The reading of the competitor with this bib in the event's competitor master (valid rows),
// as half-width katakana; "" when the bib is empty or no number, or nobody matches.
std::string GetNameKana(ryvale::Database& db, int32_t eventId, std::string_view bib);

class EntryWriter {
 public:
  EntryWriter(ryvale::Database& db, ryvale::ProgressPanel* progress);

  // The whole file for eventId, or for the events of SelectedEvents (every event in display
  // order when none are chosen) when it is 0. True when written; false when the operator was told
  // why not (or left after an error), the file as it was.
  bool OutputEntryMain(const std::filesystem::path& file, int32_t eventId, bool withKikaku);

  // The text of the last run (UTF-8).
  const std::string& Text() const { return out_.text(); }

 private:
  void OutputEntry1(int round);
  void OutputEntry2(int round);

  ryvale::Database& db_;
  ryvale::ProgressPanel* progress_;
  ryvale::text_export::TextFile out_{ryvale::text_export::Layout::kComma};
  int32_t event_id_ = 0;
  int kind_ = 0;
  std::string division_, event_name_;
  SexWord sex_;
};

// A bib as written: the stored whole number, "" for none or one that is no number.
std::string BibText(const ryvale::Statement& row, int col);

}  // namespace Frm9170
