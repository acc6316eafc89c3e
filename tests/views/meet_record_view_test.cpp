#include "views/meet_record_view.h"

#include <gtest/gtest.h>

#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

namespace gc = views::gamerec_col;

TEST(MeetRecordFormat, ShowsARecordByTheEventsDisplayAndTheMastersUnit) {
  const struct {
    const char* kind;
    int unit;
    const char* digits;
    const char* shown;
  } cases[] = {
      {"0", 0, "1034", "10.34"},    {"0", 0, "5", "0.05"},
      {"1", 0, "9999", "99.99"},    {"1", 0, "10000", "1:00.00"},
      {"1", 0, "10234", "1:02.34"}, {"0", 1, "105", "10.5"},
      {"1", 1, "999", "99.9"},      {"1", 1, "1000", "1:00.0"},
      {"1", 1, "1023", "1:02.3"},   {"3", 0, "5923", "59:23"},
      {"3", 1, "10000", "1:00:00"}, {"3", 0, "21023", "2:10:23"},
      {"2", 0, "5012", "5012"},     {"", 0, "1034", "1034"},
      {"0", 0, "785", "7.85"},      {"0", 0, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(views::FormatRecord(c.digits, c.kind, c.unit), c.shown)
        << c.kind << " " << c.unit << " " << c.digits;
  }
}

TEST(MeetRecordFormat, ATypedMarkKeepsItsDecimalsInTheMastersUnit) {
  const struct {
    const char* typed;
    const char* kind;
    int unit;
    const char* digits;
  } cases[] = {
      {"10.34", "0", 0, "1034"},    {"10.3", "0", 0, "1030"},     {"10.3", "1", 1, "103"},
      {"10.5", "1", 1, "105"},      {"1:02.3", "1", 0, "10230"},  {"10.", "0", 0, "1000"},
      {"１０．３", "0", 0, "1030"}, {"7.8", "", 0, "780"},        {"1034", "0", 0, "1034"},
      {"7.85", "0", 1, "785"},      {"2:10:23", "3", 0, "21023"}, {"59.2", "3", 0, "592"},
      {"60.5", "2", 0, "605"},      {"abc", "0", 0, ""},          {"", "1", 1, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(views::RecordDigits(c.typed, c.kind, c.unit), c.digits)
        << c.typed << " " << c.kind << " " << c.unit;
  }
}

// Master 12 with unit 0; the meet runs 100m with two time displays and a long jump.
class MeetRecordViewTest : public ViewsTest {
 protected:
  static constexpr int kRecMaster = 12;
  void SetUp() override {
    ViewsTest::SetUp();
    db_.Execute(
        "INSERT INTO [マスタ_大会記録ヘッダ] ([ID], [マスタ名称], [計測単位]) VALUES (?, "
        "'大会記録', 0)",
        kRecMaster);
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [種目名], [種目種類], [タイム表示]) VALUES"
        " (1, '100m', 0, 1), (2, '100m', 0, 0), (3, '走幅跳', 2, 0), (4, '八種競技', 3, 2)");
    r1_ = AddRecord("男子", "100m", 1034, "山田");
    r2_ = AddRecord("女子", "八種競技", 5012, "佐藤");
    r3_ = AddRecord("男子", "走幅跳", 785, "鈴木");
    Show();
  }
  int64_t AddRecord(const char* division, const char* event, int64_t mark, const char* name) {
    db_.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録], [競技者名])"
        " VALUES (?, ?, ?, ?, ?)",
        kRecMaster, division, event, mark, name);
    return db_.LastInsertId();
  }
  void Show(bool keep = false) {
    node_ = "C7" + Id6(kRecMaster);
    editor_->view.CurrentNodeKey = node_;
    views_->meet_records().Redraw_GameRec(node_, keep);
  }
  std::string Rec(int64_t id, const char* col) { return Stored("マスタ_大会記録本体", col, id); }
  int64_t r1_ = 0, r2_ = 0, r3_ = 0;
};

TEST_F(MeetRecordViewTest, DrawsTheMastersRecordsInCreationOrderWithABlankRow) {
  EXPECT_EQ(window_.calls.front(), "MenuSet7");
  EXPECT_EQ(G().Cols(), 14);
  EXPECT_EQ(G().FixedCols(), 2);
  ASSERT_EQ(G().Rows(), 5 + 3 + 1);
  EXPECT_EQ(G().Clip(5, 0, 5, 7), std::to_string(r1_) + "\t\t0\t男子\t100m\t10.34\t\t山田")
      << "the lowest display of an event name";
  EXPECT_EQ(T(6, gc::kRecord), "5012");
  EXPECT_EQ(T(7, gc::kRecord), "7.85");
  EXPECT_TRUE(T(8, gc::kId).empty());
  EXPECT_EQ(T(4, 13), "オーダー4");
  EXPECT_EQ(G().FieldName(13), "リレーオーダー4");
  EXPECT_EQ(G().Row(), 5);
  EXPECT_EQ(G().Col(), 2);
  EXPECT_EQ(views_->meet_records().CurrentUnit(), 0);
}

TEST_F(MeetRecordViewTest, ByteLimitsFollowTheSchemaDate) {
  const struct {
    const char* schema;
    const char* pref;
    const char* name;
  } cases[] = {{"2008/01/01", "6", "20"}, {"2009/01/01", "12", "20"}, {"2010/01/01", "12", "30"}};
  for (const auto& c : cases) {
    SchemaVersion = c.schema;
    Show();
    EXPECT_EQ(G().MaxBytesText(9), c.pref) << c.schema;
    EXPECT_EQ(G().MaxBytesText(7), c.name) << c.schema;
    EXPECT_EQ(G().MaxBytesText(10), c.name) << c.schema;
  }
}

TEST_F(MeetRecordViewTest, SavesRecordsAsTheirDigitsInTheMastersUnit) {
  ASSERT_TRUE(Type(5, gc::kRecord, "10.3"));
  EXPECT_EQ(Rec(r1_, "記録"), "1030");
  EXPECT_EQ(T(5, gc::kRecord), "10.30");
  ASSERT_TRUE(Type(5, gc::kRecord, "1:02.34"));
  EXPECT_EQ(Rec(r1_, "記録"), "10234");
  EXPECT_EQ(T(5, gc::kRecord), "1:02.34");
  ASSERT_TRUE(Type(5, gc::kRecord, "1234567"));
  EXPECT_EQ(Rec(r1_, "記録"), "1234567") << "the record column's byte length is not applied";
  ASSERT_TRUE(Type(5, gc::kRecord, "なし"));
  EXPECT_EQ(Rec(r1_, "記録"), "(null)");
  EXPECT_EQ(T(5, gc::kRecord), "");

  db_.Execute("UPDATE [マスタ_大会記録ヘッダ] SET [計測単位] = 1 WHERE [ID] = ?", kRecMaster);
  Show();
  ASSERT_TRUE(Type(5, gc::kRecord, "10.3"));
  EXPECT_EQ(Rec(r1_, "記録"), "103") << "a hand-timed 10.3 s";
  EXPECT_EQ(T(5, gc::kRecord), "10.3");
}

// A time typed with more decimals than the master's unit would be stored as another time (10.34
// in tenths is 1:03.4): it is refused, and the stored record stays. Field marks keep their
// centimetres whatever the unit.
TEST_F(MeetRecordViewTest, ATimeFinerThanTheMastersUnitIsRefused) {
  const struct {
    int unit;
    int row;
    const char* typed;
    const char* stored;  // after the typing; r1_ (100m) holds 1034 and r3_ (走幅跳) 785 before
    const char* shown;
    const char* message;  // "" when accepted
  } cases[] = {
      {1, 5, "10.34", "1034", "1:03.4",
       "記録「10.34」は保存できません。この大会記録マスタは1/10秒単位（手動計時）のため、"
       "小数点以下は1桁までで入力してください。"},
      {1, 5, "1:02.34", "1034", "1:03.4",
       "記録「1:02.34」は保存できません。この大会記録マスタは1/10秒単位（手動計時）のため、"
       "小数点以下は1桁までで入力してください。"},
      {1, 5, "10.3", "103", "10.3", ""},
      {1, 7, "7.86", "786", "7.86", ""},
      {0, 5, "10.345", "103", "1.03",
       "記録「10.345」は保存できません。この大会記録マスタは1/100秒単位のため、"
       "小数点以下は2桁までで入力してください。"},
      {0, 5, "10.35", "1035", "10.35", ""},
  };
  for (const auto& c : cases) {
    db_.Execute("UPDATE [マスタ_大会記録ヘッダ] SET [計測単位] = ? WHERE [ID] = ?", c.unit,
                kRecMaster);
    Show();
    ASSERT_TRUE(Type(c.row, gc::kRecord, c.typed)) << c.typed;
    EXPECT_EQ(Rec(c.row == 5 ? r1_ : r3_, "記録"), c.stored) << c.typed;
    EXPECT_EQ(T(c.row, gc::kRecord), c.shown) << c.typed;
    if (*c.message) {
      ASSERT_EQ(prompter_.messages.size(), 1u) << c.typed;
      EXPECT_EQ(prompter_.messages[0].text, c.message);
    } else {
      EXPECT_TRUE(prompter_.messages.empty()) << c.typed;
    }
    prompter_.messages.clear();
  }
  // A new record of an event of the meet is checked before the view is drawn again.
  ASSERT_TRUE(Type(8, gc::kEvent, "100m"));
  const int64_t added = std::stoll(T(8, gc::kId));
  ASSERT_TRUE(Type(8, gc::kRecord, "9.876"));
  EXPECT_EQ(Rec(added, "記録"), "(null)");
  EXPECT_EQ(T(8, gc::kRecord), "");
  EXPECT_EQ(prompter_.messages.size(), 1u);
}

TEST_F(MeetRecordViewTest, TheBlankRowBecomesANewRecordOfTheMaster) {
  const int64_t before = db_.QueryInt("SELECT MAX([ID]) FROM [マスタ_大会記録本体]").value_or(0);
  ASSERT_TRUE(Type(8, gc::kEvent, "200m"));
  const int64_t id = std::stoll(T(8, gc::kId));
  EXPECT_GT(id, before);
  EXPECT_EQ(Rec(id, "種目名"), "200m");
  EXPECT_EQ(Rec(id, "マスタID"), std::to_string(kRecMaster));
  EXPECT_EQ(G().Rows(), 10) << "a new blank row";
  ASSERT_TRUE(Type(8, gc::kRecord, "2050"));
  EXPECT_EQ(Rec(id, "記録"), "2050");
  EXPECT_EQ(T(8, gc::kRecord), "2050") << "no display kind before the next drawing";
  EXPECT_EQ(Rec(id, "種目名"), "200m");
  // Clearing a text cell of the blank row adds nothing; the record column always adds one.
  ASSERT_TRUE(Type(9, gc::kEvent, ""));
  EXPECT_EQ(G().Rows(), 10);
  EXPECT_TRUE(T(9, gc::kId).empty());
}

TEST_F(MeetRecordViewTest, TextIsCutByBytesAndAnEmptiedCellIsNull) {
  ASSERT_TRUE(Type(5, 7, "あいうえおかきくけこさしすせそたちつてとな"));
  EXPECT_EQ(Rec(r1_, "競技者名"), "あいうえおかきくけこさしすせそ");
  EXPECT_EQ(T(5, 7), "あいうえおかきくけこさしすせそ");
  ASSERT_TRUE(Type(5, 3, ""));
  EXPECT_EQ(Rec(r1_, "適用部門"), "(null)");
  EXPECT_EQ(Rec(r1_, "記録"), "1034") << "outside the block";
}

}  // namespace
}  // namespace ryvale::test
