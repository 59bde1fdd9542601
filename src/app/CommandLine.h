// The program's command line: the window by default (optionally choosing the database folder
// first), or backup and export without one.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "data/DataBaseAddress.h"

enum class TKTCommand {
  ckRun,
  ckChooseFolder,
  ckHelp,
  ckVersion,
  ckBackUp,
  ckExport,
  ckChangelog,
  ckJson,
  ckImport,
  ckCheckInstall,
  ckRestore,
  ckSearch
};

struct TKTOptions {
  TKTCommand Command = TKTCommand::ckRun;
  std::string FileName;
  // The --export or --json argument as written; checked when the export runs.
  std::string SoftwareID;
  bool Force = false;
  // --notes with --changelog: each item's notes under its line.
  bool Notes = false;
  // The --search query as written.
  std::string Query;
  // --database: the server for this run (the window or the job), checked as an address.
  std::optional<TKTDataBaseAddress> DataBase;
};

// A command line that cannot be understood; the program shows the usage and exits with 2.
class EKUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

TKTOptions ParseCommandLine(int argc, const char* const* argv);
std::string UsageText(const std::string& ProgramName);
std::string VersionText();

// The software ID of --export and --changelog: decimal digits only, within 32 bits; raises
// otherwise.
std::int32_t ParseSoftwareID(const std::string& Text);

// Runs --backup, --export, --changelog, --json, --import or --restore on the stored settings and
// database, without any window. Prints one line on success (to standard error when the
// release notes go to standard output, none when the JSON does) and returns 0; prints the
// message to standard error and
// returns 1 on failure.
int RunCommandLine(const TKTOptions& Options);
