#include "programme/entry_clear.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/schema.h"

namespace Mod4000 {
namespace {

using ryvale::Database;
using ryvale::Statement;

// "[種目ID] IN (?, ?, ...)" and, for a round, " AND [ラウンド] = ?": the events and the round are
// bound, never written into the text.
struct Filter {
  std::string sql;
  std::vector<int64_t> values;
};

Filter EventFilter(const std::vector<int32_t>& events, int16_t round, bool with_round) {
  Filter f;
  f.sql = " WHERE [種目ID] IN (";
  for (size_t i = 0; i < events.size(); ++i) {
    f.sql += i == 0 ? "?" : ", ?";
    f.values.push_back(events[i]);
  }
  f.sql += ")";
  if (with_round && round != -1) {
    f.sql += " AND [ラウンド] = ?";
    f.values.push_back(round);
  }
  return f;
}

void Run(Database& db, const std::string& head, const Filter& filter,
         const std::string& tail = "") {
  Statement st = db.Prepare(head + filter.sql + tail);
  for (size_t i = 0; i < filter.values.size(); ++i) {
    st.BindInt64(static_cast<int>(i) + 1, filter.values[i]);
  }
  st.Run();
}

// Columns and the values a clear sets them to (SQL: NULL, 0, another column).
using Cleared = std::vector<std::pair<std::string, std::string>>;

// The UPDATE head of a clear, and the tail that leaves out the rows it would not change: a row
// already clear is not written, so that a bulk clear runs the marking triggers only for the rows
// it changes.
std::string ClearHead(const std::string& table, const Cleared& columns) {
  std::string sql = "UPDATE [" + table + "] SET ";
  for (size_t i = 0; i < columns.size(); ++i) {
    sql += (i ? ", [" : "[") + columns[i].first + "] = " + columns[i].second;
  }
  return sql;
}

std::string UnlessClear(const Cleared& columns) {
  std::string sql = " AND NOT (";
  for (size_t i = 0; i < columns.size(); ++i) {
    sql += (i ? " AND [" : "[") + columns[i].first + "] IS " + columns[i].second;
  }
  return sql + ")";
}

// `derived`: what the settle works out of the other columns, cleared with them. A row whose
// other columns are already clear keeps it: its round's settle worked it out of them, and works
// it out again at the commit when the clear changes another row of the round.
// A write costs a statement journal and its triggers' programs however few rows it changes, more
// than reading whether it would change any: a clear with nothing to clear is not run.
void Clear(Database& db, const std::string& table, const Cleared& columns, const Filter& filter,
           const Cleared& derived = {}) {
  const std::string unless = UnlessClear(columns);
  {
    Statement any = db.Prepare("SELECT 1 FROM [" + table + "]" + filter.sql + unless + " LIMIT 1");
    for (size_t i = 0; i < filter.values.size(); ++i) {
      any.BindInt64(static_cast<int>(i) + 1, filter.values[i]);
    }
    if (!any.Step()) return;
  }
  Cleared all = columns;
  all.insert(all.end(), derived.begin(), derived.end());
  Run(db, ClearHead(table, all), filter, unless);
}

Cleared RelayCleared() {
  Cleared columns = {{"チーム名", "NULL"}, {"チーム名カナ", "NULL"}, {"都道府県", "NULL"},
                     {"集計部門", "NULL"}, {"集計所属名", "NULL"},   {"参考記録", "NULL"}};
  // Member readings exist from the 2008 schema on.
  const bool readings = ryvale::SchemaVersion > "2007/01/02";
  for (int m = 1; m <= 8; ++m) {
    const std::string d = std::to_string(m);
    for (const char* stem : {"ナンバー", "競技者名", "学年"}) columns.push_back({stem + d, "NULL"});
    columns.push_back({"マスタ外" + d, "0"});
    columns.push_back({"走順" + d, "NULL"});
    if (readings) columns.push_back({"競技者名カナ" + d, "NULL"});
  }
  return columns;
}

Cleared IndividualCleared() {
  return {{"ナンバー", "NULL"}, {"競技者名", "NULL"}, {"競技者名カナ", "NULL"},
          {"学年", "NULL"},     {"所属", "NULL"},     {"所属カナ", "NULL"},
          {"都道府県", "NULL"}, {"集計部門", "NULL"}, {"参考記録", "NULL"},
          {"マスタ外", "0"}};
}

// The slots placed[from, to) of a round written, in a VALUES list joined to the round's slots by
// heat and lane: one statement for many slots, as a statement costs more than a row. A placed
// slot takes its values and the rest of what a clear empties, emptied; one already holding that
// is not written, so that its round's marking triggers do not run for it.
void WritePlaced(Database& db, int32_t event_id, int16_t round, const SlotsPlaced& slots,
                 size_t from, size_t to) {
  const std::string table = slots.relay ? "マスタ_Rエントリー" : "マスタ_エントリー";
  std::vector<std::pair<std::string, std::string>> written;  // column, its new value
  for (size_t i = 0; i < slots.columns.size(); ++i) {
    written.push_back({slots.columns[i], "x.[c" + std::to_string(i) + "]"});
  }
  for (const auto& [column, empty] : slots.relay ? RelayCleared() : IndividualCleared()) {
    if (std::find(slots.columns.begin(), slots.columns.end(), column) == slots.columns.end()) {
      written.push_back({column, empty});
    }
  }
  std::string names = "[組], [レーン]";
  std::string row = "(?, ?";
  for (size_t i = 0; i < slots.columns.size(); ++i) {
    names += ", [c" + std::to_string(i) + "]";
    row += ", ?";
  }
  row += ")";
  std::string sql = "WITH [枠](" + names + ") AS (VALUES ";
  for (size_t n = from; n < to; ++n) sql += (n == from ? "" : ", ") + row;
  sql += ") UPDATE [" + table + "] SET ";
  std::string same;
  for (size_t i = 0; i < written.size(); ++i) {
    const auto& [column, value] = written[i];
    sql += (i ? ", [" : "[") + column + "] = " + value;
    same += (i ? " AND [" : "[") + table + "].[" + column + "] IS " + value + " COLLATE BINARY";
  }
  sql += " FROM [枠] AS x WHERE [" + table + "].[種目ID] = ? AND [" + table +
         "].[ラウンド] = ? AND [" + table + "].[組] = x.[組] AND [" + table +
         "].[レーン] = x.[レーン] AND NOT (" + same + ")";
  Statement st = db.Prepare(sql);
  int at = 0;
  for (size_t n = from; n < to; ++n) {
    const PlacedSlot& p = slots.placed[n];
    st.Bind(at + 1, p.heat).Bind(at + 2, p.lane);
    at += 2;
    for (const ryvale::DbValue& v : p.values) st.Bind(++at, v);
  }
  st.Bind(at + 1, event_id).Bind(at + 2, static_cast<int>(round));
  st.Run();
}

}  // namespace

void EntryRecordClear(Database& db, bool clearEntries, bool clearResults,
                      const std::vector<int32_t>& events, int16_t round,
                      std::optional<bool> slots_left) {
  ryvale::TracedVoid("Mod4000.EntryRecordClear", [&] {
    if (events.empty()) return;
    const Filter with_round = EventFilter(events, round, true);
    const Filter events_only = EventFilter(events, round, false);
    if (clearEntries) {
      ryvale::Step([&] {
        if (slots_left != false) Clear(db, "マスタ_エントリー", IndividualCleared(), with_round);
      });
      if (round == -1) {
        ryvale::Step([&] {
          Run(db, "DELETE FROM [マスタ_エントリー]", events_only, " AND [ラウンド] = 9");
        });
      }
      ryvale::Step([&] {
        if (slots_left != true) Clear(db, "マスタ_Rエントリー", RelayCleared(), with_round);
      });
      if (round == -1) {
        ryvale::Step([&] {
          Run(db, "DELETE FROM [マスタ_Rエントリー]", events_only, " AND [ラウンド] = 9");
        });
      }
      ryvale::Step([&] { Run(db, "DELETE FROM [マスタ_フィールド]", events_only); });
    }
    if (clearEntries || clearResults) {
      // What was set aside for an athlete goes with the results he would have come back to: a
      // round built again, or whose results an entry file erases, holds none of its former
      // statuses, hidden places or remarks for whoever is put back on its rows.
      ryvale::Step([&] {
        for (const int32_t id : events) ryvale::schema::DeleteKeptAside(db, id, round);
      });
    }
    if (clearResults) {
      ryvale::Step([&] {
        Clear(db, "マスタ_トラック記録",
              {{"着順", "[画面表示順]"},
               {"レーン", "NULL"},
               {"記録", "NULL"},
               {"失格棄権", "NULL"},
               {"備考", "NULL"},
               {"記録詳細", "NULL"}},
              with_round,
              {{"次ラウンド進出", "NULL"},
               {"総合順位", "NULL"},
               {"順位集計部門", "NULL"},
               {"番組編成着順", "NULL"}});
      });
      ryvale::Step([&] { Clear(db, "マスタ_トラック風", {{"風", "NULL"}}, with_round); });
      ryvale::Step([&] {
        Clear(db, "マスタ_フィールド",
              {{"記録", "NULL"},
               {"風", "NULL"},
               {"公認記録", "NULL"},
               {"公認風", "NULL"},
               {"順位", "NULL"},
               {"失格棄権", "NULL"},
               {"備考", "NULL"},
               {"推定順位", "NULL"}},
              events_only);
      });
      if (round != -1) {
        // A round built or drawn again was neither received nor recorded: its marks go with its
        // results, each heat keeping only its entries-done bit.
        ryvale::Step([&] {
          Run(db,
              std::string("UPDATE [マスタ_写真判定状況] SET [状況] = ") +
                  kStatusOfHeatsWithoutResults,
              with_round);
        });
      }
    }
  });
}

void WritePlacedSlots(Database& db, int32_t eventId, int16_t round, const SlotsPlaced& slots) {
  const std::string table = slots.relay ? "マスタ_Rエントリー" : "マスタ_エントリー";
  const int limit = std::max(sqlite3_limit(db.handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1), 4);
  // The slots not placed emptied first, as the clear empties them: one statement, which leaves
  // the placed slots to their own write (all of them, when the list outgrows the parameters).
  Filter others = EventFilter({eventId}, round, true);
  if (!slots.placed.empty() && slots.placed.size() * 2 + 2 <= static_cast<size_t>(limit)) {
    others.sql += " AND NOT EXISTS (SELECT 1 FROM (VALUES ";
    for (size_t n = 0; n < slots.placed.size(); ++n) {
      others.sql += n ? ", (?, ?)" : "(?, ?)";
      others.values.push_back(slots.placed[n].heat);
      others.values.push_back(slots.placed[n].lane);
    }
    others.sql += ") WHERE [column1] = [組] AND [column2] = [レーン])";
  }
  Clear(db, table, slots.relay ? RelayCleared() : IndividualCleared(), others);
  // As many placed slots a statement as its parameters allow.
  const size_t per_slot = slots.columns.size() + 2;
  const size_t at_once = std::clamp<size_t>((static_cast<size_t>(limit) - 2) / per_slot, 1, 256);
  for (size_t from = 0; from < slots.placed.size(); from += at_once) {
    WritePlaced(db, eventId, round, slots, from, std::min(slots.placed.size(), from + at_once));
  }
}

void FieldMarksClear(Database& db, int32_t eventId) {
  if (!ryvale::schema::Keeps(db, ryvale::schema::LaterPart::kRecordedMark)) return;
  db.Execute(
      "UPDATE [マスタ_実施競技] SET [記録済状況] = CASE WHEN CAST([記録済状況] AS INTEGER) & ?"
      " THEN ? ELSE '0' END WHERE [ID] = ? AND [種目種類] = 2 AND [記録済状況] IS NOT NULL",
      ryvale::HeatStatusFlag::EntryDone, std::to_string(ryvale::HeatStatusFlag::EntryDone),
      eventId);
}

Overwritten ReadOverwritten(const Database& db, int32_t eventId,
                            const std::vector<int16_t>& rounds) {
  Overwritten o;
  o.rounds = rounds;
  for (const int16_t round : rounds) {
    const int64_t entries =
        o.Collect(db, "[マスタ_エントリー]",
                  "[種目ID] = ? AND [ラウンド] = ? AND ([ナンバー] IS NOT NULL OR [競技者名] IS NOT"
                  " NULL)",
                  eventId, round) +
        o.Collect(db, "[マスタ_Rエントリー]",
                  "[種目ID] = ? AND [ラウンド] = ? AND ([チーム名] IS NOT NULL OR [都道府県] IS NOT"
                  " NULL)",
                  eventId, round);
    o.entries = o.entries || entries > 0;
    o.results += o.Collect(db, "[マスタ_トラック記録]",
                           "[種目ID] = ? AND [ラウンド] = ? AND ([記録] IS NOT NULL OR [記録詳細]"
                           " IS NOT NULL OR [失格棄権] IS NOT NULL)",
                           eventId, round);
  }
  return o;
}

std::string Overwritten::Question(std::string_view ask) const {
  return OverwriteQuestion(entries, results, ask);
}

std::string Overwritten::QuestionAgain(std::string_view ask) const {
  const std::string question = Question(ask);
  if (question.empty()) return question;
  return "前回の確認の後に、上書きされるエントリーや記録へさらに入力されました。\r" + question;
}

bool AskAndWriteOver(const Database& db, int32_t eventId, const std::vector<int16_t>& rounds,
                     const std::function<std::string(const Overwritten&)>& ask,
                     const std::function<bool(const Overwritten&)>& write) {
  bool asked = false;
  for (;;) {
    const Overwritten agreed = ReadOverwritten(db, eventId, rounds);
    const std::string words = ask(agreed);
    const std::string question = asked ? agreed.QuestionAgain(words) : agreed.Question(words);
    if (!question.empty()) {
      if (ryvale::MsgBox(question, ryvale::MsgButtons::kYesNoDefaultNo,
                         ryvale::MsgIcon::kExclamation) != ryvale::MsgAnswer::kYes) {
        return false;
      }
      asked = true;
    }
    if (write(agreed)) return true;
  }
}

std::string OverwriteQuestion(bool entries, int64_t results, std::string_view ask) {
  if (!entries && results == 0) return {};
  return "すでに" + HeldWhat(entries, results) + "が入力されていますが、" + std::string(ask);
}

std::string HeldWhat(bool entries, int64_t results) {
  std::string what;
  if (entries) what = "エントリー";
  if (results > 0) {
    if (entries) what += "と";
    what += "記録（" + std::to_string(results) + "件）";
  }
  return what;
}

std::string HeldRounds(const Database& db, int32_t eventId, const std::vector<int16_t>& rounds) {
  Statement names = db.Prepare(
      "SELECT [部門名], [種目名], [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2]"
      " FROM [マスタ_実施競技] WHERE [ID] = ?");
  names.BindAll(eventId);
  if (!names.Step()) return {};
  std::string lines;
  for (const int16_t round : rounds) {
    const Overwritten held = ReadOverwritten(db, eventId, {round});
    if (!held.entries && held.results == 0) continue;
    std::string where = names.Text(0) + " " + names.Text(1);
    if (round >= 0 && round <= 2 && !names.Text(2 + round).empty()) {
      where += " " + names.Text(2 + round);
    }
    lines += "\r" + where + "：" + HeldWhat(held.entries, held.results);
  }
  return lines;
}

}  // namespace Mod4000
