#include "exchange/csv_import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "core/cp932.h"
#include "core/entry_slots.h"
#include "core/error.h"
#include "core/error_handling.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "core/width_kana.h"
#include "exchange/competitor_matching.h"
#include "exchange/import_rows.h"
#include "programme/entry_clear.h"
#include "ranking/result_checks.h"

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
  columns.grade = std::string(TrimBlankView(d.grade));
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
  // The trial order's result was another entrant's, or one the operator agreed to lose.
  c.sql
      .Get(
          "UPDATE [マスタ_フィールド] SET [記録] = NULL, [風] = NULL, [公認記録] = NULL,"
          " [公認風] = NULL, [順位] = NULL, [推定順位] = NULL, [失格棄権] = NULL, [備考] = NULL"
          " WHERE [ID] = ?")
      .BindAll(slot->id)
      .Run();
  WriteEntryCompetitor(c, "マスタ_フィールド", slot->id, l, bib, false);
}

constexpr KindRows<RowContext, EntryLine> kEntryRows = {EntryIndividual, EntryRelay, EntryField};

// ---- result rows ------------------------------------------------------------------------------

struct ResultLine {
  int64_t id;
  std::string division, event, round_name;
  int64_t heat = 0, lane = 0;
  // A relay runner's leg: the line's place among the lines of its team (same heat and lane) in
  // the order of the file, so that a leg left empty keeps the runners after it on their legs.
  int leg = 0;
  OptText place, bib, name, reading, grade, affiliation, affiliation_reading, prefecture, record,
      wind;
  // A field line's official mark and its wind, as the results export writes them.
  OptText official, official_wind;
  // The row's remark: a free one with the record words the meet's own records work out again.
  OptText remark;
};

void ResultTrack(RowContext& c, const ResultLine& l) {
  const int pos = c.positions.Next({c.event_id, c.round, l.heat});
  if (c.positions.FirstWritten({c.event_id, c.round, l.heat})) WriteHeatWind(c, l.heat, l.wind);
  std::optional<TrackResult> res = FindTrackResult(c, l.heat, l.lane, pos);
  if (!res) {
    AppendRowError(c.errors, l.id, kHeatLaneError);
    return;
  }
  // The athlete takes the file's status: none unless the place column holds a status word.
  res->status.reset();
  LineSays says = ApplyPlace(l.place, res->status, res->place);
  says.status = true;
  res->lane = l.lane;
  if (!l.record) {
    res->time = std::nullopt;
  } else if (OptInt t = TimeNumber(*l.record, 6)) {
    res->time = t;
  }
  if (l.remark) res->remark = l.remark;
  SaveTrackResult(c, *res, l.remark.has_value(), says);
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
  OptInt bib;
  if (!RowBib(c, l.id, l.bib, bib)) return;
  if (!found->has_team) {
    TeamFirstRow(c, l.id, slot, l.heat, l.lane, Str(l.affiliation), Str(l.prefecture), l.place,
                 l.record, true, [&](TrackResult& res) {
                   if (l.remark) res.remark = l.remark;
                   return false;
                 });
    // The team's reading stands in the affiliation reading of its line.
    c.db.Execute("UPDATE [マスタ_Rエントリー] SET [チーム名カナ] = ? WHERE [ID] = ?",
                 FitToColumn("マスタ_Rエントリー", "チーム名カナ", Str(l.affiliation_reading)),
                 slot);
    if (c.relay_members) c.relay_members->Restore(c.event_id, c.round, slot, Str(l.affiliation));
  }
  // A ninth line of a team adds no runner.
  if (!l.name) return;
  const int place = RunnerPlace(c, slot, bib, *l.name, l.leg);
  if (place == 0) return;
  const char* t = "マスタ_Rエントリー";
  const std::string k = std::to_string(place);
  // The prefecture of a team's first line is the team's, not its first runner's.
  CompetitorData d{bib, Str(l.name), Str(l.reading), Str(l.grade), "", "", ""};
  MatchOptions o;
  o.write_affiliation = false;
  o.write_prefecture = false;
  CompetitorData stored;
  const bool outside = c.matcher.Match(c.master, d, o, &stored);
  if (!stored.name.empty()) d.name = stored.name;
  c.db.Execute("UPDATE [マスタ_Rエントリー] SET [走順" + k + "] = ?, [ナンバー" + k +
                   "] = ?, [競技者名" + k + "] = ?, [学年" + k + "] = ?, [マスタ外" + k +
                   "] = ? WHERE [ID] = ?",
               l.leg, bib, FitToColumn(t, "競技者名" + k, d.name),
               FitToColumn(t, "学年" + k, Str(l.grade)), outside, slot);
  if (SchemaAtLeast("2008/01/01")) {
    c.db.Execute("UPDATE [マスタ_Rエントリー] SET [競技者名カナ" + k + "] = ? WHERE [ID] = ?",
                 FitToColumn(t, "競技者名カナ" + k, Str(l.reading)), slot);
  }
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
  if (l.remark) f->remark = l.remark;
  if (l.wind) {
    if (OptInt w = DigitsNumber(*l.wind, 6)) f->wind = w;
  }
  // The athlete takes the file's status, as a track row does.
  f->status.reset();
  LineSays says = ApplyPlace(l.place, f->status, f->place);
  says.status = true;
  WriteFieldResult(c, *f, LineCompetitor(l, bib), says);
  // The official mark of a wind-aided best, and its wind ("記録なし": no legal mark, 0).
  if (l.official) {
    const OptInt official =
        l.official->find("記録") != std::string::npos ? OptInt(0) : DigitsNumber(*l.official, 6);
    const OptInt wind = l.official_wind ? DigitsNumber(*l.official_wind, 6) : OptInt();
    if (official) {
      c.db.Execute("UPDATE [マスタ_フィールド] SET [公認記録] = ?, [公認風] = ? WHERE [ID] = ?",
                   official, wind, f->id);
    }
  }
}

constexpr KindRows<RowContext, ResultLine> kResultRows = {ResultTrack, ResultRelay, ResultField};

// A time written in seconds beyond a minute, as an event that shows its times in seconds writes
// one ("100秒50").
bool SecondsPastMinute(std::string_view record) {
  const std::string t = widthkana::ToNarrow(record);
  const size_t s = t.find("秒");
  if (s == std::string::npos || t.find("分") != std::string::npos) return false;
  return DigitsNumber(Mod0000::TrimSpaces(t.substr(0, s))).value_or(0) >= 60;
}

// A time as a road race's results write it: whole seconds after the minutes ("59分59秒",
// "1時間00分00秒"); a track time in minutes has its fraction after 秒 ("4分05秒12").
bool RoadTime(std::string_view record) {
  const std::string t = Mod0000::TrimSpaces(widthkana::ToNarrow(record));
  const std::string_view kSeconds = "秒";
  return t.size() > kSeconds.size() &&
         t.compare(t.size() - kSeconds.size(), kSeconds.size(), kSeconds) == 0 &&
         t.find("分") != std::string::npos;
}

// The sort key of a place: numbers as numbers, a status word or a text without digits after
// them.
int64_t PlaceKey(const OptText& place) {
  if (!place || !Mod0000::ParseStatus(*place).empty()) return std::numeric_limits<int64_t>::max();
  return DigitsNumber(*place).value_or(std::numeric_limits<int64_t>::max());
}

}  // namespace

EventClass ClassifyEventName(std::string_view name) {
  const std::string n = widthkana::ToNarrow(name);
  const int64_t distance = DigitsNumber(n).value_or(0);
  auto has = [&](std::string_view s) { return n.find(s) != std::string::npos; };
  EventClass c;
  if (has("R") || has("ﾘﾚｰ")) {
    c = {EventClass::kRelay, 1, false, distance <= 450 ? 0 : 1};
  } else if (has("k") || has("K") || has("ﾏﾗｿﾝ") || has("駅伝") || has("ﾛｰﾄﾞ")) {
    // A road race: a distance in km, or a marathon, an ekiden or a road race by name.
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

EventClasses::EventClasses(Database& db)
    : st_(db.Prepare("SELECT [種目種類], IFNULL([風計測], 0), IFNULL([タイム表示], 0)"
                     " FROM [マスタ_実施競技] WHERE [ID] = ?")) {}

EventClass EventClasses::Of(std::optional<int64_t> id, std::string_view name, bool* stored) {
  EventClass c;
  bool own = false;
  if (id) {
    st_.Reset();
    st_.BindAll(*id);
    if (st_.Step() && !st_.IsNull(0) && st_.Int64(0) >= 0 && st_.Int64(0) <= 2) {
      own = true;
      c.kind = static_cast<int>(st_.Int64(0));
      c.wind = st_.Int64(1) != 0;
      c.display = static_cast<int>(st_.Int64(2));
      c.category = c.kind == 1 ? EventClass::kRelay
                   : c.kind == 0
                       ? (c.display == time_display::kRoad ? EventClass::kRoad : EventClass::kTrack)
                   : c.display == time_display::kPoints ? EventClass::kCombined
                                                        : EventClass::kField;
    }
    st_.Reset();
  }
  if (stored) *stored = own;
  return own ? c : ClassifyEventName(name);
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

namespace {

// Staged columns by position (StagingColumns order).
namespace entry_col {
constexpr int kDivision = 0, kEvent = 2, kHeat = 3, kLane = 4, kBib = 6, kName = 7, kReading = 8,
              kGrade = 9, kAffiliation = 10, kAffiliationReading = 11, kPrefecture = 12,
              kGroup = 13;
}
namespace result_col {
constexpr int kDivision = 0, kEvent = 1, kRound = 2, kHeat = 3, kPlace = 4, kLane = 5, kBib = 6,
              kName = 7, kReading = 8, kGrade = 9, kAffiliation = 10, kAffiliationReading = 11,
              kPrefecture = 12, kRecord = 13, kWind = 14, kOfficial = 15, kOfficialWind = 16,
              kRemark = 17;
}

OptText Opt(std::string_view v) { return v.empty() ? OptText() : OptText(std::string(v)); }

bool BibRefused(std::string_view bib) {
  bool ok = true;
  ParseBib(bib, ok);
  return !ok;
}

// The highest heat an event holds, and the highest lane or trial order of its class.
constexpr int64_t kMostHeats = 99;
int64_t MostLanes(const EventClass& cls) {
  return cls.category == EventClass::kRelay || cls.category == EventClass::kTrack ? 99 : 899;
}

// Per group of staged rows: the heats and lanes they ask for (クエリ_種目設定, クエリ_2種目設定).
struct GroupSize {
  int64_t first_id = 0;
  std::optional<int64_t> max_heat, max_lane;
  int64_t count = 0;
  OptText record;  // the first record of the group
  // A line that reaches a lane of the round: the round is one the file fills.
  bool fills = false;
  void Take(int64_t id, const OptInt& heat, const OptInt& lane) {
    if (count++ == 0) first_id = id;
    fills = fills || (heat && lane);
    if (heat && (!max_heat || *heat > *max_heat)) max_heat = heat;
    if (lane && (!max_lane || *lane > *max_lane)) max_lane = lane;
  }
  int64_t Heats() const { return max_heat.value_or(0); }
  int64_t Lanes() const { return max_lane ? *max_lane : count; }
};

// The columns of a staged line that name its athlete and his slot; `round` -1 where the file
// has none (an entry file).
struct AthleteColumns {
  int division, event, round, heat, lane, bib, name;
};

// The lines, of those no check refused, that name an athlete another line of their round or
// field event names, with their row errors (AthleteLines): a line names him by bib or name (a
// track results line without a name is a result of nobody; a relay's lines name the runners of
// one team). The field rows the file does not name stay as they are: of two lines, the one
// naming him in the trial order he holds is kept.
std::map<int64_t, std::string> NamedTwice(Database& db, const StagedRows& rows,
                                          const std::vector<const char*>& refusals,
                                          const AthleteColumns& col,
                                          const std::function<int(size_t row)>& kind_of) {
  std::map<int64_t, std::pair<size_t, std::string>> field_lines;  // line -> row, athlete
  const AthleteLines named([&](const AthleteLines::Take& take) {
    for (size_t i = 0; i < rows.size(); ++i) {
      if (refusals[i]) continue;
      const std::string_view division = rows.Text(i, col.division);
      const std::string_view event = rows.Text(i, col.event);
      if (division.empty() || event.empty()) continue;
      const OptInt heat = rows.Int(i, col.heat), lane = rows.Int(i, col.lane);
      const int kind = kind_of(i);
      if (kind == 1 || !lane || (kind == 0 && !heat)) continue;
      if (kind == 0 && col.round >= 0 && rows.Text(i, col.name).empty()) continue;
      const std::optional<LineAthlete> who =
          NamedAthlete(rows.Text(i, col.bib), rows.Text(i, col.name));
      if (!who) continue;
      // In any heat of the round.
      std::string scope = EventIndex::Key(division, event);
      if (kind != 2) {
        scope += '\x1f';
        if (col.round >= 0) scope += std::string(rows.Text(i, col.round));
      } else {
        field_lines.try_emplace(rows.Id(i), i, who->key);
      }
      take(scope, *who, rows.Id(i));
    }
  });
  std::unique_ptr<EventIndex> events;
  auto event_of = [&](size_t i) {
    if (!events) events = std::make_unique<EventIndex>(db);
    return events->Find(rows.Text(i, col.division), rows.Text(i, col.event));
  };
  std::map<int64_t, std::string> refused = named.Refused([&](int64_t line) {
    const auto f = field_lines.find(line);
    if (f == field_lines.end()) return false;
    const size_t i = f->second.first;
    const std::optional<int64_t> id = event_of(i);
    return id && HoldsTrialOrder(db, *id, *rows.Int(i, col.lane), f->second.second);
  });
  FieldMoves moves(db);
  for (size_t i = 0; i < rows.size(); ++i) {
    if (refusals[i] || refused.count(rows.Id(i)) || rows.Text(i, col.division).empty() ||
        rows.Text(i, col.event).empty() || kind_of(i) != 2)
      continue;
    const OptInt order = rows.Int(i, col.lane);
    const std::optional<LineAthlete> who =
        NamedAthlete(rows.Text(i, col.bib), rows.Text(i, col.name));
    if (!order || !who) continue;
    if (const std::optional<int64_t> id = event_of(i)) moves.Line(rows.Id(i), *id, *order, *who);
  }
  refused.merge(moves.Refused());
  return refused;
}

}  // namespace

CsvImport::CsvImport(Database& competition) : db_(competition) {}
CsvImport::~CsvImport() = default;

bool CsvImport::Data_Import(std::string_view bytes, const ImportHooks& hooks) {
  return Run([bytes] { return std::make_unique<Cp932LineReader>(bytes); }, hooks);
}

bool CsvImport::Data_ImportFile(const std::filesystem::path& file, const ImportHooks& hooks) {
  return Run([&file] { return Cp932LineReader::Open(file); }, hooks);
}

bool CsvImport::Run(const std::function<std::unique_ptr<Cp932LineReader>()>& open,
                    const ImportHooks& hooks) {
  error_text_.clear();
  layout_ = 0;
  const bool committed = Traced("Frm9010.Data_Import", false, [&] {
    // A retry runs the whole run again: its transaction has undone the failed attempt.
    const int64_t abandoned = Mod0070::AbandonedStepCount();
    error_text_.clear();
    counters_ = RunCounters();
    extra_rounds_.clear();
    event_of_.clear();
    round_of_.clear();
    result_classes_.clear();
    road_timed_.clear();
    taken_ = 0;
    SetProgress(hooks, 0);
    try {
      std::unique_ptr<Cp932LineReader> reader = open();
      std::string line;
      const bool any = reader->Next(line);
      layout_ = Get_Rayout(any ? std::string_view(line) : std::string_view());
      rows_ = std::make_unique<StagedRows>(layout_ == 1 ? kCsvEntryTable : kCsvResultTable);
      for (bool more = any; more; more = reader->Next(line)) {
        const auto id = static_cast<int64_t>(reader->LineNumber());
        if (HasControlCharacter(line)) {
          AppendRowError(error_text_, id, kControlCharacterError);
        } else if (!NothingButSeparators(line)) {
          rows_->Add(id, line);
        }
      }
    } catch (const LineRefusal& e) {
      // A file that is no Shift-JIS text is refused as it stands: a retry reads the same bytes.
      error_text_.clear();
      MsgBox(std::string(e.what()) + "\r\n" + kCsvImportStopped, MsgButtons::kOk,
             MsgIcon::kCritical, kCsvImportCaption);
      return false;
    }
    std::optional<Transaction> tx;
    if (layout_ == 1) {
      PlanEntries();
      if (!AskAndBegin(tx)) return false;
    } else {
      tx.emplace(db_);
    }
    events_ = std::make_unique<EventIndex>(db_);
    event_reader_ = std::make_unique<EventReader>(db_);
    matcher_ = std::make_unique<CompetitorMatcher>(db_);
    athletes_ = std::make_unique<views::AthleteRows>(db_);
    relay_members_ = std::make_unique<RelayMembers>(db_);
    refused_slots_ = std::make_unique<RefusedSlots>(db_);
    if (layout_ == 1) {
      SetProgress(hooks, 20);
      SetProgress(hooks, 40);
      Add_Shumoku0();
      SetProgress(hooks, 60);
      UpdateEntry0(hooks);
      athletes_->Settle();
    } else {
      SetProgress(hooks, 15);
      DataHosei();
      SetProgress(hooks, 30);
      Add_Shumoku1();
      SetProgress(hooks, 60);
      UpdateEntry1(hooks);
    }
    // A step that failed and was passed over leaves the run incomplete: nothing is kept.
    if (Mod0070::AbandonedStepCount() != abandoned) throw LeaveProcedure{};
    // Nothing to take: the refused lines are listed, and nothing is changed.
    if (taken_ == 0) {
      if (!error_text_.empty()) ShowDataCheckBox(error_text_, data_check_type::kWarning);
      MsgBox(kCsvNoLines, MsgButtons::kOk, MsgIcon::kExclamation, kCsvImportCaption);
      return false;
    }
    counters_.Raise(db_, matcher_->ChangedMasters());
    if (hooks.before_commit) hooks.before_commit();
    tx->Commit();
    athletes_->Tell();
    SetProgress(hooks, 100);
    return true;
  });
  refused_slots_.reset();
  relay_members_.reset();
  athletes_.reset();
  matcher_.reset();
  event_reader_.reset();
  events_.reset();
  return committed;
}

// The events an entry file fills, in order of their first line taken, with what they ask for.
struct EntryGroup {
  std::string division, event;
  EventClass cls;
  GroupSize size;
  std::set<int64_t> orders;  // the trial orders a field event's lines name
};
struct EntryPlan {
  std::vector<EntryGroup> groups;
};

// What an entry file would write over: the entries and results of the rounds whose slots it
// empties and of the trial orders it names.
struct EntryWrittenOver : HeldRows {
  bool entries = false;
  int64_t results = 0;
  std::string events;  // one line per event, CR before each
};

void CsvImport::PlanEntries() {
  namespace col = entry_col;
  const StagedRows& rows = *rows_;
  refusals_.assign(rows.size(), nullptr);
  clashes_.clear();
  plan_ = std::make_unique<EntryPlan>();
  const EventIndex events(db_);
  EventClasses classes(db_);
  // Each event the file names, however it spells it, as the meet finds its events: its class
  // and its group once a line of it is taken.
  struct Named {
    EventClass cls;
    size_t group = std::numeric_limits<size_t>::max();
  };
  std::map<std::string, Named> named;
  // The line that took each individual slot or trial order first.
  std::map<std::tuple<const Named*, int64_t, int64_t>, int64_t> taken_by;
  std::vector<Named*> named_of(rows.size(), nullptr);
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string_view division = rows.Text(i, col::kDivision);
    const std::string_view event = rows.Text(i, col::kEvent);
    if (division.empty() || event.empty()) continue;
    auto [at, first_named] = named.try_emplace(EventIndex::Key(division, event));
    Named& n = at->second;
    named_of[i] = &n;
    if (first_named) n.cls = classes.Of(events.Find(division, event), event);
    const EventClass& cls = n.cls;
    const OptInt heat = rows.Int(i, col::kHeat);
    const OptInt lane = rows.Int(i, col::kLane);
    if (cls.kind == 2) {
      if (!lane || *lane < 1 || *lane > MostLanes(cls)) refusals_[i] = kTrialOrderError;
    } else if (!heat || !lane || *heat < 1 || *heat > kMostHeats || *lane < 1 ||
               *lane > MostLanes(cls)) {
      refusals_[i] = kHeatLaneError;
    }
    if (!refusals_[i] && BibRefused(rows.Text(i, col::kBib))) refusals_[i] = kBibError;
  }
  // An athlete named on two lines of a heat or field event is entered from one.
  const std::map<int64_t, std::string> named_twice =
      NamedTwice(db_, rows, refusals_,
                 {col::kDivision, col::kEvent, -1, col::kHeat, col::kLane, col::kBib, col::kName},
                 [&](size_t i) { return named_of[i]->cls.kind; });
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!named_of[i] || refusals_[i]) continue;
    Named& n = *named_of[i];
    const EventClass& cls = n.cls;
    const std::string_view division = rows.Text(i, col::kDivision);
    const std::string_view event = rows.Text(i, col::kEvent);
    const OptInt heat = rows.Int(i, col::kHeat);
    const OptInt lane = rows.Int(i, col::kLane);
    if (const auto twice = named_twice.find(rows.Id(i)); twice != named_twice.end()) {
      clashes_[i] = twice->second;
      continue;
    }
    // A relay team takes one line per runner; an entrant takes one slot.
    if (cls.kind != 1) {
      const int64_t h = cls.kind == 2 ? 0 : *heat;
      const auto [by, first] = taken_by.try_emplace({&n, h, *lane}, rows.Id(i));
      if (!first) {
        clashes_[i] = SlotTakenError(h, *lane, by->second);
        continue;
      }
    }
    if (n.group == std::numeric_limits<size_t>::max()) {
      n.group = plan_->groups.size();
      plan_->groups.push_back({std::string(division), std::string(event), cls, {}, {}});
    }
    EntryGroup& g = plan_->groups[n.group];
    g.size.Take(rows.Id(i), heat, lane);
    if (cls.kind == 2) g.orders.insert(*lane);
  }
}

bool CsvImport::PlanStands() const {
  const EventIndex events(db_);
  EventClasses classes(db_);
  for (const EntryGroup& g : plan_->groups) {
    if (!(classes.Of(events.Find(g.division, g.event), g.event) == g.cls)) return false;
  }
  return true;
}

EntryWrittenOver CsvImport::ReadWrittenOver() const {
  EntryWrittenOver w;
  const EventIndex events(db_);
  EventReader reader(db_);
  // The event as the meet names it, whatever the file's spelling, and its round names.
  Statement names = db_.Prepare(
      "SELECT [部門名], [種目名], [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2]"
      " FROM [マスタ_実施競技] WHERE [ID] = ?");
  Statement field = db_.Prepare(
      "SELECT *, [ナンバー] IS NOT NULL OR [競技者名] IS NOT NULL,"
      " [記録] IS NOT NULL OR [公認記録] IS NOT NULL OR [失格棄権] IS NOT NULL"
      " OR [順位] IS NOT NULL FROM [マスタ_フィールド] WHERE [種目ID] = ?");
  for (const EntryGroup& g : plan_->groups) {
    const std::optional<int64_t> id = events.Find(g.division, g.event);
    if (!id) continue;
    bool entries = false;
    int64_t results = 0;
    names.Reset();
    names.BindAll(*id);
    const bool named = names.Step();
    std::string where = named ? names.Text(0) + " " + names.Text(1) : g.division + " " + g.event;
    if (g.cls.kind == 2) {
      field.Reset();
      field.BindAll(*id);
      const int n = field.ColumnCount();
      while (field.Step()) {
        if (!g.orders.count(field.Int64("試技順"))) continue;
        const bool entry = field.Int64(n - 2) != 0, result = field.Int64(n - 1) != 0;
        if (!entry && !result) continue;
        entries = entries || entry;
        results += result ? 1 : 0;
        std::vector<DbValue>& values = w.held[{"[マスタ_フィールド]", field.Int64("ID")}];
        for (int c = 0; c < n - 2; ++c) values.push_back(field.Value(c));
      }
      // Its individual slots are emptied too: an event read as a field event by its name may
      // hold entrants and results there.
      const Mod4000::Overwritten o =
          Mod4000::ReadOverwritten(db_, static_cast<int32_t>(*id), {0, 1, 2});
      w.held.insert(o.held.begin(), o.held.end());
      entries = entries || o.entries;
      results += o.results;
    } else {
      const int round = reader.Read(*id).heats[0] > 0 ? 0 : 2;
      const Mod4000::Overwritten o =
          Mod4000::ReadOverwritten(db_, static_cast<int32_t>(*id), {static_cast<int16_t>(round)});
      w.held.insert(o.held.begin(), o.held.end());
      entries = o.entries;
      results = o.results;
      if (named && !names.Text(2 + round).empty()) where += " " + names.Text(2 + round);
    }
    names.Reset();
    if (!entries && results == 0) continue;
    w.entries = w.entries || entries;
    w.results += results;
    w.events += "\r" + where + "：" + Mod4000::HeldWhat(entries, results);
  }
  return w;
}

bool CsvImport::AskAndBegin(std::optional<Transaction>& tx) {
  bool asked = false;
  for (;;) {
    const EntryWrittenOver agreed = ReadWrittenOver();
    if (agreed.entries || agreed.results > 0) {
      Mod4000::Overwritten held;
      held.entries = agreed.entries;
      held.results = agreed.results;
      const char* ask =
          agreed.results > 0 ? "エントリーを上書きし、記録を消去しますか？" : "上書きしますか？";
      const std::string question =
          (asked ? held.QuestionAgain(ask) : held.Question(ask)) + agreed.events;
      if (MsgBox(question, MsgButtons::kYesNo, MsgIcon::kExclamation, kCsvImportCaption) !=
          MsgAnswer::kYes) {
        return false;
      }
      asked = true;
    }
    // Read again under the write lock: another user may have typed into them, or changed an
    // event's kind, wind flag or time display, meanwhile; the file fills the events as they stand.
    tx.emplace(db_);
    if (!PlanStands()) PlanEntries();
    if (!ReadWrittenOver().HoldsMoreThan(agreed)) return true;
    tx.reset();
  }
}

void CsvImport::Add_Shumoku0() {
  TraceScope trace("Frm9010.Add_Shumoku0");
  const std::array<std::string, 3> names = RoundNames(db_);
  Statement update = db_.Prepare(
      "UPDATE [マスタ_実施競技] SET [種目種類] = ?, [風計測] = ?, [タイム表示] = ?,"
      " [組数0] = ?, [組数1] = ?, [組数2] = ?, [レーン数0] = ?, [レーン数1] = ?,"
      " [レーン数2] = ? WHERE [ID] = ?");
  for (const EntryGroup& group : plan_->groups) {
    const GroupSize& g = group.size;
    const std::string& division = group.division;
    const std::string& event = group.event;
    const int64_t wanted_heats = g.Heats();
    const int64_t wanted_lanes = g.Lanes();
    std::optional<int64_t> found = events_->Find(division, event);
    int64_t id;
    if (found) {
      id = *found;
    } else {
      id = events_->Add(division, event);
      db_.Execute(
          "UPDATE [マスタ_実施競技] SET [ラウンド呼称0] = ?, [ラウンド呼称1] = ?,"
          " [ラウンド呼称2] = ? WHERE [ID] = ?",
          NullIfEmpty(names[0]), NullIfEmpty(names[1]), NullIfEmpty(names[2]), id);
    }
    ImportEvent e = event_reader_->Read(id);
    const int r = e.heats[0] > 0 ? 0 : 2;
    const int64_t heats = RaiseCount(e.heats[r], wanted_heats, 99);
    const EventClass& cls = group.cls;
    int64_t lanes;
    if (cls.category == EventClass::kRelay || cls.category == EventClass::kTrack) {
      lanes = RaiseCount(e.lanes[r], wanted_lanes, 99);
    } else {
      lanes = std::min<int64_t>(wanted_lanes, 899);
      e.lanes[2] = lanes;
      e.heats[2] = 1;
    }
    update.Reset();
    update.BindAll(cls.kind, cls.wind, cls.display, e.heats[0], e.heats[1], e.heats[2], e.lanes[0],
                   e.lanes[1], e.lanes[2], id);
    update.Run();
    e.kind = cls.kind;
    // Who held the result rows before the slots are emptied: a result goes with its athlete.
    if (found) athletes_->Hold(id);
    MakeSlots(db_, e, r, heats, lanes);
    if (cls.kind == 2) {
      // The trial orders the file names lose their results: the event is no longer as it was
      // received or recorded.
      Mod4000::FieldMarksClear(db_, static_cast<int32_t>(id));
      counters_.AllRounds(id);
    } else {
      // The round's slots are emptied: no result stays in a lane for whoever the file puts there.
      Mod4000::EntryRecordClear(db_, false, true, {static_cast<int32_t>(id)},
                                static_cast<int16_t>(r));
      counters_.Round(id, r);
    }
  }
  AddMissingCounterRows(db_);
}

void CsvImport::UpdateEntry0(const ImportHooks& hooks) {
  TraceScope trace("Frm9010.UpdateEntry0");
  namespace col = entry_col;
  const StagedRows& rows = *rows_;
  std::vector<size_t> order;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows.Text(i, col::kDivision).empty() && !rows.Text(i, col::kEvent).empty()) {
      order.push_back(i);
    }
  }
  // By division and event, then line: the few names are ranked once, the lines sorted by rank.
  // The spellings of one event share the rank of the first.
  std::map<std::pair<std::string_view, std::string_view>, size_t> ranks;
  for (size_t i : order)
    ranks.try_emplace({rows.Text(i, col::kDivision), rows.Text(i, col::kEvent)});
  std::map<std::string, size_t> event_ranks;
  for (auto& [names, rank] : ranks) {
    rank = event_ranks.try_emplace(EventIndex::Key(names.first, names.second), event_ranks.size())
               .first->second;
  }
  std::vector<std::pair<size_t, int64_t>> keys(rows.size());
  for (size_t i : order) {
    keys[i] = {ranks[{rows.Text(i, col::kDivision), rows.Text(i, col::kEvent)}], rows.Id(i)};
  }
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  const auto total = static_cast<int64_t>(order.size());
  StatementCache sql(db_);
  HeatPositions positions;
  Statement slots_query = db_.Prepare(kEntrySlotsQuery);
  std::map<std::pair<int64_t, int64_t>, int64_t> slots;
  std::string_view prev_division, prev_event;
  bool started = false;
  ImportEvent e;
  int round = 2;
  int64_t done = 0;
  for (size_t i : order) {
    const std::string_view division = rows.Text(i, col::kDivision);
    const std::string_view event = rows.Text(i, col::kEvent);
    if (!started || division != prev_division || event != prev_event) {
      started = true;
      prev_division = division;
      prev_event = event;
      e = event_reader_->Find(*events_, division, event);
      round = e.heats[0] > 0 ? 0 : 2;
      if (e.id != 0 && e.kind == 0) ReadEntrySlots(slots_query, e.id, round, slots);
    }
    const int64_t id = rows.Id(i);
    if (const auto clash = clashes_.find(i); clash != clashes_.end()) {
      AppendRowError(error_text_, id, clash->second);
    } else if (const char* refused = Refusal(i)) {
      AppendRowError(error_text_, id, refused);
    } else if (e.id == 0) {
      AppendRowError(error_text_, id, kRoundError);
    } else {
      EntryLine l{id,
                  rows.Int(i, col::kHeat),
                  rows.Int(i, col::kLane),
                  Opt(rows.Text(i, col::kBib)),
                  Opt(rows.Text(i, col::kName)),
                  Opt(rows.Text(i, col::kReading)),
                  Opt(rows.Text(i, col::kGrade)),
                  Opt(rows.Text(i, col::kAffiliation)),
                  Opt(rows.Text(i, col::kAffiliationReading)),
                  Opt(rows.Text(i, col::kPrefecture)),
                  Opt(rows.Text(i, col::kGroup))};
      RowContext c{db_,         sql,       *matcher_,
                   error_text_, positions, e.id,
                   round,       e.master,  e.kind == 0 ? &slots : nullptr};
      const size_t errors_before = error_text_.size();
      GuardedKindRow(l.id, e.kind, c, l, kEntryRows);
      if (error_text_.size() == errors_before) ++taken_;
    }
    ++done;
    SetProgress(hooks, ProgressValue(done, total, 60, 40));
  }
}

void CsvImport::DataHosei() {
  TraceScope trace("Frm9010.DataHosei");
  namespace col = result_col;
  StagedRows& rows = *rows_;
  std::string division, event, round_name;
  std::string heat_text, lane_text;
  int position = 0;
  // Inside an overall or prefectural block of the results export.
  bool in_block = false;
  std::string classified;
  bool relay = false;
  continued_.assign(rows.size(), false);
  // Known before any event's class is asked for.
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!rows.Text(i, col::kEvent).empty() && RoadTime(rows.Text(i, col::kRecord))) {
      road_timed_.emplace(rows.Text(i, col::kDivision), rows.Text(i, col::kEvent));
    }
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    const int64_t id = rows.Id(i);
    OptInt heat = rows.Int(i, col::kHeat);
    OptInt lane = rows.Int(i, col::kLane);
    const bool named = !rows.Text(i, col::kName).empty();
    const bool continuation = rows.Text(i, col::kEvent).empty();
    continued_[i] = continuation;
    if (!continuation) {
      // The overall ranking and the prefectural list repeat rows of the rounds (or of no round):
      // without a heat they are no round of their own, and neither are their runner lines.
      const std::string_view rn = rows.Text(i, col::kRound);
      in_block = !heat && (rn == "総合" || rn == "県出場");
    }
    if (in_block) {
      rows.SetText(i, col::kDivision, "");
      rows.SetText(i, col::kEvent, "");
      continue;
    }
    if (continuation) {
      // A continuation row before any row with an event name has nothing to continue.
      if (heat_text.empty()) {
        AppendRowError(error_text_, id, kHeatLaneError);
        continue;
      }
      rows.SetText(i, col::kDivision, division);
      rows.SetText(i, col::kEvent, event);
      rows.SetText(i, col::kRound, round_name);
      if (std::stoll(heat_text) > 0) heat = std::stoll(heat_text);
      int64_t l = 0;
      for (char ch : lane_text) {
        if (ch < '0' || ch > '9') break;
        l = l * 10 + (ch - '0');
        if (l > 100000) break;
      }
      if (l > 0) lane = l;
    } else {
      const std::string_view d = rows.Text(i, col::kDivision);
      const std::string_view ev = rows.Text(i, col::kEvent);
      const std::string_view rn = rows.Text(i, col::kRound);
      if (d == division && ev == event && rn == round_name) {
        ++position;
      } else {
        position = 1;
      }
      division = d;
      event = ev;
      round_name = rn;
      if (!heat) {
        heat = 1;
        heat_text = "1";
      } else if (std::to_string(*heat) != heat_text) {
        position = 1;
        heat_text = std::to_string(*heat);
      }
      if (ev != classified) {
        classified = std::string(ev);
        relay = ResultEventClass(d, ev).kind == 1;
      }
      // A relay team's line passes its lane on to its runner lines, also without a first
      // runner.
      if (lane) {
        lane_text = named || relay ? std::to_string(*lane) : "0";
      } else if (named) {
        lane = position;
      }
    }
    rows.SetInt(i, col::kHeat, heat);
    rows.SetInt(i, col::kLane, lane);
  }
}

void CsvImport::Add_Shumoku1() {
  TraceScope trace("Frm9010.Add_Shumoku1");
  namespace col = result_col;
  const StagedRows& rows = *rows_;
  refusals_.assign(rows.size(), nullptr);
  struct QRow {
    std::string division, event, round_name;
    int64_t heats, lanes;
    OptText record;
    bool fills;
    bool lanes_given;  // some line names a lane: a count of lines is no count of lanes
  };
  // The rounds of the lines that no check refuses: events in order of their first line, the
  // rounds of an event in order of their first line.
  using RoundKey = std::tuple<std::string_view, std::string_view, std::string_view>;
  std::map<RoundKey, GroupSize> rounds;
  std::map<std::pair<std::string_view, std::string_view>, int64_t> event_first;
  // Events whose times the file writes in seconds past a minute ("100秒50").
  std::set<std::pair<std::string_view, std::string_view>> in_seconds;
  clashes_.clear();
  // The line that took each slot first, however the line spells its event; a relay team's
  // runner lines share its slot and its refusal.
  std::map<std::tuple<std::string, std::string_view, int64_t, int64_t>, int64_t> taken_by;
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string_view division = rows.Text(i, col::kDivision);
    const std::string_view event = rows.Text(i, col::kEvent);
    if (division.empty() || event.empty()) continue;
    const EventClass& cls = ResultEventClass(division, event);
    const OptInt heat = rows.Int(i, col::kHeat);
    const OptInt lane = rows.Int(i, col::kLane);
    // A field event places a row by its trial order alone: its heat holds nothing.
    const bool heat_beyond = cls.kind != 2 && heat && (*heat < 1 || *heat > kMostHeats);
    // A named line without a heat or lane (a runner under a line that passed none on) has no
    // place: refused, so that nobody is dropped unsaid.
    const bool unplaced = (!heat || !lane) && !rows.Text(i, col::kName).empty();
    if (heat_beyond || (lane && *lane > MostLanes(cls)) || unplaced) {
      refusals_[i] = cls.kind == 2 ? kTrialOrderError : kHeatLaneError;
    } else if ((cls.kind != 0 || !rows.Text(i, col::kName).empty()) &&
               BibRefused(rows.Text(i, col::kBib))) {
      refusals_[i] = kBibError;
    }
  }
  // An athlete named on two lines of a heat or field event is written from one.
  const std::map<int64_t, std::string> named_twice = NamedTwice(
      db_, rows, refusals_,
      {col::kDivision, col::kEvent, col::kRound, col::kHeat, col::kLane, col::kBib, col::kName},
      [&](size_t i) {
        return ResultEventClass(rows.Text(i, col::kDivision), rows.Text(i, col::kEvent)).kind;
      });
  std::map<int64_t, std::string> teams_twice;
  {
    // One relay team on two lines of a round: its line, runner lines and all.
    TeamLines teams(db_);
    for (size_t i = 0; i < rows.size(); ++i) {
      const std::string_view division = rows.Text(i, col::kDivision);
      const std::string_view event = rows.Text(i, col::kEvent);
      const OptInt heat = rows.Int(i, col::kHeat), lane = rows.Int(i, col::kLane);
      if (division.empty() || event.empty() || refusals_[i] || !heat || !lane ||
          (i < continued_.size() && continued_[i]) || named_twice.count(rows.Id(i)) ||
          ResultEventClass(division, event).kind != 1)
        continue;
      const std::optional<int64_t> id = MatchEvent(std::string(division), std::string(event)).id;
      teams.Line(rows.Id(i), id,
                 id ? RoundNamed(db_, *id, rows.Text(i, col::kRound)) : std::nullopt, *heat, *lane,
                 rows.Text(i, col::kAffiliation));
    }
    teams_twice = teams.Refused();
  }
  std::optional<std::string> team_clash;
  for (size_t i = 0; i < rows.size(); ++i) {
    const bool continued = i < continued_.size() && continued_[i];
    if (!continued) team_clash.reset();
    const std::string_view division = rows.Text(i, col::kDivision);
    const std::string_view event = rows.Text(i, col::kEvent);
    if (division.empty() || event.empty() || refusals_[i]) continue;
    const EventClass& cls = ResultEventClass(division, event);
    const OptInt heat = rows.Int(i, col::kHeat);
    const OptInt lane = rows.Int(i, col::kLane);
    if (const auto twice = named_twice.find(rows.Id(i)); twice != named_twice.end()) {
      clashes_[i] = twice->second;
      continue;
    }
    if (const auto twice = teams_twice.find(rows.Id(i)); twice != teams_twice.end()) {
      team_clash = clashes_[i] = twice->second;
      continue;
    }
    if (heat && lane) {
      if (cls.kind == 1 && continued) {
        if (team_clash) {
          clashes_[i] = *team_clash;
          continue;
        }
      } else {
        // A field event has one set of trial orders for all its rounds, and a road race one
        // heat of runners: every round the file names for either is its one round.
        const bool field = cls.kind == 2;
        const bool one_round = field || cls.category == EventClass::kRoad;
        const int64_t h = field ? 0 : *heat;
        const auto [at, first] = taken_by.try_emplace(
            {EventIndex::Key(division, event),
             one_round ? std::string_view() : rows.Text(i, col::kRound), h, *lane},
            rows.Id(i));
        if (!first) {
          team_clash = clashes_[i] = SlotTakenError(h, *lane, at->second);
          continue;
        }
      }
    }
    GroupSize& g = rounds[{division, event, rows.Text(i, col::kRound)}];
    g.Take(rows.Id(i), heat, lane);
    const std::string_view record = rows.Text(i, col::kRecord);
    if (!g.record && !record.empty()) g.record = std::string(record);
    event_first.try_emplace({division, event}, rows.Id(i));
    if (SecondsPastMinute(record)) in_seconds.insert({division, event});
  }
  std::vector<std::pair<std::pair<int64_t, int64_t>, const RoundKey*>> sorted;
  for (const auto& [key, g] : rounds) {
    sorted.push_back({{event_first[{std::get<0>(key), std::get<1>(key)}], g.first_id}, &key});
  }
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::vector<QRow>> events;
  for (const auto& [order, key] : sorted) {
    const GroupSize& g = rounds[*key];
    QRow r{std::string(std::get<0>(*key)),
           std::string(std::get<1>(*key)),
           std::string(std::get<2>(*key)),
           g.Heats(),
           g.Lanes(),
           g.record,
           g.fills,
           g.max_lane.has_value()};
    if (events.empty() || events.back()[0].division != r.division ||
        events.back()[0].event != r.event) {
      events.emplace_back();
    }
    events.back().push_back(std::move(r));
  }
  // The statements run for every event, prepared once.
  StatementCache sql(db_);
  auto run = [&sql](const std::string& text, const auto&... values) {
    Statement& st = sql.Get(text);
    st.BindAll(values...);
    st.Run();
  };
  Statement round_names = db_.Prepare(
      "SELECT [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2] FROM [マスタ_実施競技] WHERE [ID] "
      "= ?");
  EventClasses classes(db_);
  std::vector<size_t> refused_rows;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (refusals_[i] || clashes_.count(i)) refused_rows.push_back(i);
  }
  for (const std::vector<QRow>& rounds_of : events) {
    const QRow& first = rounds_of[0];
    const EventMatch m = MatchEvent(first.division, first.event);
    const int64_t id = m.id ? *m.id : events_->Add(first.division, m.name);
    if (!m.id && m.kikaku)
      run("UPDATE [マスタ_実施競技] SET [規格] = ? WHERE [ID] = ?", m.kikaku, id);
    event_of_[{first.division, first.event}] = id;
    ImportEvent e = event_reader_->Read(id);
    std::array<std::string, 3> names;
    if (m.id) {
      round_names.Reset();
      round_names.BindAll(id);
      if (round_names.Step()) {
        for (int r = 0; r < 3; ++r) names[static_cast<size_t>(r)] = round_names.Text(r);
      }
      round_names.Reset();
    }
    bool own = false;
    EventClass cls = classes.Of(m.id, m.name, &own);
    if (!own) {
      cls = NewEventClass(cls, first.division, first.event);
      // A track event whose times the file shows in seconds past a minute shows them so.
      if (cls.category == EventClass::kTrack && in_seconds.count({first.division, first.event})) {
        cls.display = time_display::kSeconds;
      }
      run("UPDATE [マスタ_実施競技] SET [種目種類] = ?, [風計測] = ?, [タイム表示] = ? WHERE [ID] "
          "= ?",
          cls.kind, cls.wind, cls.display, id);
      e.kind = cls.kind;
    }
    const bool classify = !own;
    const int display = cls.display;
    // Who held the rows, of the event's kind, before the rounds the file fills are emptied: a
    // result goes with them, and a relay team keeps its members.
    if (m.id) {
      athletes_->Hold(id);
      relay_members_->Hold(id);
    }
    // Field, combined and road events describe their one round in the round-2 columns.
    const bool single = e.kind == 2 || (e.kind == 0 && display == time_display::kRoad);
    // Each round the file names takes the event's round of that name (a round held first), else
    // the first round left, in the file's order; a round beyond the third has none.
    std::array<bool, 3> taken{};
    std::vector<int> place(rounds_of.size(), -1);
    std::vector<bool> named(rounds_of.size(), false);
    for (const bool held_only : {true, false}) {
      for (size_t i = 0; i < rounds_of.size() && m.id && !single; ++i) {
        for (int r = 0; r < 3 && place[i] < 0; ++r) {
          const auto ri = static_cast<size_t>(r);
          const bool held = e.heats[r] * e.lanes[r] > 0;
          if (!taken[ri] && (held || !held_only) && names[ri] == rounds_of[i].round_name) {
            place[i] = r;
            named[i] = true;
            taken[ri] = true;
          }
        }
      }
    }
    for (size_t i = 0; i < rounds_of.size(); ++i) {
      for (int r = 0; r < 3 && place[i] < 0 && !single; ++r) {
        if (!taken[static_cast<size_t>(r)]) {
          place[i] = r;
          taken[static_cast<size_t>(r)] = true;
        }
      }
      if (single) place[i] = i < 3 ? 2 : -1;
      const QRow& q = rounds_of[i];
      if (place[i] < 0) {
        // A fourth round has no columns: its rows become row errors.
        extra_rounds_.insert({q.division, q.event, q.round_name});
        continue;
      }
      round_of_[{q.division, q.event, q.round_name}] = place[i];
    }
    std::array<bool, 3> filled{};
    for (size_t i = 0; i < rounds_of.size() && i < 3; ++i) {
      const QRow& q = rounds_of[i];
      const OptText name = NullIfEmpty(q.round_name);
      if (single) {
        // A new event takes its counts in the file's order, as it always has; an event of the
        // meet keeps them, only its trial orders or runners raised to what the file needs.
        if (classify) {
          run("UPDATE [マスタ_実施競技] SET [組数" + std::to_string(i) + "] = ? WHERE [ID] = ?",
              std::min<int64_t>(q.heats, 99), id);
        }
        // A field event's rows are its trial orders, whatever count it stores.
        const bool orders_held = !classify && e.kind == 2 && q.lanes <= FieldOrdersHeld(db_, id);
        const int64_t lanes = classify      ? std::min<int64_t>(q.lanes, 899)
                              : orders_held ? e.lanes[2]
                                            : RaiseCount(e.lanes[2], q.lanes, 899);
        run(std::string("UPDATE [マスタ_実施競技] SET ") + (classify ? "[組数2] = 1, " : "") +
                "[レーン数2] = ? WHERE [ID] = ?",
            lanes, id);
        // Its round's name, for road and combined events too, so that their results print under
        // it.
        if (classify) {
          run("UPDATE [マスタ_実施競技] SET [ラウンド呼称2] = ? WHERE [ID] = ?", name, id);
        }
        filled[2] = filled[2] || q.fills;
        continue;
      }
      const int r = place[i];
      const std::string d = std::to_string(r);
      // A round listed without anybody in a lane (a final drawn, not run) is not filled.
      filled[static_cast<size_t>(r)] = q.fills;
      // Counts only rise: the file lists the lanes somebody stands in, not the round's lanes.
      run("UPDATE [マスタ_実施競技] SET [組数" + d + "] = ?, [レーン数" + d +
              "] = ? WHERE [ID] = ?",
          classify ? std::min<int64_t>(q.heats, 99) : RaiseCount(e.heats[r], q.heats, 99),
          classify ? std::min<int64_t>(q.lanes, 99)
                   : RaiseCount(e.lanes[r], q.lanes_given ? q.lanes : 0, 99),
          id);
      if (!named[i]) {
        run("UPDATE [マスタ_実施競技] SET [ラウンド呼称" + d + "] = ? WHERE [ID] = ?", name, id);
      }
      // The timing unit as the file's times show it; a round of the meet without a time in the
      // file keeps its own.
      if (e.kind == 0 && (!named[i] || q.record)) {
        run("UPDATE [マスタ_実施競技] SET [計測単位" + d + "] = ? WHERE [ID] = ?",
            TimingUnitOf(q.record), id);
      }
    }
    e = event_reader_->Read(id);
    // The slots refused lines name keep their athletes.
    if (m.id && (e.kind == 0 || e.kind == 1)) {
      for (const size_t i : refused_rows) {
        const OptInt heat = rows.Int(i, col::kHeat), lane = rows.Int(i, col::kLane);
        const auto round = round_of_.find({std::string(rows.Text(i, col::kDivision)),
                                           std::string(rows.Text(i, col::kEvent)),
                                           std::string(rows.Text(i, col::kRound))});
        if (!heat || !lane || round == round_of_.end() ||
            !filled[static_cast<size_t>(round->second)] ||
            rows.Text(i, col::kDivision) != first.division ||
            rows.Text(i, col::kEvent) != first.event)
          continue;
        refused_slots_->Hold(id, e.kind, round->second, *heat, *lane);
      }
    }
    // Only the rounds the file fills lose their entrants: a round it does not name (a final
    // drawn but not run, heats of another day) keeps them.
    for (int r = 0; r < 3; ++r) {
      const int16_t heats = Count16(e.heats[r]), lanes = Count16(e.lanes[r]);
      if (filled[static_cast<size_t>(r)] && e.kind != 2) {
        if (m.id) refused_slots_->HoldWithoutResultRow(id, e.kind, r);
        AddRoundSlots(db_, id, r, e.kind, heats, lanes);
      } else {
        CheckSlotService(Mod0120::Entry_Add0(db_, static_cast<int32_t>(id), static_cast<int16_t>(r),
                                             static_cast<int16_t>(e.kind), heats, lanes));
      }
    }
    Mod0120::Entry_Add1(db_, static_cast<int32_t>(id), static_cast<int16_t>(e.kind),
                        Count16(e.lanes[2]));
    counters_.AllRounds(id);
  }
  AddMissingCounterRows(db_);
}

const EventClass& CsvImport::ResultEventClass(std::string_view division, std::string_view text) {
  // Every spelling of an event is the event its first spelling names.
  auto [at, added] = result_classes_.try_emplace(EventIndex::Key(division, text));
  if (added) {
    const EventMatch m = MatchEvent(std::string(division), std::string(text));
    bool own = false;
    at->second = EventClasses(db_).Of(m.id, m.name, &own);
    if (!own) at->second = NewEventClass(at->second, division, text);
  }
  return at->second;
}

EventClass CsvImport::NewEventClass(const EventClass& by_name, std::string_view division,
                                    std::string_view event) const {
  if (by_name.category == EventClass::kRelay ||
      !road_timed_.count({std::string(division), std::string(event)})) {
    return by_name;
  }
  return {EventClass::kRoad, 0, false, time_display::kRoad};
}

CsvImport::EventMatch CsvImport::MatchEvent(const std::string& division, const std::string& text) {
  EventMatch m{events_->Find(division, text), text, std::nullopt};
  // "name(規格)": the results export adds the 規格 to the name when asked to.
  const size_t open = text.rfind('(');
  if (m.id || open == std::string::npos || open == 0 || text.back() != ')') return m;
  const std::string base = text.substr(0, open);
  const std::string kikaku = text.substr(open + 1, text.size() - open - 2);
  if (kikaku.empty()) return m;
  m.id = db_.QueryInt(
      "SELECT [ID] FROM [マスタ_実施競技] WHERE [部門名] = ? AND [種目名] = ? AND [規格] = ?"
      " ORDER BY [ID] LIMIT 1",
      division, base, kikaku);
  // A new event takes the 規格 apart when it is one (a height or a weight holds a digit).
  if (m.id || DigitsNumber(widthkana::ToNarrow(kikaku))) {
    m.name = base;
    if (!m.id) m.kikaku = kikaku;
  }
  return m;
}

void CsvImport::UpdateEntry1(const ImportHooks& hooks) {
  TraceScope trace("Frm9010.UpdateEntry1");
  namespace col = result_col;
  const StagedRows& rows = *rows_;
  std::vector<size_t> order;
  std::vector<int64_t> place_keys(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows.Text(i, col::kDivision).empty() || rows.Text(i, col::kEvent).empty() ||
        ((!rows.Int(i, col::kHeat) || !rows.Int(i, col::kLane)) && !Refusal(i))) {
      continue;
    }
    order.push_back(i);
    place_keys[i] = PlaceKey(Opt(rows.Text(i, col::kPlace)));
  }
  // Division, event, round, heat; within a heat the placed rows first by place as a number,
  // then by lane and line.
  auto key = [&](size_t i) {
    return std::make_tuple(rows.Text(i, col::kDivision), rows.Text(i, col::kEvent),
                           rows.Text(i, col::kRound), rows.Int(i, col::kHeat).value_or(0),
                           rows.Text(i, col::kPlace).empty() ? 1 : 0, place_keys[i],
                           rows.Int(i, col::kLane).value_or(0), rows.Id(i));
  };
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
  std::vector<int> legs(rows.size(), 0);
  {
    // A line of nothing for a leg nobody runs is not staged: the line after it still counts it.
    std::map<std::tuple<std::string_view, std::string_view, std::string_view, int64_t, int64_t>,
             std::pair<int, int64_t>>
        lines_of_team;  // the leg of the team's last line, and that line
    for (size_t i = 0; i < rows.size(); ++i) {
      const OptInt heat = rows.Int(i, col::kHeat), lane = rows.Int(i, col::kLane);
      if (!heat || !lane) continue;
      const auto [last, first] =
          lines_of_team.try_emplace({rows.Text(i, col::kDivision), rows.Text(i, col::kEvent),
                                     rows.Text(i, col::kRound), *heat, *lane},
                                    1, rows.Id(i));
      if (!first) {
        const bool next = continued_.size() > i && continued_[i];
        last->second.first +=
            next ? static_cast<int>(std::min<int64_t>(rows.Id(i) - last->second.second, 9)) : 1;
        last->second.second = rows.Id(i);
      }
      legs[i] = last->second.first;
    }
  }
  StatementCache sql(db_);
  HeatPositions positions;
  Statement slots_query = db_.Prepare(kEntrySlotsQuery);
  std::map<std::pair<int64_t, int64_t>, int64_t> slots;
  const auto total = static_cast<int64_t>(order.size());
  int64_t done = 0;
  bool started = false;
  std::string_view g_division, g_event, g_round;
  ImportEvent e;
  int round = -1;
  for (size_t i : order) {
    const std::string_view division = rows.Text(i, col::kDivision);
    const std::string_view event = rows.Text(i, col::kEvent);
    const std::string_view round_name = rows.Text(i, col::kRound);
    if (!started || division != g_division || event != g_event || round_name != g_round) {
      const bool new_event = !started || division != g_division || event != g_event;
      started = true;
      if (new_event) {
        const auto found = event_of_.find({std::string(division), std::string(event)});
        e = found == event_of_.end() ? ImportEvent() : event_reader_->Read(found->second);
      }
      // The round the events step placed the file's round in; none for a round it refused.
      const auto placed =
          round_of_.find({std::string(division), std::string(event), std::string(round_name)});
      round = placed == round_of_.end() ? -1 : placed->second;
      g_division = division;
      g_event = event;
      g_round = round_name;
      if (e.id != 0 && e.kind == 0 && round >= 0) ReadEntrySlots(slots_query, e.id, round, slots);
    }
    const int64_t id = rows.Id(i);
    RowContext c{db_,
                 sql,
                 *matcher_,
                 error_text_,
                 positions,
                 e.id,
                 round,
                 e.master,
                 e.kind == 0 ? &slots : nullptr,
                 athletes_.get(),
                 relay_members_.get()};
    const auto clash = clashes_.find(i);
    const char* refused = Refusal(i);
    if (clash != clashes_.end() || refused) {
      AppendRowError(error_text_, id, clash != clashes_.end() ? clash->second : refused);
      const OptInt heat = rows.Int(i, col::kHeat), lane = rows.Int(i, col::kLane);
      if (e.id != 0 && round >= 0 && heat && lane && !(i < continued_.size() && continued_[i]) &&
          refused_slots_->Holds(e.id, round, *heat, *lane)) {
        KeepRefusedPlace(c, *heat, *lane);
      }
    } else if (e.id == 0 || round < 0) {
      AppendRowError(error_text_, id, kRoundError);
    } else {
      ResultLine l;
      l.id = id;
      l.division = division;
      l.event = event;
      l.round_name = round_name;
      l.heat = *rows.Int(i, col::kHeat);
      l.lane = *rows.Int(i, col::kLane);
      l.leg = legs[i];
      l.place = Opt(rows.Text(i, col::kPlace));
      l.bib = Opt(rows.Text(i, col::kBib));
      l.name = Opt(rows.Text(i, col::kName));
      l.reading = Opt(rows.Text(i, col::kReading));
      l.grade = Opt(rows.Text(i, col::kGrade));
      l.affiliation = Opt(rows.Text(i, col::kAffiliation));
      l.affiliation_reading = Opt(rows.Text(i, col::kAffiliationReading));
      l.prefecture = Opt(rows.Text(i, col::kPrefecture));
      l.record = Opt(rows.Text(i, col::kRecord));
      l.wind = Opt(rows.Text(i, col::kWind));
      l.official = Opt(rows.Text(i, col::kOfficial));
      l.official_wind = Opt(rows.Text(i, col::kOfficialWind));
      l.remark = Opt(rows.Text(i, col::kRemark));
      const size_t errors_before = error_text_.size();
      GuardedKindRow(l.id, e.kind, c, l, kResultRows);
      if (error_text_.size() == errors_before) ++taken_;
    }
    ++done;
    SetProgress(hooks, ProgressValue(done, total, 60, 40));
  }
  refused_slots_->Restore();
  athletes_->Settle();
}

}  // namespace ryvale::exchange
