/*
 * Checks the mail merge from the exported contact data to the finished document, along with the
 * folder alias and both dialogs. The fixture prepares three contacts in a fixed group order, makes
 * the third one current and puts a recorder in place of the word processor, so that most tests
 * compare a list of calls. One test installs the document writer instead and reads the file it
 * makes. The dialog tests register a callback first and then open the modal form, which the
 * callback operates.
 */
#include "MergeToWord.h"

#include "DbPropLink.h"
#include "MergeToWordFavoritesForm.h"
#include "MergeToWordForm.h"
#include "OrvQVRegistry.h"
#include "OrvSeededTables.h"
#include "ReportWindowTestSupport.h"
#include "TempFolder.h"
#include "UnicodeText.h"
#include "ZipReader.h"

#include <filesystem>
#include <fstream>

namespace {

// A relative path, so the tests depend on the directory they are started from.
const char* const Letter = "../testdata/merge/letter.docx";

std::string FileBytes(const std::string& Name)
{
    // Binary mode keeps each CR LF as two bytes, which the line count relies on. A file that
    // cannot be opened gives an empty string.
    std::ifstream Stream(Name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
}

// Writes down each call the merge makes on the word processor.
class TRecordingWord : public IWordApplication {
public:
    // The list belongs to the test and is held by reference, so the calls can still be read once
    // the merge is done with this object.
    explicit TRecordingWord(std::vector<WideString>& Calls) : FCalls(Calls) {}
    void OpenDocument(const WideString& FileName) override { FCalls.push_back(u"Open " + FileName); }
    void AddDocument() override { FCalls.push_back(u"Add"); }
    void SetDocumentProperty(const WideString& Name, bool Value) override
    {
        FCalls.push_back(u"Property " + Name + (Value ? u"=True" : u"=False"));
    }
    void SetMainDocumentType(TMergeDocumentType Type) override { FCalls.push_back(u"Type " + IntToStr(Type)); }
    // The file name is not recorded, because a temporary data file has a name the test cannot
    // know.
    void OpenDataSource(const WideString&) override { FCalls.push_back(u"DataSource"); }
    void SetActiveRecord(int Record) override { FCalls.push_back(u"Record " + IntToStr(Record)); }
    void Show(bool MergedValues) override { FCalls.push_back(MergedValues ? u"Show merged" : u"Show fields"); }

private:
    std::vector<WideString>& FCalls;
};

class MergeToWordTest : public ReportWindowTest {
protected:
    MergeToWordTest()
    {
        // The three names try an accented letter, quotation marks and plain text. They are written
        // before OpenData, so the tables open with them.
        ExecuteRaw(u"UPDATE Contact SET FullName = 'Zoë Young', Greeting = 'Zoë', PledgeFrequency = 12 WHERE ContactID = 10");
        ExecuteRaw(u"UPDATE Contact SET FullName = 'Bob \"Bobby\" Adams', Greeting = 'Bob' WHERE ContactID = 11");
        ExecuteRaw(u"UPDATE Contact SET FullName = 'Di Baker', Greeting = 'Di' WHERE ContactID = 12");
        OpenData();
        // The group in an order of its own, the current contact third.
        ZelData->DisplayContact->FilterTheseContactIDs(u"Three", {12, 10, 11}, foReplace);
        // Contact 11 stands third in the group {12, 10, 11}, which is why the merges below expect
        // "Record 3".
        ZelData->DisplayContact->ForceID(11);
        ZelData->ZelConnection->SetZelFolder(Utf8ToUtf16(FFolder.Path()) + u"/Zel");
        // The factory captures this test object, so the destructor has to take it out again before
        // FCalls is destroyed.
        SetWordApplicationFactory([this] { return std::make_unique<TRecordingWord>(FCalls); });
    }
    ~MergeToWordTest() override { SetWordApplicationFactory({}); }

    TTempFolder FFolder;
    std::vector<WideString> FCalls;
};

} // namespace

TEST_F(MergeToWordTest, DataFileHoldsTheGroupInItsOrderAndEveryCharacter)
{
    const std::string File = FFolder.File("data.csv");
    // The export walks through the whole group, yet has to return to the contact it started from.
    EXPECT_EQ(ExportDisplayContactToCsvFile(Utf8ToUtf16(File), false, nullptr), 3);
    EXPECT_EQ(ZelData->DisplayContact->GetQID(), 11) << "the current contact stays current";
    std::string Bytes = FileBytes(File);
    // Every name fits the system code page: its bytes, no mark.
    EXPECT_EQ(Bytes.rfind("\"FileAs\",\"FullName\",\"Greeting\",\"ShortName\",\"MailingAddressBlock\",", 0), 0u);
    // Contact 12 follows the header directly: the rows keep the group's order, not that of the
    // IDs.
    EXPECT_NE(Bytes.find(",\"PledgeFrequency_Description\",\"FamilyLevel_Description\",\"FamilySide_Description\"\r\n"
                         "\"Baker, Di\",\"Di Baker\",\"Di\","),
              std::string::npos);
    // The ë is the single byte EB here, as in the Western code page; in UTF-8 it would be two
    // bytes.
    EXPECT_NE(Bytes.find("\r\n\"Young, Zo\xEB\",\"Zo\xEB Young\",\"Zo\xEB\","), std::string::npos);
    // A quotation mark inside a field is doubled, so "Bobby" is written as ""Bobby"".
    EXPECT_NE(Bytes.find("\r\n\"Adams, Bob\",\"Bob \"\"Bobby\"\" Adams\",\"Bob\","), std::string::npos);
    EXPECT_LT(Bytes.find("Baker"), Bytes.find("Young"));
    EXPECT_LT(Bytes.find("Young"), Bytes.find("Adams"));
    EXPECT_NE(Bytes.find(",\"annual\",\"<none>\",\"<none>\"\r\n"), std::string::npos) << "the descriptions of the lists";
    EXPECT_NE(Bytes.substr(Bytes.size() - 2), "\r\n") << "no line break after the last line";
    std::size_t Lines = 0;
    for (std::size_t At = Bytes.find("\r\n"); At != std::string::npos; At = Bytes.find("\r\n", At + 1))
        ++Lines;
    // One header and three contacts make four lines, with three breaks between them.
    EXPECT_EQ(Lines, 3u);

    // A name the code page cannot hold: the whole file in UTF-8 after its mark.
    ExecuteRaw(u"UPDATE Contact SET FileAs = '北京, Di' WHERE ContactID = 12");
    // The raw update goes round the open table, which has to read its rows again.
    ZelData->DisplayContact->Refresh();
    ExportDisplayContactToCsvFile(Utf8ToUtf16(File), true, nullptr);
    Bytes = FileBytes(File);
    EXPECT_EQ(Bytes.rfind("\xEF\xBB\xBF", 0), 0u);
    EXPECT_NE(Bytes.find("\"北京, Di\""), std::string::npos);
    // The accented name, which fitted the code page before, changes its encoding together with the
    // rest of the file.
    EXPECT_NE(Bytes.find("\"Zoë Young\""), std::string::npos);
}

TEST_F(MergeToWordTest, WordProcessorGetsTheCallsOfEachKindOfMerge)
{
    std::filesystem::copy_file(Letter, FFolder.File("letter.docx"));
    const WideString Doc = Utf8ToUtf16(FFolder.File("letter.docx"));
    // Only a new document gets the property and shows its fields; an existing one shows merged
    // values. The current record is set for form letters and catalogues, but not for labels and
    // envelopes.
    const struct {
        WideString Document;
        TMergeDocumentType Type;
        std::vector<WideString> Calls;
    } Cases[] = {
        {u"", wdFormLetters, {u"Add", u"Property OrvZel.LocalizedFieldNames=True", u"Type 0", u"DataSource", u"Record 3", u"Show fields"}},
        {Doc, wdFormLetters, {u"Open " + Doc, u"Type 0", u"DataSource", u"Record 3", u"Show merged"}},
        {Doc, wdMailingLabels, {u"Open " + Doc, u"Type 1", u"DataSource", u"Show merged"}},
        {Doc, wdEnvelopes, {u"Open " + Doc, u"Type 2", u"DataSource", u"Show merged"}},
        {Doc, wdCatalog, {u"Open " + Doc, u"Type 3", u"DataSource", u"Record 3", u"Show merged"}},
    };
    for (const auto& Case : Cases) {
        // The recorder appends, so calls of the previous case would otherwise be compared too.
        FCalls.clear();
        DoContactsWordMerge(Case.Document, Case.Type, Utf8ToUtf16(FFolder.File("data.csv")));
        EXPECT_EQ(FCalls, Case.Calls) << Case.Type;
    }
    // The document's own property decides the names; the setting serves new ones.
    EXPECT_FALSE(GetDocumentLocalizedFieldNamesSetting(Doc));
    // Until here the setting was true, as the first case shows, so the letter's false answer came
    // from the letter itself. A new document now follows the changed setting, and a file that does
    // not exist gives false without an exception.
    ZelData->ZelConnection->SetBoolProp(skMailMergeLocalizedFieldNames, false);
    EXPECT_FALSE(GetDocumentLocalizedFieldNamesSetting(u""));
    EXPECT_FALSE(GetDocumentLocalizedFieldNamesSetting(Utf8ToUtf16(FFolder.File("gone.docx"))));
}

TEST_F(MergeToWordTest, ThreeContactsMergeIntoTheFixtureLetter)
{
    std::filesystem::copy_file(Letter, FFolder.File("letter.docx"));
    const std::string Output = FFolder.File("out");
    std::filesystem::create_directory(Output);
    std::vector<WideString> Opened;
    // Takes the recorder's place. The callback refers to locals of this test and is removed by the
    // fixture's destructor.
    SetWordApplicationFactory([&] {
        return CreateDocxWordApplication(Utf8ToUtf16(Output) + u"/", [&Opened](const WideString& F) { Opened.push_back(F); });
    });
    DoContactsWordMerge(Utf8ToUtf16(FFolder.File("letter.docx")), wdFormLetters, WideString());
    // The next line reads the first element, so the test must stop here if no document was opened.
    ASSERT_EQ(Opened.size(), 1u);
    const std::string Merged = Utf16ToUtf8(Opened[0]);
    const std::string Body = ReadZipMember(Merged, "word/document.xml");
    // The greeting stands in a run of its own. The closing "<" makes sure the run ends after the
    // short name, so that "Di Baker" would not pass for "Di".
    for (const char* Filled : {"Di Baker", "Dear </w:t></w:r><w:r><w:t xml:space=\"preserve\">Di<",
                               "Zoë Young", "Dear </w:t></w:r><w:r><w:t xml:space=\"preserve\">Zoë<",
                               "Bob \"Bobby\" Adams", "Dear </w:t></w:r><w:r><w:t xml:space=\"preserve\">Bob<"})
        EXPECT_NE(Body.find(Filled), std::string::npos) << Filled;
    EXPECT_LT(Body.find("Di Baker"), Body.find("Zoë Young"));
    EXPECT_LT(Body.find("Zoë Young"), Body.find("Bobby"));
    // The mark has to lie between the second and the third contact, that is, at the start of the
    // current contact's letter.
    EXPECT_LT(Body.find("CurrentContact"), Body.find("Bobby"));
    EXPECT_GT(Body.find("CurrentContact"), Body.find("Zoë Young"));
    EXPECT_EQ(Body.find("MERGEFIELD"), std::string::npos);
    EXPECT_EQ(ReadZipMember(Merged, "docProps/custom.xml"), ReadZipMember(FFolder.File("letter.docx"), "docProps/custom.xml"));
    // Reading a member that the archive lacks throws, and this is how its absence is shown.
    EXPECT_THROW(ReadZipMember(Merged, "word/vbaProject.bin"), std::runtime_error) << "no macro goes along";
    EXPECT_EQ(FileBytes(FFolder.File("letter.docx")), FileBytes(Letter)) << "the main document is not written";
}

TEST_F(MergeToWordTest, ZelAliasBothWays)
{
    const WideString Zel = ZelData->ZelConnection->ZelFolder();
    // The alias replaces the folder only at the start of the path and only where a separator
    // follows. A sibling folder ending in "2", the same folder deeper in another path and the bare
    // folder stay as they are.
    const struct {
        WideString File, Aliased;
    } Cases[] = {
        {Zel + u"/letter.docx", u"[Zel]/letter.docx"},
        {Zel + u"/sub/letter.docx", u"[Zel]/sub/letter.docx"},
        {Zel + u"2/letter.docx", Zel + u"2/letter.docx"},
        {u"/elsewhere" + Zel + u"/letter.docx", u"/elsewhere" + Zel + u"/letter.docx"},
        {Zel, Zel},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(AliasZelFolder(Case.File, Zel), Case.Aliased) << Utf16ToUtf8(Case.File);
        EXPECT_EQ(AliasZelFolder(Case.File, Zel + u"/"), Case.Aliased) << "a folder given with its slash";
    }

    // A favourite chosen in the editor is stored with the alias and merged
    // from the folder current at merge time.
    WhenOpen<TMergeToWordFavoritesForm>([&](TMergeToWordFavoritesForm* Form) {
        // SetRowDocument fills the current row, so a new one has to be made first.
        Form->NewRowBtnClick(nullptr);
        Form->SetRowDocument(Zel + u"/Spring letter.docx");
        ShowAndSaveTestArtifact(*Form, "MergeToWordFavoritesForm");
        Form->Close();
    });
    ShowMergeFavoritesForm();
    TOrvMergeFavoriteTable* Favorites = ZelData->MergeFavorite;
    ASSERT_EQ(Favorites->State(), dsBrowse) << "closing posts the row";
    EXPECT_EQ(Favorites->GetQMergeDocName(), u"[Zel]/Spring letter.docx");
    EXPECT_EQ(Favorites->FieldByName(u"Description")->AsString(), u"Spring letter");
    TOrvRegistryQV Registry;
    Registry.GotoKey(WideString(ZelDataRegistryKey) + u"\\" + WideString(ZelRegistrySubKey), false);
    EXPECT_EQ(Registry.ReadStringDef(u"ZelFolder", u""), Zel) << "the folder is kept when the editor closes";
    const Integer ID = Favorites->GetQID();
    // The stored row still says "[Zel]", so moving the folder to /srv/zel moves the document that
    // is opened.
    ZelData->ZelConnection->SetZelFolder(u"/srv/zel");
    DoMergeFavorite(ID);
    EXPECT_EQ(FCalls.front(), u"Open /srv/zel/Spring letter.docx");
    // No favourite has the next ID; the merge must refuse it, not take another row.
    EXPECT_THROW(DoMergeFavorite(ID + 1), EOrvInternalError);
}

TEST_F(MergeToWordTest, DialogAsksForAFileNameItNeedsAndNamesTheFavouritesDocument)
{
    ZelData->MergeFavorite->Append();
    ZelData->MergeFavorite->FieldByName(u"Description")->SetAsString(u"Thanks");
    ZelData->MergeFavorite->SetQMergeDocName(u"[Zel]/thanks.docx");
    ZelData->MergeFavorite->Post();
    // Collects the messages so that they can be counted below.
    TScriptedPrompts Prompts;
    WhenOpen<TMergeToWordForm>([&](TMergeToWordForm* Form) {
        ShowAndSaveTestArtifact(*Form, "MergeToWordForm");
        EXPECT_TRUE(Form->NewDocRadio->Checked());
        EXPECT_EQ(Form->DocNameBox->Items()->Count(), 1);
        Form->ExistingDocRadio->SetChecked(true);
        Form->OkBtnClick(nullptr);
        EXPECT_EQ(Form->ModalResult(), mrNone) << "stays open without a name";
        Form->DocNameBox->SetText(u"Thanks");
        EXPECT_TRUE(Form->ExistingDocRadio->Checked());
        EXPECT_FALSE(Form->LocalizedCheck->Enabled());
        Form->DocTypeBox->SetItemIndex(wdMailingLabels);
        ShowAndSaveTestArtifact(*Form, "MergeToWordFormExisting");
        Form->OkBtnClick(nullptr);
    });
    ShowMergeToWordForm();
    // The one message comes from the first OK, pressed without a name. The second OK passes.
    ASSERT_EQ(Prompts.Asked.size(), 1u);
    EXPECT_NE(Prompts.Asked[0].find(u"requires a file name"), WideString::npos);
    const WideString Zel = ZelData->ZelConnection->ZelFolder();
    EXPECT_EQ(FCalls, (std::vector<WideString>{u"Open " + Zel + u"/thanks.docx", u"Type 1", u"DataSource", u"Show merged"}));
}
