#include "devices/scoreboard_settings.h"

#include <filesystem>

#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/settings_keys.h"

namespace ryvale::devices {
namespace {

bool PlainExtension(const std::string& ext) {
  if (ext.empty() || ext.size() > 16) return false;
  for (const char c : ext) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!ok) return false;
  }
  return true;
}

}  // namespace

ScoreboardSettings LoadScoreboardSettings(const clsIniIO& ini) {
  TraceScope trace("Frm7010.Form_Load");
  MachineDefaults machine;
  machine.my_documents = Mod0000::SystemFolderPath(Mod0000::kCsidlPersonal);
  auto read = [&](std::string_view key) {
    return ReadSetting(ini, settings::kDenko, key, machine);
  };
  return {read("FolderStLst"), read("FolderReslut"), read("ExtStLst"), read("ExtReslut")};
}

std::string CheckScoreboardSettings(const ScoreboardSettings& s) {
  for (const std::string* folder : {&s.FolderStLst, &s.FolderReslut}) {
    if (folder->empty() || !std::filesystem::path(*folder).is_absolute())
      return "フォルダは絶対パスで指定してください";
  }
  if (!PlainExtension(s.ExtStLst) || !PlainExtension(s.ExtReslut))
    return "拡張子は英数字で指定してください";
  return "";
}

bool SaveScoreboardSettings(const clsIniIO& ini, const ScoreboardSettings& s) {
  if (!CheckScoreboardSettings(s).empty()) return false;
  return ini.SaveIni(settings::kDenko, "FolderStLst", s.FolderStLst) &&
         ini.SaveIni(settings::kDenko, "FolderReslut", s.FolderReslut) &&
         ini.SaveIni(settings::kDenko, "ExtStLst", s.ExtStLst) &&
         ini.SaveIni(settings::kDenko, "ExtReslut", s.ExtReslut);
}

}  // namespace ryvale::devices
