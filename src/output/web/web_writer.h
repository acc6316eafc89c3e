#pragma once
// Frm6120, the web page writer: the Shift-JIS pages of results, start lists, the time table and
// the event index, and the quick-results page (the time table with a bulletin per heat) that the
// race-completion batch and the quick-results watcher rewrite while a meet runs.
//
// A caller fills a fresh Params for every run, makes a Writer on the competition connection and
// calls Timer1_Timer. The page is written whole into a TEMPnnnn.htm of the work folder, then
// published to the target in one rename (ryvale::ReplaceFileWhole), so a web server or a browser
// never reads half a page and a failed write leaves the old page as it was. Every text taken from
// the competition is escaped (see html_text.h).

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/database.h"
#include "core/progress.h"

namespace Frm6120 {

// HtmlKbn: the page kind.
enum HtmlKbn : int {
  kResult = 0,              // results
  kStartList = 1,           // start lists
  kTimeTable = 2,           // the time table
  kTimeTableStartList = 3,  // the time table, then the start lists
  kTimeTableResult = 4,     // the time table, then the bulletins: the quick-results page
};

// The option captions of the HTML output dialog, by HtmlKbn.
inline constexpr std::array<const char*, 5> kHtmlKbnCaptions = {
    "競技結果", "スタートリスト", "タイムテーブル", "タイムテーブル＋スタートリスト",
    "タイムテーブル＋競技結果"};

// The writer's parameters. Every field has the value a run gets when the caller does not set it.
struct Params {
  int pmintKbn = kResult;
  std::string pmstrFileName;   // target page; an existing file is replaced
  int32_t pmlngEventID = 0;    // 0 = the events of SelectedEvents, else that one event
  int32_t pmlngRound = 0;      // -1 every round (what every caller passes); 0, 1, 2 that round
  bool pmblnNextDisp = false;  // with one round chosen, the rounds after it too
  bool pmblnIndex = false;     // the links to every event at the top (kinds 0 and 1)
  int pmbytDistOpen = 0;  // 1: open competitors get no place ("オープンを着順に入れない")
  // The caller's progress panel the job mirrors into; null when the writer shows its own window.
  ryvale::ProgressPanel* pmOwnerProgress = nullptr;
};

// What a run did.
struct RunOutcome {
  bool written = false;  // the page reached its target
  // 76 (path not found) or 75 (any other write failure) when the page could not be published.
  int32_t error = 0;
  // The page in the work folder; it stays there when it was not published.
  std::filesystem::path work_file;
};

// The quick-results page of every event into `file` (kind 4, every round, with the index, open
// competitors placed), as the batch and the watcher write it. Sets SelectedEvents to all events.
Params QuickResultsParams(const std::string& file, ryvale::ProgressPanel* owner);

// The text the owner's progress shows for a publishing failure: the number, a blank and the
// system's text ("76 パスが見つかりません。").
std::string PublishErrorText(int32_t number);

class Writer {
 public:
  Writer(ryvale::Database& db, Params params);

  // The job: the page into the work folder, then published to the target. Errors 75 and 76 go to
  // the owner's progress (number and text, the target, value 0) and the work file stays; others
  // go to the central handler.
  RunOutcome Timer1_Timer();

  // The page procedure of the kind into `page` (CP932 bytes, lines ending CR LF). False when the
  // page was abandoned (an error left the page procedure) or the kind is not 0 to 4.
  bool WritePage(std::string& page);

  ryvale::ProgressPanel& Progress() { return own_progress_; }

 private:
  // Page procedures, index and time table.
  // False when the page was abandoned.
  bool OutputResult(int kind);
  bool OutputStartList(int kind);
  void ResultEvent(int kind, int32_t eventId, bool overallEveryRound);
  void StartListEvent(int32_t eventId);
  void OutputIndex();
  void OutputTimeTable(int kind);
  // Sections.
  void OutRec1();
  void OutRec2();
  void OutRec3();
  void OutPrg1();
  void OutPrg2();
  void OutPrg6();
  int16_t OutSoku1(int32_t eventId, int32_t round);
  int16_t OutSoku2(int32_t eventId, int32_t round);
  void OutSoku3(int32_t eventId, int32_t round);
  // The bulletin of a track round heat by heat, individual or relay; the round's status.
  int16_t TrackBulletin(int32_t eventId, int32_t round, bool relay);
  // The results of one heat from the round's rows, read once per round (heats come in order).
  struct RoundRows;
  void OutSoku1_Result(int32_t eventId, int32_t round, int32_t heat, bool showPass,
                       RoundRows& rows);
  void OutSoku1_Entry(int32_t eventId, int32_t round, int32_t heat);
  void OutSoku2_Result(int32_t eventId, int32_t round, int32_t heat, bool showPass,
                       RoundRows& rows);
  void OutSoku2_Entry(int32_t eventId, int32_t round, int32_t heat);
  void OutSoku3_Result(int32_t eventId);
  void OutSoku3_Entry(int32_t eventId);
  // The start list of a heat or a field event from its entry rows after `heading`: `position` is
  // the lane or the trial order, `absence` the column that reads "欠場" for an absent competitor.
  void EntryTable(ryvale::Statement& st, const std::string& heading, const char* position,
                  const char* absence);

  // One page line: markup and escaped texts, UTF-8; encoded here.
  void Line(std::string_view utf8);
  // The sections of the chosen events, each written by `write_event`, as page bytes; their
  // anchors are kept for the index and the time table, which go above them.
  std::string Sections(const std::function<void(int32_t)>& write_event);
  // True for an anchor the page's sections hold (every anchor before they are written).
  bool Holds(const std::string& anchor) const;
  void PageFrame(int kind, bool startList);
  // Choice of events; the number of events chosen.
  void ChooseEvents(int stepsPerEvent);
  // The event row into the state; false when there is no such event.
  bool LoadEvent(int32_t eventId);
  std::string EventTitle(const std::string& anchor) const;
  // The event title without anchor, as the index and the headings show it (escaped).
  static std::string TitleText(const std::string& division, const std::string& name,
                               const std::string& kikaku);
  std::string RoundCaption(int round) const;
  std::string RoundDateText(int round) const;
  // One progress step of the page, and the progress inside a step.
  void StepDone();
  void RowProgress(double fraction);
  void SyncProgress();
  // The ranking of a round (Mod0110.RankAll) or a field event (Mod0110.RankField), once per
  // page: a section that follows another on the same round finds it ranked already.
  void RankRound(int32_t eventId, int32_t round);
  void RankFieldEvent(int32_t eventId);
  // The wind of each heat of the round that has a wind row.
  std::map<int64_t, std::optional<int64_t>> HeatWinds(int32_t eventId, int32_t round);

  ryvale::Database& db_;
  Params p_;
  ryvale::ProgressPanel own_progress_;
  std::string* page_ = nullptr;
  std::set<std::pair<int32_t, int32_t>> ranked_;
  std::set<int32_t> field_ranked_;
  // The winds of the round whose heats the bulletin is writing.
  std::pair<int32_t, int32_t> wind_round_{-1, -1};
  std::map<int64_t, std::optional<int64_t>> winds_;

  // Shared by the page procedures and the sections.
  int32_t mlngEventID = 0;
  int mintEventKind = 0;
  bool mblnWind = false;
  int mintTimeDisplay = 0;
  int mintUnit = 0;
  int mintRound = 0;
  std::array<int, 3> mintHeats{};
  std::array<int, 3> mintLanes{};
  std::string mstrCaption;
  // A heading with the event's title that the prefecture-meet list writes above itself when no
  // section of the event wrote one; empty otherwise.
  std::string mstrTitleLine;
  // The anchors the sections wrote (Sections).
  std::set<std::string> anchors_;
  bool anchors_known_ = false;
  int32_t mlngPrizePlaces = 8;
  bool mblnPassDisp = false;
  int32_t mintKenCount = 0;
  std::string mstrKenWord;
  std::string mstrExcludedGroup;
  int64_t mlngStepsDone = 0;
  int64_t mlngStepsTotal = 0;
  std::string date1_;  // property 期日1
  // The event row.
  std::string division_, event_name_, kikaku_;
  int32_t master_id_ = 0;
  std::array<std::string, 3> round_name_, round_date_;
  std::array<int, 3> unit_{}, by_place_{}, by_time_{};
};

}  // namespace Frm6120
