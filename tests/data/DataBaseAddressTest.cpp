// The database address: what text is taken as a server address, what it shows, and that its
// password never reaches the settings file; the store's door to another database, which
// leaves the database before open when the new one cannot be reached.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <optional>
#include <string>

#include "TestSupport.h"
#include "data/DataBaseAddress.h"
#include "data/ServerPassword.h"
#include "data/Store.h"
#include "support/Files.h"

namespace {

// One parse case: the text typed, the kind it must be read as, the text it must show (which
// WithoutPassword must also return), and the password it must yield, empty when the text has none.
struct TAddressCase {
  const char* Text;
  TKTDataBaseAddress::TKind Kind;
  const char* Display;
  const char* Password;
};

// The cases trace each rule. Blanks and tabs around the text are dropped. A percent-encoded
// password is decoded, so "s%40cret" gives "s@cret". An empty password leaves the user without a
// colon. An empty user before ":pw@" drops the whole user part. A password query parameter is cut
// out wherever it stands, together with its "&", or with the "?" when it is the only parameter.
TEST(DataBaseAddressTest, ServerAddressesAreTakenAndShownWithoutTheirPassword) {
  using K = TKTDataBaseAddress::TKind;
  const TAddressCase Cases[] = {
      {"postgresql://db.example.org/ordwell", K::Uri, "postgresql://db.example.org/ordwell", ""},
      {"postgres://localhost", K::Uri, "postgres://localhost", ""},
      {"postgresql://", K::Uri, "postgresql://", ""},
      {"  postgresql://h:5433/db?sslmode=verify-full&application_name=x\t", K::Uri,
       "postgresql://h:5433/db?sslmode=verify-full&application_name=x", ""},
      {"postgresql://ann:s%40cret@h/db", K::Uri, "postgresql://ann@h/db", "s@cret"},
      {"postgresql://ann:@h/db", K::Uri, "postgresql://ann@h/db", ""},
      {"postgresql://:pw@h/db", K::Uri, "postgresql://h/db", "pw"},
      {"postgresql://ann@h/db?password=p1&sslmode=require", K::Uri,
       "postgresql://ann@h/db?sslmode=require", "p1"},
      {"postgresql://h/db?sslmode=require&password=p2", K::Uri, "postgresql://h/db?sslmode=require",
       "p2"},
      {"postgresql://h/db?password=p3", K::Uri, "postgresql://h/db", "p3"},
      // An "@" after the first "/" is part of the database name, not a user.
      {"postgresql://h/db@x", K::Uri, "postgresql://h/db@x", ""},
      {"postgresql://[::1]:5432,h2:5433/db", K::Uri, "postgresql://[::1]:5432,h2:5433/db", ""},
      {"service=team", K::Service, "service=team", ""},
  };
  // Every case is checked through all four views, and each failure message names the input that
  // broke it.
  for (const TAddressCase& Case : Cases) {
    const TKTDataBaseAddress Address = TKTDataBaseAddress::Parse(Case.Text);
    EXPECT_EQ(Address.Kind(), Case.Kind) << Case.Text;
    EXPECT_EQ(Address.Display(), Case.Display) << Case.Text;
    EXPECT_EQ(Address.WithoutPassword(), Case.Display) << Case.Text;
    // The connection text must occur in the input as it was typed, so it is at most trimmed and
    // never rewritten without the password.
    EXPECT_EQ(Address.Password(), Case.Password) << Case.Text;
    // libpq is given the address as written, its password included.
    EXPECT_NE(std::string(Case.Text).find(Address.ConnectionText()), std::string::npos)
        << Case.Text;
  }
}

// Each text must throw EKDataBaseAddress, and its message must contain the reason. The match is on
// a fragment, so the words around the reason may change. Only the lower-case scheme is taken. Key
// and value forms other than "service=" are refused.
TEST(DataBaseAddressTest, TextThatIsNoServerAddressIsRefusedWithTheReason) {
  // Text is a std::string so that the case built with length 18 keeps its NUL byte; a const char*
  // would end the text there.
  const struct {
    std::string Text;
    const char* Reason;
  } Cases[] = {
      {"", "is empty"},
      {" \t ", "is empty"},
      {"mysql://h/db", "The scheme \"mysql\" is not PostgreSQL's"},
      {"POSTGRESQL://h/db", "The scheme \"POSTGRESQL\" is not PostgreSQL's"},
      {"host=h dbname=db", "is not a PostgreSQL address"},
      {"/home/ann/ordwell.db", "is not a PostgreSQL address"},
      {"service=", "needs the name"},
      {"service=a b", "holds a blank"},
      {"service=a=b", "holds a blank or \"=\""},
      {"postgresql://h/db\nx", "control character"},
      {std::string("postgresql://h/d\0b", 18), "control character"},
      {"postgresql://h/d\x7f", "control character"},
      {"postgresql://h/my db", "holds a blank"},
      {"postgresql://ann:50%@h/db", "two hex digits"},
  };
  for (const auto& Case : Cases) {
    // A Parse that returns counts as a failure. Any exception other than EKDataBaseAddress leaves
    // the loop and fails the test.
    try {
      TKTDataBaseAddress::Parse(Case.Text);
      ADD_FAILURE() << "taken: " << Case.Text;
    } catch (const EKDataBaseAddress& Error) {
      EXPECT_NE(std::string(Error.what()).find(Case.Reason), std::string::npos)
          << Case.Text << ": " << Error.what();
    }
  }
}

// Login splits an address into four parts. Percent codes are decoded in the database name
// ("t%20eam" becomes "t eam") and in query values ("%2Fvar%2Frun" becomes "/var/run"). Query host,
// user and port fill the parts the path leaves empty. A list of hosts stays whole in Host with
// Port empty. A bracketed IPv6 host keeps its brackets, and a service address goes whole into
// Host.
TEST(DataBaseAddressTest, ALoginNamesHostPortDataBaseAndUser) {
  const struct {
    const char* Text;
    TKTServerLogin Login;
  } Cases[] = {
      {"postgresql://ann:pw@db.example.org:5433/team?sslmode=require",
       {"db.example.org", "5433", "team", "ann"}},
      {"postgresql://db.example.org", {"db.example.org", "", "", ""}},
      {"postgresql://[::1]:6000/t%20eam", {"[::1]", "6000", "t eam", ""}},
      {"postgresql://[::1]/x", {"[::1]", "", "x", ""}},
      {"postgresql://a:1,b:2/x", {"a:1,b:2", "", "x", ""}},
      {"postgresql:///x?host=%2Fvar%2Frun&user=bob&port=7", {"/var/run", "7", "x", "bob"}},
      {"service=team", {"service=team", "", "", ""}},
  };
  for (const auto& Case : Cases) {
    const TKTServerLogin Login = TKTDataBaseAddress::Parse(Case.Text).Login();
    EXPECT_EQ(Login.Host, Case.Login.Host) << Case.Text;
    EXPECT_EQ(Login.Port, Case.Login.Port) << Case.Text;
    EXPECT_EQ(Login.DataBase, Case.Login.DataBase) << Case.Text;
    EXPECT_EQ(Login.User, Case.Login.User) << Case.Text;
  }
}

// While it lives the session bus leads nowhere, as in CI: no secret store is reached, and
// the user's own keyring is never written by a test.
class TNoSessionBus {
 public:
  // Saves the variable's current value and points it at a socket path that cannot exist; the last
  // argument 1 overwrites any value already set.
  TNoSessionBus() {
    const char* Before = getenv("DBUS_SESSION_BUS_ADDRESS");
    if (Before != nullptr) FBefore = Before;
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ordwell-no-bus", 1);
  }
  // Restores the saved value, or removes the variable when it was unset before, so later tests see
  // the environment as it was.
  ~TNoSessionBus() {
    if (FBefore)
      setenv("DBUS_SESSION_BUS_ADDRESS", FBefore->c_str(), 1);
    else
      unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

 private:
  // Empty when the variable was unset, which is kept apart from a variable that was set to an
  // empty text.
  std::optional<std::string> FBefore;
};

// Without a secret store nothing is found or kept, at once.
TEST(DataBaseAddressTest, WithoutASecretServiceNothingIsKeptAndNothingWaits) {
  TNoSessionBus NoBus;
  // The five-second limit checks that the missing bus fails at once, not after waiting out a
  // timeout.
  const auto Started = std::chrono::steady_clock::now();
  const TKTDataBaseAddress Address = TKTDataBaseAddress::Parse("postgresql://ann@h/db");
  EXPECT_FALSE(RememberServerPassword(Address, "pw"));
  EXPECT_FALSE(LookUpServerPassword(Address).has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - Started, std::chrono::seconds(5));
}

// Each test runs with the session bus unreachable. The member is built before the test body and
// destroyed only after TearDown.
class StoredAddressTest : public TDataBaseTest {
 protected:
  TNoSessionBus FNoBus;
  // Closes the store's connection and releases its data access before the base teardown runs, so
  // no open database is left to it.
  void TearDown() override {
    DataStore().CloseConnection();
    DataStore().ReleaseDataAccess();
    TDataBaseTest::TearDown();
  }
};

// Both the password in the user part and the one in the query must be absent from the settings
// file. Only the text without them is written under the address key, and reading it back gives the
// same display text.
TEST_F(StoredAddressTest, TheSettingsFileNeverHoldsThePassword) {
  EXPECT_TRUE(StoredDataBaseAddress().IsFile());
  StoreDataBaseAddress(TKTDataBaseAddress::Parse(
      "postgresql://ann:hunter2@h/db?password=swordfish&sslmode=require"));
  const std::string Settings = ReadFile(SettingsFile());
  EXPECT_EQ(Settings.find("hunter2"), std::string::npos) << Settings;
  EXPECT_EQ(Settings.find("swordfish"), std::string::npos) << Settings;
  EXPECT_NE(Settings.find("OrdwellDataBaseUri=postgresql://ann@h/db?sslmode=require"),
            std::string::npos)
      << Settings;
  EXPECT_EQ(StoredDataBaseAddress().Display(), "postgresql://ann@h/db?sslmode=require");

  // The file clears the choice.
  StoreDataBaseAddress(TKTDataBaseAddress());
  // Storing a default-built address removes the key, and the file becomes the choice again.
  EXPECT_TRUE(StoredDataBaseAddress().IsFile());
  EXPECT_EQ(ReadFile(SettingsFile()).find("OrdwellDataBaseUri"), std::string::npos);

  // A stored text that is no address (written by hand) is named, not taken for the file.
  TKCRegistryKeyValue::SetKeyValue("OrdwellDataBaseUri", "ftp://h", true);
  // A stored value that fails to parse throws, and the message must name the key so that the user
  // can find the bad entry.
  try {
    StoredDataBaseAddress();
    ADD_FAILURE() << "a bad stored address was taken";
  } catch (const EKDataBaseAddress& Error) {
    EXPECT_NE(std::string(Error.what()).find("OrdwellDataBaseUri"), std::string::npos);
  }
}

// A file database is open, holding one inserted row that can be undone. Switching to a server that
// cannot be reached must throw EKDbException. The store stays open on the same file, with its undo
// history and its row.
TEST_F(StoredAddressTest, AServerThatCannotBeReachedLeavesTheFileOpen) {
  CreateDataBase(GetDataBaseFileName());
  DataStore().Open();
  DataStore().StartDataAccess(true);
  TKTSoftware Kept;
  Kept.SoftwareName = "Kept";
  DataStore().Softwares()->InsertSoftware(Kept);
  ASSERT_TRUE(DataStore().History()->CanUndo());

  // Records whether UseDataBase asks for a password. The test expects no call, neither on the
  // failed switch nor on the return to the file.
  bool Asked = false;
  EXPECT_THROW(DataStore().UseDataBase(TKTDataBaseAddress::Parse("service=team"),
                                       [&](const TKTDataBaseAddress&) {
                                         Asked = true;
                                         return std::optional<TKTTypedPassword>({"pw", false});
                                       }),
               EKDbException);
  EXPECT_TRUE(DataStore().IsOpen());
  EXPECT_TRUE(DataStore().Address().IsFile());
  EXPECT_EQ(DataStore().Address().Display(), GetDataBaseFileName());
  EXPECT_TRUE(DataStore().History()->CanUndo());
  TKTSoftwares Softwares;
  DataStore().Softwares()->GetSoftwareList(Softwares);
  ASSERT_EQ(Softwares.size(), 1u);

  // Going back to the file while it is in use keeps it open, history and all.
  DataStore().UseDataBase(TKTDataBaseAddress());
  EXPECT_TRUE(DataStore().IsOpen());
  EXPECT_TRUE(DataStore().History()->CanUndo());
  EXPECT_FALSE(Asked);
}

}  // namespace
