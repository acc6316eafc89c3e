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

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWheelEvent>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/database.h"
#include "core/entry_slots.h"
#include "gui/app/main_window.h"
#include "gui/boxes_on_screen.h"
#include "gui/core/qt_prompter.h"
#include "gui/key_queue.h"
#include "gui/views/competitor_list_window.h"
#include "gui/window_test_support.h"
#include "programme/random_source.h"
// Qt's keyword `slots` would eat the soak state's member of that name.
#pragma push_macro("slots")
#undef slots
#include "soak/soak_checks.h"
#include "soak/soak_state.h"
#include "soak/soak_step_support.h"
#include "soak/soak_world.h"
namespace {
const std::vector<ryvale::soak::Slot>& EntrySlots(const ryvale::soak::MeetState& m) {
  return m.slots;
}
}  // namespace
#pragma pop_macro("slots")
#include "views/athlete_rows.h"
#include "views/heat_checker.h"
#include "views/individual_entry_grid.h"
#include "views/main_views.h"
#include "views/relay_entry_grid.h"
#include "views/round_settle.h"
#include "views/track_result_view.h"

namespace {

namespace fs = std::filesystem;
namespace soak = ryvale::soak;
using ryvale::Database;
using ryvale::test::ClickAt;
using ryvale::test::KeyQueue;
using ryvale::test::Settle;

constexpr int kRun = 16;    // the 200m: 予選 of two heats (bibs 101-116), 決勝 built
constexpr int kRelay = 21;  // the 4x400mR 決勝, eight teams
constexpr int kJump = 31;   // the long jump, four jumpers
constexpr int kRoad = 41;   // a road race (times h:mm:ss), 決勝 of eight runners (bibs 201-208)

// One action: a cell of a view typed into, then left one way; or a lane of the checker clicked
// off and on (column CHECKER, the lane typed, way offon). An action whose node begins with "@"
// types where the keyboard is when it is on a cell that takes typing there, what that cell takes
// (drawn from the number typed), and reaches its own cell only otherwise.
struct Action {
  std::string node;  // C4000016 (200m), C4000021 (relay), C2000021 (relay entries), C5000031,
                     // C2000016 (200m entries), C4000041 (road race)
  std::string tab;   // the round tab typed on ("K0", "K2"; the field's first tab "F0")
  int heat = 1;      // the heat; the team of a relay's runners
  int place = 1;     // the row: place (screen order), trial order, heat of a wind, leg of a runner,
                     // lane of an entry
  std::string column;  // NUMBER, LANE, REC, SK, WIND, RUNNER, ENTRY, CHECKER
  std::string typed;
  std::string way;      // see kWays and kOrderWays
  bool escape = false;  // a box is answered by Escape, not by its default button
  bool here() const { return !node.empty() && node[0] == '@'; }
  std::string Node() const { return here() ? node.substr(1) : node; }
  std::string Text() const {
    const std::string row =
        heat > 1 ? std::to_string(heat) + "." + std::to_string(place) : std::to_string(place);
    return node + " " + tab + " " + row + " " + column + " " + typed + " " + way +
           (escape ? " esc" : "");
  }
  // The wind grid and the runner grid are the view's second grid.
  int Grid() const { return column == "WIND" || column == "RUNNER" ? 1 : 0; }
};

const std::vector<std::string> kWays = {
    "enter",   "tab",         "click", "roundtab", "wheel", "f6",     "explorer",
    "entry",   "checker",     "f5",    "menu",     "close", "escape", "list",
    "altmenu", "eventdialog", "print", "altesc",   "alte",  "blind",  "pause"};
// The ways out of a runner's bib by the running-order buttons.
const std::vector<std::string> kOrderWays = {"in",  "no0", "no1",   "no2",
                                             "no3", "no4", "clear", "altc"};

std::vector<Action> Parse(const std::string& text) {
  std::vector<Action> out;
  std::stringstream all(text);
  std::string one;
  while (std::getline(all, one, ';')) {
    std::stringstream in(one);
    Action a;
    std::string row;
    if (!(in >> a.node >> a.tab >> row >> a.column >> a.typed >> a.way)) continue;
    const size_t dot = row.find('.');
    a.heat = dot == std::string::npos ? 1 : std::stoi(row.substr(0, dot));
    a.place = std::stoi(dot == std::string::npos ? row : row.substr(dot + 1));
    std::string more;
    a.escape = (in >> more) && more == "esc";
    out.push_back(a);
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
  const std::vector<std::string> statuses = {"失格", "欠場", "棄権"};
  Action a;
  const int event = pick(9);
  a.place = 1 + pick(8);
  a.way = kWays[static_cast<size_t>(pick(static_cast<int>(kWays.size())))];
  a.escape = pick(4) == 0;
  if (event == 0 || event == 1) {
    a.node = "C4000016";
    a.tab = pick(3) == 0 ? "K2" : "K0";
    if (a.tab == "K0") a.heat = 1 + pick(2);
    const int kind = pick(5);
    if (kind <= 1) {
      a.column = "NUMBER";
      a.typed = std::to_string(101 + pick(16));
    } else if (kind == 2) {
      a.column = "SK";
      a.typed = statuses[static_cast<size_t>(pick(3))];
    } else if (kind == 3 && pick(2) == 0) {
      a.column = "WIND";
      a.place = a.heat;
      a.heat = 1;
      a.typed = std::to_string(pick(50) - 20);
    } else {
      a.column = "REC";
      a.typed = std::to_string(2000 + pick(400));
    }
  } else if (event == 2) {
    a.node = "C4000021";
    a.tab = "K0";
    const int kind = pick(5);
    if (kind <= 1) {
      a.column = "LANE";
      a.typed = std::to_string(1 + pick(8));
    } else if (kind == 2) {
      a.column = "SK";
      a.typed = statuses[static_cast<size_t>(pick(3))];
    } else {
      a.column = "REC";
      a.typed = std::to_string(3100 + pick(400));
    }
  } else if (event == 3) {
    a.node = "C5000031";
    a.tab = "F0";
    a.place = 1 + pick(4);
    a.column = "REC";
    a.typed = std::to_string(600 + pick(200));
  } else if (event == 4) {
    a.node = "C2000021";
    a.tab = "K0";
    a.heat = 1 + pick(8);
    a.place = 1 + pick(4);
    a.column = "RUNNER";
    a.typed = std::to_string(401 + pick(99));
    if (pick(2) == 0) a.way = kOrderWays[static_cast<size_t>(pick(8))];
  } else if (event == 5) {
    a.node = "C2000016";
    a.tab = "K0";
    a.heat = 1 + pick(2);
    a.column = "ENTRY";
    a.typed = std::to_string(117 + pick(24));
  } else if (event == 6) {
    a.node = "C4000041";
    a.tab = "K2";
    const int kind = pick(4);
    if (kind == 0) {
      a.column = "NUMBER";
      a.typed = std::to_string(201 + pick(8));
    } else if (kind == 1) {
      a.column = "SK";
      a.typed = statuses[static_cast<size_t>(pick(3))];
    } else {
      a.column = "REC";
      a.typed = "1" + std::to_string(10 + pick(40)) + std::to_string(10 + pick(50));
    }
  } else {
    a.node = pick(3) == 0 ? "C4000021" : "C4000016";
    a.tab = a.node == "C4000016" && pick(3) == 0 ? "K2" : "K0";
    if (a.node == "C4000016" && a.tab == "K0") a.heat = 1 + pick(2);
    a.place = 1;
    a.column = "CHECKER";
    a.typed = std::to_string(1 + pick(8));
    a.way = "offon";
    a.escape = false;
  }
  // Often the next entry is typed where the keyboard is (the next row after Enter).
  if (a.column != "CHECKER" && pick(3) == 0) a.node = "@" + a.node;
  return a;
}

// What a run did: actions played by way, and the invariants checked.
struct Tally {
  std::map<std::string, int> ways;
  std::map<std::string, int> checks;
  int actions = 0;
  int typed_here = 0;
  int boxes = 0;
  int answered_by_typing = 0;  // boxes that took a key typed on after a pause as their answer
  int notices_rebuilt = 0;     // next-round notices answered yes: the final built again
};

// The program's boxes as they come up on screen, their texts and answers noted; an error box is
// noted and left without coming up (any is a fault).
class SoakBoxes : public ryvale::Prompter {
 public:
  SoakBoxes() : before_(ryvale::SetPrompter(this)) {}
  ~SoakBoxes() override { ryvale::SetPrompter(before_); }
  SoakBoxes(const SoakBoxes&) = delete;
  SoakBoxes& operator=(const SoakBoxes&) = delete;

  struct Shown {
    std::string text;  // as it was last shown, the keys it held named
    ryvale::MsgButtons buttons;
    ryvale::MsgAnswer answer;
  };
  std::vector<Shown> shown;
  std::vector<std::string> error_boxes;
  // The text of the box up now as the soak last read it.
  std::string last_read;

  ryvale::MsgAnswer Message(const std::string& text, ryvale::MsgButtons buttons,
                            ryvale::MsgIcon icon, const std::string& title) override {
    last_read = text;
    const ryvale::MsgAnswer answer = boxes_.Message(text, buttons, icon, title);
    shown.push_back({last_read, buttons, answer});
    return answer;
  }
  int ErrorBox(const std::string& message_text) override {
    error_boxes.push_back(message_text);
    return 2;
  }
  void RestoreCursor() override { boxes_.RestoreCursor(); }
  void SetOwner(QWidget* owner) { boxes_.SetOwner(owner); }

 private:
  ryvale::gui::QtPrompter boxes_;
  ryvale::Prompter* before_;
};

// Whether a box names `typed` as typed: quoted as a cell's text (記録「48」は…), as a bib not
// entered (ナンバー 103 は…), as the input not saved (…保存されなかった入力: 48), or among the keys
// a box held (入力しなかった後続のキー: 4845 Enter).
bool NamesAsTyped(const std::string& box, const std::string& typed) {
  if (typed.empty()) return false;
  if (box.find("「" + typed + "」") != std::string::npos) return true;
  if (box.find("ナンバー " + typed + " は") != std::string::npos) return true;
  for (const char* lead :
       {"保存されなかった入力: ", "保存しなかった入力: ", ryvale::test::kNotEntered}) {
    const size_t at = box.find(lead);
    if (at == std::string::npos) continue;
    std::stringstream words(box.substr(at + std::string(lead).size()));
    std::string word;
    while (words >> word) {
      if (word == typed) return true;
    }
  }
  return false;
}

// A cell as it was opened and closed: where it stores and what was typed into it.
struct OpenCell {
  size_t action = 0;  // the action it was opened in
  std::string node, tab;
  int grid = 0;
  std::string key;  // the grid column's key
  std::string heat_text;
  int64_t id = 0;      // the row's record (0 on a new row); a relay team's for its runners
  int64_t newer = 0;   // on a new row: the last record of its table as it opened
  int runner = 0;      // the runner's number on his team (1-8)
  std::string before;  // the stored value when it opened
  size_t boxes = 0;    // the boxes shown before it opened
  std::string text;    // as it closed
  bool escape = false;
  bool closed = false;
};

class WindowSoak : public ryvale::test::MeetWindowTest {
 protected:
  void SetUp() override {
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

  static int RoundOfTab(const std::string& tab) { return tab == "K2" ? 2 : 0; }
  static int EventOfNode(const std::string& node) { return std::stoi(node.substr(2)); }

  // ---- the cells and what they store -------------------------------------------------------

  // Where a cell of the view stores, by its grid and column key: the table, the column.
  static std::pair<std::string, std::string> StoredIn(const OpenCell& c) {
    if (c.node.rfind("C5", 0) == 0) return {"マスタ_フィールド", c.key == "REC" ? "記録" : ""};
    if (c.node.rfind("C2", 0) == 0) {
      if (c.grid == 1 && c.key == "NUMBER") {
        return {"マスタ_Rエントリー", "ナンバー" + std::to_string(c.runner)};
      }
      if (c.grid == 0 && c.key == "NUMBER" && c.node != "C2000021") {
        return {"マスタ_エントリー", "ナンバー"};
      }
      return {"", ""};
    }
    if (c.grid == 1) return {"マスタ_トラック風", c.key == "WIND" ? "風" : ""};
    const std::string column = c.key == "REC"                         ? "記録"
                               : c.key == "SK"                        ? "失格棄権"
                               : c.key == "NUMBER" || c.key == "LANE" ? "レーン"
                                                                      : "";
    return {"マスタ_トラック記録", column};
  }
  // The value the cell's row holds in its column, as stored ("" for none).
  std::string Stored(const OpenCell& c) {
    const auto [table, column] = StoredIn(c);
    if (column.empty()) return "";
    return Database(file_)
        .QueryText("SELECT [" + column + "] FROM [" + table + "] WHERE [ID] = ?", c.id)
        .value_or("");
  }
  // What the text typed into the cell stores as; nothing where the program is to refuse it by
  // name (a bib of nobody in the row's heat, a time that is none).
  std::optional<std::string> Meant(const OpenCell& c, const soak::MeetState& m) {
    const auto [table, column] = StoredIn(c);
    const std::string& t = c.text;
    if (t.empty()) return std::string();
    try {
      if (table == "マスタ_トラック記録") {
        const int event = EventOfNode(c.node);
        const int round = RoundOfTab(c.tab);
        if (c.key == "NUMBER") {
          const int heat = std::atoi(c.heat_text.c_str());
          for (const soak::Slot& s : EntrySlots(m)) {
            if (s.event == event && s.round == round && s.heat == heat && s.bib &&
                std::to_string(*s.bib) == t)
              return std::to_string(s.lane);
          }
          return std::nullopt;
        }
        if (c.key == "LANE") return std::to_string(std::stoi(t));
        if (c.key == "SK") return soak::StatusOf(t);
        if (c.key == "REC") {
          const soak::Opt time = soak::StoredTime(m, event, round, t);
          if (!time) return std::nullopt;
          return std::to_string(*time);
        }
      }
      if (column == "風") return std::to_string(std::stoi(t));
      return t;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  // What the operator types into a cell of this kind, drawn from `n`: a bib of the row's heat
  // (now and then one of the other heat), a time of the event, a status, a lane, a wind, a mark,
  // a runner, a bib not entered in the round; nothing for a cell the soak does not type into.
  std::string TextFor(const std::string& node, int grid, const std::string& key,
                      const std::string& heat_text, int n) {
    const std::vector<std::string> statuses = {"失格", "欠場", "棄権"};
    const int event = EventOfNode(node);
    n = std::abs(n);  // drawn from a wind too, which may be negative
    if (node.rfind("C4", 0) == 0 && grid == 0) {
      if (key == "NUMBER" && event == kRoad) return std::to_string(201 + n % 8);
      if (key == "NUMBER") {
        const int heat = std::max(1, std::atoi(heat_text.c_str()));
        return std::to_string(100 + 8 * ((n % 5 == 0 ? heat : heat - 1) % 2) + 1 + n % 8);
      }
      if (key == "LANE" && event == kRelay) return std::to_string(1 + n % 8);
      if (key == "SK") return statuses[static_cast<size_t>(n % 3)];
      if (key == "REC" && event == kRoad) {
        return "1" + std::to_string(10 + n % 40) + std::to_string(10 + n % 50);
      }
      if (key == "REC") return std::to_string((event == kRelay ? 3100 : 2000) + n % 400);
      return "";
    }
    if (node.rfind("C4", 0) == 0 && key == "WIND") return std::to_string(n % 50 - 20);
    if (node.rfind("C5", 0) == 0 && key == "REC") return std::to_string(600 + n % 200);
    if (node == "C2000021" && grid == 1 && key == "NUMBER") return std::to_string(401 + n % 99);
    if (node == "C2000016" && grid == 0 && key == "NUMBER") {
      // A bib not entered in the round.
      std::set<int64_t> entered;
      Database db(file_);
      ryvale::Statement st = db.Prepare(
          "SELECT [ナンバー] FROM [マスタ_エントリー] WHERE [種目ID] = 16 AND [ラウンド] = 0 AND"
          " [ナンバー] IS NOT NULL");
      while (st.Step()) entered.insert(st.Int64(0));
      for (int i = 0; i < 40; ++i) {
        const int bib = 117 + (n + i) % 40;
        if (!entered.count(bib)) return std::to_string(bib);
      }
    }
    return "";
  }

  // The cell the open editor of grid `index` stands on, as it opens.
  OpenCell CellOf(Frm0000& w, int index) {
    ryvale::gui::GridView* v = index ? w.vsgGrid1 : w.vsgGrid0;
    ryvale::editing::GridModel& g = w.Editor().vsgGrid(index);
    OpenCell c;
    c.action = tally_.actions;
    c.node = w.Nav().CurrentNodeKey();
    c.tab = w.Editor().view.RoundTabKey;
    c.grid = index;
    const int row = v->gridModel()->GridRow(v->currentIndex().row());
    const int col = v->currentIndex().column();
    c.key = g.ColKey(col);
    if (c.node == "C2000021" && index == 1) {
      const ryvale::editing::GridModel& teams = w.Editor().vsgGrid(0);
      c.id = std::atoll(teams.TextMatrix(teams.Row(), 0).c_str());
      c.runner = row - ryvale::views::member_col::kFirstRunnerRow + 1;
    } else {
      c.id = std::atoll(g.TextMatrix(row, 0).c_str());
      const int kumi = g.ColIndex("KUMI");
      if (kumi >= 0) c.heat_text = g.TextMatrix(row, kumi);
    }
    c.before = Stored(c);
    if (c.id == 0) {
      const std::string table = StoredIn(c).first;
      if (!table.empty()) {
        c.newer = Database(file_)
                      .QueryInt("SELECT IFNULL(MAX([ID]), 0) FROM [" + table + "]")
                      .value_or(0);
      }
    }
    c.boxes = boxes_ ? boxes_->shown.size() : 0;
    return c;
  }

  // Notes every cell editor of the window as it opens and closes, and Escape pressed in one.
  class EditorWatch : public QObject {
   public:
    EditorWatch(WindowSoak& soak, std::function<Frm0000*()> window)
        : soak_(soak), window_(std::move(window)) {
      qApp->installEventFilter(this);
    }
    ~EditorWatch() override { qApp->removeEventFilter(this); }
    // The editors open, each with its cell; an editor gone without closing (its window closed)
    // leaves the list.
    std::vector<std::pair<QPointer<QWidget>, OpenCell>> open;
    std::vector<OpenCell> closed;

   protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
      Frm0000* w = window_();
      if (!w || !watched->isWidgetType()) return false;
      const QEvent::Type type = event->type();
      if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::KeyPress) return false;
      std::erase_if(open, [](const auto& o) { return o.first.isNull(); });
      auto* widget = static_cast<QWidget*>(watched);
      const auto at =
          std::find_if(open.begin(), open.end(), [&](const auto& o) { return o.first == widget; });
      if (type == QEvent::Show) {
        for (const int index : {0, 1}) {
          ryvale::gui::GridView* v = index ? w->vsgGrid1 : w->vsgGrid0;
          if (v->OpenEditor() == widget && at == open.end()) {
            open.emplace_back(widget, soak_.CellOf(*w, index));
          }
        }
      } else if (type == QEvent::KeyPress &&
                 static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        for (auto& [editor, cell] : open) {
          if (editor == widget || editor->isAncestorOf(widget)) cell.escape = true;
        }
      } else if (type == QEvent::Hide && at != open.end() && widget->isHidden()) {
        // Hidden by itself, not with the window: the cell closes.
        OpenCell cell = at->second;
        open.erase(at);
        cell.text = ryvale::gui::GridItemDelegate::EditorText(widget).toStdString();
        cell.closed = true;
        closed.push_back(cell);
      }
      return false;
    }

   private:
    WindowSoak& soak_;
    std::function<Frm0000*()> window_;
  };

  // ---- the heats as stored ------------------------------------------------------------------

  // Every row of a heat, in screen order: lane, place, time, status, remark.
  std::string Heat(int event, int round, int heat) {
    Database db(file_);
    std::string out;
    ryvale::Statement st = db.Prepare(
        "SELECT IFNULL([レーン], '-'), IFNULL([着順], '-'), IFNULL([記録], '-'),"
        " IFNULL([失格棄権], '-'), IFNULL([備考], '-') FROM [マスタ_トラック記録]"
        " WHERE [種目ID] = ? AND [ラウンド] = ? AND [組] = ? ORDER BY [画面表示順], [ID]");
    st.BindAll(event, round, heat);
    while (st.Step()) {
      out += st.Text(0) + ":" + st.Text(1) + ":" + st.Text(2) + ":" + st.Text(3) + ":" +
             st.Text(4) + " ";
    }
    return out;
  }
  // The lanes of the heat whose rows hold the lane's athlete (his bib entered in two lanes: one
  // athlete), and the lane itself, on a row or not.
  std::set<int64_t> LanesOfItsAthlete(int event, int round, int heat, int64_t lane) {
    if (event == kRelay) return {lane};  // two teams of one name are two
    Database db(file_);
    ryvale::Statement st = db.Prepare(
        "SELECT e.[ID], e.[レーン], EXISTS (SELECT 1 FROM [マスタ_トラック記録] AS r WHERE"
        " r.[種目ID] = e.[種目ID] AND r.[ラウンド] = e.[ラウンド] AND r.[組] = e.[組] AND"
        " r.[レーン] = e.[レーン]) FROM [マスタ_エントリー] AS e WHERE e.[種目ID] = ? AND"
        " e.[ラウンド] = ? AND e.[組] = ? AND e.[レーン] IS NOT NULL");
    st.BindAll(event, round, heat);
    std::vector<std::tuple<int64_t, std::string, bool>> entries;  // lane, athlete, on a row
    std::string his;
    while (st.Step()) {
      entries.emplace_back(st.Int64(1), ryvale::views::EntryAthlete(db, st.Int64(0)), st.Int64(2));
      if (st.Int64(1) == lane) his = std::get<1>(entries.back());
    }
    std::set<int64_t> out = {lane};
    for (const auto& [other, athlete, on_row] : entries)
      if (!his.empty() && athlete == his && on_row) out.insert(other);
    return out;
  }
  // Whether the lane stands on one row of the heat alone, with a lane on every row above it: the
  // checker then puts it back on that row. (A lane on two rows is taken off one at each click;
  // a heat with any lane on two rows holds no places of its own to keep. Nor does a lane whose
  // athlete stands on another row too, his bib entered in two lanes: his status goes to that row
  // as the lane leaves his first, and comes back with him to both.)
  bool OnFirstFreeRowWhenOff(int event, int round, int heat, const std::string& lane) {
    Database db(file_);
    ryvale::Statement st = db.Prepare(
        "SELECT [レーン] FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ? AND"
        " [組] = ? ORDER BY [画面表示順], [ID]");
    st.BindAll(event, round, heat);
    int holders = 0;
    bool free_above = false, judged = false;
    std::set<int64_t> lanes;
    bool twice = false;
    while (st.Step()) {
      if (st.IsNull(0)) {
        free_above = free_above || holders == 0;
        continue;
      }
      twice = twice || !lanes.insert(st.Int64(0)).second;
      if (std::to_string(st.Int64(0)) == lane) judged = ++holders == 1 && !free_above;
    }
    return judged && holders == 1 && !twice &&
           LanesOfItsAthlete(event, round, heat, std::stoll(lane)).size() == 1;
  }
  // The settings of the events and of the meet, which a dialog cancelled leaves alone.
  std::string Settings() {
    Database db(file_);
    std::string out;
    for (const char* sql : {"SELECT * FROM [マスタ_実施競技] ORDER BY [ID]",
                            "SELECT * FROM [マスタ_プロパティ] ORDER BY [プロパティ名], [値]"}) {
      ryvale::Statement st = db.Prepare(sql);
      while (st.Step()) {
        for (int c = 0; c < st.ColumnCount(); ++c) out += st.Text(c) + "|";
        out += "\n";
      }
    }
    return out;
  }
  // What the file holds set aside: (event, round, heat, athlete) with what it holds.
  using Held = std::tuple<int64_t, int, int64_t, std::string>;
  std::map<Held, std::string> HeldAside() {
    Database db(file_);
    std::map<Held, std::string> held;
    ryvale::Statement st = db.Prepare(
        "SELECT [種目ID], [ラウンド], [組], [選手], IFNULL([失格棄権], '') FROM [保留_組外選手]");
    while (st.Step()) held[{st.Int64(0), st.Int(1), st.Int64(2), st.Text(3)}] = st.Text(4);
    return held;
  }
  // The statuses standing on rows of nobody, by row: one is for whoever is typed onto it next.
  std::map<int64_t, std::string> NobodysStatuses() {
    Database db(file_);
    std::map<int64_t, std::string> out;
    ryvale::Statement st = db.Prepare(
        "SELECT [ID], [失格棄権] FROM [マスタ_トラック記録] WHERE [レーン] IS NULL AND"
        " IFNULL([失格棄権], '') <> ''");
    while (st.Step()) out[st.Int64(0)] = st.Text(1);
    return out;
  }
  // One held aside before, neither held now nor back on a row of his heat with his status:
  // lost. He may come back with a status typed on his row or without any by his entry
  // (`typed_on`), or with one that stood on the row of nobody he was put on (`nobodys`).
  std::string LostAside(const std::map<Held, std::string>& before,
                        const std::set<int64_t>& typed_on,
                        const std::map<int64_t, std::string>& nobodys) {
    const std::map<Held, std::string> now = HeldAside();
    Database db(file_);
    for (const auto& [h, status] : before) {
      if (now.count(h)) continue;
      const auto& [event, round, heat, athlete] = h;
      bool back = false;
      for (const auto& [id, who] :
           ryvale::views::HeatAthletes(db, event == kRelay, event, round, heat)) {
        if (who != athlete) continue;
        back = true;
        const std::string has =
            db.QueryText("SELECT IFNULL([失格棄権], '') FROM [マスタ_トラック記録] WHERE [ID] = ?",
                         id)
                .value_or("");
        const auto row = nobodys.find(id);
        if (!status.empty() && has != status && !typed_on.count(id) &&
            !(row != nobodys.end() && row->second == has))
          return athlete + " (back without his " + status + ")";
      }
      // A bib corrected in the entries carries what he holds aside over to his new bib.
      bool renamed = false;
      for (const auto& [h2, status2] : now) {
        renamed =
            renamed || (!before.count(h2) && std::get<0>(h2) == event && std::get<1>(h2) == round &&
                        std::get<2>(h2) == heat && status2 == status);
      }
      // A round built again takes whoever was aside in it away with it.
      if (!back && !renamed && !rebuilt_.count({event, round})) return athlete;
    }
    return {};
  }

  // ---- reaching a cell ----------------------------------------------------------------------

  static bool ChooseTab(Frm0000& w, const std::string& key) {
    for (int i = 0; i < w.tabRound->count(); ++i) {
      if (w.tabRound->tabData(i).toString().toStdString() != key) continue;
      if (w.tabRound->currentIndex() != i) ClickAt(w.tabRound, w.tabRound->tabRect(i).center());
      return true;
    }
    return false;
  }
  static void ClickCell(ryvale::gui::GridView* v, int row, int col) {
    static_cast<QAbstractItemView*>(v)->scrollTo(v->IndexOf(row, col));
    ClickAt(v->viewport(), v->visualRect(v->IndexOf(row, col)).center());
  }
  // The grid row holding the record `id` in column 0; -1 for none.
  static int RowOfId(const ryvale::editing::GridModel& g, int64_t id) {
    for (int r = g.FixedRows(); r < g.Rows(); ++r) {
      if (g.TextMatrix(r, 0) == std::to_string(id)) return r;
    }
    return -1;
  }
  // The record the action's row is kept in.
  std::optional<int64_t> TargetId(const Action& a) {
    Database db(file_);
    const int event = EventOfNode(a.Node());
    if (a.column == "ENTRY") {
      return db.QueryInt(
          "SELECT [ID] FROM [マスタ_エントリー] WHERE [種目ID] = ? AND [ラウンド] = 0 AND"
          " [組] = ? AND [レーン] = ?",
          event, a.heat, a.place);
    }
    if (a.column == "RUNNER") {
      return db.QueryInt(
          "SELECT [ID] FROM [マスタ_Rエントリー] WHERE [種目ID] = ? AND [ラウンド] = 0 AND"
          " [組] = 1 AND [レーン] = ?",
          event, a.heat);
    }
    if (a.column == "WIND") {
      return db.QueryInt(
          "SELECT [ID] FROM [マスタ_トラック風] WHERE [種目ID] = ? AND [ラウンド] = ? AND"
          " [組] = ?",
          event, RoundOfTab(a.tab), a.place);
    }
    if (a.Node().rfind("C5", 0) == 0) {
      return db.QueryInt("SELECT [ID] FROM [マスタ_フィールド] WHERE [種目ID] = ? AND [試技順] = ?",
                         event, a.place);
    }
    return db.QueryInt(
        "SELECT [ID] FROM [マスタ_トラック記録] WHERE [種目ID] = ? AND [ラウンド] = ? AND"
        " [組] = ? AND [画面表示順] = ?",
        event, RoundOfTab(a.tab), a.heat, a.place);
  }
  // The view and round of the action, by the mouse as the operator reaches them, then a click on
  // its cell: a cell an earlier action left open is then saved or named on its own view. False
  // where the view shows no such cell.
  bool Reach(Frm0000& w, const Action& a) {
    const std::string node = a.Node();
    if (w.Nav().CurrentNodeKey() != node) {
      const QRect r = w.treExplorer->NodeRect(node);
      if (r.isEmpty()) {
        ADD_FAILURE() << node << " is not shown in the explorer";
        Select(w, node.c_str());
      } else {
        ClickAt(w.treExplorer->viewport(), r.center());
      }
    }
    ChooseTab(w, a.tab);
    const std::optional<int64_t> id = TargetId(a);
    if (!id) return false;
    if (a.column == "RUNNER") {
      ryvale::editing::GridModel& teams = w.Editor().vsgGrid(0);
      const int team = RowOfId(teams, *id);
      if (team < 0) return false;
      if (teams.Row() != team) ClickCell(w.vsgGrid0, team, ryvale::views::relay_col::kTeam);
    }
    if (a.column == "CHECKER") return true;
    ryvale::editing::GridModel& g = w.Editor().vsgGrid(a.Grid());
    const int col = g.ColIndex(a.column == "RUNNER" || a.column == "ENTRY" ? "NUMBER" : a.column);
    const int row = a.column == "RUNNER" ? ryvale::views::member_col::kFirstRunnerRow + a.place - 1
                                         : RowOfId(g, *id);
    if (col < 0 || row < g.FixedRows() || row >= g.Rows()) return false;
    ClickCell(a.Grid() ? w.vsgGrid1 : w.vsgGrid0, row, col);
    return true;
  }
  // The grid holding the keyboard, with its cell taking what `TextFor` types; nullptr for none.
  ryvale::gui::GridView* KeyboardOnACell(Frm0000& w, std::string& text, int n) {
    QWidget* focus = QApplication::focusWidget();
    for (const int index : {0, 1}) {
      ryvale::gui::GridView* v = index ? w.vsgGrid1 : w.vsgGrid0;
      if (!focus || !(focus == v || v->isAncestorOf(focus)) || !v->isVisible()) continue;
      if (v->OpenEditor()) return nullptr;
      const QModelIndex at = v->currentIndex();
      if (!at.isValid()) return nullptr;
      ryvale::editing::GridModel& g = w.Editor().vsgGrid(index);
      const int row = v->gridModel()->GridRow(at.row());
      const int kumi = g.ColIndex("KUMI");
      text = TextFor(w.Nav().CurrentNodeKey(), index, g.ColKey(at.column()),
                     kumi >= 0 ? g.TextMatrix(row, kumi) : "", n);
      return text.empty() ? nullptr : v;
    }
    return nullptr;
  }

  // ---- boxes and dialogs ----------------------------------------------------------------------

  // Answers the windows that come up while an action plays: a box by its default button (or
  // Escape) after a pause to read it, once the keys typed on blind have reached it; the dialog the
  // action opened by Escape or its キャンセル; any other is a fault, closed.
  class WindowPlay : public QObject {
   public:
    WindowPlay(WindowSoak& soak, const Action& a) : soak_(soak), action_(a) {
      timer_.setInterval(10);
      QObject::connect(&timer_, &QTimer::timeout, this, [this] { Look(); });
      timer_.start();
    }
    std::string unexpected;
    int answered = 0;  // boxes the soak answered after a look

   private:
    void Look() {
      QWidget* up = QApplication::activeModalWidget();
      if (!up) return;
      const bool box = qobject_cast<QMessageBox*>(up) || !ryvale::gui::ShownMessageText().isEmpty();
      if (up == answered_) {
        // A question whose yes rewrites a round takes no Enter once it names keys typed blind:
        // the operator, who has looked at it, clicks its default button.
        auto* question = qobject_cast<QMessageBox*>(up);
        if (!box || action_.escape || !question || !question->defaultButton() ||
            ++unanswered_looks_ < 20)
          return;
        unanswered_looks_ = 0;
        QTest::mouseClick(question->defaultButton(), Qt::LeftButton);
        return;
      }
      // The operator types on blind until he is done, and only then looks up (the box holds
      // what he typed, or takes the Enter he typed after a pause as its answer).
      if (box && KeyQueue::Pending() > 0) {
        return;
      }
      if (box) {
        answered_ = up;
        unanswered_looks_ = 0;
        ++answered;
        ++soak_.tally_.boxes;
        KeyQueue::Drain();
        QApplication::setActiveWindow(up);
        Settle();
        if (soak_.boxes_) soak_.boxes_->last_read = ryvale::gui::ShownMessageText().toStdString();
        // The operator looks at the box before he answers it.
        soak_.clock_->Advance(900);
        QWidget* to = up->focusWidget() ? up->focusWidget() : up;
        QTest::keyClick(to, action_.escape ? Qt::Key_Escape : Qt::Key_Return);
        return;
      }
      const bool dialog = action_.way == "eventdialog" || action_.way == "print";
      if (dialog && !dialog_met_) {
        dialog_met_ = true;
        answered_ = up;
        if (action_.way == "print") {
          for (QPushButton* b : up->findChildren<QPushButton*>()) {
            if (b->isVisible() && b->text().contains(QString::fromUtf8("キャンセル"))) {
              QTest::mouseClick(b, Qt::LeftButton);
              return;
            }
          }
        }
        QTest::keyClick(up->focusWidget() ? up->focusWidget() : up, Qt::Key_Escape);
        return;
      }
      answered_ = up;
      unexpected =
          up->metaObject()->className() + std::string(" ") + up->windowTitle().toStdString();
      if (auto* d = qobject_cast<QDialog*>(up)) d->reject();
    }
    WindowSoak& soak_;
    Action action_;
    QTimer timer_;
    QPointer<QWidget> answered_;
    bool dialog_met_ = false;
    int unanswered_looks_ = 0;  // looks at a box answered that stays up
  };

  // ---- playing --------------------------------------------------------------------------------

  // The athletes (as the soak engine keys them) on the rows of the cells closed in the action,
  // before and after it.
  std::set<soak::AthleteKey> Touched(const std::vector<OpenCell>& cells,
                                     const soak::MeetState& before, const soak::MeetState& after) {
    std::set<soak::AthleteKey> out;
    for (const OpenCell& c : cells) {
      if (c.node.rfind("C2", 0) == 0 && c.grid == 0) {
        // An entry retyped: the athlete of the slot's lane.
        for (const soak::MeetState* m : {&before, &after}) {
          for (const soak::Slot& s : EntrySlots(*m)) {
            if (s.id == c.id && !s.relay)
              out.insert(soak::TrackKey(s.event, s.round, s.heat, s.lane));
          }
        }
        continue;
      }
      for (const soak::MeetState* m : {&before, &after}) {
        if (c.node.rfind("C5", 0) == 0) {
          for (const soak::FieldRow& r : m->field) {
            if (r.id == c.id && r.order) out.insert(soak::FieldKey(r.event, *r.order));
          }
          continue;
        }
        for (const soak::ResultRow& r : m->results) {
          if (r.id == c.id && r.lane) out.insert(soak::TrackKey(r.event, r.round, r.heat, *r.lane));
        }
      }
    }
    return out;
  }
  // Every athlete the action did not type on keeps his time, status and remark; places as the
  // rules give them in every heat without a lane twice; every round settled.
  void CheckTheMeet(const soak::MeetState& before, const soak::MeetState& after,
                    const std::set<soak::AthleteKey>& touched, std::string& why) {
    if (!why.empty()) return;
    ++tally_.checks["every athlete not typed on keeps his results"];
    for (const auto& [key, was] : before.athletes) {
      if (touched.count(key)) continue;
      // A round built again (the notice answered yes) holds whoever the build put there.
      bool rebuilt = false;
      for (const auto& [event, round] : rebuilt_) {
        rebuilt =
            rebuilt || key.rfind(std::to_string(event) + "/" + std::to_string(round) + "/", 0) == 0;
      }
      if (rebuilt) continue;
      const auto it = after.athletes.find(key);
      soak::AthleteValues now = it == after.athletes.end() ? soak::AthleteValues{} : it->second;
      soak::AthleteValues then = was;
      then.place = now.place = std::nullopt;
      if (!(then == now)) {
        why = "athlete " + key + " was " + soak::Describe(was) + " and is " +
              (it == after.athletes.end() ? std::string("gone") : soak::Describe(it->second));
        return;
      }
    }
    // Heats where the operator typed a lane onto a second row hold no ranking of their own.
    std::set<std::string> doubled;
    std::map<std::string, std::set<int64_t>> lanes;
    for (const soak::ResultRow& r : after.results) {
      const std::string where = "event " + std::to_string(r.event) + " round " +
                                std::to_string(r.round) + " heat " + std::to_string(r.heat);
      if (r.lane && !lanes[where].insert(*r.lane).second) doubled.insert(where + ":");
    }
    soak::CheckReport report;
    soak::CheckMeet(after, report, true);
    {
      Database db(file_);
      soak::CheckSettled(db, after, report);
    }
    tally_.checks["places as the rules give them, every round settled"] += report.checks;
    for (const std::string& broken : report.broken) {
      bool skip = false;
      for (const std::string& heat : doubled) skip = skip || broken.rfind(heat, 0) == 0;
      // An entry may name a bib twice while the operator retypes the entries.
      if (!skip && broken.find(" in two slots") == std::string::npos) {
        why = broken;
        return;
      }
    }
  }

  // The cells closed since the last look: Escape stored nothing; else what was typed stands on
  // the row it was typed on, or a box named it as typed.
  std::vector<OpenCell> JudgeClosedCells(const Action& a, const soak::MeetState& before,
                                         std::string& why) {
    std::vector<OpenCell> cells = std::move(watch_->closed);
    watch_->closed.clear();
    for (size_t i = 0; i < cells.size(); ++i) {
      const OpenCell& c = cells[i];
      if (!why.empty()) continue;
      // Typed over again later in the action (Enter stays on a heat's last row): the later one is
      // what stands.
      bool again = false;
      for (size_t j = i + 1; j < cells.size(); ++j) {
        again =
            again || (cells[j].id == c.id && cells[j].grid == c.grid && cells[j].key == c.key &&
                      cells[j].node == c.node && cells[j].runner == c.runner && !cells[j].escape);
      }
      if (again) continue;
      const auto [table, column] = StoredIn(c);
      if (column.empty()) continue;
      // A round built again holds none of it.
      if (rebuilt_.count({EventOfNode(c.node), RoundOfTab(c.tab)})) continue;
      OpenCell cell = c;
      if (cell.id == 0) {
        // A new row: the record the save made for it, the first of its event since it opened.
        cell.id =
            Database(file_)
                .QueryInt("SELECT MIN([ID]) FROM [" + table + "] WHERE [ID] > ? AND [種目ID] = ?",
                          c.newer, EventOfNode(c.node))
                .value_or(0);
      }
      const std::string now = Stored(cell);
      if (c.escape) {
        ++tally_.checks["Escape stores nothing"];
        if (now != c.before) {
          why = "Escape stored " + (now.empty() ? std::string("nothing over ") + c.before : now) +
                " in " + c.node + " " + c.key;
        }
        continue;
      }
      if (c.text == c.before || c.text.empty()) continue;
      ++tally_.checks["typed stands or is named"];
      std::string named;
      if (boxes_) {
        for (size_t i = c.boxes; i < boxes_->shown.size(); ++i)
          named += boxes_->shown[i].text + "\n";
      }
      bool told = false;
      if (boxes_) {
        for (size_t i = c.boxes; i < boxes_->shown.size(); ++i)
          told = told || NamesAsTyped(boxes_->shown[i].text, c.text);
      }
      const std::optional<std::string> meant = Meant(c, before);
      if ((meant && now == *meant) || told) continue;
      // The checker's slot clicked (lane 8) takes lane 8 out of the row that holds it; a status
      // saved on that row goes aside with him, or stays with him on his other row.
      if (a.way == "checker" && (c.key == "NUMBER" || c.key == "LANE") && meant == "8" &&
          now.empty())
        continue;
      if (a.way == "checker" && c.key == "SK" && now.empty()) {
        bool went = false;
        for (const auto& [h, status] : HeldAside()) went = went || status == c.text;
        Database db(file_);
        went = went || db.QueryInt(
                           "SELECT COUNT(*) FROM [マスタ_トラック記録] WHERE [レーン] IS NULL"
                           " AND [ID] = ?",
                           c.id) == 1;
        if (went) continue;
      }
      why = c.node + " " + c.tab + " " + c.key + ": typed " + c.text + ", stored " +
            (now.empty() ? "nothing" : now) + (meant ? ", meant " + *meant : "") +
            (named.empty() ? ", no box" : ", the boxes: " + named);
    }
    return cells;
  }

  // The keyboard is back on one of the window's grids (after a menu, a dialog or a box left).
  bool KeyboardOnTheGrid(Frm0000& w) {
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == w.vsgGrid0 || w.vsgGrid0->isAncestorOf(focus) ||
                     focus == w.vsgGrid1 || w.vsgGrid1->isAncestorOf(focus));
  }

  // A running-order button of the runner grid, by its name.
  static bool PressButton(Frm0000& w, const QString& name) {
    auto* b = w.fraGrid1->findChild<QPushButton*>(name);
    if (!b || !b->isVisible()) return false;
    ClickAt(b, b->rect().center());
    return true;
  }
  // The legs of the team (record `id`) as stored, by runner 1-8 ("" for none).
  std::vector<std::string> Legs(int64_t id) {
    Database db(file_);
    std::vector<std::string> legs;
    for (int n = 1; n <= 8; ++n) {
      legs.push_back(db.QueryText("SELECT [走順" + std::to_string(n) +
                                      "] FROM [マスタ_Rエントリー] WHERE [ID] = ?",
                                  id)
                         .value_or(""));
    }
    return legs;
  }

  // Plays one action on the window (made anew when the action closed it); false with `why` when
  // an invariant broke after it.
  bool Play(std::unique_ptr<Frm0000>& w, const Action& a, std::string& why) {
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

  // The way out of the cell typed into.
  void Leave(std::unique_ptr<Frm0000>& w, const Action& a, KeyQueue& keys) {
    const std::string node = w->Nav().CurrentNodeKey();
    const bool track = node.rfind("C4", 0) == 0;
    const std::string& way = a.way;
    // The grid typed in (where the keyboard was, for an action typed there).
    const int typed_grid = w->vsgGrid1->OpenEditor() ? 1 : w->vsgGrid0->OpenEditor() ? 0 : a.Grid();
    ryvale::editing::GridModel& g = w->Editor().vsgGrid(typed_grid);
    if (way == "enter") {
      keys.Type("\r");
    } else if (way == "blind") {
      // Enter and the next entry of the column typed on at once, without looking up: a box that
      // comes up meanwhile holds it.
      const int kumi = g.ColIndex("KUMI");
      const int row = std::min(g.Row() + 1, g.Rows() - 1);
      const std::string next =
          TextFor(node, typed_grid, g.ColKey(g.Col()), kumi >= 0 ? g.TextMatrix(row, kumi) : "",
                  std::atoi(a.typed.c_str()) + 7);
      keys.Type(QString::fromStdString("\r" + next + (next.empty() ? "" : "\r")));
    } else if (way == "pause") {
      // Enter, the next entry typed on, a pause, Enter: a box that came up at the first Enter
      // holds the entry and takes the second Enter as its answer.
      const int kumi = g.ColIndex("KUMI");
      const int row = std::min(g.Row() + 1, g.Rows() - 1);
      const std::string next =
          TextFor(node, typed_grid, g.ColKey(g.Col()), kumi >= 0 ? g.TextMatrix(row, kumi) : "",
                  std::atoi(a.typed.c_str()) + 3);
      keys.Type(QString::fromStdString("\r" + next));
      keys.Then([this] { clock_->Advance(900); });
      keys.Type("\r");
    } else if (way == "tab") {
      keys.Type("\t");
    } else if (way == "escape") {
      keys.Press(Qt::Key_Escape);
    } else if (way == "click") {
      // Another cell of the grid typed in; the main grid's first row beside a heat's wind.
      ryvale::gui::GridView* v = typed_grid ? w->vsgGrid1 : w->vsgGrid0;
      const bool runners = typed_grid && node == "C2000021";
      const int first = runners ? ryvale::views::member_col::kFirstRunnerRow : g.FixedRows();
      if (typed_grid && !runners) {
        ClickCell(w->vsgGrid0, w->Editor().vsgGrid(0).FixedRows(),
                  w->Editor().vsgGrid(0).ColIndex("REC"));
      } else {
        ClickCell(v, g.Row() == first ? g.Row() + 1 : g.Row() - 1, g.Col());
      }
    } else if (way == "roundtab") {
      const std::string node = w->Nav().CurrentNodeKey();
      const std::string tab = w->Editor().view.RoundTabKey;
      const std::string other = node == "C5000031"                  ? "F1"
                                : node.rfind("C2", 0) == 0          ? "K9"
                                : tab == "K0" && node == "C4000016" ? "K2"
                                : tab == "K0"                       ? "S0"
                                                                    : "K0";
      if (ChooseTab(*w, other)) ChooseTab(*w, tab);
    } else if (way == "wheel") {
      const QPointF at = w->tabRound->tabRect(0).center();
      QWheelEvent e(at, w->tabRound->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(w->tabRound, &e);
    } else if (way == "f6") {
      keys.Press(Qt::Key_F6);
    } else if (way == "explorer") {
      const std::string other = w->Nav().CurrentNodeKey() == "C4000016" ? "C4000021" : "C4000016";
      const QRect r = w->treExplorer->NodeRect(other);
      if (!r.isEmpty()) ClickAt(w->treExplorer->viewport(), r.center());
    } else if (way == "entry") {
      QAction* act = w->Commands().Button("エントリ");
      QWidget* b = w->Commands().toolbar->widgetForAction(act);
      if (b && b->isEnabled()) ClickAt(b, b->rect().center());
    } else if (way == "checker") {
      // In the heat of the row typed on.
      const ryvale::editing::GridModel& main = w->Editor().vsgGrid(0);
      const int kumi = main.ColIndex("KUMI");
      const int heat = kumi >= 0 && main.Row() >= main.FixedRows()
                           ? std::max(1, std::atoi(main.TextMatrix(main.Row(), kumi).c_str()))
                           : 1;
      if (track && ClickChecker(*w, heat, "8")) {
        checked_ = soak::TrackKey(EventOfNode(w->Nav().CurrentNodeKey()),
                                  RoundOfTab(w->Editor().view.RoundTabKey), heat, 8);
      }
    } else if (way == "f5") {
      keys.Press(Qt::Key_F5);
    } else if (way == "menu") {
      w->Commands().Item("mnuViewRedraw")->trigger();
    } else if (way == "list") {
      // The competitor list window opened by its command (once), then a click in its key word.
      auto* list = w->findChild<ryvale::gui::CompetitorListWindow*>("Frm0060");
      if (!list || !list->isVisible()) {
        w->Commands().Item("mnuViewCpt")->trigger();
        Settle();
        list = w->findChild<ryvale::gui::CompetitorListWindow*>("Frm0060");
      }
      if (list && list->isVisible()) ClickAt(list->cboKeyWord, list->cboKeyWord->rect().center());
    } else if (way == "altmenu" || way == "alte") {
      // Alt+V (Alt+E) opens its menu over the open cell; Escape closes it and leaves the menu
      // bar, then Enter.
      keys.AltAnd(way == "alte" ? Qt::Key_E : Qt::Key_V);
      keys.Press(Qt::Key_Escape);
      keys.Press(Qt::Key_Escape);
      keys.Type("\r");
    } else if (way == "altesc") {
      // Alt alone, Escape, then Enter.
      keys.Press(Qt::Key_Alt);
      keys.Press(Qt::Key_Escape);
      keys.Type("\r");
    } else if (way == "eventdialog" || way == "print") {
      QAction* command = w->Commands().Item(way == "print" ? "mnuToolPrint" : "mnuSettingPrpEvent");
      if (command->isEnabled()) {
        command->trigger();
        // The window manager gives the window the keyboard back once the dialog is gone.
        QApplication::setActiveWindow(w.get());
        Settle();
      }
    } else if (way == "close") {
      w->windowHandle()->close();
      Settle();
      if (!w->isVisible()) {
        w.reset();
        ryvale::app::DBDisConnect();
      }
    } else if (way == "in") {
      // ">" beside the runner typed.
      PressButton(
          *w, QString("cmdOrderIn%1")
                  .arg(w->Editor().vsgGrid(1).Row() - ryvale::views::member_col::kFirstRunnerRow));
    } else if (way.rfind("no", 0) == 0) {
      PressButton(*w, QString("cmdOrderNo%1").arg(way.substr(2).c_str()));
    } else if (way == "clear") {
      PressButton(*w, "cmdOrderClear");
    } else if (way == "altc") {
      keys.AltAnd(Qt::Key_C);
      KeyQueue::Drain();
      // The button's key presses it for a moment before it clicks.
      QTest::qWait(150);
    }
  }

  // The legs after a running-order button: "n" gives the runner the cursor stood on leg n ("no0"
  // none), ">" gives the free leg or takes his away, 走順クリア takes every leg away.
  void CheckOrder(const Action& a, int64_t team, int runner_row,
                  const std::vector<std::string>& was, std::string& why) {
    if (!why.empty()) return;
    std::vector<std::string> want = was;
    const int runner = runner_row - ryvale::views::member_col::kFirstRunnerRow + 1;
    if (a.way == "clear" || a.way == "altc") {
      for (std::string& leg : want) leg.clear();
    } else if (a.way == "in") {
      std::string& leg = want[static_cast<size_t>(runner - 1)];
      if (!leg.empty()) {
        leg.clear();
      } else {
        for (int n = 1; n <= 4 && leg.empty(); ++n) {
          if (std::find(want.begin(), want.end(), std::to_string(n)) == want.end())
            leg = std::to_string(n);
        }
      }
    } else if (runner >= 1 && runner <= 8) {
      const std::string n = a.way.substr(2);
      want[static_cast<size_t>(runner - 1)] = n == "0" ? "" : n;
    }
    ++tally_.checks["the running order as the button set it"];
    const std::vector<std::string> now = Legs(team);
    if (now == want) return;
    std::string shown;
    for (size_t i = 0; i < now.size(); ++i)
      shown +=
          (now[i].empty() ? "-" : now[i]) + (want[i] == now[i] ? "" : "(" + want[i] + ")") + " ";
    why = "the legs after " + a.way + ": " + shown;
  }

  // What holds after every action.
  bool CheckAfter(Frm0000* w, const Action& a, const soak::MeetState& before,
                  const std::map<Held, std::string>& held_before,
                  const std::map<int64_t, std::string>& nobodys, const std::string& settings_before,
                  size_t boxes_before, size_t errors_before, std::set<soak::AthleteKey> touched,
                  const WindowPlay& play, std::string& why, bool played = true) {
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
        "enter",       "blind",   "pause", "tab",  "escape",  "click", "roundtab",
        "wheel",       "checker", "f5",    "menu", "altmenu", "alte",  "altesc",
        "eventdialog", "print",   "entry", "in",   "no0",     "no1",   "no2",
        "no3",         "no4",     "clear", "altc", "offon"};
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

  // A click on lane `lane` of heat `heat` in the checker; false where the view shows none.
  static bool ClickChecker(Frm0000& w, int heat, const std::string& lane) {
    namespace cc = ryvale::views::checker_col;
    if (!w.vsgChecker->isVisible()) return false;
    ryvale::editing::GridModel& c = w.Views().track().checker();
    for (int r = c.FixedRows(); r < c.Rows(); ++r) {
      if (c.TextMatrix(r, cc::kGroup) != std::to_string(heat) + "組" ||
          c.TextMatrix(r, cc::kLane) != lane)
        continue;
      const QModelIndex at = w.vsgChecker->model()->index(r - c.FixedRows(), cc::kLane);
      w.vsgChecker->scrollTo(at);
      ClickAt(w.vsgChecker->viewport(), w.vsgChecker->visualRect(at).center());
      return true;
    }
    return false;
  }

  // A lane of a heat clicked off and on again in the checker, nothing open: where the checker puts
  // it back on the row it took it off, the heat is as it was.
  bool OffAndOn(Frm0000& w, const Action& a, std::set<soak::AthleteKey>& touched,
                std::string& why) {
    // A cell an earlier action left open is finished first, as the operator would before.
    ryvale::gui::GridView* open = w.vsgGrid0->OpenEditor() ? w.vsgGrid0 : w.vsgGrid1;
    if (open->OpenEditor()) {
      KeyQueue keys;
      keys.Type("\r");
      KeyQueue::Drain();
      Settle();
    }
    const int event = EventOfNode(a.Node());
    const int round = RoundOfTab(a.tab);
    const bool judged = OnFirstFreeRowWhenOff(event, round, a.heat, a.typed);
    const std::string before = Heat(event, round, a.heat);
    touched.insert(soak::TrackKey(event, round, a.heat, std::stoll(a.typed)));
    // His status follows him to every row that holds him.
    const auto his_rows = [&] {
      for (const int64_t lane : LanesOfItsAthlete(event, round, a.heat, std::stoll(a.typed)))
        touched.insert(soak::TrackKey(event, round, a.heat, lane));
    };
    his_rows();
    if (ClickChecker(w, a.heat, a.typed)) ClickChecker(w, a.heat, a.typed);
    KeyQueue::Drain();
    Settle();
    his_rows();
    if (judged && !rebuilt_.count({event, round})) {
      ++tally_.checks["a lane off and on leaves the heat"];
      const std::string after = Heat(event, round, a.heat);
      if (after != before) {
        why = "lane " + a.typed + " off and on: the heat was " + before + "and is " + after;
        return false;
      }
    }
    return true;
  }

  // Plays the actions from the fresh meet; the index of the first that broke, -1 for none.
  int Run(const std::vector<Action>& actions, std::string& why) {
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

  // The fewest of the actions up to the one that broke that still break the same way: runs of
  // them dropped, halves first, then ever shorter runs down to single actions.
  static std::string Kind(const std::string& why) { return why.substr(0, why.find_first_of(",:")); }
  std::vector<Action> Shrink(std::vector<Action> actions, const std::string& failure) {
    for (size_t run = std::max<size_t>(1, actions.size() / 2);;
         run = std::max<size_t>(1, run / 2)) {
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
    std::cout << name << ": action " << broke + 1 << " (" << actions.back().Text() << "): " << why
              << "\nshrinking..." << std::endl;
    if (std::getenv("WINDOW_SOAK_ALL"))
      std::cout << "WINDOW_SOAK_REPLAY='" << Joined(actions) << "'\n";
    const Tally played = tally_;
    const std::vector<Action> few = Shrink(actions, why);
    tally_ = played;
    ADD_FAILURE() << name << ": action " << broke + 1 << " (" << actions.back().Text()
                  << "): " << why << "\nthe fewest actions that still fail (" << few.size()
                  << "):\n  WINDOW_SOAK_REPLAY='" << Joined(few)
                  << "' QT_QPA_PLATFORM=offscreen build/ryvale_gui_tests"
                     " --gtest_filter=WindowSoak.Run";
  }
  // The totals of the runs played: actions by way, invariants checked.
  void PrintTally() const {
    std::cout << "actions: " << tally_.actions
              << " (typed where the keyboard was: " << tally_.typed_here
              << ", boxes answered after a look: " << tally_.boxes
              << ", by an Enter typed on after a pause: " << tally_.answered_by_typing
              << ", next-round notices answered yes: " << tally_.notices_rebuilt << ")\n";
    for (const auto& [way, n] : tally_.ways) std::cout << "  " << way << " " << n << "\n";
    std::cout << "invariants checked:\n";
    for (const auto& [check, n] : tally_.checks) std::cout << "  " << check << " " << n << "\n";
  }

  Tally tally_;
  SoakBoxes* boxes_ = nullptr;
  ryvale::test::HoldClock* clock_ = nullptr;
  EditorWatch* watch_ = nullptr;
  soak::AthleteKey checked_;  // the athlete of the lane the checker way clicked
  // The rounds (event, round) built again in the run.
  std::set<std::pair<int, int>> rebuilt_;
  fs::path fresh_ = dir_.path() / "fresh.qrl";
  fs::path fresh_settings_ = dir_.path() / "fresh.ini";
};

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

}  // namespace
