/*
 * Sets up the browser tests. A global environment points the XDG variables at one temporary folder
 * for the whole process. Each BrowserTest builds a fresh database file, installs the fake engine
 * and registers the "client" and "files" schemes. TRecordingSchemeHandle logs each call as text in
 * Calls, and only its AddVersion also writes, through GlobalDataAccess, so the fixture's SetUp
 * must have run first. The Add helpers insert through the same repositories and take the new ID
 * from the last entry of a fresh list.
 */
#include "support/BrowserTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "browser/OrdwellScheme.h"
#include "browser/ResScheme.h"
#include "data/DataAccess.h"
#include "data/sqlite/DataBase.h"
#include "engine/SchemeRegistration.h"

namespace fs = std::filesystem;

namespace {

// Settings and data of the whole test process live in one private folder, set before
// anything reads the XDG variables.
class TPrivateHome : public ::testing::Environment {
 public:
  // The overwrite flag 1 replaces any value inherited from the environment that started the tests.
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (FHome.Path() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (FHome.Path() / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (FHome.Path() / "cache").c_str(), 1);
  }

 private:
  // Lives as long as the environment object, so every test of the process shares this one folder.
  TTempDir FHome;
};

// Registering during static initialization makes gtest run SetUp before the first test; the
// variable exists only to make the call.
[[maybe_unused]] ::testing::Environment* const PrivateHome =
    ::testing::AddGlobalTestEnvironment(new TPrivateHome);

// Joins the numbers with commas, e.g. {1, 2, 3} gives "1,2,3"; an empty list gives "".
std::string Args(std::initializer_list<std::int32_t> Values) {
  std::string Text;
  for (const std::int32_t Value : Values) {
    if (!Text.empty()) Text += ",";
    Text += std::to_string(Value);
  }
  return Text;
}

}  // namespace

// Records the call, keeps a copy of the version and returns InsertVersion's result, which the
// fixture's AddVersion expects to be 0 on success.
std::int32_t TRecordingSchemeHandle::AddVersion(std::int32_t SoftwareID,
                                                const TKTVersion& Version) {
  Calls.push_back("AddVersion(" + Args({SoftwareID}) + ")");
  AddedVersions.push_back(Version);
  return GlobalDataAccess->GetVersions()->InsertVersion(SoftwareID, Version);
}

// Only recorded; no editor opens, and 0 is always returned.
std::int32_t TRecordingSchemeHandle::EditVersion(std::int32_t SoftwareID, std::int32_t VersionID) {
  Calls.push_back("EditVersion(" + Args({SoftwareID, VersionID}) + ")");
  return 0;
}

std::int32_t TRecordingSchemeHandle::EditItem(std::int32_t SoftwareID, std::int32_t VersionID,
                                              std::int32_t ItemID) {
  Calls.push_back("EditItem(" + Args({SoftwareID, VersionID, ItemID}) + ")");
  return 0;
}

std::int32_t TRecordingSchemeHandle::AddSoftware() {
  Calls.push_back("AddSoftware()");
  return 0;
}

std::int32_t TRecordingSchemeHandle::BackUp() {
  Calls.push_back("BackUp()");
  return 0;
}

std::int32_t TRecordingSchemeHandle::SynchronizeData() {
  Calls.push_back("SynchronizeData()");
  return 0;
}

void TRecordingSchemeHandle::Export(std::int32_t SoftwareID) {
  Calls.push_back("Export(" + Args({SoftwareID}) + ")");
}

void TRecordingSchemeHandle::ReleaseNotes(std::int32_t SoftwareID) {
  Calls.push_back("ReleaseNotes(" + Args({SoftwareID}) + ")");
}

// The database file is created before it is opened, and GlobalDataAccess is made after
// GlobalDataBase. An ASSERT_TRUE failure returns from SetUp at once, leaving the later
// registrations undone.
void BrowserTest::SetUp() {
  FTemp.emplace();
  FFolder = FTemp->Folder();
  const std::string File = FFolder + "ordwell.db";
  CreateDataBase(File);
  GlobalDataBase = std::make_unique<TSQLiteDatabase>(File);
  GlobalDataAccess = std::make_shared<TKCDataAccess>();

  FEngine = &InstallFakeEngine();
  // Engine error messages are collected for the test instead of shown; the lambda holds this, so
  // TearDown clears it first.
  CefSetErrorDisplay([this](const std::string& Message) { FShownErrors.push_back(Message); });
  // Every scheme object the factory creates gets a pointer to this fixture's FHandle, so all their
  // calls land in the same Calls list.
  TRecordingSchemeHandle* Handle = &FHandle;
  ASSERT_TRUE(
      RegisterSchemeCallback("client", "Ordwell", false, false, [Handle](bool SyncMainThread) {
        return std::make_shared<TKcOrdwellScheme>(Handle, SyncMainThread);
      }));
  ASSERT_TRUE(RegisterSchemeClass<TKCResScheme>("files", "Res", false, false));
}

// The error display goes first because its lambda points at this fixture. The globals are released
// before the temporary folder is removed, so the database is no longer held open through them.
void BrowserTest::TearDown() {
  CefSetErrorDisplay(nullptr);
  GlobalDataAccess.reset();
  GlobalDataBase.reset();
  FTemp.reset();
}

// InsertSoftware's result is not checked; the new row is taken to be the last entry of
// GetSoftwareList.
std::int32_t BrowserTest::AddSoftware(const std::string& Name) {
  TKTSoftware Software;
  Software.SoftwareName = Name;
  GlobalDataAccess->GetSoftwares()->InsertSoftware(Software);
  TKTSoftwares List;
  GlobalDataAccess->GetSoftwares()->GetSoftwareList(List);
  return List.back().ID;
}

// EXPECT_EQ does not stop the test, so the ID of the last listed version is returned even when the
// insert failed.
std::int32_t BrowserTest::AddVersion(std::int32_t SoftwareID, const std::string& VersionString,
                                     const std::string& VersionName, TKTStatus Status,
                                     TDateTime Start, TDateTime End) {
  TKTVersion Version;
  Version.VersionString = VersionString;
  Version.VersionName = VersionName;
  Version.Status = Status;
  Version.StartTime = Start;
  Version.EndTime = End;
  EXPECT_EQ(GlobalDataAccess->GetVersions()->InsertVersion(SoftwareID, Version), 0);
  return VersionsOf(SoftwareID).back().ID;
}

std::int32_t BrowserTest::AddItem(std::int32_t SoftwareID, std::int32_t VersionID,
                                  TKTItemType ItemType, const std::string& SortDescription,
                                  const std::string& Notes, TKTStatus Status, TDateTime Created) {
  TKTItem Item;
  Item.ItemType = ItemType;
  Item.SortDescription = SortDescription;
  Item.Notes = Notes;
  Item.Status = Status;
  Item.CreatedTime = Created;
  EXPECT_EQ(GlobalDataAccess->GetItems()->InsertItem(SoftwareID, VersionID, Item), 0);
  return ItemsOf(SoftwareID, VersionID).back().ID;
}

// With the default itAll, items of every type are listed.
TKTItems BrowserTest::ItemsOf(std::int32_t SoftwareID, std::int32_t VersionID,
                              TKTItemType ItemType) {
  TKTItems Items;
  GlobalDataAccess->GetItems()->GetItemList(SoftwareID, VersionID, ItemType, Items);
  return Items;
}

TKTVersions BrowserTest::VersionsOf(std::int32_t SoftwareID) {
  TKTVersions Versions;
  GlobalDataAccess->GetVersions()->GetVersionList(SoftwareID, Versions);
  return Versions;
}

// The new connection opens the same path, so reads still see everything the test wrote. The
// assignment closes the writable connection.
void BrowserTest::BreakWrites() {
  // A second, read-only connection replaces the writable one; the repositories use
  // whatever GlobalDataBase holds.
  GlobalDataBase =
      std::make_unique<TSQLiteDatabase>(FFolder + "ordwell.db", TSQLiteOpenMode::ReadOnly);
}
