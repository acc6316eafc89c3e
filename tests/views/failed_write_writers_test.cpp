// Every writer of the office, each of its writes failing once in turn (a full disk, a write the
// shared folder did not take), answered 再試行 or 中止 in the error box: the meet is left whole and
// settled (再試行: as a run without the failure leaves it) or exactly as it was (中止), every table
// compared, and the box says what happened and what to do.
//
// The meet: 100m heats of four (bibs 100 x heat + lane, wind +1.0) of which the first two of each
// heat and the two fastest others are in a final of six already built; a meet-record master
// (大会新, 大会タイ) holding 一般 100m 10.00.
//
// `make test` fails every write of the short writers and every few of the long ones;
// RYVALE_FAILED_WRITES=all fails every write of every writer.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "core/round_marks.h"
#include "core/transaction_lost.h"
#include "core/update_counters.h"
#include "maintenance/bulk_clear.h"
#include "programme/heat_building.h"
#include "programme/random_source.h"
#include "setup/event_dialog_model.h"
#include "support/every_row.h"
#include "support/failed_write_words.h"
#include "support/failing_writes.h"
#include "views/meet_record_view.h"
#include "views/round_settle.h"
#include "views/track_result_view.h"
#include "views/views_fixture.h"

namespace ryvale::test {
namespace {

class FailedWriteWriters;

struct Writer {
  const char* tag;
  std::function<void(FailedWriteWriters&)> write;
  int every = 1;  // fails every write, or every n-th in `make test`
  // Told after 中止 besides the error box (the device's heat left to be sent again).
  const char* told_after_leave = nullptr;
  // What its first question says, where the change asks before it deletes or converts.
  const char* asks = nullptr;
};

void PrintTo(const Writer& w, std::ostream* os) { *os << w.tag; }

// Made before the meet is opened: the program's own open reaches the disk through it.
struct WithFailingWrites {
  FailingWrites writes_;
};

// What the error box says first, by the fault.

// Every draw the same, however often a writer runs again.
struct SameDraw : Mod4000::RandomSource {
  double Next() override { return 0.0; }
};

class FailedWriteWriters : public WithFailingWrites,
                           public ViewsTest,
                           public ::testing::WithParamInterface<Writer> {
 public:
  using ViewsTest::db_;
  using ViewsTest::editor_;
  using ViewsTest::G;
  using ViewsTest::kEvent;
  using ViewsTest::prompter_;
  using ViewsTest::ShowEntries;
  using ViewsTest::ShowHeats;
  using ViewsTest::Type;

  void SetUp() override {
    ViewsTest::SetUp();
    previous_draw_ = Mod4000::SetRandom(&same_draw_);
    OneGroupIntoAFinalOfSix({{"一般", "100m", 1000}});
    Settled({{kEvent, 0}, {kEvent, 1}, {kEvent, 2}});
    {
      // The final as another draw built it: the writers' own draws differ from it.
      Mod4000::UniformRandom other_draw(1);
      Mod4000::SetRandom(&other_draw);
      ASSERT_EQ(Mod4000::Banhen(other_, kEvent, 0, ""), 2);
      Mod4000::SetRandom(&same_draw_);
    }
    // The device's next race is heat 1 of the heats.
    db_.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '0' WHERE [種目ID] = ?", kEvent);
    // The meet as it stands, to go back to before each run.
    ASSERT_EQ(sqlite3_open(":memory:", &kept_), SQLITE_OK);
    CopyMeet(db_.handle(), kept_);
  }
  void TearDown() override {
    sqlite3_close(kept_);
    Mod4000::SetRandom(previous_draw_);
    ViewsTest::TearDown();
  }

  void Restore() { CopyMeet(kept_, db_.handle()); }
  std::string Dump() { return EveryRow(other_); }

  // What settling every round again would change: nothing, where the writer settled.
  std::string Unsettled() {
    const std::string stored = Dump();
    Transaction tx(other_);
    for (int16_t r = 0; r < 3; ++r) views::SettleRound(other_, kEvent, r);
    const std::string settled = Dump();
    tx.Rollback();
    return stored == settled ? "" : "settled again, the rows change";
  }

  void ShowRecords() {
    host_.redraw = [this] { views_->meet_records().Redraw_GameRec(node_, true); };
    node_ = "C7" + Id6(1);
    editor_->view.CurrentNodeKey = node_;
    window_.selected.clear();
    views_->meet_records().Redraw_GameRec(node_, false);
  }
  int RowOfId(int64_t id) {
    for (int r = G().FixedRows(); r < G().Rows(); ++r) {
      if (T(r, 0) == std::to_string(id)) return r;
    }
    return -1;
  }
  // The device's next race is heat 1 of the heats, which sends `frames`.
  void Receive(const std::string& frames) {
    devices::LineFrameParser p;
    p.Feed(frames);
    devices::ReceivedBlock block;
    if (!p.TakeBlock(block)) return;
    devices::PhotoFinishLink(db_).ctlSlitVideo1_DataGet(block);
  }
  void Dialog(const std::function<void(setup::EventForm&)>& change) {
    setup::EventDialogModel m(db_, kEvent, SchemaVersion, std::chrono::year{2024});
    if (!m.Form_Load()) return;
    change(m.form());
    m.cmdOK_Click();
  }

  sqlite3* kept_ = nullptr;
  SameDraw same_draw_;
  Mod4000::RandomSource* previous_draw_ = nullptr;
};

bool AllWrites() {
  const char* all = std::getenv("RYVALE_FAILED_WRITES");
  return all && std::string(all) == "all";
}

TEST_P(FailedWriteWriters, LeaveTheMeetWholeAndSettledOrAsItWas) {
  const Writer& w = GetParam();
  const std::string before = Dump();
  // The run without a failure: how many writes it makes, and the meet it leaves.
  prompter_.messages.clear();
  prompter_.message_answers.clear();
  writes_.Arm(0, WriteFault::kDiskFull);
  w.write(*this);
  writes_.Disarm();
  const int count = writes_.writes();
  RecordProperty("writes", count);
  const std::string whole = Dump();
  ASSERT_NE(whole, before) << "the writer wrote nothing";
  ASSERT_EQ(Unsettled(), "");
  ASSERT_TRUE(prompter_.error_boxes.empty());
  const size_t told_whole = prompter_.messages.size();
  if (w.asks) {
    ASSERT_FALSE(prompter_.messages.empty()) << "the writer asked nothing";
    EXPECT_NE(prompter_.messages[0].text.find(w.asks), std::string::npos)
        << prompter_.messages[0].text;
  }

  const int every = AllWrites() ? 1 : w.every;
  int runs = 0;
  for (const WriteFault fault : {WriteFault::kDiskFull, WriteFault::kIoError}) {
    for (const int answer : {Mod0070::kRetry, Mod0070::kLeave}) {
      for (int k = 1 + runs % every; k <= count; k += every, ++runs) {
        const std::string run = "write " + std::to_string(k) + " of " + std::to_string(count) +
                                (fault == WriteFault::kDiskFull ? ", disk full" : ", I/O error") +
                                (answer == Mod0070::kRetry ? ", 再試行" : ", 中止");
        SCOPED_TRACE(run);
        Restore();
        prompter_.error_boxes.clear();
        prompter_.messages.clear();
        prompter_.error_box_answers = {answer};
        prompter_.message_answers.clear();
        writes_.Arm(k, fault);
        w.write(*this);
        writes_.Disarm();
        ASSERT_TRUE(writes_.failed()) << "fewer writes than the run without a failure";
        EXPECT_FALSE(TransactionOpen(db_));
        ASSERT_EQ(prompter_.error_boxes.size(), 1u);
        const std::string& box = prompter_.error_boxes[0];
        EXPECT_EQ(box.rfind(FailedSaveWords(fault), 0), 0u) << box;
        if (answer == Mod0070::kRetry) {
          EXPECT_EQ(RowsDiffering(Dump(), whole), "") << "not whole";
          EXPECT_EQ(prompter_.messages.size(), told_whole);
        } else {
          EXPECT_EQ(RowsDiffering(Dump(), before), "") << "not as it was";
          if (w.told_after_leave) {
            ASSERT_FALSE(prompter_.messages.empty());
            EXPECT_NE(prompter_.messages.back().text.find(w.told_after_leave), std::string::npos)
                << prompter_.messages.back().text;
          }
        }
      }
    }
  }
}

namespace ec = views::entry_col;
namespace rc = views::result_col;

// A save left (中止) after one of its writes failed took what it had marked with it: the same
// operator's next paste, whose update-counter check commits by itself, leaves no round marked,
// whether it goes in or is refused because the other user has written the heats since.
TEST_F(FailedWriteWriters, ASaveLeftOnAFailedWriteLeavesNoMarkForTheNextPaste) {
  const auto save_qualifiers = [this] {
    prompter_.message_answers = {MsgAnswer::kNo};
    Dialog([](setup::EventForm& f) { f.txtPlus[0] = "1"; });
  };
  writes_.Arm(0, WriteFault::kIoError);
  save_qualifiers();
  writes_.Disarm();
  const int count = writes_.writes();
  ASSERT_GT(count, 0);
  for (const bool other_wrote : {false, true}) {
    for (const WriteFault fault : {WriteFault::kDiskFull, WriteFault::kIoError}) {
      for (int k = 1; k <= count; ++k) {
        SCOPED_TRACE("write " + std::to_string(k) + " of " + std::to_string(count) +
                     (fault == WriteFault::kDiskFull ? ", disk full" : ", I/O error") +
                     (other_wrote ? ", the other user wrote the heats" : ""));
        Restore();
        ShowHeats();
        const int row = G().FixedRows() + 3;  // 104
        prompter_.error_boxes.clear();
        prompter_.messages.clear();
        prompter_.error_box_answers = {Mod0070::kLeave};
        writes_.Arm(k, fault);
        save_qualifiers();
        writes_.Disarm();
        ASSERT_TRUE(writes_.failed());
        ASSERT_EQ(prompter_.error_boxes.size(), 1u);
        if (other_wrote) {
          Transaction tx(other_);
          Mod0130::RaiseResultCounter(other_, kEvent, 0);
          tx.Commit();
        }
        prompter_.messages.clear();
        const int64_t left_unsettled = round_marks::CommitsLeftUnsettled();
        host_.clipboard = T(row, rc::kRec);
        G().Select(row, rc::kRec, row, rc::kRec);
        editor_->mnuEditPaste_Click();
        EXPECT_EQ(round_marks::CommitsLeftUnsettled(), left_unsettled);
        EXPECT_EQ(Unsettled(), "");
        ASSERT_EQ(prompter_.messages.size(), other_wrote ? 1u : 0u);
        if (other_wrote) {
          EXPECT_NE(prompter_.messages[0].text.find("ほかのユーザによって更新されました"),
                    std::string::npos)
              << prompter_.messages[0].text;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryWriter, FailedWriteWriters,
    ::testing::Values(
        Writer{"DeviceHeat",
               [](FailedWriteWriters& t) {
                 t.Receive("S\nR,1,2,,10.05\nR,2,1,,10.06\nR,3,4,,10.20\nR,4,3,,10.31\nE,4\n");
               },
               1, "判定機からもう一度送信してください。"},
        Writer{"ResultsGridTime",
               [](FailedWriteWriters& t) {
                 t.ShowHeats();
                 t.Type(t.G().FixedRows() + 3, rc::kRec, "1012");  // 104
               }},
        Writer{"EntryGridGroup",
               [](FailedWriteWriters& t) {
                 t.ShowEntries();
                 t.Type(5, ec::kSumSec, "高校");  // heat 1 lane 1: 101
               }},
        Writer{"EventDialogHeatLanes",
               [](FailedWriteWriters& t) {
                 t.prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kNo};
                 t.Dialog([](setup::EventForm& f) { f.txtLanes[0] = "3"; });
               },
               2, nullptr, "削除される競技者（2人）"},
        Writer{"EventDialogHeatCount",
               [](FailedWriteWriters& t) {
                 t.prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kNo};
                 t.Dialog([](setup::EventForm& f) { f.txtKumi[0] = "1"; });
               },
               2, nullptr, "削除される競技者（4人）"},
        Writer{"EventDialogQualifiers",
               [](FailedWriteWriters& t) {
                 t.prompter_.message_answers = {MsgAnswer::kNo};
                 t.Dialog([](setup::EventForm& f) { f.txtPlus[0] = "1"; });
               },
               2},
        Writer{"EventDialogTiming",
               [](FailedWriteWriters& t) {
                 t.prompter_.message_answers = {MsgAnswer::kYes, MsgAnswer::kNo};
                 t.Dialog([](setup::EventForm& f) { f.chkHand[0] = true; });
               },
               2, nullptr, "タイム8件が新しい単位に切り上げられます"},
        Writer{
            "BulkClear",
            [](FailedWriteWriters& t) {
              t.prompter_.message_answers = {MsgAnswer::kNo};
              maintenance::BulkClearOptions o;
              o.chkRecord = true;
              maintenance::RunBulkClear(t.db_, o, {FailedWriteWriters::kEvent, 0}, SchemaVersion);
            },
            3},
        Writer{"NextRoundBuilt",
               [](FailedWriteWriters& t) {
                 Mod4000::Banhen(t.db_, FailedWriteWriters::kEvent, 0, "");
               },
               3},
        Writer{"MeetRecordMaster",
               [](FailedWriteWriters& t) {
                 t.ShowRecords();
                 const int64_t id = *t.db_.QueryInt(
                     "SELECT [ID] FROM [マスタ_大会記録本体] WHERE [種目名] = '100m'");
                 t.Type(t.RowOfId(id), views::gamerec_col::kRecord, "9.99");
               }}),
    [](const ::testing::TestParamInfo<Writer>& info) { return std::string(info.param.tag); });

}  // namespace
}  // namespace ryvale::test
