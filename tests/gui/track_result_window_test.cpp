// The track result view in the main window: a two-heat round with its wind and checker, and
// its overall ranking banded by group, drawn from the explorer and rendered.

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QTabBar>
#include <QTableView>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "app/competition_file.h"
#include "app/startup.h"
#include "core/database.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/schema.h"
#include "devices/frame_parser.h"
#include "devices/photo_finish.h"
#include "gui/app/main_window.h"
#include "gui/devices/photo_finish_gui.h"
#include "gui/key_queue.h"
#include "gui/photo_finish_port.h"
#include "gui/window_test_support.h"
#include "support/hot_journal.h"
#include "support/scripted_prompter.h"
#include "support/temp_dir.h"
#include "views/heat_checker.h"
#include "views/main_views.h"
#include "views/track_result_view.h"

namespace {

namespace fs = std::filesystem;
using ryvale::test::Receive;
using ryvale::test::Settle;
using ryvale::test::Shot;
using ryvale::test::TypeInto;

class TrackResultWindowTest : public ryvale::test::MeetWindowTest {
 protected:
  void SetUp() override {
    ryvale::Database db = Prepare(2400);
    ryvale::test::AddHighSchoolMaster(db);
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
        "[タイム表示],"
        " [風計測], [使用マスタID], [組数0], [レーン数0], [ラウンド呼称0], [通過着0], "
        "[通過プラス0])"
        " VALUES (15, 1, '男子', '100m', 0, 0, 1, 3, 2, 6, '予選', 3, 2)");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (15)");
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 15, 0, 0, 2, 6));
    const char* teams[] = {"東高校", "西高校", "南高校", "北高校", "中央高校", "港高校"};
    const char* family[] = {"山田", "鈴木", "佐藤", "高橋", "田中", "伊藤"};
    const char* given[] = {"太郎", "一郎", "健", "翔", "誠", "大輝"};
    for (int h = 1; h <= 2; ++h) {
      for (int l = 1; l <= 6; ++l) {
        db.Execute(
            "UPDATE [マスタ_エントリー] SET [マスタ外] = 1, [ナンバー] = ?, [競技者名] = ?, [学年] "
            "= ?,"
            " [所属] = ?, [都道府県] = '東京', [集計部門] = ?"
            " WHERE [種目ID] = 15 AND [ラウンド] = 0 AND [組] = ? AND [レーン] = ?",
            h * 100 + l, std::string(family[(l + h) % 6]) + given[(l * h + 1) % 6],
            std::to_string(1 + (l % 3)), teams[(l + 2 * h) % 6], l % 3 == 0 ? "一年" : "一般", h,
            l);
      }
    }
    db.Execute(
        "UPDATE [マスタ_エントリー] SET [参考記録] = '欠場' WHERE [種目ID] = 15 AND [組] = 2 AND"
        " [レーン] = 6");
    // Heat 1 finished; heat 2 half typed, with lane 3 typed twice.
    const int times1[] = {1068, 1072, 1075, 1081, 1090, 1103};
    const int lanes1[] = {4, 3, 5, 2, 6, 1};
    for (int p = 1; p <= 6; ++p) {
      db.Execute(
          "UPDATE [マスタ_トラック記録] SET [レーン] = ?, [記録] = ?, [記録詳細] = ?"
          " WHERE [種目ID] = 15 AND [ラウンド] = 0 AND [組] = 1 AND [画面表示順] = ?",
          lanes1[p - 1], times1[p - 1], times1[p - 1] * 10 + 3, p);
    }
    const int lanes2[] = {3, 4, 3};
    const int times2[] = {1072, 1079, 1085};
    for (int p = 1; p <= 3; ++p) {
      db.Execute(
          "UPDATE [マスタ_トラック記録] SET [レーン] = ?, [記録] = ?"
          " WHERE [種目ID] = 15 AND [ラウンド] = 0 AND [組] = 2 AND [画面表示順] = ?",
          lanes2[p - 1], times2[p - 1], p);
    }
    db.Execute("UPDATE [マスタ_トラック風] SET [風] = 12 WHERE [種目ID] = 15 AND [組] = 1");
    db.Execute("UPDATE [マスタ_トラック風] SET [風] = -5 WHERE [種目ID] = 15 AND [組] = 2");
    db.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '21' WHERE [種目ID] = 15");
  }

  static QString Shown(Frm0000& w, int row, int col) {
    return w.vsgGrid0->IndexOf(row, col).data().toString();
  }
  // A pseudo-terminal made the photo-finish port of the settings file (8: the slit video).
  void PhotoFinishPort(int& master, int& slave) {
    ryvale::test::PhotoFinishPort(env_.program_folder / "QUARLE.ini", master, slave);
  }
};

TEST_F(TrackResultWindowTest, HeatsWithWindAndCheckerThenTheBandedOverallTab) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C4000015");
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  ASSERT_EQ(w->tabRound->count(), 2);
  EXPECT_EQ(w->tabRound->tabText(0).toStdString(), "予選[3着+2]");
  EXPECT_EQ(w->tabRound->tabText(1).toStdString(), "予選(部門別)");
  EXPECT_TRUE(w->fraGrid0->isVisible());
  EXPECT_TRUE(w->fraGrid1->isVisible());
  EXPECT_TRUE(w->vsgChecker->isVisible());
  ASSERT_EQ(g.Rows(), 5 + 12);
  EXPECT_EQ(g.TextMatrix(5, 7), "10.68");
  ASSERT_NE(w->vsgChecker->model(), nullptr);
  EXPECT_EQ(w->vsgChecker->model()->rowCount(), 12);
  // The result grid starts right of the checker's lane and number columns.
  EXPECT_GT(w->vsgGrid0->geometry().left(), 0);
  Shot(*w, "track_result_heats.png");

  w->tabRound->setCurrentIndex(1);
  Settle();
  EXPECT_FALSE(w->vsgChecker->isVisible());
  EXPECT_FALSE(w->fraGrid1->isVisible());
  EXPECT_EQ(g.Cols(), 16);
  EXPECT_EQ(g.Rows(), 5 + 9);  // the rows given a lane
  EXPECT_EQ(g.TextMatrix(5, 3), "一年");
  Shot(*w, "track_result_overall.png");
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

TEST_F(TrackResultWindowTest, ABibAndATimeTypedIntoHeatTwoAreSaved) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C4000015");
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  ASSERT_EQ(g.Rows(), 5 + 12);
  // Row 4 of heat 2 (grid row 14) is still empty: bib 205 and a time completed from 10.85 above.
  const int row = 5 + 6 + 3;
  TypeInto(*w, row, 5, "205");
  TypeInto(*w, row, 7, "91");
  EXPECT_EQ(g.TextMatrix(row, 6), "5");
  EXPECT_EQ(g.TextMatrix(row, 7), "10.91");
  EXPECT_EQ(w->vsgGrid0->IndexOf(row, 7).data().toString().toStdString(), "10.91");
  ryvale::Database check(file_);
  EXPECT_EQ(check.QueryText("SELECT [レーン] || '/' || [記録] FROM [マスタ_トラック記録]"
                            " WHERE [ID] = ?",
                            std::stoll(g.TextMatrix(row, 0))),
            std::optional<std::string>("5/1091"));
  // The checker marks heat 2, lane 5 as entered.
  ryvale::editing::GridModel& checker = w->Views().track().checker();
  EXPECT_EQ(ryvale::views::CheckerMarkOf(checker.CellBackColor(row + 1, 1)),
            ryvale::views::CheckerMark::kEntered);
  Shot(*w, "track_result_typed.png");
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  EXPECT_TRUE(prompter.messages.empty());
}

// A block holding only a wind shows in the wind grid of the track result view at once; a view
// without the wind grid does not get one.
TEST_F(TrackResultWindowTest, AReceivedWindShowsInTheWindGridAtOnce) {
  int master = -1, slave = -1;
  ASSERT_NO_FATAL_FAILURE(PhotoFinishPort(master, slave));
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C4000015");
  ryvale::editing::GridModel& wind = w->Editor().vsgGrid(1);
  ASSERT_TRUE(w->fraGrid1->isVisible());
  ASSERT_EQ(wind.TextMatrix(5, 2), "+1.2");
  w->Commands().Item("mnuHanteiOnline")->trigger();
  Settle();
  ASSERT_TRUE(w->PhotoFinish().receiver().PortOpen());
  // Heat 1 is the next race: its digit has no received mark.
  auto receive_wind = [&](const std::string& text, int64_t stored) {
    if (!Receive(*w, master, "S\r\nW," + text + "\r\nE,0\r\n", [&] {
          return ryvale::CompetitionDb.QueryInt(
                     "SELECT [風] FROM [マスタ_トラック風]"
                     " WHERE [種目ID] = 15 AND [組] = 1") == stored;
        })) {
      FAIL() << "the wind " << text << " was not stored";
    }
  };
  receive_wind("-0.7", -7);
  EXPECT_EQ(wind.TextMatrix(5, 2), "-0.7");
  EXPECT_EQ(wind.TextMatrix(6, 2), "-0.5");
  Shot(*w, "track_result_wind_received.png");

  w->tabRound->setCurrentIndex(1);
  Settle();
  ASSERT_FALSE(w->fraGrid1->isVisible());
  receive_wind("+0.3", 3);
  EXPECT_FALSE(w->fraGrid1->isVisible());
  w->tabRound->setCurrentIndex(0);
  Settle();
  EXPECT_EQ(wind.TextMatrix(5, 2), "+0.3");

  Select(*w, "C2000015");
  ASSERT_FALSE(w->fraGrid1->isVisible());
  receive_wind("+1.9", 19);
  EXPECT_FALSE(w->fraGrid1->isVisible());
  w->Commands().Item("mnuHanteiOffline")->trigger();
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  EXPECT_TRUE(prompter.messages.empty());
  close(slave);
  close(master);
}

// Another user's change refuses a time typed on the final's tab: the view drawn again stays on
// the final with the cursor in the same cell, so the next entry still goes into the final.
TEST_F(TrackResultWindowTest, ARefusalOnTheFinalsTabKeepsTheTabAndTheCell) {
  {
    ryvale::Database db(file_);
    db.Execute(
        "UPDATE [マスタ_実施競技] SET [組数1] = 1, [レーン数1] = 6, [ラウンド呼称1] = '決勝'"
        " WHERE [ID] = 15");
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 15, 1, 0, 1, 6));
  }
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C4000015");
  auto shown_tab = [&] {
    return w->tabRound->tabData(w->tabRound->currentIndex()).toString().toStdString();
  };
  for (int i = 0; i < w->tabRound->count(); ++i) {
    if (w->tabRound->tabData(i).toString() == "K1") w->tabRound->setCurrentIndex(i);
  }
  Settle();
  ASSERT_EQ(shown_tab(), "K1");
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  const int row = 5 + 2;
  const int col = 7;
  {
    ryvale::Database other(file_);
    other.Execute(
        "UPDATE [マスタ_実施競技_更新回数] SET [記録更新回数1] = [記録更新回数1] + 1"
        " WHERE [ID] = 15");
  }
  TypeInto(*w, row, col, "1099");
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text,
            "この種目のデータはほかのユーザによって更新されました\n\n保存されなかった入力: 1099");
  EXPECT_EQ(shown_tab(), "K1");
  EXPECT_EQ(w->tabRound->tabText(w->tabRound->currentIndex()).toStdString().rfind("決勝", 0), 0u);
  EXPECT_EQ(w->Editor().view.RoundTabKey, "K1");
  EXPECT_EQ(w->vsgGrid0->currentIndex(), w->vsgGrid0->IndexOf(row, col));
  EXPECT_EQ(g.Row(), row);
  EXPECT_EQ(g.Col(), col);
  Shot(*w, "track_result_refused_final.png");

  // Typed again, it is stored in the final; the heats are untouched.
  TypeInto(*w, row, col, "1099");
  EXPECT_EQ(prompter.messages.size(), 1u);
  ryvale::Database check(file_);
  EXPECT_EQ(
      check.QueryInt("SELECT [記録] FROM [マスタ_トラック記録]"
                     " WHERE [種目ID] = 15 AND [ラウンド] = 1 AND [組] = 1 AND [画面表示順] = 3"),
      1099);
  EXPECT_EQ(check.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録]"
                           " WHERE [種目ID] = 15 AND [ラウンド] = 0 AND [記録] = 1099"),
            0);
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// A journal beside the meet that the judgement refuses (here another state's pages) stops the
// read before a typed time is saved: after the error box, whichever way it is answered, the cell
// shows the time stored, as the meet still holds it. Once the journal is gone the view is drawn
// again without a word, and the time typed again is stored.
TEST_F(TrackResultWindowTest, ATimeARefusedJournalKeptFromTheMeetIsPutBack) {
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C4000015");
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  const int row = 5;  // heat 1, first place
  const int col = 7;
  ASSERT_EQ(g.TextMatrix(row, col), "10.68");
  const auto bytes = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string meet = bytes(file_);
  const fs::path copy = file_.parent_path() / "renamed.qrl";
  fs::copy_file(file_, copy);
  ryvale::Database(copy).ExecScript("UPDATE [マスタ_トラック記録] SET [記録] = 999");
  const fs::path journal = file_.string() + "-journal";
  std::ofstream(journal, std::ios::binary) << ryvale::test::JournalTurning(meet, bytes(copy));
  const std::string journal_bytes = bytes(journal);
  for (const int answer : {Mod0070::kLeave, Mod0070::kContinue}) {
    SCOPED_TRACE(answer);
    prompter.error_boxes.clear();
    prompter.error_box_answers = {answer};
    TypeInto(*w, row, col, "1050");
    ASSERT_EQ(prompter.error_boxes.size(), 1u);
    EXPECT_NE(prompter.error_boxes[0].find("読み込みと保存を中止しました"), std::string::npos)
        << prompter.error_boxes[0];
    EXPECT_EQ(g.TextMatrix(row, col), "10.68");
    EXPECT_EQ(Shown(*w, row, col).toStdString(), "10.68");
    EXPECT_TRUE(bytes(file_) == meet) << "the meet was written";
    EXPECT_TRUE(bytes(journal) == journal_bytes) << "the journal was played";
  }
  fs::remove(journal);
  prompter.error_boxes.clear();
  prompter.messages.clear();
  w->Commands().Item("mnuViewRedraw")->trigger();
  Settle();
  EXPECT_EQ(g.TextMatrix(row, col), "10.68");
  EXPECT_TRUE(prompter.messages.empty());
  TypeInto(*w, row, col, "1050");
  EXPECT_EQ(g.TextMatrix(row, col), "10.50");
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_TRUE(prompter.error_boxes.empty());
  ryvale::Database check(file_);
  EXPECT_EQ(check.QueryInt("SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [記録] = 1050"), 1);
}

// A block arrives while the receiving operator has an entry open in a cell of heat 1: the redraw
// closes the editor, and the message a refused save shows names what was typed, also where it is
// the very text the cell showed (the block then puts another runner on that place).
TEST_F(TrackResultWindowTest, TextTypedWhenABlockArrivesIsNamed) {
  namespace rc = ryvale::views::result_col;
  const struct Case {
    int col;
    const char* typed;
  } cases[] = {
      {rc::kRec, "1099"},    // over 10.75
      {rc::kNumber, "105"},  // the bib the row shows, typed over it
  };
  const fs::path before = dir_.path() / "before.qrl";
  fs::copy_file(file_, before);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ryvale::app::DBDisConnect();
    fs::copy_file(before, file_, fs::copy_options::overwrite_existing);
    int master = -1, slave = -1;
    ASSERT_NO_FATAL_FAILURE(PhotoFinishPort(master, slave));
    ryvale::test::ScriptedPrompter prompter;
    auto w = Open();
    Select(*w, "C4000015");
    w->Commands().Item("mnuHanteiOnline")->trigger();
    Settle();
    ASSERT_TRUE(w->PhotoFinish().receiver().PortOpen());
    ryvale::gui::GridView* v = w->vsgGrid0;
    ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
    ASSERT_EQ(g.TextMatrix(5 + 2, rc::kNumber), "105");
    v->setFocus();
    v->setCurrentIndex(v->IndexOf(5 + 2, c.col));
    ryvale::test::SendKey(v, c.typed[0], QString(QChar(c.typed[0])));
    QWidget* editor = v->OpenEditor();
    ASSERT_NE(editor, nullptr);
    for (const char* k = c.typed + 1; *k; ++k)
      ryvale::test::SendKey(editor, *k, QString(QChar(*k)));
    ASSERT_EQ(g.EditText(), c.typed);
    ASSERT_TRUE(Receive(*w, master, "S\r\nW,+0.2\r\nR,1,4,,10.61\r\nR,2,3,,10.70\r\nE,2\r\n", [] {
      return ryvale::CompetitionDb.QueryText(
                 "SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = 15") == "31";
    }));
    EXPECT_EQ(g.TextMatrix(5, rc::kRec), "10.61");
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].text,
              std::string("この種目のデータは判定機から受信した記録で更新されました\n\n"
                          "保存されなかった入力: ") +
                  c.typed);
    EXPECT_EQ(prompter.messages[0].icon, ryvale::MsgIcon::kExclamation);
    // The keyboard is on the grid, the cursor on the cell typed into, for the entry typed again.
    EXPECT_EQ(QApplication::focusWidget(), v);
    EXPECT_EQ(g.Row(), 5 + 2);
    EXPECT_EQ(g.Col(), c.col);
    w->Commands().Item("mnuHanteiOffline")->trigger();
    EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
    w.reset();
    close(slave);
    close(master);
  }
}

// The heat arrives while the receiving operator reads the box about a bib refused in it: the grid
// is drawn again under the box, and the entry typed once the box is gone, into the place that now
// holds the received lane, is refused as one typed when the block arrived; the received heat
// stays. Typed again, with the heat in view, it is stored.
TEST_F(TrackResultWindowTest, AnEntryAfterAHeatReceivedUnderARefusalBoxIsRefused) {
  namespace rc = ryvale::views::result_col;
  int master = -1, slave = -1;
  ASSERT_NO_FATAL_FAILURE(PhotoFinishPort(master, slave));
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C4000015");
  w->Commands().Item("mnuHanteiOnline")->trigger();
  Settle();
  ASSERT_TRUE(w->PhotoFinish().receiver().PortOpen());
  const std::string place2 =
      "SELECT [レーン] || '/' || [記録] FROM [マスタ_トラック記録]"
      " WHERE [種目ID] = 15 AND [ラウンド] = 0 AND [組] = 1 AND [着順] = 2";
  bool received = false;
  prompter.on_message = [&](const ryvale::test::ScriptedPrompter::Shown&) {
    if (received) return;
    received = Receive(*w, master,
                       "S\r\nR,1,4,,10.61\r\nR,2,5,,10.70\r\nR,3,3,,10.75\r\nR,4,2,,10.81\r\n"
                       "R,5,6,,10.90\r\nR,6,1,,11.03\r\nE,6\r\n",
                       [&] { return ryvale::CompetitionDb.QueryText(place2) == "5/1070"; });
  };
  ryvale::gui::GridView* v = w->vsgGrid0;
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  v->setFocus();
  v->setCurrentIndex(v->IndexOf(5 + 1, rc::kNumber));
  Settle();
  ryvale::test::KeyQueue keys;
  keys.Type("999\r");
  ryvale::test::KeyQueue::Drain();
  ASSERT_TRUE(received);
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(prompter.messages[0].text, "ナンバー 999 は 1組 のエントリーにありません。");
  EXPECT_EQ(g.TextMatrix(5 + 1, rc::kLane), "5");
  EXPECT_EQ(g.Row(), 5 + 1);
  EXPECT_EQ(g.Col(), rc::kNumber);

  keys.Type("102\r");
  ryvale::test::KeyQueue::Drain();
  ASSERT_EQ(prompter.messages.size(), 2u);
  EXPECT_EQ(
      prompter.messages[1].text,
      "この種目のデータは判定機から受信した記録で更新されました\n\n保存されなかった入力: 102");
  EXPECT_EQ(prompter.messages[1].icon, ryvale::MsgIcon::kExclamation);
  EXPECT_EQ(ryvale::CompetitionDb.QueryText(place2), "5/1070");
  EXPECT_EQ(g.TextMatrix(5 + 1, rc::kLane), "5");
  EXPECT_EQ(g.Row(), 5 + 1);
  EXPECT_EQ(g.Col(), rc::kNumber);

  keys.Type("102\r");
  ryvale::test::KeyQueue::Drain();
  EXPECT_EQ(prompter.messages.size(), 2u);
  EXPECT_EQ(ryvale::CompetitionDb.QueryText(place2), "2/1070");
  w->Commands().Item("mnuHanteiOffline")->trigger();
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  close(slave);
  close(master);
}

// Operator B gives the roll-called 104 欠場; operator A's device then sends the heat without
// lane 4, which clears that 欠場 and places 104 last. B, still on the heat as drawn before, types
// 欠場 again over the 欠場 the cell shows: nothing would be written, but the screen is not what is
// stored, so the entry is refused with the reception message and the view drawn again as the
// device stored it. Typed into the row that now holds lane 4, it is stored.
TEST_F(TrackResultWindowTest, AStatusTypedAgainOnAViewDrawnBeforeAReceptionIsTold) {
  namespace rc = ryvale::views::result_col;
  {
    ryvale::Database db(file_);
    db.Execute(
        "UPDATE [マスタ_エントリー] SET [参考記録] = '出場' WHERE [種目ID] = 15 AND [組] = 1 AND"
        " [レーン] = 4");
  }
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C4000015");
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  ASSERT_EQ(g.TextMatrix(5, rc::kLane), "4");
  ryvale::test::KeyQueue keys;
  const auto type_status = [&](int row, const char* text) {
    w->vsgGrid0->setFocus();
    w->vsgGrid0->setCurrentIndex(w->vsgGrid0->IndexOf(row, rc::kStatus));
    Settle();
    keys.Type(QString::fromUtf8(text) + "\r");
    ryvale::test::KeyQueue::Drain();
  };
  ryvale::Database check(file_);
  const auto lane4 = [&] {
    return check
        .QueryText(
            "SELECT [画面表示順] || '/' || [着順] || '/' || IFNULL([失格棄権], '-')"
            " FROM [マスタ_トラック記録] WHERE [種目ID] = 15 AND [ラウンド] = 0 AND [組] = 1"
            " AND [レーン] = 4")
        .value_or("(none)");
  };
  type_status(5, "欠場");
  ASSERT_EQ(lane4(), "1/1/欠場");
  ASSERT_TRUE(prompter.messages.empty());

  // Operator A's program receives heat 1 without lane 4.
  {
    ryvale::Database other(file_);
    ryvale::devices::PhotoFinishLink a(other);
    ryvale::devices::LineFrameParser parser;
    parser.Feed("S\nR,1,3,,10.70\nR,2,5,,10.75\nR,3,2,,10.81\nR,4,6,,10.90\nR,5,1,,11.03\nE,5\n");
    ryvale::devices::ReceivedBlock block;
    ASSERT_TRUE(parser.TakeBlock(block));
    a.ctlSlitVideo1_DataGet(block);
  }
  ASSERT_EQ(lane4(), "6/6/-");
  ASSERT_EQ(Shown(*w, 5, rc::kStatus), "欠場") << "B's view was drawn before";

  type_status(5, "欠場");
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(
      prompter.messages[0].text,
      "この種目のデータは判定機から受信した記録で更新されました\n\n保存されなかった入力: 欠場");
  EXPECT_EQ(lane4(), "6/6/-");
  EXPECT_EQ(g.TextMatrix(5, rc::kLane), "3");
  EXPECT_EQ(g.TextMatrix(5, rc::kStatus), "");
  EXPECT_EQ(g.TextMatrix(10, rc::kLane), "4");
  EXPECT_EQ(g.TextMatrix(10, rc::kStatus), "");

  type_status(10, "欠場");
  EXPECT_EQ(prompter.messages.size(), 1u);
  EXPECT_EQ(lane4(), "6/6/欠場");
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// A runner given 途棄 is placed nowhere, as every output prints him: his 着 cell is empty, not
// the place the runner behind him now holds, when typed and when drawn again; the status taken
// away, he has his place back.
TEST_F(TrackResultWindowTest, ARowGivenAStatusShowsNoPlace) {
  namespace rc = ryvale::views::result_col;
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C4000015");
  ryvale::test::KeyQueue keys;
  const auto type_status = [&](int row, const char* text) {
    w->vsgGrid0->setFocus();
    w->vsgGrid0->setCurrentIndex(w->vsgGrid0->IndexOf(row, rc::kStatus));
    Settle();
    keys.Type(QString::fromUtf8(text) + "\r");
    ryvale::test::KeyQueue::Drain();
  };
  // Heat 1 on grid rows 5 to 10, placed 1 to 6.
  const auto places = [&] {
    std::string shown;
    for (int row = 5; row <= 10; ++row) {
      shown += Shown(*w, row, rc::kChaku).toStdString() + "/" +
               Shown(*w, row, rc::kStatus).toStdString() + " ";
    }
    return shown;
  };
  ASSERT_EQ(places(), "1/ 2/ 3/ 4/ 5/ 6/ ");
  type_status(7, "途棄");
  EXPECT_EQ(places(), "1/ 2/ /途棄 3/ 4/ 5/ ");
  Select(*w, "C2000015");
  Select(*w, "C4000015");
  EXPECT_EQ(places(), "1/ 2/ /途棄 3/ 4/ 5/ ");
  w->vsgGrid0->setFocus();
  w->vsgGrid0->setCurrentIndex(w->vsgGrid0->IndexOf(7, rc::kStatus));
  w->vsgGrid0->selectionModel()->select(w->vsgGrid0->IndexOf(7, rc::kStatus),
                                        QItemSelectionModel::ClearAndSelect);
  Settle();
  keys.Press(Qt::Key_Delete);
  ryvale::test::KeyQueue::Drain();
  EXPECT_EQ(places(), "1/ 2/ 3/ 4/ 5/ 6/ ");
  EXPECT_TRUE(prompter.messages.empty());
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

// Results received for the relay on screen redraw its grid, which has no wind grid beside it.
TEST_F(TrackResultWindowTest, ReceivedRelayResultsShowWithoutAWindGrid) {
  {
    ryvale::Database db(file_);
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
        "[タイム表示],"
        " [風計測], [組数0], [レーン数0], [ラウンド呼称0]) VALUES (21, 2, '女子', '4x100mR', 1, 0,"
        " 0, 1, 4, '決勝')");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (21)");
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 21, 0, 1, 1, 4));
    db.Execute(
        "UPDATE [マスタ_Rエントリー] SET [チーム名] = '東高', [参考記録] = '出場'"
        " WHERE [種目ID] = 21");
    db.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '31' WHERE [種目ID] = 15");
  }
  int master = -1, slave = -1;
  ASSERT_NO_FATAL_FAILURE(PhotoFinishPort(master, slave));
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C4000021");
  ASSERT_FALSE(w->fraGrid1->isVisible());
  w->Commands().Item("mnuHanteiOnline")->trigger();
  Settle();
  Receive(*w, master, "S\r\nR,1,2,,48.21\r\nR,2,4,,48.90\r\nE,2\r\n", [] {
    return ryvale::CompetitionDb.QueryText(
               "SELECT [状況] FROM [マスタ_写真判定状況]"
               " WHERE [種目ID] = 21") == "1";
  });
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  EXPECT_EQ(g.TextMatrix(5, ryvale::views::relay_result_col::kRec), "48.21");
  EXPECT_FALSE(w->fraGrid1->isVisible());
  w->Commands().Item("mnuHanteiOffline")->trigger();
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  close(slave);
  close(master);
}

// A 5000m shown in minutes on one heat of twelve lanes: its times with their details and the
// two-digit lanes show whole in the results and in the heat/lane checker beside them.
TEST_F(TrackResultWindowTest, MinuteTimesAndTwoDigitLanesShowWhole) {
  {
    ryvale::Database db(file_);
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
        " [タイム表示], [風計測], [使用マスタID], [組数0], [レーン数0], [ラウンド呼称0])"
        " VALUES (40, 2, '男子', '5000m', 0, 1, 0, 3, 1, 12, '決勝')");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (40)");
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 40, 0, 0, 1, 12));
    for (int l = 1; l <= 12; ++l) {
      db.Execute(
          "UPDATE [マスタ_エントリー] SET [マスタ外] = 1, [ナンバー] = ?, [競技者名] = "
          "'長谷川　翔太',"
          " [学年] = '3', [所属] = '県立中央高校', [都道府県] = '東京'"
          " WHERE [種目ID] = 40 AND [ラウンド] = 0 AND [組] = 1 AND [レーン] = ?",
          1000 + l, l);
      db.Execute(
          "UPDATE [マスタ_トラック記録] SET [レーン] = ?, [着順] = ?, [記録] = ?, [記録詳細] = ?"
          " WHERE [種目ID] = 40 AND [ラウンド] = 0 AND [組] = 1 AND [画面表示順] = ?",
          13 - l, l, 140523 + 100 * l, 1405228 + 1000 * l, l);
    }
  }
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C4000040");
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  namespace rc = ryvale::views::result_col;
  ASSERT_EQ(g.Rows(), 5 + 12);
  EXPECT_EQ(g.TextMatrix(5, rc::kRec), "14:06.23");
  EXPECT_EQ(g.TextMatrix(5, rc::kRec2), "14:06.228");
  EXPECT_EQ(g.TextMatrix(5, rc::kLane), "12");
  for (int col : {rc::kRec, rc::kRec2, rc::kLane}) {
    EXPECT_TRUE(ryvale::test::ShowsWhole(*w->vsgGrid0, 5, col)) << col;
  }
  QAbstractItemModel* checker = w->vsgChecker->model();
  ASSERT_NE(checker, nullptr);
  ASSERT_EQ(checker->rowCount(), 12);
  for (int r = 9; r < 12; ++r) {
    const QModelIndex lane = checker->index(r, ryvale::views::checker_col::kLane);
    EXPECT_EQ(lane.data().toString(), QString::number(r + 1));
    EXPECT_TRUE(ryvale::test::ShowsWhole(*w->vsgChecker, lane)) << "lane " << r + 1;
    EXPECT_TRUE(ryvale::test::ShowsWhole(*w->vsgChecker,
                                         checker->index(r, ryvale::views::checker_col::kNumber)));
  }
  EXPECT_GE(w->vsgGrid0->geometry().left(),
            w->vsgChecker->columnWidth(1) + w->vsgChecker->columnWidth(2))
      << "the results start right of the checker's lanes and bibs";
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
  Shot(*w, "track_result_5000m.png");
}

// Times past the hour: a 20000m walk shown in minutes and a half marathon show their times and
// finer times whole, in the heats and across them, and so does a time typed past the hour.
TEST_F(TrackResultWindowTest, TimesPastTheHourShowWhole) {
  const struct {
    int id;
    const char* name;
    int display;
    int64_t time, detail;  // of lane 1; the next lanes a second more each
    const char *rec, *rec2, *typed, *typed_shown;
  } cases[] = {
      {41, "20000mW", 1, 1250312, 12503118, "1:25:03.12", "1:25:03.118", "1:31:02.50",
       "1:31:02.50"},
      {42, "ハーフマラソン", 3, 10230, 102301, "1:02:30", "1:02:30.1", "1:05:07", "1:05:07"},
  };
  {
    ryvale::Database db(file_);
    for (const auto& c : cases) {
      db.Execute(
          "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
          " [タイム表示], [風計測], [使用マスタID], [組数2], [レーン数2], [ラウンド呼称2])"
          " VALUES (?, 2, '男子', ?, 0, ?, 0, 3, 1, 4, '決勝')",
          c.id, c.name, c.display);
      db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", c.id);
      ASSERT_TRUE(Mod0120::Entry_Add0(db, c.id, 2, 0, 1, 4));
      for (int l = 1; l <= 4; ++l) {
        db.Execute(
            "UPDATE [マスタ_エントリー] SET [マスタ外] = 1, [ナンバー] = ?, [競技者名] = '歩 太郎'"
            " WHERE [種目ID] = ? AND [ラウンド] = 2 AND [レーン] = ?",
            2000 + l, c.id, l);
        // Lane 4 still runs.
        const int64_t step = c.display == 3 ? 1 : 100;
        const std::optional<int64_t> time =
            l == 4 ? std::nullopt : std::optional<int64_t>(c.time + step * (l - 1));
        const std::optional<int64_t> detail =
            l == 4 ? std::nullopt : std::optional<int64_t>(c.detail + 10 * step * (l - 1));
        db.Execute(
            "UPDATE [マスタ_トラック記録] SET [レーン] = ?, [着順] = ?, [記録] = ?, [記録詳細] = ?"
            " WHERE [種目ID] = ? AND [ラウンド] = 2 AND [画面表示順] = ?",
            l, l, time, detail, c.id, l);
      }
    }
  }
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  namespace rc = ryvale::views::result_col;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Select(*w, ("C40000" + std::to_string(c.id)).c_str());
    ASSERT_EQ(g.Rows(), 5 + 4);
    EXPECT_EQ(g.TextMatrix(5, rc::kRec), c.rec);
    EXPECT_EQ(g.TextMatrix(5, rc::kRec2), c.rec2);
    for (int row = 5; row < 8; ++row) {
      for (int col : {rc::kRec, rc::kRec2}) {
        EXPECT_TRUE(ryvale::test::ShowsWhole(*w->vsgGrid0, row, col)) << row << " " << col;
      }
    }
    TypeInto(*w, 8, rc::kRec, c.typed);
    EXPECT_EQ(g.TextMatrix(8, rc::kRec), c.typed_shown);
    EXPECT_TRUE(ryvale::test::ShowsWhole(*w->vsgGrid0, 8, rc::kRec));
    Shot(*w, (std::string("track_result_past_the_hour_") + std::to_string(c.id) + ".png").c_str());
    // Across the heats: the overall ranking's tab.
    w->tabRound->setCurrentIndex(1);
    Settle();
    ryvale::editing::GridModel& overall = w->Editor().vsgGrid(0);
    int shown = 0;
    for (int row = overall.FixedRows(); row < overall.Rows(); ++row) {
      for (int col = 0; col < overall.Cols(); ++col) {
        const std::string caption = overall.TextMatrix(ryvale::editing::GridMetaRow::Caption, col);
        if (caption != "記録" && caption != "記録詳細") continue;
        if (overall.TextMatrix(row, col).empty()) continue;
        ++shown;
        EXPECT_TRUE(ryvale::test::ShowsWhole(*w->vsgGrid0, row, col))
            << overall.TextMatrix(row, col);
      }
    }
    EXPECT_GE(shown, 6);
    w->tabRound->setCurrentIndex(0);
    Settle();
  }
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}

}  // namespace

// A time typed with a decimal point means the fraction it writes, in either time column of a
// hand-timed or an electronic round, in the seconds and the minutes form: a shorter fraction is
// filled with zeros, a finer one rounded up to the column's digits as the round's timing reads a
// time, carrying into the seconds and minutes; a time typed into 記録 finer than that keeps its
// finer digits in 記録詳細 (zeros past the round's digits are nothing finer). Digits alone keep
// their meaning. The detail is rounded up into the time (自動切り上げ).
TEST_F(TrackResultWindowTest, ATimeTypedWithItsPointMeansTheFractionItWrites) {
  namespace rc = ryvale::views::result_col;
  struct Event {
    int id;
    const char* name;
    int display, unit;
  };
  const Event kHandSeconds{51, "100mH", 0, 1}, kSeconds{52, "100mE", 0, 0},
      kHandMinutes{53, "800mH", 1, 1}, kMinutes{54, "800mE", 1, 0};
  const struct {
    Event event;
    int col;
    const char* typed;
    const char* rec;    // 記録 afterwards
    const char* rec2;   // 記録詳細 afterwards
    const char* shown;  // the typed column afterwards
  } cases[] = {
      {kHandSeconds, rc::kRec, "10.06", "101", "1006", "10.1"},
      {kHandSeconds, rc::kRec, "10.1", "101", "(null)", "10.1"},
      {kHandSeconds, rc::kRec, "10.10", "101", "(null)", "10.1"},
      {kHandSeconds, rc::kRec, "101", "101", "(null)", "10.1"},
      {kHandSeconds, rc::kRec, "１０．０６", "101", "1006", "10.1"},
      {kHandSeconds, rc::kRec, "59.91", "600", "5991", "60.0"},
      {kHandSeconds, rc::kRec2, "10.06", "101", "1006", "10.06"},
      {kHandSeconds, rc::kRec2, "10.1", "101", "1010", "10.10"},
      {kHandSeconds, rc::kRec2, "1006", "101", "1006", "10.06"},
      {kHandSeconds, rc::kRec2, "10.065", "101", "1007", "10.07"},
      {kSeconds, rc::kRec, "10.06", "1006", "(null)", "10.06"},
      {kSeconds, rc::kRec, "10.3", "1030", "(null)", "10.30"},
      {kSeconds, rc::kRec, "10.300", "1030", "(null)", "10.30"},
      {kSeconds, rc::kRec, "1006", "1006", "(null)", "10.06"},
      {kSeconds, rc::kRec, "10.061", "1007", "10061", "10.07"},
      {kSeconds, rc::kRec, "10.521", "1053", "10521", "10.53"},
      {kSeconds, rc::kRec, "99.991", "14000", "99991", "100.00"},
      {kSeconds, rc::kRec2, "10.065", "1007", "10065", "10.065"},
      {kSeconds, rc::kRec2, "10.06", "1006", "10060", "10.060"},
      {kSeconds, rc::kRec2, "10065", "1007", "10065", "10.065"},
      {kSeconds, rc::kRec2, "10.0651", "1007", "10066", "10.066"},
      {kHandMinutes, rc::kRec, "1:58.26", "1583", "15826", "1:58.3"},
      {kHandMinutes, rc::kRec, "1:58.3", "1583", "(null)", "1:58.3"},
      {kHandMinutes, rc::kRec, "1583", "1583", "(null)", "1:58.3"},
      {kHandMinutes, rc::kRec, "1:59.91", "2000", "15991", "2:00.0"},
      {kHandMinutes, rc::kRec2, "1:58.26", "1583", "15826", "1:58.26"},
      {kHandMinutes, rc::kRec2, "1:58.2", "1582", "15820", "1:58.20"},
      {kHandMinutes, rc::kRec2, "1:58.261", "1583", "15827", "1:58.27"},
      {kMinutes, rc::kRec, "1:58.26", "15826", "(null)", "1:58.26"},
      {kMinutes, rc::kRec, "1:58.3", "15830", "(null)", "1:58.30"},
      {kMinutes, rc::kRec, "15826", "15826", "(null)", "1:58.26"},
      {kMinutes, rc::kRec, "1:58.261", "15827", "158261", "1:58.27"},
      {kMinutes, rc::kRec, "59.999", "10000", "59999", "1:00.00"},
      {kMinutes, rc::kRec2, "1:58.265", "15827", "158265", "1:58.265"},
      {kMinutes, rc::kRec2, "1:58.2651", "15827", "158266", "1:58.266"},
  };
  // One heat a round, a lane for each of the round's cases.
  std::map<int, int> lanes;  // event -> lanes
  for (const auto& c : cases) ++lanes[c.event.id];
  {
    ryvale::Database db(file_);
    db.Execute(
        "INSERT OR REPLACE INTO [マスタ_プロパティ] ([プロパティ名], [値])"
        " VALUES ('自動切り上げ', '1')");
    for (const Event& e : {kHandSeconds, kSeconds, kHandMinutes, kMinutes}) {
      db.Execute(
          "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
          " [タイム表示], [風計測], [使用マスタID], [組数2], [レーン数2], [ラウンド呼称2],"
          " [計測単位2]) VALUES (?, 2, '男子', ?, 0, ?, 0, 3, 1, ?, '決勝', ?)",
          e.id, e.name, e.display, lanes[e.id], e.unit);
      db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", e.id);
      ASSERT_TRUE(Mod0120::Entry_Add0(db, e.id, 2, 0, 1, static_cast<int16_t>(lanes[e.id])));
      for (int l = 1; l <= lanes[e.id]; ++l) {
        db.Execute(
            "UPDATE [マスタ_エントリー] SET [マスタ外] = 1, [ナンバー] = ?, [競技者名] = '走 太郎'"
            " WHERE [種目ID] = ? AND [ラウンド] = 2 AND [レーン] = ?",
            e.id * 100 + l, e.id, l);
        db.Execute(
            "UPDATE [マスタ_トラック記録] SET [レーン] = ? WHERE [種目ID] = ? AND [ラウンド] = 2"
            " AND [画面表示順] = ?",
            l, e.id, l);
      }
    }
  }
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
  std::map<int, int> next_row;  // event -> its next unused grid row
  for (const auto& c : cases) {
    const char* column = c.col == rc::kRec ? "記録" : "記録詳細";
    SCOPED_TRACE(std::string(c.event.name) + " " + column + " " + c.typed);
    Select(*w, ("C40000" + std::to_string(c.event.id)).c_str());
    int& row = next_row.try_emplace(c.event.id, g.FixedRows()).first->second;
    ASSERT_LT(row, g.Rows());
    prompter.messages.clear();
    TypeInto(*w, row, c.col, QString::fromStdString(c.typed));
    EXPECT_TRUE(prompter.messages.empty()) << prompter.messages[0].text;
    ryvale::Database check(file_);
    EXPECT_EQ(check.QueryText("SELECT IFNULL([記録], '(null)') FROM [マスタ_トラック記録]"
                              " WHERE [ID] = ?",
                              std::stoll(g.TextMatrix(row, rc::kId))),
              std::optional<std::string>(c.rec));
    EXPECT_EQ(check.QueryText("SELECT IFNULL([記録詳細], '(null)') FROM [マスタ_トラック記録]"
                              " WHERE [ID] = ?",
                              std::stoll(g.TextMatrix(row, rc::kId))),
              std::optional<std::string>(c.rec2));
    EXPECT_EQ(w->vsgGrid0->IndexOf(row, c.col).data().toString().toStdString(), c.shown);
    ++row;
  }
  EXPECT_TRUE(prompter.error_boxes.empty()) << prompter.error_boxes.front();
}
