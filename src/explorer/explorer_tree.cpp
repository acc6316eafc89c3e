#include "explorer/explorer_tree.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/text_utils.h"

namespace ryvale::explorer {

namespace {

// The oldest schemas have neither ground conditions, meet records nor a time table.
constexpr std::string_view kLastOldSchema = "2007/01/02";

Error NotFound(std::string_view key) {
  return Error(treeerr::kElementNotFound, "Element not found: " + std::string(key));
}

// Trims half-width spaces only.
bool OnlySpaces(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' '; });
}

TreeNode Top(const char* key, const char* caption, NodeImage image) {
  return {key, "", caption, image};
}

// Runs the read as one guarded step; "leave" ends the read with no rows, as leaving the branch
// rebuild right after emptying the branch would.
template <typename F>
std::vector<TreeNode> ReadNodes(F&& read) {
  std::vector<TreeNode> nodes;
  try {
    if (!Step([&] {
          nodes.clear();
          read(nodes);
        })) {
      nodes.clear();
    }
  } catch (const LeaveProcedure&) {
    nodes.clear();
  }
  return nodes;
}

std::vector<TreeNode> MasterNodes(Database& db, std::string_view table_sql, int digit,
                                  const char* parent, NodeImage image) {
  return ReadNodes([&](std::vector<TreeNode>& nodes) {
    Statement st = db.Prepare(table_sql);
    while (st.Step()) {
      nodes.push_back({ViewKey(digit, st.Int64(0)), parent, st.Text(1), image});
    }
  });
}

// Appends the nodes whose parent is in the tree; a failed append skips only that node.
void AppendAll(TreeControl& tree, const std::vector<TreeNode>& nodes) {
  for (const TreeNode& n : nodes) {
    if (!n.parent.empty() && !tree.Exists(n.parent)) continue;
    Step([&] { tree.Add(n); });
  }
}

void EmptyBranch(TreeControl& tree, std::string_view parent) {
  Step([&] {
    for (const std::string& child : tree.Children(parent)) tree.Remove(child);
  });
}

// Rows with the same display order come in the order they were stored.
constexpr std::string_view kCompetitorMastersSql =
    "SELECT [ID], [マスタ名称] FROM [マスタ_競技者M名称] ORDER BY [表示順], [ID]";
constexpr std::string_view kMeetRecordMastersSql =
    "SELECT [ID], [マスタ名称] FROM [マスタ_大会記録ヘッダ] ORDER BY [表示順], [ID]";
constexpr std::string_view kEventsSql =
    "SELECT [ID], [部門名], [種目名], [規格], [種目種類] FROM [マスタ_実施競技]"
    " ORDER BY [表示順], [ID]";

}  // namespace

std::string ViewKey(int view_digit, int64_t id) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "C%d%06lld", view_digit, static_cast<long long>(id));
  return buf;
}

std::string ViewKey(ViewKind kind, int64_t id) { return ViewKey(static_cast<int>(kind), id); }

std::string GroupKey(int view_digit) { return "R" + std::to_string(view_digit); }

int ViewDigit(std::string_view key) {
  const std::string kind = Mod0000::KeyKind(key);
  if (kind.size() != 1 || kind[0] < '0' || kind[0] > '9') return 0;
  return kind[0] - '0';
}

std::optional<int64_t> RecordId(std::string_view key) {
  const std::string id = Mod0000::KeyId(key);
  int64_t value = 0;
  auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), value);
  if (id.empty() || ec != std::errc() || end != id.data() + id.size()) return std::nullopt;
  return value;
}

bool IsGroupKey(std::string_view key) { return Mod0000::KeyHead(key) == "R"; }

std::string_view ImageKey(NodeImage image) {
  switch (image) {
    case NodeImage::Folder:
      return "フォルダ";
    case NodeImage::Competitor:
      return "競技者";
    case NodeImage::Entry:
      return "エントリー";
    case NodeImage::Recording:
      return "記録中";
    case NodeImage::Field:
      return "フィールド";
    case NodeImage::TimeTable:
      return "タイムテーブル";
    case NodeImage::MeetRecord:
      return "大会記録";
    case NodeImage::Condition:
      return "グラコン";
  }
  return "";
}

// ---- MemoryTree ---------------------------------------------------------------------------------

const MemoryTree::Entry& MemoryTree::Get(std::string_view key) const {
  auto it = nodes_.find(key);
  if (it == nodes_.end()) throw NotFound(key);
  return it->second;
}

MemoryTree::Entry& MemoryTree::Get(std::string_view key) {
  auto it = nodes_.find(key);
  if (it == nodes_.end()) throw NotFound(key);
  return it->second;
}

void MemoryTree::Clear() {
  nodes_.clear();
  top_.clear();
  selected_.clear();
}

bool MemoryTree::Exists(std::string_view key) const { return nodes_.count(key) != 0; }

void MemoryTree::Add(const TreeNode& node) {
  if (Exists(node.key)) throw Error(treeerr::kKeyNotUnique, "Key is not unique: " + node.key);
  if (node.parent.empty()) {
    top_.push_back(node.key);
  } else {
    Get(node.parent).children.push_back(node.key);
  }
  nodes_[node.key] = Entry{node, {}, false};
}

void MemoryTree::Remove(std::string_view key) {
  const Entry& e = Get(key);
  const std::string k(key);
  for (const std::string& child : std::vector<std::string>(e.children)) Remove(child);
  auto& siblings = e.node.parent.empty() ? top_ : Get(e.node.parent).children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), k), siblings.end());
  if (selected_ == k) selected_.clear();
  nodes_.erase(k);
}

std::vector<std::string> MemoryTree::Children(std::string_view key) const {
  return Get(key).children;
}

std::string MemoryTree::Parent(std::string_view key) const { return Get(key).node.parent; }

std::string MemoryTree::Caption(std::string_view key) const { return Get(key).node.caption; }

void MemoryTree::SetCaption(std::string_view key, const std::string& caption) {
  Get(key).node.caption = caption;
}

void MemoryTree::Select(std::string_view key) {
  Get(key);
  selected_ = std::string(key);
}

bool MemoryTree::Expanded(std::string_view key) const { return Get(key).expanded; }

void MemoryTree::SetExpanded(std::string_view key, bool expanded) { Get(key).expanded = expanded; }

void MemoryTree::Collect(const std::string& key, std::vector<TreeNode>& out) const {
  const Entry& e = Get(key);
  out.push_back(e.node);
  for (const std::string& child : e.children) Collect(child, out);
}

std::vector<TreeNode> MemoryTree::Nodes() const {
  std::vector<TreeNode> out;
  for (const std::string& key : top_) Collect(key, out);
  return out;
}

// ---- contents
// -------------------------------------------------------------------------------------

std::string EventCaption(std::string_view division, std::string_view event_name,
                         std::string_view standard) {
  std::string caption(division);
  caption += ' ';
  caption += event_name;
  if (!OnlySpaces(standard)) {
    caption += '[';
    caption += standard;
    caption += ']';
  }
  return caption;
}

bool HasNewerBranches(std::string_view schema_version) { return schema_version > kLastOldSchema; }

std::vector<TreeNode> TopLevelNodes(std::string_view schema_version) {
  const bool newer = HasNewerBranches(schema_version);
  std::vector<TreeNode> top;
  if (newer) top.push_back(Top(kConditionKey, "グラウンドコンディション", NodeImage::Condition));
  top.push_back(Top("R1", "競技者マスタ", NodeImage::Folder));
  if (newer) {
    top.push_back(Top("R7", "大会記録マスタ", NodeImage::Folder));
    top.push_back(Top("R6", "タイムテーブル", NodeImage::Folder));
  }
  top.push_back(Top("R2", "トラックエントリー", NodeImage::Folder));
  top.push_back(Top("R4", "トラック記録", NodeImage::Folder));
  top.push_back(Top("R5", "フィールド･混成", NodeImage::Folder));
  return top;
}

std::vector<TreeNode> CompetitorMasterNodes(Database& db) {
  return MasterNodes(db, kCompetitorMastersSql, 1, "R1", NodeImage::Competitor);
}

std::vector<TreeNode> MeetRecordMasterNodes(Database& db) {
  return MasterNodes(db, kMeetRecordMastersSql, 7, "R7", NodeImage::MeetRecord);
}

std::vector<TreeNode> TimeTableNodes() {
  return {
      {kTimeTableHomeKey, "R6", "トラック(ホーム)", NodeImage::TimeTable},
      {kTimeTableBackKey, "R6", "トラック(バック)", NodeImage::TimeTable},
      {kTimeTableFieldKey, "R6", "フィールド", NodeImage::TimeTable},
  };
}

std::vector<TreeNode> EventNodes(Database& db) {
  return ReadNodes([&](std::vector<TreeNode>& nodes) {
    Statement st = db.Prepare(kEventsSql);
    while (st.Step()) {
      const int64_t id = st.Int64(0);
      const std::string caption = EventCaption(st.Text(1), st.Text(2), st.Text(3));
      const std::optional<int64_t> kind = st.OptInt64(4);
      if (kind == 0 || kind == 1) {
        nodes.push_back({ViewKey(ViewKind::TrackEntry, id), "R2", caption, NodeImage::Entry});
        nodes.push_back({ViewKey(ViewKind::TrackResult, id), "R4", caption, NodeImage::Recording});
      } else if (kind == 2) {
        nodes.push_back({ViewKey(ViewKind::Field, id), "R5", caption, NodeImage::Field});
      }
    }
  });
}

// ---- building
// --------------------------------------------------------------------------------------

void Redraw_Tree_Cmpt(TreeControl& tree, Database& db) {
  TracedVoid("Frm0000.Redraw_Tree_Cmpt", [&] {
    if (!tree.Exists("R1")) return;
    EmptyBranch(tree, "R1");
    AppendAll(tree, CompetitorMasterNodes(db));
  });
}

void Redraw_Tree_Shmk(TreeControl& tree, Database& db) {
  TracedVoid("Frm0000.Redraw_Tree_Shmk", [&] {
    for (const char* parent : {"R2", "R4", "R5"}) {
      if (tree.Exists(parent)) EmptyBranch(tree, parent);
    }
    AppendAll(tree, EventNodes(db));
  });
}

void Redraw_Tree_TimeTable(TreeControl& tree) {
  TracedVoid("Frm0000.Redraw_Tree_TimeTable", [&] {
    if (!tree.Exists("R6")) return;
    EmptyBranch(tree, "R6");
    AppendAll(tree, TimeTableNodes());
  });
}

void Redraw_Tree_GameRec(TreeControl& tree, Database& db) {
  TracedVoid("Frm0000.Redraw_Tree_GameRec", [&] {
    // Older schemas have no meet-record branch: nothing to rebuild.
    if (!tree.Exists("R7")) return;
    EmptyBranch(tree, "R7");
    AppendAll(tree, MeetRecordMasterNodes(db));
  });
}

bool ViewRecordExists(Database& db, std::string_view key) {
  const char* sql = nullptr;
  switch (static_cast<ViewKind>(ViewDigit(key))) {
    case ViewKind::CompetitorMaster:
      sql = "SELECT COUNT(*) FROM [マスタ_競技者M名称] WHERE [ID] = ?";
      break;
    case ViewKind::TrackEntry:
    case ViewKind::TrackResult:
    case ViewKind::Field:
      sql = "SELECT COUNT(*) FROM [マスタ_実施競技] WHERE [ID] = ?";
      break;
    case ViewKind::MeetRecordMaster:
      sql = "SELECT COUNT(*) FROM [マスタ_大会記録ヘッダ] WHERE [ID] = ?";
      break;
    default:
      return true;
  }
  const std::optional<int64_t> id = RecordId(key);
  return id && db.QueryInt(sql, *id).value_or(0) > 0;
}

void BuildTree(TreeControl& tree, Database& db, std::string_view schema_version) {
  Step([&] { tree.Clear(); });
  for (const TreeNode& top : TopLevelNodes(schema_version)) {
    Step([&] { tree.Add(top); });
    if (top.key == "R7") Redraw_Tree_GameRec(tree, db);
    if (top.key == "R6") Redraw_Tree_TimeTable(tree);
  }
  Redraw_Tree_Cmpt(tree, db);
  Redraw_Tree_Shmk(tree, db);
}

std::vector<TreeNode> FullTreeNodes(Database& db, std::string_view schema_version) {
  MemoryTree tree;
  TracedVoid("Frm0000.Redraw_Tree", [&] { BuildTree(tree, db, schema_version); });
  return tree.Nodes();
}

}  // namespace ryvale::explorer
