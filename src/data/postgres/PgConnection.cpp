#include "data/postgres/PgConnection.h"

#include <algorithm>
#include <cstdlib>

#include "data/postgres/PgAddress.h"
#include "data/postgres/PgSchema.h"
#include "data/postgres/PgStatement.h"

namespace {

// Every commit that wrote sends this in its own transaction, so the others hear of it exactly
// when its rows are there to read.
const char* const ChangesChannel = "ordwell_changes";

}  // namespace

TPgConnection::TPgConnection(const std::string& Address, const std::string& Password)
    : FFileName(AddressWithoutPassword(Address)) {
  // The address is read whole as libpq reads a dbname (expand_dbname); a password given
  // beside it overrides the address's own.
  const char* const Keywords[] = {"dbname", Password.empty() ? nullptr : "password", nullptr};
  const char* const Values[] = {Address.c_str(), Password.c_str(), nullptr};
  FConn.reset(PQconnectdbParams(Keywords, Values, 1));
  if (!FConn) throw EKDbException("Ordwell could not reach the database " + FFileName + ".");
  if (PQstatus(FConn.get()) != CONNECTION_OK && PQconnectionNeedsPassword(FConn.get()))
    throw EKDbPasswordNeeded("The database " + FFileName +
                             " wants a password: " + PgFirstLine(PQerrorMessage(FConn.get())));
  if (PQstatus(FConn.get()) != CONNECTION_OK)
    throw EKDbException("Ordwell could not connect to the database " + FFileName + ": " +
                        PgFirstLine(PQerrorMessage(FConn.get())));
  if (PQsetClientEncoding(FConn.get(), "UTF8") != 0) RaisePgFailure(FConn.get(), nullptr);
  PgRun(FConn.get(), "SET search_path TO ordwell");
  PreparePgSchema(FConn.get());
  PgRun(FConn.get(), std::string("LISTEN ") + ChangesChannel);
}

TPgConnection::~TPgConnection() {
  for (const auto& Listener : FListeners)
    if (const auto Alive = Listener.lock()) Alive->Closed();
}

std::unique_ptr<IKDbStatement> TPgConnection::PrepareStatement(const std::string& SQL) {
  return std::make_unique<TPgStatement>(*this, TranslatePgSql(SQL));
}

void TPgConnection::BeginTransaction() {
  // One snapshot for the whole transaction, as SQLite's: a check of a row and the write after
  // it see the same state, and a row someone else changed meanwhile fails the write (40001)
  // instead of being overwritten.
  PgRun(FConn.get(), "BEGIN ISOLATION LEVEL REPEATABLE READ");
  FWrote = false;
  FSavepointBegan = false;
}

void TPgConnection::CommitTransaction() {
  // A transaction a failed statement broke ends in a rollback whatever COMMIT says: that must
  // not pass for a commit.
  if (PQtransactionStatus(FConn.get()) == PQTRANS_INERROR) {
    RollbackTransaction();
    throw EKDbException("A statement of the transaction failed: nothing of it was kept.");
  }
  MoveIdentities();
  if (FWrote) PgRun(FConn.get(), std::string("SELECT pg_notify('") + ChangesChannel + "', '')");
  PgRun(FConn.get(), "COMMIT");
  FWrote = false;
  FSavepointBegan = false;
}

void TPgConnection::RollbackTransaction() noexcept {
  FIdentitiesBehind.clear();
  FWrote = false;
  FSavepointBegan = false;
  // A lost connection has ended its transaction on the server already.
  if (PQstatus(FConn.get()) != CONNECTION_OK) return;
  TPgResultPtr(PQexec(FConn.get(), "ROLLBACK"));
}

bool TPgConnection::InTransaction() const {
  const PGTransactionStatusType Status = PQtransactionStatus(FConn.get());
  return Status == PQTRANS_INTRANS || Status == PQTRANS_INERROR || Status == PQTRANS_ACTIVE;
}

std::int64_t TPgConnection::DataVersion() {
  PQconsumeInput(FConn.get());
  const int Ours = PQbackendPID(FConn.get());
  while (TPgNotifyPtr Notice{PQnotifies(FConn.get())})
    if (Notice->be_pid != Ours) ++FDataVersion;
  return FDataVersion;
}

void TPgConnection::AddRowListener(std::weak_ptr<IKDbRowListener> Listener) {
  FListeners.push_back(std::move(Listener));
}

int TPgConnection::Socket() const {
  return PQsocket(FConn.get());
}

TPgResultPtr TPgConnection::Execute(const std::string& Text, const TPgParameters* Parameters) {
  std::vector<const char*> Values;
  std::vector<int> Lengths;
  const std::size_t Count = Parameters ? Parameters->Values.size() : 0;
  for (std::size_t Index = 0; Index < Count; ++Index) {
    Values.push_back(Parameters->Null[Index] ? nullptr : Parameters->Values[Index].data());
    Lengths.push_back(static_cast<int>(Parameters->Values[Index].size()));
  }
  TPgResultPtr Result(PQexecParams(
      FConn.get(), Text.c_str(), static_cast<int>(Count),
      Count ? Parameters->Types.data() : nullptr, Count ? Values.data() : nullptr,
      Count ? Lengths.data() : nullptr, Count ? Parameters->Binary.data() : nullptr, 0));
  const ExecStatusType Status = Result ? PQresultStatus(Result.get()) : PGRES_FATAL_ERROR;
  if (Status != PGRES_COMMAND_OK && Status != PGRES_TUPLES_OK)
    RaisePgFailure(FConn.get(), Result.get());
  return Result;
}

TPgResultPtr TPgConnection::Run(const TPgSql& Sql, const TPgParameters& Parameters) {
  switch (Sql.Kind) {
    case TPgSqlKind::Begin:
      BeginTransaction();
      return nullptr;
    case TPgSqlKind::Commit:
      CommitTransaction();
      return nullptr;
    case TPgSqlKind::Rollback:
      RollbackTransaction();
      return nullptr;
    case TPgSqlKind::Savepoint:
      if (InTransaction()) return Execute(Sql.Text, &Parameters);
      BeginTransaction();
      FSavepointBegan = true;
      return nullptr;
    case TPgSqlKind::Release:
      if (!FSavepointBegan) return Execute(Sql.Text, &Parameters);
      CommitTransaction();
      return nullptr;
    default:
      break;
  }
  if (Sql.Kind != TPgSqlKind::Write) return Execute(Sql.Text, &Parameters);
  // A write outside the caller's transaction gets its own, for its notification.
  if (!InTransaction()) {
    BeginTransaction();
    try {
      TPgResultPtr Result = Run(Sql, Parameters);
      CommitTransaction();
      return Result;
    } catch (...) {
      RollbackTransaction();
      throw;
    }
  }
  if (Sql.Insert && !Sql.GivesID) MoveIdentities();
  TPgResultPtr Result = Execute(Sql.Text, &Parameters);
  Wrote(Sql, Result.get());
  return Result;
}

int TPgConnection::RowsPerInsert(int Columns) const {
  // The server takes at most 65,535 parameters in one statement.
  return std::max(1, std::min(1000, 60000 / std::max(1, Columns)));
}

// An ID given past the identity's next value: the identity moves past it, as SQLite's
// AUTOINCREMENT does, so the next insert without an ID does not meet it.
void TPgConnection::MoveIdentities() {
  for (const std::string& Name : FIdentitiesBehind) {
    const std::string Table = "ordwell." + Name;
    PgRun(FConn.get(), "SELECT setval(pg_get_serial_sequence('" + Table +
                           "', 'id'), m) FROM (SELECT max(ID) AS m FROM " + Table +
                           ") AS t WHERE m >= (SELECT last_value FROM " + Table + "_id_seq)");
  }
  FIdentitiesBehind.clear();
}

void TPgConnection::Wrote(const TPgSql& Sql, const PGresult* Result) {
  FWrote = true;
  const int Rows =
      Sql.ReturnsIDs ? PQntuples(Result) : std::atoi(PQcmdTuples(const_cast<PGresult*>(Result)));
  FTotalChanges += Rows;
  if (!Sql.ReturnsIDs) return;
  if (Sql.Insert && Rows > 0)
    FLastInsertID = std::strtoll(PQgetvalue(Result, Rows - 1, 0), nullptr, 10);
  if (Sql.GivesID && Rows > 0) FIdentitiesBehind.insert(Sql.Table);
  for (auto It = FListeners.begin(); It != FListeners.end();) {
    const auto Listener = It->lock();
    if (!Listener) {
      It = FListeners.erase(It);
      continue;
    }
    // The connection's own database is "main" to the listeners, as SQLite's is.
    for (int Row = 0; Row < Rows; ++Row)
      Listener->RowChanged("main", Sql.Table,
                           std::strtoll(PQgetvalue(Result, Row, 0), nullptr, 10));
    ++It;
  }
}
