// The database rebuild: an older competition (SQLite, or the same meet as a Jet competition
// file) into the current schema, with its renumbering, merge and damage check, and how
// the target is put in place.

#include "maintenance/rebuild.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <map>
#include <set>

#include "core/error_handling.h"
#include "core/file_open_mark.h"
#include "core/globals.h"
#include "core/schema.h"
#include "core/schema_objects.h"
#include "support/hot_journal.h"
#include "support/large_meet.h"
#include "support/old_meet.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "views/athlete_rows.h"
#include "views/track_result_view.h"
#include "views/views_fixture.h"

namespace ryvale::maintenance {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FakeRebuildWindow : public RebuildWindow, public ProgressDisplay {
 public:
  FakeRebuildWindow() { panel.SetDisplay(this); }
  ProgressPanel& Progress() override { return panel; }
  void AppendMessage(const std::string& line) override { lines.push_back(line); }
  void EnableMessages() override { messages_enabled = true; }
  void SetCloseEnabled(bool enabled) override { close_enabled = enabled; }
  std::optional<std::string> AskTarget(const TargetDialog& dialog) override {
    dialogs.push_back(dialog);
    if (targets.empty()) return std::nullopt;
    auto t = targets.front();
    targets.pop_front();
    return t;
  }
  // Each value the bar takes (the 0 it starts with is not one).
  void ProgressChanged() override {
    const int v = panel.ProgressValue();
    if (values.empty() ? v != 0 : values.back() != v) values.push_back(v);
  }
  void PaintNow() override {}

  ProgressPanel panel;
  std::vector<int> values;
  std::vector<std::string> lines;
  std::deque<std::optional<std::string>> targets;
  std::vector<TargetDialog> dialogs;
  bool messages_enabled = false;
  bool close_enabled = true;
};

class RebuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_folder_ = WorkFolder;
    WorkFolder = dir_.path() / "work";
    fs::create_directories(WorkFolder);
    fs::create_directories(program_);
    fs::create_directories(meets_);
    schema::CreateTemplateFile(program_ / "Shell.qrl");
  }
  void TearDown() override {
    WorkFolder = saved_folder_;
    Mod0070::ResetForTesting();
  }

  RebuildSetup SetupOf(const fs::path& source) {
    RebuildSetup s;
    s.source = source;
    s.program_folder = program_;
    s.open_result = [this](const std::string& path) { opened_.push_back(path); };
    s.close_competition = [this] { ++closes_; };
    return s;
  }

  // Runs the job with the target given (or answered in the dialog when `dialog`).
  RebuildOutcome Run(FakeRebuildWindow& window, const fs::path& source, const fs::path& target,
                     bool dialog = false) {
    Rebuild job(window, SetupOf(source));
    if (dialog) {
      window.targets.push_back(target.string());
    } else {
      job.pstrFileName = target.string();
    }
    return job.Timer1_Timer();
  }

  // The work files left in a folder.
  std::set<std::string> TempFiles(const fs::path& folder) {
    std::set<std::string> names;
    for (const std::string& n : Listing(folder)) {
      if (n.rfind("TEMP", 0) == 0) names.insert(n);
    }
    return names;
  }

  std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
  }

  // The meet as a Jet file whose [マスタ_プロパティ].[値] is a long text (Memo) kept on long-value
  // pages, 8 bytes a part (a date takes a chain of three); `pages`, when given, receives where
  // the writer put each table.
  static fs::path WithMemoValues(
      const fs::path& file, std::vector<test::JetTablePages>* pages = nullptr,
      std::vector<test::JetTable> tables = test::OldMeetTables("2008/01/01")) {
    for (test::JetTable& t : tables) {
      if (t.name == "マスタ_プロパティ") {
        t.columns[1].type = test::JetType::kMemo;
        t.columns[1].memo_part_bytes = 8;
      }
    }
    std::ofstream(file, std::ios::binary) << test::JetFileBytes(tables, pages);
    return file;
  }

  // Every table of a competition as text, row by row in ID order: two results compare whole.
  std::string Dump(const fs::path& file) {
    Database db(file, Database::Mode::kReadOnly);
    std::string out;
    Statement tables = db.Prepare(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY "
        "name");
    while (tables.Step()) {
      const std::string t = tables.Text(0);
      out += "== " + t + "\n";
      Statement rows = db.Prepare("SELECT * FROM [" + t + "] ORDER BY rowid");
      while (rows.Step()) {
        for (int i = 0; i < rows.ColumnCount(); ++i) {
          out += rows.IsNull(i) ? "<null>" : rows.Text(i);
          out += '|';
        }
        out += '\n';
      }
    }
    return out;
  }

  test::TempDir dir_;
  fs::path program_ = dir_.path() / "prog";
  fs::path meets_ = dir_.path() / "meets";
  test::ScriptedPrompter prompter_;
  std::vector<std::string> opened_;
  int closes_ = 0;

 private:
  fs::path saved_folder_;
};

const std::vector<std::string> kOldMeetLines = {
    "参照先のないデータを除きました [マスタ_競技者詳細] [マスタID]=9 1件",
    "参照先のないデータを除きました [マスタ_エントリー] [種目ID]=20 2件",
    "参照先のないデータを除きました [マスタ_大会記録本体] [マスタID]=8 1件",
    "移せなかった値 [マスタ_競技者詳細] ID=2 [競技者名]",
    "エントリーデータ破損 一般男子100m予選2組5レーン",
    "トラック記録データ破損 一般男子100m予選3組8",
    "風速データ破損 一般男子100m予選2組",
    "フィールドデータ破損 一般女子走幅跳決勝試技順3",
};

TEST_F(RebuildTest, AnOlderSchemaFileBecomesACurrentCompetition) {
  const fs::path source = meets_ / "meet.qrl";
  test::WriteSqliteTables(source, test::OldMeetTables());
  const std::string before = ReadAll(source);
  const fs::path target = meets_ / "再構築-meet.qrl";

  FakeRebuildWindow window;
  ASSERT_EQ(Run(window, source, target, /*dialog=*/true), RebuildOutcome::kDone);
  ASSERT_EQ(window.dialogs.size(), 1u);
  EXPECT_EQ(window.dialogs[0].title, "変換先データベース");
  EXPECT_EQ(window.dialogs[0].initial_folder, meets_.string() + "/");
  EXPECT_EQ(window.dialogs[0].file_name, "再構築-meet.qrl");
  EXPECT_EQ(opened_, std::vector<std::string>{target.string()});
  EXPECT_EQ(closes_, 1);
  EXPECT_EQ(window.panel.Msg(), kMsgRebuildDone);
  EXPECT_TRUE(window.close_enabled);
  EXPECT_TRUE(window.messages_enabled);
  EXPECT_EQ(window.lines, kOldMeetLines);
  EXPECT_EQ(
      window.values,
      (std::vector<int>{1,  3,  5,  7,  9,  11, 13, 15, 17, 19, 21, 23, 25,  27, 29, 31, 33, 34, 36,
                        38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62,  64, 66, 68, 70, 72, 74,
                        76, 78, 80, 82, 84, 86, 88, 90, 92, 94, 96, 98, 100, 0,  33, 66, 100}));
  EXPECT_EQ(ReadAll(source), before);  // the source is only read
  EXPECT_TRUE(TempFiles(WorkFolder).empty());
  EXPECT_EQ(Listing(meets_), (std::set<std::string>{"meet.qrl", "再構築-meet.qrl"}));

  Database db(target, Database::Mode::kReadOnly);
  EXPECT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(db.QueryText("SELECT [更新日] FROM [更新日]"), "2010/01/01");
  // IDs from 1 without gaps in every renumbered table.
  for (size_t i = 1; i < kRebuildTables.size(); ++i) {
    const std::string t = kRebuildTables[i];
    Statement st =
        db.Prepare("SELECT COUNT(*), IFNULL(MIN([ID]), 1), IFNULL(MAX([ID]), 0) FROM [" + t + "]");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Int64(1), 1) << t;
    EXPECT_EQ(st.Int64(2), st.Int64(0)) << t;
  }
  // Masters 2, 5, 7 are 1, 2, 3 and their competitors and events follow; 99 names none.
  Statement masters =
      db.Prepare("SELECT [ID], [マスタ名称], [更新回数] FROM [マスタ_競技者M名称] ORDER BY [ID]");
  std::vector<std::string> m;
  while (masters.Step()) m.push_back(masters.Text(0) + masters.Text(1) + masters.Text(2));
  EXPECT_EQ(m, (std::vector<std::string>{"1リレー0", "2予備0", "3一般0"}));
  EXPECT_EQ(db.QueryInt("SELECT [マスタID] FROM [マスタ_競技者詳細] WHERE [ナンバー] = 101"), 3);
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者詳細]"), 3);
  EXPECT_EQ(
      db.QueryInt("SELECT [競技者名] IS NULL FROM [マスタ_競技者詳細] WHERE [ナンバー] = 102"), 1);
  Statement events = db.Prepare(
      "SELECT [種目名], [使用マスタID], [組数1], [レーン数1], [バック0], [開始時刻0] IS NULL"
      " FROM [マスタ_実施競技] ORDER BY [ID]");
  std::vector<std::string> e;
  while (events.Step()) {
    e.push_back(events.Text(0) + " " + events.Text(1) + " " + events.Text(2) + events.Text(3) +
                events.Text(4) + events.Text(5));
  }
  EXPECT_EQ(e, (std::vector<std::string>{"100m 3 0001", "4x100mR 1 0001", "走幅跳 0 0001"}));
  Statement counters = db.Prepare(
      "SELECT [ID], [エントリー更新回数0] FROM [マスタ_実施競技_更新回数] ORDER BY [ID]");
  std::vector<std::string> c;
  while (counters.Step()) c.push_back(counters.Text(0) + ":" + counters.Text(1));
  EXPECT_EQ(c, (std::vector<std::string>{"1:0", "2:0", "3:0"}));
  // Every event row reaches its event; the repaired slots exist with their keys only.
  for (const char* t : {"マスタ_エントリー", "マスタ_Rエントリー", "マスタ_トラック記録",
                        "マスタ_トラック風", "マスタ_フィールド", "マスタ_写真判定状況"}) {
    EXPECT_EQ(db.QueryInt(std::string("SELECT COUNT(*) FROM [") + t +
                          "] WHERE [種目ID] NOT IN (SELECT [ID] FROM [マスタ_実施競技])"),
              0)
        << t;
  }
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [種目ID] = 1"), 32);
  EXPECT_EQ(db.QueryText("SELECT [競技者名] FROM [マスタ_エントリー] WHERE [種目ID] = 1 AND"
                         " [ラウンド] = 0 AND [組] = 1 AND [レーン] = 1"),
            "山田太郎");
  EXPECT_EQ(db.QueryInt("SELECT [ID] FROM [マスタ_エントリー] WHERE [種目ID] = 1 AND"
                        " [ラウンド] = 0 AND [組] = 2 AND [レーン] = 5"),
            32);  // after the 31 slots that were there
  EXPECT_EQ(db.QueryInt("SELECT [記録] FROM [マスタ_トラック記録] WHERE [種目ID] = 1 AND"
                        " [ラウンド] = 0 AND [組] = 1 AND [画面表示順] = 1"),
            1034);
  Statement field =
      db.Prepare("SELECT [試技順], [記録] FROM [マスタ_フィールド] ORDER BY [試技順]");
  std::vector<std::string> f;
  while (field.Step()) f.push_back(field.Text(0) + ":" + field.Text(1));
  EXPECT_EQ(f, (std::vector<std::string>{"1:712", "2:", "3:", "4:"}));
  EXPECT_EQ(db.QueryInt("SELECT [マスタID] FROM [マスタ_大会記録本体]"), 1);
  // The template's own reference rows are there.
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [番号テーブル]"), 999);
}

// Heat and lane counts no event can hold (from an SQLite meet or its Jet twin) are cut to what the
// event dialog allows (99 heats, 99 lanes, a final 899, none below 0) and named: the damage check
// then fills the slots of those counts only, and a field event's trial orders up to 899.
TEST_F(RebuildTest, CountsNoEventCanHoldAreCutAndNamed) {
  std::vector<test::JetTable> tables = test::OldMeetTables("2008/01/01");
  for (test::JetTable& t : tables) {
    if (t.name == "マスタ_実施競技") {
      t.rows[0][12] = int64_t{100};    // 100m [組数0]
      t.rows[0][15] = int64_t{120};    // [レーン数0]
      t.rows[1][13] = int64_t{-3};     // 4x100mR [組数1]
      t.rows[1][17] = int64_t{900};    // [レーン数2]
      t.rows[2][17] = int64_t{32767};  // 走幅跳 [レーン数2]
    }
    if (t.name == "マスタ_フィールド") {
      t.rows.push_back({int64_t{34}, int64_t{15}, int64_t{1000}, int64_t{202}, std::string("高橋"),
                        int64_t{650}, test::JetValue(), false});
    }
  }
  test::WriteSqliteTables(meets_ / "meet.qrl", tables);
  test::WriteJetFile(meets_ / "meet.mdb", tables);
  for (const char* source : {"meet.qrl", "meet.mdb"}) {
    SCOPED_TRACE(source);
    FakeRebuildWindow window;
    const fs::path target = meets_ / (std::string("再構築-") + source + ".qrl");
    ASSERT_EQ(Run(window, meets_ / source, target), RebuildOutcome::kDone);
    std::vector<std::string> cut;
    for (const std::string& line : window.lines) {
      if (line.rfind("値を直しました", 0) == 0) cut.push_back(line);
    }
    EXPECT_EQ(
        cut,
        (std::vector<std::string>{
            "値を直しました [マスタ_実施競技] ID=1 [組数0] 100 は入りません（99 にしました）",
            "値を直しました [マスタ_実施競技] ID=1 [レーン数0] 120 は入りません（99 にしました）",
            "値を直しました [マスタ_実施競技] ID=2 [組数1] -3 は入りません（0 にしました）",
            "値を直しました [マスタ_実施競技] ID=2 [レーン数2] 900 は入りません（899 にしました）",
            "値を直しました [マスタ_実施競技] ID=3 [レーン数2] 32767 は入りません（899 "
            "にしました）"}));
    Database db(target, Database::Mode::kReadOnly);
    EXPECT_EQ(db.QueryText("SELECT GROUP_CONCAT([組数0] || '/' || [レーン数0] || ' ' || [組数1] ||"
                           " '/' || [レーン数1] || ' ' || [組数2] || '/' || [レーン数2], ';')"
                           " FROM (SELECT * FROM [マスタ_実施競技] ORDER BY [ID])"),
              "99/99 0/0 1/8;0/0 0/0 1/899;0/0 0/0 1/899");
    const auto rows = [&](const char* table, int event, int round) {
      return db
          .QueryInt(std::string("SELECT COUNT(*) FROM [") + table +
                        "] WHERE [種目ID] = ? AND [ラウンド] = ?",
                    event, round)
          .value_or(-1);
    };
    EXPECT_EQ(rows("マスタ_エントリー", 1, 0), 99 * 99);
    EXPECT_EQ(rows("マスタ_トラック記録", 1, 0), 99 * 99);
    EXPECT_EQ(rows("マスタ_Rエントリー", 2, 2), 899);
    EXPECT_EQ(rows("マスタ_トラック記録", 2, 2), 899);
    // Trial orders 1 to 899, and the row of 1000 kept as it was.
    EXPECT_EQ(db.QueryText("SELECT COUNT(*) || ' ' || COUNT(DISTINCT [試技順]) || ' ' ||"
                           " MAX([試技順]) FROM [マスタ_フィールド] WHERE [試技順] <= 899"),
              "899 899 899");
    EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [マスタ_フィールド]"), 900);
    EXPECT_EQ(db.QueryText("SELECT [競技者名] FROM [マスタ_フィールド] WHERE [試技順] = 1000"),
              "高橋");
  }
}

TEST_F(RebuildTest, TheSameMeetAsAJetFileGivesTheSameFile) {
  const fs::path sqlite = meets_ / "meet.qrl";
  const fs::path jet = meets_ / "meet.mdb";
  // A text of no characters (a reading) comes through as one from either file, not as Null.
  std::vector<test::JetTable> tables = test::OldMeetTables("2008/01/01");
  for (test::JetTable& t : tables) {
    if (t.name == "マスタ_競技者詳細") t.rows[2][4] = std::string();
  }
  test::WriteSqliteTables(sqlite, tables);
  test::WriteJetFile(jet, tables);
  FakeRebuildWindow from_sqlite, from_jet;
  ASSERT_EQ(Run(from_sqlite, sqlite, meets_ / "a.qrl"), RebuildOutcome::kDone);
  ASSERT_EQ(Run(from_jet, jet, meets_ / "b.qrl"), RebuildOutcome::kDone);
  EXPECT_EQ(from_jet.lines, from_sqlite.lines);
  EXPECT_EQ(from_jet.values, from_sqlite.values);
  EXPECT_EQ(Dump(meets_ / "b.qrl"), Dump(meets_ / "a.qrl"));
  EXPECT_TRUE(ReadAll(meets_ / "b.qrl") == ReadAll(meets_ / "a.qrl"));
  EXPECT_EQ(Database(meets_ / "b.qrl", Database::Mode::kReadOnly)
                .QueryText("SELECT typeof([競技者名カナ]) FROM [マスタ_競技者詳細] WHERE"
                           " [ナンバー] = 201"),
            "text");
  // With a schema that logs marks, the log keeps the meet days only (pruned after the
  // renumbering, so the IDs that stay are 2 and 3).
  Database db(meets_ / "b.qrl", Database::Mode::kReadOnly);
  Statement log =
      db.Prepare("SELECT [ID], [種目ID], [チェック日時] FROM [ログ_チェック日時] ORDER BY [ID]");
  std::vector<std::string> l;
  while (log.Step()) l.push_back(log.Text(0) + " " + log.Text(1) + " " + log.Text(2));
  EXPECT_EQ(l, (std::vector<std::string>{"2 1 2009-05-02 15:00:00", "3 1 2009-05-03 18:00:00"}));
  EXPECT_EQ(opened_.back(), (meets_ / "b.qrl").string());

  // The properties' values as long texts (Memo) on long-value pages, the dates in chains of
  // them, give the same file.
  FakeRebuildWindow from_memo;
  ASSERT_EQ(Run(from_memo, WithMemoValues(meets_ / "memo.mdb", nullptr, tables), meets_ / "c.qrl"),
            RebuildOutcome::kDone);
  EXPECT_EQ(from_memo.lines, from_sqlite.lines);
  EXPECT_EQ(Dump(meets_ / "c.qrl"), Dump(meets_ / "a.qrl"));
}

// Names outside the basic plane in a Jet competition file (surrogate pairs, in plain
// and in compressed text; the writer stores a stand-in whose bytes then become the pair) come
// through the rebuild whole: the result is the same as from the same meet written as SQLite. A
// name that is no UTF-16 is named in the window and stored as Null, never as "?".
TEST_F(RebuildTest, NamesOutsideTheBasicPlaneInAJetFileComeThroughWhole) {
  auto tables = [](const char* yoshi, const char* lone) {
    std::vector<test::JetTable> t = test::OldMeetTables("2008/01/01");
    for (test::JetTable& table : t) {
      if (table.name == "マスタ_競技者詳細") {
        table.columns[5].compressed = true;  // [所属]
        table.rows[0][3] = std::string(yoshi) + "田太郎";
        table.rows[0][5] = std::string("AC") + yoshi;
        table.rows[2][3] = std::string(lone) + "一郎";
      } else if (table.name == "マスタ_エントリー") {
        table.rows[0][6] = std::string(yoshi) + "田太郎";
      }
    }
    return t;
  };
  const fs::path sqlite = meets_ / "meet.qrl";
  test::WriteSqliteTables(sqlite, tables("𠮷", "鈴木"));
  auto jet = [&](const char* name, const std::string& lone) {
    std::string bytes = test::JetFileBytes(tables("〓〓", "〒〒"));
    test::ReplaceUtf16(bytes, "〓〓", "\x42\xD8\xB7\xDF");
    test::ReplaceUtf16(bytes, "〒〒", lone);
    std::ofstream(meets_ / name, std::ios::binary) << bytes;
    return meets_ / name;
  };
  const std::string suzuki = "\x34\x92\x28\x67";  // 鈴木 as it was
  FakeRebuildWindow from_sqlite, from_jet;
  ASSERT_EQ(Run(from_sqlite, sqlite, meets_ / "a.qrl"), RebuildOutcome::kDone);
  ASSERT_EQ(Run(from_jet, jet("meet.mdb", suzuki), meets_ / "b.qrl"), RebuildOutcome::kDone);
  EXPECT_EQ(from_jet.lines, from_sqlite.lines);
  EXPECT_EQ(Dump(meets_ / "b.qrl"), Dump(meets_ / "a.qrl"));
  {
    Database db(meets_ / "b.qrl", Database::Mode::kReadOnly);
    EXPECT_EQ(db.QueryText("SELECT [競技者名] || '/' || [所属] FROM [マスタ_競技者詳細] WHERE"
                           " [ナンバー] = 101"),
              "𠮷田太郎/AC𠮷");
  }

  // A high surrogate without its partner in 鈴木's place.
  FakeRebuildWindow lone;
  ASSERT_EQ(Run(lone, jet("lone.mdb", std::string("\x42\xD8\x41\x00", 4)), meets_ / "c.qrl"),
            RebuildOutcome::kDone);
  std::vector<std::string> lines = from_sqlite.lines;
  lines.insert(
      std::find(lines.begin(), lines.end(), "移せなかった値 [マスタ_競技者詳細] ID=2 [競技者名]") +
          1,
      "移せなかった値 [マスタ_競技者詳細] ID=3 [競技者名]");
  EXPECT_EQ(lone.lines, lines);
  Database db(meets_ / "c.qrl", Database::Mode::kReadOnly);
  EXPECT_EQ(db.QueryText("SELECT IFNULL([競技者名], 'Null') FROM [マスタ_競技者詳細] WHERE"
                         " [ナンバー] = 201"),
            "Null");
  EXPECT_EQ(db.QueryText("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE instr([競技者名], '?')"),
            "0");
}

// A rebuilt competition, its parents already numbered 1, 2, ... and its children with the gaps
// of the rows left out, rebuilds into the same competition with nothing to report.
TEST_F(RebuildTest, ARebuiltCompetitionRebuildsIntoItself) {
  const fs::path source = meets_ / "meet.qrl";
  test::WriteSqliteTables(source, test::OldMeetTables("2008/01/01"));
  FakeRebuildWindow first, second;
  ASSERT_EQ(Run(first, source, meets_ / "a.qrl"), RebuildOutcome::kDone);
  ASSERT_EQ(Run(second, meets_ / "a.qrl", meets_ / "b.qrl"), RebuildOutcome::kDone);
  EXPECT_EQ(second.lines, std::vector<std::string>{});
  // The log, pruned after the first numbering, is the one table numbered afresh.
  auto without_log = [](std::string dump) {
    const size_t from = dump.find("== ログ_チェック日時\n");
    return from == std::string::npos ? dump : dump.erase(from, dump.find("== ", from + 3) - from);
  };
  EXPECT_EQ(without_log(Dump(meets_ / "b.qrl")), without_log(Dump(meets_ / "a.qrl")));
}

// Names that Shift-JIS cannot hold, which the program stores everywhere else, come through a
// rebuild of a sound competition as they were, in place and into a new file; a value no column
// takes is still listed in the window.
TEST_F(RebuildTest, NamesShiftJisCannotHoldComeThroughAsTheyWere) {
  const fs::path sound = meets_ / "sound.qrl";
  {
    const fs::path old = meets_ / "old.qrl";
    test::WriteSqliteTables(old, test::OldMeetTables("2008/01/01"));
    FakeRebuildWindow window;
    ASSERT_EQ(Run(window, old, sound), RebuildOutcome::kDone);
  }
  const struct {
    const char* table;
    const char* column;
    const char* value;
  } kNames[] = {
      {"マスタ_競技者詳細", "競技者名", "𠮷田 一郎"},
      {"マスタ_競技者詳細", "所属", "髙島屋𠀋AC"},
      {"マスタ_エントリー", "競技者名", "Renée 二"},
      {"マスタ_エントリー", "所属", "髙島屋𠀋AC"},
      {"マスタ_フィールド", "競技者名", "𠮷田 一郎"},
      // 30 bytes as the program counts them: each character CP932 lacks is two.
      {"マスタ_フィールド", "所属", "𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷"},
  };
  {
    Database db(sound);
    for (const auto& n : kNames) {
      const std::string t = std::string("[") + n.table + "]";
      db.Execute("UPDATE " + t + " SET [" + n.column +
                     "] = ? WHERE [ID] = (SELECT MIN([ID]) FROM " + t + ")",
                 std::string(n.value));
    }
  }
  // The log is the one table numbered afresh by every rebuild.
  auto without_log = [](std::string dump) {
    const size_t from = dump.find("== ログ_チェック日時\n");
    return from == std::string::npos ? dump : dump.erase(from, dump.find("== ", from + 3) - from);
  };
  const std::string before = without_log(Dump(sound));
  for (bool in_place : {false, true}) {
    SCOPED_TRACE(in_place ? "in place" : "into a new file");
    const fs::path source = meets_ / (in_place ? "a.qrl" : "b.qrl");
    fs::copy_file(sound, source, fs::copy_options::overwrite_existing);
    const fs::path target = in_place ? source : meets_ / "b-new.qrl";
    FakeRebuildWindow window;
    ASSERT_EQ(Run(window, source, target), RebuildOutcome::kDone);
    EXPECT_EQ(window.lines, std::vector<std::string>{});
    Database db(target, Database::Mode::kReadOnly);
    for (const auto& n : kNames) {
      const std::string t = std::string("[") + n.table + "]";
      EXPECT_EQ(db.QueryText("SELECT [" + std::string(n.column) + "] FROM " + t +
                             " ORDER BY [ID] LIMIT 1"),
                n.value)
          << n.table << " " << n.column;
    }
    std::string after = without_log(Dump(target));
    // An in-place rebuild names the file it kept.
    if (in_place) {
      const size_t kept = after.find("\n" + std::string(kKeptFileProperty) + "|a.000|\n");
      ASSERT_NE(kept, std::string::npos);
      after.erase(kept, after.find('\n', kept + 1) - kept);
    }
    EXPECT_EQ(after, before);
  }
  // One character more than 30 bytes, or a control character: no such column takes it.
  {
    Database db(sound);
    db.Execute(
        "UPDATE [マスタ_フィールド] SET [所属] = ? WHERE [ID] = (SELECT MIN([ID]) FROM "
        "[マスタ_フィールド])",
        std::string("𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷𠮷a"));
    db.Execute(
        "UPDATE [マスタ_エントリー] SET [競技者名] = ? WHERE [ID] = (SELECT MIN([ID]) FROM "
        "[マスタ_エントリー])",
        std::string("Renée\x01二"));
  }
  FakeRebuildWindow window;
  ASSERT_EQ(Run(window, sound, meets_ / "c.qrl"), RebuildOutcome::kDone);
  EXPECT_EQ(window.lines,
            (std::vector<std::string>{"移せなかった値 [マスタ_エントリー] ID=1 [競技者名]",
                                      "移せなかった値 [マスタ_フィールド] ID=1 [所属]"}));
}

// What the list shows of a damaged file's values is printable: a control character or bytes that
// are no UTF-8 become "?".
// A file still in WAL mode, its last rows only in the log, rebuilds as the same meet written in
// rollback mode; a binary value reads as Null either way.
TEST_F(RebuildTest, AFileInWalModeGivesWhatItsLogHolds) {
  const fs::path plain = meets_ / "plain.qrl";
  const fs::path wal = meets_ / "wal.qrl";
  test::WriteSqliteTables(plain, test::OldMeetTables());
  test::WriteSqliteTables(wal, test::OldMeetTables());
  const char* change =
      "UPDATE [マスタ_競技者M名称] SET [マスタ名称] = X'00FF' WHERE [マスタ名称] = '予備';"
      "DELETE FROM [マスタ_エントリー] WHERE [ID] = (SELECT MAX([ID]) FROM [マスタ_エントリー])";
  {
    Database db(plain);
    db.ExecScript(change);
  }
  Database open(wal);
  open.ExecScript("PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0");
  open.ExecScript(change);
  ASSERT_GT(fs::file_size(meets_ / "wal.qrl-wal"), 0u);

  FakeRebuildWindow from_plain, from_wal;
  ASSERT_EQ(Run(from_plain, plain, meets_ / "a.qrl"), RebuildOutcome::kDone);
  ASSERT_EQ(Run(from_wal, wal, meets_ / "b.qrl"), RebuildOutcome::kDone);
  EXPECT_EQ(from_wal.lines, from_plain.lines);
  EXPECT_EQ(Dump(meets_ / "b.qrl"), Dump(meets_ / "a.qrl"));
  Database db(meets_ / "b.qrl", Database::Mode::kReadOnly);
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者M名称] WHERE [マスタ名称] IS NULL"), 1);
}

TEST_F(RebuildTest, TheListShowsOnlyPrintableText) {
  const fs::path source = meets_ / "meet.qrl";
  test::WriteSqliteTables(source, test::OldMeetTables());
  {
    Database db(source);
    db.Execute(
        "INSERT INTO [マスタ_エントリー] ([ID], [種目ID], [ラウンド], [組], [レーン]) VALUES (900, "
        "CAST(? AS TEXT), 0, 1, 1)",
        std::string("A\x01\xff\xfe"
                    "B"));
  }
  FakeRebuildWindow window;
  ASSERT_EQ(Run(window, source, meets_ / "new.qrl"), RebuildOutcome::kDone);
  ASSERT_GE(window.lines.size(), 3u);
  EXPECT_EQ(window.lines[2],
            "参照先のないデータを除きました [マスタ_エントリー] [種目ID]=A???B 1件");
}

TEST_F(RebuildTest, TheLogOfASchemaWithoutMarksStaysWhole) {
  const fs::path source = meets_ / "meet.qrl";
  test::WriteSqliteTables(source, test::OldMeetTables("2007/01/02"));
  FakeRebuildWindow window;
  ASSERT_EQ(Run(window, source, meets_ / "new.qrl"), RebuildOutcome::kDone);
  Database db(meets_ / "new.qrl", Database::Mode::kReadOnly);
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [ログ_チェック日時]"), 4);
}

TEST_F(RebuildTest, InPlaceKeepsTheOldFileAndIsRefusedWhileAnotherUserHasIt) {
  for (bool other_user : {false, true}) {
    SCOPED_TRACE(other_user ? "another user" : "alone");
    const fs::path source = meets_ / (other_user ? "b.qrl" : "a.qrl");
    test::WriteSqliteTables(source, test::OldMeetTables("2008/01/01"));
    const std::string before = ReadAll(source);
    FileOpenMark someone;
    if (other_user) someone.AcquireShared(source, 0);
    FakeRebuildWindow window;
    opened_.clear();
    const RebuildOutcome outcome = Run(window, source, source);
    if (other_user) {
      EXPECT_EQ(outcome, RebuildOutcome::kAborted);
      ASSERT_EQ(prompter_.messages.size(), 1u);
      EXPECT_EQ(prompter_.messages[0].text, kMsgTargetInUse);
      EXPECT_EQ(window.panel.Msg(), kMsgRebuildStopped);
      EXPECT_TRUE(ReadAll(source) == before);
      EXPECT_FALSE(fs::exists(meets_ / "b.000"));
      EXPECT_TRUE(opened_.empty());
    } else {
      ASSERT_EQ(outcome, RebuildOutcome::kDone);
      EXPECT_TRUE(ReadAll(meets_ / "a.000") == before);
      Database db(source, Database::Mode::kReadOnly);
      EXPECT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");
      EXPECT_EQ(db.QueryText("SELECT [更新日] FROM [更新日]"), "2010/01/01");
      EXPECT_EQ(db.QueryText("SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?",
                             kKeptFileProperty),
                "a.000");
      EXPECT_EQ(opened_, std::vector<std::string>{source.string()});
      EXPECT_EQ(Listing(meets_), (std::set<std::string>{"a.qrl", "a.000"}));
    }
  }
}

TEST_F(RebuildTest, TargetsThatAreRefusedLeaveEverythingAsItWas) {
  const fs::path source = meets_ / "meet.qrl";
  test::WriteSqliteTables(source, test::OldMeetTables());
  const fs::path jet = meets_ / "old.mdb";
  test::WriteJetFile(jet, test::OldMeetTables());
  const fs::path newer = meets_ / "newer.qrl";
  test::WriteSqliteTables(newer, test::OldMeetTables("2011/04/01"));
  struct Case {
    const char* what;
    fs::path source;
    std::optional<std::string> answer;  // the dialog's
    RebuildOutcome outcome;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"cancelled", source, std::nullopt, RebuildOutcome::kClosed, ""},
      {"empty name", source, "", RebuildOutcome::kClosed, kMsgBadFileName},
      {"the Jet file itself", jet, jet.string(), RebuildOutcome::kClosed, kMsgTargetIsSource},
      {"the template", source, (program_ / "Shell.qrl").string(), RebuildOutcome::kClosed,
       kMsgTargetIsTemplate},
      {"a newer file, No", newer, std::nullopt, RebuildOutcome::kAborted, kMsgNewerVersion},
  };
  const std::set<std::string> listing = Listing(meets_);
  const std::string shell = ReadAll(program_ / "Shell.qrl");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::ScriptedPrompter prompter;
    FakeRebuildWindow window;
    Rebuild job(window, SetupOf(c.source));
    window.targets.push_back(c.answer);
    EXPECT_EQ(job.Timer1_Timer(), c.outcome);
    if (c.message.empty()) {
      EXPECT_TRUE(prompter.messages.empty());
    } else {
      ASSERT_EQ(prompter.messages.size(), 1u);
      EXPECT_EQ(prompter.messages[0].text, c.message);
    }
    EXPECT_EQ(Listing(meets_), listing);
    EXPECT_TRUE(TempFiles(WorkFolder).empty());
  }
  EXPECT_TRUE(ReadAll(program_ / "Shell.qrl") == shell);
  EXPECT_TRUE(opened_.empty());
}

TEST_F(RebuildTest, CutOrForeignSourcesAreToldAndLeaveNoTarget) {
  const std::vector<test::JetTable> tables = test::OldMeetTables();
  std::vector<test::JetTablePages> pages;
  const std::string jet = test::JetFileBytes(tables, &pages);
  std::string zeroed = jet;  // a data page of the entries lost
  std::fill(zeroed.begin() + 8 * 4096, zeroed.begin() + 9 * 4096, '\0');
  // A data page of the competitors whose row count runs past the page: libmdb would read rows
  // out of whatever bytes its row offsets then point at.
  std::string miscounted = jet;
  // A long-value page of the properties' values lost: their texts would read cut short or Null.
  std::vector<test::JetTablePages> memo_pages;
  std::string memo_lost = ReadAll(WithMemoValues(meets_ / "memo.mdb", &memo_pages));
  std::fill_n(memo_lost.begin() + memo_pages[1].long_values.back() * 4096, 4096, '\0');
  // The definition page of the competitors lost: no continuing past it into a meet without them.
  std::string undefined = jet;
  for (size_t i = 0; i < tables.size(); ++i) {
    if (tables[i].name == "マスタ_競技者詳細") {
      miscounted.replace(static_cast<size_t>(pages[i].data[0]) * 4096 + 12, 2, "\xFF\x7F");
      std::fill_n(undefined.begin() + pages[i].definition * 4096, 4096, '\0');
    }
  }
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(meets_ / name, std::ios::binary) << bytes;
    return meets_ / name;
  };
  // Rows whose own layout contradicts itself, which libmdb would read as Nulls: an event without
  // its division, a competitor without a name, a slot without its athlete's name, the meet
  // without its name.
  struct RowCase {
    const char* file;
    const char* table;
    int row;
    test::RowDamage damage;
  };
  const std::vector<RowCase> row_cases = {
      {"event_past_end.mdb", "マスタ_実施競技", 0, test::RowDamage::kFirstTextPastTheEnd},
      {"competitor_0xff.mdb", "マスタ_競技者詳細", 1, test::RowDamage::kColumnCount0xFF},
      {"slot_out_of_order.mdb", "マスタ_エントリー", 0, test::RowDamage::kTextsOutOfOrder},
      {"property_one_more.mdb", "マスタ_プロパティ", 0, test::RowDamage::kOneColumnMore},
  };
  struct Case {
    fs::path source;
    std::string message_head;
  };
  std::vector<Case> cases = {
      {write("cut.mdb", jet.substr(0, jet.size() - 1000)), kMsgSourceUnreadable},
      {write("zeroed.mdb", zeroed), kMsgSourceUnreadable},
      {write("miscounted.mdb", miscounted),
       std::string(kMsgSourceUnreadable) + "\rマスタ_競技者詳細 のページ"},
      {write("memo_lost.mdb", memo_lost),
       std::string(kMsgSourceUnreadable) +
           "\rマスタ_プロパティ の 値 の長いテキストが壊れています"},
      {write("undefined.mdb", undefined),
       std::string(kMsgSourceUnreadable) + "\rマスタ_競技者詳細 の定義を読めません"},
      {write("foreign.mdb",
             test::JetFileBytes({{"住所録", {{"氏名", test::JetType::kText, 20}}, {}}})),
       kMsgNoCompetitionData},
  };
  for (const RowCase& r : row_cases) {
    for (size_t i = 0; i < tables.size(); ++i) {
      if (tables[i].name != r.table) continue;
      std::string bytes = jet;
      test::DamageRow(bytes, pages[i].data[0], r.row, r.damage);
      cases.push_back({write(r.file, bytes), std::string(kMsgSourceUnreadable) + "\r" + r.table +
                                                 " のページ " + std::to_string(pages[i].data[0]) +
                                                 " の行 " + std::to_string(r.row + 1) +
                                                 " が壊れています（"});
    }
  }
  ASSERT_EQ(cases.size(), 10u);
  std::map<fs::path, std::string> sources;
  for (const Case& c : cases) sources[c.source] = ReadAll(c.source);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source.filename().string());
    test::ScriptedPrompter prompter;
    FakeRebuildWindow window;
    EXPECT_EQ(Run(window, c.source, meets_ / "out.qrl"), RebuildOutcome::kAborted);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text.rfind(c.message_head, 0), 0u) << prompter.messages[0].text;
    EXPECT_EQ(window.panel.Msg(), kMsgRebuildStopped);
    EXPECT_FALSE(fs::exists(meets_ / "out.qrl"));
    EXPECT_TRUE(TempFiles(WorkFolder).empty());
    // Nothing beside the target, and the source as it was.
    for (const std::string& name : Listing(meets_)) {
      EXPECT_TRUE(name.ends_with(".mdb")) << name;
    }
    EXPECT_TRUE(ReadAll(c.source) == sources[c.source]);
  }
}

TEST_F(RebuildTest, AStepLeftThroughTheErrorBoxAbortsAndLeavesTheTargetAlone) {
  const fs::path source = meets_ / "meet.qrl";
  test::WriteSqliteTables(source, test::OldMeetTables());
  const fs::path target = meets_ / "target.qrl";
  std::ofstream(target) << "what was there";

  // The file system refuses to put the result in place.
  struct FailingSteps : ReplaceSteps {
    int Exchange(const fs::path&, const fs::path&) override {
      errno = EIO;
      return -1;
    }
  } steps;
  prompter_.error_box_answers = {Mod0070::kLeave};
  FakeRebuildWindow window;
  RebuildSetup setup = SetupOf(source);
  setup.steps = &steps;
  Rebuild job(window, setup);
  job.pstrFileName = target.string();
  EXPECT_EQ(job.Timer1_Timer(), RebuildOutcome::kAborted);
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_EQ(window.panel.Msg(), kMsgRebuildStopped);
  EXPECT_EQ(ReadAll(target), "what was there");
  EXPECT_EQ(Listing(meets_), (std::set<std::string>{"meet.qrl", "target.qrl"}));
  EXPECT_TRUE(TempFiles(WorkFolder).empty());
  EXPECT_TRUE(opened_.empty());

  // Handed a file while another competition is open, an abort after the competition was
  // closed opens that competition again, not the file handed over.
  {
    const fs::path open = meets_ / "open.qrl";
    schema::CreateTemplateFile(open);
    CompetitionDb = Database(open);
    CompetitionDbPath = source;
    test::ScriptedPrompter prompter;
    prompter.error_box_answers = {Mod0070::kLeave};
    FakeRebuildWindow window;
    RebuildSetup handed = SetupOf(source);
    handed.steps = &steps;
    handed.close_competition = [] { CompetitionDb.Close(); };
    Rebuild job(window, handed);
    job.pstrFileName = target.string();
    opened_.clear();
    EXPECT_EQ(job.Timer1_Timer(), RebuildOutcome::kAborted);
    EXPECT_EQ(opened_, std::vector<std::string>{open.string()});
    CompetitionDb.Close();
    CompetitionDbPath.clear();
  }

  // Without the template the merge cannot run: its message, then the stop.
  fs::remove(program_ / "Shell.qrl");
  test::ScriptedPrompter prompter;
  FakeRebuildWindow second;
  EXPECT_EQ(Run(second, source, target), RebuildOutcome::kAborted);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text.rfind("次のファイルが存在しないため処理できません。", 0), 0u);
  EXPECT_EQ(ReadAll(target), "what was there");
  EXPECT_TRUE(TempFiles(WorkFolder).empty());
}

// A competition cut short: the repair takes what can still be read, the rows of the tables that
// are there, and the tables whose entries in the list of tables were read before the cut, and
// lists what it could not read; a cut that leaves no table is refused, saying in words what is
// wrong. The engine's English and its SQL are never shown.
TEST_F(RebuildTest, ACompetitionCutShortIsRebuiltAsFarAsItCanBeRead) {
  const fs::path whole = meets_ / "whole.qrl";
  schema::CreateTemplateFile(whole);
  {
    Database db(whole);
    test::LargeMeetShape shape;
    shape.events = 12;
    test::BuildLargeMeet(db, shape);
  }
  const std::string bytes = ReadAll(whole);
  auto cut = [&](const std::string& name, int percent) {
    std::ofstream(meets_ / name, std::ios::binary)
        << bytes.substr(0, bytes.size() * percent / 100 / 4096 * 4096);
    return meets_ / name;
  };
  auto english = [](const std::string& text) {
    return text.find("malformed") != std::string::npos ||
           text.find("SELECT") != std::string::npos || text.find("disk") != std::string::npos;
  };
  struct Case {
    int percent;
    bool rebuilt;
    bool lost_list;  // the list of tables was cut too
  } cases[] = {{80, true, false}, {40, true, true}, {20, true, true}, {5, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.percent) + "%");
    const fs::path source = cut("cut" + std::to_string(c.percent) + ".qrl", c.percent);
    const fs::path target = meets_ / ("out" + std::to_string(c.percent) + ".qrl");
    test::ScriptedPrompter prompter;
    FakeRebuildWindow window;
    RebuildSetup setup = SetupOf(source);
    setup.repair = true;
    Rebuild job(window, setup);
    job.pstrFileName = target.string();
    const RebuildOutcome outcome = job.Timer1_Timer();
    if (!c.rebuilt) {
      EXPECT_EQ(outcome, RebuildOutcome::kAborted);
      ASSERT_EQ(prompter.messages.size(), 1u);
      const std::string& text = prompter.messages[0].text;
      EXPECT_EQ(text.rfind(kMsgSourceUnreadable, 0), 0u) << text;
      EXPECT_NE(text.find("ファイルが途中で切れています（" + std::to_string(bytes.size()) +
                          " バイトのうち "),
                std::string::npos)
          << text;
      EXPECT_FALSE(english(text)) << text;
      EXPECT_FALSE(fs::exists(target));
      continue;
    }
    ASSERT_EQ(outcome, RebuildOutcome::kDone);
    EXPECT_TRUE(prompter.messages.empty());
    const auto said = [&](const std::string& table) {
      return std::count(window.lines.begin(), window.lines.end(),
                        "読み込めなかったデータがあります [" + table + "]");
    };
    EXPECT_EQ(said("マスタ_トラック記録"), 1);  // its last pages are cut off
    EXPECT_EQ(said("マスタ_プロパティ") == 1, c.lost_list);
    Database db(target, Database::Mode::kReadOnly);
    EXPECT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");
    EXPECT_GT(db.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]"), 0);
  }
  // Without the repair the same cut is refused, in words.
  test::ScriptedPrompter prompter;
  FakeRebuildWindow window;
  EXPECT_EQ(Run(window, meets_ / "cut80.qrl", meets_ / "plain.qrl"), RebuildOutcome::kAborted);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text.rfind(kMsgSourceUnreadable, 0), 0u);
  EXPECT_NE(prompter.messages[0].text.find("ファイルが途中で切れています"), std::string::npos)
      << prompter.messages[0].text;
  EXPECT_FALSE(english(prompter.messages[0].text)) << prompter.messages[0].text;
}

// The source a writer killed mid-transaction left: the rebuild copies the meet as its last
// committed write left it, read from the rollback in memory, and writes neither the source nor its
// journal, also where neither could be written; a file of something else keeps its journal
// untouched.
TEST_F(RebuildTest, ASourceLeftMidWriteIsRebuiltAsItsLastCommittedWrite) {
  const fs::path source = meets_ / "meet.qrl";
  schema::CreateTemplateFile(source);
  Database(source).Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)",
                           "競技会名", "県選手権");
  ASSERT_TRUE(test::LeaveHotJournal(
      source,
      "UPDATE [マスタ_プロパティ] SET [値] = '書きかけ' WHERE [プロパティ名] = '競技会名'"));
  auto rebuilt_from_the_rollback = [&](const fs::path& target) {
    const std::string bytes = ReadAll(source);
    const std::string journal = ReadAll(meets_ / "meet.qrl-journal");
    test::ScriptedPrompter prompter;
    FakeRebuildWindow window;
    EXPECT_EQ(Run(window, source, target), RebuildOutcome::kDone);
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(ReadAll(source) == bytes) << "the rebuild wrote its source";
    EXPECT_TRUE(ReadAll(meets_ / "meet.qrl-journal") == journal) << "the rebuild wrote the journal";
    Database out(target, Database::Mode::kReadOnly);
    EXPECT_EQ(
        out.QueryText("SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", "競技会名"),
        "県選手権");
    EXPECT_FALSE(out.TableExists("溢れ"));
    EXPECT_EQ(out.QueryText("PRAGMA integrity_check"), "ok");
  };
  rebuilt_from_the_rollback(meets_ / "out.qrl");

  const fs::path other = meets_ / "address.db";
  {
    Database db(other, Database::Mode::kCreate);
    db.ExecScript("CREATE TABLE [住所録] ([氏名] TEXT); INSERT INTO [住所録] VALUES ('甲')");
  }
  ASSERT_TRUE(test::LeaveHotJournal(other));
  const std::string bytes = ReadAll(other);
  const std::string journal = ReadAll(meets_ / "address.db-journal");
  {
    test::ScriptedPrompter prompter;
    FakeRebuildWindow window;
    EXPECT_EQ(Run(window, other, meets_ / "out2.qrl"), RebuildOutcome::kAborted);
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, kMsgNoCompetitionData);
    EXPECT_TRUE(ReadAll(other) == bytes);
    EXPECT_TRUE(ReadAll(meets_ / "address.db-journal") == journal);
  }

  ASSERT_EQ(::chmod(source.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(WorkFolder.c_str(), 0777), 0);
  {
    const test::AsNobody as_nobody;
    rebuilt_from_the_rollback(WorkFolder / "out3.qrl");
  }
  ::chmod(source.c_str(), 0666);
}

// A meet of an older schema date left mid-write, rebuilt in place: the rebuild reads the rollback
// from a copy, and its look at the target, which is the source, meets the meet's own journal and
// lets SQLite roll it back before the old file takes its second name: the rebuilt meet and the
// kept one both hold the last committed write, and no journal is left beside either.
TEST_F(RebuildTest, AnOldMeetLeftMidWriteIsRebuiltInPlace) {
  const fs::path source = meets_ / "meet.qrl";
  schema::CreateTemplateFile(source);
  {
    Database db(source);
    db.Execute("UPDATE [更新日] SET [更新日] = '2005/01/01'");
    db.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", "競技会名",
               "県選手権");
  }
  ASSERT_TRUE(test::LeaveHotJournal(
      source,
      "UPDATE [マスタ_プロパティ] SET [値] = '書きかけ' WHERE [プロパティ名] = '競技会名'"));
  test::ScriptedPrompter prompter;
  FakeRebuildWindow window;
  EXPECT_EQ(Run(window, source, source), RebuildOutcome::kDone);
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_FALSE(fs::exists(meets_ / "meet.qrl-journal"));
  for (const fs::path& file : {source, meets_ / "meet.000"}) {
    SCOPED_TRACE(file.filename().string());
    Database db(file, Database::Mode::kReadOnly);
    EXPECT_EQ(
        db.QueryText("SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", "競技会名"),
        "県選手権");
    EXPECT_EQ(db.QueryText("PRAGMA integrity_check"), "ok");
  }
}

// A file holding a trigger of its own (one that would empty the events at the first insert of a
// status code, another at the first insert of an event) and a view in a table's place is rebuilt
// into a clean copy: every row as it was, none of them carried, none of them run.
TEST_F(RebuildTest, AFileWithTriggersOfItsOwnIsRebuiltWithoutThem) {
  const fs::path source = meets_ / "meet.qrl";
  test::WriteSqliteTables(source, test::OldMeetTables());
  {
    Database db(source);
    db.ExecScript(
        "CREATE TABLE [マスタ_失格棄権] ([失格棄権コード] TEXT, [失棄表示順] INTEGER);"
        "CREATE TRIGGER [TR_消去] AFTER INSERT ON [マスタ_失格棄権] BEGIN DELETE FROM "
        "[マスタ_実施競技]; END;"
        "CREATE TRIGGER [TR_消去2] AFTER INSERT ON [マスタ_実施競技] BEGIN DELETE FROM "
        "[マスタ_エントリー]; END;"
        "CREATE VIEW [マスタ_グラウンドコンディション] AS SELECT 1 AS [ID];");
  }
  const std::string before = ReadAll(source);
  int64_t events = 0, entries = 0;
  {
    Database db(source, Database::Mode::kReadOnly);
    events = *db.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]");
    entries = *db.QueryInt("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [競技者名] IS NOT NULL");
  }
  ASSERT_GT(events, 0);
  ASSERT_GT(entries, 0);
  for (const bool in_place : {false, true}) {
    SCOPED_TRACE(in_place ? "in place" : "into a new file");
    const fs::path target = in_place ? source : meets_ / "clean.qrl";
    FakeRebuildWindow window;
    EXPECT_EQ(Run(window, source, target), RebuildOutcome::kDone);
    EXPECT_TRUE(prompter_.messages.empty());
    Database db(target, Database::Mode::kReadOnly);
    EXPECT_EQ(schema::ForeignSchemaObjects(db), std::vector<std::string>{});
    EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'"), 0);
    EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]"), events);
    EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [競技者名] IS NOT NULL"),
              entries);
    // The file as it was stays whole: beside the rebuilt one, or kept under its second name.
    EXPECT_TRUE(ReadAll(in_place ? meets_ / "meet.000" : source) == before);
  }
}

// What the operator set aside for athletes lives in the file, so a rebuild carries it with the
// rows it names renumbered: an athlete a typed bib took off his heat holding 失格 and a remark
// is typed back and finds them; a 失格 whose hidden place was its runner's alone, deleted, gives
// him that place back ahead of the runner of his time. An event deleted before them makes the
// rebuild renumber every event and result row; what is kept for rows that are gone is left out
// and listed. A file made before these tables rebuilds into one that keeps nothing aside.
class KeptAsideRebuildTest : public test::ViewsTest {
 protected:
  static constexpr int kGone = 14;  // the event deleted before the meet's own
  static constexpr int kHeats = 2;

  void SetUp() override {
    ViewsTest::SetUp();
    AddEvent(1, 8, 0, kGone);
    AddEvent(kHeats, 8, 0);
    schema::DeleteEvent(db_, kGone);
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [マスタ外] = 1, [ナンバー] = [組] * 100 + [レーン],"
        " [競技者名] = '選手' || ([組] * 100 + [レーン]), [集計部門] = '一般'"
        " WHERE [種目ID] = ?",
        kEvent);
    fs::create_directories(program_);
    schema::CreateTemplateFile(program_ / "Shell.qrl");
  }

  void ShowTrack(int64_t event) {
    node_ = "C4" + Id6(static_cast<int>(event));
    host_.redraw = [this] { views_->track().Redraw_TrackRec(node_, true); };
    editor_->view.CurrentNodeKey = node_;
    window_.selected.clear();
    views_->track().Redraw_TrackRec(node_, false);
  }
  // The row of heat h's i-th line.
  int Row(int heat, int line) { return G().FixedRows() + (heat - 1) * 8 + line - 1; }
  // A heat as the photo-finish sheet gives it, pasted: lane N crossing Nth in the Nth time.
  void Paste(int heat, const std::vector<const char*>& times) {
    std::string block;
    for (size_t i = 0; i < times.size(); ++i) {
      const std::string lane = std::to_string(i + 1);
      block += lane + "\t" + std::to_string(heat * 100 + static_cast<int>(i) + 1) + "\t" + lane +
               "\t" + times[i] + "\r";
    }
    host_.clipboard = block;
    G().Select(Row(heat, 1), views::result_col::kChaku, Row(heat, 1), views::result_col::kChaku);
    editor_->mnuEditPaste_Click();
  }
  // Each athlete of a heat by lane: his stored place and status, or "x" on no row.
  std::string Heat(int64_t event, int heat,
                   const char* what = "IFNULL([着順], '-') || IFNULL([失格棄権], '')") {
    std::map<int64_t, std::string> by_lane;
    Statement st = other_.Prepare(std::string("SELECT [レーン], ") + what +
                                  " FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [組] = ?"
                                  " AND [レーン] IS NOT NULL");
    st.BindAll(event, heat);
    while (st.Step()) by_lane[st.Int64(0)] = st.Text(1);
    std::string out;
    for (int64_t lane = 1; lane <= 8; ++lane) {
      out += (lane > 1 ? " " : "") + (by_lane.count(lane) ? by_lane[lane] : std::string("x"));
    }
    return out;
  }
  // What the file keeps aside, told by athlete: the one set aside (his heat, status, hidden place,
  // remark, and the bib and lane of the entry that names him) and the row whose place was its
  // runner's alone (its heat, lane, bib, status, place).
  static std::vector<std::string> KeptAside(Database& db) {
    std::vector<std::string> out;
    Statement aside = db.Prepare(
        "SELECT [種目ID], [ラウンド], [組], [選手], [組] || ' ' || IFNULL([失格棄権], '-') ||"
        " ' ' || IFNULL([着順], '-') || ' ' || IFNULL([備考], '-') FROM [保留_組外選手]"
        " ORDER BY [ID]");
    while (aside.Step()) {
      // The entry of his heat that names him, and its bib.
      std::string who = "nobody";
      Statement entries = db.Prepare(
          "SELECT [ID], [ナンバー] || ' lane ' || [レーン] FROM [マスタ_エントリー]"
          " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?");
      entries.BindAll(aside.Int64(0), aside.Int64(1), aside.Int64(2));
      while (entries.Step()) {
        if (views::EntryAthlete(db, entries.Int64(0)) == aside.Text(3)) who = entries.Text(1);
      }
      out.push_back("aside " + aside.Text(4) + " #" + who);
    }
    Statement alone = db.Prepare(
        "SELECT r.[組] || ' lane ' || r.[レーン] || ' #' || IFNULL(e.[ナンバー], '?') || ' ' ||"
        " IFNULL(r.[失格棄権], '-') || ' ' || k.[着順] || IIF(k.[種目ID] = r.[種目ID] AND"
        " k.[組] = r.[組] AND k.[レーン] = r.[レーン], '', ' (another row)')"
        " FROM [保留_単独着順] AS k JOIN [マスタ_トラック記録] AS r ON r.[ID] = k.[記録ID]"
        " LEFT JOIN [マスタ_エントリー] AS e ON e.[種目ID] = r.[種目ID] AND"
        " e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組] AND e.[レーン] = r.[レーン]"
        " ORDER BY k.[ID]");
    while (alone.Step()) out.push_back("alone " + alone.Text(0));
    out.push_back(std::to_string(*db.QueryInt("SELECT COUNT(*) FROM [保留_単独着順]")) +
                  " kept alone");
    return out;
  }
  RebuildOutcome Rebuilt(FakeRebuildWindow& window, const fs::path& source,
                         const fs::path& target) {
    RebuildSetup setup;
    setup.source = source;
    setup.program_folder = program_;
    Rebuild job(window, setup);
    job.pstrFileName = target.string();
    return job.Timer1_Timer();
  }
  // The rebuilt meet opened as the program opens it, the view drawn.
  void Open(const fs::path& file) {
    views_.reset();
    editor_.reset();
    db_ = Database(file);
    other_ = Database(file);
    editor_ = std::make_unique<editing::GridEditor>(db_, lock_, host_);
    views_ = std::make_unique<views::MainViews>(db_, *editor_, lock_, window_);
    dispatch_ = {};
    views_->Register(dispatch_, editor_->savers());
  }

  fs::path program_ = dir_.path() / "prog";
};

TEST_F(KeptAsideRebuildTest, WhatWasSetAsideComesThroughTheRebuild) {
  namespace rc = views::result_col;
  ShowTrack(kEvent);
  ASSERT_EQ(G().TextMatrix(Row(2, 1), rc::kKumi), "2組");
  // Heat 1: lanes 6 and 7 in one time, the photo telling them apart; 6 disqualified.
  Paste(1, {"10.11", "10.22", "10.33", "10.44", "10.55", "10.66", "10.66", "10.88"});
  ASSERT_TRUE(Type(Row(1, 6), rc::kStatus, "失格"));
  ASSERT_EQ(Heat(kEvent, 1), "1 2 3 4 5 6失格 6 7");
  // Heat 2: 203 disqualified with a remark, then taken off his row by 208's bib typed on it.
  Paste(2, {"10.11", "10.22", "10.33", "10.44", "10.55", "10.66", "10.77", "10.88"});
  ASSERT_TRUE(Type(Row(2, 3), rc::kStatus, "失格"));
  ASSERT_TRUE(Type(Row(2, 3), 9, "TR17.3"));
  ASSERT_TRUE(Type(Row(2, 3), rc::kNumber, "208"));
  ASSERT_EQ(Heat(kEvent, 2).substr(0, 6), "1 2 x ");
  const std::vector<std::string> kept = {"aside 2 失格 3 TR17.3 #203 lane 3",
                                         "alone 1 lane 6 #106 失格 6", "1 kept alone"};
  ASSERT_EQ(KeptAside(db_), kept);
  // What is kept for an event that is gone, and for a result row of it the rebuild leaves out.
  db_.Execute(
      "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順]) VALUES (?, 0, "
      "1,"
      " 1)",
      kGone);
  const int64_t gone_row = db_.LastInsertId();
  db_.Execute(
      "INSERT INTO [保留_組外選手] ([種目ID], [ラウンド], [組], [選手], [失格棄権], [着順])"
      " VALUES (?, 0, 1, '#101', '失格', 1)",
      kGone);
  db_.Execute(
      "INSERT INTO [保留_単独着順] ([種目ID], [ラウンド], [組], [記録ID], [レーン], [着順])"
      " VALUES (?, 0, 1, ?, 2, 2)",
      kEvent, gone_row);
  const int64_t alone_row = *db_.QueryInt("SELECT MIN([記録ID]) FROM [保留_単独着順]");

  const fs::path source = path_;
  const fs::path target = dir_.path() / "再構築-meet.qrl";
  FakeRebuildWindow window;
  ASSERT_EQ(Rebuilt(window, source, target), RebuildOutcome::kDone);
  EXPECT_EQ(window.lines,
            (std::vector<std::string>{
                "参照先のないデータを除きました [マスタ_トラック記録] [種目ID]=14 1件",
                "参照先のないデータを除きました [保留_組外選手] [種目ID]=14 1件",
                "参照先のないデータを除きました [保留_単独着順] [記録ID]=" +
                    std::to_string(gone_row) + " 1件"}));
  Open(target);
  const int64_t event = *db_.QueryInt("SELECT [ID] FROM [マスタ_実施競技]");
  ASSERT_NE(event, kEvent);
  EXPECT_EQ(KeptAside(db_), kept);
  // Its result rows renumbered: what is kept names a row by another ID than before.
  EXPECT_NE(db_.QueryInt("SELECT [記録ID] FROM [保留_単独着順]").value_or(alone_row), alone_row);
  EXPECT_EQ(*db_.QueryInt("SELECT COUNT(*) FROM [保留_組外選手] WHERE [種目ID] IS NOT ?", event),
            0);

  // Typed back onto the row 208 holds twice, 203 takes his 失格, hidden place and remark.
  ShowTrack(event);
  ASSERT_TRUE(Type(Row(2, 8), rc::kNumber, "203"));
  EXPECT_EQ(Heat(event, 2), "1 2 8失格 4 5 6 7 3");
  EXPECT_EQ(Heat(event, 2, "IFNULL([備考], '-')"), "- - TR17.3 - - - - -");
  // The 失格 deleted, lane 6 is 6th again, ahead of lane 7 in his time.
  G().Select(Row(1, 6), rc::kStatus, Row(1, 6), rc::kStatus);
  editor_->CellClear(0);
  EXPECT_EQ(Heat(event, 1), "1 2 3 4 5 6 7 8");
  EXPECT_TRUE(prompter_.messages.empty()) << prompter_.messages.front().text;
  EXPECT_TRUE(prompter_.error_boxes.empty());

  // The same meet in a file made before those tables: nothing kept aside, nothing reported of it.
  const fs::path before = dir_.path() / "before.qrl";
  fs::copy_file(source, before);
  {
    Database db(before);
    db.ExecScript("DROP TABLE [保留_組外選手]; DROP TABLE [保留_単独着順]");
  }
  FakeRebuildWindow from_before;
  ASSERT_EQ(Rebuilt(from_before, before, dir_.path() / "再構築-before.qrl"), RebuildOutcome::kDone);
  EXPECT_EQ(from_before.lines, std::vector<std::string>{window.lines.front()});
  Database db(dir_.path() / "再構築-before.qrl", Database::Mode::kReadOnly);
  EXPECT_EQ(KeptAside(db), std::vector<std::string>{"0 kept alone"});
  EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [保留_組外選手]"), 0);

  // A template made before them gives a file without them, which the program takes for one made
  // before them.
  Database(program_ / "Shell.qrl")
      .ExecScript("DROP TABLE [保留_組外選手]; DROP TABLE [保留_単独着順]");
  FakeRebuildWindow into_before;
  ASSERT_EQ(Rebuilt(into_before, source, dir_.path() / "old-template.qrl"), RebuildOutcome::kDone);
  Database old(dir_.path() / "old-template.qrl", Database::Mode::kReadOnly);
  EXPECT_FALSE(schema::Keeps(old, schema::LaterPart::kHeldAside));
  EXPECT_FALSE(schema::Keeps(old, schema::LaterPart::kAloneHiddenPlace));
  EXPECT_EQ(old.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [失格棄権] = '失格'"),
            1);
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// Two rows of nobody of heat 1 in a place a runner of another time holds: one a disqualified
// runner's bib was typed off (his status had given the place up), one a runner without a status
// left beside the slower runner the paste placed with him. The rebuild carries which is which, so
// that the runner typed back onto the second stands beside the one there again; a file made
// before it kept that has both worked out as it took them, and he takes the place ahead of him.
TEST_F(KeptAsideRebuildTest, TheRowsAStatusLeftComeThroughTheRebuildOrAreWorkedOut) {
  namespace rc = views::result_col;
  ShowTrack(kEvent);
  // Lane 2 placed 1st beside the slower lane 1.
  const char* kRows[][2] = {{"1", "10.22"}, {"1", "10.11"}, {"3", "10.33"}, {"4", "10.44"},
                            {"5", "10.55"}, {"6", "10.66"}, {"7", "10.77"}, {"8", "10.88"}};
  std::string block;
  for (int i = 0; i < 8; ++i) {
    block += std::string(kRows[i][0]) + "\t" + std::to_string(101 + i) + "\t" +
             std::to_string(i + 1) + "\t" + kRows[i][1] + "\r";
  }
  host_.clipboard = block;
  G().Select(Row(1, 1), rc::kChaku, Row(1, 1), rc::kChaku);
  editor_->mnuEditPaste_Click();
  ASSERT_EQ(Heat(kEvent, 1), "1 1 3 4 5 6 7 8");
  ASSERT_TRUE(Type(Row(1, 4), rc::kStatus, "失格"));
  ASSERT_TRUE(Type(Row(1, 4), rc::kNumber, ""));
  ASSERT_TRUE(Type(Row(1, 2), rc::kNumber, ""));
  ASSERT_EQ(Heat(kEvent, 1), "1 x 3 x 4 5 6 7");
  const auto given_up = [](Database& db) {
    return db
        .QueryText(
            "SELECT GROUP_CONCAT(p, ' ') FROM (SELECT r.[画面表示順] AS p FROM [保留_返上着順] AS k"
            " JOIN [マスタ_トラック記録] AS r ON r.[ID] = k.[記録ID] ORDER BY r.[画面表示順])")
        .value_or("");
  };
  ASSERT_EQ(given_up(db_), "4");

  const fs::path source = path_;
  FakeRebuildWindow window;
  ASSERT_EQ(Rebuilt(window, source, dir_.path() / "再構築-meet.qrl"), RebuildOutcome::kDone);
  // The same meet in a file made before the table.
  const fs::path before = dir_.path() / "before.qrl";
  fs::copy_file(source, before);
  Database(before).ExecScript("DROP TABLE [保留_返上着順]");
  FakeRebuildWindow from_before;
  ASSERT_EQ(Rebuilt(from_before, before, dir_.path() / "再構築-before.qrl"), RebuildOutcome::kDone);
  EXPECT_EQ(from_before.lines, window.lines);

  const struct {
    const char* file;
    const char* given_up;  // the rows of heat 1 kept as ones a status left
    const char* back;      // heat 1 once 102 is typed back onto his row
  } cases[] = {{"再構築-meet.qrl", "4", "1 1 3 x 4 5 6 7"},
               {"再構築-before.qrl", "2 4", "2 1 3 x 4 5 6 7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Open(dir_.path() / c.file);
    const int64_t event = *db_.QueryInt("SELECT [ID] FROM [マスタ_実施競技]");
    EXPECT_EQ(given_up(db_), c.given_up);
    ShowTrack(event);
    ASSERT_TRUE(Type(Row(1, 2), rc::kNumber, "102"));
    EXPECT_EQ(Heat(event, 1), c.back);
  }
  EXPECT_TRUE(prompter_.messages.empty()) << prompter_.messages.front().text;
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

}  // namespace
}  // namespace ryvale::maintenance
