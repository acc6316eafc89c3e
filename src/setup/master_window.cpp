#include "setup/master_window.h"

#include "explorer/navigation.h"

namespace ryvale::setup {

std::string NavigatorMasterWindow::CurrentNodeKey() const { return nav_.CurrentNodeKey(); }

std::string NavigatorMasterWindow::NodeCaption(std::string_view key) const {
  if (key.empty() || !nav_.tree().Exists(key)) return {};
  return nav_.tree().Caption(key);
}

void NavigatorMasterWindow::SetNodeCaption(std::string_view key, const std::string& caption) {
  nav_.SetNodeCaption(key, caption);
}

void NavigatorMasterWindow::Redraw_Tree_Cmpt() { nav_.Redraw_Tree_Cmpt(); }
void NavigatorMasterWindow::Redraw_Tree_Shmk() { nav_.Redraw_Tree_Shmk(); }
void NavigatorMasterWindow::Redraw_Tree_GameRec() { nav_.Redraw_Tree_GameRec(); }

void NavigatorMasterWindow::ShowNode(std::string_view key) {
  if (key.empty() || !nav_.tree().Exists(key)) return;
  nav_.tree().Select(key);
  nav_.treExplorer_NodeClick(key);
}

void NavigatorMasterWindow::RedrawView(int view_digit) {
  const std::string key = nav_.CurrentNodeKey();
  if (explorer::ViewDigit(key) != view_digit) return;
  const explorer::ViewDrawer* drawer = nav_.views().Find(view_digit);
  if (drawer && drawer->draw) drawer->draw(explorer::DrawRequest{key, false});
}

void NavigatorMasterWindow::Redraw_Competitor() {
  RedrawView(static_cast<int>(explorer::ViewKind::CompetitorMaster));
}

void NavigatorMasterWindow::Redraw_GameRec() {
  RedrawView(static_cast<int>(explorer::ViewKind::MeetRecordMaster));
}

}  // namespace ryvale::setup
