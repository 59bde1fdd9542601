/*
 * Finds and keeps a server's password in the desktop's secret store through libsecret's
 * synchronous calls. One schema, built once, names the four attributes (host, port, database and
 * user) that both the lookup and the store pass from the address's login. A file address never
 * reaches the secret store. Any error libsecret reports is noted through NoteDropped and not
 * raised: the lookup then gives nothing and the store false.
 */
#include "data/ServerPassword.h"

#include <libsecret/secret.h>

#include <memory>
#include <stdexcept>

#include "base/ApplicationId.h"
#include "base/DroppedError.h"
#include "base/GLibPtr.h"

namespace {

const SecretSchema* LoginSchema() {
  // Static because the schema keeps Name's c_str pointer, so Name must live as long as the schema.
  static const std::string Name = std::string(ApplicationID) + ".ServerPassword";
  // The attribute list ends with a null name, as libsecret requires; the remaining fields stay
  // zero or null.
  static const SecretSchema Schema = {Name.c_str(),
                                      SECRET_SCHEMA_NONE,
                                      {{"host", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"port", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"database", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                       {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &Schema;
}

// A password libsecret handed over: wiped and freed on scope exit.
struct TSecretPasswordDeleter {
  void operator()(gchar* Password) const { secret_password_free(Password); }
};
using TSecretPasswordPtr = std::unique_ptr<gchar, TSecretPasswordDeleter>;

void NoteSecretFailure(const char* What, const TGErrorPtr& Error) {
  // A null Error means no failure, so nothing is noted.
  if (Error) NoteDropped(What, std::runtime_error(Error->message));
}

}  // namespace

std::optional<std::string> LookUpServerPassword(const TKTDataBaseAddress& Address) {
  // A file address has no login to key the secret by.
  if (Address.IsFile()) return std::nullopt;
  const TKTServerLogin Login = Address.Login();
  GError* Raw = nullptr;
  // The attribute pairs follow the schema's order and end with nullptr; only a secret whose four
  // values all match is found.
  TSecretPasswordPtr Found(secret_password_lookup_sync(
      LoginSchema(), nullptr, &Raw, "host", Login.Host.c_str(), "port", Login.Port.c_str(),
      "database", Login.DataBase.c_str(), "user", Login.User.c_str(), nullptr));
  // Taken over before any return, whether the lookup succeeded or failed.
  const TGErrorPtr Error(Raw);
  NoteSecretFailure("No secret store was reached", Error);
  if (!Found) return std::nullopt;
  // Copied out before Found frees libsecret's buffer at scope exit.
  return std::string(Found.get());
}

bool RememberServerPassword(const TKTDataBaseAddress& Address, const std::string& Password) {
  if (Address.IsFile()) return false;
  const TKTServerLogin Login = Address.Login();
  const std::string Label = "Ordwell: " + Address.Display();
  GError* Raw = nullptr;
  const gboolean Kept = secret_password_store_sync(
      LoginSchema(), SECRET_COLLECTION_DEFAULT, Label.c_str(), Password.c_str(), nullptr, &Raw,
      "host", Login.Host.c_str(), "port", Login.Port.c_str(), "database", Login.DataBase.c_str(),
      "user", Login.User.c_str(), nullptr);
  const TGErrorPtr Error(Raw);
  NoteSecretFailure("The password was not kept in the secret store", Error);
  // Only TRUE counts as kept; a failure already noted above gives false.
  return Kept == TRUE;
}
