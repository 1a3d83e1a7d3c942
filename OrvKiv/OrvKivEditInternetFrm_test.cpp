/*
 * Tests the e-mail and web dialog in three ways: on a prepared form whose controls are changed
 * directly, through EditContactInternetForm with scripts registered by WhenShown, and on a table
 * that has no web fields. The first shows how marks and main e-mail follow the typing, the second
 * what OK stores, and the third the shortened window.
 */
#include "OrvKivEditInternetFrm.h"

#include "Graphics.h"
#include "OrvKivDialogTestSupport.h"
#include "OrvKivTestContactTable.h"

#include <gtest/gtest.h>

namespace {

using InternetDialog = ContactDialogTest;

TEST_F(InternetDialog, TypingMarksAnAddressOperationalAndTheMainEmailFollowsTheAddressesWithText)
{
    AddSmiths();
    FContacts->Edit();
    FContacts->GetEmailInfo()->GetEmail(1)->SetQText(u"ann@example.org");
    FContacts->GetEmailInfo()->GetEmail(2)->SetQText(u"bob@example.org");
    // The second address is made the main one, so that a dialog which simply took the first filled
    // address would fail the check below.
    FContacts->GetEmailInfo()->SetQMainEmailType(2);
    SetText(u"PersonalHomePage", u"https://smiths.example.org");
    FContacts->Post();
    Reread();

    TOrvEditContactInternetForm form(nullptr);
    form.HandleNeeded();
    form.Prepare(FContacts.get());
    EXPECT_EQ(form.Caption(), u"Ann and Bob Smith");
    EXPECT_FALSE(form.OKBtn->Enabled());
    EXPECT_EQ(form.PersonalWeb->Text(), u"https://smiths.example.org");
    EXPECT_EQ(form.PreferedEmailBox->Text(), u"bob@example.org");
    EXPECT_TRUE(form.CheckBox2->Checked());
    EXPECT_FALSE(form.CheckBox3->Checked());

    form.Email3->SetText(u"smiths@example.org");
    EXPECT_TRUE(form.OKBtn->Enabled());
    EXPECT_TRUE(form.CheckBox3->Checked());
    // The list has been rebuilt with a third item, yet the choice stays on address 2 because it is
    // looked up by number.
    EXPECT_EQ(form.PreferedEmailBox->Items()->GetCount(), 3);
    EXPECT_EQ(form.PreferedEmailBox->Text(), u"bob@example.org");

    // Clearing the main address moves the choice to the first one left.
    form.Email2->SetText(u"");
    EXPECT_FALSE(form.CheckBox2->Checked());
    EXPECT_TRUE(IsStruckOut(form.Email2));
    EXPECT_EQ(form.PreferedEmailBox->Text(), u"ann@example.org");

    // Taking the mark off strikes the address through without clearing its text, and leaves the
    // other addresses as they were.
    form.CheckBox1->SetChecked(false);
    EXPECT_TRUE(IsStruckOut(form.Email1));
    EXPECT_FALSE(IsStruckOut(form.Email3));

    // 4 and 0 lie just outside the valid range of 1 to 3.
    EXPECT_THROW(form.EmailEdit(4), EOrvInternalError);
    EXPECT_THROW(form.EmailBox(0), EOrvInternalError);
}

TEST_F(InternetDialog, OkStoresAddressesMarksMainEmailAndWebFields)
{
    AddSmiths();
    WhenShown<TOrvEditContactInternetForm>("OrvEditContactInternetForm", [](TOrvEditContactInternetForm* form) {
        form->Email1->SetText(u"ann@example.org");
        form->Email2->SetText(u"old@example.org");
        // The mark is taken off after the text is set, since typing into an address switches its
        // mark on.
        form->CheckBox2->SetChecked(false);
        form->BusinessWeb->SetText(u"https://work.example.org");
        form->OKBtn->Click();
    });
    EditContactInternetForm(FContacts.get());
    Reread();
    EXPECT_EQ(Text(u"Email2"), u"old@example.org");
    EXPECT_FALSE(Field(u"Email2IsOperational")->AsBoolean());
    EXPECT_TRUE(Field(u"Email1IsOperational")->AsBoolean());
    // The script picks no main e-mail; the first address typed was selected when the list got its
    // first item.
    EXPECT_EQ(Field(u"MainEmailType")->AsInteger(), 1);
    EXPECT_EQ(Text(u"BusinessHomePage"), u"https://work.example.org");

    // No address at all: main e-mail 1.
    WhenShown<TOrvEditContactInternetForm>("", [](TOrvEditContactInternetForm* form) {
        form->Email1->SetText(u"");
        form->Email2->SetText(u"");
        EXPECT_EQ(form->PreferedEmailBox->ItemIndex(), -1);
        form->OKBtn->Click();
    });
    EditContactInternetForm(FContacts.get());
    Reread();
    EXPECT_EQ(Text(u"Email1"), u"");
    EXPECT_EQ(Field(u"MainEmailType")->AsInteger(), 1);
}

// A contact table without web fields.
class TTableWithoutWeb : public TTestContactTable {
public:
    using TTestContactTable::TTestContactTable;
    // Null is the sign by which Prepare hides the web part.
    TWebInfo* GetWebInfo() override { return nullptr; }
};

TEST(InternetDialogWithoutWeb, HidesTheWebPartAndEndsBelowTheThirdAddress)
{
    TTestKivEnvironment environment;
    TTableWithoutWeb table(environment.Database);
    // The form needs a current contact for its caption and its addresses.
    table.AppendContact();
    table.PostContact();
    TOrvEditContactInternetForm form(nullptr);
    form.Prepare(&table);
    EXPECT_FALSE(form.PersonalWeb->Visible());
    EXPECT_FALSE(form.UserCertificateLbl->Visible());
    EXPECT_FALSE(form.HomePageLbl->Visible());
    EXPECT_EQ(form.ClientHeight(), form.Email3->Top() + form.Email3->Height() + 13);
    form.Show();
    // The picture is kept as a test artifact; no expectation is checked against it.
    TBitmap image;
    image.SetHandle(WidgetSet().GrabWindow(form.Handle()));
    SaveTestArtifact(image, "OrvEditContactInternetFormWithoutWeb");
}

} // namespace
