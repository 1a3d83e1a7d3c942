/*
 * Maps three failure codes to fixed English texts; other codes, S_OK included, give empty text.
 */
#include "HResult.h"

WideString HResultMessage(HRESULT code)
{
    switch (code) {
    case E_INVALIDARG:
        return u"The parameter is incorrect.";
    case DISP_E_TYPEMISMATCH:
        return u"Type mismatch.";
    case DISP_E_OVERFLOW:
        return u"Overflow.";
    default:
        return {};
    }
}
