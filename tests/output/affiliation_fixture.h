#pragma once
// A small competition for the lists by affiliation and the meet-record list: result rows with
// their slots, relay teams with runners and running orders, field rows, meet-record masters, and
// the bodies the writers make of them.

#include <optional>
#include <string>
#include <vector>

#include "core/selection_helpers.h"
#include "output/affiliation_lists.h"
#include "output/meet_record_list.h"
#include "output/output_fixture.h"
#include "ranking/ranking_wiring.h"

namespace ryvale::test {

struct Runner {
  Runner(std::string n, std::string g, std::optional<int> o = std::nullopt, int b = 0)
      : name(std::move(n)), grade(std::move(g)), order(o), bib(b) {}
  std::string name, grade;
  std::optional<int> order;
  int bib = 0;  // 0: 200 + the member's index
};

class AffiliationTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    InstallRankingHooks();
    saved_teams_ = SelectedTeams;
    SelectedTeams = {""};
    Property("競技会名", "県選手権");
    Property("期日1", "2025/05/03");
    Property("競技場名", "県営競技場");
  }
  void TearDown() override {
    SelectedTeams = saved_teams_;
    OutputTest::TearDown();
  }

  void Property(const std::string& name, const std::string& value) {
    db_.Execute("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", name);
    db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", name,
                value);
  }

  // A slot and its result row of a track round.
  void Track(int32_t event, int round, int heat, int lane, const std::string& name,
             const std::string& team, std::optional<int> time, std::optional<int> place = 1,
             const std::string& status = "", const std::string& grade = "",
             std::optional<std::string> group = std::nullopt, int bib = 0) {
    db_.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー], "
        "[競技者名],"
        " [学年], [所属], [集計部門]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        event, round, heat, lane, bib ? bib : 100 + lane, name, grade, team, group);
    db_.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
        " [着順], [記録], [失格棄権]) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        event, round, heat, lane, lane, place, time,
        status.empty() ? std::optional<std::string>() : std::optional<std::string>(status));
  }

  // A relay slot (team, its aggregation affiliation, runners) and, with a time, its result. The
  // refresh before every list sets the aggregation affiliation anew: the team name up to its
  // first space.
  void Relay(int32_t event, int round, int heat, int lane, const std::string& team,
             const std::string& affiliation, const std::vector<Runner>& runners,
             std::optional<int> time, std::optional<int> place = 1,
             std::optional<std::string> group = std::nullopt) {
    std::string cols = "[種目ID], [ラウンド], [組], [レーン], [チーム名], [集計所属名], [集計部門]";
    std::string marks = "?, ?, ?, ?, ?, ?, ?";
    for (size_t i = 0; i < runners.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      cols += ", [ナンバー" + n + "], [競技者名" + n + "], [学年" + n + "], [走順" + n + "]";
      marks += ", " + std::to_string(runners[i].bib ? runners[i].bib : 200 + static_cast<int>(i)) +
               ", ?, ?, ?";
    }
    Statement st =
        db_.Prepare("INSERT INTO [マスタ_Rエントリー] (" + cols + ") VALUES (" + marks + ")");
    st.BindAll(event, round, heat, lane, team, affiliation, group);
    int k = 8;
    for (const Runner& r : runners) {
      st.Bind(k++, r.name);
      st.Bind(k++, r.grade);
      st.Bind(k++, r.order);
    }
    st.Run();
    if (time) {
      db_.Execute(
          "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
          " [着順], [記録]) VALUES (?, ?, ?, ?, ?, ?, ?)",
          event, round, heat, lane, lane, place, time);
    }
  }

  // A field row with its best mark and wind (and legal mark and wind).
  void Field(int32_t event, int order, const std::string& name, const std::string& team,
             std::optional<int> mark, std::optional<int> wind = std::nullopt,
             std::optional<int> legal = std::nullopt, std::optional<int> legalWind = std::nullopt,
             const std::string& status = "", std::optional<std::string> group = std::nullopt) {
    db_.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [所属],"
        " [記録], [風], [公認記録], [公認風], [失格棄権], [集計部門])"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        event, order, 300 + order, name, team, mark, wind, legal, legalWind,
        status.empty() ? std::optional<std::string>() : std::optional<std::string>(status), group);
  }

  void Wind(int32_t event, int round, int heat, std::optional<int> wind) {
    db_.Execute(
        "INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組], [風]) VALUES (?, ?, ?, ?)",
        event, round, heat, wind);
  }

  int32_t RecordMaster(int order, int unit, bool ignoreWind = false,
                       const std::string& newText = "大会新",
                       const std::string& tieText = "大会タイ") {
    db_.Execute(
        "INSERT INTO [マスタ_大会記録ヘッダ] ([マスタ名称], [表示順], [計測単位], [風力考慮なし],"
        " [新記録備考表示], [タイ記録備考表示]) VALUES ('大会記録', ?, ?, ?, ?, ?)",
        order, unit, ignoreWind ? 1 : 0, newText, tieText);
    return static_cast<int32_t>(db_.LastInsertId());
  }

  void MeetRecord(int32_t master, const std::string& division, const std::string& event,
                  std::optional<int64_t> mark) {
    db_.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録])"
        " VALUES (?, ?, ?, ?)",
        master, division, event, mark);
  }

  std::string AffiliationBody(int kind, int noDNS = 0) {
    Frm9470::Params p;
    p.pmintKbn = kind;
    p.pmbytNoDNS = noDNS;
    Frm9470::Writer w(db_, p);
    std::string out;
    EXPECT_TRUE(w.MakeXML_document(out));
    return out;
  }

  std::string RecordBody(const std::vector<int32_t>& masters) {
    Frm9480::Params p;
    p.pmstrFilter = masters;
    Frm9480::Writer w(db_, p);
    std::string out;
    EXPECT_TRUE(w.MakeXML_document(out));
    return out;
  }

  // The body between the document's opening and its closing paragraph.
  static std::string Inner(const std::string& body) {
    const std::string open = "<w:body>\r\n";
    const size_t b = body.find(open);
    const size_t e = body.rfind("<w:p><w:pPr><w:spacing w:line=\"60\"");
    if (b == std::string::npos || e == std::string::npos) return body;
    return body.substr(b + open.size(), e - b - open.size());
  }

  std::vector<std::string> saved_teams_;
};

}  // namespace ryvale::test
