// The three NANS result imports. A line is read whole and checked before any of it is written;
// the whole file goes in under one transaction, so a refused line or a stop keeps nothing.

#include "exchange/nans_import.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <set>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/result_values.h"
#include "core/schema_limits.h"
#include "core/text_utils.h"
#include "core/update_counters.h"
#include "core/width_kana.h"
#include "exchange/import_rows.h"
#include "views/athlete_rows.h"
#include "views/meet_records.h"

namespace ryvale::exchange {

using views::AthleteRows;
using views::TrackResult;

namespace {

namespace fs = std::filesystem;

using Opt = std::optional<int64_t>;
using OptText = std::optional<std::string>;

enum class FileRead { kRead, kInUse };

// The file's bytes. A missing file is an error for the central handler; one that cannot be
// opened or read is in use.
FileRead ReadNansBytes(const fs::path& file, std::string& bytes) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      throw Error(errnum::kFileNotFound, "ファイルが見つかりません。: " + file.string());
    }
    return FileRead::kInUse;
  }
  bytes.clear();
  char buf[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return FileRead::kInUse;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return FileRead::kRead;
}

[[noreturn]] void Refuse(const NansLine& l, const std::string& why) {
  throw NansLineError{l.number, why};
}

std::string Quote(std::string_view raw) { return "「" + std::string(raw) + "」"; }

// The digits of a field as a number of a Long column; nothing when it has no digits.
Opt Digits(const NansLine& l, size_t i, const char* what) {
  const std::string d = Mod0000::DigitsOnly(l.fields[i]);
  if (d.empty()) return std::nullopt;
  const size_t body = d.size() - (d[0] == '-' ? 1 : 0);
  int64_t v = 0;
  if (body <= 10) v = std::stoll(d);
  if (body > 10 || v > std::numeric_limits<int32_t>::max() ||
      v < std::numeric_limits<int32_t>::min()) {
    Refuse(l, std::string(what) + Quote(l.fields[i]) + "が大きすぎます");
  }
  return v;
}

// A mark in metres or a wind in m/s as a column of `digits` fraction digits keeps it
// (Mod0000::DecimalWritten); nothing for an empty field, refused when no form reads it.
Opt Decimal(const NansLine& l, size_t i, const char* what, int digits) {
  if (l.fields[i].empty()) return std::nullopt;
  const Opt v = Mod0000::DecimalWritten(l.fields[i], digits);
  if (!v) {
    if (Mod0000::DigitsOnly(l.fields[i]).empty()) return std::nullopt;
    Refuse(l, std::string(what) + Quote(l.fields[i]) + "が数値ではありません");
  }
  if (*v > std::numeric_limits<int32_t>::max() || *v < std::numeric_limits<int32_t>::min()) {
    Refuse(l, std::string(what) + Quote(l.fields[i]) + "が大きすぎます");
  }
  return v;
}

// A number converted whenever its field is not empty: 0 for an empty field, refused
// when the field holds no digits.
int64_t Required(const NansLine& l, size_t i, const char* what) {
  if (l.fields[i].empty()) return 0;
  const Opt v = Digits(l, i, what);
  if (!v) Refuse(l, std::string(what) + Quote(l.fields[i]) + "が数値ではありません");
  return *v;
}

// A bib of a non-empty field: refused when it holds no digits, as the bib key of the field
// import refuses it.
Opt Bib(const NansLine& l, size_t i, const char* what) {
  const Opt v = Digits(l, i, what);
  if (!v) Refuse(l, std::string(what) + Quote(l.fields[i]) + "が数値ではありません");
  return v;
}

// A heat, lane or trial order used to find a row.
int64_t Key(const NansLine& l, size_t i, const char* what) {
  const Opt v = NansKeyNumber(l.fields[i]);
  if (!v) Refuse(l, std::string(what) + Quote(l.fields[i]) + "が整数ではありません");
  return *v;
}

// A text for a column: nothing when empty, refused when longer than the column takes.
OptText Text(const NansLine& l, size_t i, const char* table, const std::string& column,
             const char* what) {
  const std::string& t = l.fields[i];
  if (t.empty()) return std::nullopt;
  for (const char ch : t) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b == 0x7F) {
      char code[8];
      std::snprintf(code, sizeof code, "0x%02X", b);
      Refuse(l, std::string(what) + "に制御文字（" + code + "）があります");
    }
  }
  const std::string_view schema =
      SchemaVersion.empty() ? std::string_view(schema::kCurrentSchemaDate) : SchemaVersion;
  const int limit = schema::TextByteLimit(table, column, schema);
  if (limit > 0 && t.size() > static_cast<size_t>(limit) && Mod0000::LenAnsi(t) > limit) {
    Refuse(l, std::string(what) + Quote(t) + "が長すぎます（" + std::to_string(limit) +
                  "バイトまで）");
  }
  return t;
}

struct Ctx {
  Database& db;
  int64_t event_id;
  int round;
  const NansEvent& event;
  const NansOptions& options;
  const ImportHooks& hooks;
  AthleteRows* athletes = nullptr;
};

// The competitor data a master check compares.
struct Competitor {
  Opt bib;
  OptText name, kana, grade, affiliation, prefecture;
};

// True when the bib names no valid competitor of the master, or the first one it names differs
// in a compared value. A row without bib is outside the master.
bool OutsideMaster(const Ctx& c, const Competitor& who, bool affiliation, bool prefecture) {
  if (!who.bib) return true;
  Statement st = c.db.Prepare(
      "SELECT [競技者名], [競技者名カナ], [学年], [所属], [都道府県] FROM [マスタ_競技者詳細]"
      " WHERE [マスタID] = ? AND [無効] = 0 AND [ナンバー] = ? ORDER BY [ID] LIMIT 1");
  st.BindAll(c.event.master_id, *who.bib);
  if (!st.Step()) return true;
  auto differs = [&](int col, const OptText& v) { return !SameText(st.Text(col), v.value_or("")); };
  if (differs(0, who.name) || differs(1, who.kana) || differs(2, who.grade)) return true;
  if (affiliation && differs(3, who.affiliation)) return true;
  if (prefecture && differs(4, who.prefecture)) return true;
  return false;
}

// "エントリー" for an individual entry slot or field row: copies fields 9 to 20 and checks
// them against the master.
void CopyCompetitor(const Ctx& c, const NansLine& l, const char* table, int64_t row_id) {
  const std::string t = std::string("[") + table + "]";
  if (l.fields[9].empty()) {
    c.db.Execute("UPDATE " + t +
                     " SET [ナンバー] = NULL, [競技者名] = NULL, [競技者名カナ] = NULL, [学年] = "
                     "NULL, [所属] = NULL, [都道府県] = NULL, [マスタ外] = 0 WHERE [ID] = ?",
                 row_id);
    return;
  }
  Statement st =
      c.db.Prepare("SELECT [競技者名], [競技者名カナ], [学年], [所属], [都道府県] FROM " + t +
                   " WHERE [ID] = ?");
  st.BindAll(row_id);
  if (!st.Step()) return;
  Competitor who;
  who.bib = Bib(l, 9, "ナンバー");
  const std::array<OptText*, 5> into = {&who.name, &who.kana, &who.grade, &who.affiliation,
                                        &who.prefecture};
  static const std::array<size_t, 5> kField = {10, 11, 13, 16, 20};
  static const std::array<const char*, 5> kColumn = {"競技者名", "競技者名カナ", "学年", "所属",
                                                     "都道府県"};
  for (size_t k = 0; k < 5; ++k) {
    *into[k] = Text(l, kField[k], table, kColumn[k], kColumn[k]);
    if (!*into[k]) *into[k] = st.OptText(static_cast<int>(k));
  }
  st.Reset();
  c.athletes->Enter(std::string_view(table) == "マスタ_フィールド" ? views::EntryRow::kField
                                                                   : views::EntryRow::kIndividual,
                    row_id, "#" + std::to_string(*who.bib));
  const bool outside = OutsideMaster(c, who, true, !c.options.fuken);
  c.db.Execute("UPDATE " + t +
                   " SET [ナンバー] = ?, [競技者名] = ?, [競技者名カナ] = ?, [学年] = ?, [所属] = "
                   "?, [都道府県] = ?, [マスタ外] = ? WHERE [ID] = ?",
               who.bib, who.name, who.kana, who.grade, who.affiliation, who.prefecture, outside,
               row_id);
}

// One collected result of a track or relay line.
struct Result {
  int64_t heat = 0, place = 0, lane = 0, time = 0;
  // A time written with separators, marks or units, read for the round as the grid reads it;
  // empty for digits in the stored form (`time`).
  std::string written;
  std::string key, remark;
  // The athlete the line enters ("#" and his bib, a relay's team), where エントリー is ticked;
  // else the lane's.
  std::optional<std::string> who;
  // The line states the athlete's remark: a line of 欠場 or 途棄 carries none.
  bool states_remark = true;
};

// The column the round's times are read for (Mod0000::ReadTime).
Mod0000::TimeColumn TimeColumnOf(const Ctx& c) {
  return RoundTimeColumn(c.db, c.event_id, c.round).value_or(Mod0000::TimeColumn{});
}

Result CollectResult(const NansLine& l, int64_t heat, int64_t lane, std::string_view dns_key,
                     const Mod0000::TimeColumn& column) {
  Result r;
  r.heat = heat;
  r.lane = lane;
  // A time written with its separators is the time it reads: 100.00 is no 1:00.00, 10"95 is
  // 10.95.
  const std::string& time = l.fields[22];
  if (const char* refused = FileTimeRefusal(time, column.display, column.relay)) {
    Refuse(l, "記録" + Quote(time) +
                  (refused == kRecordPairsError ? "の分と秒は59までです" : "が時間ではありません"));
  }
  if (Mod0000::TimeWritten(time)) {
    r.written = time;
  } else {
    r.time = Required(l, 22, "記録");
  }
  r.place = Required(l, 24, "着順");
  NansTrackStatus(l.fields, dns_key, r.key, r.remark);
  r.states_remark = r.key.empty() || r.key == "1失格";
  if (!r.remark.empty()) {
    NansLine remark_line{l.number, {r.remark}};
    Text(remark_line, 0, "マスタ_トラック記録", "備考", "備考");
  }
  return r;
}

// Places first in ascending order, then the unplaced by status key, within each heat; the exact
// exchange sort of the exchange, so that equal entries end where it puts them.
void OrderResults(std::vector<Result>& list) {
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    for (size_t j = i + 1; j < list.size(); ++j) {
      Result& a = list[i];
      Result& b = list[j];
      if (a.heat != b.heat) continue;
      const bool before = (b.place > 0 && (a.place == 0 || a.place > b.place)) ||
                          (b.place <= 0 && a.place == 0 && a.key > b.key);
      if (before) std::swap(a, b);
    }
  }
}

// Writes the ordered results into the rows of their athletes (by lane), put in that order in
// their heats; true when a row was written. Positions count per heat, so that a file whose heats
// take turns fills each heat's rows one after the other instead of starting again at every
// change of heat; the rows of the athletes of a heat the file does not name keep theirs.
bool WriteResults(const Ctx& c, const std::vector<Result>& list) {
  HeatPositions positions;
  for (const Result& r : list) {
    c.athletes->Names(c.event_id, c.round, r.heat, r.lane > 0 ? Opt(r.lane) : std::nullopt, r.who);
  }
  for (const auto& [heat, position] :
       c.athletes->KeepUnnamed(c.event_id, c.event.kind, c.round, false).positions) {
    positions.Keep({c.event_id, c.round, heat}, position);
  }
  bool wrote = false;
  for (const Result& r : list) {
    const int position = positions.Next({c.event_id, c.round, r.heat});
    std::optional<TrackResult> found = c.athletes->FindTrack(
        c.event_id, c.round, r.heat, r.lane > 0 ? Opt(r.lane) : std::nullopt, position, r.who);
    if (!found) continue;
    // A line without a place is numbered by its position, but a status line leaves the athlete
    // the place his status hides, and none where he held none (AthleteRows::WriteTrack).
    const bool hidden = !r.key.empty() && found->own && found->place;
    if (r.place > 0 || !hidden) found->place = r.place > 0 ? Opt(r.place) : Opt(position);
    found->lane = r.lane > 0 ? Opt(r.lane) : std::nullopt;
    Opt finer;
    found->time.reset();
    if (!r.written.empty()) {
      const FileTime t = TimeOfRound(c.db, c.event_id, c.round, r.written);
      if (t.time && t.time->time > 0) {
        found->time = t.time->time;
        finer = t.time->finer;
      }
    } else if (r.time > 0) {
      found->time = r.time;
    }
    found->status = r.key.empty() ? std::nullopt : OptText(r.key.substr(1));
    found->remark = r.remark.empty() ? std::nullopt : OptText(r.remark);
    // The file states each athlete's status: none where it gives no code.
    c.athletes->WriteTrack(*found, {true, r.place > 0, r.states_remark}, finer);
    wrote = true;
  }
  return wrote;
}

// The round's counters: the entry counter under "エントリー", the result counter once results
// were written, so that other users' open views of the round refuse their stale saves.
void RaiseRoundCounters(const Ctx& c, bool entry, bool results) {
  const bool entry_round = c.round == 0 || c.round == 1 || c.round == 2 || c.round == 9;
  const bool result_round = c.round == 0 || c.round == 1 || c.round == 2;
  std::string set;
  if (entry && entry_round) {
    const std::string e = Mod0130::EntryCounterColumn(c.round);
    set += "[" + e + "] = [" + e + "] + 1";
  }
  if (results && result_round) {
    const std::string r = Mod0130::ResultCounterColumn(c.round);
    set += (set.empty() ? "" : ", ") + ("[" + r + "] = [" + r + "] + 1");
  }
  if (set.empty()) return;
  c.db.Execute("UPDATE [マスタ_実施競技_更新回数] SET " + set + " WHERE [ID] = ?", c.event_id);
}

// The lines that took each slot (a heat and lane, or a field row) first: a second line for one
// would write over the first one's athlete.
class SlotLines {
 public:
  void Take(const NansLine& l, int64_t key1, int64_t key2, const std::string& slot) {
    const auto [at, first] = lines_.try_emplace({key1, key2}, l.number);
    if (!first) Refuse(l, slot + "が" + std::to_string(at->second) + "行目と重複しています");
  }
  void TakeLane(const NansLine& l, int64_t heat, int64_t lane) {
    Take(l, heat, lane, "組" + std::to_string(heat) + "レーン" + std::to_string(lane));
  }
  // The athlete a line enters, by bib, in the round or field event: entered from two lines, in
  // one heat or in two, he would stand in two slots, and another athlete's would go.
  void TakeBib(const NansLine& l) {
    if (l.fields[9].empty()) return;
    const int64_t bib = *Bib(l, 9, "ナンバー");
    Take(l, 0, bib, "ナンバー" + std::to_string(bib));
  }

 private:
  std::map<std::pair<int64_t, int64_t>, size_t> lines_;
};

// The slots (heat and lane, or 0 and trial order) the lines name, of those that name one.
std::set<std::pair<int64_t, int64_t>> NamedSlots(const std::vector<NansLine>& lines, bool heats) {
  std::set<std::pair<int64_t, int64_t>> named;
  for (const NansLine& l : lines) {
    const Opt heat = heats ? NansKeyNumber(l.fields[4]) : Opt(0);
    const Opt slot = NansKeyNumber(l.fields[5]);
    if (heat && slot) named.emplace(*heat, *slot);
  }
  return named;
}

// An entry line putting an athlete in one slot while he stands in another that no line names, of
// his heat or another, would leave him in both and the athlete it wrote over gone: refused,
// naming the slot he holds.
void RefuseMovedAway(const Ctx& c, const NansLine& l, bool field, int64_t heat, int64_t slot,
                     const std::set<std::pair<int64_t, int64_t>>& named) {
  if (l.fields[9].empty()) return;
  const int64_t bib = *Bib(l, 9, "ナンバー");
  Statement st = c.db.Prepare(
      field ? "SELECT 0, [試技順] FROM [マスタ_フィールド] WHERE [種目ID] = ? AND [ナンバー] = ?"
              " AND [試技順] <> ? ORDER BY [試技順]"
            : "SELECT [組], [レーン] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ナンバー] = ?"
              " AND [ラウンド] = ? AND [組] IS NOT NULL AND [レーン] IS NOT NULL"
              " AND NOT ([組] = ? AND [レーン] = ?) ORDER BY [組], [レーン]");
  if (field) {
    st.BindAll(c.event_id, bib, slot);
  } else {
    st.BindAll(c.event_id, bib, c.round, heat, slot);
  }
  while (st.Step()) {
    const int64_t held_heat = st.Int64(0), held = st.Int64(1);
    if (named.count({held_heat, held})) continue;
    Refuse(l, "ナンバー" + std::to_string(bib) + "が" +
                  (field ? "試技順" + std::to_string(held)
                         : "組" + std::to_string(held_heat) + "レーン" + std::to_string(held)) +
                  "と重複しています");
  }
}

void Report(const Ctx& c, size_t done, size_t total) {
  if (!c.hooks.progress) return;
  SetProgress(c.hooks,
              ProgressValue(static_cast<int64_t>(done), static_cast<int64_t>(total), 0, 100));
}

// ---- track individual events ----------------------------------------------------------------

void TrackLines(const Ctx& c, const std::vector<NansLine>& lines, bool& results) {
  std::vector<Result> list;
  SlotLines taken, entered;
  const std::set<std::pair<int64_t, int64_t>> named = NamedSlots(lines, true);
  const Mod0000::TimeColumn column = TimeColumnOf(c);
  for (size_t n = 0; n < lines.size(); ++n) {
    const NansLine& l = lines[n];
    const int64_t heat = Key(l, 4, "組");
    const int64_t lane = Key(l, 5, "レーン");
    taken.TakeLane(l, heat, lane);
    if (c.options.entry) entered.TakeBib(l);
    const Opt slot = c.db.QueryInt(
        "SELECT [ID] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? "
        "AND [レーン] = ? ORDER BY [ID] LIMIT 1",
        c.event_id, c.round, heat, lane);
    if (slot && c.options.entry) {
      RefuseMovedAway(c, l, false, heat, lane, named);
      CopyCompetitor(c, l, "マスタ_エントリー", *slot);
    }
    if (c.options.kiroku) {
      list.push_back(CollectResult(l, heat, lane, "4欠場", column));
      if (c.options.entry && !l.fields[9].empty()) {
        list.back().who = "#" + std::to_string(*Bib(l, 9, "ナンバー"));
      }
      const Opt wind = l.fields[23] == "0" ? std::nullopt : Decimal(l, 23, "風", 1);
      const Opt row = c.db.QueryInt(
          "SELECT [ID] FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = "
          "? ORDER BY [ID] LIMIT 1",
          c.event_id, c.round, heat);
      if (row) {
        c.db.Execute("UPDATE [マスタ_トラック風] SET [風] = ? WHERE [ID] = ?", wind, *row);
        results = true;
      }
    }
    Report(c, n + 1, lines.size());
  }
  OrderResults(list);
  if (WriteResults(c, list)) results = true;
}

// ---- relays ---------------------------------------------------------------------------------

struct Member {
  Opt order, bib;
  OptText name, kana, grade;
  bool outside = false;
};

struct Team {
  int64_t id = 0;
  OptText name, prefecture;
  std::array<Member, 8> members;
};

std::string Col(const char* base, int n) {
  return "[" + std::string(base) + std::to_string(n) + "]";
}

Team LoadTeam(const Ctx& c, int64_t id) {
  std::string sql = "SELECT [チーム名], [都道府県]";
  for (int n = 1; n <= 8; ++n) {
    sql += ", " + Col("走順", n) + ", " + Col("ナンバー", n) + ", " + Col("競技者名", n) + ", " +
           Col("競技者名カナ", n) + ", " + Col("学年", n) + ", " + Col("マスタ外", n);
  }
  sql += " FROM [マスタ_Rエントリー] WHERE [ID] = ?";
  Statement st = c.db.Prepare(sql);
  st.BindAll(id);
  Team t;
  t.id = id;
  if (!st.Step()) return t;
  t.name = st.OptText(0);
  t.prefecture = st.OptText(1);
  for (int n = 0; n < 8; ++n) {
    const int b = 2 + n * 6;
    Member& m = t.members[n];
    m.order = st.OptInt64(b);
    m.bib = st.OptInt64(b + 1);
    m.name = st.OptText(b + 2);
    m.kana = st.OptText(b + 3);
    m.grade = st.OptText(b + 4);
    m.outside = st.OptInt64(b + 5).value_or(0) != 0;
  }
  return t;
}

void SaveTeam(const Ctx& c, const Team& t) {
  std::string sql = "UPDATE [マスタ_Rエントリー] SET [チーム名] = ?, [都道府県] = ?";
  for (int n = 1; n <= 8; ++n) {
    sql += ", " + Col("走順", n) + " = ?, " + Col("ナンバー", n) + " = ?, " + Col("競技者名", n) +
           " = ?, " + Col("競技者名カナ", n) + " = ?, " + Col("学年", n) + " = ?, " +
           Col("マスタ外", n) + " = ?";
  }
  sql += " WHERE [ID] = ?";
  Statement st = c.db.Prepare(sql);
  int i = 1;
  st.Bind(i++, t.name);
  st.Bind(i++, t.prefecture);
  for (const Member& m : t.members) {
    st.Bind(i++, m.order);
    st.Bind(i++, m.bib);
    st.Bind(i++, m.name);
    st.Bind(i++, m.kana);
    st.Bind(i++, m.grade);
    st.Bind(i++, m.outside);
  }
  st.Bind(i, t.id);
  st.Run();
}

void ClearMember(Member& m) {
  m.bib.reset();
  m.name.reset();
  m.kana.reset();
  m.grade.reset();
  m.outside = false;
}

bool RunnerPresent(const NansLine& l, int k) { return l.fields.size() >= 17u * k + 17; }

// A runner's block must reach its grade field once its data are read.
void NeedRunnerBlock(const NansLine& l, int k) {
  if (l.fields.size() < 17u * k + 21) {
    Refuse(l, "走者" + std::to_string(k) + "の項目が足りません（" + std::to_string(17 * k + 21) +
                  "項目必要です）");
  }
}

// The runner's data into the member: each value only when its field is not empty.
void TakeRunner(const Ctx& c, const NansLine& l, int k, int n, Member& m) {
  NeedRunnerBlock(l, k);
  const size_t base = 17u * k;
  const std::string nn = std::to_string(n);
  m.order = k;
  if (!l.fields[base + 16].empty()) m.bib = Bib(l, base + 16, "走者のナンバー");
  if (OptText v = Text(l, base + 17, "マスタ_Rエントリー", "競技者名" + nn, "走者の競技者名")) {
    m.name = v;
  }
  if (OptText v =
          Text(l, base + 18, "マスタ_Rエントリー", "競技者名カナ" + nn, "走者の競技者名カナ")) {
    m.kana = v;
  }
  if (OptText v = Text(l, base + 20, "マスタ_Rエントリー", "学年" + nn, "走者の学年")) m.grade = v;
  Competitor who;
  who.bib = m.bib;
  who.name = m.name;
  who.kana = m.kana;
  who.grade = m.grade;
  m.outside = OutsideMaster(c, who, false, false);
}

void RelayTeam(const Ctx& c, const NansLine& l, int64_t slot) {
  Team t = LoadTeam(c, slot);
  const bool has_team = !l.fields[7].empty();
  if (c.options.entry && has_team) {
    t.name = Text(l, 7, "マスタ_Rエントリー", "チーム名", "チーム名");
    c.athletes->Enter(views::EntryRow::kRelay, slot, t.name.value_or(""));
    t.prefecture = Text(l, 18, "マスタ_Rエントリー", "都道府県", "都道府県");
  }
  if (c.options.order && !c.options.number) {
    if (has_team) {
      for (int k = 1; k <= 4; ++k) {
        if (RunnerPresent(l, k)) TakeRunner(c, l, k, k, t.members[k - 1]);
      }
      for (int n = 5; n <= 8; ++n) ClearMember(t.members[n - 1]);
    } else {
      for (Member& m : t.members) ClearMember(m);
    }
  } else if (c.options.order) {
    for (Member& m : t.members) m.order.reset();
    for (int k = 1; k <= 4; ++k) {
      if (!RunnerPresent(l, k)) continue;
      const size_t bib_field = 17u * k + 16;
      const Opt bib = Bib(l, bib_field, "走者のナンバー");
      for (int n = 1; n <= 8; ++n) {
        Member& m = t.members[n - 1];
        if (m.bib && *m.bib == *bib) {
          m.order = k;
          break;
        }
        if (!m.bib) {
          TakeRunner(c, l, k, n, m);
          break;
        }
      }
    }
  }
  SaveTeam(c, t);
}

void RelayLines(const Ctx& c, const std::vector<NansLine>& lines, bool& results) {
  std::vector<Result> list;
  SlotLines taken;
  const Mod0000::TimeColumn column = TimeColumnOf(c);
  for (size_t n = 0; n < lines.size(); ++n) {
    const NansLine& l = lines[n];
    const int64_t heat = Key(l, 4, "組");
    const int64_t lane = Key(l, 5, "レーン");
    taken.TakeLane(l, heat, lane);
    const Opt slot = c.db.QueryInt(
        "SELECT [ID] FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? "
        "AND [レーン] = ? ORDER BY [ID] LIMIT 1",
        c.event_id, c.round, heat, lane);
    if (slot) RelayTeam(c, l, *slot);
    if (c.options.kiroku) {
      list.push_back(CollectResult(l, heat, lane, "0欠場", column));
      if (c.options.entry && !l.fields[7].empty()) list.back().who = l.fields[7];
    }
    Report(c, n + 1, lines.size());
  }
  OrderResults(list);
  if (WriteResults(c, list)) results = true;
}

// ---- field events ---------------------------------------------------------------------------

// The official mark of a wind-aided line: the best trial whose wind is within the limit (0 and
// no wind when none is); ties keep the earlier trial.
void OfficialMark(const NansLine& l, Opt& mark, Opt& wind) {
  int64_t best = 0;
  int64_t best_wind = 0;
  for (int i = 1; i <= 6; ++i) {
    if (l.fields.size() < 31u + 5u * i) break;
    const size_t m = 29u + 5u * i;
    const Opt trial = Decimal(l, m, "試技の記録", 2);
    if (!trial) continue;
    const Opt w = Decimal(l, m + 1, "試技の風", 1);
    if (!w) Refuse(l, "試技の風" + Quote(l.fields[m + 1]) + "が数値ではありません");
    if (*trial > best && *w <= views::WindLimit) {
      best = *trial;
      best_wind = *w;
    }
  }
  mark = best;
  wind = best != 0 ? Opt(best_wind) : std::nullopt;
}

void FieldLines(const Ctx& c, const std::vector<NansLine>& lines, bool& results) {
  SlotLines taken, entered;
  const std::set<std::pair<int64_t, int64_t>> named = NamedSlots(lines, false);
  for (size_t n = 0; n < lines.size(); ++n) {
    const NansLine& l = lines[n];
    Opt row;
    std::string slot;
    if (c.options.number) {
      const Opt bib = Bib(l, 9, "ナンバー");
      row = c.db.QueryInt(
          "SELECT [ID] FROM [マスタ_フィールド] WHERE [種目ID] = ? AND [ナンバー] = ? ORDER BY "
          "[ID] LIMIT 1",
          c.event_id, *bib);
      slot = "ナンバー" + std::to_string(*bib);
    } else {
      const int64_t order = Key(l, 5, "試技順");
      row = c.db.QueryInt(
          "SELECT [ID] FROM [マスタ_フィールド] WHERE [種目ID] = ? AND [試技順] = ? ORDER BY "
          "[ID] LIMIT 1",
          c.event_id, order);
      slot = "試技順" + std::to_string(order);
    }
    if (!row) {
      Report(c, n + 1, lines.size());
      continue;
    }
    taken.Take(l, *row, 0, slot);
    if (c.options.entry && !c.options.number) {
      entered.TakeBib(l);
      RefuseMovedAway(c, l, true, 0, Key(l, 5, "試技順"), named);
    }
    const auto athlete = [&] {
      return c.db
          .QueryText(
              "SELECT IFNULL('#' || [ナンバー], IFNULL([競技者名], '')) FROM [マスタ_フィールド]"
              " WHERE [ID] = ?",
              *row)
          .value_or("");
    };
    const std::string held_by = athlete();
    if (c.options.entry) CopyCompetitor(c, l, "マスタ_フィールド", *row);
    // Points add up for one athlete: another put in the row starts from none.
    const bool same_athlete = !c.options.entry || athlete() == held_by;
    if (c.options.kiroku) {
      Opt mark, wind, place, official, official_wind;
      if (!l.fields[22].empty()) {
        // A foul or pass written as a word is no mark: the line is refused, as a time is.
        mark = c.options.konsei ? Required(l, 22, "記録") : Decimal(l, 22, "記録", 2);
        if (!mark) Refuse(l, std::string("記録") + Quote(l.fields[22]) + "が数値ではありません");
        if (c.options.konsei) {
          const Opt stored =
              same_athlete
                  ? c.db.QueryInt("SELECT [記録] FROM [マスタ_フィールド] WHERE [ID] = ?", *row)
                  : std::nullopt;
          const int64_t sum = mark.value_or(0) + stored.value_or(0);
          if (sum > std::numeric_limits<int32_t>::max() ||
              sum < std::numeric_limits<int32_t>::min()) {
            Refuse(l, "混成得点の合計が大きすぎます");
          }
          mark = sum;
        }
        wind = c.event.wind_measured ? Decimal(l, 23, "風", 1) : std::nullopt;
        place = Digits(l, 24, "順位");
      }
      const OptText status =
          l.fields[26].empty() ? std::nullopt : OptText(NansFieldStatus(l.fields[26]));
      const OptText remark = (l.fields[25] != "0" && !c.options.konsei)
                                 ? Text(l, 25, "マスタ_フィールド", "備考", "備考")
                                 : std::nullopt;
      if (wind && *wind > views::WindLimit) OfficialMark(l, official, official_wind);
      views::FieldLine line;
      line.mark = mark;
      line.wind = wind;
      line.place = place;
      line.official = true;
      line.official_mark = official;
      line.official_wind = official_wind;
      line.status = status;
      line.remark = remark;
      // A line without a status code leaves the athlete's status with him.
      line.says = {status && !status->empty(), place.has_value(), true};
      c.athletes->WriteField(*row, line);
      results = true;
    }
    Report(c, n + 1, lines.size());
  }
}

using LineRun = void (*)(const Ctx&, const std::vector<NansLine>&, bool&);

bool Run(Database& db, const fs::path& file, int64_t event_id, int round, const NansEvent& event,
         const NansOptions& options, const ImportHooks& hooks, const char* trace, LineRun lines_of,
         bool field) {
  return Traced(trace, false, [&] {
    // A retry runs the whole import again: its transaction has undone the failed attempt.
    const int64_t abandoned = Mod0070::AbandonedStepCount();
    std::string bytes;
    if (ReadNansBytes(file, bytes) == FileRead::kInUse) {
      MsgBox(kNansFileInUse, MsgButtons::kOk, MsgIcon::kCritical, kNansImportCaption);
      return false;
    }
    AthleteRows athletes(db);
    const Ctx c{db, event_id, round, event, options, hooks, &athletes};
    try {
      const std::vector<NansLine> lines = ParseNansLines(bytes);
      if (lines.empty()) {
        MsgBox(kNansNoLines, MsgButtons::kOk, MsgIcon::kExclamation, kNansImportCaption);
        return false;
      }
      if (hooks.progress) hooks.progress->SetMax(100);
      Transaction tx(db);
      athletes.Hold(event_id);
      bool results = false;
      lines_of(c, lines, results);
      // Results that followed their athletes change what an open result view holds.
      if (athletes.Settle()) results = true;
      if (field) {
        if (options.entry || results)
          RaiseRoundCounters(Ctx{db, event_id, 2, event, options, hooks}, true, false);
      } else {
        RaiseRoundCounters(c, options.entry, results);
      }
      // A step passed over at its error box leaves the import incomplete: nothing is kept.
      if (Mod0070::AbandonedStepCount() != abandoned) throw LeaveProcedure{};
      if (hooks.before_commit) hooks.before_commit();
      tx.Commit();
      athletes.Tell();
    } catch (const NansLineError& e) {
      MsgBox(e.Message() + "\r\n" + kNansNothingImported, MsgButtons::kOk, MsgIcon::kCritical,
             kNansImportCaption);
      return false;
    }
    return true;
  });
}

}  // namespace

std::optional<NansEvent> ReadNansEvent(Database& db, int64_t event_id) {
  Statement st = db.Prepare(
      "SELECT [使用マスタID], [種目種類], [風計測] FROM [マスタ_実施競技] WHERE [ID] = ?");
  st.BindAll(event_id);
  if (!st.Step()) return std::nullopt;
  NansEvent e;
  e.master_id = st.OptInt64(0).value_or(0);
  e.kind = static_cast<int>(st.OptInt64(1).value_or(0));
  e.wind_measured = st.OptInt64(2).value_or(0) != 0;
  return e;
}

bool ImportCSV0(Database& db, const fs::path& file, int64_t event_id, int round,
                const NansEvent& event, const NansOptions& options, const ImportHooks& hooks) {
  return Run(db, file, event_id, round, event, options, hooks, "Frm9500.ImportCSV0", TrackLines,
             false);
}

bool ImportCSV1(Database& db, const fs::path& file, int64_t event_id, int round,
                const NansEvent& event, const NansOptions& options, const ImportHooks& hooks) {
  return Run(db, file, event_id, round, event, options, hooks, "Frm9500.ImportCSV1", RelayLines,
             false);
}

bool ImportCSV2(Database& db, const fs::path& file, int64_t event_id, int round,
                const NansEvent& event, const NansOptions& options, const ImportHooks& hooks) {
  return Run(db, file, event_id, round, event, options, hooks, "Frm9500.ImportCSV2", FieldLines,
             true);
}

bool ImportNans(Database& db, const fs::path& file, int64_t event_id, int round,
                const NansEvent& event, const NansOptions& options, const ImportHooks& hooks) {
  switch (event.kind) {
    case 0:
      return ImportCSV0(db, file, event_id, round, event, options, hooks);
    case 1:
      return ImportCSV1(db, file, event_id, round, event, options, hooks);
    case 2:
      return ImportCSV2(db, file, event_id, round, event, options, hooks);
    default:
      return false;
  }
}

}  // namespace ryvale::exchange
