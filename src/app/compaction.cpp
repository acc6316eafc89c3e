#include "app/compaction.h"

#include "app/competition_file.h"
#include "core/error_handling.h"
#include "core/file_open_mark.h"
#include "core/globals.h"
#include "core/prompter.h"
#include "maintenance/compaction.h"

namespace ryvale::app {

void mnuToolCompress_Click(MainWindowPort& window, const MruFolders& folders) {
  TracedVoid("Frm0000.mnuToolCompress_Click", [&] {
    // Another user's open is refused before this one is closed: the screen, its history and the
    // photo-finish receiver stay as they are.
    if (CompetitionDbMark.Held() && !CompetitionDbMark.TryMakeExclusive()) {
      MsgBox(maintenance::kMsgCompressInUse, MsgButtons::kOk, MsgIcon::kExclamation,
             maintenance::kCompressTitle);
      return;
    }
    FileOpenMark taken = std::move(CompetitionDbMark);
    DBDisConnect();
    bool compacted = maintenance::DatabaseCompress(CompetitionDbPath, std::move(taken));
    FileOpen(window, CompetitionDbPath.string(), folders);
    if (compacted) {
      MsgBox(kMsgCompressDone, MsgButtons::kOk, MsgIcon::kInformation, maintenance::kCompressTitle);
    }
  });
}

}  // namespace ryvale::app
