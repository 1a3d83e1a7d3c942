// Test support for everything that needs an open partner database: a fresh
// database file in a temporary folder, a connection to it, a pinned clock and
// a running program of version 1.6, and the texts of the message boxes shown.
#pragma once

#include "Clock.h"
#include "DateUtils.h"
#include "FindContact.h"
#include "IntegerText.h"
#include "NewOrvZel.h"
#include "OrvCountryTable.h"
#include "OrvListTable.h"
#include "OrvSysUtils.h"
#include "OrvKivCountryUpdate.h"
#include "RegionCollisionForm.h"
#include "OrvQVDBUtils.h"
#include "OrvQVUtils.h"
#include "Resources.h"
#include "TempFolder.h"
#include "VersionResource.h"
#include "UnicodeText.h"
#include "WinUser.h"
#include "ZelConnection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

using TTestZelConnection = TOrvZelConnection;
using TTestZelDatabase = TOrvZelDatabase;

// The rows of a list table by key; the table stands after its last row.
inline std::map<Integer, WideString> ListTableRows(TOrvListTable& Table)
{
    std::map<Integer, WideString> rows;
    for (Table.First(); !Table.Eof(); Table.Next())
        rows[Table.GetQID()] = Table.GetQDesc();
    return rows;
}

// The running program is version 1.6.
inline void GiveProgramVersion16()
{
    static const std::vector<Byte> Block = [] {
        TVersionResource resource;
        resource.FileVersion[0] = 1;
        resource.FileVersion[1] = 6;
        resource.FileVersion[2] = 2;
        resource.FileVersion[3] = 40;
        return BuildVersionResource(resource);
    }();
    static const bool Registered = (RegisterResource(HInstance, RT_VERSION, Word(1), Block), true);
    (void)Registered;
}

inline constexpr Integer Version16 = (1 << 16) | 6;

// A database as CreateOrvZelSchema makes it, copied for every test: the one
// CTest makes once per run (fixture ZelTestTemplate, named by the environment
// variable ORV_ZEL_TEST_TEMPLATE), or, for a test program run on its own, one
// made once per program.
inline WideString NewDatabaseTemplate()
{
    static TTempFolder Folder;
    static const WideString FileName = [] {
        if (const char* shared = std::getenv("ORV_ZEL_TEST_TEMPLATE"))
            if (WideFileExists(Utf8ToUtf16(shared)))
                return Utf8ToUtf16(shared);
        const WideString name = Folder.WideFile("Template.zel");
        CreateOrvZelSchema(name, DefaultZelDatabasePassword());
        return name;
    }();
    return FileName;
}

class ZelDatabaseTest : public ::testing::Test {
protected:
    ZelDatabaseTest()
        : FClock(EncodeDate(2024, 5, 15) + EncodeTime(10, 30, 0, 0), 1000),
          FFileName(FFolder.WideFile("Partners.zel"))
    {
        GiveProgramVersion16();
        ForceCopyFile(NewDatabaseTemplate(), FFileName);
        FPreviousPrompt = SetPromptHandler([this](const TPromptRequest& Request) {
            FPrompts.push_back(Request.Text);
            return IDOK;
        });
        // A window no test answers would wait for ever: the two windows the
        // contact rules can show fail the test unless the test answers them.
        FPreviousConfirmMatch = SetConfirmMatchDialog(
            [](const WideString& Searched, const std::vector<TFindContactCandidate>&, Integer&) -> TModalResult {
                ADD_FAILURE() << "unexpected Confirm Match dialog for " << Utf16ToUtf8(Searched);
                return mrCancel;
            });
        FPreviousRegionCollision = SetRegionCollisionDialog(
            [](const WideString& Statement, const WideString&, const WideString&, const WideString&) {
                ADD_FAILURE() << "unexpected region confirmation: " << Utf16ToUtf8(Statement);
                return 0;
            });
    }
    ~ZelDatabaseTest() override
    {
        FConnection.reset();
        SetPromptHandler(FPreviousPrompt);
        SetConfirmMatchDialog(FPreviousConfirmMatch);
        SetRegionCollisionDialog(FPreviousRegionCollision);
    }

    // A connection to the test database, opened.
    TTestZelConnection& Open()
    {
        if (!FConnection)
            FConnection = std::make_unique<TTestZelConnection>(nullptr);
        FConnection->SetMdbFileName(FFileName);
        FConnection->Open();
        return *FConnection;
    }

    // Runs SQL on the file without any rule of the connection.
    int ExecuteRaw(const WideString& SQL)
    {
        TADOConnection raw(nullptr);
        raw.SetConnectionString(MakeMDBConnectString(FFileName, DefaultZelDatabasePassword(), false));
        raw.Open();
        return raw.Execute(SQL);
    }

    // The rows of the lists a contact and its gifts refer to: time frames 0,
    // 1, 3 and 12, the partner phases the contact rules set, the "none" rows
    // of the family and likely-to-give lists, and the organisation 0.
    void AddContactListRows()
    {
        for (const char16_t* sql : {
                 u"INSERT INTO TimeFrame (TimeFrameID, Description) VALUES (0, 'None')",
                 u"INSERT INTO TimeFrame (TimeFrameID, Description) VALUES (1, 'Monthly')",
                 u"INSERT INTO TimeFrame (TimeFrameID, Description) VALUES (3, 'Quarterly')",
                 u"INSERT INTO TimeFrame (TimeFrameID, Description) VALUES (12, 'Annual')",
                 u"INSERT INTO FamilyLevel (FamilyLevelID, Description) VALUES (0, 'None')",
                 u"INSERT INTO FamilySide (FamilySideID, Description) VALUES (0, 'None')",
                 u"INSERT INTO LikelyToGive (LikelyToGiveID, Description) VALUES (0, 'None')",
                 u"INSERT INTO ZelPhase (ZelPhaseID, Description) VALUES (0, 'None')",
                 u"INSERT INTO ZelPhase (ZelPhaseID, Description) VALUES (60, 'PARTNER-Financial')",
                 u"INSERT INTO ZelPhase (ZelPhaseID, Description) VALUES (70, 'PARTNER-Special')",
                 u"INSERT INTO ZelPhase (ZelPhaseID, Description) VALUES (80, 'PARTNER-Pray')",
                 u"INSERT INTO ZelPhase (ZelPhaseID, Description) VALUES (90, 'Not Interested')",
                 u"INSERT INTO ZelPhase (ZelPhaseID, Description) VALUES (100, 'Never Ask')",
                 u"INSERT INTO Organization (OrganizationID, Code, QueryIni, QueryIniName, Description, "
                 u"Abbreviation) VALUES (0, 'None', 'None', 'None', 'None', 'None')",
             })
            ExecuteRaw(sql);
    }
    // The list rows, and the country 840 with formats that are not the
    // shipped ones.
    void AddContactLookups()
    {
        AddContactListRows();
        ExecuteRaw(u"INSERT INTO Country (CountryID, Description, Code, ISO3166Alpha2Code, AOA, PhoneCountryCode, "
                   u"AndWord, GreetingFormat, FullNameFormat, AddressFormat) VALUES (840, 'United States', 'USA', "
                   u"'US', 'USA', 1, 'and', 'g', 'f', 'a')");
    }
    // Opens the database with the shipped countries in its country table,
    // 840 the country of new contacts and of the letters' sender.
    TTestZelConnection& OpenWithShippedCountries()
    {
        TTestZelConnection& connection = Open();
        UpdateNewCountryTableWithDefaults(connection.CountryTable());
        connection.SetDefaultCountryID(840);
        connection.SetMailingFromCountryID(840);
        return connection;
    }
    // A contact in country 840; Columns and Values (each starting with ", ")
    // add further columns.
    void AddContact(Integer ID, const WideString& Columns = {}, const WideString& Values = {})
    {
        ExecuteRaw(u"INSERT INTO Contact (ContactID, HomeCountryID, BusinessCountryID, OtherCountryID" + Columns +
                   u") VALUES (" + IntToStr(ID) + u", 840, 840, 840" + Values + u")");
    }

    TOrvDate Today() const { return static_cast<TOrvDate>(EncodeDate(2024, 5, 15)); }

    TFixedClock FClock;
    TTempFolder FFolder;
    WideString FFileName;
    std::unique_ptr<TTestZelConnection> FConnection;
    std::vector<WideString> FPrompts;
    TPromptHandler FPreviousPrompt;
    TConfirmMatchDialog FPreviousConfirmMatch;
    TRegionCollisionDialog FPreviousRegionCollision;
};
