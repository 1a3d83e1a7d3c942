/*
 * Tests the stream classes against small known contents: ten digits in memory, files in a
 * temporary folder and a resource in a module made for the test. The buffered reader is given tiny
 * buffers, so that a few short reads cross the edges of its window. Saved files are read back
 * through the standard library, which keeps the check independent of the streams being tested.
 */
#include "OrvClasses.h"

#include "OrvSysUtils.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

// A memory stream of the bytes "0123456789".
struct Digits {
    // Writing leaves the stream's position at 10, behind the last digit. A reader wrapped around
    // it must still begin at 0.
    Digits() { stream.WriteBuffer("0123456789", 10); }
    TMemoryStream stream;
};

// The string is cut to the count that Read returned, so a short read shows up as a shorter string.
std::string ReadSome(TStream& reader, int count)
{
    std::string bytes(static_cast<std::size_t>(count), '\0');
    bytes.resize(static_cast<std::size_t>(reader.Read(bytes.data(), count)));
    return bytes;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

} // namespace

TEST(TBufferedStreamReader, GivesTheRightBytesWhereverItReads)
{
    Digits digits;
    TBufferedStreamReader reader(&digits.stream, 4);
    EXPECT_EQ(ReadSome(reader, 3), "012");
    // The window holds bytes 0 to 3, so "3" comes from it and "45" from a refill at 4. The next
    // read asks for five, but only four bytes are left.
    EXPECT_EQ(ReadSome(reader, 3), "345");
    EXPECT_EQ(ReadSome(reader, 5), "6789");
    EXPECT_EQ(ReadSome(reader, 1), "");

    EXPECT_EQ(reader.Seek(0, soFromBeginning), 0);
    EXPECT_EQ(ReadSome(reader, 2), "01");
    EXPECT_EQ(reader.Seek(-3, soFromEnd), 7);
    EXPECT_EQ(ReadSome(reader, 2), "78");
    // The last read ended at 9, and six back is 3. Seven of the nine bytes asked for exist from
    // there.
    EXPECT_EQ(reader.Seek(-6, soFromCurrent), 3);
    EXPECT_EQ(ReadSome(reader, 9), "3456789");
}

TEST(TBufferedStreamReader, ReadsWholeBuffersStraightAndIgnoresTheStreamsPosition)
{
    Digits digits;
    TBufferedStreamReader reader(&digits.stream, 3);
    EXPECT_EQ(ReadSome(reader, 1), "0");
    digits.stream.SetPosition(9);
    // With a buffer of 3, "12" is still in the window and the other six bytes are two whole
    // buffers read directly. Moving the stream to 9 beforehand must not matter.
    EXPECT_EQ(ReadSome(reader, 8), "12345678");
    reader.SetPosition(-1);
    EXPECT_EQ(ReadSome(reader, 2), "");
    EXPECT_EQ(reader.Size(), 10);
}

TEST(TBufferedStreamReader, RefusesToWrite)
{
    Digits digits;
    TBufferedStreamReader reader(&digits.stream, 4);
    try {
        reader.Write("x", 1);
        FAIL() << "no error";
    } catch (const EOrvInternalError& e) {
        EXPECT_EQ(e.Message(), u"Internal Error: class can not write.");
    }
}

TEST(TOrvFileStream, CreatesOpensAndCarriesBytes)
{
    TTempFolder folder;
    const WideString name = folder.WideFile("data.bin");
    {
        TOrvFileStream stream(name, fmCreate);
        stream.WriteBuffer("hello", 5);
        EXPECT_EQ(stream.Size(), 5);
    }
    {
        TOrvFileStream stream(name, fmOpenReadWrite);
        // Two before the end of "hello" is 3, so "p!" overwrites "lo" and the length stays 5.
        EXPECT_EQ(stream.Seek(-2, soFromEnd), 3);
        stream.WriteBuffer("p!", 2);
        stream.SetPosition(0);
        char bytes[5] = {};
        stream.ReadBuffer(bytes, 5);
        EXPECT_EQ(std::string(bytes, 5), "help!");
        // The position is at the end; ReadBuffer throws when it cannot deliver the full count,
        // where Read would return less.
        EXPECT_THROW(stream.ReadBuffer(bytes, 1), EReadError);
    }
    EXPECT_THROW(TOrvFileStream(folder.WideFile("absent"), fmOpenRead), EFOpenError);
}

TEST(TOrvFileStream, ShutsOutWritersWhileReading)
{
    TTempFolder folder;
    const WideString name = folder.WideFile("shared.bin");
    // The temporary stream closes at the end of this statement, before the file is opened for
    // reading.
    TOrvFileStream(name, fmCreate).WriteBuffer("x", 1);
    TOrvFileStream reader(name, fmOpenRead | fmShareDenyWrite);
    EXPECT_THROW(TOrvFileStream(name, fmOpenWrite), EFOpenError);
    TOrvFileStream secondReader(name, fmOpenRead | fmShareDenyNone);
    EXPECT_EQ(secondReader.Size(), 1);
}

TEST(TOrvMemoryStream, LoadsAndSavesWholeFiles)
{
    TTempFolder folder;
    TOrvMemoryStream stream;
    // The length is explicit because the data begins with a NUL, at which C string handling would
    // stop.
    stream.WriteBuffer("\0bytes\xFF", 7);
    stream.SaveToFile(folder.WideFile("m.bin"));
    EXPECT_EQ(ReadFile(folder.File("m.bin")), std::string("\0bytes\xFF", 7));

    TOrvMemoryStream loaded;
    // Longer than the seven bytes loaded next, so leftovers of the old contents would show in the
    // size.
    loaded.WriteBuffer("old contents", 12);
    loaded.LoadFromFile(folder.WideFile("m.bin"));
    EXPECT_EQ(loaded.Size(), 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(loaded.Memory()), 7), std::string("\0bytes\xFF", 7));
}

TEST(TOrvResourceStream, ReadsAResourceAndRefusesToWrite)
{
    static const Byte data[] = {'r', 'e', 's', 0, 1};
    const HINSTANCE module = CreateResourceModule(u"");
    RegisterResource(module, RT_RCDATA, u"MYDATA", data);

    TTempFolder folder;
    {
        // Registered as MYDATA but asked for in lower case: resource names are matched without
        // regard to case.
        TOrvResourceStream stream(module, u"mydata", RT_RCDATA);
        EXPECT_EQ(stream.Size(), 5);
        char bytes[3] = {};
        stream.ReadBuffer(bytes, 3);
        EXPECT_EQ(std::string(bytes, 3), "res");
        try {
            stream.Write("x", 1);
            ADD_FAILURE() << "no error";
        } catch (const EStreamError& e) {
            EXPECT_EQ(e.Message(), u"Can't write to a read-only resource stream");
        }
        stream.SaveToFile(folder.WideFile("res.bin"));
    }
    EXPECT_EQ(ReadFile(folder.File("res.bin")), std::string("res\0\1", 5));

    try {
        TOrvResourceStream missing(module, u"OTHER", RT_RCDATA);
        ADD_FAILURE() << "no error";
    } catch (const EResNotFound& e) {
        EXPECT_EQ(e.Message(), u"Resource OTHER not found");
    }
    // Comes last, after the stream that reads the module's bytes has gone out of scope.
    FreeResourceModule(module);
}
