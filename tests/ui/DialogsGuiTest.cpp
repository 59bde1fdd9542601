// The record dialogs and the About box, driven as a person would: fields typed, OK pressed.
#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/filechooserdialog.h>

#include <cmath>
#include <functional>
#include <string>

#include "data/records/IDataAccess.h"
#include "data/sqlite/DataBase.h"
#include "engine/Engine.h"
#include "support/ForeignWrite.h"
#include "support/SQLiteQuery.h"
#include "support/UiTestSupport.h"
#include "ui/About.h"
#include "ui/AddSoftware.h"
#include "ui/EditItem.h"
#include "ui/EditVersion.h"
#include "ui/ErrorDisplay.h"
#include "ui/Main.h"
#include "ui/Pictures.h"

namespace {

bool IsNow(TDateTime Value) {
  return std::fabs(Value - OleDateNow()) < 5.0 / 86400.0;
}

// Shows Form, waits until it is on screen, and returns the size of its window.
void ShowAndWait(Gtk::Window& Form) {
  Form.show();
  PumpUntil([&] { return Form.get_mapped(); });
  PumpFor(0.1);
}

// Keys as the keyboard gives them to the focused field of Form.
void PressKey(Gtk::Window& Form, guint Key, guint State = 0) {
  SendKey(GTK_WIDGET(Form.gobj()), Key, State);
  PumpFor(0.05);
}
void TypeText(Gtk::Window& Form, const std::string& Text) {
  for (const char Char : Text) PressKey(Form, gdk_unicode_to_keyval(static_cast<guchar>(Char)));
}

using DialogsTest = UiTest;

TEST_F(DialogsTest, SoftwareDialogForANewSoftwareShowsEmptyFieldsAndWaiting) {
  TfrmSoftwareAction Form(TKTSoftware{}, acAdd);
  EXPECT_EQ("Add Software", Form.get_title());
  EXPECT_EQ("", Form.edtSoftwareName.get_text());
  EXPECT_EQ("Software name", Form.edtSoftwareName.get_placeholder_text());
  EXPECT_EQ(0, Form.rgStatus.ItemIndex());
  EXPECT_EQ("", Form.mmoNotes.GetText());
  EXPECT_EQ("_Software name:", Form.lblSoftwareName.get_label());
  EXPECT_EQ(&Form.edtSoftwareName, Form.lblSoftwareName.get_mnemonic_widget());
  EXPECT_EQ("S_tatus", Form.rgStatus.Title().get_label());
  EXPECT_EQ("_Notes:", Form.lblNotes.get_label());
  EXPECT_EQ(&Form.mmoNotes.View(), Form.lblNotes.get_mnemonic_widget());
  EXPECT_EQ("_OK", Form.btnOK.get_label());
  EXPECT_FALSE(Form.get_resizable());
}

TEST_F(DialogsTest, SoftwareDialogOkNeedsANameAndKeepsItAsTyped) {
  TKTSoftware Software;
  Software.ID = 7;
  TfrmSoftwareAction Form(Software, acAdd);
  int Responses = 0;
  Form.signal_response().connect([&](int) { ++Responses; });
  for (const char* Blank : {"", "   ", "\t \n"}) {
    Form.edtSoftwareName.set_text(Blank);
    Form.actOKExecute();
    EXPECT_EQ(mrNone, Form.ModalResult()) << "name '" << Blank << "'";
  }
  EXPECT_EQ(0, Responses);
  EXPECT_EQ("\t \n", Form.edtSoftwareName.get_text());  // the input stays as it was

  Form.edtSoftwareName.set_text("  Ordwell Pro  ");
  Form.rgStatus.SetItemIndex(stProcessing);
  Form.mmoNotes.SetText("line one\nline two");
  Form.actOKExecute();
  EXPECT_EQ(mrOk, Form.ModalResult());
  EXPECT_EQ(1, Responses);
  const TKTSoftware Result = Form.ToGetSoftware();
  EXPECT_EQ(7, Result.ID);
  EXPECT_EQ("  Ordwell Pro  ", Result.SoftwareName);
  EXPECT_EQ(stProcessing, Result.Status);
  EXPECT_EQ("line one\nline two", Result.Notes);
  EXPECT_TRUE(IsNow(Result.CreatedTime));
}

TEST_F(DialogsTest, ModifyingASoftwareStampsItsCreatedTimeWithNow) {
  TKTSoftware Software;
  Software.ID = 3;
  Software.SoftwareName = "Old";
  Software.CreatedTime = 40000.0;
  Software.Status = stFinished;
  Software.Notes = "kept";
  TfrmSoftwareAction Form(Software, acModify);
  EXPECT_EQ("Modify Software", Form.get_title());
  EXPECT_EQ("Old", Form.edtSoftwareName.get_text());
  EXPECT_EQ(2, Form.rgStatus.ItemIndex());
  EXPECT_EQ("kept", Form.mmoNotes.GetText());
  const TKTSoftware Result = Form.ToGetSoftware();
  EXPECT_TRUE(IsNow(Result.CreatedTime));
  EXPECT_EQ(3, Result.ID);
}

TEST_F(DialogsTest, SoftwareDialogLimitsNameAndNotesLength) {
  TfrmSoftwareAction Form(TKTSoftware{}, acAdd);
  EXPECT_EQ(2048, Form.edtSoftwareName.MaxLength());
  Form.edtSoftwareName.set_text(std::string(3000, 'n'));
  EXPECT_EQ(2048u, Form.edtSoftwareName.get_text().size());
  // Typed into the memo as a person would: the tail beyond 3072 characters is dropped.
  auto Buffer = Form.mmoNotes.View().get_buffer();
  Buffer->insert_at_cursor(std::string(3000, 'a'));
  Buffer->insert_at_cursor(std::string(100, 'b'));
  Buffer->insert_at_cursor("é");
  const Glib::ustring Notes = Form.mmoNotes.GetText();
  EXPECT_EQ(3072u, Notes.size());
  EXPECT_EQ(std::string(3000, 'a') + std::string(72, 'b'), Notes.raw());
}

TEST_F(DialogsTest, StoredTextsBeyondTheLimitsAreShownWholeAndTypingAddsNothing) {
  TKTSoftware Software;
  Software.SoftwareName = std::string(4999, 's') + "\xC3\xA9";  // 5000 characters
  Software.Notes = std::string(4000, 't');
  TfrmSoftwareAction Form(Software, acModify);
  EXPECT_EQ(Software.SoftwareName, Form.edtSoftwareName.get_text().raw());
  EXPECT_EQ(Software.Notes, Form.mmoNotes.GetText());
  int Position = 5000;
  Form.edtSoftwareName.insert_text("x", 1, Position);
  Form.mmoNotes.View().get_buffer()->insert_at_cursor("u");
  const TKTSoftware Result = Form.ToGetSoftware();
  EXPECT_EQ(Software.SoftwareName, Result.SoftwareName);
  EXPECT_EQ(Software.Notes, Result.Notes);
}

TEST_F(DialogsTest, EnterInTheNameConfirmsTheSoftwareDialog) {
  TfrmSoftwareAction Form(TKTSoftware{}, acAdd);
  int Response = 0;
  Form.signal_response().connect([&](int Id) { Response = Id; });
  ShowAndWait(Form);
  Form.edtSoftwareName.set_text("Typed");
  Form.edtSoftwareName.activate();
  // A button pressed by key shows itself pressed for a moment before it clicks.
  EXPECT_TRUE(PumpUntil([&] { return Response == mrOk; }, 3.0));
}

// Alt and a group's access key, pressed after another button was chosen, only move the
// focus to the chosen button; Alt+O then stores the choice.
TEST_F(DialogsTest, AGroupsAccessKeyFocusesTheChosenButtonAndKeepsTheChoice) {
  TKwMainForm& Main = SharedMainForm();
  const std::int32_t Software = AddSoftware("Keys");
  const std::int32_t Version = AddVersion(Software, "1.0", "One", stWaiting);
  const std::int32_t Item = AddItem(Software, Version, "Crash", itNeed);
  auto StoredVersion = [&] {
    TKTVersion Stored;
    GlobalDataAccess->GetVersions()->GetVersion(Version, Stored);
    return Stored;
  };
  auto StoredItem = [&] {
    TKTItem Stored;
    GlobalDataAccess->GetItems()->GetItem(Item, Stored);
    return Stored;
  };
  struct TCase {
    const char* Name;
    guint Key;
    int Chosen;
    std::function<TKTRadioGroup&(Gtk::Dialog&)> Group;
    std::function<void()> Open;
    std::function<int()> Stored;
  };
  const TCase Cases[] = {
      {"version status", GDK_KEY_t, stFinished,
       [](Gtk::Dialog& D) -> TKTRadioGroup& { return dynamic_cast<TFrmEditVersion&>(D).rgStatus; },
       [&] { Main.EditVersion(Software, Version); }, [&] { return int(StoredVersion().Status); }},
      {"item status", GDK_KEY_t, stProcessing,
       [](Gtk::Dialog& D) -> TKTRadioGroup& { return dynamic_cast<TFrmEditItem&>(D).rgStatus; },
       [&] { Main.EditItem(Software, Version, Item); }, [&] { return int(StoredItem().Status); }},
      {"item type", GDK_KEY_i, itFixed,
       [](Gtk::Dialog& D) -> TKTRadioGroup& { return dynamic_cast<TFrmEditItem&>(D).rgItemType; },
       [&] { Main.EditItem(Software, Version, Item); }, [&] { return int(StoredItem().ItemType); }},
  };
  for (const TCase& Case : Cases) {
    int Index = -1;
    bool Focused = false;
    FModal = [&](Gtk::Dialog& Dialog) {
      TKTRadioGroup& Group = Case.Group(Dialog);
      ShowAndWait(Dialog);
      Group.Button(Case.Chosen).clicked();
      SendKey(GTK_WIDGET(Dialog.gobj()), Case.Key, GDK_MOD1_MASK);
      PumpFor(0.1);
      Index = Group.ItemIndex();
      Focused = Group.Button(Case.Chosen).is_focus();
      SendKey(GTK_WIDGET(Dialog.gobj()), GDK_KEY_o, GDK_MOD1_MASK);
      PumpUntil([&] { return dynamic_cast<TKwFormDialog&>(Dialog).ModalResult() == mrOk; }, 3.0);
      return dynamic_cast<TKwFormDialog&>(Dialog).ModalResult();
    };
    Case.Open();
    EXPECT_EQ(Case.Chosen, Index) << Case.Name;
    EXPECT_TRUE(Focused) << Case.Name;
    EXPECT_EQ(Case.Chosen, Case.Stored()) << Case.Name;
  }
}

TEST_F(DialogsTest, TheCloseBoxCancelsEveryRecordDialog) {
  SetModalHook({});  // the real modal loop
  TfrmSoftwareAction Software(TKTSoftware{}, acAdd);
  TFrmEditVersion Version(TKTVersion{});
  TFrmEditItem Item(TKTItem{});
  for (TKwFormDialog* Form :
       {static_cast<TKwFormDialog*>(&Software), static_cast<TKwFormDialog*>(&Version),
        static_cast<TKwFormDialog*>(&Item)}) {
    auto Closer = Glib::signal_timeout().connect(
        [Form] {
          if (Form->get_mapped()) Form->close();
          return true;
        },
        50);
    EXPECT_EQ(mrCancel, Form->ShowModal()) << Form->get_title();
    Closer.disconnect();
  }
}

TEST_F(DialogsTest, DialogsKeepTheirDesignedClientSize) {
  struct TCase {
    TKwFormDialog* Form;
    int Width;
    int Height;
  };
  TfrmSoftwareAction Software(TKTSoftware{}, acAdd);
  TFrmEditVersion Version(TKTVersion{});
  TFrmEditItem Item(TKTItem{});
  TFrmAbout About;
  for (const TCase& Case : {TCase{&Software, 380, 261}, TCase{&Version, 391, 195},
                            TCase{&Item, 392, 283}, TCase{&About, 600, 381}}) {
    ShowAndWait(*Case.Form);
    int Width = 0;
    int Height = 0;
    // The window settles at its size once the X server has configured it.
    PumpUntil(
        [&] {
          Case.Form->get_size(Width, Height);
          return Width == Case.Width && Height == Case.Height;
        },
        3.0);
    EXPECT_EQ(Case.Width, Width) << Case.Form->get_title();
    EXPECT_EQ(Case.Height, Height) << Case.Form->get_title();
    Case.Form->hide();
  }
}

TEST_F(DialogsTest, VersionDialogFocusesTheFirstBlankField) {
  TFrmEditVersion Form(TKTVersion{});
  EXPECT_EQ("Edit Version", Form.get_title());
  EXPECT_EQ("Version _String: ", Form.lblVersionString.get_label());
  EXPECT_EQ("Version _Name: ", Form.lblVersionName.get_label());
  ShowAndWait(Form);
  struct TCase {
    const char* String;
    const char* Name;
    Gtk::Widget* Focused;
  };
  for (const TCase& Case :
       {TCase{"", "", &Form.edtVersionString}, TCase{" ", "Spring", &Form.edtVersionString},
        TCase{"1.0", "  ", &Form.edtVersionName}}) {
    Form.btnOK.grab_focus();
    Form.edtVersionString.set_text(Case.String);
    Form.edtVersionName.set_text(Case.Name);
    Form.actOKExecute();
    EXPECT_EQ(mrNone, Form.ModalResult());
    EXPECT_TRUE(Case.Focused->is_focus()) << "'" << Case.String << "' '" << Case.Name << "'";
  }
  Form.edtVersionName.set_text("Spring");
  Form.actOKExecute();
  EXPECT_EQ(mrOk, Form.ModalResult());
  Form.actCancelExecute();
  EXPECT_EQ(mrCancel, Form.ModalResult());
}

TEST_F(DialogsTest, ConfirmingFinishedStampsEndTimeOtherStatusesKeepIt) {
  TKTVersion Version;
  Version.ID = 4;
  Version.VersionNumber = 9;
  Version.VersionString = "1.0";
  Version.VersionName = "First";
  Version.StartTime = 40000.25;
  Version.EndTime = 40001.5;
  for (TKTStatus Chosen : {stWaiting, stProcessing, stFinished}) {
    Version.Status = stFinished;  // finished before: confirming Finished stamps it again
    TFrmEditVersion Form(Version);
    EXPECT_EQ(2, Form.rgStatus.ItemIndex());
    Form.edtVersionString.set_text(" 1.1 ");
    Form.rgStatus.SetItemIndex(Chosen);
    const TKTVersion Result = Form.GetVersion();
    EXPECT_EQ(" 1.1 ", Result.VersionString);
    EXPECT_EQ("First", Result.VersionName);
    EXPECT_EQ(Chosen, Result.Status);
    EXPECT_EQ(4, Result.ID);
    EXPECT_EQ(9, Result.VersionNumber);
    EXPECT_EQ(40000.25, Result.StartTime);
    if (Chosen == stFinished)
      EXPECT_TRUE(IsNow(Result.EndTime));
    else
      EXPECT_EQ(40001.5, Result.EndTime) << int(Chosen);
  }
}

TEST_F(DialogsTest, ItemDialogNeedsADescriptionButNotANote) {
  TKTItem Item;
  Item.ID = 5;
  Item.CreatedTime = 41000.0;
  Item.SortDescription = "Crash";
  Item.Notes = "on start";
  Item.ItemType = itBug;
  Item.Status = stProcessing;
  TFrmEditItem Form(Item);
  EXPECT_EQ("Edit Item", Form.get_title());
  EXPECT_EQ("Short _Description: ", Form.lblShortDescription.get_label());
  EXPECT_EQ("_Note: ", Form.lblNote.get_label());
  EXPECT_EQ("_Item type", Form.rgItemType.Title().get_label());
  EXPECT_EQ(1, Form.rgItemType.ItemIndex());
  EXPECT_EQ(1, Form.rgStatus.ItemIndex());
  ShowAndWait(Form);
  Form.btnOK.grab_focus();
  Form.edtShortDescription.set_text("   ");
  Form.actOKExecute();
  EXPECT_EQ(mrNone, Form.ModalResult());
  EXPECT_TRUE(Form.edtShortDescription.is_focus());

  Form.edtShortDescription.set_text("Crash on start");
  Form.mmoNote.SetText("");
  Form.rgItemType.SetItemIndex(itFixed);
  Form.rgStatus.SetItemIndex(stFinished);
  Form.actOKExecute();
  EXPECT_EQ(mrOk, Form.ModalResult());
  const TKTItem Result = Form.GetItem();
  EXPECT_EQ(5, Result.ID);
  EXPECT_EQ(41000.0, Result.CreatedTime);
  EXPECT_EQ("Crash on start", Result.SortDescription);
  EXPECT_EQ("", Result.Notes);
  EXPECT_EQ(itFixed, Result.ItemType);
  EXPECT_EQ(stFinished, Result.Status);
}

TEST_F(DialogsTest, ValuesBeyondTheLastButtonOpenAsTheLastButton) {
  TKTItem Item;
  Item.SortDescription = "x";
  Item.ItemType = itAll;
  Item.Status = static_cast<TKTStatus>(7);
  TFrmEditItem ItemForm(Item);
  EXPECT_EQ(2, ItemForm.rgItemType.ItemIndex());
  EXPECT_EQ(2, ItemForm.rgStatus.ItemIndex());
  EXPECT_EQ(itFixed, ItemForm.GetItem().ItemType);
  EXPECT_EQ(stFinished, ItemForm.GetItem().Status);

  TKTSoftware Software;
  Software.Status = static_cast<TKTStatus>(200);
  TfrmSoftwareAction SoftwareForm(Software, acModify);
  EXPECT_EQ(stFinished, SoftwareForm.ToGetSoftware().Status);
}

TEST_F(DialogsTest, AboutBoxClosesOnItsSurfaceButNotOnItsLabelsOrPicture) {
  TFrmAbout Form;
  EXPECT_EQ("About", Form.get_title());
  EXPECT_EQ("Ordwell", Form.lbl1.get_text());
  EXPECT_EQ("Vesion 1.0", Form.lbl2.get_text());
  EXPECT_FALSE(Form.lbl3.get_text().empty());
  ASSERT_TRUE(Form.img1.get_pixbuf());
  EXPECT_EQ(256, Form.img1.get_pixbuf()->get_width());
  ShowAndWait(Form);
  const Gtk::Allocation Picture = Form.img1.get_allocation();
  const Gtk::Allocation Title = Form.lbl1.get_allocation();
  EXPECT_EQ(268, Picture.get_x());
  EXPECT_EQ(48, Picture.get_y());
  Form.FormClick(Picture.get_x() + 100, Picture.get_y() + 100);
  Form.FormClick(Title.get_x() + 2, Title.get_y() + 2);
  EXPECT_EQ(mrNone, Form.ModalResult());
  Form.FormClick(20, 300);
  EXPECT_EQ(mrOk, Form.ModalResult());
}

// Every picture of the windows comes from the one bundle compiled into the program, whole.
TEST(PicturesTest, EveryPictureIsInTheProgramAtItsSize) {
  const struct {
    const char* Name;
    Glib::RefPtr<Gdk::Pixbuf> (*Picture)();
    int Width, Height;
  } Cases[] = {{"software node", &SoftwareNodePicture, 32, 32},
               {"About box", &AboutPicture, 256, 256},
               {"application icon", &ApplicationIcon, 128, 128},
               {"folder dialog banner", &FolderDialogBanner, 578, 90}};
  for (const auto& Case : Cases) {
    const Glib::RefPtr<Gdk::Pixbuf> Picture = Case.Picture();
    ASSERT_TRUE(Picture) << Case.Name;
    EXPECT_EQ(Picture->get_width(), Case.Width) << Case.Name;
    EXPECT_EQ(Picture->get_height(), Case.Height) << Case.Name;
  }
}

TEST_F(DialogsTest, TheSaveDialogOffersNameAndFilterAndAddsTheExtension) {
  SetSaveDialogHook({});  // the real file chooser, answered once it is on screen
  std::string Title;
  std::string Offered;
  std::string Filter;
  // Answered as a person would: the folder and name typed, then, once the chooser has
  // taken them in (it loads folders in the background), the Save button; again if needed.
  gint64 Configured = 0;
  gint64 LastClick = 0;
  auto Answer = Glib::signal_timeout().connect(
      [&] {
        for (Gtk::Window* Window : Gtk::Window::list_toplevels()) {
          auto* Chooser = dynamic_cast<Gtk::FileChooserDialog*>(Window);
          if (!Chooser || !Chooser->get_mapped()) continue;
          const gint64 Now = g_get_monotonic_time();
          if (Configured == 0) {
            Title = Chooser->get_title();
            Offered = Chooser->get_current_name();
            Filter = Chooser->get_filter() ? Chooser->get_filter()->get_name() : "";
            Chooser->set_current_folder(FFolder);
            Chooser->set_current_name("nightly");
            Configured = Now;
          } else if (Now - Configured > 300000 && Now - LastClick > 500000) {
            auto* Save =
                dynamic_cast<Gtk::Button*>(Chooser->get_widget_for_response(Gtk::RESPONSE_ACCEPT));
            if (Save) Save->clicked();
            LastClick = Now;
          }
        }
        return true;
      },
      50);
  const auto Chosen = ShowSaveDialog(
      {"Select a Path to Back up", "OrdwellDataBackup.obk", "Ordwell Backup file", "*.obk", "obk"});
  Answer.disconnect();
  EXPECT_EQ("Select a Path to Back up", Title);
  EXPECT_EQ("OrdwellDataBackup.obk", Offered);
  EXPECT_EQ("Ordwell Backup file", Filter);
  ASSERT_TRUE(Chosen.has_value());
  EXPECT_EQ(FFolder + "nightly.obk", *Chosen);
}

TEST_F(DialogsTest, TheRealErrorBoxIsCaptionedOrdwellWithTheErrorIcon) {
  SetMessageBoxHook({});
  std::string Title;
  std::string Text;
  Gtk::MessageType Type = Gtk::MESSAGE_OTHER;
  auto Answer = Glib::signal_timeout().connect(
      [&] {
        for (Gtk::Window* Window : Gtk::Window::list_toplevels()) {
          auto* Box = dynamic_cast<Gtk::MessageDialog*>(Window);
          if (!Box || !Box->get_mapped()) continue;
          Title = Box->get_title();
          Text = Box->property_text().get_value();
          Type = Box->property_message_type().get_value();
          Box->response(Gtk::RESPONSE_OK);
        }
        return true;
      },
      50);
  ShowErrorMessage("The disk is full");
  Answer.disconnect();
  EXPECT_EQ("Ordwell", Title);
  EXPECT_EQ("The disk is full.", Text);
  EXPECT_EQ(Gtk::MESSAGE_ERROR, Type);
}

TEST_F(DialogsTest, ErrorBoxAddsAFullStopAndShowsTheErrorIcon) {
  ShowErrorMessage("Disk full");
  ShowErrorMessage("Already ends.");
  ASSERT_EQ(2u, FBoxes.size());
  EXPECT_EQ("Disk full.", FBoxes[0].Text);
  EXPECT_EQ("Already ends.", FBoxes[1].Text);
  EXPECT_EQ("Ordwell", FBoxes[0].Caption);
  EXPECT_EQ(Gtk::MESSAGE_ERROR, FBoxes[0].Type);
}

TEST_F(DialogsTest, AnErrorInAHandlerIsShownAndTheProgramCarriesOn) {
  InstallErrorDisplay();
  Gtk::Button Button;
  Button.signal_clicked().connect([] { throw std::runtime_error("Cannot open the file"); });
  Button.clicked();
  ASSERT_EQ(1u, FBoxes.size());
  EXPECT_EQ("Cannot open the file.", FBoxes[0].Text);
  EXPECT_EQ(Gtk::MESSAGE_ERROR, FBoxes[0].Type);
  // Errors of page commands reach the same box through the engine.
  CefShowError("Error Message");
  ASSERT_EQ(2u, FBoxes.size());
  EXPECT_EQ("Error Message.", FBoxes[1].Text);
}

TEST_F(DialogsTest, ErrorHookShowsTheStoreMessageOnlyWhenThereIsOne) {
  ErrorHook(1);
  ErrorHook(0, "ignored");
  EXPECT_TRUE(FBoxes.empty());
  ErrorHook(1, "attempt to write a readonly database");
  ASSERT_EQ(1u, FBoxes.size());
  EXPECT_EQ("attempt to write a readonly database.", FBoxes[0].Text);
}

}  // namespace

namespace {

// Another program (the sqlite3 shell) changes the row while its edit dialog is open, after
// the person has typed: OK writes nothing over that change. The person is told, the dialog
// stays open, and either shows the stored row (Yes) or keeps the typed text, which the next
// OK saves knowingly (No). A row deleted meanwhile is only said.
TEST_F(DialogsTest, AnEditDialogNeverWritesOverAChangeMadeWhileItWasOpen) {
  TKwMainForm& Main = SharedMainForm();
  const std::int32_t Software = AddSoftware("Guarded");
  const std::int32_t Version = AddVersion(Software, "1.0", "One");
  struct TCase {
    const char* Name;
    const char* Foreign;
    int Answer;
    // The description field after the first OK, and the stored one at the end ("" gone).
    const char* Shown;
    const char* Stored;
  };
  const TCase Cases[] = {
      {"changed, reloaded",
       "UPDATE Items SET SortDescription='Renamed elsewhere', Notes='Noted elsewhere' WHERE ID=",
       Gtk::RESPONSE_YES, "Renamed elsewhere", "Renamed elsewhere"},
      {"changed, typed text kept",
       "UPDATE Items SET SortDescription='Renamed elsewhere', Notes='Noted elsewhere' WHERE ID=",
       Gtk::RESPONSE_NO, "Typed", "Typed"},
      {"deleted", "DELETE FROM Items WHERE ID=", Gtk::RESPONSE_OK, "Typed", ""},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::int32_t Item = AddItem(Software, Version, "Crash");
    const std::string Name = "Item " + std::to_string(Item) + " 'Crash' was ";
    FBoxes.clear();
    FBoxAnswers = {Case.Answer};
    std::string Shown;
    std::string Notes;
    int AfterFirstOK = -1;
    FModal = [&](Gtk::Dialog& Dialog) {
      auto& Form = dynamic_cast<TFrmEditItem&>(Dialog);
      ShowAndWait(Form);
      // The keys go where the focus is: the description field takes it once the dialog is up.
      // A loaded machine may take seconds to give it.
      EXPECT_TRUE(PumpUntil([&] { return Form.edtShortDescription.has_focus(); }, 15.0));
      // The old text chosen in the field itself: a Ctrl+A sent on a loaded machine was now and
      // then lost, and what matters here is the guard, with the text typed by real keys.
      Form.edtShortDescription.select_region(0, -1);
      TypeText(Form, "Typed");
      EXPECT_EQ("Typed", Form.edtShortDescription.get_text());
      TForeignWriterProcess(GetDataBaseFileName(), Case.Foreign + std::to_string(Item)).Wait();
      // A button pressed by key shows itself pressed for a moment before it clicks.
      PressKey(Form, GDK_KEY_Return);
      PumpUntil([&] { return !FBoxes.empty() || Form.ModalResult() == mrOk; }, 3.0);
      AfterFirstOK = Form.ModalResult();
      Shown = Form.edtShortDescription.get_text();
      Notes = Form.mmoNote.GetText();
      PressKey(Form, GDK_KEY_Return);
      PumpUntil([&] { return FBoxes.size() > 1 || Form.ModalResult() == mrOk; }, 3.0);
      return Form.ModalResult() == mrOk ? int(mrOk) : int(mrCancel);
    };
    Main.EditItem(Software, Version, Item);
    EXPECT_EQ(mrNone, AfterFirstOK) << "the dialog stays open";
    EXPECT_EQ(Case.Shown, Shown);
    ASSERT_FALSE(FBoxes.empty());
    if (*Case.Stored == '\0') {
      ASSERT_EQ(2u, FBoxes.size()) << "each OK says it again";
      EXPECT_EQ(Gtk::MESSAGE_ERROR, FBoxes[0].Type);
      EXPECT_EQ(0u,
                FBoxes[0].Text.rfind(Name + "deleted by another program since you opened it", 0))
          << FBoxes[0].Text;
      EXPECT_EQ(0, QueryInt(GetDataBaseFileName(),
                            "SELECT COUNT(*) FROM Items WHERE ID=" + std::to_string(Item)));
      continue;
    }
    ASSERT_EQ(1u, FBoxes.size());
    EXPECT_EQ(Gtk::BUTTONS_YES_NO, FBoxes[0].Buttons);
    EXPECT_EQ(0u, FBoxes[0].Text.rfind(Name + "changed by another program since you opened it", 0))
        << FBoxes[0].Text;
    if (Case.Answer == Gtk::RESPONSE_YES) {
      EXPECT_EQ("Noted elsewhere", Notes);
    }
    TKTItem Stored;
    GlobalDataAccess->GetItems()->GetItem(Item, Stored);
    EXPECT_EQ(Case.Stored, Stored.SortDescription);
  }
}

// The version and software dialogs are guarded the same way.
TEST_F(DialogsTest, VersionAndSoftwareDialogsRefuseToWriteOverAnotherProgramsChange) {
  TKwMainForm& Main = SharedMainForm();
  const std::int32_t Software = AddSoftware("Guarded");
  const std::int32_t Version = AddVersion(Software, "1.0", "One");
  Main.RefreshSoftwareTree();
  Main.tvStruct.get_selection()->select(Gtk::TreePath("0"));
  struct TCase {
    const char* Name;
    std::string Foreign;
    std::string Said;
    std::function<void()> Open;
  };
  const TCase Cases[] = {
      {"version", "UPDATE versions SET VersionName='Elsewhere' WHERE ID=" + std::to_string(Version),
       "Version " + std::to_string(Version) + " '1.0' was changed by another program",
       [&] { Main.EditVersion(Software, Version); }},
      {"software", "UPDATE software SET Notes='Elsewhere' WHERE ID=" + std::to_string(Software),
       "Product " + std::to_string(Software) + " 'Guarded' was changed by another program",
       [&] { Main.actEditSoftwareExecute(); }},
  };
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    FBoxes.clear();
    FBoxAnswers = {Gtk::RESPONSE_NO};
    std::string Before;
    int Result = -1;
    FModal = [&](Gtk::Dialog& Dialog) {
      ShowAndWait(Dialog);
      PressKey(Dialog, GDK_KEY_a, GDK_CONTROL_MASK);
      TypeText(Dialog, "Typed");
      TForeignWriterProcess(GetDataBaseFileName(), Case.Foreign).Wait();
      Before =
          DumpRows(GetDataBaseFileName(), "software") + DumpRows(GetDataBaseFileName(), "versions");
      PressKey(Dialog, GDK_KEY_Return);
      PumpUntil(
          [&] {
            return !FBoxes.empty() || dynamic_cast<TKwFormDialog&>(Dialog).ModalResult() == mrOk;
          },
          3.0);
      Result = dynamic_cast<TKwFormDialog&>(Dialog).ModalResult();
      return int(mrCancel);
    };
    Case.Open();
    EXPECT_EQ(mrNone, Result);
    ASSERT_EQ(1u, FBoxes.size());
    EXPECT_EQ(0u, FBoxes[0].Text.rfind(Case.Said, 0)) << FBoxes[0].Text;
    EXPECT_EQ(Before, DumpRows(GetDataBaseFileName(), "software") +
                          DumpRows(GetDataBaseFileName(), "versions"));
  }
}

}  // namespace
