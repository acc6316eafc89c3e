#include "app/start_dialog_model.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/error_handling.h"

namespace {

using ryvale::app::kOtherFilesEntry;
using ryvale::app::kStartNew;
using ryvale::app::kStartNothing;
using ryvale::app::kStartOpenOther;
using ryvale::app::kStartOpenRecent;
using ryvale::app::StartDialogModel;

using Recent = std::array<std::string, 5>;

std::vector<std::string> FileNames(const StartDialogModel& m) {
  std::vector<std::string> names;
  for (const auto& e : m.Entries()) names.push_back(e.file_name);
  return names;
}

class StartDialog : public ::testing::Test {
 protected:
  void SetUp() override { Mod0070::ResetForTesting(); }
};

TEST_F(StartDialog, ListsTheFourRecentFilesNewestFirstAfterTheOtherFilesEntry) {
  struct Case {
    const char* what;
    Recent recent;
    std::vector<std::string> listed;
  };
  const Case cases[] = {
      {"no recent files", {"", "", "", "", ""}, {kOtherFilesEntry}},
      {"entries 1 and 3 only, no gaps",
       {"", "/m/一.qrl", "", "/m/三.qrl", ""},
       {kOtherFilesEntry, "一.qrl", "三.qrl"}},
      {"entry 0 is never listed",
       {"/m/zero.qrl", "/m/a.qrl", "/m/b.qrl", "/m/c.qrl", "/m/d.qrl"},
       {kOtherFilesEntry, "a.qrl", "b.qrl", "c.qrl", "d.qrl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartDialogModel m;
    m.Form_Load(c.recent);
    EXPECT_EQ(FileNames(m), c.listed);
    EXPECT_EQ(m.Entries()[0].folder, "");
  }
}

TEST_F(StartDialog, SplitsEachPathIntoFileNameAndFolder) {
  StartDialogModel m;
  const Recent recent = {"", "/home/陸協/大会2025/県選手権.qrl", R"(C:\Meets\old.qrl)",
                         "\"/home/u/quoted.qrl\"", "missing-without-folder.qrl"};
  m.Form_Load(recent);
  ASSERT_EQ(m.Entries().size(), 5u);
  EXPECT_EQ(m.Entries()[1].file_name, "県選手権.qrl");
  EXPECT_EQ(m.Entries()[1].folder, "/home/陸協/大会2025/");
  EXPECT_EQ(m.Entries()[2].file_name, "old.qrl");
  EXPECT_EQ(m.Entries()[2].folder, R"(C:\Meets\)");
  // The folder cell drops the quotes.
  EXPECT_EQ(m.Entries()[3].folder, "/home/u/");
  EXPECT_EQ(m.Entries()[4].file_name, "missing-without-folder.qrl");
  EXPECT_EQ(m.Entries()[4].folder, "");
}

TEST_F(StartDialog, StartsWithNewChosenAndTheListDisabledWithoutSelection) {
  StartDialogModel m;
  m.Form_Load(Recent{"", "/m/a.qrl", "", "", ""});
  EXPECT_TRUE(m.NewChosen());
  EXPECT_FALSE(m.OpenChosen());
  EXPECT_FALSE(m.ListEnabled());
  EXPECT_EQ(m.SelectedRow(), -1);
  EXPECT_EQ(m.ExecCommand(), kStartNothing);
  EXPECT_EQ(m.FileName(), "");

  // A disabled list takes no selection.
  m.SelectRow(1);
  EXPECT_EQ(m.SelectedRow(), -1);

  m.optOpen_Click();
  EXPECT_FALSE(m.NewChosen());
  EXPECT_TRUE(m.OpenChosen());
  EXPECT_TRUE(m.ListEnabled());
  EXPECT_EQ(m.SelectedRow(), 0);
  m.SelectRow(1);
  EXPECT_EQ(m.SelectedRow(), 1);
  m.SelectRow(7);  // no such row
  EXPECT_EQ(m.SelectedRow(), 1);

  m.optNew_Click();
  EXPECT_TRUE(m.NewChosen());
  EXPECT_FALSE(m.OpenChosen());
  EXPECT_FALSE(m.ListEnabled());
  EXPECT_EQ(m.SelectedRow(), -1);
}

TEST_F(StartDialog, AnswersByChoiceAndSelection) {
  const Recent recent = {"/m/zero.qrl", "/m/a.qrl", "", "/m/sub/c.qrl", ""};
  enum class Act { kOk, kDoubleClick, kCancel };
  struct Case {
    const char* what;
    bool open;
    int row;  // -1: leave the selection as the choice made it
    Act act;
    int32_t command;
    std::string file;
  };
  const Case cases[] = {
      {"new, OK", false, -1, Act::kOk, kStartNew, ""},
      {"open, other files, OK", true, 0, Act::kOk, kStartOpenOther, ""},
      {"open, first recent, OK", true, 1, Act::kOk, kStartOpenRecent, "/m/a.qrl"},
      {"open, second listed is entry 3", true, 2, Act::kOk, kStartOpenRecent, "/m/sub/c.qrl"},
      {"double-click other files", true, 0, Act::kDoubleClick, kStartOpenOther, ""},
      {"double-click a recent file", true, 2, Act::kDoubleClick, kStartOpenRecent, "/m/sub/c.qrl"},
      {"cancel after choosing a file", true, 1, Act::kCancel, kStartNothing, ""},
      {"cancel at once", false, -1, Act::kCancel, kStartNothing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StartDialogModel m;
    m.Form_Load(recent);
    if (c.open) m.optOpen_Click();
    if (c.act == Act::kDoubleClick) {
      m.lvwFiles_DblClick(c.row);
    } else {
      if (c.row >= 0) m.SelectRow(c.row);
      if (c.act == Act::kOk) m.cmdOK_Click();
      if (c.act == Act::kCancel) m.cmdCancel_Click();
    }
    EXPECT_TRUE(m.Closed());
    EXPECT_EQ(m.ExecCommand(), c.command);
    EXPECT_EQ(m.FileName(), c.file);
  }
}

TEST_F(StartDialog, NewWinsWhateverTheListHeldBefore) {
  StartDialogModel m;
  m.Form_Load(Recent{"", "/m/a.qrl", "", "", ""});
  m.optOpen_Click();
  m.SelectRow(1);
  m.optNew_Click();
  m.cmdOK_Click();
  EXPECT_EQ(m.ExecCommand(), kStartNew);
  EXPECT_EQ(m.FileName(), "");
}

TEST_F(StartDialog, DoubleClickOnADisabledListDoesNothing) {
  StartDialogModel m;
  m.Form_Load(Recent{"", "/m/a.qrl", "", "", ""});
  m.lvwFiles_DblClick(1);
  EXPECT_FALSE(m.Closed());
  EXPECT_EQ(m.ExecCommand(), kStartNothing);
}

TEST_F(StartDialog, ARecentPathWithQuotesComesBackWhole) {
  // Joining the cells would give /home/u/b.qrl" (the folder cell loses its quote, the name
  // keeps one); the open strips the quotes of the whole path.
  StartDialogModel m;
  m.Form_Load(Recent{"", "\"/home/u/b.qrl\"", "", "", ""});
  m.optOpen_Click();
  m.SelectRow(1);
  m.cmdOK_Click();
  EXPECT_EQ(m.ExecCommand(), kStartOpenRecent);
  EXPECT_EQ(m.FileName(), "\"/home/u/b.qrl\"");
}

TEST_F(StartDialog, ShorterRecentListsAreAccepted) {
  StartDialogModel m;
  const std::vector<std::string> two = {"", "/m/a.qrl"};
  m.Form_Load(two);
  EXPECT_EQ(FileNames(m), (std::vector<std::string>{kOtherFilesEntry, "a.qrl"}));
}

}  // namespace
