#pragma once
// Compacting a competition file: the compacted copy is written beside the file and takes its
// name. Also how the rebuild and the conversion put a finished file in place.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_open_mark.h"

namespace ryvale::maintenance {

inline constexpr const char* kCompressTitle = "データベースの最適化";
inline constexpr const char* kMsgCompressInUse =
    "他のユーザーがこのファイルを開いているため、データベースの最適化を行えません。\r"
    "ほかのユーザーがファイルを閉じてから、もう一度実行してください。";

// Throws the Error of the file-system step that just failed (errno) on `what`.
[[noreturn]] void ThrowErrno(const std::string& what);

// Creates, empty, exclusively and readable by its owner only, the first free
// folder/"TEMPnnnn.mdb" (0000 to 9999, then 10000) and returns its name.
std::filesystem::path NewCompactedFile(const std::filesystem::path& folder);
// The second name the file keeps while its compacted copy takes its name, on a file system that
// cannot trade two names in one step: the part of its name up to and including the first "." and
// the first free three digits (000 to 999, then 1000) in folder ("meet.qrl" -> "meet.000",
// "a.b.qrl" -> "a.000", "meet" -> "000").
std::filesystem::path OldFileName(const std::filesystem::path& folder,
                                  const std::string& file_name);

// An in-place rebuild killed after the old file got its second name (OldFileName) and before the
// rebuilt file took the file's name leaves that name on the live file itself. Removes every name
// of that form beside `path` that is `path`'s own file (nothing is lost: the file as it was before
// that rebuild is `path`). Call only while holding the file's open mark; never throws.
// The name opened is never among them, and a name of that form itself (meet.000) takes none away.
void RemoveKeptSecondNames(const std::filesystem::path& path);
// The file whose kept second name `path` is (meet.qrl for meet.000 naming that very file), or
// nullopt when `path` is no such name. Never throws.
std::optional<std::filesystem::path> FileOfKeptSecondName(const std::filesystem::path& path);

// A compaction writes down, beside the file and under the file's own name with "-compaction"
// appended, each file it is about to make (by its number and, once made, its identity), so that
// what a kill or a power cut leaves half-way can be found again: the compacted copy (with its
// journal) and the old file's second name. A file of another competition, or one the operator
// made under such a name, is in no record of this file, or is not the file a record names.
std::filesystem::path CompactionRecordPath(const std::filesystem::path& path);

// What a record says. The names it can lead to are only folder/"TEMPnnnn.mdb" and the old file
// name OldFileName gives with that number.
struct CompactionRecord {
  struct Identity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const Identity&) const = default;
  };
  std::vector<Identity> files;  // the file compacted, and each copy made
  std::vector<int> copies;      // TEMP numbers (0 to 10000)
  std::vector<int> old_names;   // old file numbers (0 to 1000)
  // The TEMP number last about to be made, when no copy of that number was written down after it.
  std::optional<int> last_try;
};
// nullopt when the bytes are not a record this program wrote (such a file is left alone). A line
// cut short by a kill is ignored.
std::optional<CompactionRecord> ParseCompactionRecord(std::string_view bytes);

// Removes, beside `path`, what a compaction of it that was stopped half-way left: every file its
// record names that is still one of the files the record identifies (never `path` itself), a
// copy's journal with its copy, the copy it was making when it ended if that is still empty, and
// then the record. Call only while holding the file's open mark (no compaction of it can run
// meanwhile). What resists deletion stays, with its record; nothing throws.
void RemoveCompactionLeftovers(const std::filesystem::path& path);

// The file-system calls that put the compacted copy in place, in the order the compaction makes
// them. Each returns 0, or -1 with errno set. Tests fail or stop them one at a time.
class ReplaceSteps {
 public:
  virtual ~ReplaceSteps() = default;
  // Trades the names of two files in one step (EINVAL where the file system cannot).
  virtual int Exchange(const std::filesystem::path& a, const std::filesystem::path& b);
  virtual int Link(const std::filesystem::path& from, const std::filesystem::path& to);
  virtual int Rename(const std::filesystem::path& from, const std::filesystem::path& to);
  virtual int Unlink(const std::filesystem::path& path);
  // Flushes a file or a folder to the disk.
  virtual int Sync(const std::filesystem::path& path);
};

// Frm0000.DatabaseCompress: replaces the file by its compacted copy. Refuses, with a message,
// while another user has the file open; the file stays as it was unless the compacted copy
// passed its integrity check and took its name. True when the file was replaced.
bool DatabaseCompress(const std::filesystem::path& path);
bool DatabaseCompress(const std::filesystem::path& path, ReplaceSteps& steps);
// The same with the exclusive mark on the file the caller already holds (taken over and given up
// at the end; an empty one is taken here): no other copy of the program can open the file
// between the caller's check and the compaction.
bool DatabaseCompress(const std::filesystem::path& path, FileOpenMark&& taken);

}  // namespace ryvale::maintenance
