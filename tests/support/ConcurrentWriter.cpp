// Another program that writes the database while a job runs: it commits small transactions
// in a loop, each adding one item named "writer N" and rewriting an older item's notes, so
// that pages all over the file change. It stops after the transaction in progress when
// told (SIGTERM) and reports its last N; any failure ends it at once.
//
//   ordwell_test_writer DATABASE
// Standard output: "ready" after the first commit, then "last N" at the end (exit 0), or
// "failed: ..." (exit 1).
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

volatile sig_atomic_t Stop = 0;

void OnTerm(int) {
  Stop = 1;
}

bool Exec(sqlite3* DB, const std::string& SQL) {
  char* Error = nullptr;
  if (sqlite3_exec(DB, SQL.c_str(), nullptr, nullptr, &Error) == SQLITE_OK) return true;
  std::printf("failed: %s: %s\n", SQL.c_str(), Error != nullptr ? Error : sqlite3_errmsg(DB));
  sqlite3_free(Error);
  return false;
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc != 2) {
    std::printf("failed: usage: ordwell_test_writer DATABASE\n");
    return 1;
  }
  struct sigaction Action {};
  Action.sa_handler = OnTerm;
  sigaction(SIGTERM, &Action, nullptr);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  sqlite3* DB = nullptr;
  if (sqlite3_open_v2(Argv[1], &DB, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    std::printf("failed: cannot open %s\n", Argv[1]);
    return 1;
  }
  // A job holds its lock for as long as it copies the file.
  sqlite3_busy_timeout(DB, 60000);
  long Count = 0;
  bool Ok = true;
  while (Ok && !Stop) {
    ++Count;
    const std::string N = std::to_string(Count);
    Ok = Exec(DB, "BEGIN IMMEDIATE") &&
         Exec(DB,
              "INSERT INTO Items (SoftwareID, VersionID, SortDescription, Notes, ItemType, "
              "Status, CreatedTime) VALUES (1, 1, 'writer " +
                  N + "', printf('%.*c', " + std::to_string(50 + Count % 400) +
                  ", 'w'), 0, 0, 46000.5)") &&
         Exec(DB,
              "UPDATE Items SET Notes = printf('%.*c', abs(random() % 300), 'u') WHERE ID = "
              "(SELECT abs(random()) % max(ID) + 1 FROM Items)") &&
         Exec(DB, "COMMIT");
    if (Ok && Count == 1) std::printf("ready\n");
    // Other programs do something between their writes; this one leaves the lock free for a
    // moment, as they do.
    usleep(500);
  }
  if (Ok) std::printf("last %ld\n", Count);
  sqlite3_close(DB);
  return Ok ? 0 : 1;
}
