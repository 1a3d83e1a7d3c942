/*
 * Two separate paths over variants: VariantsEqual answers whether two are the same and recurses
 * into arrays, while CompareVariants gives an order and passes each value or element to
 * CompareValues. The two do not always agree. Empty against Null is unequal for the first but 0
 * for the second, and a pair whose comparison raises is unequal for the first but a tie for the
 * second.
 */
#include "OrvQVVariants.h"

namespace {

int CompareValues(const Variant& A, const Variant& B, TDbCompareOptions Options)
{
    if (A.IsArray() || B.IsArray())
        throw EOrvInternalError(u"InternalError: Array type variants found.");
    if (Options != 0 && VarIsStr(A) && VarIsStr(B))
        return DbCompareString(A.AsWideString(), B.AsWideString(), Options);
    const bool aMissing = VarIsEmptyOrNull(A);
    const bool bMissing = VarIsEmptyOrNull(B);
    // A missing value sorts first: Null against 5 gives -1, 5 against Null gives 1, Empty against
    // Null gives 0.
    if (aMissing || bMissing)
        return aMissing == bMissing ? 0 : aMissing ? -1 : 1;
    try {
        switch (VarCompareValue(A, B)) {
        case vrLessThan: return -1;
        case vrGreaterThan: return 1;
        default: return 0;
        }
    } catch (const EVariantError&) {
        return 0;
    }
}

} // namespace

Integer VarToInt(const Variant& V)
{
    return V.IsNull() ? 0 : V.AsInteger();
}

bool VarIsEmptyOrNull(const Variant& V)
{
    return V.IsEmpty() || V.IsNull();
}

bool VariantsEqual(const Variant& A, const Variant& B, TDbCompareOptions Options)
{
    if (VarArrayDimCount(A) != VarArrayDimCount(B))
        return false;
    if (A.IsArray()) {
        if (A.LowBound() != B.LowBound() || A.HighBound() != B.HighBound())
            return false;
        // Elements are compared without the caller's options, unlike in CompareVariants, which
        // passes them on to each element.
        for (int i = A.LowBound(); i <= A.HighBound(); ++i)
            if (!VariantsEqual(A[i], B[i], 0))
                return false;
        return true;
    }
    if (Options != 0) {
        try {
            return DbCompareString(VarToWideStr(A), VarToWideStr(B), Options) == 0;
        } catch (const EVariantError&) {
            return false;
        }
    }
    if (A.IsEmpty() || B.IsEmpty())
        return A.IsEmpty() && B.IsEmpty();
    if (A.IsNull() || B.IsNull())
        return A.IsNull() && B.IsNull();
    return VarSameValue(A, B);
}

int CompareVariants(const Variant& A, const Variant& B, TDbCompareOptions Options)
{
    const int dims = VarArrayDimCount(A);
    if (dims != VarArrayDimCount(B))
        throw EOrvInternalError(u"CompareVariants: Must have same dim count.");
    if (dims == 0)
        return CompareValues(A, B, Options);
    if (A.LowBound() != B.LowBound())
        throw EOrvInternalError(u"CompareVariants: Must have same lower bound.");
    if (A.HighBound() != B.HighBound())
        throw EOrvInternalError(u"CompareVariants: Must have same upper bound.");
    // The first nonzero result decides: [2, 9] against [3, 1] gives -1 without looking at 9 and 1.
    for (int i = A.LowBound(); i <= A.HighBound(); ++i)
        if (const int result = CompareValues(A[i], B[i], Options))
            return result;
    return 0;
}
