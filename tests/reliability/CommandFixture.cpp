/*
 * Points the program's database folder at the test folder and checks that the file name it derives
 * equals DataBaseFile.
 */
#include "CommandFixture.h"

#include "data/sqlite/DataBase.h"

void TCommandFixture::SetUp() {
  BrowserTest::SetUp();
  SetDataBaseStoreDir(FFolder);
  ASSERT_EQ(GetDataBaseFileName(), DataBaseFile());
}
