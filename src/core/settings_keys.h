#pragma once
// Every section and key of the settings file with its default. Readers take the default from
// here, so the file and the program never disagree on what a missing key means.

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "core/ini_file.h"

namespace ryvale {

namespace settings {
inline constexpr std::string_view kSettings = "Settings";    // program options
inline constexpr std::string_view kMrud = "MRUD";            // recently used competitions
inline constexpr std::string_view kSlitVideo = "SlitVideo";  // photo-finish receiver
inline constexpr std::string_view kDenko = "Denko";          // scoreboard files
inline constexpr std::string_view kShinsei = "Shinsei";      // record application form
}  // namespace settings

// How a key's default is found.
enum class SettingDefaultRule {
  kText,                // the fixed text of the table
  kScreenWidthLess960,  // screen width in twips - 960
  kScreenHeightLess960,
  kMyDocuments,
  kQuickResultsFile,  // DefFolder as read at start-up / "Sokuho.htm"
  kCertificateDb,     // program folder / "Kirokusho.docx"
};

struct SettingKey {
  std::string_view section;
  std::string_view key;  // spelled as stored ("FolderReslut", "ExtReslut" included)
  SettingDefaultRule rule;
  std::string_view text;  // the default of kText
};

// What the machine-dependent defaults depend on.
struct MachineDefaults {
  long screen_width_twips = 0;
  long screen_height_twips = 0;
  std::filesystem::path my_documents;
  std::filesystem::path program_folder;
  // The DefFolder value as read at start-up; empty means My Documents.
  std::string def_folder;
};

std::span<const SettingKey> SettingKeys();
// The table's row for section/key (names without regard to ASCII case); nullptr when unknown.
const SettingKey* FindSettingKey(std::string_view section, std::string_view key);
std::string SettingDefault(const SettingKey& key, const MachineDefaults& machine);

// ini.GetIni with the table's default. Throws Error(kInvalidArgument) for a key not in the table.
std::string ReadSetting(const clsIniIO& ini, std::string_view section, std::string_view key,
                        const MachineDefaults& machine);

}  // namespace ryvale
