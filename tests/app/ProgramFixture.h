// The fixtures of the tests that run the built program as a user or a script would run it,
// on temporary per-user folders.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "data/sqlite/DataBase.h"

using namespace std::chrono_literals;

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ConfigHome = Temp.Path() / "config";
    DataHome = Temp.Path() / "data";
    fs::create_directories(DataHome);
  }

  // The environment of a user whose every per-user folder lies in the temporary folder.
  std::map<std::string, std::string> Env(std::map<std::string, std::string> Extra = {}) const {
    std::map<std::string, std::string> Result{
        {"HOME", Temp.Path().string()},
        {"XDG_CONFIG_HOME", ConfigHome.string()},
        {"XDG_DATA_HOME", DataHome.string()},
        {"XDG_CACHE_HOME", (Temp.Path() / "cache").string()},
        {"GSETTINGS_BACKEND", "memory"},
        {"ORDWELL_NO_DIALOGS", "1"},
        {"ORDWELL_ACCEPT_DEFAULT_FOLDER", ""},
        // No session bus: each program is a lone instance, whatever bus the test run has.
        // On a shared bus the concurrent programs of other tests would take each other for
        // the running instance.
        {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (Temp.Path() / "no-bus").string()}};
    for (auto& [Name, Value] : Extra) Result[Name] = Value;
    return Result;
  }

  void RequireDisplay() {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs an X display (run under xvfb-run -a)";
  }

  TTempDir Temp;
  fs::path ConfigHome;
  fs::path DataHome;
};

// A database with one product, one version and one item, stored in the settings.

class CommandLineProgramTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    StoreDir = Temp.Path() / "store";
    DataBaseFile = StoreDir / "ordwell.db";
    fs::create_directories(StoreDir);
    CreateDataBase(DataBaseFile.string());
    TSQLiteDatabase DB(DataBaseFile.string());
    DB.ExecSQL(
        "INSERT INTO software (SoftwareName, CreatedTime, Status, Notes) "
        "VALUES ('Alpha Editor', 46000.5, 0, 'first product')");
    DB.ExecSQL(
        "INSERT INTO versions (SoftwareID, VersionNumber, VersionString, VersionName, Status, "
        "StartTime, EndTime) VALUES (1, 1, '1.0', 'Spring', 1, 46000.5, 0)");
    DB.ExecSQL(
        "INSERT INTO Items (SoftwareID, VersionID, SortDescription, Notes, ItemType, Status, "
        "CreatedTime) VALUES (1, 1, 'Open files faster', 'notes', 0, 0, 46000.5)");
    WriteSettings(ConfigHome, "True", StoreDir.c_str());
    Out = Temp.Path() / "out";
    fs::create_directories(Out);
  }

  // Commands run without any display at all.
  TRunResult Run(const std::vector<std::string>& Args, const fs::path& WorkDir = {},
                 std::map<std::string, std::string> Extra = {}) {
    Extra.insert({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
    return RunOrdwell(Args, Env(Extra), 60s, WorkDir);
  }
  // As Run, with the standard input and limits of Setup, killed after Timeout.
  TRunResult Run(const std::vector<std::string>& Args, const TChildSetup& Setup,
                 std::chrono::seconds Timeout) {
    return RunOrdwell(Args, Env({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}), Timeout, {}, Setup);
  }

  fs::path StoreDir, DataBaseFile, Out;
};
