#include "views/row_commands.h"

#include <gtest/gtest.h>

#include <functional>

#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

namespace cc = views::competitor_col;
namespace ec = views::entry_col;
namespace pc = views::pool_col;

class RowCommandsTest : public ViewsTest {
 protected:
  int RowOf(int64_t id) {
    for (int r = G().FixedRows(); r < G().Rows(); ++r) {
      if (T(r, 0) == std::to_string(id)) return r;
    }
    return -1;
  }
  void SelectRows(int from, int to) { G().Select(from, 2, to, 2); }
  bool Delete(bool yes = true) {
    prompter_.message_answers = {yes ? MsgAnswer::kYes : MsgAnswer::kNo};
    return views::mnuEditDelRow_Click(views_->context());
  }
  std::string Invalid(int64_t id) { return Stored("マスタ_競技者詳細", "無効", id); }
  int64_t Count(const char* sql) { return other_.QueryInt(sql).value_or(-1); }

  static constexpr int kField = 21;
  int ColOfField(const std::string& field) {
    for (int c = 0; c < G().Cols(); ++c) {
      if (G().FieldName(c) == field) return c;
    }
    return -1;
  }
  static constexpr int kRecMaster = 12;
};

TEST_F(RowCommandsTest, DeletingTheValidHolderOfABibRevivesTheUpperDuplicateOnly) {
  const int64_t a = AddPerson({5, "青木", "", "", "", "", ""});
  const int64_t b = AddPerson({5, "馬場", "", "", "", "", "", true});
  const int64_t d = AddPerson({5, "土井", "", "", "", "", "", true});
  const int64_t c = AddPerson({7, "千葉", "", "", "", "", ""});
  ShowMaster();
  SelectRows(RowOf(a), RowOf(a));
  EXPECT_FALSE(Delete(false));
  EXPECT_EQ(Invalid(a), "0") << "No keeps everything";
  ASSERT_TRUE(Delete());
  EXPECT_EQ(Stored("マスタ_競技者詳細", "無効", a), "(no row)");
  EXPECT_EQ(prompter_.messages.back().text, "選択した行を削除しますか？");
  EXPECT_EQ(prompter_.messages.back().title, "確認");
  EXPECT_EQ(Invalid(b), "0");
  EXPECT_EQ(Invalid(d), "1");
  EXPECT_EQ(G().CellForeColor(RowOf(b), cc::kName), std::optional<uint32_t>(0x000000));
  EXPECT_EQ(G().CellForeColor(RowOf(d), cc::kName), std::optional<uint32_t>(0x0000FF));
  EXPECT_EQ(G().Rows(), 5 + 3 + 1);
  // An invalid duplicate and a competitor holding a unique bib revive nobody.
  SelectRows(RowOf(c), RowOf(d));  // drawn upward over D and C
  ASSERT_TRUE(Delete());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_競技者詳細]"), 1);
  EXPECT_EQ(Invalid(b), "0");
}

TEST_F(RowCommandsTest, ASelectionIntoTheInputRowKeepsIt) {
  AddPerson({1, "一", "", "", "", "", ""});
  AddPerson({2, "二", "", "", "", "", ""});
  ShowMaster();
  SelectRows(6, 7);
  ASSERT_TRUE(Delete());
  EXPECT_EQ(G().Rows(), 7);
  EXPECT_TRUE(T(6, 0).empty());
  EXPECT_EQ(T(5, cc::kName), "一");
}

TEST_F(RowCommandsTest, AnotherUsersChangeDeletesNothing) {
  const int64_t a = AddPerson({1, "一", "", "", "", "", ""});
  ShowMaster();
  other_.Execute("UPDATE [マスタ_競技者M名称] SET [更新回数] = [更新回数] + 1");
  SelectRows(5, 5);
  EXPECT_FALSE(Delete());
  EXPECT_EQ(Invalid(a), "0");
}

TEST_F(RowCommandsTest, PoolPositionsCloseUpAndAreStored) {
  AddEvent(1, 8);
  for (int lane = 1; lane <= 4; ++lane) {
    db_.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [競技者名]) VALUES"
        " (?, 9, 1, ?, ?)",
        kEvent, lane, "選手" + std::to_string(lane));
  }
  ShowEntries();
  ClickTab("K9");
  ASSERT_EQ(G().Rows(), 5 + 4 + 1);
  SelectRows(6, 6);
  ASSERT_TRUE(Delete());
  const auto lanes = [&] {
    std::string out;
    Statement st = other_.Prepare(
        "SELECT [競技者名], [レーン] FROM [マスタ_エントリー] WHERE [ラウンド] = 9 ORDER BY "
        "[レーン]");
    while (st.Step()) out += st.Text(0) + ":" + st.Text(1) + " ";
    return out;
  };
  EXPECT_EQ(lanes(), "選手1:1 選手3:2 選手4:3 ");
  EXPECT_EQ(T(7, pc::kLane), "3");
  // The next entrant takes a position nobody holds.
  ASSERT_TRUE(Type(8, pc::kName, "追加"));
  EXPECT_EQ(lanes(), "選手1:1 選手3:2 選手4:3 追加:4 ");
  // Deleting the first row renumbers from 1.
  SelectRows(5, 5);
  ASSERT_TRUE(Delete());
  EXPECT_EQ(lanes(), "選手3:1 選手4:2 追加:3 ");
  // On a round tab the command does nothing and asks nothing.
  ClickTab("K0");
  prompter_.messages.clear();
  SelectRows(5, 6);
  EXPECT_FALSE(Delete());
  EXPECT_TRUE(prompter_.messages.empty());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [ラウンド] = 0"), 8);
}

TEST_F(RowCommandsTest, DeletingAMasterTakesItsRowsAndNodes) {
  AddPerson({1, "一", "", "", "", "", ""});
  AddEvent(2, 8);
  explorer::MemoryTree tree;
  tree.Add({"R1", "", "競技者マスタ"});
  tree.Add({"C1" + Id6(kMaster), "R1", "高校"});
  tree.Add({"R2", "", "トラックエントリー"});
  tree.Add({"C2" + Id6(kEvent), "R2", "男子 100m"});
  tree.Add({"R4", "", "トラック記録"});
  tree.Add({"C4" + Id6(kEvent), "R4", "男子 100m"});

  ShowEntries();
  // Not the view of a competitor master: nothing.
  EXPECT_FALSE(views::DeleteMaster(views_->context(), tree, views::MasterKind::kCompetitorMaster));
  prompter_.message_answers = {MsgAnswer::kNo};
  EXPECT_FALSE(views::DeleteMaster(views_->context(), tree, views::MasterKind::kEvent));
  EXPECT_EQ(prompter_.messages.back().text, "競技種目「男子 100m」を削除しますか？");
  prompter_.message_answers = {MsgAnswer::kYes};
  ASSERT_TRUE(views::DeleteMaster(views_->context(), tree, views::MasterKind::kEvent));
  EXPECT_FALSE(tree.Exists("C2" + Id6(kEvent)));
  EXPECT_FALSE(tree.Exists("C4" + Id6(kEvent)));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_エントリー]"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_実施競技_更新回数]"), 0);
  EXPECT_EQ(window_.title, "");
  EXPECT_FALSE(window_.shown["fraGrid0"]);

  ShowMaster();
  // Another user changed the master first: told, nothing deleted.
  other_.Execute("UPDATE [マスタ_競技者M名称] SET [更新回数] = [更新回数] + 1");
  prompter_.message_answers = {MsgAnswer::kYes};
  EXPECT_FALSE(views::DeleteMaster(views_->context(), tree, views::MasterKind::kCompetitorMaster));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_競技者M名称]"), 1);
  ShowMaster();
  prompter_.message_answers = {MsgAnswer::kYes};
  ASSERT_TRUE(views::DeleteMaster(views_->context(), tree, views::MasterKind::kCompetitorMaster));
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_競技者M名称]"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_競技者詳細]"), 0);
  EXPECT_FALSE(tree.Exists("C1" + Id6(kMaster)));
}

// Registering (mode 0) and updating (mode 1) entrants of a round into the competitor master.
TEST_F(RowCommandsTest, RegisterAndUpdateTable) {
  AddEvent(1, 8);
  struct Case {
    const char* what;
    int mode;
    std::optional<Person> in_master;  // the master's row of bib 301 before
    const char* typed_name;           // the entry row, typed in by hand with bib 301
    const char* master_name;          // the master's name for 301 afterwards ("" none)
    const char* master_kana;
    int64_t master_rows;  // rows of bib 301
    bool counter_raised;
  } cases[] = {
      {"register a new bib", 0, std::nullopt, "新人", "新人", "シンジン", 1, true},
      {"register, same competitor: readings taken", 0,
       Person{301, "新人", "", "1", "東高", "", "東京"}, "新人", "新人", "シンジン", 1, true},
      {"register, another competitor holds it", 0,
       Person{301, "別人", "ベツ", "1", "東高", "", "東京"}, "新人", "別人", "ベツ", 1, false},
      {"register over a disabled row adds one", 0,
       Person{301, "別人", "ベツ", "1", "東高", "", "東京", true}, "新人", "新人", "シンジン", 2,
       true},
      {"update overwrites", 1, Person{301, "旧姓", "キュウ", "1", "東高", "", "東京"}, "新人",
       "新人", "シンジン", 1, true},
      {"update without a match passes", 1, std::nullopt, "新人", "", "", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_.Execute("DELETE FROM [マスタ_競技者詳細]");
    if (c.in_master) AddPerson(*c.in_master);
    const int64_t counter_before =
        other_.QueryInt("SELECT [更新回数] FROM [マスタ_競技者M名称]").value();
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [マスタ外] = 1, [ナンバー] = 301, [競技者名] = ?,"
        " [競技者名カナ] = 'シンジン', [学年] = '1', [所属] = '東高', [都道府県] = '東京'"
        " WHERE [ラウンド] = 0 AND [組] = 1 AND [レーン] = 1",
        c.typed_name);
    ShowEntries();
    G().Select(5, ec::kNumber, 6, ec::kNumber);  // lane 2 has no bib: passed over
    views::CmptMstAutoEdit(views_->context(), c.mode, 0);
    EXPECT_EQ(
        other_.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [ナンバー] = 301").value(),
        c.master_rows);
    EXPECT_EQ(other_
                  .QueryText("SELECT [競技者名] FROM [マスタ_競技者詳細] WHERE [ナンバー] = 301"
                             " AND [無効] = 0")
                  .value_or(""),
              c.master_name);
    EXPECT_EQ(other_
                  .QueryText("SELECT IFNULL([競技者名カナ], '') FROM [マスタ_競技者詳細]"
                             " WHERE [ナンバー] = 301 AND [無効] = 0")
                  .value_or(""),
              c.master_kana);
    EXPECT_EQ(other_.QueryInt("SELECT [更新回数] FROM [マスタ_競技者M名称]").value(),
              counter_before + (c.counter_raised ? 1 : 0));
    // A written row is saved again and now comes from the master.
    const bool linked = c.counter_raised;
    EXPECT_EQ(T(5, ec::kOutMst), linked ? "" : "×");
    EXPECT_EQ(other_
                  .QueryText("SELECT [マスタ外] FROM [マスタ_エントリー] WHERE [ラウンド] = 0 AND"
                             " [組] = 1 AND [レーン] = 1")
                  .value(),
              linked ? "0" : "1");
  }
}

TEST_F(RowCommandsTest, AnEventWithoutACompetitorMasterRegistersNothing) {
  AddEvent(1, 8);
  db_.Execute("UPDATE [マスタ_実施競技] SET [使用マスタID] = 0");
  db_.Execute(
      "UPDATE [マスタ_エントリー] SET [ナンバー] = 301, [競技者名] = '新人' WHERE [レーン] = 1");
  ShowEntries();
  G().Select(5, ec::kNumber, 5, ec::kNumber);
  views::CmptMstAutoEdit(views_->context(), 0, 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_競技者詳細]"), 0);
  EXPECT_EQ(Count("SELECT [更新回数] FROM [マスタ_競技者M名称]"), 0);
}

TEST_F(RowCommandsTest, MoreThanFiftyRowsShowTheProgressPopUp) {
  for (int bib = 1; bib <= 110; ++bib) AddPerson({bib, "選手", "", "", "", "", ""});
  ShowMaster();
  SelectRows(5, 54);
  ASSERT_TRUE(Delete());
  EXPECT_TRUE(host_.calls.empty()) << "50 rows go without it";
  SelectRows(55, 5);  // 51 rows, drawn upward
  ASSERT_TRUE(Delete());
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"ShowSaveProgress(51)", "HideSaveProgress"}));
  EXPECT_EQ(host_.progress_values.size(), 51u);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_競技者詳細]"), 9);
}

// Two users on one event: a deletion in a pool that the other user changed since it was drawn
// deletes nothing, and the view is drawn again with the other user's row.
TEST_F(RowCommandsTest, ThePoolOfAnotherUsersChangeIsRedrawnNotDeleted) {
  AddEvent(1, 8);
  db_.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [競技者名], "
      "[マスタ外])"
      " VALUES (?, 9, 1, 1, '一人目', 1)",
      kEvent);
  ShowEntries();
  ClickTab("K9");
  Mod0130::Lock lock_b;
  ASSERT_TRUE(Mod0130::Lock_Set(other_, node_, Mod0130::kEventCounterTable,
                                Mod0130::EntryCounterColumn(9), lock_b));
  ASSERT_EQ(Mod0130::Lock_Check(other_, lock_b), Mod0130::kLockSaved);
  other_.Execute(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [競技者名], "
      "[マスタ外])"
      " VALUES (?, 9, 1, 2, '二人目', 1)",
      kEvent);
  SelectRows(5, 5);
  EXPECT_FALSE(Delete());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [ラウンド] = 9"), 2);
  EXPECT_EQ(prompter_.messages.back().text.rfind(
                "この種目のデータはほかのユーザによって更新されました", 0),
            0u);
  EXPECT_EQ(T(6, pc::kName), "二人目");
}

// Undo entries point at grid rows, and a deletion moves the rows below it up: an undo after a
// deletion would write the old text of one record over another.
TEST_F(RowCommandsTest, DeletingRowsEmptiesTheUndoStack) {
  struct Case {
    const char* view;
    const char* table;
    const char* column;  // a text column the test types into
    std::function<void(const std::string& text)> add;
    std::function<void()> show;
  } cases[] = {
      {"competitor master", "マスタ_競技者詳細", "競技者名",
       [&](const std::string& t) {
         db_.Execute("INSERT INTO [マスタ_競技者詳細] ([マスタID], [競技者名]) VALUES (?, ?)",
                     kMaster, t);
       },
       [&] { ShowMaster(); }},
      {"round-9 pool", "マスタ_エントリー", "競技者名",
       [&](const std::string& t) {
         db_.Execute(
             "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [競技者名],"
             " [マスタ外]) VALUES (?, 9, 1, (SELECT COUNT(*) + 1 FROM [マスタ_エントリー] WHERE"
             " [ラウンド] = 9), ?, 1)",
             kEvent, t);
       },
       [&] {
         ShowEntries();
         ClickTab("K9");
       }},
      {"field rows", "マスタ_フィールド", "競技者名",
       [&](const std::string& t) {
         db_.Execute(
             "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [競技者名], [マスタ外]) VALUES "
             "(?,"
             " (SELECT COUNT(*) + 1 FROM [マスタ_フィールド]), ?, 1)",
             kField, t);
       },
       [&] {
         node_ = "C5" + Id6(kField);
         editor_->view.CurrentNodeKey = node_;
         views_->field().Redraw_Field(node_, 0, false, true);
       }},
      {"meet records", "マスタ_大会記録本体", "競技者名",
       [&](const std::string& t) {
         db_.Execute(
             "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [競技者名])"
             " VALUES (?, '男子', '100m', ?)",
             kRecMaster, t);
       },
       [&] {
         node_ = "C7" + Id6(kRecMaster);
         editor_->view.CurrentNodeKey = node_;
         views_->meet_records().Redraw_GameRec(node_, false);
       }},
      {"ground conditions", "マスタ_グラウンドコンディション", "天候",
       [&](const std::string& t) {
         db_.Execute(
             "INSERT INTO [マスタ_グラウンドコンディション] ([月], [日], [時], [天候]) VALUES (5,"
             " 1, (SELECT COUNT(*) + 9 FROM [マスタ_グラウンドコンディション]), ?)",
             t);
       },
       [&] {
         node_ = "C8000000";
         editor_->view.CurrentNodeKey = node_;
         views_->conditions().Redraw_Condition(false);
       }},
  };
  AddEvent(1, 8);
  db_.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
      "[使用マスタID])"
      " VALUES (?, 2, '男子', '走幅跳', 2, ?)",
      kField, kMaster);
  db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", kField);
  db_.Execute(
      "INSERT INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [計測単位]) VALUES (?, '大会記録',"
      " 0)",
      kRecMaster);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    for (int i = 1; i <= 4; ++i) c.add("選手" + std::to_string(i));
    c.show();
    const int col = ColOfField(c.column);
    ASSERT_GE(col, 0);
    const int first = G().FixedRows();
    ASSERT_EQ(T(first + 3, col), "選手4");
    const std::string fourth = T(first + 3, 0);
    ASSERT_TRUE(Type(first + 2, col, "改名"));
    SelectRows(first, first);
    ASSERT_TRUE(Delete());
    EXPECT_FALSE(editor_->GridUndo().BakEnabled());
    EXPECT_FALSE(editor_->EditCommands().undo);
    editor_->mnuEditUndo_Click();
    EXPECT_EQ(Stored(c.table, c.column, std::stoll(fourth)), "選手4");
    EXPECT_EQ(T(first + 2, col), "選手4");
  }
}

// Undo of a typed new row takes away the record the typing created, and the row is the empty
// input row again: no blank record stays behind, and in a pool the next entrant takes the next
// free position. The same holds for every grid whose rows are free records.
TEST_F(RowCommandsTest, UndoOfATypedNewRowRemovesTheRecordItCreated) {
  struct Case {
    const char* view;
    const char* table;
    const char* column;
    std::function<void(const std::string& text)> add;
    std::function<void()> show;
  } cases[] = {
      {"round-9 pool", "マスタ_エントリー", "競技者名",
       [&](const std::string& t) {
         db_.Execute(
             "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [競技者名],"
             " [マスタ外]) VALUES (?, 9, 1, (SELECT COUNT(*) + 1 FROM [マスタ_エントリー] WHERE"
             " [ラウンド] = 9), ?, 1)",
             kEvent, t);
       },
       [&] {
         ShowEntries();
         ClickTab("K9");
       }},
      {"competitor master", "マスタ_競技者詳細", "競技者名",
       [&](const std::string& t) {
         db_.Execute(
             "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名]) VALUES (?, "
             "(SELECT"
             " COUNT(*) + 1 FROM [マスタ_競技者詳細]), ?)",
             kMaster, t);
       },
       [&] { ShowMaster(); }},
      {"meet records", "マスタ_大会記録本体", "競技者名",
       [&](const std::string& t) {
         db_.Execute(
             "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [競技者名])"
             " VALUES (?, '男子', '100m', ?)",
             kRecMaster, t);
       },
       [&] {
         node_ = "C7" + Id6(kRecMaster);
         editor_->view.CurrentNodeKey = node_;
         views_->meet_records().Redraw_GameRec(node_, false);
       }},
  };
  AddEvent(1, 8);
  db_.Execute(
      "INSERT INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [計測単位]) VALUES (?, '大会記録',"
      " 0)",
      kRecMaster);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    for (int i = 1; i <= 3; ++i) c.add("選手" + std::to_string(i));
    c.show();
    const int col = ColOfField(c.column);
    ASSERT_GE(col, 0);
    const int input = G().FixedRows() + 3;
    ASSERT_EQ(G().Rows(), input + 1);
    const std::string count =
        std::string("SELECT COUNT(*) FROM [") + c.table + "]" +
        (std::string(c.table) == "マスタ_エントリー" ? " WHERE [ラウンド] = 9" : "");
    ASSERT_TRUE(Type(input, col, "追加"));
    ASSERT_FALSE(T(input, 0).empty());
    ASSERT_EQ(Count(count.c_str()), 4);
    editor_->mnuEditUndo_Click();
    EXPECT_EQ(Count(count.c_str()), 3) << "the record the typing made is gone";
    EXPECT_EQ(G().Rows(), input + 1);
    EXPECT_TRUE(T(input, 0).empty());
    EXPECT_TRUE(T(input, col).empty());
    EXPECT_FALSE(editor_->GridUndo().BakEnabled());
    // The row takes a new entrant as before.
    ASSERT_TRUE(Type(input, col, "次"));
    EXPECT_EQ(Count(count.c_str()), 4);
    EXPECT_EQ(G().Rows(), input + 2);
    if (std::string(c.table) == "マスタ_エントリー") {
      EXPECT_EQ(T(input, views::pool_col::kLane), "4");
      EXPECT_EQ(
          Count("SELECT COUNT(DISTINCT [レーン]) FROM [マスタ_エントリー] WHERE [ラウンド] = 9"),
          4);
    }
    // A paste over the last stored row and into the input row: undo puts the stored row back
    // and takes the created one away.
    host_.clipboard = "甲\r乙\r";
    G().Select(input, col, input, col);
    editor_->mnuEditPaste_Click();
    ASSERT_EQ(Count(count.c_str()), 5);
    ASSERT_EQ(G().Rows(), input + 3);
    editor_->mnuEditUndo_Click();
    EXPECT_EQ(Count(count.c_str()), 4);
    EXPECT_EQ(Stored(c.table, c.column, std::stoll(T(input, 0))), "次");
    EXPECT_EQ(T(input, col), "次");
    EXPECT_EQ(G().Rows(), input + 2);
    EXPECT_TRUE(T(input + 1, 0).empty());
    EXPECT_TRUE(prompter_.messages.empty() ||
                prompter_.messages.back().text.find("エラー") == std::string::npos);
  }
}

}  // namespace
}  // namespace ryvale::test
