// Stacks labelled entry controls in bands, one above the other, in an order
// the database chooses (names or address parts come in a different order in
// different countries). A band is one main entry control plus its companions
// (labels, second edits, check boxes), each companion kept at the vertical
// offset from the main control it had when the band was registered.
#pragma once

#include "Components.h"

#include <initializer_list>
#include <vector>

class TControl;
class TWinControl;

class THorzBandDataEntryOrderHelper : public TComponent {
public:
    explicit THorzBandDataEntryOrderHelper(TComponent* AOwner);
    ~THorzBandDataEntryOrderHelper() override;

    // Appends a band; the first one fixes where every arrangement starts
    // (its main control's top edge and tab order).
    void AddDataEntryControlSet(TWinControl* Main, std::initializer_list<TControl*> Companions);
    int BandCount() const { return static_cast<int>(FBands.size()); }

    // Puts the bands in Order (band numbers 1..n) with Gap pixels between
    // them and gives tab orders in the new visual order. A bad order is shown
    // through the application's exception display and stops the arrangement
    // where it failed; nothing is raised to the caller.
    void ArrangeDataEntryControls(const std::vector<int>& Order, int Gap);

private:
    struct TCompanion {
        TControl* Control;
        int Offset;
    };
    struct TBand {
        TWinControl* Main;
        std::vector<TCompanion> Companions;
    };
    std::vector<TBand> FBands;
    int FStartTop = 0;
    int FStartTabOrder = 0;
};

// Raises when Order is not a permutation of 1..MaxValue.
void VerifyDataEntryOrder(const std::vector<int>& Order, int MaxValue);
