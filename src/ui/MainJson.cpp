// File > Export as JSON... and File > Import...: the JSON file of one product.
#include <exception>
#include <optional>
#include <string>

#include "data/Store.h"
#include "ui/ErrorDisplay.h"
#include "ui/Main.h"
#include "ui/Prompts.h"

void TKwMainForm::actExportJsonExecute() {
  const std::optional<TKTSoftwareNode> Node = SelectedSoftwareNode();
  if (!Node) return;
  const auto FileName =
      ShowSaveDialog({"Export as JSON", "export.json", "JSON file", "*.json", ".json"});
  if (!FileName) return;
  try {
    // The save dialog has asked the person, so an existing file is replaced.
    DataStore().ExportJson(Node->ID, *FileName, true);
  } catch (const std::exception& Error) {
    ShowErrorMessage(std::string("The software was not exported as JSON: ") + Error.what());
    return;
  }
  ShowWritten("The software was exported as JSON to \"" + *FileName + "\".", *FileName);
}

void TKwMainForm::actImportJsonExecute() {
  const auto FileName = ShowOpenDialog({"Import", "JSON file", "*.json"});
  if (!FileName) return;
  TKTImportResult Result;
  if (const std::string Change = CheckDataBaseFile(); !Change.empty()) {
    ShowErrorMessage("The file was not imported: " + Change);
    return;
  }
  try {
    const TKCJsonImport Import = ReadJsonImport(*FileName);
    // A dated backup before the file is added, so an unwanted import can be taken back with a
    // restore; a refused file makes none.
    DataStore().BackUpBeforeImport();
    Result = DataStore().Import(Import);
  } catch (const std::exception& Error) {
    ShowErrorMessage(std::string("The file was not imported: ") + Error.what());
    return;
  }
  FPageServices.SoftwareListChanged();
  ShowWritten(ImportResultText(Result, *FileName) + ".", *FileName);
}
