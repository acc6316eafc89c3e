#include "app/startup.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

#include "app/temp_cleanup.h"
#include "core/error.h"
#include "core/error_handling.h"
#include "core/file_utils.h"
#include "core/globals.h"
#include "explorer/main_layout.h"

namespace ryvale::app {
namespace fs = std::filesystem;

namespace {

constexpr const char* kCertificateDbName = "Kirokusho.docx";

bool WritableFolder(const fs::path& folder) {
  std::error_code ec;
  return !folder.empty() && fs::is_directory(folder, ec) && ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace

fs::path ChooseWorkFolder(const fs::path& program_folder, const fs::path& app_data) {
  if (WritableFolder(program_folder)) return program_folder;
  if (app_data.empty()) return {};
  fs::path folder = app_data / "Ryvale";
  std::error_code ec;
  // Only the work folder is made here; the data folder above it may not exist yet.
  fs::create_directories(folder, ec);
  return fs::is_directory(folder, ec) ? folder : fs::path();
}

WindowSettings Init_GetIni(const fs::path& work_folder, const StartupEnv& env) {
  TraceScope trace("Frm0000.Init_GetIni");
  WindowSettings out;
  WindowPlacement& wp = out.placement;
  wp.width = static_cast<double>(env.screen_width_twips - 960);
  wp.height = static_cast<double>(env.screen_height_twips - 960);

  MachineDefaults machine;
  machine.screen_width_twips = env.screen_width_twips;
  machine.screen_height_twips = env.screen_height_twips;
  machine.my_documents = env.my_documents;
  machine.program_folder = env.program_folder;

  auto read = [&](std::string_view key) {
    return ReadSetting(SettingsFile, settings::kSettings, key, machine);
  };
  // One guarded step per key: "continue" after a bad value moves on to the next key.
  auto step = [](const std::function<void()>& body) { Step(body); };

  try {
    step([&] { SettingsFile.SetFileName(work_folder / kSettingsFileName); });
    step([&] { wp.left = SettingNumber(read("MainLeft")); });
    step([&] { wp.top = SettingNumber(read("MainTop")); });
    step([&] { wp.width = SettingNumber(read("MainWidth")); });
    step([&] { wp.height = SettingNumber(read("MainHeight")); });
    step([&] { wp.window_state = SettingInt16(read("WindowState")); });
    step([&] {
      wp.splitter = SettingNumber(read("Splitter"));
      wp.splitter_saved = !SettingsFile.GetIni(settings::kSettings, "Splitter", "").empty();
    });
    for (int i = 1; i <= 5; ++i) {
      step([&] { EnterDirection[i] = SettingInt16(read("Enter" + std::to_string(i))); });
    }
    step([&] {
      machine.def_folder = read("DefFolder");
      DefaultFolder = machine.def_folder;
    });
    step([&] { out.erase_button_captions = SettingNumber(read("BtnNameErase")) == 1; });
    step([&] {
      std::string flat = read("BtnFlat");
      out.toolbar_style = flat == "0"   ? ToolbarStyle::kStandard
                          : flat == "1" ? ToolbarStyle::kFlat
                                        : ToolbarStyle::kAsDesigned;
    });
    step([&] { out.explorer_font_size = SettingNumber(read("FontSizeExplorer")); });
    step([&] { GridFontSize = SettingInt32(read("FontSizeGrid")); });
    struct BatchKey {
      const char* key;
      int16_t BatchSettingsData::*field;
    };
    static constexpr BatchKey kBatchKeys[] = {
        {"Banhen", &BatchSettingsData::Banhen},       {"BhnRep", &BatchSettingsData::BhnRep},
        {"RecPrt", &BatchSettingsData::RecPrt},       {"Busu", &BatchSettingsData::Busu},
        {"RecPrtBhn", &BatchSettingsData::RecPrtBhn}, {"StLstPrt", &BatchSettingsData::StLstPrt},
        {"BusuKojin", &BatchSettingsData::BusuKojin}, {"BusuRelay", &BatchSettingsData::BusuRelay},
        {"BusuStLst", &BatchSettingsData::BusuStLst}, {"Kirokusho", &BatchSettingsData::Kirokusho},
        {"Flag", &BatchSettingsData::Flag},
    };
    for (const BatchKey& k : kBatchKeys) {
      step([&] { BatchSettings.*k.field = SettingInt16(read(k.key)); });
    }
    step([&] { CertificateDbPath1 = read("KirokushoFile"); });
    step([&] { CertificateDbPath2 = read("KirokushoFile2"); });
    step([&] { CertificateDbPath3 = read("KirokushoFile3"); });
    step([&] { BatchSettings.Sokuho = SettingInt16(read("Sokuho")); });
    step([&] { BatchSettings.SokuhoFile = read("SokuhoFile"); });
  } catch (const LeaveProcedure&) {
  }
  return out;
}

void FinishLoad(const StartupEnv& env) {
  auto step = [](const std::function<void()>& body) { Step(body); };
  step([&] {
    if (SettingInt16(ReadSetting(SettingsFile, settings::kSettings, "TempClear", {})) == 1) {
      DeleteTempFiles(WorkFolder);
    }
  });
  step([&] {
    std::error_code ec;
    if (DefaultFolder.empty() || !fs::is_directory(DefaultFolder, ec)) {
      DefaultFolder = env.my_documents;
    }
    std::string s = DefaultFolder.string();
    if (!s.empty() && s.back() != '/') DefaultFolder = s + "/";
  });
  step([&] {
    std::error_code ec;
    if (CertificateDbPath1.empty() || !fs::exists(CertificateDbPath1, ec)) {
      CertificateDbPath1 = env.program_folder / kCertificateDbName;
    }
  });
  step([&] { ScrollBarHeightTwips = Mod0000::ScrollBarHeight(); });
}

double MinimumClientWidth(const FrameMargins& frame) {
  return std::max(0, explorer::kMinWindowWidth - frame.left - frame.right);
}

NormalGeometry RestoredGeometry(const WindowPlacement& saved, const FrameMargins& frame) {
  return {saved.left, saved.top, std::max(saved.width, MinimumClientWidth(frame)),
          std::max(saved.height, 0.0)};
}

WindowPlacement PlacementToSave(const NormalGeometry& normal, double splitter) {
  WindowPlacement p;
  p.left = normal.left;
  p.top = normal.top;
  p.width = normal.width;
  p.height = normal.height;
  p.splitter = splitter;
  return p;
}

void SavePlacement(const clsIniIO& ini, WindowState state, const WindowPlacement& normal,
                   double splitter) {
  using settings::kSettings;
  switch (state) {
    case WindowState::kMinimized:
      ini.SaveIni(kSettings, "WindowState", "0");
      break;
    case WindowState::kMaximized:
      ini.SaveIni(kSettings, "WindowState", "2");
      break;
    case WindowState::kNormal:
      ini.SaveIni(kSettings, "WindowState", "0");
      ini.SaveIni(kSettings, "MainLeft", SettingText(normal.left));
      ini.SaveIni(kSettings, "MainTop", SettingText(normal.top));
      ini.SaveIni(kSettings, "MainWidth", SettingText(normal.width));
      ini.SaveIni(kSettings, "MainHeight", SettingText(normal.height));
      break;
  }
  ini.SaveIni(kSettings, "Splitter", SettingText(splitter));
}

}  // namespace ryvale::app
