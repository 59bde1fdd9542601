// `ordwell --database` on a real server, run as a person moving a personal tracker to the
// team's server would: --backup from the file, --restore onto the server, then the jobs on the
// server give what they gave on the file, and --backup brings it back out.
#include <gtest/gtest.h>

#include "ProgramFixture.h"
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

}  // namespace
