#pragma once
// What the views of the main window need of the window itself: the menu state of a view, the
// round tabs, the frames around the grids, the title's colour and the layout. The Qt window
// implements it (gui/views/); tests record the calls.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ryvale::views {

// (key, caption) of a round tab, in strip order.
using RoundTabs = std::vector<std::pair<std::string, std::string>>;

// The tab a view drawn again selects: `shown` when it is kept and still among the tabs, an
// overall tab's round ("S1" -> "K1") in a view without overall tabs, else `usual`.
inline std::string TabToSelect(const RoundTabs& tabs, const std::string& usual,
                               const std::string& shown, bool keep_shown) {
  if (!keep_shown) return usual;
  for (const std::string& wanted :
       {shown, shown.size() == 2 && shown[0] == 'S' ? "K" + shown.substr(1) : std::string()}) {
    for (const auto& tab : tabs) {
      if (!wanted.empty() && tab.first == wanted) return wanted;
    }
  }
  return usual;
}

class ViewWindow {
 public:
  virtual ~ViewWindow() = default;
  // Frm0000.MenuSet1 / MenuSet2 ...: the menus, pop-ups and toolbar of the view of a digit.
  virtual void MenuSetView(int view_digit) = 0;
  virtual std::string SelectedTabKey() const = 0;
  // Replaces the tabs and selects `selected` without drawing anything.
  virtual void SetRoundTabs(const RoundTabs& tabs, const std::string& selected) = 0;
  // The event kind tab clicks and the editing commands go by (CurrentEventKind).
  virtual void SetCurrentEventKind(int16_t kind) = 0;
  // Shows or hides "fraGrid0", "fraGrid1", "vsgChecker" or "chkKana".
  virtual void ShowControl(std::string_view name, bool visible) = 0;
  // Caption of lblTitle.
  virtual void SetTitleText(const std::string& text) = 0;
  // Back colour of lblTitle, 0xBBGGRR.
  virtual void SetTitleBackColor(uint32_t bgr) = 0;
  // Frm0000.SizeControls at the splitter's position.
  virtual void SizeControls() = 0;
  // Enables a menu item ("mnuEditDelRow") and the toolbar button that repeats it.
  virtual void SetCommandEnabled(std::string_view item, bool enabled) = 0;
  // Caption of lblSubGrdTitle above the sub-grid.
  virtual void SetSubGridTitle(const std::string& text) { (void)text; }
  // The relay running-order buttons beside and below the sub-grid.
  virtual void ShowOrderButtons(bool visible) { (void)visible; }
  // Puts or takes the check mark of a menu item ("mnuViewSortShigi").
  virtual void SetCommandChecked(std::string_view item, bool checked) { (void)item, (void)checked; }
  // The hourglass while a large view is read.
  virtual void SetBusy(bool busy) { (void)busy; }
};

}  // namespace ryvale::views
