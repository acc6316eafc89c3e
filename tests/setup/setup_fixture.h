#pragma once
// A competition file made from the template in a fresh folder, which is also the work folder
// (the error log goes there), with the operator's answers scripted.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::test {

class CompetitionFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_work_folder_ = WorkFolder;
    WorkFolder = dir_.path();
    path_ = dir_.path() / "meet.qrl";
    schema::CreateTemplateFile(path_);
    db_ = Database(path_);
  }
  void TearDown() override {
    Mod0070::ResetForTesting();
    WorkFolder = saved_work_folder_;
  }

  // The first row of a property: nullopt for NULL, "<no row>" when the key has none.
  std::optional<std::string> Stored(const std::string& key) {
    Statement st = db_.Prepare(
        "SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = ? ORDER BY rowid LIMIT 1");
    st.Bind(1, key);
    if (!st.Step()) return std::string("<no row>");
    return st.OptText(0);
  }
  void AddProperty(const std::string& key, const std::optional<std::string>& value) {
    db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", key, value);
  }
  int64_t PropertyRows() { return *db_.QueryInt("SELECT COUNT(*) FROM [マスタ_プロパティ]"); }

  TempDir dir_;
  ScriptedPrompter prompter_;
  std::filesystem::path path_;
  Database db_;
  std::filesystem::path saved_work_folder_;
};

}  // namespace ryvale::test
