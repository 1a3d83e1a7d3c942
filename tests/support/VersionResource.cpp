/*
 * Writes the version block as a tree of nested nodes into one byte vector. Node lays down a
 * header, key and value, then runs a callback that appends the children to the same vector, and
 * finally fills in the length, which is known only then. The string and translation branches are
 * left out when the resource has none.
 */
#include "VersionResource.h"

#include <cstdio>
#include <cstring>
#include <functional>

namespace {

void Pad4(std::vector<Byte>& out)
{
    while (out.size() % 4 != 0)
        out.push_back(0);
}

void PutWord(std::vector<Byte>& out, std::size_t at, std::size_t value)
{
    out[at] = static_cast<Byte>(value & 0xFF);
    out[at + 1] = static_cast<Byte>((value >> 8) & 0xFF);
}

void AppendWord(std::vector<Byte>& out, std::size_t value)
{
    out.push_back(static_cast<Byte>(value & 0xFF));
    out.push_back(static_cast<Byte>((value >> 8) & 0xFF));
}

// One node: header, key, value, then whatever Children appends.
void Node(std::vector<Byte>& out, WideStringView key, bool isText, std::size_t valueLength,
          const std::vector<Byte>& value, const std::function<void()>& children = {})
{
    // Padding comes before start is taken, so a node's own length excludes it, while the enclosing
    // node's length counts it.
    Pad4(out);
    std::size_t start = out.size();
    // Holds the place of the length. A Translation node with one entry takes 6 bytes of header, 24
    // of key with terminator, 2 of padding and 4 of value, so 36 is written here at the end.
    AppendWord(out, 0);
    AppendWord(out, valueLength);
    AppendWord(out, isText ? 1 : 0);
    for (WideChar c : key)
        AppendWord(out, c);
    AppendWord(out, 0);
    Pad4(out);
    out.insert(out.end(), value.begin(), value.end());
    if (children)
        children();
    PutWord(out, start, out.size() - start);
}

std::vector<Byte> TextValue(WideStringView text)
{
    std::vector<Byte> bytes;
    for (WideChar c : text)
        AppendWord(bytes, c);
    AppendWord(bytes, 0);
    return bytes;
}

std::vector<Byte> DwordBytes(const std::vector<std::uint32_t>& values)
{
    std::vector<Byte> bytes(values.size() * 4);
    for (std::size_t i = 0; i < values.size(); ++i)
        for (int b = 0; b < 4; ++b)
            bytes[i * 4 + b] = static_cast<Byte>(values[i] >> (8 * b));
    return bytes;
}

} // namespace

std::vector<Byte> BuildVersionResource(const TVersionResource& resource)
{
    const Word* v = resource.FileVersion;
    // Thirteen values of four bytes make the 52 given as the root's value length below.
    std::vector<std::uint32_t> fixed(13, 0);
    fixed[0] = 0xFEEF04BD;
    fixed[1] = 0x00010000;
    fixed[2] = fixed[4] = (std::uint32_t(v[0]) << 16) | v[1];
    fixed[3] = fixed[5] = (std::uint32_t(v[2]) << 16) | v[3];
    std::vector<Byte> out;
    Node(out, u"VS_VERSION_INFO", false, 52, DwordBytes(fixed), [&] {
        if (!resource.StringTables.empty())
            Node(out, u"StringFileInfo", true, 0, {}, [&] {
                for (const auto& table : resource.StringTables) {
                    // Eight hexadecimal digits and the terminator; only the digits go into the
                    // wide key.
                    char key[9];
                    std::snprintf(key, sizeof key, "%08x", static_cast<unsigned>(table.LanguageCodePage));
                    WideString wideKey(key, key + 8);
                    Node(out, wideKey, true, 0, {}, [&] {
                        // A text value's length is counted in characters with the terminator, not
                        // in bytes: "1.0" gives 4.
                        for (const auto& [name, text] : table.Strings)
                            Node(out, name, true, text.size() + 1, TextValue(text));
                    });
                }
            });
        if (!resource.Translations.empty())
            Node(out, u"VarFileInfo", true, 0, {}, [&] {
                Node(out, u"Translation", false, resource.Translations.size() * 4, DwordBytes(resource.Translations));
            });
    });
    return out;
}
