/*
 * Turns calls and answers into bytes and back, and moves those bytes over a stream socket behind a
 * 32-bit length. The encoders append to a growing vector; the decoders run a TWireReader over a
 * received frame in the same field order, so a change on one side needs its match on the other.
 * Malformed input makes a decoder return nullopt, whereas a variant without a tag makes an encoder
 * throw.
 */
#include "AutomationWire.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

enum : Byte { TagEmpty = 0, TagBoolean = 1, TagInteger = 2, TagText = 3 };

// Lowest byte first, whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
void PutUInt32(std::vector<Byte>& Out, std::uint32_t Value)
{
    for (int Shift = 0; Shift < 32; Shift += 8)
        Out.push_back(Byte(Value >> Shift));
}

void PutValue(std::vector<Byte>& Out, const Variant& Value)
{
    switch (VarType(Value)) {
    case varEmpty:
        Out.push_back(TagEmpty);
        return;
    case varBoolean:
        Out.push_back(TagBoolean);
        Out.push_back(Value.AsBoolean() ? 1 : 0);
        return;
    case varSmallint:
    case varInteger:
    case varWord:
        Out.push_back(TagInteger);
        // A negative number travels as its two's complement bits: -7 becomes 0xFFFFFFF9, and the
        // reader casts through std::int32_t to regain the sign.
        PutUInt32(Out, std::uint32_t(Value.AsInteger()));
        return;
    case varOleStr:
    // An empty text is sent as its tag and a count of 0, so it stays distinct from an empty
    // variant.
    case varString: {
        const WideString Text = Value.AsWideString();
        Out.push_back(TagText);
        PutUInt32(Out, std::uint32_t(Text.size()));
        for (WideChar C : Text) {
            Out.push_back(Byte(C));
            Out.push_back(Byte(C >> 8));
        }
        return;
    }
    default:
        throw EVariantTypeCastError(u"An automation call can carry only texts, integers and Booleans.");
    }
}

// Keeps a reference to the bytes, so they must outlive the reader. FPos never passes their end,
// which is why the unsigned subtractions below cannot wrap.
class TWireReader {
public:
    explicit TWireReader(const std::vector<Byte>& Bytes) : FBytes(Bytes) {}

    bool UInt32(std::uint32_t& Value)
    {
        if (FBytes.size() - FPos < 4)
            return false;
        Value = 0;
        for (int Shift = 0; Shift < 32; Shift += 8)
            Value |= std::uint32_t(FBytes[FPos++]) << Shift;
        return true;
    }

    bool Value(Variant& Result)
    {
        if (FPos >= FBytes.size())
            return false;
        switch (FBytes[FPos++]) {
        case TagEmpty:
            Result = Variant();
            return true;
        case TagBoolean:
            if (FPos >= FBytes.size())
                return false;
            Result = Variant(FBytes[FPos++] != 0);
            return true;
        case TagInteger: {
            std::uint32_t Raw = 0;
            if (!UInt32(Raw))
                return false;
            Result = Variant(Integer(std::int32_t(Raw)));
            return true;
        }
        case TagText: {
            std::uint32_t Units = 0;
            // Dividing what is left, rather than doubling Units, avoids a 32-bit overflow:
            // 0x80000000 units doubled would be 0. The test comes before the allocation, so a
            // false count cannot demand a huge text.
            if (!UInt32(Units) || (FBytes.size() - FPos) / 2 < Units)
                return false;
            WideString Text(Units, u'\0');
            for (WideChar& C : Text) {
                C = WideChar(FBytes[FPos] | FBytes[FPos + 1] << 8);
                FPos += 2;
            }
            Result = Variant(Text);
            return true;
        }
        default:
            return false;
        }
    }

    bool AtEnd() const { return FPos == FBytes.size(); }

private:
    const std::vector<Byte>& FBytes;
    std::size_t FPos = 0;
};

// Moves all Size bytes through Step (a send or a receive); false when the
// peer is gone or the socket fails.
template <class TData, class TStep>
bool TransferAll(TData* Data, std::size_t Size, TStep Step)
{
    // A stream socket may take or give fewer bytes than asked, so the loop advances by Count. A
    // call broken by a signal is repeated; a Count of 0 from recv means that the peer has closed.
    while (Size > 0) {
        const ssize_t Count = Step(Data, Size);
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count <= 0)
            return false;
        Data += Count;
        Size -= std::size_t(Count);
    }
    return true;
}

bool WriteAll(int Socket, const Byte* Data, std::size_t Size)
{
    return TransferAll(Data, Size, [Socket](const Byte* At, std::size_t Left) {
        // Without MSG_NOSIGNAL, sending to a closed peer would raise SIGPIPE, which by default
        // ends the process; with it, send fails and the caller gets false.
        return ::send(Socket, At, Left, MSG_NOSIGNAL);
    });
}

bool ReadAll(int Socket, Byte* Data, std::size_t Size)
{
    return TransferAll(Data, Size, [Socket](Byte* At, std::size_t Left) { return ::recv(Socket, At, Left, 0); });
}

} // namespace

std::vector<Byte> EncodeAutomationCall(const TAutomationCall& Call)
{
    std::vector<Byte> Out;
    PutUInt32(Out, std::uint32_t(Call.DispId));
    PutUInt32(Out, std::uint32_t(Call.Arguments.size()));
    for (const Variant& Argument : Call.Arguments)
        PutValue(Out, Argument);
    return Out;
}

std::vector<Byte> EncodeAutomationAnswer(const TAutomationAnswer& Answer)
{
    std::vector<Byte> Out;
    PutUInt32(Out, std::uint32_t(Answer.Result));
    PutValue(Out, Variant(Answer.Description));
    PutValue(Out, Answer.Value);
    return Out;
}

std::optional<TAutomationCall> DecodeAutomationCall(const std::vector<Byte>& Frame)
{
    TWireReader Reader(Frame);
    TAutomationCall Call;
    std::uint32_t DispId = 0, Count = 0;
    // An argument takes at least its tag byte, so a Count above the frame's size cannot be true
    // and is refused before the loop.
    if (!Reader.UInt32(DispId) || !Reader.UInt32(Count) || Count > Frame.size())
        return std::nullopt;
    Call.DispId = DISPID(DispId);
    for (std::uint32_t Index = 0; Index < Count; ++Index) {
        Variant Argument;
        if (!Reader.Value(Argument))
            return std::nullopt;
        Call.Arguments.push_back(std::move(Argument));
    }
    if (!Reader.AtEnd())
        return std::nullopt;
    return Call;
}

std::optional<TAutomationAnswer> DecodeAutomationAnswer(const std::vector<Byte>& Frame)
{
    TWireReader Reader(Frame);
    TAutomationAnswer Answer;
    std::uint32_t Result = 0;
    Variant Description;
    if (!Reader.UInt32(Result) || !Reader.Value(Description) || !Reader.Value(Answer.Value) || !Reader.AtEnd() ||
        !(VarIsStr(Description) || VarIsEmpty(Description)))
        return std::nullopt;
    Answer.Result = HRESULT(Result);
    Answer.Description = Description.AsWideString();
    return Answer;
}

bool WriteAutomationFrame(int Socket, const std::vector<Byte>& Payload)
{
    // Checked before anything is sent, so a refusal leaves the stream at a frame boundary.
    if (Payload.size() > AutomationFrameLimit)
        return false;
    std::vector<Byte> Frame;
    Frame.reserve(4 + Payload.size());
    PutUInt32(Frame, std::uint32_t(Payload.size()));
    Frame.insert(Frame.end(), Payload.begin(), Payload.end());
    return WriteAll(Socket, Frame.data(), Frame.size());
}

bool ReadAutomationFrame(int Socket, std::vector<Byte>& Payload)
{
    Byte Header[4];
    if (!ReadAll(Socket, Header, 4))
        return false;
    const std::uint32_t Length =
        std::uint32_t(Header[0]) | std::uint32_t(Header[1]) << 8 | std::uint32_t(Header[2]) << 16 |
        std::uint32_t(Header[3]) << 24;
    // A refused length allocates nothing. Its four header bytes are consumed, but whatever follows
    // them stays in the socket.
    if (Length > AutomationFrameLimit)
        return false;
    Payload.assign(Length, 0);
    return ReadAll(Socket, Payload.data(), Length);
}
