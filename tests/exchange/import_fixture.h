#pragma once
// A competition for the import tests (the meet-file fixture), Shift-JIS fixtures written from
// UTF-8 lines, a file's bytes, a dump of every table that an import may write, to compare whole
// states, and an entry file read again over the meet.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/database.h"
#include "core/progress.h"
#include "exchange/csv_import.h"
#include "support/meet_file_test.h"

namespace ryvale::test {

// The lines in CP932, each ended by `eol`.
inline std::string Sjis(const std::vector<std::string>& lines, const std::string& eol = "\r\n") {
  std::string out;
  for (const std::string& l : lines) out += cp932::Encode(l) + eol;
  return out;
}

// The bytes of a file; "" when there is none.
inline std::string ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Joins fields with ",".
inline std::string Csv(const std::vector<std::string>& fields) {
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? "," : "") + fields[i];
  return out;
}

// A progress panel that records each new bar value above 0, in order.
struct ProgressRecorder : ProgressDisplay {
  ProgressRecorder() { panel.SetDisplay(this); }
  ProgressRecorder(const ProgressRecorder&) = delete;
  ProgressRecorder& operator=(const ProgressRecorder&) = delete;
  void ProgressChanged() override {
    if (panel.ProgressValue() == 0) return;
    if (values.empty() || values.back() != panel.ProgressValue())
      values.push_back(panel.ProgressValue());
  }
  void PaintNow() override {}

  ProgressPanel panel;
  std::vector<int> values;
};

class ImportTest : public MeetFileTest {
 protected:
  // A new empty competition in place of the current one.
  void Fresh() {
    db_.Close();
    std::filesystem::remove(file());
    TearDown();
    SetUp();
  }

  // Every row of the tables an import writes, one text per row, in a fixed order.
  std::vector<std::string> Dump(bool with_counters = true) { return DumpOf(db_, with_counters); }
  static std::vector<std::string> DumpOf(Database& db, bool with_counters = true) {
    std::vector<std::string> out;
    std::vector<std::string> tables = {
        "マスタ_実施競技",   "マスタ_エントリー",   "マスタ_Rエントリー",
        "マスタ_フィールド", "マスタ_トラック記録", "マスタ_トラック風",
        "マスタ_競技者詳細", "マスタ_プロパティ",   "マスタ_写真判定状況"};
    if (with_counters) {
      tables.push_back("マスタ_実施競技_更新回数");
      tables.push_back("マスタ_競技者M名称");
    }
    for (const std::string& t : tables) {
      Statement st = db.Prepare("SELECT * FROM [" + t + "] ORDER BY rowid");
      while (st.Step()) {
        std::string row = t + ":";
        for (int i = 0; i < st.ColumnCount(); ++i) row += "|" + st.Text(i);
        out.push_back(row);
      }
    }
    return out;
  }

  // An entry file read over the meet: its one question, which says `asks`, answered はい, and
  // every line taken.
  void ReadEntryFileAgain(const std::vector<std::string>& lines, const char* asks) {
    prompter_.messages.clear();
    prompter_.message_answers = {MsgAnswer::kYes};
    exchange::CsvImport imp(db_);
    ASSERT_TRUE(imp.Data_Import(Sjis(lines)));
    EXPECT_EQ(imp.ImportErrorText(), "");
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_NE(prompter_.messages[0].text.find(asks), std::string::npos)
        << prompter_.messages[0].text;
  }

  int64_t Count(const std::string& sql) { return db_.QueryInt(sql).value_or(-1); }
  std::string Text(const std::string& sql) { return db_.QueryText(sql).value_or("<null>"); }

  // A competitor master with one row per (bib, name).
  void AddMaster(int64_t id, const std::vector<std::pair<int, std::string>>& competitors) {
    db_.Execute("INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (?, ?, ?)",
                id, "M" + std::to_string(id), id);
    for (const auto& [bib, name] : competitors) {
      db_.Execute(
          "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [無効]) VALUES (?, "
          "?, ?, 0)",
          id, bib, name);
    }
  }
};

}  // namespace ryvale::test
