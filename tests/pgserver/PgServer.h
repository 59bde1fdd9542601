// A PostgreSQL server of a test's own: a cluster made with initdb in a temporary folder,
// listening on a Unix socket in that folder (and, once asked, on loopback TCP with TLS),
// stopped and removed at the end. As root the
// server runs as the unprivileged "postgres" user, which owns the folder.
#pragma once

#include <string>
#include <vector>

class TKTestPgServer {
 public:
  // Why no server can run here (PostgreSQL not installed...), or empty when one can.
  static std::string Missing();
  // Whether a test must fail instead of being skipped when Missing() says why
  // (ORDWELL_REQUIRE_POSTGRES=1, which CI sets).
  static bool Required();

  // Makes the cluster and starts it, with the roles ordwell_writer and ordwell_reader; raises
  // std::runtime_error with the server's log when it cannot.
  TKTestPgServer();
  ~TKTestPgServer();
  TKTestPgServer(const TKTestPgServer&) = delete;
  TKTestPgServer& operator=(const TKTestPgServer&) = delete;

  void Start();
  // pg_ctl's fast shutdown: open connections are ended.
  void Stop();

  // A new empty database owned by ordwell_writer; its name.
  std::string NewDatabase();
  // The URI that reaches Database as Role.
  std::string Uri(const std::string& Database, const std::string& Role = "ordwell_writer") const;
  // The folder of the server's socket: the host a client program is given.
  const std::string& Host() const { return FFolder; }
  // Runs SQL (statements separated by ';') as the superuser on Database.
  void Admin(const std::string& SQL, const std::string& Database = "postgres") const;

  // From the next Start on, the server also listens on loopback TCP with TLS, its certificate
  // (for "localhost" only) signed by an authority made in the folder; restarts it when running.
  // Raises std::runtime_error when openssl cannot make them.
  void EnableTls();
  // The TCP port (the socket's too from then on) and the authority's certificate file, once
  // EnableTls ran.
  int TlsPort() const { return FTlsPort; }
  std::string TlsAuthority() const { return FFolder + "/tls/ca.crt"; }
  // Makes another authority's certificate in the folder, one that signed nothing of this
  // server's; its file.
  std::string StrangeAuthority() const;

 private:
  // Runs a server program (as the server's user when root), raising with the log on failure.
  void RunTool(const std::string& Tool, const std::vector<std::string>& Arguments) const;

  // Runs Program with Arguments (as the server's user when root), raising on failure.
  void RunAsServer(const std::string& Program, const std::vector<std::string>& Arguments) const;
  // A self-signed authority Name.key/Name.crt in the tls folder.
  void MakeAuthority(const std::string& Name) const;

  std::string FBinDir;
  int FTlsPort = 0;
  std::string FFolder;
  bool FRunning = false;
  int FDatabases = 0;
};
