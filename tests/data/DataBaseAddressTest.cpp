// The database address: what text is taken as a server address, what it shows, and that its
// password never reaches the settings file; the store's door to another database, which
// leaves the database before open when the new one cannot be reached.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "data/DataBaseAddress.h"
#include "data/Store.h"
#include "support/Files.h"

namespace {

struct TAddressCase {
  const char* Text;
  TKTDataBaseAddress::TKind Kind;
  const char* Display;
  const char* Password;
};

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
  for (const TAddressCase& Case : Cases) {
    const TKTDataBaseAddress Address = TKTDataBaseAddress::Parse(Case.Text);
    EXPECT_EQ(Address.Kind(), Case.Kind) << Case.Text;
    EXPECT_EQ(Address.Display(), Case.Display) << Case.Text;
    EXPECT_EQ(Address.WithoutPassword(), Case.Display) << Case.Text;
    EXPECT_EQ(Address.Password(), Case.Password) << Case.Text;
    // libpq is given the address as written, its password included.
    EXPECT_NE(std::string(Case.Text).find(Address.ConnectionText()), std::string::npos)
        << Case.Text;
  }
}

TEST(DataBaseAddressTest, TextThatIsNoServerAddressIsRefusedWithTheReason) {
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
    try {
      TKTDataBaseAddress::Parse(Case.Text);
      ADD_FAILURE() << "taken: " << Case.Text;
    } catch (const EKDataBaseAddress& Error) {
      EXPECT_NE(std::string(Error.what()).find(Case.Reason), std::string::npos)
          << Case.Text << ": " << Error.what();
    }
  }
}

class StoredAddressTest : public TDataBaseTest {
 protected:
  void TearDown() override {
    DataStore().CloseConnection();
    DataStore().ReleaseDataAccess();
    TDataBaseTest::TearDown();
  }
};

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
  EXPECT_TRUE(StoredDataBaseAddress().IsFile());
  EXPECT_EQ(ReadFile(SettingsFile()).find("OrdwellDataBaseUri"), std::string::npos);

  // A stored text that is no address (written by hand) is named, not taken for the file.
  TKCRegistryKeyValue::SetKeyValue("OrdwellDataBaseUri", "ftp://h", true);
  try {
    StoredDataBaseAddress();
    ADD_FAILURE() << "a bad stored address was taken";
  } catch (const EKDataBaseAddress& Error) {
    EXPECT_NE(std::string(Error.what()).find("OrdwellDataBaseUri"), std::string::npos);
  }
}

TEST_F(StoredAddressTest, AServerThatCannotBeReachedLeavesTheFileOpen) {
  CreateDataBase(GetDataBaseFileName());
  DataStore().Open();
  DataStore().StartDataAccess(true);
  TKTSoftware Kept;
  Kept.SoftwareName = "Kept";
  DataStore().Softwares()->InsertSoftware(Kept);
  ASSERT_TRUE(DataStore().History()->CanUndo());

  bool Asked = false;
  EXPECT_THROW(DataStore().UseDataBase(TKTDataBaseAddress::Parse("service=team"),
                                       [&](const TKTDataBaseAddress&) {
                                         Asked = true;
                                         return std::optional<std::string>("pw");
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
