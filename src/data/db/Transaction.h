// One transaction as a scope.
#pragma once

#include <cassert>

#include "data/db/Connection.h"

// Begins on construction, commits in Commit, and rolls back when the object goes out of scope
// uncommitted, so that a failure leaves the data as it was; the pending parameters a failed
// step left go with it.
class TKDbTransaction {
 public:
  explicit TKDbTransaction(IKDbConnection& Connection) : FConnection(Connection) {
    // Transactions do not nest: the writes of one change run in the caller's one transaction.
    assert(!FConnection.InTransaction());
    FConnection.BeginTransaction();
  }
  ~TKDbTransaction() {
    if (!FOpen) return;
    FConnection.ParamsClear();
    FConnection.RollbackTransaction();
  }
  TKDbTransaction(const TKDbTransaction&) = delete;
  TKDbTransaction& operator=(const TKDbTransaction&) = delete;

  void Commit() {
    FConnection.CommitTransaction();
    FOpen = false;
  }

 private:
  IKDbConnection& FConnection;
  bool FOpen = true;
};
