#pragma once
// The federation application data import (window Frm9450, headless side): scans a folder for
// the federation's record-application CSV files, groups them by meet, and imports the ticked
// files of one meet into the open competition: properties, events and rounds, competitors,
// entries and results, every imported round ranked.
//
// A run writes everything in one transaction: it completes or changes nothing, and it commits
// only when every step succeeded. Every ticked file is read before any is taken, so that an
// event's rounds are set up from the rows of all files that name them; two files whose rows fill
// the same heat or trial order (a field row without one at the place it takes in its file) refuse
// the run, naming both, before anything is written. Of two rows of a file for one heat and lane,
// relay slot or trial order, the later is refused, naming the earlier. A refused row writes
// nothing and makes no event or round, and the athlete of the lane it named keeps his entry
// and result; row errors are collected in ImportErrorText,
// and a file of which no row is taken (only its header, or rows all refused) does not stop the
// others. The meet's properties come from the first row the run took; a run that takes no row at
// all lists the refused rows, says so and keeps nothing. The files are taken kind by kind: those
// of one kind are written, then settled and ranked together, and the next kind finds the meet as
// a run of its own would, so files read together give what they give one after another (the
// files of a kind none of whose lines is taken change nothing, as they change nothing alone).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/database.h"
#include "exchange/competitor_matching.h"
#include "exchange/import_staging.h"
#include "exchange/import_support.h"
#include "views/round_settle.h"

namespace ryvale::exchange {

inline constexpr const char* kFederationImportCaption = "陸連申請データ取込";
inline constexpr const char* kFederationNothingImported = "データは取り込まれていません。";
inline constexpr const char* kFederationNoRows = "取り込める行がありません。";
inline constexpr const char* kFederationFilesCollide =
    "次のファイルには同じ組または試技順の行があるため、取込を中止しました。"
    "どちらか一方だけにチェックをつけてください。";

}  // namespace ryvale::exchange
namespace ryvale::views {
class AthleteRows;
}  // namespace ryvale::views
namespace ryvale::exchange {
class CompetitorMatcher;
class RelayMembers;

// One row of the file list of a scan.
struct FederationFile {
  int64_t id = 0;
  std::string file_name;
  std::string kind_code;  // "01".."06"
  std::string meet_name;
  std::string meet_code;
};

// A .csv file of the folder that the last scan could not read, and why.
struct FederationUnreadFile {
  std::string file_name;
  std::string reason;
};

// One meet of a scan: "[" code "]" name, with the [ID] of its first file row.
struct FederationMeet {
  int64_t min_id = 0;
  std::string meet_code;
  std::string meet_name;
  std::string Caption() const { return "[" + meet_code + "]" + meet_name; }
};

// Frm9450.Pick_Num: the runs of digits of a text (full-width digits too), each followed by one
// blank when a non-digit follows it.
std::string Pick_Num(std::string_view text);

// What an athlete held in an event before an import emptied its rows: his ranking group and,
// an individual's or a jumper's, his row's competitor columns and [マスタ外].
struct HeldAthlete {
  std::optional<std::string> group;
  CompetitorData competitor;
  bool outside = false;
};

class FederationImport {
 public:
  explicit FederationImport(Database& competition);
  ~FederationImport();

  // SetCombo: scans the folder's .csv files (by name) and lists the meets, ordered by code.
  std::vector<FederationMeet> SetCombo(const std::filesystem::path& folder);
  // The files the last scan could not read (a byte order mark, bytes that are no Shift-JIS);
  // their rows would be missing from every run.
  const std::vector<FederationUnreadFile>& UnreadFiles() const { return unread_; }
  // The same as the data-check box lists them: "●" file name, blank, reason, CR LF each.
  std::string UnreadFilesText() const;
  // SetListbox: the files of the meet whose first file row has this [ID], by kind.
  std::vector<FederationFile> SetListbox(int64_t id);

  // The run over the ticked files of the folder, in list order. True when it committed; false
  // when it was left (the competition is as before).
  bool Run(const std::filesystem::path& folder, const std::vector<FederationFile>& files,
           const ImportHooks& hooks = {});
  // The same over file contents (path names only for messages): for tests and fuzzing.
  struct Input {
    int kind = 1;
    std::string bytes;
  };
  bool RunBytes(const std::vector<Input>& files, const ImportHooks& hooks = {});

  const std::string& ImportErrorText() const { return error_text_; }
  StagingDb& staging() { return staging_; }

  // The steps of one file (inside a run's transaction).
  void Read_CSV(std::string_view bytes, int kind);
  void Read_CSV(Cp932LineReader& reader, int kind);
  // The meet's properties from the staged row of the table with this [ID].
  void Update_Property(const std::string& table, int64_t row);
  // The properties every run sets: the division left out of the ranking, round names, places.
  void Update_FixedProperties();
  // The events and rounds of the rows of the staged files of one kind, set up together.
  void Add_Shumoku(int kind, const std::vector<std::string>& tables);
  // The rows of one staged file; its rounds are settled and ranked with the other files of its
  // kind by SettleKind.
  void Update_Entry(int kind, const std::string& table, const ImportHooks& hooks);
  // Once every file of a kind is written: what their lines did not write follows its athletes,
  // and their rounds are ranked.
  void SettleKind();

 private:
  bool RunFiles(const std::vector<std::pair<int, std::string>>& files,
                const std::vector<std::filesystem::path>& paths, const ImportHooks& hooks);

  void Update_Property_Sub(const std::string& name, const std::string& value);
  // A copy of the file just read into its kind's table, in a table of its own, with its file
  // order and the row error of each row refused for what it holds alone.
  std::string StageFile(size_t index, int kind);
  static std::string StagedFileTable(size_t index);
  // The event division and ranking group of each line of a staged file, where its class is a
  // group the files wrote in its event's place: [クラス] becomes the division, [集計部門] the
  // group.
  void ResolveClasses(const std::string& table, int kind);
  // Where each track, relay or road line's athlete stood in his heat before the import:
  // [元表示順] his row's screen position, [元順位] the place his status keeps hidden, [元同着]
  // whether the line gives the place he held.
  void HeldPositions(const std::string& table, int kind);
  // The pairs of the kind's staged files (by index; names of all files) whose rows fill the same
  // heat or trial order of an event, one line each ("●" the two names and what they share); empty
  // when none.
  std::string Collisions(int kind, const std::vector<size_t>& files,
                         const std::vector<std::string>& names);

  Database& db_;
  StagingDb staging_;
  std::string error_text_;
  std::vector<FederationUnreadFile> unread_;
  // The first staged row the last Update_Entry took without a row error.
  std::optional<int64_t> first_accepted_;
  RunCounters counters_;
  std::unique_ptr<EventIndex> events_;
  std::unique_ptr<CompetitorMatcher> matcher_;
  std::unique_ptr<views::AthleteRows> athletes_;
  // The rounds the run writes, settled with each kind and told once it is committed.
  std::unique_ptr<views::RoundSettle> settle_;
  std::unique_ptr<RelayMembers> relay_members_;
  // The event rounds the kind's files wrote, to rank once they are settled.
  std::vector<std::pair<int64_t, int>> to_rank_;
  // Per division and event of the file: round text -> round number; rounds past the third have
  // none.
  std::map<std::pair<std::string, std::string>, std::map<std::string, int>> round_places_;
  // Per road event of the meet: the runner position each bib held before the import (the road
  // file has no lanes), and the positions the import's rows took.
  std::map<int64_t, std::map<int64_t, int64_t>> road_lanes_;
  std::set<std::pair<int64_t, int64_t>> road_taken_;
  // Per event, round (-1 for the rows of a field event) and athlete (bib, or a relay's team in
  // one width): what he held before the import, noted by HoldAthletes.
  std::map<std::tuple<int64_t, int, std::string>, HeldAthlete> held_athletes_;
  // The screen positions of the rows of the heats the files name that hold an athlete, or a
  // result on a lane nobody held, whom no line names: no line takes them.
  std::vector<std::pair<HeatPositions::Key, int>> kept_positions_;
  void HoldAthletes(int64_t event_id);
};

}  // namespace ryvale::exchange
