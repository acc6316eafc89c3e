#include "gui/app/main_window.h"

// The main window (Frm0000): its controls, the wiring of the navigation, the photo-finish receiver
// and the commands, its settings and geometry, and its window events. The menu commands stand
// beside it: main_window_commands.cpp (files, settings, printing, programme) and
// main_window_exchange_commands.cpp (imports, exports and the output dialogs).

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <set>

#include "app/competition_file.h"
#include "app/grid_certificates.h"
#include "app/race_completion.h"
#include "app/recent_files.h"
#include "app/startup.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "core/properties.h"
#include "core/schema.h"
#include "core/text_utils.h"
#include "core/update_counters.h"
#include "core/version.h"
#include "editing/edit_menus.h"
#include "explorer/explorer_tree.h"
#include "gui/app/start_dialog.h"
#include "gui/core/menu_click_through.h"
#include "gui/core/twips.h"
#include "gui/devices/photo_finish_gui.h"
#include "gui/devices/race_event_gui.h"
#include "gui/devices/scoreboard_gui.h"
#include "gui/devices/send_simulation_window.h"
#include "gui/editing/edit_commands.h"
#include "gui/exchange/application_form_dialog.h"
#include "gui/exchange/federation_dialogs.h"
#include "gui/exchange/import_dialogs.h"
#include "gui/exchange/mark5_dialogs.h"
#include "gui/exchange/nans_dialogs.h"
#include "gui/exchange/ranking_dialogs.h"
#include "gui/maintenance/bulk_time_dialogs.h"
#include "gui/maintenance/maintenance_windows.h"
#include "gui/output/affiliation_dialog.h"
#include "gui/output/certificate_dialogs.h"
#include "gui/output/event_choice_dialog.h"
#include "gui/output/excel_dialogs.h"
#include "gui/output/frm6120.h"
#include "gui/output/frm9460.h"
#include "gui/output/frm9490.h"
#include "gui/output/html_dialog.h"
#include "gui/output/print_dialog.h"
#include "gui/output/programme_dialog.h"
#include "gui/output/text_dialogs.h"
#include "gui/programme/heat_dialog.h"
#include "gui/ranking/check_dialogs.h"
#include "gui/setup/about_dialog.h"
#include "gui/setup/basic_settings_dialog.h"
#include "gui/setup/competition_settings_dialog.h"
#include "gui/setup/competitor_master_dialogs.h"
#include "gui/setup/display_order_dialog.h"
#include "gui/setup/event_dialog.h"
#include "gui/setup/meet_record_master_dialog.h"
#include "gui/setup/printer_dialog.h"
#include "gui/views/view_window_binding.h"
#include "maintenance/file_hand_offs.h"
#include "office/office_service.h"
#include "output/print_commands.h"
#include "programme/first_draw.h"
#include "programme/heat_building.h"
#include "ranking/result_checks.h"
#include "setup/event_dialog_model.h"
#include "views/heat_status.h"
#include "views/main_views.h"

using ryvale::gui::Px;
namespace app = ryvale::app;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

int Twips(int pixels) { return pixels * ryvale::gui::kTwipsPerPixel; }

// "説明|パターン|..." as Qt's "説明 (パターン);;...".
QString QtFilter(const std::string& filter) {
  QStringList parts = Q(filter).split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString pattern = QString(parts[i + 1]).replace(';', ' ');
    out << (parts[i].endsWith(")") ? parts[i] : parts[i] + " (" + pattern + ")");
  }
  return out.join(";;");
}

// Commands that need an open competition and are wired by this window.
const char* const kCompetitionCommands[] = {"mnuToolCompress", "mnuSpetialGetData",
                                            "mnuToolDBChange", "mnuToolMathClear"};

// The grid editor's side of the window: redraws go through the navigation.
class MainGridHost final : public ryvale::gui::QtGridEditorHost {
 public:
  explicit MainGridHost(Frm0000& window) : QtGridEditorHost(&window), w_(window) {}

  void Redraw_Tree_Cmpt() override { w_.Nav().Redraw_Tree_Cmpt(); }
  void Redraw_Tree_Shmk() override { w_.Nav().Redraw_Tree_Shmk(); }
  void Redraw_Data(bool keep_position) override { w_.Nav().Redraw_Data(keep_position); }
  void Redraw_DataAfterRefusal() override { w_.Nav().Redraw_Data(true, true); }
  void CloseView() override { w_.Nav().ViewDeletedByOtherUser(true); }

 private:
  Frm0000& w_;
};

// Every view drawn and every round tab clicked sets the menu state first, so the grid editor
// learns the view there.
class MainNavigation final : public ryvale::gui::NavigationBinding {
 public:
  MainNavigation(ryvale::gui::NavigationWidgets widgets, ryvale::Database& db,
                 std::function<void()> state_applied)
      : NavigationBinding(std::move(widgets), db), state_applied_(std::move(state_applied)) {}

  void ApplyMenuState(const ryvale::explorer::MenuState& state) override {
    NavigationBinding::ApplyMenuState(state);
    if (state_applied_) state_applied_();
  }

 private:
  std::function<void()> state_applied_;
};

}  // namespace

Frm0000::Frm0000(app::StartupEnv env, QString command_line, QWidget* parent)
    : QMainWindow(parent), logic_(*this, std::move(env)), command_line_(std::move(command_line)) {
  setObjectName("Frm0000");
  setWindowTitle(ryvale::kProductName);
  cmds_ = ryvale::gui::BuildMainCommands(*this);
  // A click that closes a menu goes on to where it points.
  auto* click_through = new ryvale::gui::MenuClickThrough(this);
  for (const auto& [name, menu] : cmds_.menus) click_through->Watch(menu);
  GateCommands(false);
  WatchCommandsForViews(false);
  grid_host_ = std::make_unique<MainGridHost>(*this);
  editor_ = std::make_unique<ryvale::editing::GridEditor>(ryvale::CompetitionDb,
                                                          Mod0130::ProgramLock(), *grid_host_);
  grid_host_->SetEditor(editor_.get());
  BuildControls();
  ConnectNavigation();
  ConnectCommands();
  ConnectPaneKeys();
  WatchCommandsForViews(true);
  GateCommands(true);
  ryvale::gui::InstallCheckDialogs(this);
  // Form_Resize: never narrower than 3000 twips, frame included.
  KeepMinimumWidth();

  staStatusPanel1->setText(Q("Ver " + ryvale::VersionText()));
  const app::WindowSettings settings = logic_.Form_Load();
  // The receiver's port comes from the settings file, which Form_Load has just found.
  photo_finish_->SetSlitVideo();
  ApplySettings(settings);
  PrepareGrids();
  fraGrid1->hide();
  vsgChecker->hide();
  fraSlitVideo->hide();
  chkKana->hide();
}

Frm0000::~Frm0000() {
  // The grids and the tree call the editor and the navigation: they go before them.
  treExplorer->disconnect(this);
  // The checker shows a model the track view owns.
  delete vsgChecker;
  vsgChecker = nullptr;
  layout_.vsgChecker = nullptr;
  masters_.reset();
  views_.reset();
  navigation_.reset();
  delete vsgGrid0;
  delete vsgGrid1;
}

void Frm0000::BuildControls() {
  auto* central = new QWidget(this);
  central->setObjectName("central");
  setCentralWidget(central);

  treExplorer = new ryvale::gui::ExplorerTreeView(central);
  // The explorer is narrow: a long caption makes it scroll sideways instead of being cut short.
  treExplorer->header()->setStretchLastSection(false);
  treExplorer->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

  imgSplitter_ = new ryvale::gui::SplitterGrip(*this, central);
  connect(imgSplitter_, &ryvale::gui::SplitterGrip::Dropped, this,
          [this](int x) { SizeControls(x); });

  lblTitle = new QLabel(central);
  lblTitle->setObjectName("lblTitle");
  lblTitle->setTextFormat(Qt::PlainText);
  lblTitle->setAutoFillBackground(true);
  QPalette title = lblTitle->palette();
  title.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  title.setColor(QPalette::WindowText, Qt::white);
  lblTitle->setPalette(title);

  tabRound = new QTabBar(central);
  tabRound->setObjectName("tabRound");
  // Each tab as wide as its caption: stretched over the strip, the tabs would leave no room for
  // the field view's "フリガナ表示" beside the last one.
  tabRound->setExpanding(false);
  tabRound->hide();

  fraGrid0 = new QFrame(central);
  fraGrid0->setObjectName("fraGrid0");
  vsgChecker = new QTableView(fraGrid0);
  vsgChecker->setObjectName("vsgChecker");
  // A click target only: Tab would stop at each of its cells on the way to the results.
  vsgChecker->setFocusPolicy(Qt::NoFocus);
  vsgGrid0 = new ryvale::gui::GridView(*editor_, 0, fraGrid0);
  vsgGrid0->setObjectName("vsgGrid(0)");

  fraGrid1 = new QFrame(central);
  fraGrid1->setObjectName("fraGrid1");
  fraGrid1->resize(Px(ryvale::explorer::kSubGridFrameWidth), fraGrid1->height());
  lblSubGrdTitle = new QLabel(fraGrid1);
  lblSubGrdTitle->setTextFormat(Qt::PlainText);
  lblSubGrdTitle->setObjectName("lblSubGrdTitle");
  vsgGrid1 = new ryvale::gui::GridView(*editor_, 1, fraGrid1);
  vsgGrid1->setObjectName("vsgGrid(1)");
  vsgGrid0->SetScrollCompanion(vsgChecker);
  // The frames follow the grids' columns as they widen; after the drawing that widened them.
  for (ryvale::gui::GridView* grid : {vsgGrid0, vsgGrid1}) {
    connect(
        grid, &ryvale::gui::GridView::columnsSized, this, [this] { SizeControls(splitter_); },
        Qt::QueuedConnection);
  }
  grid_host_->SetGridViews(vsgGrid0, vsgGrid1);
  grid_host_->SetCommands(&cmds_);

  fraSlitVideo = new QFrame(central);
  fraSlitVideo->setObjectName("fraSlitVideo");
  chkKana = new QCheckBox(QString::fromUtf8("フリガナ表示"), central);
  chkKana->setObjectName("chkKana");

  staStatusPanel1 = new QLabel(this);
  staStatusPanel1->setObjectName("staStatus");
  staStatusPanel1->setTextFormat(Qt::PlainText);
  statusBar()->addWidget(staStatusPanel1, 1);

  layout_.tlbMain = cmds_.toolbar;
  layout_.staStatus = statusBar();
  layout_.treExplorer = treExplorer;
  layout_.imgSplitter = imgSplitter_;
  layout_.lblTitle = lblTitle;
  layout_.tabRound = tabRound;
  layout_.fraGrid0 = fraGrid0;
  layout_.vsgGrid0 = vsgGrid0;
  layout_.vsgChecker = vsgChecker;
  layout_.fraGrid1 = fraGrid1;
  layout_.lblSubGrdTitle = lblSubGrdTitle;
  layout_.vsgGrid1 = vsgGrid1;
  layout_.fraSlitVideo = fraSlitVideo;
  layout_.chkKana = chkKana;
}

void Frm0000::ConnectNavigation() {
  ryvale::gui::NavigationWidgets w;
  w.tree = treExplorer;
  w.lblTitle = lblTitle;
  w.tabRound = tabRound;
  w.chkKana = chkKana;
  w.vsgGrid0 = vsgGrid0;
  w.vsgGrid1 = vsgGrid1;
  w.commands = &cmds_;
  w.controls = {{"fraGrid0", fraGrid0}, {"fraGrid1", fraGrid1}, {"vsgChecker", vsgChecker}};
  w.empty_main_grid = [this] { editor_->vsgGrid(0).SetRows(0); };
  w.reset_grid_area = [this] {
    editor_->vsgGrid(0).SetCols(0);
    SizeControls(splitter_);
  };
  w.undo_stack_clear = [this] { editor_->UndoStackClear(); };
  auto place = std::make_shared<ryvale::editing::ViewPlace>();
  w.mark_place = [this, place] { *place = editor_->MarkPlace(); };
  w.return_to_place = [this, place] { editor_->ReturnToPlace(*place); };
  w.save_open_cells = [this] { return PassViewGate(); };
  w.leave_round_tab = [this] {
    editor_->LeaveRoundTab();
    KeyboardLeavesRoundTab();
  };
  w.back_on_round_tab = [this] {
    editor_->BackOnRoundTab();
    editor_->ViewSeen();
    KeyboardBackOnRoundTab();
  };
  navigation_ = std::make_unique<MainNavigation>(std::move(w), ryvale::CompetitionDb,
                                                 [this] { SyncEditorView(); });
  masters_ = std::make_unique<ryvale::setup::NavigatorMasterWindow>(navigation_->nav());
  // After the navigation's own handler, which sets the menus for the tree.
  connect(treExplorer, &ryvale::gui::ExplorerTreeView::GotFocus, this,
          [this] { editor_->treExplorer_GotFocus(); });
  navigation_->ConnectViewMenu();
  navigation_->ConnectNavigationButtons();
  // After the navigation's own handlers, which draw what the operator asked to see.
  for (QAction* look : {cmds_.Item("mnuViewRedraw"), cmds_.Button("最新情報")}) {
    connect(look, &QAction::triggered, this, [this] { editor_->ViewSeen(); });
  }
  connect(treExplorer, &ryvale::gui::ExplorerTreeView::NodeClicked, this,
          [this] { editor_->ViewSeen(); });
  navigation_->ConnectBarItems(cmds_.toolbar, statusBar(), [this] { SizeControls(splitter_); });
  ConnectViews();
}

template <typename Wire>
void Frm0000::ConnectPhotoFinish(Wire& wire) {
  ryvale::gui::PhotoFinishHooks hooks;
  hooks.size_controls = [this] { SizeControls(splitter_); };
  hooks.set_enabled = [this](std::string_view item, bool on) {
    cmds_.Item(std::string(item))->setEnabled(on);
  };
  hooks.recolour = [this] { ryvale::views::Redraw_GroupStatus_Current(views_->context()); };
  // The individual grid redraws its wind grid with it; a relay has none.
  hooks.results_stored = [this](int32_t event_id) {
    if (!ryvale::devices::ShowsTrackResultsOf(editor_->view.CurrentNodeKey, event_id)) return;
    editor_->RedrawForReception(
        [this] {
          if (views_->context().globals.CurrentEventKind == 1) {
            views_->track().Redraw_TRecGrid1(true);
          } else {
            views_->track().Redraw_TRecGrid0(true);
          }
        },
        photo_finish_->receiver().SentBehindABox());
  };
  // The wind grid of whichever event is shown, as long as the view shows one.
  hooks.redraw_wind = [this] {
    if (!ryvale::devices::ShowsWindGrid(editor_->view.CurrentNodeKey, navigation_->SelectedTabKey(),
                                        views_->context().globals.CurrentEventKind,
                                        views_->track().CurrentWindMeasured())) {
      return;
    }
    editor_->RedrawForReception([this] { views_->track().Redraw_TRecGridW(true); },
                                photo_finish_->receiver().SentBehindABox());
  };
  photo_finish_ = new ryvale::gui::PhotoFinishStrip(fraSlitVideo, this, std::move(hooks));
  auto* pf = photo_finish_;
  wire(cmds_.Item("mnuHanteiOnline"), [pf] { pf->mnuHanteiOnline_Click(); });
  wire(cmds_.Item("mnuHanteiOffline"), [pf] { pf->mnuHanteiOffline_Click(); });
  wire(cmds_.Item("mnuHanteiTime"), [pf] { pf->mnuHanteiTime_Click(); });
  wire(cmds_.Item("mnuHanteiJokyo"), [pf] { pf->mnuHanteiJokyo_Click(); });
  wire(cmds_.Item("mnuHanteiSetting"), [pf] { pf->mnuHanteiSetting_Click(); });
  for (int flag : {0, 1}) {
    wire(cmds_.Item("mnuHanteiChecked" + std::to_string(flag)), [this, pf, flag] {
      pf->mnuHanteiChecked_Click(flag, editor_->view.CurrentNodeKey, navigation_->SelectedTabKey());
    });
  }
  wire(cmds_.Item("mnuDenkoDenko"), [this] {
    SyncEditorView();
    ryvale::gui::mnuDenkoDenko_Click(this, ryvale::CompetitionDb, editor_->view,
                                     editor_->vsgGrid(0));
  });
  wire(cmds_.Item("mnuSpecialHanteiFile"), [this] {
    ryvale::gui::Frm5050 dialog(ryvale::CompetitionDb, this);
    dialog.exec();
  });
  // Frm0000.mnuDenkoSettingDenko_Click.
  wire(cmds_.Item("mnuDenkoSettingDenko"), [this] {
    ryvale::gui::Frm7010 dialog(this);
    dialog.exec();
  });
}

void Frm0000::ConnectCommands() {
  std::set<QAction*> wired;
  auto wire = [&](QAction* action, auto&& slot) {
    connect(action, &QAction::triggered, this, slot);
    wired.insert(action);
  };
  wire(cmds_.Item("mnuFileNew"), [this] { logic_.mnuFileNew_Click(); });
  wire(cmds_.Item("mnuFileOpen"), [this] { logic_.mnuFileOpen_Click(); });
  for (int i = 0; i <= 9; ++i) {
    QAction* item = cmds_.Item("mnuFileMRU(" + std::to_string(i) + ")");
    item->setVisible(false);
    wire(item, [this, item] { logic_.mnuFileMRU_Click(item->data().toString().toStdString()); });
  }
  wire(cmds_.Item("mnuFileClose"), [this] { logic_.mnuFileClose_Click(); });
  wire(cmds_.Item("mnuToolCompress"), [this] { logic_.mnuToolCompress_Click(); });
  // Frm0000.mnuToolShoshu_Click: only while a time-table node is shown.
  wire(cmds_.Item("mnuToolShoshu"), [this] {
    if (editor_->view.ViewKind() != "6") return;
    Frm4030 dialog(
        ryvale::CompetitionDb, editor_->view.CurrentNodeKey, [this] { Nav().Redraw_Data(false); },
        this);
    dialog.exec();
  });
  wire(cmds_.Item("mnuSpetialGetData"), [this] { logic_.mnuSpetialGetData_Click(); });
  wire(cmds_.Button("新規作成"), [this] { logic_.mnuFileNew_Click(); });
  wire(cmds_.Button("開く"), [this] { logic_.mnuFileOpen_Click(); });
  wire(cmds_.Item("mnuShinseiDataChk"), [this] { ryvale::gui::RunDataCheckCommand(this); });
  wire(cmds_.Item("mnuShinseiData"), [this] { ryvale::gui::ShowFederationOutput(this); });
  wire(cmds_.Item("mnuShinseiHeader"), [this] { ryvale::gui::ShowApplicationForm(this); });
  wire(cmds_.Button("チェック"), [this] { ryvale::gui::RunDataCheckCommand(this); });
  struct Command {
    const char* item;
    void (Frm0000::*click)();
  };
  static constexpr Command kCommands[] = {
      {"mnuInsertCmpt", &Frm0000::mnuInsertCmpt_Click},
      {"mnuPup2AddCpt", &Frm0000::mnuInsertCmpt_Click},
      {"mnuInsertEvent", &Frm0000::mnuInsertEvent_Click},
      {"mnuPup2AddEvnt", &Frm0000::mnuInsertEvent_Click},
      {"mnuInsertGameRec", &Frm0000::mnuInsertGameRec_Click},
      {"mnuPup2AddGameRec", &Frm0000::mnuInsertGameRec_Click},
      {"mnuSettingOptions", &Frm0000::mnuSettingOptions_Click},
      {"mnuSettingPageSetup", &Frm0000::mnuSettingPageSetup_Click},
      {"mnuToolPrint", &Frm0000::mnuToolPrint_Click},
      {"mnuSettingEnter", &Frm0000::mnuSettingEnter_Click},
      {"mnuSettingComplete", &Frm0000::mnuSettingComplete_Click},
      {"mnuSettingCmptName", &Frm0000::mnuSettingCmptName_Click},
      {"mnuSettingOrderCmpt", &Frm0000::mnuSettingOrderCmpt_Click},
      {"mnuSettingOrderEvent", &Frm0000::mnuSettingOrderEvent_Click},
      {"mnuSettingOrderGameRec", &Frm0000::mnuSettingOrderGameRec_Click},
      {"mnuSettingPrpCmpt", &Frm0000::mnuSettingPrpCmpt_Click},
      {"mnuPup2PrpCpt", &Frm0000::mnuSettingPrpCmpt_Click},
      {"mnuSettingPrpEvent", &Frm0000::mnuSettingPrpEvent_Click},
      {"mnuPup2PrpEvnt", &Frm0000::mnuSettingPrpEvent_Click},
      {"mnuSettingPrpGameRec", &Frm0000::mnuSettingPrpGameRec_Click},
      {"mnuPup2PrpGameRec", &Frm0000::mnuSettingPrpGameRec_Click},
      {"mnuSettingProperties", &Frm0000::mnuSettingProperties_Click},
      {"mnuHelpAbout", &Frm0000::mnuHelpAbout_Click},
      {"mnuToolBanhen", &Frm0000::mnuToolBanhen_Click},
      {"mnuToolRankField", &Frm0000::mnuToolRankField_Click},
      {"mnuToolDBChange", &Frm0000::mnuToolDBChange_Click},
      {"mnuToolMathClear", &Frm0000::mnuToolMathClear_Click},
      {"mnuSpecialAutoPG", &Frm0000::mnuSpecialAutoPG_Click},
      {"mnuSpecialImportRikuren", &Frm0000::mnuSpecialImportRikuren_Click},
      {"mnuSpecialImportData", &Frm0000::mnuSpecialImportData_Click},
      {"mnuToolList", &Frm0000::mnuToolList_Click},
      {"mnuToolField", &Frm0000::mnuToolField_Click},
      {"mnuToolOrder", &Frm0000::mnuToolOrder_Click},
      {"mnuToolTimeTable", &Frm0000::mnuToolTimeTable_Click},
      {"mnuToolTrackWind", &Frm0000::mnuToolTrackWind_Click},
      {"mnuSpecialFieldExcel", &Frm0000::mnuSpecialFieldExcel_Click},
      {"mnuSpecialImpExcel", &Frm0000::mnuSpecialImpExcel_Click},
      {"mnuToolProg", &Frm0000::mnuToolProg_Click},
      {"mnuSpecialProgOld", &Frm0000::mnuSpecialProgOld_Click},
      {"mnuToolTeamWord", &Frm0000::mnuToolTeamWord_Click},
      {"mnuToolHTML", &Frm0000::mnuToolHTML_Click},
      {"mnuSpecialCertif", &Frm0000::mnuSpecialCertif_Click},
      {"mnuSpecialMark5", &Frm0000::mnuSpecialMark5_Click},
      {"mnuSpecialImportMark5", &Frm0000::mnuSpecialImportMark5_Click},
      {"mnuSpecialRanking", &Frm0000::mnuSpecialRanking_Click},
      {"mnuSpecialRankMatch", &Frm0000::mnuSpecialRankMatch_Click},
      {"mnuSpetialNansCsv", &Frm0000::mnuSpetialNansCsv_Click},
      {"mnuSpecialNANS", &Frm0000::mnuSpecialNANS_Click},
      {"mnuSpecialSokuho", &Frm0000::mnuSpecialSokuho_Click},
      {"mnuSpecialBest3", &Frm0000::mnuSpecialBest3_Click},
      {"mnuSpecialExportSTL", &Frm0000::mnuSpecialExportSTL_Click},
      {"mnuSpecialExportEKD", &Frm0000::mnuSpecialExportEKD_Click},
      {"mnuSpecialKiroku", &Frm0000::mnuSpecialKiroku_Click},
      {"mnuSpecialCheck", &Frm0000::mnuSpecialCheck_Click},
      {"mnuSpecialNewRec", &Frm0000::mnuSpecialNewRec_Click},
  };
  for (const Command& c : kCommands) {
    wire(cmds_.Item(c.item), [this, click = c.click] { (this->*click)(); });
  }
  ConnectPhotoFinish(wire);
  wire(cmds_.Button("設定"), [this] { tlbMain_SettingsClick(); });
  wire(cmds_.Button("自動番編"), [this] { mnuToolBanhen_Click(); });
  wire(cmds_.Button("印刷"), [this] { mnuToolPrint_Click(); });
  wire(cmds_.Button("一括処理設定"), [this] {
    ryvale::TracedVoid("Frm0000.tlbMain_ButtonMenuClick", [&] {
      ryvale::gui::ShowBasicSettings(this, 3);
      SyncEditorView();
    });
  });
  // The race-completion batch, the grid's certificates and the maintenance submenu.
  wire(cmds_.Item("mnuToolComplete"), [this] { mnuToolComplete_Click(); });
  wire(cmds_.Button("一括処理"), [this] { mnuToolComplete_Click(); });
  wire(cmds_.Button("一括処理実行"), [this] { mnuToolComplete_Click(); });
  struct GridCertificate {
    const char* item;
    int copies;
    const std::filesystem::path* template_path;  // nullptr: the first of the settings
  };
  static const GridCertificate kGridCertificates[] = {
      {"mnuPup1Kirokusho", 1, nullptr},
      {"mnuPup1Kirokusho4", 4, nullptr},
      {"mnuPup1Kirokusho21", 1, &ryvale::CertificateDbPath2},
      {"mnuPup1Kirokusho24", 4, &ryvale::CertificateDbPath2},
      {"mnuPup1Kirokusho31", 1, &ryvale::CertificateDbPath3},
      {"mnuPup1Kirokusho34", 4, &ryvale::CertificateDbPath3},
  };
  for (const GridCertificate& c : kGridCertificates) {
    wire(cmds_.Item(c.item), [this, c] {
      ryvale::TracedVoid(std::string("Frm0000.") + c.item + "_Click", [&] {
        Kirokusho_ClickLeft(c.copies, c.template_path ? *c.template_path : std::filesystem::path());
      });
    });
  }
  wire(cmds_.Item("mnuSpecialWorkFolderOpen"), [this] { mnuSpecialWorkFolderOpen_Click(); });
  wire(cmds_.Item("mnuSpecialAccessOpen"), [this] { mnuSpecialAccessOpen_Click(); });
  wire(cmds_.Item("mnuSpetialSendHantei"), [this] { ryvale::gui::ShowSendSimulation(this); });
  // "競技順序原稿出力" and "Test" have no command: choosing them does nothing.
  wire(cmds_.Item("mnuSpecialTimeTable"), [] {});
  wire(cmds_.Item("mnuSpetialTest"), [] {});
  // The grids' undo and clipboard commands; the editor keeps their state.
  ryvale::gui::ConnectEditCommands(cmds_, *editor_);
  // The pop-up's row deletion and master registration repeat commands the views wired.
  for (const char* item : {"mnuPup1DelCpt", "mnuPup1MstAdd", "mnuPup1MstEdit"}) {
    cmds_.Item(item)->setEnabled(true);
  }
  for (const ryvale::editing::EditCommandControl& c :
       ryvale::editing::EditCommandControls(editor_->EditCommands())) {
    wired.insert(cmds_.Item(std::string(c.menu_item)));
    wired.insert(cmds_.Button(std::string(c.toolbar_button)));
  }
  for (const char* item : {"mnuPup1Cut", "mnuPup1Copy", "mnuPup1Paste"}) {
    if (ryvale::editing::EditCommandBuilt(ryvale::editing::PopupRepeats(item))) {
      wired.insert(cmds_.Item(item));
    }
  }
  // Connected by the navigation.
  for (const char* name :
       {"mnuViewBack", "mnuViewForward", "mnuViewChange", "mnuViewRedraw", "mnuViewSortShigi",
        "mnuViewSortKiroku", "mnuViewToolbar", "mnuViewStatusBar", "mnuViewExplBar"}) {
    wired.insert(cmds_.Item(name));
  }
  for (const char* key : {"戻る", "進む", "最新情報", "エントリ", "記録入力"}) {
    wired.insert(cmds_.Button(key));
  }
  for (QAction* action : view_commands_) wired.insert(action);

  // What later work builds stays offered but cannot be chosen yet. A disabled group keeps its
  // actions disabled when a menu state enables them; wiring a command takes it out of the group.
  unbuilt_ = new QActionGroup(this);
  unbuilt_->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
  auto park = [this, &wired](QAction* action) {
    if (wired.count(action) || action->isSeparator() || action->actionGroup()) return;
    unbuilt_->addAction(action);
  };
  for (const auto& [name, action] : cmds_.menu_items) {
    if (!cmds_.menus.count(name)) park(action);
  }
  for (const auto& [key, action] : cmds_.buttons) park(action);
  unbuilt_->setEnabled(false);
}

void Frm0000::ApplySettings(const app::WindowSettings& s) {
  const app::WindowPlacement& p = s.placement;
  // The placement is the normal geometry, the client area without the frame: the close saves
  // the same measure, so the window keeps its size from one start to the next.
  const app::NormalGeometry g = app::RestoredGeometry(p, FrameTwips());
  setGeometry(Px(static_cast<int>(g.left)), Px(static_cast<int>(g.top)),
              std::max(Px(static_cast<int>(g.width)), minimumWidth()),
              std::max(Px(static_cast<int>(g.height)), 1));
  wanted_state_ = static_cast<app::WindowState>(p.window_state);
  splitter_ = static_cast<int>(p.splitter);

  if (s.erase_button_captions) {
    for (QAction* a : cmds_.toolbar->actions()) {
      if (!a->isSeparator()) a->setText("");
    }
    cmds_.toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  }
  if (s.toolbar_style != app::ToolbarStyle::kAsDesigned) {
    const bool flat = s.toolbar_style == app::ToolbarStyle::kFlat;
    for (QToolButton* b : cmds_.toolbar->findChildren<QToolButton*>()) b->setAutoRaise(flat);
  }
  if (s.explorer_font_size > 0) {
    QFont f = treExplorer->font();
    f.setPointSizeF(s.explorer_font_size);
    treExplorer->setFont(f);
  }
  // Until the operator has set the splitter, the explorer shows its branches uncut.
  if (!p.splitter_saved) splitter_ = std::max(splitter_, FirstExplorerWidthTwips());
}

int Frm0000::FirstExplorerWidthTwips() const {
  int widest = 0;
  const QFontMetrics fm(treExplorer->font());
  for (const ryvale::explorer::TreeNode& node :
       ryvale::explorer::TopLevelNodes(ryvale::schema::kCurrentSchemaDate)) {
    widest = std::max(widest, fm.horizontalAdvance(Q(node.caption)));
  }
  QStyle* st = treExplorer->style();
  const int icon = treExplorer->iconSize().isValid() ? treExplorer->iconSize().width()
                                                     : st->pixelMetric(QStyle::PM_SmallIconSize);
  // Branch indicator, icon, the item's margins on both sides of icon and text, the frame and a
  // vertical scroll bar once branches are open.
  const int margin = st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, treExplorer) + 1;
  const int px = treExplorer->indentation() + icon + 4 * margin + widest +
                 2 * treExplorer->frameWidth() + st->pixelMetric(QStyle::PM_ScrollBarExtent);
  return Twips(px);
}

app::FrameMargins Frm0000::FrameTwips() const {
  const QRect outer = frameGeometry();
  const QRect inner = geometry();
  return {Twips(inner.left() - outer.left()), Twips(inner.top() - outer.top()),
          Twips(outer.right() - inner.right()), Twips(outer.bottom() - inner.bottom())};
}

void Frm0000::KeepMinimumWidth() {
  // The frame is known once the window manager has framed the window.
  const int wanted = Px(static_cast<int>(app::MinimumClientWidth(FrameTwips())));
  if (minimumWidth() != wanted) setMinimumWidth(wanted);
}

void Frm0000::PrepareGrids() {
  // Rows are GridFontSize * 300 / 9 twips high (300 at the default size 9).
  const int row_twips =
      std::max(1, static_cast<int>(std::lround(ryvale::GridFontSize * 300.0 / 9.0)));
  for (int i = 0; i < 2; ++i) editor_->vsgGrid(i).SetRowHeightTwips(row_twips);
  if (ryvale::GridFontSize > 0) {
    vsgGrid0->SetGridFontSize(ryvale::GridFontSize);
    vsgGrid1->SetGridFontSize(ryvale::GridFontSize);
  }
  QFont f = vsgChecker->font();
  if (ryvale::GridFontSize > 0) f.setPointSize(ryvale::GridFontSize);
  vsgChecker->setFont(f);
  vsgChecker->verticalHeader()->setMinimumSectionSize(1);
  vsgChecker->verticalHeader()->setDefaultSectionSize(Px(row_twips));
  SyncEditorView();
}

void Frm0000::SyncEditorView() {
  ryvale::editing::MainViewState& v = editor_->view;
  v.CurrentNodeKey = Nav().CurrentNodeKey();
  v.RoundTabKey = navigation_->SelectedTabKey();
  v.CurrentEventKind = Nav().CurrentEventKind();
  for (size_t i = 1; i < ryvale::EnterDirection.size(); ++i) {
    v.EnterDirection[i] = ryvale::EnterDirection[i];
  }
  // Track results are typed into by a click as well; every other view by the keyboard only.
  const bool by_mouse = v.ViewKind() == "4";
  vsgGrid0->SetEditByMouse(by_mouse);
  vsgGrid1->SetEditByMouse(by_mouse);
}

void Frm0000::ShowAsPlaced() {
  switch (wanted_state_) {
    case app::WindowState::kMaximized:
      showMaximized();
      break;
    case app::WindowState::kMinimized:
      showMinimized();
      break;
    default:
      show();
      break;
  }
}

void Frm0000::SizeControls(int x) { splitter_ = ryvale::gui::ApplyMainLayout(*this, layout_, x); }

void Frm0000::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  SizeControls(splitter_);
  if (!activated_once_) {
    activated_once_ = true;
    // After the window has painted, as the first activation comes after the first show.
    QTimer::singleShot(0, this, [this] { Form_Activate(); });
  }
}

void Frm0000::Form_Activate() { logic_.Form_Activate(command_line_.toStdString()); }

void Frm0000::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  KeepMinimumWidth();
  if (isMinimized()) return;
  SizeControls(splitter_);
}

void Frm0000::closeEvent(QCloseEvent* e) {
  if (!unloaded_) {
    // Before any window goes: the keyboard leaving with them is the window's own close, not
    // another program's, and an entry named unsaved keeps the window open to be typed again.
    if (!PassViewGate()) {
      e->ignore();
      return;
    }
    unloaded_ = true;
    // Every other window goes first, the newest first.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      if (*it != this && (*it)->isVisible()) (*it)->close();
    }
    app::WindowState state = isMinimized()   ? app::WindowState::kMinimized
                             : isMaximized() ? app::WindowState::kMaximized
                                             : app::WindowState::kNormal;
    const QRect n = state == app::WindowState::kNormal || !normalGeometry().isValid()
                        ? geometry()
                        : normalGeometry();
    const app::WindowPlacement normal = app::PlacementToSave(
        {static_cast<double>(Twips(n.x())), static_cast<double>(Twips(n.y())),
         static_cast<double>(Twips(n.width())), static_cast<double>(Twips(n.height()))},
        splitter_);
    logic_.Form_Unload(state, normal, splitter_);
  }
  e->accept();
}

void Frm0000::SetCaption(const std::string& caption) { setWindowTitle(Q(caption)); }

void Frm0000::RefreshCaption() {
  // An import may have replaced the meet's name.
  SetCaption(ryvale::CaptionFor(Mod0140::Get_Property(ryvale::CompetitionDb, "競技会名")));
}

void Frm0000::SetRecentFileItems(const app::MruMenuItems& items) {
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    QAction* item = cmds_.Item("mnuFileMRU(" + std::to_string(i) + ")");
    item->setVisible(items[i].visible);
    item->setText(Q(items[i].caption));
    item->setData(Q(items[i].tag));
  }
}

std::optional<std::string> Frm0000::AskFileName(const app::FileDialogRequest& r) {
  QFileDialog dlg(this, Q(r.title), Q(r.initial_folder), QtFilter(r.filter));
  dlg.setObjectName("dlgFile");
  dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(r.must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dlg.setOption(QFileDialog::DontConfirmOverwrite, !r.overwrite_prompt);
  if (!last_file_.isEmpty()) dlg.selectFile(last_file_);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  QString chosen = dlg.selectedFiles().first();
  // A new competition typed without an extension gets the competition extension.
  if (r.save && QFileInfo(chosen).suffix().isEmpty() &&
      dlg.selectedNameFilter().contains("*.qrl")) {
    chosen += ".qrl";
  }
  last_file_ = QFileInfo(chosen).fileName();
  return chosen.toStdString();
}

app::StartDialogAnswer Frm0000::ShowStartDialog() {
  Frm0040 dlg(ryvale::RecentFiles, this);
  dlg.exec();
  return {dlg.ExecCommand(), dlg.FileName()};
}

void Frm0000::MenuSet00() {
  // The competition is about to change: a receiver left on would store the next race it hears
  // into whichever file comes next, and the menus of that file would offer a second connect.
  if (photo_finish_ && photo_finish_->Connected()) photo_finish_->mnuHanteiOffline_Click();
  Nav().MenuSet00();
  for (const char* name : kCompetitionCommands) cmds_.Item(name)->setEnabled(false);
}

void Frm0000::MenuSet01() {
  Nav().MenuSet01();
  for (const char* name : kCompetitionCommands) cmds_.Item(name)->setEnabled(true);
}

void Frm0000::Redraw_Tree() { Nav().Redraw_Tree(); }

void Frm0000::ShowNoCompetition() {
  MenuSet00();
  editor_->UndoStackClear();
  Nav().tree().Clear();
  navigation_->ResetGridArea();
  editor_->vsgGrid(0).SetRows(0);
  chkKana->hide();
  lblTitle->clear();
  ClearViewState();
  SetCaption(ryvale::kProductName);
}

void Frm0000::ClearViewState() {
  Nav().ResetForOpenedFile();
  CurrentMasterId = 0;
  // The lookup's statement belongs to the connection of the file shown before.
  if (views_) {
    views_->CmptLookup().Cmpt_Close();
    views_->globals() = {};
  }
}
