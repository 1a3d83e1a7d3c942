// Drives one progress bar and one caption through nested phases of a long
// run, and polls for cancellation at least every 100 steps.
//
// Each BeginBar saves the bar and caption of the phase it interrupts;
// EndBar brings them back. Callers pair the two with try/catch or a guard.
#pragma once

#include "Components.h"

#include <functional>
#include <vector>

class TOrvProgressBar;
class TOrvLabel;

class TSyncProgressBarManager : public TComponent {
public:
    explicit TSyncProgressBarManager(TComponent* AOwner) : TComponent(AOwner) {}

    // Ends the run by raising (mostly the silent abort) when the user cancelled.
    std::function<void(TObject* Sender)> OnCheckCancel;
    TOrvProgressBar* OrvProgressBar = nullptr;
    TOrvLabel* OrvLabel = nullptr;

    void BeginBar(const WideString& Caption, Integer Count);
    void StepBar();
    // With no phase open: EOrvInternalError "Internal Error:  No more prog bar snapshots.".
    void EndBar();
    void CheckCancel();
    int Depth() const { return static_cast<int>(FSnapshots.size()); }

private:
    struct TBarSnapshot {
        WideString Caption;
        int Position = 0;
        int Step = 0;
        int Max = 0;
        int StepCount = 0;
    };
    std::vector<TBarSnapshot> FSnapshots;
    int FStepCount = 0;
};
