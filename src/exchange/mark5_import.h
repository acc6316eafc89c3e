#pragma once
// The MARK5 import (window Frm9260, headless side): the eleven files of a MARK5 export in one
// folder (layouts in exchange/mark5_staging.h) are staged, then the meet information and the
// officials replace their competition properties, the schedule makes or updates the events and
// rounds with their slots, and the records fill the entries and results.
//
// A run is one transaction: it completes, or (left through the error box, a file that cannot be
// read, a kill) leaves the competition as it was. Nothing is cleared beforehand; events found by
// division and event name are updated in place.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/database.h"
#include "exchange/import_support.h"
#include "exchange/mark5_staging.h"
#include "views/round_settle.h"

namespace ryvale::exchange {

inline constexpr const char* kMark5ImportCaption = "ＭＡＲＫ５データインポート";
inline constexpr const char* kMark5NothingToImport =
    "取り込むデータがありません（どのファイルにも見出しの後の行がありません）。"
    "データは取り込まれていません。";

// Where the files of a run come from: the bytes of a file by its name ("記録.txt"), nothing when
// there is no such file. Throws an Error when the file is there but cannot be read.
using Mark5Source = std::function<std::optional<std::string>(const std::string& file_name)>;
// The files of a folder.
Mark5Source FolderSource(const std::filesystem::path& folder);

// "記録.txt 12行目: ": the start of every message about a staged line.
std::string Mark5Where(std::string_view file_name, int64_t line);
// Refuses (an Error) a text longer than the competition's column takes, in CP932 bytes, as a Jet
// competition's column refuses it; `where` starts the message.
void CheckFits(std::string_view table, std::string_view column,
               const std::optional<std::string>& text, const std::string& where);

class Mark5Import {
 public:
  explicit Mark5Import(Database& competition);
  ~Mark5Import();

  // Frm9260.Data_Import: the whole run. True when it committed; false when it was left (the
  // competition is as before).
  bool Data_Import(const Mark5Source& source, const ImportHooks& hooks = {});
  bool Data_Import(const std::filesystem::path& folder, const ImportHooks& hooks = {}) {
    return Data_Import(FolderSource(folder), hooks);
  }

  // The steps; all but Read_Text run inside the run's transaction. A run starts from an empty
  // staging database; Read_Text alone stages into the current one.
  void Read_Text(const Mark5Source& source, const ImportHooks& hooks);
  void Exchange0(const ImportHooks& hooks);
  void Set_Events(const ImportHooks& hooks);
  void Upd_Entry(const ImportHooks& hooks);

  Mark5StagingDb& staging() { return *staging_; }
  // The rows the operator skipped at the error box ("●行" + line of 記録.txt + why), for tests.
  const std::string& SkippedRows() const { return skipped_; }

 private:
  struct EventState {
    bool open = false;
    std::string division, event;
    int64_t id = 0;
    int kind = -1;
    int64_t next_order = 0;
  };
  void ScheduleRow(EventState& s, const Statement& row);
  void FinishEvent(EventState& s);
  template <class... Args>
  void Run(const std::string& sql, const Args&... args);
  struct FoundEvent {
    int64_t id = 0;
    int kind = -1;
    bool road = false;  // a road race: its times are not in the track form the file's are
  };
  const FoundEvent& LookUpEvent(const std::string& division, const std::string& event);

  Database& db_;
  std::unique_ptr<Mark5StagingDb> staging_;
  StatementCache* sql_ = nullptr;  // the schedule step's statements
  bool used_ = false;              // staging_ has been staged into
  size_t staged_ = 0;              // lines the last Read_Text staged
  RunCounters counters_;
  std::string skipped_;
  // Events by division and event name, looked up once per run.
  std::map<std::pair<std::string, std::string>, FoundEvent> events_;
};

}  // namespace ryvale::exchange
