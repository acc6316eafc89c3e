#pragma once
// The Word-HTML programme and results writer (Frm6100): programme manuscripts, daily programmes,
// results, start lists, heat-building material and relay order lists in the older .doc form. The
// job writes a Word-HTML work file (the head template "HEAD.TXT", then a body in Word's own HTML)
// and hands it to Mod6000::ExecWord, which makes the .doc, opens, prints or previews it.
//
// A caller fills a fresh Frm6100::Params for every run (nothing carries over from an earlier
// run), makes a Writer on the competition connection and calls Timer1_Timer. The sections of the
// body live in files of their own (start lists, results, field results, write-in tables, lists,
// heat-building material); they share the run state declared here.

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

namespace Frm6100 {

// Appends every piece to out, in order.
template <typename... Pieces>
void Add(std::string& out, const Pieces&... pieces) {
  (out.append(pieces), ...);
}

// A column's text as the row holds it ("" for Null), valid until the statement steps on; the
// lists read many columns a row and keep none of them.
inline std::string_view TextOf(const ryvale::Statement& st, int col) {
  const unsigned char* t = sqlite3_column_text(st.handle(), col);
  return t ? std::string_view(reinterpret_cast<const char*>(t),
                              static_cast<size_t>(sqlite3_column_bytes(st.handle(), col)))
           : std::string_view();
}

// PrgKbn: the document kind.
enum PrgKbn { kProgram = 0, kDaily = 1, kResult = 2, kStartList = 3, kShiryo = 4, kOrder = 5 };

// A page holds this many points of the writers' page model (PageCapacity).
inline constexpr double kPageCapacity = 768;

// The lines the body is made of.
inline constexpr const char* kBodyLine =
    "<body lang=JA style='tab-interval:42.0pt;text-justify-trim:punctuation'>";
inline constexpr const char* kSectionBreak =
    "<br clear=all style='page-break-before:auto;mso-break-type:section-break'>";
inline constexpr const char* kPageBreak =
    "<br clear=all style='mso-special-character:line-break;page-break-before:always'>";
inline constexpr const char* kColumnBreak = "<br clear=all style='mso-column-break-before:always'>";
inline constexpr const char* kEmpty = "<o:p></o:p>";

// The writer's parameters; every field has the value a run gets when the caller does not set it.
struct Params {
  int pmintKbn = kProgram;
  std::string pmstrFileName;  // the .doc to write; "" when only printed or previewed
  int32_t pmlngEventID = 0;   // 0 = the events of SelectedEvents
  int32_t pmlngRound = 0;     // 0, 1, 2; -1 = every round
  bool pmblnKaiPage = false;
  bool pmblnBest8 = false;
  bool pmblnKenDisp = false;
  int pmintAfterAction = 0;  // AfterAction: 0 save, 1 save and open, 2 print, 3 preview
  int pmintBusu = 0;
  bool pmblnNextDisp = false;
  std::string pmstrFilter;  // heats as "0,1,3"; "" all; "0" none
  bool pmblnSogo = false;
  bool pmintShigijun = false;
  std::string pmstrTitle;
  bool pmblnPage = false;
  int pmintPageStart = 0;
  int pmbytRubyName = 0;
  int pmbytRubyTeam = 0;
  int pmbytTeamChk = 0;
  int pmbytDistOpen = 0;
  bool pmbln1Page = false;
  // Q and q: the dialog's box when a dialog offers it, else the property ラウンド通過表示.
  std::optional<bool> pmblnPassDisp;
  ryvale::ProgressPanel* pmOwnerProgress = nullptr;
  std::string printer;       // PrinterName at the time of the run
  ryvale::WaitHook waiting;  // called again and again while LibreOffice or lp runs
};

// What a run did.
struct RunOutcome {
  bool converted = false;       // the work file was written and handed on
  bool after_action_ok = true;  // the .doc, print or preview worked
  std::string message;          // what failed, for the operator
};

// Frm6100.TeamNameChk: "所属重複" when two or more slots of the heat hold the affiliation (as
// stored, compared as the database compares text), else "<o:p></o:p>".
std::string TeamNameChk(ryvale::Database& db, int32_t eventId, int32_t round, int32_t heat,
                        std::string_view team);

class Writer {
 public:
  Writer(ryvale::Database& db, Params params);

  // The job: head template, body, work file, ExecWord, clean-up.
  RunOutcome Timer1_Timer();

  // The body (from the body line to "</body>", UTF-8, CR LF lines) as the job writes it; false
  // when the operator left the job.
  bool WriteBody(std::string& out);
  // The same as the work file holds it: Shift-JIS, encoded line by line as it is written.
  bool WriteBodyShiftJis(std::string& out);

  // The sections of one event and round from a given page fill, for the tests of their figures:
  // the event is loaded and the heading set as the job would, then the routine runs alone.
  std::string SectionForTesting(const std::string& routine, int32_t eventId, int round,
                                double pageFill, const std::string& heading = "見出し");
  // Run state the tests look at.
  double msngPageFill = 0;
  const Params& Parameters() const { return p_; }
  ryvale::ProgressPanel& Progress() { return own_progress_; }

 private:
  friend struct SectionAccess;

  // ---- the job (word_programme.cpp)
  // The properties the job reads and the section variant of the document kind.
  void Prepare();
  void Line(std::string_view text);
  void SyncOwnerProgress();
  void RowProgress(int64_t done, int64_t total);
  bool LoadEvent(int32_t eventId);
  void PerEvent(int32_t eventId);
  void PerRound(int r, bool first, bool chosen, int lastRound);
  void OverallAndPrefList(int r, int lastRound);
  std::string Fit18(const std::string& text) const;
  // The heat filter: " AND [組] IN (?,..)" with the heats bound from `first` on; "" for all.
  std::string HeatFilter() const;
  void BindHeatFilter(ryvale::Statement& st, int first) const;
  ryvale::Statement& Sql(const std::string& sql);

  // ---- sections
  void OutPrg1();                 // word_start_lists.cpp
  void OutPrg2();                 // word_start_lists.cpp
  void OutRec1();                 // word_results.cpp
  void OutRec2();                 // word_results.cpp
  void OutRec3();                 // word_results.cpp
  void OutRec4(bool trialOrder);  // word_field_results.cpp
  void OutPrg3();                 // word_write_in.cpp
  void OutPrg4();                 // word_write_in.cpp
  void OutPrg5_Kojin();           // word_write_in.cpp
  void OutPrg5_Relay();           // word_write_in.cpp
  void OutPrg6();                 // word_lists.cpp
  void OutPrg7();                 // word_lists.cpp
  std::string OutShiryo_Head();   // word_heat_material.cpp
  void OutShiryo();               // word_heat_material.cpp

  // What the section files share (word_programme.cpp).
  // The spacer block: heading section with a mini line, its end and the section break.
  void SpacerBlock();
  // A text from the database as the file holds it (escaped), fitted.
  std::string FitText(std::string_view raw, double pt, double mm, double ref = 0) const;
  // The name and kana paragraphs of a cell: with kana, the kana line at 5 pt over the text in
  // `smallClass`, else the text in `plainClass`.
  static std::string KanaPair(bool withKana, const std::string& kana, const std::string& text,
                              std::string_view plainClass = "clsName",
                              std::string_view smallClass = "clsName10pt");
  // The same appended to out, without the temporaries of the rows written most.
  static void AddKanaPair(std::string& out, bool withKana, const std::string& kana,
                          const std::string& text, std::string_view plainClass = "clsName",
                          std::string_view smallClass = "clsName10pt");
  // The time or mark text with its status, qualification mark and remark (the results rules).
  std::string QualificationMark(const std::optional<int64_t>& code) const;
  // The write-in tables of the programme's later rounds (caption row and numbered rows).
  void WriteInTable(const std::vector<std::pair<int, const char*>>& columns, int rows);
  void WriteInHeat(int h, const std::string& title, const std::string& caption,
                   const std::vector<std::pair<int, const char*>>& columns, int rows,
                   int64_t total);
  void CloseWriteInHeats();

  ryvale::Database& db_;
  Params p_;
  std::map<std::string, ryvale::Statement> statements_;
  ryvale::ProgressPanel own_progress_;
  std::string* out_ = nullptr;
  bool shift_jis_ = false;  // out_ takes Shift-JIS
  std::string row_;         // the row being built, its capacity kept between rows

  // Form-level state shared with the sections.
  int64_t mlngProgressMax = 0;
  int64_t mlngProgressCount = 0;
  std::string mstrHeading;
  std::string mstrDivHeader, mstrDivDetail, mstrDivDetailR, mstrDivTable;
  double heading_width_ = 0;
  int32_t mlngPrizePlaces = 8;
  bool mblnPassDisp = false;
  bool all_rounds_overall_ = false;
  std::string mstrExcludedGroup;
  std::array<int, 3> mintHeatCount{}, mintLaneCount{};
  int32_t mlngEventID = 0;
  int mintEventKind = 0;
  bool mblnWind = false;
  int mintTimeDisplay = 0;
  int mintTimingUnit = 0;
  int mintKenCount = 0;
  int mintRound = 0;
  // Per event.
  int32_t master_id_ = 0;
  std::string event_label_;
  std::array<std::string, 3> round_name_;
  std::array<int, 3> unit_{}, by_place_{}, by_time_{};
  std::string division_, event_name_, kikaku_;
  bool kikaku_null_ = true;
};

}  // namespace Frm6100
