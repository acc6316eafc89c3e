#pragma once
// The rollback journal a writer killed mid-transaction leaves beside a competition file ("hot").
// One judgement decides what is done with it wherever it is met: by the open, by a reader of the
// file (the rebuild, the conversion), by the compaction, and by every connection of the program
// at the moment SQLite would play it back (core/journal_guard.h). A journal is played only when it
// is the file's own (its copy of page 1 is the file's state or the one just before it: the change
// counter tells), SQLite can play it whole without touching another file (a damaged header or page
// would stop it half-way and keep the half-written file), and it names no super-journal (the
// program never writes a transaction over several files, so it follows none). Nothing on the
// disk is written before the judgement has taken the journal. A WAL file beside a file whose
// header keeps none is never the file's own: SQLite would read its pages as the file's and write
// them in, so it is refused wherever it is met, as a journal not the file's own is.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/database.h"

namespace ryvale {

// The judgement of a journal beside a file.
struct JournalVerdict {
  enum class Kind {
    kNone,     // no journal beside the file (or it went meanwhile)
    kTaken,    // the file's own, and SQLite plays it back as `rolled` shows
    kRefused,  // not played: `why` says why
  };
  // Of a refusal: whether the journal's pages are the file's at all.
  enum class Refusal {
    kUnplayable,  // SQLite cannot play it whole, or its playing would reach past the file and
                  // journal
    kTrailer,     // it names a super-journal
    kNotOwn,      // its copy of page 1 belongs to another state of the file or another file
    kNotAFile,    // a link, a folder or a device in the journal's place
  };
  Kind kind = Kind::kNone;
  Refusal refusal = Refusal::kUnplayable;
  // Why it is refused, in the operator's words (a clause "ため" follows).
  std::string why;
  // kRefused: the file refused, the journal or a WAL file beside the file.
  std::filesystem::path record;
  // kTaken: the bytes of the file as the rollback leaves them.
  std::string rolled;
};

// The judgement of `journal` (the bytes of the "-journal" file) over `file` (the bytes of the
// database file `path`). Reads nothing from the disk but a super-journal the journal names, as
// SQLite would; writes nothing.
JournalVerdict JudgeJournal(const std::string& file, const std::string& journal,
                            const std::filesystem::path& path);

// Whether a journal beginning with `journal` is one a writer leaves holding nothing to play: its
// magic and count still zero (SQLite takes any journal whose first byte is zero for none; a
// writer zeroes the magic and the count together, and puts them in together).
bool NoJournalYet(std::string_view journal);

// Why what lies in the place of the journal of `path` is no journal (a symbolic link, a folder, a
// device), or nullopt when it is a file or nothing.
std::optional<std::string> JournalNotAFile(const std::filesystem::path& path);

// Why the WAL file beside `path` is none of the file's, nullopt when there is none or the file
// keeps one: `header` is the file's first bytes (SQLite's read and write versions say WAL).
std::optional<std::string> ForeignWal(const std::filesystem::path& path, std::string_view header);

// The journal beside `path` judged (and a WAL file beside it), the file and the journal read from
// the disk under a reader's lock (a writer committing meanwhile is waited for by the caller's
// retry: DbError BUSY). A taken journal comes with the file as its rollback leaves it, a read-only
// copy in memory.
struct JudgedFile {
  JournalVerdict verdict;
  std::optional<Database> copy;
};
JudgedFile JudgeJournalBeside(const std::filesystem::path& path);

// What the repair reads of a file with a journal beside it, writing neither: the rollback in
// memory whenever the journal is the file's own and its pages can be played into a sound file
// (a trailer naming a super-journal is never followed), else the file as it stands, with a line
// telling the operator which. A WAL file not the file's own is left aside, with a line saying so.
// nullopt when neither lies beside the file.
struct RepairSource {
  Database copy;
  std::vector<std::string> notes;  // empty when the rollback was read and nothing left aside
};
std::optional<RepairSource> CopyForRepair(const std::filesystem::path& path);

// What the rollback on the disk came to.
enum class HotJournal {
  kNone,        // nothing to roll back (a journal another user's work holds stays)
  kRolledBack,  // the file is as its last committed write left it, and the journal is gone
  kRefused,     // the caller's look refused the file: nothing was written
  kReadOnly,    // the journal must be rolled back, but the file or its folder cannot be written
  kUnplayable,  // the judgement refused the journal (why is told): nothing was written
};

// Rolls back the journal beside the SQLite file `path` on the disk, as SQLite does, once the
// judgement has taken it and `takes`, looking at the file as the rollback will leave it (a copy
// in memory), says the caller works on that file; a journal or file refused keeps its bytes.
// SQLite's playing is judged once more under its lock (core/journal_guard.h). Throws DbError for
// what else goes wrong (a lock another user holds, a file that cannot be read).
HotJournal RollBackHotJournal(const std::filesystem::path& path,
                              const std::function<bool(const Database& rolled_back)>& takes,
                              std::string* why = nullptr);

// What the operator is told of a file whose journal cannot be rolled back for want of writing.
std::string HotJournalReadOnlyMessage(const std::filesystem::path& path);
// What the operator is told of a file whose journal (or WAL file: `record`) cannot be played:
// what happened first, then `what_to_do` where the caller has something to offer, the judgement's
// reason below.
std::string HotJournalUnplayableMessage(const std::filesystem::path& record, const std::string& why,
                                        const std::string& what_to_do = "");
// What the open tells of a journal (or WAL file: `record`) beside `path` whose playing the
// judgement refused as another file's, or that would leave the file damaged, while the file as it
// stands is sound: no damage, what to do, the judgement's reason below.
std::string NotItsRecordMessage(const std::filesystem::path& path,
                                const std::filesystem::path& record, const std::string& why);
// What the operator is told where a journal (or WAL file: `record`) refused by the judgement
// stopped `stopped` (the read and the save of a connection, the compaction).
std::string HotJournalRefusedMessage(const std::filesystem::path& path,
                                     const std::filesystem::path& record, const std::string& why,
                                     std::string_view stopped);

// Bytes read as SQLite's image of the file `path`, a read-only copy in memory.
Database ReadOnlyImage(const std::string& bytes, const std::filesystem::path& path);

// The journal of the file `path`: beside the file its name leads to through any links, where
// SQLite keeps it.
std::filesystem::path JournalPath(const std::filesystem::path& path);

// A name a journal or a message quotes, as 「name」 with each control character shown as <XX>.
std::string QuotedName(std::string_view name);

}  // namespace ryvale
