#include "output/record_page_text.h"

#include <cmath>
#include <vector>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "core/master_propagation.h"
#include "core/named_queries.h"
#include "core/relay_order.h"
#include "core/result_values.h"
#include "core/round_counts.h"
#include "core/text_utils.h"
#include "output/text_listing_values.h"
#include "ranking/overall_ranking.h"

namespace Frm9280 {

namespace {

using ryvale::Statement;
using ryvale::output::WindText;
using ryvale::text_export::LineValue;

constexpr int kTrack = 0;
constexpr int kRelay = 1;
constexpr int kField = 2;

struct Event {
  int32_t id = 0;
  int kind = 0;
  bool wind = false;
  int time_display = 0;
  int unit = 0;
  int round = 2;
  int32_t master = 0;
  std::string division, name;
};

// A row with a status has no place, whatever its place column holds: it is not listed.
const std::string kPlacedOnly = " AND IFNULL(Q.[失格棄権], '') = ''";

}  // namespace

std::string FixWidth(std::string_view text, int width) {
  std::string s = Mod0000::LeftAnsi(LineValue(text), width);
  for (size_t n = ryvale::cp932::ByteLength(s); n < static_cast<size_t>(width); ++n) s += ' ';
  return s;
}

Writer::Writer(ryvale::Database& db, ryvale::ProgressPanel* progress)
    : db_(db), progress_(progress) {}

std::string Writer::Prefix(const std::string& shown) {
  if (shown == last_shown_) return std::string(30, ' ');
  out_.EndLine();
  last_shown_ = shown;
  return FixWidth(shown, 18) + FixWidth(event_name_, 12);
}

void Writer::Progress(int64_t done, int64_t rows) {
  if (!progress_ || events_ <= 0 || rows <= 0) return;
  const double v =
      (static_cast<double>(done) / static_cast<double>(rows) + static_cast<double>(events_done_)) /
      static_cast<double>(events_) * 100.0;
  progress_->SetProgressValue(static_cast<int>(std::floor(v)));
}

bool Writer::OutputResultMain(const std::filesystem::path& file, int n) {
  const bool done = ryvale::Traced("Frm9280.OutputResultMain", false, [&] {
    out_.Clear();
    n_ = n;
    std::vector<Event> events;
    {
      Statement st = db_.Prepare(
          "SELECT [ID], [種目種類], [風計測], [タイム表示], [部門名], [種目名], [使用マスタID],"
          " [組数0], [組数1], [組数2], [レーン数0], [レーン数1], [レーン数2], [計測単位0],"
          " [計測単位1], [計測単位2] FROM [マスタ_実施競技] ORDER BY [表示順], [ID]");
      while (st.Step()) {
        Event e;
        e.id = static_cast<int32_t>(st.Int64(0));
        e.kind = static_cast<int>(st.OptInt64(1).value_or(-1));
        e.wind = st.OptInt64(2).value_or(0) != 0;
        e.time_display = static_cast<int>(st.OptInt64(3).value_or(0));
        e.division = st.Text(4);
        e.name = st.Text(5);
        e.master = static_cast<int32_t>(st.OptInt64(6).value_or(0));
        if (e.kind != kField) {
          for (int r = 2; r >= 0; --r) {
            if (ryvale::rounds::HeatCount(st.OptInt64(7 + r)) *
                    ryvale::rounds::LaneCount(st.OptInt64(10 + r), r) >
                0) {
              e.round = r;
              break;
            }
          }
        }
        e.unit = static_cast<int>(st.OptInt64(13 + e.round).value_or(0));
        events.push_back(std::move(e));
      }
    }
    events_ = static_cast<int64_t>(events.size());
    events_done_ = 0;
    if (progress_) {
      progress_->SetMax(100);
      progress_->SetProgressValue(0);
    }
    for (const Event& e : events) {
      event_id_ = e.id;
      kind_ = e.kind;
      wind_ = e.wind;
      time_display_ = e.time_display;
      timing_unit_ = e.unit;
      division_ = e.division;
      event_name_ = e.name;
      Mod0190::EntryCmptUpdate(db_, e.id, static_cast<int16_t>(e.round), e.master,
                               static_cast<int16_t>(e.kind));
      if (e.kind == kTrack || e.kind == kField) {
        OutputResult1(e.round);
      } else if (e.kind == kRelay) {
        OutputResult2(e.round);
      }
      ++events_done_;
      if (progress_) progress_->SetProgressValue(static_cast<int>(events_done_ * 100 / events_));
    }
    return true;
  });
  if (!done) return false;
  return ryvale::text_export::WriteAndTell(out_, file);
}

void Writer::OutputResult1(int round) {
  const size_t mark = out_.text().size();
  ryvale::TracedVoid("Frm9280.OutputResult1", [&] {
    out_.Truncate(mark);
    last_shown_.clear();
    const bool field = kind_ == kField;
    Statement st;
    if (field) {
      st = db_.Prepare(
          "SELECT Q.[順位], Q.[競技者名], Q.[学年], Q.[所属], Q.[記録], Q.[風], Q.[公認記録],"
          " Q.[公認風], Q.[備考], Q.[集計部門], COUNT(*) OVER () FROM (" +
          Mod0200::QuerySql("フィールド記録") +
          ") AS Q WHERE Q.[種目ID] = ? AND Q.[順位] <= ? AND IFNULL(Q.[失格棄権], '') = ''"
          " ORDER BY " +
          Mod0200::GroupKey("Q.[集計部門]") + ", Q.[記録] DESC, Q.[順位補正], Q.[試技順], Q.[ID]");
      st.BindAll(event_id_, n_);
    } else {
      Mod0110::RankAll(db_, event_id_, round);
      st = db_.Prepare(
          "SELECT Q.[総合順位], Q.[競技者名], Q.[学年], Q.[所属], Q.[記録],"
          " (SELECT W.[風] FROM [マスタ_トラック風] AS W WHERE W.[種目ID] = Q.[種目ID]"
          " AND W.[ラウンド] = Q.[ラウンド] AND W.[組] = Q.[組] ORDER BY W.[ID] LIMIT 1),"
          " NULL, NULL, Q.[備考], Q.[集計部門], COUNT(*) OVER () FROM (" +
          Mod0200::QuerySql("トラック記録抽出個人") +
          ") AS Q WHERE Q.[種目ID] = ? AND Q.[ラウンド] = ? AND Q.[総合順位] <= ?" +
          std::string(kPlacedOnly) + " ORDER BY " + Mod0200::GroupKey("Q.[集計部門]") +
          ", Q.[総合順位], Q.[組], Q.[画面表示順], Q.[ID]");
      st.BindAll(event_id_, round, n_);
    }
    int64_t rows = 0, done = 0;
    while (st.Step()) {
      if (rows == 0) rows = st.Int64(10);
      const std::string group = st.Text(9);
      const std::string prefix = Prefix(group.empty() ? division_ : group);
      std::string markText, wind, official;
      if (field) {
        markText = Mod0000::FormatFieldMark(st.OptInt64(4), time_display_);
        if (wind_) wind = "(" + WindText(st.OptInt64(5)) + ")";
        const std::string legal = Mod0000::FormatFieldMark(st.OptInt64(6), time_display_);
        if (!Mod0000::TrimSpaces(legal).empty()) {
          official = "公認" + legal + "(" + WindText(st.OptInt64(7)) + ")";
        }
      } else {
        markText = Mod0000::FormatTimeJp(st.OptInt64(4), time_display_, timing_unit_);
        const std::optional<int64_t> w = st.OptInt64(5);
        if (wind_ && w) wind = "(" + WindText(w) + ")";
      }
      out_.Append(prefix + FixWidth(st.Text(0), 2) +
                  FixWidth(Mod0000::AlignName(st.Text(1), 10), 14) + FixWidth(st.Text(2), 2) +
                  FixWidth(st.Text(3), 18) + FixWidth(markText, 10) + FixWidth(wind, 8) +
                  FixWidth(official, 17));
      out_.EndLine();
      const std::string remark = st.Text(8);
      if (!remark.empty()) {
        out_.Append(std::string(66, ' ') + LineValue(remark));
        out_.EndLine();
      }
      Progress(++done, rows);
    }
  });
}

void Writer::OutputResult2(int round) {
  const size_t mark = out_.text().size();
  ryvale::TracedVoid("Frm9280.OutputResult2", [&] {
    out_.Truncate(mark);
    last_shown_.clear();
    Mod0110::RankAll(db_, event_id_, round);
    Statement st =
        db_.Prepare("SELECT Q.*, COUNT(*) OVER () AS [行数] FROM (" +
                    Mod0200::QuerySql("トラック記録抽出リレー") +
                    ") AS Q WHERE Q.[種目ID] = ? AND Q.[ラウンド] = ? AND Q.[総合順位] <= ?" +
                    kPlacedOnly + " ORDER BY " + Mod0200::GroupKey("Q.[集計部門]") +
                    ", Q.[総合順位], Q.[組], Q.[画面表示順], Q.[ID]");
    st.BindAll(event_id_, round, n_);
    const int cPlace = st.ColumnIndex("総合順位"), cTime = st.ColumnIndex("記録"),
              cTeam = st.ColumnIndex("チーム名"), cRemark = st.ColumnIndex("備考"),
              cGroup = st.ColumnIndex("集計部門"), cRows = st.ColumnIndex("行数");
    int64_t rows = 0, done = 0;
    while (st.Step()) {
      if (rows == 0) rows = st.Int64(cRows);
      const std::string group = st.Text(cGroup);
      const std::string shown = group.empty() ? division_ : group;
      Mod0160::Set_OrderTbl(st);
      for (int leg = 1; leg <= 4; ++leg) {
        const int m = Mod0160::Get_MemberIdx(leg);
        std::string name, grade;
        if (m > 0) {
          name = Mod0000::AlignName(st.Text("競技者名" + std::to_string(m)), 10);
          grade = st.Text("学年" + std::to_string(m));
        }
        std::string line = Prefix(shown);
        if (leg == 1) {
          line +=
              FixWidth(st.Text(cPlace), 2) + FixWidth(name, 14) + FixWidth(grade, 2) +
              FixWidth(st.Text(cTeam), 18) +
              FixWidth(Mod0000::FormatTimeJp(st.OptInt64(cTime), time_display_, timing_unit_), 10);
        } else {
          line += "  " + FixWidth(name, 14) + FixWidth(grade, 2);
          if (leg == 2) line += std::string(18, ' ') + LineValue(st.Text(cRemark));
        }
        out_.Append(line);
        out_.EndLine();
      }
      Progress(++done, rows);
    }
  });
}

}  // namespace Frm9280
