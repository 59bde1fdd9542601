/*
 * Wraps a bound statement as a forward-only result: construction steps to the first row and caches
 * the column names.
 */
#include "data/db/Table.h"

#include <utility>

#include "base/AsciiText.h"

TKDbTable::TKDbTable(std::unique_ptr<IKDbStatement> Statement) : FStatement(std::move(Statement)) {
  // Stepped first: a server's statement knows its columns only once it has run.
  FEof = !FStatement->Step();
  const int Count = FStatement->ColumnCount();
  FColumns.reserve(static_cast<std::size_t>(Count));
  for (int Index = 0; Index < Count; ++Index) FColumns.push_back(FStatement->ColumnName(Index));
}

int TKDbTable::ColumnIndex(const std::string& Name) const {
  // A result with no columns throws.
  if (FColumns.empty()) throw EKDbException("Field " + Name + " Not found. Empty dataset");
  for (std::size_t Index = 0; Index < FColumns.size(); ++Index) {
    // The first match wins, compared without ASCII case, so "id" finds "ID".
    if (SameTextAscii(FColumns[Index], Name)) return static_cast<int>(Index);
  }
  throw EKDbException("Field not found in dataset: " + Name);
}
