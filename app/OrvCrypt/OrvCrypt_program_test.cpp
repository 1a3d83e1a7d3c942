// The program as its callers start it: the setup registers and removes it,
// and OrvZel's signed-settings check creates its automation object, which
// starts a server process of its own per client.
#include "ComRegistry.h"
#include "OrvClasses.h"
#include "OrvCryptContainer.h"
#include "OrvCryptTestFixture.h"
#include "OrvCrypt_TLB.h"
#include "OrvQueryIniSignature.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The path is quoted for the shell, so spaces in it do no harm, while Arguments is left bare and
// splits into words. A wait status that is not a normal exit gives -1, which no exit code from 0
// to 255 can equal.
int RunProgram(const std::string& Arguments)
{
    const std::string Command = std::string("'") + ORV_CRYPT_PROGRAM + "' " + Arguments + " >/dev/null 2>&1";
    const int Status = std::system(Command.c_str());
    return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
}

// Directory iteration has no fixed order, so the names are sorted before tests compare them.
// Subfolders are listed too but not entered, and one unexpected entry is enough to fail a
// comparison.
std::vector<std::string> FolderNames(const std::string& Folder)
{
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder))
        Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    return Names;
}

// A user whose signer (Ann) is trusted, with the program registered.
class OrvCryptProgramTest : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so User is already in place when the
    // certificate is added. The check is an EXPECT because the fatal ASSERT macros return from
    // their function and cannot be used in a constructor.
    OrvCryptProgramTest()
    {
        CertStoreAdd(u"TrustedPeople", People().Ann.Certificate);
        EXPECT_EQ(RunProgram("/RegServer"), 0);
    }

    // Ann's signed container Folder/ContainerName holding a file named CarriedName.
    WideString SignedSettings(const TTempFolder& Folder, const std::string& ContainerName,
                              const std::string& CarriedName, const std::string& Text)
    {
        // The plain file lies in a subfolder, so it can never be mistaken for one that a server
        // extracted beside the container.
        const std::string Source = Folder.File("source/" + CarriedName);
        std::filesystem::create_directories(Folder.File("source"));
        WriteTestFile(Source, Text);
        const WideString Container = Folder.WideFile(ContainerName);
        SignAndEncryptFile(Utf8ToUtf16(Source), Container,
                           BuildManifestBinaryString(u"File", Utf8ToUtf16(Source), u""), &People().Ann.Certificate,
                           nullptr);
        // Without this, "source" would turn up in the folder listings that tests compare exactly.
        std::filesystem::remove_all(Folder.File("source"));
        return Container;
    }

    TCryptUser User{&People().Ann};
};

TEST_F(OrvCryptProgramTest, RegServerAndUnregServerInAnySpelling)
{
    EXPECT_EQ(LocalServerProgram(CLASS_OrvCryptApp), Utf8ToUtf16(ORV_CRYPT_PROGRAM));
    WideString ProgID;
    EXPECT_EQ(ProgIDFromCLSID(CLASS_OrvCryptApp, ProgID), S_OK);
    EXPECT_EQ(ProgID, u"OrvCrypt.OrvCryptApp");
    // StartModeFromSwitches drops the leading "/" or "-" and upper-cases the rest, so this
    // spelling and "-regserver" below reach the same branches as the fixture's "/RegServer".
    EXPECT_EQ(RunProgram("-UNREGSERVER"), 0);
    EXPECT_EQ(LocalServerProgram(CLASS_OrvCryptApp), u"");
    EXPECT_EQ(ProgIDFromCLSID(CLASS_OrvCryptApp, ProgID), REGDB_E_CLASSNOTREG);
    EXPECT_THROW(CoOrvCryptApp::Create(), EOleSysError);
    EXPECT_EQ(RunProgram("-regserver"), 0);
    EXPECT_EQ(LocalServerProgram(CLASS_OrvCryptApp), Utf8ToUtf16(ORV_CRYPT_PROGRAM));
}

TEST_F(OrvCryptProgramTest, TwoClientsGetTwoServersThatEachExtractBesideTheContainer)
{
    TTempFolder First, Second;
    const WideString FirstContainer = SignedSettings(First, "settings.ini.orvcrypt", "settings.ini", "[Query]\nA=1\n");
    // Blanks and mixed case in the name must survive: the extracted file is looked for as "Org
    // Settings.INI", the container's name less ".orvcrypt".
    const WideString SecondContainer = SignedSettings(Second, "Org Settings.INI.orvcrypt", "Org Settings.INI", "B=2");
    std::unique_ptr<IOrvCryptApp> One = CoOrvCryptApp::Create();
    std::unique_ptr<IOrvCryptApp> Two = CoOrvCryptApp::Create();
    EXPECT_NE(One->Object().ServerProcessId(), Two->Object().ServerProcessId());
    One->ExtractFileFromOrvCryptFile(FirstContainer, u"Would you like to use authentication instructions for:\r\n  Org",
                                     false);
    Two->ExtractFileFromOrvCryptFile(SecondContainer, u"", false);
    EXPECT_EQ(FileText(First.WideFile("settings.ini")), "[Query]\nA=1\n");
    EXPECT_EQ(FileText(Second.WideFile("Org Settings.INI")), "B=2");
    EXPECT_TRUE(Two->HasTrustedDigitalID(u"ann@example.org") == false) << "Ann is not in the address book";
    // Server Two is already running, so its answer can change only if it sees certificates added
    // after it started. The query below also differs from the certificate holder's address in
    // case.
    CertStoreAdd(u"AddressBook", People().Ann.Certificate);
    EXPECT_TRUE(Two->HasTrustedDigitalID(u"ANN@example.org"));

    // The process ends when its client lets go.
    const int Pid = One->Object().ServerProcessId();
    // The process id was fetched first because One cannot be asked after the reset. Signal 0
    // delivers nothing and only probes for the process; an ended but unreaped child would still be
    // found, so it must be gone completely by the time reset returns.
    One.reset();
    EXPECT_NE(::kill(Pid, 0), 0);
}

TEST_F(OrvCryptProgramTest, ExtractionRefusesWhatItShouldNotWriteAndWritesNothing)
{
    TTempFolder Folder;
    const WideString Renamed = SignedSettings(Folder, "settings.ini.orvcrypt", "autostart.ini", "Exec=evil");
    std::unique_ptr<IOrvCryptApp> App = CoOrvCryptApp::Create();
    // A plain try block is used instead of EXPECT_THROW because the message is examined as well:
    // it must name both the carried file and the expected one.
    try {
        App->ExtractFileFromOrvCryptFile(Renamed, u"", false);
        ADD_FAILURE() << "a container naming another file was extracted";
    } catch (const EOleSysError& E) {
        EXPECT_NE(E.Message().find(u"is named \"autostart.ini\", not \"settings.ini\""), WideString::npos)
            << E.what();
    }
    EXPECT_EQ(FolderNames(Folder.Path()), std::vector<std::string>{"settings.ini.orvcrypt"});

    // A distrusted signer is refused however the user would answer.
    const WideString Distrusted = SignedSettings(Folder, "org.ini.orvcrypt", "org.ini", "x");
    // The fixture also put Ann in TrustedPeople, so this shows that Disallowed outweighs that
    // entry.
    CertStoreAdd(u"Disallowed", People().Ann.Certificate);
    EXPECT_THROW(App->ExtractFileFromOrvCryptFile(Distrusted, u"", false), EOleSysError);
    EXPECT_EQ(FolderNames(Folder.Path()), (std::vector<std::string>{"org.ini.orvcrypt", "settings.ini.orvcrypt"}));

    // A file to send must be a regular file, not a link to one.
    std::filesystem::create_symlink(Folder.File("org.ini.orvcrypt"), Folder.File("link.txt"));
    // The link points to an existing regular file, so a missing target cannot be the cause of the
    // refusal. The next call passes a folder.
    EXPECT_THROW(App->EncryptFileAndSendEmail(Folder.WideFile("link.txt"), u"bob@example.org"), EOleSysError);
    EXPECT_THROW(App->EncryptFileAndSendEmail(Folder.WidePath(), u"bob@example.org"), EOleSysError);
}

TEST_F(OrvCryptProgramTest, SignedSettingsAreReadThroughTheSigningProgramAndTheirFolderGoes)
{
    TTempFolder Folder;
    const WideString Container =
        SignedSettings(Folder, "Acme.ini.orvcrypt", "Acme.ini", "[ORGANIZATION]\r\nName=Acme Mission\r\n");
    TOrvMemoryStream Stream;
    Stream.LoadFromFile(Container);
    TOrvStringList Lines;
    // The address ends in an upper-case extension and a query, yet the settings must still be read
    // from a container that carries "Acme.ini".
    TestQueryIniSignature(u"http://acme.example/q/Acme.ini.ORVCRYPT?v=2", u"Acme Mission", &Stream, &Lines);
    // This check is fatal because Strings(1), the second line, exists only when there are at least
    // two.
    ASSERT_EQ(Lines.Count(), 2);
    EXPECT_EQ(Lines.Strings(1), u"Name=Acme Mission");

    // A signer the user distrusts is refused, and nothing is read.
    CertStoreAdd(u"Disallowed", People().Ann.Certificate);
    // A fresh list is needed, since Lines still holds two entries and could not show that nothing
    // was read.
    TOrvStringList Refused;
    EXPECT_THROW(TestQueryIniSignature(u"http://acme.example/Acme.ini.orvcrypt", u"Acme", &Stream, &Refused),
                 EOleSysError);
    EXPECT_EQ(Refused.Count(), 0);
}

} // namespace
