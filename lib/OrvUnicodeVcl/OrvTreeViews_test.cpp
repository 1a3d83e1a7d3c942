/*
 * Exercises the tree view's node stream from both sides. Form tests turn a component into form
 * text and load that text into a second view, while stream tests call WriteData and ReadData
 * directly or feed ReadData records put together byte by byte with TNodeStream. Outline flattens
 * the resulting nodes into one string, so that order and nesting are compared in a single check.
 * The last two tests need real windows: they look at node texts after a window was recreated and
 * at pixels grabbed from the screen.
 */
#include "OrvTreeViews.h"

#include "ClassesErrors.h"
#include "FormTestSupport.h"
#include "ImgList.h"
#include "FormText.h"
#include "OrvSysUtils.h"
#include "Reader.h"
#include "WinUser.h"
#include "Writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {
// Root is written in the binary form format first and converted to text afterwards. With an
// Ancestor only the differences from it are written, which is how the tests see whether the nodes
// count as changed.
std::string FormText(TComponent* Root, TComponent* Ancestor = nullptr)
{
    TMemoryStream Binary;
    TWriter Writer(&Binary);
    Writer.WriteDescendent(Root, Ancestor);
    // Writing left the position at the end; the conversion reads from the current position, so it
    // has to go back to 0.
    Binary.SetPosition(0);
    TMemoryStream Text;
    ObjectBinaryToText(&Binary, &Text);
    return std::string(reinterpret_cast<const char*>(Text.Memory()), static_cast<std::size_t>(Text.Size()));
}

// The reverse of FormText. Root must already exist: the reader fills it in instead of creating a
// component.
void ReadFormText(const std::string& Text, TComponent* Root)
{
    TMemoryStream Source;
    Source.WriteBuffer(Text.data(), static_cast<int>(Text.size()));
    Source.SetPosition(0);
    TMemoryStream Binary;
    ObjectTextToBinary(&Source, &Binary);
    Binary.SetPosition(0);
    TReader Reader(&Binary);
    Reader.ReadRootComponent(Root);
}

// The nodes as text, depth first, children in brackets.
WideString Outline(TOrvTreeNode* First)
{
    WideString Text;
    // Follows the siblings and recurses into the children, so A with a child B, followed by C,
    // gives "A(B) C". A null First gives an empty text.
    for (TOrvTreeNode* Node = First; Node != nullptr; Node = Node->getNextSibling()) {
        if (!Text.empty())
            Text += u" ";
        Text += Node->Text();
        if (Node->HasChildren())
            Text += u"(" + Outline(Node->getFirstChild()) + u")";
    }
    return Text;
}

// A node stream built by hand.
class TNodeStream {
public:
    TNodeStream& Int(std::int32_t Value)
    {
        // Shifting the unsigned value puts the low byte first on any host, and -1 becomes FF FF FF
        // FF.
        for (int I = 0; I < 4; ++I)
            FBytes.push_back(static_cast<char>((static_cast<std::uint32_t>(Value) >> (8 * I)) & 0xFF));
        return *this;
    }
    // Adds a lone byte, so that a test can write a length byte that does not go with a proper
    // record.
    TNodeStream& Byte(unsigned char Value)
    {
        FBytes.push_back(static_cast<char>(Value));
        return *this;
    }
    // A whole record: no images, the data, the children and the text bytes.
    TNodeStream& Node(const std::string& Text, std::int32_t Data = 0, std::int32_t Children = 0)
    {
        // The 25 bytes are six int32 fields (24) and the length byte, so "one" gives a record size
        // of 28. Children is only the number written: the caller has to append that many records
        // right after this one.
        Int(static_cast<std::int32_t>(Text.size()) + 25).Int(-1).Int(-1).Int(-1).Int(-1).Int(Data).Int(Children);
        // The length has one byte, so Text may hold at most 255 bytes.
        FBytes.push_back(static_cast<char>(Text.size()));
        FBytes += Text;
        return *this;
    }
    // Copies the bytes into a new stream at position 0 and leaves the builder unchanged. An
    // EReadError from ReadData passes through to the caller.
    void ReadInto(TOrvTreeNodes* Nodes) const
    {
        TMemoryStream Stream;
        Stream.WriteBuffer(FBytes.data(), static_cast<int>(FBytes.size()));
        Stream.SetPosition(0);
        Nodes->ReadData(&Stream);
    }

private:
    std::string FBytes;
};
} // namespace

TEST(OrvTreeViews, NodesGoThroughAFormResourceAsUtf8Data)
{
    RegisterOrvTreeViewClasses();
    TOrvTreeView View(nullptr);
    View.SetName(u"Regions");
    EXPECT_EQ(FormText(&View).find("Utf8Data"), std::string::npos); // no nodes, nothing written
    TOrvTreeNodes* Nodes = View.Items();
    TOrvTreeNode* Greece = Nodes->Add(nullptr, u"Ελλάδα");
    // The data pointer carries a plain number here. The stream keeps it as an int32, so only
    // values that fit in 32 bits come back the same.
    Greece->SetData(reinterpret_cast<void*>(30));
    Greece->SetImageIndex(4);
    Nodes->AddChild(Greece, u"Κρήτη")->SetSelectedIndex(2);
    Nodes->AddChild(Nodes->Add(nullptr, u"日本"), u"北海道");
    Nodes->Add(nullptr, u"😀 plain");

    const std::string Text = FormText(&View);
    EXPECT_NE(Text.find("Items.Utf8Data"), std::string::npos);
    TOrvTreeView Copy(nullptr);
    ReadFormText(Text, &Copy);
    EXPECT_EQ(Outline(Copy.Items()->GetFirstNode()), u"Ελλάδα(Κρήτη) 日本(北海道) 😀 plain");
    EXPECT_EQ(Copy.Items()->GetFirstNode()->Data(), reinterpret_cast<void*>(30));
    EXPECT_EQ(Copy.Items()->GetFirstNode()->ImageIndex(), 4);
    // Indexes count depth first: 0 is Ελλάδα, 1 its child Κρήτη, 2 日本, 3 北海道 and 4 the emoji node.
    EXPECT_EQ(Copy.Items()->GetNodeFromIndex(1)->SelectedIndex(), 2);

    // Against an ancestor the nodes are written only when they differ.
    EXPECT_EQ(FormText(&View, &Copy).find("Utf8Data"), std::string::npos);
    // One trailing space changes the text but not the number of nodes, so the comparison has to
    // look at the texts themselves.
    Copy.Items()->GetNodeFromIndex(3)->SetText(u"北海道 ");
    EXPECT_NE(FormText(&View, &Copy).find("Utf8Data"), std::string::npos);
    // The text is put back first, so that the data alone makes the difference in the next check.
    Copy.Items()->GetNodeFromIndex(3)->SetText(u"北海道");
    Copy.Items()->GetNodeFromIndex(3)->SetData(reinterpret_cast<void*>(1));
    EXPECT_NE(FormText(&View, &Copy).find("Utf8Data"), std::string::npos);
}

// The mark takes 3 of the 255 bytes and leaves 252 for the text: 252 ASCII characters, or 84
// characters of three bytes. For the emoji case "a" and 62 pairs take 1 + 62 * 4 = 249 bytes; one
// more pair would need 253.
TEST(OrvTreeViews, LongTextsAreShortenedByWholeCharactersToFitTheRecord)
{
    const WideString Emoji = u"😀";
    WideString Emojis = u"a";
    for (int I = 0; I < 64; ++I)
        Emojis += Emoji;
    struct TCase {
        const char* Name;
        WideString Text;
        std::size_t Kept; // UTF-16 units
    };
    const TCase Cases[] = {
        {"300 ASCII characters", WideString(300, u'x'), 252},
        {"CJK, three bytes each", WideString(100, u'日'), 84},
        {"a pair is never split", Emojis, 1 + 2 * 62},
        {"a short text", u"Ωμέγα", 5},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TOrvTreeView View(nullptr);
        View.Items()->Add(nullptr, Case.Text);
        TMemoryStream Stream;
        View.Items()->WriteData(&Stream);
        const auto* Bytes = static_cast<const unsigned char*>(Stream.Memory());
        // The length byte follows the count (4 bytes), the record size (4) and six int32 fields
        // (24), which puts it at offset 32.
        const std::size_t Length = Bytes[4 + 28];
        EXPECT_LE(Length, 255u);
        // Two bytes are put together because the size can reach 255 + 25 = 280, more than one byte
        // holds.
        EXPECT_EQ(Bytes[4] | (Bytes[5] << 8), static_cast<int>(Length) + 25); // the record size
        EXPECT_EQ(static_cast<std::size_t>(Stream.Size()), 4 + 4 + 25 + Length);

        TOrvTreeView Copy(nullptr);
        Stream.SetPosition(0);
        Copy.Items()->ReadData(&Stream);
        // Kept counts UTF-16 units, as substr does, so each emoji counts as two. A Kept equal to
        // the whole length means that nothing was cut.
        EXPECT_EQ(Copy.Items()->GetFirstNode()->Text(), Case.Text.substr(0, Case.Kept));
    }
}

TEST(OrvTreeViews, RecordsWithoutTheMarkOrWithBrokenUtf8AreReadAsAnsi)
{
    TOrvTreeView View(nullptr);
    // The first record has no mark and is ANSI. The second has the mark, but E9 followed by "t" is
    // not valid UTF-8, so the bytes after the mark are read as ANSI. The third is valid UTF-8 for
    // Ω. The child count of 1 makes the second record a child of the first.
    TNodeStream()
        .Int(2)
        .Node("caf\xE9", 7, 1)
        .Node("\xEF\xBB\xBF\xE9t\xE9")
        .Node("\xEF\xBB\xBF\xCE\xA9")
        .ReadInto(View.Items());
    EXPECT_EQ(Outline(View.Items()->GetFirstNode()), u"café(été) Ω");
    EXPECT_EQ(View.Items()->GetFirstNode()->Data(), reinterpret_cast<void*>(7));
}

TEST(OrvTreeViews, MalformedNodeStreamsAreRefused)
{
    struct TCase {
        const char* Name;
        TNodeStream Stream;
    };
    // The last case gives a record size of 20, less than the 25 bytes that even an empty text
    // needs. The others fail on a count below zero or on a stream that ends before the promised
    // node.
    TCase Cases[] = {
        {"a negative count", TNodeStream().Int(-1)},
        {"a missing node", TNodeStream().Int(2).Node("one")},
        {"a negative child count", TNodeStream().Int(1).Node("one", 0, -1)},
        {"a record too short for its text", TNodeStream().Int(1).Int(20).Int(0).Int(0).Int(0).Int(0).Int(0).Int(0).Byte(0)},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TOrvTreeView View(nullptr);
        EXPECT_THROW(Case.Stream.ReadInto(View.Items()), EReadError);
    }
}

TEST(OrvTreeViews, WideNodesSurviveRecreationAndNodeClassesMustDescendFromTheUnicodeNode)
{
    auto Form = std::make_unique<TForm>(nullptr);
    // The form owns the view and deletes it, so the test holds only a plain pointer.
    auto* View = new TOrvTreeView(Form.get());
    View->SetParent(Form.get());
    TOrvTreeNode* Node = View->Items()->AddChild(View->Items()->Add(nullptr, u"Ελλάδα"), u"東京");
    View->FullExpand();
    Node->SetSelected(true);
    View->SetShowLines(false); // a new window
    WideChar Buffer[32] = {};
    TVITEMW Item;
    Item.mask = TVIF_TEXT;
    // The window itself is asked for its selected item after the recreation, since an item handle
    // fetched earlier would belong to the old window.
    Item.hItem = reinterpret_cast<HTREEITEM>(SendMessageW(View->Handle(), TVM_GETNEXTITEM, TVGN_CARET, 0));
    Item.pszText = Buffer;
    Item.cchTextMax = 32;
    SendMessageW(View->Handle(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&Item));
    EXPECT_EQ(WideString(Buffer), u"東京");
    EXPECT_EQ(View->Selected(), Node);
    EXPECT_EQ(View->GetNodeFromItem(Item), Node);

    // TTreeNode is the base class of TOrvTreeNode and does not inherit from it, so CreateNode must
    // refuse it when the next node is added.
    View->OnCreateNodeClass = [](TCustomTreeView*, const TTreeNodeClass*& Class) { Class = &TreeNodeClassOf<TTreeNode>(); };
    try {
        View->Items()->Add(nullptr, u"x");
        FAIL() << "a plain node class was taken";
    } catch (const EOrvInternalError& E) {
        EXPECT_EQ(E.Message(), u"Internal Error: OnCreateNodeClass.ItemClass must inherit from TOrvTreeNode.");
    }
}

// Nodes show the image of their image index, and another image while selected.
TEST(OrvTreeViews, NodesShowTheirImagesFromTheImageList)
{
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 200, 120);
    TImageList Images(&Form);
    // Two squares of 16 by 16 side by side: the red one becomes image 0 and the lime one image 1.
    TBitmap Strip(32, 16);
    Strip.Canvas()->Brush()->SetColor(clRed);
    Strip.Canvas()->FillRect(Rect(0, 0, 16, 16));
    Strip.Canvas()->Brush()->SetColor(clLime);
    Strip.Canvas()->FillRect(Rect(16, 0, 32, 16));
    Images.Add(&Strip);
    auto* View = new TOrvTreeView(&Form);
    View->SetParent(&Form);
    View->SetBounds(0, 0, 200, 120);
    View->SetImages(&Images);
    TOrvTreeNode* Node = View->Items()->Add(nullptr, u"Узел");
    Node->SetImageIndex(0);
    Form.Show();
    // The window has to be painted before its pixels are grabbed, so the waiting messages are
    // handled first, here and after the change of image.
    Application()->ProcessMessages();
    const auto Count = [&](TColor Colour) {
        TBitmap Image;
        Image.SetHandle(WidgetSet().GrabWindow(View->Handle()));
        return CountPixelsNear(Image, Colour, 0x10);
    };
    EXPECT_GE(Count(clRed), 16 * 16);
    Node->SetImageIndex(1);
    Application()->ProcessMessages();
    // No red pixel may remain: the new image has to replace the old one, not just appear somewhere
    // in the window.
    EXPECT_EQ(Count(clRed), 0);
    EXPECT_GE(Count(clLime), 16 * 16);
    // The image list going away leaves the view without images.
    auto* Gone = new TImageList(&Form);
    View->SetImages(Gone);
    delete Gone;
    EXPECT_EQ(View->Images(), nullptr);
}
