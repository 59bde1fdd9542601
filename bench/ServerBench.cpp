// The shared database, on a PostgreSQL server the benchmark starts and stops itself, with the
// interleaved database (20 products, 2,000 versions, 200,000 items) restored onto it:
//   - ordwell --restore of that database onto the server (one run: the time it takes);
//   - the report of product 1 (100 versions x 1,000 items) from the server against
//     "psql -H" writing the same rows with one statement;
//   - a version's items (1,000) read for its page from the server against the file store;
//   - 20 ordwell processes at once each importing 500 items (10,000 in all) into a database of
//     one product, against "pgbench -c 20 -t 500" running the item INSERT's text there, 10,000
//     single-row transactions.
// Pairs run alternately after one unmeasured run of each; the figures are medians. Without
// PostgreSQL the rows say why and are skipped.
// Usage: ordwell_server_bench ORDWELL

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchDataBase.h"
#include "BenchSupport.h"
#include "InterleavedDataBase.h"
#include "ProcessRuns.h"
#include "data/db/GlobalDataBase.h"
#include "data/postgres/PgConnection.h"
#include "data/records/ItemRows.h"
#include "data/sqlite/DataBase.h"
#include "pgserver/PgServer.h"
#include "process/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

constexpr int Clients = 20;
constexpr int ItemsPerClient = 500;

double Seconds(std::chrono::steady_clock::duration Time) {
  return std::chrono::duration<double>(Time).count();
}

// The time all Commands take when started at once (each must succeed).
TSample RunAtOnce(const std::vector<TCommand>& Commands) {
  const auto Start = std::chrono::steady_clock::now();
  std::vector<std::unique_ptr<TChildProcess>> Children;
  for (const TCommand& Command : Commands) {
    TChildOptions Options;
    Options.Args = Command.Args;
    Options.Env = Command.Env;
    Options.StdOut = Command.Output;
    Children.push_back(std::make_unique<TChildProcess>(Options));
  }
  double Peak = 0;
  for (const auto& Child : Children) {
    const TChildEnd End = Child->Wait();
    if (End.ExitCode != 0) throw std::runtime_error("failed: " + Commands[0].Args[0]);
    Peak = std::max(Peak, End.PeakMB);
  }
  return {Seconds(std::chrono::steady_clock::now() - Start), Peak};
}

// The median time of reading Version's items for its page on the database in GlobalDataBase.
double ItemsRead(std::int32_t Software, std::int32_t Version, int Runs) {
  std::vector<double> Times;
  for (int Run = 0; Run < Runs; ++Run) {
    const auto Start = std::chrono::steady_clock::now();
    std::size_t Bytes = 0;
    VisitAllItems(Software, Version,
                  [&Bytes](const TKTItemRow& Row) { Bytes += Row.SortDescription.size(); });
    Times.push_back(Seconds(std::chrono::steady_clock::now() - Start));
    if (Bytes == 0) throw std::runtime_error("the version has no items");
  }
  return Median(Times);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s ORDWELL\n", argv[0]);
    return 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string Ordwell = fs::absolute(argv[1]).string();
  std::printf("The shared database (a PostgreSQL server of the benchmark's own):\n");
  if (const std::string Why = TKTestPgServer::Missing(); !Why.empty()) {
    std::printf("  skipped: %s\n", Why.c_str());
    return 0;
  }
  try {
    const std::string Data = BenchDataFolder();
    const std::string Work = Data + "/server";
    fs::remove_all(Work);
    fs::create_directories(Work);
    // The jobs' settings and dated backups stay in the benchmark's folder.
    const std::map<std::string, std::string> Env = {{"XDG_CONFIG_HOME", Work + "/config"},
                                                    {"XDG_DATA_HOME", Work + "/data"}};
    const std::string Large = InterleavedStore(1) + "/ordwell.db";

    TKTestPgServer Server;
    const std::string Database = Server.NewDatabase();
    const std::string Uri = Server.Uri(Database);
    const std::string Host = Server.Host();
    PrintLoad();
    const TSample Restore = RunOnce({{Ordwell, "--database", Uri, "--restore", Large}, Env});
    std::printf("  ordwell --database URI --restore of the 200,000-item database: %.1f s\n",
                Restore.Seconds);

    const std::string Report = Work + "/report.html";
    const TCommand Export{{Ordwell, "--database", Uri, "--export",
                           std::to_string(InterleavedReportSoftware), Report, "--force"},
                          Env};
    const TCommand PsqlHtml{
        {"psql", "-X", "-q", "-H", "-h", Host, "-U", "ordwell_writer", "-d", Database, "-c",
         "SELECT * FROM ordwell.Items WHERE SoftwareID=" +
             std::to_string(InterleavedReportSoftware)},
        {},
        Work + "/psql.html"};
    PrintLoad();
    PrintRow(
        "  ordwell --database URI --export 1, 100 versions x 1,000 items of a 200,000-item "
        "table / psql -H of the same rows, one statement:",
        "ordwell", "psql", Alternate(Export, PsqlHtml, 5), 1.0, false);
    std::printf("    report %.1f MB, psql output %.1f MB\n",
                static_cast<double>(fs::file_size(Report)) / 1048576.0,
                static_cast<double>(fs::file_size(Work + "/psql.html")) / 1048576.0);

    // A version's items as its page reads them, from the file and from the server.
    {
      GlobalDataBase = std::make_unique<TSQLiteDatabase>(Large);
      const std::int32_t Version = std::stoi(GlobalDataBase->GetTableString(
          "SELECT VersionID FROM Items WHERE SoftwareID=" +
          std::to_string(InterleavedReportSoftware) + " ORDER BY ID LIMIT 1"));
      std::vector<double> File, OnServer;
      for (int Round = 0; Round < 5; ++Round) {
        GlobalDataBase = std::make_unique<TSQLiteDatabase>(Large);
        File.push_back(ItemsRead(InterleavedReportSoftware, Version, 5));
        GlobalDataBase = std::make_unique<TPgConnection>(Uri);
        OnServer.push_back(ItemsRead(InterleavedReportSoftware, Version, 5));
      }
      GlobalDataBase.reset();
      const double OfFile = Median(File), OfServer = Median(OnServer);
      PrintLoad();
      std::printf(
          "  a version's 1,000 items read for its page, server / file store:\n"
          "    time server %.2f ms / file %.2f ms = %.2f\n",
          OfServer * 1e3, OfFile * 1e3, OfServer / OfFile);
    }

    // A database of one product and version, its tables made by the program; each round of
    // adding items starts on a new one, since every import first backs up the whole database.
    const auto NewProduct = [&Server](int Items) {
      const std::string Name = Server.NewDatabase();
      TPgConnection(Server.Uri(Name));
      Server.Admin(
          "INSERT INTO ordwell.software(SoftwareName,CreatedTime,Status,Notes) "
          "VALUES('Imported',45000,0,'');"
          "INSERT INTO ordwell.versions(SoftwareID,VersionNumber,VersionString,VersionName,"
          "Status,StartTime,EndTime) VALUES(1,1,'1.0','First',0,45000,45001);"
          "INSERT INTO ordwell.Items(SoftwareID,VersionID,SortDescription,Notes,ItemType,Status,"
          "CreatedTime) SELECT 1,1,'Item '||n,'Notes of item '||n,n%3,n%2,45000 FROM "
          "generate_series(1," +
              std::to_string(Items) + ") AS n",
          Name);
      return Name;
    };
    // 500 items in one JSON file, written by the program.
    const std::string Json = Work + "/items.json";
    RunOnce({{Ordwell, "--database", Server.Uri(NewProduct(ItemsPerClient)), "--json", "1", Json},
             Env});
    const auto Imports = [&] {
      const std::string Name = NewProduct(0);
      return RunAtOnce(std::vector<TCommand>(
          Clients, TCommand{{Ordwell, "--database", Server.Uri(Name), "--import", Json}, Env}));
    };
    // The item INSERT's text with its values, as the import runs it for each item.
    const std::string Insert = Work + "/insert.sql";
    std::ofstream(Insert)
        << "INSERT INTO ordwell.Items(SoftwareID,VersionID,SortDescription,Notes,ItemType,"
           "Status,CreatedTime) VALUES(1,1,'Item','Notes of item',0,0,45000) RETURNING ID;\n";
    const auto Pgbench = [&] {
      return RunAtOnce(
          {{{"pgbench", "-n", "-h", Host, "-U", "ordwell_writer", "-c", std::to_string(Clients),
             "-j", "2", "-t", std::to_string(ItemsPerClient), "-f", Insert, NewProduct(0)},
            {}}});
    };
    Imports();
    Pgbench();
    std::vector<TSample> Ours, Anchor;
    for (int Run = 0; Run < 3; ++Run) {
      Ours.push_back(Imports());
      Anchor.push_back(Pgbench());
    }
    PrintLoad();
    PrintRow(
        "  20 ordwell --database URI --import at once, 500 items each (10,000 in all; each "
        "import backs the database up first) / pgbench -c 20 -t 500 of the item INSERT, one row "
        "per transaction:",
        "ordwell", "pgbench", {Summarise(Ours), Summarise(Anchor)}, 1.0, false);
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "ordwell_server_bench: %s\n", Error.what());
    return 1;
  }
  return 0;
}
