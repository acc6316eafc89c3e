#pragma once
// The newspaper results text (Frm9020.OutputBest3): for every event and ranking group, the best
// three places of its last round with entries (a field event's one ranking) in the newspaper's
// compact notation, one physical line per event ending in CR CR LF, the events grouped under the
// school level and sex their division names:
//
//   ◇<competition> CR LF
//   （<stadium>）CR LF                                  (the first group's line end)
//   【中学男子】▽百㍍①甲野一郎（ＡＢＣ中･甲県）11秒25=大会新②乙川（ＤＥＦ中）③丙田（ＧＨＩ中･乙県）CR
//   CR LF ▽走り高跳び①丁村四郎（ＪＫＬ中）1㍍75②戊井（ＭＮＯ中）②己山（ＰＱＲ中）CR CR LF CR LF (a
//   blank line between groups) 【一般女子】▽千五百㍍①庚田花子（ＳＴＵクラブ）4分32秒10 CR CR LF
//
// Places come from the ranking, refreshed first (a tie gives every tied row, in heat and screen
// order, or trial order, then [ID]). With no event to list nothing is written.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/progress.h"
#include "core/text_export.h"

namespace Frm9020 {

// One event and ranking group to list.
struct NewspaperEvent {
  std::string SortKey;  // header-word index (3 digits), display order (3), remainder index (3)
  int32_t EventId = 0;
  std::string HeaderWord;
  std::string Remainder;
  std::string Group;  // the ranking group; "" for none
  std::string EventName;
  int EventKind = 0;
  int TimeDisplay = 0;
  int32_t MasterId = 0;
  int Round = 2;
  int TimingUnit = 0;
};

enum class Outcome { kWritten, kNoData, kNotWritten };

class Writer {
 public:
  Writer(ryvale::Database& db, ryvale::ProgressPanel* progress);

  // The whole file. kNoData: no event has a result to list (nothing written); kNotWritten: the
  // operator was told why (or left after an error), the file as it was.
  Outcome OutputBest3(const std::filesystem::path& path);

  // The header word replaces division, the rest goes to remainder; both words' indexes (from 1,
  // in the order they first came) go into the event's sort key.
  void Set_GroupKey(std::string& division, std::string& remainder, NewspaperEvent& event);
  // By sort key (exchange sort, as the events have always been ordered).
  void Sort_EventList();

  std::vector<NewspaperEvent> EventList;
  std::vector<std::string> HeaderWords;
  std::vector<std::string> Remainders;

 private:
  void OutRec3(ryvale::text_export::TextFile& out, const NewspaperEvent& e);

  ryvale::Database& db_;
  ryvale::ProgressPanel* progress_;
};

}  // namespace Frm9020
