#include "ui/StartUpSequence.h"

#include <glibmm/main.h>

#include <utility>

TKCStartUpSequence::TKCStartUpSequence(TKTSteps Steps) : FSteps(std::move(Steps)) {}

void TKCStartUpSequence::Shown() {
  if (FStage != TStage::Created) return;
  FStage = TStage::WaitingForFirstPage;
  FSteps.AskFirstPage();
  FSteps.FillTree();
  FSteps.SelectStartSoftware();
}

void TKCStartUpSequence::LoadEnded() {
  if (FStage != TStage::WaitingForFirstPage) return;
  FStage = TStage::Running;
  // The page is shown once this handler returns; the rest waits for the loop to be idle.
  Glib::signal_idle().connect_once(sigc::mem_fun(*this, &TKCStartUpSequence::AfterFirstPage));
}

void TKCStartUpSequence::AfterFirstPage() {
  if (FStage == TStage::Closed) return;
  FSteps.CountOpenItems();
  FSteps.ScheduleDailyBackUp();
  FSteps.PrepareSearch();
}

void TKCStartUpSequence::Closed() {
  if (FStage == TStage::Closed) return;
  FStage = TStage::Closed;
  FSteps.Close();
}
