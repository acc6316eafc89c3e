// Frm0000's views: the competitor master and the individual entries, drawn through the
// navigation's dispatch and saved through the grid editor's savers.

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QToolBar>
#include <algorithm>
#include <string>
#include <vector>

#include "core/error_handling.h"
#include "core/globals.h"
#include "core/update_counters.h"
#include "explorer/explorer_tree.h"
#include "gui/app/main_window.h"
#include "gui/editing/edit_commands.h"
#include "gui/editing/grid_table_model.h"
#include "gui/views/checker_binding.h"
#include "gui/views/competitor_list_window.h"
#include "gui/views/order_buttons.h"
#include "gui/views/time_views_binding.h"
#include "gui/views/view_window_binding.h"
#include "views/heat_marks.h"
#include "views/main_views.h"
#include "views/popup_commands.h"
#include "views/row_commands.h"

void Frm0000::ConnectViews() {
  ryvale::gui::ViewWindowWidgets w;
  w.navigation = navigation_.get();
  w.commands = &cmds_;
  w.lblTitle = lblTitle;
  w.lblSubGrdTitle = lblSubGrdTitle;
  w.show_order_buttons = [this](bool visible) {
    if (order_buttons_) order_buttons_->SetVisible(visible);
  };
  w.controls = {{"fraGrid0", fraGrid0},
                {"fraGrid1", fraGrid1},
                {"vsgChecker", vsgChecker},
                {"chkKana", chkKana}};
  // Frm0060 lives while it is open; its history goes with it.
  auto frm0060 = std::make_shared<QPointer<ryvale::gui::CompetitorListWindow>>();
  // Every view redraw and tab click ends by laying the window out: the open competitor list
  // follows the view on screen there, keeping what the operator chose in it while the same view
  // is only drawn again.
  w.size_controls = [this, frm0060] {
    SizeControls(splitter_);
    if (*frm0060 && (*frm0060)->isVisible()) (*frm0060)->FollowMainWindow();
  };
  view_window_ = std::make_unique<ryvale::gui::QtViewWindow>(std::move(w));
  views_ = std::make_unique<ryvale::views::MainViews>(ryvale::CompetitionDb, *editor_,
                                                      Mod0130::ProgramLock(), *view_window_);
  views_->Register(Nav().views(), editor_->savers());
  order_buttons_ = new ryvale::gui::OrderButtons(fraGrid1, vsgGrid1, views_->relay(),
                                                 [this] { return PassViewGate(); });
  grid_host_->SetDispOrder([this] { views_->relay().Disp_Order(); });

  auto wire = [this](QAction* action, auto&& slot) {
    connect(action, &QAction::triggered, this, slot);
    view_commands_.push_back(action);
  };
  ryvale::views::ViewContext& ctx = views_->context();
  wire(cmds_.Item("mnuViewCpt"), [this, frm0060] {
    ryvale::TracedVoid("Frm0000.mnuViewCpt_Click", [&] {
      if (!*frm0060) {
        auto& g = views_->globals();
        *frm0060 = new ryvale::gui::CompetitorListWindow(
            ryvale::CompetitionDb, [&g] { return g.CurrentMasterId; },
            [&g] { return g.CurrentEventKind; }, [this] { return Nav().CurrentNodeKey(); }, this);
        (*frm0060)->PlaceBeside(*this, cmds_.toolbar ? cmds_.toolbar->height() : 0);
      }
      // A new window lists the view's master; one hidden meanwhile may show another view's.
      (*frm0060)->FollowMainWindow();
      (*frm0060)->show();
      (*frm0060)->raise();
      (*frm0060)->activateWindow();
    });
  });
  for (auto [grid, index] : {std::pair<QTableView*, int>{vsgGrid0, 0}, {vsgGrid1, 1}}) {
    ryvale::gui::AcceptCompetitorDrops(grid, index, [frm0060] { return frm0060->data(); }, ctx);
  }
  for (QAction* a :
       {cmds_.Item("mnuEditDelRow"), cmds_.Item("mnuPup1DelCpt"), cmds_.Button("削除")}) {
    wire(a, [&ctx] { ryvale::views::mnuEditDelRow_Click(ctx); });
  }
  using ryvale::views::MasterKind;
  const struct {
    const char* item;
    MasterKind kind;
  } deletions[] = {{"mnuEditDelMst", MasterKind::kCompetitorMaster},
                   {"mnuPup2DelCptM", MasterKind::kCompetitorMaster},
                   {"mnuEditDelEvent", MasterKind::kEvent},
                   {"mnuPup2DelEntM", MasterKind::kEvent},
                   {"mnuEditDelGameRec", MasterKind::kMeetRecordMaster},
                   {"mnuPup2DelGameRec", MasterKind::kMeetRecordMaster}};
  for (const auto& d : deletions) {
    wire(cmds_.Item(d.item), [this, &ctx, kind = d.kind] {
      // The view follows the deletion to the node after the deleted one, else the one before.
      const std::vector<std::string> after = Nav().NodesAfter(Nav().CurrentNodeKey());
      if (ryvale::views::DeleteMaster(ctx, Nav().tree(), kind)) Nav().LeaveView(after);
    });
  }
  const struct {
    const char* item;
    int mode;
  } registers[] = {
      {"mnuEditMstAdd", 0}, {"mnuPup1MstAdd", 0}, {"mnuEditMstEdit", 1}, {"mnuPup1MstEdit", 1}};
  for (const auto& r : registers) {
    wire(cmds_.Item(r.item), [this, &ctx, mode = r.mode] {
      // The grid the operator works in: an open menu holds the focus, the window remembers it.
      QWidget* active = focusWidget();
      const bool members = active && (active == vsgGrid1 || vsgGrid1->isAncestorOf(active));
      ryvale::views::CmptMstAutoEdit(ctx, mode, members ? 1 : 0);
    });
  }

  wire(cmds_.Item("mnuPup1RCall"), [&ctx] { ryvale::views::mnuPup1RCall_Click(ctx); });
  // "エントリー" / "記録入力": from a time-table row to its event's entries or results.
  for (const auto& [item, results] : {std::pair{"mnuPup1Ent", false}, {"mnuPup1Rec", true}}) {
    wire(cmds_.Item(item), [this, results = results] {
      ryvale::TracedVoid(results ? "Frm0000.mnuPup1Rec_Click" : "Frm0000.mnuPup1Ent_Click", [&] {
        const auto& g = editor_->vsgGrid(0);
        if (g.Row() < g.FixedRows() || g.Cols() < 2) return;
        const auto jump = ryvale::views::TimeTableJump(
            editor_->view.CurrentNodeKey, results, g.TextMatrix(g.Row(), 0), g.TextMatrix(g.Row(), 1));
        if (!jump) return;
        Nav().tree().Select(jump->node_key);
        Nav().treExplorer_NodeClick(jump->node_key);
        for (int i = 0; i < tabRound->count(); ++i) {
          if (tabRound->tabData(i).toString().toStdString() == jump->tab_key) {
            tabRound->setCurrentIndex(i);
          }
        }
      });
    });
  }

  // A time-table row opens its event's settings; an empty ground-condition log offers the bulk rows.
  ryvale::gui::ConnectTimeViews(this, *views_, vsgGrid0, treExplorer);
  wire(cmds_.Item("mnuPup1Kirokuzumi"), [&ctx] { ryvale::views::mnuPup1Kirokuzumi_Click(ctx); });
  wire(cmds_.Item("mnuPup1Entryzumi"), [&ctx] { ryvale::views::mnuPup1Entryzumi_Click(ctx); });
  ryvale::gui::BindCheckerGrid(vsgChecker, views_->track().checker());
  // A click on a checker slot puts its lane into a result row or takes it out.
  connect(vsgChecker, &QAbstractItemView::pressed, this, [this](const QModelIndex& index) {
    const auto* model = qobject_cast<const ryvale::gui::GridTableModel*>(vsgChecker->model());
    if (!model || !index.isValid()) return;
    const int button = (QGuiApplication::mouseButtons() & Qt::RightButton) ? 2 : 1;
    // The checker takes no focus: a bib or lane open in the grid is saved on its row first, and
    // the checker's lane goes to the next row free after it.
    if (button != 2 && !PassViewGate()) return;
    views_->track().vsgChecker_MouseDown(button, model->GridRow(index.row()));
    if (button != 2) vsgGrid0->setFocus();
  });
}
