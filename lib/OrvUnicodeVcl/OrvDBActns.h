// The data-set actions with the layer's wide caption and hint; assigning
// one data-set action to another copies the data source too.
#pragma once

#include "DBActns.h"
#include "OrvStdActns.h"

// The inherited constructors are named through the base template's own name, so the macro need not
// repeat its argument. StaticClassInfo is only declared here; a matching macro in the source file
// defines it.
#define ORV_WIDE_DATASET_ACTION(Name, Base)                                                                        \
    class Name : public TOrvStandardAction<Base> {                                                                 \
    public:                                                                                                        \
        using TOrvStandardAction::TOrvStandardAction;                                                              \
        const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }                                 \
        static const TClassInfo& StaticClassInfo();                                                                \
    };

// Each pair of Name and Base must agree with the list in the source file. A new action needs a
// line in both, and an entry in RegisterOrvDataSetActionClasses.
ORV_WIDE_DATASET_ACTION(TOrvDataSetFirst, TDataSetFirst)
ORV_WIDE_DATASET_ACTION(TOrvDataSetPrior, TDataSetPrior)
ORV_WIDE_DATASET_ACTION(TOrvDataSetNext, TDataSetNext)
ORV_WIDE_DATASET_ACTION(TOrvDataSetLast, TDataSetLast)
ORV_WIDE_DATASET_ACTION(TOrvDataSetDelete, TDataSetDelete)
ORV_WIDE_DATASET_ACTION(TOrvDataSetCancel, TDataSetCancel)
#undef ORV_WIDE_DATASET_ACTION

void RegisterOrvDataSetActionClasses();
