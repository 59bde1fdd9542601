// ordwell --search: the matching items of the open database as lines for scripts.
#pragma once

#include <ostream>
#include <string>

// One line per matching item: product name, version string, "#" and the item ID, type
// caption, status caption and short description, separated by tabs (tabs and line breaks
// inside a field become spaces). Returns 0 when some item matched, 1 when none did (nothing
// is written then).
int PrintSearchResults(const std::string& Query, std::ostream& Out);
