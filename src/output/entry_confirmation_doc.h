#pragma once
// The entry confirmation list in the older .doc form (Frm9330): affiliation by affiliation every
// competitor who holds an entry (bib, reading over name, grade) with the events under each, in
// four columns a page. The writer makes a Word-HTML work file (the head template "HEAD.TXT" of
// the program folder, then the body it writes here) and hands it to the Word step, which saves it
// as .doc, prints or previews it.
//
// It lists what the .docx list lists (output/affiliation_lists.h): every entry, also one whose
// bib and name match no competitor master; a new competitor starts where bib, name or
// affiliation changes. Every text of the database and the properties is HTML-escaped. A caller
// fills a fresh Params for every run, makes a Writer on the competition connection and calls
// Timer1_Timer.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/progress.h"
#include "output/docx_job.h"
#include "output/writer_ports.h"

namespace Frm9330 {

using RunOutcome = ryvale::output::DocxRunOutcome;

// What the Word step is asked (Mod6000.ExecWord): the work file into file_name as .doc (after-
// action 0), or printed (2, `copies` on `printer`) or previewed (3); the document's title; page
// numbers from page_start (-1: none). It reports into `owner` and deletes the work file.
struct WordStepCall {
  ryvale::ProgressPanel* owner = nullptr;
  std::filesystem::path work_file;
  std::string file_name;
  int after_action = 0;
  int copies = 1;
  std::string title;
  int page_start = -1;
  std::string printer;
  ryvale::WaitHook waiting;
};
using WordStep = std::function<RunOutcome(const WordStepCall&)>;

// The program's Word step (the Word-HTML converter and LibreOffice), the one place this writer
// reaches it.
RunOutcome ExecWord(const WordStepCall& call);

// The head template beside the program.
std::filesystem::path HeadTemplatePath();

struct Params : ryvale::output::AffiliationParams {
  WordStep word_step;               // none: ExecWord
  std::filesystem::path head_file;  // none: HeadTemplatePath()
};

inline constexpr const char* kDocTitle = "所属別エントリー";

class Writer {
 public:
  Writer(ryvale::Database& db, Params params);

  // The run: the work file, the Word step, the clean-up. Nothing reaches the Word step when the
  // head template is missing or the body was abandoned.
  RunOutcome Timer1_Timer();

  // The work file: the head template copied, then the body. False (the operator told) when the
  // template cannot be copied or the body was abandoned.
  bool OutputTempHTML(const std::vector<std::string>& teams, const std::filesystem::path& work);
  // The body alone, from "<body ...>" to "</body>", lines ended by CR LF (UTF-8).
  bool MakeBody(const std::vector<std::string>& teams, std::string& out);

  // "個人種目:n リレー種目:m" of the affiliation as stored.
  std::string ShumokuCount(const std::string& affiliation);

  ryvale::ProgressPanel& Progress() { return own_progress_; }
  void SkipRefresh() { refresh_ = false; }

 private:
  void KaiPage(const std::string& shown, const std::string& stored, int32_t column,
               uint8_t firstHeading, bool newPage);
  void Line(std::string_view text);
  void SyncProgress();

  ryvale::Database& db_;
  Params p_;
  ryvale::ProgressPanel own_progress_;
  bool refresh_ = true;
  std::string* out_ = nullptr;
  std::string competition_line_;
  std::vector<std::string> teams_;
};

}  // namespace Frm9330

namespace Frm9320 {

inline constexpr const char* kCaption = "エントリー確認表出力";
inline constexpr const char* kFilter = "Wordファイル(*.doc)|*.doc|すべてのファイル(*.*)|*.*";

// Combo_Set: every affiliation of the competitor masters, the entries and the relay teams, once,
// in the competition's text order.
std::vector<std::string> Combo_Set(ryvale::Database& db);

// The save dialog's name: "エントリー確認-" and the affiliation.
std::string DefaultFileName(const std::string& team);

// What the dialog runs the writer with: the affiliation typed or picked restricts the list; with
// none, the affiliations of SelectedTeams (every one when none are chosen).
Frm9330::Params ParamsFor(const std::string& team, const std::string& file,
                          ryvale::ProgressPanel* owner);

}  // namespace Frm9320
