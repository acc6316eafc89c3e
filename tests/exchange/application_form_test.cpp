#include "exchange/application_form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/ini_file.h"
#include "core/schema.h"
#include "core/settings_keys.h"
#include "office/xlsx/workbook.h"
#include "output/excel/excel_templates.h"
#include "output/printed_pages.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "support/build_paths.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;
using xlsx::Workbook;

class ApplicationFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ini_ = SettingsFile.FileName();
    SettingsFile.SetFileName(dir_.path() / "QUARLE.ini");
    excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
    db_ = Database(dir_.path() / "meet.qrl", Database::Mode::kCreate);
    schema::CreateTables(db_);
    schema::FillTemplateRows(db_);
    Properties({{"競技会名", "県陸上競技選手権"},
                {"大会コード", "24330123"},
                {"競技場名", "県営陸上競技場"},
                {"競技場コード", "331010"},
                {"陸協名", "岡山陸協"},
                {"主催団体", "岡山陸上競技協会"},
                {"期日1", "2024/05/03"},
                {"期日2", "2024/05/04"}});
  }
  void TearDown() override {
    excel::SetTemplateFolderForTesting({});
    SettingsFile.SetFileName(saved_ini_);
  }

  void Properties(const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [k, v] : values) {
      db_.Execute("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", k);
      db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", k, v);
    }
  }
  // Events in display order; a null 規格 is stored as NULL.
  void Event(int order, const std::string& division, const std::string& name,
             std::optional<std::string> kikaku) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [規格], [種目種類])"
        " VALUES (?, ?, ?, ?, 0)",
        order, division, name, kikaku);
  }
  ApplicationFormResult Run(ApplicationFormTexts& texts, bool save = true) {
    return Frm4090::ExecExcel(db_, nullptr, texts, Frm4090::GetMstProperty(db_), out_, save);
  }

  test::TempDir dir_;
  Database db_;
  test::ScriptedPrompter prompter_;
  fs::path saved_ini_;
  fs::path out_ = dir_.path() / "24330123_記録公認申請書.xlsx";
};

TEST_F(ApplicationFormTest, FillsEveryCellOfTheFormAndKeepsOnlyItsSheet) {
  Event(2, "男子", "110mH", "1.067m");
  Event(1, "女子", "砲丸投", "4.000kg");
  Event(3, "男子", "100m", std::nullopt);
  Event(4, "男子", "200m", "");
  Event(5, "共通", "やり投", "800g");
  ApplicationFormTexts texts{"会長　太郎\r\n", "2024-05-10", "岡山\n記録", "岡山市北区", "1-2-3\r"};
  const ApplicationFormResult r = Run(texts);
  ASSERT_TRUE(r.Written);
  EXPECT_TRUE(r.Left.empty());
  // The texts come back without their line breaks.
  EXPECT_EQ(texts.Kaicho, "会長　太郎");
  EXPECT_EQ(texts.Shinseisha, "岡山記録");
  EXPECT_EQ(texts.Address2, "1-2-3");

  Workbook wb = Workbook::Open(out_);
  ASSERT_EQ(wb.SheetCount(), 1);
  const xlsx::Sheet& s = wb.sheet(0);
  EXPECT_EQ(s.Name(), "公認申請書");
  const struct {
    const char* cell;
    const char* value;
  } cells[] = {{"C5", "会長　太郎"},
               {"I3", "2024年5月10日"},
               {"H6", "岡山記録"},
               {"H7", "岡山市北区"},
               {"H8", "1-2-3"},
               {"D18", "県陸上競技選手権"},
               {"J18", "24330123"},
               {"D20", "岡山陸上競技協会"},
               {"D22", "県営陸上競技場"},
               {"J22", "331010"},
               {"D24", "2024年5月3日(金)～2024年5月4日(土)"},
               // Events with a 規格 in display order, NULL and "" left out.
               {"B27", "女子砲丸投"},
               {"D27", "4.000kg"},
               {"B28", "男子110mH"},
               {"D28", "1.067m"},
               {"B29", "共通やり投"},
               {"D29", "800g"},
               {"B30", ""},
               {"G27", ""}};
  for (const auto& c : cells) {
    const xlsx::CellRef ref = *xlsx::ParseCell(c.cell);
    EXPECT_EQ(s.Value(ref.row, ref.col), c.value) << c.cell;
  }
  // The labels of the template are still there.
  EXPECT_EQ(s.Value(1, 2), "記録公認申請書");
}

TEST_F(ApplicationFormTest, FortyEventsFillBothBlocksAndTheRestAreNamed) {
  for (int i = 1; i <= 43; ++i)
    Event(i, "男子", "種目" + std::to_string(i), "規格" + std::to_string(i));
  ApplicationFormTexts texts;
  const ApplicationFormResult r = Run(texts);
  ASSERT_TRUE(r.Written);
  Workbook wb = Workbook::Open(out_);
  const xlsx::Sheet& s = wb.sheet(0);
  const struct {
    int row, col;
    const char* value;
  } cells[] = {{27, 2, "男子種目1"},
               {27, 4, "規格1"},
               {46, 2, "男子種目20"},
               {46, 4, "規格20"},
               {27, 7, "男子種目21"},
               {27, 9, "規格21"},
               {46, 7, "男子種目40"},
               {46, 9, "規格40"},
               {47, 2, ""},
               {47, 7, ""},
               {48, 4, ""}};
  for (const auto& c : cells) EXPECT_EQ(s.Value(c.row, c.col), c.value) << c.row << "," << c.col;
  // Nothing of the events is written below the form's last place.
  for (int row = 47; row <= s.LastRow(); ++row) {
    for (int col = 1; col <= 11; ++col) {
      EXPECT_EQ(s.Value(row, col).find("男子種目"), std::string::npos) << row << "," << col;
    }
  }
  ASSERT_EQ(r.Left.size(), 3u);
  EXPECT_EQ(r.Left[0].Name, "男子種目41");
  ASSERT_EQ(prompter_.messages.size(), 1u);
  for (const char* name : {"男子種目41　規格41", "男子種目42　規格42", "男子種目43　規格43"}) {
    EXPECT_NE(prompter_.messages[0].text.find(name), std::string::npos) << name;
  }
  EXPECT_EQ(prompter_.messages[0].text.find("男子種目40　"), std::string::npos);
}

TEST_F(ApplicationFormTest, SettingsAreSavedOnlyAfterAWrittenWorkbookWhenAsked) {
  SettingsFile.SaveIni(settings::kShinsei, "Kaicho", "前の会長");
  struct Case {
    const char* name;
    bool save;
    bool template_there;
    bool written;
    const char* kaicho_after;
  } cases[] = {{"ticked", true, true, true, "新しい会長"},
               {"unticked", false, true, true, "前の会長"},
               {"template missing", true, false, false, "前の会長"}};
  for (const Case& c : cases) {
    SettingsFile.SaveIni(settings::kShinsei, "Kaicho", "前の会長");
    fs::remove(out_);
    excel::SetTemplateFolderForTesting(c.template_there ? fs::path(RYVALE_BUILD_DIR)
                                                        : dir_.path() / "none");
    prompter_.messages.clear();
    ApplicationFormTexts texts{"新しい会長\r\n", "", "申請者", "住所1", "住所2"};
    EXPECT_EQ(Run(texts, c.save).Written, c.written) << c.name;
    EXPECT_EQ(fs::exists(out_), c.written) << c.name;
    EXPECT_EQ(SettingsFile.GetIni(settings::kShinsei, "Kaicho", ""), c.kaicho_after) << c.name;
    if (!c.template_there) {
      ASSERT_EQ(prompter_.messages.size(), 1u) << c.name;
      EXPECT_NE(prompter_.messages[0].text.find("雛型ファイルが見つかりません"), std::string::npos);
      EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kCritical);
    } else {
      EXPECT_TRUE(prompter_.messages.empty()) << c.name;
    }
  }
  // With the box ticked the texts are stored without their line breaks.
  excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
  ApplicationFormTexts texts{"会長", "", "申\r\n請者", "住所\n1", "住所2"};
  ASSERT_TRUE(Run(texts).Written);
  EXPECT_EQ(SettingsFile.GetIni(settings::kShinsei, "Shinseisha", ""), "申請者");
  EXPECT_EQ(SettingsFile.GetIni(settings::kShinsei, "Address1", ""), "住所1");
  EXPECT_EQ(SettingsFile.GetIni(settings::kShinsei, "Address2", ""), "住所2");
  // SetData reads them back.
  const ApplicationFormTexts loaded = Frm4090::SetData();
  EXPECT_EQ(loaded.Kaicho, "会長");
  EXPECT_EQ(loaded.Address1, "住所1");
  EXPECT_EQ(loaded.Date.size(), 10u);
  EXPECT_EQ(Frm4090::txtDate_LostFocus(loaded.Date), loaded.Date);
}

TEST_F(ApplicationFormTest, ATargetThatCannotBeReplacedIsReportedAndLeftWhole) {
  // A folder in the target's place cannot be replaced by a file, whoever runs the test.
  fs::create_directories(out_);
  { std::ofstream(out_ / "inside.txt") << "old"; }
  ApplicationFormTexts texts{"会長", "", "", "", ""};
  EXPECT_FALSE(Run(texts).Written);
  EXPECT_TRUE(fs::is_directory(out_));
  EXPECT_TRUE(fs::exists(out_ / "inside.txt"));
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kCritical);
  EXPECT_EQ(SettingsFile.GetIni(settings::kShinsei, "Kaicho", ""), "");
}

TEST(ApplicationFormTexts, DateBoxWhenLeft) {
  const struct {
    const char* typed;
    const char* after;
  } cases[] = {{"", ""},
               {"   ", "   "},
               {"2024/05/10", "2024/05/10"},
               {"2024-05-10", "2024/05/10"},
               {"2024/5/1", "2024/05/01"},
               {"2024年5月1日", "2024/05/01"},
               {"2024/02/30", ""},
               {"あした", ""},
               {"12345", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(Frm4090::txtDate_LostFocus(c.typed), c.after) << c.typed;
  }
}

TEST(ApplicationFormTexts, MeetDatesText) {
  EXPECT_EQ(Frm4090::MeetDatesText("2024/05/03", ""), "2024年5月3日(金)");
  EXPECT_EQ(Frm4090::MeetDatesText("2024/05/03", "2024/05/03"),
            "2024年5月3日(金)～2024年5月3日(金)");
  EXPECT_EQ(Frm4090::MeetDatesText("", ""), "");
}

TEST_F(ApplicationFormTest, PropertyChecks) {
  const struct {
    const char* code;
    const char* first_day;
    const char* last_day;
    const char* messages;
  } cases[] = {
      {"24330123", "2024/05/03", "", ""},
      {"24330123", "2025/03/31", "", ""},
      {"24330123", "2025/04/01", "", "●007 競技会コードの頭2桁と開催年が一致していません\r\n"},
      {"24330123", "2023/05/03", "", "●007 競技会コードの頭2桁と開催年が一致していません\r\n"},
      {"2433012", "2024/05/03", "", "●003 競技会コードの桁数が違います\r\n"},
      {"", "2024/05/03", "", "●002 競技会コードが未設定です\r\n"},
      {"24330123", "", "", "●006 開催期日が未設定です\r\n"},
  };
  for (const auto& c : cases) {
    Properties({{"大会コード", c.code}, {"期日1", c.first_day}, {"期日2", c.last_day}});
    EXPECT_EQ(Frm4090::GetMstProperty(db_).Messages, c.messages) << c.code << " " << c.first_day;
  }
  Properties({{"競技会名", ""},
              {"競技場名", ""},
              {"競技場コード", ""},
              {"陸協名", ""},
              {"大会コード", "24330123"},
              {"期日1", "2024/05/03"}});
  EXPECT_EQ(Frm4090::GetMstProperty(db_).Messages,
            "●001 競技会名が未設定です\r\n●004 競技場名が未設定です\r\n"
            "●005 競技場コードが未設定です\r\n●008 陸協名(開催都道府県)が未設定です\r\n");
}

TEST_F(ApplicationFormTest, PrintsOnOnePage) {
  if (!test::HaveLibreOffice()) GTEST_SKIP() << "LibreOffice is not installed";
  for (int i = 1; i <= 40; ++i) {
    Event(i, "一般男子", "種目名の長いハードル" + std::to_string(i), "0.914m/9.14m");
  }
  ApplicationFormTexts texts{"陸連会長名は二十バイ", "2024/05/10", "申請者の名前十文字",
                             "岡山県岡山市北区いろは町一丁目二番", "三号室"};
  ASSERT_TRUE(Run(texts).Written);
  const fs::path pdfs = dir_.path() / "pdf";
  fs::create_directories(pdfs);
  EXPECT_EQ(test::PrintedPages(out_, pdfs), 1);
  if (const char* keep = std::getenv("RYVALE_SCREENSHOTS")) {
    for (const auto& e : fs::directory_iterator(pdfs)) {
      fs::copy_file(e.path(), fs::path(keep) / "application_form.pdf",
                    fs::copy_options::overwrite_existing);
    }
  }
}

}  // namespace
}  // namespace ryvale::exchange
