// Test support for the gift modules: a partner database with the rows a gift
// refers to, gifts written straight into the file, and a gift table ordered
// by contact and date.
#pragma once

#include "OrvContactTable.h"
#include "OrvGiftCalc.h"
#include "OrvGiftTable.h"
#include "OrvTaskTable.h"
#include "ZelTestConnection.h"

class GiftDatabaseTest : public ZelDatabaseTest {
protected:
    // With ShippedCountries the country table holds the shipped list (as the
    // contact table's rules need it), else only country 840 with dummy formats.
    explicit GiftDatabaseTest(bool ShippedCountries = false)
    {
        ExecuteRaw(u"INSERT INTO Appeal (AppealID, Description) VALUES (3, 'Spring letter')");
        if (!ShippedCountries) {
            AddContactLookups();
            return;
        }
        AddContactListRows();
        OpenWithShippedCountries();
    }

    // The rows a task or a history entry refers to: task types 2 (thank-you)
    // and 3, history result 0.
    void AddTaskLookups()
    {
        for (const char16_t* sql :
             {u"INSERT INTO HistoryType (HistoryTypeID, Description) VALUES (1, 'Activity')",
              u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (2, 'Thank', 1)",
              u"INSERT INTO TaskType (TaskTypeID, Description, HistoryTypeID) VALUES (3, 'Letter', 1)",
              u"INSERT INTO HistoryResult (HistoryResultID, Description) VALUES (0, 'None')"})
            ExecuteRaw(sql);
    }

    // A gift dated Day ("m/d/yyyy"); AppealAmount with appeal 3 when given.
    void AddGift(Integer ID, Integer ContactID, const WideString& Day, const WideString& Amount,
                 const WideString& AppealAmount = {})
    {
        ExecuteRaw(u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount" +
                   WideString(AppealAmount.empty() ? u"" : u", AppealID, AppealAmount") + u") VALUES (" +
                   IntToStr(ID) + u", " + IntToStr(ContactID) + u", #" + Day + u"#, " + Amount +
                   (AppealAmount.empty() ? WideString() : u", 3, " + AppealAmount) + u")");
    }

    // The contact, task and gift tables that the gift rules run on, linked as
    // the data module links them. The caller frees the gifts first.
    void OpenLinkedGiftTables(std::unique_ptr<TOrvContactTable>& Contacts, std::unique_ptr<TOrvTaskTable>& Tasks,
                              std::unique_ptr<TOrvGiftTable>& Gifts)
    {
        Contacts = std::make_unique<TOrvContactTable>(nullptr);
        Contacts->SetConnection(&Connection());
        Contacts->Open();
        Tasks = std::make_unique<TOrvTaskTable>(nullptr);
        Tasks->SetConnection(&Connection());
        Tasks->Open();
        Gifts = std::make_unique<TOrvGiftTable>(nullptr);
        Gifts->SetConnection(&Connection());
        Gifts->Open();
        Gifts->SetContactTable(Contacts.get());
        Gifts->SetTaskTable(Tasks.get());
    }

    // The connection to the test database, opened at the first call.
    TTestZelConnection& Connection() { return FConnection && FConnection->Connected() ? *FConnection : Open(); }

    // An open gift table ordered by contact and date.
    std::unique_ptr<TOrvCoreGiftTable> OpenGiftsByContactDate()
    {
        auto gifts = std::make_unique<TOrvCoreGiftTable>(nullptr);
        gifts->SetConnection(&Connection());
        gifts->SetIndexName(WideString(ContactDateIndexName));
        gifts->Open();
        return gifts;
    }

    static TOrvDate Day(Word Year, Word Month, Word DayOfMonth)
    {
        return static_cast<TOrvDate>(EncodeDate(Year, Month, DayOfMonth));
    }
    static Currency Money(double Amount) { return Currency::FromDouble(Amount); }
};
