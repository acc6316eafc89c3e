#pragma once
// Which save routine writes a block of a main-window grid back to the database, and the table
// the views register their save routines in. The routing follows the view on screen: grid, view
// kind (second character of the node key), round tab and event kind.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace ryvale::editing {

class GridEditor;

// A block of grid rows to store. undo_mode is 0, or -1 when undo writes a saved block back; a
// saver that does not distinguish the two always receives 0.
struct SaveBlock {
  int grid = 0;
  int16_t undo_mode = 0;
  int row_from = 0, row_to = 0;
  int col_from = 0, col_to = 0;
};

// A save routine: true when it went through, false when it stopped on an error (the operator
// has then been told by the error handler).
using Saver = std::function<bool(GridEditor& editor, const SaveBlock& block)>;

// Takes away the records of grid rows first_row..last_row that an undone change created, and
// the rows with them; rows without a record stay. True when it went through.
using RowRemover = std::function<bool(GridEditor& editor, int first_row, int last_row)>;

struct SaverRoute {
  std::string_view name;  // "Frm0000.Update_Entry0"
  bool takes_undo_mode = false;
  // The key of a column whose text names a record the save looks up afresh (a bib): another
  // user may have given it to another slot since the view was drawn, so typed as it shows it is
  // still saved. "" for none.
  std::string_view looked_up_col = {};
};

// The saver of the view on screen, or nullopt where nothing is written.
std::optional<SaverRoute> RouteSave(int grid, std::string_view view_kind,
                                    std::string_view round_tab_key, int event_kind);

class SaverRegistry {
 public:
  // name must be one of the routes; a second registration replaces the first.
  void Register(std::string_view name, Saver saver);
  void Unregister(std::string_view name);
  const Saver* Find(std::string_view name) const;
  // The remover of the rows a saver stores as free records (a pool, a master list); unregistered
  // with the saver.
  void RegisterRemover(std::string_view name, RowRemover remover);
  const RowRemover* FindRemover(std::string_view name) const;

 private:
  std::map<std::string, Saver, std::less<>> savers_;
  std::map<std::string, RowRemover, std::less<>> removers_;
};

}  // namespace ryvale::editing
