#pragma once
// What the page procedures and sections of the web writer share: the cell rules of the tables.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database.h"
#include "output/web/html_text.h"

namespace ryvale::web {

inline constexpr const char* kBackLink = "<A Href='#TITLE'>↑先頭に戻る</A><br>";
inline constexpr const char* kNbsp = "&nbsp;";
// Five columns: place or lane, result or bib, name, grade, affiliation.
inline constexpr const char* kResultCols =
    "<col align=center width=30><col width=80><col width=150><col align=center width=30>"
    "<col width=150>";
inline constexpr const char* kEntryCols =
    "<col align=center width=30><col align='right' width=50><col width=150>"
    "<col align=center width=30><col width=150>";

// The columns the result tables read of the named track queries (a narrower read than "*").
inline const std::string& IndividualResultColumns() {
  static const std::string cols =
      "SELECT [組], [着順], [記録], [失格棄権], [備考], [次ラウンド進出], [番組編成着順], "
      "[総合順位],"
      " [集計部門], [競技者名], [学年], [所属], [都道府県] FROM (";
  return cols;
}
inline const std::string& RelayResultColumns() {
  static const std::string cols = [] {
    std::string c =
        "SELECT [組], [着順], [記録], [失格棄権], [備考], [次ラウンド進出], [番組編成着順],"
        " [総合順位], [集計部門], [チーム名], [都道府県]";
    for (const char* stem : {"競技者名", "学年", "走順"}) {
      for (int m = 1; m <= 8; ++m) c += std::string(", [") + stem + std::to_string(m) + "]";
    }
    return c + " FROM (";
  }();
  return cols;
}

// Trim of half-width blanks only, as the cells always were trimmed.
inline std::string Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  const size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

inline std::string RTrim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Appends t to a cell: nothing for an empty t, t alone to an empty cell, else after "<br>".
inline void AppendCell(std::string& cell, const std::string& t) {
  if (t.empty()) return;
  if (cell.empty()) {
    cell = t;
  } else {
    cell += "<br>" + t;
  }
}

inline std::string OrNbsp(std::string cell) { return cell.empty() ? std::string(kNbsp) : cell; }

// A column of the row as escaped text ("" for Null or a missing column).
inline std::string Cell(const Statement& row, int col) {
  return col < 0 ? std::string() : HtmlText(row.Text(col));
}

// The qualification mark after a time: 0 " Q", below 999 " q", 999 " 抽選", else nothing.
inline std::string PassMark(const std::optional<int64_t>& code) {
  if (!code) return "";
  if (*code == 0) return " Q";
  if (*code < 999) return " q";
  if (*code == 999) return " 抽選";
  return "";
}

// Stored tenths of m/s as "+1.2", "-0.5" and, for zero, `zero` + "0.0".
inline std::string WindText(int64_t tenths, const char* zero = "") {
  if (tenths == 0) return std::string(zero) + "0.0";
  const int64_t a = tenths < 0 ? -tenths : tenths;
  return std::string(tenths < 0 ? "-" : "+") + std::to_string(a / 10) + "." +
         std::to_string(a % 10);
}

// "affiliation･prefecture": "･" and the trimmed prefecture when there is one.
inline std::string WithPrefecture(const std::string& team, const std::string& prefecture) {
  const std::string ken = Trim(prefecture);
  return ken.empty() ? team : team + "･" + ken;
}

// Compared with the division of a row: 21 letters, equal to no division.
inline constexpr const char* kNoDivision = "xxxxxxxxxxxxxxxxxxxxx";

// A competitor's name with its runs of blanks made one, escaped.
std::string NameCell(const Statement& row, int name);
// The affiliation with its prefecture (WithPrefecture), escaped.
std::string TeamCell(const Statement& row, int team, int ken);
// A relay member: the name, blanks squeezed, and the grade after it, escaped.
std::string RunnerCell(const Statement& row, int name, int grade);

// The result columns of a track row.
struct TrackCols {
  int heat, place, time, status, remark, next, heatPlace;
  // By name, in any query of track results.
  static TrackCols Of(const Statement& st);
};

// Time, qualification mark (when asked), status word and remark of a track row.
std::string TrackResultCell(const Statement& st, const TrackCols& c, int timeDisplay, int unit,
                            bool pass);

// The place of a track row: none without a place or a time; with open competitors left out the
// place among the ranked ones, "OP" for the others.
std::string TrackPlaceCell(const Statement& st, const TrackCols& c, int distOpen);

// Status word and remark after a mark or a time, each on a line of its own.
void AppendStatusRemark(std::string& cell, const Statement& st, int status, int remark);

// The columns of a field row that its result and place cells read.
struct FieldCols {
  int rank, mark, wind, official, officialWind, status, remark;
  // By name, in any query of field results.
  static FieldCols Of(const Statement& st);
};

// The mark, with wind measured its wind and the official mark, then status word and remark.
std::string FieldResultCell(const Statement& st, const FieldCols& c, bool wind, int timeDisplay);

// The place of a field row: its rank, none without a rank or a mark.
std::string FieldPlaceCell(const Statement& st, const FieldCols& c);

// The cells of legs 1 to 4 of a relay row, each the runner of the leg or blank. The names of
// members 1 to 8 stand in the eight columns from name1 on, their grades from grade1 on (as
// RelayResultColumns reads them).
std::string LegCells(const Statement& row, int name1, int grade1);

// The number of a leading run of digits ("0" & text read as a number); 0 when there is none.
inline int64_t LeadingNumber(std::string_view text) {
  int64_t v = 0;
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (v < 100000000) v = v * 10 + (text[i] - '0');
  }
  return v;
}

}  // namespace ryvale::web
