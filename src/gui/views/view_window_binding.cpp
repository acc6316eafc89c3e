#include "gui/views/view_window_binding.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace ryvale::gui {

void QtViewWindow::MenuSetView(int view_digit) { w_.navigation->nav().MenuSetView(view_digit); }

std::string QtViewWindow::SelectedTabKey() const { return w_.navigation->SelectedTabKey(); }

void QtViewWindow::SetRoundTabs(const views::RoundTabs& tabs, const std::string& selected) {
  w_.navigation->SetRoundTabs(tabs, selected);
}

void QtViewWindow::SetCurrentEventKind(int16_t kind) {
  w_.navigation->nav().SetCurrentEventKind(kind);
}

void QtViewWindow::ShowControl(std::string_view name, bool visible) {
  const auto it = w_.controls.find(std::string(name));
  if (it != w_.controls.end() && it->second) it->second->setVisible(visible);
  // The sub-grid frame serves other views too; only the relay entries show the buttons again.
  if (name == "fraGrid1") ShowOrderButtons(false);
}

void QtViewWindow::SetSubGridTitle(const std::string& text) {
  if (w_.lblSubGrdTitle) w_.lblSubGrdTitle->setText(QString::fromStdString(text));
}

void QtViewWindow::ShowOrderButtons(bool visible) {
  if (w_.show_order_buttons) w_.show_order_buttons(visible);
}

void QtViewWindow::SetTitleBackColor(uint32_t bgr) {
  if (!w_.lblTitle) return;
  QPalette p = w_.lblTitle->palette();
  p.setColor(QPalette::Window, QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF));
  w_.lblTitle->setPalette(p);
}

void QtViewWindow::SetTitleText(const std::string& text) {
  if (w_.lblTitle) w_.lblTitle->setText(QString::fromStdString(text));
}

void QtViewWindow::SizeControls() {
  if (w_.size_controls) w_.size_controls();
}

void QtViewWindow::SetCommandEnabled(std::string_view item, bool enabled) {
  const MainCommands& c = *w_.commands;
  const std::string name(item);
  if (c.menu_items.count(name)) c.Item(name)->setEnabled(enabled);
  // The toolbar's "削除" repeats the row deletion.
  if (name == "mnuEditDelRow" && c.buttons.count("削除")) c.Button("削除")->setEnabled(enabled);
}

void QtViewWindow::SetCommandChecked(std::string_view item, bool checked) {
  const MainCommands& c = *w_.commands;
  const std::string name(item);
  if (!c.menu_items.count(name)) return;
  QAction* a = c.Item(name);
  a->setCheckable(true);
  a->setChecked(checked);
}

void QtViewWindow::SetBusy(bool busy) {
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++busy_;
  } else if (busy_ > 0) {
    QApplication::restoreOverrideCursor();
    --busy_;
  }
}

}  // namespace ryvale::gui
