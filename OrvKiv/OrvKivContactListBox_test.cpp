/*
 * Checks that a list box whose items carry contact IDs stays in step with the contact table.
 * SetContactListBoxIndex carries the table's current ID to the selection, and
 * HandleContactListBoxClick carries the selected item's ID back to the table. Each test gets a
 * fresh database in a temporary folder.
 */
#include "OrvKivContactListBox.h"

#include "Forms.h"
#include "OrvADOConnection.h"
#include "OrvStdCtrls.h"
#include "OrvTable.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Goes through intptr_t so that a negative ID such as -3 keeps its sign in the pointer. The result
// only carries a number and must never be dereferenced.
TObject* IDObject(Integer ID)
{
    return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(ID));
}

struct ContactListBox : ::testing::Test {
    void SetUp() override
    {
        const WideString file = Folder.WideFile("contacts.zel");
        TJetEngine::Create(file, u"pw");
        Connection.SetPassword(u"pw");
        Connection.SetMdbFileName(file);
        Connection.Open();
        for (const char16_t* sql : {u"CREATE TABLE Contact (ContactID LONG NOT NULL CONSTRAINT ContactID PRIMARY KEY, FileAs TEXT(50))",
                                    u"INSERT INTO Contact VALUES (7, 'Abel')", u"INSERT INTO Contact VALUES (-3, 'Baker')",
                                    u"INSERT INTO Contact VALUES (12, 'Cole')"})
            Connection.Execute(sql);
        Contacts.SetConnection(&Connection);
        Contacts.SetCommandType(cmdTableDirect);
        Contacts.SetCommandText(u"Contact");
        Contacts.SetIndexName(u"ContactID");
        ListBox = new TOrvListBox(&Form);
        ListBox->SetParent(&Form);
        // The items stand in neither ID nor name order, so ID -3 at index 2 can only be found
        // through the item's object.
        for (auto [name, id] : {std::pair{u"Cole", 12}, {u"Abel", 7}, {u"Baker", -3}})
            ListBox->Items()->AddObject(name, IDObject(id));
    }

    TTempFolder Folder;
    TOrvMdbConnection Connection{nullptr};
    TOrvTable Contacts{nullptr};
    TForm Form{nullptr};
    TOrvListBox* ListBox = nullptr;
};

} // namespace

TEST_F(ContactListBox, TheSelectionFollowsTheTableAndAClickMovesTheTable)
{
    SetContactListBoxIndex(ListBox, &Contacts); // closed: nothing chosen
    EXPECT_EQ(ListBox->ItemIndex(), -1);

    Contacts.Open();
    Contacts.ForceID(-3);
    SetContactListBoxIndex(ListBox, &Contacts);
    EXPECT_EQ(ListBox->ItemIndex(), 2);

    ListBox->SetItemIndex(0);
    HandleContactListBoxClick(ListBox, &Contacts);
    EXPECT_EQ(Contacts.GetQID(), 12);

    // No row has ID 99, so the click raises. With index -1 nothing is chosen, and the table stays
    // at 12.
    ListBox->Items()->AddObject(u"Gone", IDObject(99));
    ListBox->SetItemIndex(3);
    EXPECT_THROW(HandleContactListBoxClick(ListBox, &Contacts), EOrvInternalError);
    ListBox->SetItemIndex(-1);
    HandleContactListBoxClick(ListBox, &Contacts);
    EXPECT_EQ(Contacts.GetQID(), 12);
}
