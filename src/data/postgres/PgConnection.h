// A connection to a PostgreSQL server behind the database interface: the program's tables in
// the schema "ordwell", the program's statement texts translated by PgSql.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "data/db/Connection.h"
#include "data/postgres/PgResult.h"
#include "data/postgres/PgSql.h"

// Parameters as libpq sends them: each value text (or bytes), its type or 0 for the server
// to choose.
struct TPgParameters {
  std::vector<std::string> Values;
  std::vector<bool> Null;
  std::vector<unsigned int> Types;
  std::vector<int> Binary;
};

// The channel every connection LISTENs on. Every commit that wrote sends it in its own
// transaction, so the others hear of it exactly when its rows are there to read.
inline constexpr const char* PgChangesChannel = "ordwell_changes";

class TPgConnection final : public IKDbConnection {
 public:
  // Address: a connection URI ("postgresql://host/db?sslmode=...") or "service=NAME". Connects,
  // makes or checks the schema and listens for the other connections' commits; raises
  // EKDbException with libpq's first line when it cannot, EKDbPasswordNeeded when the server
  // wants a password that neither Password (when not empty), the address nor ~/.pgpass gives.
  explicit TPgConnection(const std::string& Address, const std::string& Password = "");
  ~TPgConnection() override;
  TPgConnection(const TPgConnection&) = delete;
  TPgConnection& operator=(const TPgConnection&) = delete;

  std::unique_ptr<IKDbStatement> PrepareStatement(const std::string& SQL) override;
  void BeginTransaction() override;
  void CommitTransaction() override;
  void RollbackTransaction() noexcept override;
  bool InTransaction() const override;
  std::int64_t TotalChanges() const override { return FTotalChanges; }
  std::int64_t LastInsertID() const override { return FLastInsertID; }
  std::int64_t DataVersion() override;
  void AddRowListener(std::weak_ptr<IKDbRowListener> Listener) override;
  // The address without a password.
  const std::string& FileName() const override { return FFileName; }
  bool IsServer() const override { return true; }
  int RowsPerInsert(int Columns) const override;

  // The socket to wait on for the other connections' notifications (then DataVersion); -1
  // while the connection is lost. Another socket once it was made again.
  int Socket() const;
  // Whether the connection is up, and if not, makes it again with the same address and
  // password (its LISTEN again, the schema checked, not made); raises the lost connection's
  // EKDbException (dcLost) while the server cannot be reached. Nothing inside a transaction.
  void Reconnect();

  // Runs a translated statement with its parameters: a write inside a transaction (its own
  // when the caller has none), its rows counted and told to the listeners.
  TPgResultPtr Run(const TPgSql& Sql, const TPgParameters& Parameters);

 private:
  // Connects (or connects again) and prepares the session; MayCreate: the schema's tables
  // may be made.
  void Connect(bool MayCreate);
  // Runs Text; a connection found lost outside a transaction is made again first. Inside
  // one, a lost connection has ended it: every statement is refused until the caller rolls
  // back. MayRetry: the statement changes nothing, so when the connection turns out
  // lost under it outside a transaction, it runs once more on a new one.
  TPgResultPtr Execute(const std::string& Text, const TPgParameters* Parameters,
                       bool MayRetry = false);
  TPgResultPtr ExecuteOnce(const std::string& Text, const TPgParameters* Parameters);
  void Wrote(const TPgSql& Sql, const PGresult* Result);
  void MoveIdentities();

  TPgConnPtr FConn;
  std::string FAddress;
  std::string FPassword;
  std::string FFileName;
  std::int64_t FTotalChanges = 0;
  std::int64_t FLastInsertID = 0;
  std::int64_t FDataVersion = 0;
  bool FWrote = false;           // the open transaction wrote: its commit tells the others
  bool FSavepointBegan = false;  // the open transaction began with a SAVEPOINT
  // The caller's transaction is open, from its BEGIN to its COMMIT or ROLLBACK, whether the
  // connection under it is still there or not.
  bool FTransaction = false;
  std::vector<std::weak_ptr<IKDbRowListener>> FListeners;
  // Tables this transaction inserted given IDs into: their identities move past them before
  // the next insert that takes one, and at the commit; once per table, not once per row.
  std::set<std::string> FIdentitiesBehind;
};
