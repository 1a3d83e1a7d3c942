/*
 * Checks the pure text rules with tables of cases, and the jobs by running them against a test
 * database. Each database test inserts its contacts, opens the data, and then runs a job directly
 * or through a button handler of the maintenance form. Results are read back from the form's list
 * and by SQL from table Contact. The confirm dialog is replaced by a callback that records what it
 * was offered and gives a preset answer, so the duplicate check runs without a user.
 */
#include "DatabaseMaintenance.h"

#include "MaintenanceForm.h"
#include "OpenForms.h"
#include "OrvContactTable.h"
#include "OrvCoreContactTable.h"
#include "QueuedCalls.h"
#include "ReportWindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitCoupleText, SplitsAtTheFirstSeparatorInItsOwnOrder)
{
    // The separators include their blanks and match case, so "Andy", "John&Mary" and "John AND
    // Mary" stay whole. In "Ann and Bo & Cy" the " & " wins although " and " stands further left,
    // which gives "Ann and Bo" and "Cy".
    const struct {
        const char16_t* Primary;
        const char16_t* Spouse;
        bool Split;
        const char16_t* NewPrimary;
        const char16_t* NewSpouse;
    } Cases[] = {
        {u"Dr. & Mrs.", u"", true, u"Dr.", u"Mrs."},
        {u"John and Mary", u"", true, u"John", u"Mary"},
        // " & " is tried first, wherever " and " stands.
        {u"Ann and Bo & Cy", u"", true, u"Ann and Bo", u"Cy"},
        {u"Jo @ Al", u"", true, u"Jo", u"Al"},
        {u"Mr. & Mrs.", u"Mrs.", false, u"", u""},
        {u"", u"", false, u"", u""},
        {u"Andy", u"", false, u"", u""},
        {u"John AND Mary", u"", false, u"", u""},
        {u"John&Mary", u"", false, u"", u""},
    };
    for (const auto& Case : Cases) {
        WideString Primary, Spouse;
        EXPECT_EQ(SplitCoupleText(Case.Primary, Case.Spouse, Primary, Spouse), Case.Split)
            << Utf16ToUtf8(Case.Primary);
        // The outputs are compared only after a split; for False the rule promises nothing about
        // them.
        if (Case.Split) {
            EXPECT_EQ(Primary, Case.NewPrimary);
            EXPECT_EQ(Spouse, Case.NewSpouse);
        }
    }
}

// Text as rich text: escaped and wrapped once.
WideString AsRtf(const WideString& Text)
{
    WideString Escaped;
    for (WideChar C : Text) {
        // Backslash and braces are syntax in rich text. Escaped, an inner document becomes literal
        // text of the outer one, so each call of AsRtf adds exactly one level; unescaped, the
        // inner braces would be read as a group of the outer document.
        if (C == u'\\' || C == u'{' || C == u'}')
            Escaped += u'\\';
        Escaped += C;
    }
    return u"{\\rtf1\\ansi " + Escaped + u"}";
}

TEST(RepairNotesRtf, TakesDoublyEncodedNotesDownOneLevelAndLeavesTheRest)
{
    const WideString Plain = u"Met at the fair";
    // Two levels convert to one, which is still rich text, and then to plain text, so the result
    // is the one-level form. Three levels are still rich text after the second conversion and are
    // given up, with Repaired left empty.
    const struct {
        WideString Notes;
        TRtfNotesRepair Result;
        WideString Repaired;
    } Cases[] = {
        {Plain, rnNotRtf, u""},
        {AsRtf(Plain), rnSingle, u""},
        {AsRtf(AsRtf(Plain)), rnRepaired, AsRtf(Plain)},
        {AsRtf(AsRtf(AsRtf(Plain))), rnGivenUp, u""},
    };
    for (const auto& Case : Cases) {
        WideString Repaired;
        EXPECT_EQ(RepairNotesRtf(Case.Notes, Repaired), Case.Result) << Utf16ToUtf8(Case.Notes);
        EXPECT_EQ(Repaired, Case.Repaired);
    }
}

class MaintenanceTest : public ReportWindowTest {
protected:
    MaintenanceTest()
    {
        // The doubled quotes are SQL escapes: the stored full name format reads GivenName + ' ' +
        // FamilyName.
        ExecuteRaw(u"UPDATE Country SET GreetingFormat = '[Default] GivenName;', "
                   u"FullNameFormat = '[Default] GivenName + '' '' + FamilyName;', "
                   u"AddressFormat = '[Default] FullName + CR + StreetAddress;' WHERE CountryID = 840");
        // The shared fixture's people share one family name; here each has their own.
        ExecuteRaw(u"UPDATE Contact SET LastName = FileAs");
        // The callback captures this, so the dialog that was set before is kept here and put back
        // by the destructor. It names the first candidate whatever the answer is.
        FPreviousDialog = SetConfirmMatchDialog(
            [this](const WideString& Searched, const std::vector<TFindContactCandidate>& Candidates, Integer& ID) {
                FOffered.push_back({Searched, Candidates});
                ID = Candidates.front().ContactID;
                return FAnswer;
            });
    }
    ~MaintenanceTest() override { SetConfirmMatchDialog(FPreviousDialog); }

    // Extra and ExtraValues continue the column and value lists, so both start with a comma and
    // must agree in number and order. FileAs becomes "Smith, John" for John Smith, the text the
    // result lines show.
    void AddPerson(Integer ID, const WideString& First, const WideString& Last, const WideString& Extra = {},
                   const WideString& ExtraValues = {})
    {
        AddContact(ID, u", FirstName, LastName, FileAs" + Extra,
                   u", '" + First + u"', '" + Last + u"', '" + Last + u", " + First + u"'" + ExtraValues);
    }

    // Asks the database itself rather than an open table, so a test sees what the job has really
    // stored.
    WideString Column(Integer ID, const WideString& Name)
    {
        Variant Value;
        GetSqlResult(ZelData->ZelConnection, u"SELECT " + Name + u" FROM Contact WHERE ContactID = " + IntToStr(ID),
                     Value);
        return VarToWideStr(Value);
    }

    struct TOffer {
        WideString Searched;
        std::vector<TFindContactCandidate> Candidates;
    };
    // One entry per call of the confirm dialog, in the order of the calls.
    std::vector<TOffer> FOffered;
    // Refuses by default; a test that wants matches confirmed sets mrYes before it starts the job.
    TModalResult FAnswer = mrNo;
    TConfirmMatchDialog FPreviousDialog;
};

TEST_F(MaintenanceTest, ARefusedPairIsRememberedOnBothSidesAndNotOfferedAgain)
{
    // "Smith" is the beginning of "Smithers" and the first names agree, so these two match without
    // having equal names. Mary Jones must stay out of the offer.
    AddPerson(20, u"John", u"Smith");
    AddPerson(21, u"John", u"Smithers");
    AddPerson(22, u"Mary", u"Jones");
    OpenData();
    TMaintenanceLines Lines;
    CheckDuplicateContacts(ZelData, Lines);
    ASSERT_EQ(FOffered.size(), 1u) << "the pair is offered once, not again from the other side";
    EXPECT_EQ(FOffered[0].Candidates.size(), 1u);
    EXPECT_TRUE(Lines.empty());
    EXPECT_EQ(Column(20, u"RejectedDuplicateContactIDs"), u"21");
    EXPECT_EQ(Column(21, u"RejectedDuplicateContactIDs"), u"20");

    // With the first run's offer cleared, anything in the list would come from the second run,
    // which has to respect the refusal stored by the first.
    FOffered.clear();
    CheckDuplicateContacts(ZelData, Lines);
    EXPECT_TRUE(FOffered.empty());
}

TEST_F(MaintenanceTest, AConfirmedPairIsListedAndTheListBecomesTheGroup)
{
    AddPerson(20, u"John", u"Smith");
    AddPerson(21, u"John", u"Smith");
    AddPerson(22, u"Mary", u"Jones");
    // "Van Dyke" is found written "VanDyke" too.
    AddPerson(23, u"Ann", u"Van Dyke");
    AddPerson(24, u"Anne", u"VanDyke");
    OpenData();
    FAnswer = mrYes;
    TMaintenanceForm Form(nullptr);
    Form.CheckDuplicatesBtnClick(nullptr);
    TOrvStrings* Items = Form.ResultList->Items();
    // One header line and four contacts from two pairs. The header has ID 0 in LineIDs, which
    // keeps the IDs in step with the list lines.
    ASSERT_EQ(Items->GetCount(), 5);
    EXPECT_EQ(Items->Get(0), u"  -- Double Click To Lookup These Contacts --");
    EXPECT_EQ(Items->Get(1), u"Check Duplicate: Smith, John");
    EXPECT_EQ(Form.LineIDs(), (std::vector<Integer>{0, 20, 21, 23, 24}));
    ShowAndSaveTestArtifact(Form, "MaintenanceForm");

    Form.ResultListDblClick(nullptr);
    EXPECT_EQ(Form.ModalResult(), mrOk);
    EXPECT_EQ(ZelData->DisplayContact->RecordCount(), 4);
}

TEST_F(MaintenanceTest, CancelInTheMatchDialogEndsTheRunAndKeepsWhatWasFound)
{
    AddPerson(20, u"John", u"Smith");
    AddPerson(21, u"John", u"Smith");
    AddPerson(22, u"Mary", u"Jones");
    AddPerson(23, u"Mary", u"Jones");
    OpenData();
    TMaintenanceForm Form(nullptr);
    int Asked = 0;
    // Replaces the fixture's callback for this test: the first pair is confirmed, the second
    // cancelled. The fixture's destructor still restores the dialog from before the fixture,
    // because FPreviousDialog is not changed here.
    SetConfirmMatchDialog([&](const WideString&, const std::vector<TFindContactCandidate>& Candidates, Integer& ID) {
        ID = Candidates.front().ContactID;
        return ++Asked == 1 ? mrYes : mrCancel;
    });
    // The abort leaves the click handler, yet the list is filled: the header and the two contacts
    // of the confirmed pair make 3 lines.
    EXPECT_THROW(Form.CheckDuplicatesBtnClick(nullptr), EAbort);
    EXPECT_EQ(Form.ResultList->Items()->GetCount(), 3);
    EXPECT_EQ(Form.GroupTitle(), u"Possible Duplicates");

    // A list without its header line is no group.
    TMaintenanceForm Empty(nullptr);
    Empty.ResultListDblClick(nullptr);
    EXPECT_EQ(Empty.ModalResult(), mrNone);
}

TEST_F(MaintenanceTest, SplitsMoveTheSecondHalfIntoTheSpousesEmptyField)
{
    AddPerson(20, u"John and Mary", u"Smith", u", Title", u", 'Dr. & Mrs.'");
    AddPerson(21, u"Bo", u"Berg", u", Title, SpouseTitle", u", 'Mr. & Mrs.', 'Ms.'");
    OpenData();
    TMaintenanceForm Form(nullptr);
    Form.SplitTitlesBtnClick(nullptr);
    EXPECT_EQ(Column(20, u"Title"), u"Dr.");
    EXPECT_EQ(Column(20, u"SpouseTitle"), u"Mrs.");
    EXPECT_EQ(Column(21, u"Title"), u"Mr. & Mrs.") << "a filled spouse title is never split";
    ASSERT_EQ(Form.ResultList->Items()->GetCount(), 2);
    EXPECT_EQ(Form.GroupTitle(), u"Titles Were Split");

    Form.SplitFirstNamesBtnClick(nullptr);
    EXPECT_EQ(Column(20, u"FirstName"), u"John");
    EXPECT_EQ(Column(20, u"Spouse"), u"Mary");
    // Again 2 lines, the header and contact 20: the second job's result replaces the list of the
    // first instead of adding to it.
    ASSERT_EQ(Form.ResultList->Items()->GetCount(), 2);
    EXPECT_EQ(Form.ResultList->Items()->Get(1).substr(0, 21), u"Split GivenName for: ");
}

TEST_F(MaintenanceTest, OnlyDoublyEncodedNotesAreRepairedAndListed)
{
    AddPerson(20, u"Al", u"Once", u", Notes", u", '" + AsRtf(u"fine") + u"'");
    AddPerson(21, u"Bo", u"Twice", u", Notes", u", '" + AsRtf(AsRtf(u"fix me")) + u"'");
    OpenData();
    TMaintenanceForm Form(nullptr);
    Form.FixRtfNotesBtnClick(nullptr);
    EXPECT_EQ(Column(20, u"Notes"), AsRtf(u"fine"));
    EXPECT_EQ(Column(21, u"Notes"), AsRtf(u"fix me"));
    // The header and contact 21 only; notes encoded once are neither changed nor listed.
    ASSERT_EQ(Form.ResultList->Items()->GetCount(), 2);
    EXPECT_EQ(Form.LineIDs().back(), 21);
}

} // namespace
