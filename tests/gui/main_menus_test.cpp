#include "gui/app/main_menus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "explorer/main_menu_table.h"
#include "explorer/menu_state.h"
#include "gui/explorer/menu_state_apply.h"
#include "gui/app/toolbar_images.h"
#include "support/temp_dir.h"

namespace {

using ryvale::gui::BuildMainCommands;
using ryvale::gui::MainCommands;

QString Q(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QStringList Names(const QList<QAction*>& actions) {
  QStringList names;
  for (const QAction* a : actions) names << a->objectName();
  return names;
}

class MainMenus : public ::testing::Test {
 protected:
  QMainWindow window;
  MainCommands cmds = BuildMainCommands(window);
};

TEST_F(MainMenus, EveryMenuHoldsTheTableItemsInOrder) {
  QStringList bar;
  for (const auto& e : ryvale::explorer::MainMenuEntries()) {
    if (e.parent.empty()) bar << Q(e.name);
  }
  EXPECT_EQ(Names(window.menuBar()->actions()), bar);
  for (const auto& [name, menu] : cmds.menus) {
    QStringList expected;
    for (const auto& e : ryvale::explorer::MainMenuEntries()) {
      if (e.parent == name) expected << Q(e.name);
    }
    EXPECT_EQ(Names(menu->actions()), expected) << name;
  }
  EXPECT_EQ(cmds.menu_items.size(), ryvale::explorer::MainMenuEntries().size());
  EXPECT_THROW(cmds.Item("mnuNoSuchItem"), std::out_of_range);
}

TEST_F(MainMenus, ItemsCarryTheirCaptionShortcutAndDesignState) {
  struct Case {
    const char* name;
    const char* text;
    QKeySequence shortcut;
    bool visible, enabled, checkable, checked;
  };
  const Case cases[] = {
      {"mnuFileNew", "新規作成(&N)", QKeySequence(Qt::CTRL | Qt::Key_N), true, true, false, false},
      {"mnuEditCopy", "コピー(&C)", QKeySequence(Qt::CTRL | Qt::Key_C), true, true, false, false},
      {"mnuViewRedraw", "最新の情報に更新(&R)", QKeySequence(Qt::Key_F5), true, true, false, false},
      {"mnuDenkoDenko", "電光掲示用ファイル出力", QKeySequence(Qt::Key_F12), true, true, false,
       false},
      {"mnuEditPasteSpecial", "形式を選択して貼り付け(&S)", {}, false, true, false, false},
      {"mnuHanteiOffline", "切断(&O)", {}, true, false, false, false},
      {"mnuViewExplBar", "エクスプローラ バー(&E)", {}, true, true, true, true},
      {"mnuViewSortShigi", "試技順", {}, true, true, true, false},
      {"mnuSpetialHoshu", "保守用", {}, false, true, false, false},
      {"mnuHelpBar0", "", {}, false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QAction* a = cmds.Item(c.name);
    EXPECT_EQ(a->text(), QString::fromUtf8(c.text));
    EXPECT_EQ(a->shortcut(), c.shortcut);
    EXPECT_EQ(a->isVisible(), c.visible);
    EXPECT_EQ(a->isCheckable(), c.checkable);
    EXPECT_EQ(a->isChecked(), c.checked);
    // Qt disables what it hides; the enabled state shows once the item is shown.
    if (!c.visible) {
      EXPECT_FALSE(a->isEnabled());
      a->setVisible(true);
    }
    EXPECT_EQ(a->isEnabled(), c.enabled);
  }
  EXPECT_TRUE(cmds.Item("mnuFileBar0")->isSeparator());
  EXPECT_FALSE(cmds.Item("mnuFileClose")->isSeparator());
}

TEST_F(MainMenus, SubmenusAndPopupsHangWhereTheTableSays) {
  EXPECT_EQ(cmds.Item("mnuViewSort")->menu(), cmds.menus.at("mnuViewSort"));
  EXPECT_EQ(cmds.menus.at("mnuViewSort")->actions().size(), 2);
  EXPECT_EQ(cmds.menus.at("mnuPup1Kirokusho2")->actions().size(), 2);
  EXPECT_EQ(cmds.menus.at("mnuSpetialHoshu")->actions().size(), 7);

  // The pop-ups are never offered on the bar, but open in full at the mouse.
  for (const char* popup : {"mnuPup1", "mnuPup2"}) {
    QMenu* menu = cmds.menus.at(popup);
    EXPECT_FALSE(menu->menuAction()->isVisible()) << popup;
    EXPECT_TRUE(menu->title().isEmpty()) << popup;
  }
  EXPECT_EQ(cmds.menus.at("mnuPup1")->actions().size(), 23);
  EXPECT_EQ(cmds.menus.at("mnuPup2")->actions().size(), 11);
  EXPECT_FALSE(cmds.Item("mnuPup1Sort")->isVisible());
  EXPECT_TRUE(cmds.Item("mnuPup1Cut")->isVisible());
}

// Alt and a letter run the one item it stands for: no menu offers the same mnemonic twice among
// the items it shows, with no meet, with one open and in the state of every view.
TEST_F(MainMenus, NoMenuShowsAMnemonicTwice) {
  const auto mnemonic = [](const QString& text) -> QChar {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
      if (text[i] != '&') continue;
      if (text[i + 1] != '&') return text[i + 1].toUpper();
      ++i;  // "&&" is a shown "&"
    }
    return {};
  };
  // The pop-ups open only over a view, once its state is applied.
  const auto check = [&](const char* state, bool popups) {
    std::vector<std::pair<std::string, QList<QAction*>>> menus = {
        {"the menu bar", window.menuBar()->actions()}};
    for (const auto& [name, menu] : cmds.menus) {
      if (popups || name.rfind("mnuPup", 0) != 0) menus.emplace_back(name, menu->actions());
    }
    for (const auto& [name, actions] : menus) {
      std::map<QChar, QString> seen;
      for (const QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible()) continue;
        const QChar m = mnemonic(a->text());
        if (m.isNull()) continue;
        const auto [it, fresh] = seen.emplace(m, a->objectName());
        EXPECT_TRUE(fresh) << state << ", " << name << ": &" << QString(m).toStdString() << " of "
                           << it->second.toStdString() << " and " << a->objectName().toStdString();
      }
    }
  };
  // The states accumulate as they do on screen: no meet, a meet opened, then each view.
  ryvale::gui::ApplyMenuState(cmds, ryvale::explorer::MenuSet00());
  check("no meet", false);
  ryvale::gui::ApplyMenuState(cmds, ryvale::explorer::MenuSet01("", ""));
  check("a meet opened", false);
  for (int view : {1, 2, 4, 5, 6, 7, 8}) {
    ryvale::gui::ApplyMenuState(cmds, ryvale::explorer::MenuSetView(view, "K0"));
    check(("view " + std::to_string(view)).c_str(), true);
  }
}

TEST_F(MainMenus, ToolbarButtonsInOrderWithKeysTooltipsAndImages) {
  ASSERT_NE(cmds.toolbar, nullptr);
  EXPECT_EQ(cmds.toolbar->objectName(), "tlbMain");
  EXPECT_EQ(cmds.toolbar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  const QList<QAction*> actions = cmds.toolbar->actions();
  const auto table = ryvale::explorer::MainToolbarEntries();
  ASSERT_EQ(static_cast<size_t>(actions.size()), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(i);
    const QAction* a = actions[static_cast<qsizetype>(i)];
    if (table[i].style == ryvale::explorer::ToolStyle::kSeparator) {
      EXPECT_TRUE(a->isSeparator());
      continue;
    }
    EXPECT_EQ(a, cmds.Button(std::string(table[i].key)));
    EXPECT_EQ(a->data().toString(), Q(table[i].key));
    EXPECT_EQ(a->text(), Q(table[i].caption));
    EXPECT_EQ(a->toolTip(), Q(table[i].tooltip));
    EXPECT_FALSE(a->icon().isNull());
  }
  EXPECT_EQ(cmds.Button("削除")->text(), QString::fromUtf8("行削除"));
}

TEST_F(MainMenus, ButtonsAndMenuItemsAreSwitchedApart) {
  // In the meet-record view the delete button is offered while the Edit item is not.
  QAction* button = cmds.Button("削除");
  QAction* item = cmds.Item("mnuEditDelRow");
  EXPECT_NE(button, item);
  item->setEnabled(false);
  EXPECT_TRUE(button->isEnabled());
}

TEST_F(MainMenus, ViewButtonsPressOneAtATimeAndCanBothBeRaised) {
  QAction* entry = cmds.Button("エントリ");
  QAction* record = cmds.Button("記録入力");
  ASSERT_TRUE(entry->isCheckable());
  ASSERT_TRUE(record->isCheckable());
  EXPECT_FALSE(entry->isChecked());
  EXPECT_FALSE(record->isChecked());
  entry->setChecked(true);
  record->setChecked(true);
  EXPECT_FALSE(entry->isChecked());
  // Clicking the pressed button keeps it pressed.
  record->trigger();
  EXPECT_TRUE(record->isChecked());
  record->setChecked(false);
  EXPECT_FALSE(entry->isChecked());
  EXPECT_FALSE(record->isChecked());
}

TEST_F(MainMenus, BatchButtonDropsDownItsEntries) {
  QAction* batch = cmds.Button("一括処理");
  auto* button = qobject_cast<QToolButton*>(cmds.toolbar->widgetForAction(batch));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
  ASSERT_NE(batch->menu<QMenu*>(), nullptr);
  const QList<QAction*> entries = batch->menu<QMenu*>()->actions();
  ASSERT_EQ(entries.size(), 2);
  EXPECT_EQ(entries[0], cmds.Button("一括処理実行"));
  EXPECT_EQ(entries[1], cmds.Button("一括処理設定"));
  EXPECT_EQ(entries[1]->text(), QString::fromUtf8("一括処理設定"));
  EXPECT_EQ(entries[1]->data().toString(), QString::fromUtf8("一括処理設定"));

  int ran = 0;
  QObject::connect(batch, &QAction::triggered, [&] { ++ran; });
  button->click();
  EXPECT_EQ(ran, 1) << "the body of the button runs the batch at once";
}

TEST(ToolbarImages, EveryImageIsDrawnAndDistinct) {
  std::vector<QImage> seen;
  for (const auto& b : ryvale::explorer::MainToolbarEntries()) {
    if (b.image.empty()) continue;
    const QImage img = ryvale::gui::ToolbarPixmap(b.image).toImage();
    int opaque = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) opaque += qAlpha(img.pixel(x, y)) > 128;
    EXPECT_GT(opaque, 40) << b.image;
    for (const QImage& other : seen) EXPECT_NE(img, other) << b.image;
    seen.push_back(img);
  }
  EXPECT_TRUE(ryvale::gui::ToolbarIcon("NoSuchImage").pixmap(24).toImage().pixel(12, 12) == 0);
}

TEST_F(MainMenus, RendersTheToolbarAndAMenu) {
  window.resize(1100, 300);
  window.show();
  cmds.Item("mnuPup1Sort")->setVisible(true);
  QImage bar = cmds.toolbar->grab().toImage();
  QImage menu = cmds.menus.at("mnuTool")->grab().toImage();
  ryvale::test::TempDir dir;
  ASSERT_TRUE(bar.save(QString::fromStdString((dir.path() / "tlbMain.png").string())));
  if (const char* keep = std::getenv("RYVALE_SCREENSHOTS")) {
    bar.save(QString(keep) + "/tlbMain.png");
    menu.save(QString(keep) + "/mnuTool.png");
    window.grab().save(QString(keep) + "/main_menus_window.png");
  }
  EXPECT_GT(bar.width(), 600);
}

}  // namespace
