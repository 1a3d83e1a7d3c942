// make_zel_test_template FILE: the empty partner database the database tests
// copy (see NewDatabaseTemplate in ZelTestConnection.h), made once per test
// run instead of once per test program. A template left by an earlier run is
// replaced, so it always has the schema of this build.
#include "JetEngine.h"
#include "LastError.h"
#include "NewOrvZel.h"
#include "OrvSysUtils.h"
#include "SysUtils.h"
#include "UnicodeText.h"
#include "ZelConnection.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_zel_test_template FILE\n");
        return 2;
    }
    const WideString file = Utf8ToUtf16(argv[1]);
    try {
        if (WideFileExists(file) && !WideDeleteFile(file))
            RaiseLastOSError(static_cast<int>(GetLastError()));
        CreateOrvZelSchema(file, DefaultZelDatabasePassword());
        // The welcome screen counts as seen, so that a test that opens a copy
        // in the main window does not stop at it; its own test says otherwise.
        TJetEngine::Open(file, DefaultZelDatabasePassword(), false)
            ->Execute(u"INSERT INTO Property (PropertyID, PropName, PropValue, LastEdit) "
                      u"VALUES (1, 'WelcomeScreen', '1', Now())");
    } catch (const Exception& e) {
        std::fprintf(stderr, "make_zel_test_template: %s\n", Utf16ToUtf8(e.Message()).c_str());
        return 1;
    }
    return 0;
}
