// The window soak's cells: where each stores, what the text typed into it stores as, what the
// operator types into a cell of each kind, the watch on every cell editor as it opens and closes,
// and the judgement of each cell as it closes.

#include <QApplication>
#include <QKeyEvent>
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "gui/editing/grid_view.h"
#include "gui/window_soak.h"
#include "views/relay_entry_grid.h"

namespace ryvale::test::window_soak {

using ryvale::Database;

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

std::pair<std::string, std::string> WindowSoak::StoredIn(const OpenCell& c) {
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

std::string WindowSoak::Stored(const OpenCell& c) {
  const auto [table, column] = StoredIn(c);
  if (column.empty()) return "";
  return Database(file_)
      .QueryText("SELECT [" + column + "] FROM [" + table + "] WHERE [ID] = ?", c.id)
      .value_or("");
}

std::optional<std::string> WindowSoak::Meant(const OpenCell& c, const soak::MeetState& m) {
  const auto [table, column] = StoredIn(c);
  const std::string& t = c.text;
  if (t.empty()) return std::string();
  // A status word typed as a time or a mark stands in 失棄 and leaves no time.
  const std::string status = soak::StatusOf(t);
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
      if (c.key == "SK") return status;
      if (c.key == "REC") {
        if (IsStatusTyped(t)) return std::string();
        const soak::Opt time = soak::StoredTime(m, event, round, t);
        if (!time) return std::nullopt;
        return std::to_string(*time);
      }
    }
    if (column == "風") return std::to_string(std::stoi(t));
    if (table == "マスタ_フィールド") {
      if (IsStatusTyped(t)) return std::string();
      // A mark typed with its wind (612+15): the mark; a foul is no mark, to be refused by name.
      const std::string mark = t.substr(0, t.find_first_of("+-", 1));
      if (mark.empty() || mark.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
      return std::to_string(std::stoll(mark));
    }
    return t;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::string WindowSoak::TextFor(const std::string& node, int grid, const std::string& key,
                                const std::string& heat_text, int n) {
  const std::vector<std::string> statuses = {"失格", "欠場", "棄権", "dq", "dns", "dnf", "nm"};
  const int event = EventOfNode(node);
  n = std::abs(n);  // drawn from a wind too, which may be negative
  if (node.rfind("C4", 0) == 0 && grid == 0) {
    if (key == "NUMBER" && event == kRoad) return std::to_string(201 + n % 8);
    if (key == "NUMBER") {
      const int heat = std::max(1, std::atoi(heat_text.c_str()));
      return std::to_string(100 + 8 * ((n % 5 == 0 ? heat : heat - 1) % 2) + 1 + n % 8);
    }
    if (key == "LANE" && event == kRelay) return std::to_string(1 + n % 8);
    if (key == "SK") return statuses[static_cast<size_t>(n % 7)];
    if (key == "REC" && event == kRoad) {
      return "1" + std::to_string(10 + n % 40) + std::to_string(10 + n % 50);
    }
    if (key == "REC") return std::to_string((event == kRelay ? 3100 : 2000) + n % 400);
    return "";
  }
  if (node.rfind("C4", 0) == 0 && key == "WIND") return std::to_string(n % 50 - 20);
  if (node.rfind("C5", 0) == 0 && key == "REC" && event == kCombined)
    return std::to_string(4000 + n % 3000);
  if (node.rfind("C5", 0) == 0 && key == "REC") {
    // A mark, now and then with its wind.
    return std::to_string(600 + n % 200) +
           (n % 3 == 0 ? (n % 2 ? "+" : "-") + std::to_string(n % 25) : std::string());
  }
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

OpenCell WindowSoak::CellOf(Frm0000& w, int index) {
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
      c.newer =
          Database(file_).QueryInt("SELECT IFNULL(MAX([ID]), 0) FROM [" + table + "]").value_or(0);
    }
  }
  c.boxes = boxes_ ? boxes_->shown.size() : 0;
  return c;
}

WindowSoak::EditorWatch::EditorWatch(WindowSoak& soak, std::function<Frm0000*()> window)
    : soak_(soak), window_(std::move(window)) {
  qApp->installEventFilter(this);
}

WindowSoak::EditorWatch::~EditorWatch() { qApp->removeEventFilter(this); }

bool WindowSoak::EditorWatch::eventFilter(QObject* watched, QEvent* event) {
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
  } else if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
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

std::vector<OpenCell> WindowSoak::JudgeClosedCells(const Action& a, const soak::MeetState& before,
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
      again = again || (cells[j].id == c.id && cells[j].grid == c.grid && cells[j].key == c.key &&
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
    const std::string now = c.stored ? *c.stored : Stored(cell);
    if (c.escape) {
      ++tally_.checks["Escape stores nothing"];
      if (now != c.before) {
        why = "Escape stored " + (now.empty() ? std::string("nothing over ") + c.before : now) +
              " in " + c.node + " " + c.key;
      }
      continue;
    }
    if (c.text == c.before || c.text.empty()) continue;
    // What the cell closed with was typed into it as one entry: never an entry joined to the
    // text another left open in it.
    ++tally_.checks["no cell closes with two entries joined"];
    if (!typed_texts_.count(c.text)) {
      why = "two entries joined: " + c.node + " " + c.tab + " " + c.key + " closed with " + c.text;
      continue;
    }
    ++tally_.checks["typed stands or is named"];
    std::string named;
    if (boxes_) {
      for (size_t i = c.boxes; i < boxes_->shown.size(); ++i) named += boxes_->shown[i].text + "\n";
    }
    bool told = false;
    if (boxes_) {
      for (size_t i = c.boxes; i < boxes_->shown.size(); ++i)
        told = told || NamesAsTyped(boxes_->shown[i].text, c.text);
    }
    const std::optional<std::string> meant = Meant(c, before);
    const std::string status = soak::StatusOf(c.text);
    if (meant && now == *meant && !told &&
        (table == "マスタ_トラック記録" || table == "マスタ_フィールド")) {
      // A status word typed as a time or a mark stands in 失棄; a mark's wind in 風.
      std::string also, want;
      if (c.key == "REC" && IsStatusTyped(c.text)) {
        also = "失格棄権";
        want = status;
      } else if (table == "マスタ_フィールド" &&
                 c.text.find_first_of("+-", 1) != std::string::npos) {
        also = "風";
        want = std::to_string(std::stoi(c.text.substr(c.text.find_first_of("+-", 1))));
      }
      if (!also.empty()) {
        const std::string has =
            Database(file_)
                .QueryText("SELECT [" + also + "] FROM [" + table + "] WHERE [ID] = ?", cell.id)
                .value_or("");
        // The checker's click may have taken the athlete and his status off the row since.
        const bool off = a.way == "checker" && also == "失格棄権" && has.empty();
        if (has != want && !off) {
          why = c.node + " " + c.tab + " " + c.key + ": typed " + c.text + ", " + also + " " +
                (has.empty() ? "nothing" : has) + ", meant " + want;
        }
        continue;
      }
    }
    if ((meant && now == *meant) || told) continue;
    // The checker's slot clicked (lane 8) takes lane 8 out of the row that holds it; a status
    // saved on that row goes aside with him, or stays with him on his other row.
    if (a.way == "checker" && (c.key == "NUMBER" || c.key == "LANE") && meant == "8" && now.empty())
      continue;
    if (a.way == "checker" && c.key == "SK" && now.empty()) {
      bool went = false;
      for (const auto& [h, held] : HeldAside()) went = went || held == status;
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

void WindowSoak::KeepWhatClosedCellsStored() {
  for (OpenCell& c : watch_->closed) {
    if (c.id && !c.stored) c.stored = Stored(c);
  }
}

void WindowSoak::TypeEntry(KeyQueue& keys, const std::string& text, const std::string& then) {
  if (text.empty()) return;
  entries_.push_back(text);
  typed_texts_.insert(text);
  keys.Type(QString::fromStdString(text + then));
}

void WindowSoak::JudgeEntries(const std::vector<OpenCell>& closed, size_t boxes_before,
                              std::string& why) {
  if (!why.empty()) return;
  for (const std::string& entry : std::exchange(entries_, {})) {
    ++tally_.checks["every entry reaches its cell or a box"];
    bool reached = false;
    for (const OpenCell& c : closed) reached = reached || c.text == entry;
    for (const auto& [editor, cell] : watch_->open)
      reached =
          reached || (editor && gui::GridItemDelegate::EditorText(editor).toStdString() == entry);
    for (size_t i = boxes_before; i < boxes_->shown.size(); ++i)
      reached = reached || NamesAsTyped(boxes_->shown[i].text, entry);
    if (!reached) {
      why = "the entry " + entry + " reached no cell whole, and no box named it";
      return;
    }
  }
}

}  // namespace ryvale::test::window_soak
