#pragma once
// The file system every connection of the program reaches the disk through: SQLite's own, with
// two of its steps judged.
// - A hot journal SQLite is about to play back (its first read after a writer was killed, also
//   under a connection held open for hours) is judged first, as the open judges one
//   (JudgeJournal, then the open's look at the file as the rollback would leave it). One the
//   open would not take is not played: the read or write that met it fails with a message
//   naming it (DbError::JournalRefused), and the file and the journal stay as they are. So is
//   anything but a file in the journal's place (a link, a pipe, a folder, a device: SQLite would
//   read it, wait on it, or write through it), and a WAL file beside a file whose header keeps
//   none (SQLite would read its pages as the file's and write them in): neither is opened.
// - No file is deleted but the journal or WAL file of a database open through it: whatever a
//   journal names, no super-journal is followed (the program writes no transaction over several
//   files), and none is opened.

#include <optional>
#include <string>

struct sqlite3_vfs;

namespace ryvale {

// The file system's name, registered with SQLite on first use.
const char* GuardedVfsName();

// Tests: the file system the guard reaches the disk through, for files opened from now on
// (nullptr: SQLite's default, as at start). Its files are no larger than the default one's.
void SetVfsUnderGuardForTesting(sqlite3_vfs* vfs);

// A journal the guard refused to play.
struct JournalRefusal {
  std::string why;      // the judgement's reason
  std::string message;  // what the operator is told, naming the journal
};
// The refusal behind this thread's last failed SQLite call, taken once.
std::optional<JournalRefusal> TakeJournalRefusal();

}  // namespace ryvale
