// What the federation files say of the meet and its events: the meet's properties, and the
// events, rounds and heats a file names, made before its lines are written.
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
#include "exchange/federation_import.h"
#include "exchange/import_rows.h"
#include "output/excel/field_input.h"
#include "ranking/result_checks.h"
#include "views/athlete_rows.h"
#include "views/competitor_lookup.h"

namespace ryvale::exchange {
namespace {

using OptText = std::optional<std::string>;

std::string Q(std::string_view name) { return "[" + std::string(name) + "]"; }

// "@@": right-aligned in two character places.
std::string TwoWide(const std::string& part) {
  size_t n = cp932::ToU32(part).size();
  if (n >= 2) return part;
  std::string out(2 - n, ' ');
  out += part;
  return out;
}

std::vector<std::string> SplitBlanks(const std::string& s) {
  if (s.empty()) return {};
  return SplitAt(s, ' ');
}

// Month and day of a date text ("5月3日" -> " 5/ 3"); nothing without two runs of digits.
OptText RoundDate(const std::string& text) {
  std::vector<std::string> p = SplitBlanks(Pick_Num(text));
  if (p.size() < 2) return std::nullopt;
  return TwoWide(p[0]) + "/" + TwoWide(p[1]);
}

// The places and the times that qualify of a round's qualification as the federation output
// writes it ("2組1着+1", "2組0着+4"; full-width digits too); nothing for a text without "着".
std::optional<std::pair<int64_t, int64_t>> QualifyCounts(std::string_view text) {
  const std::string t = widthkana::ToNarrow(text);
  const std::string_view kHeats = "組", kPlaces = "着";
  const size_t heats = t.find(kHeats), places = t.find(kPlaces);
  if (places == std::string::npos) return std::nullopt;
  const size_t from = heats == std::string::npos || heats > places ? 0 : heats + kHeats.size();
  const std::optional<int64_t> by_place = DigitsNumber(t.substr(from, places - from), 4);
  const std::string after = t.substr(places + kPlaces.size());
  const std::optional<int64_t> by_time =
      after.empty() || after[0] != '+' ? std::optional<int64_t>(0) : DigitsNumber(after, 4);
  if (!by_place || !by_time || *by_place < 0 || *by_time < 0) return std::nullopt;
  return std::make_pair(*by_place, *by_time);
}

}  // namespace

void FederationImport::Update_Property_Sub(const std::string& name, const std::string& value) {
  // A property that cannot be written keeps its value.
  try {
    Transaction sp(db_);
    const OptText v = NullIfEmpty(value);
    if (db_.Execute("UPDATE [マスタ_プロパティ] SET [値] = ? WHERE [プロパティ名] = ?", v, name) ==
        0) {
      db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", name, v);
    }
    sp.Commit();
  } catch (const std::exception&) {
  }
}

void FederationImport::Update_FixedProperties() {
  TraceScope trace("Frm9450.Update_Property");
  // Settings the files say nothing of, for a competition made for them: one that holds events
  // keeps its own (the meet the files came from ranks as it did).
  if (db_.QueryInt("SELECT COUNT(*) FROM [マスタ_実施競技]").value_or(0) > 0) return;
  auto put = [&](const std::string& name, const std::string& value) {
    Update_Property_Sub(name, value);
  };
  // No file carries the excluded division: one the operator gave the new competition before
  // reading stays, else the files are read as a meet that excludes オープン.
  if (Mod0000::TrimSpaces(Mod0140::Get_Property(db_, "集計除外部門")).empty()) {
    put("集計除外部門", "オープン");
  }
  put("第1ラウンド呼称", "予選");
  put("第2ラウンド呼称", "準決勝");
  put("第3ラウンド呼称", "決勝");
  put("入賞順位", "8");
}

void FederationImport::Update_Property(const std::string& table, int64_t row) {
  TraceScope trace("Frm9450.Update_Property");
  Statement st = staging_.db().Prepare(
      "SELECT [競技会名], [競技会コード], [競技場], [競技場コード],"
      " [開催都道府県], [開催年], [開催期間] FROM " +
      Q(table) + " WHERE [ID] = ?");
  st.BindAll(row);
  if (!st.Step()) return;
  auto put = [&](const std::string& name, const std::string& value) {
    Update_Property_Sub(name, value);
  };
  put("競技会名", st.Text(0));
  put("大会コード", st.Text(1));
  put("競技場名", st.Text(2));
  put("競技場コード", st.Text(3));
  put("陸協名", st.Text(4));
  const std::string year = Mod0000::DigitsOnly(st.Text(5));
  std::vector<std::string> parts = SplitBlanks(Pick_Num(st.Text(6)));
  put("期日1", parts.size() >= 2 ? year + "/" + TwoWide(parts[0]) + "/" + TwoWide(parts[1]) : "");
  put("期日2", parts.size() == 4 ? year + "/" + TwoWide(parts[2]) + "/" + TwoWide(parts[3]) : "");
}

void FederationImport::Add_Shumoku(int kind, const std::vector<std::string>& tables) {
  TraceScope trace("Frm9450.Add_Shumoku");
  // The rows of every file of the kind together, in file order.
  std::string table;
  for (const std::string& t : tables) {
    table += (table.empty() ? "(SELECT * FROM " : " UNION ALL SELECT * FROM ") + Q(t);
  }
  if (table.empty()) return;
  table += ")";
  Database& s = staging_.db();
  const std::array<std::string, 3> names = RoundNames(db_);
  // Refused rows neither size nor create an event or round.
  const std::string accepted = "[拒否] IS NULL";
  // A jumper without a mark gives his legal mark's wind in the first trial's place only.
  const std::string wind = kind == 3
                               ? "MAX(IIF(IFNULL([記録], '') = '' AND [1回目：記録] GLOB '*[0-9]*',"
                                 " [1回目：風速], [風速]))"
                               : "MAX([風速])";
  Statement groups =
      s.Prepare("SELECT [クラス], [種目], MAX([規格]), " + wind + " FROM " + table +
                " WHERE [クラス] IS NOT NULL AND [種目] IS NOT NULL AND " + accepted +
                " GROUP BY [クラス], [種目] ORDER BY MIN([ファイル順] * 1000000000 + [ID])");
  // The statements run for every event, prepared once. A field round has as many trial orders
  // as the rows fill, those given and those taken by place.
  Statement rounds = s.Prepare(
      "SELECT [ラウンド], MAX([競技実施月日]), MAX([組]), MAX(IFNULL([枠], [レーン／試技順])),"
      " COUNT(*), MAX([ラウンド通過条件]) "
      "FROM " +
      table + " WHERE [クラス] = ? AND [種目] = ? AND " + accepted +
      " GROUP BY [ラウンド]"
      " ORDER BY MAX([組]) DESC, MIN([ファイル順] * 1000000000 + [ID])");
  Statement seconds =
      s.Prepare("SELECT [記録] FROM " + table +
                " WHERE [クラス] = ? AND [種目] = ? AND [記録] IS NOT NULL AND " + accepted);
  Statement times =
      s.Prepare("SELECT IFNULL([ラウンド], ''), [記録] FROM " + table +
                " WHERE [クラス] = ? AND [種目] = ? AND [記録] IS NOT NULL AND " + accepted);
  // What each line taken names: its round, heat, lane and athlete (a relay line its team).
  Statement named =
      s.Prepare("SELECT IFNULL([ラウンド], ''), IFNULL([組], 0), IFNULL([レーン／試技順], 0), " +
                std::string(kind == 2 ? "''" : "IFNULL([ナンバー], '')") +
                ", IFNULL([選手名／チーム名], '') FROM " + table +
                " WHERE [クラス] = ? AND [種目] = ? AND " + accepted);
  StatementCache sql(db_);
  auto run = [&sql](const char* text, const auto&... values) {
    Statement& st = sql.Get(text);
    st.BindAll(values...);
    st.Run();
  };
  // A track or relay round the file makes takes the timing its times are written in.
  const auto take_timing = [&](const std::string& cls, const std::string& ev, int64_t id,
                               const std::map<std::string, int>& rounds_made) {
    std::map<std::string, WrittenTiming> timing;
    times.Reset();
    times.BindAll(cls, ev);
    while (times.Step()) timing[times.Text(0)].Take(times.Text(1));
    times.Reset();
    for (const auto& [text, r] : rounds_made) {
      run(("UPDATE [マスタ_実施競技] SET [計測単位" + std::to_string(r) + "] = ? WHERE [ID] = ?")
              .c_str(),
          timing[text].Unit(), id);
    }
  };
  while (groups.Step()) {
    const std::string cls = groups.Text(0);
    const std::string ev = groups.Text(1);
    const OptText standard = groups.OptText(2);
    const bool wind_given = !groups.Text(3).empty();
    [&] {
      Transaction sp(db_);
      struct Place {
        int64_t heats = 0, lanes = 0;
        std::string text;
        std::string date;
        std::string qualify;
      } p[3];
      std::vector<std::string> texts;
      rounds.Reset();
      rounds.BindAll(cls, ev);
      while (rounds.Step()) {
        texts.push_back(rounds.Text(0));
        if (texts.size() > 3) continue;  // a fourth round has no place: its rows are row errors
        Place& q = p[texts.size() - 1];
        q.text = rounds.Text(0);
        q.date = rounds.Text(1);
        q.heats = rounds.OptInt64(2).value_or(0);
        q.lanes = rounds.OptInt64(3).value_or(0);
        if (q.lanes == 0) q.lanes = rounds.Int64(4);
        q.qualify = rounds.Text(5);
      }
      std::map<std::string, int> placed;
      const size_t n = texts.size();
      if (n == 1) {
        p[2] = p[0];
        p[0].heats = p[1].heats = 0;
        p[0].date.clear();
        p[0].qualify.clear();
        p[0].text = names[0];
        p[1].text = names[1];
        // A file without round names (the road file) holds the final.
        if (p[2].text.empty()) p[2].text = names[2];
        if (p[2].heats == 0) p[2].heats = 1;
        placed[texts[0]] = 2;
      } else if (n == 2) {
        p[2] = p[1];
        p[1].heats = 0;
        p[1].date.clear();
        p[1].qualify.clear();
        p[1].text = names[1];
        if (p[2].heats == 0) p[2].heats = 1;
        if (p[0].heats == 0) p[0].heats = 1;
        placed[texts[0]] = 0;
        placed[texts[1]] = 2;
      } else if (n >= 3) {
        for (int r = 2; r >= 0; --r) {
          if (p[r].heats == 0) p[r].heats = 1;
        }
        for (int r = 0; r < 3; ++r) placed[texts[r]] = r;
      } else {
        for (int r = 0; r < 3; ++r) p[r].text = names[r];
      }

      std::optional<int64_t> found = events_->Find(cls, ev);
      const int64_t id = found ? *found : events_->Add(cls, ev);
      Statement& cur = sql.Get(
          "SELECT [組数0], [組数1], [組数2], [レーン数0], [レーン数1], [レーン数2], [種目種類],"
          " [タイム表示], [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2], [日付0], [日付1],"
          " [日付2] FROM [マスタ_実施競技] WHERE [ID] = ?");
      cur.BindAll(id);
      cur.Step();
      int64_t heats[3], lanes[3];
      std::string stored_names[3], stored_dates[3];
      for (int r = 0; r < 3; ++r) {
        heats[r] = ryvale::rounds::HeatCount(cur.OptInt64(r));
        lanes[r] = ryvale::rounds::LaneCount(cur.OptInt64(3 + r), r);
        stored_names[r] = cur.Text(8 + r);
        stored_dates[r] = cur.Text(11 + r);
      }
      bool held_before[3];
      for (int r = 0; r < 3; ++r) held_before[r] = heats[r] * lanes[r] > 0;
      std::optional<int64_t> event_kind = cur.OptInt64(6);
      const int64_t stored_display = cur.OptInt64(7).value_or(0);
      cur.Reset();
      // An event of the meet keeps its kind, wind flag and time display, and each round of the
      // file goes to the event's round of that name; only the rounds the file holds are written
      // and emptied.
      const bool existing = found && event_kind;
      if (existing) {
        const bool single =
            *event_kind == 2 || (*event_kind == 0 && stored_display == time_display::kRoad);
        Place file[3];
        for (int r = 0; r < 3; ++r) file[r] = p[r];
        std::map<std::string, int> by_name;
        bool taken[3] = {false, false, false};
        for (const bool held_only : {true, false}) {
          for (size_t i = 0; i < n && i < 3 && !single; ++i) {
            for (int r = 0; r < 3 && !by_name.count(texts[i]); ++r) {
              const bool held = heats[r] * lanes[r] > 0;
              if (!taken[r] && (held || !held_only) && stored_names[r] == texts[i]) {
                by_name[texts[i]] = r;
                taken[r] = true;
              }
            }
          }
        }
        std::map<std::string, int> moved;
        for (size_t i = 0; i < n && i < 3; ++i) {
          const std::string& t = texts[i];
          int r = single ? 2 : -1;
          if (!single) {
            if (by_name.count(t)) {
              r = by_name[t];
            } else if (!taken[placed[t]]) {
              r = placed[t];
            } else {
              for (int q = 0; q < 3 && r < 0; ++q) {
                if (!taken[q]) r = q;
              }
            }
          }
          if (r < 0) continue;
          taken[r] = true;
          moved[t] = r;
        }
        // The place each of the file's rounds took, with the file's counts and date.
        Place to[3];
        bool holds[3] = {false, false, false}, named_alike[3] = {false, false, false};
        for (const auto& [t, r] : moved) {
          to[r] = file[placed[t]];
          to[r].text = t;
          holds[r] = true;
          named_alike[r] = stored_names[r] == t;
        }
        placed = moved;
        if ((*event_kind == 0 || *event_kind == 1) && !single) {
          std::map<std::string, int> made;
          for (const auto& [t, r] : moved) {
            if (!held_before[r]) made[t] = r;
          }
          take_timing(cls, ev, id, made);
        }
        for (int r = 0; r < 3; ++r) p[r] = holds[r] ? to[r] : Place{heats[r], lanes[r], "", "", ""};
        // Counts only rise, and only where the file holds the round; a field event's rows are its
        // trial orders, whatever count it stores.
        const bool orders_held =
            *event_kind == 2 && holds[2] && p[2].lanes <= FieldOrdersHeld(db_, id);
        for (int r = 0; r < 3 && !orders_held; ++r) {
          if (!holds[r]) continue;
          p[r].heats = RaiseCount(heats[r], std::max<int64_t>(p[r].heats, 1), 99);
          if (!single) p[r].lanes = RaiseCount(lanes[r], p[r].lanes, 99);
        }
        if (single && !orders_held) {
          p[2].lanes = RaiseCount(lanes[2], std::min<int64_t>(p[2].lanes, 899), 899);
        }
        // A round the file holds keeps its name; its date is the file's, but the meet's first
        // day, which the files write for a round without one, leaves an empty date empty.
        const std::string first_day = Mod0140::Get_Property(db_, "期日1");
        const OptText first_md =
            first_day.size() >= 5 ? RoundDate(first_day.substr(first_day.size() - 5)) : OptText();
        for (int r = 0; r < 3; ++r) {
          if (!holds[r]) continue;
          const std::string d = std::to_string(r);
          const OptText date = RoundDate(p[r].date);
          const bool keep_date = !date || (stored_dates[r].empty() && date == first_md);
          run(("UPDATE [マスタ_実施競技] SET [組数" + d + "] = ?, [レーン数" + d +
               "] = ? WHERE [ID] = ?")
                  .c_str(),
              heats[r], lanes[r], id);
          if (!named_alike[r] && !single) {
            run(("UPDATE [マスタ_実施競技] SET [ラウンド呼称" + d + "] = ? WHERE [ID] = ?").c_str(),
                NullIfEmpty(p[r].text), id);
          }
          if (!keep_date) {
            run(("UPDATE [マスタ_実施競技] SET [日付" + d + "] = ? WHERE [ID] = ?").c_str(), date,
                id);
          }
        }
        if (standard) run("UPDATE [マスタ_実施競技] SET [規格] = ? WHERE [ID] = ?", standard, id);
        counters_.TimeTable();
        const int16_t k = static_cast<int16_t>(*event_kind);
        // Who held the rows before they are emptied: a status stays only with its athlete, and
        // a relay team keeps its members.
        athletes_->Hold(id);
        relay_members_->Hold(id);
        HoldAthletes(id);
        if (single && k == 0) {
          std::map<int64_t, int64_t>& lanes_of = road_lanes_[id];
          Statement held = db_.Prepare(
              "SELECT [ナンバー], [レーン] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND"
              " [ラウンド] = 2 AND [組] = 1 AND [ナンバー] IS NOT NULL AND [レーン] IS NOT NULL"
              " ORDER BY [レーン]");
          held.BindAll(id);
          while (held.Step()) lanes_of.try_emplace(held.Int64(0), held.Int64(1));
        }
        // The athletes and teams of the rounds the files fill that no line taken names keep their
        // slots, results and places: a file of one heat, or of some of its lanes, empties no
        // other, and a refused line writes nothing. One the files put elsewhere goes there.
        if (k == 0 || k == 1) {
          const std::map<int64_t, int64_t>& road = road_lanes_[id];
          named.Reset();
          named.BindAll(cls, ev);
          while (named.Step()) {
            const auto r = placed.find(named.Text(0));
            if (r == placed.end() || !holds[r->second]) continue;
            std::optional<int64_t> lane;
            if (named.Int64(2) > 0) lane = named.Int64(2);
            bool ok = true;
            const std::optional<int64_t> bib = ParseBib(named.Text(3), ok);
            std::optional<std::string> who;
            if (kind == 2) {
              who = NullIfEmpty(named.Text(4));
            } else if (ok && bib) {
              who = "#" + std::to_string(*bib);
            } else if (!named.Text(4).empty()) {
              who = named.Text(4);
            }
            if (single && k == 0) {
              // A road runner takes the position his bib held, else the next one free.
              const auto at = bib ? road.find(*bib) : road.end();
              lane = at == road.end() ? std::nullopt : std::optional<int64_t>(at->second);
            }
            athletes_->Names(id, r->second, std::max<int64_t>(named.Int64(1), 1), lane, who);
          }
          named.Reset();
          for (int r = 0; r < 3; ++r) {
            if (!holds[r]) continue;
            const views::KeptSlots kept = athletes_->KeepUnnamed(id, k, r, true);
            for (const auto& [heat, position] : kept.positions) {
              kept_positions_.emplace_back(HeatPositions::Key{id, r, heat}, position);
            }
            if (!single) continue;
            for (const auto& [heat, lane] : kept.lanes) road_taken_.insert({id, lane});
          }
        }
        Mod0120::Entry_Add1(db_, static_cast<int32_t>(id), k, static_cast<int16_t>(lanes[2]));
        for (int r = 0; r < 3; ++r) {
          const auto h = static_cast<int16_t>(std::min<int64_t>(heats[r], 899));
          const auto l = static_cast<int16_t>(std::min<int64_t>(lanes[r], 899));
          // The field rows are written by trial order: none is emptied.
          if (holds[r] && k != 2) {
            AddRoundSlots(db_, id, r, k, h, l);
          } else {
            CheckSlotService(Mod0120::Entry_Add0(db_, static_cast<int32_t>(id),
                                                 static_cast<int16_t>(r), k, h, l));
          }
        }
      } else {
        for (int r = 0; r < 3; ++r) p[r].heats = RaiseCount(heats[r], p[r].heats, 99);
        bool wind = wind_given;
        int display = 0;
        bool lanes_written = false;
        switch (kind) {
          case 1: {
            // A name without digits is distance 0, as the CSV import reads it.
            const int64_t distance = DigitsNumber(ev).value_or(0);
            event_kind = 0;
            if (distance <= 200) wind = true;
            display = distance > 200 ? 1 : 0;
            // Times written in seconds past a minute ("100.50") are an event shown in seconds.
            seconds.Reset();
            seconds.BindAll(cls, ev);
            while (display == 1 && seconds.Step()) {
              const std::string t = widthkana::ToNarrow(seconds.Text(0));
              if (t.find(':') == std::string::npos &&
                  DigitsNumber(t.substr(0, t.find('.'))).value_or(0) >= 60) {
                display = 0;
              }
            }
            seconds.Reset();
            for (int r = 0; r < 3; ++r) p[r].lanes = RaiseCount(lanes[r], p[r].lanes, 99);
            lanes_written = true;
            break;
          }
          case 2:
            event_kind = 1;
            wind = false;
            display = 1;
            for (int r = 0; r < 3; ++r) p[r].lanes = RaiseCount(lanes[r], p[r].lanes, 99);
            lanes_written = true;
            break;
          case 3:
          case 4:
          case 5:
          case 6:
            event_kind = kind == 6 ? 0 : 2;
            display = kind == 5 ? 2 : kind == 6 ? 3 : 0;
            heats[2] = 1;
            p[2].lanes = std::min<int64_t>(p[2].lanes, 899);
            if (kind == 6) {
              lanes[2] = p[2].lanes;
              lanes_written = true;
            }
            break;
          default:
            break;
        }
        Statement& up = sql.Get(
            "UPDATE [マスタ_実施競技] SET [規格] = ?, [風計測] = ?, [タイム表示] = ?, [種目種類] = "
            "?,"
            " [ラウンド呼称0] = ?, [ラウンド呼称1] = ?, [ラウンド呼称2] = ?,"
            " [組数0] = ?, [組数1] = ?, [組数2] = ?, [日付0] = ?, [日付1] = ?, [日付2] = ?"
            " WHERE [ID] = ?");
        up.BindAll(standard, wind, display, event_kind, NullIfEmpty(p[0].text),
                   NullIfEmpty(p[1].text), NullIfEmpty(p[2].text), heats[0], heats[1], heats[2],
                   RoundDate(p[0].date), RoundDate(p[1].date), RoundDate(p[2].date), id);
        up.Run();
        counters_.TimeTable();
        if (kind == 1 || kind == 2) take_timing(cls, ev, id, placed);
        if (lanes_written) {
          run("UPDATE [マスタ_実施競技] SET [レーン数0] = ?, [レーン数1] = ?, [レーン数2] = ?"
              " WHERE [ID] = ?",
              lanes[0], lanes[1], lanes[2], id);
        }
        // A new event's heats qualify as the file's rounds say ("2組1着+1"), so that its results
        // are headed as they were where the file was written.
        for (int r = 0; r < 2; ++r) {
          const std::optional<std::pair<int64_t, int64_t>> q = QualifyCounts(p[r].qualify);
          if (!q) continue;
          const std::string d = std::to_string(r);
          run(("UPDATE [マスタ_実施競技] SET [通過着" + d + "] = ?, [通過プラス" + d +
               "] = ? WHERE [ID] = ?")
                  .c_str(),
              q->first, q->second, id);
        }
        const int16_t k = static_cast<int16_t>(event_kind.value_or(0));
        Mod0120::Entry_Add1(db_, static_cast<int32_t>(id), k, static_cast<int16_t>(p[2].lanes));
        athletes_->Hold(id);
        for (int r = 0; r < 3; ++r) {
          AddRoundSlots(db_, id, r, k, static_cast<int16_t>(std::min<int64_t>(p[r].heats, 899)),
                        static_cast<int16_t>(std::min<int64_t>(p[r].lanes, 899)));
        }
      }
      counters_.AllRounds(id);
      sp.Commit();
      round_places_[{cls, ev}] = std::move(placed);
    }();
  }
  AddMissingCounterRows(db_);
}

}  // namespace ryvale::exchange
