#include "app/archive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <map>
#include <random>

#include "app/competition_file.h"
#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/globals.h"
#include "core/ini_file.h"
#include "fake_main_window.h"
#include "support/kill_midway.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::app {
namespace {

namespace fs = std::filesystem;
using test::FakeMainWindow;
using test::MakeCompetition;
using test::ScriptedPrompter;

// Entry names of an archive with the sizes of their contents (-1 for folders).
std::map<std::string, int64_t> Listing(const fs::path& zip_file) {
  std::map<std::string, int64_t> out;
  int err = 0;
  zip_t* za = zip_open(zip_file.c_str(), ZIP_RDONLY, &err);
  if (!za) return out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
    std::string name = st.name;
    out[name] = name.back() == '/' ? -1 : static_cast<int64_t>(st.size);
  }
  zip_close(za);
  return out;
}

void Write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    WorkFolder = dir_.path();
    SettingsFile.SetFileName(dir_.path() / "QUARLE.ini");
    Write(src_ / "meet.qrl", "0123456789");
    Write(src_ / "出力" / "結果.docx", "abc");
    fs::create_directories(src_ / "empty");
    fs::create_directories(out_);
  }
  void TearDown() override {
    DBDisConnect();
    Mod0000::SetFolderBrowser({});
  }
  test::TempDir dir_;
  fs::path src_ = dir_.path() / "県大会";
  fs::path out_ = dir_.path() / "out";
};

TEST_F(ArchiveTest, FolderIsPackedWholeUnderItsOwnName) {
  ScriptedPrompter prompter;
  const fs::path zip_file = out_ / "x.ZIP";
  ASSERT_TRUE(MakeZip(zip_file.string(), src_.string() + "/"));
  const std::map<std::string, int64_t> expected{
      {"県大会/", -1},      {"県大会/empty/", -1},        {"県大会/meet.qrl", 10},
      {"県大会/出力/", -1}, {"県大会/出力/結果.docx", 3},
  };
  EXPECT_EQ(Listing(zip_file), expected);
  EXPECT_TRUE(prompter.messages.empty());

  // The same listing through the archive tool, where it is installed.
  if (std::system("command -v unzip >/dev/null 2>&1") == 0) {
    std::string cmd =
        "unzip -l '" + zip_file.string() + "' > '" + (out_ / "list.txt").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out_ / "list.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("県大会/出力/結果.docx"), std::string::npos) << text;
    EXPECT_NE(text.find("5 files"), std::string::npos) << text;
  }
}

// A folder entry keeps the folder's own permissions: unpacked, it is no more open than it was.
TEST_F(ArchiveTest, FolderEntriesKeepTheFoldersOwnMode) {
  ScriptedPrompter prompter;
  fs::permissions(src_, fs::perms(0750));
  fs::permissions(src_ / "empty", fs::perms(0700));
  fs::permissions(src_ / "出力", fs::perms(0755));
  const fs::path zip_file = out_ / "x.zip";
  ASSERT_TRUE(MakeZip(zip_file.string(), src_.string()));
  std::map<std::string, uint32_t> modes;
  int err = 0;
  zip_t* za = zip_open(zip_file.c_str(), ZIP_RDONLY, &err);
  ASSERT_NE(za, nullptr);
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    const std::string name = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    zip_file_get_external_attributes(za, static_cast<zip_uint64_t>(i), 0, &system, &attributes);
    if (name.back() == '/') {
      EXPECT_EQ(system, ZIP_OPSYS_UNIX) << name;
      modes[name] = attributes >> 16;
    }
  }
  zip_close(za);
  const std::map<std::string, uint32_t> expected{{"県大会/", S_IFDIR | 0750},
                                                 {"県大会/empty/", S_IFDIR | 0700},
                                                 {"県大会/出力/", S_IFDIR | 0755}};
  EXPECT_EQ(modes, expected);
}

// The packing killed at random moments: the chosen name holds nothing (a first archive) or a
// whole archive, as the archive tool tests it, never an empty or half-written one, and nothing is
// left beside it: the archive is written unnamed and named only once whole. (Replacing an
// archive, it takes a hidden temporary name for the instant before its rename; a kill in that
// instant leaves that whole archive, which the next packing removes.)
TEST_F(ArchiveTest, KilledMidwayTheNameHoldsNothingOrAWholeArchive) {
  ASSERT_EQ(std::system("command -v unzip >/dev/null 2>&1"), 0)
      << "unzip is missing (scripts/install-deps installs it)";
  // Files that do not compress, so that the packing takes a while.
  std::mt19937 bytes_rng(79);
  for (int i = 0; i < 6; ++i) {
    std::string data(1 << 20, '\0');
    for (char& c : data) c = static_cast<char>(bytes_rng());
    Write(src_ / ("photo" + std::to_string(i) + ".jpg"), data);
  }
  const fs::path zip_file = out_ / "県大会zip.zip";
  auto tested = [&](const fs::path& file) {
    const std::string cmd = "unzip -tq '" + file.string() + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
  };
  auto beside = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(out_)) {
      const std::string name = e.path().filename().string();
      if (name != zip_file.filename().string()) names.push_back(name);
    }
    return names;
  };
  const auto start = std::chrono::steady_clock::now();
  {
    ScriptedPrompter prompter;
    ASSERT_TRUE(MakeZip(zip_file.string(), src_.string()));
  }
  const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - start)
                         .count();
  const std::map<std::string, int64_t> expected = Listing(zip_file);
  ASSERT_EQ(expected.size(), 11u);

  const int kills = test::KillCount(12);
  std::mt19937 rng(20260779);  // the same kill moments on every run
  std::uniform_int_distribution<int> moment(0, static_cast<int>(whole + whole / 2 + 1));
  int absent = 0, whole_archives = 0, left_beside = 0;
  for (int kill = 1; kill <= kills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    // Every other kill packs a first archive, the others replace one.
    if (kill % 2 == 1) fs::remove(zip_file);
    ASSERT_TRUE(test::KilledMidway(std::chrono::milliseconds(moment(rng)), [&](const auto& ready) {
      ScriptedPrompter prompter;
      ready();
      for (;;) MakeZip(zip_file.string(), src_.string());
    }));
    if (fs::exists(zip_file)) {
      EXPECT_TRUE(tested(zip_file)) << "the archive under the name is not whole";
      EXPECT_EQ(Listing(zip_file), expected);
      ++whole_archives;
    } else {
      ++absent;
    }
    for (const std::string& name : beside()) {
      EXPECT_TRUE(IsSideTempOf(name, zip_file.filename().string())) << name;
      EXPECT_TRUE(tested(out_ / name)) << name << " holds part of an archive";
      ++left_beside;
    }
  }
  ScriptedPrompter prompter;
  ASSERT_TRUE(MakeZip(zip_file.string(), src_.string()));
  EXPECT_TRUE(tested(zip_file));
  EXPECT_EQ(Listing(zip_file), expected);
  EXPECT_EQ(beside(), std::vector<std::string>{});
  std::cout << "[ crash    ] " << kills << " kills of a packing (" << whole << " ms): " << absent
            << " left no archive, " << whole_archives << " a whole one, " << left_beside
            << " a temporary file beside it\n";
}

TEST_F(ArchiveTest, PackingAgainReplacesTheEntryAndKeepsOthers) {
  ScriptedPrompter prompter;
  const fs::path zip_file = out_ / "x.zip";
  Write(dir_.path() / "other.txt", "other");
  ASSERT_TRUE(MakeZip(zip_file.string(), (dir_.path() / "other.txt").string()));
  ASSERT_TRUE(MakeZip(zip_file.string(), src_.string()));
  fs::remove_all(src_ / "出力");
  Write(src_ / "meet.qrl", "01234");
  ASSERT_TRUE(MakeZip(zip_file.string(), src_.string()));
  const std::map<std::string, int64_t> expected{
      {"other.txt", 5}, {"県大会/", -1}, {"県大会/empty/", -1}, {"県大会/meet.qrl", 5}};
  EXPECT_EQ(Listing(zip_file), expected);
}

TEST_F(ArchiveTest, ArchiveInsideTheFolderIsNotPackedIntoItself) {
  ScriptedPrompter prompter;
  const fs::path zip_file = src_ / "selfzip.zip";
  ASSERT_TRUE(MakeZip(zip_file.string(), src_.string()));
  EXPECT_EQ(Listing(zip_file).count("県大会/selfzip.zip"), 0u);
  EXPECT_EQ(Listing(zip_file).count("県大会/meet.qrl"), 1u);
}

TEST_F(ArchiveTest, WrongExtensionAndMissingSourceAreRefusedWithTheirMessages) {
  struct Case {
    std::string zip;
    std::string source;
    std::string message;
  };
  const std::string zi = (out_ / "meet.zi").string();
  const std::string missing = (dir_.path() / "nothing").string();
  const Case cases[] = {
      {zi, src_.string(), "Invalid Extension Name -" + zi},
      {(out_ / "zip").string(), src_.string(),
       "Invalid Extension Name -" + (out_ / "zip").string()},
      {(out_ / "m.zip").string(), missing, missing + "- Not Found."},
  };
  for (const Case& c : cases) {
    ScriptedPrompter prompter;
    EXPECT_FALSE(MakeZip(c.zip, c.source));
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text, c.message);
    EXPECT_EQ(prompter.messages[0].buttons, MsgButtons::kOk);
    EXPECT_FALSE(fs::exists(c.zip));
  }
}

TEST(ArchiveName, CompetitionNameCannotLeaveTheChosenFolder) {
  struct Case {
    const char* name;
    const char* file;
  };
  const Case cases[] = {
      {"第50回県選手権", "第50回県選手権zip.zip"},
      {"", "zip.zip"},
      {"../../etc/x", "____etc_xzip.zip"},
      {"a/b\\c", "a_b_czip.zip"},
      {"..", "_zip.zip"},
      {"v1.2 大会", "v1.2 大会zip.zip"},
      {"line\r\nbreak", "line__breakzip.zip"},
  };
  for (const Case& c : cases) EXPECT_EQ(ArchiveFileName(c.name), c.file) << c.name;
}

TEST_F(ArchiveTest, MaintenanceCommandCompactsPacksAndReopens) {
  const fs::path meet_folder = dir_.path() / "meets";
  fs::create_directories(meet_folder);
  const fs::path file = meet_folder / "a.qrl";
  MakeCompetition(file, "../秋季大会");
  Write(meet_folder / "memo.txt", "memo");
  FakeMainWindow window;
  ScriptedPrompter prompter;
  const MruFolders folders{"/nonexistent", "/nonexistent", "/nonexistent"};
  ASSERT_TRUE(FileOpen(window, file.string(), folders));

  // Cancel in the folder dialog: nothing happens.
  Mod0000::SetFolderBrowser([](const fs::path&, const std::string&) { return std::nullopt; });
  mnuSpetialGetData_Click(window, folders);
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_TRUE(CompetitionDb.IsOpen());

  std::string asked_title;
  Mod0000::SetFolderBrowser([&](const fs::path&, const std::string& title) {
    asked_title = title;
    return std::optional<fs::path>(out_);
  });
  mnuSpetialGetData_Click(window, folders);
  EXPECT_EQ(asked_title, "出力先フォルダを指定してください。");
  const fs::path zip_file = out_ / "__秋季大会zip.zip";
  ASSERT_TRUE(fs::exists(zip_file));
  const auto listing = Listing(zip_file);
  EXPECT_EQ(listing.size(), 3u);
  EXPECT_EQ(listing.count("meets/a.qrl"), 1u);
  EXPECT_EQ(listing.count("meets/memo.txt"), 1u);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, "zip圧縮ができたらOKにしてね");
  EXPECT_EQ(prompter.messages[0].title, "ｷﾀ━━━━(ﾟ∀ﾟ)━━━━ !!!!!");
  EXPECT_TRUE(CompetitionDb.IsOpen());
  EXPECT_EQ(window.caption, "../秋季大会 - Ryvale");
}

}  // namespace
}  // namespace ryvale::app
