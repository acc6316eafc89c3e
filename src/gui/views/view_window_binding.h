#pragma once
// The main window as the views see it (views::ViewWindow): menus through the navigation, the
// round tabs, the grid frames, the title colour and the layout.

#include <QString>
#include <functional>
#include <map>
#include <string>

#include "gui/core/main_commands.h"
#include "gui/explorer/navigation_binding.h"
#include "views/view_window.h"

class QLabel;
class QWidget;

namespace ryvale::gui {

struct ViewWindowWidgets {
  NavigationBinding* navigation = nullptr;  // required
  const MainCommands* commands = nullptr;   // required
  QLabel* lblTitle = nullptr;
  QLabel* lblSubGrdTitle = nullptr;
  std::function<void(bool)> show_order_buttons;
  // "fraGrid0", "fraGrid1", "vsgChecker", "chkKana".
  std::map<std::string, QWidget*> controls;
  std::function<void()> size_controls;
};

class QtViewWindow final : public views::ViewWindow {
 public:
  explicit QtViewWindow(ViewWindowWidgets w) : w_(std::move(w)) {}

  void MenuSetView(int view_digit) override;
  std::string SelectedTabKey() const override;
  void SetRoundTabs(const views::RoundTabs& tabs, const std::string& selected) override;
  void SetCurrentEventKind(int16_t kind) override;
  void ShowControl(std::string_view name, bool visible) override;
  void SetTitleBackColor(uint32_t bgr) override;
  void SetTitleText(const std::string& text) override;
  void SetSubGridTitle(const std::string& text) override;
  void ShowOrderButtons(bool visible) override;
  void SizeControls() override;
  void SetCommandEnabled(std::string_view item, bool enabled) override;
  void SetCommandChecked(std::string_view item, bool checked) override;
  void SetBusy(bool busy) override;

 private:
  ViewWindowWidgets w_;
  int busy_ = 0;
};

}  // namespace ryvale::gui
