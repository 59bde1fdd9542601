// The bar a list page shows after a delete ("Item 'Depth contours' deleted." with an Undo
// button), and the addresses that lead to it and back.
#pragma once

#include <cstdint>
#include <string>

class TKTParamList;
class TKCUndoHistory;

// The undo step the last write kept, 0 when none: compared before and after a delete, it
// tells whether the delete kept a step of its own.
std::uint64_t LastUndoStep(const TKCUndoHistory* History);

// ListUrl, with the bar for step Step when the delete kept one (Step differs from Before).
std::string AfterDeleteUrl(const std::string& ListUrl, const TKCUndoHistory* History,
                           std::uint64_t Before);

// Page with the bar at the top of its body when Query names a deleted step that is still the
// one to undo; else Page as it is.
std::string WithUndoBar(std::string Page, const TKTParamList& Query, const TKCUndoHistory* History);
