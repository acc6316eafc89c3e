#pragma once
// A small MARK5 export made by hand: the eleven files as UTF-8 lines (a header line first), the
// source the import reads them from, and the folder they are written to in Shift-JIS.

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "exchange/import_fixture.h"
#include "exchange/mark5_import.h"

namespace ryvale::test {

using Mark5Export = std::map<std::string, std::vector<std::string>>;

// Two classes; 100m in heats and a final (and a semi-final line MARK5 numbers 2), a 4x400m relay
// final and a long jump with a qualifying round and a final.
inline Mark5Export SampleExport() {
  return {
      {"競技会情報.txt",
       {"印刷競技会名称,競技会コード,競技場名,競技場コード,主管陸協名称,主管陸協コード,主催団体名",
        "第50回県選手権,3301234,県総合運動公園,331010,岡山陸協,33,岡山陸上競技協会"}},
      {"クラス.txt", {"クラスコード,クラス名", "1,一般男子", "2,一般女子"}},
      {"種目.txt",
       {"種目コード,種目名,種目種類,記録最大", "002,100m,1,99.99", "603,4×400mR,7,9:59.99",
        "073,走幅跳,9,"}},
      {"選手.txt",
       {"選手コード,ナンバー,選手名,選手名カナ,学年,所属コード,都道府県コード",
        "A1,101,山田 太郎,ﾔﾏﾀﾞ ﾀﾛｳ,3,S1,33", "A2,102,鈴木 一郎,,2,S2,34",
        "A3,103,佐藤 次郎,,１　,S1,33", "B1,201,田中 一,,2,S1,33", "B2,202,中村 二,,2,S1,33",
        "B3,203,小林 三,,1,S1,33", "B4,204,加藤 四,,1,S1,33", "W1,301,高橋 花子,,3,S2,34",
        "W2,302,伊藤 恵,,2,S2,34"}},
      {"所属.txt", {"所属コード,所属名", "S1,岡山ＡＣ", "S2,広島大"}},
      {"都道府県.txt", {"都道府県コード,都道府県名", "33,岡山", "34,広島"}},
      {"スケジュール.txt",
       {"競技日,クラスコード,種目コード,ラウンド番号,ラウンド名,組数,レーン数,基準１,基準２,開始時"
        "刻,招集時刻",
        "2009/05/03,1,002,1,予選,2,8,2,2,10:00,09:40", "2009/05/04,1,002,4,決勝,1,8,,,14:00,13:40",
        "2009/5/3,1,603,4,決勝,1組,8,,,15:00,14:40", "2009/05/02,2,073,4,決勝,1,12,,,11:00,10:30",
        "2009/05/04,1,002,2,準決勝,1,8,,,,"}},
      {"記録.txt",
       {"クラスコード,種目コード,ラウンド番号,組,レーン,選手コード,チーム名,チーム名カナ,都道府県コ"
        "ード,記録,順位,記録数値,事由印字,新印字,風向風速",
        // Heat 1 in file order lane 5 first: placed rows go by place.
        "1,002,1,1,5,A3,,,,10.80,2,1080,,,+0.4", "1,002,1,1,4,A1,,,,10.50,1,1050,,,+1.2",
        "1,002,1,2,3,A2,,,,,,,DNS,,", "1,002,4,1,4,A1,,,,10.40,1,1040,,大会新,-0.3",
        "1,603,4,1,3,,岡山ＡＣ,ｵｶﾔﾏｴｰｼｰ,33,3:15.00,1,31500,,,",
        // The qualifying round of the long jump is not taken: its final shares the trial rows.
        "2,073,1,1,1,W1,,,,6.00,1,600,,Q,+1.0", "2,073,4,1,1,W1,,,,6.20,1,620,,,+2.4",
        "2,073,4,2,0,W2,,,,5.80,2,580,,,+1.0"}},
      {"リレー詳細.txt",
       {"クラスコード,種目コード,ラウンド番号,組,レーン,走者番号,オーダー,選手コード",
        "1,603,4,1,3,1,2,B1", "1,603,4,1,3,2,1,B2", "1,603,4,1,3,3,3,B3", "1,603,4,1,3,4,9,B4"}},
      {"幅投詳細.txt",
       {"クラスコード,種目コード,ラウンド番号,組,試技順,試技番号,記録数値,風",
        "2,073,4,1,1,1,600,+1.5", "2,073,4,1,1,2,620,+2.4", "2,073,4,1,1,3,610,-0.3",
        "2,073,4,2,2,1,580,+1.0"}},
      {"審判.txt",
       {"審判番号,日本語審判名称,日本語審判氏名", "2,跳躍審判長,鈴木　花子",
        "1,トラック審判長,山本 一郎", "3,記録主任,田村 正", "4,総務,"}},
  };
}

// The files in CP932 with CR LF; a file missing from the map is missing.
inline exchange::Mark5Source SourceOf(const Mark5Export& files) {
  return [files](const std::string& name) -> std::optional<std::string> {
    auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return Sjis(it->second);
  };
}

inline void WriteExport(const std::filesystem::path& folder, const Mark5Export& files) {
  std::filesystem::create_directories(folder);
  for (const auto& [name, lines] : files) {
    std::ofstream(folder / name, std::ios::binary) << Sjis(lines);
  }
}

}  // namespace ryvale::test
