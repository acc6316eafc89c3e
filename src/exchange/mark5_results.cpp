// Frm9260.Upd_Entry: the rows of Q_記録 into the entry slots, results, winds and field rows that
// the schedule made. Each row is one savepoint: a row the operator skips at the error box leaves
// nothing of itself, and leaving there leaves the whole run.

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/result_values.h"
#include "core/text_utils.h"
#include "exchange/import_rows.h"
#include "exchange/mark5_import.h"

namespace ryvale::exchange {
namespace {

using OptText = std::optional<std::string>;
using OptInt = std::optional<int64_t>;

constexpr const char* kRecordFile = "記録.txt";
constexpr const char* kEntries = "マスタ_エントリー";
constexpr const char* kRelays = "マスタ_Rエントリー";
constexpr const char* kTrack = "マスタ_トラック記録";
constexpr const char* kField = "マスタ_フィールド";

struct Member {
  OptText order, name, reading, grade, code, known_code;
  OptInt bib;
};

struct RecordRow {
  int64_t line = 0;
  OptText division, event;
  OptInt round_no, heat, lane, bib;
  OptText name, reading, grade, affiliation, prefecture, record;
  OptInt place, value;
  OptText status, remark, wind, code, known_code, class_code, event_code;
  Member members[4];
};

// Column positions of Q_記録, found once.
class RecordColumns {
 public:
  explicit RecordColumns(const Statement& st) : st_(st) {}
  RecordRow Read() const {
    RecordRow r;
    r.line = st_.Int64("行");
    r.division = T("部門名");
    r.event = T("種目名");
    r.round_no = I("ラウンド番号");
    r.heat = I("組");
    r.lane = I("レーン");
    r.bib = I("ナンバー");
    r.name = T("選手名");
    r.reading = T("選手名カナ");
    r.grade = T("学年");
    r.affiliation = T("所属名");
    r.prefecture = T("都道府県名");
    r.record = T("記録");
    r.place = I("順位");
    r.value = I("記録数値");
    r.status = T("事由印字");
    r.remark = T("新印字");
    r.wind = T("風向風速");
    r.code = T("選手コード");
    r.known_code = T("登録選手コード");
    r.class_code = T("クラスコード");
    r.event_code = T("種目コード");
    for (int n = 0; n < 4; ++n) {
      const std::string d = std::to_string(n + 1);
      Member& m = r.members[n];
      m.order = T("オーダー" + d);
      m.bib = I("ナンバー" + d);
      m.name = T("選手名" + d);
      m.reading = T("選手名カナ" + d);
      m.grade = T("学年" + d);
      m.code = T("選手コード" + d);
      m.known_code = T("登録選手コード" + d);
    }
    return r;
  }

 private:
  int Col(const std::string& name) const {
    auto it = index_.find(name);
    if (it != index_.end()) return it->second;
    const int i = st_.ColumnIndex(name);
    index_.emplace(name, i);
    return i;
  }
  OptText T(const std::string& name) const { return st_.OptText(Col(name)); }
  OptInt I(const std::string& name) const { return st_.OptInt64(Col(name)); }
  const Statement& st_;
  mutable std::map<std::string, int> index_;
};

OptText NullIfEmptyOpt(const OptText& t) { return t && !t->empty() ? t : std::nullopt; }

std::string Quoted(const OptText& t) { return t ? "'" + *t + "'" : "（空）"; }

[[noreturn]] void Refuse(const std::string& where, const std::string& what) {
  throw Error(errnum::kInvalidArgument, where + what);
}

// A wind text as tenths of m/s (+1.2 is 12); nothing when it holds no digit.
OptInt WindTenths(const std::string& where, const std::string& text) {
  const std::string d = Mod0000::DigitsOnly(text);
  if (d.empty()) return std::nullopt;
  if (d.size() > 6) Refuse(where, "風向風速が読めません: " + text);
  return std::stoll(d);
}

// Place when the row has a result: 999 and above mean none.
OptInt PlaceOf(const RecordRow& r) {
  if (!r.record || !r.place || *r.place >= 999) return std::nullopt;
  return r.place;
}

}  // namespace

const Mark5Import::FoundEvent& Mark5Import::LookUpEvent(const std::string& division,
                                                        const std::string& event) {
  auto key = std::make_pair(division, event);
  auto it = events_.find(key);
  if (it != events_.end()) return it->second;
  FoundEvent found;
  if (std::optional<int64_t> id = FindEvent(db_, division, event)) {
    found.id = *id;
    found.kind = static_cast<int>(
        db_.QueryInt("SELECT [種目種類] FROM [マスタ_実施競技] WHERE [ID] = ?", *id).value_or(-1));
  }
  return events_.emplace(std::move(key), found).first->second;
}

void Mark5Import::Upd_Entry(const ImportHooks& hooks) {
  TraceScope trace("Frm9260.Upd_Entry");
  if (hooks.progress) {
    hooks.progress->SetMsg("エントリー、記録データ更新中･･･");
    hooks.progress->Refresh();
  }
  Database& s = staging_->db();
  const int64_t total = s.QueryInt("SELECT COUNT(*) FROM [Q_記録]").value_or(0);
  if (total == 0) return;
  // A field event has one set of trial orders for all its MARK5 rounds: only its last round is
  // taken, so that no trial order mixes a qualifier's row with a finalist's.
  std::map<std::pair<std::string, std::string>, int64_t> last_round;
  {
    Statement st = s.Prepare(
        "SELECT [部門名], [種目名], MAX([ラウンド番号]) FROM [Q_記録]"
        " WHERE [部門名] IS NOT NULL AND [種目名] IS NOT NULL GROUP BY [部門名], [種目名]");
    while (st.Step()) last_round[{st.Text(0), st.Text(1)}] = st.OptInt64(2).value_or(0);
  }
  const bool readings = SchemaAtLeast("2008/01/01");
  Statement rows = s.Prepare(kRecordQuery);
  const RecordColumns columns(rows);
  StatementCache sql(db_);
  HeatPositions positions;
  RowSavepoint savepoint(db_);
  Statement official_query = s.Prepare(kOfficialMarkQuery);
  int64_t done = 0;

  auto find_id = [&](const std::string& query, auto... keys) -> OptInt {
    Statement& st = sql.Get(query);
    st.BindAll(keys...);
    if (!st.Step()) return std::nullopt;
    return st.Int64(0);
  };

  // The result row of a track or relay row at its position in the heat.
  auto write_result = [&](const std::string& where, const RecordRow& r, int64_t event_id,
                          int round) {
    const int pos = positions.Next({event_id, round, *r.heat});
    if (pos == 1 && r.wind && event_id != 0) {
      const OptInt wind_row = find_id(
          "SELECT [ID] FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?"
          " ORDER BY [ID] LIMIT 1",
          event_id, round, *r.heat);
      if (!wind_row) Refuse(where, "組" + std::to_string(*r.heat) + "の風の欄がありません");
      if (OptInt w = WindTenths(where, *r.wind)) {
        Statement& up = sql.Get("UPDATE [マスタ_トラック風] SET [風] = ? WHERE [ID] = ?");
        up.BindAll(*w, *wind_row);
        up.Run();
      }
    }
    const OptInt id = find_id(
        "SELECT [ID] FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?"
        " AND [画面表示順] = ? ORDER BY [ID] LIMIT 1",
        event_id, round, *r.heat, pos);
    if (!id) {
      Refuse(where, "組" + std::to_string(*r.heat) + "に" + std::to_string(pos) +
                        "行目の記録の欄がありません");
    }
    const OptText status =
        r.status ? NullIfEmptyOpt(Mod0000::ParseStatus(*r.status)) : std::nullopt;
    const OptText remark = NullIfEmptyOpt(r.remark);
    CheckFits(kTrack, "備考", remark, where);
    Statement& up = sql.Get(
        std::string("UPDATE [マスタ_トラック記録] SET [レーン] = ?, [着順] = ?, [記録] = ?") +
        (r.status ? ", [失格棄権] = ?" : "") + (r.remark ? ", [備考] = ?" : "") +
        " WHERE [ID] = ?");
    int p = 0;
    up.Bind(++p, r.lane);
    up.Bind(++p, PlaceOf(r));
    up.Bind(++p, r.record ? r.value : std::nullopt);
    if (r.status) up.Bind(++p, status);
    if (r.remark) up.Bind(++p, remark);
    up.Bind(++p, *id);
    up.Run();
  };

  auto track = [&](const std::string& where, const RecordRow& r, int64_t event_id, int round) {
    const OptInt slot = find_id(
        "SELECT [ID] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?"
        " AND [レーン] = ? ORDER BY [ID] LIMIT 1",
        event_id, round, *r.heat, *r.lane);
    if (!slot) {
      Refuse(where, "組" + std::to_string(*r.heat) + "レーン" + std::to_string(*r.lane) +
                        "のエントリーの枠がありません");
    }
    const OptText name = NullIfEmptyOpt(r.name);
    const OptText affiliation = NullIfEmptyOpt(r.affiliation);
    const OptText grade = r.grade ? OptText(Mod0000::TrimSpaces(*r.grade)) : std::nullopt;
    CheckFits(kEntries, "競技者名", name, where);
    CheckFits(kEntries, "競技者名カナ", r.reading, where);
    CheckFits(kEntries, "学年", grade, where);
    CheckFits(kEntries, "所属", affiliation, where);
    CheckFits(kEntries, "都道府県", r.prefecture, where);
    Statement& up =
        sql.Get(std::string("UPDATE [マスタ_エントリー] SET [ナンバー] = ?, [競技者名] = ?,"
                            " [競技者名カナ] = ?, [所属] = ?, [都道府県] = ?, [マスタ外] = 1") +
                (grade ? ", [学年] = ?" : "") + " WHERE [ID] = ?");
    int p = 0;
    up.Bind(++p, r.bib);
    up.Bind(++p, name);
    up.Bind(++p, r.reading);
    up.Bind(++p, affiliation);
    up.Bind(++p, r.prefecture);
    if (grade) up.Bind(++p, grade);
    up.Bind(++p, *slot);
    up.Run();
    write_result(where, r, event_id, round);
  };

  auto relay = [&](const std::string& where, const RecordRow& r, int64_t event_id, int round) {
    const OptInt slot = find_id(
        "SELECT [ID] FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?"
        " AND [レーン] = ? ORDER BY [ID] LIMIT 1",
        event_id, round, *r.heat, *r.lane);
    if (!slot) {
      Refuse(where, "組" + std::to_string(*r.heat) + "レーン" + std::to_string(*r.lane) +
                        "のチームの枠がありません");
    }
    const OptText team = NullIfEmptyOpt(r.name);
    const OptText team_reading = NullIfEmptyOpt(r.reading);
    CheckFits(kRelays, "チーム名", team, where);
    CheckFits(kRelays, "チーム名カナ", team_reading, where);
    CheckFits(kRelays, "都道府県", r.prefecture, where);
    {
      Statement& up = sql.Get(
          "UPDATE [マスタ_Rエントリー] SET [チーム名] = ?, [都道府県] = ?, [チーム名カナ] = ?"
          " WHERE [ID] = ?");
      up.BindAll(team, r.prefecture, team_reading, *slot);
      up.Run();
    }
    write_result(where, r, event_id, round);
    for (int n = 0; n < 4; ++n) {
      const Member& m = r.members[n];
      const int64_t order = m.order ? ValWhole(*m.order) : 0;
      if (order == 0 || order == 9) continue;
      const std::string k = std::to_string(n + 1);
      if (m.code && !m.known_code) {
        Refuse(where, k + "走の選手コード" + Quoted(m.code) + "が選手.txtにありません");
      }
      CheckFits(kRelays, "競技者名" + k, m.name, where);
      CheckFits(kRelays, "競技者名カナ" + k, m.reading, where);
      CheckFits(kRelays, "学年" + k, m.grade, where);
      Statement& up = sql.Get("UPDATE [マスタ_Rエントリー] SET [走順" + k + "] = ?, [ナンバー" + k +
                              "] = ?, [競技者名" + k + "] = ?, [学年" + k + "] = ?, [マスタ外" + k +
                              "] = 1 WHERE [ID] = ?");
      up.BindAll(order, m.bib, m.name, m.grade, *slot);
      up.Run();
      if (readings) {
        Statement& kana =
            sql.Get("UPDATE [マスタ_Rエントリー] SET [競技者名カナ" + k + "] = ? WHERE [ID] = ?");
        kana.BindAll(m.reading, *slot);
        kana.Run();
      }
    }
  };

  auto field = [&](const std::string& where, const RecordRow& r, int64_t event_id, int round) {
    // Rows without a trial order take their place in the event round, over all its heats.
    const int pos = positions.Next({event_id, round, -1});
    if (!r.lane) Refuse(where, "レーン（試技順）がありません");
    const int64_t order = *r.lane == 0 ? pos : *r.lane;
    Statement& find = sql.Get(
        "SELECT [ID], [風] FROM [マスタ_フィールド] WHERE [種目ID] = ? AND [試技順] = ?"
        " ORDER BY [ID] LIMIT 1");
    find.BindAll(event_id, order);
    if (!find.Step()) Refuse(where, "試技順" + std::to_string(order) + "の欄がありません");
    const int64_t id = find.Int64(0);
    bool has_wind = !find.IsNull(1);
    int64_t wind = has_wind ? find.Int64(1) : 0;
    const OptText name = NullIfEmptyOpt(r.name);
    const OptText affiliation = NullIfEmptyOpt(r.affiliation);
    const OptText grade = r.grade ? OptText(Mod0000::TrimSpaces(*r.grade)) : std::nullopt;
    const OptText status =
        r.status ? NullIfEmptyOpt(Mod0000::ParseStatus(*r.status)) : std::nullopt;
    const OptText remark = NullIfEmptyOpt(r.remark);
    CheckFits(kField, "競技者名", name, where);
    CheckFits(kField, "競技者名カナ", r.reading, where);
    CheckFits(kField, "学年", grade, where);
    CheckFits(kField, "所属", affiliation, where);
    CheckFits(kField, "都道府県", r.prefecture, where);
    CheckFits(kField, "備考", remark, where);
    std::optional<OptInt> official_mark, official_wind;
    if (r.record) {
      if (r.wind) {
        if (OptInt w = WindTenths(where, *r.wind)) {
          has_wind = true;
          wind = *w;
        }
      }
      if (has_wind && wind > 20) {
        official_query.Reset();
        official_query.BindAll(*r.division, *r.event, *r.round_no, r.heat, r.lane);
        if (official_query.Step()) {
          official_mark = official_wind = OptInt();
          if (OptInt v = official_query.OptInt64(0)) {
            official_mark = *v / 1000000;
            official_wind = 1000 - *v % 10000;
          }
        }
        official_query.Reset();
      }
    } else {
      has_wind = false;
    }
    Statement& up = sql.Get(
        std::string("UPDATE [マスタ_フィールド] SET [ナンバー] = ?, [競技者名] = ?,"
                    " [競技者名カナ] = ?, [所属] = ?, [都道府県] = ?, [順位] = ?, [記録] = ?,"
                    " [風] = ?, [マスタ外] = 1") +
        (grade ? ", [学年] = ?" : "") + (official_mark ? ", [公認記録] = ?, [公認風] = ?" : "") +
        (r.status ? ", [失格棄権] = ?" : "") + (r.remark ? ", [備考] = ?" : "") +
        " WHERE [ID] = ?");
    int p = 0;
    up.Bind(++p, r.bib);
    up.Bind(++p, name);
    up.Bind(++p, r.reading);
    up.Bind(++p, affiliation);
    up.Bind(++p, r.prefecture);
    up.Bind(++p, PlaceOf(r));
    up.Bind(++p, r.record ? r.value : std::nullopt);
    up.Bind(++p, has_wind ? OptInt(wind) : std::nullopt);
    if (grade) up.Bind(++p, grade);
    if (official_mark) {
      up.Bind(++p, *official_mark);
      up.Bind(++p, *official_wind);
    }
    if (r.status) up.Bind(++p, status);
    if (r.remark) up.Bind(++p, remark);
    up.Bind(++p, id);
    up.Run();
  };

  while (rows.Step()) {
    const RecordRow r = columns.Read();
    GuardedRow(savepoint, r.line, skipped_, positions, [&] {
      const std::string where = Mark5Where(kRecordFile, r.line);
      if (!r.division) {
        Refuse(where, "クラスコード" + Quoted(r.class_code) + "のクラス名がクラス.txtにありません");
      }
      if (!r.event) {
        Refuse(where, "種目コード" + Quoted(r.event_code) + "の種目名が種目.txtにありません");
      }
      if (!r.round_no) Refuse(where, "ラウンド番号がありません");
      const FoundEvent& e = LookUpEvent(*r.division, *r.event);
      if (e.id == 0) {
        Refuse(where, "種目「" + *r.division + " " + *r.event +
                          "」がありません（スケジュール.txtにない種目です）");
      }
      if (e.kind == 2 && *r.round_no < last_round[{*r.division, *r.event}]) return;
      const int round = *r.round_no == 1 ? 0 : *r.round_no == 3 ? 1 : *r.round_no == 4 ? 2 : -1;
      if (r.code && !r.known_code) {
        Refuse(where, "選手コード" + Quoted(r.code) + "が選手.txtにありません");
      }
      if (e.kind == 0 || e.kind == 1) {
        if (round < 0) {
          Refuse(where, "ラウンド番号" + std::to_string(*r.round_no) +
                            "の記録は取り込めません（1, 3, 4のみ）");
        }
        if (!r.heat || !r.lane) Refuse(where, "組とレーンが必要です");
        if (e.kind == 0) {
          track(where, r, e.id, round);
        } else {
          relay(where, r, e.id, round);
        }
        counters_.Round(e.id, round);
      } else if (e.kind == 2) {
        field(where, r, e.id, round);
        counters_.Round(e.id, 2);
      }
    });
    ++done;
    SetProgress(hooks, ProgressValue(done, total, 50, 50));
  }
}

}  // namespace ryvale::exchange
