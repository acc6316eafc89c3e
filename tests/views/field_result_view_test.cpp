#include "views/field_result_view.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <tuple>

#include "core/cp932.h"
#include "core/text_utils.h"
#include "exchange/import_fixture.h"
#include "output/meet_record_breakers.h"
#include "output/newspaper_text.h"
#include "output/record_page_text.h"
#include "output/results_csv.h"
#include "output/web/web_writer.h"
#include "ranking/field_ranking.h"
#include "setup/meet_record_master.h"
#include "views/grid_support.h"
#include "views/row_commands.h"
#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

using editing::GridColor::kBlue;
using editing::GridColor::kRed;
using std::nullopt;
using views::FieldGridColumns;
namespace fc = views::field_col;
namespace fs = std::filesystem;

TEST(FieldResultLayout, FourVariantsPlaceTheKeyedColumns) {
  struct Case {
    bool wind, kana;
    int cols, fixed;
    FieldGridColumns at;
  } cases[] = {
      {true, true, 19, 4, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
      {false, true, 16, 4, {4, 5, 6, 7, 8, 9, 10, 11, -1, 12, 13, 14, 11, 12, 15}},
      {true, false, 19, 6, {6, 7, 4, 8, 9, 5, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
      {false, false, 16, 6, {6, 7, 4, 8, 9, 5, 10, 11, -1, 12, 13, 14, 11, 12, 15}},
  };
  for (const Case& c : cases) {
    const FieldGridColumns at = views::FieldColumnPositions(c.wind, c.kana);
    EXPECT_EQ(at, c.at) << c.wind << c.kana;
    const auto cols = views::FieldResultColumns(c.wind, 0, c.kana, "2010/01/01");
    ASSERT_EQ(static_cast<int>(cols.size()), c.cols) << c.wind << c.kana;
    // The table's keys stand where the positions say.
    const std::pair<const char*, int> keyed[] = {
        {"NUMBER", at.NUMBER}, {"NAME", at.NAME},   {"NAMEKN", at.NAMEKN}, {"GRADE", at.GRADE},
        {"TEAM", at.TEAM},     {"TEAMKN", at.TEAMKN}, {"COUNTRY", at.COUNTRY}, {"REC", at.REC},
        {"SK", at.SK},         {"BIKO", at.BIKO},   {"CHAKU", at.CHAKU},   {"SUMSEC", at.SUMSEC}};
    for (const auto& [key, pos] : keyed) EXPECT_EQ(cols[pos].key, key) << c.wind << c.kana;
    EXPECT_EQ(cols[at.NAMEKN].base_width, c.kana ? 1200 : 0);
    EXPECT_EQ(cols[1].key, "OUTMST");
    EXPECT_EQ(cols[3].field, "試技順");
  }
}

TEST(FieldResultLayout, SchemaDateWidensColumnsAndOpensTheGroup) {
  struct Case {
    const char* schema;
    const char* name_bytes;
    const char* pref_bytes;
    int pref_width;
    const char* group_type;
  } cases[] = {
      {"2006/01/26", "20", "6", 600, "X"},   {"2007/01/02", "20", "6", 600, "S"},
      {"2008/01/01", "20", "6", 600, "S"},   {"2009/01/01", "20", "12", 1200, "S"},
      {"2010/01/01", "30", "12", 1200, "S"},
  };
  const FieldGridColumns at = views::FieldColumnPositions(true, true);
  for (const Case& c : cases) {
    const auto cols = views::FieldResultColumns(true, 0, true, c.schema);
    for (int k : {at.NAME, at.NAMEKN, at.TEAM, at.TEAMKN}) {
      EXPECT_EQ(cols[k].max_bytes, c.name_bytes) << c.schema << " col " << k;
    }
    EXPECT_EQ(cols[at.COUNTRY].max_bytes, c.pref_bytes) << c.schema;
    EXPECT_EQ(cols[at.COUNTRY].base_width, c.pref_width) << c.schema;
    EXPECT_EQ(cols[at.SUMSEC].type, c.group_type) << c.schema;
    EXPECT_EQ(cols[at.GRADE].max_bytes, "4");
    EXPECT_EQ(cols[at.BIKO].max_bytes, "30");
    EXPECT_EQ(cols[at.REC].max_bytes, "6");
    EXPECT_EQ(cols[at.WIND].max_bytes, "3");
  }
  // Points: the mark shows points, the official mark keeps metres.
  const auto points = views::FieldResultColumns(true, 2, true, "2010/01/01");
  EXPECT_EQ(points[at.REC].format, "###0");
  EXPECT_EQ(points[at.REC2].format, "#0m00");
  EXPECT_EQ(views::FieldResultColumns(true, 0, true, "2010/01/01")[at.REC].format, "#0m00");
}

TEST(SplitMarkWind, CutsAtTheFirstSignAfterTheFirstCharacter) {
  struct Case {
    const char* typed;
    const char* mark;
    const char* wind;
  } cases[] = {
      {"812+15", "812", "+15"}, {"7.45-0.3", "7.45", "-0.3"}, {"+15", "+15", ""},
      {"8-12+5", "8-12", "+5"}, {"812+", "812", "+"},         {"-", "-", ""},
      {"+1-2", "+1", "-2"},     {"812＋15", "812＋15", ""},   {"", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(views::SplitMarkWind(c.typed), (views::MarkAndWind{c.mark, c.wind})) << c.typed;
  }
}

class FieldViewTest : public ViewsTest {
 protected:
  static constexpr int kField = 21;

  // A meet-record master of that timing unit whose long jump record is 8m00.
  void AddLongJumpRecord(int unit) {
    db_.Execute(
        "INSERT INTO [マスタ_大会記録ヘッダ] ([新記録備考表示], [タイ記録備考表示], [計測単位])"
        " VALUES ('大会新', '大会タイ', ?)",
        unit);
    db_.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録])"
        " VALUES (?, '*', '走幅跳', 800)",
        db_.LastInsertId());
  }

  void AddFieldEvent(bool wind, int time_display = 0, int id = kField) {
    db_.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
        " [タイム表示], [使用マスタID], [風計測]) VALUES (?, 2, '男子', '走幅跳', 2, ?, ?, ?)",
        id, time_display, kMaster, wind ? 1 : 0);
    db_.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", id);
  }
  struct Row {
    int order;
    std::optional<int> bib;
    const char* name;
    std::optional<int> mark;
    std::optional<int> wind = nullopt;
    const char* status = nullptr;
    const char* group = nullptr;
    bool out = false;
    std::optional<int> place = nullopt;
  };
  int64_t AddRow(const Row& r, int event = kField) {
    db_.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [記録], [風],"
        " [失格棄権], [集計部門], [マスタ外], [順位]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        event, r.order, r.bib, Opt(r.name), r.mark, r.wind, Opt(r.status), Opt(r.group),
        r.out ? 1 : 0, r.place);
    return db_.LastInsertId();
  }
  void ShowField(int sort, bool kana = true, bool keep = false) {
    node_ = "C5" + Id6(kField);
    editor_->view.CurrentNodeKey = node_;
    views_->field().Redraw_Field(node_, sort, keep, kana);
  }
  const FieldGridColumns& C() { return views_->field().Columns(); }
  // The trial orders of the data rows as shown.
  std::vector<std::string> Orders() {
    std::vector<std::string> out;
    for (int r = G().FixedRows(); r < G().Rows(); ++r) out.push_back(T(r, fc::kShigi));
    return out;
  }
  int First() { return G().FixedRows(); }
  std::string Field(const char* column, int64_t id) {
    return Stored("マスタ_フィールド", column, id);
  }
};

TEST_F(FieldViewTest, TrialOrderShowsMarksWindsAndTheMasterColour) {
  AddFieldEvent(true);
  AddRow({2, 12, "山田", 725, 12});
  AddRow({1, 11, "佐藤", 5, -5, nullptr, nullptr, true});
  AddRow({3, 13, "鈴木", nullopt, 0, "失格"});
  ShowField(0);
  EXPECT_EQ(window_.tabs, (views::RoundTabs{{"F0", "試技順"}, {"F1", "順位順"}}));
  EXPECT_EQ(window_.selected, "F0");
  EXPECT_TRUE(window_.checked["mnuViewSortShigi"]);
  EXPECT_FALSE(window_.checked["mnuPup1SortKiroku"]);
  EXPECT_EQ(window_.event_kind, 2);
  EXPECT_EQ(G().Cols(), 19);
  EXPECT_EQ(Orders(), (std::vector<std::string>{"1", "2", "3", ""}));
  const int r = First();
  EXPECT_EQ(T(r, fc::kOutMst), "×");
  EXPECT_EQ(T(r, C().REC), "0m05");
  EXPECT_EQ(T(r, C().WIND), "-0.5");
  EXPECT_EQ(G().CellForeColor(r, C().NAME), kRed);
  EXPECT_EQ(G().CellForeColor(r, C().COUNTRY), kRed);
  EXPECT_EQ(T(r + 1, C().REC), "7m25");
  EXPECT_EQ(T(r + 1, C().WIND), "+1.2");
  EXPECT_EQ(T(r + 1, fc::kOutMst), "");
  EXPECT_EQ(G().CellForeColor(r + 1, C().NAME), kBlue);
  EXPECT_NE(G().CellForeColor(r + 1, C().NUMBER), kBlue);
  EXPECT_EQ(T(r + 2, C().REC), "");
  EXPECT_EQ(T(r + 2, C().WIND), "0.0");
  EXPECT_EQ(T(r + 2, C().SK), "失格");
  EXPECT_EQ(G().Row(), First());
  EXPECT_EQ(G().Col(), G().FixedCols());
}

TEST_F(FieldViewTest, EmptyEventThrowAndPointsEvent) {
  AddFieldEvent(false);
  ShowField(0);
  EXPECT_EQ(G().Rows(), G().FixedRows() + 1);
  EXPECT_EQ(G().Row(), First());
  EXPECT_EQ(G().Cols(), 16);
  EXPECT_EQ(G().ColIndex("WIND"), -1);
  EXPECT_EQ(G().ColIndex("REC2"), -1);
  EXPECT_EQ(G().ColComboList(C().SK), views::kStatusChoices);

  db_.Execute("UPDATE [マスタ_実施競技] SET [タイム表示] = 2 WHERE [ID] = ?", kField);
  AddRow({1, 11, "佐藤", 5432});
  ShowField(0, false);
  EXPECT_EQ(T(First(), C().REC), "5432");
  EXPECT_EQ(G().FixedCols(), 6);
}

TEST_F(FieldViewTest, GridFontScalesAndAnOldSchemaLeavesTheGroupEmpty) {
  AddFieldEvent(true);
  AddRow({1, 11, "佐藤", 700, 5, nullptr, "一般"});
  GridFontSize = 12;
  ShowField(0);
  EXPECT_EQ(G().ColWidth(C().BIKO), 2133);
  EXPECT_EQ(G().RowHeightTwips(), 400);
  EXPECT_EQ(T(First(), C().SUMSEC), "一般");
  SchemaVersion = "2006/01/26";
  ShowField(0);
  EXPECT_EQ(T(First(), C().SUMSEC), "");
  EXPECT_TRUE(G().IsDisplayOnly(C().SUMSEC));
}

TEST_F(FieldViewTest, RankingOrderPutsStatusRowsAfterMarksAndEmptySlotsLast) {
  AddFieldEvent(false);
  // Group A: equal marks split by typed places, a disqualified row, a row with neither.
  AddRow({1, 1, "A1", 700, nullopt, nullptr, "A", false, 2});
  AddRow({2, 2, "A2", 700, nullopt, nullptr, "A", false, 1});
  AddRow({3, 3, "A3", nullopt, nullopt, nullptr, "A"});
  AddRow({4, 4, "A4", nullopt, nullopt, "失格", "A"});
  AddRow({5, 5, "A5", 810, nullopt, nullptr, "A"});
  // No group: sorts before the first group, the empty slot after its marked row.
  AddRow({6, nullopt, nullptr, nullopt});
  AddRow({7, 7, "N7", 500});
  AddRow({8, 8, "B8", 600, nullopt, nullptr, "B"});
  ShowField(1);
  EXPECT_EQ(window_.selected, "F1");
  EXPECT_TRUE(window_.checked["mnuViewSortKiroku"]);
  EXPECT_FALSE(window_.checked["mnuPup1SortShigi"]);
  EXPECT_EQ(Orders(), (std::vector<std::string>{"7", "6", "5", "2", "1", "4", "3", "8", ""}));
  // Same columns in both orders.
  const int cols = G().Cols();
  ShowField(0);
  EXPECT_EQ(G().Cols(), cols);
  EXPECT_EQ(Orders(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", ""}));
}

// A jumper given a status keeps the mark she jumped, but is ranked nowhere, whatever the status:
// neither the view's provisional ranks nor the field-ranking command place her, and the leaders
// are first.
TEST_F(FieldViewTest, AJumperGivenAnyStatusBesideHerMarkIsRankedNowhere) {
  AddFieldEvent(false);
  const int64_t leaders[] = {AddRow({1, 11, "甲", 700}), AddRow({2, 12, "乙", 700})};
  const int64_t jumper = AddRow({3, 13, "丙", nullopt});
  for (const char* word : {"棄権", "途棄", "記ﾅｼ", "欠場", "失格"}) {
    SCOPED_TRACE(word);
    ShowField(0);
    ASSERT_TRUE(Type(First() + 2, C().REC, "720"));
    ASSERT_TRUE(Type(First() + 2, C().SK, word));
    ASSERT_EQ(Field("記録", jumper), "720");
    ShowField(0);  // ranks before it draws
    Mod0110::RankFieldAuto(db_, kField);
    for (const char* column : {"推定順位", "順位"}) {
      EXPECT_EQ(Field(column, jumper), "(null)") << column;
      for (int64_t id : leaders) EXPECT_EQ(Field(column, id), "1") << column;
    }
  }
}

// After the field ranking, a status saved on a placed row takes its place away: the rows of its
// group placed behind it move up in the same save; taking the status back, or undoing its save,
// gives it back.
TEST_F(FieldViewTest, AStatusOnARankedRowClosesUpThePlacesBehindIt) {
  AddFieldEvent(false);
  const int64_t ids[] = {AddRow({1, 11, "甲", 720}), AddRow({2, 12, "乙", 710}),
                         AddRow({3, 13, "丙", 710}), AddRow({4, 14, "丁", 690}),
                         AddRow({5, 15, "戊", 680, nullopt, nullptr, "少年"})};
  Mod0110::RankFieldAuto(db_, kField);
  const auto places = [&] {
    std::string out;
    for (int r = First(); r < First() + 5; ++r) {
      const int64_t id = ids[r - First()];
      EXPECT_EQ(T(r, C().CHAKU), Field("順位", id) == "(null)" ? "" : Field("順位", id)) << r;
      out += Field("順位", id) + (Field("失格棄権", id) == "(null)" ? "" : "D") + " ";
    }
    return out;
  };
  ShowField(0);
  ASSERT_EQ(places(), "1 2 2 4 1 ");
  const struct {
    int row;
    const char* status;  // a digit: a place typed; nullptr: undo
    const char* places;
  } steps[] = {
      {0, "失格", "1D 1 1 3 1 "},  // the other group keeps its place
      {0, nullptr, "1 2 2 4 1 "},
      {2, "失格", "1 2 2D 3 1 "},
      {1, "棄権", "1 2D 2D 2 1 "},
      {0, nullptr, "1 2 2D 3 1 "},
      {0, nullptr, "1 2 2 4 1 "},
      {0, "失格", "1D 1 1 3 1 "},
      {1, "棄権", "1D 1D 1 2 1 "},
      {0, "", "1 1D 2 3 1 "},  // back ahead of the jumpers it beat
      // Back beside the jumper of her mark, sharing her place.
      {1, "", "1 2 2 4 1 "},
      {3, "記ﾅｼ", "1 2 2 4D 1 "},
      {3, "", "1 2 2 4 1 "},
      // A countback typed between the two 710s comes back whole with the undo.
      {2, "3", "1 2 3 4 1 "},
      {1, "失格", "1 2D 2 3 1 "},
      {0, nullptr, "1 2 3 4 1 "},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(&step - steps) + ": " + (step.status ? step.status : "undo"));
    if (step.status && std::isdigit(static_cast<unsigned char>(*step.status))) {
      ASSERT_TRUE(Type(First() + step.row, C().CHAKU, step.status));
    } else if (step.status) {
      ASSERT_TRUE(Type(First() + step.row, C().SK, step.status));
    } else {
      editor_->mnuEditUndo_Click();
    }
    EXPECT_EQ(places(), step.places);
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// A jumper of a three-way tie for 1st given a status and taking it back, after a lower mark was
// typed for another of the tie since the ranking: she comes back beside the one of her mark, and
// the lower mark, left beside them, moves behind the places their tie takes.
TEST_F(FieldViewTest, AStatusTakenBackBesideAMarkTypedSinceTheRankingKeepsTheTieWhole) {
  AddFieldEvent(false);
  const int64_t ids[] = {AddRow({1, 11, "甲", 700}), AddRow({2, 12, "乙", 700}),
                         AddRow({3, 13, "丙", 700})};
  Mod0110::RankFieldAuto(db_, kField);
  db_.Execute("UPDATE [マスタ_フィールド] SET [記録] = 620 WHERE [ID] = ?", ids[2]);
  const auto places = [&] {
    std::string out;
    for (const int64_t id : ids)
      out += Field("順位", id) + (Field("失格棄権", id) == "(null)" ? "" : "D") + " ";
    return out;
  };
  ShowField(0);
  ASSERT_EQ(places(), "1 1 1 ");
  ASSERT_TRUE(Type(First() + 1, C().SK, "失格"));
  EXPECT_EQ(places(), "1 1D 1 ");
  ASSERT_TRUE(Type(First() + 1, C().SK, ""));
  EXPECT_EQ(places(), "1 1 3 ");
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

TEST_F(FieldViewTest, KeptPositionComesBack) {
  AddFieldEvent(true);
  for (int i = 1; i <= 12; ++i) AddRow({i, 100 + i, "選手", 600 + i});
  ShowField(0);
  EXPECT_EQ(G().Rows(), First() + 13);
  G().Select(First() + 7, C().REC, First() + 7, C().REC);
  ShowField(0, true, true);
  EXPECT_EQ(G().Row(), First() + 7);
  EXPECT_EQ(G().Col(), C().REC);
}

TEST_F(FieldViewTest, TypedMarksWindsAndStatuses) {
  AddFieldEvent(true);
  const int64_t id = AddRow({1, 11, "佐藤", 600, 10});
  ShowField(0);
  const int r = First();
  struct Case {
    const char* col;  // "REC", "REC2", "SK"
    const char* typed;
    const char* mark, *wind, *status;  // stored, "(null)" for Null
    const char* mark_cell;
  } cases[] = {
      {"REC", "812+15", "812", "15", "(null)", "8m12"},
      {"REC", "7.45-0.3", "745", "-3", "(null)", "7m45"},
      {"REC", "+15", "15", "-3", "(null)", "0m15"},
      {"REC", "8-12+5", "812", "5", "(null)", "8m12"},
      {"REC", "812+", "812", "(null)", "(null)", "8m12"},
      // A foul's × and letters are no mark: refused, told, the mark kept.
      {"REC", "×", "812", "(null)", "(null)", "8m12"},
      {"REC", "x+12", "812", "(null)", "(null)", "8m12"},
      {"REC", "0", "(null)", "(null)", "記ﾅｼ", ""},
      {"REC", "810", "810", "(null)", "記ﾅｼ", "8m10"},
      {"REC", "-", "(null)", "(null)", "欠場", ""},
      {"REC", "dns", "(null)", "(null)", "欠場", ""},
      {"SK", "dq", "(null)", "(null)", "失格", ""},
      {"SK", "abc", "(null)", "(null)", "失格", ""},  // names no status: refused, told
      {"SK", " ", "(null)", "(null)", "(null)", ""},
  };
  for (const Case& c : cases) {
    const int col = std::string(c.col) == "REC" ? C().REC : C().SK;
    ASSERT_TRUE(Type(r, col, c.typed)) << c.typed;
    EXPECT_EQ(Field("記録", id), c.mark) << c.typed;
    EXPECT_EQ(Field("風", id), c.wind) << c.typed;
    EXPECT_EQ(Field("失格棄権", id), c.status) << c.typed;
    EXPECT_EQ(T(r, C().REC), c.mark_cell) << c.typed;
    EXPECT_EQ(T(r, C().SK), std::string(c.status) == "(null)" ? "" : c.status) << c.typed;
    const std::string typed = c.typed;
    const bool refused = typed == "abc" || typed == "×" || typed == "x+12";
    ASSERT_EQ(prompter_.messages.size(), refused ? 1u : 0u) << c.typed;
    if (typed == "abc") {
      EXPECT_EQ(prompter_.messages[0].text,
                "失棄「abc」は保存できません。記ﾅｼ、失格、途棄、棄権、欠場のいずれかを入力して"
                "ください。");
    } else if (refused) {
      EXPECT_EQ(prompter_.messages[0].text,
                "記録「" + typed + "」は保存できません。記録は数字で入力してください。");
    }
    prompter_.messages.clear();
  }
  ASSERT_TRUE(Type(r, C().REC, "812+15"));
  EXPECT_EQ(T(r, C().WIND), "+1.5");
  // The official mark takes its wind and no status.
  ASSERT_TRUE(Type(r, C().REC2, "812+15"));
  EXPECT_EQ(Field("公認記録", id), "812");
  EXPECT_EQ(Field("公認風", id), "15");
  ASSERT_TRUE(Type(r, C().REC2, "0"));
  EXPECT_EQ(Field("公認記録", id), "0");
  EXPECT_EQ(Field("失格棄権", id), "(null)");
}

TEST_F(FieldViewTest, TheMeetRecordRemarkFollowsTheMarkItsWindAndTheOfficialMark) {
  AddFieldEvent(true);
  AddLongJumpRecord(0);
  const int64_t id = AddRow({1, 11, "佐藤", 600, 10, nullptr, "一般"});
  ShowField(0);
  const int r = First();
  struct Case {
    const char* col;  // "REC", "REC2", "SK" or "BIKO"
    const char* typed;
    const char* remark;  // stored, "(null)" for Null
  } cases[] = {
      {"REC", "812+15", "大会新"},
      {"REC", "800+15", "大会タイ"},
      {"REC", "812+21", "(null)"},   // too much wind
      {"BIKO", "自己新", "自己新"},  // typed remarks stay as typed
      {"REC", "805+10", "自己新 大会新"},
      {"REC", "805+10", "自己新 大会新"},  // saved again: no second remark, no wider gap
      {"REC", "790+00", "自己新"},
      // The best mark is legal: it is the one compared, not the official mark beside it.
      {"REC2", "801+30", "自己新"},
      // The best mark wind-aided: the official mark counts, without its wind.
      {"REC", "812+21", "自己新 大会新"},
      // A mark kept beside a status is no result: it claims no record until the status goes.
      {"SK", "dq", "自己新"},
      {"REC", "812+15", "自己新"},
      {"SK", "", "自己新 大会新"},
      {"SK", "棄権", "自己新"},
  };
  for (const Case& c : cases) {
    const std::string col_name = c.col;
    const int col = col_name == "REC"    ? C().REC
                    : col_name == "REC2" ? C().REC2
                    : col_name == "SK"   ? C().SK
                                         : C().BIKO;
    ASSERT_TRUE(Type(r, col, c.typed)) << c.typed;
    EXPECT_EQ(Field("備考", id), c.remark) << c.col << " " << c.typed;
  }
}

// A field record is judged on one mark by the row's remark and by every page that prints it:
// against each master the best mark where the master shows wind-aided records
// (追い風参考でも表示する) or the best's wind is legal, else the legal (公認) mark. 山崎's best is
// 6m30 (+2.5) and her legal mark 6m25 (+1.9): the prefecture's record of 6m28 (a master that
// shows wind-aided records) falls to the 6m30, the meet's record of 6m20 to the 6m25. Her best
// jump's wind corrected to +1.8 makes the 6m30 legal: it beats a meet record of 6m28, though the
// legal mark typed earlier does not. The stored remark, the results CSV, the web page, the
// record-page text, the newspaper text and the list of records set at the meet all say so.
TEST_F(FieldViewTest, AFieldRecordIsJudgedOnOneMarkByItsRemarkAndEveryPage) {
  enum Step { kTyped, kWindCorrected, kMasterShowsWindAided };
  struct Case {
    const char* title;
    bool prefecture_master;     // with the prefecture's record of 6m28 (and the meet's of 6m20)
    bool shows_wind_aided;      // the prefecture's master, from the start
    Step step;
    const char* remark;         // stored
    std::vector<std::string> listed;  // the list of records set at the meet: mark wind remark
  } cases[] = {
      {"a prefecture master showing wind-aided records", true, true, kTyped, "県新 大会新",
       {"6m25 +1.9m 大会新", "6m30  県新"}},
      {"the prefecture master switched to show them", true, false, kMasterShowsWindAided,
       "県新 大会新", {"6m25 +1.9m 大会新", "6m30  県新"}},
      {"an ordinary master, the best's wind illegal", false, false, kTyped, "(null)", {}},
      {"an ordinary master, the best's wind corrected to legal", false, false, kWindCorrected,
       "大会新", {"6m30 +1.8m 大会新"}},
  };
  const auto master = [&](const char* name, const char* new_words, const char* tie_words,
                          bool no_wind, int record) {
    db_.Execute(
        "INSERT INTO [マスタ_大会記録ヘッダ] ([マスタ名称], [表示順], [新記録備考表示],"
        " [タイ記録備考表示], [風力考慮なし]) VALUES (?, (SELECT IFNULL(MAX([表示順]), 0) + 1"
        " FROM [マスタ_大会記録ヘッダ]), ?, ?, ?)",
        name, new_words, tie_words, no_wind ? 1 : 0);
    const int64_t id = db_.LastInsertId();
    db_.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録])"
        " VALUES (?, '*', '走幅跳', ?)",
        id, record);
    return id;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    db_.ExecScript(
        "DELETE FROM [マスタ_大会記録本体]; DELETE FROM [マスタ_大会記録ヘッダ];"
        " DELETE FROM [マスタ_フィールド]; DELETE FROM [マスタ_実施競技];"
        " DELETE FROM [マスタ_実施競技_更新回数];");
    AddFieldEvent(true);
    std::vector<int32_t> masters;
    masters.push_back(static_cast<int32_t>(
        master("大会記録", "大会新", "大会タイ", false, c.prefecture_master ? 620 : 628)));
    if (c.prefecture_master) {
      masters.push_back(
          static_cast<int32_t>(master("県記録", "県新", "県タイ", c.shows_wind_aided, 628)));
    }
    const int64_t id = AddRow({1, 11, "山崎", nullopt});
    ShowField(0);
    const int r = First();
    ASSERT_TRUE(Type(r, C().REC, "630+25"));
    ASSERT_TRUE(Type(r, C().REC2, "625+19"));
    if (c.step == kWindCorrected) {
      EXPECT_EQ(Field("備考", id), "(null)") << "before the correction";
      ASSERT_TRUE(Type(r, C().WIND, "1.8"));
    }
    if (c.step == kMasterShowsWindAided) {
      EXPECT_EQ(Field("備考", id), "大会新") << "before the master shows wind-aided records";
      setup::MeetRecordMasterForm form(db_, nullptr, masters.back());
      form.Form_Load();
      form.chkNoWind = true;
      ASSERT_TRUE(form.Apply());
    }
    EXPECT_EQ(Field("備考", id), c.remark);

    // The list of records set at the meet.
    const fs::path list_file = dir_.path() / "records.txt";
    ASSERT_TRUE(Frm9360::OutputWorkFile(other_, nullptr, list_file, masters));
    std::vector<std::string> listed;
    std::istringstream list_text(cp932::Decode(ReadBytes(list_file)));
    for (std::string line; std::getline(list_text, line);) {
      std::vector<std::string> f(1);
      for (const char ch : line.substr(0, line.find('\r'))) {
        if (ch == '\t') {
          f.emplace_back();
        } else {
          f.back() += ch;
        }
      }
      ASSERT_EQ(f.size(), 15u) << line;
      listed.push_back(Mod0000::TrimSpaces(f[5]) + " " + Mod0000::TrimSpaces(f[6]) + " " + f[14]);
    }
    EXPECT_EQ(listed, c.listed) << "the list";

    // Every page that prints her result carries the words of her remark, and no other; placed
    // first, as フィールド順位付け places her.
    Mod0110::RankFieldAuto(db_, kField);
    const std::string words = c.remark == std::string("(null)") ? "" : c.remark;
    std::vector<std::pair<std::string, std::string>> pages;
    const fs::path csv = dir_.path() / "results.csv";
    ASSERT_TRUE(Frm9170::ResultWriter(other_, nullptr).OutputResultMain(csv, kField, -1, {}));
    pages.emplace_back("the results CSV", cp932::Decode(ReadBytes(csv)));
    Frm6120::Params web;
    web.pmintKbn = Frm6120::kResult;
    web.pmlngEventID = kField;
    web.pmlngRound = -1;
    std::string page;
    ASSERT_TRUE(Frm6120::Writer(other_, web).WritePage(page));
    pages.emplace_back("the web page", cp932::Decode(page));
    const fs::path record_page = dir_.path() / "record_page.txt";
    ASSERT_TRUE(Frm9280::Writer(other_, nullptr).OutputResultMain(record_page, 8));
    pages.emplace_back("the record-page text", cp932::Decode(ReadBytes(record_page)));
    const fs::path newspaper = dir_.path() / "newspaper.txt";
    ASSERT_EQ(Frm9020::Writer(other_, nullptr).OutputBest3(newspaper),
              Frm9020::Outcome::kWritten);
    pages.emplace_back("the newspaper text", cp932::Decode(ReadBytes(newspaper)));
    for (const auto& [what, text] : pages) {
      for (const char* word : {"県新", "大会新"}) {
        EXPECT_EQ(text.find(word) != std::string::npos, words.find(word) != std::string::npos)
            << what << ": " << word << "\n" << text;
      }
    }
    // The winner's mark with her words after it.
    EXPECT_NE(pages[3].second.find(words.empty() ? "6㍍30\r" : "6㍍30=" + words + "\r"),
              std::string::npos)
        << pages[3].second;
  }
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// A record the other operator changes while the event is on screen judges the next mark typed:
// the save reads the records as stored, not as the view last drew them.
TEST_F(FieldViewTest, AMarkIsJudgedByTheRecordAsAnotherOperatorLeftIt) {
  AddFieldEvent(true);
  AddLongJumpRecord(0);
  const int64_t id = AddRow({1, 11, "佐藤", 600, 10, nullptr, "一般"});
  ShowField(0);
  const int r = First();
  for (const auto& [record, typed, remark] :
       {std::tuple{820, "812+15", "(null)"}, {790, "795+10", "大会新"}, {795, "795+10", "大会タイ"}}) {
    other_.Execute("UPDATE [マスタ_大会記録本体] SET [記録] = ? WHERE [種目名] = '走幅跳'", record);
    ASSERT_TRUE(Type(r, C().REC, typed)) << typed;
    EXPECT_EQ(Field("備考", id), remark) << record << " " << typed;
  }
}

// A hand-timed master reads its times as tenths; a field event's record in it is a mark in
// centimetres all the same, compared as it stands.
TEST_F(FieldViewTest, AHandTimedMastersFieldRecordIsAMarkAsWell) {
  AddFieldEvent(true);
  AddLongJumpRecord(1);
  const int64_t id = AddRow({1, 11, "佐藤", 600, 10, nullptr, "一般"});
  ShowField(0);
  const int r = First();
  for (const auto& [typed, remark] :
       {std::pair{"812+15", "大会新"}, {"800+15", "大会タイ"}, {"790+15", "(null)"}}) {
    ASSERT_TRUE(Type(r, C().REC, typed)) << typed;
    EXPECT_EQ(Field("備考", id), remark) << typed;
  }
}

// The records are those of the event, not of the rows it held when drawn: the first rows of an
// empty event, and a row of a ranking group no row held, earn their remarks at once.
TEST_F(FieldViewTest, RowsOfAnEventDrawnEmptyEarnTheMeetRecordRemarks) {
  AddFieldEvent(true);
  for (const auto& [group, mark, word] :
       {std::tuple{"男子", 750, "大会新"}, std::tuple{"高校*", 700, "高校新"}}) {
    db_.Execute(
        "INSERT INTO [マスタ_大会記録ヘッダ] ([新記録備考表示], [タイ記録備考表示]) VALUES (?,"
        " '大会タイ')",
        word);
    db_.Execute(
        "INSERT INTO [マスタ_大会記録本体] ([マスタID], [適用部門], [種目名], [記録])"
        " VALUES (?, ?, '走幅跳', ?)",
        db_.LastInsertId(), group, mark);
  }
  AddPerson({11, "佐藤", "サトウ", "2", "東高", "ヒガシ", "東京"});
  AddPerson({12, "山田", "ヤマダ", "3", "西高", "ニシ", "東京"});
  ShowField(0);
  const int r = First();
  struct Case {
    int row;
    int col;
    const char* typed;
    const char* remark;  // shown and stored, "" for none
  } cases[] = {
      {r, C().NUMBER, "11", ""},
      {r, C().REC, "751+15", "大会新"},      // the event's division
      {r, C().REC, "750+15", "大会タイ"},
      {r, C().REC, "749+15", ""},
      {r + 1, C().NUMBER, "12", ""},
      {r + 1, C().SUMSEC, "高校", ""},
      {r + 1, C().REC, "705+10", "高校新"},  // a group no row held at the draw
      {r + 1, C().SUMSEC, "男子", ""},
      {r + 1, C().REC, "752+10", "大会新"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(Type(c.row, c.col, c.typed)) << c.typed;
    const std::string id = T(c.row, fc::kId);
    ASSERT_FALSE(id.empty()) << c.typed;
    EXPECT_EQ(T(c.row, C().BIKO), c.remark) << c.typed;
    EXPECT_EQ(Field("備考", std::stoll(id)), *c.remark ? c.remark : "(null)") << c.typed;
  }
}

TEST_F(FieldViewTest, NewRowsGetTheNextTrialOrder) {
  AddFieldEvent(true);
  AddPerson({11, "佐藤", "サトウ", "2", "東高", "ヒガシ", "東京"});
  ShowField(0);
  const int r = First();
  // A status alone creates no row.
  ASSERT_TRUE(Type(r, C().REC, "dns"));
  EXPECT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [マスタ_フィールド]"), 0);
  ASSERT_TRUE(Type(r, C().NUMBER, "11"));
  const std::string first_id = T(r, fc::kId);
  ASSERT_FALSE(first_id.empty());
  EXPECT_EQ(T(r, fc::kShigi), "1");
  EXPECT_EQ(Field("試技順", std::stoll(first_id)), "1");
  EXPECT_EQ(Field("競技者名", std::stoll(first_id)), "佐藤");
  EXPECT_EQ(G().Rows(), r + 2);

  AddRow({2, 12, "X", nullopt});
  AddRow({5, 15, "Y", nullopt});
  ShowField(0);
  const int fresh = G().Rows() - 1;
  ASSERT_TRUE(Type(fresh, C().REC, "700"));
  EXPECT_EQ(T(fresh, fc::kShigi), "6");
  EXPECT_EQ(Field("試技順", std::stoll(T(fresh, fc::kId))), "6");
  EXPECT_EQ(Field("種目ID", std::stoll(T(fresh, fc::kId))), std::to_string(kField));
  EXPECT_EQ(G().Rows(), fresh + 2);
  // A trial order typed into the new row is the one it keeps.
  ASSERT_TRUE(Type(fresh + 1, fc::kShigi, "9"));
  EXPECT_EQ(T(fresh + 1, fc::kShigi), "9");
  EXPECT_EQ(Field("試技順", std::stoll(T(fresh + 1, fc::kId))), "9");
}

TEST_F(FieldViewTest, BibOnAMarkedRowKeepsTypedDataUnlessTheMasterHasIt) {
  AddFieldEvent(false);
  AddPerson({11, "佐藤", "サトウ", "2", "東高", "ヒガシ", "東京"});
  const int64_t id = AddRow({1, 99, "手入力", 700, nullopt, nullptr, nullptr, true});
  ShowField(0);
  const int r = First();
  ASSERT_EQ(T(r, fc::kOutMst), "×");
  ASSERT_TRUE(Type(r, C().NUMBER, "55"));  // not in the master
  EXPECT_EQ(T(r, fc::kOutMst), "×");
  EXPECT_EQ(T(r, C().NAME), "手入力");
  EXPECT_EQ(G().CellForeColor(r, C().NAME), kRed);
  EXPECT_EQ(Field("ナンバー", id), "55");
  EXPECT_EQ(Field("マスタ外", id), "1");

  ASSERT_TRUE(Type(r, C().NUMBER, "11"));  // in the master
  EXPECT_EQ(T(r, fc::kOutMst), "");
  EXPECT_EQ(T(r, C().NAME), "佐藤");
  EXPECT_EQ(G().CellForeColor(r, C().NAME), kBlue);
  EXPECT_EQ(Field("競技者名", id), "佐藤");
  EXPECT_EQ(Field("所属カナ", id), "ヒガシ");
  EXPECT_EQ(Field("マスタ外", id), "0");

  // An unmarked row whose bib is not in the master loses its competitor.
  ASSERT_TRUE(Type(r, C().NUMBER, "77"));
  EXPECT_EQ(T(r, C().NAME), "");
  EXPECT_EQ(Field("競技者名", id), "(null)");
  EXPECT_EQ(Field("マスタ外", id), "0");
  // A typed name marks the row and stores the whole block.
  ASSERT_TRUE(Type(r, C().NAME, "別人"));
  EXPECT_EQ(T(r, fc::kOutMst), "×");
  EXPECT_EQ(G().CellForeColor(r, C().NAME), kRed);
  EXPECT_EQ(Field("マスタ外", id), "1");
  EXPECT_EQ(Field("競技者名", id), "別人");
  EXPECT_EQ(Field("記録", id), "700");
}

TEST_F(FieldViewTest, PastedBlocksAndUndoLookUpOnlyWhereTheBibStandsAlone) {
  AddFieldEvent(false);
  AddPerson({11, "佐藤", "サトウ", "2", "東高", "ヒガシ", "東京"});
  const int64_t plain = AddRow({1, 12, "山田", 700});
  const int64_t marked = AddRow({2, 13, "手入力", 650, nullopt, nullptr, nullptr, true});
  ShowField(0);
  const int r = First();
  // A block over bib and name: no lookup, the differing name marks the row.
  G().SetTextMatrix(r, C().NUMBER, "11");
  G().SetTextMatrix(r, C().NAME, "別人");
  ASSERT_TRUE(editor_->Update_Row(0, 0, r, r, C().NUMBER, C().NAME));
  EXPECT_EQ(Field("ナンバー", plain), "11");
  EXPECT_EQ(Field("競技者名", plain), "別人");
  EXPECT_EQ(Field("マスタ外", plain), "1");
  EXPECT_EQ(T(r, fc::kOutMst), "×");
  // Undo puts a bib back on a marked row: the data stays as put back.
  G().SetTextMatrix(r + 1, C().NUMBER, "11");
  ASSERT_TRUE(editor_->Update_Row(0, -1, r + 1, r + 1, C().NUMBER, C().NUMBER));
  EXPECT_EQ(Field("競技者名", marked), "手入力");
  EXPECT_EQ(T(r + 1, fc::kOutMst), "×");
  // On an unmarked row undo looks the bib up again.
  G().SetTextMatrix(r, fc::kOutMst, "");
  ASSERT_TRUE(editor_->Update_Row(0, -1, r, r, C().NUMBER, C().NUMBER));
  EXPECT_EQ(Field("競技者名", plain), "佐藤");
  EXPECT_EQ(Field("マスタ外", plain), "0");
  // A block handed bottom-up stores every row.
  G().SetTextMatrix(r, C().REC, "701");
  G().SetTextMatrix(r + 1, C().REC, "651");
  ASSERT_TRUE(editor_->Update_Row(0, 0, r + 1, r, C().REC, C().REC));
  EXPECT_EQ(Field("記録", plain), "701");
  EXPECT_EQ(Field("記録", marked), "651");
  // Columns 0 to 2 hold nothing to store.
  ASSERT_TRUE(editor_->Update_Row(0, 0, r, r, 0, 2));
  EXPECT_EQ(Field("競技者名", plain), "佐藤");
}

TEST_F(FieldViewTest, DeletedRowsCloseTheTrialOrdersInTrialOrderInEitherView) {
  for (const int sort : {0, 1}) {
    SCOPED_TRACE(sort);
    db_.Execute("DELETE FROM [マスタ_フィールド]");
    db_.Execute("DELETE FROM [マスタ_実施競技]");
    db_.Execute("DELETE FROM [マスタ_実施競技_更新回数]");
    AddFieldEvent(false);
    // Trial orders 1..5; the ranking order is 5, 3, 1, 4, 2.
    const int marks[] = {700, 500, 750, 600, 800};
    std::vector<int64_t> ids;
    for (int i = 0; i < 5; ++i) {
      ids.push_back(AddRow({i + 1, 11 + i, "選手", marks[i], nullopt, nullptr, "一般"}));
    }
    ShowField(sort);
    // Select the rows of trial orders 2 and 3, wherever the view shows them.
    int row2 = -1, row3 = -1;
    for (int r = First(); r < G().Rows(); ++r) {
      if (T(r, fc::kShigi) == "2") row2 = r;
      if (T(r, fc::kShigi) == "3") row3 = r;
    }
    ASSERT_GE(row2, 0);
    ASSERT_GE(row3, 0);
    if (sort == 0) {
      G().Select(row2, 4, row3, 4);
    } else {
      ASSERT_EQ(row3, First() + 1);  // 800, 750, 700 ...
      G().Select(row3, 4, row3, 4);
    }
    prompter_.message_answers = {MsgAnswer::kYes};
    ASSERT_TRUE(views::mnuEditDelRow_Click(views_->context()));
    if (sort == 0) {
      EXPECT_EQ(Field("試技順", ids[0]), "1");
      EXPECT_EQ(Field("試技順", ids[1]), "(no row)");
      EXPECT_EQ(Field("試技順", ids[2]), "(no row)");
      EXPECT_EQ(Field("試技順", ids[3]), "2");
      EXPECT_EQ(Field("試技順", ids[4]), "3");
      EXPECT_EQ(Orders(), (std::vector<std::string>{"1", "2", "3", ""}));
    } else {
      // Only trial order 3 went: 4 and 5 move up by one, 1 and 2 stay, whatever the rank.
      EXPECT_EQ(Field("試技順", ids[0]), "1");
      EXPECT_EQ(Field("試技順", ids[1]), "2");
      EXPECT_EQ(Field("試技順", ids[2]), "(no row)");
      EXPECT_EQ(Field("試技順", ids[3]), "3");
      EXPECT_EQ(Field("試技順", ids[4]), "4");
      EXPECT_EQ(Orders(), (std::vector<std::string>{"4", "1", "3", "2", ""}));
    }
  }
}

TEST_F(FieldViewTest, ARowDeletedMeanwhileIsReportedNotWritten) {
  AddFieldEvent(true);
  const int64_t gone = AddRow({1, 11, "佐藤", 600});
  const int64_t kept = AddRow({2, 12, "山田", 650});
  ShowField(0);
  other_.Execute("DELETE FROM [マスタ_フィールド] WHERE [ID] = ?", gone);
  prompter_.ExpectErrorBoxes();
  // The block spans both rows: neither is written.
  const int r = First();
  G().SetTextMatrix(r + 1, C().REC, "700");
  G().SetTextMatrix(r, C().REC, "700");
  EXPECT_FALSE(editor_->Update_Row(0, 0, r, r + 1, C().REC, C().REC));
  EXPECT_FALSE(prompter_.error_boxes.empty());
  EXPECT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [マスタ_フィールド]"), 1);
  EXPECT_EQ(Field("記録", kept), "650");
}

TEST_F(FieldViewTest, RouteReachesTheFieldSaver) {
  AddFieldEvent(false);
  ShowField(0);
  const auto route = editing::RouteSave(0, editor_->view.ViewKind(), editor_->view.RoundTabKey,
                                        editor_->view.CurrentEventKind);
  ASSERT_TRUE(route);
  EXPECT_NE(editor_->savers().Find(route->name), nullptr);
  EXPECT_NE(dispatch_.Find(5), nullptr);
}

// Jumpers typed into the field grid are carried into the competitor master, with readings shown
// or hidden (the columns move), and the row is then linked to the master.
TEST_F(FieldViewTest, RowsAreRegisteredIntoTheCompetitorMaster) {
  AddFieldEvent(true);
  for (const bool kana : {true, false}) {
    SCOPED_TRACE(kana ? "readings shown" : "readings hidden");
    db_.Execute("DELETE FROM [マスタ_フィールド]");
    db_.Execute("DELETE FROM [マスタ_競技者詳細]");
    const int64_t id = AddRow({1, 401, "跳躍者", 712, 5, nullptr, nullptr, true});
    db_.Execute(
        "UPDATE [マスタ_フィールド] SET [競技者名カナ] = 'チョウヤクシャ', [学年] = '2',"
        " [所属] = '北高', [所属カナ] = 'キタコウ', [都道府県] = '東京' WHERE [ID] = ?",
        id);
    AddRow({2, std::nullopt, "番号なし", nullopt, nullopt, nullptr, nullptr, true});
    ShowField(0, kana);
    G().Select(First(), C().NUMBER, First() + 1, C().NUMBER);
    views::CmptMstAutoEdit(views_->context(), 0, 0);
    EXPECT_EQ(other_
                  .QueryText("SELECT [マスタID] || ',' || [競技者名] || ',' || [競技者名カナ]"
                             " || ',' || [学年] || ',' || [所属] || ',' || [所属カナ] || ','"
                             " || [都道府県] FROM [マスタ_競技者詳細] WHERE [ナンバー] = 401")
                  .value_or("(no row)"),
              std::to_string(kMaster) + ",跳躍者,チョウヤクシャ,2,北高,キタコウ,東京");
    EXPECT_EQ(other_.QueryInt("SELECT COUNT(*) FROM [マスタ_競技者詳細]").value(), 1);
    EXPECT_EQ(Field("マスタ外", id), "0");
    EXPECT_EQ(T(First(), fc::kOutMst), "");
    EXPECT_EQ(T(First(), C().REC), "7m12");
  }
}

}  // namespace
}  // namespace ryvale::test
