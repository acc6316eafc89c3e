// A heat time corrected by keys in the main window after another operator built the final: the
// box names who came in and who went out, and Yes to it and to the question that names what the
// rebuild writes over (a 欠場 with it) builds the final again from the corrected heats; an Enter
// typed for the grid answers neither.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/entry_slots.h"
#include "gui/app/main_window.h"
#include "gui/boxes_on_screen.h"
#include "gui/core/qt_prompter.h"
#include "gui/key_queue.h"
#include "gui/window_test_support.h"
#include "programme/heat_building.h"
#include "support/scripted_prompter.h"
#include "views/individual_entry_grid.h"

namespace {

using ryvale::test::TypeInto;

class NextRoundWindowTest : public ryvale::test::MeetWindowTest {
 protected:
  void SetUp() override {
    ryvale::Database db = Prepare(2400);
    ryvale::test::AddHighSchoolMaster(db);
    // 2 heats (予選), the first 2 and the 2 fastest others into a final of 6.
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
        "[タイム表示],"
        " [使用マスタID], [組数0], [レーン数0], [ラウンド呼称0], [組数2], [レーン数2],"
        " [ラウンド呼称2], [通過着0], [通過プラス0])"
        " VALUES (15, 1, '男子', '100m', 0, 0, 1, 2, 8, '予選', 1, 6, '決勝', 2, 2)");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (15)");
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 15, 0, 0, 2, 8));
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 15, 2, 0, 1, 6));
    db.Execute(
        "UPDATE [マスタ_エントリー] SET [マスタ外] = 1, [ナンバー] = [組] * 100 + [レーン],"
        " [競技者名] = '選手' || ([組] * 100 + [レーン]), [所属] = '陸上部'"
        " WHERE [種目ID] = 15 AND [ラウンド] = 0 AND [レーン] <= 4");
    // 103 (10.25) and 203 (10.28) go on by time; 104 ran 10.30.
    const int times[2][4] = {{1000, 1010, 1025, 1030}, {1001, 1011, 1028, 1040}};
    for (int heat = 1; heat <= 2; ++heat) {
      for (int lane = 1; lane <= 4; ++lane) {
        db.Execute(
            "UPDATE [マスタ_トラック記録] SET [レーン] = ?, [記録] = ?, [着順] = ?"
            " WHERE [種目ID] = 15 AND [ラウンド] = 0 AND [組] = ? AND [画面表示順] = ?",
            lane, times[heat - 1][lane - 1], lane, heat, lane);
      }
    }
    ASSERT_EQ(Mod4000::Banhen(db, 15, 0, ""), 2);
    db.Execute(
        "UPDATE [マスタ_エントリー] SET [参考記録] = '欠場' WHERE [種目ID] = 15 AND [ラウンド] = 2"
        " AND [ナンバー] = 202");
  }

  std::set<int64_t> Final() {
    ryvale::Database db(file_);
    std::set<int64_t> bibs;
    ryvale::Statement st = db.Prepare(
        "SELECT [ナンバー] FROM [マスタ_エントリー] WHERE [種目ID] = 15 AND [ラウンド] = 2"
        " AND [ナンバー] IS NOT NULL");
    while (st.Step()) bibs.insert(st.Int64(0));
    return bibs;
  }
};

TEST_F(NextRoundWindowTest, ACorrectedHeatTimeTellsWhoMovedAndBuildsTheFinalAgain) {
  ryvale::test::ScriptedPrompter prompter;
  prompter.message_answers = {ryvale::MsgAnswer::kYes, ryvale::MsgAnswer::kYes};
  auto w = Open();
  Select(*w, "C4000015");
  ASSERT_EQ(w->Editor().vsgGrid(0).TextMatrix(8, 5), "104");
  TypeInto(*w, 8, 7, "1012");  // heat 1, 4th: 10.30 becomes 10.12
  ASSERT_EQ(prompter.messages.size(), 2u);
  EXPECT_EQ(prompter.messages[0].text,
            "予選の記録が変わり、決勝に進む競技者が変わりました。\n"
            "決勝に加わる：104 選手104（陸上部）\n"
            "決勝から外れる：203 選手203（陸上部）\n"
            "決勝はすでに編成されています。編成し直しますか？");
  EXPECT_EQ(prompter.messages[0].buttons, ryvale::MsgButtons::kYesNoDefaultNo);
  EXPECT_NE(prompter.messages[1].text.find("決勝の欠場の入力も消えます：202 選手202（陸上部）"),
            std::string::npos)
      << prompter.messages[1].text;
  EXPECT_EQ(Final(), (std::set<int64_t>{101, 102, 103, 104, 201, 202}));
  EXPECT_TRUE(prompter.error_boxes.empty());
}

// The notice refuses nothing: the Enter that saved the time moves on as after any save, so the
// next time typed goes onto the next runner's row, not over the time just corrected.
TEST_F(NextRoundWindowTest, TheNextTimeTypedAfterTheNoticeGoesOntoTheNextRow) {
  ryvale::test::ScriptedPrompter prompter;
  prompter.message_answers = {ryvale::MsgAnswer::kNo};
  auto w = Open();
  Select(*w, "C4000015");
  ASSERT_EQ(w->Editor().vsgGrid(0).TextMatrix(7, 5), "103");
  ASSERT_EQ(w->Editor().vsgGrid(0).TextMatrix(8, 5), "104");
  TypeInto(*w, 7, 7, "1035");  // 103 from 10.25 to 10.35: 104 comes in, 103 goes out
  ASSERT_EQ(prompter.messages.size(), 1u);
  EXPECT_NE(prompter.messages[0].text.find("決勝から外れる：103 選手103（陸上部）"),
            std::string::npos)
      << prompter.messages[0].text;
  // The next runner's time, typed where the cursor stands now.
  ryvale::gui::GridView* v = w->vsgGrid0;
  ryvale::test::SendKey(v, '1', "1");
  QWidget* editor = v->OpenEditor();
  ASSERT_NE(editor, nullptr);
  for (const char* c : {"0", "3", "1"}) ryvale::test::SendKey(editor, c[0], c);
  ryvale::test::SendKey(editor, Qt::Key_Return);
  ryvale::test::Settle();
  ryvale::Database db(file_);
  const auto time_of = [&](int bib) {
    return db.QueryInt(
        "SELECT R.[記録] FROM [マスタ_トラック記録] AS R JOIN [マスタ_エントリー] AS E"
        " ON E.[種目ID] = R.[種目ID] AND E.[ラウンド] = R.[ラウンド] AND E.[組] = R.[組]"
        " AND E.[レーン] = R.[レーン] WHERE R.[種目ID] = 15 AND R.[ラウンド] = 0"
        " AND E.[ナンバー] = ?",
        bib);
  };
  EXPECT_EQ(time_of(103), 1035);
  EXPECT_EQ(time_of(104), 1031);
  EXPECT_EQ(w->Editor().vsgGrid(0).TextMatrix(7, 7), "10.35");
  EXPECT_EQ(w->Editor().vsgGrid(0).TextMatrix(8, 7), "10.31");
  EXPECT_EQ(prompter.messages.size(), 1u);
  EXPECT_TRUE(prompter.error_boxes.empty());
}

}  // namespace

namespace {

// The time that changes who goes on, saved with Enter while the next time is typed on: the notice
// holds the keys typed ahead of it as a refusal box does (they reach neither it nor a cell, and
// it names them), so none of them answers its question.
TEST_F(NextRoundWindowTest, TheNoticeHoldsTheKeysTypedAheadOfIt) {
  ryvale::test::ScriptedPrompter prompter;
  prompter.message_answers = {ryvale::MsgAnswer::kNo};
  auto w = Open();
  Select(*w, "C4000015");
  ryvale::gui::GridView* v = w->vsgGrid0;
  v->setFocus();
  v->setCurrentIndex(v->IndexOf(7, 7));
  ryvale::test::Settle();
  ryvale::test::KeyQueue keys;
  keys.Type("1035\r1031\r");
  ryvale::test::KeyQueue::Drain();
  ASSERT_EQ(prompter.messages.size(), 1u);
  const std::string& notice = prompter.messages[0].text;
  EXPECT_NE(notice.find("編成し直しますか？"), std::string::npos) << notice;
  EXPECT_NE(notice.find("入力しなかった後続のキー: 1031 Enter"), std::string::npos) << notice;
  ryvale::Database db(file_);
  EXPECT_EQ(db.QueryInt("SELECT [記録] FROM [マスタ_トラック記録] WHERE [種目ID] = 15 AND"
                        " [ラウンド] = 0 AND [組] = 1 AND [画面表示順] = 4"),
            1030);
  EXPECT_EQ(Final(), (std::set<int64_t>{101, 102, 103, 201, 202, 203}));
  EXPECT_TRUE(prompter.error_boxes.empty());
}

}  // namespace

namespace {

using ryvale::test::OnScreen;
using ryvale::test::Settle;
using ryvale::test::TypeAtBox;

// A typist enters heat 1's times from a sheet without looking up: "1035" Enter for 103 (104 now
// goes on, 103 not), the next time, a pause, Enter, and so on. A question whose yes builds the
// final again is not answered by an Enter typed for the grid: once keys typed for the grid are
// named in it, only a button's letter, Escape or a click answers it, and its default is いいえ; it
// then says so, above the keys it names.
TEST_F(NextRoundWindowTest, AnEnterTypedForTheGridNeverBuildsTheFinalAgain) {
  struct Key {
    int pause_ms;  // since the key before, or since the box came up
    char key;      // '\r' Enter
  };
  struct Case {
    const char* name;
    const char* ahead;       // typed at once into 103's 記録
    std::vector<Key> after;  // each to the box up then
    // The boxes as the typist's keys left them, by what they begin with; those still up are
    // answered いいえ by a click.
    std::vector<std::string> boxes;
    const char* named;  // the notice's line of keys not entered, "" for none
    bool rebuilt;
  };
  const std::string notice = "予選の記録が変わり、決勝に進む競技者が変わりました。";
  const std::string question = "すでにエントリーが入力されていますが、上書きしますか？";
  const Case cases[] = {
      {"a time, a pause, Enter, the next time, a pause, Enter",
       "1035\r1031",
       {{900, '\r'}, {60, '1'}, {60, '0'}, {60, '2'}, {60, '9'}, {900, '\r'}},
       {notice},
       "1031 Enter 1029 Enter",
       false},
      {"nothing typed ahead, Enter after a pause", "1035\r", {{900, '\r'}}, {notice}, "", false},
      // The box said why this Enter, pressed on purpose after reading it, does not answer it.
      {"the next time typed on, Enter on purpose after reading the box",
       "1035\r1031",
       {{900, '\r'}},
       {notice},
       "1031 Enter",
       false},
      {"はい by its letter, then Enter after a pause",
       "1035\r1031",
       {{900, 'y'}, {900, '\r'}},
       {notice, question},
       "1031",
       false},
      {"はい by its letter twice",
       "1035\r1031",
       {{900, 'y'}, {900, 'y'}},
       {notice, question},
       "1031",
       true},
  };
  // Each case starts from the meet as built.
  const std::filesystem::path built = dir_.path() / "built.qrl";
  std::filesystem::copy_file(file_, built);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::copy_file(built, file_, std::filesystem::copy_options::overwrite_existing);
    OnScreen screen;
    auto w = Open();
    Select(*w, "C4000015");
    ryvale::gui::GridView* v = w->vsgGrid0;
    v->setFocus();
    v->setCurrentIndex(v->IndexOf(7, 7));
    Settle();

    std::vector<QPointer<QWidget>> met;
    std::vector<QString> texts;
    size_t next = 0;
    QObject looks;
    // One look at a time: a look waits for events, and the next look's timer comes meanwhile.
    bool looking = false;
    std::function<void()> look = [&] {
      QTimer::singleShot(10, &looks, look);
      if (looking) return;
      // A box gone may still be named the modal window for a moment on a busy machine.
      QWidget* up = QApplication::activeModalWidget();
      if (!up || !QApplication::topLevelWidgets().contains(up) || !up->isVisible()) return;
      looking = true;
      struct Done {
        bool& looking;
        ~Done() { looking = false; }
      } done{looking};
      auto at = std::find(met.begin(), met.end(), up);
      if (at == met.end()) {
        met.push_back(up);
        texts.push_back({});
        // The keys queued ahead of it have their turn first.
        ryvale::test::KeyQueue::Drain();
        at = std::find(met.begin(), met.end(), up);
        if (at == met.end() || !up->isVisible()) return;
      }
      const size_t i = static_cast<size_t>(at - met.begin());
      // A button's letter presses it as a click does, down for a moment before the box goes.
      for (QAbstractButton* b : up->findChildren<QAbstractButton*>()) {
        if (b->isDown()) return;
      }
      texts[i] = ryvale::gui::ShownMessageText();
      if (next < c.after.size()) {
        screen.clock.Advance(c.after[next].pause_ms);
        TypeAtBox(up, QChar(c.after[next].key));
        ++next;
        Settle();
        if (up->isVisible()) texts[i] = ryvale::gui::ShownMessageText();
        return;
      }
      // The operator looks up at last and answers what is still up.
      auto* box = qobject_cast<QMessageBox*>(up);
      ASSERT_NE(box, nullptr);
      ryvale::test::ClickAt(static_cast<QWidget*>(box->button(QMessageBox::No)), {5, 5});
    };
    QTimer::singleShot(10, &looks, look);
    ryvale::test::KeyQueue keys;
    keys.Type(QString::fromUtf8(c.ahead));
    QElapsedTimer waited;
    waited.start();
    while ((next < c.after.size() || QApplication::activeModalWidget()) &&
           waited.elapsed() < 60000) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    ryvale::test::KeyQueue::Drain();
    ASSERT_EQ(QApplication::activeModalWidget(), nullptr);

    EXPECT_EQ(texts.size(), c.boxes.size()) << [&] {
      std::string all;
      for (const QString& t : texts) all += t.toStdString() + "\n----\n";
      return all;
    }();
    texts.resize(std::max<size_t>(texts.size(), 1));
    for (size_t i = 0; i < std::min(texts.size(), c.boxes.size()); ++i) {
      EXPECT_TRUE(texts[i].startsWith(QString::fromStdString(c.boxes[i])))
          << texts[i].toStdString();
    }
    const QString named = QString::fromUtf8(ryvale::test::kNotEntered) + c.named;
    // Once it names keys, the question says why an Enter does not answer it, and what does.
    const QString how = QString::fromUtf8(ryvale::gui::kAnsweredOnPurposeLine);
    if (*c.named) {
      EXPECT_TRUE(texts[0].endsWith(how + "\n" + named)) << texts[0].toStdString();
    } else {
      EXPECT_FALSE(texts[0].contains(QString::fromUtf8(ryvale::test::kNotEntered)))
          << texts[0].toStdString();
      EXPECT_FALSE(texts[0].contains(how)) << texts[0].toStdString();
    }
    ryvale::Database db(file_);
    const auto heat1 = [&](int place) {
      return db.QueryInt(
          "SELECT [記録] FROM [マスタ_トラック記録] WHERE [種目ID] = 15 AND"
          " [ラウンド] = 0 AND [組] = 1 AND [画面表示順] = ?",
          place);
    };
    EXPECT_EQ(heat1(3), 1035);
    EXPECT_EQ(heat1(4), 1030);
    EXPECT_EQ(heat1(5), std::nullopt);
    const std::set<int64_t> as_built{101, 102, 103, 201, 202, 203};
    const std::set<int64_t> rebuilt{101, 102, 104, 201, 202, 203};
    EXPECT_EQ(Final(), c.rebuilt ? rebuilt : as_built);
    // The absence typed into the built final goes only with a build the operator chose.
    EXPECT_EQ(db.QueryInt("SELECT COUNT(*) FROM [マスタ_エントリー] WHERE [種目ID] = 15 AND"
                          " [ラウンド] = 2 AND [参考記録] = '欠場'"),
              c.rebuilt ? 0 : 1);
    w.reset();
    ryvale::app::DBDisConnect();
  }
}

// An entry open while the operator leaves the view: the gate saves it first, and its save may bring
// the notice up. Once the notice is answered the way out goes on to where the operator was going,
// and the view shown is the one the explorer marks: a click in the explorer (whose button comes up
// over the box, which blocks the window), from the 予選's results and from the entries, as after a
// click whose save brings no box; the toolbar's buttons, the View menu, F5 and a round tab. A save
// refused by name (typing another program's window cut short) keeps the operator on his view, and
// the explorer's mark on it.
TEST_F(NextRoundWindowTest, EveryWayOutGoesOnToTheViewItMeansOnceTheNoticeIsAnswered) {
  {
    ryvale::Database db(file_);
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
        " [タイム表示], [使用マスタID], [組数0], [レーン数0], [ラウンド呼称0])"
        " VALUES (20, 2, '男子', '200m', 0, 0, 1, 1, 8, '決勝')");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (20)");
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 20, 0, 0, 1, 8));
  }
  namespace ec = ryvale::views::entry_col;
  const char* const heat1_time =
      "SELECT [記録] FROM [マスタ_トラック記録] WHERE [種目ID] = 15 AND [ラウンド] = 0 AND"
      " [組] = 1 AND [画面表示順] = ?";
  const char* const heat1_bib =
      "SELECT [ナンバー] FROM [マスタ_エントリー] WHERE [種目ID] = 15 AND [ラウンド] = 0 AND"
      " [組] = 1 AND [レーン] = ?";
  const char* const notice = "編成し直しますか";
  const char* const cut_short =
      "入力の途中でほかのウィンドウに切り替わったため、保存しませんでした";
  struct Entry {
    const char* node;  // the view typed in
    int row, col;
    const char* typed;
    bool away;               // another program's window took the keyboard after the keys
    const char* box;         // words of the box its save brings ("" none)
    const char* stored_sql;  // what is stored afterwards (by place or lane: row - 4)
    int64_t stored;
  };
  const Entry time_moving{"C4000015", 7, 7, "1035", false, notice, heat1_time, 1035};
  const Entry time_not_moving{"C4000015", 8, 7, "1031", false, "", heat1_time, 1031};
  const Entry time_cut_short{"C4000015", 7, 7, "1035", true, cut_short, heat1_time, 1025};
  const Entry bib_moving{"C2000015", 7, ec::kNumber, "205", false, notice, heat1_bib, 205};
  const Entry bib_not_moving{"C2000015", 8, ec::kNumber, "205", false, "", heat1_bib, 205};
  const Entry bib_cut_short{"C2000015", 7, ec::kNumber, "205", true, cut_short, heat1_bib, 103};
  // The mouse pressed on the window at `at`, its button coming up at once, or while a box is up
  // (over the window the box blocks).
  struct Press {
    QWindow* window = nullptr;
    QPoint at;
    bool released = false;
  };
  Press pressed;
  const auto press = [&](QWidget* on, QPoint at) {
    pressed = Press{on->window()->windowHandle(), on->mapTo(on->window(), at)};
    QTest::mousePress(pressed.window, Qt::LeftButton, {}, pressed.at);
    if (!pressed.released) QTest::mouseRelease(pressed.window, Qt::LeftButton, {}, pressed.at);
  };
  using Go = std::function<void(Frm0000&)>;
  const auto on_node = [&](const char* key) -> Go {
    return [&, key](Frm0000& w) {
      const QRect r = w.treExplorer->NodeRect(key);
      ASSERT_TRUE(r.isValid()) << key;
      press(w.treExplorer->viewport(), r.center());
    };
  };
  const auto on_button = [&](const char* key) -> Go {
    return [&, key](Frm0000& w) {
      QWidget* b = w.Commands().toolbar->widgetForAction(w.Commands().Button(key));
      ASSERT_TRUE(b && b->isEnabled()) << key;
      press(b, b->rect().center());
    };
  };
  const auto on_tab = [&](const char* key) -> Go {
    return [&, key](Frm0000& w) {
      for (int i = 0; i < w.tabRound->count(); ++i) {
        if (w.tabRound->tabData(i).toString() == QLatin1String(key))
          return press(w.tabRound, w.tabRound->tabRect(i).center());
      }
      ADD_FAILURE() << "no tab " << key;
    };
  };
  const auto command = [](const char* item) -> Go {
    return [item](Frm0000& w) { w.Commands().Item(item)->trigger(); };
  };
  const Go f5 = [](Frm0000&) {
    ryvale::test::KeyQueue keys;
    keys.Press(Qt::Key_F5);
    ryvale::test::KeyQueue::Drain();
  };
  struct Way {
    const char* name;
    Entry entry;
    const char* before;  // a view shown before the one typed in ("" none): the history's
    Go go;
    const char* node;  // the view shown afterwards, the explorer marking it
    const char* tab;   // its round tab
  };
  const Way ways[] = {
      {"103's time, a click on the 200m", time_moving, "", on_node("C4000020"), "C4000020", "K0"},
      {"104's time, a click on the 200m", time_not_moving, "", on_node("C4000020"), "C4000020",
       "K0"},
      {"205 over 103 in the entries, a click on the results", bib_moving, "", on_node("C4000015"),
       "C4000015", "K0"},
      {"205 over 104 in the entries, a click on the results", bib_not_moving, "",
       on_node("C4000015"), "C4000015", "K0"},
      // The save refused by name: the operator stays, and so does the explorer's mark.
      {"103's time cut short, a click on the 200m", time_cut_short, "", on_node("C4000020"),
       "C4000015", "K0"},
      {"205 over 103 cut short in the entries, a click on the results", bib_cut_short, "",
       on_node("C4000015"), "C2000015", "K0"},
      {"103's time, the toolbar's エントリ", time_moving, "", on_button("エントリ"), "C2000015",
       "K0"},
      {"205 over 103 in the entries, the toolbar's 記録入力", bib_moving, "", on_button("記録入力"),
       "C4000015", "K0"},
      {"103's time, the toolbar's 戻る", time_moving, "C4000020", on_button("戻る"), "C4000020",
       "K0"},
      {"103's time, 表示 → 前に戻る", time_moving, "C4000020", command("mnuViewBack"), "C4000020",
       "K0"},
      {"103's time, 表示 → エントリー/記録入力切替", time_moving, "", command("mnuViewChange"),
       "C2000015", "K0"},
      {"103's time, F5", time_moving, "", f5, "C4000015", "K0"},
      {"103's time, a click on the 決勝 tab", time_moving, "", on_tab("K2"), "C4000015", "K2"},
  };
  const std::filesystem::path built = dir_.path() / "built.qrl";
  std::filesystem::copy_file(file_, built);
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const Entry& e = way.entry;
    std::filesystem::copy_file(built, file_, std::filesystem::copy_options::overwrite_existing);
    OnScreen screen;
    auto w = Open();
    // As clicks in the explorer choose them.
    for (const char* node : {way.before, e.node}) {
      if (!*node) continue;
      w->treExplorer->Select(node);
      Select(*w, node);
    }
    ryvale::gui::GridView* v = w->vsgGrid0;
    v->setFocus();
    v->setCurrentIndex(v->IndexOf(e.row, e.col));
    Settle();
    ryvale::test::KeyQueue keys;
    keys.Type(QString::fromUtf8(e.typed));
    ryvale::test::KeyQueue::Drain();
    ASSERT_NE(v->OpenEditor(), nullptr);
    if (e.away) {
      QApplication::setActiveWindow(nullptr);
      Settle();
      QApplication::setActiveWindow(w.get());
      Settle();
    }

    pressed = Press{};
    std::vector<ryvale::test::AtWindow> script;
    if (*e.box) {
      script.push_back({[&](QWidget*) {
                          return ryvale::gui::ShownMessageText().contains(QString::fromUtf8(e.box));
                        },
                        [&](QWidget* up) {
                          if (pressed.window) {
                            QTest::mouseRelease(pressed.window, Qt::LeftButton, {}, pressed.at);
                            pressed.released = true;
                            Settle();
                          }
                          auto* box = qobject_cast<QMessageBox*>(up);
                          ASSERT_NE(box, nullptr);
                          // いいえ to the notice; a refusal has only OK.
                          QAbstractButton* answer = box->button(QMessageBox::No);
                          if (!answer) answer = box->button(QMessageBox::Ok);
                          ASSERT_NE(answer, nullptr);
                          ryvale::test::ClickAt(static_cast<QWidget*>(answer), {5, 5});
                        }});
    }
    const size_t met = ryvale::test::MeetWindows({}, script, [&] { way.go(*w); });
    Settle();
    EXPECT_EQ(met, script.size());
    EXPECT_EQ(ryvale::Database(file_).QueryInt(e.stored_sql, e.row - 4), e.stored);
    EXPECT_EQ(w->Nav().CurrentNodeKey(), way.node);
    EXPECT_EQ(w->treExplorer->SelectedKey(), way.node);
    EXPECT_TRUE(
        w->lblTitle->text().endsWith(QString::fromStdString(w->treExplorer->Caption(way.node))))
        << w->lblTitle->text().toStdString();
    EXPECT_EQ(w->Editor().view.RoundTabKey, way.tab);
    QWidget* focus = QApplication::focusWidget();
    if (pressed.window && !e.away &&
        w->treExplorer->viewport()->rect().contains(
            w->treExplorer->viewport()->mapFrom(w.get(), pressed.at))) {
      EXPECT_EQ(focus, w->treExplorer) << (focus ? focus->metaObject()->className() : "nothing");
    } else {
      // Where a command leaves it, or a refusal: on the grid of the view shown.
      EXPECT_TRUE(focus && (focus == w->vsgGrid0 || w->vsgGrid0->isAncestorOf(focus)))
          << (focus ? focus->metaObject()->className() : "nothing");
    }
    w.reset();
    ryvale::app::DBDisConnect();
  }
}

}  // namespace
