/*
 * Sets up a table that is indexed, merged and described by the field PropName.
 */
#include "OrvPropertyTable.h"

#include "DB.h"
#include "OrvClasses.h"

TOrvPropertyTable::TOrvPropertyTable(TComponent* AOwner) : TOrvZelTable(AOwner, scProperty)
{
    SetIndexName(u"PropName");
    GetMergeFields()->Add(u"PropName");
}

const TClassInfo& TOrvPropertyTable::StaticClassInfo()
{
    static const TClassInfo Info =
        TClassInfoBuilder<TOrvPropertyTable>(u"TOrvPropertyTable", &TOrvZelTable::StaticClassInfo()).Build();
    return Info;
}

void TOrvPropertyTable::BindQuickFields()
{
    TOrvZelTable::BindQuickFields();
    // GetQPropName reads through this pointer unchecked, so the fields must be bound first.
    FPropName = FieldByName(u"PropName");
}

WideString TOrvPropertyTable::GetQPropName() const { return FPropName->GetAsString(); }
