#include "exchange/competitor_matching.h"

#include <vector>

#include "core/cp932.h"
#include "core/text_utils.h"
#include "exchange/import_support.h"

namespace ryvale::exchange {
namespace {

constexpr int kNameBytes = 20;
constexpr int kGradeBytes = 4;

std::optional<std::string> NonEmpty(std::string s) {
  if (s.empty()) return std::nullopt;
  return s;
}

}  // namespace

std::string CompetitorNameKey(std::string_view name) {
  std::string cut = CutBytes(TrimBlankView(name), kNameBytes);
  // Only a name with blanks inside needs taking apart.
  if (cut.find(' ') == std::string::npos && cut.find("\u3000") == std::string::npos) return cut;
  std::u32string out;
  for (char32_t c : cp932::ToU32(cut)) {
    if (c != U' ' && c != U'\u3000') out.push_back(c);
  }
  return cp932::ToUtf8(out);
}

CompetitorMatcher::CompetitorMatcher(Database& db) : db_(db) {}

void CompetitorMatcher::Prepare() {
  if (prepared_) return;
  find_ = db_.Prepare(
      "SELECT [ナンバー], [ID], [無効], [競技者名], [競技者名カナ], [学年], [所属], [所属カナ],"
      " [都道府県] FROM [マスタ_競技者詳細] WHERE [マスタID] = ? AND typeof([ナンバー]) = 'integer'"
      " ORDER BY [無効], [ID]");
  insert_ = db_.Prepare(
      "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [無効], [競技者名],"
      " [競技者名カナ], [学年], [所属], [所属カナ], [都道府県])"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  update_ = db_.Prepare(
      "UPDATE [マスタ_競技者詳細] SET [競技者名] = ?, [競技者名カナ] = ?, [学年] = ?,"
      " [所属] = ?, [所属カナ] = ?, [都道府県] = ? WHERE [ID] = ?");
  team_count_ = db_.Prepare(
      "SELECT COUNT(*) FROM [マスタ_競技者詳細] WHERE [マスタID] = ? AND [ナンバー] IS NULL"
      "   AND [競技者名] IS NULL AND [競技者名カナ] IS NULL AND [学年] IS NULL"
      "   AND [所属] = ? AND [所属カナ] = ?");
  team_insert_ = db_.Prepare(
      "INSERT INTO [マスタ_競技者詳細] ([マスタID], [所属], [所属カナ]) VALUES (?, ?, ?)");
  prepared_ = true;
}

bool CompetitorMatcher::Match(int64_t master, const CompetitorData& d, const MatchOptions& options,
                              CompetitorData* found) {
  if (!d.bib || master == 0) return true;
  Prepare();

  // The texts as the master keeps them; nothing where the file gave nothing.
  std::optional<std::string> incoming[6] = {
      NonEmpty(CutBytes(TrimBlankView(d.name), kNameBytes)),
      NonEmpty(CutBytes(TrimBlankView(d.reading), kNameBytes)),
      NonEmpty(CutBytes(TrimBlankView(d.grade), kGradeBytes)),
      options.write_affiliation
          ? NonEmpty(CutBytes(options.affiliation_widened ? d.affiliation
                                                          : Mod0000::WidenShortText(d.affiliation),
                              kNameBytes))
          : std::nullopt,
      options.write_affiliation
          ? NonEmpty(CutBytes(TrimBlankView(d.affiliation_reading), kNameBytes))
          : std::nullopt,
      options.write_prefecture ? NonEmpty(CutBytes(TrimBlankView(d.prefecture), kNameBytes))
                               : std::nullopt,
  };

  std::vector<Row>& rows = Bib(master, *d.bib);
  bool any_active = false;
  for (const Row& r : rows) any_active = any_active || !r.disabled;
  const bool ignore_rows = options.disabled_alone_is_missing && !any_active;

  auto add = [&](bool disabled) {
    insert_.Reset();
    insert_.BindAll(master, *d.bib, disabled);
    for (int i = 0; i < 6; ++i) insert_.Bind(4 + i, incoming[i]);
    insert_.Run();
    changed_.insert(master);
    // In the order the master is read in: by [無効], then [ID] (the new row's is the highest).
    Row r{db_.LastInsertId(), disabled, disabled ? 1 : 0, {}};
    for (int i = 0; i < 6; ++i) r.cols[i] = incoming[i];
    auto at = rows.begin();
    while (at != rows.end() && at->order <= r.order) ++at;
    rows.insert(at, std::move(r));
  };

  if (rows.empty() || ignore_rows) {
    add(false);
    return false;
  }
  const std::string key = CompetitorNameKey(d.name);
  for (Row& r : rows) {
    if (CompetitorNameKey(r.cols[0].value_or("")) != key) continue;
    std::optional<std::string> next[6];
    bool differs = false;
    for (int i = 0; i < 6; ++i) {
      // The name equals the stored one but for its blanks: the stored spelling stands.
      next[i] = incoming[i] && (i != 0 || !r.cols[0]) ? incoming[i] : r.cols[i];
      differs = differs || next[i] != r.cols[i];
    }
    if (found) {
      *found = {d.bib,
                next[0].value_or(""),
                next[1].value_or(""),
                next[2].value_or(""),
                next[3].value_or(""),
                next[4].value_or(""),
                next[5].value_or("")};
    }
    if (differs) {
      update_.Reset();
      for (int i = 0; i < 6; ++i) update_.Bind(1 + i, next[i]);
      update_.Bind(7, r.id);
      update_.Run();
      changed_.insert(master);
      for (int i = 0; i < 6; ++i) r.cols[i] = std::move(next[i]);
    }
    // A disabled namesake stands outside the master while the bib is someone else's.
    return r.disabled && any_active;
  }
  add(true);
  return true;
}

std::vector<CompetitorMatcher::Row>& CompetitorMatcher::Bib(int64_t master, int64_t bib) {
  auto [it, added] = masters_.try_emplace(master);
  if (added) {
    // The master's competitors with a bib, read once for the run and kept as the run writes.
    find_.Reset();
    find_.BindAll(master);
    while (find_.Step()) {
      Row r{find_.Int64(1), find_.Int64(2) != 0, find_.IsNull(2) ? -1 : find_.Int64(2), {}};
      for (int i = 0; i < 6; ++i) r.cols[i] = find_.OptText(3 + i);
      it->second[find_.Int64(0)].push_back(std::move(r));
    }
    find_.Reset();
  }
  return it->second[bib];
}

void CompetitorMatcher::EnsureTeamRow(int64_t master, const std::string& affiliation,
                                      const std::string& reading) {
  if (master == 0 || reading.empty()) return;
  Prepare();
  const std::string a = CutBytes(affiliation, kNameBytes);
  const std::string k = CutBytes(reading, kNameBytes);
  team_count_.Reset();
  team_count_.BindAll(master, a, k);
  const int64_t n = team_count_.Step() ? team_count_.Int64(0) : 0;
  team_count_.Reset();
  if (n > 0) return;
  team_insert_.Reset();
  team_insert_.BindAll(master, a, k);
  team_insert_.Run();
  changed_.insert(master);
}

}  // namespace ryvale::exchange
