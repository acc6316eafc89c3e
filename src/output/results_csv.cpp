#include "output/results_csv.h"

#include <cmath>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/master_propagation.h"
#include "core/named_queries.h"
#include "core/properties.h"
#include "core/relay_order.h"
#include "core/result_values.h"
#include "core/round_counts.h"
#include "core/selection_helpers.h"
#include "core/text_utils.h"
#include "output/start_list_csv.h"
#include "output/text_listing_values.h"
#include "ranking/overall_ranking.h"

namespace Frm9170 {

namespace {

using ryvale::Statement;
using ryvale::output::HalfKana;
using ryvale::output::WindText;

constexpr int kTrack = 0;
constexpr int kRelay = 1;
constexpr int kField = 2;

// The heat's wind: the first wind row of the result's event, round and heat (none when the heat
// has no row, which leaves its lines without wind).
constexpr const char* kHeatWind =
    "(SELECT W.[風] FROM [マスタ_トラック風] AS W WHERE W.[種目ID] = Q.[種目ID]"
    " AND W.[ラウンド] = Q.[ラウンド] AND W.[組] = Q.[組] ORDER BY W.[ID] LIMIT 1)";

// A row with a status has no place: its place field carries the status word instead, which
// the CSV import reads back as the status.
std::string PlaceOrStatus(const std::string& place, const std::string& status) {
  const std::string word = Mod0000::TrimSpaces(status);
  return word.empty() ? place : word;
}

// The overall blocks list placed rows only.
constexpr const char* kPlacedOnly = " AND IFNULL(Q.[失格棄権], '') = ''";

}  // namespace

ResultWriter::ResultWriter(ryvale::Database& db, ryvale::ProgressPanel* progress)
    : db_(db), progress_(progress) {}

void ResultWriter::LineDone(int64_t done, int64_t rows) {
  if (!progress_ || rows <= 0 || denominator_ <= 0) return;
  const double v =
      (static_cast<double>(done) / static_cast<double>(rows) + static_cast<double>(rounds_done_)) /
      static_cast<double>(denominator_) * 100.0;
  progress_->SetProgressValue(static_cast<int>(std::floor(v)));
}

bool ResultWriter::OutputResultMain(const std::filesystem::path& file, int32_t eventId,
                                    int32_t round, const ResultOptions& options) {
  const bool done = ryvale::Traced("Frm9170.OutputResultMain", false, [&] {
    out_.Clear();
    prize_places_ = ryvale::output::LeadingNumber(Mod0140::Get_Property(db_, "入賞順位"));
    if (prize_places_ == 0) prize_places_ = 8;
    adjust_ = options.adjust;
    std::vector<int32_t> events;
    if (eventId != 0) {
      ryvale::SelectedEvents = {eventId, 0};
    } else if (ryvale::SelectedEvents.empty() || ryvale::SelectedEvents[0] == 0) {
      Mod3030::SelectAllEvents(db_);
    }
    events = ryvale::SelectedEvents;
    denominator_ = 3 * (static_cast<int64_t>(events.size()) - 1);
    if (eventId != 0) denominator_ = 3;
    rounds_done_ = 0;
    if (progress_) {
      progress_->SetMax(100);
      progress_->SetProgressValue(0);
    }
    for (int32_t id : events) {
      if (id == 0) break;
      ryvale::Step([&] {
        Statement ev = db_.Prepare(
            "SELECT [種目種類], [使用マスタID], [組数0], [組数1], [組数2], [レーン数0],"
            " [レーン数1], [レーン数2], [風計測], [タイム表示], [部門名], [種目名], [規格],"
            " [県出場人数], [計測単位0], [計測単位1], [計測単位2], [ラウンド呼称0],"
            " [ラウンド呼称1], [ラウンド呼称2] FROM [マスタ_実施競技] WHERE [ID] = ?");
        ev.BindAll(id);
        if (!ev.Step()) {
          throw ryvale::Error(3021, "種目がありません (ID " + std::to_string(id) + ")");
        }
        event_id_ = id;
        kind_ = static_cast<int>(ev.OptInt64(0).value_or(-1));
        const auto master = static_cast<int32_t>(ev.OptInt64(1).value_or(0));
        int64_t heats[3], slots[3];
        for (int r = 0; r < 3; ++r) {
          heats[r] = ryvale::rounds::HeatCount(ev.OptInt64(2 + r));
          slots[r] = heats[r] * ryvale::rounds::LaneCount(ev.OptInt64(5 + r), r);
        }
        wind_ = ev.OptInt64(8).value_or(0) != 0;
        time_display_ = static_cast<int>(ev.OptInt64(9).value_or(0));
        division_ = ev.Text(10);
        event_text_ = ryvale::output::EventText(ev.Text(11), ev.Text(12), options.kikaku);
        prefectural_count_ = ev.OptInt64(13).value_or(0);
        int units[3];
        std::string names[3];
        for (int r = 0; r < 3; ++r) {
          units[r] = static_cast<int>(ev.OptInt64(14 + r).value_or(0));
          names[r] = ev.Text(17 + r);
        }
        ev = Statement();
        int last = 2;
        for (int r = 2; r >= 0; --r) {
          if (slots[r] > 0) {
            last = r;
            break;
          }
        }
        for (int r = 0; r < 3; ++r) {
          const bool held = slots[r] > 0 || (kind_ == kField && r == 2);
          if (held && (round == -1 || round == r)) {
            Mod0190::EntryCmptUpdate(db_, id, static_cast<int16_t>(r), master,
                                     static_cast<int16_t>(kind_));
            timing_unit_ = units[r];
            round_name_ = names[r];
            if (kind_ == kTrack || kind_ == kField) {
              OutputResult1(true, r);
            } else if (kind_ == kRelay) {
              OutputResult2(true, r);
            }
            if (r == last && options.sogo && heats[r] > 1) {
              if (kind_ == kTrack || kind_ == kField) {
                OutputResult1(false, r);
              } else if (kind_ == kRelay) {
                OutputResult2(false, r);
              }
            }
            if (r == last && options.ken && kind_ != kField) OutputResult3();
          }
          ++rounds_done_;
          if (progress_ && denominator_ > 0) {
            progress_->SetProgressValue(static_cast<int>(rounds_done_ * 100 / denominator_));
          }
        }
      });
    }
    return true;
  });
  if (!done) return false;
  return ryvale::text_export::WriteAndTell(out_, file);
}

void ResultWriter::OutputResult1(bool perRound, int round) {
  const size_t mark = out_.text().size();
  ryvale::TracedVoid("Frm9170.OutputResult1", [&] {
    out_.Truncate(mark);
    const int64_t limit = prefectural_count_ != 0 ? prefectural_count_ : prize_places_;
    Statement st;
    if (kind_ == kTrack) {
      Mod0110::RankAll(db_, event_id_, round);
      std::string sql =
          "SELECT Q.[組], Q.[着順], Q.[レーン], Q.[ナンバー], Q.[競技者名], Q.[競技者名カナ],"
          " Q.[学年], Q.[所属], Q.[所属カナ], Q.[都道府県], Q.[記録], " +
          std::string(kHeatWind) + ", Q.[備考], Q.[総合順位], COUNT(*) OVER (), NULL," +
          // The status is column 16, as in the field rows.
          " Q.[失格棄権] FROM (" + Mod0200::QuerySql("トラック記録抽出個人") +
          ") AS Q WHERE Q.[種目ID] = ? AND Q.[ラウンド] = ?";
      sql += perRound ? " ORDER BY Q.[組], Q.[着順補正], Q.[総合順補正], Q.[画面表示順], Q.[ID]"
                      : " AND Q.[総合順位] <= ?" + std::string(kPlacedOnly) +
                            " ORDER BY Q.[総合順位], Q.[組], Q.[画面表示順], Q.[ID]";
      st = db_.Prepare(sql);
      st.BindAll(event_id_, round);
      if (!perRound) st.Bind(3, limit);
    } else {
      st = db_.Prepare(
          "SELECT Q.[試技順], Q.[順位], Q.[試技順], Q.[ナンバー], Q.[競技者名], Q.[競技者名カナ],"
          " Q.[学年], Q.[所属], Q.[所属カナ], Q.[都道府県], Q.[記録], Q.[風], Q.[備考],"
          " Q.[公認記録], COUNT(*) OVER (), Q.[公認風], Q.[失格棄権] FROM (" +
          Mod0200::QuerySql("フィールド記録") +
          ") AS Q WHERE Q.[種目ID] = ? ORDER BY Q.[記録] DESC, Q.[順位補正], Q.[試技順], Q.[ID]");
      st.BindAll(event_id_);
    }
    const bool field = kind_ == kField;
    int64_t rows = 0, done = 0;
    while (st.Step()) {
      if (rows == 0) rows = st.Int64(14);
      std::string name = st.Text(4);
      if (adjust_) name = Mod0000::AlignName(name, 10);
      std::string heat, place, lane, markText, wind, official, officialWind;
      if (field) {
        heat = perRound ? "1" : "";
        place = st.Text(1);
        lane = st.Text(2);
        markText = Mod0000::FormatFieldMark(st.OptInt64(10), time_display_);
        official = Mod0000::FormatFieldMark(st.OptInt64(13), time_display_);
        if (wind_) {
          wind = WindText(st.OptInt64(11));
          officialWind = WindText(st.OptInt64(15));
        }
      } else {
        heat = perRound ? st.Text(0) : "";
        place = perRound ? st.Text(1) : st.Text(13);
        lane = perRound ? st.Text(2) : "";
        markText = Mod0000::FormatTimeJp(st.OptInt64(10), time_display_, timing_unit_);
        if (wind_) wind = WindText(st.OptInt64(11));
      }
      out_.Line({division_, event_text_, perRound ? round_name_ : "総合", heat,
                 PlaceOrStatus(place, st.Text(16)), lane, st.Text(3), name, HalfKana(st.Text(5)),
                 st.Text(6), st.Text(7), HalfKana(st.Text(8)), st.Text(9), markText, wind, official,
                 officialWind, st.Text(12)});
      LineDone(++done, rows);
    }
  });
}

void ResultWriter::OutputResult2(bool perRound, int round) {
  const size_t mark = out_.text().size();
  ryvale::TracedVoid("Frm9170.OutputResult2", [&] {
    out_.Truncate(mark);
    Mod0110::RankAll(db_, event_id_, round);
    const bool stored_readings = ryvale::SchemaVersion >= "2008/01/01";
    std::string sql = "SELECT Q.*, COUNT(*) OVER () AS [行数] FROM (" +
                      Mod0200::QuerySql(stored_readings ? "トラック記録抽出リレー走者カナ付"
                                                        : "トラック記録抽出リレー") +
                      ") AS Q WHERE Q.[種目ID] = ? AND Q.[ラウンド] = ?";
    sql += perRound ? " ORDER BY Q.[組], Q.[総合順補正], Q.[着順補正], Q.[画面表示順], Q.[ID]"
                    : " AND Q.[総合順位] <= ?" + std::string(kPlacedOnly) +
                          " ORDER BY Q.[総合順位], Q.[組], Q.[画面表示順], Q.[ID]";
    Statement st = db_.Prepare(sql);
    st.BindAll(event_id_, round);
    if (!perRound) st.Bind(3, prize_places_);
    const int cHeat = st.ColumnIndex("組"), cPlace = st.ColumnIndex("着順"),
              cLane = st.ColumnIndex("レーン"), cOverall = st.ColumnIndex("総合順位"),
              cTime = st.ColumnIndex("記録"), cTeam = st.ColumnIndex("チーム名"),
              cTeamKana = st.ColumnIndex("チーム名カナ"), cKen = st.ColumnIndex("都道府県"),
              cRemark = st.ColumnIndex("備考"), cRows = st.ColumnIndex("行数"),
              cStatus = st.ColumnIndex("失格棄権");
    int cBib[9], cName[9], cGrade[9], cKana[9], cOut[9];
    for (int n = 1; n <= 8; ++n) {
      const std::string k = std::to_string(n);
      cBib[n] = st.ColumnIndex("ナンバー" + k);
      cName[n] = st.ColumnIndex("競技者名" + k);
      cGrade[n] = st.ColumnIndex("学年" + k);
      cKana[n] = st.ColumnIndex("競技者名カナ" + k);
      cOut[n] = st.ColumnIndex("マスタ外" + k);
    }
    int64_t rows = 0, done = 0;
    while (st.Step()) {
      if (rows == 0) rows = st.Int64(cRows);
      const std::string heat = perRound ? st.Text(cHeat) : "";
      const std::string place =
          PlaceOrStatus(perRound ? st.Text(cPlace) : st.Text(cOverall), st.Text(cStatus));
      const std::string lane = perRound ? st.Text(cLane) : "";
      const std::string time =
          Mod0000::FormatTimeJp(st.OptInt64(cTime), time_display_, timing_unit_);
      Mod0160::Set_OrderTbl(st);
      for (int leg = 1; leg <= 4; ++leg) {
        const int m = Mod0160::Get_MemberIdx(leg);
        std::string bib, name, kana, grade;
        if (m > 0) {
          bib = st.Text(cBib[m]);
          name = st.Text(cName[m]);
          if (adjust_) name = Mod0000::AlignName(name, 10);
          grade = st.Text(cGrade[m]);
          if (stored_readings) {
            kana = st.Text(cKana[m]);
          } else if (st.OptInt64(cOut[m]).value_or(1) == 0) {
            kana = GetNameKana(db_, event_id_, BibText(st, cBib[m]));
          }
        }
        if (leg == 1) {
          out_.Line({division_, event_text_, perRound ? round_name_ : "総合", heat, place, lane,
                     bib, name, kana, grade, st.Text(cTeam), HalfKana(st.Text(cTeamKana)),
                     st.Text(cKen), time, "", "", "", st.Text(cRemark)});
        } else {
          out_.Line(
              {"", "", "", "", "", "", bib, name, kana, grade, "", "", "", "", "", "", "", ""});
        }
      }
      LineDone(++done, rows);
    }
  });
}

void ResultWriter::OutputResult3() {
  const size_t mark = out_.text().size();
  ryvale::TracedVoid("Frm9170.OutputResult3", [&] {
    out_.Truncate(mark);
    const bool relay = kind_ != kTrack;
    Statement st = db_.Prepare(
        relay ? "SELECT [順位], NULL, NULL, NULL, NULL, [チーム名], [チーム名カナ], [都道府県],"
                " COUNT(*) OVER () FROM [マスタ_Rエントリー]"
                " WHERE [種目ID] = ? AND [ラウンド] = 9 ORDER BY [順位], [レーン], [ID]"
              : "SELECT [順位], [ナンバー], [競技者名], [競技者名カナ], [学年], [所属], [所属カナ],"
                " [都道府県], COUNT(*) OVER () FROM [マスタ_エントリー]"
                " WHERE [種目ID] = ? AND [ラウンド] = 9 ORDER BY [順位], [レーン], [ID]");
    st.BindAll(event_id_);
    int64_t rows = 0, done = 0;
    while (st.Step()) {
      if (rows == 0) rows = st.Int64(8);
      std::string name = st.Text(2);
      if (adjust_ && !relay) name = Mod0000::AlignName(name, 10);
      out_.Line({division_, event_text_, "県出場", "", st.Text(0), "", st.Text(1), name,
                 HalfKana(st.Text(3)), st.Text(4), st.Text(5), HalfKana(st.Text(6)), st.Text(7), "",
                 "", "", "", ""});
      LineDone(++done, rows);
    }
  });
}

}  // namespace Frm9170
