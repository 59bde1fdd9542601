/*
 * Routes every message box, file chooser and modal run through a hook that, when set, answers
 * instead of the real GTK dialog. Each hook lives in a function-local static that the setters
 * replace and the Show functions read first. Real dialogs are made transient for the active
 * top-level window when there is one. Confirm builds on ShowMessageBox, and ShowSaveDialog adds
 * the default extension to whichever answer it gets, hooked or real.
 */
#include "ui/Prompts.h"

#include <gtkmm/checkbutton.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/stock.h>

#include <filesystem>

#include "ui/ModalResult.h"

namespace {

TKTMessageBoxHook& MessageBoxHook() {
  // Made on first use; an empty std::function sends the call to the real dialog.
  static TKTMessageBoxHook Hook;
  return Hook;
}

TKTSaveDialogHook& SaveDialogHook() {
  static TKTSaveDialogHook Hook;
  return Hook;
}

TKTOpenDialogHook& OpenDialogHook() {
  static TKTOpenDialogHook Hook;
  return Hook;
}

TKTModalHook& ModalHook() {
  static TKTModalHook Hook;
  return Hook;
}

// The window that a new dialog is centred on: the active top-level window, if any.
Gtk::Window* ActiveWindow() {
  for (Gtk::Window* Window : Gtk::Window::list_toplevels()) {
    // The first active top-level wins; with none, the dialog is shown without a parent.
    if (Window->is_active()) return Window;
  }
  return nullptr;
}

int RealMessageBox(const TKTMessageBoxRequest& Request) {
  // Own labels need both Yes/No buttons and a YesLabel; NoLabel is then used as given, even if
  // empty.
  const bool Named = Request.Buttons == Gtk::BUTTONS_YES_NO && !Request.YesLabel.empty();
  Gtk::MessageDialog Dialog(Request.Text, false, Request.Type,
                            Named ? Gtk::BUTTONS_NONE : Request.Buttons, true);
  if (Named) {
    // No is added first and is the default response, so Enter answers No.
    Dialog.add_button(Request.NoLabel, Gtk::RESPONSE_NO);
    Dialog.add_button(Request.YesLabel, Gtk::RESPONSE_YES);
    Dialog.set_default_response(Gtk::RESPONSE_NO);
  }
  Dialog.set_title(Request.Caption);
  if (Gtk::Window* Parent = ActiveWindow()) Dialog.set_transient_for(*Parent);
  // Closing the box or pressing Escape returns a response that is neither Yes, No nor OK.
  return Dialog.run();
}

// A file chooser with Cancel and Accept buttons and one filter; the chosen name, or nothing.
class TKTFileChooser : public Gtk::FileChooserDialog {
 public:
  TKTFileChooser(const std::string& Title, Gtk::FileChooserAction Action, const char* Accept,
                 const std::string& FilterName, const std::string& FilterPattern)
      : Gtk::FileChooserDialog(Title, Action) {
    if (Gtk::Window* Parent = ActiveWindow()) set_transient_for(*Parent);
    add_button("_Cancel", Gtk::RESPONSE_CANCEL);
    add_button(Accept, Gtk::RESPONSE_ACCEPT);
    set_default_response(Gtk::RESPONSE_ACCEPT);
    // With no filter name, no filter is added and every file is listed.
    if (FilterName.empty()) return;
    auto Filter = Gtk::FileFilter::create();
    Filter->set_name(FilterName);
    Filter->add_pattern(FilterPattern);
    add_filter(Filter);
  }

  std::optional<std::string> Choose() {
    if (run() != Gtk::RESPONSE_ACCEPT) return std::nullopt;
    std::string Name = get_filename();
    // An accepted dialog without a file name counts as cancelled.
    if (Name.empty()) return std::nullopt;
    return Name;
  }
};

std::optional<std::string> RealSaveDialog(const TKTSaveDialogRequest& Request) {
  TKTFileChooser Dialog(Request.Title, Gtk::FILE_CHOOSER_ACTION_SAVE, "_Save", Request.FilterName,
                        Request.FilterPattern);
  // Whether an existing file is replaced is the caller's decision.
  Dialog.set_do_overwrite_confirmation(false);
  Dialog.set_current_name(Request.FileName);
  // The second argument makes "_" in the caption an access key; the button is shown only when both
  // Chosen and Choice are set.
  Gtk::CheckButton Choice(Request.Choice, true);
  if (Request.Chosen != nullptr && !Request.Choice.empty()) {
    Choice.set_active(*Request.Chosen);
    Dialog.set_extra_widget(Choice);
    Choice.show();
  }
  auto Name = Dialog.Choose();
  if (Name && Request.Chosen != nullptr && !Request.Choice.empty())
    *Request.Chosen = Choice.get_active();
  return Name;
}

std::optional<std::string> RealOpenDialog(const TKTOpenDialogRequest& Request) {
  return TKTFileChooser(Request.Title,
                        Request.Folder ? Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER
                                       : Gtk::FILE_CHOOSER_ACTION_OPEN,
                        "_Open", Request.FilterName, Request.FilterPattern)
      .Choose();
}

}  // namespace

void SetOpenDialogHook(TKTOpenDialogHook Hook) {
  OpenDialogHook() = std::move(Hook);
}

std::optional<std::string> ShowOpenDialog(const TKTOpenDialogRequest& Request) {
  return OpenDialogHook() ? OpenDialogHook()(Request) : RealOpenDialog(Request);
}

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
  // OK/Cancel boxes count RESPONSE_OK, any other box RESPONSE_YES; a Yes/No box answered No
  // returns RESPONSE_NO and so false.
  const int Affirmative = Buttons == Gtk::BUTTONS_OK_CANCEL ? Gtk::RESPONSE_OK : Gtk::RESPONSE_YES;
  return ShowMessageBox({Text, Caption, Gtk::MESSAGE_QUESTION, Buttons}) == Affirmative;
}

bool Confirm(const std::string& Text, const std::string& Caption, const std::string& KeepLabel,
             const std::string& ProceedLabel) {
  TKTMessageBoxRequest Request{Text, Caption, Gtk::MESSAGE_QUESTION, Gtk::BUTTONS_YES_NO};
  Request.YesLabel = ProceedLabel;
  Request.NoLabel = KeepLabel;
  return ShowMessageBox(Request) == Gtk::RESPONSE_YES;
}

void ShowMessage(const std::string& Text) {
  ShowMessageBox({Text, ApplicationTitle, Gtk::MESSAGE_OTHER, Gtk::BUTTONS_OK});
}

std::optional<std::string> ShowSaveDialog(const TKTSaveDialogRequest& Request) {
  // A hook's answer also gets the default extension, as a real dialog's does.
  auto Name = SaveDialogHook() ? SaveDialogHook()(Request) : RealSaveDialog(Request);
  if (!Name) return Name;
  return AddDefaultExt(*Name, Request.DefaultExt);
}

int RunModal(Gtk::Dialog& Dialog) {
  // The dialog is hidden after a hook's run too; only a response equal to mrOk (1) counts as OK,
  // and every other value, GTK's negative response codes among them, becomes mrCancel (2).
  int Response = ModalHook() ? ModalHook()(Dialog) : Dialog.run();
  Dialog.hide();
  return Response == mrOk ? mrOk : mrCancel;
}

std::string AddDefaultExt(const std::string& FileName, const std::string& DefaultExt) {
  std::string Ext = DefaultExt;
  // ".html" and "html" both give "html"; then "report" becomes "report.html", while "report.md"
  // and "notes." keep their names because each has an extension.
  if (!Ext.empty() && Ext.front() == '.') Ext.erase(0, 1);
  if (Ext.empty() || std::filesystem::path(FileName).has_extension()) return FileName;
  return FileName + "." + Ext;
}
