// `ordwell --database` on a real server, run as a person moving a personal tracker to the
// team's server would: --backup from the file, --restore onto the server, then the jobs on the
// server give what they gave on the file, and --backup brings it back out.
#include <gtest/gtest.h>

#include <thread>

#include "ProgramFixture.h"
#include "data/postgres/PgConnection.h"
#include "support/PgFixture.h"

namespace {

using ServerProgramTest = TKPgTestOn<CommandLineProgramTest>;

TEST_F(ServerProgramTest, APersonalTrackerMovesToTheServerAndBack) {
  const fs::path Mine = Out / "mine.db";
  ASSERT_EQ(Run({"--backup", Mine.string()}).ExitCode, 0);
  const TRunResult OnFile = Run({"--changelog", "1", "-"});
  ASSERT_EQ(OnFile.ExitCode, 0) << OnFile.Err;
  const TRunResult SearchOnFile = Run({"--search", "files"});
  ASSERT_NE(SearchOnFile.Out, "");
  ASSERT_NE(OnFile.Out, "");

  const TRunResult Restored = Run({"--database", Uri(), "--restore", Mine.string()});
  ASSERT_EQ(Restored.ExitCode, 0) << Restored.Err;
  const TRunResult OnServer = Run({"--database", Uri(), "--changelog", "1", "-"});
  EXPECT_EQ(OnServer.ExitCode, 0) << OnServer.Err;
  EXPECT_EQ(OnServer.Out, OnFile.Out);
  EXPECT_EQ(Run({"--database", Uri(), "--search", "files"}).Out, SearchOnFile.Out);

  const fs::path Back = Out / "back.db";
  const TRunResult Out2 = Run({"--database", Uri(), "--backup", Back.string()});
  ASSERT_EQ(Out2.ExitCode, 0) << Out2.Err;
  for (const char* Table : {"software", "versions", "Items"})
    EXPECT_EQ(DumpRows(Back, Table), DumpRows(Mine, Table)) << Table;

  // A role the server lets only read sees the data and is refused a write in words.
  Server->Admin(
      "GRANT USAGE ON SCHEMA ordwell TO ordwell_reader; GRANT SELECT ON ALL TABLES IN SCHEMA "
      "ordwell TO ordwell_reader",
      FDatabase);
  const TRunResult Read = Run({"--database", Uri("ordwell_reader"), "--search", "files"});
  EXPECT_EQ(Read.Out, SearchOnFile.Out) << Read.Err;
  const TRunResult Write = Run({"--database", Uri("ordwell_reader"), "--restore", Mine.string()});
  EXPECT_EQ(Write.ExitCode, 1);
  EXPECT_NE(Write.Err.find("does not let this user write"), std::string::npos) << Write.Err;
}

// The server stops while `--import` writes a large file into it: the program ends with a clear
// message and a failure, and the server keeps nothing of the file.
TEST_F(ServerProgramTest, AnImportTheServerStopsUnderLeavesNothingAndFails) {
  std::string Json =
      "{\"format\": 1, \"products\": [{\"ID\": 1, \"SoftwareName\": \"Big\", \"CreatedTime\": 0,"
      " \"Status\": 0, \"Notes\": \"\", \"versions\": [{\"ID\": 1, \"SoftwareID\": 1,"
      " \"VersionNumber\": 1, \"VersionString\": \"1.0\", \"VersionName\": \"\", \"Status\": 0,"
      " \"StartTime\": 0, \"EndTime\": 0, \"items\": [";
  for (int Item = 1; Item <= 200000; ++Item)
    Json += std::string(Item == 1 ? "" : ",") + "{\"ID\": " + std::to_string(Item) +
            ", \"SoftwareID\": 1, \"VersionID\": 1, \"SortDescription\": \"item " +
            std::to_string(Item) +
            "\", \"Notes\": \"\", \"ItemType\": 1, \"Status\": 0, \"CreatedTime\": 0, "
            "\"CreatedTimeText\": null}";
  Json += "]}]}]}";
  WriteFile(Out / "big.json", Json);
  TPgConnection Watcher(Uri());
  Watcher.ExecSQL(
      "INSERT INTO software(SoftwareName,Notes,CreatedTime,Status) VALUES('Kept','',0,0)");

  TOrdwellProcess Import({"--database", Uri(), "--import", (Out / "big.json").string()},
                         Env({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}));
  // Under way: a transaction of the import holds written rows.
  const auto Writing = [&] {
    return Watcher.GetTableString(
               "SELECT count(*) FROM pg_stat_activity WHERE datname = current_database() AND "
               "backend_xid IS NOT NULL AND pid <> pg_backend_pid()") != "0";
  };
  const auto Deadline = std::chrono::steady_clock::now() + 60s;
  while (!Writing() && Import.Running() && std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(Import.Running()) << "the import ended before the server was stopped";
  Server->Stop();
  const TRunResult Result = Import.Wait(120s);
  EXPECT_EQ(Result.ExitCode, 1) << Result.Out;
  EXPECT_NE(Result.Err.find("The connection to the database server was lost: terminating "),
            std::string::npos)
      << Result.Err;
  EXPECT_EQ(Result.Out, "");

  Server->Start();
  EXPECT_EQ(Watcher.GetTableString("SELECT string_agg(SoftwareName, ',') FROM software"), "Kept");
  EXPECT_EQ(Watcher.GetTableString("SELECT count(*) FROM versions"), "0");
  EXPECT_EQ(Watcher.GetTableString("SELECT count(*) FROM Items"), "0");
}

}  // namespace
