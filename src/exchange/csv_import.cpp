#include "exchange/csv_import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "core/cp932.h"
#include "core/entry_slots.h"
#include "core/error.h"
#include "core/error_handling.h"
#include "core/properties.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "core/width_kana.h"
#include "exchange/competitor_matching.h"
#include "exchange/import_rows.h"

namespace ryvale::exchange {
namespace {

using OptText = std::optional<std::string>;
using OptInt = std::optional<int64_t>;

std::string Str(const OptText& v) { return v.value_or(""); }

int16_t Count16(int64_t n) { return static_cast<int16_t>(std::clamp<int64_t>(n, 0, 899)); }

void MakeSlots(Database& db, const ImportEvent& e, int round, int64_t heats, int64_t lanes) {
  const int16_t k = static_cast<int16_t>(e.kind);
  AddRoundSlots(db, e.id, round, k, Count16(heats), Count16(lanes));
  Mod0120::Entry_Add1(db, static_cast<int32_t>(e.id), k, Count16(lanes));
}

// The competitor a line names (entry and result lines alike).
template <class Line>
CompetitorData LineCompetitor(const Line& l, const OptInt& bib) {
  return {bib,
          Str(l.name),
          Str(l.reading),
          Str(l.grade),
          Str(l.affiliation),
          Str(l.affiliation_reading),
          Str(l.prefecture)};
}

// ---- entry rows -------------------------------------------------------------------------------

struct EntryLine {
  int64_t id;
  OptInt heat, lane;
  OptText bib, name, reading, grade, affiliation, affiliation_reading, prefecture, group;
};

MatchOptions EntryMatch() {
  MatchOptions o;
  o.disabled_alone_is_missing = true;
  return o;
}

// An entry line's competitor into an individual or field slot, with the line's 集計部門.
void WriteEntryCompetitor(RowContext& c, const std::string& table, int64_t slot, const EntryLine& l,
                          const OptInt& bib, bool widen_affiliation) {
  const CompetitorData d = LineCompetitor(l, bib);
  const bool outside = c.matcher.Match(c.master, d, EntryMatch());
  CompetitorData columns = d;
  columns.grade = Mod0000::TrimSpaces(d.grade);
  if (widen_affiliation) columns.affiliation = Mod0000::WidenShortText(d.affiliation);
  WriteCompetitor(c, table, slot, columns, outside, ", [集計部門] = ?",
                  FitToColumn(table, "集計部門", Str(l.group)));
}

void EntryIndividual(RowContext& c, const EntryLine& l) {
  if (!l.heat || !l.lane) {
    AppendRowError(c.errors, l.id, kHeatLaneError);
    return;
  }
  OptInt bib;
  if (!RowBib(c, l.id, l.bib, bib)) return;
  const OptInt slot = FindEntrySlot(c, *l.heat, *l.lane);
  if (!slot) {
    AppendRowError(c.errors, l.id, kHeatLaneError);
    return;
  }
  WriteEntryCompetitor(c, "マスタ_エントリー", *slot, l, bib, true);
}

void EntryRelay(RowContext& c, const EntryLine& l) {
  if (!l.heat || !l.lane) {
    AppendRowError(c.errors, l.id, kHeatLaneError);
    return;
  }
  OptInt bib;
  if (!RowBib(c, l.id, l.bib, bib)) return;
  const std::optional<RelaySlot> found = FindRelaySlot(c, *l.heat, *l.lane);
  if (!found) {
    AppendRowError(c.errors, l.id, kHeatLaneError);
    return;
  }
  const int64_t slot = found->id;
  const bool has_team = found->has_team;
  const int free_position = found->FirstFree();
  const char* t = "マスタ_Rエントリー";
  const bool readings = SchemaAtLeast("2008/01/01");
  if (!has_team) {
    c.db.Execute(
        "UPDATE [マスタ_Rエントリー] SET [チーム名] = ?, [都道府県] = ?, [集計部門] = ? WHERE [ID] "
        "= ?",
        FitToColumn(t, "チーム名", Mod0000::WidenShortText(Str(l.affiliation))),
        FitToColumn(t, "都道府県", Str(l.prefecture)), FitToColumn(t, "集計部門", Str(l.group)),
        slot);
    if (readings) {
      c.db.Execute("UPDATE [マスタ_Rエントリー] SET [チーム名カナ] = ? WHERE [ID] = ?",
                   FitToColumn(t, "チーム名カナ", Str(l.affiliation_reading)), slot);
    }
  }
  if (!l.name || free_position == 0) return;
  const std::string k = std::to_string(free_position);
  c.db.Execute("UPDATE [マスタ_Rエントリー] SET [ナンバー" + k + "] = ?, [競技者名" + k +
                   "] = ?, [学年" + k + "] = ? WHERE [ID] = ?",
               bib, FitToColumn(t, "競技者名" + k, Str(l.name)),
               FitToColumn(t, "学年" + k, Mod0000::TrimSpaces(Str(l.grade))), slot);
  if (readings) {
    c.db.Execute("UPDATE [マスタ_Rエントリー] SET [競技者名カナ" + k + "] = ? WHERE [ID] = ?",
                 FitToColumn(t, "競技者名カナ" + k, Str(l.reading)), slot);
  }
  MatchOptions o = EntryMatch();
  o.write_affiliation = false;
  o.write_prefecture = false;
  const bool outside = c.matcher.Match(c.master, LineCompetitor(l, bib), o);
  c.db.Execute("UPDATE [マスタ_Rエントリー] SET [マスタ外" + k + "] = ? WHERE [ID] = ?", outside,
               slot);
  if (bib && c.master != 0) {
    c.matcher.EnsureTeamRow(c.master, Mod0000::WidenShortText(Str(l.affiliation)),
                            Str(l.affiliation_reading));
  }
}

void EntryField(RowContext& c, const EntryLine& l) {
  if (!l.lane) {
    AppendRowError(c.errors, l.id, kTrialOrderError);
    return;
  }
  OptInt bib;
  if (!RowBib(c, l.id, l.bib, bib)) return;
  const std::optional<FieldResult> slot = FindFieldResult(c, *l.lane);
  if (!slot) {
    AppendRowError(c.errors, l.id, kTrialOrderError);
    return;
  }
  WriteEntryCompetitor(c, "マスタ_フィールド", slot->id, l, bib, false);
}

constexpr KindRows<RowContext, EntryLine> kEntryRows = {EntryIndividual, EntryRelay, EntryField};

// ---- result rows ------------------------------------------------------------------------------

struct ResultLine {
  int64_t id;
  std::string division, event, round_name;
  int64_t heat = 0, lane = 0;
  OptText place, bib, name, reading, grade, affiliation, affiliation_reading, prefecture, record,
      wind;
};

void ResultTrack(RowContext& c, const ResultLine& l) {
  const int pos = c.positions.Next({c.event_id, c.round, l.heat});
  if (pos == 1) WriteHeatWind(c, l.heat, l.wind);
  std::optional<TrackResult> res = FindTrackResult(c, l.heat, pos);
  if (!res) {
    AppendRowError(c.errors, l.id, kHeatLaneError);
    return;
  }
  ApplyPlace(l.place, res->status, res->place);
  res->lane = l.lane;
  if (!l.record) {
    res->time = std::nullopt;
  } else if (OptInt t = DigitsNumber(*l.record, 6)) {
    res->time = t;
  }
  SaveTrackResult(c, *res, false);
  if (Str(l.name).empty()) return;
  OptInt bib;
  if (!RowBib(c, l.id, l.bib, bib)) return;
  const OptInt slot = FindEntrySlot(c, l.heat, l.lane);
  if (!slot) {
    AppendRowError(c.errors, l.id, kHeatLaneError);
    return;
  }
  WriteResultCompetitor(c, "マスタ_エントリー", *slot, LineCompetitor(l, bib), "");
}

void ResultRelay(RowContext& c, const ResultLine& l) {
  const std::optional<RelaySlot> found = FindRelaySlot(c, l.heat, l.lane);
  if (!found) {
    AppendRowError(c.errors, l.id, kHeatLaneError);
    return;
  }
  const int64_t slot = found->id;
  const int free_position = found->FirstFree();
  OptInt bib;
  if (!RowBib(c, l.id, l.bib, bib)) return;
  if (!found->has_team) {
    TeamFirstRow(c, l.id, slot, l.heat, l.lane, Str(l.affiliation), Str(l.prefecture), l.place,
                 l.record);
  }
  if (!l.name || free_position == 0) return;
  const char* t = "マスタ_Rエントリー";
  const std::string k = std::to_string(free_position);
  c.db.Execute("UPDATE [マスタ_Rエントリー] SET [走順" + k + "] = ?, [ナンバー" + k +
                   "] = ?, [競技者名" + k + "] = ?, [学年" + k + "] = ? WHERE [ID] = ?",
               free_position, bib, FitToColumn(t, "競技者名" + k, Str(l.name)),
               FitToColumn(t, "学年" + k, Str(l.grade)), slot);
  if (SchemaAtLeast("2008/01/01")) {
    c.db.Execute("UPDATE [マスタ_Rエントリー] SET [競技者名カナ" + k + "] = ? WHERE [ID] = ?",
                 FitToColumn(t, "競技者名カナ" + k, Str(l.reading)), slot);
  }
  CompetitorData d{bib, Str(l.name), Str(l.reading), Str(l.grade), "", "", Str(l.prefecture)};
  MatchOptions o;
  o.write_affiliation = false;
  const bool outside = c.matcher.Match(c.master, d, o);
  c.db.Execute("UPDATE [マスタ_Rエントリー] SET [マスタ外" + k + "] = ? WHERE [ID] = ?", outside,
               slot);
}

void ResultField(RowContext& c, const ResultLine& l) {
  const int pos = c.positions.Next({c.event_id, c.round, l.heat});
  const int64_t order = l.lane == 0 ? pos : l.lane;
  std::optional<FieldResult> f = FindFieldResult(c, order);
  if (!f) {
    AppendRowError(c.errors, l.id, kTrialOrderError);
    return;
  }
  OptInt bib;
  if (!RowBib(c, l.id, l.bib, bib)) return;
  if (l.record) {
    // A status word stays as the remark's text.
    const std::string& m = *l.record;
    if (m.find("棄権") != std::string::npos || m.find("失格") != std::string::npos ||
        m.find("記録") != std::string::npos) {
      f->remark = m;
    } else if (OptInt v = DigitsNumber(m, 6)) {
      f->mark = v;
    }
  }
  if (l.wind) {
    if (OptInt w = DigitsNumber(*l.wind, 6)) f->wind = w;
  }
  ApplyPlace(l.place, f->status, f->place);
  WriteFieldResult(c, *f, LineCompetitor(l, bib));
}

constexpr KindRows<RowContext, ResultLine> kResultRows = {ResultTrack, ResultRelay, ResultField};

// The sort key of a place: numbers as numbers, a status word or a text without digits after
// them.
int64_t PlaceKey(const OptText& place) {
  if (!place || !Mod0000::ParseStatus(*place).empty()) return std::numeric_limits<int64_t>::max();
  return DigitsNumber(*place).value_or(std::numeric_limits<int64_t>::max());
}

bool ContainsLowerK(std::string_view name) {
  std::string n = widthkana::ToNarrow(name);
  return n.find('k') != std::string::npos || n.find('K') != std::string::npos;
}

}  // namespace

EventClass ClassifyEventName(std::string_view name) {
  const std::string n = widthkana::ToNarrow(name);
  const int64_t distance = DigitsNumber(n).value_or(0);
  auto has = [&](std::string_view s) { return n.find(s) != std::string::npos; };
  EventClass c;
  if (has("R") || has("ﾘﾚｰ")) {
    c = {EventClass::kRelay, 1, false, distance <= 450 ? 0 : 1};
  } else if (has("k") || has("K")) {
    c = {EventClass::kRoad, 0, false, 3};
  } else if (has("m")) {
    c = {EventClass::kTrack, 0, distance <= 200, distance <= 200 ? 0 : 1};
  } else if (has("種")) {
    c = {EventClass::kCombined, 2, false, 2};
  } else {
    c = {EventClass::kField, 2, has("幅") || has("段"), 0};
  }
  return c;
}

int Get_Rayout(std::string_view first_line) {
  int fields = 1;
  for (char ch : first_line) {
    if (ch == ',' && fields <= 20) ++fields;
  }
  return fields < 15 ? 1 : 2;
}

int TimingUnitOf(const std::optional<std::string>& record) {
  if (!record) return 0;
  std::u32string t = cp932::ToU32(*record);
  std::string last = cp932::ToUtf8(t.size() > 2 ? t.substr(t.size() - 2) : t);
  // A number: digits with at most one point (" 3", "34", ".3").
  std::string s = Mod0000::TrimSpaces(widthkana::ToNarrow(last));
  int digits = 0, points = 0;
  for (char ch : s) {
    if (ch >= '0' && ch <= '9') {
      ++digits;
    } else if (ch == '.') {
      ++points;
    } else {
      return 1;
    }
  }
  return digits > 0 && points <= 1 ? 0 : 1;
}

CsvImport::CsvImport(Database& competition) : db_(competition) {}
CsvImport::~CsvImport() = default;

bool CsvImport::Data_Import(std::string_view bytes, const ImportHooks& hooks) {
  error_text_.clear();
  layout_ = 0;
  const bool committed = Traced("Frm9010.Data_Import", false, [&] {
    error_text_.clear();
    counters_ = RunCounters();
    extra_rounds_.clear();
    SetProgress(hooks, 0);
    staging_ = std::make_unique<StagingDb>();
    std::vector<std::string> lines = ReadCp932Lines(bytes);
    layout_ = Get_Rayout(lines.empty() ? std::string_view() : std::string_view(lines[0]));
    Transaction tx(db_);
    matcher_ = std::make_unique<CompetitorMatcher>(db_);
    if (layout_ == 1) {
      staging_->StageLines(kCsvEntryTable, lines);
      SetProgress(hooks, 20);
      SetProgress(hooks, 40);
      Add_Shumoku0();
      SetProgress(hooks, 60);
      UpdateEntry0(hooks);
    } else {
      staging_->StageLines(kCsvResultTable, lines);
      SetProgress(hooks, 15);
      DataHosei();
      SetProgress(hooks, 30);
      Add_Shumoku1();
      SetProgress(hooks, 60);
      UpdateEntry1(hooks);
    }
    counters_.Raise(db_, matcher_->ChangedMasters());
    if (hooks.before_commit) hooks.before_commit();
    tx.Commit();
    SetProgress(hooks, 100);
    return true;
  });
  matcher_.reset();
  return committed;
}

void CsvImport::Add_Shumoku0() {
  TraceScope trace("Frm9010.Add_Shumoku0");
  const std::array<std::string, 3> names = RoundNames(db_);
  Statement q = staging_->db().Prepare(kEventSettingsQuery);
  while (q.Step()) {
    const std::string division = q.Text(0);
    const std::string event = q.Text(1);
    const int64_t wanted_heats = q.OptInt64(2).value_or(0);
    const int64_t wanted_lanes = q.OptInt64(3).value_or(0);
    Step([&] {
      Transaction sp(db_);
      std::optional<int64_t> found = FindEvent(db_, division, event);
      int64_t id;
      if (found) {
        id = *found;
      } else {
        id = AddEvent(db_, division, event);
        db_.Execute(
            "UPDATE [マスタ_実施競技] SET [ラウンド呼称0] = ?, [ラウンド呼称1] = ?,"
            " [ラウンド呼称2] = ? WHERE [ID] = ?",
            NullIfEmpty(names[0]), NullIfEmpty(names[1]), NullIfEmpty(names[2]), id);
      }
      ImportEvent e = ReadEvent(db_, id);
      const int r = e.heats[0] > 0 ? 0 : 2;
      const int64_t heats = RaiseCount(e.heats[r], wanted_heats, 99);
      const EventClass cls = ClassifyEventName(event);
      int64_t lanes;
      if (cls.category == EventClass::kRelay || cls.category == EventClass::kTrack) {
        lanes = RaiseCount(e.lanes[r], wanted_lanes, 99);
      } else {
        lanes = std::min<int64_t>(wanted_lanes, 899);
        e.lanes[2] = lanes;
        e.heats[2] = 1;
      }
      db_.Execute(
          "UPDATE [マスタ_実施競技] SET [種目種類] = ?, [風計測] = ?, [タイム表示] = ?,"
          " [組数0] = ?, [組数1] = ?, [組数2] = ?, [レーン数0] = ?, [レーン数1] = ?,"
          " [レーン数2] = ? WHERE [ID] = ?",
          cls.kind, cls.wind, cls.display, e.heats[0], e.heats[1], e.heats[2], e.lanes[0],
          e.lanes[1], e.lanes[2], id);
      e.kind = cls.kind;
      MakeSlots(db_, e, r, heats, lanes);
      if (cls.kind == 2) {
        counters_.AllRounds(id);
      } else {
        counters_.Round(id, r);
      }
      sp.Commit();
    });
  }
  AddMissingCounterRows(db_);
}

void CsvImport::UpdateEntry0(const ImportHooks& hooks) {
  TraceScope trace("Frm9010.UpdateEntry0");
  Database& s = staging_->db();
  const char* where = " WHERE [部門名] IS NOT NULL AND [種目] IS NOT NULL";
  const int64_t total =
      s.QueryInt(std::string("SELECT COUNT(*) FROM [一時_CSVインポート1]") + where).value_or(0);
  Statement rows = s.Prepare(
      std::string("SELECT [ID], [部門名], [種目], [組], [レーン], [ナンバー], [氏名], [氏名かな],"
                  " [学年], [所属], [所属かな], [県名], [集計部門] FROM [一時_CSVインポート1]") +
      where + " ORDER BY [部門名], [種目], [ID]");
  StatementCache sql(db_);
  HeatPositions positions;
  RowSavepoint savepoint(db_);
  std::string prev_division, prev_event;
  bool started = false;
  ImportEvent e;
  int round = 2;
  int64_t done = 0;
  while (rows.Step()) {
    const std::string division = rows.Text(1);
    const std::string event = rows.Text(2);
    if (!started || division != prev_division || event != prev_event) {
      started = true;
      prev_division = division;
      prev_event = event;
      e = FindImportEvent(db_, division, event);
      round = e.heats[0] > 0 ? 0 : 2;
    }
    EntryLine l{rows.Int64(0),    rows.OptInt64(3), rows.OptInt64(4), rows.OptText(5),
                rows.OptText(6),  rows.OptText(7),  rows.OptText(8),  rows.OptText(9),
                rows.OptText(10), rows.OptText(11), rows.OptText(12)};
    if (e.id == 0) {
      AppendRowError(error_text_, l.id, kRoundError);
    } else {
      RowContext c{db_, sql, *matcher_, error_text_, positions, e.id, round, e.master};
      GuardedKindRow(savepoint, l.id, e.kind, c, l, kEntryRows);
    }
    ++done;
    SetProgress(hooks, ProgressValue(done, total, 60, 40));
  }
}

void CsvImport::DataHosei() {
  TraceScope trace("Frm9010.DataHosei");
  Database& s = staging_->db();
  struct Row {
    int64_t id;
    OptText division, event, round;
    OptInt heat, lane;
    bool named;
  };
  std::vector<Row> rows;
  {
    Statement st = s.Prepare(
        "SELECT [ID], [部門名], [種目名], [ラウンド名], [組], [レーン], [競技者名]"
        "  FROM [一時_CSVインポート2] ORDER BY [ID]");
    while (st.Step()) {
      rows.push_back({st.Int64(0), st.OptText(1), st.OptText(2), st.OptText(3), st.OptInt64(4),
                      st.OptInt64(5), !st.IsNull(6)});
    }
  }
  std::string division, event, round_name;
  std::string heat_text, lane_text;
  int position = 0;
  Transaction tx(s);
  Statement up = s.Prepare(
      "UPDATE [一時_CSVインポート2] SET [部門名] = ?, [種目名] = ?, [ラウンド名] = ?, [組] = ?,"
      " [レーン] = ? WHERE [ID] = ?");
  for (Row& r : rows) {
    if (!r.event) {
      // A continuation row before any row with an event name has nothing to continue.
      if (heat_text.empty()) {
        AppendRowError(error_text_, r.id, kHeatLaneError);
        continue;
      }
      r.division = division;
      r.event = event;
      r.round = round_name;
      if (std::stoll(heat_text) > 0) r.heat = std::stoll(heat_text);
      int64_t lane = 0;
      for (char ch : lane_text) {
        if (ch < '0' || ch > '9') break;
        lane = lane * 10 + (ch - '0');
        if (lane > 100000) break;
      }
      if (lane > 0) r.lane = lane;
    } else {
      if (Str(r.division) == division && Str(r.event) == event && Str(r.round) == round_name) {
        ++position;
      } else {
        position = 1;
      }
      division = Str(r.division);
      event = Str(r.event);
      round_name = Str(r.round);
      if (!r.heat) {
        r.heat = 1;
        heat_text = "1";
      } else if (std::to_string(*r.heat) != heat_text) {
        position = 1;
        heat_text = std::to_string(*r.heat);
      }
      if (r.lane) {
        lane_text = r.named ? std::to_string(*r.lane) : "0";
      } else if (r.named) {
        r.lane = position;
      }
      r.round = round_name;
    }
    up.Reset();
    up.BindAll(r.division, r.event, r.round, r.heat, r.lane, r.id);
    up.Run();
  }
  up = Statement();
  tx.Commit();
}

void CsvImport::Add_Shumoku1() {
  TraceScope trace("Frm9010.Add_Shumoku1");
  struct QRow {
    std::string division, event, round_name;
    int64_t heats, lanes;
    OptText record;
  };
  std::vector<std::vector<QRow>> events;
  {
    Statement q = staging_->db().Prepare(kRoundSettingsQuery);
    while (q.Step()) {
      QRow r{
          q.Text(0),   q.Text(1), q.Text(2), q.OptInt64(3).value_or(0), q.OptInt64(4).value_or(0),
          q.OptText(5)};
      if (events.empty() || events.back()[0].division != r.division ||
          events.back()[0].event != r.event) {
        events.emplace_back();
      }
      events.back().push_back(std::move(r));
    }
  }
  for (const std::vector<QRow>& rounds : events) {
    // A fourth round has no columns: its rows become row errors.
    for (size_t i = 3; i < rounds.size(); ++i) {
      extra_rounds_.insert({rounds[i].division, rounds[i].event, rounds[i].round_name});
    }
    Step([&] {
      Transaction sp(db_);
      const QRow& first = rounds[0];
      std::optional<int64_t> found = FindEvent(db_, first.division, first.event);
      const int64_t id = found ? *found : AddEvent(db_, first.division, first.event);
      const EventClass cls = ClassifyEventName(first.event);
      db_.Execute(
          "UPDATE [マスタ_実施競技] SET [種目種類] = ?, [風計測] = ?, [タイム表示] = ? WHERE [ID] "
          "= ?",
          cls.kind, cls.wind, cls.display, id);
      for (size_t r = 0; r < rounds.size() && r < 3; ++r) {
        const QRow& q = rounds[r];
        const std::string d = std::to_string(r);
        db_.Execute("UPDATE [マスタ_実施競技] SET [組数" + d + "] = ? WHERE [ID] = ?",
                    std::min<int64_t>(q.heats, 99), id);
        const OptText name = NullIfEmpty(q.round_name);
        switch (cls.category) {
          case EventClass::kRelay:
          case EventClass::kTrack:
            db_.Execute("UPDATE [マスタ_実施競技] SET [レーン数" + d + "] = ?, [ラウンド呼称" + d +
                            "] = ? WHERE [ID] = ?",
                        std::min<int64_t>(q.lanes, 99), name, id);
            if (cls.category == EventClass::kTrack) {
              db_.Execute("UPDATE [マスタ_実施競技] SET [計測単位" + d + "] = ? WHERE [ID] = ?",
                          TimingUnitOf(q.record), id);
            }
            break;
          case EventClass::kRoad:
          case EventClass::kCombined:
            db_.Execute("UPDATE [マスタ_実施競技] SET [組数2] = 1, [レーン数2] = ? WHERE [ID] = ?",
                        std::min<int64_t>(q.lanes, 899), id);
            break;
          case EventClass::kField:
            db_.Execute(
                "UPDATE [マスタ_実施競技] SET [組数2] = 1, [レーン数2] = ?, [ラウンド呼称2] = ?"
                " WHERE [ID] = ?",
                std::min<int64_t>(q.lanes, 899), name, id);
            break;
        }
      }
      ImportEvent e = ReadEvent(db_, id);
      for (int r = 0; r < 3; ++r) {
        AddRoundSlots(db_, id, r, e.kind, Count16(e.heats[r]), Count16(e.lanes[r]));
      }
      Mod0120::Entry_Add1(db_, static_cast<int32_t>(id), static_cast<int16_t>(e.kind),
                          Count16(e.lanes[2]));
      counters_.AllRounds(id);
      sp.Commit();
    });
  }
  AddMissingCounterRows(db_);
}

void CsvImport::UpdateEntry1(const ImportHooks& hooks) {
  TraceScope trace("Frm9010.UpdateEntry1");
  std::vector<ResultLine> lines;
  {
    Statement st = staging_->db().Prepare(
        "SELECT [ID], [部門名], [種目名], [ラウンド名], [組], [レーン], [着順], [ナンバー],"
        " [競技者名], [競技者カナ], [学年], [所属], [所属カナ], [都道府県], [記録], [風力]"
        "  FROM [一時_CSVインポート2]"
        " WHERE [部門名] IS NOT NULL AND [種目名] IS NOT NULL AND [組] IS NOT NULL"
        "   AND [レーン] IS NOT NULL ORDER BY [ID]");
    while (st.Step()) {
      ResultLine l;
      l.id = st.Int64(0);
      l.division = st.Text(1);
      l.event = st.Text(2);
      l.round_name = st.Text(3);
      l.heat = st.Int64(4);
      l.lane = st.Int64(5);
      l.place = st.OptText(6);
      l.bib = st.OptText(7);
      l.name = st.OptText(8);
      l.reading = st.OptText(9);
      l.grade = st.OptText(10);
      l.affiliation = st.OptText(11);
      l.affiliation_reading = st.OptText(12);
      l.prefecture = st.OptText(13);
      l.record = st.OptText(14);
      l.wind = st.OptText(15);
      lines.push_back(std::move(l));
    }
  }
  // Division, event, round, heat; within a heat the placed rows first by place as a number,
  // then by lane and line.
  std::stable_sort(lines.begin(), lines.end(), [](const ResultLine& a, const ResultLine& b) {
    auto key = [](const ResultLine& l) {
      return std::make_tuple(std::cref(l.division), std::cref(l.event), std::cref(l.round_name),
                             l.heat, l.place ? 0 : 1, PlaceKey(l.place), l.lane, l.id);
    };
    return key(a) < key(b);
  });
  StatementCache sql(db_);
  HeatPositions positions;
  RowSavepoint savepoint(db_);
  const int64_t total = static_cast<int64_t>(lines.size());
  int64_t done = 0;
  bool started = false;
  std::string g_division, g_event, g_round;
  ImportEvent e;
  int round = 2;
  for (const ResultLine& l : lines) {
    if (!started || l.division != g_division || l.event != g_event || l.round_name != g_round) {
      const bool new_event = !started || l.division != g_division || l.event != g_event;
      started = true;
      if (new_event) {
        e = FindImportEvent(db_, l.division, l.event);
      }
      if (new_event && ContainsLowerK(l.event)) {
        round = 2;
      } else {
        round = 2;
        Statement st = db_.Prepare(
            "SELECT [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2] FROM [マスタ_実施競技] WHERE "
            "[ID] = ?");
        st.BindAll(e.id);
        if (st.Step()) {
          for (int r = 0; r < 3; ++r) {
            if (st.Text(r) == l.round_name) {
              round = r;
              break;
            }
          }
        }
      }
      g_division = l.division;
      g_event = l.event;
      g_round = l.round_name;
    }
    if (e.id == 0 || extra_rounds_.count({l.division, l.event, l.round_name})) {
      AppendRowError(error_text_, l.id, kRoundError);
    } else {
      RowContext c{db_, sql, *matcher_, error_text_, positions, e.id, round, e.master};
      GuardedKindRow(savepoint, l.id, e.kind, c, l, kResultRows);
    }
    ++done;
    SetProgress(hooks, ProgressValue(done, total, 60, 40));
  }
}

}  // namespace ryvale::exchange
