/*
 * Remembers which undo step a delete made, and inserts an Undo bar for it after <body> when the
 * list page is built again. NoteDeletedStep compares the newest undo step with the one before the
 * delete. TKCUndoBarNote holds that step for one list URL until Take reads and clears it.
 * WithUndoBar shows the bar only while that step is still the next to undo.
 */
#include "browser/UndoBar.h"

#include "base/HtmlText.h"
#include "browser/CommandUrls.h"
#include "browser/PageWriter.h"
#include "browser/UrlParams.h"
#include "data/undo/UndoHistory.h"

std::uint64_t LastUndoStep(const TKCUndoHistory* History) {
  const TKTUndoStep* Step = History != nullptr ? History->NextUndo() : nullptr;
  return Step != nullptr ? Step->Number : 0;
}

void TKCUndoBarNote::Keep(std::string ListUrl, std::uint64_t Step) {
  FListUrl = std::move(ListUrl);
  FStep = Step;
}

std::uint64_t TKCUndoBarNote::Take(const std::string& Url) {
  // Take clears the note whatever the URL, so a note serves one page load at most, and any other
  // URL gets 0.
  const std::uint64_t Step = Url == FListUrl ? FStep : 0;
  FListUrl.clear();
  FStep = 0;
  return Step;
}

void NoteDeletedStep(TKCUndoBarNote* Note, const std::string& ListUrl,
                     const TKCUndoHistory* History, std::uint64_t Before) {
  const std::uint64_t Step = LastUndoStep(History);
  // A step of 0 means there is no step; a number equal to Before means the delete added no undo
  // step.
  if (Note != nullptr && Step != 0 && Step != Before) Note->Keep(ListUrl, Step);
}

std::string WithUndoBar(std::string Page, const TKTParamList& Query, std::uint64_t NotedStep,
                        const TKCUndoHistory* History) {
  const TKTUndoStep* Step = History != nullptr ? History->NextUndo() : nullptr;
  // After the change was undone, or a later one made, the bar would undo something else.
  if (Step == nullptr) return Page;
  const std::string Number = std::to_string(Step->Number);
  // The step may come from the note or from DeletedStepParam in the query; either one must equal
  // the current step's number.
  if (NotedStep != Step->Number && Query.Value(DeletedStepParam) != Number) return Page;
  const std::size_t Body = Page.find("<body>");
  if (Body == std::string::npos) return Page;
  std::string Bar = "<div class=\"UndoBar\" role=\"status\" data-step=\"" + Number + "\"><span>";
  AppendHtmlText(Bar, DeletedText(Step->Name));
  Bar +=
      "</span><button type=\"button\" onclick=\"UndoDeleted(" + Number + ")\">Undo</button></div>";
  // 6 is the length of "<body>", so the bar goes right after that tag; only a bare <body> tag is
  // matched.
  Page.insert(Body + 6, Bar);
  return Page;
}
