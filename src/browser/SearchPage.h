// The search results page: the matching products, versions and items grouped product >
// version, the matched words marked, each item linking to its place on its items page. A
// search that names one item by number ("#10") and finds it answers with that item's place.
#pragma once

#include <cstddef>
#include <string>

class TKCPageRest;

// At most this many items are listed; the page says how many more matched.
inline constexpr std::size_t SearchPageItemLimit = 1000;

// Templates come from Folder (with a trailing "/"), by default the program's Interfaces
// folder. Query is the text as typed.
std::string BuildSearchPage(const std::string& Query);
std::string BuildSearchPage(const std::string& Query, const std::string& Folder);
// The page for the window: with Rest, more items than FirstScreenEntries are answered with the
// first screen's, the rest kept in Rest for the page's script (the template's {ResultsRest}
// names it). A template without {ResultsRest} gets every result.
std::string BuildSearchPage(const std::string& Query, TKCPageRest* Rest);
std::string BuildSearchPage(const std::string& Query, const std::string& Folder, TKCPageRest* Rest);
