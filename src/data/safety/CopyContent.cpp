#include "data/safety/CopyContent.h"

#include <memory>
#include <string>
#include <vector>

#include "data/db/Transaction.h"

namespace {

// The columns are read from the first row rather than listed here: the tables' shape has one
// home on each side (the file's schema, the server's schema), and both sides hold the same
// columns by the time a copy runs.
void CopyTable(IKDbConnection& From, IKDbConnection& To, const std::string& Table) {
  const auto Rows = From.PrepareStatement("SELECT * FROM " + Table);
  std::unique_ptr<IKDbStatement> Insert;
  std::vector<std::string> Names;
  while (Rows->Step()) {
    if (!Insert) {
      std::string Columns;
      std::string Values;
      for (int I = 0; I < Rows->ColumnCount(); ++I) {
        Names.push_back(":" + Rows->ColumnName(I));
        Columns += (I ? ", " : "") + Rows->ColumnName(I);
        Values += (I ? ", " : "") + Names.back();
      }
      Insert = To.PrepareStatement("INSERT INTO " + Table + " (" + Columns + ") VALUES (" + Values +
                                   ")");
    }
    for (int I = 0; I < static_cast<int>(Names.size()); ++I) {
      switch (Rows->ColumnType(I)) {
        case TKDbType::dtNull:
          Insert->BindNull(Names[I]);
          break;
        case TKDbType::dtInteger:
          Insert->BindInt(Names[I], Rows->ColumnInt(I));
          break;
        case TKDbType::dtFloat:
          Insert->BindFloat(Names[I], Rows->ColumnFloat(I));
          break;
        case TKDbType::dtText:
          Insert->BindText(Names[I], Rows->ColumnText(I));
          break;
        case TKDbType::dtBlob:
          Insert->BindBlob(Names[I], Rows->ColumnBlob(I));
          break;
      }
    }
    Insert->Execute();
    Insert->Reset();
  }
}

}  // namespace

void CopyContent(IKDbConnection& From, IKDbConnection& To) {
  TKDbTransaction Transaction(To);
  // Owned rows go first so that nothing refers to a row already gone while the tables empty.
  for (auto Table = std::rbegin(ContentTables); Table != std::rend(ContentTables); ++Table)
    To.PrepareStatement(std::string("DELETE FROM ") + *Table)->Execute();
  for (const char* Table : ContentTables) CopyTable(From, To, Table);
  Transaction.Commit();
}
