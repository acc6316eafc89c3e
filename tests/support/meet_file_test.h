#pragma once
// The fixture of tests on one competition: a file made from the template in a fresh folder that
// is also the work folder, opened as db_ with the current schema; the globals are put back after.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::test {

class MeetFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_folder_ = WorkFolder;
    saved_schema_ = SchemaVersion;
    WorkFolder = dir_.path();
    SchemaVersion = schema::kCurrentSchemaDate;
    schema::CreateTemplateFile(file());
    db_ = Database(file());
  }
  void TearDown() override {
    Mod0070::ResetForTesting();
    WorkFolder = saved_folder_;
    SchemaVersion = saved_schema_;
  }
  std::filesystem::path file() const { return dir_.path() / "meet.qrl"; }

  TempDir dir_;
  ScriptedPrompter prompter_;
  Database db_;

 private:
  std::filesystem::path saved_folder_;
  std::string saved_schema_;
};

}  // namespace ryvale::test
