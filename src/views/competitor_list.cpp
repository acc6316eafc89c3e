#include "views/competitor_list.h"

#include <algorithm>
#include <stdexcept>

#include "core/error_handling.h"

namespace ryvale::views {
namespace {

// The key word is matched as typed: LIKE's own wildcards and the escape are taken literally.
std::string LikeContains(const std::string& text) {
  std::string out = "%";
  for (char c : text) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out + "%";
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

std::vector<std::string> ListAffiliations(Database& db, int32_t master_id,
                                          const std::string& keyword) {
  Statement st = db.Prepare(
      "SELECT [所属] FROM [マスタ_競技者詳細] WHERE [所属] IS NOT NULL"
      " AND [所属] LIKE ? ESCAPE '\\' AND [マスタID] = ? GROUP BY [所属]");
  st.BindAll(LikeContains(keyword), master_id);
  std::vector<std::string> out;
  while (st.Step()) out.push_back(st.Text(0));
  return out;
}

std::vector<CompetitorListRow> TeamSelect(Database& db, int32_t master_id,
                                          const std::string& team, const std::string& grade) {
  return Traced("Frm0060.TeamSelect", std::vector<CompetitorListRow>{}, [&] {
    Statement st = db.Prepare(
        "SELECT [ナンバー],[競技者名],[所属],[学年],[無効],[競技者名カナ],[所属カナ]"
        "  FROM (SELECT [ナンバー],[競技者名],[所属],[学年],"
        "([無効] OR [ナンバー] IS NULL) AS [無効],[マスタID],[競技者名カナ],[所属カナ]"
        "   FROM [マスタ_競技者詳細])"
        " WHERE [競技者名] IS NOT NULL AND [マスタID] = ? AND [所属] = ?"
        "   AND (? = '' OR [学年] = ?)"
        " GROUP BY [ナンバー],[競技者名],[所属],[学年],[無効],[競技者名カナ],[所属カナ]"
        " ORDER BY [所属],[学年] DESC,[ナンバー],[競技者名]");
    st.BindAll(master_id, team, grade, grade);
    std::vector<CompetitorListRow> out;
    while (st.Step()) {
      out.push_back({st.Text(0), st.Text(1), st.Text(3), st.Text(2),
                     st.OptInt64(4).value_or(0) != 0, st.Text(5), st.Text(6)});
    }
    return out;
  });
}

void CompetitorList::Redraw_PaneShozoku(int32_t master_id, const std::string& keyword) {
  TracedVoid("Frm0060.Redraw_PaneShozoku", [&] {
    if (!keyword.empty()) AddKeyWord(keyword);
    filled_ = true;
    master_id_ = master_id;
    counter_ = Counter(master_id);
    keyword_ = keyword;
    affiliations_ = ListAffiliations(db_, master_id, keyword);
    selected_ = affiliations_.empty() ? -1 : 0;
    Refill();
  });
}

CompetitorList::FollowResult CompetitorList::Follow(int32_t master_id,
                                                    const std::string& view_key) {
  if (!filled_ || master_id != master_id_ || view_key != view_key_) {
    view_key_ = view_key;
    Redraw_PaneShozoku(master_id, "");
    return FollowResult::kRefilled;
  }
  return Traced("Frm0060.Redraw_PaneShozoku", FollowResult::kUnchanged, [&] {
    const std::optional<int64_t> now = Counter(master_id);
    if (now == counter_) return FollowResult::kUnchanged;
    counter_ = now;
    const std::string chosen = SelectedAffiliationText();
    affiliations_ = ListAffiliations(db_, master_id, keyword_);
    const auto at = std::find(affiliations_.begin(), affiliations_.end(), chosen);
    selected_ = affiliations_.empty()       ? -1
                : at == affiliations_.end() ? 0
                                            : static_cast<int>(at - affiliations_.begin());
    Refill();
    return FollowResult::kRefreshed;
  });
}

std::optional<int64_t> CompetitorList::Counter(int32_t master_id) {
  return db_.QueryInt("SELECT [更新回数] FROM [マスタ_競技者M名称] WHERE [ID] = ?", master_id);
}

void CompetitorList::AddKeyWord(const std::string& keyword) {
  if (!history_.empty() && history_.front() == keyword) return;
  std::erase(history_, keyword);
  history_.insert(history_.begin(), keyword);
}

void CompetitorList::SelectAffiliation(int index) {
  if (index < 0 || index >= static_cast<int>(affiliations_.size())) return;
  selected_ = index;
  Refill();
}

void CompetitorList::SelectGradeTab(int tab) {
  grade_tab_ = std::clamp(tab, 0, 6);
  Refill();
}

std::string CompetitorList::SelectedAffiliationText() const {
  return selected_ < 0 ? std::string() : affiliations_[selected_];
}

void CompetitorList::Refill() {
  if (selected_ < 0) {
    names_.clear();
    return;
  }
  names_ = TeamSelect(db_, master_id_, affiliations_[selected_],
                      grade_tab_ == 0 ? std::string() : kGradeTabs[grade_tab_]);
}

std::optional<DropCells> DropPlan(int event_kind, int grid, const editing::GridModel& target,
                                  const DragPayload& p) {
  std::vector<std::pair<const char*, std::string>> keyed;
  const CompetitorListRow& c = p.competitor;
  const bool team = p.carrier == DragCarrier::kTeam;
  if (event_kind == 0 || event_kind == 2) {
    if (team) {
      keyed = {{"TEAM", p.affiliation}};
    } else if (c.outmst) {
      keyed = {{"NUMBER", c.number}, {"NAME", c.name},        {"GRADE", c.grade},
               {"TEAM", c.team},     {"NAMEKN", c.name_kana}, {"TEAMKN", c.team_kana}};
    } else {
      keyed = {{"NUMBER", c.number}};
    }
  } else if (event_kind == 1) {
    if (team && grid == 0) {
      keyed = {{"TEAM", Trim(p.affiliation + " " + p.tag)}};
    } else if (!team && grid == 1 && c.outmst) {
      keyed = {{"NUMBER", c.number}, {"NAME", c.name}, {"GRADE", c.grade},
               {"NAMEKN", c.name_kana}};
    } else if (!team && grid == 1) {
      keyed = {{"NUMBER", c.number}};
    } else {
      return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  DropCells out;
  for (const auto& [key, text] : keyed) {
    const int col = target.ColIndex(key);
    if (col < 0) throw std::runtime_error(std::string("列がありません: ") + key);
    out.cells.emplace_back(col, text);
  }
  out.first_col = out.cells.front().first;
  out.min_col = out.max_col = out.first_col;
  for (const auto& [col, text] : out.cells) {
    out.min_col = std::min(out.min_col, col);
    out.max_col = std::max(out.max_col, col);
  }
  return out;
}

bool vsgGrid_DragDrop(ViewContext& ctx, int grid, int row, const DragPayload& payload) {
  return Traced("Frm0000.vsgGrid_DragDrop", false, [&] {
    editing::GridEditor& e = ctx.editor;
    const std::string kind = e.view.ViewKind();
    if (kind != "2" && kind != "5") return false;
    editing::GridModel& g = e.vsgGrid(grid);
    if (row < g.FixedRows() || row >= g.Rows()) return false;
    const std::optional<DropCells> plan =
        DropPlan(ctx.globals.CurrentEventKind, grid, g, payload);
    if (!plan) return false;
    // Raised here, not before: a drop that writes nothing leaves other users undisturbed.
    if (!e.Lock_Check_Refresh(e.Lock_Check())) return false;
    const int last = g.Cols() - 1;
    e.UndoStackAdd(grid, g.Clip(row, 1, row, last), row, plan->min_col, plan->max_col,
                   e.vsgGrid(0).Row());
    for (const auto& [col, text] : plan->cells) g.SetTextMatrix(row, col, text);
    // Every written column reaches the saver, the readings outside NUMBER..TEAM included.
    e.Update_Row(grid, 0, row, row, plan->min_col, plan->max_col);
    g.Select(row, plan->first_col, row, plan->first_col);
    return true;
  });
}

}  // namespace ryvale::views
