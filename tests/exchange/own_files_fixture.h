#pragma once
// A meet whose events the program's own results CSV and federation files describe only in part:
// a 200m that measures no wind, a 600m shown in seconds, a half marathon whose name has no "k",
// final-only events (a relay with a disqualified team among them), an event whose only round is
// its 予選, a 1500m whose final is drawn but not run, and a wind-aided long jump with its
// official mark. Every entrant is in the meet's competitor master with the reading and
// affiliation in the forms the files write (half-width katakana, full-width short names), as
// the entry copies hold them once refreshed from the master. A disqualified runner keeps the
// place his row was preset to, and the half marathon's runners stand in positions other than
// their places. Free remarks stand on a row of each kind, two of them beside the meet-record
// remark the meet's records give (the 100m winner, the long jump's official mark), two (参考記録)
// holding a character of a status word.

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/database.h"
#include "core/entry_slots.h"

namespace ryvale::test {

struct OwnFilesMeet {
  int64_t m100 = 0, m200 = 0, m600 = 0, half = 0, relay = 0, long_jump = 0, shot = 0, m400 = 0,
          m1500 = 0, cross_country = 0, road10000 = 0;
};

// What a meet may hold beyond that.
struct OwnFilesExtras {
  // Ranking groups: 高校 on athletes of several events (a heat of 100m holds none but them),
  // オープン, an empty group, a 高校 relay team.
  bool groups = false;
  // The meet's excluded division, オープン or 高校 (its athletes written as their event's division
  // followed by it, every other group alone).
  const char* excluded = "オープン";
  // Relay reserves: a member who runs no leg, and a reserve who runs the third leg in his place;
  // a first runner whose prefecture is not his team's.
  bool reserves = false;
  // Road races whose names say nothing of the road: a cross-country race and a 10000m.
  bool road_races = false;
  // Two relay teams of one name: 倉敷大学 is a second 岡山ＡＣ, in the same heat (1) or in a
  // heat of its own (2).
  int namesakes = 0;
  // Entrants drawn where nothing is run yet, no result row standing in their lanes: the 400m's
  // second heat (101, 102, 103) and a fourth lane of its first heat (201); and the 1500m's final
  // drawn in two heats (more rows than it has lanes).
  bool drawn = false;
  // Field events whose heat and trial-order counts are stored as 0 beside their trial orders.
  bool uncounted_field = false;
};

// The meet's name, codes, days and places to print, as the federation files need them.
inline void SetMeetProperties(Database& db) {
  for (auto [k, v] : {std::pair{"競技会名", "県陸上競技選手権"},
                      {"大会コード", "24330123"},
                      {"競技場名", "県営陸上競技場"},
                      {"競技場コード", "331010"},
                      {"陸協名", "岡山陸協"},
                      {"主催団体", "岡山陸上競技協会"},
                      {"期日1", "2024/05/03"},
                      {"期日2", "2024/05/04"},
                      {"入賞順位", "8"}}) {
    db.Execute("INSERT OR REPLACE INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", k,
               v);
  }
}

inline OwnFilesMeet BuildOwnFilesMeet(Database& db, const OwnFilesExtras& extras = {}) {
  SetMeetProperties(db);
  db.Execute(
      "INSERT INTO [マスタ_競技者M名称] ([ID], [マスタ名称], [表示順]) VALUES (1, '選手', 1)");
  db.Execute(
      "INSERT INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [表示順], [新記録備考表示],"
      " [タイ記録備考表示]) VALUES (1, '大会記録', 1, '大会新', '大会タイ')");
  for (auto [division, name, mark] :
       {std::tuple{"一般男子", "100m", 1045}, {"一般女子", "走幅跳", 680}}) {
    db.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録])"
        " VALUES (1, ?, ?, ?)",
        division, name, mark);
  }
  struct Person {
    int bib;
    const char* name;
    const char* kana;
    const char* grade;
    const char* team;
    const char* team_kana;
    const char* pref;
  };
  static const Person people[] = {
      {101, "山田 太郎", "ﾔﾏﾀﾞ ﾀﾛｳ", "3", "岡山ＡＣ", "ｵｶﾔﾏｴｰｼｰ", "岡山"},
      {102, "鈴木 一郎", "ｽｽﾞｷ ｲﾁﾛｳ", "2", "広島大学", "ﾋﾛｼﾏﾀﾞｲｶﾞｸ", "広島"},
      {103, "佐藤 次郎", "ｻﾄｳ ｼﾞﾛｳ", "1", "岡山ＡＣ", "ｵｶﾔﾏｴｰｼｰ", "岡山"},
      {104, "田中 四郎", "ﾀﾅｶ ｼﾛｳ", "4", "岡山工業", "ｵｶﾔﾏｺｳｷﾞｮｳ", "岡山"},
      {105, "伊藤 五郎", "ｲﾄｳ ｺﾞﾛｳ", "2", "倉敷大学", "ｸﾗｼｷﾀﾞｲｶﾞｸ", "岡山"},
      {106, "渡辺 六郎", "ﾜﾀﾅﾍﾞ ﾛｸﾛｳ", "1", "津山高校", "ﾂﾔﾏｺｳｺｳ", "岡山"},
      {201, "高橋 花子", "ﾀｶﾊｼ ﾊﾅｺ", "3", "岡山ＡＣ", "ｵｶﾔﾏｴｰｼｰ", "岡山"},
      {202, "小林 恵", "ｺﾊﾞﾔｼ ﾒｸﾞﾐ", "2", "広島大学", "ﾋﾛｼﾏﾀﾞｲｶﾞｸ", "広島"},
      {203, "中村 三", "ﾅｶﾑﾗ ﾐﾂ", "1", "岡山ＡＣ", "ｵｶﾔﾏｴｰｼｰ", ""},
      {204, "加藤 四", "ｶﾄｳ ﾖﾂ", "1", "倉敷大学", "ｸﾗｼｷﾀﾞｲｶﾞｸ", "岡山"},
  };
  static const Person reserves[] = {
      {107, "小川 七郎", "ｵｶﾞﾜ ｼﾁﾛｳ", "1", "広島大学", "ﾋﾛｼﾏﾀﾞｲｶﾞｸ", "広島"},
      {108, "森 八郎", "ﾓﾘ ﾊﾁﾛｳ", "2", "岡山ＡＣ", "ｵｶﾔﾏｴｰｼｰ", "岡山"},
      {109, "林 九郎", "ﾊﾔｼ ｸﾛｳ", "3", "岡山ＡＣ", "ｵｶﾔﾏｴｰｼｰ", "岡山"},
  };
  std::vector<Person> everyone(std::begin(people), std::end(people));
  if (extras.reserves) everyone.insert(everyone.end(), std::begin(reserves), std::end(reserves));
  for (const Person& p : everyone) {
    db.Execute(
        "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [競技者名カナ],"
        " [学年], [所属], [所属カナ], [都道府県], [無効]) VALUES (1, ?, ?, ?, ?, ?, ?, ?, 0)",
        p.bib, p.name, p.kana, p.grade, p.team, p.team_kana, p.pref);
  }
  auto person = [&](int bib) -> const Person& {
    for (const Person& p : everyone) {
      if (p.bib == bib) return p;
    }
    return people[0];
  };
  int order = 0;
  // An event with the three round names the event dialog gives, and the rounds held.
  struct Round {
    int r, heats, lanes;
    const char* date;
  };
  auto event = [&](const char* division, const char* name, int kind, bool wind, int display,
                   const char* kikaku, const std::vector<Round>& rounds) {
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [種目種類], [風計測],"
        " [タイム表示], [規格], [使用マスタID], [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2],"
        " [組数0], [組数1], [組数2], [レーン数0], [レーン数1], [レーン数2]) VALUES (?, ?, ?, ?, ?,"
        " ?, ?, 1, '予選', '準決勝', '決勝', 0, 0, 0, 0, 0, 0)",
        ++order, division, name, kind, wind, display,
        kikaku ? std::optional<std::string>(kikaku) : std::nullopt);
    const int64_t id = db.LastInsertId();
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
    for (const Round& r : rounds) {
      const std::string d = std::to_string(r.r);
      db.Execute("UPDATE [マスタ_実施競技] SET [組数" + d + "] = ?, [レーン数" + d +
                     "] = ?, [日付" + d + "] = ?, [開始時刻" + d + "] = '10:00', [計測単位" + d +
                     "] = 0 WHERE [ID] = ?",
                 r.heats, r.lanes, r.date ? std::optional<std::string>(r.date) : std::nullopt, id);
      if (kind != 2) {
        Mod0120::Entry_Add0(db, static_cast<int32_t>(id), static_cast<int16_t>(r.r),
                            static_cast<int16_t>(kind), static_cast<int16_t>(r.heats),
                            static_cast<int16_t>(r.lanes));
      } else {
        Mod0120::Entry_Add1(db, static_cast<int32_t>(id), 2, static_cast<int16_t>(r.lanes));
      }
    }
    return id;
  };
  // An athlete in a lane (a drawn entrant), and with the result row at the screen position of
  // the place (a runner).
  auto entrant = [&](int64_t id, int r, int heat, int lane, int bib) {
    const Person& p = person(bib);
    db.Execute(
        "UPDATE [マスタ_エントリー] SET [ナンバー] = ?, [競技者名] = ?, [競技者名カナ] = ?,"
        " [学年] = ?, [所属] = ?, [所属カナ] = ?, [都道府県] = ?, [マスタ外] = 0"
        " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [レーン] = ?",
        p.bib, p.name, p.kana, p.grade, p.team, p.team_kana, p.pref, id, r, heat, lane);
  };
  auto run = [&](int64_t id, int r, int heat, int lane, int bib, int position,
                 std::optional<int> place, std::optional<int> time, const char* status = nullptr) {
    entrant(id, r, heat, lane, bib);
    db.Execute(
        "UPDATE [マスタ_トラック記録] SET [着順] = ?, [レーン] = ?, [記録] = ?, [失格棄権] = ?"
        " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? AND [画面表示順] = ?",
        place, lane, time, status ? std::optional<std::string>(status) : std::nullopt, id, r, heat,
        position);
  };
  auto wind = [&](int64_t id, int r, int heat, int w) {
    db.Execute(
        "UPDATE [マスタ_トラック風] SET [風] = ? WHERE [種目ID] = ? AND [ラウンド] = ? AND"
        " [組] = ?",
        w, id, r, heat);
  };

  OwnFilesMeet ids;
  ids.m100 =
      event("一般男子", "100m", 0, true, 0, nullptr, {{0, 2, 3, "05/03"}, {2, 1, 3, "05/03"}});
  db.Execute("UPDATE [マスタ_実施競技] SET [通過着0] = 1, [通過プラス0] = 1 WHERE [ID] = ?",
             ids.m100);
  run(ids.m100, 0, 1, 2, 101, 1, 1, 1052);
  run(ids.m100, 0, 1, 1, 102, 2, 2, 1080);
  run(ids.m100, 0, 1, 3, 103, 3, 3, 1100);
  run(ids.m100, 0, 2, 3, 104, 1, 1, 1090);
  run(ids.m100, 0, 2, 1, 105, 2, 2, 1110);
  run(ids.m100, 0, 2, 2, 106, 3, 3, 1095, "失格");
  wind(ids.m100, 0, 1, 8);
  wind(ids.m100, 0, 2, -3);
  run(ids.m100, 2, 1, 2, 101, 1, 1, 1040);
  // As the screen leaves a remark typed beside a meet record.
  auto remark = [&](const char* table, int64_t id, const char* where, const char* text) {
    db.Execute(std::string("UPDATE [") + table + "] SET [備考] = ? WHERE [種目ID] = ? AND " + where,
               text, id);
  };
  remark("マスタ_トラック記録", ids.m100, "[ラウンド] = 2 AND [着順] = 1", "追参 大会新");
  run(ids.m100, 2, 1, 3, 104, 2, 2, 1060);
  run(ids.m100, 2, 1, 1, 102, 3, 3, 1070);
  wind(ids.m100, 2, 1, 0);

  // Without a date: the files write the meet's first day for it.
  ids.m200 = event("一般男子", "200m", 0, false, 0, nullptr, {{2, 1, 3, nullptr}});
  run(ids.m200, 2, 1, 1, 101, 1, 1, 2150);
  run(ids.m200, 2, 1, 2, 103, 2, 2, 2200);
  run(ids.m200, 2, 1, 3, 105, 3, 3, 2250);
  remark("マスタ_トラック記録", ids.m200, "[着順] = 3", "追参");

  ids.m600 = event("一般男子", "600m", 0, false, 0, nullptr, {{2, 1, 3, "05/04"}});
  run(ids.m600, 2, 1, 3, 104, 1, 1, 9912);  // 99.12 s, in the seconds form it is typed in
  run(ids.m600, 2, 1, 1, 106, 2, 2, 14050);
  // A remark whose words hold the characters of a status (記) without naming one.
  remark("マスタ_トラック記録", ids.m600, "[着順] = 1", "参考記録");

  ids.half = event("一般男子", "ハーフマラソン", 0, false, 3, nullptr, {{2, 1, 3, "05/04"}});
  run(ids.half, 2, 1, 2, 102, 1, 1, 5959);
  run(ids.half, 2, 1, 3, 103, 2, 2, 10000);
  run(ids.half, 2, 1, 1, 101, 3, 3, 21023);
  remark("マスタ_トラック記録", ids.half, "[着順] = 2", "追参");

  ids.relay = event("一般男子", "4×100mR", 1, false, 0, nullptr,
                    {{2, extras.namesakes == 2 ? 2 : 1, 3, "05/04"}});
  auto team = [&](int heat, int lane, int position, const char* name, const char* kana,
                  std::vector<int> bibs, std::optional<int> place, std::optional<int> time,
                  const char* status) {
    db.Execute(
        "UPDATE [マスタ_Rエントリー] SET [チーム名] = ?, [チーム名カナ] = ?, [都道府県] = '岡山'"
        " WHERE [種目ID] = ? AND [ラウンド] = 2 AND [組] = ? AND [レーン] = ?",
        name, kana, ids.relay, heat, lane);
    for (size_t leg = 0; leg < bibs.size(); ++leg) {
      const Person& p = person(bibs[leg]);
      const std::string n = std::to_string(leg + 1);
      db.Execute("UPDATE [マスタ_Rエントリー] SET [ナンバー" + n + "] = ?, [競技者名" + n +
                     "] = ?, [競技者名カナ" + n + "] = ?, [学年" + n + "] = ?, [走順" + n +
                     "] = ?, [マスタ外" + n +
                     "] = 0 WHERE [種目ID] = ? AND [ラウンド] = 2 AND [組] = ? AND [レーン] = ?",
                 p.bib, p.name, p.kana, p.grade, static_cast<int>(leg + 1), ids.relay, heat, lane);
    }
    db.Execute(
        "UPDATE [マスタ_トラック記録] SET [着順] = ?, [レーン] = ?, [記録] = ?, [失格棄権] = ?"
        " WHERE [種目ID] = ? AND [ラウンド] = 2 AND [組] = ? AND [画面表示順] = ?",
        place, lane, time, status ? std::optional<std::string>(status) : std::nullopt, ids.relay,
        heat, position);
  };
  team(1, 2, 1, "岡山ＡＣ", "ｵｶﾔﾏｴｰｼｰ", {101, 103, 201, 203}, 1, 4123, nullptr);
  team(1, 3, 2, "広島大学", "ﾋﾛｼﾏﾀﾞｲｶﾞｸ", {102, 202, 104, 204}, 2, 4200, nullptr);
  if (extras.namesakes == 0) {
    team(1, 1, 3, "倉敷大学", "ｸﾗｼｷﾀﾞｲｶﾞｸ", {105, 106, 204, 202}, std::nullopt, 4180, "失格");
  } else {
    team(extras.namesakes == 2 ? 2 : 1, 1, extras.namesakes == 2 ? 1 : 3, "岡山ＡＣ", "ｵｶﾔﾏｴｰｼｰ",
         {105, 106, 204, 202}, std::nullopt, 4180, "失格");
  }
  remark("マスタ_トラック記録", ids.relay, "[着順] = 2", "追参");
  remark("マスタ_トラック記録", ids.relay, "[失格棄権] = '失格'", "オーバーゾーン");

  ids.long_jump = event("一般女子", "走幅跳", 2, true, 0, nullptr, {{2, 1, 4, "05/03"}});
  auto field = [&](int64_t id, int order, int bib, std::optional<int> mark, std::optional<int> w,
                   std::optional<int> official, std::optional<int> official_wind,
                   std::optional<int> place, const char* status) {
    const Person& p = person(bib);
    db.Execute(
        "UPDATE [マスタ_フィールド] SET [ナンバー] = ?, [競技者名] = ?, [競技者名カナ] = ?,"
        " [学年] = ?, [所属] = ?, [所属カナ] = ?, [都道府県] = ?, [マスタ外] = 0, [記録] = ?,"
        " [風] = ?, [公認記録] = ?, [公認風] = ?, [順位] = ?, [推定順位] = ?, [失格棄権] = ?"
        " WHERE [種目ID] = ? AND [試技順] = ?",
        p.bib, p.name, p.kana, p.grade, p.team, p.team_kana, p.pref, mark, w, official,
        official_wind, place, place, status ? std::optional<std::string>(status) : std::nullopt, id,
        order);
  };
  field(ids.long_jump, 1, 201, 698, 21, 690, 18, 1, nullptr);
  remark("マスタ_フィールド", ids.long_jump, "[試技順] = 1", "追参 大会新");
  field(ids.long_jump, 2, 202, 650, 10, std::nullopt, std::nullopt, 2, nullptr);
  field(ids.long_jump, 3, 203, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        "記ﾅｼ");
  // An entrant who has not jumped yet.
  field(ids.long_jump, 4, 204, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
        nullptr);

  ids.shot = event("一般男子", "砲丸投", 2, false, 0, "7.260kg", {{2, 1, 2, "05/04"}});
  field(ids.shot, 1, 104, 1523, std::nullopt, std::nullopt, std::nullopt, 1, nullptr);
  field(ids.shot, 2, 106, 1410, std::nullopt, std::nullopt, std::nullopt, 2, nullptr);
  remark("マスタ_フィールド", ids.shot, "[試技順] = 2", "参考記録");

  ids.m400 = event("一般男子", "400m", 0, false, 1, nullptr,
                   {{0, extras.drawn ? 2 : 1, extras.drawn ? 4 : 3, "05/03"}});
  run(ids.m400, 0, 1, 2, 105, 1, 1, 4850);
  run(ids.m400, 0, 1, 1, 104, 2, 2, 4912);
  run(ids.m400, 0, 1, 3, 106, 3, 3, 5001);
  if (extras.drawn) {
    entrant(ids.m400, 0, 1, 4, 201);
    for (int lane = 1; lane <= 3; ++lane) entrant(ids.m400, 0, 2, lane, 100 + lane);
  }

  ids.m1500 = event("一般男子", "1500m", 0, false, 1, nullptr,
                    {{0, 1, 3, "05/03"}, {2, extras.drawn ? 2 : 1, 3, "05/04"}});
  db.Execute("UPDATE [マスタ_実施競技] SET [通過着0] = 2, [通過プラス0] = 0 WHERE [ID] = ?",
             ids.m1500);
  run(ids.m1500, 0, 1, 1, 101, 1, 1, 40512);
  run(ids.m1500, 0, 1, 2, 102, 2, 2, 40833);
  run(ids.m1500, 0, 1, 3, 103, 3, 3, 41200);
  // The final drawn, not run.
  entrant(ids.m1500, 2, 1, 2, 101);
  entrant(ids.m1500, 2, 1, 3, 102);

  if (extras.road_races) {
    // Kept in road form: their times are whole seconds after the minutes.
    ids.cross_country =
        event("一般男子", "クロスカントリー", 0, false, 3, nullptr, {{2, 1, 3, "05/04"}});
    ids.road10000 = event("一般男子", "10000m", 0, false, 3, nullptr, {{2, 1, 3, "05/04"}});
    for (int64_t id : {ids.cross_country, ids.road10000}) {
      run(id, 2, 1, 2, 102, 1, 1, 5959);
      run(id, 2, 1, 3, 103, 2, 2, 10000);
      run(id, 2, 1, 1, 101, 3, 3, 21023);
    }
  }
  if (extras.reserves) {
    auto member = [&](const char* name, int n, int bib, std::optional<int> leg) {
      const Person& p = person(bib);
      const std::string k = std::to_string(n);
      db.Execute("UPDATE [マスタ_Rエントリー] SET [ナンバー" + k + "] = ?, [競技者名" + k +
                     "] = ?, [競技者名カナ" + k + "] = ?, [学年" + k + "] = ?, [走順" + k +
                     "] = ?, [マスタ外" + k + "] = 0 WHERE [種目ID] = ? AND [チーム名] = ?",
                 p.bib, p.name, p.kana, p.grade, leg, ids.relay, name);
    };
    // 高橋 runs no leg: 森, member 6, runs the third; 林 is a reserve.
    member("岡山ＡＣ", 3, 201, std::nullopt);
    member("岡山ＡＣ", 5, 109, std::nullopt);
    member("岡山ＡＣ", 6, 108, 3);
    // 小川 of 広島 runs first for a team of 岡山; 鈴木 is a reserve.
    member("広島大学", 1, 107, 1);
    member("広島大学", 5, 102, std::nullopt);
  }
  if (extras.groups) {
    db.Execute(
        "INSERT OR REPLACE INTO [マスタ_プロパティ] ([プロパティ名], [値])"
        " VALUES ('集計除外部門', ?)",
        extras.excluded);
    auto group = [&](const char* table, const char* group, int64_t id, int bib) {
      db.Execute(std::string("UPDATE [") + table +
                     "] SET [集計部門] = ? WHERE [種目ID] = ? AND [ナンバー] = ?",
                 group, id, bib);
    };
    // Every 100m heat holds a 高校 athlete; the second holds nobody else.
    for (int bib : {103, 104, 105, 106}) group("マスタ_エントリー", "高校", ids.m100, bib);
    for (int64_t id : {ids.m600, ids.m400}) group("マスタ_エントリー", "高校", id, 104);
    for (int64_t id : {ids.m200, ids.m400}) group("マスタ_エントリー", "オープン", id, 105);
    group("マスタ_エントリー", "高校", ids.half, 103);
    group("マスタ_エントリー", "", ids.m1500, 102);
    group("マスタ_フィールド", "高校", ids.shot, 104);
    group("マスタ_フィールド", "高校", ids.long_jump, 203);
    db.Execute(
        "UPDATE [マスタ_Rエントリー] SET [集計部門] = '高校' WHERE [種目ID] = ? AND"
        " [チーム名] = '広島大学'",
        ids.relay);
  }
  if (extras.uncounted_field) {
    db.Execute(
        "UPDATE [マスタ_実施競技] SET [組数0] = 0, [組数1] = 0, [組数2] = 0, [レーン数0] = 0,"
        " [レーン数1] = 0, [レーン数2] = 0 WHERE [種目種類] = 2");
  }
  return ids;
}

}  // namespace ryvale::test
