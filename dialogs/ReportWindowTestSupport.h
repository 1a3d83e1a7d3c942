// Test support for the gift-entry and report windows: the data module open
// on a fixture database of a few contacts with gifts, appeals and history.
#pragma once

#include "FormTestSupport.h"
#include "GiftTestDatabase.h"
#include "OpenForms.h"
#include "OrvContactsForm.h"
#include "OrvZelMainForm.h"
#include "OrvFilteredContactTable.h"
#include "OrvQVVerUtils.h"
#include "OrvSysUtils.h"
#include "QueuedCalls.h"
#include "ScriptedPrompts.h"
#include "TempRegistry.h"
#include "ZelData.h"

#include <gtest/gtest.h>

#include <functional>

class ReportWindowTest : public GiftDatabaseTest {
protected:
    ReportWindowTest() : GiftDatabaseTest(true)
    {
        AddTaskLookups();
        const struct {
            Integer ID;
            const char16_t* FileAs;
        } People[] = {{10, u"Young, Zoë"}, {11, u"Adams, Bob"}, {12, u"Baker, Di"}};
        for (const auto& Person : People)
            AddContact(Person.ID, u", FileAs, LastName", u", '" + WideString(Person.FileAs) + u"', 'X'");
        ExecuteRaw(u"INSERT INTO Appeal (AppealID, Description) VALUES (4, 'Sam''s letter')");
    }

    ~ReportWindowTest() override
    {
        delete ContactsForm;
        if (FMain) {
            Application()->SetMainForm(nullptr);
            delete FMain;
        }
        delete ZelData;
        ZelData = nullptr;
    }

    // The data module on the fixture, as the program opens it.
    void OpenData()
    {
        Connection().SetInt64Prop(skCountryUpdateVersion, static_cast<Int64>(GetFullVer(GetExeFileName())));
        FConnection->Close();
        ZelData = new TZelData(nullptr);
        ZelData->ZelConnection->SetMdbFileName(FFileName);
        ZelData->ZelConnection->Open();
    }

    // The main window around the data module, for the windows that open the
    // contacts window.
    void OpenMainWindow()
    {
        OpenData();
        FMain = new TOrvZelMainForm(nullptr);
        Application()->SetMainForm(FMain);
        FMain->Show();
    }

    int Count(const WideString& SQL)
    {
        Variant value;
        GetSqlResult(ZelData->ZelConnection, SQL, value);
        return value.AsInteger();
    }

    TTempRegistry Registry;
    TOrvZelMainForm* FMain = nullptr;
};

// Once a form of class T is open, lets Act work on it as the user would and
// then closes it with Result unless Act closed it.
template <class T>
void WhenOpen(std::function<void(T*)> Act, TModalResult Result = mrCancel)
{
    QueueCall([Act, Result] {
        T* form = FindOpenForm<T>();
        ASSERT_NE(form, nullptr);
        Act(form);
        if (form->ModalResult() == mrNone)
            form->SetModalResult(Result);
    });
}
