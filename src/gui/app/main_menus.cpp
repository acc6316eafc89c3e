#include "gui/app/main_menus.h"

#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "explorer/main_menu_table.h"
#include "gui/app/toolbar_images.h"

namespace ryvale::gui {

namespace {

using explorer::MenuEntry;
using explorer::ToolStyle;

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

void ApplyDesignState(QAction* action, const MenuEntry& e) {
  action->setObjectName(Q(e.name));
  if (!e.shortcut.empty()) action->setShortcut(QKeySequence(Q(e.shortcut)));
  if (e.Has(explorer::kMenuCheckable)) action->setCheckable(true);
  if (e.Has(explorer::kMenuChecked)) action->setChecked(true);
  if (e.Has(explorer::kMenuDisabled)) action->setEnabled(false);
  if (e.Has(explorer::kMenuHidden)) action->setVisible(false);
}

void BuildMenus(QMainWindow& window, MainCommands& out) {
  QMenuBar* bar = window.menuBar();
  for (const MenuEntry& e : explorer::MainMenuEntries()) {
    const std::string name(e.name);
    QAction* action = nullptr;
    if (explorer::IsMenu(e.name)) {
      QMenu* menu = nullptr;
      if (e.parent.empty()) {
        // The pop-ups also sit on the bar, hidden, as the menus of the window they are.
        menu = bar->addMenu(Q(e.caption));
      } else {
        menu = out.menus.at(std::string(e.parent))->addMenu(Q(e.caption));
      }
      menu->setObjectName(Q(e.name));
      out.menus[name] = menu;
      action = menu->menuAction();
    } else {
      QMenu* parent = out.menus.at(std::string(e.parent));
      action = e.IsSeparator() ? parent->addSeparator() : parent->addAction(Q(e.caption));
    }
    ApplyDesignState(action, e);
    out.menu_items[name] = action;
  }
}

void BuildToolbar(QMainWindow& window, MainCommands& out) {
  QToolBar* toolbar = window.addToolBar(QStringLiteral("tlbMain"));
  toolbar->setObjectName("tlbMain");
  toolbar->setMovable(false);
  toolbar->setFloatable(false);
  toolbar->setIconSize(QSize(kToolbarImageSize, kToolbarImageSize));
  toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  // The toolbar shows and hides through the View menu only.
  toolbar->toggleViewAction()->setEnabled(false);
  toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
  out.toolbar = toolbar;

  QActionGroup* view_group = nullptr;
  for (const explorer::ToolButtonEntry& b : explorer::MainToolbarEntries()) {
    if (b.style == ToolStyle::kSeparator) {
      toolbar->addSeparator();
      continue;
    }
    // Own actions, not the menu items': buttons and items are enabled separately.
    auto* action = new QAction(ToolbarIcon(b.image), Q(b.caption), toolbar);
    action->setObjectName(Q(b.key));
    action->setData(Q(b.key));
    action->setToolTip(Q(b.tooltip));
    if (b.style == ToolStyle::kButtonGroup) {
      if (!view_group) {
        view_group = new QActionGroup(toolbar);
        // Pressing the pressed button keeps it pressed; the window may still raise both.
        view_group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
      }
      action->setCheckable(true);
      view_group->addAction(action);
    }
    if (b.style == ToolStyle::kDropDown) {
      auto* menu = new QMenu(toolbar);
      menu->setObjectName(Q(b.key));
      for (const explorer::ToolMenuEntry& m : explorer::MainToolbarMenuEntries()) {
        if (m.button != b.key) continue;
        QAction* entry = menu->addAction(Q(m.key));
        entry->setObjectName(Q(m.key));
        entry->setData(Q(m.key));
        out.buttons[std::string(m.key)] = entry;
      }
      action->setMenu(menu);
    }
    toolbar->addAction(action);
    if (b.style == ToolStyle::kDropDown) {
      // The body runs the button's own command at once; the arrow offers the entries.
      if (auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action))) {
        button->setPopupMode(QToolButton::MenuButtonPopup);
      }
    }
    out.buttons[std::string(b.key)] = action;
  }
}

}  // namespace

MainCommands BuildMainCommands(QMainWindow& window) {
  MainCommands out;
  BuildMenus(window, out);
  BuildToolbar(window, out);
  return out;
}

}  // namespace ryvale::gui
