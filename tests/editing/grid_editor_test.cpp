#include "editing/grid_editor.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "editing/grid_test_view.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"

namespace ryvale::editing {
namespace {

using namespace test::test_col;
using test::CompetitorTestView;

constexpr int kFirst = 5;  // first data row
constexpr int kSpare = 8;  // the empty input row after three competitors

// A competition file with one competitor master of three competitors, shown in vsgGrid(0) of
// user A's editor. User B works on the same file through a second connection.
class GridEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Mod0070::ResetForTesting();
    saved_folder_ = WorkFolder;
    WorkFolder = dir_.path();
    path_ = dir_.path() / "meet.qrl";
    schema::CreateTemplateFile(path_);
    a_ = Database(path_);
    b_ = Database(path_);
    a_.Execute(
        "INSERT INTO [マスタ_競技者M名称] ([マスタ名称], [表示順], [更新回数]) VALUES (?, ?, ?)",
        "一般", 1, 3);
    master_ = a_.LastInsertId();
    const struct {
      int bib;
      const char *name, *team, *pref, *grade;
    } people[] = {{101, "山田太郎", "東高", "東京", "3"},
                  {102, "鈴木花子", "西高", "大阪", "2"},
                  {103, "佐藤一郎", "南高", "京都", "1"}};
    for (const auto& p : people) {
      a_.Execute(
          "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [所属], [都道府県],"
          " [学年]) VALUES (?, ?, ?, ?, ?, ?)",
          master_, p.bib, p.name, p.team, p.pref, p.grade);
      ids_.push_back(a_.LastInsertId());
    }
    editor_ = std::make_unique<GridEditor>(a_, lock_a_, host_);
    view_ = std::make_unique<CompetitorTestView>(*editor_, lock_a_, master_);
    host_.redraw = [this] { view_->Draw(); };
    view_->Draw();
  }
  void TearDown() override {
    Mod0070::ResetForTesting();
    WorkFolder = saved_folder_;
  }

  GridModel& G() { return editor_->vsgGrid(0); }
  int64_t Counter() {
    return b_.QueryInt("SELECT [更新回数] FROM [マスタ_競技者M名称] WHERE [ID] = ?", master_)
        .value_or(-1);
  }
  // What user B reads of competitor i (0..2): ナンバー, 競技者名, 所属 ... as text.
  std::string Stored(const char* column, int i) {
    const std::string sql = std::string("SELECT IFNULL([") + column +
                            "], '(null)') FROM [マスタ_競技者詳細] WHERE [ID] = ?";
    return b_.QueryText(sql, ids_.at(i)).value_or("(no row)");
  }
  // User B commits a change of the same master.
  void OtherUserWrites() {
    Mod0130::Lock lock_b;
    ASSERT_TRUE(Mod0130::Lock_Set(b_, view_->NodeKey(), Mod0130::kCompetitorMasterTable,
                                  Mod0130::kCounterColumn, lock_b));
    ASSERT_EQ(Mod0130::Lock_Check(b_, lock_b), Mod0130::kLockSaved);
  }
  void Type(int row, int col, const std::string& text, bool enter = false) {
    G().Select(row, col, row, col);
    ASSERT_TRUE(editor_->vsgGrid_BeforeEdit(0, row, col));
    if (enter) editor_->vsgGrid_KeyPressEdit(0, 13);
    editor_->CommitEdit(0, row, col, text);
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> m;
    for (const auto& s : prompter_.messages) m.push_back(s.text);
    return m;
  }

  test::TempDir dir_;
  test::ScriptedPrompter prompter_;
  std::filesystem::path saved_folder_;
  std::filesystem::path path_;
  Database a_, b_;
  int64_t master_ = 0;
  std::vector<int64_t> ids_;
  Mod0130::Lock lock_a_;
  test::RecordingHost host_;
  std::unique_ptr<GridEditor> editor_;
  std::unique_ptr<CompetitorTestView> view_;
};

// ---- the edit cycle
// ------------------------------------------------------------------------------

TEST_F(GridEditorTest, TypedValueIsStoredAndOneUndoTakesItBack) {
  const std::string old_row = G().Clip(6, 1, 6, kCount - 1);
  EXPECT_EQ(old_row, "\t102\t鈴木花子\t有効\t西高\t大阪\t2年");
  Type(6, kName, "高橋\r\n");
  EXPECT_EQ(G().TextMatrix(6, kName), "高橋");
  EXPECT_EQ(Stored("競技者名", 1), "高橋");
  EXPECT_EQ(Counter(), 4);
  ASSERT_TRUE(editor_->GridUndo().BakEnabled());
  const UndoEntry& u = editor_->GridUndo().Current();
  EXPECT_EQ(u.Clip, old_row);
  EXPECT_EQ(u.Row, 6);
  EXPECT_EQ(u.Col, kName);
  EXPECT_EQ(u.ColSel, kName);
  ASSERT_FALSE(view_->saved_blocks.empty());
  const SaveBlock& b = view_->saved_blocks.back();
  EXPECT_EQ(std::vector<int>({b.row_from, b.row_to, b.col_from, b.col_to}),
            std::vector<int>({6, 6, kName, kName}));
  EXPECT_TRUE(editor_->EditCommands().undo);

  editor_->mnuEditUndo_Click();
  EXPECT_EQ(G().Clip(6, 1, 6, kCount - 1), old_row);
  EXPECT_EQ(Stored("競技者名", 1), "鈴木花子");
  EXPECT_EQ(Counter(), 5);
  EXPECT_FALSE(editor_->GridUndo().BakEnabled());
  EXPECT_FALSE(editor_->EditCommands().undo);
  // Undo hands whole rows to the saver.
  const SaveBlock& ub = view_->saved_blocks.back();
  EXPECT_EQ(std::vector<int>({ub.row_from, ub.row_to, ub.col_from, ub.col_to}),
            std::vector<int>({6, 6, 1, kCount - 1}));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(GridEditorTest, CommitThatChangesNothingRaisesNoCounterAndWritesNothing) {
  Type(6, kName, "鈴木花子");
  EXPECT_EQ(Counter(), 3);
  EXPECT_FALSE(editor_->GridUndo().BakEnabled());
  EXPECT_TRUE(view_->saved_blocks.empty());
  // So another user's next write is not refused.
  Mod0130::Lock lock_b;
  ASSERT_TRUE(Mod0130::Lock_Set(b_, view_->NodeKey(), Mod0130::kCompetitorMasterTable,
                                Mod0130::kCounterColumn, lock_b));
  Type(6, kName, "鈴木花子");
  EXPECT_EQ(Mod0130::Lock_Check(b_, lock_b), Mod0130::kLockSaved);
}

TEST_F(GridEditorTest, ConflictShowsWhatWasTypedAndRedrawsWithoutWriting) {
  OtherUserWrites();
  editor_->view.EnterDirection[1] = 0;
  Type(6, kName, "高橋", /*enter=*/true);
  EXPECT_EQ(Messages(),
            std::vector<std::string>({"この競技者マスタのデータはほかのユーザによって更新されました"
                                      "\n\n保存されなかった入力: 高橋"}));
  EXPECT_EQ(prompter_.messages[0].icon, MsgIcon::kExclamation);
  EXPECT_EQ(host_.calls, std::vector<std::string>({"Redraw_Tree_Cmpt", "Redraw_Data(True)"}));
  EXPECT_EQ(Stored("競技者名", 1), "鈴木花子");
  EXPECT_EQ(G().TextMatrix(6, kName), "鈴木花子");  // redrawn
  EXPECT_FALSE(editor_->GridUndo().BakEnabled());
  // The redraw puts the cursor on its first row; it goes back to the record typed into, and
  // Enter must not move it on from there.
  EXPECT_EQ(G().Row(), 6);
  EXPECT_EQ(G().Col(), kName);
  EXPECT_FALSE(editor_->EditEnterPressed);
  // The redraw took the counter afresh: the next commit goes through.
  Type(6, kName, "高橋");
  EXPECT_EQ(Stored("競技者名", 1), "高橋");
}

TEST_F(GridEditorTest, DeletedMasterClosesTheView) {
  b_.Execute("DELETE FROM [マスタ_競技者M名称] WHERE [ID] = ?", master_);
  Type(6, kName, "高橋");
  EXPECT_EQ(Messages(),
            std::vector<std::string>({"この競技者マスタはほかのユーザによって削除されました"
                                      "\n\n保存されなかった入力: 高橋"}));
  // The window builds the branch again itself: it must know first where the view goes next.
  EXPECT_EQ(host_.calls, std::vector<std::string>({"CloseView"}));
  EXPECT_EQ(editor_->view.CurrentNodeKey, "");
}

struct RefreshCase {
  const char* node_key;
  int16_t status;
  const char* message;  // "" for none
  std::vector<std::string> calls;
  bool result;
};

class GridLockRefresh : public GridEditorTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(GridLockRefresh, TellsRebuildsAndRedrawsOrCloses) {
  const RefreshCase& c = GetParam();
  editor_->view.CurrentNodeKey = c.node_key;
  host_.redraw = nullptr;
  EXPECT_EQ(editor_->Lock_Check_Refresh(c.status), c.result);
  EXPECT_EQ(Messages(), std::string(c.message).empty() ? std::vector<std::string>()
                                                       : std::vector<std::string>({c.message}));
  EXPECT_EQ(host_.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, GridLockRefresh,
    ::testing::Values(
        RefreshCase{"C1000001", 0, "", {}, true},
        RefreshCase{"C1000001",
                    1,
                    "この競技者マスタのデータはほかのユーザによって更新されました",
                    {"Redraw_Tree_Cmpt", "Redraw_Data(True)"},
                    false},
        RefreshCase{"C4000012",
                    1,
                    "この種目のデータはほかのユーザによって更新されました",
                    {"Redraw_Tree_Shmk", "Redraw_Data(True)"},
                    false},
        // The views that show no event name what they show.
        RefreshCase{"C6000001",
                    1,
                    "このタイムテーブルのデータはほかのユーザによって更新されました",
                    {"Redraw_Tree_Shmk", "Redraw_Data(True)"},
                    false},
        RefreshCase{"C7000004",
                    1,
                    "この大会記録マスタのデータはほかのユーザによって更新されました",
                    {"Redraw_Tree_Shmk", "Redraw_Data(True)"},
                    false},
        RefreshCase{
            "C2000012", 2, "この種目はほかのユーザによって削除されました", {"CloseView"}, false},
        RefreshCase{"C1000001",
                    2,
                    "この競技者マスタはほかのユーザによって削除されました",
                    {"CloseView"},
                    false},
        RefreshCase{"C4000012", 3, "", {}, false}));

TEST_F(GridEditorTest, DisplayOnlyColumnOpensNoEditor) {
  EXPECT_FALSE(editor_->vsgGrid_BeforeEdit(0, 6, kState));
  EXPECT_TRUE(editor_->vsgGrid_BeforeEdit(0, 6, kTeam));
}

TEST_F(GridEditorTest, TextTheFilesCannotHoldIsRefused) {
  Type(6, kName, "髙橋🏃");
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_NE(prompter_.messages[0].text.find("🏃"), std::string::npos);
  EXPECT_EQ(G().TextMatrix(6, kName), "鈴木花子");
  EXPECT_EQ(Counter(), 3);
}

struct GrowCase {
  const char* node_key;
  int rows_after;
};

class GridLastRow : public GridEditorTest, public ::testing::WithParamInterface<GrowCase> {};

TEST_P(GridLastRow, OnlyMasterAndFieldGridsGrowWhenTheLastRowGetsText) {
  editor_->view.CurrentNodeKey = GetParam().node_key;
  Type(kSpare, kBib, "104");
  EXPECT_EQ(G().Rows(), GetParam().rows_after);
}

INSTANTIATE_TEST_SUITE_P(Views, GridLastRow,
                         ::testing::Values(GrowCase{"C1000001", kSpare + 2},
                                           GrowCase{"C5000001", kSpare + 2},
                                           GrowCase{"C4000001", kSpare + 1},
                                           GrowCase{"C2000001", kSpare + 1}));

TEST_F(GridEditorTest, TypedNewCompetitorBecomesARecordAndTheRowIsReplacedBySpare) {
  Type(kSpare, kBib, "１０４");
  EXPECT_EQ(G().TextMatrix(kSpare, kBib), "104");
  EXPECT_FALSE(G().TextMatrix(kSpare, kId).empty());
  EXPECT_EQ(b_.QueryInt("SELECT [ナンバー] FROM [マスタ_競技者詳細] WHERE [ID] = ?",
                        std::stoll(G().TextMatrix(kSpare, kId))),
            104);
  // Letters only in an "N" cell of the new last row leave it empty: no further row.
  Type(kSpare + 1, kBib, "abc");
  EXPECT_EQ(G().TextMatrix(kSpare + 1, kBib), "");
  EXPECT_EQ(G().Rows(), kSpare + 2);
}

TEST_F(GridEditorTest, EnterInTheEditorMovesAfterTheSave) {
  editor_->view.EnterDirection[1] = 1;
  Type(6, kName, "高橋", /*enter=*/true);
  EXPECT_EQ(G().Row(), 6);
  EXPECT_EQ(G().Col(), kState);
  int key = 13;
  editor_->vsgGrid_KeyPress(0, key);  // Enter outside the editor
  EXPECT_EQ(key, 0);
  EXPECT_EQ(G().Col(), kTeam);
}

// ---- clearing --------------------------------------------------------------------------------

TEST_F(GridEditorTest, DeleteClearsTheSelectionButDisplayColumnsAndOneUndoRestoresIt) {
  const std::string before = G().Clip(kFirst, 1, 7, kCount - 1);
  G().Select(kFirst, kName, 7, kPref);
  int key = 46;
  editor_->vsgGrid_KeyDown(0, key, 0);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(G().Clip(kFirst, kName, 7, kPref), "\t有効\t\t\r\t有効\t\t\r\t有効\t\t");
  EXPECT_EQ(Stored("競技者名", 0), "(null)");
  EXPECT_EQ(Stored("都道府県", 2), "(null)");
  EXPECT_EQ(Stored("ナンバー", 0), "101");
  EXPECT_EQ(Counter(), 4);
  editor_->mnuEditUndo_Click();
  EXPECT_EQ(G().Clip(kFirst, 1, 7, kCount - 1), before);
  EXPECT_EQ(Stored("競技者名", 0), "山田太郎");
  EXPECT_EQ(Stored("都道府県", 2), "京都");
}

// ---- clipboard --------------------------------------------------------------------------------

TEST_F(GridEditorTest, CopyPutsCellsWithTabsAndCrs) {
  G().SetTextMatrix(6, kTeam, "x\r\ny");
  G().Select(7, kPref, 6, kTeam);  // the other corner first: any direction
  editor_->mnuEditCopy_Click();
  EXPECT_EQ(host_.clipboard, "xy\t大阪\r南高\t京都\r");
  EXPECT_TRUE(editor_->EditCommands().paste);

  G().SetTextMatrix(6, kTeam, "a");
  G().SetTextMatrix(6, kPref, "b");
  G().SetTextMatrix(7, kTeam, "c");
  G().SetTextMatrix(7, kPref, "d");
  G().Select(6, kTeam, 7, kPref);
  editor_->mnuEditCopy_Click();
  EXPECT_EQ(host_.clipboard, "a\tb\rc\td\r");
  EXPECT_EQ(Counter(), 3) << "copy checks no counter";
}

TEST_F(GridEditorTest, PasteSkipsDisplayColumnsAndUndoRestoresWholeRows) {
  const std::string before = G().Clip(kFirst, 1, 6, kCount - 1);
  host_.clipboard = "201\t伊藤\tXX\t北高\r\n202\t加藤\tYY\t中高\r\n";
  G().Select(kFirst, kBib, kFirst, kBib);
  editor_->mnuEditPaste_Click();
  EXPECT_EQ(G().Clip(kFirst, kBib, 6, kTeam), "201\t伊藤\t有効\t北高\r202\t加藤\t有効\t中高");
  EXPECT_EQ(std::vector<int>({G().Row(), G().Col(), G().RowSel(), G().ColSel()}),
            std::vector<int>({kFirst, kBib, 6, kTeam}));
  EXPECT_EQ(Stored("ナンバー", 1), "202");
  EXPECT_EQ(Stored("所属", 0), "北高");
  EXPECT_EQ(Counter(), 4);
  const UndoEntry& u = editor_->GridUndo().Current();
  EXPECT_EQ(std::vector<int>({u.Row, u.Col, u.ColSel}), std::vector<int>({kFirst, kBib, kTeam}));
  EXPECT_EQ(u.Clip, before);

  editor_->mnuEditUndo_Click();
  EXPECT_EQ(G().Clip(kFirst, 1, 6, kCount - 1), before);
  EXPECT_EQ(Stored("ナンバー", 1), "102");
  EXPECT_EQ(Stored("所属", 0), "東高");
  EXPECT_EQ(std::vector<int>({G().Row(), G().Col(), G().RowSel(), G().ColSel()}),
            std::vector<int>({kFirst, kBib, 6, kTeam}));
  EXPECT_EQ(Counter(), 5);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(GridEditorTest, PasteRepeatsTheBlockDownATallerSelection) {
  host_.clipboard = "東\n西\n";
  G().Select(kFirst, kTeam, 7, kTeam);
  editor_->mnuEditPaste_Click();
  EXPECT_EQ(Stored("所属", 0), "東");
  EXPECT_EQ(Stored("所属", 1), "西");
  EXPECT_EQ(Stored("所属", 2), "東");
  EXPECT_EQ(G().TextMatrix(kSpare, kTeam), "");
}

struct PastDownCase {
  const char* node_key;
  int rows_after;
  const char* last_row_bib;
};

class GridPastTheLastRow : public GridEditorTest,
                           public ::testing::WithParamInterface<PastDownCase> {};

TEST_P(GridPastTheLastRow, GrowsOrDropsByView) {
  editor_->view.CurrentNodeKey = GetParam().node_key;
  host_.clipboard = "1\r2\r3\r4\r";
  G().Select(7, kBib, 7, kBib);
  editor_->mnuEditPaste_Click();
  EXPECT_EQ(G().Rows(), GetParam().rows_after);
  EXPECT_EQ(G().TextMatrix(G().Rows() - 1, kBib), GetParam().last_row_bib);
  EXPECT_EQ(G().RowSel(), G().Rows() - 1);
}

INSTANTIATE_TEST_SUITE_P(Views, GridPastTheLastRow,
                         ::testing::Values(PastDownCase{"C1000001", 11, "4"},
                                           PastDownCase{"C7000001", 11, "4"},
                                           PastDownCase{"C6000001", 9, "2"},
                                           PastDownCase{"C4000001", 9, "2"}));

TEST_F(GridEditorTest, PastedRowsPastTheEndBecomeNewCompetitors) {
  host_.clipboard = "301\r302\r";
  G().Select(kSpare, kBib, kSpare, kBib);
  editor_->mnuEditPaste_Click();
  EXPECT_EQ(b_.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [ナンバー] IN (301, 302)"),
            2);
}

TEST_F(GridEditorTest, PasteWithNothingToPasteRaisesNoCounter) {
  host_.clipboard = "";
  editor_->mnuEditPaste_Click();
  EXPECT_EQ(Counter(), 3);

  host_.clipboard = "z\r";  // only a display-only column under the cursor
  G().Select(6, kState, 6, kState);
  editor_->mnuEditPaste_Click();
  EXPECT_EQ(Counter(), 3);
  EXPECT_EQ(G().TextMatrix(6, kState), "有効");
  EXPECT_FALSE(editor_->GridUndo().BakEnabled());

  host_.clipboard = "99";  // into an open editor: nothing is saved yet
  G().SetEditorOpen(true);
  editor_->mnuEditPaste_Click();
  EXPECT_EQ(G().EditText(), "99");
  EXPECT_EQ(Counter(), 3);
  EXPECT_TRUE(view_->saved_blocks.empty());
}

// The failed save is rolled back whole; the rows are drawn again from the database, so the
// screen shows what is stored and there is nothing left to take back.
TEST_F(GridEditorTest, PasteThatFailsPartWayIsReportedAndTheRowsDrawnAgain) {
  prompter_.ExpectErrorBoxes();
  view_->fail_at_row = 6;
  host_.clipboard = "301\r302\r";
  G().Select(kFirst, kBib, kFirst, kBib);
  editor_->mnuEditPaste_Click();
  ASSERT_EQ(prompter_.error_boxes.size(), 1u);  // the saver's error
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "貼り付けの途中でエラーが発生しました。");
  EXPECT_EQ(Stored("ナンバー", 0), "101") << "the failed write left nothing half-done";
  EXPECT_EQ(host_.calls, std::vector<std::string>({"Redraw_Data(True)"}));
  EXPECT_EQ(G().TextMatrix(kFirst, kBib), "101");
  EXPECT_EQ(G().TextMatrix(6, kBib), "102");
  EXPECT_FALSE(editor_->GridUndo().BakEnabled());
  EXPECT_FALSE(editor_->EditCommands().undo);
}

// A typed value whose save an error stopped never stays on screen as stored: where the redraw
// after the failure cannot read the meet either (nothing is drawn), the cell shows what it
// showed before.
TEST_F(GridEditorTest, ATypedValueWhoseSaveFailedIsPutBackWhenNothingCanBeDrawn) {
  prompter_.ExpectErrorBoxes();
  view_->fail_at_row = kFirst;
  host_.redraw = [] {};
  Type(kFirst, kBib, "301", true);
  ASSERT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_EQ(Stored("ナンバー", 0), "101");
  EXPECT_EQ(G().TextMatrix(kFirst, kBib), "101");
  EXPECT_EQ(G().Row(), kFirst) << "the cursor stays for the value to be typed again";
}

TEST_F(GridEditorTest, PasteAfterAnotherUsersChangeIsRefused) {
  OtherUserWrites();
  host_.clipboard = "999\r";
  G().Select(6, kBib, 6, kBib);
  editor_->mnuEditPaste_Click();
  EXPECT_EQ(Messages(), std::vector<std::string>(
                            {"この競技者マスタのデータはほかのユーザによって更新されました"}));
  EXPECT_EQ(Stored("ナンバー", 1), "102");
  EXPECT_FALSE(editor_->GridUndo().BakEnabled());
}

TEST_F(GridEditorTest, CutInAnOpenEditorTakesItsTextAndClearsNothing) {
  G().Select(6, kName, 6, kName);
  G().SetEditorOpen(true);
  G().SetEditText("入力\r\n中");
  editor_->mnuEditCut_Click();
  EXPECT_EQ(host_.clipboard, "入力中");
  EXPECT_EQ(G().TextMatrix(6, kName), "鈴木花子");
  EXPECT_EQ(Counter(), 3);

  G().SetEditorOpen(false);
  editor_->mnuEditCut_Click();
  EXPECT_EQ(host_.clipboard, "鈴木花子\r");
  EXPECT_EQ(G().TextMatrix(6, kName), "");
  EXPECT_EQ(Stored("競技者名", 1), "(null)");
}

TEST_F(GridEditorTest, UndoOfASubGridEditReturnsToItsMainRow) {
  editor_->view.CurrentNodeKey = "C2000001";
  editor_->view.RoundTabKey = "K0";
  editor_->view.CurrentEventKind = 1;
  std::vector<SaveBlock> members;
  editor_->savers().Register("Frm0000.Update_Entry2", [&](GridEditor&, const SaveBlock& b) {
    members.push_back(b);
    return true;
  });
  GridModel& sub = editor_->vsgGrid(1);
  sub.SetCols(4);
  sub.SetRows(7);
  sub.SetFixedRows(5);
  sub.SetFixedCols(1);
  for (int c = 1; c < 4; ++c) sub.SetColumnMeta(c, "走順", "N", "1", "", "順");
  sub.SetRowText(5, 1, "1\t2\t3");
  G().Select(6, kBib, 6, kBib);
  sub.Select(5, 2, 5, 2);
  host_.active_grid = 1;
  int key = 8;
  editor_->vsgGrid_KeyPress(1, key);  // Backspace clears
  EXPECT_EQ(sub.TextMatrix(5, 2), "");

  G().Select(kFirst, kBib, kFirst, kBib);  // another team is current now
  host_.calls.clear();
  editor_->mnuEditUndo_Click();
  EXPECT_EQ(G().Row(), 6);
  EXPECT_EQ(host_.calls, std::vector<std::string>({"Disp_Order"}));
  EXPECT_EQ(sub.TextMatrix(5, 2), "2");
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[1].undo_mode, -1) << "the member saver distinguishes undo";
}

// ---- the progress pop-up ---------------------------------------------------------------------

struct ProgressCase {
  int row_from, row_to;
  std::vector<std::string> calls;
  int steps;
};

class GridSaveProgress : public GridEditorTest,
                         public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(GridSaveProgress, MoreThanFiftyRowsShowThePopup) {
  const ProgressCase& c = GetParam();
  editor_->view.CurrentNodeKey = "C8000001";
  editor_->savers().Register("Frm0000.Update_Condition", [](GridEditor& e, const SaveBlock& b) {
    for (int r = std::min(b.row_from, b.row_to); r <= std::max(b.row_from, b.row_to); ++r) {
      e.StepSaveProgress();
    }
    return true;
  });
  EXPECT_TRUE(editor_->Update_Row(0, 0, c.row_from, c.row_to, 1, 1));
  EXPECT_EQ(host_.calls, c.calls);
  EXPECT_EQ(static_cast<int>(host_.progress_values.size()), c.steps);
  if (c.steps > 0) {
    EXPECT_EQ(host_.progress_values.back(), c.steps);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GridSaveProgress,
    ::testing::Values(ProgressCase{5, 54, {}, 0},
                      ProgressCase{5, 55, {"ShowSaveProgress(51)", "HideSaveProgress"}, 51},
                      ProgressCase{55, 5, {"ShowSaveProgress(51)", "HideSaveProgress"}, 51}));

// ---- sorting, focus, right button ----------------------------------------------------------

TEST_F(GridEditorTest, SortKeepsTheSpareRowLastAndEmptiesUndo) {
  Type(6, kTeam, "北高");
  ASSERT_TRUE(editor_->GridUndo().BakEnabled());
  editor_->SortByCaption(kName, true);
  // The empty spare row would sort first; it stays last.
  EXPECT_EQ(G().Clip(kFirst, kName, kSpare, kName), "佐藤一郎\r山田太郎\r鈴木花子\r");
  EXPECT_EQ(G().TextMatrix(kSpare, kId), "");
  EXPECT_FALSE(editor_->GridUndo().BakEnabled());
  EXPECT_FALSE(editor_->EditCommands().undo);
}

TEST_F(GridEditorTest, ClipboardCommandsFollowTheFocus) {
  host_.clipboard = "";
  editor_->vsgGrid_GotFocus(0);
  EXPECT_EQ(editor_->EditCommands(), (EditCommandState{false, true, true, false}));
  host_.clipboard = "x";
  editor_->vsgGrid_GotFocus(0);
  EXPECT_TRUE(editor_->EditCommands().paste);
  editor_->treExplorer_GotFocus();
  EXPECT_EQ(editor_->EditCommands(), (EditCommandState{false, false, false, false}));
}

TEST_F(GridEditorTest, RightButtonSelectsTheCellAndOpensThePopupOnlyInAView) {
  G().Select(kFirst, kBib, 6, kName);
  editor_->vsgGrid_MouseDown(0, 2, 6, kBib);  // inside the selection: kept
  EXPECT_EQ(G().RowSel(), 6);
  editor_->vsgGrid_MouseDown(0, 2, 7, kTeam);
  EXPECT_EQ(std::vector<int>({G().Row(), G().Col(), G().RowSel(), G().ColSel()}),
            std::vector<int>({7, kTeam, 7, kTeam}));
  EXPECT_EQ(host_.calls, std::vector<std::string>({"ShowGridPopup", "ShowGridPopup"}));
  editor_->view.CurrentNodeKey = "";
  editor_->vsgGrid_MouseDown(0, 2, 6, kBib);
  editor_->vsgGrid_MouseDown(0, 1, 6, kBib);
  EXPECT_EQ(host_.calls.size(), 2u);
}

}  // namespace
}  // namespace ryvale::editing

namespace ryvale::editing {
namespace {

struct RowChangeCase {
  const char* node_key;
  int16_t event_kind;
  const char* tab;
  int grid;
  bool enabled;
  int grid0_row;
  bool shows_members;
};

class GridRelayMembers : public ::testing::TestWithParam<RowChangeCase> {};

TEST_P(GridRelayMembers, CursorMovesShowTheCurrentTeamsMembersOnlyInRelayEntryTabs) {
  const RowChangeCase& c = GetParam();
  Database db;
  Mod0130::Lock lock;
  test::RecordingHost host;
  GridEditor e(db, lock, host);
  e.view.CurrentNodeKey = c.node_key;
  e.view.CurrentEventKind = c.event_kind;
  e.view.RoundTabKey = c.tab;
  e.view.Grid0Enabled = c.enabled;
  GridModel& g0 = e.vsgGrid(0);
  g0.SetCols(3);
  g0.SetRows(8);
  g0.SetFixedRows(5);
  g0.Select(c.grid0_row, 1, c.grid0_row, 1);
  e.vsgGrid_RowColChange(c.grid);
  EXPECT_EQ(host.calls.size(), c.shows_members ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Conditions, GridRelayMembers,
                         ::testing::Values(RowChangeCase{"C2000001", 1, "K0", 0, true, 5, true},
                                           RowChangeCase{"C2000001", 1, "K9", 0, true, 5, false},
                                           RowChangeCase{"C2000001", 0, "K0", 0, true, 5, false},
                                           RowChangeCase{"C4000001", 1, "K0", 0, true, 5, false},
                                           RowChangeCase{"C2000001", 1, "K0", 1, true, 5, false},
                                           RowChangeCase{"C2000001", 1, "K0", 0, false, 5, false},
                                           RowChangeCase{"C2000001", 1, "K0", 0, true, 4, false}));

TEST(GridRelayMembersEnter, EnterToTheNextTeamShowsItsMembers) {
  Database db;
  Mod0130::Lock lock;
  test::RecordingHost host;
  GridEditor e(db, lock, host);
  e.view.CurrentNodeKey = "C2000001";
  e.view.CurrentEventKind = 1;
  e.view.RoundTabKey = "K1";
  GridModel& g0 = e.vsgGrid(0);
  g0.SetCols(3);
  g0.SetRows(7);
  g0.SetFixedRows(5);
  g0.Select(5, 1, 5, 1);
  int key = 13;
  e.vsgGrid_KeyPress(0, key);
  EXPECT_EQ(g0.Row(), 6);
  e.vsgGrid_KeyPress(0, key = 13);  // the last row: no move, no refresh
  EXPECT_EQ(host.calls, std::vector<std::string>({"Disp_Order"}));
}

}  // namespace
}  // namespace ryvale::editing
