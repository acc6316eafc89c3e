#pragma once
// Start-up and shutdown of the main window without the window: the work folder, the settings the
// load step reads into the program and the window, and the placement the unload step saves.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/ini_file.h"
#include "core/settings_keys.h"

namespace ryvale {

// Switches and copy counts of the race-completion batch, one per settings key.
struct BatchSettingsData {
  int16_t Banhen = 0;
  int16_t BhnRep = 0;
  int16_t RecPrt = 1;
  int16_t Busu = 1;
  int16_t RecPrtBhn = 0;
  int16_t StLstPrt = 0;
  int16_t BusuKojin = 1;
  int16_t BusuRelay = 4;
  int16_t BusuStLst = 1;
  int16_t Kirokusho = 0;
  int16_t Flag = 0;
  int16_t Sokuho = 0;
  std::string SokuhoFile;
};

extern BatchSettingsData BatchSettings;
// The three certificate databases.
extern std::filesystem::path CertificateDbPath1;
extern std::filesystem::path CertificateDbPath2;
extern std::filesystem::path CertificateDbPath3;
// Enter-key behaviour of the five editable grid kinds; elements 1 to 5 are used.
extern std::array<int16_t, 6> EnterDirection;
// Grid font size in points; grid rows are GridFontSize * 300 / 9 twips high.
extern int32_t GridFontSize;
// Height of a horizontal scroll bar in twips, read once at start-up.
extern int32_t ScrollBarHeightTwips;

}  // namespace ryvale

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

// Conversions of settings texts the way the settings were always read: surrounding blanks are
// ignored, a 16-bit integer rounds halves to even. Throw Error 13 (type mismatch) for a text that
// is not a number and Error 6 (overflow) for one out of range.
double SettingNumber(std::string_view text);
int16_t SettingInt16(std::string_view text);
int32_t SettingInt32(std::string_view text);
// A number as the settings file stores it ("480", "1234.5").
std::string SettingText(double value);

}  // namespace ryvale::app
