// Every writer of a fact the settle reads, through the operator's own path, leaves the rounds it
// touches settled by its own commit: the record remarks, the places and who goes on worked out
// again, and a change of who goes on into a round already built told as for a corrected time. A
// writer of this test's own, which knows nothing of the settle, settles all the same.
//
// The meet: 100m heats of four (bibs 100 x heat + lane, all 一般, wind +1.0), the first two of
// each heat and the two fastest others in a final of six built by the other operator (101 102
// 103 201 202 203); a 4x100mR whose 岡山東高 (高校) ran 41.50. Meet records: 100m 一般 10.00,
// 高校 10.50; 4x100mR 一般 40.90, 高校 41.50 (大会新, 大会タイ, judged with the wind).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/cp932.h"
#include "core/round_marks.h"
#include "maintenance/bulk_clear.h"
#include "output/results_csv.h"
#include "programme/heat_building.h"
#include "setup/competition_settings.h"
#include "setup/event_dialog_model.h"
#include "support/commit_count.h"
#include "views/individual_entry_grid.h"
#include "views/meet_record_view.h"
#include "views/relay_entry_grid.h"
#include "views/round_settle.h"
#include "views/track_result_view.h"
#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

constexpr int kRelay = 16;

// The time of 104 (heat 1, lane 4) of the 100m's heats.
constexpr const char* kTimeOf104 =
    "UPDATE [マスタ_トラック記録] SET [記録] = ? WHERE [種目ID] = ? AND [ラウンド] = 0 AND [組] = 1"
    " AND [レーン] = 4";

const std::string kNoticeEnd = "決勝はすでに編成されています。編成し直しますか？";

class SettleWriters;

struct Writer {
  const char* tag;  // the test's name
  const char* what;
  std::function<void(SettleWriters&)> write;
  // The remark of the result row of a bib (a relay team: its lane + 1000) afterwards.
  std::map<int, std::string> remarks;
  // Who goes on from the heats into the final afterwards (nothing: as built).
  std::optional<std::set<int64_t>> going_on;
  std::vector<std::string> said;
};

void PrintTo(const Writer& w, std::ostream* os) { *os << w.what; }

class SettleWriters : public ViewsTest, public ::testing::WithParamInterface<Writer> {
 public:
  using ViewsTest::db_;
  using ViewsTest::G;
  using ViewsTest::kEvent;
  using ViewsTest::ShowEntries;
  using ViewsTest::ShowHeats;
  using ViewsTest::Type;

  void SetUp() override {
    ViewsTest::SetUp();
    OneGroupIntoAFinalOfSix({{"一般", "100m", 1000},
                             {"高校", "100m", 1050},
                             {"一般", "4x100mR", 4090},
                             {"高校", "4x100mR", 4150}});
    AddRelayEvent(1, 4, 0, kRelay);
    db_.Execute("UPDATE [マスタ_実施競技] SET [表示順] = 2 WHERE [ID] = ?", kRelay);
    db_.Execute(
        "UPDATE [マスタ_Rエントリー] SET [チーム名] = '岡山東高', [集計部門] = '高校'"
        " WHERE [種目ID] = ? AND [レーン] = 1",
        kRelay);
    db_.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = 1, [記録] = 4150, [着順] = 1"
        " WHERE [種目ID] = ? AND [画面表示順] = 1",
        kRelay);
    // The meet as its writers leave it: settled, and the final built.
    Settled({{kEvent, 0}, {kEvent, 1}, {kEvent, 2}, {kRelay, 0}});
    ASSERT_EQ(Mod4000::Banhen(other_, kEvent, 0, ""), 2);
    ASSERT_EQ(Remark(101), "大会タイ");
    ASSERT_EQ(Remark(1001), "大会タイ");
    prompter_.message_answers = {MsgAnswer::kNo};
  }

  // The remark of the result row of a bib of the 100m, or of a relay team's lane + 1000.
  std::string Remark(int who) {
    if (who > 1000) {
      return other_
          .QueryText(
              "SELECT IFNULL([備考], '') FROM [マスタ_トラック記録] WHERE [種目ID] = ?"
              " AND [レーン] = ?",
              kRelay, who - 1000)
          .value_or("(no row)");
    }
    return other_
        .QueryText(
            "SELECT IFNULL([備考], '') FROM [マスタ_トラック記録] WHERE [種目ID] = ?"
            " AND [ラウンド] = 0 AND [組] = ? AND [レーン] = ?",
            kEvent, who / 100, who % 100)
        .value_or("(no row)");
  }

  // The bibs the stored codes send on from the heats.
  std::set<int64_t> GoingOn() {
    std::set<int64_t> bibs;
    Statement st = other_.Prepare(
        "SELECT e.[ナンバー] FROM [マスタ_トラック記録] AS r JOIN [マスタ_エントリー] AS e"
        " ON e.[種目ID] = r.[種目ID] AND e.[ラウンド] = r.[ラウンド] AND e.[組] = r.[組]"
        " AND e.[レーン] = r.[レーン] WHERE r.[種目ID] = ? AND r.[ラウンド] = 0"
        " AND r.[次ラウンド進出] < 999");
    st.BindAll(kEvent);
    while (st.Step()) bibs.insert(st.Int64(0));
    return bibs;
  }

  // What settling every track round again would change: nothing, where every writer settled.
  std::string Unsettled() {
    const auto rows = [&] {
      std::vector<std::string> out;
      Statement st = other_.Prepare("SELECT * FROM [マスタ_トラック記録] ORDER BY [ID]");
      while (st.Step()) {
        std::string row;
        for (int c = 0; c < st.ColumnCount(); ++c) row += st.Text(c) + "|";
        out.push_back(row);
      }
      return out;
    };
    const std::vector<std::string> stored = rows();
    Transaction tx(other_);
    for (int16_t r = 0; r < 3; ++r) views::SettleRound(other_, kEvent, r);
    views::SettleRound(other_, kRelay, 0);
    const std::vector<std::string> settled = rows();
    tx.Rollback();
    std::string diff;
    for (size_t i = 0; i < stored.size() && i < settled.size(); ++i) {
      if (stored[i] != settled[i]) diff += "\n  " + stored[i] + "\n  -> " + settled[i];
    }
    return diff;
  }

  // The record words the 100m's results CSV carries against those its stored rows carry: one
  // line per word where the two disagree.
  std::string CsvWordsDisagree() {
    const std::filesystem::path file = dir_.path() / "results.csv";
    if (!Frm9170::ResultWriter(other_, nullptr).OutputResultMain(file, kEvent, -1, {})) {
      return "the results CSV was not written";
    }
    std::ifstream in(file, std::ios::binary);
    const std::string csv = cp932::Decode(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    std::string out;
    for (const char* word : {"大会新", "大会タイ"}) {
      const bool stored =
          other_
              .QueryInt("SELECT 1 FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [備考] LIKE ?",
                        kEvent, std::string("%") + word + "%")
              .has_value();
      if (stored != (csv.find(word) != std::string::npos)) {
        out += std::string("\n  ") + word + (stored ? " stored, not in the CSV" : " in the CSV");
      }
    }
    return out;
  }

  std::vector<std::string> Said() {
    std::vector<std::string> out;
    for (const auto& m : prompter_.messages) out.push_back(m.text);
    prompter_.messages.clear();
    return out;
  }
  // The event dialog's question before lanes are cut, taken as asked: the rest is the notice's.
  void AskedToCutLanes() {
    ASSERT_FALSE(prompter_.messages.empty());
    const std::string first_line = std::string(setup::kEventMsgDropData)
                                       .substr(0, std::string(setup::kEventMsgDropData).find('\r'));
    EXPECT_EQ(prompter_.messages.front().text.rfind(first_line, 0), 0u)
        << prompter_.messages.front().text;
    prompter_.messages.erase(prompter_.messages.begin());
  }
  using ViewsTest::prompter_;

  using ViewsTest::editor_;

  void ShowRelayEntries() {
    host_.redraw = [this] { views_->relay().Redraw_EntryGrid1(true); };
    ShowEntries(kRelay);
  }
  void ShowRecords() {
    node_ = "C7" + Id6(1);
    editor_->view.CurrentNodeKey = node_;
    window_.selected.clear();
    views_->meet_records().Redraw_GameRec(node_, false);
  }
  // Types into a cell of the second grid (the wind grid beside the results).
  bool TypeInSecondGrid(int row, int col, const std::string& text) {
    editor_->vsgGrid(1).Select(row, col, row, col);
    editor_->EditBlock[1] = {row, col, row, col};
    return editor_->CommitEdit(1, row, col, text);
  }
  int RowOfId(int64_t id) {
    for (int r = G().FixedRows(); r < G().Rows(); ++r) {
      if (T(r, 0) == std::to_string(id)) return r;
    }
    return -1;
  }
  // The device's next race is heat 1 of the heats, which sends `frames`.
  void Receive(const std::string& frames) {
    db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '0' WHERE [種目ID] = ?", kEvent);
    db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '1' WHERE [種目ID] = ?", kRelay);
    devices::LineFrameParser p;
    p.Feed(frames);
    devices::ReceivedBlock block;
    ASSERT_TRUE(p.TakeBlock(block));
    devices::PhotoFinishLink(db_).ctlSlitVideo1_DataGet(block);
  }
};

TEST_P(SettleWriters, LeaveTheRoundsTheyTouchSettled) {
  const Writer& w = GetParam();
  const std::set<int64_t> built = GoingOn();
  w.write(*this);
  EXPECT_EQ(Unsettled(), "") << "settled again, a round changes";
  EXPECT_EQ(CsvWordsDisagree(), "");
  for (const auto& [who, remark] : w.remarks) EXPECT_EQ(Remark(who), remark) << who;
  EXPECT_EQ(GoingOn(), w.going_on.value_or(built));
  EXPECT_EQ(Said(), w.said);
  EXPECT_TRUE(prompter_.error_boxes.empty());
}

// A writer of the test's own that leaves 104 at 10.12 in one transaction of its `writes`: 104
// now goes on in 203's place, and the notice says so once the save is committed.
Writer OwnWriterOf104(const char* tag, const char* what, std::function<void(Database&)> writes) {
  return Writer{tag,
                what,
                [writes](SettleWriters& t) {
                  Transaction tx(t.db_);
                  writes(t.db_);
                  tx.Commit();
                  views::TellNextRound(t.db_);
                },
                {},
                std::set<int64_t>{101, 102, 104, 103, 201, 202},
                {"予選の記録が変わり、決勝に進む競技者が変わりました。\n"
                 "決勝に加わる：104 選手104（陸上部）\n決勝から外れる：203 選手203（陸上部）\n" +
                 kNoticeEnd}};
}

namespace ec = views::entry_col;
namespace rc = views::result_col;

INSTANTIATE_TEST_SUITE_P(
    EveryWriter, SettleWriters,
    ::testing::Values(
        // Items of the issue, each failing before: the group corrected after the race.
        Writer{"EntryGridGroup",
               "a ranking group typed in the entry grid",
               [](SettleWriters& t) {
                 t.ShowEntries();
                 ASSERT_TRUE(t.Type(5, ec::kSumSec, "高校"));  // heat 1 lane 1: 101
               },
               {{101, "大会新"}},
               std::set<int64_t>{102, 103, 104, 201, 202, 203},
               {"予選の集計部門が変わり、決勝に進む競技者が変わりました。\n"
                "決勝に加わる：104 選手104（陸上部）\n決勝から外れる：101 選手101（陸上部）\n" +
                kNoticeEnd}},
        Writer{"RelayEntryGridGroup",
               "a team's ranking group typed in the relay entry grid",
               [](SettleWriters& t) {
                 t.ShowRelayEntries();
                 ASSERT_TRUE(t.Type(5, views::relay_col::kSumSec, "一般"));
               },
               {{1001, ""}},
               std::nullopt,
               {}},
        // A wind sent alone by the photo-finish device.
        Writer{"DeviceWindAloneOverTheLimit",
               "a wind over 2.0 sent alone by the device",
               [](SettleWriters& t) { t.Receive("S\nW,+2.5\nE,0\n"); },
               {{101, ""}},
               std::nullopt,
               {}},
        Writer{"DeviceWindAloneWhereThereWasNone",
               "a wind sent alone by the device where there was none",
               [](SettleWriters& t) {
                 t.ShowHeats();
                 ASSERT_TRUE(t.TypeInSecondGrid(t.editor_->vsgGrid(1).FixedRows(),
                                                views::wind_col::kWind, ""));
                 ASSERT_EQ(t.Remark(101), "");
                 t.Receive("S\nW,+1.0\nE,0\n");
               },
               {{101, "大会タイ"}},
               std::nullopt,
               {}},
        // The event dialog: 通過プラス 2 to 1 leaves 203 out, and the notice says what changed.
        Writer{"EventDialogQualifying",
               "通過プラス changed in the event dialog",
               [](SettleWriters& t) {
                 setup::EventDialogModel m(t.db_, SettleWriters::kEvent, SchemaVersion,
                                           std::chrono::year{2024});
                 ASSERT_TRUE(m.Form_Load());
                 m.form().txtPlus[0] = "1";
                 EXPECT_TRUE(m.cmdOK_Click().close);
               },
               {},
               std::set<int64_t>{101, 102, 103, 201, 202},
               {"予選の通過着・通過プラスが変わり、決勝に進む競技者が変わりました。\n"
                "決勝から外れる：203 選手203（陸上部）\n" +
                kNoticeEnd}},
        // Lanes cut in the event dialog: the notice names the round whose lanes were cut. The
        // final of five takes one fastest other (103, whose lane 6 went); the heats of two lanes
        // keep the first two of each heat.
        Writer{"EventDialogFinalLanes",
               "the final's lanes cut in the event dialog",
               [](SettleWriters& t) {
                 t.prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kNo};
                 setup::EventDialogModel m(t.db_, SettleWriters::kEvent, SchemaVersion,
                                           std::chrono::year{2024});
                 ASSERT_TRUE(m.Form_Load());
                 m.form().txtLanes[2] = "5";
                 EXPECT_TRUE(m.cmdOK_Click().close);
                 t.AskedToCutLanes();
               },
               {},
               std::set<int64_t>{101, 102, 103, 201, 202},
               {"決勝の組数・レーン数が変わり、決勝に進む競技者が変わりました。\n"
                "決勝に加わる：103 選手103（陸上部）\n決勝から外れる：203 選手203（陸上部）\n" +
                kNoticeEnd}},
        Writer{"EventDialogHeatLanes",
               "the heats' lanes cut in the event dialog",
               [](SettleWriters& t) {
                 t.prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kNo};
                 setup::EventDialogModel m(t.db_, SettleWriters::kEvent, SchemaVersion,
                                           std::chrono::year{2024});
                 ASSERT_TRUE(m.Form_Load());
                 m.form().txtLanes[0] = "2";
                 EXPECT_TRUE(m.cmdOK_Click().close);
                 t.AskedToCutLanes();
               },
               {},
               std::set<int64_t>{101, 102, 201, 202},
               {"予選の組数・レーン数が変わり、決勝に進む競技者が変わりました。\n"
                "決勝から外れる：103 選手103（陸上部）、203 選手203（陸上部）\n" +
                kNoticeEnd}},
        // 集計除外部門 set to the group the final is built from in the competition's settings:
        // nobody of it is ranked, so nobody goes on, and the settings' OK tells it.
        Writer{"CompetitionSettingsExcludedGroup",
               "集計除外部門 set in the competition's settings",
               [](SettleWriters& t) {
                 setup::CompetitionSettingsForm form(t.db_);
                 ASSERT_TRUE(form.Form_Load());
                 form.SetValue("集計除外部門", "一般");
                 EXPECT_TRUE(form.cmdOK_Click());
               },
               {},
               std::set<int64_t>{},
               {"予選の集計除外部門が変わり、決勝に進む競技者が変わりました。\n"
                "決勝から外れる：101 選手101（陸上部）、102 選手102（陸上部）、"
                "103 選手103（陸上部）、201 選手201（陸上部）、202 選手202（陸上部）、"
                "203 選手203（陸上部）\n" +
                kNoticeEnd}},
        // Writers that settled before.
        Writer{"ResultsGridTime",
               "a time typed in the results grid",
               [](SettleWriters& t) {
                 t.ShowHeats();
                 ASSERT_TRUE(t.Type(t.G().FixedRows() + 3, rc::kRec, "1012"));  // 104
               },
               {},
               std::set<int64_t>{101, 102, 104, 103, 201, 202},
               {"予選の記録が変わり、決勝に進む競技者が変わりました。\n"
                "決勝に加わる：104 選手104（陸上部）\n決勝から外れる：203 選手203（陸上部）\n" +
                kNoticeEnd}},
        Writer{"MeetRecordView",
               "a record typed in the meet-record master's view",
               [](SettleWriters& t) {
                 t.ShowRecords();
                 const int64_t id = *t.db_.QueryInt(
                     "SELECT [ID] FROM [マスタ_大会記録本体] WHERE [適用部門] = '一般'"
                     " AND [種目名] = '100m'");
                 ASSERT_TRUE(t.Type(t.RowOfId(id), views::gamerec_col::kRecord, "9.99"));
               },
               {{101, ""}},
               std::nullopt,
               {}},
        // The heats' results cleared in データ一括クリア under the final: the codes the settle
        // works out, cleared with them, are worked out again, and the final no longer matches.
        Writer{"BulkClearOfResults",
               "データ一括クリア of the 100m's results",
               [](SettleWriters& t) {
                 maintenance::BulkClearOptions o;
                 o.chkRecord = true;
                 ASSERT_EQ(
                     maintenance::RunBulkClear(t.db_, o, {SettleWriters::kEvent, 0}, SchemaVersion),
                     maintenance::BulkClearResult::kDone);
               },
               {},
               std::set<int64_t>{},
               {"予選の記録が変わり、決勝に進む競技者が変わりました。\n"
                "決勝から外れる：101 選手101（陸上部）、102 選手102（陸上部）、"
                "103 選手103（陸上部）、201 選手201（陸上部）、202 選手202（陸上部）、"
                "203 選手203（陸上部）\n" +
                kNoticeEnd}},
        // A writer of the test's own: a time written in a transaction, nothing more.
        OwnWriterOf104("WriterOfTheTestsOwn", "a writer that knows nothing of the settle",
                       [](Database& db) { db.Execute(kTimeOf104, 1012, SettleWriters::kEvent); }),
        // A round is marked once per transaction: a mark a savepoint took back with its write,
        // or one the settle took in the middle, is made again by the next write.
        OwnWriterOf104(
            "MarkTakenBackWithItsSavepoint",
            "a time written again after a savepoint was rolled back over its first write",
            [](Database& db) {
              {
                Transaction inner(db);
                db.Execute(kTimeOf104, 1012, SettleWriters::kEvent);
                inner.Rollback();
              }
              db.Execute(kTimeOf104, 1012, SettleWriters::kEvent);
            }),
        OwnWriterOf104("MarkTakenBackWithItsFailedStatement",
                       "a time written again after a statement that wrote it failed on a later row",
                       [](Database& db) {
                         // 104's row comes before 204's: the overflow fails the statement after
                         // 104's time, and its mark, were written.
                         EXPECT_THROW(
                             db.Execute(
                                 "UPDATE [マスタ_トラック記録] SET [記録] = CASE WHEN [組] = 1 THEN"
                                 " 1012 ELSE abs(-9223372036854775807 - 1) END WHERE [種目ID] = ?"
                                 " AND [ラウンド] = 0 AND [レーン] = 4",
                                 SettleWriters::kEvent),
                             DbError);
                         db.Execute(kTimeOf104, 1012, SettleWriters::kEvent);
                       }),
        OwnWriterOf104("WrittenAgainAfterASettleInTheMiddle",
                       "a time written again after the round was settled inside the transaction",
                       [](Database& db) {
                         db.Execute(kTimeOf104, 1500, SettleWriters::kEvent);
                         views::SettleMarkedRounds(db);
                         db.Execute(kTimeOf104, 1012, SettleWriters::kEvent);
                       })),
    [](const ::testing::TestParamInfo<Writer>& info) { return std::string(info.param.tag); });

// A test counting a connection's commits counts them where they run (support/commit_count.h), and
// leaves SQLite's commit hook to the round marking: a write committed outside the commit path is
// still seen as one, a commit of the path is not.
TEST_F(ViewsTest, CountingCommitsLeavesTheMarkingItsWatch) {
  TwoHeatsIntoAFinalOfSix();
  const char* const kTimeOfLane1 =
      "UPDATE [マスタ_トラック記録] SET [記録] = ? WHERE [種目ID] = ? AND [ラウンド] = 0"
      " AND [組] = 1 AND [レーン] = 1";
  const auto save = [&](int time) {
    Transaction tx(db_);
    db_.Execute(kTimeOfLane1, time, kEvent);
    tx.Commit();
  };
  save(997);  // the connection's marking is made before its first transaction
  test::CommitCount count(db_);
  const int64_t left_unsettled = round_marks::CommitsLeftUnsettled();
  save(999);
  EXPECT_EQ(count.commits(), 1);
  EXPECT_EQ(round_marks::CommitsLeftUnsettled(), left_unsettled);
  db_.Execute(kTimeOfLane1, 998, kEvent);
  EXPECT_EQ(count.commits(), 2);
  EXPECT_EQ(round_marks::CommitsLeftUnsettled(), left_unsettled + 1);
}

}  // namespace
}  // namespace ryvale::test
