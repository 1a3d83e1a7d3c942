// Test support for everything that needs an open partner database: a fresh
// database file in a temporary folder, a connection to it, a pinned clock and
// a running program of version 1.6, and the texts of the message boxes shown.
#pragma once

#include "Clock.h"
#include "DateUtils.h"
#include "FindContact.h"
#include "IntegerText.h"
#include "NewOrvZel.h"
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

#include <memory>
#include <vector>

using TTestZelConnection = TOrvZelConnection;
using TTestZelDatabase = TOrvZelDatabase;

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

// A database as CreateOrvZelSchema makes it, made once per test program
// (the schema takes seconds) and copied for every test.
inline WideString NewDatabaseTemplate()
{
    static TTempFolder Folder;
    static const WideString FileName = [] {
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

    // The rows of the lists a contact refers to, and the country 840.
    void AddContactLookups()
    {
        for (const char16_t* sql :
             {u"INSERT INTO Country (CountryID, Description, Code, ISO3166Alpha2Code, AOA, PhoneCountryCode, AndWord, "
              u"GreetingFormat, FullNameFormat, AddressFormat) VALUES (840, 'United States', 'USA', 'US', 'USA', 1, "
              u"'and', 'g', 'f', 'a')",
              u"INSERT INTO TimeFrame (TimeFrameID, Description) VALUES (0, 'None')",
              u"INSERT INTO FamilyLevel (FamilyLevelID, Description) VALUES (0, 'None')",
              u"INSERT INTO FamilySide (FamilySideID, Description) VALUES (0, 'None')",
              u"INSERT INTO ZelPhase (ZelPhaseID, Description) VALUES (0, 'None')",
              u"INSERT INTO LikelyToGive (LikelyToGiveID, Description) VALUES (0, 'None')"})
            ExecuteRaw(sql);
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
