#pragma once
// A main window without widgets: records what the headless procedures ask of it and answers the
// file dialogs and the start dialog from a script.

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window_port.h"
#include "core/database.h"
#include "core/globals.h"
#include "core/schema.h"

namespace ryvale::test {

class FakeMainWindow : public app::MainWindowPort {
 public:
  std::string caption = "Ryvale";
  app::MruMenuItems mru_items;
  int mru_updates = 0;
  std::deque<std::optional<std::string>> file_answers;
  std::vector<app::FileDialogRequest> file_requests;
  app::StartDialogAnswer start_answer;
  int start_dialogs = 0;
  int closes = 0;
  int menu00 = 0;
  int menu01 = 0;
  int trees = 0;
  int closed_views = 0;
  int settings_dialogs = 0;
  std::vector<std::string> rebuilds;
  std::vector<std::filesystem::path> rebuild_sources;  // CompetitionDbPath at each rebuild
  bool commands_enabled = false;

  void SetCaption(const std::string& c) override { caption = c; }
  void SetRecentFileItems(const app::MruMenuItems& items) override {
    mru_items = items;
    ++mru_updates;
  }
  std::optional<std::string> AskFileName(const app::FileDialogRequest& r) override {
    file_requests.push_back(r);
    if (file_answers.empty()) return std::nullopt;
    auto a = file_answers.front();
    file_answers.pop_front();
    return a;
  }
  app::StartDialogAnswer ShowStartDialog() override {
    ++start_dialogs;
    return start_answer;
  }
  void CloseWindow() override { ++closes; }
  void MenuSet00() override {
    ++menu00;
    commands_enabled = false;
  }
  void MenuSet01() override {
    ++menu01;
    commands_enabled = true;
  }
  void Redraw_Tree() override { ++trees; }
  void ShowNoCompetition() override {
    ++closed_views;
    commands_enabled = false;
    caption = "Ryvale";
  }
  void ShowCompetitionSettings() override { ++settings_dialogs; }
  bool ShowRebuild(const std::string& path) override {
    rebuilds.push_back(path);
    rebuild_sources.push_back(CompetitionDbPath);
    return rebuild_available;
  }
  bool rebuild_available = false;
};

// A competition file made from the template, with a competition name and a schema date.
inline void MakeCompetition(const std::filesystem::path& path, const std::string& name = "",
                            const std::string& schema_date = schema::kCurrentSchemaDate) {
  schema::CreateTemplateFile(path);
  Database db(path);
  db.Execute("UPDATE [更新日] SET [更新日] = ?", schema_date);
  if (!name.empty()) {
    db.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", "競技会名",
               name);
  }
}

}  // namespace ryvale::test
