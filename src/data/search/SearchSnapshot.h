// What the search reads: the products and versions with their words, few enough to keep in
// memory; the items' index laid out in place (SearchBase.h: postings and each item's word
// numbers, no texts); and over it, the items this connection changed since the index was laid
// out, each with its words, in a small overlay. A result reads the texts it shows from the
// database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "data/records/DataType.h"
#include "data/search/SearchBase.h"

struct TKTSearchVersion {
  TKTVersion Version;
  std::int32_t SoftwareID = 0;
};

struct TKTSearchItem {
  TKTItem Item;
  std::int32_t SoftwareID = 0;
  std::int32_t VersionID = 0;
};

using TKTSearchKey = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

// The folded words of a row's two texts.
struct TKTSearchRowWords {
  std::vector<std::string> First;
  std::vector<std::string> Second;
};

// An item changed since the base was laid out, as it is now.
struct TKTSearchOverlayItem {
  TKTSearchItemFields Fields;
  std::string Description;
  TKTSearchRowWords Words;
};

struct TKTSearchSnapshot {
  // Products by ID, versions by product then ID, each with its words at the same place.
  TKTSoftwares Softwares;
  std::vector<TKTSearchVersion> Versions;
  std::vector<TKTSearchRowWords> SoftwareWords;
  std::vector<TKTSearchRowWords> VersionWords;
  std::unordered_map<std::int32_t, std::uint32_t> SoftwareByID;
  std::unordered_map<std::int32_t, std::uint32_t> VersionByID;

  std::shared_ptr<const TKCSearchBase> Base;
  // A flag for each of the base's items that changed or went since it was laid out; empty
  // while none did.
  std::vector<std::uint8_t> BaseGone;
  // The changed items as they are now, in the list's order, and each one's key by its ID.
  std::map<TKTSearchKey, TKTSearchOverlayItem> Overlay;
  std::unordered_map<std::int32_t, TKTSearchKey> OverlayKeys;

  const TKTSoftware* FindSoftware(std::int32_t ID) const;
  const TKTSearchVersion* FindVersion(std::int32_t ID) const;
  // Whether a page shows the row: a version's product exists, and so does an item's version,
  // under the item's product. The rows a delete left behind are the recover page's.
  bool VersionShown(std::int32_t SoftwareID) const;
  bool ItemShown(std::int32_t SoftwareID, std::int32_t VersionID) const;
  bool BaseItemGone(std::uint32_t Position) const {
    return !BaseGone.empty() && BaseGone[Position] != 0;
  }
  // Sorts the products and versions into their order, and reads their words and IDs again.
  void IndexRows();
};
