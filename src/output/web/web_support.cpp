#include "output/web/web_support.h"

#include "core/relay_order.h"
#include "core/result_values.h"
#include "core/text_utils.h"

namespace ryvale::web {

std::string NameCell(const Statement& row, int name) {
  return HtmlText(Mod0000::SqueezeSpaces(row.Text(name)));
}

std::string TeamCell(const Statement& row, int team, int ken) {
  return HtmlText(WithPrefecture(row.Text(team), row.Text(ken)));
}

std::string RunnerCell(const Statement& row, int name, int grade) {
  return HtmlText(Mod0000::SqueezeSpaces(row.Text(name)) + row.Text(grade));
}

TrackCols TrackCols::Of(const Statement& st) {
  return {st.ColumnIndex("組"),          st.ColumnIndex("着順"), st.ColumnIndex("記録"),
          st.ColumnIndex("失格棄権"),    st.ColumnIndex("備考"), st.ColumnIndex("次ラウンド進出"),
          st.ColumnIndex("番組編成着順")};
}

std::string TrackResultCell(const Statement& st, const TrackCols& c, int timeDisplay, int unit,
                            bool pass) {
  std::string cell = Mod0000::FormatTime(st.OptInt64(c.time), timeDisplay, unit);
  if (pass) cell += PassMark(st.OptInt64(c.next));
  cell = Trim(HtmlText(cell));
  AppendStatusRemark(cell, st, c.status, c.remark);
  return cell;
}

std::string TrackPlaceCell(const Statement& st, const TrackCols& c, int distOpen) {
  // A row with a status has no place, whatever its place column holds.
  if (st.IsNull(c.place) || st.IsNull(c.time) || !Trim(st.Text(c.status)).empty()) return "";
  if (distOpen == 1) {
    const std::string heatPlace = Cell(st, c.heatPlace);
    return heatPlace.empty() ? "OP" : heatPlace;
  }
  return Cell(st, c.place);
}

void AppendStatusRemark(std::string& cell, const Statement& st, int status, int remark) {
  AppendCell(cell, HtmlText(Mod0000::StatusDisplayText(st.Text(status))));
  cell = Trim(cell);
  AppendCell(cell, HtmlText(Trim(st.Text(remark))));
}

FieldCols FieldCols::Of(const Statement& st) {
  return {st.ColumnIndex("順位"),     st.ColumnIndex("記録"),   st.ColumnIndex("風"),
          st.ColumnIndex("公認記録"), st.ColumnIndex("公認風"), st.ColumnIndex("失格棄権"),
          st.ColumnIndex("備考")};
}

std::string FieldResultCell(const Statement& st, const FieldCols& c, bool wind, int timeDisplay) {
  std::string cell;
  if (wind) {
    auto line = [&](int markCol, int windCol) {
      const std::optional<int64_t> w = st.OptInt64(windCol);
      return RTrim(Mod0000::FormatFieldMark(st.OptInt64(markCol), timeDisplay) + " " +
                   (w ? WindText(*w, " ") : std::string()));
    };
    cell = HtmlText(line(c.mark, c.wind));
    const std::string official = HtmlText(line(c.official, c.officialWind));
    if (!official.empty()) cell += "<br><nobr>公認" + official + "</nobr>";
  } else {
    cell = HtmlText(RTrim(Mod0000::FormatFieldMark(st.OptInt64(c.mark), timeDisplay)));
  }
  AppendStatusRemark(cell, st, c.status, c.remark);
  return cell;
}

std::string FieldPlaceCell(const Statement& st, const FieldCols& c) {
  // A row with a status has no place, whatever its place column holds.
  if (st.IsNull(c.rank) || st.IsNull(c.mark) || !Trim(st.Text(c.status)).empty()) return "";
  return Cell(st, c.rank);
}

std::string LegCells(const Statement& row, int name1, int grade1) {
  Mod0160::Set_OrderTbl(row);
  std::string cells;
  for (int leg = 1; leg <= 4; ++leg) {
    const int m = Mod0160::Get_MemberIdx(leg);
    cells += "<td>" + OrNbsp(m > 0 ? RunnerCell(row, name1 + m - 1, grade1 + m - 1) : "") + "</td>";
  }
  return cells;
}

}  // namespace ryvale::web
