/*
 * Tests the import of gift and address files at two levels. The first group hands plain text to
 * the functions that find, cut out and check the sections of a file. The second runs a whole
 * TDataFileImport against a test database, mostly through the fixture's ImportAll, which analyses
 * a file, matches addresses, then gifts, and writes the result. The fixture records the questions
 * asked and counts the recalculation callbacks, so a test can check these beside the rows that
 * were written.
 */
#include "OrvDataFileImport.h"

#include "AdoRecordset.h"
#include "DateUtils.h"
#include "OrvSysUtils.h"
#include "SysUtils.h"
#include "TempFolder.h"
#include "UnicodeText.h"
#include "WebDownloadTestDatabase.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// ValidGiftSectionFields needs all seven names; the tests below show that leaving out just
// MOTIVATION makes the line invalid.
const char GiftColumns[] = "PEOPLE_ID,ACCT_NAME,DISPLAY_DATE,AMOUNT,DONATION_ID,DESIGNATION,MOTIVATION";
const char AddressColumns[] =
    "PEOPLE_ID,ACCT_NAME,PERSON_TYPE,LAST_NAME_ORG,TITLE,FIRST_NAME,MIDDLE_NAME,SUFFIX,SP_TITLE,SP_FIRST_NAME,"
    "SP_MIDDLE_NAME,SP_LAST_NAME,SP_SUFFIX,ADDR1,ADDR2,ADDR3,ADDR4,CITY,STATE,ZIP,COUNTRY,CNTRY_DESCR,PHONE,"
    "ADDR_CHANGED,PHONE_CHANGED";

void SetLines(TOrvStringList& Lines, const WideString& Text)
{
    Lines.SetTextStr(Text);
}

TEST(DataFileSectionsTest, HeadersAreFoundWhateverTheirCaseAndBlanks)
{
    // Spaces and tabs around the brackets and the case of the name don't matter.
    for (const char16_t* header : {u"[GIFTS]", u"  [gifts]  ", u"\t[Gifts]"})
        EXPECT_TRUE(IsSectionHeader(header)) << Utf16ToUtf8(header);
    // A lone bracket, a missing bracket and text in front of the bracket each stop a line from
    // being a header.
    for (const char16_t* other : {u"[", u"GIFTS", u"[GIFTS", u" x[GIFTS]"})
        EXPECT_FALSE(IsSectionHeader(other)) << Utf16ToUtf8(other);

    TOrvStringList lines;
    SetLines(lines, u"junk\n  [gifts]  \nA\nB\n[OTHER]\nC\n[GIFTS]\nD\n");
    // Indexes count from zero: "junk" is 0 and the padded "[gifts]" is 1. The second [GIFTS] at
    // index 6 is not the one returned, so the first match wins.
    ASSERT_EQ(GetSection(&lines, u"GIFTS"), 1);
    EXPECT_EQ(GetSection(&lines, u"DONORS"), -1);
    TOrvStringList section;
    // Index 2 is the line after the header. Grabbing stops at [OTHER], so neither C nor the D
    // below the second [GIFTS] is taken.
    GrabSection(&lines, 2, &section);
    ASSERT_EQ(section.Count(), 2);
    EXPECT_EQ(section.Strings(0), u"A");
    EXPECT_EQ(section.Strings(1), u"B");
}

TEST(DataFileSectionsTest, ColumnLinesNeedEveryColumnInAnyOrderAndCase)
{
    EXPECT_TRUE(ValidGiftSectionFields(Utf8ToUtf16(GiftColumns)));
    // Quotes around a name are accepted, and the unknown column X does no harm.
    EXPECT_TRUE(ValidGiftSectionFields(u"motivation,\"DESIGNATION\",Donation_ID,AMOUNT,DISPLAY_DATE,ACCT_NAME,PEOPLE_ID,X"));
    EXPECT_FALSE(ValidGiftSectionFields(u"PEOPLE_ID,ACCT_NAME,DISPLAY_DATE,AMOUNT,DONATION_ID,DESIGNATION"));
    EXPECT_TRUE(ValidAddrSectionFields(Utf8ToUtf16(AddressColumns)));
    EXPECT_FALSE(ValidAddrSectionFields(Utf8ToUtf16(GiftColumns)));
}

TEST(DataFileSectionsTest, SectionsBareFilesAndBrokenColumnLines)
{
    const WideString gifts = Utf8ToUtf16(GiftColumns);
    const WideString addresses = Utf8ToUtf16(AddressColumns);
    // The donor and gift counts include the column line: one column line and two rows give 3 in
    // the second case. In the first case the row "x" under the repeated [GIFTS] is not counted.
    // Files without headers are told apart by their column line. In the fourth case an empty
    // [DONORS] section is an error even though the gift section is well formed.
    const struct {
        WideString Text;
        int Donors, Gifts, Organization;
        const char16_t* Error;
    } cases[] = {
        {u"[ORGANIZATION]\nCode=ACME\n[DONORS]\n" + addresses + u"\n1,A\n  [gifts]  \n" + gifts + u"\n1\n[GIFTS]\nx\n", 2,
         2, 2, nullptr},
        {gifts + u"\n1,a\n2,b\n", 0, 3, 0, nullptr},
        {addresses + u"\n1,a\n", 2, 0, 0, nullptr},
        {u"[DONORS]\n[GIFTS]\n" + gifts + u"\n", 0, 0, 0, u"Internal Error: Address Section is invalid."},
        {u"[GIFTS]\nPEOPLE_ID,AMOUNT\n", 0, 0, 0, u"Internal Error: Gift Section is invalid."},
    };
    for (const auto& c : cases) {
        TOrvStringList lines;
        SetLines(lines, c.Text);
        TDataFileSections sections;
        if (c.Error) {
            // The message is compared as well as the type, hence the try block; ADD_FAILURE
            // reports a call that returns without throwing.
            try {
                ReadDataFileSections(&lines, sections);
                ADD_FAILURE() << "no error for " << Utf16ToUtf8(c.Text);
            } catch (const EOrvInternalError& e) {
                EXPECT_EQ(e.Message(), c.Error);
            }
            continue;
        }
        ReadDataFileSections(&lines, sections);
        EXPECT_EQ(sections.Donors.Count(), c.Donors) << Utf16ToUtf8(c.Text);
        EXPECT_EQ(sections.Gifts.Count(), c.Gifts) << Utf16ToUtf8(c.Text);
        EXPECT_EQ(sections.Organization.Count(), c.Organization) << Utf16ToUtf8(c.Text);
    }
}

// Runs imports against the web download test database, with files written to a temporary folder.
class DataFileImportTest : public WebDownloadDatabaseTest {
protected:
    // Binary mode keeps each "\n" as written on every platform. The stream is a temporary, so the
    // file is flushed and closed before its path is returned.
    WideString WriteFile(const std::string& Name, const std::string& Text)
    {
        std::ofstream(FFiles.File(Name), std::ios::binary) << Text;
        return FFiles.WideFile(Name);
    }
    WideString Scalar(const WideString& Sql)
    {
        TAdoRecordset rows;
        rows.Open(Database.CheckEngine(), Sql, cmdText);
        return rows.Eof() ? WideString(u"<none>") : VarToWideStr(rows.Value(0));
    }
    // Analyses, matches and writes everything the file brings, with the
    // review lists as the matching left them but for Uncheck.
    WideString ImportAll(TDataFileImport& Import, const WideString& File, int UncheckGift = -1)
    {
        Import.Analyze(File, Accept, Quiet);
        Import.ScanAddresses(false, {}, Quiet);
        Import.SyncAddresses(Quiet);
        // Gifts here is the table inherited from the base fixture, not the import's own list. It
        // is reloaded between the address sync and the gift matching.
        Gifts.Requery();
        Import.ScanGifts(Quiet);
        // The default of -1 leaves the list as matched. Index 0 unchecks the first gift to be
        // added, and at() throws if there is no such entry.
        if (UncheckGift >= 0)
            Import.GiftMatch.AddList.at(static_cast<std::size_t>(UncheckGift)).Checked = false;
        return Import.Synchronise({[this] { ++AllRecalculations; }, [this] { ++OutOfDateRecalculations; }}, Quiet);
    }

    TTempFolder FFiles;
    TWebMatchFeedback Quiet;
    std::vector<WideString> Questions;
    TConfirmImportRows Accept = [this](const WideString& Question) {
        Questions.push_back(Question);
        return true;
    };
    int AllRecalculations = 0;
    int OutOfDateRecalculations = 0;
};

// The two gifts name the designation as 0077 and 77, which the import treats as one. Their amounts
// add up to 55, and their dates run from 2/1/2024 to 3/1/2024.
const std::string SectionedFile = std::string("[ORGANIZATION]\nCode=NEWORG\nName=New Mission\nAbbreviation=NM\n") +
                                  "[DONORS]\n" + AddressColumns +
                                  "\n3001,\"Brown, Ann\",P,Brown,,Ann,,,,,,,,1 Elm St,,,,Town,IL,62701,USA,United "
                                  "States,,1/10/2024,\n[GIFTS]\n" +
                                  GiftColumns + "\n3001,\"Brown, Ann\",2/1/2024,25.00,N1,0077,M1\n"
                                  "3001,\"Brown, Ann\",3/1/2024,30.00,N2,77,M1\n";

TEST_F(DataFileImportTest, SectionedFileMakesItsOrganisationAndLoginAfterOneQuestionAndSyncsAll)
{
    TDataFileImport import(&Database);
    const WideString message = ImportAll(import, WriteFile("new.orvzel", SectionedFile));

    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_NE(Questions[0].find(u"\"New Mission\""), WideString::npos);
    EXPECT_NE(Questions[0].find(u"Orv.Email.Import.77"), WideString::npos);
    EXPECT_EQ(message, u"Congratulations!  You have successfully synchronized Address and Gift information with New Mission.");
    const WideString organization = Scalar(u"SELECT OrganizationID FROM Organization WHERE Code = 'NEWORG'");
    EXPECT_EQ(Scalar(u"SELECT OrganizationID FROM LoginProfile WHERE Login = 'Orv.Email.Import.77'"), organization);
    EXPECT_EQ(Scalar(u"SELECT QueryIniName FROM Organization WHERE Code = 'NEWORG'"), u"Orv.Email.Import.NEWORG");
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM Gift WHERE OrganizationID = " + organization), u"2");
    EXPECT_EQ(import.Designations().CommaText(), u"77");
    EXPECT_EQ(import.GiftTotal(), Currency(55));
    EXPECT_EQ(import.FirstGiftDate(), static_cast<TOrvDate>(EncodeDate(2024, 2, 1)));
    TAdoRecordset rows;
    rows.Open(Database.CheckEngine(), u"SELECT GiftLastSyncDate FROM LoginProfile WHERE Login = 'Orv.Email.Import.77'",
              cmdText);
    // The sync date is that of the newest gift in the file, not the day of the import.
    EXPECT_EQ(static_cast<TOrvDate>(rows.Value(0).AsDateTime()), static_cast<TOrvDate>(EncodeDate(2024, 3, 1)));
    EXPECT_EQ(AllRecalculations, 1);
    EXPECT_EQ(OutOfDateRecalculations, 0);
    // The bulk load mode must be off again once the import is done.
    EXPECT_FALSE(Database.BulkGiftLoad());

    // The same file handed again does nothing.
    Questions.clear();
    import.Analyze(import.FileName(), Accept, Quiet);
    EXPECT_TRUE(Questions.empty());
    EXPECT_EQ(import.Gifts.size(), 2u);
}

// Refusing the question ends Analyze with EAbort. The database text and the row counts are
// compared with those taken before, and the refused file does not stay as the import's file name.
TEST_F(DataFileImportTest, DeclinedQuestionWritesNothing)
{
    const WideString before = DatabaseText();
    const WideString organizations = Scalar(u"SELECT COUNT(*) FROM Organization");
    TDataFileImport import(&Database);
    EXPECT_THROW(import.Analyze(WriteFile("new.orvzel", SectionedFile), [](const WideString&) { return false; }, Quiet),
                 EAbort);
    EXPECT_EQ(DatabaseText(), before);
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM Organization"), organizations);
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM LoginProfile WHERE Login LIKE 'Orv.Email.Import.%'"), u"0");
    EXPECT_TRUE(import.FileName().empty());
}

TEST_F(DataFileImportTest, BareGiftFileFindsTheOrganisationByItsDesignation)
{
    // Designation 0042 leads to organisation 5, and the login made for it drops the leading zeros.
    // With no address section, the closing message speaks of gifts only.
    const std::string file = std::string(GiftColumns) + "\n1001,\"Smith, John\",1/15/2024,50.00,D1,0042,M1\n";
    TDataFileImport import(&Database);
    const WideString message = ImportAll(import, WriteFile("gifts.csv", file));
    EXPECT_EQ(message, u"Congratulations!  You have successfully synchronized Gift information with Acme Mission.");
    EXPECT_EQ(import.OrganizationID(), 5);
    EXPECT_EQ(Scalar(u"SELECT OrganizationID FROM LoginProfile WHERE Login = 'Orv.Email.Import.42'"), u"5");
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM Gift WHERE OrgDonationID = 'D1' AND ContactID = 2"), u"1");
}

TEST_F(DataFileImportTest, IncompleteFirstImportKeepsTheSyncDateAndRecalculatesWrittenContacts)
{
    const std::string file = std::string(GiftColumns) +
                             "\n1001,\"Smith, John\",1/15/2024,50.00,D1,42,M1\n"
                             "1001,\"Smith, John\",2/15/2024,70.00,D2,42,M1\n";
    TDataFileImport import(&Database);
    // Unchecking entry 0 holds back one of the two gifts. The 70 expected below as the last amount
    // shows that D2 was written and D1, with its 50, was not.
    const WideString message = ImportAll(import, WriteFile("gifts.csv", file), 0);
    EXPECT_EQ(message, u"Not all items were synchronized.  You may try again later.");
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM Gift WHERE ContactID = 2"), u"1");
    EXPECT_EQ(Scalar(u"SELECT GiftLastSyncDate FROM LoginProfile WHERE Login = 'Orv.Email.Import.42'"), u"");
    EXPECT_EQ(AllRecalculations, 0);
    // The written gift counts in the contact's figures although the bulk
    // load skipped the per-gift update.
    EXPECT_EQ(Scalar(u"SELECT LastGiftAmount FROM Contact WHERE ContactID = 2"), u"70");
}

} // namespace
