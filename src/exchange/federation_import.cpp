#include "exchange/federation_import.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "core/cp932.h"
#include "core/entry_slots.h"
#include "core/error.h"
#include "core/error_handling.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/result_values.h"
#include "core/round_counts.h"
#include "core/text_utils.h"
#include "core/width_kana.h"
#include "exchange/competitor_matching.h"
#include "exchange/federation_classes.h"
#include "exchange/federation_format.h"
#include "exchange/import_rows.h"
#include "output/excel/field_input.h"
#include "ranking/result_checks.h"
#include "views/athlete_rows.h"
#include "views/competitor_lookup.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;
using OptText = std::optional<std::string>;

std::string Q(std::string_view name) { return "[" + std::string(name) + "]"; }

// Whether a line names its division (クラス) and event (種目): a row without them belongs to no
// event.
class EventNamed {
 public:
  explicit EventNamed(int kind) {
    const std::vector<std::string> cols = FederationStagingColumns(kind);
    for (size_t i = 0; i < cols.size(); ++i) {
      if (cols[i] == "クラス") class_at_ = i;
      if (cols[i] == "種目") event_at_ = i;
    }
  }
  bool operator()(std::string_view line) const {
    return Filled(line, class_at_) && Filled(line, event_at_);
  }

 private:
  // The field at `at` holds more than blanks.
  static bool Filled(std::string_view line, size_t at) {
    size_t from = 0;
    for (size_t i = 0; i < at; ++i) {
      from = line.find(',', from);
      if (from == std::string_view::npos) return false;
      ++from;
    }
    const std::string_view field = line.substr(from, line.find(',', from) - from);
    return field.find_first_not_of(' ') != std::string_view::npos;
  }
  size_t class_at_ = 0, event_at_ = 0;
};

// The staged values one section reads, by name; a column the kind lacks reads as Null.
struct FedRow {
  int64_t id = 0;
  bool heat_null = true;
  OptText place, remark, new_record, time, name, bib, reading, grade, affiliation, prefecture, wind;
  // The ranking group the line's class gave.
  OptText group;
  struct Runner {
    OptText bib, name, reading, grade, prefecture;
  } runners[4];
  // A horizontal field row's six trials: mark and wind each.
  OptText trials[12];
};

class FedColumns {
 public:
  explicit FedColumns(const Statement& st) : st_(st) {}
  OptText Get(std::string_view name) const {
    int i = st_.ColumnIndex(name);
    if (i < 0) return std::nullopt;
    return st_.OptText(i);
  }
  FedRow Read() const {
    FedRow r;
    r.id = st_.Int64("ID");
    r.heat_null = st_.IsNull("組");
    r.place = Get("順位");
    r.remark = Get("備考");
    r.new_record = Get("新記録");
    r.time = Get("記録");
    r.name = Get("選手名／チーム名");
    r.bib = Get("ナンバー");
    r.reading = Get("氏名フリガナ");
    r.grade = Get("学年");
    r.affiliation = Get("所属");
    r.prefecture = Get("登録都道府県");
    r.wind = Get("風速");
    r.group = Get("集計部門");
    static const char* const kDigits[] = {"１", "２", "３", "４"};
    for (int n = 0; n < 4; ++n) {
      const std::string d = kDigits[n];
      r.runners[n] = {Get(d + "走：ナンバー"), Get(d + "走：選手名"), Get(d + "走：選手名フリガナ"),
                      Get(d + "走：学年"), Get(d + "走：登録都道府県")};
    }
    for (int n = 1; n <= 6; ++n) {
      r.trials[2 * n - 2] = Get(std::to_string(n) + "回目：記録");
      r.trials[2 * n - 1] = Get(std::to_string(n) + "回目：風速");
    }
    return r;
  }

 private:
  const Statement& st_;
};

struct FedContext : RowContext {
  RunCounters& counters;
  int kind;
  int64_t heat;
  int64_t lane;
  // What the athletes held before the import.
  const std::map<std::tuple<int64_t, int, std::string>, HeldAthlete>* held = nullptr;
  // A road event's runner positions by bib before the import, and those taken since.
  const std::map<int64_t, int64_t>* road_lanes = nullptr;
  std::set<std::pair<int64_t, int64_t>>* road_taken = nullptr;
};

std::string Str(const OptText& v) { return v.value_or(""); }
using OptInt = std::optional<int64_t>;

// The highest heat an event holds, and the highest lane or trial order of a kind's events.
constexpr int64_t kMostHeats = 99;
int64_t MostLanes(int kind) { return kind == 1 || kind == 2 ? 99 : 899; }

// Field kinds place a row by its trial order alone: their heat holds nothing.
bool HeatsHoldRows(int kind) { return kind < 3 || kind > 5; }

// True when a staged heat and lane are beyond what an event of the kind can hold.
bool Beyond(int kind, const std::optional<int64_t>& heat, const std::optional<int64_t>& lane) {
  return lane.value_or(0) > MostLanes(kind) ||
         (HeatsHoldRows(kind) && heat.value_or(0) > kMostHeats);
}

bool BadBib(const OptText& text) {
  bool ok = true;
  ParseBib(text.value_or(""), ok);
  return !ok;
}

// The row error a staged row meets whatever the competition holds beyond its road races (`road`:
// the row's event is one, whose times the track file carries too); nullptr for none. Such rows
// are known before any event is set up, so that they neither make nor size one.
const char* RowRefusal(int kind, const FedRow& r, const std::optional<int64_t>& heat,
                       const std::optional<int64_t>& staged_lane, bool road) {
  if (Beyond(kind, heat, staged_lane))
    return HeatsHoldRows(kind) ? kHeatLaneError : kTrialOrderError;
  const int64_t lane = std::max<int64_t>(staged_lane.value_or(0), 0);
  // A time, mark or wind no form reads.
  if (kind == 1 || kind == 2 || kind == 6) {
    // The road file's times are a road race's, as are a road race's in the track file; the
    // others run on the track.
    if (const char* why = FileTimeRefusal(
            Str(r.time), kind == 6 || road ? time_display::kRoad : time_display::kMinutes)) {
      return why;
    }
  } else if ((kind == 3 || kind == 4) && Str(r.time).find("棄権") == std::string::npos &&
             Str(r.time).find("失格") == std::string::npos &&
             Str(r.time).find("記録") == std::string::npos &&
             Mod0000::UnreadableDecimal(Str(r.time))) {
    return kRecordError;
  }
  if (Mod0000::UnreadableDecimal(Str(r.wind))) return kWindError;
  switch (kind) {
    case 1:
    case 6:
      // A row without a name is a result alone: it needs no bib and no entry slot.
      if (Str(r.name).empty()) return nullptr;
      if (BadBib(r.bib)) return kBibError;
      if (kind == 1 && (r.heat_null || lane == 0)) return kHeatLaneError;
      return nullptr;
    case 2:
      if (r.heat_null || lane == 0) return kHeatLaneError;
      for (const FedRow::Runner& runner : r.runners) {
        if (BadBib(runner.bib)) return kBibError;
      }
      return nullptr;
    default:
      return BadBib(r.bib) ? kBibError : nullptr;
  }
}

// The status the remark gives, and the athlete's remark: the file's free remark with its
// new-record text after it, as the output split them; a line that says neither states no remark,
// and the athlete keeps his own. The record words are worked out again after the import.
void ApplyRemark(const FedRow& r, OptText& status, OptText& remark_column, LineSays& says) {
  const RemarkReading read = ReadRemark(Str(r.remark));
  if (!read.status.empty()) {
    status = read.status;
    says.status = true;
  }
  const std::string record = LeftChars(Str(r.new_record), 30);
  if (!read.rest.empty() || !record.empty()) {
    remark_column = Mod0000::TrimSpaces(read.rest + " " + record);
    says.remark = true;
  }
}

// The file carries no reading of the affiliation.
CompetitorData RowCompetitor(const FedRow& r, const std::optional<int64_t>& bib) {
  return {bib, Str(r.name),      Str(r.reading), Str(r.grade), Str(r.affiliation),
          "",  Str(r.prefecture)};
}

// The athlete's ranking group into his row: the one his line's class gave (as he held it, when
// he held the same), else the one he held in the event before the import, else none; never the
// group of whoever held the row before him.
const HeldAthlete* HeldBy(const FedContext& c, int round, const std::string& athlete) {
  if (!c.held || athlete.empty()) return nullptr;
  const auto at = c.held->find({c.event_id, round, athlete});
  return at == c.held->end() ? nullptr : &at->second;
}

void WriteGroup(FedContext& c, const char* table, int64_t row, int round,
                const std::string& athlete, const FedRow& r) {
  OptText held;
  if (const HeldAthlete* a = HeldBy(c, round, athlete)) held = a->group;
  OptText group = held;
  if (r.group && (!held || Mod0000::TrimSpaces(*held) != *r.group)) {
    group = FitToColumn(table, "集計部門", *r.group);
  }
  c.sql.Get(std::string("UPDATE [") + table + "] SET [集計部門] = ? WHERE [ID] = ?")
      .BindAll(group, row)
      .Run();
}

// What the files do not carry stays with the athlete a line names as the event held him: a line
// giving his bib alone (the files write a name only where he had one) puts him back as he stood,
// and a bib the event did not hold is entered as the bib typed into the grid is; a line naming
// him keeps his affiliation's reading where nothing gave one, and his [マスタ外] where the event
// has no master to judge it by.
void KeepHeldCompetitor(FedContext& c, const char* table, int64_t row, int round,
                        const std::optional<int64_t>& bib, const FedRow& r) {
  if (!bib) return;
  const HeldAthlete* held = HeldBy(c, round, std::to_string(*bib));
  if (Str(r.name).empty()) {
    // What is his own beyond his competitor data comes with him too.
    c.athletes->Enter(std::string_view(table) == "マスタ_フィールド" ? views::EntryRow::kField
                                                                     : views::EntryRow::kIndividual,
                      row, "#" + std::to_string(*bib));
    if (held) return WriteCompetitor(c, table, row, held->competitor, held->outside, "");
    views::clsCmptADO lookup;
    lookup.Cmpt_Open(c.db, static_cast<int32_t>(c.master));
    lookup.Cmpt_NumberGet(std::to_string(*bib));
    return WriteCompetitor(c, table, row,
                           {bib, lookup.CmptName(), lookup.CmptNameKana(), lookup.Grade(),
                            lookup.Team(), lookup.TeamKana(), lookup.Ken()},
                           false, "");
  }
  if (!held) return;
  if (CompetitorNameKey(*r.name) != CompetitorNameKey(held->competitor.name)) return;
  c.sql
      .Get(std::string("UPDATE [") + table +
           "] SET [所属カナ] = IIF([所属カナ] IS NULL AND IFNULL([所属], '') = ?, ?, [所属カナ]),"
           " [マスタ外] = IIF(? = 0, ?, [マスタ外]) WHERE [ID] = ?")
      .BindAll(FitToColumn(table, "所属", held->competitor.affiliation).value_or(""),
               FitToColumn(table, "所属カナ", held->competitor.affiliation_reading), c.master,
               held->outside, row)
      .Run();
}

// Individual track and road results (the road kind places by position in heat 1).
// Everything a row needs is found before anything is written: a refused row writes nothing and
// leaves its place in the heat to the next row.
void IndividualRow(FedContext& c, const FedRow& r) {
  const bool road = c.kind == 6;
  const int pos = c.positions.Next({c.event_id, c.round, c.heat});
  std::optional<std::pair<int64_t, int64_t>> took;
  auto refuse = [&](const char* why) {
    c.positions.UndoRow();
    if (took) c.road_taken->erase(*took);
    AppendRowError(c.errors, r.id, why);
  };
  // A road file has no lanes: a runner takes the position his bib held, else the order of the
  // file.
  std::optional<int64_t> lane = road
                                    ? std::optional<int64_t>(pos)
                                    : (c.lane != 0 ? std::optional<int64_t>(c.lane) : std::nullopt);
  if (road && c.road_lanes && !Str(r.name).empty()) {
    bool ok = true;
    const std::optional<int64_t> b = ParseBib(r.bib.value_or(""), ok);
    const auto held = b ? c.road_lanes->find(*b) : c.road_lanes->end();
    if (held != c.road_lanes->end() && !c.road_taken->count({c.event_id, held->second})) {
      lane = held->second;
    }
  }
  if (road && c.road_taken) {
    // Another runner took it: the next free position.
    while (c.road_taken->count({c.event_id, *lane})) ++*lane;
    took = std::make_pair(c.event_id, *lane);
    c.road_taken->insert(*took);
  }
  bool ok = true;
  const std::optional<int64_t> bib = ParseBib(r.bib.value_or(""), ok);
  // A line giving a bib alone names the athlete of that bib.
  const bool named = !Str(r.name).empty() || (ok && bib);
  // The athlete the line names: a newcomer to the lane takes nothing of its row.
  std::optional<std::string> who;
  if (named && ok) who = bib ? "#" + std::to_string(*bib) : Str(r.name);
  std::optional<TrackResult> res = FindTrackResult(c, c.heat, lane, pos, who);
  if (!res) return refuse(kHeatLaneError);
  std::optional<int64_t> slot;
  if (named) {
    if (!ok) return refuse(kBibError);
    if (road) {
      slot = FindEntrySlot(c, 1, *lane);
    } else if (!r.heat_null && c.lane != 0) {
      slot = FindEntrySlot(c, c.heat, c.lane);
    }
    if (!slot) return refuse(kHeatLaneError);
  }
  WriteHeatWind(c, c.heat, r.wind);
  LineSays says = ApplyPlace(r.place, res->status, res->place);
  ApplyRemark(r, res->status, res->remark, says);
  const FileTime time = r.time ? TimeOfRound(c.db, c.event_id, c.round, *r.time) : FileTime();
  StatesStatus(says, res->status, time.time.has_value());
  // A row he takes over holds a place that is not his (a new heat's row numbers its position):
  // a line giving him no place, time or status leaves him none.
  if (res->taken_over && !says.place && !time.time && !res->status) res->place.reset();
  res->lane = lane;
  if (!r.time) {
    res->time = std::nullopt;
  } else if (time.time) {
    res->time = time.time->time;
  }
  SaveTrackResult(c, *res, says, time.time ? time.time->finer : std::nullopt);
  c.counters.Round(c.event_id, c.round);
  if (!named) return;
  if (!Str(r.name).empty()) {
    WriteResultCompetitor(c, "マスタ_エントリー", *slot, RowCompetitor(r, bib), "");
  }
  KeepHeldCompetitor(c, "マスタ_エントリー", *slot, c.round, bib, r);
  WriteGroup(c, "マスタ_エントリー", *slot, c.round, bib ? std::to_string(*bib) : "", r);
}

// Relay results: the team's slot by heat and lane, its result once, up to four runners.
void RelayRow(FedContext& c, const FedRow& r) {
  if (r.heat_null || c.lane == 0) {
    AppendRowError(c.errors, r.id, kHeatLaneError);
    return;
  }
  std::optional<int64_t> bibs[4];
  for (int n = 0; n < 4; ++n) {
    if (!RowBib(c, r.id, r.runners[n].bib, bibs[n])) return;
  }
  const std::optional<RelaySlot> found = FindRelaySlot(c, c.heat, c.lane);
  if (!found) {
    AppendRowError(c.errors, r.id, kHeatLaneError);
    return;
  }
  const int64_t slot = found->id;
  const char* t = "マスタ_Rエントリー";

  if (!found->has_team) {
    TeamFirstRow(
        c, r.id, slot, c.heat, c.lane, Str(r.name), Str(r.prefecture), r.place, r.time, false,
        [&](TrackResult& res, LineSays& says) { ApplyRemark(r, res.status, res.remark, says); });
    if (c.relay_members) c.relay_members->Restore(c.event_id, c.round, slot, Str(r.name));
    WriteGroup(c, "マスタ_Rエントリー", slot, c.round, TeamKey(Str(r.name)), r);
  }
  for (int n = 0; n < 4; ++n) {
    const FedRow::Runner& runner = r.runners[n];
    if (!runner.name) continue;
    const int place = RunnerPlace(c, slot, bibs[n], *runner.name, n + 1);
    if (place == 0) continue;
    const std::string k = std::to_string(place);
    // The runner's own prefecture, not the team's.
    CompetitorData d{bibs[n], Str(runner.name),      Str(runner.reading), Str(runner.grade), "",
                     "",      Str(runner.prefecture)};
    MatchOptions o;
    o.write_affiliation = false;
    const bool outside = c.matcher.Match(c.master, d, o);
    c.db.Execute("UPDATE [マスタ_Rエントリー] SET [走順" + k + "] = ?, [ナンバー" + k +
                     "] = ?, [競技者名" + k + "] = ?, [競技者名カナ" + k + "] = ?, [学年" + k +
                     "] = ?, [マスタ外" + k + "] = ? WHERE [ID] = ?",
                 n + 1, bibs[n], FitToColumn(t, "競技者名" + k, d.name),
                 FitToColumn(t, "競技者名カナ" + k, d.reading), FitToColumn(t, "学年" + k, d.grade),
                 outside, slot);
  }
  c.counters.Round(c.event_id, c.round);
}

// A wind-aided mark's official mark: the best of its trials with a legal wind (the later trial
// on equal marks), as the read-back of the field-input workbook takes it; the file's trials are
// the judges' or, without a workbook, the official mark and its wind in the first trial's place.
// A mark with a legal wind keeps one only where the file gives a legal trial other than the best:
// the official mark an operator left beside it, short of it, past it when the best was corrected
// below it since, or equal to it with another wind where it stands alone in the first trial's
// place, taken as stored as the results CSV takes it; that, or a row without trials, leaves the
// official mark as it is. A row without a mark (a status) gives no trial but the legal mark kept
// beside it, alone in the first trial's place: taken as stored, its wind where the file gives one.
void WriteOfficialMark(FedContext& c, int64_t row, const FedRow& r, bool marked) {
  auto cell = [](const OptText& text) {
    std::string t = Mod0000::TrimSpaces(Str(text));
    if (!t.empty() && t.back() == '*') t.pop_back();
    return Frm9430::CellContent{false, 0, t, false};
  };
  bool alone = true;
  for (int k = 2; k < 12; ++k) alone = alone && cell(r.trials[k]).text.empty();
  if (!marked && alone) {
    const std::optional<int32_t> legal = Frm9430::MarkOf(cell(r.trials[0]));
    const Frm9430::CellContent wind_cell = cell(r.trials[1]);
    const std::optional<int32_t> legal_wind = Frm9430::WindOf(wind_cell);
    if (legal && *legal > 0 && legal_wind) {
      // An event without wind writes none: the wind the row holds stays.
      c.db.Execute(
          "UPDATE [マスタ_フィールド] SET [公認記録] = ?1,"
          " [公認風] = IIF(?2, ?3, [公認風]) WHERE [ID] = ?4",
          *legal, !wind_cell.text.empty(), *legal_wind, row);
      return;
    }
  }
  const std::optional<int32_t> wind = Frm9430::WindOf(cell(r.wind));
  if (!r.wind || !wind) return;
  std::vector<std::pair<int32_t, int32_t>> trials;
  bool any = false;
  for (int n = 0; n < 6; ++n) {
    const std::optional<int32_t> m = Frm9430::MarkOf(cell(r.trials[2 * n]));
    const std::optional<int32_t> w = Frm9430::WindOf(cell(r.trials[2 * n + 1]));
    if (!m || !w) return;  // no trials of a workbook: nothing to tell
    any = any || *m > 0;
    trials.emplace_back(*m, *w);
  }
  if (!any) return;
  const Frm9430::RowReading best = Frm9430::BestOfTrials(trials);
  const std::optional<int32_t> mark = Frm9430::MarkOf(cell(r.time));
  const bool other = best.official != (mark ? *mark : 0) || (alone && best.official_wind != *wind);
  if (*wind <= 20 && (!mark || best.official <= 0 || !other)) return;
  c.db.Execute(
      "UPDATE [マスタ_フィールド] SET [公認記録] = ?, [公認風] = ? WHERE [ID] = ?", best.official,
      best.official > 0 ? std::optional<int32_t>(best.official_wind) : std::optional<int32_t>(),
      row);
}

// Field results: one slot per trial order (or position in heat), for every round.
void FieldRow(FedContext& c, const FedRow& r) {
  const int pos = c.positions.Next({c.event_id, c.round, c.heat});
  const int64_t order = c.lane > 0 ? c.lane : pos;
  std::optional<FieldResult> f = FindFieldResult(c, order);
  if (!f) {
    c.positions.UndoRow();
    AppendRowError(c.errors, r.id, kTrialOrderError);
    return;
  }
  std::optional<int64_t> bib;
  if (!RowBib(c, r.id, r.bib, bib)) {
    c.positions.UndoRow();
    return;
  }

  views::FieldLine& l = f->line;
  LineSays& says = l.says;
  bool marked = false;
  if (r.time) {
    const std::string& m = *r.time;
    if (m.find("棄権") != std::string::npos || m.find("失格") != std::string::npos ||
        m.find("記録") != std::string::npos) {
      std::string s = Mod0000::ParseStatus(m);
      if (!s.empty()) {
        l.status = s;
        says.status = true;
      }
    } else if (auto v = Mod0000::DecimalWritten(m, 2)) {
      l.mark = v;
      marked = true;
    }
  }
  ApplyRemark(r, l.status, l.remark, says);
  if (r.wind) {
    if (auto w = Mod0000::DecimalWritten(*r.wind, 1)) l.wind = w;
  }
  const LineSays place = ApplyPlace(r.place, l.status, l.place);
  says.status = says.status || place.status;
  says.place = place.place;
  StatesStatus(says, l.status, marked);
  WriteFieldResult(c, *f, RowCompetitor(r, bib));
  KeepHeldCompetitor(c, "マスタ_フィールド", f->id, -1, bib, r);
  WriteGroup(c, "マスタ_フィールド", f->id, -1, bib ? std::to_string(*bib) : "", r);
  WriteOfficialMark(c, f->id, r, marked);
  c.counters.AllRounds(c.event_id);
}

constexpr KindRows<FedContext, FedRow> kFedRows = {IndividualRow, RelayRow, FieldRow};

}  // namespace

std::string Pick_Num(std::string_view text) {
  std::string s = widthkana::ToNarrow(Mod0000::TrimSpaces(text));
  std::string out;
  bool after_digit = false;
  for (char ch : s) {
    if (ch >= '0' && ch <= '9') {
      out.push_back(ch);
      after_digit = true;
    } else {
      // Bytes of a multi-byte character are never ASCII digits: each adds at most one blank.
      if (after_digit) out.push_back(' ');
      after_digit = false;
    }
  }
  return out;
}

FederationImport::FederationImport(Database& competition) : db_(competition) {}
FederationImport::~FederationImport() = default;

std::vector<FederationMeet> FederationImport::SetCombo(const fs::path& folder) {
  TraceScope trace("Frm9450.SetCombo");
  Database& s = staging_.db();
  s.ExecScript("DELETE FROM [一時_陸連データ一覧]");
  unread_.clear();
  std::vector<fs::path> files;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    if (!e.is_regular_file(ec)) continue;
    const std::string name = e.path().filename().string();
    if (name.empty() || name[0] == '.') continue;  // hidden
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
    if (ext == ".csv") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& p : files) {
    // The header and the first row tell the kind and the meet: nothing further is read.
    std::vector<std::string> lines(2);
    try {
      std::unique_ptr<Cp932LineReader> reader = Cp932LineReader::Open(p);
      if (!reader->Next(lines[0]) || !reader->Next(lines[1])) continue;
    } catch (const Error& e) {
      // Its rows would be missing unsaid: the file is named with the reason instead.
      unread_.push_back({p.filename().string(), e.what()});
      continue;
    }
    std::optional<int> kind = FederationKindOfHeader(lines[0]);
    if (!kind) continue;
    std::vector<std::string> f = SplitFields(lines[1]);
    s.Execute(
        "INSERT INTO [一時_陸連データ一覧] ([ファイル名], [データ種類], [競技会名], [競技会コード])"
        " VALUES (?, ?, ?, ?)",
        p.filename().string(), FederationKindCode(*kind), f[0], f.size() > 1 ? f[1] : "");
  }
  std::vector<FederationMeet> meets;
  Statement st = s.Prepare(
      "SELECT MIN([ID]), [競技会コード], [競技会名] FROM [一時_陸連データ一覧]"
      " GROUP BY [競技会コード], [競技会名] ORDER BY [競技会コード], MIN([ID])");
  while (st.Step()) meets.push_back({st.Int64(0), st.Text(1), st.Text(2)});
  return meets;
}

std::string FederationImport::UnreadFilesText() const {
  std::string out;
  for (const FederationUnreadFile& f : unread_) out += "●" + f.file_name + " " + f.reason + "\r\n";
  return out;
}

std::vector<FederationFile> FederationImport::SetListbox(int64_t id) {
  TraceScope trace("Frm9450.SetListbox");
  std::vector<FederationFile> out;
  Statement st = staging_.db().Prepare(
      "SELECT m.[ID], m.[ファイル名], m.[データ種類], m.[競技会名], m.[競技会コード]"
      "  FROM [一時_陸連データ一覧] AS s JOIN [一時_陸連データ一覧] AS m"
      "    ON s.[競技会名] = m.[競技会名] AND s.[競技会コード] = m.[競技会コード]"
      " WHERE s.[ID] = ? ORDER BY m.[データ種類], m.[ID]");
  st.BindAll(id);
  while (st.Step()) {
    out.push_back({st.Int64(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4)});
  }
  return out;
}

void FederationImport::Read_CSV(std::string_view bytes, int kind) {
  Cp932LineReader reader(bytes);
  Read_CSV(reader, kind);
}

void FederationImport::Read_CSV(Cp932LineReader& reader, int kind) {
  TraceScope trace("Frm9450.Read_CSV");
  const std::string table = FederationStagingTable(kind);
  staging_.Clear(table);
  // The first line is the header; a row's [ID] counts the rows after it.
  Transaction tx(staging_.db());
  StagingDb::Stager stager(staging_, table);
  const EventNamed event_named(kind);
  std::string line;
  while (reader.Next(line)) {
    if (reader.LineNumber() == 1) continue;
    const auto id = static_cast<int64_t>(reader.LineNumber() - 1);
    if (HasControlCharacter(line)) {
      AppendRowError(error_text_, id, kControlCharacterError);
    } else if (NothingButSeparators(line)) {
      continue;
    } else if (!event_named(line)) {
      AppendRowError(error_text_, id, kClassEventError);
    } else {
      stager.Add(id, line);
    }
  }
  if (kind == 1 || kind == 2) {
    // The overall rows of a round ("決勝総合", without heat and lane) repeat the rows of that
    // round already read; taken as a round of their own, they would make one.
    staging_.db().Execute("DELETE FROM " + Q(table) +
                          " WHERE [組] IS NULL AND [レーン／試技順] IS NULL"
                          "   AND SUBSTR(IFNULL([ラウンド], ''), -2) = '総合'");
  }
  tx.Commit();
}

void FederationImport::Update_Entry(int kind, const std::string& staged, const ImportHooks& hooks) {
  TraceScope trace("Frm9450.Update_Entry");
  Database& s = staging_.db();
  const std::string table = Q(staged);
  const std::string where = " WHERE [クラス] IS NOT NULL AND [種目] IS NOT NULL";
  const int64_t total = s.QueryInt("SELECT COUNT(*) FROM " + table + where).value_or(0);
  // A heat whose lines give each of its athletes the place he held (the heat read back) keeps the
  // order its rows stood in: the files list a heat by its places, statuses after them, and a road
  // race by time. Otherwise the lines of a heat take its rows in the file's order; but the files
  // list a heat by the overall order of each ranking group, which puts an athlete of a group, or
  // of the excluded division, out of his place: a track or relay heat with such a line takes its
  // rows in the order of the places, a status line at the place it keeps hidden, those without
  // one after them; lines of one place, and those without, as their athletes stood in the heat,
  // then in the file's order.
  std::string order = " ORDER BY [クラス], [種目], [ID]";
  if (kind == 1 || kind == 2) {
    const std::string heat =
        " OVER (PARTITION BY [クラス], [種目], IFNULL([ラウンド], ''), IFNULL([組], 0))";
    const std::string grouped = "MAX([集計部門] IS NOT NULL)" + heat;
    const std::string held = "MIN(IFNULL([元同着], 0))" + heat;
    const std::string place =
        "IFNULL(CASE WHEN TRIM(IFNULL([順位], '')) GLOB '[0-9]*' AND TRIM([順位]) NOT GLOB"
        " '*[^0-9]*' THEN CAST(TRIM([順位]) AS INTEGER) END, [元順位])";
    const std::string when = ", CASE WHEN " + grouped + " THEN ";
    order = " ORDER BY [クラス], [種目], MIN([ID])" + heat + ", CASE WHEN " + held +
            " THEN [元表示順] END" + when + place + " IS NULL END" + when + place + " END" + when +
            "[元表示順] IS NULL END" + when + "[元表示順] END, [ID]";
  } else if (kind == 6) {
    order =
        " ORDER BY [クラス], [種目], CASE WHEN MIN(IFNULL([元同着], 0)) OVER (PARTITION BY"
        " [クラス], [種目]) THEN [元表示順] END, [ID]";
  }
  Statement rows = s.Prepare("SELECT * FROM " + table + where + order);
  FedColumns cols(rows);
  StatementCache sql(db_);
  EventReader events_read(db_);
  HeatPositions positions;
  for (const auto& [heat, position] : kept_positions_) positions.Keep(heat, position);
  std::vector<std::pair<int64_t, int>>& to_rank = to_rank_;
  first_accepted_.reset();
  std::string prev_cls, prev_ev, prev_round;
  bool started = false;
  ImportEvent e;
  int round = 0;
  bool round_ok = false;
  int64_t done = 0;
  while (rows.Step()) {
    const std::string cls = rows.Text("クラス");
    const std::string ev = rows.Text("種目");
    const std::string rtext = rows.Text("ラウンド");
    if (!started || cls != prev_cls || ev != prev_ev || rtext != prev_round) {
      if (!started || cls != prev_cls || ev != prev_ev) e = events_read.Find(*events_, cls, ev);
      started = true;
      prev_cls = cls;
      prev_ev = ev;
      prev_round = rtext;
      round_ok = false;
      auto g = round_places_.find({cls, ev});
      if (g != round_places_.end()) {
        auto it = g->second.find(rtext);
        if (it != g->second.end()) {
          round = it->second;
          round_ok = true;
        }
      }
      if (e.id != 0 && round_ok &&
          std::find(to_rank.begin(), to_rank.end(), std::make_pair(e.id, round)) == to_rank.end()) {
        to_rank.emplace_back(e.id, round);
      }
    }
    const FedRow r = cols.Read();
    // By name once the row is read: a statement kept from a run whose file of this place was of
    // another kind names that run's columns until it steps.
    int64_t heat = rows.OptInt64("組").value_or(0);
    if (heat <= 0) heat = 1;
    const int64_t lane = std::max<int64_t>(rows.OptInt64("レーン／試技順").value_or(0), 0);
    const auto road = road_lanes_.find(e.id);
    FedContext c{{db_, sql, *matcher_, error_text_, positions, e.id, round, e.master, nullptr,
                  athletes_.get(), relay_members_.get()},
                 counters_,
                 kind,
                 heat,
                 lane,
                 &held_athletes_,
                 road == road_lanes_.end() ? nullptr : &road->second,
                 &road_taken_};
    if (const OptText refused = cols.Get("拒否"); refused) {
      AppendRowError(error_text_, r.id, *refused);
    } else if (e.id == 0 || !round_ok) {
      AppendRowError(error_text_, r.id, kRoundError);
    } else {
      const size_t errors_before = error_text_.size();
      GuardedKindRow(r.id, e.kind, c, r, kFedRows);
      if (error_text_.size() == errors_before && (!first_accepted_ || r.id < *first_accepted_)) {
        first_accepted_ = r.id;
      }
    }
    ++done;
    SetProgress(hooks, ProgressValue(done, total, 0, 100));
  }
}

void FederationImport::SettleKind() {
  athletes_->Settle();
  // Settled now, with the rounds the kind's files set up, for the next kind to read.
  std::vector<round_marks::RoundKey> also;
  for (const auto& [e, r] : to_rank_) also.push_back({static_cast<int32_t>(e), int16_t(r)});
  views::SettleMarkedRounds(db_, also);
  to_rank_.clear();
  // The next kind's files find the meet as these left it, as a later run would: who holds each
  // row, and each team's members, are read again when its files empty their rounds.
  athletes_ = std::make_unique<views::AthleteRows>(db_);
  relay_members_ = std::make_unique<RelayMembers>(db_);
  held_athletes_.clear();
}

bool FederationImport::RunBytes(const std::vector<Input>& files, const ImportHooks& hooks) {
  std::vector<std::pair<int, std::string>> in;
  for (const Input& f : files) in.emplace_back(f.kind, f.bytes);
  return RunFiles(in, {}, hooks);
}

bool FederationImport::Run(const fs::path& folder, const std::vector<FederationFile>& files,
                           const ImportHooks& hooks) {
  std::vector<std::pair<int, std::string>> in;
  std::vector<fs::path> paths;
  for (const FederationFile& f : files) {
    int kind = 0;
    if (f.kind_code.size() == 2 && f.kind_code[0] == '0') kind = f.kind_code[1] - '0';
    if (kind < 1 || kind > kFederationKinds) continue;
    in.emplace_back(kind, std::string());
    paths.push_back(folder / f.file_name);
  }
  return RunFiles(in, paths, hooks);
}

std::string FederationImport::StageFile(size_t index, int kind) {
  Database& s = staging_.db();
  const std::string table = StagedFileTable(index);
  s.ExecScript("DROP TABLE IF EXISTS " + Q(table));
  s.ExecScript("CREATE TABLE " + Q(table) + " AS SELECT *, " + std::to_string(index) +
               " AS [ファイル順], CAST(NULL AS TEXT) AS [拒否], CAST(NULL AS INTEGER) AS [枠],"
               " CAST(NULL AS TEXT) AS [集計部門], CAST(NULL AS INTEGER) AS [元表示順],"
               " CAST(NULL AS INTEGER) AS [元順位], CAST(NULL AS INTEGER) AS [元同着] FROM " +
               Q(FederationStagingTable(kind)));
  ResolveClasses(table, kind);
  HeldPositions(table, kind);
  std::vector<std::pair<int64_t, std::string>> refused;
  std::vector<std::pair<int64_t, int64_t>> orders;
  const bool field = kind >= 3 && kind <= 5;
  const std::string select = "SELECT * FROM " + Q(table) +
                             " WHERE [クラス] IS NOT NULL AND [種目] IS NOT NULL ORDER BY [ID]";
  // Whether a track file's row is of a road race of the meet, which reads its times as one.
  std::map<std::pair<std::string, std::string>, bool> road_races;
  Statement road_race = db_.Prepare(
      "SELECT 1 FROM [マスタ_実施競技] WHERE [ID] = ? AND [種目種類] = 0 AND [タイム表示] = ?");
  const auto road = [&](const Statement& rows) {
    if (kind != 1) return false;
    const auto [at, added] =
        road_races.try_emplace({rows.Text("クラス"), rows.Text("種目")}, false);
    if (added) {
      if (const std::optional<int64_t> id = events_->Find(at->first.first, at->first.second)) {
        road_race.Reset();
        road_race.BindAll(*id, time_display::kRoad);
        at->second = road_race.Step();
        road_race.Reset();
      }
    }
    return at->second;
  };
  // Each row no check of its own refuses, with its staged heat and lane.
  const auto rows_taken = [&](const auto& each) {
    Statement rows = s.Prepare(select);
    FedColumns cols(rows);
    while (rows.Step()) {
      const FedRow r = cols.Read();
      const std::optional<int64_t> staged_heat = rows.OptInt64("組");
      const std::optional<int64_t> staged_lane = rows.OptInt64("レーン／試技順");
      if (!RowRefusal(kind, r, staged_heat, staged_lane, road(rows))) {
        each(rows, r, staged_heat, staged_lane);
      }
    }
  };
  // An athlete named on two lines of a round or field event is written from one: a field row
  // the file does not empty keeps him where he stands, so the line naming him there is the one
  // kept.
  std::map<int64_t, std::string> named_twice;
  if (kind == 1 || kind == 6 || field) {
    struct Given {
      std::string cls, ev;
      int64_t order;
      LineAthlete who;
    };
    std::map<int64_t, Given> given;
    const AthleteLines named([&](const AthleteLines::Take& take) {
      rows_taken([&](const Statement& rows, const FedRow& r, const std::optional<int64_t>&,
                     const std::optional<int64_t>& staged_lane) {
        // A track row without a name is a result alone.
        if (!field && Str(r.name).empty()) return;
        const std::optional<LineAthlete> who = NamedAthlete(Str(r.bib), Str(r.name));
        if (!who) return;
        // However the file spells the event, as the rows find it; in any heat of the round.
        take(EventIndex::Key(rows.Text("クラス"), rows.Text("種目")) + '\x1f' +
                 (field ? std::string() : rows.Text("ラウンド")),
             *who, r.id);
        if (field) {
          given.try_emplace(r.id, Given{rows.Text("クラス"), rows.Text("種目"),
                                        std::max<int64_t>(staged_lane.value_or(0), 0), *who});
        }
      });
    });
    named_twice = named.Refused([&](int64_t line) {
      const auto g = given.find(line);
      if (g == given.end() || g->second.order == 0) return false;
      const std::optional<int64_t> event = events_->Find(g->second.cls, g->second.ev);
      return event && HoldsTrialOrder(db_, *event, g->second.order, g->second.who.key);
    });
    FieldMoves moves(db_);
    for (const auto& [line, g] : given) {
      if (named_twice.count(line)) continue;
      if (const std::optional<int64_t> event = events_->Find(g.cls, g.ev))
        moves.Line(line, *event, g.order, g.who);
    }
    named_twice.merge(moves.Refused());
  }
  if (kind == 2) {
    // One team on two lines of a round.
    TeamLines teams(db_);
    rows_taken([&](const Statement& rows, const FedRow& r,
                   const std::optional<int64_t>& staged_heat,
                   const std::optional<int64_t>& staged_lane) {
      const std::optional<int64_t> event = events_->Find(rows.Text("クラス"), rows.Text("種目"));
      teams.Line(r.id, event, event ? RoundNamed(db_, *event, rows.Text("ラウンド")) : std::nullopt,
                 std::max<int64_t>(*staged_heat, 1), *staged_lane, Str(r.name));
    });
    named_twice = teams.Refused();
  }
  {
    Statement rows = s.Prepare(select);
    FedColumns cols(rows);
    // The slot each row fills as the rows are written: a heat and lane of a round, or a trial
    // order of the event, the one the row gives or its place among the rows of its heat taken.
    using Heat = std::tuple<std::string, std::string, std::string, int64_t>;
    std::map<Heat, int64_t> positions;
    std::map<std::tuple<std::string, std::string, int64_t, int64_t>, int64_t> taken_by;
    while (rows.Step()) {
      const FedRow r = cols.Read();
      const std::optional<int64_t> staged_heat = rows.OptInt64("組");
      const std::optional<int64_t> staged_lane = rows.OptInt64("レーン／試技順");
      if (const char* why = RowRefusal(kind, r, staged_heat, staged_lane, road(rows))) {
        refused.emplace_back(r.id, why);
        continue;
      }
      if (const auto twice = named_twice.find(r.id); twice != named_twice.end()) {
        refused.emplace_back(r.id, twice->second);
        continue;
      }
      if (kind != 1 && kind != 2 && !field) continue;
      const int64_t heat = staged_heat.value_or(0) > 0 ? *staged_heat : 1;
      const int64_t lane = std::max<int64_t>(staged_lane.value_or(0), 0);
      const Heat at{rows.Text("クラス"), rows.Text("種目"), rows.Text("ラウンド"), heat};
      int64_t order = lane;
      if (field) {
        const int64_t position = ++positions[at];
        if (lane == 0) order = position;
      } else if (lane == 0) {
        continue;  // no lane: a result alone, in the next row of its heat
      }
      // However the line spells the event, as the rows find it.
      const auto [first, added] =
          taken_by.try_emplace({EventIndex::Key(std::get<0>(at), std::get<1>(at)),
                                field ? "" : std::get<2>(at), field ? 0 : heat, order},
                               r.id);
      if (!added) {
        // Written, it would take the other's slot: refused, and its place goes to the next row.
        if (field) --positions[at];
        refused.emplace_back(r.id, SlotTakenError(field ? 0 : heat, order, first->second));
        continue;
      }
      if (field) orders.emplace_back(r.id, order);
    }
  }
  for (const auto& [id, why] : refused) {
    s.Execute("UPDATE " + Q(table) + " SET [拒否] = ? WHERE [ID] = ?", why, id);
  }
  for (const auto& [id, order] : orders) {
    s.Execute("UPDATE " + Q(table) + " SET [枠] = ? WHERE [ID] = ?", order, id);
  }
  return table;
}

std::string FederationImport::Collisions(int kind, const std::vector<size_t>& files,
                                         const std::vector<std::string>& names) {
  if (files.size() < 2) return "";
  std::string rows;
  for (const size_t i : files) {
    rows +=
        (rows.empty() ? "(SELECT * FROM " : " UNION ALL SELECT * FROM ") + Q(StagedFileTable(i));
  }
  rows += ")";
  // What a row fills: a heat of a round (track and relay, a heat of 0 or none being heat 1), a
  // trial order of the event (field rows of every round share them; a row without one takes its
  // place among the rows of its heat in its file), or the road event's one heat.
  std::string round = "''";
  std::string place = "0";
  if (kind == 1 || kind == 2) {
    round = "IFNULL([ラウンド], '')";
    place = "CASE WHEN IFNULL([組], 0) <= 0 THEN 1 ELSE [組] END";
  } else if (kind >= 3 && kind <= 5) {
    place = "IFNULL([枠], 0)";
  }
  Statement st = staging_.db().Prepare(
      "SELECT [クラス], [種目], r, p, MIN([ファイル順]), MAX([ファイル順]) FROM (SELECT [クラス], "
      "[種目], " +
      round + " AS r, " + place + " AS p, [ファイル順], [ID] FROM " + rows +
      " WHERE [クラス] IS NOT NULL AND [種目] IS NOT NULL AND [拒否] IS NULL)"
      " GROUP BY [クラス] COLLATE JET, [種目] COLLATE JET, r, p"
      " HAVING COUNT(DISTINCT [ファイル順]) > 1"
      " ORDER BY MIN([ファイル順] * 1000000000 + [ID])");
  // Each pair of files once, with the first heat or trial order they share.
  std::set<std::pair<int64_t, int64_t>> named;
  std::string out;
  while (st.Step()) {
    const int64_t a = st.Int64(4), b = st.Int64(5);
    if (!named.insert({a, b}).second) continue;
    std::string what = st.Text(0) + " " + st.Text(1);
    if (!st.Text(2).empty()) what += " " + st.Text(2);
    if (kind == 1 || kind == 2) {
      what += " " + std::to_string(st.Int64(3)) + "組";
    } else if (kind != 6 && st.Int64(3) > 0) {
      what += " 試技順" + std::to_string(st.Int64(3));
    }
    out += "●" + names.at(static_cast<size_t>(a)) + "、" + names.at(static_cast<size_t>(b)) + " (" +
           what + ")\r\n";
  }
  return out;
}

std::string FederationImport::StagedFileTable(size_t index) {
  return "一時_陸連取込" + std::to_string(index + 1);
}

bool FederationImport::RunFiles(const std::vector<std::pair<int, std::string>>& files,
                                const std::vector<fs::path>& paths, const ImportHooks& hooks) {
  error_text_.clear();
  auto show_file = [&](size_t i) {
    if (!hooks.progress) return;
    hooks.progress->SetMsg(FederationProgressMessage(files[i].first));
    hooks.progress->SetFileName(i < paths.size() ? paths[i].filename().string() : "");
    hooks.progress->Refresh();
  };
  const bool committed = Traced("Frm9450.cmdExecute_Click", false, [&] {
    // A retry runs the whole run again: its transaction has undone the failed attempt.
    const int64_t abandoned = Mod0070::AbandonedStepCount();
    error_text_.clear();
    counters_ = RunCounters();
    to_rank_.clear();
    round_places_.clear();
    road_lanes_.clear();
    road_taken_.clear();
    held_athletes_.clear();
    kept_positions_.clear();
    Transaction tx(db_);
    events_ = std::make_unique<EventIndex>(db_);
    matcher_ = std::make_unique<CompetitorMatcher>(db_);
    athletes_ = std::make_unique<views::AthleteRows>(db_);
    relay_members_ = std::make_unique<RelayMembers>(db_);
    // A competition made for the files takes the settings they say nothing of first: the
    // excluded division tells a ranking group the files wrote as a class.
    Update_FixedProperties();
    // Every file is read before any is taken, each into a table of its own: an event's rounds
    // are set up from the rows of every ticked file that names them, and its slots are emptied
    // once in a run, so that no file empties what another has filled.
    std::vector<std::string> tables(files.size());
    std::vector<std::string> read_errors(files.size());
    std::vector<int> kinds;
    for (size_t i = 0; i < files.size(); ++i) {
      const int kind = files[i].first;
      show_file(i);
      std::string before;
      before.swap(error_text_);
      if (i < paths.size()) {
        Read_CSV(*Cp932LineReader::Open(paths[i]), kind);
      } else {
        Read_CSV(files[i].second, kind);
      }
      read_errors[i].swap(error_text_);
      error_text_.swap(before);
      tables[i] = StageFile(i, kind);
      if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
    }
    // Two files that fill the same heat or trial order would overwrite each other's rows.
    std::vector<std::string> names;
    for (size_t i = 0; i < files.size(); ++i) {
      names.push_back(i < paths.size() ? paths[i].filename().string()
                                       : std::to_string(i + 1) + "番目のファイル");
    }
    std::string collisions;
    for (const int kind : kinds) {
      std::vector<size_t> of_kind;
      for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].first == kind) of_kind.push_back(i);
      }
      collisions += Collisions(kind, of_kind, names);
    }
    if (!collisions.empty()) {
      MsgBox(
          std::string(kFederationFilesCollide) + "\r\n" + collisions + kFederationNothingImported,
          MsgButtons::kOk, MsgIcon::kExclamation, kFederationImportCaption);
      return false;
    }
    bool properties_written = false;
    for (const int kind : kinds) {
      std::vector<std::string> of_kind;
      for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].first == kind) of_kind.push_back(tables[i]);
      }
      round_places_.clear();
      road_lanes_.clear();
      road_taken_.clear();
      // Files of a kind none of whose lines is taken change nothing, as they change nothing read
      // alone: the events and rounds set up for them go.
      Transaction kind_tx(db_);
      const RunCounters counted = counters_;
      bool taken = false;
      Add_Shumoku(kind, of_kind);
      for (size_t i = 0; i < files.size(); ++i) {
        if (files[i].first != kind) continue;
        show_file(i);
        error_text_ += read_errors[i];
        Update_Entry(kind, tables[i], hooks);
        taken = taken || first_accepted_;
        // The meet's properties come from the first row the run took, not from whatever the
        // file begins with; a file none of whose rows was taken gives none, and the run goes on.
        if (first_accepted_ && !properties_written) {
          Update_Property(tables[i], *first_accepted_);
          properties_written = true;
        }
      }
      // The kind's files are settled together, once all their lines are written: a file settled
      // alone would take the rows another file of the kind wrote for rows no line wrote.
      SettleKind();
      if (taken) {
        kind_tx.Commit();
      } else {
        kind_tx.Rollback();
        counters_ = counted;
      }
    }
    // Nothing taken from any file: the refused rows are listed, and nothing is changed.
    if (!properties_written) {
      if (!error_text_.empty()) ShowDataCheckBox(error_text_, data_check_type::kWarning);
      MsgBox(std::string(kFederationNoRows) + "\r\n" + kFederationNothingImported, MsgButtons::kOk,
             MsgIcon::kExclamation, kFederationImportCaption);
      return false;
    }
    counters_.Raise(db_, matcher_->ChangedMasters());
    // A step that failed and was passed over (the ranking of a round, say) leaves the run
    // incomplete: nothing is kept.
    if (Mod0070::AbandonedStepCount() != abandoned) throw LeaveProcedure{};
    if (hooks.before_commit) hooks.before_commit();
    tx.Commit();
    views::TellNextRound(db_);
    return true;
  });
  relay_members_.reset();
  athletes_.reset();
  matcher_.reset();
  events_.reset();
  for (size_t i = 0; i < files.size(); ++i) {
    staging_.db().ExecScript("DROP TABLE IF EXISTS " + Q(StagedFileTable(i)));
  }
  return committed;
}

}  // namespace ryvale::exchange
