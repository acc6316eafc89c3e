#include "explorer/explorer_tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/text_utils.h"
#include "explorer/explorer_fixture.h"

namespace ryvale::explorer {
namespace {

using Img = NodeImage;

// The fixture competition as the newest schemas show it.
const std::vector<TreeNode> kNewerTree = {
    {"C8000000", "", "グラウンドコンディション", Img::Condition},
    {"R1", "", "競技者マスタ", Img::Folder},
    {"C1000008", "R1", "一般", Img::Competitor},
    {"C1000003", "R1", "高校", Img::Competitor},
    {"R7", "", "大会記録マスタ", Img::Folder},
    {"C7000002", "R7", "大会記録", Img::MeetRecord},
    {"R6", "", "タイムテーブル", Img::Folder},
    {"C6000001", "R6", "トラック(ホーム)", Img::TimeTable},
    {"C6000002", "R6", "トラック(バック)", Img::TimeTable},
    {"C6000003", "R6", "フィールド", Img::TimeTable},
    {"R2", "", "トラックエントリー", Img::Folder},
    {"C2000015", "R2", "男子 100m", Img::Entry},
    {"C2000021", "R2", "女子 4x100mR", Img::Entry},
    {"C2000040", "R2", "女子 100mH[ 0.838m ]", Img::Entry},
    {"R4", "", "トラック記録", Img::Folder},
    {"C4000015", "R4", "男子 100m", Img::Recording},
    {"C4000021", "R4", "女子 4x100mR", Img::Recording},
    {"C4000040", "R4", "女子 100mH[ 0.838m ]", Img::Recording},
    {"R5", "", "フィールド･混成", Img::Folder},
    {"C5000030", "R5", "男子 砲丸投[7.260kg]", Img::Field},
    {"C5000031", "R5", "女子 走高跳", Img::Field},
};

std::vector<std::string> Keys(const std::vector<TreeNode>& nodes) {
  std::vector<std::string> keys;
  for (const TreeNode& n : nodes) keys.push_back(n.key);
  return keys;
}

class ExplorerTree : public test::ExplorerCompetition {};

TEST_F(ExplorerTree, NewerSchemaShowsEveryBranch) {
  UseSchema("2010/01/01");
  EXPECT_EQ(FullTreeNodes(db_, SchemaVersion), kNewerTree);
}

TEST_F(ExplorerTree, OldestSchemasLackConditionsMeetRecordsAndTimeTable) {
  UseSchema("2007/01/02");
  std::vector<TreeNode> expected;
  for (const TreeNode& n : kNewerTree) {
    const bool newer_only = n.key == "C8000000" || n.key == "R7" || n.key == "R6" ||
                            n.parent == "R7" || n.parent == "R6";
    if (!newer_only) expected.push_back(n);
  }
  EXPECT_EQ(FullTreeNodes(db_, SchemaVersion), expected);
}

TEST(ExplorerTopLevel, FollowsTheSchemaDateComparedAsText) {
  const std::vector<std::string> newer = {"C8000000", "R1", "R7", "R6", "R2", "R4", "R5"};
  const std::vector<std::string> older = {"R1", "R2", "R4", "R5"};
  const struct {
    const char* schema;
    const std::vector<std::string>& keys;
  } cases[] = {
      {"2010/01/01", newer}, {"2009/01/01", newer}, {"2008/01/01", newer}, {"2010/01/02", newer},
      {"2007/01/02", older}, {"2006/01/26", older}, {"", older},
  };
  for (const auto& c : cases) EXPECT_EQ(Keys(TopLevelNodes(c.schema)), c.keys) << c.schema;
}

TEST(ExplorerKeys, BuildAndReadKeys) {
  EXPECT_EQ(ViewKey(ViewKind::TrackEntry, 15), "C2000015");
  EXPECT_EQ(ViewKey(ViewKind::Condition, 0), "C8000000");
  EXPECT_EQ(GroupKey(5), "R5");

  // A seven-digit ID keeps every digit: a nine-character key.
  const std::string key = ViewKey(ViewKind::Field, 1234567);
  EXPECT_EQ(key, "C51234567");
  EXPECT_EQ(Mod0000::KeyHead(key), "C");
  EXPECT_EQ(Mod0000::KeyKind(key), "5");
  EXPECT_EQ(Mod0000::KeyId(key), "1234567");
  EXPECT_EQ(RecordId(key), 1234567);
  EXPECT_EQ(ViewDigit(key), 5);

  const struct {
    const char* key;
    int digit;
    std::optional<int64_t> id;
    bool group;
  } cases[] = {
      {"C1000008", 1, 8, false},    {"C6000003", 6, 3, false},      {"R7", 7, std::nullopt, true},
      {"", 0, std::nullopt, false}, {"-1", 1, std::nullopt, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ViewDigit(c.key), c.digit) << c.key;
    EXPECT_EQ(RecordId(c.key), c.id) << c.key;
    EXPECT_EQ(IsGroupKey(c.key), c.group) << c.key;
  }
}

TEST(ExplorerCaption, BracketsOnlyARealStandardAndKeepsItsSpaces) {
  const struct {
    const char *division, *event, *standard, *caption;
  } cases[] = {
      {"男子", "砲丸投", "7.260kg", "男子 砲丸投[7.260kg]"},
      {"男子", "砲丸投", "", "男子 砲丸投"},
      {"男子", "砲丸投", "   ", "男子 砲丸投"},
      {"女子", "100mH", " 0.838m ", "女子 100mH[ 0.838m ]"},
      // A missing division or event leaves its place empty; nothing is trimmed.
      {"", "走幅跳", "", " 走幅跳"},
      {"共通", "", "", "共通 "},
      // Only half-width spaces count as blank.
      {"女子", "円盤投", "　", "女子 円盤投[　]"},
  };
  for (const auto& c : cases) EXPECT_EQ(EventCaption(c.division, c.event, c.standard), c.caption);
}

TEST(ExplorerImages, KeysInImageListOrder) {
  std::vector<std::string_view> keys;
  for (int i = 0; i < kNodeImageCount; ++i) keys.push_back(ImageKey(static_cast<NodeImage>(i)));
  EXPECT_EQ(keys, (std::vector<std::string_view>{"フォルダ", "競技者", "エントリー", "記録中",
                                                 "フィールド", "タイムテーブル", "大会記録",
                                                 "グラコン"}));
}

TEST_F(ExplorerTree, BranchRebuildsOfMissingBranchesDoNothing) {
  UseSchema("2007/01/02");
  MemoryTree tree;
  BuildTree(tree, db_, SchemaVersion);
  const std::vector<TreeNode> before = tree.Nodes();
  MeetRecordMaster(9, "県記録", 2);
  Redraw_Tree_GameRec(tree, db_);
  Redraw_Tree_TimeTable(tree);
  EXPECT_EQ(tree.Nodes(), before);
  // No error box either (checked when the test ends).
}

TEST_F(ExplorerTree, EventRebuildTouchesOnlyTheEventBranches) {
  MemoryTree tree;
  BuildTree(tree, db_, SchemaVersion);
  tree.SetExpanded("R1", true);
  tree.SetExpanded("R2", true);
  tree.Select("C2000021");

  Event(50, 0, "女子", "やり投", "600g", 2);
  Event(51, 4, "男子", "400m", std::nullopt, 0);
  db_.Execute("DELETE FROM [マスタ_実施競技] WHERE [ID] = ?", 15);
  CompetitorMaster(12, "中学", 0);  // not shown until its own branch is rebuilt
  Redraw_Tree_Shmk(tree, db_);

  EXPECT_EQ(tree.Children("R2"), (std::vector<std::string>{"C2000021", "C2000051", "C2000040"}));
  EXPECT_EQ(tree.Children("R4"), (std::vector<std::string>{"C4000021", "C4000051", "C4000040"}));
  EXPECT_EQ(tree.Children("R5"), (std::vector<std::string>{"C5000050", "C5000030", "C5000031"}));
  EXPECT_EQ(tree.Caption("C5000050"), "女子 やり投[600g]");
  EXPECT_EQ(tree.Children("R1"), (std::vector<std::string>{"C1000008", "C1000003"}));
  EXPECT_TRUE(tree.Expanded("R1"));
  EXPECT_TRUE(tree.Expanded("R2"));
  // The selected node was removed and added again; the rebuild does not select it.
  EXPECT_TRUE(tree.Exists("C2000021"));
  EXPECT_EQ(tree.SelectedKey(), "");

  Redraw_Tree_Cmpt(tree, db_);
  EXPECT_EQ(tree.Children("R1"), (std::vector<std::string>{"C1000012", "C1000008", "C1000003"}));
}

// A tree that refuses one key, as a failing append would.
class RefusingTree : public MemoryTree {
 public:
  explicit RefusingTree(std::string refused) : refused_(std::move(refused)) {}
  void Add(const TreeNode& node) override {
    if (node.key == refused_) throw Error(7, "Out of memory");
    MemoryTree::Add(node);
  }

 private:
  std::string refused_;
};

TEST_F(ExplorerTree, GoingOnAfterAFailedAppendSkipsOnlyThatNode) {
  prompter_.ExpectErrorBoxes();
  prompter_.error_box_answers = {Mod0070::kContinue};
  RefusingTree tree("C2000021");
  BuildTree(tree, db_, SchemaVersion);
  ASSERT_EQ(prompter_.error_boxes.size(), 1u);
  EXPECT_NE(prompter_.error_boxes[0].find("Frm0000.Redraw_Tree_Shmk"), std::string::npos);
  EXPECT_EQ(tree.Children("R2"), (std::vector<std::string>{"C2000015", "C2000040"}));
  EXPECT_EQ(tree.Children("R4"), (std::vector<std::string>{"C4000015", "C4000021", "C4000040"}));
}

TEST(ExplorerMemoryTree, KeysAreUniqueAndLookupsOfMissingKeysFail) {
  MemoryTree tree;
  tree.Add({"R2", "", "トラックエントリー", NodeImage::Folder});
  tree.Add({"C2000001", "R2", "男子 100m", NodeImage::Entry});
  tree.Select("C2000001");
  try {
    tree.Add({"C2000001", "R2", "again", NodeImage::Entry});
    ADD_FAILURE() << "a second node with the same key";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), treeerr::kKeyNotUnique);
  }
  try {
    tree.Caption("C2000002");
    ADD_FAILURE() << "a missing key";
  } catch (const Error& e) {
    EXPECT_EQ(e.number(), treeerr::kElementNotFound);
  }
  EXPECT_THROW(tree.Add({"C4000001", "R4", "no parent", NodeImage::Recording}), Error);
  tree.Remove("R2");
  EXPECT_FALSE(tree.Exists("C2000001"));
  EXPECT_EQ(tree.SelectedKey(), "");
  EXPECT_TRUE(tree.Nodes().empty());
}

}  // namespace
}  // namespace ryvale::explorer
