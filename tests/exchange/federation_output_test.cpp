// The federation record-application files from one small meet, byte for byte; the rules of
// their columns as tables; the trial import from field-input workbooks; unwritable targets and
// the round trip through the federation import.

#include "exchange/federation_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "core/cp932.h"
#include "core/error_handling.h"
#include "core/result_values.h"
#include "core/schema.h"
#include "core/selection_helpers.h"
#include "exchange/federation_format.h"
#include "exchange/federation_import.h"
#include "exchange/federation_output_fixture.h"
#include "exchange/import_fixture.h"
#include "office/office_service.h"
#include "office/xlsx/workbook.h"
#include "output/excel/excel_templates.h"
#include "output/excel/field_input.h"
#include "output/status_meet_fixture.h"
#include "ranking/checks_fixture.h"
#include "support/build_paths.h"

namespace ryvale::exchange {
namespace {

namespace fs = std::filesystem;

// The rows of `sql`, each as its columns joined by "|".
std::vector<std::string> JoinedRows(Database& db, const std::string& sql) {
  std::vector<std::string> out;
  Statement st = db.Prepare(sql);
  while (st.Step()) {
    std::string r;
    for (int c = 0; c < st.ColumnCount(); ++c) r += (c ? "|" : "") + st.Text(c);
    out.push_back(r);
  }
  return out;
}

// The six files of the fixture meet, prefecture default 岡山, overall option "する".
const std::vector<std::string> kGolden[7] = {
    {},
    {
        "競技会名,競技会コード,競技場,競技場コード,開催都道府県,開催年,開催期間,競技実施月日,"
        "競技開始時間,クラス（○○の部）,性別,種目,ハ"
        "ードルの規格,ラウンド（予選など）,ラウンド通過条件,組,レーン／試技順,順位,選手区分,"
        "ナンバー,選手名／チーム名,（未使用）,氏名フリガ"
        "ナ,所属,氏名アルファベット,学年,登録都道府県,記録,新記録（大会新など）,風速,"
        "ラウンド通過（Ｑ、ｑ等）,備考,生年月日,通過タイム：4"
        "00ｍ,通過タイム：800ｍ,通過タイム：1000ｍ,通過タイム：1200ｍ,通過タイム：1600ｍ,"
        "通過タイム：2000ｍ,通過タイム：2"
        "400ｍ,通過タイム：2800ｍ,通過タイム：3000ｍ,通過タイム：3200ｍ,通過タイム：3600ｍ,"
        "通過タイム：4000ｍ,通過タイム"
        "：4400ｍ,通過タイム：4800ｍ,通過タイム：5000ｍ,通過タイム：5200ｍ,通過タイム：5600ｍ,"
        "通過タイム：6000ｍ,通過タ"
        "イム：6400ｍ,通過タイム：6800ｍ,通過タイム：7000ｍ,通過タイム：7200ｍ,通過タイム：7600ｍ,"
        "通過タイム：8000ｍ,通"
        "過タイム：8400ｍ,通過タイム：8800ｍ,通過タイム：9000ｍ,通過タイム：9200ｍ,"
        "通過タイム：9600ｍ",
        "県陸上競技選手権,24330123,県営陸上競技場,331010,岡山陸協,2024,05/03-05/04,05/"
        "03*,10:00,一般"
        "男子,男子,100m,,予選,2組1着+2,1,4,1,,101,山田 太郎,,ﾔﾏﾀﾞ "
        "ﾀﾛｳ,岡山ＡＣ,,3,岡山,10.52*,大会新"
        ",+0.8*,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,",
        "県陸上競技選手権,24330123,県営陸上競技場,331010,岡山陸協,2024,05/03-05/04,05/"
        "03*,10:00,一般"
        "男子オープン,男子,100m,,予選,2組1着+2,1,5,2,,102,鈴木 一郎,,ｽｽﾞｷ "
        "ｲﾁﾛｳ,広島大,,2,広島,10.80*"
        ",,+0.8*,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,",
        "県陸上競技選手権,24330123,県営陸上競技場,331010,岡山陸協,2024,05/03-05/04,05/"
        "03*,10:00,一般"
        "男子,男子,100m,,予選,2組1着+2,2,6,1,,104,田中 四郎,,ﾀﾅｶ ｼﾛｳ,岡山工,,,岡山,10.90*,,,,,,,"
        ",,,,,,,,,,,,,,,,,,,,,,,,,,,",
        "県陸上競技選手権,24330123,県営陸上競技場,331010,岡山陸協,2024,05/03-05/04,05/"
        "03*,10:00,一般"
        "男子,男子,100m,,予選,2組1着+2,2,3,,,103,佐藤 次郎,,ｻﾄｳ ｼﾞﾛｳ,岡山ＡＣ,,1,岡山,,,,,欠場 "
        "県新,,"
        ",,,,,,,,,,,,,,,,,,,,,,,,,,,,",
        "県陸上競技選手権,24330123,県営陸上競技場,331010,岡山陸協,2024,05/03-05/04,05/"
        "03*,15:00,一般"
        "男子,男子,100m,,決勝,2組,1,4,1,,101,山田 太郎,,ﾔﾏﾀﾞ ﾀﾛｳ,岡山ＡＣ,,3,岡山,10.40*,大会新 "
        "大会タ"
        "イ,0.0*,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,",
        "県陸上競技選手権,24330123,県営陸上競技場,331010,岡山陸協,2024,05/03-05/04,05/"
        "03*,15:00,一般"
        "男子,男子,100m,,決勝,2組,2,5,1,,104,田中 四郎,,ﾀﾅｶ ｼﾛｳ,岡山工,,,岡山,10.60*,,-0.3*,,,,"
        ",,,,,,,,,,,,,,,,,,,,,,,,,,,,",
        "県陸上競技選手権,24330123,県営陸上競技場,331010,岡山陸協,2024,05/03-05/04,05/"
        "03*,15:00,一般"
        "男子,男子,100m,,決勝総合,2組,,,1,,101,山田 太郎,,ﾔﾏﾀﾞ ﾀﾛｳ,岡山ＡＣ,,3,岡山,10.40*,大会新 "
        "大会タ"
        "イ,0.0*,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,",
        "県陸上競技選手権,24330123,県営陸上競技場,331010,岡山陸協,2024,05/03-05/04,05/"
        "03*,15:00,一般"
        "男子,男子,100m,,決勝総合,2組,,,2,,104,田中 四郎,,ﾀﾅｶ ｼﾛｳ,岡山工,,,岡山,10.60*,,-0.3*,,,,"
        ",,,,,,,,,,,,,,,,,,,,,,,,,,,,",
    },
    {
        "競技会名,競技会コード,競技場,競技場コード,開催都道府県,開催年,開催期間,競技実施月日,"
        "競技開始時間,クラス（○○の部）,性別,種目,ラ"
        "ウンド（予選など）,ラウンド通過条件,組,レーン／試技順,順位,選手区分,選手名／チーム名,"
        "（未使用）,氏名フリガナ,登録都道府県,記録,新"
        "記録（大会新など）,ラウンド通過（Ｑ、ｑ等）,備考,１走：ナンバー,１走：選手名,"
        "１走：選手名フリガナ,１走：所属,１走：登録都道府県,１走"
        "：学年,１走：生年月日,２走：ナンバー,２走：選手名,２走：選手名フリガナ,２走：所属,"
        "２走：登録都道府県,２走：学年,２走：生年月日,３走"
        "：ナンバー,３走：選手名,３走：選手名フリガナ,３走：所属,３走：登録都道府県,３走：学年,"
        "３走：生年月日,４走：ナンバー,４走：選手名,４"
        "走：選手名フリガナ,４走：所属,４走：登録都道府県,４走：学年,４走：生年月日",
        "県陸上競技選手権,24330123,県営陸上競技場,331010,岡山陸協,2024,05/03-05/04,05/"
        "04*,16:00,一般"
        "男子,男子,4×100mR,決勝,1組,1,4,1,,岡山ＡＣ,,ｵｶﾔﾏｴｰｼｰ,岡山,41.23*,,,,103,佐藤 次郎,サトウ "
        "ジ"
        "ロウ,岡山ＡＣ,岡山,1,,101,山田 太郎,やまだ たろう,岡山ＡＣ,岡山,3,,,外部 五郎,ガイブ "
        "ゴロウ,,,2,,,,,,,,",
    },
    {
        "競技会名,競技会コード,競技場,競技場コード,開催都道府県,開催年,開催期間,競技実施月日,"
        "競技開始時間,クラス（○○の部）,性別,種目,投"
        "てきの規格,ラウンド（予選など）,ラウンド通過条件,組,レーン／試技順,順位,選手区分,ナンバー,"
        "選手名／チーム名,（未使用）,氏名フリガナ"
        ",所属,氏名アルファベット,学年,登録都道府県,記録,新記録（大会新など）,風速,"
        "ラウンド通過（Ｑ、ｑ等）,備考,生年月日,1回目：記録,1"
        "回目：風速,2回目：記録,2回目：風速,3回目：記録,3回目：風速,4回目：記録,4回目：風速,"
        "5回目：記録,5回目：風速,6回目：記録,6"
        "回目：風速",
        "県陸上競技選手権,24330123,県営陸上競技場,331010,岡山陸協,2024,05/03-05/04,05/"
        "03*,11:00,一般"
        "女子,女子,走幅跳,,決勝,,,1,1,,201,高橋 花子,,ﾀｶﾊｼ "
        "ﾊﾅｺ,岡山ＡＣ,,3,岡山,6m20,大会新,+2.2*,,,,"
        "6m10,+1.8*,,,,,,,,,,",
        "県陸上競技選手権,24330123,県営陸上競技場,331010,岡山陸協,2024,05/03-05/04,05/"
        "03*,11:00,一般"
        "女子,女子,走幅跳,,決勝,,,3,2,,203,小林 三,,ｺﾊﾞﾔｼ ﾐﾂ,岡山ＡＣ,,1,岡山,5m80,,0.0*,,,,5m80,"
        "0.0*,,,,,,,,,,",
        "県陸上競技選手権,24330123,県営陸上競技場,331010,岡山陸協,2024,05/03-05/04,05/"
        "03*,11:00,一般"
        "女子,女子,走幅跳,,決勝,,,2,,,202,伊藤 恵,,ｲﾄｳ "
        "ﾒｸﾞﾐ,広島大,,2,広島,記録なし,,,,,,,,,,,,,,,,,",
        "県陸上競技選手権,24330123,県営陸上競技場,331010,岡山陸協,2024,05/03-05/04,05/"
        "03*,11:00,一般"
        "女子,女子,走幅跳,,決勝,,,4,,,201,高橋 花子,,ﾀｶﾊｼ "
        "ﾊﾅｺ,岡山ＡＣ,,3,岡山,,,,,欠場,,,,,,,,,,,,,",
    },
    {
        "競技会名,競技会コード,競技場,競技場コード,開催都道府県,開催年,開催期間,競技実施月日,"
        "競技開始時間,クラス（○○の部）,性別,種目,ラ"
        "ウンド（予選など）,ラウンド通過条件,組,レーン／試技順,順位,選手区分,ナンバー,"
        "選手名／チーム名,（未使用）,氏名フリガナ,所属,氏名ア"
        "ルファベット,学年,登録都道府県,記録,新記録（大会新など）,ラウンド通過（Ｑ、ｑ等）,備考,"
        "生年月日,１回目：高さ,１回目：判定,２回目："
        "高さ,２回目：判定,３回目：高さ,３回目：判定,４回目：高さ,４回目：判定,５回目：高さ,"
        "５回目：判定,６回目：高さ,６回目：判定,７回目："
        "高さ,７回目：判定,８回目：高さ,８回目：判定,９回目：高さ,９回目：判定,１０回目：高さ,"
        "１０回目：判定,１１回目：高さ,１１回目：判定,"
        "１２回目：高さ,１２回目：判定,１３回目：高さ,１３回目：判定,１４回目：高さ,１４回目：判定,"
        "１５回目：高さ,１５回目：判定,１６回目：高"
        "さ,１６回目：判定,１７回目：高さ,１７回目：判定,１８回目：高さ,１８回目：判定,"
        "１９回目：高さ,１９回目：判定,２０回目：高さ,２０回目"
        "：判定,２１回目：高さ,２１回目：判定,２２回目：高さ,２２回目：判定,２３回目：高さ,"
        "２３回目：判定,２４回目：高さ,２４回目：判定,２５"
        "回目：高さ,２５回目：判定,２６回目：高さ,２６回目：判定,２７回目：高さ,２７回目：判定,"
        "２８回目：高さ,２８回目：判定,２９回目：高さ,"
        "２９回目：判定,３０回目：高さ,３０回目：判定",
        "県陸上競技選手権,24330123,県営陸上競技場,331010,岡山陸協,2024,05/03-05/04,05/"
        "04*,13:00,一般"
        "男子,男子,走高跳,決勝,,,1,1,,102,鈴木 一郎,,ｽｽﾞｷ ｲﾁﾛｳ,広島大,,2,広島,1m85,,,,,,,,,,,,,,,"
        ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,",
        "県陸上競技選手権,24330123,県営陸上競技場,331010,岡山陸協,2024,05/03-05/04,05/"
        "04*,13:00,一般"
        "男子,男子,走高跳,決勝,,,2,,,103,佐藤 次郎,,ｻﾄｳ "
        "ｼﾞﾛｳ,岡山ＡＣ,,1,岡山,,,,記録なし,,,,,,,,,,,,,"
        ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,",
    },
    {
        "競技会名,競技会コード,競技場,競技場コード,開催都道府県,開催年,開催期間,競技実施月日,"
        "競技開始時間,クラス（○○の部）,性別,種目,順"
        "位,選手区分,ナンバー,選手名／チーム名,（未使用）,氏名フリガナ,所属,氏名アルファベット,"
        "学年,登録都道府県,記録,新記録（大会新など）"
        ",備考,生年月日,１種目め：記録,１種目め：風速,１種目め：得点,２種目め：記録,２種目め：風速,"
        "２種目め：得点,３種目め：記録,３種目め："
        "風速,３種目め：得点,４種目め：記録,４種目め：風速,４種目め：得点,５種目め：記録,"
        "５種目め：風速,５種目め：得点,６種目め：記録,６種目"
        "め：風速,６種目め：得点,７種目め：記録,７種目め：風速,７種目め：得点,８種目め：記録,"
        "８種目め：風速,８種目め：得点,９種目め：記録,９"
        "種目め：風速,９種目め：得点,１０種目め：記録,１０種目め：風速,１０種目め：得点,"
        "走幅跳１回目：記録,走幅跳１回目：風速,走幅跳２回目：記"
        "録,走幅跳２回目：風速,走幅跳３回目：記録,走幅跳３回目：風速",
        "県陸上競技選手権,24330123,県営陸上競技場,331010,岡山陸協,2024,05/03-05/04,05/"
        "04*,,一般男子,男子"
        ",十種競技,1,,104,田中 四郎,,ﾀﾅｶ ｼﾛｳ,岡山工,,,岡山,7012,,,,,,,,,,,,,,,,,,,,,,,,,,,,,"
        ",,,,,,,,,,",
    },
    {
        "競技会名,競技会コード,競技場,競技場コード,開催都道府県,開催年,開催期間,競技実施月日,"
        "競技開始時間,クラス（○○の部）,性別,種目,順"
        "位,選手区分,ナンバー,選手／チーム,選抜・混成チーム,フリガナ,所属,学年,登録都道府県,記録,"
        "新記録,備考,生年月日,時計,５ｋｍ,１０"
        "ｋｍ,１５ｋｍ,２０ｋｍ,前半,２５ｋｍ,３０ｋｍ,３５ｋｍ,４０ｋｍ,４５ｋｍ,５０ｋｍ,"
        "１００ｋｍ",
        "県陸上競技選手権,24330123,県営陸上競技場,331010,岡山陸協,2024,05/03-05/04,05/"
        "04*,09:00,一般"
        "男子,男子,マラソン,1,,101,山田 太郎,,ﾔﾏﾀﾞ "
        "ﾀﾛｳ,岡山ＡＣ,3,岡山,2:15:30*,,,,手動1/1秒,,,,,,,,"
        ",,,,",
        "県陸上競技選手権,24330123,県営陸上競技場,331010,岡山陸協,2024,05/03-05/04,05/"
        "04*,09:00,一般"
        "男子,男子,マラソン,,,103,佐藤 次郎,,ｻﾄｳ "
        "ｼﾞﾛｳ,岡山ＡＣ,1,岡山,,,途中棄権,,手動1/1秒,,,,,,,,,,,,",
    },
};

class FederationOutputTest : public test::ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    ids_ = test::BuildFederationMeet(db_);
    Mod3030::SelectAllEvents(db_);
    out_ = dir_.path() / "out";
    fs::create_directories(out_);
  }
  // The file of a kind as UTF-8 lines.
  std::vector<std::string> Write(int kind, FederationOutput& w, int option = 1) {
    const std::string name = "24330123" + FederationFileSuffix(kind);
    EXPECT_TRUE(w.OutputCSV_00Main(kind, out_, name, option, dir_.path() / "in"));
    return Lines(out_ / name);
  }
  static std::vector<std::string> Lines(const fs::path& p) {
    const std::string text = cp932::Decode(test::ReadBytes(p));
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
      const size_t end = text.find("\r\n", at);
      if (end == std::string::npos) {
        lines.push_back(text.substr(at) + "<no CR LF>");
        break;
      }
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  static void CheckReadBack(Database& back);
  FederationOutput Writer() {
    FederationOutput w(db_, nullptr);
    w.GetMstProperty();
    w.GetNewRecString();
    return w;
  }

  test::FederationMeetIds ids_;
  fs::path out_;
};

TEST_F(FederationOutputTest, SixFilesOfTheMeetByteForByte) {
  FederationOutput w = Writer();
  w.PrefectureDefault = "岡山";
  const int fields[7] = {0, 62, 54, 45, 91, 62, 38};
  for (int kind = 1; kind <= 6; ++kind) {
    const std::vector<std::string> got = Write(kind, w);
    EXPECT_EQ(got, kGolden[kind]) << "kind " << kind;
    // The header is the one the import knows, and every line keeps the kind's field count.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got[0], FederationHeaderLine(kind));
    for (const std::string& line : got) {
      EXPECT_EQ(std::count(line.begin(), line.end(), ',') + 1, fields[kind]) << line;
    }
  }
  EXPECT_EQ(w.RunMessages, "");
}

}  // namespace
}  // namespace ryvale::exchange

namespace ryvale::exchange {
namespace {

TEST(FederationColumns, PropertyChecksAndTheYearRule) {
  struct Case {
    const char* code;
    const char* first_day;
    const char* expected;
  };
  const Case cases[] = {
      {"24330123", "2024/05/03", ""},
      {"24330123", "2025/02/10", ""},
      {"24330123", "2025/04/01", "●007 競技会コードの頭2桁と開催年が一致していません\r\n"},
      {"24330123", "2023/12/01", "●007 競技会コードの頭2桁と開催年が一致していません\r\n"},
      {"24330123", "2026/01/10", "●007 競技会コードの頭2桁と開催年が一致していません\r\n"},
      {"2433012", "2024/05/03", "●003 競技会コードの桁数が違います\r\n"},
      {"", "2024/05/03", "●002 競技会コードが未設定です\r\n"},
      {"24330123", "", "●006 開催期日が未設定です\r\n"},
  };
  for (const Case& c : cases) {
    FederationMeetValues m;
    m.MeetName = "大会";
    m.VenueName = "競技場";
    m.VenueCode = "331010";
    m.MeetAssociation = "岡山陸協";
    m.MeetCode = c.code;
    m.FirstDay = c.first_day;
    m.MeetYear = std::string(c.first_day).substr(0, std::min<size_t>(4, strlen(c.first_day)));
    const std::string period = *c.first_day ? std::string(c.first_day).substr(5) : "";
    EXPECT_EQ(FederationPropertyMessages(m, period), c.expected) << c.code << " " << c.first_day;
  }
  FederationMeetValues empty;
  EXPECT_EQ(
      FederationPropertyMessages(empty, ""),
      "●001 競技会名が未設定です\r\n●002 競技会コードが未設定です\r\n●004 競技場名が未設定です"
      "\r\n●005 競技場コードが未設定です\r\n●008 陸協名(開催都道府県)が未設定です\r\n"
      "●006 開催期日が未設定です\r\n");
}

TEST(FederationColumns, ClassTextsAndSexWords) {
  struct Case {
    const char* row_division;
    const char* class_text;
    const char* sex;
  };
  const Case cases[] = {
      {"一般女子", "一般女子", "女子"},
      {"中学男子", "中学男子", "男子"},
      {"マスターズW50", "マスターズW50", "女子"},
      {"M40", "M40", "男子"},
      {"女子MIX", "女子MIX", "男子"},
      {"一般", "一般", "男子"},
      {"マスターズＷ60", "マスターズＷ60", "女子"},
      {"w35", "w35", "女子"},
      {"", "一般男子", "男子"},
      {" オープン ", "一般男子オープン", "男子"},
  };
  for (const Case& c : cases) {
    const std::string t = ClassText(c.row_division, "一般男子", "オープン");
    EXPECT_EQ(t, c.class_text);
    EXPECT_EQ(Frm4080::GetSeibetsu(t), c.sex) << t;
  }
  // A ranking group without a sign is filed under the sex of its event's division.
  const Case women[] = {
      {"一般", "一般", "女子"},
      {"高校", "高校", "女子"},
      {"M40", "M40", "男子"},
      {"", "一般女子", "女子"},
  };
  for (const Case& c : women) {
    const std::string t = ClassText(c.row_division, "一般女子", "オープン");
    EXPECT_EQ(t, c.class_text);
    EXPECT_EQ(Frm4080::GetSeibetsu(t, "一般女子"), c.sex) << t;
  }
  EXPECT_EQ(Frm4080::CutSeibetsu("中3女"), "中3");
  EXPECT_EQ(Frm4080::CutSeibetsu("3男"), "3");
  EXPECT_EQ(Frm4080::CutSeibetsu(""), "");
}

TEST(FederationColumns, RemarkSplitKeepsTheWordsOrder) {
  const std::vector<std::string> words = {"大会新", "大会タイ"};
  struct Case {
    const char* remark;
    const char* found;
    const char* rest;
  };
  const Case cases[] = {
      {"県新 大会新", "大会新", "県新"},
      {"大会新 大会新", "大会新", ""},
      {"大会タイ 大会新", "大会新 大会タイ", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const Frm4080::SplitRemark s = Frm4080::SeparateBiko(c.remark, words);
    EXPECT_EQ(s.new_record, c.found) << c.remark;
    EXPECT_EQ(s.rest, c.rest) << c.remark;
  }
  const Frm4080::SplitRemark none = Frm4080::SeparateBiko(" 県新 ", {std::string()});
  EXPECT_EQ(none.new_record, "");
  EXPECT_EQ(none.rest, "県新");
  EXPECT_EQ(RemarkField("欠場", "県新"), "欠場 県新");
  EXPECT_EQ(RemarkField("", ""), "");
  EXPECT_EQ(RemarkField("記ﾅｼ", ""), "記録なし");
}

TEST(FederationColumns, StarredTimesAndWinds) {
  struct Case {
    std::string got;
    const char* expected;
  };
  const Case cases[] = {
      {Star(Mod0000::FormatTime(1052, 0, 0)), "10.52*"},
      {Star(WindText(8)), "+0.8*"},
      {Star(WindText(0)), "0.0*"},
      {Star(WindText(-3)), "-0.3*"},
      {Star(Mod0000::FormatTime(35234, 1, 0)), "3:52.34*"},
      {Star(Mod0000::FormatTime(21530, 3, 0)), "2:15:30*"},
      {Star(Mod0000::FormatTime(5930, 3, 0)), "59:30*"},
      {Star(WindText(std::nullopt)), ""},
      {Star(Mod0000::FormatTime(std::nullopt, 0, 0)), ""},
      {WindText(123), "+12.3"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

TEST(FederationColumns, QualifyTextAndOverallFlag) {
  EXPECT_EQ(QualifyText(0, 3, 2, 2), "3組2着+2");
  EXPECT_EQ(QualifyText(1, 2, 0, 8), "2組0着+8");
  EXPECT_EQ(QualifyText(0, 2, 0, 0), "2組");
  EXPECT_EQ(QualifyText(2, 1, 3, 3), "1組");
  EXPECT_EQ(QualifyText(0, 0, 2, 2), "");
  struct Case {
    int option;
    int heats;
    int divisions;
    const char* name;
    bool overall;
  };
  const Case cases[] = {
      {0, 2, 2, "決勝", false}, {1, 1, 1, "決勝", false}, {1, 2, 1, "決勝", true},
      {1, 1, 2, "決勝", true},  {1, 1, 0, "", false},     {2, 2, 2, "", false},
      {2, 2, 1, "決勝", true},  {2, 1, 1, "決勝", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OverallFlag(c.option, c.heats, c.divisions, c.name), c.overall)
        << c.option << " " << c.heats << " " << c.divisions << " " << c.name;
  }
}

}  // namespace
}  // namespace ryvale::exchange

namespace ryvale::exchange {
namespace {

// A field-input workbook from the build's template, one competitor row filled.
xlsx::Workbook InputBook(const char* template_name) {
  return xlsx::Workbook::Open(fs::path(RYVALE_BUILD_DIR) / template_name);
}

class FederationTrialTest : public FederationOutputTest {
 protected:
  fs::path In() { return dir_.path() / "in"; }
  // The long jump workbook with the first competitor's six trials (given in cm and tenths,
  // typed in metres and m/s as the judges do) and the best cell as shown.
  void LongJumpBook(const std::vector<std::pair<int, int>>& trials, const char* best,
                    int order = 1) {
    xlsx::Workbook wb = InputBook("フィールド入力2.xlsx");
    xlsx::Sheet& s = wb.sheet(wb.ActiveSheet());
    s.SetNumber(5, 4, order);
    for (size_t k = 0; k < trials.size(); ++k) {
      s.SetNumber(5, 9 + 2 * static_cast<int>(k), trials[k].first / 100.0);
      s.SetNumber(5, 10 + 2 * static_cast<int>(k), trials[k].second / 10.0);
    }
    s.SetText(5, 21, best);
    fs::create_directories(In());
    wb.Save(In() / "24330123_一般女子 走幅跳.xlsx");
  }
  std::vector<std::string> LongJumpRows(FederationOutput& w) {
    w.ExcelStarted = true;
    SelectedEvents = {static_cast<int32_t>(ids_.long_jump), 0};
    return Write(3, w);
  }
  // The long jump's workbook the program writes from its own template, with the judges' cells
  // (column letter and row) filled, numbers as numbers and texts as texts.
  using Cell = std::variant<double, std::string>;
  fs::path OwnBook(const std::vector<std::pair<std::string, Cell>>& cells,
                   const char* name = "一般女子 走幅跳") {
    excel::SetTemplateFolderForTesting(RYVALE_BUILD_DIR);
    const fs::path sheets = dir_.path() / "sheets";
    fs::create_directories(sheets);
    ProgressPanel panel;
    const int64_t event = std::string(name) == "一般女子 走幅跳" ? ids_.long_jump : ids_.high_jump;
    EXPECT_EQ(Frm9290::OutputField(db_, panel, sheets, static_cast<int32_t>(event), 0, false), 1);
    excel::SetTemplateFolderForTesting({});
    const fs::path book = sheets / ("24330123_" + std::string(name) + ".xlsx");
    xlsx::Workbook wb = xlsx::Workbook::Open(book);
    xlsx::Sheet& s = wb.sheet(wb.ActiveSheet());
    for (const auto& [name, v] : cells) {
      const xlsx::CellRef c = *xlsx::ParseCell(name);
      if (const double* d = std::get_if<double>(&v)) {
        s.SetNumber(c.row, c.col, *d);
      } else {
        s.SetText(c.row, c.col, std::get<std::string>(v));
      }
    }
    wb.Save(book);
    return book;
  }
  // The workbook as saved by a program that computes nothing, then as a spreadsheet saves it.
  std::vector<std::pair<const char*, fs::path>> AsSaved(const fs::path& book) {
    std::vector<std::pair<const char*, fs::path>> books = {{"uncomputed", book}};
    fs::path computed;
    if (office::ConvertToXlsx(book, dir_.path() / "computed", &computed).ok) {
      books.push_back({"computed", computed});
    }
    return books;
  }
  // The trial columns 34 to 45 of the first row.
  static std::vector<std::string> Trials(const std::string& line) {
    std::vector<std::string> f;
    size_t at = 0;
    for (;;) {
      const size_t c = line.find(',', at);
      f.push_back(line.substr(at, c - at));
      if (c == std::string::npos) break;
      at = c + 1;
    }
    return {f.begin() + 33, f.end()};
  }
};

TEST_F(FederationTrialTest, TrialsTakenWhenTheWorkbookAgrees) {
  // The best cell is read for a status only: what it shows of the mark, or a remark typed on
  // the screen after the read-back, plays no part.
  db_.Execute(
      "UPDATE [マスタ_フィールド] SET [備考] = '大会新 県新' WHERE [種目ID] = ? AND [試技順] = 1",
      ids_.long_jump);
  LongJumpBook({{600, 12}, {0, 0}, {620, 22}, {610, 18}, {590, 20}, {605, 21}}, "6m20大会新");
  FederationOutput w = Writer();
  const std::vector<std::string> rows = LongJumpRows(w);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(Trials(rows[1]),
            (std::vector<std::string>{"6.00*", "+1.2*", "0.00*", "0.0*", "6.20*", "+2.2*", "6.10*",
                                      "+1.8*", "5.90*", "+2.0*", "6.05*", "+2.1*"}));
  // The other competitors are not in the workbook.
  EXPECT_EQ(w.RunMessages,
            "明細なし:一般女子 走幅跳 試技順3\r\n明細なし:一般女子 走幅跳 試技順2\r\n"
            "明細なし:一般女子 走幅跳 試技順4\r\n");
}

TEST_F(FederationTrialTest, EachFailedCheckHasItsLineAndTheFallback) {
  struct Case {
    std::vector<std::pair<int, int>> trials;
    const char* best;
    const char* prefix;
  };
  // The database: mark 6m20, official 6m10.
  const Case cases[] = {
      // The longest trial is no 6m20.
      {{{630, 10}}, "6m20", "最高記録不一致:"},
      // Wind-aided best; the best legal trial (wind 20 is legal) is 6m00, not 6m10.
      {{{620, 22}, {600, 20}}, "6m20", "公認記録不一致:"},
      // Wind 21 is not legal either: 6m10 at 21 does not count, 6m00 at 20 does.
      {{{620, 22}, {610, 21}, {600, 20}}, "6m20", "公認記録不一致:"},
      // The marks agree but the best cell shows a status the row has not.
      {{{620, 22}, {610, 20}}, "DQ", "最高記録不一致:"},
      // No trial at all for a row with a mark.
      {{}, "", "最高記録不一致:"},
      // A trial in centimetres is no mark of the long jump, as the read-back refuses it.
      {{{62000, 22}, {610, 20}}, "", "最高記録不一致:"},
  };
  for (const Case& c : cases) {
    LongJumpBook(c.trials, c.best);
    FederationOutput w = Writer();
    const std::vector<std::string> rows = LongJumpRows(w);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(w.RunMessages.substr(0, w.RunMessages.find("\r\n")),
              std::string(c.prefix) + "一般女子 走幅跳 試技順1")
        << c.best;
    EXPECT_EQ(Trials(rows[1]),
              (std::vector<std::string>{"6m10", "+1.8*", "", "", "", "", "", "", "", "", "", ""}))
        << c.best;
  }
  // 6m10 at wind 20 is the best legal trial and agrees.
  LongJumpBook({{620, 22}, {610, 20}}, "6m20");
  db_.Execute("UPDATE [マスタ_フィールド] SET [備考] = NULL WHERE [種目ID] = ?", ids_.long_jump);
  FederationOutput w = Writer();
  const std::vector<std::string> rows = LongJumpRows(w);
  EXPECT_EQ(Trials(rows[1])[0], "6.20*");
}

TEST_F(FederationTrialTest, MissingDamagedOrForeignWorkbooksGiveTheFallback) {
  db_.Execute("UPDATE [マスタ_フィールド] SET [備考] = NULL WHERE [種目ID] = ?", ids_.long_jump);
  const std::string expected_first = Trials(kGolden[3][1])[0];
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  const fs::path book = In() / "24330123_一般女子 走幅跳.xlsx";
  const Case cases[] = {
      {"none", [] {}},
      {"not a zip", [&] { std::ofstream(book, std::ios::binary) << "PK\x03\x04 broken"; }},
      {"another workbook", [&] { InputBook("Excel雛型.xlsx").Save(book); }},
  };
  for (const Case& c : cases) {
    fs::remove_all(In());
    fs::create_directories(In());
    c.make();
    FederationOutput w = Writer();
    const std::vector<std::string> rows = LongJumpRows(w);
    ASSERT_EQ(rows.size(), kGolden[3].size()) << c.what;
    EXPECT_EQ(Trials(rows[1])[0], expected_first) << c.what;
    EXPECT_EQ(w.RunMessages, "フィールド入力シートなし:一般女子 走幅跳\r\n") << c.what;
  }
}

// The workbook the program writes from its own template, filled in as its header says (marks in
// metres, winds in m/s, as numbers or as text, a foul as ×, the absent jumper's row left empty),
// read back into the meet, then into the federation file: every trial reaches 03LNG in one form
// and nothing is said, whether a spreadsheet computed the template's best cell or nothing did.
TEST_F(FederationTrialTest, ASheetFilledAsItsHeaderSaysGivesEveryTrial) {
  const struct {
    int order;
    std::vector<std::pair<std::string, Cell>> cells;
    const char* stored;  // 記録, 風, 公認記録, 公認風 after the read-back
    std::vector<std::string> trials;
  } rows[] = {
      {1,
       {{"I", 6.40}, {"J", 1.8}, {"K", 6.50}, {"L", 2.5}},
       "650|25|640|18",
       {"6.40*", "+1.8*", "6.50*", "+2.5*", "", "", "", "", "", "", "", ""}},
      {2,
       {{"I", "7.45"}, {"J", "+1.0"}, {"K", "×"}},
       "745|10||",
       {"7.45*", "+1.0*", "×", "", "", "", "", "", "", "", "", ""}},
      {3,
       {{"I", "7m45"}, {"J", 0.5}, {"K", "７．２０"}, {"L", "-0.3"}},
       "745|5||",
       {"7.45*", "+0.5*", "7.20*", "-0.3*", "", "", "", "", "", "", "", ""}},
  };
  std::vector<std::pair<std::string, Cell>> cells;
  for (const auto& r : rows) {
    for (const auto& [column, v] : r.cells) {
      cells.emplace_back(column + std::to_string(r.order + 4), v);
    }
  }
  const fs::path book = OwnBook(cells);
  test::ScriptedCheckDialogs checks;
  prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kYes};
  ASSERT_EQ(Frm9430::ImportExcelSheet(db_, book, {}), ids_.long_jump);
  EXPECT_TRUE(checks.data_checks.empty());
  for (const auto& r : rows) {
    EXPECT_EQ(db_.QueryText("SELECT IFNULL([記録], '') || '|' || IFNULL([風], '') || '|' ||"
                            " IFNULL([公認記録], '') || '|' || IFNULL([公認風], '')"
                            " FROM [マスタ_フィールド] WHERE [種目ID] = ? AND [試技順] = ?",
                            ids_.long_jump, r.order),
              r.stored)
        << r.order;
  }
  for (const auto& [what, from] : AsSaved(book)) {
    SCOPED_TRACE(what);
    fs::remove_all(In());
    fs::create_directories(In());
    fs::copy_file(from, In() / book.filename());
    FederationOutput w = Writer();
    const std::vector<std::string> lines = LongJumpRows(w);
    EXPECT_EQ(w.RunMessages, "");
    for (const auto& r : rows) {
      const auto line = std::find_if(lines.begin() + 1, lines.end(), [&](const std::string& l) {
        return l.find(",決勝,,," + std::to_string(r.order) + ",") != std::string::npos;
      });
      ASSERT_NE(line, lines.end()) << r.order;
      EXPECT_EQ(Trials(*line), r.trials) << r.order;
    }
  }
}

// A jumper who fouled every trial, written as the header says (×), on the program's own
// template: the meet's 記録なし (a mark of 0 typed on the screen) agrees with the sheet, so the
// file takes the fouls with nothing said; read back, the row is 記録なし and still in the file
// with its fouls, whether a spreadsheet computed the template's best cell or nothing did.
TEST_F(FederationTrialTest, ASheetOfFoulsOnlyIsNoRecordWithItsTrials) {
  const std::vector<std::pair<const char*, fs::path>> books =
      AsSaved(OwnBook({{"I6", "×"}, {"K6", "×"}, {"M6", "×"}}));
  const std::vector<std::string> fouls = {"×", "", "×", "", "×", "", "", "", "", "", "", ""};
  auto written = [&](const fs::path& from) {
    fs::remove_all(In());
    fs::create_directories(In());
    fs::copy_file(from, In() / books[0].second.filename());
    FederationOutput w = Writer();
    const std::vector<std::string> lines = LongJumpRows(w);
    // The others' trials are not on the sheet.
    EXPECT_EQ(w.RunMessages.find("試技順2"), std::string::npos) << w.RunMessages;
    const auto line = std::find_if(lines.begin() + 1, lines.end(), [](const std::string& l) {
      return l.find(",決勝,,,2,") != std::string::npos;
    });
    return line == lines.end() ? std::vector<std::string>() : Trials(*line);
  };
  for (const auto& [what, from] : books) {
    SCOPED_TRACE(what);
    EXPECT_EQ(written(from), fouls);
  }
  for (const auto& [what, from] : books) {
    SCOPED_TRACE(what);
    test::ScriptedCheckDialogs checks;
    prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kYes};
    ASSERT_EQ(Frm9430::ImportExcelSheet(db_, from, {}), ids_.long_jump);
    EXPECT_EQ(db_.QueryText("SELECT IFNULL([記録], '-') || '|' || IFNULL([失格棄権], '-')"
                            " FROM [マスタ_フィールド] WHERE [種目ID] = ? AND [試技順] = 2",
                            ids_.long_jump),
              "-|記ﾅｼ");
    EXPECT_EQ(written(from), fouls);
  }
}

// The high jump's workbook the program writes, filled in as its header line says (the heights in
// row 4 and the best in metres, each height's attempts as O, X and -): 103, 記録なし on the
// screen, failed three times at 1.80 and has no best to write; 104, absent at the call, has an
// empty row; 101 failed at 1.70 and the best shows 0, as the template shows a best of 0. Read
// back, the rows keep or take their status; written to 04HIG, every row takes its attempts and
// nothing is said of a best.
TEST_F(FederationTrialTest, AHighJumpSheetFilledAsItsHeaderSaysGivesEveryRowItsAttempts) {
  const char* const insert =
      "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [集計部門],"
      " [失格棄権]) VALUES (?, ?, ?, ?, '一般男子', ?)";
  db_.Execute(insert, ids_.high_jump, 3, 104, "田中 四郎", "欠場");
  db_.Execute(insert, ids_.high_jump, 4, 101, "山田 太郎", std::optional<std::string>());
  const fs::path book = OwnBook({{"I4", 1.70},
                                 {"J4", 1.75},
                                 {"K4", 1.80},
                                 {"L4", 1.85},
                                 {"M4", 1.90},
                                 {"I5", "O"},
                                 {"J5", "XO"},
                                 {"K5", "O"},
                                 {"L5", "XXO"},
                                 {"M5", "XXX"},
                                 {"AM5", 1.85},
                                 {"AN5", 1.0},
                                 {"K6", "XXX"},
                                 {"I8", "XXX"},
                                 {"AM8", 0.0}},
                                "一般男子 走高跳");
  test::ScriptedCheckDialogs checks;
  prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kYes};
  ASSERT_EQ(Frm9430::ImportExcelSheet(db_, book, {}), ids_.high_jump);
  EXPECT_EQ(JoinedRows(db_,
                       "SELECT [試技順], IFNULL([記録], ''), IFNULL([失格棄権], '')"
                       " FROM [マスタ_フィールド] WHERE [種目ID] = " +
                           std::to_string(ids_.high_jump) + " ORDER BY [試技順]"),
            (std::vector<std::string>{"1|185|", "2||記ﾅｼ", "3||欠場", "4||記ﾅｼ"}));

  fs::remove_all(In());
  fs::create_directories(In());
  fs::copy_file(book, In() / book.filename());
  FederationOutput w = Writer();
  w.ExcelStarted = true;
  SelectedEvents = {static_cast<int32_t>(ids_.high_jump), 0};
  const std::vector<std::string> lines = Write(4, w);
  EXPECT_EQ(w.RunMessages, "");
  // Each trial order's first five height pairs (columns 32 to 41).
  std::map<std::string, std::string> heights;
  for (size_t i = 1; i < lines.size(); ++i) {
    std::vector<std::string> f;
    std::stringstream line(lines[i]);
    for (std::string field; std::getline(line, field, ',');) f.push_back(field);
    f.resize(91);
    std::string pairs;
    for (size_t c = 31; c < 41; ++c) pairs += f[c] + (c < 40 ? "," : "");
    heights[f[15]] = pairs;
  }
  EXPECT_EQ(heights,
            (std::map<std::string, std::string>{{"1", "1.70,O,1.75,XO,1.80,O,1.85,XXO,1.90,XXX"},
                                                {"2", "1.70,,1.75,,1.80,XXX,1.85,,1.90,"},
                                                {"3", "1.70,,1.75,,1.80,,1.85,,1.90,"},
                                                {"4", "1.70,XXX,1.75,,1.80,,1.85,,1.90,"}}));
}

TEST_F(FederationTrialTest, HeightsAreThirtyPairs) {
  xlsx::Workbook wb = InputBook("フィールド入力1.xlsx");
  xlsx::Sheet& s = wb.sheet(wb.ActiveSheet());
  s.SetNumber(5, 4, 1);
  s.SetNumber(4, 9, 1.70);
  s.SetNumber(4, 10, 1.75);
  s.SetText(5, 9, "O");
  s.SetText(5, 10, "XO");
  s.SetNumber(5, 39, 1.85);
  fs::create_directories(In());
  wb.Save(In() / "24330123_一般男子 走高跳.xlsx");
  FederationOutput w = Writer();
  w.ExcelStarted = true;
  SelectedEvents = {static_cast<int32_t>(ids_.high_jump), 0};
  const std::vector<std::string> rows = Write(4, w);
  ASSERT_EQ(rows.size(), 3u);
  const std::string tail = rows[1].substr(rows[1].find("1m85"));
  EXPECT_EQ(tail.substr(0, 25), "1m85,,,,,1.70,O,1.75,XO,,");
  EXPECT_EQ(std::count(rows[1].begin(), rows[1].end(), ','), 90);
  // The second competitor is not in the workbook.
  EXPECT_EQ(w.RunMessages, "明細なし:一般男子 走高跳 試技順2\r\n");
}

TEST_F(FederationOutputTest, AValueWithACommaKeepsItsColumns) {
  db_.Execute("UPDATE [マスタ_エントリー] SET [所属] = 'A,B' WHERE [ナンバー] = 101");
  db_.Execute("UPDATE [マスタ_競技者詳細] SET [所属] = 'A,B' WHERE [ナンバー] = 101");
  FederationOutput w = Writer();
  SelectedEvents = {static_cast<int32_t>(ids_.m100), 0};
  const std::vector<std::string> rows = Write(1, w);
  ASSERT_GE(rows.size(), 2u);
  EXPECT_NE(rows[1].find(",A，B,"), std::string::npos) << rows[1];
  EXPECT_EQ(std::count(rows[1].begin(), rows[1].end(), ','), 61);
}

TEST_F(FederationOutputTest, AnUnwritableTargetEndsThatFileOnly) {
  FederationOutput w = Writer();
  Write(1, w);
  const std::string before = test::ReadBytes(out_ / "24330123_01TRK.csv");
  // A folder nobody may write in, root included.
  db_.Execute("UPDATE [マスタ_トラック記録] SET [記録] = 999");
  EXPECT_FALSE(w.OutputCSV_00Main(2, "/sys", "24330123_02REL.csv", 1, ""));
  ASSERT_EQ(prompter_.messages.size(), 1u);
  EXPECT_EQ(prompter_.messages[0].text,
            Mod0070::TargetFailureText("/sys/24330123_02REL.csv", EACCES));
  EXPECT_EQ(test::ReadBytes(out_ / "24330123_01TRK.csv"), before);
  // The next file is written as before.
  EXPECT_TRUE(w.OutputCSV_00Main(3, out_, "24330123_03LNG.csv", 0, ""));
  EXPECT_EQ(Lines(out_ / "24330123_03LNG.csv").size(), kGolden[3].size());
}

// The six files written, read back by the import: once as the bytes of their kinds, once as the
// import dialog takes them by default (the folder scanned, each file listed by the kind its
// header tells, every file ticked).
TEST_F(FederationOutputTest, TheImportReadsTheFilesBack) {
  FederationOutput w = Writer();
  std::vector<FederationImport::Input> files;
  for (int kind = 1; kind <= 6; ++kind) {
    // With the dialog's default option: the overall rows of the two-heat final ("決勝総合")
    // repeat the final's rows, and the import leaves them out.
    Write(kind, w, 2);
    files.push_back({kind, test::ReadBytes(out_ / ("24330123" + FederationFileSuffix(kind)))});
  }
  for (const bool scanned : {false, true}) {
    SCOPED_TRACE(scanned ? "the folder scanned" : "the bytes");
    const fs::path empty = dir_.path() / (scanned ? "scanned.qrl" : "bytes.qrl");
    schema::CreateTemplateFile(empty);
    Database back(empty);
    FederationImport imp(back);
    if (scanned) {
      const std::vector<FederationMeet> meets = imp.SetCombo(out_);
      ASSERT_EQ(meets.size(), 1u);
      const std::vector<FederationFile> listed = imp.SetListbox(meets[0].min_id);
      std::vector<std::string> kinds;
      for (const FederationFile& f : listed) kinds.push_back(f.file_name + ":" + f.kind_code);
      std::vector<std::string> expected;
      for (int kind = 1; kind <= 6; ++kind) {
        expected.push_back("24330123" + FederationFileSuffix(kind) + ":" +
                           FederationKindCode(kind));
      }
      std::sort(kinds.begin(), kinds.end());
      ASSERT_EQ(kinds, expected);
      ASSERT_TRUE(imp.Run(out_, listed)) << imp.ImportErrorText();
    } else {
      ASSERT_TRUE(imp.RunBytes(files)) << imp.ImportErrorText();
    }
    // The fixture enters 201 in trial orders 1 and 4 of the long jump: the file names her twice,
    // and she is read back once.
    EXPECT_NE(imp.ImportErrorText().find("ナンバー201が行"), std::string::npos)
        << imp.ImportErrorText();
    CheckReadBack(back);
  }
}

// What the fixture meet's files bring into an empty competition.
void FederationOutputTest::CheckReadBack(Database& back) {
  // Marks, places, statuses and winds as the fixture has them.
  auto rows = [&](const std::string& sql) { return JoinedRows(back, sql); };
  // The excluded division's runner, whose class the files write as 一般男子オープン, comes back
  // into his heat of 一般男子 100m, in the excluded division.
  EXPECT_EQ(rows("SELECT e.[部門名], e.[種目名], r.[ラウンド], r.[組], r.[着順], r.[記録]"
                 "  FROM [マスタ_トラック記録] r JOIN [マスタ_実施競技] e ON e.[ID] = r.[種目ID]"
                 " WHERE r.[記録] IS NOT NULL ORDER BY e.[表示順], r.[ラウンド], r.[組], r.[着順]"),
            (std::vector<std::string>{"一般男子|100m|0|1|1|1052", "一般男子|100m|0|1|2|1080",
                                      "一般男子|100m|0|2|1|1090", "一般男子|100m|2|1|1|1040",
                                      "一般男子|100m|2|2|1|1060", "一般男子|4×100mR|2|1|1|4123",
                                      "一般男子|マラソン|2|1|1|21530"}));
  EXPECT_EQ(rows("SELECT [ラウンド], [組], [レーン], [集計部門] FROM [マスタ_エントリー]"
                 " WHERE [ナンバー] = 102"),
            (std::vector<std::string>{"0|1|5|オープン"}));
  EXPECT_EQ(rows("SELECT e.[種目名], r.[失格棄権] FROM [マスタ_トラック記録] r"
                 "  JOIN [マスタ_実施競技] e ON e.[ID] = r.[種目ID] WHERE r.[失格棄権] IS NOT NULL"
                 " ORDER BY e.[表示順]"),
            (std::vector<std::string>{"100m|欠場", "マラソン|途棄"}));
  EXPECT_EQ(rows("SELECT e.[部門名], r.[ラウンド], r.[組], r.[風] FROM [マスタ_トラック風] r"
                 "  JOIN [マスタ_実施競技] e ON e.[ID] = r.[種目ID] WHERE r.[風] IS NOT NULL"
                 " ORDER BY e.[表示順], r.[ラウンド], r.[組]"),
            (std::vector<std::string>{"一般男子|0|1|8", "一般男子|2|1|0", "一般男子|2|2|-3"}));
  EXPECT_EQ(
      rows("SELECT e.[種目名], f.[試技順], f.[記録], f.[風], f.[順位], f.[失格棄権]"
           "  FROM [マスタ_フィールド] f JOIN [マスタ_実施競技] e ON e.[ID] = f.[種目ID]"
           " WHERE f.[競技者名] IS NOT NULL ORDER BY e.[表示順], f.[試技順]"),
      (std::vector<std::string>{"走幅跳|1|620|22|1|", "走幅跳|2||||記ﾅｼ", "走幅跳|3|580|0|2|",
                                "走高跳|1|185||1|", "走高跳|2||||記ﾅｼ", "十種競技|1|7012||1|"}));
  // The 100m has its two rounds, and every result row of the final belongs to a runner.
  EXPECT_EQ(
      rows("SELECT [ラウンド呼称0], [組数0], [ラウンド呼称1], [組数1], [ラウンド呼称2],"
           " [組数2] FROM [マスタ_実施競技] WHERE [部門名] = '一般男子' AND [種目名] = '100m'"),
      (std::vector<std::string>{"予選|2|準決勝|0|決勝|2"}));
  EXPECT_EQ(
      rows("SELECT COUNT(*) FROM [マスタ_トラック記録] r WHERE r.[記録] IS NOT NULL"
           " AND r.[種目ID] IN (SELECT [ID] FROM [マスタ_実施競技] WHERE [種目種類] = 0)"
           " AND NOT EXISTS (SELECT 1 FROM [マスタ_エントリー] e WHERE e.[種目ID] = r.[種目ID]"
           " AND e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組] AND e.[レーン] = r.[レーン]"
           " AND e.[競技者名] IS NOT NULL)"),
      (std::vector<std::string>{"0"}));
}

// The final with every status word: no status row has a place in the files, with or without
// the overall rows, and what the files hold comes back through the import with the dialog's
// default option: every status, the disqualified time, and the ranks without the disqualified.
class FederationStatusTest : public test::ImportTest {
 protected:
  void SetUp() override {
    ImportTest::SetUp();
    ids_ = test::BuildStatusMeet(db_);
    Mod3030::SelectAllEvents(db_);
    out_ = dir_.path() / "out";
    fs::create_directories(out_);
  }

  test::StatusMeetIds ids_;
  fs::path out_;
};

TEST_F(FederationStatusTest, StatusRowsHaveNoPlaceAndReadBack) {
  FederationOutput w(db_, nullptr);
  w.GetMstProperty();
  w.GetNewRecString();
  std::vector<FederationImport::Input> files;
  const std::vector<std::string> status_names = {"甲野",   "丙田", "丁村", "己山", "庚田", "ＡＢＣ",
                                                 "ＧＨＩ", "高橋", "小林", "山本", "中村"};
  int status_rows = 0;
  for (int kind : {1, 2, 3}) {
    const std::string name = "24330123" + FederationFileSuffix(kind);
    ASSERT_TRUE(w.OutputCSV_00Main(kind, out_, name, kind < 3 ? 2 : 0, ""));
    const std::string bytes = test::ReadBytes(out_ / name);
    files.push_back({kind, bytes});
    const std::string text = cp932::Decode(bytes);
    const std::vector<std::string> lines = SplitAt(text, '\n');
    const std::vector<std::string> header = SplitFields(lines[0]);
    const auto place =
        static_cast<size_t>(std::find(header.begin(), header.end(), "順位") - header.begin());
    ASSERT_LT(place, header.size()) << kind;
    for (size_t i = 1; i < lines.size(); ++i) {
      if (lines[i].empty()) continue;
      const std::vector<std::string> f = SplitFields(lines[i]);
      const bool status =
          std::any_of(status_names.begin(), status_names.end(),
                      [&](const std::string& n) { return lines[i].find(n) != std::string::npos; });
      if (status) {
        ++status_rows;
        EXPECT_EQ(f[place], "") << lines[i];
      }
    }
  }
  // Each status row of the final once, the 100m's once more among the overall rows.
  EXPECT_EQ(status_rows, 2 * 5 + 2 + 4);

  const fs::path empty = dir_.path() / "empty.qrl";
  schema::CreateTemplateFile(empty);
  Database back(empty);
  FederationImport imp(back);
  ASSERT_TRUE(imp.RunBytes(files)) << imp.ImportErrorText();
  // The names with control characters come back cleaned, not refused.
  EXPECT_EQ(imp.ImportErrorText(), "");
  auto rows = [&](const std::string& sql) { return JoinedRows(back, sql); };
  EXPECT_EQ(rows("SELECT [ラウンド呼称2], [組数0], [組数1], [組数2] FROM [マスタ_実施競技]"
                 " WHERE [種目名] = '100m'"),
            (std::vector<std::string>{"決勝|0|0|2"}));
  std::vector<std::string> runners = {"丁村 四郎|||途棄",
                                      "丙田 三郎|||欠場",
                                      "己山 六郎|||棄権",
                                      "庚田 七郎|||記ﾅｼ",
                                      "甲野 一郎|1040||失格",
                                      "辛島 八郎|1090|3|",
                                      test::Cleaned("乙川\t二郎") + "|1070|2|",
                                      test::Cleaned("戊井\x01五郎") + "|1060|1|"};
  std::sort(runners.begin(), runners.end());
  std::vector<std::string> got = rows(
      "SELECT e.[競技者名], r.[記録], r.[総合順位], r.[失格棄権]"
      "  FROM [マスタ_トラック記録] r JOIN [マスタ_エントリー] e"
      "    ON e.[種目ID] = r.[種目ID] AND e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組]"
      "   AND e.[レーン] = r.[レーン]"
      " WHERE e.[競技者名] IS NOT NULL");
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, runners);
  EXPECT_EQ(
      rows("SELECT e.[チーム名], r.[記録], r.[総合順位], r.[失格棄権]"
           "  FROM [マスタ_トラック記録] r JOIN [マスタ_Rエントリー] e"
           "    ON e.[種目ID] = r.[種目ID] AND e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組]"
           "   AND e.[レーン] = r.[レーン] ORDER BY e.[レーン]"),
      (std::vector<std::string>{"ＡＢＣ|4180||失格", "ＤＥＦ|4250|1|", "ＧＨＩ|||欠場"}));
  EXPECT_EQ(rows("SELECT [競技者名], [記録], [失格棄権] FROM [マスタ_フィールド]"
                 " WHERE [競技者名] IS NOT NULL ORDER BY [試技順]"),
            (std::vector<std::string>{"高橋 花子|600|失格", "伊藤 恵|550|", "小林 三||記ﾅｼ",
                                      "山本 六||欠場", "中村 七||棄権"}));
}

}  // namespace
}  // namespace ryvale::exchange
