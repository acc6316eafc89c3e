#include "gui/programme/heat_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstdlib>
#include <string>

#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "gui/window_test_support.h"
#include "programme/lane_draw.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

class HeatDialogWidget : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_schema_ = ryvale::SchemaVersion;
    saved_folder_ = ryvale::WorkFolder;
    ryvale::WorkFolder = dir_.path();
    ryvale::SchemaVersion = ryvale::schema::kCurrentSchemaDate;
    db_ = ryvale::Database(Path(), ryvale::Database::Mode::kCreate);
    ryvale::schema::CreateTables(db_);
    ryvale::schema::FillTemplateRows(db_);
    Mod4000::LastLaneRule = 0;
    // A field event (not offered), a 100m with a B final and a 200m of two rounds.
    Add("走幅跳", 2, 0, 0, 0, "", "", "");
    b_final_ = Add("100m", 0, 3, 1, 1, "予選", "B決勝", "決勝");
    two_rounds_ = Add("200m", 0, 2, 0, 1, "予選", "", "決勝");
  }
  void TearDown() override {
    Mod4000::LastLaneRule = 0;
    ryvale::SchemaVersion = saved_schema_;
    ryvale::WorkFolder = saved_folder_;
  }
  int32_t Add(const char* name, int kind, int h0, int h1, int h2, const char* n0, const char* n1,
              const char* n2) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [種目種類], [組数0],"
        " [レーン数0], [組数1], [レーン数1], [組数2], [レーン数2], [ラウンド呼称0],"
        " [ラウンド呼称1], [ラウンド呼称2], [通過着0], [通過プラス0], [通過着1], [通過プラス1])"
        " VALUES (?, '一般男子', ?, ?, ?, 8, ?, 8, ?, 8, ?, ?, ?, 2, 2, 2, 2)",
        ++order_, name, kind, h0, h1, h2, n0, n1, n2);
    return static_cast<int32_t>(db_.LastInsertId());
  }
  std::filesystem::path Path() const { return dir_.path() / "meet.qrl"; }
  // An event of a heat of 8 in its first round and in its final, four going on: bibs 101 to 106
  // have run in lanes 1 to 6, placed in lane order; an earlier build put 101 into the final.
  int32_t Run(const char* name) {
    const int32_t id = Add(name, 0, 1, 0, 1, "予選", "", "決勝");
    db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
    for (const int16_t round : {0, 2}) EXPECT_TRUE(Mod0120::Entry_Add0(db_, id, round, 0, 1, 8));
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 100 + [レーン], [競技者名] = '選手' ||"
        " (100 + [レーン]), [参考記録] = '出場' WHERE [種目ID] = ? AND [ラウンド] = 0 AND"
        " [レーン] <= 6",
        id);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [着順] = [画面表示順],"
        " [記録] = 4700 + [画面表示順] WHERE [種目ID] = ? AND [ラウンド] = 0 AND"
        " [画面表示順] <= 6",
        id);
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 101, [競技者名] = '選手101'"
        " WHERE [種目ID] = ? AND [ラウンド] = 2 AND [レーン] = 5",
        id);
    return id;
  }
  // What the final holds: "lane:bib" of its entries and "lane=time" of its results.
  std::string Final(int32_t id) {
    std::string out;
    ryvale::Statement entries = db_.Prepare(
        "SELECT [レーン], [ナンバー] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND"
        " [ラウンド] = 2 AND [ナンバー] IS NOT NULL ORDER BY [レーン]");
    entries.BindAll(id);
    while (entries.Step()) out += entries.Text(0) + ":" + entries.Text(1) + " ";
    ryvale::Statement results = db_.Prepare(
        "SELECT [画面表示順], [記録] FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND"
        " [ラウンド] = 2 AND [記録] IS NOT NULL ORDER BY [画面表示順]");
    results.BindAll(id);
    while (results.Step()) out += results.Text(0) + "=" + results.Text(1) + " ";
    return out;
  }
  // The dialog as the Tool menu opens it on round `round` of event `id`.
  static void Load(Frm4010& dlg, int32_t id, int round) {
    dlg.pmlngSelID = id;
    dlg.pmlngSelRound = round;
    dlg.Form_Load();
    dlg.show();
  }

  ryvale::test::TempDir dir_;
  ryvale::test::ScriptedPrompter prompter_;
  ryvale::Database db_;
  std::string saved_schema_;
  std::filesystem::path saved_folder_;
  int order_ = 0;
  int32_t b_final_ = 0, two_rounds_ = 0;
};

TEST_F(HeatDialogWidget, BFinalEventWithItsCaptions) {
  Frm4010 dlg(db_);
  Load(dlg, b_final_, 0);
  EXPECT_EQ(dlg.windowTitle(), U("自動番組編成"));
  EXPECT_EQ(dlg.cboShumoku->count(), 2);  // the field event is not offered
  EXPECT_EQ(dlg.cboShumoku->currentText(), U("一般男子 100m"));
  EXPECT_EQ(dlg.optRound[0]->text(), U("予選→決勝+B決勝"));
  EXPECT_EQ(dlg.lblQualify[0]->text(), U("3組 2着+2+2着+2 → 1組+1組"));
  EXPECT_EQ(dlg.optRound[1]->text(), U("B決勝 から県大会出場者抽出"));
  EXPECT_TRUE(dlg.optRound[1]->isVisible());
  EXPECT_FALSE(dlg.lblQualify[1]->isVisible());
  EXPECT_TRUE(dlg.optRound[0]->isChecked());
  EXPECT_EQ(dlg.cboRule->count(), 4);
  EXPECT_EQ(dlg.cboRule->currentIndex(), 0);  // 100m: the straight rule
  EXPECT_FALSE(dlg.txtLaneSeed->isEnabled());
  EXPECT_TRUE(dlg.cboRule->isEnabled());
  EXPECT_EQ(dlg.txtBusu->text(), "1");
  EXPECT_TRUE(dlg.chaShiryo1page->isChecked());
  EXPECT_EQ(dlg.cmdOK->text(), U("番編実行(&E)"));
  EXPECT_EQ(dlg.NextRound(), -1);

  dlg.chkSeed->setChecked(true);
  EXPECT_TRUE(dlg.txtLaneSeed->isEnabled());
  EXPECT_FALSE(dlg.cboRule->isEnabled());
  dlg.txtLaneSeed->setText("4,5,3,6,2,7,1,8");
  const QImage img = dlg.grab().toImage();
  EXPECT_FALSE(img.isNull());
  if (const char* keep = std::getenv("RYVALE_SCREENSHOTS")) {
    img.save(QString(keep) + "/frm4010_b_final.png");
  }

  // Another event: its own steps and rule.
  dlg.cboShumoku->setCurrentIndex(1);
  EXPECT_EQ(dlg.pmlngSelID, two_rounds_);
  EXPECT_EQ(dlg.optRound[0]->text(), U("予選→決勝"));
  EXPECT_EQ(dlg.lblQualify[0]->text(), U("2組 2着＋2 → 1組"));
  EXPECT_FALSE(dlg.optRound[1]->isVisible());
  EXPECT_EQ(dlg.cboRule->currentIndex(), 1);
}

TEST_F(HeatDialogWidget, BuildWithoutAStepStaysOpen) {
  Frm4010 dlg(db_);
  Load(dlg, two_rounds_, 9);
  dlg.cmdOK->click();
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, "自動番組編成するラウンドを選択してください");
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.NextRound(), -1);
}

TEST_F(HeatDialogWidget, MaterialWithoutAStepAsksForTheRoundAndPrintsNothing) {
  Frm4010 dlg(db_);
  Load(dlg, two_rounds_, 9);
  EXPECT_TRUE(dlg.cmdShiryo->isEnabled());
  EXPECT_TRUE(dlg.chkDoc->isEnabled());
  dlg.chkDoc->setChecked(true);
  dlg.cmdShiryo->click();
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text, "ラウンドを選択してください");
  EXPECT_EQ(prompter_.messages[0].title, "自動番組編成");
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.NextRound(), -1);
}

// Another operator types into the final while the overwrite question is open. The build does
// not write over it unasked: it asks again, naming what the final holds now; No leaves the
// dialog open and the other operator's input stored, Yes builds.
TEST_F(HeatDialogWidget, WhatAnotherUserTypesWhileTheQuestionIsOpenIsAskedAboutAgain) {
  const struct {
    const char* what;
    const char* sql;   // the other operator's saved input into the final of event ?
    const char* kept;  // the final after No
    const char* again;
  } cases[] = {
      {"a bib",
       "UPDATE [マスタ_エントリー] SET [ナンバー] = 211, [競技者名] = '選手211'"
       " WHERE [種目ID] = ? AND [ラウンド] = 2 AND [レーン] = 2",
       "2:211 5:101 ",
       "前回の確認の後に、上書きされるエントリーや記録へさらに入力されました。\r"
       "すでにエントリーが入力されていますが、上書きしますか？"},
      {"a time",
       "UPDATE [マスタ_トラック記録] SET [レーン] = 5, [記録] = 4630"
       " WHERE [種目ID] = ? AND [ラウンド] = 2 AND [画面表示順] = 5",
       "5:101 5=4630 ",
       "前回の確認の後に、上書きされるエントリーや記録へさらに入力されました。\r"
       "すでにエントリーと記録（1件）が入力されていますが、上書きしますか？"},
  };
  ryvale::Database other(Path());
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int32_t id = Run(("400m" + std::to_string(++n)).c_str());
    Frm4010 dlg(db_);
    Load(dlg, id, 0);
    prompter_.messages.clear();
    prompter_.on_message = [&](const ryvale::test::ScriptedPrompter::Shown&) {
      if (prompter_.messages.size() == 1) other.Execute(c.sql, id);
    };
    prompter_.message_answers = {ryvale::MsgAnswer::kYes, ryvale::MsgAnswer::kNo};
    dlg.cmdOK->click();
    ASSERT_EQ(prompter_.messages.size(), 2u);
    EXPECT_EQ(prompter_.messages[0].text, "すでにエントリーが入力されていますが、上書きしますか？");
    EXPECT_EQ(prompter_.messages[1].text, c.again);
    EXPECT_EQ(prompter_.messages[1].buttons, ryvale::MsgButtons::kYesNoDefaultNo);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.NextRound(), -1);
    EXPECT_EQ(Final(id), c.kept);

    prompter_.on_message = nullptr;
    prompter_.messages.clear();
    prompter_.message_answers = {ryvale::MsgAnswer::kYes};
    dlg.cmdOK->click();
    EXPECT_EQ(prompter_.messages.size(), 1u);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.NextRound(), 2);
    for (const char* bib : {"101", "102", "103", "104"}) {
      EXPECT_NE(Final(id).find(std::string(":") + bib + " "), std::string::npos) << bib;
    }
    EXPECT_EQ(Final(id).find("211"), std::string::npos);
    EXPECT_EQ(Final(id).find("="), std::string::npos) << "the final's results went with the build";
  }
}

// A seed order that names a lane twice, or one the next round lacks, would leave a qualifier out
// of it: 番編実行 refuses it as it refuses one too short, naming the lane, changes nothing and
// leaves the dialog open; the order put right builds the round with every qualifier.
TEST_F(HeatDialogWidget, ASeedOrderThatWouldLeaveAQualifierOutIsRefusedNamingTheLane) {
  const struct {
    int heats0, heats2, place, plus;
    const char* seed;
    const char* fault;
    const char* right;
  } cases[] = {
      {2, 1, 2, 4, "4:5:3:6,7:2,8:8", "レーン8が2回指定されています", "4:5:3:6,7:2,8:1"},
      {1, 1, 3, 0, "4,5,4", "レーン4が2回指定されています", "4,5,3"},
      {1, 1, 3, 0, "4,9,5", "レーン9はこのラウンドにありません（レーン数8）", "4,8,5"},
      {2, 2, 8, 0, "4:5,3:6,2:7,1:1", "レーン1が2回指定されています", "4:5,3:6,2:7,1:8"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    // Heats of 8 run in lane order, 100 + 8 × (heat - 1) + lane, the final empty.
    const int32_t id =
        Add(("100m" + std::to_string(++n)).c_str(), 0, c.heats0, 0, c.heats2, "予選", "", "決勝");
    db_.Execute("UPDATE [マスタ_実施競技] SET [通過着0] = ?, [通過プラス0] = ? WHERE [ID] = ?",
                c.place, c.plus, id);
    db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
    ASSERT_TRUE(Mod0120::Entry_Add0(db_, id, 0, 0, static_cast<int16_t>(c.heats0), 8));
    ASSERT_TRUE(Mod0120::Entry_Add0(db_, id, 2, 0, static_cast<int16_t>(c.heats2), 8));
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = 92 + 8 * [組] + [レーン], [競技者名] = '選手'"
        " WHERE [種目ID] = ? AND [ラウンド] = 0",
        id);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [着順] = [画面表示順],"
        " [記録] = 1000 + 10 * [画面表示順] + [組] WHERE [種目ID] = ? AND [ラウンド] = 0",
        id);
    const int qualifiers = c.heats0 * c.place + c.plus;
    Frm4010 dlg(db_);
    Load(dlg, id, 0);
    dlg.chkSeed->setChecked(true);
    dlg.txtLaneSeed->setText(U(c.seed));
    prompter_.messages.clear();
    ryvale::test::SendKey(dlg.txtLaneSeed, Qt::Key_Return);
    ASSERT_EQ(prompter_.messages.size(), 1u);
    EXPECT_EQ(prompter_.messages[0].text,
              std::string("レーンシード順指定エラーのため、処理を中止しました\r\n") + c.fault);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.NextRound(), -1);
    EXPECT_EQ(Final(id), "");

    dlg.txtLaneSeed->setText(U(c.right));
    prompter_.messages.clear();
    ryvale::test::SendKey(dlg.txtLaneSeed, Qt::Key_Return);
    EXPECT_TRUE(prompter_.messages.empty());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.NextRound(), 2);
    EXPECT_EQ(db_.QueryInt("SELECT COUNT(DISTINCT [ナンバー]) FROM [マスタ_エントリー]"
                           " WHERE [種目ID] = ? AND [ラウンド] = 2",
                           id),
              qualifiers);
  }
}

}  // namespace
