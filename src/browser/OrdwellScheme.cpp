/*
 * Serves the program's command addresses. ProcessRequest splits an address, finds its command in
 * CommandTable with ASCII case ignored, and runs the handler. Each handler either writes an HTML
 * answer into FStream or asks the main window, through FRequestSchemeHandle, to act. Writes answer
 * through AnswerWrite or AnswerDelete, which show a failure page or report the change to the
 * window and send the browser on with a script. ReadResponse hands FStream's bytes out in pieces.
 * The help functions at the end choose the help address and open it with the desktop's default
 * program, or with the window's fallback.
 */
#include "browser/OrdwellScheme.h"

#include <gio/gio.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>

#include "base/AsciiText.h"
#include "base/DroppedError.h"
#include "base/GLibPtr.h"
#include "base/HtmlText.h"
#include "base/KeyValueUtility.h"
#include "base/ProgramDir.h"
#include "base/Utf8Text.h"
#include "browser/CommandUrls.h"
#include "browser/PageBuilders.h"
#include "browser/PageRest.h"
#include "browser/RecoverPage.h"
#include "browser/SearchPage.h"
#include "browser/UndoBar.h"
#include "browser/UrlParams.h"
#include "data/Store.h"
#include "data/records/IDataAccess.h"
#include "data/records/ItemsBulk.h"
#include "data/records/ReportHtml.h"

namespace {

// Why a page's add form is refused; the page script (ordwell.js, Ordwell.BlankRefusal) says
// the same words before sending.
constexpr const char* BlankDescriptionRefusal =
    "Type a short description: one made only of spaces is not accepted.";

// IsBlank is true for empty text, so an empty version string is refused, while an empty name
// passes. The version is checked first, so a form with both blank gets the version's message.
const char* BlankVersionRefusal(const TKTVersion& Version) {
  if (IsBlank(Version.VersionString))
    return "Type a version: one made only of spaces is not accepted.";
  if (!Version.VersionName.empty() && IsBlank(Version.VersionName))
    return "Type a name or leave it empty: one made only of spaces is not accepted.";
  return nullptr;
}

// A confirmation that sends the browser on to Url.
std::string RedirectAnswer(const char* Confirmation, const std::string& Url) {
  // The confirmation is plain text before the script, which then loads Url.
  return std::string(Confirmation) + "<script>location.href=\"" + Url + "\"</script>";
}

// Only the low byte is kept: 258 (0x102) becomes the status with value 2.
TKTStatus LowByteStatus(std::int32_t Value) {
  return static_cast<TKTStatus>(static_cast<std::uint8_t>(Value));
}

TKTItemType LowByteItemType(std::int32_t Value) {
  return static_cast<TKTItemType>(static_cast<std::uint8_t>(Value));
}

// An item button's action sets the type or the status; others do nothing.
std::int32_t ApplyItemAction(IKIItems& Items, std::int32_t ItemID, std::int32_t Action) {
  // Actions 1 to 3 set the type and 4 to 6 the status. Any other action, including the 0 read when
  // "action" is missing, stores nothing and gives 0, which AnswerWrite treats as success.
  if (const auto Type = ItemActionType(Action)) return Items.SetItemType(ItemID, *Type);
  if (const auto Status = ItemActionStatus(Action)) return Items.SetItemStatus(ItemID, *Status);
  return 0;
}

// The software or version an added item belongs to: -1 when not given. A value that is
// given but is no 32-bit number (4294967297, say) would file the item under -1, where no
// page lists it, so it is refused.
std::int32_t PostedItemOwner(const TKTParamList& Post, std::string_view Name) {
  const std::string Value = Post.Value(Name);
  const std::int32_t ID = ParamToInt(Value, -1);
  // Two different defaults tell an unreadable value from a real -1.
  if (!Value.empty() && ID == -1 && ParamToInt(Value, 0) != -1) {
    // An absent value gives -1 without complaint. "-1" reads as -1 under both defaults and passes.
    // "abc" reads as -1 and then 0, so it is refused.
    throw std::runtime_error("The item was not stored: its " + std::string(Name) +
                             " is not a valid number.");
  }
  return ID;
}

// The item buttons' actions for several items at once.
std::int32_t ApplyItemsAction(const TKTItemIDs& ItemIDs, std::int32_t Action, std::string& Error) {
  // The store fills Error on failure; an unknown action leaves it empty and gives 0.
  if (const auto Type = ItemActionType(Action))
    return DataStore().SetItemsType(ItemIDs, *Type, Error);
  if (const auto Status = ItemActionStatus(Action))
    return DataStore().SetItemsStatus(ItemIDs, *Status, Error);
  return 0;
}

// The list a command came from: its version's items, its product's versions, or the
// recover page.
std::string ListPageOf(const TKTParamList& Query) {
  // "SoftwareID=3&VersionID=7" leads to ItemsPageUrl(3, 7), and "SoftwareID=3" alone to the
  // versions page of 3. A refused write links back to the page found here.
  if (!Query.Has("SoftwareID")) return RecoverPageUrl();
  const std::int32_t SoftwareID = Query.IntValue("SoftwareID", 0);
  if (!Query.Has("VersionID")) return VersionsPageUrl(SoftwareID);
  return ItemsPageUrl(SoftwareID, Query.IntValue("VersionID", 0));
}

}  // namespace

std::size_t TKCMemoryStream::Read(void* Buffer, std::size_t Count) {
  // FPosition never passes the size, so once the bytes are used up each call copies 0.
  const std::size_t Copied = std::min(Count, FBytes.size() - FPosition);
  std::memcpy(Buffer, FBytes.data() + FPosition, Copied);
  FPosition += Copied;
  return Copied;
}

// The third column marks commands that write. ProcessRequest refuses those when CheckDataBaseFile
// reports a change; the pages, the search and the window's own commands go on.
const TKcOrdwellScheme::TCommandRow TKcOrdwellScheme::CommandTable[] = {
    {"AddVersion", &TKcOrdwellScheme::DoAddVersion, true},
    {"AddItem", &TKcOrdwellScheme::DoAddItem, true},
    {"GetSoftwareVersion", &TKcOrdwellScheme::DoGetSoftwareVersion, false},
    {"GetSoftwareVersionItem", &TKcOrdwellScheme::DoGetSoftwareVersionItem, false},
    {"DeleteVersion", &TKcOrdwellScheme::DoDeleteVersion, true},
    {"DeleteItem", &TKcOrdwellScheme::DoDeleteItem, true},
    {"EditVersion", &TKcOrdwellScheme::DoEditVersion, true},
    {"EditItem", &TKcOrdwellScheme::DoEditItem, true},
    {"AddSoftware", &TKcOrdwellScheme::DoAddSoftware, false},
    {"BackUp", &TKcOrdwellScheme::DoBackUp, false},
    {"GetHelp", &TKcOrdwellScheme::DoGetHelp, false},
    {"SynchronizeData", &TKcOrdwellScheme::DoSynchronizeData, false},
    {"UpdateItemStatus", &TKcOrdwellScheme::DoUpdateItemStatus, true},
    {"Export", &TKcOrdwellScheme::DoExport, false},
    {"ReleaseNotes", &TKcOrdwellScheme::DoReleaseNotes, false},
    {"MoveItems", &TKcOrdwellScheme::DoMoveItems, true},
    {"UpdateItemsStatus", &TKcOrdwellScheme::DoUpdateItemsStatus, true},
    {"DeleteItems", &TKcOrdwellScheme::DoDeleteItems, true},
    {"Recover", &TKcOrdwellScheme::DoRecover, false},
    {"RestoreOrphans", &TKcOrdwellScheme::DoRestoreOrphans, true},
    {"DeleteOrphans", &TKcOrdwellScheme::DoDeleteOrphans, true},
    {"Undo", &TKcOrdwellScheme::DoUndo, true},
    {"Search", &TKcOrdwellScheme::DoSearch, false},
    {PageRestCommand, &TKcOrdwellScheme::DoGetPageRest, false},
};

TKcOrdwellScheme::TKcOrdwellScheme(IKIOrdwellSchemeHandle* SchemeHandle, bool SyncMainThread)
    : TCefSchemeHandlerOwn(SyncMainThread), FRequestSchemeHandle(SchemeHandle) {}

bool TKcOrdwellScheme::ProcessRequest(const ICefRequest& Request, std::string& MimeType,
                                      std::int32_t& ResponseLength) {
  TKTParamList Params;
  // A fragment ("#Items42") names a place in the page, not a part of the command.
  const std::string Url = Request.GetUrl();
  // The fragment is cut before parsing, and ParseCommandUrl fills Params from the query and gives
  // the command name.
  const std::string Command = ParseCommandUrl(Url.substr(0, Url.find('#')), Params);
  // The first row whose name matches wins. An unknown command falls through and returns false.
  for (const TCommandRow& Row : CommandTable) {
    if (!SameTextAscii(Command, Row.Name)) continue;
    // The rest of a page is part of that page's load: the note is for the next page.
    TKCUndoBarNote* Note = FRequestSchemeHandle->UndoBarNote();
    // Take is given the address without its fragment, so ".../GetSoftwareVersionItem?...#Items42"
    // finds the step noted for that items page.
    if (Note != nullptr && Row.Run != &TKcOrdwellScheme::DoGetPageRest)
      FNotedStep = Note->Take(Url.substr(0, Url.find('#')));
    // The page's rows were read from the database as it was: when another program has
    // replaced it since, or it is gone, a write to them is refused, and a read goes on.
    const std::string Change = FRequestSchemeHandle->CheckDataBaseFile();
    bool Handled = true;
    // A refused write still counts as handled, so its failure page is what the browser gets.
    if (!Change.empty() && Row.Writes)
      SetFailureAnswer(1, Change, ListPageOf(Params));
    else
      Handled = (this->*Row.Run)(Request, Params);
    // A command that only asks the window to act sets no answer, and then neither MimeType nor
    // ResponseLength is set.
    if (FStream) {
      // ResponseLength is a signed 32-bit count, so a larger answer cannot be announced.
      if (FStream->Size() > static_cast<std::size_t>(INT32_MAX)) {
        throw std::runtime_error("The answer is too large.");
      }
      MimeType = "text/html";
      ResponseLength = static_cast<std::int32_t>(FStream->Size());
    }
    return Handled;
  }
  return false;
}

bool TKcOrdwellScheme::ReadResponse(void* DataOut, std::int32_t BytesToRead,
                                    std::int32_t& BytesRead) {
  if (!FStream) return true;
  // A negative BytesToRead is read as 0. Read returns no more than was asked, so the count fits
  // back into 32 bits.
  BytesRead = static_cast<std::int32_t>(
      FStream->Read(DataOut, static_cast<std::size_t>(std::max<std::int32_t>(BytesToRead, 0))));
  return true;
}

void TKcOrdwellScheme::SetHtmlAnswer(std::string Text) {
  FStream = std::make_unique<TKCMemoryStream>(std::move(Text));
}

void TKcOrdwellScheme::AnswerWrite(std::int32_t Result, const std::string& StoreMessage,
                                   const char* Confirmation, const std::string& NextUrl) {
  // 0 is success and any other value a failure. The window hears of the change only on success,
  // before the redirect is set.
  if (Result != 0) {
    SetFailureAnswer(Result, StoreMessage, NextUrl);
  } else {
    FRequestSchemeHandle->DataChanged();
    SetHtmlAnswer(RedirectAnswer(Confirmation, NextUrl));
  }
}

void TKcOrdwellScheme::AnswerDelete(std::int32_t Result, const std::string& StoreMessage,
                                    const std::string& ListUrl, std::uint64_t StepBefore) {
  // The step is noted before the answer is chosen, whatever Result is, with the history as it
  // stands after the delete.
  NoteDeletedStep(FRequestSchemeHandle->UndoBarNote(), ListUrl, DataStore().History(), StepBefore);
  AnswerWrite(Result, StoreMessage, "Added Success;", ListUrl);
}

void TKcOrdwellScheme::SetFailureAnswer(std::int32_t Result, const std::string& StoreMessage,
                                        const std::string& BackUrl, bool Say) {
  // With no message from the store, Result 5 reads "The data store reported error 5.".
  const std::string Message = !StoreMessage.empty()
                                  ? StoreMessage
                                  : "The data store reported error " + std::to_string(Result) + ".";
  if (Say) CefShowError(Message);
  // Message and address are escaped, so a store message cannot turn into markup.
  SetHtmlAnswer(
      "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>Not saved</title>"
      "<link rel=\"stylesheet\" href=\"files://Res/ordwell.css\"></head>"
      "<body class=\"Failure\"><h1>Not saved</h1><p>" +
      HtmlEscape(Message) + "</p><p><a href=\"" + HtmlEscape(BackUrl) +
      "\">Back to the list</a></p></body></html>\r\n");
}

bool TKcOrdwellScheme::DoAddVersion(const ICefRequest& Request, const TKTParamList&) {
  TKTVersion Version;
  TKTParamList Post;
  std::int32_t SoftwareID = -1;
  if (ReadPostParams(Request.GetPostData(), Post)) {
    Version.VersionString = DecodeParam(Post.Value("edtVersionString"));
    Version.VersionName = DecodeParam(Post.Value("edtVersionName"));
    // A missing rgStatus reads as 0. StartTime and EndTime are both set to the moment of adding.
    Version.Status = LowByteStatus(Post.IntValue("rgStatus", 0));
    Version.StartTime = OleDateNow();
    Version.EndTime = Version.StartTime;
    SoftwareID = Post.IntValue("SoftwareID", -1);
    if (SoftwareID < 0) throw std::runtime_error("Error Message");
    // The page's script says so before sending; this guards every other way in.
    const char* Refusal = BlankVersionRefusal(Version);
    if (Refusal != nullptr) {
      // Passing false means the refusal shows only on the page, with no error dialog; nothing is
      // stored.
      SetFailureAnswer(1, Refusal, VersionsPageUrl(SoftwareID), false);
      return true;
    }
    const std::int32_t Result = FRequestSchemeHandle->AddVersion(SoftwareID, Version);
    // The window performs the insert. The store's message is read only when the result is a
    // failure.
    AnswerWrite(Result, Result != 0 ? DataStore().Versions()->LastErrorMessage() : "",
                "Added Success;", VersionsPageUrl(SoftwareID));
    return true;
  }
  SetHtmlAnswer(RedirectAnswer("Added Success;", VersionsPageUrl(SoftwareID)));
  return true;
}

bool TKcOrdwellScheme::DoAddItem(const ICefRequest& Request, const TKTParamList&) {
  TKTItem Item;
  TKTParamList Post;
  std::int32_t SoftwareID = -1;
  std::int32_t VersionID = -1;
  if (ReadPostParams(Request.GetPostData(), Post)) {
    // A missing ItemType or rgStatus reads as 0 and is cut to its low byte.
    Item.ItemType = LowByteItemType(Post.IntValue("ItemType", 0));
    Item.Status = LowByteStatus(Post.IntValue("rgStatus", 0));
    Item.Notes = DecodeParam(Post.Value("edtNotes"));
    Item.SortDescription = DecodeParam(Post.Value("edtSortDescription"));
    Item.CreatedTime = OleDateNow();
    // Both owners are read before the blank check, so the refusal links back to the right items
    // page. An unreadable owner throws from here.
    SoftwareID = PostedItemOwner(Post, "SoftwareID");
    VersionID = PostedItemOwner(Post, "VersionID");
    if (IsBlank(Item.SortDescription)) {
      SetFailureAnswer(1, BlankDescriptionRefusal, ItemsPageUrl(SoftwareID, VersionID), false);
      return true;
    }
    const auto Items = DataStore().Items();
    // AnswerWrite reads the store's message only on failure, so it is passed in every case.
    const std::int32_t Result = Items->InsertItem(SoftwareID, VersionID, Item);
    AnswerWrite(Result, Items->LastErrorMessage(), "Added Success;",
                ItemsPageUrl(SoftwareID, VersionID));
    return true;
  }
  SetHtmlAnswer(RedirectAnswer("Added Success;", ItemsPageUrl(SoftwareID, VersionID)));
  return true;
}

bool TKcOrdwellScheme::DoGetSoftwareVersion(const ICefRequest&, const TKTParamList& Query) {
  // FNotedStep was taken in ProcessRequest for this exact address.
  SetHtmlAnswer(WithUndoBar(BuildVersionsPage(Query.IntValue("SoftwareID", 0)), Query, FNotedStep,
                            DataStore().History()));
  return true;
}

bool TKcOrdwellScheme::DoGetSoftwareVersionItem(const ICefRequest&, const TKTParamList& Query) {
  // Without ItemType in the address, every type is listed.
  const TKTItemType ItemType =
      Query.Has("ItemType") ? LowByteItemType(Query.IntValue("ItemType", 0)) : itAll;
  SetHtmlAnswer(
      WithUndoBar(BuildItemsPage(Query.IntValue("SoftwareID", 0), Query.IntValue("VersionID", 0),
                                 ItemType, FRequestSchemeHandle->PageRest()),
                  Query, FNotedStep, DataStore().History()));
  return true;
}

bool TKcOrdwellScheme::DoDeleteVersion(const ICefRequest&, const TKTParamList& Query) {
  // Without both IDs, nothing is deleted and no answer is set.
  if (!Query.Has("SoftwareID") || !Query.Has("VersionID")) return true;
  const std::int32_t SoftwareID = Query.IntValue("SoftwareID", 0);
  const auto Versions = DataStore().Versions();
  // The last undo step is read before the delete and handed to AnswerDelete together with the
  // history as it is afterwards.
  const std::uint64_t StepBefore = LastUndoStep(DataStore().History());
  const std::int32_t Result = Versions->DeleteVersion(Query.IntValue("VersionID", 0));
  AnswerDelete(Result, Versions->LastErrorMessage(), VersionsPageUrl(SoftwareID), StepBefore);
  return true;
}

bool TKcOrdwellScheme::DoDeleteItem(const ICefRequest&, const TKTParamList& Query) {
  if (!Query.Has("SoftwareID") || !Query.Has("VersionID") || !Query.Has("ItemID")) return true;
  const std::int32_t SoftwareID = Query.IntValue("SoftwareID", 0);
  const std::int32_t VersionID = Query.IntValue("VersionID", 0);
  const auto Items = DataStore().Items();
  const std::uint64_t StepBefore = LastUndoStep(DataStore().History());
  const std::int32_t Result = Items->DeleteItem(Query.IntValue("ItemID", 0));
  AnswerDelete(Result, Items->LastErrorMessage(), ItemsPageUrl(SoftwareID, VersionID), StepBefore);
  return true;
}

bool TKcOrdwellScheme::DoEditVersion(const ICefRequest&, const TKTParamList& Query) {
  if (!Query.Has("SoftwareID") || !Query.Has("VersionID")) return true;
  // The window does the editing; this command sets no answer of its own.
  FRequestSchemeHandle->EditVersion(Query.IntValue("SoftwareID", 0),
                                    Query.IntValue("VersionID", 0));
  return true;
}

bool TKcOrdwellScheme::DoEditItem(const ICefRequest&, const TKTParamList& Query) {
  if (!Query.Has("SoftwareID") || !Query.Has("VersionID") || !Query.Has("ItemID")) return true;
  FRequestSchemeHandle->EditItem(Query.IntValue("SoftwareID", 0), Query.IntValue("VersionID", 0),
                                 Query.IntValue("ItemID", 0));
  return true;
}

bool TKcOrdwellScheme::DoAddSoftware(const ICefRequest&, const TKTParamList&) {
  FRequestSchemeHandle->AddSoftware();
  return true;
}

bool TKcOrdwellScheme::DoBackUp(const ICefRequest&, const TKTParamList&) {
  FRequestSchemeHandle->BackUp();
  return true;
}

bool TKcOrdwellScheme::DoGetHelp(const ICefRequest&, const TKTParamList&) {
  OpenHelp([this] { return FRequestSchemeHandle->ShowHelpHere(); });
  return true;
}

bool TKcOrdwellScheme::DoSynchronizeData(const ICefRequest&, const TKTParamList&) {
  FRequestSchemeHandle->SynchronizeData();
  return true;
}

bool TKcOrdwellScheme::DoUpdateItemStatus(const ICefRequest&, const TKTParamList& Query) {
  // There is no presence check here, so a missing ID reads as 0.
  const std::int32_t SoftwareID = Query.IntValue("SoftwareID", 0);
  const std::int32_t VersionID = Query.IntValue("VersionID", 0);
  const std::int32_t ItemID = Query.IntValue("ItemID", 0);
  const auto Items = DataStore().Items();
  const std::int32_t Result = ApplyItemAction(*Items, ItemID, Query.IntValue("action", 0));
  AnswerWrite(Result, Items->LastErrorMessage(), "Update Success;",
              ItemsPageUrl(SoftwareID, VersionID));
  return true;
}

bool TKcOrdwellScheme::DoExport(const ICefRequest&, const TKTParamList& Query) {
  FRequestSchemeHandle->Export(Query.IntValue("SoftwareID", 0));
  return false;
}

// Like the export, the page gets no answer: the window shows what happened.
bool TKcOrdwellScheme::DoReleaseNotes(const ICefRequest&, const TKTParamList& Query) {
  FRequestSchemeHandle->ReleaseNotes(Query.IntValue("SoftwareID", 0));
  return false;
}

// The commands for the items chosen on the items page (ItemIDs: their IDs, comma-separated)
// come back to that page.
bool TKcOrdwellScheme::DoMoveItems(const ICefRequest&, const TKTParamList& Query) {
  // VersionID only names the page to come back to, while ToVersionID is where the items go.
  if (!Query.Has("SoftwareID") || !Query.Has("VersionID") || !Query.Has("ToVersionID")) return true;
  const std::int32_t SoftwareID = Query.IntValue("SoftwareID", 0);
  std::string Error;
  const TKTItemIDs ItemIDs = ParamToIDs(Query.Value("ItemIDs"));
  const std::int32_t Result =
      DataStore().MoveItems(SoftwareID, ItemIDs, Query.IntValue("ToVersionID", 0), Error);
  AnswerWrite(Result, Error, "Update Success;",
              ItemsPageUrl(SoftwareID, Query.IntValue("VersionID", 0)));
  return true;
}

bool TKcOrdwellScheme::DoUpdateItemsStatus(const ICefRequest&, const TKTParamList& Query) {
  std::string Error;
  const std::int32_t Result =
      ApplyItemsAction(ParamToIDs(Query.Value("ItemIDs")), Query.IntValue("action", 0), Error);
  AnswerWrite(Result, Error, "Update Success;",
              ItemsPageUrl(Query.IntValue("SoftwareID", 0), Query.IntValue("VersionID", 0)));
  return true;
}

bool TKcOrdwellScheme::DoDeleteItems(const ICefRequest&, const TKTParamList& Query) {
  if (!Query.Has("SoftwareID") || !Query.Has("VersionID") || !Query.Has("ItemIDs")) return true;
  std::string Error;
  const TKTItemIDs ItemIDs = ParamToIDs(Query.Value("ItemIDs"));
  const std::uint64_t StepBefore = LastUndoStep(DataStore().History());
  const std::int32_t Result = DataStore().DeleteItems(ItemIDs, Error);
  AnswerDelete(Result, Error,
               ItemsPageUrl(Query.IntValue("SoftwareID", 0), Query.IntValue("VersionID", 0)),
               StepBefore);
  return true;
}

bool TKcOrdwellScheme::DoRecover(const ICefRequest&, const TKTParamList&) {
  SetHtmlAnswer(BuildRecoverPage());
  return true;
}

bool TKcOrdwellScheme::DoRestoreOrphans(const ICefRequest&, const TKTParamList& Query) {
  return AnswerOrphanAction(Query, "Restored;",
                            [this](std::int32_t SoftwareID, std::int32_t VersionID) {
                              // A restore can bring products back, so the window lists them again;
                              // deleting orphans does not tell the window.
                              DataStore().RestoreOrphans(SoftwareID, VersionID);
                              FRequestSchemeHandle->SoftwareListChanged();
                            });
}

bool TKcOrdwellScheme::DoDeleteOrphans(const ICefRequest&, const TKTParamList& Query) {
  return AnswerOrphanAction(Query, "Deleted;", [](std::int32_t SoftwareID, std::int32_t VersionID) {
    DataStore().DeleteOrphans(SoftwareID, VersionID);
  });
}

// The group is named by its product, and by its version when a version is missing; a
// failure (the group changed meanwhile) is shown and the page lists what is left.
bool TKcOrdwellScheme::AnswerOrphanAction(const TKTParamList& Query, const char* Confirmation,
                                          const TOrphanAction& Act) {
  // Without SoftwareID, nothing happens. A missing VersionID reads as -1, which names the group by
  // its product alone.
  if (!Query.Has("SoftwareID")) return true;
  try {
    Act(Query.IntValue("SoftwareID", 0), Query.IntValue("VersionID", -1));
  } catch (const EKRecover& Error) {
    SetFailureAnswer(1, Error.what(), RecoverPageUrl());
    return true;
  }
  // Result 0 takes the success path, so DataChanged is called and the browser returns to the
  // recover page.
  AnswerWrite(0, "", Confirmation, RecoverPageUrl());
  return true;
}

bool TKcOrdwellScheme::DoUndo(const ICefRequest&, const TKTParamList& Query) {
  const std::int32_t SoftwareID = Query.IntValue("SoftwareID", 0);
  // Without VersionID the browser returns to the versions page; with it, to that version's items
  // page.
  const std::string Back = Query.Value("VersionID").empty()
                               ? VersionsPageUrl(SoftwareID)
                               : ItemsPageUrl(SoftwareID, Query.IntValue("VersionID", 0));
  TKCUndoHistory* History = DataStore().History();
  // Step must equal the latest step written in decimal: when the latest is 12, "Step=12" passes
  // and "Step=012" does not. A latest step of 0 means there is nothing to undo.
  if (LastUndoStep(History) == 0 || Query.Value("Step") != std::to_string(LastUndoStep(History))) {
    CefShowError(
        "This delete cannot be undone from the page any more: it was undone already, or a "
        "later change came after it. Edit > Undo takes back the latest change.");
  } else {
    try {
      // DataChanged is called only when Undo did not throw.
      History->Undo();
      FRequestSchemeHandle->DataChanged();
    } catch (const std::exception& Error) {
      CefShowError(Error.what());
    }
  }
  // The browser returns to its list whether or not the undo happened.
  SetHtmlAnswer(RedirectAnswer("Update Success;", Back));
  return true;
}

// Any text is a query: an escape that cannot be decoded is searched as it was written.
bool TKcOrdwellScheme::DoSearch(const ICefRequest&, const TKTParamList& Query) {
  const std::string Raw = Query.Value("q");
  std::string Text;
  try {
    // DecodeParam throws std::runtime_error on an escape it cannot decode, and then the raw text
    // from the address is searched.
    Text = DecodeParam(Raw);
  } catch (const std::runtime_error& Error) {
    NoteDropped("The query is searched as written", Error);
    Text = Raw;
  }
  SetHtmlAnswer(BuildSearchPage(Text, FRequestSchemeHandle->PageRest()));
  return true;
}

// The rest is read with the page it belongs to, so both show the database as it was then;
// a page built since has replaced it, and the page that asks too late gets nothing.
bool TKcOrdwellScheme::DoGetPageRest(const ICefRequest&, const TKTParamList& Query) {
  TKCPageRest* Rest = FRequestSchemeHandle->PageRest();
  const std::string Number = Query.Value("Page");
  std::optional<std::string> Markup;
  // Only a non-empty run of decimal digits reaches std::stoull; twenty or more digits can still
  // exceed 64 bits and make it throw std::out_of_range.
  if (Rest != nullptr && !Number.empty() &&
      Number.find_first_not_of("0123456789") == std::string::npos)
    Markup = Rest->Take(std::stoull(Number));
  // No content: the page reads itself again, whole.
  if (Markup) SetHtmlAnswer(std::move(*Markup));
  // The command counts as handled even when no markup was found.
  return true;
}

bool OpenHelp(const THelpFallback& Fallback) {
  return OpenHelpUrl(HelpUrl(), Fallback);
}

std::string HelpUrl() {
  static const std::string Key = "OrdwellHelpUrl";
  // A non-empty stored address wins over the help file beside the program.
  if (TKCRegistryKeyValue::HasKey(Key)) {
    std::string Url = TKCRegistryKeyValue::GetKeyValue(Key);
    if (!Url.empty()) return Url;
  }
  return HelpFileUrl();
}

std::string HelpFileUrl() {
  const std::string Path = ProgramDir() + "help.htm";
  // When g_filename_to_uri fails, the address is empty; it then has no scheme, and OpenHelpUrl
  // refuses it.
  const TGCharPtr Uri(g_filename_to_uri(Path.c_str(), nullptr, nullptr));
  return Uri ? std::string(Uri.get()) : std::string();
}

bool OpenHelpUrl(const std::string& Url, const THelpFallback& Fallback) {
  // Only http, https and file addresses are opened.
  if (!IsOpenableHelpUrl(Url)) {
    CefShowError("The help was not opened: \"" + Url + "\" is not a web or file address");
    return false;
  }
  GError* RawError = nullptr;
  // The GError is owned from here on. When the window's fallback shows the help, no error is
  // reported.
  if (g_app_info_launch_default_for_uri(Url.c_str(), nullptr, &RawError)) return true;
  const TGErrorPtr Error(RawError);
  if (Fallback && Fallback()) return true;
  CefShowError("The help at \"" + Url +
               "\" was not opened: " + (Error ? Error->message : "no program opens it"));
  return false;
}

bool IsOpenableHelpUrl(const std::string& Url) {
  // An address with no valid scheme, such as "help.htm", gives null and is refused. The scheme is
  // compared with ASCII case ignored, so "HTTPS" passes.
  const TGCharPtr Scheme(g_uri_parse_scheme(Url.c_str()));
  if (!Scheme) return false;
  const std::string Name = Scheme.get();
  return SameTextAscii(Name, "http") || SameTextAscii(Name, "https") || SameTextAscii(Name, "file");
}
