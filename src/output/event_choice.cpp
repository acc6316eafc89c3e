#include "output/event_choice.h"

#include <algorithm>
#include <set>

#include "core/error_handling.h"

namespace Frm3031 {

Choice Choice::Load(ryvale::Database& db, const std::vector<int32_t>& selected) {
  Choice c;
  ryvale::TracedVoid("Frm3031.Form_Load", [&] {
    c.all_.clear();
    c.chosen_.clear();
    ryvale::Statement st = db.Prepare(
        "SELECT [ID], IFNULL([部門名], '') || ' ' || IFNULL([種目名], '')"
        " FROM [マスタ_実施競技] ORDER BY [表示順], [ID]");
    while (st.Step()) c.all_.push_back({static_cast<int32_t>(st.Int64(0)), st.Text(1)});
    for (int32_t id : selected) {
      if (id == 0) break;
      auto it = std::find_if(c.all_.begin(), c.all_.end(),
                             [id](const EventItem& e) { return e.id == id; });
      if (it == c.all_.end()) continue;
      const size_t index = static_cast<size_t>(it - c.all_.begin());
      if (std::find(c.chosen_.begin(), c.chosen_.end(), index) == c.chosen_.end()) {
        c.chosen_.push_back(index);
      }
    }
  });
  return c;
}

std::vector<EventItem> Choice::Unchosen() const {
  const std::set<size_t> chosen(chosen_.begin(), chosen_.end());
  std::vector<EventItem> out;
  for (size_t i = 0; i < all_.size(); ++i) {
    if (!chosen.count(i)) out.push_back(all_[i]);
  }
  return out;
}

std::vector<EventItem> Choice::Chosen() const {
  std::vector<EventItem> out;
  for (size_t i : chosen_) out.push_back(all_[i]);
  return out;
}

void Choice::Choose(const std::vector<int>& unchosenRows) {
  const std::set<size_t> chosen(chosen_.begin(), chosen_.end());
  std::vector<size_t> unchosen;
  for (size_t i = 0; i < all_.size(); ++i) {
    if (!chosen.count(i)) unchosen.push_back(i);
  }
  const std::set<int> rows(unchosenRows.begin(), unchosenRows.end());
  for (int row : rows) {
    if (row >= 0 && row < static_cast<int>(unchosen.size())) chosen_.push_back(unchosen[row]);
  }
}

void Choice::Unchoose(const std::vector<int>& chosenRows) {
  const std::set<int> rows(chosenRows.begin(), chosenRows.end());
  std::vector<size_t> kept;
  for (size_t r = 0; r < chosen_.size(); ++r) {
    if (!rows.count(static_cast<int>(r))) kept.push_back(chosen_[r]);
  }
  chosen_ = std::move(kept);
}

std::vector<int32_t> Choice::Result() const {
  std::vector<int32_t> out;
  for (size_t i : chosen_) out.push_back(all_[i].id);
  out.push_back(0);
  return out;
}

}  // namespace Frm3031
