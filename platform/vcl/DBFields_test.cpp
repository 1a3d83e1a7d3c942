#include "DBTestDataSet.h"

#include "DateUtils.h"
#include "Streams.h"
#include "UnicodeText.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One record with a column of each type, open and in edit mode.
struct FieldsFixture : ::testing::Test {
    TTestDataSet Data;

    FieldsFixture()
    {
        Data.Columns = {{u"S", ftString, 10},   {u"W", ftWideString, 10}, {u"Small", ftSmallint},
                        {u"Wrd", ftWord},       {u"I", ftInteger},        {u"Big", ftLargeint},
                        {u"B", ftBoolean},      {u"F", ftFloat},          {u"C", ftCurrency},
                        {u"Bcd", ftBCD},        {u"D", ftDate},           {u"T", ftTime},
                        {u"DT", ftDateTime},    {u"Auto", ftAutoInc},     {u"Memo", ftMemo},
                        {u"Blob", ftBlob},      {u"Pic", ftGraphic}};
        Data.Rows.push_back(std::vector<Variant>(Data.Columns.size(), Null()));
        Data.Open();
        Data.Edit();
    }

    TField* F(const char16_t* Name) { return Data.FieldByName(Name); }
};

} // namespace

TEST_F(FieldsFixture, DefaultFieldsHaveTheClassAndLayoutOfTheirType)
{
    EXPECT_NE(dynamic_cast<TStringField*>(F(u"S")), nullptr);
    EXPECT_NE(dynamic_cast<TSmallintField*>(F(u"Small")), nullptr);
    EXPECT_NE(dynamic_cast<TCurrencyField*>(F(u"C")), nullptr);
    EXPECT_NE(dynamic_cast<TDateField*>(F(u"D")), nullptr);
    EXPECT_NE(dynamic_cast<TMemoField*>(F(u"Memo")), nullptr);
    EXPECT_NE(dynamic_cast<TGraphicField*>(F(u"Pic")), nullptr);
    EXPECT_EQ(F(u"S")->Size(), 10);
    EXPECT_EQ(F(u"S")->DisplayWidth(), 10);
    EXPECT_EQ(F(u"I")->Alignment(), taRightJustify);
    EXPECT_EQ(F(u"W")->Alignment(), taLeftJustify);
    EXPECT_EQ(F(u"I")->FieldNo(), 5);
    EXPECT_TRUE(F(u"Memo")->IsBlob());
    F(u"I")->SetDisplayLabel(u"Number");
    EXPECT_EQ(F(u"I")->DisplayName(), u"Number");
    EXPECT_EQ(F(u"S")->DisplayName(), u"S");
}

TEST_F(FieldsFixture, NumberFieldsTakeOnlyTheCharactersOfTheirNumbers)
{
    const struct {
        const char16_t* Field;
        const char16_t* Valid;
        const char16_t* Invalid;
    } Cases[] = {
        {u"I", u"0123456789+-", u".Eea \u00E9"},
        {u"F", u"09+-.Ee", u",x "},
        {u"C", u"09-.E", u"$x"},
        {u"Bcd", u"09+-.", u"Eex"},
        {u"W", u"a.\u0416 ", u""},
        {u"Memo", u"x\u4E2D", u""},
    };
    for (const auto& Case : Cases) {
        for (const char16_t* C = Case.Valid; *C != 0; ++C)
            EXPECT_TRUE(F(Case.Field)->IsValidChar(*C)) << Utf16ToUtf8(Case.Field) << " " << Utf16ToUtf8(WideString(1, *C));
        for (const char16_t* C = Case.Invalid; *C != 0; ++C)
            EXPECT_FALSE(F(Case.Field)->IsValidChar(*C)) << Utf16ToUtf8(Case.Field) << " " << Utf16ToUtf8(WideString(1, *C));
    }
}

TEST_F(FieldsFixture, ValuesSurviveTheirBuffers)
{
    F(u"S")->SetAsString(u"caf\u00E9");
    F(u"W")->SetAsString(u"\u0416\u4E2D");
    F(u"Small")->SetAsInteger(-5);
    F(u"Wrd")->SetAsInteger(65535);
    F(u"I")->SetAsInteger(123456);
    F(u"Big")->SetAsString(u"9000000000");
    F(u"B")->SetAsBoolean(true);
    F(u"F")->SetAsFloat(1.5);
    F(u"Bcd")->SetAsCurrency(Currency::FromRaw(12345));
    F(u"DT")->SetAsDateTime(EncodeDate(2003, 4, 5) + 0.5);
    F(u"D")->SetAsDateTime(EncodeDate(2003, 4, 5) + 0.5);
    F(u"T")->SetAsDateTime(EncodeDate(2003, 4, 5) + 0.5);
    Data.Post();

    EXPECT_EQ(Data.Rows[0][0].AsAnsiString(), "caf\xE9"); // the system code page's bytes
    EXPECT_EQ(F(u"S")->AsString(), u"caf\u00E9");
    EXPECT_EQ(F(u"W")->AsString(), u"\u0416\u4E2D");
    EXPECT_EQ(F(u"Small")->AsInteger(), -5);
    EXPECT_EQ(VarType(F(u"Small")->AsVariant()), varSmallint);
    EXPECT_EQ(F(u"Wrd")->AsInteger(), 65535);
    EXPECT_EQ(F(u"Big")->GetAsLargeInt(), 9000000000LL);
    EXPECT_TRUE(F(u"B")->AsBoolean());
    EXPECT_DOUBLE_EQ(F(u"F")->AsFloat(), 1.5);
    EXPECT_EQ(F(u"Bcd")->AsCurrency(), Currency::FromRaw(12345));
    EXPECT_DOUBLE_EQ(F(u"DT")->AsDateTime(), EncodeDate(2003, 4, 5) + 0.5);
    EXPECT_DOUBLE_EQ(F(u"D")->AsDateTime(), EncodeDate(2003, 4, 5)); // the day only
    EXPECT_DOUBLE_EQ(F(u"T")->AsDateTime(), 0.5);                    // the time only
    EXPECT_TRUE(F(u"C")->IsNull());
    EXPECT_TRUE(F(u"C")->AsVariant().IsNull());
    EXPECT_EQ(F(u"C")->AsString(), u"");
}

TEST_F(FieldsFixture, OutOfRangeAndUnreadableValuesAreRefused)
{
    struct Case {
        const char16_t* Field;
        const char16_t* Text;
        const char16_t* Message;
    };
    const Case cases[] = {
        {u"Small", u"40000", u"40000 is not a valid value for field 'Small'. The allowed range is -32768 to 32767"},
        {u"Wrd", u"-1", u"-1 is not a valid value for field 'Wrd'. The allowed range is 0 to 65535"},
        {u"I", u"12x", u"'12x' is not a valid integer value for field 'I'"},
        {u"F", u"abc", u"'abc' is not a valid floating point value for field 'F'"},
        {u"B", u"maybe", u"'maybe' is not a valid boolean value for field 'B'"},
    };
    for (const Case& c : cases) {
        try {
            F(c.Field)->SetAsString(c.Text);
            ADD_FAILURE() << "accepted";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
    }
    EXPECT_THROW(F(u"D")->SetAsString(u"not a date"), EConvertError);
    try {
        F(u"I")->AsBoolean();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), u"Cannot access field 'I' as type Boolean");
    }
}

TEST_F(FieldsFixture, TextsFollowFormatsAndHandlers)
{
    auto* i = static_cast<TIntegerField*>(F(u"I"));
    i->SetAsInteger(1234);
    i->SetDisplayFormat(u"#,##0");
    EXPECT_EQ(i->DisplayText(), u"1,234");
    EXPECT_EQ(i->Text(), u"1,234"); // the edit text falls back on the display picture
    i->SetEditFormat(u"0");
    EXPECT_EQ(i->Text(), u"1234");

    F(u"C")->SetAsFloat(2.5);
    EXPECT_EQ(F(u"C")->DisplayText(), u"$2.50");
    EXPECT_EQ(F(u"C")->Text(), u"2.50");

    auto* b = static_cast<TBooleanField*>(F(u"B"));
    b->SetDisplayValues(u"Yes;No");
    b->SetAsString(u"n");
    EXPECT_EQ(b->DisplayText(), u"No");
    b->SetAsString(u"YE");
    EXPECT_TRUE(b->AsBoolean());

    F(u"D")->SetAsString(u"4/5/2003");
    EXPECT_DOUBLE_EQ(F(u"D")->AsDateTime(), EncodeDate(2003, 4, 5));
    EXPECT_EQ(F(u"D")->DisplayText(), u"4/5/2003");
    static_cast<TDateTimeField*>(F(u"D"))->SetDisplayFormat(u"yyyy-mm-dd");
    EXPECT_EQ(F(u"D")->DisplayText(), u"2003-04-05");
    F(u"D")->SetAsString(u"");
    EXPECT_TRUE(F(u"D")->IsNull());

    EXPECT_EQ(F(u"Memo")->DisplayText(), u"(Memo)");
    F(u"Memo")->SetAsString(u"note");
    EXPECT_EQ(F(u"Memo")->DisplayText(), u"(MEMO)");
    EXPECT_EQ(F(u"Memo")->Text(), u"note");

    F(u"W")->SetAsString(u"abc");
    F(u"W")->OnGetText = [](TField* Sender, WideString& Text, bool DisplayText) {
        Text = (DisplayText ? u"show " : u"edit ") + Sender->AsString();
    };
    F(u"W")->OnSetText = [](TField* Sender, const WideString& Text) { Sender->SetAsString(Text + u"!"); };
    EXPECT_EQ(F(u"W")->DisplayText(), u"show abc");
    EXPECT_EQ(F(u"W")->Text(), u"edit abc");
    F(u"W")->SetText(u"x");
    EXPECT_EQ(F(u"W")->AsString(), u"x!");
}

TEST_F(FieldsFixture, ByteAndWideTextFieldsReadAndWriteNumbersAlike)
{
    struct Case {
        const char16_t* Text;
        bool AsBoolean;
    };
    const Case booleans[] = {{u"True", true}, {u"yes", true}, {u"t", true},
                             {u"No", false},  {u"x", false},   {u"", false}};
    for (const char16_t* name : {u"S", u"W"}) {
        SCOPED_TRACE(name[0] == u'S' ? "byte text" : "wide text");
        TField* text = F(name);
        text->SetAsInteger(-42);
        EXPECT_EQ(text->AsString(), u"-42");
        EXPECT_EQ(text->AsInteger(), -42);
        text->SetAsFloat(2.5);
        EXPECT_EQ(text->AsString(), u"2.5");
        EXPECT_DOUBLE_EQ(text->AsFloat(), 2.5);
        text->SetAsBoolean(false);
        EXPECT_EQ(text->AsString(), u"False");
        for (const Case& c : booleans) {
            text->SetAsString(c.Text);
            EXPECT_EQ(text->AsBoolean(), c.AsBoolean) << Utf16ToUtf8(c.Text);
        }
        text->SetAsString(u"12x");
        EXPECT_THROW(text->AsInteger(), EConvertError);
        EXPECT_THROW(text->AsFloat(), EConvertError);
        // A byte-string variant is read in the system code page, any other as text.
        text->SetAsVariant(Variant(AnsiString("caf\xE9")));
        EXPECT_EQ(text->AsString(), u"caf\u00E9");
        text->SetAsVariant(Variant(7));
        EXPECT_EQ(text->AsString(), u"7");
    }
}

TEST_F(FieldsFixture, AWideFieldIsAStringFieldThatStoresUtf16)
{
    auto* wide = dynamic_cast<TWideStringField*>(F(u"W"));
    ASSERT_NE(wide, nullptr);
    EXPECT_NE(dynamic_cast<TStringField*>(F(u"W")), nullptr);
    EXPECT_EQ(dynamic_cast<TWideStringField*>(F(u"S")), nullptr);
    EXPECT_TRUE(wide->ClassInfo().InheritsFrom(TStringField::StaticClassInfo()));
    EXPECT_EQ(wide->DataType(), ftWideString);
    EXPECT_EQ(wide->DisplayWidth(), 10);
    const TPropInfo* size = wide->ClassInfo().FindProperty(u"Size");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->Default, 20);

    wide->SetAsString(u"\u0416 caf\u00E9");
    F(u"S")->SetAsString(u"x");
    EXPECT_EQ(VarType(wide->AsVariant()), varOleStr);
    EXPECT_EQ(VarType(F(u"S")->AsVariant()), varString);
    // Its bytes are its text in the system code page.
    EXPECT_EQ(wide->GetAsAnsiString(), "? caf\xE9");
    wide->SetAsAnsiString("\xE9t\xE9");
    EXPECT_EQ(wide->GetAsWideString(), u"\u00E9t\u00E9");
    wide->Clear();
    EXPECT_EQ(wide->GetAsAnsiString(), "");

    // Made from its class, it keeps its own type and default size.
    std::unique_ptr<TComponent> made(TWideStringField::StaticClassInfo().CreateComponent(nullptr));
    auto* madeField = dynamic_cast<TWideStringField*>(made.get());
    ASSERT_NE(madeField, nullptr);
    EXPECT_EQ(madeField->DataType(), ftWideString);
    EXPECT_EQ(madeField->Size(), 20);
    EXPECT_THROW(madeField->SetSize(-1), EDatabaseError);
}

TEST_F(FieldsFixture, BlobsStreamTheirBytes)
{
    auto* blob = static_cast<TBlobField*>(F(u"Blob"));
    TMemoryStream in;
    const char bytes[] = {'\0', '\x01', '\xFF'};
    in.WriteBuffer(bytes, 3);
    in.SetPosition(0);
    blob->LoadFromStream(&in);
    EXPECT_EQ(blob->GetAsAnsiString(), AnsiString(bytes, 3));
    TMemoryStream out;
    blob->SaveToStream(&out);
    EXPECT_EQ(out.Size(), 3);
}

TEST(FieldBuffers, ConvertEveryTypeBothWays)
{
    struct Case {
        TFieldType Type;
        Variant Value;
    };
    const Case cases[] = {
        {ftString, Variant(AnsiString("ab"))}, {ftWideString, Variant(u"\u0416")},  {ftSmallint, Variant(std::int16_t(-3))},
        {ftWord, Variant(Word(7))},             {ftInteger, Variant(42)},              {ftAutoInc, Variant(43)},
        {ftLargeint, Variant(Int64(1) << 40)},  {ftBoolean, Variant(true)},            {ftFloat, Variant(0.25)},
        {ftCurrency, Variant(1.5)},             {ftBCD, Variant(Currency::FromRaw(5))}, {ftDateTime, VarFromDateTime(2.5)},
        {ftMemo, Variant(AnsiString("text"))},
    };
    for (const Case& c : cases) {
        alignas(16) unsigned char storage[64] = {};
        void* buffer = storage;
        // Construct the typed buffer the type needs.
        switch (c.Type) {
        case ftString:
        case ftMemo: buffer = new AnsiString; break;
        case ftWideString: buffer = new WideString; break;
        default: break;
        }
        ASSERT_TRUE(VariantToFieldBuffer(c.Type, c.Value, buffer)) << FieldTypeName(c.Type).size();
        Variant back;
        ASSERT_TRUE(FieldBufferToVariant(c.Type, buffer, back));
        EXPECT_TRUE(VarSameValue(back, c.Value)) << static_cast<int>(c.Type);
        if (c.Type == ftString || c.Type == ftMemo)
            delete static_cast<AnsiString*>(buffer);
        if (c.Type == ftWideString)
            delete static_cast<WideString*>(buffer);
    }
    Variant unused;
    EXPECT_FALSE(FieldBufferToVariant(ftUnknown, nullptr, unused));
}

// Fields A, B, C, D placed in a closed data set in that order.
struct FieldListFixture : ::testing::Test {
    TTestDataSet Data;
    TIntegerField* A = Add(u"A");
    TIntegerField* B = Add(u"B");
    TIntegerField* C = Add(u"C");
    TIntegerField* D = Add(u"D");

    FieldListFixture()
    {
        Data.Columns = {{u"A", ftInteger}, {u"B", ftInteger}, {u"C", ftInteger}, {u"D", ftInteger}};
        Data.Rows.push_back({Variant(1), Variant(2), Variant(3), Variant(4)});
    }

    TIntegerField* Add(const char16_t* Name)
    {
        auto* field = new TIntegerField(&Data);
        field->SetFieldName(Name);
        field->SetDataSet(&Data);
        return field;
    }

    // The list holds exactly these fields, and each knows its place.
    void ExpectOrder(std::initializer_list<TField*> Order)
    {
        ASSERT_EQ(Data.FieldCount(), static_cast<int>(Order.size()));
        int i = 0;
        for (TField* field : Order) {
            EXPECT_EQ(Data.Fields()[i], field) << i;
            EXPECT_EQ(field->Index(), i);
            EXPECT_EQ(Data.Fields().IndexOf(field), i);
            ++i;
        }
    }
};

TEST_F(FieldListFixture, EachFieldKnowsItsPlaceAsTheListChanges)
{
    ExpectOrder({A, B, C, D});
    D->SetIndex(0);
    ExpectOrder({D, A, B, C});
    A->SetIndex(99); // to the end
    ExpectOrder({D, B, C, A});
    delete B;
    ExpectOrder({D, C, A});
    C->SetDataSet(nullptr);
    ExpectOrder({D, A});
    EXPECT_EQ(C->Index(), -1);
    EXPECT_EQ(Data.Fields().IndexOf(C), -1);

    // A field of another data set is not in this list, whatever its place there.
    TTestDataSet other;
    C->SetDataSet(&other);
    EXPECT_EQ(C->Index(), 0);
    EXPECT_EQ(Data.Fields().IndexOf(C), -1);
    EXPECT_EQ(Data.Fields().IndexOf(nullptr), -1);
    delete C;

    // The data set finds each value in the slot of the field's place.
    Data.Open();
    EXPECT_EQ(D->AsInteger(), 4);
    EXPECT_EQ(A->AsInteger(), 1);
}
