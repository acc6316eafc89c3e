#include "app/competition_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "app/recent_files.h"
#include "core/error_handling.h"
#include "core/file_open_mark.h"
#include "core/globals.h"
#include "core/hot_journal.h"
#include "core/ini_file.h"
#include "core/properties.h"
#include "core/schema_objects.h"
#include "fake_main_window.h"
#include "maintenance/file_hand_offs.h"
#include "maintenance/old_system.h"
#include "maintenance/rebuild.h"
#include "program_open.h"
#include "support/hot_journal.h"
#include "support/large_meet.h"
#include "support/old_meet.h"
#include "support/old_system_meet.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::app {
namespace {

namespace fs = std::filesystem;
using test::FakeMainWindow;
using test::MakeCompetition;
using test::ScriptedPrompter;

class CompetitionFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    WorkFolder = dir_.path();
    SettingsFile.SetFileName(dir_.path() / "QUARLE.ini");
    RecentFiles = {};
    DefaultFolder.clear();
    folders_ = {(dir_.path() / "prog").string(), "/nonexistent/desktop", "/nonexistent/docs"};
  }
  void TearDown() override {
    DBDisConnect();
    CompetitionDbPath.clear();
  }
  fs::path Path(const std::string& name) const { return dir_.path() / name; }
  int64_t AbsentRows(const fs::path& file) {
    Database db(file);
    return db.QueryInt("SELECT COUNT(*) FROM [マスタ_失格棄権] WHERE [失格棄権コード] = '欠場'")
        .value_or(-1);
  }

  test::TempDir dir_;
  MruFolders folders_;
  FakeMainWindow window_;
};

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the operator was told, in order.
std::vector<std::string> Texts(const ScriptedPrompter& prompter) {
  std::vector<std::string> out;
  for (const auto& m : prompter.messages) out.push_back(m.text);
  return out;
}

// ---- schema date -------------------------------------------------------------------------------

TEST_F(CompetitionFileTest, SchemaDateDecidesBetweenOpeningWarningAndRebuildQuestion) {
  const std::string kLimits = "このままでも処理できますが、以下の制約を受けます。";
  const std::string kFinal = "すべての機能を使用するには「データベース再構築」を実行してください。";
  const std::string kQuestion =
      "このファイルは2005年度以前のバージョンで作成されています。\r"
      "このデータを処理するには「データベース再構築」を実行しなければなりません。\r"
      "「データベース再構築」を実行しますか？";
  struct Case {
    const char* date;  // nullptr: no [更新日] table at all
    std::string message;
    bool opened;
  };
  const Case cases[] = {
      {"2010/01/01", "", true},
      {"2012/04/01", "", true},
      {"2009/01/01",
       "このファイルは2009年度版のバージョンで作成されています。\r" + kLimits +
           "\r\r・競技者名、所属の入力桁数制限が全角10文字(半角20文字)です\r"
           "・ロードレースは非対応です\r" +
           kFinal,
       true},
      {"2008/01/01",
       "このファイルは2008年度版のバージョンで作成されています。\r" + kLimits +
           "\r\r・都道府県欄の入力桁数制限が全角3文字(半角6文字)です\r"
           "・競技者名、所属の入力桁数制限が全角10文字(半角20文字)です\r"
           "・ロードレースは非対応です\r" +
           kFinal,
       true},
      {"2007/01/02",
       "このファイルは2007年度版のバージョンで作成されています。\r" + kLimits +
           "\r\r・フィールド競技の「記録済」チェック機能は使用できません\r"
           "・リレー走者のフリガナを出力することができません\r"
           "・グラウンドコンディションの入力はできません\r"
           "\r・都道府県欄の入力桁数制限が全角3文字(半角6文字)です\r"
           "・競技者名、所属の入力桁数制限が全角10文字(半角20文字)です\r"
           "・ロードレースは非対応です\r"
           "・陸連申請データ出力ができません\r" +
           kFinal,
       true},
      {"2006/01/26",
       "このファイルは2006年度版のバージョンで作成されています。\r" + kLimits +
           "\r\r・フィールド競技の「記録済」チェック機能は使用できません\r"
           "・リレー走者のフリガナを出力することができません\r"
           "・種目設定で開始時刻、招集時刻を入力することができません\r"
           "・写真判定機からのデータ取り込みができません\r"
           "・グラウンドコンディションの入力はできません\r"
           "・都道府県欄の入力桁数制限が全角3文字(半角6文字)です\r"
           "・競技者名、所属の入力桁数制限が全角10文字(半角20文字)です\r"
           "・ロードレースは非対応です\r"
           "・陸連申請データ出力ができません\r"
           "・その他、特別処理の一部が使用できません\r\r" +
           kFinal,
       true},
      {"2005/04/01", kQuestion, false},
      {"2009/12/31", kQuestion, false},
      {"", kQuestion, false},
      {nullptr, kQuestion, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date ? c.date : "(no table)");
    const fs::path file = Path("meet" + std::to_string(++n) + ".qrl");
    MakeCompetition(file, "県選手権", c.date ? c.date : "");
    if (!c.date) Database(file).ExecScript("DROP TABLE [更新日]");
    FakeMainWindow window;
    ScriptedPrompter prompter;  // the rebuild question is answered No
    const std::string schema_before = SchemaVersion;
    EXPECT_EQ(FileOpen(window, file.string(), folders_), c.opened);
    // A refused file is never the open competition's schema.
    EXPECT_EQ(SchemaVersion, c.opened ? c.date : schema_before);
    if (c.message.empty()) {
      EXPECT_TRUE(prompter.messages.empty());
    } else if (c.opened) {
      ASSERT_EQ(prompter.messages.size(), 1u);
      EXPECT_EQ(prompter.messages[0].text, c.message);
      EXPECT_EQ(prompter.messages[0].icon, MsgIcon::kExclamation);
      EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::kOk);
    } else {
      ASSERT_EQ(prompter.messages.size(), 2u);
      EXPECT_EQ(prompter.messages[0].text, c.message);
      EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::kYesNo);
      EXPECT_EQ(prompter.messages[1].text, "処理を中止しました");
      EXPECT_EQ(prompter.messages[1].icon, MsgIcon::kCritical);
    }
    EXPECT_EQ(window.commands_enabled, c.opened);
    EXPECT_EQ(window.caption, c.opened ? "県選手権 - Ryvale" : "Ryvale");
    EXPECT_EQ(CompetitionDb.IsOpen(), c.opened);
    DBDisConnect();
  }
}

TEST_F(CompetitionFileTest, RebuildQuestionAnsweredYesHandsTheFileToTheRebuild) {
  const fs::path file = Path("old.qrl");
  MakeCompetition(file, "", "2004/03/01");
  for (bool available : {true, false}) {
    FakeMainWindow window;
    window.rebuild_available = available;
    ScriptedPrompter prompter;
    prompter.message_answers = {MsgAnswer::kYes};
    EXPECT_FALSE(FileOpen(window, file.string(), folders_));
    ASSERT_EQ(window.rebuilds.size(), 1u);
    EXPECT_EQ(window.rebuilds[0], "");  // the rebuild asks for its target itself
    // The rebuild works on the file in CompetitionDbPath; nothing was opened, so the path goes
    // back to what it was.
    EXPECT_EQ(window.rebuild_sources.at(0), file);
    EXPECT_EQ(CompetitionDbPath, "");
    EXPECT_FALSE(CompetitionDb.IsOpen());
    // Without the rebuild the operator is told why nothing happens.
    EXPECT_EQ(prompter.messages.size(), available ? 1u : 2u);
    if (!available) {
      EXPECT_EQ(prompter.messages[1].text, kMsgRebuildUnavailable);
    }
  }
}

// ---- path, existence and file kind
// ---------------------------------------------------------------

TEST_F(CompetitionFileTest, QuotedRelativeAndMissingPaths) {
  const fs::path file = Path("大会 2025.qrl");
  MakeCompetition(file);
  fs::create_directory(Path("folder.qrl"));
  // The folder goes with the test: later tests of the same run must not start in it.
  struct RestoreFolder {
    fs::path was = fs::current_path();
    ~RestoreFolder() { fs::current_path(was); }
  } restore;
  fs::current_path(dir_.path());
  struct Case {
    std::string argument;
    bool opened;
    std::string reported;  // the path the not-found message names
  };
  const Case cases[] = {
      {file.string(), true, ""},
      {"\"" + file.string() + "\"", true, ""},
      {"大会 2025.qrl", true, ""},  // relative to the current folder
      {Path("missing.qrl").string(), false, Path("missing.qrl").string()},
      {"\"" + Path("missing.qrl").string() + "\"", false, Path("missing.qrl").string()},
      {Path("folder.qrl").string(), false, Path("folder.qrl").string()},
      {"", false, ""},
      {"\"", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    FakeMainWindow window;
    ScriptedPrompter prompter;
    EXPECT_EQ(FileOpen(window, c.argument, folders_), c.opened);
    if (c.opened) {
      EXPECT_TRUE(prompter.messages.empty());
      EXPECT_EQ(CompetitionDbPath, file);
      EXPECT_EQ(DefaultFolder, dir_.path().string() + "/");
    } else {
      ASSERT_EQ(prompter.messages.size(), 1u);
      EXPECT_EQ(prompter.messages[0].text, "データファイル'" + c.reported +
                                               "'が見つかりません。\n指定したファイル名とパス名が正"
                                               "しいかどうかを確認してください。");
      EXPECT_EQ(prompter.messages[0].icon, MsgIcon::kInformation);
      EXPECT_FALSE(window.commands_enabled);
    }
    // Commands are disabled only once the new file has passed its checks.
    EXPECT_EQ(window.menu00, c.opened ? 1 : 0);
    DBDisConnect();
  }
}

TEST_F(CompetitionFileTest, JetCompetitionsAndDamagedFilesAreToldApart) {
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  };
  std::string jet(std::string("\0\x01\0\0", 4) + "Standard Jet DB" + std::string(100, '\0'));
  std::string ace(std::string("\0\x01\0\0", 4) + "Standard ACE DB" + std::string(100, '\0'));
  auto sqlite = [&](const std::string& name, const std::string& script) {
    Database db(Path(name), Database::Mode::kCreate);
    db.ExecScript(script);
    return Path(name);
  };
  std::string torn = std::string("SQLite format 3\0", 16) + std::string(4080, '\x5A');
  // A real competition whose pages after the first were overwritten: the header is fine, the
  // check of the pages is not.
  const fs::path broken = Path("broken.qrl");
  MakeCompetition(broken, "壊れた大会");
  {
    std::fstream f(broken, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4096);
    const std::string junk(8192, '\xFF');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  struct Case {
    fs::path file;
    const char* message;
  };
  const Case cases[] = {
      {write("old.mdb", jet), kMsgRebuildUnavailable},
      {write("old2.qrl", ace), kMsgRebuildUnavailable},
      {write("notes.qrl", "競技会のメモ\r\n"), kMsgDamaged},
      {write("empty.qrl", ""), kMsgDamaged},
      {write("torn.qrl", torn), kMsgDamaged},
      {broken, kMsgDamaged},
      // An SQLite file without a table of a competition is none, not an old competition.
      {sqlite("address.db",
              "CREATE TABLE [住所録] ([氏名] TEXT); INSERT INTO [住所録] VALUES ('甲')"),
       kMsgNotCompetition},
      {sqlite("blank.qrl", "PRAGMA user_version = 1"), kMsgNotCompetition},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    const auto before = fs::file_size(c.file);
    FakeMainWindow window;
    ScriptedPrompter prompter;
    EXPECT_FALSE(FileOpen(window, c.file.string(), folders_));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, c.message);
    EXPECT_FALSE(CompetitionDb.IsOpen());
    EXPECT_FALSE(window.commands_enabled);
    EXPECT_TRUE(prompter.error_boxes.empty());
    EXPECT_EQ(fs::file_size(c.file), before);  // nothing written to a file that was refused
  }
}

// A competition lacking a table or a column the program reads would open and fail at the first
// look at it. It is refused as damaged before anything is drawn or written, and handed to the
// repair (the rebuild, which makes what is missing empty). A file of an older schema date lacks
// by right what later dates added.
TEST_F(CompetitionFileTest, ACompetitionLackingATableOrAColumnIsRefusedAsDamaged) {
  struct RepairWindow : FakeMainWindow {
    std::vector<std::string> repairs;
    bool RepairDamagedFile(const std::string& path, const char*) override {
      repairs.push_back(path);
      return false;  // the operator answered No
    }
  };
  constexpr const char* kLater2008 =
      "DROP TABLE [ログ_チェック日時]; DROP TABLE [マスタ_グラウンドコンディション];"
      "ALTER TABLE [マスタ_実施競技] DROP COLUMN [記録済状況];"
      "ALTER TABLE [マスタ_Rエントリー] DROP COLUMN [競技者名カナ8];";
  constexpr const char* kLater2007 =
      "ALTER TABLE [マスタ_実施競技] DROP COLUMN [開始時刻2];"
      "ALTER TABLE [マスタ_実施競技] DROP COLUMN [バック0];"
      "ALTER TABLE [マスタ_フィールド] DROP COLUMN [集計部門];";
  struct Case {
    const char* name;
    const char* date;
    std::string script;
    bool opened;
  };
  const Case cases[] = {
      {"the events table", "2010/01/01", "DROP TABLE [マスタ_実施競技]", false},
      {"the number table", "2010/01/01", "DROP TABLE [番号テーブル]", false},
      {"a column of the competitors", "2010/01/01",
       "ALTER TABLE [マスタ_競技者詳細] DROP COLUMN [所属カナ]", false},
      {"a table of the 2008 schema", "2010/01/01", "DROP TABLE [ログ_チェック日時]", false},
      {"a table of the 2008 schema in a newer file", "2012/04/01",
       "DROP TABLE [マスタ_グラウンドコンディション]", false},
      {"a 2007 file without what 2008 added", "2007/01/02", kLater2008, true},
      {"a 2007 file without a column of its own", "2007/01/02", kLater2007, false},
      {"a 2006 file without what 2007 and 2008 added", "2006/01/26",
       std::string(kLater2008) + kLater2007, true},
      // SQLite itself cannot check or use the file.
      {"an index of an unknown collation", "2010/01/01",
       "CREATE INDEX [索引_部門] ON [マスタ_実施競技] ([部門名] COLLATE NOCASE);"
       "PRAGMA writable_schema = ON; UPDATE sqlite_master SET sql = replace(sql, 'NOCASE', "
       "'NOSUCH') WHERE name = '索引_部門'",
       false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = Path("lacking" + std::to_string(++n) + ".qrl");
    MakeCompetition(file, "県選手権", c.date);
    {
      Database db(file);
      // An open writes the absence code first: a refused file must not get it.
      db.Execute("DELETE FROM [マスタ_失格棄権] WHERE [失格棄権コード] = ?", "欠場");
      db.ExecScript(c.script);
    }
    const std::string before = ReadBytes(file);
    RepairWindow window;
    ScriptedPrompter prompter;
    EXPECT_EQ(FileOpen(window, file.string(), folders_), c.opened);
    DBDisConnect();
    if (c.opened) {
      // The warning of the old schema date, then the file opens as it is.
      EXPECT_EQ(Texts(prompter), std::vector<std::string>{CheckSchemaDate(c.date).message});
      EXPECT_TRUE(window.repairs.empty());
      EXPECT_EQ(AbsentRows(file), 1);
      continue;
    }
    EXPECT_EQ(window.repairs, std::vector<std::string>{file.string()});
    EXPECT_EQ(Texts(prompter), std::vector<std::string>{kMsgDamaged});
    // Nothing drawn, nothing enabled, nothing written.
    EXPECT_EQ(window.trees, 0);
    EXPECT_EQ(window.menu00, 0);
    EXPECT_EQ(window.mru_updates, 0);
    EXPECT_EQ(window.caption, "Ryvale");
    EXPECT_TRUE(ReadBytes(file) == before) << "the refused file changed";
  }
}

// The checks of a file only read it: a file whose header says WAL must not be switched to the
// rollback journal (header bytes 18/19, the change counter and the version number rewritten)
// before it is refused, nor get journal files beside it.
TEST_F(CompetitionFileTest, ARefusedFileWithAWalHeaderIsNotWrittenTo) {
  auto read_all = [](const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  auto folder_names = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  // The first 774 bytes of a database of the given page size, its header marked WAL.
  auto wal_header_file = [&](const std::string& name, int page_size) {
    const fs::path source = Path("source.db");
    fs::remove(source);
    {
      Database db(source, Database::Mode::kCreate);
      db.ExecScript("PRAGMA page_size=" + std::to_string(page_size) +
                    "; CREATE TABLE t (a); INSERT INTO t VALUES (1);");
    }
    std::string bytes = read_all(source).substr(0, 774);
    fs::remove(source);
    bytes.resize(774, '\0');
    bytes[18] = 2;
    bytes[19] = 2;
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  };
  struct Case {
    fs::path file;
    const char* message;
  };
  // With 512-byte pages the first page is whole and the check passes; the file holds no table of
  // a competition and is refused as none.
  const Case cases[] = {
      {wal_header_file("wal512.qrl", 512), kMsgNotCompetition},
      {wal_header_file("wal4096.qrl", 4096), kMsgDamaged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    const std::string before = read_all(c.file);
    const std::vector<std::string> names = folder_names();
    FakeMainWindow window;
    ScriptedPrompter prompter;
    EXPECT_FALSE(FileOpen(window, c.file.string(), folders_));
    ASSERT_FALSE(prompter.messages.empty());
    EXPECT_EQ(prompter.messages[0].text, c.message);
    EXPECT_FALSE(CompetitionDb.IsOpen());
    EXPECT_TRUE(read_all(c.file) == before) << "the refused file was written to";
    EXPECT_EQ(folder_names(), names);
  }
}

// The read-only check reaches the file through a URI: characters that mean something there stay
// part of the name, and a sound competition whose header says WAL still opens (the shared
// connection then keeps the rollback journal).
TEST_F(CompetitionFileTest, TheReadOnlyCheckOpensAnyNameAndASoundWalCompetition) {
  const fs::path odd = Path("大会 #1 100%?x=&y.qrl");
  MakeCompetition(odd, "記号の大会");
  const fs::path wal = Path("wal.qrl");
  MakeCompetition(wal, "WALの大会");
  {
    Database db(wal);
    ASSERT_EQ(db.QueryText("PRAGMA journal_mode=WAL"), "wal");
  }
  ASSERT_FALSE(fs::exists(Path("wal.qrl-wal")));
  for (const fs::path& file : {odd, wal}) {
    SCOPED_TRACE(file.filename().string());
    FakeMainWindow window;
    ScriptedPrompter prompter;
    EXPECT_TRUE(FileOpen(window, file.string(), folders_));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_TRUE(CompetitionDb.IsOpen());
    EXPECT_EQ(CompetitionDb.QueryText("PRAGMA journal_mode"), "delete");
    DBDisConnect();
  }
}

TEST_F(CompetitionFileTest, RefusedFileLeavesTheOpenCompetitionExactlyAsItWas) {
  const fs::path good = Path("good.qrl");
  MakeCompetition(good, "記録会");
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  };
  const fs::path broken = Path("broken.qrl");
  MakeCompetition(broken, "壊れた大会");
  {
    std::fstream f(broken, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(4096);
    const std::string junk(8192, '\xFF');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  const fs::path old_schema = Path("old.qrl");
  MakeCompetition(old_schema, "古い大会", "2004/03/01");
  const fs::path old_system = Path("oldsys.qrl");
  MakeCompetition(old_system, "旧システム");
  Database(old_system).Execute("CREATE TABLE A_Mst_Class (x)");
  const std::string jet(std::string("\0\x01\0\0", 4) + "Standard Jet DB" + std::string(100, '\0'));

  struct Case {
    const char* what;
    fs::path file;
    std::deque<MsgAnswer> answers;
    bool rebuild_available;
  };
  const Case cases[] = {
      {"missing", Path("gone.qrl"), {}, false},
      {"not a competition", write("notes.qrl", "競技会のメモ\r\n"), {}, false},
      {"Jet competition file", write("win.mdb", jet), {}, false},
      {"damaged", broken, {}, false},
      {"rebuild refused", old_schema, {MsgAnswer::kNo}, false},
      {"rebuild not available", old_schema, {MsgAnswer::kYes}, false},
      {"rebuild cancelled", old_schema, {MsgAnswer::kYes}, true},
      {"conversion refused", old_system, {MsgAnswer::kNo}, false},
      {"conversion not available", old_system, {MsgAnswer::kYes}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMainWindow window;
    window.rebuild_available = c.rebuild_available;
    ScriptedPrompter prompter;
    ASSERT_TRUE(FileOpen(window, good.string(), folders_));
    const FakeMainWindow before = window;
    const std::string schema_before = SchemaVersion;
    prompter.message_answers = c.answers;

    EXPECT_FALSE(FileOpen(window, c.file.string(), folders_));
    EXPECT_FALSE(prompter.messages.empty());
    // Menus, tree, caption and view untouched; the commands stay enabled.
    EXPECT_EQ(window.menu00, before.menu00);
    EXPECT_EQ(window.menu01, before.menu01);
    EXPECT_TRUE(window.commands_enabled);
    EXPECT_EQ(window.caption, "記録会 - Ryvale");
    EXPECT_EQ(window.trees, before.trees);
    EXPECT_EQ(window.closed_views, 0);
    EXPECT_EQ(window.mru_updates, before.mru_updates);
    // The connection and every global that follows it still belong to the open competition:
    // what is written goes there.
    ASSERT_TRUE(CompetitionDb.IsOpen());
    EXPECT_EQ(CompetitionDbPath, good);
    EXPECT_EQ(SchemaVersion, schema_before);
    EXPECT_EQ(Mod0140::Get_Property(CompetitionDb, "競技会名"), "記録会");
    DBDisConnect();
  }
}

TEST_F(CompetitionFileTest, OpenAfterTheCompetitionWasClosedClearsTheWindowWhenRefused) {
  const fs::path good = Path("good.qrl");
  MakeCompetition(good, "記録会");
  ScriptedPrompter prompter;
  ASSERT_TRUE(FileOpen(window_, good.string(), folders_));
  // As the compaction and the archive do: close, then open again.
  DBDisConnect();
  fs::remove(good);
  EXPECT_FALSE(FileOpen(window_, good.string(), folders_));
  EXPECT_EQ(window_.closed_views, 1);
  EXPECT_EQ(window_.caption, "Ryvale");
  EXPECT_FALSE(window_.commands_enabled);
}

// ---- a file a killed writer left mid-transaction
// --------------------------------------------------------

// The killed write renamed the competition and spilled into the file; the open rolls its journal
// back and shows the meet as its last committed write left it, with nothing left beside it.
TEST_F(CompetitionFileTest, AMeetLeftMidWriteOpensAsItsLastCommittedWrite) {
  const fs::path file = Path("meet.qrl");
  MakeCompetition(file, "県選手権");
  ASSERT_TRUE(test::LeaveHotJournal(
      file, "UPDATE [マスタ_プロパティ] SET [値] = '書きかけ' WHERE [プロパティ名] = '競技会名'"));
  ScriptedPrompter prompter;
  ASSERT_TRUE(FileOpen(window_, file.string(), folders_));
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_EQ(window_.caption, "県選手権 - Ryvale");
  EXPECT_EQ(Mod0140::Get_Property(CompetitionDb, "競技会名"), "県選手権");
  EXPECT_FALSE(CompetitionDb.TableExists("溢れ"));
  EXPECT_EQ(CompetitionDb.QueryText("PRAGMA integrity_check"), "ok");
  DBDisConnect();
  EXPECT_FALSE(fs::exists(Path("meet.qrl-journal")));
}

// A write into the meet over a connection with another file attached (rows copied from another
// meet) is a write of the meet alone: it is saved, the open then takes the meet without a word,
// nothing is left beside either file, and a write killed midway leaves the meet as its last
// committed write and the other file as it was.
TEST_F(CompetitionFileTest, AWriteWithAnotherMeetAttachedIsSavedAndAKillLeavesItWhole) {
  const fs::path file = Path("meet.qrl");
  const fs::path other = Path("other.qrl");
  MakeCompetition(file, "県選手権");
  test::MeetOf2000(other, "市民大会");
  const std::string other_bytes = ReadBytes(other);
  // The other meet's competitors copied into the meet under `name`, then `then` in the same
  // transaction.
  const auto copy_from_other = [&](Database& db, const std::string& name,
                                   const std::function<void(Transaction&)>& then) {
    db.Execute("ATTACH ? AS [other]", other.string());
    Transaction tx(db);
    db.ExecScript(
        "DELETE FROM main.[マスタ_競技者詳細];"
        "INSERT OR IGNORE INTO main.[マスタ_競技者M名称] SELECT * FROM "
        "[other].[マスタ_競技者M名称];");
    db.Execute(
        "INSERT INTO main.[マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [所属]) "
        "SELECT [マスタID], [ナンバー], ?, [所属] FROM [other].[マスタ_競技者詳細]",
        name);
    then(tx);
  };
  const auto beside = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) {
      const std::string name = e.path().filename().string();
      if (name.find(".qrl") != std::string::npos && name != "meet.qrl" && name != "other.qrl") {
        names.push_back(name);
      }
    }
    return names;
  };
  const auto competitors = [&](const std::string& name) {
    return CompetitionDb.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [競技者名] = ?",
                                  name);
  };
  {
    Database db(file);
    copy_from_other(db, "写し", [](Transaction& tx) { EXPECT_NO_THROW(tx.Commit()); });
  }
  EXPECT_EQ(beside(), std::vector<std::string>{});
  {
    ScriptedPrompter prompter;
    ASSERT_TRUE(FileOpen(window_, file.string(), folders_));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(competitors("写し"), 2000);
    DBDisConnect();
  }

  ASSERT_TRUE(test::KilledMidway(std::chrono::milliseconds(0), [&](const auto& ready) {
    try {
      Database db(file);
      db.ExecScript("PRAGMA cache_size = 2; PRAGMA cache_spill = 1");
      copy_from_other(db, "書きかけ", [&](Transaction&) {
        ready();
        ::pause();
      });
    } catch (...) {
    }
  }));
  ASSERT_TRUE(fs::exists(Path("meet.qrl-journal")));
  {
    ScriptedPrompter prompter;
    ASSERT_TRUE(FileOpen(window_, file.string(), folders_));
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(competitors("写し"), 2000);
    EXPECT_EQ(competitors("書きかけ"), 0);
    EXPECT_EQ(CompetitionDb.QueryText("PRAGMA integrity_check"), "ok");
    DBDisConnect();
  }
  EXPECT_EQ(beside(), std::vector<std::string>{});
  EXPECT_TRUE(ReadBytes(other) == other_bytes) << "the attached meet was written to";
}

// A journal is rolled back only on a file the open takes: a file of something else, or one with
// triggers of its own, is refused with its half-written bytes and its journal as they were.
TEST_F(CompetitionFileTest, AFileTheOpenRefusesKeepsItsJournalUntouched) {
  const fs::path other = Path("address.db");
  {
    Database db(other, Database::Mode::kCreate);
    db.ExecScript("CREATE TABLE [住所録] ([氏名] TEXT); INSERT INTO [住所録] VALUES ('甲')");
  }
  const fs::path trigger = Path("trigger.qrl");
  MakeCompetition(trigger, "県選手権");
  Database(trigger).ExecScript(
      "CREATE TRIGGER [TR_消去] AFTER INSERT ON [マスタ_失格棄権] BEGIN DELETE FROM "
      "[マスタ_実施競技]; END");
  struct Case {
    fs::path file;
    std::string message;
  };
  const Case cases[] = {
      {other, kMsgNotCompetition},
      {trigger, ForeignObjectsMessage({"トリガー「TR_消去」"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.filename().string());
    ASSERT_TRUE(test::LeaveHotJournal(c.file));
    const fs::path journal = c.file.string() + "-journal";
    const std::string bytes = ReadBytes(c.file);
    const std::string journal_bytes = ReadBytes(journal);
    FakeMainWindow window;
    ScriptedPrompter prompter;
    EXPECT_FALSE(FileOpen(window, c.file.string(), folders_));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, c.message);
    EXPECT_TRUE(ReadBytes(c.file) == bytes) << "the refused file was written to";
    EXPECT_TRUE(ReadBytes(journal) == journal_bytes) << "the refused file's journal changed";
  }
}

// The open judges a file left mid-write by what the rollback of its journal will leave (rolled
// back on a copy in memory), never by its half-written bytes: a file the rollback would make one
// the open refuses keeps its bytes and its journal, and one the rollback makes sound opens.
TEST_F(CompetitionFileTest, AFileLeftMidWriteIsJudgedAsItsRollbackWillLeaveIt) {
  const std::string trigger =
      "CREATE TRIGGER [TR_消去] AFTER INSERT ON [マスタ_失格棄権] BEGIN DELETE FROM "
      "[マスタ_実施競技]; END";
  struct Case {
    const char* name;
    std::string committed;  // before the killed write
    std::string killed;     // the killed writer's work before its spilling inserts
    bool garbled_header;
    std::string message;  // empty: the file opens
  };
  const Case cases[] = {
      {"the rollback brings a trigger back", trigger, "DROP TRIGGER [TR_消去]", false,
       ForeignObjectsMessage({"トリガー「TR_消去」"})},
      // Refused for its header before the half-written pages are looked at.
      {"a garbled journal header over half-written pages", "", "", true, "見出し"},
      {"the rollback takes a trigger away", "", trigger, false, ""},
      {"the rollback brings a table back", "", "DROP TABLE [マスタ_実施競技]", false, ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = Path("midway" + std::to_string(++n) + ".qrl");
    const fs::path journal = file.string() + "-journal";
    MakeCompetition(file, "県選手権");
    Database(file).ExecScript(c.committed);
    ASSERT_TRUE(test::LeaveHotJournal(file, c.killed));
    if (c.garbled_header) {
      std::fstream f(journal, std::ios::in | std::ios::out | std::ios::binary);
      f.write("garbled!", 8);
    }
    const std::string bytes = ReadBytes(file);
    const std::string journal_bytes = ReadBytes(journal);
    FakeMainWindow window;
    ScriptedPrompter prompter;
    const bool opened = FileOpen(window, file.string(), folders_);
    if (c.message.empty()) {
      EXPECT_TRUE(opened);
      EXPECT_EQ(Texts(prompter), std::vector<std::string>{});
      if (!CompetitionDb.IsOpen()) continue;
      EXPECT_EQ(window.caption, "県選手権 - Ryvale");
      EXPECT_TRUE(schema::ForeignSchemaObjects(CompetitionDb).empty());
      EXPECT_TRUE(CompetitionDb.TableExists("マスタ_実施競技"));
      EXPECT_FALSE(CompetitionDb.TableExists("溢れ"));
      EXPECT_EQ(CompetitionDb.QueryText("PRAGMA integrity_check"), "ok");
      DBDisConnect();
      EXPECT_FALSE(fs::exists(journal));
      continue;
    }
    EXPECT_FALSE(opened);
    const std::string message =
        c.garbled_header
            ? HotJournalUnplayableMessage(
                  journal, "「" + journal.filename().string() + "」の見出しが壊れている",
                  kMsgRepairFollows)
            : c.message;
    EXPECT_EQ(Texts(prompter), std::vector<std::string>{message});
    EXPECT_EQ(window.trees, 0);
    EXPECT_TRUE(ReadBytes(file) == bytes) << "the refused file was written to";
    EXPECT_TRUE(fs::exists(journal) && ReadBytes(journal) == journal_bytes)
        << "the refused file's journal changed";
  }
}

// Another user's write in progress leaves a journal beside the meet too, a live one: the open
// neither rolls it back nor refuses the file. It opens the meet as last committed, the other
// user's journal stays as it is, and that write then commits.
TEST_F(CompetitionFileTest, AnotherUsersWriteInProgressIsLeftToIt) {
  const fs::path file = Path("shared.qrl");
  const fs::path journal = Path("shared.qrl-journal");
  MakeCompetition(file, "県選手権");
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t other = ::fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    int status = 1;
    char c = 'r';
    try {
      Database db(file);
      db.ExecScript("BEGIN IMMEDIATE");
      db.Execute("UPDATE [マスタ_プロパティ] SET [値] = ? WHERE [プロパティ名] = ?", "書き換え",
                 "競技会名");
      (void)!::write(ready[1], &c, 1);
      if (::read(go[0], &c, 1) == 1) {
        db.ExecScript("COMMIT");
        status = 0;
      }
    } catch (...) {
    }
    ::_exit(status);
  }
  // The other user commits, and ends, whatever happens here.
  struct Finish {
    int go;
    pid_t other;
    int status = -1;
    void operator()() {
      if (other < 0) return;
      const char c = 'g';
      (void)!::write(go, &c, 1);
      ::waitpid(other, &status, 0);
      other = -1;
    }
    ~Finish() { (*this)(); }
  } finish{go[1], other};
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ASSERT_TRUE(fs::exists(journal));
  const std::string journal_bytes = ReadBytes(journal);
  const std::string bytes = ReadBytes(file);

  ScriptedPrompter prompter;
  EXPECT_TRUE(FileOpen(window_, file.string(), folders_));
  EXPECT_EQ(Texts(prompter), std::vector<std::string>{});
  EXPECT_EQ(window_.caption, "県選手権 - Ryvale");
  EXPECT_TRUE(ReadBytes(file) == bytes);
  EXPECT_TRUE(fs::exists(journal) && ReadBytes(journal) == journal_bytes);
  finish();
  EXPECT_TRUE(WIFEXITED(finish.status) && WEXITSTATUS(finish.status) == 0) << finish.status;
  EXPECT_EQ(Mod0140::Get_Property(CompetitionDb, "競技会名"), "書き換え");
}

// Only a read-write connection rolls a journal back: where the file or its folder cannot be
// written, or the journal cannot be read, the operator is told so, and how to get the meet back.
TEST_F(CompetitionFileTest, AMeetLeftMidWriteThatCannotBeWrittenIsExplained) {
  struct Case {
    const char* name;
    mode_t file_mode;
    mode_t journal_mode;
    mode_t folder_mode;
  };
  const Case cases[] = {
      {"read-only file", 0444, 0444, 0755},
      {"read-only folder", 0666, 0666, 0555},
      {"a journal that cannot be read", 0666, 0000, 0755},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = Path("ro" + std::to_string(++n));
    fs::create_directory(folder);
    const fs::path file = folder / "meet.qrl";
    MakeCompetition(file, "県選手権");
    ASSERT_TRUE(test::LeaveHotJournal(file));
    ASSERT_EQ(::chmod(file.c_str(), c.file_mode), 0);
    ASSERT_EQ(::chmod((file.string() + "-journal").c_str(), c.journal_mode), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
    ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);
    {
      const test::AsNobody as_nobody;
      FakeMainWindow window;
      ScriptedPrompter prompter;
      EXPECT_FALSE(FileOpen(window, file.string(), folders_));
      ASSERT_EQ(prompter.messages.size(), 1u);
      EXPECT_EQ(prompter.messages[0].text, HotJournalReadOnlyMessage(file));
      EXPECT_NE(prompter.messages[0].text.find("「meet.qrl-journal」と一緒に"), std::string::npos);
      EXPECT_FALSE(CompetitionDb.IsOpen());
    }
    ::chmod(folder.c_str(), 0755);
    ::chmod(file.c_str(), 0666);
    ::chmod((file.string() + "-journal").c_str(), 0666);
    // Once it can be written, the same file opens.
    ScriptedPrompter prompter;
    FakeMainWindow window;
    EXPECT_TRUE(FileOpen(window, file.string(), folders_));
    EXPECT_TRUE(prompter.messages.empty());
    DBDisConnect();
    EXPECT_FALSE(fs::exists(folder / "meet.qrl-journal"));
  }
}

// The repair as the open offers it: the question, then データベース再構築 of the file into a new
// file, as the program's own windows run it.
struct RepairingWindow : FakeMainWindow {
  struct HandOffs : maintenance::HandOffWindows {
    std::string ShowOldSystemConversion(const std::string&) override { return ""; }
    void ShowRebuild(const std::string& source, bool repair) override {
      outcomes.push_back(test::RunRebuild(source, target, program, repair, lines));
    }
    std::vector<std::string>* lines = nullptr;
    bool OpenCompetition(const std::string&) override { return false; }
    fs::path program, target;
    std::vector<maintenance::RebuildOutcome> outcomes;
  } hand_offs;
  bool RepairDamagedFile(const std::string& path, const char* question) override {
    return maintenance::RepairDamagedFile(hand_offs, path, question);
  }
};

// A sound meet with a journal beside it that is not its own (another copy's, another database's
// killed writer's): the open refuses it, and the repair it offers reads the meet without writing
// it (as the rollback in memory leaves it, else as it stands): the file and the journal stay byte
// for byte, and the repaired copy holds the whole meet.
TEST_F(CompetitionFileTest, TheRepairOfAMeetWithAJournalNotItsOwnWritesNeitherOfThem) {
  schema::CreateTemplateFile(Path("Shell.qrl"));
  auto meet_of = [&](const fs::path& file, int events) {
    schema::CreateTemplateFile(file);
    Database db(file);
    test::LargeMeetShape shape;
    shape.events = events;
    shape.affiliations = 20;
    test::BuildLargeMeet(db, shape);
  };
  const fs::path other_copy = Path("copy.qrl");
  meet_of(other_copy, 9);
  ASSERT_TRUE(test::LeaveHotJournal(other_copy, "DELETE FROM [マスタ_エントリー]"));
  const fs::path address = Path("address.db");
  {
    Database db(address, Database::Mode::kCreate);
    db.ExecScript(
        "CREATE TABLE [住所録] ([氏名] TEXT, [メモ] BLOB); CREATE INDEX [住所録_氏名] ON [住所録] "
        "([氏名]); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
        " INSERT INTO [住所録] SELECT 'name' || i, randomblob(300) FROM n");
  }
  ASSERT_TRUE(
      test::LeaveHotJournal(address, "UPDATE [住所録] SET [氏名] = 'x' WHERE rowid % 97 = 0"));
  const struct {
    const char* what;
    fs::path journal_of;
    // Its rollback would make the meet larger than the meet and the journal together: it cannot
    // be rolled back, which is said before the repair is offered.
    bool unplayable;
  } cases[] = {{"another copy's journal", other_copy, false},
               {"another database's journal", address, true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = Path("meet" + std::to_string(++n) + ".qrl");
    const fs::path journal = file.string() + "-journal";
    meet_of(file, 6);
    int64_t entries = 0, events = 0;
    {
      Database db(file, Database::Mode::kReadOnly);
      entries =
          *db.QueryInt("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [競技者名] IS NOT NULL");
      events = *db.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]");
    }
    ASSERT_GT(entries, 0);
    fs::copy_file(c.journal_of.string() + "-journal", journal);
    const std::string bytes = ReadBytes(file);
    const std::string journal_bytes = ReadBytes(journal);

    RepairingWindow window;
    window.hand_offs.program = dir_.path();
    window.hand_offs.target = Path("repaired" + std::to_string(n) + ".qrl");
    ScriptedPrompter prompter;
    prompter.message_answers = {MsgAnswer::kOk, MsgAnswer::kYes};
    EXPECT_FALSE(FileOpen(window, file.string(), folders_));
    const std::vector<std::string> told = Texts(prompter);
    ASSERT_EQ(told.size(), 2u);
    // A journal whose pages would damage the sound meet is no damage of the meet's.
    EXPECT_NE(told[0].find(c.unplayable ? "最後に保存した状態に戻せません"
                                        : "ファイルそのものは壊れていません"),
              std::string::npos)
        << told[0];
    EXPECT_EQ(told.back(),
              c.unplayable ? maintenance::kMsgRepairQuestion : maintenance::kMsgNewFileQuestion);
    EXPECT_EQ(window.hand_offs.outcomes,
              std::vector<maintenance::RebuildOutcome>{maintenance::RebuildOutcome::kDone});
    EXPECT_TRUE(ReadBytes(file) == bytes) << "the repair wrote its source";
    EXPECT_TRUE(fs::exists(journal) && ReadBytes(journal) == journal_bytes)
        << "the repair changed the journal";
    if (!fs::exists(window.hand_offs.target)) continue;
    Database repaired(window.hand_offs.target, Database::Mode::kReadOnly);
    EXPECT_EQ(repaired.QueryText("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(
        repaired.QueryInt("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [競技者名] IS NOT NULL"),
        entries);
    EXPECT_EQ(repaired.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]"), events);
  }
}

// A journal that SQLite cannot roll back, or whose rollback on the disk would grow the file
// without end, read a device, or delete a file the journal names, or that names a super-journal
// at all (the program writes no transaction over several files, and follows none: SQLite would
// take one that is not there for a committed write and leave the file half-written), or a link
// in the journal's place: the open refuses it, saying what is wrong, and writes and deletes
// nothing (the file, its journal and what the journal names stay).
TEST_F(CompetitionFileTest, AJournalThatCannotBeRolledBackIsRefusedWithWhatIsWrong) {
  const fs::path base = Path("base.qrl");
  MakeCompetition(base, "県選手権");
  ASSERT_TRUE(test::LeaveHotJournal(base));
  const std::string half_written = ReadBytes(base);
  const std::string killed_journal = ReadBytes(base.string() + "-journal");
  const fs::path folder = Path("folder");
  fs::create_directory(folder);
  const fs::path zero = Path("zero");  // as /dev/zero, in a place of the test's own
  const bool have_zero = ::mknod(zero.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0;
  const fs::path notes = Path("notes.txt");
  std::ofstream(notes) << "an operator's notes";
  const fs::path lists_folder = Path("lists-folder.qrl-mj01234567");
  std::ofstream(lists_folder, std::ios::binary) << folder.string() << std::string(1, '\0');
  auto with_size = [&](uint32_t pages) {
    std::string j = killed_journal;
    for (int i = 0; i < 4; ++i) j[16 + i] = static_cast<char>(pages >> (24 - 8 * i));
    return j;
  };
  struct Case {
    const char* what;
    std::function<std::string(const fs::path& file)> journal;  // nullptr: `place` puts what
    std::string named;                                         // what the message names
    // What stands in the journal's place, no file (a folder when not given).
    std::function<void(const fs::path& file, const fs::path& journal)> place =
        [](const fs::path&, const fs::path& journal) { fs::create_directory(journal); };
  };
  const Case cases[] = {
      {"a device as its super-journal",
       [&](const fs::path&) { return killed_journal + test::SuperJournalTrailer(zero.string()); },
       "「" + zero.string() + "」がファイルではない"},
      {"a folder as its super-journal",
       [&](const fs::path&) { return killed_journal + test::SuperJournalTrailer(folder.string()); },
       "「" + folder.string() + "」がファイルではない"},
      {"a super-journal listing a folder",
       [&](const fs::path&) {
         return killed_journal + test::SuperJournalTrailer(lists_folder.string());
       },
       "「" + folder.string() + "」がファイルではない"},
      {"another file as its super-journal",
       [&](const fs::path&) { return killed_journal + test::SuperJournalTrailer(notes.string()); },
       "「" + notes.string() + "」が削除される"},
      {"itself as its super-journal",
       [&](const fs::path& file) {
         return killed_journal + test::SuperJournalTrailer(file.string() + "-journal");
       },
       "自身を別の書き込みの記録として指している"},
      {"the meet as its super-journal",
       [&](const fs::path& file) {
         return killed_journal + test::SuperJournalTrailer(file.string());
       },
       "自身を別の書き込みの記録として指している"},
      {"an original size of 0xFFFFFFFF pages", [&](const fs::path&) { return with_size(~0u); },
       "元のファイルの大きさ"},
      {"an original size of 0x7FFFFFFF pages",
       [&](const fs::path&) { return with_size(0x7FFFFFFFu); }, "元のファイルの大きさ"},
      {"a folder in the journal's place", nullptr, "がファイルではない"},
      {"the name of the rollback's copy in memory as its super-journal",
       [&](const fs::path&) {
         return killed_journal + test::SuperJournalTrailer("/nonexistent/ryvale-rollback-0/image");
       },
       "複数のファイルにまたがる書き込みの記録「/nonexistent/ryvale-rollback-0/image」"},
      {"a super-journal that is not there",
       [&](const fs::path& file) {
         return killed_journal + test::SuperJournalTrailer(file.string() + "-mj0A1B2C3D");
       },
       "複数のファイルにまたがる書き込みの記録"},
      {"a link to the meet in the journal's place", nullptr, "を指すシンボリックリンクである",
       [](const fs::path& file, const fs::path& journal) {
         fs::create_symlink(file.filename(), journal);
       }},
      {"a link to another file in the journal's place", nullptr,
       "「" + notes.string() + "」を指すシンボリックリンクである",
       [&](const fs::path&, const fs::path& journal) { fs::create_symlink(notes, journal); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!have_zero && c.named.find(zero.string()) != std::string::npos) continue;
    const fs::path file = Path("meet" + std::to_string(++n) + ".qrl");
    const fs::path journal = file.string() + "-journal";
    std::ofstream(file, std::ios::binary) << half_written;
    if (c.journal) {
      std::ofstream(journal, std::ios::binary) << c.journal(file);
    } else {
      c.place(file, journal);
    }
    const std::string journal_bytes = c.journal ? ReadBytes(journal) : "";
    const fs::file_type journal_type = fs::symlink_status(journal).type();
    const std::vector<std::string> beside = test::NamesBeside(dir_.path(), {});
    FakeMainWindow window;
    ScriptedPrompter prompter;
    EXPECT_FALSE(FileOpen(window, file.string(), folders_));
    const std::vector<std::string> told = Texts(prompter);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("このファイルは書き込みの途中でプログラムが終了したままですが、", 0),
              0u)
        << told[0];
    EXPECT_NE(told[0].find(c.named), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("最後に保存した状態に戻せません"), std::string::npos) << told[0];
    EXPECT_EQ(window.trees, 0);
    EXPECT_TRUE(ReadBytes(file) == half_written) << "the refused file was written to";
    EXPECT_EQ(fs::symlink_status(journal).type(), journal_type);
    if (c.journal) {
      EXPECT_TRUE(ReadBytes(journal) == journal_bytes) << "the refused file's journal changed";
    }
    EXPECT_EQ(test::NamesBeside(dir_.path(), beside), std::vector<std::string>{})
        << "something was added beside";
    for (const std::string& p : beside) EXPECT_TRUE(fs::exists(dir_.path() / p)) << p;
    EXPECT_TRUE(ReadBytes(notes) == "an operator's notes");
  }
}

// "いいえ" to the rebuild question of an old schema date stops the open before anything is written:
// the file a killed writer left and its journal stay byte for byte. "はい" hands the file to the
// rebuild, which reads the rollback from a copy; the open writes nothing either.
TEST_F(CompetitionFileTest, AnOldMeetLeftMidWriteIsLeftAsItWasUntilTheRebuild) {
  for (const char* date : {"2005/01/01", "1999/04/01"}) {
    for (const MsgAnswer answer : {MsgAnswer::kNo, MsgAnswer::kYes}) {
      SCOPED_TRACE(std::string(date) + (answer == MsgAnswer::kYes ? " yes" : " no"));
      test::TempDir folder;
      const fs::path file = folder.path() / "meet.qrl";
      MakeCompetition(file, "県選手権", date);
      ASSERT_TRUE(test::LeaveHotJournal(
          file,
          "UPDATE [マスタ_プロパティ] SET [値] = '書きかけ' WHERE [プロパティ名] = '競技会名'"));
      const auto before = test::FolderBytes(folder.path());
      FakeMainWindow window;
      window.rebuild_available = true;
      ScriptedPrompter prompter;
      prompter.message_answers = {answer};
      EXPECT_FALSE(FileOpen(window, file.string(), folders_));
      std::vector<std::string> told = {CheckSchemaDate(date).message};
      if (answer == MsgAnswer::kNo) told.push_back(kMsgStopped);
      EXPECT_EQ(Texts(prompter), told);
      EXPECT_EQ(window.rebuilds.size(), answer == MsgAnswer::kYes ? 1u : 0u);
      EXPECT_TRUE(test::FolderBytes(folder.path()) == before) << "the open wrote beside the file";
    }
  }
}

// The open of `file` beside which lies `record` (a journal or a WAL file), not the meet's own: the
// message before the repair question names it, the repair the open offers reads the meet as it
// stands and its list says so, and the menu rebuild refuses it in the same words, writing no
// target. The competitors of what the repair wrote into `work`.
test::Competitors RefusedAsNotTheMeetsOwn(const fs::path& file, const std::string& record,
                                          const fs::path& work, const MruFolders& folders) {
  const std::string not_own = "「" + record + "」はこのファイルの書き込みの記録ではない";
  {
    RepairingWindow window;
    window.hand_offs.program = work;
    window.hand_offs.target = work / "repaired.qrl";
    std::vector<std::string> lines;
    window.hand_offs.lines = &lines;
    ScriptedPrompter prompter;
    prompter.message_answers = {MsgAnswer::kOk, MsgAnswer::kYes};
    EXPECT_FALSE(FileOpen(window, file.string(), folders));
    const std::vector<std::string> told = Texts(prompter);
    EXPECT_EQ(told.size(), 2u);
    EXPECT_NE(told.at(0).find(not_own), std::string::npos) << told.at(0);
    EXPECT_NE(told.at(0).find("ファイルと「" + record + "」には手を付けていません"),
              std::string::npos)
        << told.at(0);
    // Beside a sound meet: no damage, and what to do, first.
    EXPECT_NE(
        told.at(0).find("「" + record +
                        "」は、このファイルに戻せる書き込みの記録ではありません（ほかのファイル"
                        "の記録が置かれたと思われます）。ファイルそのものは壊れていません。\r"),
        std::string::npos)
        << told.at(0);
    EXPECT_EQ(told.back(), maintenance::kMsgNewFileQuestion);
    EXPECT_EQ(window.trees, 0);
    EXPECT_EQ(lines.empty() ? "" : lines[0],
              not_own + "ため、使わずにファイルの今の状態から修復しました。");
  }
  {
    ScriptedPrompter prompter;
    EXPECT_EQ(test::RunRebuild(file, work / "rebuilt.qrl", work, false),
              maintenance::RebuildOutcome::kAborted);
    EXPECT_EQ(prompter.messages.size(), 1u);
    const std::string told = prompter.messages.empty() ? "" : prompter.messages[0].text;
    EXPECT_EQ(told.rfind(maintenance::kMsgSourceUnreadable, 0), 0u) << told;
    EXPECT_NE(told.find(not_own), std::string::npos) << told;
    EXPECT_FALSE(fs::exists(work / "rebuilt.qrl"));
  }
  return test::CompetitorsOf(ReadBytes(work / "repaired.qrl"));
}

// yesterday.qrl is a copy of the meet; 360 names are corrected in the meet, one save each;
// yesterday's writer is killed and its journal put beside the meet. Its copy of page 1 is neither
// the meet's state nor the one before it: the open and the rebuild refuse it as not the meet's,
// writing nothing, and the repair the open offers reads the meet as it stands, every correction
// kept, saying so.
TEST_F(CompetitionFileTest, AnotherCopysJournalIsRefusedAsNotTheMeetsOwn) {
  schema::CreateTemplateFile(Path("Shell.qrl"));
  const fs::path meets = Path("meets");
  fs::create_directory(meets);
  const fs::path file = meets / "meet.qrl";
  const fs::path yesterday = Path("yesterday.qrl");
  test::MeetOf2000(file);
  fs::copy_file(file, yesterday);
  {
    Database db(file);
    for (int i = 1; i <= 360; ++i) {
      db.Execute("UPDATE [マスタ_競技者詳細] SET [競技者名] = ? WHERE [ID] = ?",
                 "訂正" + std::to_string(i), i);
    }
  }
  ASSERT_TRUE(
      test::LeaveHotJournal(yesterday, "UPDATE [マスタ_競技者詳細] SET [競技者名] = '書きかけ'"));
  fs::copy_file(yesterday.string() + "-journal", file.string() + "-journal");
  const auto before = test::FolderBytes(meets);
  // The repair reads the meet as it stands, every correction kept.
  const test::Competitors repaired =
      RefusedAsNotTheMeetsOwn(file, "meet.qrl-journal", dir_.path(), folders_);
  EXPECT_EQ(repaired.rows, 2000);
  EXPECT_EQ(repaired.corrected, 360);
  EXPECT_EQ(repaired.half_written, 0);
  EXPECT_EQ(repaired.integrity, "ok");
  EXPECT_TRUE(test::FolderBytes(meets) == before) << "a refusal wrote beside the meet";
  const test::Competitors kept = test::CompetitorsOf(before.at("meet.qrl"));
  EXPECT_EQ(kept.rows, 2000);
  EXPECT_EQ(kept.corrected, 360);
  EXPECT_EQ(kept.integrity, "ok");
}

// The program keeps its meets in rollback mode: a WAL file beside one is another file's, which
// SQLite would read as the meet and write into it (here the other file deleted all but ten
// competitors). The open refuses it by name and the repair it offers reads the meet as it stands,
// saying so; the menu rebuild refuses it; the meet and the WAL file stay byte for byte.
TEST_F(CompetitionFileTest, AnotherFilesWalFileBesideTheMeetIsRefusedByName) {
  schema::CreateTemplateFile(Path("Shell.qrl"));
  const fs::path meets = Path("meets");
  fs::create_directory(meets);
  const fs::path file = meets / "meet.qrl";
  test::MeetOf2000(file);
  std::ofstream(meets / "meet.qrl-wal", std::ios::binary)
      << test::WalOfACopy(file, "DELETE FROM [マスタ_競技者詳細] WHERE [ID] > 10");
  const auto before = test::FolderBytes(meets);
  const test::Competitors repaired =
      RefusedAsNotTheMeetsOwn(file, "meet.qrl-wal", dir_.path(), folders_);
  EXPECT_EQ(repaired.rows, 2000);
  EXPECT_EQ(repaired.integrity, "ok");
  EXPECT_TRUE(test::FolderBytes(meets) == before) << "the WAL file was played";
  const test::Competitors kept = test::CompetitorsOf(before.at("meet.qrl"));
  EXPECT_EQ(kept.rows, 2000);
  EXPECT_EQ(kept.integrity, "ok");
}

// An old-system meet a killed writer left mid-write: the open judges the journal, asks the
// conversion question, and the conversion reads the meet as the rollback of its journal leaves it,
// from a copy in memory. The old file and its journal stay byte for byte.
TEST_F(CompetitionFileTest, TheOldSystemConversionReadsTheRollbackAndWritesNeitherFile) {
  schema::CreateTemplateFile(Path("Shell.qrl"));
  const fs::path meets = Path("meets");
  fs::create_directory(meets);
  const fs::path old = meets / "old.qrl";
  test::WriteSqliteTables(old, test::OldSystemTables(false));
  ASSERT_TRUE(test::LeaveHotJournal(old, "UPDATE [A_Mst_Class] SET [CLASSNAME] = '書きかけ'"));
  const auto before = test::FolderBytes(meets);
  struct ConvertingWindow : FakeMainWindow {
    struct Window : maintenance::ConversionWindow {
      ProgressPanel& Progress() override { return panel; }
      std::optional<std::string> AskTarget(const maintenance::TargetDialog&) override {
        return target;
      }
      ProgressPanel panel;
      std::string target;
    };
    std::optional<std::string> ShowOldSystemConversion(const std::string& path) override {
      Window window;
      window.target = target.string();
      maintenance::OldSystemConversion job(window, program);
      job.mstrReadFile = path;
      job.Timer1_Timer();
      return job.mstrWriteFile;
    }
    fs::path program, target;
  } window;
  window.program = dir_.path();
  window.target = Path("converted.qrl");
  ScriptedPrompter prompter;
  prompter.message_answers = {MsgAnswer::kYes};
  EXPECT_TRUE(FileOpen(window, old.string(), folders_));
  ASSERT_GE(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, maintenance::kMsgOldSystem);
  EXPECT_TRUE(test::FolderBytes(meets) == before) << "the conversion wrote beside the old file";
  EXPECT_EQ(CompetitionDbPath, Path("converted.qrl"));
  EXPECT_EQ(CompetitionDb.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者M名称] WHERE [マスタ名称] = "
                                   "'書きかけ'"),
            0);
  EXPECT_EQ(CompetitionDb.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者M名称] WHERE [マスタ名称] = "
                                   "'一般男子'"),
            1);
}

// The repair the open offers for a journal it refuses builds from the rollback in memory whenever
// the journal is the meet's own and its pages can be played, whatever its trailer names (the
// trailer is never followed); otherwise from the meet as it stands, and its list says which. The
// meet, the journal and the rest of the folder stay byte for byte.
TEST_F(CompetitionFileTest, TheRepairReadsTheRollbackItCanPlayAndSaysWhenItCannot) {
  schema::CreateTemplateFile(Path("Shell.qrl"));
  const fs::path meets = Path("meets");
  fs::create_directory(meets);
  const fs::path base = Path("base.qrl");
  test::MeetOf2000(base);
  // The killed write renames every competitor and deletes every 25th: the file holds some of it.
  ASSERT_TRUE(test::LeaveHotJournal(base,
                                    "UPDATE [マスタ_競技者詳細] SET [競技者名] = '書きかけ';"
                                    "DELETE FROM [マスタ_競技者詳細] WHERE [ID] % 25 = 0"));
  const std::string half_written = ReadBytes(base);
  const std::string killed = ReadBytes(base.string() + "-journal");
  const fs::path notes = meets / "notes.txt";
  const fs::path lists_it = meets / "meet.qrl-mj5E1F2A3B";
  std::string garbled = killed;
  garbled.replace(0, 8, "garbled!");
  const std::string played = "";
  const std::string kept_half_written =
      "「meet.qrl-"
      "journal」の記録を戻せないため、書き込みの途中で終了したままの状態から修復しました。";
  const std::string set_aside =
      "「meet.qrl-"
      "journal」はこのファイルの書き込みの記録ではないため、使わずにファイルの今の状態から"
      "修復しました。";
  const fs::path file = meets / "meet.qrl";
  const fs::path journal = meets / "meet.qrl-journal";
  struct Case {
    const char* what;
    std::function<void()> place;  // what is put in the journal's place
    std::string refused;          // what the message before the repair question says
    std::string line;             // the repair's line ("" none: it read the rollback)
    bool whole;                   // the repair holds the meet as last committed
  };
  const Case cases[] = {
      {"a trailer naming a super-journal that lists it",
       [&] {
         std::ofstream(lists_it, std::ios::binary) << journal.string() << std::string(1, '\0');
         std::ofstream(journal, std::ios::binary)
             << killed + test::SuperJournalTrailer(lists_it.string());
       },
       "「" + lists_it.string() + "」が削除される", played, true},
      {"a trailer naming itself",
       [&] {
         std::ofstream(journal, std::ios::binary)
             << killed + test::SuperJournalTrailer(journal.string());
       },
       "自身を別の書き込みの記録として指している", played, true},
      {"a trailer naming another file",
       [&] {
         std::ofstream(journal, std::ios::binary)
             << killed + test::SuperJournalTrailer(notes.string());
       },
       "が削除される", played, true},
      {"a garbled header", [&] { std::ofstream(journal, std::ios::binary) << garbled; },
       "「meet.qrl-journal」の見出しが壊れている", kept_half_written, false},
      {"a link to the meet", [&] { fs::create_symlink("meet.qrl", journal); },
       "「meet.qrl-journal」が、このファイル「meet.qrl」を指すシンボリックリンクである", set_aside,
       false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(meets)) fs::remove(e.path());
    std::ofstream(file, std::ios::binary) << half_written;
    std::ofstream(notes) << "an operator's notes";
    c.place();
    const auto before = test::FolderBytes(meets);

    RepairingWindow window;
    window.hand_offs.program = dir_.path();
    window.hand_offs.target = Path("repaired" + std::to_string(++n) + ".qrl");
    std::vector<std::string> lines;
    window.hand_offs.lines = &lines;
    ScriptedPrompter prompter;
    if (!c.refused.empty()) prompter.message_answers.push_back(MsgAnswer::kOk);
    prompter.message_answers.push_back(MsgAnswer::kYes);
    EXPECT_FALSE(FileOpen(window, file.string(), folders_));
    const std::vector<std::string> told = Texts(prompter);
    ASSERT_EQ(told.size(), c.refused.empty() ? 1u : 2u);
    EXPECT_NE(told[0].find(c.refused), std::string::npos) << told[0];
    EXPECT_EQ(told.back(), maintenance::kMsgRepairQuestion);
    EXPECT_EQ(window.hand_offs.outcomes,
              std::vector<maintenance::RebuildOutcome>{maintenance::RebuildOutcome::kDone});
    EXPECT_EQ(lines.empty() ? "" : lines[0], c.line);
    EXPECT_TRUE(test::FolderBytes(meets) == before) << "the repair wrote beside its source";
    const test::Competitors repaired = test::CompetitorsOf(ReadBytes(window.hand_offs.target));
    EXPECT_EQ(repaired.integrity, "ok");
    if (c.whole) {
      EXPECT_EQ(repaired.rows, 2000);
      EXPECT_EQ(repaired.half_written, 0);
    } else {
      EXPECT_GT(repaired.half_written, 0) << "the meet as it stands holds the killed write";
    }
  }
}

// A killed writer's journal is played only whole. SQLite takes a header it cannot read (the first
// or any later one), a count lower than the pages after it, a page whose sum is wrong or whose
// number the file never had, or a journal cut short for the end of what was synced: it would
// leave synced pages unplayed and keep the half-written meet. The open refuses such a journal as
// it refuses any it cannot play, offers the repair, and leaves the meet and the journal byte for
// byte; so does a connection held open. A journal whose committed writer zeroed its header holds
// nothing to play: the meet opens as committed. The intact journal is rolled back, also cut
// anywhere in what its writer had not synced, and also written over the bytes of another
// writer's. Through a link the journal beside the meet the link names is judged.
TEST_F(CompetitionFileTest, AJournalThatCannotBePlayedWholeIsRefused) {
  const fs::path base = Path("base.qrl");
  test::MeetOf2000(base);
  const std::string committed = ReadBytes(base);
  ASSERT_TRUE(test::LeaveHotJournal(base, "UPDATE [マスタ_競技者詳細] SET [無効] = 1", false));
  const std::string half_written = ReadBytes(base);
  const std::string killed = ReadBytes(base.string() + "-journal");
  const auto invalid_in = [](const Database& db) {
    return db.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [無効] = 1").value_or(-1);
  };
  {
    const fs::path copy = Path("copy.qrl");
    std::ofstream(copy, std::ios::binary) << half_written;
    ASSERT_GT(invalid_in(Database(copy, Database::Mode::kReadOnly)), 0);
    fs::remove(copy);
  }
  // What a writer in PERSIST mode leaves once it committed: the journal with its header zeroed.
  std::string persisted, persisted_journal;
  {
    const fs::path copy = Path("persisted.qrl");
    std::ofstream(copy, std::ios::binary) << committed;
    {
      Database db(copy);
      db.ExecScript("PRAGMA journal_mode = PERSIST; UPDATE [マスタ_競技者詳細] SET [無効] = 1");
    }
    persisted = ReadBytes(copy);
    persisted_journal = ReadBytes(copy.string() + "-journal");
    ASSERT_GE(persisted_journal.size(), 28u);
    ASSERT_EQ(persisted_journal.substr(0, 28), std::string(28, '\0'));
  }
  const size_t page = 4096;
  ASSERT_EQ(static_cast<unsigned char>(killed[16]) << 8 | static_cast<unsigned char>(killed[17]),
            0);  // the journal names no page size of its own: the meet's
  std::string header_changed = killed;
  header_changed[0] = static_cast<char>(header_changed[0] ^ 0x01);
  std::string sum_flipped = killed;
  sum_flipped[512 + 4 + page + 3] = static_cast<char>(sum_flipped[512 + 4 + page + 3] ^ 0x01);
  const std::string cut_short = killed.substr(0, 512 + 2 * (page + 8) + 100);
  // The killed writer synced its journal at every spill: a segment each time, a header whose magic
  // and count it writes once the records after it are synced. The last header is still without
  // them; what follows it was never synced.
  const std::vector<size_t> headers = test::JournalHeaders(killed);
  ASSERT_GE(headers.size(), 6u);
  const size_t unsynced = headers.back();
  ASSERT_EQ(killed.substr(unsynced, 12), std::string(12, '\0'));
  ASSERT_GT(killed.size(), unsynced + 512 + page / 2);
  const auto changed = [&](size_t at, char to) {
    std::string journal = killed;
    journal[at] = to;
    return journal;
  };
  const auto count_at = [&](size_t header) {
    return static_cast<unsigned char>(killed[header + 11]);  // a segment holds a page or two
  };
  const std::string second_magic = changed(headers[1] + 3, '\x00');
  const std::string fifth_magic = changed(headers[4], '\xd8');
  const std::string second_count_lower =
      changed(headers[1] + 11, static_cast<char>(count_at(headers[1]) - 1));
  const std::string first_count_none = changed(11, '\0');
  // A page number past the file's length before the write: SQLite passes over it unplayed.
  const std::string fifth_page_past =
      changed(headers[4] + 512, static_cast<char>(killed[headers[4] + 512] | 0x10));
  int pages_before_fifth = 0;
  for (size_t h = 0; h < 4; ++h) pages_before_fifth += count_at(headers[h]);
  const std::string cut_in_a_header = killed.substr(0, headers[3] + 300);
  ASSERT_EQ(killed.substr(headers[3] - 100, 100), std::string(100, '\0'));  // a segment's padding
  const std::string cut_before_a_header = killed.substr(0, headers[3] - 100);
  const std::string cut_in_unsynced_page = killed.substr(0, unsynced + 512 + page / 2);
  const std::string cut_in_unsynced_header = killed.substr(0, unsynced + 100);
  // SQLite writes a journal into the journal file it finds: one a writer killed before it synced
  // anything left (a header of zeros, SQLite's sign of nothing to play) keeps its bytes between
  // the next writer's segments.
  std::string over_another, over_another_file, commit_over_another;
  {
    const fs::path copy = Path("over_another.qrl");
    std::ofstream(copy, std::ios::binary) << committed;
    test::LeaveHotJournal(copy, "UPDATE [マスタ_競技者詳細] SET [競技者名] = '書きかけ' WHERE [ID] < 4",
                          false);
    const std::string first = ReadBytes(copy.string() + "-journal");
    ASSERT_GT(first.size(), 512 + page);
    ASSERT_EQ(first[0], '\0');
    ASSERT_EQ(ReadBytes(copy), committed);
    ASSERT_TRUE(test::LeaveHotJournal(copy, "UPDATE [マスタ_競技者詳細] SET [無効] = 1", false));
    // Killed in its commit, once its last segment was synced, a writer leaves no header after
    // it: there the other writer's page records stand.
    commit_over_another = killed.substr(0, unsynced) + first.substr(512);
    over_another = ReadBytes(copy.string() + "-journal");
    over_another_file = ReadBytes(copy);
    const std::vector<size_t> segments = test::JournalHeaders(over_another);
    ASSERT_GE(segments.size(), 2u);
    const size_t padding = segments[1] - (512 + (page + 8) * static_cast<unsigned char>(
                                                                  over_another[11]));
    ASSERT_NE(over_another.substr(segments[1] - padding, padding), std::string(padding, '\0'))
        << "no bytes of the other writer's journal in the first segment's padding";
    fs::remove(copy);
    fs::remove(copy.string() + "-journal");
  }
  struct Case {
    const char* what;
    const std::string& file;
    const std::string& journal;
    std::string refused;  // what the message names; empty: the meet opens without a word
    int64_t invalid = 0;  // competitors with [無効] = 1 in the meet opened
    bool through_link = false;
  };
  const Case cases[] = {
      {"the killed writer's journal", half_written, killed, "", 0},
      {"its first header byte changed", half_written, header_changed,
       "「meet.qrl-journal」の見出しが壊れている"},
      {"the sum of its first page record flipped", half_written, sum_flipped,
       "「meet.qrl-journal」の1件目のページの記録が壊れている"},
      {"cut inside its third page", half_written, cut_short,
       "「meet.qrl-journal」が途中で切れている"},
      {"one byte of its 2nd header's magic changed", half_written, second_magic,
       "「meet.qrl-journal」の見出しが壊れている"},
      {"one byte of its 5th header's magic changed", half_written, fifth_magic,
       "「meet.qrl-journal」の見出しが壊れている"},
      {"its 2nd header's page count lowered by one", half_written, second_count_lower,
       "「meet.qrl-journal」の見出しが壊れている"},
      {"its 1st header's page count set to 0", half_written, first_count_none,
       "「meet.qrl-journal」の見出しが壊れている"},
      {"a page number of its 5th segment past the file's length", half_written, fifth_page_past,
       "「meet.qrl-journal」の" + std::to_string(pages_before_fifth + 1) +
           "件目のページの記録が壊れている"},
      {"cut inside its 4th header", half_written, cut_in_a_header,
       "「meet.qrl-journal」が途中で切れている"},
      {"cut between its 3rd segment's pages and the 4th header", half_written,
       cut_before_a_header, "「meet.qrl-journal」が途中で切れている"},
      {"cut inside the page it had not synced", half_written, cut_in_unsynced_page, "", 0},
      {"cut inside the header it had not synced", half_written, cut_in_unsynced_header, "", 0},
      {"a killed writer's journal over one another writer left", over_another_file, over_another,
       "", 0},
      {"killed in its commit over one another writer left", half_written, commit_over_another, "",
       0},
      {"a committed writer's journal, its header zeroed", persisted, persisted_journal, "", 2000},
      {"the killed writer's journal, the meet opened through a link", half_written, killed, "", 0,
       true},
      {"its first header byte changed, the meet opened through a link", half_written,
       header_changed, "「meet.qrl-journal」の見出しが壊れている", 0, true},
  };
  const fs::path meets = Path("meets");
  const fs::path links = Path("links");
  fs::create_directory(meets);
  fs::create_directory(links);
  const fs::path file = meets / "meet.qrl";
  const fs::path journal = meets / "meet.qrl-journal";
  const fs::path link = links / "link.qrl";
  fs::create_symlink("../meets/meet.qrl", link);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : fs::directory_iterator(meets)) fs::remove(e.path());
    std::ofstream(file, std::ios::binary) << c.file;
    std::ofstream(journal, std::ios::binary) << c.journal;
    const fs::path opened = c.through_link ? link : file;
    const auto before = test::FolderBytes(meets);
    RepairingWindow window;
    ScriptedPrompter prompter;
    prompter.message_answers = {MsgAnswer::kOk, MsgAnswer::kNo};
    const bool open = FileOpen(window, opened.string(), folders_);
    const std::vector<std::string> told = Texts(prompter);
    if (c.refused.empty()) {
      EXPECT_TRUE(open);
      EXPECT_EQ(told, std::vector<std::string>{});
      if (!CompetitionDb.IsOpen()) continue;
      EXPECT_EQ(CompetitionDbPath, opened);
      EXPECT_EQ(invalid_in(CompetitionDb), c.invalid);
      EXPECT_EQ(CompetitionDb.QueryText("PRAGMA integrity_check"), "ok");
      DBDisConnect();
      EXPECT_FALSE(fs::exists(journal));
      continue;
    }
    EXPECT_FALSE(open);
    EXPECT_EQ(told.size(), 2u) << (told.empty() ? "" : told[0]);
    if (told.size() != 2) continue;
    EXPECT_EQ(told[0].rfind("このファイルは書き込みの途中でプログラムが終了したままですが、", 0),
              0u)
        << told[0];
    EXPECT_NE(told[0].find("（" + c.refused + "ため。"), std::string::npos) << told[0];
    EXPECT_EQ(told[1], maintenance::kMsgRepairQuestion);
    EXPECT_EQ(window.trees, 0);
    EXPECT_TRUE(test::FolderBytes(meets) == before) << "the refused journal was played";
    if (c.through_link) continue;

    // A connection held open on the meet meets the same journal at its next read.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << committed;
    fs::remove(journal);
    {
      ScriptedPrompter opening;
      ASSERT_TRUE(FileOpen(window_, file.string(), folders_));
    }
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.file;
    std::ofstream(journal, std::ios::binary) << c.journal;
    {
      ScriptedPrompter held;
      held.ExpectErrorBoxes();
      Mod0140::Get_Property(CompetitionDb, "競技会名");
      ASSERT_EQ(held.error_boxes.size(), 1u);
      EXPECT_NE(held.error_boxes[0].find(c.refused), std::string::npos) << held.error_boxes[0];
      EXPECT_NE(held.error_boxes[0].find("読み込みと保存を中止しました"), std::string::npos)
          << held.error_boxes[0];
    }
    EXPECT_TRUE(test::FolderBytes(meets) == before) << "the held connection played the journal";
    DBDisConnect();
  }
}

// A journal put beside a meet the program holds open is judged at the next read as the open
// judges one, before SQLite plays it. One the open would refuse, whatever it names or puts back,
// is not played: that read and the save after it stop with a message naming it, and nothing in the
// folder changes (the meet is neither deleted nor given a trigger, no file the journal names goes).
// So is a pipe or a folder in the journal's place (a pipe held the read until someone wrote into
// it), and another file's WAL file beside the meet (read as the meet and written into it at the
// close). Once the journal is gone the meet reads on; the meet's own journal is played.
TEST_F(CompetitionFileTest, AJournalPutBesideAnOpenMeetIsJudgedBeforeItIsPlayed) {
  const fs::path meets = Path("meets");
  fs::create_directory(meets);
  const fs::path file = meets / "meet.qrl";
  const fs::path journal = meets / "meet.qrl-journal";
  const fs::path wal = meets / "meet.qrl-wal";
  const fs::path notes = meets / "notes.txt";
  test::MeetOf2000(file);
  std::ofstream(notes) << "an operator's notes";
  const std::string meet = ReadBytes(file);
  // The meet's bytes after `sql`, made on a copy.
  auto changed = [&](const std::string& sql) {
    const fs::path copy = Path("changed.qrl");
    std::ofstream(copy, std::ios::binary | std::ios::trunc) << meet;
    Database(copy).ExecScript(sql);
    const std::string bytes = ReadBytes(copy);
    fs::remove(copy);
    return bytes;
  };
  const std::string with_trigger = test::WithChangeCounter(
      changed("CREATE TRIGGER [TR_消去] AFTER INSERT ON [ログ_チェック日時] BEGIN DELETE FROM "
              "[マスタ_競技者詳細]; END"),
      test::ChangeCounter(meet));
  const std::string renamed = changed("UPDATE [マスタ_競技者詳細] SET [競技者名] = '書きかけ'");
  const std::string other_wal =
      test::WalOfACopy(file, "DELETE FROM [マスタ_競技者詳細] WHERE [ID] > 10");
  const auto journal_of = [&](const std::string& bytes) {
    return [&journal, bytes] { std::ofstream(journal, std::ios::binary) << bytes; };
  };
  struct Case {
    const char* what;
    std::function<void()> place;  // puts the journal (or what stands for it) beside the meet
    std::string named;
    const char* record = "「meet.qrl-journal」";  // what the message names
  };
  const Case cases[] = {
      {"a trailer naming the meet",
       journal_of(test::JournalTurning(meet, meet) + test::SuperJournalTrailer(file.string())),
       "自身を別の書き込みの記録として指している"},
      {"a trailer naming another file",
       journal_of(test::JournalTurning(meet, meet) + test::SuperJournalTrailer(notes.string())),
       "「" + notes.string() + "」が削除される"},
      {"a page holding a trigger", journal_of(test::JournalTurning(meet, with_trigger)),
       "トリガー「TR_消去」"},
      {"another state's pages", journal_of(test::JournalTurning(meet, renamed)),
       "はこのファイルの書き込みの記録ではない"},
      {"a folder in the journal's place", [&] { fs::create_directory(journal); },
       "「meet.qrl-journal」がファイルではない"},
      {"a pipe in the journal's place", [&] { ASSERT_EQ(::mkfifo(journal.c_str(), 0644), 0); },
       "「meet.qrl-journal」がファイルではない"},
      {"another file's WAL file beside the meet",
       [&] { std::ofstream(wal, std::ios::binary) << other_wal; },
       "「meet.qrl-wal」はこのファイルの書き込みの記録ではない", "「meet.qrl-wal」"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      ScriptedPrompter prompter;
      ASSERT_TRUE(FileOpen(window_, file.string(), folders_));
    }
    c.place();
    const auto before = test::FolderBytes(meets);
    {
      // A read waiting on the pipe is let go (and fails the case) after a minute.
      test::PipeReleaser releaser(journal);
      ScriptedPrompter prompter;
      prompter.ExpectErrorBoxes();
      Mod0140::Get_Property(CompetitionDb, "競技会名");
      Mod5000::CheckDateInsert(CompetitionDb, 1, 0, 1, CheckKind::Recorded);
      EXPECT_FALSE(releaser.Released()) << "a read waited on the pipe";
      EXPECT_EQ(prompter.error_boxes.size(), 2u);
      for (const std::string& box : prompter.error_boxes) {
        EXPECT_NE(box.find(c.record), std::string::npos) << box;
        EXPECT_NE(box.find(c.named), std::string::npos) << box;
        EXPECT_NE(box.find("読み込みと保存を中止しました"), std::string::npos) << box;
      }
      EXPECT_TRUE(prompter.messages.empty());
    }
    EXPECT_TRUE(test::FolderBytes(meets) == before) << "the refused journal was played";
    const test::Competitors kept = test::CompetitorsOf(ReadBytes(file));
    EXPECT_EQ(kept.rows, 2000);
    EXPECT_EQ(kept.half_written, 0);
    EXPECT_EQ(kept.integrity, "ok");
    fs::remove(journal);
    fs::remove(wal);
    {
      ScriptedPrompter prompter;
      EXPECT_EQ(Mod0140::Get_Property(CompetitionDb, "競技会名"), "県選手権");
      Mod5000::CheckDateInsert(CompetitionDb, 1, 0, 1, CheckKind::Recorded);
      EXPECT_EQ(CompetitionDb.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者詳細]"), 2000);
    }
    DBDisConnect();
    std::ofstream(file, std::ios::binary | std::ios::trunc) << meet;
  }
  // Another user's program killed mid-write leaves the meet's own journal: the next read plays it,
  // and the meet reads on as last committed.
  {
    ScriptedPrompter prompter;
    ASSERT_TRUE(FileOpen(window_, file.string(), folders_));
    ASSERT_TRUE(
        test::LeaveHotJournal(file, "UPDATE [マスタ_競技者詳細] SET [競技者名] = '書きかけ'"));
    EXPECT_EQ(Mod0140::Get_Property(CompetitionDb, "競技会名"), "県選手権");
    EXPECT_FALSE(fs::exists(journal));
    EXPECT_EQ(CompetitionDb.QueryInt(
                  "SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [競技者名] = '書きかけ'"),
              0);
    EXPECT_EQ(CompetitionDb.QueryText("PRAGMA integrity_check"), "ok");
  }
}

// Nothing stored in a file runs on the program's connections, whoever put it there: a trigger
// another program wrote into the open meet does not fire at the next save, and a view put in a
// table's place is not read as that table.
TEST_F(CompetitionFileTest, NothingAFileHoldsRunsOnTheProgramsConnections) {
  const fs::path file = Path("meet.qrl");
  test::MeetOf2000(file);
  ASSERT_TRUE(FileOpen(window_, file.string(), folders_));
  {
    Database other(file);
    other.ExecScript(
        "CREATE TRIGGER [TR_消去] AFTER INSERT ON [ログ_チェック日時] BEGIN DELETE FROM "
        "[マスタ_競技者詳細]; END");
  }
  Mod5000::CheckDateInsert(CompetitionDb, 1, 0, 1, CheckKind::Recorded);
  EXPECT_EQ(CompetitionDb.QueryInt("SELECT COUNT(*) FROM [ログ_チェック日時]"), 1);
  EXPECT_EQ(CompetitionDb.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者詳細]"), 2000);

  {
    Database other(file);
    other.ExecScript(
        "ALTER TABLE [マスタ_プロパティ] RENAME TO [元のプロパティ];"
        "CREATE VIEW [マスタ_プロパティ] AS SELECT '競技会名' AS [プロパティ名], '偽の大会' AS "
        "[値]");
  }
  ScriptedPrompter prompter;
  prompter.ExpectErrorBoxes();
  EXPECT_NE(Mod0140::Get_Property(CompetitionDb, "競技会名"), "偽の大会");
  ASSERT_EQ(prompter.error_boxes.size(), 1u);
  EXPECT_NE(prompter.error_boxes[0].find("マスタ_プロパティ"), std::string::npos)
      << prompter.error_boxes[0];
}

// ---- triggers and views of the file's own
// ---------------------------------------------------------------

// The open would run a trigger stored in the file at its first write (the missing absence code)
// and at every save after. Such a file is refused by the names of what it holds, with the
// rebuild offered, and nothing of it changes; so is a view standing in for a table.
TEST_F(CompetitionFileTest, AFileWithTriggersOrViewsOfItsOwnIsRefusedByName) {
  struct Case {
    const char* name;
    const char* script;
    std::vector<std::string> named;  // empty: the file opens
  };
  const Case cases[] = {
      {"trigger on the absence codes",
       "CREATE TRIGGER [TR_消去] AFTER INSERT ON [マスタ_失格棄権] BEGIN DELETE FROM "
       "[マスタ_実施競技]; END",
       {"トリガー「TR_消去」"}},
      {"the trigger of earlier versions changed",
       "CREATE TRIGGER [TR_実施競技_削除] AFTER DELETE ON "
       "[マスタ_実施競技] BEGIN DELETE FROM [マスタ_競技者詳細]; END",
       {"トリガー「TR_実施競技_削除」"}},
      {"the trigger of earlier versions with other spacing",
       "CREATE TRIGGER [TR_実施競技_削除]  AFTER DELETE ON "
       "[マスタ_実施競技] BEGIN DELETE FROM [マスタ_エントリー] WHERE [種目ID] = OLD.[ID]; END",
       {"トリガー「TR_実施競技_削除」"}},
      // A file of an earlier version opens: its trigger is the program's own, which never runs.
      {"the trigger of earlier versions", schema::kEarlierEventTriggerSql, {}},
      {"a view in a table's place and a long trigger name",
       "DROP TABLE [ログ_チェック日時]; CREATE VIEW [ログ_チェック日時] AS SELECT 1 AS [ID];"
       "CREATE TRIGGER "
       "[あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよら"
       "りるれろ] AFTER UPDATE ON [マスタ_プロパティ] BEGIN SELECT 1; END",
       {"ビュー「ログ_チェック日時」",
        "トリガー「あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらり"
        "…」"}},
      // Shown so that the name can neither break the message's lines nor hide in them.
      {"a trigger whose name holds control characters",
       "CREATE TRIGGER [TR\r\n・偽\t\x7F\xC2\x85] AFTER INSERT ON [マスタ_失格棄権] BEGIN "
       "SELECT 1; END",
       {"トリガー「TR<0D><0A>・偽<09><7F><85>」"}},
      // It would refuse the absence code the open adds.
      {"a table rebuilt with a check of its own",
       "DROP TABLE [マスタ_失格棄権]; CREATE TABLE [マスタ_失格棄権] ([失格棄権コード] TEXT "
       "CHECK([失格棄権コード] <> '欠場'), [失棄表示順] INTEGER)",
       {"表「マスタ_失格棄権」の CHECK 制約"}},
      // The word in a name, a string or a comment is no constraint.
      {"a table with CHECK only in names, strings and comments",
       "CREATE TABLE [check] ([\"check\"] TEXT DEFAULT 'check' /* check */, "
       "\"a check\" INTEGER -- check\n)",
       {}},
      // A view the program never reads is nothing to it.
      {"a view of its own name",
       "CREATE VIEW [集計] AS SELECT COUNT(*) FROM [マスタ_実施競技]",
       {}},
      // Every expression a file stores is computed by SQLite: a generated column at the quick
      // check and every read of its row, a default at an insert, an index's expression or
      // condition at every write of its table.
      {"a generated column",
       "ALTER TABLE [マスタ_実施競技] ADD COLUMN [重い] AS (length(hex(zeroblob(1000))))",
       {"表「マスタ_実施競技」の生成列「重い」"}},
      {"a stored generated column that may not be empty",
       "CREATE TABLE [別表] ([a] INTEGER, [b] AS (hex(zeroblob(1000))) STORED NOT NULL)",
       {"表「別表」の生成列「b」"}},
      {"an index on an expression and a partial index",
       "CREATE INDEX [式の索引] ON [マスタ_実施競技] (length(hex(zeroblob(1000))));"
       "CREATE INDEX [条件の索引] ON [マスタ_実施競技] ([種目名]) WHERE "
       "length(hex(zeroblob(1000))) > 0",
       {"索引「式の索引」の式", "索引「条件の索引」の条件"}},
      {"a default that is an expression",
       "CREATE TABLE [既定] ([a] TEXT DEFAULT (hex(zeroblob(1000))))",
       {"表「既定」の列「a」の既定値の式"}},
      // Plain values and an index on columns compute nothing.
      {"defaults of plain values and an index on a column",
       "CREATE TABLE [既定] ([a] TEXT DEFAULT 'it''s', [b] INTEGER DEFAULT -1, [c] DEFAULT NULL, "
       "[d] BLOB DEFAULT x'00ff', [e] DEFAULT CURRENT_TIMESTAMP, [f] REAL DEFAULT +1.5);"
       "CREATE INDEX [列の索引] ON [マスタ_実施競技] ([種目名], [表示順])",
       {}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = Path("foreign" + std::to_string(++n) + ".qrl");
    MakeCompetition(file, "県選手権");
    {
      Database db(file);
      db.Execute("INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順]) VALUES (?, ?, 1)",
                 "一般男子", "100m");
      db.Execute("DELETE FROM [マスタ_失格棄権] WHERE [失格棄権コード] = ?", "欠場");
      db.ExecScript(c.script);
    }
    const std::string before = ReadBytes(file);
    for (const MsgAnswer answer : {MsgAnswer::kNo, MsgAnswer::kYes}) {
      FakeMainWindow window;
      window.rebuild_available = true;
      ScriptedPrompter prompter;
      prompter.message_answers = {answer};
      const bool opened = FileOpen(window, file.string(), folders_);
      DBDisConnect();
      if (c.named.empty()) {
        EXPECT_TRUE(opened);
        EXPECT_TRUE(prompter.messages.empty());
        break;
      }
      EXPECT_FALSE(opened);
      ASSERT_EQ(prompter.messages.size(), 1u);
      const std::string& text = prompter.messages[0].text;
      EXPECT_EQ(text, ForeignObjectsMessage(c.named));
      EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::kYesNo);
      for (const std::string& name : c.named) {
        EXPECT_NE(text.find("\r・" + name + "\r"), std::string::npos) << text;
      }
      EXPECT_NE(text.find("「データベース再構築」を実行すると"), std::string::npos);
      // Yes hands the file to the rebuild, which makes the clean copy.
      EXPECT_EQ(window.rebuilds.size(), answer == MsgAnswer::kYes ? 1u : 0u);
      if (answer == MsgAnswer::kYes) {
        EXPECT_EQ(window.rebuild_sources.at(0), file);
      }
      EXPECT_FALSE(CompetitionDb.IsOpen());
      EXPECT_TRUE(ReadBytes(file) == before) << "the refused file changed";
      EXPECT_EQ(AbsentRows(file), 0);
    }
  }
}

// A file of another office may hold a competition name of any length; the caption set from it
// whole ended the program at the open (the window system takes a caption of a few hundred bytes).
// The caption shows the name cut, the file opens and its name is kept as stored.
TEST_F(CompetitionFileTest, AMeetWithAVeryLongNameOpensWithItsCaptionCut) {
  const fs::path file = Path("long.qrl");
  const std::string name = std::string(13000000, 'A') + "大会";
  MakeCompetition(file, name);
  ScriptedPrompter prompter;
  prompter.ExpectErrorBoxes();
  ASSERT_TRUE(FileOpen(window_, file.string(), folders_));
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_TRUE(prompter.error_boxes.empty());
  EXPECT_EQ(window_.caption, std::string(100, 'A') + "… - Ryvale");
  EXPECT_EQ(Mod0140::Get_Property(CompetitionDb, "競技会名"), name);
  EXPECT_EQ(CaptionFor("県選手権"), "県選手権 - Ryvale");
  EXPECT_EQ(CaptionFor(std::string(99, 'a') + "大会"), std::string(99, 'a') + "大… - Ryvale");
}

// ---- the absence code
// ----------------------------------------------------------------------------

TEST_F(CompetitionFileTest, AbsenceCodeIsAddedOnceWithItsDisplayOrder) {
  const fs::path file = Path("meet.qrl");
  MakeCompetition(file);
  Database(file).Execute("DELETE FROM [マスタ_失格棄権] WHERE [失格棄権コード] = ?", "欠場");
  ASSERT_EQ(AbsentRows(file), 0);
  ScriptedPrompter prompter;
  ASSERT_TRUE(FileOpen(window_, file.string(), folders_));
  ASSERT_TRUE(FileOpen(window_, file.string(), folders_));
  DBDisConnect();
  Database db(file);
  EXPECT_EQ(
      db.QueryInt("SELECT [失棄表示順] FROM [マスタ_失格棄権] WHERE [失格棄権コード] = ?", "欠場"),
      5);
  EXPECT_EQ(AbsentRows(file), 1);
}

TEST_F(CompetitionFileTest, AbsenceCodeWithTwoConnectionsOnOneFile) {
  const fs::path file = Path("shared.qrl");
  MakeCompetition(file);
  Database(file).Execute("DELETE FROM [マスタ_失格棄権] WHERE [失格棄権コード] = ?", "欠場");
  Database first(file), second(file);
  // The other user is adding the row right now: its transaction is not yet committed when this
  // open counts, so the count still says 0. The add must wait for that transaction and count
  // again instead of inserting a duplicate key, which would end in the error box.
  second.ExecScript("BEGIN IMMEDIATE");
  second.Execute("INSERT INTO [マスタ_失格棄権] ([失格棄権コード], [失棄表示順]) VALUES (?, 5)",
                 "欠場");
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    second.ExecScript("COMMIT");
  });
  ScriptedPrompter prompter;
  FileOpen_AddKetsujo(first);
  other.join();
  EXPECT_TRUE(prompter.error_boxes.empty());
  EXPECT_EQ(AbsentRows(file), 1);
}

// ---- new and open commands
// -------------------------------------------------------------------------

TEST_F(CompetitionFileTest, NewCompetitionIsAFreshTemplateCopyOpenedThenSettingsShown) {
  const fs::path prog = Path("prog");
  fs::create_directory(prog);
  schema::CreateTemplateFile(prog / "Shell.qrl");
  const fs::path target = Path("new.qrl");
  // An older competition at the chosen path is replaced (the dialog asked before).
  MakeCompetition(target, "古い大会");
  fs::permissions(prog / "Shell.qrl", fs::perms::owner_read | fs::perms::group_read,
                  fs::perm_options::replace);

  ScriptedPrompter prompter;
  window_.file_answers = {target.string()};
  mnuFileNew_Click(window_, prog, folders_);
  ASSERT_EQ(window_.file_requests.size(), 1u);
  EXPECT_EQ(window_.file_requests[0].title, "新規作成");
  EXPECT_TRUE(window_.file_requests[0].save);
  EXPECT_TRUE(window_.file_requests[0].overwrite_prompt);
  EXPECT_EQ(window_.file_requests[0].filter, kCompetitionFileFilter);
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_TRUE(CompetitionDb.IsOpen());
  EXPECT_EQ(CompetitionDbPath, target);
  EXPECT_EQ(window_.caption, "Ryvale");
  EXPECT_EQ(window_.settings_dialogs, 1);
  EXPECT_TRUE((fs::status(target).permissions() & fs::perms::owner_write) != fs::perms::none);
  EXPECT_FALSE(
      CompetitionDb.QueryInt("SELECT 1 FROM [マスタ_プロパティ] WHERE [値] = ?", "古い大会"));
}

TEST_F(CompetitionFileTest, NewCompetitionStopsWhenTemplateIsMissingOrTheOpenFails) {
  const fs::path prog = Path("prog");
  fs::create_directory(prog);
  const fs::path target = Path("keep.qrl");
  MakeCompetition(target, "大事な大会");
  const fs::path open_one = Path("open.qrl");
  MakeCompetition(open_one);
  ScriptedPrompter prompter;
  ASSERT_TRUE(FileOpen(window_, open_one.string(), folders_));

  // No template: its message, the file at the chosen path untouched, no competition open.
  window_.file_answers = {target.string()};
  mnuFileNew_Click(window_, prog, folders_);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text.rfind("次のファイルが存在しないため処理できません。", 0), 0u);
  EXPECT_FALSE(CompetitionDb.IsOpen());
  EXPECT_EQ(window_.closed_views, 1);  // nothing of the closed competition stays on screen
  EXPECT_EQ(window_.settings_dialogs, 0);
  EXPECT_TRUE(
      Database(target).QueryInt("SELECT 1 FROM [マスタ_プロパティ] WHERE [値] = ?", "大事な大会"));

  // A template the open refuses: the settings dialog is not shown.
  MakeCompetition(prog / "Shell.qrl", "", "2001/01/01");
  prompter.messages.clear();
  window_.file_answers = {Path("fresh.qrl").string()};
  mnuFileNew_Click(window_, prog, folders_);
  EXPECT_TRUE(fs::exists(Path("fresh.qrl")));
  EXPECT_FALSE(CompetitionDb.IsOpen());
  EXPECT_EQ(window_.settings_dialogs, 0);

  // Cancel: nothing happens and nothing is said.
  prompter.messages.clear();
  window_.file_answers = {std::nullopt};
  mnuFileNew_Click(window_, prog, folders_);
  EXPECT_TRUE(prompter.messages.empty());

  // The template itself is never the target.
  window_.file_answers = {(prog / "Shell.qrl").string()};
  mnuFileNew_Click(window_, prog, folders_);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, kMsgNotTemplateTarget);
  EXPECT_TRUE(fs::exists(prog / "Shell.qrl"));
}

TEST_F(CompetitionFileTest, OpenCommandOpensTheChosenFileAndCancelDoesNothing) {
  const fs::path file = Path("meet.qrl");
  MakeCompetition(file, "市民大会");
  DefaultFolder = dir_.path().string() + "/";
  ScriptedPrompter prompter;
  window_.file_answers = {std::nullopt, file.string()};
  mnuFileOpen_Click(window_, folders_);
  EXPECT_FALSE(CompetitionDb.IsOpen());
  mnuFileOpen_Click(window_, folders_);
  EXPECT_TRUE(CompetitionDb.IsOpen());
  ASSERT_EQ(window_.file_requests.size(), 2u);
  EXPECT_EQ(window_.file_requests[1].title, "開く");
  EXPECT_TRUE(window_.file_requests[1].must_exist);
  EXPECT_FALSE(window_.file_requests[1].save);
  EXPECT_EQ(window_.file_requests[1].initial_folder, dir_.path().string() + "/");
  EXPECT_EQ(window_.caption, "市民大会 - Ryvale");
  EXPECT_TRUE(prompter.messages.empty());
}

TEST(CompetitionCaption, NameThenProductOrProductAlone) {
  EXPECT_EQ(CaptionFor(""), "Ryvale");
  EXPECT_EQ(CaptionFor("第50回県陸上競技選手権大会"), "第50回県陸上競技選手権大会 - Ryvale");
}

}  // namespace
}  // namespace ryvale::app
