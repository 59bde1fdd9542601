// The store: the one doorway through which the program reads and writes its data. It opens
// and closes the connection (GlobalDataBase) and the data-access aggregate (GlobalDataAccess,
// which holds the repositories, the undo history and the search index), opens them again
// after another program replaced the file, after a restore or in another folder, and
// answers every read and write the pages, the window and the command line make. Outside
// data/ only the program's start and end name the two globals; nothing else outside data/
// holds a connection or runs a statement.
//
// Every write of the window is a step of its undo history: a repository's through the
// aggregate, the changes of several items and the recover page's through the store.
//
// The store belongs to the thread that first reaches it (the main thread); its doors assert
// that in a debug build, with the preconditions each names.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/GLibPtr.h"
#include "data/DataBaseAddress.h"
#include "data/ServerDataBase.h"
#include "data/files/TransferTarget.h"
#include "data/formats/JsonExport.h"
#include "data/formats/JsonImport.h"
#include "data/records/IDataAccess.h"
#include "data/records/ItemRows.h"
#include "data/records/ItemsBulk.h"
#include "data/records/Progress.h"
#include "data/safety/Recover.h"
#include "data/search/Search.h"
#include "data/sqlite/DataBase.h"
#include "data/undo/RowCheck.h"
#include "data/undo/UndoHistory.h"

class TKCStore {
 public:
  TKCStore();
  TKCStore(const TKCStore&) = delete;
  TKCStore& operator=(const TKCStore&) = delete;

  // --- Open and close: the program's start and end.

  // Opens the connection on GetDataBaseFileName and proves the file holds the program's four
  // tables: a file that is not a database, or lacks one, raises and leaves nothing open.
  void Open();
  // Makes the data-access aggregate on the open connection; KeepHistory (the window) records
  // every write for undo. Precondition: the connection is open.
  void StartDataAccess(bool KeepHistory);
  // The end, in the order the program closes: the connection, then (after SQLite has been
  // shut down) the aggregate, which touches no database.
  void CloseConnection();
  void ReleaseDataAccess();
  // The connection and the aggregate are there; false after a reopen that failed.
  bool IsOpen() const;
  // The open database's file. Precondition: IsOpen.
  std::string FileName() const;
  // What the path holds now against the file the connection opened (DataBaseFileState).
  TKTDataBaseFileState FileState() const;

  // Closes the connection and the aggregate and opens the stored folder's file again,
  // proving it is a database; a history kept before starts anew. After another program
  // replaced the file, this reaches the new one.
  void Reopen();
  // Makes Folder (absolute, created when missing) the database folder: its database is created
  // with the tables when there is none, checked as CheckOrdwellDataBase does when there is
  // one, opened, and the folder stored in the settings. On failure the database before stays
  // open and the setting unchanged.
  void SwitchFolder(const std::string& Folder);
  // Changed runs on the store's thread (from the main loop) soon after another program
  // committed a write to the server in use, for as long as the store lives and whichever
  // server it reaches later; a file gives no such notice.
  void WatchOthersChanges(std::function<void()> Changed);
  // The database in use: the file until UseDataBase reached a server.
  const TKTDataBaseAddress& Address() const;
  // Makes Address the database in use: the file of the stored folder (checked, or created
  // with the tables, as SwitchFolder does), or a server (through OpenServerDataBase, asking
  // AskPassword once when the server wants a password the address does not give). The
  // connection and aggregate before are closed only once the new connection is open: on
  // failure the database before stays open and nothing is chosen. The choice is not stored.
  void UseDataBase(const TKTDataBaseAddress& Address, const TKTAskPassword& AskPassword = {});
  // Puts the content of the backup FileName into the database: refused (nothing changed) when
  // FileName is not an Ordwell database, is the database itself, or holds a value the program
  // cannot show (an ID beyond 32 bits, ...), with the reason. The backup is read as SQLite
  // reads it, with its WAL, and never written to. Only the program's four tables, their
  // declared columns and the program's indexes are restored; whatever else it holds
  // (triggers, views, other tables and indexes, other columns) is named in LeftOut. The
  // current database is first saved as a dated backup (WriteDatedBackUp); the restored
  // content is then written into the database through SQLite, in one transaction under its
  // locks, so that another program that has it open sees one or the other, and the file keeps
  // its journal mode. The database is then opened again, with a new history. Returns the path
  // of the dated backup.
  std::string Restore(const std::string& FileName, std::vector<std::string>* LeftOut = nullptr);

  // --- The repositories and the history. These raise when no database is open (a reopen
  // failed): the caller shows the message.

  std::shared_ptr<IKISoftwares> Softwares();
  std::shared_ptr<IKIVersions> Versions();
  std::shared_ptr<IKIItems> Items();
  // The undo history of the window's writes; null when the aggregate keeps none (the
  // command line).
  TKCUndoHistory* History();

  // --- An edit dialog's row (data/undo/RowCheck.h): the image of Key with the record Read
  // fills, read together; Write run only while the row is still Seen, in one transaction.

  TKTRowImage ReadRowWith(const TKTRowKey& Key, const std::function<void()>& Read);
  TKTGuardedWrite WriteIfUnchanged(const TKTRowKey& Key, const TKTRowImage& Seen,
                                   const std::function<std::int32_t()>& Write);

  // --- Lists and counts.

  // Hands each item the version's list (of one type unless itAll) holds to Visit, in order.
  void VisitItems(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType,
                  const std::function<void(const TKTItemRow&)>& Visit);
  // Every item of the version to Visit, counted in the same pass as ItemCounts counts.
  TKTItemCounts VisitAllItems(std::int32_t SoftwareID, std::int32_t VersionID,
                              const std::function<void(const TKTItemRow&)>& Visit);
  TKTItemCounts ItemCounts(std::int32_t SoftwareID, std::int32_t VersionID);
  std::map<std::int32_t, TKTVersionCounts> VersionCounts(std::int32_t SoftwareID);
  std::map<std::int32_t, std::int32_t> OpenItemCounts();
  // What a delete question about software SoftwareID adds ("It has 6 versions and 120 items.").
  std::string SoftwareDeleteImpact(std::int32_t SoftwareID);

  // --- Changes of several items, each all or nothing, and one step of the history when one
  // is kept ("Move 3 items"). 0 or the failure's code, its message in Error.

  std::int32_t MoveItems(std::int32_t SoftwareID, const TKTItemIDs& ItemIDs,
                         std::int32_t ToVersionID, std::string& Error);
  std::int32_t SetItemsType(const TKTItemIDs& ItemIDs, TKTItemType ItemType, std::string& Error);
  std::int32_t SetItemsStatus(const TKTItemIDs& ItemIDs, TKTStatus Status, std::string& Error);
  std::int32_t DeleteItems(const TKTItemIDs& ItemIDs, std::string& Error);

  // --- What deletes left behind (data/safety/Recover.h): each action one step of the
  // history when one is kept. The actions raise EKRecover when the group changed meanwhile.

  std::vector<TKTOrphanGroup> Orphans();
  void RestoreOrphans(std::int32_t SoftwareID, std::int32_t VersionID);
  void DeleteOrphans(std::int32_t SoftwareID, std::int32_t VersionID);

  // --- Search over the open database, its index kept between searches.

  // Builds or loads the search index on a thread of its own, so the first search does not
  // wait (nothing when no database is open).
  void PrepareSearch();
  // The first ItemsKept items are kept, all are counted.
  TKTSearchResult Search(std::string_view Query, std::size_t ItemsKept = SIZE_MAX);
  // The index is still being prepared beside the window: a search now would wait for it.
  bool SearchPreparing() const;
  // After another program's write a search would read every row on this thread: starts that
  // beside the window instead (as PrepareSearch) and says true when it did.
  bool PrepareStaleSearch();
  // The matching items one by one, none kept (TKCSearch::FindEach).
  void SearchEach(std::string_view Query, const TKTSearchHitVisit& Visit);

  // --- Copies of the data in files, and the JSON import. Each names a missing database
  // itself, as its own failure.

  // data/safety/BackUp.h's BackUpDataBase.
  void BackUp(const std::string& Target, bool AllowReplace);
  // data/safety/AutoBackUp.h's RunDailyBackUp and BackUpBeforeImport.
  std::string DailyBackUp(const std::string& Today);
  std::string BackUpBeforeImport();
  // data/formats: the HTML report, the JSON document and the release notes of one product.
  void ExportReport(std::int32_t SoftwareID, const std::string& Target, bool AllowReplace);
  std::string SoftwareJson(std::int32_t SoftwareID);
  // The same document handed to Sink in pieces as it is read (WriteSoftwareJson).
  void WriteJson(std::int32_t SoftwareID, const TKTJsonSink& Sink);
  void ExportJson(std::int32_t SoftwareID, const std::string& Target, bool AllowReplace);
  std::string ReleaseNotes(std::int32_t SoftwareID, bool WithNotes);
  void ExportReleaseNotes(std::int32_t SoftwareID, const std::string& Target, bool AllowReplace,
                          bool WithNotes);
  // Adds a checked JSON file's products (one transaction).
  TKTImportResult Import(const TKCJsonImport& File);

 private:
  // Every door: on the store's own thread (the connection and the history are not shared).
  bool OnOwnThread() const { return std::this_thread::get_id() == FOwner; }
  // The doors that need the data: raises when no database is open.
  IKIDataAccess& Data();
  void OpenDataAccess(bool KeepHistory);
  // The connection and then the aggregate, proving the file is a database.
  void OpenAgain(bool KeepHistory);
  bool CloseDataAccess();
  // Write as one step of the history, when one is kept, over the rows Rows.
  std::int32_t Recorded(const TKTChangeName& Name, const std::vector<TKTRowKey>& Rows,
                        const std::function<std::int32_t()>& Write);

  // A backup file put on a server: checked and staged as for the file, the server's content
  // saved first as a dated backup file, then replaced in one transaction.
  std::string RestoreOnServer(const std::string& FileName, std::vector<std::string>* LeftOut);

  // Listens on the connection in use when it is a server's and someone watches; while that
  // connection is lost, tries every 2 s to make it again instead, and once it is back tells
  // the watcher once (the others' commits meanwhile were not heard).
  void WatchServer();
  void UnwatchServer();
  static gboolean ServerSpoke(gint Socket, GIOCondition Condition, gpointer Self);
  static gboolean RetryServer(gpointer Self);

  std::thread::id FOwner;
  TKTDataBaseAddress FAddress;
  std::function<void()> FOthersChanged;
  TGSourceOwner FServerWatch;
  TGSourceOwner FServerRetry;
  std::int64_t FSeenVersion = 0;
};

// The program's one store.
TKCStore& DataStore();
