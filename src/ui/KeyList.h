// The text of an action's keys: blank-separated accelerators ("<Control>question F1").
#pragma once

#include <gdkmm/types.h>

#include <string>
#include <utility>
#include <vector>

using TKTKey = std::pair<guint, Gdk::ModifierType>;

// Each accelerator of Keys, in order; one that does not parse is left out.
std::vector<TKTKey> ParseKeys(const std::string& Keys);
// Whether the key Key with Modifiers, as a key event brings them, is one of Keys.
bool IsOneOfKeys(const std::string& Keys, guint Key, guint Modifiers);
