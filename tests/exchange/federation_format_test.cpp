#include "exchange/federation_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/federation_import.h"

namespace ryvale::exchange {
namespace {

std::string HeaderOf(int fields, bool with_round) {
  std::string h = "競技会名";
  for (int i = 1; i < fields; ++i) h += (i == 13 && with_round) ? ",ラウンド（予選など）" : ",x";
  return h;
}

TEST(FederationFormatTest, KindByHeaderFieldCount) {
  struct Case {
    int fields;
    bool round;
    std::optional<int> kind;
  } cases[] = {{62, true, 1},  {54, false, 2}, {45, true, 3},  {91, true, 4}, {62, false, 5},
               {38, false, 6}, {40, true, 1},  {63, false, 1}, {1, false, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(FederationKindOfHeader(HeaderOf(c.fields, c.round)), c.kind) << c.fields;
  }
  EXPECT_EQ(FederationKindOfHeader("大会名,a,b"), std::nullopt);
  // Our own headers are read back as their kinds, also saved again with empty cells after them.
  for (int kind = 1; kind <= 6; ++kind) {
    for (const char* end : {"", ",", ",,"}) {
      EXPECT_EQ(FederationKindOfHeader(FederationHeaderLine(kind) + end), kind) << kind << end;
    }
  }
}

TEST(FederationFormatTest, HeaderNamesAndStagingPositions) {
  const size_t counts[] = {12, 62, 54, 45, 91, 62, 38};
  for (int kind = 0; kind <= 6; ++kind) {
    EXPECT_EQ(FederationHeaderNames(kind).size(), counts[kind]) << kind;
  }
  EXPECT_EQ(FederationHeaderNames(2)[26], "１走：ナンバー");
  EXPECT_EQ(FederationHeaderNames(2)[53], "４走：生年月日");
  EXPECT_EQ(FederationHeaderNames(3)[33], "1回目：記録");
  EXPECT_EQ(FederationHeaderNames(4)[49], "１０回目：高さ");
  EXPECT_EQ(FederationHeaderNames(5)[53], "１０種目め：記録");
  EXPECT_EQ(FederationHeaderNames(1)[33], "通過タイム：400ｍ");

  // The field (1-based) that feeds each named staging column, per kind 1..6; 0: none.
  struct Pos {
    const char* column;
    int field[6];
  } table[] = {
      {"クラス", {10, 10, 10, 10, 10, 10}},
      {"種目", {12, 12, 12, 12, 12, 12}},
      {"規格", {13, 0, 13, 0, 0, 0}},
      {"ラウンド", {14, 13, 14, 13, 0, 0}},
      {"組", {16, 15, 16, 15, 0, 0}},
      {"レーン／試技順", {17, 16, 17, 16, 0, 0}},
      {"順位", {18, 17, 18, 17, 13, 13}},
      {"ナンバー", {20, 0, 20, 19, 15, 15}},
      {"選手名／チーム名", {21, 19, 21, 20, 16, 16}},
      {"氏名フリガナ", {23, 21, 23, 22, 18, 18}},
      {"所属", {24, 0, 24, 23, 19, 19}},
      {"学年", {26, 0, 26, 25, 21, 20}},
      {"登録都道府県", {27, 22, 27, 26, 22, 21}},
      {"記録", {28, 23, 28, 27, 23, 22}},
      {"新記録", {29, 24, 29, 28, 24, 23}},
      {"風速", {30, 0, 30, 0, 0, 0}},
      {"備考", {32, 26, 32, 30, 25, 24}},
      {"２走：選手名", {0, 35, 0, 0, 0, 0}},
      {"４走：学年", {0, 53, 0, 0, 0, 0}},
  };
  for (const Pos& p : table) {
    for (int kind = 1; kind <= 6; ++kind) {
      std::vector<std::string> cols = FederationStagingColumns(kind);
      int found = 0;
      for (size_t i = 0; i < cols.size(); ++i) {
        if (cols[i] == p.column) found = static_cast<int>(i) + 1;
      }
      EXPECT_EQ(found, p.field[kind - 1]) << p.column << " kind " << kind;
    }
  }
}

TEST(FederationFormatTest, KindNames) {
  EXPECT_EQ(Get_KindName("01"), "トラック");
  EXPECT_EQ(Get_KindName("04"), "フィールド(高)");
  EXPECT_EQ(Get_KindName("07"), "");
  EXPECT_EQ(FederationStagingTable(6), "一時_陸連D06ROD");
}

TEST(FederationFormatTest, PickNum) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"05/03-05/04", "05 03 05 04"},
               {"5月3日", "5 3 "},
               {"５月３日〜４日", "5 3 4 "},
               {"  05/03  ", "05 03"},
               {"", ""},
               {"abc", ""},
               {"2024年", "2024 "},
               {"12/1-3", "12 1 3"}};
  for (const Case& c : cases) EXPECT_EQ(Pick_Num(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace ryvale::exchange
