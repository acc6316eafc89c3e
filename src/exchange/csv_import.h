#pragma once
// The CSV data import (window Frm9010, headless side): one entry or result CSV file into the
// open competition. The first line's field count tells an entry file (under 15 fields) from a
// result file; the file is staged (a line of nothing but separators is none), its events and
// rounds are made, and its rows are written into the entry slots, results and competitor
// masters.
//
// Entry files carry, per line: 部門名, sex word, 種目, 組, レーン (trial order for field events),
// sex code, ナンバー, 氏名, 氏名かな, 学年, 所属, 所属かな, 県名, 集計部門 (the start-list export's
// order, so that it reads back).
//
// A run writes everything in one transaction: it completes or changes nothing. A line is refused
// (a row error) before anything of it is written: a refused line neither creates nor sizes an
// event. Of two entry lines for one individual slot (heat and lane) or one trial order, the later
// is refused, naming the earlier.
//
// An entry file empties the slots of the round it fills (track and relay) and writes over the
// trial orders it names (field); their results go with them, so that no result stays beside
// whoever the file puts there. When those hold entries or results, the operator is asked first,
// naming the events; asked again when another user typed into them meanwhile; No changes nothing. A
// file of which no line is taken (empty, blank, every line refused) is told and changes nothing; so
// is a file that is no Shift-JIS text (UTF-8, a line too long), in a plain message.
//
// The results export's overall and prefectural blocks (round "総合" or "県出場" without a heat,
// and the runner lines under them) repeat what the file's rounds hold: they are passed over.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/database.h"
#include "exchange/import_staging.h"
#include "exchange/import_support.h"

namespace ryvale::exchange {

inline constexpr const char* kCsvImportCaption = "ＣＳＶデータインポート";
inline constexpr const char* kCsvNoLines =
    "取り込める行がありません。\r\nデータは取り込まれていません。";
inline constexpr const char* kCsvImportStopped =
    "取込を中止しました。データは取り込まれていません。";
// The first line tells an entry file from a results file: a blank one is read as an entry file's.
inline constexpr const char* kCsvBlankFirstLine =
    "１行目が空行のため、記録のファイルとして読めませんでした。データは取り込まれていません。"
    "\r\n１行目の空行を削除してから、もう一度取り込んでください。";

}  // namespace ryvale::exchange
namespace ryvale::views {
class AthleteRows;
}  // namespace ryvale::views
namespace ryvale::exchange {
class CompetitorMatcher;
class RelayMembers;
class EventReader;
struct EntryPlan;
struct EntryWrittenOver;

// What an event's name makes of it (entry and result files alike).
struct EventClass {
  enum Category { kRelay, kRoad, kTrack, kCombined, kField };
  Category category = kField;
  int kind = 2;  // [種目種類]
  bool wind = false;
  int display = 0;  // [タイム表示]
  bool operator==(const EventClass&) const = default;
};
EventClass ClassifyEventName(std::string_view name);

// What the events a file names are, entry and result files alike: an event of the meet keeps its
// kind, wind flag and time display, for the file's name says less of them than the event does (a
// 200m without wind, a 600m in seconds, 100M for the meet's 100m); a new event, or one without a
// kind, takes them from its name.
class EventClasses {
 public:
  explicit EventClasses(Database& db);
  // The event `id` (nothing for a new one) that a file names `name`; `stored` tells whether the
  // class is the event's own.
  EventClass Of(std::optional<int64_t> id, std::string_view name, bool* stored = nullptr);

 private:
  Statement st_;
};

// CsvLayout of a first line: 1 entry file (fewer than 15 fields), 2 result file.
int Get_Rayout(std::string_view first_line);

// [計測単位r] of a track round from a record text: 1 (hand) where it writes one fraction digit
// ("10.3", "10秒3"), else 0.
int TimingUnitOf(const std::optional<std::string>& record);

class CsvImport {
 public:
  explicit CsvImport(Database& competition);
  ~CsvImport();

  // The whole run over the file's bytes. True when it committed; false when it was left or any
  // of its steps failed (the competition is as before).
  bool Data_Import(std::string_view bytes, const ImportHooks& hooks = {});
  // The same over a file, read line by line.
  bool Data_ImportFile(const std::filesystem::path& file, const ImportHooks& hooks = {});

  int Layout() const { return layout_; }
  const std::string& ImportErrorText() const { return error_text_; }
  // The staged lines of the last run.
  const StagedRows& staged() const { return *rows_; }

  // The steps (inside the run's transaction).
  void Add_Shumoku0();
  void UpdateEntry0(const ImportHooks& hooks);
  void DataHosei();
  void Add_Shumoku1();
  void UpdateEntry1(const ImportHooks& hooks);

 private:
  bool Run(const std::function<std::unique_ptr<Cp932LineReader>()>& open, const ImportHooks& hooks);
  // The row error that refuses a staged line before anything is written; null for none.
  const char* Refusal(size_t row) const { return refusals_[row]; }
  // The refusals of an entry file's lines and the events they fill, before anything is written.
  void PlanEntries();
  // Whether the events the plan fills are still of the class it took them for.
  bool PlanStands() const;
  // What the entry file would write over, as it stands now.
  EntryWrittenOver ReadWrittenOver() const;
  // Asks before an entry file writes over entries or results, and takes the write lock; false
  // when the operator answered No.
  bool AskAndBegin(std::optional<Transaction>& tx);

  Database& db_;
  std::unique_ptr<StagedRows> rows_;
  std::vector<const char*> refusals_;
  // A line for a slot an earlier line of the file took: its row error, naming that line.
  std::map<size_t, std::string> clashes_;
  // The result lines that continue the line before them (a relay team's runners).
  std::vector<bool> continued_;
  std::unique_ptr<EntryPlan> plan_;
  std::unique_ptr<EventIndex> events_;
  std::unique_ptr<EventReader> event_reader_;
  std::unique_ptr<CompetitorMatcher> matcher_;
  std::unique_ptr<views::AthleteRows> athletes_;
  std::unique_ptr<RelayMembers> relay_members_;
  std::string error_text_;
  int layout_ = 0;
  // Lines written without a row error.
  int64_t taken_ = 0;
  RunCounters counters_;
  // Division, event and round name of rounds past an event's third.
  std::set<std::tuple<std::string, std::string, std::string>> extra_rounds_;
  // The event of each division and event text of a result file, and the round of each of its
  // round names, as the events step placed them.
  std::map<std::pair<std::string, std::string>, int64_t> event_of_;
  std::map<std::tuple<std::string, std::string, std::string>, int> round_of_;
  // The screen positions of the rows of each heat (event, round, heat) the file names that hold
  // an athlete it does not name: no line takes them.
  std::vector<std::pair<std::tuple<int64_t, int, int64_t>, int>> kept_positions_;
  // The event a result file's division and event text name (nothing for a new one), and for a
  // new one its name and 規格.
  struct EventMatch {
    std::optional<int64_t> id;
    std::string name;
    std::optional<std::string> kikaku;
  };
  EventMatch MatchEvent(const std::string& division, const std::string& text);
  // The class of the event a result file's division and event text name, as the meet holds it
  // before the run writes any event.
  const EventClass& ResultEventClass(std::string_view division, std::string_view text);
  std::map<std::string, EventClass> result_classes_;  // by EventIndex::Key
  // The division and event texts of a result file whose times are a road race's (whole seconds
  // after minutes, "59分59秒", "1時間00分00秒"): a new event of them is a road race whatever its
  // name.
  std::set<std::pair<std::string, std::string>> road_timed_;
  // The class of a new event: its name's, or a road race's where its times say so.
  EventClass NewEventClass(const EventClass& by_name, std::string_view division,
                           std::string_view event) const;
};

}  // namespace ryvale::exchange
