#pragma once
// Packing a file or a folder into a ZIP archive, and the maintenance command that compacts the
// open competition and packs its whole folder.

#include <string>
#include <string_view>

#include "app/main_window_port.h"
#include "app/recent_files.h"

namespace ryvale::app {

inline constexpr const char* kArchiveFolderTitle = "出力先フォルダを指定してください。";
inline constexpr const char* kMsgArchiveDone = "zip圧縮ができたらOKにしてね";
inline constexpr const char* kArchiveDoneTitle = "ｷﾀ━━━━(ﾟ∀ﾟ)━━━━ !!!!!";

// The archive's file name for a competition: the name with "zip.zip" appended. Path separators,
// control characters and ".." are replaced by "_", so the name never leaves the chosen folder.
std::string ArchiveFileName(std::string_view competition_name);

// Frm0000.MakeZip: packs source (a file, or a folder with everything below it; a folder may end
// with a separator) into the archive zipPath under the source's own name, creating the archive
// when missing and replacing an entry of that name already in it. Refuses a name that does not
// end in ".zip" (any case) and a missing source with a message; a folder that takes no file and
// a full disk are told as what they are (Mod0070::TargetFailureText), the archive there as it
// was. Done when it returns; true when the archive was written.
bool MakeZip(const std::string& zipPath, const std::string& source);

// Frm0000.mnuSpetialGetData_Click: asks for a folder, compacts the open competition and packs
// its folder into "<folder>/<competition name>zip.zip", then opens the competition again.
void mnuSpetialGetData_Click(MainWindowPort& window, const MruFolders& folders);

}  // namespace ryvale::app
