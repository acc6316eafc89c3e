// The relay (02REL) rows of the federation files: the team's result, then its first four
// runners in running order.

#include "core/error_handling.h"
#include "core/named_queries.h"
#include "core/relay_order.h"
#include "core/result_values.h"
#include "exchange/federation_output.h"
#include "ranking/overall_ranking.h"

namespace ryvale::exchange {

void FederationOutput::OutputCSV_02REL(int round, bool overall) {
  TracedVoid("Frm4080.OutputCSV_02REL", [&] {
    Mod0110::RankAll(db_, CurEventId, round);
    const std::string sql = "SELECT * FROM (" +
                            Mod0200::QuerySql("トラック記録抽出リレー走者カナ付") +
                            ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [着順補正] < 9999";
    const int64_t total =
        db_.QueryInt("SELECT COUNT(*) FROM (" + sql + ")", CurEventId, round).value_or(0);
    Statement st = db_.Prepare(
        sql + (overall ? " ORDER BY [集計部門], [総合順補正], [組], [着順補正], [画面表示順]"
                       : " ORDER BY [組], [総合順補正], [着順補正], [画面表示順]"));
    st.BindAll(CurEventId, round);
    Statement member = db_.Prepare(
        "SELECT [所属], [都道府県] FROM [マスタ_競技者詳細]"
        " WHERE [マスタID] = ? AND [ナンバー] = ? AND IFNULL([無効], 0) = 0 ORDER BY [ID]"
        " LIMIT 1");
    int64_t written = 0;
    while (st.Step()) {
      const std::string class_text =
          ClassText(st.Text("集計部門"), CurDivision, Meet.ExcludedDivision);
      const Frm4080::SplitRemark remark = Frm4080::SeparateBiko(st.Text("備考"), NewRecordWords);
      std::vector<std::string> f = Common(class_text);
      f.reserve(54);
      f.push_back(overall ? CurRoundName + "総合" : CurRoundName);
      f.push_back(CurQualifyText);
      f.push_back(overall ? "" : st.Text("組"));
      f.push_back(overall ? "" : st.Text("レーン"));
      f.push_back(overall ? st.Text("総合順位") : st.Text("着順"));
      f.push_back("");
      f.push_back(st.Text("チーム名"));
      f.push_back("");
      f.push_back(HalfReading(st.Text("チーム名カナ")));
      f.push_back(st.Text("都道府県"));
      f.push_back(Star(Mod0000::FormatTime(st.OptInt64("記録"), CurTimeDisplay, CurTimingUnit)));
      f.push_back(remark.new_record);
      f.push_back("");
      f.push_back(RemarkField(st.Text("失格棄権"), remark.rest));
      Mod0160::Set_OrderTbl(st);
      for (int leg = 1; leg <= 4; ++leg) {
        const int m = Mod0160::Get_MemberIdx(leg);
        if (m == 0) {
          f.insert(f.end(), 7, std::string());
          continue;
        }
        const std::string n = std::to_string(m);
        std::string team, prefecture;
        // A runner typed in outside the master, or without a number, has no master row.
        if (st.OptInt64("マスタ外" + n).value_or(0) == 0 && !st.IsNull("ナンバー" + n)) {
          member.Reset();
          member.BindAll(CurMasterId, st.Value("ナンバー" + n));
          if (member.Step()) {
            team = member.Text(0);
            prefecture = member.Text(1);
          }
        }
        f.push_back(st.Text("ナンバー" + n));
        f.push_back(st.Text("競技者名" + n));
        f.push_back(st.Text("競技者名カナ" + n));
        f.push_back(team);
        f.push_back(prefecture);
        f.push_back(Frm4080::CutSeibetsu(st.Text("学年" + n)));
        f.push_back("");
      }
      Line(f);
      RowDone(++written, total);
    }
  });
}

}  // namespace ryvale::exchange
