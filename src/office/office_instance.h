#pragma once
// The program's headless LibreOffice, kept running between conversions by a small converter
// process of the program's, and the side offices beside it that convert the sections of a long
// document: office_keeper.py beside the executable, run by Debian's python3 with
// python3-uno, which starts LibreOffice with the program's profile and converts through UNO
// (load hidden, store with the export filter, close). The keeper leads a process group of its
// own with LibreOffice in it, and ends the group when the program's end of its socket closes,
// so nothing outlives the program, also when the program is killed. The office service (the
// only user of this header, above it) falls back to a one-shot LibreOffice when this cannot
// convert.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/office_probes.h"

namespace ryvale::office {

struct InstanceAnswer {
  enum Outcome {
    kConverted,    // the target was written
    kRefused,      // the office is well but could not convert this document (reason says why)
    kUnavailable,  // no office could do it: not startable, died or hung twice (reason says why)
    kBusy,         // a conversion of this program is under way (asked again from its wait hook)
  };
  Outcome outcome = kUnavailable;
  std::string reason;
};

// Whether a conversion that has not answered yet is still waited for, from samples of the
// processor time the office's processes have used: an office that has used none for `limit` since
// the last sample that saw work does not answer; one that works is waited for up to `longest`.
class AnswerWatch {
 public:
  using Clock = std::chrono::steady_clock;
  AnswerWatch(Clock::time_point asked, long long ticks, std::chrono::milliseconds limit,
              std::chrono::milliseconds longest);
  // When the next sample is due.
  Clock::time_point NextSample() const { return next_; }
  // A sample taken at `now`; false once the office is given up.
  bool StillWorking(Clock::time_point now, long long ticks);

 private:
  Clock::time_point asked_;
  Clock::time_point worked_;  // the last sample that saw work (at first the request)
  Clock::time_point next_;
  long long used_;
  std::chrono::milliseconds limit_;
  std::chrono::milliseconds longest_;
};

// kind: "pdf", "doc" or "xlsx". An office that is gone or does not answer is ended and started
// again once, and the conversion asked again.
InstanceAnswer ConvertInInstance(const std::filesystem::path& source,
                                 const std::filesystem::path& target, const char* kind,
                                 const WaitHook& waiting);

// The sections of one document (see docx_sections.h) converted to PDF by `offices` offices side
// by side, the kept one and side offices in its profile folder (started where they do not run,
// and kept running as the kept one is): sources[k] into targets[k], each section but the last
// without its last page, the pages numbered on from first_page (0: as the sections say). kRefused
// when an office could not convert a section, kUnavailable when no office could be had or one
// went away or hung (that one is ended); `stages` hears of every section laid out and stored.
InstanceAnswer ConvertSectionsInInstances(const std::vector<std::filesystem::path>& sources,
                                          const std::vector<std::filesystem::path>& targets,
                                          int first_page, int offices, const WaitHook& waiting,
                                          const StageHook& stages);
// The kept office started in the background where it does not run, and the side offices of a
// conversion by `offices` offices; neither while a conversion is under way or while the kept
// office is not used.
void StartKeptOffice();
void StartSideOffices(int offices);
// Ends the kept office and the side offices (a program started meanwhile waits for the profile
// this frees).
void EndOffices();
// Whether conversions go to the kept office; false ends it and converts without it until true.
bool KeptOfficeUsed();
void UseKeptOffice(bool used);

// The profile folder of this program's conversions: LibreOfficeProfile of the work folder when no
// other program holds it, else LibreOfficeProfile2, 3...; held (locked) while this program runs.
std::filesystem::path ProgramProfileFolder();

// The fontconfig file of the conversions, looked for beside the executable (the build copies
// src/office/ryvale-fonts.conf there).
inline constexpr const char* kFontMappingFileName = "ryvale-fonts.conf";
// What every LibreOffice of the conversions, kept or one-shot, runs with on top of the program's
// environment.
std::vector<std::string> ConverterEnvironment();
// The soffice they run ("" restores the one found in PATH).
std::string SofficeProgram();
void SetSofficeProgram(const std::string& program);

// Tests: the time limits ({} restores the defaults; `end` is the grace a normal end gives the
// keeper), the keeper's process group (0 while none runs), and how many times a keeper was
// started so far.
void SetInstanceLimitsForTesting(std::chrono::milliseconds start, std::chrono::milliseconds answer,
                                 std::chrono::milliseconds end = {});
int InstanceGroupForTesting();
uint64_t KeeperStartsForTesting();
// How many sections each office (the kept one first) stored in the last conversion by sections.
std::vector<int> SectionsByOfficeForTesting();

}  // namespace ryvale::office
