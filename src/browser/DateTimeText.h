// Date-time values as the user reads them.
#pragma once

#include <string>

#include "data/DataType.h"

// The locale's short date, a blank and its long time; at exactly midnight the date alone.
// Empty for a value outside the years 1 to 9999.
std::string DateTimeText(TDateTime Value);
