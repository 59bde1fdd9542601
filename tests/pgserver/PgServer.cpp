/*
 * Runs a throwaway PostgreSQL cluster for tests. The constructor finds the server programs, makes
 * a temporary folder, runs initdb into its data subfolder and starts the server through pg_ctl.
 * Every program is launched through RunAsServer in a TChildProcess, wrapped in runuser when the
 * tests run as root. The folder holds the data, the log, the Unix socket and, after EnableTls, the
 * tls certificates, and the destructor stops the server and removes the folder. FRunning keeps
 * Start and Stop from repeating themselves, and FTlsPort, once set, changes the options Start
 * passes and the port that Uri and Admin put in their connection strings.
 */
#include "pgserver/PgServer.h"

#include <arpa/inet.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "process/ChildProcess.h"

namespace {

namespace fs = std::filesystem;

// The server refuses to run as root, so a root test run hands it to this user.
const char* const ServerUser = "postgres";

// True only when all three programs the cluster needs are in Dir; both search paths in FindBinDir
// are checked with this.
bool HasTools(const fs::path& Dir) {
  return fs::exists(Dir / "initdb") && fs::exists(Dir / "pg_ctl") && fs::exists(Dir / "postgres");
}

// pg_config's folder of programs, else the newest /usr/lib/postgresql/*/bin; empty if none.
std::string FindBinDir() {
  // Only the first line of pg_config's output is used; when pg_config is absent no line is read,
  // and the search falls through to the directory scan.
  if (std::FILE* Pipe = popen("pg_config --bindir 2>/dev/null", "r")) {
    char Line[4096] = {};
    const bool Read = std::fgets(Line, sizeof Line, Pipe) != nullptr;
    pclose(Pipe);
    // fgets keeps the line feed, which the loop below strips along with trailing spaces so the
    // path can be tested.
    std::string Dir = Read ? Line : "";
    while (!Dir.empty() && (Dir.back() == '\n' || Dir.back() == ' ')) Dir.pop_back();
    if (!Dir.empty() && HasTools(Dir)) return Dir;
  }
  std::string Best;
  // With an error code, a missing /usr/lib/postgresql makes the loop run zero times instead of
  // throwing.
  std::error_code Error;
  for (const auto& Entry : fs::directory_iterator("/usr/lib/postgresql", Error)) {
    const fs::path Bin = Entry.path() / "bin";
    // Folder names are compared as integers, so 16 beats 9 where a string comparison would not.
    // Best's version is recovered from its parent folder: /usr/lib/postgresql/16/bin gives 16.
    if (HasTools(Bin) &&
        (Best.empty() || std::stoi(Entry.path().filename().string()) >
                             std::stoi(fs::path(Best).parent_path().filename().string())))
      Best = Bin.string();
  }
  return Best;
}

bool AsRoot() {
  return geteuid() == 0;
}

std::string ReadAll(const fs::path& File) {
  std::ifstream Stream(File);
  std::stringstream Text;
  Text << Stream.rdbuf();
  return Text.str();
}

struct TConnFree {
  void operator()(PGconn* Conn) const { PQfinish(Conn); }
};
struct TResultFree {
  void operator()(PGresult* Result) const { PQclear(Result); }
};

}  // namespace

// Checks the same conditions the constructor fails on, so a test can skip with this text before
// building a server.
std::string TKTestPgServer::Missing() {
  if (FindBinDir().empty())
    return "PostgreSQL is not installed (no initdb, pg_ctl and postgres from pg_config --bindir "
           "or /usr/lib/postgresql/*/bin): the tests of the PostgreSQL store were not run";
  if (AsRoot() && !getpwnam(ServerUser))
    return "running as root without a \"postgres\" user to run the server as";
  return std::string();
}

bool TKTestPgServer::Required() {
  // Only the exact text 1 counts; unset or any other value lets a missing server skip the tests.
  const char* Value = std::getenv("ORDWELL_REQUIRE_POSTGRES");
  return Value && std::string(Value) == "1";
}

TKTestPgServer::TKTestPgServer() : FBinDir(FindBinDir()) {
  if (FBinDir.empty()) throw std::runtime_error(Missing());
  // mkdtemp replaces the six X's in place, so Pattern becomes the real folder name.
  std::string Pattern = "/tmp/ordwell-pg-XXXXXX";  // short: a socket's path has 107 bytes
  if (!mkdtemp(Pattern.data())) throw std::runtime_error("mkdtemp failed");
  FFolder = Pattern;
  // As root, the server programs run as postgres through runuser, so that user must own the folder
  // to write the data, log and socket into it.
  if (AsRoot()) {
    const passwd* User = getpwnam(ServerUser);
    if (!User || chown(FFolder.c_str(), User->pw_uid, User->pw_gid) != 0) {
      fs::remove_all(FFolder);
      throw std::runtime_error("the test server's folder could not be given to postgres");
    }
  }
  // A failure at any step stops a server that may have started and removes the folder before
  // rethrowing, since no destructor runs for a constructor that throws.
  try {
    // Trust authentication lets any local role connect without a password, which Admin and Uri
    // rely on; --no-sync skips flushing to disk.
    RunTool("initdb", {"-D", FFolder + "/data", "-U", "postgres", "--auth=trust", "-E", "UTF8",
                       "--no-locale", "--no-sync"});
    Start();
    // Both roles exist from the start so that NewDatabase can make ordwell_writer the owner.
    Admin("CREATE ROLE ordwell_writer LOGIN; CREATE ROLE ordwell_reader LOGIN");
  } catch (...) {
    Stop();
    std::error_code Ignored;
    fs::remove_all(FFolder, Ignored);
    throw;
  }
}

TKTestPgServer::~TKTestPgServer() {
  // Stop throws when pg_ctl fails; the destructor only reports that and still removes the folder,
  // since it must not let an exception out.
  try {
    Stop();
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "The test server did not stop: %s\n", Error.what());
  }
  std::error_code Ignored;
  fs::remove_all(FFolder, Ignored);
}

void TKTestPgServer::RunTool(const std::string& Tool,
                             const std::vector<std::string>& Arguments) const {
  RunAsServer(FBinDir + "/" + Tool, Arguments);
}

void TKTestPgServer::RunAsServer(const std::string& Program,
                                 const std::vector<std::string>& Arguments) const {
  const std::string& Tool = Program;
  std::vector<std::string> Args;
  // As root, the program is prefixed with runuser so it runs as the server user; otherwise it runs
  // directly as this process.
  if (AsRoot()) Args = {"runuser", "-u", ServerUser, "--"};
  Args.push_back(Program);
  Args.insert(Args.end(), Arguments.begin(), Arguments.end());
  TChildOptions Options;
  Options.Args = Args;
  Options.WorkDir = FFolder;
  // The tools' own output is discarded; a failure is reported with the server's log instead.
  Options.StdOut = "/dev/null";
  Options.StdErr = "/dev/null";
  TChildProcess Child(Options);
  // A tool still running after 120 seconds is killed, and Wait reports it with exit code -1, which
  // the check below turns into an error.
  const TChildEnd End = Child.Wait(std::chrono::seconds(120));
  // The log is read on every failure, even of tools that never write it; ReadAll then gives empty
  // text if the file does not exist.
  if (End.ExitCode != 0)
    throw std::runtime_error(Tool + " ended with " + std::to_string(End.ExitCode) +
                             "; the server's log:\n" + ReadAll(FFolder + "/log"));
}

void TKTestPgServer::Start() {
  // A running server is left as it is, so callers may call Start more than once.
  if (FRunning) return;
  // The socket in the folder, TCP only on loopback with TLS once asked; durability is of no
  // use to a test.
  std::string Options = "-k " + FFolder + " -c fsync=off -c full_page_writes=off";
  // Without TLS the server listens on no TCP address at all, only on the socket in the folder.
  if (FTlsPort == 0) {
    Options += " -c listen_addresses=''";
  } else {
    // TLS uses the port EnableTls picked; that port also names the socket file, which is why Uri
    // and Admin pass it.
    Options += " -c listen_addresses=127.0.0.1 -p " + std::to_string(FTlsPort) +
               " -c ssl=on -c ssl_cert_file=" + FFolder +
               "/tls/server.crt -c ssl_key_file=" + FFolder + "/tls/server.key";
  }
  // With -w, pg_ctl waits up to 60 seconds until the server accepts connections, so FRunning is
  // set only once the server is usable; a failed start throws before that.
  RunTool("pg_ctl", {"-D", FFolder + "/data", "-l", FFolder + "/log", "-w", "-t", "60", "-o",
                     Options, "start"});
  FRunning = true;
}

void TKTestPgServer::MakeAuthority(const std::string& Name) const {
  const std::string Path = FFolder + "/tls/" + Name;
  // req -x509 makes a self-signed certificate and an unencrypted key in one step, valid for two
  // days.
  RunAsServer("/usr/bin/openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                                   "-subj", "/CN=Ordwell test authority " + Name, "-keyout",
                                   Path + ".key", "-out", Path + ".crt"});
}

void TKTestPgServer::EnableTls() {
  // A second call does nothing, keeping the port and certificates of the first.
  if (FTlsPort != 0) return;
  if (!fs::exists("/usr/bin/openssl")) throw std::runtime_error("openssl is not installed");
  // mkdir runs as the server user so that the server owns the tls folder; mode 700 shuts other
  // users out of it.
  RunAsServer("/bin/mkdir", {"-m", "700", FFolder + "/tls"});
  MakeAuthority("ca");
  const std::string Tls = FFolder + "/tls/";
  // A key and signing request for localhost, which the authority then signs, adding the
  // subjectAltName from names.ext.
  RunAsServer("/usr/bin/openssl", {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost",
                                   "-keyout", Tls + "server.key", "-out", Tls + "server.csr"});
  {
    std::ofstream Names(Tls + "names.ext");
    Names << "subjectAltName=DNS:localhost\n";
  }
  RunAsServer("/usr/bin/openssl", {"x509", "-req", "-in", Tls + "server.csr", "-CA", Tls + "ca.crt",
                                   "-CAkey", Tls + "ca.key", "-CAcreateserial", "-days", "2",
                                   "-extfile", Tls + "names.ext", "-out", Tls + "server.crt"});
  // A free loopback port: the one the system gives a socket bound to port 0.
  const int Probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t Length = sizeof Address;
  // Binding to port 0 makes the kernel choose a free port, and getsockname reads back which one.
  if (Probe < 0 || ::bind(Probe, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 ||
      ::getsockname(Probe, reinterpret_cast<sockaddr*>(&Address), &Length) != 0) {
    if (Probe >= 0) ::close(Probe);
    throw std::runtime_error("no free loopback port");
  }
  ::close(Probe);
  // sin_port is in network byte order.
  FTlsPort = ntohs(Address.sin_port);
  {
    // Over TCP only TLS is let in, as any role, as over the socket.
    std::ofstream Rules(FFolder + "/data/pg_hba.conf", std::ios::app);
    Rules << "hostssl all all 127.0.0.1/32 trust\n";
  }
  // The listen options and pg_hba.conf are read at start, so a running server is restarted to pick
  // them up.
  if (FRunning) {
    Stop();
    Start();
  }
}

std::string TKTestPgServer::StrangeAuthority() const {
  // Made once and reused, so repeated calls give the same file.
  if (!fs::exists(FFolder + "/tls/strange.crt")) MakeAuthority("strange");
  return FFolder + "/tls/strange.crt";
}

void TKTestPgServer::Stop() {
  // FRunning is cleared before pg_ctl runs, so a failed stop is not tried again by the destructor.
  if (!FRunning) return;
  FRunning = false;
  RunTool("pg_ctl", {"-D", FFolder + "/data", "-m", "fast", "-w", "-t", "60", "stop"});
}

std::string TKTestPgServer::NewDatabase() {
  // The counter keeps each name new within this cluster: ordwell_1, ordwell_2, and so on.
  const std::string Name = "ordwell_" + std::to_string(++FDatabases);
  Admin("CREATE DATABASE " + Name + " OWNER ordwell_writer");
  return Name;
}

std::string TKTestPgServer::Uri(const std::string& Database, const std::string& Role) const {
  // The socket's name carries the port, which TLS made one of its own.
  return "postgresql:///" + Database + "?host=" + FFolder + "&user=" + Role +
         (FTlsPort != 0 ? "&port=" + std::to_string(FTlsPort) : "");
}

// The host is the socket's folder, so libpq connects over the Unix socket as the superuser
// postgres, without a password.
void TKTestPgServer::Admin(const std::string& SQL, const std::string& Database) const {
  const std::string Address = "host=" + FFolder + " dbname=" + Database + " user=postgres" +
                              (FTlsPort != 0 ? " port=" + std::to_string(FTlsPort) : "");
  // Both libpq handles sit in unique_ptrs with their free functions, so they are released on every
  // throw below.
  const std::unique_ptr<PGconn, TConnFree> Conn(PQconnectdb(Address.c_str()));
  if (PQstatus(Conn.get()) != CONNECTION_OK)
    throw std::runtime_error("no superuser connection: " + std::string(PQerrorMessage(Conn.get())));
  // PQexec runs all the ';'-separated statements in one call; if one fails, the rest are skipped
  // and its error is returned.
  const std::unique_ptr<PGresult, TResultFree> Result(PQexec(Conn.get(), SQL.c_str()));
  const ExecStatusType Status = PQresultStatus(Result.get());
  if (Status != PGRES_COMMAND_OK && Status != PGRES_TUPLES_OK)
    throw std::runtime_error(SQL + ": " + PQresultErrorMessage(Result.get()));
}
