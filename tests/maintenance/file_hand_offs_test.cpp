// What becomes of a Jet file or a file that does not open: the question asked and the window it
// is handed to, as a table.

#include "maintenance/file_hand_offs.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/competition_file.h"
#include "support/old_meet.h"
#include "support/old_system_meet.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::maintenance {
namespace {

namespace fs = std::filesystem;

class RecordingWindows : public HandOffWindows {
 public:
  std::string ShowOldSystemConversion(const std::string& old_file) override {
    calls.push_back("convert " + fs::path(old_file).filename().string());
    return converted;
  }
  void ShowRebuild(const std::string& source, bool repair) override {
    calls.push_back(std::string(repair ? "repair " : "rebuild ") +
                    fs::path(source).filename().string());
  }
  bool OpenCompetition(const std::string& path) override {
    calls.push_back("open " + fs::path(path).filename().string());
    return true;
  }
  std::vector<std::string> calls;
  std::string converted;
};

TEST(FileHandOffsTest, QuestionsAndWindowsAsATable) {
  test::TempDir dir;
  const fs::path old_system = dir.path() / "old.mdb";
  test::WriteJetFile(old_system, test::OldSystemTables(false));
  const fs::path windows = dir.path() / "win.mdb";
  test::WriteJetFile(windows, test::OldMeetTables());
  const fs::path cut = dir.path() / "cut.mdb";
  {
    const std::string bytes = test::JetFileBytes(test::OldMeetTables());
    std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() - 10);
  }
  const fs::path damaged = dir.path() / "damaged.qrl";
  std::ofstream(damaged, std::ios::binary)
      << std::string("SQLite format 3\0", 16) << std::string(4080, 'Z');
  const fs::path text = dir.path() / "notes.qrl";
  std::ofstream(text) << "メモ";

  enum class Hook { kConvert, kRepair };
  struct Case {
    const char* what;
    Hook hook;
    fs::path file;
    std::optional<MsgAnswer> answer;  // the question's; none: no question
    const char* question;
    bool handled;
    std::vector<std::string> calls;
  };
  const std::vector<Case> cases = {
      {"old system, Yes: converted, the new file opened",
       Hook::kConvert,
       old_system,
       MsgAnswer::kYes,
       kMsgOldSystem,
       true,
       {"convert old.mdb", "open new.qrl"}},
      {"old system, No", Hook::kConvert, old_system, MsgAnswer::kNo, kMsgOldSystem, true, {}},
      {"Jet competition, Yes: rebuilt into a new file",
       Hook::kConvert,
       windows,
       MsgAnswer::kYes,
       kMsgJetCompetitionFile,
       true,
       {"rebuild win.mdb"}},
      {"Jet competition, No",
       Hook::kConvert,
       windows,
       MsgAnswer::kNo,
       kMsgJetCompetitionFile,
       true,
       {}},
      {"damaged competition, Yes: rebuilt as far as it reads",
       Hook::kRepair,
       damaged,
       MsgAnswer::kYes,
       kMsgRepairQuestion,
       true,
       {"repair damaged.qrl"}},
      {"damaged competition, No: declined",
       Hook::kRepair,
       damaged,
       MsgAnswer::kNo,
       kMsgRepairQuestion,
       false,
       {}},
      {"no database at all: declined without a question",
       Hook::kRepair,
       text,
       std::nullopt,
       nullptr,
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedPrompter prompter;
    if (c.answer) prompter.message_answers = {*c.answer};
    RecordingWindows w;
    w.converted = (dir.path() / "new.qrl").string();
    const bool handled = c.hook == Hook::kConvert ? ConvertJetCompetitionFile(w, c.file.string())
                                                  : RepairDamagedFile(w, c.file.string());
    EXPECT_EQ(handled, c.handled);
    EXPECT_EQ(w.calls, c.calls);
    if (c.question) {
      ASSERT_EQ(prompter.messages.size(), 1u);
      EXPECT_EQ(prompter.messages[0].text, c.question);
      EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::kYesNo);
    } else {
      EXPECT_TRUE(prompter.messages.empty());
    }
  }

  // A cut Jet file is told, and nothing is handed on.
  test::ScriptedPrompter prompter;
  RecordingWindows w;
  EXPECT_TRUE(ConvertJetCompetitionFile(w, cut.string()));
  EXPECT_TRUE(w.calls.empty());
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text.rfind(kMsgJetUnreadable, 0), 0u);
  EXPECT_EQ(prompter.messages[0].icon, MsgIcon::kCritical);
}

// The question of a Jet competition file says what the file is, in the operator's words.
TEST(FileHandOffsTest, TheJetQuestionSaysWhatTheFileIs) {
  EXPECT_EQ(std::string(kMsgJetCompetitionFile),
            "このファイルはAccess形式の競技会データベースです。\r"
            "このままでは開くことができません。\r"
            "「データベース再構築」で新しい形式の競技会データベースに変換しますか？");
}

}  // namespace
}  // namespace ryvale::maintenance
