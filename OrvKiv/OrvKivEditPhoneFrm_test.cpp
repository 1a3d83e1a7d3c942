/*
 * Tests the phone dialog in two ways: some tests build the form and call Prepare themselves, while
 * another goes through EditContactPhoneForm and acts on the form once it is shown. Results that
 * should have been stored are checked after Reread.
 */
#include "OrvKivEditPhoneFrm.h"

#include "Graphics.h"
#include "OrvKivDialogTestSupport.h"
#include "OrvKivPhone.h"
#include "PumpMessages.h"

#include <gtest/gtest.h>

namespace {

using PhonesDialog = ContactDialogTest;

TEST_F(PhonesDialog, TypingMarksAPhoneOperationalAndTheMainPhoneKeepsItsChoiceWhileItHasANumber)
{
    AddSmiths();
    FContacts->Edit();
    FContacts->GetPhoneInfo()->GetPhone(ptHome)->SetQText(u"(217) 5550100");
    FContacts->GetPhoneInfo()->GetPhone(ptBusiness)->SetQText(u"(217) 5550200");
    // Business is made the main phone although Home comes first in the list, so a kept choice can
    // be told from a fallback to item 0.
    FContacts->GetPhoneInfo()->SetQMainPhoneType(ptBusiness);
    FContacts->Post();
    Reread();

    TOrvEditContactPhoneForm form(nullptr);
    form.HandleNeeded();
    form.Prepare(FContacts.get());
    EXPECT_EQ(form.Caption(), u"Ann and Bob Smith");
    EXPECT_FALSE(form.OKBtn->Enabled());
    EXPECT_EQ(form.PhoneLabel(ptTTYTDD)->Caption(), u"TTY/TDD");
    EXPECT_EQ(form.PhoneLabel(ptHome)->Caption(), u"Home");
    EXPECT_EQ(form.PreferedPhoneBox->Text(), u"Business: (217) 5550200");
    EXPECT_EQ(form.PreferedPhoneBox->Items()->Get(0), u"Home: (217) 5550100");
    EXPECT_TRUE(IsStruckOut(form.Mobile));

    // Adds a third item, which rebuilds the list; Business must still be chosen afterwards.
    form.Mobile->SetText(u"555 0300");
    EXPECT_TRUE(form.OKBtn->Enabled());
    EXPECT_TRUE(form.MobileBox->Checked());
    EXPECT_FALSE(IsStruckOut(form.Mobile));
    EXPECT_EQ(form.PreferedPhoneBox->Items()->GetCount(), 3);
    EXPECT_EQ(form.PreferedPhoneBox->Text(), u"Business: (217) 5550200");

    form.Mobile->SetText(u"");
    EXPECT_FALSE(form.MobileBox->Checked());
    EXPECT_TRUE(IsStruckOut(form.Mobile));

    // Removes the number of the chosen phone, so the choice falls to the first item left.
    form.Business1->SetText(u"");
    EXPECT_EQ(form.PreferedPhoneBox->Text(), u"Home: (217) 5550100");

    // The valid types are 0 to 18: 19 is just past the end and -1 just before the start.
    EXPECT_THROW(form.PhoneEdit(19), EOrvInternalError);
    EXPECT_THROW(form.PhoneBox(-1), EOrvInternalError);
}

TEST_F(PhonesDialog, OkStoresNumbersCountriesMarksAndTheMainPhone)
{
    AddSmiths();
    WhenShown<TOrvEditContactPhoneForm>("OrvEditContactPhoneForm", [](TOrvEditContactPhoneForm* form) {
        form->Home1->SetText(u"217-5550100");
        // The focus does not move here, so the check that normally follows leaving the edit is
        // called directly.
        form->Home1->CheckAfterExit();
        form->Mobile->SetText(u"+49 171 1234567");
        form->Mobile->CheckAfterExit();
        form->Business1->SetText(u"217 5550200");
        // The mark is cleared after the text is set, since typing would set it again.
        form->Business1Box->SetChecked(false);
        // The item is looked up by its formatted text, so the check of Mobile must have run
        // before.
        form->PreferedPhoneBox->SetItemIndex(form->PreferedPhoneBox->Items()->IndexOf(u"Mobile: +49 (171) 1234567"));
        form->OKBtn->Click();
    });
    EditContactPhoneForm(FContacts.get());
    Reread();
    TPhoneInfo* phones = FContacts->GetPhoneInfo();
    EXPECT_EQ(phones->GetPhone(ptHome)->GetQText(), u"(217) 5550100");
    EXPECT_EQ(phones->GetPhone(ptMobile)->GetQText(), u"+49 (171) 1234567");
    // No country was picked in the dialog; the ID follows from the +49 that was typed.
    EXPECT_EQ(phones->GetPhone(ptMobile)->GetQCountryID(), 276);
    // Business1 had no CheckAfterExit call, yet its number is expected in formatted form after the
    // reread.
    EXPECT_EQ(phones->GetPhone(ptBusiness)->GetQText(), u"(217) 5550200");
    EXPECT_FALSE(phones->GetPhone(ptBusiness)->GetQIsOperational());
    EXPECT_EQ(phones->GetQMainPhoneType(), ptMobile);

    // No phone at all: main phone type 0.
    WhenShown<TOrvEditContactPhoneForm>("", [](TOrvEditContactPhoneForm* form) {
        // Emptying each edit empties the main phone list, so WriteTo finds no selection and stores
        // ptHome.
        for (int type = 0; type < PhoneTypeCount; ++type)
            form->PhoneEdit(type)->SetText(u"");
        form->OKBtn->Click();
    });
    EditContactPhoneForm(FContacts.get());
    Reread();
    EXPECT_EQ(FContacts->GetPhoneInfo()->GetQMainPhoneType(), ptHome);
    EXPECT_EQ(Text(u"MobilePhone"), u"");
}

TEST_F(PhonesDialog, LeavingAPhoneChecksItShortlyAfterButNotWhenLeavingForCancel)
{
    AddSmiths();
    TOrvEditContactPhoneForm form(nullptr);
    form.Prepare(FContacts.get());
    form.Show();
    form.Mobile->SetFocus();
    form.Mobile->SetText(u"217-5550100");
    form.Home2->SetFocus();
    // Leaving for another edit only schedules the check, so messages must be pumped before the
    // text changes.
    EXPECT_TRUE(form.Mobile->CheckPending());
    // The check runs shortly after the user left the edit.
    EXPECT_TRUE(PumpMessagesUntil([&] { return !form.Mobile->CheckPending(); }));
    EXPECT_EQ(form.Mobile->Text(), u"(217) 5550100");
    form.Home2->SetText(u"+44 20 7946 0000");
    // The focus goes to Cancel this time, which the event passed by Prepare reports, so no check
    // may be scheduled.
    form.CancelBtn->SetFocus();
    EXPECT_FALSE(form.Home2->CheckPending());
    form.Hide();
}

} // namespace
