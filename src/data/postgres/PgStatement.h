// One statement on a PostgreSQL connection. Its result is read whole when it runs: several
// statements of one connection are read side by side, which a server connection allows one at
// a time only.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "data/db/Connection.h"
#include "data/postgres/PgConnection.h"
#include "data/postgres/PgResult.h"
#include "data/postgres/PgSql.h"

class TPgStatement final : public IKDbStatement {
 public:
  // The connection outlives its statements.
  TPgStatement(TPgConnection& Connection, TPgSql Sql);

  void BindInt(const std::string& Name, std::int64_t Value) override;
  void BindFloat(const std::string& Name, double Value) override;
  void BindText(const std::string& Name, std::string_view Value) override;
  void BindBlob(const std::string& Name, std::string_view Bytes) override;
  void BindNull(const std::string& Name) override;

  bool Step() override;
  void Execute() override;
  void Reset() override;

  int ColumnCount() const override;
  std::string ColumnName(int Index) const override;
  TKDbType ColumnType(int Index) const override;
  std::int64_t ColumnInt(int Index) const override;
  double ColumnFloat(int Index) const override;
  std::string_view ColumnText(int Index) const override;
  std::string_view ColumnBlob(int Index) const override;

 private:
  void Bind(const std::string& Name, std::string Value, unsigned int Type, bool Binary);
  bool HasValue(int Index) const;

  TPgConnection& FConnection;
  TPgSql FSql;
  // Each parameter's place, looked up once per bind: a bulk INSERT has thousands.
  std::unordered_map<std::string, std::size_t> FPlaces;
  TPgParameters FParameters;
  TPgResultPtr FResult;
  bool FRan = false;
  int FRow = -1;
  // Texts made for the current row (a float as SQLite writes it, bytes out of bytea).
  mutable std::vector<std::string> FMade;
};
