#include "setup/event_save.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/master_propagation.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "core/update_counters.h"
#include "programme/entry_clear.h"
#include "setup/time_form_change.h"

namespace ryvale::setup {

namespace {

constexpr int kIndividual = 0;
constexpr int kRelay = 1;
constexpr int kField = 2;

// Start and call times and the back-straight marks exist from this schema date on.
constexpr std::string_view kTimesSchema = "2007/01/02";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

DbValue NullableText(const std::string& typed) {
  // Tested before the line breaks go: a text of line breaks alone is stored as "".
  if (typed.empty()) return kNull;
  return Mod0000::StripLineBreaks(typed);
}

DbValue Count(const std::string& typed) { return static_cast<int64_t>(BoxCount(typed)); }

// Table and column names below are fixed texts of this file; only values are bound.
const char* SlotTable(int kind) {
  return kind == kIndividual ? "[マスタ_エントリー]" : "[マスタ_Rエントリー]";
}

std::string AnyText(std::initializer_list<const char*> columns) {
  std::string sql;
  for (const char* c : columns) {
    if (!sql.empty()) sql += " OR ";
    sql += std::string("IFNULL([") + c + "], '') <> ''";
  }
  return sql;
}

std::string AnyValue(std::initializer_list<const char*> columns) {
  std::string sql;
  for (const char* c : columns) {
    if (!sql.empty()) sql += " OR ";
    sql += std::string("[") + c + "] IS NOT NULL";
  }
  return sql;
}

std::string EntryHoldsData() {
  return "(" + AnyValue({"ナンバー"}) + " OR " +
         AnyText({"競技者名", "競技者名カナ", "学年", "所属", "所属カナ", "都道府県", "参考記録"}) +
         ")";
}

std::string RelayHoldsData() {
  std::string sql = "(" + AnyText({"チーム名", "チーム名カナ", "都道府県", "参考記録"});
  for (int i = 1; i <= 8; ++i) {
    const std::string n = std::to_string(i);
    sql += " OR [ナンバー" + n + "] IS NOT NULL OR IFNULL([競技者名" + n + "], '') <> ''";
  }
  return sql + ")";
}

std::string HoldsData(int kind) {
  return kind == kIndividual ? EntryHoldsData() : RelayHoldsData();
}

std::string ResultHoldsData() {
  return "(" + AnyValue({"レーン", "記録", "記録詳細"}) + " OR " + AnyText({"失格棄権", "備考"}) +
         ")";
}

std::string FieldHoldsData() {
  return "(" + AnyValue({"ナンバー", "記録", "風", "公認記録", "公認風"}) + " OR " +
         AnyText({"競技者名", "競技者名カナ", "学年", "所属", "所属カナ", "都道府県", "失格棄権",
                  "備考"}) +
         ")";
}

// The entrants of the round's slots beyond the new counts, by heat and lane: "予選 1組 8レーン
// 108 山田太郎", a relay slot by its team.
void NameSlotsCut(const Database& db, int kind, int32_t event_id, int round,
                  const std::string& round_name, int32_t heats, int32_t lanes,
                  std::vector<std::string>& names) {
  Statement st =
      db.Prepare(std::string("SELECT [組], [レーン], ") +
                 (kind == kIndividual ? "[ナンバー], IFNULL([競技者名], '')"
                                      : "NULL, IFNULL([チーム名], '')") +
                 " FROM " + SlotTable(kind) +
                 " WHERE [種目ID] = ? AND [ラウンド] = ? AND ([組] > ? OR [レーン] > ?) AND " +
                 HoldsData(kind) + " ORDER BY [組], [レーン], [ID]");
  st.BindAll(event_id, round, heats, lanes);
  const std::string name = Mod0000::StripLineBreaks(round_name);
  while (st.Step()) {
    std::string line = name.empty() ? "" : name + " ";
    line += std::to_string(st.OptInt64(0).value_or(0)) + "組 " +
            std::to_string(st.OptInt64(1).value_or(0)) + "レーン";
    if (const std::optional<int64_t> bib = st.OptInt64(2)) line += " " + std::to_string(*bib);
    if (const std::string who = st.Text(3); !who.empty()) line += " " + who;
    names.push_back(std::move(line));
  }
}

// The columns of [マスタ_実施競技] an edit writes, in the order it writes them.
std::vector<std::string> EditedColumns(std::string_view schema_version) {
  std::vector<std::string> names = {"部門名",       "種目名",     "規格",
                                    "種目種類",     "タイム表示", "風計測",
                                    "使用マスタID", "県出場人数", "番編対象部門"};
  std::vector<std::string> per_round = {"ラウンド呼称", "レーン数", "組数", "日付", "計測単位"};
  if (schema_version >= kTimesSchema) {
    for (const char* c : {"開始時刻", "招集時刻", "バック"}) per_round.push_back(c);
  }
  for (const std::string& c : per_round) {
    for (int r = 0; r < 3; ++r) names.push_back(c + std::to_string(r));
  }
  for (const char* c : {"通過着0", "通過着1", "通過プラス0", "通過プラス1"}) names.push_back(c);
  return names;
}

std::optional<std::vector<DbValue>> EventRowValues(const Database& db, int32_t event_id,
                                                   std::string_view schema_version) {
  std::string sql;
  for (const std::string& c : EditedColumns(schema_version)) {
    sql += (sql.empty() ? "SELECT [" : ", [") + c + "]";
  }
  Statement st = db.Prepare(sql + " FROM [マスタ_実施競技] WHERE [ID] = ?");
  st.BindAll(event_id);
  if (!st.Step()) return std::nullopt;
  std::vector<DbValue> values;
  for (int i = 0; i < st.ColumnCount(); ++i) values.push_back(st.Value(i));
  return values;
}

// The kind of slots the stored event holds: nothing when it holds no kind of the three.
std::optional<int> StoredSlotKind(const Database& db, int32_t event_id) {
  const std::optional<int64_t> kind =
      db.QueryInt("SELECT [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?", event_id);
  if (!kind || *kind < kIndividual || *kind > kField) return std::nullopt;
  return static_cast<int>(*kind);
}

// What the stored values of an event mean: its kind, time display and the rounds' timing.
struct StoredTiming {
  int kind = 0;
  int time_display = 0;
  std::array<int, 3> units{};
};

std::optional<StoredTiming> ReadTiming(const Database& db, int32_t event_id) {
  Statement st = db.Prepare(
      "SELECT [種目種類], [タイム表示], [計測単位0], [計測単位1], [計測単位2]"
      " FROM [マスタ_実施競技] WHERE [ID] = ?");
  st.BindAll(event_id);
  if (!st.Step()) return std::nullopt;
  StoredTiming t;
  t.kind = static_cast<int>(st.OptInt64(0).value_or(-1));
  t.time_display = static_cast<int>(st.OptInt64(1).value_or(0));
  for (int r = 0; r < 3; ++r)
    t.units[static_cast<size_t>(r)] = static_cast<int>(st.OptInt64(2 + r).value_or(0));
  return t;
}

StoredTiming TimingOf(const EventForm& form) {
  const StoredClass c = StoreClass(form.fraTorF, form.fraFormat);
  StoredTiming t;
  t.kind = c.kind;
  t.time_display = c.time_display;
  for (size_t r = 0; r < 3; ++r) t.units[r] = form.chkHand[r] ? 1 : 0;
  return t;
}

// What the save does to the times of round r; kNone where the times keep their meaning or go with
// their slots (a change of kind).
struct RoundChange {
  TimeChange change = TimeChange::kNone;
  TimeForm from, to;
};
RoundChange ChangeOfRound(const StoredTiming& before, const StoredTiming& after, int r) {
  if (before.kind != after.kind) return {};
  const size_t i = static_cast<size_t>(r);
  const std::optional<TimeForm> from =
      RoundTimeForm(before.kind, before.time_display, before.units[i]);
  const std::optional<TimeForm> to = RoundTimeForm(after.kind, after.time_display, after.units[i]);
  if (!from || !to) return {};
  return {ChangeOf(*from, *to), *from, *to};
}

// Marks and points are not one another: a field event that becomes a combined-points event or the
// other way round keeps no mark.
bool MarksChangeMeaning(const StoredTiming& before, const StoredTiming& after) {
  return before.kind == kField && after.kind == kField &&
         (before.time_display == time_display::kPoints) !=
             (after.time_display == time_display::kPoints);
}

constexpr const char* kTimesOfRound =
    "[種目ID] = ? AND [ラウンド] = ? AND [組] <= ? AND [画面表示順] <= ?"
    " AND ([記録] IS NOT NULL OR [記録詳細] IS NOT NULL)";

constexpr const char* kFieldMarks =
    "[種目ID] = ? AND ([記録] IS NOT NULL OR [風] IS NOT NULL OR [公認記録] IS NOT NULL"
    " OR [公認風] IS NOT NULL OR [順位] IS NOT NULL OR [推定順位] IS NOT NULL)";

// Converts or deletes the times of the event's rounds whose form or timing the save changes.
void ChangeStoredTimes(Database& db, int32_t event_id, const StoredTiming& before,
                       const StoredTiming& after) {
  for (int r = 0; r < 3; ++r) {
    const RoundChange c = ChangeOfRound(before, after, r);
    if (c.change == TimeChange::kNone) continue;
    if (c.change == TimeChange::kDropped) {
      // A deleted time takes its place with it; a status keeps the place it hides.
      const int dropped = db.Execute(
          "UPDATE [マスタ_トラック記録] SET [記録] = NULL, [記録詳細] = NULL,"
          " [着順] = IIF(IFNULL([失格棄権], '') = '', NULL, [着順]) WHERE [種目ID] = ?"
          " AND [ラウンド] = ? AND ([記録] IS NOT NULL OR [記録詳細] IS NOT NULL)",
          event_id, r);
      // Heats whose times went are neither received nor recorded; entries stay done.
      if (dropped > 0) {
        // Nor does a place that stood among the times without one of its own: alone it is a
        // hole in the round's order.
        db.Execute(
            "UPDATE [マスタ_トラック記録] SET [着順] = NULL WHERE [種目ID] = ? AND [ラウンド] = ?"
            " AND IFNULL([失格棄権], '') = '' AND [記録] IS NULL AND [着順] IS NOT NULL",
            event_id, r);
        db.Execute(std::string("UPDATE [マスタ_写真判定状況] SET [状況] = ") +
                       Mod4000::kStatusOfHeatsWithoutResults +
                       " WHERE [種目ID] = ? AND [ラウンド] = ?",
                   event_id, r);
      }
      continue;
    }
    Statement rows = db.Prepare(
        "SELECT [ID], [記録], [記録詳細] FROM [マスタ_トラック記録] WHERE [種目ID] = ?"
        " AND [ラウンド] = ? AND ([記録] IS NOT NULL OR [記録詳細] IS NOT NULL)");
    rows.BindAll(event_id, r);
    std::vector<std::tuple<int64_t, std::optional<int64_t>, std::optional<int64_t>>> changed;
    while (rows.Step()) {
      std::optional<int64_t> time = rows.OptInt64(1), detail = rows.OptInt64(2);
      if (time) *time = ConvertTime(*time, c.from.fraction, c.to.fraction, c.to.seconds);
      if (detail) {
        *detail = ConvertTime(*detail, c.from.fraction + 1, c.to.fraction + 1, c.to.seconds);
      }
      changed.emplace_back(rows.Int64(0), time, detail);
    }
    rows = Statement();
    for (const auto& [id, time, detail] : changed) {
      db.Execute("UPDATE [マスタ_トラック記録] SET [記録] = ?, [記録詳細] = ? WHERE [ID] = ?", time,
                 detail, id);
    }
  }
  if (MarksChangeMeaning(before, after)) {
    db.Execute(
        "UPDATE [マスタ_フィールド] SET [記録] = NULL, [風] = NULL, [公認記録] = NULL,"
        " [公認風] = NULL, [順位] = NULL, [推定順位] = NULL WHERE [種目ID] = ?",
        event_id);
    Mod4000::FieldMarksClear(db, event_id);
  }
}

// The form the meet records of a name are written in: that of the name's timed events, the
// lowest of their displays where they differ (as the meet-record view shows them), and the
// master's timing unit. A road race keeps whole seconds whatever the unit.
TimeForm RecordForm(int display, bool hand) {
  if (display == time_display::kRoad) return TimeForm{0, false};
  return TimeForm{hand ? 1 : 2, display == time_display::kSeconds};
}

// A name whose records change form with the save.
struct RecordFormChange {
  std::string name;
  int from = 0, to = 0;  // displays
};

constexpr const char* kTimedDisplays =
    "[種目種類] IN (0, 1) AND [タイム表示] IN (0, 1, 3)";

// The names whose records the save of the event (0: a new one) as `name` of class `now` writes
// in another form: its stored name and its new one.
std::vector<RecordFormChange> RecordFormChanges(const Database& db, int32_t event_id,
                                                const std::string& name, const StoredClass& now) {
  std::vector<std::string> names{name};
  if (event_id != 0) {
    const std::string stored =
        db.QueryText("SELECT [種目名] FROM [マスタ_実施競技] WHERE [ID] = ?", event_id)
            .value_or("");
    if (!stored.empty() && stored != name) names.push_back(stored);
  }
  const bool timed_now = (now.kind == kIndividual || now.kind == kRelay) &&
                         (now.time_display == time_display::kSeconds ||
                          now.time_display == time_display::kMinutes ||
                          now.time_display == time_display::kRoad);
  std::vector<RecordFormChange> changes;
  for (const std::string& n : names) {
    const std::optional<int64_t> before = db.QueryInt(
        std::string("SELECT MIN([タイム表示]) FROM [マスタ_実施競技] WHERE [種目名] = ? AND ") +
            kTimedDisplays,
        n);
    const std::optional<int64_t> after = db.QueryInt(
        std::string("SELECT MIN(d) FROM (SELECT [タイム表示] AS d FROM [マスタ_実施競技]"
                    " WHERE [種目名] = ?1 AND [ID] <> ?2 AND ") +
            kTimedDisplays + " UNION ALL SELECT ?3 WHERE ?4)",
        n, event_id, static_cast<int64_t>(now.time_display),
        static_cast<int64_t>(timed_now && n == name ? 1 : 0));
    if (before && after && *before != *after) {
      changes.push_back({n, static_cast<int>(*before), static_cast<int>(*after)});
    }
  }
  return changes;
}

constexpr const char* kRecordsOfName =
    "[種目名] = ? AND [記録] IS NOT NULL AND [マスタID] IN (SELECT [ID] FROM"
    " [マスタ_大会記録ヘッダ] WHERE [計測単位] = ?)";

// Counts into `lost` the records the changes round up or delete.
void CountRecordChanges(const Database& db, const std::vector<RecordFormChange>& changes,
                        RowsWithData& lost) {
  for (const RecordFormChange& c : changes) {
    for (const bool hand : {false, true}) {
      const TimeForm from = RecordForm(c.from, hand), to = RecordForm(c.to, hand);
      const TimeChange change = ChangeOf(from, to);
      if (change == TimeChange::kDropped) {
        lost.records_dropped +=
            lost.Collect(db, "[マスタ_大会記録本体]", kRecordsOfName, c.name, hand ? 1 : 0);
      } else if (change == TimeChange::kRounded) {
        lost.records_rounded +=
            lost.Collect(db, "[マスタ_大会記録本体]", kRecordsOfName, c.name, hand ? 1 : 0);
        if (lost.record_example.empty()) {
          const std::optional<int64_t> first = db.QueryInt(
              std::string("SELECT [記録] FROM [マスタ_大会記録本体] WHERE ") + kRecordsOfName +
                  " ORDER BY [ID]",
              c.name, hand ? 1 : 0);
          if (first) lost.record_example = ConversionExample(*first, from, to);
        }
      }
    }
  }
}

// Writes the records of each name in its new form: the same time in the other display, rounded
// up to a road race's whole seconds, or deleted where the new form is finer than the digits.
void ChangeRecordForms(Database& db, const std::vector<RecordFormChange>& changes) {
  for (const RecordFormChange& c : changes) {
    for (const bool hand : {false, true}) {
      const TimeForm from = RecordForm(c.from, hand), to = RecordForm(c.to, hand);
      const TimeChange change = ChangeOf(from, to);
      if (change == TimeChange::kNone) continue;
      Statement rows = db.Prepare(std::string("SELECT [ID], [記録] FROM [マスタ_大会記録本体] WHERE ") +
                                  kRecordsOfName);
      rows.BindAll(c.name, hand ? 1 : 0);
      std::vector<std::pair<int64_t, std::optional<int64_t>>> changed;
      while (rows.Step()) {
        std::optional<int64_t> v;
        if (change != TimeChange::kDropped) {
          v = ConvertTime(rows.Int64(1), from.fraction, to.fraction, to.seconds);
        }
        changed.emplace_back(rows.Int64(0), v);
      }
      rows = Statement();
      for (const auto& [id, v] : changed) {
        db.Execute("UPDATE [マスタ_大会記録本体] SET [記録] = ? WHERE [ID] = ?", v, id);
      }
    }
    // Other users' views of those masters redraw.
    db.Execute(
        "UPDATE [マスタ_大会記録ヘッダ] SET [更新回数] = [更新回数] + 1 WHERE [ID] IN"
        " (SELECT [マスタID] FROM [マスタ_大会記録本体] WHERE [種目名] = ?)",
        c.name);
  }
}

}  // namespace

StoredClass StoreClass(EventClass event_class, int time_format) {
  switch (event_class) {
    case EventClass::CombinedPoints:
      return {kField, 2, kField};
    case EventClass::Road:
      return {kIndividual, 3, kIndividual};
    default: {
      const int kind = static_cast<int>(event_class);
      return {kind, time_format, kind};
    }
  }
}

double BoxValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  return std::strtod(std::string(text.substr(start, i - start)).c_str(), nullptr);
}

int32_t BoxCount(std::string_view text) {
  const double v = std::nearbyint(BoxValue(text));
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

SlotCounts SlotCountsOf(const EventForm& form) {
  SlotCounts c;
  for (size_t r = 0; r < 3; ++r) {
    c.heats[r] = BoxCount(form.txtKumi[r]);
    c.lanes[r] = BoxCount(form.txtLanes[r]);
  }
  if (form.fraTorF == EventClass::Road) c.heats[2] = 1;
  return c;
}

RowsWithData DataLostBySave(const Database& db, int32_t event_id, const EventForm& form) {
  const int kind = StoreClass(form.fraTorF, form.fraFormat).slot_kind;
  const SlotCounts counts = SlotCountsOf(form);
  // A change of kind deletes the slots of the old one, and the results kept for them go too.
  const std::optional<int> stored_kind = StoredSlotKind(db, event_id);
  const bool kind_changes = stored_kind && *stored_kind != kind;
  RowsWithData lost;
  if (kind_changes) {
    lost.track_results += lost.Collect(db, "[マスタ_トラック記録]",
                                       "[種目ID] = ? AND " + ResultHoldsData(), event_id);
    lost.winds +=
        lost.Collect(db, "[マスタ_トラック風]", "[種目ID] = ? AND [風] IS NOT NULL", event_id);
  }
  if (kind == kIndividual || kind == kRelay) {
    int64_t& slots = kind == kIndividual ? lost.entries : lost.relay_entries;
    for (int r = 0; r < 3; ++r) {
      const int32_t heats = counts.heats[static_cast<size_t>(r)];
      const int32_t lanes = counts.lanes[static_cast<size_t>(r)];
      slots += lost.Collect(
          db, SlotTable(kind),
          "[種目ID] = ? AND [ラウンド] = ? AND ([組] > ? OR [レーン] > ?) AND " + HoldsData(kind),
          event_id, r, heats, lanes);
      if (kind_changes) continue;
      NameSlotsCut(db, kind, event_id, r, form.txtKosho[static_cast<size_t>(r)], heats, lanes,
                   lost.athletes);
      for (const int64_t id :
           Mod0120::ResultRowsCut(db, event_id, static_cast<int16_t>(r), heats, lanes)) {
        lost.track_results +=
            lost.Collect(db, "[マスタ_トラック記録]", "[ID] = ? AND " + ResultHoldsData(), id);
      }
      lost.winds += lost.Collect(
          db, "[マスタ_トラック風]",
          "[種目ID] = ? AND [ラウンド] = ? AND [組] > ? AND [風] IS NOT NULL", event_id, r, heats);
    }
  }
  if (kind != kIndividual) {
    lost.entries +=
        lost.Collect(db, "[マスタ_エントリー]", "[種目ID] = ? AND " + EntryHoldsData(), event_id);
  }
  if (kind != kRelay) {
    lost.relay_entries +=
        lost.Collect(db, "[マスタ_Rエントリー]", "[種目ID] = ? AND " + RelayHoldsData(), event_id);
  }
  if (kind != kField) {
    lost.field_rows +=
        lost.Collect(db, "[マスタ_フィールド]", "[種目ID] = ? AND " + FieldHoldsData(), event_id);
  } else if (!kind_changes) {
    lost.winds +=
        lost.Collect(db, "[マスタ_トラック風]", "[種目ID] = ? AND [風] IS NOT NULL", event_id);
  }
  // What the rows that stay hold and the save converts: counted where it loses digits.
  const std::optional<StoredTiming> before = ReadTiming(db, event_id);
  if (!before) return lost;
  const StoredTiming after = TimingOf(form);
  for (int r = 0; r < 3; ++r) {
    const RoundChange c = ChangeOfRound(*before, after, r);
    const size_t i = static_cast<size_t>(r);
    if (c.change == TimeChange::kDropped) {
      lost.times_dropped += lost.Collect(db, "[マスタ_トラック記録]", kTimesOfRound, event_id, r,
                                         counts.heats[i], counts.lanes[i]);
    } else if (c.change == TimeChange::kRounded) {
      lost.times_rounded += lost.Collect(db, "[マスタ_トラック記録]", kTimesOfRound, event_id, r,
                                         counts.heats[i], counts.lanes[i]);
      if (lost.rounded_example.empty()) {
        const std::optional<int64_t> time =
            db.QueryInt(std::string("SELECT [記録] FROM [マスタ_トラック記録] WHERE ") +
                            kTimesOfRound + " AND [記録] IS NOT NULL ORDER BY [組], [画面表示順]",
                        event_id, r, counts.heats[i], counts.lanes[i]);
        if (time) lost.rounded_example = ConversionExample(*time, c.from, c.to);
      }
    }
  }
  if (MarksChangeMeaning(*before, after)) {
    lost.marks_dropped += lost.Collect(db, "[マスタ_フィールド]", kFieldMarks, event_id);
  }
  CountRecordChanges(db,
                     RecordFormChanges(db, event_id, Mod0000::StripLineBreaks(form.cboShumoku),
                                       StoreClass(form.fraTorF, form.fraFormat)),
                     lost);
  const std::optional<int64_t> master = db.QueryInt(
      "SELECT IFNULL([使用マスタID], 0) FROM [マスタ_実施競技] WHERE [ID] = ?", event_id);
  if (form.cboCmpt != 0 && master && *master != form.cboCmpt) {
    for (const Mod0190::CopiesOfMaster& copies : Mod0190::CopiesAMasterChanges()) {
      lost.entrants_renamed += lost.Collect(db, copies.table, copies.where, event_id, form.cboCmpt);
    }
  }
  return lost;
}

EventRowLock LockEventRow(const Database& db, int32_t event_id, std::string_view schema_version) {
  EventRowLock lock;
  if (auto values = EventRowValues(db, event_id, schema_version)) {
    lock.held = true;
    lock.values = std::move(*values);
  }
  return lock;
}

SaveResult Shmk_Update(Database& db, int32_t sel_id, EventForm& form,
                       std::string_view schema_version, const EventRowLock* row_lock,
                       const RowsWithData* agreed_loss) {
  SaveResult result;
  Traced("Frm2010.Shmk_Update", false, [&] {
    result = SaveResult{};
    Transaction tx(db);
    const bool is_new = sel_id == 0;
    const std::string division = Mod0000::StripLineBreaks(form.cboBumon);
    const std::string event_name = Mod0000::StripLineBreaks(form.cboShumoku);

    if (is_new) {
      // Checked again under the write lock: another user may have added the same event since
      // the dialog's check.
      if (db.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技] WHERE [部門名] = ? AND [種目名] = ?",
                      division, event_name)
              .value_or(0) > 0) {
        result.status = SaveStatus::kDuplicate;
        return false;
      }
    } else {
      if (db.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技] WHERE [ID] = ?", sel_id)
              .value_or(0) == 0) {
        result.status = SaveStatus::kDeleted;
        return false;
      }
      if (row_lock && row_lock->held &&
          EventRowValues(db, sel_id, schema_version) != row_lock->values) {
        result.status = SaveStatus::kChanged;
        return false;
      }
      if (agreed_loss) {
        // Counted under the write lock: what other users typed since the question counts too.
        const RowsWithData lost = DataLostBySave(db, sel_id, form);
        if (lost.HoldsMoreThan(*agreed_loss)) {
          result.status = SaveStatus::kMoreDataLost;
          result.lost = lost;
          return false;
        }
      }
    }

    const StoredClass stored = StoreClass(form.fraTorF, form.fraFormat);
    const std::vector<RecordFormChange> record_forms =
        RecordFormChanges(db, is_new ? 0 : sel_id, event_name, stored);
    const std::optional<int> old_kind = is_new ? std::nullopt : StoredSlotKind(db, sel_id);
    const std::optional<StoredTiming> old_timing = is_new ? std::nullopt : ReadTiming(db, sel_id);
    const bool field_counts =
        form.fraTorF == EventClass::Field || form.fraTorF == EventClass::CombinedPoints;
    if (form.fraTorF == EventClass::Road) form.txtKumi[2] = "1";

    std::vector<std::pair<std::string, DbValue>> columns;
    auto put = [&](std::string name, DbValue value) {
      columns.emplace_back(std::move(name), std::move(value));
    };
    if (is_new) {
      put("表示順",
          db.QueryInt("SELECT IFNULL(MAX([表示順]), 0) + 1 FROM [マスタ_実施競技]").value_or(1));
    }
    put("部門名", division);
    put("種目名", event_name);
    put("規格", NullableText(form.cboKikaku));
    put("種目種類", static_cast<int64_t>(stored.kind));
    put("タイム表示", static_cast<int64_t>(stored.time_display));
    put("風計測", static_cast<int64_t>(form.fraWind ? 1 : 0));
    put("使用マスタID", form.cboCmpt);
    const int32_t over = BoxCount(form.txtOver);
    put("県出場人数", over == 0 ? DbValue(kNull) : DbValue(static_cast<int64_t>(over)));
    put("番編対象部門", NullableText(form.txtBanhen));
    for (size_t r = 0; r < 3; ++r) {
      put("ラウンド呼称" + std::to_string(r), NullableText(form.txtKosho[r]));
    }
    for (size_t r = 0; r < 3; ++r) put("レーン数" + std::to_string(r), Count(form.txtLanes[r]));
    for (size_t r = 0; r < 3; ++r) {
      put("組数" + std::to_string(r), field_counts ? DbValue(int64_t{0}) : Count(form.txtKumi[r]));
    }
    for (size_t r = 0; r < 3; ++r) put("日付" + std::to_string(r), NullableText(form.cboDate[r]));
    for (size_t r = 0; r < 3; ++r) {
      put("計測単位" + std::to_string(r), static_cast<int64_t>(form.chkHand[r] ? 1 : 0));
    }
    if (schema_version >= kTimesSchema) {
      for (size_t r = 0; r < 3; ++r) {
        put("開始時刻" + std::to_string(r), NullableText(form.txtTimeStat[r]));
      }
      for (size_t r = 0; r < 3; ++r) {
        put("招集時刻" + std::to_string(r), NullableText(form.txtTimeMeet[r]));
      }
      for (size_t r = 0; r < 3; ++r) {
        put("バック" + std::to_string(r), static_cast<int64_t>(form.chkBS[r] ? 1 : 0));
      }
    }
    put("通過着0", Count(form.txtChaku[0]));
    put("通過着1", Count(form.txtChaku[1]));
    put("通過プラス0", Count(form.txtPlus[0]));
    put("通過プラス1", Count(form.txtPlus[1]));

    std::string sql;
    if (is_new) {
      std::string names, marks;
      for (const auto& [name, value] : columns) {
        names += (names.empty() ? "[" : ", [") + name + "]";
        marks += marks.empty() ? "?" : ", ?";
      }
      sql = "INSERT INTO [マスタ_実施競技] (" + names + ") VALUES (" + marks + ")";
    } else {
      std::string sets;
      for (const auto& [name, value] : columns)
        sets += (sets.empty() ? "[" : ", [") + name + "] = ?";
      sql = "UPDATE [マスタ_実施競技] SET " + sets + " WHERE [ID] = ?";
    }
    Statement st = db.Prepare(sql);
    int index = 0;
    for (const auto& [name, value] : columns) st.Bind(++index, value);
    if (!is_new) st.Bind(++index, sel_id);
    st.Run();

    // The engine's AUTOINCREMENT gives the new ID: reading back the row of the highest display
    // order would pick another user's event added with the same order.
    const int32_t id = is_new ? static_cast<int32_t>(db.LastInsertId()) : sel_id;

    const SlotCounts counts = SlotCountsOf(form);
    const auto clamp16 = [](int32_t v) {
      return static_cast<int16_t>(std::clamp<int32_t>(v, std::numeric_limits<int16_t>::min(),
                                                      std::numeric_limits<int16_t>::max()));
    };
    if (old_kind && *old_kind != stored.slot_kind && !Mod0120::Entry_DeleteResults(db, id)) {
      return false;
    }
    for (int16_t r = 0; r < 3; ++r) {
      if (!Mod0120::Entry_Delete0(db, id, r, stored.slot_kind, counts.heats[static_cast<size_t>(r)],
                                  counts.lanes[static_cast<size_t>(r)])) {
        return false;
      }
    }
    for (int16_t r = 0; r < 3; ++r) {
      if (!Mod0120::Entry_Add0(db, id, r, static_cast<int16_t>(stored.slot_kind),
                               clamp16(counts.heats[static_cast<size_t>(r)]),
                               clamp16(counts.lanes[static_cast<size_t>(r)]))) {
        return false;
      }
    }

    // The timing, the form, the name, the division and the wind all decide what a time earns:
    // the commit settles every round they changed, the records' words worked out again.
    if (old_timing) ChangeStoredTimes(db, id, *old_timing, TimingOf(form));
    ChangeRecordForms(db, record_forms);

    if (is_new) {
      db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
    } else {
      db.Execute(
          "UPDATE [マスタ_実施競技_更新回数]"
          "   SET [エントリー更新回数0] = [エントリー更新回数0] + 1"
          "     , [エントリー更新回数1] = [エントリー更新回数1] + 1"
          "     , [エントリー更新回数2] = [エントリー更新回数2] + 1"
          "     , [エントリー更新回数9] = [エントリー更新回数9] + 1"
          "     , [記録更新回数0] = [記録更新回数0] + 1"
          "     , [記録更新回数1] = [記録更新回数1] + 1"
          "     , [記録更新回数2] = [記録更新回数2] + 1"
          " WHERE [ID] = ?",
          id);
    }
    // The rounds' dates and times are those the time table shows and saves.
    Mod0130::RaiseTimeTableCounters(db);

    tx.Commit();
    result.status = SaveStatus::kSaved;
    result.event_id = id;
    return true;
  });
  return result;
}

bool ChangeTimeDisplay(Database& db, int32_t event_id, int display) {
  const std::optional<StoredTiming> before = ReadTiming(db, event_id);
  if (!before) return false;
  StoredTiming after = *before;
  after.time_display = display;
  const auto keeps = [](TimeChange c) {
    return c == TimeChange::kNone || c == TimeChange::kRewritten;
  };
  for (int r = 0; r < 3; ++r) {
    if (!keeps(ChangeOfRound(*before, after, r).change) &&
        db.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND"
                    " [ラウンド] = ? AND ([記録] IS NOT NULL OR [記録詳細] IS NOT NULL)",
                    event_id, r)
                .value_or(0) > 0) {
      return false;
    }
  }
  if (MarksChangeMeaning(*before, after) &&
      db.QueryInt(std::string("SELECT COUNT(*) FROM [マスタ_フィールド] WHERE ") + kFieldMarks,
                  event_id)
              .value_or(0) > 0) {
    return false;
  }
  const std::string name =
      db.QueryText("SELECT [種目名] FROM [マスタ_実施競技] WHERE [ID] = ?", event_id).value_or("");
  const std::vector<RecordFormChange> record_forms =
      RecordFormChanges(db, event_id, name, StoredClass{before->kind, display, before->kind});
  RowsWithData records;
  CountRecordChanges(db, record_forms, records);
  if (records.records_rounded + records.records_dropped > 0) return false;
  db.Execute("UPDATE [マスタ_実施競技] SET [タイム表示] = ? WHERE [ID] = ?", display, event_id);
  ChangeStoredTimes(db, event_id, *before, after);
  ChangeRecordForms(db, record_forms);
  return true;
}

}  // namespace ryvale::setup
