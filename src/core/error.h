#pragma once
// Run-time errors of the program. Every error carries a number and a text, as the central handler
// (Mod0070::HandleError) and the error log expect them.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ryvale {

// Error numbers the program raises itself: the numbers QRLERR.log records an error by, and those
// the central handler's rules (what is retried, what ends a procedure) are written in.
namespace errnum {
inline constexpr int32_t kTypeMismatch = 13;
inline constexpr int32_t kFileNotFound = 53;
inline constexpr int32_t kBadFileName = 52;
inline constexpr int32_t kFileAlreadyExists = 58;
inline constexpr int32_t kPermissionDenied = 70;
inline constexpr int32_t kPathNotFound = 76;
inline constexpr int32_t kInvalidArgument = 5;
inline constexpr int32_t kOverflow = 6;
// Database errors (see core/database.h for how SQLite result codes map onto them).
inline constexpr int32_t kDbLocked = -2147217887;       // 80040E21: retried silently
inline constexpr int32_t kDbConnection = -2147467259;   // 80004005: connection rebuilt, retried
inline constexpr int32_t kDbGeneral = -2147217900;      // 80040E14: goes to the error box
inline constexpr int32_t kCancel = 32755;               // a file dialog was cancelled
}  // namespace errnum

class Error : public std::runtime_error {
 public:
  Error(int32_t number, const std::string& text) : std::runtime_error(text), number_(number) {}
  int32_t number() const { return number_; }

 private:
  int32_t number_;
};

// Text that cannot be written in the CP932 code page, or bytes that are not CP932.
class EncodingError : public Error {
 public:
  explicit EncodingError(const std::string& text) : Error(errnum::kInvalidArgument, text) {}
};

}  // namespace ryvale
