#include "app/compaction.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <set>

#include "app/archive.h"
#include "app/competition_file.h"
#include "app/program_open.h"
#include "core/error_handling.h"
#include "core/file_open_mark.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "fake_main_window.h"
#include "maintenance/compaction.h"
#include "support/hot_journal.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::app {
namespace {

namespace fs = std::filesystem;
using maintenance::CompactionRecordPath;
using maintenance::DatabaseCompress;
using maintenance::kCompressTitle;
using maintenance::kMsgCompressInUse;
using maintenance::NewCompactedFile;
using maintenance::OldFileName;
using maintenance::RemoveCompactionLeftovers;
using maintenance::ReplaceSteps;
using test::FakeMainWindow;
using test::MakeCompetition;
using test::ScriptedPrompter;

class CompactionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    WorkFolder = dir_.path() / "work";
    fs::create_directories(WorkFolder);
    fs::create_directories(meets_);
    SettingsFile.SetFileName(WorkFolder / "QUARLE.ini");
    RecentFiles = {};
    folders_ = {"/nonexistent/prog", "/nonexistent/desk", "/nonexistent/docs"};
    file_ = meets_ / "2024.qrl";
    MakeCompetition(file_, "記録会");
    // Rows written and deleted leave free pages that the compaction gives back.
    Database db(file_);
    Transaction tx(db);
    for (int i = 0; i < 3000; ++i) {
      db.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)",
                 "tmp" + std::to_string(i), std::string(200, 'x'));
    }
    db.Execute("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] LIKE 'tmp%'");
    db.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", "会場",
               "県営陸上競技場");
    tx.Commit();
  }
  void TearDown() override { DBDisConnect(); }

  std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
  }

  test::TempDir dir_;
  fs::path meets_ = dir_.path() / "meets";
  fs::path file_;
  MruFolders folders_;
};

TEST_F(CompactionTest, LeavesOneSmallerFileThatPassesTheIntegrityCheck) {
  ScriptedPrompter prompter;
  const auto before = fs::file_size(file_);
  std::ofstream(meets_ / "TEMP0000.mdb") << "someone else's";
  ASSERT_TRUE(DatabaseCompress(file_));
  EXPECT_LT(fs::file_size(file_), before);
  EXPECT_EQ(Listing(meets_), (std::set<std::string>{"2024.qrl", "TEMP0000.mdb"}));
  EXPECT_TRUE(Listing(WorkFolder).empty());
  Database db(file_);
  EXPECT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(db.QueryText("SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", "会場"),
            "県営陸上競技場");
  EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(CompactionTest, RefusedWhileAnotherConnectionHoldsTheFile) {
  enum Holder { kOtherUserOpen, kReadTransaction, kWriteTransaction };
  for (Holder holder : {kOtherUserOpen, kReadTransaction, kWriteTransaction}) {
    SCOPED_TRACE(holder);
    const auto bytes_before = fs::file_size(file_);
    {
      // The other user: what an open through FileOpen holds, or a connection inside a transaction.
      FileOpenMark mark;
      Database other(file_);
      Statement reading;
      if (holder == kOtherUserOpen) mark.AcquireShared(file_, 0);
      if (holder == kReadTransaction) {
        other.ExecScript("BEGIN");
        reading = other.Prepare("SELECT * FROM [マスタ_プロパティ]");
        ASSERT_TRUE(reading.Step());
      }
      if (holder == kWriteTransaction) {
        other.ExecScript("BEGIN IMMEDIATE");
        other.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES ('x', 'y')");
      }
      ScriptedPrompter prompter;
      EXPECT_FALSE(DatabaseCompress(file_));
      ASSERT_EQ(prompter.messages.size(), 1u);
      EXPECT_EQ(prompter.messages[0].text, kMsgCompressInUse);
      EXPECT_EQ(prompter.messages[0].title, kCompressTitle);
      EXPECT_TRUE(prompter.error_boxes.empty());
      // Nothing beside the file but the other user's own journal.
      std::set<std::string> left = Listing(meets_);
      left.erase("2024.qrl-journal");
      EXPECT_EQ(left, std::set<std::string>{"2024.qrl"});
      EXPECT_EQ(fs::file_size(file_), bytes_before);
      if (holder != kOtherUserOpen) other.ExecScript("ROLLBACK");
    }
  }
  // Once the other user has gone the compaction goes through.
  ScriptedPrompter prompter;
  EXPECT_TRUE(DatabaseCompress(file_));
}

TEST_F(CompactionTest, StatementsAnotherConnectionKeepsDoNotHoldItUp) {
  Database other(file_);
  // Reads left half-way; their statements stay with the connection.
  ASSERT_TRUE(other.QueryText("SELECT [値] FROM [マスタ_プロパティ] ORDER BY [プロパティ名]"));
  {
    Statement st = other.Prepare("SELECT * FROM [マスタ_プロパティ]");
    ASSERT_TRUE(st.Step());
  }
  ASSERT_NE(sqlite3_next_stmt(other.handle(), nullptr), nullptr);
  ScriptedPrompter prompter;
  EXPECT_TRUE(DatabaseCompress(file_));
  EXPECT_TRUE(prompter.messages.empty());
}

TEST_F(CompactionTest, CommandReopensAndReportsOnlyAFinishedCompaction) {
  FakeMainWindow window;
  ScriptedPrompter prompter;
  ASSERT_TRUE(FileOpen(window, file_.string(), folders_));
  mnuToolCompress_Click(window, folders_);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, kMsgCompressDone);
  EXPECT_EQ(prompter.messages[0].icon, MsgIcon::kInformation);
  EXPECT_TRUE(CompetitionDb.IsOpen());
  EXPECT_EQ(window.caption, "記録会 - Ryvale");

  // Another user has the competition open: refused, reopened, no completion message.
  prompter.messages.clear();
  {
    FileOpenMark other;
    other.AcquireShared(file_, 0);
    mnuToolCompress_Click(window, folders_);
  }
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, kMsgCompressInUse);
  EXPECT_TRUE(CompetitionDb.IsOpen());
  EXPECT_TRUE(window.commands_enabled);
}

TEST_F(CompactionTest, OpenWaitsForTheMarkOfTheFileNowInPlace) {
  // The compaction holds the exclusive mark: an open by another user cannot take its mark and
  // the handler is told (silently retried, then the error box).
  FileOpenMark compaction;
  ASSERT_TRUE(compaction.TryAcquireExclusive(file_));
  FileOpenMark user;
  EXPECT_THROW(user.AcquireShared(file_, 100), DbError);
  compaction.Release();
  EXPECT_NO_THROW(user.AcquireShared(file_, 100));
  FileOpenMark second_user;
  EXPECT_NO_THROW(second_user.AcquireShared(file_, 0));
  EXPECT_FALSE(compaction.TryAcquireExclusive(file_));
}

TEST_F(CompactionTest, RefusedWhileAnotherProcessHasTheCompetitionOpen) {
  int ready[2], done[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(done), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other copy of the program: it holds the file open until told to quit.
    FileOpenMark mark;
    try {
      mark.AcquireShared(file_, 0);
    } catch (...) {
      ::_exit(1);
    }
    char c = 'r';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(done[0], &c, 1);
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ScriptedPrompter prompter;
  EXPECT_FALSE(DatabaseCompress(file_));
  EXPECT_EQ(prompter.messages.size(), 1u);
  (void)!::write(done[1], &c, 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(DatabaseCompress(file_));  // the other process has ended
  for (int fd : {ready[0], ready[1], done[0], done[1]}) ::close(fd);
}

// Fails every call from the n-th on (a disk that goes away), or ends the process before the n-th
// call (a crash), and counts the calls made. Without exchange: a file system that cannot trade
// two names.
class StepsStoppingAt : public ReplaceSteps {
 public:
  enum class How { kFailFromHere, kDieHere };
  StepsStoppingAt(int n, How how, bool exchange) : n_(n), how_(how), exchange_(exchange) {}
  int calls = 0;

  int Exchange(const fs::path& a, const fs::path& b) override {
    if (!exchange_) {
      errno = EINVAL;
      return -1;
    }
    return Stop() ? -1 : ReplaceSteps::Exchange(a, b);
  }
  int Link(const fs::path& a, const fs::path& b) override {
    return Stop() ? -1 : ReplaceSteps::Link(a, b);
  }
  int Rename(const fs::path& a, const fs::path& b) override {
    return Stop() ? -1 : ReplaceSteps::Rename(a, b);
  }
  int Unlink(const fs::path& p) override { return Stop() ? -1 : ReplaceSteps::Unlink(p); }
  int Sync(const fs::path& p) override { return Stop() ? -1 : ReplaceSteps::Sync(p); }

 private:
  bool Stop() {
    if (++calls < n_) return false;
    if (how_ == How::kDieHere) ::_exit(0);
    errno = EIO;
    return true;
  }
  int n_;
  How how_;
  bool exchange_;
};

TEST_F(CompactionTest, TheNameHoldsAWholeCompetitionWhicheverStepOfTheReplacementStops) {
  using How = StepsStoppingAt::How;
  auto expect_whole = [&](const std::string& when) {
    SCOPED_TRACE(when);
    ASSERT_TRUE(fs::exists(file_));
    Database db(file_, Database::Mode::kReadOnly);
    EXPECT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(db.QueryText("SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", "会場"),
              "県営陸上競技場");
  };
  for (bool exchange : {true, false}) {
    for (How how : {How::kFailFromHere, How::kDieHere}) {
      for (int n = 1;; ++n) {
        const std::string when = std::string(how == How::kDieHere ? "died" : "failed") +
                                 " at step " + std::to_string(n) +
                                 (exchange ? "" : " without exchange");
        StepsStoppingAt steps(n, how, exchange);
        if (how == How::kFailFromHere) {
          ScriptedPrompter prompter;
          prompter.ExpectErrorBoxes();  // each failed step is reported
          DatabaseCompress(file_, steps);
        } else {
          pid_t child = ::fork();
          ASSERT_GE(child, 0);
          if (child == 0) {
            ScriptedPrompter prompter;
            DatabaseCompress(file_, steps);
            ::_exit(1);  // ran to the end without reaching step n
          }
          int status = 0;
          ASSERT_EQ(::waitpid(child, &status, 0), child);
          ASSERT_TRUE(WIFEXITED(status));
          steps.calls = WEXITSTATUS(status) == 0 ? n : 0;
        }
        expect_whole(when);
        if (steps.calls < n) break;  // every step has been stopped once
        ASSERT_LT(n, 20);
      }
    }
  }
}

// Ends a compaction of `file` in a child process just before its n-th replacement step, as a
// kill would; false when the compaction made fewer steps.
bool CompactionDiesAt(const fs::path& file, int n, bool exchange) {
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ScriptedPrompter prompter;
    StepsStoppingAt steps(n, StepsStoppingAt::How::kDieHere, exchange);
    DatabaseCompress(file, steps);
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::set<std::string> Minus(std::set<std::string> a, const std::set<std::string>& b) {
  for (const std::string& x : b) a.erase(x);
  return a;
}

TEST_F(CompactionTest, WhatAStoppedCompactionLeftGoesAtTheNextOpenOrCompactionOfThatFileOnly) {
  // Another competition in the same folder, and the operator's own files with names a compaction
  // of either could use.
  const fs::path other = meets_ / "other.qrl";
  MakeCompetition(other, "別大会");
  std::ofstream(meets_ / "TEMP0000.mdb") << "the operator's";
  std::ofstream(meets_ / "TEMP0000.mdb-journal") << "the operator's";
  std::ofstream(meets_ / "2024.000") << "the operator's";
  std::ofstream(meets_ / "notes.txt") << "the operator's";
  const std::set<std::string> kept = Listing(meets_);
  FakeMainWindow window;
  ScriptedPrompter prompter;
  for (bool exchange : {true, false}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE("died at step " + std::to_string(n) + (exchange ? "" : " without exchange"));
      // The other competition's compaction stopped first: its files stay through all of ours.
      if (!CompactionDiesAt(other, n, exchange)) break;
      const std::set<std::string> with_others = Listing(meets_);
      ASSERT_NE(with_others, kept);

      ASSERT_TRUE(CompactionDiesAt(file_, n, exchange));
      std::set<std::string> ours = Minus(Listing(meets_), with_others);
      ASSERT_FALSE(ours.empty());
      // A kill inside the copy leaves its journal too.
      for (const std::string& name : ours) {
        if (name.starts_with("TEMP")) std::ofstream(meets_ / (name + "-journal")) << "journal";
      }
      ASSERT_TRUE(FileOpen(window, file_.string(), folders_));
      DBDisConnect();
      EXPECT_EQ(Listing(meets_), with_others) << "left: " << testing::PrintToString(ours);

      ASSERT_TRUE(CompactionDiesAt(file_, n, exchange));
      ASSERT_NE(Listing(meets_), with_others);
      ASSERT_TRUE(DatabaseCompress(file_));
      EXPECT_EQ(Listing(meets_), with_others);

      ASSERT_TRUE(FileOpen(window, other.string(), folders_));
      DBDisConnect();
      EXPECT_EQ(Listing(meets_), kept);
      Database db(file_, Database::Mode::kReadOnly);
      EXPECT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");
      ASSERT_LT(n, 20);
    }
  }
  EXPECT_EQ(fs::file_size(meets_ / "TEMP0000.mdb"), 14u);
  EXPECT_TRUE(prompter.error_boxes.empty());
}

// "device inode" of a file, as a record writes it.
std::string Identity(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino);
}

TEST_F(CompactionTest, OnlyFilesTheRecordProvesItsOwnAreRemoved) {
  const fs::path record = CompactionRecordPath(file_);
  EXPECT_EQ(record, meets_ / "2024.qrl-compaction");
  auto make = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(meets_ / name, std::ios::binary) << bytes;
    return meets_ / name;
  };
  struct Case {
    const char* what;
    // Makes the files and returns the record's bytes.
    std::function<std::string()> arrange;
    std::set<std::string> left;  // beside 2024.qrl, the record excluded
    bool record_left;
  };
  const std::string head = "ryvale compaction 1\n";
  const Case cases[] = {
      {"a copy and its journal, the old file's second name",
       [&] {
         const fs::path copy = make("TEMP0003.mdb", "copy");
         make("TEMP0003.mdb-journal", "journal");
         fs::create_hard_link(file_, meets_ / "2024.001");
         return head + "file " + Identity(file_) + "\ntry 3\ncopy 3 " + Identity(copy) +
                "\nold 1\n";
       },
       {},
       false},
      {"the copy being made when it ended, still empty",
       [&] {
         make("TEMP0000.mdb", "the operator's");
         make("TEMP0001.mdb", "");
         return head + "file " + Identity(file_) + "\ntry 1\n";
       },
       {"TEMP0000.mdb"},
       false},
      {"the number about to be made, taken by a file with bytes",
       [&] {
         make("TEMP0001.mdb", "another's");
         return head + "try 1\n";
       },
       {"TEMP0001.mdb"},
       false},
      {"passed-over numbers are not the last one",
       [&] {
         make("TEMP0001.mdb", "");
         make("TEMP0002.mdb", "");
         return head + "try 1\ntry 2\n";
       },
       {"TEMP0001.mdb"},
       false},
      {"a name the record gives, now another file",
       [&] {
         const fs::path copy_was = make("notes.txt", "the operator's");
         make("TEMP0004.mdb", "the operator's");
         return head + "copy 4 " + Identity(copy_was) + "\n";
       },
       {"TEMP0004.mdb", "notes.txt"},
       false},
      {"a link in place of a copy",
       [&] {
         fs::create_symlink(file_, meets_ / "TEMP0006.mdb");
         return head + "file " + Identity(file_) + "\ncopy 6 " + Identity(file_) + "\n";
       },
       {"TEMP0006.mdb"},
       false},
      {"a record cut short",
       [&] {
         const fs::path copy = make("TEMP0007.mdb", "copy");
         return head + "copy 7 " + Identity(copy);
       },
       {"TEMP0007.mdb"},
       false},
      {"the operator's file under the record's name",
       [&] {
         const fs::path copy = make("TEMP0008.mdb", "copy");
         return "my notes\ncopy 8 " + Identity(copy) + "\n";
       },
       {"TEMP0008.mdb"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : Listing(meets_)) {
      if (name != "2024.qrl") fs::remove(meets_ / name);
    }
    const std::string bytes = c.arrange();
    std::ofstream(record, std::ios::binary) << bytes;
    RemoveCompactionLeftovers(file_);
    std::set<std::string> left = Listing(meets_);
    left.erase("2024.qrl");
    EXPECT_EQ(left.erase("2024.qrl-compaction") == 1, c.record_left);
    EXPECT_EQ(left, c.left);
    Database db(file_, Database::Mode::kReadOnly);
    EXPECT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");
  }

  // The competition's own name is never one of its leftovers.
  const fs::path odd = meets_ / "a.000";
  fs::copy_file(file_, odd);
  std::ofstream(CompactionRecordPath(odd)) << head << "file " << Identity(odd) << "\nold 0\n";
  RemoveCompactionLeftovers(odd);
  EXPECT_TRUE(fs::exists(odd));
  EXPECT_FALSE(fs::exists(CompactionRecordPath(odd)));

  // A compaction does not take over a record that is not one.
  for (const std::string& name : Listing(meets_)) {
    if (name != "2024.qrl") fs::remove(meets_ / name);
  }
  std::ofstream(record) << "my notes\n";
  ScriptedPrompter prompter;
  prompter.ExpectErrorBoxes();
  EXPECT_FALSE(DatabaseCompress(file_));
  EXPECT_EQ(prompter.error_boxes.size(), 1u);
  EXPECT_EQ(Listing(meets_), (std::set<std::string>{"2024.qrl", "2024.qrl-compaction"}));
  EXPECT_EQ(fs::file_size(record), 9u);
}

TEST_F(CompactionTest, TheCopyIsNeverReadableByOthers) {
  const mode_t saved = ::umask(0);
  const fs::path copy = NewCompactedFile(meets_);
  ::umask(saved);
  EXPECT_EQ(fs::status(copy).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  fs::remove(copy);

  // The compacted file then takes the mode of the file it replaces.
  fs::permissions(file_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                  fs::perm_options::replace);
  ScriptedPrompter prompter;
  ASSERT_TRUE(DatabaseCompress(file_));
  EXPECT_EQ(fs::status(file_).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A journal put beside the meet while it is open is judged as the open judges one before the
// compaction or the archive closes anything: one the open would refuse stops either with a message
// naming it, the competition left open and the folder byte for byte; the meet's own (another
// user's killed write) is rolled back by the compaction, which replaces the file anyway.
TEST_F(CompactionTest, AJournalPutBesideTheOpenMeetIsJudgedBeforeTheCompaction) {
  const fs::path out = dir_.path() / "out";
  fs::create_directories(out);
  Mod0000::SetFolderBrowser(
      [&](const fs::path&, const std::string&) { return std::optional<fs::path>(out); });
  const fs::path journal = file_.string() + "-journal";
  const auto bytes = [](const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const struct {
    const char* what;
    void (*command)(MainWindowPort&, const MruFolders&);
    const char* done;
  } commands[] = {{"compaction", mnuToolCompress_Click, kMsgCompressDone},
                  {"archive", mnuSpetialGetData_Click, kMsgArchiveDone}};
  for (const auto& c : commands) {
    SCOPED_TRACE(c.what);
    FakeMainWindow window;
    {
      ScriptedPrompter prompter;
      ASSERT_TRUE(FileOpen(window, file_.string(), folders_));
    }
    // Another state of the meet: its pages are not the meet's own.
    const std::string meet = bytes(file_);
    const fs::path other = dir_.path() / "other.qrl";
    fs::copy_file(file_, other, fs::copy_options::overwrite_existing);
    Database(other).Execute(
        "UPDATE [マスタ_プロパティ] SET [値] = '別会場' WHERE [プロパティ名] = '会場'");
    std::ofstream(journal, std::ios::binary | std::ios::trunc)
        << test::JournalTurning(meet, bytes(other));
    const auto before = test::FolderBytes(meets_);
    {
      ScriptedPrompter prompter;
      c.command(window, folders_);
      ASSERT_EQ(prompter.messages.size(), 1u);
      EXPECT_NE(prompter.messages[0].text.find("「2024.qrl-journal」"), std::string::npos)
          << prompter.messages[0].text;
      EXPECT_NE(prompter.messages[0].text.find("データベースの最適化を中止しました"),
                std::string::npos)
          << prompter.messages[0].text;
    }
    EXPECT_TRUE(test::FolderBytes(meets_) == before) << "the refused journal was played";
    EXPECT_TRUE(CompetitionDb.IsOpen());
    EXPECT_TRUE(fs::is_empty(out));
    fs::remove(journal);

    // Another user's killed write: the meet's own journal.
    ASSERT_TRUE(test::LeaveHotJournal(
        file_, "UPDATE [マスタ_プロパティ] SET [値] = '書きかけ' WHERE [プロパティ名] = '会場'"));
    {
      ScriptedPrompter prompter;
      c.command(window, folders_);
      ASSERT_EQ(prompter.messages.size(), 1u);
      EXPECT_EQ(prompter.messages[0].text, c.done);
    }
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_TRUE(CompetitionDb.IsOpen());
    EXPECT_EQ(CompetitionDb.QueryText(
                  "SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = '会場'"),
              "県営陸上競技場");
    EXPECT_EQ(CompetitionDb.QueryText("PRAGMA integrity_check"), "ok");
    DBDisConnect();
  }
  Mod0000::SetFolderBrowser({});
}

TEST(CompactionNames, TempAndOldFileNames) {
  test::TempDir dir;
  const fs::path d = dir.path();
  EXPECT_EQ(OldFileName(d, "meet.qrl"), d / "meet.000");
  EXPECT_EQ(OldFileName(d, "a.b.qrl"), d / "a.000");
  EXPECT_EQ(OldFileName(d, "meet"), d / "000");
  std::ofstream(d / "meet.000") << "";
  std::ofstream(d / "meet.001") << "";
  EXPECT_EQ(OldFileName(d, "meet.qrl"), d / "meet.002");

  std::ofstream(d / "TEMP0000.mdb") << "keep";
  std::ofstream(d / "TEMP0001.mdb") << "keep";
  EXPECT_EQ(NewCompactedFile(d), d / "TEMP0002.mdb");
  EXPECT_EQ(NewCompactedFile(d), d / "TEMP0003.mdb");  // created, so taken
  EXPECT_EQ(fs::file_size(d / "TEMP0000.mdb"), 4u);
}

}  // namespace
}  // namespace ryvale::app
