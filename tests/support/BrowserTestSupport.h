// What the browser tests share: a private settings and data folder for the process, a real
// database file per test, the fake engine with both schemes registered, and a main-window
// double that records what the command handler asks of it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "browser/IOrdwellSchemeHandle.h"
#include "browser/UndoBar.h"
#include "support/FakeEngine.h"
#include "support/Files.h"
#include "support/TempDir.h"

// The main window's services, recorded as text ("EditItem(1,2,3)"). AddVersion stores the
// version as the main window does.
class TRecordingSchemeHandle : public IKIOrdwellSchemeHandle {
 public:
  std::int32_t AddVersion(std::int32_t SoftwareID, const TKTVersion& Version) override;
  std::int32_t EditVersion(std::int32_t SoftwareID, std::int32_t VersionID) override;
  std::int32_t EditItem(std::int32_t SoftwareID, std::int32_t VersionID,
                        std::int32_t ItemID) override;
  std::int32_t AddSoftware() override;
  std::int32_t BackUp() override;
  std::int32_t SynchronizeData() override;
  void Export(std::int32_t SoftwareID) override;
  void ReleaseNotes(std::int32_t SoftwareID) override;
  void SoftwareListChanged() override { Calls.push_back("SoftwareListChanged"); }
  TKCUndoBarNote* UndoBarNote() override { return &UndoBar; }
  TKCPageRest* PageRest() override { return Rest; }

  std::vector<std::string> Calls;
  std::vector<TKTVersion> AddedVersions;
  TKCUndoBarNote UndoBar;
  // Where long pages keep their rest; none (whole pages) unless a test gives one.
  TKCPageRest* Rest = nullptr;
};

// A fresh database in a temporary folder, opened as GlobalDataBase with GlobalDataAccess
// over it, and the fake engine with "client" and "files" registered as the main window does.
class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::int32_t AddSoftware(const std::string& Name);
  std::int32_t AddVersion(std::int32_t SoftwareID, const std::string& VersionString,
                          const std::string& VersionName, TKTStatus Status = stWaiting,
                          TDateTime Start = 45000.5, TDateTime End = 45001.25);
  std::int32_t AddItem(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType,
                       const std::string& SortDescription, const std::string& Notes = "",
                       TKTStatus Status = stWaiting, TDateTime Created = 45000.5);
  TKTItems ItemsOf(std::int32_t SoftwareID, std::int32_t VersionID, TKTItemType ItemType = itAll);
  TKTVersions VersionsOf(std::int32_t SoftwareID);
  // Makes every later write fail (the database file turned read-only under the connection).
  void BreakWrites();

  std::optional<TTempDir> FTemp;
  std::string FFolder;  // FTemp's path with a trailing "/"
  TRecordingSchemeHandle FHandle;
  TFakeEngine* FEngine = nullptr;
  std::vector<std::string> FShownErrors;
};
