#pragma once
// A competition made from the template in a temporary folder, for the event dialog and its save.
// Messages and error boxes go to a scripted prompter; error boxes are unexpected unless a test
// says so.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "setup/event_save.h"
#include "support/meet_file_test.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::test {

class EventCompetition : public MeetFileTest {
 protected:
  void SetUp() override {
    MeetFileTest::SetUp();
    path_ = file();
  }

  void Property(const char* name, const char* value) {
    db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", name,
                value);
  }

  // A track event of one round: heats x lanes in round 0.
  static setup::EventForm TrackForm(const char* division, const char* name, int heats, int lanes) {
    setup::EventForm f;
    f.cboBumon = division;
    f.cboShumoku = name;
    f.txtLanes = {std::to_string(lanes), "8", "8"};
    f.txtKumi = {std::to_string(heats), "", ""};
    return f;
  }

  // Adds the event through the save and returns its ID.
  int32_t Add(setup::EventForm form) {
    const setup::SaveResult r =
        setup::Shmk_Update(db_, 0, form, schema::kCurrentSchemaDate, nullptr);
    EXPECT_EQ(r.status, setup::SaveStatus::kSaved);
    return r.event_id;
  }

  int64_t Count(const std::string& table, int32_t event, std::string where = "1") {
    return *db_.QueryInt(
        "SELECT COUNT(*) FROM [" + table + "] WHERE [種目ID] = ? AND (" + where + ")", event);
  }
  std::optional<int64_t> EventInt(int32_t event, const std::string& column) {
    return db_.QueryInt("SELECT [" + column + "] FROM [マスタ_実施競技] WHERE [ID] = ?", event);
  }
  std::optional<std::string> EventText(int32_t event, const std::string& column) {
    return db_.QueryText("SELECT [" + column + "] FROM [マスタ_実施競技] WHERE [ID] = ?", event);
  }
  std::optional<std::string> Status(int32_t event, int round) {
    return db_.QueryText(
        "SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = ? AND [ラウンド] = ?", event,
        round);
  }
  int64_t Counter(int32_t event, const std::string& column) {
    return *db_.QueryInt("SELECT [" + column + "] FROM [マスタ_実施競技_更新回数] WHERE [ID] = ?",
                         event);
  }

  static constexpr std::chrono::year kYear{2008};

  std::filesystem::path path_;
};

}  // namespace ryvale::test
