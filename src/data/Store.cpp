#include "data/Store.h"

#include <glib-unix.h>
#include <glib.h>
#include <unistd.h>

#include <cassert>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "base/PathUtility.h"
#include "data/DataAccess.h"
#include "data/ServerPassword.h"
#include "data/formats/JsonExport.h"
#include "data/formats/ReleaseNotes.h"
#include "data/formats/ReportExport.h"
#include "data/records/DeleteImpact.h"
#include "data/safety/AutoBackUp.h"
#include "data/safety/BackUp.h"
#include "data/safety/CopyContent.h"
#include "data/safety/Restore.h"
#include "data/sqlite/SQLiteBackup.h"
#include "data/undo/UndoDataAccess.h"

namespace fs = std::filesystem;

namespace {

// Raises unless the open connection's file holds the program's four tables. SQLite opens any
// file lazily: reading the schema also proves it is a database.
void CheckTables() {
  const std::string Missing = GlobalDataBase->GetTableString(
      "SELECT group_concat(Name, ', ') FROM (SELECT 'software' AS Name UNION ALL "
      "SELECT 'versions' UNION ALL SELECT 'Items' UNION ALL SELECT 'OWSystem') "
      "WHERE lower(Name) NOT IN (SELECT lower(name) FROM sqlite_master WHERE type = 'table')");
  if (Missing.empty()) return;
  throw std::runtime_error(
      "\"" + GlobalDataBase->FileName() + "\" is not an Ordwell database: it has no " +
      (Missing.find(',') == std::string::npos ? "table " : "tables ") + Missing);
}

std::string CountedNoun(std::size_t Count, const char* Noun) {
  return std::to_string(Count) + " " + Noun + (Count == 1 ? "" : "s");
}

std::vector<TKTRowKey> ItemRows(const TKTItemIDs& ItemIDs) {
  std::vector<TKTRowKey> Rows;
  Rows.reserve(ItemIDs.size());
  for (const std::int32_t ID : ItemIDs) Rows.push_back({"Items", ID});
  return Rows;
}

// The password of the address, else the one the secret store keeps, else libpq's own
// (~/.pgpass); when the server wants another, the person is asked once.
std::unique_ptr<IKDbConnection> ConnectServer(const TKTDataBaseAddress& Address,
                                              const TKTAskPassword& AskPassword) {
  std::string Password = Address.Password();
  if (Password.empty()) Password = LookUpServerPassword(Address).value_or("");
  try {
    return OpenServerDataBase(Address, Password);
  } catch (const EKDbPasswordNeeded&) {
    const std::optional<TKTTypedPassword> Typed =
        AskPassword ? AskPassword(Address) : std::optional<TKTTypedPassword>();
    if (!Typed)
      throw EKDbException("The server " + Address.Display() +
                          " wants a password: none was given (~/.pgpass holds none for it)");
    std::unique_ptr<IKDbConnection> Connection;
    try {
      Connection = OpenServerDataBase(Address, Typed->Password);
    } catch (const EKDbPasswordNeeded&) {
      throw EKDbException("The server " + Address.Display() + " refused the password");
    }
    if (Typed->Remember) RememberServerPassword(Address, Typed->Password);
    return Connection;
  }
}

}  // namespace

TKCStore::TKCStore() : FOwner(std::this_thread::get_id()) {}

TKCStore& DataStore() {
  static TKCStore Store;
  return Store;
}

void TKCStore::Open() {
  assert(OnOwnThread());
  OpenDataBase();
  try {
    CheckTables();
  } catch (...) {
    CloseDataBase();
    throw;
  }
}

void TKCStore::StartDataAccess(bool KeepHistory) {
  assert(OnOwnThread());
  assert(GlobalDataBase && "the connection opens before the aggregate");
  OpenDataAccess(KeepHistory);
}

void TKCStore::CloseConnection() {
  assert(OnOwnThread());
  UnwatchServer();
  // While the connection is open: the search index is kept for the next start (when one was
  // made and is current), and a preparation still running is waited for.
  // A server's index is not kept: the cache is marked by a file's identity and times.
  if (GlobalDataAccess && GlobalDataBase && FAddress.IsFile())
    GlobalDataAccess->GetSearch()->Keep(*GlobalDataBase);
  CloseDataBase();
}

void TKCStore::ReleaseDataAccess() {
  assert(OnOwnThread());
  assert(!GlobalDataBase && "the aggregate goes after the connection");
  GlobalDataAccess.reset();
}

bool TKCStore::IsOpen() const {
  assert(OnOwnThread());
  return GlobalDataBase && GlobalDataAccess;
}

std::string TKCStore::FileName() const {
  assert(OnOwnThread());
  assert(GlobalDataBase && "a file name needs an open database");
  return GlobalDataBase->FileName();
}

TKTDataBaseFileState TKCStore::FileState() const {
  assert(OnOwnThread());
  return DataBaseFileState();
}

void TKCStore::OpenDataAccess(bool KeepHistory) {
  auto Access = std::make_shared<TKCDataAccess>();
  if (KeepHistory)
    GlobalDataAccess = std::make_shared<TKCUndoDataAccess>(std::move(Access));
  else
    GlobalDataAccess = std::move(Access);
}

// Closes the aggregate and the connection; says whether the aggregate kept a history. The
// one opened next then keeps a new, empty one: the old steps name rows of another file.
bool TKCStore::CloseDataAccess() {
  UnwatchServer();
  const bool KeepHistory = GlobalDataAccess && GlobalDataAccess->History() != nullptr;
  GlobalDataAccess.reset();
  CloseDataBase();
  return KeepHistory;
}

void TKCStore::OpenAgain(bool KeepHistory) {
  if (!FAddress.IsFile()) {
    GlobalDataBase = ConnectServer(FAddress, {});
    OpenDataAccess(KeepHistory);
    WatchServer();
    return;
  }
  OpenDataBase();
  // SQLite opens any file lazily: reading the schema proves it is a database.
  GlobalDataBase->GetTableString("SELECT count(*) FROM sqlite_master");
  OpenDataAccess(KeepHistory);
}

void TKCStore::Reopen() {
  assert(OnOwnThread());
  OpenAgain(CloseDataAccess());
}

void TKCStore::SwitchFolder(const std::string& Folder) {
  assert(OnOwnThread());
  if (Folder.empty() || Folder.front() != '/')
    throw EKFileTransfer("The folder " + Quoted(Folder) + " is not absolute");
  std::error_code Ec;
  fs::create_directories(Folder, Ec);
  if (!fs::is_directory(Folder, Ec))
    throw EKFileTransfer("The folder " + Quoted(Folder) + " cannot be created");
  if (::access(Folder.c_str(), W_OK | X_OK) != 0)
    throw EKFileTransfer("The folder " + Quoted(Folder) + " cannot be written");
  const std::string File = IncludeTrailingPathDelimiter(Folder) + "ordwell.db";
  if (fs::exists(File, Ec))
    CheckOrdwellDataBase(File);
  else
    CreateDataBase(File);
  const std::string Before = GetDataBaseStoreDir();
  const bool KeepHistory = CloseDataAccess();
  SetDataBaseStoreDir(Folder);
  try {
    OpenAgain(KeepHistory);
  } catch (...) {
    SetDataBaseStoreDir(Before);
    OpenAgain(KeepHistory);
    throw;
  }
  // A folder's file is the database in use from now on, whatever was before.
  FAddress = TKTDataBaseAddress();
}

const TKTDataBaseAddress& TKCStore::Address() const {
  assert(OnOwnThread());
  return FAddress;
}

void TKCStore::UseDataBase(const TKTDataBaseAddress& Address, const TKTAskPassword& AskPassword) {
  assert(OnOwnThread());
  if (Address.IsFile()) {
    // The file already open stays open, with its history.
    if (FAddress.IsFile() && GlobalDataBase) return;
    // The folder stays the stored one; its file is used again.
    SwitchFolder(GetDataBaseStoreDir());
    return;
  }
  std::unique_ptr<IKDbConnection> Connection = ConnectServer(Address, AskPassword);
  const bool HadAccess = GlobalDataAccess != nullptr;
  const bool KeepHistory = CloseDataAccess();
  GlobalDataBase = std::move(Connection);
  FAddress = Address;
  if (HadAccess) OpenDataAccess(KeepHistory);
  WatchServer();
}

void TKCStore::WatchOthersChanges(std::function<void()> Changed) {
  assert(OnOwnThread());
  FOthersChanged = std::move(Changed);
  WatchServer();
}

void TKCStore::WatchServer() {
  UnwatchServer();
  if (!FOthersChanged || !GlobalDataBase || FAddress.IsFile()) return;
  const int Socket = ServerNoticeSocket(*GlobalDataBase);
  if (Socket < 0) {
    FServerRetry = TGSourceOwner(g_timeout_add_seconds(2, &TKCStore::RetryServer, this));
    return;
  }
  FSeenVersion = GlobalDataBase->DataVersion();
  FServerWatch =
      TGSourceOwner(g_unix_fd_add(Socket, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                  &TKCStore::ServerSpoke, this));
}

void TKCStore::UnwatchServer() {
  FServerWatch.Reset();
  FServerRetry.Reset();
}

gboolean TKCStore::ServerSpoke(gint Socket, GIOCondition, gpointer Self) {
  auto& Store = *static_cast<TKCStore*>(Self);
  // Reading the socket takes the notices in; only the others' commits move the version. A
  // socket the server closed is found lost here.
  const std::int64_t Version = GlobalDataBase ? GlobalDataBase->DataVersion() : 0;
  const int Now = GlobalDataBase ? ServerNoticeSocket(*GlobalDataBase) : -1;
  if (Now != Socket) {
    // Lost (this socket would wake the loop forever), or made again by a statement meanwhile
    // on another socket: the watch follows, and a connection made again is news.
    Store.WatchServer();
    if (Now >= 0 && Store.FOthersChanged) Store.FOthersChanged();
    return G_SOURCE_REMOVE;
  }
  if (Version != Store.FSeenVersion) {
    Store.FSeenVersion = Version;
    if (Store.FOthersChanged) Store.FOthersChanged();
  }
  return G_SOURCE_CONTINUE;
}

gboolean TKCStore::RetryServer(gpointer Self) {
  auto& Store = *static_cast<TKCStore*>(Self);
  try {
    if (GlobalDataBase) ReconnectServer(*GlobalDataBase);
  } catch (const EKDbException&) {
    // Still away: the next round tries again; the window says so only when someone acts.
    return G_SOURCE_CONTINUE;
  }
  Store.WatchServer();
  if (Store.FOthersChanged) Store.FOthersChanged();
  return G_SOURCE_REMOVE;
}

std::string TKCStore::Restore(const std::string& FileName, std::vector<std::string>* LeftOut) {
  assert(OnOwnThread());
  if (!FAddress.IsFile()) return RestoreOnServer(FileName, LeftOut);
  TSQLiteDatabase Live(GetDataBaseFileName(), TSQLiteOpenMode::ReadWrite);
  std::vector<std::string> Dropped;
  const auto Staging = StageRestore(FileName, Live, Dropped);
  // Rotation must not take the backup being restored: it may be the oldest one. A damaged
  // database is saved as it is: it is what a restore mends.
  std::string Damage;
  const std::string Saved = WriteDatedBackUp(FileName, &Damage);
  if (!Damage.empty())
    g_warning("The database replaced by the restore was damaged: %s", Damage.c_str());
  const bool KeepHistory = CloseDataAccess();
  try {
    // Written into the database under its own locks, in one transaction: another program
    // that has it open sees the old content or the restored one, and goes on with the file.
    CopyDataBase(*Staging, Live);
  } catch (const std::exception& Error) {
    OpenAgain(KeepHistory);
    throw EKFileTransfer(std::string("The database was not replaced: ") + Error.what());
  }
  OpenAgain(KeepHistory);
  if (LeftOut != nullptr) *LeftOut = std::move(Dropped);
  return Saved;
}

std::string TKCStore::RestoreOnServer(const std::string& FileName,
                                      std::vector<std::string>* LeftOut) {
  if (!GlobalDataBase) throw EKFileTransfer("No database is open");
  std::vector<std::string> Dropped;
  const auto Staging = StageRestore(FileName, Dropped);
  // The server's content as it is now, as an ordinary backup file: the way back.
  std::string Damage;
  const std::string Saved = WriteDatedBackUp(FileName, &Damage);
  // The steps of the history name the rows the restore replaces.
  const bool KeepHistory = GlobalDataAccess && GlobalDataAccess->History() != nullptr;
  GlobalDataAccess.reset();
  try {
    // One transaction on the server: the others see the old content or the restored one.
    CopyContent(*Staging, *GlobalDataBase);
  } catch (const std::exception& Error) {
    OpenDataAccess(KeepHistory);
    throw EKFileTransfer(std::string("The database was not replaced: ") + Error.what());
  }
  OpenDataAccess(KeepHistory);
  if (LeftOut != nullptr) *LeftOut = std::move(Dropped);
  return Saved;
}

IKIDataAccess& TKCStore::Data() {
  assert(OnOwnThread());
  if (!GlobalDataAccess || !GlobalDataBase) throw std::runtime_error("The database is not open.");
  return *GlobalDataAccess;
}

std::shared_ptr<IKISoftwares> TKCStore::Softwares() {
  return Data().GetSoftwares();
}

std::shared_ptr<IKIVersions> TKCStore::Versions() {
  return Data().GetVersions();
}

std::shared_ptr<IKIItems> TKCStore::Items() {
  return Data().GetItems();
}

TKCUndoHistory* TKCStore::History() {
  return Data().History();
}

TKTRowImage TKCStore::ReadRowWith(const TKTRowKey& Key, const std::function<void()>& Read) {
  assert(!Key.Table.empty() && Read);
  Data();
  return ::ReadRowWith(Key, Read);
}

TKTGuardedWrite TKCStore::WriteIfUnchanged(const TKTRowKey& Key, const TKTRowImage& Seen,
                                           const std::function<std::int32_t()>& Write) {
  assert(!Key.Table.empty() && Write);
  Data();
  return ::WriteIfUnchanged(Key, Seen, Write);
}

void TKCStore::VisitItems(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType,
                          const std::function<void(const TKTItemRow&)>& Visit) {
  assert(Visit);
  Data();
  VisitItemList(SoftwareID, VersionID, ItemType, Visit);
}

TKTItemCounts TKCStore::VisitAllItems(std::int32_t SoftwareID, std::int32_t VersionID,
                                      const std::function<void(const TKTItemRow&)>& Visit) {
  assert(Visit);
  Data();
  return ::VisitAllItems(SoftwareID, VersionID, Visit);
}

TKTItemCounts TKCStore::ItemCounts(std::int32_t SoftwareID, std::int32_t VersionID) {
  Data();
  return GetItemCounts(SoftwareID, VersionID);
}

std::map<std::int32_t, TKTVersionCounts> TKCStore::VersionCounts(std::int32_t SoftwareID) {
  Data();
  return GetVersionCounts(SoftwareID);
}

std::map<std::int32_t, std::int32_t> TKCStore::OpenItemCounts() {
  Data();
  return GetOpenItemCounts();
}

std::string TKCStore::SoftwareDeleteImpact(std::int32_t SoftwareID) {
  Data();
  return SoftwareDeleteImpactText(SoftwareID);
}

std::int32_t TKCStore::Recorded(const TKTChangeName& Name, const std::vector<TKTRowKey>& Rows,
                                const std::function<std::int32_t()>& Write) {
  TKCUndoHistory* History = Data().History();
  return History != nullptr ? History->Record(Name, Rows, Write) : Write();
}

std::int32_t TKCStore::MoveItems(std::int32_t SoftwareID, const TKTItemIDs& ItemIDs,
                                 std::int32_t ToVersionID, std::string& Error) {
  return Recorded({"Move", CountedNoun(ItemIDs.size(), "item"), ""}, ItemRows(ItemIDs),
                  [&] { return ::MoveItems(SoftwareID, ItemIDs, ToVersionID, Error); });
}

std::int32_t TKCStore::SetItemsType(const TKTItemIDs& ItemIDs, TKTItemType ItemType,
                                    std::string& Error) {
  return Recorded({"Set type of", CountedNoun(ItemIDs.size(), "item"), ""}, ItemRows(ItemIDs),
                  [&] { return ::SetItemsType(ItemIDs, ItemType, Error); });
}

std::int32_t TKCStore::SetItemsStatus(const TKTItemIDs& ItemIDs, TKTStatus Status,
                                      std::string& Error) {
  return Recorded({"Set status of", CountedNoun(ItemIDs.size(), "item"), ""}, ItemRows(ItemIDs),
                  [&] { return ::SetItemsStatus(ItemIDs, Status, Error); });
}

std::int32_t TKCStore::DeleteItems(const TKTItemIDs& ItemIDs, std::string& Error) {
  return Recorded({"Delete", CountedNoun(ItemIDs.size(), "item"), ""}, ItemRows(ItemIDs),
                  [&] { return ::DeleteItems(ItemIDs, Error); });
}

std::vector<TKTOrphanGroup> TKCStore::Orphans() {
  Data();
  return FindOrphans(*GlobalDataBase);
}

// A step like any other change, so that undo can take it back and a refusal never blames
// another program for the window's own work.
void TKCStore::RestoreOrphans(std::int32_t SoftwareID, std::int32_t VersionID) {
  const bool Product = VersionID < 0;
  Recorded({"Restore", Product ? "Software" : "Version",
            Product ? RecoveredProductName(SoftwareID) : RecoveredVersionName(VersionID)},
           {OrphanOwnerRow(SoftwareID, VersionID)}, [&] {
             RestoreOrphanOwner(*GlobalDataBase, SoftwareID, VersionID);
             return 0;
           });
}

void TKCStore::DeleteOrphans(std::int32_t SoftwareID, std::int32_t VersionID) {
  Data();
  const std::vector<TKTRowKey> Rows = OrphanRows(*GlobalDataBase, SoftwareID, VersionID);
  const std::string Noun = CountedNoun(Rows.size(), "row") + " left by " +
                           (VersionID < 0 ? "product " + std::to_string(SoftwareID)
                                          : "version " + std::to_string(VersionID));
  Recorded({"Delete", Noun, ""}, Rows, [&] {
    ::DeleteOrphans(*GlobalDataBase, SoftwareID, VersionID);
    return 0;
  });
}

void TKCStore::PrepareSearch() {
  assert(OnOwnThread());
  // The preparing thread reads a file of its own; a server's index is built at the first search.
  if (GlobalDataAccess && GlobalDataBase && FAddress.IsFile())
    GlobalDataAccess->GetSearch()->Prepare(*GlobalDataBase);
}

TKTSearchResult TKCStore::Search(std::string_view Query, std::size_t ItemsKept) {
  return Data().GetSearch()->Find(*GlobalDataBase, Query, ItemsKept);
}

bool TKCStore::PrepareStaleSearch() {
  assert(OnOwnThread());
  return GlobalDataAccess && GlobalDataBase && FAddress.IsFile() &&
         GlobalDataAccess->GetSearch()->PrepareWhenStale(*GlobalDataBase);
}

bool TKCStore::SearchPreparing() const {
  return GlobalDataAccess && GlobalDataAccess->GetSearch()->Preparing();
}

void TKCStore::SearchEach(std::string_view Query, const TKTSearchHitVisit& Visit) {
  Data().GetSearch()->FindEach(*GlobalDataBase, Query, Visit);
}

// The copies and the import name a missing database themselves.
void TKCStore::BackUp(const std::string& Target, bool AllowReplace) {
  assert(OnOwnThread());
  BackUpDataBase(Target, AllowReplace);
}

std::string TKCStore::DailyBackUp(const std::string& Today) {
  assert(OnOwnThread());
  return RunDailyBackUp(Today);
}

std::string TKCStore::BackUpBeforeImport() {
  assert(OnOwnThread());
  return ::BackUpBeforeImport();
}

void TKCStore::ExportReport(std::int32_t SoftwareID, const std::string& Target, bool AllowReplace) {
  assert(OnOwnThread());
  ExportSoftwareReport(SoftwareID, Target, AllowReplace);
}

std::string TKCStore::SoftwareJson(std::int32_t SoftwareID) {
  assert(OnOwnThread());
  return SoftwareToJson(SoftwareID);
}

void TKCStore::WriteJson(std::int32_t SoftwareID, const TKTJsonSink& Sink) {
  assert(OnOwnThread());
  WriteSoftwareJson(SoftwareID, Sink);
}

void TKCStore::ExportJson(std::int32_t SoftwareID, const std::string& Target, bool AllowReplace) {
  assert(OnOwnThread());
  ExportSoftwareJson(SoftwareID, Target, AllowReplace);
}

std::string TKCStore::ReleaseNotes(std::int32_t SoftwareID, bool WithNotes) {
  assert(OnOwnThread());
  return SoftwareReleaseNotes(SoftwareID, WithNotes);
}

void TKCStore::ExportReleaseNotes(std::int32_t SoftwareID, const std::string& Target,
                                  bool AllowReplace, bool WithNotes) {
  assert(OnOwnThread());
  ::ExportReleaseNotes(SoftwareID, Target, AllowReplace, WithNotes);
}

TKTImportResult TKCStore::Import(const TKCJsonImport& File) {
  assert(OnOwnThread());
  return File.Add();
}
