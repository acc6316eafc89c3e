// The window soak's actions: their text (a replay), the draw of a run's actions from its run
// number, and the reason a failure's text tells.

#include <algorithm>
#include <cctype>
#include <random>
#include <sstream>

#include "gui/window_soak.h"

namespace ryvale::test::window_soak {

std::string Action::Text() const {
  const std::string row =
      heat > 1 ? std::to_string(heat) + "." + std::to_string(place) : std::to_string(place);
  return node + " " + tab + " " + row + " " + column + " " + typed + " " + way +
         (escape ? " esc" : "") + (yes ? " yes" : "");
}

// "altclick": Alt and a menu's letter over the open cell, then a click on another cell and the
// next entry typed there; "device": the photo-finish device sends the next race's heat while the
// cell is open, then Enter; "other": the other copy of the program saves an entry of the round
// while the cell is open, then Enter.
const std::vector<std::string> kWays = {
    "enter",   "tab",    "click", "roundtab", "wheel",  "f6",       "explorer", "entry",
    "checker", "f5",     "menu",  "close",    "escape", "list",     "altmenu",  "eventdialog",
    "print",   "altesc", "alte",  "blind",    "pause",  "altclick", "device",   "other"};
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
    for (std::string more; in >> more;) {
      a.escape = a.escape || more == "esc";
      a.yes = a.yes || more == "yes";
    }
    out.push_back(a);
  }
  return out;
}

std::string Joined(const std::vector<Action>& actions) {
  std::string out;
  for (const Action& a : actions) out += (out.empty() ? "" : "; ") + a.Text();
  return out;
}

Action Draw(std::mt19937& rng, const std::set<std::string>& left_out) {
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // The words and their short forms (dq, dns, dnf, nm), as the operator types them.
  const std::vector<std::string> statuses = {"失格", "欠場", "棄権", "dq", "dns", "dnf", "nm"};
  const auto status = [&] { return statuses[static_cast<size_t>(pick(7))]; };
  Action a;
  const int event = pick(11);
  a.place = 1 + pick(8);
  do {
    a.way = kWays[static_cast<size_t>(pick(static_cast<int>(kWays.size())))];
  } while (left_out.count(a.way));
  a.escape = pick(4) == 0;
  // Now and then a box that asks is answered yes.
  a.yes = !a.escape && pick(6) == 0;
  if (event == 0 || event == 1) {
    a.node = "C4000016";
    a.tab = pick(3) == 0 ? "K2" : "K0";
    if (a.tab == "K0") a.heat = 1 + pick(2);
    const int kind = pick(6);
    if (kind <= 1) {
      a.column = "NUMBER";
      a.typed = std::to_string(101 + pick(16));
    } else if (kind == 2) {
      a.column = "SK";
      a.typed = status();
    } else if (kind == 3 && pick(2) == 0) {
      a.column = "WIND";
      a.place = a.heat;
      a.heat = 1;
      a.typed = std::to_string(pick(50) - 20);
    } else if (kind == 4 && pick(2) == 0) {
      // A status typed as the time.
      a.column = "REC";
      a.typed = status();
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
      a.typed = status();
    } else {
      a.column = "REC";
      a.typed = std::to_string(3100 + pick(400));
    }
  } else if (event == 3 || event == 9) {
    // The long jump (wind measured): a mark, a mark with its wind, a foul, a status; or a
    // combined event's points.
    const bool combined = event == 9;
    a.node = combined ? "C5000051" : "C5000031";
    a.tab = "F0";
    a.place = 1 + pick(4);
    a.column = "REC";
    const int kind = pick(6);
    if (combined) {
      a.typed = kind == 0 ? status() : std::to_string(4000 + pick(3000));
    } else if (kind <= 1) {
      a.typed = std::to_string(600 + pick(200));
    } else if (kind == 2) {
      a.typed = std::to_string(600 + pick(200)) + (pick(2) ? "+" : "-") +
                std::to_string(pick(30) + (pick(2) ? 0 : 10));
    } else if (kind == 3) {
      a.typed = pick(2) ? "x" : "×";
    } else {
      a.typed = status();
    }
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
      a.typed = status();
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
    a.yes = false;
  }
  // Often the next entry is typed where the keyboard is (the next row after Enter).
  if (a.column != "CHECKER" && pick(3) == 0) a.node = "@" + a.node;
  return a;
}

std::vector<Action> LanesCheckedAfter(const Action& typed, std::mt19937& rng) {
  // Where statuses come and go, lanes taken off and put back move places most: a heat of the
  // 200m's rounds or the relay's, typed into by row.
  const std::string node = typed.Node();
  const bool track = node == "C4000016" || node == "C4000021";
  const bool by_row = typed.column == "NUMBER" || typed.column == "LANE" || typed.column == "REC" ||
                      typed.column == "SK";
  if (!track || !by_row || rng() % 2 != 0) return {};
  std::vector<Action> out(1 + rng() % 3);
  for (Action& a : out) {
    a.node = node;
    a.tab = typed.tab;
    a.heat = typed.heat;
    a.column = "CHECKER";
    a.typed = std::to_string(1 + rng() % 8);
    a.way = "offon";
  }
  return out;
}

bool IsStatusTyped(const std::string& typed) {
  static const std::set<std::string> kWords = {"失格", "欠場", "棄権", "途棄", "記ﾅｼ"};
  return kWords.count(soak::StatusOf(typed)) > 0;
}

std::string Reason(const std::string& why) {
  // What broke is told before its first ':' or ',', with the word after it; the words that hold
  // a number (an event, a tab, a lane, a time) are left out: the same fault names others in a
  // shorter run.
  const auto has_digit = [](const std::string& word) {
    return std::any_of(word.begin(), word.end(),
                       [](unsigned char ch) { return std::isdigit(ch) != 0; });
  };
  const size_t cut = why.find_first_of(",:");
  std::istringstream head(why.substr(0, cut));
  std::string reason;
  for (std::string word; head >> word;)
    if (!has_digit(word)) reason += (reason.empty() ? "" : " ") + word;
  if (cut != std::string::npos) {
    std::istringstream rest(why.substr(cut + 1));
    std::string next;
    if (rest >> next && !has_digit(next)) reason += ": " + next;
  }
  return reason;
}

}  // namespace ryvale::test::window_soak
