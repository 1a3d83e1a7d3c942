// Test support for the contacts window: the main window opened on a test
// partner database, as the user finds it after opening the database, with
// the contacts window open on everyone. Used only by the *_test.cpp files.
#pragma once

#include "GiftTestDatabase.h"
#include "OrvContactsForm.h"
#include "OrvFilteredContactTable.h"
#include "OrvQVInet.h"
#include "OrvQVRegistry.h"
#include "OrvQVVerUtils.h"
#include "OrvZelMainForm.h"
#include "TempRegistry.h"
#include "ZelData.h"

class ContactsWindowTest : public GiftDatabaseTest {
protected:
    // No test reaches out to the internet.
    ContactsWindowTest()
    {
        TOrvRegistryQV Registry;
        Registry.GotoKey(u"\\Software\\Orv\\OrvZel", true);
        Registry.WriteBool(u"AllowInternet", false);
        UseWinInet(HKEY_CURRENT_USER, u"Software\\Orv\\OrvZel", u"AllowInternet");
    }

    ~ContactsWindowTest() override
    {
        delete ContactsForm;
        Application()->SetMainForm(nullptr);
        delete FMain;
        delete ZelData;
        ZelData = nullptr;
    }

    // Opens the database in a shown main window; the contacts window opens.
    void OpenInMainWindow()
    {
        Open().SetInt64Prop(skCountryUpdateVersion, static_cast<Int64>(GetFullVer(GetExeFileName())));
        FConnection->Close();
        ZelData = new TZelData(nullptr);
        FMain = new TOrvZelMainForm(nullptr);
        Application()->SetMainForm(FMain);
        FMain->Show();
        FMain->FormActivate(FMain);
        ZelData->ZelConnection->SetMdbFileName(FFileName);
        ZelData->ZelConnection->Open();
        Application()->ProcessMessages();
        ASSERT_NE(ContactsForm, nullptr);
        FForm = static_cast<TOrvContactsForm*>(ContactsForm);
    }

    TOrvFilteredContactTable* Group() { return ZelData->DisplayContact; }

    // Outlives the windows, which store their places when they go.
    TTempRegistry FRegistry;
    TOrvZelMainForm* FMain = nullptr;
    TOrvContactsForm* FForm = nullptr;
};
