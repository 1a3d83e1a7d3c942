// The settings table Property of a partner database as a table the database
// synchronizer keeps in step: settings of one name made apart in both
// databases are merged, and a setting is named by its PropName.
#pragma once

#include "ZelTable.h"

class TOrvPropertyTable : public TOrvZelTable {
public:
    explicit TOrvPropertyTable(TComponent* AOwner);
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    static const TClassInfo& StaticClassInfo();

    WideString GetQPropName() const;
    WideString SyncItemDescription() override { return GetQPropName(); }

protected:
    void BindQuickFields() override;

private:
    TField* FPropName = nullptr;
};
