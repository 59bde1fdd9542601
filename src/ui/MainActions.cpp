// The window's own actions and the browser component's event handlers.
#include <glib.h>

#include "base/DroppedError.h"
#include "browser/CommandUrls.h"
#include "browser/OrdwellScheme.h"
#include "data/Store.h"
#include "ui/About.h"
#include "ui/AddSoftware.h"
#include "ui/EditGuard.h"
#include "ui/ErrorDisplay.h"
#include "ui/Main.h"
#include "ui/Prompts.h"

// Acts on the tree's selected row and does nothing without one; the guard's loader fills Software
// for that ID, and the form is built from what it holds.
void TKwMainForm::actEditSoftwareExecute() {
  const std::optional<TKTSoftwareNode> Node = SelectedSoftwareNode();
  if (!Node) return;
  const std::int32_t ID = Node->ID;
  auto Softwares = DataStore().Softwares();
  TKTSoftware Software;
  TKCEditGuard Guard({"Software", ID}, [&] { Softwares->GetSoftware(ID, Software); });
  TfrmSoftwareAction Form(Software, acModify);
  Form.OnSave = [&] {
    // The && stops at SavableNow, so when the database can't be written now, Guard.Save never runs
    // and the form gets false.
    return FPageServices.SavableNow("The software was not saved") &&
           Guard.Save([&] { return Softwares->UpdateSoftware(ID, Form.ToGetSoftware()); },
                      [] { return std::string(); }, "The software was not saved",
                      [&] { Form.Reload(Software); });
  };
  Form.CenterOn(*this);
  // Only an OK close announces a changed software list; a cancelled form leaves the tree and pages
  // alone.
  if (Form.ShowModal() != mrOk) return;
  FPageServices.SoftwareListChanged();
}

void TKwMainForm::actDeleteSoftwareExecute() {
  const std::optional<TKTSoftwareNode> Node = SelectedSoftwareNode();
  if (!Node) return;
  const std::int32_t ID = Node->ID;
  std::string Note;
  try {
    // The counts are only for the question; losing them doesn't stop the delete.
    Note = DataStore().SoftwareDeleteImpact(ID);
  } catch (const std::exception& Error) {
    // The question is asked all the same; the delete then says what is wrong.
    NoteDropped("The delete question goes without its counts", Error);
  }
  // For a software named "Tool" with a note, the text reads "To delete selected software:Tool?"
  // followed by a line break and the note.
  if (!Confirm("To delete selected software:" + SelectedSoftwareName() + "?" +
                   (Note.empty() ? "" : "\n" + Note),
               "Delete Software"))
    return;
  // The file is checked after the person answers, right before the write, so a database replaced
  // or removed during the question refuses the delete with its message.
  if (const std::string Change = CheckDataBaseFile(); !Change.empty()) {
    ShowErrorMessage("The software was not deleted: " + Change);
    return;
  }
  // A nonzero code goes to ErrorHook, yet the list-changed signal still goes out, so the tree is
  // read again either way.
  const std::int32_t Code = DataStore().Softwares()->DeleteSoftware(ID);
  if (Code != 0) ErrorHook(Code);
  FPageServices.SoftwareListChanged();
  // A page of the deleted software would only offer commands on what is gone.
  if (Code == 0 && ShownSoftwareID() == ID) LoadStartPage();
}

void TKwMainForm::actExportExecute() {
  const std::optional<TKTSoftwareNode> Node = SelectedSoftwareNode();
  if (!Node) return;
  Export(Node->ID);
}

void TKwMainForm::actReleaseNotesExecute() {
  const std::optional<TKTSoftwareNode> Node = SelectedSoftwareNode();
  if (!Node) return;
  ReleaseNotes(Node->ID);
}

void TKwMainForm::actStartPageExecute() {
  LoadStartPage();
}

void TKwMainForm::actContentExecute() {
  OpenHelp([this] { return FPageServices.ShowHelpHere(); });
}

void TKwMainForm::actAboutExecute() {
  TFrmAbout Form;
  Form.CenterOn(*this);
  Form.ShowModal();
}

void TKwMainForm::actExitExecute() {
  close();
}

// Every request for the page's context menu gets the same answer, whatever was clicked.
TCefRetval TKwMainForm::chrmInterfaceBeforeMenu() {
  return RV_HANDLED;
}

TCefRetval TKwMainForm::chrmInterfaceJsAlert(const std::string& Message) {
  ShowMessageBox({Message, ApplicationTitle, Gtk::MESSAGE_INFO, Gtk::BUTTONS_OK});
  return RV_HANDLED;
}

TCefRetval TKwMainForm::chrmInterfaceJsConfirm(const std::string& Message, bool& Confirmed) {
  Confirmed = Confirm(Message, ApplicationTitle, Gtk::BUTTONS_OK_CANCEL);
  return RV_HANDLED;
}

// The line number is ignored; the text and source go to the debug log as "message-source", and
// RV_CONTINUE leaves the component to go on with its own handling.
TCefRetval TKwMainForm::chrmInterfaceConsoleMessage(const std::string& Message,
                                                    const std::string& Source, int) {
  g_log("Ordwell", G_LOG_LEVEL_DEBUG, "%s-%s", Message.c_str(), Source.c_str());
  return RV_CONTINUE;
}

// Each handler is a lambda holding this, so the window must outlive the component's callbacks.
void TKwMainForm::BuildBrowser() {
  chrmInterface.OnBeforeMenu = [this] { return chrmInterfaceBeforeMenu(); };
  chrmInterface.OnJsAlert = [this](const std::string& Message) {
    return chrmInterfaceJsAlert(Message);
  };
  chrmInterface.OnJsConfirm = [this](const std::string& Message, bool& Confirmed) {
    return chrmInterfaceJsConfirm(Message, Confirmed);
  };
  chrmInterface.OnConsoleMessage = [this](const std::string& Message, const std::string& Source,
                                          int Line) {
    return chrmInterfaceConsoleMessage(Message, Source, Line);
  };
  chrmInterface.OnLoadEnd = [this] {
    // Links, back and forward, search results and reopened pages alike.
    FollowShownSoftware();
    // The tree follows the page before the start-up sequence learns that a load ended.
    FStartUp.LoadEnded();
  };
  // Without a native view, nothing is packed into pnlMain and only its margin is set.
  if (GtkWidget* View = chrmInterface.Widget()) {
    gtk_widget_set_hexpand(View, TRUE);
    gtk_widget_set_vexpand(View, TRUE);
    gtk_box_pack_start(GTK_BOX(pnlMain.gobj()), View, TRUE, TRUE, 0);
    gtk_widget_show(View);
  }
  // One pixel of the window's background below the page.
  pnlMain.set_margin_bottom(1);
}
