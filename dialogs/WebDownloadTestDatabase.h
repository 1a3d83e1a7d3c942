// Test support for the download matching: a partner database as the main
// program's data module holds it (one table component per slot), with the
// organisation 5 "ACME", its login profile 7 "jdoe" that may download
// designation 42, the user's own contact 1, and contact 2 "John Smith" whose
// donor account 20 has the organisation's number 1001.
#pragma once

#include "GiftTestDatabase.h"
#include "OrvContactTable.h"
#include "OrvLoginProfileTable.h"
#include "OrvOrgTable.h"
#include "OrvQVDBUtils.h"
#include "OrvTaskTable.h"
#include "OrvWebMatchFeedback.h"

#include <functional>

// Fills the partner database with raw SQL first, then opens the same file through the data module
// and registers the table components with it. Tests can so run the matching on the components and
// compare the data before and after, either as one text or by single values.
class WebDownloadDatabaseTest : public GiftDatabaseTest {
protected:
    WebDownloadDatabaseTest() : GiftDatabaseTest(true)
    {
        AddTaskLookups();
        // Rows that others refer to come first: login profile 7 names organisation 5, and row 70
        // then ties that profile to designation 42. Organisation 6 has no profile, designation or
        // account here.
        for (const char16_t* sql : {
                 u"INSERT INTO Organization (OrganizationID, Code, QueryIni, QueryIniName, Description, Abbreviation) "
                 u"VALUES (5, 'ACME', 'http://acme.example/acme.ini', 'Acme Mission', 'Acme Mission', 'AMI')",
                 u"INSERT INTO Organization (OrganizationID, Code, QueryIni, QueryIniName, Description, Abbreviation) "
                 u"VALUES (6, 'OTHER', 'http://other.example/o.ini', 'Other', 'Other', 'OT')",
                 u"INSERT INTO LoginProfile (LoginProfileID, OrganizationID, Login) VALUES (7, 5, 'jdoe')",
                 u"INSERT INTO Designation (DesignationID, OrganizationID, OrgDesignationID) VALUES (42, 5, '42')",
                 u"INSERT INTO LoginProfileDesignation (LoginProfileDesignationID, LoginProfileID, DesignationID) "
                 u"VALUES (70, 7, 42)",
             })
            ExecuteRaw(sql);
        AddContact(1, u", FileAs, FirstName, LastName", u", 'Me', 'Pat', 'Doe'");
        AddContact(2, u", FileAs, FullName, FirstName, LastName", u", 'Smith, John', 'John Smith', 'John', 'Smith'");
        // Account number 1001 belongs to organisation 5 and leads to contact 2, so a download can
        // find John Smith by number as well as by name.
        ExecuteRaw(u"INSERT INTO DonorAccount (DonorAccountID, OrganizationID, ContactID, OrgAccountID, OrgAccountName) "
                   u"VALUES (20, 5, 2, '1001', 'Smith, John')");
        // The data module's connection replaces the fixture's.
        FConnection.reset();
        Database.SetMdbFileName(FFileName);
        Database.Open();
        // Each table needs its connection before it can open, and is put into its slot once it is
        // open.
        for (auto [slot, table] : std::initializer_list<std::pair<TOrvZelDatabase::TTableSlot, TOrvZelTable*>>{
                 {TOrvZelDatabase::tsContact, &Contacts}, {TOrvZelDatabase::tsTask, &Tasks},
                 {TOrvZelDatabase::tsGift, &Gifts}, {TOrvZelDatabase::tsOrg, &Organizations},
                 {TOrvZelDatabase::tsLoginProfile, &LoginProfiles}, {TOrvZelDatabase::tsDesignation, &Designations},
                 {TOrvZelDatabase::tsLoginProfileDesignation, &LoginProfileDesignations},
                 {TOrvZelDatabase::tsDonorAccount, &DonorAccounts}}) {
            table->SetConnection(&Database);
            table->Open();
            Database.SetTable(slot, table);
        }
        // The gift table works with the same contact and task components that fill the slots, not
        // with copies of its own.
        Gifts.SetContactTable(&Contacts);
        Gifts.SetTaskTable(&Tasks);
    }
    ~WebDownloadDatabaseTest() override
    {
        // Closes the tables in the reverse of the order they were opened, and all of them before
        // the connection they use.
        for (TOrvZelTable* table : std::initializer_list<TOrvZelTable*>{
                 &DonorAccounts, &LoginProfileDesignations, &Designations, &LoginProfiles, &Organizations, &Gifts,
                 &Tasks, &Contacts})
            table->Close();
        Database.Close();
    }

    // The rows of the tables a download writes, as text: equal texts, equal data.
    WideString DatabaseText()
    {
        // Ordering by the key makes the text independent of the order in which the engine returns
        // rows. Each value is followed by a bar and each row by a line break, so a row holding 20
        // and 5 gives "20|5|".
        WideString text;
        for (const char16_t* sql :
             {u"SELECT * FROM Contact ORDER BY ContactID", u"SELECT * FROM DonorAccount ORDER BY DonorAccountID",
              u"SELECT * FROM Gift ORDER BY GiftID", u"SELECT * FROM Designation ORDER BY DesignationID",
              u"SELECT * FROM LoginProfileDesignation ORDER BY LoginProfileDesignationID",
              u"SELECT * FROM Task ORDER BY TaskID"}) {
            TAdoRecordset rows;
            rows.Open(Database.CheckEngine(), sql, cmdText);
            for (; !rows.Eof(); rows.MoveNext()) {
                for (int i = 0; i < rows.FieldCount(); ++i)
                    text += VarToWideStr(rows.Value(i)) + u"|";
                text += u"\n";
            }
        }
        return text;
    }
    Variant Scalar(const WideString& SQL)
    {
        // The query runs on the data module's own connection, the one the tables use.
        Variant value;
        GetSqlResult(&Database, SQL, value);
        return value;
    }

    // Feedback that cancels once the pass reaches record CancelAt (from 1).
    struct TCancellingFeedback : TWebMatchFeedback {
        // At 0 the pass is never cancelled. With 2, the request is refused while Reached is 1 and
        // granted from record 2 onwards.
        int CancelAt = 0;
        int Reached = 0;
        void ShowProgress(int Position, int Max) override
        {
            // A Max of 0 carries no record position, so Reached keeps its last value.
            if (Max > 0)
                Reached = Position;
        }
        bool CancelRequested() override { return CancelAt > 0 && Reached >= CancelAt; }
    };

    // Declared before the tables, so it is destroyed after the components that are connected to
    // it.
    TOrvZelDatabase Database{nullptr};
    TOrvContactTable Contacts{nullptr};
    TOrvTaskTable Tasks{nullptr};
    TOrvGiftTable Gifts{nullptr};
    TOrvOrgTable Organizations{nullptr};
    TOrvLoginProfileTable LoginProfiles{nullptr};
    TOrvDesignationTable Designations{nullptr};
    TOrvLoginProfileDesignationTable LoginProfileDesignations{nullptr};
    TOrvDonorAccountTable DonorAccounts{nullptr};
};
