// web_gift_match_bench [contacts]: matching the organisation's answer of
// 20,000 gifts against a partner database of 50,000 contacts and 500,000
// gifts, against reading those gifts and the donor accounts with plain
// SELECTs on the database engine in the same run.
//
// The database: the benchmark database (ten gifts per contact), 20,000 donor
// accounts of one organisation, and 10,000 of the stored gifts already
// downloaded from it. The answer: those 10,000 gifts as the organisation
// sends them again, and 10,000 new gifts of the same donors; its dates span
// the five years of the stored gifts, so every manual gift is in the pool a
// downloaded gift may claim. Measured: reading the answer into gift records,
// and the matching pass (the part a user waits for before the review). The
// reference steps through SELECT * of Gift and of DonorAccount, every column
// read. Prints the seconds of each (best of three) and the ratio (aim:
// within 3x).
//
// Then the whole download once, as the gift wizard runs it: the settings and
// the balance from a loopback site, the answer over HTTP, its check, the
// donors, the matching and the writing of the new gifts; printed against the
// reading and matching above (aim: within 1.5x).
#include "BenchPartnerDatabase.h"
#include "LoopbackHttpServer.h"
#include "OrvContactTable.h"
#include "OrvLoginProfileTable.h"
#include "OrvOrgTable.h"
#include "OrvQVInet.h"
#include "OrvTaskTable.h"
#include "OrvWebDownload.h"
#include "OrvWebGiftMatch.h"

#include <unistd.h>

using namespace bench;

namespace {

// Fewer with a smaller database: every account needs its contact.
int Accounts = 20000;
constexpr int DownloadedBefore = 10000;
constexpr int AnswerGifts = 20000;

void AddDownloads(TADOConnection& Raw)
{
    for (const char16_t* sql : {
             u"INSERT INTO Organization (OrganizationID, Code, QueryIni, QueryIniName, Description, Abbreviation) "
             u"VALUES (5, 'ACME', 'http://acme.example/acme.ini', 'Acme', 'Acme', 'AC')",
             u"INSERT INTO LoginProfile (LoginProfileID, OrganizationID, Login) VALUES (7, 5, 'jdoe')",
             u"INSERT INTO Designation (DesignationID, OrganizationID, OrgDesignationID) VALUES (42, 5, '42')",
             u"INSERT INTO LoginProfileDesignation (LoginProfileDesignationID, LoginProfileID, DesignationID) "
             u"VALUES (70, 7, 42)",
         })
        Raw.Execute(sql);
    Raw.BeginTrans();
    for (int contact = 1; contact <= Accounts; ++contact)
        Raw.Execute(u"INSERT INTO DonorAccount (DonorAccountID, OrganizationID, ContactID, OrgAccountID, "
                    u"OrgAccountName) VALUES (" +
                    IntToStr(contact) + u", 5, " + IntToStr(contact) + u", '" + IntToStr(contact) + u"', 'Donor " +
                    IntToStr(contact) + u"')");
    // Gift n belongs to contact 1 + n mod contacts (see Seed).
    for (int gift = 1; gift <= DownloadedBefore; ++gift)
        Raw.Execute(u"UPDATE Gift SET OrganizationID = 5, OrgDonationID = 'G" + IntToStr(gift) +
                    u"', DesignationID = 42, OrgMotivationID = '', AvailableOnWeb = True, DonorAccountID = ContactID "
                    u"WHERE GiftID = " +
                    IntToStr(gift));
    Raw.CommitTrans();
}

// The stored downloads again, then new gifts of the same donors.
void MakeAnswer(TADOConnection& Raw, TOrvStringList& Lines)
{
    Lines.Add(u"PEOPLE_ID,ACCT_NAME,DISPLAY_DATE,AMOUNT,DONATION_ID,DESIGNATION,MOTIVATION");
    TAdoRecordset rows;
    rows.Open(Raw.CheckEngine(),
              u"SELECT ContactID, GiftDate, Amount, OrgDonationID FROM Gift WHERE OrgDonationID IS NOT NULL", cmdText);
    for (; !rows.Eof(); rows.MoveNext()) {
        const WideString person = IntToStr(rows.Value(0).AsInteger());
        Lines.Add(person + u",Donor " + person + u"," + DateToUSDateStr(rows.Value(1).AsDateTime()) + u"," +
                  ENG_US_FloatToStr(rows.Value(2).AsDouble()) + u"," + rows.Value(3).AsWideString() + u",42,");
    }
    for (int n = 1; Lines.Count() <= AnswerGifts; ++n) {
        const WideString person = IntToStr(1 + n % Accounts);
        Lines.Add(u"00" + person + u",Donor " + person + u"," +
                  DateToUSDateStr(EncodeDate(2019, 1, 1) + (n * 7) % 1800) + u"," + IntToStr(5 + n % 200) +
                  u".25,N" + IntToStr(n) + u",42,M" + IntToStr(n % 3));
    }
}

// The organisation's site: its settings, the balance and the answer.
TLoopbackResponse SiteAnswer(const TLoopbackRequest& Request, const std::string& Site, const std::string& Answer)
{
    TLoopbackResponse response;
    if (Request.Target == "/acme.ini")
        response.Body = "[ORGANIZATION]\r\nName=Acme\r\nAbbreviation=AC\r\nCode=ACME\r\n[DONATIONS]\r\nUrl=" +
                        Site + "/gifts\r\nPost=Account=$ACCOUNT$\r\n[ACCOUNT_BALANCE]\r\nUrl=" + Site +
                        "/balance\r\nPost=Account=$ACCOUNT$\r\n";
    else if (Request.Target == "/balance")
        response.Body = "BALANCE,EMPLID,ACCT_NAME\r\n\"$1.00\",42,Home\r\n";
    else
        response.Body = Answer;
    return response;
}

} // namespace

int main(int argc, char** argv)
{
    const int contacts = argc > 1 ? std::atoi(argv[1]) : 50000;
    Accounts = std::min(Accounts, contacts);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    GiveProgramVersion();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("web_gift_match_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "registry");
    setenv("ORV_REGISTRY_DIR", (folder / "registry").c_str(), 1);
    const WideString file = Utf8ToUtf16((folder / "Bench.zel").string());

    TOrvZelDatabase database(nullptr);
    BuildDatabase(database, file, contacts);
    TADOConnection raw(nullptr);
    OpenOnEngine(raw, file);
    AddDownloads(raw);
    TOrvStringList answer;
    MakeAnswer(raw, answer);

    TOrvContactTable contactTable(nullptr);
    TOrvTaskTable taskTable(nullptr);
    TOrvGiftTable giftTable(nullptr);
    TOrvLoginProfileTable profiles(nullptr);
    TOrvDesignationTable designations(nullptr);
    TOrvLoginProfileDesignationTable links(nullptr);
    TOrvDonorAccountTable accounts(nullptr);
    for (auto [slot, table] : std::initializer_list<std::pair<TOrvZelDatabase::TTableSlot, TOrvZelTable*>>{
             {TOrvZelDatabase::tsContact, &contactTable}, {TOrvZelDatabase::tsTask, &taskTable},
             {TOrvZelDatabase::tsGift, &giftTable}, {TOrvZelDatabase::tsLoginProfile, &profiles},
             {TOrvZelDatabase::tsDesignation, &designations}, {TOrvZelDatabase::tsLoginProfileDesignation, &links},
             {TOrvZelDatabase::tsDonorAccount, &accounts}}) {
        table->SetConnection(&database);
        table->Open();
        database.SetTable(slot, table);
    }

    TGiftMatchContext context;
    context.Database = &database;
    context.LoginProfileID = 7;
    context.FirstDate = EncodeDate(2019, 1, 1);
    context.LastDate = EncodeDate(2023, 12, 31);
    TOrgGiftArray gifts;
    TGiftMatchResult result;
    TWebMatchFeedback quiet;

    const double reading = Best([&] { ConvertRawGiftTextToGiftArray(&answer, gifts, 5, &links, &designations, 7); });
    const double matching = Best([&] { GroomGiftArray(context, gifts, result, quiet); });
    int giftRows = 0;
    int accountRows = 0;
    const double reference = Best([&] {
        giftRows = EngineCount(raw, u"SELECT * FROM Gift");
        accountRows = EngineCount(raw, u"SELECT * FROM DonorAccount");
    });

    std::printf("answer of %zu gifts: %zu to add, %zu corrections, %zu to delete, %zu persons not found\n",
                gifts.size(), result.AddList.size(), result.Corrections.size(), result.DeleteList.size(),
                result.PeopleNotFound.size());
    std::printf("reference: SELECT * of %d gifts and %d donor accounts on the engine: %.3f s\n", giftRows,
                accountRows, reference);
    std::printf("reading the answer: %.3f s (%.2fx the reference)\n", reading, reading / reference);
    std::printf("matching: %.3f s (%.2fx the reference)\n", matching, matching / reference);
    std::printf("reading and matching: %.3f s (%.2fx the reference; aim: within 3x)\n", reading + matching,
                (reading + matching) / reference);

    // The whole download, once: it writes.
    SetRegUseInternet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet", true);
    UseWinInet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet");
    const std::string answerText = Utf16ToUtf8(answer.GetTextStr());
    std::string site;
    TLoopbackHttpServer server([&](const TLoopbackRequest& Request) { return SiteAnswer(Request, site, answerText); });
    site = server.Url("");
    TOrvOrgTable organizations(nullptr);
    organizations.SetConnection(&database);
    organizations.Open();
    database.SetTable(TOrvZelDatabase::tsOrg, &organizations);
    TWebDownloadSession session(&database, DonationsAction, GiftDownloadFileName);
    session.SetOrganization(u"Acme", Utf8ToUtf16(site + "/acme.ini"));
    session.SetLogin(u"jdoe", u"secret");
    TGiftWebDownload download(session);
    WideString message;
    const auto started = std::chrono::steady_clock::now();
    session.Download(EncodeDate(2019, 1, 1), EncodeDate(2023, 12, 31), nullptr);
    session.CheckAnswer();
    const double fetched = Since(started);
    download.Process(false, {}, quiet, nullptr);
    const double processed = Since(started);
    download.AddContactsAndMatchGifts(quiet, nullptr);
    const double matched = Since(started);
    message = download.Synchronise({}, quiet);
    const double whole = Since(started);
    std::printf("of which: request and check %.3f s, donors %.3f s, matching %.3f s, writing %.3f s\n", fetched,
                processed - fetched, matched - processed, whole - matched);
    std::printf("whole download (request, check, donors, matching, writing %d new gifts): %.3f s (%.2fx reading and "
                "matching; aim: within 1.5x)\n%s\n",
                AnswerGifts - DownloadedBefore, whole, whole / (reading + matching), Utf16ToUtf8(message).c_str());
    organizations.Close();

    for (TOrvZelTable* table : std::initializer_list<TOrvZelTable*>{&accounts, &links, &designations, &profiles,
                                                                    &giftTable, &taskTable, &contactTable})
        table->Close();
    database.Close();
    raw.Close();
    std::filesystem::remove_all(folder);
    return 0;
}
