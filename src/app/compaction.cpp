#include "app/compaction.h"

#include "app/competition_file.h"
#include "core/error_handling.h"
#include "core/file_facts.h"
#include "core/file_open_mark.h"
#include "core/globals.h"
#include "core/hot_journal.h"
#include "core/prompter.h"
#include "maintenance/compaction.h"

namespace ryvale::app {

bool JournalStopsCompaction() {
  try {
    const JudgedFile judged = JudgeJournalBeside(CompetitionDbPath);
    std::string why = judged.verdict.why;
    std::filesystem::path record = judged.verdict.record;
    if (judged.copy) {
      why = WhyRefused(LookAt(*judged.copy));
      record = JournalPath(CompetitionDbPath);
    }
    if (why.empty()) return false;
    MsgBox(HotJournalRefusedMessage(CompetitionDbPath, record, why, maintenance::kCompressTitle),
           MsgButtons::kOk, MsgIcon::kExclamation, maintenance::kCompressTitle);
    return true;
  } catch (const DbError&) {
    // A file or journal that cannot be read now: the compaction's own steps tell.
    return false;
  }
}

std::optional<FileOpenMark> CloseForCompaction() {
  if (JournalStopsCompaction()) return std::nullopt;
  // Another user's open is refused before this one is closed.
  if (CompetitionDbMark.Held() && !CompetitionDbMark.TryMakeExclusive()) {
    MsgBox(maintenance::kMsgCompressInUse, MsgButtons::kOk, MsgIcon::kExclamation,
           maintenance::kCompressTitle);
    return std::nullopt;
  }
  FileOpenMark taken = std::move(CompetitionDbMark);
  DBDisConnect();
  return taken;
}

void mnuToolCompress_Click(MainWindowPort& window, const MruFolders& folders) {
  TracedVoid("Frm0000.mnuToolCompress_Click", [&] {
    std::optional<FileOpenMark> taken = CloseForCompaction();
    if (!taken) return;
    bool compacted = maintenance::DatabaseCompress(CompetitionDbPath, std::move(*taken));
    FileOpen(window, CompetitionDbPath.string(), folders);
    if (compacted) {
      MsgBox(kMsgCompressDone, MsgButtons::kOk, MsgIcon::kInformation, maintenance::kCompressTitle);
    }
  });
}

}  // namespace ryvale::app
