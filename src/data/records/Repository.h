// What the three repositories share: the one connection, statement texts with IDs written
// in decimal, and the way their write operations report a failure.
#pragma once

#include <cstdint>
#include <exception>
#include <initializer_list>
#include <string>

#include "data/db/Table.h"
#include "data/db/Transaction.h"
#include "data/records/DataType.h"

// GlobalDataBase; raises when no database is open.
IKDbConnection& RepositoryDataBase();

// The statement pattern with each "%d" replaced, in order, by the next number in decimal.
std::string FormatStatement(const char* Pattern, std::initializer_list<std::int32_t> Numbers);

// After an INSERT into Table: a new ID beyond 32 bits (the counter of a file written
// elsewhere may stand that high) could not be told from another row, whose low 32 bits it
// shares; the row is removed again and the insert fails with a message.
void CheckInsertedID(IKDbConnection& DataBase, const char* Table);

// Refuses a new row whose owner is missing (deleted while its page stayed open, or an ID
// made up by hand): no page would ever list the row. CountSQL counts the owner's rows; when
// it finds none the write fails with Message.
void CheckOwnerExists(IKDbConnection& DataBase, const std::string& CountSQL,
                      const std::string& Message);
// The same for software SoftwareID, before adding a row of the kind Row ("version", "item").
void CheckSoftwareExists(IKDbConnection& DataBase, std::int32_t SoftwareID, const char* Row);

// Callers keep the low 32 bits of an integer column, and the low 8 of an ordinal.
inline std::int32_t ToInt32(std::int64_t Value) {
  return static_cast<std::int32_t>(Value);
}
inline TKTStatus ToStatus(std::int64_t Value) {
  return static_cast<TKTStatus>(static_cast<std::uint8_t>(Value));
}
inline TKTItemType ToItemType(std::int64_t Value) {
  return static_cast<TKTItemType>(static_cast<std::uint8_t>(Value));
}

// Runs one write. Nothing escapes: a failure gives a non-zero result (the database's result code,
// or -1 when there is none) and its message is kept in LastError; success clears it.
template <typename TWrite>
std::int32_t RunWrite(std::string& LastError, TWrite&& Write) noexcept {
  try {
    Write();
    LastError.clear();
    return 0;
  } catch (const EKDbException& Error) {
    LastError = Error.what();
    return Error.ErrorCode() != 0 ? Error.ErrorCode() : -1;
  } catch (const std::exception& Error) {
    LastError = Error.what();
    return -1;
  } catch (...) {
    LastError = "Unknown error";
    return -1;
  }
}
