#pragma once
// A file checked the way the operator gets back to it after a crash: opened by the program's own
// open (as from the start dialog), and given to データベース再構築 as its source.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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
// given instead of asked for; `lines`, when given, receives the lines of its list.
inline maintenance::RebuildOutcome RunRebuild(const std::filesystem::path& source,
                                              const std::filesystem::path& target,
                                              const std::filesystem::path& program_folder,
                                              bool repair,
                                              std::vector<std::string>* lines = nullptr) {
  struct Window : maintenance::RebuildWindow {
    ProgressPanel& Progress() override { return panel; }
    void AppendMessage(const std::string& line) override {
      if (lines) lines->push_back(line);
    }
    std::vector<std::string>* lines = nullptr;
    std::optional<std::string> AskTarget(const maintenance::TargetDialog&) override {
      return std::nullopt;
    }
    ProgressPanel panel;
  } window;
  window.lines = lines;
  maintenance::RebuildSetup setup;
  setup.source = source;
  setup.program_folder = program_folder;
  setup.repair = repair;
  maintenance::Rebuild job(window, setup);
  job.pstrFileName = target.string();
  return job.Timer1_Timer();
}

// What a folder holds, name by name: a file's bytes, a link's target, or that it is a folder.
inline std::map<std::string, std::string> FolderBytes(const std::filesystem::path& folder) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (e.is_symlink()) {
      out[name] = "link to " + fs::read_symlink(e.path()).string();
    } else if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      out[name] = std::string(std::istreambuf_iterator<char>(in), {});
    } else {
      out[name] = "folder";
    }
  }
  return out;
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
  // the operator was told, empty when it was done without a word and left the source and its
  // journal byte for byte.
  std::vector<std::string> Rebuild(const std::filesystem::path& source,
                                   const std::filesystem::path& target) {
    // The source and its journal, as bytes.
    const auto bytes = [&] {
      std::vector<std::string> out;
      for (const std::string& name : {source.string(), source.string() + "-journal"}) {
        std::ifstream in(name, std::ios::binary);
        out.push_back(in ? std::string(std::istreambuf_iterator<char>(in), {}) : "(none)");
      }
      return out;
    };
    const std::vector<std::string> before = bytes();
    ScriptedPrompter prompter;
    prompter.ExpectErrorBoxes();
    const bool done =
        RunRebuild(source, target, dir_.path(), false) == maintenance::RebuildOutcome::kDone;
    std::vector<std::string> told;
    for (const auto& m : prompter.messages) told.push_back(m.text);
    for (const auto& e : prompter.error_boxes) told.push_back("error box: " + e);
    if (!done && told.empty()) told.push_back("not rebuilt");
    if (bytes() != before) told.push_back("the rebuild wrote its source or its journal");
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

// A meet of 2000 competitors of one master, their names 選手1 .. 選手2000.
inline void MeetOf2000(const std::filesystem::path& file, const std::string& name = "県選手権") {
  MakeCompetition(file, name);
  Database db(file);
  db.ExecScript(
      "INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (1, '一般', 1);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
      " INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [所属])"
      " SELECT 1, i, '選手' || i, '第' || (i % 50) || '高校' FROM n");
}

// The competitors of a meet's bytes alone (a journal beside the meet would stop any reader), and
// whether the file is sound.
struct Competitors {
  int64_t rows = -1;
  int64_t half_written = -1;  // named 書きかけ by a killed write
  int64_t corrected = -1;     // named 訂正...
  std::string integrity;
};
inline Competitors CompetitorsOf(const std::string& bytes) {
  namespace fs = std::filesystem;
  TempDir dir;
  const fs::path copy = dir.path() / "copy.qrl";
  std::ofstream(copy, std::ios::binary) << bytes;
  Competitors c;
  try {
    Database db(copy, Database::Mode::kReadOnly);
    c.integrity = db.QueryText("PRAGMA integrity_check").value_or("");
    c.rows = db.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者詳細]").value_or(-1);
    c.half_written =
        db.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [競技者名] = '書きかけ'")
            .value_or(-1);
    c.corrected =
        db.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [競技者名] LIKE '訂正%'")
            .value_or(-1);
  } catch (const DbError& e) {
    c.integrity = e.what();
  }
  return c;
}

}  // namespace ryvale::test
