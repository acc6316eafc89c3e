#pragma once
// A fresh competition (a copy of the template in a temporary folder) for the master dialogs, a
// scripted operator, and a main window that records what the dialogs ask of it.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "setup/master_window.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::test {

// Every call as one line: "Redraw_Tree_Cmpt", "ShowNode C1000003", "Caption C1000003 name" ...
class RecordingMasterWindow : public setup::MasterWindow {
 public:
  std::string current_key;
  std::vector<std::string> calls;

  std::string CurrentNodeKey() const override { return current_key; }
  std::string NodeCaption(std::string_view key) const override {
    return "caption of " + std::string(key);
  }
  void SetNodeCaption(std::string_view key, const std::string& caption) override {
    calls.push_back("Caption " + std::string(key) + " " + caption);
  }
  void Redraw_Tree_Cmpt() override { calls.push_back("Redraw_Tree_Cmpt"); }
  void Redraw_Tree_Shmk() override { calls.push_back("Redraw_Tree_Shmk"); }
  void Redraw_Tree_GameRec() override { calls.push_back("Redraw_Tree_GameRec"); }
  void ShowNode(std::string_view key) override { calls.push_back("ShowNode " + std::string(key)); }
  void Redraw_Competitor() override { calls.push_back("Redraw_Competitor"); }
  void Redraw_GameRec() override { calls.push_back("Redraw_GameRec"); }
};

class MasterCompetition : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_folder_ = WorkFolder;
    WorkFolder = dir_.path();
    path_ = dir_.path() / "meet.qrl";
    schema::CreateTemplateFile(path_);
    db_ = Database(path_);
  }
  void TearDown() override {
    Mod0070::ResetForTesting();
    WorkFolder = saved_folder_;
  }

  void CompetitorMaster(int64_t id, const char* name, std::optional<int64_t> order) {
    db_.Execute("INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (?, ?, ?)",
                id, name, order);
  }
  void MeetRecordMaster(int64_t id, const char* name, std::optional<int64_t> order) {
    db_.Execute(
        "INSERT INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [表示順]) VALUES (?, ?, ?)", id,
        name, order);
  }
  void Event(int64_t id, std::optional<int64_t> order, std::optional<std::string> division,
             const char* name, int kind = 0) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類])"
        " VALUES (?, ?, ?, ?, ?)",
        id, order, division, name, kind);
  }
  // One row of an entry, relay or field table with the entrant's aggregation division.
  void EntryRow(std::string_view table, int64_t event_id, std::optional<std::string> aggregation) {
    const char* sql = table == "マスタ_エントリー"
                          ? "INSERT INTO [マスタ_エントリー] ([種目ID], [集計部門]) VALUES (?, ?)"
                      : table == "マスタ_Rエントリー"
                          ? "INSERT INTO [マスタ_Rエントリー] ([種目ID], [集計部門]) VALUES (?, ?)"
                          : "INSERT INTO [マスタ_フィールド] ([種目ID], [集計部門]) VALUES (?, ?)";
    ASSERT_TRUE(table == "マスタ_エントリー" || table == "マスタ_Rエントリー" ||
                table == "マスタ_フィールド");
    db_.Execute(sql, event_id, aggregation);
  }

  std::optional<std::string> Text(const char* sql, int64_t id) { return db_.QueryText(sql, id); }
  std::optional<int64_t> Int(const char* sql, int64_t id) { return db_.QueryInt(sql, id); }

  // The last message the operator saw ("" when none).
  std::string LastMessage() const {
    return prompter_.messages.empty() ? std::string() : prompter_.messages.back().text;
  }

  TempDir dir_;
  std::filesystem::path path_;
  Database db_;
  ScriptedPrompter prompter_;
  RecordingMasterWindow window_;

 private:
  std::filesystem::path saved_folder_;
};

}  // namespace ryvale::test
