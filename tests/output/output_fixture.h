#pragma once
// A small competition for the document writers: events and entry slots inserted row by row into
// a SQLite file of its own, and the writer's body read back.

#include <gtest/gtest.h>

#include <optional>
#include <pugixml.hpp>
#include <string>

#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/selection_helpers.h"
#include "output/programme_docx.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "support/xml_check.h"

namespace ryvale::test {

struct OutEvent {
  int kind = 0;  // 0 track, 1 relay, 2 field
  std::string division = "一般男子";
  std::string name = "100m";
  std::string kikaku;
  int heats0 = 1, lanes0 = 8, heats1 = 0, lanes1 = 0, heats2 = 0, lanes2 = 0;
  std::string round0 = "予選", round1 = "準決勝", round2 = "決勝";
  bool wind = false;
  int time_display = 0;
  std::optional<int> list_places;
  std::string date0, time0, date2, time2;
};

struct OutEntry {
  int heat = 1, lane = 1;
  std::optional<int> bib;
  std::string name, kana, grade, team, team_kana, ken, reference;
};

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_folder_ = WorkFolder;
    saved_schema_ = SchemaVersion;
    saved_selected_ = SelectedEvents;
    WorkFolder = dir_.path();
    SchemaVersion = schema::kCurrentSchemaDate;
    SelectedEvents = {0};
    db_ = Database(dir_.path() / "meet.qrl", Database::Mode::kCreate);
    schema::CreateTables(db_);
    schema::FillTemplateRows(db_);
  }
  void TearDown() override {
    Mod0070::ResetForTesting();
    WorkFolder = saved_folder_;
    SchemaVersion = saved_schema_;
    SelectedEvents = saved_selected_;
  }

  int32_t AddEvent(const OutEvent& e) {
    static int order = 0;
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [規格], [種目種類], "
        "[タイム表示],"
        " [風計測], [県出場人数], [組数0], [レーン数0], [組数1], [レーン数1], [組数2], [レーン数2],"
        " [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2], [日付0], [開始時刻0], [日付2],"
        " [開始時刻2]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        ++order, e.division, e.name, e.kikaku, e.kind, e.time_display, e.wind ? 1 : 0,
        e.list_places, e.heats0, e.lanes0, e.heats1, e.lanes1, e.heats2, e.lanes2, e.round0,
        e.round1, e.round2, e.date0, e.time0, e.date2, e.time2);
    return static_cast<int32_t>(db_.LastInsertId());
  }

  void AddEntry(int32_t event, int round, const OutEntry& e) {
    db_.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー], "
        "[競技者名],"
        " [競技者名カナ], [学年], [所属], [所属カナ], [都道府県], [参考記録])"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        event, round, e.heat, e.lane, e.bib, e.name, e.kana, e.grade, e.team, e.team_kana, e.ken,
        e.reference);
  }

  // A result row (and its slot) of a track round.
  void AddResult(int32_t event, int round, int heat, int lane, std::optional<int> place,
                 std::optional<int> time, const std::string& status = "",
                 const std::string& remark = "", const std::string& name = "選手",
                 const std::string& team = "所属") {
    AddEntry(event, round, {heat, lane, 100 + lane, name, "", "", team, "", "", ""});
    db_.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
        " [着順], [記録], [失格棄権], [備考]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        event, round, heat, lane, lane, place, time,
        status.empty() ? std::optional<std::string>() : std::optional<std::string>(status), remark);
  }

  void AddFieldRow(int32_t event, int order, const std::string& name) {
    db_.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [所属])"
        " VALUES (?, ?, ?, ?, '所属')",
        event, order, 100 + order, name);
  }

  // The whole body of a run with these parameters.
  std::string Body(const Frm9460::Params& p) {
    Frm9460::Writer w(db_, p);
    std::string out;
    EXPECT_TRUE(w.MakeXML_document(out));
    return out;
  }

  // Also used outside the fixture.
 public:
  // Well-formed, nothing in it that a strict reader refuses, property children in the standard's
  // order and no table without rows (see support/xml_check.h).
  static bool WellFormed(const std::string& xml) {
    std::string problem = XmlProblem(xml);
    if (problem.empty()) problem = OoxmlProblem(xml);
    if (!problem.empty()) ADD_FAILURE() << problem;
    return problem.empty();
  }

  static int Count(const std::string& text, const std::string& piece) {
    int n = 0;
    for (size_t pos = text.find(piece); pos != std::string::npos; pos = text.find(piece, pos + 1)) {
      ++n;
    }
    return n;
  }

 protected:
  TempDir dir_;
  ScriptedPrompter prompter_;
  Database db_;
  std::filesystem::path saved_folder_;
  std::string saved_schema_;
  std::vector<int32_t> saved_selected_;
};

}  // namespace ryvale::test
