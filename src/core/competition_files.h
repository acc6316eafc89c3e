#pragma once
// What every layer knows of a competition file: the program's name in the window caption, the
// template new competitions are copied from, the file dialogs' filter and what a file is by its
// first bytes.

#include <filesystem>
#include <string>
#include <string_view>

namespace ryvale {

inline constexpr const char* kProductName = "Ryvale";
inline constexpr const char* kTemplateFileName = "Shell.qrl";
inline constexpr const char* kCompetitionFileFilter =
    "競技会データベース(*.qrl)|*.qrl|旧競技会データベース(*.mdb)|*.mdb|すべてのファイル(*.*)|*.*";

// "<competition name> - Ryvale", or "Ryvale" for an empty name; a name past 100 characters is
// shown cut, ending in "…".
std::string CaptionFor(std::string_view competition_name);

// What a file is, by its first bytes.
enum class FileKind {
  kSqlite,          // an SQLite database: a competition of this program, or something to check
  kJetCompetition,  // a Jet/ACE competition database
  kOther,           // anything else, an empty file included
};
FileKind ProbeFileKind(const std::filesystem::path& path);

}  // namespace ryvale
