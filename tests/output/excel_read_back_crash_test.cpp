// The field input read-back killed with SIGKILL at random moments: after every kill the
// competition passes integrity_check and holds the workbook's marks in all rows or in none.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/schema.h"
#include "office/xlsx/workbook.h"
#include "output/excel/excel_templates.h"
#include "output/excel/field_input.h"
#include "support/build_paths.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale {
namespace {

namespace fs = std::filesystem;

constexpr int kSlots = 1200;
constexpr int kKills = 10;
constexpr uint32_t kRandomStart = 20261215;

// Says yes to every question, so the child imports without a window.
class YesPrompter : public Prompter {
 public:
  YesPrompter() { previous_ = SetPrompter(this); }
  ~YesPrompter() override { SetPrompter(previous_); }
  MsgAnswer Message(const std::string&, MsgButtons buttons, MsgIcon, const std::string&) override {
    return buttons == MsgButtons::kYesNo || buttons == MsgButtons::kYesNoDefaultNo ? MsgAnswer::kYes
                                                                                   : MsgAnswer::kOk;
  }
  int ErrorBox(const std::string&) override { return Mod0070::kEnd; }

 private:
  Prompter* previous_ = nullptr;
};

class ReadBackCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_folder_ = WorkFolder;
    WorkFolder = dir_.path();
    excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
    schema::CreateTemplateFile(meet_);
    Database db(meet_);
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [種目種類], [タイム表示], "
        "[風計測],"
        " [ラウンド呼称2]) VALUES (1, '一般男子', '砲丸投', 2, 0, 0, '決勝')");
    event_ = static_cast<int32_t>(db.LastInsertId());
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", event_);
    {
      Transaction tx(db);
      for (int n = 1; n <= kSlots; ++n) {
        db.Execute(
            "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名])"
            " VALUES (?, ?, ?, '選手')",
            event_, n, n);
      }
      tx.Commit();
    }
    test::ScriptedPrompter quiet;
    ProgressPanel panel;
    ASSERT_EQ(Frm9290::OutputField(db, panel, dir_.path(), event_, 0, false), 1);
    book_ = dir_.path() / "一般男子 砲丸投.xlsx";
    xlsx::Workbook wb = xlsx::Workbook::Open(book_);
    xlsx::Sheet& s = wb.sheet(wb.ActiveSheet());
    for (int n = 1; n <= kSlots; ++n) s.SetNumber(n + 4, 9, (1000 + n) / 100.0);
    wb.Save(book_);
  }
  void TearDown() override {
    excel::SetTemplateFolderForTesting({});
    WorkFolder = saved_folder_;
    Mod0070::ResetForTesting();
  }

  test::TempDir dir_;
  fs::path meet_ = dir_.path() / "meet.qrl";
  fs::path book_;
  int32_t event_ = 0;
  fs::path saved_folder_;
};

TEST_F(ReadBackCrashTest, AllRowsOrNone) {
  std::mt19937 rng(kRandomStart);
  std::uniform_int_distribution<int> after_ms(5, 400);
  int whole = 0, none = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      YesPrompter yes;
      Database db(meet_);
      const char c = 'r';
      (void)!::write(ready[1], &c, 1);
      ::close(ready[1]);
      for (;;) {
        db.Execute("UPDATE [マスタ_フィールド] SET [記録] = NULL WHERE [種目ID] = ?", event_);
        if (Frm9430::ImportExcelSheet(db, book_, {}) != event_) ::_exit(3);
      }
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(after_ms(rng)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;

    Database db(meet_);
    EXPECT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");
    const int64_t marked =
        db.QueryInt("SELECT COUNT(*) FROM [マスタ_フィールド] WHERE [記録] IS NOT NULL")
            .value_or(-1);
    EXPECT_TRUE(marked == 0 || marked == kSlots) << "kill " << kill << ": " << marked << " rows";
    if (marked == kSlots) {
      EXPECT_EQ(db.QueryInt("SELECT SUM([記録] - 1000 - [試技順]) FROM [マスタ_フィールド]"), 0);
      ++whole;
    } else {
      ++none;
    }
  }
  std::printf("kills: %d with every row, %d with none\n", whole, none);
}

}  // namespace
}  // namespace ryvale
