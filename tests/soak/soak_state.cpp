// Reading the soak's meet: rows, slots, athletes and every table.

#include "soak/soak_state.h"

#include <set>

#include "core/properties.h"

namespace ryvale::soak {
namespace {

std::string OptText(const Opt& v) { return v ? std::to_string(*v) : "-"; }

}  // namespace

std::string OperatorsWords(std::string remark, const std::vector<MeetRecord>& records) {
  for (const MeetRecord& r : records) {
    for (const std::string* word : {&r.new_word, &r.tie_word}) {
      if (word->empty()) continue;
      for (size_t at; (at = remark.find(*word)) != std::string::npos;)
        remark.erase(at, word->size());
    }
  }
  const size_t first = remark.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return remark.substr(first, remark.find_last_not_of(' ') - first + 1);
}

std::string TrackKey(int32_t event, int round, int heat, int64_t lane) {
  return std::to_string(event) + "/" + std::to_string(round) + "/" + std::to_string(heat) + "/" +
         std::to_string(lane);
}

std::string FieldKey(int32_t event, int64_t order) {
  return std::to_string(event) + "/F/" + std::to_string(order);
}

std::string Describe(const AthleteValues& v) {
  std::string out = "time " + OptText(v.time) + " place " + OptText(v.place);
  if (v.mark || v.wind) out += " mark " + OptText(v.mark) + " wind " + OptText(v.wind);
  out += " status '" + v.status + "' remark '" + v.remark + "'";
  if (v.rows > 1) out += " on " + std::to_string(v.rows) + " rows";
  return out;
}

const Slot* MeetState::SlotOf(int32_t event, int round, int heat, int64_t lane) const {
  for (const Slot& s : slots) {
    if (s.event == event && s.round == round && s.heat == heat && s.lane == lane) return &s;
  }
  return nullptr;
}

MeetState ReadState(Database& db) {
  MeetState m;
  {
    Statement st = db.Prepare(
        "SELECT [ID], [種目ID], [ラウンド], [組], [画面表示順], [着順], [レーン], [記録], "
        "[記録詳細],"
        " [総合順位], IFNULL([失格棄権], ''), IFNULL([備考], ''), IFNULL([順位集計部門], ''),"
        " [次ラウンド進出]"
        " FROM [マスタ_トラック記録] ORDER BY [種目ID], [ラウンド], [組], [画面表示順], [ID]");
    while (st.Step()) {
      ResultRow r;
      r.id = st.Int64(0);
      r.event = st.Int(1);
      r.round = st.Int(2);
      r.heat = st.Int(3);
      r.position = st.Int(4);
      r.place = st.OptInt64(5);
      r.lane = st.OptInt64(6);
      r.time = st.OptInt64(7);
      r.detail = st.OptInt64(8);
      r.overall = st.OptInt64(9);
      r.status = st.Text(10);
      r.remark = st.Text(11);
      r.group = st.Text(12);
      r.next = st.OptInt64(13);
      m.results.push_back(r);
    }
  }
  if (db.TableExists("保留_返上着順")) {
    Statement st = db.Prepare(
        "SELECT r.[ID] FROM [保留_返上着順] AS k JOIN [マスタ_トラック記録] AS r ON"
        " r.[ID] = k.[記録ID] WHERE r.[レーン] IS NULL AND k.[記録] IS r.[記録] AND"
        " k.[記録詳細] IS r.[記録詳細]");
    while (st.Step()) m.given_up.insert(st.Int64(0));
  }
  {
    Statement st = db.Prepare(
        "SELECT [ID], [種目ID], [試技順], [ナンバー], [記録], [風], [公認記録], [公認風], [順位],"
        " IFNULL([失格棄権], ''), IFNULL([備考], ''), IFNULL([集計部門], '')"
        " FROM [マスタ_フィールド] ORDER BY [種目ID], [試技順], [ID]");
    while (st.Step()) {
      FieldRow r;
      r.id = st.Int64(0);
      r.event = st.Int(1);
      r.order = st.OptInt64(2);
      r.bib = st.OptInt64(3);
      r.mark = st.OptInt64(4);
      r.wind = st.OptInt64(5);
      r.official = st.OptInt64(6);
      r.official_wind = st.OptInt64(7);
      r.place = st.OptInt64(8);
      r.status = st.Text(9);
      r.remark = st.Text(10);
      r.group = st.Text(11);
      m.field.push_back(r);
    }
  }
  {
    Statement st = db.Prepare(
        "SELECT [種目ID], [ラウンド], [組], [レーン], [ナンバー], NULL, IFNULL([集計部門], ''), "
        "[ID], 0, IFNULL([参考記録], ''), [順位]"
        " FROM [マスタ_エントリー] UNION ALL"
        " SELECT [種目ID], [ラウンド], [組], [レーン], NULL, IFNULL([チーム名], ''),"
        " IFNULL([集計部門], ''), [ID], 1, IFNULL([参考記録], ''), [順位]"
        " FROM [マスタ_Rエントリー]"
        " ORDER BY 1, 2, 3, 4");
    while (st.Step()) {
      Slot s;
      s.event = st.Int(0);
      s.round = st.Int(1);
      s.heat = st.Int(2);
      s.lane = st.Int(3);
      s.bib = st.OptInt64(4);
      s.team = st.Text(5);
      s.group = st.Text(6);
      s.id = st.Int64(7);
      s.relay = st.Int(8) != 0;
      s.roll_call = st.Text(9);
      s.place = st.OptInt64(10);
      m.slots.push_back(s);
    }
  }
  {
    Statement st = db.Prepare(
        "SELECT [ID], IFNULL([種目種類], 0), IFNULL([タイム表示], 0), [風計測], IFNULL([組数0], 0),"
        " IFNULL([組数1], 0), IFNULL([組数2], 0), IFNULL([レーン数0], 0), IFNULL([レーン数1], 0),"
        " IFNULL([レーン数2], 0), [計測単位0], [計測単位1], [計測単位2], IFNULL([種目名], ''),"
        " IFNULL([部門名], ''), IFNULL([ラウンド呼称0], ''), IFNULL([ラウンド呼称1], ''),"
        " IFNULL([ラウンド呼称2], ''), IFNULL([番編対象部門], ''), IFNULL([県出場人数], 0)"
        " FROM [マスタ_実施競技]");
    while (st.Step()) {
      EventInfo& e = m.events[st.Int(0)];
      e.kind = st.Int(1);
      e.time_display = st.Int(2);
      e.wind = st.Int(3) != 0;
      for (int r = 0; r < 3; ++r) {
        e.heats[r] = st.Int(4 + r);
        e.lanes[r] = st.Int(7 + r);
        e.units[r] = st.Int(10 + r);
      }
      e.name = st.Text(13);
      e.division = st.Text(14);
      for (int r = 0; r < 3; ++r) e.round_names[r] = st.Text(15 + r);
      e.target_group = st.Text(18);
      e.quota = st.Int(19);
    }
  }
  m.excluded_group = Mod0140::Get_Property(db, "集計除外部門");
  {
    Statement st = db.Prepare(
        "SELECT IFNULL(b.[種目名], ''), IFNULL(b.[適用部門], ''), b.[記録],"
        " IFNULL(h.[新記録備考表示], ''), IFNULL(h.[タイ記録備考表示], ''), h.[風力考慮なし],"
        " h.[計測単位] FROM [マスタ_大会記録本体] AS b JOIN [マスタ_大会記録ヘッダ] AS h"
        " ON h.[ID] = b.[マスタID] ORDER BY b.[ID]");
    while (st.Step()) {
      MeetRecord& r = m.records.emplace_back();
      r.event_name = st.Text(0);
      r.pattern = st.Text(1);
      r.mark = st.OptInt64(2);
      r.new_word = st.Text(3);
      r.tie_word = st.Text(4);
      r.ignore_wind = st.Int(5) != 0;
      r.unit = st.Int(6);
    }
  }
  {
    Statement st = db.Prepare(
        "SELECT [種目ID], [ラウンド], [組], [風] FROM [マスタ_トラック風] ORDER BY [ID] DESC");
    while (st.Step()) {
      m.winds[std::to_string(st.Int(0)) + "/" + std::to_string(st.Int(1)) + "/" +
              std::to_string(st.Int(2))] = st.OptInt64(3);
    }
  }
  for (const ResultRow& r : m.results) {
    if (!r.lane) continue;
    AthleteValues& a = m.athletes[TrackKey(r.event, r.round, r.heat, *r.lane)];
    if (++a.rows > 1) continue;
    a.time = r.time;
    a.place = r.place;
    a.status = r.status;
    a.remark = OperatorsWords(r.remark, m.records);
  }
  for (const FieldRow& r : m.field) {
    if (!r.order) continue;
    AthleteValues& a = m.athletes[FieldKey(r.event, *r.order)];
    if (++a.rows > 1) continue;
    a.mark = r.mark;
    a.wind = r.wind;
    a.place = r.place;
    a.status = r.status;
    a.remark = OperatorsWords(r.remark, m.records);
  }
  m.tables = ReadTables(db);
  m.data = ReadTables(db, true);
  return m;
}

namespace {

bool Derived(const std::string& table, const std::string& column) {
  if (table == "マスタ_トラック記録") {
    return column == "総合順位" || column == "順位集計部門" || column == "番組編成着順" ||
           column == "次ラウンド進出";
  }
  if (table == "マスタ_フィールド") return column == "推定順位";
  if (table == "マスタ_Rエントリー") return column == "集計所属名";
  if (table == "マスタ_実施競技_更新回数") {
    return column.rfind("競技者マスタ更新回数", 0) == 0 ||
           column.rfind("エントリー競技者更新回数", 0) == 0;
  }
  return false;
}

}  // namespace

std::map<std::string, std::vector<std::string>> ReadTables(Database& db, bool data_only) {
  std::vector<std::string> names;
  {
    Statement st = db.Prepare(
        "SELECT [name] FROM sqlite_master WHERE [type] = 'table' AND [name] NOT LIKE 'sqlite%'"
        " ORDER BY [name]");
    while (st.Step()) names.push_back(st.Text(0));
  }
  std::map<std::string, std::vector<std::string>> out;
  for (const std::string& t : names) {
    std::vector<std::string>& rows = out[t];
    // Names come from the file's own catalogue, quoted: no outside text reaches the SQL.
    std::string quoted = "\"";
    for (char c : t) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += "\"";
    Statement st = db.Prepare("SELECT * FROM " + quoted + " ORDER BY rowid");
    std::vector<bool> kept;
    for (int i = 0; i < st.ColumnCount(); ++i) {
      kept.push_back(!data_only || !Derived(t, st.ColumnName(i)));
    }
    while (st.Step()) {
      std::string row;
      for (int i = 0; i < st.ColumnCount(); ++i) {
        if (!kept[static_cast<size_t>(i)]) continue;
        row += (row.empty() ? "" : "|") + (st.IsNull(i) ? std::string("∅") : st.Text(i));
      }
      rows.push_back(row);
    }
  }
  return out;
}

std::string TableDifference(const std::map<std::string, std::vector<std::string>>& a,
                            const std::map<std::string, std::vector<std::string>>& b,
                            size_t limit) {
  std::string out;
  size_t lines = 0;
  const auto add = [&](const std::string& line) {
    // A row is cut to what a reader takes in at a glance.
    if (lines++ < limit) out += (line.size() > 240 ? line.substr(0, 240) + "..." : line) + "\n";
  };
  std::set<std::string> names;
  for (const auto& [t, rows] : a) names.insert(t);
  for (const auto& [t, rows] : b) names.insert(t);
  static const std::vector<std::string> kNone;
  for (const std::string& t : names) {
    const auto ia = a.find(t);
    const auto ib = b.find(t);
    const std::vector<std::string>& ra = ia == a.end() ? kNone : ia->second;
    const std::vector<std::string>& rb = ib == b.end() ? kNone : ib->second;
    if (ra == rb) continue;
    std::multiset<std::string> left(ra.begin(), ra.end()), right(rb.begin(), rb.end());
    for (const std::string& r : ra) {
      if (auto it = right.find(r); it != right.end()) {
        right.erase(it);
      } else {
        add("- " + t + ": " + r);
      }
    }
    for (const std::string& r : rb) {
      if (auto it = left.find(r); it != left.end()) {
        left.erase(it);
      } else {
        add("+ " + t + ": " + r);
      }
    }
    if (lines == 0) add("~ " + t + ": rows in another order");
  }
  if (lines > limit) out += "... " + std::to_string(lines - limit) + " more\n";
  return out;
}

}  // namespace ryvale::soak
