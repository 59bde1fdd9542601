// Date-time values as the user reads them.
#pragma once

#include <string>

#include "data/DataType.h"

// The locale's short date, a blank and its long time; at exactly midnight the date alone.
std::string DateTimeText(TDateTime Value);
