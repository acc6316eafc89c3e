// A soak of the real main window: a seeded run of actions an operator does with the keyboard and
// the mouse on the real widgets (cells of the results grid, the wind grid, a relay's runner grid
// and an event's entries, round tabs, the wheel, F6, the explorer, the toolbar, the heat/lane
// checker, the relay's running-order buttons, the competitor list window, menus by Alt and by
// command, 種目設定 and 印刷 opened and cancelled, F5, the close and the meet opened again), each
// typing a bib, a time, a lane, a status, a wind, a mark or a runner into a cell of a 200m of two
// heats and a final, a 4x400mR, a road race, the 200m's entries or a long jump and leaving it one
// way, or clicking a lane off and on again in the checker. An action types where the keyboard is
// when it is on a cell that takes what the operator types there (the next row after Enter), else
// it reaches its cell by the mouse. The program's boxes come up as they do on screen: keys typed
// on blind are held by them, and they are answered by their default button (or Escape) after a
// pause to read them.
//
// Every cell is judged as it closes, whichever action closes it: Escape stored nothing, and what
// else was typed stands on the row it was typed on, or a box named it as typed. After every action
// the whole meet is read: every athlete the action did not type on keeps his time, status and
// remark; places are as the rules give them (heats without a lane twice); every round is settled;
// no error box came, nor a dialog nobody called; a dialog cancelled changed no setting; a lane
// clicked off and on leaves its heat as it was; what a save set aside for an athlete is still in
// the file or came back with him; a menu, a dialog or a box left, the keyboard is back on the grid.
// A failing run prints its seed, the fewest of its actions that still fail and the command that
// replays them.
//
//   make window-soak                                   # a run from the clock, 200 actions
//   make window-soak WINDOW_SOAK_SEED=7 WINDOW_SOAK_ACTIONS=300 WINDOW_SOAK_RUNS=6  # seeds 7-12
//   WINDOW_SOAK_REPLAY='C4000016 K0 2 NUMBER 103 checker; ...' QT_QPA_PLATFORM=offscreen
//     build/ryvale_gui_tests --gtest_filter=WindowSoak.Run

#include "gui/window_soak.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>

#include "core/entry_slots.h"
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
  ryvale::test::AddLongJump(db, kJump, 3, false);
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
  fs::copy_file(file_, fresh_);
  fs::copy_file(env_.program_folder / "QUARLE.ini", fresh_settings_);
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
  std::set<soak::AthleteKey> touched;
  std::string text = a.typed;
  bool offon = false;
  std::vector<std::string> legs_before;
  int64_t team = 0;
  int runner_row = 0;

  if (a.column == "CHECKER") {
    offon = true;
    Reach(*w, a);
    if (!OffAndOn(*w, a, touched, why)) return false;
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
    keys.Type(QString::fromStdString(text));
    KeyQueue::Drain();
    // A runner's bib open beside his team: the running-order buttons act on them.
    if (w->Nav().CurrentNodeKey() == "C2000021" && w->vsgGrid1->OpenEditor()) {
      const ryvale::editing::GridModel& teams = w->Editor().vsgGrid(0);
      team = std::atoll(teams.TextMatrix(teams.Row(), 0).c_str());
      runner_row = w->Editor().vsgGrid(1).Row();
      legs_before = Legs(team);
    }
    Leave(w, a, keys);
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
  ++tally_.checks["no error box"];
  if (boxes_->error_boxes.size() > errors_before) {
    why = "an error box: " + boxes_->error_boxes[errors_before];
    return false;
  }
  ++tally_.checks["no window nobody called"];
  if (!play.unexpected.empty()) {
    why = "a window nobody called: " + play.unexpected;
    return false;
  }
  if (QApplication::activeModalWidget()) {
    why = "a dialog is still up";
    return false;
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
    if (Settings() != settings_before) why = "the dialog cancelled changed the settings";
  }
  soak::MeetState after;
  {
    Database db(file_);
    after = soak::ReadState(db);
  }
  const std::vector<OpenCell> closed = JudgeClosedCells(a, before, why);
  std::set<int64_t> typed_on;
  for (const OpenCell& c : closed) {
    if (c.key == "SK") typed_on.insert(c.id);
    if (c.node.rfind("C2", 0) != 0 || c.grid != 0) continue;
    // An athlete his entry puts on a row brings nothing of what was set aside for him.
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
  CheckTheMeet(before, after, touched, why);
  if (why.empty()) {
    ++tally_.checks["nothing set aside lost"];
    const std::string lost = LostAside(held_before, typed_on, nobodys);
    if (!lost.empty()) why = "what was set aside for " + lost + " was lost";
  }
  // A menu, a dialog or a box gone, the window manager gives the window the keyboard back (the
  // offscreen platform leaves it with a menu gone).
  if (w && w->isVisible() &&
      (!QApplication::activeWindow() || !QApplication::activeWindow()->isVisible())) {
    QApplication::setActiveWindow(w);
    Settle();
  }
  // A menu, a dialog or a box left, the keyboard is back where it was: on the grid.
  static const std::set<std::string> kOnTheGrid = {
      "enter", "blind", "pause",   "tab",  "escape", "click",       "roundtab", "wheel", "checker",
      "f5",    "menu",  "altmenu", "alte", "altesc", "eventdialog", "print",    "entry", "in",
      "no0",   "no1",   "no2",     "no3",  "no4",    "clear",       "altc",     "offon"};
  if (why.empty() && played && kOnTheGrid.count(a.way) && w && w->isVisible()) {
    ++tally_.checks["the keyboard back on the grid"];
    if (!KeyboardOnTheGrid(*w)) {
      QWidget* f = QApplication::focusWidget();
      why = std::string("the keyboard is not on the grid after ") + a.way + " but on " +
            (f ? f->metaObject()->className() : "nothing");
    }
  }
  return why.empty();
}

int WindowSoak::Run(const std::vector<Action>& actions, std::string& why) {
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
  std::unique_ptr<Frm0000> w;
  EditorWatch watch(*this, [&w] { return w.get(); });
  watch_ = &watch;
  int broke = -1;
  // Qt's word for a cell closed twice, which a second save of it may come with.
  static std::vector<std::string>* closed_twice = nullptr;
  std::vector<std::string> warnings;
  closed_twice = &warnings;
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (closed_twice && text.contains("closeEditor"))
          closed_twice->push_back(text.toStdString());
      });
  for (size_t i = 0; i < actions.size() && broke < 0; ++i) {
    if (!Play(w, actions[i], why)) broke = static_cast<int>(i);
    ++tally_.checks["no cell closed twice"];
    if (broke < 0 && !warnings.empty()) {
      why = "a cell closed twice: " + warnings.front();
      broke = static_cast<int>(i);
    }
  }
  qInstallMessageHandler(previous);
  closed_twice = nullptr;
  w.reset();
  ryvale::app::DBDisConnect();
  watch_ = nullptr;
  boxes_ = nullptr;
  clock_ = nullptr;
  Mod4000::SetRandom(program_draws);
  return broke;
}

// The failure's kind, which a shrunk run must keep.
namespace {
std::string Kind(const std::string& why) { return why.substr(0, why.find_first_of(",:")); }
}  // namespace

std::vector<Action> WindowSoak::Shrink(std::vector<Action> actions, const std::string& failure) {
  for (size_t run = std::max<size_t>(1, actions.size() / 2);; run = std::max<size_t>(1, run / 2)) {
    for (size_t i = 0; i + 1 < actions.size();) {
      // The last action, the one that broke, stays.
      const size_t n = std::min(run, actions.size() - 1 - i);
      std::vector<Action> fewer = actions;
      fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i),
                  fewer.begin() + static_cast<std::ptrdiff_t>(i + n));
      std::string why;
      const int broke = Run(fewer, why);
      if (broke == static_cast<int>(fewer.size()) - 1 && Kind(why) == Kind(failure)) {
        actions = fewer;
      } else {
        i += n;
      }
    }
    if (run == 1) return actions;
  }
}

void WindowSoak::Soak(uint32_t seed, int count) {
  std::mt19937 rng(seed);
  std::vector<Action> actions;
  for (int i = 0; i < count; ++i) actions.push_back(Draw(rng));
  Check(actions, "WINDOW_SOAK_SEED=" + std::to_string(seed));
}

void WindowSoak::Check(std::vector<Action> actions, const std::string& name) {
  std::string why;
  const int broke = Run(actions, why);
  if (broke < 0) return;
  actions.resize(static_cast<size_t>(broke) + 1);
  std::cout << name << ": action " << broke + 1 << " (" << actions.back().Text() << "): " << why
            << "\nshrinking..." << std::endl;
  if (std::getenv("WINDOW_SOAK_ALL"))
    std::cout << "WINDOW_SOAK_REPLAY='" << Joined(actions) << "'\n";
  const Tally played = tally_;
  const std::vector<Action> few = Shrink(actions, why);
  tally_ = played;
  ADD_FAILURE() << name << ": action " << broke + 1 << " (" << actions.back().Text() << "): " << why
                << "\nthe fewest actions that still fail (" << few.size()
                << "):\n  WINDOW_SOAK_REPLAY='" << Joined(few)
                << "' QT_QPA_PLATFORM=offscreen build/ryvale_gui_tests"
                   " --gtest_filter=WindowSoak.Run";
}

void WindowSoak::PrintTally() const {
  std::cout << "actions: " << tally_.actions
            << " (typed where the keyboard was: " << tally_.typed_here
            << ", boxes answered after a look: " << tally_.boxes
            << ", by an Enter typed on after a pause: " << tally_.answered_by_typing
            << ", next-round notices answered yes: " << tally_.notices_rebuilt << ")\n";
  for (const auto& [way, n] : tally_.ways) std::cout << "  " << way << " " << n << "\n";
  std::cout << "invariants checked:\n";
  for (const auto& [check, n] : tally_.checks) std::cout << "  " << check << " " << n << "\n";
}

// The short form `make test` plays: three fixed seeds of a few dozen actions.
TEST_F(WindowSoak, ShortRuns) {
  for (const uint32_t seed : {1u, 2u, 3u}) Soak(seed, 40);
}

// The long form (`make window-soak`), or one replay; skipped without them.
TEST_F(WindowSoak, Run) {
  if (const char* replay = std::getenv("WINDOW_SOAK_REPLAY")) {
    Check(Parse(replay), "the replay");
    PrintTally();
    return;
  }
  const char* seed_text = std::getenv("WINDOW_SOAK_SEED");
  const char* count_text = std::getenv("WINDOW_SOAK_ACTIONS");
  if (!seed_text && !count_text) GTEST_SKIP() << "make window-soak runs it";
  const uint32_t seed =
      seed_text && *seed_text
          ? static_cast<uint32_t>(std::stoul(seed_text))
          : static_cast<uint32_t>(std::chrono::system_clock::now().time_since_epoch() /
                                  std::chrono::seconds(1));
  const int count = count_text && *count_text ? std::stoi(count_text) : 200;
  const char* runs_text = std::getenv("WINDOW_SOAK_RUNS");
  const int runs = runs_text && *runs_text ? std::max(1, std::stoi(runs_text)) : 1;
  for (int r = 0; r < runs; ++r) {
    std::cout << "WINDOW_SOAK_SEED=" << seed + static_cast<uint32_t>(r) << ", " << count
              << " actions" << std::endl;
    Soak(seed + static_cast<uint32_t>(r), count);
  }
  PrintTally();
}

}  // namespace ryvale::test::window_soak
