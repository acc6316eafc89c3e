#pragma once
// The by-affiliation .doc writer (Frm6110): the results by affiliation and the entries by
// affiliation in the older .doc form. The job writes a Word-HTML work file (the head template
// "HEAD.TXT", then one page head per affiliation and its rows in two columns) and hands it to
// Mod6000::ExecWord. A caller fills a fresh Frm6110::Params for every run and calls Timer1_Timer.

#include <cstdint>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/office_probes.h"
#include "core/progress.h"

namespace Frm6110 {

// TeamKbn: the list kinds this writer makes.
enum TeamKbn { kResults = 0, kEntries = 1 };

struct Params {
  int pmintKbn = kResults;
  std::string pmstrFileName;  // the .doc to write; "" when only printed or previewed
  int pmintAfterAction = 0;   // AfterAction: 0 save, 1 save and open, 2 print, 3 preview
  int pmintBusu = 0;
  // The affiliations chosen (SelectedTeams): element 0 "" means all; empty elements are skipped.
  std::vector<std::string> selectedTeams{""};
  int pmbytNoDNS = 0;  // 1: no withdrawn or absent results
  ryvale::ProgressPanel* pmOwnerProgress = nullptr;
  std::string printer;
  ryvale::WaitHook waiting;
};

struct RunOutcome {
  bool converted = false;
  bool after_action_ok = true;
  std::string message;
};

// The affiliation filter: no names (every affiliation) when element 0 is "", else the non-empty
// names in order. They are bound, never put into the SQL.
std::vector<std::string> TeamFilter(const std::vector<std::string>& selectedTeams);

// The union queries of the two lists (individual track, field and relay rows), without outer
// SELECT, filter or order.
std::string GetResultSQL();
std::string GetEntrySQL();

class Writer {
 public:
  Writer(ryvale::Database& db, Params params);

  RunOutcome Timer1_Timer();

  // The body of a list (from the body line to "</body>", UTF-8, CR LF lines), the entry copies
  // and ranks refreshed first; false when the operator left it.
  bool OutResult(const std::vector<std::string>& filter, std::string& body);
  bool OutEntry(const std::vector<std::string>& filter, std::string& body);

  ryvale::ProgressPanel& Progress() { return own_progress_; }

 private:
  void Line(std::string_view text);
  void SyncOwnerProgress();
  void Frame();
  void CloseTable();
  void KaiPage(const std::string& title, int64_t column);
  // The affiliation change at the start of a row step; true when a new page head was written.
  void AffiliationChange(const std::string& team);
  // Breaks to the next column or page when a block of h does not fit.
  bool BreakCheck(int h);
  void EndRow();

  ryvale::Database& db_;
  Params p_;
  ryvale::ProgressPanel own_progress_;
  std::string* out_ = nullptr;
  // Page model.
  std::string date_, meet_, stadium_;
  int64_t vertical_ = 0;
  int64_t column_ = 0;
  bool page_open_ = false;
  bool table_open_ = false;
  bool first_row_ = false;
  std::string prev_team_ = " ";
  std::string prev_heading_;
  std::string team_;
  int64_t progress_ = 0;
};

}  // namespace Frm6110
