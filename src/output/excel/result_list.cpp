#include "output/excel/result_list.h"

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>

#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/globals.h"
#include "core/master_propagation.h"
#include "core/named_queries.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/relay_order.h"
#include "core/result_values.h"
#include "core/round_counts.h"
#include "core/selection_helpers.h"
#include "core/text_utils.h"
#include "core/vb_format.h"
#include "office/docx_package.h"
#include "output/excel/excel_templates.h"
#include "output/output_dialog_frame.h"
#include "ranking/field_ranking.h"
#include "ranking/overall_ranking.h"

namespace Frm3030 {

namespace fs = std::filesystem;
namespace xlsx = ryvale::xlsx;
using ryvale::Database;
using ryvale::DbValue;
using ryvale::Statement;

namespace {

constexpr char kTab = '\t';
constexpr const char* kWindFormat = "+0\\.0;-0\\.0;0\\.0";

std::string Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// The number at the start of a text as a whole number: leading blanks, a sign and digits, with a
// fraction rounded.
int32_t ValLong(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  double v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 1e9) v = v * 10 + (s[i++] - '0');
  if (i < s.size() && s[i] == '.') {
    double scale = 0.1;
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10)
      v += (s[i] - '0') * scale;
  }
  return static_cast<int32_t>(std::nearbyint(negative ? -v : v));
}

std::string Wind(std::optional<int64_t> w) {
  return w ? ryvale::VbFormat(*w, kWindFormat) : std::string();
}

std::string Join(const std::vector<std::string>& fields) {
  std::string s;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) s += kTab;
    s += FieldText(fields[i]);
  }
  return s;
}

using Lines = std::vector<std::vector<std::string>>;

// Results side by side under heading cells; a group's last line carries the bottom mark.
class BlockWriter {
 public:
  BlockWriter(std::string& out, int columns, int lines, bool relay)
      : out_(out), columns_(columns), lines_(lines), relay_(relay), content_(lines) {}

  void Add(const std::string& group, const std::function<Lines()>& group_headings,
           const Lines& fields) {
    const bool new_group = !any_ || group != group_;
    if (count_ == 0 || count_ >= columns_ || new_group) {
      if (count_ > 0) Flush(new_group);
      const Lines heads = new_group ? group_headings() : Empty();
      for (int i = 0; i < lines_; ++i)
        content_[static_cast<size_t>(i)] = Join(heads[static_cast<size_t>(i)]);
      count_ = 0;
    }
    any_ = true;
    group_ = group;
    for (int i = 0; i < lines_; ++i) {
      for (const std::string& f : fields[static_cast<size_t>(i)]) {
        content_[static_cast<size_t>(i)] += kTab;
        content_[static_cast<size_t>(i)] += FieldText(f);
      }
    }
    ++count_;
  }

  void Finish() {
    if (count_ > 0) Flush(true);
    count_ = 0;
  }

 private:
  Lines Empty() const {
    const size_t heads = columns_ == 8 ? 4 : 5;
    return Lines(static_cast<size_t>(lines_), std::vector<std::string>(heads));
  }
  void Flush(bool bottom) {
    for (int i = 0; i < lines_; ++i) {
      out_ += relay_ && i == 0 ? kRelayMark : "";
      out_ += kTab;
      out_ += bottom && i == lines_ - 1 ? kBottomMark : "";
      out_ += kTab;
      out_ += content_[static_cast<size_t>(i)];
      out_ += "\r\n";
    }
  }

  std::string& out_;
  int columns_, lines_;
  bool relay_;
  std::vector<std::string> content_;
  int count_ = 0;
  bool any_ = false;
  std::string group_;
};

int64_t Count(Database& db, const std::string& sql, const std::vector<DbValue>& binds) {
  Statement st = db.Prepare("SELECT COUNT(*) FROM (" + sql + ")");
  for (size_t i = 0; i < binds.size(); ++i) st.Bind(static_cast<int>(i + 1), binds[i]);
  return st.Step() ? st.Int64(0) : 0;
}

Statement Open(Database& db, const std::string& sql, const std::vector<DbValue>& binds) {
  Statement st = db.Prepare(sql);
  for (size_t i = 0; i < binds.size(); ++i) st.Bind(static_cast<int>(i + 1), binds[i]);
  return st;
}

std::string Text(const Statement& st, const char* column) { return st.Text(column); }

// A statement's columns by name, each looked up once: the writers read a few dozen columns of
// every row of every round.
class Columns {
 public:
  explicit Columns(const Statement& st) : st_(st) {}
  int Index(std::string_view name) {
    auto it = index_.find(name);
    if (it == index_.end()) {
      const int i = st_.ColumnIndex(name);
      if (i < 0)
        throw ryvale::Error(ryvale::errnum::kDbGeneral, "no such column: " + std::string(name));
      it = index_.emplace(std::string(name), i).first;
    }
    return it->second;
  }
  std::string Text(std::string_view name) { return st_.Text(Index(name)); }
  bool IsNull(std::string_view name) { return st_.IsNull(Index(name)); }
  std::optional<int64_t> OptInt64(std::string_view name) { return st_.OptInt64(Index(name)); }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  const Statement& st_;
  std::unordered_map<std::string, int, Hash, std::equal_to<>> index_;
};

// The rows a field event's list is made of, for the progress bar (a track round's are its heats
// times lanes); the selection itself is read once.
int64_t RowsForProgress(Database& db, const char* table, int32_t event, std::optional<int> round) {
  std::string sql = std::string("SELECT COUNT(*) FROM ") + table + " WHERE [種目ID] = ?";
  if (round) sql += " AND [ラウンド] = ?";
  Statement st = db.Prepare(sql);
  st.Bind(1, int64_t{event});
  if (round) st.Bind(2, int64_t{*round});
  return st.Step() ? std::max<int64_t>(st.Int64(0), 1) : 1;
}

std::string SpecInBrackets(const std::string& kikaku) {
  return kikaku.empty() ? std::string() : "[" + kikaku + "]";
}

}  // namespace

std::string FieldText(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
      out += ' ';
      ++i;
    } else if (c == '\t' || c == '\r' || c == '\n') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

KindShape ShapeOfKind(const std::string& kind) {
  if (kind == "0") return {0, 4};
  if (kind == "1") return {1, 4};
  if (kind == "2") return {0, 8};
  if (kind == "3") return {1, 8};
  return {0, 0};
}

std::optional<EventRow> ReadEventRow(Database& db, int32_t id) {
  Statement st = db.Prepare("SELECT * FROM [マスタ_実施競技] WHERE [ID] = ?");
  st.BindAll(id);
  if (!st.Step()) return std::nullopt;
  EventRow ev;
  ev.id = id;
  ev.kind = static_cast<int>(st.OptInt64("種目種類").value_or(0));
  ev.master_id = static_cast<int32_t>(st.OptInt64("使用マスタID").value_or(0));
  ev.wind = st.OptInt64("風計測").value_or(0) != 0;
  ev.time_display = static_cast<int>(st.OptInt64("タイム表示").value_or(0));
  ev.division = st.Text("部門名");
  ev.name = st.Text("種目名");
  ev.kikaku = st.Text("規格");
  ev.list_places = st.Text("県出場人数");
  for (int r = 0; r < 3; ++r) {
    const std::string d = std::to_string(r);
    ev.heats[static_cast<size_t>(r)] = ryvale::rounds::HeatCount(st.OptInt64("組数" + d));
    ev.lanes[static_cast<size_t>(r)] = ryvale::rounds::LaneCount(st.OptInt64("レーン数" + d), r);
    ev.units[static_cast<size_t>(r)] = static_cast<int>(st.OptInt64("計測単位" + d).value_or(0));
    ev.round_names[static_cast<size_t>(r)] = st.Text("ラウンド呼称" + d);
    ev.dates[static_cast<size_t>(r)] = st.Text("日付" + d);
  }
  return ev;
}

ResultList::ResultList(Database& db, ryvale::ProgressPanel& progress)
    : db_(db), progress_(progress) {}

void ResultList::Progress(double fraction_of_event) {
  if (mlngEventTotal <= 0) return;
  progress_.SetProgressValue(
      static_cast<int>((fraction_of_event + mlngEventsDone) / mlngEventTotal * 100));
}

std::string ResultList::HeadingDate(const EventRow& ev, int round) {
  const std::string& d = ev.dates[static_cast<size_t>(round)];
  if (!d.empty()) return d;
  if (!meet_day_read_) {
    const std::string day = Mod0140::Get_Property(db_, "期日1");
    meet_day_tail_ = day.size() > 5 ? day.substr(day.size() - 5) : day;
    meet_day_read_ = true;
  }
  return meet_day_tail_;
}

// ---- track rounds ------------------------------------------------------------------------------

void ResultList::PlaceFilterAndOrder(int list_kind, const EventRow& ev, size_t ri,
                                     int32_t place_limit, std::string& sql,
                                     std::vector<DbValue>& binds) {
  if (list_kind == 0) {
    if (place_limit < Count(db_, sql, binds)) {
      sql += "   AND [総合順補正] <= ?";
      binds.emplace_back(int64_t{place_limit});
    }
    sql += " ORDER BY " + Mod0200::GroupKey() + ",[総合順補正],[着順]";
  } else {
    if (options.joui && ev.heats[ri] == 1) {
      if (Count(db_, sql, binds) > mlngPrizePlaces) {
        sql += "   AND [総合順補正] > ?";
        binds.emplace_back(int64_t{place_limit});
        event_title_.suffix += std::to_string(place_limit + 1) + "位～";
      } else {
        sql += "   AND [総合順補正] = 0";
      }
    }
    sql += options.dist_open ? " ORDER BY [組],[総合順補正],[画面表示順],[着順]"
                             : " ORDER BY [組],[着順補正],[総合順補正],[画面表示順],[着順]";
  }
}

// ---- individual results -------------------------------------------------------------------------

int32_t ResultList::OutRec1(int list_kind, std::string& out, const EventRow& ev, int r,
                            int columns) {
  return ryvale::Traced("Frm3030.OutRec1", int32_t{0}, [&]() -> int32_t {
    const size_t ri = static_cast<size_t>(r);
    const bool track = ev.kind == 0;
    int32_t place_limit = ValLong("0" + ev.list_places);
    if (place_limit == 0) place_limit = mlngPrizePlaces;
    const std::string date = HeadingDate(ev, r);
    std::map<int64_t, std::optional<int64_t>> winds;
    std::string sql;
    std::vector<DbValue> binds{int64_t{ev.id}};
    const char* dns = "   AND ([失棄表示順] IS NULL OR [失棄表示順] < 4)";
    if (track) {
      if (!ranked_.count({ev.id, r})) Mod0110::RankAll(db_, ev.id, r);
      Statement w = db_.Prepare(
          "SELECT [組], [風] FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = ?"
          " ORDER BY [組]");
      w.BindAll(ev.id, r);
      while (w.Step()) {
        if (!w.IsNull(0) && !winds.count(w.Int64(0))) winds[w.Int64(0)] = w.OptInt64(1);
      }
      sql = "SELECT * FROM (" + Mod0200::QuerySql("トラック記録レーン順個人") +
            ") WHERE [種目ID] = ?   AND [ラウンド] = ?"
            "   AND ([ナンバー] IS NOT NULL OR [マスタ外] AND [競技者名] IS NOT NULL)";
      binds.emplace_back(int64_t{r});
      if (first_round_) sql += "   AND [着順補正] < 999";
      if (options.dns) sql += dns;
      PlaceFilterAndOrder(list_kind, ev, ri, place_limit, sql, binds);
    } else {
      Mod0110::RankField(db_, ev.id);
      sql = "SELECT * FROM (" + Mod0200::QuerySql("フィールド記録") + ") WHERE [種目ID] = ?";
      if (options.dns) sql += dns;
      if (list_kind == 0) {
        if (Count(db_, sql, binds) > mlngPrizePlaces) {
          sql += "   AND [順位] <= ?";
          binds.emplace_back(int64_t{place_limit});
        }
      } else if (options.joui) {
        if (Count(db_, sql, binds) > mlngPrizePlaces) {
          sql += "   AND ([順位] > ?    OR [順位] IS NULL)";
          binds.emplace_back(int64_t{place_limit});
          event_title_.suffix += std::to_string(place_limit + 1) + "位～";
        } else {
          sql += "   AND [順位] = 0";
        }
      }
      // By mark, but a row with a status never above a placed one: its mark places nobody.
      sql += ryvale::SchemaVersion >= "2007/01/02"
                 ? " ORDER BY " + Mod0200::GroupKey() +
                       ", IFNULL([失格棄権], '') <> '', [記録] DESC, [順位補正], [試技順]"
                 : " ORDER BY IFNULL([失格棄権], '') <> '', [記録] DESC, [順位補正], [試技順]";
    }
    const int64_t rows = track ? std::max(1, ev.heats[ri] * ev.lanes[ri])
                               : RowsForProgress(db_, "[マスタ_フィールド]", ev.id, std::nullopt);
    Statement st = Open(db_, sql, binds);
    Columns c(st);
    BlockWriter blocks(out, columns, 2, false);
    const bool grouped_by_heat = track && list_kind == 1;
    const bool group_column = ryvale::SchemaVersion >= "2007/01/02";
    auto heat_wind = [&](int64_t heat) -> std::string {
      auto it = winds.find(heat);
      return it == winds.end() ? std::string() : Wind(it->second);
    };
    int32_t written = 0;
    while (st.Step()) {
      const int64_t heat = track ? c.OptInt64("組").value_or(0) : 0;  // field rows have none
      std::string group;
      if (grouped_by_heat) {
        group = std::to_string(heat);
      } else {
        group = group_column ? c.Text("集計部門") : "";
      }
      auto headings = [&]() -> Lines {
        if (!grouped_by_heat && !group.empty()) group_title_ = {group, track ? "総合" : ""};
        std::string h;
        if (grouped_by_heat && ev.heats[ri] >= 2) {
          h = std::to_string(heat) + (columns == 8 ? "組" : "");
        }
        std::string w;
        if (track && ev.wind && (ev.heats[ri] == 1 || list_kind == 1)) w = heat_wind(heat);
        const std::string name = ev.name + SpecInBrackets(ev.kikaku);
        if (columns == 8) {
          return {{" " + date, group_title_.division, group_title_.round, h},
                  {"", name, event_title_.suffix, w}};
        }
        return {{" " + date, group_title_.division, group_title_.round, h, w},
                {"", name, event_title_.suffix, "", ""}};
      };
      // The cells of the result.
      std::string place;
      std::string record, wr, official, official_wind;
      if (track) {
        if (list_kind == 0) {
          place = c.Text("総合順位");
        } else if (c.IsNull("記録") || c.IsNull("着順")) {
          place = "";
        } else if (options.dist_open) {
          place = c.IsNull("番組編成着順") ? "OP" : c.Text("番組編成着順");
        } else {
          place = c.Text("着順");
        }
        record = Trim(Mod0000::FormatTime(c.OptInt64("記録"), ev.time_display, ev.units[ri]));
        if (list_kind == 0 && ev.wind && ev.heats[ri] != 1) wr = heat_wind(heat);
      } else {
        place = c.Text("順位");
        record = Trim(Mod0000::FormatFieldMark(c.OptInt64("記録"), ev.time_display));
        if (ev.wind) {
          wr = Wind(c.OptInt64("風"));
          official = Trim(Mod0000::FormatFieldMark(c.OptInt64("公認記録"), ev.time_display));
          official_wind = Wind(c.OptInt64("公認風"));
        }
      }
      // A row with a status has no place, whatever its place column holds.
      place = ryvale::ShownPlace(place, c.Text("失格棄権"));
      const std::string status =
          Mod0000::StatusDisplayText(c.Text("失格棄権")) + Trim(c.Text("備考"));
      std::string rec_cell, wind_cell;
      if (!status.empty() && !record.empty()) {
        rec_cell = record + (wr.empty() ? "" : "(" + wr + ")");
        wind_cell = (official.empty() ? "" : "公" + official + "(" + official_wind + ")") + status;
      } else if (!status.empty()) {
        rec_cell = status;
      } else if (official == "記録なし") {
        rec_cell = record;
        wind_cell = wr + " 公なし";
      } else if (!official.empty()) {
        rec_cell = record + "(" + wr + ")";
        wind_cell = "公" + official + "(" + official_wind + ")";
      } else {
        rec_cell = record;
        wind_cell = wr;
      }
      const std::string bib = c.Text("ナンバー");
      const std::string name = Mod0000::AlignName(c.Text("競技者名"), 10);
      const std::string grade = c.Text("学年");
      const std::string team = c.Text("所属");
      const std::string ken = c.Text("都道府県");
      Lines fields;
      if (columns == 8) {
        fields = {{place, name, grade, rec_cell},
                  {"", ken.empty() ? team : ken + "･" + team, "", wind_cell}};
      } else {
        fields = {{place, bib, name, grade, team, rec_cell}, {"", "", "", "", ken, wind_cell}};
      }
      blocks.Add(group, headings, fields);
      ++written;
      Progress(std::min(1.0, static_cast<double>(written) / static_cast<double>(rows)));
    }
    blocks.Finish();
    return written;
  });
}

// ---- relay results ------------------------------------------------------------------------------

int32_t ResultList::OutRec2(int list_kind, std::string& out, const EventRow& ev, int r,
                            int columns) {
  return ryvale::Traced("Frm3030.OutRec2", int32_t{0}, [&]() -> int32_t {
    const size_t ri = static_cast<size_t>(r);
    int32_t place_limit = ValLong("0" + ev.list_places);
    if (place_limit == 0) place_limit = mlngPrizePlaces;
    const std::string date = HeadingDate(ev, r);
    if (!ranked_.count({ev.id, r})) Mod0110::RankAll(db_, ev.id, r);
    std::string sql = "SELECT * FROM (" + Mod0200::QuerySql("トラック記録レーン順リレー") +
                      ") WHERE [種目ID] = ?   AND [ラウンド] = ?   AND [チーム名] IS NOT NULL";
    std::vector<DbValue> binds{int64_t{ev.id}, int64_t{r}};
    if (first_round_) sql += "   AND [着順補正] < 999";
    if (options.dns) sql += "   AND ([失棄表示順] IS NULL OR [失棄表示順] < 4)";
    PlaceFilterAndOrder(list_kind, ev, ri, place_limit, sql, binds);
    const int64_t rows = std::max(1, ev.heats[ri] * ev.lanes[ri]);
    Statement st = Open(db_, sql, binds);
    Columns c(st);
    const int lines = columns == 8 ? 5 : 4;
    BlockWriter blocks(out, columns, lines, true);
    int32_t written = 0;
    while (st.Step()) {
      const int64_t heat = c.OptInt64("組").value_or(0);
      const std::string group = list_kind == 1 ? std::to_string(heat) : c.Text("集計部門");
      auto headings = [&]() -> Lines {
        if (list_kind != 1 && !group.empty()) group_title_ = {group, "総合"};
        std::string h;
        if (list_kind == 1 && ev.heats[ri] >= 2)
          h = std::to_string(heat) + (columns == 8 ? "組" : "");
        const std::string name = ev.name + SpecInBrackets(ev.kikaku);
        const size_t n = columns == 8 ? 4 : 5;
        Lines heads(static_cast<size_t>(lines), std::vector<std::string>(n));
        heads[0] = {" " + date, group_title_.division, group_title_.round, h};
        heads[1] = {"", name, event_title_.suffix, ""};
        if (columns != 8) {
          heads[0].push_back("");
          heads[1].push_back("");
        }
        return heads;
      };
      std::string place;
      if (list_kind == 0) {
        place = c.Text("総合順位");
      } else if (c.IsNull("記録") || c.IsNull("着順")) {
        place = "";
      } else if (options.dist_open) {
        place = c.IsNull("番組編成着順") ? "OP" : c.Text("番組編成着順");
      } else {
        place = c.Text("着順");
      }
      place = ryvale::ShownPlace(place, c.Text("失格棄権"));
      const std::string record =
          Trim(Mod0000::FormatTime(c.OptInt64("記録"), ev.time_display, ev.units[ri]));
      const std::string status =
          Mod0000::StatusDisplayText(c.Text("失格棄権")) + Trim(c.Text("備考"));
      const std::string rec_cell = record.empty() ? status : record;
      const std::string remark = record.empty() ? "" : status;
      const std::string team = c.Text("チーム名");
      const std::string ken = c.Text("都道府県");
      Mod0160::Set_OrderTbl(st);
      std::vector<std::array<std::string, 3>> runner(5);  // [leg] = bib, name, grade
      for (int leg = 1; leg <= 4; ++leg) {
        const int m = Mod0160::Get_MemberIdx(leg);
        if (m <= 0) continue;
        const std::string k = std::to_string(m);
        runner[static_cast<size_t>(leg)] = {
            c.Text(("ナンバー" + k).c_str()),
            Mod0000::AlignName(c.Text(("競技者名" + k).c_str()), 10), c.Text(("学年" + k).c_str())};
      }
      auto R = [&](int leg, int what) {
        return runner[static_cast<size_t>(leg)][static_cast<size_t>(what)];
      };
      Lines fields;
      if (columns == 8) {
        fields = {{place, ken.empty() ? team : ken + "･" + team, "", rec_cell},
                  {"", R(1, 1), R(1, 2), remark},
                  {"", R(2, 1), R(2, 2), ""},
                  {"", R(3, 1), R(3, 2), ""},
                  {"", R(4, 1), R(4, 2), ""}};
      } else {
        fields = {{"", R(1, 0), R(1, 1), R(1, 2), "", ""},
                  {place, R(2, 0), R(2, 1), R(2, 2), team, rec_cell},
                  {"", R(3, 0), R(3, 1), R(3, 2), ken, remark},
                  {"", R(4, 0), R(4, 1), R(4, 2), "", ""}};
      }
      blocks.Add(group, headings, fields);
      ++written;
      Progress(std::min(1.0, static_cast<double>(written) / static_cast<double>(rows)));
    }
    blocks.Finish();
    return written;
  });
}

// ---- prefecture-meet list -----------------------------------------------------------------------

int32_t ResultList::OutRec3(std::string& out, const EventRow& ev, int columns) {
  return ryvale::Traced("Frm3030.OutRec3", int32_t{0}, [&]() -> int32_t {
    const bool relay = ev.kind == 1;
    // Ranked rows first by rank, then those without one; ties and the rest by lane.
    const std::string sql = std::string("SELECT * FROM ") +
                            (relay ? "[マスタ_Rエントリー]" : "[マスタ_エントリー]") +
                            " WHERE [種目ID] = ?   AND [ラウンド] = 9"
                            " ORDER BY ([順位] IS NULL),[順位],[レーン]";
    const std::vector<DbValue> binds{int64_t{ev.id}};
    const int64_t rows = Count(db_, sql, binds);
    if (rows == 0) return 0;
    Statement st = Open(db_, sql, binds);
    BlockWriter blocks(out, columns, 2, false);
    int32_t done = 0;
    while (st.Step()) {
      auto headings = [&]() -> Lines {
        if (columns == 8) return {{"", "", mstrKenWord, ""}, {"", "", "", ""}};
        return {{"", "", mstrKenWord, "", ""}, {"", "", "", "", ""}};
      };
      const std::string rank = Text(st, "順位");
      const std::string ken = Text(st, "都道府県");
      Lines fields;
      if (relay) {
        const std::string team = Text(st, "チーム名");
        fields = columns == 8 ? Lines{{rank, team, "", ""}, {"", ken, "", ""}}
                              : Lines{{rank, "", "", "", team, ""}, {"", "", "", "", ken, ""}};
      } else {
        const std::string name = Mod0000::AlignName(Text(st, "競技者名"), 10);
        const std::string team = Text(st, "所属");
        fields = columns == 8
                     ? Lines{{rank, name, Text(st, "学年"), ""}, {"", team, "", ""}}
                     : Lines{{rank, Text(st, "ナンバー"), name, Text(st, "学年"), team, ""},
                             {"", "", "", "", ken, ""}};
      }
      blocks.Add("", headings, fields);
      ++done;
      Progress(static_cast<double>(done) / static_cast<double>(rows));
    }
    blocks.Finish();
    return done;
  });
}

// ---- the work files
// ------------------------------------------------------------------------------

bool ResultList::OutputWorkFile(int list_kind, int round, int columns) {
  return ryvale::Traced("Frm3030.OutputWorkFile", false, [&] {
    progress_.SetFileName("");
    progress_.SetMsg("一覧表データ出力中...");
    progress_.Refresh();
    mlngPrizePlaces = ValLong(Mod0140::Get_Property(db_, "入賞順位"));
    if (mlngPrizePlaces == 0) mlngPrizePlaces = 8;
    mstrKenWord = Mod0140::Get_Property(db_, "県出場表記変更");
    if (mstrKenWord.empty()) mstrKenWord = "県出場";
    std::vector<int32_t>& events = ryvale::SelectedEvents;
    if (events.empty() || events[0] == 0) {
      Mod3030::SelectAllEvents(db_);
      if (events.size() > 1) mlngEventTotal = static_cast<int32_t>(events.size()) - 1;
    } else {
      mlngEventTotal = static_cast<int32_t>(events.size()) - 1;
    }
    mlngEventsDone = 0;
    std::array<std::string, 4> text;
    mlngRowCount = {};
    // The events and their rounds to list: the entries' copies brought up to date round by
    // round, then every track and relay round ranked in one transaction (a round's ranking reads
    // and writes that round's rows only, so doing them all first gives what ranking each just
    // before its rows gives, without a commit per round).
    struct Listed {
      EventRow ev;
      int first, last;
      std::vector<int> rounds;
    };
    std::vector<Listed> listed;
    std::vector<Mod0110::TrackRound> to_rank;
    for (const int32_t id : std::vector<int32_t>(events)) {
      if (id == 0) break;
      std::optional<EventRow> ev = ReadEventRow(db_, id);
      if (!ev) continue;
      // The event's first and last rounds with heats; both 2 when it has none.
      int first = -1, last = -1;
      for (int r = 0; r < 3; ++r) {
        if (ev->heats[static_cast<size_t>(r)] * ev->lanes[static_cast<size_t>(r)] > 0) {
          if (first < 0) first = r;
          last = r;
        }
      }
      if (first < 0) first = last = 2;
      Listed l{std::move(*ev), first, last, {}};
      const int from = list_kind == 0 ? last : 0;
      for (int r = from; r <= 2; ++r) {
        const bool has_heats =
            l.ev.heats[static_cast<size_t>(r)] * l.ev.lanes[static_cast<size_t>(r)] > 0;
        if (!(has_heats || (l.ev.kind == 2 && r == 2))) continue;
        if (round != -1 && round != r) continue;
        Mod0190::EntryCmptUpdate(db_, id, static_cast<int16_t>(r), l.ev.master_id,
                                 static_cast<int16_t>(l.ev.kind));
        l.rounds.push_back(r);
        if (l.ev.kind == 0 || l.ev.kind == 1) to_rank.push_back({id, r});
      }
      listed.push_back(std::move(l));
    }
    Mod0110::RankMeet(db_, to_rank);
    for (const Mod0110::TrackRound& t : to_rank) ranked_.insert({t.eventId, t.round});
    struct Forget {
      std::set<std::pair<int32_t, int32_t>>& ranked;
      ~Forget() { ranked.clear(); }
    } forget{ranked_};

    for (const Listed& l : listed) {
      const int32_t id = l.ev.id;
      const EventRow* ev = &l.ev;
      const int first = l.first, last = l.last;
      for (const int r : l.rounds) {
        group_title_ = {ev->division, ev->round_names[static_cast<size_t>(r)]};
        event_title_ = {ev->name + SpecInBrackets(ev->kikaku), ""};
        first_round_ = r == first;
        last_round_ = r == last;
        const bool field_file = options.sep_tf && ev->kind == 2;
        int f = 2;
        if (options.sep_round) {
          if (last_round_) {
            f = field_file ? 3 : 2;
          } else {
            f = first_round_ ? 0 : 1;
          }
        } else {
          f = field_file ? 3 : 2;
        }
        std::string& out = text[static_cast<size_t>(f)];
        int32_t n = 0;
        if (ev->kind == 0 || ev->kind == 2) {
          n = OutRec1(list_kind, out, *ev, r, columns);
        } else if (ev->kind == 1) {
          n = OutRec2(list_kind, out, *ev, r, columns);
        }
        mlngRowCount[static_cast<size_t>(f)] += n;
        if (list_kind == 0) {
          Mod0190::EntryCmptUpdate(db_, id, 9, ev->master_id, static_cast<int16_t>(ev->kind));
          OutRec3(out, *ev, columns);
        }
      }
      ++mlngEventsDone;
      if (mlngEventTotal > 0) {
        progress_.SetProgressValue(
            static_cast<int>(static_cast<double>(mlngEventsDone) / mlngEventTotal * 100));
      }
    }
    // The work files are the program's own scratch files: written as they are, not synced, and
    // in UTF-8, so that a name Shift-JIS cannot hold reaches the sheet as it is stored.
    for (size_t i = 0; i < 4; ++i) {
      try {
        Mod6001::WriteFileBytes(mstrWorkFile[i], text[i]);
      } catch (const ryvale::Error& e) {
        // A full disk is no file in use.
        const std::string why =
            Mod0070::MachineFailureText(Mod0070::MachineFailureOf(e.number(), e.what()));
        ryvale::MsgBox(
            why.empty() ? "指定したファイルは使用中の可能性があります。処理を中断しました。" : why,
            ryvale::MsgButtons::kOk, ryvale::MsgIcon::kCritical);
        return false;
      }
    }
    return true;
  });
}

// ---- the workbook -------------------------------------------------------------------------------

std::string ResultList::GetTitle(int i) const {
  const std::string base = options.sep_tf ? "トラック種目" : "トラック・フィールド種目";
  const bool all = options.kind == "1" || options.kind == "3";
  const std::string places = "(" + std::to_string(mlngPrizePlaces) + "位まで)";
  switch (i) {
    case 0:
      return base + "・予選・記録表";
    case 1:
      return base + "・準決勝・記録表";
    case 2:
      if (all)
        return base + (options.sep_round ? "・決勝・記録表" : "・予選・準決勝・決勝・記録表");
      return base + "・決勝・記録表" + places;
    default:
      return all ? "フィールド種目・決勝・記録表" : "フィールド種目・決勝・記録表" + places;
  }
}

bool ResultList::ExecExcel(const fs::path& file, int columns) {
  return ryvale::Traced("Frm3030.ExecExcel", false, [&]() -> bool {
    progress_.SetMsg("Excel処理中...");
    progress_.SetFileName(file.string());
    progress_.SetProgressValue(0);
    progress_.Refresh();
    return ryvale::excel::OutputBook(progress_, [&] {
      const bool eight = columns == 8;
      const std::string list_name = eight ? "一覧表8列" : "一覧表";
      const std::string format_name = eight ? "書式8列" : "書式";
      xlsx::Workbook wb =
          ryvale::excel::OpenTemplate(ryvale::excel::kTemplateBook, {list_name, format_name});
      const char* final_names[] = {"予選", "準決勝", "決勝", "フィールド"};
      const int page = eight ? 60 : 50;
      const int relay_lines = eight ? 5 : 4;
      int64_t total = 0;
      for (int i = 0; i < 4; ++i) {
        if (mlngRowCount[static_cast<size_t>(i)] <= 0) continue;
        const int at = wb.SheetIndex(list_name);
        const int copy = wb.CopySheet(at, at);
        wb.RenameSheet(copy, "S" + std::to_string(i));
        total += mlngRowCount[static_cast<size_t>(i)];
      }
      auto step = [&](double weight, int i) {
        const double add =
            weight * mlngRowCount[static_cast<size_t>(i)] * 0.9 / static_cast<double>(total);
        progress_.SetProgressValue(progress_.ProgressValue() +
                                   static_cast<int>(std::nearbyint(add)));
        progress_.Refresh();
      };
      std::vector<std::string> made;
      // The formats line up with the list sheets once both have lost the marker columns.
      wb.SheetNamed(format_name).DeleteColumns(1, 2);
      for (int i = 0; i < 4; ++i) {
        if (mlngRowCount[static_cast<size_t>(i)] <= 0) continue;
        const int index = wb.SheetIndex("S" + std::to_string(i));
        wb.SelectSheet(index);
        xlsx::Sheet& s = wb.sheet(index);
        ryvale::excel::SetNamed(s, "タイトル", GetTitle(i));
        wb.RenameSheet(index, final_names[i]);
        made.push_back(final_names[i]);
        // The marker columns A and B are kept aside: they leave the sheet first, and the work
        // file's markers stay in the two lists below.
        s.DeleteColumns(1, 2);
        std::string bytes;
        try {
          bytes = Mod6001::ReadFileBytes(mstrWorkFile[static_cast<size_t>(i)]);
        } catch (const ryvale::Error&) {
          ryvale::MsgBox(
              "作業用ファイルが見つかりません。フォルダが書き込み禁止になっていないか確認してくださ"
              "い。",
              ryvale::MsgButtons::kOk, ryvale::MsgIcon::kCritical);
          return false;
        }
        // Every line's fields, as text: field 1 the relay mark, field 2 the bottom mark, then the
        // visible columns from A on.
        const std::string& text = bytes;
        std::vector<std::vector<std::string_view>> lines;
        for (size_t pos = 0; pos < text.size();) {
          size_t end = text.find("\r\n", pos);
          if (end == std::string::npos) end = text.size();
          std::vector<std::string_view>& fields = lines.emplace_back();
          for (size_t f = pos;;) {
            size_t tab = text.find('\t', f);
            if (tab == std::string::npos || tab > end) tab = end;
            if (fields.size() < 38) fields.push_back(std::string_view(text).substr(f, tab - f));
            if (tab == end) break;
            f = tab + 1;
          }
          pos = end + 2;
        }
        const int n = static_cast<int>(lines.size());
        auto field = [&](int line, size_t k) -> std::string_view {
          const auto& f = lines[static_cast<size_t>(line)];
          return k < f.size() ? f[k] : std::string_view();
        };
        std::vector<char> relay(static_cast<size_t>(n)), bottom(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) {
          relay[static_cast<size_t>(j)] = field(j, 0) == kRelayMark;
          bottom[static_cast<size_t>(j)] = field(j, 1) == kBottomMark;
        }
        step(15, i);

        // Row formats: relay blocks take "リレー種目", every other line "個人種目", its two lines
        // counted from the line after a relay block.
        const xlsx::Sheet& format = wb.SheetNamed(format_name);
        const xlsx::Range single = format.NamedRange("個人種目");
        const xlsx::Range relay_range = format.NamedRange("リレー種目");
        std::vector<int> pattern_row(static_cast<size_t>(n));
        {
          auto singles = [&](int from, int to) {
            for (int j = from; j <= to; ++j) {
              pattern_row[static_cast<size_t>(j)] = single.row1 + (j - from) % single.Rows();
            }
          };
          int r = 0;
          for (int R = 0; R < n; ++R) {
            if (!relay[static_cast<size_t>(R)] || R < r) continue;
            singles(r, R - 1);
            r = R + relay_lines;
            while (r < n && relay[static_cast<size_t>(r)]) r += relay_lines;
          }
          singles(r, n - 1);
          for (int R = 0; R < n; ++R) {
            if (!relay[static_cast<size_t>(R)]) continue;
            for (int k = 0; k < relay_range.Rows() && R + k < n; ++k) {
              pattern_row[static_cast<size_t>(R + k)] = relay_range.row1 + k;
            }
          }
        }
        step(15, i);

        // The prefecture-meet list stays with the results above it.
        for (int j = 1; j < n; ++j) {
          if (field(j, 4) == mstrKenWord) bottom[static_cast<size_t>(j - 1)] = 0;
        }

        // Pages end after the last unit that fits; a unit longer than a page is cut.
        const int last = kFirstListRow - 1 + n;
        auto is_bottom = [&](int row) {
          return bottom[static_cast<size_t>(row - kFirstListRow)] != 0;
        };
        for (int top = kFirstListRow - 1; top + page < last;) {
          int c = top + page;
          while (c > top && !is_bottom(c)) --c;
          if (c == top) {
            c = top + page;
            bottom[static_cast<size_t>(c - kFirstListRow)] = 1;
          }
          s.AddRowBreak(c + 1);
          top = c;
        }
        step(30, i);

        // The lines, every field as text, in the formats of their pattern rows, with a medium line
        // under every unit.
        const int width = single.col2;
        std::vector<std::vector<int>> styles(static_cast<size_t>(relay_range.row2 + 1));
        for (int pr = 1; pr <= relay_range.row2; ++pr) {
          styles[static_cast<size_t>(pr)].resize(static_cast<size_t>(width) + 1);
          for (int c = 1; c <= width; ++c)
            styles[static_cast<size_t>(pr)][static_cast<size_t>(c)] = format.Style(pr, c);
        }
        std::unordered_map<int, int> bordered;
        for (int j = 0; j < n; ++j) {
          const int row = kFirstListRow + j;
          const std::vector<int>& row_styles =
              styles[static_cast<size_t>(pattern_row[static_cast<size_t>(j)])];
          for (int c = 1; c <= width; ++c) {
            int style = row_styles[static_cast<size_t>(c)];
            if (bottom[static_cast<size_t>(j)]) {
              auto it = bordered.find(style);
              if (it == bordered.end()) {
                it = bordered.emplace(style, wb.StyleWithBottomBorder(style, "medium")).first;
              }
              style = it->second;
            }
            s.SetCell(row, c, field(j, static_cast<size_t>(c) + 1), style);
          }
        }
        step(30, i);

        ryvale::excel::FillHeaderNames(s, db_);
        ryvale::excel::SetNamed(s, "署名1", "");
        ryvale::excel::SetNamed(s, "署名2", Mod0140::Get_Property(db_, "審判長"));
        ryvale::excel::SetNamed(s, "署名3", Mod0140::Get_Property(db_, "記録主任"));
        ryvale::excel::SetNamed(s, "署名名称1", "");
        ryvale::excel::SetNamed(s, "署名名称2", "審判長");
        ryvale::excel::SetNamed(s, "署名名称3", "記録主任");
      }
      if (total <= 0) return false;
      ryvale::excel::KeepAndSave(wb, made, file);
      return true;
    });
  });
}

bool ResultList::Run(const fs::path& file) {
  const KindShape shape = ShapeOfKind(options.kind);
  bool saved = false;
  ryvale::TracedVoid("Frm3030.cmdOutput1_Click", [&] {
    for (fs::path& f : mstrWorkFile) f = Mod0000::NewTempFileName("TXT");
    struct Remove {
      std::array<fs::path, 4>& files;
      ~Remove() {
        std::error_code ec;
        for (const fs::path& f : files) {
          if (!f.empty()) fs::remove(f, ec);
        }
      }
    } remove{mstrWorkFile};
    if (shape.columns == 0) return;
    if (!OutputWorkFile(shape.list_kind, -1, shape.columns)) return;
    saved = ExecExcel(file, shape.columns);
  });
  return saved;
}

}  // namespace Frm3030
