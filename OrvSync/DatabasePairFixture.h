// Test support for the database synchronizer: one partner database with the
// rows contacts and gifts refer to and a few contacts with gifts, copied into
// a local and a remote file, a synchronizer of the pair with its state files
// in a temporary folder, and the actions each table proposed in a run.
#pragma once

#include "OrvQVDBUtils.h"
#include "OrvTableSync.h"
#include "OrvZelSync.h"
#include "ScopedEnv.h"
#include "SyncItemList.h"
#include "TempRegistry.h"
#include "ZelTestConnection.h"

#include <sqlite3.h>

#include <map>
#include <string>
#include <vector>

class DatabasePairTest : public ZelDatabaseTest {
protected:
    DatabasePairTest()
    {
        AddContactLookups();
        for (Integer ID : {1, 2})
            AddContact(ID, u", FirstName, LastName, FileAs, LastEdit",
                       u", 'Ann" + IntToStr(ID) + u"', 'Lee', 'Lee, Ann" + IntToStr(ID) + u"', #5/1/2024#");
        ExecuteRaw(u"INSERT INTO Gift (GiftID, ContactID, GiftDate, Amount, LastEdit) "
                   u"VALUES (11, 1, #4/2/2024#, 25, #5/1/2024#)");
        ForceCopyFile(FFileName, Local);
        ForceCopyFile(FFileName, Remote);
        Sync.LocalMDB = Local;
        Sync.RemoteMDB = Remote;
        Sync.StartReplicationLife(true);
        Sync.OnYieldToUser = [this](ISynchronizer* Reviewed, bool) {
            auto* Table = dynamic_cast<TOrvTableSync*>(Reviewed);
            TSyncItemList* Items = Reviewed->GetSyncItemList();
            TOrvIntegerList* IDs = Reviewed->GetReconIDs();
            for (int I = 0; I < IDs->Count(); ++I) {
                const TSyncItem& Item = *Items->GetSyncItem((*IDs)[I]);
                Proposed[Utf16ToUtf8(Table->LocalTable->GetTableTypeStr(true))].push_back(
                    {Item.NumberID(), Item.Action});
            }
            if (DuringReview)
                DuringReview(*Table);
            return Accept;
        };
    }

    // One run; what each table proposed is in Proposed.
    void Run()
    {
        Proposed.clear();
        Sync.Synchronize(false);
    }

    // Runs SQL on one of the files without any rule of the partner database.
    static void Execute(const WideString& File, const WideString& SQL)
    {
        TADOConnection Raw(nullptr);
        Raw.SetConnectionString(MakeMDBConnectString(File, DefaultZelDatabasePassword(), false));
        Raw.Open();
        Raw.Execute(SQL);
    }

    // The rows of an engine query on a file, columns joined by "|", rows by ";".
    static std::string Rows(const WideString& File, const std::string& SQL)
    {
        TADOConnection Raw(nullptr);
        Raw.SetConnectionString(MakeMDBConnectString(File, DefaultZelDatabasePassword(), false));
        Raw.Open();
        sqlite3_stmt* Statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(Raw.Engine()->Handle(), SQL.c_str(), -1, &Statement, nullptr), SQLITE_OK) << SQL;
        std::string Out;
        while (sqlite3_step(Statement) == SQLITE_ROW) {
            if (!Out.empty())
                Out += ";";
            for (int C = 0; C < sqlite3_column_count(Statement); ++C) {
                const unsigned char* Text = sqlite3_column_text(Statement, C);
                Out += (C ? "|" : "") + std::string(Text ? reinterpret_cast<const char*>(Text) : "NULL");
            }
        }
        sqlite3_finalize(Statement);
        return Out;
    }

    // A file whole and without orphan rows.
    static void ExpectConsistent(const WideString& File)
    {
        EXPECT_EQ(Rows(File, "PRAGMA integrity_check"), "ok") << Utf16ToUtf8(File);
        EXPECT_EQ(Rows(File, "PRAGMA foreign_key_check"), "") << Utf16ToUtf8(File);
    }

    TTempRegistry Registry;
    TScopedEnv Config{"XDG_CONFIG_HOME", FFolder.File("config")};
    TScopedEnv Data{"XDG_DATA_HOME", FFolder.File("data")};
    WideString Local = FFolder.WideFile("Local.zel");
    WideString Remote = FFolder.WideFile("Remote.zel");
    TOrvZelSync Sync{nullptr};
    // Per table (type name without prefix): the items offered, with their actions.
    std::map<std::string, std::vector<std::pair<Integer, TSyncAction>>> Proposed;
    std::function<void(TOrvTableSync&)> DuringReview;
    // What every review answers: carry out the actions, or skip them all.
    bool Accept = true;
};
