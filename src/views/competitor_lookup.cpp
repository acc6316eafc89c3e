#include "views/competitor_lookup.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace ryvale::views {
namespace {

constexpr const char* kLastIdSql = "SELECT MAX([ID]) FROM [マスタ_競技者詳細]";
// A shared bib: the lower ID, the first in the view's order.
constexpr const char* kFindSql =
    "SELECT [ID], [ナンバー], [競技者名], [競技者名カナ], [学年], [所属], [所属カナ], [都道府県]"
    "  FROM [マスタ_競技者詳細]"
    " WHERE [マスタID] = ? AND [ナンバー] = ? AND [無効] = 0 AND [ID] <= ?"
    " ORDER BY [ID] LIMIT 1";

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The bib compared as a number: "12" and "012" find 12; "1.5" or "12a" find nothing.
std::optional<int64_t> BibNumber(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || value != std::floor(value) || std::fabs(value) > 9e15) {
    return std::nullopt;
  }
  return static_cast<int64_t>(value);
}

}  // namespace

void clsCmptADO::Clear() {
  no_match_ = true;
  number_.clear();
  name_.clear();
  name_kana_.clear();
  grade_.clear();
  team_.clear();
  team_kana_.clear();
  ken_.clear();
}

void clsCmptADO::Load() { last_id_ = db_->QueryInt(kLastIdSql).value_or(0); }

bool clsCmptADO::Cmpt_Open(Database& db, int32_t master_id) {
  Cmpt_Close();
  try {
    db_ = &db;
    master_id_ = master_id;
    find_ = db.Prepare(kFindSql);
    Load();
    return true;
  } catch (const std::exception&) {
    Cmpt_Close();
    return false;
  }
}

bool clsCmptADO::Cmpt_Close() {
  find_ = Statement();
  last_id_ = 0;
  db_ = nullptr;
  return false;
}

bool clsCmptADO::Cmpt_Refresh() {
  if (!db_)
    throw Error(errnum::kDbGeneral, "オブジェクトが閉じている場合は、操作は許可されません。");
  Load();
  return false;
}

bool clsCmptADO::Find(int64_t bib) {
  find_.Reset();
  find_.BindAll(master_id_, bib, last_id_);
  if (find_.Step()) {
    no_match_ = false;
    number_ = find_.Text(1);
    name_ = find_.Text(2);
    name_kana_ = find_.Text(3);
    grade_ = find_.Text(4);
    team_ = find_.Text(5);
    team_kana_ = find_.Text(6);
    ken_ = find_.Text(7);
    find_.Reset();
    return true;
  }
  find_.Reset();
  return false;
}

bool clsCmptADO::Cmpt_NumberGet(std::string_view number) {
  Clear();
  if (Trim(number).empty() || !db_) return false;
  try {
    const std::optional<int64_t> bib = BibNumber(number);
    if (bib) Find(*bib);
  } catch (const std::exception&) {
    Clear();
  }
  return false;
}

bool clsCmptADO::Cmpt_Get(const Statement& row, int idx) {
  const std::string suffix = idx == 0 ? "" : std::to_string(idx);
  bool out = false;
  try {
    out = row.OptInt64("マスタ外" + suffix).value_or(0) != 0;
  } catch (const std::exception&) {
    out = false;
  }
  Clear();
  try {
    if (out) {
      number_ = row.Text("ナンバー" + suffix);
      name_ = row.Text("競技者名" + suffix);
      grade_ = row.Text("学年" + suffix);
      if (idx == 0) {
        team_ = row.Text("所属");
        ken_ = row.Text("都道府県");
      }
    } else {
      const std::string bib = row.Text("ナンバー" + suffix);
      const std::optional<int64_t> n = BibNumber(bib);
      if (db_ && !Trim(bib).empty() && n && Find(*n) && idx != 0) {
        team_.clear();
        team_kana_.clear();
        ken_.clear();
      }
    }
  } catch (const std::exception&) {
    Clear();
  }
  out_mst_ = out;
  return false;
}

}  // namespace ryvale::views
