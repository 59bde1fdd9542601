#include "data/safety/CopyContent.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/db/SqlValue.h"
#include "data/db/Transaction.h"

namespace {

// The rows of one table written as INSERTs of up to RowsPerInsert rows each: a server answers
// each statement with a round trip, which one row at a time made a large restore take minutes.
class TTableWriter {
 public:
  TTableWriter(IKDbConnection& To, std::string Table, std::vector<std::string> Columns)
      : FTo(To), FTable(std::move(Table)), FColumns(std::move(Columns)) {
    FBatch = std::max(1, To.RowsPerInsert(static_cast<int>(FColumns.size())));
  }

  // Takes the current row of Rows.
  void Add(const IKDbStatement& Rows) {
    std::vector<TKTSQLValue>& Row = FRows.emplace_back(FColumns.size());
    for (std::size_t I = 0; I < FColumns.size(); ++I)
      Row[I] = ColumnValue(Rows, static_cast<int>(I));
    if (static_cast<int>(FRows.size()) == FBatch) Flush();
  }

  void Flush() {
    if (FRows.empty()) return;
    const bool Full = static_cast<int>(FRows.size()) == FBatch;
    std::unique_ptr<IKDbStatement> Partial;
    if (Full && !FFull) FFull = Prepare(FRows.size());
    if (!Full) Partial = Prepare(FRows.size());
    IKDbStatement& Insert = Full ? *FFull : *Partial;
    for (std::size_t R = 0; R < FRows.size(); ++R)
      for (std::size_t I = 0; I < FColumns.size(); ++I)
        BindValue(Insert, ParameterName(R, I), FRows[R][I]);
    Insert.Execute();
    Insert.Reset();
    FRows.clear();
  }

 private:
  const std::string& ParameterName(std::size_t Row, std::size_t Column) {
    while (FNames.size() <= Row) {
      std::vector<std::string>& Names = FNames.emplace_back();
      for (const std::string& Name : FColumns)
        Names.push_back(":" + Name + "_" + std::to_string(FNames.size() - 1));
    }
    return FNames[Row][Column];
  }

  std::unique_ptr<IKDbStatement> Prepare(std::size_t Count) {
    std::string SQL = "INSERT INTO " + FTable + " (";
    for (std::size_t I = 0; I < FColumns.size(); ++I) SQL += (I ? ", " : "") + FColumns[I];
    SQL += ") VALUES ";
    for (std::size_t R = 0; R < Count; ++R) {
      SQL += R ? ", (" : "(";
      for (std::size_t I = 0; I < FColumns.size(); ++I)
        SQL += (I ? ", " : "") + ParameterName(R, I);
      SQL += ")";
    }
    return FTo.PrepareStatement(SQL);
  }

  IKDbConnection& FTo;
  std::string FTable;
  std::vector<std::string> FColumns;
  int FBatch = 1;
  std::vector<std::vector<TKTSQLValue>> FRows;
  std::vector<std::vector<std::string>> FNames;  // each row's parameter names
  std::unique_ptr<IKDbStatement> FFull;          // the INSERT of a whole batch, made once
};

// The columns are read from the first row rather than listed here: the tables' shape has one
// home on each side (the file's schema, the server's schema), and both sides hold the same
// columns by the time a copy runs.
void CopyTable(IKDbConnection& From, IKDbConnection& To, const std::string& Table) {
  const auto Rows = From.PrepareStatement("SELECT * FROM " + Table);
  std::unique_ptr<TTableWriter> Writer;
  while (Rows->Step()) {
    if (!Writer) {
      std::vector<std::string> Columns;
      for (int I = 0; I < Rows->ColumnCount(); ++I) Columns.push_back(Rows->ColumnName(I));
      Writer = std::make_unique<TTableWriter>(To, Table, std::move(Columns));
    }
    Writer->Add(*Rows);
  }
  if (Writer) Writer->Flush();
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
