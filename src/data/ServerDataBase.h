// The one way the store reaches a PostgreSQL server: a connection for a server address, and
// the password question it may need.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "data/DataBaseAddress.h"
#include "data/db/Connection.h"
#include "data/db/DbError.h"

// What a person typed when the server wanted a password, and whether it is to be kept in the
// secret store once the server took it.
struct TKTTypedPassword {
  std::string Password;
  bool Remember = false;
};
// Asked when the server wants a password that neither the address, ~/.pgpass nor the secret
// store gives: nothing when the question was cancelled. The window asks with a dialog; the
// command line has none to ask.
using TKTAskPassword = std::function<std::optional<TKTTypedPassword>(const TKTDataBaseAddress&)>;

// Opens a connection to the server Address names (not the file), with Password when it is not
// empty (else the address's own, ~/.pgpass or none). Raises EKDbPasswordNeeded when the server
// wants another password, EKDbException for every other failure.
// The socket on which Connection, a server's, hears the others' commits; -1 for a file's.
int ServerNoticeSocket(IKDbConnection& Connection);
// Makes Connection, a server's, again when it was lost (nothing for a file's or one that is
// up); raises EKDbException (dcLost) while the server cannot be reached.
void ReconnectServer(IKDbConnection& Connection);

std::unique_ptr<IKDbConnection> OpenServerDataBase(const TKTDataBaseAddress& Address,
                                                   const std::string& Password);
