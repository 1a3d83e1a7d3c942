// The referrals dialog: a grid in which the user types the people a contact
// has referred; each is found among the contacts (the user confirms close
// matches) or added as a new contact referred by that contact, and the
// people so entered, or everyone that contact referred, can then become the
// current group.
//
// Invariant: the contact table's change notifications are held for the
// whole run and released at its end, also when it fails or is cancelled;
// the rows handled before a failure or a cancel stay saved.
#pragma once

#include "OrvVynForms.h"

#include <functional>
#include <vector>

class TOrvButton;
class TOrvRadioGroup;
class TOrvStringGrid;
class TOrvZelDatabase;

// One person of the grid.
struct TReferral {
    WideString First, Spouse, Last, Address, City, State, Zip, Phone;
};

// What becomes the current group when the run ends.
enum TReferralLookup { rlNone = 0, rlThese = 1, rlAllReferred = 2 };

// The partner phase of a contact nobody has contacted yet.
inline constexpr Integer zpNeverContacted = 10;

// Finds or adds each referral that has a first or last name, as the dialog
// does, then makes the group Lookup asks for. BeforeRow (may be empty) hears
// the index of each referral before it is handled. Answers the contacts' keys
// in the order of the referrals.
std::vector<Integer> AddReferrals(TOrvZelDatabase* Database, const WideString& Referrer,
                                  const std::vector<TReferral>& Referrals, TReferralLookup Lookup,
                                  const std::function<void(int Index)>& BeforeRow = {});

class TAddRefForm : public TOrvVynForm {
public:
    explicit TAddRefForm(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    // Fills the captions, the radio items and the grid's titles for Referrer.
    void Prepare(TOrvZelDatabase* Database, const WideString& Referrer);
    // The grid's rows below the titles, as typed.
    std::vector<TReferral> GridReferrals() const;

    void FinishedBtnClick(TObject* Sender);

    TOrvStringGrid* NameGrid = nullptr;
    TOrvRadioGroup* RadioGroup1 = nullptr;
    TOrvButton* FinishedBtn = nullptr;
    TOrvButton* CancelBtn = nullptr;

private:
    TOrvZelDatabase* FDatabase = nullptr;
    WideString FReferrer;
};

// Shows the referrals dialog for the contact named Referrer.
void AddReferralsFor(TOrvZelDatabase* Database, const WideString& Referrer);
