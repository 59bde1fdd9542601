// The narrow interface through which the data rooms talk to the database: statements with
// parameters bound by name, transactions, and what tells that the data changed. A caller that
// needs no more than this does not know which database it talks to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "data/db/DbError.h"

class TKDbTable;

// How a column's value is stored.
enum class TKDbType { dtNull, dtInteger, dtFloat, dtText, dtBlob };

// One prepared statement. Every failure raises EKDbException (or a type derived from it).
class IKDbStatement {
 public:
  virtual ~IKDbStatement() = default;

  // Binds the parameter Name (":ID") of the statement; a name the statement does not hold is
  // skipped without error. Texts are UTF-8; texts and blobs are copied.
  virtual void BindInt(const std::string& Name, std::int64_t Value) = 0;
  virtual void BindFloat(const std::string& Name, double Value) = 0;
  virtual void BindText(const std::string& Name, std::string_view Value) = 0;
  virtual void BindBlob(const std::string& Name, std::string_view Bytes) = 0;
  virtual void BindNull(const std::string& Name) = 0;

  // Steps to the next row of the result: false when there is none.
  virtual bool Step() = 0;
  // Runs a statement that yields no rows to its end.
  virtual void Execute() = 0;
  // Back to before its first step, every parameter unbound (NULL), to run it again.
  virtual void Reset() = 0;

  virtual int ColumnCount() const = 0;
  virtual std::string ColumnName(int Index) const = 0;
  // Without a current row and for an index the result does not have: dtNull, 0, 0.0, "".
  // NULL reads as 0, 0.0 and "". Texts and blobs are valid until the next Step or Reset.
  virtual TKDbType ColumnType(int Index) const = 0;
  virtual std::int64_t ColumnInt(int Index) const = 0;
  virtual double ColumnFloat(int Index) const = 0;
  virtual std::string_view ColumnText(int Index) const = 0;
  virtual std::string_view ColumnBlob(int Index) const = 0;
};

// Told of every row a connection inserts, updates or deletes (not of a whole table emptied at
// once, which only TotalChanges counts), and of the connection's end.
class IKDbRowListener {
 public:
  virtual ~IKDbRowListener() = default;
  virtual void RowChanged(std::string_view Schema, std::string_view Table, std::int64_t RowID) = 0;
  virtual void Closed() = 0;
};

// One connection to the database. A database implements the pure virtual functions; the
// pending parameters and result tables below are written once over them, as non-virtual
// members of the interface itself, so that every connection has them without its own code.
class IKDbConnection {
 public:
  virtual ~IKDbConnection() = default;

  // Parameters for the next ExecSQL, GetTable or GetTableString, bound by name in the order
  // added (a later one of the same name wins; a name the statement lacks is skipped).
  void AddParamInt(const std::string& Name, std::int64_t Value);
  void AddParamFloat(const std::string& Name, double Value);
  void AddParamText(const std::string& Name, const std::string& Value);
  void ParamsClear() { FParams.clear(); }
  bool HasPendingParams() const { return !FParams.empty(); }

  // Each of these takes the pending parameters and leaves the list empty, on success and on
  // failure alike. A transaction scope left uncommitted (TKDbTransaction) drops them too, so
  // that none left by a failed step binds into the next statement.
  void ExecSQL(const std::string& SQL);
  // Stepped to its first row.
  std::unique_ptr<TKDbTable> GetTable(const std::string& SQL);
  // The first column of the first row; "" when there is none.
  std::string GetTableString(const std::string& SQL);

  virtual std::unique_ptr<IKDbStatement> PrepareStatement(const std::string& SQL) = 0;

  // Begin takes the right to write at once, so that another program's write is met here, not
  // half-way. Rollback never fails: what the database could not roll back it has rolled back
  // itself. Transactions do not nest.
  virtual void BeginTransaction() = 0;
  virtual void CommitTransaction() = 0;
  virtual void RollbackTransaction() noexcept = 0;
  virtual bool InTransaction() const = 0;

  // The rows this connection inserted, updated or deleted since it opened.
  virtual std::int64_t TotalChanges() const = 0;
  // The ID of the row this connection inserted last (0 before its first insert).
  virtual std::int64_t LastInsertID() const = 0;
  // Changes when another connection (this program's or another's) has committed a write since
  // it was last asked; this connection's own writes leave it as it is.
  virtual std::int64_t DataVersion() = 0;
  // Listens until the listener is gone or the connection closes.
  virtual void AddRowListener(std::weak_ptr<IKDbRowListener> Listener) = 0;

  // The file (or the name of the database) the connection was opened on.
  virtual const std::string& FileName() const = 0;
  // A server that several people write to, rather than a file of one person's.
  virtual bool IsServer() const = 0;

  // How many rows of Columns values one INSERT of a bulk copy should carry: one for a database
  // in this process, more where each statement costs a round trip to a server.
  virtual int RowsPerInsert(int Columns) const {
    (void)Columns;
    return 1;
  }

 private:
  struct TParam {
    std::string Name;
    std::variant<std::int64_t, double, std::string> Value;
  };

  // Prepares SQL and binds the pending parameters, which it takes.
  std::unique_ptr<IKDbStatement> PrepareWithParams(const std::string& SQL);

  std::vector<TParam> FParams;
};
