// The JSON file of one or more products (docs/json-format.md): each table's columns as the
// members of its entries, shared by the export that writes them and the import that checks
// them.
#pragma once

#include <array>

// Raised by the import for an unknown "format"; the export writes this one.
inline constexpr int JsonFormatVersion = 1;

enum class TKTJsonKind {
  jkID,       // the row's own ID: 0 to 2147483647
  jkLink,     // the ID of the enclosing entry
  jkInteger,  // any 32-bit signed integer
  jkOrdinal,  // a status or item type: 0 to 2
  jkText,
  jkTime,  // the stored day number, with "<name>Text" in ISO 8601 beside it
};

struct TKTJsonColumn {
  const char* Name;
  TKTJsonKind Kind;
};

inline constexpr std::array<TKTJsonColumn, 5> JsonSoftwareColumns{{
    {"ID", TKTJsonKind::jkID},
    {"SoftwareName", TKTJsonKind::jkText},
    {"CreatedTime", TKTJsonKind::jkTime},
    {"Status", TKTJsonKind::jkOrdinal},
    {"Notes", TKTJsonKind::jkText},
}};

inline constexpr std::array<TKTJsonColumn, 8> JsonVersionColumns{{
    {"ID", TKTJsonKind::jkID},
    {"SoftwareID", TKTJsonKind::jkLink},
    {"VersionNumber", TKTJsonKind::jkInteger},
    {"VersionString", TKTJsonKind::jkText},
    {"VersionName", TKTJsonKind::jkText},
    {"Status", TKTJsonKind::jkOrdinal},
    {"StartTime", TKTJsonKind::jkTime},
    {"EndTime", TKTJsonKind::jkTime},
}};

inline constexpr std::array<TKTJsonColumn, 8> JsonItemColumns{{
    {"ID", TKTJsonKind::jkID},
    {"SoftwareID", TKTJsonKind::jkLink},
    {"VersionID", TKTJsonKind::jkLink},
    {"SortDescription", TKTJsonKind::jkText},
    {"Notes", TKTJsonKind::jkText},
    {"ItemType", TKTJsonKind::jkOrdinal},
    {"Status", TKTJsonKind::jkOrdinal},
    {"CreatedTime", TKTJsonKind::jkTime},
}};
