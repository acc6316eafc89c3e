#include "setup/basic_settings.h"

#include <gtest/gtest.h>

#include "app/startup.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::setup {
namespace {

class BasicSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_ = {WorkFolder,         DefaultFolder,  CertificateDbPath1, CertificateDbPath2,
              CertificateDbPath3, EnterDirection, GridFontSize,       BatchSettings};
    WorkFolder = dir_.path();
    ini_.SetFileName(dir_.path() / "QUARLE.ini");
    CertificateDbPath1 = "/opt/ryvale/Kirokusho.mdb";
    CertificateDbPath2 = "/srv/証書2.mdb";
    CertificateDbPath3 = "";
    EnterDirection = {0, 1, 0, 1, 0, 2};
    GridFontSize = 11;
    BatchSettings = {};
    BatchSettings.Banhen = 1;
    BatchSettings.Busu = 3;
    BatchSettings.SokuhoFile = "/home/u/Sokuho.htm";
  }
  void TearDown() override {
    Mod0070::ResetForTesting();
    WorkFolder = saved_.work;
    DefaultFolder = saved_.def;
    CertificateDbPath1 = saved_.c1;
    CertificateDbPath2 = saved_.c2;
    CertificateDbPath3 = saved_.c3;
    EnterDirection = saved_.enter;
    GridFontSize = saved_.grid;
    BatchSettings = saved_.batch;
  }
  std::string Key(const char* key) { return ini_.GetIni("Settings", key, "<missing>"); }

  struct Saved {
    std::filesystem::path work, def, c1, c2, c3;
    std::array<int16_t, 6> enter;
    int32_t grid;
    BatchSettingsData batch;
  } saved_;
  test::TempDir dir_;
  test::ScriptedPrompter prompter_;
  clsIniIO ini_;
};

TEST_F(BasicSettingsTest, MissingKeysShowTheirDefaultsAndTheRunningValues) {
  const BasicSettingsValues v = LoadBasicSettings(ini_);
  EXPECT_FALSE(v.btn_name_erase);
  EXPECT_FALSE(v.btn_flat);
  EXPECT_TRUE(v.temp_clear);
  EXPECT_EQ(v.font_size_explorer, "12");
  EXPECT_EQ(v.font_size_grid, "11");  // the running grid size, not the table's 9
  EXPECT_EQ(v.def_folder, Mod0000::SystemFolderPath(Mod0000::kCsidlPersonal).string());
  EXPECT_EQ(v.certificate_db,
            (std::array<std::string, 3>{"/opt/ryvale/Kirokusho.mdb", "/srv/証書2.mdb", ""}));
  EXPECT_EQ(v.enter, EnterDirection);
  EXPECT_TRUE(v.banhen);
  EXPECT_FALSE(v.bhn_rep);
  EXPECT_EQ(v.busu, "3");
  EXPECT_EQ(v.busu_relay, "4");
  EXPECT_EQ(v.sokuho_file, "/home/u/Sokuho.htm");
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

TEST_F(BasicSettingsTest, RoundTripThroughTheSettingsFile) {
  BasicSettingsValues v;
  v.btn_name_erase = true;
  v.btn_flat = true;
  v.temp_clear = false;
  v.font_size_explorer = "14";
  v.font_size_grid = "大";  // stored as typed
  v.def_folder = " /home/u/大会\r\n ";
  v.certificate_db = {"  /data/賞状.mdb", "/data/k2.mdb\r\n", ""};
  v.enter = {0, 1, 1, 0, 0, 2};
  v.flag = true;
  v.banhen = false;
  v.bhn_rep = true;  // kept although greyed out
  v.rec_prt = true;
  v.busu = "2";
  v.rec_prt_bhn = true;
  v.st_lst_prt = true;
  v.busu_st_lst = "5";
  v.kirokusho = true;
  v.busu_kojin = "3";
  v.busu_relay = "6";
  v.sokuho = true;
  v.sokuho_file = "/srv/web/速報.htm";
  SaveBasicSettings(ini_, v);
  EXPECT_TRUE(prompter_.error_boxes.empty());

  const std::pair<const char*, const char*> keys[] = {
      {"DefFolder", "/home/u/大会"},
      {"KirokushoFile", "/data/賞状.mdb"},
      {"KirokushoFile2", "/data/k2.mdb"},
      {"KirokushoFile3", ""},
      {"Enter1", "1"},
      {"Enter2", "1"},
      {"Enter5", "2"},
      {"BtnNameErase", "1"},
      {"BtnFlat", "1"},
      {"TempClear", "0"},
      {"FontSizeExplorer", "14"},
      {"FontSizeGrid", "大"},
      {"Banhen", "0"},
      {"BhnRep", "1"},
      {"RecPrt", "1"},
      {"Busu", "2"},
      {"RecPrtBhn", "1"},
      {"StLstPrt", "1"},
      {"BusuStLst", "5"},
      {"Kirokusho", "1"},
      {"Flag", "1"},
      {"BusuKojin", "3"},
      {"BusuRelay", "6"},
      {"Sokuho", "1"},
      {"SokuhoFile", "/srv/web/速報.htm"},
  };
  for (const auto& [key, value] : keys) EXPECT_EQ(Key(key), value) << key;

  // The running copies took the new values at once.
  EXPECT_EQ(CertificateDbPath1, "/data/賞状.mdb");
  EXPECT_EQ(CertificateDbPath3, "");
  EXPECT_EQ(EnterDirection, (std::array<int16_t, 6>{0, 1, 1, 0, 0, 2}));
  EXPECT_EQ(BatchSettings.Busu, 2);
  EXPECT_EQ(BatchSettings.BhnRep, 1);
  EXPECT_EQ(BatchSettings.Banhen, 0);
  EXPECT_EQ(BatchSettings.SokuhoFile, "/srv/web/速報.htm");
  // The grid size and the default folder wait for the next start.
  EXPECT_EQ(GridFontSize, 11);

  const BasicSettingsValues again = LoadBasicSettings(ini_);
  EXPECT_EQ(again.def_folder, "/home/u/大会");
  EXPECT_EQ(again.certificate_db[0], "/data/賞状.mdb");
  EXPECT_TRUE(again.btn_name_erase);
  EXPECT_TRUE(again.btn_flat);
  EXPECT_FALSE(again.temp_clear);
  EXPECT_EQ(again.font_size_grid, "大");
  EXPECT_EQ(again.enter, v.enter);
  EXPECT_TRUE(again.bhn_rep);
  EXPECT_EQ(again.busu_st_lst, "5");
  EXPECT_EQ(again.sokuho_file, "/srv/web/速報.htm");
}

TEST(BoxNumber, LeadingNumberRoundedHalfToEven) {
  const std::pair<const char*, int16_t> cases[] = {
      {"", 0},      {"abc", 0},   {"0", 0},   {"7", 7},         {" 7", 7},
      {"12部", 12}, {"2.5", 2},   {"3.5", 4}, {"2.51", 3},      {"-3", -3},
      {".5", 0},    {"1.5.2", 2}, {"+4", 4},  {"32767", 32767}, {"-32768", -32768},
  };
  for (const auto& [text, number] : cases) EXPECT_EQ(BoxNumber(text), number) << text;
  for (const char* text : {"32768", "-32769", "99999"}) {
    try {
      BoxNumber(text);
      ADD_FAILURE() << text;
    } catch (const Error& e) {
      EXPECT_EQ(e.number(), errnum::kOverflow) << text;
    }
  }
}

TEST_F(BasicSettingsTest, CopyCountsOfThePrintsAreAtLeastOneTheCertificatesAsTyped) {
  struct Case {
    const char* typed;
    const char* busu;         // Busu and BusuStLst
    const char* certificate;  // BusuKojin and BusuRelay
  };
  const Case cases[] = {
      {"", "1", "0"},    {"0", "1", "0"},   {"abc", "1", "0"},  {"-2", "1", "-2"},
      {"2.5", "2", "2"}, {"3.5", "4", "4"}, {"10", "10", "10"}, {"7部", "7", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    BasicSettingsValues v = LoadBasicSettings(ini_);
    v.busu = v.busu_st_lst = v.busu_kojin = v.busu_relay = c.typed;
    SaveBasicSettings(ini_, v);
    EXPECT_EQ(Key("Busu"), c.busu);
    EXPECT_EQ(Key("BusuStLst"), c.busu);
    EXPECT_EQ(Key("BusuKojin"), c.certificate);
    EXPECT_EQ(Key("BusuRelay"), c.certificate);
  }
}

TEST_F(BasicSettingsTest, AFaultyValueGoesToTheHandlerAndContinueWritesTheRest) {
  BasicSettingsValues v = LoadBasicSettings(ini_);
  v.busu = "40000";
  v.sokuho_file = "/srv/after.htm";
  prompter_.error_box_answers = {Mod0070::kContinue};
  SaveBasicSettings(ini_, v);
  ASSERT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_EQ(Key("Busu"), "3");  // the running value was kept
  EXPECT_EQ(Key("SokuhoFile"), "/srv/after.htm");
}

TEST_F(BasicSettingsTest, AnUnwritableSettingsFileIsReportedNotPassedOver) {
  ini_.SetFileName(dir_.path() / "no-such-folder" / "QUARLE.ini");
  prompter_.error_box_answers = {Mod0070::kLeave};
  SaveBasicSettings(ini_, LoadBasicSettings(ini_));
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
}

TEST_F(BasicSettingsTest, UnreadableSwitchIsReportedAndTheOthersStillLoad) {
  ini_.SaveIni("Settings", "BtnFlat", "flat");
  ini_.SaveIni("Settings", "TempClear", "0");
  prompter_.error_box_answers = {Mod0070::kContinue};
  const BasicSettingsValues v = LoadBasicSettings(ini_);
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_FALSE(v.btn_flat);
  EXPECT_FALSE(v.temp_clear);
}

TEST_F(BasicSettingsTest, EnterValueNoRowOffersIsKeptAsStored) {
  EnterDirection = {0, 2, 7, 0, 1, 2};
  EXPECT_FALSE(EnterOptionOffered(1, 2));
  EXPECT_FALSE(EnterOptionOffered(2, 7));
  EXPECT_FALSE(EnterOptionOffered(3, -1));
  EXPECT_TRUE(EnterOptionOffered(4, 1));
  EXPECT_TRUE(EnterOptionOffered(5, 2));
  SaveBasicSettings(ini_, LoadBasicSettings(ini_));
  EXPECT_EQ(Key("Enter1"), "2");
  EXPECT_EQ(Key("Enter2"), "7");
  EXPECT_EQ(Key("Enter5"), "2");
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

TEST_F(BasicSettingsTest, FolderChooser) {
  DefaultFolder = "/home/u/前回/";
  std::vector<std::filesystem::path> starts;
  std::optional<std::filesystem::path> answer;
  Mod0000::FolderBrowser browser = [&](const std::filesystem::path& start,
                                       const std::string& title) {
    starts.push_back(start);
    EXPECT_EQ(title, "フォルダを指定してください。");
    return answer;
  };
  // A folder whose name holds "ERR" is a folder like any other.
  answer = "/data/ERRATA";
  EXPECT_EQ(ChooseDefaultFolder("  /data/start ", browser), "/data/ERRATA");
  answer = "/data/ERR";
  EXPECT_EQ(ChooseDefaultFolder("", browser), "/data/ERR");
  answer.reset();
  EXPECT_EQ(ChooseDefaultFolder("/data", browser), std::nullopt);
  EXPECT_EQ(starts, (std::vector<std::filesystem::path>{"/data/start", "/home/u/前回/", "/data"}));
  EXPECT_EQ(ChooseDefaultFolder("/data", {}), std::nullopt);
  // A chooser that fails changes nothing.
  EXPECT_EQ(ChooseDefaultFolder("/data",
                                [](const std::filesystem::path&,
                                   const std::string&) -> std::optional<std::filesystem::path> {
                                  throw std::runtime_error("no display");
                                }),
            std::nullopt);
}

}  // namespace
}  // namespace ryvale::setup
