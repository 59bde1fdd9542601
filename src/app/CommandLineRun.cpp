// --backup, --export, --changelog, --json, --import and --restore on the stored database, and
// --check-install: no window and no GTK.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <ostream>
#include <system_error>

#include "app/CommandLine.h"
#include "app/Init.h"
#include "app/InstallCheck.h"
#include "app/SearchCommand.h"
#include "base/KeyValueUtility.h"
#include "data/Store.h"
#include "data/safety/AutoBackUp.h"
#include "data/safety/Restore.h"

namespace {

// Opens the database the window would use, but never asks for a folder and never creates
// a folder or a database: without them there is nothing to back up or export.
void OpenStoredDataBase(const TKTOptions& Options) {
  TKCRegistryKeyValue::KeyPath = OrdwellKeyPath;
  const TKTDataBaseAddress Address = ChosenDataBaseAddress(Options.DataBase);
  if (!Address.IsFile()) {
    // No terminal question here: a job may run from a script; ~/.pgpass gives the password.
    DataStore().UseDataBase(Address);
    DataStore().StartDataAccess(false);
    return;
  }
  const std::string Dir = GetDataBaseStoreDir();
  if (Dir.empty())
    throw std::runtime_error(
        "No database folder is stored yet: start Ordwell once without options to choose one");
  if (Dir.front() != '/') throw UnusableStoreDirError(Dir, "it is not absolute");
  std::error_code Ec;
  if (!std::filesystem::is_directory(Dir, Ec))
    throw std::runtime_error("The database folder \"" + Dir + "\" does not exist");
  const std::string FileName = GetDataBaseFileName();
  if (!std::filesystem::is_regular_file(FileName, Ec))
    throw std::runtime_error("The database \"" + FileName + "\" does not exist");
  SweepDataBaseFolders();
  TKCInit::CreateDataBaseControl();
  DataStore().StartDataAccess(false);
}

bool SoftwareExists(std::int32_t ID) {
  TKTSoftwares Softwares;
  if (DataStore().Softwares()->GetSoftwareList(Softwares) != 0)
    throw std::runtime_error("The software list could not be read");
  for (const TKTSoftware& Software : Softwares) {
    if (Software.ID == ID) return true;
  }
  return false;
}

std::string RunBackUp(const TKTOptions& Options) {
  OpenStoredDataBase(Options);
  DataStore().BackUp(Options.FileName, Options.Force);
  return "Backed up \"" + DataStore().Address().Display() + "\" to \"" + Options.FileName + "\"";
}

std::string RunExport(const TKTOptions& Options) {
  const std::int32_t ID = ParseSoftwareID(Options.SoftwareID);
  OpenStoredDataBase(Options);
  if (!SoftwareExists(ID)) throw std::runtime_error("No software has the ID " + Options.SoftwareID);
  DataStore().ExportReport(ID, Options.FileName, Options.Force);
  return "Exported software " + Options.SoftwareID + " to \"" + Options.FileName + "\"";
}

// "-" writes the JSON alone to standard output, so it can be piped: no line of success then.
std::string RunJson(const TKTOptions& Options) {
  const std::int32_t ID = ParseSoftwareID(Options.SoftwareID);
  OpenStoredDataBase(Options);
  if (Options.FileName == "-") {
    // Written as it is read: the memory stays the same whatever the product's size.
    DataStore().WriteJson(ID, [](std::string_view Piece) {
      std::cout.write(Piece.data(), static_cast<std::streamsize>(Piece.size()));
      if (!std::cout) throw std::runtime_error("The JSON could not be written to standard output");
    });
    std::cout.flush();
    if (!std::cout) throw std::runtime_error("The JSON could not be written to standard output");
    return "";
  }
  DataStore().ExportJson(ID, Options.FileName, Options.Force);
  return "Exported software " + Options.SoftwareID + " as JSON to \"" + Options.FileName + "\"";
}

std::string RunImport(const TKTOptions& Options) {
  OpenStoredDataBase(Options);
  const TKCJsonImport Import = ReadJsonImport(Options.FileName);
  // The backup once the file has been read and checked: a refused file leaves the backups as
  // they were.
  DataStore().BackUpBeforeImport();
  return ImportResultText(DataStore().Import(Import), Options.FileName);
}

std::string RunRestore(const TKTOptions& Options) {
  OpenStoredDataBase(Options);
  std::vector<std::string> LeftOut;
  const std::string Saved = DataStore().Restore(Options.FileName, &LeftOut);
  const std::string Left = LeftOutText(LeftOut);
  return "Restored \"" + DataStore().Address().Display() + "\" from \"" + Options.FileName +
         "\"; the database before is saved as \"" + Saved + "\"" +
         (Left.empty() ? "" : ". " + Left);
}

// Standard output then carries only the Markdown, so the line that reports success goes to
// standard error.
std::string RunChangelog(const TKTOptions& Options) {
  const std::int32_t ID = ParseSoftwareID(Options.SoftwareID);
  OpenStoredDataBase(Options);
  if (!SoftwareExists(ID)) throw std::runtime_error("No software has the ID " + Options.SoftwareID);
  if (Options.FileName == "-") {
    std::cout << DataStore().ReleaseNotes(ID, Options.Notes) << std::flush;
    if (!std::cout)
      throw std::runtime_error("The release notes could not be written to standard output");
    return "Wrote the release notes of software " + Options.SoftwareID + " to standard output";
  }
  DataStore().ExportReleaseNotes(ID, Options.FileName, Options.Force, Options.Notes);
  return "Wrote the release notes of software " + Options.SoftwareID + " to \"" + Options.FileName +
         "\"";
}

std::string RunJob(const TKTOptions& Options) {
  switch (Options.Command) {
    case TKTCommand::ckBackUp:
      return RunBackUp(Options);
    case TKTCommand::ckJson:
      return RunJson(Options);
    case TKTCommand::ckImport:
      return RunImport(Options);
    case TKTCommand::ckChangelog:
      return RunChangelog(Options);
    case TKTCommand::ckCheckInstall:
      return CheckInstall();
    case TKTCommand::ckRestore:
      return RunRestore(Options);
    default:
      return RunExport(Options);
  }
}

// Writes the line that reports a finished job; raises when it cannot be written, as a
// script reading it would otherwise take a missing line for success.
void ReportDone(std::ostream& Stream, const char* Name, const std::string& Done) {
  errno = 0;
  Stream << Done << std::endl;
  if (!Stream)
    throw std::runtime_error(
        std::string("the job was done, but its report could not be written to ") + Name +
        (errno != 0 ? std::string(": ") + std::strerror(errno) : ""));
}

}  // namespace

int RunCommandLine(const TKTOptions& Options) {
  // A closed pipe then fails the write, which is reported, instead of ending the program
  // without a word.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    if (Options.Command == TKTCommand::ckSearch) {
      OpenStoredDataBase(Options);
      return PrintSearchResults(Options.Query, std::cout);
    }
    const std::string Done = RunJob(Options);
    if (!Done.empty()) {
      const bool MarkdownOnStdout =
          Options.Command == TKTCommand::ckChangelog && Options.FileName == "-";
      if (MarkdownOnStdout)
        ReportDone(std::cerr, "standard error", Done);
      else
        ReportDone(std::cout, "standard output", Done);
    }
    return 0;
  } catch (const EKTargetExists& Error) {
    std::cerr << "ordwell: " << Error.what() << " (use --force to replace it)" << std::endl;
  } catch (const std::bad_alloc&) {
    std::cerr << "ordwell: not enough memory to finish the job" << std::endl;
  } catch (const std::exception& Error) {
    std::cerr << "ordwell: " << Error.what() << std::endl;
  }
  return 1;
}
