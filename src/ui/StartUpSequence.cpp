#include "ui/StartUpSequence.h"

#include <utility>

TKCStartUpSequence::TKCStartUpSequence(TKTSteps Steps) : FSteps(std::move(Steps)) {}

void TKCStartUpSequence::Shown() {
  if (FStage != TStage::Created) return;
  FStage = TStage::WaitingForFirstPage;
  FSteps.AskFirstPage();
  FSteps.FillTree();
  FSteps.SelectStartSoftware();
  FSteps.ScheduleDailyBackUp();
}

void TKCStartUpSequence::LoadEnded() {
  if (FStage != TStage::WaitingForFirstPage) return;
  FStage = TStage::Running;
  FSteps.CountOpenItems();
}

void TKCStartUpSequence::Closed() {
  if (FStage == TStage::Closed) return;
  FStage = TStage::Closed;
  FSteps.Close();
}
