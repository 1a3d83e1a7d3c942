/*
 * Runs the history dialog's entry functions against a test database and checks the rows and
 * prompts they leave behind. The calls under test are modal, so each test first hands WhenShown a
 * handler that fills in and closes the expected form, and only then makes the call. SQL reads
 * afterwards check what was really stored, independently of the form. Rows changed by raw SQL need
 * a Requery before the code under test can see them.
 */
#include "OrvHistoryEditForm.h"

#include "CheckZelPhaseFrm.h"
#include "Clock.h"
#include "OrvFilteredContactTable.h"
#include "SysUtils.h"
#include "TaskTestDatabase.h"
#include "ZelConnection.h"

#include <gtest/gtest.h>

namespace {

class HistoryEditTest : public TaskDatabaseTest {
protected:
    // Counts the whole table, not one contact's rows, so it also catches an entry logged for the
    // wrong contact.
    Integer HistoryCount() { return IntOf(u"SELECT COUNT(*) FROM History"); }
};

TEST_F(HistoryEditTest, ANewEntryForAContactTakesTheDialogsValues)
{
    WhenShown<TOrvHistoryForm>([](TOrvHistoryForm* form) {
        EXPECT_EQ(form->Caption(), u"Log History");
        EXPECT_EQ(form->NameEdit->Text(), u"P11");
        EXPECT_EQ(GetIntBox(form->TaskTypeCombo), 40);
        EXPECT_EQ(GetIntBox(form->HistoryResultCombo), 1);
        EXPECT_EQ(form->AppealCombo->Text(), u"<none>");
        EXPECT_EQ(form->WhenDate->Date(), EncodeDate(2024, 5, 15));
        form->WhenTime->SetText(u"9:15:00 AM");
        form->ReasonEdit->SetText(u"Thanks for the gift");
        form->Notes->SetText(u"Sent by post");
        SetIntBox(form->AppealCombo, 3);
        ScreenshotForm(form, "HistoryEditForm");
        form->OKBtn->Click();
    });
    // A support letter to a contact of phase 0 proposes phase 50.
    WhenShown<TCheckZelPhaseForm>([](TCheckZelPhaseForm* form) { form->NoBtn->Click(); });
    // One call opens both forms: the phase check follows the logged entry, so its handler has to
    // be in place before this line as well.
    PromptLogHistoryForContact(Db(), 11, 40);
    EXPECT_EQ(IntOf(u"SELECT TaskTypeID FROM History WHERE ContactID = 11"), 40);
    EXPECT_EQ(IntOf(u"SELECT AppealID FROM History WHERE ContactID = 11"), 3);
    EXPECT_EQ(TextOf(u"SELECT TaskDesc FROM History WHERE ContactID = 11"), u"Thanks for the gift");
    EXPECT_EQ(TextOf(u"SELECT Notes FROM History WHERE ContactID = 11"), u"Sent by post");
    Variant when;
    GetSqlResultDef(Db(), u"SELECT WhenArchived FROM History", Variant(0.0), when);
    // 9:15 is 9.25 hours, a day fraction of 9.25 / 24 = 0.3854. The tolerance of 1e-6 day is a
    // little under a tenth of a second.
    EXPECT_NEAR(when.AsDouble(), EncodeDate(2024, 5, 15) + 9.25 / 24, 1e-6);

    // Cancel logs nothing.
    WhenShown<TOrvHistoryForm>([](TOrvHistoryForm* form) { form->CancelBtn->Click(); });
    PromptLogHistoryForContact(Db(), 11, 40);
    EXPECT_EQ(HistoryCount(), 1);
}

TEST_F(HistoryEditTest, AnInvalidTimeKeepsTheDialogOpen)
{
    WhenShown<TOrvHistoryForm>([this](TOrvHistoryForm* form) {
        form->WhenTime->SetText(u"25:99");
        form->OKBtn->Click();
        EXPECT_EQ(form->ModalResult(), mrNone);
        ASSERT_FALSE(FPrompts.empty());
        EXPECT_NE(FPrompts.back().find(u"'25:99' is not a valid time"), WideString::npos);
        // The failed OK left the form open, so the handler must still close it; otherwise the
        // modal call below would not return.
        form->CancelBtn->Click();
    });
    PromptLogHistoryForContact(Db(), 11, 50);
    EXPECT_EQ(HistoryCount(), 0);
}

TEST_F(HistoryEditTest, AnEntryAtMidnightShowsNoTimeAndKeepsMidnight)
{
    // A date literal without a time means midnight, a date value with no fraction.
    ExecuteRaw(u"INSERT INTO History (HistoryID, ContactID, TaskTypeID, HistoryResultID, WhenArchived, TaskDesc) "
               u"VALUES (5, 12, 50, 2, #5/1/2024#, 'Letter')");
    ZelData->History->Requery();
    WhenShown<TOrvHistoryForm>([](TOrvHistoryForm* form) {
        EXPECT_EQ(form->WhenTime->Text(), u"");
        EXPECT_EQ(form->NameEdit->Text(), u"P12");
        form->OKBtn->Click();
    });
    EXPECT_TRUE(PromptEditHistoryItem(Db(), 5));
    Variant when;
    GetSqlResultDef(Db(), u"SELECT WhenArchived FROM History WHERE HistoryID = 5", Variant(0.0), when);
    // An exact comparison is possible because midnight is a whole number of days; an empty time
    // box must not add a fraction.
    EXPECT_EQ(when.AsDouble(), EncodeDate(2024, 5, 1));
    EXPECT_EQ(TextOf(u"SELECT TaskDesc FROM History WHERE HistoryID = 5"), u"Letter");

    WhenShown<TOrvHistoryForm>([](TOrvHistoryForm* form) {
        form->ReasonEdit->SetText(u"Changed");
        form->CancelBtn->Click();
    });
    EXPECT_FALSE(PromptEditHistoryItem(Db(), 5));
    EXPECT_EQ(TextOf(u"SELECT TaskDesc FROM History WHERE HistoryID = 5"), u"Letter");
}

TEST_F(HistoryEditTest, AGroupEntryWritesOneRowPerContactAndOneBroadcast)
{
    TOrvFilteredContactTable* group = ZelData->DisplayContact;
    group->Requery();
    const int count = group->RecordCount();
    // With a single contact, one row per contact and one row in total would look the same.
    ASSERT_GE(count, 3);
    int broadcasts = 0;
    TZelDataChangeNotifier listener(nullptr);
    listener.SetZelChannel(scHistory);
    listener.SetZelConnection(Db());
    // Captures the counter by reference. The counter is declared before the listener and so
    // outlives it.
    listener.OnDataChange = [&broadcasts](TObject*) { ++broadcasts; };
    // The group entry asks for confirmation. This handler records the text and answers yes, so
    // that the rows are written.
    SetPromptHandler([this](const TPromptRequest& Request) -> TPromptAnswer {
        FPrompts.push_back(Request.Text);
        return IDYES;
    });

    WhenShown<TOrvHistoryForm>([count](TOrvHistoryForm* form) {
        EXPECT_EQ(form->NameEdit->Text(), u"all " + IntToStr(count) + u" contacts in current group");
        EXPECT_EQ(GetIntBox(form->TaskTypeCombo), 3);
        form->ReasonEdit->SetText(u"Newsletter");
        form->OKBtn->Click();
    });
    PromptGroupLogHistoryForContacts(Db(), group);
    ASSERT_FALSE(FPrompts.empty());
    EXPECT_EQ(FPrompts.back(), u"Are you sure you want to log this history for all " + IntToStr(count) +
                                   u" contacts in current group");
    EXPECT_EQ(IntOf(u"SELECT COUNT(*) FROM History WHERE TaskDesc = 'Newsletter'"), count);
    // Together with the row count above, this proves exactly one row for each contact: as many
    // different contacts as rows.
    EXPECT_EQ(IntOf(u"SELECT COUNT(DISTINCT ContactID) FROM History"), count);
    EXPECT_EQ(broadcasts, 1);
}

TEST_F(HistoryEditTest, APhoneCallIsLoggedAsACall)
{
    // The call is logged for the contact the table stands on, so 12 is made current first.
    ZelData->Contact->ForceID(12);
    WhenShown<TOrvHistoryForm>([](TOrvHistoryForm* form) {
        EXPECT_EQ(GetIntBox(form->TaskTypeCombo), 20);
        form->OKBtn->Click();
    });
    WhenShown<TCheckZelPhaseForm>([](TCheckZelPhaseForm* form) {
        EXPECT_EQ(GetIntBox(form->ListTableComboBox1), 40);
        form->NoBtn->Click();
    });
    MakePhoneCallToContact(Db(), ZelData->Contact, u"OrvZel", {});
    EXPECT_EQ(IntOf(u"SELECT TaskTypeID FROM History WHERE ContactID = 12"), 20);

    // Without any number nothing is dialled and no dialog opens.
    ExecuteRaw(u"UPDATE Contact SET Phone = '' WHERE ContactID = 13");
    // The raw update bypassed the loaded table, which would otherwise still hold the old phone
    // number.
    ZelData->Contact->Requery();
    ZelData->Contact->ForceID(13);
    try {
        MakePhoneCallToContact(Db(), ZelData->Contact, u"OrvZel", {});
        // Reached only when the call returns normally, which would mean that the missing number
        // was accepted.
        ADD_FAILURE() << "no error";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), u"Phone number required.");
    }
    EXPECT_EQ(IntOf(u"SELECT COUNT(*) FROM History WHERE ContactID = 13"), 0);
}

} // namespace
