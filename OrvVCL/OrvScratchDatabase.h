// For the tests of this folder: an empty database file without password in a
// fresh temporary folder, opened on a connection; both go with the object.
#pragma once

#include "OrvADOConnection.h"
#include "TempFolder.h"

struct TOrvScratchDatabase {
    TTempFolder Folder;
    TOrvMdbConnection Connection{nullptr};

    TOrvScratchDatabase()
    {
        const WideString File = Folder.WideFile("scratch.zel");
        TJetEngine::Create(File, u"");
        Connection.SetMdbFileName(File);
        Connection.Open();
    }
};
