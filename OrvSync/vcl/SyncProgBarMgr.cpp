// Nested progress phases on one bar.
#include "SyncProgBarMgr.h"

#include "OrvComCtrls.h"
#include "OrvQVUtils.h"
#include "OrvStdCtrls.h"
#include "OrvSysUtils.h"

#include <algorithm>

void TSyncProgressBarManager::BeginBar(const WideString& Caption, Integer Count)
{
    // Taken before anything is overwritten; values of a control that is not attached stay at their
    // defaults.
    TBarSnapshot Snapshot;
    if (OrvLabel)
        Snapshot.Caption = OrvLabel->Caption();
    if (OrvProgressBar) {
        Snapshot.Position = OrvProgressBar->Position();
        Snapshot.Step = OrvProgressBar->Step();
        Snapshot.Max = OrvProgressBar->Max();
    }
    Snapshot.StepCount = FStepCount;
    FSnapshots.push_back(Snapshot);
    if (OrvLabel) {
        OrvLabel->SetCaption(Caption);
        OrvLabel->Repaint();
    }
    if (OrvProgressBar) {
        OrvProgressBar->SetPosition(0);
        // About fifty moves per phase, but never a step below 2: a Count of 1000 gives 20, a Count
        // of 10 gives 2.
        OrvProgressBar->SetStep(std::max(Count / 50, 2));
        OrvProgressBar->SetMax(Count);
    }
    FStepCount = 0;
    CheckCancel();
}

void TSyncProgressBarManager::StepBar()
{
    ++FStepCount;
    // Without a bar the width grows with the steps taken: 2 up to step 149, 3 from step 150.
    const int Width = OrvProgressBar ? OrvProgressBar->Step() : std::max(FStepCount / 50, 2);
    if (Width != 0 && FStepCount % Width == 0) {
        if (OrvProgressBar)
            OrvProgressBar->StepIt();
        CheckCancel();
    }
    // Bounds the wait for a cancel check when the width exceeds 100.
    if (FStepCount % 100 == 0)
        CheckCancel();
}

void TSyncProgressBarManager::EndBar()
{
    if (FSnapshots.empty())
        throw EOrvInternalError(u"Internal Error:  No more prog bar snapshots.");
    const TBarSnapshot Snapshot = FSnapshots.back();
    FSnapshots.pop_back();
    if (OrvLabel)
        OrvLabel->SetCaption(Snapshot.Caption);
    if (OrvProgressBar) {
        // The maximum returns before the position, as an outer position of 40 lies beyond an inner
        // maximum of 10.
        OrvProgressBar->SetMax(Snapshot.Max);
        OrvProgressBar->SetStep(Snapshot.Step);
        OrvProgressBar->SetPosition(Snapshot.Position);
    }
    FStepCount = Snapshot.StepCount;
    // Polled last, so the outer phase is already restored if the handler raises.
    CheckCancel();
}

void TSyncProgressBarManager::CheckCancel()
{
    // A run that nobody can cancel must not start unnoticed.
    ForceAssigned(OnCheckCancel ? &OnCheckCancel : nullptr, u"OnCheckCancel");
    OnCheckCancel(this);
}
