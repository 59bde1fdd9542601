// A column's value as the database stores it (NULL, integer, real, text, blob), read from a
// statement's row and bound to another statement's parameter as it was.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "data/db/Connection.h"

struct TKTBlob {
  std::string Bytes;
  bool operator==(const TKTBlob&) const = default;
};
using TKTSQLValue = std::variant<std::monostate, std::int64_t, double, std::string, TKTBlob>;

// The value of column Index of the statement's current row.
TKTSQLValue ColumnValue(const IKDbStatement& Statement, int Index);
// Binds Value to the parameter Name with its own type.
void BindValue(IKDbStatement& Statement, const std::string& Name, const TKTSQLValue& Value);
