// The result lines of the CSV data import: a results export's rounds, heats and lanes into the
// events, slots and result rows of the meet.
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
#include "exchange/csv_import.h"
#include "exchange/csv_import_lines.h"
#include "exchange/import_rows.h"
#include "programme/entry_clear.h"
#include "ranking/result_checks.h"

namespace ryvale::exchange {
using namespace csv_lines;
namespace {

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
  WriteHeatWind(c, l.heat, l.wind);
  // The line's athlete, as the rows name him: a newcomer to the lane takes nothing of the row.
  const bool named = NamesAthlete(Str(l.bib), Str(l.name));
  std::optional<std::string> who;
  if (named) {
    bool ok = true;
    const OptInt bib = ParseBib(Str(l.bib), ok);
    who = bib ? "#" + std::to_string(*bib) : Str(l.name);
  }
  std::optional<TrackResult> res = FindTrackResult(c, l.heat, l.lane, pos, who);
  if (!res) {
    AppendRowError(c.errors, l.id, kHeatLaneError);
    return;
  }
  // The athlete takes the file's status: none unless the place column holds a status word.
  res->status.reset();
  LineSays says = ApplyPlace(l.place, res->status, res->place);
  says.status = true;
  res->lane = l.lane;
  const FileTime time = l.record ? TimeOfRound(c.db, c.event_id, c.round, *l.record) : FileTime();
  if (!l.record) {
    res->time = std::nullopt;
  } else if (time.time) {
    res->time = time.time->time;
  }
  // A line of nothing (no place, time or status) leaves its athlete no place: the place a row
  // holds for nobody (its position) is no one's, and no place stands without a time.
  if (!says.place && !res->status && !res->time) res->place.reset();
  if (l.remark) res->remark = l.remark;
  says.remark = l.remark.has_value();
  SaveTrackResult(c, *res, says, time.time ? time.time->finer : std::nullopt);
  if (!named) return;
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
                 l.record, true, [&](TrackResult& res, LineSays& says) {
                   if (l.remark) res.remark = l.remark;
                   says.remark = l.remark.has_value();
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
  views::FieldLine& r = f->line;
  if (l.record) {
    // A status word stays as the remark's text.
    const std::string& m = *l.record;
    if (m.find("棄権") != std::string::npos || m.find("失格") != std::string::npos ||
        m.find("記録") != std::string::npos) {
      r.remark = m;
      r.says.remark = true;
    } else if (OptInt v = Mod0000::DecimalWritten(m, 2)) {
      r.mark = v;
    }
  }
  if (l.remark) {
    r.remark = l.remark;
    r.says.remark = true;
  }
  if (l.wind) {
    if (OptInt w = Mod0000::DecimalWritten(*l.wind, 1)) r.wind = w;
  }
  // The athlete takes the file's status, as a track row does.
  r.status.reset();
  const LineSays place = ApplyPlace(l.place, r.status, r.place);
  r.says.place = place.place;
  r.says.status = true;
  // The official mark of a wind-aided best, and its wind ("記録なし": no legal mark, 0).
  if (l.official) {
    const OptInt official = l.official->find("記録") != std::string::npos
                                ? OptInt(0)
                                : Mod0000::DecimalWritten(*l.official, 2);
    if (official) {
      r.official = true;
      r.official_mark = official;
      r.official_wind = l.official_wind ? Mod0000::DecimalWritten(*l.official_wind, 1) : OptInt();
    }
  }
  WriteFieldResult(c, *f, LineCompetitor(l, bib));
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

// A mark cell of a field line: a status word, or a mark with digits.
bool UnreadableMark(std::string_view text) {
  return text.find("棄権") == std::string_view::npos &&
         text.find("失格") == std::string_view::npos &&
         text.find("記録") == std::string_view::npos && Mod0000::UnreadableDecimal(text);
}

// The row error of a line whose time, mark or wind no form reads; nullptr for none.
const char* ValueRefusal(const EventClass& cls, const StagedRows& rows, size_t i) {
  namespace col = result_col;
  const std::string_view record = rows.Text(i, col::kRecord);
  if (cls.kind == 2) {
    if (UnreadableMark(record) || UnreadableMark(rows.Text(i, col::kOfficial))) return kRecordError;
  } else if (const char* why = FileTimeRefusal(record, cls.display, cls.kind == 1)) {
    return why;
  }
  if (Mod0000::UnreadableDecimal(rows.Text(i, col::kWind)) ||
      Mod0000::UnreadableDecimal(rows.Text(i, col::kOfficialWind))) {
    return kWindError;
  }
  return nullptr;
}

// The sort key of a place: numbers as numbers, a status word or a text without digits after
// them.
int64_t PlaceKey(const OptText& place) {
  if (!place || !Mod0000::ParseStatus(*place).empty()) return std::numeric_limits<int64_t>::max();
  return DigitsNumber(*place).value_or(std::numeric_limits<int64_t>::max());
}
}  // namespace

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
    const bool named = NamesAthlete(rows.Text(i, col::kBib), rows.Text(i, col::kName));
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
    int timing;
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
    const bool named = NamesAthlete(rows.Text(i, col::kBib), rows.Text(i, col::kName));
    const bool unplaced = (!heat || !lane) && named;
    if (heat_beyond || (lane && *lane > MostLanes(cls)) || unplaced) {
      refusals_[i] = cls.kind == 2 ? kTrialOrderError : kHeatLaneError;
    } else if ((cls.kind != 0 || named) && BibRefused(rows.Text(i, col::kBib))) {
      refusals_[i] = kBibError;
    } else {
      refusals_[i] = ValueRefusal(cls, rows, i);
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
    if (!record.empty()) g.timing.Take(record);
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
           g.timing.Unit(),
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
      // A round the file makes takes the timing its times are written in; a round of the meet
      // keeps its own, and the file's times are read in its digits.
      if ((e.kind == 0 || e.kind == 1) && e.heats[r] * e.lanes[r] == 0) {
        run("UPDATE [マスタ_実施競技] SET [計測単位" + d + "] = ? WHERE [ID] = ?", q.timing, id);
      }
    }
    e = event_reader_->Read(id);
    // The athletes and slots of a round the file fills that no line it takes names keep their
    // entries, results and places: a file of one heat, or of some of its lanes, empties no other,
    // and a refused line writes nothing. An athlete the file puts elsewhere in the round goes
    // there.
    if (m.id && (e.kind == 0 || e.kind == 1)) {
      for (size_t i = 0; i < rows.size(); ++i) {
        if (rows.Text(i, col::kDivision) != first.division ||
            rows.Text(i, col::kEvent) != first.event || refusals_[i] || clashes_.count(i) ||
            (i < continued_.size() && continued_[i]))
          continue;
        const auto round =
            round_of_.find({first.division, first.event, std::string(rows.Text(i, col::kRound))});
        const OptInt heat = rows.Int(i, col::kHeat), lane = rows.Int(i, col::kLane);
        if (round == round_of_.end() || !heat) continue;
        std::optional<std::string> who;
        if (e.kind == 1) {
          who = Opt(rows.Text(i, col::kAffiliation));
        } else if (NamesAthlete(rows.Text(i, col::kBib), rows.Text(i, col::kName))) {
          bool ok = true;
          const OptInt bib = ParseBib(rows.Text(i, col::kBib), ok);
          who = bib ? "#" + std::to_string(*bib) : std::string(rows.Text(i, col::kName));
        }
        athletes_->Names(id, round->second, *heat, lane, who);
      }
      for (int r = 0; r < 3; ++r) {
        if (!filled[static_cast<size_t>(r)]) continue;
        for (const auto& [heat, position] : athletes_->KeepUnnamed(id, e.kind, r, true).positions) {
          kept_positions_.emplace_back(HeatPositions::Key{id, r, heat}, position);
        }
      }
    }
    // Only the rounds the file fills lose their entrants: a round it does not name (a final
    // drawn but not run, heats of another day) keeps them.
    for (int r = 0; r < 3; ++r) {
      const int16_t heats = Count16(e.heats[r]), lanes = Count16(e.lanes[r]);
      if (filled[static_cast<size_t>(r)] && e.kind != 2) {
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
  // Where each line goes on its heat's screen: by its place, a line without one where its
  // athlete stood (AthleteRows::ScreenKeys); a relay team's runner lines after every team line.
  constexpr int64_t kLast = std::numeric_limits<int64_t>::max();
  std::vector<std::pair<int64_t, int64_t>> screen(rows.size(), {kLast, kLast});
  {
    std::map<std::tuple<int64_t, int, int64_t>, std::vector<size_t>> heats;
    for (const size_t i : order) {
      const OptInt heat = rows.Int(i, col::kHeat);
      if ((i < continued_.size() && continued_[i]) || !heat) continue;
      const auto event = event_of_.find(
          {std::string(rows.Text(i, col::kDivision)), std::string(rows.Text(i, col::kEvent))});
      const auto round = round_of_.find({std::string(rows.Text(i, col::kDivision)),
                                         std::string(rows.Text(i, col::kEvent)),
                                         std::string(rows.Text(i, col::kRound))});
      if (event == event_of_.end() || round == round_of_.end()) continue;
      heats[{event->second, round->second, *heat}].push_back(i);
    }
    for (const auto& [heat, members] : heats) {
      std::vector<views::ScreenLine> lines;
      for (const size_t i : members) {
        views::ScreenLine l;
        if (place_keys[i] != kLast) l.place = place_keys[i];
        l.status = !Mod0000::ParseStatus(rows.Text(i, col::kPlace)).empty();
        l.lane = rows.Int(i, col::kLane);
        l.refused = clashes_.count(i) > 0 || Refusal(i);
        if (ResultEventClass(rows.Text(i, col::kDivision), rows.Text(i, col::kEvent)).kind == 1) {
          l.who = Opt(rows.Text(i, col::kAffiliation));
        } else if (NamesAthlete(rows.Text(i, col::kBib), rows.Text(i, col::kName))) {
          if (const auto who = NamedAthlete(rows.Text(i, col::kBib), rows.Text(i, col::kName)))
            l.who = who->key;
        }
        lines.push_back(std::move(l));
      }
      const auto keys =
          athletes_->ScreenKeys(std::get<0>(heat), std::get<1>(heat), std::get<2>(heat), lines);
      for (size_t k = 0; k < members.size(); ++k) screen[members[k]] = keys[k];
    }
  }
  // Division, event, round, heat; within a heat by the screen keys, then the rows with a place
  // or status by place as a number, then by lane and line.
  auto key = [&](size_t i) {
    return std::make_tuple(rows.Text(i, col::kDivision), rows.Text(i, col::kEvent),
                           rows.Text(i, col::kRound), rows.Int(i, col::kHeat).value_or(0),
                           screen[i].first, screen[i].second,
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
  for (const auto& [heat, position] : kept_positions_) positions.Keep(heat, position);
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
  athletes_->Settle();
}

}  // namespace ryvale::exchange
