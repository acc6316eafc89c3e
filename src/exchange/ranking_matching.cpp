#include "exchange/ranking_matching.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/ini_file.h"
#include "core/master_propagation.h"
#include "core/prompter.h"
#include "core/result_values.h"
#include "core/schema_limits.h"
#include "core/settings_keys.h"
#include "core/text_utils.h"
#include "core/update_counters.h"
#include "exchange/ranking_output.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kTableNotFound = 3078;
constexpr int32_t kColumnNotFound = 3265;
// The best mark of nobody.
constexpr int64_t kNoMark = 99999999;

std::string NumberText(double v) {
  if (std::nearbyint(v) == v && std::fabs(v) < 1e15) {
    return std::to_string(static_cast<int64_t>(v));
  }
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// A value compared as text; nothing for Null.
std::optional<std::string> TextOf(const TableValue& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) return NumberText(*d);
  if (const auto* t = std::get_if<TableDate>(&v)) return FormatTableDate(*t);
  return std::nullopt;
}

std::optional<double> NumberOf(const TableValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* s = std::get_if<std::string>(&v)) {
    const std::string t = Mod0000::TrimSpaces(*s);
    if (t.empty()) return std::nullopt;
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || !std::isfinite(d)) return std::nullopt;
    return d;
  }
  return std::nullopt;
}

// A mark that can be written: a whole number (a fraction rounded half to even) from 0 up to, not
// including, the mark of nobody.
std::optional<int64_t> UsableMark(const TableValue& v) {
  const std::optional<double> d = NumberOf(v);
  if (!d) return std::nullopt;
  const double r = std::nearbyint(*d);
  if (!(r >= 0 && r < static_cast<double>(kNoMark))) return std::nullopt;
  return static_cast<int64_t>(r);
}

// Only a stored No counts as electronically timed.
bool ElectronicallyTimed(const TableValue& v) {
  const std::optional<double> d =
      std::holds_alternative<std::string>(v) ? std::nullopt : NumberOf(v);
  return d && *d == 0;
}

// The columns of a table the run reads; a missing table or column goes to the central handler.
std::vector<size_t> ColumnsOf(TableSource& source, std::string_view table,
                              const std::vector<std::string_view>& names) {
  const std::optional<std::vector<SourceColumn>> columns = source.Columns(table);
  if (!columns) {
    throw Error(kTableNotFound,
                "ランキングデータベースにテーブル " + std::string(table) + " が見つかりません。");
  }
  std::vector<size_t> out;
  for (std::string_view name : names) {
    auto it = std::find_if(columns->begin(), columns->end(),
                           [&](const SourceColumn& c) { return SameName(c.name, name); });
    if (it == columns->end()) {
      throw Error(kColumnNotFound, "ランキングデータベースのテーブル " + std::string(table) +
                                       " に列 [" + std::string(name) + "] がありません。");
    }
    out.push_back(static_cast<size_t>(it - columns->begin()));
  }
  return out;
}

Substitutions ReadSubstitutions(TableSource& source) {
  const std::vector<size_t> c = ColumnsOf(source, "Tbl_文字変換", {"変換前文字", "変換後文字"});
  Substitutions pairs;
  source.ReadRows("Tbl_文字変換", [&](const std::vector<TableValue>& row) {
    pairs.emplace_back(TextOf(row[c[0]]).value_or(""), TextOf(row[c[1]]).value_or(""));
    return true;
  });
  return pairs;
}

void ReplaceAll(std::string& text, const std::string& find, const std::string& by) {
  if (find.empty()) return;
  std::string out;
  size_t from = 0;
  for (size_t at = text.find(find); at != std::string::npos; at = text.find(find, from)) {
    out.append(text, from, at - from);
    out += by;
    from = at + find.size();
  }
  if (from == 0) return;
  out.append(text, from, std::string::npos);
  text = std::move(out);
}

}  // namespace

fs::path DefaultRankingDatabase() {
  const std::string personal = Mod0000::SystemFolderPath(Mod0000::kCsidlPersonal).string();
  std::string folder = SettingsFile.GetIni(settings::kSettings, "DefFolder", personal);
  if (Mod0000::TrimSpaces(folder).empty()) folder = personal;
  return fs::path(folder) / kRankingDatabaseName;
}

std::vector<std::string> RankingEvents(TableSource& source) {
  struct Item {
    std::optional<double> order;
    std::string name;
  };
  std::vector<Item> items;
  try {
    const std::vector<size_t> c = ColumnsOf(source, "Tbl_種目", {"種目", "表示順"});
    source.ReadRows("Tbl_種目", [&](const std::vector<TableValue>& row) {
      if (std::optional<std::string> name = TextOf(row[c[0]])) {
        items.push_back({NumberOf(row[c[1]]), std::move(*name)});
      }
      return true;
    });
  } catch (...) {
    // The events read so far stay; nothing is told.
  }
  // By display order, a missing one first, as the engine sorts.
  std::stable_sort(items.begin(), items.end(),
                   [](const Item& a, const Item& b) { return a.order < b.order; });
  std::vector<std::string> out;
  for (Item& i : items) out.push_back(std::move(i.name));
  return out;
}

std::vector<std::string> RankingEvents(const fs::path& database) {
  try {
    std::unique_ptr<TableSource> source = OpenJetTableSource(database);
    return RankingEvents(*source);
  } catch (...) {
    return {};
  }
}

const std::vector<std::string>& MatchingCategories() {
  static const std::vector<std::string> k = {"", "小学生", "中学生", "高校生"};
  return k;
}

std::string CorrectedName(std::string_view name, const Substitutions& pairs) {
  std::string s(name);
  ReplaceAll(s, " ", "");
  ReplaceAll(s, "　", "");
  for (const auto& [find, by] : pairs) ReplaceAll(s, find, by);
  return s;
}

std::string ReferenceMarkText(int64_t mark) {
  return Mod0000::FormatTime(mark, time_display::kMinutes, time_precision::kStandard);
}

std::map<std::string, int64_t> BestMarks(TableSource& source, std::string_view table,
                                         std::string_view ranking_event,
                                         std::string_view category) {
  // The category column is needed only when a category narrows the marks.
  std::vector<std::string_view> names = {"種目", "補正氏名", "記録", "手動計時"};
  if (!category.empty()) names.push_back("部門");
  std::map<std::string, int64_t> best;
  // Only the columns compared are read: the table may hold a hundred thousand marks.
  source.ReadColumns(table, ColumnsOf(source, table, names),
                     [&](const std::vector<TableValue>& row) {
                       const auto* event = std::get_if<std::string>(&row[0]);
                       if (event ? *event != ranking_event : TextOf(row[0]) != ranking_event)
                         return true;
                       if (!ElectronicallyTimed(row[3])) return true;
                       if (!category.empty()) {
                         const std::optional<std::string> division = TextOf(row[4]);
                         if (!division || division->compare(0, category.size(), category) != 0)
                           return true;
                       }
                       const std::optional<int64_t> mark = UsableMark(row[2]);
                       if (!mark) return true;
                       std::optional<std::string> name = TextOf(row[1]);
                       if (!name) return true;
                       auto [it, added] = best.emplace(std::move(*name), *mark);
                       if (!added && *mark < it->second) it->second = *mark;
                       return true;
                     });
  return best;
}

MatchingStart MatchingStartFor(std::string_view node_key, std::string_view tab_key) {
  MatchingStart start;
  const std::string id = Mod0000::KeyId(node_key);
  int64_t n = 0;
  const auto r = std::from_chars(id.data(), id.data() + id.size(), n);
  if (r.ec == std::errc() && r.ptr == id.data() + id.size() && n >= 0 && n <= INT32_MAX) {
    start.event_id = static_cast<int32_t>(n);
  }
  const std::string kind = Mod0000::KeyKind(node_key);
  if (kind == "2" || kind == "4") {
    int32_t round = 0;
    if (tab_key.size() >= 2) {
      const auto t = std::from_chars(tab_key.data() + 1, tab_key.data() + tab_key.size(), round);
      if (t.ec != std::errc() || t.ptr != tab_key.data() + tab_key.size()) round = 0;
    }
    start.round = round;
  } else if (kind == "5") {
    start.round = 2;
  }
  return start;
}

MatchingOutcome Matching(Database& db, const fs::path& database, int32_t event_id, int round,
                         const std::string& ranking_event, const std::string& category) {
  std::unique_ptr<TableSource> source;
  try {
    source = OpenJetTableSource(database);
  } catch (...) {
    MsgBox(kRankingFileNotFound, MsgButtons::kOk, MsgIcon::kCritical);
    return MatchingOutcome::kUnreadable;
  }
  return Matching(db, *source, event_id, round, ranking_event, category);
}

MatchingOutcome Matching(Database& db, TableSource& source, int32_t event_id, int round,
                         const std::string& ranking_event, const std::string& category) {
  const bool done = Traced("Frm9380.Matching", false, [&] {
    const int64_t abandoned = Mod0070::AbandonedStepCount();
    const Substitutions pairs = ReadSubstitutions(source);
    const std::map<std::string, int64_t> current =
        BestMarks(source, "Tbl_記録", ranking_event, category);
    const std::map<std::string, int64_t> past =
        BestMarks(source, "Tbl_記録_過去", ranking_event, category);
    Mod0190::ReNewEntryRank(db);

    Transaction tx(db);
    struct Change {
      int64_t id;
      std::optional<std::string> mark;
    };
    std::vector<Change> changes;
    const int reference_bytes = schema::TextByteLimit("マスタ_エントリー", "参考記録");
    {
      Statement st = db.Prepare(
          "SELECT [ID], [競技者名], [参考記録] FROM [マスタ_エントリー]"
          " WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY [組], [レーン], [ID]");
      st.BindAll(event_id, round);
      while (st.Step()) {
        const std::string name = Mod0000::TrimSpaces(st.Text(1));
        std::optional<std::string> mark;
        if (!name.empty()) {
          const std::string corrected = CorrectedName(name, pairs);
          int64_t best = kNoMark;
          if (auto it = current.find(corrected); it != current.end()) best = it->second;
          if (auto it = past.find(corrected); it != past.end()) best = std::min(best, it->second);
          // A mark of ten hours or more ("99:99:99.98") is no time of a race and does not fit
          // the column: the entry is left without one rather than holding a cut time.
          if (best != kNoMark) {
            std::string text = ReferenceMarkText(best);
            if (static_cast<int>(text.size()) <= reference_bytes) mark = std::move(text);
          }
        }
        if (mark != st.OptText(2)) changes.push_back({st.Int64(0), std::move(mark)});
      }
    }
    for (const Change& c : changes) {
      db.Execute("UPDATE [マスタ_エントリー] SET [参考記録] = ? WHERE [ID] = ?", c.mark, c.id);
    }
    if (!changes.empty()) Mod0130::RaiseEntryCounter(db, event_id, round);
    // A step that failed and was passed over (the refresh of the entries) keeps nothing.
    if (Mod0070::AbandonedStepCount() != abandoned) throw LeaveProcedure{};
    tx.Commit();
    return true;
  });
  return done ? MatchingOutcome::kDone : MatchingOutcome::kLeft;
}

}  // namespace ryvale::exchange
