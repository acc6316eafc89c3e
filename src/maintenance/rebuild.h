#pragma once
// The database rebuild (Frm4040 without its widgets): the data tables of a competition file
// (SQLite of any schema, or a Jet competition file) and what it keeps aside for athletes are
// copied into a scratch work database, renumbered, merged into a fresh copy of the template,
// repaired, compacted beside the target (a hidden temporary file of the target's, see SideTemp)
// and put in its place; the target is then opened as the competition.
//
// Nothing is written to the source or beside it: a journal a killed writer left beside it is
// judged as the open judges it, and its rollback read from a copy in memory (core/hot_journal.h).
// The target is replaced only by a result that is complete and passed integrity_check, in one step:
// an in-place rebuild keeps the old file beside it as OldFileName (meet.000) and is refused while
// another user has the file open; a kill before the result took the name leaves that kept name on
// the file itself, which the next open removes (RemoveKeptSecondNames).

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/file_utils.h"
#include "core/progress.h"
#include "core/schema.h"
#include "core/table_source.h"
#include "maintenance/compaction.h"

namespace ryvale::maintenance {

inline constexpr const char* kRebuildTitle = "データベース再構築";
inline constexpr const char* kMsgRebuilding = "再構築しています";
inline constexpr const char* kMsgCheckingDamage = "データベースの破損を調べています";
inline constexpr const char* kMsgRebuildDone = "完了しました";
inline constexpr const char* kMsgRebuildStopped = "処理を中止しました";
inline constexpr const char* kMsgNewerVersion =
    "このファイルは現在のシステムより新しいバージョンで作成されています。\r"
    "実行するとデータ項目の一部が失われます。\r"
    "実行しますか？";
inline constexpr const char* kMsgBadFileName = "正しいファイル名を指定してください";
inline constexpr const char* kMsgTargetIsSource =
    "変換元のファイルを変換先にすることはできません。\r別のファイル名を指定してください。";
inline constexpr const char* kMsgTargetIsTemplate = "雛型ファイルに上書きすることはできません。";
inline constexpr const char* kMsgTargetInUse =
    "他のユーザーが変換先のファイルを開いているため、データベース再構築を行えません。\r"
    "ほかのユーザーがファイルを閉じてから、もう一度実行してください。";
inline constexpr const char* kMsgNoCompetitionData = "このファイルには競技会のデータがありません。";
inline constexpr const char* kMsgSourceUnreadable = "ファイルを読み込めないため再構築できません。";
// The property of a rebuilt file naming the file kept beside it (an in-place rebuild).
inline constexpr const char* kKeptFileProperty = "再構築前ファイル";

// mstrTableName: the fourteen data tables, then what the file keeps aside for athletes (which a
// file made before those tables lacks); parents before the tables that refer to them.
inline constexpr auto kRebuildTables = [] {
  std::array<const char*, schema::kDataTables.size() + schema::kTablesAddedSince.size()> tables{};
  auto at = tables.begin();
  for (const char* t : schema::kDataTables) *at++ = t;
  for (const char* t : schema::kTablesAddedSince) *at++ = t;
  return tables;
}();

// The save dialog that asks for a target ("変換先データベース").
struct TargetDialog {
  std::string title;
  std::string filter;  // "説明|パターン|..."
  std::string initial_folder;
  std::string file_name;  // proposed
};

// What the window does for the rebuild.
class RebuildWindow {
 public:
  virtual ~RebuildWindow() = default;
  // ctlProgress1.
  virtual ProgressPanel& Progress() = 0;
  // One line of txtMsg (the window adds the line end).
  virtual void AppendMessage(const std::string& line) = 0;
  // txtMsg becomes scrollable once the damage check has run.
  virtual void EnableMessages() {}
  // cmdCancel.
  virtual void SetCloseEnabled(bool enabled) {}
  // The save dialog of the target; nothing when cancelled.
  virtual std::optional<std::string> AskTarget(const TargetDialog& dialog) = 0;
  // The window paints now (the job does not return to the event loop).
  virtual void PaintNow() {}
};

enum class RebuildOutcome {
  kDone,     // the target holds the rebuilt competition and was opened
  kAborted,  // "処理を中止しました": the target is untouched
  kClosed,   // the dialog was cancelled or gave no name: the window closes at once
};

struct RebuildSetup {
  // The file rebuilt (CompetitionDbPath): a competition of this program or a Jet file.
  std::filesystem::path source;
  // Where the template Shell.qrl lies.
  std::filesystem::path program_folder;
  // A damaged file: what can be read is rebuilt into another file; the source is kept.
  bool repair = false;
  // Frm0000.FileOpen on the rebuilt file.
  std::function<void(const std::string&)> open_result;
  // Closes the open competition before the target is written (Frm0000.DBDisConnect).
  std::function<void()> close_competition;
  // The file-system steps that put the result in place (tests stop them).
  ReplaceSteps* steps = nullptr;
};

class Rebuild {
 public:
  Rebuild(RebuildWindow& window, RebuildSetup setup);
  ~Rebuild();

  // The target; "" makes the job ask for it.
  std::string pstrFileName;

  // Frm4040.Timer1_Timer: the job, run once after the window has painted.
  RebuildOutcome Timer1_Timer();

  // The steps of the sequence, public for the tests. Each is false when the operator left it
  // through the error box (or it could not run), which stops the sequence.
  bool DatabaseChange();
  bool DatabaseChange1();
  bool DatabaseChange2();
  bool DatabaseChange4();
  bool DatabaseChange6();
  bool DatabaseChange7();
  bool DatabaseChange8();
  bool DeleteLogFile();
  bool DatabaseChange9();
  bool DatabaseCheck();

  std::array<std::string, kRebuildTables.size()> mstrTableName;
  // The template copy the competition is merged into (the work database is in memory).
  std::filesystem::path mstrShellFile;
  // The schema date of the source ("" without [更新日]).
  std::string source_schema;

 private:
  bool OpenSource();
  bool AttachSqliteSource();
  void Say(const std::string& line);
  bool Place(const std::filesystem::path& target);
  void RemoveWorkFiles();
  std::vector<std::string> WorkColumns(Database& work, const std::string& table);

  RebuildWindow& window_;
  RebuildSetup setup_;
  std::unique_ptr<TableSource> source_;
  Database work_;  // the work database: scratch SQLite in memory
  // The name the old file keeps beside an in-place target (empty otherwise).
  std::filesystem::path kept_;
  // The result compacted beside the target, a temporary file of the target's (held while the job
  // runs, so that what a stopped rebuild left goes at the next rebuild or open of that target).
  SideTemp compacted_temp_;
  std::filesystem::path compacted_;
  // The source kept which rows of nobody a status left ([保留_返上着順]); else the rebuilt file
  // has it worked out from the rows.
  bool places_given_up_kept_ = false;
};

// "再構築-" + the source's file name; a Jet file's ".mdb" becomes ".qrl".
std::string ProposedRebuildName(const std::filesystem::path& source);

}  // namespace ryvale::maintenance
