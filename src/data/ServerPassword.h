// A server's password kept between runs in the desktop's secret store (libsecret: GNOME's
// keyring and the like), under the server's host, port, database and user. Without a secret
// service (no session bus, or none running on it) nothing is found and nothing is kept; the
// settings file never holds a password either way.
#pragma once

#include <optional>
#include <string>

#include "data/DataBaseAddress.h"

// The password kept for Address's login, if any.
std::optional<std::string> LookUpServerPassword(const TKTDataBaseAddress& Address);
// Keeps Password for Address's login; false when no secret store took it.
bool RememberServerPassword(const TKTDataBaseAddress& Address, const std::string& Password);
