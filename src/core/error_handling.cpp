#include "core/error_handling.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>

#include "core/cp932.h"
#include "core/file_open_mark.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/transaction_lost.h"

namespace Mod0070 {
namespace {

namespace fs = std::filesystem;

// Silent-retry limits of the central handler.
constexpr int kLimit3052 = 3;
constexpr int kLimitLocked = 5;
constexpr int kLimitConnection = 3;

std::vector<std::string> trace_stack;
int trace_depth = 0;
int retry_count = 0;  // used when no guarded step is running
// Retry counters of the running guarded steps, innermost last. A failing step keeps its own
// count, so traced procedures it enters again on a retry cannot restart it.
std::vector<int*> step_counters;
bool box_open = false;
int64_t abandoned_steps = 0;

std::function<std::string()> clock_fn;
std::function<void()> end_fn;

int& CurrentRetryCount() { return step_counters.empty() ? retry_count : *step_counters.back(); }

std::string Timestamp() {
  if (clock_fn) return clock_fn();
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
  return buf;
}

fs::path LogPath(const char* name) { return ryvale::WorkFolder / name; }

void AppendToLog(const std::string& utf8_lines) {
  std::ofstream out(LogPath("QRLERR.log"), std::ios::binary | std::ios::app);
  if (!out) return;
  out << ryvale::cp932::EncodeLossy(utf8_lines);
}

void RebuildConnection() {
  try {
    ryvale::CompetitionDb.Close();
    if (!ryvale::CompetitionDbPath.empty()) {
      ryvale::CompetitionDb = ryvale::Database(ryvale::CompetitionDbPath);
    }
  } catch (...) {
    // With no competition open, or the file gone, the rebuild simply fails.
  }
}

void EndProgram() {
  if (end_fn) {
    end_fn();
    return;
  }
  std::_Exit(EXIT_FAILURE);
}

const char* AnswerWord(int response) {
  switch (response) {
    case kRetry:
      return "再試行";
    case kContinue:
      return "無視して続行";
    case kLeave:
      return "処理を中止";
    default:
      return "デバッグ";
  }
}

bool Says(const std::string& text, std::initializer_list<const char*> words) {
  for (const char* w : words) {
    if (text.find(w) != std::string::npos) return true;
  }
  return false;
}

bool IsDatabaseError(int32_t number) {
  return number == ryvale::errnum::kDbGeneral || number == ryvale::errnum::kDbConnection ||
         number == ryvale::errnum::kDbLocked;
}

// The errors of a connection that is rebuilt and retried unasked.
bool IsConnectionGroup(int32_t number) {
  return number == -2147217865 || number == ryvale::errnum::kDbConnection || number == 3704 ||
         number == 3709;
}

}  // namespace

bool MeetReadOnly(const fs::path& path) {
  if (path.empty()) return false;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  return ::access(path.c_str(), W_OK) != 0 || ::access(folder.c_str(), W_OK | X_OK) != 0;
}

std::string MeetMovedText(const fs::path& path) {
  return "開いている競技会ファイル「" + path.string() +
         "」は、移動、削除、または別のファイルに置き換えられました。\r\n"
         "今の画面はそのファイルの内容ではなく、入力も保存されません。\r\n"
         "ファイル → 開く で、競技会ファイルを開き直してください。";
}

MachineFailure MachineFailureOf(int32_t number, const std::string& text) {
  // Writes to a meet no longer at its name fail or go where no one finds them: said first.
  if (IsDatabaseError(number) && ryvale::CompetitionDb.IsOpen() &&
      !ryvale::CompetitionDbMark.StillAt(ryvale::CompetitionDbPath)) {
    return MachineFailure::kMeetMoved;
  }
  if (Says(text, {"database or disk is full", "No space left on device", "Disk quota exceeded",
                  "File too large"})) {
    return MachineFailure::kDiskFull;
  }
  if (Says(text, {"attempt to write a readonly database"})) return MachineFailure::kMeetReadOnly;
  // SQLite cannot make the journal of a save beside a meet whose folder takes no file.
  if (IsDatabaseError(number) && Says(text, {"unable to open database file"}) &&
      ryvale::CompetitionDb.IsOpen() && MeetReadOnly(ryvale::CompetitionDbPath)) {
    return MachineFailure::kMeetReadOnly;
  }
  if (Says(text, {"Read-only file system"})) {
    return MachineFailure::kTargetReadOnly;
  }
  return MachineFailure::kNone;
}

namespace {
// What to do where the place written takes no file.
constexpr const char* kChooseWritablePlace =
    "書き込みのできる場所を選んで、もう一度実行してください。";
}  // namespace

std::string MachineFailureText(MachineFailure failure) {
  switch (failure) {
    case MachineFailure::kNone:
      break;
    case MachineFailure::kDiskFull:
      return "ディスクの空き容量が足りないため、書き込めませんでした。"
             "書き込もうとした内容はまだ保存されていません。\r\n"
             "不要なファイルを削除するなどして空き容量を作ってから、「再試行」を押してください。";
    case MachineFailure::kMeetReadOnly:
      return "この競技会ファイルは読み取り専用のため（読み取り専用の媒体、または書き込みが"
             "許可されていないフォルダにあります）、保存できませんでした。\r\n"
             "書き込みのできるフォルダへ競技会ファイルをコピーし、そのコピーを開いてください。";
    case MachineFailure::kTargetReadOnly:
      return std::string(
                 "書き込み先のフォルダまたはファイルが読み取り専用のため、書き込めませんでし"
                 "た。\r\n") +
             kChooseWritablePlace;
    case MachineFailure::kMeetMoved:
      return MeetMovedText(ryvale::CompetitionDbPath);
  }
  return {};
}

MachineFailure TargetFailureOf(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
      return MachineFailure::kTargetReadOnly;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return MachineFailure::kDiskFull;
    default:
      return MachineFailure::kNone;
  }
}

std::string TargetFailureText(const fs::path& target, int err) {
  std::string why;
  std::string what_to_do = "保存先と名前を確かめてください。";
  switch (TargetFailureOf(err)) {
    case MachineFailure::kTargetReadOnly:
      why = "書き込みが許可されていません。";
      what_to_do = kChooseWritablePlace;
      break;
    case MachineFailure::kDiskFull:
      why = "ディスクに空きがありません。";
      what_to_do =
          "不要なファイルを削除するなどして空き容量を作ってから、もう一度実行してください。";
      break;
    default:
      if (err == ENOENT || err == ENOTDIR) {
        why = "保存先のフォルダーがありません。";
      } else if (err == EISDIR) {
        why = "同じ名前のフォルダーがあります。";
      } else {
        why = std::string(std::strerror(err)) + "。";
      }
      break;
  }
  return "ファイルを保存できませんでした。" + why + "\n" + target.string() + "\n" + what_to_do +
         "前からあるファイルは変わっていません。";
}

namespace {

constexpr const char* kBeforeDetail = "\r\n\r\n";

// A write the disk or the shared folder did not take (SQLite's I/O error).
constexpr const char* kWriteNotTaken =
    "競技会ファイルへの書き込みを、ディスクまたは共有フォルダが受け付けませんでした。"
    "書き込もうとした内容はまだ保存されていません。\r\n"
    "ネットワークの接続と、競技会ファイルのある場所に書き込めることを確かめてから、"
    "「再試行」を押してください。";

// Of a save whose transaction a failure ended.
constexpr const char* kLostSave =
    "この保存は何も書き込まれずに取り消され、競技会ファイルは保存の前のままです。\r\n"
    "「再試行」を押すと、保存を初めからやり直します。ほかのボタンでは、保存の前のままになります。";

// What the box says first: what the machine did and what to do, where the error says so.
std::string WhatHappened(int32_t number, const std::string& text) {
  const MachineFailure failure = MachineFailureOf(number, text);
  if (failure == MachineFailure::kNone && IsDatabaseError(number) &&
      Says(text, {"disk I/O error"})) {
    return kWriteNotTaken;
  }
  return MachineFailureText(failure);
}

// What happened says already that nothing of the save was stored and that 再試行 runs it again;
// of a lost save whose cause the error does not name, the box says that much.
std::string Advice(std::string what_happened, bool lost) {
  return lost && what_happened.empty() ? kLostSave : what_happened;
}

// The error box's text: the advice first, then the detail.
std::string BoxText(int32_t number, const std::string& text, bool lost) {
  const std::string advice = Advice(WhatHappened(number, text), lost);
  return (advice.empty() ? std::string() : advice + kBeforeDetail) + ErrorMessageText(number, text);
}

}  // namespace

size_t DetailAt(const std::string& box_text) {
  std::vector<std::string> said = {std::string(), kWriteNotTaken};
  for (const MachineFailure failure :
       {MachineFailure::kDiskFull, MachineFailure::kMeetReadOnly, MachineFailure::kTargetReadOnly,
        MachineFailure::kMeetMoved}) {
    said.push_back(MachineFailureText(failure));
  }
  for (const std::string& what : said) {
    for (const bool lost : {false, true}) {
      const std::string advice = Advice(what, lost);
      if (advice.empty()) continue;
      const std::string head = advice + kBeforeDetail;
      if (box_text.compare(0, head.size(), head) == 0) return head.size();
    }
  }
  return 0;
}

void TracePush(std::string_view name) {
  ++trace_depth;
  if (static_cast<int>(trace_stack.size()) < trace_depth) trace_stack.resize(trace_depth);
  trace_stack[trace_depth - 1] = std::string(name);
  retry_count = 0;
}

void TracePop() {
  if (trace_depth > 0) --trace_depth;
}

std::vector<std::string> TraceStackNames() {
  return std::vector<std::string>(trace_stack.begin(), trace_stack.begin() + trace_depth);
}

int TraceDepth() { return trace_depth; }

std::string ErrorMessageText(int32_t number, const std::string& text) {
  std::string msg = std::to_string(number) + " " + text + "\r\n";
  for (int i = 0; i < trace_depth; ++i) msg += trace_stack[i] + "\r\n";
  return msg;
}

void WriteErrorLog(int32_t number, const std::string& text) {
  try {
    std::error_code ec;
    fs::path log = LogPath("QRLERR.log");
    if (fs::exists(log, ec) && fs::file_size(log, ec) > 1000000 && !ec) {
      fs::path backup = LogPath("QRLERRBK.log");
      fs::remove(backup, ec);
      fs::rename(log, backup, ec);
    }
    std::string entry = Timestamp() + " " + std::to_string(number) + " " + text + "\r\n";
    for (int i = 0; i < trace_depth; ++i) entry += trace_stack[i] + "\r\n";
    AppendToLog(entry);
  } catch (...) {
  }
}

namespace {

int ShowBox(int32_t number, const std::string& text, bool lost) {
  int response = kRetry;
  try {
    std::string message = BoxText(number, text, lost);
    box_open = true;
    response = ryvale::CurrentPrompter().ErrorBox(message);
    box_open = false;
    if (response < kRetry || response > kEnd) response = kRetry;
    AppendToLog(Timestamp() + " " + AnswerWord(response) + "\r\n");
  } catch (...) {
    box_open = false;
  }
  return response;
}

}  // namespace

int ShowErrorDialog(int32_t number, const std::string& text) {
  return ShowBox(number, text, false);
}

namespace {

// HandleError for a failure that ended its transaction, once the transaction is over: never
// retried unasked; the box says that nothing of the save was stored, and that 再試行 runs the
// whole save again.
int HandleLostTransaction(int32_t number, const std::string& text) {
  try {
    WriteErrorLog(number, text);
    if (box_open) return kLeave;
    CurrentRetryCount() = 0;
    ryvale::CurrentPrompter().RestoreCursor();
    return ShowBox(number, text, true);
  } catch (...) {
    return kLeave;
  }
}

}  // namespace

int HandleError(int32_t number, const std::string& text) {
  try {
    auto printer_message = [](const std::string& msg) {
      ryvale::MsgBox(msg, ryvale::MsgButtons::kOk, ryvale::MsgIcon::kCritical, ryvale::kAppTitle);
      return kContinue;
    };
    switch (number) {
      case 5142:
        return printer_message(
            "プリンタの状態に問題があるため、印刷することができません。\r"
            "プリンタの電源がオンになっていること、プリンタがオンライン状態であることを確認して、"
            "再度印刷してください。");
      case 2202:
        return printer_message(
            "印刷、プレビューを行う前に、プリンタをセットアップする必要があります。\r"
            "プリンタはセットアップされていますか？確認してください。");
      case 2212:
        return printer_message(
            "印刷できませんでした。\r"
            "雛型ファイルのプリンタ設定に問題はありませんか？確認してください。");
      default:
        break;
    }

    WriteErrorLog(number, text);

    // An error raised while the box is already open (a timer, a nested failure) cannot be
    // shown; leaving the procedure is the answer that can never loop.
    if (box_open) return kLeave;

    int& count = CurrentRetryCount();
    bool silent = false;
    if (MachineFailureOf(number, text) == MachineFailure::kMeetMoved) {
      // Reconnecting would open whatever file now has the name, unasked.
      count = 0;
    } else if (IsConnectionGroup(number) && ryvale::TransactionOpen(ryvale::CompetitionDb)) {
      // A connection rebuilt under an open transaction would carry the writer on outside it.
      count = 0;
    } else if (text.find("Error 3052") != std::string::npos) {
      ++count;
      silent = count < kLimit3052;
    } else if (number == ryvale::errnum::kDbLocked) {
      ++count;
      silent = count < kLimitLocked;
      if (!silent) count = 0;
    } else if (IsConnectionGroup(number)) {
      RebuildConnection();
      ++count;
      silent = count < kLimitConnection;
      if (!silent) count = 0;
    } else {
      count = 0;
    }
    if (silent) return kRetry;

    ryvale::CurrentPrompter().RestoreCursor();
    return ShowErrorDialog(number, text);
  } catch (...) {
    return kLeave;
  }
}

void SetClockForTesting(std::function<std::string()> timestamp) { clock_fn = std::move(timestamp); }
void SetEndProgramForTesting(std::function<void()> end) { end_fn = std::move(end); }

void ResetForTesting() {
  trace_stack.clear();
  trace_depth = 0;
  retry_count = 0;
  step_counters.clear();
  box_open = false;
}

int64_t AbandonedStepCount() { return abandoned_steps; }
void NoteAbandonedStep() { ++abandoned_steps; }

// Used by ryvale::Step.
void PushStepCounter(int* c) { step_counters.push_back(c); }
namespace {
// Guarded steps running, the one failing included.
int StepDepth() { return static_cast<int>(step_counters.size()); }
}  // namespace
void PopStepCounter() {
  if (!step_counters.empty()) step_counters.pop_back();
}
void End() { EndProgram(); }

}  // namespace Mod0070

namespace ryvale {

void DescribeCurrentException(int32_t& number, std::string& text) {
  try {
    throw;
  } catch (const Error& e) {
    number = e.number();
    text = e.what();
  } catch (const std::bad_alloc&) {
    number = 7;
    text = "Out of memory";
  } catch (const std::exception& e) {
    number = errnum::kInvalidArgument;
    text = e.what();
  } catch (...) {
    number = errnum::kInvalidArgument;
    text = "unknown error";
  }
}

bool Step(const std::function<void()>& step) {
  int count = 0;
  Mod0070::PushStepCounter(&count);
  struct Pop {
    ~Pop() { Mod0070::PopStepCounter(); }
  } pop;
  for (;;) {
    try {
      step();
      return true;
    } catch (const LeaveProcedure&) {
      throw;
    } catch (...) {
      int32_t number = 0;
      std::string text;
      DescribeCurrentException(number, text);
      int answer = Mod0070::kLeave;
      bool lost = false, unwinding = false;
      try {
        throw;
      } catch (const TransactionLost& e) {
        lost = true;
        unwinding = e.Unwinding();
      } catch (...) {
      }
      if (lost && unwinding && Mod0070::StepDepth() > 1) {
        // A step inside the transaction the failure ended is never run again alone: the failure
        // leaves the whole transaction first, up to the step that began it.
        throw;
      }
      if (lost) {
        answer = Mod0070::HandleLostTransaction(number, text);
        // Begun outside any step, the transaction cannot be run again from here.
        if (unwinding && answer != Mod0070::kEnd) answer = Mod0070::kLeave;
      } else {
        answer = Mod0070::HandleError(number, text);
      }
      if (answer != Mod0070::kRetry) Mod0070::NoteAbandonedStep();
      switch (answer) {
        case Mod0070::kContinue:
          return false;
        case Mod0070::kLeave:
          throw LeaveProcedure{};
        case Mod0070::kEnd:
          Mod0070::End();
          throw LeaveProcedure{};  // only reached when a test replaced the ending
        default:
          break;  // run the step again
      }
    }
  }
}

}  // namespace ryvale
