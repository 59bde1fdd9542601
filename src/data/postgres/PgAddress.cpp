#include "data/postgres/PgAddress.h"

#include <string_view>

namespace {

bool IsUri(std::string_view Address) {
  return Address.starts_with("postgresql://") || Address.starts_with("postgres://");
}

std::string UriWithoutPassword(std::string Address) {
  const std::size_t Start = Address.find("://") + 3;
  // The user information ends at the last '@' before the path or the query.
  const std::size_t HostEnd = Address.find_first_of("/?", Start);
  const std::size_t At =
      Address.rfind('@', HostEnd == std::string::npos ? Address.size() : HostEnd);
  if (At != std::string::npos && At >= Start) {
    const std::size_t Colon = Address.find(':', Start);
    // Without a user name the "@" goes too: "postgresql://:secret@host" shows as its host.
    if (Colon == Start)
      Address.erase(Colon, At + 1 - Colon);
    else if (Colon != std::string::npos && Colon < At)
      Address.erase(Colon, At - Colon);
  }
  // A password among the query's parameters.
  const std::size_t Query = Address.find('?');
  if (Query == std::string::npos) return Address;
  std::string Kept;
  std::size_t Position = Query + 1;
  while (Position <= Address.size()) {
    std::size_t End = Address.find('&', Position);
    if (End == std::string::npos) End = Address.size();
    const std::string_view Pair(Address.data() + Position, End - Position);
    if (!Pair.empty() && !Pair.starts_with("password=") && Pair != "password") {
      Kept += Kept.empty() ? "" : "&";
      Kept += Pair;
    }
    Position = End + 1;
  }
  // With no parameter left the '?' is dropped too; empty pairs, as from "&&", are dropped.
  return Address.substr(0, Kept.empty() ? Query : Query + 1) + Kept;
}

// Keyword form: "key=value" pairs separated by blanks, a value possibly in single quotes with
// backslash escapes.
std::string KeywordsWithoutPassword(const std::string& Address) {
  // Example: "host=db password='a b' user=x" becomes "host=db user=x". A quoted value is passed
  // over to its closing quote, and a backslash skips the byte after it. Each kept pair is copied
  // from its key's start, so the spacing around '=' stays.
  std::string Kept;
  std::size_t Position = 0;
  while (Position < Address.size()) {
    while (Position < Address.size() && Address[Position] == ' ') ++Position;
    const std::size_t Start = Position;
    while (Position < Address.size() && Address[Position] != '=' && Address[Position] != ' ')
      ++Position;
    const std::string Key = Address.substr(Start, Position - Start);
    while (Position < Address.size() && Address[Position] == ' ') ++Position;
    if (Position < Address.size() && Address[Position] == '=') {
      ++Position;
      while (Position < Address.size() && Address[Position] == ' ') ++Position;
      if (Position < Address.size() && Address[Position] == '\'') {
        for (++Position; Position < Address.size() && Address[Position] != '\''; ++Position)
          if (Address[Position] == '\\') ++Position;
        ++Position;
      } else {
        while (Position < Address.size() && Address[Position] != ' ') ++Position;
      }
    }
    // A key with no '=' is kept as it stands; the password pair and empty keys are not.
    if (Key.empty() || Key == "password") continue;
    Kept += (Kept.empty() ? "" : " ") + Address.substr(Start, Position - Start);
  }
  return Kept;
}

}  // namespace

std::string AddressWithoutPassword(const std::string& Address) {
  return IsUri(Address) ? UriWithoutPassword(Address) : KeywordsWithoutPassword(Address);
}
