// What another program can leave in the database file: statements run on a connection of
// its own, as a user with the sqlite3 shell would.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "process/ChildProcess.h"

inline void ExecOnFile(const std::string& File, const std::string& SQL) {
  sqlite3* DB = nullptr;
  ASSERT_EQ(sqlite3_open_v2(File.c_str(), &DB, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  char* Error = nullptr;
  const int Result = sqlite3_exec(DB, SQL.c_str(), nullptr, nullptr, &Error);
  const std::string Message = Error != nullptr ? Error : "";
  sqlite3_free(Error);
  sqlite3_close(DB);
  ASSERT_EQ(Result, SQLITE_OK) << SQL << ": " << Message;
}

// Another program writing the file: the sqlite3 shell, a process of its own, running SQL (its
// statements each commit on their own) while the test goes on. Waited for by Wait or at the
// end of the object; a writer that could not be started or failed fails the test.
class TForeignWriterProcess {
 public:
  TForeignWriterProcess(const std::string& File, const std::string& SQL)
      : FShell(ShellOptions(File, SQL)) {}
  ~TForeignWriterProcess() { Wait(); }
  TForeignWriterProcess(const TForeignWriterProcess&) = delete;
  TForeignWriterProcess& operator=(const TForeignWriterProcess&) = delete;

  // Whether the shell is still writing.
  bool Running() {
    if (FShell.Running()) return true;
    Wait();
    return false;
  }
  void Wait() {
    if (FChecked) return;
    FChecked = true;
    EXPECT_EQ(FShell.Wait().ExitCode, 0) << "the sqlite3 shell failed or could not be started";
  }

 private:
  static TChildOptions ShellOptions(const std::string& File, const std::string& SQL) {
    TChildOptions Options;
    Options.Args = {"sqlite3", "-bail", "-cmd", ".timeout 10000", File, SQL};
    return Options;
  }

  TChildProcess FShell;
  bool FChecked = false;
};

// Another tool's write that stores numbers as it was given them: for SQL the columns Columns
// of Table (declared "Name INTEGER") lose their type, so that a REAL 1.0 stays a REAL where
// the program's schema would store the integer 1; then the schema text is put back, and the
// file holds the program's schema with REAL values in those columns.
inline void ExecUntyped(const std::string& File, const std::string& Table,
                        const std::vector<std::string>& Columns, const std::string& SQL) {
  const auto Retype = [&](const std::string& From, const std::string& To) {
    std::string Sql = "sql";
    for (const std::string& Column : Columns)
      Sql = "replace(" + Sql + ",'" + Column + " " + From + "','" + Column + " " + To + "')";
    ExecOnFile(File, "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql=" + Sql +
                         " WHERE type='table' AND name='" + Table + "'");
  };
  Retype("INTEGER", "BLOB");
  ExecOnFile(File, SQL);
  Retype("BLOB", "INTEGER");
}

// REAL literals that no date of the years 1 to 9999 stands for: infinities (SQLite reads
// 9e999 as one; NaN cannot be stored), huge values, and the days just outside both ends
// (the last one rounds up to midnight of 1 January 10000).
inline constexpr const char* TimesOutsideTheCalendar[] = {
    "9e999", "-9e999", "-1e20", "1e300", "-693594.0", "-693594.5", "2958466.0", "2958465.999999999",
};

// Another program's write lock on the file: a connection of its own that begins a
// transaction (BEGIN IMMEDIATE or BEGIN EXCLUSIVE) and holds it until released.
class TForeignLock {
 public:
  TForeignLock(const std::string& File, const char* Begin) {
    sqlite3* DB = nullptr;
    sqlite3_open_v2(File.c_str(), &DB, SQLITE_OPEN_READWRITE, nullptr);
    FDB.reset(DB);
    EXPECT_EQ(sqlite3_exec(DB, Begin, nullptr, nullptr, nullptr), SQLITE_OK) << Begin;
  }
  ~TForeignLock() {
    if (FReleaser.joinable()) FReleaser.join();
    Release();
  }
  TForeignLock(const TForeignLock&) = delete;
  TForeignLock& operator=(const TForeignLock&) = delete;

  // Rolls the transaction back (a no-op once done).
  void Release() { sqlite3_exec(FDB.get(), "ROLLBACK", nullptr, nullptr, nullptr); }
  // Releases the lock from a thread of its own after Delay.
  void ReleaseAfter(std::chrono::milliseconds Delay) {
    FReleaser = std::thread([this, Delay] {
      std::this_thread::sleep_for(Delay);
      Release();
    });
  }

 private:
  struct TClose {
    void operator()(sqlite3* DB) const { sqlite3_close(DB); }
  };
  std::unique_ptr<sqlite3, TClose> FDB;
  std::thread FReleaser;
};
