#include "exchange/csv_import.h"

#include <algorithm>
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

namespace ryvale::exchange {
namespace {

using OptText = std::optional<std::string>;
using OptInt = std::optional<int64_t>;

std::string Str(const OptText& v) { return v.value_or(""); }
OptText TextOrNull(const std::string& t) { return t.empty() ? OptText() : OptText(t); }

void CheckSlotService(bool ok) {
  if (!ok) throw LeaveProcedure{};
}

int16_t Count16(int64_t n) { return static_cast<int16_t>(std::clamp<int64_t>(n, 0, 899)); }

// Raise rule: the larger of stored and wanted, at most `cap`; the count the slots get.
int64_t RaiseCount(int64_t& stored, int64_t wanted, int64_t cap) {
  if (stored < wanted) {
    stored = std::min(wanted, cap);
    return stored;
  }
  return stored > wanted ? stored : wanted;
}

struct EventRow {
  int64_t id = 0;
  int64_t heats[3] = {0, 0, 0};
  int64_t lanes[3] = {0, 0, 0};
  int kind = -1;
  int64_t master = 0;
};

EventRow ReadEvent(Database& db, int64_t id) {
  Statement st = db.Prepare(
      "SELECT [組数0], [組数1], [組数2], [レーン数0], [レーン数1], [レーン数2], [種目種類],"
      " [使用マスタID] FROM [マスタ_実施競技] WHERE [ID] = ?");
  st.BindAll(id);
  EventRow e;
  e.id = id;
  if (st.Step()) {
    for (int r = 0; r < 3; ++r) {
      e.heats[r] = st.OptInt64(r).value_or(0);
      e.lanes[r] = st.OptInt64(3 + r).value_or(0);
    }
    e.kind = static_cast<int>(st.OptInt64(6).value_or(-1));
    e.master = st.OptInt64(7).value_or(0);
  }
  return e;
}

void MakeSlots(Database& db, const EventRow& e, int round, int64_t heats, int64_t lanes) {
  const int32_t id = static_cast<int32_t>(e.id);
  const int16_t k = static_cast<int16_t>(e.kind);
  CheckSlotService(Mod0120::Entry_Add0(db, id, round, k, Count16(heats), Count16(lanes)));
  Mod0120::Entry_Add1(db, id, k, Count16(lanes));
  if (k >= 0 && k <= 2) CheckSlotService(Mod0120::Entry_Clear0(db, id, round, k));
}

// ---- entry rows -------------------------------------------------------------------------------

struct EntryLine {
  int64_t id;
  OptInt heat, lane;
  OptText bib, name, reading, grade, affiliation, affiliation_reading, prefecture, group;
};

struct EntryContext {
  Database& db;
  StatementCache& sql;
  CompetitorMatcher& matcher;
  std::string& errors;
  int64_t event_id;
  int round;
  int64_t master;
};

bool LineBib(EntryContext& c, int64_t id, const OptText& text, OptInt& bib) {
  bool ok = true;
  bib = ParseBib(Str(text), ok);
  if (!ok) AppendRowError(c.errors, id, kBibError);
  return ok;
}

CompetitorData EntryCompetitor(const EntryLine& l, const OptInt& bib) {
  return {bib,
          Str(l.name),
          Str(l.reading),
          Str(l.grade),
          Str(l.affiliation),
          Str(l.affiliation_reading),
          Str(l.prefecture)};
}

MatchOptions EntryMatch() {
  MatchOptions o;
  o.disabled_alone_is_missing = true;
  return o;
}

void EntryIndividual(EntryContext& c, const EntryLine& l) {
  if (!l.heat || !l.lane) {
    AppendRowError(c.errors, l.id, kHeatLaneError);
    return;
  }
  OptInt bib;
  if (!LineBib(c, l.id, l.bib, bib)) return;
  Statement& find = c.sql.Get(
      "SELECT [ID] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?"
      " AND [レーン] = ? ORDER BY [ID] LIMIT 1");
  find.BindAll(c.event_id, c.round, *l.heat, *l.lane);
  if (!find.Step()) {
    find.Reset();
    AppendRowError(c.errors, l.id, kHeatLaneError);
    return;
  }
  const int64_t slot = find.Int64(0);
  find.Reset();
  const CompetitorData d = EntryCompetitor(l, bib);
  const bool outside = c.matcher.Match(c.master, d, EntryMatch());
  const char* t = "マスタ_エントリー";
  Statement& up = c.sql.Get(
      "UPDATE [マスタ_エントリー] SET [ナンバー] = ?, [競技者名] = ?, [競技者名カナ] = ?,"
      " [学年] = ?, [所属] = ?, [所属カナ] = ?, [都道府県] = ?, [集計部門] = ?, [マスタ外] = ?"
      " WHERE [ID] = ?");
  up.BindAll(bib, FitToColumn(t, "競技者名", d.name), FitToColumn(t, "競技者名カナ", d.reading),
             FitToColumn(t, "学年", Mod0000::TrimSpaces(d.grade)),
             FitToColumn(t, "所属", Mod0000::WidenShortText(d.affiliation)),
             FitToColumn(t, "所属カナ", d.affiliation_reading),
             FitToColumn(t, "都道府県", d.prefecture), FitToColumn(t, "集計部門", Str(l.group)),
             outside, slot);
  up.Run();
}

void EntryRelay(EntryContext& c, const EntryLine& l) {
  if (!l.heat || !l.lane) {
    AppendRowError(c.errors, l.id, kHeatLaneError);
    return;
  }
  OptInt bib;
  if (!LineBib(c, l.id, l.bib, bib)) return;
  Statement& find = c.sql.Get(
      "SELECT [ID], [チーム名], [競技者名1], [競技者名2], [競技者名3], [競技者名4], [競技者名5],"
      " [競技者名6], [競技者名7], [競技者名8] FROM [マスタ_Rエントリー]"
      " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [レーン] = ? ORDER BY [ID] LIMIT 1");
  find.BindAll(c.event_id, c.round, *l.heat, *l.lane);
  if (!find.Step()) {
    find.Reset();
    AppendRowError(c.errors, l.id, kHeatLaneError);
    return;
  }
  const int64_t slot = find.Int64(0);
  const bool has_team = !find.IsNull(1);
  int free_position = 0;
  for (int n = 1; n <= 8 && free_position == 0; ++n) {
    if (find.IsNull(1 + n)) free_position = n;
  }
  find.Reset();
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
  const bool outside = c.matcher.Match(c.master, EntryCompetitor(l, bib), o);
  c.db.Execute("UPDATE [マスタ_Rエントリー] SET [マスタ外" + k + "] = ? WHERE [ID] = ?", outside,
               slot);
  if (bib && c.master != 0) {
    c.matcher.EnsureTeamRow(c.master, Mod0000::WidenShortText(Str(l.affiliation)),
                            Str(l.affiliation_reading));
  }
}

void EntryField(EntryContext& c, const EntryLine& l) {
  if (!l.lane) {
    AppendRowError(c.errors, l.id, kTrialOrderError);
    return;
  }
  OptInt bib;
  if (!LineBib(c, l.id, l.bib, bib)) return;
  Statement& find = c.sql.Get(
      "SELECT [ID] FROM [マスタ_フィールド] WHERE [種目ID] = ? AND [試技順] = ? ORDER BY [ID] "
      "LIMIT 1");
  find.BindAll(c.event_id, *l.lane);
  if (!find.Step()) {
    find.Reset();
    AppendRowError(c.errors, l.id, kTrialOrderError);
    return;
  }
  const int64_t slot = find.Int64(0);
  find.Reset();
  const CompetitorData d = EntryCompetitor(l, bib);
  const bool outside = c.matcher.Match(c.master, d, EntryMatch());
  const char* t = "マスタ_フィールド";
  Statement& up = c.sql.Get(
      "UPDATE [マスタ_フィールド] SET [ナンバー] = ?, [競技者名] = ?, [競技者名カナ] = ?,"
      " [学年] = ?, [所属] = ?, [所属カナ] = ?, [都道府県] = ?, [集計部門] = ?, [マスタ外] = ?"
      " WHERE [ID] = ?");
  up.BindAll(
      bib, FitToColumn(t, "競技者名", d.name), FitToColumn(t, "競技者名カナ", d.reading),
      FitToColumn(t, "学年", Mod0000::TrimSpaces(d.grade)), FitToColumn(t, "所属", d.affiliation),
      FitToColumn(t, "所属カナ", d.affiliation_reading), FitToColumn(t, "都道府県", d.prefecture),
      FitToColumn(t, "集計部門", Str(l.group)), outside, slot);
  up.Run();
}

// ---- result rows ------------------------------------------------------------------------------

struct ResultLine {
  int64_t id;
  std::string division, event, round_name;
  int64_t heat = 0, lane = 0;
  OptText place, bib, name, reading, grade, affiliation, affiliation_reading, prefecture, record,
      wind;
};

struct ResultContext {
  Database& db;
  StatementCache& sql;
  CompetitorMatcher& matcher;
  std::string& errors;
  HeatPositions& positions;
  int64_t event_id;
  int round;
  int64_t master;
};

bool ResultBib(ResultContext& c, int64_t id, const OptText& text, OptInt& bib) {
  bool ok = true;
  bib = ParseBib(Str(text), ok);
  if (!ok) AppendRowError(c.errors, id, kBibError);
  return ok;
}

struct TrackResult {
  int64_t id;
  OptInt place;
  OptText status;
  OptInt lane;
  OptInt time;
};

std::optional<TrackResult> FindTrackResult(ResultContext& c, int64_t heat, int position) {
  Statement& st = c.sql.Get(
      "SELECT [ID], [着順], [失格棄権], [レーン], [記録] FROM [マスタ_トラック記録]"
      " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [画面表示順] = ?"
      " ORDER BY [ID] LIMIT 1");
  st.BindAll(c.event_id, c.round, heat, position);
  std::optional<TrackResult> r;
  if (st.Step()) {
    r = TrackResult{st.Int64(0), st.OptInt64(1), st.OptText(2), st.OptInt64(3), st.OptInt64(4)};
  }
  st.Reset();
  return r;
}

void SaveTrackResult(ResultContext& c, const TrackResult& r) {
  Statement& up = c.sql.Get(
      "UPDATE [マスタ_トラック記録] SET [着順] = ?, [失格棄権] = ?, [レーン] = ?, [記録] = ?"
      " WHERE [ID] = ?");
  up.BindAll(r.place, r.status, r.lane, r.time, r.id);
  up.Run();
}

void ApplyPlace(const OptText& place, TrackResult& r) {
  if (!place) return;
  std::string s = Mod0000::ParseStatus(*place);
  if (!s.empty()) {
    r.status = s;
  } else if (OptInt d = DigitsNumber(*place)) {
    r.place = d;
  }
}

void ResultTrack(ResultContext& c, const ResultLine& l) {
  const int pos = c.positions.Next({c.event_id, c.round, l.heat});
  if (pos == 1 && l.wind) {
    if (OptInt w = DigitsNumber(*l.wind)) {
      c.db.Execute(
          "UPDATE [マスタ_トラック風] SET [風] = ? WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] "
          "= ?",
          *w, c.event_id, c.round, l.heat);
    }
  }
  std::optional<TrackResult> res = FindTrackResult(c, l.heat, pos);
  if (!res) {
    AppendRowError(c.errors, l.id, kHeatLaneError);
    return;
  }
  ApplyPlace(l.place, *res);
  res->lane = l.lane;
  if (!l.record) {
    res->time = std::nullopt;
  } else if (OptInt t = DigitsNumber(*l.record, 6)) {
    res->time = t;
  }
  SaveTrackResult(c, *res);
  if (Str(l.name).empty()) return;
  OptInt bib;
  if (!ResultBib(c, l.id, l.bib, bib)) return;
  Statement& find = c.sql.Get(
      "SELECT [ID] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?"
      " AND [レーン] = ? ORDER BY [ID] LIMIT 1");
  find.BindAll(c.event_id, c.round, l.heat, l.lane);
  OptInt slot;
  if (find.Step()) slot = find.Int64(0);
  find.Reset();
  if (!slot) {
    AppendRowError(c.errors, l.id, kHeatLaneError);
    return;
  }
  CompetitorData d{bib,
                   Str(l.name),
                   Str(l.reading),
                   Str(l.grade),
                   Str(l.affiliation),
                   Str(l.affiliation_reading),
                   Str(l.prefecture)};
  const bool outside = c.matcher.Match(c.master, d);
  const char* t = "マスタ_エントリー";
  c.db.Execute(
      "UPDATE [マスタ_エントリー] SET [ナンバー] = ?, [競技者名] = ?, [競技者名カナ] = ?, [学年] = "
      "?,"
      " [所属] = ?, [所属カナ] = ?, [都道府県] = ?, [マスタ外] = ? WHERE [ID] = ?",
      bib, FitToColumn(t, "競技者名", d.name), FitToColumn(t, "競技者名カナ", d.reading),
      FitToColumn(t, "学年", d.grade),
      FitToColumn(t, "所属", Mod0000::WidenShortText(d.affiliation)),
      FitToColumn(t, "所属カナ", Mod0000::WidenShortText(d.affiliation_reading)),
      FitToColumn(t, "都道府県", d.prefecture), outside, *slot);
}

void ResultRelay(ResultContext& c, const ResultLine& l) {
  Statement st = c.db.Prepare(
      "SELECT [ID], [チーム名], [競技者名1], [競技者名2], [競技者名3], [競技者名4], [競技者名5],"
      " [競技者名6], [競技者名7], [競技者名8] FROM [マスタ_Rエントリー]"
      " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [レーン] = ? ORDER BY [ID] LIMIT 1");
  st.BindAll(c.event_id, c.round, l.heat, l.lane);
  if (!st.Step()) {
    AppendRowError(c.errors, l.id, kHeatLaneError);
    return;
  }
  const int64_t slot = st.Int64(0);
  const bool has_team = !st.IsNull(1);
  int free_position = 0;
  for (int n = 1; n <= 8 && free_position == 0; ++n) {
    if (st.IsNull(1 + n)) free_position = n;
  }
  st = Statement();
  OptInt bib;
  if (!ResultBib(c, l.id, l.bib, bib)) return;
  const char* t = "マスタ_Rエントリー";
  if (!has_team) {
    c.db.Execute("UPDATE [マスタ_Rエントリー] SET [チーム名] = ?, [都道府県] = ? WHERE [ID] = ?",
                 FitToColumn(t, "チーム名", Mod0000::WidenShortText(Str(l.affiliation))),
                 FitToColumn(t, "都道府県", Str(l.prefecture)), slot);
    if (c.positions.FirstForSlot({c.event_id, c.round, l.heat, l.lane})) {
      const int pos = c.positions.Next({c.event_id, c.round, l.heat});
      if (std::optional<TrackResult> res = FindTrackResult(c, l.heat, pos)) {
        ApplyPlace(l.place, *res);
        res->lane = l.lane;
        if (l.record) {
          if (OptInt tm = DigitsNumber(*l.record, 18)) res->time = tm;
        }
        SaveTrackResult(c, *res);
      } else {
        // The team and its runners are still taken; only the result has no row.
        AppendRowError(c.errors, l.id, kHeatLaneError);
      }
    }
  }
  if (!l.name || free_position == 0) return;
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

void ResultField(ResultContext& c, const ResultLine& l) {
  const int pos = c.positions.Next({c.event_id, c.round, l.heat});
  const int64_t order = l.lane == 0 ? pos : l.lane;
  Statement st = c.db.Prepare(
      "SELECT [ID], [記録], [備考], [風], [順位], [失格棄権] FROM [マスタ_フィールド]"
      " WHERE [種目ID] = ? AND [試技順] = ? ORDER BY [ID] LIMIT 1");
  st.BindAll(c.event_id, order);
  if (!st.Step()) {
    AppendRowError(c.errors, l.id, kTrialOrderError);
    return;
  }
  const int64_t slot = st.Int64(0);
  OptInt mark = st.OptInt64(1);
  OptText remark = st.OptText(2);
  OptInt wind = st.OptInt64(3);
  OptInt place = st.OptInt64(4);
  OptText status = st.OptText(5);
  st = Statement();
  OptInt bib;
  if (!ResultBib(c, l.id, l.bib, bib)) return;
  if (l.record) {
    const std::string& m = *l.record;
    if (m.find("棄権") != std::string::npos || m.find("失格") != std::string::npos ||
        m.find("記録") != std::string::npos) {
      remark = m;
    } else if (OptInt v = DigitsNumber(m, 6)) {
      mark = v;
    }
  }
  if (l.wind) {
    if (OptInt w = DigitsNumber(*l.wind, 6)) wind = w;
  }
  if (l.place) {
    std::string s = Mod0000::ParseStatus(*l.place);
    if (!s.empty()) {
      status = s;
    } else if (OptInt p = DigitsNumber(*l.place)) {
      place = p;
    }
  }
  CompetitorData d{bib,
                   Str(l.name),
                   Str(l.reading),
                   Str(l.grade),
                   Str(l.affiliation),
                   Str(l.affiliation_reading),
                   Str(l.prefecture)};
  const bool outside = c.matcher.Match(c.master, d);
  const char* t = "マスタ_フィールド";
  c.db.Execute(
      "UPDATE [マスタ_フィールド] SET [ナンバー] = ?, [競技者名] = ?, [競技者名カナ] = ?, [学年] = "
      "?,"
      " [所属] = ?, [所属カナ] = ?, [都道府県] = ?, [記録] = ?, [備考] = ?, [風] = ?, [順位] = ?,"
      " [失格棄権] = ?, [マスタ外] = ? WHERE [ID] = ?",
      bib, FitToColumn(t, "競技者名", d.name), FitToColumn(t, "競技者名カナ", d.reading),
      FitToColumn(t, "学年", d.grade),
      FitToColumn(t, "所属", Mod0000::WidenShortText(d.affiliation)),
      FitToColumn(t, "所属カナ", Mod0000::WidenShortText(d.affiliation_reading)),
      FitToColumn(t, "都道府県", d.prefecture), mark, FitToColumn(t, "備考", Str(remark)), wind,
      place, status, outside, slot);
}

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
  const std::string names[3] = {Mod0140::Get_Property(db_, "第1ラウンド呼称"),
                                Mod0140::Get_Property(db_, "第2ラウンド呼称"),
                                Mod0140::Get_Property(db_, "第3ラウンド呼称")};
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
            TextOrNull(names[0]), TextOrNull(names[1]), TextOrNull(names[2]), id);
      }
      EventRow e = ReadEvent(db_, id);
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
  EventRow e;
  int round = 2;
  int64_t done = 0;
  while (rows.Step()) {
    const std::string division = rows.Text(1);
    const std::string event = rows.Text(2);
    if (!started || division != prev_division || event != prev_event) {
      started = true;
      prev_division = division;
      prev_event = event;
      e = EventRow();
      if (std::optional<int64_t> id = FindEvent(db_, division, event)) e = ReadEvent(db_, *id);
      round = e.heats[0] > 0 ? 0 : 2;
    }
    EntryLine l{rows.Int64(0),    rows.OptInt64(3), rows.OptInt64(4), rows.OptText(5),
                rows.OptText(6),  rows.OptText(7),  rows.OptText(8),  rows.OptText(9),
                rows.OptText(10), rows.OptText(11), rows.OptText(12)};
    if (e.id == 0) {
      AppendRowError(error_text_, l.id, kRoundError);
    } else {
      EntryContext c{db_, sql, *matcher_, error_text_, e.id, round, e.master};
      GuardedRow(savepoint, l.id, error_text_, positions, [&] {
        switch (e.kind) {
          case 0:
            EntryIndividual(c, l);
            break;
          case 1:
            EntryRelay(c, l);
            break;
          case 2:
            EntryField(c, l);
            break;
          default:
            break;
        }
      });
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
        const OptText name = TextOrNull(q.round_name);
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
      EventRow e = ReadEvent(db_, id);
      for (int r = 0; r < 3; ++r) {
        CheckSlotService(Mod0120::Entry_Add0(db_, static_cast<int32_t>(id), r,
                                             static_cast<int16_t>(e.kind), Count16(e.heats[r]),
                                             Count16(e.lanes[r])));
        if (e.kind >= 0 && e.kind <= 2) {
          CheckSlotService(Mod0120::Entry_Clear0(db_, static_cast<int32_t>(id), r,
                                                 static_cast<int16_t>(e.kind)));
        }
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
  EventRow e;
  int round = 2;
  for (const ResultLine& l : lines) {
    if (!started || l.division != g_division || l.event != g_event || l.round_name != g_round) {
      const bool new_event = !started || l.division != g_division || l.event != g_event;
      started = true;
      if (new_event) {
        e = EventRow();
        if (std::optional<int64_t> id = FindEvent(db_, l.division, l.event))
          e = ReadEvent(db_, *id);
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
      ResultContext c{db_, sql, *matcher_, error_text_, positions, e.id, round, e.master};
      GuardedRow(savepoint, l.id, error_text_, positions, [&] {
        switch (e.kind) {
          case 0:
            ResultTrack(c, l);
            break;
          case 1:
            ResultRelay(c, l);
            break;
          case 2:
            ResultField(c, l);
            break;
          default:
            break;
        }
      });
    }
    ++done;
    SetProgress(hooks, ProgressValue(done, total, 60, 40));
  }
}

}  // namespace ryvale::exchange
