#pragma once
// Start-up removal of the work files and folders that interrupted jobs left in the work folder.

#include <filesystem>
#include <string_view>

namespace ryvale::app {

// True for the names the program gives its work files and folders: "TEMP", exactly four digits,
// and optionally "." followed by an extension ("TEMP0001", "TEMP0002.docx").
bool IsTempName(std::string_view name);

// Frm0000.DeleteTempFiles: deletes every file and folder of `folder` whose name IsTempName and
// that no running copy of the program holds (ryvale::RemoveUnheldTemp), folders with all their
// contents (read-only ones too). A symbolic link is removed, never followed. Whatever resists
// deletion stays; nothing is reported and nothing throws.
void DeleteTempFiles(const std::filesystem::path& folder);

}  // namespace ryvale::app
