/*
 * Compares, sorts, matches and changes the case of texts without regard to case, in UTF-16 and
 * UTF-8. A comparison first tries a rank table for printable ASCII; other texts are decoded to
 * code points, folded into a TFolded buffer and given to one shared ICU collator, with the folded
 * units breaking ties. Sort keys follow the same two steps, so they order as the comparisons do.
 * Equality and LIKE need just the folding and never reach the collator. The collator and the rank
 * table are built on first use and then only read.
 */
#include "JetText.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// Simple folding maps one code point to one code point, so folded texts can be compared character
// by character, and ß does not become ss.
char32_t Fold(char32_t c)
{
    // Default folding agrees with this for ASCII, so the common case skips the ICU call.
    if (c < 0x80)
        return (c >= U'A' && c <= U'Z') ? c + 32 : c;
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

// Needs i < s.size() and moves i past the one or two units it read. The pair D83D DE00 gives
// 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner is returned as it
// stands, so every unit is consumed and callers' loops end.
char32_t NextUtf16(WideStringView s, std::size_t& i)
{
    char32_t c = s[i++];
    if (c >= 0xD800 && c < 0xDC00 && i < s.size() && s[i] >= 0xDC00 && s[i] < 0xE000)
        c = 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
    return c;
}

void AppendUtf16(WideString& out, char32_t c)
{
    if (c < 0x10000) {
        out += static_cast<WideChar>(c);
    } else {
        // The reverse of NextUtf16: 0x1F600 less 0x10000 is 0xF600, whose upper bits 0x3D give
        // D83D and whose lower ten bits 0x200 give DE00.
        out += static_cast<WideChar>(0xD800 + ((c - 0x10000) >> 10));
        out += static_cast<WideChar>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
}

// The lead byte tells how many bytes follow and which of its own bits count: C3 89 gives (3 << 6)
// | 9 = 0xC9, "É". A continuation byte in lead position becomes U+FFFD and uses up one byte.
char32_t NextUtf8(std::string_view s, std::size_t& i)
{
    const unsigned char b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80)
        return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t c = extra == 3 ? (b & 0x07) : extra == 2 ? (b & 0x0F) : (b & 0x1F);
    if (extra == 0)
        return 0xFFFD;
    // The size check keeps a sequence cut off by the end of the text from reading past it.
    while (extra-- > 0 && i < s.size())
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return c;
}

// One element per code point, so that ? and _ in a LIKE pattern take a whole character even when
// UTF-16 needs two units for it.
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
    // FBig is empty exactly as long as the text fits in FSmall, so its emptiness tells where the
    // text lives. The data need not end in a zero: use it with Size(). A later Append may move it.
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
        // The 129th unit moves the first 128 to the heap; from then on FBig holds the whole text.
        if (FBig.empty())
            FBig.assign(FSmall, FSize);
        FBig += c;
        ++FSize;
    }
    // Left uninitialized to keep short comparisons cheap; just the first FSize units have meaning.
    char16_t FSmall[128];
    std::u16string FBig;
    std::size_t FSize = 0;
};

// ICU's root collation, opened once; comparing never changes it, so it is
// safe to share between threads.
const UCollator* RootCollator()
{
    // A local static is initialized once even when threads race here; if opening throws, the next
    // call tries again. The collator is kept for the life of the process.
    static const UCollator* const collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open("", &status);
        if (U_FAILURE(status))
            throw std::runtime_error("the Unicode collation data cannot be loaded");
        // With normalization on, "e" followed by a combining accent collates like the precomposed
        // "é"; CompareFolded then tells the two apart by their units.
        ucol_setAttribute(c, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        return c;
    }();
    return collator;
}

// Printable ASCII, the text of most names, compares without the collator:
// in the root order each of its characters (lower case after folding) is
// one collation element with a primary weight of its own, and none takes
// part in a contraction or expansion, so two such texts compare as the
// sequences of their characters' ranks. Checked against the collation data
// when first used; the shortcut stays off when the data says otherwise.
struct TAsciiOrder {
    bool Usable = false;
    // Indexed by character. Ranks start at 1, and 0 marks a character outside the printable range.
    unsigned char Rank[128] = {};
};

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// True when the set has an entry that could affect a text made of printable ASCII alone. Strings
// that mix ASCII with other characters do not count, because CompareAscii turns such texts away.
bool OnlyAsciiInside(const USet* set)
{
    UErrorCode status = U_ZERO_ERROR;
    UChar text[32];
    for (int32_t i = 0; i < uset_getItemCount(set); ++i) {
        UChar32 start, end;
        // A length of 0 means the item is a range of single characters, start to end; otherwise
        // text holds a string of that length.
        const int32_t length = uset_getItem(set, i, &start, &end, text, 32, &status);
        if (length == 0 && start < 0x7F && end >= 0x20)
            return true; // a printable ASCII character expands
        bool ascii = length > 0;
        for (int32_t k = 0; k < length; ++k)
            ascii = ascii && text[k] >= 0x20 && text[k] < 0x7F;
        if (ascii)
            return true; // a contraction of printable ASCII only
    }
    return false;
}

// Builds the table in steps, each of which may return early with Usable still false; callers then
// use the collator for everything.
const TAsciiOrder& AsciiOrder()
{
    static const TAsciiOrder order = [] {
        TAsciiOrder o;
        std::vector<char16_t> chars;
        for (char16_t c = 0x20; c < 0x7F; ++c)
            if (FoldAscii(c) == c)
                chars.push_back(c);
        std::sort(chars.begin(), chars.end(), [](char16_t a, char16_t b) {
            return ucol_strcoll(RootCollator(), &a, 1, &b, 1) == UCOL_LESS;
        });
        // After sorting, characters that compare equal stand next to each other, so checking
        // neighbours is enough.
        for (std::size_t i = 0; i + 1 < chars.size(); ++i)
            if (ucol_strcoll(RootCollator(), &chars[i], 1, &chars[i + 1], 1) != UCOL_LESS)
                return o; // two characters share a weight
        UErrorCode status = U_ZERO_ERROR;
        USet* contractions = uset_openEmpty();
        USet* expansions = uset_openEmpty();
        ucol_getContractionsAndExpansions(RootCollator(), contractions, expansions, false, &status);
        const bool plain = U_SUCCESS(status) && !OnlyAsciiInside(contractions) && !OnlyAsciiInside(expansions);
        uset_close(contractions);
        uset_close(expansions);
        if (!plain)
            return o;
        for (std::size_t i = 0; i < chars.size(); ++i)
            o.Rank[chars[i]] = static_cast<unsigned char>(i + 1);
        // Capitals share the rank of their small letter, which lets CompareAscii ignore case
        // without folding.
        for (char16_t c = u'A'; c <= u'Z'; ++c)
            o.Rank[c] = o.Rank[c + 32];
        o.Usable = true;
        return o;
    }();
    return order;
}

// Both texts printable ASCII: their order in result, and true.
template <class Text>
bool CompareAscii(Text a, Text b, int& result)
{
    const TAsciiOrder& order = AsciiOrder();
    if (!order.Usable)
        return false;
    // Both texts are checked in full before any rank is read, as Rank has just 128 entries. Where
    // char is signed, a UTF-8 byte from 0x80 up turns into a huge unsigned value and is refused
    // too. On false, result is left unset.
    for (auto c : a)
        if (static_cast<unsigned>(c) < 0x20 || static_cast<unsigned>(c) >= 0x7F)
            return false;
    for (auto c : b)
        if (static_cast<unsigned>(c) < 0x20 || static_cast<unsigned>(c) >= 0x7F)
            return false;
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ra = order.Rank[static_cast<unsigned>(a[i])], rb = order.Rank[static_cast<unsigned>(b[i])];
        if (ra != rb) {
            result = ra < rb ? -1 : 1;
            return true;
        }
    }
    // With a common prefix the shorter text comes first: "abc" before "ABCD".
    result = a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
    return true;
}

int CompareFolded(const TFolded& a, const TFolded& b)
{
    // Serves twice: equal units settle the result without collating, and otherwise their order is
    // the tie-break at the end. For "e" + U+0301 against "é" the collator says equal, and 0x65 <
    // 0xE9 puts the decomposed form first.
    const int byUnits = a.View().compare(b.View());
    if (byUnits == 0)
        return 0;
    const UCollationResult r = ucol_strcoll(RootCollator(), a.Data(), static_cast<int32_t>(a.Size()), b.Data(),
                                            static_cast<int32_t>(b.Size()));
    if (r != UCOL_EQUAL)
        return r == UCOL_LESS ? -1 : 1;
    return byUnits < 0 ? -1 : 1;
}

// Both overloads append the same units for the same text in either encoding, which is what makes
// the UTF-8 and UTF-16 comparisons agree. The buffer passed in should be empty.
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
    if (int result; CompareAscii(A, B, result))
        return result;
    TFolded a, b;
    FoldInto(A, a);
    FoldInto(B, b);
    return CompareFolded(a, b);
}

std::string JetTextSortKey(WideStringView Text)
{
    TFolded folded;
    FoldInto(Text, folded);
    // The collation's key ends in its one zero byte, so no key is a prefix of
    // another; the folded units after it order texts the collation calls
    // equal, as CompareFolded does.
    uint8_t small[256];
    // ICU returns the full length needed, counting the final zero byte, even when the buffer is
    // too small; only a key over 256 bytes costs a second call.
    const int32_t length = ucol_getSortKey(RootCollator(), folded.Data(), static_cast<int32_t>(folded.Size()), small,
                                           static_cast<int32_t>(sizeof small));
    std::string key;
    key.reserve(static_cast<std::size_t>(length) + 2 * folded.Size());
    if (length <= static_cast<int32_t>(sizeof small)) {
        key.assign(reinterpret_cast<const char*>(small), static_cast<std::size_t>(length));
    } else {
        key.resize(static_cast<std::size_t>(length));
        ucol_getSortKey(RootCollator(), folded.Data(), static_cast<int32_t>(folded.Size()),
                        reinterpret_cast<uint8_t*>(key.data()), length);
    }
    // The high byte goes first so that byte order equals unit order: 0x0061 before 0x0100 becomes
    // 00 61 before 01 00.
    for (char16_t unit : folded.View()) {
        key += static_cast<char>(unit >> 8);
        key += static_cast<char>(unit & 0xFF);
    }
    return key;
}

int JetCompareUtf8(std::string_view A, std::string_view B)
{
    if (int result; CompareAscii(A, B, result))
        return result;
    TFolded a, b;
    FoldInto(A, a);
    FoldInto(B, b);
    return CompareFolded(a, b);
}

bool JetSameText(WideStringView A, WideStringView B)
{
    // Each side keeps its own index, and both must reach their end together, or one text is just a
    // prefix of the other.
    std::size_t i = 0, j = 0;
    while (i < A.size() && j < B.size())
        if (Fold(NextUtf16(A, i)) != Fold(NextUtf16(B, j)))
            return false;
    return i == A.size() && j == B.size();
}

std::string JetTextOrderStamp()
{
    // The version comes from the collator in use, so new collation data changes the stamp even if
    // this code stays the same.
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
    // Works on a copy, so p stays put when the class turns out not to be closed.
    std::size_t q = p;
    bool negate = false;
    if (q < pat.size() && pat[q] == U'!') {
        negate = true;
        ++q;
    }
    bool any = false;
    bool first = true;
    // A "]" directly after "[" or "[!" is a member of the class, not its end.
    while (q < pat.size() && (pat[q] != U']' || first)) {
        first = false;
        char32_t lo = Fold(pat[q]);
        char32_t hi = lo;
        // A hyphen makes a range only between two members; in [-] and [a-] it stands for itself.
        // The ends are folded and c comes in folded, so [A-C] accepts "b".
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
    // For [!a-c] and "d", any is false and negate true, so the character matches.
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
    // Walks both texts once and remembers only the last star. On a mismatch that star takes one
    // more character and matching resumes behind it; earlier stars need no second try, because the
    // last one can absorb whatever they would.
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
        // For %b% on "abc", "b" fails against "a", so starT moves to 1 and matching resumes at
        // "b". As starT only grows, the loop ends.
        p = starP;
        t = ++starT;
    }
    // Stars left over match the empty rest, so * matches an empty text.
    while (p < pat.size() && (pat[p] == U'*' || pat[p] == U'%'))
        ++p;
    return p == pat.size();
}

WideString JetChangeCase(WideStringView Text, bool Upper)
{
    WideString out;
    out.reserve(Text.size());
    for (std::size_t i = 0; i < Text.size();) {
        // Goes by code point, so letters stored as surrogate pairs are mapped as well.
        const auto c = static_cast<UChar32>(NextUtf16(Text, i));
        AppendUtf16(out, static_cast<char32_t>(Upper ? u_toupper(c) : u_tolower(c)));
    }
    return out;
}
