/*
 * Runs real copies in a temporary folder and checks what the calling thread gets from them.
 * NewCopies writes the sources and builds the jobs, the constructor of TCopiesAhead starts them,
 * and Take collects each outcome. One test mixes failing copies with good ones; the other destroys
 * the object early and looks at the files left behind.
 */
#include "CopiesAhead.h"

#include "SysUtils.h"
#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

std::string Contents(const std::string& Path)
{
    std::ifstream File(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(File), {}};
}

struct CopiesAhead : ::testing::Test {
    // Sources s0..s<Count-1> of distinct contents, each to be copied to a new t<i>.
    std::vector<TCopyJob> NewCopies(int Count, std::size_t Size)
    {
        std::vector<TCopyJob> Jobs;
        for (int I = 0; I < Count; ++I) {
            const std::string Name = std::to_string(I);
            // The stream is a temporary, closed at the end of this statement, so the source is
            // complete before its job exists. File 0 holds 'a' throughout, file 27 holds 'b'.
            std::ofstream(Temp.File("s" + Name), std::ios::binary) << std::string(Size, static_cast<char>('a' + I % 26));
            Jobs.push_back({Temp.WideFile("s" + Name), Temp.WideFile("t" + Name), {}});
        }
        return Jobs;
    }
    TTempFolder Temp;
    TCopyProgress Unwatched;
};

TEST_F(CopiesAhead, EachOutcomeIsTakenInItsTurnWithTheCopysOwnError)
{
    std::vector<TCopyJob> Jobs = NewCopies(6, 1000);
    fs::remove(Temp.File("s2"));
    // The scan found no t4, but one is there now: it must not be replaced.
    std::ofstream(Temp.File("t4")) << "someone else's";
    // Workers start in this constructor, so the missing s2 and the foreign t4 must be in place
    // before it.
    TCopiesAhead Copies(std::move(Jobs));
    for (std::size_t I = 0; I < 6; ++I) {
        const std::string Name = std::to_string(I);
        if (I == 2) {
            EXPECT_THROW(Copies.Take(I, Unwatched), Exception);
        } else if (I == 4) {
            EXPECT_THROW(Copies.Take(I, Unwatched), ETargetChanged);
            EXPECT_EQ(Contents(Temp.File("t4")), "someone else's");
        } else {
            Copies.Take(I, Unwatched);
            EXPECT_EQ(Contents(Temp.File("t" + Name)), Contents(Temp.File("s" + Name)));
            EXPECT_EQ(fs::last_write_time(Temp.File("t" + Name)), fs::last_write_time(Temp.File("s" + Name)));
        }
    }
}

TEST_F(CopiesAhead, CopiesStoppedBeforeTheirTurnLeaveWholeFilesOrNone)
{
    const int Count = 40;
    {
        TCopiesAhead Copies(NewCopies(Count, 3 * CopyBlockSize + 5));
        // Taking the first copy guarantees one finished target; the closing brace then stops the
        // others wherever they are.
        Copies.Take(0, Unwatched);
    }
    int Made = 0;
    for (const auto& Entry : fs::directory_iterator(Temp.Path())) {
        const std::string Name = Entry.path().filename().string();
        ASSERT_TRUE(Name[0] == 's' || Name[0] == 't') << Name;
        if (Name[0] == 't') {
            ++Made;
            // A partly written target would be shorter than its source and fail here.
            EXPECT_EQ(Contents(Entry.path().string()), Contents(Temp.File("s" + Name.substr(1)))) << Name;
        }
    }
    EXPECT_GE(Made, 1);
}

} // namespace
