/*
 * Opens a modal GTK folder chooser with a prompt label above its view and returns the chosen path.
 * The starting folder is set twice: first to Root, then overridden by InitialDir through
 * BrowseCallback. Each of these is applied only when it names an existing directory, so Root acts
 * as the fallback.
 */
#include "ui/DirectoryUtility.h"

#include <glib.h>
#include <gtkmm/filechooserdialog.h>
#include <gtkmm/label.h>

const char* const BrowseForFolderCaption = "Please select a folder";

static bool IsFolder(const std::string& Path) {
  // An empty path is refused before g_file_test is asked.
  return !Path.empty() && g_file_test(Path.c_str(), G_FILE_TEST_IS_DIR);
}

void BrowseCallback(Gtk::FileChooserDialog& Window, const std::string& InitialDir) {
  Window.set_title(BrowseForFolderCaption);
  if (IsFolder(InitialDir)) Window.set_current_folder(InitialDir);
}

std::string BrowseForFolder(Gtk::Window* Owner, const std::string& Root,
                            const std::string& InitialDir, const std::string& Prompt) {
  Gtk::FileChooserDialog Browser(BrowseForFolderCaption, Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER);
  if (Owner) Browser.set_transient_for(*Owner);
  Browser.set_modal(true);
  Browser.set_create_folders(true);
  Browser.add_button("_Cancel", Gtk::RESPONSE_CANCEL);
  Browser.add_button("_Select", Gtk::RESPONSE_ACCEPT);
  Browser.set_default_response(Gtk::RESPONSE_ACCEPT);

  // The prompt stands above the folder view, inside the browser.
  Gtk::Label PromptLabel(Prompt);
  PromptLabel.set_xalign(0.0f);
  PromptLabel.set_margin_start(6);
  PromptLabel.set_margin_top(6);
  Browser.get_content_area()->pack_start(PromptLabel, Gtk::PACK_SHRINK);
  // Moving the label to index 0 puts it above the chooser's own widgets in the content area.
  Browser.get_content_area()->reorder_child(PromptLabel, 0);
  PromptLabel.show();

  if (IsFolder(Root)) Browser.set_current_folder(Root);
  // This runs after Root is set, so a valid InitialDir wins.
  BrowseCallback(Browser, InitialDir);

  // Cancel, closing the window or any other response gives "".
  if (Browser.run() != Gtk::RESPONSE_ACCEPT) return "";
  return Browser.get_filename();
}
