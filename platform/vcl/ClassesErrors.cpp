/*
 * Raises the string lists' errors; only the first "%d" is replaced, and a message without one
 * passes unchanged.
 */
#include "ClassesErrors.h"

#include "UnicodeText.h"

#include <string>

void RaiseStringListError(WideStringView Message, int Data)
{
    WideString text(Message);
    const std::size_t at = text.find(u"%d");
    if (at != WideString::npos)
        text.replace(at, 2, AsciiToWide(std::to_string(Data)));
    throw EStringListError(std::move(text));
}
