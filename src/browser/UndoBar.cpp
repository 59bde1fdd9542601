#include "browser/UndoBar.h"

#include "browser/CommandUrls.h"
#include "browser/PageWriter.h"
#include "browser/UrlParams.h"
#include "data/UndoHistory.h"

std::uint64_t LastUndoStep(const TKCUndoHistory* History) {
  const TKTUndoStep* Step = History != nullptr ? History->NextUndo() : nullptr;
  return Step != nullptr ? Step->Number : 0;
}

std::string AfterDeleteUrl(const std::string& ListUrl, const TKCUndoHistory* History,
                           std::uint64_t Before) {
  const std::uint64_t Step = LastUndoStep(History);
  return Step != 0 && Step != Before ? WithDeletedStep(ListUrl, Step) : ListUrl;
}

std::string WithUndoBar(std::string Page, const TKTParamList& Query,
                        const TKCUndoHistory* History) {
  const TKTUndoStep* Step = History != nullptr ? History->NextUndo() : nullptr;
  // A page opened again later (or after the change was undone) shows no bar.
  if (Step == nullptr || Query.Value(DeletedStepParam) != std::to_string(Step->Number)) return Page;
  const std::size_t Body = Page.find("<body>");
  if (Body == std::string::npos) return Page;
  std::string Bar = "<div class=\"UndoBar\" role=\"status\"><span>";
  AppendHtmlEscaped(Bar, DeletedText(Step->Name));
  Bar += "</span><button type=\"button\" onclick=\"UndoDeleted(" + std::to_string(Step->Number) +
         ")\">Undo</button></div>";
  Page.insert(Body + 6, Bar);
  return Page;
}
