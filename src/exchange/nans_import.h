#pragma once
// The NANS result import (window Frm9500): one result CSV file of the NANS competition system into
// one round of one event. The window's three imports are plain functions here, given the
// window's options and the event values the window read.
//
// Each import is one transaction: a file that cannot be read, a line that cannot be taken as it
// stands (a heat, lane or trial order that is no whole number, a bib, time, place or mark without
// digits, a text longer than its column or holding a control character, a runner block cut
// short) or a stop at an error box keeps nothing, so the round is either as before or holds the
// whole file. A file without a line to take is told and changes nothing.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"
#include "exchange/import_support.h"

namespace ryvale::exchange {

inline constexpr const char* kNansImportCaption = "NANS出力データCSVインポート";
inline constexpr const char* kNansFileDialogTitle = "NANSフィールドデータCSVインポート";
inline constexpr const char* kNansFileInUse =
    "指定したファイルは使用中の可能性があります。処理を中断しました。";
inline constexpr const char* kNansNoLines =
    "取り込める行がありません（27項目以上の行がありません）。データは取り込まれていません。";
inline constexpr const char* kNansNothingImported =
    "取込を中止しました。データは取り込まれていません。";

// The check boxes of the window.
struct NansOptions {
  bool entry = false;   // "エントリー"
  bool order = false;   // "リレーオーダー"
  bool kiroku = false;  // "記録"
  bool konsei = false;  // "混成得点"
  bool number = false;  // "ナンバーをキー"
  bool fuken = false;   // "都道府県を照合しない"
};

// What the window reads of the event before an import.
struct NansEvent {
  int64_t master_id = 0;       // [使用マスタID]
  int kind = 0;                // [種目種類]
  bool wind_measured = false;  // [風計測]
};
std::optional<NansEvent> ReadNansEvent(Database& db, int64_t event_id);

// Equal after the half-width conversion and with every half-width space removed.
bool SameText(std::string_view a, std::string_view b);

// One line of the file that an import handles: its number in the file and its fields.
struct NansLine {
  size_t number = 0;
  std::vector<std::string> fields;
};

// A line that cannot be taken as it stands: "<n>行目" and why; a whole file refused (line 0): why.
struct NansLineError {
  size_t line = 0;
  std::string why;
  std::string Message() const;
};

// The lines of a file's bytes: the first line dropped, lines under 27 fields skipped, every
// comma a separator. Bytes that are not CP932 throw NansLineError naming the line, a UTF-8 file
// one naming the file's code.
std::vector<NansLine> ParseNansLines(std::string_view bytes);

// The status key and remark of a track or relay line (the first rule that holds); `dns_key`, the
// key of "DNS" in field 26, is "4欠場" for individual lines, "0欠場" for relay lines.
void NansTrackStatus(const std::vector<std::string>& f, std::string_view dns_key, std::string& key,
                     std::string& remark);
// The status word of a field line's field 26 ("" for none).
std::string NansFieldStatus(std::string_view field26);

// A heat, lane or trial order given as a search key: a plain whole number (half-width digits,
// an optional "-", blanks around); nothing otherwise.
std::optional<int64_t> NansKeyNumber(std::string_view raw);

// The imports. Each reads the file itself: a file that cannot be opened is told with
// kNansFileInUse, a missing file goes to the central handler, a refused line is told naming it.
// True when the import committed.
bool ImportCSV0(Database& db, const std::filesystem::path& file, int64_t event_id, int round,
                const NansEvent& event, const NansOptions& options, const ImportHooks& hooks = {});
bool ImportCSV1(Database& db, const std::filesystem::path& file, int64_t event_id, int round,
                const NansEvent& event, const NansOptions& options, const ImportHooks& hooks = {});
bool ImportCSV2(Database& db, const std::filesystem::path& file, int64_t event_id, int round,
                const NansEvent& event, const NansOptions& options, const ImportHooks& hooks = {});

// The import of the event's kind (0, 1, 2); false and nothing done for any other kind.
bool ImportNans(Database& db, const std::filesystem::path& file, int64_t event_id, int round,
                const NansEvent& event, const NansOptions& options, const ImportHooks& hooks = {});

}  // namespace ryvale::exchange
