/*
 * Drives the container operations end to end: a file is written and sent by one user, then opened
 * on another user's stores, and the result is checked in files, logs, mail arguments and shown
 * texts. The fixture holds the current user, a fake mail tool, a scratch folder and scripted
 * answers to the two kinds of question. A test moves between computers with BecomeUser, which
 * replaces stores, registry and cache but leaves the scratch folder, so containers travel through
 * that folder. An answer must be scripted before the call that asks for it, and the texts recorded
 * by the scripts are checked afterwards.
 */
#include "OrvCryptContainer.h"

#include "Clock.h"
#include "OrvClasses.h"
#include "OrvCryptOptions.h"
#include "OrvCryptTestFixture.h"
#include "OrvQVRegistry.h"
#include "OrvQVUtils.h"
#include "StandInOpener.h"

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace {

// A manifest of the sender's own making.
WideString ManifestOf(const WideString& Text)
{
    // The count is in bytes, two for each UTF-16 unit: a text of 10 units is preceded by 20. Tests
    // that need a file name or MinVersion of their own build the manifest here.
    return LengthTo_Orv_BinaryString(Int64(Text.size()) * 2) + Text;
}

// Members are destroyed in reverse order, so Ann, declared first, goes last, after the mail tool,
// the folder and the scripts.
class OrvCryptContainerTest : public testing::Test {
protected:
    // Ann's computer: her own ID, Bob's ID in her address book.
    std::unique_ptr<TCryptUser> Ann = std::make_unique<TCryptUser>(&People().Ann);
    TFakeMailTool Mail;
    TTempFolder Work;
    TWarningScript Warnings;
    TPromptScript Answers; // Yes to every message box no test scripts itself

    // The body runs once all members exist, so the certificate lands in Ann's address book. A user
    // made later by BecomeUser has to be given Bob's certificate again where a test needs it.
    OrvCryptContainerTest() { CertStoreAdd(u"AddressBook", People().Bob.Certificate); }

    // Returns the full path. Calling it again with the same name puts new content under that path.
    WideString MakeFile(const std::string& Name, const std::string& Bytes)
    {
        WriteTestFile(Work.File(Name), Bytes);
        return Work.WideFile(Name);
    }
    // Moves to another computer (stores, registry, cache), with Own's ID.
    void BecomeUser(const TTestIdentity* Own)
    {
        // The old user has to be gone before the next is built. A plain assignment would construct
        // the new one first and destroy the old one after it.
        Ann.reset();
        Ann = std::make_unique<TCryptUser>(Own);
    }
};

// One container is tried with three sets of keys: Ann writes it, Eve is refused for want of a key,
// and Bob extracts it.
TEST_F(OrvCryptContainerTest, AFileSentToAKnownRecipientOpensOnlyOnTheRecipientsComputer)
{
    // The explicit length keeps the embedded null, at which a plain literal would end, and takes
    // in the literal's own terminator. 18 bytes and the "x" make 19, an odd count, so the signed
    // content needs its pad byte.
    const WideString Source = MakeFile("report.pdf", std::string("%PDF odd length\0\x01", 18) + "x");
    TPromptScript Prompts;
    // Empty subject and body bring out the default texts checked below. The address is in mixed
    // case on purpose: the mail and the log line keep it as typed, while the log is found under
    // the lower-case address.
    EncryptFileAndSendToEmailRecipient(Source, u"Bob@Example.org", false, true, u"", u"", u"");
    const std::string Arguments = Mail.Arguments();
    EXPECT_NE(Arguments.find("--subject\nEncrypted file from: ann@example.org\n"), std::string::npos);
    EXPECT_NE(Arguments.find("--body\nAttached is the file: report.pdf.orvcrypt\r\n\r\n\r\n"
                             "----------------------------------------------------\r\n"
                             "Your Digital ID will expire on "),
              std::string::npos)
        << "Bob's ID expires within 45 days";
    EXPECT_NE(Arguments.find("To learn more about OrvCrypt, visit:\r\nhttps://www.orvzel.org/orvcrypt/\r\n"),
              std::string::npos);
    EXPECT_NE(Arguments.find("\nmailto:Bob@Example.org\n"), std::string::npos);
    const std::size_t Attach = Arguments.find("--attach\n");
    ASSERT_NE(Attach, std::string::npos);
    // "--attach" and its line feed are 9 characters, so the path starts 9 after the match and runs
    // to the next line feed.
    const std::string Container = Arguments.substr(Attach + 9, Arguments.find('\n', Attach + 9) - Attach - 9);
    EXPECT_TRUE(Container.ends_with("/report.pdf.orvcrypt"));
    const std::string Log = FileText(Options()->CachedPath(u"bob@example.org") + u"logfile.csv");
    EXPECT_TRUE(Log.starts_with("\"Date\",\"Time\",\"Email\",\"File\",\"Comments\",\"Thumbprint\"\r\n")) << Log;
    EXPECT_NE(Log.find("\"Bob@Example.org\",\"report.pdf.orvcrypt\",\"Sent\",\"" +
                       Utf16ToUtf8(People().Bob.Certificate.Thumbprint()) + "\"\r\n"),
              std::string::npos)
        << Log;
    // The copy lies in the scratch folder, which stays the same when the user changes.
    const std::string Copy = Work.File("report.pdf.orvcrypt");
    WriteTestFile(Copy, ReadTestFile(Container));

    // A third computer holds no key for it.
    BecomeUser(&People().Eve);
    try {
        OpenOrvCryptFile(Utf8ToUtf16(Copy));
        ADD_FAILURE() << "opened without the recipient's key";
    } catch (const EOrvUserError& E) {
        EXPECT_EQ(E.Message(),
                  u"You do not have the appropriate Digital ID to open this file installed on your computer.");
    }

    BecomeUser(&People().Bob);
    // The first value accepts the signer, the second leaves "Always trust" unticked. Ann therefore
    // stays a signer to be asked about, and the second successful extraction below needs an answer
    // of its own.
    Warnings.Answer({true, false});
    TTempFolder Out;
    const WideString Extracted = ExtractFileFromOrvCryptFile(Utf8ToUtf16(Copy), u"", true, Out.WidePath());
    EXPECT_EQ(Extracted, Out.WideFile("report.pdf"));
    EXPECT_EQ(FileText(Extracted), std::string("%PDF odd length\0\x01", 18) + "x");
    ASSERT_EQ(Warnings.Seen.size(), 1u);
    EXPECT_EQ(Warnings.Seen[0].Prompt, u"Do you want to extract the file:\r\n  report.pdf");
    EXPECT_EQ(Warnings.Seen[0].CertDesc, u"ann@example.org");
    EXPECT_EQ(Warnings.Seen[0].IssuerDesc, u"Orv Test CA");
    EXPECT_EQ(Warnings.Seen[0].AlwaysTrustCaption, u"&Always trust content from ann@example.org");
    EXPECT_FALSE(Warnings.Seen[0].CheckedAsShown);

    // The name tells the type: another extension is refused, a blank for the point is not.
    const std::string Renamed = Work.File("report.exe.orvcrypt");
    WriteTestFile(Renamed, ReadTestFile(Copy));
    try {
        ExtractFileFromOrvCryptFile(Utf8ToUtf16(Renamed), u"", true, Out.WidePath());
        ADD_FAILURE() << "a renamed container was opened";
    } catch (const EOrvGeneralError& E) {
        EXPECT_EQ(E.Message(), u"The type of the file that was encrypted (.pdf) is different than what appears "
                               u"(report.exe.orvcrypt).\r\n\r\nThis is a security concern.");
    }
    // With a blank before "pdf" the container's name shows no inner extension that contradicts
    // ".pdf", so it opens, and the extracted name still comes from the manifest.
    const std::string Blank = Work.File("report pdf.orvcrypt");
    WriteTestFile(Blank, ReadTestFile(Copy));
    Warnings.Answer({true, false});
    Prompts.Answer(IDNO); // the extracted file exists: keep it, take a new name
    EXPECT_EQ(ExtractFileFromOrvCryptFile(Utf8ToUtf16(Blank), u"", true, Out.WidePath()),
              Out.WideFile("report (2).pdf"));
    EXPECT_NE(Prompts.Texts.back().find(u"already exists"), WideString::npos);
}

// With no ID for the address, the file stays in the cache in a form the sender can open, and the
// mail carries only an invitation.
TEST_F(OrvCryptContainerTest, AFileForAnUnknownAddressIsCachedAndAnInvitationSent)
{
    {
        // The suite's product site, as the main program reads it too.
        TOrvRegistryQV Settings;
        Settings.SetRootKey(HKEY_CURRENT_USER);
        Settings.GotoKey(u"\\Software\\Orv\\OrvZel\\Web", true);
        // The slash at the end matters: the mail must show the site once without it and once with
        // exactly one slash before "orvcrypt/".
        Settings.WriteString(u"WebServer", u"https://orv.example.net/");
    }
    const WideString Source = MakeFile("notes.txt", "hello");
    EncryptFileAndSendToEmailRecipient(Source, u"carl@example.org", true, true, u"", u"Subject", u"Body");
    // The same file a second time must not replace the first in the cache. The number goes before
    // the first extension: "notes (2).txt.orvcrypt".
    EncryptFileAndSendToEmailRecipient(Source, u"carl@example.org", true, true, u"", u"Subject", u"Body");
    const WideString Cache = Options()->CachedPath(u"carl@example.org");
    TOrvStringList Cached;
    GetCachedFileList(u"carl@example.org", &Cached);
    // The folder also holds logfile.csv, so a count of 2 shows that the log is not taken for a
    // waiting file.
    ASSERT_EQ(Cached.Count(), 2);
    EXPECT_EQ(NumberOfCachedFiles(u"carl@example.org"), 2);
    EXPECT_TRUE(WideFileExists(Cache + u"notes.txt.orvcrypt"));
    EXPECT_TRUE(WideFileExists(Cache + u"notes (2).txt.orvcrypt"));
    const std::string Arguments = Mail.Arguments();
    EXPECT_NE(Arguments.find("/invitation_to.orvcrypt\n"), std::string::npos);
    EXPECT_NE(Arguments.find("--body\nBody\r\n\r\n\r\n---"), std::string::npos);
    EXPECT_NE(Arguments.find("The sender at: ann@example.org\r\nis inviting you to use OrvCrypt"), std::string::npos);
    EXPECT_NE(Arguments.find("which is freely available at:\r\nhttps://orv.example.net\r\n\r\n"), std::string::npos);
    EXPECT_NE(Arguments.find("visit:\r\nhttps://orv.example.net/orvcrypt/\r\n---"), std::string::npos);
    const std::string Log = FileText(Cache + u"logfile.csv");
    // The last column is empty because there is no recipient's ID whose thumbprint could be
    // logged.
    EXPECT_NE(Log.find("\"notes.txt.orvcrypt\",\"Saved to cache\",\"\"\r\n"), std::string::npos) << Log;
    EXPECT_NE(Log.find("\"invitation_to.orvcrypt\",\"Sent\",\"\"\r\n"), std::string::npos) << Log;
    EXPECT_NE(Log.find("\"notes (2).txt.orvcrypt\",\"Saved to cache\""), std::string::npos) << Log;

    // The cached copy is for Ann herself: she opens it without a question
    // once she trusts herself always.
    CertStoreAdd(u"TrustedPeople", People().Ann.Certificate);
    TTempFolder Out;
    EXPECT_EQ(FileText(ExtractFileFromOrvCryptFile(Cache + u"notes.txt.orvcrypt", u"", true, Out.WidePath())), "hello");
}

// Two containers without a file are made by Ann and opened by Bob: an invitation, which leads to
// the choice of an own ID, and an update, which moves the cache of her former address.
TEST_F(OrvCryptContainerTest, InvitationsAndUpdatesCarryTheSendersDigitalID)
{
    WideString Invitation;
    std::unique_ptr<TDigitalID> MyID =
        GetDigitalIDByThumbprint(People().Ann.Certificate.Thumbprint(), u"MY", true);
    ASSERT_TRUE(MyID);
    // A file is named but no recipient's ID is given, and the result is an invitation.
    EncryptFileForEmailRecipient(MakeFile("x.txt", "x"), u"bob@example.org", MyID.get(), nullptr, Work.WidePath(),
                                 Invitation, u"");
    EXPECT_EQ(Invitation, Work.WideFile("invitation_to.orvcrypt"));
    WideString Update;
    // No file name, but a former address: this combination gives the update.
    EncryptFileForEmailRecipient(u"", u"bob@example.org", MyID.get(), nullptr, Work.WidePath(), Update,
                                 u"ann.old@example.org");
    EXPECT_EQ(Update, Work.WideFile("new_digital_id.orvcrypt"));

    BecomeUser(&People().Bob);
    // Bob's old cache for Ann's former address moves to her new one.
    const WideString OldCache = Options()->CachedPath(u"ann.old@example.org");
    WriteTestFile(Utf16ToUtf8(OldCache + u"plan.doc.orvcrypt"), std::string("c"));
    // The entry creates a log in the old cache, so the move has one to carry over. It arrives
    // under the old address as a prefix, beside the new address's own log.
    AddEmailLog(u"ann.old@example.org", OldCache + u"plan.doc.orvcrypt", u"Saved to cache", nullptr);
    TPromptScript Prompts;
    WideString Chooser;
    // The lambda refers to the local Chooser, so the previous dialog is put back before the test
    // ends.
    const TChooseMyCertificateDialog Previous = SetChooseMyCertificateDialog(
        [&](const WideString& Invited, const WideString& Signer) { Chooser = Invited + u"|" + Signer; });
    Warnings.Answer({true, false});
    OpenOrvCryptFile(Invitation);
    EXPECT_EQ(Chooser, u"bob@example.org|ann@example.org");
    EXPECT_EQ(Warnings.Seen.at(0).Prompt, u"Do you want to accept an invitation to use OrvCrypt?");
    EXPECT_TRUE(FindCertificate(u"AddressBook", People().Ann.Certificate.Thumbprint()));

    // Accepting the invitation stored Ann's ID. It is removed so that the update brings an unknown
    // ID and the question is asked; the last opening below covers the case where it is known.
    CertStoreRemove(u"AddressBook", People().Ann.Certificate.Thumbprint());
    Warnings.Answer({true, false});
    OpenOrvCryptFile(Update);
    EXPECT_EQ(Warnings.Seen.at(1).Prompt, u"Do you want to accept a new Digital ID?");
    EXPECT_EQ(Warnings.Seen.at(1).Note, u"CAUTION:  This is in response to an invitation sent to:\r\n ann.old@example.org");
    // This question gets the unscripted Yes, and the files move to the new address.
    EXPECT_NE(Prompts.Texts.back().find(u"change of email address from:\r\n  ann.old@example.org"), WideString::npos);
    const WideString NewCache = Options()->CachedPath(u"ann@example.org");
    EXPECT_TRUE(WideFileExists(NewCache + u"plan.doc.orvcrypt"));
    EXPECT_TRUE(WideFileExists(NewCache + u"ann.old@example.org_logfile.csv"));
    EXPECT_FALSE(WideFileExists(OldCache + u"plan.doc.orvcrypt"));
    EXPECT_NE(FileText(NewCache + u"logfile.csv").find("\"transferred from: ann.old@example.org\""), std::string::npos);

    // This answer is left unused: the count of warnings stays at 2.
    Warnings.Answer({true, false});
    OpenOrvCryptFile(Update);
    EXPECT_EQ(Warnings.Seen.size(), 2u) << "an ID already known is not asked about again";
    // The notice is the last text but one, as one more message box follows it.
    EXPECT_EQ(Prompts.Texts.at(Prompts.Texts.size() - 2),
              u"You already have the updated Digital ID for: Ann Sender, ann@example.org\r\n\r\nNOTE:  This came in "
              u"response to an invitation sent to:\r\n  ann.old@example.org");
    SetChooseMyCertificateDialog(Previous);
    // Only files can be extracted.
    EXPECT_THROW(ExtractFileFromOrvCryptFile(Invitation, u"", false, Work.WidePath()), EOrvGeneralError);
}

// A container that is only signed can be opened by others too, so a caller that expects encryption
// gets a privacy question. The same container opens without it when none is expected.
TEST_F(OrvCryptContainerTest, SignedFilesWarnWhenEncryptionWasExpected)
{
    const WideString Source = MakeFile("letter.txt", "dear");
    TPromptScript Prompts;
    PromptTo_Create_SignedFile(Source);
    EXPECT_EQ(Prompts.Texts.at(0), u"Do you want to create the file:\r\n  " + Source + u".orvcrypt");
    TTempFolder Out;
    // The signer is accepted with "Always trust" ticked, then the privacy question is refused. The
    // trust is kept although the extraction ends in the silent abort, which shows that the signer
    // is settled first.
    Warnings.Answer({true, true});
    Prompts.Answer(IDNO);
    EXPECT_THROW(ExtractFileFromOrvCryptFile(Source + u".orvcrypt", u"", true, Out.WidePath()), EAbort);
    EXPECT_EQ(Prompts.Texts.back(), u"PRIVACY WARNING:  This file was not encrypted.  Others with OrvCrypt \r\n"
                                    u"can easily open the file and view it's contents.\r\n\r\nWould you like to continue?");
    EXPECT_TRUE(FindCertificate(u"TrustedPeople", People().Ann.Certificate.Thumbprint()));
    EXPECT_EQ(FileText(ExtractFileFromOrvCryptFile(Source + u".orvcrypt", u"", false, Out.WidePath())), "dear");
    EXPECT_EQ(Warnings.Seen.size(), 1u) << "an always-trusted signer is not asked again";

    // A container that needs a newer program is refused.
    const WideString Manifest = ManifestOf(u"MinVersion=1.7.0\r\nAction=File\r\nFileName=n.txt\r\n");
    SignAndEncryptFile(Source, Work.WideFile("n.txt.orvcrypt"), Manifest, nullptr, nullptr);
    try {
        ExtractFileFromOrvCryptFile(Work.WideFile("n.txt.orvcrypt"), u"", false, Out.WidePath());
        ADD_FAILURE();
    } catch (const EOrvGeneralError& E) {
        EXPECT_EQ(E.Message(), u"A newer version of OrvCrypt (1.7.0) is required to open this file.");
    }
}

TEST_F(OrvCryptContainerTest, ExtractedNamesAreReducedToPlainFileNames)
{
    // Only the part after the last separator counts, of either kind, and a leading point is kept:
    // this is a plain name, unlike "..".
    EXPECT_EQ(PlainFileName(u"../../.bashrc"), u".bashrc");
    EXPECT_EQ(PlainFileName(u"C:\\Users\\x\\a.txt"), u"a.txt");
    EXPECT_EQ(PlainFileName(u"a\r\nb\u0007.txt"), u"ab.txt");
    EXPECT_EQ(PlainFileName(u"/etc/.."), u"");
    EXPECT_EQ(PlainFileName(u"x/"), u"");
    EXPECT_EQ(PlainFileName(u"a\u0085b\u009B.txt"), u"ab.txt") << "C1 controls";
    EXPECT_EQ(PlainFileName(u"report\u202Efdp.exe"), u"reportfdp.exe") << "a name that reads reversed";
    // A right-to-left mark, the start and end of an isolate and the Arabic letter mark are
    // dropped; only "ab.txt" is left.
    EXPECT_EQ(PlainFileName(u"\u200Fa\u2066b\u2069\u061C.txt"), u"ab.txt");

    // Both kinds of separator climb out of the folder here. The container is named
    // evil.txt.orvcrypt so that the extensions agree and the name itself is what gets tested; the
    // source's name, "payload", plays no part.
    const WideString Evil = u"..\\../evil.txt";
    const WideString Manifest = ManifestOf(u"MinVersion=1.0.0\r\nAction=File\r\nFileName=" + Evil + u"\r\n");
    const WideString Container = Work.WideFile("evil.txt.orvcrypt");
    SignAndEncryptFile(MakeFile("payload", "bad"), Container, Manifest, nullptr, nullptr);
    TTempFolder Out;
    Warnings.Answer({true, false});
    EXPECT_EQ(ExtractFileFromOrvCryptFile(Container, u"", false, Out.WidePath()), Out.WideFile("evil.txt"));
}

TEST_F(OrvCryptContainerTest, WeakRecipientKeysAndTamperedContainersAreRefused)
{
    // Apart from its 512 bits the ID is in order: valid since yesterday, for another year, from
    // the same issuer as the others. Only the key's length can be the reason for the refusal.
    const TTestIdentity Weak = MakeTestIdentity({"Weak Key", "weak@example.org", 512, -1, 365}, &People().Ca);
    CertStoreAdd(u"AddressBook", Weak.Certificate);
    const WideString Source = MakeFile("w.txt", "w");
    try {
        Create_EncryptedFileForRecipient(Source, u"weak@example.org");
        ADD_FAILURE() << "encrypted for a 512-bit key";
    } catch (const EOrvUserError& E) {
        EXPECT_NE(E.Message().find(u"only 512 bits"), WideString::npos);
    }
    EXPECT_FALSE(WideFileExists(Source + u".orvcrypt"));

    PromptTo_Create_SignedFile(Source);
    TByteArray Bytes = FileToByteArray(Source + u".orvcrypt");
    // "FileN" in UTF-16LE. The N keeps the search from stopping at "Action=File", where a line end
    // follows. The text can be found because the container is signed but not encrypted.
    const Byte Marker[] = {'F', 0, 'i', 0, 'l', 0, 'e', 0, 'N', 0};
    auto At = std::search(Bytes.begin(), Bytes.end(), std::begin(Marker), std::end(Marker));
    ASSERT_NE(At, Bytes.end());
    // One letter changes and no length does, so the message still parses and it is the signature
    // that no longer fits.
    At[0] = 'f';
    ByteArrayToFile(Bytes, Source + u".orvcrypt");
    TTempFolder Out;
    EXPECT_THROW(ExtractFileFromOrvCryptFile(Source + u".orvcrypt", u"", false, Out.WidePath()), ECryptError);
    // The signature is checked before anything is written under the final name.
    EXPECT_FALSE(WideFileExists(Out.WideFile("w.txt")));
}

TEST_F(OrvCryptContainerTest, TheBase64TextFormRoundTrips)
{
    const TByteArray Container = {0x30, 0x82, 0x01, 0x02, 0x03};
    // Three bytes make four characters: 30 82 01 gives "MIIB". The two left over, 02 03, give
    // "AgM" and one "=" to fill the group.
    const WideString Text = ContainerToBase64Text(Container);
    EXPECT_TRUE(Text.starts_with(u"<---------- BEGIN ORVCRYPT.BASE64 ---------->\r\nMIIBAgM=\r\n"));
    EXPECT_TRUE(Text.ends_with(u"<----------- END ORVCRYPT.BASE64 ----------->\r\n"));
    // Text around the markers is ignored, as in a mail with a greeting and a closing. The next two
    // cases fail for one reason each: no markers, and a character outside the Base64 alphabet.
    EXPECT_EQ(Base64TextToContainer(u"Hi,\r\n" + Text + u"Regards"), Container);
    EXPECT_THROW(Base64TextToContainer(u"MIIBAgM="), EOrvGeneralError);
    EXPECT_THROW(Base64TextToContainer(WideString(OrvCryptBase64Begin) + u"M!IB" + WideString(OrvCryptBase64End)),
                 EOrvGeneralError);
    const WideString Update = MakeCertUpdate_Base64String(u"bob@example.org", u"");
    EXPECT_GT(Update.size(), 1000u);
}

// Writes fail once a file reaches Bytes bytes (as on a full disk) while it lives.
class TFileSizeLimit {
public:
    // The limit holds for the whole process, not just for the code under test, so an object of
    // this class should live in as small a block as possible.
    explicit TFileSizeLimit(rlim_t Bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &FPrevious);
        // By default this signal ends the process. Ignored, it leaves the write to fail with an
        // error the code can handle.
        FHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered. A process without privileges could not raise the hard
        // limit again, and the destructor has to restore the old state.
        const rlimit Limit{Bytes, FPrevious.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &Limit);
    }
    ~TFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &FPrevious);
        // The handler comes back after the limit, so no write meets the low limit with the
        // signal's former action in force.
        std::signal(SIGXFSZ, FHandler);
    }

private:
    rlimit FPrevious{};
    void (*FHandler)(int);
};

TEST_F(OrvCryptContainerTest, AFailedWriteLeavesNoPartialFileAndKeepsTheOldContainer)
{
    // 40000 bytes are well over the limit of 16384 set below, so extraction breaks off in the
    // middle of writing.
    const WideString Source = MakeFile("big.txt", std::string(40000, 'b'));
    PromptTo_Create_SignedFile(Source);
    const TByteArray Old = FileToByteArray(Source + u".orvcrypt");
    TTempFolder Out;
    // The signer must be accepted, or the extraction would end before it reaches the write that is
    // meant to fail.
    Warnings.Answer({true, true});
    {
        TFileSizeLimit Full(16 * 1024);
        EXPECT_THROW(ExtractFileFromOrvCryptFile(Source + u".orvcrypt", u"", false, Out.WidePath()), Exception);
        MakeFile("big.txt", std::string(30000, 'c'));
        EXPECT_THROW(PromptTo_Create_SignedFile(Source), Exception);
    }
    EXPECT_TRUE(std::filesystem::is_empty(Out.Path()));
    EXPECT_EQ(FileToByteArray(Source + u".orvcrypt"), Old);
    // The two entries are big.txt and its container; a temporary file left behind would make
    // three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Work.Path()), std::filesystem::directory_iterator()),
              2)
        << "no temporary file is left beside the container";
}

TEST_F(OrvCryptContainerTest, AContainerThatDoesNotDecryptOffersTheHelpPage)
{
    BecomeUser(&People().Bob);
    // The fixture put Bob's certificate in Ann's address book, and this is a different user's.
    CertStoreAdd(u"AddressBook", People().Bob.Certificate);
    const WideString Source = MakeFile("d.txt", std::string(5000, 'd'));
    Create_EncryptedFileForRecipient(Source, u"bob@example.org");
    TByteArray Bytes = FileToByteArray(Source + u".orvcrypt");
    // The encrypted content ends the message, so these 16 bytes are its last AES block, where the
    // padding lies. The structure and the recipient's encrypted key stay whole, so the key is
    // found and the decryption itself fails.
    for (std::size_t Index = Bytes.size() - 16; Index < Bytes.size(); ++Index)
        Bytes[Index] ^= 0x5A;
    ByteArrayToFile(Bytes, Source + u".orvcrypt");
    // It has to stand in for the browser before the question is answered, since Yes opens the page
    // at once.
    TStandInOpener Browser;
    TPromptScript Prompts;
    // Even after Yes the opening ends in the silent abort: the message box has already told the
    // user of the failure.
    EXPECT_THROW(OpenOrvCryptFile(Source + u".orvcrypt"), EAbort);
    ASSERT_GE(Prompts.Texts.size(), 1u) << "Yes to the question, and to going on line for the page";
    const WideString& Text = Prompts.Texts[0];
    EXPECT_TRUE(Text.starts_with(u"The file could not be decrypted")) << Utf16ToUtf8(Text);
    EXPECT_NE(Text.find(u"\r\n\r\nThis error is usually caused by having a version of Internet Explorer that "
                        u"doesn't support 128-bit encryption.\r\n\r\nWould you like to learn how to upgrade Internet "
                        u"Explorer by visiting this link:\r\n  https://www.orvzel.org/orvcrypt/"
                        u"how_to_support_high_encryption.htm"),
              WideString::npos)
        << Utf16ToUtf8(Text);
    EXPECT_EQ(Browser.Next(), "https://www.orvzel.org/orvcrypt/how_to_support_high_encryption.htm");
}

TEST_F(OrvCryptContainerTest, EncryptingForAnAddressWithoutAUsableIDSaysWhy)
{
    // Valid from 400 days ago until 35 days ago, so it is expired and nothing else is wrong with
    // it.
    const TTestIdentity Old = MakeTestIdentity({"Old Friend", "old@example.org", 1024, -400, -35}, &People().Ca);
    CertStoreAdd(u"AddressBook", Old.Certificate);
    CertStoreAdd(u"AddressBook", People().Eve.Certificate);
    // Eve's ID is in the address book and valid; its place in this store as well is what makes it
    // "Never trust".
    CertStoreAdd(u"Disallowed", People().Eve.Certificate);
    const WideString Source = MakeFile("e.txt", "e");
    const struct {
        const char16_t* Email;
        const char16_t* Cause;
    } Cases[] = {
        {u"old@example.org", u"expired on"},
        {u"eve@example.org", u"\"Never trust\""},
        {u"nobody@example.org", u"holds no Digital ID for this address"},
    };
    for (const auto& Case : Cases) {
        try {
            Create_EncryptedFileForRecipient(Source, Case.Email);
            ADD_FAILURE() << Utf16ToUtf8(Case.Email);
        } catch (const EOrvUserError& E) {
            EXPECT_TRUE(E.Message().starts_with(u"No valid DigitalID for: " + WideString(Case.Email)));
            EXPECT_NE(E.Message().find(Case.Cause), WideString::npos) << E.what();
        }
    }
    // None of the three refusals has left a container behind.
    EXPECT_FALSE(WideFileExists(Source + u".orvcrypt"));
}

} // namespace
