#pragma once
// The explorer tree of the main window: node keys, the nodes a competition shows, and the
// procedures that fill the tree (Frm0000.Redraw_Tree and its four branch rebuilds).
//
// A node key is "R" + view digit for a grouping node ("R2") and "C" + view digit + the record
// ID as at least six digits for a node that selects a view ("C2000015"). The tree itself is
// whatever implements TreeControl: the Qt tree view, or MemoryTree in tests and list builds.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"

namespace ryvale::explorer {

// The view digit of a key (its second character).
enum class ViewKind : int {
  CompetitorMaster = 1,
  TrackEntry = 2,
  TrackResult = 4,
  Field = 5,
  TimeTable = 6,
  MeetRecordMaster = 7,
  Condition = 8,
};

// "C" + digit + id formatted "000000" (longer ids keep all their digits).
std::string ViewKey(int view_digit, int64_t id);
std::string ViewKey(ViewKind kind, int64_t id);
// "R" + digit.
std::string GroupKey(int view_digit);
// The view digit of a key as a number; 0 when the key has none.
int ViewDigit(std::string_view key);
// The record ID of a "C" key; nullopt when the ID part is not a number.
std::optional<int64_t> RecordId(std::string_view key);
bool IsGroupKey(std::string_view key);

// Fixed keys.
inline constexpr const char* kConditionKey = "C8000000";
inline constexpr const char* kTimeTableHomeKey = "C6000001";
inline constexpr const char* kTimeTableBackKey = "C6000002";
inline constexpr const char* kTimeTableFieldKey = "C6000003";

// The eight pictures of the tree, in the order of the image list.
enum class NodeImage : int {
  Folder,
  Competitor,
  Entry,
  Recording,
  Field,
  TimeTable,
  MeetRecord,
  Condition,
};
inline constexpr int kNodeImageCount = 8;
// The image-list key: "フォルダ", "競技者", "エントリー", "記録中", "フィールド", "タイムテーブル",
// "大会記録", "グラコン".
std::string_view ImageKey(NodeImage image);

struct TreeNode {
  std::string key;
  std::string parent;  // "" at the top level
  std::string caption;
  NodeImage image = NodeImage::Folder;
  bool operator==(const TreeNode&) const = default;
};

// Errors of the tree control, with the numbers the error log has always given them, so that the
// log reads the same.
namespace treeerr {
inline constexpr int32_t kElementNotFound = 35601;
inline constexpr int32_t kKeyNotUnique = 35602;
}  // namespace treeerr

// What the builders and the navigation need of a tree. Lookups of a missing key throw
// ryvale::Error kElementNotFound; adding a key twice throws kKeyNotUnique.
class TreeControl {
 public:
  virtual ~TreeControl() = default;
  // Removes every node.
  virtual void Clear() = 0;
  virtual bool Exists(std::string_view key) const = 0;
  // Appends the node as the last child of node.parent, or at the top level for "".
  virtual void Add(const TreeNode& node) = 0;
  // Removes the node with its children.
  virtual void Remove(std::string_view key) = 0;
  // Keys of the children, in order.
  virtual std::vector<std::string> Children(std::string_view key) const = 0;
  // Key of the parent; "" for a top-level node.
  virtual std::string Parent(std::string_view key) const = 0;
  virtual std::string Caption(std::string_view key) const = 0;
  virtual void SetCaption(std::string_view key, const std::string& caption) = 0;
  // Marks the node selected (the only selected node).
  virtual void Select(std::string_view key) = 0;
  // Key of the selected node; "" when none is.
  virtual std::string SelectedKey() const = 0;
  virtual bool Expanded(std::string_view key) const = 0;
  virtual void SetExpanded(std::string_view key, bool expanded) = 0;
};

// A tree held in memory. Nodes() lists them parents first, children in order.
class MemoryTree : public TreeControl {
 public:
  void Clear() override;
  bool Exists(std::string_view key) const override;
  void Add(const TreeNode& node) override;
  void Remove(std::string_view key) override;
  std::vector<std::string> Children(std::string_view key) const override;
  std::string Parent(std::string_view key) const override;
  std::string Caption(std::string_view key) const override;
  void SetCaption(std::string_view key, const std::string& caption) override;
  void Select(std::string_view key) override;
  bool Expanded(std::string_view key) const override;
  void SetExpanded(std::string_view key, bool expanded) override;

  // Every node, depth first: a top-level node, then its children, then the next top-level node.
  std::vector<TreeNode> Nodes() const;
  // Keys of the top-level nodes, in order.
  std::vector<std::string> TopLevel() const { return top_; }
  std::string SelectedKey() const override { return selected_; }

 private:
  struct Entry {
    TreeNode node;
    std::vector<std::string> children;
    bool expanded = false;
  };
  const Entry& Get(std::string_view key) const;
  Entry& Get(std::string_view key);
  void Collect(const std::string& key, std::vector<TreeNode>& out) const;

  std::map<std::string, Entry, std::less<>> nodes_;
  std::vector<std::string> top_;
  std::string selected_;
};

// `[部門名]` + " " + `[種目名]`, then "[" + `[規格]` + "]" when the standard is more than
// spaces; the standard goes into the brackets as stored. Null reads as "".
std::string EventCaption(std::string_view division, std::string_view event_name,
                         std::string_view standard);

// The top-level nodes for a schema date, in the order they are added: a database later than
// "2007/01/02" has the ground conditions, R1, R7, R6, R2, R4, R5; an older one R1, R2, R4, R5.
std::vector<TreeNode> TopLevelNodes(std::string_view schema_version);
// True where the schema has the ground conditions, meet records and time table.
bool HasNewerBranches(std::string_view schema_version);

// Children of the branches, in display order (traced; a read that fails and is skipped gives
// fewer nodes).
std::vector<TreeNode> CompetitorMasterNodes(Database& db);
std::vector<TreeNode> MeetRecordMasterNodes(Database& db);
std::vector<TreeNode> TimeTableNodes();
// Per event row: "C2" under R2 and "C4" under R4 for a track or relay event, "C5" under R5 for
// a field event, nothing for any other kind.
std::vector<TreeNode> EventNodes(Database& db);

// Whether the record a node key shows is still in the file: the competitor master, event or
// meet-record master of its ID. The time table and the ground conditions always are.
bool ViewRecordExists(Database& db, std::string_view key);

// The whole tree of a competition, depth first (what the full rebuild shows).
std::vector<TreeNode> FullTreeNodes(Database& db, std::string_view schema_version);

// Steps 2 to 7 of the full rebuild: empties the tree and adds the top level and every branch.
// Its steps are guarded; call it inside a traced procedure.
void BuildTree(TreeControl& tree, Database& db, std::string_view schema_version);

// The branch rebuilds of the main window: empty the branch and fill it again from the database.
// A branch whose grouping node is not in the tree (older schemas have no R6 and R7) is left
// alone. The selection is not restored.
void Redraw_Tree_Cmpt(TreeControl& tree, Database& db);
void Redraw_Tree_Shmk(TreeControl& tree, Database& db);
void Redraw_Tree_TimeTable(TreeControl& tree);
void Redraw_Tree_GameRec(TreeControl& tree, Database& db);

}  // namespace ryvale::explorer
