// Text compared as the program's own names are: letter case folded for ASCII letters only,
// whatever the locale (a Turkish locale would make "ID" and "id" differ).
#pragma once

#include <string_view>

// Equal when the texts differ at most in the letter case of ASCII letters.
bool SameTextAscii(std::string_view A, std::string_view B);
