/*
 * Runs the open and export prompts against a scripted answer instead of a real dialog. The tests
 * compare the request that reached the dialog, the name or file that came out of it, and what is
 * left after a cancel. Each script lives for one scope, so a prompt meets its own answer and the
 * earlier handler is back before the next script starts.
 */
#include "OrvCSVDialogs.h"

#include "OrvCSV.h"
#include "TempFolder.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

const WideString CsvFilter = u"Comma Delimited Text (*.csv)|*.csv|Comma Delimited Text (*.txt)|*.txt";

// Answers the file dialogs with Answer for the test's lifetime and keeps the
// request each one made.
struct ScriptedFileDialog {
    explicit ScriptedFileDialog(TPromptAnswer Answer)
    {
        // The handler captures this object's address, so the object must stay where it was built
        // until its destructor has put the previous handler back.
        Previous = SetPromptHandler([this, Answer](const TPromptRequest& R) {
            Request = R;
            return Answer;
        });
    }
    ~ScriptedFileDialog() { SetPromptHandler(std::move(Previous)); }
    TPromptRequest Request;
    TPromptHandler Previous;
};

std::string ReadFile(const std::string& Path)
{
    std::ifstream in(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST(OrvCSVDialogs, OpeningOffersCsvFilesAndTakesTheChosenOne)
{
    WideString fileName = u"unchanged";
    {
        ScriptedFileDialog dialog(TPromptAnswer(IDOK, {u"/data/gifts"}, 2));
        ASSERT_TRUE(PromptToOpenCsvFile(fileName));
        EXPECT_EQ(dialog.Request.Kind, TPromptKind::OpenFile);
        EXPECT_EQ(dialog.Request.Filter, CsvFilter);
        EXPECT_EQ(dialog.Request.DefaultExt, u"csv");
        // The answer had no extension, so the default one is added: /data/gifts becomes
        // /data/gifts.csv.
        EXPECT_EQ(fileName, u"/data/gifts.csv");
    }
    ScriptedFileDialog cancel(IDCANCEL);
    // Reset, because the first prompt changed it; a write on cancel would otherwise go unnoticed.
    fileName = u"unchanged";
    EXPECT_FALSE(PromptToOpenCsvFile(fileName));
    EXPECT_EQ(fileName, u"unchanged");
}

TEST(OrvCSVDialogs, ExportingWritesTheChosenFileAndCancellingWritesNothing)
{
    TTempFolder folder;
    std::ofstream(folder.File("source.csv"), std::ios::binary) << "Name,City\r\nAnn,Z\xFCrich\r\n";
    TOrvCSVTable table(nullptr);
    table.LoadFromFile(folder.WideFile("source.csv"));

    {
        ScriptedFileDialog dialog(TPromptAnswer(IDOK, {folder.WideFile("export")}));
        ASSERT_TRUE(PromptToExportDataSet(&table, true));
        EXPECT_EQ(dialog.Request.Kind, TPromptKind::SaveFile);
        EXPECT_EQ(dialog.Request.Filter, CsvFilter);
        EXPECT_TRUE(dialog.Request.OverwritePrompt);
        EXPECT_EQ(ReadFile(folder.File("export.csv")), "\"Name\",\"City\"\r\n\"Ann\",\"Z\xFCrich\"\r\n");
    }
    {
        ScriptedFileDialog dialog(TPromptAnswer(IDOK, {folder.WideFile("bare.csv")}));
        ASSERT_TRUE(PromptToExportDataSet(&table, false));
        // Without the header the record comes first, and a name that already ends in .csv gets no
        // second extension.
        EXPECT_EQ(ReadFile(folder.File("bare.csv")), "\"Ann\",\"Z\xFCrich\"\r\n");
    }
    ScriptedFileDialog cancel(IDCANCEL);
    EXPECT_FALSE(PromptToExportDataSet(&table, true));
    // Three files are source.csv, export.csv and bare.csv; a cancelled export would make a fourth.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 3);
}
