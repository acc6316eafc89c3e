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

}  // namespace ryvale
