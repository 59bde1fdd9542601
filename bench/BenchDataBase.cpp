/*
 * Builds and caches the benchmark databases. BenchDataBase names a file after the shape and either
 * reuses it or has GenerateBenchDataBase fill a ".partial" file that is then renamed. Generation
 * inserts each product, its versions and their items through three prepared statements in one
 * transaction. All texts and statuses are drawn from one seeded TTextMaker.
 */
#include "BenchDataBase.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <vector>

#include "data/sqlite/DataBase.h"

namespace {

// Besides plain words, the list holds multi-byte UTF-8, an ampersand, a tag, double quotes and an
// apostrophe, so the texts contain characters HTML output must escape.
const char* const Words[] = {
    "window",  "crash",   "when",   "saving",     "the",        "report", "export",   "button",
    "list",    "version", "item",   "status",     "slow",       "memory", "leak",     "after",
    "opening", "large",   "file",   "menu",       "dialog",     "shows",  "wrong",    "date",
    "format",  "user",    "needs",  "support",    "for",        "UTF-8",  "names",    "café",
    "naïve",   "Größe",   "& more", "<b>tag</b>", "\"quoted\"", "it's",   "database", "backup",
    "restore", "toolbar", "icon",   "setting",    "folder",     "path",   "release",  "notes"};
constexpr int WordCount = sizeof(Words) / sizeof(Words[0]);

// Sentences of about Length bytes built from the word list.
class TTextMaker {
 public:
  // Draws a target length in [MinLength, MaxLength], then appends words until the size reaches it,
  // so a text may overrun MaxLength by one word: a target of 5 gives one word such as "window" (6
  // bytes), a target of 0 the empty string.
  std::string Text(int MinLength, int MaxLength) {
    const int Length = std::uniform_int_distribution<int>(MinLength, MaxLength)(FRandom);
    std::string Result;
    while (static_cast<int>(Result.size()) < Length) {
      if (!Result.empty()) Result += ' ';
      Result += Words[std::uniform_int_distribution<int>(0, WordCount - 1)(FRandom)];
    }
    return Result;
  }
  int Pick(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(FRandom); }

 private:
  // A fixed seed, so generating a shape again with the same build gives the same texts.
  std::mt19937 FRandom{20261215};
};

// A failed prepare throws from the constructor, so no destructor runs for it. Text binds with
// SQLITE_TRANSIENT, so SQLite copies the bytes and temporaries such as Maker.Text(...) may die
// right after the call.
struct TStatement {
  TStatement(sqlite3* DB, const char* SQL) {
    if (sqlite3_prepare_v2(DB, SQL, -1, &Handle, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(DB));
    }
  }
  ~TStatement() { sqlite3_finalize(Handle); }
  void Text(int Index, const std::string& Value) {
    sqlite3_bind_text(Handle, Index, Value.data(), static_cast<int>(Value.size()),
                      SQLITE_TRANSIENT);
  }
  void Run() {
    if (sqlite3_step(Handle) != SQLITE_DONE) throw std::runtime_error("insert failed");
    // Resetting lets the statement be rebound and stepped for the next row.
    sqlite3_reset(Handle);
  }
  sqlite3_stmt* Handle = nullptr;
};

}  // namespace

void GenerateBenchDataBase(const std::string& Path, const TBenchShape& Shape) {
  CreateDataBase(Path);
  sqlite3* DB = nullptr;
  sqlite3_open(Path.c_str(), &DB);
  // No journal and no syncing give up crash safety for speed; the rename from ".partial" covers
  // interrupted runs.
  sqlite3_exec(DB, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr,
               nullptr);
  {
    TTextMaker Maker;
    TStatement Software(DB,
                        "INSERT INTO software(SoftwareName,CreatedTime,Status,Notes) "
                        "VALUES(?,?,?,?)");
    TStatement Version(DB,
                       "INSERT INTO versions(SoftwareID,VersionNumber,VersionString,VersionName,"
                       "Status,StartTime,EndTime) VALUES(?,?,?,?,?,?,?)");
    TStatement Item(DB,
                    "INSERT INTO Items(SoftwareID,VersionID,SortDescription,Notes,ItemType,"
                    "Status,CreatedTime) VALUES(?,?,?,?,?,?,?)");
    // Numbers versions 1, 2, 3 across all products in insertion order: with 10 versions each,
    // product 3's version 4 is 24. Items store this number as their VersionID.
    std::int64_t VersionID = 0;
    for (int Product = 1; Product <= Shape.Products; ++Product) {
      Software.Text(1, Maker.Text(8, 30));
      sqlite3_bind_double(Software.Handle, 2, 44000.0 + Product);
      sqlite3_bind_int(Software.Handle, 3, Maker.Pick(0, 2));
      Software.Text(4, Maker.Text(50, 300));
      Software.Run();
      for (int V = 1; V <= Shape.Versions; ++V) {
        ++VersionID;
        sqlite3_bind_int64(Version.Handle, 1, Product);
        sqlite3_bind_int(Version.Handle, 2, 0);
        // V=37 gives "1.3.7", V=100 gives "1.10.0".
        Version.Text(3, "1." + std::to_string(V / 10) + "." + std::to_string(V % 10));
        Version.Text(4, Maker.Text(10, 40));
        sqlite3_bind_int(Version.Handle, 5, Maker.Pick(0, 2));
        sqlite3_bind_double(Version.Handle, 6, 44000.25 + V);
        sqlite3_bind_double(Version.Handle, 7, 44030.75 + V);
        Version.Run();
        for (int I = 0; I < Shape.Items; ++I) {
          sqlite3_bind_int64(Item.Handle, 1, Product);
          sqlite3_bind_int64(Item.Handle, 2, VersionID);
          Item.Text(3, Maker.Text(20, 120));
          Item.Text(4, Maker.Text(0, 500));
          const int Roll = Maker.Pick(0, 99);
          // Roll 0-39 gives type 0, 40-74 type 1, 75-99 type 2: 40, 35 and 25 percent.
          sqlite3_bind_int(Item.Handle, 5, Roll < 40 ? 0 : Roll < 75 ? 1 : 2);
          sqlite3_bind_int(Item.Handle, 6, Maker.Pick(0, 2));
          sqlite3_bind_double(Item.Handle, 7, 44000.5 + I);
          Item.Run();
        }
      }
    }
  }
  sqlite3_exec(DB, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(DB);
}

std::string BenchDataFolder() {
  const char* Folder = std::getenv("ORDWELL_BENCH_DATA");
  return Folder != nullptr && *Folder != '\0' ? Folder : ORDWELL_BENCH_DEFAULT_DATA;
}

std::string BenchDataBase(const std::string& Folder, const TBenchShape& Shape) {
  std::filesystem::create_directories(Folder);
  // The shape is in the name: {10, 10, 100} gives "bench-10x10x100.db".
  const std::string Path = Folder + "/bench-" + std::to_string(Shape.Products) + "x" +
                           std::to_string(Shape.Versions) + "x" + std::to_string(Shape.Items) +
                           ".db";
  if (std::filesystem::exists(Path)) {
    // A file made by an older build gets the indexes the program adds when it opens one.
    sqlite3* DB = nullptr;
    sqlite3_open(Path.c_str(), &DB);
    sqlite3_exec(DB, DataBaseIndexes, nullptr, nullptr, nullptr);
    sqlite3_close(DB);
    return Path;
  }
  // Built under another name and renamed, so an interrupted run leaves no half database.
  const std::string Partial = Path + ".partial";
  // Generation needs a fresh path, so a ".partial" left by an interrupted run goes first.
  std::filesystem::remove(Partial);
  std::fprintf(stderr, "generating %s (%lld items)\n", Path.c_str(),
               static_cast<long long>(Shape.TotalItems()));
  GenerateBenchDataBase(Partial, Shape);
  std::filesystem::rename(Partial, Path);
  return Path;
}
