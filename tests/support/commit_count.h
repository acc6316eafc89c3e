#pragma once
// The commits of one connection to its file, counted where they land: after each statement the
// file's change counter (which every commit that writes the file raises once) is read through the
// connection's own file handle, and each rise is one commit, whether the commit path's COMMIT
// made it or a write that ran outside any transaction and so committed by itself. Counted through
// SQLite's statement trace, so that the commit hook stays with the round marking that owns it;
// what a connection keeps in its TEMP schema is no commit of the file.

#include <sqlite3.h>

#include <cstdint>

#include "core/database.h"

namespace ryvale::test {

class CommitCount {
 public:
  explicit CommitCount(Database& db) : handle_(db.handle()), last_(ChangeCounter()) {
    sqlite3_trace_v2(handle_, SQLITE_TRACE_PROFILE, &CommitCount::Trace, this);
  }
  ~CommitCount() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
  CommitCount(const CommitCount&) = delete;
  CommitCount& operator=(const CommitCount&) = delete;

  int commits() const { return commits_; }

 private:
  static int Trace(unsigned, void* self, void*, void*) {
    auto& count = *static_cast<CommitCount*>(self);
    const uint32_t now = count.ChangeCounter();
    if (now != count.last_) ++count.commits_;
    count.last_ = now;
    return 0;
  }

  // Bytes 24 to 27 of the file's header, as the file holds them.
  uint32_t ChangeCounter() const {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(handle_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        !file || !file->pMethods) {
      return 0;
    }
    unsigned char b[4] = {};
    if (file->pMethods->xRead(file, b, 4, 24) != SQLITE_OK) return 0;
    return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
  }

  sqlite3* handle_;
  uint32_t last_ = 0;
  int commits_ = 0;
};

}  // namespace ryvale::test
