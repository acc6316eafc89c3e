#pragma once
// Competition properties (module Mod0140), the check-date log (module Mod5000) and the status
// codes they share with the rest of the program.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/database.h"

namespace ryvale {

// The status of one heat: a digit "0".."7" made of these bits. A track round keeps one digit
// per heat in [マスタ_写真判定状況].[状況] (character n for heat n); a field event keeps the same
// flags in [マスタ_実施競技].[記録済状況]. Writers set a bit with OR and clear it with AND of
// the other bits.
namespace HeatStatusFlag {
inline constexpr int Received = 1;   // results received from the photo-finish device
inline constexpr int Recorded = 2;   // marked recorded (記録済)
inline constexpr int EntryDone = 4;  // entries marked done (エントリー済)
}  // namespace HeatStatusFlag

// Sets (on) or clears `bit` in the digit of heat `heat` (1-based) of a status text; returns the
// digit it had, or nullopt (text unchanged) when the text has no such heat. A character that is
// no digit counts as 0.
std::optional<int> ChangeHeatStatusBit(std::string& flags, int heat, int bit, bool on);

// The kind of a check-date log line ([チェック種類]).
enum class CheckKind : uint8_t {
  Recorded = 0,   // a heat was marked recorded (a field event logs round 2, heat 1)
  EntryDone = 1,  // a heat was marked entries done
  Received = 2,   // photo-finish data of a heat were received
};

// Form of [ログ_チェック日時].[チェック日時]: local date and time, "YYYY-MM-DD HH:MM:SS", so that
// text order is time order.
inline constexpr const char* kCheckDateFormat = "%Y-%m-%d %H:%M:%S";

}  // namespace ryvale

namespace Mod0140 {

// The value of one competition property; "" when the row is missing or its value is empty. Read
// afresh on every call: a change by the settings window or another user is seen at once.
std::string Get_Property(ryvale::Database& db, std::string_view name);

}  // namespace Mod0140

namespace Mod5000 {

// Appends a line stamped with the current local date and time. Does nothing when the open
// competition's schema (SchemaVersion) is not later than "2007/01/02": older files have no log.
void CheckDateInsert(ryvale::Database& db, int32_t event_id, int32_t round, int32_t heat,
                     ryvale::CheckKind kind);

// Deletes the lines stamped outside from_date 00:00 .. the end of to_date ("YYYY/MM/DD"; "" for
// an open end; both "" empties the log), on the connection given. A date that is not a date
// deletes nothing, quietly. Gated on the open competition's SchemaVersion like CheckDateInsert.
void CheckDateDelete(ryvale::Database& db, std::string_view from_date, std::string_view to_date);
// The same, gated on the schema date of the file the log comes from (the rebuild's source).
void CheckDateDelete(ryvale::Database& db, std::string_view from_date, std::string_view to_date,
                     std::string_view schema_version);

}  // namespace Mod5000
