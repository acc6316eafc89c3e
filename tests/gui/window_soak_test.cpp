// A soak of the real main window: a run of actions, drawn from its run number, that an operator
// does with the keyboard and the mouse on the real widgets (cells of the results grid, the wind
// grid, a relay's runner grid and an event's entries, round tabs, the wheel, F6, the explorer, the
// toolbar, the heat/lane checker, the relay's running-order buttons, the competitor list window,
// menus by Alt and by command and closed by a click on another cell, 種目設定 and 印刷 opened and
// cancelled, F5, the close and the meet opened again), each typing a bib, a time, a lane, a status
// (its word or its short form), a wind, a mark with or without its wind, a foul, a combined
// event's points or a runner into a cell of a 200m of two heats and a final, a 4x400mR, a road
// race, the 200m's entries, a long jump or a combined event and leaving it one way, or clicking a
// lane off and on again in the checker; while a cell is open the photo-finish device may send the
// next race's heat through the receiver on its port, or another copy of the program save an entry
// of the round on a connection of its own. An action types where the keyboard is when it is on a
// cell that takes what the operator types there (the next row after Enter), else it reaches its
// cell by the mouse. The program's boxes come up as they do on screen: keys typed on blind are
// held by them, and they are answered by their default button (or Escape, or はい) after a pause
// to read them.
//
// Every cell is judged as it closes, whichever action closes it: Escape stored nothing; what else
// was typed stands on the row it was typed on, or a box named it as typed; no cell closes with two
// entries joined, and every entry typed reached a cell whole or a box. After every action the
// whole meet is read: every athlete the action did not type on (nor the device nor the other copy
// wrote) keeps his time, status and remark; places are as the rules give them (heats without a
// lane twice); every round is settled; no error box came, nor a dialog nobody called; a dialog
// cancelled changed no setting; a lane clicked off and on leaves its heat as it was; a heat the
// device sent stands as sent; what a save set aside for an athlete is still in the file or came
// back with him; the view shown is the one the explorer marks; a menu, a dialog or a box left,
// the keyboard is back on the grid. A run goes on after a failure and reports each distinct fault
// once, with the fewest of its actions whose last still fails for the same
// reason (what else broke before it may stay), and the command that replays them.
//
//   make window-soak                                   # a run from the clock, 200 actions
//   make window-soak WINDOW_SOAK_SEED=7 WINDOW_SOAK_ACTIONS=300 WINDOW_SOAK_RUNS=6  # runs 7-12
//   WINDOW_SOAK_REPLAY='C4000016 K0 2 NUMBER 103 checker; ...' QT_QPA_PLATFORM=offscreen
//     build/ryvale_gui_tests --gtest_filter=WindowSoak.Run

#include "gui/window_soak.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>

#include "core/entry_slots.h"
#include "core/fault_plant.h"
#include "core/result_values.h"
#include "gui/devices/photo_finish_gui.h"
#include "gui/photo_finish_port.h"
#include "programme/random_source.h"
#include "views/main_views.h"
#include "views/relay_entry_grid.h"
#include "views/round_settle.h"

namespace ryvale::test::window_soak {

using ryvale::Database;

void WindowSoak::SetUp() {
  Database db = Prepare(3000);
  ryvale::test::AddHighSchoolMaster(db);
  // The 200m with its wind measured: 予選 of two heats (bibs 101-108 and 109-116), the first
  // three of each and the two fastest on into the 決勝, built.
  db.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
      " [タイム表示], [風計測], [使用マスタID], [組数0], [レーン数0], [ラウンド呼称0],"
      " [組数2], [レーン数2], [ラウンド呼称2], [通過着0], [通過プラス0])"
      " VALUES (16, 1, '男子', '200m', 0, 0, 1, 3, 2, 8, '予選', 1, 8, '決勝', 3, 2)");
  db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (16)");
  ASSERT_TRUE(Mod0120::Entry_Add0(db, kRun, 0, 0, 2, 8));
  ASSERT_TRUE(Mod0120::Entry_Add0(db, kRun, 2, 0, 1, 8));
  db.Execute(
      "UPDATE [マスタ_エントリー] SET [ナンバー] = 100 + 8 * ([組] - 1) + [レーン],"
      " [競技者名] = '選手' || (100 + 8 * ([組] - 1) + [レーン]), [所属] = '東高校'"
      " WHERE [種目ID] = 16");
  ryvale::test::AddRelayFinal(db, kRelay, 2, "4x400mR");
  // The long jump with its wind measured, and a combined event's points.
  ryvale::test::AddLongJump(db, kJump, 3, true);
  db.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], [タイム表示],"
      " [風計測], [使用マスタID]) VALUES (?, 5, '男子', '八種競技', 2, ?, 0, 3)",
      kCombined, ryvale::time_display::kPoints);
  db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (?)", kCombined);
  for (int order = 1; order <= 4; ++order) {
    db.Execute(
        "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [所属],"
        " [マスタ外]) VALUES (?, ?, ?, ?, '東高校', 1)",
        kCombined, order, 500 + order, "混成" + std::to_string(order));
  }
  // The road race: 決勝 of eight runners.
  db.Execute(
      "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類],"
      " [タイム表示], [風計測], [使用マスタID], [組数2], [レーン数2], [ラウンド呼称2])"
      " VALUES (41, 4, '男子', 'ハーフマラソン', 0, 3, 0, 3, 1, 8, '決勝')");
  db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (41)");
  ASSERT_TRUE(Mod0120::Entry_Add0(db, kRoad, 2, 0, 1, 8));
  db.Execute(
      "UPDATE [マスタ_エントリー] SET [ナンバー] = 200 + [レーン], [競技者名] = '走者' ||"
      " (200 + [レーン]), [所属] = '東高校' WHERE [種目ID] = 41");
  // Six of each heat ran: lanes 1-6 placed in their order, in times a tenth apart (the road
  // race a minute apart).
  for (const auto& [event, round, first] :
       {std::tuple{kRun, 0, 2100}, std::tuple{kRelay, 0, 3200}, std::tuple{kRoad, 2, 10500}}) {
    db.Execute(
        "UPDATE [マスタ_トラック記録] SET [レーン] = [画面表示順], [着順] = [画面表示順],"
        " [記録] = ? + IIF(? = 41, 100, 10) * [画面表示順] WHERE [種目ID] = ? AND"
        " [ラウンド] = ? AND [画面表示順] <= 6",
        first, event, event, round);
  }
  // Settled as the program's writers leave a meet.
  for (const int event : {kRun, kRelay, kRoad})
    for (const int16_t round : {int16_t{0}, int16_t{2}})
      ryvale::views::SettleRound(db, event, round);
  db.Close();
  // The photo-finish device on a pseudo-terminal, the port of the settings.
  ASSERT_NO_FATAL_FAILURE(PhotoFinishPort(env_.program_folder / "QUARLE.ini", device_, port_));
  fs::copy_file(file_, fresh_);
  fs::copy_file(env_.program_folder / "QUARLE.ini", fresh_settings_);
}

void WindowSoak::TearDown() {
  if (port_ >= 0) close(port_);
  if (device_ >= 0) close(device_);
  MeetWindowTest::TearDown();
}

bool WindowSoak::Play(std::unique_ptr<Frm0000>& w, const Action& a, std::string& why) {
  if (!w) {
    w = Open();
    boxes_->SetOwner(w.get());
  }
  // Back from the competitor list window: the window manager gives the main window the
  // keyboard at the click on it.
  if (!w->isActiveWindow()) {
    QApplication::setActiveWindow(w.get());
    Settle();
  }
  ++tally_.actions;
  ++tally_.ways[a.way];
  entries_.clear();
  device_rows_.clear();
  const size_t boxes_before = boxes_->shown.size();
  const size_t errors_before = boxes_->error_boxes.size();
  const std::map<Held, std::string> held_before = HeldAside();
  const std::map<int64_t, std::string> nobodys = NobodysStatuses();
  const std::string settings_before = Settings();
  soak::MeetState before;
  {
    Database db(file_);
    before = soak::ReadState(db);
  }
  WindowPlay play(*this, a);
  // The receiver connected before the cell opens, so that the heat comes while it is open (the
  // menu command that connects it saves the cell first).
  if (a.way == "device" && !w->PhotoFinish().Connected()) {
    w->Commands().Item("mnuHanteiOnline")->trigger();
    Settle();
  }
  std::set<soak::AthleteKey> touched;
  std::string text = a.typed;
  bool offon = false;
  std::vector<std::string> legs_before;
  int64_t team = 0;
  int runner_row = 0;

  if (a.column == "CHECKER") {
    offon = true;
    Reach(*w, a);
    if (!OffAndOn(*w, a, touched, why)) {
      // The keyboard and the boxes are judged all the same; the heat's fault comes first.
      std::string also;
      CheckAfter(w.get(), a, before, held_before, nobodys, settings_before, boxes_before,
                 errors_before, touched, play, also);
      return false;
    }
  } else {
    ryvale::gui::GridView* v = nullptr;
    if (a.here()) v = KeyboardOnACell(*w, text, std::atoi(a.typed.c_str()));
    if (v) {
      ++tally_.typed_here;
    } else {
      text = a.typed;
      // An entry takes a bib not entered in the round yet: the soak types no bib twice.
      if (a.column == "ENTRY")
        text = TextFor(a.Node(), 0, "NUMBER", "", std::atoi(a.typed.c_str()));
      if (!Reach(*w, a)) {
        // Not reached (a save the way there named held the view): nothing typed, no way out.
        return CheckAfter(w.get(), a, before, held_before, nobodys, settings_before, boxes_before,
                          errors_before, touched, play, why, false);
      }
    }
    KeyQueue keys;
    TypeEntry(keys, text);
    KeyQueue::Drain();
    // A runner's bib open beside his team: the running-order buttons act on them.
    if (w->Nav().CurrentNodeKey() == "C2000021" && w->vsgGrid1->OpenEditor()) {
      const ryvale::editing::GridModel& teams = w->Editor().vsgGrid(0);
      team = std::atoll(teams.TextMatrix(teams.Row(), 0).c_str());
      runner_row = w->Editor().vsgGrid(1).Row();
      legs_before = Legs(team);
    }
    Leave(w, a, keys, touched, why);
    // The keys go with the queue that typed them.
    KeyQueue::Drain();
    if (w && team && std::find(kOrderWays.begin(), kOrderWays.end(), a.way) != kOrderWays.end()) {
      CheckOrder(a, team, runner_row, legs_before, why);
    }
  }
  if (!offon) KeyQueue::Drain();
  Settle();
  return CheckAfter(w.get(), a, before, held_before, nobodys, settings_before, boxes_before,
                    errors_before, touched, play, why);
}

bool WindowSoak::CheckAfter(Frm0000* w, const Action& a, const soak::MeetState& before,
                            const std::map<Held, std::string>& held_before,
                            const std::map<int64_t, std::string>& nobodys,
                            const std::string& settings_before, size_t boxes_before,
                            size_t errors_before, std::set<soak::AthleteKey> touched,
                            const WindowPlay& play, std::string& why, bool played) {
  // Every invariant is judged, the first that broke told: a run goes on after it.
  const auto fail = [&](const std::string& text) {
    if (why.empty()) why = text;
  };
  ++tally_.checks["no error box"];
  if (boxes_->error_boxes.size() > errors_before)
    fail("an error box: " + boxes_->error_boxes[errors_before]);
  ++tally_.checks["no window nobody called"];
  if (!play.unexpected.empty()) fail("a window nobody called: " + play.unexpected);
  if (QWidget* up = QApplication::activeModalWidget()) {
    fail("a dialog is still up");
    if (auto* d = qobject_cast<QDialog*>(up)) d->reject();
    Settle();
  }
  // A yes to the notice builds the later round again.
  for (size_t i = boxes_before; i < boxes_->shown.size(); ++i) {
    const SoakBoxes::Shown& s = boxes_->shown[i];
    if (soak::IsNextRoundNotice(s.text) && s.answer == ryvale::MsgAnswer::kYes) {
      rebuilt_.insert({kRun, 2});
      ++tally_.notices_rebuilt;
    }
  }
  // Boxes the soak did not answer itself took a key the operator typed on as their answer.
  const int shown_now = static_cast<int>(boxes_->shown.size() - boxes_before);
  if (shown_now > play.answered) tally_.answered_by_typing += shown_now - play.answered;
  if (a.way == "eventdialog" || a.way == "print") {
    ++tally_.checks["a dialog cancelled stores nothing"];
    if (Settings() != settings_before) fail("the dialog cancelled changed the settings");
  }
  soak::MeetState after;
  {
    Database db(file_);
    after = soak::ReadState(db);
  }
  std::string cells_why;
  const std::vector<OpenCell> closed = JudgeClosedCells(a, before, cells_why);
  JudgeEntries(closed, boxes_before, cells_why);
  fail(cells_why);
  // Written by the device or the other copy in this action (or a lane clicked off and on).
  const std::set<soak::AthleteKey> written_otherwise = touched;
  std::set<int64_t> typed_on;
  for (const OpenCell& c : closed) {
    if (c.key == "SK" || (c.key == "REC" && IsStatusTyped(c.text))) typed_on.insert(c.id);
    if (c.node.rfind("C2", 0) != 0 || c.grid != 0) continue;
    // An athlete his entry puts onto a row that held a status typed on nobody takes that one.
    bool nobodys = false;
    for (const soak::Slot& s : EntrySlots(before)) nobodys = nobodys || (s.id == c.id && !s.bib);
    if (!nobodys) continue;
    Database db(file_);
    ryvale::Statement row = db.Prepare(
        "SELECT [ID] FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ? AND"
        " [組] = ? AND [レーン] = ?");
    for (const soak::Slot& s : EntrySlots(after)) {
      if (s.id != c.id || s.relay) continue;
      row.Reset();
      row.BindAll(s.event, s.round, s.heat, s.lane);
      while (row.Step()) typed_on.insert(row.Int64(0));
    }
  }
  for (const soak::AthleteKey& k : Touched(closed, before, after)) touched.insert(k);
  // The lane the checker way clicked.
  if (!checked_.empty()) touched.insert(std::exchange(checked_, {}));
  std::string meet_why;
  CheckTheMeet(before, after, touched, meet_why);
  fail(meet_why);
  std::string entries_why;
  CheckEntriesFollowAthletes(closed, before, after, held_before, written_otherwise, entries_why);
  fail(entries_why);
  ++tally_.checks["nothing set aside lost"];
  const std::string lost = LostAside(held_before, typed_on, device_rows_, nobodys);
  if (!lost.empty()) fail("what was set aside for " + lost + " was lost");
  // A menu, a dialog or a box gone, the window manager gives the window the keyboard back (the
  // offscreen platform leaves it with a menu gone).
  if (w && w->isVisible() &&
      (!QApplication::activeWindow() || !QApplication::activeWindow()->isVisible())) {
    QApplication::setActiveWindow(w);
    Settle();
  }
  // The view shown is the one the explorer marks.
  if (w && w->isVisible() && !w->Nav().CurrentNodeKey().empty()) {
    ++tally_.checks["the view shown is the one the explorer marks"];
    const std::string marked = w->treExplorer->SelectedKey();
    if (marked != w->Nav().CurrentNodeKey())
      fail("the explorer marks " + marked + ", the view shown is " + w->Nav().CurrentNodeKey());
  }
  // A menu, a dialog or a box left, the keyboard is back where it was: on the grid.
  static const std::set<std::string> kOnTheGrid = {
      "enter",   "blind", "pause",    "tab",     "escape", "click",  "roundtab",    "wheel",
      "checker", "f5",    "menu",     "altmenu", "alte",   "altesc", "eventdialog", "print",
      "entry",   "in",    "no0",      "no1",     "no2",    "no3",    "no4",         "clear",
      "altc",    "offon", "altclick", "device",  "other"};
  if (played && kOnTheGrid.count(a.way) && w && w->isVisible()) {
    ++tally_.checks["the keyboard back on the grid"];
    if (!KeyboardOnTheGrid(*w)) {
      QWidget* f = QApplication::focusWidget();
      fail(std::string("the keyboard is not on the grid after ") + a.way + " but on " +
           (f ? f->metaObject()->className() : "nothing"));
    }
  }
  return why.empty();
}

std::vector<Failure> WindowSoak::Run(const std::vector<Action>& actions) {
  // What a window closed before remembers (its place, the tabs chosen) is no part of a run.
  fs::copy_file(fresh_, file_, fs::copy_options::overwrite_existing);
  fs::copy_file(fresh_settings_, env_.program_folder / "QUARLE.ini",
                fs::copy_options::overwrite_existing);
  // The draws of a round built again replay as they were.
  Mod4000::UniformRandom draws(1);
  Mod4000::RandomSource* program_draws = Mod4000::SetRandom(&draws);
  ryvale::test::HoldClock clock;
  clock_ = &clock;
  SoakBoxes boxes;
  boxes_ = &boxes;
  rebuilt_.clear();
  reported_.clear();
  typed_texts_.clear();
  std::unique_ptr<Frm0000> w;
  EditorWatch watch(*this, [&w] { return w.get(); });
  watch_ = &watch;
  std::vector<Failure> failures;
  // Qt's word for a cell closed twice, which a second save of it may come with.
  static std::vector<std::string>* closed_twice = nullptr;
  std::vector<std::string> warnings;
  closed_twice = &warnings;
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (closed_twice && text.contains("closeEditor"))
          closed_twice->push_back(text.toStdString());
      });
  for (size_t i = 0; i < actions.size(); ++i) {
    std::string why;
    Play(w, actions[i], why);
    ++tally_.checks["no cell closed twice"];
    if (why.empty() && !warnings.empty()) why = "a cell closed twice: " + warnings.front();
    warnings.clear();
    if (!why.empty()) {
      failures.push_back({i, why});
      ++tally_.failures;
    }
  }
  qInstallMessageHandler(previous);
  closed_twice = nullptr;
  // The device's bytes of a heat not taken yet are no part of the next run.
  if (device_ >= 0 && w) w->PhotoFinish().receiver().Poll();
  w.reset();
  ryvale::app::DBDisConnect();
  watch_ = nullptr;
  boxes_ = nullptr;
  clock_ = nullptr;
  Mod4000::SetRandom(program_draws);
  return failures;
}

std::vector<Action> WindowSoak::Shrink(std::vector<Action> actions, const std::string& reason) {
  for (size_t run = std::max<size_t>(1, actions.size() / 2);; run = std::max<size_t>(1, run / 2)) {
    for (size_t i = 0; i + 1 < actions.size();) {
      // The last action, the one that broke, stays.
      const size_t n = std::min(run, actions.size() - 1 - i);
      std::vector<Action> fewer = actions;
      fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i),
                  fewer.begin() + static_cast<std::ptrdiff_t>(i + n));
      // Only a run whose last action breaks for the same reason is the same fault; what else
      // broke before it may go on breaking (another fault the run meets first).
      const std::vector<Failure> broke = Run(fewer);
      if (!broke.empty() && broke.back().action + 1 == fewer.size() &&
          Reason(broke.back().why) == reason) {
        actions = fewer;
      } else {
        i += n;
      }
    }
    if (run == 1) return actions;
  }
}

void WindowSoak::Soak(uint32_t number, int count, const std::set<std::string>& left_out) {
  std::mt19937 rng(number);
  std::vector<Action> actions;
  while (actions.size() < static_cast<size_t>(count)) {
    actions.push_back(Draw(rng, left_out));
    if (left_out.count("offon")) continue;
    for (const Action& a : LanesCheckedAfter(actions.back(), rng))
      if (actions.size() < static_cast<size_t>(count)) actions.push_back(a);
  }
  Check(actions, "WINDOW_SOAK_SEED=" + std::to_string(number));
}

void WindowSoak::Check(std::vector<Action> actions, const std::string& name) {
  const std::vector<Failure> failures = Run(actions);
  if (failures.empty()) return;
  // Each distinct fault once, in the order the run met them.
  std::vector<Failure> distinct;
  std::set<std::string> reasons;
  for (const Failure& f : failures) {
    std::cout << name << ": action " << f.action + 1 << " (" << actions[f.action].Text()
              << "): " << f.why << std::endl;
    if (reasons.insert(Reason(f.why)).second) distinct.push_back(f);
  }
  std::cout << name << ": " << failures.size() << " failing actions, " << distinct.size()
            << " distinct; shrinking..." << std::endl;
  // Every distinct fault's whole run first, then each shrunk.
  if (std::getenv("WINDOW_SOAK_ALL")) {
    for (const Failure& f : distinct) {
      std::cout << "WINDOW_SOAK_REPLAY='"
                << Joined({actions.begin(),
                           actions.begin() + static_cast<std::ptrdiff_t>(f.action + 1)})
                << "'" << std::endl;
    }
  }
  const Tally played = tally_;
  for (const Failure& f : distinct) {
    std::vector<Action> upto(actions.begin(),
                             actions.begin() + static_cast<std::ptrdiff_t>(f.action + 1));
    const std::vector<Action> few = Shrink(upto, Reason(f.why));
    ADD_FAILURE() << name << ": action " << f.action + 1 << " (" << upto.back().Text()
                  << "): " << f.why << "\nthe fewest actions that still fail so (" << few.size()
                  << "):\n  WINDOW_SOAK_REPLAY='" << Joined(few)
                  << "' QT_QPA_PLATFORM=offscreen build/ryvale_gui_tests"
                     " --gtest_filter=WindowSoak.Run";
  }
  tally_ = played;
}

void WindowSoak::PrintTally() const {
  std::cout << "actions: " << tally_.actions
            << " (typed where the keyboard was: " << tally_.typed_here
            << ", boxes answered after a look: " << tally_.boxes
            << ", by an Enter typed on after a pause: " << tally_.answered_by_typing
            << ", answered yes: " << tally_.answered_yes
            << ", next-round notices answered yes: " << tally_.notices_rebuilt
            << ", heats the device sent: " << tally_.heats_received
            << ", saves of the other copy: " << tally_.other_saves
            << ", actions after which an invariant broke: " << tally_.failures << ")\n";
  for (const auto& [way, n] : tally_.ways) std::cout << "  " << way << " " << n << "\n";
  std::cout << "invariants checked:\n";
  for (const auto& [check, n] : tally_.checks) std::cout << "  " << check << " " << n << "\n";
}

// The short form `make test` plays: three fixed run numbers of a few dozen actions.
TEST_F(WindowSoak, ShortRuns) {
  for (const uint32_t number : {1u, 2u, 3u}) Soak(number, 40);
}

// Faults the long form found, each as its fewest actions: they hold.
TEST_F(WindowSoak, WhatItFoundHolds) {
  for (const char* replay : {
           // A status clicked off and on in the checker.
           "C4000016 K0 2 NUMBER 103 checker; C4000016 K0 1 CHECKER 3 offon",
           // The explorer after the next-round notice, from the results and from the entries.
           "@C4000016 K0 4 NUMBER 110 explorer",
           "C2000016 K0 4 ENTRY 120 checker; C4000016 K0 1 CHECKER 4 offon",
           // Alt and a menu's letter closed by a click on another cell.
           "C4000016 K0 1 NUMBER 107 altclick",
           // A heat the device sent drawn over an open cell.
           "C4000016 K0 8 REC 2297 device",
           "C5000031 F0 2 REC x device; C4000016 K0 2.4 REC 2299 altmenu;"
           " @C4000016 K0 5 REC dns device esc",
           // A heat sent just after the final was built again, which the strip names next.
           "@C4000041 K2 8 REC 11153 device; @C4000021 K0 7 SK dns device yes; C4000016 K0 1"
           " REC 2124 device esc; C2000016 K0 6 ENTRY 140 print yes; C4000021 K0 7 REC 3152"
           " device",
           // An entry typed over a runner set aside while the device's heat puts him back.
           "C2000021 K0 5.3 RUNNER 447 device; @C4000021 K0 7 LANE 6 device yes; C2000016 K0 3"
           " ENTRY 131 device; @C5000031 F0 1 REC 748-30 device; C4000016 K2 1 CHECKER 6 offon;"
           " @C4000016 K0 4 NUMBER 107 pause esc; C2000016 K0 2 ENTRY 119 device esc; C2000016 K0"
           " 1 ENTRY 117 device",
           // Another athlete's entry typed over a disqualified runner's: the row keeps none of
           // his status.
           "@C4000016 K0 2.8 NUMBER 108 device; C4000016 K0 3 REC dq enter esc; C4000016 K2 1"
           " CHECKER 5 offon; @C2000016 K0 4 ENTRY 120 wheel esc",
           // A lane clicked onto the untimed row a status typed as the time left.
           "C4000016 K0 1 NUMBER 104 pause esc; C4000016 K0 1 REC 失格 wheel;"
           " C4000016 K0 1 CHECKER 4 offon; C4000016 K0 1 CHECKER 6 offon",
           // The same family in the relay: a team onto a row of nobody moved up beside a team.
           "C4000021 K0 1 LANE 3 click esc; C4000021 K0 4 SK 棄権 blind; C4000021 K0 2 LANE 8"
           " checker; C4000021 K0 4 LANE 5 blind esc; @C2000016 K0 8 ENTRY 128 explorer esc;"
           " C4000021 K0 1 CHECKER 3 offon; C5000051 F0 2 REC 5451 click; C4000021 K0 1 CHECKER 4"
           " offon; C4000021 K0 1 CHECKER 1 offon; C4000021 K0 1 CHECKER 2 offon; @C2000016 K0 7"
           " ENTRY 137 entry; C4000021 K0 1 CHECKER 5 offon",
           // A team typed onto a row of nobody holding a status, then another over him there.
           "C4000021 K0 3 LANE 2 wheel; @C4000021 K0 8 SK 失格 close; C4000021 K0 8 LANE 2 pause "
           "esc",
           // A cell left open by a running-order button not on screen, then clicked into.
           "@C5000031 F0 2 REC 618 blind; @C2000021 K0 6.3 RUNNER 447 no3 esc;"
           " @C5000031 F0 4 REC dnf escape esc",
           // A draw for the last place by time behind one in by time, a row of nobody timed.
           "@C4000016 K0 8 REC 2052 tab; @C2000016 K0 2.4 ENTRY 117 blind",
           // A team clicked onto the timed row a status left behind every team, with statuses
           // ahead, and off again; then a lane off and on in that heat.
           "@C4000021 K0 4 LANE 7 other esc; C4000021 K0 8 REC 3387 eventdialog; "
           "C4000021 K0 1 CHECKER 4 offon; @C4000041 K2 1 SK dq roundtab; "
           "C4000016 K0 1 CHECKER 4 offon; @C4000021 K0 6 REC 3385 checker yes; "
           "C4000021 K0 1 CHECKER 1 offon; C5000031 F0 3 REC x click esc; "
           "C4000021 K0 1 LANE 3 roundtab; C4000021 K0 1 CHECKER 5 offon; "
           "@C5000031 F0 4 REC 747+1 print; @C4000016 K2 3 REC 2007 alte esc; "
           "@C2000021 K0 4.1 RUNNER 432 wheel esc; C4000021 K0 5 SK 棄権 click yes; "
           "@C2000016 K0 2 ENTRY 124 eventdialog; C4000021 K0 1 CHECKER 8 offon; "
           "C4000021 K0 5 REC 3254 checker; @C5000031 F0 1 REC dq alte esc; "
           "C4000021 K0 1 CHECKER 6 offon; @C4000016 K0 8 SK 棄権 wheel; "
           "C4000021 K0 1 CHECKER 8 offon; C4000021 K0 1 CHECKER 5 offon; "
           "C4000021 K0 1 CHECKER 3 offon; C4000021 K0 1 CHECKER 1 offon",
           // The other copy's time, slower than the one behind, on the 4th of heat 2 (places
           // typed against the times) while the 5ths draw for the last place by time.
           "C5000031 F0 3 REC 753 other yes",
           // Lanes of the 200m's 決勝 clicked off and on among rows of nobody that runners
           // without a status left on places a status gave up.
           "@C4000016 K0 2.4 REC 2352 other; C2000021 K0 4 RUNNER 478 no3 esc; C2000016 K0 4"
           " ENTRY 125 altmenu yes; @C5000051 F0 3 REC 4966 device; @C4000016 K0 2.2 SK 欠場"
           " device; @C4000021 K0 3 REC 3365 device yes; C4000016 K2 4 SK 棄権 checker esc;"
           " C4000016 K2 1 CHECKER 4 offon; C4000016 K2 1 CHECKER 5 offon; C4000016 K2 7 NUMBER"
           " 101 tab yes; C4000016 K2 1 CHECKER 4 offon; C4000016 K2 1 CHECKER 7 offon;"
           " C4000016 K2 1 CHECKER 4 offon",
           // A bib left open, finished by the checker's lane clicked off and on: that lane
           // moves to the first free row after the Enter stored it.
           "@C4000016 K2 7 NUMBER 109 enter; @C2000021 K0 4.2 RUNNER 424 no0 esc; C4000016 K2 1"
           " CHECKER 1 offon",
           // A time typed over a timed row of nobody a status left, behind the runners: its place
           // stays given up (run 31011, the relay).
           "C4000021 K0 1 CHECKER 4 offon; @C4000021 K0 6 REC 3385 checker yes; "
           "C4000021 K0 1 LANE 3 roundtab; C4000021 K0 1 CHECKER 1 offon; "
           "@C2000021 K0 4.1 RUNNER 432 wheel esc; C4000021 K0 5 SK 棄権 click yes; "
           "C4000021 K0 5 REC 3254 checker; C4000021 K0 1 CHECKER 6 offon; "
           "@C2000021 K0 8.1 RUNNER 449 list; C4000021 K0 8 SK nm print; "
           "C4000021 K0 1 CHECKER 3 offon; C4000021 K0 1 CHECKER 1 offon; "
           "C4000021 K0 1 CHECKER 5 offon; @C2000021 K0 8.1 RUNNER 411 in; "
           "C4000021 K0 1 LANE 4 menu; C4000021 K0 1 CHECKER 4 offon; "
           "C4000021 K0 1 CHECKER 6 offon; @C4000021 K0 3 LANE 7 other; "
           "@C4000021 K0 8 REC 3237 click yes; C4000021 K0 1 CHECKER 4 offon; "
           "@C4000021 K0 2 SK dnf checker esc; @C4000021 K0 2 LANE 8 altclick; "
           "@C4000021 K0 1 REC 3422 roundtab; C4000021 K0 1 CHECKER 2 offon; "
           "C4000021 K0 6 LANE 1 other; C2000021 K0 3.2 RUNNER 474 no0 esc; "
           "@C4000021 K0 7 LANE 4 f6 esc; C4000021 K0 1 CHECKER 4 offon; "
           "@C4000021 K0 3 LANE 5 pause esc; C4000021 K0 1 CHECKER 5 offon; "
           "@C2000021 K0 8.1 RUNNER 441 eventdialog; C4000021 K0 1 CHECKER 4 offon; "
           "C4000021 K0 1 CHECKER 6 offon; C4000021 K0 1 CHECKER 7 offon; "
           "C2000021 K0 3.1 RUNNER 475 menu; C4000021 K0 6 REC 3406 entry; "
           "@C4000021 K0 7 REC 3157 entry",
           // A 失格 typed on a timed row of nobody, taken off it by a lane clicked on and off, the
           // empty rows behind moving up onto its place; a lane clicked onto it takes it back.
           "@C4000016 K2 1 REC 2021 altmenu yes; C5000031 F0 3 REC 631 enter; C4000016 K2 1 SK"
           " 失格 f6; C4000016 K2 5 NUMBER 106 click; C4000016 K2 1 CHECKER 3 offon; C4000016 K2"
           " 1 CHECKER 6 offon; C4000016 K2 1 WIND -12 checker esc; C4000016 K2 1 CHECKER 6 offon",
           // A relay time left open by the competitor list window, saved by the explorer's click
           // on the 200m, then the device sending that relay heat again: the heat stands as sent.
           "@C4000021 K0 6 LANE 6 device esc; C2000016 K0 4 ENTRY 139 device; @C5000051 F0 3 REC"
           " 棄権 device esc; C4000016 K0 2.2 NUMBER 108 device yes; @C5000031 F0 1 REC 欠場"
           " device; C2000016 K0 5 ENTRY 123 device esc; C4000016 K2 1 REC 棄権 device esc;"
           " @C5000051 F0 1 REC 5763 device; C2000021 K0 6.4 RUNNER 413 list; C4000021 K0 4 REC"
           " 3405 list; C4000016 K0 2.5 SK nm device",
           // The road race's bib typed over the one its row shows as the device's heat puts
           // another runner there: named.
           "C4000016 K0 1 REC 2050 device; C4000016 K0 2 REC 2060 device; C4000016 K2 1 REC"
           " 2070 device; C4000021 K0 1 REC 3300 device; C4000041 K2 1 NUMBER 201 device",
           // An entry left open by the competitor list window, saved by the explorer's click,
           // then a status typed onto the row of the athlete it named.
           "C4000016 K2 6 REC 欠場 device; C4000021 K0 6 REC 3252 device; @C4000041 K2 3 REC"
           " 14824 list; C4000016 K0 2.5 SK 欠場 wheel; C2000016 K0 2.2 ENTRY 129 list yes;"
           " C4000016 K0 2.5 SK dns wheel",
           // An entry left open by the competitor list window, saved by the explorer's click,
           // then a time typed onto the row of the athlete it named.
           "C4000016 K0 2.4 SK nm device; C4000016 K2 7 REC 欠場 list esc; C2000016 K0 1 ENTRY"
           " 139 device; C2000016 K0 2.1 ENTRY 135 list; C4000016 K0 2.5 REC 2015 tab",
           // A team clicked onto an untimed row of nobody standing in an untimed team's place,
           // left there by a team clicked off and by a status that came and went ahead of them.
           "C2000021 K0 2 RUNNER 425 device; C2000016 K0 2.2 ENTRY 125 device; C4000021 K0 1"
           " CHECKER 3 offon; @C2000016 K0 5 ENTRY 132 print; C5000051 F0 3 REC 6536 device;"
           " C4000021 K0 3 SK nm altclick esc; @C4000016 K0 2.5 REC nm device; C4000021 K0 1"
           " CHECKER 2 offon; @C5000051 F0 3 REC 5501 eventdialog esc; @C4000016 K0 1 REC 2072"
           " print; C4000021 K0 3 LANE 7 device esc; C4000021 K0 1 CHECKER 1 offon; C4000021 K0"
           " 1 CHECKER 5 offon; @C4000016 K0 6 SK 失格 menu; C4000021 K0 1 REC 3211 checker esc",
       }) {
    Check(Parse(replay), replay);
  }
}

// The long form (`make window-soak`), or one replay; skipped without them.
TEST_F(WindowSoak, Run) {
  // A mended fault put back for this run (core/fault_plant.h), to see the soak find it again.
  struct Plant {
    Plant() {
      const char* n = std::getenv("WINDOW_SOAK_PLANT");
      fault_plant::planted = n && *n ? std::stoi(n) : 0;
    }
    ~Plant() { fault_plant::planted = 0; }
  } plant;
  if (const char* replay = std::getenv("WINDOW_SOAK_REPLAY")) {
    Check(Parse(replay), "the replay");
    PrintTally();
    return;
  }
  const char* number_text = std::getenv("WINDOW_SOAK_SEED");
  const char* count_text = std::getenv("WINDOW_SOAK_ACTIONS");
  if (!number_text && !count_text) GTEST_SKIP() << "make window-soak runs it";
  const uint32_t first =
      number_text && *number_text
          ? static_cast<uint32_t>(std::stoul(number_text))
          : static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch() /
                                  std::chrono::seconds(1));
  const int count = count_text && *count_text ? std::stoi(count_text) : 200;
  const char* runs_text = std::getenv("WINDOW_SOAK_RUNS");
  const int runs = runs_text && *runs_text ? std::max(1, std::stoi(runs_text)) : 1;
  for (int r = 0; r < runs; ++r) {
    std::cout << "WINDOW_SOAK_SEED=" << first + static_cast<uint32_t>(r) << ", " << count
              << " actions" << std::endl;
    Soak(first + static_cast<uint32_t>(r), count);
  }
  PrintTally();
}

}  // namespace ryvale::test::window_soak
