/*
 * Feeds forms written as text through the text-to-binary converter and TReader, then checks the
 * component tree or the error that comes out. Most tests go through Load, which has the reader
 * create the root; the others drive a TReader themselves to supply an existing root or a damaged
 * stream. The class registry and the global component lookup are process-wide state: test classes
 * must be registered before a root is read by class name, and a lookup procedure stays active
 * until it is unregistered. The last test exercises the registry alone.
 */
#include "Reader.h"

#include "FormText.h"
#include "StreamTestComponents.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// Both streams are rewound because writing leaves the position at the end: the converter must
// start at the first character of Source, and the caller's reader at the first byte of the result.
std::unique_ptr<TMemoryStream> Compile(const std::string& Text)
{
    TMemoryStream Source;
    Source.WriteBuffer(Text.data(), static_cast<int>(Text.size()));
    Source.SetPosition(0);
    auto Binary = std::make_unique<TMemoryStream>();
    ObjectTextToBinary(&Source, Binary.get());
    Binary->SetPosition(0);
    return Binary;
}

// The root is created without an owner, so the returned unique_ptr is the one that frees it. The
// reader and the binary stream are gone by the time the caller sees the tree. Errors from reading
// pass through to the caller.
std::unique_ptr<TComponent> Load(const std::string& Text)
{
    RegisterStreamTestClasses();
    auto Binary = Compile(Text);
    TReader Reader(Binary.get());
    return std::unique_ptr<TComponent>(Reader.ReadRootComponent(nullptr));
}
} // namespace

TEST(Reader, CreatesChildrenSetsPropertiesAndBindsHandlersByName)
{
    auto Root = Load("object MainForm: TTestForm\r\n"
                     "  Caption = 'Main'\r\n"
                     "  object Panel1: TTestControl\r\n"
                     "    Align = alTop\r\n"
                     "    Anchors = [akLeft, akRight]\r\n"
                     "    Color = clRed\r\n"
                     "    Font.Name = 'Tahoma'\r\n"
                     "    Columns = <\r\n"
                     "      item\r\n"
                     "        Title = 'One'\r\n"
                     "      end\r\n"
                     "      item\r\n"
                     "        Width = 10\r\n"
                     "      end>\r\n"
                     "    object Button1: TTestControl\r\n"
                     "      Buddy = Panel1\r\n"
                     "      OnClick = ButtonClick\r\n"
                     "      Visible = False\r\n"
                     "      Letter = #937\r\n"
                     "      Ratio = 2.5\r\n"
                     "      Big = 1099511627776\r\n"
                     "      Hint = 'tip'\r\n"
                     "    end\r\n"
                     "  end\r\n"
                     "end\r\n");
    auto* Form = dynamic_cast<TTestForm*>(Root.get());
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->Name(), u"MainForm");
    EXPECT_EQ(Form->Caption, u"Main");
    auto* Panel = dynamic_cast<TTestControl*>(Form->FindComponent(u"Panel1"));
    ASSERT_NE(Panel, nullptr);
    EXPECT_EQ(Panel->ParentControl(), Form);
    EXPECT_EQ(Panel->Align, alTop);
    // A set property is stored as a bit mask in which each element sets the bit at its ordinal.
    EXPECT_EQ(Panel->Anchors, (1u << akLeft) | (1u << akRight));
    EXPECT_EQ(Panel->Color, 0xFF);
    EXPECT_EQ(Panel->Font.Name, u"Tahoma");
    ASSERT_EQ(Panel->Columns.Count(), 2);
    EXPECT_EQ(static_cast<TTestColumn*>(Panel->Columns.Items(0))->Title, u"One");
    EXPECT_EQ(static_cast<TTestColumn*>(Panel->Columns.Items(1))->Width, 10);

    // Button1 is nested in Panel1 in the text, yet the form is its owner and the panel only its
    // parent. That is why it is reached through the form's own field here.
    ASSERT_NE(Form->Button1, nullptr);
    TTestControl* Button = Form->Button1;
    EXPECT_EQ(Button->Owner(), Form);
    EXPECT_EQ(Button->ParentControl(), Panel);
    EXPECT_EQ(Button->Buddy(), Panel);
    EXPECT_FALSE(Button->Visible);
    // The text gives the character by its decimal code: 937 is 0x3A9.
    EXPECT_EQ(Button->Letter, u'\u03A9');
    EXPECT_EQ(Button->Ratio, 2.5);
    // 1099511627776 is 2 to the power of 40, too large for 32 bits, so a reader that narrowed the
    // value would fail here.
    EXPECT_EQ(Button->Big, Int64(1) << 40);
    EXPECT_EQ(Button->Hint, "tip");
    ASSERT_TRUE(Button->OnClick);
    // Calling the event shows that the handler is bound to this form instance: the click lands in
    // its Clicks list with the button as sender.
    Button->OnClick(Button);
    EXPECT_EQ(Form->Clicks, std::vector<TObject*>{Button});

    // Loaded ran once for each, after everything was read; the states are clear.
    EXPECT_EQ(Button->LoadedCount, 1);
    EXPECT_EQ(Form->LoadedCount, 1);
    EXPECT_EQ(Button->ComponentState() & (csLoading | csReading), 0u);
}

TEST(Reader, ErrorsNameTheFormTheComponentAndTheName)
{
    struct TCase {
        const char* Body;
        const char16_t* Message;
    };
    // Each body is placed inside a root named F, so the expected paths start with F. A fault in
    // the root's own property has no component part (F.Caption), and one in a collection item
    // carries its index (Columns[0]). B and b collide because component names ignore case. FormKey
    // is found but rejected for its parameters, unlike the misspelt ButonClick, which is not found
    // at all.
    const TCase Cases[] = {
        {"  object B: TNoSuch\r\n  end\r\n", u"Error reading F.B: Class TNoSuch not found"},
        {"  object B: TTestControl\r\n    Captoin = 'x'\r\n  end\r\n",
         u"Error reading F.B.Captoin: Property Captoin does not exist"},
        {"  object B: TTestControl\r\n    Fnot.Name = 'x'\r\n  end\r\n",
         u"Error reading F.B.Fnot.Name: Property Fnot does not exist"},
        {"  object B: TTestControl\r\n    OnClick = ButonClick\r\n  end\r\n",
         u"Error reading F.B.OnClick: Method ButonClick not found"},
        {"  object B: TTestControl\r\n    OnClick = FormKey\r\n  end\r\n",
         u"Error reading F.B.OnClick: Method FormKey does not take the event's parameters"},
        {"  object B: TTestControl\r\n    Align = alLeftish\r\n  end\r\n",
         u"Error reading F.B.Align: Invalid property value"},
        {"  object B: TTestControl\r\n    Letter = 'ab'\r\n  end\r\n", u"Error reading F.B.Letter: Invalid property value"},
        {"  object B: TTestControl\r\n    Buddy = Nobody\r\n  end\r\n", u"Error reading F.B.Buddy: Component Nobody not found"},
        {"  object B: TTestControl\r\n    Columns = <\r\n      item\r\n        Wdth = 1\r\n      end>\r\n  end\r\n",
         u"Error reading F.B.Columns[0].Wdth: Property Wdth does not exist"},
        {"  inherited B: TTestControl\r\n  end\r\n", u"Error reading F.B: Ancestor for 'B' not found"},
        {"  object B: TTestControl\r\n  end\r\n  object b: TTestControl\r\n  end\r\n",
         u"Error reading F.b: A component named b already exists"},
        {"  Caption = 42\r\n", u"Error reading F.Caption: Invalid property value"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Body);
        try {
            Load(std::string("object F: TTestForm\r\n") + Case.Body + "end\r\n");
            ADD_FAILURE() << "the form must not load";
        } catch (const EReadError& E) {
            // The whole message is compared, so a change of wording or path format in the reader
            // breaks this test.
            EXPECT_EQ(E.Message(), Case.Message);
        }
    }
}

TEST(Reader, DefinedPropertiesReadTheirOwnValues)
{
    // The stream still names TTestForm. This subclass can read it because the test passes in a
    // ready instance, so no root is created from the class name.
    class TCustom : public TTestForm {
    public:
        using TTestForm::TTestForm;
        std::vector<Byte> Blob;
        WideString Note;

    protected:
        void DefineProperties(TFiler* Filer) override
        {
            // Only reading is tested, so there is no write procedure and HasData is false; the
            // read procedure must be called regardless.
            Filer->DefineProperty(u"Note", [this](TReader* R) { Note = R->ReadWideString(); }, nullptr, false);
            Filer->DefineBinaryProperty(
                u"Blob",
                [this](TStream* S) {
                    // The stream passed in holds just this property's bytes, so its size is the
                    // length of the value: 3 for 00FF10.
                    Blob.resize(static_cast<std::size_t>(S->Size()));
                    S->ReadBuffer(Blob.data(), static_cast<int>(Blob.size()));
                },
                nullptr, false);
        }
    };
    TCustom Form(nullptr);
    auto Binary = Compile("object F: TTestForm\r\n  Note = 'n'#228\r\n  Blob = {\r\n    00FF10}\r\nend\r\n");
    TReader Reader(Binary.get());
    Reader.ReadRootComponent(&Form);
    EXPECT_EQ(Form.Note, u"n\u00E4");
    EXPECT_EQ(Form.Blob, (std::vector<Byte>{0x00, 0xFF, 0x10}));
}

TEST(Reader, MalformedStreamsFailCleanly)
{
    RegisterStreamTestClasses();
    auto Binary = Compile("object F: TTestForm\r\n  Caption = 'abc'\r\nend\r\n");
    const std::string Whole(reinterpret_cast<const char*>(Binary->Memory()), static_cast<std::size_t>(Binary->Size()));
    // Every truncation of a good stream fails, and none reads past its end.
    for (std::size_t Length = 0; Length < Whole.size(); ++Length) {
        // Lengths run from 0, an empty stream, to one byte short of the whole, so even a missing
        // final byte must raise EReadError.
        TMemoryStream Part;
        Part.WriteBuffer(Whole.data(), static_cast<int>(Length));
        Part.SetPosition(0);
        TReader Reader(&Part);
        EXPECT_THROW(Reader.ReadRootComponent(nullptr), EReadError) << Length;
    }
    // A long string whose length runs past the end of the stream.
    std::string Bad = Whole;
    // The literal is split because a hex escape takes every hex digit that follows, and a, b and c
    // would otherwise become part of it.
    const std::size_t At = Bad.find("\x06\x03" "abc");
    ASSERT_NE(At, std::string::npos);
    // Swaps the two bytes before the text for a long string tag and a four-byte little-endian
    // length of 0x7FFFFFFF, while only a few bytes remain.
    Bad.replace(At, 2, std::string("\x0C\xFF\xFF\xFF\x7F", 5));
    TMemoryStream Stream;
    Stream.WriteBuffer(Bad.data(), static_cast<int>(Bad.size()));
    Stream.SetPosition(0);
    TReader Reader(&Stream);
    EXPECT_THROW(Reader.ReadRootComponent(nullptr), EReadError);
}

namespace {
TComponent* GlobalDataModule = nullptr;

// Matches only while a test has set GlobalDataModule; otherwise every name gives nullptr.
TComponent* FindDataModule(WideStringView Name)
{
    return GlobalDataModule != nullptr && Name == GlobalDataModule->Name() ? GlobalDataModule : nullptr;
}
} // namespace

TEST(Reader, ReferencesToOtherRootsAndSecondInstancesGoThroughGlobalNames)
{
    // Declared before Root, so it is destroyed after it, and the Buddy reference into this module
    // stays valid for as long as the form exists.
    TComponent DataModule(nullptr);
    DataModule.SetName(u"ZelData");
    auto* Source = new TComponent(&DataModule);
    Source->SetName(u"ContactsSource");
    GlobalDataModule = &DataModule;
    // Must come before Load, since both the check for a taken root name and the dotted reference
    // are settled during reading.
    RegisterFindGlobalComponentProc(FindDataModule);

    auto Root = Load("object ZelData: TTestForm\r\n"
                     "  object B: TTestControl\r\n"
                     "    Buddy = ZelData.ContactsSource\r\n"
                     "  end\r\n"
                     "end\r\n");
    UnregisterFindGlobalComponentProc(FindDataModule);
    GlobalDataModule = nullptr;
    // The name is taken, so this root gets one of its own; the reference
    // still finds the data module's component.
    EXPECT_EQ(Root->Name(), u"ZelData_1");
    EXPECT_EQ(static_cast<TTestControl*>(Root->FindComponent(u"B"))->Buddy(), Source);
}

TEST(ClassRegistry, FindsByNameAndRefusesASecondClassOfTheSameName)
{
    RegisterStreamTestClasses();
    // Lookup ignores case. GetClass answers an unknown name with nullptr, whereas FindClass
    // throws.
    EXPECT_EQ(GetClass(u"ttestform"), &TTestForm::StaticClassInfo());
    EXPECT_EQ(GetClass(u"TNothing"), nullptr);
    EXPECT_THROW(FindClass(u"TNothing"), EClassNotFound);
    // Registering the same class info again is harmless; only a different one under a taken name
    // is refused.
    EXPECT_NO_THROW(RegisterClass(TTestForm::StaticClassInfo()));
    static const TClassInfo Impostor = TClassInfoBuilder<TTestControl>(u"TTestForm", &TComponent::StaticClassInfo()).Build();
    EXPECT_THROW(RegisterClass(Impostor), EFilerError);
}
