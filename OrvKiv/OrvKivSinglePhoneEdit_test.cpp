/*
 * Checks what the phone edit makes of a number once it is left: the canonical text, the country,
 * and whether the verify dialog opens. The fixture binds one edit to a contact table, and
 * TypeAndLeave plays the user by setting country and text and running the check directly, without
 * waiting for the timer. Tests that expect the dialog first register a handler that fills it in
 * and closes it.
 */
#include "OrvKivSinglePhoneEdit.h"

#include "OrvKivCountryInfo.h"
#include "OrvKivCountryLookup.h"
#include "Messages.h"
#include "OrvKivDialogTestSupport.h"
#include "OrvKivEditSinglePhoneFrm.h"
#include "OrvKivPhone.h"

#include <gtest/gtest.h>

namespace {

class PhoneEdit : public ContactDialogTest {
protected:
    PhoneEdit()
    {
        AddSmiths();
        FForm.HandleNeeded();
        FEdit = new TOrvKivSinglePhoneEdit(&FForm);
        FEdit->SetParent(&FForm);
        FEdit->OnChange = [this](TObject*) { ++FChanges; };
        // Bound as the phone of an existing contact, so the contact's own country is a candidate
        // before the database default. The empty callback means that leaving is not taken for a
        // cancel.
        FEdit->GetStarted(FContacts.get(), 0, false, nullptr, ptHome);
    }

    // The text and country after the user typed Text and left the edit.
    void TypeAndLeave(const WideString& Text, Integer CountryID = 0)
    {
        // Set for each number, with 0 as the default, so that the country settled for the previous
        // one does not decide the next.
        FEdit->SetPhoneCountryID(CountryID);
        FEdit->SetText(Text);
        FEdit->CheckAfterExit();
    }

    // Owns the edit, so the fixture does not delete it.
    TForm FForm{nullptr};
    TOrvKivSinglePhoneEdit* FEdit = nullptr;
    int FChanges = 0;
};

TEST_F(PhoneEdit, LeavingRewritesTheNumberCanonicallyAndSettlesItsCountry)
{
    const struct {
        WideString Typed;
        Integer CountryID;
        WideString Canonical;
        Integer SettledCountryID;
    } cases[] = {
        {u"", 840, u"", 0},
        {u"5550100", 0, u"5550100", 840},
        {u"217-5550100", 0, u"(217) 5550100", 840},
        {u"+49 30 1234567", 0, u"+49 (30) 1234567", 276},
        // A number of the mailing-from country loses its calling code.
        {u"+1 217 5550100", 0, u"(217) 5550100", 840},
        // The number's own country decides the calling code of a number without one.
        {u"30 1234567", 276, u"+49 (30) 1234567", 276},
    };
    for (const auto& c : cases) {
        TypeAndLeave(c.Typed, c.CountryID);
        EXPECT_EQ(FEdit->Text(), c.Canonical) << Utf16ToUtf8(c.Typed);
        EXPECT_EQ(FEdit->PhoneCountryID(), c.SettledCountryID) << Utf16ToUtf8(c.Typed);
    }
    // The canonical text is what the contact table's rules store.
    FContacts->Edit();
    // The edit still holds the last case, so the number with country 276 is what goes into the
    // row.
    FContacts->GetPhoneInfo()->GetPhone(ptHome)->SetQText(FEdit->Text());
    FContacts->GetPhoneInfo()->GetPhone(ptHome)->SetQCountryID(FEdit->PhoneCountryID());
    FContacts->Post();
    Reread();
    EXPECT_EQ(Text(u"HomePhone"), u"+49 (30) 1234567");
}

TEST_F(PhoneEdit, ACodeSharedByCountriesOpensTheVerifyDialogOnceListingOnlyThoseCountries)
{
    std::vector<WideString> listed;
    // Registered before the number is typed, because the dialog opens inside the check that
    // TypeAndLeave runs.
    WhenShown<TOrvKivEditSinglePhoneForm>("OrvKivEditSinglePhoneForm", [&](TOrvKivEditSinglePhoneForm* form) {
        for (int index = 0; index < form->CountryBox->Items()->GetCount(); ++index)
            listed.push_back(form->CountryBox->Items()->Get(index));
        EXPECT_EQ(form->AreaCode->Text(), u"20");
        EXPECT_EQ(form->LocalNumber->Text(), u"7946 0000");
        form->CountryBox->SetItemIndex(form->CountryBox->Items()->IndexOf(u"United Kingdom"));
        // Differs from the typed number, to show that the dialog's text is what comes back to the
        // edit.
        form->LocalNumber->SetText(u"7946 0001");
        EXPECT_EQ(form->PhoneDisplay->Caption(), u"Home: +44 (20) 7946 0001");
        form->OKBtn->Click();
    });
    TypeAndLeave(u"+44 20 7946 0000");
    EXPECT_EQ(FEdit->Text(), u"+44 (20) 7946 0001");
    TDataSet* countries = FConnection->CountryTable();
    EXPECT_EQ(GetPhoneCode(countries, FEdit->PhoneCountryID()), 44);
    // With a single entry the comparison below would prove nothing about a shared code.
    ASSERT_GT(listed.size(), 1u);
    TOrvStringList withCode;
    GetCountryStringsWithPhoneCode(countries, &withCode, 44);
    EXPECT_EQ(static_cast<int>(listed.size()), withCode.GetCount());

    // Verified: leaving again asks nothing until the number changes.
    FEdit->CheckAfterExit();
    EXPECT_EQ(FindOpenForm<TOrvKivEditSinglePhoneForm>(), nullptr);
}

TEST_F(PhoneEdit, CancelKeepsTheRewrittenNumberAndCountsAsChecked)
{
    WhenShown<TOrvKivEditSinglePhoneForm>("", [](TOrvKivEditSinglePhoneForm* form) { form->CancelBtn->Click(); });
    TypeAndLeave(u"+44 20 7946 0000");
    EXPECT_EQ(FEdit->Text(), u"+44 (20) 7946 0000");
    // The check sets the country it found for code 44 before it asks, so a cancel leaves it in
    // place.
    EXPECT_NE(FEdit->PhoneCountryID(), 0);
    FEdit->CheckAfterExit();
    EXPECT_EQ(FindOpenForm<TOrvKivEditSinglePhoneForm>(), nullptr);
}

TEST_F(PhoneEdit, ADoubleClickOpensTheVerifyDialogWithEveryCountry)
{
    TypeAndLeave(u"217-5550100");
    int listed = 0;
    WhenShown<TOrvKivEditSinglePhoneForm>("", [&listed](TOrvKivEditSinglePhoneForm* form) {
        listed = form->CountryBox->Items()->GetCount();
        // The check before the double click settled 840, which the dialog then offers as its
        // choice.
        EXPECT_EQ(form->CountryBox->Text(), u"United States of America");
        form->CountryBox->SetItemIndex(form->CountryBox->Items()->IndexOf(u"Canada"));
        form->OKBtn->Click();
    });
    FEdit->Perform(WM_LBUTTONDBLCLK, 0, 0);
    TOrvStringList every;
    PopulateCountryStrings(FConnection->CountryTable(), &every);
    EXPECT_EQ(listed, every.GetCount());
    EXPECT_EQ(FEdit->PhoneCountryID(), 124);
    // Canada shares code 1 but is not the mailing-from country 840, so the code is now written;
    // the same number had none while its country was 840.
    EXPECT_EQ(FEdit->Text(), u"+1 (217) 5550100");
}

TEST_F(PhoneEdit, SettingAnotherCountryRaisesOnChangeAndAnUnboundEditStaysPlain)
{
    FChanges = 0;
    FEdit->SetPhoneCountryID(276);
    FEdit->SetPhoneCountryID(276);
    // The second call passes the value already set and returns before OnChange.
    EXPECT_EQ(FChanges, 1);

    TOrvKivSinglePhoneEdit plain(nullptr);
    plain.SetParent(&FForm);
    plain.SetText(u"217-5550100");
    // GetStarted was not called, so the check returns before it parses and the text stays as
    // typed.
    plain.CheckAfterExit();
    EXPECT_EQ(plain.Text(), u"217-5550100");
    // The edit is a local object and is destroyed before the fixture's form, so it leaves the form
    // first.
    plain.SetParent(nullptr);
}

} // namespace
