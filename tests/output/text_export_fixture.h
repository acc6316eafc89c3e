#pragma once
// The meet of the text listings and CSV exports: an individual event with wind over two rounds
// (a heat without its wind row, a tie in the final, the prefectural list), a relay with a leg
// nobody runs and a lane without a team, a horizontal jump with a wind-aided best and its
// official mark, a combined event in points, a road race and an event of two ranking groups;
// two meet-record masters, one of them hand-timed. Every file of the exports is compared byte
// for byte with what this meet gives.

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/cp932.h"
#include "core/selection_helpers.h"
#include "output/output_fixture.h"
#include "ranking/ranking_wiring.h"
#include "support/no_settle.h"

namespace ryvale::test {

struct TxEvent {
  int order = 1;
  std::string division = "中学男子", name = "100m", kikaku;
  int kind = 0, time_display = 0;
  bool wind = false;
  std::optional<int> ken_count;
  int heats[3] = {0, 0, 0}, lanes[3] = {0, 0, 0};
  std::string rounds[3] = {"予選", "準決勝", "決勝"};
  std::string dates[3];
  int units[3] = {0, 0, 0};
};

struct TxPerson {
  std::optional<int> bib;
  std::string name, kana, grade, team, team_kana, ken;
  std::optional<std::string> group;
};

struct TxRunner {
  TxRunner(int b, std::string n, std::string k, std::string g, std::optional<int> l)
      : bib(b), name(std::move(n)), kana(std::move(k)), grade(std::move(g)), leg(l) {}
  int bib;
  std::string name, kana, grade;
  std::optional<int> leg;
};

class TextExportTest : public OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    InstallRankingHooks();
    saved_teams_ = SelectedTeams;
    SelectedTeams = {""};
  }
  void TearDown() override {
    SelectedTeams = saved_teams_;
    OutputTest::TearDown();
  }

  // The remarks as this meet stores them, as a file of an earlier version holds them: the
  // exports write what is stored (that the settle leaves the CSV as the rows is tested with it).
  NoSettle no_settle_;

  void Property(const std::string& name, const std::string& value) {
    db_.Execute("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", name);
    db_.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", name,
                value);
  }

  static std::optional<std::string> Text(const std::string& s) {
    return s.empty() ? std::nullopt : std::optional<std::string>(s);
  }

  int32_t Event(const TxEvent& e) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [規格], [種目種類],"
        " [タイム表示], [風計測], [県出場人数], [組数0], [組数1], [組数2], [レーン数0],"
        " [レーン数1], [レーン数2], [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2], [日付0],"
        " [日付1], [日付2], [計測単位0], [計測単位1], [計測単位2])"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        e.order, e.division, e.name, Text(e.kikaku), e.kind, e.time_display, e.wind ? 1 : 0,
        e.ken_count, e.heats[0], e.heats[1], e.heats[2], e.lanes[0], e.lanes[1], e.lanes[2],
        Text(e.rounds[0]), Text(e.rounds[1]), Text(e.rounds[2]), Text(e.dates[0]), Text(e.dates[1]),
        Text(e.dates[2]), e.units[0], e.units[1], e.units[2]);
    const auto id = static_cast<int32_t>(db_.LastInsertId());
    db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
    return id;
  }

  void Slot(int32_t event, int round, int heat, int lane, const TxPerson& p,
            std::optional<int> rank = std::nullopt) {
    db_.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
        " [競技者名], [競技者名カナ], [学年], [所属], [所属カナ], [都道府県], [集計部門], [順位])"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        event, round, heat, lane, p.bib, Text(p.name), Text(p.kana), Text(p.grade), Text(p.team),
        Text(p.team_kana), Text(p.ken), p.group, rank);
  }

  void Result(int32_t event, int round, int heat, int lane, std::optional<int> place,
              std::optional<int> time, const std::string& status = "",
              const std::string& remark = "") {
    db_.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [レーン], [画面表示順],"
        " [着順], [記録], [失格棄権], [備考]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        event, round, heat, lane, lane, place, time, Text(status), Text(remark));
  }

  void Wind(int32_t event, int round, int heat, std::optional<int> wind) {
    db_.Execute(
        "INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組], [風]) VALUES (?, ?, ?, ?)",
        event, round, heat, wind);
  }

  void Team(int32_t event, int round, int heat, int lane, const std::string& team,
            const std::string& kana, const std::string& ken, const std::vector<TxRunner>& runners,
            std::optional<int> rank = std::nullopt) {
    db_.Execute(
        "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名],"
        " [チーム名カナ], [都道府県], [集計所属名], [順位]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        event, round, heat, lane, Text(team), Text(kana), Text(ken), Text(team), rank);
    const int64_t id = db_.LastInsertId();
    for (size_t i = 0; i < runners.size(); ++i) {
      const std::string n = std::to_string(i + 1);
      const TxRunner& r = runners[i];
      db_.Execute("UPDATE [マスタ_Rエントリー] SET [ナンバー" + n + "] = ?, [競技者名" + n +
                      "] = ?, [競技者名カナ" + n + "] = ?, [学年" + n + "] = ?, [走順" + n +
                      "] = ? WHERE [ID] = ?",
                  r.bib, r.name, Text(r.kana), Text(r.grade), r.leg, id);
    }
  }

  void FieldRow(int32_t event, int order, const TxPerson& p, std::optional<int> mark,
                std::optional<int> wind, std::optional<int> legal, std::optional<int> legalWind,
                std::optional<int> place, const std::string& status = "",
                const std::string& remark = "") {
    db_.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名],"
        " [競技者名カナ], [学年], [所属], [所属カナ], [都道府県], [集計部門], [記録], [風],"
        " [公認記録], [公認風], [順位], [失格棄権], [備考])"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        event, order, p.bib, Text(p.name), Text(p.kana), Text(p.grade), Text(p.team),
        Text(p.team_kana), Text(p.ken), p.group, mark, wind, legal, legalWind, place, Text(status),
        Text(remark));
  }

  int32_t Master(const std::string& name, int order, int unit, const std::string& newText,
                 const std::string& tieText) {
    db_.Execute(
        "INSERT INTO [マスタ_大会記録ヘッダ] ([マスタ名称], [表示順], [計測単位], [新記録備考表示],"
        " [タイ記録備考表示]) VALUES (?, ?, ?, ?, ?)",
        name, order, unit, newText, tieText);
    return static_cast<int32_t>(db_.LastInsertId());
  }

  void Record(int32_t master, const std::string& event, const std::string& pattern, int mark) {
    db_.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [種目名], [適用部門], [記録])"
        " VALUES (?, ?, ?, ?)",
        master, event, pattern, mark);
  }

  // The meet.
  void BuildMeet() {
    Property("競技会名", "第１回市民陸上競技大会");
    Property("競技場名", "中央公園陸上競技場");
    Property("期日1", "2025/04/12");
    Property("入賞順位", "2");
    TxEvent e;
    e.order = 1;
    e.name = "100m";
    e.wind = true;
    e.heats[0] = 2;
    e.lanes[0] = 3;
    e.heats[2] = 1;
    e.lanes[2] = 3;
    e.dates[0] = "04/12";
    e.ken_count = 2;
    m100 = Event(e);
    const TxPerson koshino{
        101, "甲野　一郎", "こうの いちろう", "3", "ＡＢＣ中", "えーびーしーちゅう", "甲県", {}};
    const TxPerson otsukawa{
        102, "乙川 二郎", "オツカワ ジロウ", "2", "ＤＥＦ中", "ディーイーエフチュウ", "", {}};
    const TxPerson heida{
        103, "丙田　三郎", "へいだ さぶろう", "3", "ＧＨＩ中", "じーえいちあいちゅう", "乙県", {}};
    const TxPerson teimura{104, "丁村　四郎", "ていむら しろう", "1", "ＪＫＬ中", "", "", {}};
    const TxPerson boi{105, "戊井　五郎", "ぼい ごろう", "2", "ＭＮＯ中", "", "甲県", {}};
    const TxPerson kiyama{106, "己山　六郎", "きやま ろくろう", "2", "ＰＱＲ中", "", "", {}};
    // Round 0: heat 1 with a wind of +1.5, heat 2 without its wind row.
    Slot(m100, 0, 1, 1, koshino);
    Slot(m100, 0, 1, 2, otsukawa);
    Slot(m100, 0, 1, 3, heida);
    Slot(m100, 0, 2, 1, teimura);
    Slot(m100, 0, 2, 2, boi);
    Slot(m100, 0, 2, 3, kiyama);
    Result(m100, 0, 1, 1, 1, 1132);
    Result(m100, 0, 1, 2, 2, 1160);
    Result(m100, 0, 1, 3, 3, 1171);
    Result(m100, 0, 2, 1, 1, 1155);
    Result(m100, 0, 2, 2, {}, {}, "失格");
    Result(m100, 0, 2, 3, 2, 1190);
    Wind(m100, 0, 1, 15);
    // The final: a calm, a tie for second.
    Slot(m100, 2, 1, 1, heida);
    Slot(m100, 2, 1, 2, koshino);
    Slot(m100, 2, 1, 3, otsukawa);
    Result(m100, 2, 1, 1, 2, 1150);
    Result(m100, 2, 1, 2, 1, 1125, "", "大会新");
    Result(m100, 2, 1, 3, 2, 1150);
    Wind(m100, 2, 1, 0);
    // The prefectural list.
    Slot(m100, 9, 1, 1, koshino, 1);
    Slot(m100, 9, 1, 2, heida, 2);

    e = TxEvent();
    e.order = 2;
    e.name = "4×100mR";
    e.kind = 1;
    e.heats[2] = 2;
    e.lanes[2] = 2;
    relay = Event(e);
    Team(relay, 2, 1, 1, "ABC中", "エービーシー", "甲県",
         {{201, "甲野　一郎", "コウノ イチロウ", "3", 1},
          {202, "乙川　二郎", "", "2", 2},
          {203, "丙田　三郎", "ヘイダ サブロウ", "3", 3},
          {204, "丁村　四郎", "", "1", 4}});
    // Leg 3 has no runner; the fourth member is a reserve.
    Team(relay, 2, 1, 2, "DEF中", "ディーイーエフ", "乙県",
         {{211, "戊井　五郎", "", "2", 1},
          {212, "己山　六郎", "", "2", 2},
          {214, "庚田　七郎", "", "1", 4},
          {215, "辛島　八郎", "", "1", {}}});
    Team(relay, 2, 2, 2, "GHI中", "", "", {{221, "子安　一", "", "3", 1}});
    Result(relay, 2, 1, 1, 1, 4510);
    Result(relay, 2, 1, 2, 2, 4633, "", "オープン");
    // A lane nobody runs in.
    Result(relay, 2, 2, 1, {}, {});
    Result(relay, 2, 2, 2, 1, 4800);
    Team(relay, 9, 1, 1, "ABC中", "エービーシー", "甲県", {}, 1);

    e = TxEvent();
    e.order = 3;
    e.name = "走幅跳";
    e.kind = 2;
    e.wind = true;
    e.dates[2] = "04/13";
    jump = Event(e);
    FieldRow(jump, 1, teimura, 612, 25, 598, 15, 1);
    FieldRow(jump, 2, boi, 598, -3, 598, -3, 2, "", "自己新");
    FieldRow(jump, 3, kiyama, {}, {}, {}, {}, {}, "記ﾅｼ");
    FieldRow(jump, 4, {}, {}, {}, {}, {}, {});

    e = TxEvent();
    e.order = 4;
    e.name = "四種競技";
    e.kind = 2;
    e.time_display = 2;
    combined = Event(e);
    FieldRow(combined, 1, otsukawa, 2100, {}, {}, {}, 2);
    FieldRow(combined, 2, heida, 2330, {}, {}, {}, 1);

    e = TxEvent();
    e.order = 5;
    e.name = "砲丸投";
    e.kikaku = "5.000kg";
    e.kind = 2;
    shot = Event(e);
    FieldRow(shot, 1, kiyama, 1234, {}, {}, {}, 1);

    e = TxEvent();
    e.order = 6;
    e.division = "一般男子";
    e.name = "10km";
    e.time_display = 3;
    e.heats[2] = 1;
    e.lanes[2] = 4;
    road = Event(e);
    Slot(road, 2, 1, 1, {57, "壬生　九郎", "", "", "壬生ＲＣ", "", "", {}});
    Slot(road, 2, 1, 2, {12345, "癸川　十郎", "", "", "", "", "", {}});
    Slot(road, 2, 1, 3, {88, "子安　一", "", "", "", "", "", {}});
    Result(road, 2, 1, 1, 1, 3012);
    Result(road, 2, 1, 2, 2, 10512);
    Result(road, 2, 1, 3, {}, {}, "途棄");
    // A time without a bib is not exported.
    Result(road, 2, 1, 4, 3, 20000);

    e = TxEvent();
    e.order = 7;
    e.division = "一般女子";
    e.name = "1500m";
    e.time_display = 1;
    e.heats[2] = 2;
    e.lanes[2] = 2;
    women = Event(e);
    // Two ranking groups; the first two of the open group tie across the heats.
    Slot(women, 2, 1, 1,
         {301, "庚田　花子", "かのえだ はなこ", "", "ＳＴＵクラブ", "", "", "一般女子"});
    Slot(women, 2, 2, 1, {302, "辛島　桃子", "", "", "ＶＷＸ大", "", "丙県", "一般女子"});
    Slot(women, 2, 1, 2, {303, "丑田　梅", "", "", "ＳＴＵクラブ", "", "", "マスターズ女子"});
    Slot(women, 2, 2, 2, {304, "寅野　菊", "", "", "", "", "", "マスターズ女子"});
    Result(women, 2, 1, 1, 1, 43210);
    Result(women, 2, 2, 1, 1, 43210);
    Result(women, 2, 1, 2, 2, 45120);
    Result(women, 2, 2, 2, 2, 50001);

    electronic = Master("大会記録", 1, 0, "大会新", "大会タイ");
    hand = Master("県中学記録", 2, 1, "県中新", "県中タイ");
    Record(electronic, "100m", "中学%", 1150);
    Record(electronic, "4×100mR", "中学%", 4600);
    Record(electronic, "走幅跳", "中学%", 590);
    Record(electronic, "1500m", "%女子", 45000);
    Record(hand, "100m", "中学男子", 115);
  }

  static std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  // The lines in CP932, each ended by CR LF.
  static std::string Sjis(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += cp932::Encode(l) + "\r\n";
    return out;
  }

  int32_t m100 = 0, relay = 0, jump = 0, shot = 0, combined = 0, road = 0, women = 0;
  int32_t electronic = 0, hand = 0;
  std::vector<std::string> saved_teams_;
};

}  // namespace ryvale::test
