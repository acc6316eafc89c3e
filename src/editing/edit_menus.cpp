#include "editing/edit_menus.h"

#include <string_view>

namespace ryvale::editing {
namespace {

struct ViewItems {
  std::string_view view_kind;
  std::optional<bool> del_row, mst_add, mst_edit, del_mst, del_event;
};

constexpr std::optional<bool> kOn = true;
constexpr std::optional<bool> kOff = false;
constexpr std::optional<bool> kKeep = std::nullopt;

// The entries view keeps the row-deletion state its round tabs gave it.
constexpr ViewItems kViewItems[] = {
    {"1", kOn, kOff, kOff, kOn, kOff},  {"2", kKeep, kOn, kOn, kOff, kOn},
    {"4", kOff, kOff, kOff, kOff, kOn}, {"5", kOn, kOn, kOn, kOff, kOn},
    {"6", kOff, kOn, kOn, kOff, kOff},  {"7", kOn, kOn, kOn, kOff, kOff},
};
constexpr ViewItems kOtherView = {"", kOff, kOff, kOff, kOff, kOff};

}  // namespace

MenuStates EditMenuOpenState(std::string_view view_kind, bool clipboard_has_text) {
  const ViewItems* items = &kOtherView;
  for (const ViewItems& v : kViewItems) {
    if (v.view_kind == view_kind) items = &v;
  }
  return {
      {"mnuEditPaste", clipboard_has_text}, {"mnuEditDelRow", items->del_row},
      {"mnuEditMstAdd", items->mst_add},    {"mnuEditMstEdit", items->mst_edit},
      {"mnuEditDelMst", items->del_mst},    {"mnuEditDelEvent", items->del_event},
  };
}

MenuStates PopupMenuOpenState(bool clipboard_has_text) {
  return {{"mnuPup1Paste", clipboard_has_text}};
}

std::string_view PopupRepeats(std::string_view popup_item) {
  static constexpr std::pair<std::string_view, std::string_view> kRepeats[] = {
      {"mnuPup1Cut", "mnuEditCut"},       {"mnuPup1Copy", "mnuEditCopy"},
      {"mnuPup1Paste", "mnuEditPaste"},   {"mnuPup1DelCpt", "mnuEditDelRow"},
      {"mnuPup1MstAdd", "mnuEditMstAdd"}, {"mnuPup1MstEdit", "mnuEditMstEdit"},
  };
  for (const auto& [item, edit] : kRepeats) {
    if (item == popup_item) return edit;
  }
  return {};
}

bool EditCommandBuilt(std::string_view edit_item) {
  return edit_item == "mnuEditUndo" || edit_item == "mnuEditCut" || edit_item == "mnuEditCopy" ||
         edit_item == "mnuEditPaste";
}

std::vector<EditCommandControl> EditCommandControls(const EditCommandState& state) {
  return {
      {"mnuEditUndo", "元に戻す", state.undo},
      {"mnuEditCut", "切り取り", state.cut},
      {"mnuEditCopy", "コピー", state.copy},
      {"mnuEditPaste", "貼り付け", state.paste},
  };
}

}  // namespace ryvale::editing
