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
#include <utility>
#include <vector>

#include "core/cp932.h"
#include "core/entry_slots.h"
#include "core/error.h"
#include "core/error_handling.h"
#include "core/fault_plant.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "core/width_kana.h"
#include "exchange/competitor_matching.h"
#include "exchange/csv_import_lines.h"
#include "exchange/import_rows.h"
#include "programme/entry_clear.h"
#include "ranking/result_checks.h"

namespace ryvale::exchange {
using namespace csv_lines;
namespace {

void MakeSlots(Database& db, const ImportEvent& e, int round, int64_t heats, int64_t lanes) {
  const int16_t k = static_cast<int16_t>(e.kind);
  AddRoundSlots(db, e.id, round, k, Count16(heats), Count16(lanes));
  Mod0120::Entry_Add1(db, static_cast<int32_t>(e.id), k, Count16(lanes));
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

// An entry line's competitor into an individual or field slot, with the line's 集計部門; what
// is the athlete's own that the line does not give (his roll call) comes with him.
void WriteEntryCompetitor(RowContext& c, const std::string& table, int64_t slot, const EntryLine& l,
                          const OptInt& bib, bool widen_affiliation) {
  CompetitorData d = LineCompetitor(l, bib);
  if (c.athletes) {
    c.athletes->Enter(
        table == "マスタ_フィールド" ? views::EntryRow::kField : views::EntryRow::kIndividual, slot,
        bib ? "#" + std::to_string(*bib) : Mod0000::TrimSpaces(d.name));
  }
  const std::string affiliation =
      std::exchange(d.affiliation, Mod0000::WidenShortText(d.affiliation));
  MatchOptions o = EntryMatch();
  o.affiliation_widened = true;
  // A line naming nobody (an empty slot of a start list) leaves its slot empty, not outside.
  const bool nobody = !bib && Mod0000::TrimSpaces(d.name).empty();
  const bool outside = !nobody && c.matcher.Match(c.master, d, o);
  CompetitorData columns = d;
  columns.grade = std::string(TrimBlankView(d.grade));
  if (!widen_affiliation) columns.affiliation = affiliation;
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
    if (c.athletes) {
      c.athletes->Enter(views::EntryRow::kRelay, slot, Mod0000::WidenShortText(Str(l.affiliation)));
    }
    c.db.Execute(
        "UPDATE [マスタ_Rエントリー] SET [チーム名] = ?, [都道府県] = ?, [集計部門] = ? WHERE [ID] "
        "= ?",
        FitToColumn(t, "チーム名", Mod0000::WidenShortText(Str(l.affiliation))),
        FitToColumn(t, "都道府県", Str(l.prefecture)), FitToColumn(t, "集計部門", Str(l.group)),
        slot);
    // A line without the team's reading leaves it the one the team holds, moved or not.
    if (readings && l.affiliation_reading) {
      c.db.Execute("UPDATE [マスタ_Rエントリー] SET [チーム名カナ] = ? WHERE [ID] = ?",
                   FitToColumn(t, "チーム名カナ", *l.affiliation_reading), slot);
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
  // The trial order's result was another entrant's, or one the operator agreed to lose: the
  // line writes it empty, so the places of the marks left run from 1 again (AthleteRows).
  views::FieldLine none;
  none.official = true;
  none.says = {true, false, true};
  c.athletes->WriteField(slot->id, none);
  WriteEntryCompetitor(c, "マスタ_フィールド", slot->id, l, bib, false);
}

constexpr KindRows<RowContext, EntryLine> kEntryRows = {EntryIndividual, EntryRelay, EntryField};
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
  WrittenTiming t;
  if (record) t.Take(*record);
  return t.Unit();
}

namespace csv_lines {

bool BibRefused(std::string_view bib) {
  bool ok = true;
  ParseBib(bib, ok);
  return !ok;
}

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
      if (kind == 0 && col.round >= 0 &&
          !NamesAthlete(rows.Text(i, col.bib), rows.Text(i, col.name)))
        continue;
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

}  // namespace csv_lines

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
    kept_positions_.clear();
    result_classes_.clear();
    road_timed_.clear();
    taken_ = 0;
    SetProgress(hooks, 0);
    try {
      std::unique_ptr<Cp932LineReader> reader = open();
      std::string line;
      const bool any = reader->Next(line);
      layout_ = Get_Rayout(any ? std::string_view(line) : std::string_view());
      const bool blank_first = any && NothingButSeparators(line);
      // The layout the first line that holds anything would have given.
      int written_layout = 0;
      rows_ = std::make_unique<StagedRows>(layout_ == 1 ? kCsvEntryTable : kCsvResultTable);
      for (bool more = any; more; more = reader->Next(line)) {
        const auto id = static_cast<int64_t>(reader->LineNumber());
        if (HasControlCharacter(line)) {
          AppendRowError(error_text_, id, kControlCharacterError);
        } else if (!NothingButSeparators(line)) {
          if (written_layout == 0) written_layout = Get_Rayout(line);
          rows_->Add(id, line);
        }
      }
      // A results file read as an entry file would take its round names for events.
      if (blank_first && written_layout == 2) {
        error_text_.clear();
        MsgBox(kCsvBlankFirstLine, MsgButtons::kOk, MsgIcon::kExclamation, kCsvImportCaption);
        return false;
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
  EntryWrittenOver agreed;
  for (;;) {
    // Read under the write lock: another user may have typed into them, or changed an event's
    // kind, wind flag or time display, since the operator was asked; the file fills the events
    // as they stand. The question itself waits outside the lock.
    tx.emplace(db_);
    if (!PlanStands()) PlanEntries();
    const EntryWrittenOver over = ReadWrittenOver();
    if (!over.HoldsMoreThan(agreed)) return true;
    tx.reset();
    Mod4000::Overwritten held;
    held.entries = over.entries;
    held.results = over.results;
    const char* ask =
        over.results > 0 ? "エントリーを上書きし、記録を消去しますか？" : "上書きしますか？";
    const std::string question =
        (asked ? held.QuestionAgain(ask) : held.Question(ask)) + over.events;
    if (MsgBox(question, MsgButtons::kYesNoDefaultNo, MsgIcon::kExclamation, kCsvImportCaption) !=
        MsgAnswer::kYes) {
      return false;
    }
    asked = true;
    agreed = over;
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
      // The round's slots are emptied: no result stays in a lane for whoever the file puts there,
      // nor follows anybody the file puts elsewhere.
      Mod4000::EntryRecordClear(db_, false, true, {static_cast<int32_t>(id)},
                                static_cast<int16_t>(r));
      if (found) athletes_->Emptied(id, r);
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
  std::vector<std::tuple<size_t, int64_t, size_t>> keyed;
  keyed.reserve(order.size());
  for (size_t i : order) {
    keyed.emplace_back(ranks[{rows.Text(i, col::kDivision), rows.Text(i, col::kEvent)}], rows.Id(i),
                       i);
  }
  std::sort(keyed.begin(), keyed.end());
  for (size_t k = 0; k < keyed.size(); ++k) order[k] = std::get<2>(keyed[k]);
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
      RowContext c{db_, sql, *matcher_, error_text_, positions, e.id, round, e.master,
                   e.kind == 0 ? &slots : nullptr,
                   // Plant 5: what an entrant owns left on the slot he leaves.
                   fault_plant::Planted(5) ? nullptr : athletes_.get()};
      const size_t errors_before = error_text_.size();
      GuardedKindRow(l.id, e.kind, c, l, kEntryRows);
      if (error_text_.size() == errors_before) ++taken_;
    }
    ++done;
    SetProgress(hooks, ProgressValue(done, total, 60, 40));
  }
}

}  // namespace ryvale::exchange
