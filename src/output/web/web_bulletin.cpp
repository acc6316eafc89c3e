// The bulletin of the quick-results page: per heat the results once the heat is recorded, its
// start list once its entries are done, otherwise a note that the entries are not fixed.

#include <optional>
#include <string>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/named_queries.h"
#include "core/schema.h"
#include "output/web/html_text.h"
#include "output/web/web_support.h"
#include "output/web/web_writer.h"
#include "ranking/field_ranking.h"
#include "ranking/overall_ranking.h"

using ryvale::Statement;
using ryvale::web::Cell;
using ryvale::web::HtmlText;
using ryvale::web::kBackLink;
using ryvale::web::kNoDivision;
using ryvale::web::NameCell;
using ryvale::web::OrNbsp;
using ryvale::web::TeamCell;
using ryvale::web::TrackCols;
using ryvale::web::TrackPlaceCell;
using ryvale::web::TrackResultCell;

namespace Frm6120 {

namespace {

int DigitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

}  // namespace

// The result rows of a round ordered by heat, opened at the first heat that shows results and
// handed out heat by heat: one read of the round instead of one per heat, the same rows.
struct Writer::RoundRows {
  ryvale::Database& db;
  std::string sql;
  int32_t eventId = 0, round = 0;
  std::optional<Statement> st{};
  int heatCol = 0;
  bool onRow = false, done = false;

  // Calls f with each row of `heat`, in order; rows of lower heats are passed over.
  template <typename F>
  void ForHeat(int64_t heat, F f) {
    if (!st) {
      st.emplace(db.Prepare(sql));
      st->BindAll(eventId, round);
      heatCol = st->ColumnIndex("組");
    }
    while (!done) {
      if (!onRow) {
        if (!st->Step()) {
          done = true;
          break;
        }
        onRow = true;
      }
      if (st->IsNull(heatCol) || st->Int64(heatCol) < heat) {
        onRow = false;
        continue;
      }
      if (st->Int64(heatCol) > heat) break;
      f(*st);
      onRow = false;
    }
  }
};

// The round's [状況]: nullopt when the round has no status row; a Null text reads as "".
static std::optional<std::string> RoundFlags(ryvale::Database& db, int32_t eventId, int32_t round) {
  Statement st =
      db.Prepare("SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = ? AND [ラウンド] = ?");
  st.BindAll(eventId, round);
  if (!st.Step()) return std::nullopt;
  return st.Text(0);
}

int16_t Writer::OutSoku1(int32_t eventId, int32_t round) {
  return ryvale::Traced("Frm6120.OutSoku1", int16_t{0},
                        [&]() -> int16_t { return TrackBulletin(eventId, round, false); });
}

int16_t Writer::OutSoku2(int32_t eventId, int32_t round) {
  return ryvale::Traced("Frm6120.OutSoku2", int16_t{0},
                        [&]() -> int16_t { return TrackBulletin(eventId, round, true); });
}

int16_t Writer::TrackBulletin(int32_t eventId, int32_t round, bool relay) {
  RankRound(eventId, round);
  const std::optional<std::string> flags = RoundFlags(db_, eventId, round);
  if (!flags) {
    Line(kBackLink);
    return 0;
  }
  Line("<H2>" + mstrCaption + "</H2>");
  // Complete only when there are heats and every one is recorded.
  int16_t status = flags->empty() ? 0 : 2;
  for (char c : *flags) status = static_cast<int16_t>(status & DigitValue(c));
  RoundRows rows{
      db_,
      (relay ? ryvale::web::RelayResultColumns() + Mod0200::QuerySql("トラック記録抽出リレー") +
                   ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [チーム名] IS NOT NULL"
             : ryvale::web::IndividualResultColumns() + Mod0200::QuerySql("トラック記録抽出個人") +
                   ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [マスタ外] IS NOT NULL") +
          (p_.pmbytDistOpen != 0 ? " ORDER BY [組],[総合順補正],[画面表示順]"
                                 : " ORDER BY [組],[着順補正],[総合順補正],[画面表示順]"),
      eventId, round};
  const size_t n = flags->size();
  for (size_t i = 1; i <= n; ++i) {
    const int d = DigitValue((*flags)[i - 1]);
    const int32_t heat = static_cast<int32_t>(i);
    if (d & 2) {
      const bool showPass = status == 2 && mblnPassDisp;
      if (relay) {
        OutSoku2_Result(eventId, round, heat, showPass, rows);
      } else {
        OutSoku1_Result(eventId, round, heat, showPass, rows);
      }
    } else if (d & 4) {
      if (relay) {
        OutSoku2_Entry(eventId, round, heat);
      } else {
        OutSoku1_Entry(eventId, round, heat);
      }
    } else {
      if (mintHeats[round] > 1) Line("【" + std::to_string(i) + "組】<br>");
      Line("<font color='gray'><b>エントリー未確定</b></font><br>");
    }
    RowProgress(static_cast<double>(i) / n);
  }
  Line(kBackLink);
  return status;
}

void Writer::OutSoku1_Result(int32_t eventId, int32_t round, int32_t heat, bool showPass,
                             RoundRows& rows) {
  ryvale::TracedVoid("Frm6120.OutSoku1_Result", [&] {
    std::string label = mintHeats[round] > 1 ? "【" + std::to_string(heat) + "組】" : "";
    label += "<font color='red'><b>結果</b></font>";
    if (mblnWind) {
      // A heat without a wind row shows no wind.
      if (wind_round_ != std::make_pair(eventId, round)) {
        winds_ = HeatWinds(eventId, round);
        wind_round_ = {eventId, round};
      }
      auto w = winds_.find(heat);
      if (w != winds_.end() && w->second) label += "(" + ryvale::web::WindText(*w->second) + "ｍ)";
    }
    Line(label + "<br>");
    Line("<table border=1>");
    Line(ryvale::web::kResultCols);
    // The columns of IndividualResultColumns, in its order.
    enum {
      kHeat,
      kPlace,
      kTime,
      kStatus,
      kRemark,
      kNext,
      kHeatPlace,
      kRank,
      kGroup,
      kName,
      kGrade,
      kTeam,
      kKen
    };
    const TrackCols tc{kHeat, kPlace, kTime, kStatus, kRemark, kNext, kHeatPlace};
    rows.ForHeat(heat, [&](const Statement& st) {
      const std::string result = TrackResultCell(st, tc, mintTimeDisplay, mintUnit, showPass);
      const std::string placeText = TrackPlaceCell(st, tc, p_.pmbytDistOpen);
      const std::string who = NameCell(st, kName);
      if (who.empty()) return;
      Line("<tr><td>" + OrNbsp(placeText) + "</td><td>" + OrNbsp(result) + "</td><td>" + who +
           "</td><td>" + OrNbsp(Cell(st, kGrade)) + "</td><td>" +
           OrNbsp(TeamCell(st, kTeam, kKen)) + "</td></tr>");
    });
    Line("</table>");
  });
}

void Writer::OutSoku1_Entry(int32_t eventId, int32_t round, int32_t heat) {
  ryvale::TracedVoid("Frm6120.OutSoku1_Entry", [&] {
    Statement st = db_.Prepare(
        "SELECT * FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?"
        " ORDER BY [組],[レーン]");
    st.BindAll(eventId, round, heat);
    EntryTable(st, mintHeats[round] > 1 ? "【" + std::to_string(heat) + "組】" : std::string(),
               "レーン", "参考記録");
  });
}

void Writer::EntryTable(Statement& st, const std::string& heading, const char* position,
                        const char* absence) {
  Line(heading + "<font color='blue'><b>スタートリスト</b></font><br>");
  Line("<table border=1>");
  Line(ryvale::web::kEntryCols);
  const int pos = st.ColumnIndex(position), bib = st.ColumnIndex("ナンバー"),
            name = st.ColumnIndex("競技者名"), grade = st.ColumnIndex("学年"),
            team = st.ColumnIndex("所属"), ken = st.ColumnIndex("都道府県"),
            absent = st.ColumnIndex(absence);
  while (st.Step()) {
    Line((st.Text(absent) == "欠場" ? std::string("<tr bgcolor='gray'><td>欠</td>")
                                    : "<tr><td>" + OrNbsp(Cell(st, pos)) + "</td>") +
         "<td>" + OrNbsp(Cell(st, bib)) + "</td><td>" + OrNbsp(NameCell(st, name)) + "</td><td>" +
         OrNbsp(Cell(st, grade)) + "</td><td>" + OrNbsp(TeamCell(st, team, ken)) + "</td></tr>");
  }
  Line("</table>");
}

void Writer::OutSoku2_Result(int32_t eventId, int32_t round, int32_t heat, bool showPass,
                             RoundRows& rows) {
  ryvale::TracedVoid("Frm6120.OutSoku2_Result", [&] {
    Line((mintHeats[round] > 1 ? "【" + std::to_string(heat) + "組】" : std::string()) +
         "<font color='red'><b>結果</b></font><br>");
    Line("<table border=1>");
    Line(
        "<col align=center width=30><col width=80><col width=150><col width=120><col width=120>"
        "<col width=120><col width=120>");
    // The columns of RelayResultColumns, in its order: then names 1-8, grades 1-8, legs 1-8.
    enum {
      kHeat,
      kPlace,
      kTime,
      kStatus,
      kRemark,
      kNext,
      kHeatPlace,
      kRank,
      kGroup,
      kTeam,
      kKen,
      kNames
    };
    constexpr int kGrades = kNames + 8;
    const TrackCols tc{kHeat, kPlace, kTime, kStatus, kRemark, kNext, kHeatPlace};
    rows.ForHeat(heat, [&](const Statement& st) {
      const std::string result = TrackResultCell(st, tc, mintTimeDisplay, mintUnit, showPass);
      const std::string placeText = TrackPlaceCell(st, tc, p_.pmbytDistOpen);
      Line("<tr><td>" + OrNbsp(placeText) + "</td><td>" + OrNbsp(result) + "</td><td>" +
           OrNbsp(TeamCell(st, kTeam, kKen)) + "</td>" +
           ryvale::web::LegCells(st, kNames, kGrades) + "</tr>");
    });
    Line("</table>");
  });
}

void Writer::OutSoku2_Entry(int32_t eventId, int32_t round, int32_t heat) {
  ryvale::TracedVoid("Frm6120.OutSoku2_Entry", [&] {
    int members = 6;
    {
      Statement any = db_.Prepare(
          "SELECT 1 FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?"
          " AND ([競技者名7] IS NOT NULL OR [競技者名8] IS NOT NULL)");
      any.BindAll(eventId, round, heat);
      if (any.Step()) members = 8;
    }
    Statement st = db_.Prepare(
        "SELECT * FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ?"
        " ORDER BY [レーン]");
    st.BindAll(eventId, round, heat);
    Line((mintHeats[round] > 1 ? "【" + std::to_string(heat) + "組】" : std::string()) +
         "<font color='blue'><b>スタートリスト</b></font><br>");
    Line("<table border=1>");
    std::string cols = "<col align=center width=30><col width=150>";
    for (int i = 0; i < members; ++i) cols += "<col width=120>";
    Line(cols);
    const int lane = st.ColumnIndex("レーン"), team = st.ColumnIndex("チーム名"),
              ken = st.ColumnIndex("都道府県"), attendance = st.ColumnIndex("参考記録");
    int names[8], grades[8];
    for (int m = 0; m < 8; ++m) {
      names[m] = st.ColumnIndex("競技者名" + std::to_string(m + 1));
      grades[m] = st.ColumnIndex("学年" + std::to_string(m + 1));
    }
    while (st.Step()) {
      const bool absent = st.Text(attendance) == "欠場";
      std::string line = absent ? std::string("<tr bgcolor='gray'><td>欠</td>")
                                : "<tr><td>" + OrNbsp(Cell(st, lane)) + "</td>";
      line += "<td>" + OrNbsp(TeamCell(st, team, ken)) + "</td>";
      for (int m = 0; m < members; ++m) {
        line += "<td>" + OrNbsp(ryvale::web::RunnerCell(st, names[m], grades[m])) + "</td>";
      }
      Line(line + "</tr>");
    }
    Line("</table>");
  });
}

void Writer::OutSoku3(int32_t eventId, int32_t round) {
  ryvale::TracedVoid("Frm6120.OutSoku3", [&] {
    RankRound(eventId, round);
    // In a file of an older schema every field event reads as one not recorded.
    Statement st =
        db_.Prepare("SELECT [記録済状況] FROM " +
                    ryvale::schema::KeptSource(db_, "マスタ_実施競技") + " WHERE [ID] = ?");
    st.BindAll(eventId);
    if (!st.Step()) {
      Line(kBackLink);
      return;
    }
    const std::string flags = st.Text(0);
    st.Reset();
    Line("<H2>" + mstrCaption + "</H2>");
    const size_t n = flags.size();
    for (size_t i = 1; i <= n; ++i) {
      if (DigitValue(flags[i - 1]) & 2) {
        OutSoku3_Result(eventId);
      } else {
        OutSoku3_Entry(eventId);
      }
      RowProgress(static_cast<double>(i) / n);
    }
    Line(kBackLink);
  });
}

void Writer::OutSoku3_Result(int32_t eventId) {
  ryvale::TracedVoid("Frm6120.OutSoku3_Result", [&] {
    RankFieldEvent(eventId);
    const bool byDivision = ryvale::SchemaVersion >= "2007/01/02";
    Statement st = db_.Prepare(
        "SELECT * FROM (" + Mod0200::QuerySql("フィールド記録") + ") WHERE [種目ID] = ?" +
        (byDivision ? " ORDER BY " + Mod0200::GroupKey() + ", [順位補正], [記録] DESC, [試技順]"
                    : " ORDER BY [順位補正], [記録] DESC, [試技順]"));
    st.BindAll(eventId);
    Line("<font color='red'><b>結果</b></font><br>");
    const int division = st.ColumnIndex("集計部門"), name = st.ColumnIndex("競技者名"),
              grade = st.ColumnIndex("学年"), team = st.ColumnIndex("所属"),
              ken = st.ColumnIndex("都道府県");
    const ryvale::web::FieldCols fc = ryvale::web::FieldCols::Of(st);
    std::string previous = kNoDivision;
    while (st.Step()) {
      const std::string div = byDivision ? st.Text(division) : std::string();
      if (div != previous) {
        if (previous != kNoDivision) Line("</table>");
        if (!div.empty()) Line("【" + HtmlText(div) + "】<br>");
        Line("<table border=1>");
        Line(ryvale::web::kResultCols);
        previous = div;
      }
      const std::string result = ryvale::web::FieldResultCell(st, fc, mblnWind, mintTimeDisplay);
      const std::string place = ryvale::web::FieldPlaceCell(st, fc);
      const std::string who = NameCell(st, name);
      if (who.empty()) continue;
      Line("<tr><td>" + OrNbsp(place) + "</td><td>" + OrNbsp(result) + "</td><td>" + who +
           "</td><td>" + OrNbsp(Cell(st, grade)) + "</td><td>" + OrNbsp(TeamCell(st, team, ken)) +
           "</td></tr>");
    }
    if (previous != kNoDivision) Line("</table>");
  });
}

void Writer::OutSoku3_Entry(int32_t eventId) {
  ryvale::TracedVoid("Frm6120.OutSoku3_Entry", [&] {
    Statement st =
        db_.Prepare("SELECT * FROM [マスタ_フィールド] WHERE [種目ID] = ? ORDER BY [試技順]");
    st.BindAll(eventId);
    EntryTable(st, "", "試技順", "失格棄権");
  });
}

}  // namespace Frm6120
