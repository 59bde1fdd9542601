/*
 * Edits one software record in a dialog that serves both adding and modifying. The constructor
 * builds the widgets, then FormCreate fills them from the stored copy FSoftware; Reload replaces
 * that copy and fills them again. On OK, actOKExecute requires a non-blank name and then lets
 * OnSave decide whether the dialog closes. ToGetSoftware merges the fields back over FSoftware.
 */
#include "ui/AddSoftware.h"

#include "ui/RecordControls.h"

namespace {
constexpr int MaxNameLength = 2048;
constexpr int MaxNotesLength = 3072;
}  // namespace

TfrmSoftwareAction::TfrmSoftwareAction(const TKTSoftware& Software, TKTAction Action)
    : TKwFormDialog("Add Software", 380, 261),
      rgStatus(StatusGroupCaption, StatusGroupItems()),
      btnOK("_OK", true),
      FAction(Action),
      FSoftware(Software) {
  SetupLabel(lblSoftwareName, "&Software name:", edtSoftwareName);
  Place(lblSoftwareName, 24, 24, -1, -1);
  edtSoftwareName.SetMaxLength(MaxNameLength);
  edtSoftwareName.set_placeholder_text("Software name");
  edtSoftwareName.set_activates_default(true);
  PlaceAfterLabel(lblSoftwareName, edtSoftwareName, 107, 21, 246, 21);
  Place(rgStatus, 24, 48, 329, 57);
  SetupLabel(lblNotes, "&Notes:", mmoNotes.View());
  Place(lblNotes, 24, 119, -1, -1);
  mmoNotes.SetMaxLength(MaxNotesLength);
  Place(mmoNotes, 24, 138, 329, 63);
  btnOK.signal_clicked().connect(sigc::mem_fun(*this, &TfrmSoftwareAction::actOKExecute));
  Place(btnOK, 147, 224, 75, 25);
  MakeDefaultButton(btnOK);
  // This must run after the widgets exist, because it sets the title and each field from
  // FSoftware.
  FormCreate();
  edtSoftwareName.grab_focus();
}

void TfrmSoftwareAction::FormCreate() {
  set_title(FAction == acModify ? "Modify Software" : "Add Software");
  edtSoftwareName.SetText(FSoftware.SoftwareName);
  // The status value is used directly as the radio item's index, so the item order must match
  // TKTStatus.
  rgStatus.SetItemIndex(FSoftware.Status);
  mmoNotes.SetText(FSoftware.Notes);
}

bool TfrmSoftwareAction::IsNameGiven() const {
  return !IsBlank(edtSoftwareName.get_text());
}

void TfrmSoftwareAction::actOKExecute() {
  // Because of short-circuiting, OnSave runs only when a name is given; mrNone leaves the dialog
  // open.
  SetModalResult(IsNameGiven() && (!OnSave || OnSave()) ? mrOk : mrNone);
}

void TfrmSoftwareAction::Reload(const TKTSoftware& Software) {
  // Replacing FSoftware also changes the base that ToGetSoftware copies the unedited fields from.
  FSoftware = Software;
  FormCreate();
}

TKTSoftware TfrmSoftwareAction::ToGetSoftware() const {
  // Fields that the form does not show come from FSoftware unchanged.
  TKTSoftware Result = FSoftware;
  Result.SoftwareName = edtSoftwareName.get_text();
  // CreatedTime is reset to the current time on every call, including for modify.
  Result.CreatedTime = OleDateNow();
  Result.Status = static_cast<TKTStatus>(rgStatus.ItemIndex());
  Result.Notes = mmoNotes.GetText();
  return Result;
}
