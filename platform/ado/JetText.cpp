#include "JetText.h"

#include <unicode/uchar.h>

#include <vector>

namespace {

char32_t Fold(char32_t c)
{
    if (c < 0x80)
        return (c >= U'A' && c <= U'Z') ? c + 32 : c;
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

char32_t NextUtf16(WideStringView s, std::size_t& i)
{
    char32_t c = s[i++];
    if (c >= 0xD800 && c < 0xDC00 && i < s.size() && s[i] >= 0xDC00 && s[i] < 0xE000)
        c = 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
    return c;
}

char32_t NextUtf8(std::string_view s, std::size_t& i)
{
    const unsigned char b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80)
        return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t c = extra == 3 ? (b & 0x07) : extra == 2 ? (b & 0x0F) : (b & 0x1F);
    if (extra == 0)
        return 0xFFFD;
    while (extra-- > 0 && i < s.size())
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return c;
}

std::vector<char32_t> Decode(WideStringView s)
{
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();)
        out.push_back(NextUtf16(s, i));
    return out;
}

} // namespace

int JetCompareText(WideStringView A, WideStringView B)
{
    std::size_t i = 0, j = 0;
    while (i < A.size() && j < B.size()) {
        const char32_t a = Fold(NextUtf16(A, i)), b = Fold(NextUtf16(B, j));
        if (a != b)
            return a < b ? -1 : 1;
    }
    return (i < A.size()) - (j < B.size());
}

int JetCompareUtf8(std::string_view A, std::string_view B)
{
    std::size_t i = 0, j = 0;
    while (i < A.size() && j < B.size()) {
        const char32_t a = Fold(NextUtf8(A, i)), b = Fold(NextUtf8(B, j));
        if (a != b)
            return a < b ? -1 : 1;
    }
    return (i < A.size()) - (j < B.size());
}

namespace {

// Matches one bracketed class starting after "[" at p; moves p past "]".
// Returns false when the class is not closed (then "[" is a literal).
bool MatchClass(const std::vector<char32_t>& pat, std::size_t& p, char32_t c, bool& matched)
{
    std::size_t q = p;
    bool negate = false;
    if (q < pat.size() && pat[q] == U'!') {
        negate = true;
        ++q;
    }
    bool any = false;
    bool first = true;
    while (q < pat.size() && (pat[q] != U']' || first)) {
        first = false;
        char32_t lo = Fold(pat[q]);
        char32_t hi = lo;
        if (q + 2 < pat.size() && pat[q + 1] == U'-' && pat[q + 2] != U']') {
            hi = Fold(pat[q + 2]);
            q += 3;
        } else {
            ++q;
        }
        if (c >= lo && c <= hi)
            any = true;
    }
    if (q >= pat.size())
        return false;
    p = q + 1;
    matched = any != negate;
    return true;
}

} // namespace

bool JetLikeMatch(WideStringView Pattern, WideStringView Text)
{
    const std::vector<char32_t> pat = Decode(Pattern);
    std::vector<char32_t> text = Decode(Text);
    for (auto& c : text)
        c = Fold(c);
    std::size_t p = 0, t = 0;
    std::size_t starP = std::string::npos, starT = 0;
    while (t < text.size()) {
        if (p < pat.size() && (pat[p] == U'*' || pat[p] == U'%')) {
            starP = ++p;
            starT = t;
            continue;
        }
        bool ok = false;
        if (p < pat.size()) {
            if (pat[p] == U'?' || pat[p] == U'_') {
                ok = true;
                ++p;
            } else if (pat[p] == U'[') {
                std::size_t q = p + 1;
                bool matched = false;
                if (MatchClass(pat, q, text[t], matched)) {
                    ok = matched;
                    if (ok)
                        p = q;
                } else if (text[t] == U'[') {
                    ok = true;
                    ++p;
                }
            } else if (Fold(pat[p]) == text[t]) {
                ok = true;
                ++p;
            }
        }
        if (ok) {
            ++t;
            continue;
        }
        if (starP == std::string::npos)
            return false;
        p = starP;
        t = ++starT;
    }
    while (p < pat.size() && (pat[p] == U'*' || pat[p] == U'%'))
        ++p;
    return p == pat.size();
}
