/*
 * Checks the text that field choices and filters turn into, first on plain functions and then
 * through the real dialog on test data. The dialog tests register what to do with the form before
 * calling GetExportFieldList, which blocks until the form has a result.
 */
#include "ExportCurrentGroupForm.h"

#include "AppealTrackForm.h"

#include <gtest/gtest.h>

TEST(ExportCurrentGroup, ChosenFieldsAreJoinedWithACommaAndABlank)
{
    EXPECT_EQ(JoinExportFieldNames({u"FileAs", u"Phone", u"Email"}), u"FileAs, Phone, Email");
    EXPECT_EQ(JoinExportFieldNames({}), u"");
}

TEST(AppealTrack, AnApostropheInTheDescriptionStaysInsideTheQuotes)
{
    // SQL writes an apostrophe inside a quoted string as two.
    EXPECT_EQ(AppealFilter(u"Sam's 2008 letter"), u"AppealDescription = 'Sam''s 2008 letter'");
}

#include "OrvContactTable.h"
#include "ReportWindowTestSupport.h"

TEST_F(ReportWindowTest, FieldChoiceStartsFromTheListAndSavesWithoutClosing)
{
    OpenData();
    std::vector<WideString> saved;
    WhenOpen<TExportCurrentGroupForm>(
        [](TExportCurrentGroupForm* Form) {
            ShowAndSaveTestArtifact(*Form, "ExportCurrentGroupForm");
            // The start list names Phone first, yet the result follows the table's field order,
            // and the unknown name is dropped.
            EXPECT_EQ(Form->CheckedFieldNames(), (std::vector<WideString>{u"FileAs", u"Phone"}));
            Form->SaveDefaultBtnClick(nullptr);
            EXPECT_EQ(Form->ModalResult(), mrNone);
            Form->SetModalResult(mrOk);
        });
    WideString chosen;
    EXPECT_TRUE(GetExportFieldList(ZelData->DisplayContact, u"Phone,Nonsense,FileAs", chosen,
                                   [&saved](const WideString& Text) { saved.push_back(Text); }));
    EXPECT_EQ(chosen, u"FileAs, Phone");
    EXPECT_EQ(saved, std::vector<WideString>{u"FileAs,Phone"});

    // Cancel gives nothing; with no field checked OK gives an empty list.
    WhenOpen<TExportCurrentGroupForm>([](TExportCurrentGroupForm*) {}, mrCancel);
    // The empty braces pass no save callback. Chosen still holds the earlier list here, so this
    // also shows that it is cleared.
    EXPECT_FALSE(GetExportFieldList(ZelData->DisplayContact, u"Phone", chosen, {}));
    EXPECT_EQ(chosen, u"");
    WhenOpen<TExportCurrentGroupForm>([](TExportCurrentGroupForm* Form) { EXPECT_FALSE(Form->SaveDefaultBtn->Enabled()); },
                                      mrOk);
    EXPECT_TRUE(GetExportFieldList(ZelData->DisplayContact, u"", chosen, {}));
    EXPECT_EQ(chosen, u"");
}
