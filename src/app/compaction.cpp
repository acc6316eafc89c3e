#include "app/compaction.h"

#include "app/competition_file.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "maintenance/compaction.h"

namespace ryvale::app {

void mnuToolCompress_Click(MainWindowPort& window, const MruFolders& folders) {
  TracedVoid("Frm0000.mnuToolCompress_Click", [&] {
    DBDisConnect();
    bool compacted = maintenance::DatabaseCompress(CompetitionDbPath);
    FileOpen(window, CompetitionDbPath.string(), folders);
    if (compacted) {
      MsgBox(kMsgCompressDone, MsgButtons::kOk, MsgIcon::kInformation, maintenance::kCompressTitle);
    }
  });
}

}  // namespace ryvale::app
