// Which database the program works on: the file in the database folder (the default), or a
// PostgreSQL server, addressed by a connection URI (postgresql://user@host:port/db?params)
// or by a service of libpq's service file (service=NAME). The one home of reading such an
// address from text and of the password it may carry, which never reaches a screen, a log or
// the settings file.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// An address that cannot be used, with the reason (for the command line, the dialog and
// the stored setting alike).
class EKDataBaseAddress : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Whom a server's password belongs to: what the secret store keeps it under. A service's
// address has only its name (Host "service=NAME"); the rest comes from the service file.
struct TKTServerLogin {
  std::string Host;
  std::string Port;
  std::string DataBase;
  std::string User;
};

class TKTDataBaseAddress {
 public:
  enum class TKind { File, Uri, Service };

  // The file in the stored folder.
  TKTDataBaseAddress() = default;
  // A server address from Text as a person writes it (surrounding blanks dropped). Raises
  // EKDataBaseAddress when Text is empty, holds a control character, has another scheme, or
  // is a service= without a name.
  static TKTDataBaseAddress Parse(std::string_view Text);

  TKind Kind() const { return FKind; }
  bool IsFile() const { return FKind == TKind::File; }
  // What libpq connects with: the address as given, its password included. Empty for the file.
  const std::string& ConnectionText() const { return FText; }
  // The URI's password (percent-decoded), empty when it names none.
  std::string Password() const;
  // The address without its password, as the settings file stores it.
  std::string WithoutPassword() const;
  // The host, port, database and user the URI names (its parameters host=, port=, dbname=,
  // user= over its parts), each percent-decoded; empty ones are libpq's defaults.
  TKTServerLogin Login() const;
  // For the title, the status bar, messages and logs: the file's path, or the address
  // without its password.
  std::string Display() const;

  bool operator==(const TKTDataBaseAddress& Other) const {
    return FKind == Other.FKind && FText == Other.FText;
  }

 private:
  TKTDataBaseAddress(TKind Kind, std::string Text) : FKind(Kind), FText(std::move(Text)) {}

  TKind FKind = TKind::File;
  std::string FText;
};

// The stored choice ("OrdwellDataBaseUri" in the settings file): the server address without
// its password, or the file when none is stored. A stored text that is no address raises
// EKDataBaseAddress naming the setting.
TKTDataBaseAddress StoredDataBaseAddress();
// Stores Address (a server's without its password: a password it holds goes to the secret
// store, when one runs); the file clears the setting.
void StoreDataBaseAddress(const TKTDataBaseAddress& Address);
