// The track individual (01TRK) and road (06ROD) rows of the federation files.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/error_handling.h"
#include "core/named_queries.h"
#include "core/result_values.h"
#include "exchange/federation_output.h"
#include "ranking/overall_ranking.h"

namespace ryvale::exchange {

namespace {

int Need(const Statement& st, std::string_view name) {
  const int i = st.ColumnIndex(name);
  if (i < 0) throw DbError(1, "no such column in result: " + std::string(name));
  return i;
}

// The columns a row reads, found once per query: looking a name up among the wide query's
// columns for every value cost more than reading the rows.
struct TrackColumns {
  explicit TrackColumns(const Statement& st)
      : division(Need(st, "集計部門")),
        remark(Need(st, "備考")),
        heat(Need(st, "組")),
        lane(Need(st, "レーン")),
        time(Need(st, "記録")),
        overall_place(Need(st, "総合順位")),
        place(Need(st, "着順")),
        bib(Need(st, "ナンバー")),
        name(Need(st, "競技者名")),
        kana(Need(st, "競技者名カナ")),
        team(Need(st, "所属")),
        grade(Need(st, "学年")),
        prefecture(Need(st, "都道府県")),
        status(Need(st, "失格棄権")) {}
  int division, remark, heat, lane, time, overall_place, place, bib, name, kana, team, grade,
      prefecture, status;
};

}  // namespace

void FederationOutput::OutputCSV_01TRK(int round, bool overall) {
  TracedVoid("Frm4080.OutputCSV_01TRK", [&] {
    RankRound(round, overall);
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
    Statement st =
        db_.Prepare(sql + (overall ? " ORDER BY " + Mod0200::GroupKey() +
                                         ", [総合順補正], [組], [着順補正], [画面表示順]"
                                   : " ORDER BY [組], [総合順補正], [着順補正], [画面表示順]"));
    st.BindAll(CurEventId, round);
    const TrackColumns c(st);
    // The rows are gathered first: their number is the progress total, without running the
    // query a second time to count them.
    std::vector<std::vector<std::string>> rows;
    while (st.Step()) {
      const std::string class_text =
          ClassText(st.Text(c.division), CurDivision, Meet.ExcludedDivision);
      const std::string heat = st.Text(c.heat);
      const std::string time =
          Mod0000::FormatTime(st.OptInt64(c.time), CurTimeDisplay, CurTimingUnit);
      std::string wind;
      if (!time.empty() && CurWindMeasured && !st.IsNull(c.heat)) {
        const auto it = winds.find(st.Int64(c.heat));
        if (it != winds.end()) wind = WindText(it->second);
      }
      const Frm4080::SplitRemark remark = Frm4080::SeparateBiko(st.Text(c.remark), NewRecordWords);
      std::vector<std::string> f = Common(class_text);
      f.reserve(62);
      f.push_back(CurSpec);
      f.push_back(overall ? CurRoundName + "総合" : CurRoundName);
      f.push_back(CurQualifyText);
      f.push_back(overall ? "" : heat);
      f.push_back(overall ? "" : st.Text(c.lane));
      f.push_back(
          ShownPlace(overall ? st.Text(c.overall_place) : st.Text(c.place), st.Text(c.status)));
      f.push_back("");
      f.push_back(st.Text(c.bib));
      f.push_back(st.Text(c.name));
      f.push_back("");
      f.push_back(HalfReading(st.Text(c.kana)));
      f.push_back(st.Text(c.team));
      f.push_back("");
      f.push_back(Frm4080::CutSeibetsu(st.Text(c.grade)));
      f.push_back(Prefecture(st.Text(c.prefecture)));
      f.push_back(Star(time));
      f.push_back(remark.new_record);
      f.push_back(Star(wind));
      f.push_back("");
      f.push_back(RemarkField(st.Text(c.status), remark.rest));
      f.resize(62);
      rows.push_back(std::move(f));
    }
    const auto total = static_cast<int64_t>(rows.size());
    int64_t written = 0;
    for (const std::vector<std::string>& f : rows) {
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
    Statement st = db_.Prepare(sql + " ORDER BY [組], [総合順補正], [着順補正], [画面表示順]");
    st.BindAll(CurEventId, 2);
    const TrackColumns c(st);
    // The rows are gathered first: their number is the progress total, without running the
    // query a second time to count them.
    std::vector<std::vector<std::string>> rows;
    while (st.Step()) {
      const std::string class_text =
          ClassText(st.Text(c.division), CurDivision, Meet.ExcludedDivision);
      const Frm4080::SplitRemark remark = Frm4080::SeparateBiko(st.Text(c.remark), NewRecordWords);
      std::vector<std::string> f = Common(class_text);
      f.reserve(38);
      f.push_back(ShownPlace(st.Text(c.place), st.Text(c.status)));
      f.push_back("");
      f.push_back(st.Text(c.bib));
      f.push_back(st.Text(c.name));
      f.push_back("");
      f.push_back(HalfReading(st.Text(c.kana)));
      f.push_back(st.Text(c.team));
      f.push_back(Frm4080::CutSeibetsu(st.Text(c.grade)));
      f.push_back(Prefecture(st.Text(c.prefecture)));
      f.push_back(Star(Mod0000::FormatTime(st.OptInt64(c.time), CurTimeDisplay, CurTimingUnit)));
      f.push_back(remark.new_record);
      f.push_back(RemarkField(st.Text(c.status), remark.rest));
      f.push_back("");
      f.push_back("手動1/1秒");
      f.resize(38);
      rows.push_back(std::move(f));
    }
    const auto total = static_cast<int64_t>(rows.size());
    int64_t written = 0;
    for (const std::vector<std::string>& f : rows) {
      Line(f);
      RowDone(++written, total);
    }
  });
}

}  // namespace ryvale::exchange
