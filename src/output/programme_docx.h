#pragma once
// The programme and results writer (Frm9460): programme manuscripts, daily programmes, results,
// start lists, heat-building material and relay order lists of a competition as one .docx file.
// A caller fills a fresh Frm9460::Params for every run (nothing carries over from an earlier
// run), makes a Writer on the competition connection and calls Timer1_Timer.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "core/office_probes.h"
#include "core/progress.h"
#include "output/docx_job.h"

namespace Frm9460 {

// PrgKbn: the document kind.
enum PrgKbn { kProgram = 0, kDaily = 1, kResult = 2, kStartList = 3, kShiryo = 4, kOrder = 5 };

// The writer's parameters. Every field has the value a run gets when the caller does not set it.
struct Params {
  int pmintKbn = kProgram;
  std::string pmstrFileName;  // target .docx; "" = a work copy for print or preview
  int32_t pmlngEventID = 0;   // 0 = the events of SelectedEvents
  int32_t pmlngRound = -1;    // 0, 1, 2; -1 = every round
  bool pmblnKaiPage = false;
  bool pmblnBest8 = false;
  bool pmblnKenDisp = false;
  int pmintAfterAction = 0;  // AfterAction: 0 save, 1 open, 2 print, 3 preview
  int pmintBusu = 1;
  bool pmblnNextDisp = false;
  std::string pmstrFilter;  // heats as "1,3"; "" all; "0" none
  bool pmblnSogo = false;
  bool pmintShigijun = false;
  std::string pmstrTitle;
  bool pmblnPage = false;
  int pmintPageStart = -1;
  int pmbytRubyName = 0;
  int pmbytRubyTeam = 0;
  int pmbytTeamChk = 0;
  int pmbytDistOpen = 0;
  bool pmbln1Page = false;
  int pmintRetsu = 4;
  int pmbytKenMae = 0;
  bool pmblnPrtGR = false;
  bool pmblnSepRound = false;
  bool pmblnDspTime = false;
  bool pmblnField = false;
  bool pmblnPassDisp = false;
  ryvale::ProgressPanel* pmOwnerProgress = nullptr;
  std::string printer;       // PrinterName at the time of the run
  ryvale::WaitHook waiting;  // called again and again while a program of the after-action runs
};

// What a run did.
using RunOutcome = ryvale::output::DocxRunOutcome;

// The share of a width a text needs at asngPoint points, in percent (entities count as one
// full-width character).
int32_t chkLen(std::string_view astrString, double asngPoint, double asngWidth);

// The name cell's paragraphs: the name, with its reading above it when abytRuby != 0.
std::string MakeNameCell(int abytRuby, std::string_view astrName, std::string_view astrKana,
                         int aintWidth);
// The affiliation cell (prefecture joined), or three cells (prefecture column, "･", affiliation
// in the order abytKenMae asks) with ablnKenDisp.
std::string MakeTeamCell(bool ablnKenDisp, int abytKenMae, int abytRuby, std::string_view astrTeam,
                         std::string_view astrTeamKana, std::string_view astrKen,
                         int aintTeamWidth, int aintKenWidth);
// The entry slots of the heat that hold the affiliation, compared as the database compares
// text (the .doc writer's check counts the same way).
int64_t SameTeamCount(ryvale::Database& db, int32_t eventId, int32_t round, int32_t heat,
                      std::string_view team);
// "所属重複" when two or more slots of the heat hold the affiliation, else "".
std::string TeamNameChk(ryvale::Database& db, int32_t alngEventID, int32_t alngRound,
                        int32_t alngKumi, std::string_view astrTeam);

class Writer {
 public:
  Writer(ryvale::Database& db, Params params);

  // The run: work folder, body, fixed parts, package, copy, after-action, clean-up.
  RunOutcome Timer1_Timer();

  // The body part into out. False when the operator abandoned it (nothing then gets packed).
  bool MakeXML_document(std::string& out);

  // The write-in block of blank heat or ranking rows (public for the tests of its figures).
  void OutEntry3(const std::string& caption, int heats, int rows, bool wind,
                 const std::string& captions, const std::string& widths);

  // The start list of one round as the programme writes it, from the given page fill.
  std::string OutEntry1ForTesting(int32_t eventId, int round, bool head, double pageFill);

  // The overall ranking (or prefectural-meet list) of a round as its own section.
  std::string OutResult3ForTesting(int32_t eventId, int round, bool prefList, bool inCell,
                                   double usedHeight, double pageFill, const std::string& heading,
                                   bool* done);
  // The relay results (or order list) of one round, from the given page fill.
  std::string OutResult2ForTesting(int32_t eventId, int round, bool order, double pageFill);
  // The heat-building material heading and list of one round.
  std::string OutShiryoHeadForTesting(int32_t eventId, int round);
  std::string OutShiryoForTesting(int32_t eventId, int round);
  // The field or combined-events sheet of an event, from the given page fill.
  std::string OutEntry4ForTesting(int32_t eventId, double pageFill);
  // The field results of an event, from the given page fill.
  std::string OutResult4ForTesting(int32_t eventId, bool trialOrder, double pageFill);
  // The meet-record lines of an event, and their height.
  std::string OutGRForTesting(int32_t eventId, int32_t* height);
  // The relay start list of one round, from the given page fill.
  std::string OutEntry2ForTesting(int32_t eventId, int round, bool head, int columns,
                                  double pageFill);
  // The results of one round of an individual track event, from the given page fill.
  std::string OutResult1ForTesting(int32_t eventId, int round, bool head, double pageFill);

  // Run state the tests look at.
  double msngPageFill = 0;
  ryvale::ProgressPanel& Progress() { return own_progress_; }

 private:
  void Line(std::string_view text);
  bool LoadEvent(int32_t eventId);
  std::string Caption(int round) const;
  void WriteEvent(int32_t eventId);
  void OutHeadTime();
  void OutEntry1(bool ablnEventHead);
  void OutResult1(bool ablnEventHead, bool ablnSogo, bool ablnLastRound);
  void OutEntry2(bool ablnEventHead, int avarRetsu);
  void OutResult4(bool ablnEventHead, bool trialOrder);
  void OutResult2(bool ablnEventHead, bool ablnOrder);
  void OutEntry4(bool ablnEventHead);
  std::string OutShiryo_Head();
  void OutShiryo();
  void OutResult3(bool ablnPrefList, bool ablnInCell, double asngUsedHeight, bool& ablnDone);
  int32_t Get_GR_COUNT();
  void OutGR();
  std::string MakeGRTeamCell(std::string_view team, std::string_view ken, int width) const;
  void SyncProgress();
  std::string Run18(std::string_view text) const;
  std::vector<int64_t> FilterHeats(bool* none) const;

  // What the lists share.
  // The run state a ForTesting entry point starts a list from; false when there is no such event.
  bool StartForTesting(std::string& out, int32_t eventId, int round, double pageFill);
  // The height the event head's start times and meet-record lines add.
  int HeadHeight();
  // The event heading, start times, meet records and round title ahead of a list; pb is the page
  // break run that starts it, if any.
  void OutRoundHead(const std::string& pb, bool eventHead);
  // The end of a heat's inner table and of the cell that holds it.
  void CloseCell();
  // A page break between two parts of an outer table of the given column widths.
  void BreakPage(std::string_view widths);
  // The start of a heat's cell in the two-column outer table: the previous cell closed, the page
  // figures, the heading for the first heat, the caption and the inner table.
  void OpenHeatCell(int heatsWritten, bool rightCell, double height, bool pageBreakAsked,
                    bool eventHead, const std::string& caption, std::string_view layout);
  // The start of a row of an outer table of the given widths: the round's heading (and the table)
  // before the first, a page break before a later one when pb holds one.
  void OpenRow(bool first, const std::string& pb, bool eventHead, std::string_view widths);
  // An outer cell with its caption, if any, and the start of its inner table.
  void OpenInnerTable(const std::string& caption, std::string_view layout);
  // The move of a heat's rows on to column seg + 1 (a new page after every second column).
  void SwitchColumn(int seg, const int bounds[8], bool captioned, std::string_view layout);
  // The last row of an outer table, the spacer row when it still fits the page, and the table end.
  void CloseOuterTable(std::string_view spacer, bool spacerWanted);
  // The spacer table after a list, when it still fits the page.
  void OutSpacerTable();
  // The event, round and asked heats into a statement's first parameters.
  void BindRoundHeats(ryvale::Statement& st, const std::vector<int64_t>& heats);
  // The progress of a list after done of total rows.
  void RowProgress(int64_t done, int64_t total);
  // The wind of every heat of the round.
  std::map<int64_t, std::optional<int64_t>> HeatWinds();
  // The place shown for a row with a record (the heat place or "OP" with the open-distance option).
  std::string PlaceText(ryvale::Statement& rows, int cPlace, int cHeatPlace, bool hasRecord) const;

  // A statement of this run, prepared once and reset for each use (the SQL texts are fixed; only
  // the counts of bound heat numbers vary).
  ryvale::Statement& Sql(const std::string& sql);

  ryvale::Database& db_;
  Params p_;
  std::map<std::string, ryvale::Statement> statements_;
  ryvale::ProgressPanel own_progress_;
  std::string* out_ = nullptr;

  // RunState
  int64_t mlngProgressMax = 0;
  int64_t mlngProgress = 0;
  int32_t mlngPrizePlaces = 8;
  std::string mstrExcludedDiv;
  std::string mstrPrefLabel;
  bool all_rounds_ = false;
  int32_t mlngEventIdx = 0;
  int32_t mlngEventID = 0;
  std::string mstrDivision;
  std::string mstrEvent;
  int mintEventKind = 0;
  bool mblnWind = false;
  int mintTimeDisp = 0;
  int mintListPlaces = 8;
  std::array<int, 3> mintKumi{};
  std::array<int, 3> mintLane{};
  std::array<std::string, 3> mstrRoundName;
  std::array<std::string, 3> mstrRoundTime;
  bool mblnBFinal = false;
  int32_t mlngRoundsDone = 0;
  int mintRound = 0;
  int mintUnit = 0;
  bool mblnListDone = false;
  std::string mstrEventTitle;
  std::string mstrRoundTitle;
  std::string mstrHeading;
  // Per event, inside the body only.
  std::string event_text_;
  int32_t master_id_ = 0;
  std::array<int, 3> unit_{}, by_place_{}, by_time_{};
};

// The body's fixed opening (declaration, document element with its namespaces, "<w:body>") and
// closing (spacer paragraph and section properties), each line ending in CR LF.
std::string DocumentProlog();
std::string DocumentEpilog(bool withPageNumbers, int pageStart);

}  // namespace Frm9460
