/*
 * Checks the shortening alone with a made-up measure, then the whole box on an opened database.
 * The second test compares the path label with the connection's file name, so it works for any
 * path length.
 */
#include "OrvZelAboutBox.h"

#include "OrvExtCtrls.h"
#include "ReportWindowTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(ShortenInTheMiddle, KeepsTheBeginningAndTheEndOfWhatDoesNotFit)
{
    // Every character one unit wide.
    const auto Measure = [](const WideString& Text) { return static_cast<int>(Text.size()); };
    // The widths cover an exact fit, spare room, an odd and an even cut, empty text, and a width
    // below that of the dots, where the room is negative.
    const struct {
        const char16_t* Text;
        int Width;
        const char16_t* Shown;
    } Cases[] = {
        {u"/home/al/Partners.zel", 21, u"/home/al/Partners.zel"},
        {u"/home/al/Partners.zel", 40, u"/home/al/Partners.zel"},
        {u"abcdefghij", 8, u"abc...ij"},
        {u"/home/al/Partners.zel", 15, u"/home/...rs.zel"},
        {u"", 0, u""},
        // Not even the dots fit: they are all that is left.
        {u"abcdef", 2, u"..."},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(ShortenInTheMiddle(Case.Text, Case.Width, Measure), Case.Shown)
            << Utf16ToUtf8(Case.Text) << " in " << Case.Width;
}

TEST_F(ReportWindowTest, TheAboutBoxShortensALongDatabasePathInTheMiddle)
{
    OpenData();
    // Set before the box is made, because the constructor copies the title into the label.
    Application()->SetTitle(u"OrvZel");
    TOrvZelAboutBox Box(nullptr);
    const WideString Path = ZelData->ZelConnection->MdbFileName();
    EXPECT_EQ(Box.PathLabel->Hint(), Path);
    const WideString Shown = Box.PathLabel->Caption();
    // A path that fits is shown whole and has no dots to look for. Otherwise the parts before and
    // after the dots must be the path's own start and end.
    if (Shown != Path) {
        const std::size_t Dots = Shown.find(u"...");
        ASSERT_NE(Dots, WideString::npos);
        EXPECT_EQ(Path.substr(0, Dots), Shown.substr(0, Dots));
        EXPECT_TRUE(Path.ends_with(Shown.substr(Dots + 3)));
    }
    EXPECT_EQ(Box.TitleLabel->Caption(), u"OrvZel");
    EXPECT_EQ(Box.VersionLabel->Caption().substr(0, 8), u"Version ");
    // The splash form that supplied the picture is already destroyed here, so this also shows that
    // the box keeps its own.
    EXPECT_NE(Box.ProgramImage->Picture()->Graphic(), nullptr);
    ShowAndSaveTestArtifact(Box, "OrvZelAboutBox");
}

} // namespace
