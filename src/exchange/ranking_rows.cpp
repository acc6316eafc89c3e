#include "exchange/ranking_rows.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <map>
#include <variant>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/named_queries.h"
#include "core/relay_order.h"
#include "core/result_values.h"
#include "core/table_source.h"
#include "core/text_utils.h"
#include "core/vb_format.h"

namespace ryvale::exchange {
namespace {

using Opt = std::optional<std::string>;

constexpr const char* kFixedNames[kColName1] = {"競技会名", "場所", "部門", "種目", "日付", "時刻",
                                                "ラウンド", "組",   "着順", "記録", "風",   "所属"};

bool StartsWith(std::string_view s, std::string_view w) { return s.substr(0, w.size()) == w; }
bool EndsWith(std::string_view s, std::string_view w) {
  return s.size() >= w.size() && s.substr(s.size() - w.size()) == w;
}

// A number as the engine writes it into text: whole numbers without a point.
std::string NumberText(double v) {
  if (std::nearbyint(v) == v && std::fabs(v) < 1e15) {
    return std::to_string(static_cast<int64_t>(v));
  }
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// A stored value taken over unchanged; nothing for Null.
Opt Unchanged(const DbValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&v)) return NumberText(*d);
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  return std::nullopt;
}

// A value read as text: Null gives "".
std::string AsText(const DbValue& v) { return Unchanged(v).value_or(std::string()); }

// The numeric value of a place text (its leading number, 0 when it has none); nothing for "".
Opt PlaceValue(const DbValue& v) {
  if (std::holds_alternative<int64_t>(v) || std::holds_alternative<double>(v)) return Unchanged(v);
  const std::string text = AsText(v);
  if (text.empty()) return std::nullopt;
  const size_t b = text.find_first_not_of(' ');
  const char* start = text.c_str() + (b == std::string::npos ? text.size() : b);
  char* end = nullptr;
  const double d = std::strtod(start, &end);
  if (end == start || !std::isfinite(d)) return std::string("0");
  return NumberText(d);
}

// The bib as the category rule compares it: nothing when Null; text that is no number cannot
// be compared.
std::optional<int64_t> BibNumber(const DbValue& v) {
  if (const auto* i = std::get_if<int64_t>(&v)) return *i;
  if (const auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(std::nearbyint(*d));
  if (const auto* s = std::get_if<std::string>(&v)) {
    const std::string t = Mod0000::TrimSpaces(*s);
    int64_t n = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), n);
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) {
      throw Error(errnum::kTypeMismatch, "型が一致しません。ナンバー: " + *s);
    }
    return n;
  }
  return std::nullopt;
}

// The grade number of a result row or a relay leg; written only when above 0.
Opt GradeNumber(std::string_view grade) {
  std::string digits = GradeDigits(grade);
  const size_t nz = digits.find_first_not_of('0');
  if (nz == std::string::npos) return std::nullopt;
  digits.erase(0, nz);
  if (digits.size() > 10 || std::stoll(digits) > std::numeric_limits<int32_t>::max()) {
    throw Error(errnum::kOverflow, "オーバーフローしました。学年: " + std::string(grade));
  }
  return digits;
}

void Progress(ProgressPanel* progress, const RankingOutputState& s, int64_t read, int64_t rows) {
  if (!progress || s.event_count <= 0 || rows <= 0) return;
  const double v =
      100.0 *
      (static_cast<double>(s.steps_done) + static_cast<double>(read) / static_cast<double>(rows)) /
      (3.0 * static_cast<double>(s.event_count));
  progress->SetProgressValue(static_cast<int>(v));
}

// The columns every row of the run carries.
void Common(ImportRow& row, const RankingOutputState& s) {
  row[kColMeet] = s.meet_name;
  row[kColVenue] = s.venue_name;
  row[kColDivision] = s.division_name;
  if (!s.round_date.empty()) row[kColDate] = s.round_date;
  if (!s.round_start_time.empty()) row[kColTime] = s.round_start_time;
  if (!s.round_name.empty()) row[kColRoundName] = s.round_name;
}

// One individual result as OutRec1 reads it.
struct Result {
  int64_t heat = 0;
  DbValue place, mark, status, name, reading, grade, affiliation, bib, prefecture;
  DbValue official, official_wind;
  std::string mark_text, wind_text, official_text;
};

}  // namespace

std::string ImportColumnName(int column) {
  if (column >= 0 && column < kColName1) return kFixedNames[column];
  if (column >= kColName1 && column < kColName1 + 4) {
    return "氏名" + std::to_string(column - kColName1 + 1);
  }
  if (column == kColReading1) return "氏名かな1";
  if (column >= kColGrade1 && column < kColGrade1 + 4) {
    return "学年" + std::to_string(column - kColGrade1 + 1);
  }
  if (column >= kColBib1 && column < kColBib1 + 4) {
    return "ナンバー" + std::to_string(column - kColBib1 + 1);
  }
  if (column == kColPrefecture) return "都道府県";
  if (column == kColCategory) return "カテゴリー";
  return {};
}

int ImportColumnOf(std::string_view name) {
  for (int c = 0; c < kImportColumnCount; ++c) {
    if (SameName(ImportColumnName(c), name)) return c;
  }
  return -1;
}

std::string WindDigits(int64_t tenths) {
  return Mod0000::DigitsOnly(VbFormat(tenths, "+0\\.0\\m;-0\\.0\\m;0\\.0\\m"));
}

std::string GradeDigits(std::string_view grade) {
  return Mod0000::DigitsOnly("0" + std::string(grade));
}

std::string AutoCategory(std::string_view grade, std::string_view affiliation,
                         std::string_view division, std::optional<int64_t> bib, bool koko) {
  if (StartsWith(grade, "小")) return "小学生";
  if (StartsWith(grade, "中")) return "中学生";
  if (StartsWith(grade, "高")) return "高校生";
  if (StartsWith(division, "小")) return "小学生";
  if (StartsWith(division, "中")) return "中学生";
  if (EndsWith(affiliation, "中")) return "中学生";
  if (EndsWith(affiliation, "中等部")) return "中学生";
  if (EndsWith(affiliation, "高")) return "高校生";
  if (EndsWith(affiliation, "高定")) return "高校生";
  if (EndsWith(affiliation, "高校") || EndsWith(affiliation, "高等学校")) return "高校生";
  if (EndsWith(affiliation, "高専")) return "";
  if (EndsWith(affiliation, "大")) return "一般";
  if (EndsWith(affiliation, "大学")) return "一般";
  if (StartsWith(grade, "大")) return "一般";
  if (bib && *bib > 10000) return "一般";
  if (bib && *bib < 1000) return "一般";
  return koko ? "高校生" : "";
}

std::string JuniorHighAffiliation(std::string_view grade, std::string_view affiliation) {
  if (StartsWith(grade, "中") && !EndsWith(affiliation, "中")) {
    return std::string(affiliation) + "(中)";
  }
  return std::string(affiliation);
}

int64_t OutRec1(Database& db, const RankingOutputState& s, int round, std::vector<ImportRow>& rows,
                ProgressPanel* progress) {
  return Traced("Frm9350.OutRec1", int64_t{0}, [&]() -> int64_t {
    const bool field = s.event_kind == 2;
    std::vector<Result> results;
    std::map<int64_t, std::optional<int64_t>> winds;  // heat -> its first wind row
    if (field) {
      Statement st = db.Prepare(
          "SELECT [順位], [記録], [失格棄権], [競技者名], [競技者名カナ], [学年], [所属],"
          " [ナンバー], [都道府県], [風], [公認記録], [公認風] FROM [マスタ_フィールド]"
          " WHERE [種目ID] = ? AND [記録] IS NOT NULL"
          " ORDER BY [記録] DESC, [順位], [試技順], [ID]");
      st.BindAll(s.event_id);
      while (st.Step()) {
        Result r;
        r.place = st.Value(0);
        r.mark = st.Value(1);
        r.status = st.Value(2);
        r.name = st.Value(3);
        r.reading = st.Value(4);
        r.grade = st.Value(5);
        r.affiliation = st.Value(6);
        r.bib = st.Value(7);
        r.prefecture = st.Value(8);
        r.official = st.Value(10);
        r.official_wind = st.Value(11);
        r.mark_text = Mod0000::FormatFieldMark(st.OptInt64(1), s.time_display);
        r.official_text =
            Mod0000::TrimSpaces(Mod0000::FormatFieldMark(st.OptInt64(10), s.time_display));
        if (s.wind_measured && !st.IsNull(9)) r.wind_text = WindDigits(st.Int64(9));
        results.push_back(std::move(r));
      }
    } else {
      if (s.wind_measured) {
        Statement w = db.Prepare(
            "SELECT [組], [風] FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = ?"
            " ORDER BY [組], [ID]");
        w.BindAll(s.event_id, round);
        while (w.Step()) winds.emplace(w.Int64(0), w.OptInt64(1));
      }
      Statement st = db.Prepare(
          "SELECT [組], [着順], [記録], [失格棄権], [競技者名], [競技者名カナ], [学年], [所属],"
          " [ナンバー], [都道府県] FROM (" +
          Mod0200::QuerySql("トラック記録抽出個人") +
          ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [レーン] IS NOT NULL"
          " ORDER BY [組], [総合順補正], [着順補正], [画面表示順]");
      st.BindAll(s.event_id, round);
      while (st.Step()) {
        Result r;
        r.heat = st.OptInt64(0).value_or(0);
        r.place = st.Value(1);
        r.mark = st.Value(2);
        r.status = st.Value(3);
        r.name = st.Value(4);
        r.reading = st.Value(5);
        r.grade = st.Value(6);
        r.affiliation = st.Value(7);
        r.bib = st.Value(8);
        r.prefecture = st.Value(9);
        r.mark_text = Mod0000::FormatTimeJp(st.OptInt64(2), s.time_display, s.timing_unit);
        if (s.wind_measured) {
          // The heat's wind by its key; a heat without a stored wind gives none.
          auto it = winds.find(r.heat);
          if (it != winds.end() && it->second) r.wind_text = WindDigits(*it->second);
        }
        results.push_back(std::move(r));
      }
    }

    std::vector<ImportRow> out;
    const auto count = static_cast<int64_t>(results.size());
    int64_t read = 0;
    for (const Result& r : results) {
      const std::string status = AsText(r.status);
      if (status != "棄権" && (!r.mark_text.empty() || !status.empty())) {
        const std::string grade = AsText(r.grade);
        const std::string affiliation = AsText(r.affiliation);
        // The file has no status column: a row with a status goes out as one without a time
        // does, with no mark (and in a field event without that mark's wind), and no place,
        // whatever its columns hold, so that the ranking system takes no performance from it.
        const bool performance = !HasStatus(status);
        ImportRow row;
        Common(row, s);
        row[kColEvent] =
            s.kikaku.empty() ? s.event_name : s.event_name + "(" + s.kikaku + ")";
        if (performance) row[kColMark] = Unchanged(r.mark);
        if (!r.wind_text.empty() && (performance || !field)) row[kColWind] = r.wind_text;
        row[kColAffiliation] = StartsWith(grade, "中")
                                   ? Opt(JuniorHighAffiliation(grade, affiliation))
                                   : Unchanged(r.affiliation);
        row[kColName1] = AsText(r.name);
        row[kColReading1] = Unchanged(r.reading);
        row[kColGrade1] = GradeNumber(grade);
        row[kColBib1] = Unchanged(r.bib);
        row[kColPrefecture] = Unchanged(r.prefecture);
        row[kColHeat] = std::to_string(r.heat);
        if (performance) row[kColPlace] = PlaceValue(r.place);
        row[kColCategory] =
            s.category_text == kAutoCategory
                ? AutoCategory(grade, affiliation, s.division_name, BibNumber(r.bib), s.koko)
                : s.category_text;
        if (r.official_text.empty() || !performance) {
          out.push_back(std::move(row));
        } else {
          out.push_back(row);
          row[kColEvent] = s.event_name + s.kikaku;
          row[kColMark] = Unchanged(r.official);
          row[kColWind] = Unchanged(r.official_wind);
          row[kColGrade1] = GradeDigits(grade);
          out.push_back(std::move(row));
        }
      }
      Progress(progress, s, ++read, count);
    }
    rows.insert(rows.end(), std::make_move_iterator(out.begin()),
                std::make_move_iterator(out.end()));
    return read;
  });
}

int64_t OutRec2(Database& db, const RankingOutputState& s, int round, std::vector<ImportRow>& rows,
                ProgressPanel* progress) {
  return Traced("Frm9350.OutRec2", int64_t{0}, [&]() -> int64_t {
    std::string columns = "[組], [着順], [記録], [失格棄権], [チーム名], [都道府県]";
    for (const char* stem : {"走順", "ナンバー", "競技者名", "学年"}) {
      for (int n = 1; n <= 8; ++n) columns += ", [" + std::string(stem) + std::to_string(n) + "]";
    }
    Statement st =
        db.Prepare("SELECT " + columns + " FROM (" + Mod0200::QuerySql("トラック記録抽出リレー") +
                   ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [レーン] IS NOT NULL"
                   " ORDER BY [組], [総合順補正], [着順補正], [画面表示順]");
    st.BindAll(s.event_id, round);
    struct Team {
      DbValue heat, place, mark;
      std::string status, team, prefecture, record_text;
      std::string bib[4], name[4], grade[4];
    };
    std::vector<Team> teams;
    while (st.Step()) {
      Team t;
      t.heat = st.Value(0);
      t.place = st.Value(1);
      t.mark = st.Value(2);
      t.status = st.Text(3);
      t.team = st.Text(4);
      t.prefecture = st.Text(5);
      t.record_text = Mod0000::FormatTimeJp(st.OptInt64(2), s.time_display, s.timing_unit);
      Mod0160::Set_OrderTbl(st);
      for (int leg = 1; leg <= 4; ++leg) {
        const int member = Mod0160::Get_MemberIdx(leg);
        if (member <= 0) continue;
        const std::string k = std::to_string(member);
        t.bib[leg - 1] = st.Text("ナンバー" + k);
        t.name[leg - 1] = st.Text("競技者名" + k);
        t.grade[leg - 1] = st.Text("学年" + k);
      }
      teams.push_back(std::move(t));
    }

    std::vector<ImportRow> out;
    const auto count = static_cast<int64_t>(teams.size());
    int64_t read = 0;
    for (const Team& t : teams) {
      if (t.status != "棄権" && (!t.record_text.empty() || !t.status.empty())) {
        ImportRow row;
        Common(row, s);
        // A team with a status goes out without a mark and a place, as one without a time.
        const bool performance = !HasStatus(t.status);
        row[kColEvent] = s.event_name;
        if (performance) row[kColMark] = Unchanged(t.mark);
        row[kColAffiliation] = t.team;
        for (int k = 0; k < 4; ++k) {
          row[kColName1 + k] = t.name[k];
          row[kColGrade1 + k] = GradeNumber(t.grade[k]);
          if (!t.bib[k].empty()) row[kColBib1 + k] = t.bib[k];
        }
        row[kColPrefecture] = t.prefecture;
        row[kColHeat] = Unchanged(t.heat);
        if (performance) row[kColPlace] = Unchanged(t.place);
        out.push_back(std::move(row));
      }
      Progress(progress, s, ++read, count);
    }
    rows.insert(rows.end(), std::make_move_iterator(out.begin()),
                std::make_move_iterator(out.end()));
    return read;
  });
}

}  // namespace ryvale::exchange
