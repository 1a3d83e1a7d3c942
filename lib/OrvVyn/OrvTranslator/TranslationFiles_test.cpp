/*
 * Tests the text import, the reference lookup and the comment file against real modules made from
 * a copy of the running test program. SetUp creates a German module in a temporary folder, opens
 * it in the table and fills in the references, so each test starts with known rows such as
 * SelectLangForm.Caption. The tests write their input into the same folder and check the table or
 * the file that results.
 */
#include "TranslationFiles.h"

#include "OrvSysUtils.h"
#include "OrvVynResourceUtils.h"
#include "OrvVynTestSupport.h"
#include "TempRegistry.h"

#include <fstream>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The German module of a copy of the test program, open in a table with
// the program's texts as references.
class TranslationFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        WideString Module;
        CreateResourceDll(Exe, 0x0407, Module);
        Table->Init(Exe, Module);
        // The program's own texts are the references.
        TOrvTransTable Program(nullptr);
        Program.Init(Exe, Exe);
        Table->ImportReferenceValues(&Program);
    }
    void TearDown() override { SetResourceModule(HInstance); }

    // Binary mode writes the bytes as given, so each test decides on the encoding mark and the
    // line breaks itself.
    WideString Write(const std::string& Name, const std::string& Text)
    {
        std::ofstream(Folder.File(Name), std::ios::binary) << Text;
        return Folder.WideFile(Name);
    }
    // Leaves the table past its last row, so a test that reads a certain row afterwards has to
    // find it again.
    int TranslatedRows()
    {
        int Count = 0;
        for (Table->First(); !Table->Eof(); Table->Next())
            Count += Table->GetQTranslated() ? 1 : 0;
        return Count;
    }

    TTempRegistry Registry;
    // Folder has to stay above Exe and Table: Exe's initializer copies the program into it, and
    // members are destroyed in reverse order, so the table goes before the folder that holds its
    // files.
    TTempFolder Folder;
    WideString Exe = CopyOfProgram(Folder, RunningProgramFileName(), "Translated");
    std::unique_ptr<TOrvTransTable> Table = std::make_unique<TOrvTransTable>(nullptr);
};

TEST_F(TranslationFile, ATextTranslationSetsAndMarksEveryRowWithItsReferenceIgnoringCase)
{
    ASSERT_TRUE(Table->FindTranID(u"SelectLangForm.Caption"));
    ASSERT_EQ(Table->GetQRefValue(), u"Select a Language");
    Table->SetFiltered(true);
    // UTF-8 with its mark, Windows line breaks.
    const WideString File = Write("de.txt", "\xEF\xBB\xBFORV Translation Text File\r\nselect a language\r\nSprache w\xC3\xA4hlen\r\n"
                                            "Not in the program\r\nNicht im Programm\r\n");
    ImportTextTranslation(Table.get(), File);
    EXPECT_TRUE(Table->Filtered()) << "the filter comes back";
    ASSERT_TRUE(Table->FindTranID(u"SelectLangForm.Caption"));
    EXPECT_EQ(Table->GetQTranValue(), u"Sprache wählen");
    EXPECT_TRUE(Table->GetQTranslated());
    // A count of one also shows that the pair whose reference is not in the program marked no row.
    EXPECT_EQ(TranslatedRows(), 1);
    EXPECT_TRUE(Table->Modified());
}

TEST_F(TranslationFile, AFileWithAnotherFirstLineOrAnUnpairedLastLineChangesNothing)
{
    // The first text has no line at all, the second differs from the header in the case of one
    // letter, the third lacks the header, and the last leaves three lines after it, an odd number.
    const struct {
        const char* Text;
        const char16_t* Error;
    } Cases[] = {
        {"", u"Invalid Translation File."},
        {"ORV Translation Text file\nSelect a Language\nSprache\n", u"Invalid Translation File."},
        {"Select a Language\nSprache\n", u"Invalid Translation File."},
        {"ORV Translation Text File\nSelect a Language\nSprache\nOK\n",
         u"The translation file ends with a reference text that has no translation."},
    };
    for (const auto& Each : Cases) {
        try {
            ImportTextTranslation(Table.get(), Write("bad.txt", Each.Text));
            ADD_FAILURE() << Each.Text;
        } catch (const EOrvGeneralError& E) {
            EXPECT_EQ(E.Message(), Each.Error) << Each.Text;
        }
        EXPECT_EQ(TranslatedRows(), 0) << Each.Text;
        EXPECT_FALSE(Table->Modified()) << Each.Text;
    }
}

TEST_F(TranslationFile, TheLookupPrefersTheExactSpellingAndAnswersMinusOneForAnUnknownText)
{
    TOrvStringList List;
    List.SetCaseSensitive(false);
    List.SetSorted(true);
    List.SetDuplicates(dupIgnore);
    List.AddObject(u"Cancel", reinterpret_cast<TObject*>(std::uintptr_t{4}));
    // Equal to "Cancel" when case is ignored, so dupIgnore drops this entry together with its 6.
    List.AddObject(u"CANCEL", reinterpret_cast<TObject*>(std::uintptr_t{6}));
    List.AddObject(u"Address", reinterpret_cast<TObject*>(std::uintptr_t{2}));
    EXPECT_EQ(GetTranIndex(&List, u"cancel"), 4) << "the first spelling is the one kept";
    EXPECT_EQ(GetTranIndex(&List, u"Address"), 2);
    EXPECT_EQ(GetTranIndex(&List, u"Zip"), -1);
}

TEST_F(TranslationFile, TheCommentFileHoldsOneLinePerCommentedRow)
{
    for (const char16_t* ID : {u"SelectLangForm.Caption", u"SelectLangForm.OkBtn.Caption"}) {
        ASSERT_TRUE(Table->FindTranID(ID));
        Table->Edit();
        Table->SetQComment(u"Keep it short");
        Table->Post();
    }
    const WideString File = Folder.WideFile("Translated.xrc");
    SaveCommentFile(Table.get(), File);
    TOrvStringList Lines;
    Lines.LoadFromFile(File);
    // Two rows were given a comment; the rows without one add no line.
    ASSERT_EQ(Lines.Count(), 2);
    EXPECT_EQ(Lines.Values(u"SelectLangForm.Caption"), u"Keep it short");
    EXPECT_EQ(Lines.Values(u"SelectLangForm.OkBtn.Caption"), u"Keep it short");
}

} // namespace
