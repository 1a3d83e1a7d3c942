/*
 * Raises the framework's database errors and names field types for messages. DatabaseErrorFmt
 * formats its text first and passes it to DatabaseError, so both put the component's name in front
 * in the same way.
 */
#include "DBCommon.h"

void DatabaseError(const WideString& Message, TComponent* Component)
{
    if (Component && !Component->Name().empty())
        throw EDatabaseError(Component->Name() + u": " + Message);
    throw EDatabaseError(Message);
}

void DatabaseErrorFmt(const WideString& Message, std::initializer_list<TVarRec> Args, TComponent* Component)
{
    DatabaseError(Format(Message, Args), Component);
}

WideString FieldTypeName(TFieldType Type)
{
    // Without a default label a compiler can warn about an enumerator that has no name here. The
    // return after the switch takes a value outside the enumeration.
    switch (Type) {
    case ftUnknown: return u"Unknown";
    case ftString: return u"String";
    case ftSmallint: return u"SmallInt";
    case ftInteger: return u"Integer";
    case ftWord: return u"Word";
    case ftBoolean: return u"Boolean";
    case ftFloat: return u"Float";
    case ftCurrency: return u"Currency";
    case ftBCD: return u"BCD";
    case ftDate: return u"Date";
    case ftTime: return u"Time";
    case ftDateTime: return u"DateTime";
    case ftAutoInc: return u"AutoInc";
    case ftBlob: return u"Blob";
    case ftMemo: return u"Memo";
    case ftGraphic: return u"Graphic";
    case ftFixedChar: return u"FixedChar";
    case ftWideString: return u"WideString";
    case ftLargeint: return u"LargeInt";
    }
    return u"Unknown";
}
