/*
 * Converts values between the variant and a statement's columns and named parameters by stored
 * type.
 */
#include "data/db/SqlValue.h"

TKTSQLValue ColumnValue(const IKDbStatement& Statement, int Index) {
  switch (Statement.ColumnType(Index)) {
    case TKDbType::dtInteger:
      return Statement.ColumnInt(Index);
    case TKDbType::dtFloat:
      return Statement.ColumnFloat(Index);
    case TKDbType::dtText:
      // Text and blob are copied into owned strings because the statement's views are valid only
      // until the next Step or Reset.
      return std::string(Statement.ColumnText(Index));
    case TKDbType::dtBlob:
      return TKTBlob{std::string(Statement.ColumnBlob(Index))};
    case TKDbType::dtNull:
      break;
  }
  return std::monostate{};
}

// A monostate value binds NULL.
void BindValue(IKDbStatement& Statement, const std::string& Name, const TKTSQLValue& Value) {
  if (const auto* Integer = std::get_if<std::int64_t>(&Value))
    Statement.BindInt(Name, *Integer);
  else if (const auto* Float = std::get_if<double>(&Value))
    Statement.BindFloat(Name, *Float);
  else if (const auto* Text = std::get_if<std::string>(&Value))
    Statement.BindText(Name, *Text);
  else if (const auto* Blob = std::get_if<TKTBlob>(&Value))
    Statement.BindBlob(Name, Blob->Bytes);
  else
    Statement.BindNull(Name);
}
