#include "core/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/error.h"
#include "core/settings_keys.h"
#include "support/temp_dir.h"

namespace ryvale {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
 protected:
  fs::path Path() const { return dir_.path() / "QUARLE.ini"; }
  void WriteBytes(const std::string& bytes) { std::ofstream(Path(), std::ios::binary) << bytes; }
  std::string ReadBytes() const {
    std::ifstream in(Path(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename());
    return names;
  }

  test::TempDir dir_;
  clsIniIO ini_{Path()};
};

TEST_F(IniFileTest, MissingFileSectionOrKeyReadsTheCallersDefault) {
  EXPECT_EQ(ini_.GetIni("Settings", "MainLeft", "480"), "480");                   // no file
  EXPECT_EQ(clsIniIO().GetIni("Settings", "MainLeft", "480"), "480");             // no file name
  EXPECT_EQ(clsIniIO(dir_.path()).GetIni("Settings", "MainLeft", "480"), "480");  // a folder

  WriteBytes("MainLeft=1\r\n[MRUD]\r\nMainLeft=2\r\n[Settings]\r\nMainTop=3\r\n; MainLeft=4\r\n");
  // A key before any section, in another section, or only in a comment is not the key.
  EXPECT_EQ(ini_.GetIni("Settings", "MainLeft", "480"), "480");
  EXPECT_EQ(ini_.GetIni("Denko", "MainTop", "x"), "x");
  EXPECT_EQ(ini_.GetIni("Settings", "MainTop", "480"), "3");
}

TEST_F(IniFileTest, StoredTextIsReadAsTheProfileFormatReadsIt) {
  struct Case {
    const char* line;
    const char* expected;
  } cases[] = {
      {"Kaicho=", ""},  // present but empty: "", never the default
      {"Kaicho =   ", ""},
      {"Kaicho=abc", "abc"},
      {"  Kaicho  =  a b  ", "a b"},
      {"Kaicho=\"quoted\"", "quoted"},
      {"Kaicho='single'", "single"},
      {"Kaicho=\"unbalanced", "\"unbalanced"},
      {"Kaicho=a=b", "a=b"},
      {"Kaicho=\t\"  inner blanks kept  \"\t", "  inner blanks kept  "},
  };
  for (const Case& c : cases) {
    WriteBytes(std::string("[Shinsei]\r\n") + c.line + "\r\n");
    EXPECT_EQ(ini_.GetIni("Shinsei", "Kaicho", "DEFAULT"), c.expected) << c.line;
  }
  // LF-only line ends and a last line without an end are read too.
  WriteBytes("[Shinsei]\nAddress1=x\nKaicho=y");
  EXPECT_EQ(ini_.GetIni("Shinsei", "Kaicho", ""), "y");
}

TEST_F(IniFileTest, ValuesAreCutAt999BytesWithoutSplittingADoubleByteCharacter) {
  const std::string a = "\x82\xa0";  // "あ" in CP932
  struct Case {
    std::string stored;
    std::string expected;
  } cases[] = {
      {std::string(999, 'x'), std::string(999, 'x')},
      {std::string(1000, 'x'), std::string(999, 'x')},
      {std::string(997, 'x') + a, std::string(997, 'x') + "あ"},
      {std::string(998, 'x') + a, std::string(998, 'x')},  // the half character is dropped
      {std::string(998, 'x') + a + "yy", std::string(998, 'x')},
  };
  for (const Case& c : cases) {
    WriteBytes("[Settings]\r\nSokuhoFile=" + c.stored + "\r\n");
    std::string got = ini_.GetIni("Settings", "SokuhoFile", "");
    EXPECT_EQ(got, c.expected) << "stored " << c.stored.size() << " bytes";
  }
}

TEST_F(IniFileTest, JapaneseTextRoundTripsThroughCp932Bytes) {
  const std::string text = "陸上競技　①㍍～ア";
  ASSERT_TRUE(ini_.SaveIni("Shinsei", "Kaicho", text));
  EXPECT_EQ(ReadBytes(),
            "[Shinsei]\r\nKaicho="
            "\x97\xa4\x8f\xe3\x8b\xa3\x8b\x5a\x81\x40\x87\x40\x87\x62\x81\x60\x83\x41\r\n");
  EXPECT_EQ(ini_.GetIni("Shinsei", "Kaicho", ""), text);

  // Bytes that are not CP932 are reported, not guessed at.
  WriteBytes("[Shinsei]\r\nKaicho=\x82\r\nAddress1=\xef\xbc\xa1\r\n");
  EXPECT_THROW(ini_.GetIni("Shinsei", "Kaicho", ""), EncodingError);
  EXPECT_THROW(ini_.GetIni("Shinsei", "Address1", ""), EncodingError);
}

TEST_F(IniFileTest, NamesMatchWithoutAsciiCaseButTrailBytesExactly) {
  // The file holds CP932: "ア" is 83 41, "ゾ" 83 5D.
  const std::string rest = "[\x83\x41]\r\n\x83\x41=katakana a\r\n[\x83\x5d]\r\nk=zo\r\n";
  WriteBytes("[settings]\r\nmainleft=100\r\n" + rest);
  EXPECT_EQ(ini_.GetIni("SETTINGS", "MainLeft", ""), "100");
  EXPECT_EQ(ini_.GetIni("ア", "ア", ""), "katakana a");
  // "ヂ" is 83 61: a trail byte that looks like a letter is not folded.
  EXPECT_EQ(ini_.GetIni("ヂ", "ア", "none"), "none");
  EXPECT_EQ(ini_.GetIni("ア", "ヂ", "none"), "none");
  // The trail byte of "ゾ" is "]" and must not end the section name.
  EXPECT_EQ(ini_.GetIni("ゾ", "K", ""), "zo");

  // An existing key keeps its spelling; a new key is stored as the writer names it.
  ASSERT_TRUE(ini_.SaveIni("Settings", "MAINLEFT", "200"));
  ASSERT_TRUE(ini_.SaveIni("SETTINGS", "MainTop", "300"));
  EXPECT_EQ(ReadBytes(), "[settings]\r\nmainleft=200\r\nMainTop=300\r\n" + rest);
}

TEST_F(IniFileTest, AWriteKeepsEveryOtherLineOfTheFile) {
  WriteBytes(
      "; written by hand\n"
      "[Settings]\n"
      "MainLeft = 480\n"
      "; keep me\n"
      "WindowState=2\n"
      "\n"
      "[MRUD]\r\n"
      "Dir1=/home/a/x.qrl\r\n"
      "\r\n"
      "[Denko]\r\n"
      "ExtStLst=st");
  ASSERT_TRUE(ini_.SaveIni("Settings", "MainLeft", "600"));
  ASSERT_TRUE(ini_.SaveIni("Settings", "Splitter", "3000"));
  ASSERT_TRUE(ini_.SaveIni("MRUD", "Dir2", "/home/a/y.qrl"));
  ASSERT_TRUE(ini_.SaveIni("SlitVideo", "ComPort", "2"));
  EXPECT_EQ(ReadBytes(),
            "; written by hand\r\n"
            "[Settings]\r\n"
            "MainLeft=600\r\n"
            "; keep me\r\n"
            "WindowState=2\r\n"
            "Splitter=3000\r\n"
            "\r\n"
            "[MRUD]\r\n"
            "Dir1=/home/a/x.qrl\r\n"
            "Dir2=/home/a/y.qrl\r\n"
            "\r\n"
            "[Denko]\r\n"
            "ExtStLst=st\r\n"
            "\r\n"
            "[SlitVideo]\r\n"
            "ComPort=2\r\n");
  // The temporary file of the write is gone.
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"QUARLE.ini"});
}

TEST_F(IniFileTest, TheFirstWriteCreatesTheFileAndAFileModeIsKept) {
  ASSERT_TRUE(ini_.SaveIni("Settings", "WindowState", "0"));
  ASSERT_TRUE(ini_.SaveIni("Settings", "Busu", ""));
  EXPECT_EQ(ReadBytes(), "[Settings]\r\nWindowState=0\r\nBusu=\r\n");
  EXPECT_EQ(ini_.GetIni("Settings", "Busu", "1"), "");

  ASSERT_EQ(::chmod(Path().c_str(), 0640), 0);
  ASSERT_TRUE(ini_.SaveIni("Settings", "WindowState", "2"));
  struct stat st {};
  ASSERT_EQ(::stat(Path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(IniFileTest, TextThatCannotBeAProfileLineIsRefusedAndTheFileKept) {
  WriteBytes("[Settings]\r\nSokuhoFile=a\r\n");
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"Settings", "SokuhoFile", "a\r\nTempClear=0"},  // would add a key
      {"Settings", "SokuhoFile", "a\nb"},
      {"Settings", "SokuhoFile", "emoji 😀"},  // not in CP932
      // Overlong forms of LF and NUL: the bytes would become a line break in the file.
      {"Settings", "SokuhoFile", "x\xC0\x8A[Evil]\xC0\x8AInjected=1"},
      {"Settings", "SokuhoFile", "x\xE0\x80\x8A[Evil]"},
      {"Settings", "SokuhoFile", "x\xC0\x80y"},
      {"Set\xC0\x8Atings", "k", "v"},
      {"Settings", "K\xC0\x8A" "ey", "v"},
      {"Set]tings", "k", "v"},
      {"Settings", "Key=", "v"},
      {"Settings", "[Key", "v"},
      {"Settings", ";Key", "v"},
      {"Settings", "", "v"},
      {"", "Key", "v"},
      {"Settings", " Key", "v"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ini_.SaveIni(c.section, c.key, c.value)) << c.section << "/" << c.key;
  }
  EXPECT_EQ(ReadBytes(), "[Settings]\r\nSokuhoFile=a\r\n");
  // A Japanese section name whose trail byte is "]" is storable.
  EXPECT_TRUE(ini_.SaveIni("ゾ", "k", "v"));
  EXPECT_EQ(ini_.GetIni("ゾ", "k", ""), "v");
}

TEST_F(IniFileTest, AWriteThatCannotBeDoneReportsFalseAndChangesNothing) {
  EXPECT_FALSE(clsIniIO(dir_.path() / "missing" / "QUARLE.ini").SaveIni("Settings", "A", "1"));
  EXPECT_FALSE(clsIniIO().SaveIni("Settings", "A", "1"));
  WriteBytes("[Settings]\r\nA=old\r\n");
  ASSERT_EQ(::chmod(Path().c_str(), 0444), 0);
  EXPECT_FALSE(ini_.SaveIni("Settings", "A", "new"));
  EXPECT_EQ(ini_.GetIni("Settings", "A", ""), "old");
  ASSERT_EQ(::chmod(Path().c_str(), 0644), 0);
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  // A file that cannot be read is not rewritten (that would lose every other setting).
  ASSERT_EQ(::chmod(Path().c_str(), 0200), 0);
  EXPECT_FALSE(ini_.SaveIni("Settings", "B", "1"));
  ASSERT_EQ(::chmod(Path().c_str(), 0644), 0);
  EXPECT_EQ(ReadBytes(), "[Settings]\r\nA=old\r\n");
}

TEST_F(IniFileTest, AnotherInstanceSeesEachWriteAtItsNextRead) {
  clsIniIO other(Path());
  EXPECT_EQ(other.GetIni("MRUD", "Dir1", ""), "");
  ASSERT_TRUE(ini_.SaveIni("MRUD", "Dir1", "/a.qrl"));
  EXPECT_EQ(other.GetIni("MRUD", "Dir1", ""), "/a.qrl");
  ASSERT_TRUE(other.SaveIni("MRUD", "Dir1", "/b.qrl"));
  EXPECT_EQ(ini_.GetIni("MRUD", "Dir1", ""), "/b.qrl");
}

TEST_F(IniFileTest, TwoCopiesWritingAtOnceLoseNoKey) {
  constexpr int kPerWriter = 40;
  auto writer = [this](std::string prefix) {
    clsIniIO own(Path());  // its own instance, as another running copy would have
    for (int i = 0; i < kPerWriter; ++i) {
      EXPECT_TRUE(own.SaveIni("Settings", prefix + std::to_string(i), std::to_string(i)));
    }
  };
  std::thread a(writer, "A"), b(writer, "B");
  a.join();
  b.join();
  for (const char* prefix : {"A", "B"}) {
    for (int i = 0; i < kPerWriter; ++i) {
      EXPECT_EQ(ini_.GetIni("Settings", prefix + std::to_string(i), "lost"), std::to_string(i));
    }
  }
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"QUARLE.ini"});
}

// ---- the table of keys -------------------------------------------------------------------

MachineDefaults Machine() {
  MachineDefaults m;
  m.screen_width_twips = 19200;
  m.screen_height_twips = 14400;
  m.my_documents = "/home/u/Documents";
  m.program_folder = "/opt/ryvale";
  return m;
}

TEST_F(IniFileTest, AnEmptySettingsFileReadsEveryKeyAsItsDefault) {
  WriteBytes("");
  MachineDefaults m = Machine();
  std::set<std::pair<std::string, std::string>> seen;
  for (const SettingKey& k : SettingKeys()) {
    EXPECT_TRUE(seen.emplace(k.section, k.key).second) << "listed twice: " << k.key;
    EXPECT_EQ(ReadSetting(ini_, k.section, k.key, m), SettingDefault(k, m)) << k.key;
  }
}

TEST_F(IniFileTest, MachineDependentDefaultsAndStoredValues) {
  MachineDefaults m = Machine();
  struct Case {
    const char* section;
    const char* key;
    const char* def_folder;
    const char* expected;
  } cases[] = {
      {"Settings", "MainWidth", "", "18240"},
      {"Settings", "MainHeight", "", "13440"},
      {"Settings", "DefFolder", "", "/home/u/Documents"},
      {"Settings", "SokuhoFile", "/data/meet/", "/data/meet/Sokuho.htm"},
      {"Settings", "SokuhoFile", "/data/meet", "/data/meet/Sokuho.htm"},
      {"Settings", "SokuhoFile", "", "/home/u/Documents/Sokuho.htm"},
      {"settings", "kirokushofile3", "", "/opt/ryvale/Kirokusho.docx"},
      {"Denko", "FolderReslut", "", "/home/u/Documents"},
      {"Denko", "ExtReslut", "", "re"},
      {"Settings", "BusuRelay", "", "4"},
      {"Settings", "TempClear", "", "1"},
  };
  for (const Case& c : cases) {
    m.def_folder = c.def_folder;
    EXPECT_EQ(ReadSetting(ini_, c.section, c.key, m), c.expected) << c.key;
  }
  EXPECT_THROW(ReadSetting(ini_, "Settings", "NoSuchKey", m), Error);

  WriteBytes("[SETTINGS]\r\ntempclear=0\r\nMainWidth=\r\n");
  EXPECT_EQ(ReadSetting(ini_, "Settings", "TempClear", m), "0");
  EXPECT_EQ(ReadSetting(ini_, "Settings", "MainWidth", m), "");
}

}  // namespace
}  // namespace ryvale
