// The request item dialog.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <functional>

#include "data/records/DataType.h"
#include "ui/FormDialog.h"
#include "ui/Memo.h"
#include "ui/RadioGroup.h"

class TFrmEditItem : public TKwFormDialog {
 public:
  explicit TFrmEditItem(const TKTItem& Item);

  TKTItem GetItem() const;
  // Shows Item in place of what the fields hold.
  void Reload(const TKTItem& Item);
  // Called by OK once the fields are valid: the dialog closes only when it returns true
  // (the record is saved); otherwise it stays open as it is. Unset: OK closes.
  std::function<bool()> OnSave;
  void actOKExecute();
  void actCancelExecute();

  Gtk::Label lblShortDescription;
  Gtk::Entry edtShortDescription;
  Gtk::Label lblNote;
  TKTMemo mmoNote;
  TKTRadioGroup rgStatus;
  TKTRadioGroup rgItemType;
  Gtk::Button btnOK;
  Gtk::Button btnCancel;

 private:
  void FormCreate();

  TKTItem FItem;
};
