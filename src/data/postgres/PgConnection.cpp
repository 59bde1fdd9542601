#include "data/postgres/PgConnection.h"

#include <algorithm>
#include <cstdlib>

#include "data/postgres/PgAddress.h"
#include "data/postgres/PgSchema.h"
#include "data/postgres/PgStatement.h"

namespace {

// What a transaction whose connection was lost left: the server ends it with the connection.
const char* const EndedWithIt =
    "the change under way was ended with it, and nothing of it was kept";

}  // namespace

TPgConnection::TPgConnection(const std::string& Address, const std::string& Password)
    : FAddress(Address), FPassword(Password), FFileName(AddressWithoutPassword(Address)) {
  Connect(true);
}

void TPgConnection::Connect(bool MayCreate) {
  const bool Again = !MayCreate;
  // The address is read whole as libpq reads a dbname (expand_dbname); a password given
  // beside it overrides the address's own. A server that does not answer is given up after a
  // few seconds unless the address says otherwise (it comes before the address, which wins):
  // the window tries again from its main loop, which must not hang long on a silent network.
  const char* const Keywords[] = {"connect_timeout", "dbname",
                                  FPassword.empty() ? nullptr : "password", nullptr};
  const char* const Values[] = {"5", FAddress.c_str(), FPassword.c_str(), nullptr};
  FConn.reset(PQconnectdbParams(Keywords, Values, 1));
  if (!FConn) throw EKDbException("Ordwell could not reach the database " + FFileName + ".");
  // Made again, the connection fails as one that is still lost: the same words, the same code.
  if (Again && PQstatus(FConn.get()) != CONNECTION_OK)
    throw PgLost(PgFirstLine(PQerrorMessage(FConn.get())));
  if (PQstatus(FConn.get()) != CONNECTION_OK && PQconnectionNeedsPassword(FConn.get()))
    throw EKDbPasswordNeeded("The database " + FFileName +
                             " wants a password: " + PgFirstLine(PQerrorMessage(FConn.get())));
  if (PQstatus(FConn.get()) != CONNECTION_OK)
    throw EKDbException("Ordwell could not connect to the database " + FFileName + ": " +
                        PgFirstLine(PQerrorMessage(FConn.get())));
  try {
    if (PQsetClientEncoding(FConn.get(), "UTF8") != 0) RaisePgFailure(FConn.get(), nullptr);
    PgRun(FConn.get(), "SET search_path TO ordwell");
    PreparePgSchema(FConn.get(), MayCreate);
    PgRun(FConn.get(), std::string("LISTEN ") + PgChangesChannel);
  } catch (...) {
    // Not half made: the next use tries again from the start (libpq takes no connection as
    // one that is lost).
    if (Again) FConn.reset();
    throw;
  }
  // The others' commits while it was lost were never heard: they count as one.
  if (Again) ++FDataVersion;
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
  // Nothing is written yet: a BEGIN that finds the connection lost runs again on a new one.
  Execute("BEGIN ISOLATION LEVEL REPEATABLE READ", nullptr, true);
  FTransaction = true;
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
  if (FWrote) Execute(std::string("SELECT pg_notify('") + PgChangesChannel + "', '')", nullptr);
  if (PQstatus(FConn.get()) != CONNECTION_OK) throw PgLost(EndedWithIt);
  try {
    Execute("COMMIT", nullptr);
  } catch (const EKDbException& Error) {
    if (Error.ErrorCode() != dcLost) throw;
    // The server may have committed before the connection went: never sent again.
    RollbackTransaction();
    throw EKDbException(std::string(Error.what()) + "; whether the change was kept is not known",
                        dcLost);
  }
  FTransaction = false;
  FWrote = false;
  FSavepointBegan = false;
}

void TPgConnection::RollbackTransaction() noexcept {
  FIdentitiesBehind.clear();
  FWrote = false;
  FSavepointBegan = false;
  FTransaction = false;
  // A lost connection has ended its transaction on the server already.
  if (PQstatus(FConn.get()) != CONNECTION_OK) return;
  TPgResultPtr(PQexec(FConn.get(), "ROLLBACK"));
}

bool TPgConnection::InTransaction() const {
  return FTransaction;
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

void TPgConnection::Reconnect() {
  // Inside the caller's transaction a new connection would run its rest without its start.
  if (!FTransaction && PQstatus(FConn.get()) != CONNECTION_OK) Connect(false);
}

TPgResultPtr TPgConnection::Execute(const std::string& Text, const TPgParameters* Parameters,
                                    bool MayRetry) {
  const bool Outside = !FTransaction;
  if (Outside)
    Reconnect();
  else if (PQstatus(FConn.get()) != CONNECTION_OK)
    throw PgLost(EndedWithIt);
  try {
    return ExecuteOnce(Text, Parameters);
  } catch (const EKDbException& Error) {
    if (Error.ErrorCode() != dcLost) throw;
    // Inside a transaction the server ended it with the connection: nothing runs until the
    // caller's rollback ends it here too.
    if (!Outside || !MayRetry) throw;
  }
  // Made anew even when libpq still shows it up: the server said it was going away.
  Connect(false);
  return ExecuteOnce(Text, Parameters);
}

TPgResultPtr TPgConnection::ExecuteOnce(const std::string& Text, const TPgParameters* Parameters) {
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
  if (Sql.Kind != TPgSqlKind::Write)
    return Execute(Sql.Text, &Parameters, Sql.Kind == TPgSqlKind::Read);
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
    Execute("SELECT setval(pg_get_serial_sequence('" + Table +
                "', 'id'), m) FROM (SELECT max(ID) AS m FROM " + Table +
                ") AS t WHERE m >= (SELECT last_value FROM " + Table + "_id_seq)",
            nullptr);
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
