#include "maintenance/file_hand_offs.h"

#include "core/competition_files.h"
#include "core/error_handling.h"
#include "core/prompter.h"
#include "core/table_source.h"

namespace ryvale::maintenance {

bool ConvertJetCompetitionFile(HandOffWindows& windows, const std::string& path) {
  TraceScope trace("Frm0000.FileOpen");
  bool old_system = false;
  try {
    old_system = OpenJetTableSource(path)->HasTable("A_Mst_Class");
  } catch (const Error& e) {
    MsgBox(std::string(kMsgJetUnreadable) + "\r" + e.what(), MsgButtons::kOk, MsgIcon::kCritical);
    return true;
  }
  if (old_system) {
    if (MsgBox(kMsgOldSystem, MsgButtons::kYesNo, MsgIcon::kExclamation) != MsgAnswer::kYes) {
      return true;
    }
    const std::string written = windows.ShowOldSystemConversion(path);
    if (!written.empty()) windows.OpenCompetition(written);
    return true;
  }
  if (MsgBox(kMsgJetCompetitionFile, MsgButtons::kYesNo, MsgIcon::kExclamation) ==
      MsgAnswer::kYes) {
    windows.ShowRebuild(path, false);
  }
  return true;
}

bool RepairDamagedFile(HandOffWindows& windows, const std::string& path, const char* question) {
  if (ProbeFileKind(path) != FileKind::kSqlite) return false;
  if (MsgBox(question, MsgButtons::kYesNo, MsgIcon::kExclamation) != MsgAnswer::kYes) {
    return false;
  }
  windows.ShowRebuild(path, true);
  return true;
}

}  // namespace ryvale::maintenance
