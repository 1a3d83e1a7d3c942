/*
 * Turns typed text into a canonical phone number with a settled country after the focus has left
 * the edit. Leaving starts a timer, and its check parses the text, picks a country for the calling
 * code and rewrites the text; when the country stays open, the verify dialog follows. GetStarted
 * has to come first, because leaving and double clicking go no further than the base edit while
 * there is no contact table.
 */
#include "OrvKivSinglePhoneEdit.h"

#include "OrvKivDatabase.h"
#include "OrvKivEditSinglePhoneFrm.h"
#include "OrvKivPhone.h"
#include "OrvSysUtils.h"
#include "WidgetSet.h"

namespace {

// Long enough for the focus to arrive where the user clicked, so that a
// click on Cancel is seen before the number is checked.
constexpr unsigned CheckDelayMs = 50;

} // namespace

TOrvKivSinglePhoneEdit::TOrvKivSinglePhoneEdit(TComponent* AOwner) : TOrvEdit(AOwner) {}

TOrvKivSinglePhoneEdit::~TOrvKivSinglePhoneEdit()
{
    // The timer's callback captures this, so a waiting check must be killed before the edit is
    // gone.
    StopTimer();
}

const TClassInfo& TOrvKivSinglePhoneEdit::StaticClassInfo()
{
    using T = TOrvKivSinglePhoneEdit;
    static const TClassInfo Info =
        TClassInfoBuilder<T>(u"TOrvKivSinglePhoneEdit", &TOrvEdit::StaticClassInfo())
            .Property(u"PhoneCountryID", TypeInfoInteger(), &T::PhoneCountryID, &T::SetPhoneCountryID)
            .Default(0)
            .Property(u"PhoneType", TypeInfoInteger(), &T::PhoneType, &T::SetPhoneType)
            .Default(0)
            .Build();
    return Info;
}

void TOrvKivSinglePhoneEdit::SetPhoneCountryID(Integer Value)
{
    if (Value == FPhoneCountryID)
        return;
    // Stored before OnChange, so a handler reads the new country and ends at the test above if it
    // sets the same one again.
    FPhoneCountryID = Value;
    if (OnChange)
        OnChange(this);
}

void TOrvKivSinglePhoneEdit::GetStarted(IContactTable* ContactTable, Integer PhoneCountryID, bool NewContact,
                                        TCheckIfCancelEvent CheckIfCancel, TPhoneType PhoneType)
{
    FContactTable = ContactTable;
    SetPhoneCountryID(PhoneCountryID);
    FPhoneType = PhoneType;
    FNewContact = NewContact;
    this->CheckIfCancel = std::move(CheckIfCancel);
}

void TOrvKivSinglePhoneEdit::DoExit()
{
    TOrvEdit::DoExit();
    if (FContactTable == nullptr || (CheckIfCancel && CheckIfCancel()))
        return;
    // A further exit within the delay replaces the waiting check, so no more than one is pending.
    StopTimer();
    FTimer = WidgetSet().SetTimer(CheckDelayMs, [this] {
        // Cleared first, so CheckPending is already false while the check and its dialog run.
        FTimer = 0;
        CheckAfterExit();
    });
}

void TOrvKivSinglePhoneEdit::Change()
{
    FChecked = false;
    TOrvEdit::Change();
}

void TOrvKivSinglePhoneEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TOrvEdit::MouseDown(Button, Shift, X, Y);
    if (FContactTable != nullptr && Button == mbLeft && (Shift & ssDouble) != 0)
        CheckPhone(false);
}

void TOrvKivSinglePhoneEdit::StopTimer()
{
    if (FTimer != 0)
        WidgetSet().KillTimer(FTimer);
    FTimer = 0;
}

// The number's own country goes first, then the database default for a new contact, then the
// contact's country; 0 means none is known. With 276 the result is 49, which makes "30 1234567" a
// +49 number. Needs a contact table.
Integer TOrvKivSinglePhoneEdit::DefaultCallingCode()
{
    IKivDatabase* database = FContactTable->GetKivDatabase();
    TDataSet* countries = database->GetCountryTable();
    if (FPhoneCountryID != 0)
        return GetPhoneCode(countries, FPhoneCountryID);
    if (FNewContact && database->GetDefaultCountryID() != 0)
        return GetPhoneCode(countries, database->GetDefaultCountryID());
    const Integer contactCountry = FContactTable->GetContactCountryID();
    return contactCountry != 0 ? GetPhoneCode(countries, contactCountry) : 0;
}

void TOrvKivSinglePhoneEdit::CheckAfterExit()
{
    StopTimer();
    if (FContactTable == nullptr)
        return;
    IKivDatabase* database = FContactTable->GetKivDatabase();
    TDataSet* countries = database->GetCountryTable();

    Integer callingCode = 0;
    WideString local;
    WideString area;
    ParsePhone(Text(), DefaultCallingCode(), callingCode, local, area);
    bool settled = true;
    if (Trim(Text()).empty()) {
        // An empty number has no country, and settled stays true so that no dialog opens.
        SetPhoneCountryID(0);
    } else {
        const std::vector<Integer> candidates =
            FNewContact ? std::vector<Integer>{FPhoneCountryID, database->GetDefaultCountryID(),
                                               database->GetMailingFromCountryID()}
                        : std::vector<Integer>{FPhoneCountryID, FContactTable->GetContactCountryID(),
                                               database->GetDefaultCountryID()};
        int count = 0;
        const Integer country = GetCountryIDForPhoneCode(countries, candidates, callingCode, count);
        // Any count but 1 leaves the number to the dialog, yet the country found is set all the
        // same and survives a cancel.
        settled = count == 1;
        SetPhoneCountryID(country);
    }
    // Must follow the settling of the country, which decides whether the calling code is written:
    // with 840 as mailing-from country, 840 gives "(217) 5550100" and 276 gives "+49 (30)
    // 1234567".
    const WideString canonical =
        BuildCanonicalPhone(callingCode, area, local, FPhoneCountryID != database->GetMailingFromCountryID());
    // Text that is already canonical is not set again, so a verified number keeps its checked
    // mark.
    if (canonical != Text())
        SetText(canonical);
    if (!settled && !FChecked)
        CheckPhone(true);
}

void TOrvKivSinglePhoneEdit::CheckPhone(bool LimitToCode)
{
    Integer country = 0;
    WideString phone;
    if (VerifyPhoneNumber(Text(), FPhoneCountryID, FPhoneType, FNewContact, country, phone, LimitToCode,
                          FContactTable)) {
        SetText(phone);
        SetPhoneCountryID(country);
    } else if (CanFocus()) {
        SetFocus();
    }
    // Set last, because a change raised by SetText above clears the mark, and set after a cancel
    // too, so the same text is not asked about twice.
    FChecked = true;
}
