// orv_rsc: the build's tool for what a program carries for its translation.
//
//   orv_rsc strings <output.cpp> <library> <first-id> <source files...>
//     Collects the resource strings the sources declare with
//     ORV_RESOURCESTRING(Module, Name, "text" ...) and writes a source that
//     registers them in the program's string tables, from first-id on in the
//     order of their names, registers each name with its identifier, and puts
//     the lines "<id>=<Module>_<Name>" CR LF, UTF-16LE, into the section
//     ORV.DRC, where the linker joins the lines of every library of a
//     program into its resource-string name table. The string-table blocks
//     are records of the program's resource section ORV.RSRC, registered
//     from there, so other programs read them from the file.
//
//   orv_rsc stamp <program>
//     Writes a new build identifier (a random GUID in braces, UTF-16LE) into
//     the program's section ORV_VYN_GUID, so every link of a program gets
//     its own.
//
// A declaration's text is one or more adjacent string literals in UTF-8 with
// the escapes \" \\ \' \n \r \t and \xHH; anything else in the text is an
// error, so the table never differs from what the compiler makes of it.
#include "ElfSections.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct TDeclaration {
    std::string Name; // Module_Ident
    std::u16string Text;
    std::string Where;
};

std::u16string Utf8ToUtf16(const std::string& text, const std::string& where)
{
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        unsigned length = byte < 0x80 ? 1 : (byte >> 5) == 6 ? 2 : (byte >> 4) == 14 ? 3 : (byte >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            throw std::runtime_error(where + ": the text is not UTF-8");
        char32_t code = length == 1 ? byte : byte & (0x7F >> length);
        for (unsigned k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return out;
}

class TScanner {
public:
    TScanner(const std::string& text, const std::string& file) : FText(text), FFile(file) {}

    void Collect(std::vector<TDeclaration>& out)
    {
        static const std::string kMacro = "ORV_RESOURCESTRING(";
        for (size_t at = FText.find(kMacro); at != std::string::npos; at = FText.find(kMacro, at + 1)) {
            // The macro's own definition names its parameters, not a string.
            const size_t lineStart = FText.rfind('\n', at) + 1;
            if (FText.compare(lineStart, 7, "#define") == 0 || IsComment(lineStart, at))
                continue;
            FPos = at + kMacro.size();
            TDeclaration declaration;
            declaration.Where = FFile + ":" + std::to_string(1 + std::count(FText.begin(), FText.begin() + at, '\n'));
            const std::string module = Identifier(declaration.Where);
            Expect(',', declaration.Where);
            const std::string ident = Identifier(declaration.Where);
            Expect(',', declaration.Where);
            std::string utf8;
            SkipBlanks();
            if (Peek() != '"')
                throw std::runtime_error(declaration.Where + ": the text must be a string literal");
            while (Peek() == '"') {
                utf8 += Literal(declaration.Where);
                SkipBlanks();
            }
            Expect(')', declaration.Where);
            declaration.Name = module + "_" + ident;
            declaration.Text = Utf8ToUtf16(utf8, declaration.Where);
            out.push_back(std::move(declaration));
        }
    }

private:
    bool IsComment(size_t lineStart, size_t at) const
    {
        const size_t slashes = FText.find("//", lineStart);
        return slashes != std::string::npos && slashes < at;
    }
    char Peek() const { return FPos < FText.size() ? FText[FPos] : '\0'; }
    void SkipBlanks()
    {
        while (FPos < FText.size() && std::isspace(static_cast<unsigned char>(FText[FPos])))
            ++FPos;
    }
    void Expect(char c, const std::string& where)
    {
        SkipBlanks();
        if (Peek() != c)
            throw std::runtime_error(where + ": expected '" + std::string(1, c) + "'");
        ++FPos;
    }
    std::string Identifier(const std::string& where)
    {
        SkipBlanks();
        const size_t start = FPos;
        while (FPos < FText.size() && (std::isalnum(static_cast<unsigned char>(FText[FPos])) || FText[FPos] == '_'))
            ++FPos;
        if (start == FPos)
            throw std::runtime_error(where + ": expected a name");
        return FText.substr(start, FPos - start);
    }
    std::string Literal(const std::string& where)
    {
        ++FPos; // the opening quote
        std::string out;
        for (;;) {
            if (FPos >= FText.size() || FText[FPos] == '\n')
                throw std::runtime_error(where + ": unterminated string literal");
            const char c = FText[FPos++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            const char e = FPos < FText.size() ? FText[FPos++] : '\0';
            switch (e) {
            case '"': case '\\': case '\'': out += e; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': {
                const std::string hex = FText.substr(FPos, 2);
                if (hex.size() != 2 || !std::isxdigit(static_cast<unsigned char>(hex[0])) ||
                    !std::isxdigit(static_cast<unsigned char>(hex[1])))
                    throw std::runtime_error(where + ": \\x needs two hexadecimal digits");
                out += static_cast<char>(std::stoi(hex, nullptr, 16));
                FPos += 2;
                break;
            }
            default:
                throw std::runtime_error(where + ": unsupported escape in a resource string");
            }
        }
    }

    const std::string& FText;
    std::string FFile;
    size_t FPos = 0;
};

std::string Units(const std::u16string& text)
{
    std::ostringstream out;
    for (size_t i = 0; i < text.size(); ++i)
        out << (i ? "," : "") << (i && i % 16 == 0 ? "\n    " : "") << "0x" << std::hex << static_cast<unsigned>(text[i]);
    return out.str();
}

std::string ReadText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A string-table block as a record of the program's resource section
// (platform/win/ResourceFiles.h): "ORVR", type RT_STRING, the block's
// number, language 0, the size, then the 16 strings, each a 16-bit length
// and its UTF-16 units.
constexpr size_t kRecordHead = 4 + 4 + 4 + 2 + 4;

std::vector<unsigned char> StringBlockRecord(unsigned long block, const std::array<std::u16string, 16>& texts)
{
    std::vector<unsigned char> data;
    const auto put16 = [&](unsigned value) {
        data.push_back(static_cast<unsigned char>(value & 0xFF));
        data.push_back(static_cast<unsigned char>(value >> 8));
    };
    for (const auto& text : texts) {
        if (text.size() > 0xFFFF)
            throw std::runtime_error("a resource string is longer than 65535 units");
        put16(static_cast<unsigned>(text.size()));
        for (const char16_t unit : text)
            put16(unit);
    }
    std::vector<unsigned char> record = {'O', 'R', 'V', 'R', 0, 0, 6, 0, 0, 0};
    record.push_back(static_cast<unsigned char>(block & 0xFF));
    record.push_back(static_cast<unsigned char>(block >> 8));
    record.push_back(0); // language
    record.push_back(0);
    for (int shift = 0; shift < 32; shift += 8)
        record.push_back(static_cast<unsigned char>(data.size() >> shift));
    record.insert(record.end(), data.begin(), data.end());
    return record;
}

std::string Bytes(const std::vector<unsigned char>& bytes)
{
    std::ostringstream out;
    for (size_t i = 0; i < bytes.size(); ++i)
        out << (i ? "," : "") << (i % 16 == 0 ? "\n    " : "") << "0x" << std::hex << static_cast<unsigned>(bytes[i]);
    return out.str();
}

void WriteIfChanged(const std::string& path, const std::string& text)
{
    std::ifstream existing(path, std::ios::binary);
    if (existing) {
        std::ostringstream old;
        old << existing.rdbuf();
        if (old.str() == text)
            return;
    }
    std::ofstream(path, std::ios::binary) << text;
}

int Strings(int argc, char** argv)
{
    const std::string output = argv[2], library = argv[3];
    const unsigned long firstId = std::stoul(argv[4]);
    std::vector<TDeclaration> declarations;
    for (int i = 5; i < argc; ++i) {
        const std::string text = ReadText(argv[i]);
        TScanner(text, argv[i]).Collect(declarations);
    }
    std::sort(declarations.begin(), declarations.end(),
              [](const TDeclaration& a, const TDeclaration& b) { return a.Name < b.Name; });
    std::map<std::string, const TDeclaration*> seen;
    for (const auto& declaration : declarations) {
        const auto [it, added] = seen.emplace(declaration.Name, &declaration);
        // A header read by several sources is scanned once per listing; the
        // same declaration twice is one string, two texts under one name an error.
        if (!added && it->second->Text != declaration.Text)
            throw std::runtime_error(declaration.Where + ": " + declaration.Name + " is declared with another text at " +
                                     it->second->Where);
    }
    if (firstId + seen.size() > 0x10000 || seen.size() > 1024)
        throw std::runtime_error(library + ": too many resource strings");

    std::ostringstream table, calls;
    std::map<unsigned long, std::array<std::u16string, 16>> blocks; // by block name
    unsigned long id = firstId;
    for (const auto& [name, declaration] : seen) {
        std::u16string line = u"";
        for (const char c : std::to_string(id) + "=" + name + "\r\n")
            line.push_back(static_cast<char16_t>(c));
        table << (table.tellp() > 0 ? ",\n    " : "    ") << Units(line);
        calls << "    RegisterResourceStringName(" << id << ", u\"" << name << "\");\n";
        blocks[id / 16 + 1][id % 16] = declaration->Text;
        ++id;
    }
    std::ostringstream source;
    source << "// Generated by orv_rsc from the resource strings of " << library << "; do not edit.\n"
           << "#include \"Resources.h\"\n\n#include <string_view>\n\nnamespace {\n\n";
    for (const auto& [block, texts] : blocks) {
        const std::vector<unsigned char> record = StringBlockRecord(block, texts);
        source << "[[gnu::used, gnu::retain, gnu::section(\"ORV.RSRC\")]] alignas(1) const Byte block" << block
               << "[] = {" << Bytes(record) << "};\n";
        calls << "    RegisterResource(HInstance, RT_STRING, static_cast<Word>(" << block << "), std::span<const Byte>(block"
              << block << " + " << kRecordHead << ", " << record.size() - kRecordHead << "));\n";
    }
    if (!seen.empty())
        source << "\n// The lines of the resource-string name table, joined by the linker with those of\n"
                  "// the program's other libraries.\n"
                  "[[gnu::used, gnu::retain, gnu::section(\"ORV.DRC\")]] const char16_t nameTable[] = {\n"
               << table.str() << "};\n";
    source << "\n[[maybe_unused]] const bool registered = [] {\n" << calls.str() << "    return true;\n}();\n\n"
           << "} // namespace\n";
    WriteIfChanged(output, source.str());
    return 0;
}

int Stamp(const std::string& program)
{
    auto image = ReadWholeFile(program);
    if (!image)
        throw std::runtime_error("cannot read " + program);
    const auto section = FindElfSection(*image, "ORV_VYN_GUID");
    if (!section || section->Size != 38 * 2)
        throw std::runtime_error(program + " has no section ORV_VYN_GUID of 38 characters");
    std::random_device random;
    char text[39];
    unsigned short parts[8];
    for (auto& part : parts)
        part = static_cast<unsigned short>(random());
    std::snprintf(text, sizeof text, "{%04X%04X-%04X-%04X-%04X-%04X%04X%04X}", parts[0], parts[1], parts[2],
                  (parts[3] & 0x0FFF) | 0x4000, (parts[4] & 0x3FFF) | 0x8000, parts[5], parts[6], parts[7]);
    for (size_t i = 0; i < 38; ++i) {
        (*image)[section->FileOffset + 2 * i] = static_cast<std::uint8_t>(text[i]);
        (*image)[section->FileOffset + 2 * i + 1] = 0;
    }
    std::fstream file(program, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(section->FileOffset));
    file.write(reinterpret_cast<const char*>(image->data() + section->FileOffset), 38 * 2);
    if (!file)
        throw std::runtime_error("cannot write " + program);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "strings" && argc >= 5)
            return Strings(argc, argv);
        if (mode == "stamp" && argc == 3)
            return Stamp(argv[2]);
        std::cerr << "usage: orv_rsc strings <output.cpp> <library> <first-id> <sources...>\n"
                     "       orv_rsc stamp <program>\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "orv_rsc: " << error.what() << "\n";
        return 1;
    }
}
