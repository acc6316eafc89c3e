// Frm0000's views: the competitor master and the individual entries, drawn through the
// navigation's dispatch and saved through the grid editor's savers.

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QTableView>

#include "core/globals.h"
#include "core/update_counters.h"
#include "gui/app/main_window.h"
#include "gui/views/checker_binding.h"
#include "gui/views/view_window_binding.h"
#include "views/main_views.h"

void Frm0000::ConnectViews() {
  ryvale::gui::ViewWindowWidgets w;
  w.navigation = navigation_.get();
  w.commands = &cmds_;
  w.lblTitle = lblTitle;
  w.controls = {{"fraGrid0", fraGrid0},
                {"fraGrid1", fraGrid1},
                {"vsgChecker", vsgChecker},
                {"chkKana", chkKana}};
  w.size_controls = [this] { SizeControls(splitter_); };
  view_window_ = std::make_unique<ryvale::gui::QtViewWindow>(std::move(w));
  views_ = std::make_unique<ryvale::views::MainViews>(ryvale::CompetitionDb, *editor_,
                                                      Mod0130::ProgramLock(), *view_window_);
  views_->Register(Nav().views(), editor_->savers());
  ryvale::gui::BindCheckerGrid(vsgChecker, views_->track().checker());
}
