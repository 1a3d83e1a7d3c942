/*
 * Checks how the layer's fields turn wide text into stored bytes and back, and how its free
 * routines treat other fields. The fixture keeps one record in edit mode; a test writes through
 * the field, and StoredBytes() posts the record to show the bytes that reached the row. Tests that
 * set no encoding mode rely on the field's default, which is UTF-8. The date field test at the end
 * builds its own data set.
 */
#include "OrvDB.h"

#include "DBTestDataSet.h"
#include "DateUtils.h"
#include "OrvSysUtils.h"

#include <gtest/gtest.h>

namespace {

// One record with a byte-string column held by a TOrvStringField, a wide
// column and an integer column, in edit mode.
struct OrvDBFixture : ::testing::Test {
    TTestDataSet Data;
    TOrvStringField* Text;

    // The fields are attached before the data set opens. The wide and integer ones are made from
    // the standard class for their type, passed through GetOrvFieldClass, which gives the layer's
    // class where there is one.
    OrvDBFixture()
    {
        Data.Columns = {{u"Text", ftString, 50}, {u"Wide", ftWideString, 50}, {u"Number", ftInteger}};
        Data.Rows.push_back({Null(), Null(), Variant(7)});
        Text = new TOrvStringField(&Data);
        Text->SetFieldName(u"Text");
        Text->SetDataSet(&Data);
        for (const char16_t* name : {u"Wide", u"Number"}) {
            auto* field = static_cast<TField*>(GetOrvFieldClass(DefaultFieldClass(name[0] == u'W' ? ftWideString : ftInteger))
                                                   ->CreateComponent(&Data));
            field->SetFieldName(name);
            field->SetDataSet(&Data);
        }
        Data.Open();
        Data.Edit();
    }

    // Posting moves the edited value into Rows. Edit mode is entered again so that the caller can
    // go on writing.
    AnsiString StoredBytes()
    {
        Data.Post();
        Data.Edit();
        return Data.Rows[0][0].AsAnsiString();
    }
};

} // namespace

TEST_F(OrvDBFixture, EveryEncodingModeRoundTrips)
{
    struct Case {
        TOrvStringFieldEncodingMode Mode;
        Word CodePage;
        const char16_t* Text;
        const char* Stored; // nullptr: not checked
    };
    // In the safe mode a byte from 0x80 up becomes 0x80 followed by a byte without the high bit:
    // E9 gives 80 69 and C6 gives 80 46. The euro sign, itself 80 in code page 1252, is written 80
    // 80, which avoids a zero byte.
    const Case cases[] = {
        {emNone, 0, u"caf\u00E9 \u20AC", "caf\xE9 \x80"},
        {emUTF8, 0, u"\u00E9", "\xC3\xA9"},
        {emUTF8, 0, u"\u0416\u4E2D \U0001F600", nullptr},
        {emUTF7, 0, u"\u0416\u4E2D \u00E9", nullptr},
        {emFixedCodePage, 1251, u"\u0416\u0438\u0437\u043D\u044C", "\xC6\xE8\xE7\xED\xFC"},
        {emFixedCodePage_Safe, 1252, u"\u00E9", "\x80\x69"},
        {emFixedCodePage_Safe, 1252, u"\u20AC", "\x80\x80"},
        {emFixedCodePage_Safe, 1251, u"a\u0416", "a\x80\x46"},
    };
    for (const Case& c : cases) {
        Text->SetEncodingMode(c.Mode);
        // Code page 0 marks a case whose mode uses none, and leaves the field's setting as it was.
        if (c.CodePage)
            Text->SetFixedCodePage(c.CodePage);
        // After the first case the field still holds bytes of the previous encoding. Clearing lets
        // the write start from a null field.
        Text->Clear();
        Text->SetAsWideString(c.Text);
        const AnsiString stored = StoredBytes();
        if (c.Stored) {
            EXPECT_EQ(stored, c.Stored) << "mode " << c.Mode;
        }
        EXPECT_EQ(Text->GetAsWideString(), c.Text) << "mode " << c.Mode;
        EXPECT_EQ(Text->AsString(), c.Text);
        EXPECT_EQ(GetWideDisplayText(Text), c.Text);
        EXPECT_EQ(Text->AsVariant().AsWideString(), c.Text);
        EXPECT_EQ(VarType(Text->AsVariant()), varOleStr);
        // The cast to unsigned matters: where char is signed, a high byte is negative and would
        // pass the comparison unnoticed.
        if (c.Mode == emFixedCodePage_Safe) {
            for (char b : stored)
                EXPECT_LE(static_cast<unsigned char>(b), 0x80);
        }
    }
}

TEST_F(OrvDBFixture, MalformedUtf8ReadsWithReplacementsAndIsKeptUntilEdited)
{
    // C3 opens a two-byte sequence, but "(" cannot continue it. Only the C3 is replaced, and the
    // "(" is kept.
    Text->SetAsAnsiString("ok\xC3(");
    EXPECT_EQ(Text->GetAsWideString(), u"ok\uFFFD(");
    // A control writing back what it shows leaves the bytes alone.
    SetWideText(Text, GetWideText(Text));
    // Had the shown text been encoded again, the replacement character would be stored as EF BF BD
    // in place of C3.
    EXPECT_EQ(StoredBytes(), "ok\xC3(");
    SetAsWideString(Text, u"ok!");
    EXPECT_EQ(StoredBytes(), "ok!");
}

TEST_F(OrvDBFixture, Utf7ThatDoesNotDecodeFallsBackToTheConversionCodePage)
{
    Text->SetEncodingMode(emUTF7);
    // "+" opens an encoded run in UTF-7 and E9 is not a seven-bit character, so decoding fails and
    // the whole text, plus sign included, is read by code page.
    Text->SetAsAnsiString("a+\xE9");
    EXPECT_EQ(Text->GetAsWideString(), u"a+\u00E9");
}

TEST_F(OrvDBFixture, RawVariantAccessGivesTheStoredBytes)
{
    Text->SetAsWideString(u"\u00E9");
    Text->SetRawVariantAccess(true);
    EXPECT_EQ(VarType(Text->AsVariant()), varString);
    EXPECT_EQ(Text->AsVariant().AsAnsiString(), "\xC3\xA9");
    // A raw write stores the bytes unconverted. Read as UTF-8 once raw access is off, C3 B6 is
    // U+00F6.
    Text->SetAsVariant(Variant(AnsiString("\xC3\xB6")));
    Text->SetRawVariantAccess(false);
    EXPECT_EQ(Text->GetAsWideString(), u"\u00F6");
    Text->SetAsVariant(Null());
    EXPECT_TRUE(Text->AsVariant().IsNull());
}

TEST_F(OrvDBFixture, FixedCodePageHasANameWhenTheTableKnowsIt)
{
    Text->SetFixedCodePageEnum(fcpCyrillic);
    EXPECT_EQ(Text->FixedCodePage(), 1251);
    Text->SetFixedCodePage(437);
    EXPECT_EQ(Text->FixedCodePageEnum(), fcpOther);
    // fcpOther names no particular page, so setting it keeps 437.
    Text->SetFixedCodePageEnum(fcpOther);
    EXPECT_EQ(Text->FixedCodePage(), 437);
    const TPropInfo* prop = Text->ClassInfo().FindProperty(u"FixedCodePage");
    EXPECT_FALSE(IsStoredProp(Text, *prop));
    // The number is streamed only when the mode makes use of it.
    Text->SetEncodingMode(emFixedCodePage);
    EXPECT_TRUE(IsStoredProp(Text, *prop));
}

TEST_F(OrvDBFixture, UnknownModesAndMalformedSafeTextRaise)
{
    // The setter accepts the unknown value; the error comes when text has to be converted.
    Text->SetEncodingMode(static_cast<TOrvStringFieldEncodingMode>(9));
    EXPECT_THROW(Text->SetAsWideString(u"x"), EOrvInternalError);
    // 0x80 announces a second byte, and here the text ends after it.
    EXPECT_THROW(SafeStringToWideStringEx("a\x80", 1252), ERangeError);
}

TEST_F(OrvDBFixture, LayerRoutinesServeAnyField)
{
    TField* wide = Data.FieldByName(u"Wide");
    TField* number = Data.FieldByName(u"Number");
    EXPECT_NE(dynamic_cast<TOrvWideStringField*>(wide), nullptr);
    EXPECT_EQ(GetAsWideString(wide), u"");
    EXPECT_EQ(GetAsWideString(number), u"7");
    SetWideText(number, u"12");
    EXPECT_EQ(number->AsInteger(), 12);
    // The flag separates the text shown in a cell from the text offered for editing, so the two
    // routines below must pass different values.
    wide->OnGetText = [](TField*, WideString& Text, bool DisplayText) { Text = DisplayText ? u"shown" : u"edited"; };
    EXPECT_EQ(wide->DisplayText(), u"shown");
    EXPECT_EQ(GetWideDisplayText(wide), u"shown");
    EXPECT_EQ(GetWideText(wide), u"edited");

    EXPECT_EQ(GetOrvFieldClass(&TDateField::StaticClassInfo()), &TOrvDateField::StaticClassInfo());
    EXPECT_EQ(GetOrvFieldClass(&TStringField::StaticClassInfo()), &TOrvStringField::StaticClassInfo());
    // A class without a counterpart in the layer comes back unchanged.
    EXPECT_EQ(GetOrvFieldClass(&TIntegerField::StaticClassInfo()), &TIntegerField::StaticClassInfo());
}

TEST(OrvDateFields, ReadTextInTheThreadLocaleAndClearOnEmpty)
{
    TTestDataSet data;
    data.Columns = {{u"When", ftDate}};
    data.Rows.push_back({VarFromDateTime(1000)});
    auto* when = new TOrvDateField(&data);
    when->SetFieldName(u"When");
    when->SetDataSet(&data);
    data.Open();
    data.Edit();
    when->SetAsString(u"12/31/2004");
    EXPECT_DOUBLE_EQ(when->AsDateTime(), EncodeDate(2004, 12, 31));
    EXPECT_THROW(when->SetAsString(u"someday"), EConvertError);
    when->SetAsString(u"");
    // Empty text makes the field null instead of raising as unreadable text does.
    EXPECT_TRUE(when->IsNull());
}
