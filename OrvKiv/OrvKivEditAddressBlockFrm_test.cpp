/*
 * Tests the address block dialog in two ways: as a form that is prepared but never shown, to check
 * its notes and buttons, and as a modal run that stores a block. Both start from the Smiths' home
 * address, whose stored block equals the derived one.
 */
#include "OrvKivEditAddressBlockFrm.h"

#include "OrvKivDialogTestSupport.h"

#include <gtest/gtest.h>

namespace {

using AddressBlockDialog = ContactDialogTest;

TEST_F(AddressBlockDialog, NotesNameWhatTheBlockLacksAndSayWhenItIsTheDefault)
{
    AddSmiths();
    const WideString stored = Text(u"HomeAddressBlock");
    TOrvEditContactAddressBlockForm form(nullptr);
    // The form is not shown in this test, so its window is created by hand.
    form.HandleNeeded();
    form.Prepare(FContacts.get(), 1);
    EXPECT_EQ(form.Caption(), u"Ann and Bob Smith");
    EXPECT_EQ(form.DefaultMemo->Text(), stored);
    EXPECT_EQ(form.BlockMemo->Text(), stored);
    EXPECT_EQ(form.NotesMemo->Text(), u"Address block is set to default.");
    EXPECT_FALSE(form.DefaultBtn->Enabled());

    const struct {
        WideString Block;
        WideString Notes;
    } cases[] = {
        {u"Ann and Bob Smith\r\n12 Oak Lane\r\nSpringfield IL", u"Postal code is missing:\r\n62701\r\n"},
        {u"The Smiths\r\n12 Oak Lane\r\nSpringfield IL 62701", u"Address block is complete."},
        // Blanks inside a part do not count.
        {u"The Smiths\r\n12OakLane\r\nSpringfield IL 62701", u"Address block is complete."},
        {u"The Smiths", u"Street address is missing:\r\n12 Oak Lane\r\nCity is missing:\r\nSpringfield\r\n"
                        u"State/province is missing:\r\nIL\r\nPostal code is missing:\r\n62701\r\n"},
    };
    for (const auto& c : cases) {
        // Setting the text is enough to bring the notes up to date, because the memo reports it as
        // a change.
        form.BlockMemo->SetText(c.Block);
        EXPECT_EQ(form.NotesMemo->Text(), c.Notes) << Utf16ToUtf8(c.Block);
        EXPECT_TRUE(form.DefaultBtn->Enabled());
    }
    form.DefaultBtn->Click();
    EXPECT_EQ(form.BlockMemo->Text(), stored);
    EXPECT_EQ(form.NotesMemo->Text(), u"Address block is set to default.");
}

TEST_F(AddressBlockDialog, AStoredBlockShowsWithoutItsInspectionLineAndIsSavedTrimmedWithoutIt)
{
    AddSmiths();
    FContacts->Edit();
    // The postal code 62701 is left out on purpose, so that posting puts the inspection mark on
    // the block.
    SetText(u"HomeAddressBlock", u"The Smiths\r\n12 Oak Lane\r\nSpringfield IL");
    FContacts->Post();
    Reread();
    // The rest of the test means something only if the mark is really there.
    ASSERT_EQ(Text(u"HomeAddressBlock").substr(0, 5), u"*****");

    // Queued before the dialog opens, since the call below returns only once the dialog is closed.
    WhenShown<TOrvEditContactAddressBlockForm>(
        "OrvEditContactAddressBlockForm", [](TOrvEditContactAddressBlockForm* form) {
            EXPECT_EQ(form->BlockMemo->Text(), u"The Smiths\r\n12 Oak Lane\r\nSpringfield IL");
            EXPECT_EQ(form->NotesMemo->Text(), u"Postal code is missing:\r\n62701\r\n");
            // Blanks and line breaks surround the block; only those at its two ends may disappear
            // in the stored value.
            form->BlockMemo->SetText(u"\r\n  The Smiths\r\n12 Oak Lane\r\nSpringfield IL 62701 \r\n\r\n");
            form->OKBtn->Click();
        });
    EditContactAddressBlock(FContacts.get(), 1);
    Reread();
    EXPECT_EQ(Text(u"HomeAddressBlock"), u"The Smiths\r\n12 Oak Lane\r\nSpringfield IL 62701");
    EXPECT_TRUE(Field(u"HomeAddressBlockIsCustom")->AsBoolean());
}

} // namespace
