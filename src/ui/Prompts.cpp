#include "ui/Prompts.h"

#include <gtkmm/filechooserdialog.h>
#include <gtkmm/stock.h>

#include <filesystem>

#include "ui/ModalResult.h"

namespace {

TKTMessageBoxHook& MessageBoxHook() {
  static TKTMessageBoxHook Hook;
  return Hook;
}

TKTSaveDialogHook& SaveDialogHook() {
  static TKTSaveDialogHook Hook;
  return Hook;
}

TKTModalHook& ModalHook() {
  static TKTModalHook Hook;
  return Hook;
}

// The window that a new dialog is centred on: the active top-level window, if any.
Gtk::Window* ActiveWindow() {
  for (Gtk::Window* Window : Gtk::Window::list_toplevels()) {
    if (Window->is_active()) return Window;
  }
  return nullptr;
}

int RealMessageBox(const TKTMessageBoxRequest& Request) {
  Gtk::MessageDialog Dialog(Request.Text, false, Request.Type, Request.Buttons, true);
  Dialog.set_title(Request.Caption);
  if (Gtk::Window* Parent = ActiveWindow()) Dialog.set_transient_for(*Parent);
  return Dialog.run();
}

std::optional<std::string> RealSaveDialog(const TKTSaveDialogRequest& Request) {
  Gtk::FileChooserDialog Dialog(Request.Title, Gtk::FILE_CHOOSER_ACTION_SAVE);
  if (Gtk::Window* Parent = ActiveWindow()) Dialog.set_transient_for(*Parent);
  Dialog.add_button("_Cancel", Gtk::RESPONSE_CANCEL);
  Dialog.add_button("_Save", Gtk::RESPONSE_ACCEPT);
  Dialog.set_default_response(Gtk::RESPONSE_ACCEPT);
  // Whether an existing file is replaced is the caller's decision.
  Dialog.set_do_overwrite_confirmation(false);
  Dialog.set_current_name(Request.FileName);
  auto Filter = Gtk::FileFilter::create();
  Filter->set_name(Request.FilterName);
  Filter->add_pattern(Request.FilterPattern);
  Dialog.add_filter(Filter);
  if (Dialog.run() != Gtk::RESPONSE_ACCEPT) return std::nullopt;
  std::string Name = Dialog.get_filename();
  if (Name.empty()) return std::nullopt;
  return Name;
}

}  // namespace

void SetMessageBoxHook(TKTMessageBoxHook Hook) {
  MessageBoxHook() = std::move(Hook);
}
void SetSaveDialogHook(TKTSaveDialogHook Hook) {
  SaveDialogHook() = std::move(Hook);
}
void SetModalHook(TKTModalHook Hook) {
  ModalHook() = std::move(Hook);
}

int ShowMessageBox(const TKTMessageBoxRequest& Request) {
  if (MessageBoxHook()) return MessageBoxHook()(Request);
  return RealMessageBox(Request);
}

bool Confirm(const std::string& Text, const std::string& Caption, Gtk::ButtonsType Buttons) {
  const int Affirmative = Buttons == Gtk::BUTTONS_OK_CANCEL ? Gtk::RESPONSE_OK : Gtk::RESPONSE_YES;
  return ShowMessageBox({Text, Caption, Gtk::MESSAGE_QUESTION, Buttons}) == Affirmative;
}

void ShowMessage(const std::string& Text) {
  ShowMessageBox({Text, ApplicationTitle, Gtk::MESSAGE_OTHER, Gtk::BUTTONS_OK});
}

std::optional<std::string> ShowSaveDialog(const TKTSaveDialogRequest& Request) {
  auto Name = SaveDialogHook() ? SaveDialogHook()(Request) : RealSaveDialog(Request);
  if (!Name) return Name;
  return AddDefaultExt(*Name, Request.DefaultExt);
}

int RunModal(Gtk::Dialog& Dialog) {
  int Response = ModalHook() ? ModalHook()(Dialog) : Dialog.run();
  Dialog.hide();
  return Response == mrOk ? mrOk : mrCancel;
}

std::string AddDefaultExt(const std::string& FileName, const std::string& DefaultExt) {
  std::string Ext = DefaultExt;
  if (!Ext.empty() && Ext.front() == '.') Ext.erase(0, 1);
  if (Ext.empty() || std::filesystem::path(FileName).has_extension()) return FileName;
  return FileName + "." + Ext;
}
