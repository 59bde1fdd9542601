// The window's own actions and the browser component's event handlers.
#include <gio/gio.h>
#include <glib.h>

#include "base/ProgramDir.h"
#include "data/IDataAccess.h"
#include "ui/About.h"
#include "ui/AddSoftware.h"
#include "ui/ErrorDisplay.h"
#include "ui/Main.h"
#include "ui/Prompts.h"

void TKwMainForm::actNewSoftwareExecute() {
  TKTSoftware Software;
  TfrmSoftwareAction Form(Software, acAdd);
  Form.CenterOn(*this);
  if (Form.ShowModal() != mrOk) return;
  GlobalDataAccess->GetSoftwares()->InsertSoftware(Form.ToGetSoftware());
  RefreshSoftwareTree();
}

void TKwMainForm::actEditSoftwareExecute() {
  const TKTSoftwareNode* Node = SelectedSoftwareNode();
  if (!Node) return;
  const std::int32_t ID = Node->ID;
  auto Softwares = GlobalDataAccess->GetSoftwares();
  TKTSoftware Software;
  Softwares->GetSoftware(ID, Software);
  TfrmSoftwareAction Form(Software, acModify);
  Form.CenterOn(*this);
  if (Form.ShowModal() != mrOk) return;
  Softwares->UpdateSoftware(ID, Form.ToGetSoftware());
  RefreshSoftwareTree();
}

void TKwMainForm::actDeleteSoftwareExecute() {
  const TKTSoftwareNode* Node = SelectedSoftwareNode();
  if (!Node) return;
  const std::int32_t ID = Node->ID;
  const int Answer =
      ShowMessageBox({"To delete selected software:" + SelectedSoftwareName() + "?",
                      "Delete Software", Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_YES_NO});
  if (Answer == Gtk::RESPONSE_NO) return;
  const std::int32_t Code = GlobalDataAccess->GetSoftwares()->DeleteSoftware(ID);
  if (Code != 0) ErrorHook(Code);
  RefreshSoftwareTree();
}

void TKwMainForm::actExportExecute() {
  const TKTSoftwareNode* Node = SelectedSoftwareNode();
  if (!Node) return;
  Export(Node->ID);
}

void TKwMainForm::actStartPageExecute() {
  LoadStartPage();
}

void TKwMainForm::actContentExecute() {
  // Opened with the desktop's handler for the file; a missing file gives no message.
  gchar* Uri = g_filename_to_uri((ProgramDir() + "help.htm").c_str(), nullptr, nullptr);
  if (!Uri) return;
  GError* Error = nullptr;
  g_app_info_launch_default_for_uri(Uri, nullptr, &Error);
  if (Error) {
    g_log("Ordwell", G_LOG_LEVEL_DEBUG, "help.htm: %s", Error->message);
    g_error_free(Error);
  }
  g_free(Uri);
}

void TKwMainForm::actAboutExecute() {
  TFrmAbout Form;
  Form.CenterOn(*this);
  Form.ShowModal();
}

void TKwMainForm::actExitExecute() {
  close();
}

TCefRetval TKwMainForm::chrmInterfaceBeforeMenu() {
  return RV_HANDLED;
}

TCefRetval TKwMainForm::chrmInterfaceJsAlert(const std::string& Message) {
  ShowMessageBox({Message, ApplicationTitle, Gtk::MESSAGE_INFO, Gtk::BUTTONS_OK});
  return RV_HANDLED;
}

TCefRetval TKwMainForm::chrmInterfaceConsoleMessage(const std::string& Message,
                                                    const std::string& Source, int) {
  g_log("Ordwell", G_LOG_LEVEL_DEBUG, "%s-%s", Message.c_str(), Source.c_str());
  return RV_CONTINUE;
}

void TKwMainForm::BuildBrowser() {
  chrmInterface.OnBeforeMenu = [this] { return chrmInterfaceBeforeMenu(); };
  chrmInterface.OnJsAlert = [this](const std::string& Message) {
    return chrmInterfaceJsAlert(Message);
  };
  chrmInterface.OnConsoleMessage = [this](const std::string& Message, const std::string& Source,
                                          int Line) {
    return chrmInterfaceConsoleMessage(Message, Source, Line);
  };
  if (GtkWidget* View = chrmInterface.Widget()) {
    gtk_widget_set_hexpand(View, TRUE);
    gtk_widget_set_vexpand(View, TRUE);
    gtk_box_pack_start(GTK_BOX(pnlMain.gobj()), View, TRUE, TRUE, 0);
    gtk_widget_show(View);
  }
  // One pixel of the window's background below the page.
  pnlMain.set_margin_bottom(1);
}
