// The bar a list page shows after a delete ("Item 'Depth contours' deleted." with an Undo
// button), and how the page that answers a delete comes to show it.
#pragma once

#include <cstdint>
#include <string>

class TKTParamList;
class TKCUndoHistory;

// The undo step the last write kept, 0 when none: compared before and after a delete, it
// tells whether the delete kept a step of its own.
std::uint64_t LastUndoStep(const TKCUndoHistory* History);

// A delete is answered with its list's address alone; the step it kept waits here for the
// next page the browser asks for, which is that list. Kept by the window between requests (a
// command handler lives for one request).
class TKCUndoBarNote {
 public:
  // The delete answered with ListUrl kept step Step.
  void Keep(std::string ListUrl, std::uint64_t Step);
  // The step noted for Url, 0 when none. Taking it ends the note whatever Url is, so the list
  // opened again later shows no bar.
  std::uint64_t Take(const std::string& Url);

 private:
  std::string FListUrl;
  std::uint64_t FStep = 0;
};

// Notes the step the delete kept (the last step, when it differs from Before) for the list at
// ListUrl, the delete's answer. Nothing without a note or a step.
void NoteDeletedStep(TKCUndoBarNote* Note, const std::string& ListUrl,
                     const TKCUndoHistory* History, std::uint64_t Before);

// Page with the bar at the top of its body when the step to undo is NotedStep (the note taken
// for this load) or the step the address names ("DeletedStep", added by the page's script when
// a page with the bar goes on to its place); else Page as it is.
std::string WithUndoBar(std::string Page, const TKTParamList& Query, std::uint64_t NotedStep,
                        const TKCUndoHistory* History);
