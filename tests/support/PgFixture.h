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
