#include "exchange/import_support.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <exception>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/result_values.h"
#include "core/schema.h"
#include "core/schema_limits.h"
#include "core/text_utils.h"
#include "core/update_counters.h"
#include "core/width_kana.h"
#include "exchange/import_staging.h"

namespace ryvale::exchange {

void AppendRowError(std::string& text, int64_t id, std::string_view message) {
  text += "●行" + std::to_string(id);
  text += message;
  text += "\r\n";
}

std::string SlotTakenError(int64_t heat, int64_t lane, int64_t earlier_line) {
  return (heat == 0 ? " 試技順" + std::to_string(lane)
                    : " 組" + std::to_string(heat) + "レーン" + std::to_string(lane)) +
         "が行" + std::to_string(earlier_line) + "と重複しています";
}

std::optional<LineAthlete> NamedAthlete(std::string_view bib, std::string_view name) {
  bool ok = true;
  if (const std::optional<int64_t> number = ParseBib(bib, ok)) {
    return LineAthlete{"#" + std::to_string(*number), "ナンバー" + std::to_string(*number)};
  }
  const std::string n = Mod0000::TrimSpaces(name);
  if (!ok || n.empty()) return std::nullopt;
  return LineAthlete{widthkana::ToWide(n), "「" + n + "」"};
}

bool HoldsTrialOrder(Database& db, int64_t event_id, int64_t order, const std::string& key) {
  Statement st = db.Prepare(
      "SELECT [ナンバー], [競技者名] FROM [マスタ_フィールド] WHERE [種目ID] = ? AND [試技順] = ?");
  st.BindAll(event_id, order);
  while (st.Step()) {
    const std::optional<LineAthlete> who = NamedAthlete(st.Text(0), st.Text(1));
    if (who && who->key == key) return true;
  }
  return false;
}

const std::vector<int64_t>& FieldMoves::Held(int64_t event_id, const std::string& key) {
  auto [event, fresh] = held_.try_emplace(event_id);
  if (fresh) {
    Statement st = db_.Prepare(
        "SELECT [試技順], [ナンバー], [競技者名] FROM [マスタ_フィールド] WHERE [種目ID] = ?"
        " AND [試技順] IS NOT NULL");
    st.BindAll(event_id);
    while (st.Step()) {
      if (const std::optional<LineAthlete> who = NamedAthlete(st.Text(1), st.Text(2)))
        event->second[who->key].push_back(st.Int64(0));
    }
  }
  static const std::vector<int64_t> kNowhere;
  const auto at = event->second.find(key);
  return at == event->second.end() ? kNowhere : at->second;
}

void FieldMoves::Line(int64_t line, int64_t event_id, int64_t order, const LineAthlete& who) {
  if (order <= 0) return;
  ++named_[event_id][order];
  const std::vector<int64_t>& held = Held(event_id, who.key);
  if (held.empty() || std::find(held.begin(), held.end(), order) != held.end()) return;
  moved_.push_back({line, event_id, order, who.shown, held});
}

std::map<int64_t, std::string> FieldMoves::Refused() const {
  // A refused line no longer writes its order, which may leave another moved athlete's old
  // order standing in turn.
  std::map<int64_t, std::map<int64_t, int>> named = named_;
  std::map<int64_t, std::string> out;
  for (bool again = true; again;) {
    again = false;
    for (const Moved& m : moved_) {
      if (out.count(m.line)) continue;
      std::map<int64_t, int>& lines = named[m.event_id];
      for (const int64_t order : m.held) {
        if (lines[order] > 0) continue;
        out[m.line] = " " + m.shown + "が試技順" + std::to_string(order) + "と重複しています";
        --lines[m.order];
        again = true;
        break;
      }
    }
  }
  return out;
}

AthleteLines::AthleteLines(const std::function<void(const Take&)>& lines) {
  const auto hash = [](const std::string& scope, const LineAthlete& who) {
    return std::hash<std::string>()(scope + '\x1f' + who.key);
  };
  std::vector<size_t> hashes;
  lines([&](const std::string& scope, const LineAthlete& who, int64_t) {
    hashes.push_back(hash(scope, who));
  });
  std::sort(hashes.begin(), hashes.end());
  std::vector<size_t> twice;
  for (size_t i = 1; i < hashes.size(); ++i) {
    if (hashes[i] == hashes[i - 1] && (twice.empty() || twice.back() != hashes[i]))
      twice.push_back(hashes[i]);
  }
  hashes = std::vector<size_t>();
  if (twice.empty()) return;
  lines([&](const std::string& scope, const LineAthlete& who, int64_t line) {
    if (!std::binary_search(twice.begin(), twice.end(), hash(scope, who))) return;
    Named& n = named_[{scope, who.key}];
    n.shown = who.shown;
    n.lines.push_back(line);
  });
}

std::map<int64_t, std::string> AthleteLines::Refused(
    const std::function<bool(int64_t line)>& stands_there) const {
  std::map<int64_t, std::string> out;
  for (const auto& [key, n] : named_) {
    if (n.lines.size() < 2) continue;
    int64_t kept = n.lines.front();
    if (stands_there) {
      for (const int64_t line : n.lines) {
        if (stands_there(line)) {
          kept = line;
          break;
        }
      }
    }
    for (const int64_t line : n.lines) {
      if (line != kept) {
        out[line] = " " + n.shown + "が行" + std::to_string(kept) + "と重複しています";
      }
    }
  }
  return out;
}

int ProgressValue(int64_t done, int64_t total, int base, int span) {
  if (total <= 0) return base;
  const double v = static_cast<double>(done) / static_cast<double>(total) * span + base;
  return static_cast<int>(std::nearbyint(v));  // the default rounding sends halves to even
}

void SetProgress(const ImportHooks& hooks, int value) {
  if (hooks.progress) hooks.progress->SetProgressValue(value);
}

int HeatPositions::Next(const Key& key) {
  int& p = positions_[key];
  const int before = p;
  const auto kept = kept_.find(key);
  do {
    ++p;
  } while (kept != kept_.end() && kept->second.count(p));
  undo_.push_back([this, key, before] { positions_[key] = before; });
  return p;
}

bool HeatPositions::FirstForSlot(const SlotKey& key) {
  if (!slots_.insert(key).second) return false;
  undo_.push_back([this, key] { slots_.erase(key); });
  return true;
}

bool HeatPositions::FirstWritten(const Key& key) {
  if (!written_.insert(key).second) return false;
  undo_.push_back([this, key] { written_.erase(key); });
  return true;
}

void HeatPositions::UndoRow() {
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) (*it)();
  undo_.clear();
}

void GuardedRow(int64_t id, std::string& errors, HeatPositions& positions,
                const std::function<void()>& row) {
  (void)id;
  (void)errors;
  positions.BeginRow();
  row();
}

bool SchemaAtLeast(std::string_view date) { return SchemaVersion.empty() || SchemaVersion >= date; }

std::string CutBytes(std::string_view text, int bytes) {
  if (text.size() <= static_cast<size_t>(bytes)) return std::string(text);
  return Mod0000::LeftAnsi(text, bytes);
}

std::optional<int64_t> DigitsNumber(std::string_view text, size_t max_chars) {
  std::string d = Mod0000::DigitsOnly(text);
  if (d.empty()) return std::nullopt;
  d = d.substr(0, std::min(max_chars, static_cast<size_t>(18)));
  if (d == "-") return std::nullopt;
  return std::stoll(d);
}

void WrittenTiming::Take(std::string_view time) {
  if (const std::optional<Mod0000::WrittenTime> w = Mod0000::TimeWritten(time)) {
    fraction_ = std::max(fraction_.value_or(0), w->digits);
  }
}

std::optional<int64_t> ParseBib(std::string_view text, bool& ok) {
  ok = true;
  const std::string_view plain = TrimBlankView(text);
  if (!plain.empty() && plain.size() <= 9 &&
      plain.find_first_not_of("0123456789") == std::string_view::npos) {
    return std::stoll(std::string(plain));  // the usual bib: no width to narrow
  }
  std::string t = widthkana::ToNarrow(Mod0000::TrimSpaces(text));
  if (t.empty()) return std::nullopt;
  if (t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) {
    ok = false;
    return std::nullopt;
  }
  return std::stoll(t);
}

RemarkReading ReadRemark(std::string_view remark) {
  struct Word {
    std::string_view text, status;
  };
  static constexpr Word kWords[] = {
      {"途中棄権", "途棄"}, {"途棄", "途棄"},     {"棄権", "棄権"}, {"欠場", "欠場"},
      {"失格", "失格"},     {"記録なし", "記ﾅｼ"}, {"記ﾅｼ", "記ﾅｼ"},
  };
  RemarkReading r;
  size_t found = std::size(kWords);
  std::string text(remark);
  for (size_t at = text.find("　"); at != std::string::npos; at = text.find("　", at)) {
    text.replace(at, std::string_view("　").size(), " ");
  }
  for (std::string word : SplitAt(text, ' ')) {
    // What follows the status words a word begins with ("途中棄権（腹痛）") stays as the remark.
    for (;;) {
      size_t k = 0;
      while (k < std::size(kWords) && word.rfind(kWords[k].text, 0) != 0) ++k;
      if (k == std::size(kWords)) break;
      found = std::min(found, k);
      word.erase(0, kWords[k].text.size());
    }
    if (!word.empty()) r.rest += (r.rest.empty() ? "" : " ") + word;
  }
  if (found < std::size(kWords)) r.status = kWords[found].status;
  return r;
}

std::string LeftChars(std::string_view text, size_t n) {
  std::u32string t = cp932::ToU32(text);
  if (t.size() > n) t.resize(n);
  return cp932::ToUtf8(t);
}

void RunCounters::Raise(Database& db, const std::set<int64_t>& masters) const {
  std::map<int, Statement> by_round;  // one statement per round's columns
  for (const auto& [event_id, round] : rounds_) {
    auto it = by_round.find(round);
    if (it == by_round.end()) {
      const std::string e = Mod0130::EntryCounterColumn(round);
      const std::string r = Mod0130::ResultCounterColumn(round);
      it =
          by_round
              .emplace(round, db.Prepare("UPDATE [マスタ_実施競技_更新回数] SET [" + e + "] = [" +
                                         e + "] + 1, [" + r + "] = [" + r + "] + 1 WHERE [ID] = ?"))
              .first;
    }
    it->second.Reset();
    it->second.BindAll(event_id);
    it->second.Run();
  }
  for (int64_t m : masters) {
    db.Execute("UPDATE [マスタ_競技者M名称] SET [更新回数] = [更新回数] + 1 WHERE [ID] = ?", m);
  }
  if (time_table_) Mod0130::RaiseTimeTableCounters(db);
}

Statement& StatementCache::Get(const std::string& sql) {
  auto it = cache_.find(sql);
  if (it == cache_.end()) it = cache_.emplace(sql, db_.Prepare(sql)).first;
  it->second.Reset();
  return it->second;
}

void AddMissingCounterRows(Database& db) {
  db.Execute(
      "INSERT INTO [マスタ_実施競技_更新回数] ([ID])"
      " SELECT m.[ID] FROM [マスタ_実施競技] AS m"
      "  LEFT JOIN [マスタ_実施競技_更新回数] AS c ON m.[ID] = c.[ID]"
      " WHERE c.[ID] IS NULL ORDER BY m.[ID]");
}

std::optional<int64_t> FindEvent(Database& db, const std::string& division,
                                 const std::string& event) {
  return db.QueryInt(
      "SELECT [ID] FROM [マスタ_実施競技] WHERE [部門名] = ? AND [種目名] = ? ORDER BY [ID]"
      " LIMIT 1",
      division, event);
}

namespace {

// The qualifier counts as the event dialog saves an empty box: 0, never Null (a file made under
// an older schema has no column default to give them).
constexpr const char* kInsertEvent =
    "INSERT INTO [マスタ_実施競技] ([部門名], [種目名], [表示順], [使用マスタID], [通過着0],"
    " [通過着1], [通過プラス0], [通過プラス1]) VALUES (?, ?, ?, 0, 0, 0, 0, 0)";

int64_t InsertEvent(Database& db, const std::string& division, const std::string& event,
                    int64_t order) {
  db.Execute(kInsertEvent, division, event, order);
  return db.LastInsertId();
}

}  // namespace

int64_t AddEvent(Database& db, const std::string& division, const std::string& event) {
  const int64_t order = db.QueryInt("SELECT MAX([表示順]) FROM [マスタ_実施競技]").value_or(0) + 1;
  return InsertEvent(db, division, event, order);
}

EventIndex::EventIndex(Database& db) : db_(db) {
  Statement st = db.Prepare("SELECT [ID], [部門名], [種目名], [表示順] FROM [マスタ_実施競技]");
  while (st.Step()) {
    if (!st.IsNull(1) && !st.IsNull(2)) {
      auto [it, added] = ids_.emplace(Key(st.Text(1), st.Text(2)), st.Int64(0));
      if (!added && st.Int64(0) < it->second) it->second = st.Int64(0);
    }
    last_order_ = std::max(last_order_, st.OptInt64(3).value_or(0));
  }
}

std::string EventIndex::Key(std::string_view division, std::string_view event) {
  // A file's lines of one event come together: the key of the names asked for last is kept.
  thread_local std::string last_division, last_event, last_key;
  if (!last_key.empty() && division == last_division && event == last_event) return last_key;
  std::string k = cp932::JetKey(division);
  k.push_back('\xff');  // no key holds this byte at a character's start
  k += cp932::JetKey(event);
  last_division = division;
  last_event = event;
  last_key = k;
  return k;
}

std::optional<int64_t> EventIndex::Find(std::string_view division, std::string_view event) const {
  auto it = ids_.find(Key(division, event));
  if (it == ids_.end()) return std::nullopt;
  return it->second;
}

int64_t EventIndex::Add(const std::string& division, const std::string& event) {
  if (!insert_.handle()) insert_ = db_.Prepare(kInsertEvent);
  insert_.Reset();
  insert_.BindAll(division, event, ++last_order_);
  insert_.Run();
  const int64_t id = db_.LastInsertId();
  ids_.emplace(Key(division, event), id);
  return id;
}

std::string_view TrimBlankView(std::string_view text) {
  auto blank_at_start = [](std::string_view t) -> size_t {
    if (!t.empty() && t[0] == ' ') return 1;
    if (t.size() >= 3 && t.substr(0, 3) == "\u3000") return 3;
    return 0;
  };
  auto blank_at_end = [](std::string_view t) -> size_t {
    if (!t.empty() && t.back() == ' ') return 1;
    if (t.size() >= 3 && t.substr(t.size() - 3) == "\u3000") return 3;
    return 0;
  };
  while (size_t n = blank_at_start(text)) text.remove_prefix(n);
  while (size_t n = blank_at_end(text)) text.remove_suffix(n);
  return text;
}

}  // namespace ryvale::exchange
