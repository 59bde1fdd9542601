// One prepared SQLite statement: the SQLite side of IKDbStatement, and what a result table
// (TKDbTable) reads its rows through.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "data/db/Connection.h"

struct sqlite3;
struct sqlite3_stmt;

// Every failure of the layer. ErrorCode is SQLite's result code when SQLite reported one,
// otherwise 0.
class ESQLiteException : public EKDbException {
 public:
  using EKDbException::EKDbException;
};

// The caption of an SQLite result code as the layer's messages show it.
std::string SQLiteErrorCaption(int Code);

// Raises the layer's exception for the last failure on DB: Text, followed by SQLite's own
// account of it when it has one. A lock that another program still held when the busy
// timeout ran out, and a file that cannot be written (read-only file or folder, the file
// gone), are said in plain words with the file's path: the statement would tell the user
// nothing.
[[noreturn]] void RaiseSQLiteError(sqlite3* DB, const std::string& Text, const std::string& SQL);

struct TSQLiteStatementFinalize {
  void operator()(sqlite3_stmt* Statement) const;
};
using TSQLiteStatementPtr = std::unique_ptr<sqlite3_stmt, TSQLiteStatementFinalize>;

class TSQLiteStatement final : public IKDbStatement {
 public:
  // Prepares the first statement of SQL on DB: "Error executing SQL" when SQLite refuses it,
  // "Could not prepare SQL statement" when SQL holds none (only blanks or comments).
  TSQLiteStatement(sqlite3* DB, std::string SQL);
  TSQLiteStatement(TSQLiteStatement&&) = default;
  TSQLiteStatement& operator=(TSQLiteStatement&&) = default;

  void BindInt(const std::string& Name, std::int64_t Value) override;
  void BindFloat(const std::string& Name, double Value) override;
  void BindText(const std::string& Name, std::string_view Value) override;
  void BindBlob(const std::string& Name, std::string_view Bytes) override;
  void BindNull(const std::string& Name) override;

  // Fails with "Could not retrieve data".
  bool Step() override;
  // Fails with "Error executing SQL statement" unless the first step ends the statement.
  void Execute() override;
  void Reset() override;

  int ColumnCount() const override { return FColumnCount; }
  std::string ColumnName(int Index) const override;
  // SQLite reads NULL as 0, 0.0 and "" itself, so a value is read without asking its type
  // first: each read takes the connection's lock.
  TKDbType ColumnType(int Index) const override;
  std::int64_t ColumnInt(int Index) const override;
  double ColumnFloat(int Index) const override;
  std::string_view ColumnText(int Index) const override;
  std::string_view ColumnBlob(int Index) const override;

  const std::string& SQL() const { return FSQL; }

 private:
  // The parameter's index, 0 when the statement has none of that name.
  int ParameterIndex(const std::string& Name) const;
  void CheckBound(int Result) const;
  // A current row with such a column.
  bool HasColumn(int Index) const { return FRow && Index >= 0 && Index < FColumnCount; }

  sqlite3* FDB;
  std::string FSQL;
  TSQLiteStatementPtr FStatement;
  int FColumnCount = 0;
  bool FRow = false;
};
