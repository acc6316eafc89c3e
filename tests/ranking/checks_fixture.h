#pragma once
// A small competition for the result-check tests: events, entry slots and results added row by
// row, CheckMessages emptied before each test, and the two boxes answered from a script.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "ranking/result_checks.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

// The tests describe rows with designated initializers that leave the other members at their
// defaults, which GCC 12 reports as missing initializers.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace ryvale::test {

// Records what the boxes were shown and answers the warning box from a script (abort when the
// script runs out).
class ScriptedCheckDialogs : public CheckDialogs {
 public:
  ScriptedCheckDialogs() { previous_ = SetCheckDialogs(this); }
  ~ScriptedCheckDialogs() override { SetCheckDialogs(previous_); }

  std::deque<int16_t> answers;
  std::vector<std::string> warnings;
  std::vector<std::pair<std::string, int32_t>> data_checks;

  int16_t Warning(const std::string& messages) override {
    warnings.push_back(messages);
    if (answers.empty()) return 1;
    int16_t a = answers.front();
    answers.pop_front();
    return a;
  }
  void DataCheck(const std::string& message, int32_t type) override {
    data_checks.emplace_back(message, type);
  }

 private:
  CheckDialogs* previous_ = nullptr;
};

struct EventDef {
  std::string division = "一般男子";
  std::string name = "100m";
  int kind = 0;  // 0 individual track, 1 relay, 2 field
  std::optional<int> time_display = 0;
  bool wind = false;
  std::optional<std::string> standard;  // [規格]: hurdle height or implement weight
  std::array<std::string, 3> round_names = {"予選", "準決勝", "決勝"};
  std::array<std::optional<int>, 3> heats = {1, 0, 0};
  std::array<std::optional<int>, 3> lanes = {8, 0, 0};
  std::array<std::optional<std::string>, 3> dates;
  std::array<std::optional<std::string>, 3> starts;
};

// One row of [マスタ_トラック記録].
struct TrackRow {
  int round = 0;
  int heat = 1;
  std::optional<int> place;
  std::optional<int> lane;
  std::optional<int> time;
  std::optional<int> finer;
  std::optional<std::string> status;
  std::optional<std::string> group;  // [順位集計部門]
};

// One row of [マスタ_フィールド].
struct FieldRow {
  int trial = 1;
  std::optional<int> rank;
  std::optional<int> mark;
  std::optional<int> wind;
  std::optional<int> official;
  std::optional<int> official_wind;
  std::optional<std::string> status;
  std::optional<std::string> group;
  std::optional<std::string> name = std::string("選手");
  std::optional<int> bib;
};

// One relay slot: team, and per member its leg and name.
struct RelaySlot {
  int round = 0;
  int heat = 1;
  int lane = 1;
  std::optional<std::string> team = std::string("チーム");
  std::vector<std::pair<std::optional<int>, std::optional<std::string>>> members = {
      {1, "走者一"}, {2, "走者二"}, {3, "走者三"}, {4, "走者四"}};
  std::optional<std::string> attendance;
};

class ResultChecks : public ::testing::Test {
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
    CheckMessages.clear();
  }
  void TearDown() override {
    Mod0070::ResetForTesting();
    WorkFolder = saved_folder_;
    SchemaVersion = saved_schema_;
    CheckMessages.clear();
  }

  int32_t AddEvent(const EventDef& e) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [種目種類], [タイム表示], [風計測],"
        " [規格], [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2], [組数0], [組数1], [組数2],"
        " [レーン数0], [レーン数1], [レーン数2], [日付0], [日付1], [日付2],"
        " [開始時刻0], [開始時刻1], [開始時刻2])"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        e.division, e.name, e.kind, e.time_display, e.wind, e.standard, e.round_names[0],
        e.round_names[1], e.round_names[2], e.heats[0], e.heats[1], e.heats[2], e.lanes[0],
        e.lanes[1], e.lanes[2], e.dates[0], e.dates[1], e.dates[2], e.starts[0], e.starts[1],
        e.starts[2]);
    return static_cast<int32_t>(db_.LastInsertId());
  }

  void SetProperty(const std::string& name, const std::optional<std::string>& value) {
    db_.Execute("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", name);
    db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", name,
                value);
  }

  // The properties of a certified meet that every property check accepts.
  void CompleteMeet() {
    SetProperty("競技会名", "記録会");
    SetProperty("大会コード", "25123456");
    SetProperty("競技場名", "陸上競技場");
    SetProperty("競技場コード", "123456");
    SetProperty("陸協名", "東京");
    SetProperty("期日1", "2025/06/01");
    SetProperty("期日2", "2025/06/02");
  }

  void AddTrack(int32_t event, const TrackRow& r) {
    db_.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順], [着順],"
        " [レーン], [記録], [記録詳細], [失格棄権], [順位集計部門])"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        event, r.round, r.heat, ++screen_row_, r.place, r.lane, r.time, r.finer, r.status, r.group);
  }

  void AddWind(int32_t event, int round, int heat, std::optional<int> wind) {
    db_.Execute(
        "INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組], [風]) VALUES (?, ?, ?, ?)",
        event, round, heat, wind);
  }

  void AddSlot(int32_t event, int round, int heat, int lane,
               const std::optional<std::string>& name = std::string("選手"),
               const std::optional<std::string>& attendance = std::nullopt) {
    db_.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [競技者名], "
        "[参考記録])"
        " VALUES (?, ?, ?, ?, ?, ?)",
        event, round, heat, lane, name, attendance);
  }

  void AddRelaySlot(int32_t event, const RelaySlot& s) {
    db_.Execute(
        "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名], "
        "[参考記録])"
        " VALUES (?, ?, ?, ?, ?, ?)",
        event, s.round, s.heat, s.lane, s.team, s.attendance);
    const int64_t id = db_.LastInsertId();
    for (size_t k = 0; k < s.members.size(); ++k) {
      const std::string n = std::to_string(k + 1);
      db_.Execute("UPDATE [マスタ_Rエントリー] SET [走順" + n + "] = ?, [競技者名" + n +
                      "] = ? WHERE [ID] = ?",
                  s.members[k].first, s.members[k].second, id);
    }
  }

  void AddField(int32_t event, const FieldRow& r) {
    db_.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [順位], [記録], [風], [公認記録],"
        " [公認風], [失格棄権], [集計部門], [競技者名], [ナンバー])"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        event, r.trial, r.rank, r.mark, r.wind, r.official, r.official_wind, r.status, r.group,
        r.name, r.bib);
  }

  TempDir dir_;
  ScriptedPrompter prompter_;
  ScriptedCheckDialogs dialogs_;
  Database db_;
  int screen_row_ = 0;
  std::filesystem::path saved_folder_;
  std::string saved_schema_;
};

}  // namespace ryvale::test
