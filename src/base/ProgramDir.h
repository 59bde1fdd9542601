// Where the running program lives: its pages and help file sit beside it.
#pragma once

#include <string>

// The folder of the running program file, with a trailing "/".
std::string ProgramDir();
// ProgramDir() + "Interfaces/".
std::string InterfacesDir();
