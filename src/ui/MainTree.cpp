// The software tree as the window uses it: filled from the software list, following the page
// shown, opened by a click.
#include <exception>

#include "base/DroppedError.h"
#include "browser/CommandUrls.h"
#include "browser/UrlParams.h"
#include "data/Store.h"
#include "ui/ErrorDisplay.h"
#include "ui/Main.h"

void TKwMainForm::RefreshSoftwareTree() {
  // A read: it goes on, from the new file when another program replaced it.
  CheckDataBaseFile();
  TKTSoftwares Softwares;
  const std::int32_t Code = DataStore().Softwares()->GetSoftwareList(Softwares);
  if (Code == 0)
    LoadSoftwareTree(Softwares);
  else
    ErrorHook(Code);
}

void TKwMainForm::LoadSoftwareTree(const TKTSoftwares& Softwares) {
  pnlLeft.Load(Softwares);
  if (!FStartUp.BadgesWait()) RefreshOpenCounts();
  SelectShownSoftware();
}

std::optional<std::int32_t> TKwMainForm::ShownSoftwareID() const {
  const std::string Url = chrmInterface.CurrentUrl();
  const std::string Prefix = std::string(CommandScheme) + "://";
  if (g_ascii_strncasecmp(Url.c_str(), Prefix.c_str(), Prefix.size()) != 0) return std::nullopt;
  TKTParamList Params;
  ParseCommandUrl(Url, Params);
  if (!Params.Has("SoftwareID")) return std::nullopt;
  return Params.IntValue("SoftwareID", 0);
}

void TKwMainForm::FollowShownSoftware() {
  if (ShownSoftwareID() != FTreeShows) SelectShownSoftware();
}

void TKwMainForm::SelectShownSoftware() {
  FTreeShows = ShownSoftwareID();
  pnlLeft.ShowSelected(FTreeShows);
}

void TKwMainForm::RefreshOpenCounts() {
  try {
    pnlLeft.SetOpenCounts(DataStore().OpenItemCounts());
  } catch (const std::exception& Error) {
    // The badges are a hint: a database that cannot be read shows none rather than failing.
    NoteDropped("The tree shows no open-item counts", Error);
    pnlLeft.SetOpenCounts({});
  }
}

void TKwMainForm::tvStructClick() {
  const std::optional<TKTSoftwareNode> Node = SelectedSoftwareNode();
  if (!Node) return;
  // The items may have changed on the pages since the badges were counted.
  RefreshOpenCounts();
  FTreeShows = Node->ID;
  chrmInterface.Load(VersionsPageUrl(Node->ID));
}
