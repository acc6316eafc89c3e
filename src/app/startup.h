#pragma once
// Start-up and shutdown of the main window without the window: the work folder, the settings the
// load step reads into the program and the window, and the placement the unload step saves.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/ini_file.h"
#include "core/settings_keys.h"
#include "core/settings_values.h"

namespace ryvale::app {

inline constexpr const char* kSettingsFileName = "QUARLE.ini";

// The folder of settings, logs and work files: the program folder when this user can write to
// it, else app_data/"Ryvale" (created when missing). Empty when neither can be had.
std::filesystem::path ChooseWorkFolder(const std::filesystem::path& program_folder,
                                       const std::filesystem::path& app_data);

// Window states as the settings file stores them.
enum class WindowState : int16_t { kNormal = 0, kMinimized = 1, kMaximized = 2 };

// Where the main window was, in twips.
struct WindowPlacement {
  double left = 480;
  double top = 480;
  double width = 0;
  double height = 0;
  int16_t window_state = 0;
  double splitter = 3000;
  // Splitter came from the settings file (else it is the default).
  bool splitter_saved = false;
};

// The window's frame (title bar and borders) on each side, in twips; all 0 where the platform
// draws none or before the window manager has framed the window.
struct FrameMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// The client area of the window in its normal (neither minimised nor maximised) state, in twips:
// what MainLeft, MainTop, MainWidth and MainHeight hold.
struct NormalGeometry {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  bool operator==(const NormalGeometry&) const = default;
};

// The narrowest client area whose window, frame included, is 3000 twips wide.
double MinimumClientWidth(const FrameMargins& frame);
// Where the window goes at start-up for the saved placement. The saved values and the geometry
// the window gives back at close are one measure, so start -> close -> start changes nothing
// whatever the frame; only the width grows to the minimum.
NormalGeometry RestoredGeometry(const WindowPlacement& saved, const FrameMargins& frame);
// What the unload saves for the normal geometry the window had.
WindowPlacement PlacementToSave(const NormalGeometry& normal, double splitter);

// BtnFlat: "0" standard, "1" flat, anything else leaves the toolbar as designed.
enum class ToolbarStyle { kAsDesigned, kStandard, kFlat };

// What Init_GetIni gives the window (the program-wide values go to the globals above).
struct WindowSettings {
  WindowPlacement placement;
  bool erase_button_captions = false;  // BtnNameErase = 1
  ToolbarStyle toolbar_style = ToolbarStyle::kAsDesigned;
  double explorer_font_size = 12;
};

// What the machine gives the start-up: folders and the screen size.
struct StartupEnv {
  std::filesystem::path program_folder;
  std::filesystem::path app_data;  // per-user application data ($XDG_DATA_HOME)
  std::filesystem::path my_documents;
  long screen_width_twips = 0;
  long screen_height_twips = 0;
};

// Frm0000.Init_GetIni: points SettingsFile at work_folder/QUARLE.ini and reads the settings in
// the order of the settings table. A value that does not convert goes to the central handler
// (continue skips that key, which keeps its default). Sets BatchSettings, CertificateDbPath1..3,
// EnterDirection, GridFontSize and DefaultFolder (as read; the load step checks it later).
WindowSettings Init_GetIni(const std::filesystem::path& work_folder, const StartupEnv& env);

// Steps 6 to 8 and 10 of the load after the recent files: removes old work files when TempClear
// is 1, makes DefaultFolder an existing folder with a trailing separator (else My Documents),
// falls back to the program folder's certificate database when CertificateDbPath1 is missing,
// and takes the scroll-bar height.
void FinishLoad(const StartupEnv& env);

// Form_Unload's placement: minimised saves WindowState "0" only, maximised "2" only, normal "0"
// and MainLeft/MainTop/MainWidth/MainHeight; Splitter is saved in every state.
void SavePlacement(const clsIniIO& ini, WindowState state, const WindowPlacement& normal,
                   double splitter);

}  // namespace ryvale::app
