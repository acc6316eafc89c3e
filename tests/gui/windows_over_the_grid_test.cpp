// Nothing typed or received is lost under a window of the program: a heat the photo-finish device
// sends while a box or dialog is up over the grid is not written over by the keys typed once it is
// gone, keys typed while a job runs under its busy window are named, keys that follow the Enter
// closing a box go on into the grid, the keyboard comes back to the cell when the last of two boxes
// closes, and the batch's warning holds the keys typed ahead of it as the boxes do.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/database.h"
#include "core/entry_slots.h"
#include "core/error_handling.h"
#include "core/office_probes.h"
#include "core/settings_values.h"
#include "gui/app/main_window.h"
#include "gui/boxes_on_screen.h"
#include "gui/core/error_box.h"
#include "gui/core/late_failures.h"
#include "gui/core/qt_prompter.h"
#include "gui/key_queue.h"
#include "gui/output/print_dialog.h"
#include "gui/photo_finish_port.h"
#include "gui/ranking/check_dialogs.h"
#include "gui/window_test_support.h"
#include "office/office_service.h"
#include "support/scripted_prompter.h"
#include "views/track_result_view.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;
using ryvale::test::AtWindow;
using ryvale::test::KeyQueue;
using ryvale::test::MeetWindows;
using ryvale::test::OnScreen;
using ryvale::test::Settle;
using ryvale::test::TypeAtBox;
namespace rc = ryvale::views::result_col;

constexpr const char* kNotEntered = ryvale::test::kNotEntered;
constexpr const char* kReceived = "この種目のデータは判定機から受信した記録で更新されました";
constexpr const char* kWhileBusy = "処理中に押されたキーは入力されませんでした。";

// The final as the device sends it, and the lanes it stores in places 1-8.
constexpr const char* kHeat =
    "S\r\nR,1,4,,47.61\r\nR,2,5,,47.90\r\nR,3,3,,48.02\r\nR,4,6,,48.35\r\nR,5,2,,48.77\r\n"
    "R,6,7,,49.10\r\nR,7,1,,49.52\r\nR,8,8,,50.08\r\nE,8\r\n";
constexpr const char* kReceivedLanes = "4,5,3,6,2,7,1,8";

// A window known by its class or, for the program's own windows, its object name.
template <typename W>
std::function<bool(QWidget*)> Is() {
  return [](QWidget* w) { return qobject_cast<W*>(w) != nullptr; };
}
std::function<bool(QWidget*)> Named(const char* name) {
  return [name](QWidget* w) { return w->objectName() == QLatin1String(name); };
}

// A message box the operator reads (its text kept in `shown`) and answers with Enter after a pause.
AtWindow ReadAndAnswer(QString& shown, OnScreen& screen) {
  return {Is<QMessageBox>(), [&shown, &screen](QWidget* box) {
            shown = ryvale::gui::ShownMessageText();
            screen.clock.Advance(2000);
            TypeAtBox(box, '\r');
          }};
}

// The men's 400m final, one heat of eight: bibs 101-108 in lanes 1-8, the photo-finish device on a
// pseudo-terminal, and stand-ins for LibreOffice, lp and the PDF viewer; the converter waits while
// the file "hold" is there for the file "go".
class WindowsOverTheGridTest : public ryvale::test::MeetWindowTest {
 protected:
  void SetUp() override {
    Database db = Prepare(3000);
    ryvale::test::AddHighSchoolMaster(db);
    ASSERT_NO_FATAL_FAILURE(ryvale::test::Add400mFinal(db));
    ASSERT_NO_FATAL_FAILURE(
        ryvale::test::PhotoFinishPort(env_.program_folder / "QUARLE.ini", master_, slave_));
    const std::string converter = Script(
        "soffice",
        "if [ \"$1\" = --version ]; then echo 'LibreOffice 7.4.7.2 40(Build:2)'; exit 0; fi\n"
        ": > '" +
            started_.string() +
            "'\n"
            "while [ -e '" +
            hold_.string() + "' ] && [ ! -e '" + go_.string() +
            "' ]; do sleep 0.05; done\n"
            "while [ $# -gt 0 ]; do case \"$1\" in --convert-to) f=$2; shift;; --outdir) "
            "o=$2; shift;; -*) ;; *) x=$1;; esac; shift; done\n"
            "n=$(basename \"$x\"); cp \"$x\" \"$o/${n%.*}.${f%%:*}\"");
    ryvale::office::SetProgramsForTesting(converter, Script("lp", "exit 0"),
                                          Script("viewer", "exit 0"));
    ryvale::probes::SetSofficeForTesting(converter);
  }
  void TearDown() override {
    ryvale::BatchSettings = batch_;
    ryvale::probes::SetSofficeForTesting("");
    ryvale::office::SetProgramsForTesting("", "", "");
    close(slave_);
    close(master_);
    MeetWindowTest::TearDown();
  }
  std::string Script(const std::string& name, const std::string& body) {
    const fs::path p = dir_.path() / name;
    std::ofstream(p) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(p, fs::perms::owner_all);
    return p.string();
  }

  // The final on screen with the device online and the cursor on place `place` for a bib.
  std::unique_ptr<Frm0000> OpenFinal(int place) {
    auto w = Open();
    Select(*w, "C4000016");
    w->Commands().Item("mnuHanteiOnline")->trigger();
    Settle();
    EXPECT_TRUE(w->PhotoFinish().receiver().PortOpen());
    ryvale::gui::GridView* v = w->vsgGrid0;
    v->setFocus();
    v->setCurrentIndex(v->IndexOf(4 + place, rc::kNumber));
    Settle();
    return w;
  }
  // The lanes of the final's places, in screen order ("" for a place without one).
  std::string Lanes() { return ryvale::test::FinalLanes(file_); }
  // The heat as the device sends it, polled for while whatever window is up.
  void ReceiveHeat(Frm0000& w) {
    EXPECT_TRUE(
        ryvale::test::Receive(w, master_, kHeat, [this] { return Lanes() == kReceivedLanes; }));
  }

  int master_ = -1;
  int slave_ = -1;
  fs::path hold_ = dir_.path() / "hold";
  fs::path go_ = dir_.path() / "go";
  fs::path started_ = dir_.path() / "started";  // the converter has started
  ryvale::BatchSettingsData batch_ = ryvale::BatchSettings;
};

// A heat received while any window of the program is up over the final is drawn under it: the
// first bib typed once the window is gone, meant for the grid the operator saw before it, is
// refused with the reception's message and named with the keys after it; the received heat stays,
// and the bib typed again, with the heat in view, is stored.
TEST_F(WindowsOverTheGridTest, AnEntryAfterAHeatReceivedUnderAnyWindowIsRefused) {
  struct Case {
    const char* name;
    std::function<void(Frm0000&)> bring_up;  // queued: the window comes up once the test waits
    std::function<bool(QWidget*)> is;
    std::function<void(QWidget*, OnScreen&)> close;
  };
  auto queued = [](std::function<void()> f) {
    QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection);
  };
  auto trigger = [queued](const char* item) {
    return
        [queued, item](Frm0000& w) { queued([&w, item] { w.Commands().Item(item)->trigger(); }); };
  };
  const Case cases[] = {
      {"the box of a viewer that failed late",
       [](Frm0000&) { ryvale::gui::TellLateFailure("印刷プレビューを表示できませんでした。"); },
       Is<QMessageBox>(),
       [](QWidget* box, OnScreen& screen) {
         screen.clock.Advance(2000);
         TypeAtBox(box, '\r');
       }},
      {"the error box",
       [queued](Frm0000&) {
         queued(
             [] { Mod0070::ShowErrorDialog(5, "プロシージャの呼び出し、または引数が不正です。"); });
       },
       Is<Frm0070>(),
       [](QWidget* box, OnScreen&) { static_cast<Frm0070*>(box)->OKButton->click(); }},
      {"the print dialog", trigger("mnuToolPrint"), Named("Frm3070"),
       [](QWidget* box, OnScreen&) { TypeAtBox(box, '\x1b'); }},
      {"the batch's warning", trigger("mnuToolComplete"), Is<Frm4060>(),
       [](QWidget* box, OnScreen&) { static_cast<Frm4060*>(box)->CancelButton->click(); }},
  };
  OnScreen screen;
  ryvale::BatchSettings.RecPrt = 0;
  ryvale::BatchSettings.Flag = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Database(file_).Execute(
        "UPDATE [マスタ_トラック記録] SET [着順] = NULL, [レーン] = NULL, [記録] = NULL,"
        " [記録詳細] = NULL WHERE [種目ID] = 16");
    Database(file_).Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '0' WHERE [種目ID] = 16");
    auto w = OpenFinal(1);
    KeyQueue keys;
    keys.Type("101\r102\r");
    KeyQueue::Drain();
    ASSERT_EQ(Lanes(), "1,2,,,,,,");
    ASSERT_EQ(MeetWindows("",
                          {{c.is,
                            [&](QWidget* window) {
                              ReceiveHeat(*w);
                              c.close(window, screen);
                            }}},
                          [&] { c.bring_up(*w); }),
              1u);
    EXPECT_EQ(Lanes(), kReceivedLanes);
    QString refused;
    EXPECT_EQ(MeetWindows("105\r106\r", {ReadAndAnswer(refused, screen)}), 1u);
    EXPECT_EQ(refused.toStdString(), std::string(kReceived) + "\n\n保存されなかった入力: 105\n\n" +
                                         kNotEntered + "106 Enter");
    EXPECT_EQ(Lanes(), kReceivedLanes);
    keys.Type("108\r");
    KeyQueue::Drain();
    EXPECT_EQ(Lanes(), "4,5,8,6,2,7,1,8");
    w->Commands().Item("mnuHanteiOffline")->trigger();
  }
}

// A heat the device sends while a box of the photo-finish line is up (a damaged block's, the
// reception's own) waits in the port and is stored as the box is answered, with no window up: the
// bib typed then, meant for the grid the operator saw before the box, is refused with the
// reception's message and named with the keys after it, and the heat stays whole.
TEST_F(WindowsOverTheGridTest, AHeatSentBehindTheLinesOwnBoxIsRefusedAtTheNextEntry) {
  struct Case {
    const char* name;
    const char* typed;   // into the cell before the box
    const char* frames;  // that bring the box up
    const char* behind;  // the heat sent while it is up
    const char* lanes;   // that heat's lanes in places 1-8
  };
  const Case cases[] = {
      {"a damaged block's box", "", "S\r\nR,1,1,,10.00\r\nE,5\r\n", kHeat, kReceivedLanes},
      {"the reception's own box", "10", kHeat,
       "S\r\nR,1,8,,47.61\r\nR,2,7,,47.90\r\nR,3,6,,48.02\r\nR,4,5,,48.35\r\nR,5,4,,48.77\r\n"
       "R,6,3,,49.10\r\nR,7,2,,49.52\r\nR,8,1,,50.08\r\nE,8\r\n",
       "8,7,6,5,4,3,2,1"},
  };
  OnScreen screen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Database(file_).Execute(
        "UPDATE [マスタ_トラック記録] SET [着順] = [画面表示順], [レーン] = NULL, [記録] = NULL"
        " WHERE [種目ID] = 16");
    Database(file_).Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '0' WHERE [種目ID] = 16");
    auto w = OpenFinal(3);
    KeyQueue keys;
    keys.Type(QString::fromUtf8(c.typed));
    KeyQueue::Drain();
    // Once the heat sent behind the box is stored, the operator types on.
    QTimer typing;
    typing.setInterval(10);
    QObject::connect(&typing, &QTimer::timeout, [&] {
      if (Lanes() != c.lanes) return;
      typing.stop();
      keys.Type("103\r104\r");
    });
    QString refused;
    const std::string behind = c.behind;
    EXPECT_EQ(
        MeetWindows("",
                    {{Is<QMessageBox>(),
                      [&](QWidget* box) {
                        // The received mark cleared from another computer, so that the
                        // heat can come again.
                        Database(file_).Execute(
                            "UPDATE [マスタ_写真判定状況] SET [状況] = '0' WHERE [種目ID] = 16");
                        EXPECT_EQ(write(master_, behind.data(), behind.size()),
                                  static_cast<ssize_t>(behind.size()));
                        usleep(50000);
                        screen.clock.Advance(2000);
                        TypeAtBox(box, '\r');
                        typing.start();
                      }},
                     ReadAndAnswer(refused, screen)},
                    [&] {
                      const std::string frames = c.frames;
                      EXPECT_EQ(write(master_, frames.data(), frames.size()),
                                static_cast<ssize_t>(frames.size()));
                    }),
        2u);
    EXPECT_EQ(refused.toStdString(), std::string(kReceived) + "\n\n保存されなかった入力: 103\n\n" +
                                         kNotEntered + "104 Enter");
    EXPECT_EQ(Lanes(), c.lanes);
    w->Commands().Item("mnuHanteiOffline")->trigger();
  }
}

// A heat received while another program's window has the keyboard (the PDF viewer in front, the
// program minimised) is drawn where the operator is not looking: the first bib typed once the
// program has the keyboard again is refused with the reception's message and named with the keys
// after it, and the heat stays whole.
TEST_F(WindowsOverTheGridTest, AnEntryAfterAHeatReceivedBesideAnotherProgramsWindowIsRefused) {
  struct Case {
    const char* name;
    bool minimised;
  };
  const Case cases[] = {{"another program's window in front", false},
                        {"the program minimised", true}};
  OnScreen screen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Database(file_).Execute(
        "UPDATE [マスタ_トラック記録] SET [着順] = [画面表示順], [レーン] = NULL, [記録] = NULL"
        " WHERE [種目ID] = 16");
    Database(file_).Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '0' WHERE [種目ID] = 16");
    auto w = OpenFinal(1);
    KeyQueue keys;
    keys.Type("101\r102\r");
    KeyQueue::Drain();
    ASSERT_EQ(Lanes(), "1,2,,,,,,");
    if (c.minimised) w->showMinimized();
    // As Qt sees another program take the keyboard: no window of the program is active.
    QApplication::setActiveWindow(nullptr);
    Settle();
    ReceiveHeat(*w);
    if (c.minimised) w->showNormal();
    QApplication::setActiveWindow(w.get());
    Settle();
    QString refused;
    EXPECT_EQ(MeetWindows("105\r106\r", {ReadAndAnswer(refused, screen)}), 1u);
    EXPECT_EQ(refused.toStdString(), std::string(kReceived) + "\n\n保存されなかった入力: 105\n\n" +
                                         kNotEntered + "106 Enter");
    EXPECT_EQ(Lanes(), kReceivedLanes);
    w->Commands().Item("mnuHanteiOffline")->trigger();
  }
}

// Once the operator has looked at a heat received while another program was in front (F5, the
// toolbar's 最新情報, a visit to another tab and back, another view chosen in the explorer and
// back), the bib he types is taken where he types it: the refusal once is for keys typed before he
// could see the heat, never for those typed after.
TEST_F(WindowsOverTheGridTest, AnEntryAfterALookAtAHeatReceivedUnseenIsTaken) {
  struct Case {
    const char* name;
    std::function<void(Frm0000&)> look;
  };
  KeyQueue keys;
  const auto click_tab = [](Frm0000& w, const char* key) {
    for (int i = 0; i < w.tabRound->count(); ++i) {
      if (w.tabRound->tabData(i).toString() != QLatin1String(key)) continue;
      ryvale::test::ClickAt(w.tabRound, w.tabRound->tabRect(i).center());
    }
  };
  const Case cases[] = {
      {"F5",
       [&](Frm0000&) {
         keys.Press(Qt::Key_F5);
         KeyQueue::Drain();
       }},
      {"最新情報 on the toolbar", [](Frm0000& w) { w.Commands().Button("最新情報")->trigger(); }},
      {"a visit to the overall tab and back",
       [&](Frm0000& w) {
         click_tab(w, "S2");
         ASSERT_EQ(w.Editor().view.RoundTabKey, "S2");
         click_tab(w, "K2");
       }},
      {"its entries chosen in the explorer, then its results",
       [](Frm0000& w) {
         for (const char* key : {"C2000016", "C4000016"}) {
           const QRect node = w.treExplorer->NodeRect(key);
           ASSERT_TRUE(node.isValid());
           ryvale::test::ClickAt(w.treExplorer->viewport(), node.center());
           ASSERT_EQ(w.Nav().CurrentNodeKey(), key);
         }
         ryvale::gui::GridView* v = w.vsgGrid0;
         ryvale::test::ClickAt(v->viewport(),
                               v->visualRect(v->IndexOf(4 + 3, rc::kNumber)).center());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ryvale::test::ScriptedPrompter prompter;
    Database(file_).Execute(
        "UPDATE [マスタ_トラック記録] SET [着順] = [画面表示順], [レーン] = NULL, [記録] = NULL"
        " WHERE [種目ID] = 16");
    Database(file_).Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '0' WHERE [種目ID] = 16");
    auto w = OpenFinal(1);
    keys.Type("101\r102\r");
    KeyQueue::Drain();
    ASSERT_EQ(Lanes(), "1,2,,,,,,");
    QApplication::setActiveWindow(nullptr);
    Settle();
    ReceiveHeat(*w);
    QApplication::setActiveWindow(w.get());
    Settle();
    c.look(*w);
    EXPECT_EQ(w->Editor().vsgGrid(0).Row(), 4 + 3);
    EXPECT_EQ(w->Editor().vsgGrid(0).Col(), rc::kNumber);
    keys.Type("108\r");
    KeyQueue::Drain();
    EXPECT_EQ(Lanes(), "4,5,8,6,2,7,1,8");
    EXPECT_TRUE(prompter.messages.empty()) << prompter.messages.front().text;
    w->Commands().Item("mnuHanteiOffline")->trigger();
  }
}

// A heat of another round (the 200m 予選) received while another program is in front of the 決勝
// changes nothing on screen: the bibs typed on the 決勝 once the program is back are taken.
TEST_F(WindowsOverTheGridTest, AHeatOfAnotherRoundNeverRefusesAnEntry) {
  {
    Database db(file_);
    ryvale::test::AddHeatAndFinal(db, 17, 2, "200m", 200);
    // The 200m 予選 is the device's next race.
    db.Execute("UPDATE [マスタ_写真判定状況] SET [状況] = '1' WHERE [種目ID] = 16");
    db.Execute(
        "UPDATE [マスタ_写真判定状況] SET [順序] = IIF([ラウンド] = 0, 1, 2) WHERE [種目ID] = 17");
  }
  const auto lanes = [this](int round) {
    return Database(file_)
        .QueryText(
            "SELECT GROUP_CONCAT(IFNULL([レーン], ''), ',') FROM (SELECT [レーン] FROM"
            " [マスタ_トラック記録] WHERE [種目ID] = 17 AND [ラウンド] = ? ORDER BY"
            " [画面表示順])",
            round)
        .value_or("");
  };
  ryvale::test::ScriptedPrompter prompter;
  auto w = Open();
  Select(*w, "C4000017");
  w->Commands().Item("mnuHanteiOnline")->trigger();
  Settle();
  for (int i = 0; i < w->tabRound->count(); ++i) {
    if (w->tabRound->tabData(i).toString() == QLatin1String("K2")) w->tabRound->setCurrentIndex(i);
  }
  Settle();
  ASSERT_EQ(w->Editor().view.RoundTabKey, "K2");
  ryvale::gui::GridView* v = w->vsgGrid0;
  v->setFocus();
  v->setCurrentIndex(v->IndexOf(4 + 1, rc::kNumber));
  Settle();
  KeyQueue keys;
  keys.Type("201\r");
  KeyQueue::Drain();
  ASSERT_EQ(lanes(2), "1,,,,,,,");
  QApplication::setActiveWindow(nullptr);
  Settle();
  EXPECT_TRUE(
      ryvale::test::Receive(*w, master_, kHeat, [&] { return lanes(0) == kReceivedLanes; }));
  QApplication::setActiveWindow(w.get());
  Settle();
  keys.Type("202\r203\r");
  KeyQueue::Drain();
  EXPECT_EQ(lanes(2), "1,2,3,,,,,");
  EXPECT_EQ(lanes(0), kReceivedLanes);
  EXPECT_TRUE(prompter.messages.empty()) << prompter.messages.front().text;
  w->Commands().Item("mnuHanteiOffline")->trigger();
}

// Another program takes the keyboard while a time or a bib is being typed (the PDF viewer opening
// after 出力中): nothing is stored of what was typed so far, which stays open in its cell. The keys
// typed once the keyboard is back are never joined to it (the operator may type the rest, or the
// whole again): the box names what was typed before and the keys typed after, nothing is stored,
// and the whole typed again is.
TEST_F(WindowsOverTheGridTest, ACellCutShortByAnotherProgramsWindowKeepsItsText) {
  struct Case {
    const char* name;
    int col;
    const char* caption;
    const char* before;  // typed before the other window takes the keyboard
    const char* after;   // typed once it is back
    const char* named;   // the keys the box names
    const char* whole;   // typed again once the box is answered
    const char* column;  // of the row of place 2
    int64_t stored;
  };
  const Case cases[] = {
      {"a time, its rest typed", rc::kRec, "記録", "48", "45\r", "45 Enter", "4845\r", "記録",
       4845},
      {"a time typed again", rc::kRec, "記録", "48", "4845\r", "4845 Enter", "4845\r", "記録",
       4845},
      {"a bib, its rest typed", rc::kNumber, "№", "10", "5\r", "5 Enter", "105\r", "レーン", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ryvale::test::ScriptedPrompter prompter;
    // Place 1 holds a time: a part of a time is completed from the row above.
    Database(file_).Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = IIF([画面表示順] = 1, 4, NULL),"
        " [記録] = IIF([画面表示順] = 1, 4761, NULL) WHERE [種目ID] = 16");
    auto w = OpenFinal(2);
    ryvale::gui::GridView* v = w->vsgGrid0;
    v->setCurrentIndex(v->IndexOf(4 + 2, c.col));
    Settle();
    const auto stored = [&] {
      return Database(file_).QueryInt(std::string("SELECT [") + c.column +
                                      "] FROM [マスタ_トラック記録] WHERE [種目ID] = 16 AND"
                                      " [画面表示順] = 2");
    };
    KeyQueue keys;
    keys.Type(QString::fromUtf8(c.before));
    KeyQueue::Drain();
    ASSERT_NE(v->OpenEditor(), nullptr);
    // A box coming up here fails the test; the program gets the keyboard back at the end.
    EXPECT_EQ(MeetWindows("", {},
                          [&] {
                            QApplication::setActiveWindow(nullptr);
                            Settle();
                            EXPECT_NE(v->OpenEditor(), nullptr);
                            EXPECT_EQ(stored(), std::nullopt);
                          }),
              0u);
    keys.Type(QString::fromUtf8(c.after));
    KeyQueue::Drain();
    EXPECT_EQ(stored(), std::nullopt);
    std::vector<std::string> told;
    for (const auto& m : prompter.messages) told.push_back(m.text);
    EXPECT_EQ(told,
              std::vector<std::string>{
                  std::string(c.caption) + "「" + c.before +
                  "」は入力の途中でほかのウィンドウに切り替わったため、保存しませんでした。\n\n" +
                  ryvale::editing::kKeysNotEnteredLine + c.named});
    keys.Type(QString::fromUtf8(c.whole));
    KeyQueue::Drain();
    EXPECT_EQ(stored(), c.stored);
    EXPECT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(Database(file_).QueryInt("SELECT [記録] FROM [マスタ_トラック記録] WHERE"
                                       " [種目ID] = 16 AND [画面表示順] = 1"),
              4761);
  }
}

// Another program holds the meet locked as a bib is entered: the error box comes up, and while it
// is up the lock goes and the device sends the heat. 再試行 saves nothing over the heat received
// meanwhile: the retried entry is refused with the reception's message, as any next entry is.
TEST_F(WindowsOverTheGridTest, AnEntryRetriedAfterAHeatReceivedUnderTheErrorBoxIsRefused) {
  OnScreen screen;
  auto w = OpenFinal(4);
  ryvale::CompetitionDb.SetBusyTimeout(20);
  struct Restore {
    ~Restore() { ryvale::CompetitionDb.SetBusyTimeout(Database::kDefaultBusyTimeoutMs); }
  } restore;
  Database other(file_);
  other.ExecScript("BEGIN IMMEDIATE");
  QString refused;
  EXPECT_EQ(MeetWindows("103\r", {{Is<Frm0070>(),
                                   [&](QWidget* box) {
                                     other.ExecScript("COMMIT");
                                     ReceiveHeat(*w);
                                     static_cast<Frm0070*>(box)->cmdRetry->click();
                                   }},
                                  ReadAndAnswer(refused, screen)}),
            2u);
  EXPECT_EQ(refused.toStdString(), std::string(kReceived) + "\n\n保存されなかった入力: 103");
  EXPECT_EQ(Lanes(), kReceivedLanes);
}

// Keys typed while a job runs under its busy window ("出力中") reach neither it nor the grid: once
// the job is done a box names them, and a bib typed after it is stored where the first one was
// meant to go, not in the place of a key dropped. The print dialog's preview in both forms, and
// the batch's results print.
TEST_F(WindowsOverTheGridTest, KeysTypedWhileAJobRunsAreNamedOnceItIsDone) {
  struct Case {
    const char* name;
    const char* command;
    std::vector<AtWindow> before;  // the windows before the job's
    const char* busy;              // the job's window
  };
  auto preview = [](bool doc) {
    return AtWindow{Named("Frm3070"), [doc](QWidget* w) {
                      auto* dialog = static_cast<ryvale::gui::Frm3070*>(w);
                      dialog->chkDoc->setChecked(doc);
                      dialog->cmdPreview->click();
                    }};
  };
  const Case cases[] = {
      {"the print dialog's preview", "mnuToolPrint", {preview(false)}, "Frm9460"},
      {"the print dialog's preview in the older form", "mnuToolPrint", {preview(true)}, "Frm6100"},
      {"the batch's results print",
       "mnuToolComplete",
       {{Is<Frm4060>(), [](QWidget* w) { static_cast<Frm4060*>(w)->OKButton->click(); }}},
       "Frm9460"},
  };
  OnScreen screen;
  ryvale::BatchSettings.RecPrt = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Lane 8's time is in, the rest to come: results that print.
    Database(file_).Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = IIF([画面表示順] = 8, 8, NULL),"
        " [記録] = IIF([画面表示順] = 8, 5008, NULL) WHERE [種目ID] = 16");
    fs::remove(go_);
    fs::remove(started_);
    std::ofstream(hold_) << "hold";
    auto w = OpenFinal(1);
    QString named;
    std::vector<AtWindow> script = c.before;
    // The keys are typed while the job waits for the converter.
    script.push_back({Named(c.busy),
                      [&](QWidget*) {
                        KeyQueue keys;
                        keys.Type("101\r102\r");
                        KeyQueue::Drain();
                        std::ofstream(go_) << "go";
                      },
                      [&] { return fs::exists(started_); }});
    script.push_back(ReadAndAnswer(named, screen));
    EXPECT_EQ(MeetWindows("", script,
                          [&] {
                            QMetaObject::invokeMethod(
                                qApp, [&w, &c] { w->Commands().Item(c.command)->trigger(); },
                                Qt::QueuedConnection);
                          }),
              script.size());
    EXPECT_EQ(named.toStdString(),
              std::string(kWhileBusy) + "\n\n" + kNotEntered + "101 Enter 102 Enter");
    EXPECT_EQ(Lanes(), ",,,,,,,8");
    KeyQueue keys;
    keys.Type("103\r");
    KeyQueue::Drain();
    EXPECT_EQ(Lanes(), "3,,,,,,,8");
  }
}

// The keys that follow the Enter closing a refusal box go on into the grid in order at any pace:
// those the box still gets as it goes, those the window system sends to its window once it is gone,
// and those it gives the window below once the window manager has moved the keyboard there. No
// digit is dropped, nothing is refused.
TEST_F(WindowsOverTheGridTest, KeysAfterTheEnterThatClosesABoxGoOnIntoTheGrid) {
  struct Case {
    const char* name;
    int gap_ms;   // between the keys
    int to_box;   // how many the box still gets as it goes
    int to_gone;  // how many the window system then sends to its window, gone
  };
  const Case cases[] = {
      {"at once", 0, 5, 6},
      {"5 ms apart", 5, 2, 3},
      {"20 ms apart on a busy machine", 20, 0, 1},
      {"the keyboard back at once", 20, 0, 0},
  };
  const QString burst = QStringLiteral("101\r102\r103\r104\r");
  OnScreen screen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Database(file_).Execute("UPDATE [マスタ_トラック記録] SET [レーン] = NULL WHERE [種目ID] = 16");
    auto w = OpenFinal(1);
    KeyQueue rest;
    QPointer<QWidget> going;
    uint32_t going_window = 0;
    bool sent = false;
    QTimer after;
    after.setInterval(1);
    QObject::connect(&after, &QTimer::timeout, [&] {
      if (going) return;
      after.stop();
      for (int i = c.to_box; i < c.to_box + c.to_gone; ++i) {
        screen.clock.Advance(c.gap_ms);
        ryvale::test::TypeToWindowId(going_window, burst[i]);
      }
      // The window manager has moved the keyboard to the window below.
      QApplication::setActiveWindow(w.get());
      rest.Type(burst.mid(c.to_box + c.to_gone));
      sent = true;
    });
    EXPECT_EQ(MeetWindows("999\r",
                          {{Is<QMessageBox>(),
                            [&](QWidget* box) {
                              going = box;
                              going_window = static_cast<uint32_t>(box->winId());
                              screen.clock.Advance(2000);
                              TypeAtBox(box, '\r');
                              for (int i = 0; i < c.to_box; ++i) {
                                screen.clock.Advance(c.gap_ms);
                                TypeAtBox(box, burst[i]);
                              }
                              after.start();
                            }}},
                          {}, [&] { return sent && Lanes() == "1,2,3,4,,,,"; }),
              1u);
    EXPECT_EQ(Lanes(), "1,2,3,4,,,,");
    EXPECT_EQ(w->Editor().vsgGrid(0).Row(), 4 + 5);
  }
}

// A heat received under the box of a viewer that failed late, a bib half typed when it came up,
// brings up the reception's box over it; when both are gone the keyboard is back on the cell the
// bib was typed in, where the bib typed again is refused once (the heat came under a box) and then
// stored.
TEST_F(WindowsOverTheGridTest, TheKeyboardIsBackOnTheCellWhenTheLastOfTwoBoxesCloses) {
  OnScreen screen;
  auto w = OpenFinal(3);
  QString received;
  ASSERT_EQ(
      MeetWindows("10",
                  {{Is<QMessageBox>(),
                    [&](QWidget* late) {
                      ReceiveHeat(*w);
                      screen.clock.Advance(2000);
                      TypeAtBox(late, '\r');
                    }},
                   ReadAndAnswer(received, screen)},
                  [] { ryvale::gui::TellLateFailure("印刷プレビューを表示できませんでした。"); }),
      2u);
  EXPECT_EQ(received.toStdString(), std::string(kReceived) + "\n\n保存されなかった入力: 10");
  EXPECT_EQ(QApplication::focusWidget(), w->vsgGrid0);
  EXPECT_EQ(w->Editor().vsgGrid(0).Row(), 4 + 3);
  EXPECT_EQ(w->Editor().vsgGrid(0).Col(), rc::kNumber);
  QString refused;
  EXPECT_EQ(MeetWindows("108\r", {ReadAndAnswer(refused, screen)}), 1u);
  EXPECT_EQ(refused.toStdString(), std::string(kReceived) + "\n\n保存されなかった入力: 108");
  KeyQueue keys;
  keys.Type("108\r");
  KeyQueue::Drain();
  EXPECT_EQ(Lanes(), "4,5,8,6,2,7,1,8");
}

// The batch's warning comes up while the operator types on: the keys typed ahead of it or behind
// it do not press its focused 無視して続行; they are named in it, which waits for an answer, and
// the batch marks nothing when it is stopped.
TEST_F(WindowsOverTheGridTest, TheBatchsWarningHoldsTheKeysTypedAheadOfIt) {
  struct Case {
    const char* name;
    const char* ahead;   // typed on right behind the command
    const char* behind;  // typed once it is up, 20 ms apart
  };
  const Case cases[] = {
      {"typed ahead of it", "101\r", ""},
      {"typed on behind it", "", "101\r"},
  };
  OnScreen screen;
  ryvale::BatchSettings.RecPrt = 0;
  ryvale::BatchSettings.Flag = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto w = OpenFinal(1);
    QString shown;
    bool up = false;
    KeyQueue more;
    EXPECT_EQ(MeetWindows("",
                          {{Is<Frm4060>(),
                            [&](QWidget* box) {
                              for (QChar k : QString::fromUtf8(c.behind)) {
                                screen.clock.Advance(20);
                                TypeAtBox(box, k);
                              }
                              Settle();
                              up = box->isVisible();
                              shown = ryvale::gui::ShownMessageText();
                              static_cast<Frm4060*>(box)->CancelButton->click();
                            }}},
                          [&] {
                            QMetaObject::invokeMethod(
                                qApp, [&w] { w->Commands().Item("mnuToolComplete")->trigger(); },
                                Qt::QueuedConnection);
                            more.Type(QString::fromUtf8(c.ahead));
                          }),
              1u);
    EXPECT_TRUE(up);
    // One blank line between the checks' messages and the keys.
    EXPECT_TRUE(shown.endsWith("\n\n" + QString::fromUtf8(kNotEntered) + "101 Enter"))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("\n\n\n"))) << shown.toStdString();
    EXPECT_EQ(
        Database(file_).QueryText(
            "SELECT [状況] FROM [マスタ_写真判定状況] WHERE [種目ID] = 16 AND [ラウンド] = 2"),
        "0");
    EXPECT_EQ(Lanes(), ",,,,,,,");
  }
}

}  // namespace
