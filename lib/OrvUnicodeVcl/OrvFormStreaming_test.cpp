/*
 * Streams a small component out to form text and back, to fix which companions are written and
 * which older forms are still read. Write and Text take a component through the binary form to
 * readable text; ReadText goes the other way. ReadByteLists builds the binary form by hand, so
 * that it can put raw bytes into a list under a chosen name.
 */
#include "OrvFormStreaming.h"

#include "FormText.h"
#include "OrvClasses.h"
#include "Reader.h"
#include "Writer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// A component with a wide list, a wide text and a wide character, defining
// their companions the way every Unicode control does.
class TWideThing : public TComponent {
public:
    explicit TWideThing(TComponent* AOwner) : TComponent(AOwner) {}

    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo()
    {
        // Built on the first call and shared by all instances. Letter has the default 0, so a zero
        // Letter is left out of the stream. Items has no setter: its lines are streamed as nested
        // properties such as Items.WideStrings.
        static const TClassInfo Info = TClassInfoBuilder<TWideThing>(u"TWideThing", &TComponent::StaticClassInfo())
            .Property(u"Caption", TypeInfoWideString(), &TWideThing::Caption, &TWideThing::Caption)
            .Property(u"Letter", TypeInfoWideChar(), &TWideThing::Letter, &TWideThing::Letter).Default(0)
            .Property(u"Items", ClassTypeInfo<TPersistent>(), &TWideThing::ItemsObject, nullptr)
            .Build();
        return Info;
    }
    // The getter is const, but reading a stream changes the list through this pointer, hence the
    // cast.
    TOrvStrings* ItemsObject() const { return const_cast<TOrvStringList*>(&Items); }

    WideString Caption;
    WideChar Letter = 0;
    TOrvStringList Items;

protected:
    void DefineProperties(TFiler* Filer) override
    {
        TComponent::DefineProperties(Filer);
        OrvPersistent_AfterInherited_DefineProperties(Filer, this);
    }
};

std::string Text(TMemoryStream& Binary)
{
    Binary.SetPosition(0);
    TMemoryStream Output;
    ObjectBinaryToText(&Binary, &Output);
    return std::string(reinterpret_cast<const char*>(Output.Memory()), static_cast<std::size_t>(Output.Size()));
}

std::string Write(TWideThing& Thing, TWideThing* Ancestor = nullptr)
{
    Thing.SetName(u"T");
    TMemoryStream Binary;
    TWriter Writer(&Binary);
    Writer.WriteDescendent(&Thing, Ancestor);
    return Text(Binary);
}

void ReadText(const std::string& FormText, TWideThing& Thing)
{
    TMemoryStream Source;
    Source.WriteBuffer(FormText.data(), static_cast<int>(FormText.size()));
    Source.SetPosition(0);
    TMemoryStream Binary;
    ObjectTextToBinary(&Source, &Binary);
    Binary.SetPosition(0);
    TReader Reader(&Binary);
    Reader.ReadRootComponent(&Thing);
}

void AddBytes(TWriter& Writer, const std::string& Bytes)
{
    Writer.WriteValue(vaString);
    // The length is a single byte, so Bytes must not be longer than 255; 256 would be stored as
    // length 0.
    const Byte Length = static_cast<Byte>(Bytes.size());
    Writer.Write(&Length, 1);
    Writer.Write(Bytes.data(), static_cast<int>(Bytes.size()));
}

// A stream whose list properties hold raw byte strings, as older writers stored them.
void ReadByteLists(TWideThing& Thing, const std::vector<std::pair<WideString, std::vector<std::string>>>& Lists)
{
    TMemoryStream Binary;
    TWriter Writer(&Binary);
    // The layout of a component: signature, class name, component name, then the properties, each
    // a name and a value.
    Writer.WriteSignature();
    Writer.WriteName(u"TWideThing");
    Writer.WriteName(u"T");
    for (const auto& [Name, Items] : Lists) {
        Writer.WriteName(Name);
        Writer.WriteListBegin();
        for (const std::string& Item : Items)
            AddBytes(Writer, Item);
        Writer.WriteListEnd();
    }
    // The first end closes the property list, the second the list of child components, which is
    // empty here.
    Writer.WriteListEnd();
    Writer.WriteListEnd();
    Binary.SetPosition(0);
    TReader Reader(&Binary);
    Reader.ReadRootComponent(&Thing);
}
} // namespace

TEST(OrvFormStreaming, WideListsStoreUtf7CompanionOnlyForTextsBeyondAscii)
{
    TWideThing Both(nullptr);
    Both.Items.Add(u"x");
    Both.Items.Add(u"\u00FC");
    const std::string Written = Write(Both);
    // U+00FC is 252 in the form text. In UTF-7 its bits 0000000011111100, padded to 18, split into
    // 0, 15 and 48, the Base64 letters A, P and w. The plain x is in the companion as well, since
    // that holds the whole list.
    EXPECT_EQ(Written, "object T: TWideThing\r\n"
                       "  Items.WideStrings = (\r\n"
                       "    'x'\r\n"
                       "    #252)\r\n"
                       "  Items.WideStrings_UTF7 = (\r\n"
                       "    'x'\r\n"
                       "    '+APw')\r\n"
                       "end\r\n");
    TWideThing Copy(nullptr);
    ReadText(Written, Copy);
    EXPECT_TRUE(Copy.Items.Equals(&Both.Items));

    TWideThing Plain(nullptr);
    Plain.Items.Add(u"x");
    EXPECT_EQ(Write(Plain), "object T: TWideThing\r\n  Items.WideStrings = (\r\n    'x')\r\nend\r\n");

    TWideThing Empty(nullptr);
    EXPECT_EQ(Write(Empty), "object T: TWideThing\r\nend\r\n");
}

TEST(OrvFormStreaming, WideListAgainstAnAncestor)
{
    TWideThing Ancestor(nullptr);
    Ancestor.Items.Add(u"same");
    TWideThing Equal(nullptr);
    Equal.Items.Add(u"same");
    EXPECT_EQ(Write(Equal, &Ancestor), "inherited T: TWideThing\r\nend\r\n");
    // An empty list against one line is a difference, so it is written as (); with no line beyond
    // ASCII in it, there is no companion.
    TWideThing Emptied(nullptr);
    EXPECT_EQ(Write(Emptied, &Ancestor), "inherited T: TWideThing\r\n  Items.WideStrings = ()\r\nend\r\n");
}

TEST(OrvFormStreaming, OlderListFormsAreRead)
{
    // The class library's byte-string list, through the conversion code page.
    TWideThing Bytes(nullptr);
    // Byte FC is U+00FC in code pages such as Windows-1252, so the check depends on the conversion
    // code page.
    ReadByteLists(Bytes, {{u"Items.Strings", {"a", "\xFC"}}});
    ASSERT_EQ(Bytes.Items.Count(), 2);
    EXPECT_EQ(Bytes.Items.Strings(1), u"\u00FC");

    // UTF-8 lines, used only while nothing newer has filled the list.
    TWideThing Utf8(nullptr);
    // CE A9 is UTF-8 for U+03A9: 14 * 64 + 41 = 937.
    ReadByteLists(Utf8, {{u"Items.WideStringsW", {"\xCE\xA9"}}});
    ASSERT_EQ(Utf8.Items.Count(), 1);
    EXPECT_EQ(Utf8.Items.Strings(0), u"\u03A9");
    TWideThing Newer(nullptr);
    // The newer list comes first and fills Items, so the W list is read past and ignored.
    ReadByteLists(Newer, {{u"Items.WideStrings", {"new"}}, {u"Items.WideStringsW", {"old"}}});
    ASSERT_EQ(Newer.Items.Count(), 1);
    EXPECT_EQ(Newer.Items.Strings(0), u"new");

    // A single text becomes the list's text.
    TWideThing Single(nullptr);
    ReadText("object T: TWideThing\r\n  Items.Strings = 'a'#13#10'b'\r\nend\r\n", Single);
    EXPECT_EQ(Single.Items.Count(), 2);
}

TEST(OrvFormStreaming, WideTextAndCharacterCompanions)
{
    TWideThing Thing(nullptr);
    Thing.Caption = u"\u00FC";
    Thing.Letter = u'\u03A9';
    EXPECT_EQ(Write(Thing), "object T: TWideThing\r\n"
                            "  Caption = #252\r\n"
                            "  Letter = #937\r\n"
                            "  Caption_UTF7 = '+APw'\r\n"
                            "  LetterW = #937\r\n"
                            "end\r\n");
    Thing.Caption = u"x";
    Thing.Letter = 0;
    // x is plain and 0 is the default, so neither companion is written, nor Letter itself.
    EXPECT_EQ(Write(Thing), "object T: TWideThing\r\n  Caption = 'x'\r\nend\r\n");

    // The companions are read and dropped; the property itself decides.
    TWideThing Read(nullptr);
    ReadText("object T: TWideThing\r\n"
             "  Caption = 'kept'\r\n"
             "  CaptionW = 'dropped'\r\n"
             "  Caption_UTF7 = 'dropped'\r\n"
             "  LetterW = 'q'\r\n"
             "  Letter_UTF7 = 'dropped'\r\n"
             "end\r\n",
             Read);
    EXPECT_EQ(Read.Caption, u"kept");
    // LetterW is the one companion that sets its property, so the q comes from there; the stream
    // has no Letter.
    EXPECT_EQ(Read.Letter, u'q');

    TWideThing Bad(nullptr);
    try {
        ReadText("object T: TWideThing\r\n  LetterW = 'ab'\r\nend\r\n", Bad);
        FAIL() << "two characters cannot be one";
    } catch (const EReadError& E) {
        // The handler raises only the last part; the path to the property is put in front while
        // the error passes through the reader.
        EXPECT_EQ(E.Message(), u"Error reading T.LetterW: Invalid property value");
    }
}
