// The dialog that asks for the database folder when start-up has none.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/entry.h>
#include <gtkmm/fixed.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include <string>

class TFrmSelectDatabaseStorePath : public Gtk::Dialog {
 public:
  explicit TFrmSelectDatabaseStorePath(const std::string& AInitPath);

  const std::string& DatabaseStoreDir() const { return FDatabaseStoreDir; }
  void SetDatabaseStoreDir(const std::string& Value) { FDatabaseStoreDir = Value; }

  // Shows the dialog modally: mrOk after a successful OK, mrCancel when it was closed.
  int ShowModal();

  void actOKExecute();
  void actSelectPathExecute();

  Gtk::Box pnlClient{Gtk::ORIENTATION_VERTICAL};
  Gtk::Fixed pnl1;
  Gtk::Image img1;
  Gtk::Label lbl2;
  Gtk::Fixed pnl2;
  Gtk::Label lbl1;
  Gtk::Entry edtStoreDir;
  Gtk::Button btnSelectPath;
  Gtk::Fixed pnl3;
  Gtk::Button btnOK;

 private:
  void FormCreate();

  std::string FDatabaseStoreDir;
};

// The default database folder: the per-user application-data folder + "Ordwell/".
std::string DefaultDatabaseStoreDir();

// Shows the dialog with the default folder; returns the folder accepted, or the default
// folder when the dialog was closed without OK.
std::string SelectDatabaseStoreDir();
// The same offering Offered, which is also the answer when the dialog is closed without OK.
std::string SelectDatabaseStoreDir(const std::string& Offered);

// Prompt shown inside the folder browser that "..." opens.
extern const char* const SelectStoreDirPrompt;
