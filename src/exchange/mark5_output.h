#pragma once
// The MARK5 output (window Frm9250, headless side): four tab-separated Shift-JIS files, CR LF
// after every line, no header, one kind per run:
//
//   class file     one line per division ("class"), code = its place among the divisions by their
//                  smallest display order: code, name, "", "", name, "", sex code, "", ""
//   event file     one line per event name the standard code table does not know, codes from
//                  901 on: code, name full-width, name half-width (twice), type code, format code
//   schedule file  one line per round held: date, class code, event code, round type, division,
//                  event, round name, heats, qualifiers by place and by time, start, call time
//   entry file     the first held round of every event: one line per competitor or relay runner
//                  (26 fields), then one line per relay team (24 fields)
//
// Every writer builds its whole file first and writes it beside the target under a temporary
// name, renamed over the target when whole: a failure or a kill leaves the chosen file as it was.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "core/progress.h"

namespace ryvale::exchange {

class StatementCache;

// The dialog's caption, the title of its messages.
inline constexpr const char* kMark5OutputCaption = "ＭＡＲＫ５データ出力";
inline constexpr const char* kMark5NoData = "出力するデータはありませんでした";
inline constexpr const char* kMark5FileInUse =
    "指定したファイルは使用中の可能性があります。処理を中断しました。";

// The kinds of file (the Tag of Frame2).
enum Mark5FileKind { kMark5Class = 0, kMark5Events = 1, kMark5Schedule = 2, kMark5Entry = 3 };

// "MARK5クラス", "MARK5種目", "MARK5スケジュール" or "MARK5エントリー".
std::string Mark5Suffix(int kind);
// The save dialog's name: the first meet day (期日1, "YYYY/MM/DD") as YYMMDD, then the suffix;
// the suffix alone when the day is empty or no date. No extension.
std::string Mark5DefaultFileName(int kind, std::string_view first_day);

// Mark5EventEntry: an event the standard table does not know.
struct Mark5EventEntry {
  std::string Code;
  std::string EventName;
  std::string TypeCode;
  std::string FormatCode;
};

class Mark5Output {
 public:
  Mark5Output(Database& db, ProgressPanel* progress);

  // ClassTable: the divisions, entry k (from 1) having the class code k; entry 0 unused.
  std::vector<std::string> ClassTable;
  // EventsTable: the events without a standard code, entry k (from 1) with the code 900 + k.
  std::vector<Mark5EventEntry> EventsTable;

  void SetClassTable();
  // The class code of a division (exact comparison); 0 when it has none.
  int GetClassCode(std::string_view division) const;
  void SetEventsTable();
  // The standard code, else the code of EventsTable; "" when neither knows the event.
  std::string GetEventCode(std::string_view division, std::string_view event_name,
                           std::string_view standard) const;
  // The code of the EventsTable entry with exactly this name; "".
  std::string GetEventsTableCode(std::string_view event_name) const;

  // The writers. True when the file was written; false when there was nothing to write (the
  // operator was told) or it could not be written (the operator was told, the target unchanged).
  bool OutputMark5Class(const std::filesystem::path& path);
  bool OutputMark5Events(const std::filesystem::path& path);
  bool OutputMark5Scedule(const std::filesystem::path& path);
  // Also brings the entry copies of every event up to date with its competitor master first.
  bool OutputMark5EntryMain(const std::filesystem::path& path);
  // The writer of a kind.
  bool Output(int kind, const std::filesystem::path& path);

 private:
  void OutputMark5Entry1(int first_round, int last_round);
  void OutputMark5Entry2(int first_round, int last_round);
  void OutputMark5Entry3();
  void Line(std::initializer_list<std::string_view> fields);
  // The file of a table's entries 1 to n, `line` writing entry k, the bar at k after it; no data
  // (told, false) for an empty table.
  // `division_field` and `event_field`: where a line names them (-1: nowhere), for the message
  // about a character CP932 cannot hold.
  bool WriteTable(const std::filesystem::path& path, int n, const std::function<void(int)>& line,
                  int division_field, int event_field);
  void Max(int n);
  void Value(int v);

  Database& db_;
  ProgressPanel* progress_;
  StatementCache* sql_ = nullptr;  // the line writers' queries while the entry file is written
  // The lines of the file being written (UTF-8, each with CR LF); written whole at the end.
  std::string OutputFileNo;
  // The event the entry line writers are writing.
  int64_t OutputEventId = 0;
  int OutputEventKind = -1;
  std::string OutputDivision;
  std::string OutputEventName;
  std::string OutputSpec;
};

}  // namespace ryvale::exchange
