#pragma once
// What the federation import and the CSV import share once staged rows go into the
// competition: row errors, guarded rows, positions within heats, column fitting, number reading,
// the update counters a run raises and the progress value.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/database.h"
#include "core/progress.h"
#include "core/schema_limits.h"

namespace ryvale::exchange {

inline constexpr const char* kHeatLaneError = " 組またはレーンの値が不正です";
inline constexpr const char* kTrialOrderError = " 試技順の値が不正です";
inline constexpr const char* kRoundError = " ラウンドの値が不正です";
inline constexpr const char* kBibError = " ナンバーの値が不正です";
inline constexpr const char* kRecordError = " 記録の値が不正です";
inline constexpr const char* kRecordPairsError = " 記録の値が不正です（分と秒は59までです）";
inline constexpr const char* kWindError = " 風の値が不正です";
inline constexpr const char* kClassEventError = " クラスまたは種目の値がありません";

// "●行" + id + message + CR LF.
void AppendRowError(std::string& text, int64_t id, std::string_view message);
// The row error of a line for a slot an earlier line of the file took: its heat and lane, or
// (heat 0) its trial order, and the earlier line.
std::string SlotTakenError(int64_t heat, int64_t lane, int64_t earlier_line);

// The athlete a line names: its bib, else its name; none for a line of nobody or with a bib
// that is no number (refused for that).
struct LineAthlete {
  std::string key;    // "#" and the bib, or the name in one width
  std::string shown;  // as a row error names him
};
std::optional<LineAthlete> NamedAthlete(std::string_view bib, std::string_view name);
// Whether the field row in trial order `order` of the event holds the athlete `key` names, his
// name compared as NamedAthlete reads it (one width, spaces trimmed).
bool HoldsTrialOrder(Database& db, int64_t event_id, int64_t order, const std::string& key);

// The lines of a file that name athletes, by heat or field event (`scope`): an athlete is
// written from one line. Of the lines naming him, the one that names him where he stands now is
// kept (`stands_there`, asked where the file does not empty the slots, as field rows), else the
// first; the others are refused, each naming the kept line.
class AthleteLines {
 public:
  using Take = std::function<void(const std::string& scope, const LineAthlete& who, int64_t line)>;
  // `lines` hands every line that names an athlete to its argument, the same lines each time it
  // is called: it is called twice, so that a large file keeps no key of each of its lines, only
  // of those whose athlete another line may name.
  explicit AthleteLines(const std::function<void(const Take&)>& lines);
  // The refused lines with their row errors, by line.
  std::map<int64_t, std::string> Refused(
      const std::function<bool(int64_t line)>& stands_there = nullptr) const;

 private:
  struct Named {
    std::string shown;
    std::vector<int64_t> lines;
  };
  std::map<std::pair<std::string, std::string>, Named> named_;
};

// The field lines of a file that would put an athlete in one trial order while the event keeps
// him in another that no line of the file names: the field rows a file does not name stay as
// they are, so he would stand twice and the athlete of the order written over would be gone.
// Each such line is refused, naming the order he holds.
class FieldMoves {
 public:
  explicit FieldMoves(Database& db) : db_(db) {}
  // A line of the event writing trial order `order` (0: a position the import gives; no check).
  void Line(int64_t line, int64_t event_id, int64_t order, const LineAthlete& who);
  // The refused lines with their row errors, by line.
  std::map<int64_t, std::string> Refused() const;

 private:
  struct Moved {
    int64_t line, event_id, order;
    std::string shown;
    std::vector<int64_t> held;
  };
  const std::vector<int64_t>& Held(int64_t event_id, const std::string& key);
  Database& db_;
  // event -> athlete -> the orders he holds
  std::map<int64_t, std::map<std::string, std::vector<int64_t>>> held_;
  // event -> order -> the lines writing it
  std::map<int64_t, std::map<int64_t, int>> named_;
  std::vector<Moved> moved_;
};

// What a run is told from outside: its progress panel and, for tests, a call made inside the
// transaction just before it commits.
struct ImportHooks {
  ProgressPanel* progress = nullptr;
  std::function<void()> before_commit;
};

// The bar at done / total x span + base, halves to the even neighbour.
int ProgressValue(int64_t done, int64_t total, int base, int span);
void SetProgress(const ImportHooks& hooks, int value);

// Positions within heats over a whole file, and the slots that took one; a failed row attempt
// gives back what it took.
class HeatPositions {
 public:
  using Key = std::tuple<int64_t, int, int64_t>;  // event, round, heat
  using SlotKey = std::tuple<int64_t, int, int64_t, int64_t>;
  // The next position of the heat, past those kept.
  int Next(const Key& key);
  // A position no line takes: its row stays where it stands.
  void Keep(const Key& key, int position) { kept_[key].insert(position); }
  // True the first time a slot asks.
  bool FirstForSlot(const SlotKey& key);
  // True the first time a heat asks: the first line written in it that gives a wind, whose wind
  // is the heat's.
  bool FirstWritten(const Key& key);
  void BeginRow() { undo_.clear(); }
  void UndoRow();

 private:
  std::map<Key, int> positions_;
  std::map<Key, std::set<int>> kept_;
  std::set<SlotKey> slots_;
  std::set<Key> written_;
  std::vector<std::function<void()>> undo_;
};

// Runs one staged row. A row that a check refuses appends its row error and writes nothing
// before that; a row that fails unwinds the whole run, whose transaction undoes what it wrote
// (no savepoint per row), and the operator's "retry" runs the whole run again.
void GuardedRow(int64_t id, std::string& errors, HeatPositions& positions,
                const std::function<void()>& row);

// A staged text as it goes into a competition text column.
using schema::FitToColumn;
// True when the open competition's schema is at least the date (an unknown date counts as new).
bool SchemaAtLeast(std::string_view date);

// The digits of a text as a number (a leading "-" kept), cut to max_chars characters first;
// nothing for a text without digits.
std::optional<int64_t> DigitsNumber(std::string_view text, size_t max_chars = 9);
// The timing a round a file makes takes from the times it writes for it: hand (1) where they
// write tenths and nothing finer ("10.6", "10秒6"), else electronic (0).
class WrittenTiming {
 public:
  void Take(std::string_view time);
  int Unit() const { return fraction_ == 1 ? 1 : 0; }

 private:
  std::optional<int> fraction_;  // the most fraction digits a time writes
};

// A bib: nothing for an empty text, the number for a whole number (full-width digits too);
// false in `ok` for anything else.
std::optional<int64_t> ParseBib(std::string_view text, bool& ok);

// A remark read for the status it names and the free remark beside it. A word (between blanks)
// names a status when it begins with a status word as written (途中棄権, 棄権, 欠場, 失格,
// 記録なし) or stored (途棄, 記ﾅｼ): 参考記録 or 中学新 is a free remark, not a status. Of two,
// the first of 途棄, 棄権, 欠場, 失格, 記ﾅｼ is taken. `rest` is the remark without the status
// words, its words blank-separated.
struct RemarkReading {
  std::string status;
  std::string rest;
};
RemarkReading ReadRemark(std::string_view remark);

// The first `bytes` CP932 bytes of the text (Mod0000::LeftAnsi, without converting a text that
// fits).
std::string CutBytes(std::string_view text, int bytes);

// The first n characters.
std::string LeftChars(std::string_view text, size_t n);

// Rounds and competitor masters a run wrote, and whether it wrote the rounds' days and times;
// raised once each before the commit so that other operators' open views refuse to save over
// the imported rows.
class RunCounters {
 public:
  void Round(int64_t event_id, int round) { rounds_.insert({event_id, round}); }
  void AllRounds(int64_t event_id) {
    for (int r = 0; r <= 2; ++r) Round(event_id, r);
  }
  // The time table shows the days and times written.
  void TimeTable() { time_table_ = true; }
  void Raise(Database& db, const std::set<int64_t>& masters) const;

 private:
  std::set<std::pair<int64_t, int>> rounds_;
  bool time_table_ = false;
};

// Prepared statements kept for a run, reset before each use.
class StatementCache {
 public:
  explicit StatementCache(Database& db) : db_(db) {}
  Statement& Get(const std::string& sql);

 private:
  Database& db_;
  std::map<std::string, Statement> cache_;
};

// A StatementCache for the length of a scope, reached meanwhile through `slot` (null after it).
class ScopedStatementCache {
 public:
  ScopedStatementCache(Database& db, StatementCache*& slot) : cache_(db), slot_(slot) {
    slot_ = &cache_;
  }
  ~ScopedStatementCache() { slot_ = nullptr; }
  ScopedStatementCache(const ScopedStatementCache&) = delete;
  ScopedStatementCache& operator=(const ScopedStatementCache&) = delete;

 private:
  StatementCache cache_;
  StatementCache*& slot_;
};

// Gives every event without an update-counter row its row.
void AddMissingCounterRows(Database& db);

// The first event with this division and event name (by [ID]); nothing when none.
std::optional<int64_t> FindEvent(Database& db, const std::string& division,
                                 const std::string& event);
// Appends a new event after all others: division, name, next display order, no master, and the
// values the event dialog gives a new event where a column has no file value (0 qualifiers).
int64_t AddEvent(Database& db, const std::string& division, const std::string& event);

// The events of the competition by division and name as the database compares them, read once
// for a run: FindEvent and AddEvent without a scan of the events per name.
class EventIndex {
 public:
  explicit EventIndex(Database& db);
  std::optional<int64_t> Find(std::string_view division, std::string_view event) const;
  int64_t Add(const std::string& division, const std::string& event);
  // What two names of one event share, however a file spells them.
  static std::string Key(std::string_view division, std::string_view event);

 private:
  Database& db_;
  std::unordered_map<std::string, int64_t> ids_;
  int64_t last_order_ = 0;
  Statement insert_;
};

// The text without leading and trailing blanks of either width (Mod0000::TrimSpaces for the
// valid UTF-8 the imports read, without converting a text that has none).
std::string_view TrimBlankView(std::string_view text);

}  // namespace ryvale::exchange
