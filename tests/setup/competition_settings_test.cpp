#include "setup/competition_settings.h"

#include <gtest/gtest.h>

#include <set>

#include "setup/setup_fixture.h"

namespace ryvale::setup {
namespace {

using test::CompetitionFileTest;

class CompetitionSettingsTest : public CompetitionFileTest {
 protected:
  // A form loaded from the file, reading month/day dates in 2010.
  std::unique_ptr<CompetitionSettingsForm> LoadedForm() {
    auto form = std::make_unique<CompetitionSettingsForm>(db_);
    form->SetCurrentYearForTesting(std::chrono::year(2010));
    EXPECT_TRUE(form->Form_Load());
    return form;
  }
  void AddEvent(const char* d0, const char* d1, const char* d2) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [日付0], [日付1], [日付2]) "
        "VALUES ('一般男子', '100m', ?, ?, ?)",
        Opt(d0), Opt(d1), Opt(d2));
  }
  static std::optional<std::string> Opt(const char* s) {
    return s ? std::optional<std::string>(s) : std::nullopt;
  }
  std::vector<std::optional<std::string>> EventDates() {
    std::vector<std::optional<std::string>> out;
    Statement st =
        db_.Prepare("SELECT [日付0], [日付1], [日付2] FROM [マスタ_実施競技] ORDER BY [ID]");
    while (st.Step()) {
      for (int c = 0; c < 3; ++c) out.push_back(st.OptText(c));
    }
    return out;
  }
};

TEST(PropertyKeyTable, HoldsEveryKeyOnceWithItsControlArrays) {
  std::set<std::string_view> keys;
  std::set<int> texts, checks, combos;
  for (const PropertyKey& k : PropertyKeys()) {
    EXPECT_TRUE(keys.insert(k.key).second) << k.key;
    auto& indexes = k.control == PropertyControl::kText    ? texts
                    : k.control == PropertyControl::kCheck ? checks
                                                           : combos;
    EXPECT_TRUE(indexes.insert(k.index).second) << k.key;
    EXPECT_EQ(k.limit_bytes == 0, k.control == PropertyControl::kCheck) << k.key;
  }
  EXPECT_EQ(keys.size(), 36u);
  // txtProperty(0..18), chkProperty(0..15), cboProperty(0): no gaps.
  EXPECT_EQ(texts.size(), 19u);
  EXPECT_EQ(*texts.rbegin(), 18);
  EXPECT_EQ(checks.size(), 16u);
  EXPECT_EQ(*checks.rbegin(), 15);
  EXPECT_EQ(combos, std::set<int>{0});
  EXPECT_EQ(FindPropertyKey("所属別選択0"), nullptr);
  EXPECT_EQ(FindPropertyKey("陸協コード")->limit_bytes, 2);
  EXPECT_EQ(FindPropertyKey("県出場表記変更")->caption, "県出場　　表記変更");
}

TEST_F(CompetitionSettingsTest, EmptyTableShowsTheDefaultsAndOkCreatesEveryKey) {
  auto form = LoadedForm();
  const std::pair<const char*, const char*> shown[] = {
      {"競技会名", ""},
      {"期日1", ""},
      {"入賞順位", "8"},
      {"第1ラウンド呼称", "予選"},
      {"第2ラウンド呼称", "準決勝"},
      {"第3ラウンド呼称", "決勝"},
      {"集計除外部門", "オープン"},
      {"県大会出場表記変更", "県大会出場"},
      {"県出場表記変更", "県出場"},
      {"測定区分", ""},
      {"非公認競技会", "0"},
      {"種目改ページ", "0"},
  };
  for (const auto& [key, value] : shown) EXPECT_EQ(form->Value(key), value) << key;

  ASSERT_TRUE(form->cmdOK_Click());
  EXPECT_EQ(PropertyRows(), 36);
  for (const PropertyKey& k : PropertyKeys()) {
    const std::optional<std::string> stored = Stored(std::string(k.key));
    if (k.control == PropertyControl::kCheck) {
      EXPECT_EQ(stored, "0") << k.key;
    } else if (k.default_value.empty()) {
      EXPECT_EQ(stored, std::nullopt) << k.key;
    } else {
      EXPECT_EQ(stored, k.default_value) << k.key;
    }
  }
  EXPECT_EQ(form->Result().caption, "Ryvale");
  EXPECT_TRUE(form->Result().record_application_enabled);
  EXPECT_TRUE(prompter_.messages.empty());
}

TEST_F(CompetitionSettingsTest, StoredForms) {
  struct Case {
    const char* key;
    std::string shown;
    std::optional<std::string> stored;
  };
  const Case cases[] = {
      {"競技会名", "第1回\r\n記録会\r", "第1回記録会"},  // pasted line breaks go
      {"競技場名", "   ", "   "},                        // blanks are kept, not NULL
      {"主催団体", "", std::nullopt},                    // empty is NULL
      {"主管", "\r\n", ""},                              // only line breaks: "", not NULL
      {"入賞順位", "", std::nullopt},                    // the default does not come back
      {"第1ラウンド呼称", " 予選 ", " 予選 "},
      {"測定区分", "", std::nullopt},
      {"測定区分", "2", "2"},
      {"非公認競技会", "1", "1"},
      {"氏名カナ", "0", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    PropertyValues values = DefaultPropertyValues();
    values[c.key] = c.shown;
    SaveProperties(db_, values);
    EXPECT_EQ(Stored(c.key), c.stored);
  }
  // Each save found the rows of the one before instead of adding new ones.
  EXPECT_EQ(PropertyRows(), 36);
}

TEST_F(CompetitionSettingsTest, LoadShowsStoredRowsAndNullAsEmpty) {
  AddProperty("入賞順位", std::nullopt);
  AddProperty("競技会名", "県選手権");
  AddProperty("競技会名", "二つ目の行");
  AddProperty("測定区分", "3");
  const std::pair<const char*, std::optional<std::string>> checks[] = {
      {"非公認競技会", "1"},       {"総合順位全出力", "0"}, {"自動切り上げ", std::nullopt},
      {"ラウンド通過表示", "abc"}, {"氏名カナ", "2"},       {"所属カナ", "1.0"},
  };
  for (const auto& [key, value] : checks) AddProperty(key, value);

  auto form = LoadedForm();
  EXPECT_EQ(form->Value("入賞順位"), "");  // NULL shows empty, not the default "8"
  EXPECT_EQ(form->Value("競技会名"), "県選手権");
  EXPECT_EQ(form->Value("測定区分"), "3");
  EXPECT_EQ(form->Value("第1ラウンド呼称"), "予選");
  EXPECT_EQ(form->Value("非公認競技会"), "1");
  EXPECT_EQ(form->Value("総合順位全出力"), "0");
  EXPECT_EQ(form->Value("自動切り上げ"), "0");
  EXPECT_EQ(form->Value("ラウンド通過表示"), "0");
  EXPECT_EQ(form->Value("氏名カナ"), "0");
  EXPECT_EQ(form->Value("所属カナ"), "1");
}

TEST_F(CompetitionSettingsTest, RowsTheDialogDoesNotOwnSurvive) {
  AddProperty("所属別選択0", "北高");
  AddProperty("所属別選択7", "南高");
  AddProperty("競技会名", "旧名");
  AddProperty("競技会名", "重複行");
  auto form = LoadedForm();
  form->SetValue("競技会名", "新名");
  ASSERT_TRUE(form->cmdOK_Click());
  ASSERT_TRUE(form->cmdOK_Click());  // a second save adds nothing either

  EXPECT_EQ(Stored("所属別選択0"), "北高");
  EXPECT_EQ(Stored("所属別選択7"), "南高");
  EXPECT_EQ(Stored("競技会名"), "新名");
  // The second row of a doubled key is left as it was.
  EXPECT_EQ(db_.QueryText("SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = '競技会名' "
                          "ORDER BY rowid DESC LIMIT 1"),
            "重複行");
  EXPECT_EQ(PropertyRows(), 36 + 3);
}

TEST_F(CompetitionSettingsTest, DateBoxesAreNormalised) {
  struct Case {
    const char* typed;
    const char* shown;
    bool readable;
  };
  const Case cases[] = {
      {"2010/5/3", "2010/05/03", true},
      {"2010-05-03", "2010/05/03", true},
      {"2010年5月3日", "2010/05/03", true},
      {"２０１０／５／３", "2010/05/03", true},
      {" 10/5/3 ", "2010/05/03", true},
      {"5/3", "2010/05/03", true},  // month and day: the current year
      {"2012/2/29", "2012/02/29", true},
      {"", "", true},
      {"   ", "   ", true},
      {"2010/2/29", "2010/2/29", false},
      {"2010/13/1", "2010/13/1", false},
      {"五月三日", "五月三日", false},
      {"2010/5/3 9:30", "2010/5/3 9:30", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    prompter_.messages.clear();
    auto form = LoadedForm();
    form->SetValue("期日2", c.typed);
    EXPECT_EQ(form->DateCheck("期日2"), c.readable);
    EXPECT_EQ(form->Value("期日2"), c.shown);
    if (c.readable) {
      EXPECT_TRUE(prompter_.messages.empty());
    } else {
      ASSERT_EQ(prompter_.messages.size(), 1u);
      EXPECT_EQ(prompter_.messages[0].text, "日付を正しく入力してください");
      EXPECT_EQ(prompter_.messages[0].title, "日付エラー");
      EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kCritical);
    }
  }
  // Only the two date boxes are dates.
  auto form = LoadedForm();
  form->SetValue("大会コード", "2010/5/3");
  EXPECT_TRUE(form->DateCheck("大会コード"));
  EXPECT_EQ(form->Value("大会コード"), "2010/5/3");
}

TEST_F(CompetitionSettingsTest, ChangedFirstDayOffersTheShift) {
  struct Case {
    const char* what;
    std::optional<std::string> stored_first_day;
    const char* typed_first_day;
    bool asked;
    MsgAnswer answer;
    std::vector<std::optional<std::string>> dates_after;
    bool shifted;
  };
  using D = std::vector<std::optional<std::string>>;
  const D before = {"05/01", "05/02", std::nullopt};
  const Case cases[] = {
      {"a week later, yes", "2010/05/01", "2010/05/08", true, MsgAnswer::kYes,
       D{"05/08", "05/09", std::nullopt}, true},
      {"a week earlier typed short, yes", "2010/05/08", "2010/5/1", true, MsgAnswer::kYes,
       D{"04/24", "04/25", std::nullopt}, true},
      {"answered no", "2010/05/01", "2010/05/08", true, MsgAnswer::kNo, before, false},
      {"same day in another notation", "2010/5/1", "2010/5/1", true, MsgAnswer::kYes, before, true},
      {"unchanged", "2010/05/01", "2010/05/01", false, MsgAnswer::kYes, before, false},
      {"first day given", std::nullopt, "2010/05/08", false, MsgAnswer::kYes, before, false},
      {"first day emptied", "2010/05/01", "", false, MsgAnswer::kYes, before, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_.Execute("DELETE FROM [マスタ_実施競技]");
    db_.Execute("DELETE FROM [マスタ_プロパティ]");
    AddEvent("05/01", "05/02", nullptr);
    if (c.stored_first_day) AddProperty("期日1", c.stored_first_day);
    prompter_.messages.clear();
    prompter_.message_answers = {c.answer};

    auto form = LoadedForm();
    form->SetValue("期日1", c.typed_first_day);
    ASSERT_TRUE(form->cmdOK_Click());
    ASSERT_EQ(prompter_.messages.size(), c.asked ? 1u : 0u);
    if (c.asked) {
      EXPECT_EQ(prompter_.messages[0].text,
                "期日が変更されました。\r種目設定の日付変更をあわせて実施しますか？");
      EXPECT_EQ(prompter_.messages[0].buttons, MsgButtons::kYesNo);
      EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kInformation);
    }
    EXPECT_EQ(EventDates(), c.dates_after);
    EXPECT_EQ(form->Result().dates_shifted, c.shifted);
    // The new first day is stored whatever the answer.
    const std::string typed = c.typed_first_day;
    EXPECT_EQ(Stored("期日1"),
              typed.empty() ? std::nullopt : std::optional<std::string>(form->Value("期日1")));
  }
}

// A date that does not read as a date is never stored: OK tells the operator, keeps the
// dialog open with the box to correct, and saves nothing until both boxes hold dates.
TEST_F(CompetitionSettingsTest, OkWithAnUnreadableDateSavesNothingAndStaysOpen) {
  struct Case {
    const char* key;
    const char* typed;
  } cases[] = {{"期日1", "2025/13/45"}, {"期日2", "2010/05/32"}, {"期日1", "五月一日"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.typed);
    db_.Execute("DELETE FROM [マスタ_プロパティ]");
    AddProperty("期日1", "2010/05/01");
    AddProperty("期日2", "2010/05/02");
    AddProperty("競技会名", "旧大会");
    db_.Execute("DELETE FROM [マスタ_実施競技]");
    AddEvent("05/01", nullptr, nullptr);
    prompter_.messages.clear();
    auto form = LoadedForm();
    form->SetValue("競技会名", "新大会");
    form->SetValue(c.key, c.typed);
    EXPECT_FALSE(form->DateCheck(c.key));  // the box loses the focus
    EXPECT_FALSE(form->cmdOK_Click());
    ASSERT_EQ(prompter_.messages.size(), 2u) << "told again at OK, and asked nothing more";
    EXPECT_EQ(prompter_.messages[1].text, "日付を正しく入力してください");
    EXPECT_EQ(prompter_.messages[1].title, "日付エラー");
    EXPECT_EQ(form->Result().unreadable_date_key, c.key);
    EXPECT_FALSE(form->Result().saved);
    EXPECT_EQ(Stored("期日1"), "2010/05/01");
    EXPECT_EQ(Stored("期日2"), "2010/05/02");
    EXPECT_EQ(Stored("競技会名"), "旧大会") << "nothing of the dialog is stored";
    EXPECT_EQ(form->Value(c.key), c.typed) << "the box keeps the text to correct";
    // Corrected, OK saves.
    form->SetValue(c.key, "2010/5/3");
    ASSERT_TRUE(form->cmdOK_Click());
    EXPECT_TRUE(form->Result().unreadable_date_key.empty());
    EXPECT_EQ(Stored(c.key), "2010/05/03");
    EXPECT_EQ(Stored("競技会名"), "新大会");
  }
}

TEST_F(CompetitionSettingsTest, OkGivesTheCaptionAndTheRecordApplicationMenus) {
  struct Case {
    const char* name;
    const char* uncertified;
    const char* caption;
    bool enabled;
  };
  const Case cases[] = {
      {"県選手権", "0", "県選手権 - Ryvale", true},
      {"", "1", "Ryvale", false},
      {"市民大会", "1", "市民大会 - Ryvale", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    auto form = LoadedForm();
    form->SetValue("競技会名", c.name);
    form->SetValue("非公認競技会", c.uncertified);
    ASSERT_TRUE(form->cmdOK_Click());
    EXPECT_TRUE(form->Result().saved);
    EXPECT_EQ(form->Result().caption, c.caption);
    EXPECT_EQ(form->Result().record_application_enabled, c.enabled);
  }
}

TEST_F(CompetitionSettingsTest, FailedSaveWritesNothingIsReportedAndKeepsTheDialogOpen) {
  AddProperty("競技会名", "旧名");
  AddProperty("期日1", "2010/05/01");
  // The last key of the table cannot be written: everything before it must be undone.
  db_.ExecScript(
      "CREATE TEMP TRIGGER refuse AFTER INSERT ON [マスタ_プロパティ] "
      "WHEN NEW.[プロパティ名] = '種目改ページ' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  prompter_.error_box_answers = {Mod0070::kLeave};
  auto form = LoadedForm();
  form->SetValue("競技会名", "新名");
  form->SetValue("期日1", "2010/05/08");

  EXPECT_FALSE(form->cmdOK_Click());
  EXPECT_FALSE(form->Result().saved);
  ASSERT_EQ(prompter_.error_boxes.size(), 1u);
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, "更新に失敗しました");
  EXPECT_EQ(PropertyRows(), 2);
  EXPECT_EQ(Stored("競技会名"), "旧名");
  EXPECT_EQ(Stored("期日1"), "2010/05/01");
  EXPECT_FALSE(db_.InTransaction());

  // Once the fault is gone the same dialog saves, and the first day still counts as changed.
  db_.ExecScript("DROP TRIGGER refuse");
  prompter_.messages.clear();
  prompter_.message_answers = {MsgAnswer::kNo};
  EXPECT_TRUE(form->cmdOK_Click());
  EXPECT_EQ(Stored("競技会名"), "新名");
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].buttons, MsgButtons::kYesNo);
}

TEST_F(CompetitionSettingsTest, AnotherUsersLockFailsTheSaveWholeUntilReleased) {
  AddProperty("競技会名", "旧名");
  db_.SetBusyTimeout(20);
  Database other(path_);
  other.ExecScript("BEGIN IMMEDIATE");
  prompter_.error_box_answers = {Mod0070::kLeave};
  auto form = LoadedForm();
  form->SetValue("競技会名", "新名");
  EXPECT_FALSE(form->cmdOK_Click());
  EXPECT_EQ(prompter_.messages.back().text, "更新に失敗しました");

  other.ExecScript("ROLLBACK");
  EXPECT_EQ(
      *other.QueryText("SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = '競技会名'"),
      "旧名");
  EXPECT_EQ(*other.QueryInt("SELECT COUNT(*) FROM [マスタ_プロパティ]"), 1);
  EXPECT_TRUE(form->cmdOK_Click());
  EXPECT_EQ(
      *other.QueryText("SELECT [値] FROM [マスタ_プロパティ] WHERE [プロパティ名] = '競技会名'"),
      "新名");
}

TEST_F(CompetitionSettingsTest, UnreadablePropertiesStopTheDialogInsteadOfShowingDefaults) {
  db_.ExecScript("DROP TABLE [マスタ_プロパティ]");
  prompter_.error_box_answers = {Mod0070::kLeave};
  CompetitionSettingsForm form(db_);
  EXPECT_FALSE(form.Form_Load());
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
}

}  // namespace
}  // namespace ryvale::setup
