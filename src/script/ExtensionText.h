// The script text of an extension that exposes one object: a prologue reserving the class
// name, one native function per method and one variable per field and property holding the
// member's value at the time of writing. Lines are separated by "\n\r".
#pragma once

#include <string>
#include <string_view>

#include "script/TypeInfo.h"

// The whole text for the class described by Info, values read from Instance (an object of
// that class). A member that cannot be read raises the reading's error.
std::string BuildExtensionText(const TKTypeInfo& Info, void* Instance);

// Text as the body of a double-quoted script string literal that gives back exactly Text.
std::string ScriptStringBody(std::string_view Text);

// Fixed notation with two digits after a point, whatever the locale.
std::string FormatFixed2(long double Value);
