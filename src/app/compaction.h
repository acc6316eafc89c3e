#pragma once
// The Tool menu's compaction of the open competition.

#include <optional>

#include "app/main_window_port.h"
#include "app/recent_files.h"
#include "core/file_open_mark.h"

namespace ryvale::app {

inline constexpr const char* kMsgCompressDone = "データベースの最適化が完了しました";

// A journal put beside the open competition's file since it was opened, judged as the open judges
// one: true when the open would refuse it, which the operator has then been told by name (the
// compaction would play one it takes: it replaces the file anyway). Nothing is written.
bool JournalStopsCompaction();

// The open competition closed for a compaction of its file, with the exclusive mark on it to
// hand to the compaction. While another user has the file open they are told and nullopt comes
// back: the competition stays open as it was (screen, history, photo-finish receiver); so it does
// when JournalStopsCompaction.
std::optional<FileOpenMark> CloseForCompaction();

// Frm0000.mnuToolCompress_Click: closes the competition, compacts it, opens it again and tells
// the operator when the compaction succeeded. Refused while another user has the file open,
// with the competition left open as it was.
void mnuToolCompress_Click(MainWindowPort& window, const MruFolders& folders);

}  // namespace ryvale::app
