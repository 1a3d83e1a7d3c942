/*
 * Checks the memory stream through its public calls: seeking from the three origins, zero filling
 * past the end, the errors raised by short transfers, and copying between streams. The tests build
 * their own streams, so they share no state.
 */
#include "Streams.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Contents(TMemoryStream& stream)
{
    return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

} // namespace

TEST(TMemoryStream, ReadsWritesAndSeeksFromEachOrigin)
{
    TMemoryStream stream;
    stream.WriteBuffer("hello world", 11);
    EXPECT_EQ(stream.Size(), 11);
    EXPECT_EQ(stream.Position(), 11);

    // Five bytes before the end of 11 is position 6, the start of "world". The read asks for 10
    // bytes and gets the 5 that are left, so the sixth byte of word stays zero and ends the
    // string.
    EXPECT_EQ(stream.Seek(-5, soFromEnd), 6);
    char word[6] = {};
    EXPECT_EQ(stream.Read(word, 10), 5);
    EXPECT_STREQ(word, "world");
    EXPECT_EQ(stream.Read(word, 1), 0);

    EXPECT_EQ(stream.Seek(-11, soFromCurrent), 0);
    stream.WriteBuffer("J", 1);
    EXPECT_EQ(Contents(stream), "Jello world");
}

TEST(TMemoryStream, WritingPastTheEndFillsTheGapWithZeros)
{
    TMemoryStream stream;
    stream.SetPosition(3);
    stream.WriteBuffer("x", 1);
    EXPECT_EQ(Contents(stream), std::string("\0\0\0x", 4));
    stream.SetSize(2);
    EXPECT_EQ(stream.Position(), 2);
}

TEST(TMemoryStream, ReadBufferAndWriteBufferRaiseOnShortTransfers)
{
    TMemoryStream stream;
    stream.WriteBuffer("ab", 2);
    stream.SetPosition(1);
    char buffer[2];
    try {
        stream.ReadBuffer(buffer, 2);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), u"Stream read error");
    }
    // Seeking before 0 is accepted; the failure comes from the write there.
    stream.SetPosition(-1);
    EXPECT_THROW(stream.WriteBuffer("c", 1), EWriteError);
}

TEST(TMemoryStream, CopyFromZeroCopiesTheWholeSourceAndLoadFromStreamReplaces)
{
    TMemoryStream source;
    source.WriteBuffer("0123456789", 10);
    source.SetPosition(4);

    TMemoryStream part;
    EXPECT_EQ(part.CopyFrom(&source, 3), 3);
    EXPECT_EQ(Contents(part), "456");

    TMemoryStream whole;
    // The copy above left source at position 7; a count of 0 still gives all 10 bytes.
    EXPECT_EQ(whole.CopyFrom(&source, 0), 10);
    EXPECT_EQ(Contents(whole), "0123456789");

    part.LoadFromStream(&source);
    EXPECT_EQ(Contents(part), "0123456789");

    TMemoryStream saved;
    part.SaveToStream(&saved);
    EXPECT_EQ(Contents(saved), "0123456789");
}
