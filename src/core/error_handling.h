#pragma once
// Procedure tracing and the central error handler (module Mod0070).
//
// A traced procedure is written as
//
//   bool Mod0120::Entry_Add0(Database& db, ...) {
//     return ryvale::Traced("Mod0120.Entry_Add0", false, [&] {
//       ryvale::Step([&] { ...one statement or one transaction... });   // optional finer steps
//       return true;                                                     // success value last
//     });
//   }
//
// Any exception inside the body reaches Mod0070::HandleError, whose answer is acted on:
// 0 retry the failed step, 1 continue after it, 2 leave the procedure with its failure value,
// 3 end the program at once. Without Step() the whole body is one step (continue then also
// returns the failure value, since the success value is assigned last).

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace Mod0070 {

// ErrorResponse values.
inline constexpr int kRetry = 0;
inline constexpr int kContinue = 1;
inline constexpr int kLeave = 2;
inline constexpr int kEnd = 3;

void TracePush(std::string_view name);
void TracePop();
// The running procedures, outermost first.
std::vector<std::string> TraceStackNames();
int TraceDepth();

// Decides what the failing procedure does next; may show a printer message, write QRLERR.log,
// rebuild the shared connection or ask the operator in the error box. Never throws.
int HandleError(int32_t number, const std::string& text);

// Appends one error entry to QRLERR.log (rotating to QRLERRBK.log past 1,000,000 bytes).
void WriteErrorLog(int32_t number, const std::string& text);
// Shows the error box and appends the answer line; returns the answer.
int ShowErrorDialog(int32_t number, const std::string& text);

// The text the error box shows for an error: number, text, CR LF, then each trace name + CR LF.
std::string ErrorMessageText(int32_t number, const std::string& text);
// Where that detail begins in the error box's text: after what happened and what to do, where the
// box says them first (MachineFailureText), else at 0.
size_t DetailAt(const std::string& box_text);

// What the machine did, where an error says so: a full disk, a meet that cannot be written (a
// read-only file, medium or folder), an output target that cannot be, or the open meet moved,
// deleted or replaced under its name. Judged once, here, from the error's number and text and
// from the open meet's file, for the error box and for the few messages a failed write shows
// instead of it.
enum class MachineFailure { kNone, kDiskFull, kMeetReadOnly, kTargetReadOnly, kMeetMoved };
MachineFailure MachineFailureOf(int32_t number, const std::string& text);
// What the operator reads of it: what happened and what to do, lines joined by CR LF; "" for
// kNone.
std::string MachineFailureText(MachineFailure failure);
// What a failed write of an output file (a list, a sheet, a page, an exchange file) says of the
// machine, from its errno: a folder or file that takes no file (kTargetReadOnly), a full disk
// (kDiskFull), else kNone.
MachineFailure TargetFailureOf(int err);
// What the operator is told of an output file that could not be written (errno `err`): that it
// was not saved and why, the file, and what to do; lines joined by LF. Every writer of an output
// file says it so.
std::string TargetFailureText(const std::filesystem::path& target, int err);

// True when the meet at `path` cannot be written: the file, or its folder, which takes the
// journal of every save.
bool MeetReadOnly(const std::filesystem::path& path);
// Told when a meet that cannot be written is opened.
inline constexpr const char* kMsgMeetReadOnly =
    "この競技会ファイルは読み取り専用のため（読み取り専用の媒体、または書き込みが許可されて"
    "いないフォルダにあります）、表示はできますが、記録などの入力や変更は保存できません。\r"
    "入力するには、書き込みのできるフォルダへ競技会ファイルをコピーし、そのコピーを開いてください"
    "。";
// Told when the open meet's file is no longer at its name (F5, a failed save).
std::string MeetMovedText(const std::filesystem::path& path);

// Test hooks: the clock of the log's time stamps, and what "end the program" does.
void SetClockForTesting(std::function<std::string()> timestamp);
void SetEndProgramForTesting(std::function<void()> end);
// Forgets the trace stack and retry counters (start of a test).
void ResetForTesting();

// Steps given up so far: answered "continue", "leave" or "end", or left without a box. A
// procedure that must not commit after any failure compares the count before its commit with the
// count at its start (a step retried until it succeeds is not given up).
int64_t AbandonedStepCount();

// Used by ryvale::Step: the retry counter of the running step, and the ending of the program.
void PushStepCounter(int* counter);
void PopStepCounter();
void NoteAbandonedStep();
void End();

}  // namespace Mod0070

namespace ryvale {

// Pushes the name on the trace stack for the life of the scope.
class TraceScope {
 public:
  explicit TraceScope(std::string_view name) { Mod0070::TracePush(name); }
  ~TraceScope() { Mod0070::TracePop(); }
  TraceScope(const TraceScope&) = delete;
  TraceScope& operator=(const TraceScope&) = delete;
};

// Thrown by Step() when the operator chose to leave the procedure; caught by Traced().
struct LeaveProcedure {};

// Error number and text of the exception being handled (for std::exception and ryvale::Error).
void DescribeCurrentException(int32_t& number, std::string& text);

// Runs one guarded step. Returns true when it completed, false when the operator chose to
// continue past it; throws LeaveProcedure on "leave"; ends the program on "end".
// Silent retries of one step are bounded however often the step re-enters traced procedures.
bool Step(const std::function<void()>& step);

// Runs a traced procedure body: pushes name, runs body as one step, returns its result, or
// `failure` when it was left or skipped.
template <typename R, typename F>
R Traced(std::string_view name, R failure, F&& body) {
  TraceScope scope(name);
  R result = failure;
  try {
    Step([&] { result = body(); });
  } catch (const LeaveProcedure&) {
    return failure;
  }
  return result;
}

// For procedures without a result.
template <typename F>
void TracedVoid(std::string_view name, F&& body) {
  TraceScope scope(name);
  try {
    Step([&] { body(); });
  } catch (const LeaveProcedure&) {
  }
}

}  // namespace ryvale
