// Frm9260.Upd_Entry: the rows of Q_記録 into the entry slots, results, winds and field rows that
// the schedule made. Each row is one savepoint: a row the operator skips at the error box leaves
// nothing of itself, and leaving there leaves the whole run. The slots, result, wind and trial
// rows of an event round are looked up once, when its rows begin.

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/result_values.h"
#include "core/schema.h"
#include "core/schema_limits.h"
#include "core/text_utils.h"
#include "exchange/import_rows.h"
#include "exchange/mark5_import.h"
#include "views/athlete_rows.h"

namespace ryvale::exchange {

using views::AthleteRows;
using views::TrackResult;
namespace {

using OptText = std::optional<std::string>;
using OptInt = std::optional<int64_t>;

constexpr const char* kRecordFile = "記録.txt";
constexpr const char* kEntries = "マスタ_エントリー";
constexpr const char* kRelays = "マスタ_Rエントリー";
constexpr const char* kTrack = "マスタ_トラック記録";
constexpr const char* kField = "マスタ_フィールド";

struct Member {
  OptText order, name, reading, grade, code, known_code;
  OptInt bib;
};

struct RecordRow {
  int64_t line = 0;
  OptText division, event;
  OptInt round_no, heat, lane, bib;
  OptText name, reading, grade, affiliation, prefecture, record;
  OptInt place, value;
  OptText status, remark, wind, code, known_code, class_code, event_code;
  Member members[4];
};

// Column positions of Q_記録, found once.
class RecordColumns {
 public:
  explicit RecordColumns(const Statement& st) : st_(st) {
    for (int i = 0; i < kTop; ++i) top_[i] = Col(kTopNames[i]);
    for (int n = 0; n < 4; ++n) {
      for (int i = 0; i < kMember; ++i) {
        member_[n][i] = Col(std::string(kMemberNames[i]) + std::to_string(n + 1));
      }
    }
  }
  RecordRow Read() const {
    RecordRow r;
    r.line = st_.Int64(top_[0]);
    r.division = T(1);
    r.event = T(2);
    r.round_no = I(3);
    r.heat = I(4);
    r.lane = I(5);
    r.bib = I(6);
    r.name = T(7);
    r.reading = T(8);
    r.grade = T(9);
    r.affiliation = T(10);
    r.prefecture = T(11);
    r.record = T(12);
    r.place = I(13);
    r.value = I(14);
    r.status = T(15);
    r.remark = T(16);
    r.wind = T(17);
    r.code = T(18);
    r.known_code = T(19);
    r.class_code = T(20);
    r.event_code = T(21);
    for (int n = 0; n < 4; ++n) {
      Member& m = r.members[n];
      const int* c = member_[n];
      m.order = st_.OptText(c[0]);
      m.bib = st_.OptInt64(c[1]);
      m.name = st_.OptText(c[2]);
      m.reading = st_.OptText(c[3]);
      m.grade = st_.OptText(c[4]);
      m.code = st_.OptText(c[5]);
      m.known_code = st_.OptText(c[6]);
    }
    return r;
  }

 private:
  static constexpr int kTop = 22;
  static constexpr const char* kTopNames[kTop] = {
      "行",         "部門名",         "種目名",       "ラウンド番号", "組",     "レーン",
      "ナンバー",   "選手名",         "選手名カナ",   "学年",         "所属名", "都道府県名",
      "記録",       "順位",           "記録数値",     "事由印字",     "新印字", "風向風速",
      "選手コード", "登録選手コード", "クラスコード", "種目コード"};
  static constexpr int kMember = 7;
  static constexpr const char* kMemberNames[kMember] = {
      "オーダー", "ナンバー", "選手名", "選手名カナ", "学年", "選手コード", "登録選手コード"};
  int Col(const std::string& name) const {
    const int i = st_.ColumnIndex(name);
    if (i < 0) throw Error(errnum::kInvalidArgument, "Q_記録 has no column " + name);
    return i;
  }
  OptText T(int i) const { return st_.OptText(top_[i]); }
  OptInt I(int i) const { return st_.OptInt64(top_[i]); }
  const Statement& st_;
  int top_[kTop] = {};
  int member_[4][kMember] = {};
};

OptText NullIfEmptyOpt(const OptText& t) { return t && !t->empty() ? t : std::nullopt; }

std::string Quoted(const OptText& t) { return t ? "'" + *t + "'" : "（空）"; }

[[noreturn]] void Refuse(const std::string& where, const std::string& what) {
  throw Error(errnum::kInvalidArgument, where + what);
}

// A wind text as tenths of m/s (+1.2 is 12, +1.25 is 13, 12 is 12); nothing when it holds no
// digit.
OptInt WindTenths(const std::string& where, const std::string& text) {
  const std::string d = Mod0000::DigitsOnly(text);
  if (d.empty()) return std::nullopt;
  const OptInt w = Mod0000::DecimalWritten(text, 1);
  if (d.size() > 6 || !w) Refuse(where, "風向風速が読めません: " + text);
  return w;
}

// Place when the row has a result: 999 and above mean none.
OptInt PlaceOf(const RecordRow& r) {
  if (!r.record || !r.place || *r.place >= 999) return std::nullopt;
  return r.place;
}

// Whether a record line states its athlete's status: its 事由印字, or, where it gives his
// record, none (StatesStatus); only a line without either leaves him the status he holds.
bool RecordStatesStatus(const RecordRow& r) { return r.status.has_value() || r.record.has_value(); }

// The round of a MARK5 round number: 1, 3 and 4 are the meet's three; none for another.
int RoundOf(int64_t number) { return number == 1 ? 0 : number == 3 ? 1 : number == 4 ? 2 : -1; }

// The athlete a record line names, as the rows name him: "#" and his bib, else his name; a
// relay line its team.
std::optional<std::string> Who(const RecordRow& r) {
  if (r.bib) return "#" + std::to_string(*r.bib);
  return NullIfEmptyOpt(r.name);
}

// The byte limit of a column of the open competition, read once.
class Limit {
 public:
  Limit(const char* table, std::string column) : column_(std::move(column)) {
    const std::string_view schema =
        SchemaVersion.empty() ? std::string_view(schema::kCurrentSchemaDate) : SchemaVersion;
    bytes_ = schema::TextByteLimit(table, column_, schema);
  }
  // Refuses a text the column cannot take, as a Jet competition's column refuses it.
  void Check(const OptText& text, const std::string& where) const {
    if (!text || bytes_ <= 0 || text->size() <= static_cast<size_t>(bytes_)) return;
    if (Mod0000::LenAnsi(*text) <= bytes_) return;
    Refuse(where, "[" + column_ + "]に入りきりません（" + std::to_string(bytes_) +
                      "バイトまで）: " + *text);
  }

 private:
  std::string column_;
  int bytes_ = 0;
};

// The rows of one event round that the records go into.
struct RoundRows {
  int64_t event = 0;
  int round = -2;
  int kind = -1;
  bool road = false;
  std::map<std::pair<int64_t, int64_t>, int64_t> slots;  // heat, lane
  std::map<int64_t, int64_t> winds;                      // heat
  struct Trial {
    int64_t id;
    OptInt wind;
  };
  std::map<int64_t, Trial> trials;  // trial order
};

void LoadRoundRows(Database& db, RoundRows& rows) {
  rows.slots.clear();
  rows.winds.clear();
  rows.trials.clear();
  auto load = [&](const std::string& sql, auto&& add) {
    Statement st = db.Prepare(sql);
    if (rows.kind == 2) {
      st.BindAll(rows.event);
    } else {
      st.BindAll(rows.event, rows.round);
    }
    while (st.Step()) add(st);
  };
  if (rows.kind == 2) {
    load("SELECT [ID], [試技順], [風] FROM [マスタ_フィールド] WHERE [種目ID] = ? ORDER BY [ID]",
         [&](Statement& st) {
           if (!st.IsNull(1))
             rows.trials.emplace(st.Int64(1), RoundRows::Trial{st.Int64(0), st.OptInt64(2)});
         });
    return;
  }
  const char* slots = rows.kind == 0 ? "SELECT [ID], [組], [レーン] FROM [マスタ_エントリー]"
                                     : "SELECT [ID], [組], [レーン] FROM [マスタ_Rエントリー]";
  load(std::string(slots) + " WHERE [種目ID] = ? AND [ラウンド] = ? ORDER BY [ID]",
       [&](Statement& st) {
         if (!st.IsNull(1) && !st.IsNull(2)) {
           rows.slots.emplace(std::make_pair(st.Int64(1), st.Int64(2)), st.Int64(0));
         }
       });
  if (rows.kind == 0) {
    load(
        "SELECT [ID], [組] FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = ?"
        " ORDER BY [ID]",
        [&](Statement& st) {
          if (!st.IsNull(1)) rows.winds.emplace(st.Int64(1), st.Int64(0));
        });
  }
}

}  // namespace

const Mark5Import::FoundEvent& Mark5Import::LookUpEvent(const std::string& division,
                                                        const std::string& event) {
  auto key = std::make_pair(division, event);
  auto it = events_.find(key);
  if (it != events_.end()) return it->second;
  FoundEvent found;
  if (std::optional<int64_t> id = FindEvent(db_, division, event)) {
    found.id = *id;
    found.kind = static_cast<int>(
        db_.QueryInt("SELECT [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?", *id).value_or(-1));
    found.road = found.kind == 0 && db_.QueryInt(
                                        "SELECT [タイム表示] FROM [マスタ_実施競技]"
                                        " WHERE [ID] = ?",
                                        *id) == time_display::kRoad;
  }
  return events_.emplace(std::move(key), found).first->second;
}

void Mark5Import::Upd_Entry(const ImportHooks& hooks) {
  TraceScope trace("Frm9260.Upd_Entry");
  if (hooks.progress) {
    hooks.progress->SetMsg("エントリー、記録データ更新中･･･");
    hooks.progress->Refresh();
  }
  Database& s = staging_->db();
  // One row of Q_記録 per line of the records.
  const int64_t total = s.QueryInt("SELECT COUNT(*) FROM [B_記録]").value_or(0);
  if (total == 0) return;
  // A field event has one set of trial orders for all its MARK5 rounds: only its last round is
  // taken, so that no trial order mixes a qualifier's row with a finalist's.
  std::map<std::pair<std::string, std::string>, int64_t> last_round;
  {
    Statement st = s.Prepare(
        "SELECT k.[クラス名], e.[種目名], MAX(r.[ラウンド番号]) FROM [B_記録] AS r"
        "  JOIN [B_クラス] AS k ON k.[クラスコード] = r.[クラスコード]"
        "  JOIN [B_種目] AS e ON e.[種目コード] = r.[種目コード]"
        " GROUP BY k.[クラス名], e.[種目名]");
    while (st.Step()) last_round[{st.Text(0), st.Text(1)}] = st.OptInt64(2).value_or(0);
  }
  const bool readings = SchemaAtLeast("2008/01/01");
  Statement rows = s.Prepare(kRecordQuery);
  const RecordColumns columns(rows);
  HeatPositions positions;
  AthleteRows athletes(db_, settle_.get());
  Statement official_query = s.Prepare(kOfficialMarkQuery);

  // Each write is one statement; a column the row leaves unchanged keeps its value through IIF.
  Statement update_entry = db_.Prepare(
      "UPDATE [マスタ_エントリー] SET [ナンバー] = ?, [競技者名] = ?, [競技者名カナ] = ?,"
      " [所属] = ?, [都道府県] = ?, [マスタ外] = 1, [学年] = IIF(?, ?, [学年]) WHERE [ID] = ?");
  Statement update_wind = db_.Prepare("UPDATE [マスタ_トラック風] SET [風] = ? WHERE [ID] = ?");
  // A team and its runners in one write: a runner the line leaves out (order 0 or 9) keeps its
  // columns through IIF.
  std::string team_sql =
      "UPDATE [マスタ_Rエントリー] SET [チーム名] = ?, [都道府県] = ?, [チーム名カナ] = ?";
  for (int n = 0; n < 4; ++n) {
    const std::string k = std::to_string(n + 1);
    int p = 6 + n * 6;
    auto set = [&](const std::string& column) {
      team_sql += ", [" + column + "] = IIF(?" + std::to_string(5 + n * 6) + ", ?" +
                  std::to_string(p++) + ", [" + column + "])";
    };
    set("走順" + k);
    set("ナンバー" + k);
    set("競技者名" + k);
    set("学年" + k);
    team_sql +=
        ", [マスタ外" + k + "] = IIF(?" + std::to_string(5 + n * 6) + ", 1, [マスタ外" + k + "])";
    if (readings) {
      set("競技者名カナ" + k);
    } else {
      ++p;
    }
  }
  team_sql += " WHERE [ID] = ?4";
  Statement update_team = db_.Prepare(team_sql);
  Statement update_field = db_.Prepare(
      "UPDATE [マスタ_フィールド] SET [ナンバー] = ?, [競技者名] = ?, [競技者名カナ] = ?,"
      " [所属] = ?, [都道府県] = ?, [マスタ外] = 1, [学年] = IIF(?, ?, [学年]) WHERE [ID] = ?");

  const Limit entry_name(kEntries, "競技者名"), entry_reading(kEntries, "競技者名カナ"),
      entry_grade(kEntries, "学年"), entry_affiliation(kEntries, "所属"),
      entry_prefecture(kEntries, "都道府県"), track_remark(kTrack, "備考"),
      team_name(kRelays, "チーム名"), team_reading(kRelays, "チーム名カナ"),
      team_prefecture(kRelays, "都道府県"), field_name(kField, "競技者名"),
      field_reading(kField, "競技者名カナ"), field_grade(kField, "学年"),
      field_affiliation(kField, "所属"), field_prefecture(kField, "都道府県"),
      field_remark(kField, "備考");
  std::vector<Limit> member_name, member_reading, member_grade;
  for (int n = 1; n <= 4; ++n) {
    member_name.emplace_back(kRelays, "競技者名" + std::to_string(n));
    member_reading.emplace_back(kRelays, "競技者名カナ" + std::to_string(n));
    member_grade.emplace_back(kRelays, "学年" + std::to_string(n));
  }

  RoundRows current;
  // The record line that took each heat and lane, or trial order, first: a second line for it
  // would write over that athlete's row. The later line of the file is named with the earlier.
  std::map<std::tuple<int64_t, int, int64_t, int64_t>, int64_t> taken_by;
  auto take_slot = [&](const RecordRow& r, int64_t heat, int64_t lane) {
    const auto [at, first] =
        taken_by.try_emplace({current.event, current.round, heat, lane}, r.line);
    if (first) return;
    Refuse(Mark5Where(kRecordFile, std::max(at->second, r.line)),
           (heat < 0 ? "試技順" + std::to_string(lane)
                     : "組" + std::to_string(heat) + "レーン" + std::to_string(lane)) +
               "が" + std::to_string(std::min(at->second, r.line)) + "行目と重複しています");
  };
  // The record line that named each athlete of a round, or of a field event, first: a second
  // line for him, in any heat, would enter him twice and write over another athlete's row.
  std::map<std::tuple<int64_t, int, int64_t, std::string>, int64_t> named_by;
  auto take_athlete = [&](const RecordRow& r, int64_t heat) {
    const std::optional<LineAthlete> who =
        NamedAthlete(r.bib ? std::to_string(*r.bib) : std::string(), r.name.value_or(""));
    if (!who) return;
    const auto [at, first] =
        named_by.try_emplace({current.event, current.round, heat, who->key}, r.line);
    if (first) return;
    Refuse(
        Mark5Where(kRecordFile, std::max(at->second, r.line)),
        who->shown + "が" + std::to_string(std::min(at->second, r.line)) + "行目と重複しています");
  };
  // The relay teams each round held before the import, by name in one width, and the record
  // lines that named each since: a name the round held in one slot is one team, named on one
  // line (TeamLines).
  std::map<std::pair<int64_t, int>, std::map<std::string, size_t>> held_teams;
  std::map<std::tuple<int64_t, int, std::string>, std::vector<int64_t>> team_lines;
  auto take_team = [&](const RecordRow& r) {
    const std::string key = TeamKey(r.name.value_or(""));
    if (key.empty()) return;
    auto [held, fresh] = held_teams.try_emplace({current.event, current.round});
    if (fresh) {
      Statement st = db_.Prepare(
          "SELECT [チーム名] FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ?"
          " AND [チーム名] IS NOT NULL AND [組] IS NOT NULL AND [レーン] IS NOT NULL");
      st.BindAll(current.event, current.round);
      while (st.Step()) ++held->second[TeamKey(st.Text(0))];
    }
    std::vector<int64_t>& lines = team_lines[{current.event, current.round, key}];
    lines.push_back(r.line);
    const auto slots = held->second.find(key);
    if (slots == held->second.end() || lines.size() <= slots->second) return;
    Refuse(Mark5Where(kRecordFile, std::max(lines.front(), r.line)),
           "「" + Mod0000::TrimSpaces(*r.name) + "」が" +
               std::to_string(std::min(lines.front(), r.line)) + "行目と重複しています");
  };
  auto find = [](const auto& map, const auto& key) -> OptInt {
    auto it = map.find(key);
    if (it == map.end()) return std::nullopt;
    return it->second;
  };

  // The result row of a track or relay row: its athlete's, at its position in the heat.
  auto write_result = [&](const std::string& where, const RecordRow& r) {
    take_slot(r, *r.heat, *r.lane);
    const int pos = positions.Next({current.event, current.round, *r.heat});
    if (pos == 1 && r.wind && current.kind == 0) {
      const OptInt wind_row = find(current.winds, *r.heat);
      if (!wind_row) Refuse(where, "組" + std::to_string(*r.heat) + "の風の欄がありません");
      if (OptInt w = WindTenths(where, *r.wind)) {
        update_wind.Reset();
        update_wind.BindAll(*w, *wind_row);
        update_wind.Run();
      }
    }
    const std::optional<TrackResult> row =
        athletes.FindTrack(current.event, current.round, *r.heat, r.lane, pos, Who(r));
    if (!row) {
      Refuse(where, "組" + std::to_string(*r.heat) + "に" + std::to_string(pos) +
                        "行目の記録の欄がありません");
    }
    const OptText remark = NullIfEmptyOpt(r.remark);
    track_remark.Check(remark, where);
    // The file's hundredths, in a round the meet times by hand, as tenths beside them.
    const std::pair<OptInt, OptInt> time = [&]() -> std::pair<OptInt, OptInt> {
      if (!r.record || !r.value || current.road) return {r.record ? r.value : std::nullopt, {}};
      const RoundTime t = TimeInRoundUnit(db_, current.event, current.round, *r.value, 2);
      return {t.time, t.finer};
    }();
    TrackResult written = *row;
    written.lane = r.lane;
    written.time = time.first;
    if (RecordStatesStatus(r)) {
      written.status = r.status ? NullIfEmptyOpt(Mod0000::ParseStatus(*r.status)) : std::nullopt;
    }
    // A status line gives no place: the athlete keeps the one his status hides.
    if (PlaceOf(r) || !written.status || !row->own) written.place = PlaceOf(r);
    written.remark = remark;
    athletes.WriteTrack(written,
                        {RecordStatesStatus(r), PlaceOf(r).has_value(), r.remark.has_value()},
                        time.second);
  };

  auto track = [&](const std::string& where, const RecordRow& r) {
    const OptInt slot = find(current.slots, std::make_pair(*r.heat, *r.lane));
    if (!slot) {
      Refuse(where, "組" + std::to_string(*r.heat) + "レーン" + std::to_string(*r.lane) +
                        "のエントリーの枠がありません");
    }
    take_athlete(r, 0);
    const OptText name = NullIfEmptyOpt(r.name);
    const OptText affiliation = NullIfEmptyOpt(r.affiliation);
    const OptText grade = r.grade ? OptText(Mod0000::TrimSpaces(*r.grade)) : std::nullopt;
    entry_name.Check(name, where);
    entry_reading.Check(r.reading, where);
    entry_grade.Check(grade, where);
    entry_affiliation.Check(affiliation, where);
    entry_prefecture.Check(r.prefecture, where);
    athletes.Enter(views::EntryRow::kIndividual, *slot,
                   r.bib ? "#" + std::to_string(*r.bib) : name.value_or(""));
    update_entry.Reset();
    update_entry.BindAll(r.bib, name, r.reading, affiliation, r.prefecture, grade.has_value(),
                         grade, *slot);
    update_entry.Run();
    write_result(where, r);
  };

  auto relay = [&](const std::string& where, const RecordRow& r) {
    const OptInt slot = find(current.slots, std::make_pair(*r.heat, *r.lane));
    if (!slot) {
      Refuse(where, "組" + std::to_string(*r.heat) + "レーン" + std::to_string(*r.lane) +
                        "のチームの枠がありません");
    }
    take_team(r);
    const OptText team = NullIfEmptyOpt(r.name);
    const OptText reading = NullIfEmptyOpt(r.reading);
    team_name.Check(team, where);
    team_reading.Check(reading, where);
    team_prefecture.Check(r.prefecture, where);
    write_result(where, r);
    athletes.Enter(views::EntryRow::kRelay, *slot, team.value_or(""));
    update_team.Reset();
    update_team.Bind(1, team).Bind(2, r.prefecture).Bind(3, reading).Bind(4, *slot);
    for (int n = 0; n < 4; ++n) {
      const Member& m = r.members[n];
      const int64_t order = m.order ? ValWhole(*m.order) : 0;
      const int base = 5 + n * 6;
      update_team.Bind(base, order != 0 && order != 9);
      if (order == 0 || order == 9) continue;
      if (m.code && !m.known_code) {
        Refuse(where, std::to_string(n + 1) + "走の選手コード" + Quoted(m.code) +
                          "が選手.txtにありません");
      }
      member_name[n].Check(m.name, where);
      member_reading[n].Check(m.reading, where);
      member_grade[n].Check(m.grade, where);
      update_team.Bind(base + 1, order).Bind(base + 2, m.bib).Bind(base + 3, m.name);
      update_team.Bind(base + 4, m.grade);
      if (readings) update_team.Bind(base + 5, m.reading);
    }
    update_team.Run();
  };

  auto field = [&](const std::string& where, const RecordRow& r) {
    // Rows without a trial order take their place in the event round, over all its heats.
    const int pos = positions.Next({current.event, current.round, -1});
    if (!r.lane) Refuse(where, "レーン（試技順）がありません");
    const int64_t order = *r.lane == 0 ? pos : *r.lane;
    auto trial = current.trials.find(order);
    if (trial == current.trials.end()) {
      Refuse(where, "試技順" + std::to_string(order) + "の欄がありません");
    }
    take_slot(r, -1, order);
    take_athlete(r, -1);
    const OptText name = NullIfEmptyOpt(r.name);
    const OptText affiliation = NullIfEmptyOpt(r.affiliation);
    const OptText grade = r.grade ? OptText(Mod0000::TrimSpaces(*r.grade)) : std::nullopt;
    const OptText status =
        r.status ? NullIfEmptyOpt(Mod0000::ParseStatus(*r.status)) : std::nullopt;
    const OptText remark = NullIfEmptyOpt(r.remark);
    field_name.Check(name, where);
    field_reading.Check(r.reading, where);
    field_grade.Check(grade, where);
    field_affiliation.Check(affiliation, where);
    field_prefecture.Check(r.prefecture, where);
    field_remark.Check(remark, where);
    bool has_wind = trial->second.wind.has_value();
    int64_t wind = trial->second.wind.value_or(0);
    bool official = false;
    OptInt official_mark, official_wind;
    if (r.record) {
      if (r.wind) {
        if (OptInt w = WindTenths(where, *r.wind)) {
          has_wind = true;
          wind = *w;
        }
      }
      if (has_wind && wind > 20) {
        official_query.Reset();
        official_query.BindAll(*r.division, *r.event, *r.round_no, r.heat, r.lane);
        if (official_query.Step()) {
          official = true;
          if (OptInt v = official_query.OptInt64(0)) {
            official_mark = *v / 1000000;
            official_wind = 1000 - *v % 10000;
          }
        }
        official_query.Reset();
      }
    } else {
      has_wind = false;
    }
    const OptInt stored_wind = has_wind ? OptInt(wind) : std::nullopt;
    athletes.Enter(views::EntryRow::kField, trial->second.id,
                   r.bib ? "#" + std::to_string(*r.bib) : name.value_or(""));
    update_field.Reset();
    update_field.BindAll(r.bib, name, r.reading, affiliation, r.prefecture, grade.has_value(),
                         grade, trial->second.id);
    update_field.Run();
    views::FieldLine line;
    line.mark = r.record ? r.value : std::nullopt;
    line.wind = stored_wind;
    line.place = PlaceOf(r);
    line.official = official;
    line.official_mark = official_mark;
    line.official_wind = official_wind;
    line.status = status;
    line.remark = remark;
    line.says = {RecordStatesStatus(r), PlaceOf(r).has_value(), r.remark.has_value()};
    athletes.WriteField(trial->second.id, line);
    // The row as it now stands decides the next lookup of the same trial order.
    trial->second.wind = stored_wind;
  };

  // One row's writes; an Error refuses the row.
  auto write_row = [&](const RecordRow& r) {
    const std::string where = Mark5Where(kRecordFile, r.line);
    if (!r.division) {
      Refuse(where, "クラスコード" + Quoted(r.class_code) + "のクラス名がクラス.txtにありません");
    }
    if (!r.event) {
      Refuse(where, "種目コード" + Quoted(r.event_code) + "の種目名が種目.txtにありません");
    }
    if (!r.round_no) Refuse(where, "ラウンド番号がありません");
    const FoundEvent& e = LookUpEvent(*r.division, *r.event);
    if (e.id == 0) {
      Refuse(where, "種目「" + *r.division + " " + *r.event +
                        "」がありません（スケジュール.txtにない種目です）");
    }
    if (e.kind == 2 && *r.round_no < last_round[{*r.division, *r.event}]) return;
    // An event of a kind without entry rows takes nothing.
    if (e.kind < 0 || e.kind > 2) return;
    const int round = RoundOf(*r.round_no);
    if (r.code && !r.known_code) {
      Refuse(where, "選手コード" + Quoted(r.code) + "が選手.txtにありません");
    }
    if (e.kind != 2 && round < 0) {
      Refuse(where, "ラウンド番号" + std::to_string(*r.round_no) +
                        "の記録は取り込めません（1, 3, 4のみ）");
    }
    // Who held the event's rows, before the first line writes them.
    athletes.Hold(e.id);
    if (current.event != e.id || current.round != round || current.kind != e.kind) {
      current.event = e.id;
      current.round = round;
      current.kind = e.kind;
      current.road = e.road;
      LoadRoundRows(db_, current);
    }
    if (e.kind == 2) {
      field(where, r);
      counters_.Round(e.id, 2);
      return;
    }
    if (!r.heat || !r.lane) Refuse(where, "組とレーンが必要です");
    if (e.kind == 0) {
      track(where, r);
    } else {
      relay(where, r);
    }
    counters_.Round(e.id, round);
  };

  // The lines of an event round follow one another: the athletes they name are told before any
  // of them is written, so that those of a heat they do not name keep their rows where they stand.
  std::vector<RecordRow> round_rows;
  const auto same_round = [](const RecordRow& a, const RecordRow& b) {
    return a.class_code == b.class_code && a.event_code == b.event_code && a.round_no == b.round_no;
  };
  int64_t done = 0;
  const auto write_round = [&] {
    std::optional<std::tuple<int64_t, int, int>> named;  // event, round, kind
    for (const RecordRow& r : round_rows) {
      if (!r.division || !r.event || !r.round_no || !r.heat || !r.lane) continue;
      const FoundEvent& e = LookUpEvent(*r.division, *r.event);
      const int round = RoundOf(*r.round_no);
      if (e.id == 0 || (e.kind != 0 && e.kind != 1) || round < 0) continue;
      athletes.Hold(e.id);
      athletes.Names(e.id, round, *r.heat, r.lane, Who(r));
      named = {e.id, round, e.kind};
    }
    if (named) {
      const auto& [event, round, kind] = *named;
      for (const auto& [heat, position] : athletes.KeepUnnamed(event, kind, round, false).positions)
        positions.Keep({event, round, heat}, position);
    }
    // A row that fails ends the run at its error box: retry runs the whole import again,
    // anything else keeps nothing of it, so no row needs a savepoint of its own.
    for (const RecordRow& r : round_rows) {
      positions.BeginRow();
      write_row(r);
      SetProgress(hooks, ProgressValue(++done, total, 50, 50));
    }
    round_rows.clear();
  };
  while (rows.Step()) {
    RecordRow r = columns.Read();
    if (!round_rows.empty() && !same_round(round_rows.front(), r)) write_round();
    round_rows.push_back(std::move(r));
  }
  write_round();
  athletes.Settle();
}

}  // namespace ryvale::exchange
