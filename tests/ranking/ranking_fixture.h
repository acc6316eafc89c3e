#pragma once
// A small competition for the ranking tests: one file per test, events, slots and results added
// row by row, and the derived columns read back.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>

#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "support/no_settle.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::test {

// The columns of [マスタ_実施競技] the ranking reads.
struct EventSetup {
  int kind = 0;  // 0 individual, 1 relay, 2 field
  int heats0 = 1, lanes0 = 8;
  int heats1 = 0, lanes1 = 0;
  int heats2 = 0, lanes2 = 0;
  std::optional<int> place0 = 0, plus0 = 0, place1 = 0, plus1 = 0;
  std::string round1_name{};
  std::optional<std::string> target_group{};
};

// A test-name form of a case title: its words joined, each starting with a capital.
inline std::string CaseName(const std::string& title) {
  std::string out;
  bool word_start = true;
  for (char c : title) {
    bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!alnum) {
      word_start = true;
      continue;
    }
    out += word_start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    word_start = false;
  }
  return out;
}

struct Derived {
  std::optional<int64_t> rank;            // [総合順位]
  std::optional<std::string> rank_group;  // [順位集計部門]
  std::optional<int64_t> heat_place;      // [番組編成着順]
  std::optional<int64_t> next_round;      // [次ラウンド進出]
};

class RankingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_folder_ = WorkFolder;
    saved_schema_ = SchemaVersion;
    WorkFolder = dir_.path();  // the error log of handled errors goes here
    SchemaVersion = schema::kCurrentSchemaDate;
    db_ = Database(dir_.path() / "meet.qrl", Database::Mode::kCreate);
    schema::CreateTables(db_);
    schema::FillTemplateRows(db_);
  }
  void TearDown() override {
    Mod0070::ResetForTesting();
    WorkFolder = saved_folder_;
    SchemaVersion = saved_schema_;
  }

  int32_t AddEvent(const EventSetup& e) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [種目種類],"
        " [組数0], [レーン数0], [組数1], [レーン数1], [組数2], [レーン数2],"
        " [通過着0], [通過プラス0], [通過着1], [通過プラス1], [ラウンド呼称1], [番編対象部門])"
        " VALUES ('一般男子', '100m', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        e.kind, e.heats0, e.lanes0, e.heats1, e.lanes1, e.heats2, e.lanes2, e.place0, e.plus0,
        e.place1, e.plus1, e.round1_name, e.target_group);
    return static_cast<int32_t>(db_.LastInsertId());
  }

  void SetProperty(const std::string& name, const std::optional<std::string>& value) {
    db_.Execute("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", name);
    db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", name,
                value);
  }

  void AddSlot(int32_t event, int round, int heat, int lane,
               const std::optional<std::string>& group, bool relay = false) {
    db_.Execute(relay ? "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン],"
                        " [チーム名], [集計部門]) VALUES (?, ?, ?, ?, 'チーム', ?)"
                      : "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン],"
                        " [競技者名], [集計部門]) VALUES (?, ?, ?, ?, '選手', ?)",
                event, round, heat, lane, group);
  }

  int64_t AddResult(int32_t event, int round, int heat, std::optional<int> lane,
                    std::optional<int> place, std::optional<int> time,
                    std::optional<int> finer = std::nullopt, const Derived& stale = {},
                    std::optional<std::string> status = std::nullopt) {
    db_.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順], [着順],"
        " [レーン], [記録], [記録詳細], [失格棄権], [総合順位], [順位集計部門], [番組編成着順],"
        " [次ラウンド進出]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        event, round, heat, lane.value_or(0), place, lane, time, finer, status, stale.rank,
        stale.rank_group, stale.heat_place, stale.next_round);
    return db_.LastInsertId();
  }

  // A slot and its result row in one go.
  int64_t AddRunner(int32_t event, int round, int heat, int lane, std::optional<int> place,
                    std::optional<int> time, std::optional<int> finer = std::nullopt,
                    const std::optional<std::string>& group = std::nullopt, bool relay = false) {
    AddSlot(event, round, heat, lane, group, relay);
    return AddResult(event, round, heat, lane, place, time, finer);
  }

  Derived Get(int64_t id) {
    Statement st = db_.Prepare(
        "SELECT [総合順位], [順位集計部門], [番組編成着順], [次ラウンド進出]"
        "  FROM [マスタ_トラック記録] WHERE [ID] = ?");
    st.BindAll(id);
    EXPECT_TRUE(st.Step()) << "no result row " << id;
    return {st.OptInt64(0), st.OptText(1), st.OptInt64(2), st.OptInt64(3)};
  }

  int64_t TotalChanges() { return sqlite3_total_changes(db_.handle()); }

  TempDir dir_;
  ScriptedPrompter prompter_;
  NoSettle no_settle_;  // the ranking is what the settle is made of
  Database db_;
  std::filesystem::path saved_folder_;
  std::string saved_schema_;
};

}  // namespace ryvale::test
