#include "exchange/import_rows.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/properties.h"
#include "core/result_values.h"
#include "core/round_counts.h"
#include "core/text_utils.h"
#include "core/width_kana.h"
#include "setup/time_form_change.h"

namespace ryvale::exchange {

std::string TeamKey(std::string_view team) {
  return widthkana::ToNarrow(Mod0000::TrimSpaces(team));
}

void CheckSlotService(bool ok) {
  if (!ok) throw LeaveProcedure{};
}

std::array<std::string, 3> RoundNames(Database& db) {
  return {Mod0140::Get_Property(db, "第1ラウンド呼称"),
          Mod0140::Get_Property(db, "第2ラウンド呼称"),
          Mod0140::Get_Property(db, "第3ラウンド呼称")};
}

std::optional<std::string> NullIfEmpty(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

int64_t RaiseCount(int64_t& stored, int64_t wanted, int64_t cap) {
  if (stored < wanted) {
    stored = std::min(wanted, cap);
    return stored;
  }
  return stored > wanted ? stored : wanted;
}

int64_t FieldOrdersHeld(Database& db, int64_t event_id) {
  return db
      .QueryInt("SELECT IFNULL(MAX([試技順]), 0) FROM [マスタ_フィールド] WHERE [種目ID] = ?",
                event_id)
      .value_or(0);
}

namespace {

// The kind, time display and timing of an event's round; nothing for a round the event lacks.
struct RoundTiming {
  int kind = 0, display = 0, unit = 0;
};
std::optional<RoundTiming> ReadRoundTiming(Database& db, int64_t event_id, int round) {
  if (round < 0 || round > 2) return std::nullopt;
  const std::string r = std::to_string(round);
  Statement st =
      db.Prepare("SELECT IFNULL([種目種類], 0), IFNULL([タイム表示], 0), IFNULL([計測単位" + r +
                 "], 0) FROM [マスタ_実施競技] WHERE [ID] = ?");
  st.BindAll(event_id);
  if (!st.Step()) return std::nullopt;
  return RoundTiming{static_cast<int>(st.Int64(0)), static_cast<int>(st.Int64(1)),
                     static_cast<int>(st.Int64(2))};
}

}  // namespace

RoundTime TimeInRoundUnit(Database& db, int64_t event_id, int round, int64_t time, int written) {
  const std::optional<RoundTiming> timing = ReadRoundTiming(db, event_id, round);
  if (!timing) return {time, std::nullopt};
  const std::optional<setup::TimeForm> form =
      setup::RoundTimeForm(timing->kind, timing->display, timing->unit);
  if (!form) return {time, std::nullopt};
  // A shorter fraction means the zeros after it: 10.9 into an electronic round is 10.90. The
  // same digits are still written in the round's form: 61.20 into a minutes round is 1:01.20,
  // 1:01.20 into a seconds round 61.20.
  if (written <= form->fraction) {
    return {setup::ConvertTime(time, written, form->fraction, form->seconds), std::nullopt};
  }
  return {setup::ConvertTime(time, written, form->fraction, form->seconds),
          setup::ConvertTime(time, written, form->fraction + 1, form->seconds)};
}

std::optional<Mod0000::TimeColumn> RoundTimeColumn(Database& db, int64_t event_id, int round) {
  const std::optional<RoundTiming> t = ReadRoundTiming(db, event_id, round);
  if (!t || !setup::RoundTimeForm(t->kind, t->display, t->unit)) return std::nullopt;
  return Mod0000::TimeColumn{t->display, t->unit, false, t->kind == 1};
}

const char* FileTimeRefusal(std::string_view text, int display, bool relay) {
  if (Mod0000::UnreadableTime(text)) return kRecordError;
  // Digits alone are a stored time's, no written form.
  if (!Mod0000::TimeWritten(text)) return nullptr;
  const Mod0000::TimeReading r = Mod0000::ReadTime(text, {display, 0, false, relay});
  if (!r.refused) return nullptr;
  return r.why == Mod0000::kPairsOver59 ? kRecordPairsError : kRecordError;
}

FileTime TimeOfRound(Database& db, int64_t event_id, int round, std::string_view text) {
  FileTime t;
  if (Mod0000::UnreadableTime(text)) {
    t.refused = true;
    return t;
  }
  if (const std::optional<Mod0000::WrittenTime> w = Mod0000::TimeWritten(text)) {
    const std::optional<Mod0000::TimeColumn> column = RoundTimeColumn(db, event_id, round);
    if (!column) {
      t.time = RoundTime{w->time, std::nullopt};
      return t;
    }
    const Mod0000::TimeReading r = Mod0000::ReadTime(text, *column);
    if (r.refused || !r.time) {
      t.refused = true;
      return t;
    }
    t.time = RoundTime{*r.time, r.finer};
  } else if (Mod0000::ParseStatus(Mod0000::TrimSpaces(text)).empty()) {
    if (const std::optional<int64_t> digits = DigitsNumber(text, 18))
      t.time = RoundTime{*digits, std::nullopt};
  }
  return t;
}

void AddRoundSlots(Database& db, int64_t event_id, int round, int kind, int16_t heats,
                   int16_t lanes) {
  const int32_t id = static_cast<int32_t>(event_id);
  const int16_t k = static_cast<int16_t>(kind);
  CheckSlotService(Mod0120::Entry_Add0(db, id, static_cast<int16_t>(round), k, heats, lanes));
  if (kind >= 0 && kind <= 2) CheckSlotService(Mod0120::Entry_Clear0(db, id, round, k));
}

EventReader::EventReader(Database& db)
    : st_(db.Prepare(
          "SELECT [組数0], [組数1], [組数2], [レーン数0], [レーン数1], [レーン数2], [種目種類],"
          " [使用マスタID] FROM [マスタ_実施競技] WHERE [ID] = ?")) {}

ImportEvent EventReader::Read(int64_t id) {
  st_.Reset();
  st_.BindAll(id);
  ImportEvent e;
  e.id = id;
  if (st_.Step()) {
    for (int r = 0; r < 3; ++r) {
      e.heats[r] = ryvale::rounds::HeatCount(st_.OptInt64(r));
      e.lanes[r] = ryvale::rounds::LaneCount(st_.OptInt64(3 + r), r);
    }
    e.kind = static_cast<int>(st_.OptInt64(6).value_or(-1));
    e.master = st_.OptInt64(7).value_or(0);
  }
  st_.Reset();
  return e;
}

ImportEvent EventReader::Find(const EventIndex& events, std::string_view division,
                              std::string_view event) {
  if (std::optional<int64_t> id = events.Find(division, event)) return Read(*id);
  return ImportEvent();
}

bool RowBib(RowContext& c, int64_t id, const std::optional<std::string>& text,
            std::optional<int64_t>& bib) {
  bool ok = true;
  bib = ParseBib(text.value_or(""), ok);
  if (!ok) AppendRowError(c.errors, id, kBibError);
  return ok;
}

LineSays ApplyPlace(const std::optional<std::string>& place, std::optional<std::string>& status,
                    std::optional<int64_t>& number) {
  LineSays says;
  if (!place) return says;
  std::string s = Mod0000::ParseStatus(*place);
  if (!s.empty()) {
    status = s;
    says.status = true;
  } else if (std::optional<int64_t> d = DigitsNumber(*place)) {
    number = d;
    says.place = true;
  }
  return says;
}

void StatesStatus(LineSays& says, std::optional<std::string>& status, bool marked) {
  if (says.status || (!says.place && !marked)) return;
  status.reset();
  says.status = true;
}

void WriteHeatWind(RowContext& c, int64_t heat, const std::optional<std::string>& wind) {
  if (!wind) return;
  const std::optional<int64_t> w = Mod0000::DecimalWritten(*wind, 1);
  // The first line of the heat that gives a wind gives the heat's: a status line before it
  // (DNS, no time and so no wind) leaves it to the next.
  if (w && c.positions.FirstWritten({c.event_id, c.round, heat})) {
    Statement& st = c.sql.Get(
        "UPDATE [マスタ_トラック風] SET [風] = ? WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = "
        "?");
    st.BindAll(*w, c.event_id, c.round, heat);
    st.Run();
  }
}

std::optional<TrackResult> FindTrackResult(RowContext& c, int64_t heat, std::optional<int64_t> lane,
                                           int position, std::optional<std::string_view> who) {
  return c.athletes->FindTrack(c.event_id, c.round, heat, lane, position, who);
}

void SaveTrackResult(RowContext& c, const TrackResult& r, LineSays says,
                     std::optional<int64_t> finer_time) {
  c.athletes->WriteTrack(r, says, finer_time);
}

void ReadEntrySlots(Statement& query, int64_t event_id, int round,
                    std::map<std::pair<int64_t, int64_t>, int64_t>& slots) {
  slots.clear();
  query.Reset();
  query.BindAll(event_id, round);
  while (query.Step()) slots[{query.Int64(0), query.Int64(1)}] = query.Int64(2);
  query.Reset();
}

std::optional<int64_t> FindEntrySlot(RowContext& c, int64_t heat, int64_t lane) {
  if (c.entry_slots) {
    auto it = c.entry_slots->find({heat, lane});
    if (it == c.entry_slots->end()) return std::nullopt;
    return it->second;
  }
  Statement& find = c.sql.Get(
      "SELECT [ID] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?"
      " AND [レーン] = ? ORDER BY [ID] LIMIT 1");
  find.BindAll(c.event_id, c.round, heat, lane);
  std::optional<int64_t> slot;
  if (find.Step()) slot = find.Int64(0);
  find.Reset();
  return slot;
}

int RelaySlot::FirstFree() const {
  for (int n = 0; n < 8; ++n) {
    if (free[n]) return n + 1;
  }
  return 0;
}

std::optional<RelaySlot> FindRelaySlot(RowContext& c, int64_t heat, int64_t lane) {
  Statement& st = c.sql.Get(
      "SELECT [ID], [チーム名], [競技者名1], [競技者名2], [競技者名3], [競技者名4], [競技者名5],"
      " [競技者名6], [競技者名7], [競技者名8] FROM [マスタ_Rエントリー]"
      " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [レーン] = ? ORDER BY [ID] LIMIT 1");
  st.BindAll(c.event_id, c.round, heat, lane);
  std::optional<RelaySlot> slot;
  if (st.Step()) {
    slot.emplace();
    slot->id = st.Int64(0);
    slot->has_team = !st.IsNull(1);
    for (int n = 0; n < 8; ++n) slot->free[n] = st.IsNull(2 + n);
  }
  st.Reset();
  return slot;
}

void TeamFirstRow(RowContext& c, int64_t id, int64_t slot, int64_t heat, int64_t lane,
                  const std::string& team, const std::string& prefecture,
                  const std::optional<std::string>& place, const std::optional<std::string>& record,
                  bool files_status, const std::function<void(TrackResult&, LineSays&)>& remark) {
  const char* t = "マスタ_Rエントリー";
  if (c.athletes) c.athletes->Enter(views::EntryRow::kRelay, slot, team);
  c.db.Execute("UPDATE [マスタ_Rエントリー] SET [チーム名] = ?, [都道府県] = ? WHERE [ID] = ?",
               FitToColumn(t, "チーム名", Mod0000::WidenShortText(team)),
               FitToColumn(t, "都道府県", prefecture), slot);
  if (!c.positions.FirstForSlot({c.event_id, c.round, heat, lane})) return;
  const int pos = c.positions.Next({c.event_id, c.round, heat});
  // The team the line names: a team new to the lane takes nothing of its row.
  std::optional<TrackResult> res = FindTrackResult(
      c, heat, lane, pos, team.empty() ? std::nullopt : std::optional<std::string_view>(team));
  if (!res) {
    AppendRowError(c.errors, id, kHeatLaneError);
    return;
  }
  if (files_status) res->status.reset();
  LineSays says = ApplyPlace(place, res->status, res->place);
  if (remark) remark(*res, says);
  if (files_status) says.status = true;
  const FileTime time = record ? TimeOfRound(c.db, c.event_id, c.round, *record) : FileTime();
  StatesStatus(says, res->status, time.time.has_value());
  res->lane = lane;
  if (time.time) res->time = time.time->time;
  SaveTrackResult(c, *res, says, time.time ? time.time->finer : std::nullopt);
}

void RelayMembers::Hold(int64_t event_id) {
  if (!held_events_.insert(event_id).second) return;
  if (columns_.empty()) {
    const bool readings = db_.ColumnExists("マスタ_Rエントリー", "競技者名カナ1");
    for (int n = 1; n <= 8; ++n) {
      const std::string k = std::to_string(n);
      for (const char* stem :
           {"ナンバー", "競技者名", "競技者名カナ", "学年", "マスタ外", "走順"}) {
        if (!readings && std::string_view(stem) == "競技者名カナ") continue;
        columns_.push_back(std::string("[") + stem + k + "]");
      }
    }
  }
  std::string list;
  for (const std::string& col : columns_) list += ", " + col;
  Statement st =
      db_.Prepare("SELECT [ラウンド], [チーム名], IFNULL([組], 0), IFNULL([レーン], 0)" + list +
                  " FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [チーム名] IS NOT "
                  "NULL ORDER BY [ID]");
  st.BindAll(event_id);
  while (st.Step()) {
    Team t{st.Int64(2), st.Int64(3), {}};
    for (size_t i = 0; i < columns_.size(); ++i)
      t.values.push_back(st.Value(static_cast<int>(i) + 4));
    teams_[{event_id, static_cast<int>(st.Int64(0)), TeamKey(st.Text(1))}].push_back(std::move(t));
  }
}

void RelayMembers::Restore(int64_t event_id, int round, int64_t slot, const std::string& team) {
  const auto held = teams_.find({event_id, round, TeamKey(team)});
  if (held == teams_.end()) return;
  // The team of that name that held this slot; else the one team of that name.
  const Team* found = held->second.size() == 1 ? &held->second.front() : nullptr;
  Statement at = db_.Prepare(
      "SELECT IFNULL([組], 0), IFNULL([レーン], 0) FROM [マスタ_Rエントリー] WHERE [ID] = ?");
  at.BindAll(slot);
  if (at.Step()) {
    for (const Team& t : held->second) {
      if (t.heat == at.Int64(0) && t.lane == at.Int64(1)) found = &t;
    }
  }
  at = Statement();
  if (!found) return;
  std::string sets;
  for (const std::string& col : columns_) sets += (sets.empty() ? "" : ", ") + col + " = ?";
  Statement st = db_.Prepare("UPDATE [マスタ_Rエントリー] SET " + sets + " WHERE [ID] = ?");
  int i = 0;
  for (const DbValue& v : found->values) st.Bind(++i, v);
  st.Bind(++i, slot);
  st.Run();
}

void TeamLines::Line(int64_t line, std::optional<int64_t> event_id, std::optional<int> round,
                     int64_t heat, int64_t lane, std::string_view team) {
  const std::string key = TeamKey(team);
  if (!event_id || !round || key.empty()) return;
  const Round at{*event_id, *round};
  auto [teams, fresh] = held_.try_emplace(at);
  if (fresh) {
    Statement st = db_.Prepare(
        "SELECT [組], [レーン], [チーム名] FROM [マスタ_Rエントリー] WHERE [種目ID] = ?"
        " AND [ラウンド] = ? AND [チーム名] IS NOT NULL AND [組] IS NOT NULL"
        " AND [レーン] IS NOT NULL");
    st.BindAll(*event_id, *round);
    while (st.Step()) teams->second[TeamKey(st.Text(2))].insert({st.Int64(0), st.Int64(1)});
  }
  Named& n = named_[{*event_id, *round, key}];
  n.shown = "「" + Mod0000::TrimSpaces(team) + "」";
  n.lines.emplace_back(line, heat, lane);
}

std::map<int64_t, std::string> TeamLines::Refused() const {
  std::map<int64_t, std::string> out;
  for (const auto& [key, n] : named_) {
    const auto& [event_id, round, team] = key;
    const auto& teams = held_.at({event_id, round});
    const auto slots = teams.find(team);
    if (slots == teams.end() || n.lines.size() <= slots->second.size()) continue;
    // The lines naming a slot the team held first, then the others in the file's order.
    std::vector<std::tuple<int64_t, int64_t, int64_t>> lines = n.lines;
    std::stable_sort(lines.begin(), lines.end(), [&](const auto& a, const auto& b) {
      const bool a_held = slots->second.count({std::get<1>(a), std::get<2>(a)}) > 0;
      const bool b_held = slots->second.count({std::get<1>(b), std::get<2>(b)}) > 0;
      return a_held && !b_held;
    });
    const int64_t kept = std::get<0>(lines.front());
    for (size_t i = slots->second.size(); i < lines.size(); ++i) {
      out[std::get<0>(lines[i])] =
          " " + n.shown + "が行" + std::to_string(kept) + "と重複しています";
    }
  }
  return out;
}

std::optional<int> RoundNamed(Database& db, int64_t event_id, std::string_view name) {
  Statement st = db.Prepare(
      "SELECT [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2] FROM [マスタ_実施競技] WHERE [ID] "
      "= ?");
  st.BindAll(event_id);
  if (!st.Step()) return std::nullopt;
  for (int r = 0; r < 3; ++r) {
    if (!st.IsNull(r) && st.Text(r) == name) return r;
  }
  return std::nullopt;
}

int RunnerPlace(RowContext& c, int64_t slot, const std::optional<int64_t>& bib,
                const std::string& name, int leg) {
  if (leg < 1 || leg > 8) return 0;
  Statement& st = c.sql.Get(
      "SELECT [ナンバー1], [ナンバー2], [ナンバー3], [ナンバー4], [ナンバー5], [ナンバー6],"
      " [ナンバー7], [ナンバー8], [競技者名1], [競技者名2], [競技者名3], [競技者名4],"
      " [競技者名5], [競技者名6], [競技者名7], [競技者名8], [走順1], [走順2], [走順3], [走順4],"
      " [走順5], [走順6], [走順7], [走順8] FROM [マスタ_Rエントリー] WHERE [ID] = ?");
  st.BindAll(slot);
  struct Member {
    std::optional<int64_t> bib;
    std::optional<std::string> name;
    std::optional<int64_t> leg;
  } m[9];
  if (st.Step()) {
    for (int n = 1; n <= 8; ++n) {
      m[n] = {st.OptInt64(n - 1), st.OptText(7 + n), st.OptInt64(15 + n)};
    }
  }
  st.Reset();
  auto free = [&](int n) { return !m[n].bib && !m[n].name; };
  auto runs = [&](int n) { return m[n].leg.value_or(0) > 0; };
  int place = 0;
  const std::string key = CompetitorNameKey(name);
  for (int n = 1; n <= 8 && place == 0; ++n) {
    if (free(n)) continue;
    if (bib ? m[n].bib == bib : !m[n].bib && CompetitorNameKey(m[n].name.value_or("")) == key) {
      place = n;
    }
  }
  if (place == 0 && free(leg)) place = leg;
  for (int n = 1; n <= 8 && place == 0; ++n) {
    if (free(n)) place = n;
  }
  for (int n = 8; n >= 1 && place == 0; --n) {
    if (!runs(n)) place = n;
  }
  if (place == 0) return 0;
  for (int n = 1; n <= 8; ++n) {
    if (n == place || m[n].leg != leg) continue;
    const std::string k = std::to_string(n);
    c.db.Execute("UPDATE [マスタ_Rエントリー] SET [走順" + k + "] = NULL WHERE [ID] = ?", slot);
  }
  return place;
}

std::string CompetitorUpdateSql(std::string_view table, std::string_view more) {
  std::string sql = "UPDATE [";
  sql += table;
  sql +=
      "] SET [ナンバー] = ?, [競技者名] = ?, [競技者名カナ] = ?, [学年] = ?, [所属] = ?,"
      " [所属カナ] = ?, [都道府県] = ?, [マスタ外] = ?";
  sql += more;
  sql += " WHERE [ID] = ?";
  return sql;
}

CompetitorData WidenedAffiliation(const CompetitorData& d) {
  CompetitorData w = d;
  w.affiliation = Mod0000::WidenShortText(d.affiliation);
  w.affiliation_reading = Mod0000::WidenShortText(d.affiliation_reading);
  return w;
}

std::optional<FieldResult> FindFieldResult(RowContext& c, int64_t order) {
  Statement& st = c.sql.Get(
      "SELECT [ID], [記録], [備考], [風], [順位], [失格棄権] FROM [マスタ_フィールド]"
      " WHERE [種目ID] = ? AND [試技順] = ? ORDER BY [ID] LIMIT 1");
  st.BindAll(c.event_id, order);
  std::optional<FieldResult> f;
  if (st.Step()) {
    f = FieldResult{st.Int64(0), {}};
    views::FieldLine& l = f->line;
    l.mark = st.OptInt64(1);
    l.remark = st.OptText(2);
    l.wind = st.OptInt64(3);
    l.place = st.OptInt64(4);
    l.status = st.OptText(5);
  }
  st.Reset();
  return f;
}

void WriteFieldResult(RowContext& c, const FieldResult& f, const CompetitorData& d) {
  WriteResultCompetitor(c, "マスタ_フィールド", f.id, d, "");
  views::FieldLine line = f.line;
  line.remark = FitToColumn("マスタ_フィールド", "備考", line.remark.value_or(""));
  c.athletes->WriteField(f.id, line);
}

}  // namespace ryvale::exchange
