// The window as it was left: size, maximised state, tree width, software and page, read before
// the window is shown and stored when it is closed.
#include <glib.h>

#include <algorithm>
#include <exception>

#include "ui/Main.h"

namespace {

// The tree's pane on a first start, and the narrowest it may be dragged to.
constexpr int DefaultTreeWidth = 217;
constexpr int MinTreeWidth = 120;

}  // namespace

void TKwMainForm::ApplyPlacement(const TKTWindowPlacement& Placement) {
  pnlLeft.set_size_request(MinTreeWidth, -1);
  pnlClient.set_position(Placement.TreeWidth >= MinTreeWidth ? Placement.TreeWidth
                                                             : DefaultTreeWidth);
  if (Placement.Width > 0) {
    FNormalWidth = std::max(Placement.Width, MinFormWidth);
    FNormalHeight = std::max(Placement.Height, MinFormHeight);
    set_default_size(FNormalWidth, FNormalHeight);
  }
  if (Placement.Maximized) maximize();
  FStartSoftwareID = Placement.SoftwareID;
  FStartPage = Placement.Page;

  // The size to keep is the one the window has when it is not maximised.
  signal_window_state_event().connect([this](GdkEventWindowState* Event) {
    FMaximized = (Event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    return false;
  });
  signal_size_allocate().connect([this](Gtk::Allocation&) {
    if (!FMaximized && !is_maximized()) get_size(FNormalWidth, FNormalHeight);
  });
}

TKTWindowPlacement TKwMainForm::CurrentPlacement() const {
  TKTWindowPlacement Placement;
  Placement.Width = FNormalWidth;
  Placement.Height = FNormalHeight;
  Placement.Maximized = FMaximized;
  Placement.TreeWidth = pnlClient.get_position();
  if (const std::optional<TKTSoftwareNode> Node = SelectedSoftwareNode())
    Placement.SoftwareID = Node->ID;
  Placement.Page = chrmInterface.CurrentUrl();
  return Placement;
}

void TKwMainForm::SavePlacement() {
  try {
    WriteWindowPlacement(CurrentPlacement());
  } catch (const std::exception& Error) {
    // Closing must not fail over it: the next start opens as the last one did.
    g_log("Ordwell", G_LOG_LEVEL_DEBUG, "window placement not stored: %s", Error.what());
  }
}

void TKwMainForm::LoadFirstPage() {
  if (FStartPage.empty())
    LoadStartPage();
  else
    chrmInterface.Load(FStartPage);
  FStartPage.clear();
}

void TKwMainForm::SelectStartSoftware() {
  if (FStartSoftwareID) pnlLeft.Select(*FStartSoftwareID);
  FStartSoftwareID.reset();
}
