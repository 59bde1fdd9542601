// The pages' own script in the real WebKit view of the main window: buttons, filters,
// keyboard, confirmations and the add form reach the commands they stand for.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "browser/CommandUrls.h"
#include "data/IDataAccess.h"
#include "engine/webkit/Chromium.h"
#include "support/UiTestSupport.h"
#include "ui/Main.h"
#include "ui/ModalResult.h"

namespace {

class PagesGuiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(FForm = &SharedMainForm());
  }

  // The value of Expression in the page, as text; empty when the page did not answer.
  std::string Eval(const std::string& Expression) {
    return EvalInPage(FForm->chrmInterface, Expression);
  }

  // Runs Action in the page, then waits for a new document at Url, fully loaded.
  bool RunAndWaitFor(const std::string& Action, const std::string& Url) {
    Eval("(window.OldDocument = 1, " + Action + ", 1)");
    return PumpUntil(
        [&] {
          return Eval("location.href + ' ' + document.readyState + ' ' + typeof OldDocument") ==
                 Url + " complete undefined";
        },
        15.0);
  }

  void Open(const std::string& Url) {
    Eval("window.OldDocument = 1");
    FForm->chrmInterface.Load(Url);
    ASSERT_TRUE(PumpUntil(
        [&] {
          return Eval("location.href + ' ' + document.readyState + ' ' + typeof OldDocument") ==
                 Url + " complete undefined";
        },
        15.0))
        << Url;
  }

  // Types Text into the page's field FieldId with key presses sent to the web view, as a
  // person's keyboard would.
  void TypeInto(const std::string& FieldId, const std::string& Text) {
    GtkWidget* View = FForm->chrmInterface.Widget();
    gtk_widget_grab_focus(View);
    Eval("document.getElementById('" + FieldId + "').focus()");
    for (const char Char : Text) {
      const guint Key = gdk_unicode_to_keyval(static_cast<unsigned char>(Char));
      SendKey(View, Key);
    }
    PumpFor(0.3);
  }

  // Presses the form's own submit button; true when the page then shows the failure note
  // and is still the same document.
  bool SubmitAndWaitForFailure(const std::string& FormAction) {
    Eval("(window.OldDocument = 1, document.querySelector('form[action$=\"" + FormAction +
         "\"] [type=submit]').click(), 1)");
    return PumpUntil(
        [&] {
          return Eval("typeof OldDocument + ' ' + !!document.querySelector('.FormFailure')") ==
                 "number true";
        },
        15.0);
  }

  std::string FieldValue(const std::string& FieldId) {
    return Eval("document.getElementById('" + FieldId + "').value");
  }

  TKTItem StoredItem(std::int32_t ID) {
    TKTItem Item;
    GlobalDataAccess->GetItems()->GetItem(ID, Item);
    return Item;
  }

  TKwMainForm* FForm = nullptr;
};

TEST_F(PagesGuiTest, ItemButtonsAndTypeFilter) {
  const std::int32_t ID = AddSoftware("Buttons");
  const std::int32_t Version = AddVersion(ID, "1.0", "One");
  const std::int32_t Item = AddItem(ID, Version, "Crash", itNeed);
  const std::string Entry = "#Items" + std::to_string(Item);
  Open(ItemsPageUrl(ID, Version));

  EXPECT_TRUE(RunAndWaitFor("SelectedItem(" + std::to_string(Item) + "), document.querySelector('" +
                                Entry + " button[title=\"make this item as a bug\"]').click()",
                            ItemsPageUrl(ID, Version)));
  EXPECT_EQ(itBug, StoredItem(Item).ItemType);
  EXPECT_EQ("Bug", Eval("document.querySelector('" + Entry + " .ItemType').textContent"));

  EXPECT_TRUE(
      RunAndWaitFor("MakeProcessing(" + std::to_string(Item) + ")", ItemsPageUrl(ID, Version)));
  EXPECT_EQ(stProcessing, StoredItem(Item).Status);

  EXPECT_TRUE(RunAndWaitFor("ShowItemType(2)", ItemsPageUrl(ID, Version) + "&ItemType=2"));
  EXPECT_EQ("true", Eval("document.querySelector('[data-item-type=\"2\"]')"
                         ".getAttribute('aria-pressed') === 'true'"));
  EXPECT_EQ("Have No data. Click here to Add",
            Eval("document.querySelector('ul.List li').textContent"));
}

// The background commands ask for the addresses the program answers, and the versions button
// goes back to the software's page.
TEST_F(PagesGuiTest, PageFunctionsAskForTheirCommands) {
  const std::int32_t ID = AddSoftware("Asked");
  const std::int32_t Version = AddVersion(ID, "1.0", "One");
  const std::int32_t Item = AddItem(ID, Version, "Crash", itNeed);
  Open(ItemsPageUrl(ID, Version));
  Eval("SelectedItem(" + std::to_string(Item) + ")");
  Eval(
      "(window.Asked = [], window.fetch = function (url) { Asked.push(url); "
      "return Promise.resolve(); }, Export(), EditItem(), AddSoftware(), BackUp(), GetHelp(), "
      "ReleaseNotes(), 1)");
  const std::string Ids = "SoftwareID=" + std::to_string(ID);
  EXPECT_EQ(CommandUrl("Export", Ids) + " " +
                CommandUrl("EditItem", Ids + "&VersionID=" + std::to_string(Version) +
                                           "&ItemID=" + std::to_string(Item)) +
                " " + CommandUrl("AddSoftware") + " " + CommandUrl("BackUp") + " " +
                CommandUrl("GetHelp") + " " + CommandUrl("ReleaseNotes", Ids),
            Eval("Asked.join(' ')"));
  EXPECT_TRUE(RunAndWaitFor("ListVersions()", VersionsPageUrl(ID)));
}

TEST_F(PagesGuiTest, EditKeepsThePageAndDeleteWaitsForConfirmation) {
  const std::int32_t ID = AddSoftware("Versions");
  const std::int32_t Doomed = AddVersion(ID, "1.0", "One");
  const std::int32_t Kept = AddVersion(ID, "2.0", "Two");
  Open(VersionsPageUrl(ID));
  EXPECT_EQ("true", Eval("document.querySelector('[data-needs-selection]').disabled"));
  Eval("SelectedVersion(" + std::to_string(Doomed) + ")");
  EXPECT_EQ("false", Eval("document.querySelector('[data-needs-selection]').disabled"));

  // The edit dialog opens from a background call; the page and its selection stay.
  int Dialogs = 0;
  FModal = [&](Gtk::Dialog&) {
    ++Dialogs;
    return mrCancel;
  };
  Eval("EditVersion()");
  ASSERT_TRUE(PumpUntil([&] { return Dialogs == 1; }));
  PumpFor(0.3);
  EXPECT_EQ("Version" + std::to_string(Doomed) + " undefined",
            Eval("document.querySelector('li.Selected').id + ' ' + typeof OldDocument"));

  Eval("(window.confirm = function () { return false; }, DeleteVersion(), 1)");
  PumpFor(0.3);
  TKTVersions Versions;
  GlobalDataAccess->GetVersions()->GetVersionList(ID, Versions);
  EXPECT_EQ(2u, Versions.size());

  EXPECT_TRUE(RunAndWaitFor("window.confirm = function () { return true; }, DeleteVersion()",
                            VersionsPageUrl(ID)));
  Versions.clear();
  GlobalDataAccess->GetVersions()->GetVersionList(ID, Versions);
  ASSERT_EQ(1u, Versions.size());
  EXPECT_EQ(Kept, Versions[0].ID);
}

// The list answers real keys: arrows, Home and End move the selection with the one tab stop,
// Enter opens the entry under the keyboard and Delete asks about it; each entry gets its role.
TEST_F(PagesGuiTest, ListKeysMoveOpenAndDelete) {
  const std::int32_t ID = AddSoftware("Keys");
  const std::int32_t Version = AddVersion(ID, "1.0", "One");
  const std::int32_t Items[] = {AddItem(ID, Version, "First", itNeed),
                                AddItem(ID, Version, "Second", itBug),
                                AddItem(ID, Version, "Third", itFixed)};
  Open(ItemsPageUrl(ID, Version));
  Eval(
      "(window.Asked = [], window.fetch = function (url) { Asked.push(url); "
      "return Promise.resolve(); }, window.confirm = function (text) { Asked.push(text); "
      "return false; }, 1)");
  GtkWidget* View = FForm->chrmInterface.Widget();
  gtk_widget_grab_focus(View);
  Eval("(document.querySelector('ul.List > li').focus(), 1)");
  const auto State = [&] {
    return Eval(
        "Ordwell.Selected + ' ' + document.querySelectorAll('ul.List > li[tabindex=\"0\"]')"
        ".length + ' ' + (document.activeElement.id || '-')");
  };
  const auto Entry = [&](int Index) { return "Items" + std::to_string(Items[Index]); };
  EXPECT_EQ(std::to_string(Items[0]) + " 1 " + Entry(0), State());
  const struct {
    guint Key;
    int Index;
  } Moves[] = {{GDK_KEY_Down, 1}, {GDK_KEY_End, 2},  {GDK_KEY_Down, 2},
               {GDK_KEY_Up, 1},   {GDK_KEY_Home, 0}, {GDK_KEY_Up, 0}};
  for (const auto& Move : Moves) {
    SendKey(View, Move.Key);
    PumpFor(0.2);
    EXPECT_EQ(std::to_string(Items[Move.Index]) + " 1 " + Entry(Move.Index), State()) << Move.Key;
  }
  SendKey(View, GDK_KEY_Down);
  SendKey(View, GDK_KEY_Return);
  SendKey(View, GDK_KEY_Delete);
  PumpFor(0.3);
  EXPECT_EQ(CommandUrl("EditItem", "SoftwareID=" + std::to_string(ID) +
                                       "&VersionID=" + std::to_string(Version) +
                                       "&ItemID=" + std::to_string(Items[1])) +
                "|Delete the item \"Second\"?",
            Eval("Asked.join('|')"));
  EXPECT_EQ("3", Eval("document.querySelectorAll('ul.List > li[role=\"option\"]').length"));
}

// The page's own confirm() goes to the program's question box, which names what is deleted;
// Cancel keeps it, OK deletes it.
TEST_F(PagesGuiTest, DeleteConfirmationsNameTheVersionOrItem) {
  const std::int32_t ID = AddSoftware("Named");
  const std::int32_t Version = AddVersion(ID, "1.0", "First light");
  const std::int32_t Item = AddItem(ID, Version, "Crash <on> start");
  auto Count = [&](bool Items) {
    TKTVersions Versions;
    TKTItems ItemList;
    GlobalDataAccess->GetVersions()->GetVersionList(ID, Versions);
    GlobalDataAccess->GetItems()->GetItemList(ID, Version, itAll, ItemList);
    return Items ? ItemList.size() : Versions.size();
  };
  struct TCase {
    std::string Page;
    std::string Select;
    const char* Delete;
    const char* Question;
    bool Items;
  };
  // The item first: its page needs the version.
  const TCase Cases[] = {
      {ItemsPageUrl(ID, Version), "SelectedItem(" + std::to_string(Item) + ")", "DeleteItem()",
       "Delete the item \"Crash <on> start\"?", true},
      {VersionsPageUrl(ID), "SelectedVersion(" + std::to_string(Version) + ")", "DeleteVersion()",
       "Delete the version \"1.0 First light\"?", false},
  };
  for (const TCase& Case : Cases) {
    Open(Case.Page);
    Eval(Case.Select);
    FBoxes.clear();
    FBoxAnswers = {Gtk::RESPONSE_CANCEL};
    Eval(std::string("(") + Case.Delete + ", 1)");
    ASSERT_EQ(1u, FBoxes.size()) << Case.Delete;
    EXPECT_EQ(Case.Question, FBoxes[0].Text);
    EXPECT_EQ("Ordwell", FBoxes[0].Caption);
    EXPECT_EQ(Gtk::BUTTONS_OK_CANCEL, FBoxes[0].Buttons);
    PumpFor(0.3);
    EXPECT_EQ(1u, Count(Case.Items)) << Case.Delete;

    FBoxAnswers = {Gtk::RESPONSE_OK};
    EXPECT_TRUE(RunAndWaitFor(Case.Delete, Case.Page)) << Case.Delete;
    EXPECT_EQ(0u, Count(Case.Items)) << Case.Delete;
  }
}

TEST_F(PagesGuiTest, KeyboardOpensAVersionAndTheAddFormStoresTheItem) {
  const std::int32_t ID = AddSoftware("Keys");
  const std::int32_t Version = AddVersion(ID, "1.0", "One");
  Open(VersionsPageUrl(ID));
  EXPECT_TRUE(
      RunAndWaitFor("document.querySelector('ul.List li').dispatchEvent("
                    "new KeyboardEvent('keydown', {key: 'Enter', bubbles: true}))",
                    ItemsPageUrl(ID, Version)));

  EXPECT_TRUE(
      RunAndWaitFor("DisplayAddItems(),"
                    "document.getElementById('edtSortDescription').value = 'Caf\\u00e9 & <b>',"
                    "document.getElementById('edtNotes').value = 'line 1\\nline 2',"
                    "document.querySelector('input[name=ItemType][value=\"1\"]').checked = true,"
                    "document.querySelector('form[action$=\"AddItem\"] [type=submit]').click()",
                    ItemsPageUrl(ID, Version)));
  TKTItems Items;
  GlobalDataAccess->GetItems()->GetItemList(ID, Version, itAll, Items);
  ASSERT_EQ(1u, Items.size());
  EXPECT_EQ("Caf\xC3\xA9 & <b>", Items[0].SortDescription);
  EXPECT_EQ("line 1\r\nline 2", Items[0].Notes);
  EXPECT_EQ(itBug, Items[0].ItemType);
  // Stored markup shows as text.
  EXPECT_EQ("Caf\xC3\xA9 & <b>", Eval("document.querySelector('.SortDescription').textContent"));
}

// An add refused by the store leaves the typed form in place, with the reason above it.
TEST_F(PagesGuiTest, ARefusedAddKeepsWhatWasTyped) {
  const std::int32_t ID = AddSoftware("Kept");
  const std::int32_t Version = AddVersion(ID, "1.0", "One");
  Open(ItemsPageUrl(ID, Version));
  Eval("DisplayAddItems()");
  TypeInto("edtSortDescription", "Typed by hand");
  TypeInto("edtNotes", "Some notes");
  Eval("document.querySelector('input[name=ItemType][value=\"1\"]').checked = true");
  ASSERT_EQ("Typed by hand", FieldValue("edtSortDescription"));
  // The version goes while its page is open.
  ASSERT_EQ(0, GlobalDataAccess->GetVersions()->DeleteVersion(Version));

  ASSERT_TRUE(SubmitAndWaitForFailure("AddItem"));
  EXPECT_EQ(ItemsPageUrl(ID, Version), Eval("location.href"));
  EXPECT_EQ("Typed by hand", FieldValue("edtSortDescription"));
  EXPECT_EQ("Some notes", FieldValue("edtNotes"));
  EXPECT_EQ("true", Eval("document.querySelector('input[name=ItemType][value=\"1\"]').checked"));
  EXPECT_EQ("false", Eval("document.getElementById('AddItemPanel').hidden"));
  EXPECT_EQ("Not saved: The software has no version with ID " + std::to_string(Version) +
                " (it may have been deleted): the item was not added.",
            Eval("document.querySelector('#AddItemPanel .FormFailure').textContent"));
  ASSERT_EQ(1u, FBoxes.size());  // the error box said it too
  TKTItems Items;
  GlobalDataAccess->GetItems()->GetItemList(ID, Version, itAll, Items);
  EXPECT_TRUE(Items.empty());

  // A read-only database: the version form keeps its text the same way.
  Open(VersionsPageUrl(ID));
  Eval("DisplayAddVersion()");
  TypeInto("edtVersionString", "2.0 beta");
  TypeInto("edtVersionName", "Summer");
  BreakWrites();
  ASSERT_TRUE(SubmitAndWaitForFailure("AddVersion"));
  EXPECT_EQ("2.0 beta", FieldValue("edtVersionString"));
  EXPECT_EQ("Summer", FieldValue("edtVersionName"));
  EXPECT_NE(
      std::string::npos,
      Eval("document.querySelector('#AddVersionPanel .FormFailure').textContent").find("readonly"));
  TKTVersions Versions;
  GlobalDataAccess->GetVersions()->GetVersionList(ID, Versions);
  EXPECT_TRUE(Versions.empty());
}

}  // namespace
