/*
 * Tests adding pictures from files against a test database, with the open dialog answered by a
 * handler. The fixture adds the contact, opens the picture table and supplies real files; each
 * test sets the dialog's answer before it calls PromptToAddFromFile, then checks the table's state
 * and what was stored.
 */
#include "OrvPictureTable.h"

#include "DBFields.h"
#include "UnicodeText.h"
#include "ZelTestConnection.h"

#include <fstream>

namespace {

constexpr Integer ContactID = 77;

class PictureTableTest : public ZelDatabaseTest {
protected:
    PictureTableTest()
    {
        AddContactLookups();
        AddContact(ContactID);
        FPictures.SetConnection(&Open());
        // Stands in for the master link that gives a new picture its contact.
        FPictures.OnNewRecord = [](TDataSet* DataSet) {
            // Runs for each row Append starts, before the caption, format and image are filled in.
            static_cast<TOrvPictureTable*>(DataSet)->SetQContactID(ContactID);
        };
        FPictures.Open();
    }

    // A file in the test folder holding Bytes.
    WideString WriteFile(const std::string& Name, const std::string& Bytes)
    {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its name is returned. Binary mode keeps the bytes unchanged.
        std::ofstream(FFolder.File(Name), std::ios::binary) << Bytes;
        return FFolder.WideFile(Name);
    }
    // The open dialog answers with File (or is cancelled when File is empty)
    // and remembers what it was asked.
    void AnswerOpenDialog(const WideString& File)
    {
        // File is captured by value because the handler is called only later, when the dialog
        // opens.
        SetPromptHandler([this, File](const TPromptRequest& Request) {
            FDialogs.push_back(Request);
            return File.empty() ? TPromptAnswer(IDCANCEL) : TPromptAnswer(IDOK, {File});
        });
    }
    size_t StoredPictures()
    {
        // Counts through a second table object, so the result does not depend on rows FPictures
        // holds in memory.
        TOrvCorePictureTable check(nullptr);
        check.SetConnection(FConnection.get());
        check.Open();
        return check.GetIDs().size();
    }

    TOrvPictureTable FPictures{nullptr};
    std::vector<TPromptRequest> FDialogs;
};

TEST_F(PictureTableTest, AddingAFileStoresItsNameFormatAndBytes)
{
    // The length is given because the data contains zero bytes; without it the string would end
    // after the first four.
    const std::string bytes("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x02\xFF\xD9", 15);
    AnswerOpenDialog(WriteFile("Photo.jpeg", bytes));
    FPictures.PromptToAddFromFile();

    ASSERT_EQ(FDialogs.size(), 1u);
    EXPECT_EQ(FDialogs[0].Kind, TPromptKind::OpenFile);
    EXPECT_TRUE(FDialogs[0].FileMustExist);
    EXPECT_NE(FDialogs[0].Filter.find(u"*.jpeg"), WideString::npos);
    EXPECT_NE(FDialogs[0].Filter.find(u"*.jpg"), WideString::npos);

    EXPECT_EQ(FPictures.State(), dsBrowse);
    EXPECT_EQ(FPictures.GetQCaption(), u"Photo.jpeg");
    EXPECT_EQ(FPictures.SyncItemDescription(), u"Photo.jpeg");
    EXPECT_EQ(FPictures.FieldByName(u"Format")->AsString(), u"jpeg");
    EXPECT_EQ(FPictures.GetQContactID(), ContactID);

    const Integer id = FPictures.GetQID();
    // Reopened so that the image is read back from the database; the key is saved first to find
    // the row again.
    FPictures.Close();
    FPictures.Open();
    FPictures.ForceID(id);
    auto* img = dynamic_cast<TBlobField*>(FPictures.FieldByName(u"Img"));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->GetAsAnsiString(), bytes);
}

TEST_F(PictureTableTest, ACancelledDialogAddsNothing)
{
    AnswerOpenDialog({});
    FPictures.PromptToAddFromFile();
    EXPECT_EQ(FDialogs.size(), 1u);
    EXPECT_EQ(StoredPictures(), 0u);
}

TEST_F(PictureTableTest, AFormatTheColumnCannotHoldFailsAtPostAndStoresNothing)
{
    // The first name gives the format "tiff2", one character longer than the accepted "jpeg"; the
    // second has no extension and gives none.
    for (const char* name : {"Scan.tiff2", "Scan"}) {
        SCOPED_TRACE(name);
        AnswerOpenDialog(WriteFile(name, "bytes"));
        EXPECT_ANY_THROW(FPictures.PromptToAddFromFile());
        EXPECT_EQ(FPictures.State(), dsBrowse);
        EXPECT_EQ(StoredPictures(), 0u);
    }
}

} // namespace
