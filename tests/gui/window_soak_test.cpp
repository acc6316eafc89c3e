// A soak of the real main window: a seeded run of actions an operator does with the keyboard and
// the mouse on the real widgets (cells, round tabs, the wheel, F6, the explorer, the toolbar, the
// heat/lane checker, menus, F5, the close and the meet opened again), each typing a bib, a time,
// a lane or a mark into a cell of a 400m, a 4x400mR or a long jump and leaving it one way.
// After every action the file is read: what was typed stands on the row it was typed on, or was
// named in a box; Escape stores nothing; no error box came; what a save set aside for an athlete
// is still in the file. A failing run prints its seed, the fewest of its actions that still fail
// and the command that replays them.
//
//   make window-soak                                   # a run from the clock, 200 actions
//   make window-soak WINDOW_SOAK_SEED=7 WINDOW_SOAK_ACTIONS=500
//   WINDOW_SOAK_REPLAY='C4000016 K0 2 NUMBER 103 checker; ...' QT_QPA_PLATFORM=offscreen
//     build/ryvale_gui_tests --gtest_filter=WindowSoak.Run

#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QToolBar>
#include <QWheelEvent>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/database.h"
#include "core/entry_slots.h"
#include "gui/app/main_window.h"
#include "gui/key_queue.h"
#include "gui/window_test_support.h"
#include "support/scripted_prompter.h"
#include "views/athlete_rows.h"
#include "views/heat_checker.h"
#include "views/main_views.h"
#include "views/track_result_view.h"

namespace {

namespace fs = std::filesystem;
using ryvale::Database;
using ryvale::test::ClickAt;
using ryvale::test::KeyQueue;
using ryvale::test::Settle;

// One action: a cell of a view typed into, then left one way.
struct Action {
  std::string node;    // C4000016 (400m), C4000021 (relay), C5000031 (long jump)
  std::string tab;     // the round tab typed on ("K0", "K2"; the field's first tab "F0")
  int place = 1;       // the row: place (screen order) or trial order
  std::string column;  // NUMBER, LANE, REC
  std::string typed;
  std::string way;  // see kWays
  std::string Text() const {
    return node + " " + tab + " " + std::to_string(place) + " " + column + " " + typed + " " + way;
  }
};

const std::vector<std::string> kWays = {"enter", "tab",      "click", "roundtab", "wheel",
                                        "f6",    "explorer", "entry", "checker",  "f5",
                                        "menu",  "close",    "escape"};

std::vector<Action> Parse(const std::string& text) {
  std::vector<Action> out;
  std::stringstream all(text);
  std::string one;
  while (std::getline(all, one, ';')) {
    std::stringstream in(one);
    Action a;
    if (in >> a.node >> a.tab >> a.place >> a.column >> a.typed >> a.way) out.push_back(a);
  }
  return out;
}

std::string Joined(const std::vector<Action>& actions) {
  std::string out;
  for (const Action& a : actions) out += (out.empty() ? "" : "; ") + a.Text();
  return out;
}

// An action drawn for a seed: which event, row, column, what is typed and the way out.
Action Draw(std::mt19937& rng) {
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  Action a;
  const int event = pick(3);
  a.place = 1 + pick(8);
  if (event == 0) {
    a.node = "C4000016";
    a.tab = pick(3) == 0 ? "K2" : "K0";
    if (pick(2) == 0) {
      a.column = "NUMBER";
      a.typed = std::to_string(101 + pick(8));
    } else {
      a.column = "REC";
      a.typed = std::to_string(4500 + pick(400));
    }
  } else if (event == 1) {
    a.node = "C4000021";
    a.tab = "K0";
    if (pick(2) == 0) {
      a.column = "LANE";
      a.typed = std::to_string(1 + pick(8));
    } else {
      a.column = "REC";
      a.typed = std::to_string(3100 + pick(400));
    }
  } else {
    a.node = "C5000031";
    a.tab = "F0";
    a.place = 1 + pick(4);
    a.column = "REC";
    a.typed = std::to_string(600 + pick(200));
  }
  a.way = kWays[static_cast<size_t>(pick(static_cast<int>(kWays.size())))];
  return a;
}

class WindowSoak : public ryvale::test::MeetWindowTest {
 protected:
  void SetUp() override {
    Database db = Prepare(3000);
    ryvale::test::AddHighSchoolMaster(db);
    ryvale::test::AddHeatAndFinal(db, 16, 1, "400m", 100);
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
        "[タイム表示],"
        " [風計測], [使用マスタID], [組数0], [レーン数0], [ラウンド呼称0])"
        " VALUES (21, 2, '男子', '4x400mR', 1, 0, 0, 3, 1, 8, '決勝')");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (21)");
    ASSERT_TRUE(Mod0120::Entry_Add0(db, 21, 0, 1, 1, 8));
    db.Execute(
        "UPDATE [マスタ_Rエントリー] SET [チーム名] = 'チーム' || [レーン] WHERE [種目ID] = 21");
    db.Execute(
        "INSERT INTO [マスタ_実施競技] ([ID], [表示順], [部門名], [種目名], [種目種類], "
        "[タイム表示],"
        " [風計測], [使用マスタID]) VALUES (31, 3, '男子', '走幅跳', 2, 0, 0, 3)");
    db.Execute("INSERT INTO [マスタ_実施競技_更新回数] ([ID]) VALUES (31)");
    for (int order = 1; order <= 4; ++order) {
      db.Execute(
          "INSERT INTO [マスタ_フィールド] ([種目ID], [試技順], [ナンバー], [競技者名], [所属],"
          " [マスタ外]) VALUES (31, ?, ?, ?, '東高校', 1)",
          order, 300 + order, "跳躍" + std::to_string(order));
    }
    db.Close();
    fs::copy_file(file_, fresh_);
    fs::copy_file(env_.program_folder / "QUARLE.ini", fresh_settings_);
  }

  // The value the row holds in the column typed, as stored ("" for none).
  std::string StoredAt(const Action& a) {
    Database db(file_);
    std::optional<int64_t> v;
    if (a.node == "C5000031") {
      v = db.QueryInt("SELECT [記録] FROM [マスタ_フィールド] WHERE [種目ID] = 31 AND [試技順] = ?",
                      a.place);
    } else {
      const int event = a.node == "C4000016" ? 16 : 21;
      const int round = a.tab == "K2" ? 2 : 0;
      const char* sql = a.column == "REC"
                            ? "SELECT [記録] FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND"
                              " [ラウンド] = ? AND [画面表示順] = ?"
                            : "SELECT [レーン] FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND"
                              " [ラウンド] = ? AND [画面表示順] = ?";
      v = db.QueryInt(sql, event, round, a.place);
    }
    return v ? std::to_string(*v) : std::string();
  }
  // What the typed text stores as: a bib its lane, anything else itself.
  static std::string Meant(const Action& a) {
    return a.column == "NUMBER" ? std::to_string(std::stoi(a.typed) % 100) : a.typed;
  }
  // What the file holds set aside: (event, round, heat, athlete).
  using Held = std::tuple<int64_t, int, int64_t, std::string>;
  std::set<Held> HeldAside() {
    Database db(file_);
    std::set<Held> held;
    ryvale::Statement st =
        db.Prepare("SELECT [種目ID], [ラウンド], [組], [選手] FROM [保留_組外選手]");
    while (st.Step()) held.emplace(st.Int64(0), st.Int(1), st.Int64(2), st.Text(3));
    return held;
  }
  // One held aside before and neither held nor back on a row of his heat now: lost.
  std::string LostAside(const std::set<Held>& before) {
    const std::set<Held> now = HeldAside();
    Database db(file_);
    for (const Held& h : before) {
      if (now.count(h)) continue;
      const auto& [event, round, heat, athlete] = h;
      bool back = false;
      for (const auto& [id, who] : ryvale::views::HeatAthletes(db, event == 21, event, round, heat))
        back = back || who == athlete;
      if (!back) return athlete;
    }
    return {};
  }

  void Reach(Frm0000& w, const Action& a) {
    if (w.Nav().CurrentNodeKey() != a.node) Select(w, a.node.c_str());
    ChooseTab(w, a.tab);
  }
  static bool ChooseTab(Frm0000& w, const std::string& key) {
    for (int i = 0; i < w.tabRound->count(); ++i) {
      if (w.tabRound->tabData(i).toString().toStdString() != key) continue;
      if (w.tabRound->currentIndex() != i) ClickAt(w.tabRound, w.tabRound->tabRect(i).center());
      return true;
    }
    return false;
  }
  static void ClickCell(Frm0000& w, int row, int col) {
    ryvale::gui::GridView* v = w.vsgGrid0;
    static_cast<QAbstractItemView*>(v)->scrollTo(v->IndexOf(row, col));
    ClickAt(v->viewport(), v->visualRect(v->IndexOf(row, col)).center());
  }

  // Plays one action on the window (made anew when the action closed it); false with `why` when
  // an invariant broke after it.
  bool Play(std::unique_ptr<Frm0000>& w, const Action& a, std::string& why) {
    ryvale::test::ScriptedPrompter prompter;
    prompter.message_answers.assign(20, ryvale::MsgAnswer::kNo);
    if (!w) w = Open();
    Reach(*w, a);
    ryvale::editing::GridModel& g = w->Editor().vsgGrid(0);
    const int col = g.ColIndex(a.column);
    const int row = 5 + a.place - 1;
    if (col < 0 || row >= g.Rows()) {
      why = "no cell " + a.column;
      return false;
    }
    const std::set<Held> held_before = HeldAside();
    const std::string before = StoredAt(a);
    ryvale::gui::GridView* v = w->vsgGrid0;
    v->setFocus();
    v->setCurrentIndex(v->IndexOf(row, col));
    Settle();
    KeyQueue keys;
    keys.Type(QString::fromStdString(a.typed));
    KeyQueue::Drain();
    const bool open = v->OpenEditor() != nullptr;
    const bool track = a.node.rfind("C4", 0) == 0;
    if (a.way == "enter") {
      keys.Type("\r");
    } else if (a.way == "tab") {
      keys.Type("\t");
    } else if (a.way == "escape") {
      keys.Press(Qt::Key_Escape);
    } else if (a.way == "click") {
      ClickCell(*w, row == 5 ? 6 : 5, col);
    } else if (a.way == "roundtab") {
      const std::string other = a.tab == "K0" ? (a.node == "C4000016" ? "K2" : "S0") : "K0";
      if (track && ChooseTab(*w, other)) ChooseTab(*w, a.tab);
      if (!track && ChooseTab(*w, "F1")) ChooseTab(*w, a.tab);
    } else if (a.way == "wheel") {
      const QPointF at = w->tabRound->tabRect(0).center();
      QWheelEvent e(at, w->tabRound->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(w->tabRound, &e);
    } else if (a.way == "f6") {
      keys.Press(Qt::Key_F6);
    } else if (a.way == "explorer") {
      const std::string other = a.node == "C4000016" ? "C4000021" : "C4000016";
      const QRect r = w->treExplorer->NodeRect(other);
      if (!r.isEmpty()) ClickAt(w->treExplorer->viewport(), r.center());
    } else if (a.way == "entry") {
      QAction* act = w->Commands().Button("エントリ");
      QWidget* b = w->Commands().toolbar->widgetForAction(act);
      if (b && b->isEnabled()) ClickAt(b, b->rect().center());
    } else if (a.way == "checker") {
      if (track && w->vsgChecker->isVisible()) {
        const QModelIndex at = w->vsgChecker->model()->index(7, ryvale::views::checker_col::kLane);
        ClickAt(w->vsgChecker->viewport(), w->vsgChecker->visualRect(at).center());
      }
    } else if (a.way == "f5") {
      keys.Press(Qt::Key_F5);
    } else if (a.way == "menu") {
      w->Commands().Item("mnuViewRedraw")->trigger();
    } else if (a.way == "close") {
      w->windowHandle()->close();
      Settle();
      w.reset();
      ryvale::app::DBDisConnect();
    }
    KeyQueue::Drain();
    Settle();

    std::string named;
    for (const auto& m : prompter.messages) named += m.text + "\n";
    if (!prompter.error_boxes.empty()) {
      why = "an error box: " + prompter.error_boxes.front();
      return false;
    }
    const std::string now = StoredAt(a);
    const bool typed_anything = open && a.typed != before;
    // A way this view does not offer (the checker beside the long jump) leaves the cell open, the
    // entry still in it.
    if (w && w->vsgGrid0->OpenEditor()) return true;
    if (a.way == "escape") {
      if (now != before) why = "Escape stored " + now;
    } else if (typed_anything && now != Meant(a) && named.find(a.typed) == std::string::npos) {
      // The checker's slot clicked (heat 1, lane 8) takes lane 8 out of the row that holds it.
      const bool lane_8_out =
          a.way == "checker" && a.column != "REC" && Meant(a) == "8" && now.empty();
      if (!lane_8_out) {
        why = "typed " + a.typed + ", stored " + (now.empty() ? "nothing" : now) +
              (named.empty() ? ", no box" : ", the boxes: " + named);
      }
    }
    if (why.empty()) {
      const std::string lost = LostAside(held_before);
      if (!lost.empty()) why = "what was set aside for " + lost + " was lost";
    }
    return why.empty();
  }

  // Plays the actions from the fresh meet; the index of the first that broke, -1 for none.
  int Run(const std::vector<Action>& actions, std::string& why) {
    // What a window closed before remembers (its place, the tabs chosen) is no part of a run.
    fs::copy_file(fresh_, file_, fs::copy_options::overwrite_existing);
    fs::copy_file(fresh_settings_, env_.program_folder / "QUARLE.ini",
                  fs::copy_options::overwrite_existing);
    std::unique_ptr<Frm0000> w;
    int broke = -1;
    for (size_t i = 0; i < actions.size() && broke < 0; ++i) {
      if (!Play(w, actions[i], why)) broke = static_cast<int>(i);
    }
    w.reset();
    ryvale::app::DBDisConnect();
    return broke;
  }

  // The fewest of the actions up to the one that broke that still break: dropped one by one.
  static std::string Kind(const std::string& why) { return why.substr(0, why.find_first_of(",:")); }
  std::vector<Action> Shrink(std::vector<Action> actions, const std::string& failure) {
    for (size_t i = 0; i + 1 < actions.size();) {
      std::vector<Action> fewer = actions;
      fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
      std::string why;
      const int broke = Run(fewer, why);
      if (broke == static_cast<int>(fewer.size()) - 1 && Kind(why) == Kind(failure)) {
        actions = fewer;
      } else {
        ++i;
      }
    }
    return actions;
  }

  void Soak(uint32_t seed, int count) {
    std::mt19937 rng(seed);
    std::vector<Action> actions;
    for (int i = 0; i < count; ++i) actions.push_back(Draw(rng));
    Check(actions, "WINDOW_SOAK_SEED=" + std::to_string(seed));
  }
  void Check(std::vector<Action> actions, const std::string& name) {
    std::string why;
    const int broke = Run(actions, why);
    if (broke < 0) return;
    actions.resize(static_cast<size_t>(broke) + 1);
    if (std::getenv("WINDOW_SOAK_ALL"))
      std::cout << "WINDOW_SOAK_REPLAY='" << Joined(actions) << "'\n";
    const std::vector<Action> few = Shrink(actions, why);
    ADD_FAILURE() << name << ": action " << broke + 1 << " (" << actions.back().Text()
                  << "): " << why << "\nthe fewest actions that still fail (" << few.size()
                  << "):\n  WINDOW_SOAK_REPLAY='" << Joined(few)
                  << "' QT_QPA_PLATFORM=offscreen build/ryvale_gui_tests"
                     " --gtest_filter=WindowSoak.Run";
  }

  fs::path fresh_ = dir_.path() / "fresh.qrl";
  fs::path fresh_settings_ = dir_.path() / "fresh.ini";
};

// The short form `make test` plays: two fixed seeds of a few dozen actions.
TEST_F(WindowSoak, ShortRuns) {
  for (const uint32_t seed : {1u, 2u}) Soak(seed, 30);
}

// The long form (`make window-soak`), or one replay; skipped without them.
TEST_F(WindowSoak, Run) {
  if (const char* replay = std::getenv("WINDOW_SOAK_REPLAY")) {
    Check(Parse(replay), "the replay");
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
  std::cout << "WINDOW_SOAK_SEED=" << seed << ", " << count << " actions" << std::endl;
  Soak(seed, count);
}

}  // namespace
