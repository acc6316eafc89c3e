#include "views/competitor_list.h"

#include <gtest/gtest.h>

#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

namespace ec = views::entry_col;
using views::CompetitorListRow;
using views::DragCarrier;
using views::DragPayload;
using Strings = std::vector<std::string>;

class CompetitorListTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    AddPerson({101, "山田太郎", "ヤマダタロウ", "3", "A高校", "エーコウ", "東京"});
    AddPerson({102, "鈴木花子", "スズキハナコ", "1", "A高校", "エーコウ", "東京"});
    AddPerson({103, "無効三郎", "ムコウ", "2", "A高校", "エーコウ", "東京", true});
    AddPerson({104, "西一", "ニシ", "2", "西高", "ニシコウ", "大阪"});
    AddPerson({105, "百分", "ヒャク", "1", "100%高", "", "大阪"});
    AddPerson({0, nullptr, nullptr, nullptr, "名無し高", "", "京都"});
    AddPerson({201, "他人", "タニン", "1", "AB高", "", "京都"}, kMaster + 1);
    // Without a bib.
    db_.Execute("INSERT INTO [マスタ_競技者詳細] ([マスタID], [競技者名], [学年], [所属], [無効])"
                " VALUES (?, '番号無し', '3', 'A高校', 0)",
                kMaster);
  }
};

TEST_F(CompetitorListTest, AffiliationsByKeyWordTakenLiterally) {
  struct Case {
    int master;
    const char* keyword;
    Strings want;
  } cases[] = {
      {kMaster, "A", {"A高校"}},
      {kMaster, "", {"100%高", "A高校", "西高", "名無し高"}},  // CP932 order
      {kMaster, "%", {"100%高"}},
      {kMaster, "_", {}},
      {kMaster, "'", {}},
      {kMaster + 1, "A", {"AB高"}},
      {0, "", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(views::ListAffiliations(db_, c.master, c.keyword), c.want)
        << c.master << " [" << c.keyword << "]";
  }
}

TEST_F(CompetitorListTest, NamesOfAnAffiliationByGradeWithTheUnfindableMarked) {
  views::CompetitorList list(db_);
  list.Redraw_PaneShozoku(kMaster, "A");
  ASSERT_EQ(list.SelectedAffiliationText(), "A高校");
  const std::vector<CompetitorListRow> all = {
      {"", "番号無し", "3", "A高校", true, "", ""},
      {"101", "山田太郎", "3", "A高校", false, "ヤマダタロウ", "エーコウ"},
      {"103", "無効三郎", "2", "A高校", true, "ムコウ", "エーコウ"},
      {"102", "鈴木花子", "1", "A高校", false, "スズキハナコ", "エーコウ"},
  };
  EXPECT_EQ(list.Names(), all);
  list.SelectGradeTab(3);
  EXPECT_EQ(list.Names(), (std::vector<CompetitorListRow>{all[0], all[1]}));
  // A refill by the main window shows every affiliation, the first selected, tab kept.
  list.Redraw_PaneShozoku(kMaster);
  EXPECT_EQ(list.SelectedAffiliationText(), "100%高");
  EXPECT_TRUE(list.Names().empty()) << "grade 3 only";
  list.SelectAffiliation(3);
  EXPECT_EQ(list.SelectedAffiliationText(), "名無し高");
  EXPECT_TRUE(list.Names().empty()) << "rows without a name are left out";
  list.Redraw_PaneShozoku(0);
  EXPECT_TRUE(list.Affiliations().empty());
  EXPECT_TRUE(list.Names().empty());
}

TEST_F(CompetitorListTest, KeyWordHistoryMostRecentFirstEachOnce) {
  views::CompetitorList list(db_);
  for (const char* k : {"A", "A", "西", "", "100", "A"}) list.Redraw_PaneShozoku(kMaster, k);
  EXPECT_EQ(list.History(), (Strings{"A", "100", "西"}));
}

// The main window's redraws: the list is filled afresh for another view or master; a redraw of
// the same view keeps the key word and choices, and a change of the master on screen (its
// counter) brings the new rows in under them.
TEST_F(CompetitorListTest, FollowsTheViewOnScreenKeepingTheOperatorsChoices) {
  using Result = views::CompetitorList::FollowResult;
  const std::string entries = "C2000001", field = "C5000002";
  views::CompetitorList list(db_);
  EXPECT_EQ(list.Follow(kMaster, entries), Result::kRefilled);
  list.Redraw_PaneShozoku(kMaster, "高");
  list.SelectAffiliation(2);  // 西高
  list.SelectGradeTab(2);
  const Strings narrowed{"100%高", "A高校", "西高", "名無し高"};
  ASSERT_EQ(list.Affiliations(), narrowed);
  EXPECT_EQ(list.Follow(kMaster, entries), Result::kUnchanged);
  EXPECT_EQ(list.Affiliations(), narrowed);
  EXPECT_EQ(list.SelectedAffiliationText(), "西高");
  EXPECT_EQ(list.GradeTab(), 2);
  ASSERT_EQ(list.Names().size(), 1u);

  // Another user adds to the master and counts the change.
  AddPerson({106, "西二", "ニシニ", "2", "西高", "ニシコウ", "大阪"});
  AddPerson({107, "北一", "キタ", "2", "北高", "", "大阪"});
  db_.Execute("UPDATE [マスタ_競技者M名称] SET [更新回数] = [更新回数] + 1 WHERE [ID] = ?",
              kMaster);
  EXPECT_EQ(list.Follow(kMaster, entries), Result::kRefreshed);
  EXPECT_EQ(list.Affiliations(), (Strings{"100%高", "A高校", "西高", "北高", "名無し高"}));
  EXPECT_EQ(list.SelectedAffiliationText(), "西高");
  EXPECT_EQ(list.GradeTab(), 2);
  EXPECT_EQ(list.Names().size(), 2u);
  EXPECT_EQ(list.Follow(kMaster, entries), Result::kUnchanged);

  // Another view of the same master: every affiliation, the first chosen.
  EXPECT_EQ(list.Follow(kMaster, field), Result::kRefilled);
  EXPECT_EQ(list.Affiliations().size(), 5u);
  EXPECT_EQ(list.SelectedAffiliationText(), "100%高");

  // Another master: every affiliation of it, the first chosen; the history stays.
  EXPECT_EQ(list.Follow(kMaster + 1, field), Result::kRefilled);
  EXPECT_EQ(list.Affiliations(), (Strings{"AB高"}));
  EXPECT_EQ(list.SelectedAffiliationText(), "AB高");
  EXPECT_EQ(list.History(), (Strings{"高"}));
}

// The drop mapping, on grids carrying every key.
TEST(DropPlan, CellsByEventKindCarrierAndGrid) {
  editing::GridModel g;
  g.SetCols(8);
  const char* keys[] = {"ID", "NAMEKN", "NUMBER", "NAME", "GRADE", "TEAM", "TEAMKN", "X"};
  for (int c = 0; c < 8; ++c) g.SetColKey(c, keys[c]);
  const CompetitorListRow ok{"101", "山田", "3", "東高", false, "ヤマダ", "ヒガシ"};
  CompetitorListRow out = ok;
  out.outmst = true;
  using Cells = std::vector<std::pair<int, std::string>>;
  struct Case {
    int kind, grid;
    DragPayload p;
    std::optional<Cells> want;
    int first = 0, min = 0, max = 0;  // read only when a plan is wanted
  } cases[] = {
      {0, 0, {DragCarrier::kTeam, "", "西高", ok}, Cells{{5, "西高"}}, 5, 5, 5},
      {2, 1, {DragCarrier::kTeam, "B", "西高", ok}, Cells{{5, "西高"}}, 5, 5, 5},
      {0, 0, {DragCarrier::kCompetitor, "", "西高", ok}, Cells{{2, "101"}}, 2, 2, 2},
      {2, 0,
       {DragCarrier::kCompetitor, "", "", out},
       Cells{{2, "101"}, {3, "山田"}, {4, "3"}, {5, "東高"}, {1, "ヤマダ"}, {6, "ヒガシ"}},
       2, 1, 6},
      {1, 0, {DragCarrier::kTeam, "B", "西高", ok}, Cells{{5, "西高 B"}}, 5, 5, 5},
      {1, 0, {DragCarrier::kTeam, "", "西高", ok}, Cells{{5, "西高"}}, 5, 5, 5},
      {1, 0, {DragCarrier::kTeam, "C", "", ok}, Cells{{5, "C"}}, 5, 5, 5},
      {1, 1, {DragCarrier::kTeam, "B", "西高", ok}, std::nullopt},
      {1, 0, {DragCarrier::kCompetitor, "", "", ok}, std::nullopt},
      {1, 1, {DragCarrier::kCompetitor, "", "", ok}, Cells{{2, "101"}}, 2, 2, 2},
      {1, 1,
       {DragCarrier::kCompetitor, "", "", out},
       Cells{{2, "101"}, {3, "山田"}, {4, "3"}, {1, "ヤマダ"}},
       2, 1, 4},
      {3, 0, {DragCarrier::kCompetitor, "", "", ok}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + "/" + std::to_string(c.grid));
    const auto plan = views::DropPlan(c.kind, c.grid, g, c.p);
    ASSERT_EQ(plan.has_value(), c.want.has_value());
    if (!plan) continue;
    EXPECT_EQ(plan->cells, *c.want);
    EXPECT_EQ(plan->first_col, c.first);
    EXPECT_EQ(plan->min_col, c.min);
    EXPECT_EQ(plan->max_col, c.max);
  }
}

class DropTest : public CompetitorListTest {
 protected:
  int32_t Counter() {
    return static_cast<int32_t>(
        db_.QueryInt("SELECT IFNULL([エントリー更新回数0], 0) FROM [マスタ_実施競技_更新回数]"
                     " WHERE [ID] = ?",
                     kEvent)
            .value_or(-1));
  }
};

TEST_F(DropTest, CompetitorOnAnEntryRowIsSavedAndUndoneAsOneStep) {
  AddEvent(1, 8);
  ShowEntries();
  const int r = 5 + 1;  // lane 2
  const DragPayload bib{DragCarrier::kCompetitor, "", "A高校",
                        {"101", "山田太郎", "3", "A高校", false, "ヤマダタロウ", "エーコウ"}};
  const int32_t before = Counter();
  EXPECT_FALSE(views::vsgGrid_DragDrop(views_->context(), 0, 1, bib)) << "caption row";
  EXPECT_FALSE(views::vsgGrid_DragDrop(views_->context(), 0, G().Rows(), bib)) << "below";
  EXPECT_EQ(Counter(), before) << "a drop that writes nothing leaves the counter";
  ASSERT_TRUE(views::vsgGrid_DragDrop(views_->context(), 0, r, bib));
  EXPECT_GT(Counter(), before);
  EXPECT_EQ(T(r, ec::kName), "山田太郎") << "completed from the master by the bib";
  EXPECT_EQ(G().Row(), r);
  EXPECT_EQ(G().Col(), ec::kNumber);
  const int64_t id = std::stoll(T(r, ec::kId));
  EXPECT_EQ(Stored("マスタ_エントリー", "競技者名", id), "山田太郎");
  // A disabled competitor brings all its data, the readings included.
  const DragPayload all{DragCarrier::kCompetitor, "", "A高校",
                        {"103", "無効三郎", "2", "A高校", true, "ムコウ", "エーコウ"}};
  ASSERT_TRUE(views::vsgGrid_DragDrop(views_->context(), 0, r + 1, all));
  const int64_t id2 = std::stoll(T(r + 1, ec::kId));
  EXPECT_EQ(Stored("マスタ_エントリー", "競技者名", id2), "無効三郎");
  EXPECT_EQ(Stored("マスタ_エントリー", "所属カナ", id2), "エーコウ");
  editor_->mnuEditUndo_Click();
  EXPECT_EQ(Stored("マスタ_エントリー", "競技者名", id2), "(null)");
  EXPECT_EQ(Stored("マスタ_エントリー", "競技者名", id), "山田太郎");
}

TEST_F(DropTest, NothingOutsideTheEntryAndFieldViews) {
  ShowMaster();
  const DragPayload team{DragCarrier::kTeam, "", "西高", {}};
  EXPECT_FALSE(views::vsgGrid_DragDrop(views_->context(), 0, 2, team));
  EXPECT_EQ(Stored("マスタ_競技者詳細", "所属", 1), "A高校");
}

}  // namespace
}  // namespace ryvale::test
