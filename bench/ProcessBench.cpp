// The ordwell command line as whole processes against the sqlite3 shell, in one run:
//   - the report of product 1 (100 versions x 1,000 items) of the interleaved database
//     against "sqlite3 -html" writing the same rows with one statement;
//   - the same report from a database with a ten times larger table;
//   - --json of that product against "sqlite3 -json" of the same rows, and its growth;
//   - --restore of that database against cp of the file and one integrity check;
//   - --search of a word in most items (its index kept between runs) against one LIKE scan of
//     the same texts by the shell;
//   - the fixed cost of --version, --backup and --export of a tiny database against
//     "sqlite3 --version", in time and peak memory.
// Each pair runs alternately (ours, anchor, ours, ...) after one unmeasured run of each;
// the figures are medians (and minimum) of the wall time and the child's peak resident set.
// Usage: ordwell_process_bench ORDWELL [SQLITE3]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchDataBase.h"
#include "InterleavedDataBase.h"
#include "ProcessRuns.h"
#include "app/Init.h"
#include "base/KeyValueUtility.h"
#include "data/sqlite/DataBase.h"

namespace fs = std::filesystem;

namespace {

std::string SettingsText(const std::string& StoreDir) {
  TKCRegistryKeyValue::KeyPath = OrdwellKeyPath;
  SetDataBaseStoreDir(StoreDir);
  TKCRegistryKeyValue::SetKeyValue("OrdwellFR", "True", true);
  std::ifstream File(std::string(getenv("XDG_CONFIG_HOME")) + "/ordwell/registry.ini");
  std::stringstream Text;
  Text << File.rdbuf();
  return Text.str();
}

// A settings folder whose database folder is StoreDir (Template: the settings file of
// TemplateStore, in which the folder's name is replaced).
std::string ConfigHome(const std::string& Name, const std::string& StoreDir,
                       const std::string& Template, const std::string& TemplateStore) {
  const std::string Home = BenchDataFolder() + "/config-" + Name;
  fs::create_directories(Home + "/ordwell");
  std::string Text = Template;
  Text.replace(Text.find(TemplateStore), TemplateStore.size(), StoreDir);
  std::ofstream(Home + "/ordwell/registry.ini") << Text;
  return Home;
}

std::string TinyStore() {
  const std::string Folder = BenchDataFolder() + "/tiny";
  fs::create_directories(Folder);
  const std::string Path = Folder + "/ordwell.db";
  if (fs::exists(Path)) return Folder;
  CreateDataBase(Path);
  TSQLiteDatabase DB(Path);
  DB.ExecSQL("INSERT INTO software(SoftwareName,CreatedTime,Status,Notes) VALUES('Tiny',1,0,'')");
  DB.ExecSQL(
      "INSERT INTO versions(SoftwareID,VersionNumber,VersionString,VersionName,Status,"
      "StartTime,EndTime) VALUES(1,1,'1.0','First',0,45000,45001)");
  DB.ExecSQL(
      "INSERT INTO Items(SoftwareID,VersionID,SortDescription,Notes,ItemType,Status,CreatedTime)"
      " VALUES(1,1,'One item','notes',0,0,45000)");
  return Folder;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ORDWELL [SQLITE3]\n", argv[0]);
    return 2;
  }
  // Each row as soon as it is measured, also into a pipe or a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string Ordwell = fs::absolute(argv[1]).string();
  const std::string Shell = argc > 2 ? argv[2] : "sqlite3";
  try {
    const std::string Data = BenchDataFolder();
    fs::create_directories(Data + "/reports");
    // The settings store writes under XDG_CONFIG_HOME, read once by GLib: one template.
    setenv("XDG_CONFIG_HOME", (Data + "/config-template").c_str(), 1);
    const std::string TemplateStore = Data + "/template-store/";
    const std::string Template = SettingsText(TemplateStore);

    const std::string Large = InterleavedStore(1) + "/";
    const std::string Larger = InterleavedStore(10) + "/";
    const std::string Tiny = TinyStore() + "/";
    const auto Job = [&](const std::string& Store, std::vector<std::string> Args) {
      Args.insert(Args.begin(), Ordwell);
      const std::string Name = fs::path(Store).parent_path().filename().string();
      return TCommand{Args,
                      {{"XDG_CONFIG_HOME", ConfigHome(Name, Store, Template, TemplateStore)}},
                      "/dev/null"};
    };
    const std::string Report = Data + "/reports/process.html";
    const std::string ShellReport = Data + "/reports/process-shell.html";
    const auto ShellHtml = [&](const std::string& Store) {
      return TCommand{
          {Shell, "-html", Store + "ordwell.db",
           "SELECT * FROM Items WHERE SoftwareID=" + std::to_string(InterleavedReportSoftware)},
          {},
          ShellReport};
    };
    const auto Export = [&](const std::string& Store) {
      return Job(Store, {"--export", std::to_string(InterleavedReportSoftware), Report, "--force"});
    };

    std::printf("Whole processes (median of alternating runs):\n");
    PrintRow(
        "  ordwell --export 1, 100 versions x 1,000 items of a 200,000-item table / "
        "sqlite3 -html of the same rows, one statement:",
        "ordwell", "sqlite3", Alternate(Export(Large), ShellHtml(Large), 7), 1.0, false);
    std::printf("    report %.1f MB, shell output %.1f MB\n",
                static_cast<double>(fs::file_size(Report)) / 1048576.0,
                static_cast<double>(fs::file_size(ShellReport)) / 1048576.0);
    PrintRow(
        "  growth: ordwell --export 1, same report, 2,000,000-item table / 200,000-item table:",
        "x10", "x1", Alternate(Export(Larger), Export(Large), 7), 1.2, false);
    PrintRow("  (anchor) sqlite3 -html, same rows, 2,000,000-item table / 200,000-item table:",
             "x10", "x1", Alternate(ShellHtml(Larger), ShellHtml(Large), 7), 1.2, false);

    // The JSON of the same product, written to standard output as it is read.
    const std::string Json = Data + "/reports/process.json";
    const std::string ShellJson = Data + "/reports/process-shell.json";
    const auto JsonJob = [&](const std::string& Store) {
      TCommand Command = Job(Store, {"--json", std::to_string(InterleavedReportSoftware), "-"});
      Command.Output = Json;
      return Command;
    };
    const TCommand ShellJsonRows{
        {Shell, "-json", Large + "ordwell.db",
         "SELECT * FROM Items WHERE SoftwareID=" + std::to_string(InterleavedReportSoftware)},
        {},
        ShellJson};
    PrintRow("  ordwell --json 1 -, 100,000 items / sqlite3 -json of the same rows, one statement:",
             "ordwell", "sqlite3", Alternate(JsonJob(Large), ShellJsonRows, 7), 1.5, false);
    PrintRow(
        "  growth: ordwell --json 1 -, same product, 2,000,000-item table / 200,000-item table:",
        "x10", "x1", Alternate(JsonJob(Larger), JsonJob(Large), 5), 1.2, true);

    // A restore of the 200,000-item database over a copy of itself, against copying the same
    // file and checking it once with the shell.
    const std::string RestoreStore = Data + "/restore-store/";
    const std::string Backup = Data + "/reports/restore-source.db";
    fs::create_directories(RestoreStore);
    fs::copy_file(Large + "ordwell.db", Backup, fs::copy_options::overwrite_existing);
    fs::copy_file(Large + "ordwell.db", RestoreStore + "ordwell.db",
                  fs::copy_options::overwrite_existing);
    const TCommand ShellCopy{
        {"sh", "-c", "cp \"$1\" \"$2\" && \"$3\" \"$2\" 'PRAGMA integrity_check'", "sh", Backup,
         Data + "/reports/restore-copy.db", Shell},
        {},
        "/dev/null"};
    PrintRow(
        "  ordwell --restore of the 200,000-item database / cp of the file + one PRAGMA "
        "integrity_check:",
        "ordwell", "cp+check", Alternate(Job(RestoreStore, {"--restore", Backup}), ShellCopy, 5),
        1.3, false);
    std::printf("    database %.1f MB\n", static_cast<double>(fs::file_size(Backup)) / 1048576.0);

    // The search's index is kept in a cache of the benchmark's own, made by the first
    // (unmeasured) run.
    TCommand Search = Job(Large, {"--search", "crash"});
    Search.Env["XDG_CACHE_HOME"] = Data + "/cache-process";
    const TCommand ShellLike{{Shell, Large + "ordwell.db",
                              "SELECT ID, SortDescription FROM Items WHERE SortDescription LIKE "
                              "'%crash%' OR Notes LIKE '%crash%'"},
                             {},
                             "/dev/null"};
    PrintRow(
        "  ordwell --search crash, 200,000 items, index kept / sqlite3, one LIKE scan of the "
        "same texts:",
        "ordwell", "sqlite3", Alternate(Search, ShellLike, 7), 0.5, false);

    const TCommand ShellVersion{{Shell, "--version"}, {}, "/dev/null"};
    PrintRow("  ordwell --version / sqlite3 --version:", "ordwell", "sqlite3",
             Alternate(Job(Tiny, {"--version"}), ShellVersion, 21), 3.0, true);
    PrintRow(
        "  ordwell --backup, tiny database / sqlite3 --version:", "ordwell", "sqlite3",
        Alternate(Job(Tiny, {"--backup", Data + "/reports/tiny.obk", "--force"}), ShellVersion, 21),
        3.0, true);
    PrintRow("  ordwell --export, tiny database / sqlite3 --version:", "ordwell", "sqlite3",
             Alternate(Job(Tiny, {"--export", "1", Data + "/reports/tiny.html", "--force"}),
                       ShellVersion, 21),
             3.0, true);
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "ordwell_process_bench: %s\n", Error.what());
    return 1;
  }
  return 0;
}
