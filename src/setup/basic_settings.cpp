#include "setup/basic_settings.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/error.h"
#include "core/error_handling.h"
#include "core/globals.h"
#include "core/settings_keys.h"
#include "core/settings_values.h"
#include "core/text_utils.h"

namespace ryvale::setup {

namespace {

using settings::kSettings;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A path as the boxes show it and the file keeps it.
std::string Trimmed(std::string_view text) {
  return Mod0000::TrimSpaces(Mod0000::StripLineBreaks(text));
}

void Write(const clsIniIO& ini, std::string_view key, std::string_view value) {
  if (!ini.SaveIni(kSettings, key, value)) {
    throw Error(errnum::kPermissionDenied, "設定ファイル " + ini.FileName().string() + " に " +
                                               std::string(key) + " を書き込めません。");
  }
}

std::string Switch(bool on) { return on ? "1" : "0"; }

}  // namespace

bool EnterOptionOffered(int row, int16_t value) {
  if (row < 1 || row > 5) return false;
  return value >= 0 && value < kEnterRows[row - 1].options;
}

BasicSettingsValues LoadBasicSettings(const clsIniIO& ini) {
  TraceScope trace("Frm0030.Form_Load");
  BasicSettingsValues v;
  MachineDefaults machine;
  machine.my_documents = Mod0000::SystemFolderPath(Mod0000::kCsidlPersonal);
  auto read = [&](std::string_view key) { return ReadSetting(ini, kSettings, key, machine); };
  auto checked = [&](std::string_view key) { return SettingInt16(read(key)) == 1; };
  try {
    Step([&] { v.def_folder = read("DefFolder"); });
    v.certificate_db = {CertificateDbPath1.string(), CertificateDbPath2.string(),
                        CertificateDbPath3.string()};
    v.enter = EnterDirection;
    Step([&] { v.btn_name_erase = checked("BtnNameErase"); });
    Step([&] { v.btn_flat = checked("BtnFlat"); });
    Step([&] { v.temp_clear = checked("TempClear"); });
    Step([&] { v.font_size_explorer = read("FontSizeExplorer"); });
    Step([&] {
      v.font_size_grid = ini.GetIni(kSettings, "FontSizeGrid", std::to_string(GridFontSize));
    });
    const BatchSettingsData& b = BatchSettings;
    v.banhen = b.Banhen == 1;
    v.bhn_rep = b.BhnRep == 1;
    v.rec_prt = b.RecPrt == 1;
    v.rec_prt_bhn = b.RecPrtBhn == 1;
    v.st_lst_prt = b.StLstPrt == 1;
    v.kirokusho = b.Kirokusho == 1;
    v.flag = b.Flag == 1;
    v.sokuho = b.Sokuho == 1;
    v.busu = std::to_string(b.Busu);
    v.busu_st_lst = std::to_string(b.BusuStLst);
    v.busu_kojin = std::to_string(b.BusuKojin);
    v.busu_relay = std::to_string(b.BusuRelay);
    v.sokuho_file = b.SokuhoFile;
  } catch (const LeaveProcedure&) {
  }
  return v;
}

int16_t BoxNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  const size_t start = i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  const double value =
      std::nearbyint(std::strtod(std::string(text.substr(start, i - start)).c_str(), nullptr));
  if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) {
    throw Error(errnum::kOverflow, "オーバーフローしました。");
  }
  return static_cast<int16_t>(value);
}

void SaveBasicSettings(const clsIniIO& ini, const BasicSettingsValues& v) {
  TraceScope trace("Frm0030.cmdOK_Click");
  try {
    Step([&] { Write(ini, "DefFolder", Trimmed(v.def_folder)); });
    std::filesystem::path* running[3] = {&CertificateDbPath1, &CertificateDbPath2,
                                         &CertificateDbPath3};
    const char* keys[3] = {"KirokushoFile", "KirokushoFile2", "KirokushoFile3"};
    for (int i = 0; i < 3; ++i) {
      Step([&] {
        const std::string path = Trimmed(v.certificate_db[i]);
        *running[i] = path;
        Write(ini, keys[i], path);
      });
    }
    for (int row = 1; row <= 5; ++row) {
      Step([&] {
        EnterDirection[row] = v.enter[row];
        Write(ini, "Enter" + std::to_string(row), std::to_string(v.enter[row]));
      });
    }
    Step([&] { Write(ini, "BtnNameErase", Switch(v.btn_name_erase)); });
    Step([&] { Write(ini, "BtnFlat", Switch(v.btn_flat)); });
    Step([&] { Write(ini, "TempClear", Switch(v.temp_clear)); });
    Step([&] { Write(ini, "FontSizeExplorer", v.font_size_explorer); });
    Step([&] { Write(ini, "FontSizeGrid", v.font_size_grid); });

    BatchSettingsData& b = BatchSettings;
    Step([&] {
      b.Banhen = v.banhen;
      b.BhnRep = v.bhn_rep;
      b.RecPrt = v.rec_prt;
    });
    Step([&] { b.Busu = std::max<int16_t>(BoxNumber(v.busu), 1); });
    Step([&] {
      b.RecPrtBhn = v.rec_prt_bhn;
      b.StLstPrt = v.st_lst_prt;
    });
    Step([&] { b.BusuStLst = std::max<int16_t>(BoxNumber(v.busu_st_lst), 1); });
    Step([&] { b.Kirokusho = v.kirokusho; });
    Step([&] { b.BusuKojin = BoxNumber(v.busu_kojin); });
    Step([&] { b.BusuRelay = BoxNumber(v.busu_relay); });
    Step([&] {
      b.Sokuho = v.sokuho;
      b.SokuhoFile = v.sokuho_file;
      b.Flag = v.flag;
    });

    const std::pair<const char*, const int16_t*> numbers[] = {
        {"Banhen", &b.Banhen},       {"BhnRep", &b.BhnRep},       {"RecPrt", &b.RecPrt},
        {"Busu", &b.Busu},           {"RecPrtBhn", &b.RecPrtBhn}, {"StLstPrt", &b.StLstPrt},
        {"BusuStLst", &b.BusuStLst}, {"Kirokusho", &b.Kirokusho}, {"Flag", &b.Flag},
        {"BusuKojin", &b.BusuKojin}, {"BusuRelay", &b.BusuRelay}, {"Sokuho", &b.Sokuho},
    };
    // A pair, not a structured binding: clang 14 cannot capture bindings in the lambda.
    for (const auto& number : numbers) {
      Step([&] { Write(ini, number.first, std::to_string(*number.second)); });
    }
    Step([&] { Write(ini, "SokuhoFile", b.SokuhoFile); });
  } catch (const LeaveProcedure&) {
  }
}

std::optional<std::string> ChooseDefaultFolder(std::string_view box_text,
                                               const Mod0000::FolderBrowser& browser) {
  try {
    std::filesystem::path start = Mod0000::TrimSpaces(box_text);
    if (start.empty()) start = DefaultFolder;
    if (!browser) return std::nullopt;
    auto chosen = browser(start, kFolderChooserTitle);
    if (!chosen) return std::nullopt;
    return chosen->string();
  } catch (...) {
    // The chooser's errors were always passed over; the box keeps its text.
    return std::nullopt;
  }
}

}  // namespace ryvale::setup
