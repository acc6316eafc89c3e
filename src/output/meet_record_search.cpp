#include "output/meet_record_search.h"

#include <map>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/master_propagation.h"
#include "core/properties.h"
#include "core/relay_order.h"
#include "views/grid_layout.h"
#include "views/meet_records.h"

namespace ryvale::output {

namespace {

constexpr int kTrack = 0;
constexpr int kRelay = 1;
constexpr int kField = 2;

struct Master {
  int64_t id = 0;
  int unit = 0;
  bool wind_counts = true;
  std::string new_text, tie_text;
};

struct Event {
  int32_t id = 0;
  std::string name, division, kikaku;
  std::string date[3], round_name[3];
  int unit[3] = {0, 0, 0};
  int kind = 0;
  bool wind = false;
  int time_display = 0;
};

struct Record {
  int64_t mark = 0;
  std::string pattern;
};

std::string LastChars(std::string_view text, size_t n) {
  std::u32string u = cp932::ToU32(text);
  if (u.size() > n) u = u.substr(u.size() - n);
  return cp932::ToUtf8(u);
}

// The statements of one search, prepared once and reset for each use.
class Statements {
 public:
  explicit Statements(Database& db) : db_(db) {}
  Statement& Get(const std::string& sql) {
    auto it = cache_.find(sql);
    if (it == cache_.end()) {
      it = cache_.emplace(sql, db_.Prepare(sql)).first;
    } else {
      it->second.Reset();
    }
    return it->second;
  }

 private:
  Database& db_;
  std::map<std::string, Statement> cache_;
};

// Ends a statement's read at the end of a scope.
struct EndRead {
  Statement& st;
  ~EndRead() { sqlite3_reset(st.handle()); }
};

std::string In(size_t n) {
  std::string s = " IN (";
  for (size_t i = 0; i < n; ++i) s += i ? ",?" : "?";
  return s + ")";
}

std::vector<Master> ReadMasters(Database& db, const std::vector<int32_t>& ids) {
  std::vector<Master> masters;
  if (ids.empty()) return masters;
  Statement st = db.Prepare(
      "SELECT [ID], [計測単位], [風力考慮なし], [新記録備考表示], [タイ記録備考表示]"
      "  FROM [マスタ_大会記録ヘッダ] WHERE [ID]" +
      In(ids.size()) + " ORDER BY [表示順], [ID]");
  for (size_t i = 0; i < ids.size(); ++i) st.Bind(static_cast<int>(i + 1), ids[i]);
  while (st.Step()) {
    masters.push_back({st.Int64(0), static_cast<int>(st.OptInt64(1).value_or(0)),
                       st.OptInt64(2).value_or(0) == 0, st.Text(3), st.Text(4)});
  }
  return masters;
}

std::vector<Event> ReadEvents(Database& db) {
  std::vector<Event> events;
  Statement st = db.Prepare(
      "SELECT [ID], [種目名], [部門名], [規格], [日付0], [日付1], [日付2], [ラウンド呼称0],"
      " [ラウンド呼称1], [ラウンド呼称2], [計測単位0], [計測単位1], [計測単位2], [種目種類],"
      " [風計測], [タイム表示] FROM [マスタ_実施競技] ORDER BY [表示順], [ID]");
  while (st.Step()) {
    Event e;
    e.id = static_cast<int32_t>(st.Int64(0));
    e.name = st.Text(1);
    e.division = st.Text(2);
    e.kikaku = st.Text(3);
    for (int r = 0; r < 3; ++r) {
      e.date[r] = st.Text(4 + r);
      e.round_name[r] = st.Text(7 + r);
      e.unit[r] = static_cast<int>(st.OptInt64(10 + r).value_or(0));
    }
    e.kind = static_cast<int>(st.OptInt64(13).value_or(-1));
    e.wind = st.OptInt64(14).value_or(0) != 0;
    e.time_display = static_cast<int>(st.OptInt64(15).value_or(0));
    events.push_back(std::move(e));
  }
  return events;
}

// The ranking groups of an event, "" for none, each once, in JET order.
std::vector<std::string> ReadGroups(Statements& sql, const Event& e) {
  std::vector<std::string> groups;
  const char* table = e.kind == kTrack   ? "[マスタ_エントリー]"
                      : e.kind == kRelay ? "[マスタ_Rエントリー]"
                                         : "[マスタ_フィールド]";
  if (e.kind == kField && SchemaVersion < "2007/01/02") {
    // Field rows of older files carry no group: one pass under the event's division.
    groups.emplace_back();
    return groups;
  }
  Statement& st = sql.Get(std::string("SELECT DISTINCT IFNULL([集計部門], '') COLLATE JET FROM ") +
                          table + " WHERE [種目ID] = ? ORDER BY 1");
  EndRead end{st};
  st.BindAll(e.id);
  while (st.Step()) groups.push_back(st.Text(0));
  return groups;
}

std::vector<Record> ReadRecords(Statements& sql, const Master& m, const Event& e) {
  std::vector<Record> records;
  Statement& st = sql.Get(
      "SELECT [記録], [適用部門] FROM [マスタ_大会記録本体]"
      " WHERE [マスタID] = ? AND [種目名] = ? AND [記録] IS NOT NULL AND [適用部門] IS NOT NULL"
      " ORDER BY [ID]");
  EndRead end{st};
  st.BindAll(m.id, e.name);
  while (st.Step()) records.push_back({st.Int64(0), st.Text(1)});
  return records;
}

constexpr const char* kNoStatus = " AND IFNULL(R.[失格棄権], '') = ''";

class Search {
 public:
  Search(Database& db, MeetRecordReceiver& receiver) : db_(db), sql_(db), receiver_(receiver) {}

  void Run(const std::vector<int32_t>& ids) {
    receiver_.Open();
    std::string day = Mod0140::Get_Property(db_, "期日1");
    meet_day_ = day.empty() ? std::string() : LastChars(day, 5);
    const std::vector<Master> masters = ReadMasters(db_, ids);
    if (masters.empty()) return;
    const std::vector<Event> events = ReadEvents(db_);
    std::map<int32_t, std::vector<std::string>> groups;
    for (const Master& m : masters) {
      for (const Event& e : events) {
        if (e.kind != kTrack && e.kind != kRelay && e.kind != kField) continue;
        const std::vector<Record> records = ReadRecords(sql_, m, e);
        if (records.empty()) continue;
        auto g = groups.find(e.id);
        if (g == groups.end()) g = groups.emplace(e.id, ReadGroups(sql_, e)).first;
        for (const std::string& group : g->second) {
          const std::string division = group.empty() ? e.division : group;
          for (const Record& r : records) {
            if (!views::AccessLike(division, r.pattern)) continue;
            if (e.kind == kField) {
              Field(m, e, group, division, r.mark);
            } else {
              for (int round = 0; round <= 2; ++round) Track(m, e, round, group, division, r.mark);
            }
          }
        }
      }
    }
  }

 private:
  MeetRecordHit Start(const Master& m, const Event& e, int round, const std::string& division,
                      int64_t record) const {
    MeetRecordHit h;
    h.kind = e.kind;
    h.date = e.date[round].empty() ? meet_day_ : e.date[round];
    h.division = division;
    h.event_name = e.name;
    h.kikaku = e.kikaku;
    h.event = e.name + e.kikaku;
    h.round = e.round_name[round];
    h.time_display = e.time_display;
    h.mark_unit = e.unit[round];
    h.record = record;
    h.record_unit = m.unit;
    return h;
  }

  void Track(const Master& m, const Event& e, int round, const std::string& group,
             const std::string& division, int64_t record) {
    // Judged as the remarks judge it: a timed event's times and records as one time in
    // hundredths, road times and points as they are.
    const bool timed = views::TimedEvent(e.kind, e.time_display);
    const int64_t judged_record = views::RecordMarkOfMaster(record, m.unit, timed);
    const bool relay = e.kind == kRelay;
    const bool wind = !relay && m.wind_counts && e.wind;
    std::string q;
    if (relay) {
      q = "SELECT R.[記録], E.[チーム名], E.[チーム名カナ], E.[都道府県]";
      for (const char* c : {"競技者名", "競技者名カナ", "学年", "走順"}) {
        for (int n = 1; n <= 8; ++n) q += std::string(", E.[") + c + std::to_string(n) + "]";
      }
      q += " FROM [マスタ_トラック記録] AS R LEFT JOIN [マスタ_Rエントリー] AS E";
    } else {
      q = "SELECT R.[記録], E.[競技者名], E.[競技者名カナ], E.[学年], E.[所属], E.[所属カナ],"
          " E.[都道府県], W.[風] FROM [マスタ_トラック記録] AS R LEFT JOIN [マスタ_エントリー] AS "
          "E";
    }
    q += " ON R.[レーン] = E.[レーン] AND R.[組] = E.[組] AND R.[ラウンド] = E.[ラウンド]"
         " AND R.[種目ID] = E.[種目ID]";
    if (!relay) {
      q += " LEFT JOIN [マスタ_トラック風] AS W ON R.[種目ID] = W.[種目ID]"
           " AND R.[ラウンド] = W.[ラウンド] AND R.[組] = W.[組]";
    }
    q += " WHERE R.[種目ID] = ? AND R.[ラウンド] = ? AND IFNULL(R.[順位集計部門], '') = ? COLLATE "
         "JET"
         " AND R.[記録] IS NOT NULL";
    q += kNoStatus;
    if (wind) q += " AND W.[風] <= ?";
    q += " ORDER BY R.[組], R.[レーン], R.[ID]";
    Statement& st = sql_.Get(q);
    EndRead end{st};
    st.BindAll(e.id, round, group);
    if (wind) st.Bind(4, views::WindLimit);
    while (st.Step()) {
      const views::RecordStanding standing = views::StandingAgainst(
          views::RecordMarkOfTime(st.Int64(0), e.time_display, e.unit[round]), judged_record,
          timed, false);
      if (standing == views::RecordStanding::kShort) continue;
      MeetRecordHit h = Start(m, e, round, division, record);
      h.mark = st.Int64(0);
      h.tie = standing == views::RecordStanding::kTie;
      h.remark = h.tie ? m.tie_text : m.new_text;
      if (relay) {
        h.team = st.Text(1);
        h.team_kana = st.Text(2);
        h.ken = st.Text(3);
        Mod0160::Set_OrderTbl(st);
        for (int leg = 1; leg <= 4; ++leg) {
          const int member = Mod0160::Get_MemberIdx(leg);
          if (member == 0) continue;
          h.runners.push_back(
              {st.Text(3 + member), st.Text(11 + member), st.Text(19 + member), leg});
        }
      } else {
        h.name = st.Text(1);
        h.name_kana = st.Text(2);
        h.grade = st.Text(3);
        h.team = st.Text(4);
        h.team_kana = st.Text(5);
        h.ken = st.Text(6);
        if (wind) h.wind = st.OptInt64(7);
      }
      receiver_.Hit(h);
    }
  }

  void Field(const Master& m, const Event& e, const std::string& group, const std::string& division,
             int64_t record) {
    const bool wind = m.wind_counts && e.wind;
    const bool grouped = SchemaVersion >= "2007/01/02";
    std::string q =
        "SELECT R.[記録], R.[風], R.[公認記録], R.[公認風], R.[競技者名], R.[競技者名カナ], "
        "R.[学年],"
        " R.[所属], R.[所属カナ], R.[都道府県] FROM [マスタ_フィールド] AS R"
        " WHERE R.[種目ID] = ? AND R.[記録] IS NOT NULL";
    q += kNoStatus;
    if (grouped) q += " AND IFNULL(R.[集計部門], '') = ? COLLATE JET";
    q += " ORDER BY R.[ID]";
    Statement& st = sql_.Get(q);
    EndRead end{st};
    st.BindAll(e.id);
    if (grouped) st.Bind(2, group);
    const auto standing = [&](int64_t mark) {
      return views::StandingAgainst(mark, record, false, true);
    };
    while (st.Step()) {
      MeetRecordHit h = Start(m, e, 2, division, record);
      // The mark the remarks judge against this master: the best one, or the legal one where the
      // best was wind-aided.
      const views::ComparedMark compared = views::MarkComparedBy(
          {st.OptInt64(0).value_or(0), st.OptInt64(1), st.OptInt64(2).value_or(0),
           st.OptInt64(3)},
          !m.wind_counts, e.wind);
      if (standing(compared.mark) == views::RecordStanding::kShort) continue;
      h.mark = compared.mark;
      if (wind) h.wind = st.OptInt64(compared.legal ? 3 : 1);
      h.tie = standing(h.mark) == views::RecordStanding::kTie;
      h.remark = h.tie ? m.tie_text : m.new_text;
      h.name = st.Text(4);
      h.name_kana = st.Text(5);
      h.grade = st.Text(6);
      h.team = st.Text(7);
      h.team_kana = st.Text(8);
      h.ken = st.Text(9);
      receiver_.Hit(h);
    }
  }

  Database& db_;
  Statements sql_;
  MeetRecordReceiver& receiver_;
  std::string meet_day_;
};

}  // namespace

bool SearchMeetRecords(Database& db, const std::vector<int32_t>& master_ids,
                       MeetRecordReceiver& receiver, std::string_view trace_name, bool refresh) {
  return Traced(trace_name, false, [&] {
    // The names copied into the slots and the ranking groups of the results must be current.
    if (refresh) Mod0190::ReNewEntryRank(db);
    views::ReadSnapshot snapshot(db);
    Search search(db, receiver);
    search.Run(master_ids);
    receiver.Close();
    return true;
  });
}

}  // namespace ryvale::output
