#pragma once
// Frm0000: the main window. A thin binding of the menus, the toolbar, the explorer tree, the
// view area and the status bar to the headless main-window procedures of app/.

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window_logic.h"
#include "app/main_window_port.h"
#include "editing/grid_editor.h"
#include "gui/app/main_layout_apply.h"
#include "gui/app/main_menus.h"
#include "gui/editing/grid_view.h"
#include "gui/explorer/explorer_tree_view.h"
#include "gui/explorer/navigation_binding.h"
#include "setup/master_window.h"

class QActionGroup;
class QFrame;
namespace ryvale::gui {
class PhotoFinishStrip;
}
class QLabel;
class QTabBar;
class QTableView;
class QCheckBox;

namespace ryvale::gui {
class Frm3010;
class QtGridEditorHost;
class QtViewWindow;
class OrderButtons;
}  // namespace ryvale::gui
namespace ryvale::views {
class MainViews;
}

class Frm0000 : public QMainWindow, public ryvale::app::MainWindowPort {
  Q_OBJECT
 public:
  // Runs the load step: work folder, settings, recent files, clean-up, placement.
  // command_line: the whole command line (one path, possibly quoted), opened on first activation.
  Frm0000(ryvale::app::StartupEnv env, QString command_line, QWidget* parent = nullptr);
  ~Frm0000() override;

  // Shows the window in the state the settings asked for (normal, minimised or maximised).
  void ShowAsPlaced();

  // The window's commands, by control name and toolbar key.
  const ryvale::gui::MainCommands& Commands() const { return cmds_; }
  ryvale::app::MainWindowLogic& Logic() { return logic_; }
  // The explorer tree, the views' dispatch table and the view history.
  ryvale::explorer::Navigator& Nav() { return navigation_->nav(); }
  ryvale::gui::NavigationBinding& Navigation() { return *navigation_; }
  // The editing of vsgGrid(0) and vsgGrid(1).
  ryvale::editing::GridEditor& Editor() { return *editor_; }
  // The competitor and entry views drawn in the grids.
  ryvale::views::MainViews& Views() { return *views_; }
  ryvale::gui::PhotoFinishStrip& PhotoFinish() { return *photo_finish_; }
  // The splitter position (left edge of imgSplitter), twips.
  int SplitterTwips() const { return splitter_; }
  // Frm0000.SizeControls for splitter position x (twips); keeps the clamped position.
  void SizeControls(int x);

  // MainWindowPort
  void SetCaption(const std::string& caption) override;
  // The caption from the open competition's meet name, as an open sets it.
  void RefreshCaption();
  void SetRecentFileItems(const ryvale::app::MruMenuItems& items) override;
  std::optional<std::string> AskFileName(const ryvale::app::FileDialogRequest& request) override;
  ryvale::app::StartDialogAnswer ShowStartDialog() override;
  void CloseWindow() override { close(); }
  void MenuSet00() override;
  void MenuSet01() override;
  void Redraw_Tree() override;
  void ClearViewState() override;
  void ShowNoCompetition() override;
  void ShowCompetitionSettings() override;
  // The maintenance windows of an open: the rebuild, the old-system conversion, and what becomes
  // of Jet files and damaged files.
  bool ShowRebuild(const std::string& path) override;
  std::optional<std::string> ShowOldSystemConversion(const std::string& path) override;
  bool RepairDamagedFile(const std::string& path, const char* question) override;
  bool ConvertJetCompetitionFile(const std::string& path) override;
  // Tool menu "データベース再構築(&D)" and "データ一括クリア(&M)".
  void mnuToolDBChange_Click();
  void mnuToolMathClear_Click();

  // Commands of the Insert, Setting and Help menus (the tree pop-up and the toolbar repeat some).
  void mnuInsertCmpt_Click();
  void mnuInsertEvent_Click();
  void mnuInsertGameRec_Click();
  void mnuSettingOptions_Click();
  void mnuSettingPageSetup_Click();
  // Printing: the Tool menu's print dialog for the document of the view on screen; the batch
  // prints through the two procedures.
  void mnuToolPrint_Click();
  void ResultPrintOut(int kind, bool preview, int copies, bool nextDisp) override;
  void NextStLstPrintOut(bool preview, int copies) override;
  void mnuSettingEnter_Click();
  void mnuSettingComplete_Click();
  void mnuSettingCmptName_Click();
  void mnuSettingOrderCmpt_Click();
  void mnuSettingOrderEvent_Click();
  void mnuSettingOrderGameRec_Click();
  void mnuSettingPrpCmpt_Click();
  void mnuSettingPrpEvent_Click();
  void mnuSettingPrpGameRec_Click();
  void mnuSettingProperties_Click();
  void mnuHelpAbout_Click();
  // Tool menu "自動番組編成(&B)" and the toolbar's "自動番編": the heat-building dialog.
  void mnuToolBanhen_Click();
  // Tool menu "フィールド順位付け(&R)": the places of the field event on screen.
  void mnuToolRankField_Click();
  // Special menu "自動プログラム編成": the first draw of the entry list on screen.
  void mnuSpecialAutoPG_Click();
  void mnuSpecialImportRikuren_Click();
  // Special menu "速報HTML自動出力(お試し中)(&Q)": the quick-results watcher.
  void mnuSpecialSokuho_Click();
  void mnuSpecialImportData_Click();
  // The Excel outputs of the Tool and Special menus, and the read-back of a field input workbook
  // (the tree then shows the field results of the event read).
  void mnuToolList_Click();
  void mnuToolField_Click();
  void mnuToolOrder_Click();
  void mnuToolTimeTable_Click();
  void mnuToolTrackWind_Click();
  void mnuSpecialFieldExcel_Click();
  void mnuSpecialImpExcel_Click();
  // The document dialogs: the programme manuscript of the Tool menu (and its old-style variant
  // of the Special menu), the lists by affiliation, and the certificates of the event on screen.
  void mnuToolProg_Click();
  void mnuSpecialProgOld_Click();
  void mnuToolTeamWord_Click();
  void mnuToolHTML_Click();
  void mnuSpecialCertif_Click();
  void mnuSpecialMark5_Click();
  void mnuSpecialImportMark5_Click();
  // Shown by the about box's icon: the ranking database output and matching.
  void mnuSpecialRanking_Click();
  void mnuSpecialRankMatch_Click();
  void mnuSpetialNansCsv_Click();
  void mnuSpecialNANS_Click();
  void mnuSpecialBest3_Click();
  void mnuSpecialExportSTL_Click();
  void mnuSpecialExportEKD_Click();
  void mnuSpecialKiroku_Click();
  void mnuSpecialCheck_Click();
  void mnuSpecialNewRec_Click();

  // The race-completion batch (menu, toolbar "一括処理" and its "一括処理実行") and the steps it
  // has the window run.
  void mnuToolComplete_Click();
  ryvale::app::ShownView CurrentView() override;
  bool RankCheck(int32_t event_id, int round) override;
  void Redraw_GroupStatus(int32_t event_id, int round, int col) override;
  void Redraw_GroupStatus_Field(int32_t event_id) override;
  void Banhen(int32_t event_id, int16_t round) override;
  void RunProgrammeWriter(const Frm9460::Params& params) override;
  void RunCertificates(const Frm6090::Params& params) override;
  int32_t RunWebWriter(const Frm6120::Params& params) override;
  // The grid pop-up's certificates of the selected rows: copies, template ("" the first).
  void Kirokusho_ClickLeft(int copies, const std::filesystem::path& template_path);
  // The maintenance submenu: the work folder in the desktop's file manager; Access is not here.
  void mnuSpecialWorkFolderOpen_Click();
  void mnuSpecialAccessOpen_Click();

  // The gate every action that leaves or redraws the view passes first (a command of a menu or
  // the toolbar, a round tab, a pane key, the explorer, the checker, the close): what was typed
  // into an open cell is saved on its own view, or named in a box. False when it did not stand
  // (refused or named): the action then leaves the view where it is.
  bool PassViewGate();

  // The competitor master of the current view; 0 while no view is drawn.
  int32_t CurrentMasterId = 0;

  ryvale::gui::ExplorerTreeView* treExplorer = nullptr;
  QLabel* lblTitle = nullptr;
  QTabBar* tabRound = nullptr;
  QFrame* fraGrid0 = nullptr;
  ryvale::gui::GridView* vsgGrid0 = nullptr;
  QTableView* vsgChecker = nullptr;
  QFrame* fraGrid1 = nullptr;
  QLabel* lblSubGrdTitle = nullptr;
  ryvale::gui::GridView* vsgGrid1 = nullptr;
  QFrame* fraSlitVideo = nullptr;
  QCheckBox* chkKana = nullptr;
  QLabel* staStatusPanel1 = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void BuildControls();
  void ConnectNavigation();
  // The competitor and entry views with their savers (main_window_view_connections.cpp).
  void ConnectViews();
  void ConnectCommands();
  template <typename Wire>
  void ConnectPhotoFinish(Wire& wire);
  void ApplySettings(const ryvale::app::WindowSettings& s);
  void PrepareGrids();
  // The frame around the client area as the window manager drew it (0 before it has).
  ryvale::app::FrameMargins FrameTwips() const;
  // Form_Resize's minimum: 3000 twips for the window with its frame.
  void KeepMinimumWidth();
  // The explorer width at which every top-level caption shows whole at the explorer's font.
  int FirstExplorerWidthTwips() const;
  void Form_Activate();
  // After an import: the tree built again and the view on screen drawn again on its tab.
  void Redraw_TreeAfterImport();
  // The toolbar's "設定": the settings of what the view shows.
  void tlbMain_SettingsClick();
  // F6 and Shift+F6 (main_window_panes.cpp): the focus to the next or previous pane shown; the
  // round tabs' keys too.
  void ConnectPaneKeys();
  void MovePaneFocus(bool back);
  // Ctrl+Tab / Ctrl+PgDn and Ctrl+Shift+Tab / Ctrl+PgUp: the next or previous round tab.
  void MoveRoundTab(bool back);
  // F6 into the relay runners: the cursor to the bib of its row, from the leg or the row selector.
  void ToRunnersBib();
  // The grid whose frame holds the keyboard: 0 the main grid, 1 the wind or runner grid, -1 none.
  int GridWithKeyboard() const;
  // A round tab chosen by the operator: the grid the keyboard was in is noted as the tab is left,
  // and the tab drawn gives it back to the grid it had on that tab, or to the main grid where the
  // new view hides the one it was in (Qt would hand it on to the explorer).
  void KeyboardLeavesRoundTab();
  void KeyboardBackOnRoundTab();
  // Every command but the file menu's: before it runs (after = false) the view on screen is
  // noted; after it, a view it showed gets the focus in its first cell that takes typing.
  void WatchCommandsForViews(bool after);
  // Every command passes the view gate before its own slots run; what the gate found holds for
  // the command's own call of PassViewGate until the command is done.
  void GateCommands(bool after);
  void FocusViewShownByCommand();
  // The view on screen, as the grid editor keeps it.
  void SyncEditorView();

  ryvale::gui::MainCommands cmds_;
  ryvale::gui::MainLayoutWidgets layout_;
  ryvale::gui::SplitterGrip* imgSplitter_ = nullptr;
  std::unique_ptr<ryvale::gui::QtGridEditorHost> grid_host_;
  std::unique_ptr<ryvale::editing::GridEditor> editor_;
  std::unique_ptr<ryvale::gui::NavigationBinding> navigation_;
  std::unique_ptr<ryvale::gui::QtViewWindow> view_window_;
  std::unique_ptr<ryvale::views::MainViews> views_;
  ryvale::gui::OrderButtons* order_buttons_ = nullptr;  // child of fraGrid1
  // Commands ConnectViews wired (they leave the group of unbuilt commands).
  std::vector<QAction*> view_commands_;
  std::string command_node_key_;    // the view on screen when the running command started
  bool command_gate_stood_ = true;  // the gate let the running command through
  // The grid the keyboard was in as the last round tab was left, -1 for none; and on each tab of
  // the view `keyboard_tabs_node_` the grid it was in when that tab was left.
  int keyboard_grid_ = -1;
  std::string keyboard_tabs_node_;
  std::map<std::string, int> keyboard_tabs_;
  // What the master dialogs bring up to date after a save.
  std::unique_ptr<ryvale::setup::NavigatorMasterWindow> masters_;
  // Commands nobody runs yet: disabled whatever the menu states say.
  QActionGroup* unbuilt_ = nullptr;
  ryvale::gui::PhotoFinishStrip* photo_finish_ = nullptr;  // child of the window
  // The programme dialog keeps its choices (file, events) for the program run.
  std::unique_ptr<ryvale::gui::Frm3010> frm3010_;
  ryvale::app::MainWindowLogic logic_;
  QString command_line_;
  int splitter_ = 3000;
  ryvale::app::WindowState wanted_state_ = ryvale::app::WindowState::kNormal;
  bool activated_once_ = false;
  bool unloaded_ = false;
  QString last_file_;  // the file dialog keeps the name chosen last
};
