#include "Tapi.h"

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {
// Puts fake xdg-mime and xdg-open first on PATH: xdg-mime names a handler
// when Handler is not empty; xdg-open writes its argument to opened.txt.
struct FakeDesktop {
    TTempFolder Folder;
    std::string SavedPath = std::getenv("PATH") ? std::getenv("PATH") : "";

    explicit FakeDesktop(const std::string& Handler)
    {
        Script("xdg-mime", Handler.empty() ? "exit 0" : "echo " + Handler);
        Script("xdg-open", "printf '%s' \"$1\" > '" + Folder.File("opened.tmp") + "' && mv '" +
                               Folder.File("opened.tmp") + "' '" + Folder.File("opened.txt") + "'");
        ::setenv("PATH", (Folder.Path() + ":" + SavedPath).c_str(), 1);
    }
    ~FakeDesktop() { ::setenv("PATH", SavedPath.c_str(), 1); }

    void Script(const std::string& Name, const std::string& Body)
    {
        const std::string Path = Folder.File(Name);
        std::ofstream(Path) << "#!/bin/sh\n" << Body << "\n";
        ::chmod(Path.c_str(), 0700);
    }

    std::string Opened()
    {
        for (int I = 0; I < 200; ++I) {
            std::ifstream In(Folder.File("opened.txt"));
            if (In) {
                std::string Text;
                std::getline(In, Text);
                return Text;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {};
    }
};
} // namespace

TEST(Tapi, NumberGoesToTheDesktopAsTelAddress)
{
    FakeDesktop Desktop("dialer.desktop");
    EXPECT_TRUE(TelephonyAvailable());
    EXPECT_EQ(tapiRequestMakeCallW(u"+1 555-0100 #2", u"OrvZel", u"Ann", u""), 0);
    EXPECT_EQ(Desktop.Opened(), "tel:+1555-0100%232");
}

TEST(Tapi, RefusedNumbersAndMissingHandler)
{
    FakeDesktop Desktop("dialer.desktop");
    EXPECT_EQ(tapiRequestMakeCallW(u"", u"", u"", u""), TAPIERR_INVALPOINTER);
    EXPECT_EQ(tapiRequestMakeCallW(u"555;rm -rf", u"", u"", u""), TAPIERR_INVALDESTADDRESS);
    EXPECT_EQ(tapiRequestMakeCallW(u"--help", u"", u"", u""), TAPIERR_INVALDESTADDRESS);
    FakeDesktop Nothing("");
    EXPECT_FALSE(TelephonyAvailable());
    EXPECT_EQ(tapiRequestMakeCallW(u"555-0100", u"", u"", u""), TAPIERR_NOREQUESTRECIPIENT);
}
