#pragma once
// A file checked the way the operator gets back to it after a crash: opened by the program's own
// open (as from the start dialog), and given to データベース再構築 as its source.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/competition_file.h"
#include "app/fake_main_window.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "core/schema.h"
#include "maintenance/rebuild.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::test {

// データベース再構築 of `source` into the new file `target` as its window runs it, the target
// given instead of asked for.
inline maintenance::RebuildOutcome RunRebuild(const std::filesystem::path& source,
                                              const std::filesystem::path& target,
                                              const std::filesystem::path& program_folder,
                                              bool repair) {
  struct Window : maintenance::RebuildWindow {
    ProgressPanel& Progress() override { return panel; }
    void AppendMessage(const std::string&) override {}
    std::optional<std::string> AskTarget(const maintenance::TargetDialog&) override {
      return std::nullopt;
    }
    ProgressPanel panel;
  } window;
  maintenance::RebuildSetup setup;
  setup.source = source;
  setup.program_folder = program_folder;
  setup.repair = repair;
  maintenance::Rebuild job(window, setup);
  job.pstrFileName = target.string();
  return job.Timer1_Timer();
}

// The program's surroundings (work folder, settings file, template), private to the checks and
// put back afterwards.
class ProgramChecks {
 public:
  ProgramChecks() {
    saved_work_ = WorkFolder;
    WorkFolder = dir_.path();
    SettingsFile.SetFileName(dir_.path() / "QUARLE.ini");
    schema::CreateTemplateFile(dir_.path() / "Shell.qrl");
  }
  ~ProgramChecks() {
    app::DBDisConnect();
    CompetitionDbPath.clear();
    WorkFolder = saved_work_;
  }
  ProgramChecks(const ProgramChecks&) = delete;
  ProgramChecks& operator=(const ProgramChecks&) = delete;

  // app::FileOpen of `file`, closed again; what the operator was told, empty when it opened
  // without a word.
  std::vector<std::string> Open(const std::filesystem::path& file) {
    ScriptedPrompter prompter;
    prompter.ExpectErrorBoxes();
    FakeMainWindow window;
    const bool opened = app::FileOpen(window, file.string(), {dir_.path().string(), "", ""});
    app::DBDisConnect();
    CompetitionDbPath.clear();
    std::vector<std::string> told;
    for (const auto& m : prompter.messages) told.push_back(m.text);
    for (const auto& e : prompter.error_boxes) told.push_back("error box: " + e);
    if (!opened && told.empty()) told.push_back("not opened");
    return told;
  }

  // データベース再構築 of `source` into the new file `target`, without opening the result; what
  // the operator was told, empty when it was done without a word.
  std::vector<std::string> Rebuild(const std::filesystem::path& source,
                                   const std::filesystem::path& target) {
    ScriptedPrompter prompter;
    prompter.ExpectErrorBoxes();
    const bool done =
        RunRebuild(source, target, dir_.path(), false) == maintenance::RebuildOutcome::kDone;
    std::vector<std::string> told;
    for (const auto& m : prompter.messages) told.push_back(m.text);
    for (const auto& e : prompter.error_boxes) told.push_back("error box: " + e);
    if (!done && told.empty()) told.push_back("not rebuilt");
    return told;
  }

 private:
  TempDir dir_;
  std::filesystem::path saved_work_;
};

// The names in `folder` other than those given.
inline std::vector<std::string> NamesBeside(const std::filesystem::path& folder,
                                            const std::vector<std::string>& expected) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (std::find(expected.begin(), expected.end(), name) == expected.end()) out.push_back(name);
  }
  return out;
}

}  // namespace ryvale::test
