/*
 * Runs the greetings dialog on the Smiths' contact and checks what it shows, what OK stores, what
 * Cancel leaves alone and what follows a refused save. The first test prepares a form itself and
 * drives its controls directly. The others register a script with WhenShown and then call
 * EditContactGreetingsForm, so the script has to be in place before the call. Stored fields are
 * checked after a call of Reread.
 */
#include "OrvKivEditGreetingsFrm.h"

#include "Graphics.h"
#include "OrvKivDialogTestSupport.h"
#include "OrvKivNameInfo.h"

#include <gtest/gtest.h>

namespace {

using GreetingsDialog = ContactDialogTest;

// Style is a set of flags, so the bold bit is masked out and other styles on the font do not
// change the answer.
bool IsBold(TOrvLabel* Label)
{
    return (Label->Font()->Style() & FontStyle(fsBold)) != 0;
}

TEST_F(GreetingsDialog, ShowsStoredTextsMarksWhatDiffersFromTheDefaultAndRestoresDefaults)
{
    AddSmiths();
    const WideString greeting = Text(u"Greeting");
    TOrvEditContactGreetingsForm form(nullptr);
    form.HandleNeeded();
    form.Prepare(FContacts.get());
    EXPECT_EQ(form.Caption(), u"Ann and Bob Smith");
    EXPECT_EQ(form.Greeting->Text(), greeting);
    // Filling the edits in Prepare must not count as typing, so OK starts disabled.
    EXPECT_FALSE(form.OKBtn->Enabled());
    EXPECT_FALSE(form.RestoreDefaultsBtn->Enabled());
    EXPECT_FALSE(form.CustomGreetingsLbl->Visible());
    EXPECT_FALSE(IsBold(form.GreetingLbl));

    // Typing the default is no customisation, but OK may save it.
    form.Greeting->SetText(greeting + u"x");
    // One appended letter is enough to differ from the default; taking it away again clears the
    // bold, although OK stays enabled.
    EXPECT_TRUE(IsBold(form.GreetingLbl));
    form.Greeting->SetText(greeting);
    EXPECT_TRUE(form.OKBtn->Enabled());
    EXPECT_FALSE(IsBold(form.GreetingLbl));
    EXPECT_FALSE(form.RestoreDefaultsBtn->Enabled());

    form.ShortName->SetText(u"The Smiths");
    // Bold belongs to the single label, while one differing text is enough for the button and the
    // note.
    EXPECT_TRUE(IsBold(form.ShortNameLbl));
    EXPECT_FALSE(IsBold(form.FullNameLbl));
    EXPECT_TRUE(form.RestoreDefaultsBtn->Enabled());
    EXPECT_TRUE(form.CustomGreetingsLbl->Visible());

    form.RestoreDefaultsBtn->Click();
    EXPECT_EQ(form.ShortName->Text(), u"Ann and Bob Smith");
    EXPECT_FALSE(IsBold(form.ShortNameLbl));
    EXPECT_FALSE(form.CustomGreetingsLbl->Visible());
}

TEST_F(GreetingsDialog, OkStoresTheTextsAndThePostRulesMarkTheCustomOnes)
{
    AddSmiths();
    // OK writes the three texts together, so the untouched full name is kept here to show that
    // writing it back unchanged sets no custom mark.
    const WideString fullName = Text(u"FullName");
    WhenShown<TOrvEditContactGreetingsForm>("OrvEditContactGreetingsForm", [](TOrvEditContactGreetingsForm* form) {
        form->Greeting->SetText(u"Dear Friends");
        form->OKBtn->Click();
    });
    EditContactGreetingsForm(FContacts.get());
    Reread();
    EXPECT_EQ(Text(u"Greeting"), u"Dear Friends");
    EXPECT_TRUE(Field(u"GreetingIsCustom")->AsBoolean());
    EXPECT_EQ(Text(u"FullName"), fullName);
    EXPECT_FALSE(Field(u"FullNameIsCustom")->AsBoolean());

    // Back to the default through the dialog: the mark goes.
    WhenShown<TOrvEditContactGreetingsForm>("", [](TOrvEditContactGreetingsForm* form) {
        form->RestoreDefaultsBtn->Click();
        form->OKBtn->Click();
    });
    EditContactGreetingsForm(FContacts.get());
    Reread();
    EXPECT_NE(Text(u"Greeting"), u"Dear Friends");
    EXPECT_FALSE(Field(u"GreetingIsCustom")->AsBoolean());
}

TEST_F(GreetingsDialog, CancelChangesNothing)
{
    AddSmiths();
    const WideString greeting = Text(u"Greeting");
    WhenShown<TOrvEditContactGreetingsForm>("", [](TOrvEditContactGreetingsForm* form) {
        form->Greeting->SetText(u"Dear Friends");
        form->CancelBtn->Click();
    });
    EditContactGreetingsForm(FContacts.get());
    // Browse state shows that no edit was left open on the table.
    EXPECT_EQ(FContacts->State(), dsBrowse);
    Reread();
    EXPECT_EQ(Text(u"Greeting"), greeting);
}

TEST_F(GreetingsDialog, ARefusedSaveShowsTheErrorAndOpensTheDialogAgainWithWhatWasTyped)
{
    AddSmiths();
    bool refuse = true;
    // The handler refers to the flag itself, so the first post throws and a later one passes once
    // the flag is cleared.
    FContacts->BeforePost = [&refuse](TDataSet*) {
        if (refuse)
            throw EOrvUserError(u"Refused by the rules.");
    };
    std::vector<WideString> errors;
    WideString shownAgain;
    Application()->OnException = [&](TObject*, const std::exception& E) {
        errors.push_back(Utf8ToUtf16(E.what()));
        EXPECT_EQ(FContacts->State(), dsBrowse);
        refuse = false;
        // The dialog comes up again after the error has been handled, so its second script is
        // registered from inside the handler.
        WhenShown<TOrvEditContactGreetingsForm>("", [&shownAgain](TOrvEditContactGreetingsForm* form) {
            shownAgain = form->Greeting->Text();
            form->OKBtn->Click();
        });
    };
    WhenShown<TOrvEditContactGreetingsForm>("", [](TOrvEditContactGreetingsForm* form) {
        form->Greeting->SetText(u"Dear Friends");
        form->OKBtn->Click();
    });
    EditContactGreetingsForm(FContacts.get());
    // The handler refers to locals of this test. It is removed before the ASSERT below, which
    // would leave the function at once on failure.
    Application()->OnException = nullptr;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], u"Refused by the rules.");
    EXPECT_EQ(shownAgain, u"Dear Friends");
    Reread();
    EXPECT_EQ(Text(u"Greeting"), u"Dear Friends");
}

} // namespace
