// The steps of the field event: a mark with its wind typed on a jumper, a status typed or
// cleared, and the field ranking (ツール → フィールド順位付け), whose places the step checks
// against the marks.

#include <algorithm>
#include <map>

#include "ranking/field_ranking.h"
#include "soak/soak_step_support.h"

namespace ryvale::soak {
namespace {

const std::vector<std::string> kFieldKinds = {"mark", "fieldstatus", "fieldrank", "official"};
const std::vector<std::string> kFieldStatuses = {"失格", "棄権", "記ﾅｼ", "欠場", "", "", "dq"};

const FieldRow* RowOfOrder(const MeetState& m, int32_t event, int64_t order) {
  for (const FieldRow& r : m.field) {
    if (r.event == event && r.order == order) return &r;
  }
  return nullptr;
}

// "7.45+1.2" for 745 and 12.
std::string MarkText(int cm, int wind) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d.%02d%+.1f", cm / 100, cm % 100, wind / 10.0);
  return buf;
}

// The field event's athletes and their values, as the meet holds them.
std::map<AthleteKey, AthleteValues> EventAthletes(const MeetState& m, int32_t event) {
  std::map<AthleteKey, AthleteValues> out;
  const std::string stem = std::to_string(event) + "/F/";
  for (const auto& [key, values] : m.athletes) {
    if (key.rfind(stem, 0) == 0) out[key] = values;
  }
  return out;
}

// The places RankFieldAuto must give: within each group, the rows with a mark and no status by
// mark, equal marks sharing a place and the next skipped; the others none, and none in the group
// 集計除外部門 leaves out of the ranking.
std::string CheckFieldPlaces(const MeetState& m, int32_t event) {
  std::map<std::string, std::vector<const FieldRow*>> groups;
  for (const FieldRow& r : m.field) {
    if (r.event == event) groups[r.group].push_back(&r);
  }
  std::string wrong;
  for (const auto& [group, rows] : groups) {
    for (const FieldRow* r : rows) {
      std::optional<int64_t> want;
      const bool left_out = !m.excluded_group.empty() && group == m.excluded_group;
      if (r->status.empty() && r->mark && *r->mark > 0 && !left_out) {
        int64_t better = 0;
        for (const FieldRow* o : rows) {
          if (o->status.empty() && o->mark && *o->mark > *r->mark) ++better;
        }
        want = better + 1;
      }
      if (r->place != want) {
        wrong += " order " + std::to_string(r->order.value_or(0)) + " placed " +
                 (r->place ? std::to_string(*r->place) : "-") + " for " +
                 (want ? std::to_string(*want) : "-");
      }
    }
  }
  return wrong;
}

}  // namespace

bool IsFieldStep(const std::string& kind) {
  return std::find(kFieldKinds.begin(), kFieldKinds.end(), kind) != kFieldKinds.end();
}

std::optional<Step> DrawFieldStep(Rng& rng, const World& w, const MeetState& m,
                                  const std::string& kind) {
  if (EventKind(m, w.ids.jump) != 2) return std::nullopt;
  if (kind == "fieldrank") return Step{kind, 1, {"jump"}};
  std::vector<int64_t> orders;
  for (const FieldRow& r : m.field) {
    if (r.event == w.ids.jump && r.order && r.bib) orders.push_back(*r.order);
  }
  if (orders.empty()) return std::nullopt;
  const std::string order = std::to_string(rng.Pick(orders));
  if (kind == "mark") {
    // Equal marks now and then, for the places they share; a wind over 2.0 now and then, which
    // leaves the record to the legal mark where the master counts the wind.
    const int cm = rng.Chance(20) ? 700 : 550 + rng.Below(250);
    return Step{kind, 1, {"jump", order, MarkText(cm, rng.Below(51) - 20)}};
  }
  if (kind == "official") {
    // The legal (公認) mark beside a wind-aided best, shorter than it, its wind legal.
    std::vector<const FieldRow*> aided;
    for (const FieldRow& r : m.field) {
      if (r.event == w.ids.jump && r.order && r.bib && r.mark && *r.mark > 500 && r.wind &&
          *r.wind > 20) {
        aided.push_back(&r);
      }
    }
    if (aided.empty()) return std::nullopt;
    const FieldRow* r = rng.Pick(aided);
    return Step{kind, 1, {"jump", std::to_string(*r->order),
                          MarkText(static_cast<int>(*r->mark) - 1 - rng.Below(40),
                                   rng.Below(41) - 20)}};
  }
  return Step{kind, 1, {"jump", order, rng.Pick(kFieldStatuses)}};
}

void RunFieldStep(StepRun& run) {
  const int32_t event = EventByName(run.world, run.arg(0));
  if (event == 0 || EventKind(run.before, event) != 2) {
    run.expect.applied = false;
    return;
  }
  const std::string key = std::to_string(event) + "/F";
  if (run.step.kind == "fieldrank") {
    Mod0110::RankFieldAuto(run.op().db(), event);
    run.expect.writes.insert(key);
    WroteOutsideTheGrid(run);
    ++run.expect.own_checks;
    const MeetState after = ReadState(run.op().db());
    if (const std::string wrong = CheckFieldPlaces(after, event); !wrong.empty()) {
      run.expect.failure = "field places not by mark:" + wrong;
    }
    return;
  }
  const int order = run.num(1);
  const FieldRow* row = RowOfOrder(run.before, event, order);
  if (!row) {
    run.expect.applied = false;
    return;
  }
  ShowField(run, event);
  const AthleteKey athlete = FieldKey(event, order);
  UndoEntry undo;
  undo.before = EventAthletes(run.before, event);
  undo.heat = key;
  if (SaveExpected(run, key)) {
    Expect::Given& g = Give(run, athlete);
    if (run.step.kind == "official") {
      // A value of the row's own that the soak does not hold him to; his record words follow.
    } else if (run.step.kind == "mark") {
      // "7.45+1.2": centimetres and tenths; a mark typed beside a status keeps the status.
      const std::string& text = run.arg(2);
      const size_t sign = text.find_first_of("+-", 1);
      std::string digits;
      for (char c : text.substr(0, sign)) {
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
      }
      std::string wind;
      for (char c : text.substr(sign)) {
        if (std::isdigit(static_cast<unsigned char>(c))) wind += c;
      }
      g.mark = std::stoll(digits);
      g.wind = std::stoll(wind) * (text[sign] == '-' ? -1 : 1);
    } else {
      g.status = StatusOf(run.arg(2));
    }
    run.expect.undo = std::move(undo);
  }
  const views::FieldGridColumns& c = run.op().views().field().Columns();
  const int col = run.step.kind == "mark" ? c.REC : run.step.kind == "official" ? c.REC2 : c.SK;
  if (col < 0) {
    run.expect.failure = "the field grid shows no column for " + run.step.kind;
    return;
  }
  run.op().Type(run.op().RowOfId(row->id), col, run.arg(2));
}

}  // namespace ryvale::soak
