#pragma once
// The main window's menu bar, its two pop-up menus and its toolbar as plain data: what exists,
// in which order, under which control name or key, and the state it has when the window is made.
// The Qt layer builds its actions from these tables; nothing else defines the structure.

#include <span>
#include <string_view>

namespace ryvale::explorer {

// Design state of a menu item. Without flags an item is visible, enabled and unchecked.
enum MenuFlag : unsigned {
  kMenuHidden = 1u << 0,
  kMenuDisabled = 1u << 1,
  kMenuChecked = 1u << 2,
  // Carries a check mark at some time (the checked items and the two sort choices).
  kMenuCheckable = 1u << 3,
  // Nobody handles its click.
  kMenuNoCommand = 1u << 4,
};

inline constexpr std::string_view kSeparatorCaption = "-";

struct MenuEntry {
  // Control name of the menu this item sits in; "" for a menu of the menu bar (pop-ups included).
  std::string_view parent;
  // Control name; the items of a control array carry their index: "mnuFileMRU(3)".
  std::string_view name;
  // Caption with its "&" mnemonic; "-" for a separator; "" where it is set at run time.
  std::string_view caption;
  // "Ctrl+N", "F5" ... or "".
  std::string_view shortcut;
  unsigned flags;

  bool IsSeparator() const { return caption == kSeparatorCaption; }
  bool Has(MenuFlag f) const { return (flags & f) != 0; }
};

// Every menu and item in display order; a menu comes before its items.
std::span<const MenuEntry> MainMenuEntries();
// The entry with this control name, or nullptr.
const MenuEntry* FindMenuEntry(std::string_view name);
// True when other entries name it as their parent (a menu or submenu).
bool IsMenu(std::string_view name);

enum class ToolStyle {
  kButton,
  kSeparator,
  // One of the group's buttons is shown pressed.
  kButtonGroup,
  // A button whose arrow drops down a menu of entries.
  kDropDown,
};

struct ToolButtonEntry {
  std::string_view key;  // what enabling and dispatch use; "" for a separator
  std::string_view caption;
  std::string_view tooltip;
  std::string_view image;  // image-list key
  ToolStyle style;
  // Control name of the menu item whose command the button runs; "" where the button's command
  // is its own (the settings of the current view, the two view switches).
  std::string_view command;
};

struct ToolMenuEntry {
  std::string_view button;  // key of the drop-down button
  std::string_view key;     // the entry's key, which is also its text
  // Control name of the menu item whose command it runs; "" when it has its own.
  std::string_view command;
};

// The toolbar's buttons and separators from the left.
std::span<const ToolButtonEntry> MainToolbarEntries();
// The entries of the drop-down buttons, in order.
std::span<const ToolMenuEntry> MainToolbarMenuEntries();
// The button with this key, or nullptr (separators have no key).
const ToolButtonEntry* FindToolButton(std::string_view key);

}  // namespace ryvale::explorer
