// The software dialog, for adding a software and for modifying one.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include "data/DataType.h"
#include "ui/FormDialog.h"
#include "ui/LimitedEntry.h"
#include "ui/Memo.h"
#include "ui/RadioGroup.h"

class TfrmSoftwareAction : public TKwFormDialog {
 public:
  TfrmSoftwareAction(const TKTSoftware& Software, TKTAction Action);

  // The edited copy: the name as typed, the time of this call as CreatedTime.
  TKTSoftware ToGetSoftware() const;
  // Closes with OK when a name is given; otherwise the form stays open as it is.
  void actOKExecute();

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
