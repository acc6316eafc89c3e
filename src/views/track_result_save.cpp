// Update_TRec0, Update_TRec1 and Update_TRecW: what the operator typed into the track result
// grid and the wind per heat, written back into [マスタ_トラック記録] and [マスタ_トラック風].

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "editing/cell_values.h"
#include "ranking/status_places.h"
#include "views/athlete_rows.h"
#include "views/grid_support.h"
#include "views/heat_checker.h"
#include "views/meet_records.h"
#include "views/round_settle.h"
#include "views/table_record.h"
#include "views/track_result_save_athletes.h"
#include "views/track_result_view.h"

namespace ryvale::views {
namespace {

using editing::GridModel;

const TableLayout& TrackRecordTable() {
  static const TableLayout layout{"マスタ_トラック記録",
                                  {{"組", true},
                                   {"着順", true},
                                   {"レーン", true},
                                   {"記録", true},
                                   {"記録詳細", true},
                                   {"失格棄権", false},
                                   {"備考", false}}};
  return layout;
}

const TableLayout& TrackWindTable() {
  static const TableLayout layout{"マスタ_トラック風", {{"風", true}}};
  return layout;
}

bool HasColumn(const TableLayout& layout, std::string_view field) {
  return std::any_of(layout.columns.begin(), layout.columns.end(),
                     [&](const TableColumn& c) { return field == c.name; });
}

// Where the two result grids keep what the saver reads and rewrites.
struct Shape {
  int number;  // -1: relays have no bib column
  int place, lane, rec, status, remark, rec2;
  std::vector<int> shown;  // competitor or team cells filled from the lane's slot, then column 1
};
const Shape kIndividual{result_col::kNumber, result_col::kChaku,  result_col::kLane,
                        result_col::kRec,    result_col::kStatus, 9,
                        result_col::kRec2,   {11, 12, 13, 14}};
const Shape kRelay{-1,
                   result_col::kChaku,
                   relay_result_col::kLane,
                   relay_result_col::kRec,
                   relay_result_col::kStatus,
                   8,
                   relay_result_col::kRec2,
                   {10, 11}};

// An entry slot of the round, as the result rows show it.
struct Slot {
  int64_t heat = 0;
  std::optional<int64_t> lane;
  std::string bib;
  std::optional<int64_t> bib_number;  // bibs are compared as numbers: 0203 is 203
  std::vector<std::string> shown;     // in the order of Shape::shown
  std::string group;
};

std::vector<Slot> ReadSlots(Database& db, bool relay, int32_t event_id, int round) {
  Statement st = db.Prepare(
      relay ? "SELECT [組], [レーン], '', [集計部門], [チーム名], [都道府県]"
              "  FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ?"
              " ORDER BY [組], [レーン]"
            : "SELECT [組], [レーン], [ナンバー], [集計部門], [競技者名], [学年], [所属],"
              " [都道府県] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = ?"
              " ORDER BY [組], [レーン]");
  st.BindAll(event_id, round);
  std::vector<Slot> slots;
  while (st.Step()) {
    Slot s;
    s.heat = st.OptInt64(0).value_or(0);
    s.lane = st.OptInt64(1);
    s.bib = st.Text(2);
    if (!relay) s.bib_number = st.OptInt64(2);
    s.group = st.Text(3);
    for (int c = 4; c < st.ColumnCount(); ++c) s.shown.push_back(st.Text(c));
    slots.push_back(std::move(s));
  }
  return slots;
}

// The first slot of the heat, then from there on the first slot that satisfies `hit`; later heats
// are searched too, only a slot of the heat itself is taken by the bib search.
template <typename Hit>
const Slot* FindFrom(const std::vector<Slot>& slots, int64_t heat, Hit hit) {
  auto it = std::find_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.heat == heat; });
  it = std::find_if(it, slots.end(), hit);
  return it == slots.end() ? nullptr : &*it;
}

std::optional<int64_t> BibNumber(const std::string& digits) {
  try {
    size_t used = 0;
    const int64_t n = std::stoll(digits, &used);
    if (used == digits.size()) return n;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

int64_t Number(const std::string& digits) {
  try {
    return digits.empty() ? 0 : std::stoll(digits);
  } catch (const std::exception&) {
    return 0;
  }
}

std::optional<int64_t> StoredInt(const TableRecord& rec, const char* field) {
  return rec.GetInt(field);
}

bool HasStatusValue(const TableRecord& rec) {
  const auto* status = std::get_if<std::string>(&rec.Get("失格棄権"));
  return status && HasStatus(*status);
}

// The rows whose athlete took or lost a status between the two reads: the row that holds him
// now, the one with his status where he holds several. An athlete the save took off every row
// of the heat counts as holding what he took away with him; a row of nobody places nobody, and
// an athlete who left the heat leaves no place behind to follow.
void StatusChanges(const std::vector<HeatRowState>& before, const AwayFromHeat& away,
                   const std::vector<HeatRowState>& after, std::vector<int64_t>& gained,
                   std::vector<int64_t>& lost) {
  std::map<std::string, bool> had;
  for (const HeatRowState& r : before)
    if (!r.athlete.empty()) had[r.athlete] = had[r.athlete] || r.status.has_value();
  std::map<std::string, std::pair<int64_t, bool>> has;
  for (const HeatRowState& r : after) {
    if (r.athlete.empty()) continue;
    auto [at, fresh] = has.try_emplace(r.athlete, r.id, r.status.has_value());
    if (!fresh && r.status) at->second = {r.id, true};
  }
  for (const auto& [athlete, now] : has) {
    const auto was = had.find(athlete);
    const auto carried = away.find(athlete);
    const bool held = was != had.end() ? was->second
                                       : carried != away.end() && carried->second.status.has_value();
    if (held != now.second) (now.second ? gained : lost).push_back(now.first);
  }
}

// A block row whose place the block emptied beside a status gives up the place it had: the
// rows of nobody behind it move up one, as they do behind a status typed, so that whoever is
// typed onto one of them later takes the place of that row, though never onto a runner's. Each
// row moved goes into `moved` with its place before.
void CloseUpNobodyBehindEmptied(Database& db, const std::vector<HeatRowState>& before,
                                const std::vector<HeatRowState>& after,
                                const std::vector<int64_t>& block_rows,
                                const std::map<int64_t, BlockWrote>& wrote,
                                std::vector<std::pair<int64_t, int64_t>>& moved) {
  std::map<int64_t, const HeatRowState*> was;
  for (const HeatRowState& r : before) was[r.id] = &r;
  const std::set<int64_t> block(block_rows.begin(), block_rows.end());
  std::vector<int64_t> emptied;
  for (const HeatRowState& r : after) {
    const auto w = wrote.find(r.id);
    const auto it = was.find(r.id);
    if (!block.count(r.id) || w == wrote.end() || !w->second.place_column || w->second.place ||
        it == was.end() || !it->second->place || r.place || !r.status)
      continue;
    emptied.push_back(*it->second->place);
  }
  if (emptied.empty()) return;
  // They move onto no runner's place (a tie holding as many as it has runners).
  std::map<int64_t, int64_t> ties;
  for (const HeatRowState& r : after)
    if (!r.athlete.empty() && !r.status && r.place) ++ties[*r.place];
  int64_t next = 1;
  for (const auto& [at, count] : ties) next = std::max(next, at + count);
  std::vector<const HeatRowState*> nobody;
  for (const HeatRowState& r : after)
    if (r.athlete.empty() && r.place && !block.count(r.id)) nobody.push_back(&r);
  std::stable_sort(nobody.begin(), nobody.end(), [](const HeatRowState* a, const HeatRowState* b) {
    return *a->place < *b->place;
  });
  for (const HeatRowState* r : nobody) {
    const auto ahead =
        std::count_if(emptied.begin(), emptied.end(), [&](int64_t p) { return p < *r->place; });
    const int64_t place = std::max(*r->place - ahead, next);
    next = place + 1;
    if (place == *r->place) continue;
    db.Execute("UPDATE [マスタ_トラック記録] SET [着順] = ? WHERE [ID] = ?", place, r->id);
    moved.emplace_back(r->id, *r->place);
  }
}

// What a save did to one heat.
struct HeatSave {
  std::string text;                    // the heat as the grid shows it
  std::vector<int64_t> rows;           // the block's rows in it
  std::vector<int64_t> given;          // those the block gave a place
  bool placed = false;                 // the block changed a place in it
  std::vector<HeatRowState> before;    // the heat read before the save
};

// The places of the rows of these heats as stored now.
void ShowStoredPlaces(editing::GridEditor& e, int place_col, const std::set<std::string>& heats) {
  GridModel& g = e.vsgGrid(0);
  Statement st =
      e.db().Prepare("SELECT [着順], [失格棄権] FROM [マスタ_トラック記録] WHERE [ID] = ?");
  for (int r = g.FixedRows(); r < g.Rows(); ++r) {
    const std::string id = g.TextMatrix(r, result_col::kId);
    if (id.empty() || !heats.count(g.TextMatrix(r, result_col::kKumi))) continue;
    st.Reset();
    st.BindAll(Number(id));
    if (!st.Step()) continue;
    const std::string place = ShownPlace(st.Text(0), st.Text(1));
    g.SetTextMatrix(r, place_col, place.empty() ? "" : e.GetFormat(0, place_col, place));
  }
}

// The remarks of the grid's rows as stored: the settle of the round wrote the record words.
void ShowStoredRemarks(editing::GridEditor& e, int remark_col) {
  GridModel& g = e.vsgGrid(0);
  Statement st =
      e.db().Prepare("SELECT IFNULL([備考], '') FROM [マスタ_トラック記録] WHERE [ID] = ?");
  for (int r = g.FixedRows(); r < g.Rows(); ++r) {
    const std::string id = g.TextMatrix(r, result_col::kId);
    if (id.empty()) continue;
    st.Reset();
    st.BindAll(Number(id));
    if (st.Step()) g.SetTextMatrix(r, remark_col, st.Text(0));
  }
}

}  // namespace

bool TrackResultView::Update_TRec0(editing::GridEditor& e, const editing::SaveBlock& b) {
  return Traced("Frm0000.Update_TRec0", false, [&] { return SaveResults(e, b, false); });
}

bool TrackResultView::Update_TRec1(editing::GridEditor& e, const editing::SaveBlock& b) {
  return Traced("Frm0000.Update_TRec1", false, [&] { return SaveResults(e, b, true); });
}

bool TrackResultView::SaveResults(editing::GridEditor& e, const editing::SaveBlock& b, bool relay) {
  // The overall-ranking tabs show only display-only cells: nothing there is stored.
  if (b.row_from > b.row_to || e.view.RoundTabKey.rfind("S", 0) == 0) return true;
  const Shape& s = relay ? kRelay : kIndividual;
  GridModel& g = e.vsgGrid(0);
  Database& db = e.db();
  const ViewGlobals& v = ctx_.globals;
  // Relays get no undo flag: an undo is saved like any edit.
  const bool undo = !relay && b.undo_mode != 0;
  const bool round_up = LeadingNumber(Mod0140::Get_Property(db, "自動切り上げ")) != 0;
  const int display = v.CurrentTimeDisplay;
  const int rec_digits = 2 - unit_;
  const int detail_digits = 3 - unit_;
  const int kumi = result_col::kKumi;
  const int round = TabRoundNumber();
  const std::vector<Slot> slots = ReadSlots(db, relay, NodeRecordId(e.view.CurrentNodeKey), round);
  std::vector<std::string> problems;

  // The seconds display shows and takes every time in seconds (100.00, not 1:40.00) and stores
  // the time itself: from 100 s on with its minutes.
  const bool seconds = display == time_display::kSeconds;
  const bool road = !relay && display == time_display::kRoad;
  const auto to_form = [&](int32_t t, int digits) {
    return seconds ? Mod0000::ToSecondsForm(t, digits) : Mod0000::ToMinutesForm(t, digits);
  };
  const auto shown = [&](int c, std::optional<int64_t> time) {
    return ShownTime(time, display, c == s.rec ? rec_digits : detail_digits, g.Format(c));
  };
  // A typed time is read as every file's time is (Mod0000::ReadTime), and completed from the
  // row above when that row is of the same heat: the places it lacks come from the time shown
  // there. An undo writes back the times it shows whole: 0.22 under a 22.30 it restored too is
  // still 0.22.
  const auto above = [&](int row, int col) -> int32_t {
    if (e.Undoing() || row - 1 < g.FixedRows() ||
        g.TextMatrix(row - 1, kumi) != g.TextMatrix(row, kumi)) {
      return -1;
    }
    return static_cast<int32_t>(Number(Mod0000::DigitsOnly(g.TextMatrix(row - 1, col))));
  };

  // A change of who goes on into a round already built is told after the save, and the rebuild
  // offered.
  Transaction tx(db);
  RecordStatements rs(db, TrackRecordTable());
  TableRecord rec(rs);
  // The heats of the block: the places follow once every row of the block is stored, so that a
  // place saved beside a status is moved with the others.
  std::map<int64_t, HeatSave> heats;
  std::set<int64_t> block_ids;
  // The heats whose places a status changed: their places are shown again once stored.
  std::set<std::string> status_heats;
  // A block over the place column gives the places of its rows and may move athletes between
  // them: who took or lost a status is then asked of the athletes before and after.
  const auto covers = [&](int col) { return b.col_from <= col && col <= b.col_to; };
  const bool places_given = !e.Undoing() && covers(s.place);
  const int64_t event_id = NodeRecordId(e.view.CurrentNodeKey);
  // The record words a remark carries are told from what the operator wrote by the records as
  // stored: another operator may have typed one since this view was drawn.
  MeetRecords stored_records;
  stored_records.GetNewRecs(db, static_cast<int32_t>(event_id), relay ? 1 : 0, SchemaVersion);
  // What the block itself writes into each row; the rest of an athlete's follows him.
  std::map<int64_t, BlockWrote> wrote;
  // The places the block's rows hid beside a status before it: an undo that gives the status
  // back gives the place with it, the cell it restores being empty beside a status.
  std::vector<std::pair<int64_t, int64_t>> hidden_before;
  if (!e.Undoing()) {
    for (int r = b.row_from; r <= b.row_to; ++r) {
      const int64_t heat = LeadingNumber(g.TextMatrix(r, kumi));
      if (!heats.count(heat)) heats[heat].before = ReadHeatState(db, relay, event_id, round, heat);
    }
  }

  for (int r = b.row_from; r <= b.row_to; ++r) {
    LoadOrFail(rec, g.TextMatrix(r, result_col::kId));
    const std::string heat_text = g.TextMatrix(r, kumi);
    const int64_t heat = LeadingNumber(heat_text);
    const bool had_status = HasStatusValue(rec);
    const std::optional<int64_t> place_before = StoredInt(rec, "着順");
    const std::optional<int64_t> time_before = StoredInt(rec, "記録");
    const std::optional<int64_t> finer_before = StoredInt(rec, "記録詳細");
    const DbValue stored_place = rec.Get("着順");
    bool time_written = false;

    const auto fill_from = [&](const Slot* slot) {
      if (s.number >= 0) g.SetTextMatrix(r, s.number, slot ? slot->bib : "");
      for (size_t i = 0; i < s.shown.size(); ++i) {
        g.SetTextMatrix(r, s.shown[i], slot ? slot->shown[i] : "");
      }
      g.SetTextMatrix(r, result_col::kGroup, slot ? slot->group : "");
    };
    const auto lane_rule = [&](const std::optional<std::string>& value,
                               std::optional<int64_t> old) {
      if (value && old && Number(*value) == *old) return;
      if (!value) {
        fill_from(nullptr);
        if (old) CheckerOff(checker_, g, heat_text, std::to_string(*old));
        return;
      }
      const int64_t lane = Number(*value);
      fill_from(FindFrom(slots, heat, [&](const Slot& x) { return x.lane == lane; }));
      if (old) CheckerOff(checker_, g, heat_text, std::to_string(*old));
      CheckerOn(checker_, heat_text, *value);
    };

    for (int c = b.col_from; c <= b.col_to; ++c) {
      const std::string field = g.FieldName(c);
      if (field.empty() || g.IsDisplayOnly(c)) continue;
      const std::string typed = g.TextMatrix(r, c);
      const std::string status = Mod0000::ParseStatus(typed);
      // A time means what it writes, read as every file's time is: its fraction filled out to
      // the column's digits or rounded up to them (a finer time typed into 記録 goes whole into
      // 記録詳細, as the device's does, unless the block brings a detail of its own), never other
      // digits; a road time's point may part its minutes from its seconds.
      std::string text = typed;
      std::optional<Mod0000::TimeReading> reading;
      if ((c == s.rec || c == s.rec2) && !(c == s.rec && !status.empty())) {
        reading = Mod0000::ReadTime(typed, {display, unit_, c == s.rec2, relay}, above(r, c),
                                    above(r, s.rec));
        text = reading->written;
        g.SetTextMatrix(r, c, text);
      }
      const bool finer = c == s.rec && s.rec2 >= 0 && !covers(s.rec2) && reading && reading->finer;
      // More than the column keeps would be stored cut short: refused whole, named.
      if (HasColumn(TrackRecordTable(), field) && !undo) {
        if (std::string refused = editing::TooLongForCell(g, c, text); !refused.empty()) {
          problems.push_back(std::move(refused));
          const DbValue& kept = rec.Get(field);
          if (const auto* n = std::get_if<int64_t>(&kept)) {
            g.SetTextMatrix(
                r, c,
                c == s.rec || c == s.rec2 ? shown(c, *n) : e.GetFormat(0, c, std::to_string(*n)));
          } else {
            const auto* t = std::get_if<std::string>(&kept);
            g.SetTextMatrix(r, c, t ? *t : std::string());
          }
          continue;
        }
      }
      // Letters in a time would vanish and leave other digits, or nothing, stored as the time;
      // seconds beside minutes and minutes beside hours stop at 59.
      if (reading && reading->refused) {
        problems.push_back(g.TextMatrix(editing::GridMetaRow::Caption, c) + "「" + typed +
                           "」は保存できません。" + std::string(reading->why));
        g.SetTextMatrix(r, c, shown(c, StoredInt(rec, field.c_str())));
        continue;
      }
      std::optional<std::string> value = e.GetCellValue(0, r, c);
      if (c == s.status && value && !StatusTyped(*value)) {
        // A time typed a cell too far, or a word that is no status: told, the status kept.
        problems.push_back(StatusRefused(g.TextMatrix(editing::GridMetaRow::Caption, c), typed));
        const auto* kept = std::get_if<std::string>(&rec.Get("失格棄権"));
        g.SetTextMatrix(r, s.status, kept ? *kept : std::string());
        continue;
      }
      std::optional<int64_t> old;
      if (HasColumn(TrackRecordTable(), field)) {
        old = StoredInt(rec, field.c_str());
        const DbValue before = rec.Get(field);
        bool refused = false;
        try {
          rec.SetText(field, value);
        } catch (const Error&) {
          refused = true;
        }
        if (refused) {
          rec.Set(field, before);
          // A status word typed into the time cell is no refused time.
          if (!(c == s.rec && !status.empty())) {
            problems.push_back(g.TextMatrix(editing::GridMetaRow::Caption, c) + "「" + typed +
                               "」は保存できません。");
            const auto* kept = std::get_if<int64_t>(&before);
            g.SetTextMatrix(r, c,
                            !kept                       ? std::string()
                            : c == s.rec || c == s.rec2 ? shown(c, *kept)
                                                        : e.GetFormat(0, c, std::to_string(*kept)));
            continue;
          }
          value.reset();
        }
      }

      if (c == s.number && !undo) {
        const std::optional<int64_t> old_lane = StoredInt(rec, "レーン");
        bool unknown = false;
        if (!value) {
          g.SetTextMatrix(r, s.lane, "");
        } else {
          const std::optional<int64_t> bib = BibNumber(*value);
          const Slot* slot =
              FindFrom(slots, heat, [&](const Slot& x) { return bib && x.bib_number == bib; });
          if (slot && slot->heat == heat && slot->lane) {
            g.SetTextMatrix(r, s.lane, std::to_string(*slot->lane));
          } else {
            // The row keeps its lane and competitor; the operator is told instead.
            unknown = true;
            problems.push_back("ナンバー " + *value + " は " + heat_text +
                               " のエントリーにありません。");
            g.SetTextMatrix(r, s.lane, old_lane ? std::to_string(*old_lane) : "");
          }
        }
        const std::optional<std::string> lane_value = e.GetCellValue(0, r, s.lane);
        rec.SetText("レーン", lane_value);
        lane_rule(lane_value, old_lane);
        if (unknown) {
          fill_from(old_lane
                        ? FindFrom(slots, heat, [&](const Slot& x) { return x.lane == old_lane; })
                        : nullptr);
        }
      } else if (c == s.number && undo && g.IsDisplayOnly(s.lane)) {
        // A road race's row column is stored with the bib: the undo put back the rows it showed.
        const std::optional<int64_t> old_lane = StoredInt(rec, "レーン");
        const std::optional<std::string> lane_value = e.GetCellValue(0, r, s.lane);
        rec.SetText("レーン", lane_value);
        lane_rule(lane_value, old_lane);
      } else if (c == s.lane) {
        lane_rule(value, old);
      } else if (c == s.rec) {
        if (!status.empty()) {
          wrote[rec.Id()].status = true;
          rec.Set("失格棄権", status);
          g.SetTextMatrix(r, s.status, status);
          rec.Set("記録", kNull);
          g.SetTextMatrix(r, s.rec, "");
          value.reset();
        }
        if (value && reading && reading->time) {
          rec.Set("記録", *reading->time);
          g.SetTextMatrix(r, s.rec, shown(s.rec, *reading->time));
          time_written = true;
          if (finer) {
            rec.Set("記録詳細", *reading->finer);
            g.SetTextMatrix(r, s.rec2, shown(s.rec2, *reading->finer));
          }
        }
        // A time typed anew takes the old one's detail with it, which would still order a tie;
        // a block that brings a detail of its own (a paste, an undo) writes that instead.
        if (!finer && !covers(s.rec2) && rec.GetInt("記録") != old) {
          rec.Set("記録詳細", kNull);
          g.SetTextMatrix(r, s.rec2, "");
        }
      } else if (c == s.rec2) {
        if (value && reading && reading->time) {
          const auto t = static_cast<int32_t>(*reading->time);
          rec.Set("記録詳細", int64_t{t});
          g.SetTextMatrix(r, s.rec2, shown(s.rec2, t));
          if (round_up) {
            // Road times are whole seconds beside a detail in tenths, whatever the unit. A second
            // gained carries into the minutes and hours in every display (59:59.995 is
            // 1:00:00.00); the seconds display keeps its form under 100 s.
            const int32_t up =
                road      ? to_form(Mod0000::RoundUpTime(t, 0, false, true), rec_digits)
                : seconds ? Mod0000::RoundUpSecondsForm(t, rec_digits)
                          : to_form(Mod0000::RoundUpTime(t, rec_digits, true, true), rec_digits);
            rec.Set("記録", int64_t{up});
            g.SetTextMatrix(r, s.rec, shown(s.rec, up));
          }
        } else if (round_up && !undo && !time_written) {
          // A paste or undo that brings a time back with an empty detail keeps that time.
          rec.Set("記録", kNull);
          g.SetTextMatrix(r, s.rec, "");
        }
      } else if (c == s.status && value) {
        const std::string word = StatusTyped(*value).value_or("");
        g.SetTextMatrix(r, s.status, word);
        rec.Set("失格棄権", word.empty() ? DbValue(kNull) : DbValue(word));
      }
    }

    // A row with a status shows no place: the empty place cell of a row that had one, or that
    // an undo gives one back, says nothing of the place it keeps to take back. An undo that
    // takes the status away gives back a row that showed no place and held none.
    if (b.col_from <= s.place && s.place <= b.col_to && !e.GetCellValue(0, r, s.place) &&
        (e.Undoing() ? HasStatusValue(rec) : had_status)) {
      rec.Set("着順", stored_place);
    }
    rec.Store();
    ranking::PlaceGivenUpFollowsTimes(db, rec.Id(), time_before, finer_before);
    block_ids.insert(rec.Id());
    HeatSave& saved = heats[heat];
    saved.text = heat_text;
    saved.rows.push_back(rec.Id());
    BlockWrote& w = wrote[rec.Id()];
    w.status = w.status || covers(s.status);
    w.remark = covers(s.remark);
    w.place_column = covers(s.place);
    w.place = w.place_column && e.GetCellValue(0, r, s.place).has_value();
    // A row pasted with an empty place is given none: the place it keeps beside a status may be
    // that of the athlete the row held before.
    if (places_given && w.place) saved.given.push_back(rec.Id());
    if (HasStatusValue(rec) != had_status) status_heats.insert(heat_text);
    if (had_status && place_before) hidden_before.emplace_back(rec.Id(), *place_before);
    if (StoredInt(rec, "着順") != place_before) saved.placed = true;
    e.StepSaveProgress();
  }
  if (e.Undoing()) {
    // The block's rows are back as they were before the change; so are the places it moved
    // elsewhere, so that the heat is whole again as it was.
    std::set<int64_t> restored;
    for (const auto& [id, place] : e.PlacesToRestore()) {
      if (block_ids.count(id)) {
        db.Execute(
            "UPDATE [マスタ_トラック記録] SET [着順] = ? WHERE [ID] = ?"
            " AND IFNULL([失格棄権], '') <> ''",
            place, id);
        continue;
      }
      db.Execute("UPDATE [マスタ_トラック記録] SET [着順] = ? WHERE [ID] = ?", place, id);
      restored.insert(id);
    }
    std::set<std::string> restored_heats;
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
      const std::string id = g.TextMatrix(r, result_col::kId);
      if (!id.empty() && restored.count(Number(id))) restored_heats.insert(g.TextMatrix(r, kumi));
    }
    if (!restored_heats.empty()) ShowStoredPlaces(e, s.place, restored_heats);
    // Whoever the undo put back on a row holds again what is on it.
    for (const auto& heat_save : heats) {
      const HeatKey key{event_id, round, heat_save.first};
      AwayFromHeat away = HeldAside(db, key);
      for (const HeatRowState& r : ReadHeatState(db, relay, event_id, round, heat_save.first))
        away.erase(r.athlete);
      KeepAside(db, key, away);
    }
  } else {
    std::vector<int64_t> gained, lost, given, beside;
    std::vector<std::pair<int64_t, int64_t>> moved;
    std::map<int64_t, int> grid_rows;  // by [ID]
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
      const std::string id = g.TextMatrix(r, result_col::kId);
      if (!id.empty()) grid_rows[Number(id)] = r;
    }
    for (const auto& heat_save : heats) {
      // Named apart: a structured binding cannot be captured by the lambda below with clang 15.
      const int64_t heat = heat_save.first;
      const HeatSave& saved = heat_save.second;
      const size_t changes = gained.size() + lost.size() + beside.size();
      // The athletes' statuses, hidden places and remarks go where the block put them.
      const HeatKey key{event_id, round, heat};
      AwayFromHeat away = HeldAside(db, key);
      // One another writer (the device, a file) has put back on a row since comes back no more.
      for (const HeatRowState& r : saved.before) away.erase(r.athlete);
      const AwayFromHeat away_before = away;
      const std::vector<FollowedRow> followed =
          FollowAthletes(saved.before, ReadHeatState(db, relay, event_id, round, heat), wrote,
                         stored_records, away);
      KeepAside(db, key, away);
      std::set<int64_t> own_place, brought;
      for (const FollowedRow& f : followed) {
        if (f.own_place) own_place.insert(f.id);
        if (f.brought) brought.insert(f.id);
        if (!f.status && !f.remark && !f.place) continue;
        LoadOrFail(rec, std::to_string(f.id));
        const auto at = grid_rows.find(f.id);
        if (f.status) {
          rec.Set("失格棄権", *f.status ? DbValue(**f.status) : DbValue(kNull));
          if (at != grid_rows.end()) g.SetTextMatrix(at->second, s.status, f.status->value_or(""));
        }
        if (f.place) rec.Set("着順", *f.place ? DbValue(**f.place) : DbValue(kNull));
        // The settle gives the row the record words of its time, and none beside a status.
        if (f.remark) rec.Set("備考", f.remark->empty() ? DbValue(kNull) : DbValue(*f.remark));
        rec.Store();
        status_heats.insert(saved.text);
      }
      const std::vector<HeatRowState> after = ReadHeatState(db, relay, event_id, round, heat);
      const size_t moved_before = moved.size();
      CloseUpNobodyBehindEmptied(db, saved.before, after, saved.rows, wrote, moved);
      if (moved.size() != moved_before) status_heats.insert(saved.text);
      std::map<int64_t, const HeatRowState*> was;
      for (const HeatRowState& r : saved.before) was[r.id] = &r;
      // A block that moved an athlete or changed a place gives its places: they stand, and the
      // statuses are the athletes'. One that only carried the places shown beside a status lets
      // the status move the places as a typed one does.
      const auto places = [](const HeatRowState& r) { return !r.athlete.empty() || r.lane; };
      bool gives = false;
      if (places_given) {
        gives = saved.placed || std::any_of(after.begin(), after.end(), [&](const HeatRowState& r) {
                  const auto it = was.find(r.id);
                  return it != was.end() && it->second->athlete != r.athlete &&
                         std::find(saved.rows.begin(), saved.rows.end(), r.id) != saved.rows.end();
                });
      }
      if (gives) {
        StatusChanges(saved.before, away_before, after, gained, lost);
        given.insert(given.end(), saved.given.begin(), saved.given.end());
        // A status its athlete brought beside a place the block gave: the block placed him
        // without knowing of it, as it places one it gives a status.
        for (const int64_t id : saved.given)
          if (brought.count(id) && std::find(gained.begin(), gained.end(), id) == gained.end())
            gained.push_back(id);
      } else {
        // Row by row, as typed: a row of nobody (no lane) places nobody, and an athlete who
        // brought his own hidden place onto a row that had none moves nobody. A lane whose slot
        // names nobody (a time the device brought for an empty lane) is placed as a runner's.
        // A row of nobody whose place a status that left it with its athlete gave up, a runner
        // of another time holding it now: a runner put onto it takes the place back, as a status
        // cleared there would, those behind moving down. One who brings a status hides it again
        // and gives up nothing: the others stand around it already. A row a runner without a
        // status left beside a runner of another time is his place, given up by nobody.
        for (const HeatRowState& r : after) {
          const auto it = was.find(r.id);
          if (!places(r) || it == was.end() || own_place.count(r.id)) continue;
          if (!places(*it->second) && ranking::PlaceGivenUp(db, r.id)) {
            if (!r.status) lost.push_back(r.id);
            continue;
          }
          // Untimed, nothing puts him on the place a status gave up there: he takes the one his
          // time gives him, and the runners stand where they are.
          if (!places(*it->second) && !r.status && ranking::GiveUpUntimedPlace(db, r.id)) {
            lost.push_back(r.id);
            continue;
          }
          // A runner onto a row of nobody a runner without a status left, in a place a runner
          // holds: he stands beside him, and those behind move down as far as the tie makes them.
          if (!places(*it->second) && !r.status && ranking::TieCrowdsThoseBehind(db, r.id)) {
            beside.push_back(r.id);
            continue;
          }
          // A status brought onto a row of nobody standing on a runner's place hides none: the
          // row holds no place of its own there, and taken off again it leaves the heat as it was.
          if (!places(*it->second) && r.status && ranking::OnARunnersPlace(db, r.id)) continue;
          const bool had = places(*it->second) && it->second->status.has_value();
          if (had != r.status.has_value()) (had ? lost : gained).push_back(r.id);
        }
      }
      if (gained.size() + lost.size() + beside.size() != changes) status_heats.insert(saved.text);
      // A row the block left to nobody: whether its athlete's status gave its place up.
      for (const HeatRowState& r : after) {
        const auto it = was.find(r.id);
        if (it != was.end() && !it->second->athlete.empty() && !places(r))
          ranking::KeepPlaceGivenUp(db, r.id, it->second->status.has_value());
      }
    }
    // A time typed onto an athlete's row without a place (its time was deleted with its place,
    // a change of timing or form) takes the place the time gives it, as a status cleared does.
    {
      Statement placeless = db.Prepare(
          "SELECT 1 FROM [マスタ_トラック記録] WHERE [ID] = ? AND [着順] IS NULL"
          " AND [記録] IS NOT NULL AND [レーン] IS NOT NULL AND IFNULL([失格棄権], '') = ''");
      for (const auto& [heat, saved] : heats) {
        for (const int64_t id : saved.rows) {
          placeless.Reset();
          placeless.BindAll(id);
          if (!placeless.Step() || std::find(lost.begin(), lost.end(), id) != lost.end()) continue;
          lost.push_back(id);
          // The place it takes is shown, else a later save or undo of the row writes back none.
          status_heats.insert(saved.text);
        }
      }
    }
    if (ranking::FollowStatuses(db, gained, lost, given, &moved, beside) || !moved.empty() ||
        !hidden_before.empty()) {
      // Places a paste gave that the statuses beside them moved are shown as stored: the grid is
      // what a later undo writes back.
      for (const auto& m : moved) {
        const auto at = grid_rows.find(m.first);
        if (at != grid_rows.end()) status_heats.insert(g.TextMatrix(at->second, kumi));
      }
      // A row moved twice is restored to the place it had before the first move.
      std::set<int64_t> noted;
      std::erase_if(moved, [&](const auto& m) {
        return block_ids.count(m.first) > 0 || !noted.insert(m.first).second;
      });
      moved.insert(moved.end(), hidden_before.begin(), hidden_before.end());
      e.NotePlacesMoved(moved);
    }
  }
  // A row that took a status shows no place, one that lost it the place it has back.
  if (!status_heats.empty()) ShowStoredPlaces(e, s.place, status_heats);
  // Settled here rather than by the commit: the remarks it works out are shown before the
  // commit, as a save whose rows show no change is refused as writing nothing.
  SettleRound(db, static_cast<int32_t>(event_id), static_cast<int16_t>(round));
  ShowStoredRemarks(e, s.remark);
  tx.Commit();
  ReportProblems(problems);
  e.TellAfterSave([&] { TellNextRound(db); });
  return true;
}

bool TrackResultView::Update_TRecW(editing::GridEditor& e, const editing::SaveBlock& b) {
  return Traced("Frm0000.Update_TRecW", false, [&] {
    if (b.row_from > b.row_to) return true;
    GridModel& w = e.vsgGrid(1);
    Database& db = e.db();
    std::vector<std::string> problems;
    Transaction tx(db);
    {
      RecordStatements rs(db, TrackWindTable());
      TableRecord rec(rs);
      for (int r = b.row_from; r <= b.row_to; ++r) {
        LoadOrFail(rec, w.TextMatrix(r, wind_col::kId));
        for (int c = b.col_from; c <= b.col_to; ++c) {
          const std::string field = w.FieldName(c);
          if (field.empty() || w.IsDisplayOnly(c) || !HasColumn(TrackWindTable(), field)) continue;
          const std::string typed = w.TextMatrix(r, c);
          const DbValue before = rec.Get(field);
          const auto refuse = [&](std::string why) {
            rec.Set(field, before);
            problems.push_back(std::move(why));
            const auto* kept = std::get_if<int64_t>(&before);
            w.SetTextMatrix(r, c, kept ? e.GetFormat(1, c, std::to_string(*kept)) : "");
          };
          // More digits than the column keeps would be stored cut short, another wind.
          if (std::string refused = editing::TooLongForCell(w, c, typed); !refused.empty()) {
            refuse(std::move(refused));
            continue;
          }
          try {
            rec.SetText(field, e.GetCellValue(1, r, c));
          } catch (const Error&) {
            refuse(w.TextMatrix(editing::GridMetaRow::Caption, c) + "「" + typed +
                   "」は保存できません。");
          }
        }
        rec.Store();
      }
    }
    // The words the rows' times earn follow the wind; the settle judges them against the
    // records as stored, which another operator may have changed since this view was drawn.
    // Settled before the commit, so that the grid shows them.
    SettleRound(db, static_cast<int32_t>(NodeRecordId(e.view.CurrentNodeKey)),
                static_cast<int16_t>(TabRoundNumber()));
    ShowStoredRemarks(e, kIndividual.remark);
    tx.Commit();
    ReportProblems(problems);
    e.TellAfterSave([&] { TellNextRound(db); });
    return true;
  });
}

}  // namespace ryvale::views

namespace ryvale::views {

AwayFromHeat TrackResultView::HeldAside(Database& db, const HeatKey& heat) {
  const auto& [event_id, round, number] = heat;
  if (auto kept = ReadHeldAside(db, event_id, round, number)) return *kept;
  return away_[heat];
}

void TrackResultView::KeepAside(Database& db, const HeatKey& heat, const AwayFromHeat& away) {
  const auto& [event_id, round, number] = heat;
  if (!WriteHeldAside(db, event_id, round, number, away)) away_[heat] = away;
}

void TrackResultView::vsgChecker_MouseDown(int button, int row) {
  TracedVoid("Frm0000.vsgChecker_MouseDown", [&] {
    if (button == 2 || row < checker_.FixedRows() || row >= checker_.Rows()) return;
    const std::string heat = checker_.TextMatrix(row, checker_col::kGroup);
    const std::string lane = checker_.TextMatrix(row, checker_col::kLane);
    if (heat.empty() || lane.empty()) return;
    editing::GridEditor& e = ctx_.editor;
    // The click writes a result row, so another user's change must be seen first.
    if (!e.Lock_Check_Refresh(e.Lock_Check())) return;
    GridModel& g = e.vsgGrid(0);
    const int kumi_col = g.ColIndex("KUMI");
    const int lane_col = g.ColIndex("LANE");
    if (kumi_col < 0 || lane_col < 0) return;
    const CheckerMark mark = CheckerMarkOf(checker_.CellBackColor(row, checker_col::kLane));
    const bool marked = mark != CheckerMark::kOpen;
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
      if (g.TextMatrix(r, kumi_col) != heat) continue;
      if (g.TextMatrix(r, lane_col) != (marked ? lane : std::string())) continue;
      const int last = g.Cols() - 1;
      e.UndoStackAdd(0, last >= 1 ? g.Clip(r, 1, r, last) : std::string(), r, lane_col, lane_col,
                     g.Row());
      g.SetTextMatrix(r, lane_col, marked ? std::string() : lane);
      e.Update_Row(0, 0, r, r, lane_col, lane_col);
      g.Select(r, lane_col, r, lane_col);
      return;
    }
  });
}

}  // namespace ryvale::views
