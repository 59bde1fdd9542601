#include "data/records/IDataAccess.h"

// Set by the store (data/Store.h) and the program's start; read by whoever needs the data.
std::shared_ptr<IKIDataAccess> GlobalDataAccess;
