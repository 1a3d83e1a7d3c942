// Variant helpers of the foundation library: the equality and the order that
// the in-memory data sets' locate, search and sort use, and that the ADO
// data set uses to skip writing a value that did not change.
#pragma once

#include "OrvQVUtils.h"
#include "Variants.h"

// Null gives 0, anything else the value as an integer.
Integer VarToInt(const Variant& V);
bool VarIsEmptyOrNull(const Variant& V);

// Arrays: equal bounds and equal elements, compared exactly; two empty arrays
// are equal; an array never equals a value. Values: with any option both are
// taken as text and compared by DbCompareString; without options Empty equals
// only Empty, Null only Null, and other values are equal when the variant
// comparison says so (a comparison that raises means not equal).
bool VariantsEqual(const Variant& A, const Variant& B, TDbCompareOptions Options);

// <0, 0 or >0. Arrays must have the same bounds (EOrvInternalError
// otherwise) and compare element by element, the first difference deciding.
// Values: two texts with options through DbCompareString; otherwise Empty and
// Null come before every other value and equal each other, and values that
// cannot be compared count as equal. An array inside an array raises
// EOrvInternalError "InternalError: Array type variants found.".
int CompareVariants(const Variant& A, const Variant& B, TDbCompareOptions Options);
