/*
 * Gives every connection named parameters queued in FParams, which the next ExecSQL, GetTable or
 * GetTableString takes, binds after the database's PrepareStatement, and clears.
 */
#include "data/db/Connection.h"

#include <utility>

#include "data/db/Table.h"

void IKDbConnection::AddParamInt(const std::string& Name, std::int64_t Value) {
  FParams.push_back({Name, Value});
}

void IKDbConnection::AddParamFloat(const std::string& Name, double Value) {
  FParams.push_back({Name, Value});
}

void IKDbConnection::AddParamText(const std::string& Name, const std::string& Value) {
  FParams.push_back({Name, Value});
}

std::unique_ptr<IKDbStatement> IKDbConnection::PrepareWithParams(const std::string& SQL) {
  // Whatever happens below, these parameters belong to this statement only.
  std::vector<TParam> Params = std::exchange(FParams, {});
  std::unique_ptr<IKDbStatement> Statement = PrepareStatement(SQL);
  // Bound in the order added, so a later parameter of the same name overwrites an earlier one.
  // Text is the only alternative left for the final branch.
  for (const TParam& Param : Params) {
    if (const auto* Integer = std::get_if<std::int64_t>(&Param.Value))
      Statement->BindInt(Param.Name, *Integer);
    else if (const auto* Float = std::get_if<double>(&Param.Value))
      Statement->BindFloat(Param.Name, *Float);
    else
      Statement->BindText(Param.Name, std::get<std::string>(Param.Value));
  }
  return Statement;
}

void IKDbConnection::ExecSQL(const std::string& SQL) {
  PrepareWithParams(SQL)->Execute();
}

std::unique_ptr<TKDbTable> IKDbConnection::GetTable(const std::string& SQL) {
  return std::make_unique<TKDbTable>(PrepareWithParams(SQL));
}

std::string IKDbConnection::GetTableString(const std::string& SQL) {
  const std::unique_ptr<TKDbTable> Table = GetTable(SQL);
  // The table has already stepped to its first row on construction.
  return Table->Eof() ? std::string() : Table->FieldAsString(0);
}
