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
    stream->SetPosition(0);
    return stream;
}

WideString PE_GetSectionText(const WideString& FileName, const WideString& SectionName)
{
    const auto bytes = SectionBytes(FileName, SectionName);
    if (!bytes)
        return {};
    WideString text(bytes->size() / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<WideChar>((*bytes)[2 * i] | ((*bytes)[2 * i + 1] << 8));
    return text;
}
