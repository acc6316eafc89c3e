#pragma once
// The Edit menu and the grid pop-up menu as data: which items the opening of each menu enables,
// which Edit-menu command a pop-up item repeats, and the clipboard and undo commands' state that
// the grids keep. The window applies these to its QActions.

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace ryvale::editing {

// Control name -> enabled; nullopt leaves the item as it is.
using MenuStates = std::vector<std::pair<std::string_view, std::optional<bool>>>;

// mnuEdit opening: paste by the clipboard, five command items by the view kind ("1".."8", "").
MenuStates EditMenuOpenState(std::string_view view_kind, bool clipboard_has_text);
// mnuPup1 opening: only its paste item, by the clipboard.
MenuStates PopupMenuOpenState(bool clipboard_has_text);

// The Edit-menu item a pop-up item repeats ("mnuPup1Cut" -> "mnuEditCut"); "" for items with
// commands of their own.
std::string_view PopupRepeats(std::string_view popup_item);
// Whether the command behind an Edit-menu item exists yet; pop-up items that repeat a missing
// command stay disabled.
bool EditCommandBuilt(std::string_view edit_item);

// The undo and clipboard commands: each is a menu item and a toolbar button enabled together.
struct EditCommandState {
  bool undo = false;
  bool cut = false;
  bool copy = false;
  bool paste = false;
  bool operator==(const EditCommandState&) const = default;
};

struct EditCommandControl {
  std::string_view menu_item;       // "mnuEditUndo"
  std::string_view toolbar_button;  // "元に戻す"
  bool enabled;
};
std::vector<EditCommandControl> EditCommandControls(const EditCommandState& state);

}  // namespace ryvale::editing
