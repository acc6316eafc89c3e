#pragma once
// The rollback journal a writer killed mid-transaction leaves beside a competition file ("hot"):
// until a read-write connection rolls it back, a read-only connection cannot read the file at
// all. The open and the rebuild roll it back first, then look at the file as usual.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/database.h"

namespace ryvale {

enum class HotJournal {
  kNone,        // nothing to roll back (a journal another user's work holds stays)
  kRolledBack,  // the file is as its last committed write left it, and the journal is gone
  kRefused,     // the caller's look refused the file: nothing was written
  kReadOnly,    // the journal must be rolled back, but the file or its folder cannot be written
  kUnplayable,  // the journal cannot be rolled back (why is told): nothing was written
};

// Rolls back a journal left beside the SQLite file `path`. `takes` first looks at the file as the
// rollback will leave it (rolled back on a copy in memory, read-only) and says whether the caller
// would work on the file at all; only then is anything written, so a file it refuses keeps its
// bytes and its journal. Throws DbError for what else goes wrong (a lock another user holds, a
// file that cannot be read).
// `why`, when given, receives the reason of kUnplayable in the operator's words.
HotJournal RollBackHotJournal(const std::filesystem::path& path,
                              const std::function<bool(const Database& rolled_back)>& takes,
                              std::string* why = nullptr);

// A read-only copy in memory of a file with a journal beside it, for a reader that must not write
// it: the file as the rollback of the journal will leave it, or, where that copy is damaged or the
// journal cannot be rolled back, the file as it stands without the journal. nullopt when no
// journal is beside the file. Nothing on the disk is written.
std::optional<Database> CopyBesideJournal(const std::filesystem::path& path);

// What the operator is told of a file whose journal cannot be rolled back for want of writing.
std::string HotJournalReadOnlyMessage(const std::filesystem::path& path);
// What the operator is told of a file whose journal cannot be rolled back at all.
std::string HotJournalUnplayableMessage(const std::filesystem::path& path, const std::string& why);

}  // namespace ryvale
