// A test suite (on TBase's fixture) with a PostgreSQL server of its own (one per suite, started on
// first use) and a new database for each test. Without PostgreSQL the tests are skipped, or fail
// when ORDWELL_REQUIRE_POSTGRES=1.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "pgserver/PgServer.h"

template <class TBase = ::testing::Test>
class TKPgTestOn : public TBase {
 protected:
  static void SetUpTestSuite() {
    if (TKTestPgServer::Missing().empty()) Server = std::make_unique<TKTestPgServer>();
  }
  static void TearDownTestSuite() { Server.reset(); }

  void SetUp() override {
    TBase::SetUp();
    if (this->HasFatalFailure()) return;
    const std::string Missing = TKTestPgServer::Missing();
    if (!Missing.empty()) {
      if (TKTestPgServer::Required()) FAIL() << Missing << " (ORDWELL_REQUIRE_POSTGRES=1)";
      GTEST_SKIP() << Missing;
    }
    FDatabase = Server->NewDatabase();
  }

  // The URI of this test's database as Role.
  std::string Uri(const std::string& Role = "ordwell_writer") const {
    return Server->Uri(FDatabase, Role);
  }

  static inline std::unique_ptr<TKTestPgServer> Server;
  std::string FDatabase;
};

using TKPgTest = TKPgTestOn<>;

// Where a suite on TKBothStoresOn keeps its data.
enum class TKStoreKind { File, Server };

// A suite (on TBase's fixture) that runs each of its tests on the database file and on a
// server: the server's case follows TKPgTestOn's rules, the file's needs no server.
template <class TBase>
class TKBothStoresOn : public TKPgTestOn<TBase>, public ::testing::WithParamInterface<TKStoreKind> {
 protected:
  void SetUp() override {
    if (OnServer())
      TKPgTestOn<TBase>::SetUp();
    else
      TBase::SetUp();
  }
  bool OnServer() const { return GetParam() == TKStoreKind::Server; }
};

// The cases' names: "File", "Server".
inline std::string StoreKindName(const ::testing::TestParamInfo<TKStoreKind>& Info) {
  return Info.param == TKStoreKind::File ? "File" : "Server";
}

// Instantiates Suite (on TKBothStoresOn) once on the file and once on a server.
#define ORDWELL_ON_BOTH_STORES(Suite)                                                              \
  INSTANTIATE_TEST_SUITE_P(Both, Suite, ::testing::Values(TKStoreKind::File, TKStoreKind::Server), \
                           StoreKindName)
