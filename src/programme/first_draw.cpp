#include "programme/first_draw.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/round_counts.h"
#include "core/width_kana.h"
#include "programme/entry_clear.h"
#include "programme/heat_building.h"
#include "programme/random_source.h"

namespace Mod4000 {

using ryvale::Database;
using ryvale::DbValue;
using ryvale::Statement;

std::optional<double> MarkSeconds(std::string_view mark) {
  std::string s;
  for (char c : ryvale::widthkana::ToNarrow(mark)) {
    if (c != ' ') s += c;
  }
  if (s.empty()) return std::nullopt;
  // Fields separated by ":" or "."; the last "." (of two or more fields) starts the fraction.
  std::vector<std::string> fields(1);
  for (char c : s) {
    if (c == ':' || c == '.') {
      fields.back() += c;
      fields.emplace_back();
    } else if (c >= '0' && c <= '9') {
      fields.back() += c;
    } else {
      return std::nullopt;
    }
  }
  std::string fraction;
  if (fields.size() >= 2 && fields[fields.size() - 2].back() == '.') {
    fraction = fields.back();
    fields.pop_back();
  }
  if (fields.size() > 3) return std::nullopt;
  double seconds = 0;
  for (std::string& f : fields) {
    if (!f.empty() && (f.back() == ':' || f.back() == '.')) f.pop_back();
    if (f.empty()) return std::nullopt;
    seconds = seconds * 60 + std::stod(f);
  }
  if (!fraction.empty()) seconds += std::stod("0." + fraction);
  return seconds;
}

namespace {

struct Entrant {
  std::vector<DbValue> values;  // the carried columns
  std::string mark;             // [参考記録]
  int32_t heat = 0;
  int32_t lane = 0;
};

std::vector<std::string> CarriedColumns(bool relay) {
  if (!relay) {
    return {"ナンバー", "競技者名", "競技者名カナ", "学年",     "所属",
            "所属カナ", "都道府県", "マスタ外",     "参考記録", "集計部門"};
  }
  std::vector<std::string> cols = {"チーム名", "チーム名カナ", "都道府県",
                                   "集計部門", "参考記録",     "集計所属名"};
  const bool readings = ryvale::SchemaVersion > "2007/01/02";
  for (int m = 1; m <= 8; ++m) {
    const std::string d = std::to_string(m);
    for (const char* stem : {"ナンバー", "競技者名", "学年", "マスタ外", "走順"}) {
      cols.push_back(stem + d);
    }
    if (readings) cols.push_back("競技者名カナ" + d);
  }
  return cols;
}

// Times first, fastest first; then texts that are no time; an empty mark last.
bool MarkBefore(const std::string& a, const std::string& b) {
  const std::optional<double> ta = MarkSeconds(a), tb = MarkSeconds(b);
  const int ca = ta ? 0 : a.empty() ? 2 : 1, cb = tb ? 0 : b.empty() ? 2 : 1;
  if (ca != cb) return ca < cb;
  if (ca == 0) return *ta < *tb;
  return a < b;
}

// more_typed: set when the round holds more than `agreed` under the write lock (nothing drawn).
bool DrawEntryList(Database& db, int32_t event_id, int16_t round, int16_t heats, int16_t lanes,
                   bool relay, const Overwritten* agreed, bool& more_typed) {
  const char* table = relay ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]";
  const std::vector<std::string> cols = CarriedColumns(relay);
  std::string select = "SELECT ";
  for (size_t i = 0; i < cols.size(); ++i) select += (i ? ", [" : "[") + cols[i] + "]";
  // Dealt in order of bib, affiliation and name (relays: team name).
  select += std::string(" FROM ") + table + " WHERE [種目ID] = ? AND [ラウンド] = ?" +
            (relay ? " AND [チーム名] IS NOT NULL ORDER BY [チーム名], [組], [レーン]"
                   : " AND ([ナンバー] IS NOT NULL OR [競技者名] IS NOT NULL)"
                     " ORDER BY [ナンバー], [所属], [競技者名], [組], [レーン]");
  std::vector<Entrant> entrants;
  {
    Statement st = db.Prepare(select);
    st.BindAll(event_id, round);
    while (st.Step()) {
      Entrant e;
      for (size_t i = 0; i < cols.size(); ++i) e.values.push_back(st.Value(static_cast<int>(i)));
      e.mark = st.Text("参考記録");
      entrants.push_back(std::move(e));
    }
  }
  const auto n_entrants = static_cast<int64_t>(entrants.size());
  const int64_t capacity =
      static_cast<int64_t>(std::max<int16_t>(heats, 0)) * std::max<int16_t>(lanes, 0);
  if (n_entrants > capacity) {
    ryvale::MsgBox("エントリー数（" + std::to_string(n_entrants) + "）が組数×レーン数（" +
                       std::to_string(capacity) +
                       "）を超えているため、自動プログラム編成はできません。",
                   ryvale::MsgButtons::kOk, ryvale::MsgIcon::kCritical, "自動プログラム編成");
    return false;
  }

  // Each heat gets as many planned lanes as it will receive entrants: the first ones of the
  // centre-out order (10 lanes and more: from lane 1).
  std::vector<std::vector<bool>> yes(static_cast<size_t>(heats) + 1,
                                     std::vector<bool>(static_cast<size_t>(lanes) + 1));
  for (int32_t k = 0; k < n_entrants; ++k) {
    const int32_t t = k / heats;
    yes[k % heats + 1][lanes < 10 ? CentreOutLane(t, lanes) : t + 1] = true;
  }
  for (size_t j = 0; j < entrants.size(); ++j) {
    entrants[j].heat = static_cast<int32_t>(j % static_cast<size_t>(heats)) + 1;
  }
  std::vector<Entrant*> order;
  for (Entrant& e : entrants) order.push_back(&e);
  std::stable_sort(order.begin(), order.end(), [](const Entrant* a, const Entrant* b) {
    if (a->heat != b->heat) return a->heat < b->heat;
    return MarkBefore(a->mark, b->mark);
  });
  const int32_t lo = (lanes - 1) / 2, hi = lo + 3;
  int32_t p = 0, heat = 0;
  for (Entrant* e : order) {
    p = e->heat == heat ? p + 1 : 1;
    heat = e->heat;
    if (lanes >= 10) {
      e->lane = p;
      continue;
    }
    auto open = [&](int32_t from, int32_t to) {
      std::vector<int32_t> found;
      for (int32_t lane = std::max(from, 1); lane <= std::min<int32_t>(to, lanes); ++lane) {
        if (yes[heat][lane]) found.push_back(lane);
      }
      return found;
    };
    // The four best marks of a heat are drawn into the centre band.
    std::vector<int32_t> acceptable = p <= 4 ? open(lo, hi) : open(1, lanes);
    if (acceptable.empty()) acceptable = open(1, lanes);
    if (acceptable.empty()) continue;
    e->lane = acceptable[static_cast<size_t>(RandomIndex(static_cast<int32_t>(acceptable.size())))];
    yes[heat][e->lane] = false;
  }

  ryvale::Transaction tx(db);
  // Another user may have typed into the round while the operator was asked.
  if (agreed && ReadOverwritten(db, event_id, agreed->rounds).HoldsMoreThan(*agreed)) {
    more_typed = true;
    return false;
  }
  EntryRecordClear(db, true, true, {event_id}, round);
  std::string update = std::string("UPDATE ") + table + " SET ";
  for (size_t i = 0; i < cols.size(); ++i) update += (i ? ", [" : "[") + cols[i] + "] = ?";
  update += " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [レーン] = ?";
  Statement st = db.Prepare(update);
  for (const Entrant& e : entrants) {
    if (e.lane == 0) continue;
    st.Reset();
    int i = 0;
    for (const DbValue& v : e.values) st.Bind(++i, v);
    st.Bind(i + 1, event_id).Bind(i + 2, static_cast<int>(round));
    st.Bind(i + 3, e.heat).Bind(i + 4, e.lane);
    st.Run();
  }
  // With the draw: the round lost its entries and results, so views of either drawn before
  // refuse their next save.
  if (round >= 0 && round <= 2) {
    const std::string r = std::to_string(round);
    db.Execute("UPDATE [マスタ_実施競技_更新回数] SET [エントリー更新回数" + r +
                   "] = [エントリー更新回数" + r + "] + 1, [記録更新回数" + r + "] = [記録更新回数" +
                   r + "] + 1 WHERE [ID] = ?",
               event_id);
  }
  tx.Commit();
  return true;
}

bool TracedDraw(Database& db, int32_t event_id, int16_t round, int16_t heats, int16_t lanes,
                bool relay, const Overwritten* agreed, bool& more_typed) {
  return ryvale::Traced(relay ? "Mod4000.Shuffle2Relay" : "Mod4000.Shuffle2Track", false, [&] {
    return DrawEntryList(db, event_id, round, heats, lanes, relay, agreed, more_typed);
  });
}

}  // namespace

bool Shuffle2Track(Database& db, int32_t eventId, int16_t round, int16_t heats, int16_t lanes) {
  bool more_typed = false;
  return TracedDraw(db, eventId, round, heats, lanes, false, nullptr, more_typed);
}

bool Shuffle2Relay(Database& db, int32_t eventId, int16_t round, int16_t heats, int16_t lanes) {
  bool more_typed = false;
  return TracedDraw(db, eventId, round, heats, lanes, true, nullptr, more_typed);
}

bool Shuffle2(Database& db, int32_t eventId, int16_t round, const Overwritten* agreed) {
  bool more_typed = false;
  ryvale::TracedVoid("Mod4000.Shuffle2", [&] {
    if (round < 0 || round > 2) return;
    const std::string r = std::to_string(round);
    Statement st = db.Prepare("SELECT [種目種類], [組数" + r + "], [レーン数" + r +
                              "] FROM [マスタ_実施競技] WHERE [ID] = ?");
    st.BindAll(eventId);
    if (!st.Step()) return;
    const int64_t kind = st.OptInt64(0).value_or(-1);
    const auto heats = static_cast<int16_t>(ryvale::rounds::HeatCount(st.OptInt64(1)));
    const auto lanes = static_cast<int16_t>(ryvale::rounds::LaneCount(st.OptInt64(2), round));
    if (kind != 0 && kind != 1) return;
    TracedDraw(db, eventId, round, heats, lanes, kind == 1, agreed, more_typed);
  });
  return !more_typed;
}

bool FirstDrawCommand(Database& db, int32_t eventId, int16_t round) {
  return ryvale::Traced("Mod4000.FirstDrawCommand", false, [&] {
    if (round < 0 || round > 2) return false;
    const std::optional<int64_t> kind =
        db.QueryInt("SELECT [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?", eventId);
    if (kind != 0 && kind != 1) return false;
    // Entrants are dealt again and typed results cleared: both are named, also when another
    // user typed them while the question was open.
    return AskAndWriteOver(
        db, eventId, {round},
        [](const Overwritten& held) -> std::string {
          return !held.entries ? "消去しますか？"
                 : held.results > 0 ? "組とレーンを編成し直し、記録を消去しますか？"
                                    : "組とレーンを編成し直しますか？";
        },
        [&](const Overwritten& agreed) { return Shuffle2(db, eventId, round, &agreed); });
  });
}

}  // namespace Mod4000
