#pragma once
// The lists by affiliation (Frm9470) as a .docx: the results by affiliation (所属別競技結果), the
// entries by affiliation (所属別エントリー) and the entry confirmation list (エントリー確認表).
// Every affiliation starts a page of its own under a head with its name (the confirmation list
// stacks small affiliations on one page); the results and entries run in two columns, the
// confirmation list in four. A caller fills a fresh Frm9470::Params for every run, makes a Writer
// on the competition connection and calls Timer1_Timer.
//
// The writers count the height of what they write against 775 points a column and break columns
// and pages themselves. Every list first refreshes the entries' copies and the ranks
// (Mod0190::ReNewEntryRank) and then reads in one read transaction, so a list stays consistent
// while another user saves results.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "core/office_probes.h"
#include "core/progress.h"
#include "output/docx_job.h"

namespace Frm9470 {

using RunOutcome = ryvale::output::DocxRunOutcome;

// TeamKbn: the document kind.
enum TeamKbn { kResult = 0, kEntry = 1, kCheck = 2 };

struct Params {
  int pmintKbn = kResult;
  std::string pmstrFileName;  // target .docx; "" = a work copy for print or preview
  int pmintAfterAction = 0;   // AfterAction: 0 save, 1 open, 2 print, 3 preview
  int pmintBusu = 1;
  // The affiliations listed, none for all: taken from ryvale::SelectedTeams by the run (a value
  // set here is replaced), and kept for the caller to read back.
  std::vector<std::string> pmstrSelTeam;
  int pmbytNoDNS = 0;  // 1: the results leave out withdrawn and absent competitors
  ryvale::ProgressPanel* pmOwnerProgress = nullptr;
  std::string printer;       // PrinterName at the time of the run
  ryvale::WaitHook waiting;  // called again and again while a program of the after-action runs
};

// The page frame of the results and entries lists (KaiPage): per page a head (affiliation, then
// competition name, dates and venue) over an outer table of two columns (5020, gap 53, 5020
// twips), each holding an inner table of the list's widths; the running height counts from 65
// after a head or a column switch.
class KaiFrame {
 public:
  struct Heads {
    std::string competition, dates, venue;
  };
  KaiFrame(std::string& out, std::string widths, Heads heads)
      : out_(out), widths_(std::move(widths)), heads_(std::move(heads)) {}

  // A new affiliation: the page before it finished (an unused right column gets an empty cell),
  // then a new page under the affiliation's head.
  void NewAffiliation(const std::string& team);
  // The affiliation of the next row: NewAffiliation when it is another than the current one (or
  // the first); true then.
  bool Affiliation(const std::string& team);
  // Makes room for `need` points: the next column (or a new page under the same head) when the
  // current one would run past 775.
  void MakeRoom(double need);
  // After the last row: the page's tables closed. Nothing when no page was started.
  void End();

  double height = 0;   // points used in the current column
  int32_t column = 0;  // 0 before the first page; odd: left column, even: right column

 private:
  void Line(std::string_view text);
  void KaiPage(const std::string& team, int32_t column);

  std::string& out_;
  std::string widths_;
  Heads heads_;
  std::string team_;
  bool page_open_ = false;   // the page-open flag: a head has been written
  bool frame_open_ = false;  // an outer table is open
};

class Writer {
 public:
  Writer(ryvale::Database& db, Params params);

  // The run: work folder, body, fixed parts, package, target, after-action, clean-up.
  RunOutcome Timer1_Timer();

  // The body part into out. False when the operator abandoned it (nothing then gets packed).
  bool MakeXML_document(std::string& out);

  // The queries of the lists (SQLite; rows of every affiliation, neither filtered nor sorted).
  static std::string GetResultSQL();
  static std::string GetEntrySQL();
  static std::string GetCheckEntrySQL();
  // Which entry rows the entry confirmation list shows. This list keeps every one; the older .doc
  // list (Frm9330) leaves out those whose bib and name match no competitor-master row and those
  // without an affiliation, while still counting the first in [件数].
  enum class CheckRows { kEveryEntry, kInTheMaster };
  static std::string GetCheckSQL(CheckRows rows = CheckRows::kEveryEntry);

  // "個人種目:n リレー種目:m": the entry rows stored under the affiliation (the stored text; ""
  // counts the rows that have none).
  std::string ShumokuCount(const std::string& affiliation);

  const Params& Parameters() const { return p_; }
  ryvale::ProgressPanel& Progress() { return own_progress_; }
  // Leaves the refresh of entries and ranks out (benchmarks, which measure it on its own).
  void SkipRefresh() { refresh_ = false; }

 private:
  bool OutResult(int noDNS);
  bool OutEntry();
  bool OutCheck();
  void Line(std::string_view text);
  void SyncProgress();
  void ReadHeads();
  // "<column> COLLATE JET IN (?,...)" for the chosen affiliations; "" when all are listed.
  std::string TeamIn(std::string_view column) const;
  // " WHERE " and TeamIn, or `otherwise` when all are listed.
  std::string TeamFilter(std::string_view column, std::string_view otherwise) const;
  void BindTeams(ryvale::Statement& st, int first) const;
  // What a COUNT(*) query gives, the chosen affiliations bound from its first parameter on.
  int64_t CountRows(const std::string& sql);
  // A list's body under the error handler, begun again on a retry: the entries and ranks
  // refreshed, then the heads and the body read in one read transaction.
  bool ListBody(std::string_view trace, const std::function<bool()>& body);
  void StartProgress(int64_t rows);
  void RowDone(int64_t done);
  void Reserve(int64_t rows, size_t bytesPerRow);

  // The entry rows of every stored affiliation (affiliations equal as the database compares
  // them), for the counts lines.
  struct EntryCounts {
    int64_t individual = 0, relay = 0;
  };
  struct JetLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  void ReadEntryCounts();

  ryvale::Database& db_;
  Params p_;
  ryvale::ProgressPanel own_progress_;
  bool refresh_ = true;
  std::string* out_ = nullptr;
  Mod6001::PartDeflater* deflater_ = nullptr;  // during Timer1_Timer
  KaiFrame::Heads heads_;
  std::map<std::string, EntryCounts, JetLess> entry_counts_;
  bool entry_counts_read_ = false;
};

}  // namespace Frm9470
