#pragma once
// The fixture meet of the golden web pages: a track event of two rounds with wind, remarks, an
// escaped name and remark, qualification marks, a final of two ranking groups and a
// prefecture-meet list; a hurdles event whose
// round is half recorded; a relay with runners by leg and eight members; a field event with wind,
// official marks and two groups. And a meet part run, whose first rounds hold no results.

#include "output/web_fixture.h"

namespace ryvale::test {

struct WebMeet {
  int32_t sprint = 0, hurdles = 0, relay = 0, jump = 0;
};

inline WebMeet BuildWebMeet(WebTest& t) {
  WebMeet m;
  t.Prop("競技会名", "第1回 <記録会> & \"春\"");
  t.Prop("期日1", "2024/05/03");
  t.Prop("期日2", "2024/05/04");
  t.Prop("競技場名", "県営陸上競技場");
  t.Prop("ラウンド通過表示", "1");

  WebEvent a;
  a.wind = true;
  a.heats = {2, 0, 1};
  a.lanes = {3, 0, 3};
  a.dates = {"05/03", std::nullopt, "05/04"};
  a.starts = {"10:00", std::nullopt, "14:00"};
  a.by_place = {1, 0};
  a.by_time = {1, 0};
  m.sprint = t.AddEvent(a);
  const std::string one = "一般", high = "高校";
  t.AddEntry(m.sprint, 0, {1, 1, 101, "山田　　太郎", "3", "Ａ高", "東京", "", "", {}});
  t.AddEntry(m.sprint, 0, {1, 2, 102, "<b>&\"'", "2", "Ｂ高", "", "", "", {}});
  t.AddEntry(m.sprint, 0, {1, 3, 103, "鈴木 一郎", "", "", "大阪", "", "", {}});
  t.AddEntry(m.sprint, 0, {2, 1, 104, "佐藤 次郎", "1", "Ｃ高", "京都", "", "", {}});
  t.AddEntry(m.sprint, 0, {2, 2, 105, "田中 三郎", "3", "Ｄクラブ", "", "", "", {}});
  t.AddEntry(m.sprint, 0, {2, 3, std::nullopt, std::nullopt, "", "", "", "", "", {}});
  t.AddResult(m.sprint, 0, {1, 1, 1, 1034, std::nullopt, ""});
  t.AddResult(m.sprint, 0, {1, 2, 2, 1045, std::nullopt, "</table>"});
  t.AddResult(m.sprint, 0, {1, 3, 3, 1050, std::nullopt, "大会新"});
  t.AddResult(m.sprint, 0, {2, 1, 1, 1040, std::nullopt, ""});
  t.AddResult(m.sprint, 0, {2, 2, std::nullopt, std::nullopt, "失格", ""});
  t.AddResult(m.sprint, 0, {2, 3, std::nullopt, std::nullopt, std::nullopt, ""});
  t.AddWind(m.sprint, 0, 1, 12);
  t.AddWind(m.sprint, 0, 2, 0);
  t.AddStatus(m.sprint, 0, "62");
  t.AddEntry(m.sprint, 2, {1, 1, 101, "山田 太郎", "3", "Ａ高", "東京", one, "", {}});
  t.AddEntry(m.sprint, 2, {1, 2, 104, "佐藤 次郎", "1", "Ｃ高", "京都", high, "", {}});
  t.AddEntry(m.sprint, 2, {1, 3, 102, "<b>&\"'", "2", "Ｂ高", "", high, "", {}});
  t.AddResult(m.sprint, 2, {1, 1, 1, 1030, std::nullopt, "大会新"});
  t.AddResult(m.sprint, 2, {1, 2, 2, 1041, std::nullopt, ""});
  t.AddResult(m.sprint, 2, {1, 3, 3, 1044, std::nullopt, ""});
  t.AddWind(m.sprint, 2, 1, -5);
  t.AddStatus(m.sprint, 2, "");
  t.AddEntry(m.sprint, 9, {1, 1, 101, "山田 太郎", "3", "Ａ高", "東京", one, "", 1});
  t.AddEntry(m.sprint, 9, {1, 2, 104, "佐藤 次郎", "1", "Ｃ高", "京都", high, "", std::nullopt});
  t.AddEntry(m.sprint, 9, {1, 3, 105, "田中 三郎", "3", "Ｄクラブ", "", one, "", 2});

  WebEvent b;
  b.division = "一般女子";
  b.name = "100mH";
  b.kikaku = "0.838m";
  b.heats = {2, 0, 0};
  b.lanes = {2, 0, 0};
  b.rounds = {"予選", "", ""};
  b.starts = {"11:00", std::nullopt, std::nullopt};
  b.by_place = {1, 0};
  m.hurdles = t.AddEvent(b);
  t.AddEntry(m.hurdles, 0, {1, 1, 201, "高橋 花子", "2", "Ｅ高", "", "", "", {}});
  t.AddEntry(m.hurdles, 0, {1, 2, 202, "伊藤 ① 春", "1", "Ｆ高", "", "", "", {}});
  t.AddEntry(m.hurdles, 0, {2, 1, 203, "渡辺 ～ 夏", "3", "Ｇ高", "", "", "欠場", {}});
  t.AddEntry(m.hurdles, 0, {2, 2, 204, "中村 秋", "3", "Ｈ高", "", "", "", {}});
  t.AddResult(m.hurdles, 0, {1, 1, 1, 1412, std::nullopt, ""});
  t.AddResult(m.hurdles, 0, {1, 2, 2, 1433, std::nullopt, ""});
  t.AddStatus(m.hurdles, 0, "20");

  WebEvent c;
  c.kind = 1;
  c.name = "4×100mR";
  c.heats = {1, 0, 0};
  c.lanes = {3, 0, 0};
  c.rounds = {"決勝", "", ""};
  c.dates = {"05/04", std::nullopt, std::nullopt};
  c.starts = {"15:00", std::nullopt, std::nullopt};
  c.back = {1, 0, 0};
  m.relay = t.AddEvent(c);
  WebRelay r1;
  r1.lane = 1;
  r1.team = "Ａ高";
  r1.ken = "東京";
  r1.names = {"一走", "二走", "三走", "四走", "控え", std::nullopt, std::nullopt, std::nullopt};
  r1.grades = {"3", "2", "", "1", "1", "", "", ""};
  r1.legs = {4, 3, 2, 1, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  t.AddRelay(m.relay, 0, r1);
  WebRelay r2;
  r2.lane = 2;
  r2.team = "Ｂクラブ";
  r2.names = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛"};
  r2.legs = {1, 1, 2, 3, 4, std::nullopt, std::nullopt, std::nullopt};
  t.AddRelay(m.relay, 0, r2);
  WebRelay r3;
  r3.lane = 3;
  r3.team = "Ｃ高";
  r3.reference = "欠場";
  r3.names = {"子",         "丑",         "寅",         std::nullopt,
              std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  r3.legs = {1, 2, 3, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  t.AddRelay(m.relay, 0, r3);
  t.AddResult(m.relay, 0, {1, 1, 1, 4012, std::nullopt, ""});
  t.AddResult(m.relay, 0, {1, 2, 2, 4105, std::nullopt, ""});
  t.AddResult(m.relay, 0, {1, 3, std::nullopt, std::nullopt, "棄権", ""});
  WebRelay pool;
  pool.team = "Ａ高";
  pool.ken = "東京";
  pool.rank = 1;
  t.AddRelay(m.relay, 9, pool);

  WebEvent d;
  d.kind = 2;
  d.name = "走幅跳";
  d.wind = true;
  d.heats = {0, 0, 1};
  d.lanes = {0, 0, 3};
  d.rounds = {"", "", "決勝"};
  d.dates = {std::nullopt, std::nullopt, "05/03"};
  d.starts = {std::nullopt, std::nullopt, "13:00"};
  d.recorded = "2";
  m.jump = t.AddEvent(d);
  t.AddField(m.jump, {1, 301, "小林 健", "3", "Ｉ高", "", one, 750, 25, 730, 15, 1, {}, ""});
  t.AddField(m.jump, {2, 302, "加藤 学", "2", "Ｊ高", "神奈川", high, 700, 0, {}, {}, 1, {}, ""});
  t.AddField(m.jump, {3, 303, "吉田 誠", "1", "Ｋ高", "", one, 690, -3, {}, {}, 2, {}, "大会新"});
  t.AddField(m.jump, {4, 304, "山口 勇", "1", "Ｌ高", "", high, {}, {}, {}, {}, {}, "欠場", ""});
  return m;
}

// A meet part run: the decathlon's points are in, the women's 400m has no results from its heats
// but has its final's, the high jump and the 5000m have not begun.
struct PartRunMeet {
  int32_t decathlon = 0, m400 = 0, high_jump = 0, m5000 = 0;
};
inline PartRunMeet BuildPartRunMeet(WebTest& t) {
  PartRunMeet m;
  t.Prop("競技会名", "県選手権");
  t.Prop("期日1", "2024/05/03");
  WebEvent decathlon;
  decathlon.kind = 2;
  decathlon.name = "十種競技";
  decathlon.time_display = 2;
  decathlon.heats = {0, 0, 0};
  decathlon.lanes = {0, 0, 2};
  decathlon.rounds = {"", "", "決勝"};
  m.decathlon = t.AddEvent(decathlon);
  t.AddField(m.decathlon, {1, 11, "十 一", "", "Ａ高", "", "", 7012, {}, {}, {}, 1, {}, ""});
  t.AddField(m.decathlon, {2, 12, "十 二", "", "Ｂ高", "", "", 6890, {}, {}, {}, 2, {}, ""});
  WebEvent w400;
  w400.division = "一般女子";
  w400.name = "400m";
  w400.heats = {2, 0, 1};
  w400.lanes = {2, 0, 2};
  w400.dates = {"05/03", std::nullopt, "05/04"};
  m.m400 = t.AddEvent(w400);
  for (int heat : {1, 2}) {
    for (int lane : {1, 2}) {
      t.AddEntry(m.m400, 0, {heat, lane, 200 + heat * 10 + lane, "予 選", "", "", "", "", "", {}});
    }
  }
  t.AddEntry(m.m400, 2, {1, 1, 211, "決 勝一", "", "Ｃ高", "", "", "", {}});
  t.AddEntry(m.m400, 2, {1, 2, 221, "決 勝二", "", "Ｄ高", "", "", "", {}});
  t.AddResult(m.m400, 2, {1, 1, 1, 5512, std::nullopt, ""});
  t.AddResult(m.m400, 2, {1, 2, 2, 5634, std::nullopt, ""});
  WebEvent jump;
  jump.kind = 2;
  jump.division = "一般女子";
  jump.name = "走高跳";
  jump.heats = {0, 0, 0};
  jump.lanes = {0, 0, 2};
  jump.rounds = {"", "", "決勝"};
  m.high_jump = t.AddEvent(jump);
  t.AddField(m.high_jump, {1, 31, "跳 一", "", "Ｅ高", "", "", {}, {}, {}, {}, {}, {}, ""});
  WebEvent m5000;
  m5000.name = "5000m";
  m5000.time_display = 1;
  m5000.heats = {0, 0, 1};
  m5000.lanes = {0, 0, 2};
  m.m5000 = t.AddEvent(m5000);
  return m;
}

}  // namespace ryvale::test
