#pragma once
// The meet-record breakers dialog (Frm9360) without its window: the masters to offer, the
// tab-separated list of the results that beat or equal a record of the chosen masters
// (OutputWorkFile) and what the .docx form (Frm9480) is run with.
//
// The list is a second receiver of the meet-record search (output/meet_record_search.h), so it
// holds exactly the results of the .docx list, by the same rules. One line per result, 15 fields
// separated by TAB, CP932 with CR LF:
//
//   date, division, 種目名, 規格, round, mark, wind, name, reading, grade, affiliation,
//   affiliation reading, prefecture, previous record, remark (the master's new or tie text)
//
// The wind is written where the master and the event take wind into account (" 0.0m" for a
// calm); a relay line names its first runner and is followed by the runners of legs 2 to 4, each
// on a line of seven TABs, name, TAB, reading, TAB, grade (empty for a leg nobody runs).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/progress.h"
#include "core/text_export.h"
#include "output/meet_record_list.h"
#include "output/meet_record_search.h"

namespace Frm9360 {

inline constexpr const char* kCaption = "大会記録更新者抽出";
inline constexpr const char* kNoTarget =
    "対象が指定されていないため、実行することができませんでした";
inline constexpr const char* kWordFilter =
    "Wordファイル(*.docx)|*.docx|Wordファイル(*.doc)|*.doc|すべてのファイル(*.*)|*.*";
inline constexpr const char* kTextFilter =
    "テキストファイル(*.txt)|*.txt|すべてのファイル(*.*)|*.*";
inline constexpr const char* kDefaultWord = "大会で樹立された記録";
inline constexpr const char* kRunning = "大会記録更新者抽出中...";
inline constexpr const char* kDone = "大会記録更新者抽出が完了しました";

// One entry of the master list: the master's name, trimmed, and its [ID].
struct MasterItem {
  std::string name;
  int32_t id = 0;
};
// Refresh_lstCheck: every meet-record master in display order.
std::vector<MasterItem> Refresh_lstCheck(ryvale::Database& db);

// The list file as a receiver of the search.
class ListFile : public ryvale::output::MeetRecordReceiver {
 public:
  explicit ListFile(ryvale::text_export::TextFile& out) : out_(out) {}
  void Open() override { out_.Clear(); }
  void Hit(const ryvale::output::MeetRecordHit& hit) override;
  void Close() override {}

 private:
  ryvale::text_export::TextFile& out_;
};

// The list of the masters into file. True when written; false when the operator was told why
// not (or left the search after an error), the file as it was.
bool OutputWorkFile(ryvale::Database& db, ryvale::ProgressPanel* progress,
                    const std::filesystem::path& file, const std::vector<int32_t>& masters);

// What the .docx writer is run with: to save into file (after-action 0), or, with an empty file,
// to print one copy on the printer (after-action 2).
Frm9480::Params WordParams(const std::string& file, const std::vector<int32_t>& masters,
                           ryvale::ProgressPanel* owner, const std::string& printer);

}  // namespace Frm9360
