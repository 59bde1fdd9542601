/*
 * Defines the process-wide connection, which starts out empty.
 */
#include "data/db/GlobalDataBase.h"

std::unique_ptr<IKDbConnection> GlobalDataBase;
