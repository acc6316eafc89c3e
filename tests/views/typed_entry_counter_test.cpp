// Two operators typing into one round's results, each on a connection of his own: an entry the
// program refuses writes nothing, not even the round's update counter, so the other operator's
// next entry is taken; an entry it takes raises the counter with what it writes, so the other
// operator's next entry, typed on what he saw before, is refused with the other user's message.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "views/track_result_view.h"
#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

namespace rc = views::result_col;
namespace rrc = views::relay_result_col;

constexpr const char* kChanged = "この種目のデータはほかのユーザによって更新されました";

// The second operator: his own connection, lock, grid editor and views on the same file.
struct SecondOperator {
  explicit SecondOperator(const std::filesystem::path& file) : db(file) {
    editor = std::make_unique<editing::GridEditor>(db, lock, host);
    views = std::make_unique<views::MainViews>(db, *editor, lock, window);
    views->Register(dispatch, editor->savers());
  }
  Database db;
  Mod0130::Lock lock;
  RecordingHost host;
  RecordingViewWindow window;
  explorer::ViewDispatch dispatch;
  std::unique_ptr<editing::GridEditor> editor;
  std::unique_ptr<views::MainViews> views;
};

struct RefusedCase {
  const char* what;
  bool relay;
  int col;             // where operator A types
  const char* typed;   // refused: told in a box, nothing stored
};

class TypedEntryCounterTest : public ViewsTest, public ::testing::WithParamInterface<RefusedCase> {
 protected:
  // Both operators show the event's results of round 0.
  void ShowResults(SecondOperator& b) {
    node_ = "C4" + Id6(kEvent);
    for (auto [editor, views, host] :
         {std::tuple{editor_.get(), views_.get(), &host_},
          std::tuple{b.editor.get(), b.views.get(), &b.host}}) {
      editor->view.CurrentNodeKey = node_;
      host->redraw = [views, node = node_] { views->track().Redraw_TrackRec(node, true); };
      views->track().Redraw_TrackRec(node_, false);
    }
  }
  static bool TypeOn(editing::GridEditor& e, int row, int col, const std::string& text) {
    e.vsgGrid(0).Select(row, col, row, col);
    e.EditBlock[0] = {row, col, row, col};
    return e.CommitEdit(0, row, col, text);
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& m : prompter_.messages) out.push_back(m.text);
    prompter_.messages.clear();
    return out;
  }
  std::string StoredTime(editing::GridEditor& e, int row) {
    return Stored("マスタ_トラック記録", "記録", std::stoll(e.vsgGrid(0).TextMatrix(row, 0)));
  }
};


// Each case on a meet file of its own.
TEST_P(TypedEntryCounterTest, ARefusedEntryLeavesTheOtherOperatorsNextEntryFree) {
  const RefusedCase& c = GetParam();
  if (c.relay) {
    AddRelayEvent(1, 8);
  } else {
    AddEvent(1, 8, 0);
    db_.Execute(
        "UPDATE [マスタ_エントリー] SET [マスタ外] = 1, [ナンバー] = 100 + [レーン],"
        " [競技者名] = '選手' || (100 + [レーン]) WHERE [種目ID] = ?",
        kEvent);
  }
  SecondOperator b(path_);
  ShowResults(b);
  const int row = G().FixedRows();
  const int rec = c.relay ? rrc::kRec : rc::kRec;
  // Raised by every commit of another connection, even one that wrote rows over with themselves.
  const auto commits_seen_by_b = [&b] { return b.db.QueryInt("PRAGMA data_version"); };
  const auto commits_before = commits_seen_by_b();

  ASSERT_TRUE(TypeOn(*editor_, row, c.col, c.typed));
  const std::vector<std::string> told = Messages();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find(c.typed), std::string::npos) << told[0];
  EXPECT_EQ(commits_seen_by_b(), commits_before) << "a refused entry writes nothing";

  // The other operator's entry, typed on the view he drew before A's, is taken.
  ASSERT_TRUE(TypeOn(*b.editor, row + 1, rec, "1111"));
  EXPECT_EQ(Messages(), std::vector<std::string>());
  EXPECT_EQ(StoredTime(*b.editor, row + 1), "1111");

  // B's entry raised the counter with what it wrote: A's next one, on his older view, is refused
  // with the other user's message and stores nothing.
  TypeOn(*editor_, row + 2, rec, "1234");
  EXPECT_EQ(Messages(), std::vector<std::string>({std::string(kChanged) +
                                                  "\n\n保存されなかった入力: 1234"}));
  EXPECT_EQ(StoredTime(*editor_, row + 2), "(null)");
  EXPECT_TRUE(prompter_.error_boxes.empty()) << prompter_.error_boxes.front();
}

INSTANTIATE_TEST_SUITE_P(
    Refused, TypedEntryCounterTest,
    ::testing::Values(RefusedCase{"ATimeWithLetters", false, rc::kRec, "1o52"},
                      RefusedCase{"MinutesPast59", false, rc::kRec, "1:75.00"},
                      RefusedCase{"ABibNotInTheHeat", false, rc::kNumber, "999"},
                      RefusedCase{"AWordThatIsNoStatus", false, rc::kStatus, "xyz"},
                      RefusedCase{"ARelayTimeWithLetters", true, rrc::kRec, "4o12"}),
    [](const ::testing::TestParamInfo<RefusedCase>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace ryvale::test
