/*
 * Tests the match dialog alone, through its modal function and as the contact search opens it.
 * ShowModal blocks the test, so WhenShown has to queue the user's answer before the call that
 * opens the dialog; the queued call then finds the open form and acts on it. Clicks go through the
 * list's own notification, so that the handlers wired up by the form's resource are tested too.
 */
#include "FindContactForm.h"

#include "OpenForms.h"
#include "QueuedCalls.h"
#include "SysUtils.h"
#include "ZelTestConnection.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The second candidate has a negative ID and no address, which covers both the -1 result for no
// selection and the skipping of blank lines.
const std::vector<TFindContactCandidate> TwoCandidates = {
    {30, u"Smith, John and Mary", u"12 Oak Street\r\nApt 4", u"Springfield, IL"},
    {-31, u"Smithers, Johnny", u"", u"IL"},
};

// Once the dialog is open, lets Answer act on it as the user would. An
// answer that leaves the dialog open fails and aborts it, so the test ends.
void WhenShown(std::function<void(TFindContactForm* Form)> Answer)
{
    // Answer is captured by value, since WhenShown has returned by the time the queued call runs.
    QueueCall([Answer] {
        TFindContactForm* form = FindOpenForm<TFindContactForm>();
        // A failed ASSERT leaves just this queued lambda, not the test that queued it.
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(form->Visible());
        Answer(form);
        if (form->ModalResult() == mrNone) {
            ADD_FAILURE() << "The dialog is still open.";
            form->SetModalResult(mrAbort);
        }
    });
}

// The user's click on item Index, as the native list reports it.
void ClickItem(TFindContactForm* Form, int Index)
{
    // Setting the index moves the selection without a notification, so the message that a real
    // click causes is sent after it.
    Form->OrvList->SetItemIndex(Index);
    Form->OrvList->Perform(CN_COMMAND, MakeLong(0, LBN_SELCHANGE), 0);
}

TEST(FindContactFormTest, TheDialogListsTheCandidatesAndShowsTheOneClicked)
{
    TFindContactForm form(nullptr);
    EXPECT_EQ(form.Caption(), u"Confirm Match...");
    EXPECT_EQ(form.BorderStyle(), bsDialog);
    EXPECT_EQ(form.FindLabel->Caption(), u"Can you find this person?");
    EXPECT_EQ(form.ListLabel->Caption(), u"Select the person in the list below if it matches.");
    EXPECT_TRUE(form.FindMemo->ReadOnly());
    EXPECT_EQ(form.FindMemo->Color(), clInfoBk);
    EXPECT_TRUE(form.OrvMemo->ReadOnly());
    EXPECT_FALSE(form.OrvAddressBox->Visible());
    EXPECT_FALSE(form.OrvCityStateBox->Visible());
    EXPECT_EQ(form.CancelBtn->Caption(), u"&Cancel");
    EXPECT_EQ(form.CancelBtn->ModalResult(), mrCancel);
    EXPECT_EQ(form.NoMatchBtn->Caption(), u"&No Match");
    EXPECT_EQ(form.NoMatchBtn->ModalResult(), mrNo);
    EXPECT_EQ(form.OkBtn->Action(), form.YesAction);
    EXPECT_EQ(form.OkBtn->Caption(), u"&Yes");
    EXPECT_TRUE(form.OkBtn->Default());

    form.Prepare(u"Smith, John\r\n12 Oak St", TwoCandidates);
    EXPECT_EQ(form.FindMemo->Text(), u"Smith, John\r\n12 Oak St");
    ASSERT_EQ(form.OrvList->Items()->GetCount(), 2);
    EXPECT_EQ(form.OrvList->Items()->Get(1), u"Smithers, Johnny");
    EXPECT_EQ(form.OrvAddressBox->Items()->Get(0), u"12 Oak Street\r\nApt 4");
    EXPECT_EQ(form.OrvCityStateBox->Items()->Get(1), u"IL");

    // Nothing is selected: Yes can do nothing.
    EXPECT_EQ(form.SelectedContactID(), -1);
    // Execute is tried before Enabled is read: it has to refuse by itself while no row is
    // selected, and ModalResult stays mrNone.
    EXPECT_FALSE(form.YesAction->Execute());
    EXPECT_FALSE(form.YesAction->Enabled());
    EXPECT_EQ(form.ModalResult(), mrNone);

    ClickItem(&form, 1);
    EXPECT_EQ(form.OrvMemo->Text(), u"Smithers, Johnny\r\nIL");
    EXPECT_EQ(form.SelectedContactID(), -31);
    ClickItem(&form, 0);
    EXPECT_EQ(form.OrvMemo->Text(), u"Smith, John and Mary\r\n12 Oak Street\r\nApt 4\r\nSpringfield, IL");
    // The four lines of this address are shown from the top, not from the end of the text just
    // set.
    EXPECT_EQ(form.OrvMemo->SelStart(), 0);
    EXPECT_EQ(form.SelectedContactID(), 30);
    EXPECT_TRUE(form.YesAction->Execute());
    EXPECT_EQ(form.ModalResult(), mrYes);
}

TEST(FindContactFormTest, EachButtonGivesItsAnswer)
{
    // 99 belongs to no candidate, so it shows whether the dialog wrote an ID.
    Integer id = 99;
    // Yes needs a selected candidate.
    WhenShown([](TFindContactForm* form) {
        EXPECT_EQ(form->OrvList->ItemIndex(), -1);
        form->OkBtn->Click();
        EXPECT_EQ(form->ModalResult(), mrNone);
        ClickItem(form, 1);
        form->OkBtn->Click();
    });
    EXPECT_EQ(ShowFindContactForm(u"Smith, John", TwoCandidates, id), mrYes);
    EXPECT_EQ(id, -31);

    id = 99;
    WhenShown([](TFindContactForm* form) { form->NoMatchBtn->Click(); });
    EXPECT_EQ(ShowFindContactForm(u"Smith, John", TwoCandidates, id), mrNo);
    WhenShown([](TFindContactForm* form) { form->CancelBtn->Click(); });
    EXPECT_EQ(ShowFindContactForm(u"Smith, John", TwoCandidates, id), mrCancel);
    WhenShown([](TFindContactForm* form) { form->Close(); });
    EXPECT_EQ(ShowFindContactForm(u"Smith, John", TwoCandidates, id), mrCancel);
    // Still 99 after No Match, Cancel and closing the window: the ID is written for Yes alone.
    EXPECT_EQ(id, 99);
}

// The search shows the real window here, not the fixture's guard.
class FindContactWindowTest : public ZelDatabaseTest {
protected:
    // Runs after the base class constructor, so it replaces whatever dialog hook that one set.
    FindContactWindowTest() { SetConfirmMatchDialog(nullptr); }
};

TEST_F(FindContactWindowTest, ASingleCandidateIsSelectedAtOnceAndADoubleClickTakesIt)
{
    TTestZelConnection& connection = Open();
    AddContactLookups();
    AddContact(60, u", FirstName, LastName, MailingAddress, MailingCity", u", 'Johnny', 'Smith', '1 Elm St', 'Salem'");

    WhenShown([](TFindContactForm* form) {
        EXPECT_EQ(form->FindMemo->Text(), u"Smith, John\r\nSalem");
        // The lone candidate is already selected when the queued call runs, so the double click
        // needs no click before it.
        EXPECT_EQ(form->OrvList->ItemIndex(), 0);
        EXPECT_EQ(form->OrvMemo->Text(), u"Smith, Johnny\r\n1 Elm St\r\nSalem");
        // The point lies within the first row. The message goes to the list, which turns it into
        // the mouse-down event with ssDouble that answers Yes.
        form->OrvList->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, PointToLParam(4, 4));
    });
    EXPECT_EQ(FindContactIDByName(&connection, u"John", u"", u"Smith", u"", false, false, u"", u"Salem", u"", nullptr,
                                  nullptr),
              60);

    WhenShown([](TFindContactForm* form) { form->CancelBtn->Click(); });
    // Cancel has to leave the search as EAbort, not as an ID of -1.
    EXPECT_THROW(FindContactIDByName(&connection, u"John", u"", u"Smith", u"", false, true, u"", u"", u"", nullptr,
                                     nullptr),
                 EAbort);
}

} // namespace
