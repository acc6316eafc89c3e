#include "gui/editing/edit_commands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QMenu>
#include <QProgressBar>
#include <utility>

#include "gui/core/typed_ahead.h"
#include "gui/editing/grid_view.h"
#include "gui/editing/save_progress_popup.h"

namespace ryvale::gui {
namespace {

QAction* FindItem(MainCommands& commands, std::string_view name) {
  auto it = commands.menu_items.find(std::string(name));
  return it == commands.menu_items.end() ? nullptr : it->second;
}

QAction* FindButton(MainCommands& commands, std::string_view key) {
  auto it = commands.buttons.find(std::string(key));
  return it == commands.buttons.end() ? nullptr : it->second;
}

}  // namespace

void ApplyEditCommandState(MainCommands& commands, const editing::EditCommandState& state) {
  for (const editing::EditCommandControl& c : editing::EditCommandControls(state)) {
    if (QAction* a = FindItem(commands, c.menu_item)) a->setEnabled(c.enabled);
    if (QAction* b = FindButton(commands, c.toolbar_button)) b->setEnabled(c.enabled);
  }
}

void ApplyMenuStates(MainCommands& commands, const editing::MenuStates& states) {
  for (const auto& [item, enabled] : states) {
    if (!enabled) continue;
    if (QAction* a = FindItem(commands, item)) a->setEnabled(*enabled);
  }
}

void ConnectEditCommands(MainCommands& commands, editing::GridEditor& editor) {
  struct Command {
    std::string_view edit_item;
    std::string_view button;
    void (editing::GridEditor::*run)();
  };
  static constexpr Command kCommands[] = {
      {"mnuEditUndo", "元に戻す", &editing::GridEditor::mnuEditUndo_Click},
      {"mnuEditCut", "切り取り", &editing::GridEditor::mnuEditCut_Click},
      {"mnuEditCopy", "コピー", &editing::GridEditor::mnuEditCopy_Click},
      {"mnuEditPaste", "貼り付け", &editing::GridEditor::mnuEditPaste_Click},
  };
  auto find = [](std::string_view edit_item) -> const Command* {
    for (const Command& c : kCommands) {
      if (c.edit_item == edit_item) return &c;
    }
    return nullptr;
  };
  for (const Command& c : kCommands) {
    auto run = [&editor, fn = c.run] { (editor.*fn)(); };
    if (QAction* a = FindItem(commands, c.edit_item)) QObject::connect(a, &QAction::triggered, run);
    if (QAction* b = FindButton(commands, c.button)) QObject::connect(b, &QAction::triggered, run);
  }
  for (const char* item : {"mnuPup1Cut", "mnuPup1Copy", "mnuPup1Paste", "mnuPup1DelCpt",
                           "mnuPup1MstAdd", "mnuPup1MstEdit"}) {
    QAction* a = FindItem(commands, item);
    if (!a) continue;
    const std::string_view edit = editing::PopupRepeats(item);
    const Command* c = editing::EditCommandBuilt(edit) ? find(edit) : nullptr;
    if (!c) {
      a->setEnabled(false);
      continue;
    }
    // The command itself, not the Edit menu's item: that item may be disabled at the moment.
    QObject::connect(a, &QAction::triggered, [&editor, fn = c->run] { (editor.*fn)(); });
  }
  if (auto it = commands.menus.find("mnuEdit"); it != commands.menus.end()) {
    QObject::connect(it->second, &QMenu::aboutToShow,
                     [&commands, &editor] { ApplyMenuStates(commands, editor.mnuEdit_Click()); });
  }
  if (auto it = commands.menus.find("mnuPup1"); it != commands.menus.end()) {
    QObject::connect(it->second, &QMenu::aboutToShow,
                     [&commands, &editor] { ApplyMenuStates(commands, editor.mnuPup1_Click()); });
  }
  ApplyEditCommandState(commands, editor.EditCommands());
}

QtGridEditorHost::QtGridEditorHost(QWidget* window) : window_(window) {}

QtGridEditorHost::~QtGridEditorHost() { delete progress_.data(); }

void QtGridEditorHost::SetGridViews(GridView* grid0, GridView* grid1) {
  grids_[0] = grid0;
  grids_[1] = grid1;
}

int QtGridEditorHost::ActiveGrid() {
  QWidget* focus = QApplication::focusWidget();
  for (int i = 0; i < 2; ++i) {
    GridView* g = grids_[i];
    if (g && focus && (focus == g || g->isAncestorOf(focus))) return i;
  }
  return -1;
}

std::string QtGridEditorHost::ClipboardText() {
  return QGuiApplication::clipboard()->text().toStdString();
}

void QtGridEditorHost::SetClipboardText(const std::string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->clear();
  clipboard->setText(QString::fromStdString(text));
}

void QtGridEditorHost::ShowSaveProgress(int max) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  delete progress_.data();
  progress_ = new Frm0050(window_);
  progress_->ProgressBar1->setRange(0, max);
  progress_->ProgressBar1->setValue(0);
  progress_->show();
  // The write does not return to the event loop: paint the pop-up and the window now.
  progress_->repaint();
  if (window_) window_->repaint();
}

void QtGridEditorHost::SaveProgressChanged(int value) {
  if (!progress_) return;
  progress_->ProgressBar1->setValue(value);
  progress_->ProgressBar1->repaint();
}

void QtGridEditorHost::HideSaveProgress() {
  delete progress_.data();
  progress_ = nullptr;
  QApplication::restoreOverrideCursor();
}

void QtGridEditorHost::EditCommandsChanged() {
  if (commands_ && editor_) ApplyEditCommandState(*commands_, editor_->EditCommands());
}

void QtGridEditorHost::ShowGridPopup(int grid) {
  if (!commands_) return;
  auto it = commands_->menus.find("mnuPup1");
  if (it == commands_->menus.end()) return;
  it->second->popup(QCursor::pos());
}

void QtGridEditorHost::FocusGrid(int grid) {
  if (grid < 0 || grid > 1 || !grids_[grid] || !grids_[grid]->isVisible()) return;
  grids_[grid]->setFocus(Qt::OtherFocusReason);
}

MsgAnswer QtGridEditorHost::MessageHoldingKeys(Prompter& shows, const std::string& text,
                                               MsgButtons buttons, MsgIcon icon,
                                               const std::string& title) {
  return gui::MessageHoldingKeys(shows, text, buttons, icon, title);
}

int QtGridEditorHost::ErrorBoxHoldingKeys(Prompter& shows, const std::string& message_text) {
  return gui::ErrorBoxHoldingKeys(message_text,
                                  [&](const std::string& named) { return shows.ErrorBox(named); });
}

bool QtGridEditorHost::WindowOverView() {
  // Another program's window in front (the PDF viewer), the program minimised or another of its
  // windows in use: the operator is not looking at the view either.
  return QApplication::activeModalWidget() != nullptr || !window_ || !window_->isActiveWindow() ||
         window_->isMinimized();
}

}  // namespace ryvale::gui
