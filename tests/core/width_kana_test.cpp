#include "core/width_kana.h"

#include <gtest/gtest.h>

#include <string>

#include "core/cp932.h"

namespace ryvale {
namespace {

using widthkana::ToHiragana;
using widthkana::ToKatakana;
using widthkana::ToNarrow;
using widthkana::ToWide;

struct WidthCase {
  const char* narrow;
  const char* wide;
};

class WidthBothWays : public ::testing::TestWithParam<WidthCase> {};

TEST_P(WidthBothWays, NarrowAndWideAreEachOthersInverse) {
  EXPECT_EQ(ToWide(GetParam().narrow), GetParam().wide);
  EXPECT_EQ(ToNarrow(GetParam().wide), GetParam().narrow);
}

INSTANTIATE_TEST_SUITE_P(WidthKana, WidthBothWays,
                         ::testing::Values(WidthCase{"ｶﾞ", "ガ"}, WidthCase{"ﾊﾟ", "パ"},
                                           WidthCase{"ｳﾞ", "ヴ"}, WidthCase{"ﾊﾝﾏｰ", "ハンマー"},
                                           WidthCase{"ﾎﾟｰﾙﾎﾞｰﾙﾄﾞ", "ポールボールド"},
                                           WidthCase{"ｧｨｩｪｫｯｬｭｮｦ", "ァィゥェォッャュョヲ"},
                                           WidthCase{"｡｢｣､･", "。「」、・"},
                                           WidthCase{"ABCxyz019", "ＡＢＣｘｙｚ０１９"},
                                           WidthCase{"A B", "Ａ　Ｂ"}, WidthCase{"-~", "－～"},
                                           WidthCase{"\\\"'", "￥”’"},
                                           WidthCase{"100m ﾊｰﾄﾞﾙ", "１００ｍ　ハードル"}));

TEST(WidthKana, EveryPrintableAsciiWidensToOneCp932DoubleByteCharacterAndBack) {
  for (char c = '!'; c <= '~'; ++c) {
    std::string one(1, c);
    std::string wide = ToWide(one);
    ASSERT_TRUE(cp932::IsEncodable(wide)) << one;
    EXPECT_EQ(cp932::ByteLength(wide), 2u) << one;
    EXPECT_EQ(ToNarrow(wide), one) << one;
  }
}

TEST(WidthKana, EveryHalfWidthKatakanaWidensToCp932AndBack) {
  for (char32_t c = U'\uFF61'; c <= U'\uFF9F'; ++c) {
    std::string one;
    cp932::AppendUtf8(one, c);
    std::string wide = ToWide(one);
    ASSERT_TRUE(cp932::IsEncodable(wide)) << one;
    EXPECT_EQ(cp932::ByteLength(wide), 2u) << one;
    EXPECT_EQ(ToNarrow(wide), one) << one;
  }
}

TEST(WidthKana, TextWithoutAnotherWidthIsLeftAlone) {
  // No Unicode normalisation: the half-width kana of "記ﾅｼ" stay unless widening is asked for.
  EXPECT_EQ(ToNarrow("記ﾅｼ"), "記ﾅｼ");
  EXPECT_EQ(ToNarrow("山田たろう"), "山田たろう");
  EXPECT_EQ(ToWide("山田たろう"), "山田たろう");
  // Katakana without a half-width form in CP932.
  EXPECT_EQ(ToNarrow("ヮヰヱヵヶ"), "ヮヰヱヵヶ");
  EXPECT_EQ(ToNarrow("①㍍"), "①㍍");
  EXPECT_EQ(ToWide("\t\r\n"), "\t\r\n");
}

TEST(WidthKana, MarksThatCannotJoinTheirBaseStayMarks) {
  EXPECT_EQ(ToWide("ｱﾞ"), "ア゛");
  EXPECT_EQ(ToWide("ﾞﾟ"), "゛゜");
  EXPECT_EQ(ToWide("ｶﾟ"), "カ゜");
  EXPECT_EQ(ToWide("ｶﾞﾞ"), "ガ゛");
}

TEST(WidthKana, HiraganaAndKatakanaConvertEitherWay) {
  EXPECT_EQ(ToKatakana("やまだ　たろう"), "ヤマダ　タロウ");
  EXPECT_EQ(ToKatakana("ぁっゃゐゑをんゝゞー"), "ァッャヰヱヲンヽヾー");
  EXPECT_EQ(ToKatakana("ﾔﾏﾀﾞ 山田 ABC"), "ﾔﾏﾀﾞ 山田 ABC");
  EXPECT_EQ(ToHiragana("ヤマダ　タロウ"), "やまだ　たろう");
  EXPECT_EQ(ToHiragana("ァッャヰヱヲンヽヾー"), "ぁっゃゐゑをんゝゞー");
  // No hiragana CP932 can hold; half-width kana are not touched.
  EXPECT_EQ(ToHiragana("ヴヵヶﾔﾏﾀﾞ"), "ヴヵヶﾔﾏﾀﾞ");
}

}  // namespace
}  // namespace ryvale
