// The software dialog, for adding a software and for modifying one.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <functional>

#include "data/records/DataType.h"
#include "ui/FormDialog.h"
#include "ui/LimitedEntry.h"
#include "ui/Memo.h"
#include "ui/RadioGroup.h"

class TfrmSoftwareAction : public TKwFormDialog {
 public:
  TfrmSoftwareAction(const TKTSoftware& Software, TKTAction Action);

  // The edited copy: the name as typed, the time of this call as CreatedTime.
  TKTSoftware ToGetSoftware() const;
  // Shows Software in place of what the fields hold.
  void Reload(const TKTSoftware& Software);
  // Closes with OK when a name is given; otherwise the form stays open as it is.
  void actOKExecute();
  // Called by OK once the fields are valid: the dialog closes only when it returns true
  // (the record is saved); otherwise it stays open as it is. Unset: OK closes.
  std::function<bool()> OnSave;

  Gtk::Label lblSoftwareName;
  TKTLimitedEntry edtSoftwareName;
  TKTRadioGroup rgStatus;
  Gtk::Label lblNotes;
  TKTMemo mmoNotes;
  Gtk::Button btnOK;

 private:
  void FormCreate();
  bool IsNameGiven() const;

  TKTAction FAction;
  TKTSoftware FSoftware;
};
