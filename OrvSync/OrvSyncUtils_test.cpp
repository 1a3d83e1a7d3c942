/*
 * Checks the file routines against real files in a temporary folder, and the time conversion
 * against a value worked out by hand.
 */
#include "OrvSyncUtils.h"

#include "OrvSysUtils.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

TEST(OrvSyncUtils, ACaseOnlyRenameGoesThroughAFreeIntermediateName)
{
    TTempFolder Temp;
    std::ofstream(Temp.File("Report.txt")) << "r";
    // Takes the first intermediate name, so the rename has to go on to Report_2.txt, which must be
    // gone again afterwards.
    std::ofstream(Temp.File("Report_1.txt")) << "taken";
    ForceRenameFile(Temp.WideFile("Report.txt"), Temp.WideFile("REPORT.TXT"));
    EXPECT_FALSE(fs::exists(Temp.File("Report.txt")));
    EXPECT_TRUE(fs::exists(Temp.File("REPORT.TXT")));
    EXPECT_TRUE(fs::exists(Temp.File("Report_1.txt")));
    EXPECT_FALSE(fs::exists(Temp.File("Report_2.txt")));
    try {
        ForceRenameFile(Temp.WideFile("none"), Temp.WideFile("other"));
        ADD_FAILURE();
    } catch (const EOSError& E) {
        EXPECT_NE(E.Message().find(u"Could not rename \""), WideString::npos);
    }
}

TEST(OrvSyncUtils, SizesAboveFourGigabytesAndMissingFiles)
{
    TTempFolder Temp;
    std::ofstream(Temp.File("big"));
    fs::resize_file(Temp.File("big"), 5'000'000'000ull); // sparse
    // A size that ignored the high half would come out as 705,032,704.
    EXPECT_EQ(SizeOfFile(Temp.WideFile("big")), 5'000'000'000LL);
    EXPECT_THROW(SizeOfFile(Temp.WideFile("missing")), EOrvGeneralError);
    EXPECT_EQ(ExtractExactFileName(Temp.WideFile("big")), u"big");
}

TEST(OrvSyncUtils, FileTimesBecomeDateTimesToTheMillisecond)
{
    // 2000-01-01 00:00:00.5 UTC; with TZ pinned to UTC no offset applies.
    setenv("TZ", "UTC", 1);
    tzset();
    // Seconds from 1970 to 2000 plus seconds from 1601 to 1970, in ticks of 100 ns; the last
    // 5,000,000 ticks are the half second.
    const Int64 Ticks = (946684800LL + 11644473600LL) * 10000000LL + 5000000LL;
    const FILETIME Time{static_cast<DWORD>(Ticks & 0xFFFFFFFF), static_cast<DWORD>(Ticks >> 32)};
    EXPECT_DOUBLE_EQ(FileTimeToSyncStamp(Time), 36526.0 + 0.5 / 86400);
}

} // namespace
