/*
 * The version dialog places its controls at fixed positions, fills them from the given version,
 * and on OK requires both the version string and the name to be non-blank before OnSave decides
 * whether it closes. The string is checked first, so the cursor goes to the first blank field.
 * GetVersion writes the controls into the held record itself rather than into a copy, and returns
 * that record.
 */
#include "ui/EditVersion.h"

#include "ui/RecordControls.h"

TFrmEditVersion::TFrmEditVersion(const TKTVersion& Version)
    : TKwFormDialog("Edit Version", 391, 195),
      rgStatus(StatusGroupCaption, StatusGroupItems()),
      btnOK("_OK", true),
      btnCancel("_Cancel", true),
      FVersion(Version) {
  SetupLabel(lblVersionString, "Version &String: ", edtVersionString);
  Place(lblVersionString, 24, 24, -1, -1);
  edtVersionString.set_activates_default(true);
  PlaceAfterLabel(lblVersionString, edtVersionString, 103, 21, 250, 21);
  SetupLabel(lblVersionName, "Version &Name: ", edtVersionName);
  Place(lblVersionName, 24, 51, -1, -1);
  edtVersionName.set_activates_default(true);
  PlaceAfterLabel(lblVersionName, edtVersionName, 103, 48, 250, 21);
  Place(rgStatus, 24, 75, 329, 57);
  btnOK.signal_clicked().connect(sigc::mem_fun(*this, &TFrmEditVersion::actOKExecute));
  Place(btnOK, 197, 152, 75, 25);
  btnCancel.signal_clicked().connect(sigc::mem_fun(*this, &TFrmEditVersion::actCancelExecute));
  Place(btnCancel, 278, 152, 75, 25);
  MakeDefaultButton(btnOK);
  FormCreate();
  edtVersionString.grab_focus();
}

void TFrmEditVersion::FormCreate() {
  edtVersionString.set_text(FVersion.VersionString);
  edtVersionName.set_text(FVersion.VersionName);
  rgStatus.SetItemIndex(FVersion.Status);
}

void TFrmEditVersion::actOKExecute() {
  if (IsBlank(edtVersionString.get_text())) {
    edtVersionString.grab_focus();
    SetModalResult(mrNone);
  } else if (IsBlank(edtVersionName.get_text())) {
    edtVersionName.grab_focus();
    SetModalResult(mrNone);
  } else {
    // With no OnSave the dialog closes as OK; a false from OnSave leaves it open with the typed
    // fields.
    SetModalResult(!OnSave || OnSave() ? mrOk : mrNone);
  }
}

void TFrmEditVersion::Reload(const TKTVersion& Version) {
  FVersion = Version;
  FormCreate();
}

void TFrmEditVersion::actCancelExecute() {
  SetModalResult(mrCancel);
}

TKTVersion TFrmEditVersion::GetVersion() {
  // FVersion itself is changed, so after this call the held record and the returned copy agree
  // until a Reload.
  FVersion.VersionString = edtVersionString.get_text();
  FVersion.VersionName = edtVersionName.get_text();
  FVersion.Status = static_cast<TKTStatus>(rgStatus.ItemIndex());
  // Each call with status stFinished stamps EndTime again with the current time; any other status
  // leaves EndTime as it was read.
  if (FVersion.Status == stFinished) FVersion.EndTime = OleDateNow();
  return FVersion;
}
