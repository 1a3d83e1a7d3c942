/*
 * Reads version data out of files and converts versions between packed numbers, parts and text.
 * The file functions start from GetVerBlock, which loads the block anew on each call, so nothing
 * is cached between them. The numeric ones go through GetVersionFixedFileInfo, and GetFullVer
 * joins its two halves. Text goes the other way: StrToFullVer cuts it into parts, PartValue turns
 * each into a number, and EncodeFullVer checks the range and packs them.
 */
#include "OrvQVVerUtils.h"

#include "IntegerText.h"
#include "OrvQVUtils.h"
#include "OrvWindows.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstring>

namespace {

// The value of SubBlock in the file's block, as bytes; empty when missing.
std::vector<Byte> QueryBytes(const std::vector<Byte>& block, const WideString& subBlock)
{
    // The query sets value to a place inside block, so the bytes are copied out and the result can
    // outlive the block. The length counts bytes for binary values but characters for strings,
    // which is why GetVersionStringInfo makes its own query.
    const void* value = nullptr;
    unsigned length = 0;
    if (!Orv_VerQueryValueW(block.data(), subBlock.c_str(), &value, &length))
        return {};
    const Byte* bytes = static_cast<const Byte*>(value);
    return std::vector<Byte>(bytes, bytes + length);
}

Cardinal FirstTranslation(const std::vector<Byte>& block)
{
    std::vector<Byte> entry = QueryBytes(block, u"\\VarFileInfo\\Translation");
    if (entry.size() < 4)
        return 0;
    Cardinal value;
    // Copied rather than cast, as a byte buffer promises no alignment for a Cardinal. On a
    // little-endian machine the bytes 09 04 B0 04 give 0x04B00409.
    std::memcpy(&value, entry.data(), 4);
    return value;
}

WideString Hex4(Word value)
{
    static constexpr char16_t digits[] = u"0123456789abcdef";
    // One digit for each four bits, highest first, with leading zeros kept: 0x0409 gives "0409".
    // The table name in the block needs all eight digits.
    return WideString{digits[value >> 12], digits[(value >> 8) & 15], digits[(value >> 4) & 15], digits[value & 15]};
}

// A non-negative decimal number; anything else counts 0. A number too large
// for a part stays too large (65536), so that packing it raises.
Cardinal PartValue(const WideString& text)
{
    Cardinal value = 0;
    for (WideChar c : text) {
        if (c < u'0' || c > u'9')
            return 0;
        // Capping at every step keeps a long number from wrapping round to a small, valid one:
        // "70000" goes 7, 70, 700, 7000, 65536. The largest value before the cap is 65536 * 10 +
        // 9, which fits a Cardinal.
        value = std::min<Cardinal>(value * 10 + (c - u'0'), 0x10000);
    }
    return value;
}

} // namespace

std::unique_ptr<std::vector<Byte>> GetVerBlock(const WideString& FileName)
{
    // Raises for a missing file, so a null result is left to mean that version data could not be
    // read from an existing one.
    ForceFileExists(FileName);
    DWORD handle = 0;
    DWORD size = Orv_GetFileVersionInfoSizeW(FileName.c_str(), &handle);
    if (size == 0)
        return nullptr;
    auto block = std::make_unique<std::vector<Byte>>(size);
    if (!Orv_GetFileVersionInfoW(FileName.c_str(), handle, size, block->data()))
        return nullptr;
    return block;
}

Cardinal GetFirstVersionLangCodePage(const WideString& FileName)
{
    auto block = GetVerBlock(FileName);
    return block ? FirstTranslation(*block) : 0;
}

Cardinal GetVersionLanguageID(const WideString& FileName)
{
    return GetFirstVersionLangCodePage(FileName);
}

WideString GetVersionStringInfo(const WideString& Name, const WideString& FileName, Word LangID, Word CodePage)
{
    auto block = GetVerBlock(FileName);
    if (!block)
        return {};
    // One zero is enough to replace both, even the one the caller did give, since a language and a
    // code page name a table only as a pair.
    if (LangID == 0 || CodePage == 0) {
        Cardinal first = FirstTranslation(*block);
        LangID = static_cast<Word>(first & 0xFFFF);
        CodePage = static_cast<Word>(first >> 16);
    }
    const void* value = nullptr;
    unsigned length = 0;
    WideString subBlock = u"\\StringFileInfo\\" + Hex4(LangID) + Hex4(CodePage) + u"\\" + Name;
    if (!Orv_VerQueryValueW(block->data(), subBlock.c_str(), &value, &length))
        return {};
    WideString text;
    const Byte* units = static_cast<const Byte*>(value);
    // length counts 16-bit characters, hence the step of two bytes.
    for (unsigned i = 0; i < length; ++i) {
        WideChar c;
        std::memcpy(&c, units + 2 * i, 2);
        if (c == 0)
            break;
        text += c;
    }
    return text;
}

VS_FIXEDFILEINFO GetVersionFixedFileInfo(const WideString& FileName)
{
    VS_FIXEDFILEINFO info;
    auto block = GetVerBlock(FileName);
    if (!block)
        return info;
    std::vector<Byte> bytes = QueryBytes(*block, u"\\");
    if (bytes.size() >= sizeof info)
        std::memcpy(&info, bytes.data(), sizeof info);
    return info;
}

TFullVersion GetFullVer(const WideString& FileName)
{
    VS_FIXEDFILEINFO info = GetVersionFixedFileInfo(FileName);
    // Widened before the shift, which would otherwise be done in 32 bits. 0x00010006 and
    // 0x004D000C give 0x00010006004D000C, version 1.6.77.12.
    return (TFullVersion(info.dwFileVersionMS) << 32) | info.dwFileVersionLS;
}

TFullVersion GetReleaseVer(const WideString& FileName)
{
    return GetFullVer(FileName) & ~TFullVersion(0xFFFF);
}

TAppVersion GetAppVer(const WideString& FileName)
{
    return GetVersionFixedFileInfo(FileName).dwFileVersionMS;
}

Word GetMajorVersion(TFullVersion FullVer)
{
    return static_cast<Word>(FullVer >> 48);
}

TFullVersion EncodeFullVer(Cardinal Major, Cardinal Minor, Cardinal Release, Cardinal Build)
{
    // Checked before packing, because a larger part would run into its neighbour: Minor 65536
    // shifted by 32 sets the lowest bit of Major.
    if (Major > 0xFFFF || Minor > 0xFFFF || Release > 0xFFFF || Build > 0xFFFF)
        throw ERangeError();
    return (TFullVersion(Major) << 48) | (TFullVersion(Minor) << 32) | (TFullVersion(Release) << 16) | Build;
}

void DecodeFullVer(TFullVersion FullVer, Word& Major, Word& Minor, Word& Release, Word& Build)
{
    Major = static_cast<Word>(FullVer >> 48);
    // The cast drops the higher parts, so no mask is needed.
    Minor = static_cast<Word>(FullVer >> 32);
    Release = static_cast<Word>(FullVer >> 16);
    Build = static_cast<Word>(FullVer);
}

WideString FullVerToStr(TFullVersion FullVer, int Style)
{
    Word major, minor, release, build;
    DecodeFullVer(FullVer, major, minor, release, build);
    WideString text = IntToStr(major) + u"." + IntToStr(minor);
    switch (Style) {
    case 1:
        return text + u"." + IntToStr(release);
    case 2:
        return text + u" r" + IntToStr(release);
    case 3:
        return text;
    }
    return text + u"." + IntToStr(release) + u"." + IntToStr(build);
}

WideString AppVerToStr(TAppVersion AppVer)
{
    return IntToStr(AppVer >> 16) + u"." + IntToStr(AppVer & 0xFFFF);
}

TFullVersion StrToFullVer(const WideString& Text)
{
    WideString text = Trim(Text);
    WideString major = text, minor, release, build;
    std::size_t dot = text.find(u'.');
    if (dot != WideString::npos) {
        major = text.substr(0, dot);
        WideString rest = text.substr(dot + 1);
        // The "r" is looked for before the second dot. In "1.6 r 77.3" rest is "6 r 77.3"; cutting
        // at the dot first would make the minor part "6 r 77", which counts 0. Cutting at the "r"
        // gives 6, then 77 and 3.
        std::size_t separator = rest.find(u'r');
        if (separator == WideString::npos)
            separator = rest.find(u'.');
        if (separator == WideString::npos) {
            minor = rest;
        } else {
            minor = TrimRight(rest.substr(0, separator));
            WideString after = TrimLeft(rest.substr(separator + 1));
            std::size_t next = after.find(u'.');
            if (next == WideString::npos) {
                release = after;
            } else {
                release = after.substr(0, next);
                // Further dots stay in this part, so the build of "1.2.3.4.5" is "4.5" and counts
                // 0.
                build = after.substr(next + 1);
            }
        }
    }
    return EncodeFullVer(PartValue(major), PartValue(minor), PartValue(release), PartValue(build));
}
