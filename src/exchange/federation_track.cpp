// The track individual (01TRK) and road (06ROD) rows of the federation files.

#include <map>

#include "core/error_handling.h"
#include "core/named_queries.h"
#include "core/result_values.h"
#include "exchange/federation_output.h"
#include "ranking/overall_ranking.h"

namespace ryvale::exchange {

namespace {

int64_t CountRows(Database& db, const std::string& sql, int32_t event_id, int round) {
  return db.QueryInt("SELECT COUNT(*) FROM (" + sql + ")", event_id, round).value_or(0);
}

}  // namespace

void FederationOutput::OutputCSV_01TRK(int round, bool overall) {
  TracedVoid("Frm4080.OutputCSV_01TRK", [&] {
    Mod0110::RankAll(db_, CurEventId, round);
    // A heat without its wind row gets an empty wind.
    std::map<int64_t, std::optional<int64_t>> winds;
    {
      Statement w = db_.Prepare(
          "SELECT [組], [風] FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = ?"
          " ORDER BY [組]");
      w.BindAll(CurEventId, round);
      while (w.Step()) {
        if (!w.IsNull(0)) winds.emplace(w.Int64(0), w.OptInt64(1));
      }
    }
    const std::string sql = "SELECT * FROM (" + Mod0200::QuerySql("トラック記録抽出個人") +
                            ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [着順補正] < 9999";
    const int64_t total = CountRows(db_, sql, CurEventId, round);
    Statement st = db_.Prepare(
        sql + (overall ? " ORDER BY [集計部門], [総合順補正], [組], [着順補正], [画面表示順]"
                       : " ORDER BY [組], [総合順補正], [着順補正], [画面表示順]"));
    st.BindAll(CurEventId, round);
    int64_t written = 0;
    while (st.Step()) {
      const std::string class_text =
          ClassText(st.Text("集計部門"), CurDivision, Meet.ExcludedDivision);
      const std::string heat = st.Text("組");
      const std::string time =
          Mod0000::FormatTime(st.OptInt64("記録"), CurTimeDisplay, CurTimingUnit);
      std::string wind;
      if (!time.empty() && CurWindMeasured && !st.IsNull("組")) {
        const auto it = winds.find(st.Int64("組"));
        if (it != winds.end()) wind = WindText(it->second);
      }
      const Frm4080::SplitRemark remark = Frm4080::SeparateBiko(st.Text("備考"), NewRecordWords);
      std::vector<std::string> f = Common(class_text);
      f.reserve(62);
      f.push_back(CurSpec);
      f.push_back(overall ? CurRoundName + "総合" : CurRoundName);
      f.push_back(CurQualifyText);
      f.push_back(overall ? "" : heat);
      f.push_back(overall ? "" : st.Text("レーン"));
      f.push_back(overall ? st.Text("総合順位") : st.Text("着順"));
      f.push_back("");
      f.push_back(st.Text("ナンバー"));
      f.push_back(st.Text("競技者名"));
      f.push_back("");
      f.push_back(HalfReading(st.Text("競技者名カナ")));
      f.push_back(st.Text("所属"));
      f.push_back("");
      f.push_back(Frm4080::CutSeibetsu(st.Text("学年")));
      f.push_back(Prefecture(st.Text("都道府県")));
      f.push_back(Star(time));
      f.push_back(remark.new_record);
      f.push_back(Star(wind));
      f.push_back("");
      f.push_back(RemarkField(st.Text("失格棄権"), remark.rest));
      f.resize(62);
      Line(f);
      RowDone(++written, total);
    }
  });
}

void FederationOutput::OutputCSV_06ROD() {
  TracedVoid("Frm4080.OutputCSV_06ROD", [&] {
    Mod0110::RankAll(db_, CurEventId, 2);
    const std::string sql = "SELECT * FROM (" + Mod0200::QuerySql("トラック記録抽出個人") +
                            ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [着順補正] < 9999";
    const int64_t total = CountRows(db_, sql, CurEventId, 2);
    Statement st = db_.Prepare(sql + " ORDER BY [組], [総合順補正], [着順補正], [画面表示順]");
    st.BindAll(CurEventId, 2);
    int64_t written = 0;
    while (st.Step()) {
      const std::string class_text =
          ClassText(st.Text("集計部門"), CurDivision, Meet.ExcludedDivision);
      const Frm4080::SplitRemark remark = Frm4080::SeparateBiko(st.Text("備考"), NewRecordWords);
      std::vector<std::string> f = Common(class_text);
      f.reserve(38);
      f.push_back(st.Text("着順"));
      f.push_back("");
      f.push_back(st.Text("ナンバー"));
      f.push_back(st.Text("競技者名"));
      f.push_back("");
      f.push_back(HalfReading(st.Text("競技者名カナ")));
      f.push_back(st.Text("所属"));
      f.push_back(Frm4080::CutSeibetsu(st.Text("学年")));
      f.push_back(Prefecture(st.Text("都道府県")));
      f.push_back(Star(Mod0000::FormatTime(st.OptInt64("記録"), CurTimeDisplay, CurTimingUnit)));
      f.push_back(remark.new_record);
      f.push_back(RemarkField(st.Text("失格棄権"), remark.rest));
      f.push_back("");
      f.push_back("手動1/1秒");
      f.resize(38);
      Line(f);
      RowDone(++written, total);
    }
  });
}

}  // namespace ryvale::exchange
