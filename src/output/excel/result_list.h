#pragma once
// Frm3030, the result lists ("記録一覧表出力"), without its window: the four tab-separated work
// files (ResultListWorkFile: one per sheet the workbook may get) written event by event and round
// by round, and the workbook made from them (ExecExcel).
//
// ResultListWorkFile: UTF-8 lines ended by CR LF; fields separated by one TAB; field 1 (sheet
// column A) "{relay}" on the first line of every relay block, field 2 (column B) "{bottom}" on the
// last line of a group; then the heading cells (5 with 4 results side by side, 4 with 8) and one
// block of fields per result. A TAB, CR or LF inside a value becomes a blank, so that no value can
// shift the columns.

#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/progress.h"

namespace Frm3030 {

inline constexpr const char* kRelayMark = "{relay}";
inline constexpr const char* kBottomMark = "{bottom}";
inline constexpr int kFirstListRow = 9;

// The dialog's choices.
struct Options {
  std::string kind;        // the tag of fraShurui: "0" to "3", "" none chosen
  bool sep_tf = false;     // chkSepTF "トラック／フィールドを分ける"
  bool joui = false;       // chkJoui "上位以外"
  bool sep_round = false;  // chkSepRound "ラウンド別"
  bool dist_open = false;  // chkDistOpen "オープンを着順に入れない"
  bool dns = false;        // chkDNS "棄権･欠場は出力しない"
};

// The list kind (0 final lists, 1 all results) and columns (4 or 8) of a kind text; columns 0
// for a text that is no kind.
struct KindShape {
  int list_kind = 0;
  int columns = 0;
};
KindShape ShapeOfKind(const std::string& kind);

// One event's row of [マスタ_実施競技], as the writers read it.
struct EventRow {
  int32_t id = 0;
  int kind = 0;
  int32_t master_id = 0;
  bool wind = false;
  int time_display = 0;
  std::string division, name, kikaku, list_places;
  std::array<int, 3> heats{}, lanes{}, units{};
  std::array<std::string, 3> round_names, dates;
};

class ResultList {
 public:
  ResultList(ryvale::Database& db, ryvale::ProgressPanel& progress);

  Options options;

  // The form state (names as the dialog keeps them).
  std::array<std::filesystem::path, 4> mstrWorkFile;
  std::array<int32_t, 4> mlngRowCount{};
  int32_t mlngPrizePlaces = 8;
  std::string mstrKenWord = "県出場";
  int32_t mlngEventTotal = 0;
  int32_t mlngEventsDone = 0;

  // Writes the four work files (their names in mstrWorkFile). False when a file could not be
  // written; the operator has been told.
  bool OutputWorkFile(int list_kind, int round, int columns);
  // The workbook from the work files; true when it was saved. Nothing at all written: the
  // operator is told, and no file appears.
  bool ExecExcel(const std::filesystem::path& file, int columns);
  std::string GetTitle(int file_index) const;

  // The output after the save dialog: four work files, the workbook, the work files removed.
  // True when the workbook was saved.
  bool Run(const std::filesystem::path& file);

  // The row writers; each returns the results (teams, entries) written into `out`.
  int32_t OutRec1(int list_kind, std::string& out, const EventRow& ev, int round, int columns);
  int32_t OutRec2(int list_kind, std::string& out, const EventRow& ev, int round, int columns);
  int32_t OutRec3(std::string& out, const EventRow& ev, int columns);

 private:
  struct GroupTitle {
    std::string division, round;
  };
  struct EventTitle {
    std::string name, suffix;
  };
  void Progress(double fraction_of_event);
  std::string HeadingDate(const EventRow& ev, int round);
  // The places a track round lists (the list kind's limit, or the places after the prizes) and
  // their order, added to `sql`; may add to the event title's suffix.
  void PlaceFilterAndOrder(int list_kind, const EventRow& ev, size_t ri, int32_t place_limit,
                           std::string& sql, std::vector<ryvale::DbValue>& binds);

  ryvale::Database& db_;
  ryvale::ProgressPanel& progress_;
  GroupTitle group_title_;
  EventTitle event_title_;
  bool first_round_ = false;
  bool last_round_ = false;
  std::string meet_day_tail_;
  bool meet_day_read_ = false;
  // The rounds OutputWorkFile has ranked already (event, round).
  std::set<std::pair<int32_t, int32_t>> ranked_;
};

// One event's row; nothing when it no longer exists.
std::optional<EventRow> ReadEventRow(ryvale::Database& db, int32_t id);

// A value as a work file field: TAB, CR and LF made blanks (a CR LF pair one blank).
std::string FieldText(std::string_view value);

}  // namespace Frm3030
