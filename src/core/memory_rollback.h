#pragma once
// A killed writer's rollback journal applied to copies of a file's bytes in memory: what SQLite's
// own rollback would leave of the file, found before anything on disk is written. The open judges
// a file by it, so that a file it refuses keeps its bytes and its journal as they were.

#include <string>

namespace ryvale {

// The bytes of the database file `file` after SQLite rolled back `journal` (the bytes of its
// "-journal" file) as it does for a hot journal: pages put back, the file cut to its size before
// the write; a journal SQLite takes for none (an empty one, a header of zeros) or one it cannot
// play back (a garbled header) leaves the bytes as they are. A journal naming a super-journal
// reads that one from the disk, as SQLite would; nothing on the disk is written or deleted.
std::string RolledBackInMemory(std::string file, std::string journal);

// The same rollback, and whether SQLite's rollback of that journal on the disk may be run at all.
struct InMemoryRollback {
  std::string bytes;
  // Why the journal cannot be rolled back, in the operator's words: SQLite's rollback fails, or it
  // would grow the file past what the file and its journal hold, read a super-journal that is no
  // file, one naming the file or journal itself, or delete a file the journal names. Empty when
  // the rollback on the disk ends as this one and touches nothing else.
  std::string unplayable;
  // The super-journal the journal's trailer names, as SQLite read it; empty when it names none.
  std::string super_journal;
};

// `file_path` is the file the bytes were read from; its journal is `file_path` + "-journal".
InMemoryRollback RollBackInMemory(std::string file, std::string journal,
                                  const std::string& file_path);

}  // namespace ryvale
