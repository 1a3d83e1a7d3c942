#include "OrvKivGreetingsEdit.h"

#include "OrvKivDisplayTestSupport.h"

#include <gtest/gtest.h>

class GreetingsDisplay : public ContactDisplayTest {};

TEST_F(GreetingsDisplay, ShowsTheDerivedNamesOfTheShownContact)
{
    AddSmiths();
    auto* Display = ShowDisplay<TOrvContactGreetingEdit>(300, 60);
    EXPECT_EQ(Utf16ToUtf8(Display->Text()), "Greeting:    \tAnn and Bob\r\nFull Name:  \tAnn and Bob Smith\r\n"
                                            "Short Name:\tAnn and Bob Smith");
    EXPECT_TRUE(Display->Links().empty());
    ShowAndSaveTestArtifact(FForm, "OrvKivGreetingsEdit");
}
