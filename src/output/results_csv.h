#pragma once
// The results CSV (Frm9170.OutputResultMain): for every chosen event the results of each held
// round, optionally the overall ranking across the heats of its last round and the list of its
// athletes for the prefectural meet; no header, 18 comma-separated fields a line in CP932 with
// CR LF, whatever the event's kind:
//
//   部門名, 種目名 [(規格)], round name / 総合 / 県出場, 組, place, レーン (field: 試技順),
//   ナンバー, 氏名, 氏名カナ, 学年, 所属, 所属カナ, 都道府県, mark, wind, official mark, official
//   wind, 備考
//
// A relay team takes four lines: the team with its first runner, then runners 2 to 4 on lines
// that hold only bib, name, reading and grade (fields 7 to 10). Readings are half-width katakana.
// The wind of a track line is its heat's, where the event measures wind. Rows follow the place,
// then the screen order, trial order or [ID], so ties always come in the same order. Fields 1 to
// 15 are the CSV import's result lines, so the file reads back.

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/database.h"
#include "core/progress.h"
#include "core/text_export.h"

namespace Frm9170 {

// The check boxes of the results kind.
struct ResultOptions {
  bool sogo = false;    // 総合結果を出力する
  bool ken = false;     // 県大会出場を出力する
  bool adjust = false;  // 氏名の姓名間のスペース調整を行う
  bool kikaku = false;  // 種目名に規格を添える
};

class ResultWriter {
 public:
  ResultWriter(ryvale::Database& db, ryvale::ProgressPanel* progress);

  // The whole file for eventId (0: the events of SelectedEvents, every event in display order
  // when none are chosen) and round (-1: every round). True when written; false when the operator
  // was told why not (or left after an error), the file as it was.
  bool OutputResultMain(const std::filesystem::path& file, int32_t eventId, int32_t round,
                        const ResultOptions& options);

  // The text of the last run (UTF-8).
  const std::string& Text() const { return out_.text(); }

 private:
  void OutputResult1(bool perRound, int round);
  void OutputResult2(bool perRound, int round);
  void OutputResult3();
  // Progress after `done` of `rows` lines of a block.
  void LineDone(int64_t done, int64_t rows);

  ryvale::Database& db_;
  ryvale::ProgressPanel* progress_;
  ryvale::text_export::TextFile out_{ryvale::text_export::Layout::kComma};

  int64_t prize_places_ = 8;
  bool adjust_ = false;
  int64_t denominator_ = 3;
  int64_t rounds_done_ = 0;
  int32_t event_id_ = 0;
  int kind_ = 0;
  bool wind_ = false;
  int time_display_ = 0;
  int timing_unit_ = 0;
  std::string division_;
  std::string event_text_;
  std::string round_name_;
  int64_t prefectural_count_ = 0;
};

}  // namespace Frm9170
