#pragma once
// The settings values the program runs with: read from the settings file at start-up (and
// written back by the basic settings), used by every area; and the conversions of settings texts
// into numbers.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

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

// Conversions of settings texts the way the settings were always read: surrounding blanks are
// ignored, a 16-bit integer rounds halves to even. Throw Error 13 (type mismatch) for a text that
// is not a number and Error 6 (overflow) for one out of range.
double SettingNumber(std::string_view text);
int16_t SettingInt16(std::string_view text);
int32_t SettingInt32(std::string_view text);
// A number as the settings file stores it ("480", "1234.5").
std::string SettingText(double value);

}  // namespace ryvale
