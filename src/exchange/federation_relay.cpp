// The relay (02REL) rows of the federation files: the team's result, then its first four
// runners in running order.

#include <array>
#include <string>
#include <vector>

#include "core/error_handling.h"
#include "core/named_queries.h"
#include "core/relay_order.h"
#include "core/result_values.h"
#include "exchange/federation_output.h"
#include "ranking/overall_ranking.h"

namespace ryvale::exchange {

namespace {

[[noreturn]] void Missing(const std::string& name) {
  throw DbError(1, "no such column in result: " + name);
}

int Need(const Statement& st, const std::string& name) {
  const int i = st.ColumnIndex(name);
  if (i < 0) Missing(name);
  return i;
}

// The columns a row reads, found once per query: the relay query is the widest of all, and
// looking a name up among its columns for every value cost more than reading the rows.
struct RelayColumns {
  explicit RelayColumns(const Statement& st)
      : division(Need(st, "集計部門")),
        remark(Need(st, "備考")),
        heat(Need(st, "組")),
        lane(Need(st, "レーン")),
        overall_place(Need(st, "総合順位")),
        place(Need(st, "着順")),
        team(Need(st, "チーム名")),
        team_kana(Need(st, "チーム名カナ")),
        prefecture(Need(st, "都道府県")),
        time(Need(st, "記録")),
        status(Need(st, "失格棄権")),
        legs(Mod0160::Get_OrderColumns(st)) {
    for (int m = 1; m <= 8; ++m) {
      const std::string n = std::to_string(m);
      // Only the members who run are read: a query without a reserve's columns is no error.
      member[m] = {st.ColumnIndex("マスタ外" + n), st.ColumnIndex("ナンバー" + n),
                   st.ColumnIndex("競技者名" + n), st.ColumnIndex("競技者名カナ" + n),
                   st.ColumnIndex("学年" + n)};
    }
  }
  int division, remark, heat, lane, overall_place, place, team, team_kana, prefecture, time, status;
  Mod0160::OrderColumns legs;
  struct Member {
    int out_of_master, bib, name, kana, grade;
  };
  std::array<Member, 9> member{};
};

// A member's column, reported as a lookup by name would report it when the query lacks it.
int Col(int column, const char* stem, int m) {
  if (column < 0) Missing(stem + std::to_string(m));
  return column;
}

}  // namespace

void FederationOutput::OutputCSV_02REL(int round, bool overall) {
  TracedVoid("Frm4080.OutputCSV_02REL", [&] {
    RankRound(round, overall);
    const std::string sql = "SELECT * FROM (" +
                            Mod0200::QuerySql("トラック記録抽出リレー走者カナ付") +
                            ") WHERE [種目ID] = ? AND [ラウンド] = ? AND [着順補正] < 9999";
    Statement st =
        db_.Prepare(sql + (overall ? " ORDER BY " + Mod0200::GroupKey() +
                                         ", [総合順補正], [組], [着順補正], [画面表示順]"
                                   : " ORDER BY [組], [総合順補正], [着順補正], [画面表示順]"));
    st.BindAll(CurEventId, round);
    const RelayColumns c(st);
    Statement member = db_.Prepare(
        "SELECT [所属], [都道府県] FROM [マスタ_競技者詳細]"
        " WHERE [マスタID] = ? AND [ナンバー] = ? AND IFNULL([無効], 0) = 0 ORDER BY [ID]"
        " LIMIT 1");
    // The progress moves on once the rows are written: their number is its total, without
    // running the query a second time to count them.
    int64_t total = 0;
    while (st.Step()) {
      const std::string class_text =
          ClassText(st.Text(c.division), CurDivision, Meet.ExcludedDivision);
      const Frm4080::SplitRemark remark = Frm4080::SeparateBiko(st.Text(c.remark), NewRecordWords);
      std::vector<std::string> f = Common(class_text);
      f.reserve(54);
      f.push_back(overall ? CurRoundName + "総合" : CurRoundName);
      f.push_back(CurQualifyText);
      f.push_back(overall ? "" : st.Text(c.heat));
      f.push_back(overall ? "" : st.Text(c.lane));
      f.push_back(
          ShownPlace(overall ? st.Text(c.overall_place) : st.Text(c.place), st.Text(c.status)));
      f.push_back("");
      f.push_back(st.Text(c.team));
      f.push_back("");
      f.push_back(HalfReading(st.Text(c.team_kana)));
      f.push_back(st.Text(c.prefecture));
      f.push_back(Star(Mod0000::FormatTime(st.OptInt64(c.time), CurTimeDisplay, CurTimingUnit)));
      f.push_back(remark.new_record);
      f.push_back("");
      f.push_back(RemarkField(st.Text(c.status), remark.rest));
      Mod0160::Set_OrderTbl(st, c.legs);
      for (int leg = 1; leg <= 4; ++leg) {
        const int m = Mod0160::Get_MemberIdx(leg);
        if (m == 0) {
          f.insert(f.end(), 7, std::string());
          continue;
        }
        const RelayColumns::Member& mc = c.member[m];
        const int out_of_master = Col(mc.out_of_master, "マスタ外", m);
        const int bib = Col(mc.bib, "ナンバー", m);
        std::string team, prefecture;
        // A runner typed in outside the master, or without a number, has no master row.
        if (st.OptInt64(out_of_master).value_or(0) == 0 && !st.IsNull(bib)) {
          member.Reset();
          member.BindAll(CurMasterId, st.Value(bib));
          if (member.Step()) {
            team = member.Text(0);
            prefecture = member.Text(1);
          }
        }
        f.push_back(st.Text(bib));
        f.push_back(st.Text(Col(mc.name, "競技者名", m)));
        f.push_back(st.Text(Col(mc.kana, "競技者名カナ", m)));
        f.push_back(team);
        f.push_back(prefecture);
        f.push_back(Frm4080::CutSeibetsu(st.Text(Col(mc.grade, "学年", m))));
        f.push_back("");
      }
      Line(f);
      ++total;
    }
    for (int64_t written = 1; written <= total; ++written) RowDone(written, total);
  });
}

}  // namespace ryvale::exchange
