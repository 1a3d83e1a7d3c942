/*
 * Converts between UTF-16 and UTF-8 one code point at a time. The encoder joins surrogate pairs
 * and hands each code point to AppendUtf8; the decoder checks a sequence byte by byte and hands
 * the result to AppendUtf16. Ill-formed input never raises an error in either direction: U+FFFD
 * takes its place and the conversion goes on.
 */
#include "UnicodeText.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf16(WideString& out, char32_t c)
{
    if (c < 0x10000) {
        out += static_cast<WideChar>(c);
    } else {
        // U+1F600 leaves 0xF600 here; its upper ten bits give 0xD83D and its lower ten bits
        // 0xDE00.
        c -= 0x10000;
        out += static_cast<WideChar>(0xD800 + (c >> 10));
        out += static_cast<WideChar>(0xDC00 + (c & 0x3FF));
    }
}

} // namespace

void AppendUtf8(UTF8String& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // The lead byte takes the top bits and each further byte six more: U+20AC becomes E2 82
        // AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

UTF8String Utf16ToUtf8(WideStringView text)
{
    UTF8String out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // The bound is tested before text[i + 1] is read, so a high surrogate at the very end
        // falls to the next branch and is replaced.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

WideString Utf8ToUtf16(std::string_view text)
{
    WideString out;
    // No input byte yields more than one UTF-16 unit, so this room is enough.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i++]);
        if (lead < 0x80) {
            out += lead;
            continue;
        }
        int extra = 0;
        char32_t c = 0;
        // The second byte's range excludes overlong forms, surrogates and
        // code points above U+10FFFF, so that a bad sequence is caught at the
        // first byte that cannot continue it (Unicode's table of well-formed
        // byte sequences).
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1; c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2; c = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3; c = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            // Reached by stray continuation bytes, by C0 and C1, which could start only overlong
            // forms, and by F5 to FF.
            out += static_cast<WideChar>(kReplacement);
            continue;
        }
        // One U+FFFD for the maximal subpart: the lead and every byte that
        // could still continue it; the byte that cannot is read afresh.
        bool complete = true;
        for (int k = 0; k < extra; ++k) {
            if (i >= text.size()) {
                complete = false;
                break;
            }
            // The byte is looked at without being consumed. In E1 80 C2, C2 cannot continue E1 80,
            // so those two give one U+FFFD and C2 is then read as a new lead.
            const auto next = static_cast<unsigned char>(text[i]);
            if (next < low || next > high) {
                complete = false;
                break;
            }
            c = (c << 6) | (next & 0x3F);
            ++i;
            // The narrower range holds for the second byte alone; later bytes may be anything from
            // 80 to BF.
            low = 0x80;
            high = 0xBF;
        }
        if (complete)
            AppendUtf16(out, c);
        else
            out += static_cast<WideChar>(kReplacement);
    }
    return out;
}

WideString AsciiToWide(std::string_view text)
{
    // Widens each char by itself without decoding, so the text must be pure ASCII.
    return WideString(text.begin(), text.end());
}
