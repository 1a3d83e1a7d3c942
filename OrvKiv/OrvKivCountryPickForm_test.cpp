/*
 * Drives the real pick window, both through PickACountry and directly. PickACountry blocks while
 * the window is open, so WhenShown must be called first: it queues a call that finds the open
 * window, records its state in Shown and then acts as the user. The last test fills a form without
 * showing it and checks how window positions map to the caller's indexes.
 */
#include "OrvKivCountryPickForm.h"

#include "FormTestSupport.h"
#include "OpenForms.h"
#include "OrvKivCountryLookup.h"
#include "OrvKivCountryUpdate.h"
#include "QueuedCalls.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// What the pick window showed while it was open.
struct TShownPick {
    WideString Caption, Prompt, Selected;
    int Width = 0, Height = 0;
    // The starting values differ from the expected bsDialog and poScreenCenter, so a window that
    // was never recorded fails the checks.
    TFormBorderStyle BorderStyle = bsSizeable;
    TPosition Position = poDesigned;
    bool Visible = false;
};

class CountryPickForm : public testing::Test {
protected:
    CountryPickForm() { Countries.OpenFromResource(); }

    // Once the pick window is open: records what it shows, then lets Answer
    // act on it as the user would.
    void WhenShown(std::function<void(TKivCountryPickForm* Form)> Answer)
    {
        // Answer is copied into the queued call, which runs after WhenShown has returned.
        QueueCall([this, Answer] {
            TKivCountryPickForm* form = FindOpenForm<TKivCountryPickForm>();
            ASSERT_NE(form, nullptr);
            // The values follow the field order of TShownPick. They are taken before Answer runs,
            // since Answer may change the selection or close the window.
            Shown = {form->Caption(), form->PromptLabel->Caption(), form->CountryBox->Text(), form->Width(),
                     form->Height(),  form->BorderStyle(),          form->Position(),         form->Visible()};
            // The picture has to be grabbed here too, while the window is still open.
            TBitmap image;
            image.SetHandle(WidgetSet().GrabWindow(form->Handle()));
            SaveTestArtifact(image, "KivCountryPickForm");
            Answer(form);
        });
    }

    TKivCountryUpdateTable Countries{nullptr};
    TShownPick Shown;
};

} // namespace

TEST_F(CountryPickForm, ShowsTheTextAndPreselectsTheClosestCountryThenAnswersTheChosenOne)
{
    WhenShown([](TKivCountryPickForm* form) {
        // Picks an alternative name; its item carries the same CountryID as the description, hence
        // 840.
        form->CountryBox->SetItemIndex(form->CountryBox->Items()->IndexOf(u"USA (United States)"));
        form->OkButton->Click();
    });
    EXPECT_EQ(PickACountry(&Countries, u"Kanada-Nord"), 840);
    EXPECT_EQ(Shown.Caption, u"Find Kanada-Nord");
    EXPECT_EQ(Shown.Prompt, u"Find Kanada-Nord in the list.");
    // Still the preselected item, because the recording was made before the answer changed it.
    EXPECT_EQ(Shown.Selected, u"Kazakhstan");
    EXPECT_EQ(Shown.Width, 254);
    EXPECT_EQ(Shown.Height, 140);
    EXPECT_EQ(Shown.BorderStyle, bsDialog);
    EXPECT_EQ(Shown.Position, poScreenCenter);
    EXPECT_TRUE(Shown.Visible);

    // OK on the preselected item answers it as it is.
    WhenShown([](TKivCountryPickForm* form) { form->OkButton->Click(); });
    EXPECT_EQ(PickACountry(&Countries, u"Germ"), 276);
    EXPECT_EQ(Shown.Selected, u"Germany");
}

TEST_F(CountryPickForm, CancelAndClosingTheWindowAreTheSilentAbort)
{
    WhenShown([](TKivCountryPickForm* form) { form->CancelButton->Click(); });
    EXPECT_THROW(PickACountry(&Countries, u"Lemuria"), EAbort);
    // Closing the window does not give mrOk, so it ends like Cancel.
    WhenShown([](TKivCountryPickForm* form) { form->Close(); });
    EXPECT_THROW(PickACountry(&Countries, u"Lemuria"), EAbort);
}

TEST_F(CountryPickForm, TheWindowListsTheItemsSortedAndAnswersIndexesOfTheGivenList)
{
    // Given out of order, so the window's order differs from the list's.
    TOrvStringList items;
    for (const char16_t* item : {u"Zambia", u"Austria", u"Mexico"})
        items.Add(item);
    TKivCountryPickForm form(nullptr);
    form.Prepare(u"Find x", u"Find x in the list.", &items, 2);
    ASSERT_EQ(form.CountryBox->Items()->GetCount(), 3);
    EXPECT_EQ(form.CountryBox->Items()->Get(0), u"Austria");
    EXPECT_EQ(form.CountryBox->Text(), u"Mexico");
    // The window shows Austria, Mexico, Zambia: Mexico is at position 1 there but at index 2 in
    // the given list.
    EXPECT_EQ(form.ChosenIndex(), 2);
    form.CountryBox->SetItemIndex(form.CountryBox->Items()->IndexOf(u"Zambia"));
    // Zambia is last in the window but was given first.
    EXPECT_EQ(form.ChosenIndex(), 0);
    form.CountryBox->SetItemIndex(-1);
    EXPECT_EQ(form.ChosenIndex(), -1);
}
