// The safety net of the window: restore from a backup, another database folder, the recover
// page and the daily backup.
#include <glibmm/main.h>

#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/CommandUrls.h"
#include "data/Store.h"
#include "data/safety/AutoBackUp.h"
#include "data/safety/BackUpContents.h"
#include "data/safety/Restore.h"
#include "ui/DataBaseAddressDialog.h"
#include "ui/ErrorDisplay.h"
#include "ui/Main.h"
#include "ui/Prompts.h"
#include "ui/ServerPasswordDialog.h"

void TKwMainForm::actRestoreBackUpExecute() {
  const auto FileName = ShowOpenDialog({"Restore from backup", "", ""});
  if (!FileName) return;
  // The whole database is replaced: the question names what takes its place.
  TKTBackUpContents Contents;
  try {
    Contents = DescribeBackUp(*FileName);
  } catch (const std::exception& Error) {
    ShowErrorMessage(std::string("The backup was not restored: ") + Error.what());
    return;
  }
  if (!Confirm("Replace the whole database with the backup \"" + *FileName + "\"? " +
                   BackUpContentsText(Contents) +
                   " The database as it is now is saved in the backup folder first.",
               "Restore from backup"))
    return;
  std::string Saved;
  std::vector<std::string> LeftOut;
  try {
    Saved = DataStore().Restore(*FileName, &LeftOut);
  } catch (const std::exception& Error) {
    // A failure after the connection closed has opened the same file again.
    ShowErrorMessage(std::string("The backup was not restored: ") + Error.what());
    return;
  }
  DataBaseReopened();
  const std::string Left = LeftOutText(LeftOut);
  ShowMessage("The database is restored from \"" + *FileName +
              "\". The database as it was before is saved as \"" + Saved + "\"." +
              (Left.empty() ? "" : " " + Left + "."));
}

void TKwMainForm::actOpenDataBaseFolderExecute() {
  const auto Folder = ShowOpenDialog({"Open database folder", "", "", true});
  if (!Folder) return;
  try {
    DataStore().SwitchFolder(*Folder);
  } catch (const std::exception& Error) {
    ShowErrorMessage(std::string("The database folder was not changed: ") + Error.what());
    return;
  }
  DataBaseReopened();
}

void TKwMainForm::actUseSharedDataBaseExecute() {
  const TKTDataBaseAddress& InUse = DataStore().Address();
  const auto Address = AskDataBaseAddress(this, InUse.IsFile() ? "" : InUse.Display());
  if (!Address) return;
  try {
    DataStore().UseDataBase(*Address, [this](const TKTDataBaseAddress& Server) {
      return AskServerPassword(this, Server);
    });
    StoreDataBaseAddress(*Address);
  } catch (const std::exception& Error) {
    ShowErrorMessage("The database " + Address->Display() + " was not opened: " + Error.what());
    return;
  }
  DataBaseReopened();
}

void TKwMainForm::actUseDataBaseFileExecute() {
  try {
    DataStore().UseDataBase(TKTDataBaseAddress());
    StoreDataBaseAddress(TKTDataBaseAddress());
  } catch (const std::exception& Error) {
    ShowErrorMessage(std::string("The database file was not opened: ") + Error.what());
    return;
  }
  DataBaseReopened();
}

void TKwMainForm::ShowDataBaseInUse() {
  const std::string Name = DataStore().Address().Display();
  set_title(std::string(ApplicationTitle) + " - " + Name);
  lblDataBase.set_text(Name);
  lblDataBase.set_tooltip_text(Name);
}

void TKwMainForm::actRecoverExecute() {
  chrmInterface.Load(RecoverPageUrl());
}

void TKwMainForm::DataBaseReopened() {
  // Whatever the window keeps about the database before (its tree, its page and any history
  // of changes) belongs to another file now: it is dropped here.
  ShowDataBaseInUse();
  FPageServices.SoftwareListChanged();
  LoadStartPage();
  PrepareSearchWhenIdle();
}

void TKwMainForm::RunDailyBackUpWhenIdle() {
  Glib::signal_idle().connect_once(
      [this] {
        try {
          const std::string Made = DataStore().DailyBackUp(TodayText());
          if (Made.empty()) return;
          // The folder is always the same (the help names it): the bar shows the file's name
          // and keeps the whole path for the pointer.
          stat1.push("Daily backup: " + std::filesystem::path(Made).filename().string());
          stat1.set_tooltip_text(Made);
        } catch (const std::exception& Error) {
          stat1.push(std::string("The daily backup was not made: ") + Error.what());
        }
      },
      Glib::PRIORITY_LOW);
}

std::string TKwMainForm::CheckDataBaseFile() {
  const TKTDataBaseFileState State = DataStore().FileState();
  if (State == TKTDataBaseFileState::dfSame) return "";
  const std::string File = "\"" + DataStore().FileName() + "\"";
  std::string Message;
  if (State == TKTDataBaseFileState::dfGone) {
    // Never made again here: an empty database in its place would hide what happened.
    Message = "The database " + File +
              " is gone: another program removed it or its folder. Nothing is saved until it "
              "is back; File > Open database folder... opens another.";
  } else {
    Message = "The database was replaced by another program (" + File +
              "): Ordwell opened it again; the undo history starts anew.";
    try {
      DataStore().Reopen();
    } catch (const std::exception& Error) {
      Message = "The database was replaced by another program (" + File +
                ") and could not be opened again: " + Error.what();
    }
    // The old file's rows, and the steps that name them, are shown no more.
    if (DataStore().IsOpen())
      FPageServices.SoftwareListChanged();
    else
      UpdateEditMenu();
  }
  const guint Context = stat1.get_context_id("database");
  stat1.remove_all_messages(Context);
  stat1.push(Message, Context);
  return Message;
}
