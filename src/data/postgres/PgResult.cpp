#include "data/postgres/PgResult.h"

#include "data/db/DbError.h"

namespace {

// Said once: a role that may read but not write meets this before the server's own words.
const char* const ReadOnlyText = "The database does not let this user write: ";
const char* const LostText = "The connection to the database server was lost: ";
const char* const ConflictText =
    "Someone else changed the same rows at the same time, so nothing of this change was kept: ";

bool Lost(PGconn* Conn, std::string_view SqlState) {
  // Class 08 is a connection exception; 57P01-57P03 the server shutting down or not there.
  return PQstatus(Conn) != CONNECTION_OK || SqlState.starts_with("08") || SqlState == "57P01" ||
         SqlState == "57P02" || SqlState == "57P03";
}

// libpq's own text of a server's message starts with its severity ("FATAL:  "), which says
// nothing to a person beside the program's words.
std::string WithoutSeverity(std::string Message) {
  for (const char* Severity : {"FATAL:  ", "PANIC:  ", "ERROR:  "})
    if (Message.starts_with(Severity)) return Message.substr(std::string_view(Severity).size());
  return Message;
}

}  // namespace

int PgErrorCode(std::string_view SqlState) {
  // Class 23: unique, foreign key, not null and check violations alike, as SQLite says
  // SQLITE_CONSTRAINT for each.
  if (SqlState.starts_with("23")) return dcConstraint;
  if (SqlState == "53100") return dcFull;  // disk_full
  // invalid_text_representation, numeric_value_out_of_range: a value the column cannot take.
  if (SqlState == "22P02" || SqlState == "22003") return dcMismatch;
  // serialization_failure: the transaction's snapshot met another's newer commit of a row.
  if (SqlState == "40001") return dcBusySnapshot;
  return 0;
}

std::string PgFirstLine(std::string_view Message) {
  const std::size_t End = Message.find('\n');
  std::string Line(Message.substr(0, End));
  while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' ')) Line.pop_back();
  return Line;
}

void RaisePgFailure(PGconn* Conn, const PGresult* Result) {
  const char* State = Result ? PQresultErrorField(Result, PG_DIAG_SQLSTATE) : nullptr;
  const std::string SqlState = State ? State : "";
  const char* Primary = Result ? PQresultErrorField(Result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  const std::string Message =
      Primary ? std::string(Primary) : WithoutSeverity(PgFirstLine(PQerrorMessage(Conn)));
  if (Lost(Conn, SqlState)) throw EKDbException(LostText + Message, dcLost);
  if (SqlState == "42501") throw EKDbException(ReadOnlyText + Message);
  if (SqlState == "40001") throw EKDbException(ConflictText + Message, PgErrorCode(SqlState));
  throw EKDbException(Message, PgErrorCode(SqlState));
}

EKDbException PgLost(const std::string& Reason) {
  return EKDbException(LostText + Reason, dcLost);
}

TPgResultPtr PgRun(PGconn* Conn, const std::string& SQL) {
  TPgResultPtr Result(PQexec(Conn, SQL.c_str()));
  const ExecStatusType Status = Result ? PQresultStatus(Result.get()) : PGRES_FATAL_ERROR;
  if (Status != PGRES_COMMAND_OK && Status != PGRES_TUPLES_OK) RaisePgFailure(Conn, Result.get());
  return Result;
}
