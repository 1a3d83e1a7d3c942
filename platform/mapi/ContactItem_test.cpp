/*
 * Checks that contacts survive the way through their vCard file. The first test fills the names of
 * the contact map and reads them back from disk; the second changes a card in another program's
 * style and searches the raw text for the lines that had to stay; the third works in memory only
 * and checks that empty values take their properties out of the card.
 */
#include "ContactItem.h"

#include "TempFolder.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

namespace {

TMapiFolder ContactsFolderIn(const TTempFolder& Temp)
{
    return {u"Personal Folders/Contacts", Temp.WidePath()};
}

} // namespace

TEST(ContactItem, EveryPropertyComesBackAsWritten)
{
    TTempFolder Temp;
    TContactItem Item = TContactItem::Create(ContactsFolderIn(Temp));
    int N = 0;
    // Each value holds characters that vCard escapes and ends in a letter that moves on with N, so
    // a value stored under a neighbouring name shows up. FullName is left out because Save makes
    // it from the names, Categories because its commas separate entries.
    for (const WideString& Name : ContactItemPropertyNames())
        if (Name != u"FullName" && Name != u"Categories")
            Item.Set(Name, Name + u", ;\\ " + static_cast<char16_t>(u'a' + N++ % 26));
    Item.Set(u"Categories", u"Friends, Church; East");
    Item.SetDate(u"Birthday", {0, 2, 29});
    Item.SetDate(u"Anniversary", {1990, 6, 1});
    Item.SetUserProperty(u"OrvZel.7.ID", olUserNumber, u"42");
    Item.Save();

    const TContactItem Back = TContactItem::Load(Item.Folder(), Item.FileName());
    // Restarted so that this loop builds the same letters in the same order as the writing one.
    N = 0;
    for (const WideString& Name : ContactItemPropertyNames())
        if (Name != u"FullName" && Name != u"Categories") {
            EXPECT_EQ(Back.Get(Name), Name + u", ;\\ " + static_cast<char16_t>(u'a' + N++ % 26)) << Utf16ToUtf8(Name);
        }
    EXPECT_EQ(Back.Get(u"Categories"), u"Friends, Church; East");
    EXPECT_EQ(Back.GetDate(u"Birthday"), (TPartialDate{0, 2, 29}));
    EXPECT_EQ(Back.GetDate(u"Anniversary"), (TPartialDate{1990, 6, 1}));
    EXPECT_EQ(Back.GetUserProperty(u"OrvZel.7.ID"), u"42");
    EXPECT_FALSE(Back.HasUserProperty(u"OrvZel.8.ID"));
    EXPECT_EQ(Back.LastModificationTime(), ItemFileModified(Item.Folder(), Item.FileName()));
}

TEST(ContactItem, RewritingKeepsWhatItDoesNotKnow)
{
    TTempFolder Temp;
    const TMapiFolder Folder = ContactsFolderIn(Temp);
    // TYPE is in upper case and FN is missing, so reading has to ignore case and Save has to add
    // the name.
    WriteItemFile(Folder, u"other.vcf",
                  "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;Anna;;;\r\nTEL;TYPE=HOME:555-1\r\n"
                  "X-SOMEAPP-FLAG;X-Q=1:yes\\, really\r\nPHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\nEND:VCARD\r\n");
    TContactItem Item = TContactItem::Load(Folder, u"other.vcf");
    EXPECT_EQ(Item.Get(u"HomeTelephoneNumber"), u"555-1");
    Item.Set(u"FirstName", u"Anne");
    Item.Set(u"MobileTelephoneNumber", u"555-2");
    Item.Save();
    const std::string Text = ReadItemFile(Folder, u"other.vcf");
    EXPECT_NE(Text.find("X-SOMEAPP-FLAG;X-Q=1:yes\\, really\r\n"), std::string::npos) << Text;
    EXPECT_NE(Text.find("PHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\n"), std::string::npos) << Text;
    EXPECT_NE(Text.find("FN:Anne Smith\r\n"), std::string::npos) << Text;
    const TContactItem Back = TContactItem::Load(Folder, u"other.vcf");
    EXPECT_EQ(Back.Get(u"HomeTelephoneNumber"), u"555-1");
    EXPECT_EQ(Back.Get(u"MobileTelephoneNumber"), u"555-2");
    EXPECT_EQ(Back.Get(u"FirstName"), u"Anne");
}

TEST(ContactItem, ClearingAValueRemovesItsProperty)
{
    TTempFolder Temp;
    TContactItem Item = TContactItem::Create(ContactsFolderIn(Temp));
    Item.Set(u"HomeAddressCity", u"Town");
    Item.Set(u"Email1Address", u"a@b");
    Item.SetDate(u"Birthday", {1970, 1, 2});
    // The city is the only filled component, so clearing it has to take the whole ADR away.
    Item.Set(u"HomeAddressCity", u"");
    Item.Set(u"Email1Address", u"");
    Item.SetDate(u"Birthday", {});
    EXPECT_EQ(Item.Card.Find("ADR"), nullptr);
    EXPECT_EQ(Item.Card.Find("EMAIL"), nullptr);
    EXPECT_EQ(Item.Card.Find("BDAY"), nullptr);
    EXPECT_THROW(Item.Get(u"NoSuchProperty"), EMapiStoreError);
}
