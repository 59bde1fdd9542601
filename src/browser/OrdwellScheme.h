// The handler of the "client" scheme: every request is a command, carried out against the
// data store or by the main window, answered with a page, a short confirmation, no body, or
// "not handled".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "browser/IOrdwellSchemeHandle.h"
#include "engine/SchemeRegistration.h"

class TKTParamList;

// An answer body read from its start in pieces.
class TKCMemoryStream {
 public:
  explicit TKCMemoryStream(std::string&& Bytes) : FBytes(std::move(Bytes)) {}
  std::size_t Size() const { return FBytes.size(); }
  // Copies up to Count bytes from the current position; returns the number copied.
  std::size_t Read(void* Buffer, std::size_t Count);

 private:
  std::string FBytes;
  std::size_t FPosition = 0;
};

class TKcOrdwellScheme : public TCefSchemeHandlerOwn {
 public:
  // SchemeHandle is not owned: the main window outlives every request.
  TKcOrdwellScheme(IKIOrdwellSchemeHandle* SchemeHandle, bool SyncMainThread);

  bool ProcessRequest(const ICefRequest& Request, std::string& MimeType,
                      std::int32_t& ResponseLength) override;
  bool ReadResponse(void* DataOut, std::int32_t BytesToRead, std::int32_t& BytesRead) override;

  // The body of this request: Text as UTF-8, MIME type "text/html".
  void SetHtmlAnswer(std::string Text);

  IKIOrdwellSchemeHandle* RequestSchemeHandle() const { return FRequestSchemeHandle; }

 private:
  using TCommand = bool (TKcOrdwellScheme::*)(const ICefRequest&, const TKTParamList&);
  struct TCommandRow {
    const char* Name;
    TCommand Run;
    // It writes, or opens a dialog that writes, to rows the page named.
    bool Writes;
  };
  static const TCommandRow CommandTable[];

  bool DoAddVersion(const ICefRequest& Request, const TKTParamList& Query);
  bool DoAddItem(const ICefRequest& Request, const TKTParamList& Query);
  bool DoGetSoftwareVersion(const ICefRequest& Request, const TKTParamList& Query);
  bool DoGetSoftwareVersionItem(const ICefRequest& Request, const TKTParamList& Query);
  bool DoDeleteVersion(const ICefRequest& Request, const TKTParamList& Query);
  bool DoDeleteItem(const ICefRequest& Request, const TKTParamList& Query);
  bool DoEditVersion(const ICefRequest& Request, const TKTParamList& Query);
  bool DoEditItem(const ICefRequest& Request, const TKTParamList& Query);
  bool DoAddSoftware(const ICefRequest& Request, const TKTParamList& Query);
  bool DoBackUp(const ICefRequest& Request, const TKTParamList& Query);
  bool DoGetHelp(const ICefRequest& Request, const TKTParamList& Query);
  bool DoSynchronizeData(const ICefRequest& Request, const TKTParamList& Query);
  bool DoUpdateItemStatus(const ICefRequest& Request, const TKTParamList& Query);
  bool DoExport(const ICefRequest& Request, const TKTParamList& Query);
  bool DoReleaseNotes(const ICefRequest& Request, const TKTParamList& Query);
  bool DoMoveItems(const ICefRequest& Request, const TKTParamList& Query);
  bool DoUpdateItemsStatus(const ICefRequest& Request, const TKTParamList& Query);
  bool DoDeleteItems(const ICefRequest& Request, const TKTParamList& Query);
  bool DoRecover(const ICefRequest& Request, const TKTParamList& Query);
  bool DoRestoreOrphans(const ICefRequest& Request, const TKTParamList& Query);
  bool DoDeleteOrphans(const ICefRequest& Request, const TKTParamList& Query);
  // The Undo of the bar shown after a delete: takes back step "Step" if it is still the last.
  bool DoUndo(const ICefRequest& Request, const TKTParamList& Query);
  bool DoSearch(const ICefRequest& Request, const TKTParamList& Query);
  // The rest of the list page just shown ("Page": the number it was kept under), asked for
  // by that page's script: part of that page's load, not a command of its own.
  bool DoGetPageRest(const ICefRequest& Request, const TKTParamList& Query);

  // The answer to a store write with result Result: the confirmation that sends the browser
  // to NextUrl, or on failure a page with the store's message and a link to NextUrl, the
  // message also going to the error box.
  void AnswerWrite(std::int32_t Result, const std::string& StoreMessage, const char* Confirmation,
                   const std::string& NextUrl);
  // Say: the message also goes to the error box (a refused form only says it on the page).
  void SetFailureAnswer(std::int32_t Result, const std::string& StoreMessage,
                        const std::string& BackUrl, bool Say = true);
  // AnswerWrite's answer to a delete, leading to the list at ListUrl; that list's next load
  // shows the bar of the step the delete kept (the last step, when it differs from
  // StepBefore).
  void AnswerDelete(std::int32_t Result, const std::string& StoreMessage,
                    const std::string& ListUrl, std::uint64_t StepBefore);
  // The recover page's Restore and Delete: Act on the group (SoftwareID, VersionID) of the
  // query, answered with Confirmation and the recover page.
  using TOrphanAction = std::function<void(std::int32_t SoftwareID, std::int32_t VersionID)>;
  bool AnswerOrphanAction(const TKTParamList& Query, const char* Confirmation,
                          const TOrphanAction& Act);

  IKIOrdwellSchemeHandle* const FRequestSchemeHandle;
  std::unique_ptr<TKCMemoryStream> FStream;
  // The undo step noted for this request's address by the delete answered last (0: none).
  std::uint64_t FNotedStep = 0;
};

// What shows the help when nothing on the desktop opens it; true when it did.
using THelpFallback = std::function<bool()>;
// Opens the help at HelpUrl(), for the F1 key and for a page's Help alike; when nothing opens
// it, Fallback shows it; when that cannot either, the error box says why and the result is
// false.
bool OpenHelp(const THelpFallback& Fallback = {});
// The address the help is opened at: the setting "OrdwellHelpUrl", else help.htm beside the
// program as a file URI.
std::string HelpUrl();
// help.htm beside the program as a file URI.
std::string HelpFileUrl();
// Hands Url to the desktop's handler for it, else to Fallback; when the address is refused or
// neither opens it, the error box says why and the result is false.
bool OpenHelpUrl(const std::string& Url, const THelpFallback& Fallback = {});
// Only web and local-file addresses are handed to the desktop.
bool IsOpenableHelpUrl(const std::string& Url);
