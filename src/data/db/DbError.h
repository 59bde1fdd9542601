// How the database reports a failure, whichever database it is.
#pragma once

#include <stdexcept>
#include <string>

// Every failure of a database behind the interface. ErrorCode is the result code the database
// reported (see TKDbCode), otherwise 0; the repositories pass it on as their writes' result.
class EKDbException : public std::runtime_error {
 public:
  explicit EKDbException(const std::string& Message, int ErrorCode = 0)
      : std::runtime_error(Message), FErrorCode(ErrorCode) {}
  int ErrorCode() const { return FErrorCode; }

 private:
  int FErrorCode;
};

// The server wants a password and was given none it takes (after the address, ~/.pgpass and
// the one given, if any).
class EKDbPasswordNeeded : public EKDbException {
 public:
  using EKDbException::EKDbException;
};

// The result codes the program tells apart, in SQLite's numbering, which the writes' results
// have always used: another database reports its failures in these. An extended code keeps
// its primary code in the low 8 bits (ErrorCode() & 0xff).
enum TKDbCode : int {
  dcFull = 13,
  // The database cannot be reached (SQLite's CANTOPEN): a server's connection was lost, or
  // could not be made again yet.
  dcLost = 14,
  dcConstraint = 19,
  dcMismatch = 20,
  // Another's commit came after this transaction's snapshot of the rows it writes: nothing of
  // it was kept (SQLITE_BUSY_SNAPSHOT).
  dcBusySnapshot = 517,
};
