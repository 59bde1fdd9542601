// The owners of libpq's objects, and the one place a server's failure becomes an
// EKDbException with the program's result codes.
#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <string_view>

#include "data/db/DbError.h"

struct TPgConnFree {
  void operator()(PGconn* Conn) const { PQfinish(Conn); }
};
struct TPgResultFree {
  void operator()(PGresult* Result) const { PQclear(Result); }
};
// What libpq allocates for the caller to free with PQfreemem (notifications, bytea).
struct TPgMemFree {
  void operator()(void* Memory) const { PQfreemem(Memory); }
};
using TPgConnPtr = std::unique_ptr<PGconn, TPgConnFree>;
using TPgResultPtr = std::unique_ptr<PGresult, TPgResultFree>;
using TPgNotifyPtr = std::unique_ptr<PGnotify, TPgMemFree>;
using TPgBytesPtr = std::unique_ptr<unsigned char, TPgMemFree>;

// The result code (TKDbCode, or 0) of a server's SQLSTATE.
int PgErrorCode(std::string_view SqlState);

// The first line of a libpq message, without its line break.
std::string PgFirstLine(std::string_view Message);

// Raises the failure of Result (null when libpq could not even make one) on Conn: a lost
// connection as one message, a refused write of a read-only role in words, others with the
// server's message and their code. Never the statement's text.
[[noreturn]] void RaisePgFailure(PGconn* Conn, const PGresult* Result);

// The one message of a lost connection (code dcLost), with Reason.
EKDbException PgLost(const std::string& Reason);

// Runs SQL without parameters, raising its failure.
TPgResultPtr PgRun(PGconn* Conn, const std::string& SQL);
