#pragma once
// Frm3060, the field record sheets ("フィールド記録用紙出力"), without its window: one record
// sheet per field event (the trial-order slots over as many printed pages as they need) and, for
// a horizontal jump measured for wind, its wind sheet, in one workbook.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/progress.h"

namespace Frm3060 {

struct Options {
  int sheet_choice = 0;  // 0 自動選択, 1 走高跳、棒高跳, 2 走幅跳、三段跳, 3 投擲
  bool three = false;    // chkThree "３回分記録表を出力"
  bool wind = true;      // chkWind "風向風速記録表を出力"
  bool date_time = true;  // chkDateTime "開始日時表示"
  bool name_kana = true;  // chkNameKana "氏名カナ" (readings shown)
  int current_year = 0;   // for a date without a year and no meet day; 0: this year
};

// The sheet kind (1 to 5) of an event.
int SheetKind(const std::string& event_name, bool wind_measured, int sheet_choice, bool three);

// "部門 種目", trimmed, then "(規格)" when there is one.
std::string EventTitle(const std::string& division, const std::string& name,
                       const std::string& kikaku);

// Where slot `order` (from 1) of a sheet kind stands: its row and the columns of trial order,
// bib, name, grade and affiliation.
struct SlotPlace {
  int row = 0;
  int order = 0, bib = 0, name = 0, grade = 0, team = 0;
};
SlotPlace RecordSlot(int kind, int order);
// Printed pages of a record sheet for the largest trial order (0: none).
int RecordPages(int kind, int largest);
// The wind sheet's row and trial-order column of a slot; row 0 for a slot the sheet cannot
// hold (above 150).
SlotPlace WindSlot(int order);
// The columns the wind sheet loses ("" none), by sheet kind and the largest trial order.
std::string WindColumnsToDelete(int kind, int largest);

// The date lines: "5月3日(月曜)  開始時刻 10:30  終了時刻" and "    2010  年   05  月   03  日".
std::string DateTimeText(const std::string& date2, const std::string& start2,
                         const std::string& meet_day, int current_year);
std::string WindDateText(const std::string& date2, const std::string& meet_day, int current_year);

// The run: the workbook at `file` for one event (event_id) or every field event (0). True when
// it was saved. Trial orders above 150, which a wind sheet cannot hold, are told after the save.
bool OutputField(ryvale::Database& db, ryvale::ProgressPanel& progress,
                 const std::filesystem::path& file, int32_t event_id, const Options& options);

}  // namespace Frm3060
