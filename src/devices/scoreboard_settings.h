#pragma once
// Frm7010: where the scoreboard start-list and result files go and the extensions they get
// (section Denko of the settings file).

#include <optional>
#include <string>

#include "core/ini_file.h"

namespace ryvale::devices {

struct ScoreboardSettings {
  std::string FolderStLst;
  std::string FolderReslut;  // spelled as the settings file stores it
  std::string ExtStLst;
  std::string ExtReslut;
};

ScoreboardSettings LoadScoreboardSettings(const clsIniIO& ini);
// Why the values cannot be stored ("" when they can): a folder must be an absolute path, an
// extension letters and digits only, so that no setting can steer a file elsewhere.
std::string CheckScoreboardSettings(const ScoreboardSettings& s);
// Writes all four keys; false when a value is refused or the file cannot be written.
bool SaveScoreboardSettings(const clsIniIO& ini, const ScoreboardSettings& s);

}  // namespace ryvale::devices
