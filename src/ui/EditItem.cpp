/*
 * The item dialog places its controls at fixed positions, fills them from the record it was given,
 * and on OK requires a non-blank short description before OnSave decides whether it closes.
 * GetItem starts from a copy of the held record and replaces only the four edited fields, so
 * fields the dialog does not show keep their values. Reload swaps the held record and refills the
 * controls through the same FormCreate the constructor uses.
 */
#include "ui/EditItem.h"

#include "ui/RecordControls.h"

TFrmEditItem::TFrmEditItem(const TKTItem& Item)
    : TKwFormDialog("Edit Item", 392, 283),
      rgStatus(StatusGroupCaption, StatusGroupItems()),
      rgItemType("&Item type", {"Need", "Bug", "Fixed"}),
      btnOK("_OK", true),
      btnCancel("_Cancel", true),
      FItem(Item) {
  SetupLabel(lblShortDescription, "Short &Description: ", edtShortDescription);
  Place(lblShortDescription, 24, 18, -1, -1);
  edtShortDescription.set_activates_default(true);
  // The edit starts at x 119 unless the label's font makes it wider, in which case it moves right
  // and narrows, keeping its right edge.
  PlaceAfterLabel(lblShortDescription, edtShortDescription, 119, 15, 250, 21);
  SetupLabel(lblNote, "&Note: ", mmoNote.View());
  Place(lblNote, 24, 37, -1, -1);
  Place(mmoNote, 24, 52, 345, 61);
  Place(rgStatus, 24, 115, 345, 57);
  Place(rgItemType, 24, 171, 345, 57);
  btnOK.signal_clicked().connect(sigc::mem_fun(*this, &TFrmEditItem::actOKExecute));
  Place(btnOK, 213, 246, 75, 25);
  btnCancel.signal_clicked().connect(sigc::mem_fun(*this, &TFrmEditItem::actCancelExecute));
  Place(btnCancel, 294, 246, 75, 25);
  MakeDefaultButton(btnOK);
  FormCreate();
  edtShortDescription.grab_focus();
}

void TFrmEditItem::FormCreate() {
  edtShortDescription.set_text(FItem.SortDescription);
  mmoNote.SetText(FItem.Notes);
  // The status value is used directly as the radio index and cast back from it in GetItem, so the
  // group's items must follow the enum's order.
  rgStatus.SetItemIndex(FItem.Status);
  rgItemType.SetItemIndex(FItem.ItemType);
}

void TFrmEditItem::actOKExecute() {
  if (IsBlank(edtShortDescription.get_text())) {
    edtShortDescription.grab_focus();
    // mrNone keeps the dialog open, with the cursor in the empty field.
    SetModalResult(mrNone);
  } else {
    // With no OnSave the dialog closes as OK; a false from OnSave leaves it open with what was
    // typed.
    SetModalResult(!OnSave || OnSave() ? mrOk : mrNone);
  }
}

void TFrmEditItem::Reload(const TKTItem& Item) {
  FItem = Item;
  FormCreate();
}

void TFrmEditItem::actCancelExecute() {
  SetModalResult(mrCancel);
}

TKTItem TFrmEditItem::GetItem() const {
  TKTItem Result = FItem;
  Result.SortDescription = edtShortDescription.get_text();
  Result.Notes = mmoNote.GetText();
  Result.Status = static_cast<TKTStatus>(rgStatus.ItemIndex());
  Result.ItemType = static_cast<TKTItemType>(rgItemType.ItemIndex());
  return Result;
}
