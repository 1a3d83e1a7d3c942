/*
 * Loads the whole zip file into memory and looks the member up through the central directory. The
 * end record gives the directory's offset and entry count; the matching entry gives the method,
 * the sizes and the place of the local header, behind which the data lies. Stored data is returned
 * as it is and deflated data goes through zlib. Failures surface as std::runtime_error.
 */
#include "ZipReader.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Reads a little-endian number of up to four bytes, starting from its highest byte: 34 12 gives
// 0x1234. A read past the end throws.
std::uint32_t Le(const std::string& Bytes, std::size_t At, int Size)
{
    if (At + static_cast<std::size_t>(Size) > Bytes.size())
        throw std::runtime_error("zip: truncated");
    std::uint32_t Value = 0;
    for (int I = Size - 1; I >= 0; --I)
        Value = (Value << 8) | static_cast<unsigned char>(Bytes[At + static_cast<std::size_t>(I)]);
    return Value;
}

std::string Inflate(const std::string& Compressed, std::size_t Expected)
{
    std::string Out(Expected, '\0');
    z_stream Stream{};
    // Negative window bits select raw deflate, as zip members carry no zlib header.
    if (inflateInit2(&Stream, -MAX_WBITS) != Z_OK)
        throw std::runtime_error("zip: inflate init");
    Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Compressed.data()));
    Stream.avail_in = static_cast<uInt>(Compressed.size());
    Stream.next_out = reinterpret_cast<Bytef*>(Out.data());
    Stream.avail_out = static_cast<uInt>(Out.size());
    // The whole output is asked for in one call, so a stream that does not end within Expected
    // bytes is reported as bad data.
    const int Result = inflate(&Stream, Z_FINISH);
    inflateEnd(&Stream);
    if (Result != Z_STREAM_END)
        throw std::runtime_error("zip: bad deflate data");
    return Out;
}

} // namespace

std::string ReadZipMember(const std::string& ZipFile, const std::string& Member)
{
    std::ifstream In(ZipFile, std::ios::binary);
    if (!In)
        throw std::runtime_error("zip: cannot open " + ZipFile);
    const std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    // Searched from the back because the end record closes the file.
    const std::size_t EndRecord = Bytes.rfind(std::string("PK\x05\x06", 4));
    if (EndRecord == std::string::npos)
        throw std::runtime_error("zip: no central directory");
    std::size_t Entry = Le(Bytes, EndRecord + 16, 4);
    const std::uint32_t Count = Le(Bytes, EndRecord + 10, 2);
    for (std::uint32_t I = 0; I < Count; ++I) {
        const std::uint32_t Method = Le(Bytes, Entry + 10, 2);
        const std::uint32_t Compressed = Le(Bytes, Entry + 20, 4);
        const std::uint32_t Size = Le(Bytes, Entry + 24, 4);
        const std::uint32_t NameLength = Le(Bytes, Entry + 28, 2);
        const std::uint32_t ExtraLength = Le(Bytes, Entry + 30, 2);
        const std::uint32_t CommentLength = Le(Bytes, Entry + 32, 2);
        const std::uint32_t Local = Le(Bytes, Entry + 42, 4);
        if (Bytes.compare(Entry + 46, NameLength, Member) == 0 && NameLength == Member.size()) {
            // The local header's own name and extra lengths are used, since they can differ from
            // the directory's. With Local 0, a 5-byte name and no extra field, the data begins at
            // 35.
            const std::size_t Data = Local + 30 + Le(Bytes, Local + 26, 2) + Le(Bytes, Local + 28, 2);
            if (Data + Compressed > Bytes.size())
                throw std::runtime_error("zip: truncated member");
            const std::string Raw = Bytes.substr(Data, Compressed);
            if (Method == 0)
                return Raw;
            if (Method == 8)
                return Inflate(Raw, Size);
            throw std::runtime_error("zip: unknown method");
        }
        // An entry is 46 fixed bytes followed by three variable fields; all must be skipped to
        // reach the next one.
        Entry += 46 + NameLength + ExtraLength + CommentLength;
    }
    throw std::runtime_error("zip: no member " + Member);
}
