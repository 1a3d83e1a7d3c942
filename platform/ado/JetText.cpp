#include "JetText.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>

#include <cstdio>
#include <stdexcept>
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

namespace {

// A folded text in UTF-16, on the stack when short.
class TFolded {
public:
    void Append(char32_t c)
    {
        if (c >= 0x10000) {
            c -= 0x10000;
            Push(static_cast<char16_t>(0xD800 + (c >> 10)));
            Push(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            Push(static_cast<char16_t>(c));
        }
    }
    const char16_t* Data() const { return FBig.empty() ? FSmall : FBig.data(); }
    std::size_t Size() const { return FSize; }
    std::u16string_view View() const { return {Data(), FSize}; }

private:
    void Push(char16_t c)
    {
        if (FSize < std::size(FSmall) && FBig.empty()) {
            FSmall[FSize++] = c;
            return;
        }
        if (FBig.empty())
            FBig.assign(FSmall, FSize);
        FBig += c;
        ++FSize;
    }
    char16_t FSmall[128];
    std::u16string FBig;
    std::size_t FSize = 0;
};

// ICU's root collation, opened once; comparing never changes it, so it is
// safe to share between threads.
const UCollator* RootCollator()
{
    static const UCollator* const collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open("", &status);
        if (U_FAILURE(status))
            throw std::runtime_error("the Unicode collation data cannot be loaded");
        ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        return c;
    }();
    return collator;
}

int CompareFolded(const TFolded& a, const TFolded& b)
{
    const int byUnits = a.View().compare(b.View());
    if (byUnits == 0)
        return 0;
    const UCollationResult r = ucol_strcoll(RootCollator(), a.Data(), static_cast<int32_t>(a.Size()), b.Data(),
                                            static_cast<int32_t>(b.Size()));
    if (r != UCOL_EQUAL)
        return r == UCOL_LESS ? -1 : 1;
    return byUnits < 0 ? -1 : 1;
}

void FoldInto(WideStringView s, TFolded& out)
{
    for (std::size_t i = 0; i < s.size();)
        out.Append(Fold(NextUtf16(s, i)));
}

void FoldInto(std::string_view s, TFolded& out)
{
    for (std::size_t i = 0; i < s.size();)
        out.Append(Fold(NextUtf8(s, i)));
}

} // namespace

int JetCompareText(WideStringView A, WideStringView B)
{
    TFolded a, b;
    FoldInto(A, a);
    FoldInto(B, b);
    return CompareFolded(a, b);
}

int JetCompareUtf8(std::string_view A, std::string_view B)
{
    TFolded a, b;
    FoldInto(A, a);
    FoldInto(B, b);
    return CompareFolded(a, b);
}

bool JetSameText(WideStringView A, WideStringView B)
{
    std::size_t i = 0, j = 0;
    while (i < A.size() && j < B.size())
        if (Fold(NextUtf16(A, i)) != Fold(NextUtf16(B, j)))
            return false;
    return i == A.size() && j == B.size();
}

std::string JetTextOrderStamp()
{
    UVersionInfo version;
    ucol_getVersion(RootCollator(), version);
    char text[64];
    std::snprintf(text, sizeof text, "icu-root-folded %u.%u.%u.%u", version[0], version[1], version[2], version[3]);
    return text;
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

bool JetLikeMatch(WideStringView Pattern, WideStringView Text, TJetLikeSyntax Syntax)
{
    const bool hashIsDigit = Syntax == TJetLikeSyntax::Sql;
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
            } else if (pat[p] == U'#' && hashIsDigit) {
                ok = text[t] >= U'0' && text[t] <= U'9';
                if (ok)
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
