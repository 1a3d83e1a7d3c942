/*
 * Writes component trees to binary form streams and checks the result as form text, as raw bytes
 * and as a tree read back. The expected texts show which properties and components were written,
 * while the byte comparisons also catch a value stored in another encoding. Each test registers
 * its classes before it writes or reads. ToText and Read rewind the stream they get, so one stream
 * can go through both, and more than once.
 */
#include "Writer.h"

#include "FormText.h"
#include "StreamTestComponents.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
// A form with captions in three scripts, every kind of property, a nested
// control, a reference, a handler and a component without parent.
std::unique_ptr<TTestForm> MakeSampleForm()
{
    // The form owns the other components through their constructor argument, so the raw pointers
    // need no delete. The parent set afterwards decides the nesting: Button1 is owned by the form
    // but written inside Panel1.
    auto Form = std::make_unique<TTestForm>(nullptr);
    Form->SetName(u"SampleForm");
    Form->Caption = u"x";
    auto* Panel = new TTestControl(Form.get());
    Panel->SetName(u"Panel1");
    Panel->SetParentComponent(Form.get());
    Panel->Caption = u"\u00FC";
    Panel->Align = alClient;
    Panel->Anchors = (1u << akLeft) | (1u << akBottom);
    Panel->Font.Name = u"Tahoma";
    Panel->Font.Size = 10;
    // One column sets only its title and the other only its width, so each written item must hold
    // just its own change.
    static_cast<TTestColumn*>(Panel->Columns.Add())->Title = u"\u0391\u03C1\u03B9\u03B8\u03BC\u03CC\u03C2";
    static_cast<TTestColumn*>(Panel->Columns.Add())->Width = 12;
    auto* Button = new TTestControl(Form.get());
    Button->SetName(u"Button1");
    Button->SetParentComponent(Panel);
    Button->Caption = u"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC";
    Button->Hint = "plain";
    Button->Color = 0xFF;
    Button->Visible = false;
    Button->Letter = u'\u03A9';
    Button->Ratio = 0.1;
    Button->Big = -(Int64(1) << 40);
    Button->Initial = 'Q';
    Button->Scale = 0.5f;
    Button->Stamp = 45000.25;
    Button->SetBuddy(Panel);
    Button->OnClick = BindMethod<void(TObject*)>({Form.get(), u"ButtonClick"});
    auto* Plain = new TComponent(Form.get());
    Plain->SetName(u"Plain");
    Plain->SetTag(-5);
    return Form;
}

// The length is passed along because a binary stream can hold zero bytes, where a plain C string
// would end.
std::string Bytes(TMemoryStream& Stream)
{
    return std::string(reinterpret_cast<const char*>(Stream.Memory()), static_cast<std::size_t>(Stream.Size()));
}

std::string ToText(TMemoryStream& Binary)
{
    Binary.SetPosition(0);
    TMemoryStream Text;
    ObjectBinaryToText(&Binary, &Text);
    return Bytes(Text);
}

using TStreamPtr = std::unique_ptr<TMemoryStream>;

TStreamPtr ToBinary(const std::string& Text)
{
    TMemoryStream Source;
    Source.WriteBuffer(Text.data(), static_cast<int>(Text.size()));
    Source.SetPosition(0);
    auto Binary = std::make_unique<TMemoryStream>();
    ObjectTextToBinary(&Source, Binary.get());
    return Binary;
}

TStreamPtr Write(TComponent* Root, TComponent* Ancestor = nullptr)
{
    auto Stream = std::make_unique<TMemoryStream>();
    // The stream object is on the heap, so the pointer given to Writer stays valid while the
    // unique_ptr is returned and Writer is destroyed.
    TWriter Writer(Stream.get());
    Writer.WriteDescendent(Root, Ancestor);
    return Stream;
}

// Without a Root the reader creates one and the caller owns the result. With a Root the result is
// that same object, so a caller that already owns it must release the returned pointer, or it
// would be destroyed twice.
std::unique_ptr<TComponent> Read(TMemoryStream& Stream, TComponent* Root = nullptr)
{
    Stream.SetPosition(0);
    TReader Reader(&Stream);
    return std::unique_ptr<TComponent>(Reader.ReadRootComponent(Root));
}
} // namespace

TEST(Writer, SampleFormRoundTripsThroughBinaryAndText)
{
    RegisterStreamTestClasses();
    auto Form = MakeSampleForm();
    TStreamPtr Binary = Write(Form.get());
    const std::string Text = ToText(*Binary);
    // A character outside ASCII shows as # and its decimal code: U+03A9 is 3 * 256 + 169 = 937.
    // The s and d after Scale and Stamp carry the value type, which sets them apart from the plain
    // Ratio on the way back to binary.
    EXPECT_EQ(Text,
              "object SampleForm: TTestForm\r\n"
              "  Caption = 'x'\r\n"
              "  object Panel1: TTestControl\r\n"
              "    Caption = #252\r\n"
              "    Align = alClient\r\n"
              "    Anchors = [akLeft, akBottom]\r\n"
              "    Font.Name = 'Tahoma'\r\n"
              "    Font.Size = 10\r\n"
              "    Columns = <\r\n"
              "      item\r\n"
              "        Title = #913#961#953#952#956#972#962\r\n"
              "      end\r\n"
              "      item\r\n"
              "        Width = 12\r\n"
              "      end>\r\n"
              "    object Button1: TTestControl\r\n"
              "      Caption = #917#955#955#951#957#953#954#940\r\n"
              "      Hint = 'plain'\r\n"
              "      Color = clRed\r\n"
              "      Visible = False\r\n"
              "      Letter = #937\r\n"
              "      Ratio = 0.1\r\n"
              "      Big = -1099511627776\r\n"
              "      Initial = 'Q'\r\n"
              "      Scale = 0.5s\r\n"
              "      Stamp = 45000.25d\r\n"
              "      Buddy = Panel1\r\n"
              "      OnClick = ButtonClick\r\n"
              "    end\r\n"
              "  end\r\n"
              "  object Plain: TComponent\r\n"
              "    Tag = -5\r\n"
              "  end\r\n"
              "end\r\n");
    // The text gives back the very bytes the writer wrote.
    TStreamPtr Again = ToBinary(Text);
    EXPECT_EQ(Bytes(*Again), Bytes(*Binary));

    // Both forms read back into the same tree.
    for (TMemoryStream* Stream : {Binary.get(), Again.get()}) {
        auto Root = Read(*Stream);
        auto* Copy = dynamic_cast<TTestForm*>(Root.get());
        ASSERT_NE(Copy, nullptr);
        ASSERT_NE(Copy->Button1, nullptr);
        auto* Panel = dynamic_cast<TTestControl*>(Copy->FindComponent(u"Panel1"));
        ASSERT_NE(Panel, nullptr);
        EXPECT_EQ(Panel->Caption, u"\u00FC");
        EXPECT_EQ(static_cast<TTestColumn*>(Panel->Columns.Items(0))->Title, u"\u0391\u03C1\u03B9\u03B8\u03BC\u03CC\u03C2");
        EXPECT_EQ(Copy->Button1->Caption, u"\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC");
        EXPECT_EQ(Copy->Button1->Ratio, 0.1);
        EXPECT_EQ(Copy->Button1->Initial, 'Q');
        EXPECT_EQ(Copy->Button1->Scale, 0.5f);
        EXPECT_EQ(Copy->Button1->Stamp, 45000.25);
        EXPECT_EQ(Copy->Button1->Buddy(), Panel);
        EXPECT_EQ(Copy->FindComponent(u"Plain")->Tag(), -5);
        // The handler must be bound to the copy just read: the call is counted in that form's own
        // Clicks.
        Copy->Button1->OnClick(nullptr);
        EXPECT_EQ(Copy->Clicks.size(), 1u);
        // Written again, the copy gives the same stream.
        TStreamPtr Rewritten = Write(Copy);
        EXPECT_EQ(Bytes(*Rewritten), Bytes(*Binary));
    }
}

TEST(Writer, LongAndMixedStringsWrapAndRoundTrip)
{
    RegisterStreamTestClasses();
    TTestForm Form(nullptr);
    Form.SetName(u"F");
    // The 70 letters are split in the text: 64 fill the first literal, and the other 6 share the
    // second line with the quote (#39), the line break (#13#10), U+00FC (#252) and 'bbb'.
    Form.Caption = WideString(70, u'a') + u"'\r\n\u00FC" + WideString(3, u'b');
    TStreamPtr Binary = Write(&Form);
    const std::string Text = ToText(*Binary);
    EXPECT_EQ(Text, "object F: TTestForm\r\n"
                    "  Caption = \r\n"
                    "    'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' +\r\n"
                    "    'aaaaaa'#39#13#10#252'bbb'\r\n"
                    "end\r\n");
    TStreamPtr Again = ToBinary(Text);
    EXPECT_EQ(Bytes(*Again), Bytes(*Binary));
}

TEST(Writer, DescendantStoresOnlyWhatDiffersFromItsAncestor)
{
    RegisterStreamTestClasses();
    auto Ancestor = MakeSampleForm();
    TStreamPtr AncestorStream = Write(Ancestor.get());

    // The descendant as its constructor would make it: the ancestor's
    // resource first, then changes of its own.
    TTestForm Descendant(nullptr);
    Read(*AncestorStream, &Descendant).release();
    Descendant.Button1->Caption = u"changed";
    auto* Extra = new TTestControl(&Descendant);
    Extra->SetName(u"Extra");
    Extra->SetParentComponent(&Descendant);
    // Button1 is Panel1's only child and already at 0, so the order stays the same and the
    // expected text gives it no position.
    dynamic_cast<TTestControl*>(Descendant.FindComponent(u"Panel1"))->SetChildOrder(Descendant.Button1, 0);

    TStreamPtr Stream = Write(&Descendant, Ancestor.get());
    // Panel1 has no change of its own and appears only because Button1 inside it differs; Plain is
    // left out altogether. Extra gets [1] because Panel1 is child 0 of the form. Buddy is absent
    // although the two forms point to different Panel1 objects, so the references must compare as
    // equal by what they name, not by address.
    EXPECT_EQ(ToText(*Stream), "inherited SampleForm: TTestForm\r\n"
                              "  inherited Panel1: TTestControl\r\n"
                              "    inherited Button1: TTestControl\r\n"
                              "      Caption = 'changed'\r\n"
                              "    end\r\n"
                              "  end\r\n"
                              "  object Extra: TTestControl [1]\r\n"
                              "  end\r\n"
                              "end\r\n");

    // Reading the ancestor's and then the descendant's resource rebuilds it.
    TTestForm Rebuilt(nullptr);
    Read(*AncestorStream, &Rebuilt).release();
    Read(*Stream, &Rebuilt).release();
    EXPECT_EQ(Rebuilt.Button1->Caption, u"changed");
    // Panel1 and Extra: the second read must find the existing Panel1 instead of adding another,
    // and Plain has no parent to count under.
    ASSERT_EQ(Rebuilt.Controls().size(), 2u);
    EXPECT_EQ(Rebuilt.Controls()[1]->Name(), u"Extra");
    EXPECT_EQ(Rebuilt.Button1->Buddy(), Rebuilt.FindComponent(u"Panel1"));
}
