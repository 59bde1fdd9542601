#include "data/ServerDataBase.h"

std::unique_ptr<IKDbConnection> OpenServerDataBase(const TKTDataBaseAddress& Address,
                                                   const std::string& Password) {
  static_cast<void>(Address);
  static_cast<void>(Password);
  throw EKDbException("PostgreSQL support is not built in yet");
}
