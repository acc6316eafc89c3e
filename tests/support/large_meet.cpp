#include "support/large_meet.h"

#include <algorithm>
#include <optional>
#include <random>
#include <string>

namespace ryvale::test {

std::vector<MeetRound> BuildLargeMeet(Database& db, const LargeMeetShape& shape) {
  std::mt19937 rng(shape.random_start);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  const std::optional<std::string> groups[] = {std::nullopt, "一般", "高校", "",
                                               kLargeMeetExcludedGroup};

  Transaction tx(db);
  db.Execute("DELETE FROM [マスタ_プロパティ] WHERE [プロパティ名] = ?", "集計除外部門");
  db.Execute("INSERT INTO [マスタ_プロパティ] ([プロパティ名], [値]) VALUES (?, ?)", "集計除外部門",
             kLargeMeetExcludedGroup);

  Statement event = db.Prepare(
      "INSERT INTO [マスタ_実施競技] ([表示順], [部門名], [種目名], [種目種類], [タイム表示],"
      " [組数0], [組数1], [組数2], [レーン数0], [レーン数1], [レーン数2],"
      " [ラウンド呼称0], [ラウンド呼称1], [ラウンド呼称2],"
      " [通過着0], [通過プラス0], [通過着1], [通過プラス1], [番編対象部門])"
      " VALUES (?, '一般男子', ?, ?, 0, ?, ?, ?, ?, ?, ?, '予選', ?, '決勝', 2, 2, ?, 2, ?)");
  Statement slot = db.Prepare(
      "INSERT INTO [マスタ_エントリー] ([種目ID], [ラウンド], [組], [レーン], [ナンバー],"
      " [競技者名], [集計部門], [所属]) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  Statement relay_slot = db.Prepare(
      "INSERT INTO [マスタ_Rエントリー] ([種目ID], [ラウンド], [組], [レーン], [チーム名],"
      " [集計部門], [集計所属名]) VALUES (?, ?, ?, ?, ?, ?, ?)");
  // The affiliation of a bib; a relay team is its affiliation's team (the name up to the space).
  auto affiliation = [&](int number) {
    return "第" + std::to_string(number % std::max(shape.affiliations, 1) + 1) + "高校";
  };
  Statement result = db.Prepare(
      "INSERT INTO [マスタ_トラック記録] ([種目ID], [ラウンド], [組], [画面表示順], [着順],"
      " [レーン], [記録], [記録詳細]) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");

  std::vector<MeetRound> rounds;
  int bib = 1;
  for (int e = 1; e <= shape.events; ++e) {
    const bool relay = e % 10 == 0;
    const bool b_final = e % 15 == 0;
    const bool grouped_target = e % 4 == 0;
    event.Reset();
    event.BindAll(e, relay ? "4×100mR" : "100m", relay ? 1 : 0, shape.heats, shape.heats,
                  shape.heats, shape.lanes, shape.lanes, shape.lanes, b_final ? "B決勝" : "準決勝",
                  b_final ? 4 : 2,
                  grouped_target ? std::optional<std::string>("一般") : std::nullopt);
    event.Run();
    const int32_t event_id = static_cast<int32_t>(db.LastInsertId());

    for (int r = 0; r < shape.rounds; ++r) {
      rounds.push_back({event_id, r});
      for (int h = 1; h <= shape.heats; ++h) {
        // Times in hundredths, close enough together for ties within and across heats.
        std::vector<std::pair<int, int>> times;  // (time, lane)
        for (int l = 1; l <= shape.lanes; ++l) times.push_back({uniform(1040, 1120), l});
        std::sort(times.begin(), times.end());
        std::vector<int> place_of(shape.lanes + 1);
        for (int i = 0; i < shape.lanes; ++i) place_of[times[i].second] = i + 1;

        for (int l = 1; l <= shape.lanes; ++l) {
          const auto& group = groups[uniform(0, 4)];
          const int number = bib++;
          Statement& s = relay ? relay_slot : slot;
          s.Reset();
          if (relay) {
            s.BindAll(event_id, r, h, l, affiliation(number) + " " + std::to_string(number), group,
                      affiliation(number));
          } else {
            s.BindAll(event_id, r, h, l, number, "選手" + std::to_string(number), group,
                      affiliation(number));
          }
          s.Run();

          int time = 0;
          for (const auto& [t, lane] : times) {
            if (lane == l) time = t;
          }
          const bool started = uniform(1, 20) != 1;
          const bool detailed = uniform(1, 3) != 1;
          result.Reset();
          result.BindAll(
              event_id, r, h, l, place_of[l], l, started ? std::optional<int>(time) : std::nullopt,
              started && detailed ? std::optional<int>(time * 10 + uniform(0, 9)) : std::nullopt);
          result.Run();
        }
      }
    }
  }
  db.Execute(
      "INSERT INTO [マスタ_大会記録ヘッダ] ([マスタ名称], [表示順], [計測単位], [新記録備考表示],"
      " [タイ記録備考表示]) VALUES ('大会記録', 1, 0, '大会新', '大会タイ')");
  const int64_t master = db.LastInsertId();
  db.Execute(
      "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録])"
      " VALUES (?, '*', '100m', 1060), (?, '*', '4×100mR', 1060)",
      master, master);
  tx.Commit();
  return rounds;
}

int32_t BuildLargeCompetitorMaster(Database& db, int competitors) {
  Transaction tx(db);
  db.Execute("INSERT INTO [マスタ_競技者M名称] ([マスタ名称], [表示順]) VALUES ('大会', 1)");
  const int32_t master = static_cast<int32_t>(db.LastInsertId());
  Statement person = db.Prepare(
      "INSERT INTO [マスタ_競技者詳細] ([マスタID], [ナンバー], [競技者名], [競技者名カナ], [学年],"
      " [所属], [所属カナ], [都道府県], [無効]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  static const char* const kPrefectures[] = {"東京", "大阪", "京都", "北海道", "沖縄"};
  for (int i = 1; i <= competitors; ++i) {
    const bool shared = i % 50 == 0;
    const int bib = shared ? i - 1 : i;
    person.Reset();
    person.BindAll(master, bib, "選手" + std::to_string(i), "センシュ" + std::to_string(i),
                   std::to_string(1 + i % 3), "第" + std::to_string(i % 40) + "高校",
                   "ダイコウコウ", kPrefectures[i % 5], shared ? 1 : 0);
    person.Run();
  }
  db.Execute("UPDATE [マスタ_実施競技] SET [使用マスタID] = ?", master);
  db.Execute(
      "INSERT OR IGNORE INTO [マスタ_実施競技_更新回数] ([ID]) SELECT [ID] FROM [マスタ_実施競技]");
  tx.Commit();
  return master;
}

}  // namespace ryvale::test
