// The result of one query, read row by row: what GetTable gives.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/db/Connection.h"

class TKDbTable {
 public:
  // Steps to the first row of an already bound statement.
  explicit TKDbTable(std::unique_ptr<IKDbStatement> Statement);
  TKDbTable(const TKDbTable&) = delete;
  TKDbTable& operator=(const TKDbTable&) = delete;

  // True when there is no current row.
  bool Eof() const { return FEof; }
  void Next() {
    if (!FEof) FEof = !FStatement->Step();
  }
  int ColumnCount() const { return static_cast<int>(FColumns.size()); }
  // Compared without regard to ASCII letter case.
  int ColumnIndex(const std::string& Name) const;
  // Without a current row, for NULL and for an index the result does not have: "", 0.0, 0.
  // One call of the statement per field, and no copy but FieldAsString's.
  std::string FieldAsString(int Index) const { return std::string(FieldAsView(Index)); }
  // FieldAsString's bytes without a copy, valid until Next.
  std::string_view FieldAsView(int Index) const { return FStatement->ColumnText(Index); }
  double FieldAsDouble(int Index) const { return FStatement->ColumnFloat(Index); }
  std::int64_t FieldAsInteger(int Index) const { return FStatement->ColumnInt(Index); }
  // How the value is stored; dtNull where FieldAsString gives "".
  TKDbType FieldType(int Index) const { return FStatement->ColumnType(Index); }

 private:
  std::unique_ptr<IKDbStatement> FStatement;
  std::vector<std::string> FColumns;
  bool FEof = true;
};
