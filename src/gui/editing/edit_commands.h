#pragma once
// What the main window calls to put the grid editing on screen: the host side of a GridEditor
// in Qt (clipboard, focus, the save progress pop-up, the grid pop-up menu), and the wiring of the
// Edit menu, the grid pop-up menu and the toolbar buttons to the editor.
//
// The window: derives its host from QtGridEditorHost (overriding the redraw and close hooks),
// makes one GridEditor on CompetitionDb and Mod0130::ProgramLock(), makes a GridView for
// vsgGrid(0) and vsgGrid(1), calls SetGridViews and SetCommands, then ConnectEditCommands once,
// and treExplorer_GotFocus when the tree takes the focus.

#include <QPointer>
#include <functional>

#include "editing/edit_menus.h"
#include "editing/grid_editor.h"
#include "gui/core/main_commands.h"
#include "gui/editing/save_progress_popup.h"

class QWidget;

namespace ryvale::gui {

class GridView;

// Enables the undo and clipboard items and their toolbar buttons.
void ApplyEditCommandState(MainCommands& commands, const editing::EditCommandState& state);
// Enables or disables the listed items; nullopt leaves an item as it is.
void ApplyMenuStates(MainCommands& commands, const editing::MenuStates& states);
// Runs the editor's commands from mnuEditUndo/Cut/Copy/Paste, the pop-up items that repeat them
// and the toolbar buttons of the same keys; refreshes mnuEdit and mnuPup1 when they open. Pop-up
// items that repeat a command not built yet are disabled.
void ConnectEditCommands(MainCommands& commands, editing::GridEditor& editor);

class QtGridEditorHost : public editing::GridEditorHost {
 public:
  explicit QtGridEditorHost(QWidget* window);
  ~QtGridEditorHost() override;

  void SetEditor(editing::GridEditor* editor) { editor_ = editor; }
  void SetGridViews(GridView* grid0, GridView* grid1);
  void SetCommands(MainCommands* commands) { commands_ = commands; }
  // What Disp_Order shows: the relay view's members of the current team.
  void SetDispOrder(std::function<void()> disp_order) { disp_order_ = std::move(disp_order); }
  Frm0050* SaveProgressPopup() const { return progress_; }

  int ActiveGrid() override;
  std::string ClipboardText() override;
  void SetClipboardText(const std::string& text) override;
  void ShowSaveProgress(int max) override;
  void SaveProgressChanged(int value) override;
  void HideSaveProgress() override;
  void EditCommandsChanged() override;
  void ShowGridPopup(int grid) override;
  void FocusGrid(int grid) override;
  MsgAnswer MessageHoldingKeys(Prompter& shows, const std::string& text, MsgButtons buttons,
                               MsgIcon icon, const std::string& title) override;
  int ErrorBoxHoldingKeys(Prompter& shows, const std::string& message_text) override;
  bool WindowOverView() override;
  void Disp_Order() override {
    if (disp_order_) disp_order_();
  }

 private:
  QWidget* window_;
  editing::GridEditor* editor_ = nullptr;
  QPointer<GridView> grids_[2];
  MainCommands* commands_ = nullptr;
  QPointer<Frm0050> progress_;
  std::function<void()> disp_order_;
};

}  // namespace ryvale::gui
