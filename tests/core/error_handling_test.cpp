#include "core/error_handling.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/cp932.h"
#include "core/globals.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale {
namespace {

namespace fs = std::filesystem;

class ErrorHandlingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_folder_ = WorkFolder;
    WorkFolder = dir_.path();
    Mod0070::SetClockForTesting([] { return std::string("2025/06/01 12:34:56"); });
    Mod0070::SetEndProgramForTesting([this] { ++ended_; });
  }
  void TearDown() override {
    Mod0070::SetClockForTesting(nullptr);
    Mod0070::SetEndProgramForTesting(nullptr);
    Mod0070::ResetForTesting();
    WorkFolder = saved_folder_;
  }
  std::string Log(const char* name = "QRLERR.log") {
    std::ifstream in(dir_.path() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  test::TempDir dir_;
  test::ScriptedPrompter prompter_;
  fs::path saved_folder_;
  int ended_ = 0;
};

TEST_F(ErrorHandlingTest, EmptyTraceStackGivesOneLineEntryAndBareMessage) {
  prompter_.error_box_answers = {Mod0070::kContinue};
  EXPECT_EQ(Mod0070::HandleError(11, "Division by zero"), Mod0070::kContinue);
  ASSERT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_EQ(prompter_.error_boxes[0], "11 Division by zero\r\n");
  EXPECT_EQ(Log(), cp932::Encode("2025/06/01 12:34:56 11 Division by zero\r\n"
                                  "2025/06/01 12:34:56 無視して続行\r\n"));
}

TEST_F(ErrorHandlingTest, EntryListsTraceOutermostFirstInCp932) {
  TraceScope a("Frm0000.FileOpen");
  TraceScope b("Mod0120.Entry_Add0");
  prompter_.error_box_answers = {Mod0070::kLeave};
  Mod0070::HandleError(-2147217900, "構文エラー");
  EXPECT_EQ(prompter_.error_boxes[0],
            "-2147217900 構文エラー\r\nFrm0000.FileOpen\r\nMod0120.Entry_Add0\r\n");
  std::string expected = cp932::Encode(
      "2025/06/01 12:34:56 -2147217900 構文エラー\r\nFrm0000.FileOpen\r\nMod0120.Entry_Add0\r\n"
      "2025/06/01 12:34:56 処理を中止\r\n");
  EXPECT_EQ(Log(), expected);
}

TEST_F(ErrorHandlingTest, PrinterErrorsShowFixedMessageWithoutLogOrBox) {
  struct Case {
    int32_t number;
    const char* first_line;
  };
  for (const Case& c : {Case{5142, "プリンタの状態に問題があるため、印刷することができません。\r"},
                        Case{2202, "印刷、プレビューを行う前に、プリンタをセットアップする必要があります。\r"},
                        Case{2212, "印刷できませんでした。\r"}}) {
    prompter_.messages.clear();
    EXPECT_EQ(Mod0070::HandleError(c.number, "x"), Mod0070::kContinue) << c.number;
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text.rfind(c.first_line, 0), 0u) << c.number;
    EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kCritical);
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
  EXPECT_FALSE(fs::exists(dir_.path() / "QRLERR.log"));
}

// Runs a step that fails `failures` times with the given error and counts handler answers.
struct RetryRun {
  int attempts = 0;
  bool completed = false;
};

RetryRun RunFailing(int failures, int32_t number, const std::string& text) {
  RetryRun run;
  try {
    run.completed = Step([&] {
      ++run.attempts;
      if (run.attempts <= failures) throw Error(number, text);
    });
  } catch (const LeaveProcedure&) {
  }
  return run;
}

TEST_F(ErrorHandlingTest, SilentRetryLimitsPerErrorGroup) {
  struct Case {
    const char* name;
    int32_t number;
    std::string text;
    int failures_before_box;  // silent retries + 1
  };
  const Case cases[] = {
      {"locked", errnum::kDbLocked, "locked", 5},
      {"3052", 3052, "Error 3052 file sharing lock count exceeded", 3},
      {"connection", errnum::kDbConnection, "disk I/O error", 3},
      {"3052 text wins over number", errnum::kDbLocked, "Error 3052 and locked", 3},
      {"other", 9, "Subscript out of range", 1},
  };
  for (const Case& c : cases) {
    Mod0070::ResetForTesting();
    prompter_.error_boxes.clear();
    prompter_.error_box_answers = {Mod0070::kLeave};
    RetryRun run = RunFailing(100, c.number, c.text);
    EXPECT_EQ(run.attempts, c.failures_before_box) << c.name;
    EXPECT_EQ(prompter_.error_boxes.size(), 1u) << c.name;
    EXPECT_FALSE(run.completed) << c.name;
  }
}

TEST_F(ErrorHandlingTest, RetryFromBoxRestartsLockedCountButNot3052) {
  // Locked: four silent retries, box, "retry", four more silent retries, box.
  prompter_.error_box_answers = {Mod0070::kRetry, Mod0070::kLeave};
  RetryRun locked = RunFailing(100, errnum::kDbLocked, "locked");
  EXPECT_EQ(locked.attempts, 10);
  EXPECT_EQ(prompter_.error_boxes.size(), 2u);

  // "Error 3052": two silent retries, box, "retry" -> the next failure shows the box at once.
  prompter_.error_boxes.clear();
  prompter_.error_box_answers = {Mod0070::kRetry, Mod0070::kLeave};
  RetryRun e3052 = RunFailing(100, 3052, "Error 3052");
  EXPECT_EQ(e3052.attempts, 4);
  EXPECT_EQ(prompter_.error_boxes.size(), 2u);
}

TEST_F(ErrorHandlingTest, SilentRetriesStayBoundedWhenTheStepReentersTracedProcedures) {
  prompter_.error_box_answers = {Mod0070::kLeave};
  int attempts = 0;
  try {
    Step([&] {
      ++attempts;
      TraceScope inner("Mod0130.Lock_Check");  // every entry resets the module-wide counter
      throw Error(errnum::kDbLocked, "locked");
    });
  } catch (const LeaveProcedure&) {
  }
  EXPECT_EQ(attempts, 5);
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
}

TEST_F(ErrorHandlingTest, AnswersActOnTheFailedStep) {
  // continue: the step is skipped, the procedure goes on and reaches its success value.
  prompter_.error_box_answers = {Mod0070::kContinue};
  int after = 0;
  bool ok = Traced("Mod9999.Continue", false, [&] {
    Step([] { throw Error(9, "x"); });
    ++after;
    return true;
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(after, 1);

  // leave: the procedure returns its failure value and the trace is popped.
  prompter_.error_box_answers = {Mod0070::kLeave};
  int rv = Traced("Mod9999.Leave", -1, [&]() -> int {
    Step([] { throw Error(9, "x"); });
    return 5;
  });
  EXPECT_EQ(rv, -1);
  EXPECT_EQ(Mod0070::TraceDepth(), 0);

  // debug: the answer line is written and the program ends.
  prompter_.error_box_answers = {Mod0070::kEnd};
  Traced("Mod9999.End", 0, [&]() -> int { throw Error(9, "x"); });
  EXPECT_EQ(ended_, 1);
  EXPECT_NE(Log().find(cp932::Encode("12:34:56 デバッグ\r\n")), std::string::npos);
}

TEST_F(ErrorHandlingTest, LogRotatesOnlyPastOneMillionBytes) {
  auto write = [&](const char* name, size_t size) {
    std::ofstream(dir_.path() / name, std::ios::binary) << std::string(size, 'x');
  };
  write("QRLERR.log", 1000000);
  Mod0070::WriteErrorLog(1, "a");
  EXPECT_FALSE(fs::exists(dir_.path() / "QRLERRBK.log"));
  EXPECT_EQ(fs::file_size(dir_.path() / "QRLERR.log"),
            1000000u + std::string("2025/06/01 12:34:56 1 a\r\n").size());

  write("QRLERR.log", 1000001);
  write("QRLERRBK.log", 10);
  Mod0070::WriteErrorLog(1, "a");
  EXPECT_EQ(fs::file_size(dir_.path() / "QRLERRBK.log"), 1000001u);
  EXPECT_EQ(Log(), "2025/06/01 12:34:56 1 a\r\n");
}

TEST_F(ErrorHandlingTest, UnwritableLogIsSkippedSilently) {
  WorkFolder = dir_.path() / "missing" / "folder";
  prompter_.error_box_answers = {Mod0070::kContinue};
  EXPECT_EQ(Mod0070::HandleError(9, "x"), Mod0070::kContinue);
}

}  // namespace
}  // namespace ryvale
