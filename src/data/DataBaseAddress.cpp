/*
 * Parses a database address from text into one of two server kinds, a libpq URI or a "service="
 * name, and later takes that text apart again on demand. An address keeps only its kind and its
 * text, so Password, WithoutPassword and Login each re-split the text with SplitUri and
 * QueryParameter. Parse is the only way in, and it checks every escape of the whole text once, so
 * the later decodes of its parts, which split only at non-hex characters, meet only whole escapes.
 * StoredDataBaseAddress and StoreDataBaseAddress move an address through one settings key, with
 * the password kept out of it.
 */
#include "data/DataBaseAddress.h"

#include <array>
#include <utility>

#include "base/KeyValueUtility.h"
#include "data/ServerPassword.h"
#include "data/postgres/PgAddress.h"
#include "data/sqlite/DataBase.h"

namespace {

// The settings key under which the address without its password is kept; the error
// StoredDataBaseAddress raises names it as well.
const char* const StoredAddressKey = "OrdwellDataBaseUri";
// libpq's own prefixes, matched as it matches them (case counts).
constexpr std::array<std::string_view, 2> UriSchemes{"postgresql://", "postgres://"};
// Matched only at the very start of the text, with case counting, so a leading blank would hide it
// were the text not trimmed first.
constexpr std::string_view ServicePrefix = "service=";

// The six ASCII whitespace characters, matched one by one, so no locale is consulted.
bool IsBlank(char Char) {
  return Char == ' ' || Char == '\t' || Char == '\n' || Char == '\r' || Char == '\f' ||
         Char == '\v';
}

std::string_view Trimmed(std::string_view Text) {
  while (!Text.empty() && IsBlank(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsBlank(Text.back())) Text.remove_suffix(1);
  return Text;
}

// Returns -1 for anything but a hex digit of either case, which PercentDecoded treats as a broken
// escape.
int HexValue(char Char) {
  if (Char >= '0' && Char <= '9') return Char - '0';
  if (Char >= 'a' && Char <= 'f') return Char - 'a' + 10;
  if (Char >= 'A' && Char <= 'F') return Char - 'A' + 10;
  return -1;
}

// libpq refuses a "%" not followed by two hex digits; so does the address, before connecting.
std::string PercentDecoded(std::string_view Text) {
  // Builds the result byte by byte; a decoded byte may be any value, '%' included, and is never
  // decoded a second time.
  std::string Out;
  for (std::size_t Index = 0; Index < Text.size(); ++Index) {
    if (Text[Index] != '%') {
      Out += Text[Index];
      continue;
    }
    // A position past the end counts as -1, so a "%" in either of the last two places is broken:
    // "ab%4" throws.
    const int High = Index + 1 < Text.size() ? HexValue(Text[Index + 1]) : -1;
    const int Low = Index + 2 < Text.size() ? HexValue(Text[Index + 2]) : -1;
    if (High < 0 || Low < 0)
      throw EKDataBaseAddress("The address has a \"%\" that is not followed by two hex digits");
    // E.g. "%2F": High 2, Low 15, 2*16+15 = 47, the byte '/'.
    Out += static_cast<char>(High * 16 + Low);
    // Skips both digits; the loop's ++Index then moves past the second one.
    Index += 2;
  }
  return Out;
}

std::size_t SchemeLength(std::string_view Text) {
  for (const std::string_view Scheme : UriSchemes) {
    if (Text.starts_with(Scheme)) return Scheme.size();
  }
  return 0;
}

// The parts of a URI a password can be in: the user information before "@" (libpq takes the
// first "@" before any "/"), and the "password" parameter of the query.
struct TKTUriParts {
  std::string_view Scheme;
  std::string_view User;
  // With its ":" when there is one, so that "user:@host" keeps meaning an empty password.
  std::string_view Password;
  std::string_view Rest;
};

TKTUriParts SplitUri(std::string_view Text) {
  TKTUriParts Parts;
  const std::size_t Length = SchemeLength(Text);
  Parts.Scheme = Text.substr(0, Length);
  std::string_view After = Text.substr(Length);
  const std::size_t Stop = After.find_first_of("@/");
  if (Stop != std::string_view::npos && After[Stop] == '@') {
    const std::string_view UserInfo = After.substr(0, Stop);
    const std::size_t Colon = UserInfo.find(':');
    Parts.User = UserInfo.substr(0, Colon);
    if (Colon != std::string_view::npos) Parts.Password = UserInfo.substr(Colon);
    After.remove_prefix(Stop + 1);
  }
  Parts.Rest = After;
  return Parts;
}

// The value of the query's parameter Name ("password="), percent-decoded; libpq takes the last
// one given.
std::string QueryParameter(std::string_view Rest, std::string_view Name) {
  // No '?' means no query, and the empty result is the same as a parameter given empty.
  const std::size_t Question = Rest.find('?');
  if (Question == std::string_view::npos) return "";
  std::string_view Query = Rest.substr(Question + 1);
  std::string Found;
  while (true) {
    const std::size_t Amp = Query.find('&');
    const std::string_view Parameter = Query.substr(0, Amp);
    // Name includes its "=", so "password=" cannot match a longer name that merely starts alike;
    // each later match overwrites, so "?password=a&password=b" gives "b".
    if (Parameter.starts_with(Name)) Found = PercentDecoded(Parameter.substr(Name.size()));
    if (Amp == std::string_view::npos) break;
    Query.remove_prefix(Amp + 1);
  }
  return Found;
}

}  // namespace

// Checks run in a fixed order: trim, emptiness, control characters (for both kinds), then either
// the service form or the scheme, blanks and escapes of a URI. A blank inside a service name is
// refused by its own loop below.
TKTDataBaseAddress TKTDataBaseAddress::Parse(std::string_view Text) {
  Text = Trimmed(Text);
  if (Text.empty()) throw EKDataBaseAddress("The database address is empty");
  for (const char Char : Text) {
    // The cast keeps bytes from 0x80 up, such as UTF-8 letters, from reading as negative and being
    // refused.
    if (static_cast<unsigned char>(Char) < 0x20 || Char == 0x7f)
      throw EKDataBaseAddress("The database address holds a control character");
  }
  if (Text.starts_with(ServicePrefix)) {
    const std::string_view Name = Text.substr(ServicePrefix.size());
    if (Name.empty())
      throw EKDataBaseAddress("\"service=\" needs the name of a service of the service file");
    // The name is the rest of the text as one word: "service=main" passes, while "service=a b" and
    // "service=a=b" throw.
    for (const char Char : Name) {
      if (IsBlank(Char) || Char == '=')
        throw EKDataBaseAddress("The service name \"" + std::string(Name) +
                                "\" holds a blank or \"=\": give one name, as service=NAME");
    }
    return TKTDataBaseAddress(TKind::Service, std::string(Text));
  }
  if (SchemeLength(Text) == 0) {
    const std::size_t Colon = Text.find("://");
    throw EKDataBaseAddress(
        (Colon != std::string_view::npos && Colon > 0
             ? "The scheme \"" + std::string(Text.substr(0, Colon)) + "\" is not PostgreSQL's"
             : std::string("The address is not a PostgreSQL address")) +
        ": give postgresql://HOST/DATABASE or service=NAME");
  }
  for (const char Char : Text) {
    if (IsBlank(Char))
      throw EKDataBaseAddress("The address holds a blank: write it as %20 in a URI");
  }
  // Every escape must be whole, whatever part it is in.
  PercentDecoded(Text);
  return TKTDataBaseAddress(TKind::Uri, std::string(Text));
}

std::string TKTDataBaseAddress::Password() const {
  if (FKind != TKind::Uri) return "";
  const TKTUriParts Parts = SplitUri(FText);
  const std::string InQuery = QueryParameter(Parts.Rest, "password=");
  if (!InQuery.empty()) return InQuery;
  // substr(1) drops the ':' SplitUri kept, so "u:@h" gives an empty password, the same as no
  // password.
  return Parts.Password.empty() ? "" : PercentDecoded(Parts.Password.substr(1));
}

// Only a URI is rewritten; a service text is returned as it is, and the file's text is empty.
std::string TKTDataBaseAddress::WithoutPassword() const {
  return FKind == TKind::Uri ? AddressWithoutPassword(FText) : FText;
}

TKTServerLogin TKTDataBaseAddress::Login() const {
  if (FKind == TKind::Service) return {FText, "", "", ""};
  if (FKind != TKind::Uri) return {};
  const TKTUriParts Parts = SplitUri(FText);
  const std::string_view Rest = Parts.Rest;
  // The host part ends at the first '/' or '?', whichever comes first.
  const std::string_view HostSpec = Rest.substr(0, Rest.find_first_of("/?"));
  TKTServerLogin Login;
  // The port follows the last ":" outside an IPv6 address's brackets; several hosts stay one
  // text, as they are one server to the person who wrote them.
  const std::size_t Bracket = HostSpec.rfind(']');
  const std::size_t Colon = HostSpec.rfind(':');
  // "[::1]:5432" gives Host "[::1]" and Port "5432"; in "[::1]" the last ':' is before the ']' so
  // all of it is Host; "a:1,b:2" has a ',' and stays one Host with no Port.
  if (HostSpec.find(',') == std::string_view::npos && Colon != std::string_view::npos &&
      (Bracket == std::string_view::npos || Colon > Bracket)) {
    Login.Host = PercentDecoded(HostSpec.substr(0, Colon));
    Login.Port = PercentDecoded(HostSpec.substr(Colon + 1));
  } else {
    Login.Host = PercentDecoded(HostSpec);
  }
  // With no '?', find returns npos, so any '/' starts the path; a '/' inside the query is not
  // taken as one.
  const std::size_t Slash = Rest.find('/');
  if (Slash != std::string_view::npos && Slash < Rest.find('?')) {
    const std::string_view Path = Rest.substr(Slash + 1);
    Login.DataBase = PercentDecoded(Path.substr(0, Path.find('?')));
  }
  Login.User = PercentDecoded(Parts.User);
  for (auto [Name, Field] :
       {std::pair{"host=", &Login.Host}, std::pair{"port=", &Login.Port},
        std::pair{"dbname=", &Login.DataBase}, std::pair{"user=", &Login.User}}) {
    const std::string Value = QueryParameter(Rest, Name);
    // An empty query value leaves the part as it was, so "?user=" keeps the user of the user
    // information.
    if (!Value.empty()) *Field = Value;
  }
  return Login;
}

// The file kind shows the database file's name rather than its empty text.
std::string TKTDataBaseAddress::Display() const {
  return IsFile() ? GetDataBaseFileName() : WithoutPassword();
}

// No key means the default file. A stored text passes the same checks as typed text, and a failure
// is raised again with the key's name in front.
TKTDataBaseAddress StoredDataBaseAddress() {
  if (!TKCRegistryKeyValue::HasKey(StoredAddressKey)) return {};
  const std::string Text = TKCRegistryKeyValue::GetKeyValue(StoredAddressKey);
  try {
    return TKTDataBaseAddress::Parse(Text);
  } catch (const EKDataBaseAddress& Error) {
    throw EKDataBaseAddress(std::string("The stored database address (") + StoredAddressKey +
                            ") cannot be used: " + Error.what());
  }
}

// Choosing the file deletes the key instead of storing an empty text, so StoredDataBaseAddress
// then finds no key and returns the file.
void StoreDataBaseAddress(const TKTDataBaseAddress& Address) {
  if (Address.IsFile()) {
    if (TKCRegistryKeyValue::HasKey(StoredAddressKey))
      TKCRegistryKeyValue::DeleteKey(StoredAddressKey);
    return;
  }
  TKCRegistryKeyValue::SetKeyValue(StoredAddressKey, Address.WithoutPassword(), true);
  // An empty password, including "u:@h", is never handed to RememberServerPassword.
  const std::string Password = Address.Password();
  // Without a secret service it is not kept: ~/.pgpass or the question gives it next time.
  if (!Password.empty()) RememberServerPassword(Address, Password);
}
