#include "views/competitor_master_view.h"

#include <gtest/gtest.h>

#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

namespace cc = views::competitor_col;
using editing::GridColor::kRed;

// Three competitors of the master: A valid with 5, B invalid with 5 (it collided with A), C
// valid with 7.
class CompetitorMasterViewTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    a_ = AddPerson({5, "青木", "アオキ", "3", "東高", "ヒガシ", "東京"});
    b_ = AddPerson({5, "馬場", "ババ", "2", "西高", "ニシ", "大阪", true});
    c_ = AddPerson({7, "千葉", "チバ", "1", "南高", "ミナミ", "千葉"});
    ShowMaster();
  }
  int RowOf(int64_t id) {
    for (int r = G().FixedRows(); r < G().Rows(); ++r) {
      if (T(r, cc::kId) == std::to_string(id)) return r;
    }
    return -1;
  }
  std::string Invalid(int64_t id) { return Stored("マスタ_競技者詳細", "無効", id); }
  bool Red(int64_t id) {
    return G().CellForeColor(RowOf(id), cc::kNumber) == std::optional<uint32_t>(kRed);
  }
  int64_t a_ = 0, b_ = 0, c_ = 0;
};

TEST_F(CompetitorMasterViewTest, DrawsTheMasterInBibOrderWithInvalidRowsRedAndASpareRow) {
  EXPECT_EQ(window_.calls.front(), "MenuSet1");
  EXPECT_EQ(G().Cols(), 9);
  EXPECT_EQ(G().FixedCols(), 2);
  EXPECT_EQ(G().Rows(), 5 + 3 + 1);
  EXPECT_EQ(T(4, 4), "競技者名(カナ)");
  EXPECT_EQ(G().ColIndex("COUNTRY"), 8);
  EXPECT_EQ(G().MaxBytesText(3), "30");
  EXPECT_EQ(T(5, cc::kId), std::to_string(a_));
  EXPECT_EQ(T(6, cc::kId), std::to_string(b_)) << "a shared bib by ID";
  EXPECT_EQ(G().Clip(7, 2, 7, 8), "7\t千葉\tチバ\t1\t南高\tミナミ\t千葉");
  EXPECT_TRUE(T(8, cc::kId).empty());
  EXPECT_TRUE(Red(b_));
  EXPECT_FALSE(Red(a_));
  EXPECT_EQ(G().Row(), 5);
  EXPECT_EQ(G().Col(), 2);
  EXPECT_TRUE(G().SortOnCaptionClick());
  EXPECT_EQ(views_->globals().CurrentMasterId, kMaster);
}

TEST_F(CompetitorMasterViewTest, OldSchemasGiveNarrowerColumns) {
  SchemaVersion = "2008/01/01";
  GridFontSize = 12;
  ShowMaster();
  EXPECT_EQ(G().MaxBytesText(8), "6");
  EXPECT_EQ(G().ColWidth(8), 1067);  // 800 at size 12
  EXPECT_EQ(G().MaxBytesText(3), "20");
  SchemaVersion = "2009/01/01";
  ShowMaster();
  EXPECT_EQ(G().MaxBytesText(8), "12");
  EXPECT_EQ(G().MaxBytesText(3), "20");
}

// What typing a bib does to the three competitors: valid (0) or invalid (1) afterwards.
TEST_F(CompetitorMasterViewTest, BibsStayUniqueAmongValidCompetitors) {
  struct Case {
    const char* what;
    char who;  // 'A', 'B', 'C'
    const char* bib;
    const char* a;
    const char* b;
    const char* c;
  } cases[] = {
      {"A moves to C's number and releases 5 to B", 'A', "7", "1", "0", "0"},
      {"A moves to a free number and releases 5 to B", 'A', "9", "0", "0", "0"},
      {"A loses its bib: invalid, and B takes 5", 'A', "", "1", "0", "0"},
      {"A types its own number again: nothing is released", 'A', "5", "0", "1", "0"},
      {"B takes a free number and becomes valid", 'B', "8", "0", "0", "0"},
      {"B types C's number: still invalid", 'B', "7", "0", "1", "0"},
      {"C takes A's number: invalid, 7 has nobody waiting", 'C', "5", "0", "1", "1"},
      {"full-width digits are stored half-width", 'C', "９", "0", "1", "0"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    db_.Execute("UPDATE [マスタ_競技者詳細] SET [ナンバー] = 5, [無効] = 0 WHERE [ID] = ?", a_);
    db_.Execute("UPDATE [マスタ_競技者詳細] SET [ナンバー] = 5, [無効] = 1 WHERE [ID] = ?", b_);
    db_.Execute("UPDATE [マスタ_競技者詳細] SET [ナンバー] = 7, [無効] = 0 WHERE [ID] = ?", c_);
    ShowMaster();
    const int64_t id = k.who == 'A' ? a_ : k.who == 'B' ? b_ : c_;
    ASSERT_TRUE(Type(RowOf(id), cc::kNumber, k.bib));
    EXPECT_EQ(Invalid(a_), k.a);
    EXPECT_EQ(Invalid(b_), k.b);
    EXPECT_EQ(Invalid(c_), k.c);
    // The grid shows what was stored, without a redraw.
    EXPECT_EQ(Red(a_), std::string(k.a) == "1");
    EXPECT_EQ(Red(b_), std::string(k.b) == "1");
    EXPECT_EQ(Red(c_), std::string(k.c) == "1");
  }
  EXPECT_EQ(Stored("マスタ_競技者詳細", "ナンバー", c_), "9");
}

TEST_F(CompetitorMasterViewTest, TheReleaseFindsTheWaitingCompetitorByItsDataNotItsGridRow) {
  // D also waits for 5; a sort has put it at the top of the grid.
  const int64_t d = AddPerson({5, "安藤", "アンドウ", "1", "北高", "キタ", "北海道", true});
  ShowMaster();
  G().MoveRow(RowOf(d), G().FixedRows());
  ASSERT_EQ(RowOf(d), G().FixedRows());
  ASSERT_TRUE(Type(RowOf(a_), cc::kNumber, "6"));
  EXPECT_EQ(Invalid(a_), "0");
  // Two wait for 5: the first in the view's order (bib, then ID) is B.
  EXPECT_EQ(Invalid(b_), "0");
  EXPECT_EQ(Invalid(d), "1");
  EXPECT_FALSE(Red(b_));
}

TEST_F(CompetitorMasterViewTest, TheSpareRowTakesNewCompetitors) {
  const int spare = G().Rows() - 1;
  ASSERT_TRUE(Type(spare, cc::kNumber, "5"));
  const std::string id = T(spare, cc::kId);
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(Stored("マスタ_競技者詳細", "マスタID", std::stoll(id)), std::to_string(kMaster));
  EXPECT_EQ(Invalid(std::stoll(id)), "1") << "5 is A's";
  EXPECT_EQ(G().Rows(), spare + 2) << "a new spare row";
  EXPECT_TRUE(T(spare + 1, cc::kId).empty());

  // A name alone makes a competitor without a bib, which cannot be valid.
  ASSERT_TRUE(Type(spare + 1, cc::kName, "名前だけ"));
  const std::string named = T(spare + 1, cc::kId);
  ASSERT_FALSE(named.empty());
  EXPECT_EQ(Invalid(std::stoll(named)), "1");
  EXPECT_EQ(Stored("マスタ_競技者詳細", "ナンバー", std::stoll(named)), "(null)");
  EXPECT_EQ(G().CellForeColor(spare + 1, cc::kName), std::optional<uint32_t>(kRed));

  // Empty cells pasted into the spare row store nothing.
  const int64_t before = db_.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者詳細]").value();
  ASSERT_TRUE(editor_->Update_Row(0, 0, G().Rows() - 1, G().Rows() - 1, 2, 8));
  EXPECT_EQ(db_.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者詳細]").value(), before);
}

TEST_F(CompetitorMasterViewTest, ATextIsCutToItsByteLimit) {
  ASSERT_TRUE(Type(RowOf(a_), 3, "あいうえおかきくけこさしすせそたちつてと"));
  EXPECT_EQ(Stored("マスタ_競技者詳細", "競技者名", a_), "あいうえおかきくけこさしすせそ");
  EXPECT_EQ(T(RowOf(a_), 3), "あいうえおかきくけこさしすせそ");
}

TEST_F(CompetitorMasterViewTest, AFailureHalfWayKeepsNothingOfTheBlock) {
  prompter_.ExpectErrorBoxes();
  prompter_.error_box_answers = {2};  // leave
  // Both rows get a new name; the second row's competitor is gone by then.
  other_.Execute("DELETE FROM [マスタ_競技者詳細] WHERE [ID] = ?", c_);
  G().SetTextMatrix(RowOf(a_), 3, "新青木");
  G().SetTextMatrix(RowOf(c_), 3, "新千葉");
  EXPECT_FALSE(editor_->Update_Row(0, 0, RowOf(a_), RowOf(c_), 3, 3));
  EXPECT_EQ(Stored("マスタ_競技者詳細", "競技者名", a_), "青木");
  EXPECT_EQ(prompter_.error_boxes.size(), 1u);
  // The grid is drawn again from what is stored.
  EXPECT_EQ(T(RowOf(a_), 3), "青木");
  EXPECT_EQ(RowOf(c_), -1);
}

// A bib pasted over a valid holder's is marked red (invalid) as it is saved; when the block then
// fails, the mark goes with the rollback.
TEST_F(CompetitorMasterViewTest, AFailedPasteLeavesNoMarkThatIsNotStored) {
  prompter_.ExpectErrorBoxes();
  other_.Execute("DELETE FROM [マスタ_競技者詳細] WHERE [ID] = ?", b_);
  G().Select(RowOf(a_), cc::kNumber, RowOf(a_), cc::kNumber);
  host_.clipboard = "7\r8\r";  // A takes C's 7, then B's row fails
  editor_->mnuEditPaste_Click();
  ASSERT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_EQ(Stored("マスタ_競技者詳細", "ナンバー", a_), "5");
  EXPECT_EQ(Invalid(a_), "0");
  EXPECT_EQ(T(RowOf(a_), cc::kNumber), "5");
  EXPECT_FALSE(Red(a_));
  EXPECT_EQ(RowOf(b_), -1);
}

TEST_F(CompetitorMasterViewTest, AnotherUsersChangeRefusesTheEditAndRedraws) {
  Mod0130::Lock lock_b;
  ASSERT_TRUE(Mod0130::Lock_Set(other_, node_, Mod0130::kCompetitorMasterTable,
                                Mod0130::kCounterColumn, lock_b));
  ASSERT_EQ(Mod0130::Lock_Check(other_, lock_b), Mod0130::kLockSaved);
  Type(RowOf(a_), 3, "上書き");
  EXPECT_EQ(Stored("マスタ_競技者詳細", "競技者名", a_), "青木");
  ASSERT_FALSE(prompter_.messages.empty());
  EXPECT_EQ(prompter_.messages.back().text.rfind(
                "この競技者マスタのデータはほかのユーザによって更新されました", 0),
            0u);
}

}  // namespace
}  // namespace ryvale::test

namespace ryvale::test {
namespace {

TEST_F(CompetitorMasterViewTest, ASortKeepsTheInputRowLastAndEmptiesUndo) {
  ASSERT_TRUE(Type(RowOf(c_), cc::kName, "千葉改"));
  ASSERT_TRUE(editor_->EditCommands().undo);
  editor_->SortByCaption(cc::kName, false);
  EXPECT_TRUE(T(G().Rows() - 1, cc::kId).empty());
  EXPECT_FALSE(editor_->EditCommands().undo);
  // A new competitor typed after the sort still goes into the last row.
  ASSERT_TRUE(Type(G().Rows() - 1, cc::kNumber, "11"));
  EXPECT_EQ(G().Rows(), 5 + 4 + 1);
}

TEST_F(CompetitorMasterViewTest, ARedrawKeepingThePositionPutsTheCursorBack) {
  G().Select(6, 4, 7, 5);
  views_->competitors().Redraw_Competitor(node_, true);
  EXPECT_EQ(G().Row(), 6);
  EXPECT_EQ(G().Col(), 4);
  EXPECT_EQ(G().RowSel(), 7);
  EXPECT_EQ(G().ColSel(), 5);
  // Rows that are gone since are passed over.
  G().Select(8, 3, 8, 3);
  other_.Execute("DELETE FROM [マスタ_競技者詳細]");
  views_->competitors().Redraw_Competitor(node_, true);
  EXPECT_EQ(G().Rows(), 6);
  EXPECT_EQ(G().Col(), 3);
  EXPECT_EQ(G().Row(), 5);
}

}  // namespace
}  // namespace ryvale::test
