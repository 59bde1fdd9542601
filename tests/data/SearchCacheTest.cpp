// The search index kept in the user's cache between starts: taken at the next start while the
// database is as it was, built again after any change made while the program was closed
// (another program's write, a restore, a file copied in), never taken from a damaged or foreign
// cache file, and simply not kept where the cache cannot be written.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "data/Store.h"
#include "data/db/DbError.h"
#include "data/records/IDataAccess.h"
#include "data/search/Search.h"
#include "data/search/SearchCache.h"
#include "support/Faults.h"
#include "support/ForeignWrite.h"
#include "support/SearchDescription.h"

namespace fs = std::filesystem;

namespace {

const char* const Fixture[] = {
    "INSERT INTO software(ID,SoftwareName,Notes,Status,CreatedTime) VALUES"
    "(1,'Tide Tables','Harbour predictions',1,0),(2,'Weather Maps','contours of pressure',0,0)",
    "INSERT INTO versions(ID,SoftwareID,VersionNumber,VersionString,VersionName,Status) VALUES"
    "(1,1,0,'1.2','Spring tides',1),(2,1,0,'1.20','Neap',0),(3,2,0,'2.0','Isobars',2)",
    "INSERT INTO Items(ID,SoftwareID,VersionID,SortDescription,Notes,ItemType,Status) VALUES"
    "(1,1,1,'Über crash on export','when saving contours',1,0),"
    "(2,1,1,'C++ contour lines','draw more',0,0),"
    "(3,1,2,'Phrase order','the quick brown fox',2,2),"
    "(4,2,3,'Wind arrows wrong','see pressure markers',1,1)",
};

const char* const Queries[] = {"uber",         "contour",    "\"brown fox\"",   "\"fox brown\"",
                               "c++",          "type:bug",   "status:finished", "version:1.2",
                               "product:tide", "#2 contour", "right",           "giraffe",
                               "wind"};

class TSearchCacheTest : public TDataBaseTest {
 protected:
  void SetUp() override {
    TDataBaseTest::SetUp();
    OpenNewDataBase();
    for (const char* Statement : Fixture) GlobalDataBase->ExecSQL(Statement);
    FSearch = std::make_unique<TKCSearch>();
  }
  void TearDown() override {
    FSearch.reset();
    TDataBaseTest::TearDown();
  }

  // What the program has after a start: a connection and a search of their own.
  void Restart() {
    FSearch.reset();
    CloseDataBase();
    OpenDataBase();
    FSearch = std::make_unique<TKCSearch>();
  }
  // The first start: the index built and kept.
  void FirstStart() {
    FSearch->Find(*GlobalDataBase, "crash");
    ASSERT_EQ(FSearch->Builds(), 1u);
    ASSERT_TRUE(FSearch->Keep(*GlobalDataBase));
  }

  // Every query through the search under test against the rows read now.
  void ExpectFindsWhatTheRowsHold(const std::string& When) {
    const auto Rows = BuildSearchSnapshot(*GlobalDataBase);
    for (const char* Query : Queries) {
      EXPECT_EQ(
          DescribeSearchResult(FSearch->Find(*GlobalDataBase, Query)),
          DescribeSearchResult(FindInSnapshot(*GlobalDataBase, Rows, ParseSearchQuery(Query))))
          << When << ", query " << Query;
    }
  }

  std::string CacheFile() const { return SearchCacheFileName(GetDataBaseFileName()); }

  std::unique_ptr<TKCSearch> FSearch;
};

TEST_F(TSearchCacheTest, AKeptIndexServesTheNextStartAndItsOwnChanges) {
  FirstStart();
  // Private: it holds the database's texts.
  struct stat Info {};
  ASSERT_EQ(::stat(CacheFile().c_str(), &Info), 0);
  EXPECT_EQ(Info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(fs::path(CacheFile()).parent_path().c_str(), &Info), 0);
  EXPECT_EQ(Info.st_mode & 0777, 0700u);
  EXPECT_FALSE(FSearch->Keep(*GlobalDataBase)) << "kept again though nothing changed";

  Restart();
  ExpectFindsWhatTheRowsHold("after a restart");
  EXPECT_EQ(FSearch->Loads(), 1u);
  EXPECT_EQ(FSearch->Builds(), 0u);

  // This connection's own changes follow row by row, and are kept for the next start.
  GlobalDataBase->ExecSQL("UPDATE Items SET SortDescription='Wind arrows right' WHERE ID=4");
  GlobalDataBase->ExecSQL(
      "INSERT INTO Items(ID,SoftwareID,VersionID,SortDescription,Notes,ItemType,Status) VALUES"
      "(5,2,3,'Giraffe spots','',1,0)");
  ExpectFindsWhatTheRowsHold("after this connection's changes");
  EXPECT_EQ(FSearch->Builds(), 0u);
  EXPECT_TRUE(FSearch->Keep(*GlobalDataBase));
  Restart();
  ExpectFindsWhatTheRowsHold("after a restart with the changes kept");
  EXPECT_EQ(FSearch->Loads(), 1u);
  EXPECT_EQ(FSearch->Builds(), 0u);
}

// Nothing is kept that is not known to be the file's rows: not inside a transaction (its rows
// may yet be rolled back), not after another program's write the index has not read.
TEST_F(TSearchCacheTest, NothingUncertainIsKept) {
  FSearch->Find(*GlobalDataBase, "crash");
  GlobalDataBase->ExecSQL("BEGIN");
  GlobalDataBase->ExecSQL("UPDATE Items SET SortDescription='Giraffe' WHERE ID=4");
  FSearch->Find(*GlobalDataBase, "giraffe");
  EXPECT_FALSE(FSearch->Keep(*GlobalDataBase));
  GlobalDataBase->ExecSQL("ROLLBACK");
  ExecOnFile(GetDataBaseFileName(), "UPDATE Items SET SortDescription='Giraffe' WHERE ID=4");
  EXPECT_FALSE(FSearch->Keep(*GlobalDataBase));
  EXPECT_FALSE(fs::exists(CacheFile()));
  // A search without an index keeps nothing either, and builds nothing for it.
  TKCSearch Unused;
  EXPECT_FALSE(Unused.Keep(*GlobalDataBase));
  EXPECT_EQ(Unused.Builds(), 0u);
}

// Whatever happens to the file between two starts makes the next start read every row.
TEST_F(TSearchCacheTest, AChangeMadeWhileClosedIsFoundAndTheIndexBuiltAgain) {
  const std::string File = GetDataBaseFileName();
  // A copy of the database with item 4's text changed to another of the same length.
  const auto ChangedCopy = [&](const std::string& Copy) {
    fs::copy_file(File, Copy, fs::copy_options::overwrite_existing);
    ExecOnFile(Copy, "UPDATE Items SET SortDescription='Wind arrows right' WHERE ID=4");
  };
  const struct {
    const char* Change;
    std::function<void()> Make;
  } Cases[] = {
      {"another program's write",
       [&] {
         TForeignWriterProcess Writer(
             File, "UPDATE Items SET SortDescription='Wind arrows right' WHERE ID=4;");
         Writer.Wait();
       }},
      {"another program's write in WAL mode",
       [&] {
         TForeignWriterProcess Writer(File,
                                      "PRAGMA journal_mode=WAL; UPDATE Items SET "
                                      "SortDescription='Wind arrows right' WHERE ID=4;");
         Writer.Wait();
       }},
      {"a restore",
       [&] {
         const std::string BackUp = FTemp.Folder() + "backup.db";
         ChangedCopy(BackUp);
         DataStore().Restore(BackUp);
         GlobalDataAccess.reset();
       }},
      {"a file copied in with its old size and time",
       [&] {
         const std::string Copy = FTemp.Folder() + "copy.db";
         ChangedCopy(Copy);
         const auto Time = fs::last_write_time(File);
         fs::copy_file(Copy, File, fs::copy_options::overwrite_existing);
         fs::last_write_time(File, Time);
       }},
      {"a file renamed over it",
       [&] {
         const std::string Copy = GetDataBaseStoreDir() + "new.db";
         ChangedCopy(Copy);
         fs::rename(Copy, File);
       }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Change);
    FSearch.reset();
    CloseDataBase();
    ExecOnFile(File,
               "PRAGMA journal_mode=DELETE; "
               "UPDATE Items SET SortDescription='Wind arrows wrong' WHERE ID=4");
    Restart();
    FirstStart();
    FSearch.reset();
    CloseDataBase();
    Case.Make();
    Restart();
    ExpectFindsWhatTheRowsHold(Case.Change);
    EXPECT_EQ(FSearch->Loads(), 0u);
    EXPECT_EQ(FSearch->Builds(), 1u);
    EXPECT_EQ(FSearch->Find(*GlobalDataBase, "right").Items.size(), 1u);
  }
}

// A cache file that is cut short, changed, of another format or of another database, or no
// cache at all, is never taken: the index is built and a sound file written in its place.
TEST_F(TSearchCacheTest, AnUntrustedCacheFileIsBuiltAgain) {
  const auto Bytes = [this] { return ReadFile(CacheFile()); };
  const struct {
    const char* Damage;
    std::function<std::string(const std::string&)> Make;
  } Cases[] = {
      {"cut short", [](const std::string& Kept) { return Kept.substr(0, Kept.size() / 2); }},
      {"cut by its last byte",
       [](const std::string& Kept) { return Kept.substr(0, Kept.size() - 1); }},
      {"one byte changed in a text",
       [](const std::string& Kept) {
         std::string Changed = Kept;
         const std::size_t At = Changed.find("Isobars");
         Changed[At] = 'X';
         return Changed;
       }},
      {"one byte changed in the blocks' sums",
       [](const std::string& Kept) {
         std::string Changed = Kept;
         // The last byte before the trailer (length, sum, end mark).
         Changed[Changed.size() - 25] ^= 1;
         return Changed;
       }},
      {"another format",
       [](const std::string& Kept) {
         std::string Changed = Kept;
         ++Changed[8];
         return Changed;
       }},
      {"empty", [](const std::string&) { return std::string(); }},
      {"not a cache", [](const std::string&) { return std::string(4096, 'x'); }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Damage);
    FSearch = std::make_unique<TKCSearch>();
    FSearch->Find(*GlobalDataBase, "crash");
    FSearch->Keep(*GlobalDataBase);
    const std::string Kept = Bytes();
    ASSERT_FALSE(Kept.empty());
    WriteFile(CacheFile(), Case.Make(Kept));
    Restart();
    ExpectFindsWhatTheRowsHold(Case.Damage);
    EXPECT_EQ(FSearch->Loads(), 0u);
    EXPECT_EQ(FSearch->Builds(), 1u);
    EXPECT_TRUE(FSearch->Keep(*GlobalDataBase));
    EXPECT_EQ(Bytes(), Kept);
    FSearch.reset();
    fs::remove(CacheFile());
  }
}

// The items' part is checked block by block as searches first read it: a search that reads no
// damaged byte takes the kept index, one that reads a damaged byte finds it and reads the rows
// instead, and neither gives a wrong result.
TEST_F(TSearchCacheTest, ADamagedByteIsFoundWhereASearchReadsIt) {
  // Enough items for the index to span many blocks; the zeppelin's text lies at its far end.
  GlobalDataBase->ExecSQL(
      "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I+1 FROM N WHERE I<3000) "
      "INSERT INTO Items(SoftwareID,VersionID,SortDescription,Notes,ItemType,Status) "
      "SELECT 1,1,'Filler item number '||I||' with a long description of what went wrong',"
      "'notes '||I,0,0 FROM N");
  GlobalDataBase->ExecSQL(
      "INSERT INTO Items(SoftwareID,VersionID,SortDescription,Notes,ItemType,Status) VALUES"
      "(2,3,'Zeppelin tail marker','',0,0)");
  FirstStart();
  std::string Kept = ReadFile(CacheFile());
  const std::size_t At = Kept.rfind("Zeppelin tail marker");
  ASSERT_NE(At, std::string::npos);
  ASSERT_EQ(Kept.find("Zeppelin tail marker"), At);
  Kept[At + 1] = 'X';
  WriteFile(CacheFile(), Kept);
  Restart();

  const auto Rows = BuildSearchSnapshot(*GlobalDataBase);
  const auto Expected = [&](const char* Query) {
    return DescribeSearchResult(FindInSnapshot(*GlobalDataBase, Rows, ParseSearchQuery(Query)));
  };
  EXPECT_EQ(DescribeSearchResult(FSearch->Find(*GlobalDataBase, "crash")), Expected("crash"));
  EXPECT_EQ(DescribeSearchResult(FSearch->Find(*GlobalDataBase, "filler 1500")),
            Expected("filler 1500"));
  EXPECT_EQ(FSearch->Loads(), 1u);
  EXPECT_EQ(FSearch->Builds(), 0u);
  const std::string Zeppelin = DescribeSearchResult(FSearch->Find(*GlobalDataBase, "zeppelin"));
  EXPECT_EQ(Zeppelin, Expected("zeppelin"));
  EXPECT_NE(Zeppelin.find("Zeppelin tail marker"), std::string::npos);
  EXPECT_EQ(FSearch->Builds(), 1u);
  ExpectFindsWhatTheRowsHold("after the damage was found");
}

// The index is searched where it lies in the cache file: a file cut short or written over in
// place after it was taken (the same inode, as another program's truncate or write leaves it)
// is never read again, and the search builds the index from the rows instead of stopping.
TEST_F(TSearchCacheTest, ACacheFileChangedWhileInUseIsBuiltAgain) {
  const struct {
    const char* Change;
    std::function<void(const std::string&)> Make;
  } Cases[] = {
      {"cut short", [](const std::string& File) { fs::resize_file(File, 64); }},
      {"written over",
       [](const std::string& File) {
         const std::string Kept = ReadFile(File);
         std::fstream Out(File, std::ios::in | std::ios::out | std::ios::binary);
         Out.seekp(static_cast<std::streamoff>(Kept.size() / 2));
         const std::string Zeros(Kept.size() - Kept.size() / 2, '\0');
         Out.write(Zeros.data(), static_cast<std::streamsize>(Zeros.size()));
       }},
  };
  FirstStart();
  const std::string Kept = ReadFile(CacheFile());
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Change);
    WriteFile(CacheFile(), Kept);
    Restart();
    FSearch->Find(*GlobalDataBase, "crash");
    ASSERT_EQ(FSearch->Loads(), 1u);
    Case.Make(CacheFile());
    ExpectFindsWhatTheRowsHold(Case.Change);
    EXPECT_EQ(FSearch->Builds(), 1u);
  }
}

// Another database's cache under this one's name: it names its own database.
TEST_F(TSearchCacheTest, AnotherDataBasesCacheIsNotTaken) {
  FirstStart();
  const std::string Mine = CacheFile();
  const std::string Other = FTemp.Folder() + "other.db";
  fs::copy_file(GetDataBaseFileName(), Other);
  {
    TSQLiteDatabase OtherBase(Other);
    TKCSearch OtherSearch;
    OtherSearch.Find(OtherBase, "crash");
    ASSERT_TRUE(OtherSearch.Keep(OtherBase));
  }
  fs::copy_file(SearchCacheFileName(Other), Mine, fs::copy_options::overwrite_existing);
  Restart();
  ExpectFindsWhatTheRowsHold("with another database's cache");
  EXPECT_EQ(FSearch->Loads(), 0u);
}

// A cache folder that refuses files, a disk that is full: the search goes on, nothing is kept,
// no temporary file is left behind, and the next start builds the index.
TEST_F(TSearchCacheTest, ACacheThatCannotBeWrittenIsNotKept) {
  // Larger than the small disk below: the index keeps words, not texts, so each is new.
  for (int Item = 0; Item < 200; ++Item) {
    std::string Notes;
    for (int Word = 0; Word < 60; ++Word)
      Notes += "w" + std::to_string(Item) + "x" + std::to_string(Word) + " ";
    GlobalDataBase->ExecSQL(
        "INSERT INTO Items(SoftwareID,VersionID,SortDescription,Notes,ItemType,Status) VALUES"
        "(1,1,'Filler " +
        std::to_string(Item) + "','" + Notes + "',0,0)");
  }
  const fs::path Folder = fs::path(CacheFile()).parent_path();
  fs::create_directories(Folder);
  const auto ExpectNotKept = [&](const char* Fault) {
    SCOPED_TRACE(Fault);
    FSearch = std::make_unique<TKCSearch>();
    ExpectFindsWhatTheRowsHold(Fault);
    EXPECT_FALSE(FSearch->Keep(*GlobalDataBase));
    EXPECT_TRUE(fs::is_empty(Folder));
  };
  {
    TImmutable Refusing(Folder.string());
    if (!Refusing.Active()) GTEST_SKIP() << "the immutable attribute cannot be set here";
    ExpectNotKept("a folder that refuses files");
  }
  {
    TFullDisk Disk(Folder.string(), 64 * 1024, TFullDisk::TKind::Tmpfs);
    if (Disk.Unavailable().empty()) {
      Disk.Arm();
      ExpectNotKept("a full disk");
      Disk.Disarm();
    }
  }
  Restart();
  ExpectFindsWhatTheRowsHold("after a start with no cache");
  EXPECT_EQ(FSearch->Builds(), 1u);
}

// A pipe put where the cache lies is never opened to wait for a writer that never comes: the
// index is built from the rows, on the preparing thread and on this one; what is not a file
// is not written over either.
TEST_F(TSearchCacheTest, APipeInTheCachesPlaceIsNotWaitedOn) {
  fs::create_directories(fs::path(CacheFile()).parent_path());
  ASSERT_EQ(::mkfifo(CacheFile().c_str(), 0600), 0);
  Restart();
  FSearch->Prepare(*GlobalDataBase);
  ExpectFindsWhatTheRowsHold("prepared beside a pipe");
  EXPECT_EQ(FSearch->Builds(), 1u);

  fs::remove(CacheFile());
  ASSERT_EQ(::mkfifo(CacheFile().c_str(), 0600), 0);
  Restart();
  ExpectFindsWhatTheRowsHold("searched beside a pipe");
  EXPECT_EQ(FSearch->Builds(), 1u);
  EXPECT_FALSE(FSearch->Keep(*GlobalDataBase));
  EXPECT_TRUE(fs::is_fifo(CacheFile()));
}

// Prepared on a thread of its own: taken from the cache (or built) while this connection goes
// on writing; the first search then holds those writes, and another program's too.
TEST_F(TSearchCacheTest, APreparedIndexFollowsWhatHappenedMeanwhile) {
  // Nothing kept yet: the thread builds the index and keeps it.
  FSearch->Prepare(*GlobalDataBase);
  ExpectFindsWhatTheRowsHold("prepared without a cache");
  EXPECT_EQ(FSearch->Builds(), 1u);
  EXPECT_TRUE(fs::exists(CacheFile()));

  Restart();
  FSearch->Prepare(*GlobalDataBase);
  GlobalDataBase->ExecSQL("UPDATE Items SET SortDescription='Wind arrows right' WHERE ID=4");
  ExpectFindsWhatTheRowsHold("after this connection's write during the preparation");
  EXPECT_EQ(FSearch->Loads(), 1u);
  EXPECT_EQ(FSearch->Builds(), 0u);
  ASSERT_TRUE(FSearch->Keep(*GlobalDataBase));

  Restart();
  FSearch->Prepare(*GlobalDataBase);
  {
    TForeignWriterProcess Writer(GetDataBaseFileName(),
                                 "UPDATE Items SET SortDescription='Giraffe' WHERE ID=3;");
    Writer.Wait();
  }
  ExpectFindsWhatTheRowsHold("after another program's write during the preparation");
  EXPECT_EQ(FSearch->Find(*GlobalDataBase, "giraffe").Items.size(), 1u);
}

// After another program's write the rows are read again on a thread, asked for before the
// search: the search then only takes the result. This connection's own writes need none.
TEST_F(TSearchCacheTest, AnotherProgramsWriteIsReadAgainBesideTheCaller) {
  FirstStart();
  EXPECT_FALSE(FSearch->PrepareWhenStale(*GlobalDataBase)) << "nothing changed";
  GlobalDataBase->ExecSQL("UPDATE Items SET SortDescription='Wind arrows right' WHERE ID=4");
  EXPECT_FALSE(FSearch->PrepareWhenStale(*GlobalDataBase)) << "read row by row";
  {
    TForeignWriterProcess Writer(GetDataBaseFileName(),
                                 "UPDATE Items SET SortDescription='Giraffe' WHERE ID=3;");
  }
  ASSERT_TRUE(FSearch->PrepareWhenStale(*GlobalDataBase));
  EXPECT_FALSE(FSearch->PrepareWhenStale(*GlobalDataBase)) << "started twice";
  ExpectFindsWhatTheRowsHold("after another program's write");
  EXPECT_EQ(FSearch->Builds(), 2u) << "built again on the caller's thread";
  EXPECT_EQ(FSearch->Find(*GlobalDataBase, "giraffe").Items.size(), 1u);

  // A program committing all the while: whatever each preparation read, the searches between
  // and after hold every row as it is.
  TForeignWriterProcess Writer(GetDataBaseFileName(), [] {
    std::string SQL;
    for (int Round = 0; Round < 300; ++Round)
      SQL += "UPDATE Items SET Notes='round " + std::to_string(Round) + "' WHERE ID=2;";
    return SQL + "UPDATE Items SET SortDescription='Zebra' WHERE ID=2;";
  }());
  while (Writer.Running()) {
    try {
      FSearch->PrepareWhenStale(*GlobalDataBase);
      FSearch->Find(*GlobalDataBase, "contour");
    } catch (const EKDbException& Error) {
      // Its commits back to back can keep a reader out past the busy timeout: said, not wrong.
      if ((Error.ErrorCode() & 0xff) != SQLITE_BUSY) throw;
    }
  }
  ExpectFindsWhatTheRowsHold("after a program that wrote during the preparations");
  EXPECT_EQ(FSearch->Find(*GlobalDataBase, "zebra").Items.size(), 1u);
}

}  // namespace
