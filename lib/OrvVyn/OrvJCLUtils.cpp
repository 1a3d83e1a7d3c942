/*
 * Reads named sections from ELF files, despite the PE in the names, and hands them out as a yes or
 * no, a stream or a text. All three functions fetch the bytes through one helper, whose empty
 * optional stands for a section that could not be had.
 */
#include "OrvJCLUtils.h"

#include "ElfSections.h"
#include "UnicodeText.h"

namespace {

std::optional<std::vector<std::uint8_t>> SectionBytes(const WideString& FileName, const WideString& SectionName)
{
    return ReadElfSectionOfFile(Utf16ToUtf8(FileName), Utf16ToUtf8(SectionName));
}

} // namespace

bool PE_SectionExists(const WideString& FileName, const WideString& SectionName)
{
    return SectionBytes(FileName, SectionName).has_value();
}

std::unique_ptr<TMemoryStream> PE_CreateStreamFromSection(const WideString& FileName, const WideString& SectionName)
{
    const auto bytes = SectionBytes(FileName, SectionName);
    if (!bytes)
        return nullptr;
    auto stream = std::make_unique<TMemoryStream>();
    stream->Write(bytes->data(), static_cast<int>(bytes->size()));
    // Writing leaves the position at the end, so a reader would get nothing without this.
    stream->SetPosition(0);
    return stream;
}

WideString PE_GetSectionText(const WideString& FileName, const WideString& SectionName)
{
    const auto bytes = SectionBytes(FileName, SectionName);
    // A missing section and an empty one look alike to the caller here.
    if (!bytes)
        return {};
    WideString text;
    // An upper bound, as zero units are dropped below. Bytes pair up low first, so 41 00 becomes
    // U+0041, and an odd last byte is ignored.
    text.reserve(bytes->size() / 2);
    // The linker joins the contributions of several objects and may pad
    // between them with zeros, which are no part of the text.
    for (size_t i = 0; i + 1 < bytes->size(); i += 2)
        if (const auto c = static_cast<WideChar>((*bytes)[i] | ((*bytes)[i + 1] << 8)); c != 0)
            text += c;
    return text;
}
