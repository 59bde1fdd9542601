/*
 * Turns the argument vector into a TKTOptions: each word is matched in turn, every command word
 * goes through SetCommand so a run has at most one command, and options with values consume the
 * following words through TakeArgument or TakeFile, which move the loop's shared index past them.
 * After the loop, the flags that belong to certain commands are checked against the command
 * chosen. It also builds the usage and version texts and turns a software ID text into a number.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <string_view>

#ifndef ORDWELL_VERSION
#define ORDWELL_VERSION "unknown"
#endif

namespace {

// ckRun is the default, so any second command word raises, even the same one again: "--backup a
// --export 1 b" fails at --export, and "--help --help" fails too.
void SetCommand(TKTOptions& Options, TKTCommand Command) {
  if (Options.Command != TKTCommand::ckRun)
    throw EKUsageError(
        "only one of --choose-folder, --help, --version, --backup, --export, --changelog, --json, "
        "--import, --restore, --search and --check-install may be given");
  Options.Command = Command;
}

// Index is advanced by reference, so the caller's loop resumes after the value. With "--search" as
// the last word, Index + 1 equals argc and this raises rather than reading argv[argc].
std::string TakeArgument(int argc, const char* const* argv, int& Index, std::string_view Option,
                         const char* What) {
  if (Index + 1 >= argc) throw EKUsageError(std::string(Option) + " needs " + What);
  return argv[++Index];
}

// A FILE argument: an option word there is a forgotten FILE, not a file name ("./--notes"
// names such a file). "-" is taken only where Standard names the stream it stands for
// ("standard output", or "standard input" for --import).
std::string TakeFile(int argc, const char* const* argv, int& Index, std::string_view Option,
                     const char* What, const char* Standard = nullptr) {
  // A lone "-" has size 1, so it passes the option-word check below and is refused only when no
  // Standard stream is named. "--backup --force" raises naming --force, while "--json 3 -" keeps
  // "-" as FileName.
  const std::string File = TakeArgument(argc, argv, Index, Option, What);
  if (File == "-" && Standard == nullptr)
    throw EKUsageError(std::string(Option) + " cannot use standard output (-): give a FILE");
  if (File.size() > 1 && File.front() == '-')
    throw EKUsageError(std::string(Option) + " needs " + What + ", not the option " + File +
                       " (write ./" + File + " for a file of that name)");
  return File;
}

}  // namespace

TKTOptions ParseCommandLine(int argc, const char* const* argv) {
  TKTOptions Options;
  for (int Index = 1; Index < argc; ++Index) {
    const std::string_view Arg = argv[Index];
    if (Arg == "--help" || Arg == "-h") {
      SetCommand(Options, TKTCommand::ckHelp);
    } else if (Arg == "--choose-folder") {
      SetCommand(Options, TKTCommand::ckChooseFolder);
    } else if (Arg == "--version") {
      SetCommand(Options, TKTCommand::ckVersion);
    } else if (Arg == "--backup") {
      SetCommand(Options, TKTCommand::ckBackUp);
      Options.FileName = TakeFile(argc, argv, Index, Arg, "a FILE");
    } else if (Arg == "--export") {
      SetCommand(Options, TKTCommand::ckExport);
      // The ID is kept as written and only checked when the export runs; only the FILE word goes
      // through the option-word check.
      Options.SoftwareID = TakeArgument(argc, argv, Index, Arg, "a SOFTWAREID and a FILE");
      Options.FileName = TakeFile(argc, argv, Index, Arg, "a SOFTWAREID and a FILE");
    } else if (Arg == "--json") {
      SetCommand(Options, TKTCommand::ckJson);
      Options.SoftwareID = TakeArgument(argc, argv, Index, Arg, "a SOFTWAREID and a FILE");
      Options.FileName =
          TakeFile(argc, argv, Index, Arg, "a SOFTWAREID and a FILE", "standard output");
    } else if (Arg == "--import") {
      SetCommand(Options, TKTCommand::ckImport);
      Options.FileName = TakeFile(argc, argv, Index, Arg, "a FILE", "standard input");
    } else if (Arg == "--restore") {
      SetCommand(Options, TKTCommand::ckRestore);
      Options.FileName = TakeFile(argc, argv, Index, Arg, "a FILE");
    } else if (Arg == "--changelog") {
      SetCommand(Options, TKTCommand::ckChangelog);
      Options.SoftwareID = TakeArgument(argc, argv, Index, Arg, "a SOFTWAREID and a FILE");
      Options.FileName =
          TakeFile(argc, argv, Index, Arg, "a SOFTWAREID and a FILE", "standard output");
    } else if (Arg == "--check-install") {
      SetCommand(Options, TKTCommand::ckCheckInstall);
    } else if (Arg == "--search") {
      SetCommand(Options, TKTCommand::ckSearch);
      Options.Query = TakeArgument(argc, argv, Index, Arg, "a QUERY");
    } else if (Arg == "--database") {
      // A second --database raises. The address is parsed at once, and its own error is rewrapped
      // as a usage error, so the caller prints the usage and exits with 2.
      if (Options.DataBase) throw EKUsageError("--database may be given once");
      const std::string Text = TakeArgument(argc, argv, Index, Arg, "a URI");
      try {
        Options.DataBase = TKTDataBaseAddress::Parse(Text);
      } catch (const EKDataBaseAddress& Error) {
        throw EKUsageError(std::string("--database: ") + Error.what());
      }
    } else if (Arg == "--notes") {
      // --notes and --force only set flags here; they are checked after the loop, so they may come
      // before or after their command.
      Options.Notes = true;
    } else if (Arg == "--force") {
      Options.Force = true;
    } else if (Arg.starts_with("-")) {
      throw EKUsageError("unknown option " + std::string(Arg));
    } else {
      throw EKUsageError("unexpected argument " + std::string(Arg));
    }
  }
  // This check runs after the loop because the command word may follow --force on the line.
  if (Options.Force && Options.Command != TKTCommand::ckBackUp &&
      Options.Command != TKTCommand::ckExport && Options.Command != TKTCommand::ckChangelog &&
      Options.Command != TKTCommand::ckJson)
    throw EKUsageError("--force goes with --backup, --export, --changelog or --json");
  // Without --changelog, --notes raises, including when no command is given at all.
  if (Options.Notes && Options.Command != TKTCommand::ckChangelog)
    throw EKUsageError("--notes goes with --changelog");
  // The folder is the file's; a server has none.
  if (Options.DataBase && Options.Command == TKTCommand::ckChooseFolder)
    throw EKUsageError("--choose-folder chooses the file's folder: it does not go with --database");

  // With no command word, Command is still ckRun, which opens the window.
  return Options;
}

// Printed for --help, and after the message of a usage error; the program name comes from the
// caller.
std::string UsageText(const std::string& ProgramName) {
  return "Usage: " + ProgramName +
         " [OPTION]\n"
         "Keeps track of requests against software products.\n"
         "Without options the program opens its window.\n"
         "\n"
         "  --choose-folder            choose the database folder again, then open the window\n"
         "  --backup FILE              copy the database to FILE\n"
         "  --export SOFTWAREID FILE   write the HTML report of one software to FILE\n"
         "  --changelog SOFTWAREID FILE\n"
         "                             write the release notes of one software to FILE in\n"
         "                             Markdown; FILE - writes them to standard output\n"
         "  --notes                    with --changelog: add each item's notes\n"
         "  --json SOFTWAREID FILE     write one software with its versions and items as JSON\n"
         "                             to FILE (- for standard output)\n"
         "  --import FILE              add the software of a JSON file written by --json\n"
         "  --restore FILE             replace the database with the backup FILE, after saving\n"
         "                             the current one in the backup folder\n"
         "  --search QUERY             print the matching items, one a line: product, version,\n"
         "                             #ID, type, status and short description, separated by\n"
         "                             tabs; exit status 1 when nothing matches\n"
         "  --force                    with --backup, --export, --changelog or --json: replace\n"
         "                             an existing FILE\n"
         "  --database URI             use the PostgreSQL database URI for this run (the window\n"
         "                             or the job): postgresql://[USER@]HOST[:PORT]/DATABASE\n"
         "                             [?PARAMETERS] or service=NAME; without it the database\n"
         "                             chosen in the window, else the file\n"
         "  --check-install            check that the window, its pages and help are installed\n"
         "                             beside this program\n"
         "  --help                     show this help and exit\n"
         "  --version                  show the version and exit\n"
         "\n"
         "--backup, --export, --changelog, --json, --import, --restore and --search use the\n"
         "stored settings and database (or the one --database names) and open no window.\n"
         "When the stored database folder cannot be used, --choose-folder shows the folder\n"
         "dialog again and stores the folder chosen there.\n";
}

// ORDWELL_VERSION comes from the build, or is "unknown" when the build does not define it.
std::string VersionText() {
  return std::string("Ordwell ") + ORDWELL_VERSION +
         "\n"
         "Copyright (C) 2026 Kalvoro\n"
         "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

// The digit check refuses empty text, signs and spaces before from_chars runs: "-5" or "+5" raise.
// from_chars reports out of range above 2147483647, so "2147483648" raises, and leading zeros are
// accepted ("007" gives 7).
std::int32_t ParseSoftwareID(const std::string& Text) {
  std::int32_t ID = 0;
  const char* End = Text.data() + Text.size();
  const bool Digits = !Text.empty() && Text.find_first_not_of("0123456789") == std::string::npos;
  auto [Ptr, Error] = std::from_chars(Text.data(), End, ID);
  if (!Digits || Error != std::errc() || Ptr != End)
    throw std::invalid_argument("\"" + Text + "\" is not a software ID");
  return ID;
}
