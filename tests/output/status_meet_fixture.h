#pragma once
// One small final with every result status, for every writer that writes places: a 100m in two
// heats, a relay and a long jump. The rows of a heat have their places preset to the screen
// order, as the program makes them, and keep them when a status is typed; the winner of heat 1
// was disqualified and keeps the fastest time. A name and a remark hold a TAB, another name and
// remark a U+0001.
//
// Expected: 100m overall 1 戊井, 2 乙川, 3 辛島; relay 1 ＤＥＦ; in the long jump 伊藤 alone
// keeps a place (2, as typed). Nobody else is placed anywhere.

#include <optional>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/text_export.h"

namespace ryvale::test {

// What the text files make of a stored value with control characters: a TAB becomes a space,
// every other control is dropped.
inline std::string Cleaned(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '\t') {
      out += ' ';
    } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
      out += c;
    }
  }
  return out;
}

struct StatusMeetIds {
  int64_t m100 = 0, relay = 0, jump = 0;
};

inline StatusMeetIds BuildStatusMeet(Database& db) {
  StatusMeetIds ids;
  for (auto [k, v] : {std::pair{"競技会名", "県記録会"},
                      {"大会コード", "24330123"},
                      {"競技場名", "県営陸上競技場"},
                      {"競技場コード", "331010"},
                      {"陸協名", "岡山陸協"},
                      {"期日1", "2024/05/03"},
                      {"入賞順位", "8"}}) {
    db.Execute("INSERT OR REPLACE INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", k,
               v);
  }
  auto event = [&](int order, const char* division, const char* name, int kind, int wind,
                   int display, int heats, int lanes) {
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [種目種類], [風計測],"
        " [タイム表示], [組数2], [レーン数2], [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2],"
        " [計測単位2], [日付2], [開始時刻2]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '予選', '準決勝',"
        " '決勝', 0, '05/03', '10:00')",
        order, division, name, kind, wind, display, heats, lanes);
    const int64_t id = db.LastInsertId();
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
    return id;
  };
  auto text = [](const char* s) {
    return s && *s ? std::optional<std::string>(s) : std::optional<std::string>();
  };
  // A slot and its result row at screen position `lane`, placed `lane` as the program presets it.
  auto runner = [&](int64_t id, int heat, int lane, int bib, const std::string& name,
                    const char* team, std::optional<int> time, const char* status,
                    const std::string& remark) {
    db.Execute(
        "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
        " [競技者名], [所属], [マスタ外]) VALUES (?, 2, ?, ?, ?, ?, ?, 1)",
        id, heat, lane, bib, name, team);
    db.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順], [着順],"
        " [レーン], [記録], [失格棄権], [備考]) VALUES (?, 2, ?, ?, ?, ?, ?, ?, ?)",
        id, heat, lane, lane, lane, time, text(status), text(remark.c_str()));
  };

  ids.m100 = event(1, "一般男子", "100m", 0, 1, 0, 2, 4);
  runner(ids.m100, 1, 1, 101, "甲野 一郎", "岡山ＡＣ", 1040, "失格", "");
  runner(ids.m100, 1, 2, 102, "乙川\t二郎", "岡山大", 1070, nullptr, "向かい風\x01");
  runner(ids.m100, 1, 3, 103, "丙田 三郎", "岡山工", std::nullopt, "欠場", "");
  runner(ids.m100, 1, 4, 104, "丁村 四郎", "倉敷ＡＣ", std::nullopt, "途棄", "");
  runner(ids.m100, 2, 1, 105, "戊井\x01五郎", "倉敷大", 1060, nullptr, "自己\t新");
  runner(ids.m100, 2, 2, 108, "辛島 八郎", "津山ＡＣ", 1090, nullptr, "");
  runner(ids.m100, 2, 3, 106, "己山 六郎", "津山高", std::nullopt, "棄権", "");
  runner(ids.m100, 2, 4, 107, "庚田 七郎", "玉野高", std::nullopt, "記ﾅｼ", "");
  for (int heat : {1, 2}) {
    db.Execute(
        "INSERT INTO [マスタ_トラック風] ([種目ID], [ラウンド], [組], [風]) VALUES (?, 2, ?, ?)",
        ids.m100, heat, heat == 1 ? 12 : -5);
  }

  // Teams: the disqualified one keeps its time; ＤＥＦ runs without a third leg.
  ids.relay = event(2, "一般男子", "4×100mR", 1, 0, 1, 1, 3);
  auto team = [&](int lane, const char* name, std::optional<int> time, const char* status,
                  const std::vector<std::pair<int, int>>& runners) {
    db.Execute(
        "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名])"
        " VALUES (?, 2, 1, ?, ?)",
        ids.relay, lane, name);
    const int64_t slot = db.LastInsertId();
    for (auto [leg, bib] : runners) {
      const std::string n = std::to_string(leg);
      db.Execute("UPDATE [マスタ_Rエントリー] SET [ナンバー" + n + "] = ?, [競技者名" + n +
                     "] = ?, [走順" + n + "] = ?, [マスタ外" + n + "] = 1 WHERE [ID] = ?",
                 bib, "走者 " + std::to_string(bib), leg, slot);
    }
    db.Execute(
        "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順], [着順],"
        " [レーン], [記録], [失格棄権]) VALUES (?, 2, 1, ?, ?, ?, ?, ?)",
        ids.relay, lane, lane, lane, time, text(status));
  };
  team(1, "ＡＢＣ", 4180, "失格", {{1, 201}, {2, 202}, {3, 203}, {4, 204}});
  team(2, "ＤＥＦ", 4250, nullptr, {{1, 211}, {2, 212}, {4, 214}});
  team(3, "ＧＨＩ", std::nullopt, "欠場", {{1, 221}, {2, 222}, {3, 223}, {4, 224}});

  // The long jump: the disqualified jumper keeps a mark and the place typed for it.
  ids.jump = event(3, "一般女子", "走幅跳", 2, 1, 0, 1, 5);
  auto jumper = [&](int order, int bib, const char* name, std::optional<int> mark,
                    std::optional<int> place, const char* status) {
    db.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [所属],"
        " [記録], [風], [順位], [推定順位], [失格棄権], [マスタ外])"
        " VALUES (?, ?, ?, ?, '岡山ＡＣ', ?, ?, ?, ?, ?, 1)",
        ids.jump, order, bib, name, mark, mark ? std::optional<int>(10) : std::nullopt, place,
        place, text(status));
  };
  jumper(1, 301, "高橋 花子", 600, 1, "失格");
  jumper(2, 302, "伊藤 恵", 550, 2, nullptr);
  jumper(3, 303, "小林 三", std::nullopt, 3, "記ﾅｼ");
  jumper(4, 304, "山本 六", std::nullopt, 4, "欠場");
  jumper(5, 305, "中村 七", std::nullopt, 5, "棄権");
  return ids;
}

}  // namespace ryvale::test
