/*
 * Checks a flash form's text, width, owner and cursor, both shown and suppressed. The tests read
 * the screen's cursor before a flash is made and expect the same one after it is freed, which
 * proves that pushes and pops balance.
 */
#include "OrvQVFlashMsg.h"

#include <gtest/gtest.h>

#include <memory>

TEST(OrvQVFlashMsg, AFlashShowsItsTextWithTheHourglassAndWidensForALongerText)
{
    const TCursor Before = Screen()->Cursor();
    {
        // The inner scope frees the flashes before the last check of the cursor.
        std::unique_ptr<TOrvFlashForm> Flash(FlashMessage(u"Connecting..."));
        EXPECT_EQ(GetFlash(Flash.get()), u"Connecting...");
        EXPECT_TRUE(Flash->Showing());
        EXPECT_EQ(Flash->Owner(), Application());
        EXPECT_EQ(Screen()->Cursor(), crHourGlass);
        const int Width = Flash->Width();
        EXPECT_EQ(Width, 216);

        // Eighty wide letters make the text surely wider than the form, and the Cyrillic ones take
        // the measuring beyond ASCII.
        const WideString Long =
            u"Reading Translation Info for /home/\u0410\u043D\u044F/" + WideString(80, u'W') + u".orv";
        UpdateFlash(Flash.get(), Long);
        EXPECT_EQ(GetFlash(Flash.get()), Long);
        const int Widened = Flash->Width();
        EXPECT_GT(Widened, Width);
        UpdateFlash(Flash.get(), u"Done");
        // The short text must leave the width gained from the long one.
        EXPECT_EQ(Flash->Width(), Widened);

        // A second flash while the first is open gets a name of its own.
        std::unique_ptr<TOrvFlashForm> Inner(FlashMessage(u"Opening tables"));
        EXPECT_NE(Inner->Name(), Flash->Name());
        EXPECT_EQ(GetFlash(Inner.get()), u"Opening tables");
    }
    EXPECT_EQ(Screen()->Cursor(), Before);
}

TEST(OrvQVFlashMsg, ASuppressedFlashIsNeverShownButKeepsTheHourglassUntilFreed)
{
    // The switch is global, so the test first makes sure that it starts off.
    ASSERT_FALSE(SuppressFlashMessages());
    const TCursor Before = Screen()->Cursor();
    SetSuppressFlashMessages(true);
    std::unique_ptr<TOrvFlashForm> Flash(FlashMessage(u"Upgrading the database"));
    UpdateFlash(Flash.get(), u"Compacting the database");
    // Switched back before the checks, so a failing one cannot leave it on for other tests. The
    // existing form stays hidden, as the switch is read only when a flash is made.
    SetSuppressFlashMessages(false);
    EXPECT_FALSE(Flash->Visible());
    EXPECT_EQ(GetFlash(Flash.get()), u"Compacting the database");
    EXPECT_EQ(Screen()->Cursor(), crHourGlass);
    Flash.reset();
    EXPECT_EQ(Screen()->Cursor(), Before);
}
