#pragma once
// A small competition for the explorer tests: two competitor masters, one meet-record master and
// a handful of events of every kind, in a copy of the template written into a temporary folder.
// Errors the code under test reports go to a scripted prompter; none are expected unless a test
// says so.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/database.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "support/meet_file_test.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::test {

class ExplorerCompetition : public MeetFileTest {
 protected:
  void SetUp() override {
    MeetFileTest::SetUp();
    path_ = file();

    CompetitorMaster(3, "高校", 2);
    CompetitorMaster(8, "一般", 1);
    MeetRecordMaster(2, "大会記録", 1);
    Event(15, 1, "男子", "100m", std::nullopt, 0);
    Event(21, 2, "女子", "4x100mR", std::nullopt, 1);
    Event(30, 3, "男子", "砲丸投", "7.260kg", 2);
    // Same display order as the shot put: comes after it, as stored.
    Event(31, 3, "女子", "走高跳", "   ", 2);
    Event(40, 5, "女子", "100mH", " 0.838m ", 0);
    Event(41, 6, "男子", "未設定", std::nullopt, std::nullopt);
    Event(42, 7, "共通", "道路", std::nullopt, 4);
  }

  void CompetitorMaster(int id, const char* name, int order) {
    db_.Execute("INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (?, ?, ?)",
                id, name, order);
  }
  void MeetRecordMaster(int id, const char* name, int order) {
    db_.Execute(
        "INSERT INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [表示順]) VALUES (?, ?, ?)", id,
        name, order);
  }
  void Event(int id, int order, const char* division, const char* name,
             std::optional<std::string> standard, std::optional<int> kind) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [規格], [種目種類])"
        " VALUES (?, ?, ?, ?, ?, ?)",
        id, order, division, name, standard, kind);
  }
  // The file written by an older program version.
  void UseSchema(const char* date) {
    db_.Execute("UPDATE [更新日] SET [更新日] = ?", date);
    SchemaVersion = date;
  }

  std::filesystem::path path_;
};

}  // namespace ryvale::test
