/*
 * Turns each UTF-16 unit into a word of class bits taken from ICU's character properties. The
 * arguments are checked before the first write, so a refused call leaves CharType untouched.
 */
#include "StringTypes.h"

#include "Locales.h"

#include <unicode/uchar.h>

namespace {

Word TypeOf(WideChar c)
{
    Word type = 0;
    if (u_isdigit(c))
        type |= C1_DIGIT;
    if (u_isUWhiteSpace(c))
        type |= C1_SPACE;
    const auto category = U_GET_GC_MASK(c);
    if (category & (U_GC_P_MASK | U_GC_S_MASK))
        type |= C1_PUNCT;
    if (u_isalpha(c))
        type |= C1_ALPHA;
    return type;
}

} // namespace

bool GetStringTypeExW(LCID Locale, DWORD InfoType, const WideChar* SrcStr, int Count, Word* CharType)
{
    if (InfoType != CT_CTYPE1) {
        SetLastError(ERROR_INVALID_FLAGS);
        return false;
    }
    if (!FindLocale(Locale) || Count == 0 || Count < -1 || !SrcStr || !CharType) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // With -1 the terminator itself gets no word. Units are classified alone, so half of a
    // surrogate pair gets 0.
    const size_t length = Count == -1 ? std::char_traits<WideChar>::length(SrcStr) : static_cast<size_t>(Count);
    for (size_t i = 0; i < length; ++i)
        CharType[i] = TypeOf(SrcStr[i]);
    return true;
}
