/*
 * Keeps the nodes of a tree view in form files as the binary property Utf8Data and reads them
 * back, with node text as UTF-8 behind a mark. WriteData and ReadData handle the count of
 * top-level nodes, and WriteNode and ReadNode recurse so that children follow their parent; the
 * field order of the two sides must stay the same. The view puts its own node collection in place
 * when it is constructed and accepts only node classes derived from TOrvTreeNode, and the
 * unchecked casts in the typed accessors depend on both.
 */
#include "OrvTreeViews.h"

#include "ClassRegistry.h"
#include "ClassesErrors.h"
#include "OrvListViews.h"
#include "OrvSysUtils.h"
#include "OrvSystem.h"

#include <cstdint>
#include <string_view>

namespace {
// Tells UTF-8 text from text in the conversion code page when a record is read. It is part of the
// stored text and counts in its length.
constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
// The fixed part of a node record: six int32 values and the length byte.
constexpr int RecordFixedSize = 25;
// The length is stored in one byte. The mark takes three of the 255, which leaves 252 for the text
// itself.
constexpr std::size_t MaxTextBytes = 255;

[[noreturn]] void Malformed()
{
    throw EReadError(u"Stream read error");
}

// The lowest byte goes first whatever the byte order of the machine: 25 is written as 19 00 00 00.
// Going through the unsigned type makes the shifts of negative values well defined, so -1 becomes
// four FF bytes.
void WriteInt32(TStream* Stream, std::int32_t Value)
{
    const auto U = static_cast<std::uint32_t>(Value);
    const Byte Bytes[4] = {static_cast<Byte>(U), static_cast<Byte>(U >> 8), static_cast<Byte>(U >> 16),
                           static_cast<Byte>(U >> 24)};
    Stream->WriteBuffer(Bytes, 4);
}

std::int32_t ReadInt32(TStream* Stream)
{
    Byte Bytes[4];
    Stream->ReadBuffer(Bytes, 4);
    // The bytes are widened to an unsigned type before shifting; as plain int, a top byte of 0x80
    // or more would be shifted into the sign bit.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(Bytes[0]) | (static_cast<std::uint32_t>(Bytes[1]) << 8) |
                                     (static_cast<std::uint32_t>(Bytes[2]) << 16) |
                                     (static_cast<std::uint32_t>(Bytes[3]) << 24));
}

// Well-formed UTF-8, surrogates written as three-byte sequences included
// (older writers wrote a pair so).
bool IsDecodableUtf8(std::string_view S)
{
    // UTF8ToWideString does not report bad bytes but replaces them with U+FFFD, so NodeText needs
    // this check first to be able to choose the code page instead.
    std::size_t I = 0;
    while (I < S.size()) {
        const auto Lead = static_cast<unsigned char>(S[I]);
        if (Lead < 0x80) {
            ++I;
            continue;
        }
        int Extra;
        char32_t Min;
        if ((Lead & 0xE0) == 0xC0) {
            Extra = 1;
            Min = 0x80;
        } else if ((Lead & 0xF0) == 0xE0) {
            Extra = 2;
            Min = 0x800;
        } else if ((Lead & 0xF8) == 0xF0) {
            Extra = 3;
            Min = 0x10000;
        } else {
            return false;
        }
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F and 0x07 for one, two and
        // three continuation bytes.
        char32_t Code = Lead & (0x3F >> Extra);
        for (int K = 1; K <= Extra; ++K) {
            if (I + static_cast<std::size_t>(K) >= S.size())
                return false;
            const auto Next = static_cast<unsigned char>(S[I + static_cast<std::size_t>(K)]);
            if ((Next & 0xC0) != 0x80)
                return false;
            Code = (Code << 6) | (Next & 0x3F);
        }
        // Refuses overlong forms: C0 AF decodes to 0x2F, which is below the 0x80 that two bytes
        // have to reach.
        if (Code < Min || Code > 0x10FFFF)
            return false;
        I += static_cast<std::size_t>(Extra) + 1;
    }
    return true;
}

// The mark and the UTF-8 of Text, cut after the last whole character that fits.
std::string NodeTextBytes(const WideString& Text)
{
    // Counts bytes before converting, so the cut falls between characters and never inside a
    // surrogate pair. With U+00E9, two bytes long, 126 characters fill the 255 exactly and the
    // next would make 257, so it is left out.
    std::size_t Bytes = Utf8Mark.size();
    std::size_t Cut = 0;
    while (Cut < Text.size()) {
        const char16_t Unit = Text[Cut];
        const bool Pair = Unit >= 0xD800 && Unit <= 0xDBFF && Cut + 1 < Text.size() && Text[Cut + 1] >= 0xDC00 &&
                          Text[Cut + 1] <= 0xDFFF;
        // These sizes must match what WideStringToUTF8 writes, or the result could outgrow the
        // length byte. A lone surrogate counts as three bytes there too.
        const std::size_t Size = Pair ? 4 : Unit < 0x80 ? 1 : Unit < 0x800 ? 2 : 3;
        if (Bytes + Size > MaxTextBytes)
            break;
        Bytes += Size;
        Cut += Pair ? 2 : 1;
    }
    return std::string(Utf8Mark) + WideStringToUTF8(WideStringView(Text).substr(0, Cut));
}

// Bytes behind the mark that are not well-formed UTF-8 are read in the conversion code page
// without the mark; bytes with no mark are read that way as a whole. No text is refused.
WideString NodeText(std::string_view Bytes)
{
    if (Bytes.starts_with(Utf8Mark)) {
        const std::string_view Rest = Bytes.substr(Utf8Mark.size());
        if (IsDecodableUtf8(Rest))
            return UTF8ToWideString(Rest);
        return StringToWideStringEx(Rest, ConversionCodePage());
    }
    return StringToWideStringEx(Bytes, ConversionCodePage());
}
} // namespace

// ---- nodes ---------------------------------------------------------------------------

const TClassInfo& TOrvTreeNode::StaticClassInfo()
{
    // Built at the first call and kept from then on. The parent named here links the class into
    // the chain that CreateNode tests with InheritsFrom.
    static const TClassInfo Info = TClassInfoBuilder<TOrvTreeNode>(u"TOrvTreeNode", &TTreeNode::StaticClassInfo()).Build();
    return Info;
}

TOrvTreeNodes* TOrvTreeNode::Owner() const
{
    // Unchecked, and valid because CreateNode passes the view's Items(), which its constructor has
    // replaced with a TOrvTreeNodes.
    return static_cast<TOrvTreeNodes*>(TTreeNode::Owner());
}

TOrvCustomTreeView* TOrvTreeNode::TreeView() const
{
    return static_cast<TOrvCustomTreeView*>(TTreeNode::TreeView());
}

// Text and data alone decide. The data is compared as a pointer, not by what it points to, and a
// null node is unequal.
bool TOrvTreeNode::IsEqual(const TOrvTreeNode* Node) const
{
    return Node != nullptr && Text() == Node->Text() && Data() == Node->Data();
}

TOrvTreeNodes::TOrvTreeNodes(TOrvCustomTreeView* Owner) : TTreeNodes(Owner)
{
}

const TClassInfo& TOrvTreeNodes::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvTreeNodes>(u"TOrvTreeNodes", &TTreeNodes::StaticClassInfo()).Build();
    return Info;
}

TOrvCustomTreeView* TOrvTreeNodes::Owner() const
{
    return static_cast<TOrvCustomTreeView*>(TTreeNodes::Owner());
}

// Walks both trees in step and stops at the first difference. When one runs out first the other
// pointer is still set, so trees of different length are not the same. Other must not be null.
bool TOrvTreeNodes::SameNodes(TOrvTreeNodes* Other)
{
    TOrvTreeNode* A = GetFirstNode();
    TOrvTreeNode* B = Other->GetFirstNode();
    for (; A != nullptr && B != nullptr; A = A->GetNext(), B = B->GetNext())
        if (!A->IsEqual(B))
            return false;
    return A == nullptr && B == nullptr;
}

void TOrvTreeNodes::DefineProperties(TFiler* Filer)
{
    TTreeNodes::DefineProperties(Filer);
    // In an inherited form the nodes are written only when they differ from the ancestor's. With
    // no ancestor, or one of another type, the cast gives null and having a node at all is enough.
    auto* Ancestor = dynamic_cast<TOrvTreeNodes*>(Filer->Ancestor());
    const bool HasData = Ancestor != nullptr ? !SameNodes(Ancestor) : GetFirstNode() != nullptr;
    Filer->DefineBinaryProperty(
        u"Utf8Data", [this](TStream* Stream) { ReadData(Stream); }, [this](TStream* Stream) { WriteData(Stream); },
        HasData);
}

void TOrvTreeNodes::WriteData(TStream* Stream)
{
    // The count stands before the records, so the siblings are walked twice. It covers the top
    // level only; deeper nodes are counted in their parent's record.
    std::int32_t Count = 0;
    for (TTreeNode* Node = GetFirstNode(); Node != nullptr; Node = Node->getNextSibling())
        ++Count;
    WriteInt32(Stream, Count);
    for (TTreeNode* Node = GetFirstNode(); Node != nullptr; Node = Node->getNextSibling())
        WriteNode(Stream, Node);
}

void TOrvTreeNodes::WriteNode(TStream* Stream, TTreeNode* Node)
{
    const std::string Text = NodeTextBytes(Node->Text());
    // The size leaves out its own four bytes and the records of the children. For the text "A" the
    // mark and the letter make 4 bytes, so 29 is written and the record takes 33 bytes in all.
    WriteInt32(Stream, static_cast<std::int32_t>(Text.size()) + RecordFixedSize);
    WriteInt32(Stream, Node->ImageIndex());
    WriteInt32(Stream, Node->SelectedIndex());
    WriteInt32(Stream, Node->StateIndex());
    WriteInt32(Stream, Node->OverlayIndex());
    // The record has 32 bits for the data: the value a form can hold.
    WriteInt32(Stream, static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(Node->Data())));
    WriteInt32(Stream, Node->Count());
    // Loses nothing, since NodeTextBytes returns at most 255 bytes.
    const auto Length = static_cast<Byte>(Text.size());
    Stream->WriteBuffer(&Length, 1);
    Stream->WriteBuffer(Text.data(), static_cast<int>(Text.size()));
    for (int I = 0; I < Node->Count(); ++I)
        WriteNode(Stream, Node->Item(I));
}

void TOrvTreeNodes::ReadData(TStream* Stream)
{
    // Keeps the tree in one update while it is filled; the guard ends it on an exception as well.
    // The old nodes are cleared before the count is read, so they are gone even when the data
    // proves malformed.
    TUpdateGuard<TTreeNodes> Update(this);
    Clear();
    const std::int32_t Count = ReadInt32(Stream);
    if (Count < 0)
        Malformed();
    for (std::int32_t I = 0; I < Count; ++I)
        ReadNode(Stream, nullptr, 0);
}

void TOrvTreeNodes::ReadNode(TStream* Stream, TTreeNode* Parent, int Depth)
{
    // Bounds the recursion, since the nesting comes from the stream and could otherwise exhaust
    // the stack. Top-level nodes have depth 0.
    if (Depth > MaxFilerNesting)
        Malformed();
    const std::int32_t Size = ReadInt32(Stream);
    const std::int32_t ImageIndex = ReadInt32(Stream);
    const std::int32_t SelectedIndex = ReadInt32(Stream);
    const std::int32_t StateIndex = ReadInt32(Stream);
    const std::int32_t OverlayIndex = ReadInt32(Stream);
    const std::int32_t Data = ReadInt32(Stream);
    const std::int32_t Children = ReadInt32(Stream);
    Byte Length = 0;
    Stream->ReadBuffer(&Length, 1);
    // Checked before a node is added. The second condition also ensures that the remainder
    // computed below is not negative.
    if (Children < 0 || Size < RecordFixedSize + Length)
        Malformed();
    std::string Text(Length, '\0');
    Stream->ReadBuffer(Text.data(), Length);
    // A longer record than its text needs: the rest is not ours.
    if (const std::int32_t Rest = Size - RecordFixedSize - Length; Rest > 0) {
        // The remainder is compared with the bytes left in the stream before seeking. A size of 40
        // with 4 text bytes leaves 11 to skip, and the children's records begin after those.
        if (Rest > Stream->Size() - Stream->Position())
            Malformed();
        Stream->Seek(Rest, soFromCurrent);
    }
    // Added before its children are read, because they need it as their parent; a null parent
    // makes it a top-level node.
    TTreeNode* Node = AddChild(Parent, NodeText(Text));
    Node->SetImageIndex(ImageIndex);
    Node->SetSelectedIndex(SelectedIndex);
    Node->SetStateIndex(StateIndex);
    Node->SetOverlayIndex(OverlayIndex);
    // The sign is extended to pointer width, so a stored -1 comes back as -1 on a 64-bit system
    // too.
    Node->SetData(reinterpret_cast<void*>(static_cast<std::intptr_t>(Data)));
    for (std::int32_t I = 0; I < Children; ++I)
        ReadNode(Stream, Node, Depth + 1);
}

// ---- the view ------------------------------------------------------------------------

TOrvCustomTreeView::TOrvCustomTreeView(TComponent* AOwner) : TOrvWideTextControl<TCustomTreeView>(AOwner)
{
    // Must come before any node is made: CreateNode hands Items() to the new node, and the node's
    // Owner casts it to TOrvTreeNodes.
    ReplaceItems(new TOrvTreeNodes(this));
}

const TClassInfo& TOrvCustomTreeView::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvCustomTreeView>(u"TOrvCustomTreeView", &TCustomTreeView::StaticClassInfo())
            .Property(u"Hint", TypeInfoWideString(), &TOrvCustomTreeView::Hint, &TOrvCustomTreeView::SetHint)
            .Stored(&TOrvCustomTreeView::IsHintStored)
            .Build();
    return Info;
}

void TOrvCustomTreeView::CreateWindowHandle(const TCreateParams& Params)
{
    CreateUnicodeHandle_ComCtl(this, Params, NativeTreeView);
}

TTreeNode* TOrvCustomTreeView::CreateNode()
{
    // TOrvTreeNode is the class proposed, but the choice may come back different. A null class or
    // one outside that branch, such as plain TTreeNode, is refused here, because the accessors and
    // SameNodes cast nodes without checking.
    const TTreeNodeClass* Class = ChooseNodeClass(TreeNodeClassOf<TOrvTreeNode>());
    if (Class == nullptr || !Class->Info().InheritsFrom(TOrvTreeNode::StaticClassInfo()))
        throw EOrvInternalError(u"Internal Error: OnCreateNodeClass.ItemClass must inherit from TOrvTreeNode.");
    return Class->Create(Items());
}

const TClassInfo& TOrvTreeView::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvTreeView>(u"TOrvTreeView", &TOrvCustomTreeView::StaticClassInfo()).Build();
    return Info;
}

void RegisterOrvTreeViewClasses()
{
    // Nodes and their collection are not registered: the view makes them itself, in its
    // constructor and in CreateNode.
    RegisterClasses({&TOrvTreeView::StaticClassInfo()});
}
