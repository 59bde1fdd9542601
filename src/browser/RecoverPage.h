// The recover page: what deletes left behind, one group per missing product or version, each
// with its Restore and Delete for good buttons (the page script asks before the delete).
#pragma once

#include <string>

std::string BuildRecoverPage();
