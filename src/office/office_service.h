#pragma once
// After-actions of finished documents without an office suite of the maker the documents were
// designed for: LibreOffice (headless) converts to PDF, CUPS's lp prints, the desktop opens and
// previews. Every program is started with an argument vector, never through a shell, so a file or
// printer name can never become part of a command. No call raises: each returns whether it
// worked and, when not, the message to show: what failed, why, what to do, and a few lines of
// what the program answered. `waiting` is called again and again while a program runs.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/office_probes.h"

namespace ryvale::office {

inline constexpr const char* kLibreOfficeMissing =
    "LibreOfficeがインストールされていないため、処理できませんでした。";

struct ActionResult {
  bool ok = true;
  std::string message;   // what went wrong, for the operator; empty when ok
  bool stopped = false;  // the operator said No to going on: the status line tells it, no box
};

// `AfterAction` of the writers.
enum AfterAction { kSaveOnly = 0, kOpen = 1, kPrint = 2, kPreview = 3 };

// Converts a document to PDF in outDir ("name.docx" gives outDir/"name.pdf"). A long .docx is
// cut into sections that several offices convert side by side (docx_sections.h), the pages
// the same as the whole document's.
ActionResult ConvertToPdf(const std::filesystem::path& document,
                          const std::filesystem::path& outDir, std::filesystem::path* pdf,
                          const WaitHook& waiting = {}, const StageHook& stages = {});

// Converts a document to the Word 97 format in outDir ("name.docx" gives outDir/"name.doc").
ActionResult ConvertToDoc(const std::filesystem::path& document,
                          const std::filesystem::path& outDir, std::filesystem::path* doc,
                          const WaitHook& waiting = {});

// Converts a workbook of another format (.xls) to .xlsx in outDir ("name.xls" gives
// outDir/"name.xlsx").
ActionResult ConvertToXlsx(const std::filesystem::path& workbook,
                           const std::filesystem::path& outDir, std::filesystem::path* xlsx,
                           const WaitHook& waiting = {});

// Prints `copies` copies on printer ("" = the system's default printer): converted to PDF
// beside the document, then "lp [-d printer] -n copies file.pdf".
ActionResult Print(const std::filesystem::path& document, const std::string& printer, int copies,
                   const WaitHook& waiting = {}, const StageHook& stages = {});

// The print destinations the print service (CUPS) knows, asked of lpstat: `answered` is false
// when the service does not answer (or lpstat cannot be run), and then no printer is listed.
struct PrinterList {
  bool answered = false;
  std::vector<std::string> names;
};
PrinterList ListPrinters();
// The printer names of what "lpstat -e" printed: one a line, without line ends or trailing
// blanks; empty lines and lines holding control characters skipped.
std::vector<std::string> PrinterNames(std::string_view lpstat_output);

// Shows the document as PDF in the desktop's viewer. The PDF is a TEMPnnnn.pdf file of the work
// folder, so that it outlives the writer's work folder and is cleared at the next start.
ActionResult Preview(const std::filesystem::path& document, const WaitHook& waiting = {},
                     const StageHook& stages = {});

// Opens the file with the program the desktop has for its type (xdg-open). A viewer that stays
// open is left open; one that fails at once is reported in the result, one that fails later
// (Preview's too) to the late-failure handler, with the same message.
ActionResult Open(const std::filesystem::path& file, const WaitHook& waiting = {});

// Where the failure of an opener that ended after Open or Preview returned goes; called on a
// thread of its own, so the handler hands the message over to whoever shows it. None ({}) drops
// such failures.
void SetLateFailureHandler(std::function<void(const std::string& message)> handler);

// Shows a workbook in the desktop's spreadsheet program (xdg-open), as Open does: one that fails
// at once is reported in the result, one that fails later to the late-failure handler, each
// message saying why and where the workbook is.
ActionResult OpenWorkbook(const std::filesystem::path& workbook, const WaitHook& waiting = {});

// Conversions, prints and previews go through one headless LibreOffice that this program keeps
// running (started at the first conversion), so that only the first waits for its start-up; a
// long document's sections go to side offices too (one per core, four at most), started at the
// first such conversion and kept running from then on. An office converts a small document of
// the program's faces once it has started and again after a while without work, so that a
// document of the program's never waits for the office's code to be loaded, and one that ended
// by itself is started again at once. StartOfficeAhead starts the kept one in the background
// (the program does so as it starts and as it opens a competition) and learns the desktop's
// PDF viewer; StartSideOfficesAhead the side offices (the programme's dialog does so as it
// opens). Both do nothing until AllowOfficeAhead(true), which only the program's main says, so
// that tests start none they do not use. EndOffice ends them all at the program's end (they end
// with the program in any case); a program started meanwhile waits for the profile it frees.
void StartOfficeAhead();
void StartSideOfficesAhead();
void AllowOfficeAhead(bool allowed);
void EndOffice();
// Benchmarks compare with the one-shot LibreOffice of every conversion: false ends the kept one
// and converts without it until true.
void SetKeptOfficeForTesting(bool used);
// Tests: how many offices convert side by side and how many bytes of body a section needs at
// least (0 restores the machine's number of cores, at most four, and half a megabyte).
void SetSideBySideForTesting(int offices, size_t section_bytes);

// A few lines of what a program said, fit for a message box: the lines that name an error when
// there are any, without the warning about Java that LibreOffice gives on every run; control
// characters and broken UTF-8 as "?"; at most three lines joined on one, about 200 bytes.
std::string ProgramAnswer(std::string_view said);

// Programs run; tests point them at stand-ins ("" restores the default). A stand-in soffice
// converts as a one-shot LibreOffice alone, unless SetKeptOfficeForTesting(true) follows. A
// stand-in lp comes with its lpstat: the one beside it, none when there is none.
void SetProgramsForTesting(const std::string& soffice, const std::string& lp,
                           const std::string& opener);

// The PDF viewer's desktop entry a preview without a session bus runs directly; a test points it
// at its own ("" restores the desktop's default, which the stand-in opener of
// SetProgramsForTesting turns off).
void SetPdfViewerEntryForTesting(const std::filesystem::path& desktop_entry);

// The command of a desktop entry's Exec line for file, as an argument vector: field codes
// replaced or dropped, and "--unique" left out, which asks a session bus for a running viewer and
// ends the viewer where there is none. Empty when the entry has no Exec line.
std::vector<std::string> ViewerCommand(const std::filesystem::path& desktop_entry,
                                       const std::filesystem::path& file);

}  // namespace ryvale::office
