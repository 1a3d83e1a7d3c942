/*
 * Tests the gift dialog against a real test database, from the shown controls to the stored row.
 * Tests of the modal functions first queue an answer with WhenShown, which runs once the dialog is
 * open, acts as the user and closes it. The last test instead drives a form directly, without a
 * modal loop. The fixture supplies one contact, one organisation and the four tables that the
 * dialog's functions take.
 */
#include "OrvGiftEditForm.h"

#include "DbPropLink.h"
#include "FormTestSupport.h"
#include "GiftTestDatabase.h"
#include "IntegerText.h"
#include "OpenForms.h"
#include "OrvContactTable.h"
#include "OrvOrgTable.h"
#include "OrvSeededTables.h"
#include "QueuedCalls.h"
#include "SysUtils.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Once the dialog is open, lets Answer act on it as the user would; an
// answer that leaves it open fails and cancels it, so the test ends.
void WhenShown(std::function<void(TOrvGiftEditForm* Form)> Answer)
{
    // Must be queued before the dialog is opened, since the opening call does not return until the
    // dialog closes. Answer is captured by value because the parameter is gone by the time the
    // call runs.
    QueueCall([Answer] {
        TOrvGiftEditForm* form = FindOpenForm<TOrvGiftEditForm>();
        ASSERT_NE(form, nullptr);
        Answer(form);
        if (form->ModalResult() == mrNone) {
            ADD_FAILURE() << "The dialog is still open.";
            form->SetModalResult(mrCancel);
        }
    });
}

void Screenshot(TOrvGiftEditForm* Form, const std::string& Name)
{
    TBitmap image;
    image.SetHandle(WidgetSet().GrabWindow(Form->Handle()));
    SaveTestArtifact(image, Name);
}

// The user's choice of an appeal in the drop-down list.
void ChooseAppeal(TOrvGiftEditForm* Form, const WideString& Description)
{
    // Setting the index by code is followed by a direct call of the change handler, so that the
    // appeal amount and the note are updated as after a user's choice.
    Form->AppealBox->SetItemIndex(Form->AppealBox->Items()->IndexOf(Description));
    Form->AppealBox->OnChange(Form->AppealBox);
}

// Holds the tables open for a whole test and sets up rows that refer to each other: designation 8
// and donor account 9 belong to organisation 5, and the account also to contact 41.
class GiftEditFormTest : public GiftDatabaseTest {
protected:
    GiftEditFormTest() : GiftDatabaseTest(true)
    {
        ExecuteRaw(u"INSERT INTO Organization (OrganizationID, Code, QueryIni, QueryIniName, Description, "
                   u"Abbreviation) VALUES (5, 'GMI', 'gmi.ini', 'GMI', 'Global Mission', 'GMI')");
        ExecuteRaw(u"INSERT INTO Designation (DesignationID, OrganizationID, OrgDesignationID) VALUES (8, 5, 'D-77')");
        AddContact(41, u", LastName, FullName", u", 'Nováková', 'Jana Nováková'");
        ExecuteRaw(u"INSERT INTO DonorAccount (DonorAccountID, OrganizationID, ContactID, OrgAccountID, "
                   u"OrgAccountName) VALUES (9, 5, 41, 'A-100', 'Nováková, Jana')");
        Connection().SetBoolProp(skGiftAutomation, false);
        // The abbreviation that the dialog shows for a gift without an organisation.
        Connection().SetStrProp(skOrgAbbrev, u"MyOrg");
        FContacts = std::make_unique<TOrvContactTable>(nullptr);
        FContacts->SetConnection(&Connection());
        FContacts->Open();
        FGifts = std::make_unique<TOrvGiftTable>(nullptr);
        FGifts->SetConnection(&Connection());
        FGifts->Open();
        FGifts->SetContactTable(FContacts.get());
        FAppeals = std::make_unique<TOrvAppealTable>(nullptr);
        FAppeals->SetConnection(&Connection());
        FAppeals->Open();
        FOrgs = std::make_unique<TOrvOrgTable>(nullptr);
        FOrgs->SetConnection(&Connection());
        FOrgs->Open();
    }
    // The gift table keeps a plain pointer to the contact table, so it must be destroyed first.
    ~GiftEditFormTest() override
    {
        FGifts.reset();
        FContacts.reset();
    }

    Currency LifetimeTotalOf(Integer ContactID)
    {
        // This also moves the contact table to the contact, so a test can read other fields of the
        // same row afterwards.
        FContacts->ForceID(ContactID);
        return FContacts->FieldByName(u"LifetimeTotal")->AsCurrency();
    }

    std::unique_ptr<TOrvContactTable> FContacts;
    std::unique_ptr<TOrvGiftTable> FGifts;
    std::unique_ptr<TOrvAppealTable> FAppeals;
    std::unique_ptr<TOrvOrgTable> FOrgs;
};

TEST_F(GiftEditFormTest, ANewGiftOfAContactMovesItsGivingSummary)
{
    WhenShown([](TOrvGiftEditForm* form) {
        EXPECT_EQ(form->Caption(), u"Gift Details");
        EXPECT_EQ(form->ContactEdit->Text(), u"Jana Nováková");
        EXPECT_EQ(form->DonationIDEdit->Text(), u"(Pending)");
        EXPECT_EQ(form->OrgBox->Caption(), u"MyOrg Details");
        EXPECT_TRUE(form->NoLogoLabel->Visible());
        EXPECT_TRUE(form->WebCheck->Checked());
        EXPECT_TRUE(form->WebCheck->Enabled());
        EXPECT_FALSE(form->NotAvailPanel->Visible());
        EXPECT_EQ(form->AppealBox->Items()->Get(0), u"<none>");
        // A new gift is dated today, so the test's clock has to stand at this day.
        EXPECT_EQ(form->DatePicker->Date(), EncodeDate(2024, 5, 15));
        form->AmountEdit->SetText(u"125.50");
        ChooseAppeal(form, u"Spring letter");
        // The appeal amount was still zero, so choosing the appeal copied the gift's amount into
        // it.
        EXPECT_EQ(form->AppealAmountEdit->Text(), u"125.50");
        Screenshot(form, "GiftEditFormNew");
        form->OkBtn->Click();
    });
    PromptForNewGift(41, FGifts.get(), FAppeals.get(), FOrgs.get());
    EXPECT_EQ(LifetimeTotalOf(41), Currency::FromDouble(125.5));
    EXPECT_EQ(FContacts->GetQLastGiftDate(), Day(2024, 5, 15));
    // The gift table still stands on the row just appended, and 3 is the ID of "Spring letter".
    EXPECT_EQ(FGifts->GetQAppealID(), 3);
    EXPECT_EQ(FGifts->GetQAppealAmount(), Currency::FromDouble(125.5));

    // Cancel adds nothing.
    WhenShown([](TOrvGiftEditForm* form) {
        form->AmountEdit->SetText(u"10.00");
        form->CancelBtn->Click();
    });
    PromptForNewGift(41, FGifts.get(), FAppeals.get(), FOrgs.get());
    // Still 125.50, not 135.50, so the cancelled gift of 10 was not added.
    EXPECT_EQ(LifetimeTotalOf(41), Currency::FromDouble(125.5));
}

TEST_F(GiftEditFormTest, TheAppealAmountIsBoundedAndNeedsAnAppeal)
{
    AddGift(70, 41, u"3/1/2024", u"100");
    // The gift was inserted after the table had been opened, so the table must be reloaded before
    // it can find it.
    FGifts->Requery();
    ASSERT_TRUE(FGifts->GotoID(70));
    WhenShown([this](TOrvGiftEditForm* form) {
        // The first OK is refused, because 20.00 has no appeal. The second has one, but 150.00 is
        // more than the gift of 100 and is cut to 100.00, after which the dialog closes.
        form->AppealAmountEdit->SetText(u"20.00");
        form->OkBtn->Click();
        ASSERT_FALSE(FPrompts.empty());
        EXPECT_EQ(FPrompts.back(), u"Appeal is missing.");
        EXPECT_EQ(form->ModalResult(), mrNone);
        ChooseAppeal(form, u"Spring letter");
        form->AppealAmountEdit->SetText(u"150.00");
        form->OkBtn->Click();
        EXPECT_EQ(form->AppealAmountEdit->Text(), u"100.00");
    });
    EditThisGift(FGifts.get(), FAppeals.get(), FOrgs.get(), true);
    EXPECT_EQ(FGifts->GetQAppealID(), 3);
    EXPECT_EQ(FGifts->GetQAppealAmount(), Currency::FromDouble(100));
}

TEST_F(GiftEditFormTest, ADownloadedGiftShowsItsOrganisationAndKeepsItsWebStatus)
{
    // Points at account 9 and designation 8, whose texts A-100 and D-77 the record must then
    // contain.
    ExecuteRaw(u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, OrganizationID, OrgDonationID, "
               u"OrgMotivationID, DonorAccountID, DesignationID, AvailableOnWeb) "
               u"VALUES (71, 41, #4/2/2024#, 60, 5, 'DN-1', 'M-3', 9, 8, True)");
    FGifts->Requery();
    ASSERT_TRUE(FGifts->GotoID(71));
    TGiftRec rec;
    ApplyGiftTableToGiftRec(FGifts.get(), rec);
    EXPECT_EQ(rec.OrgAccountID, u"A-100");
    EXPECT_EQ(rec.OrgAccountName, u"Nováková, Jana");
    EXPECT_EQ(rec.OrgDesignationID, u"D-77");
    EXPECT_EQ(rec.OrgMotivationID, u"M-3");

    WhenShown([](TOrvGiftEditForm* form) {
        EXPECT_EQ(form->OrgBox->Caption(), u"GMI Details");
        EXPECT_EQ(form->DonationIDEdit->Text(), u"DN-1");
        EXPECT_EQ(form->AccountNameEdit->Text(), u"Nováková, Jana");
        EXPECT_EQ(form->DesignationEdit->Text(), u"D-77");
        // The check boxes are disabled because the gift has a donation ID. The date and amount are
        // locked for another reason: the last argument of EditThisGiftRec is false.
        EXPECT_FALSE(form->WebCheck->Enabled());
        EXPECT_FALSE(form->PersonalCheck->Enabled());
        EXPECT_TRUE(form->AmountEdit->ReadOnly());
        EXPECT_FALSE(form->DatePicker->Enabled());
        Screenshot(form, "GiftEditFormDownloaded");
        form->CancelBtn->Click();
    });
    EXPECT_FALSE(EditThisGiftRec(rec, FAppeals.get(), FOrgs.get(), false));

    // Without its contact table the gift table cannot fill a record.
    FGifts->SetContactTable(nullptr);
    EXPECT_THROW(ApplyGiftTableToGiftRec(FGifts.get(), rec), EOrvInternalError);
}

TEST_F(GiftEditFormTest, PersonalAndWebAreNeverBothChecked)
{
    TGiftRec rec;
    GetDefaultGiftRec(rec);
    rec.ContactID = 41;
    TOrvGiftEditForm form(nullptr);
    form.Prepare(rec, FAppeals.get(), FOrgs.get(), true);
    form.PersonalCheck->SetChecked(true);
    // The handler is called directly, so the form need not be on screen for these checks.
    form.PersonalCheckClick(form.PersonalCheck);
    EXPECT_FALSE(form.WebCheck->Checked());
    EXPECT_FALSE(form.WebCheck->Visible());
    EXPECT_TRUE(form.PersonallyRcvdPanel->Visible());
    EXPECT_FALSE(form.NotAvailPanel->Visible());
    // Shown only so that there is a window to take pictures of.
    form.Show();
    Screenshot(&form, "GiftEditFormPersonal");
    form.PersonalCheck->SetChecked(false);
    form.PersonalCheckClick(form.PersonalCheck);
    EXPECT_TRUE(form.WebCheck->Checked());
    EXPECT_TRUE(form.WebCheck->Visible());
    EXPECT_FALSE(form.PersonallyRcvdPanel->Visible());
    // The personal box is already clear, so now neither is checked and the "not available" panel
    // must appear.
    form.WebCheck->SetChecked(false);
    form.WebCheckClick(form.WebCheck);
    EXPECT_TRUE(form.NotAvailPanel->Visible());
    EXPECT_EQ(form.NotAvailInfoLabel->Caption(),
              u"INFO:  You are indicating that this gift is not available via the \"Gift Input from Web\" feature of "
              u"OrvZel.");
    Screenshot(&form, "GiftEditFormNotOnWeb");
    form.Hide();
}

} // namespace
