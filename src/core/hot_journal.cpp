#include "core/hot_journal.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <unordered_set>

#include "core/memory_rollback.h"

namespace ryvale {
namespace fs = std::filesystem;

namespace {

// SQLite keeps the journal beside the file a name leads to through its links.
fs::path BehindLinks(const fs::path& path) {
  std::error_code ec;
  fs::path real = fs::canonical(path, ec);
  return ec ? path : real;
}

fs::path JournalOf(const fs::path& path) { return JournalPath(path); }
fs::path WalOf(const fs::path& path) { return fs::path(BehindLinks(path).string() + "-wal"); }

std::string Shown(const fs::path& p) { return QuotedName(p.filename().string()); }

// The bytes SQLite's readers lock while they read (its unix file system's SHARED_FIRST and
// SHARED_SIZE); a writer needs them all to itself before it writes into the file.
constexpr off_t kSharedFirst = 0x40000000 + 2;
constexpr off_t kSharedSize = 510;

constexpr char kJournalMagic[8] = {'\xd9', '\xd5', '\x05', '\xf9', '\x20', '\xa1', '\x63', '\xd7'};

bool IsReadOnly(const DbError& e) {
  const int c = e.sqlite_code() & 0xFF;
  return c == SQLITE_READONLY || c == SQLITE_CANTOPEN || c == SQLITE_PERM || c == SQLITE_AUTH;
}

// The bytes of a file as a reader sees them; nullopt when it is gone.
std::optional<std::string> ReadBytes(int fd) {
  std::string bytes;
  char buffer[1 << 16];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

Database FromBytes(const std::string& bytes, const fs::path& path) {
  return ReadOnlyImage(bytes, path);
}

}  // namespace

Database ReadOnlyImage(const std::string& bytes, const fs::path& path) {
  Database db(":memory:", Database::Mode::kCreate);
  auto* image = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size() ? bytes.size() : 1));
  if (!image) throw DbError(SQLITE_NOMEM, path.string());
  std::copy(bytes.begin(), bytes.end(), image);
  // A WAL file's image is read as a rollback one: the memory holds its pages as they stand.
  if (bytes.size() > 19 && image[18] == 2 && image[19] == 2) image[18] = image[19] = 1;
  // SQLite frees the image, also on failure.
  const int rc =
      sqlite3_deserialize(db.handle(), "main", image, static_cast<sqlite3_int64>(bytes.size()),
                          static_cast<sqlite3_int64>(bytes.size()),
                          SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
  if (rc != SQLITE_OK) throw DbError(rc, path.string());
  return db;
}

namespace {

// The bytes of a file and of the journal beside it (nullopt when there is none), read under a
// shared lock where SQLite's readers take theirs, so that no writer puts pages into the file
// while its bytes are copied.
struct FileAndJournal {
  std::string file;
  std::optional<std::string> journal;
};

FileAndJournal ReadWithJournal(const fs::path& path, bool with_journal = true) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw DbError(SQLITE_CANTOPEN, "開けません: " + path.string());
  struct flock shared {};
  shared.l_type = F_RDLCK;
  shared.l_whence = SEEK_SET;
  shared.l_start = kSharedFirst;
  shared.l_len = kSharedSize;
  if (::fcntl(fd, F_OFD_SETLK, &shared) != 0) {
    ::close(fd);
    throw DbError(SQLITE_BUSY, "ロックされています: " + path.string());
  }
  std::optional<std::string> file = ReadBytes(fd);
  std::optional<std::string> journal;
  // A journal that is there but cannot be read is no journal gone: SQLite cannot roll it back
  // either, and the operator is told so. Never waits on a pipe or a device, never follows a link
  // (JournalNotAFile tells those).
  bool journal_unreadable = false;
  if (!with_journal) {
  } else if (const int jfd = ::open(JournalOf(path).c_str(),
                                    O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
             jfd >= 0) {
    struct stat st {};
    if (::fstat(jfd, &st) == 0 && S_ISREG(st.st_mode)) {
      journal = ReadBytes(jfd);
      journal_unreadable = !journal;
    }
    ::close(jfd);
  } else {
    journal_unreadable = errno != ENOENT;
  }
  ::close(fd);
  if (!file) throw DbError(SQLITE_IOERR, "読めません: " + path.string());
  if (journal_unreadable) throw DbError(SQLITE_CANTOPEN, "読めません: " + JournalOf(path).string());
  return {std::move(*file), std::move(journal)};
}

bool Sound(const Database& db) {
  try {
    return db.QueryText("PRAGMA integrity_check").value_or("") == "ok";
  } catch (const DbError&) {
    return false;
  }
}

uint32_t ChangeCounter(const std::string& bytes) {
  const auto b = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]));
  };
  return b(24) << 24 | b(25) << 16 | b(26) << 8 | b(27);
}

// Whether the page images the rollback put back belong to the file as it stands. Every write
// transaction adds one to the change counter of page 1, and a journal holds page 1 as it was
// before its transaction: the file's own journal gives back the file's counter (page 1 not yet
// written) or the one before it. Without page 1 in the journal the counter is the file's.
bool OwnPages(const std::string& file, const std::string& rolled) {
  constexpr size_t kHeader = 100;
  if (rolled.size() < kHeader) return true;  // nothing of page 1 put back
  if (file.size() < kHeader) return false;   // a page 1 the file never had
  const uint32_t now = ChangeCounter(file);
  const uint32_t before = ChangeCounter(rolled);
  return before == now || before + 1 == now;
}

uint32_t Be32(const std::string& bytes, size_t at) {
  const auto b = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + i]));
  };
  return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// Why SQLite's playing of a hot journal leaves a page the killed writer had synced unplayed, and
// with it the file as the writer left it; nullopt when it plays them all, or the journal is none
// SQLite would play (a first byte of zero).
//
// A writer lays the journal out in segments: a header of one sector, then the page records it
// counts, the next header at the sector boundary after them. It writes a header with its magic and
// count zero, and puts them in once the records after it are synced; it writes no page into the
// file before. So a killed writer's journal is its synced segments, then at most one header
// without magic or count (the same page size, sector size and length before the write as the
// first) and the records after it, which were never synced; where it wrote into a journal file
// another writer left, that one's bytes stand past and between its own. SQLite reads the
// segments as long as a header holds the magic, plays the records each counts, and takes
// anything else for the end: a header it cannot read, a count lower than the records, a page
// whose sum is wrong or whose number is none the file had, a journal shorter than its count.
// Each of these leaves synced pages unplayed, and none of them is a writer's. Nor is what SQLite
// plays without a word but a writer never leaves: a first byte of zero with the rest of the
// magic or the count still there (SQLite takes it for no journal; a writer puts the magic and
// the count in together, and zeroes them together), a journal shorter than its first header (a
// writer writes the header whole), a first count of zero over pages the file had (the first
// segment a writer syncs holds the page it is about to write), a header after a count to be read
// from the length (only a writer that never syncs leaves one, and it writes no second header) or
// after one not yet synced (the last a writer wrote), and a page put back twice (a writer
// journals a page once, so the later image is none the file had before the write).
std::optional<std::string> WhyNotWhole(const std::string& file, const std::string& journal,
                                       const std::string& label) {
  if (journal.empty()) return std::nullopt;
  const auto magic_at = [&](size_t at) {
    return at + sizeof kJournalMagic <= journal.size() &&
           std::equal(std::begin(kJournalMagic), std::end(kJournalMagic), journal.begin() + at);
  };
  const auto zeros = [&](size_t from, size_t to) {
    to = std::min(to, journal.size());
    return from >= to || std::all_of(journal.begin() + static_cast<std::ptrdiff_t>(from),
                                     journal.begin() + static_cast<std::ptrdiff_t>(to),
                                     [](char c) { return c == '\0'; });
  };
  const std::string garbled = label + "の見出しが壊れている";
  const std::string cut = label + "が途中で切れている";
  if (journal.front() == '\0') {
    return NoJournalYet(journal) ? std::nullopt : std::optional<std::string>(garbled);
  }
  if (!magic_at(0)) return garbled;
  // SQLite reads a first header only from a journal of at least 512 bytes.
  constexpr size_t kFirstHeader = 512;
  if (journal.size() < kFirstHeader) return cut;
  const auto power_of_two = [](uint32_t v) { return v != 0 && (v & (v - 1)) == 0; };
  const uint32_t sector = Be32(journal, 20);
  uint32_t page = Be32(journal, 24);
  if (page == 0 && file.size() >= 18) {
    const uint32_t stored = static_cast<uint32_t>(static_cast<unsigned char>(file[16])) << 8 |
                            static_cast<unsigned char>(file[17]);
    page = stored == 1 ? 65536 : stored;
  }
  if (page < 512 || page > 65536 || !power_of_two(page) || sector < 32 || sector > 0x10000 ||
      !power_of_two(sector)) {
    return garbled;
  }
  const uint32_t pages_before = Be32(journal, 16);
  const uint32_t lock_page = 0x40000000 / page + 1;  // SQLite's mark of a trailer
  const size_t record = size_t{page} + 8;
  // A header the writer had not synced yet: no magic, no count, the first header's sizes, the
  // rest of the sector empty; possibly cut short where the writer was killed writing it.
  const auto unsynced_header = [&](size_t at) {
    const size_t end = std::min(journal.size(), at + size_t{sector});
    for (size_t i = 16; i < 28 && at + i < end; ++i) {
      if (journal[at + i] != journal[i]) return false;
    }
    return zeros(at, at + 12) && zeros(at + 28, end);
  };
  const auto trailer_at = [&](size_t at) {
    return at + 4 <= journal.size() && Be32(journal, at) == lock_page;
  };
  // Whether a header of the writer's stands where the next one goes after some number of the
  // records from `from` on, had their count been other than the one that was read.
  const auto header_after = [&](size_t from) {
    for (size_t end = from + record; end + 28 <= journal.size(); end += record) {
      const size_t next = (end + sector - 1) / sector * sector;
      if (next + 28 <= journal.size() && (magic_at(next) || unsynced_header(next))) return true;
    }
    return false;
  };
  std::unordered_set<uint32_t> put_back;
  uint64_t played = 0;
  size_t records_end = 0;  // where the records of the segment before end
  for (size_t at = 0;;) {
    if (at != 0) {
      // What follows a segment: nothing, the next segment, the header not synced yet, or the
      // trailer naming a super-journal (judged on its own), right after the records or at the
      // sector boundary.
      if (records_end == journal.size()) return std::nullopt;
      const bool trailer = trailer_at(records_end) || trailer_at(at);
      // A writer's next header comes whole with its sector; the journal ends before it. (The
      // padding before a header is not looked at: a journal file another writer left holds its
      // bytes there.)
      if (at >= journal.size()) return trailer ? std::nullopt : std::optional<std::string>(cut);
      if (!magic_at(at)) {
        if (trailer) return std::nullopt;
        if (unsynced_header(at)) {
          return header_after(at + sector) ? std::optional<std::string>(garbled) : std::nullopt;
        }
        // Something else where the next header goes: a header damaged, a count lower than the
        // records, or the bytes of a journal file another writer left, which a writer writes
        // into as it finds it. Only after a damage does a header of the writer's come later.
        for (size_t next = at + sector; next + 28 <= journal.size(); next += sector) {
          if (magic_at(next) || unsynced_header(next)) return garbled;
        }
        return std::nullopt;
      }
      if (at + sector > journal.size()) return cut;
    }
    const uint32_t told = Be32(journal, at + 8);
    const bool counted = told != 0xFFFFFFFF;
    // Only a writer that never syncs leaves a count to be read from the length, and only in the
    // first header.
    if (!counted && (at != 0 || header_after(sector))) return garbled;
    if (at == 0 && told == 0 && pages_before != 0) return garbled;
    const size_t count = counted                   ? told
                         : journal.size() < sector ? 0
                                                   : (journal.size() - sector) / record;
    const uint32_t sum_start = Be32(journal, at + 12);
    at += sector;
    for (size_t n = 0; n < count; ++n, at += record) {
      if (at + record > journal.size())
        return counted ? std::optional<std::string>(cut) : std::nullopt;
      const uint32_t number = Be32(journal, at);
      const std::string broken =
          label + "の" + std::to_string(played + 1) + "件目のページの記録が壊れている";
      if (number == 0 || number == lock_page) {
        if (counted) return broken;
        return std::nullopt;
      }
      if (number <= pages_before) {
        // SQLite's sum: its start and every 200th byte from the end of the page.
        uint32_t sum = sum_start;
        for (int64_t i = int64_t{page} - 200; i > 0; i -= 200) {
          sum += static_cast<unsigned char>(journal[at + 4 + static_cast<size_t>(i)]);
        }
        if (sum != Be32(journal, at + 4 + page)) return broken;
        if (!put_back.insert(number).second) return broken;
      } else if (counted) {
        // A writer journals only pages the file had; SQLite passes over any other unplayed.
        return broken;
      }
      ++played;
    }
    if (!counted) return std::nullopt;
    records_end = at;
    at = (at + sector - 1) / sector * sector;
  }
}

// The journal without the trailer naming a super-journal: SQLite then plays its pages whatever
// the trailer named.
std::string WithoutTrailer(std::string journal) {
  if (journal.size() >= 16 &&
      std::equal(std::begin(kJournalMagic), std::end(kJournalMagic), journal.end() - 8)) {
    std::fill(journal.end() - 8, journal.end(), '\0');
  }
  return journal;
}

JournalVerdict Refuse(JournalVerdict::Refusal refusal, std::string why) {
  JournalVerdict v;
  v.kind = JournalVerdict::Kind::kRefused;
  v.refusal = refusal;
  v.why = std::move(why);
  return v;
}

}  // namespace

bool NoJournalYet(std::string_view journal) {
  constexpr size_t kMagicAndCount = 12;
  return std::all_of(
      journal.begin(),
      journal.begin() + static_cast<std::ptrdiff_t>(std::min(journal.size(), kMagicAndCount)),
      [](char c) { return c == '\0'; });
}

fs::path JournalPath(const fs::path& path) {
  return fs::path(BehindLinks(path).string() + "-journal");
}

std::string QuotedName(std::string_view name) {
  std::string shown = "「";
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "<%02X>", b);
      shown += hex;
    } else {
      shown += c;
    }
  }
  return shown + "」";
}

namespace {

JournalVerdict JudgeJournalBytes(const std::string& file, const std::string& journal,
                                 const fs::path& path) {
  using R = JournalVerdict::Refusal;
  InMemoryRollback rolled = RollBackInMemory(file, journal, path.string());
  if (!rolled.unplayable.empty()) return Refuse(R::kUnplayable, rolled.unplayable);
  const std::string label = Shown(JournalOf(path));
  if (!rolled.super_journal.empty()) {
    return Refuse(R::kTrailer, label + "が、複数のファイルにまたがる書き込みの記録" +
                                   QuotedName(rolled.super_journal) +
                                   "を指している（このプログラムはそのような書き込みをしない）");
  }
  if (std::optional<std::string> why = WhyNotWhole(file, journal, label)) {
    return Refuse(R::kUnplayable, *why);
  }
  if (!OwnPages(file, rolled.bytes)) {
    return Refuse(R::kNotOwn, label +
                                  "はこのファイルの書き込みの記録ではない（記録の中の先頭ページが、"
                                  "ファイルの今の状態にもその一つ前の状態にも当たらない）");
  }
  JournalVerdict v;
  v.kind = JournalVerdict::Kind::kTaken;
  v.rolled = std::move(rolled.bytes);
  return v;
}

}  // namespace

JournalVerdict JudgeJournal(const std::string& file, const std::string& journal,
                            const fs::path& path) {
  JournalVerdict v = JudgeJournalBytes(file, journal, path);
  if (v.kind == JournalVerdict::Kind::kRefused) v.record = JournalOf(path);
  return v;
}

std::optional<std::string> ForeignWal(const fs::path& path, std::string_view header) {
  const auto version = [&](size_t at) {
    return at < header.size() ? static_cast<unsigned char>(header[at]) : 0;
  };
  if (version(18) == 2 || version(19) == 2) return std::nullopt;
  struct stat st {};
  if (::lstat(WalOf(path).c_str(), &st) != 0) return std::nullopt;
  return Shown(WalOf(path)) +
         "はこのファイルの書き込みの記録ではない（このファイルはWAL形式の記録を使わない）";
}

std::optional<std::string> JournalNotAFile(const fs::path& path) {
  const fs::path journal = JournalOf(path);
  struct stat st {};
  if (::lstat(journal.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::nullopt;
    return Shown(journal) + "を読めない";
  }
  if (S_ISREG(st.st_mode)) return std::nullopt;
  if (!S_ISLNK(st.st_mode)) return Shown(journal) + "がファイルではない";
  // SQLite would read the file it leads to as the journal, and write its next journal there.
  std::error_code ec;
  if (fs::equivalent(journal, path, ec)) {
    return Shown(journal) + "が、このファイル" + Shown(path) + "を指すシンボリックリンクである";
  }
  const fs::path target = fs::read_symlink(journal, ec);
  return Shown(journal) + "が" + QuotedName(target.string()) + "を指すシンボリックリンクである";
}

JudgedFile JudgeJournalBeside(const fs::path& named) {
  const fs::path path = BehindLinks(named);
  JudgedFile judged;
  if (std::optional<std::string> why = JournalNotAFile(path)) {
    judged.verdict = Refuse(JournalVerdict::Refusal::kNotAFile, *why);
    judged.verdict.record = JournalOf(path);
    return judged;
  }
  FileAndJournal read = ReadWithJournal(path);
  // SQLite reads a WAL file beside the file whatever the file's header says, after the journal.
  if (std::optional<std::string> why = ForeignWal(path, read.file)) {
    judged.verdict = Refuse(JournalVerdict::Refusal::kNotOwn, *why);
    judged.verdict.record = WalOf(path);
    return judged;
  }
  if (!read.journal) return judged;
  judged.verdict = JudgeJournal(read.file, *read.journal, path);
  if (judged.verdict.kind == JournalVerdict::Kind::kTaken) {
    judged.copy = FromBytes(judged.verdict.rolled, path);
  }
  return judged;
}

std::optional<RepairSource> CopyForRepair(const fs::path& named) {
  const fs::path path = BehindLinks(named);
  std::error_code ec;
  const bool journal_beside = fs::exists(fs::symlink_status(JournalOf(path), ec));
  const auto set_aside = [](const fs::path& record) {
    return Shown(record) +
           "はこのファイルの書き込みの記録ではないため、"
           "使わずにファイルの今の状態から修復しました。";
  };
  const std::string half_written =
      Shown(JournalOf(path)) +
      "の記録を戻せないため、書き込みの途中で終了したままの状態から修復しました。";
  FileAndJournal read = ReadWithJournal(path, journal_beside && !JournalNotAFile(path));
  std::vector<std::string> notes;
  if (ForeignWal(path, read.file)) notes.push_back(set_aside(WalOf(path)));
  if (!journal_beside) {
    if (notes.empty()) return std::nullopt;
    return RepairSource{FromBytes(read.file, path), std::move(notes)};
  }
  if (JournalNotAFile(path)) {
    notes.push_back(set_aside(JournalOf(path)));
    return RepairSource{FromBytes(read.file, path), std::move(notes)};
  }
  if (!read.journal) {
    if (notes.empty()) return std::nullopt;
    return RepairSource{FromBytes(read.file, path), std::move(notes)};
  }
  const JournalVerdict v = JudgeJournal(read.file, WithoutTrailer(*read.journal), path);
  if (v.kind == JournalVerdict::Kind::kTaken) {
    Database copy = FromBytes(v.rolled, path);
    if (Sound(copy)) {
      return RepairSource{std::move(copy), std::move(notes)};
    }
  }
  const bool foreign =
      v.kind == JournalVerdict::Kind::kRefused && v.refusal == JournalVerdict::Refusal::kNotOwn;
  notes.push_back(foreign ? set_aside(JournalOf(path)) : half_written);
  return RepairSource{FromBytes(read.file, path), std::move(notes)};
}

HotJournal RollBackHotJournal(const fs::path& path,
                              const std::function<bool(const Database& rolled_back)>& takes,
                              std::string* why) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(JournalOf(path), ec))) return HotJournal::kNone;
  try {
    {
      const JudgedFile judged = JudgeJournalBeside(path);
      if (judged.verdict.kind == JournalVerdict::Kind::kNone) return HotJournal::kNone;
      if (judged.verdict.kind == JournalVerdict::Kind::kRefused) {
        if (why) *why = judged.verdict.why;
        return HotJournal::kUnplayable;
      }
      if (!takes(*judged.copy)) return HotJournal::kRefused;
    }
    // SQLite rolls a hot journal back when a read-write connection first reads the file, and
    // deletes it; a write-protected file opens read-only and fails that read.
    Database db(path);
    db.QueryInt("SELECT COUNT(*) FROM sqlite_master");
    if (sqlite3_db_readonly(db.handle(), "main") == 1) return HotJournal::kNone;
    if (fs::exists(JournalOf(path), ec)) {
      // A writer killed before the journal had its header leaves one SQLite neither needs nor
      // deletes. It goes while nobody else holds a lock on the file: a writer at work holds one
      // from its first write until its journal is gone.
      db.SetBusyTimeout(0);
      try {
        db.ExecScript("BEGIN EXCLUSIVE");
        fs::remove(JournalOf(path), ec);
        db.ExecScript("ROLLBACK");
      } catch (const DbError& e) {
        if (!e.transient()) throw;
      }
    }
  } catch (const DbError& e) {
    // The journal changed since it was judged, and the judgement under SQLite's lock refused it.
    if (e.journal_refusal()) {
      if (why) *why = *e.journal_refusal();
      return HotJournal::kUnplayable;
    }
    if (IsReadOnly(e)) return HotJournal::kReadOnly;
    // A folder that takes no deletion: the file is rolled back, the journal stays, and every
    // read-only look still fails on it.
    if ((e.sqlite_code() & 0xFF) == SQLITE_IOERR && fs::exists(JournalOf(path), ec)) {
      return HotJournal::kReadOnly;
    }
    throw;
  }
  return fs::exists(JournalOf(path), ec) ? HotJournal::kNone : HotJournal::kRolledBack;
}

std::string HotJournalReadOnlyMessage(const fs::path& path) {
  return "このファイルは、書き込みの途中でプログラムが終了したままになっています。\r"
         "ファイルまたはそのフォルダーに書き込みできないため、最後に保存した状態に戻せません。\r"
         "ファイルとフォルダーに書き込みできるようにするか、ファイルを「" +
         JournalOf(path).filename().string() +
         "」と一緒に書き込みできるフォルダーへコピーしてから、もう一度開いてください。";
}

std::string HotJournalUnplayableMessage(const fs::path& record, const std::string& why,
                                        const std::string& what_to_do) {
  return "このファイルは書き込みの途中でプログラムが終了したままですが、その書き込みの記録" +
         Shown(record) + "を戻せないため、最後に保存した状態に戻せません。\r" +
         (what_to_do.empty() ? "" : what_to_do + "\r") + "（" + why + "ため。ファイルと" +
         Shown(record) + "には手を付けていません。）";
}

std::string NotItsRecordMessage(const fs::path& path, const fs::path& record,
                                const std::string& why) {
  return Shown(path) + "の横にある" + Shown(record) +
         "は、このファイルに戻せる書き込みの記録ではありません（ほかのファイルの記録が置かれたと"
         "思われます）。ファイルそのものは壊れていません。\r" +
         Shown(record) +
         "を別のフォルダへ移してから、もう一度開いてください。次の確認で「はい」を選ぶと、記録を"
         "使わずに今のファイルの内容から新しいファイルを作ることもできます。\r（" +
         why + "ため。ファイルと" + Shown(record) + "には手を付けていません。）";
}

std::string HotJournalRefusedMessage(const fs::path& path, const fs::path& record,
                                     const std::string& why, std::string_view stopped) {
  return Shown(path) + "の横に、書き込みの途中で終了した記録" + Shown(record) +
         "が置かれました。\r" + why + "ため、この記録は戻さずに" + std::string(stopped) +
         "を中止しました。\rファイルと" + Shown(record) + "には手を付けていません。";
}

}  // namespace ryvale
