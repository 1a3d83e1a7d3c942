// What the tables take from a column that may hold Null.
#pragma once

#include "DBFields.h"
#include "OrvQVUtils.h"

inline TOrvDate DateOrNone(const TField* Field)
{
    return Field->IsNull() ? 0 : GetOrvDate(Field->AsDateTime());
}

inline Currency CurrencyOrZero(const TField* Field)
{
    return Field->IsNull() ? Currency() : Field->AsCurrency();
}
