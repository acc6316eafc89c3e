#pragma once
// clsIniIO: single values of an INI profile file ("QUARLE.ini"): [Section] lines and
// key=value lines, CP932 bytes, CR LF line ends. Nothing is cached: every read and every write
// goes to the file, so a value written by another running copy is seen at the next read.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace ryvale {

// Longest value a read returns, in CP932 bytes (the profile routines' 1000-byte buffer less
// its terminating NUL).
inline constexpr size_t kIniValueMaxBytes = 999;

class clsIniIO {
 public:
  clsIniIO() = default;
  explicit clsIniIO(std::filesystem::path file_name) : file_name_(std::move(file_name)) {}

  const std::filesystem::path& FileName() const { return file_name_; }
  void SetFileName(std::filesystem::path file_name) { file_name_ = std::move(file_name); }

  // The value of key in section, or default_value when the file, the section or the key is
  // missing (or the file cannot be read). Section and key names match without regard to ASCII
  // case. A key written with nothing after "=" reads as "". Surrounding blanks and one pair of
  // enclosing quotes are dropped, as the profile format does; the value is cut to
  // kIniValueMaxBytes without splitting a double-byte character. Throws EncodingError when the
  // stored value is not CP932.
  std::string GetIni(std::string_view section, std::string_view key,
                     std::string_view default_value) const;

  // Stores the value, creating the file, the section and the key as needed and keeping every
  // other line of the file. A new key is stored as spelled here; an existing key keeps its
  // spelling. The file is replaced whole (written beside it, then renamed), so a crash leaves
  // either the old or the new file. Returns false, with the file unchanged, when it cannot be
  // written (missing folder, read-only file or folder) or when the text cannot be stored in a
  // profile line (a line break in the value, a name that is empty or holds a character that
  // ends it, text that CP932 cannot hold).
  bool SaveIni(std::string_view section, std::string_view key, std::string_view value) const;

 private:
  std::filesystem::path file_name_;
};

// The program's settings file; start-up points it at WorkFolder / "QUARLE.ini".
extern clsIniIO SettingsFile;

}  // namespace ryvale
