// The growable string buffers of OrvClasses.h.
//
// The wide buffer grows by its own length, at least 32 and at most 256 units at
// a time: parsers add one character after another, and the cap keeps a long
// text from doubling a large buffer for a single character.
#include "OrvClasses.h"

#include <algorithm>

namespace {

template <typename Text>
void GrowForOneMore(Text& buffer)
{
    const std::size_t length = buffer.size();
    buffer.resize(length + std::min<std::size_t>(std::max<std::size_t>(32, length), 256));
}

} // namespace

void TBufferedWideString::Clear()
{
    FCount = 0;
    std::fill(FBuffer.begin(), FBuffer.end(), u'\0');
}

void TBufferedWideString::AddChar(WideChar C)
{
    ++FCount;
    if (static_cast<std::size_t>(FCount) > FBuffer.size())
        GrowForOneMore(FBuffer);
    FBuffer[FCount - 1] = C;
}

void TBufferedWideString::AddString(WideStringView S)
{
    for (const WideChar c : S)
        AddChar(c);
}

void TBufferedWideString::AddBuffer(const WideChar* P, int Count)
{
    for (int i = 0; i < Count && P[i] != u'\0'; ++i)
        AddChar(P[i]);
}

WideString TBufferedWideString::Value() const
{
    return WideString(FBuffer.c_str());
}

void TBufferedAnsiString::Clear()
{
    FCount = 0;
    std::fill(FBuffer.begin(), FBuffer.end(), '\0');
}

void TBufferedAnsiString::AddChar(AnsiChar C)
{
    ++FCount;
    if (static_cast<std::size_t>(FCount) > FBuffer.size())
        GrowForOneMore(FBuffer);
    FBuffer[FCount - 1] = C;
}

void TBufferedAnsiString::AddString(std::string_view S)
{
    const std::size_t length = FBuffer.size();
    if (FCount + S.size() > length) {
        // Half the buffer at a time, enough for the whole text in one step.
        const std::size_t step = std::max<std::size_t>(length / 2, 8);
        FBuffer.resize(length + step * (S.size() / step + 1));
    }
    std::copy(S.begin(), S.end(), FBuffer.begin() + FCount);
    FCount += static_cast<int>(S.size());
}

AnsiString TBufferedAnsiString::Value() const
{
    return AnsiString(FBuffer.c_str());
}
