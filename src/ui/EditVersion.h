// The version dialog.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <functional>

#include "data/records/DataType.h"
#include "ui/FormDialog.h"
#include "ui/RadioGroup.h"

class TFrmEditVersion : public TKwFormDialog {
 public:
  explicit TFrmEditVersion(const TKTVersion& Version);

  // The edited copy; confirming "Finished" stamps EndTime with the current time.
  TKTVersion GetVersion();
  // Shows Version in place of what the fields hold.
  void Reload(const TKTVersion& Version);
  // Called by OK once the fields are valid: the dialog closes only when it returns true
  // (the record is saved); otherwise it stays open as it is. Unset: OK closes.
  std::function<bool()> OnSave;
  void actOKExecute();
  void actCancelExecute();

  Gtk::Label lblVersionString;
  Gtk::Entry edtVersionString;
  Gtk::Label lblVersionName;
  Gtk::Entry edtVersionName;
  TKTRadioGroup rgStatus;
  Gtk::Button btnOK;
  Gtk::Button btnCancel;

 private:
  void FormCreate();

  TKTVersion FVersion;
};
