// The one process-wide connection: the database opens it (data/sqlite's OpenDataBase), the
// store closes it, and the rooms reach it as the interface whatever database is behind it.
#pragma once

#include <memory>

#include "data/db/Connection.h"

extern std::unique_ptr<IKDbConnection> GlobalDataBase;
