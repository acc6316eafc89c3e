#include "gui/app/main_window.h"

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
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <set>

#include "app/competition_file.h"
#include "app/recent_files.h"
#include "app/startup.h"
#include "core/globals.h"
#include "core/version.h"
#include "gui/app/start_dialog.h"
#include "gui/core/twips.h"
#include "gui/ranking/check_dialogs.h"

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
const char* const kCompetitionCommands[] = {"mnuToolCompress", "mnuSpetialGetData"};

}  // namespace

Frm0000::Frm0000(app::StartupEnv env, QString command_line, QWidget* parent)
    : QMainWindow(parent), logic_(*this, std::move(env)), command_line_(std::move(command_line)) {
  setObjectName("Frm0000");
  setWindowTitle(app::kProductName);
  cmds_ = ryvale::gui::BuildMainCommands(*this);
  BuildControls();
  ConnectNavigation();
  ConnectCommands();
  ryvale::gui::InstallCheckDialogs(this);
  // Form_Resize: never narrower than 3000 twips.
  setMinimumWidth(Px(ryvale::explorer::kMinWindowWidth));

  staStatusPanel1->setText(Q("Ver " + ryvale::VersionText()));
  const app::WindowSettings settings = logic_.Form_Load();
  ApplySettings(settings);
  PrepareGrids();
  fraGrid1->hide();
  vsgChecker->hide();
  fraSlitVideo->hide();
  chkKana->hide();
}

Frm0000::~Frm0000() = default;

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
  lblTitle->setAutoFillBackground(true);
  QPalette title = lblTitle->palette();
  title.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
  title.setColor(QPalette::WindowText, Qt::white);
  lblTitle->setPalette(title);

  tabRound = new QTabBar(central);
  tabRound->setObjectName("tabRound");
  tabRound->hide();

  fraGrid0 = new QFrame(central);
  fraGrid0->setObjectName("fraGrid0");
  vsgChecker = new QTableView(fraGrid0);
  vsgChecker->setObjectName("vsgChecker");
  vsgGrid0 = new QTableView(fraGrid0);
  vsgGrid0->setObjectName("vsgGrid(0)");

  fraGrid1 = new QFrame(central);
  fraGrid1->setObjectName("fraGrid1");
  fraGrid1->resize(Px(ryvale::explorer::kSubGridFrameWidth), fraGrid1->height());
  lblSubGrdTitle = new QLabel(fraGrid1);
  lblSubGrdTitle->setObjectName("lblSubGrdTitle");
  vsgGrid1 = new QTableView(fraGrid1);
  vsgGrid1->setObjectName("vsgGrid(1)");

  fraSlitVideo = new QFrame(central);
  fraSlitVideo->setObjectName("fraSlitVideo");
  chkKana = new QCheckBox(QString::fromUtf8("フリガナ表示"), central);
  chkKana->setObjectName("chkKana");

  staStatusPanel1 = new QLabel(this);
  staStatusPanel1->setObjectName("staStatus");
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
  // Whatever model a view has put into the main grid loses its rows, then its columns.
  w.empty_main_grid = [this] {
    if (QAbstractItemModel* m = vsgGrid0->model()) m->removeRows(0, m->rowCount());
  };
  w.reset_grid_area = [this] {
    if (QAbstractItemModel* m = vsgGrid0->model()) m->removeColumns(0, m->columnCount());
    SizeControls(splitter_);
  };
  navigation_ =
      std::make_unique<ryvale::gui::NavigationBinding>(std::move(w), ryvale::CompetitionDb);
  navigation_->ConnectViewMenu();
  navigation_->ConnectNavigationButtons();
  navigation_->ConnectBarItems(cmds_.toolbar, statusBar(), [this] { SizeControls(splitter_); });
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
  wire(cmds_.Item("mnuSpetialGetData"), [this] { logic_.mnuSpetialGetData_Click(); });
  wire(cmds_.Button("新規作成"), [this] { logic_.mnuFileNew_Click(); });
  wire(cmds_.Button("開く"), [this] { logic_.mnuFileOpen_Click(); });
  wire(cmds_.Item("mnuShinseiDataChk"), [this] { ryvale::gui::RunDataCheckCommand(this); });
  wire(cmds_.Button("チェック"), [this] { ryvale::gui::RunDataCheckCommand(this); });
  // Connected by the navigation.
  for (const char* name :
       {"mnuViewBack", "mnuViewForward", "mnuViewChange", "mnuViewRedraw", "mnuViewSortShigi",
        "mnuViewSortKiroku", "mnuViewToolbar", "mnuViewStatusBar", "mnuViewExplBar"}) {
    wired.insert(cmds_.Item(name));
  }
  for (const char* key : {"戻る", "進む", "最新情報", "エントリ", "記録入力"}) {
    wired.insert(cmds_.Button(key));
  }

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
  // Left, Top, Width and Height are those of the whole window, frame included.
  move(Px(static_cast<int>(p.left)), Px(static_cast<int>(p.top)));
  resize(std::max(Px(static_cast<int>(p.width)), minimumWidth()),
         std::max(Px(static_cast<int>(p.height)), 1));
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
}

void Frm0000::PrepareGrids() {
  // Rows are GridFontSize * 300 / 9 twips high (300 at the default size 9).
  const int row_twips = static_cast<int>(std::lround(ryvale::GridFontSize * 300.0 / 9.0));
  for (QTableView* grid : {vsgGrid0, vsgGrid1, vsgChecker}) {
    QFont f = grid->font();
    if (ryvale::GridFontSize > 0) f.setPointSize(ryvale::GridFontSize);
    grid->setFont(f);
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setDefaultSectionSize(std::max(1, Px(row_twips)));
  }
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
  if (isMinimized()) return;
  SizeControls(splitter_);
}

void Frm0000::closeEvent(QCloseEvent* e) {
  if (!unloaded_) {
    unloaded_ = true;
    // Every other window goes first, the newest first.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
      if (*it != this && (*it)->isVisible()) (*it)->close();
    }
    app::WindowState state = isMinimized()   ? app::WindowState::kMinimized
                             : isMaximized() ? app::WindowState::kMaximized
                                             : app::WindowState::kNormal;
    const QRect frame = frameGeometry();
    const app::WindowPlacement normal{static_cast<double>(Twips(frame.x())),
                                      static_cast<double>(Twips(frame.y())),
                                      static_cast<double>(Twips(frame.width())),
                                      static_cast<double>(Twips(frame.height())),
                                      0,
                                      static_cast<double>(splitter_)};
    logic_.Form_Unload(state, normal, splitter_);
  }
  e->accept();
}

void Frm0000::SetCaption(const std::string& caption) { setWindowTitle(Q(caption)); }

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
  Nav().MenuSet00();
  for (const char* name : kCompetitionCommands) cmds_.Item(name)->setEnabled(false);
}

void Frm0000::MenuSet01() {
  Nav().MenuSet01();
  for (const char* name : kCompetitionCommands) cmds_.Item(name)->setEnabled(true);
}

void Frm0000::Redraw_Tree() { Nav().Redraw_Tree(); }

void Frm0000::ClearViewState() {
  Nav().ResetForOpenedFile();
  CurrentMasterId = 0;
}
