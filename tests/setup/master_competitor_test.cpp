#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "explorer/explorer_tree.h"
#include "explorer/navigation.h"
#include "setup/competitor_master.h"
#include "setup/master_fixture.h"

namespace ryvale::test {
namespace {

using setup::CompetitorMasterNameForm;
using setup::CompetitorMasterSettingsForm;

class CompetitorMaster_ : public MasterCompetition {
 protected:
  std::string NameOf(int64_t id) {
    return Text("SELECT [マスタ名称] FROM [マスタ_競技者M名称] WHERE [ID] = ?", id)
        .value_or("<none>");
  }
  std::optional<int64_t> OrderOf(int64_t id) {
    return Int("SELECT [表示順] FROM [マスタ_競技者M名称] WHERE [ID] = ?", id);
  }
  int64_t Count() { return db_.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者M名称]").value_or(-1); }
};

// ---- the save
// ------------------------------------------------------------------------------------

TEST_F(CompetitorMaster_, NewMasterTakesTheHighestStoredOrderPlusOne) {
  struct Case {
    std::vector<std::optional<int64_t>> stored;
    int64_t expected;
  };
  const std::vector<Case> cases = {
      {{}, 1},
      {{1, 2, 7}, 8},
      {{7, 2, 1}, 8},       // not the order of the rows
      {{std::nullopt}, 1},  // a row without an order does not count
      {{std::nullopt, 3}, 4},
      {{0}, 1},
  };
  for (const Case& c : cases) {
    db_.Execute("DELETE FROM [マスタ_競技者M名称]");
    int64_t id = 100;
    for (const auto& order : c.stored) CompetitorMaster(id++, "既存", order);
    const auto saved = setup::WriteCompetitorMaster(db_, 0, "新規", "Frm1020.Cmpt_Update");
    ASSERT_TRUE(saved);
    EXPECT_EQ(OrderOf(*saved), c.expected) << "stored " << c.stored.size();
    EXPECT_EQ(NameOf(*saved), "新規");
  }
}

TEST_F(CompetitorMaster_, RenameKeepsTheDisplayOrder) {
  CompetitorMaster(1, "一般", 1);
  CompetitorMaster(2, "高校", 2);
  CompetitorMaster(3, "中学", 3);
  EXPECT_EQ(setup::WriteCompetitorMaster(db_, 3, "中学生", "Frm1010.Cmpt_Update"), 3);
  EXPECT_EQ(NameOf(3), "中学生");
  EXPECT_EQ(OrderOf(3), 3);
  EXPECT_EQ(Count(), 3);
}

TEST_F(CompetitorMaster_, ASecondUserSeesTheMasterTheFirstAdded) {
  Database other(path_);
  const auto first = setup::WriteCompetitorMaster(db_, 0, "一般", "Frm1020.Cmpt_Update");
  const auto second = setup::WriteCompetitorMaster(other, 0, "高校", "Frm1020.Cmpt_Update");
  ASSERT_TRUE(first && second);
  EXPECT_NE(*first, *second);
  EXPECT_EQ(OrderOf(*first), 1);
  EXPECT_EQ(OrderOf(*second), 2);
}

// ---- Frm1020
// ---------------------------------------------------------------------------------------

TEST_F(CompetitorMaster_, CreateStoresTheTrimmedNameAndShowsTheNewNode) {
  CompetitorMaster(4, "一般", 1);
  CompetitorMasterSettingsForm form(db_, &window_, 0);
  form.Form_Load();
  EXPECT_EQ(form.txtCmptName, "新しいマスタ");
  EXPECT_EQ(form.lblRecCnt, "");
  EXPECT_EQ(form.lblMukoCnt, "");

  form.txtCmptName = " 　高校 男子　 ";
  ASSERT_TRUE(form.Apply());
  ASSERT_TRUE(form.SavedId());
  const int64_t id = *form.SavedId();
  EXPECT_EQ(form.txtCmptName, "高校 男子");
  EXPECT_EQ(NameOf(id), "高校 男子");
  EXPECT_EQ(OrderOf(id), 2);
  const std::string key = explorer::ViewKey(explorer::ViewKind::CompetitorMaster, id);
  EXPECT_EQ(window_.calls, (std::vector<std::string>{"Redraw_Tree_Cmpt", "ShowNode " + key}));
  EXPECT_TRUE(prompter_.messages.empty());
}

TEST_F(CompetitorMaster_, RefusedNamesStoreNothing) {
  CompetitorMaster(1, "O'Brien AC", 1);
  CompetitorMaster(2, "Club A", 2);
  struct Case {
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"", "競技者マスタ名称を入力してください。"},
      {"   ", "競技者マスタ名称を入力してください。"},
      {"　　", "競技者マスタ名称を入力してください。"},
      {"O'Brien AC", "同一名の競技者マスタがあります。\r変更してください。"},
      {"  O'Brien AC ", "同一名の競技者マスタがあります。\r変更してください。"},
      // Names compare as the database compares text: ASCII letters without case.
      {"club a", "同一名の競技者マスタがあります。\r変更してください。"},
  };
  for (const Case& c : cases) {
    prompter_.messages.clear();
    CompetitorMasterSettingsForm form(db_, &window_, 0);
    form.Form_Load();
    form.txtCmptName = c.typed;
    EXPECT_FALSE(form.Apply()) << c.typed;
    EXPECT_TRUE(form.NameRefused()) << c.typed;
    ASSERT_EQ(prompter_.messages.size(), 1u) << c.typed;
    EXPECT_EQ(prompter_.messages[0].text, c.message);
    EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kCritical);
    EXPECT_FALSE(form.SavedId());
  }
  EXPECT_EQ(Count(), 2);
  EXPECT_TRUE(window_.calls.empty());
}

TEST_F(CompetitorMaster_, ANameWithAnApostropheIsStoredAsTyped) {
  CompetitorMasterSettingsForm form(db_, &window_, 0);
  form.Form_Load();
  form.txtCmptName = "St. John's '; DROP TABLE x; --";
  ASSERT_TRUE(form.Apply());
  EXPECT_EQ(NameOf(*form.SavedId()), "St. John's '; DROP TABLE x; --");
}

TEST_F(CompetitorMaster_, CreateModeStaysAfterApplySoTheSameNameIsRefusedNext) {
  CompetitorMasterSettingsForm form(db_, &window_, 0);
  form.Form_Load();
  form.txtCmptName = "一般";
  ASSERT_TRUE(form.Apply());
  const int64_t first = *form.SavedId();

  EXPECT_FALSE(form.Apply());  // OK without a change of name
  EXPECT_EQ(LastMessage(), "同一名の競技者マスタがあります。\r変更してください。");
  EXPECT_EQ(Count(), 1);

  form.txtCmptName = "高校";
  ASSERT_TRUE(form.Apply());
  EXPECT_NE(*form.SavedId(), first);
  EXPECT_EQ(Count(), 2);
}

TEST_F(CompetitorMaster_, EditMayTakeAnotherMastersNameAndUpdatesTheNodeInPlace) {
  CompetitorMaster(1, "一般", 1);
  CompetitorMaster(2, "高校", 2);
  CompetitorMaster(3, "中学", 3);
  window_.current_key = "C1000003";
  CompetitorMasterSettingsForm form(db_, &window_, 3);
  form.Form_Load();
  EXPECT_EQ(form.txtCmptName, "中学");
  form.txtCmptName = "一般 ";
  ASSERT_TRUE(form.Apply());
  EXPECT_EQ(NameOf(3), "一般");
  EXPECT_EQ(OrderOf(3), 3);
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(window_.calls,
            (std::vector<std::string>{"Caption C1000003 一般", "Redraw_Competitor"}));
}

TEST_F(CompetitorMaster_, EditCountsTheMastersRowsAndDisabledRows) {
  CompetitorMaster(5, "一般", 1);
  CompetitorMaster(6, "他", 2);
  for (int i = 0; i < 120; ++i) {
    // Every fifth row lists an affiliation only; three rows are disabled.
    db_.Execute(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [所属], [無効])"
        " VALUES (5, ?, ?, 'クラブ', ?)",
        i % 5 == 0 ? std::optional<int>() : std::optional<int>(i),
        i % 5 == 0 ? std::optional<std::string>() : std::optional<std::string>("選手"),
        i < 3 ? 1 : 0);
  }
  db_.Execute("INSERT INTO [マスタ_競技者詳細] ([マスタID], [無効]) VALUES (6, 1)");
  CompetitorMasterSettingsForm form(db_, &window_, 5);
  form.Form_Load();
  EXPECT_EQ(form.lblRecCnt, "120");
  EXPECT_EQ(form.lblMukoCnt, "3");
}

TEST_F(CompetitorMaster_, EditOfAMasterAnotherUserDeletedFailsAndStoresNothing) {
  CompetitorMaster(1, "一般", 1);
  CompetitorMasterSettingsForm form(db_, &window_, 1);
  form.Form_Load();
  Database other(path_);
  other.Execute("DELETE FROM [マスタ_競技者M名称] WHERE [ID] = 1");

  form.txtCmptName = "新名称";
  EXPECT_FALSE(form.Apply());
  EXPECT_FALSE(form.NameRefused());
  EXPECT_EQ(LastMessage(), "更新に失敗しました");
  EXPECT_EQ(prompter_.messages.back().icon, MsgIcon::kNone);
  EXPECT_EQ(Count(), 0);
  EXPECT_TRUE(window_.calls.empty());
}

TEST_F(CompetitorMaster_, ASaveLeftAfterADatabaseErrorIsAFailure) {
  db_.ExecScript(
      "CREATE TEMP TRIGGER [refuse] AFTER INSERT ON [マスタ_競技者M名称]"
      " BEGIN SELECT RAISE(ABORT, 'disk full'); END;");
  prompter_.ExpectErrorBoxes();
  prompter_.error_box_answers = {Mod0070::kLeave};
  CompetitorMasterSettingsForm form(db_, &window_, 0);
  form.Form_Load();
  EXPECT_FALSE(form.Apply());
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_EQ(LastMessage(), "更新に失敗しました");
  EXPECT_EQ(Count(), 0);
  EXPECT_FALSE(db_.InTransaction());
}

// ---- Frm1010
// ---------------------------------------------------------------------------------------

TEST_F(CompetitorMaster_, RenameDialogStoresTheTrimmedNameWithoutChecks) {
  CompetitorMaster(1, "一般", 1);
  CompetitorMaster(2, "高校", 2);
  struct Case {
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {"  中学  ", "中学"},
      {"一般", "一般"},  // another master's name
      {"   ", ""},       // an empty name is passed on
      {"it's", "it's"},
  };
  for (const Case& c : cases) {
    CompetitorMasterNameForm form(db_, 2);
    form.SetCmptName(NameOf(2));  // the name the box was opened on
    form.txtCmptName = c.typed;
    form.cmdOK_Click();
    EXPECT_EQ(form.Action(), 1) << c.typed;
    EXPECT_EQ(form.CmptName(), c.stored);
    EXPECT_EQ(form.txtCmptName, c.stored);
    EXPECT_EQ(NameOf(2), c.stored);
  }
  EXPECT_EQ(OrderOf(2), 2);
  EXPECT_TRUE(prompter_.messages.empty());
}

TEST_F(CompetitorMaster_, RenameDialogCancelStoresNothing) {
  CompetitorMaster(1, "一般", 1);
  CompetitorMasterNameForm form(db_, 1);
  form.SetCmptName("一般");
  form.txtCmptName = "変更";
  form.cmdCancel_Click();
  EXPECT_EQ(form.Action(), 0);
  EXPECT_EQ(NameOf(1), "一般");
}

TEST_F(CompetitorMaster_, RenameDialogReportsAFailedSaveAsActionZero) {
  CompetitorMaster(1, "一般", 1);
  CompetitorMasterNameForm form(db_, 1);
  form.SetCmptName("一般");
  Database other(path_);
  other.Execute("DELETE FROM [マスタ_競技者M名称] WHERE [ID] = 1");
  form.txtCmptName = "変更";
  form.cmdOK_Click();
  EXPECT_EQ(form.Action(), 0);
  EXPECT_EQ(LastMessage(), "更新に失敗しました");
  EXPECT_EQ(Count(), 0);
}

TEST_F(CompetitorMaster_, RenameDialogForANewMasterStartsWithTheDefaultName) {
  CompetitorMaster(1, "一般", 4);
  CompetitorMasterNameForm form(db_, 0);
  EXPECT_EQ(form.txtCmptName, "新しいマスタ");
  form.cmdOK_Click();
  EXPECT_EQ(form.Action(), 1);
  EXPECT_EQ(db_.QueryInt("SELECT [表示順] FROM [マスタ_競技者M名称] WHERE [マスタ名称] = ?",
                         "新しいマスタ"),
            5);
}

// ---- with the real navigator
// -----------------------------------------------------------------------

class QuietWindow : public explorer::NavigationPort {
 public:
  void SetTitle(const std::string& text) override { title = text; }
  void SetGridHighlightFocusOnly(bool) override {}
  std::string SelectedTabKey() const override { return ""; }
  bool KanaChecked() const override { return false; }
  void ApplyMenuState(const explorer::MenuState&) override {}
  std::string title;
};

TEST_F(CompetitorMaster_, TheNewMastersNodeIsSelectedAndDrawnInTheTree) {
  const std::string saved_schema = SchemaVersion;
  SchemaVersion = schema::kCurrentSchemaDate;
  CompetitorMaster(9, "一般", 1);
  explorer::MemoryTree tree;
  QuietWindow port;
  explorer::Navigator nav(tree, port, db_);
  std::vector<std::string> drawn;
  nav.views().Register(1,
                       {[&](const explorer::DrawRequest& r) { drawn.push_back(r.node_key); }, {}});
  nav.Redraw_Tree();
  setup::NavigatorMasterWindow window(nav);

  CompetitorMasterSettingsForm form(db_, &window, 0);
  form.Form_Load();
  form.txtCmptName = "高校";
  ASSERT_TRUE(form.Apply());
  const std::string key = explorer::ViewKey(explorer::ViewKind::CompetitorMaster, *form.SavedId());
  EXPECT_EQ(tree.Children("R1"), (std::vector<std::string>{"C1000009", key}));
  EXPECT_EQ(tree.SelectedKey(), key);
  EXPECT_EQ(nav.CurrentNodeKey(), key);
  EXPECT_EQ(drawn, (std::vector<std::string>{key}));
  EXPECT_EQ(port.title, "競技者マスタ : 高校");

  // Renaming it: the caption changes in place and the view is drawn again.
  CompetitorMasterSettingsForm edit(db_, &window, *form.SavedId());
  edit.Form_Load();
  edit.txtCmptName = "高校男子";
  ASSERT_TRUE(edit.Apply());
  EXPECT_EQ(tree.Caption(key), "高校男子");
  EXPECT_EQ(drawn, (std::vector<std::string>{key, key}));
  SchemaVersion = saved_schema;
}

}  // namespace
}  // namespace ryvale::test
