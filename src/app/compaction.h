#pragma once
// The Tool menu's compaction of the open competition.

#include "app/main_window_port.h"
#include "app/recent_files.h"

namespace ryvale::app {

inline constexpr const char* kMsgCompressDone = "データベースの最適化が完了しました";

// Frm0000.mnuToolCompress_Click: closes the competition, compacts it, opens it again and tells
// the operator when the compaction succeeded. Refused while another user has the file open,
// with the competition left open as it was.
void mnuToolCompress_Click(MainWindowPort& window, const MruFolders& folders);

}  // namespace ryvale::app
