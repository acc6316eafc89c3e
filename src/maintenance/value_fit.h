#pragma once
// Values read from files the program did not write (older competitions, Jet files, the old
// system) as the columns of a competition take them. Text from outside files never brings control
// characters in; a value a column cannot hold is refused, never guessed.

#include <optional>
#include <string_view>

#include "core/database.h"
#include "core/table_source.h"

namespace ryvale::maintenance {

// A C0 control character (CR, LF and TAB among them) or DEL.
bool HasControlCharacter(std::string_view text);

// Text of a file as a message may show it: control characters and bytes that are no UTF-8
// become "?".
std::string Printable(std::string_view text);

// The CP932 length of a text that a text column may take, a character CP932 cannot hold counted
// 2 (cp932::ByteLength): nullopt for a control character or bytes that are no UTF-8.
std::optional<size_t> Cp932TextBytes(std::string_view utf8);

enum class ColumnAffinity { kInteger, kText, kAny };
// From a declared SQLite column type ("INTEGER", "TEXT", ...).
ColumnAffinity AffinityOf(std::string_view declared_type);

// A value as stored in the scratch databases: dates as "YYYY-MM-DD HH:MM:SS".
DbValue ToDbValue(const TableValue& value);

// The value as a column of that affinity holds it; nullopt when the column refuses it. Integers
// take whole numbers, numbers rounded half to even and number texts; texts take numbers written
// out and text of byte_limit CP932 bytes at most (0: no limit) without control characters.
// Empty text and Null give Null.
std::optional<DbValue> FitValue(const DbValue& value, ColumnAffinity target, int byte_limit = 0);

}  // namespace ryvale::maintenance
