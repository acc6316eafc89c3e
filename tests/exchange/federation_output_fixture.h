#pragma once
// One small meet for the federation files: a 100m in heats and a two-heat final (overall rows),
// a relay with a missing leg, a long jump, a high jump, a decathlon and a marathon, with a
// status row, a new-record remark, the excluded division and a competitor without prefecture.

#include <cstdint>
#include <optional>
#include <string>

#include "core/database.h"

namespace ryvale::test {

struct FederationMeetIds {
  int64_t m100 = 0, relay = 0, long_jump = 0, high_jump = 0, decathlon = 0, marathon = 0;
};

inline FederationMeetIds BuildFederationMeet(Database& db) {
  FederationMeetIds ids;
  for (auto [k, v] : {std::pair{"競技会名", "県陸上競技選手権"},
                      {"大会コード", "24330123"},
                      {"競技場名", "県営陸上競技場"},
                      {"競技場コード", "331010"},
                      {"陸協名", "岡山陸協"},
                      {"期日1", "2024/05/03"},
                      {"期日2", "2024/05/04"},
                      {"集計除外部門", "オープン"},
                      {"主催団体", "岡山陸上競技協会"}}) {
    db.Execute("INSERT OR REPLACE INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", k,
               v);
  }
  db.Execute(
      "INSERT INTO [マスタ_大会記録ヘッダ] ([マスタ名称], [表示順], [新記録備考表示],"
      " [タイ記録備考表示]) VALUES ('大会記録', 1, '大会新', '大会タイ')");
  db.Execute(
      "INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (1, '選手', 1)");
  struct Person {
    int bib;
    const char* name;
    const char* kana;
    const char* grade;
    const char* team;
    const char* pref;
  };
  const Person people[] = {
      {101, "山田 太郎", "やまだ たろう", "3男", "岡山ＡＣ", "岡山"},
      {102, "鈴木 一郎", "スズキ イチロウ", "2", "広島大", "広島"},
      {103, "佐藤 次郎", "サトウ ジロウ", "1", "岡山ＡＣ", "岡山"},
      {104, "田中 四郎", "タナカ シロウ", "", "岡山工", ""},
      {201, "高橋 花子", "タカハシ ハナコ", "3女", "岡山ＡＣ", "岡山"},
      {202, "伊藤 恵", "イトウ メグミ", "2", "広島大", "広島"},
      {203, "小林 三", "コバヤシ ミツ", "1", "岡山ＡＣ", ""},
  };
  for (const Person& p : people) {
    db.Execute(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [競技者名カナ],"
        " [学年], [所属], [都道府県]) VALUES (1, ?, ?, ?, ?, ?, ?)",
        p.bib, p.name, p.kana, p.grade, p.team, p.pref);
  }
  auto person = [&](int bib) -> const Person& {
    for (const Person& p : people) {
      if (p.bib == bib) return p;
    }
    return people[0];
  };
  auto event = [&](int order, const char* div, const char* name, const char* kikaku, int kind,
                   int wind, int display) {
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [規格], [種目種類],"
        " [風計測], [タイム表示], [使用マスタID]) VALUES (?, ?, ?, ?, ?, ?, ?, 1)",
        order, div, name, kikaku ? std::optional<std::string>(kikaku) : std::nullopt, kind, wind,
        display);
    const int64_t id = db.LastInsertId();
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
    return id;
  };
  auto round = [&](int64_t id, int r, int heats, int lanes, const char* name, const char* date,
                   const char* start, int pass = 0, int plus = 0) {
    const std::string d = std::to_string(r);
    db.Execute("UPDATE [マスタ_実施競技] SET [組数" + d + "] = ?, [レーン数" + d +
                   "] = ?, [ラウンド呼称" + d + "] = ?, [日付" + d + "] = ?, [開始時刻" + d +
                   "] = ?, [計測単位" + d + "] = 0 WHERE [ID] = ?",
               heats, lanes, name, date ? std::optional<std::string>(date) : std::nullopt,
               start ? std::optional<std::string>(start) : std::nullopt, id);
    if (r < 2) {
      db.Execute("UPDATE [マスタ_実施競技] SET [通過着" + d + "] = ?, [通過プラス" + d +
                     "] = ? WHERE [ID] = ?",
                 pass, plus, id);
    }
  };
  // A track slot with its result row.
  int shown = 0;
  auto runner = [&](int64_t id, int r, int heat, int lane, int bib, const char* division,
                    std::optional<int> place, std::optional<int> time, const char* status,
                    const char* remark) {
    const Person& p = person(bib);
    db.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
        " [競技者名], [競技者名カナ], [学年], [所属], [都道府県], [集計部門])"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        id, r, heat, lane, bib, p.name, p.kana, p.grade, p.team, p.pref, division);
    db.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順], [着順],"
        " [レーン], [記録], [失格棄権], [備考]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        id, r, heat, ++shown, place, lane, time,
        status ? std::optional<std::string>(status) : std::nullopt,
        remark ? std::optional<std::string>(remark) : std::nullopt);
  };
  auto wind = [&](int64_t id, int r, int heat, std::optional<int> w) {
    db.Execute(
        "INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組], [風]) VALUES (?, ?, ?, ?)",
        id, r, heat, w);
  };

  ids.m100 = event(1, "一般男子", "100m", nullptr, 0, 1, 0);
  round(ids.m100, 0, 2, 8, "予選", "05/03", "10:00", 1, 2);
  round(ids.m100, 2, 2, 8, "決勝", nullptr, "15:00");
  runner(ids.m100, 0, 1, 4, 101, "一般男子", 1, 1052, nullptr, "大会新");
  runner(ids.m100, 0, 1, 5, 102, "オープン", 2, 1080, nullptr, nullptr);
  runner(ids.m100, 0, 2, 3, 103, "", std::nullopt, std::nullopt, "欠場", "県新");
  runner(ids.m100, 0, 2, 6, 104, "一般男子", 1, 1090, nullptr, nullptr);
  wind(ids.m100, 0, 1, 8);  // heat 2 has no wind row
  runner(ids.m100, 2, 1, 4, 101, "一般男子", 1, 1040, nullptr, "大会タイ 大会新");
  runner(ids.m100, 2, 2, 5, 104, "一般男子", 1, 1060, nullptr, nullptr);
  wind(ids.m100, 2, 1, 0);
  wind(ids.m100, 2, 2, -3);

  ids.relay = event(2, "一般男子", "4×100mR", nullptr, 1, 0, 0);
  round(ids.relay, 2, 1, 8, "決勝", "05/04", "16:00");
  db.Execute(
      "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名],"
      " [チーム名カナ], [都道府県], [集計部門], [ナンバー1], [競技者名1], [競技者名カナ1],"
      " [学年1], [走順1], [ナンバー2], [競技者名2], [競技者名カナ2], [学年2], [走順2],"
      " [競技者名3], [競技者名カナ3], [学年3], [走順3], [マスタ外3], [ナンバー4], [競技者名4],"
      " [競技者名カナ4], [学年4], [走順4])"
      " VALUES (?, 2, 1, 4, '岡山ＡＣ', 'おかやまえーしー', '岡山', '一般男子',"
      " 101, '山田 太郎', 'やまだ たろう', '3男', 2, 103, '佐藤 次郎', 'サトウ ジロウ', '1', 1,"
      " '外部 五郎', 'ガイブ ゴロウ', '2', 3, 1, 104, '田中 四郎', 'タナカ シロウ', '', 5)",
      ids.relay);
  db.Execute(
      "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順], [着順],"
      " [レーン], [記録]) VALUES (?, 2, 1, 1, 1, 4, 4123)",
      ids.relay);

  auto field = [&](int64_t id, int order, int bib, const char* division, std::optional<int> mark,
                   std::optional<int> w, std::optional<int> official,
                   std::optional<int> official_wind, std::optional<int> rank, const char* status,
                   const char* remark) {
    const Person& p = person(bib);
    db.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名],"
        " [競技者名カナ], [学年], [所属], [都道府県], [集計部門], [記録], [風], [公認記録],"
        " [公認風], [順位], [推定順位], [失格棄権], [備考])"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        id, order, bib, p.name, p.kana, p.grade, p.team, p.pref, division, mark, w, official,
        official_wind, rank, rank, status ? std::optional<std::string>(status) : std::nullopt,
        remark ? std::optional<std::string>(remark) : std::nullopt);
  };
  ids.long_jump = event(3, "一般女子", "走幅跳", nullptr, 2, 1, 0);
  round(ids.long_jump, 2, 0, 0, "決勝", "05/03", "11:00");
  field(ids.long_jump, 1, 201, "一般女子", 620, 22, 610, 18, 1, nullptr, "大会新");
  field(ids.long_jump, 2, 202, "一般女子", 0, std::nullopt, 0, std::nullopt, std::nullopt, nullptr,
        nullptr);
  field(ids.long_jump, 3, 203, "一般女子", 580, 0, 580, 0, 2, nullptr, nullptr);
  field(ids.long_jump, 4, 201, "一般女子", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, "欠場", nullptr);

  ids.high_jump = event(4, "一般男子", "走高跳", nullptr, 2, 0, 0);
  round(ids.high_jump, 2, 0, 0, "決勝", "05/04", "13:00");
  field(ids.high_jump, 1, 102, "一般男子", 185, std::nullopt, 185, std::nullopt, 1, nullptr,
        nullptr);
  field(ids.high_jump, 2, 103, "一般男子", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        std::nullopt, "記ﾅｼ", nullptr);

  ids.decathlon = event(5, "一般男子", "十種競技", nullptr, 2, 0, 2);
  round(ids.decathlon, 2, 0, 0, "決勝", "05/04", nullptr);
  field(ids.decathlon, 1, 104, "一般男子", 7012, std::nullopt, std::nullopt, std::nullopt, 1,
        nullptr, nullptr);

  ids.marathon = event(6, "一般男子", "マラソン", nullptr, 0, 0, 3);
  round(ids.marathon, 2, 1, 50, "決勝", "05/04", "09:00");
  runner(ids.marathon, 2, 1, 1, 101, "一般男子", 1, 21530, nullptr, nullptr);
  runner(ids.marathon, 2, 1, 2, 103, "一般男子", std::nullopt, std::nullopt, "途棄", nullptr);
  return ids;
}

}  // namespace ryvale::test
