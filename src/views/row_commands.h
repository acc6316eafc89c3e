#pragma once
// The editing commands of the Edit menu, the pop-up menus and the toolbar that act on the
// records behind the views: deleting the selected grid rows, deleting the competitor master,
// event or meet-record master on screen, and carrying entrants into the competitor master.
// Each command writes in one transaction.

#include <cstdint>
#include <optional>
#include <string>

#include "explorer/explorer_tree.h"
#include "views/view_context.h"

namespace ryvale::views {

// Frm0000.mnuEditDelRow_Click ("選択した行の削除"): the selected rows of the competitor master or
// of the round-9 pool of an individual event or a relay, after a Yes and the update-counter
// check. A pool keeps its list positions ([レーン]) consecutive and stored. A deletion empties
// the undo stack, whose entries point at rows that have moved. False when nothing was deleted.
bool mnuEditDelRow_Click(ViewContext& ctx);

// The undo of a change that created records in rows first_row..last_row of a grid whose rows
// are free records (those of mnuEditDelRow_Click): the records deleted and the rows taken out,
// without a question, the list positions kept consecutive. False when it stopped on an error.
bool RemoveCreatedRows(ViewContext& ctx, int first_row, int last_row);

enum class MasterKind { kCompetitorMaster, kEvent, kMeetRecordMaster };

// mnuEditDelMst / mnuEditDelEvent / mnuEditDelGameRec: the record of the node on screen with
// the rows that belong to it, its nodes taken out of the tree, the grid area closed. Asks first
// and checks the view's update counter when the view holds one for that record.
bool DeleteMaster(ViewContext& ctx, explorer::TreeControl& tree, MasterKind kind);

// Frm0000.CmptMstAutoEdit: mode 0 registers the selected entrants whose bib the event's master
// lacks ("競技者マスタへ登録"), mode 1 overwrites the master rows whose bib matches
// ("競技者マスタへ更新反映"); each row written is saved again so the entry links to the master.
// The master's counter is raised when a row was written.
void CmptMstAutoEdit(ViewContext& ctx, int mode, int grid);

}  // namespace ryvale::views
