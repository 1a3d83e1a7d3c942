/*
 * Runs the signing tool's windows against the certificate stores of a made-up user, with scripted
 * answers and a recording mail tool. A test puts certificates or files in place, then builds a
 * form and drives it by calling its handlers or clicking its buttons. Results are checked in the
 * form's controls and also behind them: in the stores, the cached files and the arguments passed
 * to the mail tool. Some forms are saved as pictures too.
 */
#include "OrvCryptMainForm.h"

#include "FormTestSupport.h"
#include "OrvCertPropertiesForm.h"
#include "OrvClasses.h"
#include "OrvComboBoxQV.h"
#include "OrvCryptChooseMyCertForm.h"
#include "OrvCryptContainer.h"
#include "OrvCryptEnterBase64TextForm.h"
#include "OrvCryptIDBoxes.h"
#include "OrvCryptSelectRecipientForm.h"
#include "OrvCryptSendMyCertForm.h"
#include "OrvCryptTestFixture.h"
#include "OrvCryptUnsentFilesForm.h"
#include "OrvFileOpenSaveAsForm.h"
#include "OrvListViewQV.h"
#include "OrvQVUtils.h"
#include "TempFolder.h"
#include "WidgetSet.h"

namespace {

// GoogleTest builds a new fixture for each test. Its members are destroyed in reverse order, so
// the user goes last.
class OrvCryptWindowsTest : public testing::Test {
protected:
    std::unique_ptr<TCryptUser> User = std::make_unique<TCryptUser>(&People().Ann);
    TWarningScript Warnings;
    TPromptScript Answers;
    TFakeMailTool Mail;
    TTempFolder Work;

    // Shows Form, saves its picture under Name, then counts the pixels that differ from the
    // background; a blank window fails, as the count must exceed 2000. Hiding the form matters
    // where one test shows several in turn.
    void SaveArtifact(TCustomForm& Form, const std::string& Name)
    {
        ShowAndSaveTestArtifact(Form, Name);
        TBitmap Image;
        Image.SetHandle(WidgetSet().GrabWindow(Form.Handle()));
        EXPECT_GT(CountNonBackgroundPixels(Image), 2000) << Name << " shows its controls";
        Form.Hide();
    }
};

TEST_F(OrvCryptWindowsTest, TheMainWindowListsTheAddressBookWithTrustAndPreference)
{
    // Has the same address and issuer as Bob's certificate but another thumbprint, so two rows
    // compete for one address.
    const TTestIdentity OldBob = MakeTestIdentity({"Bob Recipient", "bob@example.org", 1024, -1, 10}, &People().Ca);
    CertStoreAdd(u"AddressBook", People().Bob.Certificate);
    CertStoreAdd(u"AddressBook", OldBob.Certificate);
    CertStoreAdd(u"AddressBook", People().Eve.Certificate);
    // Store membership decides the Trusted column: Eve is in Disallowed and reads "No (Never)",
    // Bob is in TrustedPeople and reads "Yes (Always)", and OldBob is in neither and reads plain
    // "Yes".
    CertStoreAdd(u"Disallowed", People().Eve.Certificate);
    CertStoreAdd(u"TrustedPeople", People().Bob.Certificate);

    TOrvCryptMainForm Form(nullptr);
    Form.Show();
    Application()->ProcessMessages();
    TOrvListViewQV* List = Form.DigitalIDListView;
    std::vector<WideString> Columns;
    for (int Index = 0; Index < List->Columns()->Count(); ++Index)
        Columns.push_back(List->Columns()->Items(Index)->Caption());
    EXPECT_EQ(Columns, (std::vector<WideString>{u"Email Address", u"Issued By", u"Expiration", u"Trusted",
                                                u"Unsent Files", u"Thumbprint"}));
    ASSERT_EQ(List->Items()->Count(), 3);
    const struct {
        const char16_t* Email;
        const char16_t* Trusted;
        int Image;
        bool Grey;
    } Rows[] = {
        {u"bob@example.org", u"Yes (Always)", IDImageTrusted, false},
        {u"bob@example.org", u"Yes", IDImageTrusted, true}, // expires first: not the one files go to
        {u"eve@example.org", u"No (Never)", IDImageNotTrusted, true},
    };
    for (int Index = 0; Index < 3; ++Index) {
        OrvListViewItemQV* Item = List->Item(Index);
        EXPECT_EQ(Item->Caption(), Rows[Index].Email);
        // The caption is the first column, so SubItems starts at the second: 0 is Issued By, 2 is
        // Trusted and 4 is Thumbprint.
        EXPECT_EQ(Item->SubItems()->Get(0), u"Orv Test CA");
        EXPECT_EQ(Item->SubItems()->Get(2), Rows[Index].Trusted);
        EXPECT_EQ(Item->ImageIndex(), Rows[Index].Image);
        // Grey does not mean untrusted: row 1 is trusted yet grey, because the other certificate
        // for its address is preferred.
        EXPECT_EQ(Item->FontColor() == clGrayText, Rows[Index].Grey) << Index;
    }
    EXPECT_EQ(List->Item(0)->SubItems()->Get(4), People().Bob.Certificate.Thumbprint());
    EXPECT_EQ(Form.MyCertBox->Text(), People().Ann.Certificate.Thumbprint()) << "the only own ID is chosen";
    SaveArtifact(Form, "OrvCryptMainForm");

    // Delete asks, then forgets the ID everywhere.
    List->SetItemIndex(0);
    Form.EditDeleteActionExecute(nullptr);
    EXPECT_EQ(Answers.Texts.back(), u"Are you sure you want to delete the certificate for \"bob@example.org\"?");
    EXPECT_EQ(List->Items()->Count(), 2);
    EXPECT_FALSE(FindCertificate(u"TrustedPeople", People().Bob.Certificate.Thumbprint()));
    EXPECT_EQ(SplitRecipients(u"a@x.org; b@y.org;c@z.org"),
              (std::vector<WideString>{u"a@x.org", u"b@y.org", u"c@z.org"}));
    EXPECT_EQ(SplitRecipients(u"a@x.org b@y.org,c@z.org"),
              (std::vector<WideString>{u"a@x.org", u"b@y.org", u"c@z.org"}));
}

TEST_F(OrvCryptWindowsTest, TheBase64DialogOpensAContainerPastedWithNoiseAround)
{
    // Made while Ann is still the user, because the update carries her ID to Bob.
    const WideString Update = MakeCertUpdate_Base64String(u"bob@example.org", u"");
    // Ann's user is destroyed before Bob's is built; a plain assignment would build the new one
    // first and let the two overlap.
    User.reset();
    User = std::make_unique<TCryptUser>(&People().Bob);
    TOrvCryptEnterBase64TextForm Form(nullptr);
    SaveArtifact(Form, "OrvCryptEnterBase64TextForm");
    Form.Base64Memo->SetText(u"Hi Bob, here it is:\r\n> " + WideString(OrvCryptBase64Begin) + u"\r\n" + Update +
                             WideString(OrvCryptBase64End) + u"\r\nRegards, Ann");
    Warnings.Answer({true, false});
    Form.OKBtn->Click();
    EXPECT_EQ(Form.ModalResult(), mrOk);
    ASSERT_EQ(Warnings.Seen.size(), 1u);
    EXPECT_EQ(Warnings.Seen[0].Prompt, u"Do you want to accept a new Digital ID?");
    EXPECT_TRUE(FindCertificate(u"AddressBook", People().Ann.Certificate.Thumbprint()));

    const WideString Begin(OrvCryptBase64Begin), End(OrvCryptBase64End);
    const struct {
        WideString Text;
        WideString Message;
    } Cases[] = {
        {u"no markers", u"Didn't find beginning marker: " + Begin},
        {Begin + u"AAAA", u"Didn't find ending marker: " + End},
        {End + u"AAAA" + Begin, u"Ending marker \"" + End + u"\" came before \"" + Begin + u"\"."},
    };
    for (const auto& Case : Cases) {
        try {
            ContainerFromMarkedBase64(Case.Text);
            ADD_FAILURE() << Utf16ToUtf8(Case.Text);
        } catch (const EOrvGeneralError& E) {
            EXPECT_EQ(E.Message(), Case.Message);
        }
    }
}

TEST_F(OrvCryptWindowsTest, UnsentFilesAreSentAsTheyAreChecked)
{
    CertStoreAdd(u"TrustedPeople", People().Ann.Certificate);
    for (const char* Name : {"one.txt", "two.txt", "three.txt"}) {
        WriteTestFile(Work.File(Name), Name);
        // Eve has no certificate in the address book yet, so each file is kept in her cache folder
        // to wait.
        EncryptFileAndSendToEmailRecipient(Work.WideFile(Name), u"eve@example.org", false, false, u"", u"", u"");
    }
    CertStoreAdd(u"AddressBook", People().Eve.Certificate);
    TOrvCryptUnsentCacheFilesForm Form(nullptr);
    Form.Email = u"eve@example.org";
    Form.FillList();
    ASSERT_EQ(Form.FileList->Items()->Count(), 3);
    Form.FileList->Items()->Item(1)->SetChecked(true);
    // Read before sending, since the row leaves the list once its file is sent.
    const WideString Checked = Form.FileList->Items()->Item(1)->Caption();
    const std::size_t MailsBefore = Mail.Arguments().size();
    Form.ApplyActionExecute(nullptr);
    EXPECT_EQ(Form.FileList->Items()->Count(), 2);
    // The mail tool's log grows with each call, so cutting off the earlier length leaves only what
    // this sending added.
    const std::string Sent = Mail.Arguments().substr(MailsBefore);
    EXPECT_NE(Sent.find(Utf16ToUtf8(Checked) + ".orvcrypt\nmailto:eve@example.org"), std::string::npos) << Sent;
    EXPECT_EQ(NumberOfCachedFiles(u"eve@example.org"), 2);
    SaveArtifact(Form, "OrvCryptUnsentCacheFilesForm");
}

TEST_F(OrvCryptWindowsTest, ReceivedProgramsAreSavedNotOpened)
{
    // Either the extension or the first bytes can mark a program: setup.sh holds no "#!" line,
    // while tool has no extension and readme.txt is text by its name. The ELF bytes are split into
    // two literals because E is a hexadecimal digit and would otherwise be read as part of the
    // \x7F escape.
    const struct {
        const char* Name;
        std::string Bytes;
        bool Program;
    } Cases[] = {
        {"report.pdf", "%PDF-1.4", false},
        {"notes.txt", "plain", false},
        {"launch.desktop", "[Desktop Entry]", true},
        {"setup.sh", "echo", true},
        {"tool", std::string("\x7F" "ELF", 4), true},
        {"readme.txt", "#!/bin/sh\nrm -rf ~", true},
        {"Report.EXE", "MZ", true},
    };
    for (const auto& Case : Cases) {
        WriteTestFile(Work.File(Case.Name), Case.Bytes);
        EXPECT_EQ(IsProgramOrScript(Work.WideFile(Case.Name)), Case.Program) << Case.Name;
    }
}

TEST_F(OrvCryptWindowsTest, TheDialogsLookRight)
{
    CertStoreAdd(u"AddressBook", People().Bob.Certificate);
    TOrvCryptSelectRecipientForm Recipient(nullptr);
    FillRecipientBox(Recipient.RecipBox, false);
    Recipient.RecipBox->SetText(u"bob@example.org");
    SaveArtifact(Recipient, "OrvCryptSelectRecipientForm");

    TOrvCryptChooseMyCertForm MyCert(nullptr);
    MyCert.EnterInvitationResponseMode(u"ann@example.org", u"bob@example.org");
    MyCert.Prepare();
    EXPECT_EQ(MyCert.PageControl1->ActivePage(), MyCert.SpecifyCertTab);
    EXPECT_EQ(MyCert.EmailAddressText->Text(), u" ann@example.org");
    EXPECT_EQ(MyCert.SendCertBtn->Caption(), u"Respond to Invitation...");
    SaveArtifact(MyCert, "OrvCryptChooseMyCertForm");
    // Leaving the mode must bring back the normal caption, as the same form serves both uses.
    MyCert.LeaveInvitationResponseMode();
    EXPECT_EQ(MyCert.SendCertBtn->Caption(), u"Share Digital ID with someone...");

    TOrvCryptSendMyCertForm Send(nullptr);
    Send.SendEmailLbl->SetCaption(u"Send my Digital ID to: bob@example.org");
    SaveArtifact(Send, "OrvCryptSendMyCertForm");

    TOrvFileOpenSaveAsForm OpenSave(nullptr);
    OpenSave.PromptLbl->SetCaption(u"You should only open files from a trustworthy source.\r\n\r\nFile:  report.pdf");
    SaveArtifact(OpenSave, "OrvFileOpenSaveAsForm");

    // Finds Bob only because this test added him to the address book at its start. The returned ID
    // belongs to the test and must stay alive through the ShowIDDetails call.
    std::unique_ptr<TDigitalID> Bob = GetDigitalIDByThumbprint(People().Bob.Certificate.Thumbprint(), u"AddressBook",
                                                                 false);
    TOrvCertPropertiesForm Properties(nullptr);
    ShowIDDetails({Properties.EmailAddressText, Properties.IssuerText, Properties.ValidFromText,
                   Properties.ValidToText, Properties.ThumbprintText},
                  Bob.get());
    Properties.TrustModeBox->Items()->Add(u"Inherit from issuer");
    SaveArtifact(Properties, "OrvCertPropertiesForm");
}

} // namespace
