/*
 * Opens a PostgreSQL server connection behind IKDbConnection, and reaches its socket and reconnect
 * through a downcast, so callers holding only the interface need not know the type.
 */
#include "data/ServerDataBase.h"

#include "data/postgres/PgConnection.h"

std::unique_ptr<IKDbConnection> OpenServerDataBase(const TKTDataBaseAddress& Address,
                                                   const std::string& Password) {
  return std::make_unique<TPgConnection>(Address.ConnectionText(), Password);
}

int ServerNoticeSocket(IKDbConnection& Connection) {
  // Any connection that is not a TPgConnection gives -1.
  auto* Server = dynamic_cast<TPgConnection*>(&Connection);
  return Server ? Server->Socket() : -1;
}

void ReconnectServer(IKDbConnection& Connection) {
  if (auto* Server = dynamic_cast<TPgConnection*>(&Connection)) Server->Reconnect();
}
