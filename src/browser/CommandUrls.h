// The addresses of the program's pages and commands, and the item buttons' actions: the one
// place that spells them, for the command handler, the page builders, the window, the
// benchmarks and the tests. The page script builds its own in one function (ordwell.js).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/records/DataType.h"

// The scheme and host of the command addresses: what the window registers and what taking
// an address apart looks for.
inline constexpr std::string_view CommandScheme = "client";
inline constexpr std::string_view CommandHost = "Ordwell";

// Every command address starts with this.
inline constexpr const char* CommandUrlBase = "client://Ordwell/";
static_assert(
    [] {
      constexpr std::string_view Base = CommandUrlBase;
      constexpr std::size_t HostStart = CommandScheme.size() + 3;
      return Base.substr(0, CommandScheme.size()) == CommandScheme &&
             Base.substr(CommandScheme.size(), 3) == "://" &&
             Base.substr(HostStart, CommandHost.size()) == CommandHost &&
             Base.substr(HostStart + CommandHost.size()) == "/";
    }(),
    "CommandUrlBase is \"<CommandScheme>://<CommandHost>/\"");

// The address of the command Name ("GetSoftwareVersion", "AddItem", ...), with Query
// ("SoftwareID=3") after a "?" when there is one.
inline std::string CommandUrl(const std::string& Name, const std::string& Query = "") {
  std::string Url = CommandUrlBase + Name;
  if (!Query.empty()) Url += "?" + Query;
  return Url;
}

// The versions page of a software.
inline std::string VersionsPageUrl(std::int32_t SoftwareID) {
  return CommandUrl("GetSoftwareVersion", "SoftwareID=" + std::to_string(SoftwareID));
}

// The commands that only show a page: loading one again changes nothing, so the window may
// reopen it at its next start.
inline constexpr std::string_view PageCommands[] = {"GetSoftwareVersion", "GetSoftwareVersionItem"};

// The items page of a version.
inline std::string ItemsPageUrl(std::int32_t SoftwareID, std::int32_t VersionID) {
  return CommandUrl("GetSoftwareVersionItem", "SoftwareID=" + std::to_string(SoftwareID) +
                                                  "&VersionID=" + std::to_string(VersionID));
}

// The rest of the long list page kept under Number (TKCPageRest, PageRest.h): what that
// page's script asks for after its first screen is shown.
inline constexpr const char* PageRestCommand = "GetPageRest";
inline std::string PageRestUrl(std::uint64_t Number) {
  return CommandUrl(PageRestCommand, "Page=" + std::to_string(Number));
}

// The page of what deletes left behind.
inline std::string RecoverPageUrl() {
  return CommandUrl("Recover");
}

// A list page with the bar that takes back undo step Step. A delete's answer is the list
// alone; the page's script adds the step when a page showing the bar goes on to its place.
inline constexpr const char* DeletedStepParam = "DeletedStep";
inline std::string WithDeletedStep(const std::string& ListUrl, std::uint64_t Step) {
  return ListUrl + "&" + DeletedStepParam + "=" + std::to_string(Step);
}

// The actions of an item's buttons (the "action" of SetItemAction): 1 to 3 set the type,
// 4 to 6 the status.
enum TKTItemAction : std::int32_t {
  iaNeed = 1,
  iaBug = 2,
  iaFixed = 3,
  iaProcessing = 4,
  iaWaiting = 5,
  iaFinished = 6,
};

// The type an action sets, if it sets one.
inline std::optional<TKTItemType> ItemActionType(std::int32_t Action) {
  switch (Action) {
    case iaNeed:
      return itNeed;
    case iaBug:
      return itBug;
    case iaFixed:
      return itFixed;
    default:
      return std::nullopt;
  }
}

// The status an action sets, if it sets one.
inline std::optional<TKTStatus> ItemActionStatus(std::int32_t Action) {
  switch (Action) {
    case iaProcessing:
      return stProcessing;
    case iaWaiting:
      return stWaiting;
    case iaFinished:
      return stFinished;
    default:
      return std::nullopt;
  }
}

// The search results page for Query (as typed; written into the address percent-encoded).
inline std::string SearchPageUrl(std::string_view Query) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string Encoded;
  for (const char Char : Query) {
    const auto Byte = static_cast<unsigned char>(Char);
    if ((Byte >= 'A' && Byte <= 'Z') || (Byte >= 'a' && Byte <= 'z') ||
        (Byte >= '0' && Byte <= '9') || Byte == '-' || Byte == '_' || Byte == '.' || Byte == '~') {
      Encoded.push_back(Char);
    } else {
      Encoded.push_back('%');
      Encoded.push_back(Hex[Byte >> 4]);
      Encoded.push_back(Hex[Byte & 15]);
    }
  }
  return CommandUrl("Search", "q=" + Encoded);
}

// An item on its version's items page: the page selects the entry the fragment names and
// scrolls it into view.
inline std::string ItemOnPageUrl(std::int32_t SoftwareID, std::int32_t VersionID,
                                 std::int32_t ItemID) {
  return ItemsPageUrl(SoftwareID, VersionID) + "#Items" + std::to_string(ItemID);
}
