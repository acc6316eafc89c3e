#pragma once
// The window soak's fixture, shared by the files that play it (tests/gui/window_soak_*.cpp): a
// run of actions an operator does with the keyboard and the mouse on the real main window,
// offscreen, and the invariants judged after each. window_soak_test.cpp holds the meet, the run
// and the shrinker; the other files hold one job each: the actions and their draw, the cells and
// what they store, the meet as stored and its invariants, the ways to a cell and out of it, the
// windows that come up while an action plays, the checker's lane off and on.

#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/database.h"
#include "core/prompter.h"
#include "gui/app/main_window.h"
#include "gui/boxes_on_screen.h"
#include "gui/core/qt_prompter.h"
#include "gui/editing/grid_view.h"
#include "gui/key_queue.h"
#include "gui/window_test_support.h"
// Qt's keyword `slots` would eat the soak state's member of that name.
#pragma push_macro("slots")
#undef slots
#include "soak/soak_checks.h"
#include "soak/soak_state.h"
#include "soak/soak_step_support.h"
#include "soak/soak_world.h"
#pragma pop_macro("slots")

namespace ryvale::test::window_soak {

namespace fs = std::filesystem;
namespace soak = ryvale::soak;

inline constexpr int kRun = 16;    // the 200m: 予選 of two heats (bibs 101-116), 決勝 built
inline constexpr int kRelay = 21;  // the 4x400mR 決勝, eight teams
inline constexpr int kJump = 31;   // the long jump, four jumpers
inline constexpr int kRoad =
    41;  // a road race (times h:mm:ss), 決勝 of eight runners (bibs 201-208)
inline constexpr int kCombined = 51;  // a combined event's points, four athletes

// The entry slots the soak read (soak::MeetState's member named as Qt's keyword).
const std::vector<soak::Slot>& EntrySlots(const soak::MeetState& m);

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
  bool yes = false;     // a box that asks is answered by its はい
  bool here() const { return !node.empty() && node[0] == '@'; }
  std::string Node() const { return here() ? node.substr(1) : node; }
  std::string Text() const;
  // The wind grid and the runner grid are the view's second grid.
  int Grid() const { return column == "WIND" || column == "RUNNER" ? 1 : 0; }
};

extern const std::vector<std::string> kWays;
// The ways out of a runner's bib by the running-order buttons.
extern const std::vector<std::string> kOrderWays;

std::vector<Action> Parse(const std::string& text);
std::string Joined(const std::vector<Action>& actions);
// An action drawn for a run number: which event, row, column, what is typed and the way out; the
// short form leaves out the ways in `left_out`.
Action Draw(std::mt19937& rng, const std::set<std::string>& left_out = {});
// The lanes of its heat an operator clicks off and on now and then after typing a bib, a lane, a
// time or a status into a track heat, to check them (none, or a few).
std::vector<Action> LanesCheckedAfter(const Action& typed, std::mt19937& rng);

// Whether the operator typed a status (its word or its short form) rather than a time or a mark.
bool IsStatusTyped(const std::string& typed);

// What broke: the kind of fault a failure's text tells (the invariant and what it names, numbers
// left out), which a run reports once and a shrunk run keeps.
std::string Reason(const std::string& why);

// What a run did: actions played by way, and the invariants checked.
struct Tally {
  std::map<std::string, int> ways;
  std::map<std::string, int> checks;
  int actions = 0;
  int typed_here = 0;
  int boxes = 0;
  int answered_by_typing = 0;  // boxes that took a key typed on after a pause as their answer
  int notices_rebuilt = 0;     // next-round notices answered yes: the final built again
  int answered_yes = 0;        // boxes answered by their はい
  int heats_received = 0;      // heats the device sent and the program stored
  int other_saves = 0;         // saves of the other copy of the program
  int failures = 0;            // actions after which an invariant broke
};

// An invariant broken after an action: the action's index and what broke.
struct Failure {
  size_t action = 0;
  std::string why;
};

// The program's boxes as they come up on screen, their texts and answers noted; an error box is
// noted and left without coming up (any is a fault).
class SoakBoxes : public Prompter {
 public:
  SoakBoxes() : before_(SetPrompter(this)) {}
  ~SoakBoxes() override { SetPrompter(before_); }
  SoakBoxes(const SoakBoxes&) = delete;
  SoakBoxes& operator=(const SoakBoxes&) = delete;

  struct Shown {
    std::string text;  // as it was last shown, the keys it held named
    MsgButtons buttons;
    MsgAnswer answer;
  };
  std::vector<Shown> shown;
  std::vector<std::string> error_boxes;
  // The text of the box up now as the soak last read it.
  std::string last_read;

  MsgAnswer Message(const std::string& text, MsgButtons buttons, MsgIcon icon,
                    const std::string& title) override {
    last_read = text;
    const MsgAnswer answer = boxes_.Message(text, buttons, icon, title);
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
  gui::QtPrompter boxes_;
  Prompter* before_;
};

// Whether a box names `typed` as typed: quoted as a cell's text (記録「48」は…), as a bib not
// entered (ナンバー 103 は…), as the input not saved (…保存されなかった入力: 48), or among the keys
// a box held (入力しなかった後続のキー: 4845 Enter).
bool NamesAsTyped(const std::string& box, const std::string& typed);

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
  // What it stored as it was finished, read then: a lane clicked off and on next may move it.
  std::optional<std::string> stored;
  bool escape = false;
  bool closed = false;
};

class WindowSoak : public MeetWindowTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  static int RoundOfTab(const std::string& tab) { return tab == "K2" ? 2 : 0; }
  static int EventOfNode(const std::string& node) { return std::stoi(node.substr(2)); }

  // ---- the cells and what they store (window_soak_cells.cpp) --------------------------------

  // Where a cell of the view stores, by its grid and column key: the table, the column.
  static std::pair<std::string, std::string> StoredIn(const OpenCell& c);
  // The value the cell's row holds in its column, as stored ("" for none).
  std::string Stored(const OpenCell& c);
  // What the text typed into the cell stores as; nothing where the program is to refuse it by
  // name (a bib of nobody in the row's heat, a time that is none).
  std::optional<std::string> Meant(const OpenCell& c, const soak::MeetState& m);
  // What the operator types into a cell of this kind, drawn from `n`: a bib of the row's heat
  // (now and then one of the other heat), a time of the event, a status, a lane, a wind, a mark,
  // a runner, a bib not entered in the round; nothing for a cell the soak does not type into.
  std::string TextFor(const std::string& node, int grid, const std::string& key,
                      const std::string& heat_text, int n);
  // The cell the open editor of grid `index` stands on, as it opens.
  OpenCell CellOf(Frm0000& w, int index);
  // The cells closed since the last look: Escape stored nothing; else what was typed stands on
  // the row it was typed on, or a box named it as typed; no cell closes with two entries joined.
  std::vector<OpenCell> JudgeClosedCells(const Action& a, const soak::MeetState& before,
                                         std::string& why);
  // The cells closed so far in the action are judged on what they store now: a writer next (the
  // checker's clicks, the device's heat, the other copy's save) may write over those very rows.
  void KeepWhatClosedCellsStored();
  // Every entry the action typed reached a cell whole, or a box named it.
  void JudgeEntries(const std::vector<OpenCell>& closed, size_t boxes_before, std::string& why);
  // Types an entry where the keyboard is, noting it among the entries typed.
  void TypeEntry(KeyQueue& keys, const std::string& text, const std::string& then = "");

  // Notes every cell editor of the window as it opens and closes, and Escape pressed in one.
  class EditorWatch : public QObject {
   public:
    EditorWatch(WindowSoak& soak, std::function<Frm0000*()> window);
    ~EditorWatch() override;
    // The editors open, each with its cell; an editor gone without closing (its window closed)
    // leaves the list.
    std::vector<std::pair<QPointer<QWidget>, OpenCell>> open;
    std::vector<OpenCell> closed;

   protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

   private:
    WindowSoak& soak_;
    std::function<Frm0000*()> window_;
  };

  // ---- the meet as stored and its invariants (window_soak_meet.cpp) -------------------------

  // Every row of a heat, in screen order: lane, place, time, status, remark.
  std::string Heat(int event, int round, int heat);
  // The lanes of the heat whose rows hold the lane's athlete (his bib entered in two lanes: one
  // athlete), and the lane itself, on a row or not.
  std::set<int64_t> LanesOfItsAthlete(int event, int round, int heat, int64_t lane);
  // Whether the lane stands on one row of the heat alone, with a lane on every row above it: the
  // checker then puts it back on that row.
  bool OnFirstFreeRowWhenOff(int event, int round, int heat, const std::string& lane);
  // The settings of the events and of the meet, which a dialog cancelled leaves alone.
  std::string Settings();
  // What the file holds set aside: (event, round, heat, athlete) with what it holds.
  using Held = std::tuple<int64_t, int, int64_t, std::string>;
  std::map<Held, std::string> HeldAside();
  // The statuses standing on rows of nobody, by row: one is for whoever is typed onto it next.
  std::map<int64_t, std::string> NobodysStatuses();
  // One held aside before, neither held now nor back on a row of his heat with his status:
  // lost. Sent by the device's heat (`device_rows`), he has it as a runner on his row would: a
  // time takes a status it contradicts; on a row the heat left over to him by his roll call, the
  // roll call decides.
  std::string LostAside(const std::map<Held, std::string>& before,
                        const std::set<int64_t>& typed_on, const std::set<int64_t>& device_rows,
                        const std::map<int64_t, std::string>& nobodys);
  // The athletes (as the soak engine keys them) on the rows of the cells closed in the action,
  // before and after it.
  std::set<soak::AthleteKey> Touched(const std::vector<OpenCell>& cells,
                                     const soak::MeetState& before, const soak::MeetState& after);
  // Every athlete the action did not type on keeps his time, status and remark; places as the
  // rules give them in every heat without a lane twice; every round settled. What was broken
  // before the action (a fault a run went on after) is judged no more.
  void CheckTheMeet(const soak::MeetState& before, const soak::MeetState& after,
                    const std::set<soak::AthleteKey>& touched, std::string& why);
  // An entry closed that names another athlete in a slot whose lane stands on a row: the row keeps
  // its time and takes the newcomer's status (the one on his row before, or the one held aside for
  // him, or none), and the one it named, left on no row, holds his status aside. A row another
  // writer wrote in the action (`written`: the device, the other copy) is not judged.
  void CheckEntriesFollowAthletes(const std::vector<OpenCell>& closed,
                                  const soak::MeetState& before, const soak::MeetState& after,
                                  const std::map<Held, std::string>& held_before,
                                  const std::set<soak::AthleteKey>& written, std::string& why);
  // Every athlete of a heat, as the soak engine keys them.
  std::set<soak::AthleteKey> HeatAthletes(const soak::MeetState& m, int event, int round, int heat);

  // ---- reaching a cell and leaving it (window_soak_ways.cpp) --------------------------------

  static bool ChooseTab(Frm0000& w, const std::string& key);
  static void ClickCell(gui::GridView* v, int row, int col);
  // The grid row holding the record `id` in column 0; -1 for none.
  static int RowOfId(const editing::GridModel& g, int64_t id);
  // The record the action's row is kept in.
  std::optional<int64_t> TargetId(const Action& a);
  // The view and round of the action, by the mouse as the operator reaches them, then a click on
  // its cell. False where the view shows no such cell.
  bool Reach(Frm0000& w, const Action& a);
  // The grid holding the keyboard, with its cell taking what `TextFor` types; nullptr for none.
  gui::GridView* KeyboardOnACell(Frm0000& w, std::string& text, int n);
  // The way out of the cell typed into; the athletes a device's heat or the other copy's save
  // wrote into `touched`, what broke of them into `why`.
  void Leave(std::unique_ptr<Frm0000>& w, const Action& a, KeyQueue& keys,
             std::set<soak::AthleteKey>& touched, std::string& why);
  // The keyboard is back on one of the window's grids (after a menu, a dialog or a box left).
  bool KeyboardOnTheGrid(Frm0000& w);
  // A running-order button of the runner grid, by its name.
  static bool PressButton(Frm0000& w, const QString& name);
  // The legs of the team (record `id`) as stored, by runner 1-8 ("" for none).
  std::vector<std::string> Legs(int64_t id);
  // The legs after a running-order button.
  void CheckOrder(const Action& a, int64_t team, int runner_row,
                  const std::vector<std::string>& was, std::string& why);

  // ---- the device and the other copy (window_soak_others.cpp) ---------------------------------

  // The photo-finish device sends the heat of the next race, as a real device does, through the
  // receiver on its port (connected at the first heat): a few lanes of the heat in an order and
  // times drawn from `n`. The lanes sent stand with the times sent.
  void DeviceHeat(Frm0000& w, int n, std::set<soak::AthleteKey>& touched, std::string& why);
  // Another copy of the program, on a connection of its own to the file, types an entry into a
  // row of the round the window shows (the 200m's 予選 where it shows none) and saves it: a time,
  // a status or a bib drawn from `n`.
  void OtherCopySaves(Frm0000& w, int n, std::set<soak::AthleteKey>& touched, std::string& why);

  // ---- the checker (window_soak_checker.cpp) ------------------------------------------------

  // A click on lane `lane` of heat `heat` in the checker; false where the view shows none.
  static bool ClickChecker(Frm0000& w, int heat, const std::string& lane);
  // A lane of a heat clicked off and on again in the checker, nothing open: where the checker puts
  // it back on the row it took it off, the heat is as it was.
  bool OffAndOn(Frm0000& w, const Action& a, std::set<soak::AthleteKey>& touched, std::string& why);

  // ---- windows that come up (window_soak_windows.cpp) ---------------------------------------

  // Answers the windows that come up while an action plays: a box by its default button (or
  // Escape) after a pause to read it, once the keys typed on blind have reached it; the dialog the
  // action opened by Escape or its キャンセル; any other is a fault, closed.
  class WindowPlay : public QObject {
   public:
    WindowPlay(WindowSoak& soak, const Action& a);
    std::string unexpected;
    int answered = 0;  // boxes the soak answered after a look

   private:
    void Look();
    WindowSoak& soak_;
    Action action_;
    QTimer timer_;
    QPointer<QWidget> answered_;
    bool dialog_met_ = false;
    int unanswered_looks_ = 0;  // looks at a box answered that stays up
  };

  // ---- playing (window_soak_test.cpp) -------------------------------------------------------

  // Plays one action on the window (made anew when the action closed it); false with `why` when
  // an invariant broke after it.
  bool Play(std::unique_ptr<Frm0000>& w, const Action& a, std::string& why);
  // What holds after every action.
  bool CheckAfter(Frm0000* w, const Action& a, const soak::MeetState& before,
                  const std::map<Held, std::string>& held_before,
                  const std::map<int64_t, std::string>& nobodys, const std::string& settings_before,
                  size_t boxes_before, size_t errors_before, std::set<soak::AthleteKey> touched,
                  const WindowPlay& play, std::string& why, bool played = true);
  // Plays the actions from the fresh meet, going on after a failure; what broke, action by action.
  std::vector<Failure> Run(const std::vector<Action>& actions);
  // The fewest of the actions up to the one that broke whose last still breaks for the same
  // reason.
  std::vector<Action> Shrink(std::vector<Action> actions, const std::string& reason);
  // A run of `count` actions drawn from its run number.
  void Soak(uint32_t number, int count, const std::set<std::string>& left_out = {});
  // Plays the actions and reports each distinct fault they find, shrunk.
  void Check(std::vector<Action> actions, const std::string& name);
  // The totals of the runs played: actions by way, invariants checked.
  void PrintTally() const;

  Tally tally_;
  SoakBoxes* boxes_ = nullptr;
  HoldClock* clock_ = nullptr;
  EditorWatch* watch_ = nullptr;
  soak::AthleteKey checked_;  // the athlete of the lane the checker way clicked
  // Where the meet's invariants broke in the run (a heat, the settle), told once.
  std::set<std::string> reported_;
  // Every entry typed in the run, and those of the action playing.
  std::set<std::string> typed_texts_;
  std::vector<std::string> entries_;
  // The rows of the heat the device sent in the action playing: an athlete it puts on a row
  // comes without what he held aside.
  std::set<int64_t> device_rows_;
  // The photo-finish device's end of the port (a pseudo-terminal), and the program's.
  int device_ = -1;
  int port_ = -1;
  // The rounds (event, round) built again in the run.
  std::set<std::pair<int, int>> rebuilt_;
  fs::path fresh_ = dir_.path() / "fresh.qrl";
  fs::path fresh_settings_ = dir_.path() / "fresh.ini";
};

}  // namespace ryvale::test::window_soak
