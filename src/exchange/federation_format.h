#pragma once
// The federation record-application CSV files: one Shift-JIS file per result kind, a header line
// of field names, then one line per result, fields split at every ",". The import reads these
// files here and the federation output writes them from the same tables.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ryvale::exchange {

// FederationFileKind: "01" track individual .. "06" road, as a number 1..6.
inline constexpr int kFederationKinds = 6;

// The field names of the header line of a kind, in file order; any other kind: the twelve
// common names alone.
const std::vector<std::string>& FederationHeaderNames(int kind);
// The header line (names joined by ","), without line end.
std::string FederationHeaderLine(int kind);

// The kind a header line stands for: by its field count (38, 45, 54, 62, 91), 62 telling track
// from combined events by "ラウンド", empty fields at the end (a file saved again with a comma
// at the end of its lines) not counted; any other count (an older layout) is read as track
// individual, its fields by position. Nothing for a line that is no federation header
// ("競技会名" missing).
std::optional<int> FederationKindOfHeader(std::string_view header_line);

// "01".."06".
std::string FederationKindCode(int kind);
// Frm9450.Get_KindName: the caption of a kind code in the file list ("" for others).
std::string Get_KindName(std::string_view kind_code);
// The progress message shown while a file of the kind is imported.
std::string FederationProgressMessage(int kind);
// The staging table of the kind ("一時_陸連D01TRK" ..).
std::string FederationStagingTable(int kind);

// The staging column that takes each field of a kind, in file order: the names the import reads
// ("クラス", "種目", "ラウンド", "選手名／チーム名", "１走：ナンバー" ...) and the header name for
// the fields it does not read.
std::vector<std::string> FederationStagingColumns(int kind);
// Whole-number staging columns ("組", "レーン／試技順"); every other column is text.
bool FederationIntegerColumn(std::string_view column);
// Columns every staging table has, also where the kind's file lacks the field.
const std::vector<std::string>& FederationCommonColumns();

}  // namespace ryvale::exchange
