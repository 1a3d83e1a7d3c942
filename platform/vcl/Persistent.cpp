/*
 * Assignment between persistent objects is settled by double dispatch: the target asks the source
 * to copy itself across, and the default on both sides ends in an EConvertError naming the two
 * classes.
 */
#include "Persistent.h"

void TPersistent::Assign(TPersistent* Source)
{
    if (Source != nullptr)
        Source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest)
{
    Dest->AssignError(this);
}

void TPersistent::DefineProperties(TFiler*)
{
}

void TPersistent::AssignError(TPersistent* Source)
{
    const WideString sourceName = Source != nullptr ? Source->ClassName() : u"nil";
    throw EConvertError(u"Cannot assign a " + sourceName + u" to a " + ClassName());
}

const TClassInfo& TPersistent::StaticClassInfo()
{
    static const TClassInfo Info = TClassInfoBuilder<TPersistent>(u"TPersistent", nullptr).Build();
    return Info;
}
