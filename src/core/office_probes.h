#pragma once
// Probes asked before a command needs office software, and by the about box. Documents are
// converted and printed through LibreOffice here, so the Word and Excel probes both ask
// LibreOffice ("soffice --version"); Access does not exist on this platform. No probe raises.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ryvale {

// A program run with an argument vector (never a shell), its output captured.
struct ProgramRun {
  bool started = false;      // the program was found and started
  bool finished = false;     // it ended by itself within the time allowed
  int exit_code = -1;        // when it finished with an exit status
  int signal = 0;            // when it finished through a signal it did not get from us
  std::string output;        // standard output (at most 64 KiB)
  std::string error_output;  // standard error (at most 16 KiB)
};

// Called again and again (every few milliseconds) while a program runs, so that a caller with
// windows can keep them painted instead of freezing until the program ends.
using WaitHook = std::function<void()>;
// Called as a long conversion goes on: `done` of its `total` stages (a section of the document
// laid out, a section stored). A conversion that is not cut into sections says nothing.
using StageHook = std::function<void(int done, int total)>;

// argv[0] is looked up in PATH unless it holds a "/". A program still running at the timeout is
// killed together with the processes it started, so a hanging program never hangs the caller.
// extra_env entries ("NAME=value") are set for the program on top of this process's environment.
ProgramRun RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
                      const std::vector<std::string>& extra_env = {}, const WaitHook& waiting = {});

// For a program that may stay open (a viewer): waits at most grace for it to end. One that is
// still running then is left running (finished false), its output drained and its end collected
// in the background, and given to ended_later (on a thread of its own) as RunProgram would
// report it; one that ended within grace is reported as RunProgram reports it.
ProgramRun StartProgram(const std::vector<std::string>& argv, std::chrono::milliseconds grace,
                        const WaitHook& waiting = {},
                        std::function<void(const ProgramRun&)> ended_later = {});

namespace probes {

inline constexpr std::chrono::milliseconds kProbeTimeout{15000};
// The first LibreOffice that converts without a window ("--convert-to").
inline constexpr double kMinimumLibreOffice = 3.3;

inline constexpr const char* kOfficeMissingMessage =
    "LibreOffice 3.3以上がインストールされていません";
inline constexpr const char* kAccessMissingMessage = "Access2000以上がインストールされていません";

// The version in the output of "soffice --version" ("LibreOffice 7.4.7.2 40(Build:2)" gives
// "7.4.7.2"); empty when the output names no LibreOffice version.
std::string VersionFromSofficeOutput(std::string_view output);
// The number a version text starts with, as far as it reads as one ("16.0" 16, "7.4.7.2" 7.4,
// "" 0).
double LeadingNumber(std::string_view text);
// True when the version text's leading number is at least minimum.
bool VersionPasses(std::string_view version_text, double minimum);

// The LibreOffice version of program ("soffice" in PATH by default); empty when it is missing,
// fails, or does not answer in time.
std::string LibreOfficeVersion(const std::string& program,
                               std::chrono::milliseconds timeout = kProbeTimeout);

// LibreOfficeVersion of the probes' program, learnt once per run: the first call asks (or waits
// for the question LearnLibreOfficeVersionAhead put), later calls get the answer kept.
std::string KnownLibreOfficeVersion();
// Asks it on a thread of its own, so that no command waits for it.
void LearnLibreOfficeVersionAhead();

// The program the probes run; tests point it elsewhere ("" restores "soffice", and the version
// is learnt again).
void SetSofficeForTesting(const std::string& program);

}  // namespace probes
}  // namespace ryvale

namespace Mod0090 {
// True on every system this program runs on: per-user data folders always exist here.
bool IsVistaOrLater();
}  // namespace Mod0090

namespace Mod0190 {
// The LibreOffice version text; empty when it cannot be started.
std::string WordVersion();
}  // namespace Mod0190

namespace Mod0200 {
std::string ExcelVersion();
// Always empty: there is no Access here.
std::string AccessVersion();
// True when a usable version is there; otherwise the critical message and false.
bool CheckWord();
bool CheckExcel();
bool CheckAccess();
}  // namespace Mod0200
