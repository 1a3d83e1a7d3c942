/*
 * Opens the real country window and operates it from queued calls, once with OK and once with
 * Cancel.
 */
#include "CountryInfoForm_1_2.h"

#include "FormTestSupport.h"
#include "OpenForms.h"
#include "OrvKivCountryUpdate.h"
#include "QueuedCalls.h"

#include <gtest/gtest.h>

TEST(CountryInfoForm_1_2, OffersTheChoicesAndAnswersWhatTheUserPicked)
{
    TKivCountryUpdateTable countries(nullptr);
    countries.OpenFromResource();
    // Copies of what the window showed. The form lives only inside PromptForCountryIDs_1_2, so it
    // can't be asked afterwards.
    struct Shown {
        WideString Caption, Unknown, Default, MailingFrom;
        int Width = 0, Height = 0;
        TPosition Position = poDesigned;
    } shown;
    // Queued beforehand, because the prompt below returns only when the window closes; the call
    // runs while it is open and ends it with OK.
    QueueCall([&shown] {
        auto* form = FindOpenForm<TCountryInfoForm_1_2>();
        ASSERT_NE(form, nullptr);
        shown = {form->Caption(), form->UnknownBox->Text(), form->DefaultBox->Text(), form->MailingFromBox->Text(),
                 form->Width(), form->Height(), form->Position()};
        TBitmap image;
        image.SetHandle(WidgetSet().GrabWindow(form->Handle()));
        SaveTestArtifact(image, "CountryInfoForm_1_2");
        // Only this list is changed, so Default must become 124, Canada's key, while the other two
        // keep 840.
        form->DefaultBox->SetItemIndex(form->DefaultBox->Items()->IndexOf(u"Canada"));
        form->OkButton->Click();
    });
    TCountryChoices_1_2 choices; // 840 for all three
    ASSERT_TRUE(PromptForCountryIDs_1_2(&countries, choices));
    EXPECT_EQ(shown.Caption, u"Country Information");
    EXPECT_EQ(shown.Unknown, u"USA (United States)");
    EXPECT_EQ(shown.MailingFrom, u"USA (United States)");
    EXPECT_EQ(shown.Width, 254);
    EXPECT_EQ(shown.Height, 284);
    EXPECT_EQ(shown.Position, poScreenCenter);
    EXPECT_EQ(choices.Unknown, 840);
    EXPECT_EQ(choices.Default, 124);
    EXPECT_EQ(choices.MailingFrom, 840);

    QueueCall([] { FindOpenForm<TCountryInfoForm_1_2>()->CancelButton->Click(); });
    EXPECT_FALSE(PromptForCountryIDs_1_2(&countries, choices));
}
