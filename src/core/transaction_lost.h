#pragma once
// A failure that ended the transaction it ran in: SQLite rolled the whole of it back (a full
// disk, a write the disk or the shared folder did not take, no memory, a damaged file), or the
// connection was found outside the transaction a Transaction holds. The database layer decides
// it in one place and raises it instead of the plain DbError. It leaves the whole Transaction:
// nothing more runs on the connection until the outermost Transaction is over (Commit, a nested
// Transaction and every statement raise it again; the rollback runs nothing, SQLite having rolled
// back already), and the meet is as it was before that Transaction began. The writer runs again
// from its start, or not at all (ryvale::Step).

#include <memory>
#include <string>

#include "core/database.h"

namespace ryvale {

namespace detail {
struct TransactionState;
}  // namespace detail

class TransactionLost : public DbError {
 public:
  TransactionLost(int sqlite_code, const std::string& text,
                  std::shared_ptr<const detail::TransactionState> state);
  // Some Transaction of the lost one is still open: the failure is still leaving it.
  bool Unwinding() const;

 private:
  std::shared_ptr<const detail::TransactionState> state_;
};

// A Transaction is open on the connection (SQLite may have ended it under it).
bool TransactionOpen(const Database& db);

}  // namespace ryvale
