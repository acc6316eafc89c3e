#include "gui/explorer/navigation_binding.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <utility>

namespace ryvale::gui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

void SetHighlight(QAbstractItemView* grid, bool focus_only) {
  if (!grid) return;
  QPalette p = grid->palette();
  if (focus_only) {
    // Without the focus the selection looks like any other cell.
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Inactive, QPalette::Base));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Inactive, QPalette::Text));
  } else {
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
  }
  grid->setPalette(p);
}

}  // namespace

NavigationBinding::NavigationBinding(NavigationWidgets widgets, Database& db, QObject* parent)
    : QObject(parent), w_(std::move(widgets)), nav_(*w_.tree, *this, db) {
  controls_.widgets = w_.controls;
  controls_.widgets["treExplorer"] = w_.tree;
  if (w_.lblTitle) controls_.widgets["lblTitle"] = w_.lblTitle;
  if (w_.tabRound) controls_.widgets["tabRound"] = w_.tabRound;
  if (w_.chkKana) controls_.widgets["chkKana"] = w_.chkKana;
  controls_.lblTitle = w_.lblTitle;
  controls_.empty_main_grid = w_.empty_main_grid;

  ExplorerTreeView* tree = w_.tree;
  tree->SetPressGate([this] { return !w_.save_open_cells || w_.save_open_cells(); });
  connect(tree, &ExplorerTreeView::NodeClicked, this, [this](const QString& key) {
    if (!w_.save_open_cells || w_.save_open_cells()) nav_.treExplorer_NodeClick(key.toStdString());
    // The explorer marks the view shown: the one chosen, or the one the operator stays on. (A
    // grouping node only opens or closes.)
    if (key.startsWith('C')) MarkViewShown();
  });
  connect(tree, &ExplorerTreeView::MouseDown, this, [this](int button, const QString& key) {
    nav_.treExplorer_MouseDown(static_cast<explorer::MouseButton>(button), key.toStdString());
  });
  connect(tree, &ExplorerTreeView::GotFocus, this, [this] { nav_.treExplorer_GotFocus(); });
  if (w_.tabRound) {
    // A click chooses the tab before it shows; a click on the tab shown changes nothing.
    connect(w_.tabRound, &QTabBar::tabBarClicked, this, [this](int index) {
      // Only the left button changes the tab.
      if (index >= 0 && index != w_.tabRound->currentIndex() && w_.save_open_cells &&
          (QApplication::mouseButtons() & Qt::LeftButton)) {
        w_.save_open_cells();
      }
      tab_chosen_ = true;
      QMetaObject::invokeMethod(
          this, [this] { tab_chosen_ = false; }, Qt::QueuedConnection);
    });
    connect(w_.tabRound, &QTabBar::currentChanged, this, [this](int) {
      if (tabs_from_code_) return;
      // The operator going from tab to tab comes back to where they left each one.
      const bool chosen = std::exchange(tab_chosen_, false);
      if (chosen && w_.leave_round_tab) w_.leave_round_tab();
      nav_.tabRound_Click();
      if (chosen && w_.back_on_round_tab) w_.back_on_round_tab();
    });
    w_.tabRound->installEventFilter(this);
  }
  if (w_.chkKana) {
    connect(w_.chkKana, &QCheckBox::clicked, this, [this] { nav_.chkKana_Click(); });
  }
}

void NavigationBinding::ConnectViewMenu() {
  const MainCommands& c = *w_.commands;
  connect(c.Item("mnuViewBack"), &QAction::triggered, this, [this] { nav_.mnuViewBack_Click(); });
  connect(c.Item("mnuViewForward"), &QAction::triggered, this,
          [this] { nav_.mnuViewForward_Click(); });
  connect(c.Item("mnuViewChange"), &QAction::triggered, this,
          [this] { nav_.mnuViewChange_Click(); });
  connect(c.Item("mnuViewSortShigi"), &QAction::triggered, this,
          [this] { nav_.mnuViewSortShigi_Click(); });
  connect(c.Item("mnuViewSortKiroku"), &QAction::triggered, this,
          [this] { nav_.mnuViewSortKiroku_Click(); });
  connect(c.Item("mnuViewRedraw"), &QAction::triggered, this,
          [this] { nav_.mnuViewRedraw_Click(); });
  connect(c.menus.at("mnuView"), &QMenu::aboutToShow, this, [this] { nav_.mnuView_Click(); });
}

void NavigationBinding::ConnectNavigationButtons() {
  const MainCommands& c = *w_.commands;
  // The buttons take no focus: an open cell is still open when they are clicked, and its entry
  // would otherwise reach the saver of the view they draw.
  const auto gated = [this](auto&& go) {
    return [this, go] {
      if (!w_.save_open_cells || w_.save_open_cells()) go();
    };
  };
  connect(c.Button("戻る"), &QAction::triggered, this, gated([this] { nav_.mnuViewBack_Click(); }));
  connect(c.Button("進む"), &QAction::triggered, this,
          gated([this] { nav_.mnuViewForward_Click(); }));
  connect(c.Button("最新情報"), &QAction::triggered, this,
          gated([this] { nav_.mnuViewRedraw_Click(); }));
  connect(c.Button("エントリ"), &QAction::triggered, this,
          gated([this] { nav_.ViewChange("C2"); }));
  connect(c.Button("記録入力"), &QAction::triggered, this,
          gated([this] { nav_.ViewChange("C4"); }));
}

void NavigationBinding::ConnectBarItems(QWidget* toolbar, QWidget* status_bar,
                                        std::function<void()> size_controls) {
  const MainCommands& c = *w_.commands;
  auto bind = [&](const char* item, QWidget* bar) {
    if (!bar) return;
    QAction* action = c.Item(item);
    connect(action, &QAction::triggered, this, [action, bar, size_controls] {
      bar->setVisible(action->isChecked());
      if (size_controls) size_controls();
    });
  };
  bind("mnuViewToolbar", toolbar);
  bind("mnuViewStatusBar", status_bar);
  bind("mnuViewExplBar", w_.tree);
}

void NavigationBinding::SetRoundTabs(const std::vector<std::pair<std::string, std::string>>& tabs,
                                     const std::string& selected) {
  if (!w_.tabRound) return;
  tabs_from_code_ = true;
  while (w_.tabRound->count() > 0) w_.tabRound->removeTab(0);
  for (const auto& [key, caption] : tabs) {
    const int i = w_.tabRound->addTab(Q(caption));
    w_.tabRound->setTabData(i, Q(key));
  }
  int index = -1;
  for (int i = 0; i < w_.tabRound->count(); ++i) {
    if (w_.tabRound->tabData(i).toString().toStdString() == selected) index = i;
  }
  if (index >= 0) w_.tabRound->setCurrentIndex(index);
  tabs_from_code_ = false;
}

void NavigationBinding::SelectRoundTab(const std::string& key) {
  if (!w_.tabRound) return;
  for (int i = 0; i < w_.tabRound->count(); ++i) {
    if (w_.tabRound->tabData(i).toString().toStdString() != key) continue;
    if (w_.tabRound->currentIndex() == i) {
      nav_.tabRound_Click();
    } else {
      w_.tabRound->setCurrentIndex(i);
    }
    return;
  }
}

void NavigationBinding::ChooseRoundTab(int index) {
  if (!w_.tabRound || index == w_.tabRound->currentIndex()) return;
  const int tabs = w_.tabRound->count();
  if (w_.save_open_cells) w_.save_open_cells();
  // A refused save draws the view again; one whose record went takes the tabs away.
  if (!w_.tabRound->isVisible() || w_.tabRound->count() != tabs) return;
  tab_chosen_ = true;
  w_.tabRound->setCurrentIndex(index);
  tab_chosen_ = false;
}

bool NavigationBinding::eventFilter(QObject* watched, QEvent* event) {
  if (watched != w_.tabRound || event->type() != QEvent::Wheel || wheel_turning_) {
    return QObject::eventFilter(watched, event);
  }
  // The tab bar reads the turn (its steps, the tabs it may go to) without drawing anything; the
  // tab it points at is then chosen as a click chooses it.
  const int from = w_.tabRound->currentIndex();
  wheel_turning_ = true;
  tabs_from_code_ = true;
  QApplication::sendEvent(w_.tabRound, event);
  const int to = w_.tabRound->currentIndex();
  if (to != from) w_.tabRound->setCurrentIndex(from);
  tabs_from_code_ = false;
  wheel_turning_ = false;
  if (to != from && to >= 0) ChooseRoundTab(to);
  return true;
}

void NavigationBinding::MarkViewShown() {
  const std::string& shown = nav_.CurrentNodeKey();
  if (shown.empty() || !w_.tree->Exists(shown) || w_.tree->SelectedKey() == shown) return;
  w_.tree->Select(shown);
}

void NavigationBinding::SetTitle(const std::string& text) {
  if (w_.lblTitle) w_.lblTitle->setText(Q(text));
}

void NavigationBinding::SetGridHighlightFocusOnly(bool focus_only) {
  SetHighlight(w_.vsgGrid0, focus_only);
  SetHighlight(w_.vsgGrid1, focus_only);
}

std::string NavigationBinding::SelectedTabKey() const {
  if (!w_.tabRound || w_.tabRound->currentIndex() < 0) return {};
  return w_.tabRound->tabData(w_.tabRound->currentIndex()).toString().toStdString();
}

bool NavigationBinding::KanaChecked() const {
  return w_.chkKana && w_.chkKana->checkState() != Qt::Unchecked;
}

void NavigationBinding::ApplyMenuState(const explorer::MenuState& state) {
  gui::ApplyMenuState(*w_.commands, state, controls_);
}

void NavigationBinding::ShowEmptyView() {
  if (w_.tabRound) w_.tabRound->hide();
  if (w_.chkKana) w_.chkKana->hide();
  if (w_.empty_main_grid) w_.empty_main_grid();
  if (w_.show_empty_view) w_.show_empty_view();
}

void NavigationBinding::FocusMainGrid() {
  if (w_.focus_main_grid) {
    w_.focus_main_grid();
  } else if (w_.vsgGrid0) {
    w_.vsgGrid0->setFocus();
  }
}

void NavigationBinding::MarkPlace() {
  if (w_.mark_place) w_.mark_place();
}

void NavigationBinding::ReturnToPlace() {
  if (w_.return_to_place) w_.return_to_place();
}

void NavigationBinding::FocusTree() { w_.tree->setFocus(); }

void NavigationBinding::ShowTreePopup() {
  if (w_.show_tree_popup) {
    w_.show_tree_popup();
    return;
  }
  auto it = w_.commands->menus.find("mnuPup2");
  if (it != w_.commands->menus.end()) it->second->popup(QCursor::pos());
}

void NavigationBinding::UndoStackClear() {
  if (w_.undo_stack_clear) w_.undo_stack_clear();
}

void NavigationBinding::ResetGridArea() {
  if (w_.tabRound) w_.tabRound->hide();
  for (const char* name : {"fraGrid1", "vsgChecker"}) {
    auto it = controls_.widgets.find(name);
    if (it != controls_.widgets.end() && it->second) it->second->hide();
  }
  if (w_.reset_grid_area) w_.reset_grid_area();
}

}  // namespace ryvale::gui
