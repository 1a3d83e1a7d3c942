/*
 * Checks that combo boxes and a menu follow the rows of a list table, and that contact columns
 * offer values that fit their kind. The fixture keeps an open time frame table and a form that
 * owns the boxes. The first two tests fill controls from that table and then close it to see them
 * emptied. The last one reuses the form and the connection but asks a contact table for the
 * values.
 */
#include "OrvListTableCombos.h"

#include "DBTestDataSet.h"
#include "OrvContactTable.h"
#include "OrvForms.h"
#include "OrvListTable.h"
#include "OrvMenus.h"
#include "ZelTestConnection.h"

#include <cstdint>

namespace {
class ListTableCombos : public ZelDatabaseTest {
protected:
    ListTableCombos()
    {
        AddContactListRows();
        FTimeFrames = std::make_unique<TOrvListTable>(nullptr, scTimeFrame);
        FTimeFrames->SetConnection(&OpenWithShippedCountries());
        FTimeFrames->Open();
    }
    ~ListTableCombos() override
    {
        // Members are destroyed in reverse order of declaration, which would free the table first.
        // The explicit resets free the form and the boxes it owns while their table still exists.
        FForm.reset();
        FTimeFrames.reset();
    }

    static std::vector<WideString> Texts(TOrvStrings* Items)
    {
        std::vector<WideString> Result;
        for (int I = 0; I < Items->Count(); ++I)
            Result.push_back(Items->Get(I));
        return Result;
    }

    std::unique_ptr<TOrvForm> FForm = std::make_unique<TOrvForm>(nullptr);
    std::unique_ptr<TOrvListTable> FTimeFrames;
};
} // namespace

TEST_F(ListTableCombos, DataComboShowsTheTablesValuesAndWritesTheChosenOne)
{
    TTestDataSet Data;
    Data.Columns = {{u"Frame", ftWideString, 40}};
    Data.Rows = {{Variant(u"Monthly")}};
    Data.Open();
    TDataSource Source(nullptr);
    Source.SetDataSet(&Data);

    auto* Box = new TListTableDBComboBox(FForm.get());
    Box->SetParent(FForm.get());
    Box->SetStyle(csDropDownList);
    Box->SetDataSource(&Source);
    Box->SetDataField(u"Frame");
    Box->SetListTable(FTimeFrames.get());
    EXPECT_EQ(Texts(Box->Items()), (std::vector<WideString>{u"Annual", u"Monthly", u"None", u"Quarterly"}));
    // The first 3 is a position, the second a key: "Quarterly" comes last of the four sorted
    // descriptions and is keyed 3.
    EXPECT_EQ(Box->Items()->GetObject(3), reinterpret_cast<TObject*>(std::intptr_t{3}));
    // The field was bound before the box had items, so this shows that filling the list also
    // brings the field's value back into view.
    EXPECT_EQ(Box->Text(), u"Monthly");

    Box->SetItemIndex(3);
    // In Win32, selecting an entry from code sends no CBN_SELCHANGE, so the test sends the
    // notification a user's choice would cause. The code sits in the high word, as in WM_COMMAND.
    SendMessageW(Box->Handle(), CN_COMMAND, MakeLong(0, CBN_SELCHANGE), 0);
    Data.Post();
    EXPECT_EQ(Data.Rows[0][0].AsWideString(), u"Quarterly");

    // A new row of the table reaches the box; a closed table empties it.
    FTimeFrames->AddItem(6, u"Half-yearly");
    // Position 1, because the new text sorts between "Annual" and "Monthly" although its key is 6.
    EXPECT_EQ(Box->Items()->IndexOf(u"Half-yearly"), 1);
    FTimeFrames->Close();
    EXPECT_EQ(Box->Items()->Count(), 0);
    TOrvTable NoList(nullptr);
    EXPECT_THROW(Box->SetListTable(&NoList), EOrvInternalError);
}

TEST_F(ListTableCombos, ListTableFillsAMenu)
{
    TOrvMainMenu Menu(nullptr);
    auto* Parent = new TOrvMenuItem(&Menu);
    Menu.Items()->Add(Parent);
    FTimeFrames->PopulateMenu(Parent, 0, true, nullptr);
    ASSERT_EQ(Parent->Count(), 4);
    EXPECT_EQ(Parent->Items(0)->Caption(), u"Annual");
    // The tag holds the row's key: "Annual" is first by description yet keyed 12.
    EXPECT_EQ(Parent->Items(0)->Tag(), 12);
    FTimeFrames->Close();
    FTimeFrames->PopulateMenu(Parent, 0, true, nullptr);
    // Filling from a closed table must still remove the four items of the earlier call.
    EXPECT_EQ(Parent->Count(), 0);
}

TEST_F(ListTableCombos, ContactColumnsOfferTheirValues)
{
    TOrvContactTable Contacts(nullptr);
    Contacts.SetConnection(FConnection.get());
    Contacts.Open();
    auto* Box = new TOrvComboBoxQV(FForm.get());
    Box->SetParent(FForm.get());

    // Keyed columns show their descriptions as columns of a drop-down list.
    Contacts.InitValuesComboBox(Contacts.FieldByName(u"PledgeFrequency"), Box);
    EXPECT_EQ(Box->Style(), csDropDownList);
    ASSERT_EQ(Box->ItemsQV()->Count(), 4);
    // Here the key is the caption and the description only a column value. "Annual" stands last
    // with key 12, so these rows are not ordered by description.
    EXPECT_EQ(Box->ItemsQV()->Items(3)->Caption(), u"12");
    EXPECT_EQ(Box->ItemsQV()->Items(3)->ListValues(), std::vector<WideString>{u"Annual"});
    Contacts.InitValuesComboBox(Contacts.FieldByName(u"SelectedMailingAddress"), Box);
    EXPECT_EQ(Texts(Box->Items()), (std::vector<WideString>{u"1", u"2", u"3"}));

    // A Boolean column offers True and False; the SQL text is its value.
    TField* Remembered = nullptr;
    Contacts.InitValuesComboBox(Contacts.FieldByName(u"Email1IsOperational"), Box, Remembered);
    EXPECT_EQ(Remembered, Contacts.FieldByName(u"Email1IsOperational"));
    EXPECT_EQ(Box->ItemIndex(), 0);
    EXPECT_EQ(Contacts.GetValuesComboBoxSQL(Remembered, Box), u"-1");
    Contacts.InitValuesComboBox(nullptr, Box, Remembered);
    EXPECT_FALSE(Box->Enabled());

    // Any other column: the distinct values in use, in a drop-down box once there are any.
    Contacts.InitValuesComboBox(Contacts.FieldByName(u"HomeCity"), Box);
    EXPECT_EQ(Box->Style(), csSimple);
    Contacts.Append();
    Contacts.FieldByName(u"LastName")->SetAsString(u"Smith");
    Contacts.FieldByName(u"HomeCity")->SetAsString(u"Springfield");
    Contacts.Post();
    Contacts.InitValuesComboBox(Contacts.FieldByName(u"HomeCity"), Box);
    EXPECT_EQ(Box->Style(), csDropDown);
    EXPECT_EQ(Texts(Box->Items()), std::vector<WideString>{u"Springfield"});

    TOrvListTable Other(nullptr, scTimeFrame);
    Other.SetConnection(FConnection.get());
    Other.Open();
    // The field belongs to Other and not to Contacts, so the call has to raise instead of offering
    // another table's values.
    EXPECT_THROW(Contacts.InitValuesComboBox(Other.FieldByName(u"Description"), Box), EOrvInternalError);
}
