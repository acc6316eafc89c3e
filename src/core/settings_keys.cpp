#include "core/settings_keys.h"

#include <array>

#include "core/error.h"

namespace ryvale {
namespace {

using R = SettingDefaultRule;
using namespace settings;

constexpr std::array kKeys = {
    // Main window placement (twips) and state, written at unload.
    SettingKey{kSettings, "MainLeft", R::kText, "480"},
    SettingKey{kSettings, "MainTop", R::kText, "480"},
    SettingKey{kSettings, "MainWidth", R::kScreenWidthLess960, ""},
    SettingKey{kSettings, "MainHeight", R::kScreenHeightLess960, ""},
    SettingKey{kSettings, "WindowState", R::kText, "0"},
    SettingKey{kSettings, "Splitter", R::kText, "3000"},
    // Enter-key direction of the five editable grids.
    SettingKey{kSettings, "Enter1", R::kText, "0"},
    SettingKey{kSettings, "Enter2", R::kText, "0"},
    SettingKey{kSettings, "Enter3", R::kText, "0"},
    SettingKey{kSettings, "Enter4", R::kText, "0"},
    SettingKey{kSettings, "Enter5", R::kText, "0"},
    SettingKey{kSettings, "DefFolder", R::kMyDocuments, ""},
    SettingKey{kSettings, "BtnNameErase", R::kText, "0"},
    SettingKey{kSettings, "BtnFlat", R::kText, "0"},
    SettingKey{kSettings, "TempClear", R::kText, "1"},
    SettingKey{kSettings, "FontSizeExplorer", R::kText, "12"},
    SettingKey{kSettings, "FontSizeGrid", R::kText, "9"},
    // Race-completion batch switches and copy counts.
    SettingKey{kSettings, "Banhen", R::kText, "0"},
    SettingKey{kSettings, "BhnRep", R::kText, "0"},
    SettingKey{kSettings, "RecPrt", R::kText, "1"},
    SettingKey{kSettings, "Busu", R::kText, "1"},
    SettingKey{kSettings, "RecPrtBhn", R::kText, "0"},
    SettingKey{kSettings, "StLstPrt", R::kText, "0"},
    SettingKey{kSettings, "BusuStLst", R::kText, "1"},
    SettingKey{kSettings, "Kirokusho", R::kText, "0"},
    SettingKey{kSettings, "Flag", R::kText, "0"},
    SettingKey{kSettings, "BusuKojin", R::kText, "1"},
    SettingKey{kSettings, "BusuRelay", R::kText, "4"},
    SettingKey{kSettings, "Sokuho", R::kText, "0"},
    SettingKey{kSettings, "SokuhoFile", R::kQuickResultsFile, ""},
    SettingKey{kSettings, "KirokushoFile", R::kCertificateDb, ""},
    SettingKey{kSettings, "KirokushoFile2", R::kCertificateDb, ""},
    SettingKey{kSettings, "KirokushoFile3", R::kCertificateDb, ""},
    // Dir0..Dir4 are read; Dir1..Dir5 written (Dir5 only when five files are listed).
    SettingKey{kMrud, "Dir0", R::kText, ""},
    SettingKey{kMrud, "Dir1", R::kText, ""},
    SettingKey{kMrud, "Dir2", R::kText, ""},
    SettingKey{kMrud, "Dir3", R::kText, ""},
    SettingKey{kMrud, "Dir4", R::kText, ""},
    SettingKey{kMrud, "Dir5", R::kText, ""},
    SettingKey{kSlitVideo, "ComPort", R::kText, "1"},
    SettingKey{kSlitVideo, "SlitVideo", R::kText, "0"},
    SettingKey{kDenko, "FolderStLst", R::kMyDocuments, ""},
    SettingKey{kDenko, "FolderReslut", R::kMyDocuments, ""},
    SettingKey{kDenko, "ExtStLst", R::kText, "st"},
    SettingKey{kDenko, "ExtReslut", R::kText, "re"},
    SettingKey{kShinsei, "Kaicho", R::kText, ""},
    SettingKey{kShinsei, "Shinseisha", R::kText, ""},
    SettingKey{kShinsei, "Address1", R::kText, ""},
    SettingKey{kShinsei, "Address2", R::kText, ""},
};

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace

std::span<const SettingKey> SettingKeys() { return kKeys; }

const SettingKey* FindSettingKey(std::string_view section, std::string_view key) {
  for (const SettingKey& k : kKeys) {
    if (EqualNoCase(k.section, section) && EqualNoCase(k.key, key)) return &k;
  }
  return nullptr;
}

std::string SettingDefault(const SettingKey& key, const MachineDefaults& machine) {
  switch (key.rule) {
    case R::kText:
      return std::string(key.text);
    case R::kScreenWidthLess960:
      return std::to_string(machine.screen_width_twips - 960);
    case R::kScreenHeightLess960:
      return std::to_string(machine.screen_height_twips - 960);
    case R::kMyDocuments:
      return machine.my_documents.string();
    case R::kQuickResultsFile: {
      // An emptied DefFolder would put the page at the root of the file system.
      std::filesystem::path folder = machine.def_folder.empty()
                                         ? machine.my_documents
                                         : std::filesystem::path(machine.def_folder);
      return (folder / "Sokuho.htm").string();
    }
    case R::kCertificateDb:
      return (machine.program_folder / "Kirokusho.docx").string();
  }
  return std::string(key.text);
}

std::string ReadSetting(const clsIniIO& ini, std::string_view section, std::string_view key,
                        const MachineDefaults& machine) {
  const SettingKey* k = FindSettingKey(section, key);
  if (!k) {
    throw Error(errnum::kInvalidArgument,
                "unknown setting [" + std::string(section) + "] " + std::string(key));
  }
  return ini.GetIni(k->section, k->key, SettingDefault(*k, machine));
}

}  // namespace ryvale
