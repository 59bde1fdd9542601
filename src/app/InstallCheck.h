// --check-install: whether the files the window needs lie beside the `ordwell` program, so a
// package or an install can be checked without a display.
#pragma once

#include <string>

// The line that says where the files were found; raises naming each one that is missing.
std::string CheckInstall();
