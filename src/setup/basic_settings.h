#pragma once
// Frm0030 without its widgets: the program-wide options of section Settings of QUARLE.ini, read
// from the file or from their running copies, and written back to both at OK.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/file_utils.h"
#include "core/ini_file.h"

namespace ryvale::setup {

inline constexpr const char* kBasicSettingsCaption = "基本設定";

// pmintTab: the tab the dialog opens on.
enum BasicSettingsTab : int16_t {
  kTabStartup = 0,   // "起動設定"
  kTabFolders = 1,   // "フォルダ"
  kTabEnterKey = 2,  // "Enterキー"
  kTabBatch = 3,     // "一括処理"
};
inline constexpr const char* kBasicSettingsTabs[] = {"起動設定", "フォルダ", "Enterキー",
                                                     "一括処理"};

inline constexpr const char* kFolderChooserTitle = "フォルダを指定してください。";
inline constexpr const char* kFileChooserTitle = "開く";
// The certificate templates are Word documents (.docx) with «column» markers.
inline constexpr const char* kCertificateDbFilter =
    "Word文書(*.docx)|*.docx|すべてのファイル(*.*)|*.*";
inline constexpr const char* kQuickResultsFilter =
    "HTMLファイル(*.htm)|*.htm|すべてのファイル(*.*)|*.*";

// The Enter-key rows: grid caption and the captions of its options (value = position).
struct EnterRow {
  const char* caption;
  int options;  // 2, or 3 for the field grid
};
inline constexpr EnterRow kEnterRows[5] = {
    {"競技者マスタ", 2}, {"トラックエントリー", 2}, {"リレーオーダー", 2},
    {"トラック記録", 2}, {"フィールド", 3},
};
inline constexpr const char* kEnterOptionCaptions[3] = {"下へ", "右へ", "記録→風"};

// What the dialog's controls show.
struct BasicSettingsValues {
  // "起動設定"
  bool btn_name_erase = false;
  bool btn_flat = false;
  bool temp_clear = true;
  std::string font_size_explorer = "12";
  std::string font_size_grid = "9";
  // "フォルダ"
  std::string def_folder;
  std::array<std::string, 3> certificate_db;  // KirokushoFile, KirokushoFile2, KirokushoFile3
  // "Enterキー": element 1..5 the value of the row's chosen option. A value the row does not
  // offer selects no option and is written back unchanged.
  std::array<int16_t, 6> enter{};
  // "一括処理"
  bool flag = false;
  bool banhen = false;
  bool bhn_rep = false;
  bool rec_prt = false;
  std::string busu = "1";
  bool rec_prt_bhn = false;
  bool st_lst_prt = false;
  std::string busu_st_lst = "1";
  bool kirokusho = false;
  std::string busu_kojin = "1";
  std::string busu_relay = "4";
  bool sokuho = false;
  std::string sokuho_file;
};

// True when the value is one of the row's options (row 1..5).
bool EnterOptionOffered(int row, int16_t value);

// Form_Load: the start-up keys and DefFolder from the file (their defaults when missing, the
// grid font size defaulting to the running GridFontSize), everything else from the running
// copies. A key whose text does not convert goes to the central handler.
BasicSettingsValues LoadBasicSettings(const clsIniIO& ini);

// The number in a copy box: its leading number (blanks before it skipped, a sign and a decimal
// fraction taken) rounded to an integer, halves to even; 0 when the text starts with no number.
// Throws Error 6 (overflow) beyond a 16-bit integer.
int16_t BoxNumber(std::string_view text);

// cmdOK_Click: writes every key at once, in the dialog's order, and sets the running copies
// (certificate databases, Enter directions, batch settings). A key that cannot be written goes
// to the central handler, whose "continue" moves on to the next key.
void SaveBasicSettings(const clsIniIO& ini, const BasicSettingsValues& values);

// cmdSansho_Click: the folder browser starting at the box's trimmed text (the running
// DefaultFolder when it is empty); the chosen folder, or nothing when the operator cancelled.
std::optional<std::string> ChooseDefaultFolder(std::string_view box_text,
                                               const Mod0000::FolderBrowser& browser);

}  // namespace ryvale::setup
