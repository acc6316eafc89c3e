// What the operator reads when the machine, not the meet, stops a save: a full disk, a meet that
// cannot be written (a read-only file, a folder without write permission) and a meet moved or
// replaced under its name while open. Each case opens the meet by the program's own open, then
// saves a new event through the event dialog's save and checks a view's counter as every save
// does. Judged by what the open said and by the error box.
//
// Each case runs in a child process that gives up root's rights, which would write any file.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/competition_file.h"
#include "app/fake_main_window.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/update_counters.h"
#include "setup/event_save.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "support/without_root.h"

namespace ryvale::test {
namespace {

namespace fs = std::filesystem;

// What the child saw: what the open told, the first error box of the save, and the counter check.
struct Seen {
  std::string opened;
  std::string save_box;
  std::string lock;
};

// Runs `body` in a child without root's rights; its three texts come back joined.
Seen InChild(const std::function<Seen()>& body) {
  const std::string out = InChildWithoutRoot([&] {
    const Seen seen = body();
    return seen.opened + '\x1f' + seen.save_box + '\x1f' + seen.lock;
  });
  const size_t a = out.find('\x1f'), b = out.find('\x1f', a + 1);
  if (out.rfind("(child failed)", 0) == 0 || b == std::string::npos) {
    return {"(child failed)", out, ""};
  }
  Seen seen;
  seen.opened = out.substr(0, a);
  seen.save_box = out.substr(a + 1, b - a - 1);
  seen.lock = out.substr(b + 1);
  return seen;
}

TEST(MachineFailure, TheOperatorIsToldWhatTheMachineDidAndWhatToDo) {
  const std::string full = Mod0070::MachineFailureText(Mod0070::MachineFailure::kDiskFull);
  const std::string read_only = Mod0070::MachineFailureText(Mod0070::MachineFailure::kMeetReadOnly);
  const struct Case {
    const char* what;
    mode_t file_mode, folder_mode;
    // Done to the open meet before the save; the path of the meet given.
    std::function<void(const fs::path&)> meanwhile;
    bool told_at_open;
    std::string advice;  // how the save's error box starts
    const char* lock;    // the counter check afterwards
  } cases[] = {
      {"a full disk", 0666, 0777,
       [](const fs::path&) {
         CompetitionDb.ExecScript("VACUUM");
         const int64_t pages = CompetitionDb.QueryInt("PRAGMA page_count").value_or(0);
         CompetitionDb.ExecScript("PRAGMA max_page_count = " + std::to_string(pages));
       },
       false, full, ""},
      {"a read-only file", 0444, 0777, nullptr, true, read_only, "failed"},
      {"a folder without write permission", 0666, 0555, nullptr, true, read_only, "failed"},
      {"the meet moved away", 0666, 0777,
       [](const fs::path& meet) { fs::rename(meet, meet.parent_path() / "moved.qrl"); }, false, "",
       "failed"},
      {"the meet replaced by a rename", 0666, 0777,
       [](const fs::path& meet) {
         const fs::path other = meet.parent_path() / "other.qrl";
         MakeCompetition(other, "別の大会");
         fs::rename(other, meet);
       },
       false, "", "failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path work = dir.path() / "work", folder = dir.path() / "meet";
    fs::create_directories(work);
    fs::create_directories(folder);
    const fs::path meet = folder / "県大会.qrl";
    MakeCompetition(meet, "県大会");
    {
      Database db(meet);
      db.Execute(
          "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
          " [タイム表示], [組数0], [レーン数0]) VALUES (15, 1, '男子', '100m', 0, 0, 1, 8)");
      db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (15)");
    }
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(work.c_str(), 0777);
    ::chmod(meet.c_str(), c.file_mode);
    ::chmod(folder.c_str(), c.folder_mode);

    const Seen seen = InChild([&] {
      Seen s;
      WorkFolder = work;
      SettingsFile.SetFileName(work / "QUARLE.ini");
      ScriptedPrompter prompter;
      prompter.ExpectErrorBoxes();
      FakeMainWindow window;
      if (!app::FileOpen(window, meet.string(), {folder.string(), "", ""})) {
        s.opened = "(not opened)";
        return s;
      }
      for (const auto& m : prompter.messages) s.opened += m.text;
      for (const auto& e : prompter.error_boxes) s.opened += "error box: " + e;
      prompter.messages.clear();
      prompter.error_boxes.clear();
      Mod0130::Lock lock;
      Mod0130::Lock_Set(CompetitionDb, "C4000015", Mod0130::kEventCounterTable, "記録更新回数0",
                        lock);
      if (c.meanwhile) c.meanwhile(meet);

      setup::EventForm form;
      form.cboBumon = "女子";
      form.cboShumoku = "200m";
      form.txtKosho[0] = "予選";
      form.txtKumi[0] = "20";
      form.txtLanes[0] = "9";
      setup::Shmk_Update(CompetitionDb, 0, form, SchemaVersion, nullptr, nullptr);
      s.save_box = prompter.error_boxes.empty() ? "(no box)" : prompter.error_boxes.front();
      for (const auto& m : prompter.messages) s.save_box += " / told: " + m.text;
      prompter.error_boxes.clear();
      prompter.messages.clear();

      if (*c.lock) {
        const int16_t status = Mod0130::Lock_Check(CompetitionDb, lock);
        s.lock = status == Mod0130::kLockFailed    ? "failed"
                 : status == Mod0130::kLockSaved   ? "saved"
                 : status == Mod0130::kLockChanged ? "changed by another user"
                                                   : "deleted by another user";
        for (const auto& m : prompter.messages) s.lock += " / told: " + m.text;
      }
      app::DBDisConnect();
      return s;
    });

    EXPECT_EQ(seen.opened, c.told_at_open ? Mod0070::kMsgMeetReadOnly : "");
    const std::string advice = c.advice.empty() ? Mod0070::MeetMovedText(meet) : c.advice;
    EXPECT_EQ(seen.save_box.substr(0, advice.size()), advice) << seen.save_box;
    EXPECT_EQ(seen.lock, c.lock);
    ::chmod(folder.c_str(), 0777);
  }
}

}  // namespace
}  // namespace ryvale::test
