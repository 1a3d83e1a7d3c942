/*
 * Shows the greetings display for a couple and compares its three lines, then opens the editor
 * with a double click, changes the spouse's name there and checks that the display follows.
 */
#include "OrvKivGreetingsEdit.h"

#include "OrvKivDisplayTestSupport.h"
#include "OrvKivEditNameAddressFrm.h"

#include <gtest/gtest.h>

class GreetingsDisplay : public ContactDisplayTest {};

TEST_F(GreetingsDisplay, ShowsTheDerivedNamesOfTheShownContact)
{
    AddSmiths();
    auto* Display = ShowDisplay<TOrvContactGreetingEdit>(300, 60);
    EXPECT_EQ(Utf16ToUtf8(Display->Text()), "Greeting:    \tAnn and Bob\r\nFull Name:  \tAnn and Bob Smith\r\n"
                                            "Short Name:\tAnn and Bob Smith");
    // None of the three lines holds a mail or web address, so no link may appear.
    EXPECT_TRUE(Display->Links().empty());
    ShowAndSaveTestArtifact(FForm, "OrvKivGreetingsEdit");

    // The names they come from are edited in the contact editor.
    WhenShown<TOrvEditContactForm>("", [](TOrvEditContactForm* Form) {
        TypeInto(Form->SpouseNameEdit, u"Robert");
        Form->OKBtn->Click();
    });
    // The handler above has to be in place before this message opens the editor. The position
    // packs y = 5 into the high word and x = 250 into the low one.
    SendMessageW(Display->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, (5 << 16) | 250);
    EXPECT_EQ(Utf16ToUtf8(Display->Text()), "Greeting:    \tAnn and Robert\r\nFull Name:  \tAnn and Robert Smith\r\n"
                                            "Short Name:\tAnn and Robert Smith");
}
